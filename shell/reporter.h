#pragma once

#include "util/errorreporter.h"

namespace Moravel {

// The program's unexpected-error reporter; every handler and procedure of the
// shell runs its body in reporter().guard(source, name, body[, fallback]).
const TessaryUtil::ErrorReporter& reporter();

}  // namespace Moravel
