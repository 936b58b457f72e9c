#include "MainWindow.h"

#include "CategoryLists.h"
#include "DetailPlace.h"
#include "FolderRows.h"
#include "PassControl.h"
#include "WindowCommandHost.h"
#include "WindowMenus.h"
#include "WindowStatusBar.h"

#include <ui/about/AboutBox.h>
#include <ui/common/ImageList.h>
#include <ui/common/MessageService.h>
#include <ui/common/NativeText.h>
#include <ui/common/Teardown.h>
#include <ui/common/UserManual.h>
#include <ui/details/DetailModels.h>
#include <ui/history/HistoryStore.h>
#include <ui/options/StoredOptions.h>
#include <ui/progress/ProgressWindow.h>

#include <engine/Comparison.h>
#include <fileops/FileCommands.h>
#include <platform/FreeSpace.h>
#include <util/FileCompare.h>
#include <util/LocaleStyle.h>

#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QStatusTipEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstring>

MainWindow* theMainWindow = nullptr;

using engine::Category;
using engine::Side;

MainWindow::MainWindow(QWidget* parent, const StartPatterns& start) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Zelvaran"));
    setWindowIcon(images::programIcon());
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    m_pass = std::make_unique<PassControl>(this, [this](Side s) { return m_folders->text(s); });
    m_menus = std::make_unique<WindowMenus>(this, [this] {
        return WindowMenus::CommandContext{m_selectionSource, reversed(), deleteMode()};
    });
    m_pass->setStoredOptions(&m_menus->storedOptions());

    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("ClientArea"));
    auto* box = new QVBoxLayout(central);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    m_folders = std::make_unique<FolderRows>(central, box, m_menus->historyAnchor(),
                                             m_pass->comparison(), [this] { return held(); });
    auto* mainPanel = new QFrame(central);
    mainPanel->setObjectName(QStringLiteral("MainPanel"));
    auto* columns = new QHBoxLayout(mainPanel);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);
    m_lists = std::make_unique<CategoryLists>(mainPanel, columns, m_pass->comparison());
    // The detail views and the comparison results live over the lists,
    // hidden until their commands open them.
    m_details = std::make_unique<DetailPlace>(this, mainPanel);
    box->addWidget(mainPanel, 1);
    setCentralWidget(central);
    m_status = std::make_unique<WindowStatusBar>(this);
    m_commandHost = std::make_unique<WindowCommandHost>(*this, *m_lists, *m_details);

    connectParts();
    setKeyboardOrder();
    startUp(start);
    // A damaged settings file was kept aside while the histories loaded:
    // said among the notices for as long as the window is open.
    m_settingsNotice = ui::HistoryStore::takeDamageNotice();
    showNotices();
}

MainWindow::~MainWindow()
{
    // The parts go while this is still a MainWindow, the folder rows (and
    // with them the histories, which save) while the menus still exist.
    ui::detachFromParts(this);
    for (QObject* part :
         std::initializer_list<QObject*>{m_pass.get(), m_menus.get(), m_folders.get(),
                                         m_lists.get(), m_details.get(), m_status.get()})
        disconnect(part, nullptr, this, nullptr);
    m_commandHost.reset();
    m_folders.reset();
    m_details.reset();
    m_status.reset();
    m_lists.reset();
    m_menus.reset();
    m_pass.reset();
}

