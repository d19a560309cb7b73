// Check constraints and foreign keys entered through the table editor's
// constraint and foreign key editors, as a person enters them, created and
// altered by the editor's own run, found in the catalog and shown again.
#include "controls/design/table/constraintdefinition.h"
#include "controls/design/table/constraintexpressionbox.h"
#include "controls/design/table/refintegritydefinition.h"
#include "definitionfixture.h"
#include "expressioninput.h"
#include "platform/plinthos/plinthos.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <vector>

using TessaryCDCon::ConstraintDefinitionControl;
using TessaryCDCon::RefIntegrityDefinitionControl;
using TessaryCDCon::TableDefinition;
using TessaryCDCon::ConstraintExpression::Fields;
using TessaryCDCon::ConstraintExpression::LikeOption;
using TessaryCDCon::ConstraintExpression::Type;
using TessaryUtil::PromptAnswer;

namespace {

const QString created = QStringLiteral("Create Table: Table successfully created.");
const QString modified = QStringLiteral("Alter Table: Table successfully modified.");

// One condition as a person enters it in a row; a name starts a constraint.
struct Entered {
    QString name;
    QString column;
    QString predicate;
    bool notOn = false;
    Fields fields = {};
    QString logOperator = QStringLiteral("<none>");
};

// Signed in as a login of the test's own, whose name (and schema) needs
// quoting, with auto commit off. Its "Pa""rent" has a key a foreign key can
// reference, its "Ch'ild" a column that can reference it.
class TableConstraintsDb : public DefinitionTest::TableEditorDb {
public:
    static inline const QString role = QStringLiteral("Tc'62");

    TableConstraintsDb() : TableEditorDb(role) {}

    void SetUp() override
    {
        probe.create();
        TessaryTest::adminSql(QStringLiteral(
            R"(SET ROLE "Tc'62"; SET search_path = "Tc'62"; )"
            R"(CREATE TABLE "Pa""rent" ("Id" integer PRIMARY KEY, "Co'de" char(10) UNIQUE, "NOTE" varchar(20)); )"
            R"(CREATE TABLE "Ch'ild" ("Id" integer PRIMARY KEY, "Pa'rent" integer); RESET ROLE;)"));
        probe.signIn(manager);
        manager.setProtWindow(&protocol);
    }
    // The table editor as a host makes it, shown in an active window, on a
    // new definition (of names as typed, or upper-cased) or on the table
    // altered.
    TableDefinition& make(const QString& altered = {}, bool caseSensitive = true)
    {
        makeEditor(TableDefinition::standardParts());
        control->resize(900, 500);
        control->show();
        control->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(control.get()));
        if (altered.isEmpty()) {
            control->initializeNewTable();
            Plinthos::table_setCaseSensitive(def(), caseSensitive ? 1 : 0);
        } else {
            control->initializeAlterTable(altered, role, TessaryMan::cmTable);
        }
        return *control;
    }
    ConstraintDefinitionControl& checks() const
    {
        return *static_cast<ConstraintDefinitionControl*>(control->constraintEditor());
    }
    RefIntegrityDefinitionControl& keys() const
    {
        return *static_cast<RefIntegrityDefinitionControl*>(control->refIntegrityEditor());
    }

