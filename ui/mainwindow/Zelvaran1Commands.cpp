// The main window's file commands: copy, move and removal run in fileops
// over the window through WindowCommandHost; while one runs, the controls
// that would change folders, files or lists under it are held.

#include "Zelvaran1Commands.h"

#include "CategoryListView.h"
#include "FolderEdit.h"
#include "Zelvaran1.h"

#include <ui/common/MessageService.h>
#include <ui/common/NativeText.h>
#include <ui/details/DetailListView.h>
#include <ui/details/DetailModels.h>
#include <ui/history/mnuHst.h>
#include <ui/options/StoredOptions.h>
#include <ui/progress/SForm.h>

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
    PlacedStatusDisplay(TStatusForm& status, const TForm1& over) : m_status(status), m_over(over)
    {
    }
    void SetupStatusForm(int mode, const std::string& from, const std::string& to) override
    {
        if (!m_status.isVisible() && m_over.isVisible()) {
            const QRect r(QPoint(0, 0), m_status.size());
            m_status.move(m_over.frameGeometry().center() - r.center());
        }
        m_shown.invalidate();
        m_status.SetupStatusForm(mode, from, to);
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
    void hideStatusForm() override { m_status.hideStatusForm(); }

private:
    static constexpr qint64 kNameInterval = 40;            // ms
    static constexpr std::int64_t kLargeFile = 1024 * 1024; // bytes

    // Whether either folder's listing holds the name as a file of 1 MiB or more.
    bool large(const std::string& name) const
    {
        for (const engine::FolderListing* l : {&m_over.Folder1ListView(), &m_over.Folder2ListView()}) {
            const std::ptrdiff_t i = l->findExact(name);
            if (i >= 0 && (*l)[static_cast<std::size_t>(i)].Size >= kLargeFile)
                return true;
        }
        return false;
    }

    TStatusForm& m_status;
    const TForm1& m_over;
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

WindowCommandHost::WindowCommandHost(TForm1& form) : m_form(form) {}

WindowCommandHost::~WindowCommandHost() = default;

void WindowCommandHost::processEvents()
{
    if (beforeEvents)
        beforeEvents();
    QCoreApplication::processEvents();
}

int WindowCommandHost::selectionSource() const
{
    return m_form.SelectionSource;
}

bool WindowCommandHost::reversed() const
{
    return m_form.reversed();
}

int WindowCommandHost::deleteMode() const
{
    return m_form.DeleteMode();
}

bool WindowCommandHost::verifyCopies() const
{
    return m_form.storedOptions().value(ui::StoredOption::VerifyCopies);
}

std::string WindowCommandHost::folderField(engine::Side side) const
{
    // The field's text as the last pass read it: the lists' names belong to
    // that folder.  A field edited but not yet left holds another one, and a
    // replacing copy there would overwrite files no pass has compared.
    // While a command runs the fields cannot change.
    return m_form.comparison().pattern[static_cast<std::size_t>(engine::sideIndex(side))];
}

const engine::Comparison& WindowCommandHost::comparison() const
{
    return m_form.comparison();
}

int WindowCommandHost::lineCount(engine::Category list) const
{
    return m_form.categoryList(list)->model()->rowCount();
}

bool WindowCommandHost::lineSelected(engine::Category list, int line) const
{
    const CategoryListView* view = m_form.categoryList(list);
    const QAbstractItemModel* model = view->model();
    return line >= 0 && line < model->rowCount() &&
           view->selectionModel()->isSelected(model->index(line, 0));
}

std::string WindowCommandHost::lineName(engine::Category list, int line) const
{
    return nameAt(m_form.categoryList(list)->model(), line);
}

int WindowCommandHost::selectedLineCount(engine::Category list) const
{
    return selectedRows(*m_form.categoryList(list)->selectionModel());
}

int WindowCommandHost::selectedRowCount(fileops::DetailView view) const
{
    const QItemSelectionModel* selection = m_form.detailSelection(view);
    return selection ? selectedRows(*selection) : 0;
}

int WindowCommandHost::nextSelectedRow(fileops::DetailView view, int row) const
{
    const QItemSelectionModel* selection = m_form.detailSelection(view);
    return selection ? nextSelected(*selection, row) : -1;
}

std::string WindowCommandHost::rowName(fileops::DetailView view, int row) const
{
    const QItemSelectionModel* selection = m_form.detailSelection(view);
    return selection ? nameAt(selection->model(), row) : std::string();
}

void WindowCommandHost::hideDetailPanel(fileops::DetailView view)
{
    (view == fileops::DetailView::Only ? m_form.OnlyDetailsPanel : m_form.BothDetailsPanel)->hide();
}

fileops::StatusDisplay& WindowCommandHost::statusDisplay()
{
    static fileops::SilentStatusDisplay none; // a window made without the progress window
    TStatusForm* form = m_form.statusForm();
    if (!form)
        return none;
    if (!m_placed || m_placedFor != form) {
        m_placed = std::make_unique<PlacedStatusDisplay>(*form, m_form);
        m_placedFor = form;
    }
    return *m_placed;
}

void WindowCommandHost::showError(const std::string& text)
{
    ui::MessageService::instance().error(&m_form, ui::displayText(text));
}

void WindowCommandHost::showWarning(const std::string& text)
{
    ui::MessageService::instance().show(&m_form, QApplication::applicationDisplayName(), ui::displayText(text),
                                        QMessageBox::Warning);
}

bool WindowCommandHost::confirm(const std::string& text)
{
    return ui::MessageService::instance().question(&m_form, QStringLiteral("Confirm"),
                                                   ui::displayText(text));
}

bool WindowCommandHost::confirmWarning(const std::string& text)
{
    return ui::MessageService::instance().show(&m_form, QStringLiteral("Confirm"), ui::displayText(text),
                                               QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No,
                                               QMessageBox::No)
        == QMessageBox::Yes;
}

bool WindowCommandHost::keepReplacedFiles() const
{
    return m_form.storedOptions().value(ui::StoredOption::KeepReplacedFiles);
}

const platform::StorageProbe& WindowCommandHost::storageProbe() const
{
    return storageFacts ? *storageFacts : CommandHost::storageProbe();
}

void WindowCommandHost::runPass()
{
    m_form.runPass();
}

void WindowCommandHost::setBusy(bool busy)
{
    m_form.setCommandRunning(busy);
}

// ------------------------------------------------------------ the window

// The three commands on identical files all remove one copy of a pair
// (or both); a pair whose two files differ in size is not two copies.
void TForm1::Copyto1Click()
{
    if (!m_passRunning && sizeDifferencesAccepted())
        fileops::Copyto1Click(*m_commandHost);
}

void TForm1::Moveto1Click()
{
    if (!m_passRunning && sizeDifferencesAccepted())
        fileops::Moveto1Click(*m_commandHost);
}

void TForm1::Deletefrom1Click()
{
    if (!m_passRunning && sizeDifferencesAccepted())
        fileops::Deletefrom1Click(*m_commandHost);
}

bool TForm1::sizeDifferencesAccepted()
{
    // A second command is refused by the commands themselves.
    if (m_commandRunning)
        return true;
    const fileops::SelectionSourceInfo* s = fileops::selectionSourceInfo(SelectionSource);
    if (!s || s->category != engine::Category::Identical)
        return true;
    int differing = 0;
    if (s->detail) {
        for (const QModelIndex& r : BothDetailsListView->selectionModel()->selectedRows(0))
            if (m_bothDetails->warnings(r.row()).sizeDiffers)
                ++differing;
    } else {
        for (const QModelIndex& r : categoryList(s->category)->selectionModel()->selectedRows(0))
            if (m_comparison.itemEntry(s->category, static_cast<std::size_t>(r.row())).sizeDiffers)
                ++differing;
    }
    if (differing == 0)
        return true;
    return m_commandHost->confirmWarning(std::to_string(differing) +
                                         " of the selected files differ in size from their copies in "
                                         "the other folder. Remove them anyway?");
}

void TForm1::setStatusForm(TStatusForm* form)
{
    m_statusForm = form;
}

TStatusForm* TForm1::statusForm() const
{
    return m_statusForm.data();
}

CategoryListView* TForm1::categoryList(engine::Category c) const
{
    return m_rows[static_cast<std::size_t>(engine::categoryIndex(c))].list;
}

void TForm1::setDetailSelection(fileops::DetailView view, QItemSelectionModel* selection)
{
    m_detailSelections[view == fileops::DetailView::Only ? 0 : 1] = selection;
}

QItemSelectionModel* TForm1::detailSelection(fileops::DetailView view) const
{
    return m_detailSelections[view == fileops::DetailView::Only ? 0 : 1];
}

void TForm1::setCommandRunning(bool running)
{
    m_commandRunning = running;
    applyCommandState();
    if (!running && m_closeAfterCommand) {
        m_closeAfterCommand = false;
        // Once the command's handler has returned.
        QTimer::singleShot(0, this, [this] { close(); });
    }
}

void TForm1::applyCommandState()
{
    // The lists, their selection, the options of removal and the reverse
    // toggle stay usable: the walk follows the selection and reads the rest
    // when it needs them.
    const bool free = !m_commandRunning && !m_scanShown;
    for (QPushButton* b : {Folder1Button, Folder2Button})
        b->setEnabled(free);
    for (FolderEdit* e : {Folder1Edit, Folder2Edit})
        e->setReadOnly(!free);
    for (QAction* a : {selectfolder1, selectfolder2, FilenameOptions1->menuAction(),
                       m_storedOptions->comparisonMenu()->menuAction(),
                       m_storedOptions->action(ui::StoredOption::IgnoreHourShift),
                       m_storedOptions->action(ui::StoredOption::IncludeSubfolders),
                       m_storedOptions->action(ui::StoredOption::RememberMatchedFiles),
                       m_storedOptions->excludeAction(), ForgetMatchedFiles1,
                       WindowsLongFilenames1, DOSShort83Filenames1})
        a->setEnabled(free);
    for (TmnuHst* h : {mnuHst1, mnuHst2})
        if (h && h->SubMenu())
            h->SubMenu()->menuAction()->setEnabled(free);
    // A scan rebuilds the lists: no command may take a selection meanwhile.
    // A command refuses a second one itself, and F5 waits for it.
    for (QAction* a : {copyto2, moveto2, deletefrom2, Compare2, Copyto1, Moveto1, Deletefrom1, compare1})
        a->setEnabled(!m_scanShown);
    Refresh1->setEnabled(!m_commandRunning);
    StopPass1->setEnabled(m_scanShown);
}
