// The Form Dialog's filter runs on the server: every condition kind selects
// the rows it means, the row limit and the order hold, and values that would
// change the statement are refused or harmless.
#include "controls/query/formdialog/qbecolumnfilter.h"
#include "controls/query/formdialog/qbeobject.h"
#include "controls/query/formdialog/qbeobjectfilter.h"
#include "dblayer/column.h"
#include "dblayer/dbfixture.h"
#include "dblayer/enums.h"
#include "dblayer/result.h"
#include "management/query/likepredicate.h"
#include "management/query/listpredicates.h"
#include "management/query/orderpredicates.h"
#include "management/query/valuepredicates.h"
#include "management/session/enums.h"
#include "support/testdb.h"
#include "util/prompt.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

using namespace TessaryMan;
using TessaryQCon::QBEColumnFilter;
using TessaryQCon::QBEObject;

namespace {

// The enumerators index columns(), so their order must match the column order in the CREATE TABLE
// of SetUp: Id is 0 and Memo is 5. A column added to PARTS needs its place here and a new size in
// the check that ends SetUp.
enum ColumnAt { Id, Name, N, Flag, Data, Memo };

// The value goes in raw, so "it's" carries a single apostrophe here and any quoting is left to the
// column filter that renders it.
std::shared_ptr<PredicateComp> comparison(PredicateCompare op, const QString& value)
{
    auto p = std::make_shared<PredicateComp>();
    p->setComparison(op);
    p->setValue(value);
    return p;
}

// Works for both PredicateIn and PredicateQuantified, as each has addValue. Everything but the
// values keeps its default, so a case that needs NOT, an operator or a quantifier sets it on the
// returned object.
template <typename List>
std::shared_ptr<List> list(const QStringList& values)
{
    auto p = std::make_shared<List>();
    for (const QString& value : values)
        p->addValue(value);
    return p;
}

// The escape clause is switched on by a non-empty escape text, so leaving out the last argument
// gives a plain LIKE.
std::shared_ptr<PredicateLike> like(const QString& pattern, bool isNot, bool sounds, const QString& escape = {})
{
    auto p = std::make_shared<PredicateLike>();
    p->setLikeValue(pattern);
    p->setIsNot(isNot);
    p->setSoundsLike(sounds);
    p->setEscape(!escape.isEmpty());
    p->setEscapeValue(escape);
    return p;
}

// Passing false gives the plain condition and true the NOT form. Values such as the bounds of a
// BETWEEN have to be set by the caller.
template <typename P>
std::shared_ptr<P> negated(bool isNot)
{
    auto p = std::make_shared<P>();
    p->setIsNot(isNot);
    return p;
}

std::shared_ptr<PredicateOrderCols> orderBy(const QString& name, PredicateOrderDirection direction)
{
    auto order = std::make_shared<PredicateOrderCols>();
    auto entry = std::make_shared<PredicateOrderCol>();
    entry->setColumnName(name);
    entry->setDirection(direction);
    order->addOrderColumn(entry);
    return order;
}

// Each test gets a fresh PARTS table of five rows and a QBEObject with one column filter per
// column. Tests set predicates on those filters and compare the ids that the generated SELECT
// returns.
class FormDialogFilter : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no case works on a missing
        // session or a half-built table.
        ASSERT_TRUE(session.open());
        // A run that was cut off may have left the schema behind, and CREATE SCHEMA would then
        // fail.
        cleanUp();
        for (const char* statement :
             {R"(CREATE SCHEMA "Flt")",
              R"(CREATE TABLE "Flt"."PARTS" (id int PRIMARY KEY, name varchar(20) DEFAULT 'n%ne', n int, )"
              R"(flag boolean, data bytea, memo text))",
              R"(INSERT INTO "Flt"."PARTS" VALUES (1, 'Meier', 1, true, '\x4142', 'a'), )"
              R"((2, 'Mayer', 2, false, NULL, NULL), (3, 'n%ne', NULL, NULL, NULL, NULL), )"
              R"((4, 'Schulz', 4, true, NULL, 'b'), (5, 'it''s', 5, false, NULL, NULL))"})
            ASSERT_TRUE(DblTest::execute(session.first, QString::fromUtf8(statement))) << statement;
        // Connection, owner and table name must be in place before getTableDefinition, which reads
        // the columns of that table.
        table.setConnection(session.first);
        table.setTableOwner(QStringLiteral("Flt"));
        table.setTableName(QStringLiteral("PARTS"));
        table.setUseFilter(true);
        int type = cmTable;
        ASSERT_TRUE(table.getTableDefinition(type));
        // Filters are added in definition order, which gives each column the position that
        // ColumnAt names.
        for (const auto& column : *table.tableDefinition())
            table.filter().AddColumnFilter(column);
        // Guards the indexing in the tests: with fewer filters, columns()[Memo] would read past
        // the end of the list.
        ASSERT_EQ(columns().size(), 6);
    }
    void TearDown() override { cleanUp(); }

    // IF EXISTS lets this run before the schema is there, and CASCADE takes PARTS along with it.
    // It does not go through the session member, so it does not depend on session.open() having
    // worked.
    void cleanUp() { TessaryTest::adminSql(QStringLiteral(R"(DROP SCHEMA IF EXISTS "Flt" CASCADE)")); }

    const TessaryQCon::QBEObjectFilter::FilterList& columns() { return table.filter().columnFilterList(); }

    // clearAll removes the predicates but leaves the arrangement, so that is reset separately. The
    // order and the row limit belong to the table's filter and stay as they are.
    void clearFilter()
    {
        for (const auto& column : columns()) {
            column->clearAll();
            column->setArrange(PredicateArrangeAnd);
        }
    }

    // The ids of the rows the dialog's SELECT returns, in their order, or
    // "refused" when the statement fails.
    std::string ids()
    {
        TessaryDBL::Result rows;
        rows.setConnection(session.first);
        // A failed statement gives "refused", while one that runs and finds nothing gives an empty
        // string, so the cases can tell the two apart.
        if (!rows.openResult(table.GetQueryByExampleSQL(), TessaryDBL::Internal))
            return "refused";
        QStringList found;
        // Column numbers start at 1, and the first column of PARTS is the id.
        while (rows.fetch() && !rows.noRows() && rows.getColumnData(1))
            found.append(rows.column(1)->colValue());
        return found.join(QLatin1Char(',')).toStdString();
    }

    // Members are destroyed in reverse order, so the table, which was given session.first, goes
    // before the session.
    DblTest::Session session;
    TessaryUtil::ScopedScriptedPrompt prompt;
    QBEObject table;
};

}  // namespace