    // A new table's name and columns, then the tab of the editor entered as
    // a person enters it.
    void newTable(const QString& name, const std::vector<std::pair<QString, QString>>& columns, int tab)
    {
        control->tablenameBox()->setText(name);
        Plinthos::table_setName(def(), name);
        for (const auto& [column, type] : columns) {
            const std::int32_t c = Plinthos::table_addColumn(def());
            Plinthos::column_setName(c, column);
            Plinthos::column_setDataType(c, type);
            Plinthos::column_setDimension(c, type == QLatin1String("Varchar") ? QStringLiteral("30") : QString());
        }
        control->columnEditor()->updateColumnDefinition();
        emit control->columnEditor()->CheckValidColumns();
        enterTab(tab);
    }
    void enterTab(int tab)
    {
        control->tabs()->setCurrentIndex(tab);
        QTabBar* bar = control->tabs()->tabBar();
        QTest::mouseRelease(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
    }

    // --- the constraint editor, as a person uses it ---

    static void choose(QComboBox* list, const QString& entry)
    {
        list->setFocus();
        QApplication::processEvents();
        int found = -1;
        for (int i = 0; i < list->count() && found < 0; ++i)
            if (list->itemText(i).trimmed() == entry)
                found = i;
        ASSERT_GE(found, 0) << entry.toStdString();
        list->setCurrentIndex(found);
    }
    static void key(int qtKey) { QTest::keyClick(QApplication::focusWidget(), Qt::Key(qtKey)); }
    // The row's expression cell opens the box; F2 opens it when the focus
    // only came back.
    void openBox(int row)
    {
        checks().row(row).txtExpression->setFocus();
        QApplication::processEvents();
        if (!checks().expressionBox()->isVisible())
            key(Qt::Key_F2);
        ASSERT_TRUE(checks().expressionBox()->isVisible());
    }
    // Row `row` filled as entered, the box's options clicked.
    void enter(int row, const Entered& each)
    {
        const auto& cells = checks().row(row);
        if (!each.name.isEmpty()) {
            cells.txtName->setFocus();
            QTest::keyClicks(cells.txtName, each.name);
        }
        choose(cells.cbColumn, each.column);
        choose(cells.cbPredicate, each.predicate);
        if (each.notOn)
            QTest::mouseClick(cells.tbToggleNot, Qt::LeftButton);
        if (!each.fields.first.isEmpty() || each.fields.type == Type::Default) {
            openBox(row);
            DesignTest::typeFields(*checks().expressionBox(), each.fields);
            key(Qt::Key_Return);
        }
        if (each.logOperator != cells.cbLogOp->currentText())
            choose(cells.cbLogOp, each.logOperator);
    }
    // Entered rows from row `first` on: a named one after the first starts
    // a new constraint by the New button.
    void enterAll(const std::vector<Entered>& entered, int first = 0)
    {
        int row = first;
        for (const Entered& each : entered) {
            if (!each.name.isEmpty() && row > 0)
                checks().button(ConstraintDefinitionControl::NewConstraint)->click();
            enter(row++, each);
        }
    }
    // Every row in use: "name|column|NOT predicate|expression|logOperator",
    // the name only on a constraint's first row.
    QStringList rows() const
    {
        QStringList shown;
        for (int i = 0; i < checks().rowCount(); ++i) {
            const auto& row = checks().row(i);
            shown.append(QStringLiteral("%1|%2|%3%4|%5|%6")
                             .arg(row.isFirstOfConstraint() ? row.txtName->text() : QString(),
                                  row.cbColumn->currentText(),
                                  row.tbToggleNot->isChecked() ? QStringLiteral("NOT ") : QString(),
                                  row.cbPredicate->currentText().trimmed(), row.txtExpression->text(),
                                  row.cbLogOp->currentText()));
        }
        return shown;
    }
    // Each row's expression box reopens with the fields entered.
    void expectFieldsReopen(const std::vector<Entered>& entered)
    {
        for (int row = 0; row < int(entered.size()); ++row) {
            const Entered& each = entered[size_t(row)];
            if (each.fields.first.isEmpty())
                continue;
            SCOPED_TRACE(rows().value(row).toStdString());
            openBox(row);
            const auto& box = *checks().expressionBox();
            const Fields shown = box.fields();
            // Options count only where the box shows them.
            using TessaryCDCon::ConstraintExpression::Layout;
            if (box.layout() == Layout::Comparison) {
                EXPECT_EQ(shown.type, each.fields.type);
            }
            if (box.layout() == Layout::Like) {
                EXPECT_EQ(shown.like, each.fields.like);
            }
            EXPECT_EQ(shown.first, each.fields.first);
            EXPECT_EQ(shown.second, each.fields.second);
            key(Qt::Key_Escape);
        }
    }
    void mark(int row) const { checks().row(row).cbMark->setChecked(true); }
    // The editor's run says `said` and leaves these checks; the table
    // altered anew shows the rows as they were.
    void expectRunAndRows(const QString& table, const QString& said, const std::string& checksFound)
    {
        const QStringList entered = rows();
        prompt.clear();
        control->execute();
        EXPECT_EQ(messages(), QStringList{said});
        EXPECT_EQ(catalog(table, "c"), checksFound);
        make(table);
        enterTab(1);
        EXPECT_EQ(rows(), entered);
    }

    // --- the foreign key editor, as a person uses it ---

    // Row `row` references `referenced` of "Pa""rent" from `columns` by the
    // column list and the reference input, with the rule and name given.
    void enterKey(int row, const QString& name, const QStringList& columns, const QStringList& referenced,
                  const QString& rule)
    {
        RefIntegrityDefinitionControl& editor = keys();
        editor.nameBox(row)->setFocus();
        QTest::keyClicks(editor.nameBox(row), name);
        QTest::mouseClick(editor.refColumnsBox(row), Qt::LeftButton);
        ASSERT_FALSE(editor.columnListFrame()->isHidden());
        QListWidget& list = *editor.columnList();
        for (int i = 0; i < list.count(); ++i)
            list.item(i)->setSelected(columns.contains(list.item(i)->text()));
        QTest::keyClick(&list, Qt::Key_Return);

        QTest::mouseClick(editor.referenceBox(row), Qt::LeftButton);
        ASSERT_FALSE(editor.referenceFrame()->isHidden());
        info->addTableObject(0, DefinitionTest::dragText(role, QStringLiteral("Pa\"rent"), TessaryMan::cmTable),
                             TessaryMan::DBOTable);
        DefinitionTest::drop(*editor.tablenameBox());
        QListWidget& indexed = *editor.indexedColumns();
        for (int i = 0; i < indexed.count(); ++i)
            indexed.item(i)->setSelected(
                referenced.contains(indexed.item(i)->text().section(QStringLiteral("  "), 0, 0).trimmed()));
        QTest::keyClick(editor.tablenameBox(), Qt::Key_Return);
        ASSERT_TRUE(editor.referenceFrame()->isHidden());
        choose(editor.onDeleteList(row), rule);
    }

    // "name: definition" of the table's constraints of a kind, by name.
    static std::string catalog(const QString& table, const char* kind)
    {
        return TessaryTest::adminSql(
            QStringLiteral("SELECT string_agg(conname || ': ' || pg_get_constraintdef(k.oid), E'\\n' ORDER BY conname "
                           "COLLATE \"C\") FROM pg_constraint k JOIN pg_class c ON c.oid = k.conrelid "
                           "JOIN pg_namespace n ON n.oid = c.relnamespace "
                           "WHERE n.nspname = 'Tc''62' AND c.relname = '%1' AND k.contype = '%2'")
                .arg(QString(table).replace('\'', "''"), QLatin1String(kind)))
            .toStdString();
    }
};

const QString city = QStringLiteral("Ci\"ty");
const QString label = QStringLiteral("Na'me");
const QString number = QStringLiteral("n");

// Every form of the expression box, joined by AND and OR, in two
// constraints whose names need quoting.
const std::vector<Entered> boxForms = {
    {QStringLiteral("Al'l\"s"), city, QStringLiteral("="), false,
     {Type::SingleValue, LikeOption::None, "'New York'", ""}, QStringLiteral("AND")},
    {{}, number, QStringLiteral(">"), false, {Type::Any, LikeOption::None, "1, 2, 3", ""}, QStringLiteral("OR")},
    {{}, label, QStringLiteral("LIKE"), true, {Type::SingleValue, LikeOption::Escape, "'A%'", "'#'"}},
    {QStringLiteral("Be\"tween'"), label, QStringLiteral("BETWEEN"), true,
     {Type::SingleValue, LikeOption::None, "'X AND Y'", "'Z'"}, QStringLiteral("AND")},
    {{}, number, QStringLiteral("IN"), false, {Type::SingleValue, LikeOption::None, "1, 2", ""}, QStringLiteral("OR")},
    {{}, label, QStringLiteral("LIKE"), false, {Type::SingleValue, LikeOption::Sounds, "'MEIER'", ""}},
};

// The forms without a box of their own, NOT where a row allows it.
const QString flag = QStringLiteral("Fl\"aG");
const std::vector<Entered> plainForms = {
    {QStringLiteral("Ev\"ery'"), number, QStringLiteral("<"), false, {Type::All, LikeOption::None, "5, 6", ""},
     QStringLiteral("AND")},
    {{}, city, QStringLiteral("NULL"), true, {}, QStringLiteral("AND")},
    {{}, flag, QStringLiteral("TRUE"), true, {}, QStringLiteral("OR")},
    {{}, flag, QStringLiteral("FALSE")},
};

}  // namespace

