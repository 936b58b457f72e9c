// The two detail views over the main panel (files only in one folder; files
// in both folders side by side) as a second source of selection, and the
// byte-wise comparison of selected pairs with its results panel.

#include "MainWindow.h"

#include "CategoryListModel.h"
#include "CategoryListView.h"
#include "MainWindowCommands.h"

#include <ui/common/MessageService.h>
#include <ui/common/NativeText.h>
#include <ui/common/SelectionKeys.h>
#include <ui/details/CompareResults.h>
#include <ui/details/DetailListView.h>
#include <ui/details/DetailModels.h>
#include <ui/details/DetailSort.h>

#include <fileops/FileCommands.h>
#include <platform/FreeSpace.h>
#include <util/StrUtil.h>

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <functional>

using engine::Category;
using engine::Side;
using ui::DetailView;

namespace
{

// Geometry of the two panels over the main panel.
struct PanelLayout {
    // The four name strings become Qt object names, read as Latin-1, so they must stay plain ASCII
    // and unique to be found by name.
    const char* panelName;
    const char* captionName;
    const char* backName;
    const char* listName;
    // The position serves as given for the life of the panel. The height is copied into the view's
    // row and used again at each opening, because openDetails resizes the panel to the model's
    // width.
    QRect panel;      // at opening the width follows the row count
    // The layout decides where the button goes; from this rectangle come its minimum width and the
    // least height it may have.
    QRect backButton; // within the caption strip
    const char* accessibleName;
};

// Least heights in pixels; buildDetailViews raises them for larger fonts.
constexpr int kCaptionHeight = 25;
constexpr int kGroupHeaderHeight = 15;

// Entry 0 is the single-folder view and entry 1 the two-folder view. m_details, detailRow and
// setDetailSelection use the same order, so the entries cannot be swapped on their own.
const PanelLayout kPanels[2] = {
    {"OnlyDetailsPanel", "OnlyDetailsCaptionPanel", "OnlyDetailsClearButton", "OnlyDetailsListView",
     QRect(60, 64, 432, 185), QRect(368, 4, 41, 18), "Details of the files in one folder only"},
    {"BothDetailsPanel", "BothDetailsCaptionPanel", "BothDetailsClearButton", "BothDetailsListView",
     QRect(64, 64, 656, 201), QRect(592, 4, 41, 17), "Details of the files in both folders"},
};

// Calls a function when a widget is shown or hidden, by whoever.
class VisibilityWatcher : public QObject
{
public:
    // The watched widget becomes the parent, so the watcher goes with it and the callers need not
    // keep the pointer.
    VisibilityWatcher(QWidget* watched, std::function<void()> changed)
        : QObject(watched), m_changed(std::move(changed))
    {
        watched->installEventFilter(this);
    }
    // Returning false lets the event go on to the widget: the watcher only observes and must not
    // swallow a show or hide.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Show || e->type() == QEvent::Hide)
            m_changed();
        return false;
    }

private:
    std::function<void()> m_changed;
};

// The interface and the file commands each have their own DetailView type. Converting by name
// keeps the two independent of the order of their values.
fileops::DetailView commandView(DetailView v)
{
    return v == DetailView::Only ? fileops::DetailView::Only : fileops::DetailView::Both;
}

// For 3 rows of 500 bytes together this gives "3 selected  (500 bytes)".
QString summaryText(qsizetype count, std::int64_t bytes)
{
    return QString::number(count) + QStringLiteral(" selected  (") +
           QString::fromStdString(util::addcommas(bytes)) + QStringLiteral(" bytes)");
}

} // namespace

