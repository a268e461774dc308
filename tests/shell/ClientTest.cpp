// The single-instrument client: the layout of its panes, the set files it opens, and the
// instrument the program configures from the shipped demo module.
#include <gtest/gtest.h>

#include <string>

#include "TempHome.h"
#include "core/DataFile.h"
#include "core/disk/VTDataList.h"
#include "shell/ShellMessages.h"
#include "shell/VTApp.h"
#include "studio/VTStudioDoc.h"
#include "tests/shell/helpers/ShellTestSupport.h"

using tvtest::FrameUnderTest;

namespace {

std::vector<std::string> Components(FrameUnderTest& f)
{
    std::vector<std::string> makes;
    CWnd* set = f.frame->m_client.SetWindow();
    auto* list = set != nullptr ? reinterpret_cast<VTDataList*>(set->SendMessage(WM_SET_GETLIST)) : nullptr;
    for (; list != nullptr; list = list->m_pNext) {
        const Synth* synth = GetSynth(list->m_pDataFile);
        makes.emplace_back(synth != nullptr ? synth->m_make : "");
    }
    return makes;
}

CRect RectOf(CWnd& wnd)
{
    CRect rect;
    wnd.GetWindowRect(&rect);
    return rect;
}

// Where a window lies inside another, and its size.
std::string PlaceIn(CWnd& outer, CWnd& inner)
{
    const CRect rect = RectOf(inner);
    const CRect base = RectOf(outer);
    return tvtest::PlaceText(rect.left - base.left, rect.top - base.top, rect.Width(), rect.Height());
}

std::string ClientSize(CWnd& wnd)
{
    CRect rect;
    wnd.GetClientRect(&rect);
    return tvtest::PlaceText(0, 0, rect.Width(), rect.Height());
}

}  // namespace

TEST(Client, PanesAreLaidOutAroundTheSetArea)
{
    FrameUnderTest f;
    VTClient& client = f.frame->m_client;
    client.VTMon();
    client.DBase();
    client.SetFileList();
    // The set area starts at the frame's size from the preferences, 960 by 700. Every pane
    // shows: 120 + 960 + 200 wide, 700 + 155 high, and the status bar below.
    CRect inside;
    client.GetClientRect(&inside);
    EXPECT_EQ(inside.Width(), 1280);
    EXPECT_EQ(inside.Height(), 855);
    CRect frame;
    f.frame->GetClientRect(&frame);
    EXPECT_EQ(frame.Width(), 1280);
    EXPECT_EQ(frame.Height(), 855 + VTClient::kStatusBarHeight);
    EXPECT_EQ(RectOf(client.m_setHost).left - RectOf(client).left, 120);
    EXPECT_EQ(RectOf(client.m_setHost).Width(), 960);
    EXPECT_EQ(RectOf(client.m_monHost).top - RectOf(client).top, 700);
    EXPECT_EQ(RectOf(client.m_dbaseHost).Height(), 855);
    EXPECT_EQ(f.frame->SendMessage(WM_FRAME_PANEVISIBLE, 0), 1);

    // Hiding the collection gives its 200 pixels back.
    client.DBase();
    f.frame->GetClientRect(&frame);
    EXPECT_EQ(frame.Width(), 1080);
    EXPECT_EQ(f.frame->SendMessage(WM_FRAME_PANEVISIBLE, 0), 0);
    EXPECT_EQ(f.frame->SendMessage(WM_FRAME_PANEVISIBLE, 3), -1);
    // The pane states are kept as settings.
    EXPECT_EQ(f.basics->MainDBaseOpen(-1), 0);
    EXPECT_EQ(f.basics->MainMidiMonitorOpen(-1), 1);
}

