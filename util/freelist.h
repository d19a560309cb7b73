#pragma once

#include <QList>

#include <cstdint>

namespace TessaryUtil {

// Free and used flags over a range of indexes, handing out the lowest free
// one. Made by Functions::createFreeList.
class FreeList {
public:
    std::int32_t freeCount() const;
    // True for a free index and for any index outside the range.
    bool isFree(std::int32_t index) const;
    std::int32_t rangeFrom() const;
    std::int32_t rangeTo() const;

    // Marks the lowest free index used and writes it to `freeIndex`; false
    // (and `freeIndex` untouched) when every index is used.
    bool getNextFreeIndex(std::int32_t& freeIndex);
    // Gives an index back. Giving back an index that is free already
    // changes nothing. An index outside rangeFrom .. rangeTo + 1 is an error
    // (reported, false).
    bool freeIndex(std::int32_t indexToFree);
    // Marks the given index used, as a reader that restores kept numbers
    // does; false (and nothing changed) when it is outside the range or
    // used already.
    bool takeIndex(std::int32_t index);

private:
    friend class Functions;
    FreeList() = default;
    bool createList(std::int32_t rangeFrom, std::int32_t rangeTo);

    std::int32_t rangeFrom_ = 0;
    std::int32_t rangeTo_ = 0;
    std::int32_t freeCount_ = 0;
    QList<bool> used_;  // rangeFrom .. rangeTo + 1
    bool created_ = false;
};

}  // namespace TessaryUtil
