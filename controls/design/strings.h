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
    SequenceNameText = 400,          // "Sequence Name:"
    StartWithText = 401,             // "Start With:"
    IncrementByText = 402,           // "Increment By:"
    MinimumValueText = 403,          // "Minimum Value:"
    MaximumValueText = 404,          // "Maximum Value:"
    ValuesToCacheText = 405,         // "Values to Cache"
    CycleText = 408,                 // "Cycle"
    MissingSequenceNameTitle = 409,  // "Missing Sequence Name"
    MissingSequenceNameText = 410,   // "Please enter a sequence name first."
    CreateSequenceTitle = 412,       // "Create Sequence"
    SequenceCreatedText = 413,       // "Sequence Successfully Created."
    StartOutOfRangeText = 414,       // "Start Value must be between Minimum Value and Maximum Value."
    MaximumBelowMinimumText = 415,   // "Maximum Value must be greater then Minimum Value."
    SynonymNameText = 500,           // "Synonym Name:"
    ForTableText = 501,              // "for Table:"
    PublicText = 502,                // "Public"
    CommentText = 503,               // "Comment"
    MissingSynonymNameTitle = 504,   // "Missing Synonym Name"
    MissingSynonymNameText = 505,    // "Please enter a synonym name first."
    CreateSynonymTitle = 507,        // "Create Synonym"
    SynonymCreatedText = 508,        // "Synonym successfully created."
    WrongDropTitle = 509,            // "Wrong Drag&Drop Item"
    OnlyTablesText = 510,            // "Only tables are allowed to be dropped."
    LastValueText = 511,             // "Last Value:"
    ForeignKeyCommentText = 116,     // "Comment"
    ForeignKeyNameText = 126,        // "Foreign Key Name"
    ReferencingColumnsText = 127,    // "Referencing Columns"
    ReferenceText = 128,             // "Reference"
    OnDeleteText = 129,              // "On Delete"
    NewForeignKeyText = 130,         // "&New Foreign Key"
    ImportForeignKeyText = 131,      // "&Import Foreign Key"
    RemoveForeignKeyText = 132,      // "&Remove Foreign Key"
    MissingSelectionTitle = 171,     // "Missing Selection"
    ConfirmationTitle = 179,         // "Confirmation"
    RemoveForeignKeyQuestion = 184,  // "Do you really want to delete the current foreign key definition?"
    CopyForeignKeyText = 186,        // "&Copy Foreign Key"
    MarkRowsFirstText = 234,         // "Please mark the rows first."
};

// The texts of the design controls, by their number in the library's string
// table.
QString loadString(int id);

}  // namespace TessaryCDCon
