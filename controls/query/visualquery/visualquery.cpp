/*
 * Sets up the visual query control and takes in what the host gives it: session information,
 * connection and stored design. The constructor builds the widgets, then the free lists that
 * number boxes and joins, then the menu and the event handlers. After that the host's setters fill
 * the status panels, the isolation level list and the result mode, or replace the whole design.
 * Later widget events pass through one event filter that hands them to the dividers, the table
 * area or the box concerned. Most entry points run inside guarded, under the procedure name given
 * there for error reports.
 */
#include "controls/query/visualquery/visualquery.h"

#include "controls/common/qtable.h"
#include "controls/query/reporter.h"
#include "controls/query/results/resultgrid.h"
#include "controls/query/results/statuspanels.h"
#include "controls/query/results/structuredresult.h"
#include "controls/query/sqldialog/common.h"
#include "controls/query/sqldialog/directsqlparts.h"
#include "controls/query/visualquery/criteriagrid.h"
#include "controls/query/visualquery/visualqueryparts.h"
#include "dblayer/common.h"
#include "dblayer/connection.h"
#include "dblayer/connections.h"
#include "dblayer/enums.h"
#include "management/session/enums.h"
#include "management/session/globalinfo.h"
#include "management/session/storedfilecontent.h"
#include "management/session/userprofile.h"
#include "platform/flexgrid/flexgrid.h"
#include "platform/keycodes/keycodes.h"
#include "util/freelist.h"
#include "util/functions.h"
#include "util/twips.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace TessaryQCon {

using namespace VisualQueryParts;

VisualQuery::VisualQuery(QWidget* parent) : DocumentControl(parent)
{
    guarded(source, "UserControl_Initialize", [&] {
        storedFileContent_ = std::make_shared<TessaryMan::StoredFileContent>();
        storedFileContent_->setFileType(TessaryMan::fileTypeVisualQuery);
        storedFileContent_->setVersion(TessaryMan::StoredFileContent::currentVersion);
        storedFileContent_->setAppVersion(TessaryMan::StoredFileContent::currentVersion);
        // The design size: the dividers start from it, whatever size the host gives later.
        setGeometryTwips({0, 0, designWidth, designHeight});
        buildParts();
        // The flag is up while code and not the user changes the list; setConnection raises it in
        // the same way around its own selection.
        isoListLoading_ = true;
        Common::initIsoLevelListBox(*lstIsoLevel_);
        isoListLoading_ = false;
        // Box slots and table numbers run from 1, as slot 0 belongs to the template.
        tableFreeList_ = TessaryUtil::Functions::createFreeList(1, maxTables);
        joinFreeList_ = TessaryUtil::Functions::createFreeList(1, maxJoins);
        // There is one list of occurrence numbers per table number, indexed directly by that
        // number. A second box of the table numbered 3 keeps the 3 and takes the next free number
        // of list 3.
        for (auto& list : occurrenceFreeList_)
            list = TessaryUtil::Functions::createFreeList(1, maxTables);
        resetDividers();
        buildMenu();
        wireTableArea();
        wireGrid();
    });
}

VisualQuery::~VisualQuery()
{
    guarded(source, "UserControl_Terminate", [&] {
        // The destructor's body runs before the members and the child widgets are destroyed, so
        // the boxes and their free lists are still there to be cleaned up.
        cleanUpTables();
        resultDivider_ = 0;
        gridDivider_ = 0;
        // The connection is shared, so dropping the pointer need not end it while someone else
        // holds it; it is ended here explicitly.
        if (connection_)
            connection_->disconnect();
    });
}

void VisualQuery::setGlobalInfo(std::shared_ptr<TessaryMan::GlobalInfo> globalInfo)
{
    guarded(source, "P_SET globalInfo", [&] {
        globalInfo_ = std::move(globalInfo);
        ctlResult_->setGlobalInfo(globalInfo_);
        ctlStructuredResult_->setGlobalInfo(globalInfo_);
        setFont(globalInfo_->userProfile()->getUserStdFont());
        const bool clipped = globalInfo_->userProfile()->clippedResultView();
        menuItem("mnuClippedResultView")->setChecked(clipped);
        // The profile decides first; setConnection afterwards falls back to simple mode for a
        // connection outside the Internal SQL mode. The global information therefore has to come
        // before the connection.
        resultMode_ = clipped ? TessaryDBL::brivaneVirtualMode : TessaryDBL::brivaneSimpleMode;
        // An exclusive session cannot change its level: the panel shows it.
        lstIsoLevel_->setVisible(globalInfo_->conMan()->isNotExclusive());
    });
}