// Makes the widgets only. attachDetailViews puts the models behind the lists and
// connectDetailHandlers wires them, so both must run after this.
void MainWindow::buildDetailViews()
{
    // Everything in the user's font: strips and rows as high as it needs.
    const QFontMetrics metrics = fontMetrics();
    // With a font 20 pixels high the caption becomes 30 pixels instead of 25 and the group header
    // 22 instead of 15; with one 12 pixels high the constants win.
    const int captionHeight = std::max(kCaptionHeight, metrics.height() + 10);
    const int groupHeaderHeight = std::max(kGroupHeaderHeight, metrics.height() + 2);

    for (int v = 0; v < 2; ++v) {
        const PanelLayout& l = kPanels[v];
        DetailViewRow& d = m_details[static_cast<std::size_t>(v)];
        d.view = v == 0 ? DetailView::Only : DetailView::Both;
        d.height = l.panel.height();
        d.panel = new QFrame(mainPanel);
        d.panel->setObjectName(QLatin1String(l.panelName));
        d.panel->setFrameStyle(QFrame::Box | QFrame::Plain);
        d.panel->setLineWidth(1);
        d.panel->setAutoFillBackground(true);
        d.panel->setGeometry(l.panel);
        d.panel->setAccessibleName(QLatin1String(l.accessibleName));

        d.caption = new CaptionPanel(d.panel);
        d.caption->setObjectName(QLatin1String(l.captionName));
        d.caption->setFixedHeight(captionHeight);
        d.caption->setText(QString());
        auto* strip = new QHBoxLayout(d.caption);
        strip->setContentsMargins(2, 0, 4, 0);
        strip->setSpacing(4);
        // The caption ends before the Back button and is shortened in the
        // middle where it would reach it.
        strip->addWidget(d.caption->captionLabel(), 1);

        d.back = new QPushButton(QStringLiteral("&Back"), d.caption);
        d.back->setObjectName(QLatin1String(l.backName));
        d.back->setToolTip(QStringLiteral("Close this window"));
        d.back->setStatusTip(QStringLiteral("Close this window"));
        d.back->setAccessibleName(QStringLiteral("Back"));
        d.back->setMinimumWidth(l.backButton.width());
        d.back->setFixedHeight(std::max(l.backButton.height(), metrics.height() + 4));
        // The button is made the default by openDetails, not by merely taking the focus.
        d.back->setAutoDefault(false);
        strip->addWidget(d.back);

        d.list = new DetailListView(d.panel);
        d.list->setObjectName(QLatin1String(l.listName));
        // Long names and paths are shortened in the middle, whole in the
        // tooltip: the start and the end tell two files apart.
        d.list->setTextElideMode(Qt::ElideMiddle);

        auto* box = new QVBoxLayout(d.panel);
        box->setContentsMargins(1, 1, 1, 1);
        box->setSpacing(0);
        box->addWidget(d.caption);
        // Only the two-folder view repeats its columns for each folder, so only it gets a strip
        // above the list to name the groups. Its text is set in openDetails once the model is
        // filled.
        if (d.view == DetailView::Both) {
            columnGroupsLabel = new QLabel(d.panel);
            columnGroupsLabel->setObjectName(QStringLiteral("Folder1Folder2Panel"));
            columnGroupsLabel->setTextFormat(Qt::PlainText);
            columnGroupsLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            columnGroupsLabel->setFixedHeight(groupHeaderHeight);
            columnGroupsLabel->setAccessibleDescription(QStringLiteral("Column groups"));
            columnGroupsLabel->setFrameStyle(QFrame::Panel | QFrame::Raised);
            box->addWidget(columnGroupsLabel);
        }
        box->addWidget(d.list, 1);
        // A child hidden explicitly stays hidden when the main window is first shown; openDetails
        // is what shows it.
        d.panel->hide();
    }
    // Second names for the same widgets, for code that needs one particular view; loops over both
    // go through m_details. Whoever replaces a widget must change both places.
    onlyDetailsPanel = m_details[0].panel;
    onlyDetailsCaption = m_details[0].caption;
    onlyDetailsBackButton = m_details[0].back;
    onlyDetailsView = m_details[0].list;
    bothDetailsPanel = m_details[1].panel;
    bothDetailsCaption = m_details[1].caption;
    bothDetailsBackButton = m_details[1].back;
    bothDetailsView = m_details[1].list;
    onlyDetailsView->setAccessibleName(QStringLiteral("Files in one folder only"));
    bothDetailsView->setAccessibleName(QStringLiteral("Files in both folders"));

    compareResults = new ui::CompareResults(mainPanel);
    QTableWidget* grid = compareResults->grid();
    grid->setTextElideMode(Qt::ElideMiddle);
    // The verdict column is as wide as the longest verdict needs.
    const int verdict =
        grid->fontMetrics().horizontalAdvance(QStringLiteral("Files are Different Size")) + 12;
    // The extra width is taken from the name column so that the grid keeps its total: columns of
    // 300 and 120 with a verdict needing 150 become 270 and 150.
    if (verdict > grid->columnWidth(1)) {
        const int total = grid->columnWidth(0) + grid->columnWidth(1);
        grid->setColumnWidth(1, verdict);
        grid->setColumnWidth(0, total - verdict);
    }
    compareResults->setAccessibleName(QStringLiteral("File Comparison Results"));
    compareResults->grid()->setAccessibleName(QStringLiteral("File Comparison Results"));
    compareResults->closeButton()->setAccessibleName(QStringLiteral("Close"));
}

