// Worker threads and their queues, critical sections and events with their time-out codes.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "hostshim/Threads.h"
#include "core/private/ThreadsImpl.h"

namespace {

using Clock = std::chrono::steady_clock;

// Counts on a steady clock, so a change of the system time cannot shorten or stretch a measured
// wait. Fractions of a millisecond are cut off.
long ElapsedMs(Clock::time_point since)
{
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

// A worker that records the messages it reads until quit, or until GetMessage gives 0.
struct Reader {
    std::mutex lock;
    std::vector<UINT> seen;
    // Starts at -1, which is neither result the tests look for, so a 0 or 1 found here was written
    // by the loop.
    std::atomic<int> lastResult{-1};
    std::atomic<bool> done{false};
    // Not atomic: it is written before started is set, so a test may read it once it has seen
    // started true.
    HsThreadId identity = nullptr;
    std::atomic<bool> started{false};
};

// The argument is a Reader that must outlive the thread. The loop ends on a 0 result or on
// WM_QUIT, and neither is added to seen.
UINT ReadUntilQuit(void* argument)
{
    auto* reader = static_cast<Reader*>(argument);
    reader->identity = GetCurrentThread();
    reader->started = true;
    MSG msg;
    for (;;) {
        int rc = GetMessage(&msg, nullptr, 0, 0);
        // Stored before the exit check, so the result that ended the loop is the one that remains:
        // 1 after WM_QUIT, 0 after a termination.
        reader->lastResult = rc;
        if (rc == 0 || msg.message == WM_QUIT)
            break;
        std::lock_guard<std::mutex> hold(reader->lock);
        reader->seen.push_back(msg.message);
    }
    // Set last, so a test that sees done finds seen and lastResult complete.
    reader->done = true;
    return 0;
}

// Polls about once a millisecond and gives up after 5 seconds without reporting it. A test that
// depends on the flag checks it again afterwards.
void ThreadsWaitFor(const std::atomic<bool>& flag)
{
    auto start = Clock::now();
    while (!flag && ElapsedMs(start) < 5000)
        Sleep(1);
}

}  // namespace

TEST(Threads, QueueKeepsPostingOrderAcrossPosters)
{
    Reader reader;
    CWinThread* thread = AfxBeginThread(ReadUntilQuit, &reader);
    ASSERT_NE(thread, nullptr);
    std::vector<std::thread> posters;
    std::mutex order;
    std::vector<UINT> posted;
    for (int p = 0; p < 3; ++p) {
        posters.emplace_back([&, p] {
            for (int i = 0; i < 20; ++i) {
                // One lock covers both the note in posted and the post itself. Without it another
                // poster could slip in between the two, and posted would differ from the queue's
                // order although the queue was right.
                std::lock_guard<std::mutex> hold(order);
                // Each poster has a range of its own, so no value occurs twice: poster 2 with i =
                // 19 posts 0x8000 + 219. A lost or swapped message therefore shows in the
                // comparison.
                UINT message = 0x8000 + p * 100 + i;
                posted.push_back(message);
                thread->PostThreadMessage(message, 0, 0);
            }
        });
    }
    for (auto& t : posters)
        t.join();
    // Posted after the posters are joined, so it stands behind all 60 messages and cannot stop the
    // reader early.
    thread->PostThreadMessage(WM_QUIT, 0, 0);
    WaitForThreadExit(thread);
    ThreadsWaitFor(reader.done);
    EXPECT_EQ(reader.seen, posted);
    EXPECT_EQ(reader.lastResult, 1);  // the quit message reads as 1, like any other
}

TEST(Threads, TerminatedThreadReadsZero)
{
    Reader reader;
    CWinThread* thread = AfxBeginThread(ReadUntilQuit, &reader);
    ASSERT_NE(thread, nullptr);
    // identity is still null until the worker has run, so the list must not be asked before
    // started is set.
    ThreadsWaitFor(reader.started);
    EXPECT_EQ(GetThreadFromList(reader.identity), thread);
    EXPECT_EQ(TerminateThread(reader.identity, 0), 1);
    // Asked before waiting for done: the identity must be off the list when TerminateThread
    // returns, whether or not the worker's function has ended.
    EXPECT_EQ(GetThreadFromList(reader.identity), nullptr);
    ThreadsWaitFor(reader.done);
    EXPECT_TRUE(reader.done);
    EXPECT_EQ(reader.lastResult, 0);
    // A null identity gives 1 as well, so this result alone does not prove that a thread was
    // ended.
    EXPECT_EQ(TerminateThread(nullptr, 0), 1);
}

// Neither the main thread nor a plain std::thread was begun through AfxBeginThread. GetMessage has
// to return for them instead of blocking, or this test would hang.
TEST(Threads, UnlistedThreadsReadZeroAtOnce)
{
    MSG msg;
    EXPECT_EQ(GetMessage(&msg, nullptr, 0, 0), 0);  // the main thread
    std::atomic<int> rc{-1};
    std::thread([&] { rc = GetMessage(&msg, nullptr, 0, 0); }).join();
    EXPECT_EQ(rc, 0);
}

TEST(Threads, IdentityAndPriority)
{
    EXPECT_TRUE(IsMainThread());
    EXPECT_EQ(GetCurrentThread(), GetCurrentThreadId());
    // Starts as the opposite of the expected answer, so the check fails if the thread does not
    // write it.
    std::atomic<bool> workerIsMain{true};
    std::atomic<HsThreadId> workerId{nullptr};
    std::thread([&] {
        workerIsMain = IsMainThread();
        workerId = GetCurrentThread();
    }).join();
    EXPECT_FALSE(workerIsMain);
    EXPECT_NE(workerId.load(), GetCurrentThread());

    Reader reader;
    CWinThread* thread = AfxBeginThread(ReadUntilQuit, &reader);
    ASSERT_NE(thread, nullptr);
    // The three points lie on the line (given + 16) / 32: -16 gives 0.0, 0 gives 16 / 32 = 0.5 and
    // 16 gives 1.0.
    struct {
        int given;
        double expect;
    } priorities[] = {{-16, 0.0}, {0, 0.5}, {16, 1.0}};
    for (auto p : priorities) {
        EXPECT_EQ(thread->SetThreadPriority(p.given), 1);
        EXPECT_DOUBLE_EQ(HsThreadPriority(thread), p.expect);
    }
    // The reader blocks in GetMessage until this arrives, so the post must come before the wait
    // for its exit.
    thread->PostThreadMessage(WM_QUIT, 0, 0);
    WaitForThreadExit(thread);
    WaitForThreadExit(nullptr);
}

TEST(Threads, CriticalSectionIsRecursive)
{
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    EnterCriticalSection(&cs);
    EnterCriticalSection(&cs);
    // Each enter needs its own leave. With one missing, the other thread could not enter and the
    // join below would not return.
    LeaveCriticalSection(&cs);
    LeaveCriticalSection(&cs);
    std::atomic<bool> entered{false};
    std::thread([&] {
        EnterCriticalSection(&cs);
        entered = true;
        LeaveCriticalSection(&cs);
    }).join();
    EXPECT_TRUE(entered);
    DeleteCriticalSection(&cs);
    EXPECT_EQ(cs.lock, nullptr);
    EnterCriticalSection(&cs);  // no lock: nothing happens
    LeaveCriticalSection(&cs);
}

TEST(Threads, EventsStaySignalledAndTimeOut)
{
    // The arguments FALSE, 0 give an event that starts signalled, and TRUE, 1 below one that
    // starts reset. In Windows a nonzero third argument means signalled, so the values must not be
    // carried over unchecked.
    HANDLE signalled = CreateEvent(nullptr, FALSE, 0, "go");
    ASSERT_NE(signalled, nullptr);
    EXPECT_EQ(WaitForSingleObject(signalled, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(signalled, 10), WAIT_OBJECT_0);  // waiting never resets

    HANDLE reset = CreateEvent(nullptr, TRUE, 1, nullptr);
    auto start = Clock::now();
    EXPECT_EQ(WaitForSingleObject(reset, 100), WAIT_TIMEOUT);
    // 95 instead of 100 leaves room for the fraction that ElapsedMs cuts off and for small timer
    // differences.
    EXPECT_GE(ElapsedMs(start), 95);

    // A SetEvent between the reset and the wait lets the wait return at once.
    ResetEvent(signalled);
    SetEvent(signalled);
    EXPECT_EQ(WaitForSingleObject(signalled, 5000), WAIT_OBJECT_0);

    ResetEvent(reset);
    // The delay makes it likely that the main thread is already waiting when the event is set, so
    // this covers waking a blocked waiter, unlike the case before.
    std::thread setter([&] {
        Sleep(30);
        SetEvent(reset);
    });
    EXPECT_EQ(WaitForSingleObject(reset, 5000), WAIT_OBJECT_0);
    // Joined before the events are deleted, because the thread still uses reset.
    setter.join();

    EXPECT_EQ(SetEvent(nullptr), 0);
    EXPECT_EQ(ResetEvent(nullptr), 0);
    // A null handle counts as signalled in a wait, while setting, resetting and deleting it report
    // 0.
    EXPECT_EQ(WaitForSingleObject(nullptr, 10), WAIT_OBJECT_0);
    EXPECT_EQ(DeleteEvent(nullptr), 0);
    EXPECT_EQ(DeleteEvent(signalled), 1);
    EXPECT_EQ(DeleteEvent(reset), 1);
}

namespace {

// A pooled job: says which OS thread and identity ran it, then waits until it may end.
struct PooledJob {
    // Guards the fields below. The one condition variable serves both directions: the job
    // announces started, the test announces mayEnd.
    std::mutex lock;
    std::condition_variable changed;
    std::thread::id ranOn;
    HsThreadId identity = nullptr;
    bool started = false;
    bool mayEnd = false;
};

// Holds the lock until the wait releases it, so whoever sees started also sees ranOn and identity.
// The job then occupies its thread until LetEnd.
UINT RunPooledJob(void* argument)
{
    auto* job = static_cast<PooledJob*>(argument);
    std::unique_lock<std::mutex> hold(job->lock);
    job->ranOn = std::this_thread::get_id();
    job->identity = GetCurrentThread();
    job->started = true;
    job->changed.notify_all();
    // The predicate covers a LetEnd that came before this wait as well as spurious wakes.
    job->changed.wait(hold, [&] { return job->mayEnd; });
    return 0;
}

// Gives false after 5 seconds, so a job that does not start fails the test instead of hanging it.
bool WaitStarted(PooledJob& job)
{
    std::unique_lock<std::mutex> hold(job.lock);
    return job.changed.wait_for(hold, std::chrono::seconds(5), [&] { return job.started; });
}

void LetEnd(PooledJob& job)
{
    std::lock_guard<std::mutex> hold(job.lock);
    job.mayEnd = true;
    job.changed.notify_all();
}

}  // namespace

TEST(Threads, PooledThreadsRunTogetherEachUnderItsOwnIdentityAndAreKeptForTheNextJob)
{
    // Two jobs that wait at once each get a thread: a pool that queued the second behind the
    // first would never start it.
    PooledJob first, second;
    CWinThread* one = HsBeginPooledThread(RunPooledJob, &first);
    CWinThread* two = HsBeginPooledThread(RunPooledJob, &second);
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    ASSERT_TRUE(WaitStarted(first));
    ASSERT_TRUE(WaitStarted(second));
    // Both jobs are still blocked here, so two live threads are compared. The id of an ended
    // thread could be given out again.
    EXPECT_NE(first.ranOn, second.ranOn);
    EXPECT_NE(first.identity, second.identity);
    EXPECT_NE(first.identity, GetCurrentThread());
    EXPECT_EQ(GetThreadFromList(first.identity), one);
    LetEnd(first);
    LetEnd(second);
    WaitForThreadExit(one);
    WaitForThreadExit(two);
    // The identity goes with the job, even though the OS thread stays in the pool.
    EXPECT_EQ(GetThreadFromList(first.identity), nullptr);

    // The next job runs on one of the threads kept, under an identity of its own.
    PooledJob third;
    CWinThread* three = HsBeginPooledThread(RunPooledJob, &third);
    ASSERT_NE(three, nullptr);
    ASSERT_TRUE(WaitStarted(third));
    EXPECT_TRUE(third.ranOn == first.ranOn || third.ranOn == second.ranOn);
    EXPECT_NE(third.identity, first.identity);
    EXPECT_NE(third.identity, second.identity);
    LetEnd(third);
    WaitForThreadExit(three);
}

TEST(Threads, PooledThreadsStartedInAGroupAllRunOnceTheOutermostGroupEnds)
{
    // Threads kept idle first: the group's jobs go to them and wait for the group's wake, which
    // must not be lost.
    PooledJob idle[2];
    CWinThread* kept[2];
    for (int i = 0; i < 2; ++i)
        kept[i] = HsBeginPooledThread(RunPooledJob, &idle[i]);
    for (int i = 0; i < 2; ++i) {
        ASSERT_NE(kept[i], nullptr);
        ASSERT_TRUE(WaitStarted(idle[i]));
        LetEnd(idle[i]);
        WaitForThreadExit(kept[i]);
    }

    PooledJob jobs[3];
    CWinThread* threads[3] = {};
    {
        HsPooledThreadGroup outer;
        {
            HsPooledThreadGroup inner;
            // Three jobs meet two idle threads, so the group covers both waking kept threads and
            // needing one more.
            for (int i = 0; i < 3; ++i)
                threads[i] = HsBeginPooledThread(RunPooledJob, &jobs[i]);
        }
    }
    // Waits only after both groups have closed. Inside them the jobs would still be held back and
    // WaitStarted could run out its 5 seconds.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(threads[i], nullptr);
        // EXPECT and not ASSERT: after a failure the loop still lets the job end and waits for its
        // thread, which uses jobs on this stack.
        EXPECT_TRUE(WaitStarted(jobs[i]));
        LetEnd(jobs[i]);
        WaitForThreadExit(threads[i]);
    }
}
