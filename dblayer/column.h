#pragma once

#include "dblayer/enums.h"

#include <QString>

namespace TessaryDBL {

class Result;

// One column of a result set or of a table: its ODBC type beside the
// database's own data type and code type, the value of the current row, and
// the rendering of user input as an SQL literal for the column.
//
// Every literal is safe to put into a statement: quoted literals double their
// quotes, and a value that does not have the form of its type (a number, a
// Boolean, hexadecimal digits) is rendered as a quoted literal, so the server
// refuses it instead of reading it as SQL.
class Column {
public:
    QString colName() const { return colName_; }
    void setColName(const QString& name) { colName_ = name; }
    int odbcColType() const { return odbcColType_; }
    void setOdbcColType(int type) { odbcColType_ = type; }
    bool colDisplayVisible() const { return colDisplayVisible_; }
    void setColDisplayVisible(bool visible) { colDisplayVisible_ = visible; }
    int colDisplayWidth() const { return colDisplayWidth_; }
    void setColDisplayWidth(int width) { colDisplayWidth_ = width; }
    int colLength() const { return colLength_; }
    void setColLength(int length) { colLength_ = length; }
    short colDecimal() const { return colDecimal_; }
    void setColDecimal(short decimals) { colDecimal_ = decimals; }
    // Held as a truth value: any non-zero number reads back as -1.
    short colNullable() const { return colNullable_ ? -1 : 0; }
    void setColNullable(short nullable) { colNullable_ = nullable != 0; }
    QString colValue() const { return colValue_; }
    void setColValue(QString value) { colValue_ = std::move(value); }
    // The value from Latin-1 bytes or UTF-16 units, written into the string
    // the column holds when that is its own and large enough: a result read
    // row by row would otherwise make and free a string for every value.
    void setColValueLatin1(const char* bytes, qsizetype size);
    void setColValueUtf16(const char16_t* units, qsizetype size);
    bool colIsNull() const { return colIsNull_; }
    // The last read of this column failed: colValue holds nothing of it.
    bool colReadFailed() const { return colReadFailed_; }
    int brivaneColCodeType() const { return brivaneColCodeType_; }
    void setBrivaneColCodeType(int codeType) { brivaneColCodeType_ = codeType; }
    int brivaneColType() const { return brivaneColType_; }
    void setBrivaneColType(int type) { brivaneColType_ = type; }
    bool colIsKey() const { return colIsKey_; }
    void setColIsKey(bool key) { colIsKey_ = key; }
    bool colIsUpdatable() const { return colIsUpdatable_; }
    void setColIsUpdatable(bool updatable) { colIsUpdatable_ = updatable; }
    QString brivaneColTypeAsString() const;
    QString representationOfNullValue() const { return nullText_; }
    void setRepresentationOfNullValue(const QString& text) { nullText_ = text; }

    QString getFormattedValue(const QString& value) const;
    QString getCodeTypePrefix() const;
    QString getISONumber(const QString& currentNumber) const;
    // A date, time or time stamp as typed, in ISO form (see typedtemporal.h):
    // its era, offset, an hour of 24 and its fraction of a second (digit for
    // digit up to microseconds, never rounded) kept.
    QString getISODate(const QString& currentDate) const;
    QString getISOTime(const QString& currentTime) const;
    QString getISOTimeStamp(const QString& currentTimeStamp) const;
    void setThousandSeparator(const QString& separator) { thousandSeparator_ = separator; }
    void setDecimalSeparator(const QString& separator) { decimalSeparator_ = separator; }
    void setBrivaneColumnType(const QString& typeName);
    void setBrivaneColumnCodeType(const QString& codeTypeName);
    QString getBrivaneColumnCodeTypeASString() const;
    bool initODBCColTypeFromBrivaneTypes();
    QString getOdbcTypeFormattedValue(const QString& value) const;
    bool hasDefault() const { return hasDefault_; }
    void setHasDefault(bool hasDefault) { hasDefault_ = hasDefault; }
    QString colDefault() const { return colDefault_; }
    void setColDefault(const QString& text) { colDefault_ = text; }
    QString getFormattedValueForInsert(const QString& value) const;

private:
    friend class Result;
    void setColIsNull(bool isNull) { colIsNull_ = isNull; }
    void setColReadFailed(bool failed) { colReadFailed_ = failed; }

    // What a value becomes in SQL. Both type systems of a column map to one
    // kind, so every literal is built in one place.
    enum class LiteralKind { Text, Bytes, NullableText, Number, Date, Time, TimeStamp, Boolean, Untyped };
    LiteralKind brivaneLiteralKind() const;
    LiteralKind odbcLiteralKind() const;
    QString literal(LiteralKind kind, const QString& value) const;

    QString doubled(const QString& value) const;
    QString numberLiteral(const QString& value) const;
    QString plainLiteral(const QString& value) const;

    QString colName_;
    QString colDefault_;
    bool hasDefault_ = false;
    int odbcColType_ = 0;
    int brivaneColType_ = brivaneColTypeUnknown;
    int brivaneColCodeType_ = brivaneColCodeTypeUnknown;
    int colLength_ = 0;
    short colDecimal_ = 0;
    bool colNullable_ = false;
    QString colValue_;
    bool colIsNull_ = false;
    bool colReadFailed_ = false;
    bool colIsKey_ = false;
    bool colIsUpdatable_ = false;
    int colDisplayWidth_ = 0;
    bool colDisplayVisible_ = true;
    QString decimalSeparator_;
    QString thousandSeparator_;
    QString nullText_ = QStringLiteral("?");
};

}  // namespace TessaryDBL
