// The transfer status windows without a display: where their controls go, the lines and
// messages the receive window shows, and what its buttons tell the waiting transfer.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "hostshim/CString.h"
#include "hostshim/Wnd.h"
#include "midi/DataFileTransfer.h"
#include "midi/TransferStatus.h"
#include "midi/TransferStatusLayout.h"
#include "tests/core/helpers/CoreFixtures.h"
#include "tests/platform/helpers/TestWnd.h"
#include "midi/Transport.h"

namespace {

using coretest::FileDeleter;
using coretest::FilePtr;

// The patch count divides the fixed 100-byte body, so it must not be zero. With 4 patches the
// stride is 25 and the patch bits flag is set; the default of 1 gives a stride of 100 and leaves
// the flag clear.
FilePtr MakeStatusFile(const char* instrument, DWORD patches = 1)
{
    FilePtr file(AllocDataFile());
    Synth synth{};
    std::strcpy(synth.m_model, "Model 7");
    synth.m_dataLength = 100;
    synth.m_patchCount = patches;
    synth.m_patchStride = 100 / patches;
    synth.m_portIn = 200;  // no such port is open
    synth.m_portOut = 200;
    synth.m_usesPatchBits = patches > 1 ? 1 : 0;
    AllocChunk(&file->m_pShdr, &file->m_shdrLen, sizeof synth, &synth);
    AllocChunk(&file->m_pBody, &file->m_bodyLen, 100);
    AllocChunk(&file->m_pXtra, &file->m_xtraLen, sizeof(DFXtra));
    std::strcpy(GetXtra(file.get())->m_instrumentName, instrument);
    return file;
}

// Runs the main loop until done() or about two seconds have passed.
template <typename Done>
bool TransferStatusPumpUntil(Done done)
{
    // done() is asked before each pass and once more after the loop, so a condition met by the
    // last pass still counts. It must therefore bear being called repeatedly. Running out of
    // passes returns false instead of hanging the test.
    for (int i = 0; i < 200 && !done(); ++i)
        PeekMessage(nullptr, nullptr, 0, 0, 0);
    return done();
}

// The status texts the window sends to the monitor.
std::mutex g_monitorLock;
std::vector<std::string> g_monitorTexts;
// Keeps the texts for port 254 and drops other traffic. The length only rules out empty messages;
// the text is read up to its closing zero, so the sender has to supply one.
void RecordMonitor(int port, unsigned char* bytes, unsigned length)
{
    std::lock_guard<std::mutex> hold(g_monitorLock);
    if (port == 254 && length > 0)
        g_monitorTexts.emplace_back(reinterpret_cast<const char*>(bytes));
}

// Each test gets a visible parent and a services object whose m_midiInStatus holds the open status
// window. A test sends or posts messages, pumps the loop, and then looks at the services object.
class ReceiveWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(parent.Create(nullptr, "parent", WS_VISIBLE, CRect(0, 0, 500, 320), nullptr, 0));
        basics.ClearPortReceiveState(-1);
        ResetEvent(basics.m_waitEvent);
        VTBasics::Environment = 0;
        // Other tests of the process install their own.
        SetTransferStatusWindows(GetMidiStatusWindows());
    }
    // The status window goes before the parent it was created on; one that has already closed left
    // the field null and is skipped. The environment is static, so its value is put back for other
    // tests.
    void TearDown() override
    {
        if (basics.m_midiInStatus != nullptr)
            static_cast<CWnd*>(basics.m_midiInStatus)->DestroyWindow();
        parent.DestroyWindow();
        VTBasics::Environment = m_environment;
    }

    // Opens the window as the data-file transfer does.
    VTMidiInStatus* Open(DataFile* file)
    {
        TransferStatusWindows* windows = GetTransferStatusWindows();
        EXPECT_NE(windows, nullptr);
        VTIOWin* window = windows->Create(basics, &parent, file, kStatusStyleOther);
        // Closed(), TearDown() and the tests reach the window through this field, so it has to be
        // stored here. The cast below yields null for a window of another class.
        basics.m_midiInStatus = window;
        return dynamic_cast<VTMidiInStatus*>(window);
    }
    bool Closed() { return TransferStatusPumpUntil([&] { return basics.m_midiInStatus == nullptr; }); }

    tvtest::TestWnd parent;
    VTBasics basics;
    int m_environment = VTBasics::Environment;
};

}  // namespace

