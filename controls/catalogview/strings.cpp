/*
 * Maps the numbers of the catalog view library to their texts through one hash. loadString builds
 * the hash on its first call and afterwards just reads it, so calls need no order. Some texts are
 * fragments, such as 128 and 129, whose blank at the edge belongs to the text and keeps it apart
 * from what is joined there.
 */
#include "controls/catalogview/strings.h"

#include <QHash>

namespace TessaryCV {

QString loadString(int id)
{
    // A function-local static is set up once, even when several threads make the first call
    // together. If a number is entered twice, the later entry silently wins, so check the list
    // before adding one. An ampersand, as in 354, marks the next letter as the shortcut key in Qt
    // menus.
    static const QHash<int, QString> table = {
        {1, QStringLiteral(" ")},
        {100, QStringLiteral("on")},
        {101, QStringLiteral("for")},
        {105, QStringLiteral("Could not load necessary catalog information. Tables are not displayed.")},
        {109, QStringLiteral("Show tables")},
        {115, QStringLiteral("Try reconnect ?")},
        {116, QStringLiteral("-23057 Reconnect failed.")},
        {127, QStringLiteral("Drop")},
        {128, QStringLiteral("Delete all rows in ")},
        {129, QStringLiteral(" ?")},
        {142, QStringLiteral("Continue")},
        {204, QStringLiteral("Folder")},
        {225, QStringLiteral("Table")},
        {226, QStringLiteral("View")},
        {227, QStringLiteral("Result")},
        {228, QStringLiteral("System")},
        {229, QStringLiteral("Snapshot")},
        {230, QStringLiteral("Synonym")},
        {231, QStringLiteral("User")},
        {232, QStringLiteral("Usergroup")},
        {235, QStringLiteral("Index")},
        {236, QStringLiteral("Sequence")},
        {237, QStringLiteral("SQL Dialog")},
        {238, QStringLiteral("Form Dialog")},
        {239, QStringLiteral("Visual Query")},
        {240, QStringLiteral("Triggers")},
        {241, QStringLiteral("Trigger")},
        {242, QStringLiteral("Procedure")},
        {243, QStringLiteral("Schema")},
        {300, QStringLiteral("Table draft")},
        {301, QStringLiteral("Not Committed")},
        {302, QStringLiteral("Committed")},
        {303, QStringLiteral("Repeatable")},
        {304, QStringLiteral("Serializable")},
        {307, QStringLiteral("dbproc")},
        {308, QStringLiteral("Link to SQL Dialog")},
        {309, QStringLiteral("Link to Form Dialog")},
        {310, QStringLiteral("Link to Visual Query")},
        {311, QStringLiteral("Link to table draft")},
        {321, QStringLiteral("Internal")},
        {322, QStringLiteral("DB2")},
        {323, QStringLiteral("Ansi")},
        {324, QStringLiteral("Oracle")},
        {330, QStringLiteral("Auto Commit: On")},
        {331, QStringLiteral("Auto Commit: Off")},
        {354, QStringLiteral("Session M&ode")},
        {603, QStringLiteral("Error vltCreateDBFS.")},
        {700, QStringLiteral("Property is not valid anymore")},
        {751, QStringLiteral("Public")},
        {800, QStringLiteral("Tables")},
        {801, QStringLiteral("Indexes")},
        {802, QStringLiteral("Sequences")},
        {805, QStringLiteral("Owned Users")},
        {807, QStringLiteral("Tessary Objects")},
        {809, QStringLiteral("Show C&ontent")},
        {810, QStringLiteral("Procedures")},
    };
    // No entry is an empty text, number 1 being a single blank, so an empty result means that the
    // number has no entry.
    return table.value(id);
}

}  // namespace TessaryCV
