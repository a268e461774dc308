// Writing files as on a full disk: while `body` runs, a file may grow to `bytes` bytes only and a
// write past that fails (the signal such a write raises is ignored meanwhile).
#pragma once

#include <sys/resource.h>

#include <csignal>

namespace tvtest {

template <typename Body>
void WithFileSizeLimit(rlim_t bytes, Body&& body)
{
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &small);
    body();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldSignal);
}

}  // namespace tvtest
