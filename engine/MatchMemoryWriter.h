#pragma once
// Writes memories of matched files on a thread of its own, so that the
// window never waits for the disk after a pass; writes are done one at a
// time, in the order they were posted.

#include "MatchMemory.h"

#include <mutex>
#include <string>
#include <thread>

namespace engine
{

class MatchMemoryWriter
{
public:
    MatchMemoryWriter() = default;
    // Waits for the write in progress: a memory once posted is written.
    ~MatchMemoryWriter();
    MatchMemoryWriter(const MatchMemoryWriter&) = delete;
    MatchMemoryWriter& operator=(const MatchMemoryWriter&) = delete;

    // Starts writing memory, once the write before it has ended.
    void post(MatchMemory memory);
    // Waits until every posted memory is written (before one is read again).
    void wait();
    // What went wrong in the writes since the last call ("" when nothing
    // did), for the status bar.
    std::string takeError();

private:
    std::thread m_thread;
    std::mutex m_mutex;
    std::string m_error;
};

} // namespace engine
