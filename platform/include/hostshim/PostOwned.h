// Posting a message whose arguments own data that its handler takes over.
#pragma once

#include "hostshim/Types.h"

class CWnd;

// Frees what a posted message's arguments own.
using HsPostRelease = void (*)(WPARAM wParam, LPARAM lParam);

// CWnd::PostMessage for a message whose arguments own data its handler takes over: when the
// message is never handled (it cannot be queued, or its window is gone by the time the main
// thread gets to it), release frees that data, on the posting thread or on the main thread.
// Either way the caller gives the data up with this call. 1, or 0 when it was not queued.
// Safe from any thread.
HS_API BOOL PostOwnedMessage(CWnd* window, UINT message, WPARAM wParam, LPARAM lParam, HsPostRelease release);
