/*
 * Shows the files of a chosen category in one of two detail panels laid over the main panel, one
 * for files in a single folder and one for files in both, and hosts the file comparison results.
 * The constructor builds the widgets; attach then creates the sort state and the models, and must
 * run before open, which fills a model and shows its panel. open remembers the category it came
 * from, and back reports it when the panel closes. Clicks and keys in the lists leave as signals
 * for the window to act on. The shortcuts follow the panels' visibility, whoever shows or hides
 * them.
 */
#include "DetailPlace.h"

#include "CaptionPanel.h"

#include <ui/common/MessageService.h>
#include <ui/common/NativeText.h>
#include <ui/common/SelectionKeys.h>
#include <ui/details/CompareResults.h>
#include <ui/details/DetailListView.h>
#include <ui/details/DetailModels.h>
#include <ui/details/DetailSort.h>

#include <engine/Comparison.h>
#include <util/FileCompare.h>
#include <util/StrUtil.h>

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
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

using engine::Category;
using engine::Side;
using ui::DetailView;

namespace
{

// Geometry of the two panels over the main panel.
struct PanelLayout {
    const char* panelName;
    const char* captionName;
    const char* backName;
    const char* listName;
    QRect panel;      // at opening the width follows the row count
    // Its width and height serve as minimums; the caption strip's layout decides the place.
    QRect backButton; // within the caption strip
    const char* accessibleName;
};

constexpr int kCaptionHeight = 25;
constexpr int kGroupHeaderHeight = 15;

// Entry 0 is the Only view and entry 1 the Both view. m_views and commandIndex use the same
// numbering, so the order must stay the same in all three.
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
    // The watched widget is the watcher's parent and deletes it. The stored function must stay
    // callable until then, or the watcher must be deleted earlier, as ~DetailPlace does.
    VisibilityWatcher(QWidget* watched, std::function<void()> changed)
        : QObject(watched), m_changed(std::move(changed))
    {
        watched->installEventFilter(this);
    }
    // Returns false so that the widget still receives the event; this class listens and blocks
    // nothing.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Show || e->type() == QEvent::Hide)
            m_changed();
        return false;
    }

private:
    std::function<void()> m_changed;
};

// The detail views and the file commands each have their own DetailView enum. This turns the one
// into the other, so that no code depends on their numeric values.
fileops::DetailView commandView(DetailView v)
{
    return v == DetailView::Only ? fileops::DetailView::Only : fileops::DetailView::Both;
}

std::size_t commandIndex(fileops::DetailView v)
{
    return v == fileops::DetailView::Only ? 0 : 1;
}

// Has the same wording as the summary CategoryLists writes, so a change to one text belongs in the
// other too.
QString summaryText(qsizetype count, std::int64_t bytes)
{
    return QString::number(count) + QStringLiteral(" selected  (") +
           QString::fromStdString(util::addcommas(bytes)) + QStringLiteral(" bytes)");
}

} // namespace

