#pragma once
// The copies of a command's walk in flight: each is staged on the workers
// (util::StageCopy: read, written, dated, not yet named) while the walk
// re-checks the next files, and handed back to the walk in the order it was
// asked for, so that the walk puts it in the write batch, counts it and
// tells of its failures exactly as if it had been staged at its turn.

#include "WriteBatch.h"
#include "Workers.h"

#include <util/FileCopy.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace fileops {

class CopyQueue {
public:
    // One copy: what is asked, what the workers made of it, and what the
    // walk keeps with it until it is handed back.
    struct Job {
        platform::Folder sourceFolder;
        std::string sourceName;
        platform::Folder targetFolder;
        std::string targetName;
        util::CopyTarget how = util::CopyTarget::CreateNew;
        util::SourceCheck check;
        std::int64_t size = 0; // as the scan saw the source

        bool staged = false; // else failure tells why
        util::StagedCopy copy;
        util::CopyFailure failure;

        std::string name; // as the list shows it
        WriteBatch::StillCompared still;
    };

    // At most maxFiles copies in flight (each holds an open file).
    CopyQueue(Workers& workers, std::size_t maxFiles);
    // Waits for the copies still being staged; those never handed back are
    // dropped, leaving nothing behind.
    ~CopyQueue();
    CopyQueue(const CopyQueue&) = delete;
    CopyQueue& operator=(const CopyQueue&) = delete;

    void submit(std::unique_ptr<Job> job);
    bool empty() const { return m_jobs.empty(); }
    // As many copies are in flight as a walk should have: the next one
    // waits until the oldest is handed back.
    bool full() const;
    // The oldest copy once it is staged (or failed): with wait, after
    // waiting for it; without, null while it is still being staged.  Null
    // when the queue is empty.
    std::unique_ptr<Job> take(bool wait);
    // Waits for every copy in flight and drops them all, calling given up
    // with each one's name, oldest first.
    void abandon(const std::function<void(const std::string& name)>& givenUp);

    // In flight at most this many bytes (bytes not yet on the device are
    // bounded as a write batch's group).
    static constexpr std::int64_t kBytes = std::int64_t(256) << 20;

private:
    struct Slot {
        std::unique_ptr<Job> job;
        bool done = false;
    };
    Workers& m_workers;
    std::deque<std::shared_ptr<Slot>> m_jobs;
    std::size_t m_maxFiles;
    std::int64_t m_bytes = 0;
    std::mutex m_mutex;
    const Slot* m_waitingFor = nullptr; // the copy the walk waits for, woken only by it
    std::condition_variable m_finished;
};

} // namespace fileops