TEST(Client, PanesFollowTheFrameItsUserSizes)
{
    FrameUnderTest f;
    VTClient& client = f.frame->m_client;
    client.VTMon();
    client.DBase();
    client.SetFileList();
    struct Size {
        int width, height;
    } sizes[] = {{1200, 900}, {900, 600}, {321, 172}, {1200, 900}};
    for (const Size& size : sizes) {
        SCOPED_TRACE(size.width);
        // What the window system reports when the user drags the frame's corner.
        f.frame->SetWindowPos(nullptr, 0, 0, size.width, size.height,
                              SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        EXPECT_EQ(tvtest::PanePlaces(client, [&](CWnd& pane) { return PlaceIn(*f.frame, pane); }),
                  tvtest::PanePlaces(size.width, size.height));
        // The monitor fills its host.
        EXPECT_EQ(PlaceIn(client.m_monHost, *client.MonitorWindow()),
                  tvtest::PlaceText(0, 0, size.width - 320, 155));
    }

    // The set area the user made stays when a pane goes: the frame gives the pane's room back.
    client.DBase();
    EXPECT_EQ(ClientSize(*f.frame), tvtest::PlaceText(0, 0, 1000, 900));
    EXPECT_EQ(PlaceIn(client, client.m_setHost), tvtest::PlaceText(120, 0, 880, 900 - 16 - 155));
    client.VTMon();
    EXPECT_EQ(ClientSize(*f.frame), tvtest::PlaceText(0, 0, 1000, 900 - 155));
}

TEST(Client, OpensSetFilesAndRefusesOtherKinds)
{
    FrameUnderTest f;
    VTClient& client = f.frame->m_client;
    const std::string folder = tvtest::MakeTempDir("client");
    ASSERT_TRUE(tvtest::WriteSetFile(folder, "Banks First.KLS",
                                     {tvtest::MakeDataFile("Bank A", 16, true), tvtest::MakeDataFile("Bank B", 16, true),
                                      tvtest::MakeDataFile("Single", 8), tvtest::MakeDataFile("Last", 8)}));
    ASSERT_TRUE(tvtest::WriteSetFile(folder, "Only Banks.kls",
                                     {tvtest::MakeDataFile("Bank A", 16, true), tvtest::MakeDataFile("Bank B", 16, true)}));
    tvtest::WriteFileBytes(folder + "/Old.klg", "x");

    // In the single-instrument program a set starts with its first single patch.
    EXPECT_TRUE(client.OpenFile((folder + "/Banks First.KLS").c_str()));
    EXPECT_EQ(Components(f), (std::vector<std::string>{"Single", "Bank A", "Bank B", "Last"}));
    EXPECT_EQ(client.m_setName, "Banks First.KLS");
    EXPECT_EQ(client.m_syncPending, 1);

    EXPECT_TRUE(client.OpenFile((folder + "/Only Banks.kls").c_str()));
    EXPECT_EQ(Components(f), (std::vector<std::string>{"Bank A", "Bank B"}));

    // An old set file is refused with the conversion message; the set stays.
    EXPECT_FALSE(client.OpenFile((folder + "/Old.klg").c_str()));
    EXPECT_EQ(f.alerts.Count("Files with .KLG extensions need to be converted to .KLS"), 1);
    EXPECT_FALSE(client.OpenFile((folder + "/Missing.kls").c_str()));
    EXPECT_FALSE(client.OpenFile((folder + "/Notes.txt").c_str()));
    EXPECT_EQ(Components(f), (std::vector<std::string>{"Bank A", "Bank B"}));

    // A Line 6 file is the set window's to take.
    EXPECT_TRUE(client.OpenFile((folder + "/Tone.L6T").c_str()));
}

TEST(Client, SetIsOfferedForTransmissionOnceAfterOpening)
{
    FrameUnderTest f;
    VTClient& client = f.frame->m_client;
    const std::string folder = tvtest::MakeTempDir("sync");
    ASSERT_TRUE(tvtest::WriteSetFile(folder, "Live.kls", {tvtest::MakeDataFile("Alpha", 8)}));
    f.basics->MainUseSynchronizedEditing(1);
    ASSERT_TRUE(client.OpenFile((folder + "/Live.kls").c_str()));
    f.frame->SendMessage(WM_FRAME_SYNCHRONIZE);
    EXPECT_EQ(f.alerts.Count("Synchronize this set file to Alpha?"), 1);
    EXPECT_EQ(f.alerts.Count("Transmit Live.kls to Alpha?"), 1);
    // Answered No: nothing sent, and not asked again.
    EXPECT_TRUE(f.basics->transfers.empty());
    f.frame->SendMessage(WM_FRAME_SYNCHRONIZE);
    EXPECT_EQ(f.alerts.Count("Synchronize this set file"), 1);
}

TEST(Client, DataPathOfTheFirstInstrument)
{
    FrameUnderTest f;
    char buffer[256];
    // The empty studio has no instrument: the data folder alone.
    ASSERT_EQ(StudioDoc.GetInstrumentCount(), 0);
    EXPECT_EQ(f.frame->m_client.SendMessage(WM_CLIENT_DATAPATH, 0, reinterpret_cast<LPARAM>(buffer)), 0);
    char data[256];
    f.basics->MainGetDataPath(data, sizeof data);
    EXPECT_STREQ(buffer, data);
}

TEST(Client, ShippedDemoModuleBecomesTheSingleInstrument)
{
    tvtest::ConfigureShellPaths();
    VTBasics basics;
    basics.MainProgramType(5);
    StudioDoc.m_services = &basics;
    char saved[256];
    std::snprintf(saved, sizeof saved, "%s", VTBasics::InstrumentPath);
    ASSERT_STREQ(VTBasics::InstrumentStr, "Demo Synth");
    ASSERT_EQ(ConfigMonotrack(&basics), 1);
    ASSERT_EQ(StudioDoc.GetInstrumentCount(), 1);
    VTDrvList* instrument = StudioDoc.GetInstrument(0);
    EXPECT_STREQ(instrument->m_displayName, "Demo Synth");
    const Synth* program = StudioDoc.GetInfoWithID(7001);
    const Synth* bank = StudioDoc.GetInfoWithID(7002);
    ASSERT_NE(program, nullptr);
    ASSERT_NE(bank, nullptr);
    EXPECT_STREQ(program->m_make, "Orvane");
    // Copies: the packed record's fields are not aligned for the comparisons' references.
    const DWORD programLength = program->m_dataLength;
    const DWORD bankPatches = bank->m_patchCount;
    const int bankFlag = bank->m_keepsDefinedBits;
    EXPECT_EQ(programLength, 70u);
    EXPECT_EQ(bankPatches, 16u);
    EXPECT_EQ(bankFlag, 1);
    char folder[256] = {};
    EXPECT_EQ(StudioDoc.GetZDDir(folder), 1);
    EXPECT_STREQ(folder, "Demo Synth");

    // A new set of the instrument holds a copy of each driver's template.
    CPtrArray files;
    ASSERT_TRUE(StudioDoc.CreateNewSetInArray(files, static_cast<VTDrvList*>(nullptr)));
    EXPECT_EQ(files.GetSize(), 2);
    for (int i = 0; i < files.GetSize(); ++i)
        FreeDataFile(static_cast<DataFile*>(files[i]));

    StudioDoc.DrvClearAll(0);
    basics.SetInstrumentPath(saved);
    StudioDoc.m_services = nullptr;
}
