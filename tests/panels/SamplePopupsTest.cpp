// The sample pop-ups and start offsets of the three catalogues, driven as their callers drive
// them: the selectors of an editor's control 8 in the shipped set, its catalogue filled by the
// device emulator, on string-list controls of the names the catalogue looks for.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/panels/SampleSet.h"

namespace {

using Uuid16 = std::array<uint8_t, 16>;
using tvtest::FactoryUuidOf;

// These three values say which editor a control, a selection or a selector run belongs to. Each
// one names an editor with its own trio or trios of bank, sample and start offset lists in SetUp.
constexpr WORD kWave = 9952;
constexpr WORD kProgram = 9902;
constexpr WORD kDrum = 9936;
// Stands for a bank that the catalogue lacks. Its last byte is 16, so the low bit is clear and it
// counts as a mono bank until Stereo turns that byte into 17.
constexpr Uuid16 kUnknown = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// Gives the stereo partner of a mono bank by setting the low bit of the last byte. The parameter
// is a copy, so constants such as kUnknown stay mono, and a UUID that is already stereo comes back
// unchanged.
Uuid16 Stereo(Uuid16 uuid)
{
    uuid[15] |= 1;
    return uuid;
}

// Public: the tables of cases reach the fixture.
class SamplePopups : public tvtest::SampleSetTest {
public:
    void SetUp() override
    {
        SampleSetTest::SetUp();
        // This replaces the whole sample set, so the edits below have to come after it, and all of
        // them before a test calls FeedCatalogue.
        device.samples = tvtest::DemoSamples();
        // The first protocol's EXs 2 is the vintage library, loaded; its second sample offers
        // a start offset of 3 but is not loaded.
        device.samples.libraries[2].exs = 2;
        device.samples.libraries[2].loaded = true;
        device.samples.libraries[1].banks[1][1].startOffset = 3;
        device.samples.libraries[2].banks[1][1].startOffset = 3;
        // The empty middle name checks that an unnamed RAM sample keeps its place: the first
        // protocol's list must read "0000: RAM One", "0001: ", "0002: RAM Three", with no entry
        // dropped and no number shifted.
        device.samples.ramNames[0] = {"RAM One", "", "RAM Three"};
        device.samples.libraries[4].loaded = false;
        // The second argument is the id that the cases hand back as argument a when a selector
        // fills that list, for example 7002 for waveSample. An id changed here must change in the
        // tables too.
        waveBank = AddList(kWave, 7001, "Wave Sequence Bank Select 1", 100);
        waveSample = AddList(kWave, 7002, "Wave Sequence Multisample Select 1", 101);
        waveOffset = AddList(kWave, 7003, "Wave Sequence Start Offset 1", 102);
        // The cases on this trio run with c 9 and d 0x300, which have to agree with the oscillator
        // and zone in these names.
        zoneBank = AddList(kProgram, 7011, "OSC1 Trigger Zone 4 MS Bank", 100);
        zoneSample = AddList(kProgram, 7012, "OSC1 Trigger Zone 4", 101);
        zoneOffset = AddList(kProgram, 7013, "OSC1 Trigger Zone 4 MS Start Offset", 102);
        // The start offset cases on this trio pass 2 << 24 as d, which has to agree with the Mid
        // Low part in these names.
        pcmBank = AddList(kProgram, 7021, "[PCM] Mid Low MS Bank", 103);
        pcmSample = AddList(kProgram, 7022, "[PCM] Mid Low MS Sample", 104);
        pcmOffset = AddList(kProgram, 7023, "[PCM] Mid Low MS Start Offset", 105);
        drumBank = AddList(kDrum, 7031, "Drumkit Key [[Ctl#95]] DS1: Sample Bank", 100);
        drumSample = AddList(kDrum, 7032, "Drumkit Key [[Ctl#95]] DS1: Sample", 101);
        drumOffset = AddList(kDrum, 7033, "Drumkit Key [[Ctl#95]] DS1: Start Offset", 102);
        ASSERT_NE(drumOffset, nullptr);
        // Run uses the result of Lists without a check, so a missing catalogue object has to stop
        // here. A fatal failure in SetUp keeps googletest from running the test body.
        for (WORD editor : {kWave, kProgram, kDrum})
            ASSERT_NE(Lists(editor), nullptr) << editor;
    }
    // The editor's catalogue object set to the version, and a selector run on it.
    long Run(WORD editor, int version, int selector, long a = 0, long b = 0, long c = 0, long d = 0)
    {
        PanelSampleLists* lists = Lists(editor);
        // Version 3 answers from the second protocol's catalogue, 1 from the first protocol's and
        // 0 from the built-in tables. It is set on every run, so rows of different versions can
        // follow each other on one object.
        lists->m_version = version;
        return lists->Fn(selector, a, b, c, d);
    }

