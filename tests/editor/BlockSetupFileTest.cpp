// The block list's "Block Setup" file and the block dialog's field rules.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "TempHome.h"
#include "editor/VTBlockSetupFile.h"

namespace {

// Round-trips and hand-written files exercise the block list's setup file, and direct calls check
// the rules for typed fields. Builder functions make one block that lists controls and one that
// covers bytes. The tests export them, import the file into a second list and compare the two, or
// write the text themselves to reach cases such as an overlong list. Each list sits in an owner
// that deletes its blocks when the test ends, even after a failed ASSERT returns early.
struct Owned {
    std::vector<VTBlock*> blocks;
    // Null entries may be in the list, since deleting a null pointer does nothing. Copying an
    // Owned would delete its blocks twice.
    ~Owned()
    {
        for (VTBlock* b : blocks)
            delete b;
    }
};

VTBlock* ControlBlock(const char* name, std::vector<WORD> ids)
{
    // The braces keep unset fields from holding leftover heap bytes, which a byte-for-byte
    // comparison would pick up.
    auto* b = new VTBlock{};
    std::strncpy(b->m_name, name, sizeof b->m_name - 1);
    std::strncpy(b->m_resourceName, "Voices", sizeof b->m_resourceName - 1);
    b->m_byControls = 1;
    b->m_length = static_cast<DWORD>(ids.size());
    // No bound is checked here, so a caller must pass no more ids than m_controlIds holds.
    for (size_t i = 0; i < ids.size(); ++i)
        b->m_controlIds[i] = ids[i];
    // These values are all nonzero, so a field lost on the way through the file comes back
    // different. The -12 also shows that a sign survives.
    b->m_reserved49 = 3;
    b->m_conditionOp = 2;
    b->m_conditionSource = -12;
    b->m_conditionValue = 7;
    b->m_macroArgument = 41;
    b->m_testMacro = 5;
    b->m_preFunction = 9;
    b->m_preFunctionArg = 4;
    b->m_customFunction = 17;
    b->m_customFunctionArg = 2;
    return b;
}

// Apart from the name and length, this sets other fields than ControlBlock does, so the pair
// covers both sets.
VTBlock* ByteBlock(const char* name)
{
    auto* b = new VTBlock{};
    std::strncpy(b->m_name, name, sizeof b->m_name - 1);
    b->m_startOffset = 24;
    b->m_length = 16;
    b->m_firstByteBits = 4;
    b->m_lastByteKeepBits = 1;
    b->m_instrumentId = 1234;
    return b;
}

std::string IniPath(const char* name) { return tvtest::MakeTempDir("blocks") + "/" + name; }

}  // namespace

TEST(BlockSetupFile, ExportThenImportGivesTheSameBlocks)
{
    Owned written;
    written.blocks = {ControlBlock("Osc", {5, 6, 700}), ByteBlock("Filter")};
    const std::string file = IniPath("Block Setup ID7.ini");
    ASSERT_TRUE(ExportBlockSetup(written.blocks, file.c_str()));
    Owned read;
    ASSERT_EQ(ImportBlockSetup(file.c_str(), read.blocks), BlockImport::kRead);
    ASSERT_EQ(read.blocks.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // This compares whole structs, so the bytes after a name's terminator and the ids past
        // m_length must match too.
        EXPECT_EQ(std::memcmp(read.blocks[i], written.blocks[i], sizeof(VTBlock)), 0);
    }
}

