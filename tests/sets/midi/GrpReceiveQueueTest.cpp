// The set's receive queue against the demo instrument on the emulator over the test command's
// JACK server, with the set window live under a display: the components are received one after
// another in list order; Cancel All at the end of the first transfer leaves the others
// unreceived and the first not synchronised; a close asked for during a receive closes the
// set's frame once the transfer has ended; a ROM bank with every patch defined is not asked for;
// components the instrument does not answer, banks and programs, keep their data and the user
// is told.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/disk/VTDataList.h"
#include "hostshim/App.h"
#include "hostshim/Messages.h"
#include "hostshim/Wnd.h"
#include "midi/DemoInstrument.h"
#include "midi/InstrumentEmulator.h"
#include "midi/JackSession.h"
#include "midi/OtAMidi.h"
#include "midi/TransferStatus.h"
#include "sets/VTGrpDoc.h"
#include "tests/bank/helpers/DemoBank.h"
#include "tests/macro/helpers/MacroTestSupport.h"
#include "tests/midi/jack/helpers/TransportPorts.h"
#include "tests/sets/helpers/MinimalSetWindow.h"

namespace {

using banktest::Bytes;
using tvtest::DemoInstrument;

constexpr int kWaitMs = 20000;

class QueueBasics : public VTBasics {
public:
    QueueBasics() : VTBasics(nullptr) {}
    int TrackMIDIInMode(bool track) override { return tracking.push_back(track), 0; }
    int MainAutoDefinePatchesAndBanks(int) override { return 0; }
    std::vector<bool> tracking;
};

// The set's frame: counts the close requests it gets.
class Frame : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_CLOSE)
            return ++closes, 0;
        return CWnd::WindowProc(message, wParam, lParam);
    }
    int closes = 0;
};

// The least set window, recording each transfer's end; `onEnd` runs before the window sees it.
class QueueWindow : public setstest::MinimalSetWindow {
public:
    using MinimalSetWindow::MinimalSetWindow;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == 32988) {
            ended.push_back(reinterpret_cast<DataFile*>(lParam));
            if (onEnd)
                onEnd();
        }
        return MinimalSetWindow::WindowProc(message, wParam, lParam);
    }
    std::vector<DataFile*> ended;
    std::function<void()> onEnd;
};

bool Received(const DataFile* file)
{
    const DFXtra* xtra = GetXtra(file);
    return xtra != nullptr && xtra->m_notDefined == 0;
}

