#pragma once
// Letter case as the file systems that ignore it see it: Unicode simple case
// folding (one code point to one, the default mappings, not the Turkic ones)
// of names in valid UTF-8; a byte that is not part of valid UTF-8 stands for
// itself.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {

// The simple case folding of one code point: "Ž" to "ž", "Σ" and "ς" to
// "σ", "K" (the Kelvin sign) to "k"; "ß", "İ" and "ı" fold to themselves.
char32_t foldCase(char32_t c);

// The length (2 to 4) of the valid UTF-8 sequence of more than one byte at
// the start of s[0, n), with its code point in cp; 0 when the bytes there
// are not one (an ASCII byte, a stray or cut-off byte, an overlong form, a
// surrogate or a value past U+10FFFF).
int decodeUtf8(const unsigned char* s, std::size_t n, char32_t& cp);

// The UTF-8 of cp (at most U+10FFFF, not a surrogate) at out, which has
// room for 4 bytes; returns its length.
int encodeUtf8(char32_t cp, unsigned char* out);

// One character of a name as folding compares it: a folded code point, or
// for a byte that is not part of valid UTF-8, kStrayByte plus the byte, so
// it equals only the same byte.
constexpr char32_t kStrayByte = 0x110000;
struct FoldedChar {
    char32_t value;
    std::size_t length; // bytes of the name it takes
};
// The character at s[i] (i at the start of one).
FoldedChar foldedCharAt(std::string_view s, std::size_t i);

// The two names are equal with letter case folded as above.
bool sameFolded(std::string_view a, std::string_view b);

// True when s holds a byte from 0x80 up.
bool hasNonAscii(std::string_view s);

} // namespace platform
