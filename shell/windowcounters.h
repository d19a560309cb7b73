#pragma once

#include <cstdint>

namespace Moravel {

// The numbers in the captions of the document windows: each counter holds
// the number of the last window of its kind opened.
struct WindowCounters {
    std::int32_t sqlDialogs = 0;
    std::int32_t formDialogs = 0;
    std::int32_t visualQueries = 0;
    std::int32_t tableDefinitions = 0;  // new and stored table definitions
    std::int32_t alterTableDefinitions = 0;
    std::int32_t sequenceDefinitions = 0;
    std::int32_t indexDefinitions = 0;
    std::int32_t viewDefinitions = 0;
    // Counts for the whole run: a new session does not start it again.
    std::int32_t synonymDefinitions = 0;

    // A new session numbers its windows from 1 again (synonyms excepted).
    void restartSessionNumbers();
};

// The main window's counters.
WindowCounters& windowCounters();

}  // namespace Moravel
