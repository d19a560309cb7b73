#pragma once

#include <QString>

namespace TessaryCV {

// The texts of the catalog view library, by their number in its string table;
// an unknown number gives an empty text.
QString loadString(int id);

}  // namespace TessaryCV
