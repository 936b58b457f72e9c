#pragma once
#include <cstdint>

namespace platform {

// Maps an errno value onto the program's error numbering; an error without a
// counterpart keeps its own number.  EIO is a write fault when writing and a
// read fault otherwise.
std::uint16_t errorCodeFromErrno(int err, bool writing = false);

} // namespace platform
