/*
 * Renders typed text as SQL literals and keeps the type codes and current value of a column.
 * getFormattedValue picks a literal kind from the database's own type, getOdbcTypeFormattedValue
 * from the ODBC type, and both end in literal(), which decides between quoted text, a bare word or
 * number, and NULL. getFormattedValueForInsert settles null, empty and blank input itself and
 * passes the rest on. initODBCColTypeFromBrivaneTypes derives the ODBC type from the type and code
 * type, so those have to be set first.
 */
#include "dblayer/column.h"

#include "dblayer/typedtemporal.h"
#include "util/functions.h"

#include <QRegularExpression>

#include <algorithm>

namespace TessaryDBL {

namespace {

// This pattern decides what may enter a statement without quotes, so loosening it weakens every
// number literal. It takes "12.", ".5" and "-1.5e3" with white space around them, and refuses an
// empty text, a lone "." and "1,5".
bool isNumber(const QString& text)
{
    static const QRegularExpression number(
        QStringLiteral(R"(^\s*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?\s*$)"));
    return number.match(text).hasMatch();
}

// The test ignores case and outer blanks; callers trim the original text themselves and keep its
// case.
bool isBooleanWord(const QString& text)
{
    const QString word = text.trimmed().toUpper();
    return word == QLatin1String("TRUE") || word == QLatin1String("FALSE") || word == QLatin1String("1")
           || word == QLatin1String("0");
}

bool isCharacterOdbcType(int type)
{
    return type == odbcColTypeChar || type == odbcColTypeVarChar || type == odbcColTypeLongVarChar
           || type == odbcColTypeWChar || type == odbcColTypeWVarChar || type == odbcColTypeWLongVarChar;
}

bool isBinaryOdbcType(int type)
{
    return type == odbcColTypeBinary || type == odbcColTypeVarBinary || type == odbcColTypeLongVarBinary;
}

bool isNumericOdbcType(int type)
{
    // The range test relies on the numeric order of the ODBC type codes; big and tiny integers are
    // named apart from it.
    return (type >= odbcColTypeNumeric && type <= odbcColTypeDouble) || type == odbcColTypeBigInt
           || type == odbcColTypeTinyInt;
}

}  // namespace

QString Column::doubled(const QString& value) const
{
    return TessaryUtil::Functions::convertStringForCharCol(value, true);
}

QString Column::plainLiteral(const QString& value) const
{
    return QLatin1Char('\'') + doubled(value) + QLatin1Char('\'');
}

QString Column::numberLiteral(const QString& value) const
{
    const QString iso = getISONumber(value);
    // Separators are resolved before the test, but a text that fails it is quoted as the user
    // typed it, not as converted. With "." for thousands and "," for decimals, "1.234,5" becomes
    // 1234.5, while "12abc" becomes '12abc'.
    return isNumber(iso) ? iso.trimmed() : plainLiteral(value);
}

QString Column::getCodeTypePrefix() const
{
    return brivaneColCodeType_ == brivaneColCodeTypeBYTE ? QStringLiteral("X") : QString();
}

Column::LiteralKind Column::brivaneLiteralKind() const
{
    switch (brivaneColType_) {
    case brivaneColTypeChar:
    case brivaneColTypeVarChar:
        return brivaneColCodeType_ == brivaneColCodeTypeBYTE ? LiteralKind::Bytes : LiteralKind::Text;
    case brivaneColTypeLong:
    case brivaneColTypeLongFile:
        // Long columns differ from character ones here: an empty value or the null text gives NULL
        // instead of a quoted string.
        return LiteralKind::NullableText;
    case brivaneColTypeFixed:
    case brivaneColTypeFloat:
    case brivaneColTypeInt:
    case brivaneColTypeSmallInt:
        return LiteralKind::Number;
    case brivaneColTypeDate:
        return LiteralKind::Date;
    case brivaneColTypeTime:
        return LiteralKind::Time;
    case brivaneColTypeTimeStamp:
        return LiteralKind::TimeStamp;
    case brivaneColTypeBoolean:
        return LiteralKind::Boolean;
    default:
        return LiteralKind::Untyped;
    }
}

Column::LiteralKind Column::odbcLiteralKind() const
{
    // The three groups are tested first and the switch handles the single codes left over. Long
    // character types count as Text on this route, so an empty value gives '' and not NULL.
    if (isCharacterOdbcType(odbcColType_))
        return LiteralKind::Text;
    if (isBinaryOdbcType(odbcColType_))
        return LiteralKind::Bytes;
    if (isNumericOdbcType(odbcColType_))
        return LiteralKind::Number;
    switch (odbcColType_) {
    case odbcColTypeDate:
        return LiteralKind::Date;
    case odbcColTypeTime:
        return LiteralKind::Time;
    case odbcColTypeTimeStamp:
        return LiteralKind::TimeStamp;
    case odbcColTypeBit:
        return LiteralKind::Boolean;
    default:
        return LiteralKind::Untyped;
    }
}

QString Column::literal(LiteralKind kind, const QString& value) const
{
    // Text and Bytes return before the null test below. An empty value is therefore a real empty
    // string for them, and the null text is taken literally: with the default "?", a character
    // column gets '?'.
    switch (kind) {
    case LiteralKind::Text:
        return plainLiteral(value);
    case LiteralKind::Bytes:
        // Quotes doubled also behind the byte prefix: the server refuses
        // anything but hexadecimal digits there.
        return QLatin1Char('X') + plainLiteral(value);
    default:
        break;
    }
    // The remaining kinds have no empty value, so empty input and the null text both mean NULL.
    if (value.isEmpty() || value == nullText_)
        return QStringLiteral("NULL");
    switch (kind) {
    case LiteralKind::NullableText:
        return plainLiteral(value);
    case LiteralKind::Number:
        return numberLiteral(value);
    case LiteralKind::Date:
        return plainLiteral(getISODate(value));
    case LiteralKind::Time:
        return plainLiteral(getISOTime(value));
    case LiteralKind::TimeStamp:
        return plainLiteral(getISOTimeStamp(value));
    case LiteralKind::Boolean:
        // " true " becomes a bare true, while "yes" becomes 'yes' and is left to the server to
        // judge.
        return isBooleanWord(value) ? value.trimmed() : plainLiteral(value);
    default:
        // With no known type, only plain numbers and Boolean words go bare. The column's
        // separators are not applied here, so "1,5" is quoted even where the comma is the decimal
        // separator.
        return isNumber(value) || isBooleanWord(value) ? value.trimmed() : plainLiteral(value);
    }
}

QString Column::getFormattedValue(const QString& value) const
{
    return literal(brivaneLiteralKind(), value);
}

QString Column::getFormattedValueForInsert(const QString& value) const
{
    const QString nullOrDefault = hasDefault_ ? QStringLiteral(" DEFAULT ") : QStringLiteral(" NULL ");
    // The null text is tested before the empty value, so a user can ask for NULL in a column that
    // has a default. If the null text is itself empty, empty input also gives NULL and not
    // DEFAULT.
    if (value == nullText_)
        return QStringLiteral(" NULL ");
    if (value.isEmpty())
        return nullOrDefault;
    // The value is not empty here, so this means blanks only. Character columns keep them as data,
    // and no quote needs doubling; for other types they count as no input and give DEFAULT or
    // NULL.
    if (value.count(QLatin1Char(' ')) == value.size()) {
        if (brivaneColType_ == brivaneColTypeChar || brivaneColType_ == brivaneColTypeVarChar)
            return getCodeTypePrefix() + QLatin1Char('\'') + value + QStringLiteral("' ");
        return nullOrDefault;
    }
    return getFormattedValue(value);
}

QString Column::getOdbcTypeFormattedValue(const QString& value) const
{
    return literal(odbcLiteralKind(), value);
}

QString Column::getISONumber(const QString& currentNumber) const
{
    QString text = currentNumber;
    qsizetype start = -1;
    // Only the first decimal separator is turned into a point; an empty separator leaves the text
    // without one.
    const qsizetype decimalAt = decimalSeparator_.isEmpty() ? -1 : text.indexOf(decimalSeparator_);
    if (decimalAt >= 0) {
        text = text.left(decimalAt) + QLatin1Char('.') + text.mid(decimalAt + decimalSeparator_.size());
        start = decimalAt - 4;  // where a separator three digits left of the point stands
    } else {
        start = text.size() - 4;
    }
    if (thousandSeparator_.isEmpty())
        return text;
    // Walks leftwards in steps of four, three digits and a separator. Removing at start moves only
    // what lies to its right, so the next place is still four to the left. For "1,234,567.89"
    // start is 5, then 1, then -3, which leaves "1234567.89". A separator in a wrong place ends
    // the walk: "12,34" stays as it is, fails isNumber and gets quoted.
    while (start >= 0 && text.mid(start, thousandSeparator_.size()) == thousandSeparator_) {
        text.remove(start, thousandSeparator_.size());
        start -= 4;
    }
    return text;
}

QString Column::getISODate(const QString& currentDate) const
{
    return TypedTemporal::isoDate(currentDate);
}

QString Column::getISOTime(const QString& currentTime) const
{
    return TypedTemporal::isoTime(currentTime);
}

QString Column::getISOTimeStamp(const QString& currentTimeStamp) const
{
    return TypedTemporal::isoTimeStamp(currentTimeStamp);
}

void Column::setBrivaneColumnType(const QString& typeName)
{
    // Type names match in any case, unlike the code type names in setBrivaneColumnCodeType, which
    // must be in capitals.
    const QString name = typeName.toUpper();
    static const QList<std::pair<QStringList, int>> names = {
        {{"CHAR"}, brivaneColTypeChar},
        {{"VARCHAR"}, brivaneColTypeVarChar},
        {{"LONG"}, brivaneColTypeLong},
        {{"BOOLEAN"}, brivaneColTypeBoolean},
        {{"FIXED"}, brivaneColTypeFixed},
        {{"FLOAT", "DECIMAL", "REAL", "NUMERIC"}, brivaneColTypeFloat},
        {{"INT", "INTEGER"}, brivaneColTypeInt},
        {{"SMALLINT", "SMALLINTEGER"}, brivaneColTypeSmallInt},
        {{"DATE"}, brivaneColTypeDate},
        {{"TIME"}, brivaneColTypeTime},
        {{"TIMESTAMP"}, brivaneColTypeTimeStamp},
        {{"LONGFILE"}, brivaneColTypeLongFile},
    };
    // Reset first, so that a name not in the table does not leave the previous type in force.
    brivaneColType_ = brivaneColTypeUnknown;
    for (const auto& [spellings, type] : names) {
        if (spellings.contains(name)) {
            brivaneColType_ = type;
            return;
        }
    }
}

void Column::setBrivaneColumnCodeType(const QString& codeTypeName)
{
    if (codeTypeName == QLatin1String("ASCII"))
        brivaneColCodeType_ = brivaneColCodeTypeASCII;
    else if (codeTypeName == QLatin1String("BYTE"))
        brivaneColCodeType_ = brivaneColCodeTypeBYTE;
    else if (codeTypeName == QLatin1String("EBCDIC"))
        brivaneColCodeType_ = brivaneColCodeTypeEBCDIC;
    else if (codeTypeName == QLatin1String("UNICODE"))
        brivaneColCodeType_ = brivaneColCodeTypeUNICODE;
    else
        brivaneColCodeType_ = brivaneColCodeTypeUnknown;
}

namespace {

// Whether the held string can take `size` characters without a new one.
bool reusable(const QString& held, qsizetype size)
{
    // A string still shared with a copy, such as one returned by colValue, must not be written in
    // place: resizing it would first copy the old text into a new string. Such a string is
    // replaced instead.
    return held.isDetached() && held.capacity() >= size;
}

}  // namespace

void Column::setColValueLatin1(const char* bytes, qsizetype size)
{
    if (!reusable(colValue_, size)) {
        colValue_ = QString::fromLatin1(bytes, size);
        return;
    }
    colValue_.resize(size);
    // Latin-1 codes equal the first 256 UTF-16 units, so widening each byte is the whole
    // conversion. It goes through uchar because char may be signed: byte 0xE9 would otherwise
    // become 0xFFE9 instead of 0x00E9.
    std::copy(reinterpret_cast<const uchar*>(bytes), reinterpret_cast<const uchar*>(bytes) + size,
              reinterpret_cast<char16_t*>(colValue_.data()));
}

void Column::setColValueUtf16(const char16_t* units, qsizetype size)
{
    if (!reusable(colValue_, size)) {
        colValue_ = QString::fromUtf16(units, size);
        return;
    }
    // The size counts UTF-16 units, so a surrogate pair takes two. It fits the capacity checked
    // above, so nothing is allocated.
    colValue_.resize(size);
    std::copy(units, units + size, reinterpret_cast<char16_t*>(colValue_.data()));
}

QString Column::brivaneColTypeAsString() const
{
    // The list is indexed by the type code, so its order must follow the codes in enums.h; a code
    // outside it gets the first name.
    static const QStringList names = {"Unkown", "Char",  "VarChar", "Long", "Boolean",   "Fixed",   "Float",
                                      "Int",    "SmallInt", "Date", "Time", "TimeStamp", "LongFile"};
    return brivaneColType_ >= 0 && brivaneColType_ < names.size() ? names.at(brivaneColType_) : names.first();
}

QString Column::getBrivaneColumnCodeTypeASString() const
{
    switch (brivaneColCodeType_) {
    case brivaneColCodeTypeASCII:
        return QStringLiteral("Ascii");
    case brivaneColCodeTypeBYTE:
        return QStringLiteral("Byte");
    case brivaneColCodeTypeEBCDIC:
        return QStringLiteral("Ebcdic");
    case brivaneColCodeTypeUNICODE:
        return QStringLiteral("Unicode");
    default:
        return QString();
    }
}

bool Column::initODBCColTypeFromBrivaneTypes()
{
    // Picks among three ODBC types by code type; BYTE and EBCDIC share the binary one. With an
    // unknown code type it returns false and leaves the ODBC type as it was.
    auto byCodeType = [this](int ascii, int byteType, int unicode) {
        switch (brivaneColCodeType_) {
        case brivaneColCodeTypeASCII:
            odbcColType_ = ascii;
            return true;
        case brivaneColCodeTypeBYTE:
        case brivaneColCodeTypeEBCDIC:
            odbcColType_ = byteType;
            return true;
        case brivaneColCodeTypeUNICODE:
            odbcColType_ = unicode;
            return true;
        default:
            return false;
        }
    };
    auto set = [this](int type) {
        odbcColType_ = type;
        return true;
    };
    // Only character and long columns depend on the code type. The others map directly, and
    // LONGFILE is long binary whatever its code type. An unknown type changes nothing and returns
    // false.
    switch (brivaneColType_) {
    case brivaneColTypeChar:
        return byCodeType(odbcColTypeChar, odbcColTypeBinary, odbcColTypeWChar);
    case brivaneColTypeVarChar:
        return byCodeType(odbcColTypeVarChar, odbcColTypeVarBinary, odbcColTypeWVarChar);
    case brivaneColTypeLong:
        return byCodeType(odbcColTypeLongVarChar, odbcColTypeLongVarBinary, odbcColTypeWLongVarChar);
    case brivaneColTypeBoolean:
        return set(odbcColTypeBit);
    case brivaneColTypeFixed:
        return set(odbcColTypeDecimal);
    case brivaneColTypeFloat:
        return set(odbcColTypeFloat);
    case brivaneColTypeInt:
        return set(odbcColTypeInteger);
    case brivaneColTypeSmallInt:
        return set(odbcColTypeSmallInt);
    case brivaneColTypeDate:
        return set(odbcColTypeDate);
    case brivaneColTypeTime:
        return set(odbcColTypeTime);
    case brivaneColTypeTimeStamp:
        return set(odbcColTypeTimeStamp);
    case brivaneColTypeLongFile:
        return set(odbcColTypeLongVarBinary);
    default:
        return false;
    }
}

}  // namespace TessaryDBL
