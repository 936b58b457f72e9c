/*
 * Posts each copy to the workers and hands the results back from the front of m_jobs. The workers
 * touch neither m_jobs nor m_bytes; m_mutex guards only done and m_waitingFor.
 */
#include "CopyQueue.h"

#include <algorithm>

namespace fileops {

CopyQueue::CopyQueue(Workers& workers, std::size_t maxFiles)
    : m_workers(workers), m_maxFiles(std::max<std::size_t>(1, maxFiles))
{
}

CopyQueue::~CopyQueue()
{
    // Each posted task uses this queue's mutex and condition variable, so none may outlive them.
    while (take(true)) {
    }
}

bool CopyQueue::full() const
{
    // Asked before a submit: at 255 MiB the queue still accepts a 1 GiB file, so m_bytes can
    // exceed kBytes.
    return m_jobs.size() >= m_maxFiles || (!m_jobs.empty() && m_bytes >= kBytes);
}

void CopyQueue::submit(std::unique_ptr<Job> job)
{
    auto slot = std::make_shared<Slot>();
    slot->job = std::move(job);
    m_bytes += slot->job->size;
    m_jobs.push_back(slot);
    m_workers.post([this, slot] {
        Job& j = *slot->job;
        j.staged = util::StageCopy(j.sourceFolder, j.sourceName, j.targetFolder, j.targetName, j.how, j.copy,
                                   j.failure, j.check);
        // Told under the lock: once the walk sees the copy done it may end
        // the queue, which this thread must not touch after.
        const std::lock_guard<std::mutex> lock(m_mutex);
        slot->done = true;
        if (m_waitingFor == slot.get())
            m_finished.notify_one();
    });
}

std::unique_ptr<CopyQueue::Job> CopyQueue::take(bool wait)
{
    if (m_jobs.empty())
        return nullptr;
    const std::shared_ptr<Slot> front = m_jobs.front();
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!front->done && !wait)
            return nullptr;
        m_waitingFor = front.get();
        m_finished.wait(lock, [&] { return front->done; });
        m_waitingFor = nullptr;
    }
    m_jobs.pop_front();
    m_bytes -= front->job->size;
    // done was seen under the lock, so the worker has finished with the job and it can be moved
    // out.
    return std::move(front->job);
}

void CopyQueue::abandon(const std::function<void(const std::string& name)>& givenUp)
{
    while (std::unique_ptr<Job> job = take(true))
        givenUp(job->name);
}

} // namespace fileops
