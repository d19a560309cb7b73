#pragma once

#include <algorithm>
#include <functional>
#include <limits>

namespace BenchSupport {

// The smallest of the times `rounds` runs of `round` return: the run the
// machine disturbed least.
inline double fastestOf(int rounds, const std::function<double()>& round)
{
    double best = std::numeric_limits<double>::infinity();
    for (int i = 0; i < rounds; ++i)
        best = std::min(best, round());
    return best;
}

}  // namespace BenchSupport
