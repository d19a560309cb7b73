// The Form Dialog's filter: the SQL, display and stored texts of a column's
// condition, and the tail of the dialog's SELECT with row limit and order.
#include "controls/query/formdialog/qbecolumnfilter.h"
#include "controls/query/formdialog/qbeobjectfilter.h"
#include "dblayer/column.h"
#include "management/query/likepredicate.h"
#include "management/query/listpredicates.h"
#include "management/query/orderpredicates.h"
#include "management/query/valuepredicates.h"
#include "util/prompt.h"

#include <gtest/gtest.h>

#include <functional>

using namespace TessaryMan;
using TessaryDBL::Column;
using TessaryQCon::QBEColumnFilter;
using TessaryQCon::QBEObjectFilter;

namespace {

// Separators written as visible marks: @ Chr(2), ^ Chr(3), # Chr(4),
// | Chr(5), ~ Chr(6).
QString marked(const char* text)
{
    // Turns "N#-1#" into N, Chr(4), -1, Chr(4). The five marks are replaced wherever they occur,
    // so a test text cannot use them as ordinary characters.
    QString s = QString::fromUtf8(text);
    const std::pair<char, char16_t> marks[] = {{'@', 2}, {'^', 3}, {'#', 4}, {'|', 5}, {'~', 6}};
    for (const auto& [mark, code] : marks)
        s.replace(QLatin1Char(mark), QChar(code));
    return s;
}

// Type and code type together decide how the filter writes a value. The same CHAR column takes a
// hex literal such as X'4142' once its code type is BYTE.
std::shared_ptr<Column> column(const char* name, const char* type, const char* codeType = "ASCII")
{
    auto c = std::make_shared<Column>();
    c->setColName(QString::fromUtf8(name));
    c->setBrivaneColumnType(QString::fromLatin1(type));
    c->setBrivaneColumnCodeType(QString::fromLatin1(codeType));
    return c;
}

// An empty text is a case of its own: it renders as NULL on an INTEGER column and as '' on a
// VARCHAR one.
std::shared_ptr<PredicateComp> comparison(PredicateCompare op, const char* value)
{
    auto p = std::make_shared<PredicateComp>();
    p->setComparison(op);
    p->setValue(QString::fromUtf8(value));
    return p;
}

// With includeEmpty set, an empty string joins the rendered list without being among the values:
// {"a", "b"} gives ('a', 'b', ''). On the INTEGER column an otherwise empty list then writes no
// condition.
template <typename List>
std::shared_ptr<List> list(std::initializer_list<const char*> values, bool includeEmpty)
{
    auto p = std::make_shared<List>();
    for (const char* value : values)
        p->addValue(QString::fromUtf8(value));
    p->setIncludeEmptyString(includeEmpty);
    return p;
}

// A null escape and an empty one differ. Null switches the escape off, while "" switches it on
// without a character, and the filter then writes no condition.
std::shared_ptr<PredicateLike> like(const char* pattern, bool isNot, bool sounds, const char* escape)
{
    auto p = std::make_shared<PredicateLike>();
    p->setLikeValue(QString::fromUtf8(pattern));
    p->setIsNot(isNot);
    p->setSoundsLike(sounds);
    p->setEscape(escape != nullptr);
    p->setEscapeValue(QString::fromUtf8(escape ? escape : ""));
    return p;
}

// Reads the text after the column name into the filter.
std::function<void(QBEColumnFilter&)> stored(const char* text)
{
    // The lambda keeps just the pointer, so the text must outlive it, as a string literal does.
    // setDescription consumes its argument, hence the local copy built on each call.
    return [text](QBEColumnFilter& f) {
        QString description = marked(text);
        ASSERT_TRUE(f.setDescription(description)) << text;
    };
}

// At level 4 the filter writes its column name, its arrangement and one piece per predicate, each
// closed by Chr(4). A failed call is reported as a test failure and returns an empty text.
QString descriptionOf(const QBEColumnFilter& filter)
{
    QString text;
    EXPECT_TRUE(filter.getDescription(text, 4));
    return text;
}

}  // namespace

