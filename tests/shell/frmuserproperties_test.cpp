/*
 * Drives the Settings dialog through its own widgets and compares three things: what the controls
 * show, what OK puts into the running profile, and what reaches the settings file. The
 * SettingsDialog fixture opens a dialog on the session's profile, a scripted prompt answers
 * message boxes and font choosers, and the two helpers at the top read the file back without going
 * through that profile. ShowSettings extends the fixture to run the same dialog from a main
 * window's menu action. The lookup helpers search the fixture's current dialog, so a test has to
 * create one before it uses them.
 */
#include "shell/common.h"
#include "shell/formregistry.h"
#include "shell/frmmain.h"
#include "shell/frmuserproperties.h"
#include "shell/htmlhelp.h"
#include "shell/registrysettings.h"
#include "shell/shellvalues.h"
#include "shell/strings.h"

#include "fakes.h"
#include "recordingfakes.h"
#include "shellscope.h"
#include "management/session/appmanagement.h"
#include "management/session/globalinfo.h"
#include "management/session/tabletypes.h"
#include "management/session/userprofile.h"
#include "util/errorreporter.h"
#include "util/functions.h"
#include "util/prompt.h"
#include "util/registry.h"
#include "util/twips.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace Moravel;
using namespace TessaryUtil;
using TessaryMan::UserProfile;

namespace {

// The stored RemFailedCon text, or a null string when there is none.
QString storedRemFailedCon()
{
    Registry registry;
    // A missing key is an expected answer here, so error display is switched off before the key is
    // opened.
    registry.setShowErrors(false);
    const QString path = Functions::getRegBasicKey() + QString::fromLatin1(remFailedConKey);
    std::int32_t key = 0;
    if (!registry.openKey(HKEY_CURRENT_USER, path, KEY_QUERY_VALUE, key))
        return {};
    QString value;
    std::int32_t length = 64;
    const bool read = registry.queryValueString(key, QStringLiteral("RemFailedCon"), value, length);
    registry.closeKey(path, key);
    // A failed read gives a null string, not an empty one, so a caller can tell a missing value
    // from a stored empty text with isNull.
    return read ? value : QString();
}

// The profile as the settings file holds it.
std::unique_ptr<UserProfile> storedProfile()
{
    // A new object is filled for each call, so a check on it speaks about the file and not about
    // the profile the session is running with.
    auto profile = std::make_unique<UserProfile>();
    profile->loadUserProfileFromReg(false);
    return profile;
}

// A Settings dialog on the session's profile, on a fresh settings file, in
// the C locale.
class SettingsDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tests type and compare number texts such as 2.5, so the default locale is pinned and
        // the decimal point does not depend on the machine.
        QLocale::setDefault(QLocale::c());
    }
    void TearDown() override
    {
        // The dialog goes first, while the C locale is still the default and the session and the
        // prompt still exist.
        dialog.reset();
        QLocale::setDefault(QLocale::system());
    }

    // Looked up on each call, because a test may call createGlobalInfo in between and a pointer
    // kept from before could then belong to the earlier session info.
    static std::shared_ptr<UserProfile> profile() { return shell().sessionGlobalInfo->userProfile(); }

    // The dialog as showSettings leaves it before it shows, shown and active.
    frmUserProperties& opened()
    {
        // A second call constructs the new dialog and then destroys the old one, so a reference
        // returned by an earlier call dangles afterwards.
        dialog = std::make_unique<frmUserProperties>();
        dialog->setUserProfile(profile());
        // The profile has to be set before this call, which fills the controls from it.
        dialog->loadUserProfile();
        // Mode and level are handed over apart from the profile. Tests that need other numbers set
        // them again after opened() returns.
        dialog->setSqlMode(1);
        dialog->setIsoLevel(2);
        dialog->show();
        dialog->activateWindow();
        // Focus checks need an active window, so the wait comes before a test touches the
        // controls.
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        return *dialog;
    }

    // Looks a child up by object name and type; with the default QWidget the name alone decides. A
    // missing name or a wrong type records a failure that names the control, and the result is
    // null.
    template <typename Control = QWidget>
    Control* part(const char* name) const
    {
        auto* control = dialog->findChild<Control*>(QString::fromLatin1(name));
        EXPECT_TRUE(control) << name;
        return control;
    }
    QLineEdit* field(const char* name) const { return part<QLineEdit>(name); }
    QCheckBox* box(const char* name) const { return part<QCheckBox>(name); }

    // The last message asked, "" for none.
    QString lastMessage() const
    {
        for (auto record = prompt.records().crbegin(); record != prompt.records().crend(); ++record) {
            if (record->kind == PromptKind::Message)
                return record->text;
        }
        return {};
    }

    // Members are destroyed in reverse order, so the prompt outlives the session and the dialog,
    // and a message raised while they are torn down still meets the script.
    ScopedScriptedPrompt prompt;
    ShellTest::ShellScope shellScope;
    std::unique_ptr<frmUserProperties> dialog;
};