DetailPlace::DetailPlace(QWidget* window, QWidget* mainPanel) : m_window(window)
{
    // Everything in the user's font: strips and rows as high as it needs.
    const QFontMetrics metrics = window->fontMetrics();
    // The constant is a lower limit: a font 15 pixels high gives max(25, 25) = 25, one of 20
    // pixels gives 30.
    const int captionHeight = std::max(kCaptionHeight, metrics.height() + 10);
    const int groupHeaderHeight = std::max(kGroupHeaderHeight, metrics.height() + 2);

    for (int v = 0; v < 2; ++v) {
        const PanelLayout& l = kPanels[v];
        ViewRow& d = m_views[static_cast<std::size_t>(v)];
        d.view = v == 0 ? DetailView::Only : DetailView::Both;
        // Kept because open sets the width anew each time and needs the height to go with it: 185
        // for the Only view, 201 for the Both view.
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

        // The ampersand gives Alt+B. The accessible name is set separately, without it.
        d.back = new QPushButton(QStringLiteral("&Back"), d.caption);
        d.back->setObjectName(QLatin1String(l.backName));
        d.back->setToolTip(QStringLiteral("Close this window"));
        d.back->setStatusTip(QStringLiteral("Close this window"));
        d.back->setAccessibleName(QStringLiteral("Back"));
        d.back->setMinimumWidth(l.backButton.width());
        d.back->setFixedHeight(std::max(l.backButton.height(), metrics.height() + 4));
        // open makes this button the default one explicitly, so Qt's automatic choice on focus is
        // switched off.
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
        // The strip naming the column groups sits between caption and list, in the Both view
        // alone. Its text depends on the rows and is set by open after each fill.
        if (d.view == DetailView::Both) {
            m_columnGroups = new QLabel(d.panel);
            m_columnGroups->setObjectName(QStringLiteral("Folder1Folder2Panel"));
            m_columnGroups->setTextFormat(Qt::PlainText);
            m_columnGroups->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_columnGroups->setFixedHeight(groupHeaderHeight);
            m_columnGroups->setAccessibleDescription(QStringLiteral("Column groups"));
            m_columnGroups->setFrameStyle(QFrame::Panel | QFrame::Raised);
            box->addWidget(m_columnGroups);
        }
        box->addWidget(d.list, 1);
        // An explicit hide keeps the panel from appearing along with its parent; open is what
        // shows it.
        d.panel->hide();
    }
    m_views[0].list->setAccessibleName(QStringLiteral("Files in one folder only"));
    m_views[1].list->setAccessibleName(QStringLiteral("Files in both folders"));

    m_results = new ui::CompareResults(mainPanel);
    QTableWidget* grid = m_results->grid();
    grid->setTextElideMode(Qt::ElideMiddle);
    // The verdict column is as wide as the longest verdict needs.
    const int verdict =
        grid->fontMetrics().horizontalAdvance(QStringLiteral("Files are Different Size")) + 12;
    // The width is taken from the first column, so the grid as a whole does not grow. Columns of
    // 300 and 140 with a verdict of 170 become 270 and 170, still 440 together.
    if (verdict > grid->columnWidth(1)) {
        const int total = grid->columnWidth(0) + grid->columnWidth(1);
        grid->setColumnWidth(1, verdict);
        grid->setColumnWidth(0, total - verdict);
    }
    m_results->setAccessibleName(QStringLiteral("File Comparison Results"));
    m_results->grid()->setAccessibleName(QStringLiteral("File Comparison Results"));
    m_results->closeButton()->setAccessibleName(QStringLiteral("Close"));
    // Comes last because it uses the lists, the Back buttons and the results panel created above.
    connectHandlers();
}

// A watcher is also a child of the widget it watches. If that widget has gone already, the
// QPointer is null and the delete does nothing, so neither order of destruction deletes a watcher
// twice.
DetailPlace::~DetailPlace()
{
    // The watchers of the panels' visibility go first: hiding the panels
    // while the window is taken down changes nothing any more.
    for (const QPointer<QObject>& w : m_watchers)
        delete w.data();
}

void DetailPlace::attach()
{
    // The date formats and ThousandsChar are those of the locale style.
    m_sort = std::make_unique<ui::DetailSort>();
    // Both models are given the same DetailSort, the one showSortArrow reads, so it has to exist
    // before them.
    m_onlyDetails = new ui::OnlyDetailsModel(*m_sort, m_window);
    m_bothDetails = new ui::BothDetailsModel(*m_sort, m_window);
    m_views[0].model = m_onlyDetails;
    m_views[1].model = m_bothDetails;
    for (int v = 0; v < 2; ++v) {
        ViewRow& d = m_views[static_cast<std::size_t>(v)];
        d.model->attach(d.list);
        // Rows as high as the user's font needs.
        d.list->verticalHeader()->setDefaultSectionSize(std::max(
            d.list->verticalHeader()->defaultSectionSize(), d.list->fontMetrics().height() + 4));
        // Header clicks go through the window's handlers.
        QHeaderView* header = d.list->horizontalHeader();
        // sortBy calls columnClicked itself. If the model's own connection stayed, one click on a
        // header would reach columnClicked twice.
        disconnect(header, &QHeaderView::sectionClicked, d.model, &ui::DetailModel::columnClicked);
        connect(header, &QHeaderView::sectionClicked, this,
                [this, view = d.view](int column) { sortBy(view, column); });
        // A view gets a new selection model when its model is set, so the pointer is stored after
        // the model is attached; one taken earlier would not follow the rows shown.
        setSelection(commandView(d.view), d.list->selectionModel());
        // After the model's own widths of every fill.
        connect(d.model, &QAbstractItemModel::modelReset, this, [this, &d] {
            // d refers to an element of m_views, not to a local copy, so the handler may use it
            // after this loop has ended.
            fitDateColumns(d);
            showSortArrow(d);
        });
        // Sets the arrow for the time before the first fill, when no reset has arrived yet.
        showSortArrow(d);
    }
}

