/*
 * Pins down the ring buffer History and the index pool FreeList, both made by factories of
 * Functions that return null for arguments they refuse. History is checked mostly by the order in
 * which a walk meets its slots, since the count alone cannot tell which entry was overwritten.
 * FreeList is checked by taking and giving back indices while watching the free count. Where an
 * error box is expected, a ScopedScriptedPrompt is set up before the call, and its records hold
 * the text.
 */
#include "util/freelist.h"
#include "util/functions.h"
#include "util/history.h"
#include "util/prompt.h"

#include <gtest/gtest.h>

#include <limits>

using namespace TessaryUtil;

namespace {

// The member pointer picks the direction. A walk moves the history's own read position, so a
// second walk on the same object goes on where the first one stopped.
QStringList walk(History& history, int steps, QVariant (History::*step)())
{
    QStringList entries;
    for (int i = 0; i < steps; ++i)
        entries << (history.*step)().toString();
    return entries;
}

}  // namespace

TEST(History, WrapsAroundAtItsDimension)
{
    auto history = Functions::createHistory(3);
    ASSERT_TRUE(history);
    EXPECT_EQ(history->dimension(), 3);
    EXPECT_EQ(history->checkDoubleEntry(), deNoCheck);
    for (const char* entry : {"a", "b", "c", "d"})
        history->add(entry);
    EXPECT_EQ(history->count(), 3);
    // d has overwritten a in slot 0 and is the read position: backwards come c (slot 2), b (slot
    // 1), d (slot 0), then c again.
    EXPECT_EQ(walk(*history, 4, &History::getPrevious), QStringList({"c", "b", "d", "c"}));

    // A new history, because the walk above has moved the read position of the first.
    auto fresh = Functions::createHistory(3);
    for (const char* entry : {"a", "b", "c", "d"})
        fresh->add(entry);
    EXPECT_EQ(walk(*fresh, 3, &History::getNext), QStringList({"b", "c", "d"}))
        << "getNext starts after the read position (slot 0, d) and comes back to it";
}

TEST(History, GetNextWrapsToTheFirstSlot)
{
    auto history = Functions::createHistory(100);
    history->add("first");
    history->add("second");
    // Two of 100 slots are filled, and the step after "second" skips the unused ones and lands on
    // slot 0.
    EXPECT_EQ(history->getNext().toString(), "first");
    EXPECT_EQ(history->getNext().toString(), "second");
    EXPECT_EQ(history->getPrevious().toString(), "first");
}

TEST(History, DuplicateRules)
{
    struct Case {
        doubleEntryTypes check;
        int expectedCount;
    };
    // The second text differs from the first in case and trailing blanks. The case-sensitive check
    // therefore stores it and refuses just the third, giving 2; the general check treats all three
    // as equal, giving 1.
    for (const Case& c : {Case{deNoCheck, 3}, Case{deStringCaseSensitiv, 2}, Case{deStringGeneral, 1}}) {
        auto history = Functions::createHistory(10);
        history->setCheckDoubleEntry(c.check);
        history->add("select 1");
        history->add("SELECT 1  ");
        history->add("select 1");
        EXPECT_EQ(history->count(), c.expectedCount) << c.check;
    }

    auto wrapped = Functions::createHistory(2);
    wrapped->setCheckDoubleEntry(deStringCaseSensitiv);
    wrapped->add("a");
    wrapped->add("b");
    wrapped->add("c");  // over a; the write position is 1 now
    wrapped->add("b");  // b sits at the write position, which is not compared
    // The count would be 2 either way, so the order is the evidence: b was written again into slot
    // 1, and the walk from there meets c in slot 0 first.
    EXPECT_EQ(walk(*wrapped, 2, &History::getNext), QStringList({"c", "b"}));
}

TEST(History, DegenerateDimensions)
{
    EXPECT_FALSE(Functions::createHistory(-1));
    auto none = Functions::createHistory(0);
    ASSERT_TRUE(none);
    none->add("x");
    EXPECT_EQ(none->count(), 0);

    ScopedScriptedPrompt scripted;
    EXPECT_FALSE(none->getNext().isValid());
    EXPECT_TRUE(scripted.records().isEmpty());
    EXPECT_FALSE(none->getPrevious().isValid());
    ASSERT_EQ(scripted.records().size(), 1) << "stepping back in an empty history is reported";
    EXPECT_TRUE(scripted.records().first().text.startsWith("Module:\tTessaryUtil.History\r\nFunction:\tGetPrevious"));
}

