/*
 * Builds and runs the main window: toolbar, catalog pane on the left, document area, and the
 * status window with the state bar at the bottom. Pane sizes are kept in twips in cmWidth_ and
 * swHeight_; whatever changes them calls layoutFrame, which corrects them and sets the pixel
 * geometry. One event filter serves the splitter strips, the resizing of the central frame and the
 * reset of the mouse pointer. Two timers put off work, one handing the focus to a pane and one
 * emptying the state text, and both wait while the busy gate reports running work. Closing goes
 * through MDIForm_QueryUnload, which may refuse.
 */
#include "shell/frmmain.h"

#include "shell/common.h"
#include "shell/documentopeners.h"
#include "shell/formregistry.h"
#include "shell/htmlhelp.h"
#include "shell/recentsessions.h"
#include "shell/registrysettings.h"
#include "shell/reporter.h"
#include "shell/sessionprocedures.h"
#include "shell/shellvalues.h"
#include "shell/statuswindow.h"
#include "shell/strings.h"

#include "management/session/globalinfo.h"
#include "platform/keycodes/keycodes.h"
#include "util/functions.h"
#include "util/hourglass.h"
#include "util/standardicon.h"
#include "util/twips.h"
#include "util/windowplacement.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <cmath>

namespace Moravel {

using namespace TessaryUtil;

namespace {

constexpr char source[] = ".frmMain";
// These sizes are twips, like the pane sizes they are compared with.
constexpr int minimumFrameWidth = 8192;
constexpr int minimumFrameHeight = 4096;
constexpr int minimumPane = 1024;
constexpr int splitterStrip = 120;
constexpr int noTimeOutWidth = 1500;

// The frame the window system puts around a top-level window: as it reports
// it once the window is shown, else a title bar and borders as the style
// draws them.
QMargins frameMargins(const QWidget& window)
{
    const QRect outer = window.frameGeometry();
    const QRect inner = window.geometry();
    // Equal rectangles mean that no frame has been reported yet, so the margins are estimated from
    // the style. Otherwise each margin is the distance between the two rectangles on that side.
    if (outer != inner)
        return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                outer.bottom() - inner.bottom()};
    const int border = window.style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
    return {border, window.style()->pixelMetric(QStyle::PM_TitleBarHeight) + border, border, border};
}

QPointer<frmMain>& currentMainForm()
{
    // The QPointer turns null when the window is destroyed, so mainForm() then answers null
    // instead of a stale pointer.
    static QPointer<frmMain> form;
    return form;
}

}  // namespace

frmMain* mainForm()
{
    return currentMainForm();
}

frmMain::frmMain(SessionProcedures& sessions, DocumentOpeners& openers, RecentSessions& recentSessions,
                 QWidget* parent)
    : QMainWindow(parent), sessions_(sessions), busyGate_(sessions, this), openers_(openers),
      recentSessions_(recentSessions)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QString::fromLatin1(titleText));
    setAttribute(Qt::WA_DeleteOnClose, false);
    currentMainForm() = this;
    // Registered before any other work of the constructor: unloadAllButFirst spares the first
    // entry of the list, so this window has to be loaded ahead of the others.
    loadedForms().load(this);

    tmrSetFocus_ = new QTimer(this);
    tmrSetFocus_->setObjectName(QStringLiteral("tmrSetFocus"));
    tmrSetFocus_->setInterval(50);
    QObject::connect(tmrSetFocus_, &QTimer::timeout, this, &frmMain::tmrSetFocus_Timer);
    tmrState_ = new QTimer(this);
    tmrState_->setObjectName(QStringLiteral("tmrState"));
    tmrState_->setInterval(10000);
    QObject::connect(tmrState_, &QTimer::timeout, this, &frmMain::tmrState_Timer);
    // A document window that unloads hands the focus back to a pane.
    QObject::connect(&loadedForms(), &FormRegistry::unloaded, this, [this] {
        // The focus moves by timer, not inside the signal, so the unloading can finish first;
        // another unload within the 50 ms starts the wait again.
        tmrSetFocus_->start();
        activateRemainingChild();
    });

    // The order matters: MDIForm_Load at the end reaches for menu actions, buttons, panes and
    // state panels, so all of them must exist by then.
    createMenus();
    createToolBar();
    createPanes();
    Twips::setSize(this, 9735, 8175);
    Twips::placeAt(this, 135, 360);
    MDIForm_Load();
}