TEST_F(SettingsDialog, ANewDialogShowsItsInitialContentsAtTheClassicPlaces)
{
    // Built directly and not through opened(), so no profile has been loaded and the texts below
    // are the dialog's own. The long column limit shows 16 here, for example, while a profile
    // without stored values has 1024.
    dialog = std::make_unique<frmUserProperties>();
    EXPECT_EQ(dialog->windowTitle(), "Settings");
    EXPECT_TRUE(loadedForms().isLoaded(dialog.get()));
    const struct {
        const char* name;
        const char* text;
    } texts[] = {{"txtLimitLongCol", "16"},
                 {"txtLimitZoom", "1048576"},
                 {"txtRepOfNullValue", "?"},
                 {"txtAsyncExecuteWait", "1"},
                 {"txtLocalRoot", "c:/temp"},
                 {"txtExportSeparator", ""}};
    for (const auto& t : texts)
        EXPECT_EQ(field(t.name)->text(), t.text) << t.name;
    // The name comparison yields the expected state: true for chkExecuteAsync, false for the other
    // boxes.
    for (QCheckBox* check : dialog->findChildren<QCheckBox*>())
        EXPECT_EQ(check->isChecked(), check->objectName() == "chkExecuteAsync") << check->objectName().toStdString();
    // Index -1 means that nothing is selected: the mode list has its four entries, but no mode has
    // been set yet.
    EXPECT_EQ(part<QComboBox>("lstSQLMode")->currentIndex(), -1);
    EXPECT_EQ(part<QComboBox>("lstIsolationlevel")->currentIndex(), -1);
    EXPECT_EQ(part<QComboBox>("lstSQLMode")->count(), 4);

    auto* tabs = part<QTabWidget>("tabUPO");
    QStringList captions;
    for (int index = 0; index < tabs->count(); ++index)
        captions << tabs->tabText(index);
    EXPECT_EQ(captions, QStringList({"&General", "&Result Window", "&Zidurar Uredava", "&Query Dialog", "&Fonts"}));
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_TRUE(part<QPushButton>("cmdOK")->isDefault());

    dialog->show();
    // Geometry is read only once the window is exposed, since Qt may settle layouts as late as the
    // first show.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    // Places on a tab count from the tab control, places in a frame from
    // the frame.
    const struct {
        const char* name;
        int tab;
        QRect twips;  // left, top, width (0: not given), height (0: not given)
        bool fromTabs;
    } places[] = {{"tabUPO", 0, {0, 0, 6855, 3975}, false},
                  {"cmdOK", 0, {4155, 4065, 1245, 345}, false},
                  {"cmdCancel", 0, {5610, 4065, 1245, 345}, false},
                  {"frmOptions", 0, {225, 700, 6420, 2130}, true},
                  {"chkRemoveFailedConnectionAttempts", 0, {255, 1260, 0, 0}, false},
                  {"frmResult", 1, {240, 480, 6420, 3390}, true},
                  {"txtLimitLongCol", 1, {2460, 240, 1230, 0}, false},
                  {"txtExportSeparator", 1, {2460, 1320, 315, 0}, false},
                  {"frmSelectedTablesTypes", 2, {225, 800, 2340, 1965}, true},
                  {"chkResults", 2, {120, 1620, 0, 0}, false},
                  {"txtLocalRoot", 2, {1830, 2925, 2985, 0}, true},
                  {"lstSQLMode", 3, {1635, 885, 1815, 0}, false},
                  {"frmExecute", 3, {225, 2220, 6420, 1215}, true},
                  {"cmdStatusWindowFont", 4, {240, 1800, 2055, 375}, false}};
    for (const auto& p : places) {
        // The control's own page is brought to the front first, because a page that has not been
        // shown may not have its final layout yet.
        tabs->setCurrentIndex(p.tab);
        QWidget* control = part(p.name);
        const QPoint at = p.fromTabs ? control->mapTo(tabs, QPoint(0, 0)) : control->pos();
        // The table is in twips and the widgets are in pixels. At 96 dots per inch 15 twips make a
        // pixel, so the left edge of cmdOK, 4155, corresponds to pixel 277 and its top, 4065, to
        // pixel 271.
        EXPECT_EQ(at, QPoint(Twips::toPixelsX(p.twips.left()), Twips::toPixelsY(p.twips.top()))) << p.name;
        if (p.twips.width() > 0) {
            EXPECT_EQ(control->width(), Twips::toPixelsX(p.twips.width())) << p.name;
        }
        if (p.twips.height() > 0) {
            EXPECT_EQ(control->height(), Twips::toPixelsY(p.twips.height())) << p.name;
        }
    }
}

