// The export dispatcher: extensions, the MIDI and SysEx files captured from the send path, and
// the variable-length numbers they use.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "collection/exchange/Exchange.h"
#include "core/Settings.h"
#include "core/disk/SeqVarLen.h"
#include "helpers/ExchangeParts.h"
#include "midi/SMFFile.h"

using namespace extest;

namespace {

// The comma expression runs InstallExchange() while this variable is initialised, ahead of the
// tests below, and then yields true as its value.
const bool g_installed = (InstallExchange(), true);

// An instrument whose whole-file send is a short SysEx message and one of 200 bytes.
class FakeInstrument : public TestBasics {
public:
    // Both messages go out in one SendDataPort call of 4 + 200 = 204 bytes. An exporter that needs
    // single messages must therefore split the block at F0 and F7 itself.
    int MidiSendDataFileAll(DataFile*) override
    {
        std::vector<BYTE> bytes = {0xF0, 0x01, 0x02, 0xF7};
        bytes.push_back(0xF0);
        // 198 data bytes, which with F0 and F7 make 200. The mask keeps them below 0x80, because a
        // set top bit would mark a status byte inside the message; i = 128 thus becomes 0.
        for (int i = 1; i < 199; ++i)
            bytes.push_back(BYTE(i & 0x7F));
        bytes.push_back(0xF7);
        // Lets the list test see that the instrument was asked once per entry.
        ++sends;
        return SendDataPort(bytes.data(), unsigned(bytes.size()), 0);
    }
    int sends = 0;
};

std::vector<BYTE> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// The file is 14 bytes of header, 8 of track header and 0xE4 = 228 of events, 250 in total. Each
// SysEx event stores F0, then the count of the bytes after it: 3 for the short message, and 199
// for the long one, written as 0x81 0x47 since 1 * 128 + 71 = 199. Both come 6 ticks after the
// event before. Any change to FakeInstrument's messages must be carried into these lengths.
std::vector<BYTE> ExpectedMidiFile()
{
    std::vector<BYTE> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 0x60,
                              'M', 'T', 'r', 'k', 0, 0, 0, 0xE4,
                              0, 0xFF, 0x58, 4, 2, 2, 0x18, 8,
                              0, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20,
                              0x06, 0xF0, 0x03, 0x01, 0x02, 0xF7,
                              0x06, 0xF0, 0x81, 0x47};
    for (int i = 1; i < 199; ++i)
        file.push_back(BYTE(i & 0x7F));
    file.push_back(0xF7);
    // The end-of-track event, with a delta time of 0, counts towards the track length.
    for (BYTE b : {0x00, 0xFF, 0x2F, 0x00})
        file.push_back(b);
    return file;
}

class Dispatch : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = tvtest::MakeTempDir("export");
        bank = MakeBank({});
    }
    // Frees the bank made in SetUp; a test that needs more files builds its own.
    void TearDown() override { FreeDataFile(bank); }
    std::string Path(const char* name) const { return folder + "/" + name; }

    std::string folder;
    DataFile* bank = nullptr;
    FakeInstrument basics;
};

TEST_F(Dispatch, AMidiFileHoldsWhatTheInstrumentSendsAsTrackEvents)
{
    // The given name ends in .syx, but the export type decides: the file is made as Bank.mid.
    ASSERT_EQ(DiskMidi(basics, folder.c_str(), "Bank.syx", bank, kExportMidiFile, "Bank", nullptr), 1);
    const std::vector<BYTE> written = Bytes(tvtest::ReadFileBytes(Path("Bank.mid")));
    EXPECT_EQ(written, ExpectedMidiFile());
    // A fatal check, because the walk below starts at a fixed offset and would run outside a
    // shorter buffer.
    ASSERT_EQ(written.size(), 250u);

    // Our own reader finds both messages whole.
    std::vector<size_t> lengths;
    // Offset 22 skips the 14-byte file header and the 8-byte track header, so the walk begins at
    // the first delta time. The lengths it reports include F0 and F7.
    EXPECT_EQ(SMFWalkTrack(written.data() + 22, DWORD(written.size() - 22),
                           [&](const BYTE*, DWORD length) { lengths.push_back(length); }),
              kSMFNoFault);
    EXPECT_EQ(lengths, (std::vector<size_t>{4, 200}));

    // So does another program's.
    const std::string command = "/usr/bin/python3 -c \"import mido,sys; f=mido.MidiFile(sys.argv[1]); "
                                "print([len(m.data) for m in f.tracks[0] if m.type=='sysex'])\" '" +
                                Path("Bank.mid") + "'";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[200] = {};
    const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
    // The output is read before the pipe is closed. A status of 0 means that the script ran to its
    // end, so a missing module fails here.
    EXPECT_EQ(pclose(pipe), 0);
    ASSERT_TRUE(read);
    // mido leaves F0 and F7 out of its data, so 4 and 200 become 2 and 198.
    EXPECT_STREQ(line, "[2, 198]\n");
    // The capture is over: the services object sends again.
    EXPECT_EQ(basics.m_captureFile, nullptr);
}

