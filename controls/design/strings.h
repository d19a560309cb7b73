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
    ViewNameText = 600,              // "View Name:"
    ViewBasedOnText = 601,           // "Based on:"
    NoQueryText = 602,               // "<none>"
    ColumnsInQueryText = 603,        // "Columns in Query"
    AliasInViewText = 604,           // "Alias in View"
    ReplaceViewText = 605,           // "Replace Existing View"
    CheckOptionText = 606,           // "Check on Insert or Update"
    ViewCommentText = 607,           // "Comment"
    WrongViewDropTitle = 608,        // "Wrong Drag&Drop Item"
    OnlyStoredObjectsText = 609,     // "Only Stored Objects are allowed to be dropped."
    MissingViewNameTitle = 610,      // "Missing View Name"
    MissingViewNameText = 611,       // "Please enter a view name first."
    QueryTemplateTitle = 612,        // "Query Template"
    QueryTemplateText = 613,         // "Only stored statements which contain a SELECT statement in the ..."
    UntitledText = 614,              // "Untitled"
    IncorrectStatementTitle = 615,   // "Incorrect SQL Statement"
    IncorrectStatementText = 616,    // "The SQL statement of the template contains an error."
    MissingQueryTitle = 617,         // "Missing Query"
    MissingQueryText = 618,          // "No query was found as the basis for the view."
    CreateViewTitle = 620,           // "Create View"
    ViewCreatedText = 621,           // "View successfully created."
    DuplicateNamesTitle = 622,       // "Duplicate Names"
    DuplicateAliasText = 623,        // "Duplicate alias names are not allowed in a view definition."
    DuplicateColumnText = 624,       // "Duplicate column names are not allowed in the result of a view ..."
    StoredSqlDialogText = 625,       // "Stored SQL Dialog"
    StoredVisualQueryText = 626,     // "Stored Visual Query"
    StoredFormDialogText = 627,      // "Stored Form Dialog"
};

// The texts of the design controls, by their number in the library's string
// table.
QString loadString(int id);

}  // namespace TessaryCDCon
