// The MIDI Name Document: escapes, makers and models, and whole documents checked against the
// published ones.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "collection/exchange/Exchange.h"
#include "collection/exchange/ExchangeText.h"
#include "helpers/ExchangeParts.h"

using namespace extest;

namespace {

// The checker's line for each file: its name and OK, or its faults.
std::string Check(const std::vector<std::string>& paths)
{
    // Paths are put in single quotes for the shell, since it would split them at blanks otherwise.
    std::string command = std::string("/usr/bin/python3 '") + TV_FIXTURE_DIR + "/exchange/midnam_check.py'";
    for (const std::string& path : paths)
        command += " '" + path + "'";
    // Error output joins the result, so a script that breaks off shows its message in the failed
    // comparison.
    command += " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return "no checker";
    std::string out;
    char line[1000];
    // A line longer than the buffer arrives in pieces, which joining puts together again.
    while (std::fgets(line, sizeof line, pipe) != nullptr)
        out += line;
    // The exit status is not used; callers compare the text, which must match in full.
    pclose(pipe);
    return out;
}

TEST(MidNam, ReservedAndForeignCharactersAreReplaced)
{
    // Reserved characters become three-digit hexadecimal references, so & (0x26) gives &#x026;.
    // The colon is replaced too. A byte outside ASCII, such as 0xE9, turns into a blank. The & of
    // a reference just written must not be escaped again.
    const struct {
        const char* given;
        const char* written;
    } cases[] = {{"A&B", "A&#x026;B"},       {"A:01", "A&#x03a;01"}, {"Caf\xE9", "Caf "},
                 {"<x>", "&#x03c;x&#x03e;"}, {"Plain 1", "Plain 1"}, {"a\"b'", "a&#x022;b&#x027;"}};
    for (const auto& c : cases) {
        std::string text = c.given;
        exchange::XMLReplaceInvalidChars(text);
        EXPECT_EQ(text, c.written) << c.given;
    }
}

TEST(MidNam, InstrumentNamesSplitIntoMakerAndModel)
{
    // A maker of two words is kept whole when it is recognised, as in "Tasty Chips"; otherwise the
    // first blank divides the name, so "Foo Bar Baz" gives "Foo" and "Bar Baz". A single word
    // serves as both maker and model, and a leading blank leaves the maker empty.
    const struct {
        const char* name;
        const char* maker;
        const char* model;
    } cases[] = {{"Roland JV-1080", "Roland", "JV-1080"},
                 {"Tasty Chips Synth", "Tasty Chips", "Synth"},
                 {"Korg Nautilus", "Korg", "Nautilus"},
                 {"Nautilus", "Nautilus", "Nautilus"},
                 {"Foo Bar Baz", "Foo", "Bar Baz"},
                 {" Lone", "", "Lone"},
                 {"", "", ""}};
    // Adding a maker to the table or removing one means changing this count as well.
    EXPECT_EQ(GetNumManufacturers(), 92);
    for (const auto& c : cases) {
        std::string maker;
        std::string model;
        GetManufacturerAndModel(c.name, maker, model);
        EXPECT_EQ(maker, c.maker) << c.name;
        EXPECT_EQ(model, c.model) << c.name;
    }
}

// The INI file written in SetUp describes the instrument's own bank, which the documents list
// beside the banks passed in the chain. Its folder, Def, must match the definition name that a
// test sets on the synth, and its file name the instrument's name.
class MidNamDocument : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = tvtest::MakeTempDir("midnam");
        basics.instrPath = tvtest::MakeTempDir("instruments");
        std::filesystem::create_directories(basics.instrPath + "/Def");
        // Names with &, a colon and < > check that escaping reaches banks, patches and notes
        // alike. Patch 1 is defined but has no keys, so the document must also be valid for an
        // empty key list.
        tvtest::WriteFileBytes(basics.instrPath + "/Def/Demo Synth.ini",
                               "[BankKey]\nNumBanks=1\nMSB0=9\nLSB0=1\nControllers=1\n"
                               "[MSB9:LSB1]\nName=Rhythm & Keys\nROM=1\nType Name=Drum\n"
                               "keynames=1\n0=D01 Kit: Std\n1=D02 Empty Keys\n"
                               "[MSB9:LSB1:Patch0]\ndefined=1\n36=Kick <1>\n"
                               "[MSB9:LSB1:Patch1]\ndefined=1\n"
                               "[Controllers]\n7=Volume\n");
    }

    std::string folder;
    TestBasics basics;
};

