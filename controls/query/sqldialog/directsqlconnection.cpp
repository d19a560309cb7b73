// The SQL Dialog's connection: taken from the host, shown in the status
// panels and the three lists, replaced by a new one when a list changes.

#include "controls/query/reporter.h"
#include "controls/query/sqldialog/common.h"
#include "controls/query/sqldialog/directsql.h"
#include "controls/query/sqldialog/directsqlparts.h"
#include "dblayer/connection.h"
#include "dblayer/connections.h"
#include "dblayer/enums.h"
#include "management/session/globalinfo.h"
#include "management/session/storedfilecontent.h"
#include "management/session/userprofile.h"
#include "util/prompt.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>

namespace TessaryQCon {

using DirectSQLParts::source;

// A null connection is stored too, but then the panels, the lists and the kept settings stay as
// they were; listClicked tests for null before it uses the connection.
void DirectSQL::setConnection(std::shared_ptr<TessaryDBL::Connection> connection)
{
    guarded(source, "P_SET connection", [&] {
        connection_ = std::move(connection);
        if (!connection_)
            return;
        keepConnectionSettings();
        panel(QStringLiteral("Autocommit")).label->setText(connection_->autoCommitAsString());
        panel(QStringLiteral("SQLMode")).label->setText(connection_->sqlModeAsString());
        panel(QStringLiteral("Isolationlevel")).label->setText(connection_->isoLevelAsString());
        // While this flag is set, listClicked and changeConnection return at once, so selecting
        // the lines that match the connection is not taken for a user's choice that opens another
        // one.
        ignoreComboClicks_ = true;
        for (QComboBox* list : {lstAutoCommit_, lstSQLMode_, lstIsoLevel_})
            selectListLine(list);
        ignoreComboClicks_ = false;
        // Any SQL mode but Internal forces the simple result mode and unchecks the menu item;
        // under Internal both keep their state.
        if (connection_->sqlMode() != TessaryDBL::Internal) {
            nextResultMode_ = TessaryDBL::brivaneSimpleMode;
            mnuCommonVirtualMode_->setChecked(false);
        }
    });
}

// Needs a non-null connection_. Runs after each replacement of the connection, so that the stored
// content carries the settings in use; changeConnection reads the SQL mode back from there.
void DirectSQL::keepConnectionSettings()
{
    storedFileContent()->setAutoCommit(connection_->autoCommit());
    storedFileContent()->setSqlMode(connection_->sqlMode());
    storedFileContent()->setIsoLevel(connection_->isoLevel());
}

// Selects the line of `list` that matches the connection in use; a value
// without a line leaves the list as it is.
void DirectSQL::selectListLine(QComboBox* list)
{
    if (list == lstAutoCommit_)
        Common::listIndexAutoCommitListBox(*list, connection_->autoCommitAsString());
    else if (list == lstSQLMode_)
        Common::listIndexSQLModeListBox(*list, connection_->sqlModeAsString());
    else
        Common::listIndexIsoLevelListBox(*list, connection_->isoLevelAsString());
}

// The list already shows the new choice on entry. If changeConnection does not replace the
// connection, the list must return to the line of the one still in use: with auto commit on,
// picking off and then declining to close the results selects the on line again.
void DirectSQL::listClicked(QComboBox* list)
{
    const char* procedure = list == lstAutoCommit_ ? "lstAutoCommit_Click"
                            : list == lstSQLMode_  ? "lstSQLMode_Click"
                                                   : "lstIsoLevel_Click";
    guarded(source, procedure, [&] {
        if (ignoreComboClicks_ || !connection_)
            return;
        // The prompts in changeConnection run their own event loop, in which the control can be
        // destroyed; once self is null, no member may be touched.
        const QPointer<DirectSQL> self(this);
        // A run or another change holds the connection: the list goes back,
        // nothing is queued.
        bool changed = false;
        if (!refuseWhileRunning()) {
            // Marks the control busy while the prompts are open, so a second list change meets
            // refuseWhileRunning.
            running_ = true;
            changed = changeConnection();
            if (self)
                running_ = false;
        }
        if (!self || changed)
            return;
        ignoreComboClicks_ = true;
        selectListLine(list);
        ignoreComboClicks_ = false;
    });
}

// Returns true only after the new connection has taken the old one's place.
bool DirectSQL::changeConnection()
{
    return guarded(
        source, "changeConnection",
        [&] {
            if (ignoreComboClicks_)
                return false;
            const QPointer<DirectSQL> self(this);
            bool closeResults = false;
            using TessaryUtil::PromptAnswer;
            using TessaryUtil::PromptButtons;
            // The old connection's setting decides the question, not the list's new line: with
            // auto commit on it is asked only if results are shown, with auto commit off always.
            if (connection_->autoCommit() == TessaryDBL::AutoCommitOn && resultsShown_) {
                if (TessaryUtil::messageBox(tr("Close result ?"), PromptButtons::YesNo) != PromptAnswer::Yes)
                    return false;
                closeResults = true;
            }
            if (connection_->autoCommit() == TessaryDBL::AutoCommitOff) {
                if (TessaryUtil::messageBox(tr("Rollback connection ?"), PromptButtons::YesNo) != PromptAnswer::Yes)
                    return false;
                closeResults = true;
            }
            if (!self)
                return false;
            if (closeResults) {
                unloadResults();
                resizeControls();
            }
            // All three lists are read, not just the clicked one, because a new connection needs
            // every setting.
            const int isoLevel = Common::getIsoLevelFromListBox(*lstIsoLevel_);
            const int sqlMode = Common::getSQLModeFromListBox(*lstSQLMode_);
            const int autoCommit = Common::getAutoCommitListBox(*lstAutoCommit_);
            std::shared_ptr<TessaryDBL::Connection> fresh;
            const bool opened = globalInfo_->conMan()->getConnection(isoLevel, sqlMode, autoCommit, fresh);
            if (!self)
                return false;
            if (!opened) {
                Common::showOpenConnectionError(*connection_);
                return false;
            }
            // The old connection is given up only now that the new one is open, so a failed
            // attempt leaves connection_ in use.
            connection_->disconnect();
            connection_ = fresh;
            keepConnectionSettings();
            if (storedFileContent()->sqlMode() == TessaryDBL::Internal)
                mnuCommonVirtualMode_->setChecked(globalInfo_->userProfile()->clippedResultView());
            return true;
        },
        false);
}

}  // namespace TessaryQCon