TEST_F(Dispatch, ASysExFileHoldsTheBytesAsSent)
{
    ASSERT_EQ(DiskMidi(basics, folder.c_str(), "Bank", bank, kExportSysEx, "Bank", nullptr), 1);
    const std::vector<BYTE> written = Bytes(tvtest::ReadFileBytes(Path("Bank.syx")));
    const std::vector<BYTE> midi = ExpectedMidiFile();
    std::vector<BYTE> sent = {0xF0, 0x01, 0x02, 0xF7, 0xF0};
    // Offset 47 is the first data byte of the long message: 22 bytes of headers, 15 of time
    // signature and tempo, 6 of the short event and 4 for delta, F0 and length. Dropping the last
    // 4 bytes removes the end-of-track event but keeps F7, so 5 + 199 = 204 bytes remain.
    sent.insert(sent.end(), midi.begin() + 47, midi.end() - 4);
    EXPECT_EQ(written.size(), 204u);
    EXPECT_EQ(written, sent);
}

TEST_F(Dispatch, AListSendsEveryEntryInOrder)
{
    // Two entries of 204 bytes each give the 408 bytes below, with nothing between them.
    Chain chain({MakeBank({}), MakeBank({})});
    ASSERT_EQ(DiskMidi(basics, folder.c_str(), "Set", nullptr, kExportSysEx, "", chain.Head()), 1);
    EXPECT_EQ(basics.sends, 2);
    EXPECT_EQ(tvtest::ReadFileBytes(Path("Set.syx")).size(), 408u);
}

TEST_F(Dispatch, ExtensionsReplaceTheLastOne)
{
    // Whatever follows the last dot counts as the extension, even with a blank in it: "A.1 Pads"
    // becomes "A.mid". A missing dot is supplied, an empty extension changes nothing, and an empty
    // name stays empty.
    const struct {
        const char* given;
        const char* ext;
        const char* made;
    } cases[] = {
        {"Bank.syx", ".mid", "Bank.mid"},     {"Bank", ".mid", "Bank.mid"},
        {"A.1 Pads", ".mid", "A.mid"},        {"My.Bank.syx", ".mid", "My.Bank.mid"},
        {"Bank", "csv", "Bank.csv"},          {"Bank", "", "Bank"},
        {"", ".mid", ""},
    };
    for (const auto& c : cases) {
        char name[256];
        // AppendExt edits the name in place, so it gets a writable copy with room to grow.
        std::snprintf(name, sizeof name, "%s", c.given);
        AppendExt(name, c.ext);
        EXPECT_STREQ(name, c.made) << c.given << " + " << c.ext;
    }
}

TEST_F(Dispatch, TypesOutsideTheTableCreateNothing)
{
    // The values lie just outside both ends of the range, 15 being the last type, and below zero.
    for (short type : {short(0), short(16), short(-1)}) {
        EXPECT_EQ(DiskMidi(basics, folder.c_str(), "Bank", bank, type, "Bank", nullptr), 0);
    }
    // The folder is new for this test, so finding it empty shows that no file was begun.
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    // Type 15 puts its own extension on the name.
    ASSERT_EQ(DiskMidi(basics, folder.c_str(), "Bank", bank, kExportCsv, "", nullptr), 1);
    EXPECT_TRUE(std::filesystem::exists(Path("Bank.csv")));
}

TEST_F(Dispatch, ASendRefreshesTheNameServersFilesOnlyWhenSwitchedOn)
{
    const std::string master = Path("MASTER.INS");
    const std::string original =
        "; -----\n.Patch Names\n\n; -----\n.Note Names\n\n; -----\n.Instrument Definitions\n";
    tvtest::WriteFileBytes(master, original);
    // These settings are reached through a global function and not through the fixture, so the
    // switch and the file count are put back to 0 before the final checks.
    BYTE* settings = GetConfig()->m_bytes;
    basics.MainSonarFilesCount(1);
    std::snprintf(basics.MainSonarFiles(0), 256, "%s", master.c_str());
    settings[cfg::SonarNameServer] = 0;
    EXPECT_EQ(basics.DiskMidiAuto(nullptr, nullptr, bank, 0, nullptr, nullptr), 0);
    EXPECT_EQ(tvtest::ReadFileBytes(master), original);
    settings[cfg::SonarNameServer] = 1;
    EXPECT_EQ(basics.DiskMidiAuto(nullptr, nullptr, bank, 0, nullptr, nullptr), 1);
    settings[cfg::SonarNameServer] = 0;
    basics.MainSonarFilesCount(0);
    const std::string text = tvtest::ReadFileBytes(master);
    // The user's file has plain LF breaks here, and the added lines follow it; the title is null,
    // so the bank's name stands alone.
    EXPECT_TRUE(Contains(text, "[Demo Synth Bank (KL)]\n0= 1. Patch 0\n")) << text;
    EXPECT_TRUE(Contains(text, "[Demo Synth (KL)]\nBankSelMethod=0\nPatch[0]=Demo Synth Bank (KL)\n")) << text;
}

TEST(SeqVarLen, WritesSevenBitsAByteMostSignificantFirst)
{
    // The values sit on both sides of each change in length: 127 fits one byte, 128 needs two,
    // 16384 three. Every byte but the last has its top bit set. 0x0FFFFFFF is the largest number
    // that four bytes hold, 4 * 7 = 28 bits.
    const struct {
        DWORD value;
        std::vector<BYTE> bytes;
    } cases[] = {{0, {0x00}},          {127, {0x7F}},        {128, {0x81, 0x00}},
                 {199, {0x81, 0x47}},  {16383, {0xFF, 0x7F}}, {16384, {0x81, 0x80, 0x00}},
                 {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}}};
    for (const auto& c : cases) {
        std::vector<BYTE> out;
        DiskSeqWriteVarLen(out, c.value);
        EXPECT_EQ(out, c.bytes) << c.value;
    }
}

}  // namespace
