#pragma once
// Work spread over the cores this process may use: a range cut into parts
// run one a thread, a sort whose result does not depend on the number of
// threads, and blocks made on many threads but handed on in their order.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace util {

// How many parts to cut n items into: at least minPart items a part, at
// most the cores the process may use (and at most limit, where not 0).
std::size_t partsFor(std::size_t n, std::size_t minPart, std::size_t limit = 0);

// Part p of n items cut into parts of nearly equal size: [first, second).
inline std::pair<std::size_t, std::size_t> partRange(std::size_t n, std::size_t parts, std::size_t p)
{
    return {n * p / parts, n * (p + 1) / parts};
}

// Runs work(p) for every p in [0, parts), part 0 on the calling thread, and
// returns when all are done.  Where no thread can be started, the calling
// thread runs the parts left.
template <typename Work>
void onThreads(std::size_t parts, const Work& work)
{
    std::vector<std::thread> pool;
    std::size_t started = 1;
    try {
        for (; started < parts; ++started)
            pool.emplace_back([&work, started] { work(started); });
    } catch (const std::system_error&) {
    }
    work(0);
    for (std::size_t p = started; p < parts; ++p)
        work(p);
    for (std::thread& t : pool)
        t.join();
}

// Sorts v by less on up to `threads` threads.  less must be a strict total
// order (no two items equivalent): then there is one sorted order, and the
// result is std::sort's whatever the number of threads.  The parts are
// sorted side by side, then merged two by two in place (pairs of one round
// side by side), which needs room for at most half of v more.
template <typename T, typename Less>
void parallelSort(std::vector<T>& v, const Less& less, std::size_t threads)
{
    constexpr std::size_t kMinPart = 16384;
    const std::size_t n = v.size();
    const std::size_t parts = std::min(threads, n / kMinPart);
    if (parts <= 1) {
        std::sort(v.begin(), v.end(), less);
        return;
    }
    auto at = [&](std::size_t i) { return v.begin() + static_cast<std::ptrdiff_t>(i); };
    std::vector<std::size_t> ends{0};
    for (std::size_t p = 0; p < parts; ++p)
        ends.push_back(partRange(n, parts, p).second);
    onThreads(parts, [&](std::size_t p) { std::sort(at(ends[p]), at(ends[p + 1]), less); });
    while (ends.size() > 2) {
        const std::size_t pairs = (ends.size() - 1) / 2;
        onThreads(pairs, [&](std::size_t q) {
            std::inplace_merge(at(ends[2 * q]), at(ends[2 * q + 1]), at(ends[2 * q + 2]), less);
        });
        std::vector<std::size_t> merged;
        for (std::size_t r = 0; r < ends.size(); r += 2)
            merged.push_back(ends[r]);
        if (merged.back() != n)
            merged.push_back(n);
        ends.swap(merged);
    }
}

