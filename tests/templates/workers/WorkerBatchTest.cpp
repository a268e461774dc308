// The loader's control workers: batches, file order, a worker that never starts, the loader
// woken by the last worker to end. Also built with ThreadSanitizer (label tsan).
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


TEST_F(TemplateLoaderTest, TheLoaderGoesOnOnceItsLastWorkerHasEnded)
{
    GatedTemplate t;
    const Bytes file = Template(Records(31));  // 16 batches
    std::promise<bool> result;
    std::future<bool> loaded = result.get_future();
    std::thread loader([&] { result.set_value(Load(t, file)); });
    {
        std::unique_lock<std::mutex> hold(t.lock);
        ASSERT_TRUE(t.changed.wait_for(hold, 10s, [&] { return t.atGate == 16; }));
    }
    // Every worker waits at the gate: the load has not ended.
    EXPECT_EQ(loaded.wait_for(0s), std::future_status::timeout);
    {
        std::lock_guard<std::mutex> hold(t.lock);
        t.open = true;
    }
    t.changed.notify_all();
    // No progress control: the loader has no reason to look before the last worker wakes it.
    const bool woken = loaded.wait_for(10s) == std::future_status::ready;
    EXPECT_TRUE(woken) << "the loader slept on after its workers had ended";
    if (!woken)
        std::abort();  // it would never end, nor would the test
    loader.join();
    EXPECT_TRUE(loaded.get());
    ASSERT_EQ(Count(t), 31);
    for (int i = 0; i < 31; ++i)
        EXPECT_EQ(t.m_controls.GetAt(i)->m_id, 20 + i);
}

}  // namespace
