// DataFile records: allocation, deep copies and release (checked by AddressSanitizer for leaks
// and lengths), new files from templates, header helpers, byte order and the old header layout.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/DataFile.h"
#include "core/Memory.h"
#include "helpers/CoreFixtures.h"

using coretest::FilePtr;
using coretest::MakeBank;
using coretest::MakeFile;

namespace {

using Bytes = std::vector<BYTE>;

// Fills every part a file can own, with odd requests where AllocChunk rounds them up.
FilePtr MakeFullFile()
{
    // Twelve patches of 10 bytes give 120 data bytes, and each bit set takes 2 bytes, so index 1
    // used below exists.
    FilePtr f = MakeBank(700, 12, 10, true);
    f->m_pShdr->m_namesInNamePart = 1;
    // Each byte holds its own index, from 0 to 119. The tests below rely on byte 0 being 0 and
    // byte 5 being 5.
    for (DWORD i = 0; i < f->m_bodyLen; ++i)
        f->m_pBody[i] = static_cast<BYTE>(i);
    AllocChunk(&f->m_pWork, &f->m_workLen, 5);
    // The temporary string lives until the end of the statement, which is long enough because
    // AllocChunk copies the contents.
    AllocChunk(&f->m_pComm, &f->m_commLen, 512, std::string(512, 'c').data());
    AllocChunk(&f->m_pFind, &f->m_findLen, 128);
    std::string name(33, ' ');
    name.replace(0, 7, "Strings");
    // The 33 bytes are rounded up to 34, far fewer than the 396 that twelve patches would take. A
    // copy must therefore follow the length of the part and not the patch count.
    AllocChunk(&f->m_pName, &f->m_nameLen, 33, name.data());
    // Nine bytes are the eight characters and the terminator; rounding makes the part 10 bytes
    // long.
    AllocChunk(&f->m_pFile, &f->m_fileLen, 9, "bank.syx");
    AllocChunk(&f->m_pTran, &f->m_tranLen, 3, "\x01\x02\x03");
    AllocChunk(&f->m_pRecv, &f->m_recvLen, 4);
    AllocChunk(&f->m_pAudi, &f->m_audiLen, 7);
    // This array and the one of lengths below belong together by index. A part added to one needs
    // its length at the same place in the other, and the loop's count of 9 has to follow.
    char* DataFile::*texts[] = {&DataFile::m_pAuth, &DataFile::m_pCprt, &DataFile::m_pSong,
                                &DataFile::m_pMscn, &DataFile::m_pBand, &DataFile::m_pLnam,
                                &DataFile::m_pMpin, &DataFile::m_pMpot, &DataFile::m_pMpby};
    DWORD DataFile::*lengths[] = {&DataFile::m_authLen, &DataFile::m_cprtLen, &DataFile::m_songLen,
                                  &DataFile::m_mscnLen, &DataFile::m_bandLen, &DataFile::m_lnamLen,
                                  &DataFile::m_mpinLen, &DataFile::m_mpotLen, &DataFile::m_mpbyLen};
    const std::string text(255, 't');
    for (int i = 0; i < 9; ++i)
        AllocChunk(&(f.get()->*texts[i]), &(f.get()->*lengths[i]), 255, text.data());
    // The marks sit in different bytes of the two sets, so a copy that mixed up BDEF and TDEF
    // would be noticed.
    f->m_pBdef[0] = 0x05;
    f->m_pTdef[1] = 0x02;
    std::strcpy(f->m_linkDir, "dir");
    f->m_linkPatch = 3;
    f->m_linkFlag = 1;
    return f;
}

TEST(DataFileMemory, DeepCopyOwnsEqualCopiesOfEveryPart)
{
    FilePtr source = MakeFullFile();
    FilePtr copy(AllocDataDup(source.get()));
    ASSERT_TRUE(copy);
    // The parts have different types, so each is reached through a pair of small functions, one
    // for its address and one for its length. None of the lambdas captures anything, which lets
    // them convert to plain function pointers.
    struct Part {
        const char* name;
        const void* (*pointer)(const DataFile*);
        DWORD (*length)(const DataFile*);
    } parts[] = {
        {"SHDR", [](const DataFile* f) -> const void* { return f->m_pShdr; },
         [](const DataFile* f) { return f->m_shdrLen; }},
        {"BODY", [](const DataFile* f) -> const void* { return f->m_pBody; },
         [](const DataFile* f) { return f->m_bodyLen; }},
        {"COMM", [](const DataFile* f) -> const void* { return f->m_pComm; },
         [](const DataFile* f) { return f->m_commLen; }},
        {"NAME", [](const DataFile* f) -> const void* { return f->m_pName; },
         [](const DataFile* f) { return f->m_nameLen; }},
        {"FILE", [](const DataFile* f) -> const void* { return f->m_pFile; },
         [](const DataFile* f) { return f->m_fileLen; }},
        {"TRAN", [](const DataFile* f) -> const void* { return f->m_pTran; },
         [](const DataFile* f) { return f->m_tranLen; }},
        {"XTRA", [](const DataFile* f) -> const void* { return f->m_pXtra; },
         [](const DataFile* f) { return f->m_xtraLen; }},
        {"BDEF", [](const DataFile* f) -> const void* { return f->m_pBdef; },
         [](const DataFile* f) { return f->m_bdefLen; }},
        {"TDEF", [](const DataFile* f) -> const void* { return f->m_pTdef; },
         [](const DataFile* f) { return f->m_tdefLen; }},
        {"MPBY", [](const DataFile* f) -> const void* { return f->m_pMpby; },
         [](const DataFile* f) { return f->m_mpbyLen; }},
    };
    for (const Part& p : parts) {
        SCOPED_TRACE(p.name);
        // A wrong length ends the test here, before memcmp could run past the end of the shorter
        // block.
        ASSERT_EQ(p.length(copy.get()), p.length(source.get()));
        // Equal bytes at different addresses prove a real copy. The check also fails when a part
        // is missing on both sides, since two null pointers are equal.
        EXPECT_NE(p.pointer(copy.get()), p.pointer(source.get()));
        EXPECT_EQ(std::memcmp(p.pointer(copy.get()), p.pointer(source.get()),
                              p.length(source.get())),
                  0);
    }
    EXPECT_STREQ(copy->m_linkDir, "dir");
    EXPECT_EQ(copy->m_linkPatch, 3);
    EXPECT_EQ(copy->m_linkFlag, 1);
    // The working buffer is the record's own and not copied.
    EXPECT_EQ(copy->m_pWork, nullptr);

    // Byte 0 of the source is 0, so a body shared between the two records would show 0xEE there.
    copy->m_pBody[0] = 0xEE;
    EXPECT_EQ(source->m_pBody[0], 0);
}

TEST(DataFileMemory, CopyWithoutContentsKeepsTheFormatOnly)
{
    FilePtr source = MakeFullFile();
    // With false, the header, TRAN and the defined bits are copied, BODY and NAME get the same
    // lengths but zeroed bytes, and the AUTH text is not created at all.
    FilePtr shape(AllocDataDup1(source.get(), false));
    ASSERT_TRUE(shape);
    EXPECT_EQ(std::memcmp(shape->m_pShdr, source->m_pShdr, sizeof(Synth)), 0);
    EXPECT_EQ(std::memcmp(shape->m_pTran, "\x01\x02\x03", 3), 0);
    EXPECT_EQ(shape->m_pBdef[0], 0x05);  // kept: the header keeps defined bits
    ASSERT_EQ(shape->m_bodyLen, source->m_bodyLen);
    // Byte 5 is checked because the source holds 5 there. Byte 0 is 0 in the source as well and
    // would prove nothing.
    EXPECT_EQ(shape->m_pBody[5], 0);
    ASSERT_EQ(shape->m_nameLen, source->m_nameLen);
    EXPECT_EQ(shape->m_pName[0], 0);
    EXPECT_EQ(shape->m_pAuth, nullptr);
    EXPECT_EQ(shape->m_linkDir[0], 0);
    // The source must keep its contents; clearing the new record's parts must not reach back into
    // it.
    EXPECT_EQ(source->m_pBody[5], 5);
    EXPECT_EQ(source->m_pName[0], 'S');

    // Without the header flag, the bit sets are allocated but not copied.
    source->m_pShdr->m_keepsDefinedBits = 0;
    // The contents are asked for this time, and still the bits come out as 0 instead of 0x05,
    // because the header flag outranks the argument.
    FilePtr bare(AllocDataDup1(source.get(), true));
    ASSERT_EQ(bare->m_bdefLen, source->m_bdefLen);
    EXPECT_EQ(bare->m_pBdef[0], 0);
}

TEST(DataFileMemory, FreeDataReleasesPartsButKeepsTheRecord)
{
    FilePtr file = MakeFullFile();
    // A made-up address that is compared but not dereferenced. It shows that FreeData neither
    // follows nor clears this pointer.
    CDWordArray* selection = reinterpret_cast<CDWordArray*>(0x10);
    file->m_pSelection = selection;
    FreeData(file.get());
    EXPECT_EQ(file->m_pBody, nullptr);
    EXPECT_EQ(file->m_bodyLen, 0u);
    EXPECT_EQ(file->m_pWork, nullptr);
    EXPECT_EQ(file->m_pMpby, nullptr);
    EXPECT_EQ(file->m_pXtra, nullptr);
    // The link directory is an array inside the record and not a part of its own, so releasing the
    // parts leaves it alone.
    EXPECT_STREQ(file->m_linkDir, "dir");
    EXPECT_EQ(file->m_pSelection, selection);  // the bank code's
    // Cleared before the FilePtr lets go of the record, so that no later code meets the made-up
    // address.
    file->m_pSelection = nullptr;
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang reports the sanitizer through __has_feature. The test is nested because a compiler that
// lacks the macro could not parse the call within one combined condition.
#define TV_CORE_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
// GCC defines its own macro instead. If both branches apply, repeating the same definition is
// allowed.
#define TV_CORE_ASAN 1
#endif

#ifdef TV_CORE_ASAN
// Guards the checks above: a release with the wrong length must not pass unseen.
TEST(DataFileMemoryDeathTest, FreeingWithAnotherLengthIsCaught)
{
    // The threadsafe style starts the test program again for the death test instead of only
    // forking it, which is the more dependable way when threads may exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The block is allocated with 10 bytes and released as 12. The expected text is the
    // sanitizer's own name for a size mismatch, so dying for some other reason does not pass.
    EXPECT_DEATH(
        {
            char* block = AllocMem(10);
            FreeMem(block, 12);
        },
        "new-delete-type-mismatch");
}
#endif

TEST(DataFile, AllocChunkFollowsItsRules)
{
    BYTE* part = nullptr;
    DWORD length = 0;
    // A request for 0 bytes is refused and leaves the part absent.
    EXPECT_FALSE(AllocChunk(&part, &length, 0));
    EXPECT_EQ(part, nullptr);

    // Three bytes are copied and the fourth, added by rounding, must be zero rather than left over
    // memory.
    ASSERT_TRUE(AllocChunk(&part, &length, 3, "abc"));
    EXPECT_EQ(length, 4u);  // rounded up to even
    EXPECT_EQ(Bytes(part, part + 4), (Bytes{'a', 'b', 'c', 0}));

    BYTE* same = part;
    // The length asked for equals the current one, so the call reports success but ignores the
    // contents offered. A caller who wants new contents at the same length has to write them into
    // the part.
    EXPECT_TRUE(AllocChunk(&part, &length, 4, "zzzz"));
    EXPECT_EQ(part, same);  // the current length: nothing copied
    EXPECT_EQ(part[0], 'a');

    // Growing from 4 to 6 keeps the old bytes and zeroes the new ones; shrinking to 2 afterwards
    // keeps the first two.
    ASSERT_TRUE(AllocChunk(&part, &length, 6));
    EXPECT_EQ(Bytes(part, part + 6), (Bytes{'a', 'b', 'c', 0, 0, 0}));
    ASSERT_TRUE(AllocChunk(&part, &length, 2));
    EXPECT_EQ(Bytes(part, part + 2), (Bytes{'a', 'b'}));
    // FreeChunk resets the caller's own pointer and length, which is what makes the second call
    // below harmless.
    FreeChunk(part, length);
    EXPECT_EQ(part, nullptr);
    EXPECT_EQ(length, 0u);
    FreeChunk(part, length);  // absent parts are fine
}

TEST(DataFile, AllocDataNewSizesTextsByPatchCount)
{
    // The text parts have 256 bytes per patch and at least one patch's worth, so counts 0 and 1
    // both give 256, while 64 gives 16384.
    struct Case {
        int count;
        DWORD text;
    } cases[] = {{0, 256}, {1, 256}, {2, 512}, {64, 16384}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        FilePtr templ = MakeBank(300, c.count, 4, false);
        templ->m_pShdr->m_namesInNamePart = 1;
        FilePtr file(AllocDataNew(false, templ.get()));
        ASSERT_TRUE(file);
        EXPECT_EQ(file->m_authLen, c.text);
        EXPECT_EQ(file->m_lnamLen, c.text);
        EXPECT_EQ(file->m_mpinLen, 256u);
        // The port names belong to the file as a whole, so they have 256 bytes at each patch
        // count.
        EXPECT_EQ(file->m_mpotLen, 256u);
        EXPECT_EQ(file->m_pMpby, nullptr);
        // 33 bytes per patch, made even: one patch gives 33 + 1 = 34, two give 66, and a bank
        // without patches gives 0.
        EXPECT_EQ(file->m_nameLen, 33u * c.count + (c.count & 1));
        EXPECT_EQ(file->m_xtraLen, sizeof(DFXtra));
    }
}

TEST(DataFile, AllocDataNewMarksNewBanksNotDefined)
{
    // `bdefLength` also serves for TDEF, and 0 means that neither set is made. `wholeFileFlag` is
    // the expected flag of the new extension.
    struct Case {
        const char* name;
        int count;
        bool keepsBits, startUndefined, usesPatchBits, autoDefine;
        DWORD bdefLength;
        BYTE bdefFill;
        BYTE wholeFileFlag;
    } cases[] = {
        {"9 patches, 2 bytes of 0xFF", 9, true, true, true, false, 2, 0xFF, 0},
        {"17 patches, 3 bytes rounded to 4", 17, true, true, true, false, 4, 0xFF, 0},
        {"defined banks start clear", 9, true, false, false, true, 2, 0x00, 0},
        {"auto-define without patch bits sets the flag", 9, true, true, false, true, 2, 0xFF, 1},
        {"auto-define with patch bits does not", 9, true, true, true, true, 2, 0xFF, 0},
        {"no bit sets without the header flag", 9, false, true, true, true, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FilePtr templ = MakeBank(300, c.count, 4, false);
        Synth* s = templ->m_pShdr;
        s->m_keepsDefinedBits = c.keepsBits;
        s->m_startUndefined = c.startUndefined;
        s->m_usesPatchBits = c.usesPatchBits;
        // Without an extension in the template, the flag checked below has to be worked out by
        // AllocDataNew and cannot be a copied value.
        FreeChunk(templ->m_pXtra, templ->m_xtraLen);
        FilePtr file(AllocDataNew(c.autoDefine, templ.get()));
        ASSERT_TRUE(file);
        // The length has to be right before the loop uses it to index into the new parts.
        ASSERT_EQ(file->m_bdefLen, c.bdefLength);
        EXPECT_EQ(file->m_tdefLen, c.bdefLength);
        for (DWORD i = 0; i < c.bdefLength; ++i) {
            EXPECT_EQ(file->m_pBdef[i], c.bdefFill);
            // TDEF starts clear even where BDEF is filled with 0xFF.
            EXPECT_EQ(file->m_pTdef[i], 0);
        }
        EXPECT_EQ(file->m_pXtra->m_notDefined, c.wholeFileFlag);
        EXPECT_EQ(file->m_bodyLen, templ->m_bodyLen);
    }
}

TEST(DataFile, DefinitionNameSplitsAfter29Characters)
{
    Synth s{};
    char name[80];
    const std::string n29(29, 'a');
    // Exactly 29 characters fill the first field and leave the continuation empty; one more,
    // below, puts the "b" into the continuation.
    SetDefn(&s, n29.c_str());
    EXPECT_EQ(std::string(s.m_defn), n29);
    EXPECT_EQ(s.m_defnMore[0], 0);
    EXPECT_EQ(std::string(GetDefn(&s, name, sizeof(name))), n29);

    const std::string n30 = n29 + "b";
    SetDefn(&s, n30.c_str());
    EXPECT_EQ(std::string(s.m_defn), n29);
    EXPECT_STREQ(s.m_defnMore, "b");
    EXPECT_EQ(std::string(GetDefn(&s, name, sizeof(name))), n30);

    // The continuation holds 33 characters; the rest is dropped.
    const std::string longest = n29 + std::string(40, 'c');
    // Of 29 + 40 characters, 29 + 33 = 62 are kept and the last 7 are lost without an error.
    SetDefn(&s, longest.c_str());
    EXPECT_EQ(std::string(GetDefn(&s, name, sizeof(name))), n29 + std::string(33, 'c'));
    // The size passed includes the terminator, so a buffer of 5 receives four characters.
    EXPECT_STREQ(GetDefn(&s, name, 5), "aaaa");
}

TEST(DataFile, UnitNamesComeFromTheExtensionOrHeader)
{
    Synth s{};
    std::strcpy(s.m_model, "Model");
    // The ids 5825 and 5857 lie just outside the special ones and give the model from the header.
    // The three between them give fixed names in place of it.
    struct Case {
        int id;
        const char* expected;
    } cases[] = {{5825, "Model"}, {5826, "I-A"}, {5832, "GM"}, {5856, "U-GG"}, {5857, "Model"}};
    for (const Case& c : cases) {
        s.m_instrumentId = static_cast<WORD>(c.id);
        EXPECT_STREQ(GetUnitModel(&s), c.expected) << c.id;
    }

    FilePtr file = MakeFile(0);
    std::strcpy(file->m_pShdr->m_make, "Maker");
    EXPECT_STREQ(GetUnitMake(file.get()), "Maker");
    // The instrument name in the extension wins over the make in the header, which is still set to
    // "Maker".
    std::strcpy(file->m_pXtra->m_instrumentName, "Studio 1");
    EXPECT_STREQ(GetUnitMake(file.get()), "Studio 1");
    std::memset(file->m_pShdr->m_make, 'x', sizeof(file->m_pShdr->m_make));
    // The instrument name has to be emptied first, otherwise it would win again and the
    // unterminated make would not be looked at.
    file->m_pXtra->m_instrumentName[0] = 0;
    EXPECT_STREQ(GetUnitMake(file.get()), "");  // not terminated within its field
}

TEST(DataFile, MakeDiskSafeReplacesSlashesInOneBuffer)
{
    const char* first = MakeDiskSafe("a/b\\c");
    EXPECT_STREQ(first, "a_b_c");
    const char* second = MakeDiskSafe("d/e");
    // Both calls return the same buffer, so the second one changes the text behind `first`. A
    // caller must copy the result before calling again.
    EXPECT_EQ(first, second);
    EXPECT_STREQ(first, "d_e");
    // The buffer limits the result, so 300 characters are cut to 255.
    EXPECT_EQ(std::strlen(MakeDiskSafe(std::string(300, 'x').c_str())), 255u);
}

TEST(DataFile, FlipSynthSwapsTheFieldsTheLengthCovers)
{
    Synth s{};
    s.m_dataLength = 0x11223344;
    s.m_instrumentId = 0x1234;
    s.m_winLeft = 0x0102;
    s.m_winHeight = 0x0304;
    s.m_legacy362 = 0x0506;
    // Synth is packed: unary plus reads a field by value instead of binding a reference.
    Synth shortRecord = s;
    // A record of 244 bytes includes the data length and the instrument id but not the window
    // fields, which therefore keep their byte order.
    FlipSynth(&shortRecord, 244);
    EXPECT_EQ(+shortRecord.m_dataLength, 0x44332211u);
    EXPECT_EQ(+shortRecord.m_instrumentId, 0x3412);
    EXPECT_EQ(+shortRecord.m_winLeft, 0x0102);
    EXPECT_EQ(+shortRecord.m_winHeight, 0x0304);

    Synth full = s;
    FlipSynth(&full, 370);
    EXPECT_EQ(+full.m_winLeft, 0x0201);
    EXPECT_EQ(+full.m_winHeight, 0x0403);
    EXPECT_EQ(+full.m_legacy362, 0x0605);
    // Swapping twice with the same length must restore the whole record, which would reveal a
    // field that is swapped in one pass only.
    FlipSynth(&full, 370);
    EXPECT_EQ(std::memcmp(&full, &s, sizeof(s)), 0);

    // On disk the fields are big-endian.
    BYTE* bytes = reinterpret_cast<BYTE*>(&s);
    FlipSynth(&s, 370);
    // The data length starts at byte 42. After the flip 0x11223344 lies there as 11 22 33 44, its
    // highest byte first.
    EXPECT_EQ(Bytes(bytes + 42, bytes + 46), (Bytes{0x11, 0x22, 0x33, 0x44}));
}

TEST(DataFile, FlipDFXtraHonoursTheRecordLength)
{
    DFXtra x{};
    x.m_saveTime = 0x01020304;
    x.m_legacy54 = 0x0A0B;
    x.m_parent = 0x11223344;
    // Index 127 is used instead of 0 to show that the swap reaches this far into the array.
    x.m_childValues[127] = 0x55667788;
    x.m_bankListLayout = 0x0102;
    // Lengths 54 and 55 lie on either side of the step at which `m_legacy54` is swapped, and 96
    // and 97 on either side of the one for the child values. The save time is swapped at all four
    // lengths.
    struct Case {
        int length;
        bool legacy, parent, values;
    } cases[] = {{54, false, false, false}, {55, true, false, false},
                 {96, true, true, false},   {97, true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        // The flip works in place, so each case starts from a fresh copy.
        DFXtra y = x;
        FlipDFXtra(&y, c.length);
        EXPECT_EQ(y.m_saveTime, 0x04030201u);
        EXPECT_EQ(y.m_legacy54, c.legacy ? 0x0B0A : 0x0A0B);
        EXPECT_EQ(y.m_parent, c.parent ? 0x44332211u : 0x11223344u);
        EXPECT_EQ(y.m_childValues[127], c.values ? 0x88776655u : 0x55667788u);
        EXPECT_EQ(y.m_bankListLayout, 0x0102);  // stays in host order
    }
}

TEST(DataFile, FlipLongAndWordSwapInPlace)
{
    DWORD l = 0x12345678;
    // FlipLong both changes the variable and returns the new value, so each is checked.
    EXPECT_EQ(FlipLong(&l), 0x78563412u);
    EXPECT_EQ(l, 0x78563412u);
    WORD w = 0x1234;
    FlipWord(&w);
    EXPECT_EQ(w, 0x3412);
}

TEST(DataFile, DiskMSFixSynthMovesTheOldLayout)
{
    FilePtr file(AllocDataFile());
    Bytes old(141, 0);
    std::memcpy(old.data(), "Make", 5);
    // The text has 27 characters and a terminator, so it fills bytes 16 to 43 of the old record,
    // right up to the first field of the table at 44.
    std::memcpy(old.data() + 16, "A model name that is long!!", 28);
    // Old offset, new offset and width of each moved run of bytes. Most runs move down by a few
    // bytes, such as 72 to 68, while byte 120 goes up to 177.
    struct Move {
        int from, to, width;
    } moves[] = {{44, 42, 16}, {60, 58, 4},  {64, 62, 4},  {68, 66, 1},   {69, 67, 1},
                 {72, 68, 4},  {76, 72, 1},  {77, 73, 24}, {104, 98, 4},  {108, 102, 4},
                 {112, 106, 4}, {116, 110, 1}, {120, 177, 1}, {124, 116, 4}, {128, 120, 4},
                 {132, 124, 1}, {133, 125, 1}, {134, 126, 4}, {138, 130, 2}, {140, 132, 1}};
    // The widths add up to 86, so the marks run from 1 to 86 without repeating, and none is 0. A
    // byte that was lost or moved to the wrong place cannot match by chance.
    BYTE mark = 1;
    for (const Move& m : moves) {
        for (int i = 0; i < m.width; ++i)
            old[m.from + i] = mark++;
    }
    AllocChunk(&file->m_pShdr, &file->m_shdrLen, 141, old.data());
    // The short record is replaced by one of full Synth size, so the header pointer has to be read
    // again after this call.
    ASSERT_EQ(DiskMSFixSynth(file.get()), 0);
    ASSERT_EQ(file->m_shdrLen, sizeof(Synth));
    const BYTE* now = reinterpret_cast<const BYTE*>(file->m_pShdr);
    EXPECT_STREQ(file->m_pShdr->m_make, "Make");
    EXPECT_STREQ(file->m_pShdr->m_model, "A model name that is long");  // 25 characters fit
    for (const Move& m : moves) {
        for (int i = 0; i < m.width; ++i)
            EXPECT_EQ(now[m.to + i], old[m.from + i]) << m.from << " -> " << m.to;
    }
    // Byte 200 is not a target of any move, so it must be zero in the new record.
    EXPECT_EQ(now[200], 0);

    FilePtr empty(AllocDataFile());
    // Without a header part the call returns -6 and does not create one.
    EXPECT_EQ(DiskMSFixSynth(empty.get()), -6);
    EXPECT_EQ(empty->m_pShdr, nullptr);
}

TEST(DataFile, DiskSynthFixSetsByte191Once)
{
    Synth s{};
    // A zero is replaced by 15, while a value already set, such as 3 below, is kept. Running the
    // fix again therefore does no harm.
    DiskSynthFix(&s);
    EXPECT_EQ(s.m_setup191, 15);
    s.m_setup191 = 3;
    DiskSynthFix(&s);
    EXPECT_EQ(s.m_setup191, 3);
}

// Lies outside the test because the callback below captures nothing and needs a place it can reach
// by name.
std::vector<DataFile*> g_announced;

TEST(DataFile, FreeDataFileAnnouncesEveryReleaseFirst)
{
    // The list outlives a single run of the test, so entries from an earlier run are removed
    // first.
    g_announced.clear();
    SetDataFileReleaseNotify([](DataFile* file) { g_announced.push_back(file); });
    DataFile* file = AllocDataFile();
    FreeDataFile(file);
    // Releasing null is announced too, so a callback has to accept a null pointer.
    FreeDataFile(nullptr);
    // The callback is removed before the checks, so later releases are not added to this list.
    SetDataFileReleaseNotify(nullptr);
    ASSERT_EQ(g_announced.size(), 2u);
    // The record is already gone here; its address is compared but must not be followed.
    EXPECT_EQ(g_announced[0], file);
    EXPECT_EQ(g_announced[1], nullptr);
}

}  // namespace
