/*
 * Fills, shows and sorts the tables that list the details of compared files. OnlyDetailsModel
 * shows files found in one folder, BothDetailsModel sets the files of one folder beside their
 * partners in the other. In both, fill builds the rows and the caption from a Comparison, hands
 * the rows to setRows and then calls sortRows. What a column means follows from m_mode, which
 * arrives together with the rows, while sort column and direction are read from m_sort. Sizes of a
 * selection are not summed from the rows but looked up by name in the listing.
 */
#include "DetailModels.h"

#include "NativeText.h"

#include <util/StrUtil.h>

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTreeView>

#include <algorithm>
#include <numeric>
#include <unordered_set>

namespace ui {

namespace {

// The size is passed as text, so the width of 12 adds no blanks: with a comma as separator 1234567
// becomes "1,234,567".
QString sizeText(std::int64_t size)
{
    const std::string text = util::Commas(std::to_string(size), util::KindString, 12, 0);
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

QString latin1(const std::string& text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// The values are assigned by position, so their order must match the fields of DetailCopy.
DetailCopy copyOf(const engine::FileEntry& e)
{
    return DetailCopy{e.Name, e.LongName, e.Size, e.Time};
}

// Folder 2's partner of folder 1's entry i: among names equal but for letter
// case the exact name pairs first, then the rest in listing order, as the
// classification paired them.
std::ptrdiff_t twinPartner(const engine::Comparison& c, std::size_t i)
{
    const engine::FolderListing& one = c.Folder1ListView;
    const engine::FolderListing& two = c.Folder2ListView;
    // The loop below only walks forward from this entry, so it has to be the first of its key, and
    // entries with equal keys must stand side by side in both listings.
    const std::ptrdiff_t found = two.find(one[i].Name);
    if (found < 0)
        return -1;
    const std::string& key = one[i].key;
    std::size_t j = static_cast<std::size_t>(found), j2 = j;
    while (j2 < two.size() && two[j2].key == key)
        ++j2;
    // Entry i can be anywhere among its equals, so the run i0 to i2 is widened in both directions.
    std::size_t i0 = i, i2 = i + 1;
    while (i0 > 0 && one[i0 - 1].key == key)
        --i0;
    while (i2 < one.size() && one[i2].key == key)
        ++i2;
    // One name on each side is the plain case and needs no pairing, even when the letter case
    // differs.
    if (i2 - i0 == 1 && j2 - j == 1)
        return static_cast<std::ptrdiff_t>(j);

    // The whole run is paired although one answer is wanted, because what is left for i depends on
    // the other names. With README and Readme in folder 1 and Readme and readme in folder 2,
    // Readme takes its exact twin and README gets readme.
    std::vector<bool> paired(j2 - j, false);
    std::vector<std::ptrdiff_t> partner(i2 - i0, -1);
    for (std::size_t a = i0; a < i2; ++a)
        for (std::size_t b = j; b < j2; ++b)
            if (!paired[b - j] && two[b].Name == one[a].Name) {
                partner[a - i0] = static_cast<std::ptrdiff_t>(b);
                paired[b - j] = true;
                break;
            }
    // The second pass hands out what is left. b is not set back between entries, since all places
    // before it are already paired.
    std::size_t b = j;
    for (std::size_t a = i0; a < i2; ++a) {
        if (partner[a - i0] >= 0)
            continue;
        while (b < j2 && paired[b - j])
            ++b;
        // When folder 2 has fewer names in the run, the last entries without a partner keep -1.
        if (b < j2) {
            partner[a - i0] = static_cast<std::ptrdiff_t>(b);
            paired[b - j] = true;
        }
    }
    return partner[i - i0];
}

} // namespace

// --- DetailModel -------------------------------------------------------

DetailModel::DetailModel(DetailView view, DetailSort& sort, QObject* parent)
    : QAbstractTableModel(parent), m_view(view), m_sort(sort)
{
}

// A valid parent is a cell, and cells have no children; answering with the row count there would
// make a tree of the table.
int DetailModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int DetailModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : DetailSort::columnCount(m_view, m_mode);
}

Qt::ItemFlags DetailModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
}

// The caption follows from the kind of the column, so the columns of folder 1 and folder 2 read
// the same. BothDetailsModel::groupHeaderText names the folders.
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
    // The first index is 0 for mode 0 and 1 for any other mode. The rows of "both" are the name
    // column and two equal groups, of three columns or of two; zeros only fill up the shorter
    // rows.
    static constexpr int only[2][4] = {{100, 140, 60, 124}, {200, 100, 124, 0}};
    static constexpr int both[2][7] = {{100, 144, 60, 70, 144, 60, 70}, {200, 95, 129, 95, 129, 0, 0}};
    // This check also keeps the array access in range, so a larger DetailSort::columnCount needs
    // longer tables here.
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
    // The header uses the alignment of its cells, so the caption of a size column stands over the
    // digits.
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(
            (rightAligned(m_view, m_mode, section) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    return {};
}

QString DetailModel::text(int r, int column) const
{
    const DetailRow& dr = row(r);
    const SortKeyKind kind = DetailSort::keyKind(m_view, m_mode, column);
    // The name column shows folder 1's name, also in the view of both folders.
    if (kind == SortKeyKind::Caption)
        return displayText(dr.one.name);
    if (kind == SortKeyKind::None)
        return {};
    // Behind column 0 come folder 1's columns and then folder 2's, three each in mode 0 and two
    // each otherwise. In mode 0 column 3 gives (3 - 1) / 3 = 0, folder 1, and column 4 gives (4 -
    // 1) / 3 = 1, folder 2. sortRows uses the same sum and must change with it.
    const int group = m_mode != 0 ? 2 : 3;
    const bool second = (column - 1) / group > 0;
    if (second && !dr.hasTwo)
        return {};
    const DetailCopy& copy = second ? dr.two : dr.one;
    switch (kind) {
    case SortKeyKind::Text: return displayText(copy.longName);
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
    // In mode 0 such a row yields 1 + 3 = 4 texts, so the list simply ends early and has no empty
    // entries for folder 2.
    if (m_view == DetailView::Both && !row(r).hasTwo)
        columns = 1 + (m_mode != 0 ? 2 : 3);
    for (int c = 0; c < columns; ++c)
        texts.append(text(r, c));
    return texts;
}

QVariant DetailModel::data(const QModelIndex& index, int role) const
{
    // row() is reached with this index further down, so an index outside the current rows or
    // columns has to stop here.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return text(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(
            (rightAligned(m_view, m_mode, index.column()) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    // Gives the name as bytes and not as display text, whatever the column. invertRowsByName
    // compares rows by it.
    case NameBytesRole:
        return toByteArray(row(index.row()).one.name);
    case Folder2NameBytesRole: {
        const DetailRow& dr = row(index.row());
        // An invalid QVariant says that there is no partner, which a caller can tell from a name.
        if (m_view != DetailView::Both || !dr.hasTwo)
            return {};
        return toByteArray(dr.two.name);
    }
    default:
        return {};
    }
}

// Takes over the rows in the order given; sorting is up to the caller. Rows and mode change within
// one reset, because the mode decides how many columns there are and what they mean, and a view
// must not see one without the other.
void DetailModel::setRows(std::vector<DetailRow>&& rows, int filenameMode)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_mode = filenameMode;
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
    // The name column has to be left out first, as it belongs to neither group.
    const bool second = kind != SortKeyKind::Caption && (column - 1) / group > 0;

    // Each row's key is made once and turned into a collation key, so the
    // sort itself compares prepared keys only.
    const QCollator& collator = m_sort.collator();
    std::vector<QCollatorSortKey> keys;
    keys.reserve(m_rows.size());
    for (const DetailRow& dr : m_rows) {
        QString k;
        // A row without a partner keeps an empty key when a folder 2 column is sorted, so these
        // rows compare equal and stay together.
        if (!second || dr.hasTwo) {
            const DetailCopy& copy = second ? dr.two : dr.one;
            switch (kind) {
            case SortKeyKind::Caption: k = displayText(copy.name); break;
            case SortKeyKind::Text: k = displayText(copy.longName); break;
            // Sizes and times are compared as text like the names, so sizeKey and dateTimeKeyOf
            // have to return text that collates in the order wanted.
            case SortKeyKind::Size: k = DetailSort::sizeKey(sizeText(copy.size)); break;
            case SortKeyKind::DateTime: k = m_sort.dates().dateTimeKeyOf(copy.time); break;
            case SortKeyKind::None: break;
            }
        }
        keys.push_back(collator.sortKey(k));
    }
    // Row numbers are sorted and not the rows, so each number still finds its key, and the moves
    // are known afterwards.
    std::vector<int> order(m_rows.size());
    std::iota(order.begin(), order.end(), 0);
    const bool ascending = m_sort.SortAscending;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const auto& ka = keys[static_cast<std::size_t>(a)];
        const auto& kb = keys[static_cast<std::size_t>(b)];
        // Descending swaps the operands. Negating the ascending test would call equal keys smaller
        // than each other, which std::stable_sort does not allow; this way equal rows keep their
        // order in both directions.
        return ascending ? ka.compare(kb) < 0 : kb.compare(ka) < 0;
    });