void MainWindow::attachDetailViews()
{
    // The date formats and ThousandsChar are those of the locale style.
    m_detailSort = std::make_unique<ui::DetailSort>();
    m_onlyDetails = new ui::OnlyDetailsModel(*m_detailSort, this);
    m_bothDetails = new ui::BothDetailsModel(*m_detailSort, this);
    m_details[0].model = m_onlyDetails;
    m_details[1].model = m_bothDetails;
    for (int v = 0; v < 2; ++v) {
        DetailViewRow& d = m_details[static_cast<std::size_t>(v)];
        d.model->attach(d.list);
        // Rows as high as the user's font needs.
        d.list->verticalHeader()->setDefaultSectionSize(std::max(
            d.list->verticalHeader()->defaultSectionSize(), d.list->fontMetrics().height() + 4));
        // Header clicks go through the window's handlers.
        QHeaderView* header = d.list->horizontalHeader();
        // sortDetailsBy calls columnClicked itself and then sets the arrow. With the model's own
        // connection left in place, one click would be handled twice.
        disconnect(header, &QHeaderView::sectionClicked, d.model, &ui::DetailModel::columnClicked);
        connect(header, &QHeaderView::sectionClicked, this,
                [this, view = d.view](int column) { sortDetailsBy(view, column); });
        // Taken after attach, since a Qt view gets a new selection model whenever a model is set
        // on it. The file commands read the selection through this pointer, so a later change of
        // model would need a new registration.
        setDetailSelection(commandView(d.view), d.list->selectionModel());
        // After the model's own widths of every fill.
        connect(d.model, &QAbstractItemModel::modelReset, this, [this, &d] {
            fitDateColumns(d);
            showSortArrow(d);
        });
        // Sets the arrow for the time before the first fill, when no reset has come yet.
        showSortArrow(d);
    }
}

void MainWindow::fitDateColumns(DetailViewRow& d)
{
    // A size or date-time column narrower than its texts takes the room it lacks
    // from the name column before it (whose names elide, with the whole
    // name as tooltip), so the view keeps its width.
    const QFontMetrics metrics = d.list->fontMetrics();
    // Need is measured on the widest date text the model can name, plus 12 pixels of margin,
    // rather than row by row.
    const int dateNeed = metrics.horizontalAdvance(d.model->widestModifiedText()) + 12;
    // A ten-digit size with its separators stands for all sizes, so the column does not change
    // width with the files listed.
    const int sizeNeed = metrics.horizontalAdvance(QString::fromStdString(
                             util::Commas("9999999999", util::KindString, 12, 0))) +
                         12;
    const int mode = d.model->filenameMode();
    // Starts at 1 because column 0 has no column before it to take room from.
    for (int c = 1; c < d.model->columnCount(); ++c) {
        const ui::SortKeyKind kind = ui::DetailSort::keyKind(d.view, mode, c);
        if (kind != ui::SortKeyKind::DateTime && kind != ui::SortKeyKind::Size)
            continue;
        const int lack =
            (kind == ui::SortKeyKind::Size ? sizeNeed : dateNeed) - d.list->columnWidth(c);
        if (lack <= 0)
            continue;
        // Goes left past other size and date columns to the nearest text column, or to column 0.
        // With name, size and date in columns 0, 1 and 2, the date column takes its room from
        // column 0 and not from the size.
        int from = c - 1;
        while (from > 0 && ui::DetailSort::keyKind(d.view, mode, from) != ui::SortKeyKind::Text)
            --from;
        const QString caption = d.model->headerData(from, Qt::Horizontal).toString();
        // The giving column keeps enough for its own heading plus 14 pixels. At a width of 200
        // with a heading of 60 it can spare 126: a lack of 30 is met in full, while a lack of 150
        // gets 126 and the column stays 24 short.
        const int spare = d.list->columnWidth(from) -
                          d.list->horizontalHeader()->fontMetrics().horizontalAdvance(caption) - 14;
        const int moved = std::min(lack, spare);
        // Zero or negative when the giving column is already no wider than its heading needs; it
        // must not be widened at the other column's cost.
        if (moved <= 0)
            continue;
        d.list->setColumnWidth(from, d.list->columnWidth(from) - moved);
        d.list->setColumnWidth(c, d.list->columnWidth(c) + moved);
    }
}

