/*
 * Turns a list of values into the elements of an IN or quantified condition and carries the list
 * through description texts. addListField feeds stored values through addValue, so they meet the
 * same rules on empty and repeated values as those added one by one. joinedElements builds the
 * text that both statement methods wrap, and an empty result there means no condition. Fields are
 * told apart only by position, so each writeOwnFields and its readOwnFields must keep the same
 * order.
 */
#include "management/query/listpredicates.h"

#include "management/session/fieldescape.h"
#include "management/session/reporter.h"

#include <QStringList>

namespace TessaryMan {

using TessaryUtil::Functions;

namespace {

// One level below the level 6 separator that ends the predicate's own fields, so the whole list
// can travel as a single text field.
QString listSeparator()
{
    return Functions::getTokenSeperator(TessaryUtil::kxlObjectLevel7);
}

}  // namespace

// Both char pointers are stored, not copied, and must outlive the predicate; the string literals
// passed by the derived classes do.
ValueListPredicate::ValueListPredicate(PredicateTyp typ, const char* source, const char* removeProcedure)
    : ColumnPredicate(typ, source), removeProcedure_(removeProcedure)
{
}

bool ValueListPredicate::addValue(const QString& newValue)
{
    return guarded(
        source(), "AddValue",
        [&] {
            // This test is exact: a second "Berlin" returns false quietly, while "berlin" gets
            // past it and is refused by add, whose keys ignore letter case.
            if (newValue.isEmpty() || values_.values().contains(newValue))
                return false;
            values_.add(newValue, newValue);
            return true;
        },
        false);
}

void ValueListPredicate::removeValue(const QString& value)
{
    guarded(source(), removeProcedure_, [&] { values_.remove(value); });
}

QString ValueListPredicate::listField() const
{
    QString field;
    // A separator inside a value is escaped first, or reading back would split that value in two.
    for (const QString& value : values_.values())
        field += FieldEscape::escaped(value, listSeparator().front()) + listSeparator();
    return field;
}

// Works on its own copy of the field, because getNextToken takes each piece off the front. The
// values join those already listed; nothing is cleared first.
void ValueListPredicate::addListField(QString field)
{
    QString value;
    while (Functions::getNextToken(field, value, listSeparator())) {
        if (!value.isEmpty())
            addValue(FieldEscape::unescaped(value, listSeparator().front()));
    }
}

QString ValueListPredicate::joinedElements() const
{
    QStringList elements;
    for (const QString& value : values_.values())
        elements.append(formattedPredicateValue(value));
    // addValue refuses the empty text, so this flag is how it becomes an element, written last as
    // NULL. With the flag set, even an empty list yields one element.
    if (includeEmptyString_)
        elements.append(formattedPredicateValue(QString()));
    return elements.join(QStringLiteral(", "));
}

PredicateIn::PredicateIn() : ValueListPredicate(PredicateTyp::PredicateIn, "PredicateIn", "removeValue") {}

QString PredicateIn::statement() const
{
    // An empty list has no SQL form: IN () is not a condition.
    const QString elements = joinedElements();
    if (elements.isEmpty())
        return {};
    return (isNot() ? QStringLiteral(" NOT IN (") : QStringLiteral(" IN (")) + elements + QLatin1Char(')');
}

void PredicateIn::writeOwnFields(DescriptionWriter& writer) const
{
    writer.boolean(isNot_).boolean(includeEmptyString()).text(listField());
}

void PredicateIn::readOwnFields(DescriptionReader& reader)
{
    isNot_ = reader.boolean();
    setIncludeEmptyString(reader.boolean());
    addListField(reader.text());
}

bool PredicateIn::setOwnNamed(const QString& name, const QVariant& value)
{
    if (name == QLatin1String("isnot"))
        isNot_ = value.toBool();
    else if (name == QLatin1String("includeemptystring"))
        setIncludeEmptyString(value.toBool());
    else
        return false;
    return true;
}

QVariant PredicateIn::ownNamed(const QString& name) const
{
    if (name == QLatin1String("isnot"))
        return isNot_;
    if (name == QLatin1String("includeemptystring"))
        return includeEmptyString();
    return {};
}

PredicateQuantified::PredicateQuantified()
    : ValueListPredicate(PredicateTyp::PredicateQuantified, "PredicateQuantified", "RemoveValue")
{
}

QString PredicateQuantified::statement() const
{
    const QString elements = joinedElements();
    if (elements.isEmpty())
        return {};
    QString word;
    if (quantifier_ == PredicateQuantifierAll)
        word = QStringLiteral("ALL ");
    else if (quantifier_ == PredicateQuantifierSome)
        word = QStringLiteral("SOME ");
    // Comparison 2 with quantifier 1 gives " = SOME ( " before the elements. A number outside
    // either enumeration adds no text for its part.
    return comparisonOperatorText(comparison_) + word + QStringLiteral("( ") + elements + QLatin1Char(')');
}

void PredicateQuantified::writeOwnFields(DescriptionWriter& writer) const
{
    // Here the flag follows the list, whereas PredicateIn writes it before the list.
    writer.number(comparison_).number(quantifier_).text(listField()).boolean(includeEmptyString());
}

void PredicateQuantified::readOwnFields(DescriptionReader& reader)
{
    comparison_ = PredicateCompare(reader.number());
    quantifier_ = PredicateQuantifier(reader.number());
    addListField(reader.text());
    setIncludeEmptyString(reader.boolean());
}

bool PredicateQuantified::setOwnNamed(const QString& name, const QVariant& value)
{
    if (name == QLatin1String("comparison"))
        comparison_ = PredicateCompare(value.toInt());
    else if (name == QLatin1String("quantifier"))
        quantifier_ = PredicateQuantifier(value.toInt());
    else if (name == QLatin1String("includeemptystring"))
        setIncludeEmptyString(value.toBool());
    else
        return false;
    return true;
}

QVariant PredicateQuantified::ownNamed(const QString& name) const
{
    // The cast makes the QVariant hold a plain integer, the form setOwnNamed reads back with
    // toInt.
    if (name == QLatin1String("comparison"))
        return std::int32_t(comparison_);
    if (name == QLatin1String("quantifier"))
        return std::int32_t(quantifier_);
    if (name == QLatin1String("includeemptystring"))
        return includeEmptyString();
    return {};
}

}  // namespace TessaryMan
