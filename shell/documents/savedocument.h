#pragma once

#include <memory>

namespace TessaryMan {
class StoredFileContent;
}

namespace Moravel {

class DocumentWindow;
class frmMain;

// A document window's answer to its control's SaveMe: asks the save dialog
// for a folder and a name when the content has none, the user chose Save
// As, or the name is not a full one; stores the content through the main
// window's catalog pane; on success clears the control's unsaved mark,
// names window and content after the stored object and shows the window's
// success text for a while.
//
// It runs inside the control's SaveMe and leaves the session's
// saveTessaryObjectCanceled for the control to read: false only when the
// object was stored or nothing was asked of the dialog, true when the user
// cancelled or the store refused, so a close question answered Yes keeps
// the window rather than losing the work.
void saveDocument(DocumentWindow& window, frmMain& main, std::shared_ptr<TessaryMan::StoredFileContent>& content,
                  bool saveAs);

}  // namespace Moravel
