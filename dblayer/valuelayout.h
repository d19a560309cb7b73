#pragma once

#include <sql.h>
#include <sqlext.h>

namespace TessaryDBL {

// How a value is asked of the driver: the C type it converts the value to,
// the bytes of the buffer it fills, and the bytes of the NUL it ends the
// data with (0: none).
struct ValueLayout {
    SQLSMALLINT cType = SQL_C_CHAR;
    SQLLEN length = 0;
    int terminator = 1;

    // Whether the buffer holds a value the driver reported with `indicator`
    // whole; a NULL value it always does.
    bool holds(SQLLEN indicator) const
    {
        return indicator == SQL_NULL_DATA || (indicator >= 0 && indicator + terminator <= length);
    }
};

}  // namespace TessaryDBL
