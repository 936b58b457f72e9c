/*
 * Turns file times into packed local date-times and unpacks them again. LocalDosClock::pack clamps
 * far-off times, then local() adds the offset from offsetAt and splits the sum into calendar
 * fields, which packDosDateTime puts into bits. Offsets are cached per UTC day in a table of
 * atomics, so threads can share one clock without a lock.
 */
#include "DosTime.h"
#include "TimeZone.h"

#include <climits>

namespace platform {

namespace {

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void civilFromDays(std::int64_t z, int& y, int& m, int& d)
{
    // Moves day 0 to 0000-03-01: with years starting in March the leap day comes last and month
    // lengths follow one formula. Day 0 gives year 1969, day-of-year 306 and mp 10, which the last
    // lines turn into 1970-01-01.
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

long gmtOffset(std::time_t t)
{
    long offset = 0;
    std::array<char, 8> name;
    // Where the zone lookup fails, the time is taken as UTC.
    return zoneAt(t, offset, name) ? offset : 0;
}

} // namespace

std::uint32_t packDosDateTime(const DosDateTime& dt)
{
    // Only the year is clamped; the other fields must already be in range, or their bits run into
    // their neighbours.
    if (dt.year < 1980)
        return (1u << 5 | 1u) << 16; // 1980-01-01 00:00:00
    if (dt.year > 2107)
        return ((127u << 9 | 12u << 5 | 31u) << 16) | (23u << 11 | 59u << 5 | 29u);
    const std::uint32_t date = static_cast<std::uint32_t>((dt.year - 1980) << 9 | dt.month << 5 | dt.day);
    // Seconds lose their lowest bit: 59 is stored as 29 and unpacks as 58.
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

namespace {

constexpr std::uint32_t kMixed = 0x80000000u;
constexpr std::uint64_t kNoDay = 0x8000000000000000u; // day INT32_MIN: never a day asked for

std::uint64_t daySlot(std::int64_t day, std::uint32_t offset)
{
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(day)) << 32 | offset;
}

} // namespace

LocalDosClock::LocalDosClock()
{
    // A zeroed slot would pass for day 0 with offset 0.
    for (auto& slot : m_days)
        slot.store(kNoDay, std::memory_order_relaxed);
}

long LocalDosClock::offsetAt(std::time_t t)
{
    // Rounds down for times before 1970 too: t = -1 belongs to day -1, not day 0.
    const std::int64_t day = (t >= 0 ? t : t - 86399) / 86400;
    std::atomic<std::uint64_t>& slot = m_days[static_cast<std::uint64_t>(day) % m_days.size()];
    // Relaxed order is enough because day and offset travel in one word; threads racing for a slot
    // at worst repeat the lookup.
    const std::uint64_t held = slot.load(std::memory_order_relaxed);
    std::uint32_t offset;
    if (held != kNoDay && (held >> 32) == static_cast<std::uint32_t>(day)) {
        offset = static_cast<std::uint32_t>(held);
    } else {
        const std::time_t start = static_cast<std::time_t>(day * 86400);
        const long first = gmtOffset(start), last = gmtOffset(start + 86399);
        offset = first == last ? static_cast<std::uint32_t>(first) : kMixed;
        slot.store(daySlot(day, offset), std::memory_order_relaxed);
    }
    // A day with a change of offset asks for the exact instant.
    return offset == kMixed ? gmtOffset(t) : static_cast<long>(static_cast<std::int32_t>(offset));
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
        // The year alone decides here, as packDosDateTime clamps by it.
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
    // Division rounds towards zero, so a local time of -1 arrives as day 0, second -1 and becomes
    // day -1, second 86399.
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
