/*
 * Builds the form's widgets, wires them to their commands, and takes the session, the connection
 * and the stored query from the host. The constructor creates the parts first, because the menu
 * and signal wiring after it use their pointers. The host's calls then fill state_: the session
 * brings the fonts and the first mask rows, the connection is handed on to the functions helper,
 * the result and the query object, and a stored content is loaded into a fresh query object that
 * gets whatever connection is held at that moment. Input and drop events of the child widgets come
 * back through one event filter.
 */
#include "controls/query/formdialog/qbe.h"

#include "controls/common/menuitem.h"
#include "controls/common/navigation.h"
#include "controls/query/choosetable.h"
#include "controls/query/formdialog/expressionbox.h"
#include "controls/query/formdialog/qbeobject.h"
#include "controls/query/formdialog/qbeparts.h"
#include "controls/query/formdialog/qberowwindow.h"
#include "controls/query/reporter.h"
#include "controls/query/results/statuspanels.h"
#include "controls/query/sqldialog/common.h"
#include "controls/query/sqldialog/directsqlparts.h"
#include "dblayer/column.h"
#include "dblayer/connection.h"
#include "dblayer/connections.h"
#include "dblayer/functions.h"
#include "dblayer/pollscope.h"
#include "dblayer/result.h"
#include "management/session/enums.h"
#include "management/session/globalinfo.h"
#include "management/session/storedfilecontent.h"
#include "management/session/userprofile.h"
#include "platform/flexgrid/flexgrid.h"
#include "platform/keycodes/keycodes.h"
#include "util/prompt.h"
#include "util/twips.h"

#include <QAction>
#include <QCheckBox>
#include <algorithm>
#include <QComboBox>
#include <QCursor>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

