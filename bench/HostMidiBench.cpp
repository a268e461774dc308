// Host MIDI handed over from a render-like thread: the add-in's MidiEvent (note table, then a
// post to its MIDI thread) beside a plain lock-free ring push of the same message. Target:
// within 3x of the ring.
#include <array>
#include <atomic>
#include <cstdint>
#include <thread>

#include <benchmark/benchmark.h>

#include "bank/BankServices.h"
#include "hostshim/MsgBox.h"
#include "midi/Transport.h"
#include "plugins/common/HostAddin.h"
#include "sets/SetServices.h"
#include "sets/VTGrpDoc.h"
#include "studio/StudioServices.h"

namespace {

// A set without components: the MIDI thread drops what arrives at once.
class EmptySet : public VTGrpDoc {
public:
    EmptySet() : VTGrpDoc(AllocVTBasics(nullptr)) {}
    VTDataList* GrpBuildDataList() override { return nullptr; }
    LRESULT SendMessage(int, WPARAM, LPARAM) override { return 0; }
    static VTGrpDoc* Make(CWnd*) { return new EmptySet; }
};

TonevaultPluginHostAddin& Addin()
{
    static TonevaultPluginHostAddin* addin = [] {
        InstallMidiTransport();
        InstallStudioServices();
        InstallBankServices();
        InstallSetServices();
        HsSetAlertHook([](const HsAlert&, void*) { return 0; }, nullptr);
        return new TonevaultPluginHostAddin("Bench Demo", 2, nullptr, &EmptySet::Make);
    }();
    return *addin;
}

void BM_MidiEvent(benchmark::State& state)
{
    TonevaultPluginHostAddin& addin = Addin();
    unsigned key = 0;
    for (auto _ : state) {
        addin.MidiEvent(0x90 | (key << 8) | (100u << 16));
        key = (key + 1) & 127;
    }
}
BENCHMARK(BM_MidiEvent);

// Baseline: a lock-free ring of 4,096 messages that a thread of its own drains, as the add-in's
// MIDI thread drains its queue.
struct Ring {
    std::array<uint32_t, 4096> slots{};
    alignas(64) std::atomic<uint32_t> head{0};
    alignas(64) std::atomic<uint32_t> tail{0};
    bool Push(uint32_t message)
    {
        const uint32_t at = head.load(std::memory_order_relaxed);
        if (at - tail.load(std::memory_order_acquire) == slots.size())
            return false;
        slots[at % slots.size()] = message;
        head.store(at + 1, std::memory_order_release);
        return true;
    }
    bool Pop(uint32_t* message)
    {
        const uint32_t at = tail.load(std::memory_order_relaxed);
        if (at == head.load(std::memory_order_acquire))
            return false;
        *message = slots[at % slots.size()];
        tail.store(at + 1, std::memory_order_release);
        return true;
    }
};

void BM_LockFreeRingPush(benchmark::State& state)
{
    Ring ring;
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> consumed{0};
    std::thread consumer([&] {
        uint32_t message = 0;
        while (!stop.load(std::memory_order_relaxed))
            while (ring.Pop(&message))
                consumed.fetch_add(1, std::memory_order_relaxed);
    });
    std::array<std::atomic<uint8_t>, 128> notes{};
    unsigned key = 0;
    for (auto _ : state) {
        const uint32_t message = 0x90 | (key << 8) | (100u << 16);
        notes[key].store(100, std::memory_order_relaxed);
        while (!ring.Push(message)) {
        }
        key = (key + 1) & 127;
    }
    stop = true;
    consumer.join();
}
BENCHMARK(BM_LockFreeRingPush);

}  // namespace
