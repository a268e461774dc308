// Worker threads with message queues, critical sections and events over the C++ standard
// library. Thread identity is a per-thread HsThread record, compared by address.
#include "hostshim/Threads.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "private/ThreadsImpl.h"

namespace {

using Clock = std::chrono::steady_clock;

// Identity of threads the layer did not start (the main thread, library callers).
thread_local std::unique_ptr<HsThread> g_foreignIdentity;
// The identity of the current thread: a started worker's record, or the foreign one.
thread_local HsThread* g_currentIdentity = nullptr;

std::atomic<HsThread*> g_mainThread{nullptr};

// The running thread objects in start order, and their lock.
HsRecursiveLock& ThreadListLock()
{
    static HsRecursiveLock* lock = new HsRecursiveLock;  // outlives exiting threads
    return *lock;
}
CPtrArray& ThreadList()
{
    static CPtrArray* list = new CPtrArray;
    return *list;
}

struct HsEvent {
    std::mutex mutex;
    std::condition_variable changed;
    bool unsignalled = false;
    bool manualReset = false;
    std::string name;
};

}  // namespace

HsThreadId GetCurrentThread()
{
    if (g_currentIdentity == nullptr) {
        g_foreignIdentity = std::make_unique<HsThread>();
        g_currentIdentity = g_foreignIdentity.get();
    }
    return g_currentIdentity;
}

HsThreadId GetCurrentThreadId() { return GetCurrentThread(); }

void SetMainThread()
{
    HsThread* expected = nullptr;
    g_mainThread.compare_exchange_strong(expected, GetCurrentThread());
}

HsThreadId GetMainThread() { return g_mainThread.load(); }

bool IsMainThread() { return g_mainThread.load() == GetCurrentThread(); }

void Sleep(DWORD milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

CWinThread::CWinThread() : m_queueLock(new HsRecursiveLock) {}

CWinThread::~CWinThread()
{
    {
        std::lock_guard<std::recursive_mutex> hold(m_queueLock->mutex);
        for (void* record : m_queue)
            delete static_cast<MSG*>(record);
        m_queue.RemoveAll();
    }
    delete m_queueLock;
}

int CWinThread::CreateThread(DWORD, UINT, void*) { return 0; }

int CWinThread::SetThreadPriority(int priority)
{
    if (m_thread != nullptr)
        m_thread->priority = (priority + 16) * 0.03125;
    return 1;
}

double HsThreadPriority(const CWinThread* thread)
{
    return thread->m_thread != nullptr ? thread->m_thread->priority.load() : 0.0;
}

int CWinThread::PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* record = new MSG{nullptr, message, wParam, lParam, 0, {0, 0}};
    std::lock_guard<std::recursive_mutex> hold(m_queueLock->mutex);
    m_queue.Add(record);
    m_queueLock->posted.notify_all();
    return 1;
}

CSimpleWinThread::CSimpleWinThread(AFX_THREADPROC function, void* argument)
    : m_function(function), m_argument(argument)
{
}

bool CSimpleWinThread::CreateThread()
{
    std::lock_guard<std::recursive_mutex> hold(ThreadListLock().mutex);
    auto* identity = new HsThread;
    m_thread = identity;
    try {
        std::thread worker([this] { Run(this); });
        worker.detach();
    } catch (...) {
        m_thread = nullptr;
        delete identity;
        return false;
    }
    // Appended under the list lock the new thread's first GetMessage also takes, so it
    // always finds itself.
    ThreadList().Add(this);
    return true;
}

