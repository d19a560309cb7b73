/*
 * Lets the user pick a folder in a catalog tree and type a name, and hands both back joined as one
 * path. The caller gives session, connection and any earlier name and folder first, then calls
 * loadFolders(), which reads the user and table filter from the session. Save checks the name, the
 * folder and an existing object in that order, and stays open if one of them fails. All cancelling
 * routes meet in cancel(), and both outcomes pass through leave(), which must run while the dialog
 * is still visible. Expanded folders and the last folder are shared by all instances through
 * remembered().
 */
#include "shell/documents/frmsaveso.h"

#include "shell/catalogpane.h"
#include "shell/reporter.h"

#include "controls/catalogview/catalogview.h"
#include "dblayer/connections.h"
#include "management/session/globalinfo.h"
#include "management/session/userprofile.h"
#include "util/functions.h"
#include "util/prompt.h"
#include "util/stdfont.h"
#include "util/twips.h"
#include "util/windowplacement.h"

#include <QCloseEvent>

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>

#include <algorithm>

namespace Moravel {

namespace {

namespace Twips = TessaryUtil::Twips;

constexpr char source[] = ".frmSaveSO";
// Reading in loadFolders() and writing in getSettings() must use the same key, or the placement is
// never found again.
constexpr char placementKey[] = "WindowPlacement\\SaveSO";
// The slash is barred because fullFileName() uses it as separator. The dot is barred too, so
// "report.sql" is not a valid name.
constexpr char forbiddenCharacters[] = "><:\\?*.\"/|";
constexpr int gap = 40;

// What the dialogs of one run share: the tree's expanded folders and the
// folder chosen last.
struct Remembered {
    // Comes from the tree's getNodeInfo() and goes back unchanged through setNodeInfo().
    QString expandedFolders;
    QString lastFolder;
};

// The function-local static is created on first use and lives until the program ends, so it
// outlasts each dialog.
Remembered& remembered()
{
    static Remembered values;
    return values;
}

// Drops the forbidden characters from whatever reaches the name box, typed
// or pasted, and keeps the caret where the text it stood after went.
class NameValidator : public QValidator {
public:
    using QValidator::QValidator;

