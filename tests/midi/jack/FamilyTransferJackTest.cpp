// Instrument-family and data-file transfers through the real ports against the instrument
// emulator over the test command's JACK server: a Roland one-way receive, and a Roland request
// whose reply is dropped once and that the transfer's retry recovers.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "midi/FamilyHandshakes.h"
#include "midi/InAMidi.h"
#include "midi/InstrumentEmulator.h"
#include "midi/JackSession.h"
#include "midi/MidiInPort.h"
#include "midi/OtAMidi.h"
#include "midi/PortMap.h"

using tvtest::Bytes;
using tvtest::InstrumentEmulator;

namespace {

// The memory of the emulated Roland instrument: 300 counting data bytes at 10 00 00.
std::shared_ptr<tvtest::RolandMemory> Memory()
{
    auto memory = std::make_shared<tvtest::RolandMemory>();
    for (int i = 0; i < 300; ++i)
        memory->bytes.push_back(uint8_t((i * 3 + 1) & 0x7F));
    return memory;
}

Synth RolandSynth(DWORD length)
{
    Synth s{};
    std::strcpy(s.m_make, "Maker");
    std::strcpy(s.m_model, "Model");
    s.m_manufacturerId = 0x41;
    s.m_channel = 0x10;
    s.m_request[0] = 0x42;
    s.m_familyParams[0] = 0x10;  // base address 10 00 00
    s.m_familyParams[3] = 1;     // address-based receive
    s.m_dataLength = length;
    s.m_patchStride = length;
    s.m_patchCount = 1;
    return s;
}

// Opens the transport's input and output port 0 to an emulator of its own, without pacing.
class FamilyOverJack : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string why = m_session.Open("tvfamily");
        if (!why.empty()) {
            if (m_session.Skipped())
                GTEST_SKIP() << why;
            FAIL() << why;
        }
        m_emulator = &m_session.Emulator();
        m_emulator->AddHook(tvtest::RolandRq1Pattern(*m_memory), tvtest::RolandRq1Hook(m_memory));

        InAMidiInitialize();
        PortOutMap.m_openAll = false;
        PortOutMap.m_names = {m_emulator->InputPortName()};
        PortInMap.m_openAll = false;
        PortInMap.m_names = {m_emulator->OutputPortName()};
        ASSERT_EQ(MidiPortOutOpenPortsFromMap(0, false), 1);
        ASSERT_EQ(MidiPortInOpenPortsFromMap(0, false), 1);
        MidiOutSetMaxSysExSpeed(0, 1000000);
        MidiOutSetUSBPortSpeed(0, 1000000);
    }

    void TearDown() override
    {
        MidiPortOutClosePorts();
        MidiPortInClosePorts();
        PortOutMap = PortMap{};
        PortInMap = PortMap{};
        m_session.Close();
    }

    // Runs an exchange again after a cycle the JACK server missed.
    template <typename Try, typename Right>
    auto Exchange(Try attempt, Right right) -> decltype(attempt())
    {
        return tvtest::UntilCleanCycles(m_session.Xruns(), attempt, right, [&] {
            usleep(300 * 1000);
            m_emulator->ClearReceived();
        });
    }

    std::shared_ptr<tvtest::RolandMemory> m_memory = Memory();
    tvtest::JackSession m_session;
    InstrumentEmulator* m_emulator = nullptr;
};

class MidiSystemEnvironment : public ::testing::Environment {
public:
    void TearDown() override { destroyCoreMIDI(); }
};
[[maybe_unused]] ::testing::Environment* const g_midiSystem =
    ::testing::AddGlobalTestEnvironment(new MidiSystemEnvironment);

}  // namespace

