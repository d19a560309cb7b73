#pragma once

// Whether the server refused a login or was never reached.
//
// The PostgreSQL driver reports every failed connect with SQL state 08001,
// the state of a connection that could not be made, also when the server
// answered and refused the login. After a failed connect the driver layer
// asks the server once more through libpq, which can report the server's own
// SQL state (28P01 for a wrong password, for example).

#include <QString>

namespace OdbcDriver {

// The SQL state the server refuses a login of `conninfo` (libpq connection
// text, password included) with; empty when the server cannot be reached or
// now accepts the login.
QString loginRefusalState(const QString& conninfo);

}  // namespace OdbcDriver
