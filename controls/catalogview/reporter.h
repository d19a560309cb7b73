#pragma once

#include "util/errorreporter.h"

namespace TessaryCV {

// This library's unexpected-error reporter and the guard every procedure runs its body in.
const TessaryUtil::ErrorReporter& errorReporter();

inline constexpr TessaryUtil::Guarded<errorReporter> guarded{};

// The sources the procedures report under.
inline constexpr const char* controlSource = "CatalogView";
inline constexpr const char* moduleSource = "Catalogmanagement.Common";

}  // namespace TessaryCV
