// Trace lines of the MIDI layer.
#pragma once

// A fault worth a line on standard error (a lost message, a thread that would not stop).
void TraceFault(const char* format, int a, int b = 0);

// A routine step (a send to a port the user left closed): only with the debug trace on.
void TraceStep(const char* format, int a, int b = 0);