TEST_F(SettingsDialog, AStoredProfileFillsEveryControlAndTheCoupledFieldsFollowTheirBoxes)
{
    {
        // This object is separate from the session's profile and gone before the dialog opens, so
        // its values can reach the controls only by way of the settings file.
        UserProfile stored;
        stored.setStorePassword(true);
        stored.setConfirmation(false);
        stored.setQbeReadOnly(false);
        stored.setIdentifiersCaseSensitiv(false);
        stored.setClippedResultView(false);
        stored.setReplaceNonCharsInLongColumns(true);
        stored.setCopyColumsTabSep(true);
        stored.setCopyResultWithHeader(true);
        stored.setAppendExportResult(true);
        stored.setDisplayCharByteAsHex(false);
        stored.selectTableTypes()->setSystem(false);
        stored.selectTableTypes()->setResult(true);
        stored.setRestoreCatalogState(false);
        stored.setCmFilterInputUpper(false);
        stored.setAsyncExecute(false);
        stored.setRepOfNullValue("NULL");
        stored.setLimitForLongColumn(4096);
        stored.setLimitForZoom(77);
        stored.setAsyncExecuteWaitTime(25);
        stored.setExportSeparator("\t");
        stored.setLocalRoot("/srv/objects");
        stored.setUserFont("DejaVu Serif", true, false, 11, false, true);
        ASSERT_TRUE(stored.saveUserProfileInReg());
    }
    opened();
    // Not all boxes copy a stored flag as it is. chkIdentUpperCase shows the reverse of
    // identifiersCaseSensitiv, so a stored false ticks it. optTabSeparator is ticked because the
    // stored separator is a tab. The boxes for tables, views and synonyms show profile defaults,
    // and chkRemoveFailedConnectionAttempts is ticked although nothing is stored for it.
    const struct {
        const char* name;
        bool checked;
    } boxes[] = {{"chkStorePassword", true},       {"chkConfirm", false},           {"chkQBEReadOnly", false},
                 {"chkIdentUpperCase", true},      {"chkInternalResultMode", false}, {"chkReplaceNonChars", true},
                 {"chkSepColumnsWithTab", true},   {"chkCopyResultWithHeader", true}, {"chkAppendExportResult", true},
                 {"chkDisplayCharByteAsHex", false}, {"chkTables", true},            {"chkViews", true},
                 {"chkSynonyms", true},            {"chkSystem", false},            {"chkResults", true},
                 {"chkRestoreCM", false},          {"chkFilterUpper", false},       {"chkExecuteAsync", false},
                 {"optTabSeparator", true},        {"chkRemoveFailedConnectionAttempts", true}};
    for (const auto& b : boxes)
        EXPECT_EQ(box(b.name)->isChecked(), b.checked) << b.name;
    EXPECT_EQ(field("txtRepOfNullValue")->text(), "NULL");
    EXPECT_EQ(field("txtLimitLongCol")->text(), "4096");
    EXPECT_EQ(field("txtLimitZoom")->text(), "77");
    EXPECT_EQ(field("txtAsyncExecuteWait")->text(), "25");
    EXPECT_EQ(field("txtLocalRoot")->text(), "/srv/objects");
    // A tab separator is expressed by the ticked box alone; the text field stays empty instead of
    // holding an invisible character.
    EXPECT_EQ(field("txtExportSeparator")->text(), "");
    EXPECT_EQ(dialog->applicationFont().name(), "DejaVu Serif");
    EXPECT_TRUE(dialog->applicationFont().bold());

    // The separator field is off while "Tab Separated" is ticked, the wait
    // field while asynchronous execution is off.
    EXPECT_FALSE(field("txtExportSeparator")->isEnabled());
    EXPECT_FALSE(field("txtAsyncExecuteWait")->isEnabled());
    // Both clicks reverse the loaded state: tab separation goes off and asynchronous execution
    // comes on. The fields must follow at once, without the profile being loaded again.
    box("optTabSeparator")->click();
    box("chkExecuteAsync")->click();
    EXPECT_TRUE(field("txtExportSeparator")->isEnabled());
    EXPECT_TRUE(field("txtAsyncExecuteWait")->isEnabled());
}

