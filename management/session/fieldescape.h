#pragma once

#include <QChar>
#include <QString>

// Fields of the system's separated texts (stored objects, predicate
// descriptions) may hold any character, their own separator included. A
// field is written with that separator as DLE "R" and DLE itself as DLE "D",
// so the separator only ever splits between fields. DLE is no separator of
// any level and nobody types it: a text written before holds none and reads
// back unchanged.
namespace TessaryMan::FieldEscape {

QString escaped(const QString& data, QChar separator);

// Inverse of escaped(); a DLE not followed by "R" or "D" is kept as it is.
QString unescaped(const QString& text, QChar separator);

}  // namespace TessaryMan::FieldEscape
