/*
 * Works out what a column definition means in PostgreSQL: its type, its default, and whether a
 * change of type may alter stored values. postgresType() reads the data type and dimension, and
 * defaultSql() checks the default text against the data type. incompleteCell() runs both to name
 * the first faulty cell, and isWritable() relies on it. typeChangeAltersValues() compares the
 * digits that numericDigits() derives from the PostgreSQL type, and falls back on type families
 * for other pairs. Data types are matched in their exact spelling, so names from elsewhere have to
 * pass through normaliseDataType() first.
 */
#include "platform/plinthos/columnsql.h"

#include "platform/sqldialect/sqltokens.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <array>
#include <limits>

namespace Plinthos {

namespace {

// The spelling matters: isKnownType() compares it exactly, while normaliseDataType() accepts any
// case and returns the entry as it stands here.
constexpr std::array<const char*, 11> typeNames = {"Char",    "Varchar", "Integer", "Smallint", "Float", "Fixed",
                                                   "Boolean", "Date",    "Time",    "Timestamp", "Long"};

// The largest length PostgreSQL takes for character(n) and varchar(n), and
// the largest numeric precision.
constexpr int maxCharacterLength = 10485760;
// Also the upper limit for the scale, which postgresType() further holds to at most the precision.
constexpr int maxPrecision = 1000;

bool isKnownType(const QString& type)
{
    return std::any_of(typeNames.begin(), typeNames.end(), [&](const char* known) { return type == QLatin1String(known); });
}

std::optional<int> positiveNumber(const QString& text, int upTo)
{
    // Eight digits at most keep toInt() within range, 99999999 being the largest. Signs, blanks
    // and empty text do not match.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,8}$"));
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    const int value = text.toInt();
    if (value < 1 || value > upTo)
        return std::nullopt;
    return value;
}

// True for BYTE columns as well; where text and bytes differ, the caller asks isByte() too.
bool isCharacterType(const QString& type)
{
    return type == u"Char" || type == u"Varchar" || type == u"Long";
}

bool isNumericType(const QString& type)
{
    return type == u"Integer" || type == u"Smallint" || type == u"Fixed" || type == u"Float";
}

// The value of a literal written in quotes ('it''s'), or nullopt for any
// other text.
std::optional<QString> quotedValue(const QString& text)
{
    // Quotes inside must come in pairs, so 'a' || 'b' is not taken for one literal, while 'it''s'
    // yields it's.
    static const QRegularExpression literal(QStringLiteral("^'((?:[^']|'')*)'$"),
                                            QRegularExpression::DotMatchesEverythingOption);
    const auto match = literal.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).replace(QStringLiteral("''"), QStringLiteral("'"));
}

// Long has no length and gives nullopt, which dropsBlanks() reads as no limit.
std::optional<int> characterLength(const Column& column)
{
    if (column.dataType != u"Char" && column.dataType != u"Varchar")
        return std::nullopt;
    return positiveNumber(column.dimension.trimmed(), maxCharacterLength);
}

// The decimal digits a numeric type keeps after the point and in all, and
// whether it keeps them only approximately (a binary float).
struct Digits {
    int fraction;
    int significant;
    bool approximate;
};
// Compares as greater than any digit count that a dimension can give.
constexpr int unlimited = std::numeric_limits<int>::max();

std::optional<Digits> numericDigits(const Column& column)
{
    // Starts from the PostgreSQL type, so the defaults and limits of a dimension are settled in
    // one place. Types that are not numeric match none of the cases below and end as nullopt.
    const auto type = postgresType(column);
    if (!type)
        return std::nullopt;
    if (*type == u"smallint")
        return Digits{0, 5, false};
    if (*type == u"integer")
        return Digits{0, 10, false};
    // A binary float has an exponent, so its decimals have no fixed limit; what bounds it is the
    // number of significant digits sure to survive, 6 here and 15 for double precision.
    if (*type == u"real")
        return Digits{unlimited, 6, true};
    if (*type == u"double precision")
        return Digits{unlimited, 15, true};
    if (*type == u"numeric")
        return Digits{unlimited, unlimited, false};
    static const QRegularExpression fixed(QStringLiteral("^numeric\\(([0-9]+),([0-9]+)\\)$"));
    const auto match = fixed.match(*type);
    if (!match.hasMatch())
        return std::nullopt;
    // The scale is the second capture, the precision the first: numeric(10,2) gives 2 decimals and
    // 10 digits in all.
    return Digits{match.captured(2).toInt(), match.captured(1).toInt(), false};
}

// The kinds of value that a type change through a cast turns into one
// another.
enum class TypeFamily { Number, Character, Binary, Boolean, Date, Time, Timestamp, Unknown };

TypeFamily typeFamily(const Column& column)
{
    const QString& type = column.dataType;
    if (isNumericType(type))
        return TypeFamily::Number;
    if (isCharacterType(type))
        return isByte(column) ? TypeFamily::Binary : TypeFamily::Character;
    if (type == u"Boolean")
        return TypeFamily::Boolean;
    if (type == u"Date")
        return TypeFamily::Date;
    if (type == u"Time")
        return TypeFamily::Time;
    if (type == u"Timestamp")
        return TypeFamily::Timestamp;
    return TypeFamily::Unknown;
}

// A character type that takes fewer characters drops the blanks beyond its
// length without refusing the value, and a Char's padding is gone in any
// other character type.
bool dropsBlanks(const Column& before, const Column& after)
{
    if (before.dataType == u"Char" && after.dataType != u"Char")
        return true;
    // A target without a length cannot cut anything. A source without one, such as Long, may
    // exceed any length, so it counts as longer.
    const auto to = characterLength(after);
    if (!to)
        return false;
    const auto from = characterLength(before);
    return !from || *to < *from;
}

}  // namespace