TEST(BlockSetupFile, SkipsUndefinedSectionsAndTellsMissingOrEmptyFiles)
{
    Owned written;
    // The null entry keeps its number in the file, so C is written as Block 2, but the import
    // drops it and C comes back at index 1.
    written.blocks = {ByteBlock("A"), nullptr, ByteBlock("C")};
    const std::string file = IniPath("three.ini");
    ASSERT_TRUE(ExportBlockSetup(written.blocks, file.c_str()));
    EXPECT_NE(BlockSetupText(written.blocks).find("[Block 1]\r\nDefined=0\r\n[Block 2]"), std::string::npos);
    Owned read;
    ASSERT_EQ(ImportBlockSetup(file.c_str(), read.blocks), BlockImport::kRead);
    ASSERT_EQ(read.blocks.size(), 2u);
    EXPECT_STREQ(read.blocks[1]->m_name, "C");

    Owned none;
    EXPECT_EQ(ImportBlockSetup(IniPath("absent.ini").c_str(), none.blocks), BlockImport::kMissing);
    const std::string empty = IniPath("empty.ini");
    tvtest::WriteFileBytes(empty, "[Block Setup]\r\nCount=0\r\n");
    EXPECT_EQ(ImportBlockSetup(empty.c_str(), none.blocks), BlockImport::kEmpty);
    // Both failed imports were given the same list, so this shows that neither added a block.
    EXPECT_TRUE(none.blocks.empty());
}

// The control list holds 200 numbers: a longer list, or a larger count, never writes past it.
TEST(BlockSetupFile, ControlListsAreCutToWhatTheBlockHolds)
{
    std::string ids;
    for (int i = 0; i < 250; ++i)
        ids += std::to_string(1000 + i) + ", ";
    struct Case {
        const char* name;
        int bytes;
        std::string controls;
        // The expected length is the smallest of the count, the numbers listed and 200: a count of
        // 9 with three numbers gives 3.
        DWORD length;
    } const cases[] = {
        {"250 numbers, count 250", 250, ids, 200},
        {"250 numbers, count 3", 3, ids, 3},
        {"count above the numbers", 9, "4, 5,6", 3},
        {"count 5000", 5000, ids, 200},
        {"nothing listed", 4, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = IniPath("cut.ini");
        tvtest::WriteFileBytes(file, "[Block Setup]\r\nCount=1\r\n[Block 0]\r\nDefined=1\r\nUse Controls=1\r\n"
                                     "Bytes in Block=" + std::to_string(c.bytes) +
                                         "\r\nControls=" + c.controls + "\r\nCustomBlockCtlID=77\r\n");
        Owned read;
        ASSERT_EQ(ImportBlockSetup(file.c_str(), read.blocks), BlockImport::kRead);
        ASSERT_EQ(read.blocks.size(), 1u);
        EXPECT_EQ(read.blocks[0]->m_length, c.length);
        // With length 0 there is no last number, and the unsigned subtraction would wrap.
        if (c.length > 0) {
            EXPECT_EQ(read.blocks[0]->m_controlIds[c.length - 1], c.controls == ids ? 1000 + c.length - 1 : 6u);
        }
        // The field after the list is untouched by it.
        EXPECT_EQ(read.blocks[0]->m_macroArgument, 0u);
        // This key stands after Controls in the file, so a cut list must not stop the reading of
        // later keys.
        EXPECT_EQ(read.blocks[0]->m_customFunction, 77);
    }
}

TEST(BlockSetupFields, TypedValuesFollowTheDialogRules)
{
    // The stored value is the bit number plus one, which leaves 0 for an empty or unreadable
    // field.
    EXPECT_EQ(BlockBitFromText("0"), 1);
    EXPECT_EQ(BlockBitFromText("7"), 8);
    EXPECT_EQ(BlockBitFromText(""), 0);
    EXPECT_EQ(BlockBitFromText("x"), 0);
    EXPECT_EQ(BlockBitText(0), "");
    EXPECT_EQ(BlockBitText(1), "0");
    // The second argument is the upper limit: 500 becomes 120, and -3 is raised to 0.
    EXPECT_EQ(BlockFirstOffset(500, 120), 120);
    EXPECT_EQ(BlockFirstOffset(-3, 120), 0);
    // Conditions may go below zero, but only to -8191.
    EXPECT_EQ(BlockConditionOffset(-9000, 120), -8191);
    EXPECT_EQ(BlockConditionOffset(-4095, 120), -4095);
    EXPECT_EQ(BlockConditionOffset(900, 120), 120);
    EXPECT_EQ(BlockDriverId("12ab"), 12);
    EXPECT_EQ(BlockDriverId("-5"), 0);
    EXPECT_EQ(BlockDriverId(""), 0);
}
