// The local zone's rules by year, as Windows keeps them: each year has its
// own bias and its own dates of the change to daylight time and back
// (GetTimeZoneInformationForYear), so a date long ago or far ahead is
// taken by its own year's rules, not by this year's.

#include "TimeZone.h"
#include "LocalTime.h"

#include "Win32.h"

#include <cstdio>
#include <mutex>
#include <unordered_map>

namespace platform {

namespace {

constexpr std::int64_t kDay = 86400;

std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Days since 1970-01-01 of a civil date; months and days out of range
// carry over.
std::int64_t daysFromCivil(std::int64_t y, std::int64_t m, std::int64_t d)
{
    y += floorDiv(m - 1, 12);
    m = (m - 1) - floorDiv(m - 1, 12) * 12 + 1;
    y -= m <= 2;
    const std::int64_t era = floorDiv(y, 400);
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

std::int64_t yearOf(std::int64_t t)
{
    const std::int64_t z = floorDiv(t, kDay) + 719468;
    const std::int64_t era = floorDiv(z, 146097);
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    return yoe + era * 400 + (mp >= 10);
}

// One year's rules: offsets in seconds east of UTC, and the instants (UTC)
// at which daylight time begins and ends; no change when start == end.
struct YearRules {
    long standard = 0, daylight = 0;
    std::int64_t start = 0, end = 0;
};

// The local date-time at which a rule of the year takes effect: an
// absolute date, or the n-th (5: last) weekday of a month.
std::int64_t ruleLocalSeconds(const SYSTEMTIME& rule, std::int64_t year)
{
    std::int64_t day;
    if (rule.wYear != 0) {
        day = daysFromCivil(year, rule.wMonth, rule.wDay);
    } else {
        const std::int64_t first = daysFromCivil(year, rule.wMonth, 1);
        // 1970-01-01 was a Thursday (4).
        const std::int64_t weekday = ((first + 4) % 7 + 7) % 7;
        day = first + (rule.wDayOfWeek - weekday + 7) % 7 + 7 * (rule.wDay - 1);
        const std::int64_t nextMonth = daysFromCivil(year, rule.wMonth + 1, 1);
        while (day >= nextMonth)
            day -= 7;
    }
    return day * kDay + rule.wHour * 3600 + rule.wMinute * 60 + rule.wSecond;
}

YearRules rulesOf(std::int64_t year)
{
    static std::mutex mutex;
    static std::unordered_map<std::int64_t, YearRules> cache;
    const std::lock_guard lock(mutex);
    if (auto it = cache.find(year); it != cache.end())
        return it->second;
    // The system keeps rules for the years it can name; others take the
    // nearest of those.
    const USHORT asked = static_cast<USHORT>(year < 1601 ? 1601 : year > 30827 ? 30827 : year);
    TIME_ZONE_INFORMATION tz{};
    if (!::GetTimeZoneInformationForYear(asked, nullptr, &tz))
        ::GetTimeZoneInformation(&tz);
    YearRules r;
    r.standard = -(tz.Bias + tz.StandardBias) * 60L;
    r.daylight = -(tz.Bias + tz.DaylightBias) * 60L;
    if (tz.StandardDate.wMonth != 0 && tz.DaylightDate.wMonth != 0 && r.standard != r.daylight) {
        // Daylight time begins at a local standard time and ends at a local
        // daylight time.
        r.start = ruleLocalSeconds(tz.DaylightDate, year) - r.standard;
        r.end = ruleLocalSeconds(tz.StandardDate, year) - r.daylight;
    }
    cache.emplace(year, r);
    return r;
}

void nameOffset(long offset, std::array<char, 8>& name)
{
    name = {};
    if (offset == 0) {
        std::snprintf(name.data(), name.size(), "UTC");
        return;
    }
    const long magnitude = offset < 0 ? -offset : offset;
    std::snprintf(name.data(), name.size(), "%c%02ld%02ld", offset < 0 ? '-' : '+', magnitude / 3600 % 100,
                  magnitude / 60 % 60);
}

} // namespace

bool zoneAt(std::int64_t t, long& offset, std::array<char, 8>& name)
{
    // The year as the local standard time has it, which is where the rules
    // are written.
    const YearRules guess = rulesOf(yearOf(t));
    const YearRules r = rulesOf(yearOf(t + guess.standard));
    bool daylight = false;
    if (r.start != r.end)
        daylight = r.start < r.end ? (t >= r.start && t < r.end) : (t >= r.start || t < r.end);
    offset = daylight ? r.daylight : r.standard;
    nameOffset(offset, name);
    return true;
}

bool secondsFromLocal(const CivilTime& local, std::int64_t& t)
{
    // Fields out of range carry over, as mktime takes them.
    const std::int64_t wall = daysFromCivil(local.year, local.month, local.day) * kDay
                              + static_cast<std::int64_t>(local.hour) * 3600 + local.minute * 60 + local.second;
    long offset = 0;
    std::array<char, 8> name;
    zoneAt(wall, offset, name);
    zoneAt(wall - offset, offset, name);
    t = wall - offset;
    return true;
}

} // namespace platform
