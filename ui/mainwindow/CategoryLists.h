#pragma once
// CategoryLists, the five category lists of the main window with their
// caption strips, totals and Details buttons, and the "Reverse Functions"
// toggle over the three lists of files in both folders.  One table row per
// list holds its widgets; the list last clicked is marked as the one the
// file commands act on.

#include <ui/details/CompareResults.h>

#include <engine/Categories.h>

#include <QList>
#include <QObject>
#include <QPoint>
#include <QString>

#include <array>
#include <vector>

class CaptionPanel;
class CategoryListModel;
class CategoryListView;
class QAbstractButton;
class QAbstractItemModel;
class QBoxLayout;
class QItemSelectionModel;
class QKeyEvent;
class QMouseEvent;
class QToolButton;
class QWidget;
namespace engine
{
struct Comparison;
struct PaneContents;
} // namespace engine
namespace ui
{
class ElidedLabel;
}

class CategoryLists : public QObject
{
    Q_OBJECT
public:
    // Builds the columns into parent's layout columns; the lists show
    // comparison's panes.
    CategoryLists(QWidget* parent, QBoxLayout* columns, const engine::Comparison& comparison);

    // The lists refilled from the comparison's panes, with their captions
    // and totals.
    void fill(const engine::PaneContents& panes);
    // Empty lists and captions while a scan rebuilds them.
    void clear();
    // Clears every list's selection without counting as the user's change.
    void clearSelections();
    // Makes a list the one acted on, as a click in it does.
    void activate(engine::Category c);
    // Marks a list's caption as the source of a detail view opened from it.
    void markOpened(engine::Category c);
    void focus(engine::Category c);

    int rowCount(engine::Category c) const;
    const QAbstractItemModel* model(engine::Category c) const;
    const QItemSelectionModel* selection(engine::Category c) const;
    // The selected lines of a list of files in both folders as pairs to
    // compare, in list order, and how many of them differ in size.
    std::vector<ui::ComparePair> selectedPairs(engine::Category c) const;
    int selectedSizeDifferences(engine::Category c) const;

    bool reversed() const { return m_reversed; }
    // The toggle's colours follow the palette.
    void paletteChanged();
    // Each column's Details or "D" button and list, the toggle before the
    // three columns under it.
    QList<QWidget*> tabOrder() const;

Q_SIGNALS:
    // The user made a list the one acted on.
    void activated(engine::Category c);
    // The selection summary of the list acted on.
    void summaryChanged(const QString& text);
    void popupWanted(QPoint at);
    // Delete in a list.
    void removalWanted(engine::Category c);
    void detailsWanted(engine::Category c);

private:
    // What differs between the five lists.
    struct Row {
        engine::Category category;
        CaptionPanel* captionPanel = nullptr;
        QAbstractButton* detailsButton = nullptr;
        QString detailsCaption;       // "Details" or "D"
        QString activeDetailsCaption; // "&Details" or "&D"
        bool redWhenReversed = false;
        CategoryListView* list = nullptr;
        CategoryListModel* model = nullptr;
        ui::ElidedLabel* title = nullptr; // the count caption, where apart from the strip
        ui::ElidedLabel* total = nullptr; // the byte total of a list of one folder
    };
    Row& row(engine::Category c) { return m_rows[engine::categoryIndex(c)]; }
    const Row& row(engine::Category c) const { return m_rows[engine::categoryIndex(c)]; }
    // A category's list, with its caption strip and Details button (captioned
    // detailsCaption, "&" before it while the list is the active one).
    CategoryListView* makeList(engine::Category c, QWidget* parent, CaptionPanel* caption,
                               QAbstractButton* details, const QString& detailsCaption);
    void connectRow(Row& r);

    void activateList(Row& r);
    void applySelectionKey(Row& r, QKeyEvent* e);
    void openPopup(Row& r, QMouseEvent* e);
    void popupKey(Row& r);
    void writeSummary(Row& r);
    void clearSelection(Row& r);
    QPoint popupPoint(const Row& r, QPoint pos) const;
    void followReverseButton();
    void setReverseButtonLook(bool down);

    const engine::Comparison& m_comparison;
    std::array<Row, engine::kCategoryCount> m_rows;
    QToolButton* m_reverse = nullptr;
    bool m_reversed = false;
    int m_quietSelection = 0; // selection changes made by the window itself
};
