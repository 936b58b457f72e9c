#include "Cores.h"

#include <bit>
#include <thread>

#include <windows.h>

namespace platform {

unsigned usableCores()
{
    // The process's affinity mask covers its processor group (up to 64).
    DWORD_PTR process = 0, system = 0;
    if (::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system) && process != 0)
        return static_cast<unsigned>(std::popcount(static_cast<std::uint64_t>(process)));
    const unsigned hw = std::thread::hardware_concurrency();
    return hw > 0 ? hw : 1u;
}

} // namespace platform
