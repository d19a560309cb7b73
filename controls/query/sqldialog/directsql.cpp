/*
 * Builds the SQL dialog control and connects its parts: an editor in a frame, a status bar with
 * three setting lists, the result grids with their splitter, and a menu. The constructor creates
 * everything once, and setGlobalInfo later supplies fonts, colours and visibility from the
 * session. Menu items, lists and buttons lead to execute, listClicked, chooseResult, closeResult
 * and saveDSQLObject, while checkMenus derives the enabled items from the editor, clipboard,
 * history and connection. Mouse moves over the child widgets are turned into the control's own
 * MouseMove signal. Handlers run inside guarded, so that an error is reported under the handler's
 * name.
 */
#include "controls/query/sqldialog/directsql.h"

#include "controls/common/autosuppose.h"
#include "controls/common/menuitem.h"
#include "controls/query/reporter.h"
#include "controls/query/results/resultgrid.h"
#include "controls/query/sqldialog/common.h"
#include "controls/query/sqldialog/directsqlparts.h"
#include "dblayer/connection.h"
#include "dblayer/connections.h"
#include "management/session/enums.h"
#include "management/session/globalinfo.h"
#include "management/session/storedfilecontent.h"
#include "management/session/userprofile.h"
#include "platform/keycodes/keycodes.h"
#include "platform/sqleditor/tessarydsqlinput.h"
#include "util/history.h"
#include "util/hourglass.h"
#include "util/standardicon.h"
#include "util/stdfont.h"
#include "util/twips.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace TessaryQCon {

using DirectSQLParts::source;
using TessaryUtil::Twips::place;

// Ends only the I-beam state, so that a mouse move does not switch off another pointer, such as an
// hourglass during a long operation. The pointer passed in is null until setGlobalInfo has been
// called.
void DirectSQLParts::leaveIBeam(TessaryMan::GlobalInfo* globalInfo)
{
    if (globalInfo && globalInfo->hourglass()->state() == TessaryUtil::kxIBeam)
        globalInfo->hourglass()->setState(TessaryUtil::kxHourglassOff);
}

DirectSQL::DirectSQL(QWidget* parent) : DocumentControl(parent)
{
    guarded(source, "UserControl_Initialize", [&] {
        // The flag stays up until the last step, so that index changes made while the parts are
        // built can be told from a user's choice.
        ignoreComboClicks_ = true;
        // Without tracking, Qt delivers mouse moves only while a button is held, and
        // mouseMoveEvent would miss plain movement.
        setMouseTracking(true);
        // The order matters: buildLists measures its combo boxes against the panels and the bar
        // that buildStatusBar creates, and connectEditor needs the editor from buildEditor.
        buildEditor();
        buildStatusBar();
        buildLists();
        buildResultsArea();
        buildMenu();
        buildSuggestions();
        connectEditor();
        // A new dialog starts with an empty statement document, so there is already one before
        // setStoredFileContent supplies another.
        storedFileContent_ = std::make_shared<TessaryMan::StoredFileContent>();
        storedFileContent_->setFileType(TessaryMan::fileTypeStatement);
        storedFileContent_->setVersion(TessaryMan::StoredFileContent::currentVersion);
        storedFileContent_->setAppVersion(TessaryMan::StoredFileContent::currentVersion);
        // The editor starts with a third of the height but at least 200: a height of 3000 gives
        // 1000, while 450 gives 200 and not 150.
        editorHeight_ = std::max(int(scaleHeight()) / 3, 200);
        ignoreComboClicks_ = false;
    });
}

DirectSQL::~DirectSQL()
{
    // An exception leaving a destructor would end the program, so the cleanup is guarded too.
    guarded(source, "UserControl_Terminate", [&] {
        // The results go first, while the connection is still open. hideEvent may have unloaded
        // them already, so unloadResults has to bear being called again.
        unloadResults();
        if (connection_)
            connection_->disconnect();
    });
}

void DirectSQL::buildEditor()
{
    frameSQLBox_ = new QFrame(this);
    frameSQLBox_->setObjectName(QStringLiteral("frameSQLBox"));
    frameSQLBox_->setFrameShape(QFrame::NoFrame);
    // The editor is a child of the frame and so moves, shows and hides with it.
    rtfSQL_ = new PlatformSqlEditor::TessaryDSQLInput(frameSQLBox_);
    rtfSQL_->setObjectName(QStringLiteral("rtfSQL"));
    rtfSQL_->setText(QString());
    rtfSQL_->setCommentMarker(QStringLiteral("//"));
    rtfSQL_->setSecondCommentMarker(QStringLiteral("--"));
    // The control's focus goes to the editor.
    setFocusProxy(rtfSQL_);
}

