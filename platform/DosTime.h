#pragma once
// Packed DOS date-time: the date word in the high 16 bits (years since 1980,
// month, day), the time word in the low 16 (hours, minutes, seconds / 2).

#include <array>
#include <cstdint>
#include <ctime>
#include <unordered_map>

namespace platform {

struct DosDateTime {
    int year = 1980, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0;
};

std::uint32_t packDosDateTime(const DosDateTime& dt);
DosDateTime unpackDosDateTime(std::uint32_t packed);

// Converts a file time to its packed local form.  Keeps a cache of the local
// offset per day, so a scan calls into the time-zone code about twice per
// distinct day rather than once per file.  One instance per thread.
class LocalDosClock {
public:
    std::uint32_t pack(std::time_t t);
    // The local date-time of t to the second, and the offset from UTC
    // (seconds east) in force then; for t within the years 1 to 9999.
    DosDateTime local(std::time_t t, long& offset);

private:
    long offsetAt(std::time_t t);
    std::unordered_map<std::int64_t, long> m_dayOffset;
    struct Slot {
        std::int64_t day = INT64_MIN;
        long offset = 0;
    };
    std::array<Slot, 512> m_recent{};
};

} // namespace platform
