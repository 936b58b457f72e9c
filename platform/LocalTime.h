#pragma once
// Local date-times of file times over the whole range a file system can
// hold (any 64-bit count of seconds, 1910, 2150 or the year 12345 alike),
// with the UTC offset and the zone's abbreviation in force then, and their
// ISO 8601 texts.

#include <array>
#include <climits>
#include <cstdint>
#include <string>
#include <unordered_map>

namespace platform {

// A date and time of the proleptic Gregorian calendar; years are counted
// as ISO 8601 counts them (year 0 is 1 BC, -1 is 2 BC).
struct CivilTime {
    std::int64_t year = 1970;
    int month = 1, day = 1;
    int hour = 0, minute = 0, second = 0;
};

// The UTC date-time of t seconds after 1970-01-01 00:00:00 UTC.
CivilTime civilFromSeconds(std::int64_t t);

struct LocalTime {
    CivilTime civil;
    long offset = 0;                // seconds east of UTC
    std::array<char, 8> zone = {}; // the zone's abbreviation then ("CET", "+0530"), NUL-ended
};

// Converts file times to local time.  Keeps the offset and abbreviation of
// each day it meets, so a long listing calls into the time-zone code about
// twice per distinct day.  It reads the time zone when it first needs a day:
// make a new one after TZ changes.  One instance per thread.
class LocalClock {
public:
    LocalTime local(std::int64_t t);
    long offsetAt(std::int64_t t);

private:
    struct Zone {
        long offset = 0;
        std::array<char, 8> name = {};
        bool mixed = false; // the offset changes within the day: ask for the instant
    };
    const Zone& dayZone(std::int64_t t, Zone& exact);
    std::unordered_map<std::int64_t, Zone> m_days;
    // A small table in front of the map answers most days at once.
    struct Slot {
        std::int64_t day = INT64_MIN;
        Zone zone;
    };
    std::array<Slot, 256> m_recent{};
};

// The instant of a local date-time by the zone's rules of that date
// (fields out of range carry over, as mktime takes them); false when it
// cannot be had.
bool secondsFromLocal(const CivilTime& local, std::int64_t& t);

// "YYYY-MM-DD", the separator, "hh:mm:ss"; a year outside 0000 to 9999 in
// ISO 8601's expanded form, with its sign and at least four digits
// ("+12345-01-01", "-0001-12-31").
void appendIsoDateTime(std::string& out, const CivilTime& t, char separator);
// "+01:00", "-05:30" (seconds of the offset dropped).
void appendIsoOffset(std::string& out, long offset);

} // namespace platform
