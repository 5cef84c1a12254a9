// Build-time work spread over the cores this process may use: the sealing
// and the proof each cost one key derivation per item, so both hand their
// items out one at a time to a thread per core.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>

namespace roster {

// Told after each item, from the thread that did it, how many items are done
// of how many: it must be safe to call from several threads at once.
using Progress = std::function<void(std::size_t done, std::size_t total)>;

// The cores this process may run on: its affinity mask, so that under
// taskset or a container's quota the work uses what it really has.
int usableCores();

// Calls task(i) once for every i below count, on `jobs` threads (0 for
// usableCores(), never more than count), the calling thread among them;
// each thread takes the next i. Once `stop` is set no further item starts.
void forEachOnWorkers(std::size_t count, int jobs, const std::function<void(std::size_t)> &task,
                      const std::atomic<bool> *stop = nullptr, const Progress &progress = {});

} // namespace roster
