/*
 * Drives the SQL dialog as a user would, with keys, menu commands, drops and closing, and checks
 * the text, the caret and the dirty flag afterwards. The fixture shows one control that shares its
 * session data, suggestions and statement history with the test, so a test can prepare these and
 * see the effect in the control. Loading a stored object resets text, caret and dirty flag between
 * cases. Dialogs are answered by a scripted prompt whose answer must be set before the command
 * that opens them, and a fake host takes the part of whoever handles SaveMe. The command history
 * dialog is also tested alone.
 */
#include "controls/query/sqldialog/directsql.h"

#include "controls/common/asobject.h"
#include "controls/common/autosuppose.h"
#include "controls/query/sqldialog/frmcommandhistory.h"
#include "management/session/dragpayloads.h"
#include "management/session/globalinfo.h"
#include "management/session/storedfilecontent.h"
#include "management/session/userprofile.h"
#include "platform/sqleditor/tessarydsqlinput.h"
#include "util/functions.h"
#include "util/history.h"
#include "util/prompt.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using TessaryQCon::DirectSQL;
using TessaryUtil::PromptAnswer;

namespace {

// Character code 4 divides the fields of a dragged object's description.
const QChar fieldSeparator(4);

// Puts owner and name in quotes but does not double quotes inside them. Owner O and name T give
// "O", "T" and 1, divided by the separator.
QString catalogDragText(const QString& owner, const QString& name)
{
    return '"' + owner + '"' + fieldSeparator + '"' + name + '"' + fieldSeparator + QStringLiteral("1");
}

// A shown SQL Dialog of a session with system tables and the SQL key words.
class Editing : public ::testing::Test {
protected:
    // Session data, suggestions and history are handed over before the window is shown. The ASSERT
    // makes the framework skip the test body when the window does not become active, since key and
    // focus checks would then mean nothing.
    void SetUp() override
    {
        info->setSystemtablesLoaded(true);
        suggestions->loadSupposeListsFromResource();
        control.resize(800, 600);
        control.setGlobalInfo(info);
        control.setAutoSuppose(suggestions);
        control.setStatementList(history);
        control.show();
        control.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&control));
        editor()->setFocus();
    }

    PlatformSqlEditor::TessaryDSQLInput* editor() const
    {
        return control.findChild<PlatformSqlEditor::TessaryDSQLInput*>(QStringLiteral("rtfSQL"));
    }
    // The editor passes its focus on to an inner widget. QTest delivers keys to exactly the widget
    // it is given, so they must go to that proxy.
    QWidget* keys() const { return editor()->focusProxy(); }
    // The list is a window of its own on screen but still a child object of the control, which is
    // why findChild reaches it.
    TessaryCCon::AutoSuppose* list() const
    {
        return control.findChild<TessaryCCon::AutoSuppose*>(QStringLiteral("ctlAutoSuppose"));
    }
    QAction* item(const char* name) const { return control.menu()->findChild<QAction*>(QLatin1String(name)); }
    // Goes through a stored object and not setText, because this also clears the dirty flag and
    // puts the caret at 0, so each case starts clean.
    void load(const QString& text)
    {
        auto content = std::make_shared<TessaryMan::StoredFileContent>();
        content->setSqlData(text);
        control.setStoredFileContent(content);
    }

    // Members are destroyed in reverse order, so the control goes first while the prompt and the
    // session objects it was given still exist. Keep control last.
    TessaryUtil::ScopedScriptedPrompt prompt;
    std::shared_ptr<TessaryMan::GlobalInfo> info = std::make_shared<TessaryMan::GlobalInfo>();
    std::shared_ptr<TessaryCCon::ASObject> suggestions = std::make_shared<TessaryCCon::ASObject>();
    std::shared_ptr<TessaryUtil::History> history = TessaryUtil::Functions::createHistory(100);
    DirectSQL control;
};

}  // namespace

