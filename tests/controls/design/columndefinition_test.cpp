/*
 * Drives the real column editor by method calls, clicks and key presses, and compares what the
 * grid shows with what the Plinthos definition holds and with the signals and prompts that come
 * out. Editor sets up a shown, active TableDefinition; its load method writes the columns to the
 * definition and has the grid rebuilt from them. A test that changes the definition directly
 * therefore calls updateColumnDefinition before it reads the grid. Grid rows count from 1 below
 * the header, definition columns from 0. Prompts are scripted, so an answer is set before the call
 * that asks, and their records add up until they are cleared.
 */
#include "controls/design/table/columndefinition.h"
#include "controls/design/table/columnrules.h"
#include "controls/design/table/tabledefinition.h"
#include "management/session/globalinfo.h"
#include "management/session/userprofile.h"
#include "platform/flexgrid/flexgrid.h"
#include "platform/plinthos/plinthos.h"
#include "util/prompt.h"
#include "util/twips.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

using TessaryCDCon::ColumnDefinitionControl;
using TessaryCDCon::TableDefinition;
using Col = ColumnDefinitionControl;

namespace {

// One column of a definition a test starts from.
struct Column {
    const char* name;
    // The defaults let an entry as short as {"A"} stand for an Integer column without a dimension
    // that is not part of the key.
    const char* type = "Integer";
    const char* dim = "";
    int keyPos = 0;  // 0: not a key column
};

// The real column editor inside the table editor, shown in an active window.
struct Editor {
    // Declared before the table, so it is constructed first and destroyed last. Prompts raised
    // while the editor is being built or torn down still meet the script.
    TessaryUtil::ScopedScriptedPrompt prompt;
    TableDefinition table;
    // Initialised from table, so it has to stay declared after it. It refers to the editor the
    // table owns or hands out and must not be used beyond the table's life.
    ColumnDefinitionControl& columns = *static_cast<ColumnDefinitionControl*>(table.columnEditor());

    Editor()
    {
        auto info = std::make_shared<TessaryMan::GlobalInfo>();
        // Set before the table receives the session object, so the first row can already show this
        // text for a missing default.
        info->userProfile()->setRepOfNullValue(QStringLiteral("<null>"));
        table.setGlobalInfo(info);
        table.resize(900, 500);
        table.show();
        table.activateWindow();
        // The tests read QApplication::focusWidget, which needs an active window. ASSERT macros
        // cannot be used in a constructor, so a window that does not become active is reported as
        // a failure while the test runs on.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&table));
    }

    // Asks the table at each use instead of keeping the handle, so the tests work on the
    // definition the table holds at that moment.
    std::int32_t def() const { return table.tableDef(); }

    // Replaces the definition's columns and rebuilds the grid from them.
    void load(std::initializer_list<Column> list, std::int32_t mode = 0)
    {
        Plinthos::table_reset(def());
        // The mode has to be in place before the rebuild, because locks and buttons depend on it.
        // The tests treat 3 as alter mode and 2 as a query template; 0 is the ordinary case.
        Plinthos::table_setMode(def(), mode);
        for (const Column& each : list) {
            const std::int32_t column = Plinthos::table_addColumn(def());
            Plinthos::column_setName(column, QLatin1String(each.name));
            Plinthos::column_setDataType(column, QLatin1String(each.type));
            Plinthos::column_setDimension(column, QLatin1String(each.dim));
            // Flag and position are written together here, so a loaded key column has both. A test
            // that wants the flag without a position sets it by hand afterwards.
            Plinthos::column_setKey(column, each.keyPos != 0);
            Plinthos::column_setKeyPos(column, each.keyPos);
        }
        columns.updateColumnDefinition();
    }

    // Many unnamed Integer columns, the first a key column when asked.
    void loadMany(int count, bool firstIsKey)
    {
        Plinthos::table_reset(def());
        for (int i = 0; i < count; ++i)
            Plinthos::column_setDataType(Plinthos::table_addColumn(def()), QStringLiteral("Integer"));
        // Column 0 is written to without a check, so count has to be at least 1.
        Plinthos::column_setKey(Plinthos::table_column(def(), 0), firstIsKey);
        Plinthos::column_setKeyPos(Plinthos::table_column(def(), 0), firstIsKey ? 1 : 0);
        columns.updateColumnDefinition();
    }

    // Gives write access even through a const Editor, since constness does not pass through the
    // reference member. The helpers that take a const Editor build on this.
    PlatformFlexGrid::FlexGrid& grid() const { return *columns.grid(); }
    QString cell(int row, int col) const { return grid().TextMatrix(row, col); }
    // Row 0 is the header and does not count.
    int dataRows() const { return grid().Rows() - 1; }

    // The texts of one grid column from top to bottom without the header, so that a whole column
    // can be compared at once.
    QStringList gridColumn(int col) const
    {
        QStringList texts;
        for (int row = 1; row < grid().Rows(); ++row)
            texts.append(cell(row, col));
        return texts;
    }

    // The names in the order of the definition. Compared with the grid's Name column, they show
    // whether both sides took part in a move or a removal.
    QStringList generatorNames() const
    {
        QStringList names;
        for (int i = 0; i < Plinthos::table_columnCount(def()); ++i)
            names.append(Plinthos::column_name(Plinthos::table_column(def(), i)));
        return names;
    }

    // Row 1 belongs to column 0. The lookup goes by index, so after rows were moved or removed the
    // handle has to be asked for again.
    std::int32_t column(int row) const { return Plinthos::table_column(def(), row - 1); }

    // Each prompt becomes "title: text", confirmation questions included. Comparing the whole list
    // also proves that no further prompt appeared.
    QStringList messages() const
    {
        QStringList texts;
        for (const TessaryUtil::PromptRecord& record : prompt.records())
            texts.append(record.title + ": " + record.text);
        return texts;
    }

    // The order is New, Clone, Import, Remove, Up, Down, so {true, true, true, true, false, false}
    // means that just the two move buttons are off.
    std::vector<bool> buttonsEnabled() const
    {
        std::vector<bool> enabled;
        for (Col::Button each : {Col::NewColumn, Col::CloneColumn, Col::ImportColumn, Col::RemoveColumn, Col::MoveUp,
                                 Col::MoveDown})
            enabled.push_back(columns.button(each)->isEnabled());
        return enabled;
    }
};

// Taken from the sizing rule itself, so the tests that multiply it follow that rule if it changes.
const int integerKeySize = TessaryCDCon::ColumnRules::columnSize(QStringLiteral("Integer"), QString());
// The text names 1024 in both cases, even when a table without a key is stopped at 1023.
const QString columnLimit = QStringLiteral("Too Many Columns: Maximum number of columns (1024) was reached.");
const QString noSelection = QStringLiteral("Missing Selection: Please select a row in the table first.");

}  // namespace

// No load here: the session object alone has to produce the first row. The definition gets the
// matching column but must not turn dirty, or an untouched table would look edited.
TEST(ColumnDefinition, FirstSessionObjectGivesOneEmptyRowAndLeavesTheDefinitionUnchanged)
{
    Editor editor;
    EXPECT_EQ(editor.dataRows(), 1);
    EXPECT_EQ(Plinthos::table_columnCount(editor.def()), 1);
    EXPECT_EQ(Plinthos::table_isDirty(editor.def()), 0);
    EXPECT_EQ(editor.cell(0, Col::gcName), QStringLiteral("Name"));
    EXPECT_EQ(editor.cell(1, Col::gcRowNumber), QStringLiteral("1"));
    EXPECT_EQ(editor.cell(1, Col::gcDefault), QStringLiteral("<null>"));
    // The ampersand is part of the text; Qt uses it to mark the mnemonic letter.
    EXPECT_EQ(editor.columns.button(Col::NewColumn)->text(), QStringLiteral("&New Column"));
}

// Without a key the limit is one lower. From 1023 rows a further one is refused without a key and
// accepted with one, and the next after that is refused. A refusal has to leave grid and
// definition at the same count.
TEST(ColumnDefinition, ColumnLimitIs1023WithoutAKeyAnd1024WithOne)
{
    Editor editor;
    editor.loadMany(1023, false);
    editor.columns.appendNewColumn();
    EXPECT_EQ(editor.dataRows(), 1023);
    EXPECT_EQ(Plinthos::table_columnCount(editor.def()), 1023);
    EXPECT_EQ(editor.messages(), QStringList{columnLimit});

    // The first refusal is still on record and would fail the check below for no messages.
    editor.prompt.clear();
    editor.loadMany(1023, true);
    editor.columns.appendNewColumn();
    EXPECT_EQ(editor.dataRows(), 1024);
    EXPECT_TRUE(editor.messages().isEmpty());
    editor.columns.appendNewColumn();
    EXPECT_EQ(editor.dataRows(), 1024);
    EXPECT_EQ(Plinthos::table_columnCount(editor.def()), 1024);
    EXPECT_EQ(editor.messages(), QStringList{columnLimit});
}