void MainWindow::connectDetailHandlers()
{
    // The category is copied into each lambda, as the loop variable does not outlive the loop.
    for (const CategoryRow& r : m_rows)
        connect(r.detailsButton, &QAbstractButton::clicked, this,
                [this, c = r.category] { openDetails(c); });
    for (DetailView v : {DetailView::Only, DetailView::Both}) {
        connect(detailRow(v).back, &QPushButton::clicked, this, [this, v] { backFromDetails(v); });
        DetailListView* list = detailRow(v).list;
        connect(list, &DetailListView::leftClicked, this, [this, v] { activateDetailView(v); });
        connect(list, &DetailListView::keyReleased, this,
                [this, v](QKeyEvent* e) { applyDetailSelectionKey(v, e); });
        connect(list, &DetailListView::mousePressed, this,
                [this, v](QMouseEvent* e) { openDetailPopup(v, e); });
        connect(list, &DetailListView::popupKeyPressed, this, [this, v] { detailPopupKey(v); });
        // Delete removes the rows selected here, which become the ones acted
        // on as a click makes them.
        connect(list, &DetailListView::removalKeyPressed, this, [this, v] {
            // Without a selection here the current source must stay: activating the view would
            // clear the category lists' selection, which removeSelection may be about to act on.
            if (detailRow(v).list->selectionModel()->hasSelection())
                activateDetailView(v);
            removeSelection();
        });
        // A screen reader's selection in an open view counts as a click.
        connect(list, &DetailListView::selectionChangedByTool, this, [this, v] {
            // A hidden view must not take over as the source, since activating it clears the
            // selection in the category lists.
            if (detailRow(v).panel->isVisible())
                activateDetailView(v);
        });
    }
    connect(menuCompareAction, &QAction::triggered, this, &MainWindow::compareSelectedFiles);
    connect(popupCompareAction, &QAction::triggered, this, &MainWindow::compareSelectedFiles);

    // Esc, Ctrl+W and Enter press the Back button of the view shown, Enter
    // first the Close button of the comparison results, which stand in front
    // of the views; while none is shown the keys keep their meaning in the
    // window's controls.
    auto press = [this](bool enter) {
        // Returning here makes one Enter close one thing: the results first, and the view behind
        // them at the next press.
        if (enter && compareResults->isVisible()) {
            compareResults->closeButton()->click();
            return;
        }
        // Clicking the button, rather than hiding the panel, takes the same path as the mouse, so
        // backFromDetails also puts the focus back.
        for (DetailViewRow& d : m_details)
            if (d.panel->isVisible())
                d.back->click();
    };
    // Return is the key of the main block and Enter that of the keypad; Qt tells them apart, so
    // both are listed.
    const QKeySequence keys[] = {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W),
                                 QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)};
    std::vector<QShortcut*> shortcuts;
    for (const QKeySequence& k : keys) {
        auto* s = new QShortcut(k, this);
        s->setContext(Qt::WindowShortcut);
        // An enabled window shortcut would take its key away from the focused control, so each
        // starts disabled and is switched on by the update below.
        s->setEnabled(false);
        const bool enter = k == QKeySequence(Qt::Key_Return) || k == QKeySequence(Qt::Key_Enter);
        connect(s, &QShortcut::activated, this, [press, enter] { press(enter); });
        shortcuts.push_back(s);
    }
    // While a scan is shown, Esc stops it instead.
    auto update = [this, shortcuts] {
        // Asks whether the panel would be visible if the window were. The answer does not change
        // when the whole window is hidden or minimised.
        const bool shown =
            onlyDetailsPanel->isVisibleTo(this) || bothDetailsPanel->isVisibleTo(this);
        const bool results = compareResults->isVisibleTo(this);
        // With only the comparison results open, just Return and Enter are enabled. With a view
        // open all four are, except Esc while a scan is shown.
        for (QShortcut* s : shortcuts) {
            if (s->key() == QKeySequence(Qt::Key_Escape))
                s->setEnabled(shown && !m_scanShown);
            else if (s->key() == QKeySequence(Qt::CTRL | Qt::Key_W))
                s->setEnabled(shown);
            else
                s->setEnabled(shown || results);
        }
    };
    new VisibilityWatcher(onlyDetailsPanel, update);
    new VisibilityWatcher(bothDetailsPanel, update);
    new VisibilityWatcher(compareResults, update);
    // The state of Esc also depends on m_scanShown, which the watchers cannot notice, so the
    // update is kept where other code can call it.
    m_detailKeysUpdate = update;
}

