// The main window's file commands: copy, move and removal run in fileops
// over the window through WindowCommandHost; while one runs, the controls
// that would change folders, files or lists under it are held.

#include "MainWindowCommands.h"

#include "CategoryListView.h"
#include "FolderEdit.h"
#include "MainWindow.h"

#include <ui/common/MessageService.h>
#include <ui/common/NativeText.h>
#include <ui/details/DetailListView.h>
#include <ui/details/DetailModels.h>
#include <ui/history/HistoryMenu.h>
#include <ui/options/StoredOptions.h>
#include <ui/progress/ProgressWindow.h>

#include <fileops/FileCommands.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <utility>
#include <vector>

namespace
{

// The progress window as the commands drive it.  It opens centred over the
// main window (as a tool window it would otherwise go wherever the window
// system puts new windows).  Names of small files are shown at most every
// 40 ms: painting the window for each of thousands of small files costs
// several times more than copying them, and no one can read names that fast.
// The first file and every file of 1 MiB or more show at once.
class PlacedStatusDisplay final : public fileops::StatusDisplay
{
public:
    PlacedStatusDisplay(ProgressWindow& status, const MainWindow& over)
        : m_status(status), m_over(over)
    {
    }
    void showProgress(int mode, const std::string& from, const std::string& to) override
    {
        if (!m_status.isVisible() && m_over.isVisible()) {
            const QRect r(QPoint(0, 0), m_status.size());
            m_status.move(m_over.frameGeometry().center() - r.center());
        }
        m_shown.invalidate();
        m_status.showProgress(mode, from, to);
    }
    void showFileName(const std::string& name) override
    {
        if (m_shown.isValid() && m_shown.elapsed() < kNameInterval && !large(name))
            return;
        m_status.showFileName(name);
        m_shown.start();
    }
    void showFromDirectory(const std::string& directory) override
    {
        m_status.showFromDirectory(directory);
    }
    void setProgress(int position) override { m_status.setProgress(position); }
    void hideProgress() override { m_status.hideProgress(); }

private:
    static constexpr qint64 kNameInterval = 40;             // ms
    static constexpr std::int64_t kLargeFile = 1024 * 1024; // bytes

    // Whether either folder's listing holds the name as a file of 1 MiB or more.
    bool large(const std::string& name) const
    {
        for (const engine::FolderListing* l :
             {&m_over.folder1Listing(), &m_over.folder2Listing()}) {
            const std::ptrdiff_t i = l->findExact(name);
            if (i >= 0 && (*l)[static_cast<std::size_t>(i)].Size >= kLargeFile)
                return true;
        }
        return false;
    }

    ProgressWindow& m_status;
    const MainWindow& m_over;
    QElapsedTimer m_shown; // since the last name shown
};

// A selection's ranges over the first column of top-level rows.
template <typename F> void forEachRowSpan(const QItemSelectionModel& selection, F f)
{
    for (const QItemSelectionRange& r : selection.selection())
        if (r.isValid() && !r.parent().isValid() && r.left() == 0)
            f(r.top(), r.bottom());
}

// Number of distinct rows selected, however the ranges overlap.
int selectedRows(const QItemSelectionModel& selection)
{
    std::vector<std::pair<int, int>> spans;
    forEachRowSpan(selection, [&spans](int top, int bottom) { spans.emplace_back(top, bottom); });
    std::sort(spans.begin(), spans.end());
    int count = 0;
    int next = 0; // first row not yet counted
    for (auto [top, bottom] : spans) {
        top = std::max(top, next);
        if (top > bottom)
            continue;
        count += bottom - top + 1;
        next = bottom + 1;
    }
    return count;
}

// The first selected row below row, or -1.
int nextSelected(const QItemSelectionModel& selection, int row)
{
    int best = INT_MAX;
    forEachRowSpan(selection, [row, &best](int top, int bottom) {
        if (bottom > row)
            best = std::min(best, std::max(top, row + 1));
    });
    return best == INT_MAX ? -1 : best;
}

// The native name bytes behind a row's first column.
std::string nameAt(const QAbstractItemModel* model, int row)
{
    if (!model || row < 0 || row >= model->rowCount())
        return {};
    return ui::nativeString(model->index(row, 0).data(Qt::UserRole).toByteArray());
}

} // namespace

WindowCommandHost::WindowCommandHost(MainWindow& form) : m_window(form) {}