// The clone goes to the end instead of next to its source. It takes the next free key position,
// not the one of B: 1, 2 and 3 are in use, so row 4 shows X(4). Type and dimension are copied but
// the name is not, since a second B would be refused as a duplicate; the name cell becomes current
// instead.
TEST(ColumnDefinition, CloningAKeyAmongThreeGivesTheNextKeyPositionAndAnEmptyNameBeingEdited)
{
    Editor editor;
    editor.load({{"A", "Integer", "", 1}, {"B", "Char", "10", 2}, {"C", "Integer", "", 3}});
    const int before = editor.columns.keyLength();
    editor.columns.selectRows(2, 2);
    editor.columns.copyColumns();
    ASSERT_EQ(editor.dataRows(), 4);
    EXPECT_EQ(editor.cell(4, Col::gcKey), QStringLiteral("X(4)"));
    EXPECT_EQ(editor.cell(4, Col::gcName), QString());
    EXPECT_EQ(editor.cell(4, Col::gcDimension), QStringLiteral("10"));
    EXPECT_EQ(Plinthos::column_keyPos(editor.column(4)), 4);
    EXPECT_EQ(Plinthos::column_dataType(editor.column(4)), QStringLiteral("Char"));
    EXPECT_EQ(Plinthos::table_keyCount(editor.def()), 4);
    // The clone counts as a key column of its own. A Char(10) adds 11, so 3 + 11 + 3 = 17 becomes
    // 28.
    EXPECT_EQ(editor.columns.keyLength(), before + 11);
    EXPECT_EQ(editor.columns.currentRow(), 4);
    EXPECT_EQ(editor.columns.currentCol(), int(Col::gcName));
}

// The block is appended as a whole in its old order, and the current cell ends up on the first of
// the clones, row 4, not on the last.
TEST(ColumnDefinition, CloningThreeRowsAppendsThemInOrderWithEmptyNames)
{
    Editor editor;
    editor.load({{"A", "Integer"}, {"B", "Char", "5"}, {"C", "Date"}});
    editor.columns.selectRows(1, 3);
    editor.columns.copyColumns();
    EXPECT_EQ(editor.gridColumn(Col::gcDataType),
              QStringList({"Integer", "Char", "Date", "Integer", "Char", "Date"}));
    EXPECT_EQ(editor.generatorNames(), QStringList({"A", "B", "C", "", "", ""}));
    EXPECT_EQ(editor.gridColumn(Col::gcRowNumber), QStringList({"1", "2", "3", "4", "5", "6"}));
    // The locks have to match the copied types too: row 5 comes from the Char row, row 4 from the
    // Integer row, whose Dim is locked.
    EXPECT_EQ(editor.columns.isLocked(5, Col::gcDimension), editor.columns.isLocked(2, Col::gcDimension));
    EXPECT_EQ(editor.columns.isLocked(4, Col::gcDimension), true);
    EXPECT_EQ(editor.columns.currentRow(), 4);
}

// With 1022 rows and no key there is room for one more. Of the three clones the first is made and
// the second meets the limit, which has to end the whole command: one message, and 1023 in both
// grid and definition.
TEST(ColumnDefinition, ACloneStoppedByTheColumnLimitWritesNothingItDidNotMake)
{
    Editor editor;
    editor.loadMany(1022, false);
    editor.columns.selectRows(1, 3);
    editor.columns.copyColumns();
    EXPECT_EQ(editor.dataRows(), 1023);
    EXPECT_EQ(Plinthos::table_columnCount(editor.def()), 1023);
    EXPECT_EQ(editor.messages(), QStringList{columnLimit});
}

// Moving Row and RowSel to a row makes it current but does not select it for these commands.
// Otherwise a clone or a removal could hit a row that was merely visited. selectRows, which the
// other tests use, does count as a selection.
TEST(ColumnDefinition, OneRowCountsAsASelectionOnlyAfterARowNumberClick)
{
    for (const bool clone : {true, false}) {
        SCOPED_TRACE(clone ? "clone" : "remove");
        Editor editor;
        editor.load({{"A"}, {"B"}});
        editor.grid().setRow(2);
        editor.grid().setRowSel(2);
        clone ? editor.columns.copyColumns() : editor.columns.removeColumns();
        EXPECT_EQ(editor.messages(), QStringList{noSelection});
        EXPECT_EQ(editor.generatorNames(), QStringList({"A", "B"}));
    }
}

// The editor keeps at least one row. When the last one goes, an empty row bound to an empty column
// takes its place, so there is still something to type into.
TEST(ColumnDefinition, RemovingTheOnlyRowLeavesOneEmptyRowAndOneEmptyColumn)
{
    Editor editor;
    editor.load({{"A", "Char", "4"}});
    editor.columns.selectRows(1, 1);
    // Queued before the call, because removeColumns asks its question while it runs.
    editor.prompt.answer(TessaryUtil::PromptAnswer::Yes);
    QSignalSpy checked(&editor.columns, &Col::CheckValidColumns);
    editor.columns.removeColumns();
    EXPECT_EQ(editor.messages(),
              QStringList{"Confirmation: Do you really want to delete the selected column definitions?"});
    ASSERT_EQ(editor.dataRows(), 1);
    // The Default cell is part of this range, so the replacement row shows no null text there,
    // unlike the first row of a fresh editor.
    for (int col = Col::gcName; col < Col::gridColumnCount; ++col)
        EXPECT_EQ(editor.cell(1, col), QString()) << col;
    EXPECT_EQ(editor.generatorNames(), QStringList{QString()});
    EXPECT_EQ(Plinthos::column_dataType(editor.column(1)), QString());
    EXPECT_EQ(checked.count(), 1);
    // The removal also ends the selection, so repeating the command finds nothing to remove.
    EXPECT_EQ(editor.columns.selectionCount(), 0);
}

TEST(ColumnDefinition, RemovingKeyTwoOfThreeMovesTheThirdUp)
{
    Editor editor;
    editor.load({{"A", "Integer", "", 1}, {"B", "Char", "10", 2}, {"C", "Integer", "", 3}});
    // An Integer counts 3 and a Char(10) counts 11, which makes 17 for the three key columns.
    EXPECT_EQ(editor.columns.keyLength(), 3 + 11 + 3);
    editor.columns.selectRows(2, 2);
    // Refusing has to keep the selection as well as the rows, because the second removeColumns
    // below relies on it without selecting again.
    editor.prompt.answer(TessaryUtil::PromptAnswer::No);
    editor.columns.removeColumns();
    EXPECT_EQ(editor.generatorNames(), QStringList({"A", "B", "C"}));

    editor.prompt.answer(TessaryUtil::PromptAnswer::Yes);
    editor.columns.removeColumns();
    EXPECT_EQ(editor.generatorNames(), QStringList({"A", "C"}));
    // Key positions stay without gaps: C moves from 3 to 2 in the grid and in the definition, and
    // the key length loses B's 11, from 17 to 6.
    EXPECT_EQ(editor.gridColumn(Col::gcKey), QStringList({"X(1)", "X(2)"}));
    EXPECT_EQ(editor.gridColumn(Col::gcRowNumber), QStringList({"1", "2"}));
    EXPECT_EQ(Plinthos::column_keyPos(editor.column(2)), 2);
    EXPECT_EQ(editor.columns.keyLength(), 6);
}

// The selection mixes a key row with an ordinary one, and the key alone is enough to refuse both.
// The message list holds just the refusal, so no confirmation was asked first.
TEST(ColumnDefinition, AlterModeRefusesRemovingAKeyColumn)
{
    Editor editor;
    editor.load({{"A", "Integer", "", 1}, {"B"}}, 3);
    editor.columns.selectRows(1, 2);
    editor.columns.removeColumns();
    EXPECT_EQ(editor.messages(), QStringList{"Removing Columns: Key columns are not allowed to be removed."});
    EXPECT_EQ(editor.generatorNames(), QStringList({"A", "B"}));
}

