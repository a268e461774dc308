// HsLog: the layer's internal log line, written to the standard error stream (the system
// log of this platform). Header-only, so that every source file of the layer can use it.
#pragma once

#include <cstdarg>
#include <cstdio>

// Writes one line: "Tonevault: ", the formatted text and a line feed. OutputDebugString
// writes through here too, so every log line of the layer looks alike. Safe from any thread.
__attribute__((format(printf, 1, 2))) inline void HsLog(const char* fmt, ...)
{
    char line[1024];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(line, sizeof line, fmt, args);
    va_end(args);
    // One write per line, so lines of different threads do not interleave.
    std::fprintf(stderr, "Tonevault: %s\n", line);
}
