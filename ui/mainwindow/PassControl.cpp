#include "PassControl.h"

#include "BackgroundScan.h"

#include <ui/common/NativeText.h>
#include <ui/options/StoredOptions.h>

#include <engine/MatchMemory.h>
#include <platform/UserFolders.h>

#include <QAction>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <utility>

using engine::Side;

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

PassControl::PassControl(QWidget* window, std::function<std::string(Side)> fieldText)
    : m_window(window), m_fieldText(std::move(fieldText))
{
    // Nothing is known about the removal kind until the first pass.
    m_comparison.DeleteMode = 0;

    m_stopAction = new QAction(QStringLiteral("Stop Scan"), window);
    m_stopAction->setObjectName(QStringLiteral("StopPass1"));
    m_stopAction->setShortcut(QKeySequence(Qt::Key_Escape));
    m_stopAction->setShortcutContext(Qt::WindowShortcut);
    m_stopAction->setEnabled(false);
    window->addAction(m_stopAction);

    m_scanTicker = new QTimer(this);
    m_scanTicker->setInterval(kCountIntervalMs);
    m_scanBarDelay = new QTimer(this);
    m_scanBarDelay->setSingleShot(true);
    connect(m_scanTicker, &QTimer::timeout, this, [this] {
        if (m_scan)
            Q_EMIT progressText(scanningText(m_scan->filesFound()));
    });
    connect(m_scanBarDelay, &QTimer::timeout, this, &PassControl::scanBarDue);
    connect(m_stopAction, &QAction::triggered, this, &PassControl::stop);
}

void PassControl::run()
{
    if (m_running) {
        // The newest request wins: the running scan stops and starts again.
        m_again = true;
        if (m_scan)
            m_scan->stop();
        return;
    }
    m_running = true;
    scan();
    classify();
    Q_EMIT finished();
    m_running = false;
    if (m_closeAfterPass) {
        m_closeAfterPass = false;
        QTimer::singleShot(0, m_window, [w = m_window] { w->close(); });
    }
}

bool PassControl::closeWhenDone()
{
    if (!m_running)
        return false;
    m_closeAfterPass = true;
    stop();
    return true;
}

void PassControl::scan()
{
    Q_EMIT starting();
    const Basis before = basis();
    // A field keeps a missing folder as typed, "~" included; the scan and
    // the commands take it with the home folder in place of "~".
    for (Side side : {Side::One, Side::Two})
        m_comparison.pattern[engine::sideIndex(side)] = platform::expandHome(m_fieldText(side));
    m_comparison.IgnoreHourShift = m_options->value(ui::StoredOption::IgnoreHourShift);
    m_comparison.scanOptions.subfolders = m_options->value(ui::StoredOption::IncludeSubfolders);
    m_comparison.scanOptions.exclude =
        platform::splitMaskList(ui::nativeString(m_options->excludeMasks()));
    scanFolders();
    // A missing folder is named as the field spells it.
    for (Side side : {Side::One, Side::Two}) {
        std::string& missing = m_comparison.missingFolder[std::size_t(engine::sideIndex(side))];
        if (!missing.empty()) {
            const std::string& other =
                m_comparison.pattern[std::size_t(engine::sideIndex(engine::otherSide(side)))];
            std::string typed = platform::missingFolder(
                m_fieldText(side),
                other.empty() ? std::string() : platform::splitPattern(other).mask);
            if (!typed.empty())
                missing = std::move(typed);
        }
    }
    if (basis() != before)
        Q_EMIT basisChanged();
}

PassControl::Basis PassControl::basis() const
{
    Basis b;
    b.pattern = m_comparison.pattern;
    for (std::size_t s = 0; s < 2; ++s) {
        b.device[s] = m_comparison.folderId[s].device;
        b.inode[s] = m_comparison.folderId[s].inode;
    }
    b.filenameMode = m_comparison.FilenameMode;
    b.ignoreHourShift = m_comparison.IgnoreHourShift;
    b.subfolders = m_comparison.scanOptions.subfolders;
    b.compareContents = m_options->value(ui::StoredOption::CompareContents);
    b.exclude = m_comparison.scanOptions.exclude;
    return b;
}

void PassControl::classify()
{
    m_comparison.classify();
    rememberPass();
}

void PassControl::rememberPass()
{
    m_memoryNotice = ui::displayText(m_memoryWriter.takeError());
    if (!m_options->value(ui::StoredOption::RememberMatchedFiles))
        return;
    // The memory the last pass posted is read back whole.
    m_memoryWriter.wait();
    engine::MemoryPass pass = engine::rememberPass(m_comparison);
    if (!pass.notice.empty())
        m_memoryNotice = ui::displayText(pass.notice);
    if (pass.changed)
        m_memoryWriter.post(std::move(pass.updated));
}