void MainWindow::connectParts()
{
    PassControl* pass = m_pass.get();
    connect(pass, &PassControl::starting, this, [this] {
        m_lists->clearSelections();
        m_status->clearSelectionText();
    });
    connect(pass, &PassControl::scanShownChanged, this, [this](bool shown) {
        if (shown) {
            m_lists->clear();
            m_status->clearNotices();
        } else {
            m_status->hideScanBar();
            m_status->clearSelectionText();
        }
        applyCommandState();
        m_details->setScanShown(shown);
    });
    connect(pass, &PassControl::progressText, m_status.get(), &WindowStatusBar::setSelectionText);
    connect(pass, &PassControl::scanBarDue, m_status.get(), &WindowStatusBar::showScanBar);
    connect(pass, &PassControl::basisChanged, this, &MainWindow::dropDetailViews);
    connect(pass, &PassControl::finished, this, &MainWindow::fillLists);
    connect(m_status.get(), &WindowStatusBar::cancelClicked, this, &MainWindow::stopPass);

    WindowMenus* menus = m_menus.get();
    connect(menus, &WindowMenus::selectFolderChosen, m_folders.get(), &FolderRows::pick);
    connect(menus, &WindowMenus::clearHistoryChosen, m_folders.get(), &FolderRows::clearHistories);
    connect(menus, &WindowMenus::refreshChosen, this, &MainWindow::refresh);
    connect(menus, &WindowMenus::forgetMatchedFilesChosen, this, &MainWindow::forgetMatchedFiles);
    connect(menus, &WindowMenus::exitChosen, this, [this] { close(); });
    connect(menus, &WindowMenus::aboutChosen, this, [this] {
        if (m_aboutBox)
            ui::MessageService::instance().execDialog(m_aboutBox);
    });
    connect(menus, &WindowMenus::manualChosen, this, [this] { ui::openUserManual(this); });
    connect(menus, &WindowMenus::deleteModeChosen, this, &MainWindow::setDeleteMode);
    connect(menus, &WindowMenus::filenameModeChosen, this, &MainWindow::setFilenameMode);
    // Opening the Select, Config or Help menu closes the detail views and
    // clears the lists' selection.
    connect(menus, &WindowMenus::otherMenuOpening, this, &MainWindow::closeViewsAndClearLists);
    connect(menus, &WindowMenus::copyChosen, this, &MainWindow::copySelection);
    connect(menus, &WindowMenus::moveChosen, this, &MainWindow::moveSelection);
    connect(menus, &WindowMenus::removeChosen, this, &MainWindow::removeSelection);
    connect(menus, &WindowMenus::compareChosen, this, &MainWindow::compareSelectedFiles);
    ui::StoredOptions* options = &m_menus->storedOptions();
    connect(options, &ui::StoredOptions::changed, this, [this](ui::StoredOption option) {
        // The hour-shift rule changes which pairs are identical; the
        // subfolder option what is compared; the contents option which
        // pairs are marked; the memory of matched files marks the lists,
        // or no longer does.
        const bool compares = option == ui::StoredOption::IgnoreHourShift ||
                              option == ui::StoredOption::IncludeSubfolders ||
                              option == ui::StoredOption::CompareContents ||
                              option == ui::StoredOption::RememberMatchedFiles;
        if (compares && !m_commandRunning)
            runPass();
    });
    connect(options, &ui::StoredOptions::excludeChanged, this, [this] {
        if (!m_commandRunning)
            runPass();
    });

    connect(m_folders.get(), &FolderRows::passWanted, this, &MainWindow::runPass);
    connect(m_folders.get(), &FolderRows::choosing, m_details.get(), &DetailPlace::hideViews);

    CategoryLists* lists = m_lists.get();
    connect(lists, &CategoryLists::activated, this,
            [this](Category c) { m_selectionSource = engine::categoryInfo(c).selectionSource; });
    connect(lists, &CategoryLists::summaryChanged, m_status.get(),
            &WindowStatusBar::setSelectionText);
    connect(lists, &CategoryLists::popupWanted, menus, &WindowMenus::popup);
    // Delete removes what this list selects: it is made the list acted on
    // first, as a click in it does.
    connect(lists, &CategoryLists::removalWanted, this, [this](Category c) {
        if (m_selectionSource != engine::categoryInfo(c).selectionSource)
            m_lists->activate(c);
        removeSelection();
    });
    connect(lists, &CategoryLists::detailsWanted, this, &MainWindow::openDetails);

    DetailPlace* details = m_details.get();
    connect(details, &DetailPlace::activated, this, &MainWindow::activateDetailView);
    connect(details, &DetailPlace::selectionKeyApplied, this, &MainWindow::writeDetailSummary);
    connect(details, &DetailPlace::popupWanted, menus, &WindowMenus::popup);
    connect(details, &DetailPlace::removalWanted, this, &MainWindow::removeSelection);
    connect(details, &DetailPlace::closedBackTo, lists, &CategoryLists::focus);
}

