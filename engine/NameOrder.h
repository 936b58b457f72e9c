#pragma once
// The order in which names are paired: ASCII letters without regard to case,
// punctuation before digits before letters, bytes from 128 up last.

#include <string>
#include <string_view>

namespace engine {

// Negative, zero or positive as a sorts before, equal to or after b.
int compnames(std::string_view a, std::string_view b);

// compnames(a, b) == 0: the names differ at most in ASCII letter case.
bool sameName(std::string_view a, std::string_view b);

// The byte string whose plain unsigned comparison is compnames order.
std::string compnamesKey(std::string_view name);
// compnamesKey(name) appended to key.
void appendCompnamesKey(std::string& key, std::string_view name);

} // namespace engine
