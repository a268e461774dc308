// A whole data-file receive with its status window against the instrument emulator over the
// test command's JACK server: Cancel ends the worker's wait and the transfer leaves the data as
// it was; Ok ends it too and keeps what has arrived.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "midi/DataFileTransfer.h"
#include "midi/InAMidi.h"
#include "midi/InstrumentEmulator.h"
#include "midi/JackSession.h"
#include "midi/MidiInPort.h"
#include "midi/OtAMidi.h"
#include "midi/PortMap.h"
#include "midi/TransferStatus.h"
#include "tests/core/helpers/CoreFixtures.h"
#include "tests/platform/helpers/TestWnd.h"

using tvtest::Bytes;
using tvtest::InstrumentEmulator;

namespace {

using Clock = std::chrono::steady_clock;

constexpr DWORD kLength = 100;

using coretest::FileDeleter;
using coretest::FilePtr;

// A patch of 100 bytes asked for with F0 7D 10 01 F7 on port 0; the reply may be any length
// (no fixed size) and is collected until the buffer is full.
FilePtr MakeStatusFile()
{
    FilePtr file(AllocDataFile());
    Synth synth{};
    std::strcpy(synth.m_make, "Maker");
    std::strcpy(synth.m_model, "Model");
    synth.m_dataLength = kLength;
    synth.m_patchCount = 1;
    synth.m_patchStride = kLength;
    synth.m_requestLength = 5;
    const BYTE request[] = {0xF0, 0x7D, 0x10, 0x01, 0xF7};
    std::memcpy(synth.m_request, request, sizeof request);
    AllocChunk(&file->m_pShdr, &file->m_shdrLen, sizeof synth, &synth);
    AllocChunk(&file->m_pBody, &file->m_bodyLen, kLength);
    std::memset(file->m_pBody, 0x55, kLength);
    AllocChunk(&file->m_pXtra, &file->m_xtraLen, sizeof(DFXtra));
    GetXtra(file.get())->m_notDefined = 1;
    return file;
}

class StatusOverJack : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string why = m_session.Open("tvstatus");
        ASSERT_EQ(why, "");
        m_emulator = &m_session.Emulator();
        InAMidiInitialize();
        PortOutMap.m_openAll = false;
        PortOutMap.m_names = {m_emulator->InputPortName()};
        PortInMap.m_openAll = false;
        PortInMap.m_names = {m_emulator->OutputPortName()};
        ASSERT_EQ(MidiPortOutOpenPortsFromMap(0, false), 1);
        ASSERT_EQ(MidiPortInOpenPortsFromMap(0, false), 1);
        SetTransferStatusWindows(GetMidiStatusWindows());
        VTBasics::Environment = 0;
        ASSERT_TRUE(m_requester.Create(nullptr, "bank", WS_VISIBLE, CRect(0, 0, 500, 320), nullptr, 0));
        m_done = CreateEvent(nullptr, TRUE, TRUE, nullptr);
    }
    void TearDown() override
    {
        if (m_done != nullptr)
            DeleteEvent(m_done);
        m_requester.DestroyWindow();
        VTBasics::Environment = m_environment;
        MidiPortOutClosePorts();
        MidiPortInClosePorts();
        PortOutMap = PortMap{};
        PortInMap = PortMap{};
        m_session.Close();
    }

    // Runs the main loop until done() or the time is up.
    template <typename Done>
    bool Pump(Done done, int seconds)
    {
        const Clock::time_point end = Clock::now() + std::chrono::seconds(seconds);
        while (!done() && Clock::now() < end)
            PeekMessage(nullptr, nullptr, 0, 0, 0);
        return done();
    }
    bool TransferEnded(int seconds)
    {
        return Pump([&] { return WaitForSingleObject(m_done, 0) == 0; }, seconds);
    }
    CWnd* Window() { return m_basics.m_midiInStatus; }

    tvtest::JackSession m_session;
    InstrumentEmulator* m_emulator = nullptr;
    tvtest::TestWnd m_requester;
    VTBasics m_basics;
    HANDLE m_done = nullptr;
    int m_environment = VTBasics::Environment;
};

}  // namespace

