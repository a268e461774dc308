// HsLog: the layer's internal log line, written to the standard error stream (the system
// log of this platform). Header-only, so that every source file of the layer can use it.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

// Whether routine steps are logged too: the environment variable TONEVAULT_DEBUG is set and
// does not start with "0". Read at each call, so a test can turn it on and off.
inline bool HsTraceWanted()
{
    const char* flag = std::getenv("TONEVAULT_DEBUG");
    return flag != nullptr && flag[0] != '\0' && flag[0] != '0';
}

inline void HsLogLine(const char* fmt, va_list args)
{
    char line[1024];
    std::vsnprintf(line, sizeof line, fmt, args);
    // One write per line, so lines of different threads do not interleave.
    std::fprintf(stderr, "Tonevault: %s\n", line);
}

// Writes one line: "Tonevault: ", the formatted text and a line feed. OutputDebugString
// writes through here too, so every log line of the layer looks alike. Safe from any thread.
__attribute__((format(printf, 1, 2))) inline void HsLog(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    HsLogLine(fmt, args);
    va_end(args);
}

// An HsLog line for a routine step, written only while the debug trace is on.
__attribute__((format(printf, 1, 2))) inline void HsTrace(const char* fmt, ...)
{
    if (!HsTraceWanted())
        return;
    va_list args;
    va_start(args, fmt);
    HsLogLine(fmt, args);
    va_end(args);
}