    // Has to be sent before any row moves, so that views and selection models can save their
    // places as persistent indexes.
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> newRow(m_rows.size());
    std::vector<DetailRow> sorted;
    sorted.reserve(m_rows.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        // order leads from new to old places, newRow from old to new. An order of 2, 0, 1 gives a
        // newRow of 1, 2, 0: the old row 0 is now row 1.
        newRow[static_cast<std::size_t>(order[i])] = static_cast<int>(i);
        sorted.push_back(std::move(m_rows[static_cast<std::size_t>(order[i])]));
    }
    m_rows = std::move(sorted);
    // Read only after the signal above, since its receivers may have added indexes. Each one is
    // moved to the new place of its row in the same column, so a selection stays with its files.
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& i : from)
        to.append(index(newRow[static_cast<std::size_t>(i.row())], i.column()));
    changePersistentIndexList(from, to);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// sortRows takes column and direction from m_sort, so the click must be entered there first.
void DetailModel::columnClicked(int column)
{
    m_sort.columnClick(column);
    sortRows();
}

// Makes the view a flat, read-only list of whole rows and ties it to this model. The model is set
// first, because the header has no columns to give widths to before that.
void DetailModel::attach(QTreeView* view)
{
    view->setModel(this);
    view->setRootIsDecorated(false);
    view->setItemsExpandable(false);
    view->setUniformRowHeights(true);
    view->setAllColumnsShowFocus(true);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Sorting runs through columnClicked alone; with this switched on the view would also call the
    // model's own sort().
    view->setSortingEnabled(false);
    view->setFrameShape(QFrame::NoFrame);
    QHeaderView* header = view->header();
    // Without clickable sections the header does not send the sectionClicked signal that sorting
    // depends on.
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(false);
    header->setStretchLastSection(false);
    auto applyWidths = [this, view] {
        for (int c = 0; c < columnCount(); ++c)
            view->setColumnWidth(c, columnWidth(m_view, m_mode, c));
    };
    applyWidths();
    // A reset can bring another mode with other columns, so the widths are set again after each
    // one. With the view as context the connection ends when the view is gone, and the captured
    // pointer is not used after that.
    connect(this, &QAbstractItemModel::modelReset, view, applyWidths);
    connect(header, &QHeaderView::sectionClicked, this, &DetailModel::columnClicked);
}

