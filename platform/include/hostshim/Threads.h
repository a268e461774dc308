// Worker threads with message queues, recursive critical sections and events.
// Everything here is safe to call from any thread.
#pragma once

#include "hostshim/Arrays.h"
#include "hostshim/Geometry.h"
#include "hostshim/Types.h"

struct tagMSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    uint64_t time;
    tagPOINT pt;
};
using MSG = tagMSG;

// The quit message of thread queues.
constexpr UINT WM_QUIT = 283;

struct HsThread;  // the running thread behind a CWinThread
struct HsRecursiveLock;

class HS_API CWinThread {
public:
    CWinThread();
    virtual ~CWinThread();

    int CreateThread(DWORD flags, UINT stackSize, void* security);
    int SetThreadPriority(int priority);
    int PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam);

    // Internal: the thread running this object (null before start and once the
    // thread function has returned), the queue and its lock.
    HsThread* m_thread = nullptr;
    CPtrArray m_queue;
    HsRecursiveLock* m_queueLock = nullptr;
};

using AFX_THREADPROC = UINT (*)(void*);

class HS_API CSimpleWinThread : public CWinThread {
public:
    CSimpleWinThread(AFX_THREADPROC function, void* argument);
    bool CreateThread();
    static void Run(CSimpleWinThread* thread);

    AFX_THREADPROC m_function;
    void* m_argument;
};

// Thread identity, compared only for equality.
using HsThreadId = HsThread*;

HS_API CWinThread* AfxBeginThread(AFX_THREADPROC function, void* argument, int priority = 0,
                                  UINT stackSize = 0, DWORD flags = 0, void* security = nullptr);
// As AfxBeginThread, on a thread kept from an earlier such call when one waits idle: for short
// jobs started often, where starting an OS thread would cost more than the job.
HS_API CWinThread* HsBeginPooledThread(AFX_THREADPROC function, void* argument);
// While one lives, the kept threads that this thread starts are woken together at its end,
// rather than one by one: each early one would take the pool's lock from the next start.
class HS_API HsPooledThreadGroup {
public:
    HsPooledThreadGroup();
    ~HsPooledThreadGroup();
    HsPooledThreadGroup(const HsPooledThreadGroup&) = delete;
    HsPooledThreadGroup& operator=(const HsPooledThreadGroup&) = delete;
};
HS_API BOOL GetMessage(MSG* msg, HWND window, UINT first, UINT last);
HS_API BOOL TerminateThread(HsThreadId thread, DWORD exitCode);
HS_API void WaitForThreadExit(CWinThread* thread);
// For the process's end: the threads whose function has ended go now, rather than after the
// time their objects are kept; returns once they have (at most two seconds). A thread still
// exiting while the process ends races whatever inspects every thread then.
HS_API void HsLetEndedThreadsGo();
HS_API void RemoveCWinThreadFromList(CWinThread* thread);
HS_API void RemoveThreadFromList(HsThreadId thread);
HS_API CWinThread* GetThreadFromList(HsThreadId thread);
HS_API void Sleep(DWORD milliseconds);
HS_API void SetMainThread();
HS_API bool IsMainThread();
HS_API HsThreadId GetMainThread();
HS_API HsThreadId GetCurrentThread();
HS_API HsThreadId GetCurrentThreadId();
// The number of thread objects in the thread list (for diagnostics and tests).
HS_API int GetThreadListCount();

struct tagCRITICAL_SECTION {
    HsRecursiveLock* lock;
};
using CRITICAL_SECTION = tagCRITICAL_SECTION;

HS_API void InitializeCriticalSection(CRITICAL_SECTION* cs);
HS_API void EnterCriticalSection(CRITICAL_SECTION* cs);
HS_API void LeaveCriticalSection(CRITICAL_SECTION* cs);
HS_API void DeleteCriticalSection(CRITICAL_SECTION* cs);

// Events: a zero initial state gives a signalled event; waits never reset an event.
HS_API HANDLE CreateEvent(void* security, BOOL manualReset, BOOL initialState, const char* name);
HS_API BOOL SetEvent(HANDLE event);
HS_API BOOL ResetEvent(HANDLE event);
// 0 when signalled, 258 on time-out; INFINITE waits without a deadline.
HS_API DWORD WaitForSingleObject(HANDLE event, DWORD milliseconds);
HS_API BOOL DeleteEvent(HANDLE event);

// Scoped holder for a critical section.
class HsCriticalLock {
public:
    explicit HsCriticalLock(CRITICAL_SECTION* cs) : m_cs(cs) { EnterCriticalSection(m_cs); }
    ~HsCriticalLock() { LeaveCriticalSection(m_cs); }
    HsCriticalLock(const HsCriticalLock&) = delete;
    HsCriticalLock& operator=(const HsCriticalLock&) = delete;

private:
    CRITICAL_SECTION* m_cs;
};
