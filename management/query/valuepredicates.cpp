/*
 * Turns five kinds of column condition into SQL text and moves their fields in and out. In each
 * class statement() builds the text from the current fields, writeOwnFields() and readOwnFields()
 * exchange the fields by position, and setOwnNamed() and ownNamed() exchange them by exact,
 * case-sensitive name. No names are passed to the writer, so a class must read its fields in the
 * order it writes them.
 */
#include "management/query/valuepredicates.h"

namespace TessaryMan {

PredicateComp::PredicateComp() : ColumnPredicate(PredicateTyp::PredicateComparsion, "PredicateComp") {}

QString PredicateComp::statement() const
{
    const QString formatted = formattedPredicateValue(value_);
    // Without a formatted value there is no right-hand side, so the operator is left out as well.
    if (formatted.isEmpty())
        return {};
    return comparisonOperatorText(comparison_) + formatted;
}

void PredicateComp::writeOwnFields(DescriptionWriter& writer) const
{
    writer.number(comparison_).text(value_);
}

void PredicateComp::readOwnFields(DescriptionReader& reader)
{
    comparison_ = PredicateCompare(reader.number());
    value_ = reader.text();
}

// A name this class does not own changes nothing and returns false; the other classes here do the
// same.
bool PredicateComp::setOwnNamed(const QString& name, const QVariant& value)
{
    if (name == QLatin1String("comparison"))
        comparison_ = PredicateCompare(value.toInt());
    else if (name == QLatin1String("value"))
        value_ = value.toString();
    else
        return false;
    return true;
}

QVariant PredicateComp::ownNamed(const QString& name) const
{
    // Handed out as a plain number, the form setOwnNamed() takes back with toInt().
    if (name == QLatin1String("comparison"))
        return std::int32_t(comparison_);
    if (name == QLatin1String("value"))
        return value_;
    // An unknown name gives an invalid QVariant, which a caller can tell from a valid one holding
    // an empty value_.
    return {};
}

PredicateDefault::PredicateDefault() : ColumnPredicate(PredicateTyp::PredicateDefault, "PredicateDefault") {}

QString PredicateDefault::statement() const
{
    // DEFAULT is an SQL keyword, so it is added directly and does not pass through
    // formattedPredicateValue() as a value would.
    return comparisonOperatorText(comparison_) + QStringLiteral("DEFAULT");
}

void PredicateDefault::writeOwnFields(DescriptionWriter& writer) const
{
    writer.number(comparison_);
}

void PredicateDefault::readOwnFields(DescriptionReader& reader)
{
    comparison_ = PredicateCompare(reader.number());
}

bool PredicateDefault::setOwnNamed(const QString& name, const QVariant& value)
{
    if (name != QLatin1String("comparison"))
        return false;
    comparison_ = PredicateCompare(value.toInt());
    return true;
}

QVariant PredicateDefault::ownNamed(const QString& name) const
{
    return name == QLatin1String("comparison") ? QVariant(std::int32_t(comparison_)) : QVariant();
}

PredicateBetween::PredicateBetween() : ColumnPredicate(PredicateTyp::PredicateBetween, "PredicateBetween") {}

QString PredicateBetween::statement() const
{
    return (isNot_ ? QStringLiteral(" NOT BETWEEN ") : QStringLiteral(" BETWEEN ")) + formattedPredicateValue(value1_) +
           QStringLiteral(" AND ") + formattedPredicateValue(value2_);
}

void PredicateBetween::writeOwnFields(DescriptionWriter& writer) const
{
    // value1_ goes before value2_; exchanging them on one side only would swap the ends of the
    // range on reading.
    writer.boolean(isNot_).text(value1_).text(value2_);
}

void PredicateBetween::readOwnFields(DescriptionReader& reader)
{
    isNot_ = reader.boolean();
    value1_ = reader.text();
    value2_ = reader.text();
}

bool PredicateBetween::setOwnNamed(const QString& name, const QVariant& value)
{
    if (name == QLatin1String("isnot"))
        isNot_ = value.toBool();
    else if (name == QLatin1String("value1"))
        value1_ = value.toString();
    else if (name == QLatin1String("value2"))
        value2_ = value.toString();
    else
        return false;
    return true;
}

QVariant PredicateBetween::ownNamed(const QString& name) const
{
    if (name == QLatin1String("isnot"))
        return isNot_;
    if (name == QLatin1String("value1"))
        return value1_;
    if (name == QLatin1String("value2"))
        return value2_;
    return {};
}

PredicateBool::PredicateBool() : ColumnPredicate(PredicateTyp::PredicateBool, "PredicateBool") {}

QString PredicateBool::statement() const
{
    // The two flags give four texts. IS NOT TRUE differs from IS FALSE: in SQL a NULL passes the
    // first and fails the second.
    return (isNot_ ? QStringLiteral("IS NOT ") : QStringLiteral("IS ")) +
           (value_ ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
}

void PredicateBool::writeOwnFields(DescriptionWriter& writer) const
{
    // Both fields are booleans, so a swapped order would go unnoticed: IS NOT FALSE would come
    // back as IS TRUE.
    writer.boolean(isNot_).boolean(value_);
}

void PredicateBool::readOwnFields(DescriptionReader& reader)
{
    isNot_ = reader.boolean();
    value_ = reader.boolean();
}

bool PredicateBool::setOwnNamed(const QString& name, const QVariant& value)
{
    if (name == QLatin1String("isnot"))
        isNot_ = value.toBool();
    else if (name == QLatin1String("value"))
        value_ = value.toBool();
    else
        return false;
    return true;
}

QVariant PredicateBool::ownNamed(const QString& name) const
{
    if (name == QLatin1String("isnot"))
        return isNot_;
    if (name == QLatin1String("value"))
        return value_;
    return {};
}

PredicateNull::PredicateNull() : ColumnPredicate(PredicateTyp::PredicateNull, "PredicateNull") {}

QString PredicateNull::statement() const
{
    // In SQL a comparison with = NULL is never true, so the test needs IS.
    return isNot_ ? QStringLiteral(" IS NOT NULL") : QStringLiteral(" IS NULL");
}

void PredicateNull::writeOwnFields(DescriptionWriter& writer) const
{
    writer.boolean(isNot_);
}

void PredicateNull::readOwnFields(DescriptionReader& reader)
{
    isNot_ = reader.boolean();
}

bool PredicateNull::setOwnNamed(const QString& name, const QVariant& value)
{
    if (name != QLatin1String("isnot"))
        return false;
    isNot_ = value.toBool();
    return true;
}

QVariant PredicateNull::ownNamed(const QString& name) const
{
    // Wrapping the flag in QVariant gives both branches one type, and keeps a known false apart
    // from an unknown name.
    return name == QLatin1String("isnot") ? QVariant(isNot_) : QVariant();
}

}  // namespace TessaryMan
