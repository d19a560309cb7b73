// Running the SQL Dialog's text: the statement chosen, one grid per result,
// the chooser, Close Result, the state line and the reconnect question.

#include "controls/query/reconnect.h"
#include "controls/query/reporter.h"
#include "controls/query/results/resultgrid.h"
#include "controls/query/sqldialog/directsql.h"
#include "controls/query/sqldialog/directsqlparts.h"
#include "dblayer/common.h"
#include "dblayer/connection.h"
#include "dblayer/connections.h"
#include "dblayer/enums.h"
#include "dblayer/error.h"
#include "dblayer/result.h"
#include "management/query/breakstatement.h"
#include "management/session/globalinfo.h"
#include "management/session/storedfilecontent.h"
#include "management/session/userprofile.h"
#include "platform/sqleditor/tessarydsqlinput.h"
#include "util/functions.h"
#include "util/history.h"
#include "util/hourglass.h"
#include "util/prompt.h"
#include "util/twips.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace TessaryQCon {

using DirectSQLParts::roundEven;
using DirectSQLParts::source;
using TessaryUtil::Twips::place;

namespace {

// The text with control characters as blanks, trimmed: what the chooser
// lists, and empty for a text of blanks and line breaks.
QString visibleText(QString text)
{
    // replaceNonChars() changes its argument in place, so the text is taken by value and the
    // caller's statement keeps its line breaks.
    TessaryUtil::Functions::replaceNonChars(text);
    return text.trimmed();
}

}  // namespace

// A run pumps events, so Execute or Close Result can arrive in the middle of one. The first test
// covers a run of this dialog, the second a parameter question open on the same connection.
bool DirectSQL::refuseWhileRunning() const
{
    return running_ || (connection_ && TessaryMan::BreakStatement::isAskingParameters(connection_.get()));
}

// Picks the statement, stores it and hands over to executeIntern(), which reads it back from the
// stored file content. Nothing happens without a connection or session.
void DirectSQL::execute()
{
    guarded(source, "execute", [&] {
        if (refuseWhileRunning() || !connection_ || !globalInfo_)
            return;
        // A selection made up of blanks and line breaks counts as none, and the whole text is run
        // instead.
        const QString selected = rtfSQL_->selectedText();
        const QString statement =
            !selected.isEmpty() && !visibleText(selected).isEmpty() ? selected : rtfSQL_->text();
        if (visibleText(statement).isEmpty())
            return;
        storedFileContent()->setSqlData(statement);
        if (!TessaryUtil::Functions::isStatementSupported(statement))
            return;
        // Added after the support check, so a refused statement does not enter the history, though
        // it is already in the stored file content.
        if (statementList_)
            statementList_->add(statement);
        executeIntern();
    });
}

void DirectSQL::executeIntern()
{
    guarded(source, "executeIntern", [&] {
        // Running pumps events, and the window may be destroyed meanwhile. The hourglass and the
        // connection are therefore held in locals, and self tells afterwards whether members may
        // still be touched.
        const QPointer<DirectSQL> self(this);
        const auto hourglass = globalInfo_->hourglass();
        const std::shared_ptr<TessaryDBL::Connection> connection = connection_;
        running_ = true;
        // Resets the flag on every way out, exceptions included; a flag left set would refuse all
        // later runs.
        const auto finished = qScopeGuard([self] {
            if (self)
                self->running_ = false;
        });

        TessaryMan::BreakStatement runner;
        // Configured before unloadResults(), because configureRunner() looks at resultsShown_,
        // which unloading resets.
        configureRunner(runner, connection);
        hourglass->setState(TessaryUtil::kxHourglassOn);
        lstResults_->hide();
        unloadResults();
        runner.setStatement(storedFileContent()->sqlData());
        runner.setFont(globalInfo_->userProfile()->getStatusStdFont());

        TessaryMan::BreakStatement::Results results;
        const bool succeeded = runner.executeStatements(results, connection->sqlMode());
        // Switched off before the test of self, since the pointer state must be undone even when
        // the window is gone.
        hourglass->setState(TessaryUtil::kxHourglassOff);
        if (!self)
            return;
        lastResultIndex_ = 0;
        currentResultIndex_ = 0;
        reportRun(succeeded, *connection);
        // Its reconnect question pumps events: the window may be gone.
        if (!self)
            return;
        showResults(results);
    });
}

