#pragma once
// Packed DOS date-time: the date word in the high 16 bits (years since 1980,
// month, day), the time word in the low 16 (hours, minutes, seconds / 2).

#include <array>
#include <atomic>
#include <cstdint>
#include <ctime>

namespace platform {

struct DosDateTime {
    int year = 1980, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0;
};

std::uint32_t packDosDateTime(const DosDateTime& dt);
DosDateTime unpackDosDateTime(std::uint32_t packed);

// Converts a file time to its packed local form.  Keeps the local offset of
// each day it meets in a table that the threads of a scan share, so a scan
// calls into the time-zone code about twice per distinct day, whatever the
// number of threads.  It reads the time zone when it first needs a day: make
// a new one after TZ changes.
class LocalDosClock {
public:
    LocalDosClock();
    LocalDosClock(const LocalDosClock&) = delete;
    LocalDosClock& operator=(const LocalDosClock&) = delete;

    std::uint32_t pack(std::time_t t);
    // The local date-time of t to the second, and the offset from UTC
    // (seconds east) in force then; for t within the years 1 to 9999.
    DosDateTime local(std::time_t t, long& offset);

private:
    long offsetAt(std::time_t t);
    // Slot of day d % size: the day in the high 32 bits, its offset (or
    // kMixed, the offset changes within the day) in the low 32.  A day that
    // finds its slot taken by another is worked out again.
    std::array<std::atomic<std::uint64_t>, 4096> m_days;
};

} // namespace platform
