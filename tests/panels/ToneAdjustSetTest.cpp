// The Tone Adjust page of the shipped set's EXi program editor, headless: PanelEXi fills the 33
// slots' pop-ups and value controls from the two engines' catalogues (selector 5), serves a
// slot's value through the control that shows its parameter or the device's macros (selectors
// 75 to 77), and lists the samples of the editor's sample catalogue, fed by the device emulator.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "controls/VTCharStrControl.h"
#include "panels/hub/ToneAdjust/ToneAdjust.h"
#include "tests/support/panels/EditorObject.h"
#include "tests/support/panels/SampleSet.h"

namespace {

using Nautilus::ToneAdjust;

constexpr WORD kProgram = 9902;
constexpr int kOffsets[33] = {0,  2,  4,  6,  8,  10, 12, 14, 16, 20, 24, 28, 32, 36, 40, 44, 48,
                              52, 56, 60, 64, 68, 72, 76, 80, 82, 84, 86, 88, 90, 92, 94, 96};

class ToneAdjustSet : public tvtest::SampleSetTest {
protected:
    void SetUp() override
    {
        SampleSetTest::SetUp();
        tvtest::SetEditorObjectByte(set.Entry(kProgram)->m_pDataFile, 2552, 0x03);
        editor = set.Editor(kProgram);
        ASSERT_NE(editor, nullptr);
        panel = set.Custom(kProgram, 1999);
        ASSERT_NE(panel, nullptr);
        library = panel->GetCustomInterface();
        ASSERT_NE(library, nullptr);
        access = std::make_unique<VTAccess>(panel);
        library->Fn(74, 0, 0, 0, 0);
    }
    void Engines(int first, int second)
    {
        access->SetControlVal(40570, first);
        access->SetControlVal(40638, second);
        library->Fn(42, 0, 0, 0, 0);
    }
    // Slot i (from 0) assigned parameter p, its value byte v.
    void Assign(int slot, int p, int v = 0)
    {
        access->SetVal(2580 + kOffsets[slot], p);
        access->SetVal(2581 + kOffsets[slot], v);
    }
    VTControl* Control(int id) { return editor->m_controls.GetControlByID(id); }
    VTCharStrControl* Assigned(int slot)
    {
        return static_cast<VTCharStrControl*>(Control(ToneAdjust::EXiToneAdjAssignIDs[slot]));
    }
    VTCharStrControl* Value(int slot)
    {
        return static_cast<VTCharStrControl*>(Control(ToneAdjust::EXiToneAdjValueIDs[slot]));
    }
    VTControl* Linked(int slot) { return Control(Value(slot)->GetCommon(-1)->m_updateIds[0]); }
    static bool Offers(VTControl* list, int p)
    {
        const std::vector<int> map = Map(list);
        return std::find(map.begin(), map.end(), p) != map.end();
    }
    std::vector<std::string> FunctionRequests(int macro)
    {
        std::vector<std::string> found;
        for (const tvtest::Bytes& sent : set.record->sends)
            if (sent.size() == 14 && sent[6] == 0x74 && (sent[7] << 7 | sent[8]) == macro)
                found.push_back(std::to_string(sent[9]) + "," + std::to_string(sent[10]) + "," +
                                std::to_string(sent[11]) + "," + std::to_string(sent[12]));
        return found;
    }

