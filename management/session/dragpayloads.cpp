/*
 * Reads the description of a dragged column into its parts and finds a table among the drag
 * payloads. setColumnInfo() keeps the whole text, while splitColumnInfo() takes fields off a copy
 * from left to right, so the calls must follow the order of the fields.
 */
#include "management/session/dragpayloads.h"

#include "management/session/numbers.h"

#include "util/functions.h"

namespace TessaryMan {

QString takeQuotedDragField(QString& text)
{
    QString token;
    TessaryUtil::Functions::getNextToken(text, token,
                                         TessaryUtil::Functions::getTokenSeperator(TessaryUtil::kxlObjectLevel5));
    // The outer characters are not compared with quotes: "EMP" gives EMP, a bare pair of quotes
    // gives an empty text, and a single character stays.
    if (token.size() > 1)
        token = token.mid(1, token.size() - 2);
    return token;
}

void VIQColumn::setColumnInfo(const QString& info)
{
    columnInfo_ = info;
    try {
        splitColumnInfo(info);
    } catch (...) {
        // A number beyond 32 bits ends the reading without a message; the parts
        // read so far stay.
    }
}

void VIQColumn::splitColumnInfo(QString info)
{
    // Reset first, so that a shorter text does not leave parts of an earlier one behind.
    tableOwner_.clear();
    tableName_.clear();
    columnName_.clear();
    tableItemType_ = cmUnknown;
    brivaneColType_ = 1;  // brivaneColTypeChar
    if (info.isEmpty())
        return;

    const QString separator = TessaryUtil::Functions::getTokenSeperator(TessaryUtil::kxlObjectLevel5);
    QString token;
    const auto nextNumber = [&]() -> std::optional<std::int32_t> {
        TessaryUtil::Functions::getNextToken(info, token, separator);
        // The field is consumed even when it holds no number, so the later fields keep their
        // place.
        return Numbers::wholeNumber(token);
    };

    tableOwner_ = takeQuotedDragField(info);
    tableName_ = takeQuotedDragField(info);
    if (const auto itemType = nextNumber())
        tableItemType_ = static_cast<CvItemType>(*itemType);
    TessaryUtil::Functions::getNextToken(info, token, separator);  // not used
    if (const auto occurrence = nextNumber()) {
        // For owner HR and table EMP, occurrence 1 gives an empty name and occurrence 3 gives
        // HR.EMP_2.
        if (*occurrence < 2)
            tableRefName_.clear();
        else
            tableRefName_ = tableOwner_ + QLatin1Char('.') + tableName_ + QLatin1Char('_') +
                            QString::number(qint64(*occurrence) - 1);
    }
    columnName_ = takeQuotedDragField(info);
    if (const auto colType = nextNumber())
        brivaneColType_ = *colType;
}

std::shared_ptr<TableObject> DragObjects::firstTable() const
{
    for (const Item& payload : items_) {
        auto table = std::dynamic_pointer_cast<TableObject>(payload);
        // The class alone is not enough, since a TableObject can also stand for an index or a
        // trigger. A null entry fails the cast and is passed over.
        if (table && table->format() == DBOTable)
            return table;
    }
    return nullptr;
}

}  // namespace TessaryMan