TEST_F(Editing, KeysMakeTheTextDirtyExceptShiftCtrlEscapeAndCtrlS)
{
    // Both paste cases insert this text, which proves that the key reached the editor and did not
    // only set the flag.
    QApplication::clipboard()->setText(QStringLiteral("PASTED"));
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool suggestions;
        bool dirty;
        QString text;  // after the key, from an empty editor
    };
    const Case cases[] = {
        {"Ctrl+Space with suggestions", Qt::Key_Space, Qt::ControlModifier, true, true, QString()},
        {"Ctrl+Space without suggestions", Qt::Key_Space, Qt::ControlModifier, false, false, QString()},
        {"Ctrl+Shift+V", Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier, true, true, "PASTED"},
        {"Ctrl+V", Qt::Key_V, Qt::ControlModifier, true, true, "PASTED"},
        {"Ctrl+S", Qt::Key_S, Qt::ControlModifier, true, false, QString()},
        {"Shift", Qt::Key_Shift, Qt::ShiftModifier, true, false, QString()},
        {"Ctrl", Qt::Key_Control, Qt::ControlModifier, true, false, QString()},
        {"Escape", Qt::Key_Escape, Qt::NoModifier, true, false, QString()},
        {"a letter", Qt::Key_X, Qt::NoModifier, true, true, "x"},
    };
    for (const Case& c : cases) {
        load(QString());
        // A newly made ASObject, without the lists loaded from the resource, stands for a session
        // that has nothing to suggest.
        control.setAutoSuppose(c.suggestions ? suggestions : std::make_shared<TessaryCCon::ASObject>());
        // The suggestion list may have taken the focus in the case before.
        editor()->setFocus();
        QTest::keyClick(keys(), c.key, c.modifiers);
        EXPECT_EQ(control.isDirty(), c.dirty) << c.name;
        EXPECT_EQ(editor()->text(), c.text) << c.name;
        // Only Ctrl+Space with suggestions may open the list; for the other keys it has to stay
        // hidden.
        EXPECT_EQ(list()->isVisible(), c.key == Qt::Key_Space && c.suggestions) << c.name;
        // An open list is closed again so that the next case does not find it visible.
        if (list()->isVisible())
            QTest::keyClick(list()->focusProxy(), Qt::Key_Escape);
    }
}

TEST_F(Editing, TheListStandsUnderTheCaretAndEscapePutsTheCaretBack)
{
    load(QStringLiteral("SELECT * FR\r\nx"));
    // Position 11 is just behind "FR": six letters, a blank, the star, a blank and two letters.
    // The line break and the x after it must survive the completion.
    editor()->SetSelectionIndexes(11, 11);
    QTest::keyClick(keys(), Qt::Key_Space, Qt::ControlModifier);
    ASSERT_TRUE(list()->isVisible());
    const QPoint caret = editor()->getCaretPoint();
    // The list's top left corner lies 50 pixels below the caret point, converted to screen
    // coordinates because the list is a window.
    EXPECT_EQ(list()->pos(), editor()->mapToGlobal(caret + QPoint(0, 50)));
    // Adding 60 * 15 before dividing by 15 leaves 60 pixels on top of the entries' own width: a
    // bestWidth of 3000 gives 3900 / 15 = 260.
    EXPECT_EQ(list()->width(), qRound((list()->bestWidth() + 60 * 15) / 15));
    EXPECT_GE(list()->geometry().bottom(), editor()->mapToGlobal(QPoint(0, editor()->height() - 1)).y());
    // The letter is typed into the list, yet it has to appear in the editor's text at the caret.
    QTest::keyClicks(list()->focusProxy(), QStringLiteral("O"));
    EXPECT_EQ(editor()->text(), QStringLiteral("SELECT * FRO\r\nx"));
    QTest::keyClick(list()->focusProxy(), Qt::Key_Escape);
    EXPECT_FALSE(list()->isVisible());
    // Escape returns the caret to where it stood when the list opened, 11, and not behind the
    // typed O at 12. The letter itself stays in the text.
    EXPECT_EQ(editor()->getCaretPosition(), 11);

    // Over a selection the list is a third of the editor wide; near the
    // bottom it still has room for a dozen entries.
    load(QStringLiteral("SELECT\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n"
                        "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\nFROM"));
    // The selection covers the last four characters, the word FROM at the very end of the text.
    const int end = int(editor()->text().size());
    editor()->SetSelectionIndexes(end - 4, end);
    item("mnuShowKeywordList")->trigger();
    ASSERT_TRUE(list()->isVisible());
    // The width is scaled by 15, cut to a third and scaled back, with rounding at both ends: an
    // editor 600 pixels wide gives 9000, then 3000, then 200.
    EXPECT_EQ(list()->width(), qRound(double(qRound(editor()->width() * 15.0) / 3) / 15));
    // Makes sure that the case is the intended one: the list's usual place, 50 pixels under the
    // caret, must already lie past the editor's bottom edge, or the check for room would prove
    // nothing.
    ASSERT_GE(editor()->getCaretPoint().y() + 50, editor()->height());
    const auto* entries = list()->findChild<QTreeWidget*>();
    EXPECT_GE(entries->viewport()->height(), 12 * entries->sizeHintForRow(0));
}