    VTEditDoc* editor = nullptr;
    VTCustomControl* panel = nullptr;
    VTCustomInterface* library = nullptr;
    std::unique_ptr<VTAccess> access;
};

TEST_F(ToneAdjustSet, EachSlotOffersWhatNoOtherSlotUses)
{
    Engines(1, 6);  // AL-1 and MOD-7
    Assign(0, 49, 3);
    Assign(1, 50);
    Assign(2, 0);
    library->Fn(5, 0, 0, 0, 0);
    ASSERT_NE(Assigned(0), nullptr);
    // Slot 3 offers neither 49 nor 50; slot 1 its own 49 but not slot 2's 50.
    EXPECT_FALSE(Offers(Assigned(2), 49));
    EXPECT_FALSE(Offers(Assigned(2), 50));
    EXPECT_TRUE(Offers(Assigned(0), 49));
    EXPECT_FALSE(Offers(Assigned(0), 50));
    // EXi1's AL-1 and EXi2's MOD-7, nothing between: 0 to 36, 48 to 109, 176 to 251.
    const std::vector<int> offered = Map(Assigned(2));
    for (int p : {0, 36, 51, 109, 176, 251})
        EXPECT_TRUE(std::count(offered.begin(), offered.end(), p)) << p;
    for (int p : {37, 47, 110, 128, 175, 252})
        EXPECT_FALSE(std::count(offered.begin(), offered.end(), p)) << p;
    // Each option's name beside it; the pop-up shows the slot's parameter.
    const std::vector<std::string> names = Entries(Assigned(0));
    const std::vector<int> options = Map(Assigned(0));
    ASSERT_EQ(names.size(), options.size());
    const size_t at = static_cast<size_t>(std::find(options.begin(), options.end(), 49) - options.begin());
    ASSERT_LT(at, names.size());
    EXPECT_EQ(names[at], "1:OSC1\\nWave\\t[EXi1] Osc 1 Waveform");
    EXPECT_EQ(names.back(), "2:StSeq\\nSmthDcy\\t[EXi2] Step Seq Smooth Decay");
    EXPECT_EQ(Assigned(0)->GetData(), static_cast<int>(at));
    // Its value control: the eight waveforms, the slot's value shown.
    EXPECT_EQ(Entries(Value(0)).size(), 8u);
    EXPECT_EQ(Entries(Value(0))[3], "Double Saw");
    EXPECT_EQ(Value(0)->GetData(), 3);
    EXPECT_FALSE(Value(0)->GetDisable());
}

TEST_F(ToneAdjustSet, ValueControlsTakeTheParametersRange)
{
    Engines(1, 0);
    struct Case {
        const char* what;
        int slot, p;
        bool disabled, linkedDisabled;
        int low, high, convert;
    };
    const Case cases[] = {
        {"unassigned", 2, 0, true, true, 0, 0, 0},
        {"on/off among the switches", 9, 60, true, false, 0, 1, 0},
        {"on/off in the first slot", 0, 97, false, false, 0, 1, 0},
        {"cents", 10, 48, false, false, -1200, 1200, 7},
        {"a common offset", 11, 1, false, false, -99, 99, 1},
        {"a level", 12, 61, false, false, 0, 100, 0},
        {"a list of the engine", 25, 49, false, false, 0, 7, 0},
    };
    for (const Case& c : cases)
        Assign(c.slot, c.p);
    library->Fn(5, 0, 0, 0, 0);
    for (const Case& c : cases) {
        VTControl* value = Value(c.slot);
        VTCommon* block = value->GetCommon(-1);
        EXPECT_EQ(value->GetDisable(), c.disabled) << c.what;
        EXPECT_EQ(Linked(c.slot)->GetDisable(), c.linkedDisabled) << c.what;
        EXPECT_EQ(block->m_min, c.low) << c.what;
        EXPECT_EQ(block->m_max, c.high) << c.what;
        EXPECT_EQ(block->m_convert, c.convert) << c.what;
        EXPECT_EQ(Linked(c.slot)->GetCommon(-1)->m_convert, c.convert) << c.what;
        EXPECT_EQ(static_cast<int>(Entries(static_cast<VTCharStrControl*>(value)).size()), c.high - c.low + 1)
            << c.what;
    }
    // Outside the switches' slots the other control takes the range too.
    int min = 0, max = 0;
    Linked(25)->GetMinMax(min, max);
    EXPECT_EQ(max, 7);
    Linked(0)->GetMinMax(min, max);
    EXPECT_EQ(max, 1);
    // A patch byte no catalogue knows: no option for it, and its value control has no values.
    Assign(3, 200);
    library->Fn(5, 0, 0, 0, 0);
    EXPECT_FALSE(Offers(Assigned(3), 200));
    EXPECT_EQ(Entries(Value(3)).size(), 0u);
}

// Only the first catalogue (as the HD-1 editor gives it) answers for EXi2's numbers too.
TEST_F(ToneAdjustSet, OneCatalogueAnswersForEveryNumber)
{
    Nautilus::AL1_ToneAdjust al1(3);
    Nautilus::ToneAdjustSetup setup(access.get());
    Assign(0, 177);
    setup.Execute(ToneAdjust::EXiToneAdjAssignIDs, 33, kOffsets, 2580, ToneAdjust::EXiToneAdjValueIDs, &al1, nullptr);
    EXPECT_EQ(al1.m_pAccess, access.get());
    EXPECT_TRUE(Offers(Assigned(1), 176));
    EXPECT_TRUE(Offers(Assigned(1), 235));
    EXPECT_FALSE(Offers(Assigned(1), 177));
    EXPECT_EQ(Entries(Value(0)).size(), 8u);
}

TEST_F(ToneAdjustSet, SlotValuesThroughTheEngineControlOrTheDevice)
{
    Engines(1, 0);
    Assign(0, 1, 10);  // a common parameter: no control shows it
    Assign(1, 49, 2);  // AL-1's OSC1 wave: control 21101
    library->Fn(5, 0, 0, 0, 0);
    int value = 0;
    ASSERT_TRUE(ToneAdjust::GetEXiToneAdjParamValue(access.get(), 1, value));
    EXPECT_EQ(value, 10);
    EXPECT_FALSE(ToneAdjust::GetEXiToneAdjParamValue(access.get(), 2, value));
    // What slot 1's value control sends when turned (its transmit runs selector 77 with its
    // address; this set's services run no control's macro): macro 12, once.
    set.record->sends.clear();
    const VTCommon* block = Value(0)->GetCommon(-1);
    panel->m_pCallback->ExecuteFn(1999, 77, block->m_defaultW, 12, block->m_defaultY, block->m_defaultZ);
    EXPECT_EQ(FunctionRequests(12), (std::vector<std::string>{"29,12,24,5"}));
    // Slot 2's parameter is shown by AL-1's control: selectors 77 and 76 go to it, no message.
    set.record->sends.clear();
    const int kind = 1 << 8 | 5;
    library->Fn(77, 31, 5, 24, kind);
    EXPECT_EQ(access->GetControlVal(21101), 5);
    EXPECT_EQ(library->Fn(76, 31, 0, 24, kind), 5);
    library->Fn(75, 31, 0, 24, kind);
    EXPECT_TRUE(set.record->sends.empty());
    // Slot 1's: 76 asks macro 11, 75 macros 11 and 10; the combination's sub-kind asks 13.
    library->Fn(76, 29, 0, 24, 5);
    library->Fn(75, 29, 0, 24, 5);
    library->Fn(76, 29, 0, 24, 3);
    EXPECT_EQ(FunctionRequests(11).size(), 2u);
    EXPECT_EQ(FunctionRequests(10).size(), 1u);
    EXPECT_EQ(FunctionRequests(13).size(), 1u);
    // Setting a parameter's slot to its limits.
    ToneAdjust::SetEXiToneAdjParamValue(access.get(), 1, 1);
    EXPECT_EQ(access->GetControlVal(Value(0)->m_id), 99);
    ToneAdjust::SetEXiToneAdjParamValue(access.get(), 1, 0);
    EXPECT_EQ(access->GetControlVal(Value(0)->m_id), -99);
}

TEST_F(ToneAdjustSet, SampleListsFromTheCatalogue)
{
    device.samples = tvtest::DemoSamples();
    ASSERT_TRUE(FeedCatalogue(3));
    Engines(3, 0);  // STR-1
    Assign(0, 56, 4);  // the bank: EXs1's mono multisamples, numbered 2, 5, 8, 11, 14
    Assign(1, 55);     // the select list
    Assign(2, 57, 5);  // Min #
    Assign(3, 58, 11); // Max #
    library->Fn(5, 0, 0, 0, 0);
    // The banks: the even bank numbers 0 to 202, by their names.
    const std::vector<std::string> banks = Entries(Value(0));
    ASSERT_EQ(banks.size(), 102u);
    EXPECT_EQ(banks[2].rfind("4\\t4 ", 0), 0u) << banks[2];
    EXPECT_EQ(Map(Value(0))[101], 202);
    EXPECT_EQ(Value(0)->GetData(), 2);
    // The select list, cut to Min # 5 and Max # 11, "PROG" first.
    EXPECT_EQ(Entries(Value(1)), (std::vector<std::string>{"PROG", "5\\t0005: ", "8\\t0008: Grand 2", "11\\t0011: "}));
    EXPECT_EQ(Map(Value(1)), (std::vector<int>{-1, 5, 8, 11}));
    // Min # ends where Max # is; Max # starts where Min # is.
    EXPECT_EQ(Value(2)->GetCommon(-1)->m_max, 3);
    EXPECT_EQ(Map(Value(3)).front(), 5);
    // A new bank opens its whole list: Min # at its first sample, Max # at its last.
    library->Fn(77, 29, 4, 24, 0 << 8 | 5);
    int value = 0;
    EXPECT_TRUE(ToneAdjust::GetEXiToneAdjParamValue(access.get(), 57, value));
    EXPECT_EQ(value, 2);
    EXPECT_TRUE(ToneAdjust::GetEXiToneAdjParamValue(access.get(), 58, value));
    EXPECT_EQ(value, 14);
    // A bank the catalogue does not hold: only the fixed texts.
    Assign(0, 56, 100);
    library->Fn(5, 0, 0, 0, 0);
    EXPECT_EQ(Entries(Value(1)), (std::vector<std::string>{"PROG", "0\\t- not loaded -"}));
    EXPECT_EQ(Entries(Value(2)), (std::vector<std::string>{"0\\t- not loaded -"}));
}

// A bank whose samples are numbered by their positions: the lists carry no map, and the cuts
// move their ends.
TEST_F(ToneAdjustSet, ListsNumberedByPosition)
{
    device.samples = tvtest::DemoSamples();
    std::vector<tvtest::CatalogueSample>& grand = device.samples.libraries[1].banks[1];
    grand.clear();
    for (int i = 0; i < 41; ++i)
        grand.push_back({i, "Grand " + std::to_string(i), 0, true});
    ASSERT_TRUE(FeedCatalogue(3));
    Engines(3, 0);
    Assign(0, 56, 4);
    Assign(1, 57, 5);   // Min #
    Assign(2, 58, 30);  // Max #
    library->Fn(5, 0, 0, 0, 0);
    EXPECT_TRUE(Map(Value(1)).empty());
    // Max # starts at Min #, its first five texts gone; Min # ends at Max #.
    EXPECT_EQ(Value(2)->GetCommon(-1)->m_min, 5);
    EXPECT_EQ(Entries(Value(2)).front(), "5\\t0005: Grand 5");
    EXPECT_EQ(Value(1)->GetCommon(-1)->m_max, 30);
    // A Min # beyond the Max # is brought to it.
    access->SetVal(2581 + 2, 40);
    library->Fn(5, 0, 0, 0, 0);
    int value = 0;
    ASSERT_TRUE(ToneAdjust::GetEXiToneAdjParamValue(access.get(), 57, value));
    EXPECT_EQ(value, 30);
}

}  // namespace
