#include "DosTime.h"
#include "TimeZone.h"

#include <climits>

namespace platform {

namespace {

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void civilFromDays(std::int64_t z, int& y, int& m, int& d)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t yy = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2));
}

constexpr long kMixedDay = LONG_MIN;

long gmtOffset(std::time_t t)
{
    long offset = 0;
    std::array<char, 8> name;
    return zoneAt(t, offset, name) ? offset : 0;
}

} // namespace

std::uint32_t packDosDateTime(const DosDateTime& dt)
{
    if (dt.year < 1980)
        return (1u << 5 | 1u) << 16; // 1980-01-01 00:00:00
    if (dt.year > 2107)
        return ((127u << 9 | 12u << 5 | 31u) << 16) | (23u << 11 | 59u << 5 | 29u);
    const std::uint32_t date = static_cast<std::uint32_t>((dt.year - 1980) << 9 | dt.month << 5 | dt.day);
    const std::uint32_t time =
        static_cast<std::uint32_t>(dt.hour << 11 | dt.minute << 5 | dt.second / 2);
    return date << 16 | time;
}

DosDateTime unpackDosDateTime(std::uint32_t packed)
{
    const std::uint32_t date = packed >> 16, time = packed & 0xFFFF;
    DosDateTime dt;
    dt.year = 1980 + static_cast<int>(date >> 9);
    dt.month = static_cast<int>(date >> 5 & 15);
    dt.day = static_cast<int>(date & 31);
    dt.hour = static_cast<int>(time >> 11);
    dt.minute = static_cast<int>(time >> 5 & 63);
    dt.second = static_cast<int>(time & 31) * 2;
    return dt;
}

long LocalDosClock::offsetAt(std::time_t t)
{
    const std::int64_t day = (t >= 0 ? t : t - 86399) / 86400;
    // A small table in front of the map answers most days at once.
    Slot& slot = m_recent[static_cast<std::uint64_t>(day) % m_recent.size()];
    if (slot.day == day && slot.offset != kMixedDay)
        return slot.offset;
    auto it = m_dayOffset.find(day);
    if (it == m_dayOffset.end()) {
        const std::time_t start = static_cast<std::time_t>(day * 86400);
        const long first = gmtOffset(start), last = gmtOffset(start + 86399);
        it = m_dayOffset.emplace(day, first == last ? first : kMixedDay).first;
    }
    slot = {day, it->second};
    // A day with a change of offset asks for the exact instant.
    return it->second == kMixedDay ? gmtOffset(t) : it->second;
}

std::uint32_t LocalDosClock::pack(std::time_t t)
{
    // Beyond these the local offset (under a day) cannot bring a time back
    // into the packed range; clamping first keeps the day arithmetic of
    // local() within 64 bits for any file time.
    constexpr std::time_t kBeforeRange = 315532800 - 2 * 86400; // 1979-12-30 UTC
    constexpr std::time_t kAfterRange = 4354819200 + 2 * 86400; // 2108-01-03 UTC
    if (t < kBeforeRange || t > kAfterRange) {
        DosDateTime outside;
        outside.year = t < kBeforeRange ? 1979 : 2108;
        return packDosDateTime(outside);
    }
    long offset;
    return packDosDateTime(local(t, offset));
}

DosDateTime LocalDosClock::local(std::time_t t, long& offset)
{
    offset = offsetAt(t);
    const std::int64_t local = static_cast<std::int64_t>(t) + offset;
    std::int64_t days = local / 86400, secs = local % 86400;
    if (secs < 0) {
        secs += 86400;
        --days;
    }
    DosDateTime dt;
    civilFromDays(days, dt.year, dt.month, dt.day);
    dt.hour = static_cast<int>(secs / 3600);
    dt.minute = static_cast<int>(secs / 60 % 60);
    dt.second = static_cast<int>(secs % 60);
    return dt;
}

} // namespace platform