std::int64_t DetailModel::selectedBytes(const engine::FolderListing& listing, const QModelIndexList& rows) const
{
    std::int64_t sum = 0;
    for (const QModelIndex& i : rows) {
        // A selected row can appear once for each of its columns; counting column 0 alone adds
        // each file once. Rows outside the table are passed over.
        if (i.column() != 0 || i.row() < 0 || i.row() >= rowCount())
            continue;
        // The exact name is needed because a listing can hold names that differ only in letter
        // case. A name that is not found adds nothing.
        const std::ptrdiff_t j = listing.findExact(row(i.row()).one.name);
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
    std::vector<DetailRow> rows;
    // Entries are taken in listing order, and those with another class code are left out.
    for (const engine::FileEntry& e : listing.entries)
        if (e.Code == engine::ClassCode::Only)
            rows.push_back(DetailRow{copyOf(e), false, {}});

    // Count and total come from the comparison's own figures for the category, not from the rows
    // just collected.
    const int k = engine::categoryIndex(category);
    m_caption = QStringLiteral("  Details of ") + QString::number(comparison.panes.CategoryCount[k])
        + (side == engine::Side::One ? QStringLiteral(" Files in Folder 1 NOT in Folder 2   (")
                                     : QStringLiteral(" Files in Folder 2 NOT in Folder 1   ("))
        + latin1(util::addcommas(comparison.panes.CategoryTotal[k])) + QStringLiteral(" bytes)");
    m_openSource = openSelectionSourceFor(category);
    m_selectSource = side == engine::Side::One ? 112 : 221;
    // Caption and sources are set before this call, so a slot run by the reset already finds those
    // of the new contents.
    setRows(std::move(rows), comparison.FilenameMode);
    sortRows();
}

// From the tenth row on the panel is 14 wider.
int OnlyDetailsModel::panelWidth() const
{
    return rowCount() < 10 ? 432 : 446;
}

// Uses the side of the last fill, so the comparison passed in should be the one the rows were made
// from.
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

    std::vector<DetailRow> rows;
    rows.reserve(list.items.size());
    std::int64_t bytes1 = 0, bytes2 = 0;
    for (std::size_t n = 0; n < list.items.size(); ++n) {
        // The items of the list are positions in folder 1's listing, also for files that are newer
        // in folder 2.
        const std::size_t i = list.items[n];
        DetailRow& dr = rows.emplace_back();
        dr.one = copyOf(one[i]);
        std::ptrdiff_t j = -1;
        // For this category the partners were stored beside the items, number for number; a list
        // that is too short counts as having no partner. For the others the partner is worked out
        // again.
        if (category == engine::Category::NewerIn2)
            j = n < list.partners.size() ? list.partners[n] : -1;
        else
            j = twinPartner(comparison, i);
        if (j >= 0) {
            dr.hasTwo = true;
            dr.two = copyOf(two[static_cast<std::size_t>(j)]);
            // The category's total covers the folder with the newer files, so the sum for the
            // other folder is gathered here: bytes2 for files newer in folder 1, bytes1 below for
            // files newer in folder 2.
            if (category == engine::Category::NewerIn1)
                bytes2 += dr.two.size;
        }
        if (category == engine::Category::NewerIn2)
            bytes1 += dr.one.size;
    }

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
    // Each category other than the two above gets the caption for identical files, so a new one
    // would need a case of its own.
    default:
        m_caption = QStringLiteral("  Details of ") + count + QStringLiteral(" Files Identical in Folder 1 and Folder 2   (")
            + latin1(util::addcommas(total)) + QStringLiteral(" bytes)");
        m_selectSource = 32;
        break;
    }
    m_openSource = openSelectionSourceFor(category);
    setRows(std::move(rows), comparison.FilenameMode);
    sortRows();
}

