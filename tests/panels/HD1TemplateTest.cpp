// The shipped set's program editor on the module's HD-1 template: the velocity zones' rows under
// the names the sample pop-ups look for, over the zone records, the Tone Adjust page's slots, the
// controls the library pages through, and the combination and song editors' tone-adjust panel.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "controls/VTCommon.h"
#include "core/DataFile.h"
#include "panels/hub/ToneAdjust/ToneAdjust.h"
#include "tests/support/panels/NautilusSet.h"

namespace {

class HD1Template : public tvtest::NautilusSetTest {
protected:
    void SetUp() override
    {
        tvtest::NautilusSetTest::SetUp();
        DataFile* program = set.Entry(9902)->m_pDataFile;
        std::snprintf(program->m_pShdr->m_defn, sizeof program->m_pShdr->m_defn, "%s", "Nautilus/Program HD-1.klt");
        editor = set.Editor(9902);
        ASSERT_NE(editor, nullptr);
    }
    VTControl* Control(int id) const { return editor->m_controls.GetControlByID(id); }
    VTControl* Named(const std::string& name) const
    {
        for (int i = 0; i < editor->m_controls.GetSize(); ++i)
            if (name == editor->m_controls.GetAt(i)->m_name)
                return editor->m_controls.GetAt(i);
        return nullptr;
    }
    VTEditDoc* editor = nullptr;
};

std::string ZoneName(int oscillator, int zone, const char* what)
{
    char name[64];
    std::snprintf(name, sizeof name, "OSC%d Trigger Zone %d%s", oscillator, zone, what);
    return name;
}

TEST_F(HD1Template, ZoneRowsStandOverTheZoneRecordsUnderTheirNames)
{
    struct Row {
        int oscillator, zone;
        int mode, bank, sample, start, unloaded;
    };
    // Zones 1 to 4 and 5 to 8 take two number ranges; each zone's record is 22 bytes.
    const Row rows[] = {
        {1, 1, 322, 324, 326, 330, 917},     {1, 4, 358, 360, 362, 366, 923},
        {1, 5, 3391, 3383, 3375, 3367, 925}, {1, 8, 3397, 3389, 3381, 3373, 931},
        {2, 1, 910, 912, 914, 918, 933},     {2, 4, 946, 948, 950, 954, 939},
        {2, 5, 3399, 3407, 3415, 3423, 941}, {2, 8, 3405, 3413, 3421, 3374, 947},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(ZoneName(r.oscillator, r.zone, ""));
        VTControl* bank = Named(ZoneName(r.oscillator, r.zone, " MS Bank"));
        VTControl* sample = Named(ZoneName(r.oscillator, r.zone, ""));
        VTControl* start = Named(ZoneName(r.oscillator, r.zone, " MS Start Offset"));
        ASSERT_TRUE(bank && sample && start);
        EXPECT_EQ(bank->m_id, r.bank);
        EXPECT_EQ(sample->m_id, r.sample);
        EXPECT_EQ(start->m_id, r.start);
        const DWORD record = (r.oscillator == 1 ? 2768 : 3234) + 22 * (r.zone - 1);
        ASSERT_NE(Control(r.mode), nullptr);
        EXPECT_EQ(Control(r.mode)->GetCommon(-1)->m_retrieveOffset, record);
        EXPECT_EQ(sample->GetCommon(-1)->m_retrieveOffset, record + 18);
        EXPECT_EQ(start->GetCommon(-1)->m_retrieveOffset, record + 19);
        // The not-loaded indicator stands where the sample pop-up does, on its page.
        VTControl* unloaded = Control(r.unloaded);
        ASSERT_NE(unloaded, nullptr);
        EXPECT_EQ(unloaded->m_layer, sample->m_layer);
        EXPECT_EQ(sample->m_layer, r.oscillator == 1 ? 16 : 17);
    }
}

TEST_F(HD1Template, ToneAdjustSlotsOverTheirAssignmentBytes)
{
    struct Slot {
        int slot, assign, value, other;
        DWORD offset;
    };
    const Slot slots[] = {
        {1, 102, 3211, 1155, 2580}, {8, 116, 3204, 1169, 2594}, {9, 118, 120, 1585, 2596},
        {24, 178, 180, 1600, 2656}, {25, 182, 3192, 3213, 2660}, {26, 184, 3182, 2865, 2662},
        {33, 198, 3196, 3194, 2676},
    };
    for (const Slot& s : slots) {
        SCOPED_TRACE(s.slot);
        VTControl* assign = Control(s.assign);
        VTControl* value = Control(s.value);
        ASSERT_TRUE(assign && value && Control(s.other));
        EXPECT_EQ(assign->GetCommon(-1)->m_retrieveOffset, s.offset);
        EXPECT_EQ(value->GetCommon(-1)->m_retrieveOffset, s.offset + 1);
        // The slot's device address and kind: page 24, the slot in bits 8 to 15 of Z.
        EXPECT_EQ(value->GetCommon(-1)->m_defaultY, 24);
        EXPECT_EQ(value->GetCommon(-1)->m_defaultZ, (s.slot - 1) << 8 | 5);
        EXPECT_EQ(value->GetCommon(-1)->m_defaultW, static_cast<int>(s.offset - 2580 + 29));
        EXPECT_EQ(assign->m_layer, 21);
    }
}

TEST_F(HD1Template, EveryControlTheToneAdjustCatalogueNamesIsThere)
{
    // A tone-adjust value set on the device moves the control that shows its parameter.
    Nautilus::HD1_ToneAdjust catalogue(3);
    int named = 0;
    for (int n = 0; n < 256; ++n) {
        int control = 0;
        catalogue.GetParameterControl(n, control, nullptr, 0);
        if (control == 0)
            continue;
        ++named;
        EXPECT_NE(Control(control), nullptr) << "parameter " << n << ", control " << control;
    }
    EXPECT_GT(named, 0);
}

TEST_F(HD1Template, TheLibrariesAndThePagesTheyAddress)
{
    // The sample catalogue as control 8, the navigation bar outside a set as control 9 on a
    // layer no page switch hides, this editor's own library as control 1999.
    VTCustomControl* samples = set.Custom(9902, 8);
    ASSERT_NE(samples, nullptr);
    EXPECT_NE(samples->GetCustomInterface(), nullptr);
    ASSERT_NE(set.Custom(9902, 9), nullptr);
    EXPECT_EQ(Control(9)->m_layer, 3000);
    EXPECT_NE(set.Custom(9902, 1999), nullptr);
    // Controls the library shows, hides, moves and fills, on the layers its page switch shows.
    struct Placed {
        int id, layer;
    };
    const Placed placed[] = {
        {597, 0},   {10, 0},    {862, 32},  {886, 32},   {1450, 48},  {1474, 48}, {1508, 39}, {1608, 63},
        {530, 8},   {907, 8},   {909, 8},   {3316, 8},   {1118, 11},  {3309, 11}, {396, 1},   {2447, 2},
        {282, 5},   {318, 6},   {849, 9},   {3064, 12},  {726, 3},    {1314, 4},  {16, 23},   {3081, 24},
        {1566, 85}, {1612, 85}, {4528, 28}, {4527, 28},  {603, 68},   {609, 70},  {653, 9},   {713, 12},
        {374, 16},  {962, 17},  {36175, 0}, {36327, 0},
    };
    for (const Placed& p : placed) {
        VTControl* control = Control(p.id);
        ASSERT_NE(control, nullptr) << p.id;
        EXPECT_EQ(control->m_layer, p.layer) << p.id;
    }
    // The combination and song editors hold the panel for their timbres' tone adjustment.
    EXPECT_NE(set.Custom(9887, 1999), nullptr);
    EXPECT_NE(set.Custom(9934, 1999), nullptr);
}

}  // namespace
