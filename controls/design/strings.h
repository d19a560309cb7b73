#pragma once

#include <QString>

namespace TessaryCDCon {

// The numbers of the texts the library shows, named by what they say; a
// number means another text in another library.
enum StringId {
    TableNameText = 100,             // "Table Name:"
    BasedOnText = 101,               // "Based on:"
    NoTemplateText = 102,            // "<none>"
    ColumnsTabText = 104,            // "Co&lumns"
    ConstraintsTabText = 105,        // "C&onstraints"
    ForeignKeysTabText = 106,        // "&Foreign Keys"
    MiscTabText = 107,               // "&Misc"
    AlterTableItemText = 215,        // "Alter &Table"
    DefinitionObjectTitle = 235,     // "Table Definition Object"
    DefinitionObjectFailedText = 236,  // "Table definition object could not be created."
};

// The texts of the design controls, by their number in the library's string
// table.
QString loadString(int id);

}  // namespace TessaryCDCon
