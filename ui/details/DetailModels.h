#pragma once
// The rows of the two detail views as table models: OnlyDetailsModel for the
// single-folder view (files only in one folder) and BothDetailsModel for
// the two-folder view (files newer in one folder or identical, both copies
// side by side).
//
// A view is opened by fill(), which copies what it shows out of the
// comparison (a later pass does not change the rows), sets the columns for
// the comparison's FilenameMode and orders the rows by the shared DetailSort.
// Column 0 of every row carries the name's native bytes in NameBytesRole;
// the two-folder view also carries folder 2's own name of the pair in
// Folder2NameBytesRole, so each file is reached by its own name.
//
// DetailModels.cpp holds what the views read, DetailRowFill.cpp the fill
// from a comparison, DetailRowSort.cpp the sort of the rows (RowKeys.h: the
// keys both share).

#include "CompareResults.h"
#include "DetailSort.h"
#include "WarningMark.h"

#include <engine/Comparison.h>
#include <platform/LocalTime.h>

#include <QAbstractTableModel>
#include <QIcon>
#include <QModelIndexList>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QItemSelectionModel;
class QTableView;

namespace ui {

struct CollationKeyParts;

enum DetailRoles : int {
    NameBytesRole = Qt::UserRole,            // the row caption's bytes, as in the listing
    Folder2NameBytesRole = Qt::UserRole + 1, // folder 2's name of the pair (two-folder view)
};

// One copy of a file as the view shows it; its names lie in one of the
// model's own buffers (part), so a pass that rebuilds the listings leaves the
// rows as they were.
struct DetailCopy {
    std::uint32_t nameAt = 0, nameLength = 0;
    std::uint32_t longAt = 0, longLength = 0;
    std::int64_t size = 0;
    // The modification instant, shown as the file's own local time when
    // exact; otherwise (DOS 8.3 mode, entries without a known instant) the
    // packed DOS date-time.
    std::int64_t sec = 0;
    std::uint32_t nsec = 0;
    std::uint32_t time = 0;
    std::uint32_t part = 0;
    bool exact = false;
};

struct DetailRow {
    DetailCopy one;      // the shown folder (single-folder view) or folder 1
    DetailCopy two;      // the folder 2 partner, when hasTwo
    bool hasTwo = false;
    // The row's warnings (WarningMark.h), from its entry and its partner.
    bool sizeDiffers = false;
    bool caseTwin = false;
    bool contentDiffers = false;
    engine::SinceLastMatch sinceLastMatch = engine::SinceLastMatch::None;
};

// What the two views share: columns by view and FilenameMode, row texts,
// sorting, widths.
class DetailModel : public QAbstractTableModel {
    Q_OBJECT
public:
    DetailModel(DetailView view, DetailSort& sort, QObject* parent = nullptr);
    ~DetailModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    DetailView view() const { return m_view; }
    // The FilenameMode the columns were set up with at the last fill.
    int filenameMode() const { return m_mode; }
    // The row caption's bytes; folder 2's own name of the pair (empty when
    // the row has no partner).
    std::string_view name(int row) const;
    std::string_view folder2Name(int row) const;
    // The warnings the row's name column marks.
    EntryWarnings warnings(int row) const;

    // The text of a cell: sizes grouped by Commas, modified texts in the
    // user's short date and long time; in the two-folder view with the
    // zone's abbreviation where the pair's two times lie in different UTC
    // offsets.
    QString text(int row, int column) const;
    // The widest modified text the view is likely to show, for its column.
    QString widestModifiedText() const;
    // The row caption followed by the row's texts, as the compare routine reads them.
    QStringList rowTexts(int row) const;

    static QString columnCaption(DetailView view, int filenameMode, int column);
    // The heading as a screen reader reads it: in the two-folder view with
    // the folder it belongs to ("Folder 2 Modified").
    static QString accessibleColumnName(DetailView view, int filenameMode, int column);
    static int columnWidth(DetailView view, int filenameMode, int column);
    static bool rightAligned(DetailView view, int filenameMode, int column);

