/*
 * Scans both folders into a private comparison on a std::async worker, leaving the caller's
 * listings untouched until moveResultsInto hands the results over. The constructor copies the
 * inputs and start launches the worker, which shares only an atomic cancel flag and file counter
 * with the calling thread while it runs.
 */
#include "BackgroundScan.h"

#include <engine/ContentCheck.h>

#include <utility>

BackgroundScan::BackgroundScan(platform::FindSource& source, const engine::Comparison& inputs)
    : m_scan(source)
{
    m_scan.pattern = inputs.pattern;
    m_scan.FilenameMode = inputs.FilenameMode;
    m_scan.IgnoreHourShift = inputs.IgnoreHourShift;
    m_scan.CaseSensitive = inputs.CaseSensitive;
    m_scan.scanOptions = inputs.scanOptions;
    // The scan holds pointers to these two members, so this object must outlive the worker; the
    // destructor's wait ensures that.
    m_scan.scanOptions.cancel = &m_cancel;
    m_scan.scanOptions.progress = &m_progress;
}

BackgroundScan::~BackgroundScan()
{
    if (m_done.valid()) {
        stop();
        m_done.wait();
    }
}

void BackgroundScan::start(std::function<void()> done)
{
    m_done = std::async(std::launch::async, [this, done = std::move(done)] {
        m_scan.scanFolders();
        if (m_compareContents && !m_scan.stopped) {
            // The window's classify pairs the entries the same way again;
            // the marks stay on them.
            m_scan.classify();
            // A stopped comparison may leave pairs unchecked, so both listings are emptied instead
            // of passing for a full result.
            if (engine::compareContents(m_scan, 0, &m_cancel).stopped) {
                m_scan.folder1Listing.entries = {};
                m_scan.folder2Listing.entries = {};
                m_scan.stopped = true;
            }
        }
        if (done)
            done();
    });
}

bool BackgroundScan::waitFor(std::chrono::milliseconds timeout)
{
    // With no scan started there is nothing to wait for: true at once.
    return !m_done.valid() || m_done.wait_for(timeout) == std::future_status::ready;
}

void BackgroundScan::wait()
{
    if (m_done.valid())
        m_done.wait();
}

void BackgroundScan::moveResultsInto(engine::Comparison& target)
{
    wait();
    target.folder1Listing = std::move(m_scan.folder1Listing);
    target.folder2Listing = std::move(m_scan.folder2Listing);
    target.scanReport = std::move(m_scan.scanReport);
    target.folderId = m_scan.folderId;
    target.missingFolder = m_scan.missingFolder;
    target.stopped = m_scan.stopped;
}