int PassControl::forgetMatchedFiles()
{
    m_memoryWriter.wait();
    return engine::forgetMatchMemory(engine::memoryKeyOf(m_comparison));
}

QStringList PassControl::unreadableFolders() const
{
    QStringList folders;
    for (std::size_t s = 0; s < 2; ++s) {
        const std::string dir = platform::splitPattern(m_comparison.pattern[s]).folder;
        std::vector<std::string> names = m_comparison.scanReport[s].unreadable;
        std::sort(names.begin(), names.end());
        for (const std::string& name : names)
            folders << ui::displayText(dir + name);
    }
    return folders;
}

QStringList PassControl::notices() const
{
    QStringList notices;
    // One folder on both sides: each file is its own "other copy".
    const platform::FileIdentity& one = m_comparison.folderId[0];
    const platform::FileIdentity& two = m_comparison.folderId[1];
    if (one.known() && one.device == two.device && one.inode == two.inode)
        notices << QStringLiteral("Both fields name the same folder.");
    for (Side side : {Side::One, Side::Two})
        if (const std::string& missing =
                m_comparison.missingFolder[std::size_t(engine::sideIndex(side))];
            !missing.empty())
            notices << ui::displayText(engine::missingFolderText(side, missing));
    if (m_comparison.stopped)
        notices << QStringLiteral("Comparison stopped.");
    else if (const std::size_t n = m_comparison.unreadableCount())
        notices << (n == 1 ? QStringLiteral("1 folder could not be read.")
                           : QStringLiteral("%1 folders could not be read.").arg(n));
    // Each side's scan left the other folder out where it lies inside.
    if (!m_comparison.stopped) {
        if (m_comparison.holdsOther(Side::One))
            notices << QStringLiteral("Folder 2 is inside Folder 1.");
        if (m_comparison.holdsOther(Side::Two))
            notices << QStringLiteral("Folder 1 is inside Folder 2.");
    }
    const engine::PaneContents& panes = m_comparison.panes;
    if (panes.sizeDiffersCount > 0)
        notices << ui::displayText(engine::sizeDiffersText(panes.sizeDiffersCount));
    if (panes.contentDiffersCount > 0)
        notices << ui::displayText(engine::contentDiffersText(panes.contentDiffersCount));
    for (Side side : {Side::One, Side::Two})
        if (panes.caseTwins[static_cast<std::size_t>(engine::sideIndex(side))])
            notices << ui::displayText(engine::caseTwinsText(side));
    for (const std::string& text : engine::sinceLastMatchTexts(panes.sinceLastMatchCount))
        notices << ui::displayText(text);
    if (!m_memoryNotice.isEmpty())
        notices << m_memoryNotice;
    return notices;
}

// ---------------------------------------------------------------- the scan

void PassControl::stop()
{
    m_again = false;
    if (m_scan)
        m_scan->stop();
}

void PassControl::scanFolders()
{
    m_clock.start();
    // A window not shown yet (the first pass) has nothing to paint and no
    // one to stop the scan.
    const bool handleEvents = m_window->isVisible();
    for (;;) {
        m_again = false;
        QEventLoop loop;
        BackgroundScan scan(m_finder, m_comparison);
        scan.compareContentsToo(m_options->value(ui::StoredOption::CompareContents));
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
        if (m_again && !m_closeAfterPass)
            continue;
        scan.moveResultsInto(m_comparison);
        break;
    }
    if (m_scanShown)
        hideScanning();
}

void PassControl::showScanning()
{
    m_scanShown = true;
    // The lists are rebuilt: they stand empty until the scan ends, and the
    // last pass's listings are freed rather than kept beside the new ones.
    m_comparison.folder1Listing = engine::FolderListing{};
    m_comparison.folder2Listing = engine::FolderListing{};
    m_comparison.panes = engine::PaneContents{};
    m_scanTicker->start();
    m_scanBarDelay->start(std::max<int>(0, kBarDelayMs - static_cast<int>(m_clock.elapsed())));
    m_stopAction->setEnabled(true);
    Q_EMIT scanShownChanged(true);
    Q_EMIT progressText(scanningText(m_scan ? m_scan->filesFound() : 0));
}

void PassControl::hideScanning()
{
    m_scanShown = false;
    m_scanTicker->stop();
    m_scanBarDelay->stop();
    m_stopAction->setEnabled(false);
    Q_EMIT scanShownChanged(false);
}
