// The sample catalogue's pop-ups beside a plain baseline (target: within 3x): the built-in ROM
// mono pop-up (1,505 samples) and a second-protocol pop-up of a bank of 1,500 loaded samples,
// each built into a string-list control with its maximum and number map, against formatting
// the same entry texts into a std::vector<std::string>.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "controls/VTCharStrControl.h"
#include "controls/VTCommon.h"
#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "panels/frame/NautilusSysEx.h"
#include "panels/widgets/PanelSampleLists/PanelSampleLists.h"
#include "panels/widgets/PanelSampleLists/SampleInfo.h"
#include "panels/widgets/PanelSampleLists/SampleInfoV2.h"
#include "bench/SampleReplies.h"
#include "tests/support/panels/GlobalEditorCallback.h"

namespace {

// Times how long the sample catalogue takes to build a pop-up of about 1,500 entries, against
// printing the same texts into strings. Each pop-up benchmark sets up a Host, has Fn fill the
// string-list control that PopupCallback hands out, and checks the entry count once the timing is
// over. The ROM list needs no input, while the loaded bank must first be fed in as device replies
// and then selected. The baselines use no Host: they prepare the names untimed and time only
// Format.
constexpr int kSamples = 1500;
constexpr int kList = 1;

using Bytes = std::vector<unsigned char>;

class QuietBasics : public VTBasics {
public:
    // The same answer SampleListsBench.cpp gives to keep the end of a pass from writing a cache
    // file.
    int MainProgramType(int) override { return 5; }
    void MonitorMsg(const char*) override {}
};

// A global editor whose control 1 is a string-list control.
class PopupCallback : public tvtest::GlobalEditorCallback {
public:
    using GlobalEditorCallback::GlobalEditorCallback;
    VTControl* GetControl(int id) override { return id == kList ? list.get() : nullptr; }
    // Null until Host creates it, because the control is made from an already constructed
    // callback.
    std::unique_ptr<VTCharStrControl> list;
};

// file points at synth, body and xtra inside the Host itself, so a Host must stay where it was
// built. Members are destroyed in reverse order: lists, access and control go before the callback,
// and the callback before the file and basics it was given.
struct Host {
    Host()
    {
        synth.m_instrumentId = 9884;
        file.m_pShdr = &synth;
        file.m_pBody = body;
        file.m_bodyLen = sizeof body;
        file.m_pXtra = &xtra;
        callback = std::make_unique<PopupCallback>(&file, &basics);
        callback->list.reset(static_cast<VTCharStrControl*>(CreateCharStrControl(*callback)));
        control = std::make_unique<VTControl>(*callback);
        access = std::make_unique<VTAccess>(control.get());
        lists.m_pAccess = access.get();
    }
    Synth synth = {};
    DFXtra xtra = {};
    unsigned char body[64] = {};
    DataFile file = {};
    QuietBasics basics;
    std::unique_ptr<PopupCallback> callback;
    std::unique_ptr<VTControl> control;
    std::unique_ptr<VTAccess> access;
    PanelSampleLists lists;
};

// The second protocol's catalogue: one library whose mono bank holds 1,500 loaded samples,
// numbered 2, 5, 8, ..., selected.
void FillLoadedBank(Host& host)
{
    const Nautilus::Uuid uuid = Nautilus::FactoryUuid(4);
    Bytes installed;
    benchsamples::AddLibrary(installed, uuid, 1, "EXs1", "EXs1 Library");
    Bytes samples;
    // One bit per sample number. The highest number is 2 + 3 * 1499 = 4499, in byte 562, and the
    // size is 562 + 8 = 570 bytes, so the last bit fits.
    Bytes states(3 * kSamples / 8 + 8, 0);
    for (int s = 0; s < kSamples; ++s) {
        // The gaps make an entry's row differ from its sample number, so the pop-up needs its map:
        // row 10 stands for sample 32.
        const int number = 2 + 3 * s;
        samples.push_back(static_cast<unsigned char>(number >> 8));
        samples.push_back(static_cast<unsigned char>(number & 0xFF));
        std::string name = "Sample " + std::to_string(s);
        name.resize(24, ' ');
        samples.insert(samples.end(), name.begin(), name.end());
        samples.push_back(static_cast<unsigned char>(s % 8));
        // Lowest bit first: numbers 2 and 5 turn byte 0 into 0x24, and number 8 sets bit 0 of byte
        // 1.
        states[static_cast<size_t>(number / 8)] |= static_cast<unsigned char>(1 << (number % 8));
    }
    Nautilus::SampleInfo& catalogue = *host.lists.GetSampleInfo();
    for (const Bytes& m : {benchsamples::Reply(0, nullptr, installed), benchsamples::Reply(1, &uuid, samples),
                           benchsamples::Reply(6, &uuid, states)}) {
        // No request was sent, so the mark of an awaited reply is set by hand before each one. The
        // library comes first, then its samples, then their load states, the order a whole pass
        // has.
        catalogue.m_waiting = 1;
        host.lists.SysXFlow(const_cast<unsigned char*>(m.data()), m.size(), 0);
    }
    host.lists.Fn(31, 0, 0, 0, 0);  // the bank list's first entry selected
}

void RomMonoPopup(benchmark::State& state)
{
    Host host;
    // Version 0 makes the pop-up come from the built-in ROM list; the count checked after the loop
    // confirms it.
    host.lists.m_version = 0;
    for (auto _ : state) {
        host.lists.Fn(11, kList, 0, 0, 0);
        benchmark::DoNotOptimize(host.callback->list->m_table.data());
    }
    if (host.callback->list->m_numStrings != 1505)
        state.SkipWithError("the pop-up is not the ROM's");
}

void LoadedBankPopup(benchmark::State& state)
{
    Host host;
    FillLoadedBank(host);
    for (auto _ : state) {
        host.lists.Fn(11, kList, 0, 0, 0);
        benchmark::DoNotOptimize(host.callback->list->m_table.data());
    }
    // The map must have as many entries as the list, or a chosen row could not be turned back into
    // its sample number.
    CDWordArray map;
    host.callback->list->m_pCommon->GetMap(map);
    if (host.callback->list->m_numStrings != kSamples || map.GetSize() != kSamples)
        state.SkipWithError("the pop-up is not the bank's");
}

// The same entry texts, formatted into strings.
void Format(std::vector<std::string>& out, int count, const std::vector<std::string>& names, int first, int step)
{
    // Keeps the vector's capacity, so later rounds pay for the strings but not for growing the
    // vector.
    out.clear();
    char text[160];
    for (int i = 0; i < count; ++i) {
        // With first 2 and step 3, entry 10 becomes "0032: Sample 10". names must hold at least
        // count texts.
        std::snprintf(text, sizeof text, "%.4d: %s", first + step * i, names[static_cast<size_t>(i)].c_str());
        out.emplace_back(text);
    }
}

void RomMonoBaseline(benchmark::State& state)
{
    std::vector<std::string> names;
    for (int i = 0; i < 1505; ++i)
        names.emplace_back(Nautilus::SampleInfo::GetROMMonoSample(i));
    std::vector<std::string> out;
    for (auto _ : state) {
        Format(out, 1505, names, 0, 1);
        benchmark::DoNotOptimize(out.data());
    }
}

void LoadedBankBaseline(benchmark::State& state)
{
    std::vector<std::string> names;
    for (int s = 0; s < kSamples; ++s)
        names.push_back("Sample " + std::to_string(s));
    std::vector<std::string> out;
    for (auto _ : state) {
        Format(out, kSamples, names, 2, 3);
        benchmark::DoNotOptimize(out.data());
    }
}

}  // namespace

BENCHMARK(RomMonoPopup)->Unit(benchmark::kMicrosecond);
BENCHMARK(RomMonoBaseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(LoadedBankPopup)->Unit(benchmark::kMicrosecond);
BENCHMARK(LoadedBankBaseline)->Unit(benchmark::kMicrosecond);
