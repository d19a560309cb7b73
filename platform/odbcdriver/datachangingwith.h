#pragma once

// A WITH statement that changes data: one of its parts, or the statement
// that follows them, is an INSERT, UPDATE, DELETE or MERGE
//   WITH a AS (INSERT ... RETURNING ...) SELECT ...
//   WITH a AS (SELECT ...) UPDATE ...
// The server takes such a statement neither inside a cursor nor inside
// another statement, and the driver's declare/fetch mode would open a cursor
// for any statement that starts with WITH. Those words elsewhere (a name, a
// string, a subquery's FOR UPDATE) do not make a WITH change data. A WITH
// whose parts cannot be told apart counts as changing data.

#include <QString>

namespace OdbcDriver {

bool isDataChangingWith(const QString& text);

}  // namespace OdbcDriver