namespace TessaryQCon {

using namespace QBEParts;

// The chooser is held as a factory, so setTableChooserFactory can replace it before any chooser
// has been made.
QBE::QBE(QWidget* parent)
    : DocumentControl(parent), tableChooserFactory_([] { return std::make_unique<CatalogTableChooser>(); })
{
    guarded(source, "UserControl_Initialize", [&] {
        // This has to run first: most part pointers have no initialiser in the class, and
        // buildMenu and connectCommands below dereference them.
        buildParts();
        state_.storedFileContent = std::make_shared<TessaryMan::StoredFileContent>();
        state_.storedFileContent->setFileType(TessaryMan::fileTypeQueryByExample);
        state_.storedFileContent->setVersion(TessaryMan::StoredFileContent::currentVersion);
        state_.storedFileContent->setAppVersion(TessaryMan::StoredFileContent::currentVersion);
        state_.settingIsoLevel = true;
        Common::initIsoLevelListBox(*lstIsoLevel_);
        state_.settingIsoLevel = false;
        state_.qbeObject = std::make_shared<QBEObject>();
        state_.qbeObject->setUseFilter(true);
        buildMenu();
        connectCommands();
        buildRowCommands();
    });
}

QBE::~QBE()
{
    guarded(source, "UserControl_Terminate", [&] {
        // Rows go with the control, not with every hide: a minimised or
        // covered window keeps its mask.
        for (int row = 1; row < rows_.size(); ++row)
            UnLoadControls(row);
        // Row 0, the template, stays. The list holds plain pointers and owns no widget, so
        // shrinking it comes after the loop, while each row's pointers can still be reached.
        rows_.resize(1);
        state_.labelFont.reset();
        state_.keyLabelFont.reset();
        // The connection is shared, so everyone else holding the pointer sees it disconnected too.
        // It is null when the host never set one.
        if (state_.connection)
            state_.connection->disconnect();
    });
}

void QBE::setGlobalInfo(std::shared_ptr<TessaryMan::GlobalInfo> globalInfo)
{
    guarded(source, "P_Set globalInfo", [&] {
        state_.globalInfo = std::move(globalInfo);
        // The fonts come before the rows and before applyLabelFonts, which copies the template
        // box's font and reads the two label fonts set here.
        setFont(state_.globalInfo->userProfile()->getUserStdFont());
        lstIsoLevel_->setVisible(state_.globalInfo->conMan()->isNotExclusive());
        // Index 0 is the template, so a list of size n holds rows up to n - 1. With the template
        // alone the size is 1 and row 1 is loaded; once 17 entries exist, 17 <= 16 fails and a
        // further call loads nothing.
        for (int row = 1; row <= startRows; ++row) {
            if (rows_.size() <= row)
                LoadControls(row);
        }
        applyLabelFonts();
    });
}

void QBE::applyLabelFonts()
{
    // Reads the member instead of calling qbeObject(), which would create an object just to find
    // that it has no catalog.
    const QBEObject::Catalog catalog = state_.qbeObject ? state_.qbeObject->tableDefinition() : nullptr;
    if (!catalog)
        return;
    // The count is raised before it is used, so the first catalog column styles row 1 and the
    // template is skipped. The mask must already hold a row for each catalog column: 20 columns
    // need 21 entries in rows_.
    int row = 0;
    for (const auto& column : *catalog) {
        ++row;
        rows_[row].txtColumn->setFont(rows_[0].txtColumn->font());
        const TessaryUtil::StdFontPtr& font = column->colIsKey() ? state_.keyLabelFont : state_.labelFont;
        // Both label fonts are null until setFont has run; the label then falls back to Qt's
        // default font.
        rows_[row].lblColumn->setFont(font ? font->toQFont() : QFont());
        rows_[row].lblColumn->update();
        rows_[row].txtColumn->update();
    }
}

void QBE::setConnection(std::shared_ptr<TessaryDBL::Connection> connection)
{
    guarded(source, "P_Set connection", [&] {
        state_.connection = std::move(connection);
        stbConProp_->setText(SQLModePanel, state_.connection->sqlModeAsString());
        stbConProp_->setText(IsolationLevelPanel, state_.connection->isoLevelAsString());
        // Selecting an entry emits currentIndexChanged, which connectCommands ties to
        // lstIsoLevel_Click. The flag marks this selection as the display of the connection's
        // level and not a choice by the user.
        state_.settingIsoLevel = true;
        Common::listIndexIsoLevelListBox(*lstIsoLevel_, state_.connection->isoLevelAsString());
        state_.settingIsoLevel = false;
        // The functions object is made once and kept; a later connection only replaces the one it
        // uses.
        if (!state_.dbFunctions)
            state_.dbFunctions = std::make_shared<TessaryDBL::Functions>();
        state_.dbFunctions->setConnection(state_.connection);
        // result() and qbeObject() create their object when there is none, so both exist and hold
        // this connection afterwards.
        result()->setConnection(state_.connection);
        qbeObject().setConnection(state_.connection);
    });
}

void QBE::setStoredFileContent(std::shared_ptr<TessaryMan::StoredFileContent> content)
{
    guarded(source, "P_Set storedFileContent", [&] {
        // The new query object is prepared aside and swapped in only when there is a content. A
        // null content changes the caption and leaves the current form as it was.
        auto fresh = std::make_shared<QBEObject>();
        fresh->setConnection(state_.connection);
        if (!content) {
            state_.captionText = hostCaption_;
            return;
        }
        // A content without a name goes by the host's caption.
        if (content->fileName().isEmpty())
            state_.captionText = hostCaption_;
        state_.storedFileContent = std::move(content);
        state_.qbeObject = std::move(fresh);
        // Loading can let events run in which the host deletes this control. The guarded pointer
        // tells, and no member may be touched after the call until it has been checked. If loading
        // fails, the new content and query object are already in place and the dirty mark keeps
        // its value.
        const QPointer<QBE> self(this);
        if (!setQueryByExample(*state_.qbeObject, *state_.storedFileContent) || !self)
            return;
        state_.tableType = state_.qbeObject->tableType();
        showRow(state_.currentRow);
        // Cleared last, because values set from code run the same handling as the user's changes
        // and could mark the form dirty while it is loaded and shown.
        state_.isDirty = false;
    });
}

bool QBE::newQueryByExample(const QString&, const QString&, int, bool)
{
    guarded(source, "newQueryByExample", [&] {
        TessaryUtil::messageBox(QStringLiteral("Function not valid anymore."), TessaryUtil::PromptButtons::Ok,
                                TessaryUtil::PromptIcon::Critical);
    });
    return false;
}

bool QBE::setFont(const TessaryUtil::StdFontPtr& newFont)
{
    guarded(source, "setFont", [&] {
        // Two copies are made because both weights are needed at once and newFont is shared with
        // the caller, whose font must not change.
        auto labelFont = std::make_shared<TessaryUtil::StdFont>(*newFont);
        labelFont->setBold(false);
        auto keyLabelFont = std::make_shared<TessaryUtil::StdFont>(*newFont);
        keyLabelFont->setBold(true);
        state_.labelFont = std::move(labelFont);
        state_.keyLabelFont = std::move(keyLabelFont);
        const QFont font = newFont->toQFont();
        stbConProp_->setFont(font);
        // Only the template box takes the font here. Boxes of rows already loaded get it when
        // applyLabelFonts copies it from row 0.
        rows_[0].txtColumn->setFont(font);
        grdResult_->setFont(font);
    });
    return false;
}

// The reference is to the object held now. setStoredFileContent replaces that object, so do not
// keep the reference across a load.
QBEObject& QBE::qbeObject()
{
    if (!state_.qbeObject)
        state_.qbeObject = std::make_shared<QBEObject>();
    return *state_.qbeObject;
}

// Returns a shared pointer, so a caller can keep using its result even if the control replaces its
// own meanwhile.
std::shared_ptr<TessaryDBL::Result> QBE::result()
{
    if (!state_.result)
        state_.result = std::make_shared<TessaryDBL::Result>();
    return state_.result;
}

// Converts from pixels. At 15 twips to the pixel, for example, a control 560 pixels wide answers
// 8400, the width the parts are designed for.
double QBE::scaleWidth() const
{
    return width() * TessaryUtil::Twips::perPixelX();
}

double QBE::scaleHeight() const
{
    return height() * TessaryUtil::Twips::perPixelY();
}

double QBE::textWidth(const QString& text) const
{
    // font() is the widget's own font. This class's setFont passes its font to child parts only,
    // so it does not alter these measurements.
    return QFontMetrics(font()).horizontalAdvance(text) * TessaryUtil::Twips::perPixelX();
}

QRectF QBE::placeOf(const QWidget* part) const
{
    return places_.placeOf(part);
}

void QBE::resizeEvent(QResizeEvent*)
{
    resizeControls();
}

void QBE::mouseMoveEvent(QMouseEvent* event)
{
    guarded(source, "UserControl_MouseMove", [&] {
        // eventFilter also calls this with the events of child widgets; the position is then
        // relative to that child, not to this control.
        const QPointF twips = DirectSQLParts::twipsOf(event->position());
        emit MouseMove(PlatformKeys::buttonMask(event->buttons()), PlatformKeys::shiftMask(event->modifiers()),
                       float(twips.x()), float(twips.y()));
        DirectSQLParts::leaveIBeam(state_.globalInfo.get());
    });
}

// The order matters, as a branch that returns true ends the event: a wheel turn that scrolls the
// mask, a right click that opens the menu and a handled drop never reach the widget. Focus and
// mouse moves are only observed and pass on.
bool QBE::eventFilter(QObject* watched, QEvent* event)
{
    if (wheelOverMask(watched, event))
        return true;
    if (event->type() == QEvent::FocusIn) {
        // A part that takes the focus (by Tab among others) comes into view.
        for (int row = 1; row <= state_.maskRowCount && row < rows_.size(); ++row) {
            // The loop above is bounded twice because the two counts differ: startRows rows are
            // loaded before any table is open, while maskRowCount counts those the mask uses.
            const MaskRow& parts = rows_[row];
            if (watched == parts.txtColumn || watched == parts.cbPredicate || watched == parts.cbExpression
                || watched == parts.cbLogOp)
                scrollIntoView(row);
        }
    }
    if (event->type() == QEvent::MouseButtonRelease && opensMenuOnRightClick(watched)) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton) {
            popupQbEMenu(mouse->globalPosition().toPoint());
            return true;
        }
    }
    // The control's own moves arrive at mouseMoveEvent directly, so only those of other widgets
    // are forwarded.
    if (event->type() == QEvent::MouseMove && watched != this && watched->isWidgetType()
        && !qobject_cast<QLabel*>(watched))
        mouseMoveEvent(static_cast<QMouseEvent*>(event));
    if (watched->property(dropTargetProperty).toBool() && eventOnDropTarget(event))
        return true;
    return QWidget::eventFilter(watched, event);
}