void DetailPlace::fitDateColumns(ViewRow& d)
{
    // A size or date-time column narrower than its texts takes the room it lacks
    // from the name column before it (whose names elide, with the whole
    // name as tooltip), so the view keeps its width.
    const QFontMetrics metrics = d.list->fontMetrics();
    const int dateNeed = metrics.horizontalAdvance(d.model->widestModifiedText()) + 12;
    // A ten-digit size serves as the sample for the width; longer sizes are not allowed for.
    const int sizeNeed = metrics.horizontalAdvance(QString::fromStdString(
                             util::Commas("9999999999", util::KindString, 12, 0))) +
                         12;
    const int mode = d.model->filenameMode();
    // Starts at 1, since the first column has none before it to take room from.
    for (int c = 1; c < d.model->columnCount(); ++c) {
        const ui::SortKeyKind kind = ui::DetailSort::keyKind(d.view, mode, c);
        if (kind != ui::SortKeyKind::DateTime && kind != ui::SortKeyKind::Size)
            continue;
        const int lack =
            (kind == ui::SortKeyKind::Size ? sizeNeed : dateNeed) - d.list->columnWidth(c);
        if (lack <= 0)
            continue;
        int from = c - 1;
        // Goes left past date and size columns to the nearest text column, and stops at column 0
        // whatever that holds.
        while (from > 0 && ui::DetailSort::keyKind(d.view, mode, from) != ui::SortKeyKind::Text)
            --from;
        const QString caption = d.model->headerData(from, Qt::Horizontal).toString();
        const int spare = d.list->columnWidth(from) -
                          d.list->horizontalHeader()->fontMetrics().horizontalAdvance(caption) - 14;
        // The giving column keeps room for its own header caption plus 14 pixels. If a date lacks
        // 30 and the name column is 200 wide under a caption of 60, spare is 126 and all 30 move.
        // With a spare of 20 just 20 move, and with none or less the column stays as it is.
        const int moved = std::min(lack, spare);
        if (moved <= 0)
            continue;
        d.list->setColumnWidth(from, d.list->columnWidth(from) - moved);
        d.list->setColumnWidth(c, d.list->columnWidth(c) + moved);
    }
}

void DetailPlace::connectHandlers()
{
    // v is captured by value in each handler, as the loop variable is gone by the time a signal
    // arrives.
    for (DetailView v : {DetailView::Only, DetailView::Both}) {
        connect(viewRow(v).back, &QPushButton::clicked, this, [this, v] { back(v); });
        DetailListView* list = viewRow(v).list;
        connect(list, &DetailListView::leftClicked, this, [this, v] { Q_EMIT activated(v); });
        connect(list, &DetailListView::keyReleased, this,
                [this, v](QKeyEvent* e) { applySelectionKey(v, e); });
        connect(list, &DetailListView::mousePressed, this,
                [this, v](QMouseEvent* e) { openPopup(v, e); });
        connect(list, &DetailListView::popupKeyPressed, this, [this, v] { popupKey(v); });
        // Delete removes the rows selected here, which become the ones acted
        // on as a click makes them.
        connect(list, &DetailListView::removalKeyPressed, this, [this, v] {
            if (viewRow(v).list->selectionModel()->hasSelection())
                Q_EMIT activated(v);
            Q_EMIT removalWanted();
        });
        // A screen reader's selection in an open view counts as a click.
        connect(list, &DetailListView::selectionChangedByTool, this, [this, v] {
            // Selection changes in a hidden panel are not the user's choice of that view, so they
            // do not activate it.
            if (viewRow(v).panel->isVisible())
                Q_EMIT activated(v);
        });
    }

    // Esc, Ctrl+W and Enter press the Back button of the view shown, Enter
    // first the Close button of the comparison results, which stand in front
    // of the views; while none is shown the keys keep their meaning in the
    // window's controls.
    auto press = [this](bool enter) {
        // Returning here makes one press do one thing: the first Enter closes the results, the
        // next one presses Back. Esc and Ctrl+W pass false and go straight to the views.
        if (enter && m_results->isVisible()) {
            m_results->closeButton()->click();
            return;
        }
        // open hides one view before it shows the other, so the loop finds at most one visible
        // panel to close. Clicking the button, and not calling back directly, takes the same path
        // as the mouse.
        for (ViewRow& d : m_views)
            if (d.panel->isVisible())
                d.back->click();
    };
    // Return and Enter are two keys to Qt, the main one and the one on the keypad, so both are
    // listed.
    const QKeySequence keys[] = {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W),
                                 QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)};
    for (const QKeySequence& k : keys) {
        auto* s = new QShortcut(k, m_window);
        s->setContext(Qt::WindowShortcut);
        // An enabled shortcut would take the key away from the focused control, so they start
        // disabled and updateKeys turns them on as panels appear.
        s->setEnabled(false);
        const bool enter = k == QKeySequence(Qt::Key_Return) || k == QKeySequence(Qt::Key_Enter);
        connect(s, &QShortcut::activated, this, [press, enter] { press(enter); });
        m_keys.push_back(s);
    }
    // Showing or hiding any of the three panels runs updateKeys, so the code that does so need not
    // think of the shortcuts.
    for (QWidget* w : {static_cast<QWidget*>(m_views[0].panel),
                       static_cast<QWidget*>(m_views[1].panel), static_cast<QWidget*>(m_results)})
        m_watchers.emplace_back(new VisibilityWatcher(w, [this] { updateKeys(); }));
}