namespace {

// How long a thread object outlives its function: whoever waits in WaitForThreadExit has let
// go of it well before.
constexpr auto kKeptAfterEnd = std::chrono::milliseconds(500);

// Runs the thread object's function on the calling thread, under the object's identity, and
// takes the object off the thread list; the identity it ran under is returned.
HsThread* RunFunction(CSimpleWinThread* thread)
{
    HsThread* identity = thread->m_thread;
    g_currentIdentity = identity;
    thread->m_function(thread->m_argument);
    RemoveCWinThreadFromList(thread);
    g_currentIdentity = nullptr;
    return identity;
}

// The thread object's running thread, which its own thread clears at its end while another
// waits for that (WaitForThreadExit).
std::atomic_ref<HsThread*> RunningThread(CWinThread* thread)
{
    return std::atomic_ref<HsThread*>(thread->m_thread);
}

// Who waits in WaitForThreadExit, by thread object: an ended object is deleted only once none
// does, however late a waiter's last look at it came.
struct Waiters {
    std::mutex lock;
    std::condition_variable done;
    std::unordered_map<const CWinThread*, int> count;
};
Waiters& TheWaiters()
{
    static auto* waiters = new Waiters;  // outlives exiting threads
    return *waiters;
}

void DeleteEnded(CSimpleWinThread* thread, HsThread* identity)
{
    Waiters& waiters = TheWaiters();
    {
        std::unique_lock<std::mutex> hold(waiters.lock);
        waiters.done.wait(hold, [&] { return waiters.count.count(thread) == 0; });
    }
    delete thread;
    delete identity;
}

// Ends the waits for the thread object (WaitForThreadExit).
void MarkEnded(CSimpleWinThread* thread, HsThread* identity)
{
    identity->finished = true;
    RunningThread(thread).store(nullptr);
}

// Threads that stay after their function and wait for the next one (HsBeginPooledThread):
// starting an OS thread costs far more than a short job on it.
class ThreadPool {
public:
    static ThreadPool& Get()
    {
        static ThreadPool* pool = new ThreadPool;  // outlives exiting threads
        return *pool;
    }

    bool Start(CSimpleWinThread* thread)
    {
        std::vector<Ended> expired;
        bool wake = false;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            TakeExpired(expired);
            m_jobs.push_back(thread);
            wake = m_jobs.size() <= m_idle;
            if (!wake) {
                try {
                    std::thread([this] { Park(); }).detach();
                } catch (...) {
                    m_jobs.pop_back();
                    return false;
                }
            }
        }
        // Woken once the lock is free, so that the thread does not wake only to wait for it;
        // in a group, once all its jobs are queued.
        if (wake && t_groups > 0)
            ++t_heldWakes;
        else if (wake)
            m_work.notify_one();
        Delete(expired);
        return true;
    }

    // The wakes held back for the group that ends: one thread is woken, and each thread that
    // takes a job wakes the next while jobs wait. Waking them all at once would hold up the
    // starter for as long as the wakes of every thread take.
    void WakeHeld()
    {
        if (std::exchange(t_heldWakes, 0) > 0)
            m_work.notify_one();
    }

    static inline thread_local int t_groups = 0;
    static inline thread_local size_t t_heldWakes = 0;

private:
    struct Ended {
        Clock::time_point until;
        CSimpleWinThread* thread;
        HsThread* identity;
    };

    // A parked thread leaves after this long without a job.
    static constexpr auto kIdleEnd = std::chrono::seconds(30);

    void Park()
    {
        std::unique_lock<std::mutex> hold(m_lock);
        ++m_idle;
        for (;;) {
            const Clock::time_point idleEnd = Clock::now() + kIdleEnd;
            while (m_jobs.empty()) {
                const Clock::time_point wake =
                    m_ended.empty() ? idleEnd : std::min(idleEnd, m_ended.front().until);
                if (m_work.wait_until(hold, wake) == std::cv_status::timeout && m_jobs.empty()) {
                    std::vector<Ended> expired;
                    TakeExpired(expired);
                    if (!expired.empty()) {
                        hold.unlock();
                        Delete(expired);
                        hold.lock();
                    } else if (Clock::now() >= idleEnd && m_ended.empty()) {
                        --m_idle;
                        return;
                    }
                }
            }
            --m_idle;
            CSimpleWinThread* thread = m_jobs.front();
            m_jobs.pop_front();
            const bool more = !m_jobs.empty() && m_idle > 0;
            hold.unlock();
            if (more)
                m_work.notify_one();
            HsThread* identity = RunFunction(thread);
            hold.lock();
            // Counted idle before its end is told: a job started by whoever waited for this
            // one finds the thread free.
            ++m_idle;
            MarkEnded(thread, identity);
            m_ended.push_back({Clock::now() + kKeptAfterEnd, thread, identity});
        }
    }

    // Under the lock: moves the ended objects whose time has come to the list given.
    void TakeExpired(std::vector<Ended>& expired)
    {
        const Clock::time_point now = Clock::now();
        while (!m_ended.empty() && m_ended.front().until <= now) {
            expired.push_back(m_ended.front());
            m_ended.pop_front();
        }
    }