void DirectSQL::buildStatusBar()
{
    stbConProp_ = new QFrame(this);
    stbConProp_->setObjectName(QStringLiteral("stbConProp"));
    // Tracking is set for each widget separately, so the bar needs its own. The event filter then
    // passes its moves to relayMouse.
    stbConProp_->setMouseTracking(true);
    stbConProp_->installEventFilter(this);
    TessaryUtil::Twips::setSize(stbConProp_, TessaryUtil::Twips::widthOf(this), int(DirectSQLParts::statusBarHeight));
    // The key becomes both the label's object name and the name by which panel() finds the entry.
    // The first three keys are used again in listPanels and the last one in the timer, so they
    // must be changed together. Widths are in twips.
    struct Design {
        const char* key;
        QString text;
        QString toolTip;
        double width;
    };
    const Design designs[] = {
        {"Autocommit", tr("Auto Commit: On"), tr("Auto Commit: On/Off"), 2000},
        {"SQLMode", tr("SQL Mode:"), tr("SQL Mode"), 1500},
        {"Isolationlevel", tr("Isolation Level:"), tr("Isolation Level"), 1500},
        {"ExecutionState", QString(), tr("Execution State"), 1500},
    };
    // The panels are laid side by side, starting at 0, 2000, 3500 and 5000; buildLists works these
    // positions out again once the lists are known.
    double left = 0;
    for (const Design& design : designs) {
        auto* label = new QLabel(design.text, stbConProp_);
        label->setObjectName(QLatin1String(design.key));
        label->setToolTip(design.toolTip);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        panels_.append({QLatin1String(design.key), left, design.width, label});
        left += design.width;
    }

    fraErrorOccured_ = new QFrame(this);
    fraErrorOccured_->setObjectName(QStringLiteral("fraErrorOccured"));
    fraErrorOccured_->setFrameShape(QFrame::NoFrame);
    // The frame paints its own background, so the message covers whatever lies beneath it.
    fraErrorOccured_->setAutoFillBackground(true);
    lblErrorOccured_ = new QLabel(fraErrorOccured_);
    lblErrorOccured_->setObjectName(QStringLiteral("lblErrorOccured"));
    QPalette red = lblErrorOccured_->palette();
    red.setColor(QPalette::WindowText, QColor(0xff, 0, 0));
    lblErrorOccured_->setPalette(red);
    fraErrorOccured_->hide();

    tmrState_ = new QTimer(this);
    tmrState_->setObjectName(QStringLiteral("tmrState"));
    // Ten seconds, in milliseconds. The timer is only set up here and not started.
    tmrState_->setInterval(10000);
    connect(tmrState_, &QTimer::timeout, this, [this] {
        guarded(source, "tmrState_Timer", [&] {
            panel(QStringLiteral("ExecutionState")).label->clear();
            // A QTimer repeats by default; stopping it here makes it fire once for each start.
            tmrState_->stop();
            fraErrorOccured_->hide();
        });
    });
}

void DirectSQL::buildLists()
{
    auto makeList = [this](const char* name, const QString& toolTip, void (*fill)(QComboBox&)) {
        auto* list = new QComboBox(this);
        list->setObjectName(QLatin1String(name));
        list->setToolTip(toolTip);
        list->setEditable(false);
        // Filling comes before connecting: the first entry added to an empty combo box moves its
        // index from -1 to 0, and that must not reach listClicked.
        fill(*list);
        // This signal also fires when code changes the index, for example through the listIndex
        // functions in Common.
        connect(list, &QComboBox::currentIndexChanged, this, [this, list] { listClicked(list); });
        return list;
    };
    lstAutoCommit_ = makeList("lstAutoCommit", tr("Auto Commit Mode"), Common::initAutoCommitListBox);
    lstSQLMode_ = makeList("lstSQLMode", tr("SQL Mode"), Common::initSQLModeListBox);
    lstIsoLevel_ = makeList("lstIsoLevel", tr("Isolation Level"), Common::initIsoLevelListBox);

    // A panel is at least as wide as its list's longest entry; the panels
    // right of it move along. The bar is at least as high as its lists.
    for (const auto& [list, key] : listPanels()) {
        Panel& under = panel(QLatin1String(key));
        // The size hint is in pixels and the panel widths are in twips, hence the conversion. The
        // bar's height below is compared in pixels on both sides.
        under.width = std::max(under.width, double(TessaryUtil::Twips::fromPixelsX(list->sizeHint().width())));
        stbConProp_->resize(stbConProp_->width(), std::max(stbConProp_->height(), list->sizeHint().height()));
    }
    // Positions are summed up afresh after the widening. If the SQL mode list needs 1900 twips
    // where its panel had 1500, the panels start at 0, 2000, 3900 and 5400.
    double left = 0;
    for (Panel& each : panels_) {
        each.left = left;
        left += each.width;
    }
}