TEST_F(TableConstraintsDb, ChecksEnteredInTheRowsAreCreatedAndAlteredAsShown)
{
    const QString table = QStringLiteral("Ch\"ecked'");
    make();
    newTable(table, {{QStringLiteral("Id"), QStringLiteral("Integer")}, {city, QStringLiteral("Varchar")},
                     {label, QStringLiteral("Varchar")}, {number, QStringLiteral("Integer")},
                     {flag, QStringLiteral("Boolean")}},
             1);
    enterAll(boxForms);
    // A copy of the first constraint, named, and a third constraint that
    // Remove takes away again.
    mark(0);
    checks().button(ConstraintDefinitionControl::CopyConstraint)->click();
    QTest::keyClicks(checks().row(6).txtName, QStringLiteral("Co\"py'"));
    enterAll({{QStringLiteral("Dr'op"), QStringLiteral("Id"), QStringLiteral("NULL"), true}}, 9);
    enterAll(plainForms, 10);
    mark(9);
    prompt.answer(PromptAnswer::Yes);
    checks().button(ConstraintDefinitionControl::RemoveConstraint)->click();
    const QStringList entered = rows();
    ASSERT_EQ(entered.size(), 13);
    EXPECT_EQ(entered.mid(0, 3),
              entered.mid(6, 3).replaceInStrings(QStringLiteral("Co\"py'"), QStringLiteral("Al'l\"s")));

    prompt.clear();
    control->execute();
    ASSERT_EQ(messages(), QStringList{created});
    const std::string every =
        "Ev\"ery': CHECK ((((n < ALL (ARRAY[5, 6])) AND (\"Ci\"\"ty\" IS NOT NULL) AND (\"Fl\"\"aG\" IS NOT TRUE)) "
        "OR (\"Fl\"\"aG\" IS FALSE)))";
    const std::string between =
        "Be\"tween': CHECK ((((((\"Na'me\")::text < 'X AND Y'::text) OR ((\"Na'me\")::text > 'Z'::text)) AND "
        "(n = ANY (ARRAY[1, 2]))) OR (soundex((\"Na'me\")::text) = soundex('MEIER'::text))))";
    const std::string all =
        "((((\"Ci\"\"ty\")::text = 'New York'::text) AND (n > ANY (ARRAY[1, 2, 3]))) OR "
        "((\"Na'me\")::text !~~ like_escape('A%'::text, '#'::text)))";
    EXPECT_EQ(catalog(table, "c"),
              "Al'l\"s: CHECK (" + all + ")\n" + between + "\nCo\"py': CHECK (" + all + ")\n" + every);

    // Altered, the table shows the rows as they were entered, and each
    // expression reopens with its fields.
    make(table);
    enterTab(1);
    EXPECT_EQ(rows(), entered);
    expectFieldsReopen(boxForms);

    // One condition fewer, the copy removed and a new constraint: ALTER
    // drops and adds them, and they come back as the editor shows them.
    choose(checks().row(1).cbLogOp, QStringLiteral("<none>"));
    mark(5);
    prompt.answer(PromptAnswer::Yes);
    checks().button(ConstraintDefinitionControl::RemoveConstraint)->click();
    enterAll({{QStringLiteral("Fr\"esh'"), number, QStringLiteral("<>"), false,
               {Type::SingleValue, LikeOption::None, "7", ""}}},
             checks().rowCount());
    const QStringList altered = rows();
    ASSERT_EQ(altered.size(), 10);
    prompt.clear();
    prompt.answer(PromptAnswer::Yes);
    control->execute();
    ASSERT_EQ(messages().size(), 2);
    EXPECT_TRUE(messages()[0].startsWith(QStringLiteral("Number of SQL Statements: "))) << messages()[0].toStdString();
    EXPECT_EQ(messages()[1], modified);
    EXPECT_EQ(catalog(table, "c"),
              "Al'l\"s: CHECK ((((\"Ci\"\"ty\")::text = 'New York'::text) AND (n > ANY (ARRAY[1, 2, 3]))))\n"
                  + between + "\n" + every + "\nFr\"esh': CHECK ((n <> 7))");
    make(table);
    enterTab(1);
    EXPECT_EQ(rows(), altered);
}

