/*
 * Serves one category of a comparison as list rows, looking up names and warnings on demand and
 * caching only the row count and running byte sums. The comparison is held by reference, so it
 * must outlive the model, and refill must run after its lists change, or the cached count and sums
 * no longer match.
 */
#include "CategoryListModel.h"

#include <ui/common/NativeText.h>
#include <ui/details/WarningMark.h>

CategoryListModel::CategoryListModel(const engine::Comparison& comparison,
                                     engine::Category category, QObject* parent)
    : QAbstractListModel(parent), m_comparison(comparison), m_category(category)
{
    // The sums hold one element more than there are rows, so an empty list has a single 0.
    m_prefix.assign(1, 0);
}

int CategoryListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

QVariant CategoryListModel::data(const QModelIndex& index, int role) const
{
    // Rows are checked against the cached count, since itemEntry is then called with the row as it
    // stands.
    if (!index.isValid() || index.row() >= m_rows)
        return {};
    const auto row = static_cast<std::size_t>(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return ui::displayText(m_comparison.itemEntry(m_category, row).Name);
    case Qt::UserRole:
        return ui::toByteArray(m_comparison.itemEntry(m_category, row).Name);
    case Qt::DecorationRole: {
        const ui::EntryWarnings w = warnings(row);
        return w.any() ? QVariant(m_icons.icon(w)) : QVariant();
    }
    case Qt::ToolTipRole: {
        // The whole name (the list may show it shortened), then the warnings.
        const QString name = ui::displayText(m_comparison.itemEntry(m_category, row).Name);
        const ui::EntryWarnings w = warnings(row);
        return w.any() ? name + u'\n' + ui::warningNote(w) : name;
    }
    case Qt::AccessibleDescriptionRole: {
        const ui::EntryWarnings w = warnings(row);
        return w.any() ? QVariant(ui::warningNote(w)) : QVariant();
    }
    default:
        return {};
    }
}

ui::EntryWarnings CategoryListModel::warnings(std::size_t row) const
{
    const engine::FileEntry& e = m_comparison.itemEntry(m_category, row);
    const engine::Side other = engine::otherSide(engine::categoryInfo(m_category).nameSide);
    const engine::FolderListing& partners = m_comparison.listing(other);
    // A negative partner means no pair; the upper bound also keeps an index past the other listing
    // from being followed, and the entry is then judged alone.
    const bool paired = e.partner >= 0 && static_cast<std::size_t>(e.partner) < partners.size();
    return ui::warningsOf(e, paired ? &partners[static_cast<std::size_t>(e.partner)] : nullptr);
}

void CategoryListModel::refill()
{
    beginResetModel();
    const auto& items = m_comparison.panes.lists[engine::categoryIndex(m_category)].items;
    m_rows = static_cast<int>(items.size());
    // The size of a row is that of the file the list is sized from: for files
    // newer in folder 2, folder 2's own copy of the pair, whatever its spelling.
    m_prefix.resize(items.size() + 1);
    // Sizes 5, 7 and 9 give 0, 5, 12, 21, so any range of rows is later summed by one subtraction.
    m_prefix[0] = 0;
    for (std::size_t i = 0; i < items.size(); ++i)
        m_prefix[i + 1] = m_prefix[i] + m_comparison.sizedEntry(m_category, i).Size;
    endResetModel();
}

std::int64_t CategoryListModel::bytes(int first, int last) const
{
    // An empty, reversed or out-of-range span counts as 0 bytes. With the sums 0, 5, 12, 21, rows
    // 1 to 2 give 21 - 5 = 16.
    if (first < 0 || last < first || last >= m_rows)
        return 0;
    return m_prefix[static_cast<std::size_t>(last) + 1] - m_prefix[static_cast<std::size_t>(first)];
}
