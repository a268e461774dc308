// PanelHD1's page and control behaviours: filters, velocity zones and their samples, the page
// switch, bus and send routing, the effect panel and the switch to the EXi template.
#include <cstdio>

#include "controls/VTCommon.h"
#include "core/DataFile.h"
#include "hostshim/Arrays.h"
#include "panels/frame/NautilusSysEx.h"
#include "panels/hub/PanelHD1/PanelHD1.h"
#include "panels/hub/PanelHD1/PanelHD1Zones.h"

using namespace nautilus;
using nautilus::hd1::kZoneCount;
using nautilus::hd1::kZones;
using nautilus::hd1::ZoneRow;

namespace {

// The filter page of each oscillator: its type control, the six lists FilterEnable takes and
// the routing indicators.
struct FilterPageRow {
    // Each list ends with -1, so its array needs room for one entry more than its ids. l2[0] and
    // l4[0] are also read on their own, as the two controls whose values decide which lists
    // FilterEnable disables.
    int type;
    int l1[19], l2[2], l3[19], l4[3], l5[35], l6[35];
    int page;
    int routing[5];
};
// Indexed by oscillator, 0 or 1. The last two routing ids repeat l2[0] and l4[0] (542 and 596, or
// 1130 and 1184), so the controls that disable the lists also decide whether the indicators are
// hidden; change them together.
const FilterPageRow kFilterPages[2] = {
    {530,
     {305, 540, 307, 552, 309, 544, 313, 554, 243, 556, 245, 558, 317, 546, 247, 548, 249, 550, -1},
     {542, -1},
     {185, 594, 199, 606, 187, 598, 209, 608, 129, 610, 131, 612, 193, 600, 133, 602, 135, 604, -1},
     {596, 17, -1},
     {577, 576, 583, 582, 589, 588, 579, 578, 585, 584, 591, 590, 581, 580, 587, 586, 593, 592, 2617, 560, -1},
     {631, 630, 637, 636, 643, 642, 633, 632, 639, 638, 645, 644, 635, 634, 641, 640, 647,
      646, 2618, 614, 627, 626, 625, 624, 629, 628, 617, 616, 619, 618, 621, 620, 623, 622, -1},
     7,
     {907, 909, 3316, 542, 596}},
    {1118,
     {2838, 1128, 2839, 1140, 2840, 1132, 2841, 1142, 2831, 1144, 2832, 1146, 2843, 1134, 2833, 1136, 2834, 1138, -1},
     {1130, -1},
     {2816, 1182, 2819, 1194, 2817, 1186, 2820, 1196, 2808, 1198, 2809, 1200, 2818, 1188, 2810, 1190, 2811, 1192, -1},
     {1184, 2801, -1},
     {2846, 1164, 2825, 1170, 2802, 1176, 2850, 1166, 2827, 1172, 2804, 1178, 2853, 1168, 2829, 1174, 2806,
      1180, 2791, 1148, 2928, 1160, 2927, 1158, 2926, 1162, 2931, 1150, 2929, 1152, 2932, 1154, 2930, 1156, -1},
     {2847, 1218, 2826, 1224, 2803, 1230, 2851, 1220, 2828, 1226, 2805, 1232, 2854, 1222, 2830, 1228, 2807,
      1234, 2792, 1202, 2795, 1214, 2788, 1212, 2776, 1216, 2782, 1204, 2777, 1206, 2783, 1208, 2778, 1210, -1},
     10,
     {911, 913, 3309, 1130, 1184}},
};
// These ids also stand in l1 of the same oscillator's row above; FilterPage gives them a different
// text list when the filter type changes.
constexpr int kFilterValue[2] = {540, 1128};

// The oscillators' velocity-zone controls and drum-kit pop-ups.
const int kVelocityZones[2][30] = {
    {374, 380, 386, 3325, 3327, 3329, 3331, 372, 378, 384, 3333, 3335, 3337, 3339, 370,
     376, 382, 3341, 3343, 3345, 3347, 322, 334, 346, 358, 3391, 3393, 3395, 3397, -1},
    {3422, 3418, 3414, 3410, 970, 964, 958, 3431, 3429, 3427, 3425, 972, 966, 960, 3439, 3437, 3435, 3433, 974,
     968, 962, -1},
};
constexpr int kDrumKit[2] = {326, 914};
// Macro20 shows layer page + 1, so these are the layers of pages 15 and 16. The zone code swaps
// sample and unloaded controls only while the oscillator's layer is visible.
constexpr int kOscillatorLayer[2] = {16, 17};

// Layers the page switch hides before it shows a page's.
constexpr int kPageLayers[][2] = {{1, 334},     {1024, 1247}, {1280, 1499}, {1600, 1615},
                                  {1920, 2159}, {2500, 2529}, {2600, 2709}};

// Send 1 and 2 of the end of the insert chain, and of the program itself by bus routing.
const int kSend1[12] = {4052, 4041, 4042, 4043, 4044, 4045, 4046, 4047, 4048, 4049, 4050, 4051};
// The row is the value of control 915, the column is send 1 or send 2. ConfigureSend1Send2
// replaces both when the bus leads into an insert effect.
const int kOwnSends[3][2] = {{1578, 1579}, {1582, 1583}, {36558, 36560}};

// Control 8 serves two ways: its functions are run through CallFn, and ZoneNames reads sample
// names from it as a control.
constexpr int kSampleList = 8;

}  // namespace

