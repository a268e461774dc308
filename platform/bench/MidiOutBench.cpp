// One 1 MB SysEx through the JACK server with pacing off: sent by the transport's output port
// against the same bytes sent by RtMidi alone in the same 1 KB chunks 2 ms apart, both
// received by one RtMidi port (target: within 2x). Needs the JACK server named by
// JACK_DEFAULT_SERVER; run by people, not by the tests.
#include <benchmark/benchmark.h>

#include <RtMidi.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "midi/OtAMidi.h"
#include "midi/PortMap.h"

namespace {

constexpr size_t kSysExSize = 1 << 20;
// The chunking of the platform layer's SysEx sends at full speed.
constexpr size_t kChunk = 1024;
constexpr auto kChunkGap = std::chrono::milliseconds(2);

std::vector<unsigned char> BenchSysEx()
{
    std::vector<unsigned char> bytes(kSysExSize);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(i & 0x7F);
    bytes.front() = 0xF0;
    bytes[1] = 0x7D;
    bytes.back() = 0xF7;
    return bytes;
}

// The receiving end: a JACK client whose input port takes the whole message.
class Receiver {
public:
    bool Open()
    {
        try {
            m_in = std::make_unique<RtMidiIn>(RtMidi::UNIX_JACK, "tvbench-rx");
            m_in->ignoreTypes(false, false, false);
            m_in->setCallback(&Receiver::OnMessage, this);
            m_in->openVirtualPort("in");
        } catch (const RtMidiError&) {
            return false;
        }
        return true;
    }
    std::string PortName() const { return "tvbench-rx:in"; }

    // Waits for the next message to end; its size, or 0 after 30 s.
    size_t Wait()
    {
        std::unique_lock<std::mutex> lock(m_lock);
        m_arrived.wait_for(lock, std::chrono::seconds(30), [&] { return m_size != 0; });
        const size_t size = m_size;
        m_size = 0;
        return size;
    }

private:
    static void OnMessage(double, std::vector<unsigned char>* message, void* self)
    {
        auto* receiver = static_cast<Receiver*>(self);
        {
            std::lock_guard<std::mutex> hold(receiver->m_lock);
            receiver->m_size = message->size();
        }
        receiver->m_arrived.notify_all();
    }

    std::unique_ptr<RtMidiIn> m_in;
    std::mutex m_lock;
    std::condition_variable m_arrived;
    size_t m_size = 0;
};

Receiver* OpenReceiver(benchmark::State& state)
{
    if (std::getenv("JACK_DEFAULT_SERVER") == nullptr) {
        state.SkipWithError("JACK_DEFAULT_SERVER names no JACK server");
        return nullptr;
    }
    // Before the layer's first MIDI call, which chooses the driver for the process.
    setenv("TONEVAULT_MIDI_API", "jack", 1);
    static Receiver* receiver = [] {
        auto* opened = new Receiver;
        return opened->Open() ? opened : nullptr;
    }();
    if (receiver == nullptr)
        state.SkipWithError("the JACK server does not answer");
    return receiver;
}

// A server that misses cycles under load drops chunks between clients; the message still ends
// with its F7, so the time stands, and the bytes lost are shown beside it.
void Report(benchmark::State& state, size_t lost)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSysExSize));
    state.counters["bytes_lost"] = double(lost);
}

void SysExThroughTheOutputPort(benchmark::State& state)
{
    Receiver* receiver = OpenReceiver(state);
    if (receiver == nullptr)
        return;
    PortOutMap.m_openAll = false;
    PortOutMap.m_names = {receiver->PortName()};
    if (MidiPortOutOpenPortsFromMap(0, false) != 1) {
        state.SkipWithError("the output port did not open");
        return;
    }
    MidiOutSetMaxSysExSpeed(0, 1000000);
    MidiOutSetUSBPortSpeed(0, 1000000);
    std::vector<unsigned char> bytes = BenchSysEx();
    size_t lost = 0;
    for (auto _ : state) {
        SENDDATAX(0, bytes.data(), int(bytes.size()), 0);
        lost += bytes.size() - std::min(bytes.size(), receiver->Wait());
    }
    MidiPortOutClosePorts();
    Report(state, lost);
}

void SysExThroughRtMidiAlone(benchmark::State& state)
{
    Receiver* receiver = OpenReceiver(state);
    if (receiver == nullptr)
        return;
    RtMidiOut out(RtMidi::UNIX_JACK, "tvbench-tx");
    for (unsigned i = 0; i < out.getPortCount(); ++i) {
        if (out.getPortName(i).rfind(receiver->PortName(), 0) == 0)
            out.openPort(i);
    }
    if (!out.isPortOpen()) {
        state.SkipWithError("the receiver's port is not listed");
        return;
    }
    std::vector<unsigned char> bytes = BenchSysEx();
    size_t lost = 0;
    for (auto _ : state) {
        for (size_t sent = 0; sent < bytes.size(); sent += kChunk) {
            if (sent > 0)
                std::this_thread::sleep_for(kChunkGap);
            out.sendMessage(bytes.data() + sent, std::min(kChunk, bytes.size() - sent));
        }
        lost += bytes.size() - std::min(bytes.size(), receiver->Wait());
    }
    Report(state, lost);
}

}  // namespace

BENCHMARK(SysExThroughTheOutputPort)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SysExThroughRtMidiAlone)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