// A move shifts the block by one row and carries the selection along, so the command can be
// repeated without selecting again. Row numbers belong to the place, not to the column, and stay 1
// to 4. B and C moving down from rows 2 and 3 puts D above them.
TEST(ColumnDefinition, MovingKeepsTheBlockSelectedAndTheGeneratorInStep)
{
    Editor editor;
    editor.load({{"A"}, {"B"}, {"C"}, {"D"}});
    editor.columns.selectRows(2, 3);
    editor.columns.moveSelectionDown();
    EXPECT_EQ(editor.gridColumn(Col::gcName), QStringList({"A", "D", "B", "C"}));
    EXPECT_EQ(editor.generatorNames(), QStringList({"A", "D", "B", "C"}));
    EXPECT_EQ(editor.gridColumn(Col::gcRowNumber), QStringList({"1", "2", "3", "4"}));
    EXPECT_EQ(editor.grid().Row(), 3);
    EXPECT_EQ(editor.grid().RowSel(), 4);

    editor.columns.moveSelectionDown();  // at the bottom already
    EXPECT_EQ(editor.generatorNames(), QStringList({"A", "D", "B", "C"}));

    // Works on the selection left by the moves down, rows 3 and 4. The first step gives A, B, C, D
    // and the second B, C, A, D.
    editor.columns.moveSelectionUp();
    editor.columns.moveSelectionUp();
    EXPECT_EQ(editor.gridColumn(Col::gcName), QStringList({"B", "C", "A", "D"}));
    EXPECT_EQ(editor.generatorNames(), QStringList({"B", "C", "A", "D"}));
    EXPECT_EQ(editor.gridColumn(Col::gcRowNumber), QStringList({"1", "2", "3", "4"}));
    EXPECT_EQ(editor.columns.selectionTop(), 1);
    EXPECT_EQ(editor.columns.selectionBottom(), 2);

    editor.columns.moveSelectionUp();  // at the top already
    EXPECT_EQ(editor.generatorNames(), QStringList({"B", "C", "A", "D"}));
}

// The rebuild runs again on a grid that is already filled. Both passes have to agree, so no lock,
// key text or length from an earlier one may remain or add up.
TEST(ColumnDefinition, RebuildShowsKeysAndLocksTheSameEachTime)
{
    Editor editor;
    editor.load({{"A"}, {"B", "Char", "10", 1}, {"C", "Varchar", "5"}});
    for (int pass = 0; pass < 2; ++pass) {
        editor.columns.updateColumnDefinition();
        EXPECT_EQ(editor.gridColumn(Col::gcKey), QStringList({"", "X(1)", ""}));
        EXPECT_EQ(editor.cell(2, Col::gcNotNull), QStringLiteral("X"));
        EXPECT_TRUE(editor.columns.isLocked(2, Col::gcNotNull));
        EXPECT_TRUE(editor.columns.isLocked(2, Col::gcUnique));
        EXPECT_FALSE(editor.columns.isLocked(3, Col::gcDimension));
        EXPECT_TRUE(editor.columns.isLocked(1, Col::gcDimension));
        // Of the three rows just B is a key. A length summed on top of the previous pass would
        // come out doubled here.
        EXPECT_EQ(editor.columns.keyLength(), TessaryCDCon::ColumnRules::columnSize("Char", "10"));
        EXPECT_EQ(editor.gridColumn(Col::gcDefault), QStringList({"<null>", "<null>", "<null>"}));
    }
    editor.load({{"A", "Integer", "", 0}});
    // A key flag with position 0 shows a bare X, not X(0).
    Plinthos::column_setKey(editor.column(1), 1);
    editor.columns.updateColumnDefinition();
    EXPECT_EQ(editor.cell(1, Col::gcKey), QStringLiteral("X"));
}

// Mode 2 leaves nothing open but the names and switches all buttons off. Mode 3 locks Unique in
// each row and opens Data Type and Code for the Char row but not for Boolean and Long.
TEST(ColumnDefinition, RebuildLocksByMode)
{
    Editor editor;
    editor.load({{"A", "Char", "4"}, {"B", "Boolean"}, {"C", "Long"}}, 2);
    for (int row = 1; row <= 3; ++row)
        for (int col = Col::gcName; col < Col::gridColumnCount; ++col)
            EXPECT_EQ(editor.columns.isLocked(row, col), col != Col::gcName) << row << ',' << col;
    EXPECT_EQ(editor.buttonsEnabled(), std::vector<bool>(6, false));

    editor.load({{"A", "Char", "4"}, {"B", "Boolean"}, {"C", "Long"}}, 3);
    EXPECT_EQ(editor.buttonsEnabled(), std::vector<bool>({true, true, true, true, false, false}));
    for (int row = 1; row <= 3; ++row) {
        EXPECT_TRUE(editor.columns.isLocked(row, Col::gcUnique));
        EXPECT_EQ(editor.columns.isLocked(row, Col::gcDataType), row != 1);
        EXPECT_EQ(editor.columns.isLocked(row, Col::gcCodeType), row != 1);
    }

    // The same Boolean type had its Code locked in mode 3, so that lock comes from the mode and
    // not from the type.
    editor.load({{"B", "Boolean"}}, 0);
    EXPECT_FALSE(editor.columns.isLocked(1, Col::gcCodeType));
}

// A definition without columns would leave the row with nothing to write to, so the rebuild adds
// one.
TEST(ColumnDefinition, AnEmptyModelGivesOneRowBoundToOneNewColumn)
{
    Editor editor;
    editor.load({});
    EXPECT_EQ(editor.dataRows(), 1);
    EXPECT_EQ(Plinthos::table_columnCount(editor.def()), 1);
}

// The row is noted before the rebuild and opened by it. With eight rows, 5 is taken as it is,
// while 12 lies past the end and falls back to row 1 rather than to the last row.
TEST(ColumnDefinition, PendingEditRowOpensThatRowOrTheFirst)
{
    struct Case {
        int pending;
        int opened;
    };
    for (const Case each : {Case{5, 5}, Case{12, 1}}) {
        Editor editor;
        editor.columns.setPendingEditRow(each.pending);
        editor.load({{"A"}, {"B"}, {"C"}, {"D"}, {"E"}, {"F"}, {"G"}, {"H"}});
        EXPECT_EQ(editor.columns.currentRow(), each.opened) << each.pending;
    }
}

// Colouring a row has to leave the current row where the user had it, here row 1 while row 3 is
// painted. The row number cell is left out of the colour.
TEST(ColumnDefinition, NewColorForRowLeavesTheCurrentRow)
{
    Editor editor;
    editor.load({{"A"}, {"B"}, {"C"}});
    editor.grid().setRow(1);
    editor.columns.setNewColorForRow(3, Col::newColumnColor);
    EXPECT_EQ(editor.grid().Row(), 1);
    // CellBackColor speaks of the current cell, so the cell to be checked has to be made current
    // first.
    editor.grid().setRow(3);
    editor.grid().setCol(Col::gcComment);
    EXPECT_EQ(editor.grid().CellBackColor(), Col::newColumnColor);
    editor.grid().setCol(Col::gcRowNumber);
    EXPECT_NE(editor.grid().CellBackColor(), Col::newColumnColor);
}

// A row added in alter mode gets the new column colour, and its Unique and Key cells stay locked
// although the column is new.
TEST(ColumnDefinition, RowsAppendedInAlterModeArePaintedAndKeepUniqueLocked)
{
    Editor editor;
    editor.load({{"A", "Integer", "", 1}}, 3);
    editor.columns.appendNewColumn();
    ASSERT_EQ(editor.dataRows(), 2);
    EXPECT_TRUE(editor.columns.isLocked(2, Col::gcUnique));
    EXPECT_TRUE(editor.columns.isLocked(2, Col::gcKey));
    editor.grid().setRow(2);
    editor.grid().setCol(Col::gcName);
    EXPECT_EQ(editor.grid().CellBackColor(), Col::newColumnColor);
}

// Leaving read-only has to bring back the state that alter mode calls for, not simply switch all
// six buttons on: the two move buttons stay off.
TEST(ColumnDefinition, ReadOnlyLocksEverythingAndAlterModeKeepsTheArrowsOff)
{
    Editor editor;
    editor.load({{"A", "Char", "4"}}, 3);
    editor.columns.initializeAlterTable();
    editor.table.setControlReadOnly(true);
    EXPECT_EQ(editor.buttonsEnabled(), std::vector<bool>(6, false));
    EXPECT_TRUE(editor.columns.isLocked(1, Col::gcName));
    editor.table.setControlReadOnly(false);
    EXPECT_EQ(editor.buttonsEnabled(), std::vector<bool>({true, true, true, true, false, false}));
}

