/*
 * Presents rows of compared files as a table for two views: one with a single folder's files, one
 * with a group of columns for each folder. The view and the filename mode decide, through
 * DetailSort's key kinds, what a column holds; captions, widths, alignment and cell texts follow
 * from that one answer. attach() ties a model to its view, after which each reset reapplies the
 * widths and header clicks go to columnClicked. Selections come back as index lists, from which
 * byte totals and pairs to compare are made by row name.
 */
#include "DetailModels.h"

#include "RowKeys.h"

#include <ui/common/NativeText.h>

#include <platform/DosTime.h>
#include <util/StrUtil.h>

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>

#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace ui {

// --- DetailModel -------------------------------------------------------

DetailModel::DetailModel(DetailView view, DetailSort& sort, QObject* parent)
    : QAbstractTableModel(parent), m_view(view), m_sort(sort)
{
}

DetailModel::~DetailModel() = default;

int DetailModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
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

QString DetailModel::accessibleColumnName(DetailView view, int filenameMode, int column)
{
    const QString caption = columnCaption(view, filenameMode, column);
    if (view != DetailView::Both || column < 1 || caption.isEmpty())
        return caption;
    // Past the name, each folder has a group of columns under the heading
    // that names it; a screen reader reads one heading at a time.
    const int group = filenameMode != 0 ? 2 : 3;
    const int folder = (column - 1) / group + 1;
    return QStringLiteral("Folder ") + QString::number(folder) + QLatin1Char(' ') + caption;
}

int DetailModel::columnWidth(DetailView view, int filenameMode, int column)
{
    // The first index is 0 for filename mode 0 and 1 for other modes. Zeros only fill up the
    // shorter rows. Both rows of a table have the same sum, 424 and 648, so a change of mode keeps
    // the total width; panelWidth() relies on these totals plus 8.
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
    if (role == Qt::AccessibleTextRole)
        return accessibleColumnName(m_view, m_mode, section);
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

// Empty for a row without a partner; callers test hasTwo to tell that case apart.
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
    // The same column groups as in accessibleColumnName, counted from 0. In mode 0, column 4 gives
    // (4 - 1) / 3 = 1, the second folder. Column 0 has to be dealt with before this point, as it
    // belongs to no group.
    const int group = m_mode != 0 ? 2 : 3;
    const bool second = (column - 1) / group > 0;
    if (second && !dr.hasTwo)
        return {};
    const DetailCopy& copy = second ? dr.two : dr.one;
    switch (kind) {
    case SortKeyKind::Text: return displayText(longNameOf(copy));
    case SortKeyKind::Size: return sizeText(copy.size);
    case SortKeyKind::DateTime: return modifiedText(dr, second);
    default: return {};
    }
}

// A copy with an exact time is shown from its seconds through the clock; otherwise its packed DOS
// time is formatted.
QString DetailModel::modifiedText(const DetailRow& dr, bool second) const
{
    const DetailCopy& copy = second ? dr.two : dr.one;
    if (!copy.exact)
        return m_sort.dates().modifiedText(copy.time);
    const platform::LocalTime local = m_clock.local(copy.sec);
    // Across a clock change two times can read alike, or the later earlier:
    // the abbreviations tell them apart.
    bool zone = false;
    // The test is symmetric: when both copies are exact and their offsets differ, both cells carry
    // an abbreviation. A partner without an exact time never brings one.
    if (m_view == DetailView::Both && dr.hasTwo) {
        const DetailCopy& other = second ? dr.one : dr.two;
        zone = other.exact && m_clock.offsetAt(other.sec) != local.offset;
    }
    return m_sort.dates().localText(local, zone);
}

// Builds a sample for measuring the date column, along the same path modifiedText takes for real
// cells. Month, day, hour, minute and second all have two digits, so no field comes out short.
QString DetailModel::widestModifiedText() const
{
    const DetailDateFormat& dates = m_sort.dates();
    if (!m_exactTimes) {
        const platform::DosDateTime widest{2000, 12, 28, 22, 28, 58};
        return dates.modifiedText(platform::packDosDateTime(widest));
    }
    platform::LocalTime widest;
    widest.civil = platform::CivilTime{2000, 12, 28, 22, 28, 58};
    if (m_view == DetailView::Both) {
        // The longer of the zone's abbreviations in winter and summer.
        for (std::int64_t t : {977961600LL, 962409600LL}) {
            const platform::LocalTime l = m_clock.local(t);
            if (std::strlen(l.zone.data()) > std::strlen(widest.zone.data()))
                widest.zone = l.zone;
        }
    }
    // Only the two-folder view ever shows an abbreviation, so only there is room taken for one.
    return dates.localText(widest, m_view == DetailView::Both);
}

