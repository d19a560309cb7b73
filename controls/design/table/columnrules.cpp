/*
 * Checks the dimension typed for a column, compares column names and works out the size a column
 * counts with. checkDimension strips the underscores and picks the check by data type; the result
 * carries a verdict, the text to keep and, on refusal, a message. Numbers are read by their
 * leading digits, in the checks as in columnSize. Nothing is stored here, so the calls need no
 * order.
 */
#include "controls/design/table/columnrules.h"

namespace TessaryCDCon::ColumnRules {

namespace {

const QString tooLarge = QStringLiteral("The entered dimension value exceeds the valid range.\n\n");

// The number the leading digits of a text make; 0 without any.
int leadingNumber(const QString& text)
{
    long long value = 0;
    for (const QChar c : text) {
        if (!c.isDigit())
            break;
        // The cap keeps a long row of digits from overflowing; it lies far above the ranges
        // checked here, so such a text is still refused.
        value = std::min(value * 10 + c.digitValue(), 1'000'000'000LL);
    }
    return int(value);
}

DimensionCheck refused(const QString& text, const QString& message)
{
    return {false, text, message};
}

DimensionCheck checkFixed(const QString& t)
{
    const QString precisionMessage = tooLarge + QStringLiteral("Valid precision range:   1 ... 38\n") +
                                     QStringLiteral("Valid scale range:         0 ... precision");
    if (t == QLatin1String(","))
        return {true, t, {}};
    const qsizetype comma = t.indexOf(u',');
    // Only a comma with text behind it splits precision and scale: 10,2 passes, 3,5 fails as the
    // scale exceeds the precision, and 10, goes on below as plain 10.
    if (comma >= 0 && comma < t.size() - 1) {
        const int precision = leadingNumber(t.left(comma));
        const int scale = leadingNumber(t.mid(comma + 1));
        if (precision < 1 || precision > 38 || scale < 0 || scale > precision)
            return refused(t, precisionMessage);
        return {true, t, {}};
    }
    if (t.isEmpty())
        return {true, QString(), {}};
    QString withoutComma = t;
    withoutComma.remove(u',');
    const int precision = leadingNumber(withoutComma);
    if (precision < 1 || precision > 38)
        return refused(t, precisionMessage);
    return {true, withoutComma, {}};
}

DimensionCheck checkLength(const QString& t, int highest)
{
    // An empty dimension is accepted; 0 is not.
    if (t.isEmpty())
        return {true, QString(), {}};
    const int length = leadingNumber(t);
    if (length < 1 || length > highest)
        return refused(t, tooLarge + QStringLiteral("Valid range:   1 ... %1").arg(highest));
    return {true, t, {}};
}

}  // namespace

DimensionCheck checkDimension(const QString& dataType, const QString& typed)
{
    QString t = typed;
    t.remove(u'_');
    if (dataType == QLatin1String("Char") || dataType == QLatin1String("Varchar"))
        return checkLength(t, 8000);
    if (dataType == QLatin1String("Float"))
        return checkLength(t, 64);
    if (dataType == QLatin1String("Fixed"))
        return checkFixed(t);
    // Other types have no range to check and get their text back unchanged, underscores included.
    return {true, typed, {}};
}

bool nameTaken(const QString& name, const QStringList& otherNames)
{
    return otherNames.contains(name, Qt::CaseSensitive);
}

// Examples: Varchar 50 gives 51, Integer 11 % 2 + 2 = 3, Smallint 6 % 2 + 2 = 2.
int columnSize(const QString& dataType, const QString& dim)
{
    // The numeric sizes take the remainder, not the quotient, of p + 1 by
    // 2: always 2 or 3, as the key length has always been counted.
    auto numeric = [](int p) { return (p + 1) % 2 + 2; };
    // An empty dimension counts as 1; for 10,2 only the precision 10 is used.
    const int value = dim.isEmpty() ? 1 : leadingNumber(dim);
    if (dataType == QLatin1String("Date") || dataType == QLatin1String("Time") || dataType == QLatin1String("Long"))
        return 9;
    if (dataType == QLatin1String("Timestamp"))
        return 21;
    if (dataType == QLatin1String("Char") || dataType == QLatin1String("Varchar"))
        return value + 1;
    if (dataType == QLatin1String("Boolean"))
        return numeric(1);
    if (dataType == QLatin1String("Integer"))
        return numeric(10);
    if (dataType == QLatin1String("Smallint"))
        return numeric(5);
    if (dataType == QLatin1String("Fixed") || dataType == QLatin1String("Float"))
        return numeric(value);
    return numeric(0);
}

}  // namespace TessaryCDCon::ColumnRules