// isVisibleTo tells whether a panel would be seen if the window were, so a hidden window does not
// disturb the result. With the results alone in front, the two Enter keys work while Esc and
// Ctrl+W stay off.
void DetailPlace::updateKeys()
{
    // While a scan is shown, Esc stops it instead.
    const bool shown =
        m_views[0].panel->isVisibleTo(m_window) || m_views[1].panel->isVisibleTo(m_window);
    const bool results = m_results->isVisibleTo(m_window);
    for (QShortcut* s : m_keys) {
        if (s->key() == QKeySequence(Qt::Key_Escape))
            s->setEnabled(shown && !m_scanShown);
        else if (s->key() == QKeySequence(Qt::CTRL | Qt::Key_W))
            s->setEnabled(shown);
        else
            s->setEnabled(shown || results);
    }
}

// The start or end of a scan need not show or hide a watched panel, so the keys are updated here
// directly.
void DetailPlace::setScanShown(bool shown)
{
    m_scanShown = shown;
    updateKeys();
}

// Lists the widgets of both views, shown or not; Qt passes over hidden widgets when Tab moves the
// focus.
QList<QWidget*> DetailPlace::tabOrder() const
{
    QList<QWidget*> order;
    for (const ViewRow& d : m_views)
        order << d.back << d.list << d.list->horizontalHeader();
    return order;
}

// ------------------------------------------------------------ opening

int DetailPlace::open(Category c, const engine::Comparison& comparison)
{
    // Either of the two one-folder categories uses the Only view, the other three share the Both
    // view. The view not needed is hidden first, which keeps the two from being open together.
    const bool only = c == Category::OnlyIn1 || c == Category::OnlyIn2;
    ViewRow& d = viewRow(only ? DetailView::Only : DetailView::Both);
    ViewRow& other = viewRow(only ? DetailView::Both : DetailView::Only);
    other.panel->hide();

    if (only) {
        m_onlyDetails->fill(comparison, c == Category::OnlyIn1 ? Side::One : Side::Two);
    } else {
        m_bothDetails->fill(comparison, c);
        m_columnGroups->setText(m_bothDetails->groupHeaderText());
    }
    // Caption and panel width are asked of the model after the fill, as they belong to the rows
    // just loaded.
    d.caption->setText(d.model->caption());
    d.caption->captionLabel()->setFullToolTip(d.model->caption().trimmed());
    d.panel->resize(d.model->panelWidth(), d.height);
    d.back->setDefault(true);
    d.list->scrollToTop();
    // Showing the panel also triggers its watcher, which enables the shortcuts. raise puts it
    // above the other children of the main panel.
    d.panel->show();
    d.panel->raise();
    // Comparison results stay in front until they are closed.
    if (m_results->isVisible())
        m_results->raise();
    d.back->setFocus(Qt::OtherFocusReason);
    // Kept for back, which sends it with closedBackTo after the panel is closed.
    d.from = c;
    return d.model->openSelectionSource();
}

// The panel is hidden before the signal goes out, so a receiver can move the focus to the list the
// view was opened from.
void DetailPlace::back(DetailView v)
{
    close(v);
    Q_EMIT closedBackTo(viewRow(v).from);
}

