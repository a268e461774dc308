// The demo bank's document against the demo instrument on the emulator over the test command's
// JACK server: auditioning a defined patch sends it as a program dump through the bank's
// audition macro before the audition notes, an undefined one only changes program; a receive
// started with message 32987 brings the instrument's bank, and 32988 ends it; a receive that
// gets no answer leaves the bank as it was.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/VTBasics.h"
#include "midi/DemoInstrument.h"
#include "midi/InstrumentEmulator.h"
#include "midi/JackSession.h"
#include "midi/OtAMidi.h"
#include "tests/bank/helpers/DemoBank.h"
#include "tests/macro/helpers/MacroTestSupport.h"
#include "tests/midi/jack/helpers/TransportPorts.h"

using namespace banktest;
using tvtest::DemoInstrument;

namespace {

constexpr int kWaitMs = 10000;

// The real transport, with the settings the audition reads fixed and the input tracking the
// document asks for recorded.
class TrackingBasics : public VTBasics {
public:
    int TrackMIDIInMode(bool track) override { return tracking.push_back(track), 0; }
    int MainAudition(int) override { return 1; }
    int MainBankAudition(int) override { return 0; }
    int MainUseSynchronizedEditing(int) override { return 0; }
    int MainAutoDefinePatchesAndBanks(int) override { return 0; }
    std::vector<bool> tracking;
};

// The chord the tone player sends for audition mode 0 on channel 0: every note on, then off.
std::vector<Bytes> Chord(VTBasics& basics)
{
    const int count = basics.MainTonesData(-1, 0) + 1;
    std::vector<Bytes> notes;
    for (int i = 0; i < count; ++i)
        notes.push_back({0x90, BYTE(basics.MainTonesData(-1, 2 + i) & 0x7F),
                         BYTE(basics.MainTonesData(-1, 18 + i) & 0x7F)});
    for (int i = 0; i < count; ++i)
        notes.push_back({0x90, BYTE(basics.MainTonesData(-1, 2 + i) & 0x7F), 0});
    return notes;
}

class DemoBankOverJack : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(m_session.Open("tvbank"), "");
        m_emulator = &m_session.Emulator();
        ASSERT_TRUE(tvtest::OpenTransportPorts(*m_emulator));
        MidiOutSetMaxSysExSpeed(0, 1000000);
        MidiOutSetUSBPortSpeed(0, 1000000);
        m_instrument = std::make_shared<DemoInstrument>(0);
        tvtest::Attach(*m_emulator, m_instrument);

        ASSERT_TRUE(m_studio.Installed());
        DataFile* bank = m_studio.NewBank();
        ASSERT_NE(bank, nullptr);
        for (int n = 0; n < kDemoPatches; ++n)
            FillPatch(bank, n);
        m_basics = new TrackingBasics;
        m_doc.reset(new VTBankDoc(m_basics, bank, nullptr, nullptr));
        m_bank = bank;
    }

    void TearDown() override
    {
        m_doc.reset();
        tvtest::CloseTransportPorts();
        m_session.Close();
    }

    // Auditions patch n and returns what the instrument received, once the notes are off.
    std::vector<Bytes> Audition(int n, size_t expected)
    {
        return tvtest::UntilCleanCycles(
            m_session.Xruns(),
            [&] {
                m_doc->bankStat->first = static_cast<WORD>(n);
                m_doc->Audition(n);
                m_emulator->WaitForReceived(expected, kWaitMs);
                m_emulator->WaitIdle(kWaitMs);
                return m_emulator->Received();
            },
            [&](const std::vector<Bytes>& received) { return received.size() == expected; },
            [&] {
                usleep(300 * 1000);
                m_emulator->WaitIdle(kWaitMs);
                m_emulator->ClearReceived();
            });
    }

    // A receive that fails tells the user in a box: answered here, never left open.
    macrotest::AlertCatcher m_alerts;
    tvtest::JackSession m_session;
    tvtest::InstrumentEmulator* m_emulator = nullptr;
    std::shared_ptr<DemoInstrument> m_instrument;
    DemoStudio m_studio;
    TrackingBasics* m_basics = nullptr;
    DocPtr m_doc;
    DataFile* m_bank = nullptr;
};

TEST_F(DemoBankOverJack, ADefinedPatchGoesToTheEditBufferBeforeTheNotes)
{
    std::vector<Bytes> expected = {ProgramDump(BankPatch(m_bank, 5))};
    const std::vector<Bytes> chord = Chord(*m_basics);
    expected.insert(expected.end(), chord.begin(), chord.end());
    EXPECT_EQ(Audition(5, expected.size()), expected);
    EXPECT_EQ(m_instrument->EditBuffer(), BankPatch(m_bank, 5));
    EXPECT_GE(m_instrument->ProgramDumpsTaken(), 1u);
}

