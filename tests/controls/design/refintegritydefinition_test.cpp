/*
 * Drives the foreign key editor through key presses, focus changes and clicks, and checks that its
 * rows, the foreign keys of the definition and the keyboard focus agree afterwards. Tests of the
 * editor build an Editor, then fill it either with load(), which writes the definition directly
 * and has the rows rebuilt from it, or with typeRows(), which goes through the widgets and so also
 * proves that input reaches the definition. Answers to prompts are queued before the action that
 * raises the prompt, and messages() then gives the log. Sizes and positions of the layout are in
 * twips, 15 to the pixel here. The layout arithmetic and the reference checks are also tested
 * directly, without a window.
 */
#include "controls/design/table/refintegritydefinition.h"
#include "controls/design/table/referencecheck.h"
#include "controls/design/table/refintegritylayout.h"
#include "controls/design/table/tabledefinition.h"
#include "platform/plinthos/plinthos.h"
#include "util/prompt.h"
#include "util/twips.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using TessaryCDCon::RefIntegrityDefinitionControl;
using TessaryCDCon::TableDefinition;
using Fk = RefIntegrityDefinitionControl;
namespace Layout = TessaryCDCon::RefIntegrityLayout;

namespace {

// One foreign key as the definition holds it.
struct Key {
    // A test may give just the name: {"A"} is a key without columns, reference or comment and with
    // the rule RESTRICT.
    QString name;
    QString columns = {};
    QString reference = {};
    QString rule = QStringLiteral("RESTRICT");
    QString comment = {};
};

// The real foreign key editor on the table editor's tab, in an active window.
struct Editor {
    // Declared before the table, so it is constructed first and destroyed last, and covers the
    // table's whole lifetime.
    TessaryUtil::ScopedScriptedPrompt prompt;
    TableDefinition table;
    // Bound from table, so it must stay declared after it: members are initialized in the order of
    // declaration. The cast is unchecked and relies on refIntegrityEditor() handing out this very
    // control.
    Fk& keys = *static_cast<Fk*>(table.refIntegrityEditor());

    Editor()
    {
        table.resize(900, 500);
        // QTabWidget enables the page along with its tab, and widgets on a disabled page could not
        // take the focus.
        table.tabs()->setTabEnabled(2, true);
        table.tabs()->setCurrentIndex(2);
        table.show();
        table.activateWindow();
        // QApplication::focusWidget() gives null while no window of the application is active, so
        // the focus checks depend on this wait. An ASSERT cannot stand in a constructor; a failure
        // here is recorded and the test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&table));
        // A picture box that shows nine whole rows.
        keys.ResizeControls(12510, 5570);
    }

    std::int32_t def() const { return table.tableDef(); }
    // The key is looked up by its index at each call. After a removal or a load the same index can
    // mean another key, so a result should not be kept across such steps.
    std::int32_t key(int index) const { return Plinthos::table_foreignKey(def(), index); }
    int keyCount() const { return Plinthos::table_foreignKeyCount(def()); }

    // Replaces the definition's foreign keys and rebuilds the rows from them.
    void load(std::initializer_list<Key> list, std::int32_t mode = 0, bool caseSensitive = true)
    {
        // Removing index 0 until none is left avoids counting indexes that shift with each
        // removal.
        while (keyCount() > 0)
            Plinthos::table_removeForeignKey(def(), 0);
        // Mode and case flag have to be in place before the rebuild at the end, which shows names
        // in upper case without case sensitivity and closes the name boxes in mode 3.
        Plinthos::table_setMode(def(), mode);
        Plinthos::table_setCaseSensitive(def(), caseSensitive);
        for (const Key& each : list) {
            // Keys are added in list order, so key(i) is the i-th entry and belongs to row i.
            const std::int32_t added = Plinthos::table_addForeignKey(def());
            Plinthos::foreignkey_setName(added, each.name);
            Plinthos::foreignkey_setReferencingColumns(added, each.columns);
            Plinthos::foreignkey_setReference(added, each.reference);
            Plinthos::foreignkey_setOnDelete(added, each.rule);
            Plinthos::foreignkey_setComment(added, each.comment);
        }
        // The calls above change the definition only; the boxes show the new keys after this
        // rebuild. With an empty list the rebuild itself appends one empty key.
        keys.updateRefIntegrityDefinition();
    }

    // Rows named N0, N1, ... with the rules given in turn, typed as a user does.
    void typeRows(const QStringList& rules)
    {
        // Works on the rows already there and clicks New just for those lacking: in a fresh
        // editor, which has one row, three rules mean two clicks.
        for (int row = 0; row < rules.size(); ++row) {
            if (row >= keys.rowCount())
                keys.button(Fk::NewForeignKey)->click();
            // Real key clicks are needed because the name is written to the definition on key
            // release; setText() alone would change the box and leave the key as it was.
            // selectAll() makes the typed name replace an old one.
            keys.nameBox(row)->setFocus();
            keys.nameBox(row)->selectAll();
            QTest::keyClicks(keys.nameBox(row), QStringLiteral("N%1").arg(row));
            keys.onDeleteList(row)->setCurrentText(rules[row]);
        }
    }

    void mark(std::initializer_list<int> rows)
    {
        // setChecked() does not move the focus, and it works on a disabled box too, so a test can
        // mark rows without changing where the cursor stands.
        for (int row : rows)
            keys.markBox(row)->setChecked(true);
    }

    // "name/rule" of every row in use, and of every key of the definition.
    QStringList rowTexts() const
    {
        // Goes up to rowCount(), not createdRows(): rows kept hidden for later use do not appear
        // in the result.
        QStringList texts;
        for (int row = 0; row < keys.rowCount(); ++row)
            texts.append(keys.nameBox(row)->text() + '/' + keys.onDeleteList(row)->currentText());
        return texts;
    }
    QStringList keyTexts() const
    {
        // Has the same form as rowTexts(), so comparing both with one list shows that rows and
        // keys match in number, order and content. An empty key with no rule written reads "/".
        QStringList texts;
        for (int index = 0; index < keyCount(); ++index)
            texts.append(Plinthos::foreignkey_name(key(index)) + '/' + Plinthos::foreignkey_onDelete(key(index)));
        return texts;
    }

    QStringList messages() const
    {
        // Gives the whole log since the last clear(). Comparing it with a full list therefore also
        // proves that no further prompt came up.
        QStringList texts;
        for (const TessaryUtil::PromptRecord& record : prompt.records())
            texts.append(record.title + ": " + record.text);
        return texts;
    }

    QWidget* focus() const { return QApplication::focusWidget(); }
};

// These texts are in the form messages() builds: title, colon, text.
const QString markFirst = QStringLiteral("Missing Selection: Please mark the rows first.");
const QString removeQuestion =
    QStringLiteral("Confirmation: Do you really want to delete the current foreign key definition?");
const QString doubleName =
    QStringLiteral("Double Foreign Key Name: The entered foreign key name already exists for this table.");

}  // namespace

