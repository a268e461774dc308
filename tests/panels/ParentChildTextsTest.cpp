// The reference texts a bank window shows over the shipped set, and the children the set
// window's reference lists are built from: who uses a patch and what it uses, each name once
// where the device's data name it twice, every stored number through its conversion, and texts
// that stay under 30,000 characters however many patches use one.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/panels/helpers/NautilusReferences.h"

namespace {

using namespace pcref;

// The process's program type for the length of a test.
struct ProgramType {
    ProgramType(VTBasics* basics, int type) : basics(basics), was(basics->MainProgramType(-1))
    {
        basics->MainProgramType(type);
    }
    ~ProgramType() { basics->MainProgramType(was); }
    VTBasics* basics;
    int was;
};

class ParentChildTexts : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(set.read) << TV_NAUTILUS_SET;
        ASSERT_NE(set.Library(), nullptr);
    }
    NautilusSetWindow set;
    ProgramType type{set.basics, 3};
};

TEST_F(ParentChildTexts, ACombinationNamesEachProgramOnceAndItsArpsOutsideTheSingleInstrumentProgram)
{
    set.Name(9889, 5, "Big Pad");
    set.Name(9903, 12, "Twelve");
    set.Name(9909, 2, "User Two");
    set.Name(10003, 7, "Arp Seven");
    set.Name(10001, 1, "Int One");
    set.Name(10003, 8, "Arp Eight");
    TimbresOff(set, 9889, 5);
    Timbre(set, 9889, 5, 3, 0, 12);
    Timbre(set, 9889, 5, 9, 0, 12);
    Timbre(set, 9889, 5, 10, 17, 2);         // bank 17 is USER-A, 9909
    Timbre(set, 9889, 5, 11, 51, 1);         // bank 51 has no ID
    Timbre(set, 9889, 5, 12, 0, 12, false);  // off
    CombiArp(set, 9889, 5, 1, 0, 2060);
    CombiArp(set, 9889, 5, 2, 1, 6);
    CombiArp(set, 9889, 5, 3, 0, 2060);
    CombiArp(set, 9889, 5, 0, 1, 2061, false);
    ProgramArp(set, 9903, 12, 0, 2061);

    // Each part ends in "; ", and the arpeggios' part starts with a blank of its own.
    EXPECT_EQ(set.NamesFor(9889, 5), "uses Programs: Twelve, User Two;  uses Arps: Arp Seven, Int One; ");
    EXPECT_EQ(set.NamesFor(9903, 12), "used by Combis: Big Pad;  uses Arps: Arp Eight; ");
    // The children follow the data, active or not: twice the same program, the user patterns
    // block by block.
    EXPECT_EQ(Children(set, 9889, 5),
              (Pairs{{12, 9903}, {12, 9903}, {2, 9909}, {8, 10003}, {7, 10003}, {7, 10003}}));

    set.basics->MainProgramType(5);
    EXPECT_EQ(set.NamesFor(9889, 5), "uses Programs: Twelve, User Two; ");
    EXPECT_EQ(set.NamesFor(9903, 12), "used by Combis: Big Pad; ");
}

TEST_F(ParentChildTexts, SetListSlotsNameTheirChildrenOnceAndEachChildNamesItsSlots)
{
    set.Name(9886, 3, "Gig");
    set.Name(9889, 9, "Pad");
    set.Name(9903, 4, "Wrong");
    set.Name(10435, 6, "UserAA Six");
    set.Name(9935, 11, "Verse");
    set.Name(9909, 3, "UserProg");
    ClearSlots(set, 9886, 3);
    Slot(set, 9886, 3, 4, kCombi, 1, 9);
    Slot(set, 9886, 3, 7, kCombi, 1, 9);
    Slot(set, 9886, 3, 8, kCombi, 15, 4);     // 15 + 9888 would be program bank INT-A
    Slot(set, 9886, 3, 10, kProgram, 31, 6);  // bank 31, with its sixth bit, is 10435
    Slot(set, 9886, 3, 5, kSong, 9, 11);      // a song slot's bank is not looked at
    Slot(set, 9886, 3, 12, kProgram, 51, 6);
    TimbresOff(set, 9935, 11);
    Timbre(set, 9935, 11, 0, 17, 3);

    EXPECT_EQ(set.NamesFor(9886, 3), "uses: Pad, Verse, UserAA Six; ");
    EXPECT_EQ(Children(set, 9886, 3), (Pairs{{9, 9889}, {11, 9935}, {9, 9889}, {6, 10435}}));
    EXPECT_EQ(set.NamesFor(9889, 9), "used by SetLists: Gig Slot 4, Gig Slot 7; ");
    EXPECT_EQ(set.NamesFor(9935, 11), "uses Programs: UserProg; used by SetLists: Gig Slot 5; ");
    EXPECT_EQ(set.NamesFor(10435, 6), "used by SetLists: Gig Slot 10; ");
    EXPECT_EQ(set.NamesFor(9903, 4), "");
}