// Tab walks the window as it reads, top to bottom and left to right: the
// two fields, then each column's Details or "D" button above its list, the
// "Reverse Functions" toggle before the three columns under it, then the
// detail views while one is shown (Back, the rows, the column headings).
void MainWindow::setKeyboardOrder()
{
    const QList<QWidget*> order =
        m_folders->tabOrder() + m_lists->tabOrder() + m_details->tabOrder();
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

QSize MainWindow::outerSizeForDpi(qreal p, QSize laidOut)
{
    if (p == 120)
        return laidOut;
    // Divided in floating point by 118 and truncated toward zero.
    return QSize(static_cast<int>(std::trunc(p * 946.0 / 118.0)),
                 static_cast<int>(std::trunc(p * 614.0 / 118.0)));
}

void MainWindow::startUp(const StartPatterns& start)
{
    // 1. Window size from the screen's logical pixels per inch.
    QScreen* scr = screen() ? screen() : QGuiApplication::primaryScreen();
    const qreal p = scr ? scr->logicalDotsPerInch() : 96;
    const QSize laidOut(static_cast<int>(946 * p / 120), static_cast<int>(614 * p / 120));
    m_outerSize = outerSizeForDpi(p, laidOut);
    applyOuterSize();
    if (scr)
        move(scr->availableGeometry().center() -
             QPoint(m_outerSize.width() / 2, m_outerSize.height() / 2));

    // 2. Two-digit years, number separators.
    util::InitLocaleStyle();
    m_details->attach();

    // 3. The fields from the command line, else from the newest history
    // entries, else the working folder.
    m_folders->fillAtStart(start);

    // 4. The first pass.
    runPass();
}

void MainWindow::applyOuterSize()
{
    // The size step is about the outer size, frame included; the frame is
    // known once the window system has the window.
    const QSize frame = frameGeometry().size() - geometry().size();
    resize(m_outerSize - frame);
}

void MainWindow::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    if (!m_shownOnce) {
        m_shownOnce = true;
        applyOuterSize();
    }
}

bool MainWindow::event(QEvent* e)
{
    // Hints go to the first panel only, so the selection summary stays.
    if (e->type() == QEvent::StatusTip) {
        if (m_status)
            m_status->showHint(static_cast<QStatusTipEvent*>(e)->tip());
        return true;
    }
    return QMainWindow::event(e);
}

void MainWindow::changeEvent(QEvent* e)
{
    QMainWindow::changeEvent(e);
    // The toggle's caption colour is worked out against the palette's face.
    if (e->type() == QEvent::PaletteChange && m_lists)
        m_lists->paletteChanged();
}

void MainWindow::closeEvent(QCloseEvent* e)
{
    // Closing while a pass runs stops it; the window closes once it has
    // ended.
    if (m_pass->closeWhenDone()) {
        e->ignore();
        return;
    }
    // Closing while a command runs cancels it; the window closes once the
    // command has ended and its lists are whole again.
    if (m_commandRunning) {
        fileops::CancelRequested = true;
        m_closeAfterCommand = true;
        e->ignore();
        return;
    }
    QMainWindow::closeEvent(e);
}

// ---------------------------------------------------------------- the parts' state

void MainWindow::setProgressWindow(ProgressWindow* window)
{
    m_progressWindow = window;
}

ProgressWindow* MainWindow::progressWindow() const
{
    return m_progressWindow.data();
}

void MainWindow::setFolderPicker(FolderPicker* picker)
{
    m_folders->setFolderPicker(picker);
}