TEST_F(TableConstraintsDb, ATableThatIsNotCaseSensitiveWritesAndShowsItsNamesInUpperCase)
{
    make({}, false);
    newTable(QStringLiteral("lo'w"), {{QStringLiteral("amount"), QStringLiteral("Integer")}}, 1);
    enterAll({{QStringLiteral("po\"sitive"), QStringLiteral("AMOUNT"), QStringLiteral(">"), false,
               {Type::SingleValue, LikeOption::None, "0", ""}}});
    EXPECT_EQ(rows(), QStringList{"PO\"SITIVE|AMOUNT|>|0|<none>"});
    expectRunAndRows(QStringLiteral("LO'W"), created, "PO\"SITIVE: CHECK ((\"AMOUNT\" > 0))");
}

TEST_F(TableConstraintsDb, TheFirstRowOfAnAlteredTableWithoutChecksAddsOneAndRemoveDropsIt)
{
    make(QStringLiteral("Ch'ild"));
    enterTab(1);
    ASSERT_EQ(rows(), QStringList{"||||<none>"});
    enterAll({{QStringLiteral("Fi'rst"), QStringLiteral("Id"), QStringLiteral(">"), false,
               {Type::SingleValue, LikeOption::None, "0", ""}}});
    expectRunAndRows(QStringLiteral("Ch'ild"), modified, "Fi'rst: CHECK ((\"Id\" > 0))");

    // Removed, the only check leaves an empty row and is dropped.
    mark(0);
    prompt.clear();
    prompt.answer(PromptAnswer::Yes);
    checks().button(ConstraintDefinitionControl::RemoveConstraint)->click();
    EXPECT_EQ(rows(), QStringList{"||||<none>"});
    control->execute();
    EXPECT_EQ(messages().mid(1), QStringList{modified});
    EXPECT_EQ(catalog(QStringLiteral("Ch'ild"), "c"), "");
}