TEST(FormDialogColumnFilter, WritesEachConditionFromItsColumn)
{
    // The four columns cover the literal forms: quoted text, a bare number, hex bytes, and a LONG
    // that is quoted like text. A value that is no number is quoted even on the INTEGER column.
    const auto name = column("NAME", "VARCHAR");
    const auto n = column("N", "INTEGER");
    const auto bytes = column("B", "CHAR", "BYTE");
    const auto memo = column("MEMO", "LONG");
    // One setup is checked against four renderings: the condition on one line, the same with line
    // breaks, the short display text and the stored text. The stored text also labels a failing
    // case.
    const struct {
        std::shared_ptr<Column> column;
        std::function<void(QBEColumnFilter&)> set;
        const char* condition;
        const char* formatted;  // nullptr: as the condition
        const char* display;
        const char* description;
    } cases[] = {
        {name, [](auto& f) { f.setPredicateComparison(comparison(PredicateCompareEqual, "it's")); },
         R"( "NAME" = 'it''s')", " \"NAME\" = 'it''s'\r\n", "'it''s'", "NAME#-1#2|0|2|it's|#"},
        {n, [](auto& f) { f.setPredicateComparison(comparison(PredicateCompareEqual, "")); }, R"( "N" = NULL)",
         " \"N\" = NULL\r\n", "NULL", "N#-1#2|0|2||#"},
        {name, [](auto& f) { f.setPredicateComparison(comparison(PredicateCompareUnequal, "")); },
         R"( "NAME" <> '')", " \"NAME\" <> ''\r\n", "''", "NAME#-1#2|0|3||#"},
        // Values that would end the literal stay inside it.
        {n, [](auto& f) { f.setPredicateComparison(comparison(PredicateCompareEqual, "1) OR (1=1")); },
         R"( "N" = '1) OR (1=1')", " \"N\" = '1) OR (1=1'\r\n", "'1) OR (1=1'", "N#-1#2|0|2|1) OR (1=1|#"},
        {memo, [](auto& f) { f.setPredicateComparison(comparison(PredicateCompareEqual, "x'; DELETE FROM t; --")); },
         R"( "MEMO" = 'x''; DELETE FROM t; --')", " \"MEMO\" = 'x''; DELETE FROM t; --'\r\n",
         "'x''; DELETE FROM t; --'", "MEMO#-1#2|0|2|x'; DELETE FROM t; --|#"},
        {bytes, [](auto& f) { f.setPredicateComparison(comparison(PredicateCompareEqual, "4142")); },
         R"( "B" = X'4142')", " \"B\" = X'4142'\r\n", "X'4142'", "B#-1#2|0|2|4142|#"},
        {bytes, [](auto& f) { f.setPredicateLike(like("41%", false, false, nullptr)); }, R"( "B" LIKE X'41%')",
         nullptr, "X'41%'", "B#-1#5|0|0|0|41%|0||#"},
        {name, [](auto& f) { f.setPredicateIn(list<PredicateIn>({"a", "b"}, true)); }, R"( "NAME" IN ('a', 'b', ''))",
         nullptr, " ('a', 'b', '')", "NAME#-1#4|0|0|1|a~b~|#"},
        {name, [](auto& f) { f.setPredicateIn(list<PredicateIn>({}, true)); }, R"( "NAME" IN (''))", nullptr, " ('')",
         "NAME#-1#4|0|0|1||#"},
        {n, [](auto& f) { f.setPredicateIn(list<PredicateIn>({}, true)); }, "", nullptr, "", "N#-1#4|0|0|1||#"},
        {n,
         [](auto& f) {
             // In the stored piece 4|0|1|0|1~2~| the fields after the kind are the arrangement,
             // the NOT flag, the empty-string flag and the values, each value closed by its own
             // separator. The display text leaves out the NOT.
             auto in = list<PredicateIn>({"1", "2"}, false);
             in->setIsNot(true);
             f.setPredicateIn(in);
         },
         R"( "N" NOT IN (1, 2))", nullptr, " (1, 2)", "N#-1#4|0|1|0|1~2~|#"},
        // SOUNDS LIKE takes no escape character.
        {name, [](auto& f) { f.setPredicateLike(like("Mey'er", false, true, "!")); }, R"( "NAME" SOUNDS LIKE 'Mey''er')",
         nullptr, " SOUNDS  'Mey''er'", "NAME#-1#5|0|0|1|Mey'er|1|!|#"},
        {name, [](auto& f) { f.setPredicateLike(like("Mey%", true, true, nullptr)); },
         R"( "NAME" NOT SOUNDS LIKE 'Mey%')", nullptr, " SOUNDS  'Mey%'", "NAME#-1#5|0|1|1|Mey%|0||#"},
        {name, [](auto& f) { f.setPredicateLike(like("a!%%", true, false, "!")); },
         R"( "NAME" NOT LIKE 'a!%%' ESCAPE '!')", nullptr, "'a!%%' ESCAPE '!'", "NAME#-1#5|0|1|0|a!%%|1|!|#"},
        {n, [](auto& f) { f.setPredicateLike(like("1%", false, false, "")); }, "", nullptr, "", "N#-1#5|0|0|0|1%|1||#"},
        {n,
         [](auto& f) {
             // The stored piece 0|0|1|1|5| holds kind 0, the arrangement, the NOT flag and then
             // the two bounds. The display text gives the bounds alone.
             auto between = std::make_shared<PredicateBetween>();
             between->setIsNot(true);
             between->setValue1(QStringLiteral("1"));
             between->setValue2(QStringLiteral("5"));
             f.setPredicateBetween(between);
         },
         R"( "N" NOT BETWEEN 1 AND 5)", nullptr, "1 AND 5", "N#-1#0|0|1|1|5|#"},
        {column("F", "BOOLEAN"),
         [](auto& f) {
             // NOT and the compared value are separate settings: with NOT set and the value false
             // the condition reads IS NOT FALSE. They are stored as 1 and 0, in that order.
             auto isFalse = std::make_shared<PredicateBool>();
             isFalse->setIsNot(true);
             isFalse->setValue(false);
             f.setPredicateBool(isFalse);
         },
         R"( "F" IS NOT FALSE)", nullptr, "FALSE", "F#-1#1|0|1|0|#"},
        {n,
         [](auto& f) {
             // The operator is stored as a number, here 5 for >=, and the cases above show 2 for =
             // and 3 for <>.
             auto byDefault = std::make_shared<PredicateDefault>();
             byDefault->setComparison(PredicateCompareEqualGreater);
             f.setPredicateDefault(byDefault);
         },
         R"( "N" >= DEFAULT)", nullptr, "DEFAULT", "N#-1#3|0|5|#"},
        {column("a\"b", "VARCHAR"),
         [](auto& f) {
             // The quote inside the column name is doubled in the SQL and in the display text,
             // while the stored text keeps the name as it is.
             auto notNull = std::make_shared<PredicateNull>();
             notNull->setIsNot(true);
             f.setPredicateNull(notNull);
         },
         R"( "a""b" IS NOT NULL)", nullptr, R"("a""b" IS NOT NULL)", "a\"b#-1#6|0|1|#"},
        {n,
         [](auto& f) {
             // The quantifier stays at its default, ALL. In 9|0|0|0| the third field is the
             // operator, 0 for <, and the fourth the quantifier, 0 for ALL and 1 for SOME.
             auto all = list<PredicateQuantified>({"1", "2"}, false);
             all->setComparison(PredicateCompareSmaller);
             f.setPredicateQuantified(all);
         },
         R"( "N" < ALL (1, 2))", nullptr, " < ALL (1, 2)", "N#-1#9|0|0|0|1~2~|0|#"},
        // Several kinds from a stored text, joined by the later one's AND or OR.
        {n, stored("-1#6|0|0|#9|1|0|1|1~2~|0|#"), R"( "N" IS NULL OR "N" < SOME (1, 2))",
         " \"N\" IS NULL OR\r\n \"N\" < SOME (1, 2)", R"("N" IS NULL < SOME (1, 2))", "N#-1#6|0|0|#9|1|0|1|1~2~|0|#"},
        {n, stored("0#2|0|2|5|#6|0|0|#"), R"( "N" = 5 AND "N" IS NULL)", " \"N\" = 5\r\n AND\r\n \"N\" IS NULL",
         R"(5"N" IS NULL)", "N#0#2|0|2|5|#6|0|0|#"},
        // An operator or quantifier outside its values writes nothing.
        {n, stored("-1#2|0|9|5|#"), "", nullptr, "", "N#-1#2|0|9|5|#"},
        {n, stored("-1#3|0|-1|#"), "", nullptr, "", "N#-1#3|0|-1|#"},
        {n, stored("-1#9|0|2|7|1~|0|#"), "", nullptr, "", "N#-1#9|0|2|7|1~|0|#"},
        {n, [](auto&) {}, "", nullptr, "", "N#-1#"},
    };
    for (const auto& c : cases) {
        // A new filter for each case keeps predicates and arrangement from leaking into the next
        // one.
        QBEColumnFilter filter(c.column);
        c.set(filter);
        const std::string label = c.description;
        EXPECT_EQ(filter.getPredicateAsStatement(false), c.condition) << label;
        // Where formatted is null, asking for line breaks must change nothing, so the one-line
        // condition is expected again.
        EXPECT_EQ(filter.getPredicateAsStatement(true), c.formatted ? c.formatted : c.condition) << label;
        EXPECT_EQ(filter.getPredicateValues(), c.display) << label;
        EXPECT_EQ(descriptionOf(filter), marked(c.description)) << label;
    }
}

