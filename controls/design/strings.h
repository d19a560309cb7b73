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
    IndexNameText = 300,             // "Index Name:"
    OnTableText = 301,               // "on Table:"
    NoTableText = 302,               // "<none>"
    InIndexText = 303,               // "In Index"
    SortText = 304,                  // "Sort"
    ColumnNameText = 305,            // "Column Name"
    DatatypeText = 306,              // "Datatype"
    ColumnCommentText = 307,         // "Comment on Column"
    UniqueText = 308,                // "Unique"
    IndexCommentText = 309,          // "Comment"
    MissingIndexNameTitle = 310,     // "Missing Index Name"
    MissingIndexNameText = 311,      // "Please enter an index name first."
    CreateIndexTitle = 313,          // "Create Index"
    IndexCreatedText = 314,          // "Index successfully created."
    IndexWrongDropTitle = 315,       // "Wrong Drag&Drop Item"
    IndexOnlyTablesText = 316,       // "Only tables are allowed to be dropped."
    YesText = 317,                   // "Yes"
    NoText = 318,                    // "No"
    ColumnSelectionTitle = 319,      // "Column Selection"
    NoColumnsSelectedText = 320,     // "No columns have been selected for the index."
    NotAValidFunctionText = 321,     // "not a valid function:  use"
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
};

// The texts of the design controls, by their number in the library's string
// table.
QString loadString(int id);

}  // namespace TessaryCDCon