bool QBE::opensMenuOnRightClick(const QObject* watched) const
{
    // Labels are recognised by object name because there is one for each row; a label named
    // otherwise opens no menu. The report grid is not listed, since its MouseUp signal opens the
    // menu in connectCommands.
    return watched == picColumns_ || watched == picValueContainer_ || watched == picPredicateContainer_
           || watched == fraSeparator_ || (qobject_cast<const QLabel*>(watched) && watched->objectName() == "lblColumn");
}

void QBE::popupQbEMenu(const QPoint& at)
{
    guarded(source, "popupQbEMenu", [&] {
        if (busy())
            return;
        // The state may have changed since the menu was last shown, so the commands are enabled
        // anew just before. popup() returns at once, and the chosen action runs later from the
        // event loop.
        checkMenus();
        mnuQueryByExample_->popup(at);
    });
}

QAction* QBE::addMenuItem(QMenu* menu, const char* name, const char* caption, const QKeySequence& key)
{
    return TessaryCCon::addMenuItem(menu, this, name, QLatin1String(caption), key, [this] { checkMenus(); });
}

void QBE::buildMenu()
{
    auto item = [this](const char* name, const char* caption, const QKeySequence& key = {}) {
        return addMenuItem(mnuQueryByExample_, name, caption, key);
    };
    connect(item("mnuRefresh", "&Refresh", Qt::Key_F5), &QAction::triggered, this, [this] { mnuRefresh_Click(); });
    connect(item("mnuTablePaste", "&Paste Table", Qt::CTRL | Qt::Key_V), &QAction::triggered, this,
            [this] { dragDropAction(); });
    connect(item("mnuTableGet", "&Get Table"), &QAction::triggered, this, [this] { mnuTableGet_Click(); });
    mnuQueryByExample_->addSeparator()->setObjectName(QStringLiteral("mnuRefreshSep"));
    mnuInsertNew_ = item("mnuInsertNew", "&New ", Qt::CTRL | Qt::Key_N);
    mnuInsertNew_->setCheckable(true);
    mnuQueryByExample_->addSeparator()->setObjectName(QStringLiteral("mnuDeleteSep"));
    // The keys in brackets here and in the next three items are caption text only. No key sequence
    // is passed, so the items themselves have no shortcut.
    connect(item("mnuNavigateFirst", "&First Record [ F9 ]"), &QAction::triggered, this,
            [this] { mnuNavigateFirst_Click(); });
    connect(item("mnuNavigatePrevious", "Pre&vious Record [ F10 ]"), &QAction::triggered, this,
            [this] { mnuNavigatePrevious_Click(); });
    connect(item("mnuNavigateNext", "Next Re&cord [ F11 ]"), &QAction::triggered, this,
            [this] { mnuNavigateNext_Click(); });
    connect(item("mnuNavigateLast", "Last Rec&ord [ F12 ]"), &QAction::triggered, this,
            [this] { mnuNavigateLast_Click(); });
    mnuQueryByExample_->addSeparator()->setObjectName(QStringLiteral("mnuNavigateSep"));
    mnuReport_ = item("mnuReport", "Re&port", Qt::CTRL | Qt::Key_R);
    mnuReport_->setCheckable(true);
    // Qt flips a checkable action before it emits triggered. On an unticked item the click sets
    // the tick, this handler takes it off again, and mnuReport_Click decides. setChecked emits
    // toggled but not triggered, so the handler does not call itself.
    connect(mnuReport_, &QAction::triggered, this, [this] {
        // The tick is the view's to set: a click only asks for the toggle.
        mnuReport_->setChecked(!mnuReport_->isChecked());
        mnuReport_Click();
    });
    connect(item("mnuShowSQL", "Export to S&QL Dialog"), &QAction::triggered, this, [this] { mnuShowSQL_Click(); });
    buildSaveMenu();
}