void VisualQuery::setConnection(std::shared_ptr<TessaryDBL::Connection> connection)
{
    guarded(source, "P_SET Connection", [&] {
        connection_ = std::move(connection);
        ctlStructuredResult_->setConnection(connection_);
        // A null connection is stored and passed on, but the content, the panels and the level
        // list keep what the last connection gave them.
        if (!connection_)
            return;
        // The call goes through the getter, which creates a missing content and writes the current
        // design into it; the two lines after it can then use the member directly.
        storedFileContent()->setAutoCommit(connection_->autoCommit());
        storedFileContent_->setSqlMode(connection_->sqlMode());
        storedFileContent_->setIsoLevel(connection_->isoLevel());
        stbConProp_->setText(SQLModePanel, connection_->sqlModeAsString());
        stbConProp_->setText(IsolationLevelPanel, connection_->isoLevelAsString());
        isoListLoading_ = true;
        // The old selection is dropped first, so the level of the former connection cannot be left
        // standing if the new one is not in the list.
        lstIsoLevel_->setCurrentIndex(-1);
        Common::listIndexIsoLevelListBox(*lstIsoLevel_, connection_->isoLevelAsString());
        isoListLoading_ = false;
        if (connection_->sqlMode() != TessaryDBL::Internal) {
            resultMode_ = TessaryDBL::brivaneSimpleMode;
            menuItem("mnuClippedResultView")->setChecked(false);
        }
    });
}

void VisualQuery::setStoredFileContent(std::shared_ptr<TessaryMan::StoredFileContent> content)
{
    guarded(source, "P_SET storedFileContent", [&] {
        if (!content)
            return;
        storedFileContent_ = std::move(content);
        // The result is not used: a design that could be read only in part is shown as far as the
        // reading came.
        setVisualQuery(*storedFileContent_);
        OrganizeTables();
        // The table area takes the room of the boxes read and shows them,
        // now or at the first layout.
        boxesToShow_ = true;
        // Before the first layout the height is 0 and there is nothing to divide yet; boxesToShow_
        // then waits for that layout.
        if (dividersHeight_ > 0) {
            resetDividers();
            resizeControls();
        }
        // This comes last, so that nothing done while the design is built and arranged leaves it
        // marked as modified.
        isDirty_ = false;
    });
}

std::shared_ptr<TessaryMan::StoredFileContent> VisualQuery::storedFileContent()
{
    guarded(source, "P_Get storedFileContent", [&] {
        if (!storedFileContent_)
            storedFileContent_ = std::make_shared<TessaryMan::StoredFileContent>();
        // The design is written into the control's own object, which the caller then shares; it is
        // no copy, and a later call writes into it again.
        GetVisualQuery(*storedFileContent_);
    });
    return storedFileContent_;
}

void VisualQuery::setState(const QString& State, bool WithTimer)
{
    guarded(source, "SetState", [&] {
        fraErrorOccured_->hide();
        stbConProp_->setText(ExecutionStatePanel, TessaryDBL::errorTextWithoutPrefix(State));
        // Starting a timer that already runs begins its interval anew, so a later message stands
        // for its full time.
        if (WithTimer)
            tmrState_->start();
    });
}

void VisualQuery::setErrorState(const QString& State, bool WithTimer)
{
    guarded(source, "SetState", [&] {
        const QString text = TessaryDBL::errorTextWithoutPrefix(State);
        lblErrorOccured_->setText(text);
        fraErrorOccured_->show();
        // The frame and the status bar are siblings, so the frame must be on top for the red text
        // to cover the same text in the panel.
        fraErrorOccured_->raise();
        stbConProp_->setText(ExecutionStatePanel, text);
        if (WithTimer)
            tmrState_->start();
    });
}

void VisualQuery::tmrState_Timer()
{
    guarded(source, "tmrState_Timer", [&] {
        stbConProp_->setText(ExecutionStatePanel, QString());
        // The timer repeats by itself; stopping it here makes each start good for one clearing.
        tmrState_->stop();
        fraErrorOccured_->hide();
    });
}

bool VisualQuery::setFont(const TessaryUtil::StdFontPtr& newFont)
{
    guarded(source, "setFont", [&] {
        if (!newFont)
            return;
        const QFont font = newFont->toQFont();
        lstTable_[0]->setFont(font);
        sprColumn_->setFont(font);
        sprColumn_->setCellFont(font);
        // The label column is measured in the cell font, so this has to follow setCellFont.
        fitLabelColumn();
        txtValue_->setFont(font);
        ctlStructuredResult_->setFont(font);
        for (int index = 1; index <= maxTables; ++index) {
            // A slot is passed over when its number is free or when its widget is gone, which
            // turns the QPointer null.
            if (tableFreeList_->isFree(index) || !lstTable_[index])
                continue;
            lstTable_[index]->setFont(font);
            lstTable_[index]->refresh();
        }
    });
    return false;
}

void VisualQuery::resizeEvent(QResizeEvent* event)
{
    TwipsWidget::resizeEvent(event);
    guarded(source, "UserControl_Resize", [&] { resizeControls(); });
}

