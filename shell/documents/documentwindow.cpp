/*
 * Hosts one document control inside an MDI subwindow and does the frame's share of the work, with
 * the kind's table row deciding sizes, focus, toolbar and closing. The constructor builds the
 * frame, wires the control's signals and runs Form_Load; an opener then hands in session data,
 * connection and content through the setters and calls showDocument(). Resizing ends in
 * ResizeControls(), which fits the control to the inner area. Closing, by user or program, goes
 * through the loadedForms() registry, and unload() does its work once. Most steps run inside
 * reporter().guard under the kind's error source and a step name.
 */
#include "shell/documents/documentwindow.h"

#include "shell/documents/savedocument.h"
#include "shell/documents/sqldialogopeners.h"
#include "shell/frmmain.h"
#include "shell/reporter.h"
#include "shell/sessionsuggestions.h"
#include "shell/shellvalues.h"

#include "dblayer/connection.h"
#include "dblayer/connections.h"
#include "dblayer/enums.h"
#include "management/session/globalinfo.h"
#include "management/session/storedfilecontent.h"
#include "util/standardicon.h"
#include "util/twips.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QLayout>
#include <QStyle>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScrollArea>

#include <algorithm>

namespace Moravel {

using namespace TessaryUtil;
using Info = DocumentKindInfo;
using TessaryCCon::DocumentControl;
using Content = DocumentControl::Content;

namespace {

// The kinds whose control holds the session's suggestions from load to unload.
bool takesSuggestions(DocumentKind kind)
{
    // Form_Load and unload both ask this, so the kinds that are given suggestions are the same
    // ones that have them taken away again.
    return kind == DocumentKind::SQLDialog || kind == DocumentKind::DBProcInfo;
}

// The kinds whose connection goes with the window. The definition windows'
// connections go too: one kept open would hold the locks of its open
// transaction (a view described over a table) until the session ends.
bool controlDisconnects(DocumentKind kind)
{
    // Only Result falls to the default: unload() leaves its connection connected. A new kind that
    // owns its connection has to be added here, or the connection outlives the window.
    switch (kind) {
    case DocumentKind::SQLDialog:
    case DocumentKind::VisualQuery:
    case DocumentKind::FormDialog:
    case DocumentKind::TableDefinition:
    case DocumentKind::DBProcInfo:
    case DocumentKind::ViewDefinition:
    case DocumentKind::IndexDefinition:
    case DocumentKind::SequenceDefinition:
    case DocumentKind::SynonymDefinition:
        return true;
    default:
        return false;
    }
}

int loadHeight(const Info& kind, int h)
{
    // Lengths are twips, and the multiplication comes before the integer division to keep
    // precision. With h = 9000 the results are 6000 for TwoThirds, 4500 for Half, 6750 for
    // ThreeQuarters and, with a heightCap of 6400, 6400 for Capped.
    switch (kind.height) {
    case Info::Height::TwoThirds:
        return 2 * h / 3;
    case Info::Height::Half:
        return h / 2;
    case Info::Height::ThreeQuarters:
        return 3 * h / 4;
    case Info::Height::Capped:
        return std::min(h, kind.heightCap);
    }
    return h;
}

int loadWidth(const Info& kind, int w)
{
    // With w = 12000 a LessHundred window gets 11900, one capped at 9000 gets 9000, and one capped
    // at 13150 gets the full 12000.
    return kind.width == Info::Width::LessHundred ? w - 100 : std::min(w, kind.widthCap);
}

// The icon a window of the kind carries from its start: the picture of
// the toolbar button that opens such windows.
QIcon designIcon(DocumentKind kind)
{
    QStyle::StandardPixmap picture = QStyle::SP_FileIcon;
    switch (kind) {
    case DocumentKind::SQLDialog:
    case DocumentKind::DBProcInfo:
        picture = QStyle::SP_FileDialogDetailedView;
        break;
    case DocumentKind::FormDialog:
        picture = QStyle::SP_FileDialogInfoView;
        break;
    case DocumentKind::VisualQuery:
        picture = QStyle::SP_FileDialogContentsView;
        break;
    case DocumentKind::Result:
        picture = QStyle::SP_DriveHDIcon;
        break;
    case DocumentKind::TableDefinition:
        picture = QStyle::SP_FileIcon;
        break;
    case DocumentKind::ViewDefinition:
        picture = QStyle::SP_FileLinkIcon;
        break;
    case DocumentKind::IndexDefinition:
        picture = QStyle::SP_FileDialogNewFolder;
        break;
    case DocumentKind::SequenceDefinition:
        picture = QStyle::SP_ArrowUp;
        break;
    case DocumentKind::SynonymDefinition:
        picture = QStyle::SP_ArrowForward;
        break;
    }
    return TessaryUtil::standardIcon(picture);
}

}  // namespace

// Gives nullptr for a null widget and for one of another class, so callers can use it as a type
// test.
DocumentWindow* documentWindow(QWidget* widget)
{
    return qobject_cast<DocumentWindow*>(widget);
}

// Takes over the control: the unique_ptr is released into a raw pointer, and the destructor
// deletes it. The steps are ordered: signals are connected before Form_Load so that events raised
// while loading are relayed, and Form_Load comes last because it needs both the frame and the
// control.
DocumentWindow::DocumentWindow(frmMain& main, DocumentKind kind, std::unique_ptr<DocumentControl> control)
    : kind_(documentKind(kind)), main_(&main), control_(control.release())
{
    setObjectName(QString::fromLatin1(kind_.formName));
    setWindowTitle(QString::fromLatin1(kind_.caption));
    control_->setHostCaption(windowTitle());
    setAttribute(Qt::WA_DeleteOnClose, false);
    // These two act when the window itself gets the focus.
    if (kind == DocumentKind::SQLDialog || kind == DocumentKind::FormDialog)
        setFocusPolicy(Qt::StrongFocus);
    if (kind_.controlName)
        control_->setObjectName(QString::fromLatin1(kind_.controlName));
    // The scroll area is not told to resize its widget, so the control keeps whatever size
    // ResizeControls() gives it and scroll bars appear when that exceeds the view. setWidget also
    // makes the control a child of the scroll area.
    if (kind_.fitting == Info::Fitting::AboveLimits) {
        scroller_ = new QScrollArea(this);
        scroller_->setFrameShape(QFrame::NoFrame);
        scroller_->setFocusPolicy(Qt::NoFocus);
        scroller_->setWidget(control_);
    } else {
        control_->setParent(this);
    }
    // addSubWindow wraps this widget in a new QMdiSubWindow, which Qt sets to delete itself on
    // close. The attribute is cleared again because the registry decides when a window goes.
    frame_ = main.mdiArea()->addSubWindow(this);
    frame_->setAttribute(Qt::WA_DeleteOnClose, false);
    frame_->setWindowIcon(designIcon(kind));
    createMenus();
    relayControlEvents();
    // The area sends this signal for every subwindow, and with null when none is active, so each
    // document window picks out its own frame.
    connect(main.mdiArea(), &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* active) {
        if (active && active == frame_)
            Form_Activate();
    });
    reporter().guard(kind_.errorSource, "Form_Load", [&] { Form_Load(); });
}

