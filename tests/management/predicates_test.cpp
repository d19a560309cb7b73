/*
 * Checks the predicate objects for the conditions and sort orders of a query: the description
 * texts they write and read back, and the SQL they render. A description starts with a type
 * number, and its fields end in a separator that depends on the nesting level. Reading removes the
 * consumed part from the caller's string, so tests also look at what is left of it. Tables of
 * factories give every case its own object, and a scripted prompt collects the error reports of
 * calls that go wrong.
 */
#include "dblayer/column.h"
#include "management/query/likepredicate.h"
#include "management/query/listpredicates.h"
#include "management/query/orderpredicates.h"
#include "management/query/valuepredicates.h"
#include "util/prompt.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace TessaryMan;
using TessaryUtil::PromptAnswer;
using TessaryUtil::ScopedScriptedPrompt;

namespace {

// Writes {n} for the character with code n.
QString codes(const char* text)
{
    QString result = QString::fromUtf8(text);
    // For example, 2{5}0{5} becomes the digit 2, character 5, the digit 0 and character 5. Codes
    // above 6 are not replaced and would stay in the text as written.
    for (int n = 1; n <= 6; ++n)
        result.replace(QStringLiteral("{%1}").arg(n), QChar(n));
    return result;
}

// A failing getDescription marks the running test as failed but does not end it; the text is
// returned either way.
QString describe(const Predicate& predicate)
{
    QString text;
    EXPECT_TRUE(predicate.getDescription(text));
    return text;
}

// The "Unexpected Error:" reports shown so far, as "module/function".
QStringList reports(const ScopedScriptedPrompt& prompt)
{
    QStringList shown;
    for (const auto& record : prompt.records()) {
        // Other messages are skipped, so a list of reports compares equal even if ordinary prompts
        // were shown in between.
        if (record.title != QLatin1String("Unexpected Error:"))
            continue;
        const QStringList lines = record.text.split(QStringLiteral("\r\n"));
        // Takes what follows the first tab on the first two lines. value gives an empty string for
        // a missing line, so a short report shows up as a mismatch and not as an access beyond the
        // list.
        shown << lines.value(0).section('\t', 1) + '/' + lines.value(1).section('\t', 1);
    }
    return shown;
}

using Factory = std::function<std::unique_ptr<Predicate>()>;

// Returns a function that builds and configures a new object on each call, so no state passes from
// one case to the next. P must be named by the caller, since it cannot be deduced from a lambda;
// storing the lambda as a function of P& also settles its auto parameter.
template <typename P>
Factory make(std::function<void(P&)> configure = {})
{
    return [configure] {
        auto predicate = std::make_unique<P>();
        if (configure)
            configure(*predicate);
        // The move passes ownership on to the base class pointer, because a unique_ptr cannot be
        // copied.
        return std::unique_ptr<Predicate>(std::move(predicate));
    };
}

}  // namespace

TEST(Predicates, NewObjectsWriteTheirDefaultDescriptions)
{
    // After the type number comes the arrange value in the texts separated by character 5, except
    // for a single order column, which has its name there. In the first text the second 2 is the
    // comparison "equal" and the last field an empty value. The order list and the row number
    // predicate separate with character 3, and an empty order list still writes its empty field.
    const std::vector<std::pair<Factory, const char*>> cases = {
        {make<PredicateComp>(), "2{5}0{5}2{5}{5}"},
        {make<PredicateDefault>(), "3{5}0{5}2{5}"},
        {make<PredicateBetween>(), "0{5}0{5}0{5}{5}{5}"},
        {make<PredicateBool>(), "1{5}0{5}0{5}1{5}"},
        {make<PredicateNull>(), "6{5}0{5}0{5}"},
        {make<PredicateLike>(), "5{5}0{5}0{5}0{5}{5}0{5}{5}"},
        {make<PredicateIn>(), "4{5}0{5}0{5}0{5}{5}"},
        {make<PredicateQuantified>(), "9{5}0{5}2{5}0{5}{5}0{5}"},
        {make<PredicateOrderCol>(), "7{5}{5}0{5}"},
        {make<PredicateOrderCols>(), "8{3}{3}"},
        {make<PredicateRowNo>(), "10{3}1{3}{3}"},
    };
    for (const auto& [factory, expected] : cases)
        EXPECT_EQ(describe(*factory()), codes(expected));
}