// ---- filters -----------------------------------------------------------------------------------

void PanelHD1::FilterEnable(int type, const int* l1, const int* l2, const int* l3, const int* l4, const int* l5,
                            const int* l6)
{
    // The flag given to EnableControlList disables when true. With type 0 or 3, l3, l6 and the
    // first two entries of l4 are disabled whatever q holds; with type 1 and q at 0 all three are
    // enabled. l1 and l5 depend on p alone.
    const int t = ControlValue(type);
    const int p = ControlValue(l2[0]);
    const int q = ControlValue(l4[0]);
    const bool plain = t == 0 || t == 3;
    EnableControlList(l1, 0, p != 0);
    EnableControlList(l5, 0, p != 0);
    EnableControlList(l3, 0, q != 0 || plain);
    EnableControlList(l6, 0, q != 0 || plain);
    EnableControlList(l4, 2, plain);
}

// Places the two routing indicators a and b for the filter type, then hides or shows them from the
// values of d and e. Nothing happens unless both controls exist. c is only redrawn.
void PanelHD1::FilterRoutingBypass(int type, int a, int b, int c, int d, int e)
{
    VTControl* first = Control(a);
    VTControl* second = Control(b);
    if (!first || !second)
        return;
    // Each row is x, y of the first indicator, then x, y of the second: type 2 puts them at (162,
    // 90) and (162, 132).
    static const int kPlaces[4][4] = {{110, 111, 213, 111}, {110, 111, 213, 111}, {162, 90, 162, 132}, {162, 111, 248, 111}};
    // A type outside 0 to 3 would index past the table, so the indicators then keep their places,
    // though their visibility is still updated.
    if (type >= 0 && type <= 3) {
        first->SetWindowPos(kPlaces[type][0], kPlaces[type][1]);
        second->SetWindowPos(kPlaces[type][2], kPlaces[type][3]);
    }
    first->SetHide(ControlValue(d) == 0);
    // Types 0 and 3 hide the second indicator whatever e holds, the same two types for which
    // FilterEnable disables the second filter's lists.
    second->SetHide(type == 0 || type == 3 || ControlValue(e) == 0);
    first->InvalidateQueue(nullptr, false);
    second->InvalidateQueue(nullptr, false);
    Redraw(c);
}

// Enabling and the text list are refreshed whatever page is up, but the routing indicators only
// while Var(20) is this oscillator's own page (7 or 10). The argument indexes the tables unchecked
// and must be 0 or 1.
void PanelHD1::FilterPage(int oscillator)
{
    const FilterPageRow& row = kFilterPages[oscillator];
    FilterEnable(row.type, row.l1, row.l2, row.l3, row.l4, row.l5, row.l6);
    const int type = ControlValue(row.type);
    // The second argument is a text list number: 46 for type 3, 18 for the other types.
    if (m_pAccess)
        m_pAccess->SetNumStrings(kFilterValue[oscillator], type == 3 ? 46 : 18);
    if (Var(20) == row.page)
        FilterRoutingBypass(type, row.routing[0], row.routing[1], row.routing[2], row.routing[3], row.routing[4]);
}

// ---- velocity zones ------------------------------------------------------------------------------

