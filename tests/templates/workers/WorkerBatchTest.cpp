// The loader's control workers: batches, file order, a worker that never starts, batches of
// workers that have not begun loaded by the loader, the loader woken by the last loading worker.
// Also built with ThreadSanitizer (label tsan).
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "tests/templates/helpers/TemplateFiles.h"

namespace {

using namespace tvtest;
using namespace std::chrono_literals;

// Its workers wait at a gate before they load their batch.
class GatedTemplate : public VTTemplate {
public:
    std::mutex lock;
    std::condition_variable changed;
    int atGate = 0;
    int ended = 0;
    bool open = false;

protected:
    CWinThread* BeginWorker(ControlProcessingThreadData* data) override
    {
        auto* held = new Held{this, data};
        CWinThread* thread = AfxBeginThread(&GatedTemplate::Work, held);
        if (thread == nullptr)
            delete held;
        return thread;
    }

private:
    struct Held {
        GatedTemplate* owner;
        ControlProcessingThreadData* data;
    };

    static UINT Work(void* argument)
    {
        auto* held = static_cast<Held*>(argument);
        GatedTemplate& owner = *held->owner;
        {
            std::unique_lock<std::mutex> hold(owner.lock);
            ++owner.atGate;
            owner.changed.notify_all();
            owner.changed.wait(hold, [&] { return owner.open; });
        }
        StartControlProcessingThread(held->data);
        delete held;
        std::lock_guard<std::mutex> hold(owner.lock);
        ++owner.ended;
        owner.changed.notify_all();
        return 0;
    }
};

TEST_F(TemplateLoaderTest, RecordsAreSplitIntoBatchesOfWorkers)
{
    struct Case {
        int records;
        std::vector<unsigned> batches;
    };
    const Case cases[] = {
        {14, {14}},
        {15, std::vector<unsigned>(15, 1)},
        {31, [] {
             std::vector<unsigned> b(15, 2);
             b.push_back(1);
             return b;
         }()},
        // Batches big enough to be loaded by pooled workers, not only by the loader.
        {487, [] {
             std::vector<unsigned> b(15, 32);
             b.push_back(7);
             return b;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.records);
        ProbedTemplate t;
        EXPECT_TRUE(Load(t, Template(Records(c.records))));
        EXPECT_EQ(t.batches, c.batches);
        ASSERT_EQ(Count(t), c.records);
        for (int i = 0; i < c.records; ++i)
            EXPECT_EQ(t.m_controls.GetAt(i)->m_id, 20 + i);  // in file order
    }
}


TEST_F(TemplateLoaderTest, ABatchWhoseWorkerNeverStartsIsNotWaitedFor)
{
    ProbedTemplate t;
    t.fail = {2};  // the batch of records 2 and 3
    t.m_startTries = 2;
    EXPECT_TRUE(Load(t, Template(Records(31))));
    EXPECT_EQ(Count(t), 29);
    EXPECT_EQ(t.GetControlByID(22), nullptr);
    EXPECT_EQ(t.GetControlByID(23), nullptr);
    ASSERT_EQ(tvtest::Alerts().size(), 1u);
    EXPECT_EQ(tvtest::Alerts()[0], "Internal Error|CreateControlProcessingThread failed!");
}


TEST_F(TemplateLoaderTest, TheLoaderLoadsTheBatchesOfWorkersThatHaveNotBegun)
{
    GatedTemplate t;
    const Bytes file = Template(Records(31));  // 16 batches
    std::promise<bool> result;
    std::future<bool> loaded = result.get_future();
    std::thread loader([&] { result.set_value(Load(t, file)); });
    // Every worker waits at the gate, yet the load ends: a busy machine's late workers hold
    // nothing up.
    const bool ended = loaded.wait_for(10s) == std::future_status::ready;
    EXPECT_TRUE(ended) << "the loader waited for workers that had not begun";
    {
        std::lock_guard<std::mutex> hold(t.lock);
        t.open = true;
    }
    t.changed.notify_all();
    loader.join();
    EXPECT_TRUE(loaded.get());
    ASSERT_EQ(Count(t), 31);
    for (int i = 0; i < 31; ++i)
        EXPECT_EQ(t.m_controls.GetAt(i)->m_id, 20 + i);
    // The late workers find their batches taken and end without loading anything.
    std::unique_lock<std::mutex> hold(t.lock);
    EXPECT_TRUE(t.changed.wait_for(hold, 10s, [&] { return t.ended == 16; }));
    EXPECT_EQ(Count(t), 31);
}

// Its first worker takes its batch and stops inside its first control until let go.
class StoppedWorkerTemplate : public VTTemplate {
public:
    static inline std::mutex lock;
    static inline std::condition_variable changed;
    static inline bool inside = false;
    static inline bool open = false;
    static inline thread_local bool stops = false;

    static VTControl* Make(VTCallback& cb)
    {
        if (stops) {
            stops = false;
            std::unique_lock<std::mutex> hold(lock);
            inside = true;
            changed.notify_all();
            changed.wait(hold, [] { return open; });
        }
        return MakeLoaded(cb);
    }

protected:
    CWinThread* BeginWorker(ControlProcessingThreadData* data) override
    {
        if (data->index != 0)
            return VTTemplate::BeginWorker(data);
        CWinThread* thread = AfxBeginThread(&StoppedWorkerTemplate::Work, data);
        // Back to the loader only once the worker holds its batch.
        std::unique_lock<std::mutex> hold(lock);
        if (thread != nullptr)
            changed.wait(hold, [] { return inside; });
        return thread;
    }

private:
    static UINT Work(void* data)
    {
        stops = true;
        return StartControlProcessingThread(data);
    }
};

TEST_F(TemplateLoaderTest, TheLoaderWaitsForAWorkerStillLoadingItsBatch)
{
    numeric->m_factory = StoppedWorkerTemplate::Make;
    StoppedWorkerTemplate t;
    const Bytes file = Template(Records(31));
    std::promise<bool> result;
    std::future<bool> loaded = result.get_future();
    std::thread loader([&] { result.set_value(Load(t, file)); });
    {
        std::unique_lock<std::mutex> hold(StoppedWorkerTemplate::lock);
        ASSERT_TRUE(StoppedWorkerTemplate::changed.wait_for(
            hold, 10s, [] { return StoppedWorkerTemplate::inside; }));
    }
    EXPECT_EQ(loaded.wait_for(200ms), std::future_status::timeout);
    {
        std::lock_guard<std::mutex> hold(StoppedWorkerTemplate::lock);
        StoppedWorkerTemplate::open = true;
    }
    StoppedWorkerTemplate::changed.notify_all();
    // No progress control: the loader has no reason to look before the worker wakes it.
    const bool woken = loaded.wait_for(10s) == std::future_status::ready;
    EXPECT_TRUE(woken) << "the loader slept on after its last loading worker had ended";
    if (!woken)
        std::abort();  // it would never end, nor would the test
    loader.join();
    EXPECT_TRUE(loaded.get());
    ASSERT_EQ(Count(t), 31);
    for (int i = 0; i < 31; ++i)
        EXPECT_EQ(t.m_controls.GetAt(i)->m_id, 20 + i);
}

}  // namespace
