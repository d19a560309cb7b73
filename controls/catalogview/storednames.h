#pragma once

#include <QString>

namespace TessaryCV {

// The largest stored object, in UTF-8 bytes.
inline constexpr qsizetype maximumStoredObjectBytes = 1048576;

// Why `name` cannot name a stored object or folder, or an empty text when it
// can. Names become parts of paths on disk and in the database file system:
// empty, ".", "..", a control character and any of : > < \ ? * . " / | are
// refused.
QString storedNameProblem(const QString& name);

// Whether every name of the "/"-separated path passes storedNameProblem ("/" passes).
bool isStoredPathSafe(const QString& path);

}  // namespace TessaryCV