frmMain::~frmMain()
{
    // The document area outlives this part of the window while it goes.
    QObject::disconnect(mdiArea_, nullptr, this, nullptr);
    // The help windows are closed only while they still belong to this window.
    if (htmlHelp().hWnd() == this)
        htmlHelp().CloseAll();
}

// --- construction ---

QAction* frmMain::button(const QString& key) const
{
    // An unknown key gives null. Callers use the result directly, so their keys must match the
    // table in createToolBar.
    return buttons_.value(key);
}

void frmMain::createToolBar()
{
    tbrMain_ = addToolBar(QStringLiteral("tbrMain"));
    tbrMain_->setObjectName(QStringLiteral("tbrMain"));
    tbrMain_->setMovable(false);
    tbrMain_->setFloatable(false);
    tbrMain_->setIconSize(QSize(Twips::toPixelsX(300), Twips::toPixelsY(300)));
    // Tracking makes Qt send mouse moves with no button pressed; the event filter needs them to
    // reset the pointer.
    tbrMain_->setMouseTracking(true);
    tbrMain_->installEventFilter(this);
    QStyle* look = style();
    // A row without a key is a separator. The key also becomes the action's object name, its entry
    // in buttons_ and the argument of tbrMain_ButtonClick.
    const struct {
        const char* key;
        const char* tip;
        QStyle::StandardPixmap icon;
        bool check;
    } buttons[] = {
        {"Connect", "Connect", QStyle::SP_DialogOpenButton, false},
        {nullptr, nullptr, {}, false},
        {"SQLDialog", "SQL Dialog", QStyle::SP_FileDialogDetailedView, false},
        {"SQLDialogACOff", "SQL Dialog Auto Commit Off", QStyle::SP_FileDialogListView, false},
        {"FormDialog", "Form Dialog", QStyle::SP_FileDialogInfoView, false},
        {"VisualQuery", "Visual Query", QStyle::SP_FileDialogContentsView, false},
        {nullptr, nullptr, {}, false},
        {"CreateTable", "Create Table", QStyle::SP_FileIcon, false},
        {"CreateView", "Create View", QStyle::SP_FileLinkIcon, false},
        {"CreateIndex", "Create Index", QStyle::SP_FileDialogNewFolder, false},
        {"CreateSynonym", "Create Synonym", QStyle::SP_ArrowForward, false},
        {"CreateSequence", "Create Sequence", QStyle::SP_ArrowUp, false},
        {nullptr, nullptr, {}, false},
        {"CatalogManager", "Zidurar Uredava", QStyle::SP_DirIcon, true},
        {"StatusWindow", "SQL Status Window", QStyle::SP_MessageBoxInformation, true},
        {nullptr, nullptr, {}, false},
        {"Execute", "Execute", QStyle::SP_MediaPlay, false},
        {nullptr, nullptr, {}, false},
        {"Help", "Help", QStyle::SP_MessageBoxQuestion, false},
        {nullptr, nullptr, {}, false},
    };
    // Decoded beside the building of the window rather than in its first paint.
    QList<QStyle::StandardPixmap> icons;
    for (const auto& spec : buttons)
        if (spec.key)
            icons.append(spec.icon);
    TessaryUtil::prepareStandardIcons(icons, look);
    for (const auto& spec : buttons) {
        if (!spec.key) {
            tbrMain_->addSeparator();
            continue;
        }
        const QString key = QString::fromLatin1(spec.key);
        QAction* button = tbrMain_->addAction(TessaryUtil::standardIcon(spec.icon, look), QString::fromLatin1(spec.tip));
        button->setObjectName(key);
        button->setToolTip(QString::fromLatin1(spec.tip));
        button->setCheckable(spec.check);
        buttons_.insert(key, button);
        // A check button's click reads its new state, as the toolbar reports it.
        QObject::connect(button, &QAction::triggered, this, [this, key] {
            runCommand("tbrMain_ButtonClick", [&] { tbrMain_ButtonClick(key); });
        });
    }
    // The start state of the buttons: only Connect and Help work unconnected.
    for (QAction* button : std::as_const(buttons_))
        button->setEnabled(false);
    // MDIForm_Load turns Connect off again when no driver name is set.
    button(QStringLiteral("Connect"))->setEnabled(true);
    button(QStringLiteral("Help"))->setEnabled(true);

    chkNoTimeOut_ = new QCheckBox(QStringLiteral("No Timeout"), tbrMain_);
    chkNoTimeOut_->setObjectName(QStringLiteral("chkNoTimeOut"));
    chkNoTimeOut_->setToolTip(QStringLiteral("No Timeout"));
    chkNoTimeOut_->setMinimumWidth(Twips::toPixelsX(noTimeOutWidth));
    chkNoTimeOut_->setMouseTracking(true);
    chkNoTimeOut_->installEventFilter(this);
    // addWidget returns the action that stands for the check box in the toolbar, so this name goes
    // to the action and not to the box.
    tbrMain_->addWidget(chkNoTimeOut_)->setObjectName(QStringLiteral("btnNoTimeOut"));
}

