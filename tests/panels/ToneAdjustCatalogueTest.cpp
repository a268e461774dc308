// The tone-adjust catalogue of each engine kind, asked directly: which parameter numbers exist,
// their pop-up names and controls, their ranges and value texts, and the cuts of the sample lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "controls/VTCustomInterface.h"
#include "panels/hub/ToneAdjust/ToneAdjust.h"
#include "panels/hub/ToneAdjust/ToneAdjustValues.h"

namespace {

using Nautilus::ToneAdjust;

// Type 9 is built directly, while every other type goes through MakeEXiToneAdjust, whose raw
// pointer is owned by the returned unique_ptr from here on. The generation defaults to 3, and only
// the validity test passes another, because the accepted numbers depend on it.
std::unique_ptr<ToneAdjust> Kind(int type, int generation = 3)
{
    if (type == 9)
        return std::make_unique<Nautilus::HD1_ToneAdjust>(generation);
    return std::unique_ptr<ToneAdjust>(Nautilus::MakeEXiToneAdjust(type, generation));
}

// A plain copy of one catalogue answer, so that the checks can compare standard containers. The
// range may run downwards (min 8, max 0 for a drawbar), so don't assume min <= max.
struct Answer {
    std::vector<std::string> texts;
    int min = 0, max = 0;
    std::vector<int> map;
};

// Asks with a null last argument, so each answer is what the catalogue gives without any panel
// behind it.
Answer Values(ToneAdjust& catalogue, int n)
{
    CStringArray texts;
    CDWordArray map;
    Answer a;
    catalogue.GetStringsAndMinMax(texts, a.min, a.max, n, map, nullptr);
    for (int i = 0; i < texts.GetSize(); ++i)
        a.texts.emplace_back(static_cast<const char*>(texts[static_cast<size_t>(i)]));
    // Map entries are stored as DWORD, and the cast to int turns an entry written as -1 back into
    // -1.
    for (int i = 0; i < map.GetSize(); ++i)
        a.map.push_back(static_cast<int>(map.GetAt(i)));
    return a;
}

// The buffer starts uninitialised, so the catalogue has to terminate it even for a number that has
// no name. The checks for "" rely on that.
std::string Name(ToneAdjust& catalogue, int n)
{
    char name[Nautilus::kToneAdjustNameSize];
    catalogue.GetParameterListString(n, name, sizeof name);
    return name;
}

// The order matters, because these values are passed to Kind as engine types. kHD1 has to stay 9,
// the value Kind tests for, so a new entry in the middle would shift every kind after it.
enum { kNone, kAL1, kCX3, kSTR1, kMS20, kPolysix, kMOD7, kSGX1, kEP1, kHD1 };

// Most cases come in pairs on either side of a limit. EXi2's numbers are EXi1's plus 128, but the
// two halves need not end alike: AL-1 takes 109, yet its second half stops at 235, which is 107 +
// 128.
TEST(ToneAdjustCatalogue, WhichNumbersEachKindTakes)
{
    struct Case {
        int kind, generation, n;
        bool valid;
    };
    // Generation 0 narrows some kinds: without an engine the common numbers then end at 34 instead
    // of 36, and SGX-1 and EP-1 refuse even 0 and 48. CX-3 still takes 48.
    const Case cases[] = {
        {kAL1, 3, 109, true},   {kAL1, 3, 110, false},  {kAL1, 3, 176, true},  {kAL1, 3, 235, true},
        {kAL1, 3, 236, false},  {kAL1, 3, 36, true},    {kAL1, 3, 37, false},  {kAL1, 3, 47, false},
        {kAL1, 3, 128, false},  {kAL1, 3, -1, false},   {kMS20, 3, 252, true}, {kMS20, 3, 253, false},
        {kSTR1, 3, 255, true},  {kSTR1, 3, 256, false}, {kNone, 3, 36, true},  {kNone, 3, 48, false},
        {kNone, 0, 34, true},   {kNone, 0, 35, false},  {kSGX1, 0, 0, false},  {kEP1, 0, 48, false},
        {kSGX1, 3, 65, true},   {kSGX1, 3, 66, false},  {kEP1, 3, 195, true},  {kEP1, 3, 196, false},
        {kCX3, 0, 48, true},    {kHD1, 3, 34, true},    {kHD1, 3, 35, false},  {kHD1, 3, 71, true},
        {kHD1, 3, 72, false},   {kHD1, 3, 178, false},  {kHD1, 3, 179, true},  {kHD1, 3, 199, true},
        {kHD1, 3, 200, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Kind(c.kind, c.generation)->isValidElement(c.n), c.valid) << c.kind << " " << c.n;
}

TEST(ToneAdjustCatalogue, NamesCarryTheEnginesPrefix)
{
    auto al1 = Kind(kAL1);
    // In these strings "\\n" and "\\t" are a backslash and a letter, not control characters. 177
    // is 49 + 128, so it names the same parameter with EXi2's prefix.
    EXPECT_EQ(Name(*al1, 49), "1:OSC1\\nWave\\t[EXi1] Osc 1 Waveform");
    EXPECT_EQ(Name(*al1, 177), "2:OSC1\\nWave\\t[EXi2] Osc 1 Waveform");
    EXPECT_EQ(Name(*al1, 5), "F/A EG\\nAttack\\tFilter/Amp EG Attack Time");
    // The four names that break with a line-break character of their own.
    EXPECT_EQ(Name(*al1, 65), "1:Sub\nOSC Lvl\\t[EXi1] Sub Osc/Audio In Level");
    EXPECT_EQ(Name(*Kind(kMOD7), 183), "2:PCM\nOn/Off\\t[EXi2] PCM Osc On/Off");
    // Numbers without a name, patch bytes beyond every table among them, give nothing.
    for (int n : {37, 47, 110, 130, 300, -5, 100000})
        EXPECT_EQ(Name(*al1, n), "") << n;
    auto none = Kind(kNone);
    EXPECT_EQ(Name(*none, 31), "Unison");
    EXPECT_EQ(Name(*none, 49), "");
    // HD-1 uses the same offset for its second oscillator: 199 is 71 + 128, the last number it
    // accepts.
    auto hd1 = Kind(kHD1);
    EXPECT_EQ(Name(*hd1, 51), "1:\\nTune\\t[OSC1] Tune");
    EXPECT_EQ(Name(*hd1, 199), "2:Pitch\\nlfo2 AMS\\t[OSC2] Pitch LFO2 AMS Int");
    EXPECT_EQ(Name(*hd1, 200), "");
    // A short buffer keeps what fits.
    char small[6];
    // Six bytes hold five characters and the terminator, so the name is cut after "1:OSC".
    al1->GetParameterListString(49, small, sizeof small);
    EXPECT_STREQ(small, "1:OSC");
}

// Each kind's valid numbers: one name each, of its engine and EXi, and a control exactly where
// the engine page has one; EXi2's number shows on the same control as EXi1's.
TEST(ToneAdjustCatalogue, EveryValidNumberHasANameAndItsControl)
{
    struct Kinds {
        int kind;
        // Holds numbers reduced modulo 128, so one entry covers the parameter in both EXi1 and
        // EXi2.
        std::set<int> withoutControl;
    };
    const Kinds kinds[] = {
        {kAL1, {52, 58, 78, 79, 80, 81, 82, 83, 84, 85, 94, 95, 96, 98, 99, 100}},
        {kCX3, {}},
        {kSTR1, {55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 99, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110,
                 111, 120, 121, 122, 124, 125, 126}},
        {kMS20, {93, 94, 95, 96, 97, 98, 99, 100, 101, 102, 103, 104, 105, 106, 107, 108, 117, 119, 121, 122, 123}},
        {kPolysix, {109, 110, 111, 112, 113, 114, 115, 116}},
        {kMOD7, {56, 57, 58, 59, 60, 61, 62, 63, 120, 121}},
        {kSGX1, {}},
    };
    // Indexed by q - 31, so number 33 has to answer 40124 for every engine kind that accepts it.
    const int common[6] = {40122, 40120, 40124, 40126, 40370, 40020};
    for (const Kinds& k : kinds) {
        auto catalogue = Kind(k.kind);
        // Made afresh for each kind: two parameters of one engine must not share a control, while
        // different engines are not compared with each other.
        std::set<int> controls;
        for (int n = 0; n < 256; ++n) {
            if (!catalogue->isValidElement(n))
                continue;
            const std::string name = Name(*catalogue, n);
            EXPECT_FALSE(name.empty()) << k.kind << " " << n;
            // Starting at -1 shows whether the call writes its output. The return value and the
            // output have to agree, and 0 means that no control shows the parameter.
            int control = -1;
            const int answered = catalogue->GetParameterControl(n, control, nullptr, 3);
            EXPECT_EQ(answered, control);
            const int q = n % 128;
            // The common controls must be tested before the q < 48 branch, which would otherwise
            // claim 31 to 36 and expect 0 for them.
            if (q >= 31 && q <= 36) {
                EXPECT_EQ(control, common[q - 31]) << n;
            } else if (q < 48) {
                EXPECT_EQ(control, 0) << n;
            } else {
                // Searching backwards from position 0 can match only at the very start, so this is
                // a "begins with" test.
                EXPECT_EQ(name.rfind(n < 128 ? "1:" : "2:", 0), 0u) << n;
                EXPECT_NE(name.find(n < 128 ? "\\t[EXi1] " : "\\t[EXi2] "), std::string::npos) << n;
                // Checks both directions: a listed number that has gained a control fails, and so
                // does an unlisted one that has lost its own.
                EXPECT_EQ(control == 0, k.withoutControl.count(q) == 1) << k.kind << " " << n;
                if (n < 128 && control != 0)
                    EXPECT_TRUE(controls.insert(control).second) << "shared control " << control;
                int exi2 = -1;
                // The validity check is needed because the halves can differ in length: AL-1
                // accepts 109 but not 237.
                if (n < 128 && catalogue->isValidElement(n + 128))
                    EXPECT_EQ(catalogue->GetParameterControl(n + 128, exi2, nullptr, 3), control) << n;
            }
        }
    }
    // HD-1: its own list.
    auto hd1 = Kind(kHD1);
    int control = 0;
    // Unlike an EXi engine, HD-1 does not give the second half the first half's control: 59
    // answers 730, but 187 (59 + 128) answers 0.
    for (auto [n, expected] : std::vector<std::pair<int, int>>{{31, 32}, {34, 36}, {59, 730}, {71, 500},
                                                               {95, 1088}, {0, 0}, {187, 0}, {-3, 0}})
        EXPECT_EQ(hd1->GetParameterControl(n, control, nullptr, 3), expected) << n;
}

// For some EP-1 parameters the control depends on the current mode and effect type, so the
// catalogue needs a host to read them from. The same number can therefore lead to different
// controls.
TEST(ToneAdjustCatalogue, EP1ControlsFollowTheEnginePage)
{
    // Controls 38251 (mode) and 38114 (effect type) of a recording host.
    struct Host : VTAccess {
        Host() : VTAccess(nullptr) {}
        // Any other control id reads as 0, so a catalogue that asked for the wrong id would see
        // mode 0 and effect 0 and miss the cases that need other values.
        int GetControlVal(int id) override { return id == 38251 ? mode : id == 38114 ? effect : 0; }
        int mode = 0, effect = 0;
    } host;
    auto ep1 = Kind(kEP1);
    int control = 0;
    struct Case {
        int mode, effect, n, control;
    };
    // Number 55 moves from 38116 to 38298 between modes 3 and 4. Effects 10 and -4 leave 67
    // without a control, and 195 (67 + 128) shows that EXi2's number finds one too.
    const Case cases[] = {{0, 0, 48, 38108}, {0, 0, 58, 38134}, {3, 0, 55, 38116}, {4, 0, 55, 38298},
                          {0, 0, 62, 38294}, {9, 0, 60, 38129}, {0, 1, 63, 38560}, {0, 9, 64, 38750},
                          {0, 10, 67, 0},    {0, -4, 67, 0},    {0, 8, 66, 38724}, {0, 2, 195, 38570}};
    // One host serves all the cases, so both values are set each time and nothing carries over
    // from the case before.
    for (const Case& c : cases) {
        host.mode = c.mode;
        host.effect = c.effect;
        EXPECT_EQ(ep1->GetParameterControl(c.n, control, &host, 3), c.control) << c.n << " " << c.effect;
    }
}

TEST(ToneAdjustCatalogue, RangesAndValueTexts)
{
    struct Case {
        const char* what;
        int kind, n;
        int min, max;
        size_t count;
        // The index is a position in the list, not the parameter's value. For decibels, index 41
        // is the value -36 + 41 = 5, hence "+05dB".
        std::vector<std::pair<size_t, std::string>> texts;  // index, text
    };
    // Several scales are uneven, so their texts are checked at inner points as well as at the
    // ends. For the EP-1 speed, index 95 is value 100 and reads "2.00", while index 155 is value
    // 160 and reads "5.00".
    const Case cases[] = {
        {"drawbars run down", kCX3, 48, 8, 0, 9, {{0, "8"}, {8, "0"}}},
        {"EXi2's drawbar", kCX3, 176, 8, 0, 9, {{4, "4"}}},
        {"no texts above the piano's last", kSGX1, 70, 0, 0, 0, {}},
        {"wet and dry", kEP1, 67, 0, 100, 101, {{0, "Dry"}, {1, " 1 : 99"}, {50, "50 : 50"}, {100, "Wet"}}},
        {"thickness", kNone, 34, 0, 9, 10, {{0, "Off"}, {1, "1"}, {9, "9"}}},
        {"a common offset", kAL1, 5, -99, 99, 199, {{0, "-99"}, {99, "+0"}, {198, "+99"}}},
        {"not applicable", kAL1, 0, 0, 0, 1, {{0, "N / A"}}},
        {"LFO stop", kMOD7, 29, -1, 1, 3, {{0, "PROG"}, {2, "On"}}},
        {"an eighth note", kMS20, 72, 0, 9, 10, {{3, "T 1/8"}, {4, "1/8"}, {9, "Whole"}}},
        {"an eighth note too", kPolysix, 80, 0, 9, 10, {{4, "1/8"}}},
        {"pitch", kAL1, 107, -151, 151, 303,
         {{0, "-48.00"}, {37, "-11.80"}, {91, "-01.00"}, {92, "-00.95"}, {102, "-00.49"}, {151, "00.00"},
          {152, "+00.01"}, {302, "+48.00"}}},
        {"the LFO waves", kSTR1, 112, 0, 17, 18, {{0, "Triangle"}, {12, "Rnd1(S/H)"}}},
        {"the HD-1 spelling", kHD1, 62, 0, 17, 18, {{6, "ExpSwDn\\tExp Saw Down"}}},
        {"multi filter", kAL1, 68, 0, 4, 5, {{4, "Multi\\tMulti Filter"}}},
        {"four filters", kAL1, 73, 0, 3, 4, {{0, "LPF (12dB)\\tLow Pass Filter (12dB/oct)"}}},
        {"the STR-1 filter names", kSTR1, 68, 0, 3, 4, {{3, "BRF (6dB)\\tBand Reject Filter (6dB)"}}},
        {"hundredths", kAL1, 104, -100, 100, 201, {{0, "-1.00"}, {100, "+0.00"}}},
        {"an engine's default", kMS20, 49, 0, 1000, 1001, {{1000, "10.00"}}},
        {"sync times", kPolysix, 83, 0, 15, 16, {{0, "16"}, {15, "1"}}},
        {"transpose", kPolysix, 57, -2, 2, 5, {{2, "+00"}}},
        {"decibels", kMOD7, 69, -36, 36, 73, {{0, "-36dB"}, {36, "+00dB"}, {41, "+05dB"}}},
        {"waveshapes", kMOD7, 68, 0, 100, 101, {{100, "Wurly"}}},
        {"pan", kSGX1, 50, 0, 127, 128, {{0, "RND"}, {1, "L001"}, {64, "C064"}, {127, "R127"}}},
        {"speed", kEP1, 63, 5, 210, 206, {{0, "0.10"}, {95, "2.00"}, {155, "5.00"}, {205, "10.00"}}},
        {"the HD-1 slope", kHD1, 70, -115, 115, 231, {{0, "-12.00"}, {55, "-1.00"}, {65, "-0.50"}, {115, "+0.00"}}},
        {"HD-1 oscillator 2", kHD1, 179, -1200, 1200, 2401, {}},
        {"HD-1 zone without its panel", kHD1, 53, -1, 0, 2, {{0, "PROG"}, {1, "-undef-"}}},
    };
    for (const Case& c : cases) {
        auto catalogue = Kind(c.kind);
        const Answer a = Values(*catalogue, c.n);
        EXPECT_EQ(a.min, c.min) << c.what;
        EXPECT_EQ(a.max, c.max) << c.what;
        EXPECT_EQ(a.texts.size(), c.count) << c.what;
        // A failed size check does not stop the test, so the index is tested before use to avoid
        // reading past a short list.
        for (const auto& [i, text] : c.texts)
            if (i < a.texts.size())
                EXPECT_EQ(a.texts[i], text) << c.what << " " << i;
    }
}

// The sample lists of a bank the catalogue numbers by position (no map) or not (a map), cut by
// the Min # and Max # slots' values.
TEST(ToneAdjustCatalogue, SampleListsCutByMinAndMax)
{
    using namespace Nautilus::values;
    // With numbers given, the range still counts positions, 0 to count - 1, and the sample numbers
    // go into the map. The vector must be empty or hold at least count entries.
    auto list = [](int count, const std::vector<int>& numbers) {
        Answer a;
        a.min = 0;
        a.max = count - 1;
        for (int i = 0; i < count; ++i)
            a.texts.push_back(std::to_string(numbers.empty() ? i : numbers[static_cast<size_t>(i)]));
        if (!numbers.empty())
            a.map = numbers;
        return a;
    };
    // An empty optional becomes a null pointer, meaning that no slot holds that bound. The Answer
    // is taken by value, so the caller's list stays as it was.
    auto cut = [](Answer a, SampleRole role, std::optional<int> lo, std::optional<int> hi) {
        CStringArray texts;
        CDWordArray map;
        for (const std::string& t : a.texts)
            texts.Add(t.c_str());
        for (int m : a.map)
            map.Add(static_cast<DWORD>(m));
        // The struct keyword is needed because the helper function Values above has the same name.
        // The object refers to these variables rather than copying them, which is why the cut
        // shows afterwards in texts, map, a.min and a.max.
        struct Values v{texts, a.min, a.max, map};
        CutSampleList(v, role, lo ? &*lo : nullptr, hi ? &*hi : nullptr);
        a.texts.clear();
        for (int i = 0; i < texts.GetSize(); ++i)
            a.texts.emplace_back(static_cast<const char*>(texts[static_cast<size_t>(i)]));
        a.map.assign(map.begin(), map.end());
        return a;
    };
    // Max # with Min # at 5: starts at 5, its first five texts gone.
    Answer a = cut(list(40, {}), SampleRole::kMax, 5, std::nullopt);
    // Without a map, value and position have to stay in step: dropping the texts 0 to 4 raises the
    // minimum to 5, and 35 of the 40 remain.
    EXPECT_EQ(a.min, 5);
    EXPECT_EQ(a.texts.front(), "5");
    EXPECT_EQ(a.texts.size(), 35u);
    // A Min # beyond the list (a patch byte may hold anything) leaves its last sample.
    a = cut(list(4, {}), SampleRole::kMax, 9, std::nullopt);
    // The bound 9 is brought down to 3, the last position, so the list never becomes empty. With a
    // map the same happens by number: 90 leaves only 20.
    EXPECT_EQ(a.texts, (std::vector<std::string>{"3"}));
    EXPECT_EQ(a.min, 3);
    a = cut(list(4, {3, 7, 12, 20}), SampleRole::kMax, 90, std::nullopt);
    EXPECT_EQ(a.map, (std::vector<int>{20}));
    // Min # with Max # at 30 ends at 30.
    a = cut(list(40, {}), SampleRole::kMin, std::nullopt, 30);
    EXPECT_EQ(a.max, 30);
    // Neither held: nothing cut.
    a = cut(list(40, {}), SampleRole::kMax, std::nullopt, std::nullopt);
    EXPECT_EQ(a.texts.size(), 40u);
    // A map: entries below the Min # number go with their numbers.
    a = cut(list(4, {3, 7, 12, 20}), SampleRole::kMax, 10, std::nullopt);
    // No sample is numbered 10, so the list starts at the next higher number, 12.
    EXPECT_EQ(a.map, (std::vector<int>{12, 20}));
    EXPECT_EQ(a.texts, (std::vector<std::string>{"12", "20"}));
    a = cut(list(4, {3, 7, 12, 20}), SampleRole::kMin, std::nullopt, 8);
    // The bound 8 lies between 7 at position 1 and 12 at position 2, and the range ends at
    // position 2.
    EXPECT_EQ(a.max, 2);
    // The select list: "PROG" first, standing for -1.
    a = cut(list(10, {}), SampleRole::kSelect, std::nullopt, std::nullopt);
    EXPECT_EQ(a.texts.front(), "PROG");
    EXPECT_EQ(a.min, -1);
    a = cut(list(10, {}), SampleRole::kSelect, 2, 6);
    EXPECT_EQ(a.texts.front(), "PROG");
    // Once cut, the entry after "PROG" is 2, so values no longer follow from positions and the
    // list gains a map. The range then counts its six positions, 0 to 5.
    EXPECT_EQ(a.map, (std::vector<int>{-1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(a.min, 0);
    EXPECT_EQ(a.max, 5);
    // Max # below Min # is raised to it.
    a = cut(list(4, {3, 7, 12, 20}), SampleRole::kSelect, 7, 5);
    // The upper bound 5 is raised to 7, which leaves the one sample 7 after "PROG".
    EXPECT_EQ(a.map, (std::vector<int>{-1, 7}));
    EXPECT_EQ(a.texts, (std::vector<std::string>{"PROG", "7"}));
}

TEST(ToneAdjustCatalogue, SlotTablesAndBanks)
{
    // Indices count slots from 0, so 32 is the 33rd and last slot.
    EXPECT_EQ(ToneAdjust::EXiToneAdjAssignIDs[0], 40192);
    EXPECT_EQ(ToneAdjust::EXiToneAdjAssignIDs[9], 40212);
    EXPECT_EQ(ToneAdjust::EXiToneAdjAssignIDs[32], 40288);
    EXPECT_EQ(ToneAdjust::EXiToneAdjValueIDs[8], 40210);
    EXPECT_EQ(ToneAdjust::EXiToneAdjValueIDs[32], 40141);
    // The entry after the last slot is 0, so the table is longer than the 33 slots.
    EXPECT_EQ(ToneAdjust::EXiToneAdjValueIDs[33], 0);
    EXPECT_EQ(ToneAdjust::HD1ToneAdjValueIDs[7], 3204);
    EXPECT_EQ(ToneAdjust::HD1ToneAdjValueIDs[32], 3196);
    EXPECT_EQ(ToneAdjust::HD1ToneAdjAssignIDs[32], 198);
    // Timbre 6's slot 33, timbre 16's slot 1.
    EXPECT_EQ(ToneAdjust::CombiToneAdjAssignIDs[5][32], 1303);
    // In the pairs checked here, the value control's id is the assign control's id plus one.
    EXPECT_EQ(ToneAdjust::CombiToneAdjValueIDs[5][32], 1304);
    EXPECT_EQ(ToneAdjust::CombiToneAdjAssignIDs[15][0], 2953);
    EXPECT_EQ(ToneAdjust::CombiToneAdjValueIDs[15][0], 2954);
    EXPECT_EQ(ToneAdjust::CombiToneAdjAssignIDs[0][32], 436);
    EXPECT_EQ(ToneAdjust::CombiToneAdjValueIDs[1][32], 612);
    // Each run of program banks is checked at both ends: 0 to 5, 6 to 16, 17 to 30 and 31 to 50.
    // The ids do not rise in the same order, since 17 returns to 9909, below the 9923 of bank 6.
    // Numbers outside, such as 51 and -1, fall back to 9903.
    const std::pair<int, int> banks[] = {{0, 9903}, {5, 9908}, {6, 9923}, {16, 9933}, {17, 9909},
                                         {30, 9922}, {31, 10435}, {50, 10454}, {51, 9903}, {-1, 9903}};
    for (auto [n, id] : banks)
        EXPECT_EQ(ToneAdjust::ProgramBankToBankID(n), id) << n;
}

}  // namespace
