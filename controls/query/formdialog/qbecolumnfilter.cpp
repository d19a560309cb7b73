/*
 * Holds the search condition of one column and turns it into SQL text, a short display text and a
 * storable description. Predicates sit in an array with one fixed slot per kind; the typed setters
 * leave at most one, while setDescription can fill several. piece() builds the condition and
 * display text of a slot, and getPredicateAsStatement and getPredicateValues join those in slot
 * order. getDescription writes column name, arrangement and predicates as escaped fields, and
 * setDescription reads them back from the arrangement on.
 */
#include "controls/query/formdialog/qbecolumnfilter.h"

#include "controls/query/reporter.h"
#include "dblayer/column.h"
#include "dblayer/enums.h"
#include "management/query/likepredicate.h"
#include "management/query/listpredicates.h"
#include "management/query/valuepredicates.h"
#include "management/session/fieldescape.h"
#include "management/session/numbers.h"
#include "util/functions.h"

#include <QStringList>

namespace TessaryQCon {

using namespace TessaryMan;
using TessaryUtil::Functions;

namespace {

constexpr const char* source = "QBEColumnFilter";

// The kind held in each slot, in the order every text takes them.
constexpr PredicateTyp slotKinds[] = {
    PredicateTyp::PredicateBetween, PredicateTyp::PredicateBool, PredicateTyp::PredicateComparsion,
    PredicateTyp::PredicateDefault, PredicateTyp::PredicateIn,   PredicateTyp::PredicateLike,
    PredicateTyp::PredicateNull,    PredicateTyp::PredicateQuantified,
};

// The slot number of a predicate type. Each number has to match the position of the same kind in
// slotKinds, since setOnly uses it for both the array and the active kind. The template itself has
// no body, so a new predicate type needs its own specialisation.
template <typename P>
constexpr int slotOf();
template <>
constexpr int slotOf<PredicateBetween>() { return 0; }
template <>
constexpr int slotOf<PredicateBool>() { return 1; }
template <>
constexpr int slotOf<PredicateComp>() { return 2; }
template <>
constexpr int slotOf<PredicateDefault>() { return 3; }
template <>
constexpr int slotOf<PredicateIn>() { return 4; }
template <>
constexpr int slotOf<PredicateLike>() { return 5; }
template <>
constexpr int slotOf<PredicateNull>() { return 6; }
template <>
constexpr int slotOf<PredicateQuantified>() { return 7; }

// The slot of a kind number read from a stored text; -1 for a kind that is
// no column predicate.
int slotOfKind(std::int32_t kind)
{
    for (int slot = 0; slot < int(std::size(slotKinds)); ++slot)
        if (std::int32_t(slotKinds[slot]) == kind)
            return slot;
    return -1;
}

// The type built for a slot has to be the one slotOf gives that number, because present() later
// casts the pointer without a check. Slot 7 is reached through default.
std::shared_ptr<ColumnPredicate> newPredicate(int slot)
{
    switch (slot) {
    case slotOf<PredicateBetween>():
        return std::make_shared<PredicateBetween>();
    case slotOf<PredicateBool>():
        return std::make_shared<PredicateBool>();
    case slotOf<PredicateComp>():
        return std::make_shared<PredicateComp>();
    case slotOf<PredicateDefault>():
        return std::make_shared<PredicateDefault>();
    case slotOf<PredicateIn>():
        return std::make_shared<PredicateIn>();
    case slotOf<PredicateLike>():
        return std::make_shared<PredicateLike>();
    case slotOf<PredicateNull>():
        return std::make_shared<PredicateNull>();
    default:
        return std::make_shared<PredicateQuantified>();
    }
}

// Decides whether empty input may still form a condition: piece and valueList let it through for
// these two types only.
bool isCharacterColumn(const TessaryDBL::Column& column)
{
    return column.brivaneColType() == TessaryDBL::brivaneColTypeChar
           || column.brivaneColType() == TessaryDBL::brivaneColTypeVarChar;
}

// A LIKE pattern or escape character: quotes doubled whatever the column's type.
QString patternLiteral(const TessaryDBL::Column& column, const QString& text)
{
    // The text it's becomes 'it''s', with the column's prefix directly before the opening quote.
    return column.getCodeTypePrefix() + QLatin1Char('\'') + Functions::convertStringForCharCol(text, true)
           + QLatin1Char('\'');
}

// The formatted values of a list, the empty text last when it is included;
// none when the list is not written.
std::optional<QString> valueList(const TessaryDBL::Column& column, const ValueListPredicate& predicate)
{
    const QList<QString> values = predicate.valueList().values();
    // An empty list would end as IN (), which is not valid SQL, so it yields nothing unless a
    // character column includes the empty text and so still has one item.
    if (values.isEmpty() && !(predicate.includeEmptyString() && isCharacterColumn(column)))
        return std::nullopt;
    QStringList items;
    for (const QString& value : values)
        items.append(column.getFormattedValue(value));
    if (predicate.includeEmptyString())
        items.append(column.getFormattedValue(QString()));
    return items.join(QStringLiteral(", "));
}

QString quantifierText(std::int32_t quantifier)
{
    switch (quantifier) {
    case PredicateQuantifierAll:
        return QStringLiteral("ALL ");
    case PredicateQuantifierSome:
        return QStringLiteral("SOME ");
    // Another number has no text, and piece then drops the whole condition.
    default:
        return {};
    }
}

// A field of a description: escaped in its separator, then the separator.
QString field(const QString& text, QChar separator)
{
    // The separator ends every field, the last one too: a and b separated by | give a|b|.
    return FieldEscape::escaped(text, separator) + separator;
}

}  // namespace

QBEColumnFilter::QBEColumnFilter(std::shared_ptr<TessaryDBL::Column> column) : columnDefinition_(std::move(column)) {}

QBEColumnFilter::~QBEColumnFilter() = default;

template <typename P>
std::shared_ptr<P> QBEColumnFilter::present() const
{
    // The cast is unchecked and relies on setOnly and newPredicate putting only a P into this
    // slot. An empty slot gives null.
    return std::static_pointer_cast<P>(predicates_[slotOf<P>()]);
}

template <typename P>
void QBEColumnFilter::setOnly(std::shared_ptr<P> predicate)
{
    // The parameter holds its own reference, so a predicate that is already stored survives the
    // clearing when it is set again. Null leaves the filter empty, yet activePredicateType_ still
    // becomes this kind.
    clearAll();
    predicates_[slotOf<P>()] = std::move(predicate);
    activePredicateType_ = slotKinds[slotOf<P>()];
}

std::shared_ptr<PredicateBetween> QBEColumnFilter::predicateBetween() const { return present<PredicateBetween>(); }
void QBEColumnFilter::setPredicateBetween(std::shared_ptr<PredicateBetween> p) { setOnly(std::move(p)); }
std::shared_ptr<PredicateBool> QBEColumnFilter::predicateBool() const { return present<PredicateBool>(); }
void QBEColumnFilter::setPredicateBool(std::shared_ptr<PredicateBool> p) { setOnly(std::move(p)); }
std::shared_ptr<PredicateComp> QBEColumnFilter::predicateComparison() const { return present<PredicateComp>(); }
void QBEColumnFilter::setPredicateComparison(std::shared_ptr<PredicateComp> p) { setOnly(std::move(p)); }
std::shared_ptr<PredicateDefault> QBEColumnFilter::predicateDefault() const { return present<PredicateDefault>(); }
void QBEColumnFilter::setPredicateDefault(std::shared_ptr<PredicateDefault> p) { setOnly(std::move(p)); }
std::shared_ptr<PredicateIn> QBEColumnFilter::predicateIn() const { return present<PredicateIn>(); }
void QBEColumnFilter::setPredicateIn(std::shared_ptr<PredicateIn> p) { setOnly(std::move(p)); }
std::shared_ptr<PredicateLike> QBEColumnFilter::predicateLike() const { return present<PredicateLike>(); }
void QBEColumnFilter::setPredicateLike(std::shared_ptr<PredicateLike> p) { setOnly(std::move(p)); }
std::shared_ptr<PredicateNull> QBEColumnFilter::predicateNull() const { return present<PredicateNull>(); }
void QBEColumnFilter::setPredicateNull(std::shared_ptr<PredicateNull> p) { setOnly(std::move(p)); }
std::shared_ptr<PredicateQuantified> QBEColumnFilter::predicateQuantified() const
{
    return present<PredicateQuantified>();
}
void QBEColumnFilter::setPredicateQuantified(std::shared_ptr<PredicateQuantified> p) { setOnly(std::move(p)); }

void QBEColumnFilter::setArrange(int arrange)
{
    arrange_ = arrange;
    // Reaches only the predicates held now; one stored later keeps the arrangement it brings
    // along.
    for (const auto& predicate : predicates_)
        if (predicate)
            predicate->setArrange(PredicateArrange(arrange));
}

bool QBEColumnFilter::clearAll()
{
    // Only the slots are emptied; arrange_ and activePredicateType_ keep their values.
    predicates_.fill(nullptr);
    return true;
}

std::shared_ptr<ColumnPredicate> QBEColumnFilter::activePredicate() const
{
    // With several predicates held the lowest slot wins, so BETWEEN comes before LIKE;
    // activePredicateType_ is not consulted.
    for (const auto& predicate : predicates_)
        if (predicate)
            return predicate;
    return nullptr;
}

QString QBEColumnFilter::GetColumnArrange() const
{
    return arrange_ == PredicateArrangeAnd ? QStringLiteral("AND") : QStringLiteral("OR");
}

const TessaryDBL::Column& QBEColumnFilter::column() const
{
    // A filter can be built without a column; the error then comes up at the first text that needs
    // the column, not in the constructor.
    if (!columnDefinition_)
        throw TessaryUtil::RuntimeError(TessaryUtil::ObjectRequired, QStringLiteral("Object required"));
    return *columnDefinition_;
}

// Writes the predicate of one slot in two forms: the condition with the quoted column name, and a
// display text that, except for the null test, leaves the name out. An incomplete predicate gives
// nullopt, and the callers skip it. The slot has to be filled, since the predicate is dereferenced
// unchecked.
std::optional<QBEColumnFilter::Piece> QBEColumnFilter::piece(int slot) const
{
    const TessaryDBL::Column& c = column();
    const QString name = Functions::quoteIdentifier(c.colName());
    const bool character = isCharacterColumn(c);
    switch (slot) {
    case slotOf<PredicateBetween>(): {
        const auto& p = *present<PredicateBetween>();
        const QString from = c.getFormattedValue(p.value1());
        const QString to = c.getFormattedValue(p.value2());
        // One missing bound drops the range, except in a character column, where empty text is a
        // value too. Bounds formatted as 1 and 5 give the display 1 AND 5.
        if ((from.isEmpty() || to.isEmpty()) && !character)
            return std::nullopt;
        const QString range = from + QStringLiteral(" AND ") + to;
        return Piece{name + (p.isNot() ? QStringLiteral(" NOT BETWEEN ") : QStringLiteral(" BETWEEN ")) + range, range};
    }
    case slotOf<PredicateBool>(): {
        const auto& p = *present<PredicateBool>();
        const QString value = p.value() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        return Piece{name + (p.isNot() ? QStringLiteral(" IS NOT ") : QStringLiteral(" IS ")) + value, value};
    }
    case slotOf<PredicateComp>(): {
        const auto& p = *present<PredicateComp>();
        const QString op = comparisonOperatorText(p.comparison());
        const QString value = c.getFormattedValue(p.value());
        // An operator without text drops the condition for every column type, an empty value only
        // outside character columns.
        if (op.isEmpty() || (value.isEmpty() && !character))
            return std::nullopt;
        return Piece{name + op + value, value};
    }
    case slotOf<PredicateDefault>(): {
        const QString op = comparisonOperatorText(present<PredicateDefault>()->comparison());
        if (op.isEmpty())
            return std::nullopt;
        return Piece{name + op + QStringLiteral("DEFAULT"), QStringLiteral("DEFAULT")};
    }
    case slotOf<PredicateIn>(): {
        const auto& p = *present<PredicateIn>();
        const auto list = valueList(c, p);
        if (!list)
            return std::nullopt;
        // For the list 1, 2 the condition ends in IN (1, 2) and the display is (1, 2) after a
        // blank.
        return Piece{name + (p.isNot() ? QStringLiteral(" NOT IN (") : QStringLiteral(" IN (")) + *list
                         + QLatin1Char(')'),
                     QStringLiteral(" (") + *list + QLatin1Char(')')};
    }
    case slotOf<PredicateLike>(): {
        const auto& p = *present<PredicateLike>();
        // The formatted value serves only as a test; the text written comes from patternLiteral,
        // which quotes it for every column type.
        if ((c.getFormattedValue(p.likeValue()).isEmpty() && !character)
            || (p.escape() && p.escapeValue().isEmpty() && !character))
            return std::nullopt;
        QString pattern = patternLiteral(c, p.likeValue());
        // ESCAPE belongs to LIKE, so SOUNDS LIKE goes without it. Pattern 5!% with escape
        // character ! and no prefix gives '5!%' ESCAPE '!'.
        if (p.escape() && !p.soundsLike())
            pattern += QStringLiteral(" ESCAPE ") + patternLiteral(c, p.escapeValue());
        QString op = p.soundsLike() ? QStringLiteral(" SOUNDS LIKE ") : QStringLiteral(" LIKE ");
        // op starts with a blank, so LIKE becomes NOT LIKE with single blanks.
        if (p.isNot())
            op.prepend(QStringLiteral(" NOT"));
        return Piece{name + op + pattern, (p.soundsLike() ? QStringLiteral(" SOUNDS  ") : QString()) + pattern};
    }
    case slotOf<PredicateNull>(): {
        const QString condition =
            name + (present<PredicateNull>()->isNot() ? QStringLiteral(" IS NOT NULL") : QStringLiteral(" IS NULL"));
        return Piece{condition, condition};
    }
    default: {
        const auto& p = *present<PredicateQuantified>();
        const QString op = comparisonOperatorText(p.comparison());
        const QString quantifier = quantifierText(p.quantifier());
        const auto list = valueList(c, p);
        // Operator, quantifier and list are all needed; with ALL and the list 1, 2 the text ends
        // in ALL (1, 2).
        if (op.isEmpty() || quantifier.isEmpty() || !list)
            return std::nullopt;
        const QString values = op + quantifier + QLatin1Char('(') + *list + QLatin1Char(')');
        return Piece{name + values, values};
    }
    }
}

QString QBEColumnFilter::getPredicateAsStatement(bool bFormated) const
{
    const QString lineEnd = bFormated ? QStringLiteral("\r\n") : QString();
    QString result;
    guarded(source, "getPredicateAsStatement", [&] {
        for (int slot = 0; slot < kinds; ++slot) {
            if (!predicates_[slot])
                continue;
            const auto written = piece(slot);
            if (!written)
                continue;
            // The connector is the later predicate's own arrangement and goes in only once its
            // piece exists, so a skipped predicate leaves no loose AND or OR. For a column N, a
            // range from 1 to 5 and a null test arranged with AND give N BETWEEN 1 AND 5 AND N IS
            // NULL, after a leading blank.
            if (!result.isEmpty())
                result += QLatin1Char(' ') + predicates_[slot]->getPredicateArrange() + lineEnd;
            result += QLatin1Char(' ') + written->condition;
            if (slot == slotOf<PredicateComp>())
                result += lineEnd;
        }
    });
    return result;
}

QString QBEColumnFilter::getPredicateValues() const
{
    QString result;
    guarded(source, "getPredicateValues", [&] {
        for (int slot = 0; slot < kinds; ++slot) {
            if (!predicates_[slot])
                continue;
            // Several displays follow each other without a separator being added.
            if (const auto written = piece(slot))
                result += written->display;
        }
    });
    return result;
}

bool QBEColumnFilter::getDescription(QString& description, int level) const
{
    // The level itself becomes the separator character, so level 5 separates with character code
    // 5. For setDescription to split the text again, the level has to match the fixed separator
    // used there.
    if (level < 0 || level > 7)
        return false;
    return guarded(
        source, "getDescription",
        [&] {
            const QChar separator{char16_t(level)};
            QString text = field(column().colName(), separator) + field(QString::number(arrange_), separator);
            for (const auto& predicate : predicates_) {
                if (!predicate)
                    continue;
                QString own;
                if (!predicate->getDescription(own))
                    return false;
                text += field(own, separator);
            }
            // Assigned only after every predicate has been written, so a failure leaves the
            // caller's text as it was.
            description = text;
            return true;
        },
        false);
}

// Expects the text to start at the arrangement: the column name that getDescription puts in front
// has to be taken off first, or it would be read as the arrangement. The caller's string is used
// up token by token.
bool QBEColumnFilter::setDescription(QString& description)
{
    // Empty text is no error and leaves arrangement and predicates as they are.
    if (description.isEmpty())
        return true;
    return guarded(
        source, "setDescription",
        [&] {
            const QString separator = Functions::getTokenSeperator(TessaryUtil::kxlObjectLevel5);
            const QString kindSeparator = Functions::getTokenSeperator(TessaryUtil::kxlObjectLevel6);
            QString token;
            Functions::getNextToken(description, token, separator);
            arrange_ = Numbers::leadingNumber(FieldEscape::unescaped(token, separator.front()));
            while (Functions::getNextToken(description, token, separator)) {
                if (token.isEmpty())
                    continue;
                QString piece = FieldEscape::unescaped(token, separator.front());
                // The kind number is the first field inside the predicate's text. piece stays
                // whole, since the predicate's own setDescription receives it with the number.
                const int slot = slotOfKind(Numbers::leadingNumber(piece.section(kindSeparator, 0, 0)));
                // An unknown kind is passed over, as -1 cannot index the slots below.
                if (slot < 0)
                    continue;
                // A predicate of this kind already held is refilled in place, and other kinds
                // stay, because nothing is cleared beforehand.
                if (!predicates_[slot])
                    predicates_[slot] = newPredicate(slot);
                activePredicateType_ = slotKinds[slot];
                // A failure ends the reading, but predicates filled from earlier tokens remain.
                if (!predicates_[slot]->setDescription(piece))
                    return false;
            }
            return true;
        },
        false);
}

}  // namespace TessaryQCon
