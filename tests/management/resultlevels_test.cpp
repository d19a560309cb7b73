/*
 * Checks the collection of result columns: how an entry's key is built, when an add is ignored,
 * and how positions follow removal. Entries come from one helper that fixes the owner and table,
 * so keys differ only in column or synonym.
 */
#include "management/query/resultlevels.h"
#include "util/prompt.h"

#include <gtest/gtest.h>

using namespace TessaryMan;

namespace {

std::shared_ptr<ResultLevel> level(const char* column, const char* synonym = "")
{
    auto entry = std::make_shared<ResultLevel>();
    entry->setTableOwner("HOTEL");
    entry->setTableName("CUSTOMER");
    entry->setColumnName(column);
    entry->setSynonym(synonym);
    return entry;
}

}  // namespace

TEST(ResultLevels, KeepsEachColumnOnceUnderItsQuotedKey)
{
    ResultLevels levels;
    auto first = level("CITY");
    auto twice = level("CITY");
    EXPECT_EQ(first->key(), QStringLiteral("\"HOTEL\"\3\"CUSTOMER\"\3\"CITY\""));
    EXPECT_TRUE(levels.add(first));
    EXPECT_TRUE(levels.add(twice));
    // Keys match without regard to case even though their parts are quoted, so "City" counts as
    // CITY again.
    EXPECT_TRUE(levels.add(level("City")));
    EXPECT_EQ(levels.count(), 1);
    // An ignored duplicate also answers true; its index left at 0 shows that it was not taken in.
    EXPECT_EQ(twice->index(), 0);

    auto town = level("CITY", "TOWN");
    EXPECT_TRUE(levels.add(town));
    EXPECT_EQ(town->index(), 2);
    EXPECT_EQ(levels.item(2), town);
    // The synonym takes the column's place in the key, so CITY and TOWN stand side by side.
    EXPECT_EQ(levels.item(QStringLiteral("\"hotel\"\3\"customer\"\3\"town\"")), town);
    EXPECT_FALSE(levels.add(nullptr));
    EXPECT_EQ(levels.count(), 2);
}

TEST(ResultLevels, LookupsRemovalAndClear)
{
    TessaryUtil::ScopedScriptedPrompt prompt;
    prompt.answer(TessaryUtil::PromptAnswer::Ok);
    ResultLevels levels;
    EXPECT_EQ(levels.item(1), nullptr);
    levels.setWhereClause("A = 1");
    levels.setFromList("HOTEL.CUSTOMER");
    for (const char* column : {"A", "B", "C"})
        levels.add(level(column));
    EXPECT_EQ(levels.item(QStringLiteral("no key")), nullptr);
    // A missing key stays silent, as did position 1 of the empty collection; position 4 of three
    // entries is reported.
    EXPECT_TRUE(prompt.records().isEmpty());
    EXPECT_EQ(levels.item(4), nullptr);
    ASSERT_EQ(prompt.records().size(), 1);
    EXPECT_TRUE(prompt.records().first().text.contains("Function:\tP_GET Item"));

    // Removal renumbers: B moves from 2 to 1, C from 3 to 2.
    levels.remove(1);
    ASSERT_EQ(levels.count(), 2);
    EXPECT_EQ(levels.item(1)->columnName(), "B");
    EXPECT_EQ(levels.item(1)->index(), 1);
    EXPECT_EQ(levels.item(2)->index(), 2);

    levels.clear();
    EXPECT_EQ(levels.count(), 0);
    EXPECT_EQ(levels.whereClause(), "A = 1");
    EXPECT_EQ(levels.fromList(), "HOTEL.CUSTOMER");
}

TEST(ResultLevels, OrderByTakesOnlyTheExactWords)
{
    ResultLevel entry;
    entry.setOrderBy("ascending");
    EXPECT_EQ(entry.orderBy(), "");
    entry.setOrderBy("Descending");
    EXPECT_EQ(entry.orderBy(), " DESC");
    entry.setOrderBy("Ascending");
    EXPECT_EQ(entry.orderBy(), " ASC");
}
