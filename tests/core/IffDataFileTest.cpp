// IFF data files: the exact bytes of a form, what the reader repairs or refuses, link forms,
// files in the older little-endian layout, the search for moved links, and libraries.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "DiskTestSupport.h"
#include "core/disk/IffDataFile.h"
#include "core/disk/VTDataList.h"
#include "hostshim/Profile.h"

namespace {

using namespace disktest;

// The chunk ids and lengths of the first form in bytes, in order.
std::vector<std::pair<std::string, DWORD>> ChunksOf(const std::string& bytes, size_t at = 12)
{
    // Starts at offset 12 by default, past the form's id, its length and its type. The lengths
    // returned are those stored in the chunk headers, without the pad byte, so a chunk of 7 bytes
    // is listed as 7 though it takes up 8.
    std::vector<std::pair<std::string, DWORD>> out;
    // Each char goes through BYTE before it is widened; a plain char of 0x80 or more may be
    // negative and would fill the upper bits with ones.
    auto be32 = [&](size_t p) {
        return DWORD(BYTE(bytes[p])) << 24 | DWORD(BYTE(bytes[p + 1])) << 16 |
               DWORD(BYTE(bytes[p + 2])) << 8 | BYTE(bytes[p + 3]);
    };
    // The stored length does not count the id and the length field themselves, so the form ends 8
    // bytes later than it says. The bytes must hold at least these first 8.
    size_t end = 8 + be32(4);
    // A chunk is listed when its 8-byte header lies inside both the form and the string. Its body
    // is not checked, so a body that runs past the end is still listed and then ends the loop.
    while (at + 8 <= end && at + 8 <= bytes.size()) {
        DWORD n = be32(at + 4);
        out.emplace_back(bytes.substr(at, 4), n);
        // Moves over header, body and padding: a length of 5 advances by 8 + 5 + 1 = 14, a length
        // of 6 also by 14.
        at += 8 + n + (n & 1);
    }
    return out;
}

// Gives the stored length of the first chunk with this id. An absent chunk gives 0xFFFFFFFF rather
// than 0, because a chunk that is present but empty has length 0.
DWORD LengthOf(const std::string& bytes, const std::string& id)
{
    for (auto& [chunk, n] : ChunksOf(bytes)) {
        if (chunk == id)
            return n;
    }
    return 0xFFFFFFFF;
}

using IffWrite = DiskTest;

// Pins the layout by building the expected file without the writer, then reads the file back. Both
// halves matter: a round trip alone would pass if writer and reader shared the same mistake.
TEST_F(IffWrite, WritesAMinimalDataFileByteForByte)
{
    FilePtr f = MakePatchFile(1, 6, 0x1234);
    ASSERT_TRUE(DiskWrite(m_basics.get(), 0, Dir(), "patch.syx", f.get(), kTypeDataFile));

    // The offsets are those of the header's 32-bit fields: 42 data length, 50 patch count, 54
    // stride and 180 logical bytes. One patch of 6 bytes makes the data length 1 * 6 = 6.
    std::string shdr = SynthBytes({{42, 6}, {50, 1}, {54, 6}, {180, 6}});
    shdr.replace(0, 4, "Acme");
    shdr.replace(16, 6, "Tone 1");
    // MakePatchFile sets this byte too. With another value the reader could set it, and the
    // comparison of the two headers after reading would no longer be one of equal bytes.
    shdr[191] = 15;
    shdr[198] = 0x12;  // instrument id, big-endian
    shdr[199] = 0x34;
    std::string expected = Form("SYN9", DiskBytes()
                                            .Chunk("CHNL", std::string(4, '\0'))
                                            .Chunk("SHDR", shdr)
                                            .Chunk("BODY", "\x01\x02\x03\x04\x05\x06")
                                            .str());
    EXPECT_EQ(Read("patch.syx"), expected);
    // The record itself stays in host order.
    EXPECT_EQ(+f->m_pShdr->m_dataLength, 6u);
    // MakePatchFile stores the id in the header alone, so the record's own copy of it was filled
    // in on the way through DiskWrite.
    EXPECT_EQ(+f->m_instrumentId, 0x1234u);

    FilePtr back = NewFile();
    ASSERT_TRUE(DiskRead(m_basics.get(), 0, "patch.syx", Dir(), "", back.get()));
    EXPECT_EQ(Part(back->m_pShdr, back->m_shdrLen), Part(f->m_pShdr, f->m_shdrLen));
    EXPECT_EQ(Part(back->m_pBody, back->m_bodyLen), Part(f->m_pBody, f->m_bodyLen));
    // The written form has no FILE chunk, so the name comes from the one passed to DiskRead and is
    // kept in a part of 256 bytes.
    EXPECT_STREQ(back->m_pFile, "patch.syx");
    EXPECT_EQ(back->m_fileLen, 256u);
    EXPECT_EQ(back->m_pXtra, nullptr);  // a single file read on its own gets no completion
    EXPECT_EQ(back->m_pName, nullptr);
    // The working length equals the form's stored length, which is the whole file less the 8 bytes
    // of id and length.
    EXPECT_EQ(back->m_workLen, expected.size() - 8);
}

// Runs the same record through different SaveAsV5 values. In these rows 2, 5 and 9 give a digit
// one lower than the value, 1 and 11 give SYTH, and 0, 10 and a missing key give SYN9. The last
// row repeats 5 for a member and gets BANK, so there the setting does not decide the type.
TEST_F(IffWrite, ChoosesTheFormTypeFromTheSettings)
{
    const std::string ini = Path("VT.ini");
    struct Case {
        const char* value;  // null: no key
        bool member;
        const char* type;
    } cases[] = {
        {nullptr, false, "SYN9"}, {"0", false, "SYN9"}, {"10", false, "SYN9"},
        {"2", false, "SYN1"},     {"5", false, "SYN4"}, {"9", false, "SYN8"},
        {"1", false, "SYTH"},     {"11", false, "SYTH"}, {"5", true, "BANK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "none");
        // A null value removes the key, which is how the first row gets a settings file without
        // it. The write must come before DiskWrite, which picks the type from this setting.
        WritePrivateProfileString("Tonevault", "SaveAsV5", c.value, ini.c_str());
        FilePtr f = MakePatchFile();
        ASSERT_TRUE(DiskWrite(m_basics.get(), c.member, Dir(), "t.syx", f.get(), kTypeDataFile));
        EXPECT_EQ(Read("t.syx").substr(8, 4), c.type);
        // The channel chunk also depends on the member flag: 8 bytes in a member, 4 in a single
        // file.
        EXPECT_EQ(LengthOf(Read("t.syx"), "CHNL"), c.member ? 8u : 4u);
    }
}

// Writes one record twice. The first pass has parts that are allocated but mostly blank, the
// second fills in just enough to make three of them appear or grow, so each difference can be
// traced to one assignment.
TEST_F(IffWrite, WritesPartsOnlyWhenTheyHoldSomething)
{
    FilePtr f = MakePatchFile();
    AllocChunk(&f->m_pComm, &f->m_commLen, 256);
    AllocChunk(&f->m_pAuth, &f->m_authLen, 256);
    AllocChunk(&f->m_pMpin, &f->m_mpinLen, 256);
    AllocChunk(&f->m_pMpot, &f->m_mpotLen, 256);
    AllocChunk(&f->m_pMpby, &f->m_mpbyLen, 256);
    AllocChunk(&f->m_pXtra, &f->m_xtraLen, sizeof(DFXtra));
    AllocChunk(&f->m_pFile, &f->m_fileLen, 256);
    std::strcpy(f->m_pMpot, "Port A");
    // The text is there from the start, but m_patchBayBits is still 0. That keeps MPBY out of the
    // first file; the second sets a bit and gets "Bay" with its zero, 4 bytes.
    std::strcpy(f->m_pMpby, "Bay");
    ASSERT_TRUE(DiskWrite(m_basics.get(), 0, Dir(), "a.syx", f.get(), kTypeDataFile));
    std::string a = Read("a.syx");
    EXPECT_EQ(LengthOf(a, "COMM"), 0xFFFFFFFFu);  // all zeros
    EXPECT_EQ(LengthOf(a, "AUTH"), 0xFFFFFFFFu);
    EXPECT_EQ(LengthOf(a, "MPIN"), 0xFFFFFFFFu);  // empty text
    EXPECT_EQ(LengthOf(a, "MPOT"), 8u);           // "Port A", its zero and a pad byte
    EXPECT_EQ(LengthOf(a, "MPBY"), 0xFFFFFFFFu);  // no patch bay in use
    EXPECT_EQ(LengthOf(a, "XTRA"), 96u);          // no child names
    // The part was allocated blank, so the name in the file is the one given to DiskWrite.
    EXPECT_EQ(LengthOf(a, "FILE"), 6u);           // "a.syx" and its zero
    EXPECT_EQ(ChunksOf(a).back().first, "BODY");

    // The byte stands after 200 zeros, where a test of the text alone would find the part empty.
    // It still brings the chunk back, at its full 256 bytes.
    f->m_pComm[200] = 'x';
    f->m_pShdr->m_patchBayBits = 1;
    // A single name among the child names is enough to have the extension written whole instead of
    // its first 96 bytes.
    std::strcpy(f->m_pXtra->m_childNamesMore[10], "Child");
    ASSERT_TRUE(DiskWrite(m_basics.get(), 0, Dir(), "b.syx", f.get(), kTypeDataFile));
    std::string b = Read("b.syx");
    EXPECT_EQ(LengthOf(b, "COMM"), 256u);
    EXPECT_EQ(LengthOf(b, "MPBY"), 4u);
    EXPECT_EQ(LengthOf(b, "XTRA"), sizeof(DFXtra));
}

// Gives each part its own text, writes them all and compares them byte for byte. The lengths are
// ones the reader leaves alone: the names, for example, take 33 bytes for each of the two patches,
// 66 in all.
TEST_F(IffWrite, ReadsBackEveryPart)
{
    FilePtr f = MakePatchFile(2, 8);
    // The generic first parameter lets one lambda serve parts of different pointer types; SetPart
    // deduces the type from it.
    auto fill = [](auto** part, DWORD* length, DWORD n, const char* text) {
        SetPart(part, length, n, text);
    };
    fill(&f->m_pComm, &f->m_commLen, 512, "notes");
    fill(&f->m_pFind, &f->m_findLen, 256, "Bass");
    fill(&f->m_pName, &f->m_nameLen, 66, "One");
    fill(&f->m_pTran, &f->m_tranLen, 10, "tx");
    fill(&f->m_pRecv, &f->m_recvLen, 12, "rx");
    fill(&f->m_pAudi, &f->m_audiLen, 2, "au");
    fill(&f->m_pBdef, &f->m_bdefLen, 2, "\x02");
    fill(&f->m_pTdef, &f->m_tdefLen, 2, "\x01");
    fill(&f->m_pLnam, &f->m_lnamLen, 512, "Long name");
    fill(&f->m_pMpin, &f->m_mpinLen, 256, "In 1");
    AllocChunk(&f->m_pXtra, &f->m_xtraLen, sizeof(DFXtra));
    f->m_pXtra->m_winWidth = 640;
    // Four different bytes, so that a swapped or shifted byte order would show in the comparison.
    f->m_pXtra->m_parent = 0x01020304;
    f->m_pXtra->m_childValues[127] = 77;
    // Without a child name the extension would be written cut to its head, and the last child
    // value set above would be lost.
    std::strcpy(f->m_pXtra->m_childNames[0], "Kid");
    ASSERT_TRUE(DiskWrite(m_basics.get(), 1, Dir(), "all.syx", f.get(), kTypeDataFile));
    // Read without a services object: no completion adds to what the file holds.
    FilePtr back = NewFile();
    HANDLE in = nullptr;
    // DiskOpenRead is given a bare name, so the folder has to be set first. The later call with
    // null and 0 ends this setting, which would otherwise outlast the test.
    DiskDirectoryFix(Dir(), 1);
    ASSERT_EQ(DiskOpenRead("all.syx", &in), 0);
    // The filter has to match the tags written above. With a word they do not hold, the form would
    // be passed over instead of read.
    ASSERT_EQ(DiskReadForm(nullptr, in, back.get(), true, "Bass", 0, 0), 0);
    DiskClose(in);
    DiskDirectoryFix(nullptr, 0);
    EXPECT_EQ(+back->m_instrumentId, 0x1234u);
    EXPECT_EQ(Part(back->m_pComm, back->m_commLen), Part(f->m_pComm, f->m_commLen));
    EXPECT_EQ(Part(back->m_pFind, back->m_findLen), Part(f->m_pFind, f->m_findLen));
    EXPECT_EQ(Part(back->m_pName, back->m_nameLen), Part(f->m_pName, f->m_nameLen));
    EXPECT_EQ(Part(back->m_pTran, back->m_tranLen), Part(f->m_pTran, f->m_tranLen));
    EXPECT_EQ(Part(back->m_pRecv, back->m_recvLen), Part(f->m_pRecv, f->m_recvLen));
    EXPECT_EQ(Part(back->m_pAudi, back->m_audiLen), Part(f->m_pAudi, f->m_audiLen));
    EXPECT_EQ(Part(back->m_pBdef, back->m_bdefLen), Part(f->m_pBdef, f->m_bdefLen));
    EXPECT_EQ(Part(back->m_pTdef, back->m_tdefLen), Part(f->m_pTdef, f->m_tdefLen));
    EXPECT_EQ(Part(back->m_pLnam, back->m_lnamLen), Part(f->m_pLnam, f->m_lnamLen));
    EXPECT_EQ(Part(back->m_pMpin, back->m_mpinLen), Part(f->m_pMpin, f->m_mpinLen));
    EXPECT_EQ(Part(back->m_pXtra, back->m_xtraLen), Part(f->m_pXtra, f->m_xtraLen));
    EXPECT_EQ(Part(back->m_pBody, back->m_bodyLen), Part(f->m_pBody, f->m_bodyLen));
}

using IffRead = DiskTest;

// A file read whole keeps its parts where they lie in its bytes: a form read a second time from
// the same open file gives a record of its own, which the first one's changes never reach, and
// each record goes on its own after the file is closed.
TEST_F(IffRead, AFormReadTwiceFromOneFileGivesTwoRecordsOfTheirOwn)
{
    FilePtr f = MakePatchFile(1, 64);
    std::memset(f->m_pBody, 0x5A, f->m_bodyLen);
    // One patch needs 33 bytes for its name; 34 keeps the length even.
    SetPart(&f->m_pName, &f->m_nameLen, 34, "Twice");
    SetPart(&f->m_pFind, &f->m_findLen, 128, "Bass");
    ASSERT_TRUE(DiskWrite(m_basics.get(), 1, Dir(), "twice.syx", f.get(), kTypeDataFile));
    FilePtr first = NewFile();
    FilePtr second = NewFile();
    HANDLE in = nullptr;
    DiskDirectoryFix(Dir(), 1);
    ASSERT_EQ(DiskOpenRead("twice.syx", &in), 0);
    ASSERT_EQ(DiskReadForm(nullptr, in, first.get(), true, nullptr, 0, 0), 0);
    // The first read leaves the position behind the form, so the file must be wound back before
    // the same form can be read again.
    ASSERT_EQ(DiskSeek(in, 0, 0), 0);
    ASSERT_EQ(DiskReadForm(nullptr, in, second.get(), true, nullptr, 0, 0), 0);
    DiskClose(in);
    DiskDirectoryFix(nullptr, 0);
    // The first record is wiped and then released, both after the file is closed. The comparisons
    // below therefore fail if the second record shares a part with the first, or if it still needs
    // the open file.
    std::memset(first->m_pBody, 0, first->m_bodyLen);
    std::memset(first->m_pName, 0, first->m_nameLen);
    std::memset(first->m_pFind, 0, first->m_findLen);
    first->m_pShdr->m_instrumentId = 1;
    first.reset();
    EXPECT_EQ(Part(second->m_pBody, second->m_bodyLen), Part(f->m_pBody, f->m_bodyLen));
    EXPECT_EQ(Part(second->m_pName, second->m_nameLen), Part(f->m_pName, f->m_nameLen));
    EXPECT_EQ(Part(second->m_pFind, second->m_findLen), Part(f->m_pFind, f->m_findLen));
    EXPECT_EQ(second->m_pShdr->m_instrumentId, f->m_pShdr->m_instrumentId);
}

// Each row of the table is a complete file with one peculiarity. The reader must either repair it,
// which the row's check looks at, or refuse it with the message that belongs to the row's code.
TEST_F(IffRead, RepairsOrRefusesWhatItReads)
{
    // Four patches with a stride of 2, so the 8 bytes of the body are exactly 4 * 2. Rows that use
    // this header and body are odd in nothing but the part they are about.
    const std::string shdr = SynthBytes({{50, 4}, {54, 2}, {180, 2}});
    const std::string body = "\x11\x22\x33\x44\x55\x66\x77\x88";
    std::string names;
    // Names in slots of 16 bytes give 4 * 16 = 64 bytes, less than the 4 * 33 = 132 that the
    // reader wants for four patches.
    for (const char* n : {"Alpha", "Beta", "Gamma", "Delta"})
        names += std::string(n) + std::string(16 - std::strlen(n), '\0');
    // The fields add up to 4 + 6 * 2 + 80 = 96 bytes, the length the writer uses for an extension
    // without child names.
    const std::string xtra = DiskBytes()
                                 .BE32(0)
                                 .BE16(2500)  // left: past 2000
                                 .BE16(100)   // top
                                 .BE16(3000)  // width: past 2000
                                 .BE16(500)   // height
                                 .BE16(0)
                                 .BE16(2001)  // bank layout: past 2000
                                 .Zeros(80)
                                 .str();
    using Check = std::function<void(const DataFile&)>;
    // Among the refused rows, the sizes are off by little. A form of 20 bytes leaves 20 - 4 - 8 =
    // 8 for the body, which claims 9; a form of 10 leaves 6 after its type, too few for a chunk
    // header of 8.
    struct Case {
        const char* name;
        std::string bytes;
        short asMember;
        const char* filter;
        int code;  // 0 success, else the report that names the code
        Check check;
    } cases[] = {
        {"an unknown chunk of odd length is skipped with its pad byte",
         Form("SYN9", DiskBytes().Chunk("SHDR", shdr).Chunk("ZZZZ", "abcde").Chunk("BODY", body).str()),
         0, "", 0,
         [&](const DataFile& d) { EXPECT_EQ(Part(d.m_pBody, d.m_bodyLen), body); }},
        {"a NAME part shorter than the patch count is rebuilt",
         Form("SYN9", DiskBytes().Chunk("SHDR", shdr).Chunk("NAME", names).Chunk("BODY", body).str()),
         0, "", 0,
         [](const DataFile& d) {
             // The rebuilt slots are 33 bytes wide, so the second name starts at 33 and the fourth
             // at 3 * 33 = 99. The length is asserted first because the offsets below are valid
             // only within it.
             ASSERT_EQ(d.m_nameLen, 132u);
             EXPECT_STREQ(d.m_pName, "Alpha");
             EXPECT_STREQ(d.m_pName + 33, "Beta");
             EXPECT_STREQ(d.m_pName + 99, "Delta");
         }},
        {"out-of-range window values of the extension are corrected",
         Form("SYN9", DiskBytes().Chunk("SHDR", shdr).Chunk("XTRA", xtra).Chunk("BODY", body).str()),
         0, "", 0,
         [](const DataFile& d) {
             // Values past 2000 are replaced by fixed ones, 2500 by 20, 3000 by 400 and 2001 by
             // 40, while the 100 and 500 within range stay as they are.
             ASSERT_EQ(d.m_xtraLen, kXtraHeadSize);
             EXPECT_EQ(d.m_pXtra->m_winLeft, 20);
             EXPECT_EQ(d.m_pXtra->m_winTop, 100);
             EXPECT_EQ(d.m_pXtra->m_winWidth, 400);
             EXPECT_EQ(d.m_pXtra->m_winHeight, 500);
             EXPECT_EQ(d.m_pXtra->m_bankLayout, 40);
         }},
        {"a short extension is kept as its zero-filled head until the whole is asked for",
         Form("SYN9", DiskBytes()
                          .Chunk("SHDR", shdr)
                          .Chunk("XTRA", DiskBytes().BE32(7).Zeros(50).BE16(0x0102).BE16(0x0304).str())
                          .Chunk("BODY", body)
                          .str()),
         0, "", 0,
         [](const DataFile& d) {
             ASSERT_EQ(d.m_xtraLen, kXtraHeadSize);
             EXPECT_EQ(GetXtraHead(&d)->m_saveTime, 7u);
             EXPECT_EQ(GetXtraHead(&d)->m_instance, 0);  // past the bytes the file held
             // Peeking does not extend the part: it gives null while just the head is held.
             // GetXtra below is the call that enlarges it, so this check has to come before that
             // one.
             EXPECT_EQ(PeekWholeXtra(&d), nullptr);
             const DFXtra* x = GetXtra(&d);
             ASSERT_NE(x, nullptr);
             EXPECT_EQ(d.m_xtraLen, sizeof(DFXtra));
             EXPECT_EQ(x->m_saveTime, 7u);
             EXPECT_EQ(x->m_legacy54, 0x0102);
             // The chunk holds 4 + 50 + 2 + 2 = 58 bytes, and this field starts at 56. Its upper
             // half is read from the file as 0x0304 and its lower half is filled with zeros.
             EXPECT_EQ(x->m_parent, 0x03040000u);
             EXPECT_EQ(x->m_childValues[0], 0u);
             EXPECT_EQ(x->m_childNamesMore[95][31], 0);
         }},
        {"a short header is extended and its setup byte set",
         Form("SYN9", DiskBytes().Chunk("SHDR", shdr.substr(0, 100)).Chunk("BODY", body).str()), 0,
         "", 0,
         [](const DataFile& d) {
             // The cut at 100 keeps the patch count at 50 and the stride at 54, but loses the
             // logical bytes at 180 and the setup byte at 191, which the reader then has to
             // supply.
             ASSERT_EQ(d.m_shdrLen, sizeof(Synth));
             EXPECT_EQ(+d.m_pShdr->m_patchCount, 4u);
             EXPECT_EQ(+d.m_pShdr->m_paramCount, 2u);  // cut off, so the stride
             EXPECT_EQ(+d.m_pShdr->m_setup191, 15);
         }},
        {"logical bytes default to the stride",
         Form("SYN9", DiskBytes().Chunk("SHDR", SynthBytes({{54, 9}})).Chunk("BODY", body).str()), 0,
         "", 0, [](const DataFile& d) { EXPECT_EQ(+d.m_pShdr->m_paramCount, 9u); }},
        {"short tags are extended and the filter finds them",
         Form("SYN9",
              DiskBytes().Chunk("SHDR", shdr).Chunk("FIND", std::string("Warm Pad1234567890", 18)).Chunk("BODY", body).str()),
         0, "Pad", 0,
         [](const DataFile& d) {
             // The 18 tag bytes are extended to 128, and the text is ended after 15 characters, so
             // the last three digits are gone. The filter word lies before that point and is
             // found.
             ASSERT_EQ(d.m_findLen, 128u);
             EXPECT_STREQ(d.m_pFind, "Warm Pad1234567");
         }},
        {"a filter the tags do not hold passes the file over",
         Form("SYN9", DiskBytes().Chunk("SHDR", shdr).Chunk("FIND", "Bass").Chunk("BODY", body).str()),
         0, "Lead", kDiskFiltered, nullptr},
        {"a member of the wrong form type", Form("SYN9", DiskBytes().Chunk("BODY", body).str()), 1,
         "", kDiskNotBankOrPatch, nullptr},
        {"a single file of the member type", Form("BANK", DiskBytes().Chunk("BODY", body).str()), 0,
         "", kDiskNotDriver, nullptr},
        {"a list", List("KLLB", ""), 0, "", kDiskNotBankOrPatch, nullptr},
        {"no form at all", "JUNK and more", 0, "", kDiskNotSysEx, nullptr},
        {"a chunk longer than its form",
         DiskBytes().Id("FORM").BE32(20).Id("SYN9").Id("BODY").BE32(9).Raw("12345678").str(), 0, "",
         kDiskReadError, nullptr},
        {"a form longer than the file",
         DiskBytes().Id("FORM").BE32(400).Id("SYN9").Chunk("BODY", body).str(), 0, "",
         kDiskReadError, nullptr},
        {"a header describing more patches than any instrument holds",
         Form("SYN9", DiskBytes().Chunk("SHDR", SynthBytes({{50, 0x40000000}})).Chunk("BODY", body).str()),
         0, "", kDiskReadError, nullptr},
        {"an empty header", Form("SYN9", DiskBytes().Chunk("SHDR", "").Chunk("BODY", body).str()), 0,
         "", kDiskReadError, nullptr},
        {"a chunk header cut by the form's end",
         DiskBytes().Id("FORM").BE32(10).Id("SYN9").Raw("BODY\0\0\0\0").str(), 0, "",
         kDiskReadError, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A recorder for each row keeps its count apart from the messages of the rows before it.
        tvtest::AlertRecorder alerts;
        Write("in.syx", c.bytes);
        FilePtr f = NewFile();
        bool ok = DiskRead(m_basics.get(), c.asMember, "in.syx", Dir(), c.filter, f.get());
        EXPECT_EQ(ok, c.code == 0);
        // The check looks into parts that exist only after a successful read, so it is skipped
        // when the read fails; the expectation above has already reported that.
        if (c.check && ok)
            c.check(*f);
        // A file passed over by the filter also makes DiskRead return false, but it is no error
        // and must not bring up a message.
        if (c.code == 0 || c.code == kDiskFiltered) {
            EXPECT_TRUE(alerts.Alerts().empty());
        } else {
            EXPECT_EQ(alerts.CountShowing(DiskErrorText(c.code)), 1);
            EXPECT_EQ(f->m_pBody, nullptr);  // nothing half-read is kept
        }
    }
}

// Cuts a valid file at many places, from nothing at all to just short of the whole. Each cut must
// fail with exactly one message, wherever in a header or a body it falls.
TEST_F(IffRead, ReportsACutFileAsAReadErrorAtEveryLength)
{
    FilePtr f = MakePatchFile();
    AllocChunk(&f->m_pXtra, &f->m_xtraLen, sizeof(DFXtra));
    // The child name makes the writer store the whole extension, so the cuts also fall inside a
    // long chunk.
    std::strcpy(f->m_pXtra->m_childNames[3], "x");
    ASSERT_TRUE(DiskWrite(m_basics.get(), 1, Dir(), "whole.syx", f.get(), kTypeDataFile));
    const std::string whole = Read("whole.syx");
    // Goes byte by byte through the first 64 bytes, where the form header and the first chunks
    // begin, then in steps of 97 to keep the number of reads small. The full length is left out
    // because that file would be read successfully.
    for (size_t cut = 0; cut < whole.size(); cut += (cut < 64 ? 1 : 97)) {
        SCOPED_TRACE(cut);
        tvtest::AlertRecorder alerts;
        Write("cut.syx", whole.substr(0, cut));
        FilePtr back = NewFile();
        EXPECT_FALSE(DiskRead(m_basics.get(), 1, "cut.syx", Dir(), "", back.get()));
        EXPECT_EQ(alerts.CountShowing("File read error."), 1);
    }
}

// In this layout the ids are stored backwards as well, MROF for FORM and RDHS for SHDR, and the
// lengths are little-endian. The reader must turn the shorter header into the present one and
// leave the body bytes in their order.
TEST_F(IffRead, ReadsTheOlderLittleEndianLayout)
{
    // The old header: names at 0 and 16, then data length, header size, patch count and stride
    // from 44, little-endian as written.
    std::string old(142, '\0');
    old.replace(0, 4, "Acme");
    old.replace(16, 5, "Old 1");
    auto le32 = [&](int at, DWORD v) {
        for (int i = 0; i < 4; ++i)
            old[at + i] = static_cast<char>(v >> (8 * i));
    };
    // Two patches of 4 bytes give the data length of 8. The header size at 48 stays zero.
    le32(44, 8);    // data length
    le32(52, 2);    // patches
    le32(56, 4);    // stride
    old[140] = 1;   // names in the NAME part
    std::string chunks = DiskBytes()
                             .Id("RDHS").LE32(static_cast<DWORD>(old.size())).Raw(old)
                             .Id("YDOB").LE32(8).Raw("ABCDEFGH")
                             .Id("ARTX").LE32(4).BE32(0x01020304)  // still big-endian
                             .str();
    Write("old.syx",
          DiskBytes().Id("MROF").LE32(static_cast<DWORD>(chunks.size() + 4)).Id("9NYS").Raw(chunks).str());
    FilePtr f = NewFile();
    ASSERT_TRUE(DiskRead(m_basics.get(), 0, "old.syx", Dir(), "", f.get()));
    const Synth* s = GetSynth(f.get());
    ASSERT_TRUE(s);
    EXPECT_STREQ(s->m_make, "Acme");
    EXPECT_STREQ(s->m_model, "Old 1");
    EXPECT_EQ(+s->m_dataLength, 8u);
    EXPECT_EQ(+s->m_patchCount, 2u);
    EXPECT_EQ(+s->m_patchStride, 4u);
    // The fields set in the old header include no logical bytes, so the reader takes the stride
    // here, as it does for a header that was cut short.
    EXPECT_EQ(+s->m_paramCount, 4u);
    EXPECT_EQ(+s->m_namesInNamePart, 1);
    EXPECT_EQ(+s->m_setup191, 15);
    EXPECT_EQ(Part(f->m_pBody, f->m_bodyLen), "ABCDEFGH");
    // This chunk's content is big-endian even here, so swapping it along with its length would
    // give 0x04030201.
    EXPECT_EQ(f->m_pXtra->m_saveTime, 0x01020304u);
}

// Reads files that are kept with the tests rather than written by DiskWrite, one in each byte
// order. A change made to writer and reader alike would pass the round trips but fail here.
TEST_F(IffRead, ReadsTheHandMadeFixtures)
{
    const std::string dir = std::string(TV_FIXTURE_DIR) + "/disk";
    FilePtr patch = NewFile();
    ASSERT_TRUE(DiskRead(m_basics.get(), 0, "patch.syn9", dir.c_str(), "", patch.get()));
    EXPECT_STREQ(patch->m_pShdr->m_make, "Acme");
    EXPECT_EQ(+patch->m_pShdr->m_instrumentId, 0x0102);
    EXPECT_STREQ(patch->m_pComm, "notes");
    EXPECT_EQ(Part(patch->m_pBody, patch->m_bodyLen), "\x10\x20\x30\x40");
    FilePtr old = NewFile();
    ASSERT_TRUE(DiskRead(m_basics.get(), 0, "little.syn9", dir.c_str(), "", old.get()));
    EXPECT_STREQ(old->m_pShdr->m_model, "Old 1");
    EXPECT_EQ(+old->m_pShdr->m_dataLength, 4u);
    EXPECT_EQ(Part(old->m_pBody, old->m_bodyLen), "\x01\x02\x03\x04");
}

// A record with its link flag set is written as a form of link chunks alone, without header,
// channel or body.
TEST_F(IffRead, WritesAndReadsLinkForms)
{
    FilePtr link = NewFile();
    std::strcpy(link->m_linkDir, "/x/y");
    std::strcpy(link->m_linkFile, "b.syx");
    link->m_linkPatch = 3;
    link->m_linkFlag = 1;
    ASSERT_TRUE(DiskWrite(m_basics.get(), 1, Dir(), "link", link.get(), kTypeDataFile));
    // The folder's 4 characters and zero make 5 bytes, and the pad byte is counted in the stored
    // length of 6. The file name reaches 6 by itself. The lengths passed to std::string are needed
    // because the literals contain zero bytes.
    EXPECT_EQ(Read("link"), Form("BANK", DiskBytes()
                                             .Chunk("XDIR", std::string("/x/y\0\0", 6))
                                             .Chunk("XFIL", std::string("b.syx\0", 6))
                                             .Chunk("XBNK", std::string("\0\3", 2))
                                             .str()));
    FilePtr back = NewFile();
    ASSERT_TRUE(DiskRead(m_basics.get(), 1, "link", Dir(), "", back.get()));
    // No chunk stores the flag itself; the reader sets it on finding a link form.
    EXPECT_EQ(back->m_linkFlag, 1);
    EXPECT_EQ(back->m_linkPatch, 3);
    EXPECT_STREQ(back->m_linkDir, "/x/y");
    EXPECT_STREQ(back->m_linkFile, "b.syx");
}

using IffLinks = DiskTest;

// When a link's file is not where the link says, its folder is looked for below the data folder,
// and a hit changes the link. A failed search must leave the link's folder as it was.
TEST_F(IffLinks, FindsAMovedLinkInTheDataFolder)
{
    const std::string data = VTBasics::DataPath;
    std::filesystem::create_directories(data + "/Roland");
    std::filesystem::create_directories(data + "/Korg");
    std::filesystem::create_directories(data + "/place/Yamaha");
    tvtest::WriteFileBytes(data + "/Roland/r.syx", "r");
    tvtest::WriteFileBytes(data + "/Korg/k.syx", "k");
    tvtest::WriteFileBytes(data + "/place/Yamaha/y.syx", "y");
    tvtest::WriteFileBytes(Path("here.syx"), "h");
    // Supplies a folder name through the header. In the second row the link's own path names no
    // folder that exists below the data folder, so the file can be found through this header
    // alone.
    Synth roland{};
    std::strcpy(roland.m_folder, "Roland");
    struct Case {
        const char* dir;
        const char* file;
        const Synth* synth;
        bool found;
        std::string newDir;  // where the link points afterwards
    } cases[] = {
        {Dir(), "here.syx", nullptr, true, m_dir},
        {"/gone/away", "r.syx", &roland, true, data + "/Roland"},
        {"C:\\Old\\Korg", "k.syx", nullptr, true, data + "/Korg"},
        {"Disk:place:Yamaha", "y.syx", nullptr, true, data + "/place/Yamaha"},
        {"/gone/Roland", "missing.syx", &roland, false, "/gone/Roland"},
        // Only plain names lead into the data folder.
        {"/gone/Korg/..", "k.syx", nullptr, false, "/gone/Korg/.."},
        {"/gone/Korg", "../Korg/k.syx", nullptr, false, "/gone/Korg"},
    };
    // Backslashes and colons count as separators too, and the colon row keeps its last two folder
    // names. The final row is refused although its joined path would reach an existing file: the
    // name must not contain a path.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dir) + " " + c.file);
        FilePtr link = NewFile();
        std::strcpy(link->m_linkDir, c.dir);
        std::strcpy(link->m_linkFile, c.file);
        link->m_linkFlag = 1;
        EXPECT_EQ(VerifyOrUpdateXFile(m_basics.get(), c.synth, link.get()), c.found);
        EXPECT_EQ(std::string(link->m_linkDir), c.newDir);
    }
}

using IffLibrary = DiskTest;

// The members carry no header of their own; the one they share is stored once, in a PROP at the
// start of the list.
TEST_F(IffLibrary, WritesAndReadsMembersSharingOneHeader)
{
    FilePtr shared = MakePatchFile(1, 4);
    FilePtr a = NewFile(), b = NewFile();
    AllocChunk(&a->m_pBody, &a->m_bodyLen, 4, "AAAA");
    AllocChunk(&b->m_pBody, &b->m_bodyLen, 4, "BBBB");
    SetPart(&b->m_pName, &b->m_nameLen, 34, "Second");
    // release hands the records over to the list, and FreeAll later frees them together with the
    // entries. Keeping them in their FilePtr as well would free them twice.
    VTDataList* members = MakeList({a.release(), b.release()});
    ASSERT_TRUE(DiskLibraryWrite(m_basics.get(), 0, Dir(), "lib.kllb", members, shared.get()));
    FreeAll(members);

    std::string bytes = Read("lib.kllb");
    EXPECT_EQ(bytes.substr(0, 4), "LIST");
    EXPECT_EQ(bytes.substr(4, 4), DiskBytes().BE32(static_cast<DWORD>(bytes.size() - 8)).str());
    // The list's type stands at offset 8 and the id of its first member at 12, so these 8 bytes
    // show that the shared part comes before the members.
    EXPECT_EQ(bytes.substr(8, 8), "KLLBPROP");

    FilePtr sharedBack = NewFile();
    VTDataList* list = nullptr;
    ASSERT_TRUE(DiskLibraryRead(m_basics.get(), 0, Dir(), "lib.kllb", &list, sharedBack.get()));
    auto entries = Entries(list);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(Part(entries[0]->m_pDataFile->m_pBody, 4), "AAAA");
    EXPECT_EQ(Part(entries[1]->m_pDataFile->m_pBody, 4), "BBBB");
    EXPECT_STREQ(entries[1]->m_pDataFile->m_pName, "Second");
    // Members and the shared form are completed with a new extension.
    ASSERT_TRUE(entries[0]->m_pDataFile->m_pXtra);
    EXPECT_EQ(entries[0]->m_pDataFile->m_pXtra->m_createdByReader, 1);
    EXPECT_EQ(sharedBack->m_xtraLen, kXtraHeadSize);  // the whole comes when it is asked for
    EXPECT_EQ(+sharedBack->m_pShdr->m_instrumentId, 0x1234);
    FreeAll(list);
}

// Follows a link both ways: reading the library fetches the patch from the bank file, and writing
// the library puts a changed patch back there.
TEST_F(IffLibrary, LoadsALinkedPatchOfABankFile)
{
    // The bank: three patches of four bytes.
    FilePtr bank = MakePatchFile(3, 4);
    std::memcpy(bank->m_pBody, "111122223333", 12);
    SetPart(&bank->m_pComm, &bank->m_commLen, 256, "bank notes");
    ASSERT_TRUE(DiskWrite(m_basics.get(), 1, Dir(), "bank.syx", bank.get(), kTypeDataFile));

    FilePtr shared = MakePatchFile(1, 4);
    FilePtr linked = NewFile(), missing = NewFile(), plain = NewFile();
    for (DataFile* l : {linked.get(), missing.get()}) {
        std::strcpy(l->m_linkDir, Dir());
        l->m_linkFlag = 1;
        // Patches are counted from 1. With 4 bytes each, patch 2 starts at (2 - 1) * 4 = 4, which
        // is the "2222" of the bank.
        l->m_linkPatch = 2;
    }
    std::strcpy(linked->m_linkFile, "bank.syx");
    std::strcpy(missing->m_linkFile, "nowhere.syx");
    AllocChunk(&plain->m_pBody, &plain->m_bodyLen, 4, "PPPP");
    // The broken link stands between two good members, so the test also shows that dropping it
    // does not end the list or lose the member after it.
    VTDataList* members = MakeList({linked.release(), missing.release(), plain.release()});
    ASSERT_TRUE(DiskLibraryWrite(m_basics.get(), 0, Dir(), "lib.kllb", members, shared.get()));
    FreeAll(members);

    FilePtr sharedBack = NewFile();
    VTDataList* list = nullptr;
    ASSERT_TRUE(DiskLibraryRead(m_basics.get(), 0, Dir(), "lib.kllb", &list, sharedBack.get()));
    auto entries = Entries(list);
    ASSERT_EQ(entries.size(), 2u);  // the missing link is left out
    DataFile* member = entries[0]->m_pDataFile;
    EXPECT_EQ(member->m_linkFlag, 1);
    EXPECT_EQ(Part(member->m_pBody, 4), "2222");
    EXPECT_STREQ(member->m_pComm, "bank notes");
    EXPECT_EQ(Part(entries[1]->m_pDataFile->m_pBody, 4), "PPPP");

    // An edit of the linked patch goes back into its place in the bank file.
    std::memcpy(member->m_pBody, "XXXX", 4);
    // Marks the entry as edited, so that writing the library also updates the bank file. The
    // writer clears the mark once that is done.
    entries[0]->m_linkChanged = 1;
    ASSERT_TRUE(DiskLibraryWrite(m_basics.get(), 0, Dir(), "lib.kllb", list, sharedBack.get()));
    EXPECT_EQ(entries[0]->m_linkChanged, 0);
    FilePtr bankBack = NewFile();
    ASSERT_TRUE(DiskRead(m_basics.get(), 1, "bank.syx", Dir(), "", bankBack.get()));
    // Bytes 4 to 7 alone have changed; the patches on either side must come through untouched.
    EXPECT_EQ(Part(bankBack->m_pBody, 12), "1111XXXX3333");
    FreeAll(list);
}

// Covers a single data file, a list of another type, a file too short for even one id of 4 bytes,
// and a name that does not exist. Each has a message of its own.
TEST_F(IffLibrary, RefusesWhatIsNoLibrary)
{
    FilePtr f = MakePatchFile();
    ASSERT_TRUE(DiskWrite(m_basics.get(), 0, Dir(), "single.syx", f.get(), kTypeDataFile));
    Write("list.kldb", List("    ", ""));
    Write("cut.kllb", Read("single.syx").substr(0, 2));
    struct Case {
        const char* name;
        const char* text;
    } cases[] = {
        {"single.syx", "File looks like a Bank or Patch!\nPlease choose or drop a Library file."},
        {"list.kldb",
         "File looks like a Set, Library, or Collection!\nPlease choose or drop a Library file."},
        {"cut.kllb", "File read error."},
        {"none.kllb", "File not found."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tvtest::AlertRecorder alerts;
        FilePtr shared = NewFile();
        // A pointer that is not null to begin with, and is never followed. It shows that the
        // reader itself sets the list to null when it fails, so a caller can free the result
        // without checking.
        VTDataList* list = reinterpret_cast<VTDataList*>(1);
        EXPECT_FALSE(DiskLibraryRead(m_basics.get(), 0, Dir(), c.name, &list, shared.get()));
        EXPECT_EQ(list, nullptr);
        EXPECT_EQ(alerts.CountShowing(c.text), 1);
    }
}

}  // namespace
