/*
 * Compares the bytes of the file pairs that classify marked Identical, so it runs after classify,
 * whose Code and partner it reads. One pass clears old marks and collects the pairs; worker
 * threads then draw pairs from a shared counter and mark both entries of those that differ. The
 * totals are stored once the workers have joined.
 */
#include "ContentCheck.h"

#include <platform/FindFiles.h>
#include <util/FileCompare.h>
#include <util/StrUtil.h>

#include <algorithm>
#include <mutex>
#include <thread>

namespace engine {

ContentCheckResult compareContents(Comparison& cmp, unsigned threads, const std::atomic<bool>* cancel)
{
    ContentCheckResult result;
    // The identical pairs by their folder 1 entries, in listing order.
    std::vector<std::size_t> pairs;
    for (std::size_t i = 0; i < cmp.folder1Listing.size(); ++i) {
        FileEntry& e = cmp.folder1Listing[i];
        e.contentDiffers = false;
        if (e.Code == ClassCode::Identical && e.partner >= 0) {
            cmp.folder2Listing[static_cast<std::size_t>(e.partner)].contentDiffers = false;
            pairs.push_back(i);
        }
    }
    const std::size_t n = pairs.size();
    cmp.panes.contentDiffersCount = 0;
    if (n == 0)
        return result;
    const std::string dir1 = platform::splitPattern(cmp.pattern[0]).folder;
    const std::string dir2 = platform::splitPattern(cmp.pattern[1]).folder;
    // hardware_concurrency may return 0, which the clamp raises to 1; 16 processors give 8
    // threads. The next line then cuts 8 threads to 3 for 3 pairs.
    if (threads == 0)
        threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    threads = static_cast<unsigned>(std::min<std::size_t>(threads, n));

    // Each worker takes the next pair; the verdicts are written to entries
    // no other worker touches.
    std::atomic<std::size_t> next{0};
    std::atomic<std::int64_t> differing{0};
    std::atomic<bool> stopped{false};
    std::mutex unreadableLock;
    auto work = [&] {
        for (;;) {
            if (cancel && cancel->load(std::memory_order_relaxed)) {
                stopped = true;
                return;
            }
            // Relaxed order suffices: the counter only hands out distinct indices, and pairs was
            // filled before any thread started.
            const std::size_t k = next.fetch_add(1, std::memory_order_relaxed);
            if (k >= n)
                return;
            FileEntry& a = cmp.folder1Listing[pairs[k]];
            FileEntry& b = cmp.folder2Listing[static_cast<std::size_t>(a.partner)];
            // This starting verdict stands when the scanned sizes differ, so neither file is
            // opened.
            int verdict = util::FilesDifferentSize;
            if (a.Size == b.Size)
                verdict = util::CompareFiles(util::cat({dir1, a.Name}), util::cat({dir2, b.Name}));
            if (verdict == util::FilesDifferent || verdict == util::FilesDifferentSize) {
                // contentDiffers shares its byte with the entry's other flags, so no other thread
                // may write to these entries meanwhile.
                a.contentDiffers = b.contentDiffers = true;
                differing.fetch_add(1, std::memory_order_relaxed);
            } else if (verdict != util::FilesIdentical) {
                std::lock_guard<std::mutex> hold(unreadableLock);
                result.unreadable.emplace_back(a.Name);
            }
        }
    };
    std::vector<std::thread> workers;
    // Counts from 1 because the calling thread is a worker too.
    for (unsigned t = 1; t < threads; ++t)
        workers.emplace_back(work);
    work();
    for (std::thread& w : workers)
        w.join();
    result.differing = differing;
    cmp.panes.contentDiffersCount = result.differing;
    result.stopped = stopped;
    // Workers finish in varying order; sorting makes the list repeatable.
    std::sort(result.unreadable.begin(), result.unreadable.end());
    return result;
}

} // namespace engine