WindowCommandHost::~WindowCommandHost() = default;

void WindowCommandHost::processEvents()
{
    if (beforeEvents)
        beforeEvents();
    QCoreApplication::processEvents();
}

int WindowCommandHost::selectionSource() const
{
    return m_window.selectionSource;
}

bool WindowCommandHost::reversed() const
{
    return m_window.reversed();
}

int WindowCommandHost::deleteMode() const
{
    return m_window.deleteMode();
}

bool WindowCommandHost::verifyCopies() const
{
    return m_window.storedOptions().value(ui::StoredOption::VerifyCopies);
}

std::string WindowCommandHost::folderField(engine::Side side) const
{
    // The field's text as the last pass read it: the lists' names belong to
    // that folder.  A field edited but not yet left holds another one, and a
    // replacing copy there would overwrite files no pass has compared.
    // While a command runs the fields cannot change.
    return m_window.comparison().pattern[static_cast<std::size_t>(engine::sideIndex(side))];
}

const engine::Comparison& WindowCommandHost::comparison() const
{
    return m_window.comparison();
}

int WindowCommandHost::lineCount(engine::Category list) const
{
    return m_window.categoryList(list)->model()->rowCount();
}

bool WindowCommandHost::lineSelected(engine::Category list, int line) const
{
    const CategoryListView* view = m_window.categoryList(list);
    const QAbstractItemModel* model = view->model();
    return line >= 0 && line < model->rowCount() &&
           view->selectionModel()->isSelected(model->index(line, 0));
}

std::string WindowCommandHost::lineName(engine::Category list, int line) const
{
    return nameAt(m_window.categoryList(list)->model(), line);
}

int WindowCommandHost::selectedLineCount(engine::Category list) const
{
    return selectedRows(*m_window.categoryList(list)->selectionModel());
}

int WindowCommandHost::selectedRowCount(fileops::DetailView view) const
{
    const QItemSelectionModel* selection = m_window.detailSelection(view);
    return selection ? selectedRows(*selection) : 0;
}

int WindowCommandHost::nextSelectedRow(fileops::DetailView view, int row) const
{
    const QItemSelectionModel* selection = m_window.detailSelection(view);
    return selection ? nextSelected(*selection, row) : -1;
}

std::string WindowCommandHost::rowName(fileops::DetailView view, int row) const
{
    const QItemSelectionModel* selection = m_window.detailSelection(view);
    return selection ? nameAt(selection->model(), row) : std::string();
}

void WindowCommandHost::hideDetailPanel(fileops::DetailView view)
{
    (view == fileops::DetailView::Only ? m_window.onlyDetailsPanel : m_window.bothDetailsPanel)
        ->hide();
}

fileops::StatusDisplay& WindowCommandHost::statusDisplay()
{
    static fileops::SilentStatusDisplay none; // a window made without the progress window
    ProgressWindow* form = m_window.progressWindow();
    if (!form)
        return none;
    if (!m_placed || m_placedFor != form) {
        m_placed = std::make_unique<PlacedStatusDisplay>(*form, m_window);
        m_placedFor = form;
    }
    return *m_placed;
}

void WindowCommandHost::showError(const std::string& text)
{
    ui::MessageService::instance().error(&m_window, ui::displayText(text));
}

void WindowCommandHost::showWarning(const std::string& text)
{
    ui::MessageService::instance().show(&m_window, QApplication::applicationDisplayName(),
                                        ui::displayText(text), QMessageBox::Warning);
}

bool WindowCommandHost::confirm(const std::string& text)
{
    return ui::MessageService::instance().question(&m_window, QStringLiteral("Confirm"),
                                                   ui::displayText(text));
}

