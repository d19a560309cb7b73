/*
 * Renders the ORDER BY list and the row limit of a query and stores both as description texts. A
 * sort entry holds only a name and a direction; the list turns its entries into SQL, checking them
 * against the table's columns when these are known. Descriptions nest: the entries' fields end
 * with the level 6 separator, each entry with level 5 and the list's own fields with level 4, and
 * reading undoes the escaping in the opposite order. Names and bounds are checked or quoted when
 * the SQL is built, not when they are set, so the getters return them as given.
 */
#include "management/query/orderpredicates.h"

#include "management/session/fieldescape.h"
#include "management/session/reporter.h"
#include "util/functions.h"

#include <algorithm>

namespace TessaryMan {

using TessaryUtil::Functions;

namespace {

// Accepts only the ASCII digits, where QChar::isDigit would also take digits of other scripts.
// "10" and "007" pass; "-1", "1.5", " 5" and the empty text do not. Length is not limited.
bool isUnsignedNumber(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

}  // namespace

PredicateOrderCol::PredicateOrderCol() : Predicate(PredicateTyp::PredicateOrderCol, "PredicateOrderCol") {}

void PredicateOrderCol::writeFields(DescriptionWriter& writer) const
{
    writer.text(columnName_).number(direction_);
}

bool PredicateOrderCol::readFields(DescriptionReader& reader)
{
    columnName_ = reader.text();
    direction_ = PredicateOrderDirection(reader.number());
    return true;
}

bool PredicateOrderCol::setNamed(const QString& name, const QVariant& value)
{
    if (name == QLatin1String("columnname"))
        columnName_ = value.toString();
    else if (name == QLatin1String("direction"))
        direction_ = PredicateOrderDirection(value.toInt());
    else
        return false;
    return true;
}

QVariant PredicateOrderCol::named(const QString& name) const
{
    if (name == QLatin1String("columnname"))
        return columnName_;
    if (name == QLatin1String("direction"))
        return std::int32_t(direction_);
    return {};
}

PredicateOrderCols::PredicateOrderCols()
    : Predicate(PredicateTyp::PredicateOrderCols, "PredicateOrderCols", TessaryUtil::kxlObjectLevel4)
{
}

void PredicateOrderCols::addOrderColumn(std::shared_ptr<PredicateOrderCol> orderColumn)
{
    guarded(source(), "AddOrderColumn", [&] {
        if (!orderColumn)
            throw TessaryUtil::RuntimeError(TessaryUtil::ObjectRequired, QStringLiteral("Object required"));
        // The key is copied out before the pointer is moved. Written as one call, the order of
        // evaluating the arguments is open, and columnName could be called on an emptied pointer.
        const QString key = orderColumn->columnName();
        orderColumns_.add(key, std::move(orderColumn));
    });
}

void PredicateOrderCols::removeOrderColumn(const QString& orderColumnName)
{
    guarded(source(), "RemoveOrderColumn", [&] { orderColumns_.remove(orderColumnName); });
}

void PredicateOrderCols::freeOrderColumns()
{
    guarded(source(), "FreeOrderColumns", [&] {
        // Removes the first entry until none is left; the count is taken once, before the list
        // starts to shrink.
        for (int n = orderColumns_.count(); n > 0; --n)
            orderColumns_.remove(1);
    });
}

QString PredicateOrderCols::getPredicateAsStatement(bool) const
{
    return guarded(source(), "GetPredicateAsStatement", [&] {
        QStringList entries;
        for (const auto& entry : orderColumns_.values()) {
            QString name = entry->columnName();
            if (!tableColumns_.isEmpty()) {
                // Quoted identifiers can be case-sensitive, so the table's spelling replaces the
                // entry's: with a table column "Name", an entry "name" is written as "Name". An
                // entry without a match is skipped and the others still count.
                const auto match = std::find_if(tableColumns_.cbegin(), tableColumns_.cend(), [&](const QString& column) {
                    return column.compare(name, Qt::CaseInsensitive) == 0;
                });
                if (match == tableColumns_.cend())
                    continue;
                name = *match;
            }
            entries.append(Functions::quoteIdentifier(name) +
                           (entry->direction() == OrderAscending ? QStringLiteral(" ASC") : QStringLiteral(" DESC")));
        }
        // Tested after the filtering, so a list whose entries were all skipped gives no dangling
        // ORDER BY.
        if (entries.isEmpty())
            return QString();
        return QStringLiteral(" ORDER BY ") + entries.join(QStringLiteral(", "));
    });
}

void PredicateOrderCols::writeFields(DescriptionWriter& writer) const
{
    const QString entrySeparator = Functions::getTokenSeperator(TessaryUtil::kxlObjectLevel5);
    QString entries;
    for (const auto& entry : orderColumns_.values()) {
        QString text;
        // Throwing here leaves getDescription before it assigns its output, so the caller never
        // gets a list that lacks an entry.
        if (!entry->getDescription(text))
            throw TessaryUtil::RuntimeError(TessaryUtil::InvalidProcedureCall,
                                            QStringLiteral("Invalid procedure call or argument"));
        // The entry's text is escaped once more for the level 5 separator, on top of the escaping
        // inside it, so that the list can be split without looking into the entries.
        entries += FieldEscape::escaped(text, entrySeparator.front()) + entrySeparator;
    }
    writer.text(entries);
}

bool PredicateOrderCols::readFields(DescriptionReader& reader)
{
    const QString entrySeparator = Functions::getTokenSeperator(TessaryUtil::kxlObjectLevel5);
    QString entries = reader.text();
    QString piece;
    while (Functions::getNextToken(entries, piece, entrySeparator)) {
        auto entry = std::make_shared<PredicateOrderCol>();
        // Undoes only the entry level; setDescription then splits the fields and unescapes each of
        // them. An entry that cannot be read ends the loop, and those added before it stay in the
        // list.
        piece = FieldEscape::unescaped(piece, entrySeparator.front());
        if (!entry->setDescription(piece))
            return false;
        // A name listed already is refused and reported by addOrderColumn, but the reading goes on
        // with the next entry.
        addOrderColumn(std::move(entry));
    }
    return true;
}

PredicateRowNo::PredicateRowNo() : Predicate(PredicateTyp::PredicateRowNo, "PredicateRowno", TessaryUtil::kxlObjectLevel4) {}

QString PredicateRowNo::getPredicateAsStatement(bool) const
{
    return guarded(source(), "GetPredicateAsStatement", [&] {
        // The bound goes into the SQL unquoted, so this check must stay ahead of every return that
        // uses it. A bound of "10" with comparison 1 gives "ROWNO <= 10".
        if (!isUnsignedNumber(rowno_))
            return QString();
        switch (rownoComparison_) {
        case PredicateRowNoCompareSmaller:
            return QStringLiteral("ROWNO < ") + rowno_;
        case PredicateRowNoCompareEqualSmaller:
            return QStringLiteral("ROWNO <= ") + rowno_;
        default:
            return rowno_;
        }
    });
}

void PredicateRowNo::writeFields(DescriptionWriter& writer) const
{
    // The comparison comes before the bound, and readFields relies on that order.
    writer.number(rownoComparison_).text(rowno_);
}

bool PredicateRowNo::readFields(DescriptionReader& reader)
{
    rownoComparison_ = PredicateRowNoCompare(reader.number());
    rowno_ = reader.text();
    return true;
}

bool PredicateRowNo::setNamed(const QString& name, const QVariant& value)
{
    if (name == QLatin1String("rownocomparison"))
        rownoComparison_ = PredicateRowNoCompare(value.toInt());
    else if (name == QLatin1String("rowno"))
        rowno_ = value.toString();
    else
        return false;
    return true;
}

QVariant PredicateRowNo::named(const QString& name) const
{
    if (name == QLatin1String("rownocomparison"))
        return std::int32_t(rownoComparison_);
    if (name == QLatin1String("rowno"))
        return rowno_;
    return {};
}

}  // namespace TessaryMan