void QBE::connectCommands()
{
    connect(cmdRefresh_, &QPushButton::clicked, this, [this] { mnuRefresh_Click(); });
    connect(cmdReport_, &QPushButton::clicked, this, [this] { mnuReport_Click(); });
    connect(cmdRecord_, &QPushButton::clicked, this, [this] { mnuReport_Click(); });
    connect(cmdCancelFetch_, &QPushButton::clicked, this, [this] { cmdCancelFetch_Click(); });
    // Cancel has to stay usable while a database call waits, when other input is held back.
    TessaryDBL::PollScope::letClicksThrough(cmdCancelFetch_);
    // toggled also fires when code changes the box, so the handler runs for those changes as well.
    connect(chkRdOnly_, &QCheckBox::toggled, this, [this] { chkRdOnly_Click(); });
    connect(lstIsoLevel_, &QComboBox::currentIndexChanged, this, [this] { lstIsoLevel_Click(); });
    connect(ctrDataScroll_, &TessaryCCon::Navigation::FirstRow, this, [this] { mnuNavigateFirst_Click(); });
    connect(ctrDataScroll_, &TessaryCCon::Navigation::PreviousRow, this, [this] { mnuNavigatePrevious_Click(); });
    connect(ctrDataScroll_, &TessaryCCon::Navigation::NextRow, this, [this] { mnuNavigateNext_Click(); });
    connect(ctrDataScroll_, &TessaryCCon::Navigation::LastRow, this, [this] { mnuNavigateLast_Click(); });
    connect(grdResult_, &PlatformFlexGrid::FlexGrid::Scroll, this, [this] { grdResult_Scroll(); });
    // The signal brings only the button, so the menu's place is taken from the cursor, already in
    // the screen coordinates popup() needs.
    connect(grdResult_, &PlatformFlexGrid::FlexGrid::MouseUp, this, [this](int button) {
        if (button == PlatformKeys::vbRightButton)
            popupQbEMenu(QCursor::pos());
    });
    // The timer repeats by default. Without the stop it would fire every 10 seconds and wipe later
    // messages that were meant to stay.
    connect(tmrState_, &QTimer::timeout, this, [this] {
        setState(QString());
        tmrState_->stop();
    });
    connectFilterBox();
}