TEST_F(FormDialogFilter, EveryConditionSelectsTheRowsItMeans)
{
    using Set = std::function<void(QBEColumnFilter&)>;
    const struct {
        ColumnAt column;
        Set set;
        const char* ids;
    } cases[] = {
        {Name, [](auto& f) { f.setPredicateComparison(comparison(PredicateCompareEqual, "it's")); }, "5"},
        {N, [](auto& f) { f.setPredicateComparison(comparison(PredicateCompareEqualGreater, "4")); }, "4,5"},
        {Memo, [](auto& f) { f.setPredicateComparison(comparison(PredicateCompareEqual, "a")); }, "1"},
        {N,
         [](auto& f) {
             // Both bounds are included: of the values 1, 2, NULL, 4 and 5 in n, the rows with 2
             // and 4 match.
             auto between = negated<PredicateBetween>(false);
             between->setValue1(QStringLiteral("2"));
             between->setValue2(QStringLiteral("4"));
             f.setPredicateBetween(between);
         },
         "2,4"},
        {N,
         [](auto& f) {
             // Row 3 is absent from both BETWEEN cases, because a NULL compares as unknown and NOT
             // leaves it unknown.
             auto between = negated<PredicateBetween>(true);
             between->setValue1(QStringLiteral("2"));
             between->setValue2(QStringLiteral("4"));
             f.setPredicateBetween(between);
         },
         "1,5"},
        {Flag, [](auto& f) { f.setPredicateBool(negated<PredicateBool>(false)); }, "1,4"},
        {Flag, [](auto& f) { f.setPredicateBool(negated<PredicateBool>(true)); }, "2,3,5"},
        {Name, [](auto& f) { f.setPredicateDefault(std::make_shared<PredicateDefault>()); }, "3"},
        {N, [](auto& f) { f.setPredicateIn(list<PredicateIn>({"1", "5"})); }, "1,5"},
        {Name,
         [](auto& f) {
             auto notIn = list<PredicateIn>({"Meier", "Mayer"});
             notIn->setIsNot(true);
             f.setPredicateIn(notIn);
         },
         "3,4,5"},
        {Name, [](auto& f) { f.setPredicateLike(like("M%", false, false)); }, "1,2"},
        {Name, [](auto& f) { f.setPredicateLike(like("M%", true, false)); }, "3,4,5"},
        {Name, [](auto& f) { f.setPredicateLike(like("n!%%", false, false, "!")); }, "3"},
        {Name, [](auto& f) { f.setPredicateLike(like("Meyer", false, true)); }, "1,2"},
        {Name, [](auto& f) { f.setPredicateLike(like("Meyer", true, true)); }, "3,4,5"},
        {Data, [](auto& f) { f.setPredicateLike(like("4142", false, false)); }, "1"},
        {N, [](auto& f) { f.setPredicateNull(negated<PredicateNull>(false)); }, "3"},
        {N, [](auto& f) { f.setPredicateNull(negated<PredicateNull>(true)); }, "1,2,4,5"},
        {N,
         [](auto& f) {
             // The quantifier is left at its default, ALL: n must be below 2 as well as 4, which
             // holds just for the 1 in row 1.
             auto all = list<PredicateQuantified>({"2", "4"});
             all->setComparison(PredicateCompareSmaller);
             f.setPredicateQuantified(all);
         },
         "1"},
        {N,
         [](auto& f) {
             // Here the operator is left at its default, equality, so SOME picks the rows whose n
             // is 2 or 4.
             auto some = list<PredicateQuantified>({"2", "4"});
             some->setQuantifier(PredicateQuantifierSome);
             f.setPredicateQuantified(some);
         },
         "2,4"},
        // Values that would change the statement: refused by the server, or
        // compared as they are.
        {N, [](auto& f) { f.setPredicateComparison(comparison(PredicateCompareEqual, "1) OR (1=1")); }, "refused"},
        {Flag, [](auto& f) { f.setPredicateComparison(comparison(PredicateCompareEqual, "true OR 1=1")); }, "refused"},
        {Memo,
         [](auto& f) {
             // The apostrophe stays inside the literal, so the statement runs and matches no memo.
             // The result is therefore empty and not "refused".
             f.setPredicateComparison(comparison(PredicateCompareEqual, R"(x'; DELETE FROM "Flt"."PARTS"; --)"));
         },
         ""},
    };
    // Set once before the loop, since clearFilter does not touch it. Without an order the server
    // could return "5,4" where a case expects "4,5".
    table.filter().setPredicateOrderCols(orderBy(QStringLiteral("ID"), OrderAscending));
    for (const auto& c : cases) {
        clearFilter();
        c.set(*columns()[c.column]);
        EXPECT_EQ(ids(), c.ids) << table.GetQueryByExampleSQL().toStdString();
    }
    // Shows that the DELETE text in the last case was compared and not executed.
    EXPECT_EQ(DblTest::firstValue(session.first, QStringLiteral(R"(SELECT count(*) FROM "Flt"."PARTS")")), "5");
}

