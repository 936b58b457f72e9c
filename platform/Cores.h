#pragma once
// How many cores this process may run on, for sizing its thread pools.

namespace platform {

// The CPUs in the calling thread's affinity mask (what taskset, cgroup
// cpusets and sched_setaffinity leave it), at least 1.  The machine's core
// count only where the mask cannot be read.
unsigned usableCores();

} // namespace platform
