#include "NameOrder.h"

#include <array>
#include <cstdint>
#include <cstring>

#include <platform/CaseFold.h>

namespace engine {

namespace {

// Lower-cases A to Z and moves punctuation and digits so that a byte compare
// gives the pairing order.  No substitute can occur in a lower-cased name, so
// two ASCII names map to the same key exactly when they differ in case only.
// A Linux name may hold ":", the substitute of "-"; it takes the byte that
// "-" leaves free, so "a:b" and "a-b" stay two names.  In a path "/" sorts
// before every other character (it takes NUL, which no name holds), so the
// files of a folder stay together.
constexpr std::array<unsigned char, 256> makeMap()
{
    std::array<unsigned char, 256> m{};
    for (int c = 0; c < 256; ++c)
        m[c] = static_cast<unsigned char>(c);
    for (int c = 'A'; c <= 'Z'; ++c)
        m[c] = static_cast<unsigned char>(c - 'A' + 'a');
    m['\''] = '/';
    m['/'] = '\0';
    m['-'] = ':';
    m[':'] = '-';
    for (int d = 0; d <= 9; ++d)
        m['0' + d] = static_cast<unsigned char>('Q' + d);
    m['['] = 'G';
    m[']'] = 'H';
    m['^'] = 'I';
    m['_'] = 'J';
    m['`'] = 'K';
    m['{'] = 'L';
    m['}'] = 'M';
    m['~'] = 'N';
    m['+'] = 'O';
    m['='] = 'P';
    return m;
}

constexpr auto kMap = makeMap();

// Names beyond ASCII: each character takes the key of its simple case
// folding, the substitute above where that is ASCII ("K", the Kelvin sign,
// gives "k") and its UTF-8 otherwise; a byte that is not part of valid
// UTF-8 keeps its value.  The key of a character never starts with a byte
// that continues a sequence, so a key reads back into the same characters
// and stray bytes, and two names have one key exactly when they fold alike.
int charKey(const unsigned char* s, std::size_t n, unsigned char* out, std::size_t& used)
{
    if (s[0] < 0x80) {
        out[0] = kMap[s[0]];
        used = 1;
        return 1;
    }
    char32_t cp;
    const int len = platform::decodeUtf8(s, n, cp);
    if (len == 0) {
        out[0] = s[0];
        used = 1;
        return 1;
    }
    used = static_cast<std::size_t>(len);
    const char32_t folded = platform::foldCase(cp);
    if (folded < 0x80) {
        out[0] = kMap[folded];
        return 1;
    }
    return platform::encodeUtf8(folded, out);
}

// The key bytes of a name from position i on, a character at a time.
struct KeyStream {
    const unsigned char* p;
    std::size_t n, i;
    unsigned char buf[4];
    int len = 0, at = 0;

    KeyStream(std::string_view s, std::size_t from)
        : p(reinterpret_cast<const unsigned char*>(s.data())), n(s.size()), i(from)
    {
    }
    bool next(unsigned char& out)
    {
        if (at == len) {
            if (i >= n)
                return false;
            std::size_t used;
            len = charKey(p + i, n - i, buf, used);
            i += used;
            at = 0;
        }
        out = buf[at++];
        return true;
    }
};

// The start of a character at or before i, where a and b hold the same bytes
// before i: the last byte among the three before i that does not continue
// a sequence, or i itself when none is (then no sequence reaches i).
std::size_t charStart(std::string_view s, std::size_t i)
{
    const std::size_t stop = i > 3 ? i - 3 : 0;
    for (std::size_t k = i; k > stop; --k)
        if ((static_cast<unsigned char>(s[k - 1]) & 0xC0) != 0x80)
            return k - 1;
    return i;
}

// compnames of a and b by their keys from `from` on (the same in both).
int compareKeysFrom(std::string_view a, std::string_view b, std::size_t from)
{
    KeyStream x(a, from), y(b, from);
    for (;;) {
        unsigned char ca = 0, cb = 0;
        const bool moreA = x.next(ca), moreB = y.next(cb);
        if (!moreA || !moreB)
            return static_cast<int>(moreA) - static_cast<int>(moreB);
        if (ca != cb)
            return static_cast<int>(ca) - static_cast<int>(cb);
    }
}

} // namespace

void appendCompnamesKey(std::string& key, std::string_view name)
{
    const std::size_t at = key.size();
    key.resize(at + name.size());
    char* out = key.data() + at;
    const auto* p = reinterpret_cast<const unsigned char*>(name.data());
    const std::size_t n = name.size();
    std::size_t i = 0;
    // ASCII names, most of them, take a byte of the map each.
    for (; i < n; ++i) {
        if (p[i] >= 0x80)
            break;
        out[i] = static_cast<char>(kMap[p[i]]);
    }
    if (i == n)
        return;
    key.resize(at + i);
    unsigned char buf[4];
    while (i < n) {
        std::size_t used;
        const int len = charKey(p + i, n - i, buf, used);
        key.append(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(len));
        i += used;
    }
}

std::string compnamesKey(std::string_view name)
{
    std::string key;
    appendCompnamesKey(key, name);
    return key;
}

int compnames(std::string_view a, std::string_view b)
{
    const std::size_t common = a.size() < b.size() ? a.size() : b.size();
    // Equal bytes have equal keys, so the common run is passed a word at a
    // time; names of one folder share their folder's path.
    std::size_t i = 0;
    for (; i + 8 <= common; i += 8) {
        std::uint64_t x, y;
        std::memcpy(&x, a.data() + i, 8);
        std::memcpy(&y, b.data() + i, 8);
        if (x != y)
            break;
    }
    for (; i < common; ++i) {
        const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x == y)
            continue;
        // Beyond ASCII the characters around i decide, folded.
        if ((x | y) >= 0x80)
            return compareKeysFrom(a, b, charStart(a, i));
        const int ca = kMap[x], cb = kMap[y];
        if (ca != cb)
            return ca - cb;
    }
    // One name ends here; where the other goes on beyond ASCII, a character
    // may reach across i or fold to nothing shorter.
    if (a.size() != b.size()) {
        const std::string_view longer = a.size() > b.size() ? a : b;
        if (static_cast<unsigned char>(longer[i]) >= 0x80)
            return compareKeysFrom(a, b, charStart(a, i));
    }
    return static_cast<int>(a.size()) - static_cast<int>(b.size());
}

bool sameName(std::string_view a, std::string_view b)
{
    // Names of different lengths fold alike only through characters beyond
    // ASCII; most pairs asked about are told apart here.
    if (a.size() != b.size() && !platform::hasNonAscii(a) && !platform::hasNonAscii(b))
        return false;
    return compnames(a, b) == 0;
}

} // namespace engine
