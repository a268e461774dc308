/*
 * Formats two integers into a line of at most 199 characters; faults always go out, steps depend
 * on the trace switch.
 */
#include "midi/MidiTrace.h"

#include <cstdio>

#include "hostshim/Wnd.h"

void TraceFault(const char* format, int a, int b)
{
    char line[200];
    std::snprintf(line, sizeof line, format, a, b);
    OutputDebugString(line);
}

void TraceStep(const char* format, int a, int b)
{
    if (!HsDebugTraceOn())
        return;
    char line[200];
    std::snprintf(line, sizeof line, format, a, b);
    HsDebugTrace(line);
}
