#include "DetailModels.h"

#include "CollationKeys.h"

#include <ui/common/NativeText.h>

#include <util/StrUtil.h>

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>

#include <algorithm>
#include <bit>
#include <cstring>
#include <numeric>
#include <optional>
#include <thread>
#include <unordered_set>

namespace ui {

namespace {

QString sizeText(std::int64_t size)
{
    const std::string text = util::Commas(std::to_string(size), util::KindString, 12, 0);
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

QString latin1(const std::string& text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// Most threads that copy the rows of one fill.
constexpr std::size_t kFillParts = 4;
// Most threads that make collation keys (and copy rows with them).
constexpr std::size_t kCollationParts = 16;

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

// The first 8 bytes of a name, big-endian, zeros after its end.
std::uint64_t bytePrefix8(std::string_view s)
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

    const unsigned hw = std::max(1u, std::thread::hardware_concurrency());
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

// Threads that make the collation keys of n rows, one part each.
std::size_t collationParts(std::size_t n)
{
    const unsigned hw = std::max(1u, std::thread::hardware_concurrency());
    return n < 4096 ? 1 : std::min<std::size_t>({hw, kCollationParts, n / 2048});
}

} // namespace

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

// Runs work(t) for t in [0, threads), t = 0 on the calling thread.
template <typename Work>
void onThreads(std::size_t threads, const Work& work)
{
    std::vector<std::thread> pool;
    for (std::size_t t = 1; t < threads; ++t)
        pool.emplace_back(work, t);
    work(0);
    for (auto& th : pool)
        th.join();
}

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
    const unsigned hw = std::max(1u, std::thread::hardware_concurrency());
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

// --- DetailModel -------------------------------------------------------

DetailModel::DetailModel(DetailView view, DetailSort& sort, QObject* parent)
    : QAbstractTableModel(parent), m_view(view), m_sort(sort)
{
}

DetailModel::~DetailModel() = default;

int DetailModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_order.size());
}

int DetailModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : DetailSort::columnCount(m_view, m_mode);
}

Qt::ItemFlags DetailModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
}

QString DetailModel::columnCaption(DetailView view, int filenameMode, int column)
{
    switch (DetailSort::keyKind(view, filenameMode, column)) {
    case SortKeyKind::Caption:
        return filenameMode != 0 ? QStringLiteral("Filename") : QStringLiteral("DOS Filename");
    case SortKeyKind::Text: return QStringLiteral("Long Filename");
    case SortKeyKind::Size: return QStringLiteral("Size");
    case SortKeyKind::DateTime: return QStringLiteral("Modified");
    case SortKeyKind::None: break;
    }
    return {};
}

int DetailModel::columnWidth(DetailView view, int filenameMode, int column)
{
    static constexpr int only[2][4] = {{100, 140, 60, 124}, {200, 100, 124, 0}};
    static constexpr int both[2][7] = {{100, 144, 60, 70, 144, 60, 70}, {200, 95, 129, 95, 129, 0, 0}};
    if (column < 0 || column >= DetailSort::columnCount(view, filenameMode))
        return 0;
    const int m = filenameMode != 0 ? 1 : 0;
    return view == DetailView::Only ? only[m][column] : both[m][column];
}

bool DetailModel::rightAligned(DetailView view, int filenameMode, int column)
{
    return DetailSort::keyKind(view, filenameMode, column) == SortKeyKind::Size;
}

