/*
 * Keeps one non-owning pointer to the installed suggestions; while it is null, lookups answer a
 * shared object that does nothing, so callers need no null check.
 */
#include "shell/sessionsuggestions.h"

#include <utility>

namespace Moravel {

namespace {

SessionSuggestions*& installed()
{
    static SessionSuggestions* suggestions = nullptr;
    return suggestions;
}

}  // namespace

SessionSuggestions& sessionASObject()
{
    static NoSessionSuggestions none;
    return installed() ? *installed() : none;
}

SessionSuggestions* installSessionSuggestions(SessionSuggestions* suggestions)
{
    return std::exchange(installed(), suggestions);
}

}  // namespace Moravel
