#pragma once
// The threads one command shares out its file calls to: the copies staged
// while its walk goes on, and the naming and removing of a group's files.
// A thread starts when a task finds none idle, up to the count given; all
// of them end with the pool, after the tasks already queued.  With a count
// of 0 every task runs at once on the caller's thread.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace fileops {

class Workers {
public:
    explicit Workers(unsigned threads);
    ~Workers();
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    // The threads a command should use on this machine: the cores this
    // process may run on, at most kMaxThreads (more only wait longer for
    // the same folder and file-system locks); 0 where it may use one core.
    static unsigned forThisProcess();
    static constexpr unsigned kMaxThreads = 4;

    unsigned threads() const { return m_threadCount; }
    // Queues a task, run in the order queued.
    void post(std::function<void()> task);
    // Calls fn for each index below n, on the pool's threads and the
    // caller's, and returns when every call has returned.  Threads busy with
    // tasks queued before join in when they are free.
    void forEach(std::size_t n, const std::function<void(std::size_t)>& fn);

private:
    void work();
    unsigned m_threadCount;
    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_queued;
    std::deque<std::function<void()>> m_tasks;
    std::size_t m_idle = 0;
    bool m_stop = false;
};

} // namespace fileops