// Setters replace one another's predicate, whereas a stored text can load several kinds at once.
// The steps below share one filter and depend on their order.
TEST(FormDialogColumnFilter, SettersKeepOnePredicateAndTheArrangementReachesThem)
{
    QBEColumnFilter filter(column("N", "INTEGER"));
    // A filter whose arrangement was never set stores it as -1, yet reports OR.
    EXPECT_EQ(filter.GetColumnArrange(), "OR");
    // No kind has been chosen yet. Zero could not say so in a stored text, where it stands for
    // BETWEEN.
    EXPECT_EQ(int(filter.activePredicateType()), -1);
    EXPECT_EQ(filter.activePredicate(), nullptr);

    filter.setPredicateIn(std::make_shared<PredicateIn>());
    const auto compare = comparison(PredicateCompareEqual, "5");
    // Setting the comparison drops the IN predicate set just before and makes the comparison the
    // active kind.
    filter.setPredicateComparison(compare);
    EXPECT_EQ(filter.predicateIn(), nullptr);
    EXPECT_EQ(filter.activePredicate(), compare);
    EXPECT_EQ(filter.activePredicateType(), PredicateTyp::PredicateComparsion);

    // The predicate is shared: a change made elsewhere is rendered.
    compare->setValue(QStringLiteral("7"));
    EXPECT_EQ(filter.getPredicateAsStatement(false), R"( "N" = 7)");

    filter.setArrange(PredicateArrangeOr);
    // setArrange hands its value on to the predicate the filter holds at that moment.
    EXPECT_EQ(compare->arrange(), PredicateArrangeOr);
    EXPECT_EQ(filter.GetColumnArrange(), "OR");
    const auto isNull = std::make_shared<PredicateNull>();
    filter.setPredicateNull(isNull);
    // A predicate set after setArrange keeps its own arrangement, AND here, although the filter
    // itself stands at OR. Where the two must agree, setArrange has to come after the setter.
    EXPECT_EQ(isNull->arrange(), PredicateArrangeAnd);

    // Clearing removes the predicate but keeps the last kind and the arrangement, so neither of
    // them tells whether a condition is present.
    EXPECT_TRUE(filter.clearAll());
    EXPECT_EQ(filter.activePredicate(), nullptr);
    EXPECT_EQ(filter.activePredicateType(), PredicateTyp::PredicateNull);
    EXPECT_EQ(filter.arrange(), PredicateArrangeOr);
    // Passing null still switches the active kind, here to BETWEEN, and leaves the filter without
    // a predicate.
    filter.setPredicateBetween(nullptr);
    EXPECT_EQ(filter.activePredicate(), nullptr);
    EXPECT_EQ(filter.activePredicateType(), PredicateTyp::PredicateBetween);
    filter.setArrange(PredicateArrangeAnd);
    EXPECT_EQ(filter.GetColumnArrange(), "AND");
}

