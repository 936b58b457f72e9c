#pragma once
#include <cstdint>

namespace platform {

// Maps an errno value onto the program's error numbering; an error without a
// counterpart keeps its own number.  EIO is a write fault when writing and a
// read fault otherwise.
std::uint16_t errorCodeFromErrno(int err, bool writing = false);

// The error says the target's volume is full, the user's quota is used up,
// or the file would grow past what the file system takes.
bool outOfSpace(int err);

} // namespace platform
