#pragma once
// The order in which names are paired: letters without regard to case (the
// simple case folding of UTF-8, platform/CaseFold.h), punctuation before
// digits before letters, characters beyond ASCII (and bytes that are not
// UTF-8) last, by their folded code points.

#include <string>
#include <string_view>

namespace engine {

// Negative, zero or positive as a sorts before, equal to or after b.
int compnames(std::string_view a, std::string_view b);

// compnames(a, b) == 0: the names differ at most in letter case (they may
// differ in length: "K", the Kelvin sign, is "k").
bool sameName(std::string_view a, std::string_view b);

// The byte string whose plain unsigned comparison is compnames order.
std::string compnamesKey(std::string_view name);
// compnamesKey(name) appended to key.
void appendCompnamesKey(std::string& key, std::string_view name);

} // namespace engine