TEST(FormDialogColumnFilter, StoredTextsReadBack)
{
    QBEColumnFilter filter(column("N", "INTEGER"));
    QString unchanged = QStringLiteral("kept");
    // A level other than the one the filter writes at is refused, and the caller's text stays
    // untouched.
    EXPECT_FALSE(filter.getDescription(unchanged, 8));
    EXPECT_EQ(unchanged, "kept");

    // Kinds that are no column predicate are passed over; the caller's text
    // is consumed.
    QString text = marked("1#2|0|4|9|#7|0|x|0|#");
    EXPECT_TRUE(filter.setDescription(text));
    EXPECT_FALSE(text.contains(marked("1#")));
    EXPECT_EQ(filter.arrange(), 1);
    EXPECT_NE(filter.predicateComparison(), nullptr);
    // The skipped piece comes last in the text, yet it does not become the active kind, nor is it
    // written back.
    EXPECT_EQ(filter.activePredicateType(), PredicateTyp::PredicateComparsion);
    EXPECT_EQ(descriptionOf(filter), marked("N#1#2|0|4|9|#"));

    // Written at level 4, its name taken off, read into a new filter: the
    // same text, the last piece's kind active.
    QBEColumnFilter source(column("N", "INTEGER"));
    // An IN list with a and b, then a quantified piece with the single value x. Both carry the
    // empty-string flag, so the round trip covers that field for each kind.
    QString several = marked("0#4|1|0|1|a~b~|#9|0|3|1|x~|1|#");
    ASSERT_TRUE(source.setDescription(several));
    QString written = descriptionOf(source);
    // Takes off "N" and the Chr(4) behind it, two characters, because setDescription expects the
    // text to begin with the arrangement.
    written.remove(0, 2);
    QBEColumnFilter copy(column("N", "INTEGER"));
    ASSERT_TRUE(copy.setDescription(written));
    EXPECT_EQ(descriptionOf(copy), descriptionOf(source));
    EXPECT_EQ(copy.arrange(), 0);
    EXPECT_EQ(copy.activePredicateType(), PredicateTyp::PredicateQuantified);
}