// The list is a window of its own: it shows a dozen suggestions however
// little of the editor lies below the caret, and stays on the screen, above
// the caret line when there is no room below it.
TEST_F(Editing, TheListReachesPastTheEditorAndStaysOnTheScreen)
{
    // The available area leaves out space the desktop reserves, such as a task bar, so the list
    // must keep clear of that too.
    const QRect area = control.screen()->availableGeometry();
    struct Case {
        const char* name;
        QPoint windowAt;
    };
    const Case cases[] = {
        {"room below the caret", area.topLeft() + QPoint(10, 10)},
        {"at the screen's bottom right corner", area.bottomRight() - QPoint(200, 160)},
    };
    // A window this low leaves little of the editor below the caret, so a list confined to the
    // editor could not show a dozen rows.
    control.resize(400, 240);
    for (const Case& c : cases) {
        // With a size of 400 by 240, the second position pushes the window about 200 pixels past
        // the right edge and 80 past the bottom, so the list has to move away from its usual
        // place.
        control.move(c.windowAt);
        load(QStringLiteral("SELECT * FR"));
        editor()->SetSelectionIndexes(11, 11);
        item("mnuShowKeywordList")->trigger();
        ASSERT_TRUE(list()->isVisible()) << c.name;
        const auto* entries = list()->findChild<QTreeWidget*>();
        // Caret and list are compared in screen coordinates, as the list does not share the
        // editor's coordinate system.
        const QPoint caret = editor()->mapToGlobal(editor()->getCaretPoint());
        EXPECT_TRUE(list()->isWindow()) << c.name;
        EXPECT_GE(entries->viewport()->height(), 12 * entries->sizeHintForRow(0)) << c.name;
        // Uses the frame geometry so that a window border, if there is one, must fit on the screen
        // as well.
        EXPECT_TRUE(area.contains(list()->frameGeometry())) << c.name;
        EXPECT_FALSE(list()->geometry().contains(caret)) << c.name;
        QTest::keyClick(list()->focusProxy(), Qt::Key_Escape);
        EXPECT_FALSE(list()->isVisible()) << c.name;
    }
}

TEST_F(Editing, AUniqueMatchCompletesAndShowKeywordListStillOpensTheList)
{
    load(QStringLiteral("select * fro"));
    editor()->SetSelectionIndexes(12, 12);
    item("mnuShowKeywordList")->trigger();
    // The three typed letters "fro" are replaced by the key word in its own spelling, not extended
    // in lower case.
    EXPECT_EQ(editor()->text(), QStringLiteral("select * FROM"));
    // The menu command leaves the list open even though the single match has already been
    // inserted.
    EXPECT_TRUE(list()->isVisible());
    EXPECT_TRUE(control.isDirty());
}

