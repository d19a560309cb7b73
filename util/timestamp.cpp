/*
 * Splits a millisecond count into zero-padded clock fields; the offset variant first wraps its
 * difference into one day.
 */
#include "util/timestamp.h"

namespace TessaryUtil {

namespace {
constexpr std::int64_t millisecondsPerDay = 24 * 60 * 60 * 1000;
}

QString timeStamp(std::int64_t millisecondsOfDay)
{
    const std::int64_t seconds = millisecondsOfDay / 1000;
    return QStringLiteral("%1:%2:%3.%4")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'))
        .arg(millisecondsOfDay % 1000, 3, 10, QLatin1Char('0'));
}

QString timeStampWithOffset(std::int64_t millisecondsOfDay, std::int64_t offset)
{
    std::int64_t total = (millisecondsOfDay - offset) % millisecondsPerDay;
    // The remainder keeps the dividend's sign: 1000 - 2000 gives -1000, which becomes 86399000 and
    // prints 23:59:59.000.
    if (total < 0)
        total += millisecondsPerDay;
    return timeStamp(total);
}

}  // namespace TessaryUtil
