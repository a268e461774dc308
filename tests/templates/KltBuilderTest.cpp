// The template builder: the global record's checksum, the chunks it writes, and controls read
// from a text source through the INI engine.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "TempHome.h"
#include "controls/VTCommon.h"
#include "controls/VTNumericControl.h"
#include "templates/KltBuilder.h"
#include "templates/VTTemplate.h"
#include "templates/WJTables.h"
#include "tests/controls/helpers/ControlFixture.h"

namespace {

// Reads four bytes as a big-endian number, so {0, 0, 1, 0x90} gives 400. The cast makes the top
// byte's shift unsigned, because a byte of 0x80 or more would otherwise reach the sign bit of an
// int.
unsigned KltBuilderLong(const unsigned char* p) { return unsigned(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

// One chunk as it lies in the file. `body` points into the vector given to Chunks, so that vector
// must outlive the chunk and must not be resized. For CTLS, `length` counts records and says
// nothing about the size of `body`.
struct Chunk {
    std::string id;
    unsigned length;
    const unsigned char* body;
};

// The chunks of a built file, CTLS last (its length field is a record count).
std::vector<Chunk> Chunks(const std::vector<unsigned char>& file)
{
    std::vector<Chunk> chunks;
    // Skips the four-byte VTTM tag that comes before the first chunk.
    size_t at = 4;
    // A chunk header is eight bytes, a four-character id and a big-endian length, so the loop ends
    // once fewer than eight bytes are left.
    while (at + 8 <= file.size()) {
        Chunk c{std::string(reinterpret_cast<const char*>(&file[at]), 4), KltBuilderLong(&file[at + 4]),
                &file[at + 8]};
        chunks.push_back(c);
        // CTLS has to end the walk: its length is a count, so stepping over it would land inside
        // the first control's record.
        if (c.id == "CTLS")
            break;
        at += 8 + c.length;
    }
    return chunks;
}

class KltBuilderTest : public tvtest::ControlFixture {};

TEST_F(KltBuilderTest, TheGlobalChecksumCoversEveryOtherByte)
{
    // The bytes set below are scattered over the record and the rest stay zero, so the expected
    // value depends on positions far apart.
    unsigned char record[kGlobalRecordSize] = {};
    record[0] = 0x04;
    record[4] = 0x01;
    record[5] = 0x90;
    record[7] = 0xC8;
    record[10] = 0xFF;
    record[127] = 0x10;
    EXPECT_EQ(KltGlobalChecksum(record), 0x72);
    record[155] = 0x72;
    for (unsigned byte = 0; byte < kGlobalRecordSize; ++byte) {
        // Byte 155 holds the checksum itself, so it is the one byte left out of the flips.
        if (byte == 155)
            continue;
        for (int bit = 0; bit < 8; ++bit) {
            // Flips one bit, which must change the checksum. The same XOR two lines down puts the
            // bit back, so every round starts from the record whose checksum is 0x72.
            record[byte] ^= static_cast<unsigned char>(1 << bit);
            ASSERT_NE(KltGlobalChecksum(record), record[155]) << byte << " bit " << bit;
            record[byte] ^= static_cast<unsigned char>(1 << bit);
        }
    }
}

TEST_F(KltBuilderTest, AFileHoldsItsChunksAndEachControlsRecord)
{
    // No key is set in the global record, so the chunk bodies can be compared below as plain
    // bytes.
    KltSource source;
    source.bitmaps = {"a.bmp", "knob.bmp"};
    source.macros[3] = {0x10, 0x20, 0xFF};
    source.text = "free text";
    VTNumericControl one(*callback);
    VTNumericControl two(*callback);
    two.m_numStyle = 3;
    std::strcpy(two.m_name, "Note");
    // The source holds bare pointers, so both controls must stay alive until BuildKlt returns.
    source.controls = {&one, &two};
    const std::vector<unsigned char> file = BuildKlt(source);
    ASSERT_EQ(std::memcmp(file.data(), "VTTM", 4), 0);
    const std::vector<Chunk> chunks = Chunks(file);
    std::vector<std::string> ids;
    for (const Chunk& c : chunks)
        ids.push_back(c.id);
    // The order matters as well as the set, since the checks below pick chunks by index.
    EXPECT_EQ(ids, (std::vector<std::string>{"GLBL", "CVER", "BMAP", "MACR", "TEXT", "CTLS"}));
    EXPECT_EQ(chunks[0].length, kGlobalRecordSize);
    EXPECT_EQ(chunks[0].body[155], KltGlobalChecksum(chunks[0].body));
    // Byte 128 is the slot the round-trip test uses for the text key; zero there leaves the text
    // plain.
    EXPECT_EQ(chunks[0].body[128], 0) << "not scrambled";
    // A pair is a four-character type and a big-endian version. Two numeric controls still give a
    // single pair.
    const unsigned char version[8] = {'N', 'U', 'M', 'B', 0, 0, 0, 4};
    ASSERT_EQ(chunks[1].length, 8u) << "one pair per type";
    EXPECT_EQ(std::memcmp(chunks[1].body, version, 8), 0);
    // A four-byte count, then for each name a two-byte index, a length byte and the characters
    // without a terminator: "a.bmp" is 0, 0, 5 and five characters.
    const unsigned char bitmaps[] = {0, 0, 0, 2, 0, 0, 5, 'a', '.', 'b', 'm', 'p',
                                     0, 1, 8, 'k', 'n', 'o', 'b', '.', 'b', 'm', 'p'};
    ASSERT_EQ(chunks[2].length, sizeof bitmaps);
    EXPECT_EQ(std::memcmp(chunks[2].body, bitmaps, sizeof bitmaps), 0);
    // One macro is in use, so the count is 1. Then come its two-byte slot, 3, its four-byte
    // length, 3, and its bytes.
    const unsigned char macros[] = {0, 0, 0, 1, 0, 3, 0, 0, 0, 3, 0x10, 0x20, 0xFF};
    ASSERT_EQ(chunks[3].length, sizeof macros);
    EXPECT_EQ(std::memcmp(chunks[3].body, macros, sizeof macros), 0);
    // The chunk keeps the terminating zero, so nine characters take ten bytes. The explicit 10
    // makes the expected string include that zero.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(chunks[4].body), chunks[4].length),
              std::string("free text", 10));
    ASSERT_EQ(chunks[5].length, 2u);
    // The records follow one another, each loading into a control that saves it again.
    const unsigned char* record = chunks[5].body;
    for (VTNumericControl* control : {&one, &two}) {
        // A record's length field leaves out its own eight-byte header, while SaveSize counts the
        // header too.
        const unsigned size = 8 + KltBuilderLong(record + 4);
        std::vector<unsigned char> expected(control->SaveSize());
        control->Save(expected.data(), static_cast<unsigned>(expected.size()));
        ASSERT_EQ(size, expected.size());
        EXPECT_EQ(std::memcmp(record, expected.data(), size), 0);
        record += size;
    }
    // Ending exactly at the end of the file shows that nothing follows the last record.
    EXPECT_EQ(record, file.data() + file.size());
}

TEST_F(KltBuilderTest, ATextSourceSetsTheGlobalRecordAndEachControlByItsRowLabels)
{
    const std::string folder = tvtest::MakeTempDir("klt");
    const std::string ini = folder + "/source.ini";
    // Two labels end in Width: the plain one sets the control's width, and the one prefixed with
    // "Number Parameters:" sets the character width. The different values, 60 and 6, show that
    // they are not mixed up.
    tvtest::WriteFileBytes(ini,
                           "[Global]\nWidth=400\nHeight=300\nSkin Style=9\n"
                           "[Bitmaps]\nCount=1\n0=back.bmp\n"
                           "[Text]\nText=made by hand\n"
                           "[Control 1]\nType=Numeric\nLeft Edge=10\nTop Edge=20\nWidth=60\n"
                           "Height=18\nName=Cutoff\nMin Value=0\nMax Value=99\n"
                           "Retrieve Offset=22\nStore Offset=22\nComm Mode=2\n"
                           "Number Parameters:Width=6\nStyle=13\nDisplay Offset=-5\n"
                           "Append Text= Hz\nTransparent Color=0x123456\n"
                           "[Control 2]\nType=Numeric\nStyle=3\n");
    KltSource source;
    std::vector<std::unique_ptr<VTControl>> owned;
    std::string error;
    ASSERT_TRUE(ReadKltSource(ini.c_str(), *callback, source, owned, error)) << error;
    // Width and height share the four bytes at offset 4, width in the upper half: 400 and 300 are
    // stored as 0x0190012C.
    EXPECT_EQ(KltBuilderLong(source.global + 4) >> 16, 400u);
    EXPECT_EQ(KltBuilderLong(source.global + 4) & 0xFFFF, 300u);
    EXPECT_EQ(source.global[154], 9);
    EXPECT_EQ(source.bitmaps, (std::vector<std::string>{"back.bmp"}));
    EXPECT_EQ(source.text, "made by hand");
    ASSERT_EQ(source.controls.size(), 2u);
    auto& first = static_cast<VTNumericControl&>(*source.controls[0]);
    EXPECT_EQ(first.m_left, 10);
    EXPECT_EQ(first.m_top, 20);
    EXPECT_EQ(first.m_width, 60);
    EXPECT_EQ(first.m_height, 18);
    EXPECT_STREQ(first.m_name, "Cutoff");
    EXPECT_EQ(first.m_pCommon->m_max, 99);
    EXPECT_EQ(first.m_pCommon->m_retrieveOffset, 22u);
    EXPECT_EQ(first.m_pCommon->m_commMode, 2);
    EXPECT_EQ(first.m_charWidth, 6);
    EXPECT_EQ(first.m_numStyle, 13);
    EXPECT_EQ(first.m_displayOffset, -5);
    // The space after the equals sign belongs to the value and must survive the reading.
    EXPECT_STREQ(first.Texts().m_appendText, " Hz");
    EXPECT_EQ(first.m_transparentColor, 0x123456u);
    EXPECT_EQ(static_cast<VTNumericControl&>(*source.controls[1]).m_numStyle, 3);

    const std::string dial = folder + "/dial.ini";
    // A type the reader does not accept must fail the whole read, and the message must name that
    // type.
    tvtest::WriteFileBytes(dial, "[Control 1]\nType=Dial\n");
    KltSource bad;
    std::vector<std::unique_ptr<VTControl>> none;
    EXPECT_FALSE(ReadKltSource(dial.c_str(), *callback, bad, none, error));
    EXPECT_NE(error.find("Dial"), std::string::npos);
}

// What the builder writes, the loader reads back: the text, the macros and every control's
// record, scrambled with each key and not.
TEST_F(KltBuilderTest, TheLoaderReadsBackWhatTheBuilderWrote)
{
    // Tables T_k(b) = b + k, so that a wrong table or counter shows at once.
    WJTableSet plus;
    // The sum wraps at 256, so each table is a permutation of the byte values and can be undone:
    // table 5 turns 0xFE into 3. Table 0 changes nothing.
    for (int k = 0; k < kWJTableCount; ++k)
        for (int b = 0; b < 256; ++b)
            plus.t[k][b] = static_cast<unsigned char>(b + k);
    struct Keys {
        const char* name;
        unsigned char text, macros, controls, tables;
    };
    // In the last case the text and macro keys, 14 and 15, lie above the table count of 11 while
    // the control key, 9, lies below it. Builder and loader must treat both kinds alike.
    const Keys cases[] = {
        {"no keys", 0, 0, 0, 16},
        {"every slot keyed", 3, 5, 7, 16},
        {"keys past the table count", 14, 15, 9, 11},
    };
    for (const Keys& c : cases) {
        SCOPED_TRACE(c.name);
        KltSource source;
        // BuildKlt gets the table count and the keys only through these four bytes, so they are
        // set before it runs.
        source.global[127] = c.tables;
        source.global[128] = c.text;
        source.global[129] = c.macros;
        source.global[130] = c.controls;
        source.text = "a text of more than sixteen characters, so that several blocks of it count";
        source.macros[7] = std::vector<unsigned char>(40, 0x21);
        source.macros[200] = {0x10, 0xFF};
        // Owns the controls that source.controls points to. Each is allocated separately, so its
        // address holds while the vector grows.
        std::vector<std::unique_ptr<VTNumericControl>> made;
        for (int i = 0; i < 20; ++i) {
            made.push_back(std::make_unique<VTNumericControl>(*callback));
            // Id, style and name differ from control to control, so a record loaded in the wrong
            // place or twice shows up in the comparison.
            made.back()->m_id = static_cast<WORD>(i + 1);
            made.back()->m_numStyle = static_cast<BYTE>(i);
            std::snprintf(made.back()->m_name, sizeof made.back()->m_name, "Control %d", i);
            source.controls.push_back(made.back().get());
        }
        std::vector<unsigned char> file = BuildKlt(source, &plus);
        VTTemplate t;
        // The loader needs the tables the builder used, and needs them before the buffer is
        // loaded.
        t.SetDescrambleTables(&plus);
        ASSERT_TRUE(t.LoadTemplateBuffer(*callback, file.data(), static_cast<unsigned>(file.size()),
                                         "", nullptr, false, nullptr, true));
        EXPECT_STREQ(static_cast<const char*>(t.m_text), source.text.c_str());
        ASSERT_EQ(t.m_macroLengths[7], 40u);
        EXPECT_EQ(std::vector<unsigned char>(t.m_macros[7], t.m_macros[7] + 40), source.macros[7]);
        ASSERT_EQ(t.m_macroLengths[200], 2u);
        EXPECT_EQ(t.m_macros[200][0], 0x10);
        ASSERT_EQ(t.m_controls.GetSize(), 20);
        for (int i = 0; i < 20; ++i) {
            VTControl* loaded = t.m_controls.GetAt(i);
            ASSERT_NE(loaded, nullptr) << i;
            // Saving both controls and comparing the bytes covers every field that Save writes,
            // without naming the fields here.
            std::vector<unsigned char> expected(made[static_cast<size_t>(i)]->SaveSize());
            made[static_cast<size_t>(i)]->Save(expected.data(), static_cast<unsigned>(expected.size()));
            std::vector<unsigned char> again(loaded->SaveSize());
            loaded->Save(again.data(), static_cast<unsigned>(again.size()));
            EXPECT_EQ(again, expected) << i;
        }
    }
}

}  // namespace