class SetReceiveQueue : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(HsInitGtk()) << "no display";
        ASSERT_EQ(m_session.Open("tvsets"), "");
        m_emulator = &m_session.Emulator();
        ASSERT_TRUE(tvtest::OpenTransportPorts(*m_emulator));
        MidiOutSetMaxSysExSpeed(0, 1000000);
        MidiOutSetUSBPortSpeed(0, 1000000);
        m_instrument = std::make_shared<DemoInstrument>(m_device);
        tvtest::Attach(*m_emulator, m_instrument);
        Bytes memory = m_instrument->Memory();
        for (size_t i = 0; i < DemoInstrument::kBankBytes; ++i)
            memory[i] = BYTE((i * 7 + 1) & 0x7F);
        m_instrument->SetMemory(memory);
        m_dump = m_instrument->Bank();

        ASSERT_TRUE(m_studio.Installed());
        m_environment = VTBasics::Environment;
        VTBasics::Environment = 0;
        VTDataList* chain = nullptr;
        VTDataList** tail = &chain;
        for (int i = 0; i < 4; ++i) {
            DataFile* bank = m_studio.NewBank();
            ASSERT_NE(bank, nullptr);
            ASSERT_NE(GetXtra(bank), nullptr);
            *tail = new VTDataList;
            (*tail)->m_pDataFile = bank;
            tail = &(*tail)->m_pNext;
        }
        ASSERT_TRUE(m_doc.Add(chain));
        // Three banks wait for data; the fourth is a ROM bank whose patches are all defined.
        for (int i = 0; i < 3; ++i)
            GetXtra(m_doc.dataLists[i]->m_pDataFile)->m_notDefined = 1;
        Synth* rom = GetSynth(m_doc.dataLists[3]->m_pDataFile);
        rom->m_romData = 1;
        rom->m_usesPatchBits = 1;

        ASSERT_TRUE(m_frame.Create(nullptr, "Set frame", 0, CRect(0, 0, 500, 300), nullptr, 0));
        ASSERT_TRUE(m_window.Create(nullptr, "", 0, CRect(0, 0, 500, 300), &m_frame, 1));
        m_doc.SetWnd(&m_window);
    }

    void TearDown() override
    {
        m_doc.SetWnd(nullptr);
        if (m_window.GetSafeHwnd() != nullptr)
            m_window.DestroyWindow();
        if (m_frame.GetSafeHwnd() != nullptr)
            m_frame.DestroyWindow();
        VTBasics::Environment = m_environment;
        tvtest::CloseTransportPorts();
        m_session.Close();
    }

    // Runs the main loop until the queue is idle again: no receive running, nothing queued,
    // and the last step seen; false when it stopped moving for kWaitMs.
    bool RunQueue()
    {
        return tvtest::RunTransfers(
            m_session, *m_basics,
            [&] { return m_doc.receiveMode == 0 && m_window.pendingLists.empty() && !m_window.calls.empty(); },
            [&] { return m_window.ended.size(); }, kWaitMs, &m_lostWaits);
    }

    // The queue's components waiting for data again, as SetUp left them, for another try.
    void Unreceive()
    {
        for (int i = 0; i < 3; ++i) {
            GetXtra(File(i))->m_notDefined = 1;
            m_doc.dataLists[i]->m_synchronized = 0;
        }
        m_window.ended.clear();
        m_window.calls.clear();
        m_basics->tracking.clear();
        m_basics->m_severalQueued = false;
        m_emulator->ClearReceived();
        m_lostWaits = 0;
    }

    bool Synchronised(int i) { return m_doc.dataLists[i]->m_synchronized != 0; }
    DataFile* File(int i) { return m_doc.dataLists[i]->m_pDataFile; }
    Bytes Body(int i) { return Bytes(File(i)->m_pBody, File(i)->m_pBody + File(i)->m_bodyLen); }

    // A receive that fails tells the user in a box: answered here, never left open.
    macrotest::AlertCatcher m_alerts;
    tvtest::JackSession m_session;
    tvtest::InstrumentEmulator* m_emulator = nullptr;
    std::shared_ptr<DemoInstrument> m_instrument;
    Bytes m_dump;
    banktest::DemoStudio m_studio;
    QueueBasics* m_basics = new QueueBasics;
    VTGrpDoc m_doc{m_basics};
    Frame m_frame;
    QueueWindow m_window{m_doc};
    int m_environment = 0;
    // The device number the instrument answers to; the components ask device 0.
    uint8_t m_device = 0;
    // Transfers RunQueue cancelled after a missed server cycle.
    int m_lostWaits = 0;
};

TEST_F(SetReceiveQueue, ComponentsArriveInListOrderAndARomBankWithAllPatchesIsNotAsked)
{
    // Every component has to arrive: a try with a transfer lost to a missed cycle is made again.
    for (int tries = 0; tries == 0 || (m_lostWaits != 0 && tries < 3); ++tries) {
        Unreceive();
        m_window.MidiRecvLinkedDataList(m_doc.GrpBuildDataList());
        ASSERT_TRUE(RunQueue());
    }
    EXPECT_EQ(m_window.ended, (std::vector<DataFile*>{File(0), File(1), File(2)}));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(Received(File(i)));
        EXPECT_EQ(Body(i), m_dump);
        EXPECT_TRUE(Synchronised(i));
    }
    EXPECT_FALSE(Synchronised(3));
    EXPECT_EQ(m_alerts.m_texts, std::vector<std::string>{});
    EXPECT_EQ(m_emulator->Received().size(), 3u);
    EXPECT_EQ(m_basics->tracking, (std::vector<bool>{true, false}));
    EXPECT_FALSE(m_basics->m_severalQueued);
}

TEST_F(SetReceiveQueue, CancelAllAfterTheFirstLeavesTheRestAndTheFirstUnsynchronised)
{
    m_window.onEnd = [&] {
        if (m_window.ended.size() == 1)
            m_basics->m_statusAnswer = 3;
    };
    m_window.MidiRecvLinkedDataList(m_doc.GrpBuildDataList());
    ASSERT_TRUE(RunQueue());
    EXPECT_EQ(m_window.ended, std::vector<DataFile*>{File(0)});
    EXPECT_FALSE(Synchronised(0));
    EXPECT_FALSE(Received(File(1)));
    EXPECT_FALSE(Received(File(2)));
    EXPECT_EQ(m_basics->m_statusAnswer, 0);
    EXPECT_EQ(m_frame.closes, 0);
}

// An instrument that does not answer the components' requests.
class SetReceiveFromSilence : public SetReceiveQueue {
protected:
    SetReceiveFromSilence() { m_device = 5; }
};