// The control goes while the window it tells its events is still whole.
DocumentWindow::~DocumentWindow()
{
    // Deleting the control also takes it out of its Qt parent, so the base destructor does not
    // delete it again. Left to the base destructor, it would go after this class's members are
    // already destroyed.
    delete control_;
}

QMdiSubWindow* DocumentWindow::frame() const
{
    return frame_;
}

void DocumentWindow::Form_Load()
{
    // Registration comes first so that the count used for the placement below is taken with this
    // window already loaded.
    loadedForms().load(this);
    const QWidget* area = main_->mdiArea()->viewport();
    const int w = Twips::widthOf(area);
    const int h = Twips::heightOf(area);
    const int height = loadHeight(kind_, h);
    Twips::setSize(frame_, loadWidth(kind_, w), height);
    // Each further loaded form puts the window 300 twips lower: a count of 4 gives 0, 5 gives 300,
    // 6 gives 600. A count under 4 gives a negative position, which fitIntoWorkspace() brings back
    // to 0 when the window is shown.
    Twips::placeAt(frame_, 0, 300 * (loadedForms().count() - 4));
    copyMainMenuState();
    control_->setCallingWindow(main_);
    if (takesSuggestions(kind_.kind)) {
        control_->setAutoSuppose(sessionASObject().asObject());
        control_->setKeyWordList(sessionASObject().allSingleKeyWords());
    }
}

