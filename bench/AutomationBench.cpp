// The editor document's automation ring: 1,000,000 (command, value) pairs written from a second
// thread and drained on this one, beside a std::mutex with a std::deque (target: not slower).
// And 1,000,000 reads of a control's value through the document's dispatcher (message 33056)
// beside the same read straight from the service object (target: within 5x).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "controls/VTCommon.h"
#include "controls/VTControl.h"
#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "editor/VTCallback.h"
#include "editor/VTEditDoc.h"
#include "hostshim/Wnd.h"

namespace {

constexpr int kPairs = 1000000;

// The body is 136 bytes, an 8-byte header plus 128 parameters, and is zeroed so that reads start
// from known data. The caller owns the result and must release it with FreeDataFile.
DataFile* NewPatch()
{
    DataFile* file = AllocDataFile();
    Synth header = {};
    header.m_dataLength = 8 + 128;
    header.m_headerSize = 8;
    header.m_paramCount = 128;
    AllocChunk(&file->m_pShdr, &file->m_shdrLen, sizeof header, &header);
    AllocChunk(&file->m_pBody, &file->m_bodyLen, header.m_dataLength);
    std::memset(file->m_pBody, 0, file->m_bodyLen);
    return file;
}

// Answers both index 0 and index -1 with its one block and any other index with null. Its id of 20
// is what the message benchmark passes to reach it.
class OneBlockControl : public VTControl {
public:
    explicit OneBlockControl(VTCallback& callback)
        : VTControl(callback), m_block(std::make_unique<VTCommon>(this, &callback))
    {
        m_id = 20;
        m_block->m_retrieveOffset = 5;
        m_block->m_storeOffset = 5;
    }
    int GetNumCommon() override { return 1; }
    VTCommon* GetCommon(int n) override { return n == 0 || n == -1 ? m_block.get() : nullptr; }

private:
    std::unique_ptr<VTCommon> m_block;
};

// Members initialise in declaration order, so file must stay above doc, whose construction uses
// it.
struct Document {
    Document() : file(NewPatch()), doc(std::make_unique<VTEditDoc>(new VTBasics(nullptr), file))
    {
        doc->SetWnd(&window);
        control = new OneBlockControl(*doc->Callback());
        doc->m_controls.Add(control);
    }
    ~Document()
    {
        // The document holds the raw file pointer, so it goes before the file is freed.
        doc.reset();
        FreeDataFile(file);
    }
    DataFile* file;
    CWnd window;
    std::unique_ptr<VTEditDoc> doc;
    OneBlockControl* control;
};

void BM_AutomationRing(benchmark::State& state)
{
    Document d;
    for (auto _ : state) {
        std::atomic<bool> done{false};
        std::thread writer([&] {
            for (int i = 0; i < kPairs; ++i)
                d.doc->AddAutomationCmd(9, i);
            done = true;
        });
        // The values 0 to 999,999 add up to 499,999,500,000, which a 32-bit int cannot hold.
        long long sum = 0;
        int command = 0, value = 0;
        for (;;) {
            // The flag is read before draining: once it is true, every write has already happened,
            // so the drain below is the last one needed. Read after the drain, it could miss pairs
            // added in between.
            const bool finished = done.load();
            while (d.doc->TakeAutomationCmd(command, value))
                sum += value;
            if (finished)
                break;
        }
        writer.join();
        benchmark::DoNotOptimize(sum);
    }
}
// Wall time is measured because part of the work runs on the writer thread, which this thread's
// CPU time leaves out.
BENCHMARK(BM_AutomationRing)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MutexDeque(benchmark::State& state)
{
    std::mutex lock;
    std::deque<std::pair<unsigned char, int>> queue;
    for (auto _ : state) {
        std::atomic<bool> done{false};
        std::thread writer([&] {
            for (int i = 0; i < kPairs; ++i) {
                // The lock is held for one pair at a time on both sides, so each push and each pop
                // pays for its own locking.
                std::lock_guard<std::mutex> hold(lock);
                queue.emplace_back(9, i);
            }
            done = true;
        });
        long long sum = 0;
        for (;;) {
            const bool finished = done.load();
            for (;;) {
                std::lock_guard<std::mutex> hold(lock);
                // Leaves only the inner loop and releases the lock, so the writer can go on before
                // the next attempt.
                if (queue.empty())
                    break;
                sum += queue.front().second;
                queue.pop_front();
            }
            if (finished)
                break;
        }
        writer.join();
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_MutexDeque)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SendMessageControlValue(benchmark::State& state)
{
    Document d;
    for (auto _ : state)
        for (int i = 0; i < kPairs; ++i)
            benchmark::DoNotOptimize(d.doc->SendMessage(33056, 20, 0));
}
BENCHMARK(BM_SendMessageControlValue)->Unit(benchmark::kMillisecond);

void BM_DirectGetData(benchmark::State& state)
{
    Document d;
    // Fetched once before the clock, so finding the block is not part of the direct read's time.
    VTCommon* block = d.control->GetCommon(0);
    for (auto _ : state)
        for (int i = 0; i < kPairs; ++i)
            benchmark::DoNotOptimize(d.doc->Callback()->GetData(block));
}
BENCHMARK(BM_DirectGetData)->Unit(benchmark::kMillisecond);

}  // namespace