TEST_F(SetReceiveFromSilence, OkPressedBeforeAnyDataArrivedDoesNotSynchronise)
{
    m_window.MidiRecvDataList(m_doc.dataLists[0]);
    // Ok is pressed until the transfer ends: a press before the worker waits may be missed.
    bool pressed = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    while (m_window.ended.empty() && std::chrono::steady_clock::now() < deadline) {
        for (int i = 0; i < 100; ++i) {
            PeekMessage(nullptr, nullptr, 0, 0, 0);
            usleep(2000);
        }
        if (m_basics->m_midiInStatus != nullptr && m_window.ended.empty()) {
            reinterpret_cast<CWnd*>(m_basics->m_midiInStatus)->SendMessage(WM_COMMAND, 1, 0);
            pressed = true;
        }
    }
    ASSERT_TRUE(pressed);
    ASSERT_TRUE(RunQueue());
    EXPECT_EQ(m_window.ended, std::vector<DataFile*>{File(0)});
    EXPECT_FALSE(Received(File(0)));
    EXPECT_FALSE(Synchronised(0));
}

// The instrument does not answer within the receive's time: each component, banks and a
// program alike, keeps its bytes and defined marks and is not synchronised, and the user is
// told of each.
TEST_F(SetReceiveFromSilence, ComponentsWithoutAnAnswerKeepTheirDataAndTheUserIsTold)
{
    m_basics->m_receiveTimeout = 300;
    auto* program = new VTDataList;
    program->m_pDataFile = m_studio.NewProgram();
    ASSERT_NE(program->m_pDataFile, nullptr);
    ASSERT_TRUE(m_doc.Add(program));
    ASSERT_EQ(m_doc.dataLists.size(), 5u);
    auto marks = [&](int i) {
        const DataFile* file = File(i);
        return file->m_pBdef != nullptr ? Bytes(file->m_pBdef, file->m_pBdef + file->m_bdefLen) : Bytes{};
    };
    const int asked[] = {0, 4, 1};
    std::vector<Bytes> before;
    std::vector<Bytes> marksBefore;
    for (int i : asked) {
        GetXtra(File(i))->m_notDefined = 0;
        if (File(i)->m_pBdef != nullptr)
            std::memset(File(i)->m_pBdef, 0, File(i)->m_bdefLen);
        before.push_back(Body(i));
        marksBefore.push_back(marks(i));
        m_window.MidiRecvDataList(m_doc.dataLists[size_t(i)]);
    }
    ASSERT_TRUE(RunQueue());
    EXPECT_EQ(m_window.ended, (std::vector<DataFile*>{File(0), File(4), File(1)}));
    for (size_t n = 0; n < std::size(asked); ++n) {
        const int i = asked[n];
        SCOPED_TRACE(i);
        EXPECT_EQ(Body(i), before[n]);
        EXPECT_TRUE(Received(File(i))) << "flagged not defined";
        EXPECT_EQ(marks(i), marksBefore[n]);
        EXPECT_FALSE(Synchronised(i));
    }
    const std::string bankTold = "Receiving the Orvane Demo Bank failed: the instrument did not answer.\n"
                                 "Asked for 1030 bytes, received 0.\n\nThe Orvane Demo Bank is left as it was.";
    const std::string programTold = "Receiving the Orvane Demo Program failed: the instrument did not "
                                    "answer.\nAsked for 70 bytes, received 0.\n\nThe Orvane Demo Program is left as it was.";
    EXPECT_EQ(m_alerts.m_texts, (std::vector<std::string>{bankTold, programTold, bankTold}));
}

TEST_F(SetReceiveQueue, AClosingDuringAReceiveClosesTheFrameAfterTheTransfer)
{
    int closesAtFirstEnd = -1;
    m_window.onEnd = [&] {
        if (m_window.ended.size() == 1)
            closesAtFirstEnd = m_frame.closes;
    };
    m_window.MidiRecvLinkedDataList(m_doc.GrpBuildDataList());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    while (m_doc.receiveMode == 0 && std::chrono::steady_clock::now() < deadline)
        PeekMessage(nullptr, nullptr, 0, 0, 0);
    ASSERT_EQ(m_doc.receiveMode, 1);
    EXPECT_EQ(m_window.CanClose(), 0);
    ASSERT_TRUE(RunQueue());
    EXPECT_EQ(closesAtFirstEnd, 0);
    // The close is posted; the loop delivers it.
    for (int i = 0; i < 50 && m_frame.closes == 0; ++i)
        PeekMessage(nullptr, nullptr, 0, 0, 0);
    EXPECT_EQ(m_frame.closes, 1);
    EXPECT_FALSE(m_basics->m_closeAfterTransfer);
}

}  // namespace
