/*
 * Saves the content of a document window under a folder and name, through the main window's
 * catalog pane. saveDocument looks up the texts for the window's kind, lets chooseName fill the
 * save dialog, stores the content and then updates window and state panel. The dialog carries the
 * answer even when it is not shown. Window, main window and dialog can each disappear on the way,
 * so they are watched by QPointers and tested again before use.
 */
#include "shell/documents/savedocument.h"

#include "shell/documents/documentwindow.h"
#include "shell/documents/frmsaveso.h"
#include "shell/formregistry.h"
#include "shell/frmmain.h"
#include "shell/reporter.h"
#include "shell/shellvalues.h"

#include "management/session/globalinfo.h"
#include "management/session/storedfilecontent.h"
#include "util/prompt.h"

#include <QPointer>

namespace Moravel {

namespace {

// What differs between the windows that save their control's content.
struct SaveKind {
    DocumentKind kind;
    const char* procedure;
    const char* savedText;
};

// Looked up by kind, so the order is free. A kind without a row here cannot be saved: saveDocument
// returns before it creates a dialog or touches the cancelled flag.
constexpr SaveKind saveKinds[] = {
    {DocumentKind::SQLDialog, "ctlDirectSQL_SaveMe", "SQL Dialog saved."},
    {DocumentKind::VisualQuery, "ctlVisualQuery_SaveMe", "Visual Query saved."},
    {DocumentKind::TableDefinition, "ctlTableDefinition_SaveMe", "Draft saved."},
    {DocumentKind::FormDialog, "ctlQueryByExample_SaveMe", "Form Dialog saved."},
    {DocumentKind::DBProcInfo, "ctlDescription_SaveMe", "SQL Dialog saved."},
};

constexpr char errorText[] = "Error While Saving";

const SaveKind* saveKind(DocumentKind kind)
{
    for (const SaveKind& entry : saveKinds) {
        if (entry.kind == kind)
            return &entry;
    }
    return nullptr;
}

void setCanceled(bool canceled)
{
    if (const auto& info = shell().sessionGlobalInfo)
        info->setSaveTessaryObjectCanceled(canceled);
}

// Asks for folder and name when needed; the dialog holds the answer.
void chooseName(frmSaveSO& dialog, const QString& fullName, bool saveAs)
{
    // Splits at the last slash: "/a/b" gives path "/a" and name "b", while "/b" and "b" both give
    // path "/" and name "b".
    const qsizetype slash = fullName.lastIndexOf(QLatin1Char('/'));
    const QString path = slash > 0 ? fullName.left(slash) : QStringLiteral("/");
    dialog.setFilePath(path);
    dialog.setFileName(fullName.mid(slash + 1));
    if (!saveAs) {
        // A plain save goes back over the object of the same name, so the dialog is filled but not
        // shown.
        dialog.setReplaceOrUpdate(true);
        return;
    }
    dialog.loadFolders();
    TessaryUtil::prompt().exec(dialog, QStringLiteral("frmSaveSO"));
}

}  // namespace

void saveDocument(DocumentWindow& window, frmMain& main, std::shared_ptr<TessaryMan::StoredFileContent>& content,
                  bool saveAs)
{
    const SaveKind* kind = saveKind(window.kind().kind);
    if (!kind || !content)
        return;
    const QPointer<DocumentWindow> self(&window);
    const QPointer<frmMain> mainWindow(&main);
    const QPointer<frmSaveSO> dialog = new frmSaveSO(&main, main.ctlCM());
    reporter().guard(window.kind().errorSource, kind->procedure, [&] {
        // A flag left from an earlier cancelled save must not cancel this one.
        setCanceled(false);
        const QString given = content->fileName();
        // A name without a folder (a procedure's description) is no full name.
        if (!given.contains(QLatin1Char('/')) || given.endsWith(QLatin1Char('/')))
            saveAs = true;
        loadedForms().load(dialog);
        dialog->setConnection(shell().sessionConnection);
        dialog->setGlobalInfo(shell().sessionGlobalInfo);
        chooseName(*dialog, given, saveAs);
        // The dialog is gone if it was deleted while it ran, or along with the main window, its
        // parent. That counts as cancelled.
        if (!dialog || !mainWindow) {
            setCanceled(true);
            return;
        }
        const QString fullName = dialog->fullFileName();
        if (fullName.isEmpty() || fullName == QLatin1String("/"))
            return;
        if (saveAs)
            content->setFileName(fullName);
        const TessaryMan::FileSaveState state = mainWindow->ctlCM()->saveFileInFolder(
            content, dialog->filePath(), dialog->fileName(), dialog->replaceOrUpdate());
        if (!mainWindow)
            return;
        if (state != TessaryMan::Saved) {
            setCanceled(true);
            mainWindow->setState(QString::fromLatin1(errorText), true);
            return;
        }
        // The object is stored even if its window has gone; only the window's own updates are
        // skipped, and `window` must not be touched then.
        if (self) {
            window.control().clearUnsavedMark();
            window.setWindowTitle(TessaryMan::storedObjectCaption(content->fileName()));
            // The control may hold a content object of its own, which needs the new name too.
            if (const auto own = window.control().storedFileContent())
                own->setFileName(content->fileName());
        }
        mainWindow->setState(QString::fromLatin1(kind->savedText), true);
    });
    // Outside the guard, so the dialog also goes after an error; if it has already gone, the
    // pointer is null and the delete does nothing.
    delete dialog.data();
}

}  // namespace Moravel
