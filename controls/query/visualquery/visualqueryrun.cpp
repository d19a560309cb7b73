// Running the design: the flat SELECT into the result grid, the hand-over to
// the structured result, closing the result, the isolation level and the
// offer to reconnect.
#include "controls/query/visualquery/visualquery.h"

#include "controls/common/qtable.h"
#include "controls/query/reconnect.h"
#include "controls/query/reporter.h"
#include "controls/query/results/resultgrid.h"
#include "controls/query/results/statuspanels.h"
#include "controls/query/results/structuredresult.h"
#include "controls/query/sqldialog/common.h"
#include "controls/query/visualquery/busyscope.h"
#include "controls/query/visualquery/visualqueryparts.h"
#include "dblayer/connection.h"
#include "dblayer/connections.h"
#include "dblayer/enums.h"
#include "dblayer/error.h"
#include "dblayer/result.h"
#include "management/query/breakstatement.h"
#include "management/session/dragpayloads.h"
#include "management/session/globalinfo.h"
#include "management/session/storedfilecontent.h"
#include "management/session/userprofile.h"
#include "platform/flexgrid/flexgrid.h"
#include "platform/sqldialect/sqltokens.h"
#include "util/hourglass.h"
#include "util/prompt.h"
#include "util/twips.h"

#include <QComboBox>
#include <QLineEdit>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace TessaryQCon {

using namespace VisualQueryParts;

namespace {

const QString yes = QStringLiteral("Yes");
constexpr double boxMargin = 300;  // twips

}  // namespace

// True while boxes load, a run is on or the structured result is reading. Those let events run, so
// commands that would disturb them ask here first.
bool VisualQuery::busy() const
{
    return boxLoading_ || running_ || ctlStructuredResult_->loadBusy();
}

void VisualQuery::wireRuns()
{
    connect(menuItem("mnuExecute"), &QAction::triggered, this, [this] {
        guarded(source, "mnuCommonExecute_Click", [&] { execute(); });
    });
    // This signal also comes when code sets the index, not just when the user does;
    // lstIsoLevel_Click ignores it while isoListLoading_ is set.
    connect(lstIsoLevel_, &QComboBox::currentIndexChanged, this, [this] { lstIsoLevel_Click(); });
    connect(ctlStructuredResult_, &StruturedResult::Resize, this,
            [this](StruturedResult::controlSize sizeControl) { ctlStructuredResult_Resize(int(sizeControl)); });
}

// With a height of 7200 the table area gets 2880 by default. Boxes needing 3200 raise it to 3200,
// while boxes needing 5000 are held at half, 3600.
void VisualQuery::resetDividers()
{
    const int height = int(std::lround(scaleHeight()));
    // Two fifths for the table area, or the room its boxes need, while that
    // leaves the grid half the control.
    gridDivider_ = std::max(height * 2 / 5, std::min(int(std::lround(boxesRoom())), height / 2));
    // Clearing the mark lets makeRoomForResult move the dividers again; it leaves them alone once
    // the user has dropped one.
    dividersDropped_ = false;
    // Comes last because the result's divider is worked out from the grid's.
    placeResultDivider();
}

// The places are read from the widgets, not from the design, and come in slot order. Slots without
// a design box are left out.
QList<QRectF> VisualQuery::boxPlaces() const
{
    QList<QRectF> places;
    for (int index = 1; index <= maxTables; ++index) {
        if (designBox(index))
            places << lstTable_[std::size_t(index)]->geometryTwips();
    }
    return places;
}

double VisualQuery::boxesRoom() const
{
    // A box of the first size with a margin above and below.
    double bottom = lstTable_[0]->geometryTwips().height() + 2 * boxMargin;
    // The lowest box decides. With a pattern 1500 high the room starts at 2100; a box ending at
    // 2600 raises it to 2900, and a scroll bar of 255 makes 3155.
    for (const QRectF& place : boxPlaces())
        bottom = std::max(bottom, place.bottom() + boxMargin);
    return bottom + placeOf(hsbTable_).height();
}