bool MainWindow::passRunning() const
{
    return m_pass->running();
}

void MainWindow::stopPass()
{
    m_pass->stop();
}

engine::Comparison& MainWindow::comparison()
{
    return m_pass->comparison();
}

const engine::Comparison& MainWindow::comparison() const
{
    return m_pass->comparison();
}

const engine::FolderListing& MainWindow::folder1Listing() const
{
    return comparison().folder1Listing;
}

const engine::FolderListing& MainWindow::folder2Listing() const
{
    return comparison().folder2Listing;
}

bool MainWindow::reversed() const
{
    return m_lists && m_lists->reversed();
}

int MainWindow::deleteMode() const
{
    return comparison().DeleteMode;
}

int MainWindow::filenameMode() const
{
    return comparison().FilenameMode;
}

QString MainWindow::selectionSummaryText() const
{
    return m_status->selectionText();
}

ui::StoredOptions& MainWindow::storedOptions() const
{
    return m_menus->storedOptions();
}

void MainWindow::saveHistories()
{
    if (m_folders)
        m_folders->saveHistories();
}

void MainWindow::setDetailSelection(fileops::DetailView view, QItemSelectionModel* selection)
{
    m_details->setSelection(view, selection);
}

ui::DetailSort& MainWindow::detailSort() const
{
    return m_details->sort();
}

bool MainWindow::held() const
{
    return m_commandRunning || m_pass->running();
}

// ---------------------------------------------------------------- the pass

void MainWindow::runPass()
{
    m_pass->run();
}

void MainWindow::refresh()
{
    // A pass under a running file command would rebuild the lists it walks.
    if (m_commandRunning)
        return;
    runPass();
}

void MainWindow::fillLists()
{
    engine::Comparison& comparison = m_pass->comparison();
    comparison.fillLists(m_menus->removesToTrash(), m_menus->removesByDeleting());
    const engine::PaneContents& panes = comparison.panes;
    m_lists->fill(panes);
    m_folders->setFreeSpace(Side::One, ui::displayText(panes.freeSpaceText[0]));
    m_folders->setFreeSpace(Side::Two, ui::displayText(panes.freeSpaceText[1]));
    showNotices();
}

void MainWindow::showNotices()
{
    QStringList notices = m_pass->notices();
    if (!m_settingsNotice.isEmpty())
        notices.prepend(m_settingsNotice);
    // One line; where it is shortened, the tooltip holds every notice, one
    // a line, and names the folders that could not be read.
    QStringList tip = notices;
    const QStringList unread = m_pass->unreadableFolders();
    if (!unread.isEmpty() && !comparison().stopped) {
        constexpr qsizetype kNamed = 20;
        tip << QStringLiteral("Not read:");
        for (qsizetype i = 0; i < std::min(kNamed, unread.size()); ++i)
            tip << QStringLiteral("  ") + unread[i];
        if (unread.size() > kNamed)
            tip << QStringLiteral("  and %1 more").arg(unread.size() - kNamed);
    }
    m_status->setNotices(notices.join(u' '), tip.join(u'\n'));
}

void MainWindow::forgetMatchedFiles()
{
    if (held())
        return;
    if (const int e = m_pass->forgetMatchedFiles()) {
        m_status->setNotice(QStringLiteral("The memory of matched files could not be removed: %1.")
                                .arg(QString::fromLocal8Bit(std::strerror(e))));
        return;
    }
    // Compared again: the marks go, and what matches now is the new memory.
    runPass();
}

// ---------------------------------------------------------------- menus and views

void MainWindow::setDeleteMode(int mode)
{
    m_pass->comparison().DeleteMode = mode;
    m_menus->showDeleteMode(mode);
}

void MainWindow::setFilenameMode(int mode)
{
    if (held())
        return;
    m_pass->comparison().FilenameMode = mode;
    m_menus->showFilenameMode(mode);
    runPass();
}