void frmMain::createPanes()
{
    frame_ = new QWidget(this);
    frame_->setObjectName(QStringLiteral("frame"));
    frame_->setMouseTracking(true);
    frame_->installEventFilter(this);
    setCentralWidget(frame_);

    mdiArea_ = new QMdiArea(frame_);
    mdiArea_->setObjectName(QStringLiteral("mdiArea"));
    mdiArea_->setBackground(palette().brush(QPalette::Dark));
    // In a scroll area the viewport receives the mouse events, so tracking and filter are set
    // there and not on the area itself.
    mdiArea_->viewport()->setMouseTracking(true);
    mdiArea_->viewport()->installEventFilter(this);
    QObject::connect(mdiArea_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* active) {
        reporter().guard(source, "MDIForm_ActiveChild", [&] { showMenusOf(active); });
    });

    picContainerCM_ = new QFrame(frame_);
    picContainerCM_->setObjectName(QStringLiteral("picContainerCM"));
    picContainerCM_->hide();
    picContainerCM_->setFocusPolicy(Qt::ClickFocus);
    picResizeCM_ = new QFrame(picContainerCM_);
    picResizeCM_->setObjectName(QStringLiteral("picResizeCM"));
    picResizeCM_->setCursor(Qt::SplitHCursor);
    picResizeCM_->setMouseTracking(true);
    picResizeCM_->installEventFilter(this);
    // A placeholder fills the pane until setCatalogPane is called with another one. The bottom
    // pane does not exist yet, so the layoutFrame call inside returns without doing anything.
    setCatalogPane(new CatalogPanePlaceholder);

    picContainerSW_ = new QFrame(frame_);
    picContainerSW_->setObjectName(QStringLiteral("picContainerSW"));
    picContainerSW_->setFocusPolicy(Qt::ClickFocus);
    picResizeSW_ = new QFrame(picContainerSW_);
    picResizeSW_->setObjectName(QStringLiteral("picResizeSW"));
    picResizeSW_->setCursor(Qt::SplitVCursor);
    picResizeSW_->setMouseTracking(true);
    picResizeSW_->installEventFilter(this);
    ctlStatusWindow_ = new StatusWindow(picContainerSW_);
    ctlStatusWindow_->setObjectName(QStringLiteral("ctlStatusWindow"));
    ctlStatusWindow_->hide();

    lblState_ = new QStatusBar(picContainerSW_);
    lblState_->setObjectName(QStringLiteral("lblState"));
    lblState_->setSizeGripEnabled(false);
    lblState_->setMouseTracking(true);
    lblState_->installEventFilter(this);
    // The last number is the stretch: with 3 of 6 shares the state text gets about half of the
    // bar.
    const struct {
        const char* key;
        const char* tip;
        int stretch;
    } panels[] = {{"xState", "", 3}, {"xUID", "UID", 1}, {"xDataBase", "DataBase", 1}, {"xDBServer", "DB Server", 1}};
    for (const auto& panel : panels) {
        auto* label = new QLabel(lblState_);
        label->setObjectName(QString::fromLatin1(panel.key));
        label->setToolTip(QString::fromLatin1(panel.tip));
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        lblState_->addWidget(label, panel.stretch);
        panels_.insert(QString::fromLatin1(panel.key), label);
    }
    lblState_->adjustSize();
}

