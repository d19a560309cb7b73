#pragma once

#include <QString>

namespace TessaryCV {

// The numbers of the texts the library shows, named by what they say; a
// number means another text in another library.
enum StringId {
    OnText = 100,                      // "on"
    ForText = 101,                     // "for"
    CatalogNotLoadedText = 105,        // "Could not load necessary catalog information. ..."
    ShowTablesText = 109,              // "Show tables"
    TryReconnectText = 115,            // "Try reconnect ?"
    ReconnectFailedText = 116,         // "-23057 Reconnect failed."
    DropText = 127,                    // "Drop"
    DeleteAllRowsText = 128,           // "Delete all rows in "
    QuestionEndText = 129,             // " ?"
    ContinueText = 142,                // "Continue"
    NewFolderText = 203,               // "New Folder"
    ProcedureText = 242,               // "Procedure"
    FileText = 350,                    // "File"
    IsCorruptedText = 351,             // "is corrupted."
    DeleteItText = 352,                // "Delete it?"
    SessionModeText = 354,             // "Session M&ode"
    CreateFileSystemFailedText = 603,  // "Error vltCreateDBFS."
    CannotLoadObjectText = 613,        // "Cannot load object description."
    ObjectExistsText = 614,            // "Object already exists."
    PropertyNotValidText = 700,        // "Property is not valid anymore"
    CannotSaveObjectText = 712,        // "Cannot save object data."
    FileTooBigText = 713,              // "File too big. Maximum file size is "
    BytesText = 714,                   // "bytes."
    PublicText = 751,                  // "Public"
    FileOrFolderExistsText = 754,      // "File or folder already exists."
    StoredObjectsRootText = 807,       // "Tessary Objects"
    ShowContentText = 809,             // "Show C&ontent"
};

// The texts of the catalog view library, by their number in its string table;
// an unknown number gives an empty text.
QString loadString(int id);

}  // namespace TessaryCV
