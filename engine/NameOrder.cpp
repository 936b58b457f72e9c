#include "NameOrder.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace engine {

namespace {

// Lower-cases A to Z and moves punctuation and digits so that a byte compare
// gives the pairing order.  No substitute can occur in a lower-cased name, so
// two names map to the same key exactly when they differ in ASCII case only.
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

} // namespace

void appendCompnamesKey(std::string& key, std::string_view name)
{
    const std::size_t at = key.size();
    key.resize(at + name.size());
    for (std::size_t i = 0; i < name.size(); ++i)
        key[at + i] = static_cast<char>(kMap[static_cast<unsigned char>(name[i])]);
}

std::string compnamesKey(std::string_view name)
{
    std::string key(name.size(), '\0');
    for (std::size_t i = 0; i < name.size(); ++i)
        key[i] = static_cast<char>(kMap[static_cast<unsigned char>(name[i])]);
    return key;
}

int compnames(std::string_view a, std::string_view b)
{
    const std::size_t common = a.size() < b.size() ? a.size() : b.size();
    // Equal bytes have equal substitutes, so the common run is passed a word
    // at a time; names of one folder share their folder's path.
    std::size_t i = 0;
    for (; i + 8 <= common; i += 8) {
        std::uint64_t x, y;
        std::memcpy(&x, a.data() + i, 8);
        std::memcpy(&y, b.data() + i, 8);
        if (x != y)
            break;
    }
    for (; i < common; ++i) {
        if (a[i] == b[i])
            continue;
        const int ca = kMap[static_cast<unsigned char>(a[i])];
        const int cb = kMap[static_cast<unsigned char>(b[i])];
        if (ca != cb)
            return ca - cb;
    }
    return static_cast<int>(a.size()) - static_cast<int>(b.size());
}

bool sameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && compnames(a, b) == 0;
}

} // namespace engine