TEST(Predicates, DescriptionsReadBackIntoNewObjectsAndConsumeTheirText)
{
    // Each pair holds a configured factory and a plain one of the same class. The values -3 and -1
    // lie outside the named enum values and must survive as numbers; quotes and line breaks must
    // survive as text.
    const std::vector<std::pair<Factory, Factory>> cases = {
        {make<PredicateComp>([](auto& p) { p.setArrange(PredicateArrangeOr); p.setComparison(PredicateCompareEqualGreater); p.setValue("x y"); }),
         make<PredicateComp>()},
        {make<PredicateDefault>([](auto& p) { p.setComparison(PredicateCompare(-3)); }), make<PredicateDefault>()},
        {make<PredicateBetween>([](auto& p) { p.setIsNot(true); p.setValue1("O'Neil"); p.setValue2("\r\n"); }),
         make<PredicateBetween>()},
        {make<PredicateBool>([](auto& p) { p.setIsNot(true); p.setValue(false); }), make<PredicateBool>()},
        {make<PredicateNull>([](auto& p) { p.setArrange(PredicateArrange(-1)); p.setIsNot(true); }), make<PredicateNull>()},
        {make<PredicateLike>([](auto& p) { p.setIsNot(true); p.setSoundsLike(true); p.setLikeValue("a%"); p.setEscape(true); p.setEscapeValue("\\"); }),
         make<PredicateLike>()},
        {make<PredicateIn>([](auto& p) { p.setIsNot(true); p.setIncludeEmptyString(true); p.addValue("A"); p.addValue("b"); }),
         make<PredicateIn>()},
        {make<PredicateQuantified>([](auto& p) { p.setComparison(PredicateCompareUnequal); p.setQuantifier(PredicateQuantifierSome); p.addValue("10"); p.setIncludeEmptyString(true); }),
         make<PredicateQuantified>()},
        {make<PredicateOrderCol>([](auto& p) { p.setColumnName("CITY"); p.setDirection(OrderDescending); }),
         make<PredicateOrderCol>()},
        {make<PredicateOrderCols>([](auto& p) {
             // Each column gets its name before it is added, because the list refuses a name it
             // already holds.
             auto name = std::make_shared<PredicateOrderCol>();
             name->setColumnName("NAME");
             auto city = std::make_shared<PredicateOrderCol>();
             city->setColumnName("CITY");
             city->setDirection(OrderDescending);
             p.addOrderColumn(name);
             p.addOrderColumn(city);
         }),
         make<PredicateOrderCols>()},
        {make<PredicateRowNo>([](auto& p) { p.setRownoComparison(PredicateRowNoCompareSmaller); p.setRowno("100"); }),
         make<PredicateRowNo>()},
    };
    for (const auto& [configured, fresh] : cases) {
        const QString written = describe(*configured());
        // The added tail stands for a following description. It must be left over exactly, so a
        // reader that takes one field too many or too few is noticed.
        QString text = written + "tail";
        auto target = fresh();
        ASSERT_TRUE(target->setDescription(text)) << written.toStdString();
        EXPECT_EQ(text, "tail");
        // Comparing the two texts covers every field that is written, without a separate check for
        // each class.
        EXPECT_EQ(describe(*target), written);
    }
}

