#include "LocalTime.h"
#include "TimeZone.h"

#include <cstring>

namespace platform {

namespace {

constexpr std::int64_t kDay = 86400;
// 400 years: the Gregorian calendar (weekdays too) repeats after them, and
// so do the yearly rules by which a time zone goes on past its last change.
constexpr std::int64_t kEra = 146097 * kDay;
// About a million years from 1970: within what the C library converts.
constexpr std::int64_t kFar = 2500 * kEra;

std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// The seconds of t into its UTC day (0 to 86399), without forming the day's
// start, which for the first and last days lies past 64 bits.
std::int64_t secondOfDay(std::int64_t t)
{
    const std::int64_t r = t % kDay;
    return r < 0 ? r + kDay : r;
}

// Days since 1970-01-01 to a civil date.
void civilFromDays(std::int64_t z, CivilTime& c)
{
    z += 719468;
    const std::int64_t era = floorDiv(z, 146097);
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    c.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    c.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    c.year = yoe + era * 400 + (c.month <= 2);
}

// Far outside the C library's range, the same moment of the year of another
// 400-year era closer to 1970, which the zone's rules treat alike.
std::int64_t withinReach(std::int64_t t)
{
    if (t > kFar)
        return kFar - kEra + (t - kFar) % kEra;
    if (t < -kFar)
        return -kFar + kEra - (-kFar - t) % kEra;
    return t;
}

char* putDigits(char* p, std::uint64_t value, int width)
{
    char digits[24];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (int i = n; i < width; ++i)
        *p++ = '0';
    while (n > 0)
        *p++ = digits[--n];
    return p;
}

// Two digits of a value below 100.
char* putTwo(char* p, unsigned value)
{
    p[0] = static_cast<char>('0' + value / 10);
    p[1] = static_cast<char>('0' + value % 10);
    return p + 2;
}

} // namespace

CivilTime civilFromSeconds(std::int64_t t)
{
    CivilTime c;
    const std::int64_t days = floorDiv(t, kDay);
    const std::int64_t secs = secondOfDay(t);
    civilFromDays(days, c);
    c.hour = static_cast<int>(secs / 3600);
    c.minute = static_cast<int>(secs / 60 % 60);
    c.second = static_cast<int>(secs % 60);
    return c;
}

const LocalClock::Zone& LocalClock::dayZone(std::int64_t t, Zone& exact)
{
    // Far times ask for the zone at the same moment of a nearer era, whose
    // days are then kept.
    t = withinReach(t);
    const std::int64_t day = floorDiv(t, kDay);
    Slot& slot = m_recent[static_cast<std::uint64_t>(day) % m_recent.size()];
    if (slot.day == day && !slot.zone.mixed)
        return slot.zone;
    auto it = m_days.find(day);
    if (it == m_days.end()) {
        Zone first, last;
        const std::int64_t start = day * kDay;
        if (!zoneAt(withinReach(start), first.offset, first.name))
            first = Zone{};
        if (!zoneAt(withinReach(start + kDay - 1), last.offset, last.name))
            last = first;
        first.mixed = first.offset != last.offset || std::strcmp(first.name.data(), last.name.data()) != 0;
        it = m_days.emplace(day, first).first;
    }
    slot = {day, it->second};
    if (!it->second.mixed)
        return it->second;
    exact = Zone{};
    zoneAt(withinReach(t), exact.offset, exact.name);
    return exact;
}

long LocalClock::offsetAt(std::int64_t t)
{
    Zone exact;
    return dayZone(t, exact).offset;
}

LocalTime LocalClock::local(std::int64_t t)
{
    Zone exact;
    const Zone& zone = dayZone(t, exact);
    LocalTime l;
    l.offset = zone.offset;
    l.zone = zone.name;
    // Day and second apart, so the offset cannot carry t past 64 bits.
    std::int64_t days = floorDiv(t, kDay);
    std::int64_t secs = secondOfDay(t) + zone.offset;
    if (secs < 0) {
        secs += kDay;
        --days;
    } else if (secs >= kDay) {
        secs -= kDay;
        ++days;
    }
    civilFromDays(days, l.civil);
    l.civil.hour = static_cast<int>(secs / 3600);
    l.civil.minute = static_cast<int>(secs / 60 % 60);
    l.civil.second = static_cast<int>(secs % 60);
    return l;
}

void appendIsoDateTime(std::string& out, const CivilTime& t, char separator)
{
    char buf[48];
    char* p = buf;
    if (t.year >= 0 && t.year <= 9999) {
        const unsigned y = static_cast<unsigned>(t.year);
        p = putTwo(putTwo(p, y / 100), y % 100);
    } else {
        *p++ = t.year < 0 ? '-' : '+';
        p = putDigits(p, t.year < 0 ? 0 - static_cast<std::uint64_t>(t.year) : static_cast<std::uint64_t>(t.year), 4);
    }
    *p++ = '-';
    p = putTwo(p, static_cast<unsigned>(t.month));
    *p++ = '-';
    p = putTwo(p, static_cast<unsigned>(t.day));
    *p++ = separator;
    p = putTwo(p, static_cast<unsigned>(t.hour));
    *p++ = ':';
    p = putTwo(p, static_cast<unsigned>(t.minute));
    *p++ = ':';
    p = putTwo(p, static_cast<unsigned>(t.second));
    out.append(buf, p);
}

void appendIsoOffset(std::string& out, long offset)
{
    const long minutes = (offset < 0 ? -offset : offset) / 60;
    char buf[16];
    char* p = buf;
    *p++ = offset < 0 ? '-' : '+';
    p = putDigits(p, static_cast<std::uint64_t>(minutes / 60), 2);
    *p++ = ':';
    p = putTwo(p, static_cast<unsigned>(minutes % 60));
    out.append(buf, p);
}

} // namespace platform