void PanelHD1::MultiSampleEnable(const int* row)
{
    // All six controls of the row are disabled here, the mode control included. The branches below
    // start at row + 1 and never enable the mode again; ZonePopups does that.
    if (DrumMode()) {
        EnableControlList(row, 6, true);
        return;
    }
    // row[0] is the zone's mode. Mode 0 disables the five controls after it, mode 1 enables them
    // subject to the start check, and mode 2 leaves just the sample and the last control usable.
    switch (ControlValue(row[0])) {
    case 0:
        EnableControlList(row + 1, 5, true);
        break;
    case 1: {
        EnableControlList(row + 1, 5, false);
        VTControl* start = Control(row[3]);
        VTControl* bank = Control(row[1]);
        VTControl* sample = Control(row[2]);
        int low = 0, high = 0;
        if (start)
            start->GetMinMax(low, high);
        // The start control stays enabled only if its range is not empty (low differs from high)
        // and function 56 answers nonzero for this bank and sample, the query ZoneLoadedState also
        // uses to tell whether a sample is loaded.
        const bool present = start && low != high && bank && sample &&
                             CallFn(kSampleList, 56, bank->GetRawData(), sample->GetRawData()) != 0;
        if (start && !present)
            start->SetDisable(true);
        break;
    }
    case 2:
        // All five go off first and two come back on afterwards; in the other order the list call
        // would disable them again.
        EnableControlList(row + 1, 5, true);
        Disable(row[2], false);
        Disable(row[5], false);
        break;
    default:
        break;
    }
}

// Refreshes every zone row of one oscillator, then the controls around them. Outside drum mode it
// ends in ZoneLoadedState; in drum mode it sets up the kit pop-up and puts the sample controls
// back in view itself.
void PanelHD1::MultiSampleRows(int oscillator)
{
    for (const ZoneRow& zone : kZones[oscillator]) {
        // The order must match the positions MultiSampleEnable reads: mode at 0, bank at 1, sample
        // at 2, start at 3.
        const int row[7] = {zone.mode, zone.bank, zone.sample, zone.start, zone.row4, zone.row5, -1};
        MultiSampleEnable(row);
    }
    if (!DrumMode()) {
        EnableControlList(kVelocityZones[oscillator], 0, false);
        Fn(100, 0, 0, 0, 0);
        ZoneLoadedState(oscillator);
        return;
    }
    EnableControlList(kVelocityZones[oscillator], 0, true);
    const int kit = kDrumKit[oscillator];
    Disable(kit, false);
    if (m_pAccess)
        m_pAccess->SetNumStrings(kit, 54);
    // Values count from 0, so the maximum is the list's size less one: a list of 10 entries gives
    // 9.
    if (VTControl* control = Control(kit))
        control->SetMax(GetTextResourceSize(54) - 1, -1);
    VTCallback* callback = Callback();
    if (!InSet() || !callback || callback->isLayerVisible(kOscillatorLayer[oscillator]) != 1)
        return;
    // No zone has an unloaded sample to report in drum mode, so this undoes what ZoneLoadedState
    // may have hidden or shown.
    for (const ZoneRow& zone : kZones[oscillator]) {
        if (VTControl* sample = Control(zone.sample))
            sample->SetHide(0);
        Hide(zone.unloaded);
    }
}

// Shows, for each zone, either its sample control or the unloaded one in its place. Does nothing
// while the oscillator's layer is not visible, so it has to run again once that layer is shown.
void PanelHD1::ZoneLoadedState(int oscillator)
{
    VTCallback* callback = Callback();
    if (!InSet() || !callback || callback->isLayerVisible(kOscillatorLayer[oscillator]) != 1)
        return;
    for (const ZoneRow& zone : kZones[oscillator]) {
        VTControl* bank = Control(zone.bank);
        VTControl* sample = Control(zone.sample);
        VTControl* unloaded = Control(zone.unloaded);
        // Only mode 1 has a sample that may be missing; other modes show the sample control. Each
        // control is tested separately here, while mode 1 needs all three and skips the zone
        // otherwise.
        if (ControlValue(zone.mode) != 1) {
            if (sample)
                sample->SetHide(0);
            if (unloaded)
                unloaded->SetHide(1);
            continue;
        }
        if (!bank || !sample || !unloaded)
            continue;
        const long loaded = CallFn(kSampleList, 56, bank->GetRawData(), sample->GetRawData());
        // The two flags are opposites, so exactly one of the pair is visible.
        sample->SetHide(loaded == 0);
        unloaded->SetHide(loaded != 0);
        sample->InvalidateQueue(nullptr, false);
        unloaded->InvalidateQueue(nullptr, false);
    }
}

