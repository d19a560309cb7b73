#pragma once

#include "util/errorreporter.h"

#include <utility>

namespace TessaryCV {

// This library's unexpected-error reporter and the guard every procedure runs its body in.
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

// The sources the procedures report under.
inline constexpr const char* controlSource = "CatalogView";
inline constexpr const char* moduleSource = "Catalogmanagement.Common";

}  // namespace TessaryCV