// The step after nine rows is the one groupHeaderText uses for its trailing blanks, so both limits
// belong together.
int BothDetailsModel::panelWidth() const
{
    return rowCount() <= 9 ? 656 : 670;
}

// The folder titles are spaced with blanks alone: 45 between them, and behind them 44 for up to
// nine rows or 49 for more.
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
    // Newer in folder 2: the names are looked up, exactly, in folder 2.
    const engine::Side side = m_category == engine::Category::NewerIn2 ? engine::Side::Two : engine::Side::One;
    return selectedBytes(comparison.listing(side), selectedRows);
}

std::vector<ComparePair> BothDetailsModel::comparePairs(const QModelIndexList& selectedRows) const
{
    std::vector<int> rows;
    for (const QModelIndex& i : selectedRows)
        if (i.column() == 0 && i.row() >= 0 && i.row() < rowCount())
            rows.push_back(i.row());
    // Indexes come in the order of selecting and can name a row twice. Sorted and made unique,
    // rows 4, 1, 4 become 1, 4, so the pairs follow the table from top to bottom.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::vector<ComparePair> pairs;
    pairs.reserve(rows.size());
    for (int r : rows) {
        const DetailRow& dr = row(r);
        // Without a partner folder 1's name is used for folder 2 as well, so the pair still has
        // two names.
        pairs.push_back(ComparePair{displayText(dr.one.name), dr.one.name, dr.hasTwo ? dr.two.name : dr.one.name});
    }
    return pairs;
}

// --- selection ---------------------------------------------------------

int openSelectionSourceFor(engine::Category category)
{
    return engine::categoryInfo(category).selectionSource;
}

void selectAllRows(QItemSelectionModel& selection)
{
    const QAbstractItemModel* model = selection.model();
    // With no rows the last row would be -1, and there would be no corner for the range.
    if (!model || model->rowCount() == 0)
        return;
    // The range covers only column 0; the Rows flag widens it to whole rows.
    selection.select(QItemSelection(model->index(0, 0), model->index(model->rowCount() - 1, 0)),
                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void invertRowsByName(QItemSelectionModel& selection)
{
    const QAbstractItemModel* model = selection.model();
    if (!model)
        return;
    // The names are collected before anything changes. Rows are judged by name and not by place,
    // so rows that share their name bytes with a selected row count as selected too.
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
        // Neighbouring rows are joined into one range, which keeps the selection short: with rows
        // 2 and 3 of six selected, the inverse is 0 to 1 and 4 to 5.
        int end = r;
        while (end + 1 < n && !selectedName(end + 1))
            ++end;
        inverse.select(model->index(r, 0), model->index(end, 0));
        r = end + 1;
    }
    selection.select(inverse, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // If all rows were selected, nothing is left to select, and the view must end up with no
    // selection.
    if (inverse.isEmpty())
        selection.clearSelection();
}

void clearRows(QItemSelectionModel& selection)
{
    selection.clearSelection();
}

} // namespace ui