void frmMain::setCatalogPane(CatalogPane* pane)
{
    // The previous pane is destroyed here, and the new one belongs to its container once setParent
    // has run.
    delete ctlCM_;
    ctlCM_ = pane;
    catalogWidget_ = pane;
    pane->setParent(picContainerCM_);
    pane->setObjectName(QStringLiteral("ctlCM"));
    // Changing the parent hides a widget, so its visibility has to be set again. isHidden is asked
    // instead of isVisible because it also gives the right answer before the main window is shown.
    pane->setVisible(!picContainerCM_->isHidden());
    connectCatalogEvents();
    // A newly added child lies above its siblings and would cover the splitter strip, which must
    // stay on top to be dragged.
    picResizeCM_->raise();
    layoutFrame();
}

void frmMain::MDIForm_Load()
{
    // The former setting is remembered so that the normal way and the failure way both restore it;
    // otherwise the window could stay unpainted.
    const bool updating = updatesEnabled();
    try {
        const bool driverSet = !shell().driverName.isEmpty();
        action("mnuFile")->setEnabled(driverSet);
        button(QStringLiteral("Connect"))->setEnabled(driverSet);

        setUpdatesEnabled(false);
        WidgetPlacement placement(*this);
        // Without a stored placement the window is fitted to the screen now, using an estimated
        // frame if need be, and once more by fitOnceFramed when the real frame is known.
        firstPlacement_ = !Functions::getWindowSettings(placement, QString::fromLatin1(mainWindowPlacementKey));
        if (firstPlacement_)
            fitIntoAvailableArea();
        // The status window starts hidden, so the bottom pane is just as high as the state bar.
        swHeight_ = stateBarHeight();
        setUpdatesEnabled(updating);

        getNoTimeOut();
        // The registry access and version key are set before the list is loaded below.
        recentSessions_.setRegFunctions(shell().shellRegistry());
        recentSessions_.setAppVersion(QStringLiteral("NoVersionDep"));
        Moravel::loadAndSetLRUList();
        htmlHelp().setHWnd(this);
        htmlHelp().setFilename(QApplication::applicationDirPath() + u'/' + QString::fromLatin1(helpFolderName));
        setPanelText(QStringLiteral("xState"), QString::fromLatin1(notConnectedText));
        layoutFrame();
    } catch (...) {
        setUpdatesEnabled(updating);
        reporter().reportCurrentException(source, "MDIForm_Load");
    }
}

void frmMain::fitIntoAvailableArea()
{
    const QScreen* shownOn = screen();
    if (!shownOn || isMaximized() || isMinimized())
        return;
    const QRect available = shownOn->availableGeometry();
    const QMargins frame = frameMargins(*this);
    const QSize inner = size().boundedTo(available.size().shrunkBy(frame));
    // A window's position is its frame's.
    QRect outer(pos(), inner.grownBy(frame));
    // Right and bottom are limited first, left and top last, so the upper left corner wins if both
    // cannot fit. On a screen 1920 pixels wide, a frame 400 wide at 1800 ends at 2199; it is moved
    // to end at 1919 and so starts at 1520.
    outer.moveRight(std::min(outer.right(), available.right()));
    outer.moveBottom(std::min(outer.bottom(), available.bottom()));
    outer.moveLeft(std::max(outer.left(), available.left()));
    outer.moveTop(std::max(outer.top(), available.top()));
    // resize takes the size without the frame, move the position with it, hence the two different
    // rectangles.
    resize(inner);
    move(outer.topLeft());
}

// --- state bar and panes ---

QString frmMain::panelText(const QString& key) const
{
    const QLabel* panel = panels_.value(key);
    return panel ? panel->text() : QString();
}

void frmMain::setPanelText(const QString& key, const QString& text)
{
    if (QLabel* panel = panels_.value(key))
        panel->setText(text);
}

int frmMain::widthTwips() const
{
    return Twips::widthOf(this);
}

int frmMain::heightTwips() const
{
    return Twips::heightOf(this);
}

int frmMain::stateBarHeight() const
{
    return Twips::fromPixelsY(lblState_->sizeHint().height());
}

void frmMain::setCatalogPaneWidth(int twips)
{
    cmWidth_ = twips;
    layoutFrame();
}

void frmMain::setStatusPaneHeight(int twips)
{
    swHeight_ = twips;
    layoutFrame();
}

void frmMain::setStatusWindowHeight(int twips)
{
    // Only remembered: the height takes effect the next time displayStatusWindow shows the window.
    statusWindowHeight_ = twips;
}

void frmMain::setState(const QString& text, bool withTimer)
{
    setPanelText(QStringLiteral("xState"), text);
    // Starting a running timer begins its 10 seconds anew, so the latest timed text gets its full
    // time. Without the timer this call starts no countdown of its own.
    if (withTimer)
        tmrState_->start();
}

