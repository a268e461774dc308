// The environment document written into a copy of a template package.
#include <gtest/gtest.h>

#include <filesystem>

#include "collection/exchange/Exchange.h"
#include "helpers/ExchangeParts.h"

using namespace extest;

namespace {

// The first number is the offset where the template's tail begins, the second the length of that
// tail. The regions before it add up to the same offset, 315969 + 30 + 593 + 30720 + 512 = 347824,
// so filling them does not change the file's size.
constexpr size_t kOneModeTemplate = 347824 + 13606;

class LogicExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = tvtest::MakeTempDir("logic");
        basics.resourcePath = tvtest::MakeTempDir("resources");
        const std::string package = basics.resourcePath + "/Apple/Logic/VT Modes 1.logic/LgDoc";
        std::filesystem::create_directories(package);
        // A synthetic template: every byte tells its offset.
        templ.resize(kOneModeTemplate);
        // i * 7 alone would repeat every 256 bytes; the slowly growing second term breaks that, so
        // a region copied from a wrong offset shows up.
        for (size_t i = 0; i < templ.size(); ++i)
            templ[i] = char(i * 7 + i / 251);
        tvtest::WriteFileBytes(package + "/documentData", templ);
        tvtest::WriteFileBytes(package + "/displayState", "display");
    }

    std::string folder;
    std::string templ;
    TestBasics basics;
};

TEST_F(LogicExport, OneModeFillsTheTemplatesRegions)
{
    // 15 * 128 = 1920 names of 16 bytes fill the table of 30720 bytes exactly.
    DataFile* bank = MakeBank({.patches = 15 * 128, .method = 1, .msb = 2, .lsb = 0,
                               .names = {"A name longer than fifteen"}});
    ASSERT_EQ(DiskMidiLogicBankNames(basics, folder.c_str(), "Synth.logic", bank, nullptr), 1);
    const std::string data = tvtest::ReadFileBytes(folder + "/Synth.logic/LgDoc/documentData");
    ASSERT_EQ(data.size(), size_t(315969 + 30 + 593 + 30720 + 512 + 13606));
    EXPECT_EQ(tvtest::ReadFileBytes(folder + "/Synth.logic/LgDoc/displayState"), "display");
    EXPECT_EQ(data.substr(0, 315969), templ.substr(0, 315969));
    // The instrument's name sits in a field of 30 bytes, padded with zeros.
    EXPECT_EQ(data.substr(315969, 30), std::string("Demo Synth") + std::string(20, '\0'));
    EXPECT_EQ(data.substr(315999, 593), templ.substr(315999, 593));
    const size_t table = 315999 + 593;
    // A slot holds 15 characters and a closing zero, so the longer name is cut.
    EXPECT_EQ(data.substr(table, 16), std::string("A name longer t") + '\0');
    // The last slot of the table: bank 14, program 127, which is patch 14 * 128 + 127 = 1919.
    EXPECT_EQ(data.substr(table + 14 * 2048 + 127 * 16, 16), std::string("Patch 1919") + std::string(6, '\0'));
    const size_t events = table + 30720;
    // Two 16-byte records per bank: the even one sets controller 0 to the MSB, 2, and the odd one
    // controller 32 to the LSB, which counts up with the bank. Record 29, for example, belongs to
    // bank 14 and holds 14. The last two records serve no bank, and the final one alone has 0x80
    // in byte 15.
    for (int r = 0; r < 32; ++r) {
        const auto* record = reinterpret_cast<const BYTE*>(data.data() + events + 16 * r);
        if (r < 30) {
            EXPECT_EQ(record[0], 0xB0);
            EXPECT_EQ(record[5], 150 + r / 2);
            EXPECT_EQ(record[11], r % 2 == 0 ? 2 : r / 2);
            EXPECT_EQ(record[12], r % 2 == 0 ? 0 : 32);
        } else {
            EXPECT_EQ(record[5], 166) << r;
        }
        EXPECT_EQ(record[15], r == 31 ? 0x80 : 0) << r;
    }
    EXPECT_EQ(data.substr(events + 512), templ.substr(347824, 13606));
    FreeDataFile(bank);
}

TEST_F(LogicExport, NothingIsMadeWithoutATemplateOrWithTooManyModes)
{
    DataFile* bank = MakeBank({});
    basics.resourcePath = "/nonexistent";
    EXPECT_EQ(DiskMidiLogicBankNames(basics, folder.c_str(), "A.logic", bank, nullptr), 0);
    // Fatal, because back() on an empty list is undefined.
    ASSERT_FALSE(basics.monitor.empty());
    EXPECT_EQ(basics.monitor.back(), "Internal Error! Failed to open Logic documentData file");
    EXPECT_FALSE(std::filesystem::exists(folder + "/A.logic"));

    basics.modal = 1;
    std::vector<DataFile*> files;
    for (const char* unit : {"One", "Two", "Three", "Four", "Five"})
        files.push_back(MakeBank({.lsb = 1, .unitType = unit}));
    Chain chain(files);
    EXPECT_EQ(DiskMidiLogicBankNames(basics, folder.c_str(), "B.logic", nullptr, chain.Head()), 0);
    EXPECT_FALSE(std::filesystem::exists(folder + "/B.logic"));
    FreeDataFile(bank);
}

}  // namespace
