#pragma once

#include "util/errorreporter.h"

#include <QAnyStringView>

#include <cstdint>

namespace TessaryCCon {

// This library's unexpected-error reporter and the guard every public
// operation and event handler runs its body in.
const TessaryUtil::ErrorReporter& errorReporter();

inline constexpr TessaryUtil::Guarded<errorReporter> guarded{};

// Run-time error numbers of the controls beyond TessaryUtil's.
enum ControlErrorNumber : std::int32_t {
    ControlArrayElementMissing = 340,  // an index names no element of a control array
    ElementNotFound = 35601,           // a key names no image of an image store
};

}  // namespace TessaryCCon
