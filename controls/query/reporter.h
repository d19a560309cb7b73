#pragma once

#include "util/errorreporter.h"

#include <utility>

namespace TessaryQCon {

// The query controls' unexpected-error reporter and the guard every public
// operation runs its body in. Sources: "Result" for the result grid,
// "common" for the shared helpers.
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

}  // namespace TessaryQCon
