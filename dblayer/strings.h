#pragma once

#include <QString>

namespace TessaryDBL {

// The texts of the database access layer, by their number in its string table.
QString loadString(int id);

}  // namespace TessaryDBL
