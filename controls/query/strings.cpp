/*
 * Looks up a fixed text by its number in a hash that is built on the first call and shared by the
 * later ones.
 */
#include "controls/query/strings.h"

#include <QHash>

namespace TessaryQCon {

QString loadString(int id)
{
    // The texts are plain literals that do not pass through tr(), so they read the same in every
    // language.
    static const QHash<int, QString> table = {
        {100, QStringLiteral("Invalid value")},
        {101, QStringLiteral("Max value is: ")},
        {102, QStringLiteral("At least one column must be visible.")},
        {142, QStringLiteral("-23062 Cannot open connection.")},
        {200, QStringLiteral("Rows in Result:")},
        {232, QStringLiteral("Fetched Rows")},
        {233, QStringLiteral("Rows in Result")},
        {301, QStringLiteral("Not Committed")},
        {302, QStringLiteral("Committed")},
        {303, QStringLiteral("Repeatable")},
        {304, QStringLiteral("Serializable")},
        {321, QStringLiteral("Internal")},
        {322, QStringLiteral("DB2")},
        {323, QStringLiteral("Ansi")},
        {324, QStringLiteral("Oracle")},
        {330, QStringLiteral("Auto Commit: On")},
        {331, QStringLiteral("Auto Commit: Off")},
    };
    // A number without an entry, such as 999, gives an empty text and no error.
    return table.value(id);
}

}  // namespace TessaryQCon
