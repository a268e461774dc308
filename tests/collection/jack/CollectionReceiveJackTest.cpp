// The collection window's receive queue against the demo instrument on the emulator over the
// test command's JACK server, the window live under a display in a frame of its own: three
// undefined programs are received one after another, each transfer started by 33067 once the
// one before reported its end (32988); Cancel All in the status window of the second drops the
// third; closing the window while it receives stops the transfer, and the frame is closed once
// the transfer has ended.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "collection/TVTDBase.h"
#include "collection/VTDBaseDoc.h"
#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/disk/VTDataList.h"
#include "hostshim/App.h"
#include "hostshim/Messages.h"
#include "midi/DemoInstrument.h"
#include "midi/InstrumentEmulator.h"
#include "midi/JackSession.h"
#include "midi/OtAMidi.h"
#include "midi/TransferStatus.h"
#include "tests/bank/helpers/DemoBank.h"
#include "tests/collection/helpers/CollectionParts.h"
#include "tests/macro/helpers/MacroTestSupport.h"
#include "tests/midi/jack/helpers/TransportPorts.h"
#include "tests/platform/helpers/TestWnd.h"

namespace {

using banktest::Bytes;
using tvtest::DemoInstrument;

constexpr int kWaitMs = 20000;
constexpr int kPrograms = 3;

class ReceiveBasics : public colltest::TestBasics {
public:
    ReceiveBasics()
    {
        programType = 3;
        environment = 0;
    }
    int TrackMIDIInMode(bool track) override { return tracking.push_back(track), 0; }
    int MainAutoDefinePatchesAndBanks(int) override { return 0; }
    // The save question on closing, answered No.
    int VerifySave(CWnd*, char*) override { return ++saveQuestions, 3; }
    std::vector<bool> tracking;
    int saveQuestions = 0;
};

// One step of the queue as the window saw it: the message, and how many requests the
// instrument had received by then.
struct Step {
    UINT message;
    size_t requests;
    bool operator==(const Step& other) const { return message == other.message && requests == other.requests; }
};

void PrintTo(const Step& step, std::ostream* out) { *out << step.message << "@" << step.requests; }

// The window, recording each start (33067) and end (32988) of the queue's transfers.
class QueueWindow : public TVTDBase {
public:
    QueueWindow(VTDBaseDoc* doc, CWnd* frame, std::function<size_t()> requests)
        : TVTDBase(doc, "", "Test.klc", frame, nullptr, false, nullptr), m_requests(std::move(requests))
    {
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kDBaseReceiveNext || message == kDBaseReceiveDone)
            steps.push_back({message, m_requests()});
        return TVTDBase::WindowProc(message, wParam, lParam);
    }
    size_t Ends() const
    {
        size_t n = 0;
        for (const Step& step : steps)
            n += step.message == kDBaseReceiveDone ? 1 : 0;
        return n;
    }
    std::vector<Step> steps;

private:
    std::function<size_t()> m_requests;
};