// The zone a sample selector's arguments name: the oscillator (9 or 10) in c's low byte, the zone
// (0 to 7) in bits 8 to 15 of d; false for anything else.
static bool ZoneOf(long c, long d, int& oscillator, int& zone)
{
    // For example c = 0x0A and d = 0x0300 give oscillator 10, zone 3. Both outputs are written
    // even when the result is false, so callers must test the result before using them.
    oscillator = static_cast<int>(c & 0xFF);
    zone = static_cast<int>(d >> 8 & 0xFF);
    return (oscillator == 9 || oscillator == 10) && zone < kZoneCount;
}

// Hands a zone's bank and sample control to the sample list, through function 17 and then 18. The
// controls are found by name, and c and d are passed on whole, not just the bits that name the
// zone.
void PanelHD1::ZonePickUp(long c, long d)
{
    int oscillator = 0, zone = 0;
    VTCallback* callback = Callback();
    if (!callback || !ZoneOf(c, d, oscillator, zone))
        return;
    char name[48];
    // Names count from 1: oscillator 9 with zone 0 becomes "OSC1 Trigger Zone 1 MS Bank".
    std::snprintf(name, sizeof name, "OSC%d Trigger Zone %d MS Bank", oscillator - 8, zone + 1);
    VTControl* bank = callback->GetControlByName(name);
    std::snprintf(name, sizeof name, "OSC%d Trigger Zone %d", oscillator - 8, zone + 1);
    VTControl* sample = callback->GetControlByName(name);
    VTCommon* block = bank ? bank->GetCommon(-1) : nullptr;
    if (!block || !sample)
        return;
    bool found = false;
    // The bank goes to the list as the value behind the control's position, not the position
    // itself, since the control may carry a map.
    const int bankValue = callback->GetUnMapValue(block, bank->GetData(), &found);
    CallFn(kSampleList, 17, sample->m_id, bankValue, static_cast<int>(c), static_cast<int>(d));
    sample->InvalidateQueue(nullptr, false);
    CallFn(kSampleList, 18, 0, 0, static_cast<int>(c), static_cast<int>(d));
}

void PanelHD1::ZoneStartOffset(long a, long b, long c, long d)
{
    if (DrumMode())
        return;
    // Out-of-range arguments are clamped here, where ZoneOf rejects them: c = 3 with d = 0x0C00 is
    // taken as oscillator 9, zone 7.
    const int oscillator = static_cast<int>(c & 0xFF) <= 9 ? 9 : 10;
    const int z = static_cast<int>(d >> 8 & 0xFF);
    const int zone = z > 7 ? 7 : z;
    // Zones in modes other than 1 keep their start offset; the list is not called for them either.
    if (ControlValue(kZones[oscillator - 9][zone].mode) != 1)
        return;
    CallFn(kSampleList, 18, static_cast<int>(a), static_cast<int>(b), static_cast<int>(c), static_cast<int>(d));
    char name[48];
    std::snprintf(name, sizeof name, "OSC%d Trigger Zone %d MS Start Offset", oscillator - 8, zone + 1);
    VTCallback* callback = Callback();
    // A newly picked sample begins with its start offset at 0.
    SetControlTo(callback ? callback->GetControlByName(name) : nullptr, 0);
}

void PanelHD1::ZoneNames(int oscillator)
{
    if (DrumMode())
        return;
    VTControl* lists = Control(kSampleList);
    for (const ZoneRow& zone : kZones[oscillator]) {
        if (ControlValue(zone.mode) != 1)
            continue;
        // The list takes bank numbers one above the bank control's value.
        CallFn(kSampleList, 50, ControlValue(zone.bank) + 1, 1, 0, 1);
        // The sample's own number: a sample not loaded is not in the pop-up's list to map.
        VTControl* sample = Control(zone.sample);
        // Starts empty, so if the list or sample control is missing the unloaded control's text is
        // cleared instead of keeping an old name.
        char text[256] = "";
        if (lists && sample)
            lists->GetStringForValue(text, 255, sample->GetRawData());
        if (VTControl* unloaded = Control(zone.unloaded))
            unloaded->SetText(text);
    }
}

