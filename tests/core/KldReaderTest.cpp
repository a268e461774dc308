// Editor-definition files: records in both reading modes, byte-order fix-ups, the doubling of
// coordinates along the gadget list, damaged files and the hand-made fixture.
#include <gtest/gtest.h>

#include <cstring>

#include "DiskTestSupport.h"
#include "core/disk/KldReader.h"
#include "tests/support/KldFile.h"

namespace {

using namespace disktest;

using Rec = tvtest::KldRec;

std::string RecordChunk(const char* id, const std::vector<std::string>& records)
{
    return tvtest::KldChunk(id, records);
}

// Host-order fields of a record read.
int H16(const BYTE* r, int at)
{
    // The bytes are copied because fields need not be aligned for their type: the image value at
    // 10 and the gadget link at 38 are four bytes wide but not at multiples of four.
    short v;
    std::memcpy(&v, r + at, 2);
    return v;
}
int H32(const BYTE* r, int at)
{
    int v;
    std::memcpy(&v, r + at, 4);
    return v;
}

// Two gadgets: the second (the list head) points to the first, which has a text, a border with
// two points and a numeric control; the head's own border is skipped by its flags.
std::string EditorFile(const char* type = "KLD3")
{
    // Links between records are record numbers counted from 1. Gadget 2 names gadget 1 at offset
    // 0, and gadget 1 has zero there, which ends the list. Gadget 1 names its border at 22, its
    // text at 38 and its numeric control at 60. Gadget 2 carries the flags 3 at offset 20. The
    // JUNK chunk and the empty STRG record are there to raise one alert each.
    std::string chunks =
        RecordChunk("JUNK", {"ignored"}) +
        RecordChunk("WNDO", {Rec(116).W(6, 100).W(114, 9)}) +
        RecordChunk("GADG", {Rec(64).W(10, 30).W(14, 40).L(22, 1).L(38, 1).L(60, 1),
                             Rec(64).L(0, 1).W(10, 20).W(14, 10).W(20, 3).L(22, 2)}) +
        RecordChunk("ITXT", {Rec(28).W(4, 2).W(6, 7).L(8, 0x55)}) +
        RecordChunk("BORD", {Rec(20).W(2, 5).B(7, 2).L(8, 1), Rec(20).W(2, 9).B(7, 1).L(8, 1)}) +
        RecordChunk("BDAT", {Rec(8).W(0, 1).W(2, 3).W(4, 2).W(6, 4)}) +
        RecordChunk("EDIT", {Rec(146).B(0, 0).L(64, static_cast<DWORD>(-50)).L(68, 127).L(138, 7).W(144, 8)}) +
        RecordChunk("XTRA", {Rec(52).W(4, 3).W(8, 4).W(30, 5).W(34, 6)}) +
        RecordChunk("IMAG", {Rec(36).W(0, 1).L(10, 2).B(28, 0xAA).B(35, 0xBB)}) +
        RecordChunk("BMAP", {std::string("knob.png") + std::string(24, '\0') +
                             std::string("slider.png") + std::string(22, '\0')}) +
        RecordChunk("STRG", {"a", "", "b"});
    // The form's length counts the four bytes of its type as well as the chunks, hence the 4
    // added.
    return DiskBytes().Id("FORM").BE32(static_cast<DWORD>(chunks.size() + 4)).Id(type).Raw(chunks).str();
}

using KldRead = DiskTest;

TEST_F(KldRead, ReadsRecordsAndDoublesCoordinatesInBothModes)
{
    Write("editor.kld", EditorFile());
    for (short whole : {0, 1}) {
        SCOPED_TRACE(whole);
        tvtest::AlertRecorder alerts;
        EdExtras x;
        // The closing 12 is the font value, which must replace the 0x55 stored at offset 8 of the
        // text record.
        ASSERT_TRUE(DiskDriverRead(0, Dir(), "editor.kld", &x, 0, 0, whole, 12));
        // Whole-chunk reading counts all eleven chunks of EditorFile, the unrecognised JUNK
        // included. The other mode leaves the count at zero, yet every check below must hold in
        // both.
        EXPECT_EQ(x.m_chunkCount, whole ? 11 : 0);
        EXPECT_EQ(alerts.CountShowing("Unrecognised Chunk Error!"), 1);
        EXPECT_EQ(alerts.CountShowing("Warning! 0 byte chunk found!"), 1);

        int n = 0;
        BYTE* head = x.m_pGadgetHead;
        ASSERT_TRUE(head);
        // The head is the gadget stored last, and it must be the very record the lookup returns,
        // not a copy.
        EXPECT_EQ(head, KldRecord(&x, kKldGadget, 2, &n));
        EXPECT_EQ(H16(head, 10), 40);  // 20 and 10 in the file
        EXPECT_EQ(H16(head, 14), 20);
        // The head's link holds 1, so following it leads to the first gadget, whose 30 and 40 come
        // back as 60 and 80.
        BYTE* first = KldRecord(&x, kKldGadget, H32(head, 0), &n);
        ASSERT_TRUE(first);
        EXPECT_EQ(H16(first, 10), 60);
        EXPECT_EQ(H16(first, 14), 80);
        BYTE* text = KldRecord(&x, kKldText, H32(first, 38), &n);
        ASSERT_TRUE(text);
        EXPECT_EQ(H16(text, 4), 2);
        EXPECT_EQ(H16(text, 6), 14);
        EXPECT_EQ(H32(text, 8), 12);  // the font value
        BYTE* border = KldRecord(&x, kKldBorder, 1, &n);
        EXPECT_EQ(H16(border, 2), 10);
        BYTE* points = KldRecord(&x, kKldBorderData, H32(border, 8), &n);
        ASSERT_TRUE(points);
        // Only the second word of each point is doubled: (1, 3) and (2, 4) become (1, 6) and (2,
        // 8).
        EXPECT_EQ(H16(points, 0), 1);
        EXPECT_EQ(H16(points, 2), 6);
        EXPECT_EQ(H16(points, 4), 2);
        EXPECT_EQ(H16(points, 6), 8);
        EXPECT_EQ(H16(KldRecord(&x, kKldBorder, 2, &n), 2), 9);  // flags 3: not doubled
        BYTE* edit = KldRecord(&x, kKldEdit, H32(first, 60), &n);
        ASSERT_TRUE(edit);
        EXPECT_EQ(H32(edit, 138), 7);
        EXPECT_EQ(H16(edit, 144), 8);
        EXPECT_EQ(DiskDrvWidth(edit, n), 3);

        ASSERT_EQ(x.m_windowLength, 116);
        EXPECT_EQ(H16(x.m_pWindow, 6), 200);
        // Not every word of the window is a coordinate: 100 at offset 6 doubles to 200, while 9 at
        // offset 114 stays.
        EXPECT_EQ(H16(x.m_pWindow, 114), 9);
        // One XTRA record of 52 bytes holds two extras of 26 bytes, so the second one's fields, 30
        // and 34 in the file, are found at 26 + 4 and 26 + 8.
        ASSERT_EQ(x.m_extraCount, 2);
        EXPECT_EQ(H16(x.m_pExtras, 4), 6);
        EXPECT_EQ(H16(x.m_pExtras, 8), 8);
        EXPECT_EQ(H16(x.m_pExtras, 26 + 4), 10);
        EXPECT_EQ(H16(x.m_pExtras, 26 + 8), 12);
        ASSERT_EQ(x.m_imageCount, 1);
        EXPECT_EQ(H16(x.m_pImages, 0), 1);
        EXPECT_EQ(H32(x.m_pImages, 10), 2);
        // These two bytes were 0xAA and 0xBB in the file, so zero here means the reader cleared
        // them.
        EXPECT_EQ(x.m_pImages[28], 0);
        EXPECT_EQ(x.m_pImages[35], 0);
        // Names sit in slots of 32 bytes padded with zeros (8 + 24 and 10 + 22), so the 64-byte
        // record gives two.
        ASSERT_EQ(x.m_bitmapCount, 2);
        EXPECT_STREQ(x.m_bitmapNames[0], "knob.png");
        EXPECT_STREQ(x.m_bitmapNames[1], "slider.png");

        // A zero-length record takes its number without data.
        ASSERT_EQ(x.m_kindCount[kKldString], 3);
        EXPECT_EQ(Part(KldRecord(&x, kKldString, 1, &n), 1), "a");
        EXPECT_EQ(KldRecord(&x, kKldString, 2, &n), nullptr);
        EXPECT_EQ(Part(KldRecord(&x, kKldString, 3, &n), 1), "b");
        EXPECT_EQ(KldRecord(&x, kKldString, 4, &n), nullptr);
        FreeEdExtras(&x);
    }
}

TEST(DiskDrvWidth, CountsTheCharactersOfTheRange)
{
    // The width is that of the longer limit when written out, with the minus sign counted: -5 to 9
    // needs two characters, -100 to 0 needs four.
    struct Case {
        int low, high, width;
    } cases[] = {{-50, 127, 3}, {0, 9, 1}, {0, 99, 2}, {-5, 9, 2}, {-100, 0, 4}, {-10, 50, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.low);
        // The limits lie at 64 and 68, as in the EDIT record of EditorFile, so the first 138 bytes
        // of a record are enough.
        BYTE common[138] = {};
        std::memcpy(common + 64, &c.low, 4);
        std::memcpy(common + 68, &c.high, 4);
        EXPECT_EQ(DiskDrvWidth(common, sizeof common), c.width);
    }
}

TEST(KldFixups, PrepareGraphsAndSliders)
{
    // The 0xEE filling tells bytes that were cleared from bytes left alone. The checks sit at the
    // edges of each range: 2762 to 2785 and 2900 to 3003 are cleared, and 2866, just after the
    // last word set to 5, is untouched.
    std::vector<BYTE> graph(3004, 0xEE);
    graph[0] = 6;
    FixCommonGraph(graph.data(), static_cast<int>(graph.size()));
    EXPECT_EQ(graph[2761], 0xFF);
    EXPECT_EQ(graph[2762], 0);
    EXPECT_EQ(graph[2785], 0);
    EXPECT_EQ(H16(graph.data(), 2786), 5);
    EXPECT_EQ(H16(graph.data(), 2864), 5);
    EXPECT_EQ(graph[2866], 0xEE);
    EXPECT_EQ(graph[2900], 0);
    EXPECT_EQ(graph[3003], 0);
    // Swapping equal bytes changes nothing, so with this filling only the clearing of bytes 140 to
    // 167 can show.
    std::vector<BYTE> slider(178, 0x11);
    FlipSlider(slider.data(), static_cast<int>(slider.size()));
    EXPECT_EQ(slider[140], 0);
    EXPECT_EQ(slider[167], 0);
    EXPECT_EQ(slider[168], 0x11);
    // A record shorter than its fields is left alone past its end.
    BYTE shortGadget[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    FlipGadget(shortGadget, 9);
    // The four-byte link at offset 0 fits in the nine bytes and is reversed, which brings its last
    // byte, 4, to the front. The ninth byte keeps its value.
    EXPECT_EQ(shortGadget[0], 4);
    EXPECT_EQ(shortGadget[8], 9);
}

TEST_F(KldRead, RefusesDamagedFiles)
{
    const std::string good = EditorFile();
    std::string manyChunks;
    // EditorFile's eleven chunks are accepted in whole-chunk mode, so fourteen small valid ones
    // fail by their number alone.
    for (int i = 0; i < 14; ++i)
        manyChunks += RecordChunk("STRG", {"s"});
    // Each case gives the reading mode and the one alert expected. A wrong form type, a missing
    // FORM and damage further in are reported with different texts. In the third case the record
    // claims nine bytes and none follow; in the fourth the chunk claims 100 bytes in a form that
    // ends after its header.
    struct Case {
        const char* name;
        std::string bytes;
        short whole;
        const char* text;
    } cases[] = {
        {"another form type", EditorFile("KLD9"), 0,
         "Please choose or drop a Bank or Patch File."},
        {"no form", "LIST" + good.substr(4), 0, "Please choose or drop a Tonevault SysEx File."},
        {"a record longer than its chunk",
         DiskBytes().Id("FORM").BE32(18).Id("KLD1").Id("STRG").BE32(6).BE32(1).BE16(9).str(), 0,
         "File read error."},
        {"a chunk longer than its form",
         DiskBytes().Id("FORM").BE32(12).Id("KLD1").Id("STRG").BE32(100).str(), 1,
         "File read error."},
        {"more chunks than whole-chunk reading keeps",
         DiskBytes().Id("FORM").BE32(static_cast<DWORD>(manyChunks.size() + 4)).Id("KLDR").Raw(manyChunks).str(),
         1, "File read error."},
        {"a form longer than the file", good.substr(0, good.size() - 1), 0, "File read error."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tvtest::AlertRecorder alerts;
        Write("bad.kld", c.bytes);
        EdExtras x;
        EXPECT_FALSE(DiskDriverRead(0, Dir(), "bad.kld", &x, 0, 0, c.whole, 1));
        // A refused file leaves no partial result behind, so there is nothing to free after a
        // failure.
        EXPECT_EQ(x.m_pGadgetHead, nullptr);
        EXPECT_EQ(x.m_chunkCount, 0);
        EXPECT_EQ(alerts.CountShowing(c.text), 1);
    }
    // Cut anywhere, the file is refused without reading past what is there.
    for (size_t cut = 0; cut < good.size(); cut += 7) {
        SCOPED_TRACE(cut);
        tvtest::AlertRecorder alerts;
        // The first cut gives an empty file. The odd step moves the later cuts through different
        // positions within the four-byte fields.
        Write("cut.kld", good.substr(0, cut));
        for (short whole : {0, 1}) {
            EdExtras x;
            EXPECT_FALSE(DiskDriverRead(0, Dir(), "cut.kld", &x, 0, 0, whole, 1));
        }
    }
}

TEST_F(KldRead, ReadsTheHandMadeFixture)
{
    const std::string dir = std::string(TV_FIXTURE_DIR) + "/disk";
    EdExtras x;
    ASSERT_TRUE(DiskDriverRead(0, dir.c_str(), "editor.kld", &x, 0, 0, 0, 1));
    ASSERT_TRUE(x.m_pGadgetHead);
    // These are the values EditorFile gives too, here from bytes that were not built by the test's
    // own record helpers.
    EXPECT_EQ(H16(x.m_pGadgetHead, 10), 40);
    EXPECT_EQ(H16(x.m_pGadgetHead, 14), 20);
    EXPECT_EQ(H16(x.m_pWindow, 6), 200);
    FreeEdExtras(&x);
}

// The extras are also the editor's variable block: reading, failing and freeing touch only the
// reader's parts.
TEST_F(KldRead, LeavesTheEditorsPartsAlone)
{
    Write("editor.kld", EditorFile());
    // Forty bytes cannot hold even the 116-byte window record, while the form still claims its
    // full length, so this read must fail.
    Write("cut.kld", EditorFile().substr(0, 40));
    BYTE patch[4] = {};
    // Both arrays live on the stack, so a reader that tried to free them would be in error even
    // before the pointers are compared.
    BYTE macro[2] = {1, 0xFF};
    EdExtras x;
    x.m_pPatch = patch;
    x.m_modified = 1;
    x.m_vars[44] = 3;
    // Marking the last entry as well as one further in catches a reset that clears the whole block
    // or runs too far.
    x.m_vars[kEdVarEntries - 1] = 9;
    x.m_pMacros[255] = macro;
    x.m_macroLengths[255] = 2;
    std::strcpy(x.m_name, "Lead");
    tvtest::AlertRecorder alerts;
    EXPECT_TRUE(DiskDriverRead(0, Dir(), "editor.kld", &x, 0, 0, 1, 1));
    FreeEdExtras(&x);
    // The same extras are used again after being freed, so the failing read starts from an emptied
    // reader part and the editor's values have to survive all three calls.
    EXPECT_FALSE(DiskDriverRead(0, Dir(), "cut.kld", &x, 0, 0, 1, 1));
    EXPECT_EQ(x.m_pPatch, patch);
    EXPECT_EQ(x.m_modified, 1);
    EXPECT_EQ(x.m_vars[44], 3);
    EXPECT_EQ(x.m_vars[kEdVarEntries - 1], 9);
    EXPECT_EQ(x.m_pMacros[255], macro);
    EXPECT_EQ(x.m_macroLengths[255], 2u);
    EXPECT_STREQ(x.m_name, "Lead");
}

}  // namespace
