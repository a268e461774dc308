// Tests of message delivery through the main thread's queue: posting order, sends from other
// threads, dropped messages, nested loops and PeekMessage.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <new>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/private/View.h"
#include "gtk/private/MainQueue.h"
#include "helpers/TestWnd.h"
#include "hostshim/PostOwned.h"
#include "hostshim/Wnd.h"

using tvtest::TestWnd;

namespace {

// Separate numbers from WM_USER up let a test count each message on its own.
constexpr UINT kFirst = WM_USER + 1;
constexpr UINT kSecond = WM_USER + 2;
constexpr UINT kThird = WM_USER + 3;
// An upper limit, not a delay: the loop stops as soon as its condition holds, so only a failing
// test waits the full five seconds.
constexpr int kWaitMs = 5000;

// A top-level frame and one child inside it, the usual targets of posted messages.
class MessageQueue : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(frame.Create(nullptr, "frame", 0, CRect(0, 100, 300, 300), nullptr, 0));
        ASSERT_TRUE(child.Create(nullptr, "", 0x2, CRect(0, 0, 50, 50), &frame, 3));
        // Creating the windows may already have recorded messages. Clearing them lets the tests
        // compare whole lists and read calls[0].
        frame.calls.clear();
        child.calls.clear();
    }

    void TearDown() override
    {
        // Nothing a test left queued may reach the next test's windows.
        PeekMessage(nullptr, nullptr, 0, 0, 0);
        // Puts back the defaults of the shared state, such as the main window and the plug-in
        // mode, that a test may have changed.
        HsLayer() = HsLayerState{};
    }

    // Declared before the child, so the child object is destroyed first, while its parent still
    // exists.
    TestWnd frame;
    TestWnd child;
};

}  // namespace

// The post returns TRUE without calling the window; the message and both parameters arrive only
// when the loop runs.
TEST_F(MessageQueue, PostOnTheMainThreadNeverRunsInsidePost)
{
    EXPECT_EQ(child.PostMessage(kFirst, 1, 2), TRUE);
    EXPECT_TRUE(child.calls.empty());
    ASSERT_TRUE(HsRunMainLoopUntil([&] { return child.Count(kFirst) == 1; }, kWaitMs));
    EXPECT_EQ(child.calls[0].wParam, 1u);
    EXPECT_EQ(child.calls[0].lParam, 2u);
}

TEST_F(MessageQueue, PostsRunAfterTheCurrentHandlerInPostingOrder)
{
    bool secondRanInsideFirst = false;
    child.onMessage = [&](TestWnd& self, UINT message, WPARAM, LPARAM) {
        if (message == kFirst) {
            self.PostMessage(kSecond);
            self.PostMessage(kThird);
            // Read while the first handler is still running, so it would become true if a post
            // called the window directly.
            secondRanInsideFirst = self.Count(kSecond) != 0;
        }
        return 0;
    };
    child.PostMessage(kFirst);
    ASSERT_TRUE(HsRunMainLoopUntil([&] { return child.Count(kThird) == 1; }, kWaitMs));
    EXPECT_FALSE(secondRanInsideFirst);
    EXPECT_EQ(child.Messages(), (std::vector<UINT>{kFirst, kSecond, kThird}));
}

// The worker blocks until the main thread has run the handler, and gets back its result, 40 + 2 =
// 42.
TEST_F(MessageQueue, SendFromAWorkerWaitsForTheHandlersResultOnTheMainThread)
{
    const std::thread::id mainThread = std::this_thread::get_id();
    std::thread::id handledOn;
    child.onMessage = [&](TestWnd&, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message != kFirst)
            return 0;
        handledOn = std::this_thread::get_id();
        return static_cast<int>(wParam + lParam);
    };
    // Set after the result is stored, so a main thread that sees it true can rely on the send
    // having returned.
    std::atomic<bool> done{false};
    LRESULT result = 0;
    std::thread worker([&] {
        result = child.SendMessage(kFirst, 40, 2);
        done = true;
    });
    // The loop has to run before the join: the handler needs this thread, so joining first would
    // leave both waiting. The join in turn comes before the assertion, as destroying a thread that
    // was not joined ends the program.
    const bool finished = HsRunMainLoopUntil([&] { return done.load(); }, kWaitMs);
    worker.join();
    ASSERT_TRUE(finished);
    EXPECT_EQ(result, 42);
    EXPECT_EQ(handledOn, mainThread);
}