// Prepares the selectors of every zone of both oscillators according to mode: mode 2 gets a fixed
// text list, mode 1 goes through ZonePickUp. Nothing is done in drum mode.
void PanelHD1::ZonePopups()
{
    if (DrumMode())
        return;
    for (int oscillator = 0; oscillator < 2; ++oscillator)
        for (int z = 0; z < kZoneCount; ++z) {
            const ZoneRow& zone = kZones[oscillator][z];
            CallFn(kSampleList, 16, zone.bank);
            // Drum mode disables the mode control in MultiSampleEnable, so it is enabled again
            // here.
            Disable(zone.mode, false);
            const int mode = ControlValue(zone.mode);
            if (mode == 2) {
                VTControl* sample = Control(zone.sample);
                if (VTCommon* block = sample ? sample->GetCommon(-1) : nullptr) {
                    // The empty map replaces the one set for another mode's samples; list 55 and
                    // its size then define the entries and the maximum.
                    CDWordArray none;
                    block->SetMap(none);
                    if (m_pAccess)
                        m_pAccess->SetNumStrings(zone.sample, 55);
                    sample->SetMax(GetTextResourceSize(55) - 1, -1);
                }
            } else if (mode == 1) {
                // The pick-up's arguments as the bank control's own, naming this zone.
                VTControl* bank = Control(zone.bank);
                const VTCommon* block = bank ? bank->GetCommon(-1) : nullptr;
                const long y = block ? block->m_defaultY : 0, w = block ? block->m_defaultZ : 0;
                // Only the bits that ZoneOf reads are replaced; the rest stay the bank control's.
                // For oscillator 1, zone 2, y = 0x1209 and w = 0x0405 become 0x120A and 0x0205.
                ZonePickUp((y & ~0xFFL) | (9 + oscillator), (w & ~0xFF00L) | z << 8);
            }
        }
    Fn(91, 0, 0, 0, 0);
    Fn(92, 0, 0, 0, 0);
}

void PanelHD1::ZoneReset(long d)
{
    const int z = static_cast<int>(d >> 8 & 0xFF);
    if (z >= kZoneCount)
        return;
    const ZoneRow& zone = kZones[0][z];
    const int mode = ControlValue(zone.mode);
    // In mode 2 a sample value up to 597 is kept and 598 or more goes back to 0; in mode 1 the
    // sample goes back to 0 whatever it was.
    if (mode == 1 || (mode == 2 && ControlValue(zone.sample) > 597))
        SetControlTo(Control(zone.sample), 0);
}

// Moves a zone's 16-byte sample identifier between the program and the variables. Selector 96
// copies it into variables 1200 to 1215, 97 writes those variables back, and the others pack the
// bytes into variables from 1216 on. Returns 0 except for 96, which returns function 30's answer.
long PanelHD1::ZoneIdentifier(int selector, long a, long b, long c, long d)
{
    int oscillator = 0, zone = 0;
    if (!m_pAccess || !ZoneOf(c, d, oscillator, zone))
        return 0;
    // With no bits set above the zone byte, d over 1023 means zone 4 or later: 0x0300 (768) goes
    // through TranslateParameter, 0x0400 (1024) does not. Both results then go through
    // TranslateAddress.
    const int parameter = d > 1023 ? static_cast<int>(a) + 2558 : hd1::TranslateParameter(static_cast<int>(a) + 2546);
    const int address = hd1::TranslateAddress(parameter);
    VTCallback* callback = Callback();
    const DataFile* file = callback ? callback->GetDataFile() : nullptr;
    // The 16 identifier bytes must stand inside the program.
    if (!file || address < 0 || static_cast<unsigned long>(address) + 16 > file->m_bodyLen)
        return 0;
    constexpr int kFirstVariable = 1200;
    switch (selector) {
    case 96: {
        bool found = false;
        for (int i = 0; i < 16; ++i) {
            const int byte = Parameter(address + i);
            SetVar(kFirstVariable + i, byte);
            // While in a set, the bytes are also written to the global editor's variables of the
            // same numbers.
            if (InSet())
                m_pAccess->SetVarEx(globalEditorId, kFirstVariable + i, byte, &found);
        }
        return CallFn(kSampleList, 30);
    }
    case 97:
        CallFn(kSampleList, 31, address, static_cast<int>(b), static_cast<int>(c), static_cast<int>(d));
        // The source is the sixteen variables selector 96 fills, each cut to its low 8 bits.
        for (int i = 0; i < 16; ++i)
            m_pAccess->SetVal(address + i, Var(kFirstVariable + i) & 0xFF);
        return 0;
    default: {
        unsigned char bytes[16];
        unsigned char packed[PackedLength(16)];
        for (int i = 0; i < 16; ++i)
            bytes[i] = static_cast<unsigned char>(Parameter(address + i));
        const size_t n = Pack(bytes, 16, packed);
        // Packed bytes begin right after the sixteen plain ones, so the two uses do not overlap.
        // They are stored before macro 37 runs, which is given the address but not the bytes.
        for (size_t i = 0; i < n; ++i)
            SetVar(1216 + static_cast<int>(i), packed[i]);
        MacroWXYZ(37, address, static_cast<int>(b), static_cast<int>(c), static_cast<int>(d));
        Fn(80, a, b, c, d);
        return 0;
    }
    }
}