TEST_F(SettingsDialog, OkChecksAndReadsEveryField)
{
    // Stored means that OK closes the dialog and writes the file. Refused means one critical
    // message, with the field emptied and focused and the dialog still open. Unexpected means that
    // reading the field raised an error which ErrorReporter shows; the dialog stays open then too.
    enum Outcome { Stored, Refused, Unexpected };
    using Value = std::function<QVariant(const UserProfile&)>;
    // These readers return QVariant so that texts and numbers can share one column of expected
    // values.
    const Value nullText = [](const UserProfile& p) { return p.repOfNullValue(); };
    const Value separator = [](const UserProfile& p) { return p.exportSeparator(); };
    const Value longColumn = [](const UserProfile& p) { return p.limitForLongColumn(); };
    const Value zoom = [](const UserProfile& p) { return p.limitForZoom(); };
    const Value wait = [](const UserProfile& p) { return p.asyncExecuteWaitTime(); };
    // Texts are trimmed, so " x " is stored as x and blanks alone are refused. Halves round to the
    // even neighbour: 2.5 gives 2 and 3.5 gives 4. Text that is no number falls back to the
    // default, 1024 or 1048576, while 0 is kept. A negative number is refused, and 99999999999,
    // more than 32 bits can hold, ends in the error report. With tab separation on, a typed
    // semicolon is ignored and a tab is stored.
    const struct {
        const char* field;
        QString text;
        bool tabSeparated;
        Outcome outcome;
        Value value;
        QVariant expected;
    } cases[] = {
        {"txtRepOfNullValue", "   ", false, Refused, nullText, "?"},
        {"txtRepOfNullValue", " x ", false, Stored, nullText, "x"},
        {"txtExportSeparator", " ", false, Refused, separator, "\t"},
        {"txtExportSeparator", ";", false, Stored, separator, ";"},
        {"txtExportSeparator", ";", true, Stored, separator, "\t"},
        {"txtLimitLongCol", "2048", true, Stored, longColumn, 2048},
        {"txtLimitLongCol", "2.5", true, Stored, longColumn, 2},
        {"txtLimitLongCol", "3.5", true, Stored, longColumn, 4},
        {"txtLimitLongCol", "abc", true, Stored, longColumn, 1024},
        {"txtLimitLongCol", "0", true, Stored, longColumn, 0},
        {"txtLimitZoom", "abc", true, Stored, zoom, 1048576},
        {"txtLimitZoom", "99999999999", true, Unexpected, zoom, 1048576},
        {"txtLimitLongCol", "-5", true, Refused, longColumn, 1024},
        {"txtAsyncExecuteWait", "", true, Stored, wait, 1},
        {"txtAsyncExecuteWait", "-5", true, Refused, wait, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " \"" + c.text.toStdString() + "\"");
        // The file is removed before the session info is made anew, so that each row begins with
        // defaults. That is why the rows that are not stored expect a default in the file, such as
        // 1024.
        QFile::remove(qEnvironmentVariable("TESSARY_REGISTRY"));
        createGlobalInfo();
        prompt.clear();
        opened();
        box("optTabSeparator")->setChecked(c.tabSeparated);
        // With tab separation off an empty separator is itself refused, which would spoil a row
        // about another field, such as " x " for the null text. The comma prevents that; in the
        // separator rows the next line overwrites it.
        field("txtExportSeparator")->setText(",");
        field(c.field)->setText(c.text);  // as pasted: no key filter
        dialog->cmdOK_Click();

        EXPECT_EQ(dialog->ok(), c.outcome == Stored);
        EXPECT_EQ(dialog->isVisible(), c.outcome != Stored);
        switch (c.outcome) {
        case Stored:
            EXPECT_TRUE(prompt.records().isEmpty());
            EXPECT_EQ(c.value(*storedProfile()), c.expected);
            break;
        case Refused:
            // Asserted and not merely expected, because first() on an empty list is not allowed.
            ASSERT_EQ(prompt.records().size(), 1);
            EXPECT_EQ(prompt.records().first().text, "Please enter a valid value.");
            EXPECT_EQ(prompt.records().first().icon, PromptIcon::Critical);
            EXPECT_EQ(field(c.field)->text(), "");
            // A field on a hidden tab page cannot hold the focus, so this also shows that the
            // field's page was brought to the front.
            EXPECT_TRUE(field(c.field)->hasFocus());
            EXPECT_EQ(c.value(*storedProfile()), c.expected);
            break;
        case Unexpected:
            ASSERT_EQ(prompt.records().size(), 1);
            EXPECT_EQ(prompt.records().first().title, ErrorReporter::title);
            // The report carries this routine name, which tells it apart from the fixed text of a
            // refusal.
            EXPECT_TRUE(prompt.records().first().text.contains("getUserProfileDialogOptions"));
            // The default is still in the file, so nothing was saved after the error.
            EXPECT_EQ(c.value(*storedProfile()), c.expected);
            break;
        }
    }
}

