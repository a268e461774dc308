// The main frame's message bus: what its own messages answer, how records reach the panes, the
// title, the incoming MIDI records and the choice of sender for a file to transmit.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>

#include "TempHome.h"
#include "core/DataFile.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Midi.h"
#include "midi/InAMidi.h"
#include "shell/ShellMessages.h"
#include "tests/platform/helpers/TestWnd.h"
#include "tests/shell/helpers/ShellTestSupport.h"

using tvtest::ByteString;
using tvtest::FrameUnderTest;
using tvtest::Pump;
using tvtest::TestWnd;

namespace {

LRESULT Send(CMainFrame* frame, UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
{
    return frame->SendMessage(message, wParam, lParam);
}

// A window of the walk: a child of the client, beside the pane hosts.
void AddPane(FrameUnderTest& f, TestWnd& pane, int id)
{
    ASSERT_TRUE(pane.Create(nullptr, "", 3, CRect(0, 0, 10, 10), &f.frame->m_client, id));
}

// A pane that keeps the sub-code of every record it is sent (records live only during the call).
class MessageBusRecordPane : public TestWnd {
public:
    std::vector<BYTE> codes;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_USER)
            codes.push_back(reinterpret_cast<const Message*>(lParam)->m_code);
        // The record is passed on after it is noted, so an answer set in the pane's answers still
        // decides what the frame gets back.
        return TestWnd::MessageMap(message, wParam, lParam);
    }
    int Records(BYTE code) const { return static_cast<int>(std::count(codes.begin(), codes.end(), code)); }
};

}  // namespace

TEST(MessageBus, AnswersItsOwnMessages)
{
    FrameUnderTest f;
    struct Case {
        const char* name;
        UINT message;
        WPARAM wParam;
        LRESULT expected;
    };
    // Only fixed answers stand in the table; those that depend on an address or on the host are
    // checked after the loop.
    const Case cases[] = {
        {"33083 does nothing and answers 1", WM_FRAME_NOTHING_83, 0, 1},
        {"33042 answers -1", WM_FRAME_NOTHING_42, 0, -1},
        {"33056 answers 0", WM_FRAME_NOTHING_56, 0, 0},
        {"the busy counter starts at 0", WM_FRAME_GETBUSY, 0, 0},
        {"data-file id 0 has no driver", WM_FRAME_HASDRIVER, 0, 0},
        {"no driver has the id", WM_FRAME_HASDRIVER, 4321, 0},
        {"no current target", WM_FRAME_GETTARGET, 0, 0},
        {"no studio window", WM_FRAME_GETSTUDIO, 0, 0},
        {"the set window is only offered when asked with 33029", WM_FRAME_SETWND82, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Send(f.frame, c.message, c.wParam), c.expected);
    }
    // The client is a member of the frame, so the address answered here is valid only as long as
    // the frame itself.
    EXPECT_EQ(Send(f.frame, WM_FRAME_GETCLIENT), reinterpret_cast<LRESULT>(&f.frame->m_client));

    // Inside a plug-in host every data-file id but 0 counts as known.
    f.basics->MainEnvironment(2);
    // The same id answered 0 in the table above; only the environment has changed.
    EXPECT_EQ(Send(f.frame, WM_FRAME_HASDRIVER, 4321), 1);
    EXPECT_EQ(Send(f.frame, WM_FRAME_HASDRIVER, 0), 0);
    // Back to the stand-alone environment, so that nothing afterwards runs as if in a host.
    f.basics->MainEnvironment(0);
}

TEST(MessageBus, BusyCounterNeverFallsBelowZero)
{
    FrameUnderTest f;
    // wParam 0 lowers the counter and 1 raises it. Lowering at 0 leaves 0; if it went to -1, the
    // two raises and one lowering below would end at 0 instead of 1.
    Send(f.frame, WM_FRAME_BUSY, 0);
    EXPECT_EQ(Send(f.frame, WM_FRAME_GETBUSY), 0);
    Send(f.frame, WM_FRAME_BUSY, 1);
    Send(f.frame, WM_FRAME_BUSY, 1);
    Send(f.frame, WM_FRAME_BUSY, 0);
    EXPECT_EQ(Send(f.frame, WM_FRAME_GETBUSY), 1);
}

