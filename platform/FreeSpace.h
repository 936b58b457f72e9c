#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The directory of a folder field: its text up to and including the last "/",
// or the empty text (the working folder) when it has none.
std::string fieldDirectory(std::string_view field);

// Bytes available to the user on the file system holding the field's
// directory, or its nearest existing ancestor; -1 when even that fails.
std::int64_t freeSpace(std::string_view field);

} // namespace platform
