// The cores of this process's affinity mask (start /affinity, a job object).
#include "roster/intake/Workers.h"

#include <windows.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <thread>

namespace roster {

int usableCores()
{
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    // hardware_concurrency() counts the whole machine whatever the mask.
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0)
        return std::popcount(std::uint64_t(process));
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

} // namespace roster
