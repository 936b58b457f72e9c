#pragma once
// One scan of both folders of a comparison on worker threads, into listings
// of its own, so that the window keeps painting the lists it has while the
// scan runs and can stop it at any file.

#include <engine/Comparison.h>
#include <platform/FindFiles.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>

class BackgroundScan
{
public:
    // Takes the patterns, the kind of names and the scan options of inputs.
    BackgroundScan(platform::FindSource& source, const engine::Comparison& inputs);
    // Stops the scan and waits for it.
    ~BackgroundScan();
    BackgroundScan(const BackgroundScan&) = delete;
    BackgroundScan& operator=(const BackgroundScan&) = delete;

    // After the scan, the files are also classified and every identical
    // pair compared byte for byte (engine/ContentCheck.h), on the worker.
    void compareContentsToo(bool on) { m_compareContents = on; }
    // Starts the scan; done runs on the worker once it has ended.
    void start(std::function<void()> done);
    // True once the scan has ended, waiting at most timeout for it.
    bool waitFor(std::chrono::milliseconds timeout);
    void wait();
    // Asks the scan to stop before its next file; it then ends soon, empty.
    void stop() { m_cancel.store(true, std::memory_order_relaxed); }
    bool stopRequested() const { return m_cancel.load(std::memory_order_relaxed); }
    // Files found so far in both folders.
    std::uint64_t filesFound() const { return m_progress.load(std::memory_order_relaxed); }

    // Once the scan has ended: its listings, reports and folder identities
    // replace those of target (whose own are freed).
    void moveResultsInto(engine::Comparison& target);

private:
    engine::Comparison m_scan;
    bool m_compareContents = false;
    std::atomic<bool> m_cancel{false};
    std::atomic<std::uint64_t> m_progress{0};
    std::future<void> m_done;
};