void VisualQuery::scrollBoxesIntoView()
{
    const QList<QRectF> places = boxPlaces();
    if (places.isEmpty())
        return;
    QRectF all = places.first();
    for (const QRectF& place : places)
        all |= place;
    // How far the lowest box reaches below the visible frame; zero or less means that nothing is
    // cut off.
    const double below = all.bottom() - placeOf(fraTable_).height();
    if (below <= 0)
        return;
    // Rounded up to bring the lowest edge into view, but limited by the space above the topmost
    // box so that its caption does not leave at the top. An overhang of 2.5 units with 4 units
    // above gives 3; with 1.8 units above it gives 1.
    const int units = std::min(int(std::ceil(below / scrollUnit)), int(all.top()) / scrollUnit);
    if (units > 0)
        vsbTable_->setValue(std::min(vsbTable_->value() + units, vsbTable_->maximum()));
}

// Moves the dividers up until the result can show its least number of rows, taking the space first
// from the grid and then from the table area. Places the user chose are kept. Needs the result
// already set, as its rows are measured.
void VisualQuery::makeRoomForResult(const TessaryDBL::Result& result)
{
    if (dividersDropped_)
        return;
    const int height = int(std::lround(scaleHeight()));
    // One and a half times the status bar's height, in whole numbers: 330 gives 990 / 2 = 495.
    const int statusRoom = int(std::lround(placeOf(stbConProp_).height() * 3)) / 2;
    // The lowest result divider that leaves the result its rows.
    const int lowest =
        height - statusRoom - int(resultTop) - ctlResult_->heightForRows(ResultGrid::leastRowsShown, result);
    // Positions count from the top, so a smaller divider value means more room for the result, and
    // there is nothing to do.
    if (resultDivider_ <= lowest)
        return;
    const QTableView* grid = sprColumn_->view();
    // The least the grid may shrink to: one row, its frame above and below, and the horizontal
    // scroll bar. The pixel sizes are turned into twips before they are added.
    const int leastGrid = sprColumn_->RowHeight(0)
                          + TessaryUtil::Twips::fromPixelsY(2 * grid->frameWidth()
                                                            + grid->horizontalScrollBar()->sizeHint().height());
    // Where the dividers' margin leaves the result short, the table area
    // gives up more, down to a box's caption bar above its scroll bar, and
    // shows the tops of its boxes.
    const int leastTable = lstTable_[0]->leastHeight() + int(std::lround(placeOf(hsbTable_).height()));
    // With lowest = 2000 and leastGrid = 600 the grid's divider goes up to 1400, unless the table
    // area's least height is larger. At a least height of 1600 it stops there, and the result then
    // starts at 2200. The outer minimum keeps the divider from moving down.
    gridDivider_ =
        std::min(gridDivider_, std::max(lowest - leastGrid, std::min(int(dividerMargin), leastTable)));
    // Once set, the mark stays set here, even if a later call leaves the table area enough room.
    boxesToShow_ = boxesToShow_ || gridDivider_ < dividerMargin;
    resultDivider_ = std::max(lowest, gridDivider_ + leastGrid);
}

void VisualQuery::placeResultDivider()
{
    const int height = int(std::lround(scaleHeight()));
    // A third of the space below the grid's divider goes to the grid and the rest to the result:
    // 7200 high with the divider at 2880 gives 2880 + 1440 = 4320.
    resultDivider_ = gridDivider_ + (height - gridDivider_) / 3;
}

// Runs the design in one of two ways: an ungrouped one as a flat SELECT through executeIntern, a
// grouped one as levels of the structured result. Does nothing while another run or load is on.
void VisualQuery::execute()
{
    guarded(source, "Execute", [&] {
        if (busy() || !connection_ || !globalInfo_)
            return;
        // Reading results and asking questions let events run, in which this control may be
        // destroyed. After such a call self has to be tested before a member is touched.
        const QPointer<VisualQuery> self(this);
        const BusyScope running(*this, &VisualQuery::running_);
        // The dividers stay where the user put them (placed afresh once
        // hiding let them go); a result the grid's divider was dragged past
        // comes below it.
        if (gridDivider_ == 0 && resultDivider_ == 0)
            resetDividers();
        else if (resultDivider_ <= gridDivider_ + dividerMargin)
            placeResultDivider();
        // Cleared up front, so that a run that stops early counts as having no result.
        resultShown_ = false;
        txtValue_->hide();
        if (!isGrouped_) {
            executeIntern();
            return;
        }
        // False means the criteria were refused or an error was caught, both already reported, so
        // the run ends without a further message.
        if (!setStructuredResultItems())
            return;
        ctlStructuredResult_->setResultMode(resultMode_);
        bool shown = false;
        ctlStructuredResult_->execute(shown);  // reads the first level, letting events run
        if (!self)
            return;
        // `shown` is filled by execute above and copied only after the test of self, because
        // resultShown_ is a member.
        resultShown_ = shown;
        if (!resultShown_)
            setState(tr("No Result"), false);
        resizeControls();
    });
}

