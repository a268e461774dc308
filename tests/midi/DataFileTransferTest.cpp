// Whole data-file transfers against a scripted services object: receives on the calling thread
// and on the worker, patch by patch, with macro retries, the failure texts and the defined bits;
// transmits patch by patch; the patch bay.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ScriptedBasics.h"
#include "core/DataFile.h"
#include "core/DefinedPatches.h"
#include "hostshim/CString.h"
#include "hostshim/Wnd.h"
#include "midi/DataFileTransfer.h"
#include "tests/core/helpers/CoreFixtures.h"
#include "tests/macro/helpers/MacroTestSupport.h"
#include "tests/platform/helpers/TestWnd.h"

namespace {

using macrotest::AlertCatcher;
using macrotest::Hex;
using tvtest::Bytes;
using tvtest::ScriptedBasics;
using tvtest::ScriptedReply;

// Upper limit for each wait on a worker, so that a transfer which does not end becomes a failed
// assertion instead of a hanging test run.
constexpr int kWaitMs = 20000;
// Ports count from 0 in the record, while the messages to the user count from 1: this one is shown
// as port 7.
constexpr BYTE kIn = 6;

using coretest::FileDeleter;
using coretest::FilePtr;

// A data file of the common request-and-reply family, with an extension and, for a bank, the
// defined bits (every patch not defined).
FilePtr MakeFile(DWORD length, DWORD patches = 1, DWORD stride = 0)
{
    // The header is built in a local record and handed to AllocChunk, so callers change settings
    // afterwards through file->m_pShdr.
    FilePtr file(AllocDataFile());
    Synth synth{};
    std::strcpy(synth.m_make, "Maker");
    std::strcpy(synth.m_model, "Model");
    synth.m_dataLength = length;
    synth.m_patchCount = patches;
    // A stride of 0 stands for a single patch as long as the whole file.
    synth.m_patchStride = stride != 0 ? stride : length;
    synth.m_portIn = kIn;
    synth.m_portOut = 1;
    // The request is sent exactly as stored here, so a family receive shows up in the traffic as
    // F0 43 F7.
    synth.m_requestLength = 3;
    synth.m_request[0] = 0xF0;
    synth.m_request[1] = 0x43;
    synth.m_request[2] = 0xF7;
    AllocChunk(&file->m_pShdr, &file->m_shdrLen, sizeof synth, &synth);
    AllocChunk(&file->m_pBody, &file->m_bodyLen, length);
    AllocChunk(&file->m_pXtra, &file->m_xtraLen, sizeof(DFXtra));
    if (patches > 1) {
        // One bit per patch, rounded up to whole bytes: 3 patches need 1 byte, 128 need 16. A set
        // bit means not defined, so tests that transmit a bank clear these bytes first.
        const DWORD bytes = (patches + 7) / 8;
        AllocChunk(&file->m_pBdef, &file->m_bdefLen, bytes);
        std::memset(file->m_pBdef, 0xFF, file->m_bdefLen);
        // The value 1 makes a receive go patch by patch. A test that wants the bank in one piece
        // but with its bits kept sets it to 2.
        file->m_pShdr->m_usesPatchBits = 1;
        file->m_pShdr->m_keepsDefinedBits = 1;
    }
    return file;
}

// A whole SysEx message of length bytes.
Bytes MessageBytes(size_t length, BYTE tag = 1)
{
    // Length must be at least 1, since front and back need an element, and 2 or more for both
    // marks to survive. The tag fills the data bytes between them and lets a test recognise its
    // reply.
    Bytes m(length, tag);
    m.front() = 0xF0;
    m.back() = 0xF7;
    return m;
}

// The receive status window: records what the transfer posts to it.
class RecordingStatus : public TransferStatusWindows {
public:
    // The text is filled in just for WM_VT_STATUSTEXT; for other messages it stays empty and
    // lParam holds the plain value.
    struct Posted {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        std::string text;
    };

    // The transfer gets the address of an int as its window pointer. It serves as a token to pass
    // back to Post and must not be dereferenced as a VTIOWin.
    VTIOWin* Create(VTBasics&, CWnd*, DataFile*, DWORD style) override
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_styles.push_back(style);
        return reinterpret_cast<VTIOWin*>(&m_window);
    }
    void SetDataFile(VTIOWin*, DataFile*) override {}
    bool Post(VTIOWin*, UINT message, WPARAM wParam, LPARAM lParam, HsPostRelease) override
    {
        // Posts may come from the worker while the test thread reads, so both sides take m_lock.
        std::lock_guard<std::mutex> hold(m_lock);
        Posted post{message, wParam, lParam, {}};
        if (message == WM_VT_STATUSTEXT) {
            // The lParam of a status text is a CString on the heap that belongs to the receiver.
            // Its characters are copied out before the delete, and the recorded lParam must not be
            // followed afterwards.
            auto* text = reinterpret_cast<CString*>(lParam);
            post.text = static_cast<const char*>(*text);
            delete text;
        }
        m_posts.push_back(post);
        return true;
    }
    // Returns a copy made under the lock, so the caller can walk through it without holding up a
    // worker.
    std::vector<Posted> Posts()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_posts;
    }
    // Read by the tests without the lock, which is sound only once the transfer has ended or been
    // refused.
    std::vector<DWORD> m_styles;

private:
    // Exists to lend its address to Create.
    int m_window = 0;
    std::mutex m_lock;
    std::vector<Posted> m_posts;
};