TEST_F(SettingsDialog, TypedLettersNeverReachALimitField)
{
    opened();
    dialog->findChild<QTabWidget*>("tabUPO")->setCurrentIndex(1);
    field("txtLimitLongCol")->clear();
    // Digits, the point and the comma pass, while letters and the space are swallowed: a, b, the
    // space and x drop out, which leaves 12.,3 in typing order.
    QTest::keyClicks(field("txtLimitLongCol"), "1a2.b,3 x");
    EXPECT_EQ(field("txtLimitLongCol")->text(), "12.,3");
    // Editing keys still work.
    QTest::keyClick(field("txtLimitLongCol"), Qt::Key_Home);
    // Starting from 12.,3 with the cursor at the front, Delete takes the 1, then End and Backspace
    // take the 3, and 2., is left.
    QTest::keyClick(field("txtLimitLongCol"), Qt::Key_Delete);
    QTest::keyClick(field("txtLimitLongCol"), Qt::Key_End);
    QTest::keyClick(field("txtLimitLongCol"), Qt::Key_Backspace);
    EXPECT_EQ(field("txtLimitLongCol")->text(), "2.,");
    field("txtLimitZoom")->clear();
    // The minus sign is swallowed as well. A negative limit can therefore arrive only by a route
    // other than typing, such as pasting, and OK has its own check for it.
    QTest::keyClicks(field("txtLimitZoom"), "9-9e");
    EXPECT_EQ(field("txtLimitZoom")->text(), "99");
    // The wait field has no key filter.
    dialog->findChild<QTabWidget*>("tabUPO")->setCurrentIndex(3);
    field("txtAsyncExecuteWait")->clear();
    QTest::keyClicks(field("txtAsyncExecuteWait"), "5x");
    EXPECT_EQ(field("txtAsyncExecuteWait")->text(), "5x");
}

