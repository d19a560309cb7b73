// Running a stored object's statement (Execute, F8) and changing the session
// settings it is stored with (Session Mode).
#include "controls/catalogview/catalogview.h"

#include "controls/catalogview/frmproperties.h"
#include "controls/catalogview/reporter.h"
#include "controls/catalogview/strings.h"
#include "dblayer/connection.h"
#include "dblayer/connections.h"
#include "management/session/globalinfo.h"
#include "management/session/storedfilecontent.h"
#include "platform/treeview/treeview.h"
#include "util/prompt.h"

#include <QPointer>

namespace TessaryCV {

using PlatformTreeView::Node;
namespace Keys = NodeKeys;

void CatalogView::mnuCMExecuteItem_Click()
{
    executeSelectedTessaryObject();
}

// Runs the selected object on a connection of its own, opened with the isolation level, SQL mode
// and commit mode stored in the object. Without a selected object or session information it does
// nothing.
void CatalogView::executeSelectedTessaryObject()
{
    guarded(controlSource, "executeSelectedTessaryObject", [&] {
        const auto fields = selectedFields();
        if (!fields || !Keys::isItemSOFile(fields->itemType) || !globalInfo_)
            return;
        Node* node = tvwCM_->selectedItem();
        QPointer<CatalogView> self(this);
        const auto content = loadStoredObject(Keys::isItemLocal(*node), fields->owner + fields->name);
        // Loading can fail or outlast the view; either way no connection is requested.
        if (!content || !self)
            return;
        std::shared_ptr<TessaryDBL::Connection> connection;
        if (!globalInfo_->conMan()->getConnection(content->isoLevel(), content->sqlMode(), content->autoCommit(),
                                                  connection) ||
            !self)
            return;
        // executeStatement reports through this flag whether results took over the connection, and
        // with it the decision when to close it.
        bool handedResults = false;
        executeStatement(content->sqlData(), connection, &handedResults);
        // The results read from this connection; without them it has nothing left to do.
        if (!handedResults)
            connection->disconnect();
    });
}

// Shows an object's stored session settings and writes the object back if the dialog was
// confirmed. It has only the path to go by, so the storage place is derived from that and not from
// a node.
void CatalogView::showSOFileProperties(const QString& fullPath)
{
    guarded(controlSource, "showSOFileProperties", [&] {
        const bool local = Keys::isItemLocalByFullPath(fullPath);
        QPointer<CatalogView> self(this);
        const auto content = loadStoredObject(local, fullPath);
        if (!self)
            return;
        if (!content) {
            TessaryUtil::messageBox(loadString(CannotLoadObjectText));
            return;
        }
        frmProperties dialog(this);
        dialog.setAutoCommitMode(content->autoCommit());
        dialog.setSQLMode(content->sqlMode());
        dialog.setIsoLevel(content->isoLevel());
        dialog.setFileType(content->fileType());
        TessaryUtil::prompt().exec(dialog, dialog.objectName());
        if (!self || !dialog.ok())
            return;
        // Only these three settings come back from the dialog. The file type was handed to it as
        // well but is not read back, so it cannot change here.
        content->setAutoCommit(dialog.autoCommitMode());
        content->setSqlMode(dialog.SQLMode());
        content->setIsoLevel(dialog.IsoLevel());
        // The whole object is written again from memory, statement included, which is why it had
        // to be loaded in full above.
        if (!SaveData(local, fullPath, content->getObjectToBuffer(), true)) {
            TessaryUtil::messageBox(loadString(CannotSaveObjectText), TessaryUtil::PromptButtons::Ok,
                                    TessaryUtil::PromptIcon::Critical);
            return;
        }
        if (self)
            mnuCMRefresh_Click();
    });
}

}  // namespace TessaryCV