void frmMain::displayStatusWindow(bool show)
{
    action("mnuViewStatusWindow")->setChecked(show);
    // Visibility is settled before layoutFrame, because picContainerSW_Resize asks whether the
    // status window is hidden to choose its arrangement.
    ctlStatusWindow_->setVisible(show);
    if (show) {
        // The pane holds the window, the state bar and 8 pixels of border. At 15 twips a pixel, a
        // window of 1500 and a bar of 300 need 1500 + 300 + 120 = 1920. picContainerSW_Resize
        // reverses this sum, so hiding and showing again keeps the height.
        swHeight_ = statusWindowHeight_ + stateBarHeight() + Twips::fromPixelsY(8);
        picContainerSW_->setFrameStyle(QFrame::Box | QFrame::Plain);
        // Setting the check mark by code does not emit triggered, so the button's command does not
        // run again.
        button(QStringLiteral("StatusWindow"))->setChecked(true);
        layoutFrame();
        ctlStatusWindow_->setFocus();
    } else {
        swHeight_ = stateBarHeight();
        picContainerSW_->setFrameStyle(QFrame::NoFrame);
        button(QStringLiteral("StatusWindow"))->setChecked(false);
        layoutFrame();
    }
}

void frmMain::displayCatalogManager(bool show)
{
    action("mnuViewCatalogManager")->setChecked(show);
    picContainerCM_->setVisible(show);
    ctlCM_->setVisible(show);
    button(QStringLiteral("CatalogManager"))->setChecked(show);
    layoutFrame();
    if (show)
        ctlCM_->setFocus();
}

void frmMain::setLRUList()
{
    bool any = false;
    for (int index = 0; index < RecentSessions::size; ++index) {
        const QString caption = recentSessions_.getCaption(index);
        // An ampersand of a name is shown, not taken as the entry's shortcut.
        lruEntries_[index]->setText(QString(caption).replace(u'&', QLatin1String("&&")));
        // Slots without a caption are hidden, and the separator shows only if at least one slot is
        // in use.
        lruEntries_[index]->setVisible(!caption.isEmpty());
        any = any || !caption.isEmpty();
    }
    action("mnuFileSep1")->setVisible(any);
}

void frmMain::layoutFrame()
{
    // Calls can come while the panes are still being built, and a minimized window has no useful
    // size to lay out.
    if (!frame_ || !picContainerSW_ || isMinimized())
        return;
    // This first pass is for its side effect: it brings cmWidth_ and swHeight_ within their limits
    // before they are read below.
    picContainerCM_Resize();
    picContainerSW_Resize();
    const int frameWidth = frame_->width();
    const int frameHeight = frame_->height();
    // The bottom pane takes the full width and the other two share what is above it. In a frame of
    // 800 by 600 pixels, with a status height of 20 and a catalog width of 200, the documents get
    // 600 by 580 starting at x = 200.
    const int statusHeight = std::min(Twips::toPixelsY(swHeight_), frameHeight);
    picContainerSW_->setGeometry(0, frameHeight - statusHeight, frameWidth, statusHeight);
    const int catalogWidth = picContainerCM_->isHidden() ? 0 : std::min(Twips::toPixelsX(cmWidth_), frameWidth);
    picContainerCM_->setGeometry(0, 0, catalogWidth, frameHeight - statusHeight);
    mdiArea_->setGeometry(catalogWidth, 0, frameWidth - catalogWidth, frameHeight - statusHeight);
    // The children follow the panes' new sizes.
    picContainerCM_Resize();
    picContainerSW_Resize();
}

void frmMain::picContainerCM_Resize()
{
    reporter().guard(source, "picContainerCM_Resize", [&] {
        if (isMinimized())
            return;
        // Too narrow a pane is raised to 1024 twips. One wider than the window is cut to leave
        // 1024 beside it: 9000 in a window of 8192 becomes 7168.
        if (cmWidth_ < minimumPane)
            cmWidth_ = minimumPane;
        if (cmWidth_ > widthTwips())
            cmWidth_ = widthTwips() - minimumPane;
        const int width = Twips::toPixelsX(cmWidth_);
        const int height = picContainerCM_->height();
        // The strip covers the last 120 twips at the pane's right edge.
        picResizeCM_->setGeometry(width - Twips::toPixelsX(splitterStrip), 0, Twips::toPixelsX(splitterStrip), height);
        if (ctlCM_)
            ctlCM_->setGeometry(0, 4, width - 4, height - 5);
    });
}

