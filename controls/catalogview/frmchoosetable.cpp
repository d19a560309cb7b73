/*
 * Lets the user pick one catalog object and keeps it in chosenCatalogObject_ for the caller to
 * read after the dialog is gone from the screen. OK and a double click go through cmdOK_Click,
 * Cancel through cmdCancel_Click, and both end in leave(); Escape and the close box end in
 * reject() instead. Each way out sets the choice, then saves the placement while the dialog is
 * still visible, then hides it. The session must be set before loadFolders(), which takes the
 * user, the filter and the expanded nodes from it.
 */
#include "controls/catalogview/frmchoosetable.h"

#include "controls/catalogview/catalogview.h"
#include "controls/catalogview/reporter.h"
#include "dblayer/connections.h"
#include "management/session/dragpayload.h"
#include "management/session/globalinfo.h"
#include "management/session/userprofile.h"
#include "util/functions.h"
#include "util/twips.h"
#include "util/windowplacement.h"

#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>

namespace TessaryCV {

namespace {

namespace Twips = TessaryUtil::Twips;

// Both variants report under the query controls' name of the dialog.
constexpr char source[] = "TessaryQCon.frmChooseTable";
// Gap between the parts and the window's edges.
constexpr int gap = 5;

}  // namespace

frmChooseTable::frmChooseTable(Variant variant, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      variant_(variant)
{
    guarded(source, "Form_Load", [&] {
        setObjectName(QStringLiteral("frmChooseTable"));
        setWindowTitle(tr("Choose Table"));
        setSizeGripEnabled(true);
        Twips::setSize(this, 5685, 3960);
        ctlCM_ = new CatalogView(this);
        ctlCM_->setObjectName(QStringLiteral("ctlCM"));
        Twips::place(ctlCM_, 0, 0, 4245, 2685);
        cmdOk_ = new QPushButton(tr("&OK"), this);
        cmdOk_->setObjectName(QStringLiteral("cmdOk"));
        cmdOk_->setDefault(true);
        Twips::setSize(cmdOk_, 1080, 315);
        cmdCancel_ = new QPushButton(tr("&Cancel"), this);
        cmdCancel_->setObjectName(QStringLiteral("cmdCancel"));
        Twips::setSize(cmdCancel_, 1080, 315);
        connect(cmdOk_, &QPushButton::clicked, this, [this] { cmdOK_Click("cmdOK_Click"); });
        connect(cmdCancel_, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
        connect(ctlCM_, &CatalogView::NodeDBlClick, this, [this] { cmdOK_Click("ctlCM_NodeDBlClick"); });
        // Both variants need the filter on the buttons; without it Escape there would reach
        // keyPressEvent, where the query controls' variant ignores it.
        for (QPushButton* button : {cmdOk_, cmdCancel_})
            button->installEventFilter(this);
        if (variant_ == Variant::DesignControls) {
            // The search is recursive and covers the widgets that exist now; one the view creates
            // later has no filter of ours. Installing the filter on the buttons again does not
            // make it run twice.
            for (QWidget* child : findChildren<QWidget*>())
                child->installEventFilter(this);
        }
        // Needs the view and both buttons, so it comes after they are made.
        ResizeControls();
    });
}

frmChooseTable::~frmChooseTable() = default;

void frmChooseTable::setConnection(std::shared_ptr<TessaryDBL::Connection> connection)
{
    guarded(source, "P_Set connection", [&] { ctlCM_->setConnection(std::move(connection)); });
}

void frmChooseTable::setGlobalInfo(std::shared_ptr<TessaryMan::GlobalInfo> globalInfo)
{
    guarded(source, "P_SET globalInfo", [&] {
        // The definition editors' dialog keeps the session even when handing it on fails.
        if (variant_ == Variant::DesignControls)
            globalInfo_ = globalInfo;
        ctlCM_->setGlobalInfo(globalInfo);
        globalInfo_ = globalInfo;
        // Comes last, after the view has been given the session.
        ctlCM_->loadTableFilterList();
    });
}

// QWidget::setFont is not virtual, so a call through a QWidget pointer goes past this method and
// changes the dialog's own font.
void frmChooseTable::setFont(const QFont& newFont)
{
    guarded(source, "setFont", [&] {
        if (variant_ == Variant::QueryControls)
            ctlCM_->setFont(newFont);
    });
}

void frmChooseTable::loadFolders(CmItemsToLoad kind)
{
    guarded(source, "LoadFolders", [&] {
        // A choice from an earlier use must not be read as the result of this one.
        chosenCatalogObject_.reset();
        // Becomes null when the dialog is deleted while a loader lets events run. After each
        // loader it is tested before a member is touched again; user and profile are locals and
        // outlive the dialog.
        const QPointer<frmChooseTable> self(this);
        const QString user = globalInfo_ ? globalInfo_->conMan()->uid() : QString();
        const auto profile = globalInfo_ ? globalInfo_->userProfile() : nullptr;
        // The outcome is not looked at: the dialog is shown in any case.
        ctlCM_->loadCatalog(user, profile ? profile->tableFilter() : QString(),
                            variant_ == Variant::QueryControls ? itemTables : kind);
        if (!self)
            return;
        ctlCM_->setNodeInfo(profile ? profile->expandedNodes() : QString(), true);
        if (!self)
            return;
        TessaryUtil::WidgetPlacement placement(*this);
        TessaryUtil::Functions::getWindowSettings(placement, QString::fromLatin1(placementKey));
    });
}

void frmChooseTable::cmdOK_Click(const char* procedure)
{
    // The selection is fetched before leave() runs, because leave() clears the view's results.
    guarded(source, procedure, [&] { leave(ctlCM_->getSelectedCatalogObject(), Accepted); });
}

void frmChooseTable::cmdCancel_Click()
{
    guarded(source, "cmdCancel_Click", [&] { leave(nullptr, Rejected); });
}

// OK and Cancel: the modal show returns with the dialog hidden.
void frmChooseTable::leave(std::shared_ptr<TessaryMan::DragPayload> chosen, int result)
{
    // The order matters: getSettings() saves only while the dialog is visible, so hide() comes
    // last. As done() is not called, the accepted and rejected signals are not sent on this way
    // out.
    chosenCatalogObject_ = std::move(chosen);
    ctlCM_->clearResults();
    getSettings();
    setResult(result);
    hide();
}

// QDialog calls this for its close box as well. The placement is saved before QDialog::reject(),
// which hides the dialog.
void frmChooseTable::reject()
{
    guarded(source, "Form_QueryUnload", [&] {
        chosenCatalogObject_.reset();
        getSettings();
        QDialog::reject();
    });
}

// Only the shown dialog saves: the caller's final unload of the hidden one stores nothing.
void frmChooseTable::getSettings()
{
    guarded(source, "getSettings", [&] {
        if (!isVisible())
            return;
        TessaryUtil::WidgetPlacement placement(*this);
        TessaryUtil::Functions::setWindowSettings(placement, QString::fromLatin1(placementKey), 0, 0, 0, 0);
    });
}

bool frmChooseTable::isEscape(QEvent* event) const
{
    return event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
}

// Escape on a button leaves the dialog in both variants; the definition
// editors' variant sees the key before any of its controls.
bool frmChooseTable::eventFilter(QObject* watched, QEvent* event)
{
    if (isEscape(event)) {
        const char* procedure = watched == cmdOk_       ? "cmdOK_KeyDown"
                                : watched == cmdCancel_ ? "cmdCancel_KeyDown"
                                                        : "Form_KeyDown";
        guarded(source, procedure, [&] { reject(); });
        // True ends the event here, so the focused control does not see the Escape.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Elsewhere the query controls' variant lets Escape do nothing.
void frmChooseTable::keyPressEvent(QKeyEvent* event)
{
    // QDialog's own handler would call reject() on Escape for both variants, so the key must not
    // get that far.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        if (variant_ == Variant::DesignControls)
            guarded(source, "Form_KeyDown", [&] { reject(); });
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmChooseTable::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    guarded(source, "Form_Resize", [&] { ResizeControls(); });
}

// Keeps the buttons at the lower right and gives the view the rest. With buttons of 72 x 21 in a
// dialog of 379 x 264, the view becomes 374 x 222, Cancel goes to 302, 238 and OK to 225, 238.
void frmChooseTable::ResizeControls()
{
    guarded(source, "ResizeControls", [&] {
        const int innerHeight = height();
        const int innerWidth = width();
        const QSize button = cmdOk_->size();
        // Below two button heights the view's height would become negative, so everything stays
        // where it was.
        if (innerHeight < 2 * button.height())
            return;
        ctlCM_->setGeometry(gap, ctlCM_->y(), innerWidth - gap, innerHeight - 2 * button.height());
        // Too narrow for both buttons side by side: the view has its new size, but the buttons are
        // not moved.
        if (ctlCM_->width() < 2 * button.width())
            return;
        const int top = innerHeight - button.height() - gap;
        const int cancelLeft = innerWidth - cmdCancel_->width() - gap;
        cmdCancel_->move(cancelLeft, top);
        cmdOk_->move(cancelLeft - button.width() - gap, top);
    });
}

}  // namespace TessaryCV
