/*
 * Runs the table editor control with editors that record each call as a line of text, and checks
 * what the control hands on to them, writes to its definition handle and shows in its tabs, menu
 * and name box. Most tests act on the control through key, mouse and drop events or by emitting an
 * editor's signal, then compare the recorded calls as an exact, ordered list. The log therefore
 * has to be emptied after set-up, or calls made while the control was built would be counted with
 * the step under test. A scripted prompt stands by in each test to catch messages, and the
 * definition is read back through its integer handle.
 */
#include "controls/design/common.h"
#include "controls/design/table/tabledefinition.h"
#include "dblayer/connection.h"
#include "fakeeditors.h"
#include "management/session/dragpayloads.h"
#include "management/session/globalinfo.h"
#include "management/session/storedfilecontent.h"
#include "platform/plinthos/plinthos.h"
#include "util/hourglass.h"
#include "util/prompt.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

using DesignTest::CountingTableDefinition;
using DesignTest::EditorLog;
using TessaryCDCon::TableDefinition;

namespace {

// A table editor with recording editors, shown in an active window.
struct Editor {
    // Declared before the control on purpose: members are destroyed in reverse order, so the
    // control and its recording editors go first, while the log and the prompt they may still use
    // are alive.
    EditorLog log;
    TessaryUtil::ScopedScriptedPrompt prompt;
    CountingTableDefinition control{DesignTest::recordingParts(log)};

    Editor()
    {
        control.show();
        control.activateWindow();
        // Focus checks depend on this wait, since a widget reports hasFocus() only while its
        // window is active. A constructor can't hold a fatal ASSERT, so a failure here is recorded
        // and the test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&control));
    }

    // Writes a named and typed column straight into the definition. The column editor takes no
    // part in that, so its signal is emitted by hand to make the control look at the columns again
    // and enable the constraint and foreign key tabs.
    void giveValidColumn()
    {
        const std::int32_t column = Plinthos::table_addColumn(control.tableDef());
        Plinthos::column_setName(column, QStringLiteral("ID"));
        Plinthos::column_setDataType(column, QStringLiteral("Integer"));
        emit control.columnEditor()->CheckValidColumns();
    }

    // Sends the release alone, in the tab bar's own coordinates. It is not meant to change the
    // page, so callers select the page first.
    void releaseOnTab(int page, Qt::MouseButton button)
    {
        QTabBar* bar = control.tabs()->tabBar();
        QTest::mouseRelease(bar, button, {}, bar->tabRect(page).center());
    }

