/*
 * Converts between seconds since the epoch and local civil time through the C library's time zone
 * rules.
 */
#include "TimeZone.h"
#include "LocalTime.h"

#include <cstring>
#include <ctime>

namespace platform {

bool zoneAt(std::int64_t t, long& offset, std::array<char, 8>& name)
{
    const std::time_t at = static_cast<std::time_t>(t);
    std::tm tm{};
    if (!localtime_r(&at, &tm))
        return false;
    offset = tm.tm_gmtoff;
    name = {};
    if (tm.tm_zone)
        std::strncpy(name.data(), tm.tm_zone, name.size() - 1);
    return true;
}

bool secondsFromLocal(const CivilTime& local, std::int64_t& t)
{
    std::tm tm{};
    tm.tm_year = static_cast<int>(local.year - 1900);
    tm.tm_mon = local.month - 1;
    tm.tm_mday = local.day;
    tm.tm_hour = local.hour;
    tm.tm_min = local.minute;
    tm.tm_sec = local.second;
    // A negative value lets mktime decide whether daylight saving time applies.
    tm.tm_isdst = -1;
    const std::time_t made = std::mktime(&tm);
    t = made;
    return made != static_cast<std::time_t>(-1);
}

} // namespace platform
