/*
 * Spreads numbered tasks over several threads, which share one atomic counter and each claim its
 * next index until the count is reached or the stop flag is seen. The calling thread works as well
 * and then joins the others.
 */
#include "roster/intake/Workers.h"

#include <algorithm>
#include <thread>
#include <vector>

namespace roster {

void forEachOnWorkers(std::size_t count, int jobs, const std::function<void(std::size_t)> &task,
                      const std::atomic<bool> *stop, const Progress &progress)
{
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> done{0};
    auto work = [&] {
        for (std::size_t i = next++; i < count && !(stop && *stop); i = next++) {
            task(i);
            if (progress)
                progress(++done, count);
        }
    };
    // The inner max keeps the upper bound at 1 when count is 0, because std::clamp needs low <=
    // high.
    const std::size_t threads =
        std::clamp<std::size_t>(jobs > 0 ? std::size_t(jobs) : std::size_t(usableCores()), 1,
                                std::max<std::size_t>(1, count));
    std::vector<std::thread> workers;
    for (std::size_t j = 1; j < threads; ++j)
        workers.emplace_back(work);
    work();
    for (std::thread &w : workers)
        w.join();
}

} // namespace roster
