#pragma once

// The PostgreSQL driver drops the error position the server reports. For a
// statement the server refused while parsing or analysing it (SQL state class
// 42), the position is asked again on a side session of the same login that
// only parses the statement (a Parse message executes nothing).

#include <QString>

#include <memory>

namespace OdbcDriver {

class ErrorPositionFinder {
public:
    // conninfo: a libpq connection text of the login, password included.
    explicit ErrorPositionFinder(QString conninfo);
    ~ErrorPositionFinder();
    ErrorPositionFinder(const ErrorPositionFinder&) = delete;
    ErrorPositionFinder& operator=(const ErrorPositionFinder&) = delete;

    // The 1-based character position of the error in `statement` when parsing
    // it fails with `sqlState`; 0 when unknown.
    int position(const QString& statement, const QString& sqlState);

private:
    struct Session;
    QString conninfo_;
    std::unique_ptr<Session> session_;
};

}  // namespace OdbcDriver