void VisualQuery::executeIntern()
{
    guarded(source, "executeIntern", [&] {
        const QPointer<VisualQuery> self(this);
        if (!storedFileContent_)
            storedFileContent_ = std::make_shared<TessaryMan::StoredFileContent>();
        // Fills the stored content from the design; the SQL that is run is read back from there.
        if (!GetVisualQuery(*storedFileContent_))
            return;
        const QString sql = storedFileContent_->sqlData();
        if (sql.isEmpty())
            TessaryUtil::messageBox(tr("No fields selected."), TessaryUtil::PromptButtons::Ok,
                                    TessaryUtil::PromptIcon::Critical, tr("Incomplete Visual Query."));
        else if (refuseSecondStatement(sql))
            return;
        if (!self)
            return;
        // A local share keeps the connection alive until the statement returns, even if the
        // control goes away or changes its connection meanwhile.
        const std::shared_ptr<TessaryDBL::Connection> connection = connection_;
        const auto profile = globalInfo_->userProfile();
        const auto hourglass = globalInfo_->hourglass();
        TessaryMan::BreakStatement runner;
        runner.setAsyncExecute(profile->asyncExecute());
        runner.setAsyncExecuteWaitTime(profile->asyncExecuteWaitTime());
        setState(tr("Executing ... [ESC] to Cancel"), false);
        // The clipped view needs the internal mode; in the others the simple mode is forced, as
        // checkDesignMenus does for the menu.
        if (connection->sqlMode() != TessaryDBL::Internal)
            resultMode_ = TessaryDBL::brivaneSimpleMode;
        // The last result is closed first: held open across the next
        // statement, the server would read it to its end at that statement's
        // commit. The grid keeps showing its rows.
        ctlResult_->setResult(nullptr);
        hourglass->setState(TessaryUtil::kxHourglassOn);
        // The pointer goes back on each way out, early returns included. The guard captures the
        // hourglass and not `this`, so it also works when the control is gone.
        const auto pointerBack = qScopeGuard([hourglass] { hourglass->setState(TessaryUtil::kxHourglassOff); });
        runner.setCallingWindow(callingWindow());
        runner.setResultMode(resultMode_);
        runner.setStatement(sql);
        runner.setConnection(connection);
        TessaryMan::BreakStatement::Results results;
        // Events may run during the statement, hence the test of self right after it.
        const bool succeeded = runner.executeStatements(results, connection->sqlMode());
        if (!self)
            return;
        // A failure does not end the method: if exactly one result came all the same, it is shown
        // below while the error stays in the status bar.
        if (!succeeded) {
            setErrorState(tr("At least one error occurred."), false);
            checkReconnect();  // its question lets events run
            if (!self)
                return;
        }
        // The grid shows a single result. None, or more than one, counts as no result, and "No
        // Result" is written just after a success so that it does not replace the error.
        if (results.size() != 1) {
            if (succeeded)
                setState(tr("No Result"), false);
            resultShown_ = false;
            return;
        }
        if (succeeded)
            setState(connection->error().text(), false);
        const std::shared_ptr<TessaryDBL::Result> result = results.first();
        // Set before the grid receives the result, so that its first rows already show nulls the
        // user's way.
        result->setRepresentationOfNullValue(profile->repOfNullValue());
        ctlResult_->setResult(result);
        resultShown_ = true;
        // The dividers are settled first and resizeControls then lays the parts out by them,
        // before the rows are read for display.
        makeRoomForResult(*result);
        resizeControls();
        ctlResult_->showResult();  // reads the first block only
    });
}