    static void Delete(const std::vector<Ended>& expired)
    {
        for (const Ended& ended : expired)
            DeleteEnded(ended.thread, ended.identity);
    }

    std::mutex m_lock;
    std::condition_variable m_work;
    std::deque<CSimpleWinThread*> m_jobs;
    std::deque<Ended> m_ended;  // in the order they ended
    size_t m_idle = 0;
};

// The threads between their function's end and their own; once the process ends they no
// longer wait out the time kept.
struct Lingering {
    std::mutex lock;
    std::condition_variable changed;
    int count = 0;
    bool ending = false;
};
Lingering& TheLingering()
{
    static auto* lingering = new Lingering;  // outlives exiting threads
    return *lingering;
}

}  // namespace

void CSimpleWinThread::Run(CSimpleWinThread* thread)
{
    HsThread* identity = RunFunction(thread);
    Lingering& lingering = TheLingering();
    {
        std::unique_lock<std::mutex> hold(lingering.lock);
        ++lingering.count;
        MarkEnded(thread, identity);
        lingering.changed.wait_for(hold, kKeptAfterEnd, [&] { return lingering.ending; });
    }
    DeleteEnded(thread, identity);
    std::lock_guard<std::mutex> hold(lingering.lock);
    if (--lingering.count == 0)
        lingering.changed.notify_all();
}

void HsLetEndedThreadsGo()
{
    Lingering& lingering = TheLingering();
    std::unique_lock<std::mutex> hold(lingering.lock);
    lingering.ending = true;
    lingering.changed.notify_all();
    lingering.changed.wait_for(hold, std::chrono::seconds(2), [&] { return lingering.count == 0; });
}

CWinThread* AfxBeginThread(AFX_THREADPROC function, void* argument, int, UINT, DWORD, void*)
{
    auto* thread = new CSimpleWinThread(function, argument);
    if (!thread->CreateThread()) {
        delete thread;
        return nullptr;
    }
    return thread;
}

HsPooledThreadGroup::HsPooledThreadGroup() { ++ThreadPool::t_groups; }

HsPooledThreadGroup::~HsPooledThreadGroup()
{
    if (--ThreadPool::t_groups == 0)
        ThreadPool::Get().WakeHeld();
}

CWinThread* HsBeginPooledThread(AFX_THREADPROC function, void* argument)
{
    auto* thread = new CSimpleWinThread(function, argument);
    auto* identity = new HsThread;
    thread->m_thread = identity;
    {
        // Listed before it runs, as a thread of its own is: its first GetMessage finds it.
        std::lock_guard<std::recursive_mutex> hold(ThreadListLock().mutex);
        ThreadList().Add(thread);
    }
    if (!ThreadPool::Get().Start(thread)) {
        RemoveCWinThreadFromList(thread);
        delete thread;
        delete identity;
        return nullptr;
    }
    return thread;
}

CWinThread* GetThreadFromList(HsThreadId id)
{
    std::lock_guard<std::recursive_mutex> hold(ThreadListLock().mutex);
    for (void* entry : ThreadList()) {
        auto* thread = static_cast<CWinThread*>(entry);
        if (thread != nullptr && thread->m_thread == id)
            return thread;
    }
    return nullptr;
}

int GetThreadListCount()
{
    std::lock_guard<std::recursive_mutex> hold(ThreadListLock().mutex);
    return ThreadList().GetSize();
}

void RemoveCWinThreadFromList(CWinThread* thread)
{
    std::lock_guard<std::recursive_mutex> hold(ThreadListLock().mutex);
    CPtrArray& list = ThreadList();
    for (int i = 0; i < list.GetSize(); ++i) {
        if (list[i] == thread) {
            list.RemoveAt(i);
            return;
        }
    }
}

void RemoveThreadFromList(HsThreadId id)
{
    std::lock_guard<std::recursive_mutex> hold(ThreadListLock().mutex);
    CPtrArray& list = ThreadList();
    for (int i = 0; i < list.GetSize(); ++i) {
        auto* thread = static_cast<CWinThread*>(list[i]);
        if (thread == nullptr)
            return;
        if (thread->m_thread == id) {
            list.RemoveAt(i);
            return;
        }
    }
}

