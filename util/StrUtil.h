#pragma once
// String and number helpers shared by the whole program. All work on byte
// strings; the number routines follow the two module-level separators.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace util {

// Joins texts into one string (in one allocation).
inline std::string cat(std::initializer_list<std::string_view> parts)
{
    std::size_t n = 0;
    for (auto p : parts)
        n += p.size();
    std::string out;
    out.reserve(n);
    for (auto p : parts)
        out.append(p);
    return out;
}

// Separators of number texts; set once at start from the user's language.
extern char DecimalChar;
extern char ThousandsChar;

// Kind codes understood by Commas.
enum CommasKind : int {
    KindByte = 2,
    KindWord = 8,
    KindInteger = 9,
    KindLongInt = 11,
    KindString = 7,
    KindSingle = 18,
    KindReal = 6,
    KindDouble = 19,
    KindExtended = 20,
};

// A value handed to Commas; the kind code says how it is read.
using CommasValue = std::variant<std::int64_t, long double, std::string>;

int StrCount(std::string_view pattern, std::string_view text);
int StrPosN(int n, std::string_view pattern, std::string_view text);

// The value's text with its integer digits grouped by ThousandsChar.  An
// unknown kind is reported (error 220) and gives the empty text.
std::string Commas(const CommasValue& value, int kind, int width, int decimals);

std::string RightJustify(std::string_view text, int width);
inline std::string RightJust(std::string_view text, int width) { return RightJustify(text, width); }

void CleanNumStr(std::string& text);
std::int32_t NumStrToInt(std::string_view text);

// Decimal text of the value with ThousandsChar between groups of three
// digits, so that byte totals read as every other number on screen.
std::string addcommas(std::int64_t value);

} // namespace util
