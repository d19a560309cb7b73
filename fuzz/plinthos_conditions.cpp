// Check definitions read back: any text reads as conditions, at least one
// for a text that is not blank and none of them empty, and the reading
// ends; a check the generator wrote from the editors' conditions reads back
// into conditions that write it again ("= ANY" and "<> ALL" as their IN
// twins).
#include "platform/plinthos/plinthos.h"
#include "support/fuzzcheck.h"
#include "support/fuzzinput.h"

#include <QStringList>

using namespace Plinthos;

namespace {

// A definition freed when the run ends: "A" Integer DEFAULT 5, "b"
// Varchar(10) and "t'x"" Varchar(20).
struct Definition {
    // Runs before the constructor body, so the handle is ready when the columns are added. The
    // destructor passes it to table_delete, so an instance stays a local and is not copied.
    std::int32_t h = table_new();
    Definition()
    {
        table_setName(h, QStringLiteral("T"));
        const auto add = [&](const QString& name, const QString& type, const QString& dimension,
                             const QString& defaultValue) {
            const std::int32_t c = table_addColumn(h);
            column_setName(c, name);
            column_setDataType(c, type);
            column_setDimension(c, dimension);
            column_setDefaultValue(c, defaultValue);
        };
        // This column alone has a default, so DEFAULT in a condition has something to refer to
        // here and nowhere else.
        add(QStringLiteral("A"), QStringLiteral("Integer"), {}, QStringLiteral("5"));
        add(QStringLiteral("b"), QStringLiteral("Varchar"), QStringLiteral("10"), {});
        // This name holds both kinds of quote; terms spells it inside an expression with the
        // double quote doubled.
        add(QStringLiteral("t'x\""), QStringLiteral("Varchar"), QStringLiteral("20"), {});
    }
    ~Definition() { table_delete(h); }
};

void checkText(const QString& text)
{
    Definition table;
    const std::int32_t k = table_addConstraint(table.h);
    constraint_parseConditions(k, text);
    const std::int32_t count = constraint_conditionCount(k);
    Fuzz::check(text.trimmed().isEmpty() ? count == 0 : count > 0, "a text reads as conditions when not blank",
                [&] { return Fuzz::visible(text); });
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t d = constraint_condition(k, i);
        Fuzz::check(!condition_column(d).isEmpty() && !condition_predicate(d).isEmpty(), "no condition is empty",
                    [&] { return Fuzz::visible(text); });
    }
    // The result is dropped: the call runs the generator over conditions that came from arbitrary
    // text.
    table_genCreateStatement(table.h);
}

// The editors' texts, hostile names among them.
const QStringList terms = {"A", "b", "t'x\"", "lower(b)", "length(\"t'x\"\"\")", "\"A\" + 1"};
// The first six are comparisons, which may take ANY, ALL or DEFAULT; NULL, TRUE and FALSE take no
// expression; BETWEEN, IN and LIKE each have a form of their own in expression().
const QStringList predicates = {"=", "<>", "<", ">", "<=", ">=", "NULL", "TRUE", "FALSE", "BETWEEN", "IN", "LIKE"};
// Some literals hold the very words that separate the parts of an expression, such as 'X AND Y'
// and ' ESCAPE ', so a reader that splits without regard to quotes fails the round trip.
const QStringList values = {"5", "-1", "'x'", "'X AND Y'", "'it''s'", "' ESCAPE '", "'A%'", "upper('x')", "\"A\" * 2"};

// The range includes both ends, hence size - 1, and the list must not be empty. Once the input is
// used up the first entry is picked.
QString pick(FuzzedDataProvider& in, const QStringList& from)
{
    return from[in.ConsumeIntegralInRange<qsizetype>(0, from.size() - 1)];
}

// One to three values, repeats possible, joined with or without a space, since the reader has to
// split both forms.
QString list(FuzzedDataProvider& in)
{
    QStringList items;
    const int count = in.ConsumeIntegralInRange(1, 3);
    for (int i = 0; i < count; ++i)
        items << pick(in, values);
    return items.join(in.ConsumeBool() ? QStringLiteral(",") : QStringLiteral(", "));
}

// The caller leaves out NULL, TRUE and FALSE, so whatever passes the three tests below is a
// comparison.
QString expression(FuzzedDataProvider& in, const QString& predicate)
{
    if (predicate == u"BETWEEN")
        return pick(in, values) + QStringLiteral(" AND ") + pick(in, values);
    if (predicate == u"IN")
        return list(in);
    if (predicate == u"LIKE") {
        switch (in.ConsumeIntegralInRange(0, 2)) {
        case 0:
            return pick(in, values) + QStringLiteral(" ESCAPE ") + pick(in, values);
        case 1:
            return pick(in, values) + QStringLiteral(" (SOUNDS)");
        default:
            return pick(in, values);
        }
    }
    // ANY and ALL go with any comparison, not just the two that have an IN twin; "< ANY (5)" for
    // instance stays as it is in addConditions().
    switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0:
        return QStringLiteral("ANY (") + list(in) + u')';
    case 1:
        return QStringLiteral("ALL (") + list(in) + u')';
    case 2:
        return QStringLiteral("DEFAULT");
    default:
        return pick(in, values);
    }
}

