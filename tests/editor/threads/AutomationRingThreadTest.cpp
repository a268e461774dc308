// The editor document's automation ring between threads: writers on threads of their own, the
// reader on this one, as a plug-in host's threads and the editor window's timer use it. Also
// built with ThreadSanitizer by the test command.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "DocFixture.h"

using tvtest::DocFixture;

namespace {

struct Pair {
    int command;
    int value;
};

// Takes what the ring holds, oldest first.
void Drain(VTEditDoc& doc, std::vector<Pair>& into)
{
    int command = 0, value = 0;
    while (doc.TakeAutomationCmd(command, value))
        into.push_back({command, value});
}

// Pairs come out in the order each writer wrote them: only pairs may be missing that a full
// ring dropped.
void ExpectInOrder(const std::vector<Pair>& seen, int writers)
{
    std::vector<int> last(static_cast<size_t>(writers), -1);
    for (const Pair& pair : seen) {
        ASSERT_GE(pair.command, 0);
        ASSERT_LT(pair.command, writers);
        ASSERT_GT(pair.value, last[static_cast<size_t>(pair.command)]);
        last[static_cast<size_t>(pair.command)] = pair.value;
    }
}

}  // namespace

TEST(AutomationRingThreads, AWriterThreadRacesTheDrain)
{
    DocFixture f;
    f.AttachWindow();
    constexpr int kPairs = 200000;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 0; i < kPairs; ++i)
            f.doc.AddAutomationCmd(0, i);
        done = true;
    });
    std::vector<Pair> seen;
    while (!done.load())
        Drain(f.doc, seen);
    writer.join();
    Drain(f.doc, seen);
    // Only the oldest may be dropped, never the last.
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().value, kPairs - 1);
    ExpectInOrder(seen, 1);
    EXPECT_EQ(f.doc.AutomationCount(), 0);
}

// Writers on two threads write one at a time: neither's pairs are lost to the other's or come
// out of order. Together they write less than a ring, so that none is dropped.
TEST(AutomationRingThreads, TwoWritersShareTheRing)
{
    DocFixture f;
    f.AttachWindow();
    constexpr int kWriters = 2;
    constexpr int kPairs = kAutomationRing / 2 - 1000;
    std::atomic<int> running{kWriters};
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([&, w] {
            for (int i = 0; i < kPairs; ++i)
                f.doc.AddAutomationCmd(w, i);
            --running;
        });
    }
    std::vector<Pair> seen;
    while (running.load() > 0)
        Drain(f.doc, seen);
    for (std::thread& writer : writers)
        writer.join();
    Drain(f.doc, seen);
    EXPECT_EQ(seen.size(), static_cast<size_t>(kWriters * kPairs));
    ExpectInOrder(seen, kWriters);
}

// The window's going frees an empty ring while a writer still writes: the writer's next pair
// makes a new one, and no pair is written into a freed ring or read from one. Every thousand
// pairs the writer waits until the ring has been freed once more.
TEST(AutomationRingThreads, TheRingIsFreedAndMadeAgainBetweenPairs)
{
    DocFixture f;
    f.AttachWindow();
    constexpr int kPairs = 100000;
    std::atomic<bool> freed{false};
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 0; i < kPairs; ++i) {
            f.doc.AddAutomationCmd(0, i);
            if (i % 1000 == 999) {
                while (!freed.exchange(false))
                    std::this_thread::yield();
            }
        }
        done = true;
    });
    std::vector<Pair> seen;
    int frees = 0;
    while (!done.load()) {
        Drain(f.doc, seen);
        f.doc.DropAutomationRing();
        if (!f.doc.HoldsAutomationRing()) {
            ++frees;
            freed = true;
        }
    }
    writer.join();
    Drain(f.doc, seen);
    EXPECT_GE(frees, kPairs / 1000 - 1);
    // No pair is dropped: the ring is never full.
    EXPECT_EQ(seen.size(), static_cast<size_t>(kPairs));
    ExpectInOrder(seen, 1);
}