    VTCharStrControl *waveBank, *waveSample, *waveOffset, *zoneBank, *zoneSample, *zoneOffset;
    VTCharStrControl *pcmBank, *pcmSample, *pcmOffset, *drumBank, *drumSample, *drumOffset;
};

// One row of the pop-up test: the selector call to make, the state to prepare for it, and what the
// filled list must then hold.
struct PopupCase {
    const char* what;
    int version;
    WORD editor;
    int selector;
    long a, b, c, d;
    // Runs just before the selector, usually to select a bank. Rows of the first protocol and the
    // built-in tables need none, as their sample selectors take the bank number in b.
    std::function<void(SamplePopups&)> before;
    // A pointer to member, so that a row can name its list and the loop can look it up on the
    // running fixture.
    VTCharStrControl* SamplePopups::*list;
    std::vector<std::string> first;  // the first entries
    int count;
    // Together with count this pins down the end of lists too long to write out, such as the 1505
    // built-in ROM mono samples, of which only the first and the last are spelled out.
    std::string last;
    // The number behind each entry, in list order. Empty means that the list has no map and an
    // entry's position serves as its number.
    std::vector<int> map;
    // The highest position the control accepts, which is count - 1 in each row: 6 banks give 5,
    // and a single "no samples" entry gives 0.
    int max;
};

TEST_F(SamplePopups, PopUpsListTheCataloguesBanksAndSamples)
{
    // Both protocols' catalogues are loaded up front, because the rows switch between them by
    // version alone. The built-in rows need neither.
    ASSERT_TRUE(FeedCatalogue(1));
    ASSERT_TRUE(FeedCatalogue(3));
    const auto none = [](SamplePopups&) {};
    // Selector 31 selects a bank by its position in the second protocol's bank list, so 2 is EXs1
    // mono and 3 is EXs1 stereo. The number is captured by value because the returned function
    // runs later, in the loop.
    const auto selectWave = [](int i) { return [i](SamplePopups& t) { t.Run(kWave, 3, 31, 0, i); }; };
    // Each entry holds a short and a long text with a tab between them. Vintage Keys and User
    // appear in mono only.
    const std::vector<std::string> v2Banks = {"ROM m\tROM Samples mono", "ROM s\tROM Samples stereo",
                                              "EXs1 m\tEXs1 Concert Grand mono", "EXs1 s\tEXs1 Concert Grand stereo",
                                              "Vint m\tVintage Keys mono", "User m\tSmp: User mono"};
    // Works on a copy of the entries, so v2Banks stays as it is for the other rows.
    const auto plus = [](std::vector<std::string> entries, const std::string& more) {
        entries.push_back(more);
        return entries;
    };
    // In the first protocol and the built-in tables a bank number is even for mono and odd for
    // stereo: ROM 0 and 1, RAM 2 and 3, then EXs n at 2n + 2 and 2n + 3. EXs 2 stereo is therefore
    // 7, and a list without stereo maps to 0, 2, 4, 6. The built-in drum banks have no ROM stereo,
    // so their map goes from 0 straight to 2.
    const PopupCase cases[] = {
        // The second protocol: the bank list's banks with a loaded sample, the selected one
        // added when the list lacks it.
        {"V2 wave banks, EXs1 mono selected", 3, kWave, 10, 7001, 0, 0, 0, selectWave(2), &SamplePopups::waveBank,
         v2Banks, 6, v2Banks.back(), {}, 5},
        {"V2 wave banks, nothing selected", 3, kWave, 16, 7001, 0, 0, 0,
         [](SamplePopups& t) { t.Select(kWave, {}); }, &SamplePopups::waveBank,
         plus(v2Banks, "???? m\tUnknown Sample Bank mono"), 7, "???? m\tUnknown Sample Bank mono", {}, 6},
        {"V2 wave banks, the old RAM stereo selected", 3, kWave, 10, 7001, 0, 0, 0,
         [](SamplePopups& t) { t.Select(kWave, Stereo(FactoryUuidOf(2))); }, &SamplePopups::waveBank,
         plus(v2Banks, "Smp: Old RAM s\tSmp: stereo"), 7, "Smp: Old RAM s\tSmp: stereo", {}, 6},
        {"V2 STR-1 banks, an unknown stereo bank selected", 3, kProgram, 22, 7021, 0, 0, 0,
         [](SamplePopups& t) { t.Select(kProgram, Stereo(kUnknown)); }, &SamplePopups::pcmBank,
         {"ROM m\tROM Samples mono", "EXs1 m\tEXs1 Concert Grand mono", "Vint m\tVintage Keys mono",
          "User m\tSmp: User mono", "???? m\tUnknown Sample Bank mono"},
         5, "???? m\tUnknown Sample Bank mono", {}, 4},
        // Numbers that are not positions: the map holds them.
        {"V2 wave samples of EXs1 stereo", 3, kWave, 11, 7002, 3, 0, 0, selectWave(3), &SamplePopups::waveSample,
         {"0002: Grand St 0", "0008: Grand St 2", "0014: Grand St 4"}, 3, "0014: Grand St 4", {2, 8, 14}, 2},
        {"V2 drum samples of the ROM", 3, kDrum, 14, 7032, 0, 0, 0,
         [](SamplePopups& t) { t.Run(kDrum, 3, 33, 0, 0); }, &SamplePopups::drumSample,
         {"0002: Kick 0", "0008: Kick 2", "0014: Kick 4"}, 3, "0014: Kick 4", {2, 8, 14}, 2},
        {"V2 samples of a bank the catalogue lacks, in a set", 3, kWave, 11, 7002, 0, 0, 0,
         [](SamplePopups& t) { t.Select(kWave, kUnknown); }, &SamplePopups::waveSample, {"unknown"}, 1, "unknown",
         {}, 0},
        {"V2 samples past the bank list: kept", 3, kWave, 11, 7002, 7, 0, 0,
         [](SamplePopups& t) { t.Run(kWave, 0, 11, 7002, 2); }, &SamplePopups::waveSample, {"0000:", "0001:"}, 100,
         "0099:", {}, 99},
        // The first protocol: ROM, RAM and the EXs libraries by number.
        {"V1 wave banks without stereo (selector 19)", 1, kWave, 19, 7001, 0, 0, 0, none, &SamplePopups::waveBank,
         {"ROM m\tROM mono", "RAM m\tRAM mono", "EXs1 m\tEXs1 mono (EXs1-EXs1 Concert Grand mono)",
          "EXs2 m\tEXs2 mono (EXs2-Vintage Keys mono)"},
         4, "EXs2 m\tEXs2 mono (EXs2-Vintage Keys mono)", {0, 2, 4, 6}, 3},
        {"V1 wave samples of EXs 2 mono", 1, kWave, 11, 7002, 6, 0, 0, none, &SamplePopups::waveSample,
         {"0000: Tine 0", "0002: Tine 2", "0004: Tine 4"}, 3, "0004: Tine 4", {0, 2, 4}, 2},
        {"V1 RAM mono samples by position", 1, kWave, 11, 7002, 2, 0, 0, none, &SamplePopups::waveSample,
         {"0000: RAM One", "0001: ", "0002: RAM Three"}, 3, "0002: RAM Three", {}, 2},
        {"V1 RAM stereo drum samples, none", 1, kDrum, 14, 7032, 3, 0, 0, none, &SamplePopups::drumSample,
         {"no samples"}, 1, "no samples", {}, 0},
        {"V1 drum banks: a stereo bank needs its mono one", 1, kDrum, 13, 0, 0, 0, 0, none, &SamplePopups::drumBank,
         {"ROM m\tROM mono"}, 1, "ROM m\tROM mono", {0}, 0},
        {"V1 STR-1 banks (selector 22) are the wave banks without stereo", 1, kProgram, 22, 7021, 0, 0, 0, none,
         &SamplePopups::pcmBank, {"ROM m\tROM mono", "RAM m\tRAM mono"}, 4,
         "EXs2 m\tEXs2 mono (EXs2-Vintage Keys mono)", {0, 2, 4, 6}, 3},
        // The built-in tables.
        {"built-in wave banks with stereo", 0, kWave, 10, 7001, 0, 0, 0, none, &SamplePopups::waveBank,
         {"ROM m\tROM mono", "ROM s\tROM stereo", "RAM m\tRAM mono", "RAM s\tRAM stereo", " EXs1 m\tEXs1 mono",
          " EXs1 s\tEXs1 stereo"},
         10, " EXs3 s\tEXs3 stereo", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 9},
        {"built-in ROM mono samples", 0, kWave, 11, 7002, 0, 0, 0, none, &SamplePopups::waveSample,
         {"0000: Acoustic Piano 1 mf -L"}, 1505, "1504: Marc Tree", {}, 1504},
        {"built-in RAM stereo samples", 0, kWave, 11, 7002, 3, 0, 0, none, &SamplePopups::waveSample,
         {"0000: -L", "0001: -R"}, 100, "0099: -R", {}, 99},
        {"built-in EXs 2 stereo samples (HD-1, selector 17)", 0, kProgram, 17, 7012, 7, 9, 0x300, none,
         &SamplePopups::zoneSample, {"0000: A.Piano 88 Key mp"}, 5, "0004: Piano Damper", {}, 4},
        {"built-in drum banks", 0, kDrum, 13, 0, 0, 0, 0, none, &SamplePopups::drumBank,
         {"ROM m\tROM mono", "RAM m\tRAM mono", "RAM s\tRAM stereo", "EXs1 m\tEXs1 mono (EXs1- mono)"}, 9,
         "EXs3 s\tEXs3 stereo (EXs3- stereo)", {0, 2, 3, 4, 5, 6, 7, 8, 9}, 8},
        {"built-in EXs 1 stereo drum samples", 0, kDrum, 14, 7032, 5, 0, 0, none, &SamplePopups::drumSample,
         {"0000: BD-01-amb mp"}, 647, "0646: Rainstick-OneShot Up", {}, 646},
    };
    for (const PopupCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The entries of another list first: a builder that fills nothing leaves them.
        VTCharStrControl* list = this->*c.list;
        CStringArray stale;
        stale.Add("stale");
        list->SetStringList(stale);
        // This follows the stale entry because a row may fill the list itself. The "kept" row
        // first loads the 100 built-in RAM mono entries, then asks for bank 7, past the end of the
        // list, and expects those 100 to survive.
        c.before(*this);
        Run(c.editor, c.version, c.selector, c.a, c.b, c.c, c.d);
        const std::vector<std::string> entries = Entries(list);
        // Has to be fatal, since the range below would run past the end of a shorter list. As
        // first is never empty in the table, it also ensures that back() has an entry to return.
        ASSERT_GE(entries.size(), c.first.size());
        EXPECT_EQ(std::vector<std::string>(entries.begin(), entries.begin() + static_cast<long>(c.first.size())),
                  c.first);
        EXPECT_EQ(static_cast<int>(entries.size()), c.count);
        EXPECT_EQ(entries.back(), c.last);
        // The built-in drum sample row is left out here, so the empty map written in that row is
        // not an expectation.
        if (c.selector != 14 || c.version != 0)
            EXPECT_EQ(Map(list), c.map);
        EXPECT_EQ(list->m_pCommon->m_max, c.max);
    }
}

// The counterpart of the "in a set" rows. There an unknown bank gives the single entry "unknown"
// and a disabled start offset with maximum 0; without a set document both controls must stay as
// they were.
TEST_F(SamplePopups, OutsideASetAListForAMissingBankIsKept)
{
    ASSERT_TRUE(FeedCatalogue(3));
    Select(kWave, kUnknown);
    CStringArray previous;
    previous.Add("0005: Earlier");
    waveSample->SetStringList(previous);
    VTBasics* basics = waveSample->m_pCallback->GetVTBasics();
    VTDoc* setDoc = basics->m_grpDoc;
    // A null group document is what puts the editor outside a set. Nothing between here and the
    // restore may return early, so no ASSERT belongs there, or the fixture would be torn down with
    // the pointer still null.
    basics->m_grpDoc = nullptr;
    Run(kWave, 3, 11, 7002, 0, 0, 0);
    Store(waveOffset, 0);
    // A maximum of 5 differs from the 0 that the same selection gives inside a set, so a selector
    // that touched the control would show.
    waveOffset->SetMax(5, -1);
    Run(kWave, 3, 12, 0, 0, 0, 0);
    basics->m_grpDoc = setDoc;
    EXPECT_EQ(Entries(waveSample), std::vector<std::string>{"0005: Earlier"});
    EXPECT_EQ(waveOffset->m_pCommon->m_max, 5);
    EXPECT_FALSE(waveOffset->m_disabled);
}

// One row of the start offset test: the bank and sample to choose, and the range and state the
// offset control must take from them.
struct OffsetCase {
    const char* what;
    int version;
    WORD editor;
    int selector;
    // Only c and d vary between rows, as the loop passes 0 for a and b. They tell the program
    // editor's selectors which zone or part is meant.
    long c, d;
    std::function<void(SamplePopups&)> select;
    VTCharStrControl* SamplePopups::*bank;
    VTCharStrControl* SamplePopups::*sample;
    VTCharStrControl* SamplePopups::*offset;
    // The values stored in the bank and sample controls. In the second protocol the bank comes
    // from the selection made by select, so bankValue decides the bank only in the other rows.
    int bankValue, number;
    int max;
    // Separate from max, because a sample that is not loaded still shows its range, for example 3,
    // on a disabled control.
    bool disabled;
};

TEST_F(SamplePopups, StartOffsetsFollowTheChosenSample)
{
    ASSERT_TRUE(FeedCatalogue(1));
    ASSERT_TRUE(FeedCatalogue(3));
    const auto none = [](SamplePopups&) {};
    // Copies the UUID into the returned function, since the argument may be a temporary that is
    // gone by the time the loop calls it.
    const auto wave = [](const Uuid16& uuid) { return [uuid](SamplePopups& t) { t.Select(kWave, uuid); }; };
    using P = SamplePopups;
    // The versions differ on a number without a sample. In the second protocol 200 falls back to
    // the bank's first sample and its offset of 30, while the first protocol and the built-in
    // tables give 0 and disable the control for 200 in ROM stereo.
    const OffsetCase cases[] = {
        // The second protocol: the selected bank, the sample by its number.
        {"V2 an unloaded sample with offset 3", 3, kWave, 12, 0, 0, wave(FactoryUuidOf(4)), &P::waveBank,
         &P::waveSample, &P::waveOffset, 0, 5, 3, true},
        {"V2 a loaded sample", 3, kWave, 12, 0, 0, wave(FactoryUuidOf(4)), &P::waveBank, &P::waveSample,
         &P::waveOffset, 0, 8, 32, false},
        {"V2 a number no sample has: the first sample", 3, kWave, 12, 0, 0, wave(FactoryUuidOf(4)), &P::waveBank,
         &P::waveSample, &P::waveOffset, 0, 200, 30, false},
        {"V2 a bank the catalogue lacks, in a set", 3, kWave, 12, 0, 0, wave(kUnknown), &P::waveBank,
         &P::waveSample, &P::waveOffset, 0, 8, 0, true},
        {"V2 HD-1 zone 4 of oscillator 1, stereo bank", 3, kProgram, 18, 9, 0x300,
         [](P& t) { t.Select(kProgram, Stereo(FactoryUuidOf(0))); }, &P::zoneBank, &P::zoneSample, &P::zoneOffset,
         1, 14, 14, false},
        {"V2 STR-1 Mid Low takes the mono bank", 3, kProgram, 21, 0, 2 << 24,
         [](P& t) { t.Select(kProgram, Stereo(FactoryUuidOf(0))); }, &P::pcmBank, &P::pcmSample, &P::pcmOffset, 0,
         11, 3, true},
        {"V2 drum slot 1", 3, kDrum, 15, 0, 0, [](P& t) { t.Select(kDrum, FactoryUuidOf(0)); }, &P::drumBank,
         &P::drumSample, &P::drumOffset, 0, 14, 24, false},
        // The first protocol: ROM tables, RAM, the EXs banks by number.
        {"V1 HD-1 ROM stereo", 1, kProgram, 18, 9, 0x300, none, &P::zoneBank, &P::zoneSample, &P::zoneOffset, 1, 4,
         3, false},
        {"V1 HD-1 ROM stereo past its table", 1, kProgram, 18, 9, 0x300, none, &P::zoneBank, &P::zoneSample,
         &P::zoneOffset, 1, 200, 0, true},
        {"V1 HD-1 RAM", 1, kProgram, 18, 9, 0x300, none, &P::zoneBank, &P::zoneSample, &P::zoneOffset, 2, 0, 1,
         false},
        {"V1 wave EXs 2 mono, not loaded", 1, kWave, 12, 0, 0, none, &P::waveBank, &P::waveSample, &P::waveOffset, 6,
         1, 3, true},
        {"V1 wave EXs 5, none", 1, kWave, 12, 0, 0, none, &P::waveBank, &P::waveSample, &P::waveOffset, 12, 1, 0,
         true},
        {"V1 STR-1 ROM stereo offers none", 1, kProgram, 21, 0, 2 << 24, none, &P::pcmBank, &P::pcmSample,
         &P::pcmOffset, 1, 4, 0, true},
        // The built-in tables.
        {"built-in ROM mono", 0, kWave, 12, 0, 0, none, &P::waveBank, &P::waveSample, &P::waveOffset, 0, 3, 6, false},
        {"built-in ROM stereo past its table", 0, kWave, 12, 0, 0, none, &P::waveBank, &P::waveSample,
         &P::waveOffset, 1, 200, 0, true},
        {"built-in EXs 1 stereo", 0, kWave, 12, 0, 0, none, &P::waveBank, &P::waveSample, &P::waveOffset, 5, 1, 2,
         false},
        {"built-in ROM drums", 0, kDrum, 15, 0, 0, none, &P::drumBank, &P::drumSample, &P::drumOffset, 0, 3, 3,
         false},
        {"built-in EXs 1 mono drums", 0, kDrum, 15, 0, 0, none, &P::drumBank, &P::drumSample, &P::drumOffset, 4, 2, 3,
         false},
        {"built-in EXs 3 mono drums: none", 0, kDrum, 15, 0, 0, none, &P::drumBank, &P::drumSample, &P::drumOffset, 8,
         2, 0, true},
    };
    for (const OffsetCase& c : cases) {
        SCOPED_TRACE(c.what);
        c.select(*this);
        // With empty maps the stored bank and sample values count as the numbers themselves. The
        // last test covers the path through a filled map.
        CDWordArray noMap;
        for (VTCharStrControl* list : {this->*c.bank, this->*c.sample})
            list->m_pCommon->SetMap(noMap);
        Store(this->*c.bank, c.bankValue);
        Store(this->*c.sample, c.number);
        (this->*c.offset)->SetMax(99, -1);
        (this->*c.offset)->SetDisable(false);
        // The offset control enters each row enabled and with a maximum of 99, which no row
        // expects, so a selector that does nothing fails instead of passing on the previous row's
        // result.
        Run(c.editor, c.version, c.selector, 0, 0, c.c, c.d);
        EXPECT_EQ((this->*c.offset)->m_pCommon->m_max, c.max);
        EXPECT_EQ((this->*c.offset)->m_disabled != 0, c.disabled);
    }
}

// Runs the calls in the order a user causes them: select the bank, fill the sample pop-up, choose
// a sample, then work out its start offset.
TEST_F(SamplePopups, AStartOffsetReadsTheSampleNumberThroughThePopUpsMap)
{
    ASSERT_TRUE(FeedCatalogue(3));
    Run(kWave, 3, 31, 0, 2);  // EXs1 mono
    Run(kWave, 3, 11, 7002, 2, 0, 0);
    // Fatal, because without this map the rest would no longer test the translation between
    // positions and numbers.
    ASSERT_EQ(Map(waveSample), (std::vector<int>{2, 8, 14}));
    Store(waveSample, 14);
    Run(kWave, 3, 12, 0, 0, 0, 0);
    // 34 belongs to sample number 14, which sits at position 2 of the pop-up. Taking the position
    // for the number would find sample 2, the bank's first, and give 30.
    EXPECT_EQ(waveOffset->m_pCommon->m_max, 34);
    EXPECT_FALSE(waveOffset->m_disabled);
}

}  // namespace
