#pragma once

#include "util/errorreporter.h"

#include <utility>

namespace TessaryDBL {

// The database layer's own unexpected-error reporter (lower-case labels) and
// the guard every public operation runs its body in.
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

}  // namespace TessaryDBL