TEST(MessageBus, KeysOfTheValueStore)
{
    FrameUnderTest f;
    // Asking for a new key already reserves it, although nothing has been stored under it;
    // otherwise 1 would be the smallest free key again below.
    EXPECT_EQ(Send(f.frame, WM_FRAME_NEWAPPVAR), 1);
    Send(f.frame, WM_FRAME_SETAPPVAR, 2, 20);
    Send(f.frame, WM_FRAME_SETAPPVAR, 4, 40);
    // The smallest free key after 1, 2 and 4.
    EXPECT_EQ(Send(f.frame, WM_FRAME_NEWAPPVAR), 3);
    EXPECT_EQ(Send(f.frame, WM_FRAME_GETAPPVAR, 4), 40);
    // Setting a key that exists replaces its value.
    Send(f.frame, WM_FRAME_SETAPPVAR, 4, 41);
    EXPECT_EQ(Send(f.frame, WM_FRAME_GETAPPVAR, 4), 41);
    // A key that was never taken answers -1, so a caller cannot tell it from a stored -1.
    EXPECT_EQ(Send(f.frame, WM_FRAME_GETAPPVAR, 9), -1);
}

TEST(MessageBus, CurrentTargetIsForgottenWhenItGoes)
{
    FrameUnderTest f;
    TestWnd target;
    TestWnd other;
    // Neither window is ever created: the frame only has to keep the pointer and compare it.
    Send(f.frame, WM_FRAME_SETTARGET, 0, reinterpret_cast<LPARAM>(&target));
    EXPECT_EQ(Send(f.frame, WM_FRAME_GETTARGET), reinterpret_cast<LRESULT>(&target));
    // The message names the object that is going. Another object leaves the target alone; the
    // target itself must be dropped, or the frame would go on handing out a pointer to something
    // that no longer exists.
    Send(f.frame, WM_FRAME_DATAFILEFREED, 0, reinterpret_cast<LPARAM>(&other));
    EXPECT_EQ(Send(f.frame, WM_FRAME_GETTARGET), reinterpret_cast<LRESULT>(&target));
    Send(f.frame, WM_FRAME_DATAFILEFREED, 0, reinterpret_cast<LPARAM>(&target));
    EXPECT_EQ(Send(f.frame, WM_FRAME_GETTARGET), 0);
}

TEST(MessageBus, RecordsReachEveryPaneOrNone)
{
    FrameUnderTest f;
    MessageBusRecordPane first;
    MessageBusRecordPane second;
    AddPane(f, first, 7);
    AddPane(f, second, 8);

    // A distributed code reaches every window of the walk once.
    EXPECT_EQ(f.frame->SendRecord(48), 1);
    EXPECT_EQ(first.Records(48), 1);
    EXPECT_EQ(second.Records(48), 1);

    // An unknown code reaches no window and answers 0.
    EXPECT_EQ(f.frame->SendRecord(200), 0);
    EXPECT_EQ(first.Records(200), 0);
    EXPECT_EQ(second.Records(200), 0);

    // The frame answers this code itself, with its own basics object.
    EXPECT_EQ(f.frame->SendRecord(kMsgGetBasics), reinterpret_cast<LRESULT>(f.basics));
    // This code is not meant to arrive at all: it answers 0 and raises an alert.
    EXPECT_EQ(f.frame->SendRecord(kRecCreateChild), 0);
    EXPECT_EQ(f.alerts.Count("Error 'CMainFrame::CreateChild' should never be called"), 1);

    // The asked window is the first that answers the test.
    first.answers[WM_USER] = 1;
    // The first pane now answers 1 to every record, which makes it the first window with an answer
    // other than 0, and the walk returns that window instead of the 1.
    EXPECT_EQ(f.frame->SendRecord(kRecFindBank), reinterpret_cast<LRESULT>(&first));
    // Here the pointer decides and not the answer: second is returned although first still answers
    // 1. A window that was never created is not part of the walk and gives 0.
    EXPECT_EQ(f.frame->SendRecord(kRecExists, &second), reinterpret_cast<LRESULT>(&second));
    TestWnd stranger;
    EXPECT_EQ(f.frame->SendRecord(kRecExists, &stranger), 0);
}