TEST(Predicates, KnownDescriptionTextsOfTheFamily)
{
    PredicateLike like;
    like.setArrange(PredicateArrangeOr);
    like.setIsNot(true);
    like.setLikeValue("P");
    like.setEscape(true);
    like.setEscapeValue("\\");
    // The order is type, arrange, negation, sounds-like flag, value, escape flag, escape value, so
    // the two 1s after the 5 mean OR and NOT.
    EXPECT_EQ(describe(like), codes("5{5}1{5}1{5}0{5}P{5}1{5}\\{5}"));

    PredicateIn in;
    in.setIsNot(true);
    in.addValue("A");
    in.addValue("B");
    // Each list value ends in character 6, and the whole list then ends in character 5 like any
    // other field.
    EXPECT_EQ(describe(in), codes("4{5}0{5}1{5}0{5}A{6}B{6}{5}"));

    PredicateQuantified quantified;
    quantified.addValue("10");
    quantified.setIncludeEmptyString(true);
    // The flag for the empty string follows the list here, while PredicateIn writes it before the
    // list.
    EXPECT_EQ(describe(quantified), codes("9{5}0{5}2{5}0{5}10{6}{5}1{5}"));

    PredicateOrderCols order;
    // Three levels are nested: character 3 separates the fields of the list object, 4 ends each
    // entry, and 5 separates the fields within an entry, which is itself a description of type 7.
    QString text = codes("8{3}7{5}NAME{5}0{5}{4}7{5}CITY{5}1{5}{4}{3}");
    ASSERT_TRUE(order.setDescription(text));
    ASSERT_EQ(order.orderColumns().count(), 2);
    EXPECT_EQ(order.orderColumns().item(1)->columnName(), "NAME");
    EXPECT_EQ(order.orderColumns().item(2)->direction(), OrderDescending);
    // The text is spelled out a second time because reading has used up the variable.
    EXPECT_EQ(describe(order), codes("8{3}7{5}NAME{5}0{5}{4}7{5}CITY{5}1{5}{4}{3}"));
}

// A value may hold any separator code and DLE: each level writes its own
// separator as DLE "R" (and DLE as DLE "D"), so no later field shifts.
TEST(Predicates, ValuesHoldingSeparatorsReadBackWhole)
{
    // Besides all four separators, the name contains DLE "R", which looks like an escaped
    // separator, and it ends in a bare DLE.
    const QString hostile = codes("a{3}b{4}c{5}d{6}e") + QChar(16) + "R" + QChar(16);

    PredicateLike like;
    like.setLikeValue(hostile);
    like.setEscape(true);
    like.setEscapeValue("!");
    QString text = describe(like);
    // Only character 5 is a separator at this level, so it becomes DLE "R", while 3, 4 and 6 pass
    // unchanged. The DLE already in the value becomes DLE "D", which is what keeps a genuine DLE
    // "R" apart from an escaped separator.
    EXPECT_EQ(text, codes("5{5}0{5}0{5}0{5}a{3}b{4}c") + QChar(16) + "Rd" + codes("{6}e") + QChar(16) + "DR" + QChar(16)
                        + "D" + codes("{5}1{5}!{5}"));
    PredicateLike likeRead;
    ASSERT_TRUE(likeRead.setDescription(text));
    EXPECT_TRUE(text.isEmpty());
    EXPECT_EQ(likeRead.likeValue(), hostile);
    EXPECT_TRUE(likeRead.escape());
    EXPECT_EQ(likeRead.escapeValue(), "!");

    PredicateIn in;
    // A list value passes two levels, first the one for character 6 and then the one for character
    // 5, and reading has to undo them in the opposite order.
    in.addValue(hostile);
    in.addValue("B");
    text = describe(in);
    PredicateIn inRead;
    ASSERT_TRUE(inRead.setDescription(text));
    EXPECT_EQ(describe(inRead), describe(in));
    ASSERT_EQ(inRead.valueList().count(), 2);
    EXPECT_EQ(inRead.valueList().item(1), hostile);

    PredicateOrderCols order;
    auto column = std::make_shared<PredicateOrderCol>();
    // A column name passes the levels for characters 5, 4 and 3 in turn.
    column->setColumnName(hostile);
    column->setDirection(OrderDescending);
    auto city = std::make_shared<PredicateOrderCol>();
    city->setColumnName("CITY");
    order.addOrderColumn(column);
    order.addOrderColumn(city);
    text = describe(order);
    PredicateOrderCols orderRead;
    ASSERT_TRUE(orderRead.setDescription(text));
    ASSERT_EQ(orderRead.orderColumns().count(), 2);
    EXPECT_EQ(orderRead.orderColumns().item(1)->columnName(), hostile);
    EXPECT_EQ(orderRead.orderColumns().item(1)->direction(), OrderDescending);
    // The second entry arrives intact only if nothing in the first name was taken for the end of
    // an entry.
    EXPECT_EQ(orderRead.orderColumns().item(2)->columnName(), "CITY");
}