// Looks at the editor before any load(). Here the shown RESTRICT is also written to the key,
// whereas a key appended by a later rebuild keeps its rule empty.
TEST(RefIntegrityRows, TheDefinitionHandedOverGetsOneEmptyKeyWithRestrictWritten)
{
    Editor editor;
    ASSERT_EQ(editor.keyCount(), 1);
    EXPECT_EQ(editor.keys.rowCount(), 1);
    EXPECT_EQ(editor.keys.onDeleteList(0)->currentText(), QStringLiteral("RESTRICT"));
    EXPECT_EQ(Plinthos::foreignkey_onDelete(editor.key(0)), QStringLiteral("RESTRICT"));
    EXPECT_EQ(Plinthos::foreignkey_name(editor.key(0)), QString());
    // One row takes 480 down to the lower edge of its boxes and 150 of space beneath, 630 in all.
    EXPECT_EQ(editor.keys.rowsHeight(), 630);
}

// Removes a row from the middle, the only row, and two neighbouring rows. Removing the only row
// does not leave the editor empty: a new row without a name and with RESTRICT takes its place, in
// the definition as well.
TEST(RefIntegrityRows, RemovingMarkedRowsKeepsRowsKeysAndRulesInStep)
{
    struct Case {
        QStringList rules;
        std::initializer_list<int> marked;
        QStringList left;
    };
    const QString r = QStringLiteral("RESTRICT"), c = QStringLiteral("CASCADE"), n = QStringLiteral("SET NULL"),
                  d = QStringLiteral("SET DEFAULT");
    const Case cases[] = {
        {{r, c, n}, {1}, {"N0/RESTRICT", "N2/SET NULL"}},
        {{c}, {0}, {"/RESTRICT"}},
        {{c, n, d, r}, {1, 2}, {"N0/CASCADE", "N3/RESTRICT"}},
    };
    for (const Case& each : cases) {
        Editor editor;
        // Typed rather than loaded, so names and rules have taken the user's way into the
        // definition before rows are removed.
        editor.typeRows(each.rules);
        const int heightBefore = editor.keys.rowsHeight();
        editor.mark(each.marked);
        // The answer has to be queued before the click, because the question comes up while the
        // click is being handled.
        editor.prompt.answer(TessaryUtil::PromptAnswer::Yes);
        editor.keys.button(Fk::RemoveForeignKey)->click();

        EXPECT_EQ(editor.messages(), QStringList{removeQuestion});
        EXPECT_EQ(editor.rowTexts(), each.left);
        EXPECT_EQ(editor.keyTexts(), each.left);
        // Counts the net loss of rows. In the second case 1 - 1 gives 0, since the removed row is
        // replaced, and the height stays; in the third, 4 - 2 gives 2, and the height falls by two
        // row pitches.
        const int removed = int(each.rules.size()) - int(each.left.size());
        EXPECT_EQ(editor.keys.rowsHeight(), heightBefore - removed * Layout::rowPitch);
        // Surplus rows are hidden, not destroyed. In the third case two rows are in use, and rows
        // 2 and 3 must not show.
        for (int row = editor.keys.rowCount(); row < editor.keys.createdRows(); ++row)
            EXPECT_TRUE(editor.keys.markBox(row)->isHidden()) << row;
        // The rows below move up into the place of the removed ones. In the first case N2 now
        // stands in row 1, which was marked, and must not inherit that mark.
        for (int row = 0; row < editor.keys.rowCount(); ++row)
            EXPECT_FALSE(editor.keys.markBox(row)->isChecked()) << row;
        // On a button the position has no row: widgetRow() is -1 and widgetColumn() holds the
        // number of the button.
        EXPECT_EQ(editor.keys.widgetRow(), -1);
        EXPECT_EQ(editor.keys.widgetColumn(), int(Fk::RemoveForeignKey));
    }
}

TEST(RefIntegrityRows, TheScrollRangeFollowsTheRowsWithoutAnUpperLimit)
{
    Editor editor;
    // The figures below hold for this height alone, so the test stops here if the control divides
    // its space differently.
    ASSERT_EQ(editor.keys.pictureHeight(), 4425);
    QScrollBar& bar = *editor.keys.scrollBar();
    while (editor.keys.rowCount() < 8)
        editor.keys.NewRow();
    // 630 for the first row and 7 times 480 for the others make 3990, less than the 4425 of the
    // picture box, so there is nothing to scroll.
    EXPECT_EQ(editor.keys.rowsHeight(), 3990);
    EXPECT_EQ(bar.maximum(), 0);
    editor.keys.NewRow();
    EXPECT_EQ(editor.keys.rowsHeight(), 4470);
    // 4470 is 45 more than the picture box shows, which is enough for a scroll range, although the
    // boxes of the ninth row already end at 4470 - 150 = 4320 and are fully visible.
    EXPECT_EQ(bar.maximum(), 4425);
    EXPECT_EQ(bar.value(), 0);  // the ninth row's top lies above the maximum
    editor.keys.NewRow();
    EXPECT_EQ(bar.value(), 4425);
    // The frame with the rows moves up by the scroll value: 4425 twips are 295 pixels.
    EXPECT_EQ(editor.keys.rowFrame()->y(), -295);

    while (editor.keys.rowCount() < 100)
        editor.keys.NewRow();
    // With 480 for each further row this is 630 + 99 * 480 = 48150.
    EXPECT_EQ(editor.keys.rowsHeight(), Layout::rowsHeight(100));
    EXPECT_EQ(bar.value(), bar.maximum());
    // 32767 is the largest signed 16-bit number; a range kept in 16 bits could not reach the last
    // rows.
    EXPECT_GT(bar.maximum(), 32767);
    // The last row lies inside the picture box.
    const int lastTop = Layout::rowTop(99);
    EXPECT_GE(lastTop, bar.value());
    EXPECT_LE(lastTop + Layout::boxHeight, bar.value() + editor.keys.pictureHeight());
    // Each NewRow() also appended a key, so both counts stay equal.
    EXPECT_EQ(editor.keyCount(), 100);
}

TEST(RefIntegrityRows, NumberOfColumnsCountsTheNamesOfAList)
{
    // The count is the number of commas plus one, and 0 for an empty text alone. Names are not
    // looked at: "A,,B" gives 3 with an empty one in the middle, and a text of blanks still counts
    // as 1.
    const std::pair<const char*, int> cases[] = {{"", 0}, {"A", 1}, {"A , B", 2}, {"A,,B", 3}, {" \t", 1}};
    for (const auto& [text, count] : cases)
        EXPECT_EQ(Fk::NumberOfColumns(QString::fromLatin1(text)), count) << text;
}

