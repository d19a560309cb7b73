#pragma once

#include <QString>

namespace TessaryDBL {

// The numbers of the texts the library shows, named by what they say; a
// number means another text in another library.
enum StringId {
    CannotAnalyzeErrorText = 103,    // "Cannot analyze error."
    CommandCanceledText = 104,       // "SQL Command canceled."
    PleaseWaitText = 105,            // "Please wait."
    RowNotFoundText = 106,           // "Row not found"
    UnknownText = 107,               // "Unknown"
    InvalidHandleText = 108,         // "Invalid ODBC handle."
    ExecutedText = 109,              // "Statement successfully executed."
    CancelPressedText = 110,         // "Cancel Pressed"
    CannotCreatePoolText = 111,      // "-23102 Cannot create DBC pool."
    CannotCreateHandleText = 112,    // "-23103 Cannot create DBC handle."
    NoDataFoundText = 113,           // "No data found"
    ExecuteText = 119,               // "Execute"
    ErrorText = 120,                 // "Error"
    AffectedRowsText = 125,          // "Affected Rows"
    NoResultText = 131,              // "No Result"
    WaitingForParametersText = 140,  // "The connection is waiting for the parameters of a statement."
    NotCommittedText = 301,          // "Not Committed"
    CommittedText = 302,             // "Committed"
    RepeatableText = 303,            // "Repeatable"
    SerializableText = 304,          // "Serializable"
    VersioningText = 305,            // "Versioning"
    IsolationLevelText = 306,        // "Isolation Level: "
    SqlModeNamesText = 320,          // "No Valid Connection Mode", then the names of the SQL modes 1 to 5
    SqlModeText = 326,               // "SQL Mode: "
    AutoCommitOnText = 330,          // "Auto Commit: On"
    AutoCommitOffText = 331,         // "Auto Commit: Off"
    ExecutionTimeText = 332,         // "Execution Time"
};

// The texts of the database access layer, by their number in its string table.
QString loadString(int id);

}  // namespace TessaryDBL