TEST(Predicates, RenderTheirSqlTexts)
{
    // With a column of code type BYTE, the value and the escape character are written as
    // hexadecimal literals, such as X'41'.
    auto byteColumn = std::make_shared<TessaryDBL::Column>();
    byteColumn->setBrivaneColCodeType(TessaryDBL::brivaneColCodeTypeBYTE);
    // Directions are passed as int so that a case can use 5, which no named direction has; it
    // renders as DESC. The returned lambda captures by copy, since it is called long after these
    // parameters are gone.
    auto orderList = [](std::vector<std::pair<const char*, int>> entries, QStringList tableColumns) {
        return [=](PredicateOrderCols& p) {
            for (const auto& [name, direction] : entries) {
                auto entry = std::make_shared<PredicateOrderCol>();
                entry->setColumnName(name);
                entry->setDirection(PredicateOrderDirection(direction));
                p.addOrderColumn(entry);
            }
            // If table columns are given, an entry must match one of them regardless of case and
            // is written in the table's spelling: city becomes "City". An entry without a match is
            // left out, and an empty list of table columns lets all entries through.
            p.setTableColumns(tableColumns);
        };
    };
    using Render = std::function<QString(bool)>;
    auto column = [](Factory factory) -> Render {
        return [factory](bool formatted) {
            auto predicate = factory();
            // The cast is not checked at run time, so the factories passed in must build classes
            // derived from ColumnPredicate.
            return static_cast<ColumnPredicate&>(*predicate).getPredicateAsStatement(formatted);
        };
    };
    // The bound must consist of digits: -5 and 1.5 give an empty text. With a comparison that has
    // no operator, the bound stands alone, as in the case that gives 7.
    auto rowno = [](std::function<void(PredicateRowNo&)> configure) -> Render {
        return [configure](bool formatted) {
            PredicateRowNo p;
            configure(p);
            return p.getPredicateAsStatement(formatted);
        };
    };
    auto order = [](std::function<void(PredicateOrderCols&)> configure) -> Render {
        return [configure](bool formatted) {
            PredicateOrderCols p;
            configure(p);
            return p.getPredicateAsStatement(formatted);
        };
    };

    // An empty value or a question mark is rendered as NULL. A comparison outside the known ones
    // drops the operator and leaves the operand, so comparison 9 with 42 gives just 42. SOUNDS
    // LIKE leaves out the ESCAPE part even if the flag is set. A quote within a literal is
    // doubled, which turns a single quote as escape character into four quotes.
    const std::vector<std::pair<Render, QString>> cases = {
        {column(make<PredicateComp>([](auto& p) { p.setValue("42"); })), " = 42"},
        {column(make<PredicateComp>([](auto& p) { p.setComparison(PredicateCompareUnequal); })), " <> NULL"},
        {column(make<PredicateComp>([](auto& p) { p.setComparison(PredicateCompareEqualSmaller); p.setValue("?"); })), " <= NULL"},
        {column(make<PredicateComp>([](auto& p) { p.setComparison(PredicateCompare(9)); p.setValue("42"); })), "42"},
        // A value that is no number reaches SQL as a quoted literal.
        {column(make<PredicateComp>([](auto& p) { p.setComparison(PredicateCompareSmaller); p.setValue("abc"); })), " < 'abc'"},
        {column(make<PredicateDefault>()), " = DEFAULT"},
        {column(make<PredicateDefault>([](auto& p) { p.setComparison(PredicateCompareEqualGreater); })), " >= DEFAULT"},
        {column(make<PredicateDefault>([](auto& p) { p.setComparison(PredicateCompare(7)); })), "DEFAULT"},
        {column(make<PredicateBetween>([](auto& p) { p.setValue1("1"); p.setValue2("10"); })), " BETWEEN 1 AND 10"},
        {column(make<PredicateBetween>()), " BETWEEN NULL AND NULL"},
        {column(make<PredicateBetween>([](auto& p) { p.setIsNot(true); p.setValue1("?"); p.setValue2("5"); })), " NOT BETWEEN NULL AND 5"},
        {column(make<PredicateBool>()), "IS TRUE"},
        {column(make<PredicateBool>([](auto& p) { p.setValue(false); })), "IS FALSE"},
        {column(make<PredicateBool>([](auto& p) { p.setIsNot(true); })), "IS NOT TRUE"},
        {column(make<PredicateBool>([](auto& p) { p.setIsNot(true); p.setValue(false); })), "IS NOT FALSE"},
        {column(make<PredicateNull>()), " IS NULL"},
        {column(make<PredicateNull>([](auto& p) { p.setIsNot(true); })), " IS NOT NULL"},
        {column(make<PredicateLike>()), " LIKE ''"},
        {column(make<PredicateLike>([](auto& p) { p.setLikeValue("O'Neil_%"); })), " LIKE 'O''Neil_%'"},
        {column(make<PredicateLike>([](auto& p) { p.setIsNot(true); p.setLikeValue("P"); p.setEscape(true); p.setEscapeValue("\\"); })),
         " NOT LIKE 'P' ESCAPE '\\'"},
        {column(make<PredicateLike>([](auto& p) { p.setSoundsLike(true); p.setEscape(true); p.setLikeValue("p"); })), " SOUNDS LIKE 'p'"},
        {column(make<PredicateLike>([](auto& p) { p.setIsNot(true); p.setSoundsLike(true); p.setLikeValue("p"); })), " NOT SOUNDS LIKE 'p'"},
        {column(make<PredicateLike>([](auto& p) { p.setLikeValue("a"); p.setEscape(true); p.setEscapeValue("'"); })), " LIKE 'a' ESCAPE ''''"},
        {column(make<PredicateLike>([&](auto& p) { p.setColumnDefinition(byteColumn); p.setLikeValue("41"); p.setEscape(true); p.setEscapeValue("5C"); })),
         " LIKE X'41' ESCAPE X'5C'"},
        {column(make<PredicateIn>([](auto& p) { p.addValue("10"); p.addValue("20"); })), " IN (10, 20)"},
        {column(make<PredicateIn>([](auto& p) { p.addValue("10"); p.addValue("20"); p.setIncludeEmptyString(true); })), " IN (10, 20, NULL)"},
        {column(make<PredicateIn>([](auto& p) { p.setIsNot(true); p.addValue("?"); })), " NOT IN (NULL)"},
        // An empty list has no SQL form.
        {column(make<PredicateIn>()), ""},
        {column(make<PredicateIn>([](auto& p) { p.setIncludeEmptyString(true); })), " IN (NULL)"},
        {column(make<PredicateQuantified>([](auto& p) { p.addValue("10"); p.addValue("20"); })), " = ALL ( 10, 20)"},
        {column(make<PredicateQuantified>([](auto& p) { p.setComparison(PredicateCompareEqualSmaller); p.setQuantifier(PredicateQuantifierSome); p.addValue("5"); })),
         " <= SOME ( 5)"},
        {column(make<PredicateQuantified>([](auto& p) { p.setComparison(PredicateCompare(7)); p.addValue("5"); })), "ALL ( 5)"},
        {column(make<PredicateQuantified>()), ""},
        {rowno([](auto& p) { p.setRowno("100"); }), "ROWNO <= 100"},
        {rowno([](auto& p) { p.setRownoComparison(PredicateRowNoCompareSmaller); p.setRowno("100"); }), "ROWNO < 100"},
        {rowno([](auto& p) { p.setRownoComparison(PredicateRowNoCompare(2)); p.setRowno("7"); }), "7"},
        // Without an unsigned whole number as bound there is no condition at all.
        {rowno([](auto&) {}), ""},
        {rowno([](auto& p) { p.setRowno("1 OR 1=1"); }), ""},
        {rowno([](auto& p) { p.setRownoComparison(PredicateRowNoCompareSmaller); p.setRowno("-5"); }), ""},
        {rowno([](auto& p) { p.setRownoComparison(PredicateRowNoCompare(2)); p.setRowno("1.5"); }), ""},
        {order(orderList({}, {})), ""},
        {order(orderList({{"NAME", 0}, {"CITY", 1}}, {})), " ORDER BY \"NAME\" ASC, \"CITY\" DESC"},
        {order(orderList({{"a\"b", 5}}, {})), " ORDER BY \"a\"\"b\" DESC"},
        {order(orderList({{"NAME", 0}, {"1; DROP TABLE t", 0}, {"city", 1}}, {"name", "City"})),
         " ORDER BY \"name\" ASC, \"City\" DESC"},
    };
    for (const auto& [render, expected] : cases) {
        EXPECT_EQ(render(false), expected);
        // The formatted flag makes no difference to these short texts, and each call renders a
        // newly built object.
        EXPECT_EQ(render(true), expected);
    }
}