BOOL TerminateThread(HsThreadId id, DWORD)
{
    if (id == nullptr)
        return 1;
    std::lock_guard<std::recursive_mutex> hold(ThreadListLock().mutex);
    CWinThread* thread = GetThreadFromList(id);
    if (thread != nullptr) {
        RemoveCWinThreadFromList(thread);
        id->cancelled = true;
        // Wake a reader waiting on its queue so that it sees it is no longer listed.
        std::lock_guard<std::recursive_mutex> queueHold(thread->m_queueLock->mutex);
        thread->m_queueLock->posted.notify_all();
    }
    return 1;
}

BOOL GetMessage(MSG* msg, HWND, UINT, UINT)
{
    HsThreadId self = GetCurrentThread();
    CWinThread* thread = GetThreadFromList(self);
    if (thread == nullptr)
        return 0;
    std::unique_lock<std::recursive_mutex> hold(thread->m_queueLock->mutex);
    while (thread->m_queue.IsEmpty()) {
        // A terminated thread stops waiting: it would otherwise never be posted to again.
        if (self->cancelled)
            return 0;
        // Every post and TerminateThread notify under this lock, so an idle thread sleeps
        // until one comes.
        thread->m_queueLock->posted.wait(hold);
    }
    auto* record = static_cast<MSG*>(thread->m_queue[0]);
    thread->m_queue.RemoveAt(0);
    hold.unlock();
    *msg = *record;
    delete record;
    return 1;
}

void WaitForThreadExit(CWinThread* thread)
{
    if (thread == nullptr)
        return;
    Waiters& waiters = TheWaiters();
    {
        std::lock_guard<std::mutex> hold(waiters.lock);
        ++waiters.count[thread];
    }
    if (HsThread* identity = RunningThread(thread).load()) {
        while (RunningThread(thread).load() != nullptr && !identity->finished)
            Sleep(5);
    }
    {
        std::lock_guard<std::mutex> hold(waiters.lock);
        if (--waiters.count[thread] == 0)
            waiters.count.erase(thread);
    }
    waiters.done.notify_all();
}

void InitializeCriticalSection(CRITICAL_SECTION* cs) { cs->lock = new HsRecursiveLock; }

void EnterCriticalSection(CRITICAL_SECTION* cs)
{
    if (cs != nullptr && cs->lock != nullptr)
        cs->lock->mutex.lock();
}

void LeaveCriticalSection(CRITICAL_SECTION* cs)
{
    if (cs != nullptr && cs->lock != nullptr)
        cs->lock->mutex.unlock();
}

void DeleteCriticalSection(CRITICAL_SECTION* cs)
{
    if (cs == nullptr)
        return;
    delete cs->lock;
    cs->lock = nullptr;
}

HANDLE CreateEvent(void*, BOOL manualReset, BOOL initialState, const char* name)
{
    auto* event = new HsEvent;
    // The layer's own reading: a non-zero initial state starts the event reset.
    event->unsignalled = initialState != 0;
    event->manualReset = manualReset != 0;
    if (name != nullptr)
        event->name.assign(name, strnlen(name, 255));
    return event;
}

BOOL SetEvent(HANDLE handle)
{
    if (handle == nullptr)
        return 0;
    auto* event = static_cast<HsEvent*>(handle);
    std::lock_guard<std::mutex> hold(event->mutex);
    event->unsignalled = false;
    event->changed.notify_all();
    return 1;
}

BOOL ResetEvent(HANDLE handle)
{
    if (handle == nullptr)
        return 0;
    auto* event = static_cast<HsEvent*>(handle);
    std::lock_guard<std::mutex> hold(event->mutex);
    event->unsignalled = true;
    return 1;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    if (handle == nullptr)
        return WAIT_OBJECT_0;
    auto* event = static_cast<HsEvent*>(handle);
    std::unique_lock<std::mutex> hold(event->mutex);
    if (milliseconds == INFINITE) {
        event->changed.wait(hold, [event] { return !event->unsignalled; });
        return WAIT_OBJECT_0;
    }
    auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    // Waiting never changes the event: it stays signalled for every later wait.
    if (event->changed.wait_until(hold, deadline, [event] { return !event->unsignalled; }))
        return WAIT_OBJECT_0;
    return WAIT_TIMEOUT;
}

BOOL DeleteEvent(HANDLE handle)
{
    if (handle == nullptr)
        return 0;
    delete static_cast<HsEvent*>(handle);
    return 1;
}