// Ok and Cancel are 80 wide, centred on a quarter and three quarters of the width. At 600 the gap
// from 190 to 410 takes both other buttons, each 8 from its neighbour. At 300 only 115 to 185 is
// left, so both drop to a row at 270, 8 below the first row's bottom of 262.
TEST(StatusLayout, NarrowParentPutsCancelAllUnderCancelAndFastTipsUnderOk)
{
    struct Case {
        const char* name;
        int width;
        CRect cancelAll;
        CRect fastTips;
    };
    const Case cases[] = {
        // W 600: Ok 110-190, Cancel 410-490 on the row 240-262.
        {"wide", 600, CRect(322, 240, 402, 262), CRect(198, 240, 278, 262)},
        // W 300: Ok 35-115, Cancel 185-265: no room between them.
        {"narrow", 300, CRect(185, 270, 265, 292), CRect(35, 270, 115, 292)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const InStatusLayout l = LayoutInStatus({0, 0, c.width, 300}, false, false);
        EXPECT_EQ(l.cancelAll, c.cancelAll);
        EXPECT_EQ(l.fastTips, c.fastTips);
        // Both progress rows hang from the bottom edge: with a height of 300 the bytes row starts
        // 96 above it, at 204, and the patches row 44 higher, at 160.
        EXPECT_EQ(l.bytes, CRect(24, 204, c.width - 24, 226));
        EXPECT_EQ(l.patches, CRect(24, 160, c.width - 24, 182));
    }
}

// At a height of 400 the bytes row starts at 304 and the patches row at 260. The box ends 12 above
// the topmost row in use: at 292 without patch progress, at 248 with it. The third argument moves
// the box 8 to the left and keeps its width of 552.
TEST(StatusLayout, MessageBoxRisesWithThePatchProgressAndIsInsetOnceResized)
{
    EXPECT_EQ(LayoutInStatus({0, 0, 600, 400}, false, true).messageBox, CRect(16, 212, 568, 292));
    EXPECT_EQ(LayoutInStatus({0, 0, 600, 400}, false, false).messageBox, CRect(24, 212, 576, 292));
    EXPECT_EQ(LayoutInStatus({0, 0, 600, 400}, true, false).messageBox, CRect(24, 168, 576, 248));
    // The offsets move everything.
    EXPECT_EQ(LayoutInStatus({10, 20, 600, 400}, false, false).ok, CRect(120, 360, 200, 382));
    EXPECT_EQ(LayoutOutStatus({0, 0, 400, 200}).cancel, CRect(260, 140, 340, 162));
    EXPECT_EQ(LayoutOutStatus({0, 0, 400, 200}).progress, CRect(24, 104, 376, 126));
}

TEST(StatusLayout, AreaTakesWidthAndHeightOnlyWhenBothAreSet)
{
    StatusLooks looks;
    looks.xOfs = 5;
    looks.yOfs = 6;
    looks.width = 300;
    const CRect client(0, 0, 640, 480);
    // The height is still zero here, so the width of 300 is ignored as well and the client's 640
    // by 480 applies. The offset of 5 counts all the same.
    const StatusArea clientSize = StatusAreaOf(client, looks);
    EXPECT_EQ(clientSize.w, 640);
    EXPECT_EQ(clientSize.h, 480);
    EXPECT_EQ(clientSize.x, 5);
    looks.height = 200;
    const StatusArea own = StatusAreaOf(client, looks);
    EXPECT_EQ(own.w, 300);
    EXPECT_EQ(own.h, 200);
}

TEST(StatusLines, NameTheInstrumentPortsChannelAndCount)
{
    FilePtr file = MakeStatusFile("Studio Synth");
    // Points into the file's own header, and the lambda below reads the file afresh on each call,
    // so a field changed here shows in the next list.
    Synth* synth = GetSynth(file.get());
    synth->m_hasChannel = 1;
    synth->m_channel = 3;
    StatusLooks looks;
    auto texts = [&](bool progressOnly) {
        std::vector<std::string> out;
        for (const StatusTextLine& line :
             InStatusLines(file.get(), looks, 10, "Port In", "Port Out", 1234, progressOnly))
            out.push_back(line.text);
        return out;
    };
    // The stored channel 3 is shown as 4 because channels count from one unless m_channelsFromZero
    // is set; with that flag the same 3 stays 3.
    EXPECT_EQ(texts(false), (std::vector<std::string>{"Receiving: Studio Synth Model 7",
                                                      "MIDI IN Port: Port In",
                                                      "MIDI OUT Port: Port Out",
                                                      "SysEx Channel: 4", "Bytes Received: 1234"}));
    synth->m_channelsFromZero = 1;
    synth->m_hasChannel = 1;
    EXPECT_EQ(texts(true)[3], "SysEx Channel: 3");
    EXPECT_EQ(texts(true)[4], "Waiting to Receive SysEx");
    synth->m_hasChannel = 0;
    // Without a channel its line disappears and the later ones move up, which is why the count is
    // found at index 3 below.
    EXPECT_EQ(texts(false).size(), 4u);
    // The bands: line 1 from 16 to 63 below the top, the count's as high as the one above, and
    // while nothing has arrived the way out under it, as high again.
    const auto lines = InStatusLines(file.get(), looks, 10, "", "", 0, false);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines.front().top, 26);
    EXPECT_EQ(lines.front().bottom, 73);
    EXPECT_TRUE(lines.front().large);
    EXPECT_EQ(lines[3].text, "Bytes Received: 0");
    EXPECT_EQ(lines[3].top, 170);
    EXPECT_EQ(lines[3].bottom, 233);
    EXPECT_EQ(lines[4].text, "Nothing received yet: Cancel (or Escape) ends the wait");
    EXPECT_EQ(lines[4].top, 234);
    EXPECT_EQ(lines[4].bottom, 297);
    EXPECT_EQ(InStatusLines(file.get(), looks, 10, "", "", 0, true).back().text, lines[4].text)
        << "also while only the bank's progress shows";
}

