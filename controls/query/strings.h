#pragma once

#include <QString>

namespace TessaryQCon {

// The texts of the query controls, by their number in the library's string
// table. The connection-setting texts (301-304, 321-324, 330, 331) must read
// exactly as the database access layer's, whose texts select combo entries.
QString loadString(int id);

}  // namespace TessaryQCon
