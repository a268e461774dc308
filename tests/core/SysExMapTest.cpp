// SysEx descriptors and buffer maps: INI to binary map, loading damaged maps, recognising and
// copying messages, and the bounds of every copy.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <csignal>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "TempHome.h"
#include "core/InstrumentIni.h"
#include "core/SysExMap.h"
#include "core/VTBasics.h"
#include "core/VTDrvList.h"
#include "hostshim/Profile.h"
#include "tests/core/helpers/CoreFixtures.h"
#include "tests/platform/helpers/VtableSlot.h"

namespace {

using tvtest::SlotOf;

using Bytes = std::vector<BYTE>;

// Turns the file's text into BYTEs so that tests can compare it directly with a vector of map
// bytes or hand it to ReadMap.
Bytes FixtureBytes(const char* name)
{
    const std::string bytes =
        tvtest::ReadFileBytes(std::string(TV_FIXTURE_DIR) + "/sysexmap/" + name);
    return Bytes(bytes.begin(), bytes.end());
}

// The descriptor of the fixture ID4242.ini: 12 bytes, F0 43 ... F7, CopyBytes -2, SrcOffset 1,
// DstOffset 4.
StdSysXDescriptor FixtureDescriptor()
{
    // The size and the copy count work together: with 12 message bytes, CopyBytes -2 means 12 - 2
    // = 10 bytes, taken from message byte 1 and put at BODY offset 4. That leaves out the leading
    // F0 and the closing F7.
    StdSysXDescriptor d;
    d.m_size = 12;
    d.m_copyBytes = -2;
    d.m_srcOffset = 1;
    d.m_dstOffset = 4;
    // A negative pattern offset counts from the end of the message, so -1 in a 12-byte message is
    // byte 11 and must hold 0xF7. Offsets and values are parallel lists: entry i of one belongs to
    // entry i of the other.
    d.m_patternOffsets = {0, 1, -1};
    d.m_patternValues = {0xF0, 0x43, 0xF7};
    return d;
}

// An instrument folder with a module INI whose "Dir" is TestModule, and a driver of id 4242.
class SysExMapFiles : public ::testing::Test {
protected:
    // Builds the folder tree that loading and saving walk: the driver names Test.ini, the "Dir"
    // entry in it names the module folder, and the binary map is kept in that folder. The
    // descriptor INI lives apart from it, in "SysX Descriptors".
    void SetUp() override
    {
        m_instruments = tvtest::MakeTempDir("instr");
        std::filesystem::create_directories(m_instruments + "/TestModule");
        std::filesystem::create_directories(m_instruments + "/SysX Descriptors");
        tvtest::WriteFileBytes(m_instruments + "/Test.ini", "[Instrument]\r\nDir=TestModule\r\n");
        m_basics.SetInstrumentPath(m_instruments.data());
        m_template = coretest::MakeBank(4242, 1, 16, false);
        m_driver.m_iniFile = "Test.ini";
        m_driver.m_pDataFile = m_template.get();
    }
    void TearDown() override { m_basics.SetInstrumentPath(const_cast<char*>("")); }

    // The expected path joins the "Dir" value of Test.ini with the id 4242 given to the template
    // bank. Changing either in SetUp means changing this name too.
    std::string MapFile() const { return m_instruments + "/TestModule/SysXMap.ID4242.bin"; }
    // Writes under the name that LoadIni looks up for id 4242, replacing what an earlier call put
    // there.
    void InstallIni(const std::string& text)
    {
        tvtest::WriteFileBytes(m_instruments + "/SysX Descriptors/ID4242.ini", text);
    }

