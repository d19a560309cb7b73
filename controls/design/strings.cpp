#include "controls/design/strings.h"

#include <QHash>

namespace TessaryCDCon {

QString loadString(int id)
{
    static const QHash<int, QString> table = {
        {100, QStringLiteral("Table Name:")},
        {101, QStringLiteral("Based on:")},
        {102, QStringLiteral("<none>")},
        {104, QStringLiteral("Co&lumns")},
        {105, QStringLiteral("C&onstraints")},
        {106, QStringLiteral("&Foreign Keys")},
        {107, QStringLiteral("&Misc")},
        {215, QStringLiteral("Alter &Table")},
        {235, QStringLiteral("Table Definition Object")},
        {236, QStringLiteral("Table definition object could not be created.")},
    };
    return table.value(id);
}

}  // namespace TessaryCDCon