// All three steps are needed: Qt sends drag events only to widgets that accept drops, the filter
// brings them here, and the property makes eventFilter treat them as drops on the form. Installing
// the filter again on a surface that already has it does not make it run twice.
void QBE::acceptDropsOn(QWidget* target)
{
    target->setAcceptDrops(true);
    target->setProperty(dropTargetProperty, true);
    target->installEventFilter(this);
}

// --- building the parts ---

template <typename Widget>
Widget* QBE::part(QWidget* parent, const char* name, const QRectF& twips)
{
    // The Qt parent owns the widget, so the raw pointers kept in the members and in MaskRow are
    // not deleted here.
    auto* widget = new Widget(parent);
    widget->setObjectName(QLatin1String(name));
    place(widget, twips);
    return widget;
}

// Move parts through this or the setters below, not with setGeometry, or placeOf() would go on
// answering the old twips.
void QBE::place(QWidget* part, const QRectF& twips)
{
    places_.place(part, twips);
}

void QBE::moveTo(QWidget* part, double left, double top)
{
    places_.moveTo(part, left, top);
}

void QBE::setTop(QWidget* part, double top)
{
    places_.setTop(part, top);
}

void QBE::setLeft(QWidget* part, double left)
{
    places_.setLeft(part, left);
}

void QBE::setWidth(QWidget* part, double width)
{
    places_.setWidth(part, width);
}

void QBE::setHeight(QWidget* part, double height)
{
    places_.setHeight(part, height);
}