TEST(FormDialogObjectFilter, WritesTheSelectTail)
{
    QBEObjectFilter filter;
    // The names mix cases on purpose: "name" is later sorted by an order entry stored as NAME.
    for (const char* name : {"A", "B", "C", "name", "ID"})
        filter.AddColumnFilter(column(name, "INTEGER"));
    // A reference to the filter's own list, so conditions set through it show up in the next
    // statement.
    const auto& columns = filter.columnFilterList();
    EXPECT_EQ(filter.GetFilterAsStatement(true), "");

    auto rowno = std::make_shared<PredicateRowNo>();
    rowno->setRowno(QStringLiteral("100"));
    filter.setPredicateRowno(rowno);
    // The comparison of a new row limit defaults to <=, and as the sole condition it opens the
    // WHERE itself.
    EXPECT_EQ(filter.GetFilterAsStatement(false), " WHERE ROWNO <= 100");
    // A bound that is no whole number adds nothing, not even a connector.
    rowno->setRowno(QStringLiteral("1; DROP TABLE t"));
    EXPECT_EQ(filter.GetFilterAsStatement(false), "");

    auto order = std::make_shared<PredicateOrderCols>();
    // Three entries for three outcomes: NAME is found as "name", gone has no column, and direction
    // 7 lies outside the named values and is written as DESC.
    for (const auto& [name, direction] : {std::pair{"NAME", OrderDescending}, std::pair{"gone", OrderAscending},
                                         std::pair{"ID", PredicateOrderDirection(7)}}) {
        auto entry = std::make_shared<PredicateOrderCol>();
        entry->setColumnName(QString::fromLatin1(name));
        entry->setDirection(direction);
        order->addOrderColumn(entry);
    }
    filter.setPredicateOrderCols(order);
    // The stored NAME sorts the column name; a column the table lacks is left out.
    EXPECT_EQ(filter.GetFilterAsStatement(true), R"( ORDER BY "name" DESC, "ID" DESC)");

    columns[0]->setPredicateComparison(comparison(PredicateCompareEqual, "1"));
    // A single condition gets its parentheses but no connector, although its column reports OR.
    EXPECT_EQ(filter.GetFilterAsStatement(true), " WHERE  (\r\n \"A\" = 1\r\n)\r\n\r\n ORDER BY \"name\" DESC, \"ID\" DESC");

    // The word between two conditions comes from the column before it: A says AND, and C follows
    // with AND. B has no condition, so its OR has no effect.
    columns[0]->setArrange(PredicateArrangeAnd);
    columns[1]->setArrange(PredicateArrangeOr);
    columns[2]->setPredicateComparison(comparison(PredicateCompareGreater, "3"));
    // The same row limit object becomes valid again and joins the tail behind the column
    // conditions.
    rowno->setRowno(QStringLiteral("100"));
    EXPECT_EQ(filter.GetFilterAsStatement(false),
              R"( WHERE  ( "A" = 1) AND  ( "C" > 3) AND ROWNO <= 100 ORDER BY "name" DESC, "ID" DESC)");
    EXPECT_EQ(filter.GetFilterAsStatement(true), " WHERE  (\r\n \"A\" = 1\r\n)\r\n AND  (\r\n \"C\" > 3\r\n)\r\n"
                                                 " AND ROWNO <= 100\r\n ORDER BY \"name\" DESC, \"ID\" DESC");
    // With the two arrangements swapped, A now gives OR and B's AND is passed over. The row limit
    // is still joined by AND.
    columns[0]->setArrange(PredicateArrangeOr);
    columns[1]->setArrange(PredicateArrangeAnd);
    // Switches the bound from <= to <, so 100 itself no longer counts.
    rowno->setRownoComparison(PredicateRowNoCompareSmaller);
    EXPECT_EQ(filter.GetFilterAsStatement(false),
              R"( WHERE  ( "A" = 1) OR  ( "C" > 3) AND ROWNO < 100 ORDER BY "name" DESC, "ID" DESC)");

    // Without column filters an order has no columns to name.
    QBEObjectFilter bare;
    bare.setPredicateOrderCols(order);
    EXPECT_EQ(bare.GetFilterAsStatement(false), "");
}

