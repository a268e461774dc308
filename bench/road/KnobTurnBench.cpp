// The demo program's Cutoff knob turned through its 128 values, 0 to 127, with the mouse on the
// knob (pressed on the value 0, where it stands, then moved from value to value): each value goes
// out as the parameter change the knob's transmit macro builds, paced by the transport at its
// default speed, 3,125 bytes a second, to the demo instrument on the emulator over the JACK
// server. Every message must reach it, once and in order, or the run stops with an error (a turn
// that lost one while the server missed a cycle is turned again, as the tests do). The figure is
// the messages a second, from the press to the last message's arrival, beside the pacing's limit.
// Needs the JACK server named by JACK_DEFAULT_SERVER; without it the run stops with an error.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "controls/VTKnobControl.h"
#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "editor/VTCallback.h"
#include "editor/VTEditDoc.h"
#include "midi/DemoInstrument.h"
#include "midi/InstrumentEmulator.h"
#include "midi/JackSession.h"
#include "RoadJack.h"
#include "tests/bank/helpers/DemoBank.h"

namespace {

using tvtest::Bytes;
using tvtest::DemoInstrument;

using roadbench::kWireBytesPerSecond;
constexpr int kValues = 128;
constexpr int kKnobId = 150;             // "Cutoff Knob"
constexpr size_t kKnobByte = 32;         // its byte in the program dump
constexpr uint8_t kKnobParameter = 12;   // its parameter in the instrument's edit buffer
constexpr size_t kMessageBytes = 8;      // F0 7D device 14 parameter value checksum F7
constexpr int kWaitMs = 10000;

VTKnobControl* CutoffKnob(VTEditDoc& doc)
{
    for (int i = 0; i < doc.m_controls.GetSize(); ++i)
        if (doc.m_controls.GetAt(i)->m_id == kKnobId)
            return dynamic_cast<VTKnobControl*>(doc.m_controls.GetAt(i));
    return nullptr;
}

// A point for each of the knob's values, as the knob reads a point round its centre: found on a
// wide circle, so that neighbouring values lie whole pixels apart. Empty when a value has none.
std::vector<CPoint> PointsOfValues(VTKnobControl& knob)
{
    constexpr double kRadius = 400;
    std::vector<CPoint> points(kValues, CPoint(-1, -1));
    int found = 0;
    for (int tenth = 0; tenth < 3600 * 4; ++tenth) {
        const double angle = tenth * M_PI / 7200;
        CPoint at(int(std::lround(knob.m_width / 2 + kRadius * std::cos(angle))),
                  int(std::lround(knob.m_height / 2 - kRadius * std::sin(angle))));
        const int value = knob.Circular(at.x, at.y);
        if (value >= 0 && value < kValues && points[size_t(value)].x == -1 &&
            points[size_t(value)].y == -1) {
            points[size_t(value)] = at;
            ++found;
        }
    }
    return found == kValues ? points : std::vector<CPoint>{};
}

// The SysEx messages the instrument received, and when the last of them arrived.
std::vector<Bytes> SysExReceived(tvtest::InstrumentEmulator& emulator,
                                 std::chrono::steady_clock::time_point* last)
{
    const std::vector<Bytes> all = emulator.Received();
    const auto times = emulator.ReceivedTimes();
    std::vector<Bytes> sysEx;
    for (size_t i = 0; i < all.size(); ++i) {
        if (!all[i].empty() && all[i][0] == 0xF0) {
            sysEx.push_back(all[i]);
            *last = times[i];
        }
    }
    return sysEx;
}

void TurnTheCutoffKnobThroughItsValues(benchmark::State& state)
{
    tvtest::JackSession session;
    if (const std::string why = roadbench::OpenJackRoad(session, "tvbench-knob"); !why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    tvtest::InstrumentEmulator& emulator = session.Emulator();
    auto instrument = std::make_shared<DemoInstrument>(0);
    tvtest::Attach(emulator, instrument);

    banktest::DemoStudio studio;
    banktest::FilePtr program(studio.Installed() ? studio.NewProgram() : nullptr);
    if (program == nullptr) {
        state.SkipWithError("the demo instrument did not install");
        roadbench::CloseJackRoad(session);
        return;
    }
    // The program as the editor holds it: defined, so that it may be sent.
    if (DFXtra* xtra = GetXtra(program.get()))
        xtra->m_notDefined = 0;
    auto doc = std::make_unique<VTEditDoc>(new VTBasics, program.get());
    // The knob follows the pointer round its centre, as the program's default has it.
    doc->GetBasics()->MainKnobEdit(1);
    const bool loaded = doc->VTTemplate::LoadTemplate(
        *doc->Callback(), TV_RESOURCE_BUILD_DIR "/Instruments/Demo Synth/Demo Program.klt",
        nullptr, false, nullptr, true);
    VTKnobControl* knob = loaded ? CutoffKnob(*doc) : nullptr;
    const std::vector<CPoint> points =
        knob != nullptr ? PointsOfValues(*knob) : std::vector<CPoint>{};
    if (points.empty()) {
        state.SkipWithError(!loaded          ? "the demo template did not load"
                            : knob == nullptr ? "the demo template has no Cutoff knob"
                                              : "some value of the knob has no point");
        doc->ReleaseTemplate();
        doc.reset();
        roadbench::CloseJackRoad(session);
        return;
    }
    std::vector<Bytes> expected;
    for (int v = 0; v < kValues; ++v)
        expected.push_back(DemoInstrument::Message(0, 0x14, {kKnobParameter, uint8_t(v)}));

    struct Turn {
        std::vector<Bytes> received;
        double seconds = 0;
    };
    auto turn = [&] {
        // The knob starts on its lowest value, so that the press changes nothing and sends it
        // once.
        program->m_pBody[kKnobByte] = 0;
        emulator.WaitIdle(kWaitMs);
        emulator.ClearReceived();
        const auto start = std::chrono::steady_clock::now();
        CPoint at = points[0];
        knob->LButtonDown(0, at);  // a press sends its value even when unchanged
        for (int v = 1; v < kValues; ++v) {
            at = points[size_t(v)];
            knob->MouseMove(0x01, at);
        }
        knob->LButtonUp(0, at);
        emulator.WaitForReceived(expected.size(), kWaitMs);
        Turn t;
        auto last = start;
        t.received = SysExReceived(emulator, &last);
        t.seconds = std::chrono::duration<double>(last - start).count();
        return t;
    };

    double seconds = 0;
    const int xrunsBefore = session.Xruns().Count();
    for (auto _ : state) {
        // A turn that lost a message while the server missed a cycle says nothing of the
        // program: it is turned again, as the tests do.
        const Turn t = tvtest::UntilCleanCycles(
            session.Xruns(), turn, [&](const Turn& done) { return done.received == expected; },
            [&] {
                // What is still on its way from the try before lands before the next.
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                emulator.WaitIdle(kWaitMs);
            });
        if (t.received != expected) {
            size_t same = 0;
            while (same < t.received.size() && same < expected.size() &&
                   t.received[same] == expected[same])
                ++same;
            state.SkipWithError(("the instrument received " + std::to_string(t.received.size()) +
                                 " messages for 128 values, the first " + std::to_string(same) +
                                 " of them in order (" +
                                 std::to_string(session.Xruns().Count() - xrunsBefore) +
                                 " missed server cycles in the run)")
                                    .c_str());
            break;
        }
        state.SetIterationTime(t.seconds);
        seconds += t.seconds;
    }
    const double limit = kWireBytesPerSecond / kMessageBytes;
    const double rate = seconds > 0 ? double(state.iterations()) * kValues / seconds : 0;
    state.counters["msg_per_s"] = rate;
    state.counters["limit_msg_per_s"] = limit;
    state.counters["x_limit"] = rate / limit;
    state.counters["xruns"] = session.Xruns().Count() - xrunsBefore;
    doc->ReleaseTemplate();
    doc.reset();
    roadbench::CloseJackRoad(session);
}

}  // namespace

BENCHMARK(TurnTheCutoffKnobThroughItsValues)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