bool isByte(const Column& column)
{
    return column.codeType.compare(QLatin1String("BYTE"), Qt::CaseInsensitive) == 0;
}

NormalisedType normaliseDataType(const QString& name)
{
    QString words = name;
    // Empty brackets go before the words are split, so that "VARCHAR() UNICODE" becomes two words
    // and ends as Varchar with the code type UNICODE.
    words.remove(QStringLiteral("()"));
    QStringList parts = words.simplified().toUpper().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QString codeType;
    // Only a character type gives up its second word as a code type; "DOUBLE PRECISION" has to
    // stay whole for the comparison below.
    if (parts.size() == 2 && (parts[0] == u"CHAR" || parts[0] == u"VARCHAR" || parts[0] == u"LONG")
        && (parts[1] == u"UNICODE" || parts[1] == u"BYTE" || parts[1] == u"ASCII")) {
        codeType = parts.takeLast();
    }
    const QString base = parts.join(QLatin1Char(' '));
    if (base == u"DECIMAL")
        return {QStringLiteral("Fixed"), codeType};
    if (base == u"REAL" || base == u"DOUBLE PRECISION")
        return {QStringLiteral("Float"), codeType};
    for (const char* known : typeNames) {
        if (base.compare(QLatin1String(known), Qt::CaseInsensitive) == 0)
            return {QLatin1String(known), codeType};
    }
    return {name, QString()};
}

std::optional<QString> postgresType(const Column& column)
{
    const QString& type = column.dataType;
    const QString dimension = column.dimension.trimmed();
    if (type == u"Char" || type == u"Varchar") {
        const auto length = characterLength(column);
        // The length is checked before BYTE is, although bytea carries none: a BYTE column with an
        // unusable dimension is still incomplete.
        if (!length)
            return std::nullopt;
        if (isByte(column))
            return QStringLiteral("bytea");
        return QStringLiteral("%1(%2)").arg(type == u"Char" ? "character" : "character varying").arg(*length);
    }
    if (type == u"Long")
        return isByte(column) ? QStringLiteral("bytea") : QStringLiteral("text");
    if (type == u"Fixed") {
        // Splitting an empty dimension gives one empty part, so parts[0] exists in any case and is
        // then refused as a number.
        const QStringList parts = dimension.split(QLatin1Char(','));
        if (parts.size() > 2)
            return std::nullopt;
        const auto precision = positiveNumber(parts[0].trimmed(), maxPrecision);
        const QString scaleText = parts.size() == 2 ? parts[1].trimmed() : QStringLiteral("0");
        // positiveNumber() refuses 0, which is a valid scale, so "0" is handled apart. "10" thus
        // gives numeric(10,0), while "5,7" fails because the scale exceeds the precision.
        const auto scale = scaleText == u"0" ? std::optional<int>(0) : positiveNumber(scaleText, maxPrecision);
        if (!precision || !scale || *scale > *precision)
            return std::nullopt;
        return QStringLiteral("numeric(%1,%2)").arg(*precision).arg(*scale);
    }
    if (type == u"Float") {
        const auto precision = positiveNumber(dimension, 53);
        if (!precision)
            return std::nullopt;
        if (*precision <= 24)
            return QStringLiteral("real");
        // 38 lies within the range of double precision and is picked out as the one precision that
        // stands for an unbounded exact number.
        return *precision == 38 ? QStringLiteral("numeric") : QStringLiteral("double precision");
    }
    if (type == u"Integer")
        return QStringLiteral("integer");
    if (type == u"Smallint")
        return QStringLiteral("smallint");
    if (type == u"Boolean")
        return QStringLiteral("boolean");
    if (type == u"Date")
        return QStringLiteral("date");
    if (type == u"Time")
        return QStringLiteral("time");
    if (type == u"Timestamp")
        return QStringLiteral("timestamp");
    return std::nullopt;
}