TEST(Predicates, ReadingShortLongAndForeignDescriptions)
{
    ScopedScriptedPrompt prompt;
    PredicateComp comp;
    comp.setValue("old");
    QString text;
    // An empty text counts as read and changes nothing, so the old value stays.
    EXPECT_TRUE(comp.setDescription(text));
    EXPECT_EQ(comp.value(), "old");

    // The text ends after the arrange value. The missing fields do not keep their old contents:
    // the comparison becomes "smaller", not the default "equal", and the value becomes empty.
    text = codes("2{5}1{5}");
    EXPECT_TRUE(comp.setDescription(text));
    EXPECT_EQ(comp.arrange(), PredicateArrangeOr);
    EXPECT_EQ(comp.comparison(), PredicateCompareSmaller);
    EXPECT_EQ(comp.value(), "");

    // The last field needs no separator; the rest of the text is taken as the value.
    text = codes("2{5}0{5}3{5}abc");
    EXPECT_TRUE(comp.setDescription(text));
    EXPECT_EQ(comp.value(), "abc");
    EXPECT_EQ(text, "");

    // The type number is taken over from the text without comparing it with the class, so this
    // object reports the type of another predicate afterwards.
    text = codes("6{5}0{5}3{5}x{5}");
    EXPECT_TRUE(comp.setDescription(text));
    EXPECT_EQ(comp.predicateTyp(), PredicateTyp::PredicateNull);

    PredicateBetween between;
    text.clear();
    // PredicateBetween answers false for an empty text, unlike PredicateComp above.
    EXPECT_FALSE(between.setDescription(text));

    PredicateBool boolean;
    // The value field is missing and is read as false, although a new object starts with true.
    text = codes("1{5}0{5}1{5}");
    EXPECT_TRUE(boolean.setDescription(text));
    EXPECT_TRUE(boolean.isNot());
    EXPECT_FALSE(boolean.value());
    for (const char* truth : {"1", "Wahr", "True"}) {
        text = codes("1{5}0{5}0{5}") + truth + codes("{5}");
        boolean.setDescription(text);
        EXPECT_TRUE(boolean.value()) << truth;
    }
    // Even -1 is false here, although setByName accepts -1 as true for a flag.
    for (const char* falsehood : {"-1", "yes", "0", ""}) {
        text = codes("1{5}0{5}0{5}") + falsehood + codes("{5}");
        boolean.setDescription(text);
        EXPECT_FALSE(boolean.value()) << falsehood;
    }

    PredicateLike like;
    like.setSoundsLike(true);
    like.setLikeValue("x");
    // Reading a short text also resets the sounds-like flag and the value set before.
    text = codes("5{5}1{5}");
    EXPECT_TRUE(like.setDescription(text));
    EXPECT_EQ(like.arrange(), PredicateArrangeOr);
    EXPECT_FALSE(like.soundsLike());
    EXPECT_EQ(like.likeValue(), "");
    // None of the odd texts above caused a report, not even the one that returned false.
    EXPECT_TRUE(reports(prompt).isEmpty());
}