// Ties each setting list to its panel in the status bar. The keys must be spelled as in
// buildStatusBar, since panel() looks them up.
std::array<std::pair<QComboBox*, const char*>, 3> DirectSQL::listPanels() const
{
    return {{{lstAutoCommit_, "Autocommit"}, {lstSQLMode_, "SQLMode"}, {lstIsoLevel_, "Isolationlevel"}}};
}

void DirectSQL::buildResultsArea()
{
    // The first grid exists from the start, though hidden.
    ctlResult_.append(newResultGrid());

    lstResults_ = new QComboBox(this);
    lstResults_->setObjectName(QStringLiteral("lstResults"));
    lstResults_->setEditable(false);
    lstResults_->hide();
    // The signal also arrives with -1 when the combo box is emptied, so chooseResult has to accept
    // a line that names no entry.
    connect(lstResults_, &QComboBox::currentIndexChanged, this, [this](int line) {
        guarded(source, "lstResults_Click", [&] { chooseResult(line); });
    });

    cmdClose_ = new QPushButton(this);
    cmdClose_->setObjectName(QStringLiteral("cmdClose"));
    cmdClose_->setToolTip(tr("Close Result Window"));
    cmdClose_->setIcon(TessaryUtil::standardIcon(QStyle::SP_TitleBarCloseButton, style()));
    cmdClose_->setFlat(true);
    // Clicking the button leaves the keyboard focus where it was, usually in the editor.
    cmdClose_->setFocusPolicy(Qt::NoFocus);
    cmdClose_->resize(DirectSQLParts::closeButtonSize());
    cmdClose_->installEventFilter(this);
    cmdClose_->hide();
    connect(cmdClose_, &QPushButton::clicked, this, [this] {
        guarded(source, "cmdClose_Click", [&] { closeResult(); });
    });

    imgSplitter_ = new QWidget(this);
    imgSplitter_->setObjectName(QStringLiteral("imgSplitter"));
    imgSplitter_->setCursor(Qt::SizeVerCursor);
    // The drag is handled in eventFilter, which recognises this grip by its pointer. The grey bar
    // created next has no filter of its own.
    imgSplitter_->installEventFilter(this);
    imgSplitter_->hide();
    place(imgSplitter_, 0, 0, scaleWidth(), DirectSQLParts::splitterGripHeight);

    picSplitter_ = new QWidget(this);
    picSplitter_->setObjectName(QStringLiteral("picSplitter"));
    picSplitter_->setAutoFillBackground(true);
    QPalette grey = picSplitter_->palette();
    grey.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    picSplitter_->setPalette(grey);
    picSplitter_->hide();
}

// Creates a hidden grid that belongs to this control. The caller has to add it to ctlResult_,
// because setGlobalInfo and ctlResult() find the grids only there.
ResultGrid* DirectSQL::newResultGrid()
{
    auto* grid = new ResultGrid(this);
    grid->setObjectName(QStringLiteral("ctlResult"));
    grid->hide();
    // The first grid is made in the constructor, before there is a globalInfo_, and gets it later
    // from setGlobalInfo; grids made after that receive it here.
    if (globalInfo_)
        grid->setGlobalInfo(globalInfo_);
    connect(grid, &ResultGrid::MouseMove, this, [this](int button, int shift, float x, float y) {
        guarded(source, "ctlResult_MouseMove", [&] {
            // The position is passed on as the grid reports it, whereas relayMouse converts
            // positions to this control's coordinates.
            emit MouseMove(button, shift, x, y);
            DirectSQLParts::leaveIBeam(globalInfo_.get());
        });
    });
    connect(grid, &ResultGrid::ResultToExcel, this, [this](std::shared_ptr<TessaryDBL::Result> result) {
        guarded(source, "ctlResult_ResultToExcel", [&] { emit ResultToExcel(result); });
    });
    return grid;
}

