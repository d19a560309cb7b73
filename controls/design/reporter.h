#pragma once

#include "util/errorreporter.h"

namespace TessaryCDCon {

// The design controls' unexpected-error reporter and the guard every public
// operation runs its body in. Sources: "Tessary.TableDefinitionControl" for
// the table editor, "VAVedod.Common" for the shared helpers.
const TessaryUtil::ErrorReporter& errorReporter();

inline constexpr TessaryUtil::Guarded<errorReporter> guarded{};

}  // namespace TessaryCDCon