TEST_F(SettingsDialog, ModesAndLevelsWithoutAnEntryAreKeptUnlessOneIsPicked)
{
    opened();
    // Neither 5 nor 16 has an entry in its list, so both lists show no selection. OK must then
    // store the numbers it was given and not derive something from index -1.
    dialog->setSqlMode(5);
    dialog->setIsoLevel(16);
    EXPECT_EQ(part<QComboBox>("lstSQLMode")->currentIndex(), -1);
    EXPECT_EQ(part<QComboBox>("lstIsolationlevel")->currentIndex(), -1);
    dialog->cmdOK_Click();
    EXPECT_EQ(storedProfile()->appManagment()->sqlMode(), 5);
    EXPECT_EQ(storedProfile()->appManagment()->isoLevel(), 16);

    // The same start again, but now an entry is picked in each list, and the pick has to win over
    // the numbers 5 and 16.
    opened();
    dialog->setSqlMode(5);
    dialog->setIsoLevel(16);
    for (const auto& [name, text] :
         {std::pair{"lstSQLMode", "Oracle"}, std::pair{"lstIsolationlevel", "Serializable"}}) {
        auto* list = part<QComboBox>(name);
        const int index = list->findText(text);
        list->setCurrentIndex(index);
        // QComboBox emits activated for a user's choice and not when code sets the index, so the
        // test sends the signal itself to make this count as a pick.
        emit list->activated(index);
    }
    dialog->cmdOK_Click();
    // What is stored is the number that belongs to the entry, not its index: Oracle stands for
    // mode 4 and Serializable for level 8.
    EXPECT_EQ(storedProfile()->appManagment()->sqlMode(), 4);
    EXPECT_EQ(storedProfile()->appManagment()->isoLevel(), 8);
}

TEST_F(SettingsDialog, TheRemovalFlagAndTheLocalFolderAreStored)
{
    // Nothing is stored at first and the box is still ticked, so a missing value counts as
    // "remove".
    ASSERT_TRUE(storedRemFailedCon().isNull());
    opened();
    EXPECT_TRUE(box("chkRemoveFailedConnectionAttempts")->isChecked());
    // False comes first because it differs from what a missing value means; the second pass then
    // shows that a stored 0 can be turned back into 1.
    for (bool remove : {false, true}) {
        opened();
        box("chkRemoveFailedConnectionAttempts")->setChecked(remove);
        dialog->cmdOK_Click();
        EXPECT_EQ(storedRemFailedCon(), remove ? "1" : "0");
        EXPECT_EQ(removeFailedConnectAttempts(), remove);
    }

    QString defaultFolder;
    // The call replaces the empty string with the default folder, so the expected value is worked
    // out at run time and does not depend on the machine.
    checkLocalRoot(defaultFolder);
    // An empty entry becomes the default folder, backslashes turn into slashes, and an apostrophe
    // is kept as typed.
    const struct {
        const char* typed;
        QString stored;
    } folders[] = {{"", defaultFolder}, {"C:\\Data\\Tessary", "C:/Data/Tessary"}, {"/srv/o'x", "/srv/o'x"}};
    for (const auto& f : folders) {
        opened();
        field("txtLocalRoot")->setText(f.typed);
        dialog->cmdOK_Click();
        EXPECT_EQ(storedProfile()->localRoot(), f.stored) << f.typed;
        EXPECT_EQ(profile()->localRoot(), f.stored) << f.typed;
    }
}

TEST_F(SettingsDialog, AFailedOkKeepsTheEarlierValuesInTheRunningProfileOnly)
{
    opened();
    // OK copies the controls into the running profile one after the other and stops at the first
    // refusal; the file is written only after the last one has passed. The changes here lie on
    // both sides of the separator, where this OK stops.
    box("chkStorePassword")->setChecked(true);
    field("txtRepOfNullValue")->setText("NIL");
    field("txtLimitLongCol")->setText("4096");
    box("chkAppendExportResult")->setChecked(true);
    // The table types are read after the separator, so this change must not arrive in the profile.
    box("chkSystem")->setChecked(false);
    box("optTabSeparator")->setChecked(false);
    // This causes the refusal: with tab separation off, the separator may not be empty.
    field("txtExportSeparator")->clear();
    dialog->cmdOK_Click();
    ASSERT_TRUE(dialog->isVisible());
    // Cancel closes the dialog but does not take back what the failed OK has already put into the
    // running profile.
    part<QPushButton>("cmdCancel")->click();
    EXPECT_FALSE(dialog->ok());
    EXPECT_FALSE(dialog->isVisible());

    // What came before the separator is in the running profile...
    EXPECT_TRUE(profile()->storePassword());
    EXPECT_EQ(profile()->repOfNullValue(), "NIL");
    EXPECT_EQ(profile()->limitForLongColumn(), 4096);
    EXPECT_TRUE(profile()->appendExportResult());
    // ...what came after is not, and the settings file holds none of it.
    EXPECT_TRUE(profile()->selectTableTypes()->system());
    const auto stored = storedProfile();
    EXPECT_FALSE(stored->storePassword());
    // The file still gives the defaults, "?" here and 1024 below, because the save was not
    // reached.
    EXPECT_EQ(stored->repOfNullValue(), "?");
    EXPECT_EQ(stored->limitForLongColumn(), 1024);
    EXPECT_FALSE(stored->appendExportResult());
}

