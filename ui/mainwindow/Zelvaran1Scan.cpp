// The main window's scan: both folders are read on worker threads while the
// window keeps painting and handling input; the status bar counts the files
// found, and Esc or the Cancel of the scan bar stops the scan.

#include "BackgroundScan.h"
#include "CategoryListModel.h"
#include "Zelvaran1.h"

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

void TForm1::buildScanPanel()
{
    ScanPanel = new QWidget(StatusBar1);
    ScanPanel->setObjectName(QStringLiteral("ScanPanel"));
    ScanProgressBar = new QProgressBar(ScanPanel);
    ScanProgressBar->setObjectName(QStringLiteral("ScanProgressBar"));
    ScanProgressBar->setRange(0, 0); // no end is known before the scan ends
    ScanProgressBar->setTextVisible(false);
    ScanProgressBar->setFixedSize(100, 12);
    ScanProgressBar->setAccessibleName(QStringLiteral("Scanning"));
    ScanCancelButton = new QPushButton(QStringLiteral("Cancel"), ScanPanel);
    ScanCancelButton->setObjectName(QStringLiteral("ScanCancelButton"));
    ScanCancelButton->setAccessibleName(QStringLiteral("Stop the scan"));
    // Clicking it must not take the focus from a folder field: leaving a
    // field is a folder change.
    ScanCancelButton->setFocusPolicy(Qt::NoFocus);
    ScanCancelButton->setAutoDefault(false);
    auto* h = new QHBoxLayout(ScanPanel);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(4);
    h->addWidget(ScanProgressBar);
    h->addWidget(ScanCancelButton);
    StatusBar1->addPermanentWidget(ScanPanel);
    ScanPanel->hide();

    StopPass1 = new QAction(QStringLiteral("Stop Scan"), this);
    StopPass1->setObjectName(QStringLiteral("StopPass1"));
    StopPass1->setShortcut(QKeySequence(Qt::Key_Escape));
    StopPass1->setShortcutContext(Qt::WindowShortcut);
    StopPass1->setEnabled(false);
    addAction(StopPass1);

    m_scanTicker = new QTimer(this);
    m_scanTicker->setInterval(kCountIntervalMs);
    m_scanBarDelay = new QTimer(this);
    m_scanBarDelay->setSingleShot(true);
    connect(m_scanTicker, &QTimer::timeout, this, [this] {
        if (m_scan)
            SelectionPanel->setText(scanningText(m_scan->filesFound()));
    });
    connect(m_scanBarDelay, &QTimer::timeout, ScanPanel, &QWidget::show);
    connect(ScanCancelButton, &QPushButton::clicked, this, &TForm1::stopPass);
    connect(StopPass1, &QAction::triggered, this, &TForm1::stopPass);
}

void TForm1::Refresh1Click()
{
    // A pass under a running file command would rebuild the lists it walks.
    if (m_commandRunning)
        return;
    runPass();
}

void TForm1::stopPass()
{
    m_passAgain = false;
    if (m_scan)
        m_scan->stop();
}

void TForm1::scanFolders()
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
        scan.start([&loop] { QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection); });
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

void TForm1::showScanning()
{
    m_scanShown = true;
    // The lists are rebuilt: they stand empty until the scan ends, and the
    // last pass's listings are freed rather than kept beside the new ones.
    clearPanes();
    SelectionPanel->setText(scanningText(m_scan ? m_scan->filesFound() : 0));
    NoticePanel->clear();
    m_scanTicker->start();
    m_scanBarDelay->start(std::max<int>(0, kBarDelayMs - static_cast<int>(m_passClock.elapsed())));
    applyCommandState();
    if (m_detailKeysUpdate)
        m_detailKeysUpdate();
}

void TForm1::hideScanning()
{
    m_scanShown = false;
    m_scanTicker->stop();
    m_scanBarDelay->stop();
    ScanPanel->hide();
    SelectionPanel->clear();
    applyCommandState();
    if (m_detailKeysUpdate)
        m_detailKeysUpdate();
}

void TForm1::clearPanes()
{
    m_comparison.Folder1ListView = engine::FolderListing{};
    m_comparison.Folder2ListView = engine::FolderListing{};
    m_comparison.panes = engine::PaneContents{};
    ++m_quietSelection;
    for (CategoryRow& r : m_rows)
        r.model->refill();
    --m_quietSelection;
    for (ui::ElidedLabel* l : {FilesOnFolder1Label1, FilesOnFolder1Label2, FilesOnFolder2Label1, FilesOnFolder2Label2})
        l->clear();
    for (CaptionPanel* c : {FilesNewerOnFolder1CaptionPanel, FilesNewerOnFolder2CaptionPanel,
                            FilesIdenticalOnBothCaptionPanel})
        c->setText(QString());
}