void VisualQuery::hideEvent(QHideEvent* event)
{
    TwipsWidget::hideEvent(event);
    guarded(source, "UserControl_Hide", [&] {
        // The next execution or closed result places them afresh.
        resultDivider_ = 0;
        gridDivider_ = 0;
    });
}

bool VisualQuery::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == imgSplitter_ || watched == imgSplitter2_)
        return splitterEvent(static_cast<QWidget*>(watched), event);
    // The base class sees the event only if the table area did not use it; the boxes below follow
    // the same rule.
    if (watched == fraTable_)
        return tableAreaEvent(event) || TwipsWidget::eventFilter(watched, event);
    // Slot 0 is the template, so index 0 can mean that the object belongs to no box.
    if (const int index = boxIndexOf(watched))
        return boxEvent(index, event) || TwipsWidget::eventFilter(watched, event);
    // The move is only reported to the host, not used up: it still goes on to the base class and
    // its widget.
    if (event->type() == QEvent::MouseMove && (watched == stbConProp_ || watched == ctlStructuredResult_))
        relayMouseMove(static_cast<QWidget*>(watched), static_cast<QMouseEvent*>(event));
    return TwipsWidget::eventFilter(watched, event);
}

// Mouse moves over the status bar and the structured result reach the host
// in the coordinates of their source.
void VisualQuery::relayMouseMove(QWidget* source, QMouseEvent* event)
{
    const char* procedure = source == stbConProp_ ? "stbConProp_MouseMove" : "ctlStructuredResult_MouseMove";
    // The parameter hides the constant of the same name, hence the qualified name for the error
    // report.
    guarded(VisualQueryParts::source, procedure, [&] {
        const QPointF twips = DirectSQLParts::twipsOf(event->position());
        emit MouseMove(PlatformKeys::buttonMask(event->buttons()), PlatformKeys::shiftMask(event->modifiers()),
                       float(twips.x()), float(twips.y()));
    });
}

// --- building the parts ---

template <typename Widget>
Widget* VisualQuery::part(QWidget* parent, const char* name, const QRectF& twips)
{
    auto* widget = new Widget(parent);
    widget->setObjectName(QLatin1String(name));
    // The place is in twips relative to the parent, and places_ keeps it so that placeOf can give
    // it back.
    places_.place(widget, twips);
    return widget;
}

void VisualQuery::buildParts()
{
    fraTable_ = part<QWidget>(this, "fraTable", {0, 0, 4000, 1000});
    fraTable_->setAcceptDrops(true);
    auto* templateBox = part<TessaryCCon::QTable>(fraTable_, "lstTable", {0, 0, 1800, 1800});
    templateBox->hide();
    lstTable_[0] = templateBox;
    vsbTable_ = part<QScrollBar>(this, "vsbTable", {4000, 0, scrollBarSize, 1000});
    vsbTable_->setOrientation(Qt::Vertical);
    hsbTable_ = part<QScrollBar>(this, "hsbTable", {0, 1000, 4000, scrollBarSize});
    hsbTable_->setOrientation(Qt::Horizontal);
    hsbTable_->setEnabled(false);
    for (QScrollBar* bar : {vsbTable_, hsbTable_})
        bar->setPageStep(5);
    cmdHome_ = part<QToolButton>(this, "cmdHome", {4000, 1000, scrollBarSize, scrollBarSize});
    cmdHome_->setToolTip(tr("Scroll Home"));
    // The grid must exist before the three cell editors, which are created as its children.
    buildGrid();
    txtValue_ = part<QLineEdit>(sprColumn_, "txtValue", {0, 0, 1000, 300});
    cobYesNo_ = part<QComboBox>(sprColumn_, "cobYesNo", {0, 0, 1000, 300});
    cobYesNo_->addItems({tr("Yes"), tr("No")});
    cobSortOrder_ = part<QComboBox>(sprColumn_, "cobSortOrder", {0, 0, 1000, 300});
    cobSortOrder_->addItems({QString(), tr("Ascending"), tr("Descending")});
    for (QWidget* editor : {static_cast<QWidget*>(txtValue_), static_cast<QWidget*>(cobYesNo_),
                            static_cast<QWidget*>(cobSortOrder_)})
        editor->hide();
    imgSplitter2_ = part<QWidget>(this, "imgSplitter2", {0, 0, 4000, grabHeight});
    imgSplitter_ = part<QWidget>(this, "imgSplitter", {0, 0, 4000, grabHeight});
    picSplitter2_ = part<QFrame>(this, "picSplitter2", {0, 0, 4000, barHeight});
    picSplitter_ = part<QFrame>(this, "picSplitter", {0, 0, 4000, barHeight});
    for (QWidget* grab : {imgSplitter2_, imgSplitter_}) {
        grab->setCursor(Qt::SizeVerCursor);
        grab->installEventFilter(this);
    }
    for (QFrame* bar : {picSplitter2_, picSplitter_}) {
        bar->setAutoFillBackground(true);
        QPalette grey = bar->palette();
        grey.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
        bar->setPalette(grey);
        bar->hide();
    }
    imgResultContainer_ = part<QWidget>(this, "imgResultContainer", {0, 0, 4000, 1000});
    imgResultContainer_->setAutoFillBackground(true);
    imgResultContainer_->hide();
    // Both result views start 100 twips down and leave that strip free; 100 and 900 together fill
    // the container's 1000.
    ctlResult_ = part<ResultGrid>(imgResultContainer_, "ctlResult", {0, 100, 3980, 900});
    ctlStructuredResult_ = part<StruturedResult>(imgResultContainer_, "ctlStructuredResult", {0, 100, 3990, 900});
    ctlStructuredResult_->hide();
    ctlStructuredResult_->installEventFilter(this);
    // Being created after the result container, its sibling, the button is stacked above it and
    // stays clickable.
    cmdClose_ = part<QToolButton>(this, "cmdClose", {0, 0, 200, 210});
    cmdClose_->setToolTip(tr("Close Result Window"));
    cmdClose_->setText(QStringLiteral("x"));
    cmdClose_->hide();
    connect(cmdClose_, &QToolButton::clicked, this, [this] { closeResult(); });
    buildStatusBar();
    tmrState_ = new QTimer(this);
    tmrState_->setObjectName(QStringLiteral("tmrState"));
    tmrState_->setInterval(stateInterval);
    connect(tmrState_, &QTimer::timeout, this, [this] { tmrState_Timer(); });
}