    // Order matters here: the driver holds a raw pointer to the bank owned by m_template. Members
    // are destroyed in reverse order, so the driver goes before the bank it points to.
    std::string m_instruments;
    VTBasics m_basics;
    coretest::FilePtr m_template;
    VTDrvList m_driver;
};

// Goes the whole way round: INI text to descriptors, descriptors to file, file back to
// descriptors. The comparison with the stored fixture pins the byte layout itself, which a round
// trip alone would not, since a matching change in writer and reader would cancel out.
TEST_F(SysExMapFiles, IniWithOneStandardDescriptorGivesTheExactMap)
{
    InstallIni(tvtest::ReadFileBytes(std::string(TV_FIXTURE_DIR) + "/sysexmap/ID4242.ini"));
    BufferDescriptor map;
    ASSERT_TRUE(map.LoadIni(&m_basics, "unused", 4242));
    ASSERT_EQ(map.GetCount(), 1);
    ASSERT_TRUE(map.SaveBin(&m_basics, &m_driver));
    const std::string written = tvtest::ReadFileBytes(MapFile());
    EXPECT_EQ(Bytes(written.begin(), written.end()), FixtureBytes("SysXMap.ID4242.bin"));

    // The map reads back into the same descriptor.
    BufferDescriptor loaded;
    ASSERT_TRUE(loaded.LoadBin(&m_basics, &m_driver));
    EXPECT_TRUE(loaded.m_loaded);
    ASSERT_EQ(loaded.GetCount(), 1);
    // The list hands out base-class pointers, so the cast also checks that the record's type was
    // restored as a standard descriptor and not as a Roland one.
    auto* d = dynamic_cast<StdSysXDescriptor*>(loaded.GetAt(0));
    ASSERT_NE(d, nullptr);
    const StdSysXDescriptor want = FixtureDescriptor();
    EXPECT_EQ(d->m_size, want.m_size);
    EXPECT_EQ(d->m_copyBytes, want.m_copyBytes);
    EXPECT_EQ(d->m_srcOffset, want.m_srcOffset);
    EXPECT_EQ(d->m_dstOffset, want.m_dstOffset);
    EXPECT_EQ(d->m_patternOffsets, want.m_patternOffsets);
    EXPECT_EQ(d->m_patternValues, want.m_patternValues);
}

// With no file on disk the load fails and the map stays unloaded. Saving such a map is refused as
// well, so an empty map object cannot create a file or replace one.
TEST_F(SysExMapFiles, MissingMapAndNeverLoadedMapDoNothing)
{
    BufferDescriptor map;
    EXPECT_FALSE(map.LoadBin(&m_basics, &m_driver));
    EXPECT_FALSE(map.m_loaded);
    EXPECT_FALSE(map.SaveBin(&m_basics, &m_driver));
    EXPECT_FALSE(std::filesystem::exists(MapFile()));
}

// A map that cannot be written whole (here a file-size limit, as a full disk) leaves the old
// map byte for byte and no temporary file, and the caller hears of it.
TEST_F(SysExMapFiles, AFailedSaveKeepsTheOldMap)
{
    InstallIni(tvtest::ReadFileBytes(std::string(TV_FIXTURE_DIR) + "/sysexmap/ID4242.ini"));
    BufferDescriptor map;
    ASSERT_TRUE(map.LoadIni(&m_basics, "unused", 4242));
    ASSERT_TRUE(map.SaveBin(&m_basics, &m_driver));
    const std::string old = tvtest::ReadFileBytes(MapFile());
    // The map must outgrow the 4096-byte limit set below. Each descriptor has three pattern
    // offsets of 4 bytes, so these alone come to 500 × 12 = 6000 bytes.
    for (int i = 0; i < 500; ++i)
        map.m_descriptors.Add(new StdSysXDescriptor(FixtureDescriptor()));
    struct rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    struct rlimit limit = saved;
    // Lowering just the soft limit leaves the hard limit alone, which lets an ordinary process
    // raise the soft one again afterwards.
    limit.rlim_cur = 4096;
    // Writing past the limit raises SIGXFSZ, which by default ends the process. While it is
    // ignored, the write fails with an error instead, and that is the path SaveBin has to handle.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    const bool savedBig = map.SaveBin(&m_basics, &m_driver);
    // The limit holds for the whole process, so it is lifted before any check runs; otherwise
    // later file writes, including the test's own output to a file, could fail too. The result
    // waits in savedBig until then.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(savedBig);
    EXPECT_EQ(tvtest::ReadFileBytes(MapFile()), old);
    // Lists the whole folder instead of asking for one name, so a leftover temporary file shows up
    // whatever it is called.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_instruments + "/TestModule"))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"SysXMap.ID4242.bin"});
}

// The folder name uses a Windows backslash, so the refusal has to recognise ".." in that form as
// well. Had the name been followed, the map would have landed beside the instrument folder, which
// is where the last check looks.
TEST_F(SysExMapFiles, ModuleFolderThatClimbsOutIsRefused)
{
    tvtest::WriteFileBytes(m_instruments + "/Test.ini", "[Instrument]\r\nDir=..\\outside\r\n");
    m_driver.m_iniFile = "Test.ini";
    BufferDescriptor map;
    // An unloaded map is refused in any case. Marking it loaded makes the folder name the reason
    // for the refusal.
    map.m_loaded = true;
    EXPECT_FALSE(map.SaveBin(&m_basics, &m_driver));
    EXPECT_FALSE(std::filesystem::exists(
        std::filesystem::path(m_instruments).parent_path() / "outside"));
}

TEST_F(SysExMapFiles, TheModuleFolderIsReadFromTheUsersOverlayFirst)
{
    // The user's overlay names another folder; the module's own file is left as it was.
    const std::string module = m_instruments + "/Test.ini";
    // Taken before the overlay is written, so the comparison at the end would show a write that
    // reached the module's own file.
    const std::string shipped = tvtest::ReadFileBytes(module);
    std::filesystem::create_directories(m_instruments + "/UserModule");
    ASSERT_TRUE(InstrumentIniWrite("Instrument", "Dir", "UserModule", module.c_str()));
    InstallIni(tvtest::ReadFileBytes(std::string(TV_FIXTURE_DIR) + "/sysexmap/ID4242.ini"));
    BufferDescriptor map;
    ASSERT_TRUE(map.LoadIni(&m_basics, "unused", 4242));
    ASSERT_TRUE(map.SaveBin(&m_basics, &m_driver));
    EXPECT_TRUE(std::filesystem::exists(m_instruments + "/UserModule/SysXMap.ID4242.bin"));
    EXPECT_FALSE(std::filesystem::exists(MapFile()));
    EXPECT_EQ(tvtest::ReadFileBytes(module), shipped);
    InstrumentIniWrite("Instrument", "Dir", nullptr, module.c_str());
}

// Each count promises more than the text can hold, or nothing at all. LoadIni has to turn it down
// before giving up the old descriptors; the last case would otherwise ask for two thousand million
// pattern entries.
TEST_F(SysExMapFiles, IniCountsBeyondTheFileAreRefusedAndKeepTheOldMap)
{
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"no messages", "[ID Descriptor 4242]\r\nCount=0\r\n"},
        {"more messages than lines", "[ID Descriptor 4242]\r\nCount=100000\r\n"},
        {"more pattern entries than lines",
         "[ID Descriptor 4242]\r\nCount=1\r\n[ID Descriptor 4242 - Msg 0]\r\nCount=2000000000\r\n"},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        // The cases share one path, so the profile code is flushed before the file is replaced; a
        // case should be judged by its own text and not by that of the case before.
        FlushProfile((m_instruments + "/SysX Descriptors/ID4242.ini").c_str());
        InstallIni(text);
        BufferDescriptor map;
        // One default descriptor and the loaded flag stand for the old map. After a refused load
        // the count must still be 1 and the flag still set.
        map.m_descriptors.Add(new StdSysXDescriptor);
        map.m_loaded = true;
        EXPECT_FALSE(map.LoadIni(&m_basics, "unused", 4242));
        EXPECT_EQ(map.GetCount(), 1);
        EXPECT_TRUE(map.m_loaded);
    }
}