void MainWindow::closeViewsAndClearLists()
{
    m_details->hideViews();
    m_lists->clearSelections();
    m_status->clearSelectionText();
}

void MainWindow::openDetails(Category c)
{
    const bool only = c == Category::OnlyIn1 || c == Category::OnlyIn2;
    if (m_lists->rowCount(c) == 0) {
        ui::MessageService::instance().information(this, QStringLiteral("No Files to Show"));
        // The two-folder view's list is the source even so.
        if (!only)
            m_selectionSource = ui::openSelectionSourceFor(c);
        return;
    }
    m_lists->markOpened(c);
    m_lists->clearSelections();
    m_selectionSource = m_details->open(c, m_pass->comparison());
}

void MainWindow::writeDetailSummary(ui::DetailView v)
{
    const DetailPlace::Summary s = m_details->summary(v, m_pass->comparison());
    m_selectionSource = s.selectionSource;
    m_status->setSelectionText(s.text);
}

void MainWindow::activateDetailView(ui::DetailView v)
{
    m_lists->clearSelections();
    writeDetailSummary(v);
}

void MainWindow::dropDetailViews()
{
    m_details->drop();
    const fileops::SelectionSourceInfo* s = fileops::selectionSourceInfo(m_selectionSource);
    if (s && s->detail)
        m_selectionSource = 0;
}

// ---------------------------------------------------------------- file commands

// The three commands on identical files all remove one copy of a pair
// (or both); a pair whose two files differ in size is not two copies.
void MainWindow::copySelection()
{
    if (!passRunning() && sizeDifferencesAccepted())
        fileops::copySelection(*m_commandHost);
}

void MainWindow::moveSelection()
{
    if (!passRunning() && sizeDifferencesAccepted())
        fileops::moveSelection(*m_commandHost);
}

void MainWindow::removeSelection()
{
    if (!passRunning() && sizeDifferencesAccepted())
        fileops::removeSelection(*m_commandHost);
}

bool MainWindow::sizeDifferencesAccepted()
{
    // A second command is refused by the commands themselves.
    if (m_commandRunning)
        return true;
    const fileops::SelectionSourceInfo* s = fileops::selectionSourceInfo(m_selectionSource);
    if (!s || s->category != Category::Identical)
        return true;
    const int differing = s->detail ? m_details->selectedSizeDifferences()
                                    : m_lists->selectedSizeDifferences(s->category);
    if (differing == 0)
        return true;
    return m_commandHost->confirmWarning(
        std::to_string(differing) + " of the selected files differ in size from their copies in "
                                    "the other folder. Remove them anyway?");
}

void MainWindow::compareSelectedFiles()
{
    if (passRunning())
        return;
    const fileops::SelectionSourceInfo* s = fileops::selectionSourceInfo(m_selectionSource);
    // Only files found in both folders have two copies to compare.
    if (!s || s->category == Category::OnlyIn1 || s->category == Category::OnlyIn2)
        return;

    const bool detail = s->detail;
    const std::vector<ui::ComparePair> pairs =
        detail ? m_details->selectedPairs() : m_lists->selectedPairs(s->category);
    const ui::CompareSource source =
        detail ? ui::CompareSource::DetailsView : ui::CompareSource::CategoryList;

    const std::string dir1 = platform::fieldDirectory(m_commandHost->folderField(Side::One));
    const std::string dir2 = platform::fieldDirectory(m_commandHost->folderField(Side::Two));
    const bool folder2First = s->category == Category::NewerIn2;
    util::CompareError error;
    if (!m_details->compare(dir1, dir2, pairs, source, folder2First, &error)) {
        ui::MessageService::instance().error(
            this, QString::fromLocal8Bit(std::strerror(error.errnoValue)) + QStringLiteral(":\n") +
                      ui::displayText(error.path));
    }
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
    const bool free = !m_commandRunning && !m_pass->scanShown();
    m_folders->setFree(free);
    m_menus->setHeld(free, m_pass->scanShown(), m_commandRunning);
}