TEST_F(ParentChildTexts, AProgramUsedByACombinationAndASongNamesBothOnce)
{
    set.Name(9903, 20, "Strings");
    set.Name(9888, 3, "Strings Combi");
    set.Name(9935, 7, "Song Seven");
    Timbre(set, 9888, 3, 2, 0, 20);
    Timbre(set, 9888, 3, 6, 0, 20);
    Timbre(set, 9935, 7, 5, 0, 20);
    Timbre(set, 9890, 1, 4, 0, 20, false);  // a timbre that is off uses nothing
    set.Name(9890, 1, "Off Combi");
    EXPECT_EQ(set.NamesFor(9903, 20), "used by Combis: Strings Combi; used by Songs: Song Seven; ");
}

// An HD-1 program's wave sequences and drum kits by its oscillator mode, and the same bytes in
// an EXi program, whose references they are not.
TEST_F(ParentChildTexts, AnHD1ProgramsOscillatorModeChoosesItsWaveSequencesAndKits)
{
    set.MakeHD1(10440);
    set.Name(10440, 8, "HD Prog");
    set.Name(10441, 8, "EXi Prog");
    set.Name(9954, 0, "WS One");
    set.Name(10455, 2, "WS Two");
    set.Name(9938, 5, "Kit Five");
    set.Name(9945, 0, "Kit AA");
    for (WORD bank : {WORD{10440}, WORD{10441}}) {
        Zone(set, bank, 8, 1, 1, 150);  // 9954/0
        Zone(set, bank, 8, 2, 3, 600);  // 10455/2
        Zone(set, bank, 8, 2, 4, 1046); // past every bank
        Kit(set, bank, 8, 1, 45);       // 9938/5
    }
    const Pairs ws1 = {{0, 9954}};
    const Pairs ws2 = {{2, 10455}};
    struct Case {
        int mode;
        int osc2Kit;
        Pairs children;
        const char* waveSeqText;
        const char* kitText;
    };
    const Case cases[] = {
        {0, 161, {{0, 9954}}, "used by Programs: HD Prog; ", ""},
        {1, 161, {{2, 10455}, {0, 9954}}, "used by Programs: HD Prog; ", ""},
        {2, 161, {{5, 9938}}, "", "used by Programs: HD Prog; "},
        {5, 161, {{0, 9945}, {5, 9938}}, "", "used by Programs: HD Prog; "},
        {5, 155, {{5, 9938}}, "", "used by Programs: HD Prog; "},  // a general-MIDI kit: none
        {3, 161, {}, "", ""},
        {4, 161, {}, "", ""},
        {7, 161, {}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + ", second kit " + std::to_string(c.osc2Kit));
        for (WORD bank : {WORD{10440}, WORD{10441}}) {
            OscMode(set, bank, 8, c.mode);
            Kit(set, bank, 8, 2, c.osc2Kit);
        }
        EXPECT_EQ(Children(set, 10440, 8), c.children);
        EXPECT_EQ(Children(set, 10441, 8), Pairs{});
        EXPECT_EQ(set.NamesFor(9954, 0), c.waveSeqText);
        EXPECT_EQ(set.NamesFor(9938, 5), c.kitText);
    }
    // Mode 1 names its second oscillator's sequence too; the general-MIDI kits have no text.
    OscMode(set, 10440, 8, 1);
    EXPECT_EQ(set.NamesFor(10455, 2), "used by Programs: HD Prog; ");
    EXPECT_EQ(set.NamesFor(9944, 15), "");
}

TEST_F(ParentChildTexts, KitsAndArpeggiosUsedOnlyByUserAAProgramsNameThem)
{
    set.MakeHD1(9903);
    set.MakeHD1(10435);
    set.Name(9903, 2, "Int Drummer");
    set.Name(10435, 6, "Drummer");
    set.Name(9938, 5, "Kit Five");
    set.Name(10003, 9, "Groove");
    set.Name(9889, 3, "Groove Combi");
    set.Name(9968, 300, "Pattern");
    OscMode(set, 10435, 6, 2);
    Kit(set, 10435, 6, 1, 45);
    ProgramArp(set, 10435, 6, 1, 2062);
    ProgramPattern(set, 10435, 6, 2, 300);
    EXPECT_EQ(set.NamesFor(9938, 5), "used by Programs: Drummer; ");
    EXPECT_EQ(set.NamesFor(10003, 9), "used by Programs: Drummer; ");
    EXPECT_EQ(Children(set, 10435, 6), (Pairs{{9, 10003}, {300, 9968}, {5, 9938}}));

    OscMode(set, 9903, 2, 5);
    Kit(set, 9903, 2, 2, 45);
    ProgramArp(set, 9903, 2, 3, 2062);
    CombiArp(set, 9889, 3, 2, 1, 2062);
    EXPECT_EQ(set.NamesFor(9938, 5), "used by Programs: Int Drummer, Drummer; ");
    EXPECT_EQ(set.NamesFor(10003, 9), "used by Combis: Groove Combi; used by Programs: Int Drummer, Drummer; ");
    // Drum-track patterns have no text.
    EXPECT_EQ(set.NamesFor(9968, 300), "");
}