TEST(FormDialogObjectFilter, StoredTextsReadBack)
{
    // Collects the messages raised while reading stored texts, so that the test can count them
    // below.
    TessaryUtil::ScopedScriptedPrompt prompt;
    QBEObjectFilter empty;
    QString text = QStringLiteral("kept");
    EXPECT_FALSE(empty.GetDescription(text, 7));
    EXPECT_EQ(text, "kept");
    ASSERT_TRUE(empty.GetDescription(text, 2));
    // An empty filter still writes its three sections, for columns, row limit and order, each
    // closed by Chr(2).
    EXPECT_EQ(text, marked("@@@"));

    // Gives each reading a filter with the same three columns and no predicates, row limit or
    // order, since a row limit left from an earlier reading would win over the stored one.
    const auto make = [] {
        auto filter = std::make_unique<QBEObjectFilter>();
        for (const char* name : {"PRICE", "Name", "N"})
            filter->AddColumnFilter(column(name, "VARCHAR"));
        return filter;
    };
    // A text as stored before: a column the table lacks, one spelled in
    // another case, a row limit and an order.
    const QString stored =
        marked("PRICE#0#2|0|2|5|#^GONE#0#6|0|0|#^NAME#1#6|0|0|#^N#-1#^@10^1^100^@8^7|NAME|1|#^@");
    auto filter = make();
    // setDescription consumes its argument, so a copy is handed over.
    text = stored;
    ASSERT_TRUE(filter->setDescription(text));
    EXPECT_EQ(filter->columnFilterList()[0]->getPredicateAsStatement(false), R"( "PRICE" = '5')");
    // Stored column conditions are matched by exact spelling, so the text for NAME does not reach
    // the column Name.
    EXPECT_EQ(filter->columnFilterList()[1]->activePredicate(), nullptr);
    // The order is more lenient than the conditions: its stored NAME does find the column Name.
    // The 1 in its piece stands for DESC.
    EXPECT_EQ(filter->GetFilterAsStatement(false), R"( WHERE  ( "PRICE" = '5') AND ROWNO <= 100 ORDER BY "Name" DESC)");
    ASSERT_TRUE(filter->GetDescription(text, 2));
    // Writing goes by the columns the filter has, so GONE disappears and Name appears without a
    // condition. The order entry keeps the spelling NAME it was stored with.
    EXPECT_EQ(text, marked("PRICE#0#2|0|2|5|#^Name#-1#^N#-1#^@10^1^100^@8^7|NAME|1|#^@"));

    // A row limit present already is kept.
    QString other = marked("@10^1^7^@@");
    ASSERT_TRUE(filter->setDescription(other));
    // The text just read carries a limit of 7, but the 100 from the first reading stays.
    EXPECT_EQ(filter->predicateRowno()->rowno(), "100");

    // A column filter that refuses its text stops the reading.
    auto refused = make();
    // The second field of the comparison piece, 99999999999, is beyond the largest 32-bit integer,
    // 2147483647, and the column filter refuses it.
    text = marked("PRICE#0#2|99999999999|2|5|#^@10^1^100^@8^7|NAME|1|#^@");
    EXPECT_FALSE(refused->setDescription(text));
    // The columns come first in the text, so the valid row limit and order behind them are never
    // reached.
    EXPECT_EQ(refused->predicateRowno(), nullptr);
    EXPECT_EQ(refused->predicateOrderCols(), nullptr);
    // The refusal raised one message, and the earlier readings raised none, not even for the
    // unknown column.
    EXPECT_EQ(prompt.records().size(), 1);

    // Values and names holding any separator, DLE or Chr(30) read back.
    QString awkward;
    // Puts a "v" before each of the eight codes, so control characters occur both between letters
    // and at the very end of the value. Zero is left out, since it would end the C strings used
    // below.
    for (char16_t code : {1, 2, 3, 4, 5, 6, 16, 30})
        awkward += QStringLiteral("v") + QChar(code);
    auto written = std::make_unique<QBEObjectFilter>();
    written->AddColumnFilter(column("PRICE", "VARCHAR"));
    // The pointer from qPrintable lives until the end of the full expression, which is enough
    // because column() copies the text into a QString.
    written->AddColumnFilter(column(qPrintable(awkward), "VARCHAR"));
    written->columnFilterList()[0]->setPredicateComparison(comparison(PredicateCompareEqual, qPrintable(awkward)));
    auto in = std::make_shared<PredicateIn>();
    in->addValue(awkward);
    // A second, plain value shows that the list is still split at the right place after the
    // awkward one.
    in->addValue(QStringLiteral("plain"));
    written->columnFilterList()[1]->setPredicateIn(in);
    auto order = std::make_shared<PredicateOrderCols>();
    auto entry = std::make_shared<PredicateOrderCol>();
    entry->setColumnName(awkward);
    order->addOrderColumn(entry);
    written->setPredicateOrderCols(order);
    auto rowno = std::make_shared<PredicateRowNo>();
    // This is no whole number and could not become a bound in the SQL, but the stored text has to
    // keep it all the same.
    rowno->setRowno(awkward);
    written->setPredicateRowno(rowno);
    QString description;
    ASSERT_TRUE(written->GetDescription(description, 2));
    QBEObjectFilter copy;
    // The columns must exist before reading, with the same names, because a stored condition for
    // an unknown column is dropped.
    copy.AddColumnFilter(column("PRICE", "VARCHAR"));
    copy.AddColumnFilter(column(qPrintable(awkward), "VARCHAR"));
    // Reading consumes its text, and the original is needed for the comparison at the end.
    QString reading = description;
    ASSERT_TRUE(copy.setDescription(reading));
    EXPECT_EQ(copy.columnFilterList()[0]->predicateComparison()->value(), awkward);
    EXPECT_EQ(copy.columnFilterList()[1]->predicateIn()->valueList().values(), QList<QString>({awkward, "plain"}));
    EXPECT_EQ(copy.predicateRowno()->rowno(), awkward);
    // Order columns are counted from 1, so item(1) is the single entry.
    EXPECT_EQ(copy.predicateOrderCols()->orderColumns().item(1)->columnName(), awkward);
    QString again;
    ASSERT_TRUE(copy.GetDescription(again, 2));
    // Writing the copy again must give the identical text, which also covers fields not checked
    // one by one above, such as the direction of the order.
    EXPECT_EQ(again, description);
    // The count is still the one from the refused reading, so the round trip raised no message.
    EXPECT_EQ(prompt.records().size(), 1);
}
