/*
 * Keeps the texts of the design controls in one table that maps a number to its text, built on the
 * first lookup and kept for the rest of the run. A caller passes a number and gets the text back
 * by value; later lookups only read the table.
 */
#include "controls/design/strings.h"

#include <QHash>

namespace TessaryCDCon {

QString loadString(int id)
{
    // As a function-local static the table is built once, and C++ makes that initialisation
    // thread-safe. A number must stand here just once, since the later of two equal keys would
    // replace the earlier. The order of the entries has no effect on the lookup, so 116 to 234 can
    // follow 511.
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
        {400, QStringLiteral("Sequence Name:")},
        {401, QStringLiteral("Start With:")},
        {402, QStringLiteral("Increment By:")},
        {403, QStringLiteral("Minimum Value:")},
        {404, QStringLiteral("Maximum Value:")},
        {405, QStringLiteral("Values to Cache")},
        {408, QStringLiteral("Cycle")},
        {409, QStringLiteral("Missing Sequence Name")},
        {410, QStringLiteral("Please enter a sequence name first.")},
        {412, QStringLiteral("Create Sequence")},
        {413, QStringLiteral("Sequence Successfully Created.")},
        {414, QStringLiteral("Start Value must be between Minimum Value and Maximum Value.")},
        {415, QStringLiteral("Maximum Value must be greater then Minimum Value.")},
        {500, QStringLiteral("Synonym Name:")},
        {501, QStringLiteral("for Table:")},
        {502, QStringLiteral("Public")},
        {503, QStringLiteral("Comment")},
        {504, QStringLiteral("Missing Synonym Name")},
        {505, QStringLiteral("Please enter a synonym name first.")},
        {507, QStringLiteral("Create Synonym")},
        {508, QStringLiteral("Synonym successfully created.")},
        {509, QStringLiteral("Wrong Drag&Drop Item")},
        {510, QStringLiteral("Only tables are allowed to be dropped.")},
        {511, QStringLiteral("Last Value:")},
        {116, QStringLiteral("Comment")},
        {126, QStringLiteral("Foreign Key Name")},
        {127, QStringLiteral("Referencing Columns")},
        {128, QStringLiteral("Reference")},
        {129, QStringLiteral("On Delete")},
        {130, QStringLiteral("&New Foreign Key")},
        {131, QStringLiteral("&Import Foreign Key")},
        {132, QStringLiteral("&Remove Foreign Key")},
        {171, QStringLiteral("Missing Selection")},
        {179, QStringLiteral("Confirmation")},
        {184, QStringLiteral("Do you really want to delete the current foreign key definition?")},
        {186, QStringLiteral("&Copy Foreign Key")},
        {234, QStringLiteral("Please mark the rows first.")},
    };
    // A number with no entry gives a default-constructed, empty QString and raises no error.
    return table.value(id);
}

}  // namespace TessaryCDCon
