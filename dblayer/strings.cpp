/*
 * Looks up display texts by number in one hash, built on the first call and only read afterwards.
 * The numbers have gaps, and their values must agree with StringId in the header.
 */
#include "dblayer/strings.h"

#include <QHash>

namespace TessaryDBL {

QString loadString(int id)
{
    // Numbers 321 to 325 have no StringId of their own: they are SqlModeNamesText plus the SQL
    // mode, so mode 4 gives 320 + 4 = 324, "Oracle", and these entries must stay consecutive.
    // Numbers 114 to 118 have none either; they follow the order of ODBC's parameter types 1 to 5.
    static const QHash<int, QString> table = {
        {103, QStringLiteral("Cannot analyze error.")},
        {104, QStringLiteral("SQL Command canceled.")},
        {105, QStringLiteral("Please wait.")},
        {106, QStringLiteral("Row not found")},
        {107, QStringLiteral("Unknown")},
        {108, QStringLiteral("Invalid ODBC handle.")},
        {109, QStringLiteral("Statement successfully executed.")},
        {110, QStringLiteral("Cancel Pressed")},
        {111, QStringLiteral("-23102 Cannot create DBC pool.")},
        {112, QStringLiteral("-23103 Cannot create DBC handle.")},
        {113, QStringLiteral("No data found")},
        {114, QStringLiteral("In")},
        {115, QStringLiteral("InOut")},
        {116, QStringLiteral("ResultCol")},
        {117, QStringLiteral("Out")},
        {118, QStringLiteral("ReturnValue")},
        {119, QStringLiteral("Execute")},
        {120, QStringLiteral("Error")},
        {125, QStringLiteral("Affected Rows")},
        {131, QStringLiteral("No Result")},
        {140, QStringLiteral("The connection is waiting for the parameters of a statement.")},
        {301, QStringLiteral("Not Committed")},
        {302, QStringLiteral("Committed")},
        {303, QStringLiteral("Repeatable")},
        {304, QStringLiteral("Serializable")},
        {305, QStringLiteral("Versioning")},
        {306, QStringLiteral("Isolation Level: ")},
        {320, QStringLiteral("No Valid Connection Mode")},
        {321, QStringLiteral("Internal")},
        {322, QStringLiteral("DB2")},
        {323, QStringLiteral("Ansi")},
        {324, QStringLiteral("Oracle")},
        {325, QStringLiteral("Tarnis Quadra")},
        {326, QStringLiteral("SQL Mode: ")},
        {330, QStringLiteral("Auto Commit: On")},
        {331, QStringLiteral("Auto Commit: Off")},
        {332, QStringLiteral("Execution Time")},
    };
    // An id that is not in the table gives a null QString and no error, so a forgotten entry shows
    // up only as missing text.
    return table.value(id);
}

}  // namespace TessaryDBL
