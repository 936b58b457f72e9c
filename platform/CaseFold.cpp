/*
 * Compares names without regard to letter case, directly on their bytes. sameFolded walks both
 * names through foldedCharAt, which lowers ASCII itself and sends longer sequences through
 * decodeUtf8 and then foldCase. Malformed input is no error: bytes that do not decode get values
 * of their own. The functions keep no state between calls.
 */
#include "CaseFold.h"

#include <cstring>

namespace platform {

namespace {

// kFoldLimit, kFoldBlockBits, kFoldIndex and kFoldDelta: below kFoldLimit a
// code point c folds to c + kFoldDelta[kFoldIndex[c >> kFoldBlockBits]][c &
// mask]; from it on every code point folds to itself.
#include "CaseFoldTable.inc"

} // namespace

char32_t foldCase(char32_t c)
{
    if (c >= kFoldLimit)
        return c;
    constexpr char32_t kMask = (char32_t(1) << kFoldBlockBits) - 1;
    // The delta is added as a signed number because folding can go down as well as up: U+212A
    // folds to U+006B, a delta of -8383.
    return static_cast<char32_t>(static_cast<std::int32_t>(c) + kFoldDelta[kFoldIndex[c >> kFoldBlockBits]][c & kMask]);
}

int decodeUtf8(const unsigned char* s, std::size_t n, char32_t& cp)
{
    if (n < 2)
        return 0;
    const unsigned char c = s[0];
    int len;
    char32_t v;
    unsigned char lo = 0x80, hi = 0xBF; // the range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
        v = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        v = c & 0x0F;
        if (c == 0xE0)
            lo = 0xA0; // no overlong forms
        else if (c == 0xED)
            hi = 0x9F; // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        v = c & 0x07;
        if (c == 0xF0)
            lo = 0x90;
        else if (c == 0xF4)
            hi = 0x8F; // nothing past U+10FFFF
    } else {
        return 0;
    }
    // The length check keeps the loop below from reading past n; cp stays untouched on every
    // failure. C5 BD passes and gives 5 << 6 | 0x3D = 0x17D.
    if (n < static_cast<std::size_t>(len) || s[1] < lo || s[1] > hi)
        return 0;
    v = v << 6 | (s[1] & 0x3F);
    for (int k = 2; k < len; ++k) {
        if ((s[k] & 0xC0) != 0x80)
            return 0;
        v = v << 6 | (s[k] & 0x3F);
    }
    cp = v;
    return len;
}

int encodeUtf8(char32_t cp, unsigned char* out)
{
    if (cp < 0x80) {
        out[0] = static_cast<unsigned char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = static_cast<unsigned char>(0xC0 | cp >> 6);
        out[1] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = static_cast<unsigned char>(0xE0 | cp >> 12);
        out[1] = static_cast<unsigned char>(0x80 | (cp >> 6 & 0x3F));
        out[2] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = static_cast<unsigned char>(0xF0 | cp >> 18);
    out[1] = static_cast<unsigned char>(0x80 | (cp >> 12 & 0x3F));
    out[2] = static_cast<unsigned char>(0x80 | (cp >> 6 & 0x3F));
    out[3] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    return 4;
}

FoldedChar foldedCharAt(std::string_view s, std::size_t i)
{
    const auto* p = reinterpret_cast<const unsigned char*>(s.data()) + i;
    const unsigned char c = *p;
    if (c < 0x80)
        return {c >= 'A' && c <= 'Z' ? char32_t(c - 'A' + 'a') : char32_t(c), 1};
    char32_t cp;
    const int len = decodeUtf8(p, s.size() - i, cp);
    // Just one byte is consumed, so decoding resumes at the very next one. A stray FF becomes
    // 0x1100FF, above every code point.
    if (len == 0)
        return {kStrayByte + c, 1};
    return {foldCase(cp), static_cast<std::size_t>(len)};
}

bool hasNonAscii(std::string_view s)
{
    std::size_t i = 0;
    // Tests the top bits of eight bytes at once, whatever the byte order; memcpy allows any
    // alignment.
    for (std::uint64_t w; i + 8 <= s.size(); i += 8) {
        std::memcpy(&w, s.data() + i, 8);
        if (w & 0x8080808080808080ULL)
            return true;
    }
    for (; i < s.size(); ++i)
        if (static_cast<unsigned char>(s[i]) >= 0x80)
            return true;
    return false;
}

bool sameFolded(std::string_view a, std::string_view b)
{
    std::size_t i = 0, j = 0;
    // Each name advances by its own length, since equal characters may differ in size: the Kelvin
    // sign takes three bytes, "k" one.
    while (i < a.size() && j < b.size()) {
        const FoldedChar x = foldedCharAt(a, i), y = foldedCharAt(b, j);
        if (x.value != y.value)
            return false;
        i += x.length;
        j += y.length;
    }
    // A name that is a mere prefix of the other also ends the loop, so both must be used up.
    return i == a.size() && j == b.size();
}

} // namespace platform
