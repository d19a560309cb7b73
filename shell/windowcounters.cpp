/*
 * Keeps one set of window numbers for the program and starts it again for a new session.
 */
#include "shell/windowcounters.h"

namespace Moravel {

void WindowCounters::restartSessionNumbers()
{
    const std::int32_t synonyms = synonymDefinitions;
    *this = WindowCounters();
    synonymDefinitions = synonyms;
}

WindowCounters& windowCounters()
{
    static WindowCounters counters;
    return counters;
}

}  // namespace Moravel