TEST_F(MessageQueue, SendFromAWorkerQueuesBehindEarlierPosts)
{
    // Queued before the worker exists, so the worker's send has to line up behind it.
    child.PostMessage(kFirst);
    std::atomic<bool> done{false};
    std::thread worker([&] {
        child.SendMessage(kSecond);
        done = true;
    });
    const bool finished = HsRunMainLoopUntil([&] { return done.load(); }, kWaitMs);
    worker.join();
    ASSERT_TRUE(finished);
    EXPECT_EQ(child.Messages(), (std::vector<UINT>{kFirst, kSecond}));
}

TEST_F(MessageQueue, PostFromAWorkerRunsOnTheMainThread)
{
    // The worker finishes with no loop running here, which shows that a post, unlike a send, does
    // not wait for the handler.
    std::thread([&] { EXPECT_EQ(child.PostMessage(kFirst), TRUE); }).join();
    EXPECT_TRUE(child.calls.empty());
    EXPECT_TRUE(HsRunMainLoopUntil([&] { return child.Count(kFirst) == 1; }, kWaitMs));
}

TEST(MessageQueueLifetime, SendToADeletedWindowReturnsZeroOnAnyThread)
{
    // The object's storage outlives it, so that calling into it afterwards is well defined
    // enough to show that nothing is called.
    alignas(TestWnd) unsigned char storage[sizeof(TestWnd)];
    // Built in the local storage and destroyed by an explicit destructor call, so the address
    // stays valid after the object is gone.
    CWnd* wnd = new (storage) TestWnd;
    static_cast<TestWnd*>(wnd)->answers[kFirst] = 5;
    // The live window answers 5, so the zeros that follow can only come from its deletion.
    ASSERT_EQ(wnd->SendMessage(kFirst), 5);
    static_cast<TestWnd*>(wnd)->~TestWnd();

    EXPECT_EQ(wnd->SendMessage(kFirst), 0);
    LRESULT fromWorker = -1;
    // No main loop runs during this join, so the worker's send must return at once instead of
    // queueing and waiting. Starting from -1 shows that the 0 was really returned.
    std::thread([&] { fromWorker = wnd->SendMessage(kFirst); }).join();
    EXPECT_EQ(fromWorker, 0);
}

// Destroying the window removes its view, not the object. A send on the main thread calls the
// object directly and still gets its answer.
TEST_F(MessageQueue, SendToADestroyedButLiveWindowStillCallsIt)
{
    child.DestroyWindow();
    child.answers[kFirst] = 8;
    EXPECT_EQ(child.SendMessage(kFirst), 8);
}

namespace {

// What a release given to PostMessage was handed; the data it frees is a heap block, so that a
// dropped message that failed to free it shows as a leak.
struct Released {
    // Static because Free is given only the two message parameters and no context; each test that
    // uses the list clears it first.
    static inline std::vector<std::pair<WPARAM, LPARAM>> calls;
    static void Free(WPARAM wParam, LPARAM lParam)
    {
        calls.emplace_back(wParam, lParam);
        delete reinterpret_cast<std::string*>(lParam);
    }
};

}  // namespace