    // Returns the calls recorded since the last take and empties the log, so that each comparison
    // covers one step.
    QStringList takeLog()
    {
        QStringList calls = log.calls;
        log.calls.clear();
        return calls;
    }
};

// Builds the control without showing it, so that the log holds just what construction and the two
// setters cause.
TEST(TableDefinition, NewControlShowsNoTemplateFirstTabAndHandsTheEditorsTheirObjects)
{
    EditorLog log;
    TessaryUtil::ScopedScriptedPrompt prompt;
    TableDefinition control(DesignTest::recordingParts(log));
    EXPECT_EQ(control.templateCaption()->text(), QStringLiteral("Based on:"));
    EXPECT_EQ(control.templateLabel()->text(), QStringLiteral("<none>"));
    EXPECT_EQ(control.nameLabel()->text(), QStringLiteral("Table Name:"));
    EXPECT_EQ(Plinthos::table_basedOn(control.tableDef()), QStringLiteral("<none>"));
    QTabWidget* tabs = control.tabs();
    ASSERT_EQ(tabs->count(), 4);
    const QStringList captions = {QStringLiteral("Co&lumns"), QStringLiteral("C&onstraints"),
                                  QStringLiteral("&Foreign Keys"), QStringLiteral("&Misc")};
    for (int page = 0; page < 4; ++page) {
        EXPECT_EQ(tabs->tabText(page), captions[page]);
        // With no column in the definition yet, constraints and foreign keys have nothing to refer
        // to: pages 1 and 2 stay disabled, pages 0 and 3 are open.
        EXPECT_EQ(tabs->isTabEnabled(page), page == 0 || page == 3) << page;
    }
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(Plinthos::table_isDirty(control.tableDef()), 0);
    EXPECT_EQ(control.storedFileContent()->fileType(), TessaryMan::fileTypeDraftTable);
    EXPECT_EQ(control.appVersion(), 72200);

    auto info = std::make_shared<TessaryMan::GlobalInfo>();
    control.setGlobalInfo(info);
    control.setConnection(std::make_shared<TessaryDBL::Connection>());
    // The whole list is compared, so an extra, missing or reordered call fails. The order differs
    // by step: the handle goes to the foreign key editor before the misc editor, the font the
    // other way round.
    const QStringList expected = {
        // creation: the handle, column to table options
        "column.tableDef", "constraint.tableDef", "foreignKey.tableDef", "misc.tableDef",
        // globalInfo: the font, then the session object
        "column.setFont", "constraint.setFont", "misc.setFont", "foreignKey.setFont",
        "foreignKey.globalInfo", "column.globalInfo", "column.unicodeDatabase", "misc.identifiersCaseSensitiv(0)",
        // connection
        "foreignKey.connection", "column.connection"};
    EXPECT_EQ(log.calls, expected);
    EXPECT_TRUE(prompt.records().isEmpty());
}

// The expected values follow from the size given. For 10000 by 6465 the frame is 10000 - 240 =
// 9760, the schema box a fifth of that, 1952, and its left edge 9760 - 1952 - 100 = 7708. The
// height gives 6465 - 1450 = 5015 for the tabs, and from that 5015 - 850 = 4165 and 5015 - 750 =
// 4265 for the editors.
TEST(TableDefinition, LayoutFollowsWidthAndHeightEachOnItsOwn)
{
    Editor editor;
    TableDefinition& control = editor.control;
    control.resizeControls(10000, 6465);
    // A reference into the control, so the checks after the second resize read the new values
    // through it.
    const TableDefinition::Layout& layout = control.layout();
    const std::pair<double, double> widths[] = {
        {layout.frameWidth, 9760},
        {layout.schemaWidth, 1952},
        {layout.schemaLeft, 7708},
        // The boxes begin at 1320 or after a caption that needs more room.
        {layout.nameWidth, 9760 - layout.boxesLeft - 1952 - 150},
        {layout.templateWidth, 9760 - layout.boxesLeft - 100},
        {layout.tabsWidth, 9760},
        {layout.editorWidth, 9360},  {layout.tabsHeight, 5015},    {layout.columnEditorHeight, 4165},
        {layout.editorHeight, 4265},
    };
    for (const auto& [value, expected] : widths)
        EXPECT_EQ(value, expected);
    EXPECT_GE(layout.boxesLeft, 1320);

    const QRect name = control.tablenameBox()->geometry();
    const QRect schema = control.schemaBox()->geometry();
    const QRect tabs = control.tabs()->geometry();
    // A copy, unlike `layout`; as a reference it would change with the next resize and the
    // comparisons would prove nothing.
    const TableDefinition::Layout before = layout;
    control.resizeControls(10000, 7000);
    EXPECT_EQ(layout.frameWidth, before.frameWidth);
    EXPECT_EQ(layout.schemaWidth, before.schemaWidth);
    EXPECT_EQ(layout.nameWidth, before.nameWidth);
    EXPECT_EQ(layout.editorWidth, before.editorWidth);
    EXPECT_EQ(control.tablenameBox()->geometry(), name);
    EXPECT_EQ(control.schemaBox()->geometry(), schema);
    EXPECT_EQ(control.tabs()->width(), tabs.width());
    // The control grew by 7000 - 6465 = 535, and each height grows by the same amount: 5015 + 535
    // = 5550, 4165 + 535 = 4700 and 4265 + 535 = 4800.
    EXPECT_EQ(layout.tabsHeight, 5550);
    EXPECT_EQ(layout.columnEditorHeight, 4700);
    EXPECT_EQ(layout.editorHeight, 4800);
}

TEST(TableDefinition, TheCaptionsShowTheirWholeTextAndTheBoxesBeginAfterThem)
{
    // 0 keeps the default font; the other sizes are set before the layout is computed, because the
    // captions' needed width depends on the font.
    for (const int points : {0, 9, 16}) {
        Editor editor;
        TableDefinition& control = editor.control;
        if (points > 0) {
            QFont font = control.font();
            font.setPointSize(points);
            // The qualified call picks the plain QWidget function, whatever setFont a derived
            // class declares.
            control.QWidget::setFont(font);
        }
        control.resizeControls(10000, 6465);
        for (const QLabel* caption : {control.nameLabel(), control.templateCaption()}) {
            EXPECT_GE(caption->width(), caption->sizeHint().width()) << points << caption->text().toStdString();
            // right() is the last pixel inside the caption, so a box that begins at the very next
            // pixel still passes; an overlap of one pixel fails.
            EXPECT_LT(caption->geometry().right(), control.tablenameBox()->x()) << points;
        }
        EXPECT_EQ(control.templateLabel()->x(), control.tablenameBox()->x()) << points;
        EXPECT_LT(control.tablenameBox()->geometry().right(), control.schemaBox()->x()) << points;
    }
}

TEST(TableDefinition, CheckMenusByModeReadOnlyAndPayloads)
{
    using Item = TableDefinition::MenuItem;
    // One state of the control and the menu expected for it. `enabled` has seven entries, in the
    // order in which the loop below collects them.
    struct Case {
        const char* name;
        int mode;
        bool readOnly;
        bool tablePayload;
        // Paste, Get, Create, Show SQL, Save, Save As, then the menu head.
        std::vector<bool> enabled;
    };
    // The first two cases differ in the payload alone, so Paste depends on it. The last one has
    // the payload too, yet Paste stays disabled in mode 3, so the mode counts as well.
    const Case cases[] = {
        {"new", 0, false, false, {false, true, true, true, true, true, true}},
        {"new with a table payload behind a stored object", 0, false, true, {true, true, true, true, true, true, true}},
        {"shown", 1, true, true, {false, false, false, true, false, false, false}},
        {"alter", 3, false, true, {false, false, true, true, false, false, true}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        EditorLog log;
        TessaryUtil::ScopedScriptedPrompt prompt;
        TableDefinition control(DesignTest::recordingParts(log));
        auto info = std::make_shared<TessaryMan::GlobalInfo>();
        control.setGlobalInfo(info);
        info->addStoredFileContent(std::make_shared<TessaryMan::StoredFileContent>());
        // The stored object is already in the list, so Paste must find a table that isn't the
        // first entry. The final 1 is written \x31 because a hex escape takes in every hex digit
        // that follows: \x041 would be read as one character.
        if (each.tablePayload)
            info->addTableObject(0, QStringLiteral("\"SCOTT\"\x04\"ORDERS\"\x04\x31"), TessaryMan::DBOTable);
        control.setMode(each.mode);
        control.setControlReadOnly(each.readOnly);
        control.checkMenus();
        std::vector<bool> enabled;
        for (Item item : {Item::PasteTable, Item::GetTable, Item::CreateTable, Item::ShowSQL, Item::SaveDefinition,
                          Item::SaveAs})
            enabled.push_back(control.menuItem(item)->isEnabled());
        enabled.push_back(control.menu()->menuAction()->isEnabled());
        EXPECT_EQ(enabled, each.enabled);
        // One menu item serves both actions; its caption changes in mode 3 alone.
        EXPECT_EQ(control.menuItem(Item::CreateTable)->text(),
                  each.mode == 3 ? QStringLiteral("Alter &Table") : QStringLiteral("&Create Table"));
        EXPECT_EQ(control.schemaBox()->isEnabled(), !each.readOnly);
    }
}

TEST(TableDefinition, TabReleasesOpenTheMenuOrHandTheFocusToThePageEditor)
{
    Editor editor;
    TableDefinition& control = editor.control;
    editor.takeLog();

    editor.releaseOnTab(0, Qt::RightButton);
    EXPECT_TRUE(control.menu()->isVisible());
    control.menu()->hide();
    EXPECT_TRUE(editor.takeLog().isEmpty());

    editor.giveValidColumn();
    EXPECT_TRUE(control.tabs()->isTabEnabled(1));
    EXPECT_TRUE(control.tabs()->isTabEnabled(2));
    control.tabs()->setCurrentIndex(2);
    editor.releaseOnTab(2, Qt::LeftButton);
    // The log was last emptied before the column was added, so this also shows that neither
    // enabling the tabs nor changing the page calls an editor; the release does.
    EXPECT_EQ(editor.takeLog(), QStringList{"foreignKey.enterFocusForward"});
    EXPECT_FALSE(control.refIntegrityEditor()->isHidden());
    EXPECT_TRUE(control.columnEditor()->isHidden());
    EXPECT_TRUE(control.constraintEditor()->isHidden());
    EXPECT_TRUE(control.miscEditor()->isHidden());

    control.tabs()->setCurrentIndex(0);
    editor.releaseOnTab(0, Qt::LeftButton);
    EXPECT_EQ(editor.takeLog(), QStringList{"column.enterFocusForward(disablePopup=1)"});
    // The call was logged with disablePopup=1, but the flag is down again afterwards: it is raised
    // just while the focus is handed over. The cast holds because recordingParts supplied the
    // editor.
    EXPECT_FALSE(static_cast<DesignTest::FakeColumnDefinition*>(control.columnEditor())->disablePopup);
    EXPECT_FALSE(control.columnEditor()->isHidden());
    EXPECT_TRUE(control.refIntegrityEditor()->isHidden());

    // Without a valid column both pages go again.
    Plinthos::table_removeColumn(control.tableDef(), 0);
    emit control.columnEditor()->CheckValidColumns();
    EXPECT_FALSE(control.tabs()->isTabEnabled(1));
    EXPECT_FALSE(control.tabs()->isTabEnabled(2));
}

TEST(TableDefinition, NameBoxUpperCasesKeepsTheCaretAndWritesTheNameAtEachKeyRelease)
{
    Editor editor;
    TableDefinition& control = editor.control;
    QLineEdit* name = control.tablenameBox();
    name->setFocus();
    // Without Shift the key types a lower-case o, so the O in the definition shows that the text
    // was converted before it was written.
    QTest::keyClick(name, Qt::Key_O);
    EXPECT_EQ(Plinthos::table_name(control.tableDef()), QStringLiteral("O"));
    QTest::keyClicks(name, QStringLiteral("rders"));
    EXPECT_EQ(name->text(), QStringLiteral("ORDERS"));
    EXPECT_EQ(name->cursorPosition(), 6);
    EXPECT_EQ(Plinthos::table_name(control.tableDef()), QStringLiteral("ORDERS"));

    // An insertion in the middle tests the caret: X goes in at position 2 and the caret must stand
    // at 3. QLineEdit::setText moves it to the end, here 7, unless it is put back.
    name->setCursorPosition(2);
    QTest::keyClick(name, Qt::Key_X);
    EXPECT_EQ(name->text(), QStringLiteral("ORXDERS"));
    EXPECT_EQ(name->cursorPosition(), 3);

    Plinthos::table_setCaseSensitive(control.tableDef(), 1);
    name->clear();
    QTest::keyClicks(name, QStringLiteral("Mixed"));
    EXPECT_EQ(name->text(), QStringLiteral("Mixed"));
    EXPECT_EQ(Plinthos::table_name(control.tableDef()), QStringLiteral("Mixed"));
    // The guard isn't tied to one control, so it has to be down again once the key is handled.
    EXPECT_FALSE(TessaryCDCon::Common::upperCaseGuard());
}

TEST(TableDefinition, TabInTheNameBoxEntersThePageEditorForwardOrWithAnyModifierBackward)
{
    Editor editor;
    TableDefinition& control = editor.control;
    editor.giveValidColumn();
    control.tabs()->setCurrentIndex(2);
    QLineEdit* name = control.tablenameBox();
    name->setFocus();
    editor.takeLog();
    const std::pair<Qt::KeyboardModifiers, const char*> cases[] = {
        {Qt::NoModifier, "foreignKey.enterFocusForward"},
        {Qt::ShiftModifier, "foreignKey.enterFocusBackward"},
        {Qt::ControlModifier, "foreignKey.enterFocusBackward"},
        {Qt::AltModifier, "foreignKey.enterFocusBackward"},
    };
    for (const auto& [modifiers, expected] : cases) {
        // Qt delivers Shift+Tab as Key_Backtab, while the other modifiers come with Key_Tab; both
        // keys have to be handled.
        const Qt::Key key = modifiers == Qt::ShiftModifier ? Qt::Key_Backtab : Qt::Key_Tab;
        QTest::keyPress(name, key, modifiers);
        EXPECT_EQ(editor.takeLog(), QStringList{expected}) << int(modifiers);
        // The recording editors take no focus and Tab must not move it by itself, so the name box
        // keeps it and the next round can start without setting it again.
        EXPECT_TRUE(name->hasFocus());
    }
}

TEST(TableDefinition, SchemaChoiceReachesTheOwnerTypingDoesNot)
{
    Editor editor;
    TableDefinition& control = editor.control;
    control.schemaBox()->addItems({QStringLiteral("SCOTT"), QStringLiteral("SALES")});
    control.schemaBox()->setCurrentIndex(1);
    EXPECT_EQ(Plinthos::table_owner(control.tableDef()), QStringLiteral("SALES"));

    QLineEdit* typed = control.schemaBox()->lineEdit();
    typed->clear();
    // The text matches no entry and isn't confirmed with Enter, so the owner must remain the
    // schema chosen from the list.
    QTest::keyClicks(typed, QStringLiteral("OTHER"));
    EXPECT_EQ(Plinthos::table_owner(control.tableDef()), QStringLiteral("SALES"));
}

TEST(TableDefinition, EditorEventsReachTheOtherEditorsAndTheControl)
{
    Editor editor;
    TableDefinition& control = editor.control;
    editor.takeLog();
    emit control.columnEditor()->UpdateConstraint(3, QStringLiteral("B"));
    // The new name may itself contain a comma; it has to arrive unchanged, not split.
    emit control.columnEditor()->UpdateForeignKey(1, QStringLiteral("B,AB"));
    EXPECT_EQ(editor.takeLog(), (QStringList{"constraint.columnNameChanged(3,B)", "foreignKey.columnNameChanged(1,B,AB)"}));

    // Case sensitivity is switched on so that the lower-case name is legitimate and stays until
    // the misc editor asks for upper case.
    Plinthos::table_setCaseSensitive(control.tableDef(), 1);
    control.tablenameBox()->setText(QStringLiteral("orders"));
    emit control.miscEditor()->IdentifiersUpperCase(false);
    EXPECT_EQ(control.tablenameBox()->text(), QStringLiteral("orders"));
    EXPECT_TRUE(editor.takeLog().isEmpty());
    // Besides its own name box the control calls the three other editors; the misc editor, which
    // sent the signal, gets no call back.
    emit control.miscEditor()->IdentifiersUpperCase(true);
    EXPECT_EQ(control.tablenameBox()->text(), QStringLiteral("ORDERS"));
    EXPECT_EQ(editor.takeLog(), (QStringList{"column.makeColumnNamesUpperCase", "constraint.makeConstraintNamesUpperCase",
                                             "foreignKey.makeReferenceUpperCase"}));

    emit control.columnEditor()->ResetFocus();
    EXPECT_TRUE(control.tablenameBox()->hasFocus());
}

TEST(TableDefinition, EveryDropTargetAndEachEditorsDroppedReachTheDropHandlingOnce)
{
    Editor editor;
    CountingTableDefinition& control = editor.control;
    QWidget* targets[] = {&control, control.frame(), control.nameLabel(), control.templateLabel(),
                          control.templateCaption(), control.tablenameBox(), control.tabs()};
    for (QWidget* target : targets) {
        const int before = control.drops;
        QMimeData data;
        data.setText(QStringLiteral("ignored"));
        // A drop comes to the widget its drag entered.
        QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDropEvent drop(QPointF(2, 2), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        // The targets lie inside one another, so exactly one more drop also rules out that a child
        // and its parent both handle the same event.
        EXPECT_EQ(control.drops, before + 1) << target->objectName().toStdString();
    }
    // A QLineEdit inserts dropped text by default; the empty box shows that the control's handling
    // took its place.
    EXPECT_TRUE(control.tablenameBox()->text().isEmpty());
    const int before = control.drops;
    emit control.columnEditor()->Dropped();
    emit control.constraintEditor()->Dropped();
    emit control.refIntegrityEditor()->Dropped();
    emit control.miscEditor()->Dropped();
    EXPECT_EQ(control.drops, before + 4);
}

TEST(TableDefinition, MovingOverTheControlRepairsASplitterOrIBeamPointer)
{
    Editor editor;
    TableDefinition& control = editor.control;
    auto info = std::make_shared<TessaryMan::GlobalInfo>();
    control.setGlobalInfo(info);
    using TessaryUtil::hourGlassState;
    for (hourGlassState before : {TessaryUtil::kxArrowWEOn, TessaryUtil::kxIBeam}) {
        // The casts give the list one element type, as the accessors return different widget
        // classes.
        for (QWidget* over : {static_cast<QWidget*>(&control), static_cast<QWidget*>(control.frame()),
                              static_cast<QWidget*>(control.tabs())}) {
            // Set anew for each widget, so that each has to repair the pointer itself and can't
            // profit from the one before.
            info->hourglass()->setState(before);
            // On the tab control: the free end of its tab row.
            QTest::mouseMove(over, over == control.tabs() ? QPoint(over->width() - 4, 4) : QPoint(3, 3));
            const hourGlassState after = info->hourglass()->state();
            SCOPED_TRACE(over->objectName().toStdString() + " from " + std::to_string(int(before)));
            // Checks that both states are left, not which one replaces them.
            EXPECT_NE(after, TessaryUtil::kxArrowWEOn);
            EXPECT_NE(after, TessaryUtil::kxIBeam);
        }
    }
    info->hourglass()->setState(TessaryUtil::kxHourglassOff);
}

TEST(TableDefinition, TerminationDeletesTheDefinitionAndItsCopy)
{
    EditorLog log;
    TessaryUtil::ScopedScriptedPrompt prompt;
    std::int32_t table = 0;
    std::int32_t copy = 0;
    {
        TableDefinition control(DesignTest::recordingParts(log));
        // The handles are plain integers kept outside the block, so the definitions can still be
        // asked for after the control is gone.
        table = control.tableDef();
        Plinthos::table_setName(table, QStringLiteral("ORDERS"));
        copy = Plinthos::table_copy(table);
        // From here the control is responsible for the copy as well and passes it to the misc
        // editor, as the log shows below.
        control.adoptOldTableDef(copy);
        EXPECT_EQ(control.oldTableDef(), copy);
        EXPECT_EQ(Plinthos::table_name(copy), QStringLiteral("ORDERS"));
    }
    EXPECT_TRUE(log.calls.contains(QStringLiteral("misc.oldTableDef")));
    // Both names were ORDERS while the control lived, so an empty name now means that the
    // definition behind the handle no longer exists.
    EXPECT_EQ(Plinthos::table_name(table), QString());
    EXPECT_EQ(Plinthos::table_name(copy), QString());
}

TEST(TableDefinition, RefusedDefinitionIsReportedAndNothingReachesTheEditors)
{
    EditorLog log;
    TessaryUtil::ScopedScriptedPrompt prompt;
    // The second argument replaces the creation of the definition and returns 0, the handle of a
    // refused one.
    CountingTableDefinition control(DesignTest::recordingParts(log, [] { return std::int32_t(0); }));
    // Fatal, because the next lines index the first record.
    ASSERT_EQ(prompt.records().size(), 1);
    EXPECT_EQ(prompt.records()[0].text, QStringLiteral("Table definition object could not be created."));
    EXPECT_EQ(prompt.records()[0].title, QStringLiteral("Table Definition Object"));
    EXPECT_EQ(prompt.records()[0].icon, TessaryUtil::PromptIcon::Exclamation);

    // Everything a host, a person or an editor might do next is tried on the control without a
    // definition. Each step has to be ignored: the mode stays 0, no editor is called, no drop is
    // counted.
    control.show();
    control.setGlobalInfo(std::make_shared<TessaryMan::GlobalInfo>());
    control.setConnection(std::make_shared<TessaryDBL::Connection>());
    control.setMode(3);
    control.setControlReadOnly(true);
    control.adoptOldTableDef(5);
    QTest::keyClicks(control.tablenameBox(), QStringLiteral("t"));
    QTest::keyClick(control.tablenameBox(), Qt::Key_Tab);
    emit control.columnEditor()->CheckValidColumns();
    emit control.columnEditor()->Dropped();
    emit control.miscEditor()->IdentifiersUpperCase(true);
    control.checkMenus();
    EXPECT_EQ(control.mode(), 0);
    EXPECT_FALSE(control.menuItem(TableDefinition::CreateTable)->isEnabled());
    EXPECT_TRUE(log.calls.isEmpty()) << log.calls.join(' ').toStdString();
    EXPECT_EQ(control.drops, 0);
    // Still the one message from construction: the later steps neither repeat it nor add another.
    EXPECT_EQ(prompt.records().size(), 1);
}

}  // namespace
