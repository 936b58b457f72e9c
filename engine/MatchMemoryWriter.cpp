/*
 * Gives each memory a fresh thread after joining the one before, so at most one write runs at a
 * time; the text of a failure stays in m_error until takeError collects it.
 */
#include "MatchMemoryWriter.h"

#include <util/StrUtil.h>

#include <cstring>
#include <utility>

namespace engine
{

MatchMemoryWriter::~MatchMemoryWriter()
{
    wait();
}

void MatchMemoryWriter::post(MatchMemory memory)
{
    wait();
    // Assigning to a thread that is still joinable would terminate the program.
    m_thread = std::thread([this, memory = std::move(memory)] {
        if (const int e = writeMatchMemory(memory)) {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_error = util::cat(
                {"The memory of matched files could not be written: ", std::strerror(e), "."});
        }
    });
}

void MatchMemoryWriter::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

std::string MatchMemoryWriter::takeError()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return std::exchange(m_error, std::string());
}

} // namespace engine
