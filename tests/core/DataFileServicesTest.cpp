// The data-file operations of the services object: patch names, completing a record's parts,
// variable-size data, tags, ports, device-settings records and the bounded forwarders.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "TempHome.h"
#include "core/DataFileServices.h"
#include "core/LayerServices.h"
#include "core/Memory.h"
#include "core/VTBasics.h"
#include "core/codec/PatchNames.h"
#include "tests/core/helpers/CoreFixtures.h"
#include "tests/platform/helpers/TestWnd.h"

namespace {

using Bytes = std::vector<BYTE>;

// Turns a part into a vector so that whole parts can be compared in one check. A null part gives
// an empty vector whatever its length says, so a missing part does not look like a part full of
// zeros.
Bytes PartBytes(const void* part, DWORD length)
{
    const BYTE* p = static_cast<const BYTE*>(part);
    return p != nullptr ? Bytes(p, p + length) : Bytes();
}

// A bank of `count` patches of 16 bytes with a NAME part.
coretest::FilePtr NamedBank(int count)
{
    coretest::FilePtr file = coretest::MakeBank(1, count, 16, false);
    file->m_pShdr->m_namesInNamePart = 1;
    // Each NAME entry takes 33 bytes, 32 characters and a terminator, so the four patches used
    // below get 132 bytes.
    AllocChunk(&file->m_pName, &file->m_nameLen, static_cast<DWORD>(count) * 33);
    return file;
}

TEST(DataFileServicesNames, ThroughTheNamePart)
{
    VTBasics basics;
    coretest::FilePtr file = NamedBank(4);
    const std::string longName(40, 'x');
    // `stored` goes into SetPatchName and `read` is what GetPatchName has to give back. The two
    // differ where the name is cut to 32 characters or the index lies outside the bank.
    struct Case {
        const char* name;
        int index;
        std::string stored;
        std::string read;
    };
    const Case cases[] = {
        {"a patch", 1, "Piano", "Piano"},
        {"the last patch, cut to 32", 3, longName, std::string(32, 'x')},
        {"the patch count", 4, "Ghost", ""},
        {"beyond the count", 5, "Ghost", ""},
        {"negative", -1, "Ghost", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        basics.SetPatchName(file.get(), c.index, const_cast<char*>(c.stored.c_str()));
        // The buffer starts with text so that a refused index has to write an empty string. If
        // GetPatchName returned without touching the buffer, "junk" would remain and the check
        // would fail.
        char out[VTBasics::kPatchNameSize] = "junk";
        basics.GetPatchName(file.get(), c.index, out);
        EXPECT_EQ(std::string(out), c.read);
    }
    // Entry 3 starts at byte 99, so its terminator is byte 131, the last of the part. The
    // 40-character name must stop before it.
    EXPECT_EQ(file->m_pName[33 * 3 + 32], 0);

    // A header that counts more patches than the NAME part holds.
    file->m_pShdr->m_patchCount = 10;
    // Index 5 now passes the header's count of 10, but its entry would start at byte 165 of a
    // 132-byte part. The length of the part has to stop the read.
    char out[VTBasics::kPatchNameSize] = "junk";
    basics.GetPatchName(file.get(), 5, out);
    EXPECT_STREQ(out, "");
    // No value is checked here. The call has to return without writing at byte 165, and a stray
    // write would show up in a memory checker rather than in an expectation.
    basics.SetPatchName(file.get(), 5, const_cast<char*>("Outside"));
}

TEST(DataFileServicesNames, InsideTheData)
{
    VTBasics basics;
    // Four header bytes are followed by four patches of 16 bytes. With name offset 2, the name of
    // patch n starts at 4 + 16 × n + 2, which is byte 38 for patch 2 and byte 22 for patch 1.
    coretest::FilePtr file = coretest::MakeFile(4 + 4 * 16);
    Synth* s = file->m_pShdr;
    s->m_headerSize = 4;
    s->m_patchCount = 4;
    s->m_patchStride = 16;
    s->m_dataLength = file->m_bodyLen;
    s->m_nameLength = 8;
    s->m_nameOffset = 2;

    basics.SetPatchName(file.get(), 2, const_cast<char*>("Bass"));
    // A name inside the data fills its whole field with blanks and has no terminator, so the eight
    // bytes are compared directly. Reading must then drop the blanks again.
    EXPECT_EQ(std::memcmp(file->m_pBody + 4 + 2 * 16 + 2, "Bass    ", 8), 0);
    char out[VTBasics::kPatchNameSize];
    basics.GetPatchName(file.get(), 2, out);
    EXPECT_STREQ(out, "Bass");

    // Zeros within the field end the name, even though blanks follow them. "Lead" must come back
    // without the two blanks at the end.
    std::memcpy(file->m_pBody + 4 + 16 + 2, "Lead\0\0  ", 8);
    basics.GetPatchName(file.get(), 1, out);
    EXPECT_STREQ(out, "Lead");

    // BuildName: a given name wins, else the name of the patch at offset 0 of the data.
    basics.BuildName(s, const_cast<char*>("Given"), file->m_pBody, out);
    EXPECT_STREQ(out, "Given");
    // The pointer is the start of patch 2, 4 + 32 = 36, and not the start of its name. BuildName
    // adds the name offset itself and finds "Bass" at byte 38.
    basics.BuildName(s, nullptr, file->m_pBody + 4 + 32, out);
    EXPECT_STREQ(out, "Bass");

    // The bytes of "Bass" are still in the data. A name length of 0 alone makes the patch
    // nameless, and the reader has to clear the buffer that still holds the previous result.
    s->m_nameLength = 0;
    basics.GetPatchName(file.get(), 2, out);
    EXPECT_STREQ(out, "");
}

// A single patch whose bytes start after a head (its parameter offset): every reader and the
// writer find its name at one place, the name offset counted from the parameter bytes as in a
// bank's patches.
TEST(DataFileServicesNames, ASinglePatchIsNamedFromItsParameterBytes)
{
    VTBasics basics;
    coretest::FilePtr file = coretest::MakeFile(24);
    Synth* s = file->m_pShdr;
    s->m_patchCount = 1;
    s->m_patchStride = 24;
    s->m_dataLength = 24;
    // Parameter offset 4 and name offset 2 put the name at byte 6, where the test writes it. A
    // reader that left out the parameter offset would look at byte 2.
    s->m_paramOffset = 4;
    s->m_nameLength = 8;
    s->m_nameOffset = 2;
    std::memcpy(file->m_pBody + 6, "Strings ", 8);
    // Asks three separate readers for the same name: the free BuildName, the services object and
    // DFGetName. Each call reads the file anew, so the same lambda serves before and after the
    // name is changed.
    auto names = [&] {
        char built[VTBasics::kPatchNameSize] = {};
        char asked[VTBasics::kPatchNameSize] = {};
        char plain[VTBasics::kPatchNameSize] = {};
        BuildName(s, file.get(), built);
        basics.GetPatchName(file.get(), 0, asked);
        // Unlike the two calls before it, this one is given the size of its buffer.
        DFGetName(plain, sizeof plain, file.get(), 0);
        return std::vector<std::string>{built, asked, plain};
    };
    EXPECT_EQ(names(), (std::vector<std::string>{"Strings", "Strings", "Strings"}));
    basics.SetPatchName(file.get(), 0, const_cast<char*>("Brass"));
    EXPECT_EQ(std::memcmp(file->m_pBody + 6, "Brass   ", 8), 0);
    EXPECT_EQ(names(), (std::vector<std::string>{"Brass", "Brass", "Brass"}));
}

TEST(DataFileServicesComponents, BitSetsAreMadeAndGrown)
{
    // `bdef` and `tdef` are the complete parts expected afterwards, so their sizes are checked
    // together with their contents.
    struct Case {
        const char* name;
        int patchesBefore;  // 0: the file has no bit sets yet
        int patchesAfter;
        Bytes bdef;
        Bytes tdef;
    };
    // One bit per patch, rounded up to whole bytes and then to an even length: 130 patches need 17
    // bytes and get 18, and 32 patches need 4. Added BDEF bytes are 0xFF and added TDEF bytes are
    // 0. Eight patches already own 2 bytes, enough for 16, so nothing is added and the second BDEF
    // byte stays 0.
    const Case cases[] = {
        {"130 patches get new parts", 0, 130, Bytes(18, 0xFF), Bytes(18, 0)},
        {"16 to 32 patches", 16, 32, {0x05, 0x00, 0xFF, 0xFF}, {0x03, 0x00, 0x00, 0x00}},
        {"8 to 16 patches keep their size", 8, 16, {0x05, 0x00}, {0x03, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VTBasics basics;
        // A count of 0 stands for missing bit sets, not for an empty bank, so the bank is made
        // with one patch and its two parts are released below.
        coretest::FilePtr file = coretest::MakeBank(1, std::max(c.patchesBefore, 1), 4, true);
        if (c.patchesBefore == 0) {
            FreeChunk(file->m_pBdef, file->m_bdefLen);
            FreeChunk(file->m_pTdef, file->m_tdefLen);
        } else {
            // These marks sit in the old part of the sets, so they show that growing keeps the
            // bits already there.
            file->m_pBdef[0] = 0x05;
            file->m_pTdef[0] = 0x03;
        }
        // Only the header's count changes, while the parts keep their old sizes.
        // AddDataFileComponents has to notice the difference and bring the parts in line with the
        // header.
        file->m_pShdr->m_patchCount = static_cast<DWORD>(c.patchesAfter);
        ASSERT_TRUE(basics.AddDataFileComponents(file.get(), 0, nullptr));
        EXPECT_EQ(PartBytes(file->m_pBdef, file->m_bdefLen), c.bdef);
        EXPECT_EQ(PartBytes(file->m_pTdef, file->m_tdefLen), c.tdef);
    }
}

TEST(DataFileServicesComponents, CompletesTheOtherParts)
{
    VTBasics basics;
    coretest::FilePtr file = NamedBank(2);
    Synth* s = file->m_pShdr;
    s->m_keepsDefinedBits = 1;
    // The bank was made with two patches, so its NAME part holds 66 bytes. Raising the count to 3
    // forces the part to grow, and "First" shows that the old entries survive.
    s->m_patchCount = 3;
    std::strcpy(file->m_pName, "First");
    FreeChunk(file->m_pXtra, file->m_xtraLen);
    // A fixed size: the data are cut to the data length.
    s->m_receiveFlags = 2;
    s->m_dataLength = 6;
    // The two marks lie on either side of the cut: byte 5 is the last one kept and byte 6 the
    // first one dropped.
    file->m_pBody[5] = 0x55;
    file->m_pBody[6] = 0x66;

    ASSERT_TRUE(basics.AddDataFileComponents(file.get(), 0, const_cast<char*>("Zeta")));
    EXPECT_EQ(file->m_bodyLen, 6u);
    EXPECT_EQ(file->m_pBody[5], 0x55);
    EXPECT_EQ(file->m_nameLen, 100u);  // 3 × 33, even
    EXPECT_STREQ(file->m_pName, "First");
    ASSERT_NE(file->m_pXtra, nullptr);
    EXPECT_STREQ(file->m_pXtra->m_instrumentName, "Zeta");
    EXPECT_NE(file->m_pXtra->m_saveTime, 0u);
    // These text parts hold 256 bytes per patch, which makes 768 for three patches. FIND has 128
    // per patch, while the port names below take 256 bytes once per file.
    for (DWORD length : {file->m_authLen, file->m_cprtLen, file->m_songLen, file->m_mscnLen,
                         file->m_bandLen, file->m_lnamLen, file->m_commLen})
        EXPECT_EQ(length, 3u * 256);
    EXPECT_EQ(file->m_findLen, 3u * 128);
    for (DWORD length : {file->m_mpinLen, file->m_mpotLen, file->m_mpbyLen})
        EXPECT_EQ(length, 256u);

    // Mode 1 adds neither data nor text parts, mode 2 no port names.
    coretest::FilePtr bare = coretest::MakeFile(0);
    // The file has no data yet, and the header asks for 10 bytes. A body that is still null
    // afterwards shows that mode 1 left it out, not that there was nothing to add.
    bare->m_pShdr->m_dataLength = 10;
    ASSERT_TRUE(basics.AddDataFileComponents(bare.get(), 1, nullptr));
    EXPECT_EQ(bare->m_pBody, nullptr);
    EXPECT_EQ(bare->m_pAuth, nullptr);
    EXPECT_NE(bare->m_pMpin, nullptr);
    coretest::FilePtr noPorts = coretest::MakeFile(0);
    // An odd data length shows the rounding: the new body gets 10 bytes for the 9 asked for.
    noPorts->m_pShdr->m_dataLength = 9;
    ASSERT_TRUE(basics.AddDataFileComponents(noPorts.get(), 2, nullptr));
    EXPECT_EQ(noPorts->m_bodyLen, 10u);
    EXPECT_EQ(noPorts->m_authLen, 256u);
    EXPECT_EQ(noPorts->m_pMpin, nullptr);
}

TEST(DataFileServicesComponents, NewExtensionIsDefinedByPatchBitsOrTheSetting)
{
    VTBasics basics;
    // The value returned for -1 is put back at the end of the test, after the cases have changed
    // the setting.
    const int saved = basics.MainAutoDefinePatchesAndBanks(-1);
    struct Case {
        bool keepsBits;
        bool patchBits;
        int autoDefine;
        int notDefined;
    };
    // A header without defined bits leaves the new extension not defined, although patch bits and
    // the setting are both on. With defined bits, either patch bits or the setting is enough to
    // give 0, and the last case, which has neither, gives 1.
    const Case cases[] = {
        {false, true, 1, 1}, {true, true, 0, 0}, {true, false, 1, 0}, {true, false, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.keepsBits << c.patchBits << c.autoDefine);
        basics.MainAutoDefinePatchesAndBanks(c.autoDefine);
        coretest::FilePtr file = coretest::MakeBank(1, 2, 4, c.keepsBits);
        file->m_pShdr->m_usesPatchBits = c.patchBits ? 1 : 0;
        // The bank comes with an extension. It has to go first, because the flag under test is
        // chosen when a new extension is made.
        FreeChunk(file->m_pXtra, file->m_xtraLen);
        ASSERT_TRUE(basics.AddDataFileComponents(file.get(), 0, nullptr));
        EXPECT_EQ(file->m_pXtra->m_notDefined, c.notDefined);
    }
    basics.MainAutoDefinePatchesAndBanks(saved);
}

TEST(DataFileServicesComponents, RomBanksTakeTheirNamesFromTheInstrumentIni)
{
    VTBasics basics;
    const std::string instruments = tvtest::MakeTempDir("names");
    // The folder is named after the definition and the file after the instrument, which the cases
    // below set to "Test Synth" and "Zeta". Both must match for the names to be found.
    std::filesystem::create_directories(instruments + "/Test Synth");
    basics.SetInstrumentPath(const_cast<char*>(instruments.c_str()));
    // The section names the bank by MSB and LSB, and the key is the patch index. The number in
    // front of a name is dropped, so "1 Grand Piano" becomes "Grand Piano". Key 1 has a number but
    // no name, so patch 1 stays empty.
    tvtest::WriteFileBytes(instruments + "/Test Synth/Zeta.ini",
                           "[MSB0:LSB3]\r\n0=1 Grand Piano\r\n1=2\r\n"
                           "[MSB1:LSB5]\r\n0=1 Derived\r\n"
                           "[MSB2:LSB0]\r\n0=1 Coded\r\n");
    struct Case {
        const char* name;
        signed char msb;
        BYTE lsb;
        BYTE patchChange;
        std::string first;
    };
    // In the derived case the device id bytes 0x85 and 0x00 give 133: 133 >> 7 is 1 and 133 & 127
    // is 5, which selects MSB1:LSB5. LSB 251 is -5 as a signed byte and becomes 0, which selects
    // MSB2:LSB0. The style 5 case uses a bank that the file does contain, so its empty name comes
    // from the style.
    const Case cases[] = {
        {"plain values", 0, 3, 1, "Grand Piano"},
        {"MSB from bits 7-13, LSB from the low bits of the device id", -3, 254, 1, "Derived"},
        {"other codes below -1 give 0", 2, 251, 1, "Coded"},
        {"patch-change style 5 fills nothing", 0, 3, 5, ""},
        {"a section without the bank", 9, 9, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        coretest::FilePtr file = coretest::MakeBank(1, 2, 16, true);
        Synth* s = file->m_pShdr;
        s->m_romData = 1;
        s->m_patchChangeStyle = c.patchChange;
        s->m_bankSelectMsb = c.msb;
        s->m_bankSelectLsb = c.lsb;
        s->m_deviceId = 0x85;      // low 7 bits 5
        s->m_deviceIdHigh = 0x00;  // with 0x85: bits 7-13 give 1
        // "Grand Piano" has 11 characters and fits into the 12 bytes set aside for the name in
        // each 16-byte patch.
        s->m_nameLength = 12;
        SetDefn(s, "Test Synth");
        std::strcpy(file->m_pXtra->m_instrumentName, "Zeta");
        ASSERT_TRUE(basics.AddDataFileComponents(file.get(), 0, nullptr));
        char out[VTBasics::kPatchNameSize];
        basics.GetPatchName(file.get(), 0, out);
        EXPECT_EQ(std::string(out), c.first);
        basics.GetPatchName(file.get(), 1, out);
        EXPECT_STREQ(out, "");
    }
    basics.SetInstrumentPath(const_cast<char*>(""));
}

// The studio while a test runs: a driver of the given data length for every file (none for 0),
// whose variable-size data get a fresh zeroed block of that length.
class DriverOfLength final : public VTStudioServices {
public:
    // The object registers itself and its destructor removes it again, so it is active exactly as
    // long as it is in scope. The tests declare it before their files and services objects, which
    // are therefore destroyed while it is still registered.
    explicit DriverOfLength(DWORD length) : m_length(length) { SetStudioServices(this); }
    ~DriverOfLength() override { SetStudioServices(nullptr); }
    // Replaces the body pointer without freeing the old block, so the caller must have taken hold
    // of that block first. With length 0 it returns 0 and leaves the file untouched.
    int ReallocVariableSizeData(DataFile* file) override
    {
        if (m_length == 0)
            return 0;
        file->m_pBody = reinterpret_cast<BYTE*>(AllocMem(m_length));
        // The part length must match the new block, since a part is later released with its
        // recorded length.
        file->m_bodyLen = m_length;
        file->m_pShdr->m_dataLength = m_length;
        return 1;
    }

private:
    DWORD m_length;
};

TEST(DataFileServicesVariableSize, RecoverRestoresOnlyAfterAFailedReceive)
{
    DriverOfLength driver(8);
    // Each pass makes its own services object and file, so nothing set aside in the first pass can
    // reach the second.
    for (bool failed : {true, false}) {
        SCOPED_TRACE(failed ? "failed receive" : "successful receive");
        VTBasics basics;
        coretest::FilePtr file = coretest::MakeFile(6);
        // The bytes 1 to 6 differ from the driver's eight zeros in both value and length, so the
        // checks can tell which block the file holds.
        for (BYTE i = 0; i < 6; ++i)
            file->m_pBody[i] = static_cast<BYTE>(i + 1);
        Synth* s = file->m_pShdr;
        s->m_dataLength = 6;
        // Flagged while the receive runs however new files of the type start.
        s->m_startUndefined = 0;
        ASSERT_EQ(basics.VariableSizeBackup(file.get()), 1);
        EXPECT_EQ(PartBytes(file->m_pBody, file->m_bodyLen), Bytes(8, 0));
        EXPECT_EQ(file->m_pXtra->m_notDefined, 1);

        // Stands for data that arrived before the receive ended. It must vanish after a failure
        // and stay after a success.
        file->m_pBody[0] = 0x77;
        if (!failed)
            file->m_pXtra->m_notDefined = 0;
        // The extension's flag decides. Still set, the six old bytes return and the result is 0;
        // cleared, the eight new bytes stay and the result is 1.
        EXPECT_EQ(basics.VariableSizeRecover(file.get()), failed ? 0 : 1);
        if (failed) {
            EXPECT_EQ(PartBytes(file->m_pBody, file->m_bodyLen), (Bytes{1, 2, 3, 4, 5, 6}));
            EXPECT_EQ(DWORD{s->m_dataLength}, 6u);
            EXPECT_EQ(file->m_pXtra->m_notDefined, 0);
            // The data set aside were used up by the first call, so another one finds nothing to
            // restore.
            EXPECT_EQ(basics.VariableSizeRecover(file.get()), 0);
        } else {
            EXPECT_EQ(file->m_bodyLen, 8u);
            EXPECT_EQ(file->m_pBody[0], 0x77);
        }
    }

    // Data of a fixed size are never set aside.
    VTBasics basics;
    coretest::FilePtr fixed = coretest::MakeFile(6);
    fixed->m_pShdr->m_receiveFlags = 2;
    // The driver of length 8 is still registered, so a body that stays at 6 bytes shows that no
    // new block was asked for.
    EXPECT_EQ(basics.VariableSizeBackup(fixed.get()), 0);
    EXPECT_EQ(basics.VariableSizeRecover(fixed.get()), 0);
    EXPECT_EQ(fixed->m_bodyLen, 6u);
}

TEST(DataFileServicesVariableSize, WithoutADriverTheFileKeepsItsOnlyBlock)
{
    DriverOfLength none(0);
    VTBasics basics;
    coretest::FilePtr file = coretest::MakeFile(6);
    file->m_pBody[0] = 0x42;
    // The header says that new files start undefined, and yet the flag must still be 0 at the end,
    // because this file keeps its data.
    file->m_pShdr->m_startUndefined = 1;
    BYTE* own = file->m_pBody;
    // The result is 1 although nothing was set aside. It was 0 for the data of fixed size above,
    // so it does not tell whether a backup exists.
    EXPECT_EQ(basics.VariableSizeBackup(file.get()), 1);
    ASSERT_EQ(file->m_pBody, own);
    // Nothing was set aside, so a failed receive has nothing to put back or free, and the file
    // stays defined.
    EXPECT_EQ(basics.VariableSizeRecover(file.get()), 0);
    EXPECT_EQ(file->m_pBody, own);
    EXPECT_EQ(file->m_pBody[0], 0x42);
    EXPECT_EQ(file->m_pXtra->m_notDefined, 0);
}

TEST(DataFileServicesTags, RenamesEveryMatchingEntry)
{
    VTBasics basics;
    coretest::FilePtr file = coretest::MakeFile(0);
    AllocChunk(&file->m_pFind, &file->m_findLen, 15);
    // AllocChunk rounds up to 16; a FIND of 15 bytes is what a damaged file may hold.
    file->m_findLen = 15;
    // Entries are 16 bytes long, so 15 bytes do not hold a single one and the call must report no
    // match without reading further.
    EXPECT_FALSE(basics.UpdateTags(file.get(), const_cast<char*>("Bass"), const_cast<char*>("X")));
    // The true length has to be back before the release, since FreeChunk frees the block with the
    // length it is given.
    file->m_findLen = 16;

    FreeChunk(file->m_pFind, file->m_findLen);
    // Room for four entries of 16 bytes, of which the last stays empty.
    AllocChunk(&file->m_pFind, &file->m_findLen, 64);
    std::strcpy(file->m_pFind, "Bass");
    std::strcpy(file->m_pFind + 16, "bass");
    std::strcpy(file->m_pFind + 32, "Lead");
    // The search ignores case and does not stop at the first hit, so "Bass" and "bass" both become
    // "Low". The last call below finds no entry and returns false.
    EXPECT_TRUE(basics.UpdateTags(file.get(), const_cast<char*>("BASS"), const_cast<char*>("Low")));
    EXPECT_STREQ(file->m_pFind, "Low");
    EXPECT_STREQ(file->m_pFind + 16, "Low");
    EXPECT_STREQ(file->m_pFind + 32, "Lead");
    EXPECT_FALSE(basics.UpdateTags(file.get(), const_cast<char*>("Pad"), const_cast<char*>("X")));
}

// A file of the studio instrument "Zeta", instance 2, id 100, with port-name parts.
coretest::FilePtr DeviceFile(int id)
{
    coretest::FilePtr file = coretest::MakeBank(id, 1, 8, false);
    std::strcpy(file->m_pXtra->m_instrumentName, "Zeta");
    file->m_pXtra->m_instance = 2;
    // The first pair states the type, and the two braced entries after it take it over. Each pair
    // keeps a part next to its own length, as AllocChunk updates both.
    for (auto [part, length] : {std::pair{&file->m_pMpin, &file->m_mpinLen},
                                {&file->m_pMpot, &file->m_mpotLen},
                                {&file->m_pMpby, &file->m_mpbyLen}})
        AllocChunk(part, length, 256);
    return file;
}

TEST(DataFileServicesDeviceSettings, RecordIsBuiltSentAndApplied)
{
    tvtest::TestWnd owner;
    VTDrvParmSync sent{};
    // Stands in for the owner window. The record is copied while the message is being handled, so
    // the checks after the call do not depend on how long the sender keeps it.
    owner.onMessage = [&](tvtest::TestWnd&, UINT message, WPARAM, LPARAM lParam) {
        const Message& record = *reinterpret_cast<const Message*>(lParam);
        if (message == WM_USER && record.m_code == kMsgDrvParmSync)
            sent = *static_cast<const VTDrvParmSync*>(record.m_args[0]);
        return 1;
    };
    VTBasics basics(&owner);
    coretest::FilePtr source = DeviceFile(100);
    Synth* s = source->m_pShdr;
    s->m_channel = 5;
    s->m_auditionChannel = 6;
    s->m_portIn = 1;
    s->m_portOut = 2;
    s->m_patchBay = 3;
    // The four options have rising values, so a changed order in `m_options` would fail the
    // comparison with 1, 2, 3, 4.
    s->m_patchBayBits = 1;
    s->m_patchBayChannel = 2;
    s->m_patchBayPort = 3;
    s->m_patchBayRevert = 4;
    std::strcpy(source->m_pMpot, "Out A");
    EXPECT_EQ(basics.CreateVTDrvParmSyncAndDistribute(source.get()), 1);
    EXPECT_STREQ(sent.m_instrumentName, "Zeta");
    EXPECT_EQ(sent.m_instance, 2);
    EXPECT_EQ(sent.m_id, 100);
    EXPECT_EQ(sent.m_channel, 5);
    EXPECT_EQ(sent.m_patchBay, 3);
    EXPECT_EQ(Bytes(sent.m_options, sent.m_options + 4), (Bytes{1, 2, 3, 4}));
    EXPECT_STREQ(sent.m_midiInName, "");
    EXPECT_STREQ(sent.m_midiOutName, "Out A");
    EXPECT_EQ(sent.m_newInstance, -1);

    struct Case {
        const char* name;
        int fileId;
        const char* instrument;
        int instance;
        WORD secondId;
        bool applies;
    };
    // A record applies when the instrument name matches in any case, the instance is equal, and
    // the file's id equals either the record's id or its second id. File 101 is therefore refused
    // with second id 0 and accepted with 101.
    const Case cases[] = {
        {"same name in other letters", 100, "ZETA", 2, 0, true},
        {"another id, no second id", 101, "Zeta", 2, 0, false},
        {"another id matching the second id", 101, "Zeta", 2, 101, true},
        {"another instance", 100, "Zeta", 3, 0, false},
        {"another instrument", 100, "Yota", 2, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        coretest::FilePtr target = DeviceFile(c.fileId);
        std::strcpy(target->m_pXtra->m_instrumentName, c.instrument);
        target->m_pXtra->m_instance = static_cast<BYTE>(c.instance);
        // Each case changes a copy, so the record captured from the window stays as it was sent.
        VTDrvParmSync record = sent;
        record.m_secondId = c.secondId;
        // An accepted record also moves the file to the new instance, from 2 to 4. A refused one
        // must leave the file's own instance.
        record.m_newInstance = 4;
        EXPECT_EQ(basics.ApplyVTDrvParmSync(target.get(), &record), c.applies ? 1 : 0);
        const Synth* t = target->m_pShdr;
        EXPECT_EQ(t->m_channel, c.applies ? 5 : 0);
        EXPECT_EQ(t->m_patchBayRevert, c.applies ? 4 : 0);
        EXPECT_STREQ(target->m_pMpot, c.applies ? "Out A" : "");
        EXPECT_EQ(target->m_pXtra->m_instance, c.applies ? 4 : c.instance);
    }
}

// A port name that is set decides, and its stored number is replaced; an empty name leaves the
// number alone. IN and OUT cover the first rule, and the patch bay port covers the second.
TEST(DataFileServicesDeviceSettings, PortNamesAndNumbersFollowEachOther)
{
    VTBasics basics;  // no MIDI ports open
    coretest::FilePtr file = DeviceFile(1);
    std::strcpy(file->m_pMpin, "Some In");
    std::strcpy(file->m_pMpot, "Some Out");
    file->m_pShdr->m_portIn = 7;
    file->m_pShdr->m_patchBayPort = 9;
    basics.DFUpdateMidiPorts(file.get());
    EXPECT_EQ(file->m_pShdr->m_portIn, 255);       // no IN port of that name: -1
    EXPECT_EQ(file->m_pShdr->m_portOut, 255);      // no OUT port: -1
    EXPECT_EQ(file->m_pShdr->m_patchBayPort, 9);   // an empty name keeps the number
    EXPECT_STREQ(file->m_pMpby, "");
}

TEST(DataFileServicesForwarders, AbilitiesAndBoundsFromTheHeader)
{
    VTBasics basics;
    Synth s = coretest::MakeSynth(0);
    // The values 0 to 7 cover all combinations of the three bits, which shows that each bit takes
    // away its own ability and leaves the others alone.
    for (BYTE flags = 0; flags < 8; ++flags) {
        s.m_cannotFlags = flags;
        EXPECT_EQ(basics.canReceive(&s), !(flags & 1));
        EXPECT_EQ(basics.canTransmit(&s), !(flags & 2));
        EXPECT_EQ(basics.canAudition(&s), !(flags & 4));
    }
    EXPECT_FALSE(basics.canReceive(nullptr));

    // The slots carry no lengths: the Synth data length bounds them, the header size the banks.
    s.m_dataLength = 4;
    s.m_headerSize = 2;
    // The array is longer than the data length of 4, so a missing bounds check would return 6 for
    // index 5 instead of reading outside the array.
    BYTE data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(basics.GetByte(&s, data, 3), 4);
    EXPECT_EQ(basics.GetByte(&s, data, 5), 0);
    // A refused write returns 0 and must leave the old value, 6, in place.
    EXPECT_EQ(basics.SetByte(&s, data, 5, 9), 0);
    EXPECT_EQ(data[5], 6);
    EXPECT_EQ(basics.BankGetByte(&s, data, 0, 1), 2);
    // The header size of 2 is the limit here: byte 2 holds 3 and lies within the data length, yet
    // the bank reader gives 0.
    EXPECT_EQ(basics.BankGetByte(&s, data, 0, 2), 0);
    EXPECT_EQ(basics.BankSetByte(&s, data, 1, 1, 9), 0);
    EXPECT_EQ(data[2], 3);

    // The buffer is filled beforehand, so the zero at index 2 can only come from the call, which
    // has to end the text after the two characters of the name length.
    char out[8] = "xxxxxxx";
    s.m_nameLength = 2;
    basics.BankDispString(&s, data, out, 2, 0, 0, 0);
    EXPECT_EQ(out[2], 0);
}

}  // namespace