class CollectionReceiveQueue : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(HsInitGtk()) << "no display";
        ASSERT_EQ(m_session.Open("tvcollection"), "");
        m_emulator = &m_session.Emulator();
        ASSERT_TRUE(tvtest::OpenTransportPorts(*m_emulator));
        MidiOutSetMaxSysExSpeed(0, 1000000);
        MidiOutSetUSBPortSpeed(0, 1000000);
        m_instrument = std::make_shared<DemoInstrument>(0);
        tvtest::Attach(*m_emulator, m_instrument);
        Bytes memory = m_instrument->Memory();
        for (size_t i = DemoInstrument::kBankBytes + 16; i < memory.size(); ++i)
            memory[i] = BYTE((i * 5 + 3) & 0x7F);
        m_instrument->SetMemory(memory);
        m_editBuffer = m_instrument->EditBuffer();

        ASSERT_TRUE(m_studio.Installed());
        m_environment = VTBasics::Environment;
        VTBasics::Environment = 0;
        m_basics = new ReceiveBasics;
        auto* doc = new VTDBaseDoc(m_basics);
        for (int i = 0; i < kPrograms; ++i) {
            DataFile* program = m_studio.NewProgram();
            ASSERT_NE(program, nullptr);
            ASSERT_NE(GetXtra(program), nullptr);
            GetXtra(program)->m_notDefined = 1;
            m_before.push_back(banktest::ProgramPatch(program));
            doc->Add(colltest::EntryOf(program));
        }
        m_frame.answers[32870] = 0;
        ASSERT_TRUE(m_frame.Create(nullptr, "frame", WS_VISIBLE | WS_THICKFRAME, CRect(0, 0, 900, 500), nullptr, 0));
        m_window = new QueueWindow(doc, &m_frame, [this] { return m_emulator->Received().size(); });
        ASSERT_TRUE(m_window->Create(&m_frame));
    }

    void TearDown() override
    {
        if (m_window != nullptr) {
            m_window->DestroyWindow();
            delete m_window;
        }
        if (m_frame.GetSafeHwnd() != nullptr)
            m_frame.DestroyWindow();
        VTBasics::Environment = m_environment;
        tvtest::CloseTransportPorts();
        m_session.Close();
    }

    // Runs the main loop until done, or until nothing moved for kWaitMs; a transfer lost to a
    // missed server cycle is cancelled and counted.
    bool RunUntil(const std::function<bool()>& done)
    {
        return tvtest::RunTransfers(m_session, *m_basics, done, [&] { return m_window->Ends(); }, kWaitMs,
                                    &m_lostWaits);
    }

    // No transfer running and nothing queued, the last 33067 seen.
    bool Idle()
    {
        return !m_window->Receiving() && m_window->ReceiveQueue().empty() && !m_window->steps.empty() &&
               m_window->steps.back().message == kDBaseReceiveNext;
    }

    // Waits until the instrument has had n requests and the window shows the status of the
    // transfer they started.
    bool WaitForTransfer(size_t n)
    {
        return RunUntil([&] {
            return m_emulator->Received().size() >= n && m_window->Receiving() && m_basics->m_midiInStatus != nullptr;
        });
    }

    // The programs waiting for data again, as SetUp left them, for another try.
    void Unreceive()
    {
        for (int i = 0; i < kPrograms; ++i)
            GetXtra(File(i))->m_notDefined = 1;
        m_window->steps.clear();
        m_basics->tracking.clear();
        m_emulator->ClearReceived();
        m_lostWaits = 0;
    }

    void ReceiveAll()
    {
        m_window->RunCommand(dbasecmd::kSelectAll);
        m_window->SendMessage(WM_COMMAND, dbasecmd::kReceive, 0);
    }

    DataFile* File(int i) { return m_window->m_doc->Entries()[static_cast<size_t>(i)]->m_pDataFile; }
    bool Defined(int i) { return GetXtra(File(i))->m_notDefined == 0; }
    Bytes Patch(int i) { return banktest::ProgramPatch(File(i)); }

    // A failed receive tells the user in a box: answered here, never left open.
    macrotest::AlertCatcher m_alerts;
    tvtest::JackSession m_session;
    tvtest::InstrumentEmulator* m_emulator = nullptr;
    std::shared_ptr<DemoInstrument> m_instrument;
    Bytes m_editBuffer;
    std::vector<Bytes> m_before;
    banktest::DemoStudio m_studio;
    ReceiveBasics* m_basics = nullptr;  // the document's
    tvtest::TestWnd m_frame;
    QueueWindow* m_window = nullptr;
    int m_environment = 0;
    int m_lostWaits = 0;
};