// The rename has to search the conditions of each constraint and compare whole names. AB begins
// with A but must stay as it is. The match sits in the second constraint behind an empty
// condition, so a search that stops at the first constraint or the first condition would miss it.
TEST(ColumnDefinition, RenameReachesConditionsOfAllConstraintsKeepingTheirAlterTypes)
{
    Editor editor;
    editor.load({{"A"}, {"AB"}}, 3);
    const std::int32_t first = Plinthos::table_addConstraint(editor.def());
    const std::int32_t onAB = Plinthos::constraint_addCondition(first);
    Plinthos::condition_setColumn(onAB, QStringLiteral("AB"));
    const std::int32_t second = Plinthos::table_addConstraint(editor.def());
    Plinthos::constraint_addCondition(second);
    const std::int32_t onA = Plinthos::constraint_addCondition(second);
    Plinthos::condition_setColumn(onA, QStringLiteral("A"));
    Plinthos::table_setAlterType(editor.def(), 0);
    // The copy, made before the rename, becomes the old definition. The rename has to reach it as
    // well, or the same condition would name different columns in the two.
    editor.table.adoptOldTableDef(Plinthos::table_copy(editor.def()));

    QSignalSpy updated(&editor.columns, &Col::UpdateConstraint);
    editor.columns.columnChanged(QStringLiteral("A"), QStringLiteral("b"));
    ASSERT_EQ(updated.count(), 1);
    // This signal numbers constraints from 1, so the second one is 2, although the definition
    // finds it at index 1. The new name arrives in upper case.
    EXPECT_EQ(updated[0][0].toInt(), 2);
    EXPECT_EQ(updated[0][1].toString(), QStringLiteral("B"));
    EXPECT_EQ(Plinthos::condition_column(onA), QStringLiteral("B"));
    // The rename must not mark the condition as altered, so its alter type stays at the 0 it had
    // before.
    EXPECT_EQ(Plinthos::condition_alterType(onA), 0);
    EXPECT_EQ(Plinthos::condition_column(onAB), QStringLiteral("AB"));
    const std::int32_t old = Plinthos::table_constraint(editor.table.oldTableDef(), 1);
    EXPECT_EQ(Plinthos::condition_column(Plinthos::constraint_condition(old, 1)), QStringLiteral("B"));
}

namespace {

// Clicks the middle of a data cell, as a person would.
void clickCell(const Editor& editor, int row, int col)
{
    PlatformFlexGrid::FlexGrid& grid = editor.grid();
    QWidget* viewport = grid.view()->viewport();
    // The grid gives cell positions in twips, while mouse events use pixels of the widget they are
    // sent to. So the centre is converted first and then mapped from the grid to the viewport.
    const QPoint inGrid = TessaryUtil::Twips::toPixels(grid.ColPos(col), grid.RowPos(row), grid.ColWidth(col),
                                                       grid.RowHeight(row))
                              .center();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, viewport->mapFrom(&grid, inGrid));
}

// Opens the cell, types the text over the selected old one and presses Enter.
void typeInto(Editor& editor, int row, int col, const QString& text)
{
    clickCell(editor, row, col);
    QLineEdit* line = editor.columns.inputLine();
    // A failed ASSERT leaves just this helper; the calling test goes on and its own checks then
    // fail.
    ASSERT_TRUE(line->isVisible());
    // Opening a cell selects its text, so one Backspace clears it whole. It is needed when the new
    // text is empty, since then no typing would replace the old one.
    QTest::keyClick(line, Qt::Key_Backspace);
    QTest::keyClicks(line, text);
    QTest::keyClick(line, Qt::Key_Return);
}

}  // namespace

// With its quotes the default is 7 characters long: Dim 5 drops it, Dim 10 keeps it. The grid then
// shows the null text, but the definition has to hold an empty default, since the null text is for
// display alone.
TEST(ColumnDefinition, ADimCommitThatHidesTheDefaultAlsoDropsItFromTheGenerator)
{
    struct Case {
        const char* dim;
        const char* shown;
        const char* stored;
    };
    for (const Case each : {Case{"5", "<null>", ""}, Case{"10", "'abcde'", "'abcde'"}}) {
        SCOPED_TRACE(each.dim);
        Editor editor;
        editor.load({{"A", "Varchar", "20"}});
        // Column has no field for a default, so it is written directly and needs another rebuild
        // to reach the grid.
        Plinthos::column_setDefaultValue(editor.column(1), QStringLiteral("'abcde'"));
        editor.columns.updateColumnDefinition();
        typeInto(editor, 1, Col::gcDimension, QLatin1String(each.dim));
        EXPECT_EQ(editor.cell(1, Col::gcDimension), QLatin1String(each.dim));
        EXPECT_EQ(Plinthos::column_dimension(editor.column(1)), QLatin1String(each.dim));
        EXPECT_EQ(editor.cell(1, Col::gcDefault), QLatin1String(each.shown));
        EXPECT_EQ(Plinthos::column_defaultValue(editor.column(1)), QLatin1String(each.stored));
        EXPECT_FALSE(editor.columns.inputLine()->isVisible());
    }
}

// Takes one cell through a refused and an accepted name. Duplicates are found regardless of case,
// so "b" collides with B, and a refusal stores nothing, sends no signal and leaves the line open.
// The accepted "c" is stored as C and carried on to the condition that named A.
TEST(ColumnDefinition, CommittedNamesAreCheckedStoredAndCarriedOn)
{
    Editor editor;
    editor.load({{"A", "Integer"}, {"B", "Integer"}});
    const std::int32_t condition = Plinthos::constraint_addCondition(Plinthos::table_addConstraint(editor.def()));
    Plinthos::condition_setColumn(condition, QStringLiteral("A"));
    QSignalSpy valid(&editor.columns, &Col::CheckValidColumns);
    QSignalSpy updated(&editor.columns, &Col::UpdateConstraint);

    typeInto(editor, 1, Col::gcName, QStringLiteral("b"));
    EXPECT_EQ(editor.messages(), QStringList{"Double Column Name: The entered column name already exists."});
    EXPECT_TRUE(editor.columns.inputLine()->isVisible());
    EXPECT_EQ(editor.generatorNames(), QStringList({"A", "B"}));
    EXPECT_EQ(valid.count(), 0);

    // The refused text is still in the open line. Escape gives it up, so the next typeInto starts
    // from a closed cell.
    QTest::keyClick(editor.columns.inputLine(), Qt::Key_Escape);
    typeInto(editor, 1, Col::gcName, QStringLiteral("c"));
    EXPECT_EQ(editor.generatorNames(), QStringList({"C", "B"}));
    EXPECT_EQ(editor.cell(1, Col::gcName), QStringLiteral("C"));
    EXPECT_EQ(valid.count(), 1);
    EXPECT_EQ(Plinthos::condition_column(condition), QStringLiteral("C"));
    EXPECT_EQ(updated.count(), 1);
}

// For this key column the key length is the dimension plus one: 10 gives 11, and 20 gives 21. The
// refused 8001 must change neither the dimension nor the length.
TEST(ColumnDefinition, DimOutOfRangeIsRefusedAndAKeyRowKeepsItsLength)
{
    Editor editor;
    editor.load({{"A", "Varchar", "10", 1}});
    EXPECT_EQ(editor.columns.keyLength(), 11);
    typeInto(editor, 1, Col::gcDimension, QStringLiteral("8001"));
    ASSERT_EQ(editor.prompt.records().size(), 1);
    EXPECT_EQ(editor.prompt.records()[0].title, QStringLiteral("Invalid value"));
    // Just the end of the message is compared, the part that states the range.
    EXPECT_TRUE(editor.prompt.records()[0].text.endsWith(QStringLiteral("Valid range:   1 ... 8000")));
    EXPECT_EQ(Plinthos::column_dimension(editor.column(1)), QStringLiteral("10"));
    // The refused text stays in the line, selected, to be typed over.
    QLineEdit* line = editor.columns.inputLine();
    EXPECT_TRUE(line->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), line);
    EXPECT_EQ(line->selectedText(), QStringLiteral("8001"));
    // The refused text is selected, so typing replaces it without a Backspace.
    QTest::keyClicks(line, QStringLiteral("20"));
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_EQ(Plinthos::column_dimension(editor.column(1)), QStringLiteral("20"));
    EXPECT_EQ(editor.columns.keyLength(), 21);
}

// An Integer row has its Dim locked. The second click, on the open Name cell, shows that clickCell
// does hit its target, so the first result is not due to a missed click.
TEST(ColumnDefinition, ALockedCellOpensNothingOnAClick)
{
    Editor editor;
    editor.load({{"A", "Integer"}});
    clickCell(editor, 1, Col::gcDimension);
    EXPECT_FALSE(editor.columns.inputLine()->isVisible());
    clickCell(editor, 1, Col::gcName);
    EXPECT_TRUE(editor.columns.inputLine()->isVisible());
    EXPECT_EQ(editor.columns.inputLine()->selectedText(), QStringLiteral("A"));
}