    // Never refuses input but rewrites it in place, which QValidator allows. Pasting "a*b" with
    // the caret at 3 leaves "ab" with the caret at 2.
    State validate(QString& input, int& pos) const override
    {
        QString kept;
        int caret = pos;
        for (int i = 0; i < input.size(); ++i) {
            if (frmSaveSO::isForbidden(input.at(i))) {
                // Only characters dropped before the caret move it; those behind it do not change
                // its place.
                if (i < pos)
                    --caret;
                continue;
            }
            kept += input.at(i);
        }
        input = kept;
        pos = caret;
        return Acceptable;
    }
};

using Twips::place;

}  // namespace

frmSaveSO::frmSaveSO(QWidget* owner, CatalogPane* store)
    : QDialog(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      store_(store)
{
    setObjectName(QStringLiteral("frmSaveSO"));
    setWindowTitle(tr("Save ..."));
    setSizeGripEnabled(true);
    // Sizing before the children exist is possible because Qt holds back a hidden widget's resize
    // event until it is shown. ResizeControls() needs all the children.
    Twips::setSize(this, 4605, 4350);

    ctlCM_ = new TessaryCV::CatalogView(this);
    ctlCM_->setObjectName(QStringLiteral("ctlCM"));
    place(ctlCM_, 195, 225, 4245, 2685);
    lblFileName_ = new QLabel(tr("File name:"), this);
    lblFileName_->setObjectName(QStringLiteral("lblFileName"));
    place(lblFileName_, 300, 3360, 1110, 195);
    // The design size is the least; this platform's font may need more.
    lblFileName_->resize(lblFileName_->size().expandedTo(lblFileName_->sizeHint()));
    txtFileName_ = new QLineEdit(this);
    txtFileName_->setObjectName(QStringLiteral("txtFileName"));
    txtFileName_->setMaxLength(maximumNameLength);
    txtFileName_->setValidator(new NameValidator(txtFileName_));
    place(txtFileName_, 300, 3705, 2940, 330);
    cmdSave_ = new QPushButton(tr("&Save"), this);
    cmdSave_->setObjectName(QStringLiteral("cmdSave"));
    // Makes Enter in the name box act as Save.
    cmdSave_->setDefault(true);
    place(cmdSave_, 3330, 3285, 1080, 315);
    cmdCancel_ = new QPushButton(tr("&Cancel"), this);
    cmdCancel_->setObjectName(QStringLiteral("cmdCancel"));
    place(cmdCancel_, 3315, 3720, 1080, 315);

    // Form_Load
    ctlCM_->setStyle(1);
    connect(cmdSave_, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdCancel_, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(ctlCM_, &TessaryCV::CatalogView::SOFileClick, this,
            [this](const QString&, const QString& name, TessaryMan::CvItemType) {
                // Uses setText() and not setFileName(), so givenName_ still holds the caller's
                // name for the comparison in cmdSave_Click().
                reporter().guard(source, "ctlCM_SOFileClick", [&] { txtFileName_->setText(name); });
            });
    watchKeys();
}

frmSaveSO::~frmSaveSO() = default;

void frmSaveSO::setConnection(std::shared_ptr<TessaryDBL::Connection> connection)
{
    reporter().guard(source, "P_Set connection", [&] { ctlCM_->setConnection(std::move(connection)); });
}

// The session must not be null, as its profile is read at once. Without a profile font the name
// box keeps its own.
void frmSaveSO::setGlobalInfo(std::shared_ptr<TessaryMan::GlobalInfo> globalInfo)
{
    reporter().guard(source, "P_SET globalInfo", [&] {
        globalInfo_ = std::move(globalInfo);
        ctlCM_->setGlobalInfo(globalInfo_);
        if (const TessaryUtil::StdFontPtr font = globalInfo_->userProfile()->getUserStdFont())
            txtFileName_->setFont(font->toQFont());
    });
}

void frmSaveSO::loadFolders()
{
    reporter().guard(source, "LoadFolders", [&] {
        // Notices if the dialog is destroyed while the catalog loads; after that no member may be
        // touched.
        const QPointer<frmSaveSO> self(this);
        ctlCM_->setTinyMode(false);
        const QString user = globalInfo_ ? globalInfo_->conMan()->uid() : QString();
        const QString filter = globalInfo_ ? globalInfo_->userProfile()->tableFilter() : QString();
        // Loading reads the database and pumps events.
        ctlCM_->loadCatalog(user, filter, TessaryCV::itemStoredObjects);
        if (!self)
            return;
        // Runs after loading, because there are no folders to expand or select before it.
        ctlCM_->setNodeInfo(remembered().expandedFolders, true);
        ctlCM_->setSelectedSOFolder(remembered().lastFolder);
        // Until a placement is stored the dialog keeps its design size, over its owner.
        const QSize designSize = size();
        TessaryUtil::WidgetPlacement placement(*this);
        if (!TessaryUtil::Functions::getWindowSettings(placement, QString::fromLatin1(placementKey))) {
            // The owner's centre minus half the dialog gives the top left corner: an owner 1000
            // wide at x 0 and a dialog 300 wide give 499 - 149 = 350.
            resize(designSize);
            if (QWidget* owner = parentWidget())
                move(owner->geometry().center() - rect().center());
        }
        // Loading may have given the tree new child widgets, which need the filter as well.
        // Installing it again on the others does not make it run twice.
        watchKeys();
        // The user comes to type a name; the tree is a click away.
        txtFileName_->setFocus();
    });
}

QString frmSaveSO::fileName() const
{
    return txtFileName_->text();
}

void frmSaveSO::setFileName(const QString& name)
{
    // The text may be changed later by the user; givenName_ keeps what the caller passed, as
    // givenPath_ does for the folder.
    txtFileName_->setText(name);
    givenName_ = name;
}

QString frmSaveSO::filePath() const
{
    return txtFileName_->text().isEmpty() ? QString() : filePath_;
}

void frmSaveSO::setFilePath(const QString& path)
{
    filePath_ = path;
    givenPath_ = path;
}

QString frmSaveSO::fullFileName() const
{
    const QString name = txtFileName_->text();
    if (name.isEmpty())
        return {};
    // The root already is the separator: "/" and "a" give "/a", while "/x" and "a" give "/x/a".
    return filePath_ == QLatin1String("/") ? QLatin1Char('/') + name : filePath_ + QLatin1Char('/') + name;
}

bool frmSaveSO::isForbidden(QChar character)
{
    return QLatin1String(forbiddenCharacters).contains(character);
}

bool frmSaveSO::isValidName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    return std::none_of(name.begin(), name.end(), [](QChar c) { return isForbidden(c); });
}

void frmSaveSO::cmdSave_Click()
{
    reporter().guard(source, "cmdSave_Click", [&] {
        // A name can also come from the caller or a clicked object, past the
        // box's filter: the final name is checked here.
        if (!isValidName(txtFileName_->text())) {
            // The early returns leave the dialog open with left_ still false, so the user can
            // correct the entry or cancel.
            txtFileName_->setFocus();
            return;
        }
        // The folder is taken from the tree only now, so a selection made while browsing has no
        // effect on filePath_ before Save. givenPath_ is untouched, so a second attempt compares
        // against the same start.
        filePath_ = ctlCM_->selectedSOFolder();
        if (filePath_.isEmpty()) {
            ctlCM_->setFocus();
            return;
        }
        const bool moved = filePath_ != givenPath_ && txtFileName_->text() != givenName_;
        if ((moved || !replaceOrUpdate_) && store_ && store_->soFileExists(fullFileName())) {
            // The question runs its own event loop, during which the dialog may be destroyed.
            const QPointer<frmSaveSO> self(this);
            const auto answer = TessaryUtil::messageBox(tr("Object already exists.") + QStringLiteral("\r\n")
                                                            + tr("Do you want to replace it ?"),
                                                        TessaryUtil::PromptButtons::YesNo);
            if (!self)
                return;
            if (answer != TessaryUtil::PromptAnswer::Yes) {
                txtFileName_->setFocus();
                return;
            }
            // The consent is kept for the caller, who reads it through replaceOrUpdate().
            replaceOrUpdate_ = true;
        }
        // leave() comes before hide() because getSettings() records nothing for a hidden dialog.
        // Hiding ends a running exec(), which then returns the result set here. No accepted()
        // signal is sent.
        leave(false);
        hide();
        setResult(Accepted);
    });
}

void frmSaveSO::cmdCancel_Click()
{
    reporter().guard(source, "cmdCancel_Click", [&] { cancel(); });
}

void frmSaveSO::cancel()
{
    // Clearing the name makes fileName(), filePath() and fullFileName() all empty, which is how
    // the caller sees that nothing is to be stored.
    filePath_.clear();
    txtFileName_->clear();
    leave(true);
    hide();
    setResult(Rejected);
}

// Every way out tells the control, records the settings while the dialog
// is still shown and closes the tree's own store session.
void frmSaveSO::leave(bool canceled)
{
    if (globalInfo_)
        globalInfo_->setSaveTessaryObjectCanceled(canceled);
    // Must precede clearResults(), since the expanded folders and the selection are read from the
    // tree.
    getSettings();
    ctlCM_->clearResults();
    // Keeps a later reject() or close from running cancel(), which would wipe the name after a
    // Save. It is never reset, so a dialog object serves one showing.
    left_ = true;
}

void frmSaveSO::getSettings()
{
    reporter().guard(source, "getSettings", [&] {
        // A dialog that is not on screen has no state worth keeping and must not overwrite the
        // stored one.
        if (!isVisible())
            return;
        remembered().expandedFolders = ctlCM_->getNodeInfo();
        const QString folder = ctlCM_->selectedSOFolder();
        // With nothing selected the folder remembered earlier stays.
        if (!folder.isEmpty())
            remembered().lastFolder = folder;
        TessaryUtil::WidgetPlacement placement(*this);
        TessaryUtil::Functions::setWindowSettings(placement, QString::fromLatin1(placementKey), 0, 0, 0, 0);
    });
}

void frmSaveSO::reject()
{
    reporter().guard(source, "Form_KeyDown", [&] {
        // After leave() has run, only the base class part remains.
        if (!left_)
            cancel();
        QDialog::reject();
    });
}

// The close box counts as Cancel, so the control keeps its window.
void frmSaveSO::closeEvent(QCloseEvent* event)
{
    reporter().guard(source, "Form_QueryUnload", [&] {
        // cancel() hides the dialog, so the base class handler below finds it already hidden. A
        // dialog that was never shown is not cancelled.
        if (!left_ && isVisible())
            cancel();
    });
    QDialog::closeEvent(event);
}

void frmSaveSO::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    ResizeControls();
}

// Anchors buttons and name box to the bottom, working in twips. At 4605 by 4350 with a 1080 by 315
// button, the tree gets 4585 by 3405, Save goes to 3505, 3680 and Cancel to top 4035, ending
// exactly at the lower edge.
void frmSaveSO::ResizeControls()
{
    reporter().guard(source, "ResizeControls", [&] {
        const int h = Twips::heightOf(cmdSave_);
        const int w = Twips::widthOf(cmdSave_);
        const int innerHeight = Twips::heightOf(this);
        const int innerWidth = Twips::widthOf(this);
        // Below three button heights the tree's height would be negative, so the layout stays as
        // it was.
        if (innerHeight < 3 * h)
            return;
        const int treeTop = Twips::topOf(ctlCM_);
        const int treeWidth = innerWidth - 20;
        place(ctlCM_, 20, treeTop, treeWidth, innerHeight - 3 * h);
        // Too narrow for a button: the tree is already fitted, the rest keeps its place.
        if (treeWidth < w)
            return;
        const int saveTop = innerHeight - 2 * h - gap;
        const int saveLeft = treeWidth - w;
        place(cmdSave_, saveLeft, saveTop, w, h);
        const int cancelTop = saveTop + h + gap;
        place(cmdCancel_, saveLeft, cancelTop, Twips::widthOf(cmdCancel_), h);
        const int nameHeight = Twips::heightOf(txtFileName_);
        place(txtFileName_, 20, cancelTop, saveLeft - gap, nameHeight);
        const int labelHeight = Twips::heightOf(lblFileName_);
        place(lblFileName_, 20, cancelTop - labelHeight - gap, Twips::widthOf(lblFileName_), labelHeight);
    });
}

// The dialog sees Escape before any of its controls, the tree included.
void frmSaveSO::watchKeys()
{
    installEventFilter(this);
    // findChildren() searches all levels but sees only widgets that exist now, hence the second
    // call after loading.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

bool frmSaveSO::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true keeps Escape from also reaching the control that had the focus. Other events
    // go on to the base class.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace Moravel
