/*
 * Keeps the levels of a structured result in order, reachable by place or by key. Each ResultLevel
 * builds its own text key, and ResultLevels files it in levels_ under that key, which is how a
 * repeated column is noticed. Adding and removing also set the entries' index to their place,
 * counted from 1.
 */
#include "management/query/resultlevels.h"

#include "management/session/reporter.h"
#include "util/functions.h"

namespace TessaryMan {

namespace {

bool isPosition(const QVariant& index)
{
    const int type = index.typeId();
    // Strings convert to int too, so they are ruled out first: the text "2" is looked up as a key,
    // the number 2 as a place.
    return type != QMetaType::QString && type != QMetaType::QByteArray && index.canConvert<int>();
}

}  // namespace

void ResultLevel::setOrderBy(const QString& order)
{
    if (order == QLatin1String("Ascending"))
        orderBy_ = QStringLiteral(" ASC");
    else if (order == QLatin1String("Descending"))
        orderBy_ = QStringLiteral(" DESC");
    else
        orderBy_.clear();
}

QString ResultLevel::key() const
{
    const QString separator = TessaryUtil::Functions::getTokenSeperator(TessaryUtil::kxlObjectLevel4);
    const QChar quote = QLatin1Char('"');
    // A synonym replaces the column name in the key, so one column can be held twice under two
    // synonyms.
    return quote + tableOwner_ + quote + separator + quote + tableName_ + quote + separator + quote +
           (synonym_.isEmpty() ? columnName_ : synonym_) + quote;
}

std::int16_t ResultLevels::count() const
{
    return std::int16_t(levels_.count());
}

std::shared_ptr<ResultLevel> ResultLevels::item(const QVariant& index) const
{
    if (levels_.isEmpty())
        return nullptr;
    if (!isPosition(index)) {
        const QString key = index.toString();
        return levels_.contains(key) ? levels_.item(key) : nullptr;
    }
    return guarded("ResultLevels", "P_GET Item", [&] { return levels_.item(index.toInt()); });
}

bool ResultLevels::add(const std::shared_ptr<ResultLevel>& oItem)
{
    return guarded(
        "ResultLevels", "add",
        [&] {
            if (!oItem)
                return false;
            // The key is taken here, once, so owner, table, column and synonym must be set before
            // adding.
            const QString key = oItem->key();
            if (levels_.contains(key))
                return true;
            levels_.add(key, oItem);
            oItem->setIndex(levels_.count());
            return true;
        },
        false);
}

void ResultLevels::remove(const QVariant& index)
{
    guarded("ResultLevels", "Remove", [&] {
        if (isPosition(index))
            levels_.remove(index.toInt());
        else
            levels_.remove(index.toString());
        // Later entries move up: after removing place 2 of 3, the old third entry gets index 2.
        for (int n = 1; n <= levels_.count(); ++n)
            levels_.item(n)->setIndex(n);
    });
}

void ResultLevels::clear()
{
    guarded("ResultLevels", "clear", [&] {
        // n only counts the rounds; each round takes the first entry. The WHERE condition and FROM
        // list stay.
        for (int n = levels_.count(); n > 0; --n)
            levels_.remove(1);
    });
}

}  // namespace TessaryMan