void frmMain::picContainerSW_Resize()
{
    reporter().guard(source, "picContainerSW_Resize", [&] {
        if (isMinimized())
            return;
        if (swHeight_ > heightTwips())
            swHeight_ = heightTwips() - minimumPane;
        const int width = picContainerSW_->width();
        const int barHeight = lblState_->sizeHint().height();
        const int height = Twips::toPixelsY(swHeight_);
        lblState_->setGeometry(-1, lblState_->y(), width + 2, barHeight);
        ctlStatusWindow_->setGeometry(-2, 4, width + 2, ctlStatusWindow_->height());
        // With the status window hidden there is nothing to drag, and the bar moves to the top of
        // its container, which is only as high as the bar.
        if (ctlStatusWindow_->isHidden()) {
            picResizeSW_->hide();
            lblState_->move(-1, -1);
            return;
        }
        picResizeSW_->setGeometry(-1, 0, width + 2, Twips::toPixelsY(splitterStrip));
        picResizeSW_->show();
        // The minimum holds only while the status window is shown; a bare state bar may be lower.
        if (swHeight_ < minimumPane)
            swHeight_ = minimumPane;
        lblState_->move(-1, height - barHeight - 4);
        ctlStatusWindow_->resize(width + 2, std::max(0, height - barHeight - 8));
        // Takes over the height reached by dragging or by the limits above, for the next time the
        // window is shown.
        statusWindowHeight_ = swHeight_ - stateBarHeight() - Twips::fromPixelsY(8);
        picResizeSW_->raise();
    });
}

void frmMain::MDIForm_Resize()
{
    reporter().guard(source, "MDIForm_Resize", [&] {
        if (!isMaximized() && !isMinimized()) {
            // Whole pixels at or above the minimum.
            if (widthTwips() < minimumFrameWidth)
                resize(int(std::ceil(minimumFrameWidth / Twips::perPixelX())), height());
            if (heightTwips() < minimumFrameHeight)
                resize(width(), int(std::ceil(minimumFrameHeight / Twips::perPixelY())));
        }
        // Runs once, on the first resize handled while the window is visible.
        if (isVisible() && !resizedOnce_) {
            resizedOnce_ = true;
            picContainerSW_Resize();
        }
        layoutFrame();
    });
}

void frmMain::picResizeCM_MouseMove(int button, int, double x, double)
{
    reporter().guard(source, "picResizeCM_MouseMove", [&] {
        const int stripLeft = cmWidth_ - splitterStrip;
        // x counts from the left edge of the strip, so half the strip is added to aim at its
        // middle. With a pane of 3000 twips the strip starts at 2880, and x = 90 gives 2880 + 60 +
        // 90 = 3030.
        const double candidate = stripLeft + splitterStrip / 2 + x;
        // The mask must equal the left button alone. A position beyond the limits is ignored, not
        // cut to them, so the pane stays at its last valid width.
        if (button == PlatformKeys::vbLeftButton && candidate > minimumPane && candidate < widthTwips() - minimumPane)
            setCatalogPaneWidth(int(candidate));
    });
}

void frmMain::picResizeSW_MouseMove(int button, int, double, double y)
{
    reporter().guard(source, "picResizeSW_MouseMove", [&] {
        // The strip lies at the pane's top edge, so moving up gives a negative y and a higher
        // pane: 3000 with y = -150 becomes 3150. Twice the minimum stays free above it.
        const double candidate = swHeight_ - y;
        if (button == PlatformKeys::vbLeftButton && candidate > minimumPane &&
            candidate < heightTwips() - 2 * minimumPane)
            setStatusPaneHeight(int(candidate));
    });
}

