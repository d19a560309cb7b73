#pragma once

// Databases and logins of a test's own on the private cluster, for tests of
// the database set-up.

#include <QString>
#include <QUuid>

namespace TessaryTest {

// scripts/dbsetup of this source tree.
QString dbsetup();

// A name as a quoted identifier, a text as a literal, for the tests' SQL.
QString quoted(const QString& name);
QString literal(const QString& text);

// A database of a test's own, made anew and owned by the test role (the
// database owner); dropped when it goes.
class OwnDatabase {
public:
    explicit OwnDatabase(const QString& stem);
    ~OwnDatabase();
    OwnDatabase(const OwnDatabase&) = delete;
    OwnDatabase& operator=(const OwnDatabase&) = delete;

    const QString& name() const { return name_; }

    // Makes the database; false with psql's error.
    bool make(QString& error) const;
    // Runs scripts/dbsetup on it as the superuser, or as the database owner.
    bool setUp(QString& error) const;
    bool setUpAsOwner(QString& error) const;
    // Prepares it as an earlier form of the set-up did: every file of that
    // form's dbsupport/, kept in tests/dbsupport/fixtures/<form>, applied by
    // psql on its own as the superuser, in name order.
    bool setUpAsEarlierForm(const QString& form, QString& error) const;
    // Runs SQL in it as the superuser, through psql.
    bool admin(const QString& sql, QString& error) const;

    QString connectString(const QString& user, const QString& password) const;
    QString superuser() const;
    QString owner() const;

private:
    QString name_;
};

// A login role of the cluster, made for one test suite.
struct Login {
    QString name;
    QString password = QUuid::createUuid().toString(QUuid::WithoutBraces);

    // Drops any role of that name first.
    void create() const;
};

}  // namespace TessaryTest
