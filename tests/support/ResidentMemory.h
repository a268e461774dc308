// The resident memory of the running process, as the kernel counts it, for tests and
// benchmarks that report what a run holds.
#pragma once

#include <unistd.h>

#include <cstdio>

namespace tvtest {

// Megabytes resident now; 0 when /proc does not answer.
inline double ResidentMb()
{
    long pages = 0;
    long resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

}  // namespace tvtest