void DirectSQL::configureRunner(TessaryMan::BreakStatement& runner,
                                const std::shared_ptr<TessaryDBL::Connection>& connection)
{
    const auto profile = globalInfo_->userProfile();
    runner.setAsyncExecute(profile->asyncExecute());
    runner.setAsyncExecuteWaitTime(profile->asyncExecuteWaitTime());
    // A split too small to use is reset to a third of the control: at a height of 6000 it becomes
    // 2000.
    if (!resultsShown_ && editorHeight_ < 200)
        editorHeight_ = int(scaleHeight()) / 3;
    // The virtual mode needs both an Internal connection and the checked menu item; any other
    // combination runs in the simple mode.
    nextResultMode_ = connection->sqlMode() == TessaryDBL::Internal && mnuCommonVirtualMode_->isChecked()
                          ? TessaryDBL::brivaneVirtualMode
                          : TessaryDBL::brivaneSimpleMode;
    runner.setCallingWindow(callingWindow());
    runner.setResultMode(nextResultMode_);
    runner.setConnection(connection);
    runner.addComment(rtfSQL_->commentMarker());
    runner.addComment(rtfSQL_->secondCommentMarker());
}

// Writes the outcome to the state line. After a failure checkReconnect() may open a question, so
// the caller has to test again whether the window still exists.
void DirectSQL::reportRun(bool succeeded, TessaryDBL::Connection& connection)
{
    if (!succeeded) {
        setStateExecute(tr("At least one error occurred."), false, true);
        checkReconnect();
    } else {
        setStateExecute(tr("Last Statement: ") + connection.error().text(), false, false);
    }
}

void DirectSQL::showResults(const QList<std::shared_ptr<TessaryDBL::Result>>& results)
{
    const QPointer<DirectSQL> self(this);
    // Set before resizeControls(), which chooses between the two layouts by it.
    resultsShown_ = !results.isEmpty();
    if (results.isEmpty()) {
        if (rtfSQL_->isVisible())
            rtfSQL_->setFocus();
    } else {
        // Clearing and filling the chooser would otherwise emit index changes while the grids do
        // not yet match its lines.
        const QSignalBlocker quiet(lstResults_);
        lstResults_->clear();
        makeRoomForResult(*results.first());
    }
    resizeControls();

    // Chooser lines and grids are filled in the same order, so a line's number is also its grid's
    // index. Loading pumps events, hence the test after each.
    for (int index = 0; index < results.size(); ++index) {
        loadResult(index, results[index]);
        if (!self)
            return;
    }
    if (!results.isEmpty()) {
        showFirstResult(int(results.size()));
    } else {
        const QSignalBlocker quiet(lstResults_);
        lstResults_->clear();
        unloadResults();
    }
    lstResults_->show();
    // With resultsShown_ false, this is the call that hides the chooser again.
    resizeControls();
}

void DirectSQL::makeRoomForResult(const TessaryDBL::Result& first)
{
    if (splitterPlaced_)
        return;
    const double needed = ctlResult_.first()->heightForRows(ResultGrid::leastRowsShown, first);
    // Takes the missing height from the editor, but not below 900. Lacking 500, a height of 2000
    // becomes 1500 and 1200 becomes 900, while 600 is already under the limit and stays.
    const int lacking = int(std::ceil(needed - gridHeight()));
    if (lacking > 0)
        editorHeight_ = std::max(editorHeight_ - lacking, std::min(editorHeight_, int(DirectSQLParts::splitterMargin)));
}

void DirectSQL::showFirstResult(int count)
{
    // Set before chooseResult(), which refuses lines beyond it.
    lastResultIndex_ = count - 1;
    currentResultIndex_ = 0;
    {
        const QSignalBlocker quiet(lstResults_);
        lstResults_->setCurrentIndex(0);
    }
    // Called directly, because the blocked chooser did not announce its new index.
    chooseResult(0);
    QPointer<ResultGrid> first = ctlResult_.first();
    if (first) {
        first->show();
        if (first->isVisible())
            first->setFocus();
    }
}