DefaultSql defaultSql(const Column& column)
{
    // The key words below are matched in capitals and before any literal is considered. To get the
    // word itself as a character default it must be in quotes: USER is the current user, 'USER'
    // the text.
    const QString& value = column.defaultValue;
    const QString& type = column.dataType;
    const bool character = isCharacterType(type) && !isByte(column);
    const auto expression = [](const QString& sql) { return DefaultSql{DefaultSql::Expression, sql}; };
    const DefaultSql invalid{DefaultSql::Invalid, {}};
    if (value.isEmpty())
        return {};
    // A catalog's serial may sit on any integer type; a new one is an
    // identity column, which PostgreSQL gives to its integer types only.
    if (value == u"SERIAL")
        return type == u"Integer" || type == u"Smallint" || column.alterType == alterTypeRead
                   ? DefaultSql{DefaultSql::Identity, {}}
                   : invalid;
    if (value == u"USER")
        return character ? expression(QStringLiteral("CURRENT_USER")) : invalid;
    if (value == u"DATE")
        return character || type == u"Date" ? expression(QStringLiteral("CURRENT_DATE")) : invalid;
    if (value == u"TIME")
        return character || type == u"Time" ? expression(QStringLiteral("LOCALTIME")) : invalid;
    if (value == u"TIMESTAMP")
        return character || type == u"Timestamp" ? expression(QStringLiteral("LOCALTIMESTAMP")) : invalid;
    if (value == u"STAMP") {
        if (isByte(column) && isCharacterType(type))
            return expression(QStringLiteral("domain.stamp()"));
        // Long has no length and is refused here along with lengths below 8. A Char(16) gets the
        // counter's hex digits padded with zeros to 16 places.
        const auto length = character ? characterLength(column) : std::nullopt;
        if (!length || *length < 8)
            return invalid;
        return expression(
            QStringLiteral("lpad(to_hex(nextval('domain.stamp_sequence')), %1, '0')").arg(*length));
    }
    if (isNumericType(type)) {
        // Accepts "5.", ".5" and "-1e3" but not "." or "1,5". Whether the number fits the column's
        // type is not checked.
        static const QRegularExpression number(QStringLiteral("^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
        return number.match(value).hasMatch() ? expression(value) : invalid;
    }
    if (type == u"Boolean") {
        const QString word = value.toUpper();
        return word == u"TRUE" || word == u"FALSE" ? expression(word) : invalid;
    }
    // Outer quotes are taken off before the text is quoted anew; otherwise they would become part
    // of the value.
    if (isCharacterType(type) || type == u"Date" || type == u"Time" || type == u"Timestamp")
        return expression(SqlDialect::quoteLiteralForScript(quotedValue(value).value_or(value)));
    return invalid;
}

bool typeChangeAltersValues(const Column& before, const Column& after)
{
    // Fixed(10,2) to Integer is a change since 0 < 2 decimals, and Integer to Float(24) is one
    // since a real keeps 6 of 10 digits. Integer to Smallint is none: a number that is too large
    // is refused, not altered.
    const auto from = numericDigits(before);
    const auto to = numericDigits(after);
    // A binary float cast to an exact number keeps only 15 significant digits
    // (6 of a real): 0.30000000000000004 becomes 0.3.
    if (from && to)
        return to->fraction < from->fraction || (to->approximate && to->significant < from->significant)
               || (from->approximate && !to->approximate);
    const TypeFamily source = typeFamily(before);
    const TypeFamily target = typeFamily(after);
    // A date is the time stamp of its midnight.
    if (source == TypeFamily::Date && target == TypeFamily::Timestamp)
        return false;
    if (source == TypeFamily::Character && target == TypeFamily::Character)
        return dropsBlanks(before, after);
    // The text of a number, a truth value, a date or a time is that value;
    // a byte value's is its escaped form.
    if (target == TypeFamily::Character)
        return source == TypeFamily::Binary;
    // Text targets are settled above, so a differing family decides: Timestamp to Date is a
    // change, BYTE to BYTE is not.
    return source != target;
}

std::optional<ColumnCell> incompleteCell(const Column& column)
{
    if (column.name.isEmpty())
        return cellName;
    // Has to come before the dimension: postgresType() also gives nullopt for an unknown type, and
    // the wrong cell would be named.
    if (!isKnownType(column.dataType))
        return cellDataType;
    if (!postgresType(column))
        return cellDimension;
    if (defaultSql(column).kind == DefaultSql::Invalid)
        return cellDefault;
    return std::nullopt;
}

bool isWritable(const Column& column)
{
    // An empty column would be reported with its name cell missing, so emptiness is tested first.
    return !column.isEmpty() && !incompleteCell(column);
}

// Weaker than isWritable(): neither the dimension nor the default is looked at.
bool isValid(const Column& column)
{
    return !column.name.isEmpty() && isKnownType(column.dataType);
}

}  // namespace Plinthos
