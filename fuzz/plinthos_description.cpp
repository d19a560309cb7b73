// Table descriptions: a text the generator accepts, written and read into a
// fresh definition, writes the same text again; a text it refuses changes
// nothing. Definitions built from any texts, with their constraints and
// foreign keys, describe themselves stably, and writing their statements
// never fails.
#include "platform/plinthos/plinthos.h"
#include "support/fuzzcheck.h"
#include "support/fuzzinput.h"

using namespace Plinthos;

namespace {

// A definition freed when the run ends.
struct Definition {
    // Each instance owns one handle and frees it on every way out of a function, so the early
    // return in checkText() needs no cleanup.
    std::int32_t h = table_new();
    ~Definition() { table_delete(h); }
};

// Expects a description that table_genDescription() wrote, because the texts are compared exactly
// and other accepted text may be laid out differently. Both checks carry the caller's property;
// the message with "read back as" tells that reading worked and the second writing differed.
void checkStable(const QString& description, const char* property)
{
    Definition fresh;
    Fuzz::check(table_parseDescription(fresh.h, description) == 1, property,
                [&] { return Fuzz::visible(description); });
    const QString again = table_genDescription(fresh.h);
    Fuzz::check(again == description, property, [&] {
        return Fuzz::visible(description) + QStringLiteral("\nread back as\n") + Fuzz::visible(again);
    });
}

void checkText(const QString& text)
{
    Definition held;
    // A name and a column give the definition something to lose, so a refused text that had
    // cleared or half filled it would show in the comparison.
    table_setName(held.h, QStringLiteral("KEPT"));
    column_setName(table_addColumn(held.h), QStringLiteral("A"));
    // Taken before the parse; the comparison covers whatever the description expresses.
    const QString before = table_genDescription(held.h);
    if (table_parseDescription(held.h, text) == 0) {
        Fuzz::check(table_genDescription(held.h) == before, "a refused description changes nothing",
                    [&] { return Fuzz::visible(text); });
        return;
    }
    // The input itself is not compared: it is the generator's own text for what was read that must
    // be stable.
    checkStable(table_genDescription(held.h), "an accepted description reads back as it was written");
}

// Applies random edits until the input is used up. Each round takes at least a byte to choose its
// edit, so the loop ends, and empty input checks a definition nobody has touched.
void checkBuilt(FuzzedDataProvider& in)
{
    Definition built;
    const std::int32_t h = built.h;
    using TextSetter = void (*)(std::int32_t, const QString&);
    // Setters of one signature share a table, and the index range follows std::size, so a setter
    // added here is exercised without another case.
    static const TextSetter tableTexts[] = {table_setName,     table_setOwner,      table_setBasedOn,
                                            table_setCreateAs, table_setComment,    table_setDuplicates,
                                            table_setSampleUnit};
    static const TextSetter columnTexts[] = {column_setName,         column_setDataType, column_setDimension,
                                             column_setCodeType,     column_setDefaultValue,
                                             column_setComment};
    static const TextSetter conditionTexts[] = {condition_setColumn, condition_setPredicate, condition_setExpression,
                                                condition_setLogOperator};
    static const TextSetter foreignKeyTexts[] = {foreignkey_setName, foreignkey_setReferencingColumns,
                                                 foreignkey_setReference, foreignkey_setOnDelete,
                                                 foreignkey_setComment};
    while (in.remaining_bytes() > 0) {
        // Read anew each round, since the edits below add and remove columns.
        const std::int32_t count = table_columnCount(h);
        // The range reaches one past the last column: with 3 columns, index 3 matches none, and
        // with no columns 0 already misses. The column setters must cope with what the lookup
        // returns then.
        const std::int32_t column = table_column(h, in.ConsumeIntegralInRange(0, count));
        switch (in.ConsumeIntegralInRange(0, 9)) {
        case 0:
            tableTexts[in.ConsumeIntegralInRange<size_t>(0, std::size(tableTexts) - 1)](h, Fuzz::anyText(in, 12));
            break;
        case 1:
            table_addColumn(h);
            break;
        case 2:
            columnTexts[in.ConsumeIntegralInRange<size_t>(0, std::size(columnTexts) - 1)](column,
                                                                                         Fuzz::anyText(in, 12));
            break;
        case 3:
            // The flags get whole bytes, not just 0 and 1, and the key position may be negative or
            // huge; the description has to carry them stably all the same.
            column_setKey(column, in.ConsumeIntegral<std::uint8_t>());
            column_setKeyPos(column, in.ConsumeIntegral<std::int32_t>());
            column_setNotNull(column, in.ConsumeIntegral<std::uint8_t>());
            column_setUnique(column, in.ConsumeIntegral<std::uint8_t>());
            break;
        case 4:
            table_setMode(h, in.ConsumeIntegralInRange(0, 3));
            table_setCaseSensitive(h, in.ConsumeIntegral<std::uint8_t>());
            table_setIgnoreIncomplete(h, in.ConsumeIntegral<std::uint8_t>());
            table_setSampleValue(h, in.ConsumeIntegral<std::int32_t>());
            break;
        case 5:
            table_setAlterType(h, in.ConsumeIntegralInRange(0, 1));
            break;
        case 6:
            // Both ends of the range, -1 and count, lie outside the columns, as they do for the
            // removal below.
            table_twistColumns(h, in.ConsumeIntegralInRange(-1, count));
            break;
        case 7: {
            // Either adds a constraint or goes on with the last one. While there is none the index
            // is 0 - 1 = -1, so the calls below also run on a failed lookup. The condition is
            // chosen the same way.
            const std::int32_t k = in.ConsumeBool() ? table_addConstraint(h)
                                                    : table_constraint(h, table_constraintCount(h) - 1);
            constraint_setName(k, Fuzz::anyText(in, 12));
            const std::int32_t d = in.ConsumeBool() ? constraint_addCondition(k)
                                                    : constraint_condition(k, constraint_conditionCount(k) - 1);
            conditionTexts[in.ConsumeIntegralInRange<size_t>(0, std::size(conditionTexts) - 1)](d,
                                                                                               Fuzz::anyText(in, 12));
            condition_setNotOperator(d, in.ConsumeIntegral<std::uint8_t>());
            break;
        }
        case 8: {
            // As with constraints, the last foreign key is index -1 while there are none.
            const std::int32_t f = in.ConsumeBool() ? table_addForeignKey(h)
                                                    : table_foreignKey(h, table_foreignKeyCount(h) - 1);
            foreignKeyTexts[in.ConsumeIntegralInRange<size_t>(0, std::size(foreignKeyTexts) - 1)](f,
                                                                                                 Fuzz::anyText(in, 12));
            break;
        }
        // Reached by the value 9, the one choice without a case of its own.
        default:
            table_removeColumn(h, in.ConsumeIntegralInRange(-1, count));
            break;
        }
    }
    // Copied after the last edit, so the ALTER statement compares the definition with its own
    // twin. The copy is a second handle that built does not own and must be deleted here.
    const std::int32_t old = table_copy(h);
    // The results of these three calls are dropped; what counts is that they come through whatever
    // the edits left behind.
    table_genCreateStatement(h);
    table_genAlterStatement(h, old);
    table_findIncompleteDefs(h);
    table_delete(old);
    // Described after the statements are generated, so a generator that damaged the definition
    // could show up here too.
    checkStable(table_genDescription(h), "a definition of any texts reads back from its description");
}

}  // namespace

// The bytes are used once as a description to read and once as a list of edits.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::installSilentPrompt();
    checkText(Fuzz::textOf(data, size));
    FuzzedDataProvider in(data, size);
    checkBuilt(in);
    return 0;
}