TEST(Predicates, ANumberBeyondThirtyTwoBitsIsReportedAndKeepsTheFieldsReadBefore)
{
    ScopedScriptedPrompt prompt;
    prompt.answer(PromptAnswer::Ok).answer(PromptAnswer::Ok);
    PredicateComp comp;
    comp.setArrange(PredicateArrangeOr);
    comp.setComparison(PredicateCompareGreater);
    comp.setValue("old");
    // The fields are stored one by one, so the arrange value has already changed to AND when the
    // comparison fails to convert. The comparison and the value keep what they had.
    QString text = codes("2{5}0{5}12345678901{5}x{5}");
    EXPECT_FALSE(comp.setDescription(text));
    EXPECT_EQ(comp.arrange(), PredicateArrangeAnd);
    EXPECT_EQ(comp.comparison(), PredicateCompareGreater);
    EXPECT_EQ(comp.value(), "old");
    // The field that failed has been removed from the text as well, so only what follows it is
    // left.
    EXPECT_EQ(text, codes("x{5}"));

    PredicateOrderCols order;
    // The first entry is in the list before the second one fails, and the reading ends there: C
    // would be valid but is not added.
    text = codes("8{3}7{5}A{5}0{5}{4}7{5}B{5}99999999999{5}{4}7{5}C{5}0{5}{4}{3}");
    EXPECT_FALSE(order.setDescription(text));
    EXPECT_EQ(order.orderColumns().count(), 1);
    // The second report names the column class, where the number failed, and the list adds no
    // report of its own.
    EXPECT_EQ(reports(prompt), QStringList({"PredicateComp/SetDescription", "PredicateOrderCol/SetDescription"}));
}

