/*
 * Writes and reads the text that describes a table box, and builds from it the texts for the box's
 * column rows and the name the box goes by. split() takes the fields off the front in the order
 * joined() writes them, so the two must change together. The column texts begin with joined() and
 * follow the same order.
 */
#include "controls/query/visualquery/qtableinfo.h"

#include "management/session/dragpayloads.h"
#include "management/session/numbers.h"
#include "util/functions.h"

namespace TessaryQCon {

namespace {

QString separator()
{
    return TessaryUtil::Functions::getTokenSeperator(TessaryUtil::kxlObjectLevel5);
}

// Takes the next field off the front of `text`, so the order of the calls decides which field each
// one reads.
std::int32_t takeNumber(QString& text)
{
    QString token;
    TessaryUtil::Functions::getNextToken(text, token, separator());
    return TessaryMan::Numbers::wholeNumber(token).value_or(0);
}

}  // namespace

std::optional<QTableInfo> QTableInfo::split(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    QString rest = text;
    QTableInfo info;
    info.owner = TessaryMan::takeQuotedDragField(rest);
    info.table = TessaryMan::takeQuotedDragField(rest);
    info.kind = takeNumber(rest);
    info.tableNumber = takeNumber(rest);
    info.occurrence = takeNumber(rest);
    return info;
}

QString QTableInfo::joined() const
{
    const QString quote = QStringLiteral("\"");
    return quote + owner + quote + separator() + quote + table + quote + separator() + QString::number(kind)
           + separator() + QString::number(tableNumber) + separator() + QString::number(occurrence);
}

QString QTableInfo::columnInfo(const QString& column, std::int32_t columnType, std::int32_t codeType) const
{
    return rowKey(column) + separator() + QString::number(columnType) + separator() + QString::number(codeType);
}

QString QTableInfo::starColumnInfo() const
{
    return joined() + separator() + QStringLiteral("*") + separator() + QStringLiteral("0*") + separator()
           + QStringLiteral("0");
}

QString QTableInfo::rowKey(const QString& column) const
{
    return joined() + separator() + QLatin1Char('"') + column + QLatin1Char('"');
}

QString QTableInfo::caption() const
{
    // Occurrence 3 of table T of owner A gives A.T_2; occurrences 0 and 1 both give A.T.
    QString text = owner + QLatin1Char('.') + table;
    if (occurrence >= 2)
        text += QLatin1Char('_') + QString::number(occurrence - 1);
    return text;
}

QString QTableInfo::referenceName() const
{
    return occurrence >= 2 ? caption() : QString();
}

}  // namespace TessaryQCon