// The watchers' callback reads members of the window. Those are destroyed before the base class
// deletes the child widgets, so a panel hidden that late must have no watcher left.
void MainWindow::stopWatchingDetailPanels()
{
    // Every watcher below the window, whichever panel it follows.
    std::vector<QObject*> watchers;
    // VisibilityWatcher has no Q_OBJECT macro, so findChildren cannot pick it by type and
    // dynamic_cast does. The watchers are gathered first and deleted after the search is done.
    for (QObject* c : findChildren<QObject*>())
        if (dynamic_cast<VisibilityWatcher*>(c))
            watchers.push_back(c);
    qDeleteAll(watchers);
}

// May be called only after attachDetailViews has created the object; there is no check for null.
ui::DetailSort& MainWindow::detailSort() const
{
    return *m_detailSort;
}

// ------------------------------------------------------------ opening

void MainWindow::openDetails(Category c)
{
    // The two categories of unmatched files share the single-folder view, and every other category
    // goes to the two-folder view.
    const bool only = c == Category::OnlyIn1 || c == Category::OnlyIn2;
    DetailViewRow& d = detailRow(only ? DetailView::Only : DetailView::Both);
    DetailViewRow& other = detailRow(only ? DetailView::Both : DetailView::Only);
    CategoryRow& r = row(c);
    // An empty category returns before marks, selections or panels are touched, so a view already
    // open stays open.
    if (r.model->rowCount() == 0) {
        ui::MessageService::instance().information(this, QStringLiteral("No Files to Show"));
        // The two-folder view's list is the source even so.
        if (!only)
            selectionSource = ui::openSelectionSourceFor(c);
        return;
    }
    // Exactly one caption is marked, that of the category opened. It gets the reversed mark only
    // if its row asks for it and the direction is reversed at this moment.
    for (CategoryRow& o : m_rows) {
        if (&o == &r)
            o.captionPanel->setMark(o.redWhenReversed && m_reversed ? CaptionPanel::Mark::Reversed
                                                                    : CaptionPanel::Mark::Active);
        else
            o.captionPanel->setMark(CaptionPanel::Mark::None);
    }
    // From here on the view's rows are the selection, so nothing may stay selected in the category
    // lists beside them.
    for (CategoryRow& o : m_rows)
        clearListSelection(o);
    // At most one view is open at a time; the shortcuts and the Back button rely on it.
    other.panel->hide();

    // Filling comes before the caption, group header and width are read below, as these are asked
    // of the model for the rows it now holds.
    if (only) {
        m_onlyDetails->fill(m_comparison, c == Category::OnlyIn1 ? Side::One : Side::Two);
    } else {
        m_bothDetails->fill(m_comparison, c);
        columnGroupsLabel->setText(m_bothDetails->groupHeaderText());
    }
    d.caption->setText(d.model->caption());
    d.caption->captionLabel()->setFullToolTip(d.model->caption().trimmed());
    d.panel->resize(d.model->panelWidth(), d.height);
    d.back->setDefault(true);
    d.list->scrollToTop();
    // Showing the panel also reaches its VisibilityWatcher, which enables the closing shortcuts.
    d.panel->show();
    d.panel->raise();
    // Comparison results stay in front until they are closed.
    if (compareResults->isVisible())
        compareResults->raise();
    d.back->setFocus(Qt::OtherFocusReason);
    // Remembered for backFromDetails, which returns the focus to the list the view was opened
    // from.
    d.from = c;
    selectionSource = d.model->openSelectionSource();
}

void MainWindow::backFromDetails(DetailView v)
{
    DetailViewRow& d = detailRow(v);
    closeDetails(v);
    row(d.from).list->setFocus(Qt::OtherFocusReason);
}

void MainWindow::showSortArrow(DetailViewRow& d)
{
    QHeaderView* header = d.list->horizontalHeader();
    const int column = m_detailSort->sortColumn;
    // The sort column is common to both views, while the number of columns is the view's own. An
    // index outside this view's range hides the arrow instead of pointing at a column that does
    // not exist.
    const bool shown = column >= 0 && column < d.model->columnCount();
    header->setSortIndicatorShown(shown);
    if (shown)
        header->setSortIndicator(column, m_detailSort->sortAscending ? Qt::AscendingOrder
                                                                     : Qt::DescendingOrder);
}

