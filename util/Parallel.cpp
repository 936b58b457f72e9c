/*
 * Bounds a job's parts by usable cores and item count.
 */
#include "Parallel.h"

#include <platform/Cores.h>

namespace util {

std::size_t partsFor(std::size_t n, std::size_t minPart, std::size_t limit)
{
    std::size_t parts = platform::usableCores();
    if (limit != 0)
        parts = std::min(parts, limit);
    // Rounds down: 40 items at minPart 16 allow 2 parts; 0 items still give 1.
    return std::max<std::size_t>(1, std::min(parts, n / std::max<std::size_t>(minPart, 1)));
}

} // namespace util
