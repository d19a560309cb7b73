#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>

#include <sql.h>

namespace TessaryTest {

// One ODBC connection for catalog tests: runs a statement and hands back
// every row as text (NULL as an empty optional). Nothing here hides what the
// driver and server say: a failure carries the driver's diagnostic.
class OdbcQuery {
public:
    using Row = QList<std::optional<QString>>;
    struct Answer {
        bool ok = false;
        QString error;
        QStringList columns;  // as the server names them (lower case unless quoted)
        QList<Row> rows;
        // The value of column `name` (compared without regard to case) in `row`.
        std::optional<QString> value(int row, const QString& name) const;
    };

    explicit OdbcQuery(const QString& connectString);
    ~OdbcQuery();
    OdbcQuery(const OdbcQuery&) = delete;
    OdbcQuery& operator=(const OdbcQuery&) = delete;

    bool connected() const { return connected_; }
    const QString& connectError() const { return connectError_; }
    Answer run(const QString& sql);

private:
    QString diagnostic(SQLSMALLINT type, SQLHANDLE handle) const;

    SQLHENV env_ = SQL_NULL_HENV;
    SQLHDBC dbc_ = SQL_NULL_HDBC;
    bool connected_ = false;
    QString connectError_;
};

// The first value of an answer, "?" for none and for NULL.
std::string first(const OdbcQuery::Answer& answer);
// The values of an answer's first row joined by "|", NULL as "?".
std::string firstRow(const OdbcQuery::Answer& answer);

}  // namespace TessaryTest