TEST_F(TableConstraintsDb, AForeignKeyEnteredByItsPopupsIsCreatedAndAdded)
{
    const QString table = QStringLiteral("Re\"fers'");
    make();
    const QString integer = QStringLiteral("Integer");
    newTable(table, {{QStringLiteral("Id"), integer}, {QStringLiteral("Pa'rent"), integer}}, 2);
    enterKey(0, QStringLiteral("To\"Pa'rent"), {QStringLiteral("Pa'rent")}, {QStringLiteral("Id")},
             QStringLiteral("CASCADE"));
    EXPECT_EQ(keys().referenceBox(0)->text(), QStringLiteral("Tc'62.Pa\"rent (Id)"));
    control->execute();
    ASSERT_EQ(messages(), QStringList{created});
    EXPECT_EQ(catalog(table, "f"),
              "To\"Pa'rent: FOREIGN KEY (\"Pa'rent\") REFERENCES \"Tc'62\".\"Pa\"\"rent\"(\"Id\") ON DELETE CASCADE");

    // Added to a table that has none.
    prompt.clear();
    make(QStringLiteral("Ch'ild"));
    enterTab(2);
    enterKey(0, QStringLiteral("Ad\"ded'"), {QStringLiteral("Pa'rent")}, {QStringLiteral("Id")},
             QStringLiteral("SET NULL"));
    control->execute();
    EXPECT_EQ(messages(), QStringList{modified});
    EXPECT_EQ(catalog(QStringLiteral("Ch'ild"), "f"),
              "Ad\"ded': FOREIGN KEY (\"Pa'rent\") REFERENCES \"Tc'62\".\"Pa\"\"rent\"(\"Id\") ON DELETE SET NULL");

    // Altered again, the table shows the key as it was entered.
    make(QStringLiteral("Ch'ild"));
    enterTab(2);
    ASSERT_EQ(keys().rowCount(), 1);
    EXPECT_EQ(keys().nameBox(0)->text(), QStringLiteral("Ad\"ded'"));
    EXPECT_EQ(keys().refColumnsBox(0)->text(), QStringLiteral("Pa'rent"));
    EXPECT_EQ(keys().referenceBox(0)->text(), QStringLiteral("Tc'62.Pa\"rent (Id)"));
    EXPECT_EQ(keys().onDeleteList(0)->currentText(), QStringLiteral("SET NULL"));
}