TEST(Predicates, ArrangeWordsAndArrangeFromDescription)
{
    PredicateComp comp;
    EXPECT_EQ(comp.getPredicateArrange(), "AND");
    comp.setArrange(PredicateArrangeOr);
    EXPECT_EQ(comp.getPredicateArrange(), "OR");
    comp.setArrange(PredicateArrange(-1));
    // The undefined value -1 is worded as OR, so the default word is reserved for
    // PredicateArrangeAnd.
    EXPECT_EQ(comp.getPredicateArrange(), "OR");

    QString text;
    // Without a text there is no word, and the arrange value stays as it was.
    EXPECT_EQ(comp.getPredicateArrangeFromDescription(text), "");
    EXPECT_EQ(comp.arrange(), PredicateArrange(-1));

    comp.setValue("v");
    text = codes("2{5}1{5}3{5}x{5}");
    // Reads no further than the arrange value: the first two fields are removed from the text,
    // while the comparison and value fields stay in it and are not applied.
    EXPECT_EQ(comp.getPredicateArrangeFromDescription(text), "OR");
    EXPECT_EQ(comp.arrange(), PredicateArrangeOr);
    EXPECT_EQ(comp.value(), "v");
    EXPECT_EQ(text, codes("3{5}x{5}"));

    PredicateNull null;
    null.setIsNot(true);
    text = codes("6{5}0{5}0{5}");
    EXPECT_EQ(null.getPredicateArrangeFromDescription(text), "AND");
    // The third field says 0, but it was not read, so the negation set before remains.
    EXPECT_TRUE(null.isNot());
}

TEST(Predicates, MembersAreReachedByNameWithoutRegardToCase)
{
    PredicateComp comp;
    EXPECT_TRUE(comp.setByName("Comparison", 4));
    EXPECT_TRUE(comp.setByName("VALUE", "7"));
    EXPECT_TRUE(comp.setByName("arrange", 1));
    EXPECT_EQ(comp.comparison(), PredicateCompareEqualSmaller);
    EXPECT_EQ(comp.value(), "7");
    EXPECT_EQ(comp.arrange(), PredicateArrangeOr);
    EXPECT_EQ(comp.getByName("predicateTyp").toInt(), 2);
    // A name the class does not have gives false; a comparison predicate has no negation.
    EXPECT_FALSE(comp.setByName("IsNot", true));

    PredicateLike like;
    EXPECT_TRUE(like.setByName("IsNot", -1));
    EXPECT_TRUE(like.isNot());
    PredicateIn in;
    EXPECT_TRUE(in.setByName("isnot", true));
    EXPECT_TRUE(in.getByName("IsNot").toBool());
    // Reading an unknown name gives an invalid variant, which a caller can tell apart from a
    // member that is false or 0.
    EXPECT_FALSE(in.getByName("nothing").isValid());
}