// The QPointers turn null when a grid is deleted. Such entries stay in the list as null, so
// positions agree with ctlResult_ and callers must test each one.
QList<ResultGrid*> DirectSQL::ctlResult() const
{
    QList<ResultGrid*> grids;
    for (const QPointer<ResultGrid>& grid : ctlResult_)
        grids.append(grid.data());
    return grids;
}

// --- the menu ---

QAction* DirectSQL::addMenuItem(const char* name, const QString& caption, const QKeySequence& key)
{
    return TessaryCCon::addMenuItem(mnuDirectSQL_, this, name, caption, key, [this] { checkMenus(); });
}

void DirectSQL::buildMenu()
{
    mnuDirectSQL_ = new QMenu(tr("S&QL Dialog"), this);
    mnuDirectSQL_->setObjectName(QStringLiteral("mnuDirectSQL"));
    // Hidden items still exist, so checkMenus can look them up by name like the visible ones.
    auto hidden = [](QAction* item) { item->setVisible(false); };
    // The editor keeps Ctrl+X, Ctrl+C and Del; the host pastes on Ctrl+V
    // through the editor's key events. These items carry no shortcut of
    // their own, so no key acts twice.
    hidden(addMenuItem("mnuEditCut", tr("Cu&t")));
    // The editing items are enabled and disabled by checkMenus although they are not shown.
    hidden(addMenuItem("mnuEditCopy", tr("&Copy")));
    hidden(addMenuItem("mnuEditPaste", tr("&Paste")));
    hidden(addMenuItem("mnuEditDelete", tr("&Delete")));
    hidden(mnuDirectSQL_->addSeparator());
    addMenuItem("mnuShowKeywordList", tr("Sho&w Keyword List"));
    addMenuItem("mnuClearWindow", tr("Clear &Window"), QKeySequence(Qt::Key_F2));
    addMenuItem("mnuSelectAll", tr("Se&lect All"), QKeySequence(Qt::CTRL | Qt::Key_A));
    mnuDirectSQL_->addSeparator();
    addMenuItem("mnuStatementHistory", tr("Recent  State&ments"), QKeySequence(Qt::CTRL | Qt::Key_R));
    addMenuItem("mnuStatementPrevious", tr("Previ&ous Statement"), QKeySequence(Qt::Key_F6));
    addMenuItem("mnuStatementNext", tr("N&ext Statement"), QKeySequence(Qt::Key_F7));
    mnuDirectSQL_->addSeparator();
    QAction* executeItem = addMenuItem("mnuCommonExecute", tr("E&xecute"), QKeySequence(Qt::Key_F8));
    connect(executeItem, &QAction::triggered, this,
            [this] { guarded(source, "mnuCommonExecute_Click", [&] { execute(); }); });
    // The tick starts from the profile in setGlobalInfo and is taken away again by checkMenus when
    // the connection does not allow this view.
    mnuCommonVirtualMode_ = addMenuItem("mnuCommonVirtualMode", tr("Clipped Result &View"));
    mnuCommonVirtualMode_->setCheckable(true);
    mnuCloseResult_ = addMenuItem("mnuCloseResult", tr("Close &Result"), QKeySequence(Qt::Key_F3));
    connect(mnuCloseResult_, &QAction::triggered, this,
            [this] { guarded(source, "mnuCloseResult_Click", [&] { closeResult(); }); });
    mnuDirectSQL_->addSeparator();
    QAction* saveItem = addMenuItem("mnuSave", tr("&Save"), QKeySequence(Qt::CTRL | Qt::Key_S));
    // Save and Save As share one function; the argument true stands for Save As.
    connect(saveItem, &QAction::triggered, this,
            [this] { guarded(source, "mnuSave_Click", [&] { saveDSQLObject(false); }); });
    QAction* saveAsItem = addMenuItem("mnuCommonSaveAs", tr("Save &As..."));
    connect(saveAsItem, &QAction::triggered, this,
            [this] { guarded(source, "mnuCommonSaveAs_Click", [&] { saveDSQLObject(true); }); });
    hidden(mnuDirectSQL_->addSeparator());
    hidden(addMenuItem("mnuFont", tr("&Font...")));
    hidden(addMenuItem("mnuLoadFile", tr("&Load from File ...")));
    hidden(addMenuItem("mnuSaveFile", tr("Save as F&ile ...")));
    connect(mnuDirectSQL_, &QMenu::aboutToShow, this, &DirectSQL::checkMenus);
}