// Kept apart from the definition because the same conditions are added twice, once as picked and
// once with their twins.
struct Built {
    QString column, predicate, expression, joint;
    bool no;
};

// Adds the conditions, "= ANY" and "<> ALL" as their IN twins when asked.
void addConditions(std::int32_t constraint, const std::vector<Built>& conditions, bool twins)
{
    for (const Built& built : conditions) {
        const std::int32_t d = constraint_addCondition(constraint);
        QString predicate = built.predicate;
        QString expression = built.expression;
        bool no = built.no;
        const bool anyEqual = predicate == u"=" && expression.startsWith(QLatin1String("ANY ("));
        const bool allUnequal = predicate == u"<>" && expression.startsWith(QLatin1String("ALL ("));
        if (twins && (anyEqual || allUnequal)) {
            predicate = QStringLiteral("IN");
            // Drops the five characters "ANY (" or "ALL (" and the closing parenthesis: "ANY
            // (5,-1)" has 10 characters, and mid(5, 4) leaves "5,-1".
            expression = expression.mid(5, expression.size() - 6);
            // "<> ALL" means NOT IN, so its flag is flipped: false becomes true and a negated one
            // becomes plain IN. For "= ANY" the flag stays.
            no = no != allUnequal;
        }
        condition_setColumn(d, built.column);
        condition_setPredicate(d, predicate);
        condition_setExpression(d, expression);
        condition_setNotOperator(d, no);
        condition_setLogOperator(d, built.joint);
    }
}

// The CHECK clause's body of the definition's one constraint; "" when none
// is written.
QString checkBody(std::int32_t table)
{
    const QString script = table_genCreateStatement(table);
    const qsizetype at = script.indexOf(QLatin1String("  CHECK ("));
    if (at < 0)
        return {};
    const qsizetype end = script.indexOf(QLatin1String("\r\n"), at);
    // The prefix has 9 characters, and one more is left off before the line break, the parenthesis
    // that closes the clause. With at = 100 and end = 120 this takes the 10 characters from 109 to
    // 118.
    return script.mid(at + 9, end - at - 10);
}

// Compares three writings of one check: written from the picked conditions, expected from their
// twins, and again from reading written back. The last is held against expected, not written,
// because "A = ANY (5)" reads back as an IN condition.
void checkRoundTrip(FuzzedDataProvider& in)
{
    Definition table;
    table_setCaseSensitive(table.h, in.ConsumeBool());
    std::vector<Built> conditions(size_t(in.ConsumeIntegralInRange(1, 4)));
    for (Built& built : conditions) {
        built.column = pick(in, terms);
        built.predicate = pick(in, predicates);
        const bool noExpression = built.predicate == u"NULL" || built.predicate == u"TRUE" || built.predicate == u"FALSE";
        built.expression = noExpression ? QString() : expression(in, built.predicate);
        built.no = in.ConsumeBool();
        built.joint = in.ConsumeBool() ? QStringLiteral("AND") : QStringLiteral("OR");
    }
    addConditions(table_addConstraint(table.h), conditions, false);
    const QString written = checkBody(table.h);
    if (written.isEmpty())
        return;  // incomplete, such as DEFAULT on a column without one
    // checkBody() finds the first CHECK clause in the script, so the old constraint has to go
    // before the next one is added.
    table_removeConstraint(table.h, 0);
    addConditions(table_addConstraint(table.h), conditions, true);
    const QString expected = checkBody(table.h);
    table_removeConstraint(table.h, 0);
    // checkBody() has stripped the CHECK and its outer parentheses, so the reader gets the bare
    // conditions.
    constraint_parseConditions(table_addConstraint(table.h), written);
    const QString again = checkBody(table.h);
    Fuzz::check(again == expected, "a written check reads back into conditions that write it again", [&] {
        return Fuzz::visible(written) + QStringLiteral("\nwritten again as\n") + Fuzz::visible(again);
    });
}

}  // namespace

// The same bytes serve twice, first as one text for the reader, then as the source of choices for
// the round trip.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::installSilentPrompt();
    checkText(Fuzz::textOf(data, size));
    FuzzedDataProvider in(data, size);
    checkRoundTrip(in);
    return 0;
}