// --- members ---

void DocumentWindow::setGlobalInfo(std::shared_ptr<TessaryMan::GlobalInfo> globalInfo)
{
    reporter().guard(kind_.errorSource, "P_SET globalInfo", [&] { control_->setGlobalInfo(std::move(globalInfo)); });
}

void DocumentWindow::setConnection(std::shared_ptr<TessaryDBL::Connection> connection)
{
    reporter().guard(kind_.errorSource, "P_Set connection", [&] { control_->setConnection(std::move(connection)); });
}

void DocumentWindow::setStoredFileContent(Content content)
{
    reporter().guard(kind_.errorSource, "P_Set storedFileContent", [&] {
        // Null content stands for a new document: the control is given the current version before
        // it is told that there is no content.
        if (!content) {
            control_->setAppVersion(TessaryMan::StoredFileContent::currentVersion);
            control_->setStoredFileContent(nullptr);
            return;
        }
        const QString name = TessaryMan::storedObjectCaption(content->fileName());
        // The SQL Dialog hands the content on first and takes a name only.
        if (kind_.kind == DocumentKind::SQLDialog) {
            // With the content handed over first, the stored name has the last word on the title,
            // even over a title the control sends through CaptionChanged while taking the content.
            // For the other kinds the name goes first, so the control already knows its caption
            // when the content arrives.
            control_->setStoredFileContent(content);
            if (!name.isEmpty())
                setWindowTitle(name);
            return;
        }
        // A content without a name keeps the caption the opener gave.
        if (!name.isEmpty()) {
            setWindowTitle(name);
            control_->setHostCaption(name);
        }
        control_->setStoredFileContent(content);
    });
}

Content DocumentWindow::storedFileContent()
{
    return reporter().guard(kind_.errorSource, "P_Get storedFileContent",
                            [&] { return control_->storedFileContent(); }, Content());
}

void DocumentWindow::setAppVersion(std::int32_t version)
{
    reporter().guard(kind_.errorSource, "p_let appVersion", [&] { control_->setAppVersion(version); });
}

void DocumentWindow::execute()
{
    reporter().guard(kind_.errorSource, "Execute", [&] { control_->execute(); });
}

void DocumentWindow::showDocument()
{
    frame_->show();
    fitIntoWorkspace();
    QMdiArea* area = main_->mdiArea();
    // The area may have made the window its active one while it was still
    // hidden (a database call of its opener pumps events); shown, it is
    // activated once more, so its menus come into the bar.
    if (area->activeSubWindow() == frame_)
        emit area->subWindowActivated(frame_);
    else
        area->setActiveSubWindow(frame_);
}

// Makes the window large enough for its control, then cuts it to the workspace and moves it
// inside. The workspace wins over the limits. Maximized and minimized windows are left alone.
void DocumentWindow::fitIntoWorkspace()
{
    if (!main_ || frame_->isMaximized() || frame_->isMinimized())
        return;
    const QSize workspace = main_->mdiArea()->viewport()->size();
    QSize outer = frame_->size();
    if (kind_.fitting == Info::Fitting::AboveLimits) {
        // The pending layout is applied now, because the decoration is computed as frame size
        // minus inner size and a stale inner size would falsify it.
        if (QLayout* layout = frame_->layout())
            layout->activate();
        const QSize decoration = (frame_->size() - size()).expandedTo(QSize(0, 0));
        // ResizeControls() fits only above a limit, not at it, hence the extra pixel. At 15 twips
        // per pixel, 4500 twips are 300 pixels; 301 pixels are 4515 twips and pass the test.
        const QSize limits(Twips::toPixelsX(kind_.fitWidthLimit) + 1, Twips::toPixelsY(kind_.fitHeightLimit) + 1);
        outer = outer.expandedTo(limits + decoration);
    }
    outer = outer.boundedTo(workspace);
    // In a workspace 800 pixels wide, a window 500 wide at x = 400 moves to 300, so its right edge
    // meets the border. The outer max keeps the left and top edges from going negative.
    frame_->setGeometry(std::max(0, std::min(frame_->x(), workspace.width() - outer.width())),
                        std::max(0, std::min(frame_->y(), workspace.height() - outer.height())), outer.width(),
                        outer.height());
}