void VisualQuery::buildGrid()
{
    sprColumn_ = part<PlatformFlexGrid::FlexGrid>(this, "sprColumn", {0, 1000, 4000, 2000});
    sprColumn_->setRows(gridRows);
    sprColumn_->setCols(gridCols);
    sprColumn_->setFixedRows(1);
    sprColumn_->setFixedCols(1);
    const QStringList labels = {tr("Field:"), tr("Synonym:"), tr("Visible:"), tr("Group:"),
                                tr("Order:"), tr("Predicate:"), tr("Or:")};
    // Labels go in by position, from row 0 for the field to row 6 for "Or:", so their order must
    // match the row constants. The rows after them get no label.
    for (int row = 0; row < labels.size(); ++row)
        sprColumn_->setTextMatrix(row, 0, labels.at(row));
    // A column of a box double-clicked goes in at the current column.
    sprColumn_->setCol(1);
    fitLabelColumn();
}

void VisualQuery::fitLabelColumn()
{
    int width = labelColumnWidth;
    for (int row = FieldRow; row <= OrRow; ++row)
        width = std::max(width, sprColumn_->CellContentWidth(row, 0));
    sprColumn_->setColWidth(0, width);
}

void VisualQuery::buildStatusBar()
{
    // The panels are addressed by position through constants such as SQLModePanel, so their order
    // matters. Their widths, 1670, 2400 and 3650, add up to the 7720 the bar is placed with.
    stbConProp_ = new StatusPanels({{QStringLiteral("SQLMode"), tr("SQL Mode:"), tr("SQL Mode"), 1670},
                                    {QStringLiteral("Isolationlevel"), tr("Isolation Level:"), tr("Isolation Level"),
                                     2400},
                                    {QStringLiteral("ExecutionState"), QString(), tr("Execution State"), 3650}},
                                   this);
    stbConProp_->setObjectName(QStringLiteral("stbConProp"));
    // Without tracking, Qt delivers mouse moves only while a button is held, and the relay to the
    // host would miss the rest.
    stbConProp_->setMouseTracking(true);
    stbConProp_->installEventFilter(this);
    places_.place(stbConProp_, {0, 0, 7720, statusBarHeight});
    // Left 1670 and width 2400 put the list exactly over the second panel, so hiding the list
    // reveals the level written there.
    lstIsoLevel_ = part<QComboBox>(this, "lstIsoLevel", {1670, 45, 2400, 300});
    lstIsoLevel_->setToolTip(tr("Isolation Level"));
    // A top of 60 and a height 120 less than the bar's leave 60 twips free above and below.
    fraErrorOccured_ = part<QFrame>(this, "fraErrorOccured", {3680, 60, 3400, statusBarHeight - 120});
    fraErrorOccured_->hide();
    lblErrorOccured_ = part<QLabel>(fraErrorOccured_, "lblErrorOccured", {0, 0, 3400, statusBarHeight - 120});
    QPalette red = lblErrorOccured_->palette();
    red.setColor(QPalette::WindowText, QColor(0xFF, 0, 0));
    lblErrorOccured_->setPalette(red);
}

}  // namespace TessaryQCon