TEST(MessageBus, TitleShowsTheSetName)
{
    FrameUnderTest f;
    f.frame->SetTitle("Tonevault");
    struct Case {
        const char* name;
        WPARAM synchronised;
        const char* expected;
    };
    // The ending is cut off in either case of letters, and "NEW" stands for a set without a name,
    // which leaves the bare title. "abc" is shorter than the ending and stays whole; "a.kls"
    // leaves a single letter.
    const Case cases[] = {
        {"Mix.kls", 0, "Tonevault - Mix"},
        {"Mix.KLS", 1, "Tonevault - Mix [Synchronized]"},
        {"NEW", 0, "Tonevault"},
        {"a.kls", 0, "Tonevault - a"},
        {"abc", 0, "Tonevault - abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Send(f.frame, WM_FRAME_TITLE, c.synchronised, reinterpret_cast<LPARAM>(c.name));
        CString text;
        f.frame->GetWindowText(text);
        EXPECT_STREQ(text, c.expected);
        // The base title must stay as it was set, or each new set name would be added to the one
        // before.
        EXPECT_STREQ(f.frame->GetTitle(), "Tonevault");
    }
    // Without a name the set name stays.
    Send(f.frame, WM_FRAME_TITLE, 0, 0);
    // The name kept is that of the table's last case, so this check depends on the order of the
    // cases.
    CString text;
    f.frame->GetWindowText(text);
    EXPECT_STREQ(text, "Tonevault - abc");
}

TEST(MessageBus, IncomingMidiInEchoMode5PassesOnlyTheDefaultPort)
{
    FrameUnderTest f;
    TestWnd pane;
    AddPane(f, pane, 7);
    // Called with -1, both methods are used to read the present value, which is put back at the
    // end of the test.
    const int echo = f.basics->MainEchoMode(-1);
    const int portIn = f.basics->MainPortIn(-1);
    f.basics->MainEchoMode(5);
    f.basics->MainPortIn(2);
    // Port 3 comes first and must be dropped; port 2, set as the default above, must get through.
    // That leaves exactly one message at the pane.
    for (const uint32_t port : {3u, 2u}) {
        auto* record = new MidiInRecord{};
        record->kind = kMidiInSysEx;
        record->port = port;
        // The first four bytes hold the length of what follows, lowest byte first: 2, for the
        // bytes F0 and F7.
        record->data = new unsigned char[6]{2, 0, 0, 0, 0xF0, 0xF7};
        // The frame frees the record and its bytes in both cases.
        Send(f.frame, WM_VT_MIDIIN, 0, reinterpret_cast<LPARAM>(record));
    }
    EXPECT_EQ(pane.Count(WM_VT_MIDIIN), 1);
    f.basics->MainEchoMode(echo);
    f.basics->MainPortIn(portIn);
}

TEST(MessageBus, SysExFromTheInputLayerReachesEveryRegisteredFrameOnce)
{
    FrameUnderTest one;
    FrameUnderTest two;
    TestWnd paneOne;
    TestWnd paneTwo;
    AddPane(one, paneOne, 7);
    AddPane(two, paneTwo, 7);
    ByteString seen[2];
    int copies[2] = {0, 0};
    int index = 0;
    for (TestWnd* pane : {&paneOne, &paneTwo}) {
        // Each handler needs its own copy of the index. Taken by reference, index would already be
        // 2 when the messages arrive, one past the end of both arrays.
        const int i = index++;
        pane->onMessage = [&, i](TestWnd&, UINT message, WPARAM, LPARAM lParam) {
            if (message != WM_VT_MIDIIN)
                return 0;
            const auto* record = reinterpret_cast<const MidiInRecord*>(lParam);
            // The bytes are copied during the call because the frame frees the record afterwards.
            // The length is read with memcpy, as data is a plain byte pointer that need not be
            // aligned for a 32-bit number.
            uint32_t length = 0;
            std::memcpy(&length, record->data, 4);
            seen[i].assign(record->data + 4, record->data + 4 + length);
            ++copies[i];
            return 1;
        };
    }
    unsigned char sysEx[] = {0xF0, 0x7D, 0x00, 0x11, 0xF7};
    MIDIHDR header{};
    header.lpData = sysEx;
    header.dwBufferLength = sizeof sysEx;
    header.dwBytesRecorded = sizeof sysEx;
    // The input callback is called directly, in place of a MIDI device that has received a long
    // message.
    WinService(nullptr, MIM_LONGDATA, 0, reinterpret_cast<DWORD_PTR>(&header), 0);
    ASSERT_TRUE(Pump([&] { return copies[0] > 0 && copies[1] > 0; }));
    // The condition is never true, so messages are pumped for the whole time. A second copy gets
    // the chance to arrive before the counts are compared with 1, which the wait above would not
    // notice.
    Pump([] { return false; }, 200);
    EXPECT_EQ(copies[0], 1);
    EXPECT_EQ(copies[1], 1);
    EXPECT_EQ(seen[0], ByteString(sysEx, sysEx + sizeof sysEx));
    EXPECT_EQ(seen[1], seen[0]);
}

TEST(MessageBus, TransmitChoosesTheSenderByTheNamesEnding)
{
    FrameUnderTest f;
    const std::string folder = tvtest::MakeTempDir("transmit");
    const ByteString sysEx = {0xF0, 0x7D, 0x00, 0x10, 0x01, 0xF7};
    // A SysEx event in a MIDI file: delta time 0, the status F0, then the number of bytes after
    // it. Those are the five from 7D to F7, so the copy starts at the second byte of sysEx.
    ByteString event = {0x00, 0xF0, 0x05};
    event.insert(event.end(), sysEx.begin() + 1, sysEx.end());
    const ByteString smf = tvtest::SmfFile({tvtest::SmfTrack({event})});
    tvtest::WriteFileBytes(folder + "/song.MID", std::string(smf.begin(), smf.end()));
    tvtest::WriteFileBytes(folder + "/dump.syx", std::string(sysEx.begin(), sysEx.end()));
    ASSERT_TRUE(tvtest::WriteSetFile(folder, "two.kls",
                                     {tvtest::MakeDataFile("Alpha", 8), tvtest::MakeDataFile("Beta", 4)}));

    struct Case {
        const char* name;
        size_t sends;
        std::vector<std::string> transfers;
        int fileErrors;
    };
    // A path of four characters or fewer is read as a data file: a missing one is reported by
    // the disk layer and nothing is sent.
    const Case cases[] = {
        {"song.MID", 1, {}, 0},
        {"dump.syx", 0, {"MidiX"}, 0},
        {"two.kls", 0, {"Alpha", "Beta"}, 0},
        {"a.b", 0, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.basics->sends.clear();
        f.basics->transfers.clear();
        // The alerts add up over all cases, so only the difference belongs to this one.
        const int errorsBefore = f.alerts.Count("Attempting to access the file:");
        // Only "a.b" starts with an a. It goes without its folder, because the full path would be
        // longer than four characters and miss the short-path rule.
        const std::string path = c.name[0] == 'a' ? std::string(c.name) : folder + "/" + c.name;
        Send(f.frame, WM_FRAME_TRANSMITFILE, 0, reinterpret_cast<LPARAM>(path.c_str()));
        EXPECT_EQ(f.basics->sends.size(), c.sends);
        std::vector<std::string> makes;
        for (const auto& t : f.basics->transfers)
            makes.push_back(t.make);
        // The order counts too: the set's components must go out as they stand in the file.
        EXPECT_EQ(makes, c.transfers);
        EXPECT_EQ(f.alerts.Count("Attempting to access the file:") - errorsBefore, c.fileErrors);
    }
    // The data files go through a posted 33090 after the current message.
    Pump([] { return false; }, 100);
}