// The message is posted while the child is alive and dropped when the queue reaches it. It must
// reach neither the old object nor one that has since taken over the view, and its data must be
// freed exactly once.
TEST_F(MessageQueue, PostToAChildDestroyedBeforeDeliveryIsDroppedQuietlyAndReleased)
{
    struct Case {
        const char* name;
        bool rebind;
        bool fromWorker;
    };
    for (const Case& c : {Case{"view gone", false, false}, Case{"view bound to another object", true, false},
                          Case{"posted by a worker", false, true}}) {
        SCOPED_TRACE(c.name);
        TestWnd target;
        ASSERT_TRUE(target.Create(nullptr, "", 0x2, CRect(0, 0, 10, 10), &frame, 4));
        HWND view = target.m_hWnd;
        target.calls.clear();
        TestWnd other;
        Released::calls.clear();

        // From the post on the string belongs to the queued message, and Free deletes it when the
        // message is dropped.
        auto* owned = new std::string("a generated patch");
        const auto lParam = reinterpret_cast<LPARAM>(owned);
        if (c.fromWorker)
            std::thread([&] { PostOwnedMessage(&target, kFirst, 7, lParam, &Released::Free); }).join();
        else
            PostOwnedMessage(&target, kFirst, 7, lParam, &Released::Free);
        target.DestroyWindow();
        if (c.rebind)
            other.Attach(view);  // the queued message keeps the view's address from reuse
        EXPECT_TRUE(Released::calls.empty()) << "released only once the message is dropped";
        testing::internal::CaptureStderr();
        // Runs the queue for a moment; this is where the message is dropped and released.
        PeekMessage(nullptr, nullptr, 0, 0, 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "a closed window is no fault";
        EXPECT_EQ(target.Count(kFirst), 0);
        EXPECT_EQ(other.Count(kFirst), 0);
        // One entry with the original parameters; a second release would add another. The string
        // is already deleted, so lParam is compared only as a number.
        EXPECT_EQ(Released::calls, (std::vector<std::pair<WPARAM, LPARAM>>{{7, lParam}}));
        // Lets go of the old view before the object is destroyed at the end of the round.
        other.Detach();
    }
}

TEST_F(MessageQueue, APostedMessageThatIsHandledIsNotReleased)
{
    Released::calls.clear();
    // A local string, not a heap block: Free would be wrong to delete it, and an empty list shows
    // that it was never called.
    std::string owned = "taken by the handler";
    ASSERT_EQ(PostOwnedMessage(&child, kFirst, 1, reinterpret_cast<LPARAM>(&owned), &Released::Free), TRUE);
    ASSERT_TRUE(HsRunMainLoopUntil([&] { return child.Count(kFirst) == 1; }, kWaitMs));
    EXPECT_TRUE(Released::calls.empty());
}

// Unlike a send on the main thread, a worker's send goes through the queue, where a window without
// a view is dropped. The result is then 0, not the prepared answer 9 or the initial -1.
TEST_F(MessageQueue, DroppedSendFromAWorkerReturnsZero)
{
    child.answers[kFirst] = 9;
    child.DestroyWindow();
    std::atomic<bool> done{false};
    LRESULT result = -1;
    testing::internal::CaptureStderr();
    std::thread worker([&] {
        result = child.SendMessage(kFirst);
        done = true;
    });
    const bool finished = HsRunMainLoopUntil([&] { return done.load(); }, kWaitMs);
    worker.join();
    // Ends the capture and discards the text, as this test makes no claim about what is logged.
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(finished);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(child.Count(kFirst), 0);
}

// The main window has no view here, so the usual check would drop its message. It is delivered
// once in standalone mode and not at all in plug-in mode.
TEST_F(MessageQueue, MainWindowIsExemptFromTheViewCheckOutsidePluginMode)
{
    struct Case {
        const char* name;
        bool pluginMode;
        int delivered;
    };
    for (const Case& c : {Case{"standalone", false, 1}, Case{"plug-in", true, 0}}) {
        SCOPED_TRACE(c.name);
        TestWnd mainWnd;  // no view at all
        HsLayer().mainWnd = &mainWnd;
        HsLayer().pluginMode = c.pluginMode;
        mainWnd.PostMessage(kFirst);
        testing::internal::CaptureStderr();
        PeekMessage(nullptr, nullptr, 0, 0, 0);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(mainWnd.Count(kFirst), c.delivered);
        // The layer points to a window local to this round, so the pointer is cleared before that
        // window is destroyed.
        HsLayer() = HsLayerState{};
    }
}

// The second message can arrive only through the loop inside the first one's handler. By the time
// that handler returns, the outer loop's condition is already met.
TEST_F(MessageQueue, PostsKeepRunningInsideANestedLoop)
{
    child.onMessage = [&](TestWnd& self, UINT message, WPARAM, LPARAM) {
        // A modal loop inside a posted message's handler.
        if (message == kFirst)
            HsRunMainLoopUntil([&] { return self.Count(kSecond) == 1; }, kWaitMs);
        return 0;
    };
    child.PostMessage(kFirst);
    child.PostMessage(kSecond);
    ASSERT_TRUE(HsRunMainLoopUntil([&] { return child.Count(kSecond) == 1; }, kWaitMs));
    EXPECT_EQ(child.Messages(), (std::vector<UINT>{kFirst, kSecond}));
}

TEST(MessageQueuePeek, RunsTheLoopForTenMillisecondsAndReturnsZero)
{
    MSG record{};
    // A marker value: finding it unchanged at the end shows that the call left the record alone.
    record.message = 77;
    // The steady clock never goes backwards, so adjusting the system time cannot spoil the
    // measurement.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(PeekMessage(&record, nullptr, 0, 0, 1), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(10));
    EXPECT_EQ(record.message, 77u);
}