// Installs the recorder as the process-wide status window provider around each test. Tests that
// need fresh posts for each case install a recorder of their own and put this one back at the end
// of the case.
class DataFileTransfer : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetTransferStatusWindows(&status);
        // PortInUse takes no services object, so the receive state of a port is shared between
        // objects. It is cleared here so that a test does not start with a port still marked busy.
        basics.ClearPortReceiveState(-1);
        // A manual-reset event that starts signalled. Every worker transfer that is waited for
        // must therefore reset it first, or the wait would return before the transfer has ended.
        m_event = CreateEvent(nullptr, TRUE, TRUE, nullptr);
    }
    void TearDown() override
    {
        // The provider pointer is taken back while the recorder still exists, as the fixture's
        // members are destroyed after TearDown.
        SetTransferStatusWindows(nullptr);
        DeleteEvent(m_event);
    }

    // Starts a receive on the worker with a status window and waits for its end.
    void ReceiveOnWorker(DataFile* file)
    {
        // Reset before the start, not after it: a quick worker could otherwise signal first and
        // have its signal wiped out, leaving the wait to time out.
        ResetEvent(m_event);
        // The second argument is the direction, 1 for receive and 0 for transmit; the fourth asks
        // for a status window. A failed ASSERT here leaves just this helper, so the calling test
        // still goes on.
        ASSERT_EQ(basics.MidiIODataFile(&requester, 1, file, 1, m_event), 1);
        ASSERT_EQ(WaitForSingleObject(m_event, kWaitMs), 0u);
    }

    // Declared before the services object and so destroyed after it.
    RecordingStatus status;
    ScriptedBasics basics;
    CWnd requester;
    HANDLE m_event = nullptr;
};

// ---- Receive ------------------------------------------------------------------------------------

TEST_F(DataFileTransfer, WholeFileReceiveOnTheCallingThreadDefinesTheFile)
{
    FilePtr file = MakeFile(8);
    // Marked as not defined beforehand, so that the 0 checked below must come from the receive
    // itself.
    GetXtra(file.get())->m_notDefined = 1;
    const Bytes reply = MessageBytes(8, 0x22);
    basics.replies.push_back(reply);
    // In polling mode the receive runs inside the call, so the results can be checked at once,
    // without an event or a wait.
    basics.m_pollingMode = true;
    EXPECT_EQ(basics.MidiIODataFile(nullptr, 1, file.get(), 0, nullptr), 1);
    EXPECT_EQ(Bytes(file->m_pBody, file->m_pBody + 8), reply);
    EXPECT_EQ(GetXtra(file.get())->m_notDefined, 0);
    EXPECT_NE(DWORD{file->m_pShdr->m_lastReceiveTime}, 0u);
    // One request brings in the whole file. The checks after it make sure that the port and the
    // running mark are given back when the call returns.
    EXPECT_EQ(basics.Out(), std::vector<Bytes>{Hex("F0 43 F7")});
    EXPECT_FALSE(PortInUse(kIn));
    EXPECT_FALSE(basics.m_transferRunning);
}

