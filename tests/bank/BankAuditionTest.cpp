// Auditioning a bank patch: the program change and its bank-select controllers by the header's
// rules, the macro audition of the demo bank and when each is chosen, and the tones after it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "helpers/DemoBank.h"

using namespace banktest;

namespace {

// Fixture over the demo bank: a test sets header fields through S(), calls the document, then
// compares what the recording basics object collected. The recorder keeps messages, tones and
// delays until a test clears them, so a test with several steps clears between them.
class Audition : public DemoBankTest {
protected:
    Synth& S() { return *m_doc->synth; }
    // Copies the recorded messages in sending order without their ports, so one comparison checks
    // bytes, count and order together. A test that cares about the port must read m_basics->sent
    // itself.
    std::vector<Bytes> Sent() const
    {
        std::vector<Bytes> bytes;
        for (const auto& s : m_basics->sent)
            bytes.push_back(s.bytes);
        return bytes;
    }
};

// One row: the header's bank-select fields, the patch, and the messages expected.
struct PatchChangeCase {
    const char* what;
    // Modes 5, 6 and 7 refuse the change. In the rows below mode 1 sends both controllers, 2 only
    // controller 0 and 3 only controller 0x20, each ahead of the program change.
    int mode;        // Synth 288
    // Zero or more is the value sent; negative numbers are codes. With -1 no controller 0x20 goes
    // out, and with -4 the patch number itself becomes its value.
    int lsb;         // 289
    // Negative codes again: -1, -4 and -6 drop controller 0, while -2, -3 and -5 compute its value
    // from the bank's number or the patch.
    int msb;         // 290
    int bank;        // 110-111
    int offset;      // 292
    // Scales the patch number before the offset is added: patch 5 with multiplier 2 and offset 1
    // gives 5 * 2 + 1 = 11. Both 0 and 1 leave the number as it is.
    int multiplier;  // 306
    // Splits the patch number into bank and program: with 100, patch 250 gives bank 2 and program
    // 50.
    int perBank;     // 364
    // Goes into the low four bits of the status byte, so channel 3 turns 0xC0 into 0xC3.
    int channel;     // 189
    int n;
    // 1 when a change was sent, 0 when the mode forbids it; the message list is then empty.
    int result;
    std::vector<Bytes> messages;
};

TEST_F(Audition, PatchChangesFollowTheBankSelectRules)
{
    const PatchChangeCase cases[] = {
        {"mode 0: the program change alone", 0, 0, 0, 0, 0, 0, 0, 0, 5, 1, {{0xC0, 0x05}}},
        {"multiplier byte 1 as 0", 0, 0, 0, 0, 0, 1, 0, 3, 5, 1, {{0xC3, 0x05}}},
        {"mode 5 forbids it", 5, 0, 0, 0, 0, 0, 0, 0, 5, 0, {}},
        {"mode 6 forbids it", 6, 0, 0, 0, 0, 0, 0, 0, 5, 0, {}},
        {"mode 7 forbids it", 7, 0, 0, 0, 0, 0, 0, 0, 5, 0, {}},
        // MSB code -4 gives no value: no controller 0, where 0xFF (a reset) went before.
        {"MSB code -4", 1, 0, -4, 0, 0, 0, 0, 0, 5, 1, {{0xB0, 0x20, 0x00}, {0xC0, 0x05}}},
        {"MSB code -1", 2, 0, -1, 0, 0, 0, 0, 0, 5, 1, {{0xC0, 0x05}}},
        {"MSB code -6", 8, 0, -6, 0, 0, 0, 0, 0, 5, 1, {{0xB0, 0x20, 0x00}, {0xC0, 0x05}}},
        {"LSB code -1", 3, -1, 0, 0, 0, 0, 0, 0, 5, 1, {{0xC0, 0x05}}},
        {"LSB the patch, program the offset", 1, -4, 0, 0, 9, 0, 0, 0, 100, 1,
         {{0xB0, 0x00, 0x00}, {0xB0, 0x20, 100}, {0xC0, 0x09}}},
        // l = n = 200 passes 127: the data byte keeps 7 bits (0x48), never a status byte.
        {"LSB past 127", 3, -4, 0, 0, 0, 0, 0, 0, 200, 1, {{0xB0, 0x20, 0x48}, {0xC0, 0x00}}},
        {"100 programs a bank", 3, 0, 0, 0, 0, 1, 100, 0, 250, 1, {{0xB0, 0x20, 2}, {0xC0, 50}}},
        {"the bank's number as MSB", 2, 0, -2, 0x85, 0, 0, 0, 0, 5, 1,
         {{0xB0, 0x00, 0x05}, {0xC0, 0x05}}},
        {"the high part of the location", 2, 0, -3, 0x0285, 0, 0, 0, 0, 5, 1,
         {{0xB0, 0x00, 0x05}, {0xC0, 0x05}}},
        // h = (300 / 128 + 2 - 2) = 2 and n becomes 300 & 7F.
        {"MSB split from the patch", 2, 0, -5, 1, 0, 0, 0, 0, 300, 1,
         {{0xB0, 0x00, 0x02}, {0xC0, 0x2C}}},
        {"mode 4: two program changes", 4, 0, 3, 0, 0, 0, 0, 0, 5, 1, {{0xC0, 0x03}, {0xC0, 0x05}}},
        {"multiplier and offset", 0, 0, 0, 0, 1, 2, 0, 0, 5, 1, {{0xC0, 11}}},
    };
    // Each row writes every header field it names, zeros included, so no setting carries over from
    // the row before.
    for (const PatchChangeCase& c : cases) {
        SCOPED_TRACE(c.what);
        S().m_patchChangeStyle = static_cast<BYTE>(c.mode);
        // The signed cast keeps the negative codes: -4 must reach the header as -4, not as 252.
        S().m_bankSelectLsb = static_cast<signed char>(c.lsb);
        S().m_bankSelectMsb = static_cast<signed char>(c.msb);
        // The bank number is stored in two bytes: 0x0285 becomes 0x85 here and 0x02 in the high
        // byte.
        S().m_deviceId = static_cast<BYTE>(c.bank & 0xFF);
        S().m_deviceIdHigh = static_cast<BYTE>(c.bank >> 8);
        S().m_programOffset = static_cast<BYTE>(c.offset);
        S().m_programMultiplier = static_cast<BYTE>(c.multiplier);
        S().m_programsPerBank = static_cast<BYTE>(c.perBank);
        S().m_auditionChannel = static_cast<BYTE>(c.channel);
        S().m_portOut = 3;
        m_basics->sent.clear();
        EXPECT_EQ(m_doc->SendPatchChange(c.n), c.result);
        EXPECT_EQ(Sent(), c.messages);
        // The port is checked on each message, controllers as well as program changes, because
        // Sent() leaves it out.
        for (const auto& s : m_basics->sent)
            EXPECT_EQ(s.port, 3);
    }
}

TEST_F(Audition, ADefinedPatchGoesAsAProgramDumpThroughTheMacro)
{
    // The patch auditioned is also made the current one, as in the other macro tests here.
    m_doc->bankStat->first = 5;
    EXPECT_EQ(m_doc->BankOut(5, false), 1);
    EXPECT_EQ(Sent(), std::vector<Bytes>{ProgramDump(BankPatch(m_bank, 5))});
    EXPECT_EQ(m_basics->patchBay, 1);
    EXPECT_EQ(m_basics->patchBayRevert, 1);
}

TEST_F(Audition, AnUndefinedCurrentPatchIsOnlyChangedTo)
{
    // With no defined data to dump, the current patch gets a bare program change, and the patch
    // bay is left alone.
    SetUndefined(m_bank, 5);
    m_doc->bankStat->first = 5;
    EXPECT_EQ(m_doc->BankOut(5, false), 1);
    EXPECT_EQ(Sent(), (std::vector<Bytes>{{0xC0, 0x05}}));
    EXPECT_EQ(m_basics->patchBay, 0);

    // Forced, the macro sends it all the same.
    m_basics->sent.clear();
    // The flag overrides the undefined state: the same patch and call now produce the dump instead
    // of the program change.
    m_doc->forceMacroAudition = 1;
    EXPECT_EQ(m_doc->BankOut(5, false), 1);
    EXPECT_EQ(Sent(), std::vector<Bytes>{ProgramDump(BankPatch(m_bank, 5))});
}

TEST_F(Audition, AProgramChangeIsEnoughWhenTheInstrumentHoldsThePatch)
{
    // In step with synchronised editing, unless macro auditions are asked for in step.
    m_doc->bankStat->first = 2;
    // Both conditions are set for the short way: the bank is marked in step and synchronised
    // editing is on.
    m_doc->SetLocalSync();
    m_basics->syncEditing = 1;
    EXPECT_EQ(m_doc->BankOut(2, false), 1);
    EXPECT_EQ(Sent(), (std::vector<Bytes>{{0xC0, 0x02}}));
    m_basics->sent.clear();
    // This flag alone turns the same in-step audition back into a full dump.
    m_doc->inSyncMacroAudition = 1;
    EXPECT_EQ(m_doc->BankOut(2, false), 1);
    EXPECT_EQ(Sent(), std::vector<Bytes>{ProgramDump(BankPatch(m_bank, 2))});

    // The audition style of ROM patches with a bank-select mode.
    m_basics->sent.clear();
    // Synchronised editing goes off so that the ROM setting and the bank-select mode alone account
    // for the program change. Mode 3 puts controller 0x20 in front of it.
    m_basics->syncEditing = 0;
    S().m_romData = 1;
    S().m_patchChangeStyle = 3;
    EXPECT_EQ(m_doc->BankOut(2, false), 1);
    EXPECT_EQ(Sent(), (std::vector<Bytes>{{0xB0, 0x20, 0x00}, {0xC0, 0x02}}));
}

TEST_F(Audition, WithoutAMacroNothingIsSentAndThePatchBayStays)
{
    // Patch 5 is still defined, so losing the macro does not fall back to a program change: the
    // call returns 0.
    FreeChunk(m_bank->m_pAudi, m_bank->m_audiLen);
    m_doc->bankStat->first = 5;
    EXPECT_EQ(m_doc->BankOut(5, false), 0);
    EXPECT_TRUE(m_basics->sent.empty());
    EXPECT_EQ(m_basics->patchBay, 0);
    EXPECT_EQ(m_basics->patchBayRevert, 0);
}

TEST_F(Audition, NumbersOutsideTheBankAreCancelled)
{
    // One below the range, the first number past it, and one far beyond.
    for (int n : {-1, kDemoPatches, 100000}) {
        // The comparison below is with the whole monitor, so lines from the previous number must
        // go first.
        m_basics->monitor.clear();
        EXPECT_EQ(m_doc->BankOut(n, false), 0);
        EXPECT_EQ(m_basics->monitor,
                  std::vector<std::string>{"Audition cancelled, number out of range"});
    }
    EXPECT_TRUE(m_basics->sent.empty());
    EXPECT_EQ(m_doc->Audition(kDemoPatches), 0);
    EXPECT_TRUE(m_basics->tones.empty());
}

TEST_F(Audition, TonesFollowWhatWasSent)
{
    // An undefined patch keeps the message short, so the test can concentrate on the pause and the
    // tones.
    SetUndefined(m_bank, 4);
    m_doc->bankStat->first = 4;
    S().m_auditionChannel = 2;
    S().m_portOut = 1;
    m_basics->bankAudition = 1;
    EXPECT_NE(m_doc->Audition(4), 0);
    EXPECT_EQ(Sent(), (std::vector<Bytes>{{0xC2, 0x04}}));
    EXPECT_EQ(m_basics->delays, std::vector<unsigned>{250});
    // The first number follows bankAudition; the other two match the channel 2 and port 1 set
    // above.
    EXPECT_EQ(m_basics->tones, (std::vector<int>{1, 2, 1}));

    // Mode 2 plays without the pause; bank-select mode 7 sends nothing and plays nothing.
    m_basics->delays.clear();
    m_basics->tones.clear();
    m_basics->bankAudition = 2;
    EXPECT_NE(m_doc->Audition(4), 0);
    EXPECT_TRUE(m_basics->delays.empty());
    EXPECT_EQ(m_basics->tones, (std::vector<int>{2, 2, 1}));
    m_basics->tones.clear();
    S().m_patchChangeStyle = 7;
    EXPECT_EQ(m_doc->Audition(4), 0);
    EXPECT_TRUE(m_basics->tones.empty());

    // Auditioning off: nothing at all.
    S().m_patchChangeStyle = 0;
    m_basics->sent.clear();
    // The bank-select mode is back at 0 and bankAudition is still 2, so only this switch can stop
    // the audition.
    m_basics->audition = 0;
    EXPECT_EQ(m_doc->Audition(4), 0);
    EXPECT_TRUE(m_basics->sent.empty());
    EXPECT_TRUE(m_basics->tones.empty());
}

}  // namespace