void DirectSQL::loadResult(int index, const std::shared_ptr<TessaryDBL::Result>& result)
{
    result->setRepresentationOfNullValue(globalInfo_->userProfile()->repOfNullValue());
    // The first grid exists already and is reused. Result 1 with one grid present gives 1 > 0, so
    // a grid is added.
    if (index > 0 && index > ctlResult_.size() - 1)
        ctlResult_.append(newResultGrid());
    const QPointer<ResultGrid> grid = ctlResult_[index];
    grid->hide();
    grid->setGlobalInfo(globalInfo_);
    grid->setResult(result);
    grid->showResult();  // fetches its first rows, pumping events
    if (!grid)
        return;
    const double height = gridHeight();
    if (height > 0)
        place(grid, 0, DirectSQLParts::pixelsY(grid->y()), scaleWidth(), height);
    // The chooser shows the additional statement if the result has one, else the statement itself.
    const QString name = result->additionalStatement().isEmpty() ? result->statementString()
                                                                  : result->additionalStatement();
    const QSignalBlocker quiet(lstResults_);
    lstResults_->addItem(visibleText(name));
}

void DirectSQL::chooseResult(int line)
{
    // An emptied combo box reports -1, which is refused here like a line that has no result or no
    // grid.
    if (line < 0 || line > lastResultIndex_ || line >= ctlResult_.size())
        return;
    if (ctlResult_[currentResultIndex_])
        ctlResult_[currentResultIndex_]->hide();
    currentResultIndex_ = line;
    if (ctlResult_[line])
        ctlResult_[line]->show();
    resizeControls();
}

// Refused during a run, which may still be filling the grids this would take away.
void DirectSQL::closeResult()
{
    if (refuseWhileRunning())
        return;
    unloadResults();
    resizeControls();
    if (rtfSQL_->isVisible())
        rtfSQL_->setFocus();
}

// Removes grids from the end until the first is left; that one is emptied and hidden for reuse, as
// other methods here call ctlResult_.first() without testing for an empty list.
void DirectSQL::unloadResults()
{
    guarded(source, "unloadResults", [&] {
        while (ctlResult_.size() > 1) {
            const QPointer<ResultGrid> last = ctlResult_.takeLast();
            if (last) {
                last->hide();
                last->setResult(nullptr);
                // Deleted later rather than at once, since an event of this grid may still be in
                // progress.
                last->deleteLater();
            }
            if (ctlResult_.last())
                ctlResult_.last()->setResult(nullptr);
        }
        lastResultIndex_ = 0;
        currentResultIndex_ = 0;
        resultsShown_ = false;
        if (const QPointer<ResultGrid> first = ctlResult_.first()) {
            first->hide();
            first->setResult(nullptr);
            first->clearResultWindow(true);
        }
        if (editorHeight_ < 200)
            editorHeight_ = int(scaleHeight()) / 3;
        cmdClose_->hide();
    });
}

// Shows the text in the state panel, and for an error also in the box raised over it; any other
// text hides that box. An empty text thus clears both.
void DirectSQL::setStateExecute(const QString& text, bool startTimer, bool error)
{
    guarded(source, "setStateExecute", [&] {
        const QString shown = TessaryDBL::errorTextWithoutPrefix(text);
        if (error) {
            lblErrorOccured_->setText(shown);
            fraErrorOccured_->show();
            fraErrorOccured_->raise();
        } else {
            fraErrorOccured_->hide();
        }
        panel(QStringLiteral("ExecutionState")).label->setText(shown);
        if (startTimer)
            tmrState_->start();
    });
}

void DirectSQL::checkReconnect()
{
    guarded(source, "checkReconnect", [&] {
        // The reference belongs to connection_, so it is used up before the reconnect question,
        // which may change the connection.
        TessaryDBL::Error& error = connection_->error();
        if (!error.connectionLost())
            return;
        const QPointer<DirectSQL> self(this);
        error.showError();
        const TessaryDBL::ReconnectOutcome outcome = offerReconnect(globalInfo_, this);
        // The question pumps events, so the dialog may be gone by now.
        if (!self)
            return;
        if (outcome == TessaryDBL::ReconnectOutcome::Declined) {
            setStateExecute(tr("No Database Connection"), false, true);
            // Without a connection the next layout treats the dialog as having no results.
            resultsShown_ = false;
            currentResultIndex_ = 0;
            lastResultIndex_ = 0;
        } else if (outcome == TessaryDBL::ReconnectOutcome::Reconnected) {
            setStateExecute(tr("Reconnect successful."), false, true);
        }
    });
}

}  // namespace TessaryQCon
