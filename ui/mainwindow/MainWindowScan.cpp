// The main window's scan: both folders are read on worker threads while the
// window keeps painting and handling input; the status bar counts the files
// found, and Esc or the Cancel of the scan bar stops the scan.

#include "BackgroundScan.h"
#include "CategoryListModel.h"
#include "MainWindow.h"

#include <ui/options/StoredOptions.h>

#include <QAction>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>
#include <chrono>

namespace
{

// A scan that ends within this time is waited for without handling events:
// nothing could be painted or pressed in between, and the lists and controls
// are left as they are until the results come.
constexpr std::chrono::milliseconds kQuietScan{30};
// How long a scan runs before its bar with the Cancel button shows.
constexpr int kBarDelayMs = 500;
constexpr int kCountIntervalMs = 100;

QString scanningText(std::uint64_t files)
{
    return files == 1 ? QStringLiteral("Scanning... 1 file")
                      : QStringLiteral("Scanning... %1 files").arg(files);
}

} // namespace

void MainWindow::buildScanPanel()
{
    scanPanel = new QWidget(mainStatusBar);
    scanPanel->setObjectName(QStringLiteral("ScanPanel"));
    scanProgressBar = new QProgressBar(scanPanel);
    scanProgressBar->setObjectName(QStringLiteral("ScanProgressBar"));
    scanProgressBar->setRange(0, 0); // no end is known before the scan ends
    scanProgressBar->setTextVisible(false);
    scanProgressBar->setFixedSize(100, 12);
    scanProgressBar->setAccessibleName(QStringLiteral("Scanning"));
    scanCancelButton = new QPushButton(QStringLiteral("Cancel"), scanPanel);
    scanCancelButton->setObjectName(QStringLiteral("ScanCancelButton"));
    scanCancelButton->setAccessibleName(QStringLiteral("Stop the scan"));
    // Clicking it must not take the focus from a folder field: leaving a
    // field is a folder change.
    scanCancelButton->setFocusPolicy(Qt::NoFocus);
    scanCancelButton->setAutoDefault(false);
    auto* h = new QHBoxLayout(scanPanel);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(4);
    h->addWidget(scanProgressBar);
    h->addWidget(scanCancelButton);
    mainStatusBar->addPermanentWidget(scanPanel);
    scanPanel->hide();

    stopPassAction = new QAction(QStringLiteral("Stop Scan"), this);
    stopPassAction->setObjectName(QStringLiteral("StopPass1"));
    stopPassAction->setShortcut(QKeySequence(Qt::Key_Escape));
    stopPassAction->setShortcutContext(Qt::WindowShortcut);
    stopPassAction->setEnabled(false);
    addAction(stopPassAction);

    m_scanTicker = new QTimer(this);
    m_scanTicker->setInterval(kCountIntervalMs);
    m_scanBarDelay = new QTimer(this);
    m_scanBarDelay->setSingleShot(true);
    connect(m_scanTicker, &QTimer::timeout, this, [this] {
        if (m_scan)
            selectionPanel->setText(scanningText(m_scan->filesFound()));
    });
    connect(m_scanBarDelay, &QTimer::timeout, scanPanel, &QWidget::show);
    connect(scanCancelButton, &QPushButton::clicked, this, &MainWindow::stopPass);
    connect(stopPassAction, &QAction::triggered, this, &MainWindow::stopPass);
}

void MainWindow::refresh()
{
    // A pass under a running file command would rebuild the lists it walks.
    if (m_commandRunning)
        return;
    runPass();
}

void MainWindow::stopPass()
{
    m_passAgain = false;
    if (m_scan)
        m_scan->stop();
}

void MainWindow::scanFolders()
{
    m_passClock.start();
    // A window not shown yet (the first pass) has nothing to paint and no
    // one to stop the scan.
    const bool handleEvents = isVisible();
    for (;;) {
        m_passAgain = false;
        QEventLoop loop;
        BackgroundScan scan(m_finder, m_comparison);
        scan.compareContentsToo(m_storedOptions->value(ui::StoredOption::CompareContents));
        m_scan = &scan;
        scan.start(
            [&loop] { QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection); });
        if (!handleEvents) {
            scan.wait();
        } else if (!scan.waitFor(kQuietScan)) {
            if (!m_scanShown)
                showScanning();
            loop.exec();
            // The loop also ends when the program quits.
            if (!scan.waitFor(std::chrono::milliseconds(0)))
                scan.stop();
        }
        scan.wait();
        m_scan = nullptr;
        // A newer request: this scan's files are dropped and the folders
        // read again, so no result of two scans is ever shown.
        if (m_passAgain && !m_closeAfterPass)
            continue;
        scan.moveResultsInto(m_comparison);
        break;
    }
    if (m_scanShown)
        hideScanning();
}

void MainWindow::showScanning()
{
    m_scanShown = true;
    // The lists are rebuilt: they stand empty until the scan ends, and the
    // last pass's listings are freed rather than kept beside the new ones.
    clearPanes();
    selectionPanel->setText(scanningText(m_scan ? m_scan->filesFound() : 0));
    noticePanel->clear();
    m_scanTicker->start();
    m_scanBarDelay->start(std::max<int>(0, kBarDelayMs - static_cast<int>(m_passClock.elapsed())));
    applyCommandState();
    if (m_detailKeysUpdate)
        m_detailKeysUpdate();
}

void MainWindow::hideScanning()
{
    m_scanShown = false;
    m_scanTicker->stop();
    m_scanBarDelay->stop();
    scanPanel->hide();
    selectionPanel->clear();
    applyCommandState();
    if (m_detailKeysUpdate)
        m_detailKeysUpdate();
}

void MainWindow::clearPanes()
{
    m_comparison.folder1Listing = engine::FolderListing{};
    m_comparison.folder2Listing = engine::FolderListing{};
    m_comparison.panes = engine::PaneContents{};
    ++m_quietSelection;
    for (CategoryRow& r : m_rows)
        r.model->refill();
    --m_quietSelection;
    for (ui::ElidedLabel* l : {onlyIn1Title, onlyIn1Total, onlyIn2Title, onlyIn2Total})
        l->clear();
    for (CaptionPanel* c : {newerIn1Caption, newerIn2Caption, identicalCaption})
        c->setText(QString());
}