void MainWindow::closeDetails(DetailView v)
{
    DetailViewRow& d = detailRow(v);
    // The single-folder view's Back stops being the default button; the
    // rows, their selection and selectionSource stay.
    if (v == DetailView::Only)
        d.back->setDefault(false);
    d.panel->hide();
}

// Unlike closeDetails, this also gives up the selection, so that no later command acts on rows
// chosen in a view that has been dropped.
void MainWindow::dropDetailViews()
{
    for (DetailViewRow& d : m_details) {
        closeDetails(d.view);
        d.list->selectionModel()->clearSelection();
    }
    const fileops::SelectionSourceInfo* s = fileops::selectionSourceInfo(selectionSource);
    // Only a source that means a detail view is reset; one that means a category list stays in
    // force. The null check covers values for which no source is known.
    if (s && s->detail)
        selectionSource = 0;
}

// ------------------------------------------------------------ selection

QModelIndexList MainWindow::selectedDetailRows(DetailView v) const
{
    const DetailViewRow& d = m_details[v == DetailView::Only ? 0 : 1];
    // Qt reports a row here only when all its columns are selected, with the index in column 0
    // standing for the row.
    return d.list->selectionModel()->selectedRows(0);
}

// Besides summing, this makes the view the selection source. A call made just for the number would
// change which files copy, move and removal act on.
std::int64_t MainWindow::onlySelectedBytes()
{
    const std::int64_t bytes =
        m_onlyDetails->onlySelectedBytes(m_comparison, selectedDetailRows(DetailView::Only));
    selectionSource = m_onlyDetails->selectionSource();
    return bytes;
}

// Has the same effect on selectionSource as onlySelectedBytes, for the two-folder view.
std::int64_t MainWindow::bothSelectedBytes()
{
    const std::int64_t bytes =
        m_bothDetails->bothSelectedBytes(m_comparison, selectedDetailRows(DetailView::Both));
    selectionSource = m_bothDetails->selectionSource();
    return bytes;
}

// Also moves selectionSource to this view, through the byte sums, so it belongs only where the
// view is meant to take over.
void MainWindow::writeDetailSummary(DetailView v)
{
    const qsizetype count = selectedDetailRows(v).size();
    const std::int64_t bytes = v == DetailView::Only ? onlySelectedBytes() : bothSelectedBytes();
    selectionPanel->setText(summaryText(count, bytes));
}

void MainWindow::activateDetailView(DetailView v)
{
    // The lists are cleared first so that the summary and the source written afterwards are the
    // ones that stand.
    for (CategoryRow& o : m_rows)
        clearListSelection(o);
    writeDetailSummary(v);
}

