// The studio file ".KL9": its bytes, saving and loading the studio, and the text summary.
#include <cstring>
#include <filesystem>
#include <fstream>

#include "KilledSaves.h"
#include "core/DataFile.h"
#include "helpers/StudioTestSupport.h"
#include "studio/StudioFile.h"

namespace studiotest {
namespace {

using namespace studiofile;
using StudioFile = StudioTest;

// Renders bytes as upper-case pairs with spaces between them, so a failed comparison shows the
// file image readably: "9V" gives "39 56".
std::string Hex(const std::string& bytes)
{
    std::string out;
    char digits[4];
    // The unsigned type matters: a plain char of 0xFF may be negative, and promoted to int it
    // would print as a run of F digits instead of "FF".
    for (unsigned char c : bytes) {
        // The longest output is a space, two digits and the terminator, which fills the four bytes
        // exactly.
        std::snprintf(digits, sizeof digits, out.empty() ? "%02X" : " %02X", c);
        out += digits;
    }
    return out;
}

std::string Str(const std::vector<BYTE>& bytes) { return std::string(bytes.begin(), bytes.end()); }

Image DecodeText(const std::string& bytes)
{
    return Decode(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size());
}

// Builds the file's little-endian numbers without the encoder under test. 0x44525635 becomes
// "5VRD", four below the studio tag "9VRD".
std::string LE32(DWORD v)
{
    std::string out;
    for (int shift = 0; shift < 32; shift += 8)
        out += static_cast<char>(v >> shift);
    return out;
}

// Takes an int so that a count of -1 can be written; it comes out as FF FF.
std::string LE16(int v) { return std::string{static_cast<char>(v), static_cast<char>(v >> 8)}; }

// An instrument record (with drivers) or a driver record.
std::string RecordBytes(bool instrument, const std::string& folder = "",
                        const std::string& file = "", const std::string& name = "",
                        BYTE instance = 0)
{
    // The record starts as kRecordSize zero bytes, which also terminate the texts put into it.
    // Each replace swaps as many bytes as it inserts, so the size and the later offsets stay
    // fixed. A text has to fit before the next field: the folder at 24 has 256 bytes up to the
    // file name at 280.
    std::string r(kRecordSize, '\0');
    r[4] = instrument ? 1 : 0;
    r.replace(24, folder.size(), folder);
    r.replace(280, file.size(), file);
    r.replace(556, 8, "Tone.ini");
    r.replace(596, name.size(), name);
    r[660] = static_cast<char>(instance);
    return r;
}

// The length after "EXPD" covers the body alone, without the eight bytes of tag and length. Each
// count is a single byte, so texts passed here must stay below 256 characters for the block to
// describe itself correctly.
std::string ExtrasBlock(const std::string& name, BYTE instance, const std::string& in,
                        const std::string& out = "", const std::string& bay = "")
{
    std::string body;
    body += static_cast<char>(name.size());
    body += name;
    body += static_cast<char>(instance);
    // The order IN, OUT, patch bay is part of the format, and an empty name still takes its zero
    // count byte.
    for (const std::string* port : {&in, &out, &bay}) {
        body += static_cast<char>(port->size());
        body += *port;
    }
    return "EXPD" + LE32(static_cast<DWORD>(body.size())) + body;
}

// Fourteen is the tag (4), a 16-bit record count (2), "EXP1" (4) and a 32-bit extras count (4).
TEST_F(StudioFile, AnEmptyStudioWritesFourteenBytes)
{
    ASSERT_EQ(m_doc.DrvSaveSetup(0), 1);
    EXPECT_EQ(Hex(FileBytes(DataFolder() + "/VT12.KL9")),
              "39 56 52 44 00 00 45 58 50 31 00 00 00 00");
    EXPECT_EQ(Hex(Str(EncodeStudio(nullptr))), "39 56 52 44 00 00 45 58 50 31 00 00 00 00");
}

// A round trip through a second document: save, load, then encode what was loaded. Comparing that
// with the saved bytes also covers the fields that have no check of their own.
TEST_F(StudioFile, OneInstrumentWithOneDriverReadsBackEqual)
{
    std::filesystem::remove(Instruments() + "/Tone.ini");
    // NumDrivers=1 gives the instrument a single driver, which the file size and the null m_next
    // below depend on, so this must be written before AddTone is called.
    std::ofstream(Instruments() + "/Tone.ini")
        << "[Instrument]\nName=Acme Tone\nDir=Tone\nNumDrivers=1\nID0=patch.syn9\n"
           "Group0=Basic\nGroup0.0=1\nBitmap=Tone.png\nInstrumentIcon=2\nAUCode=AcTn\n";
    m_basics.m_inPorts = {"Keys In"};
    m_basics.m_outPorts = {"Other Out", "Tone Out"};
    VTDrvList* tone = AddTone();
    ASSERT_NE(tone, nullptr);
    // Port numbers index the lists above: IN 0 is "Keys In" and OUT 1 is "Tone Out". The names set
    // further down have to agree with them.
    tone->m_inPort = 0;
    tone->m_outPort = 1;
    tone->m_patchBayFlags = 5;
    tone->m_patchBayChannel = 2;
    tone->m_reserved1 = -3;
    tone->m_compact = 1;
    tone->m_inPortName = "Keys In";
    tone->m_outPortName = "Tone Out";
    tone->m_patchBayPortName = "Other Out";
    m_doc.UpdatePortNames(tone, nullptr);
    VTDrvList* patch = tone->m_drivers;
    // Like the -3 above, a negative value shows that the field keeps its sign on the way through
    // the file.
    patch->m_deviceId = -2;
    patch->m_patchBayCtrl = 64;
    patch->m_midiChannel = 11;
    ASSERT_EQ(m_doc.DrvSaveSetup(0), 1);
    const std::string saved = FileBytes(DataFolder() + "/VT12.KL9");
    // Records, "EXP1" and M, then one block: its tag and length, the name, the instance and
    // the three counted port names.
    EXPECT_EQ(saved.size(), 6 + 2 * kRecordSize + 8 + 8 + 1 + 9 + 1 + 1 + 7 + 1 + 8 + 1 + 9);

    VTStudioDoc loaded;
    // The second document shares the services, whose port lists turn the saved names back into
    // numbers.
    loaded.m_services = &m_basics;
    loaded.DrvLoadSetup(0, nullptr, nullptr);
    ASSERT_EQ(loaded.GetInstrumentCount(), 1);
    VTDrvList* back = loaded.GetInstrDrvList();
    ASSERT_NE(back->m_drivers, nullptr);
    EXPECT_EQ(back->m_drivers->m_next, nullptr);
    EXPECT_NE(back->m_drivers->m_pDataFile, nullptr);
    EXPECT_EQ(std::string(back->m_outPortName), "Tone Out");
    EXPECT_EQ(back->m_outPort, 1);
    EXPECT_EQ(back->m_drivers->m_deviceId, -2);
    EXPECT_EQ(back->m_drivers->m_midiChannel, 11);
    EXPECT_EQ(EncodeRecord(*back), EncodeRecord(*tone));
    EXPECT_EQ(EncodeRecord(*back->m_drivers), EncodeRecord(*patch));
    EXPECT_EQ(Str(EncodeStudio(loaded.GetInstrDrvList())), saved);
    EXPECT_EQ(loaded.m_fileOpened, 1);
}

// The offsets are literals and not taken from the encoder, so moving a field fails here even if
// encoding and decoding still agree with each other.
TEST_F(StudioFile, RecordsPutEachFieldInItsPlace)
{
    VTDrvList node;
    VTDrvList driver;
    // Just the presence of a driver counts for the record: it sets byte 4 to 1.
    node.m_drivers = &driver;
    node.m_sysexChannel = 1;
    node.m_midiChannel = 2;
    node.m_inPort = 3;
    node.m_outPort = 4;
    node.m_ferruleModule = 5;
    // Two-byte values have different halves to expose the byte order: 0x0706 must give 6 at offset
    // 18 and 7 at 19.
    node.m_deviceId = 0x0706;
    node.m_patchBayCtrl = 8;
    node.m_selected = 9;
    node.m_setMember = 10;
    node.m_autoLoad = 11;
    node.m_reserved1 = 0x0D0C;
    node.m_v40Value = 0x0F0E;
    node.m_patchBayRevert = 12;
    node.m_choice = 13;
    node.m_icon = 14;
    node.m_instance = 15;
    // Fills all but the last byte of the name, so the 'N's run from offset 596 to 658 and the
    // terminator stands at 659.
    std::memset(node.m_displayName, 'N', sizeof node.m_displayName - 1);
    std::strcpy(node.m_auCode, "ABCDEF");
    node.m_iniFile = "Some.ini";
    const Record r = EncodeRecord(node);
    // The driver is declared after the node and so is destroyed first; clearing the link keeps the
    // node from pointing at a dead object.
    node.m_drivers = nullptr;
    const std::pair<size_t, BYTE> bytes[] = {
        {4, 1},  {12, 0},  {13, 1},   {14, 2},   {15, 3},   {16, 4},   {17, 5},
        {18, 6}, {19, 7},  {20, 8},   {21, 9},   {22, 10},  {23, 11},  {540, 0x0C},
        {541, 0x0D}, {542, 0x0E}, {543, 0x0F}, {551, 12}, {553, 13}, {555, 14}, {660, 15},
        {556, 'S'}, {564, 0}, {596, 'N'}, {658, 'N'}, {659, 0}, {661, 'A'}, {667, 0},
    };
    for (auto [at, value] : bytes) {
        SCOPED_TRACE(at);
        EXPECT_EQ(r[at], value);
    }
    VTDrvList back;
    DecodeRecord(r, back);
    EXPECT_EQ(EncodeRecord(back)[4], 0);  // the driver link is not read
    EXPECT_EQ(back.m_deviceId, 0x0706);
    EXPECT_STREQ(back.m_auCode, "ABCDEF");
}

// 300 modulo 256 is 44: the count byte wraps and the text is cut to the same 44 characters, so
// count and text still agree.
TEST_F(StudioFile, ExtrasCountPortNamesInEightBits)
{
    VTDrvList node;
    std::strcpy(node.m_displayName, "Synth");
    node.m_instance = 2;
    node.m_inPortName = std::string(300, 'p').c_str();
    const std::vector<BYTE> block = EncodeExtras(node);
    // Tag, length, then 5 "Synth", 2, 44 and 44 bytes, 0, 0.
    ASSERT_EQ(block.size(), 8u + 1 + 5 + 1 + 1 + 44 + 1 + 1);
    // The low byte of the block length is 54: 5 for "Synth", 44 for the IN name, and five single
    // bytes, namely four counts and the instance.
    EXPECT_EQ(block[4], 5 + 44 + 5);
    EXPECT_EQ(block[8 + 1 + 5 + 1], 44);
}

// An old list is known by its tag alone, even with nothing after it, while a studio tag without
// its count is a read error. A count of -1 gives a studio with no records. When a record is cut
// short, the whole one before it is kept and error is set.
TEST_F(StudioFile, ReadingTellsStudiosOldListsAndOtherFilesApart)
{
    struct Case {
        const char* name;
        std::string bytes;
        Verdict verdict;
        size_t records;
        int error;
    };
    const std::string empty = "9VRD" + LE16(0) + "EXP1" + LE32(0);
    const Case cases[] = {
        {"empty studio", empty, Verdict::Studio, 0, 0},
        {"nothing", "", Verdict::ReadError, 0, 0},
        {"tag cut short", "9VR", Verdict::ReadError, 0, 0},
        {"count missing", "9VRD", Verdict::ReadError, 0, 0},
        {"old list + 0", LE32(0x44525635) + LE16(0), Verdict::OldDriverList, 0, 0},
        {"old list + 1", LE32(0x44525636), Verdict::OldDriverList, 0, 0},
        {"old list + 23", LE32(0x44525635 + 23), Verdict::OldDriverList, 0, 0},
        {"old list + 25", LE32(0x44525635 + 25), Verdict::OldDriverList, 0, 0},
        {"tag + 2", LE32(0x44525635 + 2), Verdict::NotStudio, 0, 0},
        {"tag + 26", LE32(0x44525635 + 26), Verdict::NotStudio, 0, 0},
        {"negative count", "9VRD" + LE16(-1), Verdict::Studio, 0, 0},
        {"record cut short", "9VRD" + LE16(2) + RecordBytes(true) + "xx", Verdict::Studio, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Image image = DecodeText(c.bytes);
        EXPECT_EQ(image.verdict, c.verdict);
        EXPECT_EQ(image.records.size(), c.records);
        EXPECT_EQ(image.error, c.error);
    }
}

TEST_F(StudioFile, ExtrasBlocksAreReadOnlyWithinThemselves)
{
    // The second block says its texts are longer than the block: it is skipped, and the
    // third, found after it by its length, still counts.
    std::string bad = ExtrasBlock("B", 0, "in");
    // Index 11 is the count of the IN name, after the eight bytes of tag and length, the name's
    // count, "B" and the instance. A count of 40 runs far past the eight-byte body.
    bad[8 + 1 + 1 + 1] = 40;
    // The count of 4 includes the damaged block and the one tagged "EXPX". Neither yields an
    // entry, so two are left.
    const std::string file = "9VRD" + LE16(0) + "EXP1" + LE32(4) + ExtrasBlock("A", 0, "a") +
                             bad + ExtrasBlock("C", 1, "c", "d", "e") + "EXPX" + LE32(0);
    const Image image = DecodeText(file);
    ASSERT_EQ(image.extras.size(), 2u);
    EXPECT_EQ(std::string(image.extras[0].name), "A");
    EXPECT_EQ(std::string(image.extras[1].name), "C");
    EXPECT_EQ(image.extras[1].instance, 1);
    EXPECT_EQ(std::string(image.extras[1].patchBayPort), "e");
}

// The driver folder of a record; the test module's folder unless told otherwise.
class StudioLoad : public StudioTest {
protected:
    // The stream is a temporary that is destroyed at the end of its statement, so the bytes are
    // written out and the file is closed before DrvLoadSetup opens it.
    void Load(const std::string& bytes)
    {
        std::ofstream(DataFolder() + "/in.KL9", std::ios::binary) << bytes;
        m_doc.DrvLoadSetup(0, DataFolder().c_str(), "in.KL9");
    }
};

// "First" loses its one driver and with it its place in the studio, while "Second" keeps both of
// its drivers.
TEST_F(StudioLoad, AMissingDriverFileDropsOnlyItsRecord)
{
    m_basics.m_outPorts = {"Out A", "Out B"};
    const std::string file =
        "9VRD" + LE16(5) + RecordBytes(true, "Basic", "", "First") +
        RecordBytes(false, ModuleFolder() + "/gone", "patch.syn9") +
        RecordBytes(true, "Basic", "", "Second") + RecordBytes(false, ModuleFolder(), "patch.syn9") +
        RecordBytes(false, ModuleFolder(), "bank.syn9") + "EXP1" + LE32(2) +
        ExtrasBlock("First", 0, "", "Out A") + ExtrasBlock("Second", 0, "", "Out B");
    Load(file);
    ASSERT_EQ(m_doc.GetInstrumentCount(), 1);
    VTDrvList* second = m_doc.GetInstrDrvList();
    EXPECT_STREQ(second->m_displayName, "Second");
    ASSERT_NE(second->m_drivers, nullptr);
    ASSERT_NE(second->m_drivers->m_next, nullptr);
    // The extras after the records still apply.
    EXPECT_EQ(std::string(second->m_outPortName), "Out B");
    EXPECT_EQ(second->m_outPort, 1);
    // The port found for the instrument is handed down to its drivers.
    EXPECT_EQ(second->m_drivers->m_outPort, 1);
}

// The extras come in the opposite order to the records, so pairing by position would swap the
// ports. The instance decides: instance 0 gets "In 1", which is port 1.
TEST_F(StudioLoad, InstancesKeepTheirOwnPortNames)
{
    m_basics.m_inPorts = {"In 0", "In 1"};
    const std::string file = "9VRD" + LE16(4) + RecordBytes(true, "", "", "Twin", 0) +
                             RecordBytes(false, ModuleFolder(), "patch.syn9") +
                             RecordBytes(true, "", "", "Twin", 1) +
                             RecordBytes(false, ModuleFolder(), "patch.syn9") + "EXP1" +
                             LE32(2) + ExtrasBlock("Twin", 1, "In 0") +
                             ExtrasBlock("Twin", 0, "In 1");
    Load(file);
    ASSERT_EQ(m_doc.GetInstrumentCount(), 2);
    EXPECT_EQ(m_doc.getDrvList("Twin", 0)->m_inPort, 1);
    EXPECT_EQ(m_doc.getDrvList("Twin", 1)->m_inPort, 0);
}

TEST_F(StudioLoad, InstrumentsSharingNameAndInstanceKeepTheirOwnPorts)
{
    // Outside the full editor every instance is 0.
    m_basics.m_outPorts = {"Out 0", "Out 1"};
    // With name and instance equal, order decides: the first block belongs to the first
    // instrument. If both blocks went to the first match, instrument 0 would end up with "Out 0".
    const std::string file = "9VRD" + LE16(4) + RecordBytes(true, "", "", "Twin") +
                             RecordBytes(false, ModuleFolder(), "patch.syn9") +
                             RecordBytes(true, "", "", "Twin") +
                             RecordBytes(false, ModuleFolder(), "patch.syn9") + "EXP1" +
                             LE32(2) + ExtrasBlock("Twin", 0, "", "Out 1") +
                             ExtrasBlock("Twin", 0, "", "Out 0");
    Load(file);
    ASSERT_EQ(m_doc.GetInstrumentCount(), 2);
    EXPECT_EQ(m_doc.GetInstrument(0)->m_outPort, 1);
    EXPECT_EQ(m_doc.GetInstrument(1)->m_outPort, 0);
    ASSERT_EQ(m_doc.DrvSaveSetup(0), 1);
    const Image saved = DecodeText(FileBytes(DataFolder() + "/VT12.KL9"));
    ASSERT_EQ(saved.extras.size(), 2u);
    EXPECT_EQ(std::string(saved.extras[0].outPort), "Out 1");
    EXPECT_EQ(std::string(saved.extras[1].outPort), "Out 0");
}

// The instrument added first is the content that has to survive each refused load.
TEST_F(StudioLoad, FilesThatAreNoStudioLeaveTheStudioAlone)
{
    AddTone();
    struct Case {
        const char* name;
        std::string bytes;
        const char* shown;
    };
    const Case cases[] = {
        {"old list", LE32(0x44525635 + 23) + LE16(0), "This is an old Driver List!"},
        {"other file", "RIFF" + LE16(0), "Error! This file does not contain a Studio"},
        {"cut short", "9VRD", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case and before the load, so alerts of an earlier case are not
        // counted.
        tvtest::AlertRecorder alerts;
        Load(c.bytes);
        EXPECT_EQ(m_doc.GetInstrumentCount(), 1);
        // A null text marks the file that ends before its record count, which is turned away
        // without an alert.
        if (c.shown != nullptr)
            EXPECT_EQ(alerts.CountShowing(c.shown), 1);
        else
            EXPECT_TRUE(alerts.Alerts().empty());
    }
}

// The three records are the first instrument and its two drivers. "Lonely" adds an extras block
// but no record, so the file can name more instruments in its extras than in its records.
TEST_F(StudioLoad, AnInstrumentWithoutDriversIsSavedOnlyInTheExtras)
{
    VTDrvList* tone = AddTone();
    auto* lonely = new VTDrvList;
    std::strcpy(lonely->m_displayName, "Lonely");
    tone->m_next = lonely;
    ASSERT_EQ(m_doc.DrvSaveSetup(0), 1);
    const Image image = DecodeText(FileBytes(DataFolder() + "/VT12.KL9"));
    EXPECT_EQ(image.records.size(), 3u);
    ASSERT_EQ(image.extras.size(), 2u);
    EXPECT_EQ(std::string(image.extras[1].name), "Lonely");
}

// With ProgramType 5 a save returns 0 and leaves neither the studio file nor its text summary,
// even with an instrument in the list.
TEST_F(StudioFile, TheSingleInstrumentEditorNeverWritesTheFile)
{
    AddTone();
    VTBasics::ProgramType = 5;
    EXPECT_EQ(m_doc.DrvSaveSetup(0), 0);
    EXPECT_FALSE(std::filesystem::exists(DataFolder() + "/VT12.KL9"));
    EXPECT_FALSE(std::filesystem::exists(DataFolder() + "/VT12.KL9.txt"));
}

TEST_F(StudioFile, NothingIsSavedWithoutADataFolder)
{
    // The default place would otherwise be the root folder.
    VTBasics::DataPath[0] = 0;
    char* folder = nullptr;
    m_basics.MainGetSetupInfo(&folder, nullptr, nullptr);
    // A folder may still be found in another way. The save is expected to refuse just when this
    // returns 0, so the check depends on it.
    if (m_basics.MainGetDataPath(folder, 256) == 0) {
        EXPECT_EQ(m_doc.DrvSaveSetup(0), 0);
    }
}

TEST_F(StudioFile, TheSummaryListsPortsAndChannels)
{
    m_basics.m_outPorts = {"Tone Out"};
    VTDrvList* tone = AddTone();
    tone->m_outPortName = "Tone Out";
    Synth* s = GetSynth(tone->m_drivers->m_pDataFile);
    // Channels are stored from 0 and this one is printed from 1, so 4 appears as "MIDI Channel:
    // 5". The value is taken from the first driver's Synth.
    s->m_auditionChannel = 4;
    ASSERT_EQ(m_doc.DrvSaveSetup(0), 1);
    EXPECT_EQ(FileBytes(DataFolder() + "/VT12.KL9.txt"),
              "Acme Tone\n\tMIDI IN Port: unassigned\n\tMIDI OUT Port: Tone Out\n"
              "\tSysEx Channel: 4\n\tMIDI Channel: 5\n\n\n");
}

// Killed with SIGKILL at random moments, a save leaves the studio file whole as one of its two
// versions, and the next save leaves no temporary behind.
TEST_F(StudioFile, ASaveKilledAtAnyMomentLeavesOneWholeVersion)
{
    m_basics.m_outPorts = {"Other Out", "Tone Out"};
    VTDrvList* tone = AddTone();
    ASSERT_NE(tone, nullptr);
    // The two versions differ in a port name of 8 or 9 characters, so the files differ in length
    // as well as content. The callback returns true when its save has completed.
    tvtest::KillDuringSaves(DataFolder() + "/VT12.KL9", [&](int version) {
        tone->m_outPortName = version == 0 ? "Tone Out" : "Other Out";
        return m_doc.DrvSaveSetup(0) == 1;
    });
}

}  // namespace
}  // namespace studiotest