void QBE::buildParts()
{
    // Without tracking, Qt reports moves only while a button is held down.
    setMouseTracking(true);
    grdResult_ = part<PlatformFlexGrid::FlexGrid>(this, "grdResult", {0, 0, 8400, 4000});
    grdResult_->hide();
    // The window keeps its rows in this grid, so the grid must be made first. As a member it is
    // destroyed before the QWidget base deletes the grid.
    window_ = std::make_unique<QBERowWindow>(*grdResult_);
    picColumns_ = part<QWidget>(this, "picColumns", {0, 0, 8400, 4000});
    picPredicateContainer_ = part<QWidget>(picColumns_, "picPredicateContainer", {4250, 65, 4150, 2900});
    picValueContainer_ = part<QWidget>(picColumns_, "picValueContainer", {50, 65, 4150, 2900});
    vsbColumns_ = part<QScrollBar>(picColumns_, "vsbColumns", scrollBarDesign);
    // Minimum and maximum are both 1, so there is nothing to scroll until a mask is built. The
    // values are set before the signal is connected, which keeps vsbColumns_Change from running
    // while rows_ is still empty.
    vsbColumns_->setMinimum(1);
    vsbColumns_->setMaximum(1);
    vsbColumns_->setPageStep(5);
    vsbColumns_->setValue(1);
    connect(vsbColumns_, &QScrollBar::valueChanged, this, [this] { vsbColumns_Change(); });
    for (QWidget* surface : {static_cast<QWidget*>(picColumns_), picValueContainer_, picPredicateContainer_,
                             static_cast<QWidget*>(grdResult_)}) {
        surface->setMouseTracking(true);
        surface->installEventFilter(this);
    }
    // The template row and the frame must exist before the drop targets are collected below, as
    // that list reads rows_[0] and fraSeparator_.
    buildTemplateRow();
    buildFrame();
    buildStatusBar();
    for (QWidget* target : {static_cast<QWidget*>(picColumns_), picValueContainer_, picPredicateContainer_,
                            static_cast<QWidget*>(fraSeparator_), static_cast<QWidget*>(rows_[0].lblColumn)})
        acceptDropsOn(target);
    lstIsoLevel_ = part<QComboBox>(this, "lstIsoLevel", {0, 0, 2000, 315});
    lstIsoLevel_->setToolTip(QStringLiteral("Isolation Level"));
    cmdRecord_ = part<QPushButton>(this, "cmdRecord", {0, 0, 810, 300});
    cmdRecord_->setText(QStringLiteral("&Record"));
    cmdRecord_->setEnabled(false);
    cmdRecord_->hide();
    picWander_ = part<QWidget>(this, "picWander", wanderDesign);
    picWander_->hide();
    tmrState_ = new QTimer(this);
    tmrState_->setObjectName(QStringLiteral("tmrState"));
    tmrState_->setInterval(10000);
    cmdCancelFetch_ = part<QPushButton>(this, "cmdCancelFetch", cancelFetchDesign);
    cmdCancelFetch_->setText(QStringLiteral("&Cancel"));
    cmdCancelFetch_->hide();
    pgbFileStream_ = part<QProgressBar>(this, "pgbFileStream", {0, 0, 2000, statusBarHeight});
    pgbFileStream_->hide();
    mnuQueryByExample_ = new QMenu(QStringLiteral("&Form Dialog"), this);
    mnuQueryByExample_->setObjectName(QStringLiteral("mnuQueryByExample"));
}

void QBE::buildTemplateRow()
{
    MaskRow row;
    row.lblColumn = part<QLabel>(picValueContainer_, "lblColumn", labelTemplate);
    row.txtColumn = part<MaskValueBox>(picValueContainer_, "txtColumn", valueBoxTemplate);
    const QColor comboBack(0xE0, 0xE0, 0xE0);
    row.cbPredicate = part<QComboBox>(picPredicateContainer_, "cbPredicate", predicateTemplate);
    row.cbExpression = part<ExpressionBox>(picPredicateContainer_, "cbExpression", expressionTemplate);
    row.cbExpression->setEnabled(false);
    row.cbLogOp = part<QComboBox>(picPredicateContainer_, "cbLogOp", logOpTemplate);
    row.cbLogOp->setEnabled(false);
    for (QComboBox* combo : {row.cbPredicate, row.cbExpression, row.cbLogOp}) {
        QPalette palette = combo->palette();
        // Base and Button are both set because a style may paint an editable combo box with the
        // one and a plain list with the other.
        palette.setColor(QPalette::Base, comboBack);
        palette.setColor(QPalette::Button, comboBack);
        combo->setPalette(palette);
    }
    for (QWidget* widget : {static_cast<QWidget*>(row.lblColumn), static_cast<QWidget*>(row.txtColumn),
                            static_cast<QWidget*>(row.cbPredicate), static_cast<QWidget*>(row.cbExpression),
                            static_cast<QWidget*>(row.cbLogOp)})
        widget->hide();
    // rows_ is empty at this point, so the template lands at index 0. Every loop over real mask
    // rows relies on that and starts at 1.
    rows_.append(row);
}