// The first call meets a header not yet filled in, returns 2 and adds nothing. After the fields
// are set, the same call returns 0, adds one descriptor and writes the map file itself, without a
// separate SaveBin.
TEST_F(SysExMapFiles, RolandDescriptorFromTheHeaderIsBuiltAndSaved)
{
    // Points into the template bank's own header, so the assignments below change what the next
    // call reads.
    Synth* s = m_template->m_pShdr;
    BufferDescriptor map;
    EXPECT_EQ(map.CreateRolandAddressBinDescriptor(&m_basics, &m_driver, m_template.get(), nullptr),
              2);
    EXPECT_EQ(map.GetCount(), 0);

    s->m_receiveFlags = 2;   // replies of a fixed size
    s->m_romData = 1;        // no pause after saving
    s->m_dataLength = 300;
    s->m_request[0] = 0x16;  // byte 74: model
    s->m_request[5] = 2;     // byte 79: two address bytes, from byte 81
    s->m_request[7] = 0x01;
    s->m_request[8] = 0x05;
    EXPECT_EQ(map.CreateRolandAddressBinDescriptor(&m_basics, &m_driver, m_template.get(), nullptr),
              0);
    ASSERT_EQ(map.GetCount(), 1);
    auto* d = dynamic_cast<RolandSysXDescriptor*>(map.GetAt(0));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->m_rolandInstrumentID, 0x16);
    EXPECT_EQ(d->m_rolandAddressBytes, 2u);
    // Address bytes carry 7 bits each, most significant first: 0x01 and 0x05 give 1 × 128 + 5 =
    // 133.
    EXPECT_EQ(d->m_rolandBaseAddress, (1u << 7) | 5u);
    EXPECT_EQ(d->m_rolandSize, 300u);
    EXPECT_TRUE(std::filesystem::exists(MapFile()));
}

