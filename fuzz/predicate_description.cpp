// Predicate descriptions: description -> object -> description is stable,
// and a predicate whose fields hold any characters reads back from its own
// description with the same description.
#include "management/query/likepredicate.h"
#include "management/query/listpredicates.h"
#include "management/query/orderpredicates.h"
#include "management/query/valuepredicates.h"
#include "support/fuzzcheck.h"
#include "support/fuzzinput.h"

#include <memory>

using namespace TessaryMan;

namespace {

// Must equal the number of cases in makePredicate(), whose types must have the values 0 to 10: the
// entry point takes a byte modulo this number, and the callers use the result without a null test.
constexpr int kinds = 11;

// The class whose predicateTyp is `kind`.
std::unique_ptr<Predicate> makePredicate(int kind)
{
    // Without a default label the compiler can warn when a type is added to the enumeration but
    // not here.
    switch (PredicateTyp(kind)) {
    case PredicateTyp::PredicateBetween:
        return std::make_unique<PredicateBetween>();
    case PredicateTyp::PredicateBool:
        return std::make_unique<PredicateBool>();
    case PredicateTyp::PredicateComparsion:
        return std::make_unique<PredicateComp>();
    case PredicateTyp::PredicateDefault:
        return std::make_unique<PredicateDefault>();
    case PredicateTyp::PredicateIn:
        return std::make_unique<PredicateIn>();
    case PredicateTyp::PredicateLike:
        return std::make_unique<PredicateLike>();
    case PredicateTyp::PredicateNull:
        return std::make_unique<PredicateNull>();
    case PredicateTyp::PredicateOrderCol:
        return std::make_unique<PredicateOrderCol>();
    case PredicateTyp::PredicateOrderCols:
        return std::make_unique<PredicateOrderCols>();
    case PredicateTyp::PredicateQuantified:
        return std::make_unique<PredicateQuantified>();
    case PredicateTyp::PredicateRowNo:
        return std::make_unique<PredicateRowNo>();
    }
    return nullptr;
}

// A predicate that cannot describe itself fails the run here, so callers can use the text without
// a test of their own.
QString descriptionOf(const Predicate& predicate)
{
    QString description;
    Fuzz::check(predicate.getDescription(description), "every predicate writes its description");
    return description;
}

// Reads `description` into a fresh predicate of the kind and checks that it
// writes the same text again.
void checkReadsBack(int kind, const QString& description, const char* property, const QString& origin)
{
    // A new object, so that every field the second description shows comes from the text or from
    // the class's defaults.
    auto copy = makePredicate(kind);
    // setDescription() works on a copy, which leaves the original whole for the comparison and the
    // message.
    QString text = description;
    Fuzz::check(copy->setDescription(text), property, [&] { return Fuzz::visible(description); });
    const QString again = descriptionOf(*copy);
    Fuzz::check(again == description, property, [&] {
        return origin + QStringLiteral("\nwritten as\n") + Fuzz::visible(description) +
               QStringLiteral("\nread back as\n") + Fuzz::visible(again);
    });
}

void checkAcceptedDescription(int kind, const QString& text)
{
    auto predicate = makePredicate(kind);
    QString rest = text;
    if (text.isEmpty())
        return;
    {
        // Hostile text may be reported and still read, as designed: a
        // column listed twice in an ORDER BY list is reported and left out.
        Fuzz::ReportsAllowed reports;
        // A refused text ends the check. For an accepted one the block closes before the
        // read-back, so reports are tolerated for foreign text but not for a description the
        // predicate wrote itself.
        if (!predicate->setDescription(rest))
            return;
    }
    // The predicate's own writing is compared, not the input, which may hold entries that were
    // left out on reading.
    checkReadsBack(kind, descriptionOf(*predicate), "description -> object -> description is stable",
                   Fuzz::visible(text));
}

// Sets fields at random until the input is used up, then reads the result back. Choices 2 and 3 do
// nothing for a kind they do not fit, but each round still uses up a byte, so the loop ends.
void checkWrittenPredicate(int kind, FuzzedDataProvider& in)
{
    // The names are picked without regard to the kind, so a predicate is also handed names that
    // belong to other kinds. The two lists are apart because one is set with text and the other
    // with numbers.
    static const char* const textMembers[] = {"value",       "value1",     "value2", "likevalue",
                                              "escapevalue", "columnname", "rowno"};
    static const char* const numberMembers[] = {"arrange",   "comparison",      "quantifier",
                                                "direction", "rownocomparison", "isnot",
                                                "escape",    "soundslike",      "includeemptystring"};
    auto predicate = makePredicate(kind);
    while (in.remaining_bytes() > 0) {
        switch (in.ConsumeIntegralInRange(0, 3)) {
        case 0:
            predicate->setByName(
                QString::fromLatin1(textMembers[in.ConsumeIntegralInRange<size_t>(0, std::size(textMembers) - 1)]),
                Fuzz::anyText(in, 16));
            break;
        case 1:
            // Any 32-bit number goes in, even for flags and choices such as isnot or direction, so
            // descriptions must stay stable for values outside the usual range.
            predicate->setByName(
                QString::fromLatin1(numberMembers[in.ConsumeIntegralInRange<size_t>(0, std::size(numberMembers) - 1)]),
                in.ConsumeIntegral<std::int32_t>());
            break;
        case 2:
            // A value listed already (letter case ignored) is refused with a report, as designed.
            if (auto* list = dynamic_cast<ValueListPredicate*>(predicate.get())) {
                const QString value = Fuzz::anyText(in, 12);
                if (!list->valueList().contains(value))
                    list->addValue(value);
            }
            break;
        default:
            if (auto* order = dynamic_cast<PredicateOrderCols*>(predicate.get())) {
                auto column = std::make_shared<PredicateOrderCol>();
                column->setColumnName(Fuzz::anyText(in, 12));
                // Limited to 0 and 1 here, while the "direction" member above may be set to any
                // number.
                column->setDirection(PredicateOrderDirection(in.ConsumeIntegralInRange(0, 1)));
                // No reports are allowed in this function, so empty and repeated column names are
                // kept from the list instead of being offered to it.
                if (!column->columnName().isEmpty() && !order->orderColumns().contains(column->columnName()))
                    order->addOrderColumn(column);
            }
            break;
        }
    }
    // The origin is empty because no input text exists to show; the written description alone
    // tells what the fields held.
    checkReadsBack(kind, descriptionOf(*predicate),
                   "a predicate reads back from its description whatever its fields hold", QString());
}

}  // namespace

// The first byte picks the kind and the rest feeds both checks, so they work on the same class.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::installSilentPrompt();
    // data[0] is read next, so empty input has to leave here.
    if (size == 0)
        return 0;
    // A byte of 25 gives 25 % 11 = 3. An input of this one byte skips the text check, as its text
    // is empty, and still reads back a predicate with no field set.
    const int kind = data[0] % kinds;
    checkAcceptedDescription(kind, Fuzz::textOf(data + 1, size - 1));
    FuzzedDataProvider in(data + 1, size - 1);
    checkWrittenPredicate(kind, in);
    return 0;
}
