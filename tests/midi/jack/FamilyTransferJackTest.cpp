// Instrument-family and data-file transfers through the real ports against the instrument
// emulator over the test command's JACK server: for each family a whole bank received on the
// transfer's worker, sent back and kept when a reply is lost or cut; a Roland one-way receive
// piece by piece; a Roland request whose lost reply the receive macro retries.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "midi/FamilyInstruments.h"
#include "midi/FamilyTransfers.h"
#include "midi/InstrumentEmulator.h"
#include "midi/JackSession.h"
#include "midi/OtAMidi.h"
#include "tests/core/helpers/CoreFixtures.h"
#include "tests/midi/jack/helpers/TransportPorts.h"

using tvtest::Bytes;
using tvtest::FamilyInstrument;
using tvtest::InstrumentEmulator;

namespace {

constexpr uint8_t kRolandDevice = 0x10;
constexpr uint8_t kRolandModel = 0x42;
constexpr uint32_t kRolandBase = 0x10u << 14;  // 10 00 00

// Counting data bytes, different for each seed.
Bytes Pattern(size_t length, int seed)
{
    Bytes bytes(length);
    for (size_t i = 0; i < length; ++i)
        bytes[i] = uint8_t((i * size_t(seed) + size_t(seed) / 2 + 1) & 0x7F);
    return bytes;
}

Synth Header(BYTE manufacturer, DWORD length)
{
    Synth s{};
    std::strcpy(s.m_make, "Maker");
    std::strcpy(s.m_model, "Model");
    s.m_manufacturerId = manufacturer;
    s.m_dataLength = length;
    s.m_patchStride = length;
    s.m_patchCount = 1;
    s.m_receiveFlags = kReceiveEndsWithF7;
    return s;
}

// The request template of the common receive, with the channel's nibble at position.
void SetRequest(Synth& s, const Bytes& request, BYTE channelAt)
{
    std::memcpy(s.m_request, request.data(), request.size());
    s.m_requestLength = BYTE(request.size());
    s.m_requestHasChannel = 1;
    s.m_requestChannelPos = channelAt;
}

Synth RolandHeader(DWORD length, bool handshake)
{
    Synth s = Header(0x41, length);
    s.m_channel = kRolandDevice;
    s.m_request[0] = kRolandModel;
    s.m_familyParams[0] = 0x10;  // base address 10 00 00
    s.m_familyParams[3] = 1;     // address-based receive
    s.m_rolandHandshake = handshake ? 1 : 0;
    return s;
}

Synth YamahaHeader(DWORD length)
{
    Synth s = Header(0x43, length);
    s.m_receiveFlags |= kReceiveFixedSize;
    s.m_channel = 2;
    s.m_hasChannel = 1;
    s.m_channelPos = 2;
    SetRequest(s, {0xF0, 0x43, 0x20, 0x09, 0xF7}, 2);
    return s;
}

Synth KorgHeader(DWORD length)
{
    Synth s = Header(0x42, length);
    s.m_receiveFlags |= kReceiveFixedSize;
    s.m_protocol = 'L';
    s.m_familyMode = 0;  // program mode first
    s.m_channel = 5;
    SetRequest(s, {0xF0, 0x42, 0x30, 0x19, 0x1C, 0xF7}, 2);
    return s;
}

Synth CasioHeader()
{
    const auto length = DWORD(tvtest::CasioInstrument::kPatches * tvtest::CasioInstrument::kSlot);
    Synth s = Header(0x44, length);
    s.m_receiveFlags = 0;
    s.m_protocol = 'H';
    s.m_channel = 3;
    s.m_patchCount = tvtest::CasioInstrument::kPatches;
    const Bytes request = {0xF0, 0x44, 0x00, 0x00, 0x00, 0x00, 0x00};
    std::memcpy(s.m_request, request.data(), request.size());
    return s;
}

Synth EnsoniqHeader(DWORD length)
{
    Synth s = Header(0x0F, length);
    s.m_receiveFlags |= kReceiveFixedSize;
    s.m_channel = 4;
    SetRequest(s, {0xF0, 0x0F, 0x02, 0x00, 0x00, 0x0A, 0xF7}, 3);
    // The state request of the typed messages.
    const Bytes state = {0xF0, 0x0F, 0x02, 0x04, 0x00, 0x05, 0x06, 0x07, 0x08, 0xF7};
    std::memcpy(&s.m_request[kSynthEnsoniqRequest - 74], state.data(), state.size());
    return s;
}

using coretest::FileDeleter;
using coretest::FilePtr;

// A data file of the instrument, its body zero.
FilePtr MakeFile(const Synth& synth, size_t bodyLength)
{
    FilePtr file(AllocDataFile());
    AllocChunk(&file->m_pShdr, &file->m_shdrLen, sizeof synth, &synth);
    AllocChunk(&file->m_pBody, &file->m_bodyLen, DWORD(bodyLength));
    std::memset(file->m_pBody, 0, bodyLength);
    AllocChunk(&file->m_pXtra, &file->m_xtraLen, sizeof(DFXtra));
    return file;
}

Bytes Body(const DataFile* file) { return Bytes(file->m_pBody, file->m_pBody + file->m_bodyLen); }

// A whole-file receive on the transfer's worker; whether the file came out defined.
bool Receive(VTBasics& basics, DataFile* file)
{
    HANDLE done = CreateEvent(nullptr, TRUE, TRUE, nullptr);
    EXPECT_EQ(basics.MidiIODataFile(nullptr, 1, file, 0, done), 1);
    EXPECT_EQ(WaitForSingleObject(done, 60000), 0u);
    DeleteEvent(done);
    return GetXtra(file)->m_notDefined == 0;
}

// Opens the transport's input and output port 0 to an emulator of its own, without pacing.
class FamilyOverJack : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string why = m_session.Open("tvfamily");
        ASSERT_EQ(why, "");
        m_emulator = &m_session.Emulator();
        ASSERT_TRUE(tvtest::OpenTransportPorts(*m_emulator));
        MidiOutSetMaxSysExSpeed(0, 1000000);
        MidiOutSetUSBPortSpeed(0, 1000000);
    }

    void TearDown() override
    {
        tvtest::CloseTransportPorts();
        m_session.Close();
    }

    template <typename Instrument>
    std::shared_ptr<Instrument> Play(std::shared_ptr<Instrument> instrument)
    {
        tvtest::Attach(*m_emulator, instrument);
        return instrument;
    }

    // Runs an exchange again after a cycle the JACK server missed.
    template <typename Try, typename Right>
    auto Exchange(Try attempt, Right right) -> decltype(attempt())
    {
        return tvtest::UntilCleanCycles(m_session.Xruns(), attempt, right, [&] {
            usleep(300 * 1000);
            m_emulator->WaitIdle(5000);
            m_emulator->ClearReceived();
        });
    }

    tvtest::JackSession m_session;
    InstrumentEmulator* m_emulator = nullptr;
};

