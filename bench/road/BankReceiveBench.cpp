// A whole receive of the demo bank over the JACK server, from the instrument emulator playing the
// demo instrument: the bank document's receive sends the request, takes the reply, checks it and
// stores it in the bank, its end makes the backup. The emulator answers at the MIDI wire rate,
// 3,125 bytes a second, as the instrument's cable carries it; the program paces its request at
// its default speed, the same rate. Beside the time stand the wire time of the bytes the two
// sides exchanged in the same run (x_wire, within 1.1x of it), and the time of the same exchange
// between two bare JACK clients, a second emulator answering a client that asks it as the
// program does, interleaved with the receives (x_bare; target: within 1.05x of it). The server
// hands events on only at its cycles, each way: a cost of the transport that the wire time
// leaves out and that a loaded machine, whose cycles come late, makes larger, for both alike.
// A receive that went wrong while the server missed a cycle is received again, as the tests do;
// one that went wrong otherwise stops the run with an error.
// Needs the JACK server named by JACK_DEFAULT_SERVER; without it the run stops with an error.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bank/VTBankDoc.h"
#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "midi/DemoInstrument.h"
#include "midi/InstrumentEmulator.h"
#include "midi/JackSession.h"
#include "RoadJack.h"
#include "tests/bank/helpers/DemoBank.h"