void DirectSQL::checkMenus()
{
    guarded(source, "checkMenus", [&] {
        // Items are found by object name among the menu's children. The result is used without a
        // test, so each name listed in this function must be one that buildMenu gives to
        // addMenuItem.
        auto item = [this](const char* name) { return mnuDirectSQL_->findChild<QAction*>(QLatin1String(name)); };
        auto enable = [&](std::initializer_list<const char*> names, bool on) {
            for (const char* name : names)
                item(name)->setEnabled(on);
        };
        // Everything that depends on a condition is switched off first and switched on again
        // below, so an item added to this list also needs a line that enables it.
        enable({"mnuEditCut", "mnuEditCopy", "mnuEditPaste", "mnuEditDelete", "mnuSelectAll",
                "mnuStatementPrevious", "mnuStatementNext", "mnuStatementHistory", "mnuCommonExecute",
                "mnuCommonVirtualMode"},
               false);
        mnuCloseResult_->setEnabled(resultsShown_);
        const bool systemTables = globalInfo_ && globalInfo_->systemtablesLoaded();
        // Saving is possible only with a globalInfo_ whose system tables are loaded; without one
        // both items are off.
        enable({"mnuSave", "mnuCommonSaveAs"}, systemTables);
        if (!rtfSQL_->selectedText().isEmpty())
            enable({"mnuEditCut", "mnuEditCopy", "mnuEditDelete"}, true);
        // The clipboard may have no data object, and data that counts as text may still be empty,
        // so all three conditions are needed before Paste is enabled.
        const QMimeData* clipboard = QApplication::clipboard()->mimeData();
        if (clipboard && clipboard->hasText() && !clipboard->text().isEmpty())
            enable({"mnuEditPaste"}, true);
        if (!rtfSQL_->text().isEmpty())
            enable({"mnuSelectAll", "mnuCommonExecute"}, true);
        if (statementList_ && statementList_->count() != 0)
            enable({"mnuStatementPrevious", "mnuStatementNext", "mnuStatementHistory"}, true);
        // The clipped view needs a connection in SQL mode Internal. In any other case, no
        // connection included, the mode for the next result falls back to the simple one and the
        // tick goes, so calling this function changes state and not just the look of the menu.
        if (connection_ && connection_->sqlMode() == TessaryDBL::Internal) {
            mnuCommonVirtualMode_->setEnabled(true);
        } else {
            nextResultMode_ = TessaryDBL::brivaneSimpleMode;
            mnuCommonVirtualMode_->setChecked(false);
        }
    });
}

// --- properties ---

void DirectSQL::setGlobalInfo(std::shared_ptr<TessaryMan::GlobalInfo> globalInfo)
{
    guarded(source, "P_SET globalInfo", [&] {
        // Null is stored as well, but the editor, lists and grids then keep what they had.
        globalInfo_ = std::move(globalInfo);
        if (!globalInfo_)
            return;
        // The setting lists are shown only while the connection manager reports that it is not
        // exclusive.
        const bool lists = globalInfo_->conMan()->isNotExclusive();
        for (QComboBox* list : {lstAutoCommit_, lstSQLMode_, lstIsoLevel_})
            list->setVisible(lists);
        const auto profile = globalInfo_->userProfile();
        rtfSQL_->setFont(profile->getSQLDialogStdFont()->toQFont());
        rtfSQL_->setTextColor(TessaryMan::UserProfile::qColor(profile->forTextColor()));
        rtfSQL_->setHighlightColor(TessaryMan::UserProfile::qColor(profile->highlightColor()));
        // The refresh follows the font and both colours, so the editor is redrawn once with all of
        // them.
        rtfSQL_->refresh();
        // Both bounds are checked, and grids deleted in the meantime are skipped.
        for (int index = 0; index <= lastResultIndex_ && index < ctlResult_.size(); ++index)
            if (ctlResult_[index])
                ctlResult_[index]->setGlobalInfo(globalInfo_);
        mnuCommonVirtualMode_->setChecked(profile->clippedResultView());
    });
}

void DirectSQL::setStoredFileContent(std::shared_ptr<TessaryMan::StoredFileContent> content)
{
    guarded(source, "P_SET storedFileContent", [&] {
        // Null is ignored, so the present content and the editor's text stay.
        if (!content)
            return;
        storedFileContent_ = std::move(content);
        rtfSQL_->setText(storedFileContent_->sqlData());
        rtfSQL_->SetSelectionIndexes(0, 0);
        // Cleared last, so a change mark set while the text was put into the editor does not
        // remain: a document just loaded counts as unchanged.
        isDirty_ = false;
    });
}