std::shared_ptr<tvtest::RolandInstrument> Roland()
{
    return std::make_shared<tvtest::RolandInstrument>(kRolandDevice, kRolandModel, kRolandBase);
}

// One family: the instrument, the header of its data files, the size of its memory, and which
// reply (counted from 0 within one receive) is lost, and which is cut after how many bytes.
struct FamilyCase {
    const char* name;
    std::function<std::shared_ptr<FamilyInstrument>()> instrument;
    std::function<Synth()> header;
    size_t memory;
    size_t lost;
    size_t cut;
    size_t kept;
};

const FamilyCase kFamilies[] = {
    // Pieces of 128 bytes, each an RQ1 and its DT1.
    {"RolandOneWay", Roland, [] { return RolandHeader(600, false); }, 600, 2, 3, 70},
    // RQD, then data sets of 256, 256 and 88 bytes.
    {"RolandHandshake", Roland, [] { return RolandHeader(600, true); }, 600, 1, 1, 100},
    {"Yamaha", [] { return std::make_shared<tvtest::YamahaInstrument>(2, 0x09); },
     [] { return YamahaHeader(4096 + 8); }, 4096, 0, 0, 2000},
    // The mode change's answer, then the dump.
    {"Korg", [] { return std::make_shared<tvtest::KorgInstrument>(5); },
     [] { return KorgHeader(1500 + 6); }, 1500, 1, 1, 700},
    // Per patch an answer and the patch: reply 5 is the third patch, 9 the fifth.
    {"Casio", [] { return std::make_shared<tvtest::CasioInstrument>(3); }, CasioHeader,
     tvtest::CasioInstrument::kPatches * tvtest::CasioInstrument::kPatchBytes, 5, 9, 100},
    {"Ensoniq", [] { return std::make_shared<tvtest::EnsoniqInstrument>(4); },
     [] { return EnsoniqHeader(1200 + 6); }, 1200, 0, 0, 500},
};

