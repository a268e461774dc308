// The MIDI monitor and the receive status window drawn under a display: their painting runs
// over real lines and texts, and a picture of each is left for people to look at.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "gtk/private/NativeWidgets.h"
#include "hostshim/App.h"
#include "hostshim/CString.h"
#include "midi/DataFileTransfer.h"
#include "midi/InAMidi.h"
#include "midi/MidiMonitor.h"
#include "midi/TransferStatus.h"
#include "tests/platform/gui/helpers/GdkInput.h"
#include "tests/platform/helpers/TestWnd.h"

namespace {

class Painted : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(HsInitGtk()) << "no display";
        VTBasics::Environment = 0;
        ASSERT_TRUE(frame.Create(nullptr, "Monitor", WS_VISIBLE, CRect(40, 40, 840, 440), nullptr, 0));
    }
    void TearDown() override
    {
        frame.DestroyWindow();
        VTBasics::Environment = m_environment;
    }

    VTBasics m_first;  // the first services object of the process sets the environment
    tvtest::TestWnd frame;
    int m_environment = VTBasics::Environment;
};

MidiInRecord Short(DWORD message)
{
    MidiInRecord record{};
    record.kind = kMidiInShort;
    record.message = message;
    return record;
}

// A monitor that counts the paints it gets.
class CountedMonitor : public TVTMonText {
public:
    using TVTMonText::TVTMonText;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_PAINT)
            ++paints;
        return TVTMonText::MessageMap(message, wParam, lParam);
    }
    int paints = 0;
};

}  // namespace

// Once traffic has come (more lines than the view shows, so that it follows the newest), the
// monitor paints when a line arrives or its view moves, and never while nothing happens.
TEST_F(Painted, MonitorPaintsOnlyWhenItsViewChanges)
{
    VTMonInitialize();
    auto* monitor = new CountedMonitor(&frame);
    std::unique_ptr<CWnd> owned(monitor);
    ASSERT_TRUE(monitor->Create(nullptr, "", 131, CRect(0, 0, 800, 300), &frame, 0));
    const auto arrive = [&](int count) {
        for (int i = 0; i < count; ++i) {
            const MidiInRecord record = Short(0x403C90u + (static_cast<DWORD>(i % 64) << 8));
            monitor->SendMessage(WM_VT_MIDIIN, 0, reinterpret_cast<LPARAM>(&record));
        }
    };
    arrive(60);
    ASSERT_TRUE(tvtest::Wait([&] { return monitor->Log().Count() >= 60; }));
    ASSERT_GT(monitor->Log().Count(), monitor->Rows()) << "the view follows the newest lines";
    // What the lines asked for is drawn first.
    tvtest::Wait([] { return false; }, 500);
    const auto idlePaints = [&] {
        const int before = monitor->paints;
        tvtest::Wait([] { return false; }, 1500);
        return monitor->paints - before;
    };
    EXPECT_EQ(idlePaints(), 0) << "paints while idle after traffic";

    const int beforeLine = monitor->paints;
    arrive(1);
    EXPECT_TRUE(tvtest::Wait([&] { return monitor->paints > beforeLine; })) << "a new line";
    tvtest::Wait([] { return false; }, 500);
    EXPECT_EQ(idlePaints(), 0) << "paints while idle after one more line";

    const int beforeScroll = monitor->paints;
    monitor->SendMessage(WM_VSCROLL, SB_PAGEUP, 0);
    EXPECT_TRUE(tvtest::Wait([&] { return monitor->paints > beforeScroll; })) << "a page back";
    tvtest::Wait([] { return false; }, 500);
    EXPECT_EQ(idlePaints(), 0) << "paints while idle after scrolling";
    monitor->DestroyWindow();
}