QVariant DetailModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole)
        return columnCaption(m_view, m_mode, section);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(
            (rightAligned(m_view, m_mode, section) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    return {};
}

std::string_view DetailModel::name(int r) const
{
    const DetailCopy& c = row(r).one;
    return nameOf(c);
}

std::string_view DetailModel::folder2Name(int r) const
{
    const DetailRow& dr = row(r);
    if (!dr.hasTwo)
        return {};
    return nameOf(dr.two);
}

QString DetailModel::text(int r, int column) const
{
    const DetailRow& dr = row(r);
    const SortKeyKind kind = DetailSort::keyKind(m_view, m_mode, column);
    if (kind == SortKeyKind::Caption)
        return displayText(nameOf(dr.one));
    if (kind == SortKeyKind::None)
        return {};
    const int group = m_mode != 0 ? 2 : 3;
    const bool second = (column - 1) / group > 0;
    if (second && !dr.hasTwo)
        return {};
    const DetailCopy& copy = second ? dr.two : dr.one;
    switch (kind) {
    case SortKeyKind::Text: return displayText(longNameOf(copy));
    case SortKeyKind::Size: return sizeText(copy.size);
    case SortKeyKind::DateTime: return m_sort.dates().modifiedText(copy.time);
    default: return {};
    }
}

QStringList DetailModel::rowTexts(int r) const
{
    QStringList texts;
    // A row without a partner has no folder 2 texts.
    int columns = columnCount();
    if (m_view == DetailView::Both && !row(r).hasTwo)
        columns = 1 + (m_mode != 0 ? 2 : 3);
    for (int c = 0; c < columns; ++c)
        texts.append(text(r, c));
    return texts;
}

QVariant DetailModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return text(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(
            (rightAligned(m_view, m_mode, index.column()) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    case NameBytesRole:
        return toByteArray(name(index.row()));
    case Folder2NameBytesRole:
        if (m_view != DetailView::Both || !row(index.row()).hasTwo)
            return {};
        return toByteArray(folder2Name(index.row()));
    default:
        return {};
    }
}

void DetailModel::keep(const engine::FileEntry& e, DetailCopy& c, std::uint32_t part)
{
    std::string& names = m_names[part];
    c.part = part;
    c.nameAt = static_cast<std::uint32_t>(names.size());
    c.nameLength = static_cast<std::uint32_t>(e.Name.size());
    names.append(e.Name);
    c.longAt = static_cast<std::uint32_t>(names.size());
    c.longLength = static_cast<std::uint32_t>(e.LongName.size());
    names.append(e.LongName);
    c.size = e.Size;
    c.time = e.Time;
}

void DetailModel::beginFill()
{
    beginResetModel();
    // The buffers keep their room for the next fill; every row is written anew.
    for (std::string& names : m_names)
        names.clear();
    m_order.clear();
}

template <typename F>
void DetailModel::fillInParts(std::size_t n, F fillPart)
{
    // Copying is bound by fetching names scattered in memory, so a long list
    // is copied by a few threads at once.
    // Where the sort after the fill needs collation keys, the fill has as
    // many parts as threads make them, and each part makes those of its rows
    // once they are copied.
    const unsigned hw = std::max(1u, std::thread::hardware_concurrency());
    const bool collate = m_preparedCollated && m_preparedCollation->bytes.size() == collationParts(n)
        && m_preparedCollation->ofRow.size() == n;
    const std::size_t parts = collate ? m_preparedCollation->bytes.size()
        : n < 8192                    ? 1
                                      : std::min<std::size_t>({hw, kFillParts, n / 4096});
    const std::size_t chunk = (n + parts - 1) / parts;
    m_rows.resize(n);
    m_names.resize(parts);
    auto run = [&](std::size_t t) {
        const std::size_t from = std::min(n, t * chunk), to = std::min(n, (t + 1) * chunk);
        fillPart(from, to, static_cast<std::uint32_t>(t));
        if (collate)
            m_preparedCollation->make(m_sort.collationKeys(), t, from, to, [&](std::size_t i, QString& out) {
                collationText(m_preparedKind, copyFor(i, m_preparedSecond), out);
            });
    };
    std::vector<std::thread> pool;
    for (std::size_t t = 1; t < parts; ++t)
        pool.emplace_back(run, t);
    run(0);
    for (auto& th : pool)
        th.join();
}

void DetailModel::endFill(int filenameMode)
{
    m_mode = filenameMode;
    m_order.resize(m_rows.size());
    std::iota(m_order.begin(), m_order.end(), 0u);
    m_ascendingBy.clear();
    endResetModel();
}

void DetailModel::sortRows()
{
    const int column = m_sort.SortColumn;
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
    applyOrder(order, m_sort.SortAscending);
}

bool DetailModel::plainKeys(SortKeyKind kind) const
{
    switch (kind) {
    case SortKeyKind::Size: return m_sort.sizeKeysAsBytes();
    case SortKeyKind::DateTime: return m_sort.digitsAscending();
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
    const int column = m_sort.SortColumn;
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

void DetailModel::attach(QTableView* view)
{
    view->setModel(this);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSortingEnabled(false);
    view->setShowGrid(false);
    view->setWordWrap(false);
    view->setCornerButtonEnabled(false);
    view->setTabKeyNavigation(false);
    view->setFrameShape(QFrame::NoFrame);
    // Rows of one fixed height: the view never measures its rows.
    QHeaderView* rows = view->verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(17);
    QHeaderView* header = view->horizontalHeader();
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    header->setSortIndicatorShown(false);
    header->setStretchLastSection(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto applyWidths = [this, view] {
        for (int c = 0; c < columnCount(); ++c)
            view->setColumnWidth(c, columnWidth(m_view, m_mode, c));
    };
    applyWidths();
    connect(this, &QAbstractItemModel::modelReset, view, applyWidths);
    connect(header, &QHeaderView::sectionClicked, this, &DetailModel::columnClicked);
}

std::int64_t DetailModel::selectedBytes(const engine::FolderListing& listing, const QModelIndexList& rows) const
{
    std::int64_t sum = 0;
    for (const QModelIndex& i : rows) {
        if (i.column() != 0 || i.row() < 0 || i.row() >= rowCount())
            continue;
        const std::ptrdiff_t j = listing.findExact(name(i.row()));
        if (j >= 0)
            sum += listing[static_cast<std::size_t>(j)].Size;
    }
    return sum;
}

// --- OnlyDetailsModel --------------------------------------------------

OnlyDetailsModel::OnlyDetailsModel(DetailSort& sort, QObject* parent) : DetailModel(DetailView::Only, sort, parent) {}

void OnlyDetailsModel::fill(const engine::Comparison& comparison, engine::Side side)
{
    m_side = side;
    const engine::Category category = side == engine::Side::One ? engine::Category::OnlyIn1 : engine::Category::OnlyIn2;
    const engine::FolderListing& listing = comparison.listing(side);
    const std::vector<std::uint32_t>& items = comparison.panes.lists[engine::categoryIndex(category)].items;
    beginFill();
    constexpr std::size_t kAhead = 8; // rows whose names are fetched ahead
    prepareKeys(comparison.FilenameMode, items.size());
    fillInParts(items.size(), [&](std::size_t from, std::size_t to, std::uint32_t part) {
        m_names[part].reserve((to - from) * 24);
        for (std::size_t n = from; n < to; ++n) {
            if (n + kAhead < to)
                __builtin_prefetch(listing[items[n + kAhead]].Name.data());
            DetailRow& dr = m_rows[n];
            keep(listing[items[n]], dr.one, part);
            dr.two = DetailCopy{};
            dr.hasTwo = false;
            prepareKey(n);
        }
    });

    const int k = engine::categoryIndex(category);
    m_caption = QStringLiteral("  Details of ") + QString::number(comparison.panes.CategoryCount[k])
        + (side == engine::Side::One ? QStringLiteral(" Files in Folder 1 NOT in Folder 2   (")
                                     : QStringLiteral(" Files in Folder 2 NOT in Folder 1   ("))
        + latin1(util::addcommas(comparison.panes.CategoryTotal[k])) + QStringLiteral(" bytes)");
    m_openSource = openSelectionSourceFor(category);
    m_selectSource = side == engine::Side::One ? 112 : 221;
    endFill(comparison.FilenameMode);
    sortRows();
}

int OnlyDetailsModel::panelWidth() const
{
    return rowCount() < 10 ? 432 : 446;
}

std::int64_t OnlyDetailsModel::OLVselsize(const engine::Comparison& comparison, const QModelIndexList& selectedRows) const
{
    return selectedBytes(comparison.listing(m_side), selectedRows);
}

// --- BothDetailsModel --------------------------------------------------

BothDetailsModel::BothDetailsModel(DetailSort& sort, QObject* parent) : DetailModel(DetailView::Both, sort, parent) {}

void BothDetailsModel::fill(const engine::Comparison& comparison, engine::Category category)
{
    m_category = category;
    const int k = engine::categoryIndex(category);
    const engine::CategoryList& list = comparison.panes.lists[k];
    const engine::FolderListing& one = comparison.Folder1ListView;
    const engine::FolderListing& two = comparison.Folder2ListView;

    beginFill();
    // Every pair carries the partner its pairing chose (also among names
    // equal but for letter case).  The names lie scattered in memory: those a
    // few rows ahead are fetched while this row is copied.
    constexpr std::size_t kAhead = 8;
    auto partnerOf = [&](std::size_t item) -> std::ptrdiff_t {
        const std::ptrdiff_t j = category == engine::Category::NewerIn2
            ? (item < list.partners.size() ? list.partners[item] : -1)
            : one[list.items[item]].partner;
        return j >= 0 && static_cast<std::size_t>(j) < two.size() ? j : -1;
    };
    std::vector<std::int64_t> partSums(std::max(kFillParts, kCollationParts), 0);
    prepareKeys(comparison.FilenameMode, list.items.size());
    fillInParts(list.items.size(), [&](std::size_t from, std::size_t to, std::uint32_t part) {
        m_names[part].reserve((to - from) * 24);
        std::int64_t sum = 0; // the other folder's bytes of the part
        for (std::size_t n = from; n < to; ++n) {
            if (n + kAhead < to) {
                __builtin_prefetch(one[list.items[n + kAhead]].Name.data());
                const std::ptrdiff_t j = partnerOf(n + kAhead);
                if (j >= 0)
                    __builtin_prefetch(two[static_cast<std::size_t>(j)].Name.data());
            }
            const engine::FileEntry& first = one[list.items[n]];
            DetailRow& dr = m_rows[n];
            keep(first, dr.one, part);
            const std::ptrdiff_t j = partnerOf(n);
            dr.hasTwo = j >= 0;
            if (dr.hasTwo) {
                const engine::FileEntry& partner = two[static_cast<std::size_t>(j)];
                if (partner.Name == first.Name && partner.LongName == first.LongName) {
                    // The same names: the row's copy of them serves both.
                    dr.two = dr.one;
                    dr.two.size = partner.Size;
                    dr.two.time = partner.Time;
                } else {
                    keep(partner, dr.two, part);
                }
                if (category == engine::Category::NewerIn1)
                    sum += dr.two.size;
            } else {
                dr.two = DetailCopy{};
            }
            if (category == engine::Category::NewerIn2)
                sum += dr.one.size;
            prepareKey(n);
        }
        partSums[part] = sum;
    });
    std::int64_t bytes1 = 0, bytes2 = 0;
    for (std::int64_t sum : partSums)
        (category == engine::Category::NewerIn2 ? bytes1 : bytes2) += sum;

    const QString count = QString::number(comparison.panes.CategoryCount[k]);
    const std::int64_t total = comparison.panes.CategoryTotal[k];
    switch (category) {
    case engine::Category::NewerIn1:
        m_caption = QStringLiteral("  Details of ") + count
            + QStringLiteral(" Files Newer in Folder 1 than in Folder 2   (Folder 1: ") + latin1(util::addcommas(total))
            + QStringLiteral(" bytes,  Folder 2: ") + latin1(util::addcommas(bytes2)) + QStringLiteral(" bytes)");
        m_selectSource = 1121;
        break;
    case engine::Category::NewerIn2:
        m_caption = QStringLiteral("  Details of ") + count
            + QStringLiteral(" Files Newer in Folder 2 than in Folder 1   (Folder 1: ") + latin1(util::addcommas(bytes1))
            + QStringLiteral(" bytes,  Folder 2: ") + latin1(util::addcommas(total)) + QStringLiteral(" bytes)");
        m_selectSource = 2212;
        break;
    default:
        m_caption = QStringLiteral("  Details of ") + count + QStringLiteral(" Files Identical in Folder 1 and Folder 2   (")
            + latin1(util::addcommas(total)) + QStringLiteral(" bytes)");
        m_selectSource = 32;
        break;
    }
    m_openSource = openSelectionSourceFor(category);
    endFill(comparison.FilenameMode);
    sortRows();
}

int BothDetailsModel::panelWidth() const
{
    return rowCount() <= 9 ? 656 : 670;
}

QString BothDetailsModel::groupHeaderText(int rows)
{
    const QString gap(45, u' ');
    return QStringLiteral("Folder 1 Properties") + gap + QStringLiteral("Folder 2 Properties")
        + QString(rows <= 9 ? 44 : 49, u' ');
}

QString BothDetailsModel::groupHeaderText() const
{
    return groupHeaderText(rowCount());
}

std::int64_t BothDetailsModel::BLVselsize(const engine::Comparison& comparison, const QModelIndexList& selectedRows) const
{
    if (m_category != engine::Category::NewerIn2)
        return selectedBytes(comparison.Folder1ListView, selectedRows);
    // Newer in folder 2: the newer copies, each by folder 2's own name of the
    // pair, which may differ from the row's in letter case.
    const engine::FolderListing& two = comparison.Folder2ListView;
    std::int64_t sum = 0;
    for (const QModelIndex& i : selectedRows) {
        if (i.column() != 0 || i.row() < 0 || i.row() >= rowCount())
            continue;
        const std::string_view own = row(i.row()).hasTwo ? folder2Name(i.row()) : name(i.row());
        const std::ptrdiff_t j = two.findExact(own);
        if (j >= 0)
            sum += two[static_cast<std::size_t>(j)].Size;
    }
    return sum;
}

std::vector<ComparePair> BothDetailsModel::comparePairs(const QModelIndexList& selectedRows) const
{
    std::vector<int> rows;
    for (const QModelIndex& i : selectedRows)
        if (i.column() == 0 && i.row() >= 0 && i.row() < rowCount())
            rows.push_back(i.row());
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::vector<ComparePair> pairs;
    pairs.reserve(rows.size());
    for (int r : rows) {
        const std::string one(name(r));
        const std::string two = row(r).hasTwo ? std::string(folder2Name(r)) : one;
        pairs.push_back(ComparePair{displayText(one), one, two});
    }
    return pairs;
}

std::ptrdiff_t folder2Partner(const engine::Comparison& comparison, engine::Category category, std::size_t item)
{
    const engine::CategoryList& list = comparison.panes.lists[engine::categoryIndex(category)];
    if (item >= list.items.size())
        return -1;
    if (category == engine::Category::NewerIn2)
        return item < list.partners.size() ? list.partners[item] : -1;
    return comparison.Folder1ListView[list.items[item]].partner;
}

// --- selection ---------------------------------------------------------

int openSelectionSourceFor(engine::Category category)
{
    return engine::categoryInfo(category).selectionSource;
}

void selectAllRows(QItemSelectionModel& selection)
{
    const QAbstractItemModel* model = selection.model();
    if (!model || model->rowCount() == 0)
        return;
    selection.select(QItemSelection(model->index(0, 0), model->index(model->rowCount() - 1, 0)),
                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void invertRowsByName(QItemSelectionModel& selection)
{
    const QAbstractItemModel* model = selection.model();
    if (!model)
        return;
    std::unordered_set<std::string> names;
    for (const QModelIndex& i : selection.selectedRows())
        names.insert(model->data(i, NameBytesRole).toByteArray().toStdString());
    QItemSelection inverse;
    const int n = model->rowCount();
    for (int r = 0; r < n;) {
        auto selectedName = [&](int row) {
            return names.count(model->data(model->index(row, 0), NameBytesRole).toByteArray().toStdString()) > 0;
        };
        if (selectedName(r)) {
            ++r;
            continue;
        }
        int end = r;
        while (end + 1 < n && !selectedName(end + 1))
            ++end;
        inverse.select(model->index(r, 0), model->index(end, 0));
        r = end + 1;
    }
    selection.select(inverse, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (inverse.isEmpty())
        selection.clearSelection();
}

void clearRows(QItemSelectionModel& selection)
{
    selection.clearSelection();
}

} // namespace ui
