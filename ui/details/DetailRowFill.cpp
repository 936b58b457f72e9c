/*
 * Turns a comparison's listings into the rows of a detail view and leaves them sorted. A fill
 * opens a model reset, settles whether the times are exact, prepares storage for the sort keys,
 * copies the rows in parts, builds the caption, closes the reset and sorts. That order matters:
 * the choice of keys reads m_exactTimes, the split into parts follows the prepared collation keys,
 * and the sort reads the mode and row order set when the reset closes. Threads share m_rows and
 * m_names but write only to the rows and the names buffer of their own part.
 */
#include "DetailModels.h"
#include "RowKeys.h"

#include <util/StrUtil.h>

#include <algorithm>
#include <numeric>
#include <thread>

// Filling the detail models from a comparison: rows copied on a few threads,
// with the sort keys the sort right after the fill needs.

namespace ui {

namespace {

QString latin1(const std::string& text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

// Names are stored as offsets and not as pointers, because the buffer may move as it grows. With
// 10 bytes already in the buffer, two names of 5 bytes get nameAt 10 and longAt 15. The offsets
// have 32 bits, so one part's names must stay below 4 GiB.
void DetailModel::keep(const engine::FileEntry& e, DetailCopy& c, std::uint32_t part)
{
    std::string& names = m_names[part];
    c.part = part;
    c.nameAt = static_cast<std::uint32_t>(names.size());
    c.nameLength = static_cast<std::uint32_t>(e.Name.size());
    names.append(e.Name);
    c.longAt = static_cast<std::uint32_t>(names.size());
    c.longLength = static_cast<std::uint32_t>(e.longName().size());
    names.append(e.longName());
    c.size = e.Size;
    c.time = e.Time;
    c.sec = e.id.mtimeSec;
    c.nsec = e.id.mtimeNsec;
    // DOS 8.3 mode keeps the packed times.
    c.exact = !e.hasLongName && e.id.known();
}

// Opens the model reset that endFill() closes, so the two must be called as a pair with the row
// copying between them.
void DetailModel::beginFill()
{
    beginResetModel();
    m_clock = platform::LocalClock();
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
    const unsigned hw = platform::usableCores();
    // m_preparedCollated is tested first because the pointer is set only along with it. The size
    // checks make sure the key storage was laid out for this same n.
    const bool collate = m_preparedCollated && m_preparedCollation->bytes.size() == collationParts(n)
        && m_preparedCollation->ofRow.size() == n;
    // Without collation keys, a part gets about 4096 rows or more: 20000 rows make at most 4
    // parts, fewer if the cores or kFillParts allow less.
    const std::size_t parts = collate ? m_preparedCollation->bytes.size()
        : n < 8192                    ? 1
                                      : std::min<std::size_t>({hw, kFillParts, n / 4096});
    // Rounded up so that the parts cover all rows: 8195 rows in 2 parts give a chunk of 4098,
    // hence [0, 4098) and [4098, 8195). CollationKeyParts::reset rounds the same way, which keeps
    // rows and keys in step.
    const std::size_t chunk = (n + parts - 1) / parts;
    // Both vectors get their size before the threads start, since a resize during the copying
    // could move elements under another thread. Rows left from an earlier fill keep their old
    // values, so fillPart has to set every field.
    m_rows.resize(n);
    m_names.resize(parts);
    auto run = [&](std::size_t t) {
        const std::size_t from = std::min(n, t * chunk), to = std::min(n, (t + 1) * chunk);
        fillPart(from, to, static_cast<std::uint32_t>(t));
        // Runs after fillPart because collationText reads the rows and names just copied, and only
        // those of this part.
        if (collate)
            m_preparedCollation->make(m_sort.collationKeys(), t, from, to, [&](std::size_t i, QString& out) {
                collationText(m_preparedKind, copyFor(i, m_preparedSecond), out);
            });
    };
    onThreads(parts, run);
}

// The kept column orders must go here: sortRows() checks only their length, so a new fill with the
// same number of rows would otherwise reuse an old order. The listing order set here stands if
// sortRows() finds nothing to sort by.
void DetailModel::endFill(int filenameMode)
{
    m_mode = filenameMode;
    m_order.resize(m_rows.size());
    std::iota(m_order.begin(), m_order.end(), 0u);
    m_ascendingBy.clear();
    endResetModel();
}

void OnlyDetailsModel::fill(const engine::Comparison& comparison, engine::Side side)
{
    m_side = side;
    const engine::Category category = side == engine::Side::One ? engine::Category::OnlyIn1 : engine::Category::OnlyIn2;
    const engine::FolderListing& listing = comparison.listing(side);
    const std::vector<std::uint32_t>& items = comparison.panes.lists[engine::categoryIndex(category)].items;
    beginFill();
    constexpr std::size_t kAhead = 8; // rows whose names are fetched ahead
    // The first item decides for the whole column. A row without an exact time among exact ones
    // still gets a comparable key, from its packed time.
    m_exactTimes = comparison.FilenameMode == engine::LongNames && !items.empty() && listing[items[0]].id.known();
    prepareKeys(comparison.FilenameMode, items.size());
    fillInParts(items.size(), [&](std::size_t from, std::size_t to, std::uint32_t part) {
        // Room for 24 bytes a row, both names together; longer names only make the buffer grow.
        m_names[part].reserve((to - from) * 24);
        for (std::size_t n = from; n < to; ++n) {
            if (n + kAhead < to)
                __builtin_prefetch(listing[items[n + kAhead]].Name.data());
            DetailRow& dr = m_rows[n];
            keep(listing[items[n]], dr.one, part);
            dr.two = DetailCopy{};
            dr.hasTwo = false;
            const EntryWarnings w = warningsOf(listing[items[n]], nullptr);
            dr.sizeDiffers = w.sizeDiffers;
            dr.caseTwin = w.caseTwin;
            dr.contentDiffers = w.contentDiffers;
            dr.sinceLastMatch = w.sinceLastMatch;
            // Comes after keep() and hasTwo, as the key is read back from the finished row.
            prepareKey(n);
        }
    });

    const int k = engine::categoryIndex(category);
    const bool one = comparison.panes.CategoryCount[k] == 1;
    m_caption = QStringLiteral("  Details of ") + QString::number(comparison.panes.CategoryCount[k])
        + (one ? QStringLiteral(" File") : QStringLiteral(" Files"))
        + (side == engine::Side::One ? QStringLiteral(" in Folder 1 NOT in Folder 2   (")
                                     : QStringLiteral(" in Folder 2 NOT in Folder 1   ("))
        + latin1(util::addcommas(comparison.panes.CategoryTotal[k])) + QStringLiteral(" bytes)");
    m_openSource = openSelectionSourceFor(category);
    m_selectSource = side == engine::Side::One ? 112 : 221;
    endFill(comparison.FilenameMode);
    sortRows();
}

// The items index folder 1's listing in every category, also for NewerIn2; folder 2's entry is
// reached only through the partner.
void BothDetailsModel::fill(const engine::Comparison& comparison, engine::Category category)
{
    m_category = category;
    const int k = engine::categoryIndex(category);
    const engine::CategoryList& list = comparison.panes.lists[k];
    const engine::FolderListing& one = comparison.folder1Listing;
    const engine::FolderListing& two = comparison.folder2Listing;

    beginFill();
    // Every pair carries the partner its pairing chose (also among names
    // equal but for letter case).  The names lie scattered in memory: those a
    // few rows ahead are fetched while this row is copied.
    constexpr std::size_t kAhead = 8;
    // NewerIn2 takes the partner from a list parallel to items, the others from folder 1's entry.
    // An index outside folder 2's listing becomes -1, and the row then shows no partner.
    auto partnerOf = [&](std::size_t item) -> std::ptrdiff_t {
        const std::ptrdiff_t j = category == engine::Category::NewerIn2
            ? (item < list.partners.size() ? list.partners[item] : -1)
            : one[list.items[item]].partner;
        return j >= 0 && static_cast<std::size_t>(j) < two.size() ? j : -1;
    };
    // The number of parts is chosen later, in fillInParts, so there is a slot for the larger of
    // the two limits. Slots not used stay 0 and add nothing.
    std::vector<std::int64_t> partSums(std::max(kFillParts, kCollationParts), 0);
    m_exactTimes = comparison.FilenameMode == engine::LongNames && !list.items.empty()
        && one[list.items[0]].id.known();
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
            const EntryWarnings w = warningsOf(first, dr.hasTwo ? &two[static_cast<std::size_t>(j)] : nullptr);
            dr.sizeDiffers = w.sizeDiffers;
            dr.caseTwin = w.caseTwin;
            dr.contentDiffers = w.contentDiffers;
            dr.sinceLastMatch = w.sinceLastMatch;
            if (dr.hasTwo) {
                const engine::FileEntry& partner = two[static_cast<std::size_t>(j)];
                // Both names must match byte for byte, so README.TXT beside ReadMe.txt is stored
                // separately. After the copy of dr.one, every field that is not about names has to
                // be overwritten with the partner's.
                if (partner.Name == first.Name && partner.longName() == first.longName()) {
                    // The same names: the row's copy of them serves both.
                    dr.two = dr.one;
                    dr.two.size = partner.Size;
                    dr.two.time = partner.Time;
                    dr.two.sec = partner.id.mtimeSec;
                    dr.two.nsec = partner.id.mtimeNsec;
                    dr.two.exact = !partner.hasLongName && partner.id.known();
                } else {
                    keep(partner, dr.two, part);
                }
                // CategoryTotal serves as the newer folder's bytes, so only the older copies are
                // added up here: folder 2's for NewerIn1, folder 1's for NewerIn2. Identical files
                // need no second sum.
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
    // Part sums of 300 and 500 give 800 bytes, credited to folder 1 for NewerIn2 and otherwise to
    // folder 2.
    for (std::int64_t sum : partSums)
        (category == engine::Category::NewerIn2 ? bytes1 : bytes2) += sum;

    // "1 File", "2 Files".
    const QString count = QString::number(comparison.panes.CategoryCount[k])
        + (comparison.panes.CategoryCount[k] == 1 ? QStringLiteral(" File") : QStringLiteral(" Files"));
    const std::int64_t total = comparison.panes.CategoryTotal[k];
    switch (category) {
    case engine::Category::NewerIn1:
        m_caption = QStringLiteral("  Details of ") + count
            + QStringLiteral(" Newer in Folder 1 than in Folder 2   (Folder 1: ") + latin1(util::addcommas(total))
            + QStringLiteral(" bytes,  Folder 2: ") + latin1(util::addcommas(bytes2)) + QStringLiteral(" bytes)");
        m_selectSource = 1121;
        break;
    case engine::Category::NewerIn2:
        m_caption = QStringLiteral("  Details of ") + count
            + QStringLiteral(" Newer in Folder 2 than in Folder 1   (Folder 1: ") + latin1(util::addcommas(bytes1))
            + QStringLiteral(" bytes,  Folder 2: ") + latin1(util::addcommas(total)) + QStringLiteral(" bytes)");
        m_selectSource = 2212;
        break;
    default:
        m_caption = QStringLiteral("  Details of ") + count + QStringLiteral(" Identical in Folder 1 and Folder 2   (")
            + latin1(util::addcommas(total)) + QStringLiteral(" bytes)");
        m_selectSource = 32;
        break;
    }
    m_openSource = openSelectionSourceFor(category);
    endFill(comparison.FilenameMode);
    // Uses up the keys prepared above and frees them. With fewer than two rows it returns early,
    // but then prepareKeys() has made none.
    sortRows();
}

} // namespace ui