std::shared_ptr<TessaryMan::StoredFileContent> DirectSQL::storedFileContent()
{
    return guarded(
        source, "P_Get storedFileContent",
        [&] {
            // Creates the content on demand, so the caller gets null only when an error was
            // reported.
            if (!storedFileContent_)
                storedFileContent_ = std::make_shared<TessaryMan::StoredFileContent>();
            return storedFileContent_;
        },
        std::shared_ptr<TessaryMan::StoredFileContent>());
}

void DirectSQL::setIsDirty(bool dirty)
{
    isDirty_ = dirty;
    // The editor's own change mark is cleared for true as well as for false; the value passed in
    // is kept in isDirty_.
    rtfSQL_->setModified(false);
}

bool DirectSQL::readOnly() const
{
    return rtfSQL_->readOnly();
}

void DirectSQL::setReadOnly(bool readOnly)
{
    rtfSQL_->setReadOnly(readOnly);
}

void DirectSQL::refreshFont()
{
    // Redraws the editor with the font it has; the profile's font is read in setGlobalInfo.
    guarded(source, "refreshFont", [&] { rtfSQL_->refresh(); });
}

void DirectSQL::setKeyWordList(const QString& words)
{
    guarded(source, "P_LET keyWordList", [&] { rtfSQL_->setKeyWordList(words); });
}

void DirectSQL::setText(const QString& text)
{
    // Replaces only the editor's text. Unlike setStoredFileContent, it neither exchanges the
    // stored content nor resets isDirty_ itself.
    guarded(source, "P_SET text", [&] { rtfSQL_->setText(text); });
}

// --- lifecycle and the mouse ---

// Only the control's own hiding drops the results; a window that hides it
// with itself (a minimized document window) finds them again.
void DirectSQL::hideEvent(QHideEvent* event)
{
    // A spontaneous event comes from the window system, as when the window is minimized.
    // isHidden() is true only if this widget was hidden itself, and stays false when just a parent
    // was.
    if (!event->spontaneous() && isHidden())
        guarded(source, "UserControl_Hide", [&] {
            unloadResults();
            if (ctlAutoSuppose_->isVisible())
                ctlAutoSuppose_->hide();
        });
    QWidget::hideEvent(event);
}

void DirectSQL::mouseMoveEvent(QMouseEvent* event)
{
    relayMouse(this, event);
    QWidget::mouseMoveEvent(event);
}

void DirectSQL::relayMouse(QWidget* source, QMouseEvent* event)
{
    // The parameter named source hides the constant of that name, so the constant is written with
    // its namespace.
    guarded(DirectSQLParts::source, "UserControl_MouseMove", [&] {
        // Moves over the close button only reset the pointer and are not announced to the host.
        if (source != cmdClose_) {
            // The position is mapped from the child to this control and then converted to twips. A
            // move at pixel (10, 5) in a bar that starts 300 pixels down is (10, 305), which at 15
            // twips per pixel gives (150, 4575).
            const QPointF at = DirectSQLParts::twipsOf(source->mapTo(this, event->position()));
            emit MouseMove(PlatformKeys::buttonMask(event->buttons()), PlatformKeys::shiftMask(event->modifiers()),
                           float(at.x()), float(at.y()));
        }
        DirectSQLParts::leaveIBeam(globalInfo_.get());
    });
}

bool DirectSQL::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == imgSplitter_) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            imgSplitterMouseDown();
            return true;
        case QEvent::MouseMove:
            // The grip has no mouse tracking, so moves arrive only while a button is held and need
            // no test for a drag. The y passed on is measured from the grip's own top edge, not
            // the control's.
            imgSplitterMouseMove(DirectSQLParts::twipsOf(static_cast<QMouseEvent*>(event)->position()).y());
            return true;
        case QEvent::MouseButtonRelease:
            imgSplitterMouseUp();
            return true;
        default:
            break;
        }
    } else if ((watched == stbConProp_ || watched == cmdClose_) && event->type() == QEvent::MouseMove) {
        // The move is relayed but not consumed, so the bar or the button still handles it. The
        // splitter events above return true and end here.
        relayMouse(static_cast<QWidget*>(watched), static_cast<QMouseEvent*>(event));
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace TessaryQCon
