#pragma once

#include "util/errorreporter.h"

namespace TessaryDBL {

// The database layer's own unexpected-error reporter (lower-case labels) and
// the guard every public operation runs its body in.
const TessaryUtil::ErrorReporter& errorReporter();

inline constexpr TessaryUtil::Guarded<errorReporter> guarded{};

}  // namespace TessaryDBL
