// What a fuzz target does when an invariant breaks: say which line of which
// target, then abort, so libFuzzer keeps the input as a crash.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace fuzz {

[[noreturn]] inline void violated(const char *file, int line, const char *what)
{
    std::fprintf(stderr, "%s:%d: invariant violated: %s\n", file, line, what);
    std::abort();
}

} // namespace fuzz

#define CHECK(cond)                                                                                \
    do {                                                                                           \
        if (!(cond))                                                                               \
            ::fuzz::violated(__FILE_NAME__, __LINE__, #cond);                                      \
    } while (false)
