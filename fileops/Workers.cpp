/*
 * Runs queued tasks on threads started as the backlog grows; one mutex guards the queue, the idle
 * count and the stop flag. post() feeds work(), and the destructor lets the queue drain before the
 * threads end. forEach() posts helpers that draw indices from a counter shared with the caller,
 * which then waits for the calls still running.
 */
#include "Workers.h"

#include <platform/Cores.h>

#include <algorithm>
#include <atomic>
#include <memory>

namespace fileops {

Workers::Workers(unsigned threads) : m_threadCount(threads) {}

Workers::~Workers()
{
    {
        // Without the lock, a thread about to wait could miss the notification and sleep on, and
        // join would never return.
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_queued.notify_all();
    for (std::thread& t : m_threads)
        t.join();
}

unsigned Workers::forThisProcess()
{
    const unsigned cores = platform::usableCores();
    return cores <= 1 ? 0 : std::min(cores, kMaxThreads);
}

void Workers::post(std::function<void()> task)
{
    if (m_threadCount == 0) {
        task();
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_tasks.push_back(std::move(task));
        // A notified thread counts as idle until it wakes, so idle threads are weighed against the
        // backlog: one idle and two tasks queued starts another.
        if (m_idle < m_tasks.size() && m_threads.size() < m_threadCount)
            m_threads.emplace_back([this] { work(); });
    }
    m_queued.notify_one();
}

void Workers::work()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        ++m_idle;
        m_queued.wait(lock, [this] { return m_stop || !m_tasks.empty(); });
        --m_idle;
        if (m_tasks.empty())
            return; // stopped with nothing left
        std::function<void()> task = std::move(m_tasks.front());
        m_tasks.pop_front();
        // Unlocked, so that a task may itself post.
        lock.unlock();
        task();
        lock.lock();
    }
}

void Workers::forEach(std::size_t n, const std::function<void(std::size_t)>& fn)
{
    if (n == 0)
        return;
    if (m_threadCount == 0 || n == 1) {
        for (std::size_t i = 0; i < n; ++i)
            fn(i);
        return;
    }
    // The indices are taken one at a time by whoever is free.  A helper that
    // starts after every index was taken finds nothing to do and never
    // touches fn, which may be gone by then: the state outlives the call.
    struct State {
        std::atomic<std::size_t> next{0};
        std::size_t count = 0;
        const std::function<void(std::size_t)>* fn = nullptr;
        std::mutex mutex;
        std::condition_variable finished;
        std::size_t done = 0;
    };
    auto state = std::make_shared<State>();
    state->count = n;
    state->fn = &fn;
    auto run = [](State& s) {
        std::size_t ran = 0;
        for (std::size_t i; (i = s.next.fetch_add(1, std::memory_order_relaxed)) < s.count; ++ran)
            (*s.fn)(i);
        if (ran == 0)
            return;
        // The mutex also makes what fn wrote visible to the waiting caller; the relaxed counter
        // would not.
        const std::lock_guard<std::mutex> lock(s.mutex);
        s.done += ran;
        if (s.done == s.count)
            s.finished.notify_all();
    };
    const std::size_t helpers = std::min<std::size_t>(m_threadCount, n - 1);
    for (std::size_t k = 0; k < helpers; ++k)
        post([state, run] { run(*state); });
    // Taking part here lets the call finish even when every pool thread is busy, as when a task
    // itself calls forEach.
    run(*state);
    std::unique_lock<std::mutex> lock(state->mutex);
    state->finished.wait(lock, [&] { return state->done == state->count; });
}

} // namespace fileops
