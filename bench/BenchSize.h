#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Each program here measures at the sizes its goals are stated for. With TRELVANE_BENCH_SMOKE=1
// in its environment it runs a handful of items instead, in a second or two, and still exits
// non-zero when its work was not done: the test suite runs every program so, so that none
// breaks unseen. The figures of such a run mean nothing.
inline bool smokeRun()
{
    const char* value = std::getenv("TRELVANE_BENCH_SMOKE");
    return value && std::strcmp(value, "1") == 0;
}

// `full`, or `smoke` on a smoke run. Read from the environment, so it may size constants at
// namespace scope.
template <typename T>
T benchSize(T full, T smoke)
{
    return smokeRun() ? smoke : full;
}

// Says why nothing was measured, in the words the test suite reports as a skipped test; the
// exit status of such a run.
inline int benchSkipped(const char* why)
{
    std::printf("[  SKIPPED ] %s\n", why);
    std::fflush(stdout);
    return 0;
}
