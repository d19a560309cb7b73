/*
 * Builds a fixed-size settings dialog with five tabs and carries values between its controls and a
 * shared user profile. The constructor creates the controls, gives them start values and then
 * hooks the keyboard; the owner must hand over a profile before asking for it to be loaded, as
 * loading does nothing without one. OK runs the other way: the fields are checked and copied into
 * the profile, the profile is saved, and the dialog closes only if all of that succeeded. Fonts,
 * isolation level and SQL mode are held in members next to the controls, and those members are
 * what gets saved.
 */
#include "shell/frmuserproperties.h"

#include "shell/common.h"
#include "shell/formregistry.h"
#include "shell/registrysettings.h"
#include "shell/reporter.h"
#include "shell/shellvalues.h"
#include "shell/strings.h"

#include "dblayer/connections.h"
#include "management/session/appmanagement.h"
#include "management/session/globalinfo.h"
#include "management/session/tabletypes.h"
#include "management/session/userprofile.h"
#include "util/errorreporter.h"
#include "util/prompt.h"
#include "util/twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace Moravel {

using namespace TessaryUtil;

namespace {

constexpr char source[] = "Tessary.frmUserProperties";
// The twip places are made for text of this size.
constexpr double layoutPoints = 8.25;
// Labels stop shrinking here. From 8.25 points in steps of 0.25 that is at most seven steps.
constexpr double minimumLabelPoints = 6.5;

// One row of a combo box. The row's position is also its index in the box, so order matters.
struct ListEntry {
    // Shown in the box and also used by entryValue to find the row again, so texts within one
    // table must differ.
    const char* text;
    std::int32_t value;
};

// The list entries in their order, and the value each stands for.
constexpr ListEntry isoLevelEntries[] = {
    {"Not Committed", 1}, {"Committed", 2}, {"Repeatable", 4}, {"Serializable", 8}};
// Position and value are separate things: value 4 is "Oracle" at index 3 here, but "Repeatable" at
// index 2 in the table above.
constexpr ListEntry sqlModeEntries[] = {{"Internal", 1}, {"DB2", 2}, {"Ansi", 3}, {"Oracle", 4}};

// Turns a stored value into a combo box index. A value without a row gives -1, which a combo box
// shows as no selection. The parameter takes tables of exactly four rows, so a table of another
// length does not compile.
int entryIndex(const ListEntry (&entries)[4], std::int32_t value)
{
    for (int index = 0; index < 4; ++index) {
        if (entries[index].value == value)
            return index;
    }
    return -1;
}

// The way back from the shown text to the stored value. The comparison is exact, and a text
// without a row gives the caller's fallback.
std::int32_t entryValue(const ListEntry (&entries)[4], const QString& text, std::int32_t otherwise)
{
    for (const ListEntry& entry : entries) {
        if (text == QLatin1String(entry.text))
            return entry.value;
    }
    return otherwise;
}

using Twips::place;

// Places a control at its twip place at its natural height, and at its
// natural width too when it is given none.
void placeNatural(QWidget* control, int left, int top, int width = 0)
{
    const QSize natural = control->sizeHint();
    // Only the position, and the width if one is given, are taken from the twips; the height of 0
    // is a filler that the next line replaces with the natural height.
    QRect at = Twips::toPixels(left, top, width, 0);
    at.setSize(QSize(width > 0 ? at.width() : natural.width(), natural.height()));
    control->setGeometry(at);
}

// Creates a control with its object name. The parent goes last, as Qt's widget constructors
// expect, and it owns the control, so nobody deletes the result by hand.
template <typename Control, typename... Arguments>
Control* named(QWidget* parent, const char* name, Arguments&&... arguments)
{
    auto* control = new Control(std::forward<Arguments>(arguments)..., parent);
    control->setObjectName(QString::fromLatin1(name));
    return control;
}

QCheckBox* checkBox(QWidget* parent, const char* name, const char* caption, int left, int top)
{
    auto* box = named<QCheckBox>(parent, name, QString::fromLatin1(caption));
    placeNatural(box, left, top);
    return box;
}

// A label that ends before `right` (twips): in a wide font its text gets
// smaller until it fits, rather than running under its field.
QLabel* label(QWidget* parent, const char* name, const char* caption, int left, int top, int right)
{
    auto* text = named<QLabel>(parent, name, QString::fromLatin1(caption));
    // Leaves a gap of 4 pixels before the field. At 15 twips a pixel, a label from 150 to 2460 has
    // 154 pixels and may use 150 of them.
    const int room = Twips::toPixelsX(right - left) - 4;
    QFont font = text->font();
    // Measures again after every step, and stops at the first size that fits or at the smallest
    // size allowed.
    while (QFontMetrics(font).horizontalAdvance(text->text()) > room && font.pointSizeF() > minimumLabelPoints)
        font.setPointSizeF(font.pointSizeF() - 0.25);
    text->setFont(font);
    // Must follow setFont, because the natural size depends on the font just chosen.
    placeNatural(text, left, top);
    // If the text is still too wide at the smallest size, the label is cut to the room so that it
    // does not cover the field.
    text->resize(std::min(text->width(), room), text->height());
    return text;
}

// A maxLength of 0 sets no limit of its own and leaves the line edit's default in force.
QLineEdit* textBox(QWidget* parent, const char* name, int left, int top, int width, int maxLength)
{
    auto* field = named<QLineEdit>(parent, name);
    if (maxLength > 0)
        field->setMaxLength(maxLength);
    placeNatural(field, left, top, width);
    return field;
}

// A frame without caption is a plain box.
QFrame* plainFrame(QWidget* parent, const char* name, int left, int top, int width, int height)
{
    auto* frame = named<QFrame>(parent, name);
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Sunken);
    place(frame, left, top, width, height);
    return frame;
}

