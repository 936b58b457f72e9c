#include "DetailModels.h"
#include "RowKeys.h"

#include <ui/common/NativeText.h>

#include <platform/DosTime.h>

#include <QAbstractItemModel>

#include <algorithm>
#include <bit>
#include <cstring>
#include <numeric>
#include <thread>

// The sort of the detail views' rows: radix sorts of plain keys, a byte-wise
// sort of names, and sorts by collation keys made on a few threads.

namespace ui {

namespace {

struct Item64 {
    std::uint64_t key;
    std::uint32_t row;
};

// Stable sort by key, 11 bits a pass from the lowest; a pass in which every
// key has the same digit is skipped.  The counts of every pass are taken in
// one read of the keys.
void radixSort(std::vector<Item64>& v)
{
    constexpr int kPasses = 6, kBits = 11;
    constexpr std::uint64_t kMask = (1u << kBits) - 1;
    const std::size_t n = v.size();
    if (n < 2)
        return;
    std::vector<std::uint32_t> count(static_cast<std::size_t>(kPasses) << kBits, 0u);
    for (const Item64& it : v)
        for (int p = 0; p < kPasses; ++p)
            ++count[(static_cast<std::size_t>(p) << kBits) + ((it.key >> (p * kBits)) & kMask)];
    std::vector<Item64> tmp;
    for (int p = 0; p < kPasses; ++p) {
        std::uint32_t* c = count.data() + (static_cast<std::size_t>(p) << kBits);
        const int shift = p * kBits;
        if (c[(v[0].key >> shift) & kMask] == n)
            continue;
        std::uint32_t sum = 0;
        for (std::size_t d = 0; d <= kMask; ++d) {
            const std::uint32_t k = c[d];
            c[d] = sum;
            sum += k;
        }
        tmp.resize(n);
        for (const Item64& it : v)
            tmp[c[(it.key >> shift) & kMask]++] = it;
        v.swap(tmp);
    }
}

inline unsigned byteOf(const NameItem& it, unsigned depth)
{
    const std::uint64_t w = depth < 8 ? it.hi : it.lo;
    return static_cast<unsigned>(w >> (56 - 8 * (depth & 7))) & 255u;
}

struct NameRange {
    std::size_t from, to;
    unsigned depth; // bytes all names of the range share
};

// One level of the sort below: the range's names into buckets by their byte
// at depth, through tmp; calls more(range) for every bucket still to sort.
// False when all have the same byte there (nothing moved).
template <typename More>
bool splitNames(std::vector<NameItem>& v, std::vector<NameItem>& tmp, const NameRange& r, More more)
{
    std::uint32_t count[256] = {};
    for (std::size_t i = r.from; i < r.to; ++i)
        ++count[byteOf(v[i], r.depth)];
    const unsigned first = byteOf(v[r.from], r.depth);
    if (count[first] == r.to - r.from)
        return false;
    std::uint32_t at[256];
    std::uint32_t sum = static_cast<std::uint32_t>(r.from);
    for (unsigned b = 0; b < 256; ++b) {
        at[b] = sum;
        sum += count[b];
    }
    for (std::size_t i = r.from; i < r.to; ++i)
        tmp[at[byteOf(v[i], r.depth)]++] = v[i];
    std::copy(tmp.begin() + static_cast<std::ptrdiff_t>(r.from), tmp.begin() + static_cast<std::ptrdiff_t>(r.to),
              v.begin() + static_cast<std::ptrdiff_t>(r.from));
    // Bucket 0 holds names that ended here: all the same, in row order.
    std::size_t from = r.from + count[0];
    for (unsigned b = 1; b < 256; ++b) {
        if (count[b] > 1)
            more(NameRange{from, from + count[b], r.depth + 1});
        from += count[b];
    }
    return true;
}

// Sorts names by their bytes, ties in row order: by bytes from the first on
// (most significant first, 256 buckets a level), small groups by comparison.
// Names hold no zero byte, so a zero in the prefix marks its end.  A long
// list, once split by its first differing byte, is sorted on a few threads.
template <typename Text>
void sortNames(std::vector<NameItem>& v, const Text& textOf)
{
    auto less = [&](const NameItem& a, const NameItem& b) {
        if (a.hi != b.hi)
            return a.hi < b.hi;
        if (a.lo != b.lo)
            return a.lo < b.lo;
        if ((a.lo & 255u) != 0) { // both longer than 15 bytes: by the rest
            const std::string_view ta = textOf(a.row), tb = textOf(b.row);
            const int c = ta.substr(std::min<std::size_t>(16, ta.size())).compare(tb.substr(std::min<std::size_t>(16, tb.size())));
            if (c != 0)
                return c < 0;
        }
        return a.row < b.row;
    };
    std::vector<NameItem> tmp(v.size());
    auto sortRanges = [&](std::vector<NameRange> todo) {
        while (!todo.empty()) {
            NameRange r = todo.back();
            todo.pop_back();
            const std::size_t size = r.to - r.from;
            if (size < 2)
                continue;
            if (size <= 24) {
                // Insertion sort: stable, and fast on a few items.
                for (std::size_t i = r.from + 1; i < r.to; ++i) {
                    const NameItem x = v[i];
                    std::size_t j = i;
                    for (; j > r.from && less(x, v[j - 1]); --j)
                        v[j] = v[j - 1];
                    v[j] = x;
                }
                continue;
            }
            if (r.depth >= 16) {
                std::sort(v.begin() + static_cast<std::ptrdiff_t>(r.from), v.begin() + static_cast<std::ptrdiff_t>(r.to), less);
                continue;
            }
            // One byte for all: nothing moved, on to the next byte (unless
            // all names ended here).
            if (!splitNames(v, tmp, r, [&](const NameRange& b) { todo.push_back(b); }) && byteOf(v[r.from], r.depth) != 0)
                todo.push_back({r.from, r.to, r.depth + 1});
        }
    };

    const unsigned hw = platform::usableCores();
    const std::size_t threads = v.size() < 16384 ? 1 : std::min<std::size_t>(hw, kFillParts);
    if (threads == 1) {
        sortRanges({{0, v.size(), 0}});
        return;
    }
    std::vector<NameRange> buckets;
    NameRange all{0, v.size(), 0};
    while (all.depth < 16 && byteOf(v[0], all.depth) != 0
           && !splitNames(v, tmp, all, [&](const NameRange& b) { buckets.push_back(b); }))
        ++all.depth;
    if (buckets.empty())
        buckets.push_back(all); // no byte told them apart: one range to finish
    // The buckets, largest first, each to the least loaded thread.
    std::sort(buckets.begin(), buckets.end(),
              [](const NameRange& a, const NameRange& b) { return a.to - a.from > b.to - b.from; });
    std::vector<std::vector<NameRange>> work(threads);
    std::vector<std::size_t> load(threads, 0);
    for (const NameRange& b : buckets) {
        const std::size_t t = static_cast<std::size_t>(std::min_element(load.begin(), load.end()) - load.begin());
        work[t].push_back(b);
        load[t] += b.to - b.from;
    }
    std::vector<std::thread> pool;
    for (std::size_t t = 1; t < threads; ++t)
        if (!work[t].empty())
            pool.emplace_back(sortRanges, work[t]);
    sortRanges(work[0]);
    for (auto& th : pool)
        th.join();
}

// Seconds of a packed DOS date-time from 1970, its local date-time read as UTC.
std::int64_t packedAsUtc(std::uint32_t packed)
{
    const platform::DosDateTime dt = platform::unpackDosDateTime(packed);
    const int y = dt.year - (dt.month <= 2);
    const int era = y / 400, yoe = y - era * 400;
    const int doy = (153 * (dt.month + (dt.month > 2 ? -3 : 9)) + 2) / 5 + dt.day - 1;
    const std::int64_t days = std::int64_t(era) * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 719468;
    return days * 86400 + dt.hour * 3600 + dt.minute * 60 + dt.second;
}

// Orders rows by instant keys (hi: seconds, lo: nanoseconds from 1, both 0
// for a row without the copy), ties in row order.  Instants within some
// 280 years of 1970 make one 64-bit number each; others sort by both parts.
template <typename KeyOf>
void sortByInstant(std::size_t n, const KeyOf& keyOf, std::vector<std::uint32_t>& order)
{
    constexpr std::uint64_t kBias = std::uint64_t(1) << 63;
    constexpr std::int64_t kReach = 9000000000; // seconds each way
    std::vector<Item64> items(n), nanos(n);
    bool oneNumber = true;
    for (std::size_t i = 0; i < n; ++i) {
        const auto k = keyOf(i);
        const std::int64_t sec = static_cast<std::int64_t>(k.hi ^ kBias);
        const auto row = static_cast<std::uint32_t>(i);
        items[i] = {k.hi, row};
        nanos[i] = {k.lo, row};
        oneNumber = oneNumber && (k.lo == 0 || (sec > -kReach && sec < kReach));
    }
    if (oneNumber) {
        // sec * 10^9 + nanoseconds stays within 63 bits; the empty key is 0.
        for (std::size_t i = 0; i < n; ++i) {
            if (nanos[i].key == 0)
                continue;
            const std::int64_t sec = static_cast<std::int64_t>(items[i].key ^ kBias);
            const std::int64_t at = sec * 1000000000 + static_cast<std::int64_t>(nanos[i].key - 1);
            items[i].key = (static_cast<std::uint64_t>(at) ^ kBias);
        }
        radixSort(items);
    } else {
        // By nanoseconds, then stably by seconds.
        radixSort(nanos);
        std::vector<Item64> bySec(n);
        for (std::size_t i = 0; i < n; ++i)
            bySec[i] = {items[nanos[i].row].key, nanos[i].row};
        radixSort(bySec);
        items.swap(bySec);
    }
    for (std::size_t i = 0; i < n; ++i)
        order[i] = items[i].row;
}

// True when the bytes are valid UTF-8 holding no code point from U+E000 up
// to U+FFFF: then their order is that of the UTF-16 code units they decode
// to (the two orders differ only there).
bool bytesOrderAsUtf16(std::string_view s)
{
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const std::size_t n = s.size();
    std::size_t i = 0;
    // Plain ASCII, eight bytes at a time.
    for (std::uint64_t w; i + 8 <= n; i += 8) {
        std::memcpy(&w, p + i, 8);
        if (w & 0x8080808080808080ULL)
            break;
    }
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int more = 0;
        std::uint32_t cp = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xED) {
            more = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            cp = c & 0x07;
        } else {
            return false; // invalid, or U+E000..U+FFFF (0xEE, 0xEF)
        }
        if (i + static_cast<std::size_t>(more) >= n + (more == 0))
            return false;
        for (int k = 1; k <= more; ++k) {
            if (i + static_cast<std::size_t>(k) >= n || (p[i + k] & 0xC0) != 0x80)
                return false;
            cp = cp << 6 | (p[i + k] & 0x3F);
        }
        if ((more == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (more == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        i += static_cast<std::size_t>(more) + 1;
    }
    return true;
}

// A row's text for its collation key, decoded into a buffer that keeps its
// room from row to row (names are mostly ASCII).
inline void decodeInto(QString& out, std::string_view bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    for (std::size_t i = 0; i < n; ++i)
        if (p[i] >= 0x80) {
            out = displayText(bytes);
            return;
        }
    out.resize(static_cast<qsizetype>(n));
    QChar* d = out.data();
    for (std::size_t i = 0; i < n; ++i)
        d[i] = QChar(static_cast<char16_t>(p[i]));
}
} // namespace

void CollationKeyParts::reset(std::size_t parts, std::size_t rows, bool tableKeys)
{
    bytes.resize(parts);
    untabled.resize(parts);
    ofRow.resize(rows);
    items.resize(rows);
    chunk = parts == 0 ? 0 : (rows + parts - 1) / parts;
    table = tableKeys;
}

void CollationKeyParts::clear()
{
    std::vector<std::string>().swap(bytes);
    std::vector<std::vector<std::uint32_t>>().swap(untabled);
    std::vector<std::string_view>().swap(ofRow);
    std::vector<NameItem>().swap(items);
    chunk = 0;
}

std::size_t CollationKeyParts::untabledCount() const
{
    std::size_t m = 0;
    for (const auto& rows : untabled)
        m += rows.size();
    return m;
}

namespace {

// Merges the rows with ICU keys (`other`, sorted) into those with table
// keys (`tabled`, sorted): the two kinds of keys do not compare, so each
// other row finds its place among the tabled rows by a binary search with
// the collation itself, ties in row order.
template <typename Text>
void mergeByCollation(const CollationKeys& maker, const std::vector<NameItem>& tabled,
                      const std::vector<NameItem>& other, const Text& text, std::vector<std::uint32_t>& order)
{
    const std::size_t m = other.size();
    std::vector<std::size_t> place(m); // tabled rows before other[j]
    const unsigned hw = platform::usableCores();
    const std::size_t threads = m < 64 ? 1 : std::min<std::size_t>({hw, kCollationParts, m / 32});
    const std::size_t chunk = (m + threads - 1) / threads;
    onThreads(threads, [&](std::size_t t) {
        const CollationKeys::Maker collate(maker);
        QString a, b;
        std::size_t lo = 0;
        for (std::size_t j = std::min(m, t * chunk); j < std::min(m, (t + 1) * chunk); ++j) {
            text(other[j].row, b);
            // The places rise with j: each search starts at the last place.
            std::size_t hi = tabled.size();
            while (lo < hi) {
                const std::size_t mid = lo + (hi - lo) / 2;
                text(tabled[mid].row, a);
                const int c = collate.compare(a, b);
                if (c < 0 || (c == 0 && tabled[mid].row < other[j].row))
                    lo = mid + 1;
                else
                    hi = mid;
            }
            place[j] = lo;
        }
    });
    order.clear();
    order.reserve(tabled.size() + m);
    std::size_t i = 0;
    for (std::size_t j = 0; j < m; ++j) {
        for (; i < place[j]; ++i)
            order.push_back(tabled[i].row);
        order.push_back(other[j].row);
    }
    for (; i < tabled.size(); ++i)
        order.push_back(tabled[i].row);
}

// Orders rows [0, n) by the collation of their texts, ties in row order;
// text(row, buffer) writes a row's text into the buffer.  Each row's
// collation key is made once (a long list in parts, one a thread), unless
// `prepared` holds them already; the keys are then sorted as bytes.  Texts
// of printable ASCII take table keys; the few other rows are sorted by ICU
// keys and merged in, unless they are too many, when every row takes an
// ICU key.
template <typename Text>
void sortByCollation(const DetailSort& sort, std::size_t n, const Text& text, std::vector<std::uint32_t>& order,
                     CollationKeyParts* prepared)
{
    order.resize(n);
    std::iota(order.begin(), order.end(), 0u);
    if (n < 2)
        return;
    const CollationKeys& maker = sort.collationKeys();
    if (!maker.usable()) {
        // Keys that ICU cannot make as the collator orders: by the collator.
        std::vector<QString> texts(n);
        for (std::size_t i = 0; i < n; ++i)
            text(i, texts[i]);
        const QCollator& c = sort.collator();
        std::stable_sort(order.begin(), order.end(),
                         [&](std::uint32_t a, std::uint32_t b) { return c.compare(texts[a], texts[b]) < 0; });
        return;
    }
    CollationKeyParts made;
    CollationKeyParts& keys = prepared ? *prepared : made;
    auto makeAll = [&](bool table) {
        keys.reset(collationParts(n), n, table);
        onThreads(keys.bytes.size(), [&](std::size_t t) {
            keys.make(maker, t, std::min(n, t * keys.chunk), std::min(n, (t + 1) * keys.chunk), text);
        });
    };
    if (!prepared)
        makeAll(maker.hasTable());
    std::size_t m = keys.untabledCount();
    // Many rows without a table key: a binary search for each would cost
    // more than ICU keys for every row.
    if (m > 0 && m * static_cast<std::size_t>(std::bit_width(n)) > 2 * n) {
        makeAll(false);
        m = 0;
    }
    auto textOf = [&](std::uint32_t row) { return keys.ofRow[row]; };
    if (m == 0) {
        sortNames(keys.items, textOf);
        for (std::size_t i = 0; i < n; ++i)
            order[i] = keys.items[i].row;
        keys.clear();
        return;
    }
    // The rows without a table key take ICU keys, in a buffer of their own.
    std::vector<std::uint8_t> isOther(n, 0);
    std::string otherBytes;
    std::vector<std::uint32_t> ends;
    {
        CollationKeys::Maker icu(maker);
        QString buffer;
        for (const auto& rows : keys.untabled)
            for (std::uint32_t r : rows) {
                isOther[r] = 1;
                text(r, buffer);
                icu.append(buffer, otherBytes);
                ends.push_back(static_cast<std::uint32_t>(otherBytes.size()));
            }
    }
    std::vector<NameItem> tabled, other;
    tabled.reserve(n - m);
    other.reserve(m);
    std::size_t k = 0, at = 0;
    for (const auto& rows : keys.untabled)
        for (std::uint32_t r : rows) {
            const std::string_view key(otherBytes.data() + at, ends[k] - at);
            at = ends[k++];
            keys.ofRow[r] = key;
            other.push_back({bytePrefix8(key), bytePrefix8(key.substr(std::min<std::size_t>(8, key.size()))), r});
        }
    for (const NameItem& it : keys.items)
        if (!isOther[it.row])
            tabled.push_back(it);
    sortNames(tabled, textOf);
    sortNames(other, textOf);
    mergeByCollation(maker, tabled, other, text, order);
    keys.clear();
}

} // namespace

void DetailModel::sortRows()
{
    const int column = m_sort.sortColumn;
    const SortKeyKind kind = DetailSort::keyKind(m_view, m_mode, column);
    // A column the view does not have decides nothing: the order stays.
    if (kind == SortKeyKind::None || m_rows.size() < 2)
        return;
    const int group = m_mode != 0 ? 2 : 3;
    const bool second = kind != SortKeyKind::Caption && (column - 1) / group > 0;
    // The ascending order of a column is kept until the next fill: sorting
    // by it again only reads it, forwards or backwards.
    if (m_ascendingBy.size() <= static_cast<std::size_t>(column))
        m_ascendingBy.resize(static_cast<std::size_t>(column) + 1);
    std::vector<std::uint32_t>& order = m_ascendingBy[static_cast<std::size_t>(column)];
    if (order.size() != m_rows.size())
        sortAscending(kind, second, order);
    // Keys made by a fill serve only the sort right after it.
    m_prepared.clear();
    m_preparedKind = SortKeyKind::None;
    m_preparedCollated = false;
    m_preparedCollation.reset();
    applyOrder(order, m_sort.sortAscending);
}

bool DetailModel::plainKeys(SortKeyKind kind) const
{
    switch (kind) {
    case SortKeyKind::Size: return m_sort.sizeKeysAsBytes();
    case SortKeyKind::DateTime: return m_exactTimes || m_sort.digitsAscending();
    case SortKeyKind::Caption:
    case SortKeyKind::Text: return m_sort.plainCollation();
    case SortKeyKind::None: break;
    }
    return false;
}

DetailModel::PlainKey DetailModel::plainKey(SortKeyKind kind, const DetailCopy* c) const
{
    // The empty key of a row without the copy (0) sorts first: sizes count
    // from 1, date-time numbers from 1 (0 for a time that does not read back),
    // names have no zero bytes.
    PlainKey k;
    switch (kind) {
    case SortKeyKind::Size:
        k.hi = c ? static_cast<std::uint64_t>(std::max<std::int64_t>(c->size, 0)) + 1 : 0;
        break;
    case SortKeyKind::DateTime:
        if (m_exactTimes) {
            // The instant: seconds with the sign bit flipped, so they order
            // as unsigned numbers, and nanoseconds from 1.  A packed time
            // among exact ones counts as its local date-time read as UTC.
            if (c) {
                const std::int64_t sec = c->exact ? c->sec : packedAsUtc(c->time);
                k.hi = static_cast<std::uint64_t>(sec) ^ (std::uint64_t(1) << 63);
                k.lo = (c->exact ? c->nsec : 0) + 1u;
            }
            break;
        }
        k.hi = static_cast<std::uint64_t>((c ? m_sort.dates().dateTimeNumber(c->time) : -1) + 1);
        break;
    case SortKeyKind::Caption:
    case SortKeyKind::Text: {
        const std::string_view t = !c ? std::string_view() : kind == SortKeyKind::Caption ? nameOf(*c) : longNameOf(*c);
        k.hi = bytePrefix8(t);
        k.lo = bytePrefix8(t.substr(std::min<std::size_t>(8, t.size())));
        k.bytesWork = bytesOrderAsUtf16(t);
        break;
    }
    case SortKeyKind::None: break;
    }
    return k;
}

void DetailModel::prepareKeys(int filenameMode, std::size_t rows)
{
    const int column = m_sort.sortColumn;
    const SortKeyKind kind = DetailSort::keyKind(m_view, filenameMode, column);
    m_preparedKind = SortKeyKind::None;
    m_prepared.clear();
    m_preparedCollated = false;
    m_preparedCollation.reset();
    if (rows < 2 || kind == SortKeyKind::None)
        return;
    const int group = filenameMode != 0 ? 2 : 3;
    m_preparedSecond = kind != SortKeyKind::Caption && (column - 1) / group > 0;
    m_preparedKind = kind;
    if (plainKeys(kind)) {
        m_prepared.resize(rows);
        return;
    }
    if (!m_sort.collationKeys().usable()) {
        m_preparedKind = SortKeyKind::None; // the sort compares with the collator itself
        return;
    }
    m_preparedCollated = true;
    m_preparedCollation = std::make_unique<CollationKeyParts>();
    m_preparedCollation->reset(collationParts(rows), rows, m_sort.collationKeys().hasTable());
}

void DetailModel::sortAscending(SortKeyKind kind, bool second, std::vector<std::uint32_t>& order) const
{
    const std::size_t n = m_rows.size();
    auto copyOf = [&](std::size_t i) -> const DetailCopy* {
        const DetailRow& dr = m_rows[i];
        if (second && !dr.hasTwo)
            return nullptr; // no texts: the empty key
        return second ? &dr.two : &dr.one;
    };
    auto textOf = [&](std::size_t i) -> std::string_view {
        const DetailCopy* c = copyOf(i);
        if (!c)
            return {};
        return kind == SortKeyKind::Caption ? nameOf(*c) : longNameOf(*c);
    };
    // Rows are ordered from listing order, ties kept in it, so the same
    // column always gives the same order.  Where the collation's order of
    // the keys is known to be that of plain numbers or bytes, the keys are
    // made as such; otherwise each row's collation key is made once.
    order.resize(n);
    std::iota(order.begin(), order.end(), 0u);
    if (plainKeys(kind)) {
        // Size keys are all of one length, right-aligned, and a blank sorts
        // before every digit: they order as the sizes they spell; date-time
        // keys, all of one layout, as the numbers they spell.  Where every
        // name orders by its bytes as by its UTF-16 code units, the names
        // sort by their bytes.
        const bool prepared = m_preparedKind == kind && m_preparedSecond == second && m_prepared.size() == n;
        auto keyOf = [&](std::size_t i) { return prepared ? m_prepared[i] : plainKey(kind, copyOf(i)); };
        if (kind == SortKeyKind::DateTime && m_exactTimes) {
            sortByInstant(n, keyOf, order);
            return;
        }
        if (kind == SortKeyKind::Size || kind == SortKeyKind::DateTime) {
            std::vector<Item64> items(n);
            for (std::size_t i = 0; i < n; ++i)
                items[i] = {keyOf(i).hi, static_cast<std::uint32_t>(i)};
            radixSort(items);
            for (std::size_t i = 0; i < n; ++i)
                order[i] = items[i].row;
            return;
        }
        std::vector<NameItem> names(n);
        bool bytesWork = true;
        for (std::size_t i = 0; i < n && bytesWork; ++i) {
            const PlainKey k = keyOf(i);
            bytesWork = k.bytesWork;
            names[i] = {k.hi, k.lo, static_cast<std::uint32_t>(i)};
        }
        if (bytesWork) {
            sortNames(names, textOf);
            for (std::size_t i = 0; i < n; ++i)
                order[i] = names[i].row;
            return;
        }
    }

    // Otherwise each row's collation key is made once, from its text.
    const bool prepared = m_preparedCollated && m_preparedKind == kind && m_preparedSecond == second
        && m_preparedCollation->ofRow.size() == n;
    sortByCollation(
        m_sort, n, [&](std::size_t i, QString& out) { collationText(kind, copyOf(i), out); }, order,
        prepared ? m_preparedCollation.get() : nullptr);
}

void DetailModel::collationText(SortKeyKind kind, const DetailCopy* c, QString& out) const
{
    if (!c) {
        out.clear();
        return;
    }
    switch (kind) {
    case SortKeyKind::Caption: decodeInto(out, nameOf(*c)); return;
    case SortKeyKind::Text: decodeInto(out, longNameOf(*c)); return;
    case SortKeyKind::Size: out = DetailSort::sizeKey(sizeText(c->size)); return;
    case SortKeyKind::DateTime: out = m_sort.dates().dateTimeKeyOf(c->time); return;
    case SortKeyKind::None: break;
    }
    out.clear();
}

void DetailModel::applyOrder(const std::vector<std::uint32_t>& ascending, bool forwards)
{
    const std::size_t n = m_rows.size();
    // Descending is the ascending order backwards.
    std::vector<std::uint32_t> order(ascending);
    if (!forwards)
        std::reverse(order.begin(), order.end());

    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Persistent indexes (the selection among them) follow their rows.
    std::vector<std::uint32_t> newRow(n);
    for (std::size_t i = 0; i < n; ++i)
        newRow[order[i]] = static_cast<std::uint32_t>(i);
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& i : from)
        to.append(index(static_cast<int>(newRow[m_order[static_cast<std::size_t>(i.row())]]), i.column()));
    m_order = std::move(order);
    changePersistentIndexList(from, to);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void DetailModel::columnClicked(int column)
{
    m_sort.columnClick(column);
    sortRows();
}

} // namespace ui
