#pragma once

#include "util/errorreporter.h"

#include <QAnyStringView>

#include <cstdint>
#include <utility>

namespace TessaryCCon {

// This library's unexpected-error reporter and the guard every public
// operation and event handler runs its body in.
const TessaryUtil::ErrorReporter& errorReporter();

template <typename Body>
decltype(auto) guarded(QAnyStringView source, QAnyStringView procedure, Body&& body)
{
    return errorReporter().guard(source, procedure, std::forward<Body>(body));
}

template <typename Body, typename Fallback>
auto guarded(QAnyStringView source, QAnyStringView procedure, Body&& body, Fallback&& fallback)
{
    return errorReporter().guard(source, procedure, std::forward<Body>(body), std::forward<Fallback>(fallback));
}

// Run-time error numbers of the controls beyond TessaryUtil's.
enum ControlErrorNumber : std::int32_t {
    ControlArrayElementMissing = 340,  // an index names no element of a control array
    ElementNotFound = 35601,           // a key names no image of an image store
};

}  // namespace TessaryCCon