bool WindowCommandHost::confirmWarning(const std::string& text)
{
    return ui::MessageService::instance().show(
               &m_window, QStringLiteral("Confirm"), ui::displayText(text), QMessageBox::Warning,
               QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

bool WindowCommandHost::keepReplacedFiles() const
{
    return m_window.storedOptions().value(ui::StoredOption::KeepReplacedFiles);
}

const platform::StorageProbe& WindowCommandHost::storageProbe() const
{
    return storageFacts ? *storageFacts : CommandHost::storageProbe();
}

void WindowCommandHost::runPass()
{
    m_window.runPass();
}

void WindowCommandHost::setBusy(bool busy)
{
    m_window.setCommandRunning(busy);
}

// ------------------------------------------------------------ the window

// The three commands on identical files all remove one copy of a pair
// (or both); a pair whose two files differ in size is not two copies.
void MainWindow::copySelection()
{
    if (!m_passRunning && sizeDifferencesAccepted())
        fileops::copySelection(*m_commandHost);
}

void MainWindow::moveSelection()
{
    if (!m_passRunning && sizeDifferencesAccepted())
        fileops::moveSelection(*m_commandHost);
}

void MainWindow::removeSelection()
{
    if (!m_passRunning && sizeDifferencesAccepted())
        fileops::removeSelection(*m_commandHost);
}

bool MainWindow::sizeDifferencesAccepted()
{
    // A second command is refused by the commands themselves.
    if (m_commandRunning)
        return true;
    const fileops::SelectionSourceInfo* s = fileops::selectionSourceInfo(selectionSource);
    if (!s || s->category != engine::Category::Identical)
        return true;
    int differing = 0;
    if (s->detail) {
        for (const QModelIndex& r : bothDetailsView->selectionModel()->selectedRows(0))
            if (m_bothDetails->warnings(r.row()).sizeDiffers)
                ++differing;
    } else {
        for (const QModelIndex& r : categoryList(s->category)->selectionModel()->selectedRows(0))
            if (m_comparison.itemEntry(s->category, static_cast<std::size_t>(r.row())).sizeDiffers)
                ++differing;
    }
    if (differing == 0)
        return true;
    return m_commandHost->confirmWarning(
        std::to_string(differing) + " of the selected files differ in size from their copies in "
                                    "the other folder. Remove them anyway?");
}

void MainWindow::setProgressWindow(ProgressWindow* form)
{
    m_progressWindow = form;
}

ProgressWindow* MainWindow::progressWindow() const
{
    return m_progressWindow.data();
}

CategoryListView* MainWindow::categoryList(engine::Category c) const
{
    return m_rows[static_cast<std::size_t>(engine::categoryIndex(c))].list;
}

void MainWindow::setDetailSelection(fileops::DetailView view, QItemSelectionModel* selection)
{
    m_detailSelections[view == fileops::DetailView::Only ? 0 : 1] = selection;
}

QItemSelectionModel* MainWindow::detailSelection(fileops::DetailView view) const
{
    return m_detailSelections[view == fileops::DetailView::Only ? 0 : 1];
}

void MainWindow::setCommandRunning(bool running)
{
    m_commandRunning = running;
    applyCommandState();
    if (!running && m_closeAfterCommand) {
        m_closeAfterCommand = false;
        // Once the command's handler has returned.
        QTimer::singleShot(0, this, [this] { close(); });
    }
}

void MainWindow::applyCommandState()
{
    // The lists, their selection, the options of removal and the reverse
    // toggle stay usable: the walk follows the selection and reads the rest
    // when it needs them.
    const bool free = !m_commandRunning && !m_scanShown;
    for (QPushButton* b : {folder1Button, folder2Button})
        b->setEnabled(free);
    for (FolderEdit* e : {folder1Edit, folder2Edit})
        e->setReadOnly(!free);
    for (QAction* a : {selectFolder1Action, selectFolder2Action, filenameOptionsMenu->menuAction(),
                       m_storedOptions->comparisonMenu()->menuAction(),
                       m_storedOptions->action(ui::StoredOption::IgnoreHourShift),
                       m_storedOptions->action(ui::StoredOption::IncludeSubfolders),
                       m_storedOptions->action(ui::StoredOption::RememberMatchedFiles),
                       m_storedOptions->excludeAction(), forgetMatchedFilesAction, longNamesAction,
                       shortNamesAction})
        a->setEnabled(free);
    for (HistoryMenu* h : {folder1History, folder2History})
        if (h && h->subMenu())
            h->subMenu()->menuAction()->setEnabled(free);
    // A scan rebuilds the lists: no command may take a selection meanwhile.
    // A command refuses a second one itself, and F5 waits for it.
    for (QAction* a : {menuCopyAction, menuMoveAction, menuDeleteAction, menuCompareAction,
                       popupCopyAction, popupMoveAction, popupDeleteAction, popupCompareAction})
        a->setEnabled(!m_scanShown);
    refreshAction->setEnabled(!m_commandRunning);
    stopPassAction->setEnabled(m_scanShown);
}
