#pragma once

#include "dblayer/enums.h"

#include <sql.h>

#include <QByteArray>
#include <QString>

#include <array>
#include <memory>

class QWidget;

namespace TessaryDBL {

class Connection;
class Functions;

// One parameter marker of a prepared statement, with the value buffer and
// length word that stay bound to it until the statement is executed and its
// output values read.
class Parameter {
public:
    static constexpr int bufferSize = 32000;

    int parameterNo() const { return parameterNo_; }
    int parameterType() const { return parameterType_; }
    short columnType() const { return columnType_; }
    // The value as text, rebuilt from the buffer (output values included).
    QString value();
    // Stores the value in the bound buffer; a value of more than 32000 bytes
    // is refused (false) and the buffer keeps what it held.
    bool setValue(const QString& value);
    SQLLEN valueLength() const { return valueLength_; }
    void setConnection(std::shared_ptr<Connection> connection) { connection_ = std::move(connection); }
    void setCallingWindow(QWidget* window) { callingWindow_ = window; }

private:
    friend class Functions;

    bool isBinary() const;
    bool bindParameter();

    SQLHSTMT statementHandle_ = SQL_NULL_HSTMT;
    int parameterNo_ = 0;
    int parameterType_ = ptUnknown;
    short columnType_ = 0;
    QString value_;
    std::array<char, bufferSize + 1> buffer_{};
    SQLLEN valueLength_ = 0;
    QWidget* callingWindow_ = nullptr;
    std::shared_ptr<Connection> connection_;
};

}  // namespace TessaryDBL
