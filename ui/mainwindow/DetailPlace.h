#pragma once
// DetailPlace, the place of the two detail views over the main window's
// lists (files only in one folder; files in both folders side by side) and
// of the byte-wise comparison's results in front of them.  A view's rows
// are a second source of the selection the file commands act on; Back, Esc,
// Ctrl+W or Enter close a view and give the keyboard back to its list.

#include <ui/details/CompareResults.h>
#include <ui/details/DetailSort.h>

#include <engine/Categories.h>
#include <fileops/CommandHost.h>

#include <QList>
#include <QModelIndexList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CaptionPanel;
class DetailListView;
class QFrame;
class QItemSelectionModel;
class QKeyEvent;
class QLabel;
class QMouseEvent;
class QPushButton;
class QShortcut;
class QWidget;
namespace engine
{
struct Comparison;
}
namespace util
{
struct CompareError;
}
namespace ui
{
class DetailModel;
class OnlyDetailsModel;
class BothDetailsModel;
} // namespace ui

class DetailPlace : public QObject
{
    Q_OBJECT
public:
    // Builds the views, hidden, over parent; window: the main window, whose
    // keys the views take while one is shown.
    DetailPlace(QWidget* window, QWidget* parent);
    ~DetailPlace() override;

    // Makes the views' models once the locale style is set.
    void attach();

    // Opens the view of a list's files from the comparison; returns the
    // selection source of the open view.
    int open(engine::Category c, const engine::Comparison& comparison);
    // Hides both views; their rows and selection stay.
    void hideViews();
    void hide(fileops::DetailView view);
    // Closes both views and clears their selection, so that no command acts
    // on rows of an earlier comparison.
    void drop();

    // The selection the file commands read, in display order with each
    // row's native name in column 0 under Qt::UserRole; null while a view
    // has none.
    QItemSelectionModel* selection(fileops::DetailView view) const;
    void setSelection(fileops::DetailView view, QItemSelectionModel* selection);
    // The summary of a view's selection and the selection source it makes.
    struct Summary {
        QString text;
        int selectionSource = 0;
    };
    Summary summary(ui::DetailView v, const engine::Comparison& comparison);
    // The selected rows of the two-folder view as pairs to compare, and how
    // many of them differ in size.
    std::vector<ui::ComparePair> selectedPairs() const;
    int selectedSizeDifferences() const;
    // Compares the pairs byte for byte and shows one verdict per file.
    bool compare(const std::string& dir1, const std::string& dir2,
                 const std::vector<ui::ComparePair>& pairs, ui::CompareSource source,
                 bool folder2First, util::CompareError* error);

    // While a scan is shown, Esc stops it instead of closing a view.
    void setScanShown(bool shown);
    // The shared sort state of both views.
    ui::DetailSort& sort() const { return *m_sort; }
    // Back, the rows and the column headings of each view.
    QList<QWidget*> tabOrder() const;

Q_SIGNALS:
    // The user made a view's rows the ones acted on (a click, a screen
    // reader's selection, Delete on a selection).
    void activated(ui::DetailView v);
    // A Ctrl key command changed a view's selection.
    void selectionKeyApplied(ui::DetailView v);
    void popupWanted(QPoint at);
    // Delete in a view.
    void removalWanted();
    // Back: the list the view was opened from takes the keyboard.
    void closedBackTo(engine::Category c);

private:
    // What differs between the two views.
    struct ViewRow {
        ui::DetailView view;
        QFrame* panel = nullptr;
        CaptionPanel* caption = nullptr;
        QPushButton* back = nullptr;
        DetailListView* list = nullptr;
        ui::DetailModel* model = nullptr;
        int height = 0;
        engine::Category from = engine::Category::OnlyIn1; // the list it was opened from
    };
    ViewRow& viewRow(ui::DetailView v) { return m_views[v == ui::DetailView::Only ? 0 : 1]; }
    const ViewRow& viewRow(ui::DetailView v) const
    {
        return m_views[v == ui::DetailView::Only ? 0 : 1];
    }
    void connectHandlers();
    void close(ui::DetailView v);
    void back(ui::DetailView v);
    void showSortArrow(ViewRow& d);
    void fitDateColumns(ViewRow& d);
    QModelIndexList selectedRows(ui::DetailView v) const;
    void applySelectionKey(ui::DetailView v, QKeyEvent* e);
    void openPopup(ui::DetailView v, QMouseEvent* e);
    void popupKey(ui::DetailView v);
    void sortBy(ui::DetailView v, int column);
    void updateKeys();

    QWidget* m_window;
    std::array<ViewRow, 2> m_views; // Only, Both
    QLabel* m_columnGroups = nullptr;
    ui::CompareResults* m_results = nullptr;
    std::unique_ptr<ui::DetailSort> m_sort;
    ui::OnlyDetailsModel* m_onlyDetails = nullptr;
    ui::BothDetailsModel* m_bothDetails = nullptr;
    std::array<QPointer<QItemSelectionModel>, 2> m_selections; // Only, Both
    std::vector<QShortcut*> m_keys;                            // Esc, Ctrl+W, Return and Enter
    std::vector<QPointer<QObject>> m_watchers;                 // of the panels' visibility
    bool m_scanShown = false;
};