// ---- bus, sends and effects ----------------------------------------------------------------------

void PanelHD1::UpdateOscDisplayStates()
{
    const bool single = !DoubleMode();
    Disable(65, single);
    Disable(69, single);
}

void PanelHD1::ConfigureBusSelect() { ProgramPanel::ConfigureBusSelect(1566); }

void PanelHD1::ConfigureSend1Send2()
{
    // In the combination editor, function 91 of control 10 takes over and nothing below runs.
    if (inCombiEditor) {
        CallFn(10, 91);
        return;
    }
    const int r = ControlValue(915);
    if (r < 0 || r > 2)
        return;
    // Row 2 reads its bus from control 36552, rows 0 and 1 from 1566, the control
    // ConfigureBusSelect passes on.
    const int v = ControlValue(r == 2 ? 36552 : 1566);
    int send1 = kOwnSends[r][0], send2 = kOwnSends[r][1];
    // Bus values 1 to 12 lead into an insert effect, so the sends become those of the chain's last
    // one. InsertChainEnd must answer 0 to 11 to stay inside kSend1. With k = 3, send 1 is 4043
    // and send 2 is 4017; send 1 needs a table because its entry 0 is 4052.
    if (v >= 1 && v <= 12) {
        const int k = InsertChainEnd(v);
        send1 = kSend1[k];
        send2 = 4014 + k;
    }
    // Each send is shown by two controls, and both must be pointed at the same parameter.
    const int controls[4][2] = {{44, send1}, {854, send1}, {45, send2}, {856, send2}};
    for (const auto& [id, parameter] : controls) {
        VTControl* control = Control(id);
        VTCommon* block = control ? control->GetCommon(-1) : nullptr;
        if (!block)
            continue;
        // The parameter number goes into the control's Default W, so the control is redrawn to
        // show the new parameter's value.
        block->m_defaultW = parameter;
        control->InvalidateQueue(nullptr, false);
    }
}

void PanelHD1::LoadEffects() { ProgramPanel::LoadEffects(36); }

bool PanelHD1::SwitchToEXiEditor() { return SwitchEditorTemplate(true); }

// ---- layers and the page switch ------------------------------------------------------------------

void PanelHD1::InitLayers()
{
    for (const auto& range : kPageLayers)
        for (int layer = range[0]; layer <= range[1]; ++layer)
            HideLayer(layer);
    // Layer 69 lies in the first range just hidden, so it can only be shown after the loop.
    ShowLayer(69);
}

// Switches to the page in Var(20): hides the page layers, shows those of the new page and runs its
// follow-up function. The page variable must be set before the call.
void PanelHD1::Macro20(long a, long b, long c, long d)
{
    InitLayers();
    const int page = Var(20);
    // Function to run after pages 0 to 16, 0 for none: pages 7 and 10, the filter pages, run 12
    // and 13, and pages 15 and 16 run 14 and 15.
    static const int kPageSelector[17] = {0, 0, 0, 0, 0, 0, 0, 12, 0, 0, 13, 0, 0, 0, 0, 14, 15};
    switch (page) {
    case 17:
        SetLayerTo(23);
        ShowLayer(18);
        ShowLayer(23);
        if (DoubleMode())
            ShowLayer(24);
        // The caller's b is replaced by 1 in double mode and 0 otherwise, in step with layer 24
        // being shown.
        Fn(16, a, DoubleMode() ? 1 : 0, c, d);
        return;
    case 27:
        ShowLayer(85);
        ShowLayer(26);
        Fn(23, a, b, c, d);
        return;
    case 40:
        CallFn(kOwnControl, 22);
        return;
    case 62:
        SetLayerTo(26);
        ShowLayer(85);
        ShowLayer(26);
        return;
    default:
        // Page n uses layer n + 1, so page 19 shows layer 20. The table has 17 entries, which is
        // why page 19 must fail the page <= 16 test before the lookup.
        if ((page >= 0 && page <= 16) || page == 19) {
            SetLayerTo(page + 1);
            ShowLayer(page + 1);
            if (page <= 16 && kPageSelector[page])
                Fn(kPageSelector[page], 0, 0, 0, 0);
        } else {
            SharedPage(page, a, b, c, d);
        }
        return;
    }
}
