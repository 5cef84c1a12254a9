// The cores of this process's affinity mask (taskset, a container's cpuset).
#include "roster/intake/Workers.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace roster {

int usableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    // hardware_concurrency() counts the whole machine whatever the mask.
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

} // namespace roster