void PrintTo(const FamilyCase& c, std::ostream* out) { *out << c.name; }

class FamilyBankOverJack : public FamilyOverJack,
                           public ::testing::WithParamInterface<FamilyCase> {};

}  // namespace

// A lost reply fails the receive and leaves the bank alone, its defined mark too (the family
// routines have no tries of their own: the receive is started again, as the user would); the
// receive tried again brings the instrument's bank; sent back to an instrument whose memory was
// cleared, it fills that memory byte for byte. Then the instrument's memory changes and a reply
// is cut short: the bank stays as it was and defined, and the next receive brings the new
// memory, past the cut reply's remains.
TEST_P(FamilyBankOverJack, BankSurvivesALostReplyGoesBackWholeAndIsKeptWhenAReplyIsCut)
{
    const FamilyCase& c = GetParam();
    const std::shared_ptr<FamilyInstrument> instrument = Play(c.instrument());
    const Bytes first = Pattern(c.memory, 3);
    const Bytes second = Pattern(c.memory, 5);
    instrument->SetMemory(second);
    const Bytes secondBank = instrument->Bank();
    instrument->SetMemory(first);
    const Bytes firstBank = instrument->Bank();
    const Bytes empty(firstBank.size());
    const DWORD length = c.header().m_dataLength;  // a copy: the record is packed
    ASSERT_EQ(length, firstBank.size());

    struct Outcome {
        bool startDefined = false;
        bool lostDefined = true;
        Bytes lostBody;
        bool retriedDefined = false;
        Bytes retriedBody;
        Bytes sentBack;
        bool cutDefined = false;
        Bytes cutBody;
        bool againDefined = false;
        Bytes againBody;
    };
    const Outcome o = Exchange([&] {
        Outcome o;
        instrument->SetMemory(first);
        VTBasics basics;
        FilePtr file = MakeFile(c.header(), firstBank.size());

        o.startDefined = GetXtra(file.get())->m_notDefined == 0;
        m_emulator->DropReply(c.lost);
        o.lostDefined = Receive(basics, file.get());
        o.lostBody = Body(file.get());
        m_emulator->WaitIdle(5000);
        o.retriedDefined = Receive(basics, file.get());
        o.retriedBody = Body(file.get());

        instrument->SetMemory(Bytes(first.size()));
        basics.MidiIODataFile(nullptr, 0, file.get(), 0, nullptr);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while ((o.sentBack = instrument->Memory()) != first &&
               std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));

        m_emulator->WaitIdle(5000);
        instrument->SetMemory(second);
        m_emulator->CutReply(c.cut, c.kept);
        o.cutDefined = Receive(basics, file.get());
        o.cutBody = Body(file.get());
        m_emulator->WaitIdle(5000);
        o.againDefined = Receive(basics, file.get());
        o.againBody = Body(file.get());
        return o;
    }, [&](const Outcome& o) {
        return o.lostDefined == o.startDefined && o.lostBody == empty && o.retriedDefined &&
               o.retriedBody == firstBank && o.sentBack == first && o.cutDefined &&
               o.cutBody == firstBank && o.againDefined && o.againBody == secondBank;
    });

    EXPECT_EQ(o.lostDefined, o.startDefined);
    EXPECT_EQ(o.lostBody, empty);
    EXPECT_TRUE(o.retriedDefined);
    EXPECT_EQ(o.retriedBody, firstBank);
    EXPECT_EQ(o.sentBack, first);
    EXPECT_TRUE(o.cutDefined);
    EXPECT_EQ(o.cutBody, firstBank);
    EXPECT_TRUE(o.againDefined);
    EXPECT_EQ(o.againBody, secondBank);
}

