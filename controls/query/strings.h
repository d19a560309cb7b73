#pragma once

#include <QString>

namespace TessaryQCon {

// The numbers of the texts the library shows, named by what they say; a
// number means another text in another library.
enum StringId {
    InvalidValueText = 100,          // "Invalid value"
    MaxValueText = 101,              // "Max value is: "
    OneColumnVisibleText = 102,      // "At least one column must be visible."
    TryReconnectText = 115,          // "Try Reconnect ?"
    ReconnectFailedText = 116,       // "Reconnect failed."
    CannotOpenConnectionText = 142,  // "-23062 Cannot open connection."
    RowsInResultText = 200,          // "Rows in Result:"
    FetchedRowsText = 232,           // "Fetched Rows"
    CountedRowsText = 233,           // "Rows in Result"
    AutoCommitOnText = 330,          // "Auto Commit: On"
    AutoCommitOffText = 331,         // "Auto Commit: Off"
};

// The texts of the query controls, by their number in the library's string
// table. The connection-setting texts (301-304, 321-324, 330, 331) must read
// exactly as the database access layer's, whose texts select combo entries.
QString loadString(int id);

}  // namespace TessaryQCon
