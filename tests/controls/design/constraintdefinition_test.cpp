/*
 * Drives a live constraint editor inside a shown table editor and compares two views of the same
 * data: the rows of cells on the screen and the conditions in the Plinthos table definition.
 * Editor loads a definition, rebuilds the widgets and renders both views as strings, so one
 * comparison covers whole rows. The tests act through focus, keys, mouse and list choices and then
 * check that cells and definition agree. BoxEditor builds on this for the box in which an
 * expression is typed. Message boxes are answered from a script, so an answer has to be queued
 * before the action that asks for it.
 */
#include "controls/design/table/columndefinition.h"
#include "controls/design/table/constraintdefinition.h"
#include "controls/design/table/constraintexpressionbox.h"
#include "controls/design/table/tabledefinition.h"
#include "expressioninput.h"
#include "management/session/globalinfo.h"
#include "platform/plinthos/plinthos.h"
#include "util/prompt.h"
#include "util/twips.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QPlainTextEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

// GoogleTest finds this overload by argument-dependent lookup, so it has to stand in QString's own
// namespace, the global one. Failed comparisons then show readable text in quotes.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

using TessaryCDCon::ConstraintDefinitionControl;
using TessaryCDCon::TableDefinition;
using namespace TessaryCDCon::ConstraintRows;

namespace {

// One condition as the definition holds it.
struct Condition {
    // The tests fill this by position, so the order of the fields matters: B, NULL, an empty
    // expression, OR, 1, 1 reads as "B NOT NULL", joined by OR and without an expression. Fields
    // left out keep their defaults, so {"A"} is a condition with nothing but a column.
    QString column = {};
    QString predicate = {};
    QString expression = {};
    QString logOperator = QStringLiteral("<none>");
    int notOperator = 0;
    int noExpression = 0;
};

// A check constraint: its name and its conditions.
struct Constraint {
    QString name;
    std::vector<Condition> conditions;
};

QString describe(std::int32_t condition)
{
    // Gives for example "B|NOT NULL||1|OR". The call of arg with several texts replaces all
    // markers in one pass, so a percent sign inside an expression such as 'a!%' is not taken for a
    // marker.
    return QStringLiteral("%1|%2%3|%4|%5|%6")
        .arg(Plinthos::condition_column(condition),
             Plinthos::condition_notOperator(condition) == 1 ? QStringLiteral("NOT ") : QString(),
             Plinthos::condition_predicate(condition), Plinthos::condition_expression(condition),
             QString::number(Plinthos::condition_noExpression(condition)),
             Plinthos::condition_logOperator(condition));
}

// The real constraint editor on the table editor's tab, shown in an active
// window.
struct Editor {
    // Declared before the table, so it is in place while the table is built and still there while
    // the table is destroyed.
    TessaryUtil::ScopedScriptedPrompt prompt;
    TableDefinition table;
    // Bound to the editor the table owns, so it has to come after the table in the order of the
    // members.
    ConstraintDefinitionControl& ctl = *static_cast<ConstraintDefinitionControl*>(table.constraintEditor());

    Editor()
    {
        table.setGlobalInfo(std::make_shared<TessaryMan::GlobalInfo>());
        table.resize(900, 500);
        table.show();
        table.activateWindow();
        // Keyboard focus works only in an active window, and nearly all the tests depend on where
        // the focus is.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&table));
    }

    std::int32_t def() const { return table.tableDef(); }

