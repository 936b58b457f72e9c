/*
 * Counts and finds patterns in byte strings, and turns numbers into grouped text and back. Commas
 * formats a value to its width, takes sign and fraction off, groups the integer digits and pads
 * again. NumStrToInt relies on CleanNumStr, which brings a text to plain digits with a point as
 * decimal mark. DecimalChar steers both directions, so changing it between writing and reading
 * changes what a text means.
 */
#include "StrUtil.h"

#include "ErrorReport.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace util {

char DecimalChar = '.';
char ThousandsChar = ',';

int StrCount(std::string_view pattern, std::string_view text)
{
    if (pattern.empty() || text.empty())
        return 0;
    if (pattern.size() == 1)
        return static_cast<int>(std::count(text.begin(), text.end(), pattern[0]));
    // Non-overlapping finds from the left: each find consumes up to its end.
    int count = 0;
    for (std::size_t pos = text.find(pattern); pos != std::string_view::npos;
         pos = text.find(pattern, pos + pattern.size()))
        ++count;
    return count;
}

// Gives the 1-based position of the n-th match, counted from the right when n is negative, and 0
// when there is none. "aa" in "aaaa" is found at 1, 2 and 3, while StrCount gives 2.
int StrPosN(int n, std::string_view pattern, std::string_view text)
{
    if (pattern.empty() || text.empty() || n == 0)
        return 0;
    if (pattern.size() == 1) {
        const char c = pattern[0];
        int seen = 0;
        if (n > 0) {
            for (std::size_t i = 0; i < text.size(); ++i)
                if (text[i] == c && ++seen == n)
                    return static_cast<int>(i) + 1;
        } else {
            for (std::size_t i = text.size(); i-- > 0;)
                if (text[i] == c && ++seen == -n)
                    return static_cast<int>(i) + 1;
        }
        return 0;
    }
    if (n < 0) {
        // Reverse both texts and count from the end, as for one character.
        std::string rtext(text.rbegin(), text.rend());
        std::string rpattern(pattern.rbegin(), pattern.rend());
        int p = StrPosN(-n, rpattern, rtext);
        // p marks the start of the reversed match, so the result is the position of the match's
        // last character: for n = -1, "ab" in "abcab" gives p = 1 and 5 - 1 + 1 = 5.
        return p == 0 ? 0 : static_cast<int>(text.size()) - p + 1;
    }
    // Each find blots out its first character, so the next find starts
    // inside the previous one (overlaps count here, unlike StrCount).
    std::string work(text);
    std::size_t pos = std::string::npos;
    for (int k = 0; k < n; ++k) {
        pos = work.find(pattern);
        if (pos == std::string::npos)
            return 0;
        work[pos] = static_cast<char>(255);
    }
    return static_cast<int>(pos) + 1;
}

namespace {

std::string padLeft(std::string text, std::size_t width)
{
    if (text.size() < width)
        text.insert(0, width - text.size(), ' ');
    return text;
}

std::string fixedText(long double v, int width, int decimals)
{
    char buf[128];
    std::snprintf(buf, sizeof buf, "%*.*Lf", std::max(width, 0), std::max(decimals, 0), v);
    std::string t(buf);
    if (decimals > 0)
        std::replace(t.begin(), t.end(), '.', DecimalChar);
    return t;
}

// A float as a 64-bit integer, its fraction dropped: beyond the range the
// nearest end of it, NaN 0.
std::int64_t saturatedInt(long double v)
{
    if (std::isnan(v))
        return 0;
    // The cast is undefined out of range, so both ends are tested first. 2^63 is already too large
    // while -2^63 still fits, hence >= here and < below.
    if (v >= 0x1p63L)
        return std::numeric_limits<std::int64_t>::max();
    if (v < -0x1p63L)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(v);
}

} // namespace

