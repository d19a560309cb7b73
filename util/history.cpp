/*
 * Keeps entries in a fixed ring of slots and steps through them with a read position separate from
 * the write position. createHistory sizes the ring and resets its state, and add fills the slots
 * from 0 upwards, starting over at 0 after the last one. A stored entry also sets the read
 * position, so getPrevious and getNext step from the newest entry.
 */
#include "util/history.h"

#include "util/errorreporter.h"

namespace TessaryUtil {

namespace {

constexpr auto source = "TessaryUtil.History";

// Only blanks are dropped at the ends, so a tab there still makes two texts differ; "  select 1 "
// and "SELECT 1" both become "SELECT 1".
QString comparable(const QVariant& entry)
{
    QString text = entry.toString();
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == u' ')
        ++first;
    while (last > first && text.at(last - 1) == u' ')
        --last;
    return text.mid(first, last - first).toUpper();
}

}  // namespace

std::int32_t History::dimension() const
{
    return guarded(source, "P_Get dimension", [&] { return dimension_; });
}

std::int32_t History::count() const
{
    return guarded(source, "P_get count", [&] { return count_; });
}

doubleEntryTypes History::checkDoubleEntry() const
{
    return guarded(source, "P_get checkDoubleEntry", [&] { return checkDoubleEntry_; });
}

void History::setCheckDoubleEntry(doubleEntryTypes check)
{
    guarded(source, "P_LET CheckDoubleEntry", [&] { checkDoubleEntry_ = check; });
}

bool History::isDuplicate(const QVariant& newEntry) const
{
    // Only the slots below the write position are compared: after the ring
    // has wrapped, older entries above it may come again.
    for (std::int32_t slot = 0; slot < writePosition_; ++slot) {
        const QVariant& entry = entries_.at(slot);
        if (checkDoubleEntry_ == deStringCaseSensitiv && entry.toString() == newEntry.toString())
            return true;
        if (checkDoubleEntry_ == deStringGeneral && comparable(entry) == comparable(newEntry))
            return true;
    }
    return false;
}

void History::add(const QVariant& newEntry)
{
    guarded(source, "Add", [&] {
        if (dimension_ == 0)
            return;
        if (checkDoubleEntry_ != deNoCheck && isDuplicate(newEntry))
            return;
        entries_[writePosition_] = newEntry;
        readPosition_ = writePosition_;
        // With dimension_ 3 the position runs 0, 1, 2, 0.
        writePosition_ = writePosition_ + 1 > dimension_ - 1 ? 0 : writePosition_ + 1;
        if (count_ < dimension_)
            ++count_;
    });
}

QVariant History::getPrevious()
{
    return guarded(source, "GetPrevious", [&] {
        if (count_ == 0)
            throw RuntimeError(SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
        // The step comes before the read, so right after add this yields the entry before the new
        // one: with slots 0 to 2 filled, the read position goes from 2 to 1.
        if (--readPosition_ < 0)
            readPosition_ = count_ - 1;
        return entries_.at(readPosition_);
    });
}

QVariant History::getNext()
{
    return guarded(source, "GetNext", [&] {
        if (count_ == 0)
            return QVariant();
        if (++readPosition_ > count_ - 1)
            readPosition_ = 0;
        return entries_.at(readPosition_);
    });
}

bool History::createHistory(std::int32_t dimension)
{
    return guarded(
        source, "CreateHistory",
        [&] {
            if (dimension < 0)
                return false;
            dimension_ = dimension;
            // add assigns by index, so all slots must exist from the start, as empty variants.
            entries_ = QList<QVariant>(dimension);
            count_ = 0;
            writePosition_ = 0;
            readPosition_ = 0;
            checkDoubleEntry_ = deNoCheck;
            return true;
        },
        false);
}

}  // namespace TessaryUtil