bool DocumentWindow::closeByProgram()
{
    // ByCode matters to queryUnload(), which leaves out its refusal for an exclusive session
    // connection in that mode. The control may still be asked and may still cancel.
    return loadedForms().unload(this, ByCode);
}

// --- the frame's steps ---

void DocumentWindow::ResizeControls()
{
    reporter().guard(kind_.errorSource, "ResizeControls", [&] {
        // A resize event can arrive while the constructor is still waiting for addSubWindow,
        // before the frame is stored.
        if (!frame_ || frame_->isMinimized())
            return;
        const bool normal = !frame_->isMaximized();
        // Never larger than the workspace: a smaller one scrolls or shrinks the control.
        const QSize workspace = main_ ? main_->mdiArea()->viewport()->size() : QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        // A minimum of 4500 twips is 300 pixels at 15 twips per pixel; in a workspace only 250
        // pixels wide it drops to 250. Growing the frame below can lead back here through
        // resizeEvent, but the inner pass then finds the minimum met and does not grow it again.
        const int minimumWidth = std::min(Twips::toPixelsX(kind_.minimumWidth), workspace.width());
        const int minimumHeight = std::min(Twips::toPixelsY(kind_.minimumHeight), workspace.height());
        // The control is fitted to the grown window at once: a subwindow grown
        // while it is being shown does not always resize its content again.
        if (normal && (frame_->width() < minimumWidth || frame_->height() < minimumHeight))
            frame_->resize(std::max(frame_->width(), minimumWidth), std::max(frame_->height(), minimumHeight));
        QWidget* control = control_;
        const int innerWidth = Twips::widthOf(this);
        const int innerHeight = Twips::heightOf(this);
        switch (kind_.fitting) {
        case Info::Fitting::Fill:
            control->setGeometry(0, 0, width(), height());
            break;
        case Info::Fitting::Inset:
            // The margin is 10 twips on each side, so the size gives up 20 in each direction.
            control->setGeometry(Twips::toPixelsX(10), Twips::toPixelsY(10), width() - Twips::toPixelsX(20),
                                 height() - Twips::toPixelsY(20));
            break;
        case Info::Fitting::AboveLimits: {
            scroller_->setGeometry(rect());
            // The limits are compared in twips with the inner area, while the sizes below are in
            // pixels. Each direction is decided on its own, so a control may be fitted in width
            // and scrolled in height.
            const bool fitWidth = innerWidth > kind_.fitWidthLimit;
            const bool fitHeight = innerHeight > kind_.fitHeightLimit;
            // Never narrower than the control's captions need. Below its
            // height limit a control keeps its height, unless it tells how
            // low it can be laid out: down to that it is fitted.
            const QSize least = control->minimumSizeHint();
            // Take an inner height of 333 pixels that is below the height limit: a least height of
            // 250 gives 333, one of 400 gives 400 and a vertical scroll bar, and a hint of 0 or -1
            // (Qt's value for no hint) keeps the control's present height.
            QSize fitted(std::max(fitWidth ? width() : control->width(), least.width()),
                         fitHeight ? height() : least.height() > 0 ? std::max(height(), least.height()) : control->height());
            // A scroll bar one way takes its room from the other.
            const int bar = scroller_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroller_);
            // At most one of these two corrections applies: a fitted height equals the inner
            // height, so it can only be exceeded when fitHeight is false. With a width of 600 and
            // a bar of 16 the control gets 584, unless its least width is larger.
            if (fitWidth && fitted.height() > height())
                fitted.setWidth(std::max(fitted.width() - bar, control->minimumSizeHint().width()));
            if (fitHeight && fitted.width() > width())
                fitted.setHeight(fitted.height() - bar);
            control->resize(fitted);
            break;
        }
        case Info::Fitting::Sequence: {
            // The outer size can still lie under the minimum when the workspace itself is smaller.
            // The control is then kept at the minimum width and is clipped by the window instead
            // of being squeezed.
            const int outerWidth = Twips::widthOf(frame_);
            const int outerHeight = Twips::heightOf(frame_);
            control->resize(outerWidth < kind_.minimumWidth ? Twips::toPixelsX(kind_.minimumWidth) : width(),
                            outerHeight < kind_.minimumHeight ? frame_->height() : height());
            break;
        }
        }
    });
}