TEST_F(FamilyOverJack, RolandOneWayReceiveAsksForEachPieceAndGetsTheMemory)
{
    struct Outcome {
        int result;
        Bytes data;
        std::vector<Bytes> requests;
    };
    const Outcome outcome = Exchange([&] {
        VTBasics basics;
        Synth synth = RolandSynth(300);
        Outcome o{0, Bytes(300), {}};
        o.result = basics.MidiIO(1, o.data.data(), &synth);
        o.requests = m_emulator->Received();
        return o;
    }, [&](const Outcome& o) { return o.result == 300 && o.data == m_memory->bytes; });
    EXPECT_EQ(outcome.result, 300);
    EXPECT_EQ(outcome.data, m_memory->bytes);
    const std::vector<Bytes> expected = {
        {0xF0, 0x41, 0x10, 0x42, 0x11, 0x10, 0x00, 0x00, 0x00, 0x01, 0x00, 0x6F, 0xF7},
        {0xF0, 0x41, 0x10, 0x42, 0x11, 0x10, 0x01, 0x00, 0x00, 0x01, 0x00, 0x6E, 0xF7},
        {0xF0, 0x41, 0x10, 0x42, 0x11, 0x10, 0x02, 0x00, 0x00, 0x00, 0x2C, 0x42, 0xF7},
    };
    EXPECT_EQ(outcome.requests, expected);
}

TEST_F(FamilyOverJack, DroppedRolandReplyIsRetriedByTheReceiveMacro)
{
    // The receive macro asks for 10 bytes at 10 00 00 and keeps the DT1 as the data; when
    // nothing comes it asks the transfer for another attempt:
    //   S 13 [RQ1], TR 0, R 0, IFL V10 ["SetRetryOnTimeout" 1] IFX, end
    const Bytes recv = {0x08, 0, 0, 0, 13, 0xF0, 0x41, 0x10, 0x42, 0x11, 0x10, 0x00, 0x00,
                        0x00, 0x00, 0x0A, 0x66, 0xF7, 0x10, 0, 0, 0, 0, 0x01, 0, 0, 0, 0,
                        0x1B, 0x0E, 0x34, 0x70, 0, 0, 0, 1, 0x26, 0xFF};
    Bytes dt1 = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x10, 0x00, 0x00};
    dt1.insert(dt1.end(), m_memory->bytes.begin(), m_memory->bytes.begin() + 10);
    dt1.push_back(tvtest::RolandSum(&dt1[5], dt1.size() - 5));
    dt1.push_back(0xF7);

    struct Outcome {
        bool defined;
        Bytes body;
        size_t requests;
    };
    const Outcome outcome = Exchange([&] {
        m_emulator->DropReply(0);
        VTBasics basics;
        HANDLE done = CreateEvent(nullptr, TRUE, TRUE, nullptr);
        DataFile* file = AllocDataFile();
        Synth synth = RolandSynth(static_cast<DWORD>(dt1.size()));
        synth.m_usesMacros = 1;
        synth.m_receiveFlags = 0x01;  // replies end with F7
        AllocChunk(&file->m_pShdr, &file->m_shdrLen, sizeof synth, &synth);
        AllocChunk(&file->m_pBody, &file->m_bodyLen, static_cast<DWORD>(dt1.size()));
        AllocChunk(&file->m_pRecv, &file->m_recvLen, static_cast<DWORD>(recv.size()),
                   recv.data());
        AllocChunk(&file->m_pXtra, &file->m_xtraLen, sizeof(DFXtra));
        GetXtra(file)->m_notDefined = 1;
        // On the transfer's worker, which waits for each reply with the macro's time-out.
        EXPECT_EQ(basics.MidiIODataFile(nullptr, 1, file, 0, done), 1);
        EXPECT_EQ(WaitForSingleObject(done, 20000), 0u);
        DeleteEvent(done);
        Outcome o{GetXtra(file)->m_notDefined == 0,
                  Bytes(file->m_pBody, file->m_pBody + dt1.size()),
                  m_emulator->Received().size()};
        FreeDataFile(file);
        return o;
    }, [&](const Outcome& o) { return o.defined && o.body == dt1 && o.requests == 2; });
    EXPECT_TRUE(outcome.defined);
    EXPECT_EQ(outcome.body, dt1);
    EXPECT_EQ(outcome.requests, 2u);  // the first reply was dropped, the retry asked again
}