TEST(RefIntegrityNames, ADoubledNameIsRefusedWhenItsBoxIsLeftButStaysWritten)
{
    Editor editor;
    editor.typeRows({"RESTRICT", "RESTRICT", "RESTRICT"});
    // Set by program, this text is in the box only; the key release below takes it to the
    // definition. "n0" against "N0" shows that names are compared with regard to case.
    editor.keys.nameBox(1)->setText(QStringLiteral("n0"));
    editor.keys.nameBox(1)->setFocus();
    QTest::keyClick(editor.keys.nameBox(1), Qt::Key_Shift);  // any key release writes the name
    // The check for doubles runs when the name box loses the focus, so the test has to move on to
    // another cell to set it off.
    editor.keys.commentBox(2)->setFocus();
    EXPECT_TRUE(editor.messages().isEmpty()) << "a difference in case passes";

    editor.keys.nameBox(1)->setFocus();
    editor.keys.nameBox(1)->selectAll();
    QTest::keyClicks(editor.keys.nameBox(1), QStringLiteral("N0"));
    editor.keys.commentBox(2)->setFocus();
    EXPECT_EQ(editor.messages(), QStringList{doubleName});
    // The refusal brings the user back to the offending box with its text selected, so that typing
    // replaces it at once.
    EXPECT_EQ(editor.focus(), editor.keys.nameBox(1));
    EXPECT_EQ(editor.keys.nameBox(1)->selectedText(), QStringLiteral("N0"));
    // The warning takes nothing back: the key release had already written the doubled name, and
    // the definition holds it until the user types another.
    EXPECT_EQ(Plinthos::foreignkey_name(editor.key(1)), QStringLiteral("N0"));

    // Going from one doubled name to the other warns once, not back and forth.
    editor.prompt.clear();
    // Box 0 gets the focus and loses it again when the warning for box 1 takes it back. Box 0
    // holds the same name N0, so its own loss of focus must not raise a second warning.
    editor.keys.nameBox(0)->setFocus();
    EXPECT_EQ(editor.messages(), QStringList{doubleName});
    EXPECT_EQ(editor.focus(), editor.keys.nameBox(1));
}

TEST(RefIntegrityCommands, CopyAppendsTheMarkedRowsWithEmptyNames)
{
    Editor editor;
    editor.load({{"A", "X", "O.P (I)", "CASCADE", "first"},
                 {"B", "Y", "O.Q (J)", "SET NULL", "second"},
                 {"C", "Z,W", "O.R (K,L)", "SET DEFAULT", "third"}});
    editor.mark({0, 2});
    // Sent to row 1, which is not marked: the command goes by the marks, not by the row with the
    // cursor.
    QTest::keyClick(editor.keys.nameBox(1), Qt::Key_C, Qt::ControlModifier);

    ASSERT_EQ(editor.keys.rowCount(), 5);
    ASSERT_EQ(editor.keyCount(), 5);
    // Pairs of copy and original. The copies are appended behind the last row in the order of
    // their originals, so row 0 becomes row 3 and row 2 becomes row 4.
    const std::pair<int, int> copies[] = {{3, 0}, {4, 2}};
    for (const auto& [copy, original] : copies) {
        // The name is the one part not copied; with it the copy would be a double of its original.
        EXPECT_EQ(editor.keys.nameBox(copy)->text(), QString());
        EXPECT_EQ(editor.keys.refColumnsBox(copy)->text(), editor.keys.refColumnsBox(original)->text());
        EXPECT_EQ(editor.keys.referenceBox(copy)->text(), editor.keys.referenceBox(original)->text());
        EXPECT_EQ(editor.keys.onDeleteList(copy)->currentText(), editor.keys.onDeleteList(original)->currentText());
        EXPECT_EQ(editor.keys.commentBox(copy)->text(), editor.keys.commentBox(original)->text());
        const std::int32_t key = editor.key(copy), source = editor.key(original);
        EXPECT_EQ(Plinthos::foreignkey_name(key), QString());
        EXPECT_EQ(Plinthos::foreignkey_referencingColumns(key), Plinthos::foreignkey_referencingColumns(source));
        EXPECT_EQ(Plinthos::foreignkey_reference(key), Plinthos::foreignkey_reference(source));
        EXPECT_EQ(Plinthos::foreignkey_onDelete(key), Plinthos::foreignkey_onDelete(source));
        EXPECT_EQ(Plinthos::foreignkey_comment(key), Plinthos::foreignkey_comment(source));
    }
    // The marks of the originals are cleared as well, so pressing Ctrl+C again would not copy the
    // same rows once more.
    for (int row = 0; row < 5; ++row)
        EXPECT_FALSE(editor.keys.markBox(row)->isChecked()) << row;
    // The focus goes to the name box of the last copy, where a name is still lacking.
    EXPECT_EQ(editor.focus(), editor.keys.nameBox(4));
    EXPECT_TRUE(editor.messages().isEmpty());
}

TEST(RefIntegrityCommands, RemoveAnsweredNoKeepsRowsAndMarks)
{
    Editor editor;
    editor.typeRows({"RESTRICT", "CASCADE"});
    editor.mark({0});
    editor.keys.commentBox(1)->setFocus();
    editor.prompt.answer(TessaryUtil::PromptAnswer::No);
    // QTest sends the key to the widget named here, even though focusing the comment cell has
    // opened its pop-up.
    QTest::keyClick(editor.keys.commentBox(1), Qt::Key_R, Qt::ControlModifier);

    EXPECT_EQ(editor.messages(), QStringList{removeQuestion});
    EXPECT_EQ(editor.rowTexts(), (QStringList{"N0/RESTRICT", "N1/CASCADE"}));
    EXPECT_EQ(editor.keyCount(), 2);
    EXPECT_TRUE(editor.keys.markBox(0)->isChecked());
    // After a No the cursor goes to the name of the row it was in, not back to the comment cell it
    // came from.
    EXPECT_EQ(editor.focus(), editor.keys.nameBox(1));
}