QGroupBox* captionedFrame(QWidget* parent, const char* name, const char* caption, int left, int top, int width,
                          int height)
{
    auto* frame = named<QGroupBox>(parent, name, QString::fromLatin1(caption));
    place(frame, left, top, width, height);
    return frame;
}

// The places on a tab count from the tab control's corner, as on the classic
// tab control whose pages share its whole area. Each page holds a canvas in
// that system: it sits at minus the page's offset inside the tab control.
class TabCanvas : public QWidget {
public:
    // The page must already sit inside the tab control, because follow() maps its corner to that
    // control. The page is the canvas's parent and so owns it.
    TabCanvas(QWidget* page, QTabWidget* tabs) : QWidget(page), tabs_(tabs)
    {
        // Qt lays out the page, so its offset and size can change at any time; watching its events
        // keeps the canvas in step.
        page->installEventFilter(this);
        follow();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Show)
            follow();
        // The events are only observed; the page still has to handle them itself.
        return false;
    }

private:
    void follow()
    {
        auto* page = parentWidget();
        // If the page starts at (2, 24) inside the tab control, the canvas goes to (-2, -24), and
        // its own corner falls on that of the tab control. It is as large as the whole control, so
        // places near the lower edge are not cut off by the canvas.
        setGeometry(QRect(-page->mapTo(tabs_, QPoint(0, 0)), tabs_->size()));
    }

    // An ancestor of the canvas, not owned by it.
    QTabWidget* tabs_;
};

// The whole number a field holds, read in the user's locale, a half going to
// the even neighbour; nothing when the text is no number. Beyond 32 bits it
// is an unexpected error.
std::optional<std::int32_t> fieldNumber(const QString& text)
{
    bool read = false;
    // Blanks around the number are ignored. Empty text does not read as a number and so gives
    // nothing rather than zero.
    const double value = QLocale().toDouble(text.trimmed(), &read);
    if (!read || !std::isfinite(value))
        return std::nullopt;
    // So 2.5 becomes 2 and 3.5 becomes 4.
    const double rounded = std::nearbyint(value);  // the default rounding mode ties to even
    // The range is checked after rounding and before the cast, since casting a value outside it is
    // undefined. 2147483647.4 rounds down and passes; 2147483647.5 rounds to 2147483648 and
    // throws.
    if (rounded < double(std::numeric_limits<std::int32_t>::min())
        || rounded > double(std::numeric_limits<std::int32_t>::max()))
        throw RuntimeError(Overflow, QStringLiteral("Overflow"));
    return static_cast<std::int32_t>(rounded);
}

// A limit field keeps digits, separators and every key that types no
// printable character (Backspace, Delete, the control codes of Ctrl+V ...).
bool keptInLimitField(QChar character)
{
    // Separators are let through because fieldNumber reads the text by the user's locale. A minus
    // sign is printable and not in the list, so it cannot be typed.
    return (character >= u'0' && character <= u'9') || character == u',' || character == u'.' || !character.isPrint();
}

// A null source leaves the target font as it was.
void copyFont(const StdFontPtr& from, StdFont& to)
{
    if (from)
        to = *from;
}

std::int32_t wholePoints(const StdFont& font)
{
    // Ties go to the even size: 8.25 gives 8, 8.5 also gives 8, and 9.5 gives 10.
    return static_cast<std::int32_t>(std::nearbyint(font.size()));
}

}  // namespace