// The bad messages are each wrong in one respect. The short one, for instance, still begins F0 43
// and ends F7, so the size alone rejects it. No file is passed, since a descriptor that neither
// sets nor uses a base value can be checked without one.
TEST(SysExMapStandard, AcceptsTheRightSizeEndingF7AndRejectsOthers)
{
    StdSysXDescriptor d = FixtureDescriptor();
    struct Case {
        const char* name;
        Bytes message;
        bool valid;
    };
    const Case cases[] = {
        {"right size, ends F7", {0xF0, 0x43, 0x10, 1, 2, 3, 4, 5, 6, 7, 8, 0xF7}, true},
        {"one byte short", {0xF0, 0x43, 0x10, 1, 2, 3, 4, 5, 6, 7, 0xF7}, false},
        {"right size, no F7 at the end", {0xF0, 0x43, 0x10, 1, 2, 3, 4, 5, 6, 7, 8, 9}, false},
        {"another maker", {0xF0, 0x41, 0x10, 1, 2, 3, 4, 5, 6, 7, 8, 0xF7}, false},
        {"empty", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(d.Validate(nullptr, c.message.data(), static_cast<int>(c.message.size())),
                  c.valid);
    }

    // Variable length, 255 matching anything; an offset that does not fit the message fails.
    StdSysXDescriptor any;
    any.m_isVariable = true;
    any.m_patternOffsets = {1, -1};
    any.m_patternValues = {255, 0xF7};
    const Bytes shortMessage = {0xF0, 0x7E, 0xF7};
    EXPECT_TRUE(any.Validate(nullptr, shortMessage.data(), 3));
    any.m_patternOffsets = {1, INT32_MIN};
    EXPECT_FALSE(any.Validate(nullptr, shortMessage.data(), 3));
    // A variable-length descriptor without a pattern has nothing to tell messages apart by. It
    // matches none, where a plain loop over its empty pattern would have accepted every message.
    StdSysXDescriptor none;
    none.m_isVariable = true;
    EXPECT_FALSE(none.Validate(nullptr, shortMessage.data(), 3));
}

TEST(SysExMapStandard, CopyRefusesToPassTheEndOfBody)
{
    StdSysXDescriptor d = FixtureDescriptor();
    const Bytes message = {0xF0, 0x43, 0x10, 1, 2, 3, 4, 5, 6, 7, 8, 0xF7};
    // 12 - 2 = 10 bytes from byte 1 to BODY offset 4: BODY needs 14 bytes.
    struct Case {
        const char* name;
        DWORD body;
        DWORD dstOffset;
        bool copied;
    };
    // The last offset guards the arithmetic. Read as a signed 32-bit number 0xFFFFFFF0 is -16, and
    // -16 + 10 would seem to fit in 14 bytes. The others miss by little: 5 + 10 = 15 is one past
    // 14, and 4 + 10 = 14 is two past 12.
    const Case cases[] = {
        {"fits exactly", 14, 4, true},
        {"one byte past the end", 14, 5, false},
        {"BODY one byte short", 12, 4, false},
        {"offset far beyond", 14, 0xFFFFFFF0u, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        coretest::FilePtr file = coretest::MakeFile(c.body);
        d.m_dstOffset = c.dstOffset;
        EXPECT_EQ(d.Copy(file.get(), message.data(), 12), c.copied);
        const Bytes body(file->m_pBody, file->m_pBody + file->m_bodyLen);
        if (c.copied) {
            EXPECT_EQ(Bytes(body.begin() + 4, body.begin() + 14),
                      Bytes(message.begin() + 1, message.begin() + 11));
        } else {
            // A refused copy must leave BODY wholly untouched; copying just the part that fits
            // would fail here.
            EXPECT_EQ(body, Bytes(c.body, 0));
        }
    }
}

// Covers how CopyBytes becomes a length: zero means the whole message, a negative count is added
// to the message length, and a positive one is capped by it. For 20 bytes, -2 gives 18, 40 gives
// 20, and -21 gives -1, so nothing is copied.
TEST(SysExMapStandard, CopyCountsAndPadsNames)
{
    struct Case {
        const char* name;
        int32_t copyBytes;
        Bytes message;
        Bytes body;  // the BODY after the copy; empty when nothing is copied
    };
    Bytes twenty(20);
    for (int i = 0; i < 20; ++i)
        twenty[i] = static_cast<BYTE>(i + 1);
    Bytes eighteen(twenty.begin(), twenty.begin() + 18);
    eighteen.resize(32, 0);
    Bytes whole = twenty;
    whole.resize(32, 0);

    // Builds a message whose name starts at byte 13, after F0 07 and eleven zeros, and ends with a
    // zero byte before the F7.
    auto nameMessage = [](const std::string& name) {
        Bytes m = {0xF0, 0x07, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        std::copy(name.begin(), name.end(), std::back_inserter(m));
        m.push_back(0);
        m.push_back(0xF7);
        return m;
    };
    Bytes padded = nameMessage("Twelve chars");
    // Twelve characters from byte 13 end before byte 25, so the four spaces go in there and push
    // the zero and the F7 to bytes 29 and 30. The padded copy is thus four bytes longer than the
    // 27-byte message.
    padded.insert(padded.begin() + 25, {' ', ' ', ' ', ' '});
    padded.resize(32, 0);

    const Case cases[] = {
        {"CopyBytes -2 copies 18 of 20", -2, twenty, eighteen},
        {"CopyBytes 0 copies the whole message", 0, twenty, whole},
        {"a count past the message stops at its end", 40, twenty, whole},
        {"CopyBytes below minus the length copies nothing", -21, twenty, {}},
        {"a 12-character name is padded to 16", 0, nameMessage("Twelve chars"), padded},
        {"a 17-character name stops the copy", 0, nameMessage("Seventeen chars!!"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StdSysXDescriptor d;
        d.m_copyBytes = c.copyBytes;
        coretest::FilePtr file = coretest::MakeFile(32);
        const bool copied =
            d.Copy(file.get(), c.message.data(), static_cast<unsigned>(c.message.size()));
        // An empty expected body stands for a refused copy, which must also leave the 32 zero
        // bytes as they were.
        EXPECT_EQ(copied, !c.body.empty());
        const Bytes body(file->m_pBody, file->m_pBody + 32);
        EXPECT_EQ(body, c.body.empty() ? Bytes(32, 0) : c.body);
    }
}

// The two descriptors are separate objects, yet the base set through one is used by the other. The
// order is fixed: the setter's Validate records the base without any Copy, and after that the
// user's Validate and Copy can rely on it.
TEST(SysExMapStandard, BaseValueMovesTheDestinationOfItsOwnInstrument)
{
    coretest::FilePtr file = coretest::MakeBank(77, 1, 64, false);
    StdSysXDescriptor setter;
    setter.m_isVariable = true;
    setter.m_patternOffsets = {1};
    setter.m_patternValues = {0x01};
    setter.m_setBase = true;
    setter.m_newBaseVal = 16;
    StdSysXDescriptor user;
    user.m_isVariable = true;
    user.m_patternOffsets = {1};
    user.m_patternValues = {0x02};
    user.m_useBase = true;
    user.m_dstOffset = 2;
    user.m_copyBytes = 1;
    user.m_srcOffset = 2;

    const Bytes base = {0xF0, 0x01, 0xF7};
    const Bytes data = {0xF0, 0x02, 0x55, 0xF7};
    ASSERT_TRUE(setter.Validate(file.get(), base.data(), 3));
    ASSERT_TRUE(user.Validate(file.get(), data.data(), 4));
    ASSERT_TRUE(user.Copy(file.get(), data.data(), 4));
    // Base 16 plus the descriptor's own offset 2 gives BODY byte 18; the value is message byte 2,
    // the single byte copied.
    EXPECT_EQ(file->m_pBody[18], 0x55);

    // Another instrument's file does not use this base.
    coretest::FilePtr other = coretest::MakeBank(78, 1, 64, false);
    EXPECT_FALSE(user.Validate(other.get(), data.data(), 4));
}

// A set bit in the definition bytes means "not defined", so they start as 0xFF and copying clears
// bits. Three bytes at offset 25 stay within patch 3 (bytes 24 to 31), so with per-patch bits only
// bit 3 is cleared: 0xFF becomes 0xF7. Without them both bytes go to zero.
TEST(SysExMapStandard, CopyMarksTheDataDefined)
{
    const Bytes message = {0xF0, 0x55, 0xF7};
    for (bool perPatch : {true, false}) {
        SCOPED_TRACE(perPatch ? "per-patch bits" : "whole-file bits");
        coretest::FilePtr file = coretest::MakeBank(5, 16, 8, true);
        file->m_pShdr->m_usesPatchBits = perPatch ? 1 : 0;
        std::memset(file->m_pBdef, 0xFF, file->m_bdefLen);
        file->m_pXtra->m_notDefined = 1;
        StdSysXDescriptor d;
        d.m_dstOffset = 3 * 8 + 1;  // inside patch 3
        ASSERT_TRUE(d.Copy(file.get(), message.data(), 3));
        EXPECT_EQ(file->m_pXtra->m_notDefined, 0);
        EXPECT_EQ(file->m_pBdef[0], perPatch ? 0xF7 : 0x00);
        EXPECT_EQ(file->m_pBdef[1], perPatch ? 0xFF : 0x00);
    }
}

TEST(SysExMapRoland, ValidatesByAddressAndCopiesUpToTheRangeEnd)
{
    // The base is three 7-bit digits: 0x10 shifted left by 14 is 0x40000. The range covers 8
    // addresses from there, and m_rolandOffset shifts the range's place in BODY to byte 2.
    RolandSysXDescriptor d;
    d.m_rolandBaseAddress = 0x40000;  // 10 00 00
    d.m_rolandSize = 8;
    d.m_rolandAddressBytes = 3;
    d.m_rolandOffset = 2;
    d.m_rolandInstrumentID = 0x16;
    auto dataSet = [](BYTE low, int dataBytes) {
        Bytes m = {0xF0, 0x41, 0x10, 0x16, 0x12, 0x10, 0x00, low};
        for (int i = 0; i < dataBytes; ++i)
            m.push_back(static_cast<BYTE>(0x20 + i));
        m.push_back(0x00);  // checksum
        m.push_back(0xF7);
        return m;
    };
    struct Case {
        const char* name;
        Bytes message;
        bool valid;
    };
    // Validate looks at where the data starts, not where it ends: a message at the last address
    // passes although its five bytes run beyond the range. Trimming is left to Copy.
    const Case cases[] = {
        {"five data bytes at the base", dataSet(0, 5), true},
        {"four data bytes", dataSet(0, 4), false},
        {"the last address of the range", dataSet(7, 5), true},
        {"the address just past the range", dataSet(8, 5), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(d.Validate(nullptr, c.message.data(), static_cast<int>(c.message.size())),
                  c.valid);
    }

    // At address base + 5, six data bytes are cut to the three left in the range.
    coretest::FilePtr file = coretest::MakeFile(16);
    // Address base + 5 lands at BODY byte 2 + 5 = 7, and 8 - 5 = 3 addresses remain, so bytes 7 to
    // 9 are filled. The checksum and F7 are not counted as data.
    const Bytes tail = dataSet(5, 6);
    ASSERT_TRUE(d.Copy(file.get(), tail.data(), static_cast<unsigned>(tail.size())));
    const Bytes body(file->m_pBody, file->m_pBody + 16);
    EXPECT_EQ(body, (Bytes{0, 0, 0, 0, 0, 0, 0, 0x20, 0x21, 0x22, 0, 0, 0, 0, 0, 0}));

    // A range that reaches past BODY is not copied.
    coretest::FilePtr small = coretest::MakeFile(8);
    EXPECT_FALSE(d.Copy(small.get(), tail.data(), static_cast<unsigned>(tail.size())));

    // Ten address digits whose first is odd: 2^63 and more, far past the range.
    RolandSysXDescriptor wide;
    wide.m_rolandBaseAddress = d.m_rolandBaseAddress;
    wide.m_rolandSize = d.m_rolandSize;
    wide.m_rolandOffset = d.m_rolandOffset;
    wide.m_rolandInstrumentID = d.m_rolandInstrumentID;
    wide.m_rolandAddressBytes = 10;
    // With ten 7-bit digits the first one starts at bit 9 × 7 = 63, the sign bit of a signed
    // 64-bit number. The message has five data bytes and the right model, so the address is the
    // reason for refusing it.
    Bytes far = {0xF0, 0x41, 0x10, 0x16, 0x12, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0x05, 0x20, 0x21, 0x22, 0x23, 0x24, 0x00, 0xF7};
    EXPECT_FALSE(wide.Validate(nullptr, far.data(), static_cast<int>(far.size())));
    coretest::FilePtr untouched = coretest::MakeFile(16);
    EXPECT_FALSE(wide.Copy(untouched.get(), far.data(), static_cast<unsigned>(far.size())));
    EXPECT_EQ(Bytes(untouched->m_pBody, untouched->m_pBody + 16), Bytes(16, 0));
}

TEST(SysExMapBinary, DamagedMapsGiveAnError)
{
    const Bytes good = FixtureBytes("SysXMap.ID4242.bin");
    // Overwrites bytes in place, so the map keeps its length and each case differs from the good
    // map in one field.
    auto changed = [&](size_t at, std::initializer_list<BYTE> bytes) {
        Bytes b = good;
        std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<long>(at));
        return b;
    };
    struct Case {
        const char* name;
        Bytes map;
        bool ok;
        int count;
    };
    // Numbers are stored with the high byte first, so byte 19 is the low byte of the header value
    // and byte 23 that of the count. The record starts at byte 32. Its offset count is at record
    // byte 18, followed by three 4-byte offsets, which puts the value count at 18 + 4 + 12 = 34.
    const Case cases[] = {
        {"the fixture", good, true, 1},
        {"count 0", FixtureBytes("empty.bin"), true, 0},
        {"a Roland record", FixtureBytes("roland.bin"), true, 1},
        {"cut in the first record", FixtureBytes("truncated.bin"), false, 0},
        {"cut in the header", Bytes(good.begin(), good.begin() + 20), false, 0},
        {"not a FORM", changed(0, {'F', 'O', 'R', 'N'}), false, 0},
        {"header value not 4", changed(19, {5}), false, 0},
        {"more descriptors than chunks", changed(23, {2}), false, 1},
        {"another chunk id", changed(24, {'D', 'A', 'T', 'B'}), false, 0},
        {"record size past the end", changed(28, {0x00, 0x00, 0x00, 0x31}), false, 0},
        {"huge record size", changed(28, {0xFF, 0xFF, 0xFF, 0xFF}), false, 0},
        {"pattern offsets past the record", changed(32 + 18, {0x40, 0, 0, 0}), false, 0},
        {"pattern values past the record", changed(32 + 34, {0, 0, 0, 0x20}), false, 0},
        {"another type is skipped but counted", changed(32, {7}), true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BufferDescriptor map;
        EXPECT_EQ(map.ReadMap(c.map.data(), c.map.size()), c.ok);
        // A failed read leaves the map unloaded but may keep descriptors read before the damage:
        // with a count of 2 and one chunk, the first one stays in the list. Callers must go by the
        // flag or the result, not by the count.
        EXPECT_EQ(map.m_loaded, c.ok);
        EXPECT_EQ(map.GetCount(), c.count);
    }
}

TEST(SysExMapBinary, OlderRecordsWithoutBaseFieldsReadAsZero)
{
    StdSysXDescriptor d = FixtureDescriptor();
    // The base fields are given non-zero values in the record, so zeros in the result show that
    // they were taken as absent and not read from beyond the shortened length.
    d.m_useBase = d.m_setBase = true;
    d.m_newBaseVal = 9;
    Bytes record(static_cast<size_t>(d.GetSize()), 0);
    d.WriteBin(record.data());
    StdSysXDescriptor older;
    // Without the pad byte and the six base bytes.
    ASSERT_TRUE(older.ReadBin(record.data(), static_cast<int>(record.size()) - 7));
    EXPECT_FALSE(older.m_useBase);
    EXPECT_FALSE(older.m_setBase);
    EXPECT_EQ(older.m_newBaseVal, 0u);
    EXPECT_EQ(older.m_patternValues, d.m_patternValues);
}


// Adding, removing or reordering a virtual method ahead of these changes the numbers, and with
// them the table layout that is meant to stay put. Descriptor methods begin at slot 2, leaving two
// entries before them, as many as a virtual destructor takes in the Itanium C++ ABI;
// BufferDescriptor begins at 0.
TEST(SysExMapSlots, KeepTheirFixedOrder)
{
    EXPECT_EQ(SlotOf(&SysXDescriptor::Validate), 2);
    EXPECT_EQ(SlotOf(&SysXDescriptor::Copy), 3);
    EXPECT_EQ(SlotOf(&SysXDescriptor::LoadIni), 4);
    EXPECT_EQ(SlotOf(&SysXDescriptor::ReadBin), 5);
    EXPECT_EQ(SlotOf(&SysXDescriptor::WriteBin), 6);
    EXPECT_EQ(SlotOf(&SysXDescriptor::GetSize), 7);
    EXPECT_EQ(SlotOf(&BufferDescriptor::LoadBin), 0);
    EXPECT_EQ(SlotOf(&BufferDescriptor::SaveBin), 1);
    EXPECT_EQ(SlotOf(&BufferDescriptor::LoadIni), 2);
}

}  // namespace
