#pragma once

#include "util/errorreporter.h"

namespace TessaryQCon {

// The query controls' unexpected-error reporter and the guard every public
// operation runs its body in. Sources: "Result" for the result grid,
// "common" for the shared helpers.
const TessaryUtil::ErrorReporter& errorReporter();

inline constexpr TessaryUtil::Guarded<errorReporter> guarded{};

}  // namespace TessaryQCon
