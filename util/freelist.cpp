/*
 * Keeps one flag per index of a range and a count of the free ones, and hands out the lowest free
 * index. createList must succeed first; until then every index reads as free and none can be taken
 * or given back. getNextFreeIndex, takeIndex and freeIndex change a flag and freeCount_ together,
 * so the count keeps matching the flags.
 */
#include "util/freelist.h"

#include "util/errorreporter.h"

#include <limits>

namespace TessaryUtil {

namespace {
constexpr auto source = "TessaryUtil.FreeList";
}

std::int32_t FreeList::freeCount() const
{
    return guarded(source, "P_GET freeCount", [&] { return freeCount_; });
}

bool FreeList::isFree(std::int32_t index) const
{
    return guarded(
        source, "P_get isFree",
        [&] {
            if (!created_ || index < rangeFrom_ || index > rangeTo_)
                return true;
            // Flags are stored from position 0: in a range of 10 to 20, index 12 is at position 2.
            return !used_.at(index - rangeFrom_);
        },
        false);
}

std::int32_t FreeList::rangeFrom() const
{
    return guarded(source, "P_Get rangeFrom", [&] { return rangeFrom_; });
}

std::int32_t FreeList::rangeTo() const
{
    return guarded(source, "P_Get rangeTo", [&] { return rangeTo_; });
}

bool FreeList::getNextFreeIndex(std::int32_t& freeIndex)
{
    return guarded(
        source, "getNextFreeIndex",
        [&] {
            if (!created_)
                return false;
            // Starts at the bottom each time, so a low index that was given back is handed out
            // again before higher ones.
            for (std::int32_t index = rangeFrom_; index <= rangeTo_; ++index) {
                bool& used = used_[index - rangeFrom_];
                if (!used) {
                    used = true;
                    --freeCount_;
                    freeIndex = index;
                    return true;
                }
            }
            return false;
        },
        false);
}

bool FreeList::freeIndex(std::int32_t indexToFree)
{
    return guarded(
        source, "freeIndex",
        [&] {
            // The flag for rangeTo_ + 1 is never set, so giving that index back returns true and
            // leaves the count alone.
            if (!created_ || indexToFree < rangeFrom_ || indexToFree > rangeTo_ + 1)
                throw RuntimeError(SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
            bool& used = used_[indexToFree - rangeFrom_];
            // An index that is free already is not counted a second time.
            if (used) {
                used = false;
                ++freeCount_;
            }
            return true;
        },
        false);
}

bool FreeList::takeIndex(std::int32_t index)
{
    return guarded(
        source, "takeIndex",
        [&] {
            if (!created_ || index < rangeFrom_ || index > rangeTo_ || used_.at(index - rangeFrom_))
                return false;
            used_[index - rangeFrom_] = true;
            --freeCount_;
            return true;
        },
        false);
}

bool FreeList::createList(std::int32_t rangeFrom, std::int32_t rangeTo)
{
    return guarded(
        source, "createList",
        [&] {
            // The count of free indexes must fit the 32-bit count, and the
            // list holds a flag per index.
            const qint64 width = qint64(rangeTo) - rangeFrom + 1;
            // A range of 1 to 1 has width 1 and is refused; 1 to 2 is accepted. The last test
            // keeps rangeTo_ + 1, which the search loop and freeIndex compute, within 32 bits.
            if (width < 2 || width > std::numeric_limits<std::int32_t>::max()
                || qint64(rangeTo) + 1 > std::numeric_limits<std::int32_t>::max())
                return false;
            rangeFrom_ = rangeFrom;
            rangeTo_ = rangeTo;
            freeCount_ = std::int32_t(width);
            used_ = QList<bool>(qsizetype(rangeTo) - rangeFrom + 2, false);
            created_ = true;
            return true;
        },
        false);
}

}  // namespace TessaryUtil