// Each message line ends with CR LF, a blank line follows, then the counts, the loop warning if
// both counts are equal, and the hint. Equal includes 0 and 0, so a transfer in which nothing
// moved warns too. The monitor gets the non-empty message lines and the counts, but neither
// warning nor hint.
TEST(StatusMessages, LinesReachTheTextAndTheMonitorWithTheCountsAndTheLoopWarning)
{
    struct Case {
        const char* name;
        const char* message;
        DWORD received, sent;
        std::string appended;
        std::vector<std::string> monitor;
    };
    const std::string counts = "Bytes Received: 0  Bytes Sent: 0  # of Loops: 2";
    const std::string loop = "Bytes received and sent are the same! There may be a MIDI loop...\r\n";
    const std::string hint = "Press Cancel or Cancel All to cancel the operation\r\n\r\n";
    const Case cases[] = {
        {"two lines, nothing moved", "ERROR! No reply\nwhen receiving", 0, 0,
         "ERROR! No reply\r\nwhen receiving\r\n\r\n" + counts + "\r\n" + loop + hint,
         {"ERROR! No reply", "when receiving", counts}},
        {"counts differ", "Done", 10, 4,
         "Done\r\n\r\nBytes Received: 10  Bytes Sent: 4  # of Loops: 2\r\n" + hint,
         {"Done", "Bytes Received: 10  Bytes Sent: 4  # of Loops: 2"}},
        {"empty lines reach only the text", "\nA\n", 3, 3,
         "\r\nA\r\n\r\n\r\nBytes Received: 3  Bytes Sent: 3  # of Loops: 2\r\n" + loop + hint,
         {"A", "Bytes Received: 3  Bytes Sent: 3  # of Loops: 2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CString text = kStatusMessagesStart;
        std::vector<std::string> monitor;
        AppendStatusMessage(text, c.message, c.received, c.sent, 2, &monitor);
        EXPECT_EQ(std::string(text), kStatusMessagesStart + c.appended);
        EXPECT_EQ(monitor, c.monitor);
    }
}

TEST_F(ReceiveWindow, CoversItsParentAndShowsTheControlsOfTheTransfer)
{
    FilePtr single = MakeStatusFile("Studio Synth");
    VTMidiInStatus* window = Open(single.get());
    ASSERT_NE(window, nullptr);
    CRect frame;
    window->GetClientRect(&frame);
    EXPECT_EQ(frame.Width(), 500);
    EXPECT_EQ(frame.Height(), 320);
    EXPECT_FALSE(window->m_ok.IsWindowVisible());  // until bytes arrive
    EXPECT_TRUE(window->m_cancel.IsWindowVisible());
    EXPECT_FALSE(window->m_cancelAll.IsWindowVisible());  // not a series
    EXPECT_TRUE(window->m_fastTips.IsWindowVisible());
    EXPECT_FALSE(window->m_patches.IsWindowVisible());

    // The next file of a series is a bank received patch by patch.
    basics.m_keepStatusWindow = true;
    FilePtr bank = MakeStatusFile("Studio Synth", 4);
    // m_keepStatusWindow has to be set before this call, since the open window decides here which
    // controls the new file needs: four patches bring up the patch progress, the series brings up
    // Cancel All.
    GetTransferStatusWindows()->SetDataFile(basics.m_midiInStatus, bank.get());
    EXPECT_TRUE(window->m_patches.IsWindowVisible());
    EXPECT_TRUE(window->m_cancelAll.IsWindowVisible());
    basics.m_keepStatusWindow = false;
}

TEST_F(ReceiveWindow, CancelEndsTheWaitAndClosesTheWindow)
{
    for (UINT button : {kStatusCancel, kStatusCancelAll, kStatusOk}) {
        SCOPED_TRACE(button);
        FilePtr file = MakeStatusFile("Studio Synth");
        ASSERT_NE(Open(file.get()), nullptr);
        ResetEvent(basics.m_waitEvent);
        // The round before left its button number in this field, so zero shows that it has been
        // cleared by the time the new window is open.
        EXPECT_EQ(basics.m_statusAnswer, 0);
        static_cast<CWnd*>(basics.m_midiInStatus)->SendMessage(WM_COMMAND, button, 0);
        EXPECT_EQ(basics.m_statusAnswer, static_cast<int>(button));
        EXPECT_FALSE(basics.m_bytesHadArrived);
        // A timeout of zero only polls: the result 0 means the event is signalled, so a transfer
        // waiting on it would wake.
        EXPECT_EQ(WaitForSingleObject(basics.m_waitEvent, 0), 0u);
        EXPECT_TRUE(Closed());
    }
}

// The message's result tells whether it was acted on: 0 in environment 2, where neither the answer
// nor the series flag changes, and 1 in environment 0, where both are set.
TEST_F(ReceiveWindow, ForcedCancelAllWorksOnlyStandalone)
{
    FilePtr file = MakeStatusFile("Studio Synth");
    ASSERT_NE(Open(file.get()), nullptr);
    CWnd* window = basics.m_midiInStatus;
    VTBasics::Environment = 2;
    EXPECT_EQ(window->SendMessage(WM_VT_STATUSCANCELALL), 0);
    EXPECT_EQ(basics.m_statusAnswer, 0);
    EXPECT_FALSE(basics.m_stopSeries);
    VTBasics::Environment = 0;
    EXPECT_EQ(window->SendMessage(WM_VT_STATUSCANCELALL), 1);
    EXPECT_EQ(basics.m_statusAnswer, static_cast<int>(kStatusCancelAll));
    EXPECT_TRUE(basics.m_stopSeries);
    basics.m_stopSeries = false;
    EXPECT_TRUE(Closed());
}

TEST_F(ReceiveWindow, TransferMessagesFillTheMessageBoxAndTheMonitor)
{
    FilePtr file = MakeStatusFile("Studio Synth");
    VTMidiInStatus* window = Open(file.get());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->m_messageBox.m_hWnd, nullptr);  // made with the first message
    VTBasics::AddMidiOutMonitor(RecordMonitor);
    DisplayMessage(basics, "ERROR! MIDI Device did not respond!\nwhen receiving a Model 7");
    ASSERT_TRUE(TransferStatusPumpUntil([&] { return window->m_messageBox.m_hWnd != nullptr; }));
    // The lock taken below is held to the end of the test, also while Closed() pumps, so a monitor
    // still installed by then could block on it.
    VTBasics::RemoveMidiOutMonitor(RecordMonitor);
    const std::string text(window->MessageText());
    EXPECT_EQ(text.find("Messages\r\n=========\r\n\r\nERROR! MIDI Device did not respond!\r\n"
                        "when receiving a Model 7\r\n\r\nBytes Received: 0"),
              0u);
    // The field keeps the carriage returns of the line ends.
    CString shown;
    window->m_messageBox.GetWindowText(shown);
    std::string expected = text;
    std::erase(expected, '\n');
    EXPECT_EQ(std::string(shown), expected);
    std::lock_guard<std::mutex> hold(g_monitorLock);
    EXPECT_EQ(g_monitorTexts,
              (std::vector<std::string>{"ERROR! MIDI Device did not respond!",
                                        "when receiving a Model 7",
                                        "Bytes Received: 0  Bytes Sent: 0  # of Loops: 0"}));
    // The transfer's end closes a window that is not kept for a series.
    EXPECT_TRUE(GetTransferStatusWindows()->Post(basics.m_midiInStatus, WM_VT_STATUSCLOSE, 0, 0));
    EXPECT_TRUE(Closed());
}

TEST_F(ReceiveWindow, ForgottenServicesStillLetTheWindowClose)
{
    FilePtr file = MakeStatusFile("Studio Synth");
    ASSERT_NE(Open(file.get()), nullptr);
    CWnd* window = basics.m_midiInStatus;
    VTIOWinForgetBasics(basics.m_midiInStatus);
    window->SendMessage(WM_COMMAND, kStatusCancel, 0);
    EXPECT_EQ(basics.m_statusAnswer, 0);
    // The window no longer knows the services object, so this test lets go of it.
    EXPECT_TRUE(TransferStatusPumpUntil([&] { return !CWndListVerify(window); }));
    // TearDown() destroys whatever this field points to, so the address of a window already gone
    // must not stay in it.
    basics.m_midiInStatus = nullptr;
}

// Percent multiplies by 100 and divides by the total, taking a total of 0 as 1, so 3 bytes give
// 300: the result is not capped at 100. For 4294967295 bytes of 4000 the product no longer fits 32
// bits and needs a wider type; 429496729500 / 4000 is 107374182 once the fraction is cut.
TEST(TransmitWindow, ZeroTotalCountsAsOne)
{
    VTMidiOutStatus none(nullptr, 0, 0);
    EXPECT_EQ(none.Percent(0), 0u);
    EXPECT_EQ(none.Percent(3), 300u);
    VTMidiOutStatus some(nullptr, 0, 4000);
    EXPECT_EQ(some.Percent(1000), 25u);
    EXPECT_EQ(some.Percent(0xFFFFFFFF), 107374182u);  // no overflow on the way
}