void MainWindow::applyDetailSelectionKey(DetailView v, QKeyEvent* e)
{
    // Ctrl must be the only modifier, so Ctrl+Shift is ignored. The keypad flag is masked out
    // because Qt sets it for keys pressed there. Returning here leaves the summary and source
    // alone on plain keys.
    if ((e->modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier)
        return;
    QItemSelectionModel& selection = *detailRow(v).list->selectionModel();
    switch (ui::selectionCommand(e)) {
    case ui::SelectionCommand::SelectAll:
        ui::selectAllRows(selection);
        break;
    case ui::SelectionCommand::Invert:
        ui::invertRowsByName(selection);
        break;
    case ui::SelectionCommand::Clear:
        ui::clearRows(selection);
        break;
    // A Ctrl key without a command still reaches the summary below, so a selection changed by the
    // list's own handling of that key is counted.
    case ui::SelectionCommand::None:
        break;
    }
    writeDetailSummary(v);
}

void MainWindow::openDetailPopup(DetailView v, QMouseEvent* e)
{
    // A press event lists its own button among those held, so the second test fails only when
    // another button is down as well.
    if (e->button() != Qt::RightButton || e->buttons() != Qt::RightButton ||
        e->modifiers() != Qt::NoModifier)
        return;
    // Mouse positions in an item view count from the viewport, which lies below the header;
    // mapping from the list itself would place the menu too high.
    const QPoint at = detailRow(v).list->viewport()->mapToGlobal(e->position().toPoint());
    // Both views open the same menu, so its labels are renewed before each opening.
    relabelPopupMenu();
    popupMenu->popup(at);
}

void MainWindow::detailPopupKey(DetailView v)
{
    // As a right click on the current row; the selection stays as it is.
    DetailListView* list = detailRow(v).list;
    const QModelIndex current = list->currentIndex();
    // With no current row the menu opens at the top left corner of the viewport.
    QPoint pos(0, 0);
    if (current.isValid()) {
        // Scrolling comes first, as visualRect gives the place of the row as it is scrolled now.
        list->scrollTo(current);
        const QRect line = list->visualRect(current);
        // Half a row height in from the left, on the row's last pixel line: a row at left 0 and
        // top 40 with a height of 20 gives (10, 59).
        pos = QPoint(line.left() + line.height() / 2, line.bottom());
    }
    relabelPopupMenu();
    popupMenu->popup(list->viewport()->mapToGlobal(pos));
}

void MainWindow::sortDetailsBy(DetailView v, int column)
{
    DetailViewRow& d = detailRow(v);
    // The model handles the click before the arrow is read from the sort state. Only this view's
    // arrow is set here; the other's follows at its next fill.
    d.model->columnClicked(column);
    showSortArrow(d);
}

// ------------------------------------------------------------ comparison

void MainWindow::compareSelectedFiles()
{
    // During a pass the lists and listings may be changing, and the row numbers used below would
    // no longer match them.
    if (m_passRunning)
        return;
    const fileops::SelectionSourceInfo* s = fileops::selectionSourceInfo(selectionSource);
    // Only files found in both folders have two copies to compare.
    if (!s || s->category == Category::OnlyIn1 || s->category == Category::OnlyIn2)
        return;

    std::vector<ui::ComparePair> pairs;
    ui::CompareSource source = ui::CompareSource::CategoryList;
    if (s->detail) {
        source = ui::CompareSource::DetailsView;
        pairs = m_bothDetails->comparePairs(selectedDetailRows(DetailView::Both));
    } else {
        const CategoryRow& r = row(s->category);
        // Qt returns the rows in no promised order; sorting by row lists the results in the order
        // seen on screen.
        QModelIndexList lines = r.list->selectionModel()->selectedRows(0);
        std::sort(lines.begin(), lines.end(),
                  [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
        const engine::FolderListing& one = m_comparison.folder1Listing;
        const engine::FolderListing& two = m_comparison.folder2Listing;
        // Each item is an index into folder 1's listing. If row 2 holds 17, the first name is that
        // of entry 17 there, and folder2Partner gives the index of its counterpart in folder 2.
        const auto& items = m_comparison.panes.lists[engine::categoryIndex(s->category)].items;
        pairs.reserve(static_cast<std::size_t>(lines.size()));
        for (const QModelIndex& line : lines) {
            const auto item = static_cast<std::size_t>(line.row());
            // A row beyond the items has no entry behind it and is left out rather than read past
            // the end.
            if (item >= items.size())
                continue;
            const std::string name1(one[items[item]].Name);
            const std::ptrdiff_t j = ui::folder2Partner(m_comparison, s->category, item);
            // A negative index means no partner entry was found; folder 2 is then tried under
            // folder 1's name.
            const std::string name2 = j >= 0 ? std::string(two[static_cast<std::size_t>(j)].Name) : name1;
            pairs.push_back(ui::ComparePair{ui::displayText(name1), name1, name2});
        }
    }

    // These are the folders of the last pass, which the names above belong to, not text typed into
    // the fields since.
    const std::string dir1 = platform::fieldDirectory(m_commandHost->folderField(Side::One));
    const std::string dir2 = platform::fieldDirectory(m_commandHost->folderField(Side::Two));
    // Only for files newer in folder 2 does that folder's copy come first; in the other categories
    // folder 1 leads.
    const bool folder2First = s->category == Category::NewerIn2;
    util::CompareError error;
    // An empty selection is handed on as an empty list. On failure the message shows the system's
    // text for the error number, a colon, and the path on the next line.
    if (!compareResults->run(dir1, dir2, pairs, source, folder2First, &error)) {
        ui::MessageService::instance().error(
            this, QString::fromLocal8Bit(std::strerror(error.errnoValue)) + QStringLiteral(":\n") +
                      ui::displayText(error.path));
    }
}

MainWindow::DetailViewRow& MainWindow::detailRow(DetailView v)
{
    return m_details[v == DetailView::Only ? 0 : 1];
}
