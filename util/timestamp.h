#pragma once

#include <QString>

#include <cstdint>

namespace TessaryUtil {

// Time stamps of the time of day, hh:mm:ss.mmm, from milliseconds since
// midnight.
QString timeStamp(std::int64_t millisecondsOfDay);
// The stamp `offset` milliseconds earlier; an offset that reaches back before
// midnight gives the previous day's time.
QString timeStampWithOffset(std::int64_t millisecondsOfDay, std::int64_t offset);

}  // namespace TessaryUtil
