#pragma once
// The system's time-zone rules, which the local times of LocalTime.h and
// DosTime.h are worked out from; each system's part of platform/ gives them.

#include <array>
#include <cstdint>

namespace platform {

// The UTC offset (seconds east) and the zone's abbreviation ("CET",
// "+0530"; NUL-ended) in force at t seconds after 1970-01-01 00:00:00 UTC,
// by the rules of that date; false when the system cannot say.  t lies
// within about a million years of 1970.
bool zoneAt(std::int64_t t, long& offset, std::array<char, 8>& name);

} // namespace platform