INSTANTIATE_TEST_SUITE_P(Families, FamilyBankOverJack, ::testing::ValuesIn(kFamilies),
                         [](const ::testing::TestParamInfo<FamilyCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(FamilyOverJack, RolandOneWayReceiveAsksForEachPieceAndGetsTheMemory)
{
    const auto roland = Play(Roland());
    roland->SetMemory(Pattern(300, 3));
    struct Outcome {
        int result;
        Bytes data;
        std::vector<Bytes> requests;
    };
    const Outcome outcome = Exchange([&] {
        VTBasics basics;
        Synth synth = RolandHeader(300, false);
        Outcome o{0, Bytes(300), {}};
        o.result = basics.MidiIO(1, o.data.data(), &synth);
        o.requests = m_emulator->Received();
        return o;
    }, [&](const Outcome& o) { return o.result == 300 && o.data == roland->Memory(); });
    EXPECT_EQ(outcome.result, 300);
    EXPECT_EQ(outcome.data, roland->Memory());
    const std::vector<Bytes> expected = {
        {0xF0, 0x41, 0x10, 0x42, 0x11, 0x10, 0x00, 0x00, 0x00, 0x01, 0x00, 0x6F, 0xF7},
        {0xF0, 0x41, 0x10, 0x42, 0x11, 0x10, 0x01, 0x00, 0x00, 0x01, 0x00, 0x6E, 0xF7},
        {0xF0, 0x41, 0x10, 0x42, 0x11, 0x10, 0x02, 0x00, 0x00, 0x00, 0x2C, 0x42, 0xF7},
    };
    EXPECT_EQ(outcome.requests, expected);
}

TEST_F(FamilyOverJack, DroppedRolandReplyIsRetriedByTheReceiveMacro)
{
    const auto roland = Play(Roland());
    roland->SetMemory(Pattern(300, 3));
    // The receive macro asks for 10 bytes at 10 00 00 and keeps the DT1 as the data; when
    // nothing comes it asks the transfer for another attempt:
    //   S 13 [RQ1], TR 0, R 0, IFL V10 ["SetRetryOnTimeout" 1] IFX, end
    const Bytes recv = {0x08, 0, 0, 0, 13, 0xF0, 0x41, 0x10, 0x42, 0x11, 0x10, 0x00, 0x00,
                        0x00, 0x00, 0x0A, 0x66, 0xF7, 0x10, 0, 0, 0, 0, 0x01, 0, 0, 0, 0,
                        0x1B, 0x0E, 0x34, 0x70, 0, 0, 0, 1, 0x26, 0xFF};
    const Bytes memory = roland->Memory();
    const Bytes dt1 =
        roland->Message(0x12, kRolandBase, Bytes(memory.begin(), memory.begin() + 10));

    struct Outcome {
        bool defined;
        Bytes body;
        size_t requests;
    };
    const Outcome outcome = Exchange([&] {
        m_emulator->DropReply(0);
        VTBasics basics;
        Synth synth = RolandHeader(static_cast<DWORD>(dt1.size()), false);
        synth.m_usesMacros = 1;
        FilePtr file = MakeFile(synth, dt1.size());
        AllocChunk(&file->m_pRecv, &file->m_recvLen, static_cast<DWORD>(recv.size()),
                   recv.data());
        GetXtra(file.get())->m_notDefined = 1;
        // On the transfer's worker, which waits for each reply with the macro's time-out.
        const bool defined = Receive(basics, file.get());
        return Outcome{defined, Body(file.get()), m_emulator->Received().size()};
    }, [&](const Outcome& o) { return o.defined && o.body == dt1 && o.requests == 2; });
    EXPECT_TRUE(outcome.defined);
    EXPECT_EQ(outcome.body, dt1);
    EXPECT_EQ(outcome.requests, 2u);  // the first reply was dropped, the retry asked again
}

// A message of a type that asks for the instrument's state sends only the state request and
// reports the data length when the instrument answers with its message of type 4.
TEST_F(FamilyOverJack, EnsoniqStateMessageAsksTheInstrumentAndSendsNothingElse)
{
    Play(std::make_shared<tvtest::EnsoniqInstrument>(4));
    const Bytes message = {0xF0, 0x0F, 0x02, 0x04, 0x06, 0x00, 0x00, 0x00, 0x00, 0xF7};
    struct Outcome {
        int result;
        std::vector<Bytes> sent;
    };
    const Outcome outcome = Exchange([&] {
        VTBasics basics;
        Synth synth = EnsoniqHeader(DWORD(message.size()));
        Bytes data = message;
        const int result = basics.MidiIO(0, data.data(), &synth);
        usleep(100 * 1000);  // anything more would arrive now
        return Outcome{result, m_emulator->Received()};
    }, [&](const Outcome& o) { return o.result == int(message.size()); });
    EXPECT_EQ(outcome.result, int(message.size()));
    const std::vector<Bytes> expected = {
        {0xF0, 0x0F, 0x02, 0x04, 0x00, 0x05, 0x06, 0x07, 0x08, 0xF7}};
    EXPECT_EQ(outcome.sent, expected);
}