void QBE::buildFrame()
{
    fraSeparator_ = part<QFrame>(picColumns_, "fraSeparator", frameDesign);
    fraSeparator_->setFrameStyle(QFrame::Box | QFrame::Sunken);
    auto button = [this](const char* name, const char* caption, const QRectF& twips) {
        auto* widget = part<QPushButton>(fraSeparator_, name, twips);
        widget->setText(QLatin1String(caption));
        // Commands start disabled, as no table is open yet; checkMenus enables them from the
        // dialog's state.
        widget->setEnabled(false);
        return widget;
    };
    cmdInsert_ = button("cmdInsert", "&Insert", {120, 210, 825, 300});
    cmdUpdate_ = button("cmdUpdate", "&Update", {1080, 210, 825, 300});
    cmdDelete_ = button("cmdDelete", "&Delete", {2040, 210, 825, 300});
    cmdRefresh_ = button("cmdRefresh", "&Refresh", {4900, 240, 810, 300});
    cmdInsertNew_ = button("cmdInsertNew", "&New", {5845, 240, 810, 300});
    cmdReport_ = button("cmdReport", "Re&port", {6790, 240, 810, 300});
    chkFilter_ = part<QCheckBox>(fraSeparator_, "chkFilter", {120, 600, 705, 255});
    chkFilter_->setText(QStringLiteral("Fi&lter"));
    // Matches the setUseFilter(true) the constructor gives the first query object. The box is not
    // connected yet, so this tick runs no handler.
    chkFilter_->setChecked(true);
    chkFilter_->setEnabled(false);
    chkRdOnly_ = part<QCheckBox>(fraSeparator_, "chkRdOnly", {840, 600, 1095, 255});
    chkRdOnly_->setText(QStringLiteral("Read &Only"));
    chkRdOnly_->setEnabled(false);
    // Called once both boxes have their place and caption, since it reads the design rectangles
    // and the size hints.
    fitCaptions();
    ctrDataScroll_ = part<TessaryCCon::Navigation>(fraSeparator_, "ctrDataScroll", {5375, 600, 2685, 300});
    // The row counter shows numbers of up to ten digits whole.
    const double fitted = TessaryUtil::Twips::fromPixelsX(ctrDataScroll_->sizeHint().width());
    const QRectF bar = placeOf(ctrDataScroll_);
    // Left and top stay, and the design width is the least. At 15 twips to the pixel, a hint of
    // 200 pixels gives 3000 and widens the bar from 2685; a hint of 150 gives 2250 and changes
    // nothing.
    place(ctrDataScroll_, {bar.left(), bar.top(), std::max(bar.width(), fitted), bar.height()});
}

// At this platform's fonts the design widths can cut the check boxes'
// captions: each is as wide as its caption needs, the design width the least,
// and Read Only stays clear of Filter.
void QBE::fitCaptions()
{
    const auto widen = [this](QCheckBox* box, double left) {
        const QRectF design = placeOf(box);
        const double needed = double(TessaryUtil::Twips::fromPixelsX(box->sizeHint().width()));
        place(box, {left, design.top(), std::max(design.width(), needed), design.height()});
    };
    widen(chkFilter_, placeOf(chkFilter_).left());
    // Filter is widened first because this line reads its new right edge. At the design width that
    // edge is 120 + 705 = 825, and 825 + 15 is exactly Read Only's 840, so nothing moves. If
    // Filter needs 900, its edge is 1020 and Read Only starts at 1035.
    widen(chkRdOnly_, std::max(placeOf(chkRdOnly_).left(), placeOf(chkFilter_).right() + 15));
}

void QBE::buildStatusBar()
{
    // Created directly and not through part(), which passes a constructor nothing but the parent,
    // while the panels are wanted here as well. The name and the place are therefore set by hand.
    stbConProp_ = new StatusPanels({{QStringLiteral("SQLMode"), {}, {}, 1800},
                                    {QStringLiteral("Isolationlevel"), {}, {}, 2000},
                                    {QStringLiteral("ExecutionState"), {}, {}, executionStateWidth}},
                                   this);
    stbConProp_->setObjectName(QStringLiteral("stbConProp"));
    place(stbConProp_, {0, 4000, 8400, statusBarHeight});
}

}  // namespace TessaryQCon
