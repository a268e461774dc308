// The main thread's queue of window messages, a source on the default GLib main context
// that GTK shares, so posted messages also run inside modal loops.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "hostshim/App.h"
#include "hostshim/PostOwned.h"
#include "hostshim/Types.h"

class CWnd;

// A window message carried to the main thread. The queue and a waiting sender each hold a
// reference; view holds a view reference from queuing until the delivery check.
struct HsWinMessage {
    CWnd* target = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    LRESULT result = 0;  // 0 until delivered, and for a dropped message
    HWND view = nullptr; // the target's view when the message was sent
    // Frees what the arguments own when the message is dropped; null when they own nothing.
    HsPostRelease release = nullptr;

    // Set, under lock, once the main thread has run or dropped the message.
    bool done = false;
    std::mutex lock;
    std::condition_variable ran;
};

// Queues the message behind those already queued and wakes the main thread; never runs it
// here. False when it cannot be queued. Safe from any thread.
bool HsMainQueuePost(std::shared_ptr<HsWinMessage> message);
// Queues the message and waits, with no time-out, until the main thread has run it; returns
// its result. Never call on the main thread, which would wait for itself.
LRESULT HsMainQueueSend(std::shared_ptr<HsWinMessage> message);
// Runs one queued message on the main thread: the delivery check, then WindowProc. Defined
// with the window objects; releases the message's view reference.
void HsDeliverWinMessage(HsWinMessage& message);

// Runs the default main context without blocking until done() holds or timeoutMs pass;
// returns done(). Main thread only.
HS_API bool HsRunMainLoopUntil(const std::function<bool()>& done, int timeoutMs);

// HsInitGtk is public (hostshim/App.h).
