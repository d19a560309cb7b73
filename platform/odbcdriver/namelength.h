#pragma once

// PostgreSQL cuts a name longer than 63 bytes to 63 and runs the statement
// with only a notice, so an object would be made, found or dropped under a
// name other than the one written. A statement holding such a name is
// refused before it runs instead.

#include <QString>

namespace OdbcDriver {

// The longest name the server keeps whole, in bytes of UTF-8.
constexpr qsizetype MaxNameBytes = 63;

// The refusal of a statement that names something longer than the server
// keeps; empty when every name fits (or the text does not lex: the server
// judges it).
QString longNameRefusal(const QString& statement);

}  // namespace OdbcDriver