void DocumentWindow::applyExecuteRule()
{
    // For kinds that allow execution this only ever enables the button; when neither condition
    // holds, its state stays as it was. isVisibleTo asks whether the container would show if the
    // main window did, so a hidden main window does not change the answer.
    QAction* execute = main_ ? main_->button(QStringLiteral("Execute")) : nullptr;
    if (!execute)
        return;
    if (kind_.executeButton == Info::ExecuteButton::Disable)
        execute->setEnabled(false);
    else if (main_->picContainerCM()->isVisibleTo(main_) || loadedForms().count() > 3)
        execute->setEnabled(true);
}

void DocumentWindow::Form_Activate()
{
    reporter().guard(kind_.errorSource, "Form_Activate", [&] {
        if (!main_)
            return;
        applyExecuteRule();
        // Each document window has menu actions of its own, so their check marks are brought in
        // line with the main window's whenever this window becomes active.
        for (const char* name : {"mnuViewStatusWindow", "mnuViewCatalogManager"})
            action(QString::fromLatin1(name))->setChecked(main_->action(name)->isChecked());
    });
}

void DocumentWindow::focusInEvent(QFocusEvent* event)
{
    // The window passes its focus on: the SQL Dialog to its control when both are visible,
    // otherwise to the control's first box if that is visible. A Form Dialog with no visible box
    // keeps the focus and turns the Execute button off.
    QWidget::focusInEvent(event);
    reporter().guard(kind_.errorSource, "Form_GotFocus", [&] {
        if (kind_.kind == DocumentKind::SQLDialog && isVisible() && control_->isVisible())
            control_->setFocus();
        else if (QWidget* box = control_->firstBox(); box && box->isVisible())
            box->setFocus();
        else if (kind_.kind == DocumentKind::FormDialog && main_)
            main_->button(QStringLiteral("Execute"))->setEnabled(false);
    });
}

void DocumentWindow::resizeEvent(QResizeEvent* event)
{
    // This is the usual way into ResizeControls(); ctlResize() also calls it directly after
    // changing the window state.
    QWidget::resizeEvent(event);
    ResizeControls();
}

// --- relays ---

void DocumentWindow::relayControlEvents()
{
    DocumentControl* control = control_;
    connect(control, &DocumentControl::Activate, this, [this] { ctlActivate(); });
    connect(control, &DocumentControl::MouseDown, this, [this] {
        if (kind_.mouseDownAppliesExecuteRule)
            reporter().guard(kind_.errorSource, "ctlDirectSQL_MouseDown", [&] { applyExecuteRule(); });
    });
    connect(control, &DocumentControl::Resize, this, [this](int controlSize) { ctlResize(controlSize); });
    connect(control, &DocumentControl::ShowSQLInDirectSQL, this,
            [this](Content content) { ctlShowSQLInDirectSQL(std::move(content)); });
    connect(control, &DocumentControl::CaptionChanged, this, [this](const QString& caption) { setWindowTitle(caption); });
    // The request comes from inside the control's own signal, so nothing on this path may delete
    // the window or control at once; the emitting code still has to return.
    connect(control, &DocumentControl::CloseMe, this, [this] {
        reporter().guard(kind_.errorSource, "CloseMe", [&] { closeByProgram(); });
    });
    connect(control, &DocumentControl::SetState, this, [this](const QString& state, bool withTimer) {
        if (main_)
            main_->setState(state, withTimer);
    });
    connect(control, &DocumentControl::CatalogChanged, this, [this](TessaryMan::CvItemType itemType, const QString& owner) {
        if (main_ && main_->ctlCM())
            main_->ctlCM()->reloadOwner(itemType, owner);
    });
    // The save request travels from the control's signal to the window's signal of the same name
    // and from there to saveDocument(). Both connections are direct because the content is passed
    // by non-const reference: what saveDocument() puts into it must be there when the control's
    // emit returns, which a queued call could not provide.
    connect(control, &DocumentControl::SaveMe, this, &DocumentWindow::SaveMe, Qt::DirectConnection);
    connect(
        this, &DocumentWindow::SaveMe, this,
        [this](Content& content, bool saveAs) {
            if (main_)
                saveDocument(*this, *main_, content, saveAs);
        },
        Qt::DirectConnection);
}