TEST_F(CollectionReceiveQueue, ThreeUndefinedProgramsAreReceivedOneAfterAnother)
{
    // Every transfer has to end by itself: a try with one lost to a missed cycle is made again.
    for (int tries = 0; tries == 0 || (m_lostWaits != 0 && tries < 3); ++tries) {
        Unreceive();
        ReceiveAll();
        ASSERT_TRUE(RunUntil([&] { return Idle(); }));
    }
    // Each transfer starts on 33067 only after the one before ended: no request is out before.
    const std::vector<Step> expected = {{kDBaseReceiveNext, 0}, {kDBaseReceiveDone, 1}, {kDBaseReceiveNext, 1},
                                        {kDBaseReceiveDone, 2}, {kDBaseReceiveNext, 2}, {kDBaseReceiveDone, 3},
                                        {kDBaseReceiveNext, 3}};
    EXPECT_EQ(m_window->steps, expected);
    for (int i = 0; i < kPrograms; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(Defined(i));
        EXPECT_EQ(Patch(i), m_editBuffer);
    }
    EXPECT_EQ(m_emulator->Received().size(), 3u);
    EXPECT_EQ(m_basics->tracking, (std::vector<bool>{true, true, true, false}));
    EXPECT_EQ(m_alerts.m_texts, std::vector<std::string>{});
    EXPECT_TRUE(m_window->m_doc->GetDirty());
}

// The instrument does not answer the second request; the user stops its transfer with the
// status window's Cancel All (3), or by closing the window. Either way the third is never asked
// for and keeps its data; the first arrived.
struct StopCase {
    const char* name;
    bool byClosing;
};

class CollectionReceiveStop : public CollectionReceiveQueue, public ::testing::WithParamInterface<StopCase> {};

TEST_P(CollectionReceiveStop, StoppingTheSecondTransferDropsTheRest)
{
    m_emulator->DropReply(1);
    ReceiveAll();
    ASSERT_TRUE(WaitForTransfer(2)) << "the second transfer did not start";
    ASSERT_EQ(m_window->Ends(), 1u);
    ASSERT_EQ(m_window->ReceiveQueue().size(), 1u);
    if (GetParam().byClosing) {
        // Asked to close while receiving: not now; the transfer is stopped instead.
        EXPECT_EQ(m_window->SendMessage(32977, 0, 0), 1);
        EXPECT_EQ(m_frame.Count(WM_CLOSE), 0);
    } else {
        reinterpret_cast<CWnd*>(m_basics->m_midiInStatus)->SendMessage(WM_COMMAND, kStatusCancelAll, 0);
    }
    ASSERT_TRUE(RunUntil([&] { return Idle(); })) << "the stopped transfer did not end";
    EXPECT_EQ(m_window->Ends(), 2u);
    EXPECT_EQ(m_lostWaits, 0);
    EXPECT_EQ(m_emulator->Received().size(), 2u) << "the third was asked for";
    EXPECT_TRUE(Defined(0));
    EXPECT_EQ(Patch(0), m_editBuffer);
    for (int i = 1; i < kPrograms; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(Defined(i));
        EXPECT_EQ(Patch(i), m_before[static_cast<size_t>(i)]);
    }
    if (GetParam().byClosing) {
        // The close comes once the transfer has ended; asked again, the window may go now (the
        // save question answered No).
        ASSERT_TRUE(RunUntil([&] { return m_frame.Count(WM_CLOSE) == 1; }));
        EXPECT_EQ(m_window->SendMessage(32977, 0, 0), 0);
        EXPECT_EQ(m_basics->saveQuestions, 1);
    } else {
        EXPECT_EQ(m_frame.Count(WM_CLOSE), 0);
        // The next receive of the two left runs again.
        m_emulator->ClearReceived();
        m_window->RunCommand(dbasecmd::kDeselectAll);
        m_window->List().SetSel(1, true);
        m_window->List().SetSel(2, true);
        m_window->SendMessage(WM_COMMAND, dbasecmd::kReceive, 0);
        ASSERT_TRUE(RunUntil([&] { return m_emulator->Received().size() == 2u && Idle(); }));
        EXPECT_TRUE(Defined(1));
        EXPECT_TRUE(Defined(2));
    }
    EXPECT_FALSE(m_basics->m_closeAfterTransfer);
    EXPECT_EQ(m_basics->tracking.back(), false);
}

INSTANTIATE_TEST_SUITE_P(Stops, CollectionReceiveStop,
                         ::testing::Values(StopCase{"CancelAll", false}, StopCase{"Closing", true}),
                         [](const ::testing::TestParamInfo<StopCase>& info) { return info.param.name; });

}  // namespace