TEST_F(FormDialogFilter, TheRowLimitAndTheOrderHold)
{
    // A row limit after conditions joined by OR limits the whole result.
    columns()[N]->setPredicateComparison(comparison(PredicateCompareEqual, "1"));
    columns()[N]->setArrange(PredicateArrangeOr);
    columns()[Name]->setPredicateLike(like("S%", false, false));
    table.filter().setPredicateOrderCols(orderBy(QStringLiteral("ID"), OrderDescending));
    // Row 1 matches through n = 1 and row 4 through 'Schulz', and descending ids put 4 first.
    EXPECT_EQ(ids(), "4,1");
    auto rowno = std::make_shared<PredicateRowNo>();
    rowno->setRowno(QStringLiteral("1"));
    table.filter().setPredicateRowno(rowno);
    // One row remains although each condition matches one. It is row 4, so the descending order
    // decides which row the limit keeps.
    EXPECT_EQ(ids(), "4");

    // A stored NAME sorts the column name; a column the table lacks leaves
    // the statement without an order.
    clearFilter();
    columns()[Name]->setPredicateLike(like("M%", false, false));
    // The filter shares this object, so the new bound counts without setting it again. Five covers
    // the whole table and cuts nothing off.
    rowno->setRowno(QStringLiteral("5"));
    table.filter().setPredicateOrderCols(orderBy(QStringLiteral("NAME"), OrderAscending));
    // 'Mayer' sorts before 'Meier', so row 2 comes first, and the descending order below turns
    // that round.
    EXPECT_EQ(ids(), "2,1");
    table.filter().setPredicateOrderCols(orderBy(QStringLiteral("NAME"), OrderDescending));
    EXPECT_EQ(ids(), "1,2");
    table.filter().setPredicateOrderCols(orderBy(QStringLiteral("GONE"), OrderDescending));
    EXPECT_FALSE(table.GetQueryByExampleSQL().contains(QLatin1String("ORDER BY")));
    // Without ORDER BY the server may return the two rows either way, so only their number is
    // checked.
    EXPECT_EQ(QString::fromStdString(ids()).split(QLatin1Char(',')).size(), 2);
    EXPECT_TRUE(prompt.records().isEmpty());
}