namespace {

using tvtest::Bytes;
using tvtest::DemoInstrument;
using Clock = std::chrono::steady_clock;

using roadbench::kWireBytesPerSecond;
// Bytes per event of a paced reply: about one server cycle of the wire (256 frames at 48 kHz).
constexpr size_t kSlice = 16;
constexpr auto kWait = std::chrono::seconds(10);

// Sends a reply as the wire delivers it: each piece leaves once its last byte would have come
// off the cable, counted from the moment the request arrived.
void SendAtWireRate(tvtest::InstrumentEmulator& emulator, const Bytes& reply)
{
    const Clock::time_point start = Clock::now();
    for (size_t sent = 0; sent < reply.size(); sent += kSlice) {
        const size_t end = std::min(reply.size(), sent + kSlice);
        std::this_thread::sleep_until(
            start + std::chrono::duration_cast<Clock::duration>(
                        std::chrono::duration<double>(double(end) / kWireBytesPerSecond)));
        emulator.Send(Bytes(reply.begin() + long(sent), reply.begin() + long(end)));
    }
}

// A bank whose every byte differs from the shipped one, so that a receive that stored nothing
// shows.
Bytes DistinctMemory(const DemoInstrument& instrument)
{
    Bytes memory = instrument.Memory();
    for (size_t i = 0; i < DemoInstrument::kBankBytes; ++i)
        memory[i] = BYTE((i * 5 + 3) & 0x7F);
    return memory;
}

void ReceiveTheDemoBankAtWireRate(benchmark::State& state)
{
    tvtest::JackSession session;
    if (const std::string why = roadbench::OpenJackRoad(session, "tvbench-receive"); !why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    tvtest::InstrumentEmulator& emulator = session.Emulator();
    DemoInstrument instrument(0);
    instrument.SetMemory(DistinctMemory(instrument));
    const Bytes dump = instrument.Bank();
    // The instrument's answer to the bank request, paced; nothing else asks it anything here.
    emulator.AddHook({0xF0, 0x7D, 0x00, 0x13, 0xF7}, [&](const Bytes&) {
        SendAtWireRate(emulator, dump);
        return std::vector<tvtest::InstrumentEmulator::Reply>{};
    });

    // The same exchange without the program: a bare client asks a second emulator that answers
    // as the first does, on ports of their own joined to each other alone.
    const std::string bareName = "tvbench-bare" + std::to_string(getpid());
    tvtest::InstrumentEmulator bareInstrument(bareName + "-instrument", false);
    tvtest::InstrumentEmulator asker(bareName + "-asker", false);
    if (!bareInstrument.Open() || !asker.Open() || !asker.ConnectTo(bareInstrument)) {
        state.SkipWithError("the bare JACK clients did not open");
        roadbench::CloseJackRoad(session);
        return;
    }
    const Bytes request = {0xF0, 0x7D, 0x00, 0x13, 0xF7};
    bareInstrument.AddHook({request.begin(), request.end()}, [&](const Bytes&) {
        SendAtWireRate(bareInstrument, dump);
        return std::vector<tvtest::InstrumentEmulator::Reply>{};
    });
    const auto dumpMessages = size_t(std::count(dump.begin(), dump.end(), BYTE{0xF7}));

    banktest::DemoStudio studio;
    DataFile* bank = studio.Installed() ? studio.NewBank() : nullptr;
    if (bank == nullptr) {
        state.SkipWithError("the demo instrument did not install");
        roadbench::CloseJackRoad(session);
        return;
    }
    auto* basics = new VTBasics;  // the document's
    banktest::DocPtr doc(new VTBankDoc(basics, bank, nullptr, nullptr));

    constexpr int kWaitMs = int(std::chrono::milliseconds(kWait).count());
    struct Receive {
        bool asked = false;
        bool ended = false;
        Bytes body;
        size_t exchanged = 0;  // bytes on the wire both ways
        double seconds = 0;
    };
    auto receive = [&] {
        std::fill(bank->m_pBody, bank->m_pBody + bank->m_bodyLen, BYTE{0});
        emulator.WaitIdle(kWaitMs);
        emulator.ClearReceived();
        Receive r;
        const Clock::time_point start = Clock::now();
        doc->SendMessage(32987, 0, 0);
        // The request goes out from the transfer's worker, which marks itself running first.
        r.asked = emulator.WaitForReceived(1, kWaitMs);
        const Clock::time_point deadline = Clock::now() + kWait;
        while (basics->m_transferRunning && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        r.ended = !basics->m_transferRunning;
        doc->SendMessage(32988, 0, 0);
        r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
        r.body.assign(bank->m_pBody, bank->m_pBody + bank->m_bodyLen);
        for (const Bytes& message : emulator.Received())
            r.exchanged += message.size();
        r.exchanged += dump.size();
        return r;
    };

    struct Bare {
        bool whole = false;
        double seconds = 0;
    };
    auto bare = [&] {
        bareInstrument.WaitIdle(kWaitMs);
        asker.ClearReceived();
        Bare b;
        const Clock::time_point start = Clock::now();
        asker.Send(request);
        const bool all = asker.WaitForReceived(dumpMessages, kWaitMs);
        b.seconds = std::chrono::duration<double>(Clock::now() - start).count();
        Bytes got;
        for (const Bytes& message : asker.Received())
            got.insert(got.end(), message.begin(), message.end());
        b.whole = all && got == dump;
        return b;
    };

    double seconds = 0;
    double bareSeconds = 0;
    double wireSeconds = 0;
    double bytesExchanged = 0;
    const int xrunsBefore = session.Xruns().Count();
    for (auto _ : state) {
        // A receive that went wrong while the server missed a cycle says nothing of the
        // program: it is received again, as the tests do.
        const Receive r = tvtest::UntilCleanCycles(
            session.Xruns(), receive,
            [&](const Receive& done) { return done.asked && done.ended && done.body == dump; },
            [&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                emulator.WaitIdle(kWaitMs);
            });
        if (!r.asked || !r.ended || r.body != dump) {
            const std::string why = !r.asked   ? "the instrument got no request"
                                    : !r.ended ? "the receive did not end in 10 s"
                                               : "the bank received differs from the instrument's";
            state.SkipWithError((why + " (" +
                                 std::to_string(session.Xruns().Count() - xrunsBefore) +
                                 " missed server cycles in the run)")
                                    .c_str());
            break;
        }
        const Bare b = tvtest::UntilCleanCycles(
            session.Xruns(), bare, [](const Bare& done) { return done.whole; },
            [&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                bareInstrument.WaitIdle(kWaitMs);
            });
        if (!b.whole) {
            state.SkipWithError("the bare client did not get the whole dump");
            break;
        }
        state.SetIterationTime(r.seconds);
        seconds += r.seconds;
        bareSeconds += b.seconds;
        wireSeconds += double(r.exchanged) / kWireBytesPerSecond;
        bytesExchanged += double(r.exchanged);
    }
    const double iterations = double(std::max<int64_t>(1, state.iterations()));
    state.counters["wire_ms"] = 1000 * wireSeconds / iterations;
    state.counters["bytes"] = bytesExchanged / iterations;
    state.counters["xruns"] = session.Xruns().Count() - xrunsBefore;
    state.counters["x_wire"] = wireSeconds > 0 ? seconds / wireSeconds : 0;
    state.counters["bare_ms"] = 1000 * bareSeconds / iterations;
    state.counters["x_bare"] = bareSeconds > 0 ? seconds / bareSeconds : 0;
    doc.reset();
    roadbench::CloseJackRoad(session);
}

}  // namespace

BENCHMARK(ReceiveTheDemoBankAtWireRate)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