TEST_F(Painted, MonitorDrawsItsColumnsAndLines)
{
    VTMonInitialize();
    std::unique_ptr<CWnd> monitor(VTMonChild(&frame));
    ASSERT_TRUE(monitor->Create(nullptr, "", 131, CRect(0, 0, 800, 400), &frame, 0));
    for (DWORD message : {0x643C90u, 0x4000E0u, 0x0005C0u}) {
        const MidiInRecord record = Short(message);
        monitor->SendMessage(WM_VT_MIDIIN, 0, reinterpret_cast<LPARAM>(&record));
    }
    std::vector<BYTE> block = {40, 0, 0, 0};
    for (int i = 0; i < 40; ++i)
        block.push_back(static_cast<BYTE>(i == 0 ? 0xF0 : i == 39 ? 0xF7 : 0x40 + i % 26));
    MidiInRecord sysex{};
    sysex.kind = kMidiInSysEx;
    sysex.data = block.data();
    monitor->SendMessage(WM_VT_MIDIIN, 0, reinterpret_cast<LPARAM>(&sysex));
    VTBasics basics;
    basics.MonitorMsg("Receiving a bank");
    auto* text = static_cast<TVTMonText*>(monitor.get());
    EXPECT_TRUE(tvtest::Wait([&] { return text->Log().Count() == 9; }));
    tvtest::SavePicture(HsNativeOf(frame.m_pWindow)->window, "midi-monitor");
    monitor->DestroyWindow();
}

TEST_F(Painted, ReceiveWindowDrawsItsLinesAndMessages)
{
    DataFile* file = AllocDataFile();
    Synth synth{};
    std::strcpy(synth.m_model, "Model 7");
    synth.m_dataLength = 1030;
    synth.m_patchCount = 16;
    synth.m_patchStride = 64;
    synth.m_usesPatchBits = 1;
    synth.m_hasChannel = 1;
    AllocChunk(&file->m_pShdr, &file->m_shdrLen, sizeof synth, &synth);
    AllocChunk(&file->m_pXtra, &file->m_xtraLen, sizeof(DFXtra));
    std::strcpy(GetXtra(file)->m_instrumentName, "Demo Synth");
    VTBasics basics;
    VTIOWin* window = GetMidiStatusWindows()->Create(basics, &frame, file, kStatusStyleOther);
    ASSERT_NE(window, nullptr);
    basics.m_midiInStatus = window;
    window->PostMessage(WM_VT_STATUSTEXT, 0,
                        reinterpret_cast<LPARAM>(new CString("ERROR! MIDI Device did not respond!\n"
                                                             "when receiving a Demo Synth")));
    auto* in = static_cast<VTMidiInStatus*>(window);
    EXPECT_TRUE(tvtest::Wait([&] { return in->m_messageBox.m_hWnd != nullptr; }));
    EXPECT_TRUE(in->m_patches.IsWindowVisible());
    tvtest::SavePicture(HsNativeOf(frame.m_pWindow)->window, "midi-receive-status");
    window->SendMessage(WM_COMMAND, kStatusCancel, 0);
    EXPECT_TRUE(tvtest::Wait([&] { return basics.m_midiInStatus == nullptr; }));
    FreeDataFile(file);
}

// A receive window can outlive the document whose data file it shows (the program ended during
// the receive and freed its documents first): told that the file goes away, it shows none and
// its timer and paint read nothing of it.
TEST_F(Painted, ReceiveWindowForgetsAFreedDataFile)
{
    DataFile* file = AllocDataFile();
    Synth synth{};
    synth.m_dataLength = 1030;
    AllocChunk(&file->m_pShdr, &file->m_shdrLen, sizeof synth, &synth);
    DataFile* other = AllocDataFile();
    VTBasics basics;
    VTIOWin* window = GetMidiStatusWindows()->Create(basics, &frame, file, kStatusStyleOther);
    ASSERT_NE(window, nullptr);
    basics.m_midiInStatus = window;
    SetDataFileReleaseNotify(VTMidiInStatusForgetFile);
    FreeDataFile(other);  // another file: the window keeps its own
    window->SendMessage(WM_TIMER, 1, 0);  // the window's timer
    FreeDataFile(file);
    SetDataFileReleaseNotify(nullptr);
    window->SendMessage(WM_TIMER, 1, 0);  // the window's timer
    window->UpdateWindow();
    tvtest::Wait([] { return false; }, 200);
    window->SendMessage(WM_COMMAND, kStatusCancel, 0);
    EXPECT_TRUE(tvtest::Wait([&] { return basics.m_midiInStatus == nullptr; }));
}
