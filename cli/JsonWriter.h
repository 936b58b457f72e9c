#pragma once
// Text helpers for the command line: JSON string escaping and the display of
// names that need not be valid UTF-8.

#include <string>
#include <string_view>

namespace cli {

bool isValidUtf8(std::string_view bytes);
// The bytes with every invalid UTF-8 sequence shown as U+FFFD.
std::string toDisplayUtf8(std::string_view bytes);
// Appends text (valid UTF-8) as a quoted JSON string.
void appendJsonString(std::string& out, std::string_view text);
std::string hexBytes(std::string_view bytes);
// A name for a terminal: invalid bytes as U+FFFD and control characters as
// "?", so a name cannot break the layout or send escape sequences.
std::string terminalName(std::string_view name);

} // namespace cli