    // Replaces the definition by Integer columns and the constraints, then
    // rebuilds both editors and enters the constraints tab.
    void load(const QStringList& columns, const std::vector<Constraint>& constraints, std::int32_t mode = 0)
    {
        // Starts from an empty definition, so several loads in one test do not add up. The widgets
        // do survive a reset: rows created for an earlier load stay as hidden spares.
        Plinthos::table_reset(def());
        Plinthos::table_setMode(def(), mode);
        for (const QString& name : columns) {
            const std::int32_t column = Plinthos::table_addColumn(def());
            Plinthos::column_setName(column, name);
            Plinthos::column_setDataType(column, QStringLiteral("Integer"));
        }
        for (const Constraint& each : constraints) {
            const std::int32_t constraint = Plinthos::table_addConstraint(def());
            Plinthos::constraint_setName(constraint, each.name);
            for (const Condition& condition : each.conditions) {
                const std::int32_t added = Plinthos::constraint_addCondition(constraint);
                Plinthos::condition_setColumn(added, condition.column);
                Plinthos::condition_setPredicate(added, condition.predicate);
                Plinthos::condition_setExpression(added, condition.expression);
                Plinthos::condition_setLogOperator(added, condition.logOperator);
                Plinthos::condition_setNotOperator(added, std::uint8_t(condition.notOperator));
                Plinthos::condition_setNoExpression(added, std::uint8_t(condition.noExpression));
            }
        }
        // The columns come first, because the lists in the constraint rows offer the table's
        // columns.
        table.columnEditor()->updateColumnDefinition();
        emit table.columnEditor()->CheckValidColumns();
        ctl.updateConstraintDefinition();
        // Switching the index only shows the page; the mouse release on the tab plays the end of a
        // user's click on it.
        table.tabs()->setCurrentIndex(1);
        QTabBar* bar = table.tabs()->tabBar();
        QTest::mouseRelease(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    }

    // Every condition of the definition, as "c,k column|predicate|expression|noExpression|logOperator".
    QStringList definition() const
    {
        // A sample entry is "0,1 B|NOT NULL||1|OR": constraint 0, condition 1. The rows carry the
        // same kind of address, so the two views can be matched line by line.
        QStringList conditions;
        for (std::int32_t c = 0; c < Plinthos::table_constraintCount(def()); ++c) {
            const std::int32_t constraint = Plinthos::table_constraint(def(), c);
            for (std::int32_t k = 0; k < Plinthos::constraint_conditionCount(constraint); ++k)
                conditions.append(address(c, k) + ' ' + describe(Plinthos::constraint_condition(constraint, k)));
        }
        return conditions;
    }

    // Every row in use as "address mark name|column|NOT predicate|expression|logOperator", the mark
    // "[x]" or "[ ]" and the name only on a constraint's first row.
    QStringList rows() const
    {
        QStringList shown;
        // Counts the rows in use only; the hidden spares are part of createdRows instead.
        for (int i = 0; i < ctl.rowCount(); ++i) {
            const auto& row = ctl.row(i);
            // The later rows of a constraint have no mark or name of their own, so their head
            // stays empty, as in "0,1 |B|NOT NULL||OR".
            const QString head = row.isFirstOfConstraint()
                                     ? (row.cbMark->isChecked() ? QStringLiteral("[x] ") : QStringLiteral("[ ] "))
                                           + row.txtName->text()
                                     : QString();
            // The entries of the predicate list are indented by three blanks, "   >=", hence the
            // trimming.
            shown.append(QStringLiteral("%1 %2|%3|%4%5|%6|%7")
                             .arg(row.address, head, row.cbColumn->currentText(),
                                  row.tbToggleNot->isChecked() ? QStringLiteral("NOT ") : QString(),
                                  row.cbPredicate->currentText().trimmed(), row.txtExpression->text(),
                                  row.cbLogOp->currentText()));
        }
        return shown;
    }

    // A user's choice in a list: the list gets the focus, then the entry.
    void choose(QComboBox* list, const QString& entry)
    {
        list->setFocus();
        // Lets the editor handle the arrival in the cell before the entry changes.
        QApplication::processEvents();
        // An entry the list does not hold gives -1, which would clear the choice instead of
        // failing, so a misspelt text shows only in the checks that follow.
        list->setCurrentIndex(list->findText(entry));
    }

    void chooseLogOp(int row, const QString& entry) { choose(ctl.row(row).cbLogOp, entry); }

    // The table editor's Remove Constraint after marking the rows, answered Yes.
    void removeMarked(std::initializer_list<int> marked)
    {
        for (int each : marked)
            ctl.row(each).cbMark->setChecked(true);
        // The click asks its question before it returns, so the answer has to be waiting by then.
        prompt.answer(TessaryUtil::PromptAnswer::Yes);
        ctl.button(ConstraintDefinitionControl::RemoveConstraint)->click();
    }
};

// FIRST reads A > 0 AND B NOT NULL OR C BETWEEN 1 AND 9, and SECOND reads A IN 1,2. Loaded in this
// order they take four rows, with the addresses 0,0, 0,1, 0,2 and 1,0.
const Constraint threeAndOne[] = {
    {QStringLiteral("FIRST"),
     {{QStringLiteral("A"), QStringLiteral(">"), QStringLiteral("0"), QStringLiteral("AND")},
      {QStringLiteral("B"), QStringLiteral("NULL"), QString(), QStringLiteral("OR"), 1, 1},
      {QStringLiteral("C"), QStringLiteral("BETWEEN"), QStringLiteral("1 AND 9")}}},
    {QStringLiteral("SECOND"), {{QStringLiteral("A"), QStringLiteral("IN"), QStringLiteral("1,2")}}},
};

}  // namespace

TEST(ConstraintDefinition, ANewTableShowsOneEmptyRowOverOneEmptyConstraint)
{
    // Nothing is loaded here, so this is the state the table editor starts in by itself.
    Editor editor;
    ConstraintDefinitionControl& ctl = editor.ctl;
    EXPECT_EQ(ctl.rowCount(), 1);
    EXPECT_EQ(editor.definition(), QStringList{"0,0 |||0|<none>"});
    EXPECT_EQ(editor.rows(), QStringList{"0,0 [ ] ||||<none>"});
    // Twelve predicates and three dash lines, the first of them at index 6, right after the six
    // comparisons.
    EXPECT_EQ(ctl.row(0).cbPredicate->count(), 15);
    EXPECT_EQ(ctl.row(0).cbPredicate->itemText(6), QString(46, u'-'));
    EXPECT_FALSE(ctl.row(0).txtExpression->isEnabled());
    // This is the height before anything was added. The tests with several rows expect 150 plus
    // 465 for each row.
    EXPECT_EQ(ctl.contentHeight(), 630);
    EXPECT_EQ(ctl.scrollBar()->singleStep(), 480);
    EXPECT_EQ(ctl.button(ConstraintDefinitionControl::NewConstraint)->text(), QStringLiteral("&New Constraint"));
    // The empty constraint is put in by the editor, not the user, so it must not count as a change
    // to save.
    EXPECT_EQ(Plinthos::table_isDirty(editor.def()), 0);
}

TEST(ConstraintDefinition, AndOnTheLastConditionInsertsOneRowAndMovesTheLaterConstraintDown)
{
    Editor editor;
    editor.load({"A", "B", "C"},
                {{QStringLiteral("FIRST"), {{QStringLiteral("A"), QStringLiteral("="), QStringLiteral("1")}}},
                 threeAndOne[1]});
    // Marks SECOND while it is in row 1, to show that the mark moves along with its constraint
    // into row 2.
    editor.ctl.row(1).cbMark->setChecked(true);
    editor.chooseLogOp(0, QStringLiteral("AND"));
    EXPECT_EQ(editor.rows(), QStringList({"0,0 [ ] FIRST|A|=|1|AND", "0,1 ||||<none>",
                                           "1,0 [x] SECOND|A|IN|1,2|<none>"}));
    EXPECT_EQ(editor.definition(),
              QStringList({"0,0 A|=|1|0|AND", "0,1 |||0|<none>", "1,0 A|IN|1,2|0|<none>"}));
    // The user goes on in the new condition: the focus is in its column cell, and the editor's own
    // record of the position agrees with it.
    EXPECT_EQ(editor.ctl.currentRow(), 1);
    EXPECT_EQ(editor.ctl.currentColumn(), int(ccColumn));
    EXPECT_TRUE(editor.ctl.row(1).cbColumn->hasFocus());
    // Row 2 came into use through the shift, and its list must offer all three columns like the
    // others.
    EXPECT_EQ(editor.ctl.row(2).cbColumn->count(), 3);
}

TEST(ConstraintDefinition, NoneOnTheFirstOfThreeRemovesTheOtherTwoAndMovesTheNextConstraintUp)
{
    Editor editor;
    editor.load({"A", "B", "C"}, {threeAndOne[0], threeAndOne[1]});
    editor.chooseLogOp(0, QStringLiteral("<none>"));
    EXPECT_EQ(editor.rows(), QStringList({"0,0 [ ] FIRST|A|>|0|<none>", "1,0 [ ] SECOND|A|IN|1,2|<none>"}));
    EXPECT_EQ(editor.definition(), QStringList({"0,0 A|>|0|0|<none>", "1,0 A|IN|1,2|0|<none>"}));
    // Rows no longer needed are hidden, not destroyed, so they can still be asked here.
    EXPECT_TRUE(editor.ctl.row(2).cbColumn->isHidden());
    EXPECT_TRUE(editor.ctl.row(3).txtName->isHidden());
}

TEST(ConstraintDefinition, NoneThenAndWithTheArrowKeysFirstRemovesThenInsertsOneEmptyCondition)
{
    Editor editor;
    editor.load({"A", "B", "C"}, {threeAndOne[0], threeAndOne[1]});
    QComboBox* logOp = editor.ctl.row(0).cbLogOp;
    logOp->setFocus();
    QApplication::processEvents();
    QTest::keyClick(logOp, Qt::Key_Up);
    EXPECT_EQ(editor.ctl.rowCount(), 2);
    // Down returns to AND. The removed conditions do not come back; one empty condition is
    // inserted, which makes three rows in all.
    QTest::keyClick(logOp, Qt::Key_Down);
    EXPECT_EQ(editor.rows(), QStringList({"0,0 [ ] FIRST|A|>|0|AND", "0,1 ||||<none>",
                                           "1,0 [ ] SECOND|A|IN|1,2|<none>"}));
    EXPECT_EQ(editor.definition(),
              QStringList({"0,0 A|>|0|0|AND", "0,1 |||0|<none>", "1,0 A|IN|1,2|0|<none>"}));
}

TEST(ConstraintDefinition, AndToOrStoresOnlyTheOperator)
{
    Editor editor;
    editor.load({"A", "B", "C"}, {threeAndOne[0], threeAndOne[1]});
    const QStringList rowsBefore = editor.rows();
    // One joining operator for another keeps the number of conditions, so no row may be inserted,
    // removed or emptied.
    editor.chooseLogOp(0, QStringLiteral("OR"));
    QStringList expected = rowsBefore;
    expected[0].replace(QStringLiteral("|AND"), QStringLiteral("|OR"));
    EXPECT_EQ(editor.rows(), expected);
    EXPECT_EQ(editor.definition()[0], QStringLiteral("0,0 A|>|0|0|OR"));
    EXPECT_EQ(editor.definition().size(), 4);
}

TEST(ConstraintDefinition, RemovingAWholeConstraintFromItsSecondRowRemovesAllItsRows)
{
    Editor editor;
    editor.load({"A", "B", "C"}, {{QStringLiteral("ZERO"), {{QStringLiteral("B")}}}, threeAndOne[0], threeAndOne[1]});
    // ZERO takes row 0, FIRST rows 1 to 3 and SECOND row 4, so row 2 is the middle of FIRST. The
    // true asks for the whole constraint, not just for this condition.
    int row = 2;
    editor.ctl.removeRow(row, true);
    // The row is passed by reference and comes back as the first row of the removed constraint, 1,
    // where SECOND now stands.
    EXPECT_EQ(row, 1);
    EXPECT_EQ(editor.rows(), QStringList({"0,0 [ ] ZERO|B|||<none>", "1,0 [ ] SECOND|A|IN|1,2|<none>"}));
    EXPECT_EQ(editor.definition(), QStringList({"0,0 B|||0|<none>", "1,0 A|IN|1,2|0|<none>"}));
    EXPECT_EQ(editor.ctl.contentHeight(), 150 + 465 + 465);
}

TEST(ConstraintDefinition, RemovingTheOnlyConstraintLeavesOneEmptyRowAndOneEmptyCondition)
{
    Editor editor;
    editor.load({"A", "B", "C"}, {threeAndOne[0]});
    // Only the first row carries the mark, yet all three conditions of FIRST go with it.
    editor.removeMarked({0});
    EXPECT_EQ(editor.prompt.records().size(), 1u);
    EXPECT_EQ(editor.rows(), QStringList{"0,0 [ ] ||||<none>"});
    // The definition keeps at least one constraint with one condition, so the last one is replaced
    // by an empty one. Its name is checked separately, because this text does not contain it.
    EXPECT_EQ(editor.definition(), QStringList{"0,0 |||0|<none>"});
    EXPECT_EQ(Plinthos::constraint_name(Plinthos::table_constraint(editor.def(), 0)), QString());
    // The focus position stays on the button that was clicked instead of jumping into the rows.
    EXPECT_EQ(editor.ctl.currentRow(), ConstraintDefinitionControl::buttonBarRow);
    EXPECT_EQ(editor.ctl.currentColumn(), int(ConstraintDefinitionControl::RemoveConstraint));
}

TEST(ConstraintDefinition, PredicateChoicesSetNotExpressionAndTheCondition)
{
    struct Case {
        const char* from;
        bool notBefore;
        const char* to;
        // Afterwards: NOT checked and enabled, expression text and enabled,
        // and the condition.
        bool notChecked;
        bool notEnabled;
        const char* expression;
        bool expressionEnabled;
        const char* condition;
    };
    // Between two comparisons the expression 5 survives; a change between kinds of predicate
    // empties it. Comparisons also switch NOT off and disable it, while the others keep it as it
    // was. NULL, TRUE and FALSE take no expression, so the cell is disabled and noExpression
    // becomes 1.
    const Case cases[] = {
        {"   =", false, "   <", false, false, "5", true, "A|<|5|0|<none>"},
        {"   >=", false, "   <>", false, false, "5", true, "A|<>|5|0|<none>"},
        {"   IN", true, "   =", false, false, "", true, "A|=||0|<none>"},
        {"   LIKE", true, "   >", false, false, "", true, "A|>||0|<none>"},
        {"   =", false, "   NULL", false, true, "", false, "A|NULL||1|<none>"},
        {"   BETWEEN", true, "   TRUE", true, true, "", false, "A|NOT TRUE||1|<none>"},
        {"   <", false, "   FALSE", false, true, "", false, "A|FALSE||1|<none>"},
        {"   <", false, "   BETWEEN", false, true, "", true, "A|BETWEEN||0|<none>"},
        {"   NULL", true, "   IN", true, true, "", true, "A|NOT IN||0|<none>"},
        {"   =", false, "   LIKE", false, true, "", true, "A|LIKE||0|<none>"},
    };
    Editor editor;
    editor.load({"A"}, {{QString(), {{QStringLiteral("A")}}}});
    const auto& row = editor.ctl.row(0);
    const std::int32_t condition = Plinthos::constraint_condition(Plinthos::table_constraint(editor.def(), 0), 0);
    for (const Case& each : cases) {
        SCOPED_TRACE(std::string(each.from) + " -> " + each.to);
        editor.choose(row.cbPredicate, QLatin1String(each.from));
        // Set only after the starting predicate is chosen, because that choice itself changes NOT
        // and the expression.
        row.tbToggleNot->setChecked(each.notBefore);
        row.txtExpression->setText(QStringLiteral("5"));
        // Cell and condition both start from 5, so an emptied text in either of them is the work
        // of the next choice.
        Plinthos::condition_setExpression(condition, QStringLiteral("5"));
        editor.choose(row.cbPredicate, QLatin1String(each.to));
        EXPECT_EQ(row.tbToggleNot->isChecked(), each.notChecked);
        EXPECT_EQ(row.tbToggleNot->isEnabled(), each.notEnabled);
        EXPECT_EQ(row.txtExpression->text(), QLatin1String(each.expression));
        EXPECT_EQ(row.txtExpression->isEnabled(), each.expressionEnabled);
        EXPECT_EQ(describe(condition), QLatin1String(each.condition));
    }
}

TEST(ConstraintDefinition, ArrowKeysPassOverTheDashLinesAndAMouseClickOnOneClearsThePredicate)
{
    Editor editor;
    editor.load({"A"}, {{QString(), {{QStringLiteral("A")}}}});
    const auto& row = editor.ctl.row(0);
    const std::int32_t condition = Plinthos::constraint_condition(Plinthos::table_constraint(editor.def(), 0), 0);
    QComboBox* predicate = row.cbPredicate;
    editor.choose(predicate, QStringLiteral("   >="));
    // Index 6 lies between ">=" and NULL. A key that stopped there would leave the condition with
    // a line of dashes as its predicate.
    QTest::keyClick(predicate, Qt::Key_Down);
    EXPECT_EQ(predicate->currentText(), QStringLiteral("   NULL"));
    EXPECT_EQ(describe(condition), QStringLiteral("A|NULL||1|<none>"));
    QTest::keyClick(predicate, Qt::Key_Down);
    EXPECT_EQ(predicate->currentText(), QStringLiteral("   TRUE"));
    editor.choose(predicate, QStringLiteral("   BETWEEN"));
    // The same holds upward: a dash line also separates BETWEEN from FALSE.
    QTest::keyClick(predicate, Qt::Key_Up);
    EXPECT_EQ(predicate->currentText(), QStringLiteral("   FALSE"));
    EXPECT_EQ(describe(condition), QStringLiteral("A|FALSE||1|<none>"));

    // NOT is set first, to show that the click on the dash line takes it back along with the
    // predicate.
    row.tbToggleNot->setChecked(true);
    predicate->showPopup();
    QAbstractItemView* list = predicate->view();
    // The entries of the list have usable positions only once its popup is on the screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
    // Index 8 is the dash line between NULL and TRUE. The mouse can pick it, unlike the keys, and
    // the editor answers by clearing the choice.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(8, 0)).center());
    EXPECT_EQ(predicate->currentIndex(), -1);
    EXPECT_FALSE(row.tbToggleNot->isChecked());
    EXPECT_FALSE(row.txtExpression->isEnabled());
    // Without a predicate there is nothing to type an expression for, so noExpression stays 1, in
    // line with the disabled cell.
    EXPECT_EQ(describe(condition), QStringLiteral("A|||1|<none>"));
}

TEST(ConstraintDefinition, APredicatePickedWithTheMouseOpensTheExpressionAsTheKeysDo)
{
    struct Way {
        const char* name;
        std::function<void(const Row&)> reach;
    };
    // Both ways have to end in the expression box, whether the cell is reached by the mouse or by
    // the keyboard.
    const Way ways[] = {
        {"a click on the Expression cell", [](const Row& row) { QTest::mouseClick(row.txtExpression, Qt::LeftButton); }},
        {"Tab from the predicate", [](const Row& row) { QTest::keyClick(row.cbPredicate, Qt::Key_Tab); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        // A fresh editor for each way, so the second one does not find a predicate already chosen.
        Editor editor;
        editor.load({"A"}, {{QString(), {{QStringLiteral("A")}}}});
        const Row& row = editor.ctl.row(0);
        QComboBox* predicate = row.cbPredicate;
        predicate->setFocus();
        predicate->showPopup();
        QAbstractItemView* list = predicate->view();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
        const QModelIndex entry = list->model()->index(predicate->findText(QStringLiteral("   >=")), 0);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(entry).center());
        ASSERT_EQ(predicate->currentText(), QStringLiteral("   >="));
        // The cell has to be enabled by the pick itself. If that waited until the focus left the
        // list, a click on the still disabled cell would be lost.
        ASSERT_TRUE(row.txtExpression->isEnabled());
        way.reach(row);
        // Arriving on the cell hands the focus on to the box, so the digit is typed there and
        // Return carries it back into the cell.
        EXPECT_EQ(QApplication::focusWidget(), editor.ctl.expressionBox()->firstText());
        ASSERT_TRUE(editor.ctl.expressionBox()->isVisible());
        QTest::keyClicks(editor.ctl.expressionBox()->firstText(), QStringLiteral("5"));
        QTest::keyClick(editor.ctl.expressionBox()->firstText(), Qt::Key_Return);
        EXPECT_EQ(editor.rows(), QStringList{"0,0 [ ] |A|>=|5|<none>"});
    }
}

TEST(ConstraintDefinition, ColumnListsHoldTheCompleteColumnsInTheTablesCase)
{
    Editor editor;
    editor.load({"id", "Mixed"}, {{QString(), {{QString()}}}, {QString(), {{QString()}}}});
    // Adds two incomplete columns, one with neither name nor type and one with a name but no type.
    // Neither may appear in the lists.
    Plinthos::table_addColumn(editor.def());
    Plinthos::column_setName(Plinthos::table_addColumn(editor.def()), QStringLiteral("untyped"));
    editor.ctl.updateColumnNames(0);
    const auto& row = editor.ctl.row(0);
    ASSERT_EQ(row.cbColumn->count(), 2);
    // The table is not case-sensitive at this point, so its names are listed in capitals and
    // stored that way when chosen.
    EXPECT_EQ(row.cbColumn->itemText(0), QStringLiteral("ID"));
    EXPECT_EQ(row.cbColumn->itemText(1), QStringLiteral("MIXED"));
    editor.choose(row.cbColumn, QStringLiteral("MIXED"));
    EXPECT_EQ(editor.definition()[0], QStringLiteral("0,0 MIXED|||0|<none>"));
    // The search for an entry is exact: "Mixed" does not match "MIXED", and the list ends up with
    // no choice.
    setComboboxEntry(*row.cbColumn, QStringLiteral("Mixed"));
    EXPECT_EQ(row.cbColumn->currentIndex(), -1);

    Plinthos::table_setCaseSensitive(editor.def(), 1);
    Plinthos::column_setName(Plinthos::table_column(editor.def(), 0), QStringLiteral("B"));
    // Row 1 had no column before. Afterwards it shows B, its condition holds B, and the list gives
    // the names in their own spelling, since the table is now case-sensitive.
    editor.ctl.columnNameChanged(1, QStringLiteral("B"));
    EXPECT_EQ(editor.ctl.row(1).cbColumn->currentText(), QStringLiteral("B"));
    EXPECT_EQ(editor.ctl.row(1).cbColumn->itemText(1), QStringLiteral("Mixed"));
    EXPECT_EQ(editor.definition()[1], QStringLiteral("1,0 B|||0|<none>"));
}

TEST(ConstraintDefinition, RebuildGivesARowPerConditionAndHidesTheRest)
{
    Editor editor;
    editor.load({"A", "B", "C"}, {threeAndOne[1], threeAndOne[0], threeAndOne[1], threeAndOne[0]});
    // One row for each condition: 1 + 3 + 1 + 3. The next load needs four of them and leaves rows
    // 4 to 7 as spares.
    ASSERT_EQ(editor.ctl.createdRows(), 8);
    editor.load({"A", "B", "C"}, {threeAndOne[0], threeAndOne[1]});
    EXPECT_EQ(editor.rows(), QStringList({"0,0 [ ] FIRST|A|>|0|AND", "0,1 |B|NOT NULL||OR",
                                           "0,2 |C|BETWEEN|1 AND 9|<none>", "1,0 [ ] SECOND|A|IN|1,2|<none>"}));
    EXPECT_EQ(editor.definition(), QStringList({"0,0 A|>|0|0|AND", "0,1 B|NOT NULL||1|OR",
                                                "0,2 C|BETWEEN|1 AND 9|0|<none>", "1,0 A|IN|1,2|0|<none>"}));
    for (int row = 4; row < 8; ++row) {
        for (QWidget* cell : editor.ctl.row(row).cells())
            EXPECT_TRUE(cell->isHidden());
    }
    // Rows stand 465 twips apart below a margin of 150, so row 3 begins at 1545, and four rows
    // make a content height of 2010.
    EXPECT_EQ(editor.ctl.row(3).top, 150 + 3 * 465);
    EXPECT_EQ(editor.ctl.contentHeight(), 150 + 4 * 465);

    editor.load({"A"}, {});
    EXPECT_EQ(editor.rows(), QStringList{"0,0 [ ] ||||<none>"});
    EXPECT_EQ(editor.definition(), QStringList{"0,0 |||0|<none>"});
}

TEST(ConstraintDefinition, AFunctionTermIsTheLastSelectedEntryOfItsRow)
{
    Editor editor;
    editor.load({"A", "B"}, {{QString(),
                              {{QStringLiteral("A"), QStringLiteral("="), QStringLiteral("1"), QStringLiteral("AND")},
                               {QStringLiteral("length(B)"), QStringLiteral(">"), QStringLiteral("2")}}}});
    const auto& row = editor.ctl.row(1);
    // The two columns and the term itself. It is not a column of the table, so it is added to the
    // list of its own row only, and row 0 still has two entries.
    ASSERT_EQ(row.cbColumn->count(), 3);
    EXPECT_EQ(row.cbColumn->currentIndex(), 2);
    EXPECT_EQ(row.cbColumn->currentText(), QStringLiteral("length(B)"));
    EXPECT_EQ(editor.ctl.row(0).cbColumn->count(), 2);
    // One slot for each row, empty where the row uses a plain column. The position in this list
    // ties a term to its row.
    EXPECT_EQ(editor.ctl.functionColumns(), std::vector<QString>({QString(), QStringLiteral("length(B)")}));
    EXPECT_EQ(editor.definition()[1], QStringLiteral("0,1 length(B)|>|2|0|<none>"));
}

TEST(ConstraintDefinition, FunctionTermsMoveWithTheirRows)
{
    Editor editor;
    editor.load({"A", "B"}, {{QString(), {{QStringLiteral("A"), QStringLiteral("="), QStringLiteral("1")}}},
                             {QString(), {{QStringLiteral("length(B)"), QStringLiteral(">"), QStringLiteral("2")}}}});
    ConstraintDefinitionControl& ctl = editor.ctl;
    editor.chooseLogOp(0, QStringLiteral("AND"));
    // The new row 1 gets an empty slot of its own, and the term moves from slot 1 to slot 2 with
    // its condition.
    EXPECT_EQ(ctl.functionColumns(), std::vector<QString>({QString(), QString(), QStringLiteral("length(B)")}));
    // Entering the tab fills the lists again from the slots; with a slot out of step the term
    // would show up in the wrong row.
    ctl.enterFocusForward();
    EXPECT_EQ(ctl.row(1).cbColumn->count(), 2);
    EXPECT_EQ(ctl.row(2).cbColumn->currentText(), QStringLiteral("length(B)"));

    int first = 0;
    // Takes away both rows of the first constraint, which brings the term up to row 0. The row
    // added next must not inherit a term left in slot 1.
    ctl.removeRow(first, true);
    ctl.button(ConstraintDefinitionControl::NewConstraint)->click();
    EXPECT_EQ(ctl.row(0).cbColumn->currentText(), QStringLiteral("length(B)"));
    EXPECT_EQ(ctl.row(1).cbColumn->count(), 2);
    EXPECT_EQ(editor.definition(), QStringList({"0,0 length(B)|>|2|0|<none>", "1,0 |||0|<none>"}));
}

TEST(ConstraintDefinition, InitializeAlterTableMarksOnlyTheOneEmptyConstraint)
{
    struct Case {
        std::vector<Constraint> constraints;
        int alterType;
    };
    // Marked is a single constraint whose single condition is empty, and its name does not matter:
    // NAMED gets 1 as well. A column, or a second condition, makes it 0. The first case loads no
    // constraint and relies on the empty one the rebuild puts in.
    const std::vector<Case> cases = {
        {{}, 1},
        {{{QStringLiteral("NAMED"), {{}}}}, 1},
        {{{QString(), {{QStringLiteral("A")}}}}, 0},
        {{{QString(), {{QString(), QString(), QString(), QStringLiteral("AND")}, {}}}}, 0},
        {{threeAndOne[1]}, 0},
    };
    Editor editor;
    for (const Case& each : cases) {
        editor.load({"A"}, each.constraints, 3);
        // Cleared first, so that a 1 can only come from the call below.
        Plinthos::table_setAlterType(editor.def(), 0);
        editor.ctl.initializeAlterTable();
        EXPECT_EQ(Plinthos::constraint_alterType(Plinthos::table_constraint(editor.def(), 0)), each.alterType);
    }
}

TEST(ConstraintDefinition, AlterModeDisablesEveryRebuiltNameBoxImportedOnesToo)
{
    Editor editor;
    editor.load({"A", "B", "C"}, {threeAndOne[0]}, 3);
    EXPECT_FALSE(editor.ctl.row(0).txtName->isEnabled());
    editor.ctl.button(ConstraintDefinitionControl::NewConstraint)->click();
    // The constraint was added in this session, so its name can still be edited, but only until
    // the next rebuild, as the checks after the import show.
    EXPECT_TRUE(editor.ctl.row(3).txtName->isEnabled());
    // An import appends to the definition; the rebuild follows.
    const std::int32_t imported = Plinthos::table_addConstraint(editor.def());
    Plinthos::condition_setColumn(Plinthos::constraint_addCondition(imported), QStringLiteral("B"));
    editor.ctl.updateConstraintDefinition();
    ASSERT_EQ(editor.ctl.rowCount(), 5);
    // These are the first rows of the three constraints: the loaded one, the one added by the
    // button and the imported one.
    for (int row : {0, 3, 4})
        EXPECT_FALSE(editor.ctl.row(row).txtName->isEnabled()) << row;

    // The boxes were disabled by the earlier load and are used again, so a rebuild in another mode
    // has to enable them.
    editor.load({"A", "B", "C"}, {threeAndOne[0]}, 1);
    EXPECT_TRUE(editor.ctl.row(0).txtName->isEnabled());
}

// 776 is the width an Alter Table window gets beside the catalog on a
// 1280x800 screen at 120 dpi.
TEST(ConstraintDefinition, TheAndOrListsShowTheirWidestEntryWholeInANarrowWindow)
{
    Editor editor;
    editor.load({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")},
                {std::begin(threeAndOne), std::end(threeAndOne)});
    // A separate list with the same font and entries tells how wide the cell must be, whatever
    // font the platform uses.
    QComboBox widest;
    widest.setFont(editor.ctl.row(0).cbLogOp->font());
    widest.addItems(logOperatorEntries());
    for (int width : {640, 776}) {
        editor.table.resize(width, 500);
        // The cells get their new places while the events of the resize are handled.
        QApplication::processEvents();
        for (int i = 0; i < editor.ctl.rowCount(); ++i)
            EXPECT_GE(editor.ctl.row(i).cbLogOp->width(), widest.sizeHint().width()) << "row " << i << " at " << width;
        // The room for the lists must not be gained by squeezing the expression cell down to
        // nothing.
        EXPECT_GT(editor.ctl.row(0).txtExpression->width(), 0);
    }
}

TEST(ConstraintDefinition, ScrollMaximumIsTheWholePagesOfTheContent)
{
    struct Case {
        std::int32_t content;
        std::int32_t page;
        std::int32_t maximum;
    };
    // The maximum is the largest multiple of the page that fits into the content: 93150 holds 23
    // pages of 4000, which gives 92000, and 3999 holds none, which gives 0.
    const Case cases[] = {{5000, 4000, 4000}, {3999, 4000, 0}, {4000, 4000, 4000}, {8000, 4000, 8000},
                          {93150, 4000, 92000}};
    for (const Case& each : cases)
        EXPECT_EQ(scrollMaximum(each.content, each.page), each.maximum) << each.content;
}

TEST(ConstraintDefinition, ANewLastRowBelowTheRangeScrollsThereAndAReusedSpareDoesNot)
{
    Editor editor;
    editor.load({"A"}, {});
    ConstraintDefinitionControl& ctl = editor.ctl;
    // A picture box of 1000 twips.
    ctl.resize(ctl.width(), TessaryUtil::Twips::toPixelsY(1995));
    // The control needs 995 twips for its other parts. The numbers below rest on a page of exactly
    // 1000.
    ASSERT_EQ(ctl.pictureHeight(), 1000);
    QPushButton* newConstraint = ctl.button(ConstraintDefinitionControl::NewConstraint);
    newConstraint->click();
    // Two rows are 150 + 2 * 465 = 1080 high, which is one whole page. Row 1 begins at 615, inside
    // the first page, so nothing scrolls.
    EXPECT_EQ(ctl.scrollBar()->maximum(), 1000);
    EXPECT_EQ(ctl.scrollBar()->value(), 0);
    newConstraint->click();
    // Row 2 begins at 150 + 2 * 465 = 1080, beyond the maximum of 1000, so the editor scrolls to
    // the end to show it.
    EXPECT_EQ(ctl.row(2).top, 1080);
    EXPECT_EQ(ctl.scrollBar()->value(), 1000);
    // Scrolling moves the area that holds the rows up inside the picture box, while the tops of
    // the rows stay as they are.
    EXPECT_EQ(ctl.rowArea()->y(), -TessaryUtil::Twips::toPixelsY(1000));

    newConstraint->click();
    // Leaves rows 2 and 3 as hidden spares at the places they already had.
    editor.removeMarked({2, 3});
    ctl.scrollBar()->setValue(0);
    // Row 2 comes back from the spares, row 3 still below it.
    newConstraint->click();
    EXPECT_EQ(ctl.createdRows(), 4);
    EXPECT_EQ(ctl.row(2).top, 1080);
    EXPECT_EQ(ctl.scrollBar()->maximum(), 1000);
    EXPECT_EQ(ctl.scrollBar()->value(), 0);
}

TEST(ConstraintDefinition, TwoHundredConditionsScrollToTheLast)
{
    Editor editor;
    editor.load({"A"}, {});
    // AND on the last row adds one condition each time, so one row and 199 choices make 200.
    for (int row = 0; row < 199; ++row)
        editor.chooseLogOp(row, QStringLiteral("AND"));
    ConstraintDefinitionControl& ctl = editor.ctl;
    ASSERT_EQ(ctl.rowCount(), 200);
    EXPECT_EQ(Plinthos::constraint_conditionCount(Plinthos::table_constraint(editor.def(), 0)), 200);
    EXPECT_EQ(ctl.contentHeight(), 150 + 200 * 465);
    EXPECT_EQ(ctl.scrollBar()->value(), ctl.scrollBar()->maximum());
    const QWidget* last = ctl.row(199).cbColumn;
    // The cell's place is measured against the visible picture box, not the long area behind it,
    // so the checks show that the whole cell can be seen.
    const QPoint inPicture = last->mapTo(ctl.pictureBox(), QPoint(0, 0));
    EXPECT_GE(inPicture.y(), 0);
    EXPECT_LE(inPicture.y() + last->height(), ctl.pictureBox()->height());
    EXPECT_TRUE(last->hasFocus());
}

TEST(ConstraintDefinition, AHeightOnlyResizeMovesNoWidthAndALowControlGetsALowestPicture)
{
    Editor editor;
    editor.load({"A"}, {});
    ConstraintDefinitionControl& ctl = editor.ctl;
    // Collects the horizontal place and width of the cells, two buttons, a heading and the picture
    // box, so that one comparison covers them all.
    const auto across = [&] {
        QList<int> places;
        for (QWidget* cell : ctl.row(0).cells())
            places << cell->x() << cell->width();
        for (auto which : {ConstraintDefinitionControl::NewConstraint, ConstraintDefinitionControl::RemoveConstraint})
            places << ctl.button(which)->x() << ctl.button(which)->width();
        places << ctl.findChild<QLabel*>(QStringLiteral("lblExpression"))->x() << ctl.pictureBox()->width();
        return places;
    };
    const QList<int> before = across();
    ctl.resize(ctl.width(), ctl.height() + 40);
    EXPECT_EQ(across(), before);
    // At 975 twips too little would be left for the picture box, so its height stops at the lowest
    // value of 100 instead of becoming negative.
    ctl.resize(ctl.width(), TessaryUtil::Twips::toPixelsY(495 + 480));
    EXPECT_EQ(ctl.pictureHeight(), 100);
    EXPECT_EQ(ctl.pictureBox()->height(), TessaryUtil::Twips::toPixelsY(100));
}

TEST(ConstraintDefinition, ReadOnlyDisablesEveryRowsCellsAndTheButtonsButNotTheMarks)
{
    Editor editor;
    editor.load({"A", "B", "C"}, {threeAndOne[0], threeAndOne[1]});
    // The second load needs one row and leaves three as spares. The loop covers these too, because
    // a spare may come back into use without being created anew.
    editor.load({"A", "B", "C"}, {threeAndOne[1]});
    ConstraintDefinitionControl& ctl = editor.ctl;
    ASSERT_EQ(ctl.createdRows(), 4);
    for (bool readOnly : {true, false}) {
        ctl.setReadOnly(readOnly);
        for (int row = 0; row < ctl.createdRows(); ++row) {
            const auto cells = ctl.row(row).cells();
            // The mark is the one cell that stays usable in both states, so the loop after it
            // starts at the name.
            EXPECT_TRUE(cells[ccMark]->isEnabled());
            for (int code = ccName; code < cellCount; ++code)
                EXPECT_EQ(cells[size_t(code)]->isEnabled(), !readOnly) << row << ' ' << code;
        }
        for (auto which : {ConstraintDefinitionControl::NewConstraint, ConstraintDefinitionControl::CopyConstraint,
                           ConstraintDefinitionControl::ImportConstraint,
                           ConstraintDefinitionControl::RemoveConstraint})
            EXPECT_EQ(ctl.button(which)->isEnabled(), !readOnly);
    }
}

TEST(ConstraintDefinition, ShiftingRowsLeavesEveryShiftedConditionAsItWas)
{
    Editor editor;
    // Four kinds of condition in one constraint: NOT LIKE with an escape, BETWEEN, IN and NULL.
    // Their NOT, expression and enabled states all differ, so a shift that ran the predicate's own
    // rules again would empty or reset some of them.
    const Constraint four = {
        QStringLiteral("FOUR"),
        {{QStringLiteral("A"), QStringLiteral("LIKE"), QStringLiteral("'a!%' ESCAPE '!'"), QStringLiteral("AND"), 1},
         {QStringLiteral("B"), QStringLiteral("BETWEEN"), QStringLiteral("1 AND 5"), QStringLiteral("OR")},
         {QStringLiteral("C"), QStringLiteral("IN"), QStringLiteral("1,2,3"), QStringLiteral("AND")},
         {QStringLiteral("A"), QStringLiteral("NULL"), QString(), QStringLiteral("<none>"), 0, 1}}};
    editor.load({"A", "B", "C"}, {{QStringLiteral("ONE"), {{QStringLiteral("A")}}}, four});
    const QStringList fourBefore = editor.definition().mid(1);

    // Inserts row 1 and pushes FOUR from rows 1 to 4 down to rows 2 to 5. It remains constraint 1,
    // so its texts, addresses included, must be the same as before.
    editor.chooseLogOp(0, QStringLiteral("AND"));
    EXPECT_EQ(editor.definition().mid(2), fourBefore);
    // FOUR now starts at row 2, so row 3 is its BETWEEN, and row 5 its NULL, whose expression cell
    // is disabled.
    const auto& between = editor.ctl.row(3);
    EXPECT_EQ(between.txtExpression->text(), QStringLiteral("1 AND 5"));
    EXPECT_TRUE(between.txtExpression->isEnabled());
    EXPECT_FALSE(editor.ctl.row(5).txtExpression->isEnabled());
    EXPECT_TRUE(editor.ctl.row(2).tbToggleNot->isChecked());

    int first = 0;
    editor.ctl.removeRow(first, true);
    // With ONE gone, FOUR becomes constraint 0, so only the first digit of each address may
    // change.
    QStringList renumbered = fourBefore;
    for (QString& each : renumbered)
        each.replace(0, 1, QStringLiteral("0"));
    EXPECT_EQ(editor.definition(), renumbered);
    EXPECT_EQ(editor.rows()[0], QStringLiteral("0,0 [ ] FOUR|A|NOT LIKE|'a!%' ESCAPE '!'|AND"));
}

TEST(ConstraintDefinition, TextsOfAnyLengthComeBackWholeAndARebuildChangesNothing)
{
    Editor editor;
    const QString longName = QString(300, u'N');
    const QString longExpression = QStringLiteral("'%1'").arg(QString(400, u'x'));
    editor.load({"A"}, {{longName, {{QStringLiteral("A"), QStringLiteral("="), longExpression}}}});
    EXPECT_EQ(editor.ctl.row(0).txtName->text(), longName);
    EXPECT_EQ(editor.ctl.row(0).txtExpression->text(), longExpression);

    // Loading has changed the table, so the flag is cleared first. The rebuild then fills the
    // cells from the definition, and none of these fillings may be written back as a change.
    Plinthos::table_resetDirty(editor.def());
    editor.ctl.updateConstraintDefinition();
    EXPECT_EQ(Plinthos::table_isDirty(editor.def()), 0);
}

TEST(ConstraintDefinition, TabWalksTheCellsInTheEditorsOrderAndDropsAndRightClicksReachTheHost)
{
    Editor editor;
    editor.load({"A"}, {{QStringLiteral("X"),
                         {{QStringLiteral("A"), QStringLiteral("="), QStringLiteral("1"), QStringLiteral("AND")},
                          {QStringLiteral("A"), QStringLiteral("<"), QStringLiteral("9")}}}});
    ConstraintDefinitionControl& ctl = editor.ctl;
    ctl.row(0).cbColumn->setFocus();
    QApplication::processEvents();
    QStringList walk;
    // Each entry is row and cell. From the column cell, 2, Tab runs through 3 to 6 and goes on at
    // 1/2, because row 1 continues the constraint and has no mark or name to stop at.
    for (int step = 0; step < 6; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        walk << QStringLiteral("%1/%2").arg(ctl.currentRow()).arg(ctl.currentColumn());
    }
    EXPECT_EQ(walk, QStringList({"0/3", "0/4", "0/5", "0/6", "1/2", "1/3"}));
    // Two steps back from 1/3 lead over 1/2 to the last cell of the row above.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_TRUE(ctl.row(0).cbLogOp->hasFocus());
    ctl.row(1).cbLogOp->setFocus();
    QTest::keyClick(ctl.row(1).cbLogOp, Qt::Key_Tab);
    EXPECT_TRUE(ctl.button(ConstraintDefinitionControl::NewConstraint)->hasFocus());
    // While a button has the focus, the current row holds this special value and the column tells
    // which button it is.
    EXPECT_EQ(ctl.currentRow(), ConstraintDefinitionControl::buttonBarRow);

    QSignalSpy dropped(&ctl, &ConstraintDefinitionControl::Dropped);
    QSignalSpy menu(&ctl, &ConstraintDefinitionControl::popupTableMenu);
    QLabel* label = ctl.findChild<QLabel*>(QStringLiteral("lblPredicate"));
    // A cell and a heading stand for the two kinds of child widget. Events on either have to reach
    // the host, which knows only the signals of the whole control.
    for (QWidget* target : {static_cast<QWidget*>(ctl.row(1).cbPredicate), static_cast<QWidget*>(label)}) {
        QMimeData data;
        data.setText(QStringLiteral("T"));
        QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDropEvent drop(QPointF(2, 2), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
    }
    EXPECT_EQ(dropped.count(), 2);
    QTest::mouseRelease(label, Qt::RightButton, {}, QPoint(2, 2));
    EXPECT_EQ(menu.count(), 1);
    // The right click has opened the table's menu; it is closed again before the editor is
    // destroyed.
    editor.table.menu()->hide();
}

namespace {

using TessaryCDCon::ConstraintExpression::Fields;
using TessaryCDCon::ConstraintExpression::LikeOption;
using TessaryCDCon::ConstraintExpression::Type;

// An editor with conditions on A: "=" with 1 on row 0, "=" with 2 on row 1.
struct BoxEditor : Editor {
    BoxEditor()
    {
        // Both conditions belong to one constraint, so condition k is also row k in the tests of
        // the box.
        load({"A"}, {{QString(),
                      {{QStringLiteral("A"), QStringLiteral("="), QStringLiteral("1"), QStringLiteral("AND")},
                       {QStringLiteral("A"), QStringLiteral("="), QStringLiteral("2")}}}});
    }

    TessaryCDCon::ConstraintExpressionBox& box() const { return *ctl.expressionBox(); }
    std::int32_t condition(int k) const
    {
        return Plinthos::constraint_condition(Plinthos::table_constraint(def(), 0), k);
    }

    // The row's predicate chosen, then its expression cell entered.
    void openOn(int row, const char* predicate)
    {
        // Choosing puts the focus on the predicate list first, so the step to the expression cell
        // is a real change of focus even if the cell had it before.
        choose(ctl.row(row).cbPredicate, QLatin1String(predicate));
        ctl.row(row).txtExpression->setFocus();
        QApplication::processEvents();
        // The first arrival after the box was closed by a rebuild only
        // rearms it; a key opens it.
        if (!box().isVisible())
            key(Qt::Key_F2);
    }

    static void key(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Goes to whichever widget has the focus: the cell while the box is closed, a field of the
        // box once it is open.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(qtKey), modifiers);
    }
};

}  // namespace

TEST(ConstraintExpressionBox, EntriesAreWrittenIntoCellAndConditionAndReopenWithTheSameFields)
{
    struct Case {
        const char* predicate;
        Fields typed;
        const char* written;
        Fields reopened;
    };
    // Typed fields are turned into the stored text and read back. ALLOWANCE must not be read as
    // ALL, nor the AND inside 'X AND Y' as the separator of BETWEEN. DEFAULT drops the 5 typed
    // with it. A BETWEEN without its second value and an escape without a pattern store an empty
    // text.
    const Case cases[] = {
        {"   =", {Type::SingleValue, LikeOption::None, "'New York'", ""}, "'New York'",
         {Type::SingleValue, LikeOption::None, "'New York'", ""}},
        {"   >", {Type::Any, LikeOption::None, "1, 2, 3", ""}, "ANY (1, 2, 3)",
         {Type::Any, LikeOption::None, "1, 2, 3", ""}},
        {"   <>", {Type::Default, LikeOption::None, "5", ""}, "DEFAULT", {Type::Default, LikeOption::None, "", ""}},
        {"   <", {Type::SingleValue, LikeOption::None, "ALLOWANCE", ""}, "ALLOWANCE",
         {Type::SingleValue, LikeOption::None, "ALLOWANCE", ""}},
        {"   BETWEEN", {Type::SingleValue, LikeOption::None, "1", "10"}, "1 AND 10",
         {Type::SingleValue, LikeOption::None, "1", "10"}},
        {"   BETWEEN", {Type::SingleValue, LikeOption::None, "'XANDY'", "'Z'"}, "'XANDY' AND 'Z'",
         {Type::SingleValue, LikeOption::None, "'XANDY'", "'Z'"}},
        {"   BETWEEN", {Type::SingleValue, LikeOption::None, "'X AND Y'", "'Z'"}, "'X AND Y' AND 'Z'",
         {Type::SingleValue, LikeOption::None, "'X AND Y'", "'Z'"}},
        {"   BETWEEN", {Type::SingleValue, LikeOption::None, "1", ""}, "", {}},
        {"   IN", {Type::SingleValue, LikeOption::None, "a, b", ""}, "a, b",
         {Type::SingleValue, LikeOption::None, "a, b", ""}},
        {"   LIKE", {Type::SingleValue, LikeOption::Sounds, "MEIER", ""}, "MEIER (SOUNDS)",
         {Type::SingleValue, LikeOption::Sounds, "MEIER", ""}},
        {"   LIKE", {Type::SingleValue, LikeOption::Escape, "'A%'", "'#'"}, "'A%' ESCAPE '#'",
         {Type::SingleValue, LikeOption::Escape, "'A%'", "'#'"}},
        {"   LIKE", {Type::SingleValue, LikeOption::Escape, "", "'#'"}, "", {}},
    };
    BoxEditor editor;
    auto& box = editor.box();
    QLineEdit* cell = editor.ctl.row(0).txtExpression;
    for (const Case& each : cases) {
        SCOPED_TRACE(each.written);
        editor.openOn(0, each.predicate);
        ASSERT_TRUE(box.isVisible());
        DesignTest::typeFields(box, each.typed);
        // Return stores, closes the box and gives the focus back to the cell, so the F2 that
        // follows reaches the cell and opens the box from the stored text.
        BoxEditor::key(Qt::Key_Return);
        EXPECT_FALSE(box.isVisible());
        EXPECT_TRUE(cell->hasFocus());
        EXPECT_EQ(cell->text(), QLatin1String(each.written));
        EXPECT_EQ(Plinthos::condition_expression(editor.condition(0)), QLatin1String(each.written));

        BoxEditor::key(Qt::Key_F2);
        ASSERT_TRUE(box.isVisible());
        const Fields shown = box.fields();
        // The type options belong to the layout for comparisons. In the other layouts their state
        // says nothing, so the comparison is made with SingleValue instead.
        const bool typesCount = box.layout() == TessaryCDCon::ConstraintExpression::Layout::Comparison;
        EXPECT_EQ(typesCount ? shown.type : Type::SingleValue, each.reopened.type);
        EXPECT_EQ(shown.like, each.reopened.like);
        EXPECT_EQ(shown.first, each.reopened.first);
        EXPECT_EQ(shown.second, each.reopened.second);
        if (each.typed.type == Type::Default) {
            EXPECT_FALSE(box.firstText()->isEnabled());
        }
        // Closes the box without storing, so the next case starts from the cell as it was written.
        BoxEditor::key(Qt::Key_Escape);
    }
}

TEST(ConstraintExpressionBox, EscapeRestoresTheCellAndAnotherRowReopensTheBoxWithoutStoring)
{
    BoxEditor editor;
    auto& box = editor.box();
    editor.openOn(0, "   =");
    // Escape has to drop this text: both the cell and the condition must still hold the loaded 1
    // afterwards.
    box.firstText()->setPlainText(QStringLiteral("99"));
    BoxEditor::key(Qt::Key_Escape);
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(editor.ctl.row(0).txtExpression->text(), QStringLiteral("1"));
    EXPECT_EQ(Plinthos::condition_expression(editor.condition(0)), QStringLiteral("1"));

    // A letter typed on the cell opens the box as well, not only F2.
    BoxEditor::key(Qt::Key_A);
    box.firstText()->setPlainText(QStringLiteral("99"));
    // Moving to another row is no confirmation: the 99 is dropped, and the box stays open but now
    // shows the 2 of row 1.
    editor.ctl.row(1).txtExpression->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(box.isVisible());
    EXPECT_EQ(box.firstText()->toPlainText(), QStringLiteral("2"));
    EXPECT_EQ(editor.ctl.currentRow(), 1);
    EXPECT_EQ(editor.ctl.row(0).txtExpression->text(), QStringLiteral("1"));
    EXPECT_EQ(Plinthos::condition_expression(editor.condition(0)), QStringLiteral("1"));

    editor.ctl.setReadOnly(true);
    // Even a direct request must not open the box while the editor is read-only.
    editor.ctl.showInputBox(0);
    EXPECT_FALSE(box.isVisible());
}

TEST(ConstraintExpressionBox, TheTypeOptionsSitSideBySideEachAsWideAsItsCaption)
{
    // A user's larger font, in which the design widths cut the captions.
    const QFont before = QApplication::font();
    QFont larger = before;
    larger.setPointSizeF(before.pointSizeF() * 1.25);
    // Set before the editor is built, so its widgets are created with this font. The inner block
    // destroys the editor before the old font is restored for the tests that follow.
    QApplication::setFont(larger);
    {
        BoxEditor editor;
        editor.openOn(1, "   <=");
        const QRadioButton* left = nullptr;
        for (Type type : {Type::SingleValue, Type::All, Type::Any, Type::Default}) {
            const QRadioButton* option = editor.box().typeOption(type);
            SCOPED_TRACE(option->text().toStdString());
            EXPECT_GE(option->width(), option->sizeHint().width());
            if (left) {
                // Compares the edges of neighbours, so options that overlap or stand in another
                // order would fail.
                EXPECT_LT(left->geometry().right(), option->geometry().left());
            }
            EXPECT_LE(option->geometry().right(), option->parentWidget()->width());
            left = option;
        }
    }
    QApplication::setFont(before);
}

TEST(ConstraintExpressionBox, LayoutsHaveTheirHeightsAndTheBoxStaysBesideItsCell)
{
    BoxEditor editor;
    auto& box = editor.box();
    // Heights are in twips and depend on the fields the layout shows: IN is the lowest, and the
    // comparisons with their type options are the highest.
    const std::pair<const char*, std::int32_t> heights[] = {
        {"   <=", 2100}, {"   BETWEEN", 2005}, {"   IN", 1250}, {"   LIKE", 1860}};
    for (const auto& [predicate, height] : heights) {
        editor.openOn(1, predicate);
        EXPECT_EQ(box.boxHeight(), height) << predicate;
        BoxEditor::key(Qt::Key_Escape);
    }

    ConstraintDefinitionControl& ctl = editor.ctl;
    // Two rows are loaded and four are added, so row 5 is the last one and lies far enough down to
    // force the box upward.
    for (int row = 1; row < 5; ++row)
        editor.chooseLogOp(row, QStringLiteral("AND"));
    const auto placedAt = [&](std::int32_t twips) { return box.y() == TessaryUtil::Twips::toPixelsY(twips); };
    // A cell at 400 + the row's top, 330 high; the box 2100 high.
    ctl.resize(ctl.width(), TessaryUtil::Twips::toPixelsY(4500));
    editor.openOn(1, "   =");
    // The top of row 1 is 150 + 465 = 615, so its cell lies at 1015. The box starts 100 above
    // that, at 915, and its end at 3015 fits into the height of 4500.
    EXPECT_TRUE(placedAt(400 + 615 - 100)) << box.y();
    BoxEditor::key(Qt::Key_Escape);
    editor.openOn(5, "   =");
    // The top of row 5 is 150 + 5 * 465 = 2475. A box starting at 2775 would end at 4875, below
    // the control, so it is aligned with the cell's lower edge instead: it ends 100 below 3205 and
    // starts at 1205.
    EXPECT_TRUE(placedAt(400 + 2475 + 330 + 100 - 2100)) << box.y();
    BoxEditor::key(Qt::Key_Escape);
    ctl.resize(ctl.width(), TessaryUtil::Twips::toPixelsY(1500));
    // Centred on the cell would start above the control, which is lower
    // than the box: it stands from the control's top.
    editor.openOn(0, "   =");
    // The cell of row 0 lies at 550 and its middle at 715, so a centred box would start at -335.
    EXPECT_TRUE(placedAt(0)) << box.y();
    BoxEditor::key(Qt::Key_Escape);
    ctl.resize(ctl.width(), TessaryUtil::Twips::toPixelsY(3000));
    editor.openOn(5, "   =");
    EXPECT_TRUE(placedAt(3000 - 2100)) << box.y();  // nor below its bottom
}

TEST(ConstraintExpressionBox, TabAndShiftTabWalkEachLayoutAndLeaveItStoring)
{
    struct Case {
        const char* predicate;
        std::vector<std::pair<bool, const char*>> steps;  // backward?, the focus afterwards
    };
    // A walk starts in the first text and its last step leaves the box, forward to the operator
    // list of the row or backward to its predicate. Which fields come between depends on the
    // layout: LIKE has its option boxes, BETWEEN a second text.
    const Case cases[] = {
        {"   =", {{true, "rbSingleValue"}, {false, "txtExprText1"}, {false, "cbLogOp_1"}}},
        {"   BETWEEN", {{false, "txtExprText2"}, {true, "txtExprText1"}, {true, "cbPredicate_1"}}},
        {"   IN", {{false, "cbLogOp_1"}}},
        {"   LIKE", {{false, "chkEscape"}, {false, "cbLogOp_1"}}},
        {"   LIKE", {{true, "chkSounds"}, {false, "txtExprText1"}, {true, "chkSounds"}, {true, "cbPredicate_1"}}},
    };
    BoxEditor editor;
    for (const Case& each : cases) {
        SCOPED_TRACE(each.predicate);
        editor.openOn(1, each.predicate);
        ASSERT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("txtExprText1"));
        for (const auto& [backward, target] : each.steps) {
            BoxEditor::key(Qt::Key_Tab, backward ? Qt::ShiftModifier : Qt::NoModifier);
            EXPECT_EQ(QApplication::focusWidget()->objectName(), QLatin1String(target));
        }
        EXPECT_FALSE(editor.box().isVisible());
        // Leaving the box leads back to the row it was opened for, not to a neighbour.
        EXPECT_EQ(editor.ctl.currentRow(), 1);
    }
}

TEST(ConstraintDefinition, NamesAreWrittenOnEveryChangeAndADuplicateIsReportedWhenTheBoxIsLeft)
{
    Editor editor;
    editor.load({"A"}, {{QStringLiteral("FIRST"), {{QStringLiteral("A")}}}, {QString(), {{QStringLiteral("A")}}}});
    ConstraintDefinitionControl& ctl = editor.ctl;
    QLineEdit* name = ctl.row(1).txtName;
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("fir"));
    // Typing in the middle shows that the rewriting to capitals keeps the caret: "FIR" becomes
    // "FXIR" with the caret at 2, behind the new letter, not at the end.
    name->setCursorPosition(1);
    QTest::keyClicks(name, QStringLiteral("x"));
    EXPECT_EQ(name->text(), QStringLiteral("FXIR"));
    EXPECT_EQ(name->cursorPosition(), 2);
    const std::int32_t second = Plinthos::table_constraint(editor.def(), 1);
    EXPECT_EQ(Plinthos::constraint_name(second), QStringLiteral("FXIR"));

    name->setText(QStringLiteral("FIRST"));
    // The check runs when the name box loses the focus, not while the name is being set, since a
    // name being typed may pass through one that exists.
    ctl.row(1).cbColumn->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(editor.prompt.records().size(), 1);
    EXPECT_EQ(editor.prompt.records().value(0).text,
              QStringLiteral("The entered constraint name already exists for this table."));
    // The box takes the focus back with its text selected, so the next key replaces the duplicate.
    EXPECT_TRUE(name->hasFocus());
    EXPECT_EQ(name->selectedText(), QStringLiteral("FIRST"));
    // The warning does not undo the change: the definition holds the duplicate until the user
    // types another name.
    EXPECT_EQ(Plinthos::constraint_name(second), QStringLiteral("FIRST"));

    editor.prompt.clear();
    Plinthos::table_setCaseSensitive(editor.def(), 1);
    // In a case-sensitive table, "abc" and "ABC" are two names, so leaving the box asks nothing.
    ctl.row(0).txtName->setText(QStringLiteral("abc"));
    name->setText(QStringLiteral("ABC"));
    ctl.row(1).cbColumn->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(editor.prompt.records().isEmpty());
}

TEST(ConstraintDefinition, CopiesOfMarkedConstraintsComeAtTheEndWithEmptyNamesAndTheirConditionsWhole)
{
    Editor editor;
    const Constraint notLike = {QStringLiteral("PATTERN"),
                                {{QStringLiteral("A"), QStringLiteral("LIKE"), QStringLiteral("'a!%' ESCAPE '!'"),
                                  QStringLiteral("OR"), 1},
                                 {QStringLiteral("B"), QStringLiteral("NULL"), QString(), QStringLiteral("<none>"), 0, 1}}};
    // PATTERN takes rows 0 and 1, SECOND row 2 and FIRST rows 3 to 5. The marks on rows 0 and 3
    // therefore choose the first and the last constraint.
    editor.load({"A", "B", "C"}, {notLike, threeAndOne[1], threeAndOne[0]});
    ConstraintDefinitionControl& ctl = editor.ctl;
    ctl.row(0).cbMark->setChecked(true);
    ctl.row(3).cbMark->setChecked(true);
    ctl.button(ConstraintDefinitionControl::CopyConstraint)->click();
    const QStringList definition = editor.definition();
    // Six conditions as before, plus two copied from PATTERN and three from FIRST.
    ASSERT_EQ(definition.size(), 6 + 5);
    QStringList copies;
    // Cuts off the address, "0,0 " being four characters, because a copy has a new one.
    for (const QString& each : definition.mid(6))
        copies << each.mid(4);
    QStringList originals;
    // Entry 2 is left out: it belongs to SECOND, which was not marked.
    for (const QString& each : QStringList{definition[0], definition[1], definition[3], definition[4], definition[5]})
        originals << each.mid(4);
    EXPECT_EQ(copies, originals);
    EXPECT_EQ(editor.rows()[6], QStringLiteral("3,0 [ ] |A|NOT LIKE|'a!%' ESCAPE '!'|OR"));
    EXPECT_EQ(Plinthos::constraint_name(Plinthos::table_constraint(editor.def(), 3)), QString());
    // Rows 6 and 7 are the copied PATTERN. The enabled state has to follow the copied predicate:
    // LIKE takes an expression, NULL does not.
    EXPECT_TRUE(ctl.row(6).txtExpression->isEnabled());
    EXPECT_FALSE(ctl.row(7).txtExpression->isEnabled());
    for (int row = 0; row < ctl.rowCount(); ++row)
        EXPECT_FALSE(ctl.row(row).cbMark->isChecked());
    // The focus goes to the name of the last copy, whose three rows start at 8, as names are not
    // copied and have to be typed.
    EXPECT_TRUE(ctl.row(8).txtName->hasFocus());
}

TEST(ConstraintDefinition, ShortcutsActWithCtrlAloneAndDeleteWithAnyModifier)
{
    Editor editor;
    editor.load({"A", "B", "C"}, {threeAndOne[1], threeAndOne[1], threeAndOne[1]});
    ConstraintDefinitionControl& ctl = editor.ctl;
    QWidget* cell = ctl.row(0).cbColumn;
    cell->setFocus();
    // With Shift added to Ctrl the key must do nothing, so there are still three rows.
    QTest::keyClick(cell, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(ctl.rowCount(), 3);
    // No row is marked yet, so Delete only brings up the hint and does not ask for a confirmation.
    QTest::keyClick(cell, Qt::Key_Delete);
    EXPECT_EQ(editor.prompt.records().value(0).text, QStringLiteral("Please mark the rows first."));

    ctl.row(1).cbMark->setChecked(true);
    ctl.row(2).cbMark->setChecked(true);
    editor.prompt.answer(TessaryUtil::PromptAnswer::Yes);
    QTest::keyClick(cell, Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(ctl.rowCount(), 1);
    QTest::keyClick(cell, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(ctl.rowCount(), 2);
    EXPECT_TRUE(ctl.row(1).txtName->hasFocus());

    // A marked row would make Delete ask its question, so the empty record at the end shows that
    // the key was not taken as a shortcut.
    ctl.row(0).cbMark->setChecked(true);
    editor.prompt.clear();
    ctl.row(0).cbPredicate->setFocus();
    ctl.row(0).txtExpression->setFocus();
    QTest::keyClick(ctl.row(0).txtExpression, Qt::Key_F2);
    ASSERT_TRUE(ctl.expressionBox()->isVisible());
    // Inside the box the key belongs to the text being edited. While the box is open, the same key
    // sent to a cell removes nothing either.
    QTest::keyClick(ctl.expressionBox()->firstText(), Qt::Key_Delete);
    QTest::keyClick(ctl.row(0).cbColumn, Qt::Key_Delete);
    EXPECT_EQ(ctl.rowCount(), 2);
    EXPECT_TRUE(editor.prompt.records().isEmpty());

    QSignalSpy imports(&ctl, &ConstraintDefinitionControl::ImportDefinition);
    ctl.setReadOnly(true);
    // The mark stays enabled while read-only and can still receive keys, so it is the shortcut
    // itself that has to be refused here.
    QTest::keyClick(ctl.row(0).cbMark, Qt::Key_I, Qt::ControlModifier);
    EXPECT_EQ(imports.count(), 0);
    ctl.setReadOnly(false);
    QTest::keyClick(ctl.row(0).cbMark, Qt::Key_I, Qt::ControlModifier);
    EXPECT_EQ(imports.count(), 1);
}

TEST(ConstraintDefinition, TheButtonsTabInARingThatLeavesTheEditorOrInAlterModeReturnsToTheFirstRow)
{
    // Mode 3 is altering an existing table, where the ring closes inside the editor. In mode 1 the
    // fourth Tab emits ResetFocus and leaves the next place to the host.
    for (std::int32_t mode : {1, 3}) {
        Editor editor;
        editor.load({"A", "B"}, {threeAndOne[1]}, mode);
        ConstraintDefinitionControl& ctl = editor.ctl;
        QSignalSpy leaving(&ctl, &ConstraintDefinitionControl::ResetFocus);
        ctl.button(ConstraintDefinitionControl::NewConstraint)->setFocus();
        QStringList walk;
        for (int step = 0; step < 4; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            walk << QApplication::focusWidget()->objectName();
        }
        if (mode == 3) {
            EXPECT_EQ(walk, QStringList({"cmdCopyConstraint", "cmdImportConstraint", "cmdRemoveConstraint", "cbColumn_0"}));
            EXPECT_EQ(leaving.count(), 0);
        } else {
            // Only three names are compared, because the fourth depends on the host that handles
            // the signal.
            EXPECT_EQ(walk.mid(0, 3), QStringList({"cmdCopyConstraint", "cmdImportConstraint", "cmdRemoveConstraint"}));
            EXPECT_EQ(leaving.count(), 1);
        }
        ctl.button(ConstraintDefinitionControl::NewConstraint)->setFocus();
        // Backward from the first button, both modes lead to the last cell of the last row.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), ctl.row(0).cbLogOp);
    }
}

TEST(ConstraintDefinition, EnteringTheTabListsTheColumnsAsTheyAreNow)
{
    Editor editor;
    editor.load({"A", "B"}, {{QString(), {{QStringLiteral("B")}}}});
    // Removes B from the definition without telling the constraint editor, whose list is therefore
    // out of date until the tab is entered.
    Plinthos::table_removeColumn(editor.def(), 1);
    editor.ctl.enterFocusForward();
    EXPECT_EQ(editor.ctl.row(0).cbColumn->count(), 1);
    // The condition still names B, but the list no longer holds it, so there is no choice to show.
    EXPECT_EQ(editor.ctl.row(0).cbColumn->currentIndex(), -1);
}

TEST(ConstraintDefinition, AfterTheWarningOfAnIncompleteLineTheFocusGoesToTheCellNamed)
{
    Editor editor;
    editor.load({"A"}, {threeAndOne[1]});
    ConstraintDefinitionControl& ctl = editor.ctl;
    // The expression cell opens its box, as any arrival does.
    const std::pair<int, QWidget*> cases[] = {
        {1, ctl.row(0).cbColumn}, {2, ctl.row(0).cbPredicate}, {3, ctl.expressionBox()->firstText()}};
    for (const auto& [code, focused] : cases) {
        // Moves the focus out of the rows first, so that each case has to bring it back by itself.
        ctl.button(ConstraintDefinitionControl::NewConstraint)->setFocus();
        ctl.enterFocusAfterWarning(0, code);
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), focused) << code;
    }
    // Codes outside 1 to 3 name no cell, and the focus must stay where it is.
    for (int code : {0, 4}) {
        ctl.button(ConstraintDefinitionControl::NewConstraint)->setFocus();
        ctl.enterFocusAfterWarning(0, code);
        EXPECT_TRUE(ctl.button(ConstraintDefinitionControl::NewConstraint)->hasFocus()) << code;
    }
    EXPECT_TRUE(editor.prompt.records().isEmpty());
}

TEST(ConstraintDefinition, TabWalksEveryCellOfTheRowsAndTheButtonsAndShiftTabWalksBack)
{
    // FIRST: A = (no NOT), B TRUE (no expression), C BETWEEN; SECOND: A IN.
    // An expression cell reached opens the box, whose first text takes the
    // focus and whose own walk leads on.
    const QStringList forward = {
        "cbMark_0",      "txtName_0",           "cbColumn_0",         "cbPredicate_0", "txtExprText1",
        "cbLogOp_0",     "cbColumn_1",          "tbToggleNot_1",      "cbPredicate_1", "cbLogOp_1",
        "cbColumn_2",    "tbToggleNot_2",       "cbPredicate_2",      "txtExprText1",  "txtExprText2",
        "cbLogOp_2",     "cbMark_3",            "txtName_3",          "cbColumn_3",    "tbToggleNot_3",
        "cbPredicate_3", "txtExprText1",        "cbLogOp_3",          "cmdNewConstraint", "cmdCopyConstraint",
        "cmdImportConstraint", "cmdRemoveConstraint"};
    // Not simply the reverse of the forward list. A box entered backward also starts in its first
    // text, so txtExprText2 is not visited, and from a comparison the walk passes the type option
    // rbSingleValue before it reaches the predicate.
    const QStringList backward = {
        "cmdRemoveConstraint", "cmdImportConstraint", "cmdCopyConstraint", "cmdNewConstraint", "cbLogOp_3",
        "txtExprText1",        "cbPredicate_3",       "tbToggleNot_3",     "cbColumn_3",       "txtName_3",
        "cbMark_3",            "cbLogOp_2",           "txtExprText1",      "cbPredicate_2",    "tbToggleNot_2",
        "cbColumn_2",          "cbLogOp_1",           "cbPredicate_1",     "tbToggleNot_1",    "cbColumn_1",
        "cbLogOp_0",           "txtExprText1",        "rbSingleValue",     "cbPredicate_0",    "cbColumn_0",
        "txtName_0",           "cbMark_0"};
    const auto walk = [](Qt::KeyboardModifiers modifiers, qsizetype steps) {
        // The starting widget is the first name noted, so a walk of n names needs n - 1 key
        // presses.
        QStringList visited = {QApplication::focusWidget()->objectName()};
        for (qsizetype step = 1; step < steps; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
            visited << QApplication::focusWidget()->objectName();
        }
        return visited;
    };
    const auto withoutNames = [](QStringList names) {
        names.removeIf([](const QString& name) { return name.startsWith(QLatin1String("txtName")); });
        return names;
    };
    for (std::int32_t mode : {1, 3}) {
        Editor editor;
        editor.load({"A", "B", "C"}, {threeAndOne[0], threeAndOne[1]}, mode);
        ConstraintDefinitionControl& ctl = editor.ctl;
        // The users' choices give the cells the enabled states a rebuild
        // leaves alone.
        editor.choose(ctl.row(0).cbPredicate, QStringLiteral("   ="));
        editor.choose(ctl.row(1).cbPredicate, QStringLiteral("   TRUE"));
        // The rebuild's first arrival on an expression cell only rearms the box.
        ctl.row(0).txtExpression->setFocus();
        QApplication::processEvents();
        QSignalSpy leaving(&ctl, &ConstraintDefinitionControl::ResetFocus);
        // The names read back while altering cannot be edited, and while
        // altering Shift+Tab from a column goes to the row above, so the
        // ring runs from Remove to the first column and back.
        const QStringList there = mode == 3 ? withoutNames(forward) : forward;
        QStringList back = backward;
        // Going backward while altering skips the marks as well as the names, so both are taken
        // out of the expected list.
        if (mode == 3) {
            back = withoutNames(backward);
            back.removeIf([](const QString& name) { return name.startsWith(QLatin1String("cbMark")); });
        }

        ctl.row(0).cbMark->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(walk(Qt::NoModifier, there.size()), there) << mode;
        // One press beyond the list, which shows where the walk goes after its last stop.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // From Remove: back into the rows while altering, else out to the host.
        if (mode == 3)
            EXPECT_EQ(QApplication::focusWidget()->objectName(), "cbColumn_0");
        EXPECT_EQ(leaving.count(), mode == 3 ? 0 : 1);

        ctl.button(ConstraintDefinitionControl::RemoveConstraint)->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(walk(Qt::ShiftModifier, back.size()), back) << mode;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        if (mode == 3)
            EXPECT_EQ(QApplication::focusWidget()->objectName(), "cmdRemoveConstraint");
        // The count runs on from the forward walk: outside altering, Shift+Tab on the first mark
        // leaves the editor a second time.
        EXPECT_EQ(leaving.count(), mode == 3 ? 0 : 2);

        // A constraint added now has its name to edit, in either mode.
        ctl.button(ConstraintDefinitionControl::NewConstraint)->click();
        QApplication::processEvents();
        EXPECT_EQ(walk(Qt::NoModifier, 2), QStringList({"txtName_4", "cbColumn_4"})) << mode;
        // While altering, Shift+Tab from the new row's column passes over its name and mark and
        // goes to the last button.
        const QStringList backFromNew = mode == 3
            ? QStringList({"cbColumn_4", "cmdRemoveConstraint", "cmdImportConstraint"})
            : QStringList({"cbColumn_4", "txtName_4", "cbMark_4"});
        EXPECT_EQ(walk(Qt::ShiftModifier, 3), backFromNew) << mode;
    }
}

// Only Shift, Ctrl and Alt turn Tab backward, as in every editor of the
// table: the Meta key and the keypad count for nothing.
TEST(ConstraintDefinition, TabWithAModifierOtherThanShiftCtrlOrAltWalksForward)
{
    Editor editor;
    editor.load({"A"}, {});
    ConstraintDefinitionControl& ctl = editor.ctl;
    // Starting from the name, forward means the column and backward the mark. Alt together with
    // Meta still goes back, so Meta is ignored and does not cancel the other key.
    const std::pair<Qt::KeyboardModifiers, const char*> cases[] = {
        {Qt::MetaModifier, "cbColumn_0"},
        {Qt::KeypadModifier, "cbColumn_0"},
        {Qt::ControlModifier, "cbMark_0"},
        {Qt::AltModifier | Qt::MetaModifier, "cbMark_0"},
    };
    for (const auto& [modifiers, expected] : cases) {
        ctl.row(0).txtName->setFocus();
        QApplication::processEvents();
        QTest::keyClick(ctl.row(0).txtName, Qt::Key_Tab, modifiers);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), expected) << modifiers.toInt();
    }
}