    // Text of onlyDetailsCaption / bothDetailsCaption.
    QString caption() const { return m_caption; }
    // Width of the view's panel for the number of rows.
    virtual int panelWidth() const = 0;
    // selectionSource once the view was opened, and once the user clicked
    // or used a key command in it.
    int openSelectionSource() const { return m_openSource; }
    int selectionSource() const { return m_selectSource; }

    // Orders the rows by sortColumn and sortAscending; selected rows stay selected.
    void sortRows();
    // A click on a column header: updates the shared sort state and re-sorts.
    void columnClicked(int column);

    DetailSort& sortState() const { return m_sort; }

    // Sets up a table view in report style for this model: whole-row and
    // multi-row selection, no editing, rows of 17 pixels, the column widths
    // of every fill, and header clicks that sort.
    void attach(QTableView* view);

protected:
    const DetailRow& row(int r) const { return m_rows[m_order[static_cast<std::size_t>(r)]]; }
    std::string_view nameOf(const DetailCopy& c) const
    {
        return std::string_view(m_names[c.part]).substr(c.nameAt, c.nameLength);
    }
    std::string_view longNameOf(const DetailCopy& c) const
    {
        return std::string_view(m_names[c.part]).substr(c.longAt, c.longLength);
    }
    // Appends a copy of the entry's texts to buffer part and sets copy to them.
    void keep(const engine::FileEntry& entry, DetailCopy& copy, std::uint32_t part);
    // Fills rows [0, n) by fillPart(from, to, part), in parts on several
    // threads for long lists, each part with a names buffer of its own.
    template <typename F>
    void fillInParts(std::size_t n, F fillPart);
    void beginFill();
    void endFill(int filenameMode);
    // The rows' ascending order by a column (second: by the folder 2 copy),
    // from listing order, ties kept in it.
    void sortAscending(SortKeyKind kind, bool second, std::vector<std::uint32_t>& order) const;

    // A key that orders as plain numbers (hi) or bytes (hi, then lo: the first
    // 16 bytes) where the collation orders the column's keys so.
    struct PlainKey {
        std::uint64_t hi = 0, lo = 0;
        bool bytesWork = true; // the text orders by its bytes as by UTF-16
    };
    bool plainKeys(SortKeyKind kind) const;
    PlainKey plainKey(SortKeyKind kind, const DetailCopy* copy) const;
    // When the view is filled sorted by a column of plain keys, the fill
    // makes them row by row while the row's names are at hand.
    // When it is filled sorted by a column whose keys need the collation,
    // each part of the fill makes the collation keys of its rows.
    void prepareKeys(int filenameMode, std::size_t rows);
    void prepareKey(std::size_t row)
    {
        if (m_preparedKind != SortKeyKind::None && !m_preparedCollated) {
            const DetailRow& dr = m_rows[row];
            m_prepared[row] = plainKey(m_preparedKind, m_preparedSecond ? (dr.hasTwo ? &dr.two : nullptr) : &dr.one);
        }
    }
    // The text a row's collation key is made of, for a column of the first
    // or second copy (empty without the copy).
    void collationText(SortKeyKind kind, const DetailCopy* copy, QString& out) const;
    const DetailCopy* copyFor(std::size_t row, bool second) const
    {
        const DetailRow& dr = m_rows[row];
        return second ? (dr.hasTwo ? &dr.two : nullptr) : &dr.one;
    }
    void applyOrder(const std::vector<std::uint32_t>& ascending, bool forwards);
    // Bytes of the selected rows, each by the entry of exactly its caption in
    // the listing.
    std::int64_t selectedBytes(const engine::FolderListing& listing, const QModelIndexList& rows) const;

    // The modified text of a row's first or second copy.
    QString modifiedText(const DetailRow& row, bool second) const;