TEST(FreeList, HandsOutTheLowestFreeIndex)
{
    EXPECT_FALSE(Functions::createFreeList(1, 1));
    EXPECT_FALSE(Functions::createFreeList(5, 1));
    // The bounds are in order, but the range would hold 2147483654 indices, more than a 32-bit
    // signed integer can count.
    EXPECT_FALSE(Functions::createFreeList(std::numeric_limits<std::int32_t>::min() + 5, 10));
    auto list = Functions::createFreeList(1, 16);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->freeCount(), 16);
    EXPECT_EQ(list->rangeFrom(), 1);
    EXPECT_EQ(list->rangeTo(), 16);

    std::int32_t index = 0;
    ASSERT_TRUE(list->getNextFreeIndex(index));
    EXPECT_EQ(index, 1);
    ASSERT_TRUE(list->getNextFreeIndex(index));
    EXPECT_EQ(index, 2);
    EXPECT_FALSE(list->isFree(1));
    EXPECT_TRUE(list->freeIndex(1));
    EXPECT_TRUE(list->isFree(1));
    ASSERT_TRUE(list->getNextFreeIndex(index));
    EXPECT_EQ(index, 1);

    for (int expected = 3; expected <= 16; ++expected) {
        ASSERT_TRUE(list->getNextFreeIndex(index));
        EXPECT_EQ(index, expected);
    }
    // A marker value: the exhausted list must leave the caller's variable untouched.
    index = -7;
    EXPECT_FALSE(list->getNextFreeIndex(index));
    EXPECT_EQ(index, -7);
    EXPECT_EQ(list->freeCount(), 0);
    // Outside the range isFree says true, although takeIndex refuses such an index; a true here
    // does not mean the index can be had.
    EXPECT_TRUE(list->isFree(0));
    EXPECT_TRUE(list->isFree(17));
}

TEST(FreeList, TakesAGivenFreeIndex)
{
    auto list = Functions::createFreeList(1, 4);
    EXPECT_TRUE(list->takeIndex(3));
    EXPECT_FALSE(list->isFree(3));
    EXPECT_EQ(list->freeCount(), 3);
    // Taken already, or outside the range: refused, nothing changes.
    for (std::int32_t index : {3, 0, 5, -1})
        EXPECT_FALSE(list->takeIndex(index)) << index;
    EXPECT_EQ(list->freeCount(), 3);
    // The lowest free index is handed out around it.
    std::int32_t index = 0;
    for (std::int32_t expected : {1, 2, 4}) {
        ASSERT_TRUE(list->getNextFreeIndex(index));
        EXPECT_EQ(index, expected);
    }
    EXPECT_FALSE(list->getNextFreeIndex(index));
    EXPECT_TRUE(list->freeIndex(3));
    EXPECT_TRUE(list->takeIndex(3));
}

TEST(FreeList, GivingBackAFreeIndexCountsItOnce)
{
    auto list = Functions::createFreeList(1, 4);
    std::int32_t index = 0;
    list->getNextFreeIndex(index);
    EXPECT_TRUE(list->freeIndex(1));
    EXPECT_TRUE(list->freeIndex(1));
    EXPECT_TRUE(list->freeIndex(3));
    EXPECT_TRUE(list->freeIndex(5)) << "the flag beyond the range may be given back";
    // Index 1 was the one index taken, so the count rises from 3 to 4 once; the repeated 1, the
    // free 3 and the 5 add nothing.
    EXPECT_EQ(list->freeCount(), 4);

    ScopedScriptedPrompt scripted;
    EXPECT_FALSE(list->freeIndex(0));
    EXPECT_FALSE(list->freeIndex(6));
    EXPECT_EQ(list->freeCount(), 4);
    ASSERT_EQ(scripted.records().size(), 2);
    EXPECT_EQ(scripted.records().first().text,
              "Module:\tTessaryUtil.FreeList\r\nFunction:\tfreeIndex\r\nError No:\t9\r\nError:\tSubscript out of range");
}
