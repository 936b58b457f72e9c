#include "WindowCommandHost.h"

#include "CategoryLists.h"
#include "DetailPlace.h"
#include "MainWindow.h"

#include <ui/common/MessageService.h>
#include <ui/common/NativeText.h>
#include <ui/options/StoredOptions.h>
#include <ui/progress/ProgressWindow.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QItemSelectionModel>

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

WindowCommandHost::WindowCommandHost(MainWindow& window, const CategoryLists& lists,
                                     DetailPlace& details)
    : m_window(window), m_lists(lists), m_details(details)
{
}

WindowCommandHost::~WindowCommandHost() = default;

void WindowCommandHost::processEvents()
{
    if (beforeEvents)
        beforeEvents();
    QCoreApplication::processEvents();
}

int WindowCommandHost::selectionSource() const
{
    return m_window.selectionSource();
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
    return m_lists.model(list)->rowCount();
}

bool WindowCommandHost::lineSelected(engine::Category list, int line) const
{
    const QAbstractItemModel* model = m_lists.model(list);
    return line >= 0 && line < model->rowCount() &&
           m_lists.selection(list)->isSelected(model->index(line, 0));
}

std::string WindowCommandHost::lineName(engine::Category list, int line) const
{
    return nameAt(m_lists.model(list), line);
}

int WindowCommandHost::selectedLineCount(engine::Category list) const
{
    return selectedRows(*m_lists.selection(list));
}

int WindowCommandHost::selectedRowCount(fileops::DetailView view) const
{
    const QItemSelectionModel* selection = m_details.selection(view);
    return selection ? selectedRows(*selection) : 0;
}

int WindowCommandHost::nextSelectedRow(fileops::DetailView view, int row) const
{
    const QItemSelectionModel* selection = m_details.selection(view);
    return selection ? nextSelected(*selection, row) : -1;
}

std::string WindowCommandHost::rowName(fileops::DetailView view, int row) const
{
    const QItemSelectionModel* selection = m_details.selection(view);
    return selection ? nameAt(selection->model(), row) : std::string();
}

void WindowCommandHost::hideDetailPanel(fileops::DetailView view)
{
    m_details.hide(view);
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