TEST_F(MidNamDocument, EveryFormPassesTheChecks)
{
    std::vector<std::string> paths;
    std::string expected;
    for (int modal = 0; modal < 2; ++modal) {
        // Two modal settings times nine methods make 18 documents, which are checked together in
        // one run of the script after the loops.
        for (BYTE method = 0; method <= 8; ++method) {
            basics.modal = modal;
            // The second name is empty and the third has a byte outside ASCII, both of which the
            // document has to turn into valid attributes.
            DataFile* user = MakeBank({.patches = 3, .method = method, .msb = 1, .lsb = -1,
                                       .unitType = "Prog", .names = {"A&B", "", "Caf\xE9"}});
            DataFile* drums = MakeBank({.patches = 2, .method = method, .msb = 2, .lsb = 4,
                                        .dataType = "Drum Kit", .kind = 16});
            char defn[] = "Def";
            // Points the synth at the Def folder from SetUp; the bank "Rhythm & Keys" in the
            // output comes from there.
            SetDefn(GetSynth(user), defn);
            Chain chain({user, drums});
            const std::string name = "doc" + std::to_string(modal) + std::to_string(method) + ".midnam";
            ASSERT_EQ(DiskMidiXMLInstrument(basics, folder.c_str(), name.c_str(), nullptr, chain.Head()), 1);
            paths.push_back(folder + "/" + name);
            // Built in the same order as paths, because the checker's lines are compared as one
            // string.
            expected += name + ": OK\n";
        }
    }
    // Modal off and on, methods 0 to 8, drum data beside user banks.
    EXPECT_EQ(Check(paths), expected);
    // The digits are modal 0 and method 1.
    const std::string text = tvtest::ReadFileBytes(folder + "/doc01.midnam");
    // Without the modal preference the one set lists every bank.
    EXPECT_TRUE(Contains(text, "<PatchBank Name=\"Rhythm &#x026; Keys\" ROM=\"true\">"));
    EXPECT_TRUE(Contains(text, "<PatchBank Name=\"Bank\" ROM=\"false\">"));
    // In "0=D01 Kit: Std" the key gives the program change, the part before the first blank the
    // patch number, and the rest the name.
    EXPECT_TRUE(Contains(text, "<Patch Number=\"D01\" Name=\"Kit&#x03a; Std\" ProgramChange=\"0\" >"));
    EXPECT_TRUE(Contains(text, "<Note Number=\"36\" Name=\"Kick &#x03c;1&#x03e;\" />"));
    // Without such a prefix the patch number counts from 1, while the program change counts from
    // 0.
    EXPECT_TRUE(Contains(text, "<Patch Number=\"1\" Name=\"A&#x026;B\" ProgramChange=\"0\" />"));
    // Either form passes: the blank that replaced the foreign character may be kept or trimmed at
    // the end.
    EXPECT_TRUE(Contains(text, "Name=\"Caf \" ") || Contains(text, "Name=\"Caf\" "));
    EXPECT_TRUE(Contains(text, "<Control Type=\"7bit\" Name=\"Volume\" Number=\"7\" />"));
    // The device type file beside it.
    const std::string device = tvtest::ReadFileBytes(basics.dataPath + "/MIDI Devices/Demo Synth.middev");
    EXPECT_TRUE(Contains(device, "<MIDIDeviceType Manufacturer=\"Demo\"\n\t\t\tModel=\"Synth\""));
    // With --noout xmllint prints nothing for a well-formed file, so any line read is a complaint;
    // --nonet stops it from fetching anything over the network.
    FILE* lint = popen(("xmllint --noout --nonet '" + basics.dataPath + "/MIDI Devices/Demo Synth.middev' 2>&1").c_str(), "r");
    ASSERT_NE(lint, nullptr);
    char line[300] = {};
    EXPECT_EQ(std::fgets(line, sizeof line, lint), nullptr) << line;
    EXPECT_EQ(pclose(lint), 0);
}

TEST_F(MidNamDocument, AnInstrumentNameWithoutAMakerTakesTheMakerItsDataGives)
{
    // "Demo Synth" does not begin with "Orvane", so the maker comes from the data and the whole
    // name becomes the model, instead of being split into "Demo" and "Synth".
    Chain chain({MakeBank({.make = "Orvane", .instrument = "Demo Synth"})});
    ASSERT_EQ(DiskMidiXMLInstrument(basics, folder.c_str(), "demo.midnam", nullptr, chain.Head()), 1);
    const std::string text = tvtest::ReadFileBytes(folder + "/demo.midnam");
    EXPECT_TRUE(Contains(text, "<Manufacturer>Orvane</Manufacturer>"));
    EXPECT_TRUE(Contains(text, "<Model>Demo Synth</Model>"));
    const std::string device = tvtest::ReadFileBytes(basics.dataPath + "/MIDI Devices/Demo Synth.middev");
    EXPECT_TRUE(Contains(device, "<MIDIDeviceType Manufacturer=\"Orvane\"\n\t\t\tModel=\"Demo Synth\""));
}

TEST_F(MidNamDocument, NoBanksTellsTheUser)
{
    DataFile* empty = MakeBank({});
    // The chain's one entry is marked as not defined, which leaves nothing to list. The user must
    // get exactly one message, and no file may be left behind.
    GetXtra(empty)->m_notDefined = 1;
    Chain chain({empty});
    AlertAnswer ok(IDOK);
    EXPECT_EQ(DiskMidiXMLInstrument(basics, folder.c_str(), "none.midnam", nullptr, chain.Head()), 0);
    EXPECT_EQ(ok.count, 1);
    EXPECT_FALSE(std::filesystem::exists(folder + "/none.midnam"));
}

}  // namespace