void DocumentWindow::ctlActivate()
{
    reporter().guard(kind_.errorSource, "ctlActivate", [&] {
        // A maximized window is skipped because showNormal() would take it out of that state.
        if (kind_.activateRelay == Info::ActivateRelay::Ignore || frame_->isMaximized())
            return;
        if (kind_.activateRelay == Info::ActivateRelay::ActivateAndRestore) {
            Form_Activate();
            // The test comes before showNormal(), so a window that was minimized is restored
            // without its control being given the focus here.
            if (!frame_->isMinimized() && control_->isVisible())
                control_->setFocus();
            frame_->showNormal();
            return;
        }
        frame_->showNormal();
        // Focus goes to the window and not to the control, so that focusInEvent() chooses the box
        // that receives it.
        if (isVisible())
            setFocus();
    });
}

void DocumentWindow::ctlResize(int controlSize)
{
    reporter().guard(kind_.errorSource, "ctlVisualQuery_Resize", [&] {
        // The value 1 maximizes the frame after noting its present state; other values put the
        // noted state back.
        if (controlSize == 1) {
            rememberedState_ = frame_->windowState();
            frame_->showMaximized();
        } else {
            frame_->setWindowState(rememberedState_);
        }
        ResizeControls();
    });
}

void DocumentWindow::ctlShowSQLInDirectSQL(Content content)
{
    reporter().guard(kind_.errorSource, "ShowSQLInDirectSQL", [&] { openSQLDialog(std::move(content)); });
}

// --- closing ---

bool DocumentWindow::queryUnload(UnloadMode mode)
{
    // A return of true keeps the window open. The control reports its refusal by setting cancel to
    // something other than 0; kinds with QueryUnload::None are not asked, so cancel stays 0 and
    // they close.
    return reporter().guard(kind_.errorSource, "Form_QueryUnload", [&] {
        int cancel = 0;
        if (kind_.queryUnload == Info::QueryUnload::SQLDialog && mode != ByCode) {
            // Such a window holds the session connection, which its control
            // would disconnect: only the program closes it.
            const auto connection = control_->connection();
            const auto& globalInfo = shell().sessionGlobalInfo;
            // The refusal needs all of these together: a connection, auto commit off, session info
            // at hand, and a connection manager that does not report itself as not exclusive. If
            // one is missing, the control's own question decides.
            if (connection && connection->autoCommit() == TessaryDBL::AutoCommitOff && globalInfo
                && !globalInfo->conMan()->isNotExclusive())
                return true;
        }
        if (kind_.queryUnload != Info::QueryUnload::None)
            control_->queryUnload(cancel, mode);
        return cancel != 0;
    }, false);
}

void DocumentWindow::unload()
{
    reporter().guard(kind_.errorSource, "Form_Unload", [&] {
        // The flag is set before the work starts, so a second call returns at once, even if the
        // first one did not get through all its steps. closeEvent() reads the same flag.
        if (std::exchange(unloaded_, true))
            return;
        if (takesSuggestions(kind_.kind)) {
            control_->setAutoSuppose(nullptr);
            control_->setKeyWordList(QString());
        }
        // Cleaning up the tables comes before the disconnect below, so a Visual Query still has
        // its connection at this point.
        if (kind_.kind == DocumentKind::VisualQuery || kind_.kind == DocumentKind::Result)
            control_->cleanUpTables();
        if (frame_)
            frame_->hide();
        if (controlDisconnects(kind_.kind)) {
            // The disconnect comes last, after the control has given up its suggestions and tables
            // and the frame is hidden. A control without a connection is simply passed over.
            if (const auto connection = control_->connection())
                connection->disconnect();
        }
    });
}

void DocumentWindow::closeEvent(QCloseEvent* event)
{
    // The registry asks and unloads; the frame goes with deleteLater.
    event->ignore();
    // Ignoring the event also stops the surrounding QMdiSubWindow, which closes only if its inner
    // widget agrees. Once unload() has run, a further close event does nothing, so the registry is
    // not asked twice.
    if (!unloaded_)
        loadedForms().unload(this, ByUser);
}

}  // namespace Moravel
