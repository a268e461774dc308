// The HD-1 editor's text lists and number tables, asked directly: their sizes, the entries at the
// edges of the lists built by a rule, the drum-kit and wave-sequence links, and the source lists
// cut from the full modulation-source list.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "panels/hub/PanelHD1/PanelHD1Lists.h"

namespace {

std::string Entry(int list, int index)
{
    char text[512];
    // The filler makes a missing terminator visible: a text written without its closing zero would
    // run on into '#' characters and fail the comparison. The zero in the last byte keeps the
    // conversion to std::string inside the buffer even then.
    std::memset(text, '#', sizeof text);
    text[sizeof text - 1] = 0;
    if (!HD1Lists::Text(list, index, text))
        return "<none>";
    return text;
}

std::vector<std::string> Entries(int list)
{
    std::vector<std::string> entries;
    for (int i = 0; i < HD1Lists::TextSize(list); ++i)
        entries.push_back(Entry(list, i));
    return entries;
}

// Pins the size of each list number from -2 to 300. A number absent from the map must report 0, so
// a list added or resized in the library needs its entry here as well.
TEST(HD1ListsTest, EveryListHasItsSizeAndOthersAreUndefined)
{
    const std::map<int, int> sizes = {
        {1, 3},    {2, 2},    {3, 2},   {4, 26},  {5, 3},   {6, 7},   {7, 27},  {8, 17},  {9, 2},   {10, 143},
        {11, 18},  {12, 74},  {13, 3},  {14, 8},  {15, 3},  {16, 2},  {17, 4},  {18, 4},  {19, 7},  {20, 5},
        {21, 42},  {22, 37},  {23, 39}, {24, 48}, {25, 47}, {26, 41}, {27, 39}, {28, 53}, {29, 53}, {30, 42},
        {31, 40},  {32, 48},  {33, 48}, {34, 4},  {35, 98}, {36, 4},  {37, 3},  {38, 26}, {39, 3},  {40, 7},
        {41, 128}, {42, 18},  {43, 8},  {44, 231}, {45, 49}, {46, 4}, {47, 100}, {49, 20}, {50, 17}, {51, 264},
        {52, 758}, {53, 9},   {54, 273}, {55, 758}, {58, 42}, {175, 166}, {196, 10}};
    for (int list = -2; list <= 300; ++list) {
        const auto it = sizes.find(list);
        EXPECT_EQ(HD1Lists::TextSize(list), it == sizes.end() ? 0 : it->second) << "list " << list;
    }
    // An undefined list answers nothing and leaves the caller's buffer as it was.
    for (int list : {0, 48, 56, 57, 59, 197}) {
        // Eight bytes are enough only because Text must refuse these calls without writing. The
        // numbers tried lie before the first list, in the gaps between defined ones, and just past
        // the last.
        char text[8] = "keep";
        EXPECT_EQ(HD1Lists::Text(list, 0, text), 0) << list;
        EXPECT_STREQ(text, "keep");
    }
    // List 1 has three entries, so 0 to 2 are valid. Index 3 and index -1 test both sides of that
    // range on a list that does exist.
    char text[8] = "keep";
    EXPECT_EQ(HD1Lists::Text(1, 3, text), 0) << "one past the end";
    EXPECT_EQ(HD1Lists::Text(1, -1, text), 0);
    EXPECT_STREQ(text, "keep");
}

TEST(HD1ListsTest, EntriesAtTheEdgesOfEachList)
{
    struct Case {
        int list, index;
        const char* text;
    };
    // For lists built by a rule, the indexes sit where the step changes. List 44 rises by 0.20 up
    // to entry 55 (-01.00), by 0.05 up to 65 (-00.50), then by 0.01 through zero at 115, and
    // mirrors this up to 230. List 175 steps by 10 up to entry 40 (500), by 20 up to 65 (1.00k),
    // by 50 up to 85 (2.00k), then by 100. In list 12 entry i is (i - 36) * 5, with "Random" after
    // the last number.
    const Case cases[] = {
        // Lists 6 and 40 are the same data.
        {6, 5, "1/2"}, {40, 5, "1/2"},
        // The backslash pairs stay two characters for the list control.
        {13, 1, "MS\\tMultisample"}, {42, 0, "^591:9884\\d:User 0"}, {43, 7, "^653:9884\\d:User Sub 7"},
        {14, 6, ""}, {14, 7, ""}, {4, 21, ""}, {38, 21, "1/2"},
        {8, 16, "Soft  (CC#67)"}, {50, 1, "SW 2 Mod. (CC#81)"},
        {36, 0, "Patch.Common.klt"}, {36, 1, "Effect.klt"},
        {7, 11, "User Octave Scale 00"}, {7, 26, "User Octave Scale 15"},
        // Controllers: the named ones, then MIDI CC#00 to CC#95 and CC#102 to CC#119.
        {10, 28, "MFX Send 2  (CC#91)"}, {10, 29, "MIDI CC#00"}, {10, 38, "MIDI CC#09"}, {10, 124, "MIDI CC#95"},
        {10, 125, "MIDI CC#102"}, {10, 142, "MIDI CC#119"},
        {12, 0, "-180"}, {12, 35, "-5"}, {12, 36, "0"}, {12, 37, "+5"}, {12, 72, "+180"}, {12, 73, "Random"},
        {35, 0, "0000[ms]"}, {35, 25, "0050[ms]"}, {35, 26, "0060[ms]"}, {35, 41, "0250[ms]"},
        {35, 56, "1000[ms]"}, {35, 57, "1100[ms]"}, {35, 96, "5000[ms]"}, {35, 97, "KeyOff"},
        {41, 0, "Random"}, {41, 63, "L063"}, {41, 64, "C064"}, {41, 127, "R127"},
        {44, 0, "-12.00"}, {44, 55, "-01.00"}, {44, 56, "-00.95"}, {44, 65, "-00.50"}, {44, 66, "-00.49"},
        {44, 114, "-00.01"}, {44, 115, "+00.00"}, {44, 164, "+00.49"}, {44, 165, "+00.50"}, {44, 175, "+01.00"},
        {44, 230, "+12.00"},
        {175, 0, "100"}, {175, 40, "500"}, {175, 41, "520"}, {175, 64, "980"}, {175, 65, "1.00k"},
        {175, 85, "2.00k"}, {175, 86, "2.10k"}, {175, 165, "10.00k"},
        {47, 0, "None"}, {47, 99, "Electric Guitar 3"}, {58, 40, "GM"}, {58, 41, ""},
        {196, 1, "triplet 16th"}, {196, 7, "Triplet Half"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Entry(c.list, c.index), c.text) << "list " << c.list << " entry " << c.index;
}

// Checks where each bank starts and ends in the lists, since the number after the colon changes
// there while the number after the caret restarts at 0.
TEST(HD1ListsTest, KitAndWaveSequenceListsLinkEachEntryToItsBank)
{
    // Entries of the first bank, A, end in 17 blanks; those of the later banks have none. The
    // comparison is exact, so the padding counts.
    const std::string blanks(17, ' ');
    struct Case {
        int index;
        std::string text;
    };
    // The two drum-kit lists share their rule and differ in length only.
    const std::vector<Case> kits = {
        {0, "A0 ^0:9937" + blanks},   {39, "A39 ^39:9937" + blanks}, {40, "B00 ^0:9938"},
        {41, "B01 ^1:9938"},          {56, "C00 ^0:9939"},           {151, "H15 ^15:9944"},
        {152, "g(d)001: STANDARD Kit"}, {160, "g(d)009: SFX Kit"},   {161, "I00 ^0:9945"},
        {177, "J00 ^0:9946"},         {263, "O06 ^6:9951"},
    };
    for (int list : {51, 54})
        for (const Case& c : kits)
            EXPECT_EQ(Entry(list, c.index), c.text) << "list " << list << " entry " << c.index;
    // List 51 stops at O06, entry 263, while list 54 runs on to O15 at 272. Index 264 is therefore
    // one past the end of the shorter list only.
    EXPECT_EQ(Entry(54, 272), "O15 ^15:9951");
    EXPECT_EQ(Entry(51, 264), "<none>");

    // Bank A holds 150 entries and each later bank 32: O31 is 150 + 14 * 32 - 1 = 597. The linked
    // numbers run without a gap from 9953 to 9967 for A to O, then jump to 10455 for P, so one
    // continuous formula would not cover the list.
    const std::vector<Case> sequences = {
        {0, "A0 ^0:9953" + blanks}, {149, "A149 ^149:9953" + blanks}, {150, "B00 ^0:9954"},
        {181, "B31 ^31:9954"},      {182, "C00 ^0:9955"},             {597, "O31 ^31:9967"},
        {598, "P00 ^0:10455"},      {630, "Q00 ^0:10456"},            {757, "T31 ^31:10459"},
    };
    for (int list : {52, 55})
        for (const Case& c : sequences)
            EXPECT_EQ(Entry(list, c.index), c.text) << "list " << list << " entry " << c.index;
}

// Each short source list keeps the full list's order, leaves out exactly the entries named and
// respells some; read back through its respellings, it is the full list without those entries.
TEST(HD1ListsTest, SourceListsAreTheFullListWithEntriesLeftOut)
{
    // List 29 is the reference for all the cases below, so its size and the two-blank spelling
    // that the respellings map back to are settled first.
    const std::vector<std::string> all = Entries(29);
    ASSERT_EQ(all.size(), 53u);
    EXPECT_EQ(all[30], "Knob Mod.5  (CC#20)");
    // These four are missing from every list compared here, so they are filtered once for all
    // cases and leftOut names only what a list drops beyond them. List 45 drops nothing more: 53 -
    // 4 = 49 entries.
    const std::set<std::string> gates = {"Gate1", "Gate1+Damper", "Gate2", "Gate2+Damper"};
    const std::map<std::string, std::string> oneBlank = {{"Knob Mod.5 (CC#20)", "Knob Mod.5  (CC#20)"},
                                                         {"Knob Mod.6 (CC#21)", "Knob Mod.6  (CC#21)"}};
    struct Case {
        int list;
        // Spelt as list 29 spells them, because they are matched against that list and not against
        // the short one.
        std::set<std::string> leftOut;
        std::map<std::string, std::string> respelt;  // as the list writes it -> as list 29 does
        // How many empty entries close the list. List 28 keeps 48 names and adds 5 blanks, which
        // gives it the same size, 53, as the full list.
        int emptyTail;
    };
    const std::vector<Case> cases = {
        {21, {"Wave Seq AMS Out1", "Wave Seq AMS Out2", "Pitch EG", "Filter EG", "Amp EG", "LFO 1", "LFO 2"},
         oneBlank, 0},
        {24, {"LFO 1"}, oneBlank, 0},
        {25, {"LFO 1", "LFO 2"}, oneBlank, 0},
        {26, {"Pitch EG", "LFO 1", "LFO 2", "Filter Key Track", "Amp Key Track", "Common Key Track 1",
              "Common Key Track 2", "Note Number"},
         oneBlank, 0},
        {28, {"Common LFO"},
         {{"Knob Mod.7 (CC#20)", "Knob Mod.5  (CC#20)"}, {"Knob Mod.8 (CC#21)", "Knob Mod.6  (CC#21)"}}, 5},
        {30, {"Filter EG", "LFO 1", "LFO 2", "Common LFO", "Filter Key Track", "Amp Key Track", "Note Number"},
         oneBlank, 0},
        {32, {"AMS Mixer 1"}, oneBlank, 0},
        {33, {"AMS Mixer 2"}, oneBlank, 0},
        {45, {},
         {{"LFO1", "LFO 1"}, {"LFO2", "LFO 2"}, {"Common Key Track1", "Common Key Track 1"},
          {"Common Key Track2", "Common Key Track 2"}, {"JS-X  (CC#02)", "JS-Y  (CC#02)"},
          {"Knob Mod 5  (CC#20)", "Knob Mod.5  (CC#20)"}, {"Knob Mod 6  (CC#21)", "Knob Mod.6  (CC#21)"},
          {"Knob Mod 5[+]", "Knob Mod.5[+]"}, {"Knob Mod 6[+]", "Knob Mod.6[+]"},
          {"Sostenuto  (CC#66)", "Sotenuto  (CC#66)"}, {"X-Y +X Mod  (CC#85)", "X-Y +X Mod.  (CC#85)"},
          {"X-Y -X Mod  (CC#86)", "X-Y -X Mod.  (CC#86)"}, {"X-Y +Y Mod  (CC#87)", "X-Y +Y Mod.  (CC#87)"},
          {"X-Y -Y Mod  (CC#88)", "X-Y -Y Mod.  (CC#88)"}},
         0},
    };
    for (const Case& c : cases) {
        std::vector<std::string> entries = Entries(c.list);
        // The subtractions below are unsigned, so a list shorter than its expected tail would wrap
        // around to a huge index; the assertion stops the test before that.
        ASSERT_GE(entries.size(), static_cast<size_t>(c.emptyTail)) << c.list;
        for (size_t i = entries.size() - static_cast<size_t>(c.emptyTail); i < entries.size(); ++i)
            EXPECT_EQ(entries[i], "") << "list " << c.list << " entry " << i;
        entries.resize(entries.size() - static_cast<size_t>(c.emptyTail));
        // Only a whole entry found in the map is replaced, and any other passes through unchanged,
        // so a spelling difference not listed in the case still fails.
        for (std::string& entry : entries) {
            const auto it = c.respelt.find(entry);
            if (it != c.respelt.end())
                entry = it->second;
        }
        // Built in list 29's order, so the vector comparison checks the order and repeated entries
        // as well as which names are present.
        std::vector<std::string> expected;
        for (const std::string& entry : all)
            if (!c.leftOut.count(entry) && !gates.count(entry))
                expected.push_back(entry);
        EXPECT_EQ(entries, expected) << "list " << c.list;
    }
}

// The number tables are numbered separately from the text lists: table 7 has 6 values, while text
// list 7 has 27 entries.
TEST(HD1ListsTest, NumberTables)
{
    const std::map<int, int> sizes = {{7, 6},   {8, 26},  {9, 12},  {11, 9},  {13, 2},   {14, 100},
                                      {15, 11}, {16, 6},  {17, 4},  {18, 5},  {19, 14},  {20, 11},
                                      {21, 13}, {22, 5},  {23, 16}, {24, 5},  {25, 5},   {26, 2},
                                      {128, 21}, {129, 60}, {131, 2}, {132, 2}, {133, 2}, {240, 9}};
    // Tables 10 and 12 are not in the map, so they must report size 0, in line with the 0 their
    // lookups give below.
    for (int table = -2; table <= 300; ++table) {
        const auto it = sizes.find(table);
        EXPECT_EQ(HD1Lists::TableSize(table), it == sizes.end() ? 0 : it->second) << "table " << table;
    }
    struct Case {
        int table, index;
        long value;
    };
    // Several cases take a table's last entry, such as 25 of table 8's 26 or 59 of table 129's 60.
    // Table 7 ends at index 5, so 6 and -1 fall just outside. A 0 from Table does not by itself
    // tell an outside index from a stored zero; TableSize gives the bounds.
    const Case cases[] = {
        {240, 8, 195}, {11, 6, 193}, {8, 6, 106}, {8, 7, 132}, {8, 15, 116}, {8, 16, 129}, {8, 25, 120},
        {14, 78, 274}, {14, 79, 316}, {14, 99, 342}, {19, 7, 11}, {19, 9, 15}, {19, 13, 52}, {20, 1, 8},
        {21, 3, 11}, {13, 1, 275}, {129, 59, 192},
        // Outside a table, and tables that are named but empty, give 0.
        {10, 0, 0}, {12, 0, 0}, {7, 6, 0}, {7, -1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HD1Lists::Table(c.table, c.index), c.value) << "table " << c.table << " entry " << c.index;
}

}  // namespace