TEST_F(StatusOverJack, CancelEndsTheWaitAndTheDataStayAsTheyWere)
{
    FilePtr file = MakeStatusFile();  // the instrument never answers
    ASSERT_EQ(m_basics.MidiIODataFile(&m_requester, 1, file.get(), 1, m_done), 1);
    ASSERT_NE(Window(), nullptr);
    EXPECT_TRUE(m_emulator->WaitForReceived(1, 5000));
    // With the window open only the window ends the wait.
    EXPECT_FALSE(TransferEnded(2));
    EXPECT_TRUE(PortInUse(0));

    Window()->SendMessage(WM_COMMAND, kStatusCancel, 0);
    EXPECT_TRUE(TransferEnded(5));
    EXPECT_TRUE(Pump([&] { return m_requester.Count(WM_VT_TRANSFERDONE) > 0; }, 2));
    EXPECT_TRUE(Pump([&] { return Window() == nullptr; }, 2));
    EXPECT_EQ(m_basics.m_statusAnswer, static_cast<int>(kStatusCancel));
    EXPECT_FALSE(m_basics.m_transferRunning);
    EXPECT_FALSE(PortInUse(0));
    EXPECT_EQ(GetXtra(file.get())->m_notDefined, 1);
    EXPECT_EQ(Bytes(file->m_pBody, file->m_pBody + kLength), Bytes(kLength, 0x55));
}

TEST_F(StatusOverJack, OkKeepsWhatHasArrived)
{
    // Half a patch comes; the receive waits for the rest until Ok.
    Bytes half(50, 0x21);
    half.front() = 0xF0;
    half.back() = 0xF7;
    m_emulator->AddHook({0xF0, 0x7D, 0x10, 0x01}, [&](const Bytes&) {
        return std::vector<InstrumentEmulator::Reply>{{half, 0}};
    });
    FilePtr file = MakeStatusFile();
    ASSERT_EQ(m_basics.MidiIODataFile(&m_requester, 1, file.get(), 1, m_done), 1);
    auto* window = dynamic_cast<VTMidiInStatus*>(Window());
    ASSERT_NE(window, nullptr);
    // Ok shows once bytes have arrived, on the window's next second.
    ASSERT_TRUE(Pump([&] { return window->m_ok.IsWindowVisible() != 0; }, 5));
    EXPECT_FALSE(TransferEnded(0));

    window->SendMessage(WM_COMMAND, kStatusOk, 0);
    EXPECT_TRUE(TransferEnded(5));
    EXPECT_TRUE(m_basics.m_bytesHadArrived);
    EXPECT_EQ(GetXtra(file.get())->m_notDefined, 0);
    EXPECT_EQ(DWORD{file->m_pShdr->m_dataLength}, 50u);
    EXPECT_EQ(Bytes(file->m_pBody, file->m_pBody + 50), half);
    EXPECT_TRUE(Pump([&] { return Window() == nullptr; }, 2));
}

TEST_F(StatusOverJack, TransmitWindowFollowsTheSendAndCancelStopsIt)
{
    // 6,250 bytes take two seconds at the wire speed.
    Bytes sysex(6250, 0x11);
    sysex.front() = 0xF0;
    sysex.back() = 0xF7;
    m_basics.ShowTransmitWindow(1);
    MidiOutStartModal(0);
    ASSERT_EQ(SENDDATAX(0, sysex.data(), int(sysex.size()), 0), int(sysex.size()));
    MidiOutEndModal(0);
    EXPECT_EQ(m_basics.OpenVTMidiOutStatus(&m_requester, 1, 6250), nullptr);  // no such port
    auto* window = dynamic_cast<VTMidiOutStatus*>(m_basics.OpenVTMidiOutStatus(&m_requester, 0, 6250));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(m_basics.OpenVTMidiOutStatus(&m_requester, 0, 6250), window);  // one at a time
    EXPECT_TRUE(window->m_cancel.IsWindowVisible());
    CRect frame;
    window->GetClientRect(&frame);
    EXPECT_EQ(frame.Width(), 500);

    EXPECT_FALSE(Pump([&] { return m_basics.m_midiOutStatus == nullptr; }, 1));
    const Clock::time_point cancelled = Clock::now();
    window->SendMessage(WM_COMMAND, kStatusCancel, 0);
    EXPECT_TRUE(Pump([&] { return m_basics.m_midiOutStatus == nullptr; }, 3));
    EXPECT_LT(Clock::now() - cancelled, std::chrono::milliseconds(900));
}
