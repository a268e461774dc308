// Bank names as text, the hex dump, the old sequencer INI and the comma-separated list.
#include <gtest/gtest.h>

#include "collection/exchange/Exchange.h"
#include "helpers/ExchangeParts.h"

using namespace extest;

namespace {

class PatchLists : public ::testing::Test {
protected:
    void SetUp() override { folder = tvtest::MakeTempDir("lists"); }
    std::string Read(const char* name) const { return tvtest::ReadFileBytes(folder + "/" + name); }

    std::string folder;
    TestBasics basics;
};

TEST_F(PatchLists, HexDumpLinesShowSixteenBytesAndTheirText)
{
    // One byte more than a line holds. The first sixteen are the printable characters from 0 to ?,
    // the last is A.
    BYTE data[17];
    for (int i = 0; i < 16; ++i)
        data[i] = BYTE(0x30 + i);
    data[16] = 0x41;
    char line[100];
    // The return value tells whether the line was the last: 1 at offset 16 of 17, 0 at offset 0. A
    // short line is padded so that its text still starts at column 58: 8 for the offset, 16 * 3
    // for the bytes and 2 blanks.
    EXPECT_EQ(AsciiBuildLine(line, data, 16, 17), 1);
    EXPECT_EQ(std::string(line), "00010:  41 " + std::string(47, ' ') + "A" + std::string(15, ' '));
    // 0xF7 is not printable; it stays F7 among the bytes and shows as a dot in the text.
    data[3] = 0xF7;
    EXPECT_EQ(AsciiBuildLine(line, data, 0, 17), 0);
    EXPECT_EQ(std::string(line).substr(0, 20), "00000:  30 31 32 F7 ");
    EXPECT_EQ(std::string(line).substr(58), "012.456789:;<=>?");
}

TEST_F(PatchLists, HexDumpOfABank)
{
    // One patch of 17 bytes gives two dump lines, which come after six lines of heading.
    DataFile* bank = MakeBank({.patches = 1, .stride = 17});
    ASSERT_EQ(DiskMidiWriteAscii(basics, folder.c_str(), "dump.txt", bank, "My Bank", nullptr), 1);
    const std::vector<std::string> lines = Lines(Read("dump.txt"));
    ASSERT_GE(lines.size(), 8u);
    EXPECT_EQ(lines[0], "Filename: My Bank");
    EXPECT_EQ(lines[1], "Make: Demo Synth");
    EXPECT_EQ(lines[2], "Data: Bank");
    EXPECT_EQ(lines[6].substr(0, 8), "00000:  ");
    EXPECT_EQ(lines[7].substr(0, 11), "00010:  00 ");
    FreeDataFile(bank);
}

TEST_F(PatchLists, BankNamesOnOneLineWhenAnsweredNo)
{
    DataFile* bank = MakeBank({.patches = 2, .names = {"Piano", "Organ"}});
    {
        // The braces end this answer before the next one is set up. No puts all the names on one
        // line with a tab after each field; Yes, further down, gives each name its own line.
        AlertAnswer no(IDNO);
        ASSERT_EQ(DiskMidiBankNames(basics, folder.c_str(), "names.txt", bank, "Bank"), 1);
        EXPECT_EQ(no.count, 1);
    }
    const std::vector<std::string> lines = Lines(Read("names.txt"));
    ASSERT_EQ(lines.size(), 7u);
    // The label counts from 1 and the program number in brackets from 0.
    EXPECT_EQ(lines[6], " 1 Piano\t (0)\t 2 Organ\t (1)\t");
    {
        AlertAnswer yes(IDYES);
        ASSERT_EQ(DiskMidiBankNames(basics, folder.c_str(), "names.txt", bank, "Bank"), 1);
    }
    // Six heading lines come first, so index 7 is the second patch.
    EXPECT_EQ(Lines(Read("names.txt"))[7], " 2 Organ\t (1)");
    FreeDataFile(bank);
}

TEST_F(PatchLists, CommaSeparatedFieldsAreQuotedWhereNeeded)
{
    // A comma or a quotation mark in a name forces quotes around the field, and quotation marks
    // inside it are doubled; the plain name is written bare.
    DataFile* bank = MakeBank({.patches = 3, .names = {"Pad, warm", "Say \"hi\"", "Plain"}});
    ASSERT_EQ(DiskMidiBankNamesAndProperties(basics, folder.c_str(), "list.csv", bank), 1);
    const std::vector<std::string> lines = Lines(Read("list.csv"));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "Name,Number,Tag 1,Tag 2,Tag 3,Tag 4,Tag 5,Tag 6,Tag 7,Tag 8,Author,Song,"
                        "Musician,Band,Long Name,Copyright");
    // The tags and other properties are not set, but their commas are still written, so each row
    // keeps the columns of the heading.
    EXPECT_EQ(lines[1], "\"Pad, warm\", 1 ,,,,,,,,,,,,,,");
    EXPECT_EQ(lines[2], "\"Say \"\"hi\"\"\", 2 ,,,,,,,,,,,,,,");
    EXPECT_EQ(lines[3], "Plain, 3 ,,,,,,,,,,,,,,");
    FreeDataFile(bank);
}

TEST_F(PatchLists, TheOldIniKeepsOtherSections)
{
    DataFile* bank = MakeBank({.patches = 2, .names = {"A", "B"}});
    // A section of the user's own is in the file first. Exporting twice checks that it outlives
    // both the first write and the replacement of the export's own section.
    tvtest::WriteFileBytes(folder + "/cake.ini", "[Mine]\nx=1\n");
    ASSERT_EQ(DiskMidiCakewalk(basics, folder.c_str(), "cake.ini", bank, "T", nullptr), 1);
    ASSERT_EQ(DiskMidiCakewalk(basics, folder.c_str(), "cake.ini", bank, "T", nullptr), 1);
    const std::string text = Read("cake.ini");
    EXPECT_TRUE(Contains(text, "[Mine]"));
    EXPECT_TRUE(Contains(text, "[T - Demo Synth Bank]"));
    EXPECT_TRUE(Contains(text, "2 B"));
    FreeDataFile(bank);
}

TEST_F(PatchLists, DataNotDefinedWriteNothing)
{
    DataFile* bank = MakeBank({});
    // Both exports must refuse data with this mark by returning 0.
    GetXtra(bank)->m_notDefined = 1;
    EXPECT_EQ(DiskMidiBankNamesAndProperties(basics, folder.c_str(), "x.csv", bank), 0);
    EXPECT_EQ(DiskMidiTonevaultBankNames(basics, folder.c_str(), "x.ini", bank), 0);
    // Neither a heading nor a row may have been written.
    EXPECT_EQ(Read("x.csv"), "");
    FreeDataFile(bank);
}

}  // namespace