TEST_F(Editing, DropsInsertTextsOrQuotedNamesAndMakeTheTextDirty)
{
    struct Case {
        const char* name;
        QString text;
        std::function<void()> payloads;
        QString inserted;
    };
    // Queues a catalog object in the session; the drop handler later takes it from there.
    const auto table = [this](const QString& owner, const QString& name, TessaryMan::DBObjectType format) {
        info->addTableObject(0, catalogDragText(owner, name), format);
    };
    // Queues a whole statement, which is inserted as it stands, without quotes.
    const auto stored = [this](const QString& sql) {
        auto content = std::make_shared<TessaryMan::StoredFileContent>();
        content->setSqlData(sql);
        info->addStoredFileContent(content);
    };
    // The expected texts show the rules: names are joined by a comma and a blank, a quote inside a
    // name is doubled, so a"b becomes "a""b", and a drop with neither text nor objects inserts a
    // single carriage return.
    const Case cases[] = {
        {"a text", "SELECT 1", [] {}, "SELECT 1"},
        {"catalog objects", {}, [&] {
             table("O", "T", TessaryMan::DBOTable);
             table("O2", "V", TessaryMan::DBOTable);
         }, "\"O\".\"T\", \"O2\".\"V\""},
        {"a statement, then catalog names", {}, [&] {
             // X.Y is queued before the statement and does not appear in the result, so the
             // statement discards the names gathered so far. The name that follows it is inserted
             // with its trailing comma and blank.
             table("X", "Y", TessaryMan::DBOTable);
             stored("SELECT * FROM ");
             table("O", "T", TessaryMan::DBOTable);
         }, "SELECT * FROM \"O\".\"T\", "},
        {"nothing", {}, [] {}, "\r"},
        {"a name holding a quote", {}, [&] { table("O", "a\"b", TessaryMan::DBOSequence); }, "\"O\".\"a\"\"b\""},
        {"a Visual Query column", {}, [&] {
             auto column = std::make_shared<TessaryMan::VIQColumn>();
             column->setFormat(TessaryMan::DBOColumn);
             // Here the fields are owner, table, 1, an empty field, 0, column and 1. Only table
             // and column reach the text, so the result is "T"."C" without the owner.
             column->setColumnInfo(QStringLiteral("\"O\"") + fieldSeparator + "\"T\"" + fieldSeparator + "1"
                                   + fieldSeparator + fieldSeparator + "0" + fieldSeparator + "\"C\"" + fieldSeparator
                                   + "1");
             info->dragObjects()->add(column);
         }, "\"T\".\"C\""},
    };
    for (const Case& c : cases) {
        // With the caret between a and b, both neighbours must survive, and text inserted at the
        // wrong place shows at once.
        load(QStringLiteral("ab"));
        editor()->SetSelectionIndexes(1, 1);
        // Starts each case with an empty queue, since objects left there would be inserted by the
        // next drop.
        info->clearDragObjects();
        c.payloads();
        // A new spy for each case counts from zero, so the check below means one activation per
        // drop.
        QSignalSpy activated(&control, &DirectSQL::Activate);
        // The signal carries only the dropped text; objects come from the session, so no real drag
        // is needed.
        emit editor()->TCDropText(c.text);
        EXPECT_EQ(editor()->text(), 'a' + c.inserted + 'b') << c.name;
        EXPECT_EQ(editor()->selectionStart(), editor()->selectionEnd()) << c.name;
        // The caret ends behind the insertion: "SELECT 1" has 8 characters, so it stands at 1 + 8
        // = 9.
        EXPECT_EQ(editor()->getCaretPosition(), 1 + c.inserted.size()) << c.name;
        EXPECT_TRUE(control.isDirty()) << c.name;
        // The drop uses up the queue, otherwise the same objects would be inserted again the next
        // time.
        EXPECT_EQ(info->dragObjects()->count(), 0) << c.name;
        EXPECT_EQ(activated.size(), 1) << c.name;
    }
}