TEST_F(SettingsDialog, FontsAreChosenIntoWorkingCopiesAndStoredInWholePoints)
{
    // Two different families, so that mixing up the SQL dialog font and the application font would
    // show.
    profile()->setSQLDialogFont("DejaVu Sans Mono", false, false, 10, false, false);
    profile()->setUserFont("DejaVu Serif", false, false, 10, false, false);
    ASSERT_TRUE(profile()->saveUserProfileInReg());
    opened();
    // The two free-text fields show the application font.
    EXPECT_EQ(field("txtLocalRoot")->font().family(), "DejaVu Serif");
    EXPECT_EQ(field("txtRepOfNullValue")->font().family(), "DejaVu Serif");
    QFont chosen("DejaVu Serif");
    chosen.setPointSizeF(8.25);
    chosen.setItalic(true);
    // The answers are used in order: the first chooser is cancelled and must leave the working
    // copy alone, the second returns the italic 8.25 point font.
    prompt.answerFont(std::nullopt).answerFont(chosen);
    dialog->cmdSQLDialogFont_Click();
    EXPECT_EQ(dialog->sqlDialogFont().name(), "DejaVu Sans Mono");
    ASSERT_EQ(prompt.records().size(), 1);
    EXPECT_EQ(prompt.records().first().kind, PromptKind::Font);
    dialog->cmdSQLDialogFont_Click();
    EXPECT_EQ(dialog->sqlDialogFont().name(), "DejaVu Serif");
    // The working copy keeps the fraction; it is lost only when OK stores the font.
    EXPECT_EQ(dialog->sqlDialogFont().size(), 8.25);
    // The running profile still has its old font, since choosing changes the dialog's copy alone
    // until OK.
    EXPECT_EQ(profile()->getSQLDialogStdFont()->name(), "DejaVu Sans Mono");

    // Cancel: the profile keeps its font.
    dialog->cmdCancel_Click();
    EXPECT_EQ(profile()->getSQLDialogStdFont()->name(), "DejaVu Sans Mono");

    opened();
    // The new dialog starts from the profile's font again, so the choice has to be repeated before
    // OK can store it.
    prompt.answerFont(chosen);
    dialog->cmdSQLDialogFont_Click();
    dialog->cmdOK_Click();
    ASSERT_TRUE(dialog->ok());
    QString name;
    // Italic starts as false and the size as 0, so the checks below can pass only if the call
    // fills them in.
    bool bold = true, italic = false, strikeOut = true, underline = true;
    std::int32_t size = 0;
    storedProfile()->getSQLDialogFont(name, bold, italic, size, strikeOut, underline);
    EXPECT_EQ(name, "DejaVu Serif");
    // The profile holds the size as an integer, so 8.25 is stored as 8, and the running profile
    // has the same 8 after OK.
    EXPECT_EQ(size, 8);
    EXPECT_TRUE(italic);
    EXPECT_EQ(profile()->getSQLDialogStdFont()->size(), 8);
}

// showSettings without a connection, from the Session menu of a main window.
class ShowSettings : public SettingsDialog {
protected:
    void SetUp() override
    {
        SettingsDialog::SetUp();
        main = std::make_unique<frmMain>(sessions, openers, recent);
        pane = new ShellTest::LoggingCatalogPane;
        // The pane writes into the fixture's log, so a log that is still empty after a run shows
        // that the pane recorded no call.
        pane->log = &log;
        main->setCatalogPane(pane);
        // The F1 test needs a help file name that resolves, so it points at the help folder beside
        // the test program.
        htmlHelp().setFilename(QApplication::applicationDirPath() + "/" + helpFolderName);
    }
    void TearDown() override
    {
        htmlHelp().CloseAll();
        // Reset by hand because log is declared after main and would otherwise be destroyed before
        // it, while the pane still points to it.
        main.reset();
        SettingsDialog::TearDown();
    }