// The row count tells which shortcuts acted: Ctrl+N makes 2 rows, cloning both makes 4, and
// removing the clones leaves 2 again.
TEST(ColumnDefinition, ShortcutsActAheadOfTheChildWithCtrlAlone)
{
    Editor editor;
    editor.load({{"A", "Integer"}});
    QWidget* view = editor.grid().view();
    QTest::keyClick(view, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(editor.dataRows(), 2);
    QLineEdit* line = editor.columns.inputLine();
    ASSERT_TRUE(line->isVisible());
    // Sent to the name line that Ctrl+N has just opened. The extra Shift means that it is not the
    // shortcut, so no row is added and the line stays open.
    QTest::keyClick(line, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(editor.dataRows(), 2);
    EXPECT_TRUE(line->isVisible());
    editor.columns.selectRows(1, 2);
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(editor.dataRows(), 4);
    // The clone's name line is open, where Ctrl+R removes nothing.
    QTest::keyClick(editor.columns.inputLine(), Qt::Key_Escape);
    editor.columns.selectRows(3, 4);
    editor.prompt.answer(TessaryUtil::PromptAnswer::Yes);
    QTest::keyClick(view, Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(editor.dataRows(), 2);
    EXPECT_EQ(Plinthos::table_columnCount(editor.def()), 2);
}

// Read-only blocks editing by mouse and by shortcut, but the right click still has to send
// popupTableMenu.
TEST(ColumnDefinition, ReadOnlyOpensNothingAndRunsNoShortcutButStillOffersTheMenu)
{
    Editor editor;
    editor.load({{"A", "Integer"}});
    editor.table.setControlReadOnly(true);
    QSignalSpy menu(&editor.columns, &Col::popupTableMenu);
    clickCell(editor, 1, Col::gcName);
    EXPECT_FALSE(editor.columns.inputLine()->isVisible());
    QTest::keyClick(editor.grid().view(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(editor.dataRows(), 1);
    QWidget* viewport = editor.grid().view()->viewport();
    QTest::mouseClick(viewport, Qt::RightButton, {}, viewport->rect().center());
    EXPECT_EQ(menu.count(), 1);
}

namespace {

// Where the focus is: the grid's current cell as "row,col" with "+" when the
// input line is open over it, else the objectName of the focused widget.
QString focusPlace(const Editor& editor)
{
    QWidget* focus = QApplication::focusWidget();
    // The comment box and the choice list count as open inputs too and also give the "+". They are
    // checked by identity, before the question whether the focus is somewhere in the grid.
    const bool inputFocused = focus == editor.columns.inputLine() || focus == editor.columns.commentBox() ||
                              focus == editor.columns.choiceList();
    if (!inputFocused && !editor.grid().isAncestorOf(focus))
        return focus->objectName();
    const QString cell = QStringLiteral("%1,%2").arg(editor.columns.currentRow()).arg(editor.columns.currentCol());
    return inputFocused ? cell + u'+' : cell;
}

// Presses the key on whatever has the focus, once for each expected place,
// and notes where the focus is after each press, separated by blanks.
std::string walk(const Editor& editor, const QStringList& expected, Qt::Key key,
                 Qt::KeyboardModifiers modifiers = {})
{
    QStringList places;
    // Just the length of expected is used here, as the number of presses. Comparing the places is
    // left to the caller.
    for (qsizetype i = 0; i < expected.size(); ++i) {
        // The focus is asked for again before each press, because the previous one may have moved
        // it to another widget.
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        places.append(focusPlace(editor));
    }
    return places.join(u' ').toStdString();
}

// Writes places in the form that walk returns, so that a failed comparison prints both routes as
// readable text.
std::string joined(const QStringList& places)
{
    return places.join(u' ').toStdString();
}

// An Integer row, whose Dim and Code are locked, and a Varchar key row,
// whose Not NULL and Unique are.
void loadWalkRows(Editor& editor, std::int32_t mode)
{
    editor.load({{"A", "Integer"}, {"B", "Varchar", "10", 1}}, mode);
    if (mode == 3)
        editor.columns.initializeAlterTable();
}

}  // namespace

// Starts on the first name and presses Tab through both rows, the four buttons and one step
// beyond. In mode 0 that step sends ResetFocus and lands in the table name; in mode 3 it wraps to
// the first cell without a signal. Mode 3 also lacks stop 1,8, because Unique is locked there.
TEST(ColumnDefinition, TabWalksTheOpenCellsThenTheButtonsAndLeavesOnlyOutsideAlterMode)
{
    struct Case {
        std::int32_t mode;
        QStringList firstRow;
        QString pastRemove;
        int resets;
    };
    // Row 2 is the key row: 6 and 8, Not NULL and Unique, are locked and passed over.
    const QStringList secondRow = {"2,1+", "2,2+", "2,3+", "2,4+", "2,5+", "2,7+", "2,9+"};
    const QStringList buttons = {"cmdNewColumn", "cmdCopyColumn", "cmdImportColumn", "cmdRemoveColumn"};
    for (const Case& each : {Case{0, {"1,2+", "1,5+", "1,6+", "1,7+", "1,8+", "1,9+"}, "txtTablename", 1},
                             Case{3, {"1,2+", "1,5+", "1,6+", "1,7+", "1,9+"}, "1,1+", 0}}) {
        SCOPED_TRACE(each.mode);
        Editor editor;
        loadWalkRows(editor, each.mode);
        QSignalSpy reset(&editor.columns, &Col::ResetFocus);
        editor.columns.enterFocusForward();
        EXPECT_EQ(focusPlace(editor).toStdString(), "1,1+");
        const QStringList expected = each.firstRow + secondRow + buttons + QStringList{each.pastRemove};
        EXPECT_EQ(walk(editor, expected, Qt::Key_Tab), joined(expected));
        EXPECT_EQ(reset.count(), each.resets);
        // Each open cell was opened and left without typing, so committing on the way must not
        // change the definition.
        EXPECT_EQ(editor.generatorNames(), QStringList({"A", "B"}));
        EXPECT_EQ(Plinthos::column_dimension(editor.column(2)), QStringLiteral("10"));
        // Passing through a list takes nothing, though STAMP and ASCII were selected.
        EXPECT_EQ(Plinthos::column_defaultValue(editor.column(2)), QString());
        EXPECT_EQ(Plinthos::column_codeType(editor.column(2)), QString());
    }
}

// The mirror of the forward walk, from New Column back over the last cell up to the first. Going
// back from there leaves the editor in mode 0 and goes round to Remove Column in mode 3.
TEST(ColumnDefinition, BackwardTabRunsTheSameWalkBackAndLeavesAtTheFirstCell)
{
    struct Case {
        std::int32_t mode;
        QString pastFirst;
        int resets;
    };
    for (const Case& each : {Case{0, "txtTablename", 1}, Case{3, "cmdRemoveColumn", 0}}) {
        SCOPED_TRACE(each.mode);
        Editor editor;
        loadWalkRows(editor, each.mode);
        QSignalSpy reset(&editor.columns, &Col::ResetFocus);
        editor.columns.button(Col::NewColumn)->setFocus();
        EXPECT_EQ(walk(editor, {"2,9+"}, Qt::Key_Backtab), "2,9+");
        const QStringList back = {"2,7+", "2,5+", "2,4+", "2,3+", "2,2+", "2,1+", "1,9+"};
        EXPECT_EQ(walk(editor, back, Qt::Key_Backtab), joined(back));
        // Ctrl or Alt with Tab walks backward too.
        const QStringList further = each.mode == 3 ? QStringList{"1,7+", "1,6+"} : QStringList{"1,8+", "1,7+"};
        EXPECT_EQ(walk(editor, {further[0]}, Qt::Key_Tab, Qt::ControlModifier), joined({further[0]}));
        EXPECT_EQ(walk(editor, {further[1]}, Qt::Key_Tab, Qt::AltModifier), joined({further[1]}));
        // Jumps straight to the first cell, so that the next press tests the step out of the walk
        // without going through the remaining cells.
        editor.columns.enterFocusForward();
        EXPECT_EQ(walk(editor, {each.pastFirst}, Qt::Key_Backtab), each.pastFirst.toStdString());
        EXPECT_EQ(reset.count(), each.resets);
    }
}

// Entering backward focuses Remove Column but already makes the last cell current, row 2 and
// Comment. The direction stays Backward until a forward Tab turns it.
TEST(ColumnDefinition, TheButtonsTabAmongThemselvesAndEnteringBackwardStartsAtRemove)
{
    Editor editor;
    loadWalkRows(editor, 0);
    editor.columns.enterFocusBackward();
    EXPECT_EQ(focusPlace(editor).toStdString(), "cmdRemoveColumn");
    EXPECT_EQ(editor.columns.currentRow(), 2);
    EXPECT_EQ(editor.columns.currentCol(), Col::gcComment);
    EXPECT_EQ(editor.columns.tabDirection(), Col::Backward);
    const QStringList back = {"cmdImportColumn", "cmdCopyColumn", "cmdNewColumn"};
    EXPECT_EQ(walk(editor, back, Qt::Key_Backtab), joined(back));
    EXPECT_EQ(editor.columns.tabDirection(), Col::Backward);
    EXPECT_EQ(walk(editor, {"cmdCopyColumn"}, Qt::Key_Tab), "cmdCopyColumn");
    EXPECT_EQ(editor.columns.tabDirection(), Col::Forward);
}

// A foreign key holds its columns as one comma-separated text, in which whole names have to be
// compared: "A,AB" becomes "B,AB", and the key on "AB" alone stays as it is and sends no signal.
// The old definition is renamed along with the current one, and the alter type stays 0.
TEST(ColumnDefinition, RenameReachesTheReferencingColumnsOfForeignKeys)
{
    Editor editor;
    editor.load({{"A"}, {"AB"}}, 3);
    const std::int32_t onAB = Plinthos::table_addForeignKey(editor.def());
    Plinthos::foreignkey_setReferencingColumns(onAB, QStringLiteral("AB"));
    const std::int32_t onA = Plinthos::table_addForeignKey(editor.def());
    Plinthos::foreignkey_setReferencingColumns(onA, QStringLiteral("A,AB"));
    Plinthos::foreignkey_setAlterType(onA, 0);
    editor.table.adoptOldTableDef(Plinthos::table_copy(editor.def()));

    QSignalSpy updated(&editor.columns, &Col::UpdateForeignKey);
    editor.columns.columnChanged(QStringLiteral("A"), QStringLiteral("b"));
    ASSERT_EQ(updated.count(), 1);
    // Counted from 0, unlike the number in UpdateConstraint: the second foreign key is 1.
    EXPECT_EQ(updated[0][0].toInt(), 1);
    EXPECT_EQ(updated[0][1].toString(), QStringLiteral("B,AB"));
    EXPECT_EQ(Plinthos::foreignkey_referencingColumns(onA), QStringLiteral("B,AB"));
    EXPECT_EQ(Plinthos::foreignkey_alterType(onA), 0);
    EXPECT_EQ(Plinthos::foreignkey_referencingColumns(onAB), QStringLiteral("AB"));
    const std::int32_t old = Plinthos::table_foreignKey(editor.table.oldTableDef(), 1);
    EXPECT_EQ(Plinthos::foreignkey_referencingColumns(old), QStringLiteral("B,AB"));
}

TEST(ColumnDefinition, TheKeyHeaderShowsTheKeyPictureInsteadOfAText)
{
    Editor editor;
    PlatformFlexGrid::FlexGrid& grid = editor.grid();
    EXPECT_EQ(editor.cell(0, Col::gcKey), QString());
    // CellPicture speaks of the current cell, so the header cell has to be made current before it
    // is read.
    grid.setRow(0);
    grid.setCol(Col::gcKey);
    EXPECT_EQ(grid.CellPicture().size(), QSize(17, 16));
    grid.setCol(Col::gcName);
    EXPECT_TRUE(grid.CellPicture().isNull());
}

// The columns share out the grid's width, but a share too small for its header has to give way to
// the header.
TEST(ColumnDefinition, EveryColumnIsAtLeastAsWideAsItsWholeHeader)
{
    Editor editor;
    PlatformFlexGrid::FlexGrid& grid = editor.grid();
    QFont bold = grid.view()->font();
    bold.setBold(true);
    // Measured in bold, and compared below with "greater than", so that some room remains beside
    // the text. The row number column, 0, is left out.
    const QFontMetrics metrics(bold);
    for (int col = 1; col < Col::gridColumnCount; ++col) {
        const std::string header = editor.cell(0, col).toStdString();
        EXPECT_GE(grid.ColWidth(col), grid.CellContentWidth(0, col)) << header;
        EXPECT_GT(TessaryUtil::Twips::toPixelsX(grid.ColWidth(col)), metrics.horizontalAdvance(editor.cell(0, col)))
            << header;
    }
    // Columns whose header fits keep their share of the width.
    const int dataWidth = grid.Width() - grid.ColWidth(Col::gcRowNumber);
    const std::pair<int, double> designed[] = {{Col::gcName, 0.20}, {Col::gcComment, 0.22}};
    for (const auto& [col, share] : designed)
        EXPECT_EQ(grid.ColWidth(col), int(std::lround(dataWidth * share))) << col;
}

// Tab commits the cell before it moves on, so a refused name has to stop the walk. The place is
// still 1,1 with the line open, and A keeps its name.
TEST(ColumnDefinition, TabOnARefusedNameKeepsTheLineOpenWhereItIs)
{
    Editor editor;
    loadWalkRows(editor, 0);
    editor.columns.enterFocusForward();
    QTest::keyClick(editor.columns.inputLine(), Qt::Key_Backspace);
    QTest::keyClicks(editor.columns.inputLine(), QStringLiteral("b"));
    EXPECT_EQ(walk(editor, {"1,1+"}, Qt::Key_Tab), "1,1+");
    EXPECT_EQ(editor.messages(), QStringList{"Double Column Name: The entered column name already exists."});
    EXPECT_EQ(editor.generatorNames(), QStringList({"A", "B"}));
}

// Enter and Tab both store the text without its outer blanks, while Escape keeps the old one. They
// differ in where they go: Enter and Escape return to the cell, Tab opens the next row's name, as
// Comment is the last column.
TEST(ColumnDefinition, TheCommentBoxStoresTheTrimmedTextOnEnterAndTabAndNothingOnEscape)
{
    struct Case {
        Qt::Key key;
        const char* stored;
        const char* focusAfter;
    };
    for (const Case& each : {Case{Qt::Key_Return, "new words", "1,9"}, Case{Qt::Key_Tab, "new words", "2,1+"},
                             Case{Qt::Key_Escape, "old", "1,9"}}) {
        SCOPED_TRACE(each.key);
        Editor editor;
        editor.load({{"A"}, {"B"}});
        Plinthos::column_setComment(editor.column(1), QStringLiteral("old"));
        editor.columns.updateColumnDefinition();
        clickCell(editor, 1, Col::gcComment);
        QPlainTextEdit* box = editor.columns.commentBox();
        ASSERT_TRUE(box->isVisible());
        EXPECT_EQ(box->textCursor().selectedText(), QStringLiteral("old"));
        // The old text is selected when the box opens, so typing replaces it.
        QTest::keyClicks(box, QStringLiteral("  new words "));
        QTest::keyClick(box, each.key);
        EXPECT_EQ(editor.cell(1, Col::gcComment), QLatin1String(each.stored));
        EXPECT_EQ(Plinthos::column_comment(editor.column(1)), QLatin1String(each.stored));
        EXPECT_EQ(focusPlace(editor).toStdString(), each.focusAfter);
        // The box can hold several lines, so Enter has to be taken as a command before it adds a
        // line break.
        EXPECT_EQ(box->toPlainText().contains(u'\n'), false);
    }
}

// The box has a fixed width and ends at the grid's right edge; its height position depends on the
// room. With 400 pixels it starts at the cell's top, with 187 and row 8 it ends at the cell's
// lower edge, and with 150 it is centred in the grid.
TEST(ColumnDefinition, TheCommentBoxEndsAtTheGridsRightEdgeBelowTheCellTopOrAtItsLowerEdgeOrCentred)
{
    // The values index the arrays edge and expected below, so the order has to be the same in all
    // three.
    enum Place { BelowCellTop, AtCellBottom, Centred };
    struct Case {
        int gridHeight;  // pixels
        int row;
        Place place;
    };
    for (const Case& each : {Case{400, 1, BelowCellTop}, Case{187, 8, AtCellBottom}, Case{150, 1, Centred}}) {
        SCOPED_TRACE(each.row);
        Editor editor;
        editor.loadMany(10, false);
        const QRect grid = editor.grid().geometry();
        editor.grid().resize(grid.width(), each.gridHeight);
        // This method counts from 0 without the header row and the row number column, so both
        // numbers are one lower than in the grid: row 8 is passed as 7.
        editor.columns.enterFocusAfterWarning(each.row - 1, Col::gcComment - 1);
        QFrame* frame = editor.columns.commentFrame();
        ASSERT_TRUE(frame->isVisible());
        // 4200 twips are 280 pixels at 96 dpi, where one pixel is 15 twips.
        EXPECT_EQ(frame->width(), TessaryUtil::Twips::toPixelsX(4200));
        EXPECT_EQ(frame->geometry().right(), grid.right());
        const int cellTop = grid.top() + TessaryUtil::Twips::toPixelsY(editor.grid().CellTop());
        const int cellBottom = cellTop + TessaryUtil::Twips::toPixelsY(editor.grid().CellHeight());
        // QRect::bottom is the last pixel inside the rectangle, so one is added to get the edge
        // that cellBottom describes.
        const int edge[] = {frame->geometry().top(), frame->geometry().bottom() + 1,
                            frame->geometry().center().y()};
        const int expected[] = {cellTop, cellBottom, grid.top() + each.gridHeight / 2};
        // The tolerance of 2 pixels takes up the rounding from twips and from halving the height.
        EXPECT_NEAR(edge[each.place], expected[each.place], 2);
    }
}

TEST(ColumnDefinition, TheWarningOpensTheNamedCellOrTheNextOpenOneAfterAForwardEntry)
{
    Editor editor;
    editor.load({{"A", "Integer"}, {"B", "Varchar", "10"}});
    // The arguments count from 0, so (1, 2) names cell 2,3, the Dim of the Varchar row, which is
    // open.
    editor.columns.enterFocusAfterWarning(1, 2);
    EXPECT_EQ(focusPlace(editor).toStdString(), "2,3+");
    // Entered forward without opening the first cell, a move is still
    // pending: the Integer row's locked Dim and Code pass on to its Key.
    editor.columns.setDisablePopup(true);
    editor.columns.enterFocusForward();
    editor.columns.setDisablePopup(false);
    // Names cell 1,3. Dim and Code, columns 3 and 4, are locked in the Integer row, so the pending
    // forward move ends on column 5, the Key.
    editor.columns.enterFocusAfterWarning(0, 2);
    EXPECT_EQ(editor.columns.currentRow(), 1);
    EXPECT_EQ(editor.columns.currentCol(), Col::gcKey);
    EXPECT_FALSE(editor.columns.inputLine()->isVisible());
}

// Read-only disables the buttons, so Tab from the last cell finds none to stop at. It then acts as
// from Remove Column: out with ResetFocus in mode 0, round to the first cell in mode 3. That place
// has no "+", since read-only opens no input.
TEST(ColumnDefinition, TabPastADisabledButtonGoesOnAsTabOnRemoveColumnWould)
{
    struct Case {
        std::int32_t mode;
        int resets;
        const char* afterTab;
    };
    for (const Case& each : {Case{0, 1, "txtTablename"}, Case{3, 0, "1,1"}}) {
        SCOPED_TRACE(each.mode);
        Editor editor;
        loadWalkRows(editor, each.mode);
        editor.table.setControlReadOnly(true);
        QSignalSpy reset(&editor.columns, &Col::ResetFocus);
        editor.grid().setFocus();
        editor.grid().setRow(2);
        editor.grid().setCol(Col::gcComment);
        QTest::keyClick(editor.grid().view(), Qt::Key_Tab);
        EXPECT_EQ(reset.count(), each.resets);
        EXPECT_EQ(focusPlace(editor).toStdString(), each.afterTab);
        if (each.mode == 3) {
            // Before the first cell the disabled Remove Column leads back to the last.
            QTest::keyClick(editor.grid().view(), Qt::Key_Backtab);
            EXPECT_EQ(focusPlace(editor).toStdString(), "2,9");
        }
    }
}

// Delete removes rows when pressed on the grid, edits text when pressed in an open line, and does
// nothing to the rows in mode 2. The row is selected in all three cases, so the difference comes
// from the focus and the mode alone.
TEST(ColumnDefinition, DeleteRemovesRowsOnlyFromTheGridAndNeverInAQueryTemplate)
{
    struct Case {
        std::int32_t mode;
        bool lineOpen;
        int rowsAfter;
    };
    for (const Case& each : {Case{0, false, 1}, Case{0, true, 2}, Case{2, false, 2}}) {
        // Gives each case a number of its own in the trace: 0, 1 and 20.
        SCOPED_TRACE(each.mode * 10 + each.lineOpen);
        Editor editor;
        editor.load({{"AB"}, {"C"}}, each.mode);
        editor.columns.selectRows(1, 1);
        // Queued even where nothing should be removed, so that a wrong removal would go through
        // and show in the row count.
        editor.prompt.answer(TessaryUtil::PromptAnswer::Yes);
        QWidget* target = editor.grid().view();
        if (each.lineOpen) {
            clickCell(editor, 1, Col::gcName);
            target = editor.columns.inputLine();
            // Placing the cursor drops the selection made on opening. Delete then takes one
            // character, and "AB" becomes "B" instead of an empty text.
            editor.columns.inputLine()->setCursorPosition(0);
        }
        QTest::keyClick(target, Qt::Key_Delete, each.lineOpen ? Qt::NoModifier : Qt::ShiftModifier);
        EXPECT_EQ(editor.dataRows(), each.rowsAfter);
        if (each.lineOpen) {
            EXPECT_EQ(editor.columns.inputLine()->text(), QStringLiteral("B"));
        }
    }
}

namespace {

// Opens the list on the cell and takes the entry with Enter.
void choose(Editor& editor, int row, int col, const QString& entry)
{
    // Row and column are given as in the grid and lowered by one, because this method counts from
    // 0.
    editor.columns.enterFocusAfterWarning(row - 1, col - 1);
    QListWidget* list = editor.columns.choiceList();
    ASSERT_TRUE(list->isVisible()) << row << ',' << col;
    // An exact match is needed, as a search for "Char" must not also find "Varchar".
    const QList<QListWidgetItem*> found = list->findItems(entry, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << entry.toStdString();
    list->setCurrentItem(found[0]);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_FALSE(editor.columns.choiceFrame()->isVisible());
}

}  // namespace

// Tests two separate limits. By number, the 512th key column is accepted and the 513th refused. By
// length, what counts is the key before the new column: A alone is within 1024, so B is accepted
// although the sum then passes the limit, and C is refused.
TEST(ColumnDefinition, AKeyIsAcceptedUpTo512ColumnsAndWhileTheLengthBeforeItIsAtMost1024)
{
    Editor editor;
    editor.loadMany(513, false);
    // Boolean keys, whose length stays within the limit.
    for (int i = 0; i < 511; ++i) {
        const std::int32_t column = editor.column(i + 1);
        // Integer keys count 3 each, so 511 of them would make 1533 and meet the length limit
        // before the number of keys could matter.
        Plinthos::column_setDataType(column, QStringLiteral("Boolean"));
        Plinthos::column_setKey(column, 1);
        Plinthos::column_setKeyPos(column, i + 1);
    }
    editor.columns.updateColumnDefinition();
    choose(editor, 512, Col::gcKey, QStringLiteral("Yes"));
    EXPECT_EQ(editor.cell(512, Col::gcKey), QStringLiteral("X(512)"));
    // Taking a column into the key also sets Not NULL, in the grid and in the definition, and
    // locks that cell.
    EXPECT_EQ(editor.cell(512, Col::gcNotNull), QStringLiteral("X"));
    EXPECT_EQ(Plinthos::column_notNull(editor.column(512)), 1);
    EXPECT_TRUE(editor.columns.isLocked(512, Col::gcNotNull));
    choose(editor, 513, Col::gcKey, QStringLiteral("Yes"));
    EXPECT_EQ(editor.messages(), QStringList{"Too Many Keys: Maximum number of key columns (512) was reached."});
    // A refused key must leave no trace in the cell or in the definition.
    EXPECT_EQ(editor.cell(513, Col::gcKey), QString());
    EXPECT_EQ(Plinthos::column_key(editor.column(513)), 0);

    Editor lengthy;
    lengthy.load({{"A", "Char", "1000", 1}, {"B", "Char", "100"}, {"C", "Integer"}});
    choose(lengthy, 2, Col::gcKey, QStringLiteral("Yes"));
    EXPECT_EQ(lengthy.cell(2, Col::gcKey), QStringLiteral("X(2)"));
    EXPECT_GT(lengthy.columns.keyLength(), 1024);
    choose(lengthy, 3, Col::gcKey, QStringLiteral("Yes"));
    EXPECT_EQ(lengthy.messages(), QStringList{"Too Many Keys: Maximum length of key definition (1024) was reached."});
    EXPECT_EQ(Plinthos::column_key(lengthy.column(3)), 0);
}

// Taking B out closes the gap behind it: C goes from 3 to 2 and D from 4 to 3.
TEST(ColumnDefinition, NoOnAKeyRenumbersTheOthersAndNoOnANonKeyOnlyEmptiesTheCell)
{
    Editor editor;
    editor.load({{"A", "Integer", "", 1}, {"B", "Integer", "", 2}, {"C", "Integer", "", 3}, {"D", "Integer", "", 4},
                 {"E", "Integer"}});
    choose(editor, 2, Col::gcKey, QStringLiteral("No"));
    EXPECT_EQ(editor.gridColumn(Col::gcKey), QStringList({"X(1)", "", "X(2)", "X(3)", ""}));
    EXPECT_EQ(Plinthos::column_keyPos(editor.column(4)), 3);
    // Not NULL stays set after the column has left the key, but the cell is open again, so it can
    // now be changed.
    EXPECT_EQ(editor.cell(2, Col::gcNotNull), QStringLiteral("X"));
    EXPECT_FALSE(editor.columns.isLocked(2, Col::gcNotNull));
    EXPECT_EQ(editor.columns.keyLength(), 3 * integerKeySize);
    // E was no key, so nothing may be renumbered and no length taken off for a column that was not
    // counted.
    choose(editor, 5, Col::gcKey, QStringLiteral("No"));
    EXPECT_EQ(editor.gridColumn(Col::gcKey), QStringList({"X(1)", "", "X(2)", "X(3)", ""}));
    EXPECT_EQ(editor.columns.keyLength(), 3 * integerKeySize);
}

// A new type makes dimension, code and default invalid, so they are cleared on both sides while
// the key stays. For the key row the length has to follow the new type, from the 11 of Char(10) to
// that of an Integer.
TEST(ColumnDefinition, ATypeChoiceResetsTheRowInGridAndGeneratorAndKeepsTheKeyLength)
{
    Editor editor;
    editor.load({{"A", "Char", "10", 1}, {"B", "Char", "10"}});
    Plinthos::column_setCodeType(editor.column(1), QStringLiteral("ASCII"));
    Plinthos::column_setCodeType(editor.column(2), QStringLiteral("ASCII"));
    Plinthos::column_setDefaultValue(editor.column(2), QStringLiteral("'abc'"));
    editor.columns.updateColumnDefinition();
    QSignalSpy valid(&editor.columns, &Col::CheckValidColumns);

    choose(editor, 1, Col::gcDataType, QStringLiteral("Integer"));
    EXPECT_EQ(editor.columns.keyLength(), integerKeySize);
    choose(editor, 2, Col::gcDataType, QStringLiteral("Fixed"));
    for (int col : {Col::gcDimension, Col::gcCodeType})
        EXPECT_EQ(editor.cell(2, col), QString()) << col;
    EXPECT_EQ(editor.cell(2, Col::gcDefault), QStringLiteral("<null>"));
    const std::int32_t fixed = editor.column(2);
    EXPECT_EQ(Plinthos::column_dataType(fixed), QStringLiteral("Fixed"));
    // Joined together, the three texts are empty just when each of them is.
    EXPECT_EQ(Plinthos::column_dimension(fixed) + Plinthos::column_codeType(fixed) +
                  Plinthos::column_defaultValue(fixed),
              QString());
    EXPECT_FALSE(editor.columns.isLocked(2, Col::gcDimension));
    EXPECT_TRUE(editor.columns.isLocked(2, Col::gcCodeType));

    // A Long cannot be part of the key, so this choice also takes the row out of it: flag,
    // position and length go to 0 and the Key cell is locked.
    choose(editor, 1, Col::gcDataType, QStringLiteral("Long"));
    EXPECT_EQ(editor.columns.keyLength(), 0);
    EXPECT_EQ(editor.cell(1, Col::gcKey), QString());
    EXPECT_TRUE(editor.columns.isLocked(1, Col::gcKey));
    EXPECT_EQ(Plinthos::column_key(editor.column(1)), 0);
    EXPECT_EQ(Plinthos::column_keyPos(editor.column(1)), 0);
    // One signal for each of the three type choices.
    EXPECT_EQ(valid.count(), 3);
}

TEST(ColumnDefinition, ADefaultTakenFromTheListOrTypedAsAUserValue)
{
    Editor editor;
    editor.load({{"A", "Char", "5"}, {"B", "Varchar", "20"}, {"C", "Integer"}});
    choose(editor, 2, Col::gcDefault, QStringLiteral("USER"));
    EXPECT_EQ(Plinthos::column_defaultValue(editor.column(2)), QStringLiteral("USER"));
    EXPECT_FALSE(editor.columns.isLocked(2, Col::gcNotNull));

    struct Case {
        int row;
        const char* typed;
        int limit;
        const char* stored;
    };
    // The limit follows the type: Char(5) takes 5 characters with the opening quote, so 'abcdefg
    // is cut to 'abcd, while the Integer row takes 64. The null text and an empty text are both
    // stored as an empty default, though the cell keeps what was typed.
    for (const Case& each : {Case{1, "'abcdefg", 5, "'abcd"}, Case{3, "<null>", 64, ""}, Case{3, "", 64, ""}}) {
        SCOPED_TRACE(each.row);
        // This entry is not stored itself; taking it opens the input line over the same cell.
        choose(editor, each.row, Col::gcDefault, QStringLiteral("Userdefined Value..."));
        QLineEdit* line = editor.columns.inputLine();
        ASSERT_TRUE(line->isVisible());
        QTest::keyClick(line, Qt::Key_Backspace);
        QTest::keyClicks(line, QLatin1String(each.typed));
        // A QLineEdit accepts no typed characters beyond maxLength, so the cut happens while
        // typing and not on commit.
        EXPECT_EQ(line->maxLength(), each.limit);
        QTest::keyClick(line, Qt::Key_Return);
        EXPECT_EQ(Plinthos::column_defaultValue(editor.column(each.row)), QLatin1String(each.stored));
        EXPECT_EQ(editor.cell(each.row, Col::gcDefault), QString::fromLatin1(each.typed).left(each.limit));
    }
}

// Opens the type list on the first, a middle and the last row of a low grid. Wherever the cell
// lies, the frame has to stay inside the grid and still show all entries without scrolling.
TEST(ColumnDefinition, TheListIsCentredOnTheCellAndShowsEveryEntryWholeInsideTheGridOnEveryRow)
{
    Editor editor;
    editor.loadMany(12, false);
    editor.grid().resize(editor.grid().width(), 250);
    QFrame* frame = editor.columns.choiceFrame();
    QListWidget* list = editor.columns.choiceList();
    for (const int row : {1, 4, 12}) {
        SCOPED_TRACE(row);
        // A click needs the cell in view, so the last row is opened through the editor's own
        // method.
        if (row == 12)
            editor.columns.enterFocusAfterWarning(11, Col::gcDataType - 1);
        else
            clickCell(editor, row, Col::gcDataType);
        ASSERT_TRUE(frame->isVisible());
        // Every entry shows whole; its design width, 1000 twips, or as wide as
        // "Timestamp" needs beside a scroll bar.
        EXPECT_GE(list->viewport()->height(),
                  list->count() * std::max(list->sizeHintForRow(0), TessaryUtil::Twips::toPixelsY(230)));
        EXPECT_TRUE(editor.grid().geometry().contains(frame->geometry()));
        const int scrollBar = list->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        EXPECT_GE(list->width(), TessaryUtil::Twips::toPixelsX(1000));
        EXPECT_GE(list->viewport()->width() - scrollBar,
                  list->fontMetrics().horizontalAdvance(QStringLiteral("Timestamp")));
        EXPECT_NEAR(frame->width() - list->width(), TessaryUtil::Twips::toPixelsX(200), 1);
        // CellLeft and CellWidth speak of the current cell, which opening the list has set. The
        // result counts from the grid's left edge, which is added below.
        const int cellCentre =
            TessaryUtil::Twips::toPixelsX(editor.grid().CellLeft() + editor.grid().CellWidth() / 2);
        EXPECT_NEAR(frame->geometry().center().x(), editor.grid().geometry().left() + cellCentre, 1);
        // The list of row 12 stays open, because the checks after the loop use it.
        if (row != 12)
            QTest::keyClick(list, Qt::Key_Escape);
    }
    // The list opens on the row's present type. Closing it with Escape takes nothing, so the
    // column is still an Integer.
    EXPECT_EQ(editor.columns.choiceList()->currentItem()->text(), QStringLiteral("Integer"));
    QTest::keyClick(editor.columns.choiceList(), Qt::Key_Escape);
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(Plinthos::column_dataType(editor.column(12)), QStringLiteral("Integer"));

    // The Default list's one entry shows whole.
    editor.columns.enterFocusAfterWarning(0, Col::gcDefault - 1);
    ASSERT_TRUE(frame->isVisible());
    // Checks the other extreme, a list with a single entry, which must not be cut off either.
    EXPECT_GE(list->viewport()->height(), list->sizeHintForRow(0));
}