TEST_F(Editing, EveryCommandThatChangesTheTextMakesItDirty)
{
    // Paste has to run before Cut and Copy in the table, because both of those overwrite the
    // clipboard with the selected "a".
    QApplication::clipboard()->setText(QStringLiteral("P"));
    // The read position stands at the newest entry after adding, so Previous yields SELECT 1. Next
    // yields SELECT 2 only because the Previous case ran before it.
    history->add(QStringLiteral("SELECT 1"));
    history->add(QStringLiteral("SELECT 2"));
    struct Case {
        const char* name;
        std::function<void()> command;
        QString text;
        bool dirty;
    };
    const Case cases[] = {
        {"Clear Window", [&] { item("mnuClearWindow")->trigger(); }, "", true},
        {"Paste", [&] { item("mnuEditPaste")->trigger(); }, "Pbc", true},
        {"Cut", [&] { item("mnuEditCut")->trigger(); }, "bc", true},
        {"Delete", [&] { item("mnuEditDelete")->trigger(); }, "bc", true},
        {"Copy", [&] { item("mnuEditCopy")->trigger(); }, "abc", false},
        {"Select All", [&] { item("mnuSelectAll")->trigger(); }, "abc", false},
        {"Previous Statement", [&] { item("mnuStatementPrevious")->trigger(); }, "SELECT 1", true},
        {"Next Statement", [&] { item("mnuStatementNext")->trigger(); }, "SELECT 2", true},
    };
    for (const Case& c : cases) {
        load(QStringLiteral("abc"));
        // The first letter is selected, so Paste replaces it (Pbc) while Cut and Delete remove it
        // (bc).
        editor()->SetSelectionIndexes(0, 1);
        c.command();
        EXPECT_EQ(editor()->text(), c.text) << c.name;
        EXPECT_EQ(control.isDirty(), c.dirty) << c.name;
    }
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("a"));
}

TEST_F(Editing, FontAndColoursChangedInTheEditorGoToTheProfile)
{
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    // The profile keeps whole sizes, so 11.6 is expected back as 12, rounded and not cut to 11.
    font.setPointSizeF(11.6);
    font.setBold(true);
    font.setUnderline(true);
    editor()->setFont(font);
    // Setting the font from code does not stand for the user's change; the signal does, and it
    // makes the control write the font to the profile.
    emit editor()->FontChange();
    QString name;
    // Each flag starts as the opposite of what is expected, so a value that the getter never
    // writes fails the test.
    bool bold = false, italic = true, strike = true, underline = false;
    std::int32_t size = 0;
    info->userProfile()->getSQLDialogFont(name, bold, italic, size, strike, underline);
    EXPECT_EQ(name, QStringLiteral("DejaVu Sans Mono"));
    EXPECT_EQ(size, 12);
    EXPECT_TRUE(bold);
    EXPECT_FALSE(italic);
    EXPECT_FALSE(strike);
    EXPECT_TRUE(underline);

    editor()->setTextColor(QColor(1, 2, 3));
    editor()->setHighlightColor(QColor(4, 5, 6));
    emit editor()->ColorChange();
    EXPECT_EQ(info->userProfile()->forTextColor(), TessaryMan::UserProfile::colorValue(QColor(1, 2, 3)));
    EXPECT_EQ(info->userProfile()->highlightColor(), TessaryMan::UserProfile::colorValue(QColor(4, 5, 6)));
}