TEST_F(DataFileTransfer, ReceivedLengthDecidesTheBodyOfVariableSizeData)
{
    // Each case starts from a 2000-byte file. The header's length follows the bytes that came,
    // while the body is rounded up to even: 999 received bytes give a data length of 999 and a
    // body of 1000.
    struct Case {
        const char* name;
        BYTE flags;
        ScriptedReply reply;
        bool received;
        DWORD length;
        DWORD body;
    } cases[] = {
        {"a shorter whole reply shrinks the body", 0, MessageBytes(1000), true, 1000, 1000},
        {"an odd length keeps the body even", 0, MessageBytes(999), true, 999, 1000},
        {"a whole reply of the full length", 0, MessageBytes(2000), true, 2000, 2000},
        {"a reply cut inside a message is not kept", 0,
         [] { Bytes b = MessageBytes(1000); b.back() = 0x01; return b; }(), false, 2000, 2000},
        {"fixed size refuses another length", 0x02, MessageBytes(1000), false, 2000, 2000},
        {"nothing arrives", 0, ScriptedReply::Code(-19), false, 2000, 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new services object for each case keeps replies and outcome from carrying over.
        ScriptedBasics local;
        local.m_pollingMode = true;
        local.replies.push_back(c.reply);
        FilePtr file = MakeFile(2000);
        // Flag 0x02 marks data of fixed size, for which a whole message of 1000 bytes is refused
        // as well.
        file->m_pShdr->m_receiveFlags = c.flags;
        // A fill that differs from every reply, so a partly written body would be noticed.
        std::memset(file->m_pBody, 0x55, 2000);
        // The call returns 1 for the failing cases too: it says that the transfer ran, not that
        // data came. Whether something was taken is read from m_receiveOutcome.
        EXPECT_EQ(local.MidiIODataFile(nullptr, 1, file.get(), 0, nullptr), 1);
        EXPECT_EQ(DWORD{file->m_pShdr->m_dataLength}, c.length);
        EXPECT_EQ(file->m_bodyLen, c.body);
        EXPECT_EQ(local.m_receiveOutcome.taken, c.received ? 1 : 0);
        // A failed receive leaves the data as they were, whatever part of a reply came, and the
        // file as defined as it was.
        EXPECT_EQ(GetXtra(file.get())->m_notDefined, 0);
        if (!c.received) {
            EXPECT_EQ(Bytes(file->m_pBody, file->m_pBody + 2000), Bytes(2000, 0x55));
        }
    }
}

// A receive that fails leaves the bank's bytes and defined marks as they were; its text says
// what happened by what arrived, and the outcome keeps what was asked and what came.
TEST_F(DataFileTransfer, FailedReceiveOnTheWorkerShowsItsTextAndLeavesTheFileAsItWas)
{
    // The bank is 16 bytes long and both partial replies have 4. The one without F7 at its end
    // gives -2 (cut off), the one that ends properly but has the wrong size gives -12.
    struct Case {
        const char* name;
        BYTE flags;
        ScriptedReply reply;
        int code;
        std::string text;
    } cases[] = {
        {"nothing arrives", 0, ScriptedReply::Code(-19), -1, "ERROR! MIDI Device did not respond!"},
        {"a reply cut inside its message", 0, Hex("F0 43 01 02"), -2,
         "ERROR! End of SysX not received (TimeOut)!"},
        {"a whole message of another size", 0x02, Hex("F0 43 01 F7"), -12,
         "ERROR! Incorrect # of bytes Received!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A recorder of its own for each case, so that the post count and styles start from
        // nothing. It is declared before the services object and therefore outlives it.
        RecordingStatus windows;
        SetTransferStatusWindows(&windows);
        ScriptedBasics local;
        local.replies.push_back(c.reply);
        FilePtr file = MakeFile(16, 4, 4);
        file->m_pShdr->m_usesPatchBits = 2;  // bits kept, but received whole
        file->m_pShdr->m_receiveFlags = c.flags;
        // All four patches start out defined; a receive that touched the marks before it succeeded
        // would leave bits set.
        std::memset(file->m_pBdef, 0x00, file->m_bdefLen);
        std::memset(file->m_pBody, 0x33, 16);
        ResetEvent(m_event);
        ASSERT_EQ(local.MidiIODataFile(&requester, 1, file.get(), 1, m_event), 1);
        ASSERT_EQ(WaitForSingleObject(m_event, kWaitMs), 0u);
        const std::vector<RecordingStatus::Posted> posts = windows.Posts();
        // Exactly two posts are expected, the text first and the close after it, so that the text
        // reaches the window before it is told to close.
        ASSERT_EQ(posts.size(), 2u);
        EXPECT_EQ(posts[0].message, WM_VT_STATUSTEXT);
        EXPECT_EQ(posts[0].text, c.text + "\nwhen receiving a Maker Model");
        EXPECT_EQ(posts[1].message, WM_VT_STATUSCLOSE);
        EXPECT_EQ(windows.m_styles, std::vector<DWORD>{kStatusStyleOther});
        EXPECT_EQ(GetXtra(file.get())->m_notDefined, 0);
        EXPECT_EQ(file->m_pBdef[0], 0x00);
        EXPECT_EQ(Bytes(file->m_pBody, file->m_pBody + 16), Bytes(16, 0x33));
        const VTBasics::ReceiveOutcome& outcome = local.m_receiveOutcome;
        EXPECT_EQ(outcome.taken, 0);
        EXPECT_EQ(outcome.failures, 1);
        EXPECT_EQ(outcome.code, c.code);
        // The bank is requested in one piece, so the count asked for is 16 and not the stride of
        // 4.
        EXPECT_EQ(outcome.asked, 16u);
        EXPECT_FALSE(PortInUse(kIn));
        // The local recorder ends with this pass of the loop, so the provider pointer must go back
        // to the fixture's recorder first.
        SetTransferStatusWindows(&status);
    }
}

// The box the window that asked for a receive shows at its end: what was asked and what came,
// only after a failure that was not the user's.
TEST_F(DataFileTransfer, FailedReceiveIsToldWithWhatWasAskedAndWhatCame)
{
    using Outcome = VTBasics::ReceiveOutcome;
    // The outcome's values are, in order: taken, failures, code, patch, bytes asked and bytes
    // received. In {3, 2, -2, 5, 4, 2}, patch 5 is told as entry 6, with 2 of 4 bytes received and
    // 2 entries left out. A patch of -1 means that the file was received as a whole.
    struct Case {
        const char* name;
        Outcome outcome;
        std::string told;  // empty: no box
    } cases[] = {
        {"a whole receive", {1, 0, 0, -1, 0, 0}, ""},
        {"a receive the user ended", {0, 0, 0, -1, 0, 0}, ""},
        {"no answer", {0, 1, -1, -1, 1030, 0},
         "Receiving the Maker Model failed: the instrument did not answer.\nAsked for 1030 bytes, "
         "received 0.\n\nThe Maker Model is left as it was."},
        {"a wrong count", {0, 1, -12, -1, 1030, 70},
         "Receiving the Maker Model failed: Incorrect # of bytes Received!\nAsked for 1030 bytes, "
         "received 70.\n\nThe Maker Model is left as it was."},
        {"entries of a bank", {3, 2, -2, 5, 4, 2},
         "Receiving entry 6 of the Maker Model failed: End of SysX not received (TimeOut)!\nAsked for "
         "4 bytes, received 2.\n\n2 entries were not received. Entries not received are left as "
         "they were."},
    };
    // The file supplies just the name for the text; no transfer runs in this test.
    FilePtr file = MakeFile(8);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AlertCatcher alerts;
        // The outcome is written straight into the object. A user's stop and a success both have 0
        // failures, which is what keeps the box away, even where nothing was taken.
        basics.m_receiveOutcome = c.outcome;
        // The return value tells whether a box was shown.
        EXPECT_EQ(TellFailedReceive(basics, nullptr, file.get()), !c.told.empty());
        EXPECT_EQ(alerts.m_texts, c.told.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.told});
    }
}