TEST(Predicates, ValueListsKeepOneValuePerKeyIgnoringCase)
{
    ScopedScriptedPrompt prompt;
    prompt.answer(PromptAnswer::Ok).answer(PromptAnswer::Ok).answer(PromptAnswer::Ok);
    PredicateIn in;
    EXPECT_TRUE(in.addValue("abc"));
    // This and the next two calls are refused, yet the final list shows a single AddValue report
    // for PredicateIn, so a refusal does not always come with a message.
    EXPECT_FALSE(in.addValue("abc"));
    EXPECT_FALSE(in.addValue(""));
    EXPECT_FALSE(in.addValue("ABC"));
    EXPECT_EQ(in.valueList().values(), QStringList({"abc"}));
    // Removing a value that is not there is reported and leaves the list alone.
    in.removeValue("missing");
    EXPECT_EQ(in.valueList().count(), 1);
    in.removeValue("ABC");
    EXPECT_EQ(in.valueList().count(), 0);

    PredicateQuantified quantified;
    quantified.addValue("x");
    quantified.addValue("y");
    // Reading adds to the list without emptying it first. The existing x and y stay, the repeated
    // y and the empty value are passed over, z is added, and X is refused as equal to x. The call
    // returns true all the same.
    QString text = codes("9{5}0{5}2{5}0{5}y{6}{6}z{6}X{6}{5}0{5}");
    EXPECT_TRUE(quantified.setDescription(text));
    EXPECT_EQ(quantified.valueList().values(), QStringList({"x", "y", "z"}));
    quantified.removeValue("nope");
    EXPECT_EQ(reports(prompt), QStringList({"PredicateIn/AddValue", "PredicateIn/removeValue",
                                            "PredicateQuantified/AddValue", "PredicateQuantified/RemoveValue"}));
}

TEST(Predicates, OrderListRefusesANameTwice)
{
    ScopedScriptedPrompt prompt;
    prompt.answer(PromptAnswer::Ok).answer(PromptAnswer::Ok).answer(PromptAnswer::Ok);
    PredicateOrderCols order;
    auto name = std::make_shared<PredicateOrderCol>();
    name->setColumnName("NAME");
    order.addOrderColumn(name);
    auto again = std::make_shared<PredicateOrderCol>();
    // Differs from the first name only in case, which is enough for the list to refuse it.
    again->setColumnName("name");
    order.addOrderColumn(again);
    EXPECT_EQ(order.orderColumns().count(), 1);

    // Reading appends here too: NAME is refused with a report, CITY becomes the second item, and
    // the result is still true.
    QString text = codes("8{3}7{5}NAME{5}0{5}{4}7{5}CITY{5}1{5}{4}{3}");
    EXPECT_TRUE(order.setDescription(text));
    ASSERT_EQ(order.orderColumns().count(), 2);
    EXPECT_EQ(order.orderColumns().item(2)->columnName(), "CITY");

    order.removeOrderColumn("nothing");
    // The name to remove is also matched without regard to case, so this takes out CITY.
    order.removeOrderColumn("city");
    EXPECT_EQ(order.orderColumns().count(), 1);
    order.freeOrderColumns();
    EXPECT_EQ(order.orderColumns().count(), 0);
    // The first report comes from the direct call and the second from reading the description,
    // which adds its entries through the same check.
    EXPECT_EQ(reports(prompt), QStringList({"PredicateOrderCols/AddOrderColumn", "PredicateOrderCols/AddOrderColumn",
                                            "PredicateOrderCols/RemoveOrderColumn"}));
}
