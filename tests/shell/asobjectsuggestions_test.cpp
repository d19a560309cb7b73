/*
 * Checks that an ASObjectSuggestions fills the object it hands out through the SessionSuggestions
 * calls, and that release() puts an empty object in its place while earlier holders keep the
 * filled one.
 */
#include "shell/asobjectsuggestions.h"

#include "controls/common/asobject.h"

#include <gtest/gtest.h>

using Moravel::ASObjectSuggestions;

TEST(SessionSuggestionObject, ConnectFillsTheObjectAndReleaseLetsItGoToItsHolders)
{
    ASObjectSuggestions suggestions;
    Moravel::SessionSuggestions& session = suggestions;
    // Taken before the load, so the equality below shows that loading fills this object in place.
    const auto held = suggestions.asObject();
    session.setSupposeTypeSQL(true);
    session.setSupposeTypeInfo(true);
    session.setSupposeTypeStatement(true);
    session.setSupposeTypeUser(false);
    session.loadSupposeListsFromResource();
    EXPECT_EQ(held, suggestions.asObject());
    EXPECT_EQ(held->sqlSupposeList()->size(), 419);
    EXPECT_FALSE(held->supposeTypeUser());
    EXPECT_TRUE(held->allSingleKeyWords().startsWith(QStringLiteral(" ABS ")));

    session.release();
    const auto next = suggestions.asObject();
    EXPECT_NE(next, held);
    EXPECT_EQ(next->totalCount(), 0);
    EXPECT_EQ(held->sqlSupposeList()->size(), 419);
}

TEST(SessionSuggestionObject, IsWhatTheProgramInstalls)
{
    ASObjectSuggestions suggestions;
    Moravel::SessionSuggestions* previous = Moravel::installSessionSuggestions(&suggestions);
    Moravel::sessionASObject().loadSupposeListsFromResource();
    EXPECT_EQ(suggestions.asObject()->totalCount(), 419);
    // The installed object is a local of this test, so the previous one goes back before it is
    // destroyed.
    Moravel::installSessionSuggestions(previous);
}