    DetailView m_view;
    DetailSort& m_sort;
    // The views' local times, read anew from each fill on (a new time zone
    // shows at the next pass).
    mutable platform::LocalClock m_clock;
    // The rows carry exact times (long names from a real folder): date
    // columns sort by the instant.
    bool m_exactTimes = false;
    int m_mode = engine::LongNames;
    std::vector<std::string> m_names;  // the names of the rows, one buffer a part
    std::vector<DetailRow> m_rows;     // in listing order
    std::vector<std::uint32_t> m_order; // display row -> m_rows index
    std::vector<std::vector<std::uint32_t>> m_ascendingBy; // per column, made on first use
    std::vector<PlainKey> m_prepared; // by row, for m_preparedKind of the first or second copy
    SortKeyKind m_preparedKind = SortKeyKind::None;
    bool m_preparedSecond = false;
    // Collation keys made by the fill, a part by each of its threads; the
    // sort after the fill frees them.
    bool m_preparedCollated = false;
    std::unique_ptr<CollationKeyParts> m_preparedCollation;
    QString m_caption;
    int m_openSource = 0;
    int m_selectSource = 0;
    WarningIcons m_icons;
};

// The single-folder view of the files only in folder 1 or only in folder 2.
class OnlyDetailsModel : public DetailModel {
    Q_OBJECT
public:
    explicit OnlyDetailsModel(DetailSort& sort, QObject* parent = nullptr);

    // Folder1OnlyButtonClick / Folder2OnlyButtonClick without the panel: the
    // rows, columns and caption for one folder, sorted.
    void fill(const engine::Comparison& comparison, engine::Side side);
    engine::Side side() const { return m_side; }

    int panelWidth() const override; // 432, or 446 from 10 rows on

    // onlySelectedBytes: bytes of the selected rows in the shown folder's current
    // listing; the caller sets selectionSource to selectionSource().
    std::int64_t onlySelectedBytes(const engine::Comparison& comparison,
                                   const QModelIndexList& selectedRows) const;

private:
    engine::Side m_side = engine::Side::One;
};

// The two-folder view of the files newer in folder 1, newer in folder 2 or
// identical.
class BothDetailsModel : public DetailModel {
    Q_OBJECT
public:
    explicit BothDetailsModel(DetailSort& sort, QObject* parent = nullptr);

    // Folder1NewerButtonClick / Folder2NewerButtonClick / IdenticalButtonClick
    // without the panel.  category: NewerIn1, NewerIn2 or Identical.
    void fill(const engine::Comparison& comparison, engine::Category category);
    engine::Category category() const { return m_category; }

    int panelWidth() const override; // 656, or 670 from 10 rows on
    // Text of columnGroupsLabel: 127 characters, 132 from 10 rows on.
    QString groupHeaderText() const;
    static QString groupHeaderText(int rows);

    // bothSelectedBytes: bytes of the selected rows, in folder 1's listing for the
    // newer-in-folder-1 and identical views, in folder 2's for newer in 2,
    // where each row is sized by its own partner (README.TXT for ReadMe.txt).
    std::int64_t bothSelectedBytes(const engine::Comparison& comparison,
                                   const QModelIndexList& selectedRows) const;

    // The selected rows in display order as pairs to compare.
    std::vector<ComparePair> comparePairs(const QModelIndexList& selectedRows) const;

private:
    engine::Category m_category = engine::Category::NewerIn1;
};

// Folder 2's entry paired with item `item` of the list of a category of files
// in both folders, as the two-folder view pairs them; -1 when none.
std::ptrdiff_t folder2Partner(const engine::Comparison& comparison, engine::Category category, std::size_t item);

// selectionSource of an opened view for a category (12, 21, 121, 212, 31);
// also what a "D" or "Details" button of an empty list leaves behind.
int openSelectionSourceFor(engine::Category category);

// The Ctrl key commands of a view: every row, the inverse by names (the rows
// whose name is not among those selected; no limit on their number), none.
void selectAllRows(QItemSelectionModel& selection);
void invertRowsByName(QItemSelectionModel& selection);
void clearRows(QItemSelectionModel& selection);

} // namespace ui