void DetailPlace::showSortArrow(ViewRow& d)
{
    QHeaderView* header = d.list->horizontalHeader();
    const int column = m_sort->sortColumn;
    // The sort column is shared by both views, whose column counts may differ. With column 7
    // chosen, a view of 5 columns shows no arrow, and neither does one while the number is
    // negative.
    const bool shown = column >= 0 && column < d.model->columnCount();
    header->setSortIndicatorShown(shown);
    if (shown)
        header->setSortIndicator(column,
                                 m_sort->sortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void DetailPlace::close(DetailView v)
{
    ViewRow& d = viewRow(v);
    // The single-folder view's Back stops being the default button; the
    // rows, their selection and the selection source stay.
    if (v == DetailView::Only)
        d.back->setDefault(false);
    d.panel->hide();
}

// Hides the panels without the rest of close: the default state of the Back buttons stays, and no
// signal is sent from here.
void DetailPlace::hideViews()
{
    for (ViewRow& d : m_views)
        d.panel->hide();
}

void DetailPlace::hide(fileops::DetailView view)
{
    m_views[commandIndex(view)].panel->hide();
}

// Goes further than close: the selections are emptied too, so nothing stays chosen in a view that
// is no longer open.
void DetailPlace::drop()
{
    for (ViewRow& d : m_views) {
        close(d.view);
        d.list->selectionModel()->clearSelection();
    }
}

// ------------------------------------------------------------ selection

QItemSelectionModel* DetailPlace::selection(fileops::DetailView view) const
{
    return m_selections[commandIndex(view)];
}

// Stores a pointer without taking ownership. attach calls it for each view, and selection hands
// the pointer back by the same index.
void DetailPlace::setSelection(fileops::DetailView view, QItemSelectionModel* selection)
{
    m_selections[commandIndex(view)] = selection;
}

// Gives one index per selected row, in column 0, so the size of the list is the number of files
// and not of cells.
QModelIndexList DetailPlace::selectedRows(DetailView v) const
{
    return viewRow(v).list->selectionModel()->selectedRows(0);
}

// The byte total comes from the model of the view asked for, computed over the selected rows and
// the comparison passed in. That comparison should be the one the view was filled from.
DetailPlace::Summary DetailPlace::summary(DetailView v, const engine::Comparison& comparison)
{
    const QModelIndexList rows = selectedRows(v);
    Summary s;
    std::int64_t bytes = 0;
    if (v == DetailView::Only) {
        bytes = m_onlyDetails->onlySelectedBytes(comparison, rows);
        s.selectionSource = m_onlyDetails->selectionSource();
    } else {
        bytes = m_bothDetails->bothSelectedBytes(comparison, rows);
        s.selectionSource = m_bothDetails->selectionSource();
    }
    s.text = summaryText(rows.size(), bytes);
    return s;
}

std::vector<ui::ComparePair> DetailPlace::selectedPairs() const
{
    return m_bothDetails->comparePairs(selectedRows(DetailView::Both));
}

// The rows of a detail view can be sorted, so the size flag is asked of the model by row and not
// looked up in the comparison by index.
int DetailPlace::selectedSizeDifferences() const
{
    int differing = 0;
    for (const QModelIndex& r : selectedRows(DetailView::Both))
        if (m_bothDetails->warnings(r.row()).sizeDiffers)
            ++differing;
    return differing;
}

bool DetailPlace::compare(const std::string& dir1, const std::string& dir2,
                          const std::vector<ui::ComparePair>& pairs, ui::CompareSource source,
                          bool folder2First, util::CompareError* error)
{
    return m_results->run(dir1, dir2, pairs, source, folder2First, error);
}

// The signal is sent after any key released with Ctrl alone, even one that is no selection
// command, so a receiver must not take it as proof that the selection changed.
void DetailPlace::applySelectionKey(DetailView v, QKeyEvent* e)
{
    if ((e->modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier)
        return;
    QItemSelectionModel& selection = *viewRow(v).list->selectionModel();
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
    case ui::SelectionCommand::None:
        break;
    }
    Q_EMIT selectionKeyApplied(v);
}

// Takes a plain right click, with no other button down and no modifier, and leaves the selection
// alone. The position is in viewport coordinates, so the viewport maps it to the screen.
void DetailPlace::openPopup(DetailView v, QMouseEvent* e)
{
    if (e->button() != Qt::RightButton || e->buttons() != Qt::RightButton ||
        e->modifiers() != Qt::NoModifier)
        return;
    Q_EMIT popupWanted(viewRow(v).list->viewport()->mapToGlobal(e->position().toPoint()));
}

void DetailPlace::popupKey(DetailView v)
{
    // As a right click on the current row; the selection stays as it is.
    DetailListView* list = viewRow(v).list;
    const QModelIndex current = list->currentIndex();
    // Without a current row the menu opens at the upper left corner of the viewport. With one, the
    // row is scrolled into view before it is measured: left 0, height 20 and bottom 59 give (10,
    // 59).
    QPoint pos(0, 0);
    if (current.isValid()) {
        list->scrollTo(current);
        const QRect line = list->visualRect(current);
        pos = QPoint(line.left() + line.height() / 2, line.bottom());
    }
    Q_EMIT popupWanted(list->viewport()->mapToGlobal(pos));
}

void DetailPlace::sortBy(DetailView v, int column)
{
    ViewRow& d = viewRow(v);
    d.model->columnClicked(column);
    // Brings the arrow of the clicked view up to date. The other view gets its arrow at its next
    // model reset.
    showSortArrow(d);
}