// Moves the items of c so that position i takes the item at order[i]
// (order a permutation of c's positions), on up to `threads` threads, each
// item moved once.  The cycles of the permutation are cut into stretches
// walked at the same time by the threads: the first item of each stretch is
// put aside, each stretch then moves on a thread, its last position taking
// the item put aside at the start of the next.
template <typename Container, typename Index>
void permute(Container& c, const std::vector<Index>& order, std::size_t threads)
{
    const std::size_t n = order.size();
    if (threads <= 1 || n < 65536) {
        std::vector<bool> placed(n, false);
        for (std::size_t i = 0; i < n; ++i) {
            if (placed[i] || order[i] == i)
                continue;
            auto held = std::move(c[i]);
            std::size_t j = i;
            for (;;) {
                placed[j] = true;
                const std::size_t k = order[j];
                if (k == i) {
                    c[j] = std::move(held);
                    break;
                }
                c[j] = std::move(c[k]);
                j = k;
            }
        }
        return;
    }
    struct Stretch {
        std::uint32_t first, last, next; // next: the first of the stretch after
    };
    // A position is claimed by the thread that starts a stretch there or
    // walks on to it from its predecessor; the predecessor being unique, a
    // walk that meets a claimed position has met the first of a stretch.
    std::vector<std::atomic<bool>> claimed(n);
    std::vector<std::vector<Stretch>> found(threads);
    onThreads(threads, [&](std::size_t t) {
        const auto [from, to] = partRange(n, threads, t);
        for (std::size_t i = from; i < to; ++i) {
            if (order[i] == i || claimed[i].exchange(true, std::memory_order_relaxed))
                continue;
            std::uint32_t j = static_cast<std::uint32_t>(i);
            for (;;) {
                const auto k = static_cast<std::uint32_t>(order[j]);
                if (k == i || claimed[k].exchange(true, std::memory_order_relaxed))
                    break;
                j = k;
            }
            found[t].push_back({static_cast<std::uint32_t>(i), j, static_cast<std::uint32_t>(order[j])});
        }
    });
    std::vector<Stretch> stretches;
    for (auto& f : found)
        stretches.insert(stretches.end(), f.begin(), f.end());
    found = {};
    std::sort(stretches.begin(), stretches.end(),
              [](const Stretch& a, const Stretch& b) { return a.first < b.first; });
    using Item = std::remove_reference_t<decltype(c[0])>;
    std::vector<Item> held;
    held.reserve(stretches.size());
    for (const Stretch& s : stretches)
        held.push_back(std::move(c[s.first]));
    std::atomic<std::size_t> next{0};
    onThreads(threads, [&](std::size_t) {
        for (std::size_t s = next++; s < stretches.size(); s = next++) {
            const Stretch& r = stretches[s];
            for (std::uint32_t j = r.first; j != r.last;) {
                const auto k = static_cast<std::uint32_t>(order[j]);
                c[j] = std::move(c[k]);
                j = k;
            }
            const auto after = std::lower_bound(stretches.begin(), stretches.end(), r.next,
                                                [](const Stretch& a, std::uint32_t v) { return a.first < v; });
            c[r.last] = std::move(held[static_cast<std::size_t>(after - stretches.begin())]);
        }
    });
}

// Makes blocks [0, count) on up to `threads` threads, make(block, text)
// writing block's text, and hands each to take(text) on the calling thread
// in the order of the blocks.  At most `window` blocks are made ahead of
// the one taken next, so a long output never stands in memory whole.
template <typename Make, typename Take>
void inOrder(std::size_t count, std::size_t threads, const Make& make, const Take& take,
             std::size_t window = 0)
{
    if (threads <= 1 || count <= 1) {
        std::string text;
        for (std::size_t i = 0; i < count; ++i) {
            text.clear();
            make(i, text);
            take(text);
        }
        return;
    }
    if (window == 0)
        window = 4 * threads;
    struct Slot {
        std::string text;
        bool ready = false;
    };
    std::vector<Slot> slots(window);
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t next = 0;  // the next block to make
    std::size_t taken = 0; // blocks handed on
    // Takes the next block that fits the window and makes it; false when
    // none is left to make.
    auto makeOne = [&](std::unique_lock<std::mutex>& lock) {
        const std::size_t i = next++;
        lock.unlock();
        std::string text = std::move(slots[i % window].text);
        text.clear();
        make(i, text);
        lock.lock();
        slots[i % window].text = std::move(text);
        slots[i % window].ready = true;
        changed.notify_all();
    };
    auto worker = [&] {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [&] { return next >= count || next < taken + window; });
            if (next >= count)
                return;
            makeOne(lock);
        }
    };
    std::vector<std::thread> pool;
    try {
        for (std::size_t t = 1; t < threads; ++t)
            pool.emplace_back(worker);
    } catch (const std::system_error&) {
    }
    std::unique_lock lock(mutex);
    while (taken < count) {
        Slot& slot = slots[taken % window];
        if (slot.ready) {
            // Handed on outside the lock; the slot is not made again
            // before taken moves past it.
            std::string text = std::move(slot.text);
            slot.ready = false;
            lock.unlock();
            take(text);
            lock.lock();
            slot.text = std::move(text);
            ++taken;
            changed.notify_all();
        } else if (next < count && next < taken + window) {
            makeOne(lock);
        } else {
            changed.wait(lock);
        }
    }
    lock.unlock();
    for (std::thread& t : pool)
        t.join();
}

} // namespace util
