#pragma once
// The rows of one category list, read straight from the comparison's index
// vector, so a pass over 100,000 files fills a list without copying names.

#include <engine/Comparison.h>
#include <ui/details/WarningMark.h>

#include <QAbstractListModel>
#include <QIcon>

#include <array>
#include <cstdint>
#include <vector>

class CategoryListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    CategoryListModel(const engine::Comparison& comparison, engine::Category category,
                      QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    // DisplayRole: the name as shown; Qt::UserRole: the name's native bytes;
    // a warning mark (DecorationRole) with its note as tooltip and
    // accessible description where the entry or its partner carries one.
    QVariant data(const QModelIndex& index, int role) const override;

    // Re-reads the comparison's list after a pass, and the byte sums behind it.
    void refill();

    // Bytes of rows first..last (inclusive), each sized by the entry of the
    // same name, exactly, in the listing the list is sized from.
    std::int64_t bytes(int first, int last) const;
    std::int64_t rowBytes(int row) const { return bytes(row, row); }

private:
    ui::EntryWarnings warnings(std::size_t row) const;

    const engine::Comparison& m_comparison;
    ui::WarningIcons m_icons;
    engine::Category m_category;
    int m_rows = 0;
    std::vector<std::int64_t> m_prefix; // m_prefix[i]: bytes of rows 0..i-1
};
