// Window timers on the default GLib main context, so they also tick inside modal loops.
#pragma once

#include "hostshim/Types.h"

class CWnd;

// Stops every timer of the window and empties its three timer lists.
void HsKillAllTimers(CWnd* wnd);
// A frame without a view keeps its timers on a holder of its own while registered here.
void HsAddFrameTimerHolder(CWnd* frame);
void HsRemoveFrameTimerHolder(CWnd* frame);
// Lets tests see every timer tick, before its window gets it; null stops that. Main thread.
using HsTimerTickWatch = void (*)(CWnd* window, UINT_PTR id, void* context);
HS_API void HsSetTimerTickWatch(HsTimerTickWatch watch, void* context);