void frmMain::tmrSetFocus_Timer()
{
    // Tries again once the running work has ended.
    if (busyGate_.isBusy())
        return;
    try {
        if (loadedForms().count() < 4) {
            QWidget* container = nullptr;
            QWidget* pane = nullptr;
            // The catalog pane is preferred, and the status window comes second. isVisibleTo
            // judges the panes as if this window were shown, even while it is not.
            if (ctlCM_ && picContainerCM_->isVisibleTo(this) && ctlCM_->isVisibleTo(this)) {
                container = picContainerCM_;
                pane = ctlCM_;
            } else if (ctlStatusWindow_->isVisibleTo(this)) {
                container = picContainerSW_;
                pane = ctlStatusWindow_;
            }
            if (pane) {
                // Painting is off while the focus passes through the container to the pane, so the
                // step between is not drawn. The handler below turns it on again after a failure.
                setUpdatesEnabled(false);
                container->setFocus();
                pane->setFocus();
                setUpdatesEnabled(true);
            }
        }
        tmrSetFocus_->stop();
    } catch (...) {
        setUpdatesEnabled(true);
        tmrSetFocus_->stop();
        reporter().reportCurrentException(source, "tmrSetFocus_Timer");
    }
}

void frmMain::tmrState_Timer()
{
    // The text stays while work is running; the timer keeps going and tries again after its next
    // interval.
    if (busyGate_.isBusy())
        return;
    reporter().guard(source, "tmrState_Timer", [&] {
        setPanelText(QStringLiteral("xState"), QString());
        tmrState_->stop();
    });
}

void frmMain::resetMousePointer()
{
    const auto& globalInfo = shell().sessionGlobalInfo;
    // Only the I-beam state is taken back, so a wait pointer set by running work stays.
    if (globalInfo && globalInfo->hourglass()->state() == kxIBeam)
        globalInfo->hourglass()->setState(kxHourglassOff);
}

bool frmMain::MDIForm_QueryUnload()
{
    return reporter().guard(source, "MDIForm_QueryUnload", [&] {
        bool cancel = false;
        if (shell().sessionGlobalInfo)
            sessions_.disconnect(cancel);
        if (cancel)
            return false;
        recentSessions_.saveConnections();
        WidgetPlacement placement(*this);
        Functions::setWindowSettings(placement, QString::fromLatin1(mainWindowPlacementKey), 0, 0, 0, 0);
        // The closing true is the answer for a failure, so an error while saving does not keep the
        // window from closing.
        setNoTimeOut();
        return true;
    }, true);
}

void frmMain::closeEvent(QCloseEvent* event)
{
    // Closing waits until the running work has ended.
    if (!busyGate_.isBusy() && MDIForm_QueryUnload())
        event->accept();
    else
        event->ignore();
}

void frmMain::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    MDIForm_Resize();
}

void frmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    MDIForm_Resize();
    // Queued, so that the check runs after the show event has been dealt with, when the frame may
    // already be known.
    if (firstPlacement_)
        QMetaObject::invokeMethod(this, [this] { fitOnceFramed(); }, Qt::QueuedConnection);
}

void frmMain::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    // A window manager frames a shown window later, and moves it doing so.
    fitOnceFramed();
}

void frmMain::fitOnceFramed()
{
    // Equal rectangles mean that the window has no frame yet, so firstPlacement_ stays set for a
    // later move event to try again.
    if (!firstPlacement_ || !isVisible() || frameGeometry() == geometry())
        return;
    // Cleared before fitting, because the move in fitIntoAvailableArea sends a move event that
    // leads back here.
    firstPlacement_ = false;
    fitIntoAvailableArea();
}

bool frmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == frame_ && event->type() == QEvent::Resize) {
        layoutFrame();
        return false;
    }
    // Enables Execute as soon as the catalog pane gets the focus, then falls through so that the
    // event goes its normal way.
    if (watched == catalogWidget_ && event->type() == QEvent::FocusIn)
        button(QStringLiteral("Execute"))->setEnabled(true);
    if (event->type() != QEvent::MouseMove)
        return QMainWindow::eventFilter(watched, event);
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPointF position = mouse->position();
    // Positions arrive in pixels, but the splitter handlers compare with twips: 10 pixels at 15
    // twips each are 150.
    const double x = position.x() * Twips::perPixelX();
    const double y = position.y() * Twips::perPixelY();
    const int buttons = PlatformKeys::buttonMask(mouse->buttons());
    const int shift = PlatformKeys::shiftMask(mouse->modifiers());
    if (watched == picResizeCM_)
        picResizeCM_MouseMove(buttons, shift, x, y);
    else if (watched == picResizeSW_)
        picResizeSW_MouseMove(buttons, shift, x, y);
    else
        reporter().guard(source, "MDIForm_MouseMove", [&] { resetMousePointer(); });
    // False lets the watched widget handle the move itself as well.
    return false;
}

}  // namespace Moravel