// Translates the criteria columns into levels and items of the structured result and adds FROM
// list and WHERE clause. Returns false when the condition is refused or an error was caught.
bool VisualQuery::setStructuredResultItems()
{
    return guarded(source, "setStructuredResultItems", [&] {
        StruturedResult& structured = *ctlStructuredResult_;
        // Levels of the previous run would otherwise stay and mix with the new ones.
        structured.clearResultLevels();
        const QueryDesign design = this->design();
        const QString joins = design.joinConditions();
        for (const CriteriaColumn& column : design.columns) {
            const QString& field = column.cells[FieldRow];
            // Columns without a field or description, or not marked visible, add nothing to the
            // output.
            if (field.isEmpty() || column.description.isEmpty() || column.cells[VisibleRow] != yes)
                continue;
            TessaryMan::VIQColumn criteria;
            criteria.setColumnInfo(column.description);
            const bool star = field.endsWith(QLatin1String(".*"));
            const QString& synonym = column.cells[SynonymRow];
            const QString& order = column.cells[OrderRow];
            const bool grouped = column.cells[GroupRow] == yes;
            // A later occurrence is its own box, found by its reference name.
            const QString reference = criteria.tableRefName().isEmpty()
                                          ? criteria.tableOwner() + QLatin1Char('.') + criteria.tableName()
                                          : criteria.tableRefName();
            QPointer<TessaryCCon::QTable> box;
            // A column whose table has no box in the design is skipped without a message.
            if (!FindTable(reference, box) || !box)
                continue;
            const auto rows = box->columns();
            // Positions count from 1 and the first row is passed over. For a box with 5 rows a
            // ".*" column adds the four at positions 2 to 5, a named column just the one that
            // matches.
            for (std::int32_t position = 2; position <= rows->count(); ++position) {
                const auto row = rows->item(position);
                if (!star && row->text() != criteria.columnName())
                    continue;
                TessaryMan::VIQColumn description;
                // Under a star the row's own Tag describes the column, since the criteria column
                // describes just the star; a named column brings its own description.
                description.setColumnInfo(star ? row->tag().toString() : criteria.columnInfo());
                // A later occurrence is named by its reference alone, as in the FROM list.
                const bool later = !description.tableRefName().isEmpty();
                const QString owner = later ? QString() : description.tableOwner();
                const QString table = later ? description.tableRefName() : description.tableName();
                const std::int32_t type = description.brivaneColType();
                // Long columns cannot form a level, so even when marked as grouped they are added
                // as plain items.
                const bool level = grouped && type != TessaryDBL::brivaneColTypeLong
                                   && type != TessaryDBL::brivaneColTypeLongFile;
                if (level)
                    structured.addResultLevel(owner, table, row->text(), synonym, order, type);
                else
                    structured.addResultItem(owner, table, row->text(), synonym, order, type);
                // A named column is done with its first match; a star goes on to the last row.
                if (!star)
                    break;
            }
        }
        const QString criteria = design.criteria(QStringLiteral(" AND "), QStringLiteral(" OR "));
        QString where;
        // The brackets keep an OR in the criteria from being split, as AND binds more tightly: "A
        // = 1 OR B = 2" becomes "(A = 1 OR B = 2)AND" followed by the joins. Nothing is put after
        // AND, so the join text has to start with its own bracket or blank.
        if (!criteria.isEmpty() && !joins.isEmpty())
            where = QLatin1Char('(') + criteria + QStringLiteral(")AND") + joins;
        else
            where = criteria.isEmpty() ? joins : criteria;
        // Checked before the clause reaches the structured result, because the criteria hold text
        // the user typed.
        if (refuseSecondStatement(where))
            return false;
        const QString tables = design.fromList();
        if (!tables.isEmpty())
            structured.setFromList(tables);
        if (!where.isEmpty())
            structured.setWhereClause(where);
        return true;
    }, false);
}

// True means refused, with the user already told. The message box lets events run, so on true the
// callers return without touching the control again.
bool VisualQuery::refuseSecondStatement(const QString& sql)
{
    if (!SqlDialect::holdsStatementSeparator(sql))
        return false;
    TessaryUtil::messageBox(tr("The query is not run: a \";\" outside quotes and comments would start a second "
                               "statement. Remove it from the criteria."),
                            TessaryUtil::PromptButtons::Ok, TessaryUtil::PromptIcon::Critical, tr("Visual Query"));
    return true;
}