TEST_F(ParentChildTexts, BanksOutsideTheMapHaveNoTextAndNoChildren)
{
    for (int id : {9884, 9885, 9934, 9969, 10000, 10004, 10460, 0}) {
        std::vector<char> text(tvtest::kNamesBuffer, 'x');
        set.Library()->GetNamesFor(id, 0, text.data());
        EXPECT_EQ(text[0], 0) << id;
        EXPECT_EQ(Children(set, id, 0), Pairs{}) << id;
    }
    // A patch past its bank reads nothing.
    EXPECT_EQ(Children(set, 9886, 128), Pairs{});
    EXPECT_EQ(set.NamesFor(9886, 128), "");
}

// Every combination of nine banks names one program with a 24-character name, joined: 1,152
// names make a list of 29,950 characters, and the combinations' part 29,968 with its head and
// end. One more user of n characters adds n + 2.
TEST_F(ParentChildTexts, TextsStayUnder30000CharactersAndASetListPartWithoutRoomIsLeftOut)
{
    set.Name(9886, 0, "SL");
    ClearSlots(set, 9886, 0);
    Slot(set, 9886, 0, 0, kProgram, 1, 7);
    char name[32];
    for (WORD bank = 9888; bank <= 9896; ++bank)
        for (int c = 0; c < 128; ++c) {
            std::snprintf(name, sizeof name, "Combination %04d %07d", bank, c);
            set.Name(bank, c, name);
            Timbre(set, bank, c, 0, 1, 7);
        }
    struct Case {
        const char* what;
        int extra;  // characters of one more user's name; 0 none
        size_t length;
        const char* tail;
    };
    const Case cases[] = {
        {"room for part of the set-list part", 0, 29997, "0000127; used by SetLists: SL Slo...; "},
        {"room for none of it, 29,979 held", 9, 29979, ", Extra 999; "},
        {"room for none of it, 29,980 held", 10, 29980, ", Extra 9999; "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.extra > 0) {
            set.Name(9897, 0, "Extra " + std::string(static_cast<size_t>(c.extra) - 6, '9'));
            Timbre(set, 9897, 0, 0, 1, 7);
        }
        const std::string text = set.NamesFor(9904, 7);
        EXPECT_EQ(text.size(), c.length);
        EXPECT_EQ(text.substr(text.size() - std::strlen(c.tail)), c.tail);
    }
    // Every combination and song: the combinations' list is cut at 29,980 characters, and the
    // songs' part finds no room.
    for (WORD bank = 9897; bank <= 9901; ++bank)
        for (int c = 0; c < 128; ++c) {
            std::snprintf(name, sizeof name, "Combination %04d %07d", bank, c);
            set.Name(bank, c, name);
            Timbre(set, bank, c, 0, 1, 7);
        }
    for (int s = 0; s < 200; ++s) {
        std::snprintf(name, sizeof name, "Song %019d", s);
        set.Name(9935, s, name);
        Timbre(set, 9935, s, 0, 1, 7);
    }
    const std::string text = set.NamesFor(9904, 7);
    EXPECT_EQ(text.size(), 16u + 29980u + 2u);
    EXPECT_EQ(text.find("used by Songs"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 2), "; ");
}

// A combination bank cut short inside its last combination's second timbre: the first timbre is
// read, and what lies past the data names nothing (bytes past the end are not taken as 0, which
// would name program 0 of bank A fifteen times).
TEST_F(ParentChildTexts, BytesPastTheEndOfAShortDataFileNameNothing)
{
    DataFile* bank = set.Bank(9900);
    ASSERT_NE(bank, nullptr);
    const Synth* s = bank->m_pShdr;
    set.Name(9905, 44, "Kept");
    Timbre(set, 9900, 127, 0, 2, 44);
    const DWORD whole = bank->m_bodyLen;
    bank->m_bodyLen = s->m_headerSize + 127 * s->m_patchStride + 3100;
    const auto children = Children(set, 9900, 127);
    const std::string text = set.NamesFor(9900, 127);
    bank->m_bodyLen = whole;  // the body is freed with its length
    EXPECT_EQ(children, (Pairs{{44, 9905}}));
    EXPECT_EQ(text, "uses Programs: Kept; ");
}

}  // namespace