TEST(CommandHistory, ListsEveryStatementShortenedToItsFirstLine)
{
    const QString x150 = QString(150, 'x');
    struct Case {
        QString statement;
        QString listed;
    };
    // The dots are added even to a short single line. A line ended by CR LF gets "..." without a
    // blank, other texts " ...". Long lines are cut: 250 characters keep 100, while 149 before a
    // CR LF keep 99. A statement that starts with a line break shows only the dots.
    const Case cases[] = {
        {QString(30, 'a'), QString(30, 'a') + " ..."},
        {QString(40, 'b') + "\r\nmore", QString(40, 'b') + "..."},
        {QString(40, 'c') + "\nmore", QString(40, 'c') + " ..."},
        {QString(149, 'd') + "\r\n", QString(99, 'd') + "..."},
        {QString(250, 'e'), QString(100, 'e') + " ..."},
        {"\r\nSELECT", "..."},
        {"\nSELECT", " ..."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TessaryQCon::frmCommandHistory::shortened(c.statement), c.listed) << c.statement.toStdString();
}

TEST(CommandHistory, GetHandsBackTheFullStatementEscapeOnReleaseAndTheCloseBoxNothing)
{
    // The second statement has two lines, so what the list shows and what Get returns can be told
    // apart.
    auto history = TessaryUtil::Functions::createHistory(100);
    history->add(QStringLiteral("SELECT 1"));
    history->add(QStringLiteral("SELECT 2\r\nFROM DUAL"));
    TessaryQCon::frmCommandHistory dialog;
    dialog.setCommands(*history);
    auto* list = dialog.findChild<QTreeWidget*>(QStringLiteral("lstCommands"));
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->headerItem()->text(0), QStringLiteral("Command"));
    EXPECT_EQ(list->topLevelItem(1)->text(0), QStringLiteral("SELECT 2..."));
    // The entry carries a key next to its shortened text, since the text shown is not enough to
    // recover the full statement.
    EXPECT_EQ(list->topLevelItem(1)->data(0, Qt::UserRole).toString(), QStringLiteral("K2"));
    // Filling the list must not move the history's read position, or opening the dialog would
    // change what Previous Statement fetches.
    EXPECT_EQ(history->getPrevious().toString(), QStringLiteral("SELECT 1"));  // read position kept

    dialog.show();
    list->setCurrentItem(list->topLevelItem(1));
    dialog.findChild<QPushButton*>(QStringLiteral("cmdGet"))->click();
    EXPECT_EQ(dialog.import(), QStringLiteral("SELECT 2\r\nFROM DUAL"));

    // The dialog is used again after a successful Get, so the empty result below also proves that
    // the earlier choice is dropped.
    dialog.show();
    list->setFocus();
    // Pressing and releasing are sent apart because the dialog closes only on release. No release
    // is then left over for the window that gets the focus next.
    QTest::keyPress(list, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    QTest::keyRelease(list, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(dialog.import().isEmpty());

    dialog.setCommands(*history);
    dialog.show();
    list->setCurrentItem(list->topLevelItem(0));
    dialog.findChild<QPushButton*>(QStringLiteral("cmdGet"))->click();
    // A choice is made first, so that closing by the close box has something to clear.
    dialog.show();
    dialog.close();
    EXPECT_TRUE(dialog.import().isEmpty());
}

TEST_F(Editing, RecentStatementsAppendsTheChosenStatementOnANewLine)
{
    history->add(QStringLiteral("SELECT 1"));
    // The callback is registered before the shortcut is sent, because it runs while the command is
    // waiting for the dialog. It picks an entry, clicks Get and hands back the dialog's own
    // result.
    prompt.answerDialog([](QDialog& dialog) {
        auto* list = dialog.findChild<QTreeWidget*>(QStringLiteral("lstCommands"));
        list->setCurrentItem(list->topLevelItem(0));
        dialog.findChild<QPushButton*>(QStringLiteral("cmdGet"))->click();
        return int(dialog.result());
    });
    load(QString());
    QTest::keyClick(keys(), Qt::Key_R, Qt::ControlModifier);
    // The line break is put in front even when the editor was empty.
    EXPECT_EQ(editor()->text(), QStringLiteral("\r\nSELECT 1"));
    EXPECT_TRUE(control.isDirty());
    ASSERT_FALSE(prompt.records().isEmpty());
    EXPECT_EQ(prompt.records().last().text, QStringLiteral("Command History"));

    // The second run rejects the dialog: text and dirty flag must stay as loaded.
    prompt.answerDialog([](QDialog& dialog) {
        dialog.reject();
        return int(dialog.result());
    });
    load(QStringLiteral("x"));
    item("mnuStatementHistory")->trigger();
    EXPECT_EQ(editor()->text(), QStringLiteral("x"));
    EXPECT_FALSE(control.isDirty());
}

namespace {

// The saving host as the control expects it: clears the cancel flag, shows
// its dialog for "save as", stores, and sets the flag unless it Saved.
struct FakeHost {
    // DialogCanceled and StoreFailed take the same path below, as the control learns of either
    // only through the cancel flag.
    enum Outcome { Saved, DialogCanceled, StoreFailed };
    Outcome outcome = Saved;
    QList<std::pair<QString, bool>> calls;  // fileName, save as

    // The handler keeps a pointer to this host and references to control and info, so these must
    // be alive whenever SaveMe is raised.
    void attach(DirectSQL& control, TessaryMan::GlobalInfo& info)
    {
        QObject::connect(&control, &DirectSQL::SaveMe, &control,
                         [this, &control, &info](std::shared_ptr<TessaryMan::StoredFileContent>& content, bool saveAs) {
                             // Cleared at the start so that a cancel from an earlier save is not
                             // taken for the result of this one.
                             info.setSaveTessaryObjectCanceled(false);
                             calls.append({content->fileName(), saveAs});
                             if (outcome != Saved) {
                                 info.setSaveTessaryObjectCanceled(true);
                                 return;
                             }
                             // Stores a copy and puts it into the caller's pointer, so the control
                             // gets the new file name back through the signal argument. This needs
                             // the direct connection: the reference must be changed before the
                             // emit returns.
                             auto stored = std::make_shared<TessaryMan::StoredFileContent>(*content);
                             stored->setFileName(QStringLiteral("/Folder/Stored"));
                             content = stored;
                             control.setIsDirty(false);
                         },
                         Qt::DirectConnection);
    }
};

}  // namespace

TEST_F(Editing, SaveRaisesSaveMeAsSaveAsUntilTheTextIsStored)
{
    FakeHost host;
    host.attach(control, *info);
    load(QStringLiteral("SELECT 1"));
    // The text has no file name yet, so even plain Ctrl+S is expected to ask for "save as".
    QTest::keyClick(keys(), Qt::Key_S, Qt::ControlModifier);
    item("mnuCommonSaveAs")->trigger();
    item("mnuSave")->trigger();
    ASSERT_EQ(host.calls.size(), 3);
    EXPECT_EQ(host.calls[0], (std::pair<QString, bool>{QString(), true}));
    EXPECT_EQ(host.calls[1], (std::pair<QString, bool>{"/Folder/Stored", true}));
    // Only this last call has save as off, because the first save gave the content a file name.
    EXPECT_EQ(host.calls[2], (std::pair<QString, bool>{"/Folder/Stored", false}));
    // The host changes nothing but the file name, so icon and text are as the control handed them
    // over.
    EXPECT_EQ(control.storedFileContent()->storedIcon(), TessaryMan::cmStoredDSQL);
    EXPECT_EQ(control.storedFileContent()->sqlData(), QStringLiteral("SELECT 1"));
}

TEST_F(Editing, ClosingADirtyDialogAsksToSave)
{
    FakeHost host;
    host.attach(control, *info);
    struct Case {
        const char* name;
        QString fileName;
        bool confirmation;
        bool systemTables;
        std::optional<PromptAnswer> answer;
        FakeHost::Outcome outcome;
        bool keptOpen;
    };
    // With confirmation switched off or without system tables, the dirty dialog closes unasked and
    // no prompt is recorded. A Yes closes it only if the host really saved; Cancel or an
    // unsuccessful save keeps it open.
    const Case cases[] = {
        {"stored, No", "/F/S", true, true, PromptAnswer::No, FakeHost::Saved, false},
        {"new, Yes and saved", {}, true, true, PromptAnswer::Yes, FakeHost::Saved, false},
        {"Cancel", {}, true, true, PromptAnswer::Cancel, FakeHost::Saved, true},
        {"Yes, dialog cancelled", {}, true, true, PromptAnswer::Yes, FakeHost::DialogCanceled, true},
        {"Yes, store failed", "/F/S", true, true, PromptAnswer::Yes, FakeHost::StoreFailed, true},
        {"confirmation off", {}, false, true, std::nullopt, FakeHost::Saved, false},
        {"no system tables", {}, true, false, std::nullopt, FakeHost::Saved, false},
    };
    for (const Case& c : cases) {
        auto content = std::make_shared<TessaryMan::StoredFileContent>();
        content->setFileName(c.fileName);
        content->setSqlData(QStringLiteral("SELECT 1"));
        control.setStoredFileContent(content);
        // Typing a letter makes the dialog dirty the way a user does; loading the content had just
        // cleared the flag.
        QTest::keyClick(keys(), Qt::Key_X);
        info->userProfile()->setConfirmation(c.confirmation);
        info->setSystemtablesLoaded(c.systemTables);
        // The flag outlives a case, so it is reset before the next one can read it.
        info->setDisconnectCanceled(false);
        host.outcome = c.outcome;
        prompt.clear();
        // An answer is scripted only where a question is expected.
        if (c.answer)
            prompt.answer(*c.answer);
        int cancel = 0;
        int mode = 0;
        control.queryUnload(cancel, mode);
        // queryUnload reports through its first argument: 1 keeps the dialog open, 0 lets it
        // close. The session's disconnect flag has to agree.
        EXPECT_EQ(cancel == 1, c.keptOpen) << c.name;
        EXPECT_EQ(info->disconnectCanceled(), c.keptOpen) << c.name;
        ASSERT_EQ(prompt.records().size(), c.answer ? 1 : 0) << c.name;
        if (!c.answer)
            continue;
        const auto& asked = prompt.records().first();
        EXPECT_EQ(asked.title, QStringLiteral("SQL Dialog")) << c.name;
        EXPECT_EQ(asked.icon, TessaryUtil::PromptIcon::Question) << c.name;
        EXPECT_EQ(asked.buttons, TessaryUtil::PromptButtons::YesNoCancel) << c.name;
        // A stored text is asked for by name, so /F/S gives "/F/S" in quotes, a line break and
        // "Save Modified Statement ?". An unnamed one gets the general question.
        EXPECT_EQ(asked.text, c.fileName.isEmpty() ? QStringLiteral("Save SQL Dialog ?")
                                                   : '"' + c.fileName + "\"\r\nSave Modified Statement ?")
            << c.name;
    }
}

TEST(EditingInAWindow, TypingInTheListRewritesTheTextAndLeavesTheWindowRepainting)
{
    QWidget window;
    // The control is a child here, not a window as in the fixture, so the effect on the
    // surrounding window can be checked.
    auto* control = new DirectSQL(&window);
    window.resize(700, 500);
    control->resize(700, 500);
    auto suggestions = std::make_shared<TessaryCCon::ASObject>();
    suggestions->loadSupposeListsFromResource();
    control->setAutoSuppose(suggestions);
    window.show();
    auto* editor = control->findChild<PlatformSqlEditor::TessaryDSQLInput*>(QStringLiteral("rtfSQL"));
    control->setText(QStringLiteral("SELECT 1 FR"));
    editor->SetSelectionIndexes(11, 11);
    control->menu()->findChild<QAction*>(QStringLiteral("mnuShowKeywordList"))->trigger();
    auto* list = control->findChild<TessaryCCon::AutoSuppose*>(QStringLiteral("ctlAutoSuppose"));
    ASSERT_TRUE(list->isVisible());
    QTest::keyClicks(list->focusProxy(), QStringLiteral("O"));
    EXPECT_EQ(editor->text(), QStringLiteral("SELECT 1 FRO"));
    // The O is already in the text, but the caret stays at 11 while the list is open.
    EXPECT_EQ(editor->getCaretPosition(), 11);
    // If the rewriting of the text suspended repainting for the window and did not resume it, the
    // window would stay frozen; this check would catch it.
    EXPECT_TRUE(window.updatesEnabled());
    EXPECT_TRUE(list->isVisible());
    QTest::keyClick(list->focusProxy(), Qt::Key_Return);
    EXPECT_EQ(editor->text(), QStringLiteral("SELECT 1 FROM\r\n"));
    // Return completes FRO to FROM and adds a line break: 13 characters plus CR and LF put the
    // caret at 15.
    EXPECT_EQ(editor->getCaretPosition(), 15);
    EXPECT_FALSE(list->isVisible());
}
