/*
 * Counts the CPUs this process may run on by its affinity mask, or the machine's CPUs when the
 * mask cannot be had, and gives at least 1.
 */
#include "Cores.h"

#include <cerrno>

#include <sched.h>

#include <thread>

namespace platform {

unsigned usableCores()
{
    // A mask larger than cpu_set_t's 1,024 CPUs is asked for until it fits.
    for (int cpus = CPU_SETSIZE; cpus <= (1 << 20); cpus *= 2) {
        cpu_set_t* set = CPU_ALLOC(cpus);
        if (!set)
            break;
        const std::size_t size = CPU_ALLOC_SIZE(cpus);
        CPU_ZERO_S(size, set);
        if (::sched_getaffinity(0, size, set) == 0) {
            const int count = CPU_COUNT_S(size, set);
            CPU_FREE(set);
            return count > 0 ? static_cast<unsigned>(count) : 1u;
        }
        CPU_FREE(set);
        // EINVAL means a mask too small for the kernel: 1,024 CPUs become 2,048, then 4,096.
        if (errno != EINVAL)
            break;
    }
    const unsigned hw = std::thread::hardware_concurrency();
    return hw > 0 ? hw : 1u;
}

} // namespace platform