// Hides both kinds of result, so the caller need not know which is on show. The flat result is
// hidden but not released; the next run does that.
void VisualQuery::closeResult()
{
    guarded(source, "closeResult", [&] {
        ctlResult_->hide();
        ctlStructuredResult_->hide();
        resultShown_ = false;
        resizeControls();
    });
}

void VisualQuery::lstIsoLevel_Click()
{
    guarded(source, "lstIsoLevel_Click", [&] {
        if (isoListLoading_)
            return;
        const QPointer<VisualQuery> self(this);
        // Nothing more to do after a successful change, as the list already shows the new level.
        // If the change was refused or failed, the list is put back to the level the connection
        // still has.
        if (changeConnection() || !self || !connection_)
            return;
        // Setting the index emits currentIndexChanged, which would lead back into this method; the
        // flag makes that inner call return at once.
        isoListLoading_ = true;
        Common::listIndexIsoLevelListBox(*lstIsoLevel_, connection_->isoLevelAsString());
        isoListLoading_ = false;
    });
}

// Opens a connection at the level chosen in the list and puts it in place of the present one.
// Returns true only after the exchange; a busy control, a "No", a failed opening or the control's
// end give false.
bool VisualQuery::changeConnection()
{
    return guarded(source, "changeConnection", [&] {
        if (busy() || !connection_ || !globalInfo_)
            return false;
        const QPointer<VisualQuery> self(this);
        const BusyScope running(*this, &VisualQuery::running_);
        // A shown result may still be read through the old connection, so it is closed, with the
        // user's consent, before that one goes.
        if (resultShown_) {
            if (TessaryUtil::messageBox(tr("Close result ?"), TessaryUtil::PromptButtons::YesNo)
                != TessaryUtil::PromptAnswer::Yes)
                return false;
            if (!self)
                return false;
            closeResult();
        }
        std::shared_ptr<TessaryDBL::Connection> fresh;
        // The new connection keeps the SQL mode of the old one; the isolation level is what
        // changes.
        const bool opened = globalInfo_->conMan()->getConnection(
            Common::getIsoLevelFromListBox(*lstIsoLevel_), connection_->sqlMode(), TessaryDBL::AutoCommitOn, fresh);
        if (!self)
            return false;
        if (!opened || !fresh) {
            Common::showOpenConnectionError(*connection_);
            return false;
        }
        // The old connection is closed only once the new one is open, so a failed opening leaves
        // the control with a working connection.
        connection_->disconnect();
        connection_ = fresh;
        if (storedFileContent_)
            storedFileContent_->setIsoLevel(fresh->isoLevel());
        // The structured result keeps its own connection and has to be told. The flat result needs
        // no such call, since executeIntern takes connection_ anew for each run.
        ctlStructuredResult_->setConnection(fresh);
        return true;
    }, false);
}

// True when no connection was lost or the reconnect worked; false when it did not, when the
// control went away during the question, or when an error was caught.
bool VisualQuery::checkReconnect()
{
    return guarded(source, "checkReconnect", [&] {
        // The wait pointer is switched off first, so the question does not appear under an
        // hourglass.
        if (globalInfo_)
            globalInfo_->hourglass()->setState(TessaryUtil::kxHourglassOff);
        if (!connection_ || !connection_->error().connectionLost())
            return true;
        const QPointer<VisualQuery> self(this);
        const TessaryDBL::ReconnectOutcome outcome = offerReconnect(globalInfo_, this);
        if (!self)
            return false;
        // Just these two outcomes change the status bar; with another one the earlier text, such
        // as the run's error, stays.
        if (outcome == TessaryDBL::ReconnectOutcome::Declined)
            setErrorState(tr("No Database Connection"), false);
        else if (outcome == TessaryDBL::ReconnectOutcome::Reconnected)
            setState(tr("Reconnect successful."), false);
        return outcome == TessaryDBL::ReconnectOutcome::Reconnected;
    }, false);
}

void VisualQuery::ctlStructuredResult_Resize(int sizeControl)
{
    guarded(source, "ctlStructuredResult_Resize", [&] {
        // Stored before resizeControls so that the new layout can take it into account; the signal
        // goes out last, when this control has its new arrangement.
        structuredMaximized_ = sizeControl == sizeMax;
        resizeControls();
        emit Resize(controlSize(sizeControl));
    });
}

}  // namespace TessaryQCon