TEST_F(DemoBankOverJack, AnUndefinedPatchIsOnlyChangedToBeforeTheNotes)
{
    SetUndefined(m_bank, 5);
    std::vector<Bytes> expected = {{0xC0, 0x05}};
    const std::vector<Bytes> chord = Chord(*m_basics);
    expected.insert(expected.end(), chord.begin(), chord.end());
    EXPECT_EQ(Audition(5, expected.size()), expected);
    EXPECT_EQ(m_instrument->ProgramDumpsTaken(), 0u);
}

TEST_F(DemoBankOverJack, AReceiveBringsTheInstrumentsBankAndItsEndClearsTheState)
{
    Bytes memory = m_instrument->Memory();
    for (size_t i = 0; i < DemoInstrument::kBankBytes; ++i)
        memory[i] = BYTE((i * 5 + 3) & 0x7F);
    m_instrument->SetMemory(memory);
    const Bytes dump = m_instrument->Bank();

    const Bytes received = tvtest::UntilCleanCycles(
        m_session.Xruns(),
        [&] {
            m_doc->SendMessage(32987, 0, 0);
            EXPECT_EQ(m_doc->receiving, 1);
            // The request goes out from the transfer's worker once it runs.
            m_emulator->WaitForReceived(1, kWaitMs);
            const auto deadline =
                std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
            while (m_basics->m_transferRunning && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return Bytes(m_bank->m_pBody, m_bank->m_pBody + m_bank->m_bodyLen);
        },
        [&](const Bytes& body) { return body == dump; },
        [&] {
            m_doc->SendMessage(32988, 0, 0);
            usleep(300 * 1000);
            m_emulator->WaitIdle(kWaitMs);
            m_emulator->ClearReceived();
            m_basics->tracking.clear();
        });
    EXPECT_EQ(received, dump);
    EXPECT_EQ(m_emulator->Received(), std::vector<Bytes>{DemoInstrument::Message(0, 0x13)});
    EXPECT_EQ(m_doc->CanClose(), 0);

    m_doc->SendMessage(32988, 0, 0);
    EXPECT_EQ(m_doc->receiving, 0);
    EXPECT_EQ(m_basics->tracking, (std::vector<bool>{true, false}));
    EXPECT_EQ(m_doc->GetDirty(), 1);
    EXPECT_EQ(m_doc->CanClose(), 1);
}

// The instrument's reply does not come: the receive ends by its time-out with the bank's bytes
// and defined marks as they were and the document unchanged, the user is told what was asked
// and what came, and the bank can be sent.
TEST_F(DemoBankOverJack, AReceiveWithoutAnAnswerLeavesTheBankAsItWas)
{
    GetXtra(m_bank)->m_notDefined = 0;
    std::memset(m_bank->m_pBdef, 0, m_bank->m_bdefLen);
    const Bytes before(m_bank->m_pBody, m_bank->m_pBody + m_bank->m_bodyLen);
    m_emulator->DropReply(0);
    m_doc->SendMessage(32987, 0, 0);
    ASSERT_EQ(m_doc->receiving, 1);
    m_emulator->WaitForReceived(1, kWaitMs);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    while (m_basics->m_transferRunning && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(m_basics->m_transferRunning) << "the receive did not end by itself";
    m_doc->SendMessage(32988, 0, 0);
    EXPECT_EQ(m_doc->receiving, 0);
    EXPECT_EQ(Bytes(m_bank->m_pBody, m_bank->m_pBody + m_bank->m_bodyLen), before);
    EXPECT_EQ(Bytes(m_bank->m_pBdef, m_bank->m_pBdef + m_bank->m_bdefLen), Bytes(m_bank->m_bdefLen, 0));
    EXPECT_EQ(GetXtra(m_bank)->m_notDefined, 0);
    EXPECT_EQ(m_doc->GetDirty(), 0);
    EXPECT_EQ(m_alerts.m_texts,
              std::vector<std::string>{"Receiving the Orvane Demo Bank failed: the instrument did not answer.\n"
                                       "Asked for 1030 bytes, received 0.\n\nThe Orvane Demo Bank is left as it was."});
    // Send is not refused: the bank goes out after the request. A send whose end the server
    // lost with a missed cycle goes out again.
    const bool sent = tvtest::UntilCleanCycles(
        m_session.Xruns(),
        [&] {
            m_emulator->ClearReceived();
            EXPECT_EQ(m_basics->MidiIODataFile(nullptr, 0, m_bank, 0, nullptr), 1);
            if (!m_emulator->WaitForReceived(1, kWaitMs))
                return false;
            const Bytes dump = m_emulator->Received().front();
            return dump.size() > 2 && dump.front() == 0xF0 && dump.back() == 0xF7;
        },
        [](bool whole) { return whole; },
        [&] {
            usleep(300 * 1000);
            m_emulator->WaitIdle(kWaitMs);
        });
    EXPECT_TRUE(sent) << "the bank was not sent";
}

}  // namespace