frmUserProperties::frmUserProperties(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmUserProperties"));
    setWindowTitle(QString::fromLatin1(settingsCaption));
    QFont layoutFont = font();
    layoutFont.setPointSizeF(layoutPoints);
    // Must come before the controls are created: they inherit this font, and both the label
    // fitting and the natural sizes are measured with it.
    setFont(layoutFont);
    reporter().guard(source, "Form_Load", [&] {
        createControls();
        setInitialContents();
        installKeyPreview();
    });
    loadedForms().load(this);
}

frmUserProperties::~frmUserProperties() = default;

// Creates the tabs first and the two buttons after them, so the keyboard's tab order reaches the
// buttons last.
void frmUserProperties::createControls()
{
    tabUPO_ = named<QTabWidget>(this, "tabUPO");
    // All five tabs show side by side, as on the classic tab control.
    tabUPO_->setUsesScrollButtons(false);
    tabUPO_->tabBar()->setExpanding(true);
    place(tabUPO_, 0, 0, 6855, 3975);
    // Each row ties a page's name and caption to the method that fills it; the order of rows is
    // the order of the tabs.
    const struct {
        const char* name;
        const char* caption;
        void (frmUserProperties::*create)(QWidget*);
    } tabs[] = {{"tabGeneral", "&General", &frmUserProperties::createGeneralTab},
                {"tabResultWindow", "&Result Window", &frmUserProperties::createResultTab},
                {"tabCatalog", "&Zidurar Uredava", &frmUserProperties::createCatalogTab},
                {"tabQueryDialog", "&Query Dialog", &frmUserProperties::createQueryTab},
                {"tabFonts", "&Fonts", &frmUserProperties::createFontsTab}};
    for (const auto& tab : tabs) {
        // Made without a parent, because addTab takes over the page.
        auto* page = new QWidget;
        page->setObjectName(QString::fromLatin1(tab.name));
        // Must happen before the canvas is made below, which needs the page inside the tab control
        // to find its offset.
        tabUPO_->addTab(page, QString::fromLatin1(tab.caption));
        (this->*tab.create)(new TabCanvas(page, tabUPO_));
    }
    tabUPO_->setCurrentIndex(0);

    cmdOK_ = named<QPushButton>(this, "cmdOK", QStringLiteral("&OK"));
    place(cmdOK_, 4155, 4065, 1245, 345);
    cmdOK_->setDefault(true);
    cmdCancel_ = named<QPushButton>(this, "cmdCancel", QStringLiteral("&Cancel"));
    place(cmdCancel_, 5610, 4065, 1245, 345);
    connect(cmdOK_, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel_, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

    // The width is that of the tab control plus a margin of 120 twips, 6975 in all. The height is
    // the lower edge of the buttons plus the same margin, 4530.
    Twips::setFixedSize(this, 6855 + 120, 4065 + 345 + 120);
}

void frmUserProperties::createGeneralTab(QWidget* canvas)
{
    QFrame* frame = plainFrame(canvas, "frmOptions", 225, 700, 6420, 2130);
    chkStorePassword_ = checkBox(frame, "chkStorePassword", "&Store Passwords", 255, 270);
    chkConfirm_ = checkBox(frame, "chkConfirm", "&Confirmation for Saving Tessary Objects", 255, 615);
    chkQBEReadOnly_ = checkBox(frame, "chkQBEReadOnly", "Open &Form Dialog read only", 255, 960);
    chkRemoveFailedConnectionAttempts_ =
        checkBox(frame, "chkRemoveFailedConnectionAttempts",
                 "&Remove Failed Connection Attempts from Recent Session List", 255, 1260);
    chkIdentUpperCase_ = checkBox(frame, "chkIdentUpperCase", "&Identifiers in Create Dialogs Uppercase", 255, 1665);
}

void frmUserProperties::createResultTab(QWidget* canvas)
{
    QFrame* frame = plainFrame(canvas, "frmResult", 240, 480, 6420, 3390);
    label(frame, "lblLimitLongColumns", "Limit for Long Columns (Bytes):", 150, 290, 2460);
    // Ten characters are enough for 2147483647, the largest limit that can be stored. A larger
    // number such as 9999999999 also fits the field and is caught by fieldNumber.
    txtLimitLongCol_ = textBox(frame, "txtLimitLongCol", 2460, 240, 1230, 10);
    label(frame, "lblLimitforZoomWindow", "Limit for Binary Zoom (Bytes):", 150, 640, 2460);
    txtLimitZoom_ = textBox(frame, "txtLimitZoom", 2460, 590, 1230, 10);
    label(frame, "lblRepNullValue", "Representation of Null Value:", 150, 990, 2460);
    txtRepOfNullValue_ = textBox(frame, "txtRepOfNullValue", 2460, 940, 795, 16);
    label(frame, "lblExportSeparator", "Separate Exported Data with:", 150, 1335, 2460);
    // Holds a single character. A tab is chosen through the check box beside it instead.
    txtExportSeparator_ = textBox(frame, "txtExportSeparator", 2460, 1320, 315, 1);
    optTabSeparator_ = checkBox(frame, "optTabSeparator", "Tab Separated", 3000, 1335);
    chkInternalResultMode_ = checkBox(frame, "chkInternalResultMode", "Clipped Result View (Internal Mode)", 150, 1620);
    chkReplaceNonChars_ = checkBox(frame, "chkReplaceNonChars", "Replace Non Chars in Long Columns", 150, 1920);
    chkSepColumnsWithTab_ =
        checkBox(frame, "chkSepColumnsWithTab", "Copy Columns Tab Seperated to Clipboard", 150, 2220);
    chkCopyResultWithHeader_ = checkBox(frame, "chkCopyResultWithHeader", "Copy Result with Column Header", 150, 2520);
    chkAppendExportResult_ = checkBox(frame, "chkAppendExportResult", "Append Exported Data to File ", 150, 2820);
    chkDisplayCharByteAsHex_ =
        checkBox(frame, "chkDisplayCharByteAsHex", "Display Char Byte Column as Hex Values", 150, 3105);
    // While the tab box is ticked, the separator field is greyed out, as its text is not used
    // then.
    connect(optTabSeparator_, &QCheckBox::toggled, txtExportSeparator_, &QWidget::setDisabled);
}

void frmUserProperties::createCatalogTab(QWidget* canvas)
{
    QGroupBox* types = captionedFrame(canvas, "frmSelectedTablesTypes", "&Selected Table Types", 225, 800, 2340, 1965);
    chkTables_ = checkBox(types, "chkTables", "&Table", 120, 315);
    chkViews_ = checkBox(types, "chkViews", "&View", 120, 645);
    chkSynonyms_ = checkBox(types, "chkSynonyms", "&Synonym", 120, 945);
    chkSystem_ = checkBox(types, "chkSystem", "S&ystem", 120, 1275);
    chkResults_ = checkBox(types, "chkResults", "&Result", 120, 1620);
    chkRestoreCM_ = checkBox(canvas, "chkRestoreCM", "&Restore Catalog State", 2760, 900);
    chkFilterUpper_ = checkBox(canvas, "chkFilterUpper", "&Convert Input for Catalog Filter to Uppercase", 2760, 1305);
    label(canvas, "lblRoot", "Path for Local Folder:", 225, 2970, 1830);
    // The folder path is the one field here without a length limit.
    txtLocalRoot_ = textBox(canvas, "txtLocalRoot", 1830, 2925, 2985, 0);
}

void frmUserProperties::createQueryTab(QWidget* canvas)
{
    QFrame* query = plainFrame(canvas, "frQueryDialog", 225, 700, 6420, 1455);
    label(query, "lblIsoLevel", "Isolation Level:", 195, 405, 1635);
    lstIsolationlevel_ = named<QComboBox>(query, "lstIsolationlevel");
    lstIsolationlevel_->setToolTip(QStringLiteral("Isolation Level"));
    placeNatural(lstIsolationlevel_, 1635, 405, 1815);
    label(query, "lblSQLModes", "SQL Mode", 195, 885, 1635);
    lstSQLMode_ = named<QComboBox>(query, "lstSQLMode");
    lstSQLMode_->setToolTip(QStringLiteral("SQL Mode"));
    placeNatural(lstSQLMode_, 1635, 885, 1815);
    // Filled straight from the table, so that the index from entryIndex selects the matching row.
    for (const ListEntry& entry : sqlModeEntries)
        lstSQLMode_->addItem(QString::fromLatin1(entry.text));
    for (const ListEntry& entry : isoLevelEntries)
        lstIsolationlevel_->addItem(QString::fromLatin1(entry.text));
    // The activated signal comes only from a choice by the user. Setting the index in code, as
    // setIsoLevel does, does not call the handler back.
    connect(lstIsolationlevel_, &QComboBox::activated, this, [this] { lstIsolationlevel_Click(); });
    connect(lstSQLMode_, &QComboBox::activated, this, [this] { lstSQLMode_Click(); });

    QFrame* execute = plainFrame(canvas, "frmExecute", 225, 2220, 6420, 1215);
    chkExecuteAsync_ = checkBox(execute, "chkExecuteAsync", "Execute Statements Asynchronously", 240, 240);
    label(execute, "lblAsyncExecuteWait", "During Asynchronous Execution Wait (ms):", 240, 720, 3360);
    // Four characters keep the wait at 9999 ms or less.
    txtAsyncExecuteWait_ = textBox(execute, "txtAsyncExecuteWait", 3360, 670, 735, 4);
    // The wait time can only be edited while asynchronous execution is ticked.
    connect(chkExecuteAsync_, &QCheckBox::toggled, txtAsyncExecuteWait_, &QWidget::setEnabled);
}

void frmUserProperties::createFontsTab(QWidget* canvas)
{
    QGroupBox* fonts = captionedFrame(canvas, "frmFonts", "Fonts", 240, 720, 6375, 2415);
    const struct {
        const char* name;
        const char* caption;
        int top;
        void (frmUserProperties::*click)();
    } buttons[] = {{"cmdTessaryFont", "&Tessary Font", 360, &frmUserProperties::cmdTessaryFont_Click},
                   {"cmdSQLDialogFont", "SQL &Dialog Font", 840, &frmUserProperties::cmdSQLDialogFont_Click},
                   {"cmdResultWindowFont", "&Result Window Font", 1320, &frmUserProperties::cmdResultWindowFont_Click},
                   {"cmdStatusWindowFont", "Status &Window Font", 1800,
                    &frmUserProperties::cmdStatusWindowFont_Click}};
    for (const auto& button : buttons) {
        auto* push = named<QPushButton>(fonts, button.name, QString::fromLatin1(button.caption));
        // Otherwise a font button with the focus would become the default button and take the
        // Enter key away from OK.
        push->setAutoDefault(false);
        place(push, 240, button.top, 2055, 375);
        // The member pointer is copied into the handler, because the table of buttons is gone once
        // this method returns.
        connect(push, &QPushButton::clicked, this, [this, click = button.click] { (this->*click)(); });
    }
}

// These values stay on show if loadUserProfile finds no profile or stops early.
void frmUserProperties::setInitialContents()
{
    txtLimitLongCol_->setText(QStringLiteral("16"));
    txtLimitZoom_->setText(QStringLiteral("1048576"));
    txtRepOfNullValue_->setText(QStringLiteral("?"));
    txtAsyncExecuteWait_->setText(QStringLiteral("1"));
    txtLocalRoot_->setText(QStringLiteral("c:/temp"));
    // The box is created unticked while the wait field is enabled; ticking it brings the two into
    // line.
    chkExecuteAsync_->setChecked(true);
    // A combo box selects its first row as soon as rows are added. Clearing that shows no choice
    // until setIsoLevel and setSqlMode supply one.
    lstIsolationlevel_->setCurrentIndex(-1);
    lstSQLMode_->setCurrentIndex(-1);
}

void frmUserProperties::installKeyPreview()
{
    installEventFilter(this);
    // Finds only children that exist already, nested ones included, so this has to run after
    // createControls. A control added later would need the filter installed separately.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

// Sees key presses before the control that has the focus does. Returning true swallows the key,
// and anything else takes the normal path.
bool frmUserProperties::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Caught here so that Escape closes the dialog whichever control has the focus.
    if (key->key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    if (key->key() == Qt::Key_F1) {
        showHelp(QString::fromLatin1(helpTopic));
        return true;
    }
    // Keys such as the arrows carry no text and pass. Only typed keys come by here; pasted text is
    // judged later by amount().
    if ((watched == txtLimitLongCol_ || watched == txtLimitZoom_) && !key->text().isEmpty()
        && !keptInLimitField(key->text().front()))
        return true;
    return QDialog::eventFilter(watched, event);
}

// Keeps a share of the profile but does not fill the controls; that is left to loadUserProfile. A
// null profile is accepted and makes loading and saving do nothing.
void frmUserProperties::setUserProfile(std::shared_ptr<TessaryMan::UserProfile> profile)
{
    reporter().guard(source, "P_SET userProfile", [&] {
        userProfile_ = std::move(profile);
        if (!userProfile_)
            return;
        // Only the two fields for free text take on the user's font, and only if the profile has
        // one.
        if (const StdFontPtr font = userProfile_->getUserStdFont()) {
            txtLocalRoot_->setFont(font->toQFont());
            txtRepOfNullValue_->setFont(font->toQFont());
        }
    });
}

void frmUserProperties::loadUserProfile()
{
    reporter().guard(source, "loadUserProfile", [&] {
        if (!userProfile_)
            return;
        // While a session is connected, its own profile must be saved with success before anything
        // is read; if that fails, the controls keep what they show. The connection is only asked
        // for when a session exists.
        const auto& session = shell().sessionGlobalInfo;
        if (session && session->conMan()->isConnected() && !session->userProfile()->saveUserProfileInReg())
            return;
        TessaryMan::UserProfile& profile = *userProfile_;
        // Refreshes the profile first, so that the lines below show stored values and not older
        // ones in memory.
        profile.loadUserProfileFromReg(false);

        chkStorePassword_->setChecked(profile.storePassword());
        chkConfirm_->setChecked(profile.confirmation());
        chkQBEReadOnly_->setChecked(profile.qbeReadOnly());
        // The box means the opposite of the profile's flag: case-sensitive identifiers show as an
        // unticked box. getCatalogOptions turns it round again.
        chkIdentUpperCase_->setChecked(!profile.identifiersCaseSensitiv());
        chkInternalResultMode_->setChecked(profile.clippedResultView());
        chkReplaceNonChars_->setChecked(profile.replaceNonCharsInLongColumns());
        chkSepColumnsWithTab_->setChecked(profile.copyColumsTabSep());
        chkCopyResultWithHeader_->setChecked(profile.copyResultWithHeader());
        chkAppendExportResult_->setChecked(profile.appendExportResult());
        chkDisplayCharByteAsHex_->setChecked(profile.displayCharByteAsHex());
        const auto types = profile.selectTableTypes();
        chkTables_->setChecked(types->table());
        chkViews_->setChecked(types->view());
        chkSynonyms_->setChecked(types->synonym());
        chkSystem_->setChecked(types->system());
        chkResults_->setChecked(types->result());
        chkRestoreCM_->setChecked(profile.restoreCatalogState());
        chkFilterUpper_->setChecked(profile.cmFilterInputUpper());
        chkExecuteAsync_->setChecked(profile.asyncExecute());

        txtRepOfNullValue_->setText(profile.repOfNullValue().trimmed());
        txtLimitLongCol_->setText(QString::number(profile.limitForLongColumn()));
        txtLimitZoom_->setText(QString::number(profile.limitForZoom()));
        txtAsyncExecuteWait_->setText(QString::number(profile.asyncExecuteWaitTime()));

        // A tab would be invisible in the field, so it shows as a ticked box and an empty field.
        // Any other separator, such as ";", shows as text with the box unticked.
        const bool tab = profile.exportSeparator() == QLatin1String("\t");
        txtExportSeparator_->setText(tab ? QString() : profile.exportSeparator());
        optTabSeparator_->setChecked(tab);

        // The dialog works on copies of the fonts. Choosing a font changes only the copy, and the
        // profile receives it when OK is pressed.
        copyFont(profile.getUserStdFont(), applicationFont_);
        copyFont(profile.getSQLDialogStdFont(), sqlDialogFont_);
        copyFont(profile.getStatusStdFont(), statusWindowFont_);
        copyFont(profile.getReportStdFont(), resultWindowFont_);

        QString root = profile.localRoot();
        // Works on a local string, and the field shows whatever the check leaves in it.
        checkLocalRoot(root);
        txtLocalRoot_->setText(root);

        loadRemoveFailedConnects();
    });
}

// The level is kept even if no row stands for it. A level of 3 shows an empty selection, yet
// isoLevel_ stays 3 and is saved as 3 unless the user picks a row.
void frmUserProperties::setIsoLevel(std::int32_t level)
{
    isoLevel_ = level;
    lstIsolationlevel_->setCurrentIndex(entryIndex(isoLevelEntries, level));
}

// Works as setIsoLevel does: mode 2 selects index 1, "DB2", and an unlisted mode is kept without a
// selection.
void frmUserProperties::setSqlMode(std::int32_t mode)
{
    sqlMode_ = mode;
    lstSQLMode_->setCurrentIndex(entryIndex(sqlModeEntries, mode));
}

// Only locks the two lists against changes; their values are still written when OK is pressed.
void frmUserProperties::setPropertiesEnabled(bool enabled)
{
    lstIsolationlevel_->setEnabled(enabled);
    lstSQLMode_->setEnabled(enabled);
}

void frmUserProperties::lstIsolationlevel_Click()
{
    const QString text = lstIsolationlevel_->currentText();
    // An empty selection leaves the level as it was set. The fallback of 2 is the value of
    // "Committed".
    if (!text.isEmpty())
        isoLevel_ = entryValue(isoLevelEntries, text, 2);
}

void frmUserProperties::lstSQLMode_Click()
{
    const QString text = lstSQLMode_->currentText();
    // Here the fallback of 1 is the value of "Internal".
    if (!text.isEmpty())
        sqlMode_ = entryValue(sqlModeEntries, text, 1);
}

void frmUserProperties::cmdOK_Click()
{
    reporter().guard(source, "cmdOK_Click", [&] {
        // The outcome is kept in ok_. If a field was refused or saving failed, the dialog stays
        // open and the user can correct the entry.
        ok_ = saveUserProfile();
        if (ok_)
            accept();
    });
}

void frmUserProperties::cmdCancel_Click()
{
    ok_ = false;
    reject();
}

void frmUserProperties::cmdTessaryFont_Click()
{
    chooseFont(applicationFont_);
}

void frmUserProperties::cmdSQLDialogFont_Click()
{
    chooseFont(sqlDialogFont_);
}

void frmUserProperties::cmdResultWindowFont_Click()
{
    chooseFont(resultWindowFont_);
}

void frmUserProperties::cmdStatusWindowFont_Click()
{
    chooseFont(statusWindowFont_);
}

// Shared by the four font buttons; the reference decides which copy is changed. Cancelling the
// font dialog leaves it untouched.
void frmUserProperties::chooseFont(StdFont& font)
{
    reporter().guard(source, "chooseFont", [&] {
        const std::optional<QFont> chosen = prompt().chooseFont(font.toQFont(), QStringLiteral("Font"));
        if (!chosen)
            return;
        font.setName(chosen->family());
        font.setBold(chosen->bold());
        font.setItalic(chosen->italic());
        // Qt reports -1 for a font whose size is given in pixels; the old size is kept then.
        if (chosen->pointSizeF() > 0)
            font.setSize(chosen->pointSizeF());
        font.setStrikethrough(chosen->strikeOut());
        font.setUnderline(chosen->underline());
    });
}

// Tells the user, empties the field and leads them back to it. An emptied number field counts as
// missing at the next OK, so amount() then uses its default.
void frmUserProperties::refuse(QLineEdit& field)
{
    messageBox(QString::fromLatin1(validValueText), PromptButtons::Ok, PromptIcon::Critical);
    field.clear();
    // The field may sit on another tab than the one in front.
    for (int index = 0; index < tabUPO_->count(); ++index) {
        // The field sits several levels below its page, inside a frame and a canvas, so the test
        // asks for any ancestor and not for the direct parent.
        if (tabUPO_->widget(index)->isAncestorOf(&field))
            tabUPO_->setCurrentIndex(index);
    }
    // The focus is set last, because the field is not visible until its tab is in front.
    if (field.isVisible())
        field.setFocus();
}

bool frmUserProperties::getUserProfileDialogOptions()
{
    return reporter().guard(source, "getUserProfileDialogOptions", [&] {
        if (!userProfile_)
            return false;
        TessaryMan::UserProfile& profile = *userProfile_;
        // Stops at the first field that is refused, so the user sees one message at a time.
        if (!getResultOptions(profile) || !getCatalogOptions(profile))
            return false;
        // These two steps refuse nothing and therefore run only after every checked field has
        // passed.
        getWindowOptions(profile);
        setRemoveFailedCon();
        return true;
    }, false);
}

// Reads a field as a whole number of zero or more. Text that is no number, an empty field
// included, gives the default, while -5 is refused and gives nothing back. A value of -0.4 rounds
// to zero and passes.
std::optional<std::int32_t> frmUserProperties::amount(QLineEdit& field, std::int32_t otherwise)
{
    // A negative amount is refused like a missing value: the wait time is
    // slept between polls and the limits are amounts of data.
    const std::int32_t value = fieldNumber(field.text()).value_or(otherwise);
    if (value >= 0)
        return value;
    refuse(field);
    return std::nullopt;
}

bool frmUserProperties::getResultOptions(TessaryMan::UserProfile& profile)
{
    profile.setStorePassword(chkStorePassword_->isChecked());
    profile.setConfirmation(chkConfirm_->isChecked());
    profile.setQbeReadOnly(chkQBEReadOnly_->isChecked());
    profile.setReplaceNonCharsInLongColumns(chkReplaceNonChars_->isChecked());
    profile.setClippedResultView(chkInternalResultMode_->isChecked());

    const QString nullText = txtRepOfNullValue_->text().trimmed();
    // A null value needs some visible text, so a blank field is refused rather than replaced by a
    // default.
    if (nullText.isEmpty()) {
        refuse(*txtRepOfNullValue_);
        return false;
    }
    profile.setRepOfNullValue(nullText);

    // An empty field counts as 1024 here, which is not the 16 that the field starts with.
    const auto longColumn = amount(*txtLimitLongCol_, 1024);
    // Tests whether there is a value at all, not whether it is zero; a limit of 0 is accepted and
    // stored.
    if (!longColumn)
        return false;
    profile.setLimitForLongColumn(*longColumn);
    const auto zoom = amount(*txtLimitZoom_, 1048576);
    if (!zoom)
        return false;
    profile.setLimitForZoom(*zoom);

    profile.setAppendExportResult(chkAppendExportResult_->isChecked());

    // The box takes precedence over the field, whose text is not looked at while the box is
    // ticked.
    if (optTabSeparator_->isChecked()) {
        profile.setExportSeparator(QStringLiteral("\t"));
    } else if (!txtExportSeparator_->text().trimmed().isEmpty()) {
        // Trimming serves only to detect a blank field; the text is stored as typed. A single
        // space therefore counts as blank and is refused.
        profile.setExportSeparator(txtExportSeparator_->text());
    } else {
        refuse(*txtExportSeparator_);
        return false;
    }
    return true;
}

// Goes beyond the catalog tab: it also collects the clipboard options, the uppercase option and
// the asynchronous execution settings from other tabs.
bool frmUserProperties::getCatalogOptions(TessaryMan::UserProfile& profile)
{
    const auto types = profile.selectTableTypes();
    types->setSystem(chkSystem_->isChecked());
    types->setTable(chkTables_->isChecked());
    types->setView(chkViews_->isChecked());
    types->setSynonym(chkSynonyms_->isChecked());
    types->setResult(chkResults_->isChecked());

    profile.setRestoreCatalogState(chkRestoreCM_->isChecked());
    profile.setCmFilterInputUpper(chkFilterUpper_->isChecked());
    profile.setCopyColumsTabSep(chkSepColumnsWithTab_->isChecked());
    profile.setIdentifiersCaseSensitiv(!chkIdentUpperCase_->isChecked());
    profile.setCopyResultWithHeader(chkCopyResultWithHeader_->isChecked());
    profile.setAsyncExecute(chkExecuteAsync_->isChecked());

    // Checked even when asynchronous execution is off and the field is greyed out, so the stored
    // wait time is valid in either case.
    const auto wait = amount(*txtAsyncExecuteWait_, 1);
    if (!wait)
        return false;
    profile.setAsyncExecuteWaitTime(*wait);

    profile.setDisplayCharByteAsHex(chkDisplayCharByteAsHex_->isChecked());
    return true;
}

void frmUserProperties::getWindowOptions(TessaryMan::UserProfile& profile)
{
    const auto windows = profile.appManagment();
    // Taken from the members and not from the lists, so that a value without a row in its list
    // survives.
    windows->setSqlMode(sqlMode_);
    windows->setIsoLevel(isoLevel_);

    // The four font setters share one signature, so a pointer to the setter lets one piece of code
    // spread a font into its arguments. The size goes in as whole points, because the setters take
    // an integer.
    const auto set = [&](bool (TessaryMan::UserProfile::*setter)(const QString&, bool, bool, std::int32_t, bool, bool),
                         const StdFont& font) {
        (profile.*setter)(font.name(), font.bold(), font.italic(), wholePoints(font), font.strikethrough(),
                          font.underline());
    };
    set(&TessaryMan::UserProfile::setUserFont, applicationFont_);
    set(&TessaryMan::UserProfile::setReportFont, resultWindowFont_);
    set(&TessaryMan::UserProfile::setStatusFont, statusWindowFont_);
    set(&TessaryMan::UserProfile::setSQLDialogFont, sqlDialogFont_);

    QString root;
    // The slashes are changed before the path is checked, so the check and the profile both get
    // the form with forward slashes.
    changeBackSlashToSlash(txtLocalRoot_->text(), root);
    checkLocalRoot(root);
    profile.setLocalRoot(root);
}

bool frmUserProperties::saveUserProfile()
{
    return reporter().guard(source, "saveUserProfile", [&] {
        // The order matters: getUserProfileDialogOptions returns false without a profile, so the
        // pointer is used only when there is one. Nothing is saved when a field was refused.
        return getUserProfileDialogOptions() && userProfile_->saveUserProfileInReg();
    }, false);
}

void frmUserProperties::loadRemoveFailedConnects()
{
    // This option is read through a function of its own and not from the user profile.
    if (removeFailedConnectAttempts())
        chkRemoveFailedConnectionAttempts_->setChecked(true);
}

void frmUserProperties::setRemoveFailedCon()
{
    // Written on its own for the same reason, once the fields of the dialog have passed their
    // checks.
    setRemoveFailedConnectAttempts(chkRemoveFailedConnectionAttempts_->isChecked());
}

}  // namespace Moravel