TEST_F(DataFileTransfer, FailureTextsNameThePatchOfABank)
{
    // The same patch, index 5, fails in every case. Number style 0 shows it as entry 6 and style 1
    // as entry 5. Flag 0x08 lets the series go on after a failure, and the macro case that has it
    // set posts no text.
    struct Case {
        const char* name;
        BYTE numberStyle;
        BYTE flags;
        bool macro;
        std::vector<std::string> texts;
    } cases[] = {
        {"entries count from 1", 0, 0x00, false,
         {"ERROR! MIDI Device did not respond!\nwhen receiving a Maker Model (entry 6)"}},
        {"or from 0", 1, 0x00, false,
         {"ERROR! MIDI Device did not respond!\nwhen receiving a Maker Model (entry 5)"}},
        {"no response is shown", 0, 0x00, true,
         {"After multiple attempts, no response from instrument! Continuing...\nwhen "
          "receiving a Maker Model (entry 6)"}},
        {"unless the instrument goes on after failures", 0, 0x08, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingStatus windows;
        SetTransferStatusWindows(&windows);
        ScriptedBasics local;
        // With no retries allowed, a request for one ends the macro at once, so the case does not
        // have to wait for repeated attempts.
        local.m_retryLimit = 0;
        local.m_retryRequest = c.macro ? 1 : 0;  // the macro's request fails at once
        FilePtr file = MakeFile(8 * 4, 8, 4);
        if (c.macro) {
            file->m_pShdr->m_usesMacros = 1;
            // FF alone is the end byte: a receive sequence that is present but does nothing, which
            // is enough to choose the macro way.
            const Bytes code = Hex("FF");
            AllocChunk(&file->m_pRecv, &file->m_recvLen, 1, code.data());
        }
        file->m_pShdr->m_numberStyle = c.numberStyle;
        file->m_pShdr->m_receiveFlags = c.flags;
        CDWordArray selection;
        // The test counts on the entries that SetSize adds being 0, so that patch 5 is the only
        // one chosen.
        selection.SetSize(8);
        selection[5] = 1;
        // The file keeps a bare pointer to this local array. The array must stay alive until the
        // worker has ended, and the pointer is cleared before the array goes out of scope.
        file->m_pSelection = &selection;
        ResetEvent(m_event);
        ASSERT_EQ(local.MidiIODataFile(&requester, 1, file.get(), 1, m_event), 1);
        ASSERT_EQ(WaitForSingleObject(m_event, kWaitMs), 0u);
        file->m_pSelection = nullptr;
        std::vector<std::string> texts;
        // Range, progress and close posts are skipped here; just the texts are compared.
        for (const auto& post : windows.Posts()) {
            if (post.message == WM_VT_STATUSTEXT)
                texts.push_back(post.text);
        }
        EXPECT_EQ(texts, c.texts);
        SetTransferStatusWindows(&status);
    }
}

TEST_F(DataFileTransfer, RequestingWindowHearsTheEnd)
{
    // A real test window is needed here, because the end of the transfer is told by a message to
    // the requester.
    tvtest::TestWnd window;
    ASSERT_TRUE(window.Create(nullptr, "requester", 0, CRect(0, 0, 100, 100), nullptr, 0));
    FilePtr file = MakeFile(8);
    basics.replies.push_back(MessageBytes(8));
    ResetEvent(m_event);
    ASSERT_EQ(basics.MidiIODataFile(&window, 1, file.get(), 0, m_event), 1);
    ASSERT_EQ(WaitForSingleObject(m_event, kWaitMs), 0u);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    // The signalled event does not prove that the window has had its message yet. The loop keeps
    // pumping this thread's queue until the message is delivered, and the deadline stops it if
    // none comes.
    while (window.Count(WM_VT_TRANSFERDONE) == 0 && std::chrono::steady_clock::now() < deadline)
        PeekMessage(nullptr, nullptr, 0, 0, 0);
    ASSERT_EQ(window.Count(WM_VT_TRANSFERDONE), 1);
    // The message carries the file pointer in lParam, so a requester can tell which transfer has
    // ended.
    EXPECT_EQ(window.calls.back().lParam, reinterpret_cast<LPARAM>(file.get()));
    window.DestroyWindow();
}

TEST_F(DataFileTransfer, SelectedPatchesAreReceivedOneByOne)
{
    // 128 patches of 4 bytes with three of them chosen, spread out so that progress numbers and
    // patch numbers cannot be mixed up.
    FilePtr file = MakeFile(128 * 4, 128, 4);
    CDWordArray selection;
    selection.SetSize(128);
    for (int i : {5, 17, 100})
        selection[i] = 1;
    file->m_pSelection = &selection;
    // Answers each request with a whole message of one patch, in place of a fixed queue of
    // replies.
    basics.instrument = [](const Bytes&) { return ScriptedReply(Hex("F0 43 09 F7")); };
    ReceiveOnWorker(file.get());
    file->m_pSelection = nullptr;

    // Each receive must ask for one stride of 4 bytes, not for the bank's 512.
    std::vector<unsigned> asked;
    for (const tvtest::Traffic& t : basics.TrafficLog()) {
        if (t.kind == tvtest::Traffic::Receive)
            asked.push_back(t.value);
    }
    EXPECT_EQ(asked, (std::vector<unsigned>{4, 4, 4}));
    std::vector<std::pair<UINT, WPARAM>> posts;
    for (const auto& post : status.Posts())
        posts.emplace_back(post.message, post.wParam);
    // The range comes first with the number of chosen patches, 3, in its lParam. The progress
    // posts then count 1, 2, 3 through the selection instead of giving the patch numbers 5, 17 and
    // 100.
    const std::vector<std::pair<UINT, WPARAM>> expected = {
        {WM_COMMAND, kStatusPatchRange}, {WM_VT_STATUSPATCH, 1}, {WM_VT_STATUSPATCH, 2},
        {WM_VT_STATUSPATCH, 3}, {WM_VT_STATUSCLOSE, 0}};
    EXPECT_EQ(posts, expected);
    EXPECT_EQ(status.Posts()[0].lParam, 3);
    // Only the chosen patches become defined; the other marks must stay as MakeFile set them.
    for (int i = 0; i < 128; ++i) {
        const bool chosen = i == 5 || i == 17 || i == 100;
        EXPECT_EQ(VTBankNotDefined::GetPatchDefined(file.get(), i), chosen) << i;
    }
    // Patch 17 lies at 17 * 4 = 68, so its reply must fill bytes 68 to 71. The header's length
    // stays that of the whole bank, although each reply had just 4 bytes.
    EXPECT_EQ(Bytes(file->m_pBody + 17 * 4, file->m_pBody + 18 * 4), Hex("F0 43 09 F7"));
    EXPECT_EQ(DWORD{file->m_pShdr->m_dataLength}, 128u * 4);
    EXPECT_EQ(basics.m_patchesDone, 3);
}

TEST_F(DataFileTransfer, PatchByPatchStopsAtAFailureUnlessTheInstrumentGoesOn)
{
    // The argument -1 reads the setting without changing it. The value is put back at the end
    // because it also affects services objects other than the one it is set through.
    const int programType = basics.MainProgramType(-1);
    basics.MainProgramType(0);  // the single-instrument editor always goes on
    for (BYTE flags : {0x00, 0x08}) {
        SCOPED_TRACE(int(flags));
        ScriptedBasics local;
        local.m_pollingMode = true;
        // The middle patch gets no answer. Without flag 0x08 the series ends there and the third
        // reply is not used; with the flag, patch 2 is still received and defined.
        local.replies = {Hex("F0 43 01 F7"), ScriptedReply::Code(-19), Hex("F0 43 03 F7")};
        FilePtr file = MakeFile(3 * 4, 3, 4);
        file->m_pShdr->m_receiveFlags = flags;
        EXPECT_EQ(local.MidiIODataFile(nullptr, 1, file.get(), 0, nullptr), 1);
        EXPECT_TRUE(VTBankNotDefined::GetPatchDefined(file.get(), 0));
        EXPECT_FALSE(VTBankNotDefined::GetPatchDefined(file.get(), 1));
        EXPECT_EQ(VTBankNotDefined::GetPatchDefined(file.get(), 2), flags != 0);
    }
    basics.MainProgramType(programType);
}

TEST_F(DataFileTransfer, SecondReceiveOnABusyPortIsRefused)
{
    AlertCatcher alerts;
    FilePtr file = MakeFile(8);
    // The test holds this lock while the scripted instrument waits for it on the worker. That
    // keeps the first receive open, and the port busy, for as long as the second attempt needs.
    std::mutex gate;
    gate.lock();
    basics.instrument = [&](const Bytes&) {
        std::lock_guard<std::mutex> wait(gate);
        return ScriptedReply(MessageBytes(8));
    };
    ResetEvent(m_event);
    ASSERT_EQ(basics.MidiIODataFile(&requester, 1, file.get(), 0, m_event), 1);
    EXPECT_TRUE(PortInUse(kIn));

    // A second services object shows that the busy mark belongs to the port and not to the object
    // that uses it.
    ScriptedBasics other;
    FilePtr second = MakeFile(8);
    EXPECT_EQ(other.MidiIODataFile(&requester, 1, second.get(), 0, nullptr), 0);
    ASSERT_EQ(alerts.m_captions.size(), 1u);
    EXPECT_EQ(alerts.m_captions[0], "MIDI I/O");
    // Only the start of the text is compared, since the port's name follows in the brackets. Index
    // 6 appears as port 7.
    EXPECT_EQ(alerts.m_texts[0].rfind("The MIDI IN port 7 (", 0), 0u);
    EXPECT_TRUE(other.TrafficLog().empty());

    // The lock has to be released before the wait, or the worker could not finish and the wait
    // would time out.
    gate.unlock();
    ASSERT_EQ(WaitForSingleObject(m_event, kWaitMs), 0u);
    EXPECT_FALSE(PortInUse(kIn));
}

TEST_F(DataFileTransfer, AReceiveWithoutItsInPortOpenSaysSoAndStartsNothing)
{
    AlertCatcher alerts;
    FilePtr file = MakeFile(8);
    // A copy of the body from before the call, to show that the refusal leaves the data alone.
    const Bytes before(file->m_pBody, file->m_pBody + 8);
    // The ports below the file's are open, its own is not (its device went).
    basics.inPortsOpen = kIn;
    // The refusal comes before anything is started: no status window, no request and no busy mark,
    // so there is no worker to wait for.
    EXPECT_EQ(basics.MidiIODataFile(&requester, 1, file.get(), 1, m_event), 0);
    ASSERT_EQ(alerts.m_captions.size(), 1u);
    EXPECT_EQ(alerts.m_captions[0], "MIDI I/O");
    EXPECT_EQ(alerts.m_texts[0].rfind("No MIDI IN port is open for the Maker Model", 0), 0u)
        << alerts.m_texts[0];
    EXPECT_TRUE(basics.TrafficLog().empty()) << "no request went out";
    EXPECT_TRUE(status.m_styles.empty()) << "no status window waits for a reply";
    EXPECT_FALSE(PortInUse(kIn));
    EXPECT_EQ(Bytes(file->m_pBody, file->m_pBody + 8), before);

    // Sending needs no IN port.
    basics.m_pollingMode = true;
    GetXtra(file.get())->m_notDefined = 0;
    EXPECT_EQ(basics.MidiIODataFile(nullptr, 0, file.get(), 0, nullptr), 1);
    // Still the one box from the receive above, so the transmit raised none of its own.
    EXPECT_EQ(alerts.m_captions.size(), 1u);
}

// A services object whose macro runs are scripted: each run takes the next result, and may
// act on the object first (ask for a retry, press a status button).
class MacroBasics : public ScriptedBasics {
public:
    // What a run was called with. The data pointer is kept to compare addresses, and codeLength is
    // 0 when the code passed in is not the object's current m_macroCode.
    struct Run {
        int patch;
        int flags;
        const BYTE* data;
        unsigned length;
        DWORD codeLength;
    };
    // Taken from the front, one for each run; once they are used up a run returns 0.
    std::deque<int> results;
    // Called in every run, after the data have been filled and before the result is taken.
    std::function<void(MacroBasics&)> during;
    std::vector<Run> runs;
    BYTE fill = 0;  // not 0: a run writes it over its data, as a receive writes its reply

    // Stands in for the interpreter: it records the call, writes the fill, lets the test act, then
    // gives the scripted result. Filling before the hook means that a stop or retry arrives when
    // data have already been written.
    int MidiMacro(Synth*, unsigned char* code, unsigned char* data, unsigned int length,
                  unsigned char, int patch, int flags) override
    {
        runs.push_back({patch, flags, data, length, code == m_macroCode ? m_macroCodeLength : 0});
        if (fill != 0 && data != nullptr)
            std::memset(data, fill, length);
        if (during)
            during(*this);
        if (results.empty())
            return 0;
        const int result = results.front();
        results.pop_front();
        return result;
    }
};

FilePtr MacroFile(DWORD length, DWORD patches = 1, DWORD stride = 0)
{
    FilePtr file = MakeFile(length, patches, stride);
    file->m_pShdr->m_usesMacros = 1;
    // MacroBasics does not interpret these bytes, so one sequence serves both directions; what
    // counts is that both chunks exist and have a known length.
    const Bytes code = Hex("01 00 00 00 00 FF");
    AllocChunk(&file->m_pRecv, &file->m_recvLen, static_cast<DWORD>(code.size()), code.data());
    AllocChunk(&file->m_pTran, &file->m_tranLen, static_cast<DWORD>(code.size()), code.data());
    // A transmit refuses a body that does not begin with a status byte. The F0 also tells the
    // receive tests whether the body was overwritten.
    file->m_pBody[0] = 0xF0;
    return file;
}

TEST_F(DataFileTransfer, MacroReceiveRetries)
{
    // A limit of 2 allows the first run and two retries, 3 runs in all; a limit of 0 leaves just
    // the first. In the second case the 8 left in the queue would have made a fourth run succeed,
    // so the run count shows that none was made.
    struct Case {
        const char* name;
        std::deque<int> results;
        int retryLimit;
        bool askRetry;
        size_t runs;
        bool received;
    } cases[] = {
        {"-3 twice, then success", {-3, -3, 8}, 3, false, 3, true},
        {"-3 three times gives up", {-3, -3, -3, 8}, 3, false, 3, false},
        {"retry requests up to the limit, then -15", {8, 8, 8, 8}, 2, true, 3, false},
        {"a limit of 0 fails at once", {8, 8}, 0, true, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MacroBasics local;
        local.m_pollingMode = true;
        local.results = c.results;
        local.m_retryLimit = c.retryLimit;
        // The hook asks again in each run, so only the limit can end the series.
        if (c.askRetry)
            local.during = [](MacroBasics& b) { b.m_retryRequest = 1; };
        local.fill = 0x5A;
        FilePtr file = MacroFile(8);
        GetXtra(file.get())->m_notDefined = 1;
        EXPECT_EQ(local.MidiIODataFile(nullptr, 1, file.get(), 0, nullptr), 1);
        EXPECT_EQ(local.runs.size(), c.runs);
        EXPECT_EQ(GetXtra(file.get())->m_notDefined, c.received ? 0 : 1);
        // The receive chunk, with its full length, must be the current code while the macro runs.
        EXPECT_EQ(local.runs[0].codeLength, file->m_recvLen);
        EXPECT_EQ(local.runs[0].length, 8u);
        // The macro writes into a copy: the body takes it only from a whole receive.
        EXPECT_EQ(file->m_pBody[0], c.received ? 0x5A : 0xF0);
    }
}

TEST_F(DataFileTransfer, StoppedMacroReceiveLeavesTheDataAsItWas)
{
    MacroBasics local;
    local.m_pollingMode = true;
    // On its own, -3 would lead to another run, which the 8 would let succeed. The single run
    // counted below shows that the user's stop takes precedence.
    local.results = {-3, 8};
    local.fill = 0x5A;
    // Sets the answer that a stop in the status window gives, after the run has already written
    // its fill.
    local.during = [](MacroBasics& b) { b.m_statusAnswer = 2; };
    FilePtr file = MacroFile(8);
    EXPECT_EQ(local.MidiIODataFile(nullptr, 1, file.get(), 0, nullptr), 1);
    EXPECT_EQ(local.runs.size(), 1u);
    EXPECT_EQ(GetXtra(file.get())->m_notDefined, 0);
    EXPECT_EQ(file->m_pBody[0], 0xF0) << "the part that came";
    EXPECT_EQ(local.m_receiveOutcome.failures, 0) << "a user's stop is no failure";
}

TEST_F(DataFileTransfer, PatchByPatchMacroReceiveGetsEachPatchAndItsStride)
{
    MacroBasics local;
    local.m_pollingMode = true;
    // Each run reports 4 bytes, the size of one patch. Taken as the size of the file, that count
    // would cut the 8-byte bank in half.
    local.results = {4, 4};
    local.fill = 0x5A;
    FilePtr file = MacroFile(2 * 4, 2, 4);
    EXPECT_EQ(local.MidiIODataFile(nullptr, 1, file.get(), 0, nullptr), 1);
    ASSERT_EQ(local.runs.size(), 2u);
    EXPECT_EQ(local.runs[1].length, 4u);
    // Patches are passed to the macro counting from 0, so the second run has patch 1.
    EXPECT_EQ(local.runs[1].patch, 1);
    EXPECT_EQ(Bytes(file->m_pBody, file->m_pBody + 8), Bytes(8, 0x5A));
    EXPECT_EQ(file->m_bodyLen, 8u);  // a patch's count never resizes the bank
}

// ---- Transmit -----------------------------------------------------------------------------------

TEST_F(DataFileTransfer, MacroTransmitSendsTheChosenDefinedPatchesWithSeriesFlags)
{
    // In the flags, 1 marks the first patch sent, 2 the last, and 4 a series for which every patch
    // was chosen. A single patch out of four thus gets 1 + 2 = 3. A chosen patch that is not
    // defined is skipped but does not clear the 4: with patch 3 undefined, patch 2 becomes the
    // last and gets 2 + 4 = 6.
    struct Case {
        const char* name;
        std::vector<int> notDefined;
        std::vector<int> notToSend;
        std::vector<DWORD> selection;
        std::vector<std::pair<int, int>> sent;  // patch, flags
    } cases[] = {
        {"every patch", {}, {}, {}, {{0, 5}, {1, 4}, {2, 4}, {3, 6}}},
        {"transmit bits and an undefined patch", {2}, {0}, {}, {{1, 1}, {3, 2}}},
        {"a selection", {}, {}, {0, 1, 0, 1}, {{1, 1}, {3, 2}}},
        {"a selection of all", {3}, {}, {1, 1, 1, 1}, {{0, 5}, {1, 4}, {2, 6}}},
        {"one patch", {}, {1, 2, 3}, {}, {{0, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MacroBasics local;
        FilePtr file = MacroFile(4 * 4, 4, 4);
        // MakeFile marks every patch as not defined, so the marks are cleared before the case sets
        // its own.
        std::memset(file->m_pBdef, 0, file->m_bdefLen);
        for (int i : c.notDefined)
            VTBankNotDefined::SetPatchDefined(file.get(), i, false);
        AllocChunk(&file->m_pTdef, &file->m_tdefLen, 1);
        // A set bit holds a patch back, with patch 0 in the lowest bit: {1, 2, 3} gives 0x0E. One
        // byte is enough for four patches.
        for (int i : c.notToSend)
            file->m_pTdef[0] |= static_cast<BYTE>(1 << i);
        CDWordArray selection;
        for (DWORD v : c.selection)
            selection.Add(v);
        // Without a selection the pointer stays null, which leaves the choice to the transmit
        // bits. An array of length 0 is not what these cases test.
        if (!c.selection.empty())
            file->m_pSelection = &selection;
        // Every patch is checked by itself before sending, so each needs its own status byte at
        // its stride.
        for (int i = 0; i < 4; ++i)
            file->m_pBody[i * 4] = 0xF0;
        EXPECT_EQ(local.MidiIODataFile(nullptr, 0, file.get(), 0, nullptr), 1);
        file->m_pSelection = nullptr;
        std::vector<std::pair<int, int>> sent;
        for (const auto& run : local.runs) {
            sent.emplace_back(run.patch, run.flags);
            // A transmit hands the macro the bytes in the body itself, at patch * 4, and not a
            // copy as a receive does.
            EXPECT_EQ(run.data, file->m_pBody + run.patch * 4);
            EXPECT_EQ(run.length, 4u);
        }
        EXPECT_EQ(sent, c.sent);
    }
}

TEST_F(DataFileTransfer, StopSeriesEndsAMacroTransmit)
{
    MacroBasics local;
    // The stop is set during the first run. That run still completes, the two patches after it are
    // not started, and the call returns 1 all the same.
    local.during = [](MacroBasics& b) { b.m_stopSeries = true; };
    FilePtr file = MacroFile(3 * 4, 3, 4);
    std::memset(file->m_pBdef, 0, file->m_bdefLen);
    for (int i = 0; i < 3; ++i)
        file->m_pBody[i * 4] = 0xF0;
    EXPECT_EQ(local.MidiIODataFile(nullptr, 0, file.get(), 0, nullptr), 1);
    EXPECT_EQ(local.runs.size(), 1u);
}

TEST_F(DataFileTransfer, SendRefusals)
{
    // One catcher spans the whole test. The single box counted at the end therefore also shows
    // that the refusals in the table gave no message.
    AlertCatcher alerts;
    // A refusal returns -1 and sends nothing. Data passed in by the caller must begin with F0
    // itself: 0x90 is a status byte, yet it is refused there.
    struct Case {
        const char* name;
        std::function<void(DataFile*)> prepare;
        bool givenData;
        int expected;
        size_t sends;
    } cases[] = {
        {"a file that is not defined", [](DataFile* f) { GetXtra(f)->m_notDefined = 1; }, false,
         -1, 0},
        {"a body without a status byte", [](DataFile* f) { f->m_pBody[0] = 0x10; }, false, -1, 0},
        {"allowed without a status byte",
         [](DataFile* f) { f->m_pBody[0] = 0x10; f->m_pShdr->m_sendNonStatus = 1; }, false, 1,
         1},
        {"given data without F0", [](DataFile* f) { f->m_pBody[0] = 0x90; }, true, -1, 0},
        {"a whole file", [](DataFile*) {}, false, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedBasics local;
        FilePtr file = MakeFile(4);
        file->m_pBody[0] = 0xF0;
        file->m_pBody[3] = 0xF7;
        c.prepare(file.get());
        EXPECT_EQ(local.MidiSendDataFile(file.get(), -1, 0, c.givenData ? file->m_pBody : nullptr),
                  c.expected);
        EXPECT_EQ(local.Out().size(), c.sends);
    }
    // The file still says that it uses macros but has no transmit sequence any more. This gives 0
    // and a box, unlike the silent -1 above.
    FilePtr noTran = MacroFile(4);
    FreeChunk(noTran->m_pTran, noTran->m_tranLen);
    ScriptedBasics local;
    EXPECT_EQ(local.MidiSendDataFile(noTran.get(), -1, 0, nullptr), 0);
    ASSERT_EQ(alerts.m_texts.size(), 1u);
    EXPECT_EQ(alerts.m_texts[0], "No Command Sequence to Transmit Data");
}

TEST_F(DataFileTransfer, FamilySendOfABankSendsEachPatchByItself)
{
    FilePtr file = MakeFile(3 * 4, 3, 4);
    std::memset(file->m_pBdef, 0, file->m_bdefLen);
    for (int i = 0; i < 3; ++i) {
        // The third byte carries the patch number, so the order of the messages can be read from
        // the traffic.
        const Bytes patch = {0xF0, 0x43, static_cast<BYTE>(i), 0xF7};
        std::memcpy(file->m_pBody + i * 4, patch.data(), 4);
    }
    EXPECT_EQ(basics.MidiSendDataFileAll(file.get()), 1);
    EXPECT_EQ(basics.Out(), (std::vector<Bytes>{Hex("F0 43 00 F7"), Hex("F0 43 01 F7"),
                                                Hex("F0 43 02 F7")}));
    // Sending one patch at a time must not leave the length of a single patch in the header of the
    // bank.
    EXPECT_EQ(DWORD{file->m_pShdr->m_dataLength}, 12u);
}

TEST_F(DataFileTransfer, TransmitAndExportRefusals)
{
    FilePtr file = MakeFile(4);
    GetXtra(file.get())->m_notDefined = 1;
    EXPECT_EQ(basics.MidiIODataFile(nullptr, 0, file.get(), 0, nullptr), 0);
    // Defined again, so that the refusals that follow have a reason of their own: first the
    // direction 2, then the block on MIDI.
    GetXtra(file.get())->m_notDefined = 0;
    EXPECT_EQ(basics.MidiIODataFile(nullptr, 2, file.get(), 0, nullptr), 0);
    basics.SetBlockMidi(true);
    EXPECT_EQ(basics.MidiIODataFile(nullptr, 0, file.get(), 0, nullptr), 0);
    EXPECT_TRUE(basics.TrafficLog().empty());
}

// ---- Patch bay and device number ----------------------------------------------------------------

TEST_F(DataFileTransfer, PatchBaySwitchesBeforeAndRevertsAfter)
{
    // The time-out counts in tenths of a second: 3 gives the 300 ms after each of the three sends.
    basics.MainPatchBayTimeOut(3);
    FilePtr file = MakeFile(4);
    Synth* s = file->m_pShdr;
    // With these bits the object sends the switch itself, while the 0x03 in the manual test makes
    // it ask the user.
    s->m_patchBayBits = 0x05;
    s->m_patchBayChannel = 2;
    s->m_patchBay = 9;
    s->m_patchBayRevert = 1;
    s->m_patchBayPort = 7;
    file->m_pBody[0] = 0xF0;
    EXPECT_EQ(basics.MidiIODataFile(nullptr, 0, file.get(), 0, nullptr), 1);
    // The sends are the switch, the file and the revert, each followed by a delay, so the revert
    // is entry 4 of the log.
    EXPECT_EQ(basics.Pattern(), "SDSDSD");
    EXPECT_EQ(basics.Delays(), (std::vector<unsigned>{300, 300, 300}));
    const std::vector<tvtest::Traffic> log = basics.TrafficLog();
    // C2 is a program change on channel 2, here to program 9. It goes to the patch bay's own port
    // 7 and not to the file's OUT port 1.
    EXPECT_EQ(log[0].bytes, Hex("C2 09"));
    EXPECT_EQ(log[0].port, 7);
    EXPECT_EQ(log[4].bytes, Hex("C2 01"));
}

TEST_F(DataFileTransfer, ManualPatchBayAsksTheUser)
{
    AlertCatcher alerts;
    FilePtr file = MakeFile(4);
    file->m_pShdr->m_patchBayBits = 0x03;
    file->m_pShdr->m_patchBay = 12;
    // The catcher answers the box with 0, and the call still returns 1. The patch number is shown
    // as stored, without adding 1.
    EXPECT_EQ(basics.MidiPatchBay(file->m_pShdr), 1);
    ASSERT_EQ(alerts.m_captions.size(), 1u);
    EXPECT_EQ(alerts.m_captions[0], "Patch Bay Manual Switch");
    EXPECT_EQ(alerts.m_texts[0],
              "Switching to Maker Model.\nPlease select Patch #12 on your patch bay and\nPress "
              "OK when ready.");
    EXPECT_TRUE(basics.TrafficLog().empty());
}

// The prompt is a plain function without a context argument, so its answer and the question it was
// given pass through globals.
int g_promptAnswer = 0;
std::string g_promptQuestion;
bool g_promptAccepts = true;

// Writes the number even when it declines, so the test can show that a declined number is not
// used.
bool Prompt(const char* question, int* number)
{
    g_promptQuestion = question;
    *number = g_promptAnswer;
    return g_promptAccepts;
}

TEST_F(DataFileTransfer, DeviceNumberPromptIsClampedToTheInstrumentsRange)
{
    // These settings and the prompt hook outlast the test and are put back at its end.
    const int environment = basics.MainEnvironment(-1);
    basics.MainEnvironment(0);
    basics.MainPchPopupSelect(1);
    SetPatchNumberPrompt(&Prompt);
    FilePtr file = MakeFile(4);
    Synth* s = file->m_pShdr;
    s->m_hasDeviceId = 1;
    s->m_minDeviceLow = 1;
    s->m_maxDeviceLow = 0x10;
    // The upper limit is split over two bytes: 1 * 256 + 0x10 = 272. The lower limit is 1.
    s->m_maxDeviceHigh = 1;  // 272
    struct Case {
        int answer;
        bool accepts;
        bool expected;
        int stored;
    } cases[] = {{5, true, true, 5}, {500, true, true, 272}, {0, true, true, 1},
                 {7, false, false, 1}};
    // The cases run in order on one record. The declined 7 leaves the 1 that the clamped 0 stored
    // before it, and 500 is stored as 0x10 in the low byte and 1 in the high one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        g_promptAnswer = c.answer;
        g_promptAccepts = c.accepts;
        EXPECT_EQ(GetNewPchNumber(basics, file.get(), 1), c.expected);
        EXPECT_EQ(s->m_deviceId | (s->m_deviceIdHigh << 8), c.stored);
    }
    EXPECT_EQ(g_promptQuestion, "Please select the Patch # (PCH #) to Receive a Maker Model");
    SetPatchNumberPrompt(nullptr);
    basics.MainPchPopupSelect(0);
    basics.MainEnvironment(environment);
}

}  // namespace