    // Runs Session > Settings with `script` answering the dialog.
    void runSettings(const std::function<void(frmUserProperties&)>& script)
    {
        // The script runs in place of the modal loop, and its return value serves as the dialog's
        // result. Capturing by reference is enough, because trigger() comes back only after the
        // dialog has ended.
        prompt.answerDialog([&](QDialog& shown) {
            // The cast to a reference throws if the menu action shows some other dialog, so a
            // script cannot run on the wrong one.
            auto& settings = dynamic_cast<frmUserProperties&>(shown);
            settings.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&settings));
            script(settings);
            return settings.result();
        });
        main->action("mnuSettings")->trigger();
    }

    NoSessionProcedures sessions;
    ShellTest::RecordingOpeners openers;
    ShellTest::FakeRecentSessions recent;
    std::unique_ptr<frmMain> main;
    ShellTest::LoggingCatalogPane* pane = nullptr;
    QStringList log;
};

TEST_F(ShowSettings, UnconnectedTheListsShowTheWindowDefaultsAndOkOnlyStores)
{
    // Set in the running profile only. Without a connection the lists take their entries from
    // these numbers: 3 shows as Ansi and 4 as Repeatable.
    profile()->appManagment()->setSqlMode(3);
    profile()->appManagment()->setIsoLevel(4);
    // An open document that shares the pane's log, so the empty log at the end also shows that OK
    // left it alone.
    ShellTest::RecordingDocument document("SQL Dialog 1", &log);
    loadedForms().load(&document);
    // A QPointer turns null when its object is deleted, which lets the test see afterwards that
    // the dialog is gone.
    QPointer<frmUserProperties> seen;
    runSettings([&](frmUserProperties& settings) {
        seen = &settings;
        EXPECT_EQ(settings.parentWidget(), main.get());
        for (const auto& [name, text] :
             {std::pair{"lstSQLMode", "Ansi"}, std::pair{"lstIsolationlevel", "Repeatable"}}) {
            auto* list = settings.findChild<QComboBox*>(name);
            EXPECT_TRUE(list->isEnabled()) << name;
            EXPECT_EQ(list->currentText(), text) << name;
        }
        settings.findChild<QLineEdit*>("txtLimitZoom")->setText("500");
        settings.findChild<QPushButton*>("cmdOK")->click();
    });
    ASSERT_EQ(prompt.records().size(), 1);
    // The single record is the dialog itself under its title, so no message was shown besides it.
    EXPECT_EQ(prompt.records().first().text, "Settings");
    EXPECT_TRUE(seen.isNull());  // each call ends with its dialog
    EXPECT_EQ(storedProfile()->limitForZoom(), 500);
    EXPECT_EQ(storedProfile()->appManagment()->sqlMode(), 3);
    EXPECT_TRUE(log.isEmpty());
    // The document is a local of this test, so the list of loaded forms is emptied while it still
    // exists.
    loadedForms().clear();
}

TEST_F(ShowSettings, EscapeAndTheCloseBoxCancelAndF1OpensTheSettingsPage)
{
    // Escape is typed into a text field on purpose: it has to get from the field to the dialog.
    // The second closer is the window's own close.
    const std::function<void(QWidget&)> closers[] = {
        [](QWidget& settings) { QTest::keyClick(settings.findChild<QLineEdit*>("txtLocalRoot"), Qt::Key_Escape); },
        [](QWidget& settings) { settings.close(); }};
    for (const auto& close : closers) {
        prompt.clear();
        runSettings([&](frmUserProperties& settings) {
            // A change that cancelling has to discard; it may appear neither in the running
            // profile nor in the file.
            settings.findChild<QCheckBox*>("chkStorePassword")->setChecked(true);
            // F1 is pressed on a check box, so help has to work from a control and not just from
            // the dialog itself. It must leave the dialog open.
            QTest::keyClick(settings.findChild<QCheckBox*>("chkConfirm"), Qt::Key_F1);
            EXPECT_EQ(QFileInfo(htmlHelp().shownPage()).fileName(),
                      QString(frmUserProperties::helpTopic) + ".htm");
            EXPECT_TRUE(settings.isVisible());
            close(settings);
            EXPECT_FALSE(settings.isVisible());
            EXPECT_FALSE(settings.ok());
        });
        EXPECT_FALSE(profile()->storePassword());
        EXPECT_FALSE(storedProfile()->storePassword());
        EXPECT_TRUE(log.isEmpty());
    }
}

}  // namespace
