// The parts of the open file that are the same on every system: the
// file-call hook, the ownership of a descriptor, and the queue of reads.

#include "FileSystem.h"
#include "SystemFile.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <random>

namespace platform {

namespace {

FileOpHook& hookSlot()
{
    // Built at the first call, so code that runs during static initialisation finds it ready.
    static FileOpHook hook;
    return hook;
}

// A command's copies run on several threads: the hook hears one call at a
// time, so a test's hook may count and record without locks of its own.
// Recursive, for a hook that makes file calls itself.
std::recursive_mutex& hookLock()
{
    static std::recursive_mutex lock;
    return lock;
}

// Tells whether hookSlot holds a hook, so that file calls without one need not take the lock.
std::atomic<bool>& hookSet()
{
    static std::atomic<bool> set{false};
    return set;
}

} // namespace

int native::readHook(std::string_view path, std::size_t size, std::int64_t offset)
{
    FileOpEvent e(FileOp::Read, path);
    e.offset = offset;
    e.length = size;
    return runFileOpHook(e);
}

int native::writeHook(std::string_view path, const void* data, std::size_t size, std::int64_t offset)
{
    FileOpEvent e(FileOp::Write, path);
    e.offset = offset;
    e.length = size;
    e.data = static_cast<const unsigned char*>(data);
    return runFileOpHook(e);
}

int native::copyRangeHook(std::string_view path, std::string_view from, std::size_t size)
{
    FileOpEvent e(FileOp::CopyRange, path);
    e.length = size;
    e.target = from;
    return runFileOpHook(e);
}

std::string native::randomName(std::string_view prefix, std::string_view suffix, std::string_view letters,
                               std::uint64_t processId)
{
    // Seeded at the thread's first call; a processId passed later on the same thread changes
    // nothing.
    thread_local std::mt19937_64 random(
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^ processId);
    std::string name(prefix);
    std::uint64_t bits = random();
    // Each round takes one base-letters.size() digit off a single draw. With 62 letters six rounds
    // use up about 36 of the 64 bits, so one draw is enough. letters must not be empty, since its
    // size is the divisor.
    for (int k = 0; k < 6; ++k, bits /= letters.size())
        name += letters[bits % letters.size()];
    name += suffix;
    return name;
}

int runFileOpHook(const FileOpEvent& event)
{
    if (!hookSet().load(std::memory_order_acquire))
        return 0;
    const std::lock_guard<std::recursive_mutex> held(hookLock());
    const FileOpHook& hook = hookSlot();
    // Tested again, since the hook may have been taken away between the flag's load and the lock.
    return hook ? hook(event) : 0;
}

int runFileOpHook(FileOp op, std::string_view path, std::string_view target)
{
    FileOpEvent e(op, path);
    e.target = target;
    return runFileOpHook(e);
}

FileOpHook setFileOpHook(FileOpHook hook)
{
    const std::lock_guard<std::recursive_mutex> held(hookLock());
    FileOpHook previous = std::move(hookSlot());
    hookSlot() = std::move(hook);
    // Stored while the lock is held, so flag and slot change together for whoever holds it; an
    // empty hook turns the flag off.
    hookSet().store(static_cast<bool>(hookSlot()), std::memory_order_release);
    return previous;
}

// The File owns fd from here on and closes it when destroyed.
File File::adopt(int fd, std::string path)
{
    File f;
    f.m_fd = fd;
    f.m_path = std::move(path);
    return f;
}

File::File(File&& other) noexcept : m_fd(other.m_fd), m_direct(other.m_direct), m_path(std::move(other.m_path))
{
    // Leaves the source without a descriptor, so that its destructor does not close the one moved
    // here.
    other.m_fd = -1;
}

File& File::operator=(File&& other) noexcept
{
    // Without this test a self-move would close the descriptor and then lose it.
    if (this != &other) {
        if (m_fd >= 0)
            native::closeDescriptor(m_fd);
        m_fd = other.m_fd;
        m_direct = other.m_direct;
        m_path = std::move(other.m_path);
        other.m_fd = -1;
    }
    return *this;
}

File::~File()
{
    if (m_fd >= 0)
        native::closeDescriptor(m_fd);
}

std::int64_t File::readAt(void* buffer, std::size_t size, std::int64_t offset)
{
    // An error from the hook comes back negated, like a real one, and the file is not read.
    if (int err = native::readHook(m_path, size, offset))
        return -err;
    return native::readAtDescriptor(m_fd, m_direct, buffer, size, offset);
}

// One read, shared by the caller's ticket and the queue. It copies the descriptor's number, not
// its ownership, so the File must stay open and the buffer alive until the read is done.
struct ReadQueue::Job {
    int fd;
    bool direct;
    void* buffer;
    std::size_t size;
    std::int64_t offset;
    std::int64_t result = 0;
    bool done = false;
};

// Threads leave work() only once no job is left, so reads already queued are still carried out
// before the joins return.
ReadQueue::~ReadQueue()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_queued.notify_all();
    for (std::thread& t : m_threads)
        t.join();
}

ReadQueue::Ticket ReadQueue::start(File& file, void* buffer, std::size_t size, std::int64_t offset)
{
    auto job = std::make_shared<Job>(Job{file.m_fd, file.m_direct, buffer, size, offset});
    // Runs on the caller's thread, before anything is queued. A failure gives a finished ticket,
    // so wait returns the error without any thread being involved.
    if (int err = native::readHook(file.m_path, size, offset)) {
        job->result = -err;
        job->done = true;
        return job;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // With one idle thread and two queued jobs, 2 > 1 starts another thread, up to
        // m_threadCount. The new thread blocks on m_mutex until this block ends.
        m_jobs.push_back(job);
        // A thread more only while every thread has a read to do.
        if (m_jobs.size() > m_idle && m_threads.size() < m_threadCount)
            m_threads.emplace_back(&ReadQueue::work, this);
    }
    m_queued.notify_one();
    return job;
}

// Hands over the result once and empties the ticket; a second wait on it returns 0 at once.
std::int64_t ReadQueue::wait(Ticket& ticket)
{
    if (!ticket)
        return 0;
    std::unique_lock<std::mutex> lock(m_mutex);
    m_finished.wait(lock, [&] { return ticket->done; });
    const std::int64_t result = ticket->result;
    ticket.reset();
    return result;
}

void ReadQueue::work()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        ++m_idle;
        m_queued.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
        --m_idle;
        // The wait ended with no job, so m_stop must be set.
        if (m_jobs.empty())
            return;
        Ticket job = std::move(m_jobs.front());
        m_jobs.pop_front();
        // The read runs unlocked, so that other threads can queue, read and collect meanwhile.
        lock.unlock();
        const std::int64_t result = native::readAtDescriptor(job->fd, job->direct, job->buffer, job->size, job->offset);
        lock.lock();
        job->result = result;
        job->done = true;
        // Waiters share one condition but wait for different tickets; waking just one could wake
        // the wrong one.
        m_finished.notify_all();
    }
}

} // namespace platform
