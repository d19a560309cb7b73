// The connection: its isolation level, a lost connection, the status line.
#include "controls/query/formdialog/qbe.h"

#include "controls/common/navigation.h"
#include "controls/query/formdialog/qbeobject.h"
#include "controls/query/formdialog/qbeparts.h"
#include "controls/query/reconnect.h"
#include "controls/query/reporter.h"
#include "controls/query/results/statuspanels.h"
#include "controls/query/sqldialog/common.h"
#include "dblayer/common.h"
#include "dblayer/connection.h"
#include "dblayer/connections.h"
#include "dblayer/enums.h"
#include "dblayer/error.h"
#include "dblayer/functions.h"
#include "dblayer/result.h"
#include "management/session/globalinfo.h"
#include "management/session/storedfilecontent.h"
#include "util/hourglass.h"
#include "util/prompt.h"

#include <QComboBox>
#include <QTimer>

namespace TessaryQCon {

using namespace QBEParts;

// Runs when a level is picked in the list. Either the connection is replaced and the table read
// again, or the list goes back to the level still in force.
void QBE::lstIsoLevel_Click()
{
    guarded(source, "lstIsoLevel_Click", [&] {
        if (state_.settingIsoLevel)
            return;
        // changeConnection can show a message box, and events run meanwhile. The control may be
        // gone afterwards, so the guard is tested before any member is used.
        const QPointer<QBE> self(this);
        if (changeConnection()) {
            // Without a table there is nothing to read again.
            if (self && qbeObject().tableDefinition())
                refreshCommand();
            return;
        }
        if (!self)
            return;
        // Setting the list raises this handler again; the flag makes that nested call return at
        // once instead of asking for another connection.
        state_.settingIsoLevel = true;
        Common::listIndexIsoLevelListBox(*lstIsoLevel_, state_.connection->isoLevelAsString());
        state_.settingIsoLevel = false;
    });
}

// Gives true only once the new connection has taken the place of the old one. Refusal, failure to
// open and loss of the control all give false.
bool QBE::changeConnection()
{
    const QPointer<QBE> self(this);
    return guarded(source, "changeConnection", [&] {
        if (state_.settingIsoLevel || busy() || !state_.globalInfo || !state_.connection)
            return false;
        // With no table loaded there is no result to lose, so the user is not asked and nothing is
        // read again below.
        const bool loaded = qbeObject().tableDefinition() != nullptr;
        if (loaded
            && TessaryUtil::messageBox(QStringLiteral("Reload result ?"), TessaryUtil::PromptButtons::YesNo)
                != TessaryUtil::PromptAnswer::Yes)
            return false;
        std::shared_ptr<TessaryDBL::Connection> fresh;
        // The new connection is opened before the old one is closed, so when this fails the
        // control keeps working with the one it has. The SQL mode is carried over; only the
        // isolation level comes from the list.
        const bool opened = state_.globalInfo->conMan()->getConnection(
            Common::getIsoLevelFromListBox(*lstIsoLevel_), state_.connection->sqlMode(), TessaryDBL::AutoCommitOn,
            fresh);
        if (!self)
            return false;
        if (!opened || !fresh) {
            Common::showOpenConnectionError(*state_.connection);
            return false;
        }
        state_.connection->disconnect();
        state_.connection = fresh;
        // A failed read does not undo the change: the scroller and current row are reset to an
        // empty result, and the new connection is still handed on below.
        if (loaded && !getResult(qbeObject())) {
            if (!self)
                return false;
            setHourglass(TessaryUtil::kxHourglassOff);
            ctrDataScroll_->setCurrentRow(0);
            ctrDataScroll_->setTotalRows(0);
            state_.currentRow = 0;
        }
        if (!self)
            return false;
        if (!state_.dbFunctions)
            state_.dbFunctions = std::make_shared<TessaryDBL::Functions>();
        state_.dbFunctions->setConnection(fresh);
        result()->setConnection(fresh);
        qbeObject().setConnection(fresh);
        // Takes the level from the connection actually opened, not from the list.
        state_.storedFileContent->setIsoLevel(fresh->isoLevel());
        return true;
    }, false);
}

// Having no connection at all does not count as lost, so checkReconnect offers nothing then.
bool QBE::connectionLost() const
{
    return state_.connection && state_.connection->error().connectionLost();
}

// True only after a successful reconnect, so a caller can tell whether trying again makes sense.
// Any outcome other than reconnected or declined leaves the status line as it was.
bool QBE::checkReconnect()
{
    return guarded(source, "checkReconnect", [&] {
        if (!connectionLost())
            return false;
        const QPointer<QBE> self(this);
        const TessaryDBL::ReconnectOutcome outcome = offerReconnect(state_.globalInfo, this);
        if (!self)
            return false;
        if (outcome == TessaryDBL::ReconnectOutcome::Reconnected)
            setStateExecute(QStringLiteral("Reconnect successful."), true);
        else if (outcome == TessaryDBL::ReconnectOutcome::Declined)
            setStateExecute(QStringLiteral("No Database Connection"), true);
        return outcome == TessaryDBL::ReconnectOutcome::Reconnected;
    }, false);
}

void QBE::setState(const QString& text)
{
    stbConProp_->setText(ExecutionStatePanel, text);
}

void QBE::setStateExecute(const QString& text, bool startTimer)
{
    guarded(source, "setStateExecute", [&] {
        setState(TessaryDBL::errorTextWithoutPrefix(text));
        // Starting a timer that is already running begins its interval afresh, so a newer message
        // gets its full time.
        if (startTimer)
            tmrState_->start();
    });
}

}  // namespace TessaryQCon
