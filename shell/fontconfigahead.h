#pragma once

#include <future>

namespace Moravel {

// Starts loading the system's font configuration on a thread of its own.
// The first text a window measures would load it on the GUI thread: its
// files and caches take milliseconds to read, before the splash can show.
// The loading reads the environment, so it must start only once nothing
// changes the environment any more. Whoever waits for the answer before the
// first text is measured keeps the GUI thread from loading a second copy
// beside it.
std::shared_future<void> loadFontConfigAhead();

}  // namespace Moravel