EntryWarnings DetailModel::warnings(int r) const
{
    const DetailRow& dr = row(r);
    EntryWarnings w;
    w.sizeDiffers = dr.sizeDiffers;
    w.caseTwin = dr.caseTwin;
    w.contentDiffers = dr.contentDiffers;
    w.sinceLastMatch = dr.sinceLastMatch;
    return w;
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
    // An index may be older than the current rows or mode, so it is checked against both counts
    // before a row is read.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return text(index.row(), index.column());
    case Qt::ToolTipRole: {
        // The whole text (the view may show it shortened), then the warnings.
        const EntryWarnings w = index.column() == 0 ? warnings(index.row()) : EntryWarnings{};
        const QString whole = text(index.row(), index.column());
        return w.any() ? whole + u'\n' + warningNote(w) : whole;
    }
    case Qt::AccessibleDescriptionRole: {
        const EntryWarnings w = index.column() == 0 ? warnings(index.row()) : EntryWarnings{};
        return w.any() ? QVariant(warningNote(w)) : QVariant();
    }
    case Qt::DecorationRole: {
        const EntryWarnings w = index.column() == 0 ? warnings(index.row()) : EntryWarnings{};
        if (!w.any())
            return {};
        return m_icons.icon(w);
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(
            (rightAligned(m_view, m_mode, index.column()) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    // The name's own bytes rather than its display text, so that code matching rows by name, such
    // as invertRowsByName, does not depend on how names are shown.
    case NameBytesRole:
        return toByteArray(name(index.row()));
    case Folder2NameBytesRole:
        // An invalid value, not an empty name, says that there is no folder 2 copy.
        if (m_view != DetailView::Both || !row(index.row()).hasTwo)
            return {};
        return toByteArray(folder2Name(index.row()));
    default:
        return {};
    }
}

// Call once per view: a second call would add another set of connections, and one header click
// would then reach columnClicked twice.
void DetailModel::attach(QTableView* view)
{
    view->setModel(this);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The view must not sort by itself; the order is the model's, changed through the
    // sectionClicked connection below.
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
    // A reset can change the number of columns, so widths are set again. Connected after setModel,
    // this runs once the view's own reset handling is done. With the view as context, the
    // connection ends when the view is destroyed.
    connect(this, &QAbstractItemModel::modelReset, view, applyWidths);
    // Fires for a mouse click and also when DetailHeader emits the signal for Space or Enter.
    connect(header, &QHeaderView::sectionClicked, this, &DetailModel::columnClicked);
}

std::int64_t DetailModel::selectedBytes(const engine::FolderListing& listing, const QModelIndexList& rows) const
{
    std::int64_t sum = 0;
    for (const QModelIndex& i : rows) {
        // A selected row can come with one index per column; counting column 0 alone adds its size
        // once. Rows past the end are skipped.
        if (i.column() != 0 || i.row() < 0 || i.row() >= rowCount())
            continue;
        const std::ptrdiff_t j = listing.findExact(name(i.row()));
        // The size comes from the listing, not from the row. A name no longer listed adds nothing.
        if (j >= 0)
            sum += listing[static_cast<std::size_t>(j)].Size;
    }
    return sum;
}

// --- OnlyDetailsModel --------------------------------------------------

OnlyDetailsModel::OnlyDetailsModel(DetailSort& sort, QObject* parent) : DetailModel(DetailView::Only, sort, parent) {}


int OnlyDetailsModel::panelWidth() const
{
    // 9 rows give 432, the columns' 424 plus 8; 10 rows give 446. The extra 14 is the same step
    // CompareResults takes to leave room for its scroll bar.
    return rowCount() < 10 ? 432 : 446;
}

std::int64_t OnlyDetailsModel::onlySelectedBytes(const engine::Comparison& comparison,
                                                 const QModelIndexList& selectedRows) const
{
    return selectedBytes(comparison.listing(m_side), selectedRows);
}

// --- BothDetailsModel --------------------------------------------------

BothDetailsModel::BothDetailsModel(DetailSort& sort, QObject* parent) : DetailModel(DetailView::Both, sort, parent) {}


int BothDetailsModel::panelWidth() const
{
    // The columns' 648 plus 8, and 14 more from the tenth row on. groupHeaderText changes its
    // padding at the same row count, so keep the two limits equal.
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

std::int64_t BothDetailsModel::bothSelectedBytes(const engine::Comparison& comparison,
                                                 const QModelIndexList& selectedRows) const
{
    if (m_category != engine::Category::NewerIn2)
        return selectedBytes(comparison.folder1Listing, selectedRows);
    // Newer in folder 2: the newer copies, each by folder 2's own name of the
    // pair, which may differ from the row's in letter case.
    const engine::FolderListing& two = comparison.folder2Listing;
    std::int64_t sum = 0;
    for (const QModelIndex& i : selectedRows) {
        if (i.column() != 0 || i.row() < 0 || i.row() >= rowCount())
            continue;
        // A row without a folder 2 copy is looked up by its only name.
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
    // Selected indexes come in no set order and may repeat a row. Rows 5, 2, 5 become 2, 5, so
    // pairs follow the table and each is compared once.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::vector<ComparePair> pairs;
    pairs.reserve(rows.size());
    for (int r : rows) {
        const std::string one(name(r));
        // Without a folder 2 name, the row's name is used in both folders. The names are kept as
        // bytes for the paths; only the shown name goes through displayText.
        const std::string two = row(r).hasTwo ? std::string(folder2Name(r)) : one;
        pairs.push_back(ComparePair{displayText(one), one, two});
    }
    return pairs;
}

// Gives the partner's index in the folder 2 listing, or -1 when the item is past the end of the
// list. For NewerIn2 the list keeps partners alongside its items, in the same order; for other
// categories an item is an index into the folder 1 listing, whose entry holds the partner.
std::ptrdiff_t folder2Partner(const engine::Comparison& comparison, engine::Category category, std::size_t item)
{
    const engine::CategoryList& list = comparison.panes.lists[engine::categoryIndex(category)];
    if (item >= list.items.size())
        return -1;
    if (category == engine::Category::NewerIn2)
        return item < list.partners.size() ? list.partners[item] : -1;
    return comparison.folder1Listing[list.items[item]].partner;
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
    // A range over the first column is enough: the Rows flag widens it to whole rows. Taking it as
    // one range makes this a single selection change, however many rows there are.
    selection.select(QItemSelection(model->index(0, 0), model->index(model->rowCount() - 1, 0)),
                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Selects the rows whose name is not among the selected names. Since names decide, not positions,
// an unselected row that shares a selected row's name stays unselected as well.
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
        // Neighbouring rows are joined into one range, which keeps the selection small in long
        // tables. With row 1 of 0-3 selected, the result is the ranges 0-0 and 2-3.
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