std::string Commas(const CommasValue& value, int kind, int width, int decimals)
{
    // A string passes through NumStrToInt here and in asFloat, so it loses its fraction and keeps
    // 32 bits even for the floating kinds.
    auto asInt = [&]() -> std::int64_t {
        if (auto p = std::get_if<std::int64_t>(&value))
            return *p;
        if (auto p = std::get_if<long double>(&value))
            return saturatedInt(*p);
        return NumStrToInt(std::get<std::string>(value));
    };
    auto asFloat = [&]() -> long double {
        if (auto p = std::get_if<long double>(&value))
            return *p;
        if (auto p = std::get_if<std::int64_t>(&value))
            return static_cast<long double>(*p);
        return static_cast<long double>(NumStrToInt(std::get<std::string>(value)));
    };

    std::string t;
    switch (kind) {
    case KindByte:
        // The narrowing cast wraps: 300 becomes 44 here, and 70000 becomes 4464 for KindWord.
        t = RightJustify(std::to_string(static_cast<std::uint8_t>(asInt())), width);
        break;
    case KindWord:
        t = RightJustify(std::to_string(static_cast<std::uint16_t>(asInt())), width);
        break;
    case KindInteger:
    case KindLongInt:
        t = RightJustify(std::to_string(asInt()), width);
        break;
    case KindString:
        // A string is taken as it stands, ignoring width and decimals, but is still grouped below.
        if (auto p = std::get_if<std::string>(&value))
            t = *p;
        else
            t = std::to_string(asInt());
        break;
    case KindSingle:
        t = fixedText(static_cast<float>(asFloat()), width, decimals);
        break;
    case KindReal:
    case KindDouble:
        t = fixedText(static_cast<double>(asFloat()), width, decimals);
        break;
    case KindExtended:
        t = fixedText(asFloat(), width, decimals);
        break;
    default:
        ReportError(220, "Invalid type specified. [Commas()]");
        return {};
    }

    if (t.size() > 22)
        t.resize(22);
    // Remembering the padded length lets the separators use up blanks: 1234 at width 8 becomes
    // three blanks and 1,234. Without spare blanks the text grows.
    const std::size_t keptLength = t.size();
    std::erase(t, ' ');

    std::string sign;
    if (auto minus = t.find('-'); minus != std::string::npos) {
        sign.push_back('-');
        t.erase(minus, 1);
    }
    std::string fraction;
    if (auto dec = t.find(DecimalChar); dec != std::string::npos) {
        fraction = t.substr(dec);
        t.resize(dec);
    }
    // Going from the right keeps the positions still to come valid: for 1234567, k = 7 inserts at
    // 4 and k = 4 inserts at 1.
    for (std::size_t k = t.size(); k > 3; k -= 3)
        t.insert(k - 3, 1, ThousandsChar);

    std::string result = sign + t + fraction;
    if (result.size() > 22)
        result.resize(22);
    return padLeft(std::move(result), keptLength);
}

std::string RightJustify(std::string_view text, int width)
{
    // A negative width must stop here, as the cast below would make it a huge unsigned size.
    if (width <= 0)
        return std::string(text);
    return padLeft(std::string(text), static_cast<std::size_t>(width));
}

void CleanNumStr(std::string& text)
{
    if (text.empty())
        return;
    std::erase(text, '$');
    auto dropLeading = [&](std::string_view chars) {
        std::size_t k = text.find_first_not_of(chars);
        text.erase(0, k == std::string::npos ? text.size() : k);
    };
    dropLeading(" +");
    if (!text.empty() && text[0] == '-') {
        // A run of signs and blanks collapses into one minus, so "- 5" gives "-5" and a lone minus
        // the empty text. The zero goes in before the minus returns, because the later test for a
        // leading point looks only at the first character.
        dropLeading(" +-");
        if (text.empty())
            return;
        if (text[0] == DecimalChar)
            text.insert(0, 1, '0');
        text.insert(0, 1, '-');
    }
    if (DecimalChar == '.') {
        std::erase(text, ',');
    } else {
        // The points must go before the comma becomes one, or the decimal mark would be erased
        // with them: 1.234,5 turns into 1234,5 and then 1234.5.
        std::erase(text, '.');
        if (auto dec = text.find(DecimalChar); dec != std::string::npos)
            text[dec] = '.';
    }
    if (text.empty())
        return;
    if (text[0] == '.')
        text.insert(0, 1, '0');
    if (auto blank = text.find(' '); blank != std::string::npos)
        text.resize(blank);
    std::size_t keep = 0;
    while (keep < text.size()) {
        const char c = text[keep];
        const bool ok = (c >= '0' && c <= '9') || c == '.' || (c == '-' && keep == 0);
        if (!ok)
            break;
        ++keep;
    }
    text.resize(keep);
    if (!text.empty() && text.back() == '.')
        text.pop_back();
}

std::int32_t NumStrToInt(std::string_view text)
{
    std::string work(text);
    CleanNumStr(work);
    if (work.empty())
        return 0;
    if (auto dec = work.find(DecimalChar); dec != std::string::npos)
        work.resize(dec);
    if (work.empty())
        return 0;
    // Digit runs beyond 32 bits keep their low 32 bits, as a 32-bit reader would.
    std::int64_t value = 0;
    // Reading stops at a point left by CleanNumStr, which drops the fraction when DecimalChar is a
    // comma. value stays 0 when no digits follow a minus or the number exceeds 64 bits.
    std::from_chars(work.data(), work.data() + work.size(), value);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

std::string addcommas(std::int64_t value)
{
    // The sign stays out of the grouping, so -123 never becomes "-,123".
    const bool negative = value < 0;
    // Negating as unsigned also covers the smallest 64-bit value, whose magnitude has no signed
    // form.
    const std::uint64_t magnitude =
        negative ? ~static_cast<std::uint64_t>(value) + 1 : static_cast<std::uint64_t>(value);
    std::string s = std::to_string(magnitude);
    if (s.size() > 3) {
        // p is a 1-based position, and p > 1 keeps a separator off the front: for 123456 it runs
        // 7, 4, 1 and inserts once.
        int p = static_cast<int>(s.size()) + 1;
        do {
            p -= 3;
            if (p > 1)
                s.insert(static_cast<std::size_t>(p - 1), 1, ThousandsChar);
        } while (p > 1);
    }
    return negative ? cat({"-", s}) : s;
}

} // namespace util
