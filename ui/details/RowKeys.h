#pragma once
// The keys the detail models sort their rows by: byte prefixes of names, and
// the collation keys of a long list made in parts, one part a thread.

#include "CollationKeys.h"

#include <platform/Cores.h>
#include <util/Parallel.h>
#include <util/StrUtil.h>

#include <QString>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

using util::onThreads;

// A size as the views show it: with separators, right-aligned in 12.
inline QString sizeText(std::int64_t size)
{
    const std::string text = util::Commas(std::to_string(size), util::KindString, 12, 0);
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// Most threads that copy the rows of one fill.
constexpr std::size_t kFillParts = 4;
// Most threads that make collation keys (and copy rows with them).
constexpr std::size_t kCollationParts = 16;

// The first 8 bytes of a name, big-endian, zeros after its end.
inline std::uint64_t bytePrefix8(std::string_view s)
{
    unsigned char bytes[8] = {};
    std::memcpy(bytes, s.data(), std::min<std::size_t>(8, s.size()));
    std::uint64_t key;
    std::memcpy(&key, bytes, 8);
    if constexpr (std::endian::native == std::endian::little)
        key = __builtin_bswap64(key);
    return key;
}

// A name by its first 16 bytes (big-endian, zeros after its end) and its row.
struct NameItem {
    std::uint64_t hi, lo;
    std::uint32_t row;
};

// Threads that make the collation keys of n rows, one part each.
inline std::size_t collationParts(std::size_t n)
{
    const unsigned hw = platform::usableCores();
    return n < 4096 ? 1 : std::min<std::size_t>({hw, kCollationParts, n / 2048});
}

// The collation keys of a list's rows: one byte buffer a part, so each part
// is made on a thread of its own, the key of every row viewed in its part,
// and the rows by their keys' first 16 bytes, ready to sort.  Made with
// table keys, rows whose texts have none are listed per part instead, their
// keys still to make.
struct CollationKeyParts {
    std::vector<std::string> bytes;
    std::vector<std::vector<std::uint32_t>> untabled;
    std::vector<std::string_view> ofRow;
    std::vector<NameItem> items;
    std::size_t chunk = 0; // rows a part
    bool table = false;

    void reset(std::size_t parts, std::size_t rows, bool tableKeys);
    void clear();
    std::size_t untabledCount() const;
    template <typename Text>
    void make(const CollationKeys& maker, std::size_t t, std::size_t from, std::size_t to, const Text& text);
};

// Makes the collation keys of rows [from, to) as part t, each from its
// text: text(row, buffer) writes a row's text into the buffer.
template <typename Text>
void CollationKeyParts::make(const CollationKeys& maker, std::size_t t, std::size_t from, std::size_t to,
                             const Text& text)
{
    std::optional<CollationKeys::Maker> icu; // made at its first use
    std::string& out = bytes[t];
    out.clear();
    out.reserve((to - from) * (table ? 64 : 40));
    untabled[t].clear();
    std::vector<std::uint32_t> ends;
    ends.reserve(to - from);
    QString buffer;
    for (std::size_t i = from; i < to; ++i) {
        text(i, buffer);
        if (table && maker.hasTableKey(buffer)) {
            maker.appendTableKey(buffer, out);
        } else if (table) {
            untabled[t].push_back(static_cast<std::uint32_t>(i));
        } else {
            if (!icu)
                icu.emplace(maker);
            icu->append(buffer, out);
        }
        ends.push_back(static_cast<std::uint32_t>(out.size()));
    }
    // The buffer is complete: the keys are viewed where they lie.
    std::uint32_t at = 0;
    for (std::size_t i = from; i < to; ++i) {
        const std::uint32_t end = ends[i - from];
        const std::string_view key(out.data() + at, end - at);
        ofRow[i] = key;
        items[i] = {bytePrefix8(key), bytePrefix8(key.substr(std::min<std::size_t>(8, key.size()))),
                    static_cast<std::uint32_t>(i)};
        at = end;
    }
}

} // namespace ui