TEST(RefIntegrityCommands, TheEditorsKeysAndTheirLimits)
{
    Editor editor;
    // Import is only announced by a signal; the spy counts it and keeps its arguments.
    QSignalSpy imports(&editor.keys, &Fk::ImportDefinition);
    QLineEdit* name = editor.keys.nameBox(0);
    name->setFocus();

    // With nothing marked, Delete leads to the hint and not to the question about deleting.
    QTest::keyClick(name, Qt::Key_Delete);
    EXPECT_EQ(editor.messages(), QStringList{markFirst});
    QTest::keyClick(name, Qt::Key_C, Qt::ControlModifier);
    // The log was not cleared in between, so the second entry is the one from Ctrl+C.
    EXPECT_EQ(editor.messages(), (QStringList{markFirst, markFirst}));

    QTest::keyClick(name, Qt::Key_I, Qt::ControlModifier);
    ASSERT_EQ(imports.size(), 1);
    EXPECT_EQ(imports.front().front().toString(), QStringLiteral("ForeignKeys"));

    // Ctrl+N must match exactly: with Shift added, no row is appended.
    QTest::keyClick(name, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(editor.keys.rowCount(), 1);
    QTest::keyClick(name, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(editor.keys.rowCount(), 2);
    EXPECT_EQ(editor.keyCount(), 2);
    EXPECT_EQ(name->text(), QString()) << "Ctrl+N is kept from the box";
    // A new row is entered at its mark box, unlike a copied one, which is entered at its name.
    EXPECT_EQ(editor.focus(), editor.keys.markBox(1));

    editor.prompt.clear();
    editor.keys.setReadOnly(true);
    // Marked on purpose, so that Copy, Remove and Delete would have a row to work on and do
    // nothing solely because the editor is read-only.
    editor.mark({0});
    for (auto key : {Qt::Key_N, Qt::Key_I, Qt::Key_C, Qt::Key_R})
        QTest::keyClick(editor.keys.markBox(0), key, Qt::ControlModifier);
    QTest::keyClick(editor.keys.markBox(0), Qt::Key_Delete);
    EXPECT_EQ(editor.keys.rowCount(), 2);
    // This is still the one import from before the editor became read-only.
    EXPECT_EQ(imports.size(), 1);
    EXPECT_TRUE(editor.messages().isEmpty());
    EXPECT_FALSE(editor.keys.nameBox(1)->isEnabled());
    EXPECT_FALSE(editor.keys.button(Fk::NewForeignKey)->isEnabled());
    // Mark boxes stay usable in a read-only editor, while names and the New button are closed.
    EXPECT_TRUE(editor.keys.markBox(1)->isEnabled());
}

TEST(RefIntegrityFocus, TabWalksTheRowsAndTheButtonsAndLeavesTheEditor)
{
    Editor editor;
    QSignalSpy leaving(&editor.keys, &Fk::ResetFocus);
    editor.load({{"A"}, {"B"}});
    editor.keys.commentBox(1)->setFocus();
    QTest::keyClick(editor.keys.commentBox(1), Qt::Key_Tab);
    EXPECT_EQ(editor.focus(), editor.keys.button(Fk::NewForeignKey));
    // widgetRow() is -1 on a button, but lastRow() still holds the row that was left. That is how
    // Shift+Tab from the first button finds its way back to row 1.
    EXPECT_EQ(editor.keys.widgetRow(), -1);
    EXPECT_EQ(editor.keys.lastRow(), 1);
    QTest::keyClick(editor.focus(), Qt::Key_Backtab);
    EXPECT_EQ(editor.focus(), editor.keys.commentInput()) << "the comment cell opens its pop-up";
    QTest::keyClick(editor.focus(), Qt::Key_Escape);
    EXPECT_EQ(editor.focus(), editor.keys.commentBox(1));
    EXPECT_TRUE(editor.keys.commentInputFrame()->isHidden());
    // Ctrl+Tab walks backward like Shift+Tab, from the comment to the rule of the same row.
    QTest::keyClick(editor.focus(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(editor.focus(), editor.keys.onDeleteList(1));

    editor.keys.button(Fk::RemoveForeignKey)->setFocus();
    QTest::keyClick(editor.keys.button(Fk::RemoveForeignKey), Qt::Key_Tab);
    // Going forward from the last button leaves the editor, and so does going backward from the
    // first mark box below; both send ResetFocus.
    EXPECT_EQ(leaving.size(), 1);
    editor.keys.markBox(0)->setFocus();
    QTest::keyClick(editor.keys.markBox(0), Qt::Key_Backtab);
    EXPECT_EQ(leaving.size(), 2);

    // In alter mode the names are closed: Tab passes over them, and goes
    // round from Remove to the first referencing columns.
    editor.load({{"A"}, {"B"}}, 3);
    editor.keys.markBox(1)->setFocus();
    QTest::keyClick(editor.keys.markBox(1), Qt::Key_Tab);
    // From the mark in column 0 the step skips the closed name in column 1 and ends at the
    // referencing columns in column 2. The pop-up has the focus, yet row and column still name the
    // cell it belongs to.
    EXPECT_EQ(editor.keys.widgetColumn(), 2);
    EXPECT_EQ(editor.keys.widgetRow(), 1);
    EXPECT_EQ(editor.focus(), editor.keys.columnList());
    editor.keys.button(Fk::RemoveForeignKey)->setFocus();
    QTest::keyClick(editor.keys.button(Fk::RemoveForeignKey), Qt::Key_Tab);
    EXPECT_EQ(editor.keys.widgetRow(), 0);
    EXPECT_EQ(editor.focus(), editor.keys.columnList());
    // Unchanged since the steps outside alter mode: here Tab on Remove stays within the editor and
    // does not send ResetFocus.
    EXPECT_EQ(leaving.size(), 2);
}

TEST(RefIntegrityFocus, TheTableEditorsWaysIn)
{
    Editor editor;
    editor.load({{"A"}, {"B"}});
    // The arguments are row and column, the column counted from the mark box as 0: 2 is the
    // referencing columns, 3 the reference.
    editor.keys.enterFocusAfterWarning(1, 2);
    EXPECT_EQ(editor.keys.widgetRow(), 1);
    EXPECT_EQ(editor.keys.widgetColumn(), 2);
    EXPECT_EQ(editor.focus(), editor.keys.columnList()) << "the cell opens its pop-up";
    editor.keys.enterFocusAfterWarning(1, 3);
    EXPECT_EQ(editor.focus(), editor.keys.tablenameBox()) << "the reference cell opens its pop-up";
    EXPECT_EQ(editor.keys.widgetColumn(), 3);
    // Opening one pop-up closes the one that was open, so two never compete for the focus here.
    EXPECT_TRUE(editor.keys.columnListFrame()->isHidden());
    // Coming in backward starts at the last button, coming in forward at the first mark box.
    editor.keys.enterFocusBackward();
    EXPECT_EQ(editor.focus(), editor.keys.button(Fk::RemoveForeignKey));
    editor.keys.enterFocusForward();
    EXPECT_EQ(editor.focus(), editor.keys.markBox(0));
    // The focus is on the mark box, but the name beside it is already selected.
    EXPECT_EQ(editor.keys.nameBox(0)->selectedText(), QStringLiteral("A"));
}

TEST(RefIntegrityLoad, FiveThenThreeKeysLeaveTheRowsBeyondHidden)
{
    Editor editor;
    editor.load({{"A"}, {"B"}, {"C"}, {"D"}, {"E"}});
    // The marks are set on the very rows that the shorter list no longer needs.
    editor.mark({3, 4});
    editor.load({{"F"}, {"G"}, {"H"}});
    EXPECT_EQ(editor.keys.rowCount(), 3);
    // Rows once created are kept, so a later load can show them again. Whoever loops over rows has
    // to choose between rowCount() and createdRows().
    EXPECT_EQ(editor.keys.createdRows(), 5);
    // isHidden() tells whether the widget itself was hidden, regardless of its parents. The list
    // type is spelled out because the cells are of different widget classes.
    for (int row = 0; row < 5; ++row)
        for (QWidget* cell : std::initializer_list<QWidget*>{editor.keys.markBox(row), editor.keys.nameBox(row),
                                                             editor.keys.commentBox(row)})
            EXPECT_EQ(cell->isHidden(), row >= 3) << row;
    // Counts the three rows in use and not the five created: 630 + 2 * 480 = 1590.
    EXPECT_EQ(editor.keys.rowsHeight(), Layout::rowTop(2) + Layout::boxHeight + 150);
    EXPECT_EQ(editor.rowTexts(), (QStringList{"F/RESTRICT", "G/RESTRICT", "H/RESTRICT"}));
}

TEST(RefIntegrityLoad, RulesAreChosenByTheirWordAndNothingIsWritten)
{
    Editor editor;
    // Leaves CASCADE and a mark in row 0, so that the next load has something to clear.
    editor.load({{"A", {}, {}, "CASCADE"}});
    editor.mark({0});
    editor.load({{"A", {}, {}, "NO ACTION"}, {"B", {}, {}, " CASCADE "}, {"C", {}, {}, "cascade"}});
    // Row 0 starts afresh like the others: no mark, no rule left behind.
    EXPECT_FALSE(editor.keys.markBox(0)->isChecked());
    // Blanks around a rule are ignored, but case counts. "NO ACTION" and "cascade" match no entry,
    // and such a row shows RESTRICT, not the CASCADE that stood there before.
    EXPECT_EQ(editor.rowTexts(), (QStringList{"A/RESTRICT", "B/CASCADE", "C/RESTRICT"}));
    // Showing another rule does not correct the definition: the keys keep their text, even the
    // blanks.
    EXPECT_EQ(editor.keyTexts(), (QStringList{"A/NO ACTION", "B/ CASCADE ", "C/cascade"}));

    // Without keys one empty key is appended, its rule left unwritten, and
    // the definition counts as unchanged.
    while (editor.keyCount() > 0)
        Plinthos::table_removeForeignKey(editor.def(), 0);
    // Removing the keys may itself count as a change, so the flag is reset here and the check at
    // the end speaks for the rebuild alone.
    Plinthos::table_resetDirty(editor.def());
    editor.keys.updateRefIntegrityDefinition();
    // The list shows RESTRICT for this key while its rule in the definition is empty; the two
    // differ until a rule is chosen.
    EXPECT_EQ(editor.keyTexts(), QStringList{"/"});
    EXPECT_EQ(editor.rowTexts(), QStringList{"/RESTRICT"});
    EXPECT_EQ(Plinthos::table_isDirty(editor.def()), 0);
}

TEST(RefIntegrityLoad, NamesAndColumnsByTheCaseFlagReferencesAsStored)
{
    Editor editor;
    const Key stored{"fk_a", "col_a,col_b", "sales.parent (x,y)", "RESTRICT", "a comment"};
    struct Case {
        bool caseSensitive;
        std::int32_t mode;
        const char* name;
        const char* columns;
        bool nameOpen;
    };
    // Without case sensitivity names and columns are shown in upper case, with it as stored. Mode
    // 3 closes the name boxes.
    const Case cases[] = {{false, 0, "FK_A", "COL_A,COL_B", true}, {true, 3, "fk_a", "col_a,col_b", false}};
    for (const Case& each : cases) {
        // The same key twice covers row 0 and a further row. It also shows that loading doubled
        // names raises no objection; that check belongs to leaving a box.
        editor.load({stored, stored}, each.mode, each.caseSensitive);
        for (int row = 0; row < 2; ++row) {
            EXPECT_EQ(editor.keys.nameBox(row)->text(), QLatin1String(each.name));
            EXPECT_EQ(editor.keys.refColumnsBox(row)->text(), QLatin1String(each.columns));
            EXPECT_EQ(editor.keys.referenceBox(row)->text(), stored.reference);
            EXPECT_EQ(editor.keys.commentBox(row)->text(), stored.comment);
            EXPECT_EQ(editor.keys.nameBox(row)->isEnabled(), each.nameOpen);
        }
        // Upper case is a matter of display; the stored name stays in lower case.
        EXPECT_EQ(Plinthos::foreignkey_name(editor.key(1)), stored.name);
    }
}

TEST(RefIntegrityLoad, ANewKeyInRowZeroOfAnAlteredTableIsNamedByTheUser)
{
    // Row 0 held a key of the altered table, whose name was closed; the key
    // that takes the row next is a new one.
    const std::function<void(Editor&)> ways[] = {
        [](Editor& editor) {
            // The first way removes the only key through the editor, the second reloads a
            // definition without keys. Either way an empty key takes over row 0.
            editor.mark({0});
            editor.prompt.answer(TessaryUtil::PromptAnswer::Yes);
            editor.keys.button(Fk::RemoveForeignKey)->click();
        },
        [](Editor& editor) { editor.load({}, 3); },
    };
    for (const auto& way : ways) {
        Editor editor;
        editor.load({Key{"FK_A", "A", "S.P (X)"}}, 3);
        // The test says something only if the box was closed before; otherwise finding it open
        // later would prove nothing.
        ASSERT_FALSE(editor.keys.nameBox(0)->isEnabled());
        way(editor);
        EXPECT_EQ(editor.keyCount(), 1);
        EXPECT_TRUE(editor.keys.nameBox(0)->text().isEmpty());
        EXPECT_TRUE(editor.keys.nameBox(0)->isEnabled());
        // Switching read-only on and off sets the boxes anew. The name has to come back open, so
        // the row must know that its key is new and not go by mode 3 alone.
        editor.keys.setReadOnly(true);
        editor.keys.setReadOnly(false);
        EXPECT_TRUE(editor.keys.nameBox(0)->isEnabled());
    }
}

TEST(RefIntegrityLoad, UpperCaseAndRenamedColumnsReachTheBoxes)
{
    Editor editor;
    // Two keys and then one: row 1 is hidden afterwards but still holds "b" and "z", which the
    // check on the hidden row needs.
    editor.load({{"a", "x", "o.t (y)"}, {"b", "z", "o.t (w)"}});
    editor.load({{"a", "x", "o.t (y)"}});
    editor.keys.columnNameChanged(0, QStringLiteral("renamed"));
    EXPECT_EQ(editor.keys.refColumnsBox(0)->text(), QStringLiteral("renamed"));

    // Changes the boxes for names and referencing columns. The reference box and the names in the
    // definition stay as they are.
    editor.keys.makeReferenceUpperCase();
    EXPECT_EQ(editor.keys.nameBox(0)->text(), QStringLiteral("A"));
    EXPECT_EQ(editor.keys.refColumnsBox(0)->text(), QStringLiteral("RENAMED"));
    EXPECT_EQ(editor.keys.nameBox(1)->text(), QStringLiteral("B")) << "a hidden row too";
    EXPECT_EQ(editor.keys.refColumnsBox(1)->text(), QStringLiteral("Z"));
    EXPECT_EQ(editor.keys.referenceBox(0)->text(), QStringLiteral("o.t (y)"));
    EXPECT_EQ(Plinthos::foreignkey_name(editor.key(0)), QStringLiteral("a"));
}

TEST(RefIntegrityLayout, CellsAndButtonsShareTheWidth)
{
    // The comment takes the rest of the width: it starts at 6700 + 1200 + 100 = 8000 and leaves
    // 150 at the right edge, so 10000 - 8000 - 150 = 1850.
    const Layout::Columns columns = Layout::columnsFor(10000, Layout::designColumns);
    EXPECT_EQ(columns.left[Layout::Mark], 100);
    EXPECT_EQ(columns.left[Layout::Name], 400);
    EXPECT_EQ(columns.width[Layout::Name], 2000);
    EXPECT_EQ(columns.left[Layout::OnDelete], 6700);
    EXPECT_EQ(columns.width[Layout::OnDelete], 1200);
    EXPECT_EQ(columns.left[Layout::Comment], 8000);
    EXPECT_EQ(columns.width[Layout::Comment], 1850);
    // Too narrow for the comment: it keeps its width.
    EXPECT_EQ(Layout::columnsFor(950, columns).width[Layout::Comment], 1850);

    // Four buttons of a fifth of the width with three gaps of 640 fill it exactly: 4 * 1920 + 3 *
    // 640 = 9600.
    const Layout::Buttons buttons = Layout::buttonsFor(9600);
    EXPECT_EQ(buttons.width, 1920);
    EXPECT_EQ(buttons.left[3], 3 * (1920 + 640));
    // A control of 5570 leaves 4425 for the picture box, 1145 less. For 1000 that would be
    // negative, so the height stops at 100.
    EXPECT_EQ(Layout::pictureHeight(1000), 100);
}

TEST(RefIntegrityCommands, DropsAndTheMenuGoToTheTableEditorTypingStaysOutOfTheClosedCells)
{
    Editor editor;
    QSignalSpy drops(&editor.keys, &Fk::Dropped);
    QSignalSpy menus(&editor.keys, &Fk::popupTableMenu);
    // The targets below include a cell of row 1, which a fresh editor does not have.
    editor.keys.NewRow();
    QMimeData payload;
    payload.setText(QStringLiteral("T"));
    // A text box, a closed cell, the frame behind the rows and a heading: a drop has to arrive
    // from whichever of them lies under the mouse.
    const std::initializer_list<QWidget*> targets = {editor.keys.nameBox(1), editor.keys.commentBox(0),
                                                     editor.keys.rowFrame(),
                                                     editor.keys.findChild<QLabel*>(QStringLiteral("lblReference"))};
    for (QWidget* target : targets) {
        // Qt delivers a drop only where the drag was accepted on entering, hence the check of
        // isAccepted() before the drop.
        QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, &payload, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        EXPECT_TRUE(enter.isAccepted()) << target->objectName().toStdString();
        QDropEvent drop(QPointF(2, 2), Qt::CopyAction, &payload, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
    }
    EXPECT_EQ(drops.size(), 4);
    // A QLineEdit would insert dropped text by itself; here the drop goes out as a signal and the
    // box stays empty.
    EXPECT_EQ(editor.keys.nameBox(1)->text(), QString()) << "the dropped text stays out";

    QTest::mouseClick(editor.keys.findChild<QLabel*>(QStringLiteral("lblName")), Qt::RightButton);
    QTest::mouseClick(editor.keys.rowFrame(), Qt::RightButton, {}, QPoint(1, 1));
    EXPECT_EQ(menus.size(), 2);
    // An open menu takes mouse and keyboard for itself in Qt, so it is closed before the focus
    // moves on.
    editor.table.menu()->hide();

    // These cells are filled through their pop-ups. Keys sent straight to the box must leave no
    // text in it.
    for (QLineEdit* closed : {editor.keys.refColumnsBox(0), editor.keys.referenceBox(0), editor.keys.commentBox(0)}) {
        closed->setFocus();
        QTest::keyClicks(closed, QStringLiteral("typed"));
        EXPECT_EQ(closed->text(), QString()) << closed->objectName().toStdString();
    }
    EXPECT_EQ(editor.keyCount(), 2);
}

namespace {

// Reads in list order, not in the order of selection, so expected lists follow the order of the
// columns.
QStringList entries(const QListWidget& list, bool selectedOnly)
{
    QStringList texts;
    for (int index = 0; index < list.count(); ++index)
        if (!selectedOnly || list.item(index)->isSelected())
            texts.append(list.item(index)->text());
    return texts;
}

}  // namespace

TEST(RefIntegrityPopups, TheColumnListChoosesTheReferencingColumns)
{
    Editor editor;
    // The last column gets no data type and must be missing from the list, which offers typed
    // columns only.
    for (const char* name : {"a", "b", "c", "untyped"}) {
        const std::int32_t column = Plinthos::table_addColumn(editor.def());
        Plinthos::column_setName(column, QLatin1String(name));
        if (QLatin1String(name) != QLatin1String("untyped"))
            Plinthos::column_setDataType(column, QStringLiteral("Integer"));
    }
    editor.load({{"K", "A,B", "O.T (X,Y)"}, {"L", "b , c"}}, 0, false);
    QListWidget& list = *editor.keys.columnList();

    editor.keys.refColumnsBox(1)->setFocus();
    EXPECT_EQ(editor.focus(), &list);
    // The columns are stored in lower case and offered in upper case, because the definition was
    // loaded without case sensitivity.
    EXPECT_EQ(entries(list, false), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(entries(list, true), (QStringList{"B", "C"})) << "blanks do not count";

    editor.keys.refColumnsBox(0)->setFocus();
    EXPECT_EQ(entries(list, true), (QStringList{"A", "B"}));
    QTest::keyClick(&list, Qt::Key_Escape);
    EXPECT_EQ(editor.focus(), editor.keys.refColumnsBox(0));
    EXPECT_TRUE(editor.keys.columnListFrame()->isHidden()) << "the focus given back opens nothing";
    // Return opens the list where the focus cannot, since the cell already has it.
    QTest::keyClick(editor.keys.refColumnsBox(0), Qt::Key_Return);
    EXPECT_EQ(editor.focus(), &list);

    // The same choice writes nothing.
    QTest::keyClick(&list, Qt::Key_Return);
    // Choosing A and B again counts as no change, so the reference that belongs to them survives.
    EXPECT_EQ(editor.keys.referenceBox(0)->text(), QStringLiteral("O.T (X,Y)"));
    EXPECT_EQ(Plinthos::foreignkey_reference(editor.key(0)), QStringLiteral("O.T (X,Y)"));

    // Another choice replaces the columns, and the reference goes with the old ones.
    QTest::keyClick(editor.keys.refColumnsBox(0), Qt::Key_Return);
    // Takes B out and adds C, so the choice changes from A,B to A,C.
    list.item(1)->setSelected(false);
    list.item(2)->setSelected(true);
    QTest::keyClick(&list, Qt::Key_Return);
    // The chosen names are joined in list order, with a comma and no blank.
    EXPECT_EQ(editor.keys.refColumnsBox(0)->text(), QStringLiteral("A,C"));
    EXPECT_EQ(Plinthos::foreignkey_referencingColumns(editor.key(0)), QStringLiteral("A,C"));
    EXPECT_EQ(editor.keys.referenceBox(0)->text(), QString());
    EXPECT_EQ(Plinthos::foreignkey_reference(editor.key(0)), QString());
    EXPECT_EQ(editor.focus(), editor.keys.refColumnsBox(0));
    EXPECT_TRUE(editor.keys.columnListFrame()->isHidden());

    // Tab goes on to the reference, Shift+Tab back to the name.
    QTest::keyClick(editor.keys.refColumnsBox(0), Qt::Key_Return);
    QTest::keyClick(&list, Qt::Key_Tab);
    EXPECT_EQ(editor.focus(), editor.keys.tablenameBox()) << "the reference cell opens its pop-up";
    EXPECT_EQ(editor.keys.widgetColumn(), 3);
    EXPECT_TRUE(editor.keys.columnListFrame()->isHidden());
}

TEST(RefIntegrityPopups, APopupOpensBesideItsRowAsShown)
{
    struct Case {
        // The expected top is measured from the upper edge of the control.
        int row, scroll, pictureHeight, controlHeight, top;
    };
    const Case cases[] = {
        {0, 0, 4425, 5570, 450},     // 100 above the box
        {8, 0, 4425, 5570, 2800},    // near the bottom: upward, ending 100 below the box
        {1, 0, 1000, 4000, 185},     // too low for either: centred on the box
        {0, 0, 1000, 2145, 0},       // centred, but never above the control's top
        {3, 0, 1000, 2145, 125},     // nor below its bottom
        {0, 0, 1000, 1500, 0},       // a control lower than the pop-up: from its top
        {9, 4425, 4425, 5570, 345},  // scrolled: beside the row where it is shown
    };
    // The figures fit a picture box starting 400 down, boxes 330 high with the first 150 down, and
    // a list 2020 high. Row 0 starts at 550, less 100 is 450. Row 8 ends at 4720, so 4820 - 2020 =
    // 2800. Row 1 has its centre at 1195, less 1010 is 185. In that case the list would fit the
    // control of 4000 but not the picture box of 1000, and the picture box decides.
    for (const Case& each : cases)
        EXPECT_EQ(Layout::popupTop(each.row, each.scroll, each.pictureHeight, Layout::columnListHeight,
                                   each.controlHeight),
                  each.top)
            << each.row << ' ' << each.scroll << ' ' << each.controlHeight;

    Editor editor;
    while (editor.keys.rowCount() < 10)
        editor.keys.NewRow();
    ASSERT_EQ(editor.keys.scrollBar()->value(), 4425);
    editor.keys.commentBox(9)->setFocus();
    // The same 345 as in the last case above: the tenth row starts at 4470, which after scrolling
    // by 4425 is 45, plus 400, less 100. It is a whole 23 pixels, so nothing is lost by rounding.
    EXPECT_EQ(TessaryUtil::Twips::fromPixelsY(editor.keys.commentInputFrame()->y()), 345);
    EXPECT_EQ(TessaryUtil::Twips::fromPixelsX(editor.keys.commentInputFrame()->x()), Layout::commentInputLeft);
}

TEST(RefIntegrityPopups, TheCommentInputTakesTheTrimmedTextOrNothing)
{
    Editor editor;
    editor.load({{"K", "", "", "RESTRICT", "old"}, {"L"}});
    QPlainTextEdit& input = *editor.keys.commentInput();

    editor.keys.commentBox(0)->setFocus();
    EXPECT_EQ(editor.focus(), &input);
    // The old comment is selected on opening, so the typing below replaces it instead of adding to
    // it.
    EXPECT_EQ(input.textCursor().selectedText(), QStringLiteral("old"));
    QTest::keyClicks(&input, QStringLiteral("  new text  "));
    QTest::keyClick(&input, Qt::Key_Return);
    EXPECT_EQ(editor.keys.commentBox(0)->text(), QStringLiteral("new text"));
    EXPECT_EQ(Plinthos::foreignkey_comment(editor.key(0)), QStringLiteral("new text"));
    EXPECT_EQ(editor.focus(), editor.keys.commentBox(0));

    // The cell got the focus back when the input closed, so no focus change can open it again; the
    // click does.
    QTest::mouseClick(editor.keys.commentBox(0), Qt::LeftButton);
    EXPECT_EQ(editor.focus(), &input);
    QTest::keyClicks(&input, QStringLiteral("dropped"));
    QTest::keyClick(&input, Qt::Key_Escape);
    // Escape leaves both the definition and the cell with the comment confirmed before.
    EXPECT_EQ(Plinthos::foreignkey_comment(editor.key(0)), QStringLiteral("new text"));
    EXPECT_EQ(editor.keys.commentBox(0)->text(), QStringLiteral("new text"));

    QTest::keyClick(editor.keys.commentBox(0), Qt::Key_Return);
    QTest::keyClick(&input, Qt::Key_Tab);
    // From a comment Tab goes to the name in the next row and passes over that row's mark box.
    EXPECT_EQ(editor.focus(), editor.keys.nameBox(1));
    EXPECT_TRUE(editor.keys.commentInputFrame()->isHidden());

    // A comment of two lines stays whole through a rebuild and the input.
    const QString twoLines = QStringLiteral("line one\nline two");
    editor.load({{"K", "", "", "RESTRICT", twoLines}});
    EXPECT_EQ(editor.keys.commentBox(0)->text(), twoLines);
    editor.keys.commentBox(0)->setFocus();
    EXPECT_EQ(input.toPlainText(), twoLines);
    // Return confirms the input and does not add a line; otherwise the comment would come back
    // changed.
    QTest::keyClick(&input, Qt::Key_Return);
    EXPECT_EQ(Plinthos::foreignkey_comment(editor.key(0)), twoLines);
}

TEST(RefIntegrityPopups, TheReferenceInputOpensOnItsRowsReferenceAndClosesByItsKeys)
{
    Editor editor;
    editor.load({{"K", "A", "O.T (X,Y)"}, {"L"}});
    Fk& keys = editor.keys;
    QLineEdit& field = *keys.tablenameBox();
    QListWidget& list = *keys.indexedColumns();

    keys.referenceBox(0)->setFocus();
    EXPECT_FALSE(keys.referenceFrame()->isHidden());
    EXPECT_EQ(editor.focus(), &field);
    // The field takes the part before the column list: "O.T" out of "O.T (X,Y)". The cursor stands
    // behind it at position 3, which is why a typed z gives "O.Tz".
    EXPECT_EQ(field.text(), QStringLiteral("O.T"));
    EXPECT_EQ(field.cursorPosition(), 3);
    EXPECT_EQ(TessaryUtil::Twips::fromPixelsX(keys.referenceFrame()->x()), Layout::referenceInputLeft);

    // Typing is not the way in: the box says so, and the key still arrives.
    QTest::keyClick(&field, Qt::Key_Z);
    // Stops the test if the notice is missing, since front() on an empty log would be invalid.
    ASSERT_EQ(editor.prompt.records().size(), 1);
    const TessaryUtil::PromptRecord& said = editor.prompt.records().front();
    EXPECT_EQ(said.text, QStringLiteral("Please drag a table from the navigation tree and drop it into the edit field."));
    EXPECT_EQ(said.title, QString());
    EXPECT_EQ(said.icon, TessaryUtil::PromptIcon::Information);
    EXPECT_EQ(field.text(), QStringLiteral("O.Tz"));

    // Without a chosen column Return takes nothing and the input stays.
    QTest::keyClick(&field, Qt::Key_Return);
    // Return needs a chosen column, so the changed "O.Tz" does not reach the cell.
    EXPECT_EQ(keys.referenceBox(0)->text(), QStringLiteral("O.T (X,Y)"));
    EXPECT_FALSE(keys.referenceFrame()->isHidden());

    // Tab and Shift+Tab move between field and list inside the pop-up; only going beyond either
    // end closes it.
    QTest::keyClick(&field, Qt::Key_Tab);
    EXPECT_EQ(editor.focus(), &list);
    QTest::keyClick(&list, Qt::Key_Backtab);
    EXPECT_EQ(editor.focus(), &field);
    QTest::keyClick(&field, Qt::Key_Escape);
    EXPECT_EQ(editor.focus(), keys.referenceBox(0));
    EXPECT_TRUE(keys.referenceFrame()->isHidden()) << "the focus given back opens nothing";
    // Escape drops the typed text, and the reference is still the one loaded.
    EXPECT_EQ(Plinthos::foreignkey_reference(editor.key(0)), QStringLiteral("O.T (X,Y)"));

    QTest::keyClick(keys.referenceBox(0), Qt::Key_Return);
    EXPECT_EQ(editor.focus(), &field);
    QTest::keyClick(&field, Qt::Key_Tab);
    QTest::keyClick(&list, Qt::Key_Tab);
    EXPECT_EQ(editor.focus(), keys.onDeleteList(0));
    EXPECT_TRUE(keys.referenceFrame()->isHidden());

    // Shift+Tab from the field goes back to the referencing columns, whose
    // list opens; a row without a reference opens an empty input.
    keys.referenceBox(1)->setFocus();
    // The focus is in the pop-up, but lastRow() already names the row it was opened for.
    EXPECT_EQ(keys.lastRow(), 1);
    EXPECT_EQ(field.text(), QString());
    EXPECT_EQ(list.count(), 0);
    QTest::keyClick(&field, Qt::Key_Backtab);
    EXPECT_EQ(editor.focus(), keys.columnList());
    EXPECT_TRUE(keys.referenceFrame()->isHidden());
    // Passing from one pop-up to the other keeps the row, so the column list is that of row 1.
    EXPECT_EQ(keys.widgetRow(), 1);
    EXPECT_EQ(keys.lastRow(), 1);
}

TEST(RefIntegrityReference, LengthsOfTheDefinitionsTypesAndNamesAReferenceCanHold)
{
    namespace Check = TessaryCDCon::ReferenceCheck;
    // Char, Varchar and Fixed take their length from the dimension, 1 if it is empty, and of
    // "10,2" only the 10 before the comma. Integer, Date and the like have a set length without a
    // dimension. An unknown type gives 0 even with a dimension.
    const struct {
        const char *type, *dimension;
        int length;
    } lengths[] = {{"Char", "10", 10},    {"Varchar", "", 1},   {"Fixed", "10,2", 10}, {"Fixed", "7", 7},
                   {"Fixed", "", 1},      {"Float", "15", 15},  {"Integer", "", 10},   {"Smallint", "", 5},
                   {"Boolean", "", 1},    {"Date", "", 10},     {"Time", "", 8},       {"Timestamp", "", 26},
                   {"Long", "", 10},      {"Unknown", "3", 0}};
    for (const auto& each : lengths)
        EXPECT_EQ(Check::lengthOf(QLatin1String(each.type), QLatin1String(each.dimension)), each.length)
            << each.type << ' ' << each.dimension;

    // Quotes and letters beyond ASCII do no harm to a reference; fromUtf8() is needed for the last
    // name.
    for (const char* fine : {"ORDERS", "Mixed\"Case", "O'B", "ünïcode"})
        EXPECT_TRUE(Check::travels(QString::fromUtf8(fine))) << fine;
    // A reference is one text such as "O.T (X,Y)". A name with a blank, point, comma or bracket in
    // it could not be told apart from these separators when the text is taken to pieces.
    for (const char* split : {"a b", "A.B", "A,B", "F(X)", "X)", "tab\there", "line\nbreak"})
        EXPECT_FALSE(Check::travels(QLatin1String(split))) << split;
}

TEST(RefIntegrityPopups, AColumnNameTheListCannotHoldIsRefused)
{
    Editor editor;
    for (const char* name : {"ID", "a b"}) {
        const std::int32_t column = Plinthos::table_addColumn(editor.def());
        Plinthos::column_setName(column, QLatin1String(name));
        Plinthos::column_setDataType(column, QStringLiteral("Integer"));
    }
    editor.load({{"K", "ID"}}, 0, true);
    QListWidget& list = *editor.keys.columnList();
    editor.keys.refColumnsBox(0)->setFocus();
    // Adds the second column to ID, which is already selected from the key, so the choice holds
    // one usable name and one that is refused.
    list.item(1)->setSelected(true);
    QTest::keyClick(&list, Qt::Key_Return);
    ASSERT_EQ(editor.prompt.records().size(), 1);
    EXPECT_TRUE(editor.prompt.records().front().text.contains(QStringLiteral("\"a b\"")));
    // The choice is refused as a whole: the key keeps its old columns.
    EXPECT_EQ(Plinthos::foreignkey_referencingColumns(editor.key(0)), QStringLiteral("ID"));
    EXPECT_EQ(editor.keys.refColumnsBox(0)->text(), QStringLiteral("ID"));
    // The list stays open with the focus, so the user can correct the choice at once.
    EXPECT_EQ(editor.focus(), &list);
}
