// PanelHD1's object, function dispatcher, start-up, child patches and the work of its selectors.
#include "panels/hub/PanelHD1/PanelHD1.h"
#include "panels/hub/ProgramRandom/ProgramRandom.h"
#include "panels/hub/PanelHD1/PanelHD1Lists.h"

#include <cstdio>
#include <cstring>

#include "controls/VTCommon.h"
#include "controls/VTGraphControl.h"
#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/VTDoc.h"
#include "editor/TVTEdit.h"
#include "hostshim/Wnd.h"

using namespace nautilus;

namespace {

constexpr unsigned kSetRegisterEditor = 33157;
constexpr unsigned kSetDocumentOf = 33197;
constexpr unsigned kBankUndefined = 33193;
constexpr unsigned kEditorTransmit = 33243;
constexpr unsigned kEditorImport = 33107;

constexpr int kBankTitle = 4528;
constexpr int kBankTitleButton = 4527;
constexpr int kBus = 915;
constexpr int kGraphType = 6;
constexpr int kCombiEditor = 9887;
constexpr int kSongEditor = 9934;

// Oscillator pages: selector control, first layer, mode controls and their pairs.
const ProgramPanel::SelectorPageRow kOscillatorPages[4] = {
    {862, 33, {1500, 1502}, {{1508, 1601}, {1510, 1602}}},
    {886, 41, {1516, 1518}, {{1524, 1603}, {1526, 1604}}},
    {1450, 49, {1532, 1534}, {{1540, 1605}, {1542, 1606}}},
    {1474, 57, {1548, 1550}, {{1556, 1607}, {1558, 1608}}},
};

// Controls a set's pages show elsewhere.
const int kSetHidden[] = {120,  1585, 124,  1586, 128,  1587, 132,  1588, 136,  1589, 140,  1590, 144,  1591,
                          148,  1592, 152,  1593, 156,  1594, 160,  1595, 164,  1596, 168,  1597, 172,  1598,
                          176,  1599, 180,  1600, 3211, 1155, 3210, 1157, 3209, 1159, 3208, 1161, 3207, 1163,
                          3206, 1165, 3205, 1167, 3204, 1169, 3192, 3213, 3182, 2865, 2906, 2867, 2905, 2869,
                          2904, 2871, 2895, 2873, 2879, 2875, 2878, 2877, 3196, 3194, -1};

// The LFO pages of each oscillator: the two LFOs' waveform and controls, their sync switches and
// the lists that sync disables (off) or enables.
struct LfoPage {
    // For each of the two LFOs, the three ids handed to LFOEnable in this order.
    int lfo[2][3];
    int sync[2];
    // Rows 0 and 1 belong to the first LFO, rows 2 and 3 to the second. The even row gets the flag
    // !on and the odd row gets on, so the two are in opposite states. The longest row has 16 ids
    // and the closing -1, which fills the 17 places.
    int lists[4][17];
};
const LfoPage kLfoPages[2] = {
    {{{396, 406, 408}, {438, 448, 450}},
     {422, 464},
     {{424, 227, 420, 297, -1},
      {428, 432, 436, 221, 223, 225, 404, 251, 402, 426, 430, 434, 269, 293, 295, 319, -1},
      {466, 115, 462, 155, -1},
      {470, 474, 478, 67, 111, 113, 446, 137, 444, 468, 472, 476, 149, 177, 179, 195, -1}}},
    {{{984, 994, 996}, {1026, 1036, 1038}},
     {1010, 1052},
     {{1012, 2462, 1008, 2475, -1},
      {1016, 1020, 1024, 2459, 2460, 2461, 992, 2466, 990, 1014, 1018, 1022, 2469, 2472, 2473, 2480, -1},
      {1054, 2429, 1050, 2438, -1},
      {1058, 1062, 1066, 2426, 2427, 2428, 1034, 2433, 1032, 1056, 1060, 1064, 2436, 2440, 2441, 2447, -1}}},
};
// The common LFO uses the same scheme as the oscillator LFOs, with control 282 as its sync switch
// (selector 10).
const int kCommonLfoOff[] = {284, 2631, 280, 2644, -1};
const int kCommonLfoOn[] = {288, 292, 2628, 2629, 266, 2635, 290, 264, 286, 2641, 2638, 2649, -1};

// The order of the seven ids is the argument order of KeyboardTrackEnable.
const int kKeyTrack[2][7] = {{836, 838, 840, 842, 830, 832, 834}, {1424, 1426, 1428, 1430, 1418, 1420, 1422}};
const int kUseKitSettings[2][3] = {{849, 848, -1}, {3064, 1436, -1}};

// The oscillator-mode page.
const int kDoubleOnly[] = {3081, 205, 204, 207, 206, -1};
const int kSplitOff[] = {18, 19, 3448, 3449, -1};
const int kSplitOn[] = {24, 25, 23, 26, 3077, 22, -1};
const int kZoneControls[] = {330, 342, 354, 366, 3367, 3369, 3371, 3373, 918, 930, 942, 954, 3423, 3366, 3370, 3374, -1};
// The first eight zone controls belong to oscillator 1. With one oscillator the search in
// OscillatorModePage stops there and ignores the second one's.
constexpr int kZoneControlsOsc1 = 8;

// The velocity-zone controls of the HD-1 program editor.
const int kZoneBus[] = {1582, 1583, 1570, 1581, 1568, 1569, 1580, 1567, 1609, 1578,
                        1579, 1566, 1577, 1564, 1565, 1575, 1576, 1563, 1574, -1};
// Three groups taken from kZoneBus, which VelocityZoneControls switches one by one when the whole
// list is not switched together.
const int kZoneBusA[] = {1609, 1575, 1574, -1};
const int kZoneBusB[] = {1578, 1579, 1577, 1576, -1};
const int kZoneBusC[] = {1582, 1583, 1581, 1580, -1};

// Envelope graphs and the controls of their points 0, 1, 2 and 4.
const int kEnvelopeGraphs[5] = {2330, 2343, 2339, 2341, 2337};
const int kEnvelopeControls[5][4] = {
    {780, 782, 784, 786}, {1368, 1370, 1372, 1374}, {666, 668, 670, 672}, {1254, 1256, 1258, 1260}, {224, 226, 228, 230}};
// The columns of kEnvelopeControls follow this order, so the fourth control of a graph sets point
// 4, not point 3.
const int kEnvelopePoints[4] = {0, 1, 2, 4};

// Help pages of selector 113.
const int kHelpPages[18] = {2, 21, 30, 36, 53, 57, 62, 65, 69, 72, 77, 82, 90, 92, 96, 98, 105, 134};

}  // namespace

namespace nautilus::hd1 {

// The first step whose `last` is not below the number supplies the offset, so the steps must stay
// in ascending order. 1291 is unchanged, 1292 becomes 1304, 2676 becomes 2718, and 3308 goes back
// to 3086. Numbers above 3331 pass through unchanged.
int TranslateParameter(int a)
{
    struct Step {
        int last, added;
    };
    static const Step kSteps[] = {{1291, 0},   {2675, 12},   {2755, 42},   {2764, 66},  {2767, 78},  {3005, 80},
                                  {3019, 86},  {3043, 92},   {3052, 116},  {3055, 128}, {3293, 130}, {3307, 136},
                                  {3313, -222}, {3319, -208}, {3325, 104},  {3331, 118}};
    for (const Step& step : kSteps)
        if (a <= step.last)
            return a + step.added;
    return a;
}

int TranslateAddress(int a)
{
    if (a < 1292)
        return a;
    if (a <= 2773)
        return a - 6;
    // Eight groups of six addresses are spread out to groups 22 apart. Within a group the first
    // two stay together and the other four follow after a gap of 16: 2774 becomes 2768, 2776
    // becomes 2786, and 2780 starts the next group at 2790. The last one, 2821, becomes 2943, just
    // before the 2944 that 2822 gives.
    if (a <= 2821) {
        const int h = a - 2774, r = h % 6, q = h / 6;
        return (r <= 1 ? 2768 : 2784) + 22 * q + r;
    }
    if (a <= 3111)
        return a + 122;
    // The same spreading for a second block of eight groups: 3112 becomes 3234 and 3159 becomes
    // 3409, so the next range continues at 3410.
    if (a <= 3159) {
        const int h = a - 3112, r = h % 6, q = h / 6;
        return (r <= 1 ? 3234 : 3250) + 22 * q + r;
    }
    if (a <= 3448)
        return a + 250;
    return a;
}

}  // namespace nautilus::hd1

TV_PANEL_FACTORY(PanelHD1)

// ---- life ----------------------------------------------------------------------------------------

void PanelHD1::Initialize()
{
    const int editor = EditorId();
    if (editor == kSongEditor || editor == kCombiEditor) {
        // Despite its name the flag is set in the song editor too. In both cases the help file set
        // below is left alone.
        inCombiEditor = true;
        return;
    }
    if (VTCallback* callback = Callback())
        callback->SetPDFHelpFile("Nautilus_Param_Guide_E5.pdf");
}

void PanelHD1::SelectTab(int row, int tab)
{
    // Inside a set the tab is changed by navigation; a panel on its own asks control 9 to do it.
    if (InSet())
        Navigate(0, row, 0, tab, 0);
    else
        CallFn(9, 0, row, 0, tab, 0);
}

void PanelHD1::SetControlTo(VTControl* control, int value)
{
    // A missing control is ignored, so callers can pass the result of a lookup directly.
    if (control)
        control->SetVal(value, false, nullptr, 0, true, false, false);
}

// ---- the dispatcher ------------------------------------------------------------------------------

long PanelHD1::Fn(int selector, long a, long b, long c, long d)
{
    // Selectors that differ only in the oscillator share a case and get the index by subtraction:
    // 12 and 13 call FilterPage with 0 and 1. Many cases call Fn again, so a renumbered selector
    // must also be changed in those calls and in Startup's list.
    switch (selector) {
    case 1:
    case 2:
    case 3:
    case 4:
        SelectorPage(kOscillatorPages[selector - 1]);
        return 0;
    case 5:
        ToneAdjustSetup_HD1();
        HideSetControls();
        return 0;
    case 6:
    case 7: {
        const LfoPage& page = kLfoPages[selector - 6];
        for (const auto& lfo : page.lfo)
            LFOEnable(lfo[0], lfo[1], lfo[2]);
        for (int i = 0; i < 2; ++i) {
            const bool on = ControlValue(page.sync[i]) != 0;
            EnableControlList(page.lists[2 * i], 0, !on);
            EnableControlList(page.lists[2 * i + 1], 0, on);
        }
        return 0;
    }
    case 8:
    case 9: {
        const int* k = kKeyTrack[selector - 8];
        KeyboardTrackEnable(k[0], k[1], k[2], k[3], k[4], k[5], k[6]);
        EnableControlList(kUseKitSettings[selector - 8], 0, !DrumMode());
        return 0;
    }
    case 10: {
        LFOEnable(260, 268, 270);
        const bool on = ControlValue(282) != 0;
        EnableControlList(kCommonLfoOff, 0, !on);
        EnableControlList(kCommonLfoOn, 0, on);
        return 0;
    }
    case 11:
    case 20:
    case 21: {
        if (selector == 11)
            KeyboardTrackEnable(300, 302, 304, 306, 294, 296, 298);
        // `o` is the third id of the row and the others lie at fixed distances: selector 20 passes
        // 722, 724, 726, 728, 716, 718 and 720. Selector 11 handles two rows, the one above and
        // this one.
        const int o = selector == 11 ? 318 : selector == 20 ? 726 : 1314;
        KeyboardTrackEnable(o - 4, o - 2, o, o + 2, o - 10, o - 8, o - 6);
        return 0;
    }
    case 12:
    case 13:
        FilterPage(selector - 12);
        return 0;
    case 14:
    case 15:
        MultiSampleRows(selector - 14);
        // The zone names are refreshed for the same oscillator after its rows: 14 goes on to 91,
        // and 15 to 92.
        return Fn(selector == 14 ? 91 : 92, 0, 0, 0, 0);
    case 16:
        OscillatorModePage(a, b, c, d);
        return 0;
    case 17:
    case 18:
        return FilterIndex(selector - 17);
    case 19:
        return hd1::TranslateParameter(static_cast<int>(a));
    case 22:
        ShowLayer(21);
        Fn(5, 0, 0, 0, 0);
        return 0;
    case 23:
        VelocityZoneControls();
        return 0;
    case 24: {
        const int bus = ControlValue(kBus);
        // Bus 1 stands for the second oscillator. When there is one oscillator it is reported as
        // 0, whatever the control still holds.
        return bus == 1 && !DoubleMode() ? 0 : bus;
    }
    case 25:
        Fn(22, 0, 0, 0, 0);
        return 0;
    case 26:
    case 27: {
        const int bus = ControlValue(kBus);
        // Bus 2 has no single control behind it, so reading gives 0 and writing does nothing.
        if (bus == 2)
            return 0;
        const int control = bus == 1 ? 1434 : 846;
        if (selector == 26)
            return ControlValue(control);
        SetControl(control, static_cast<int>(b));
        return 0;
    }
    case 28:
        CombiToneAdjustSetup();
        return 0;
    case 30:
        SelectBankIndex(b, kBankTitle);
        return 0;
    case 31:
        ShowBank(kBankTitle);
        return 0;
    case 33:
        if (InSet() && Navigate(3) == 2)
            Navigate(0);
        return 0;
    case 34:
        if (InSet()) {
            restoreNavPending = true;
            const long position = Navigate(6, 0, 2);
            // The answer packs two numbers: the row in bits 0 to 7 and the tab in bits 16 to 23.
            // 0x00030005 means row 5, tab 3.
            savedNavRow = static_cast<int32_t>(position & 0xFF);
            savedNavTab = static_cast<int32_t>(position >> 16 & 0xFF);
        }
        return 0;
    case 37:
    case 38:
        Envelopes(selector == 37);
        return 0;
    case 39:
        Macro20(a, b, c, d);
        return 0;
    case 49:
        return SwitchToEXiEditor() ? 1 : 0;
    case 50:
        if (InSet())
            Navigate(8);
        return 0;
    case 51:
        ExecuteTest();
        return 0;
    case 52:
        BankLinkTypes();
        return 0;
    case 68:
        LoadEffects();
        return 0;
    case 69:
        SendName();
        return 0;
    case 70:
        bankReferenceDirty = true;
        ConfigureBusSelect();
        return 0;
    case 71:
        // The whole refresh is skipped unless variable 20 is 47.
        if (Var(20) == 47) {
            bool found = false;
            if (m_pAccess)
                m_pAccess->SetControlValEx(globalEditorId, 607, ControlValue(50), &found);
            if (DoubleMode())
                ShowLayer(70);
            else
                HideLayer(70);
            const bool drums = DrumMode();
            if (VTControl* first = Control(603))
                first->SetText(drums ? "Drums 1" : "OSC 1");
            if (VTControl* second = Control(609))
                second->SetText(drums ? "Drums 2" : "OSC 2");
            UpdateOscDisplayStates();
        }
        return 0;
    case 73:
        // Selector 72 has no case of its own, so the default branch answers it through
        // SharedSelector; a negative answer disables the button.
        Disable(kBankTitleButton, Fn(72, 0, 0, 0, 0) < 0);
        return 0;
    case 74:
        Startup();
        return 0;
    case 75:
    case 76:
    case 77:
        return ToneAdjustValue(selector, a, b, c, d);
    case 79:
        ConfigureSend1Send2();
        return 0;
    case 80:
    case 82:
        ZonePickUp(c, d);
        if (selector == 82) {
            // The oscillator is the low byte of c, counted from 9, and the zone is bits 8 to 15 of
            // d. With c = 10 and d = 0x0300 the control set to 0 is "OSC2 Trigger Zone 4". Other
            // values are left alone.
            const int oscillator = static_cast<int>(c & 0xFF), zone = static_cast<int>(d >> 8 & 0xFF);
            if (oscillator >= 9 && oscillator <= 10 && zone <= 7) {
                char name[48];
                std::snprintf(name, sizeof name, "OSC%d Trigger Zone %d", oscillator - 8, zone + 1);
                VTCallback* callback = Callback();
                if (VTControl* control = callback ? callback->GetControlByName(name) : nullptr)
                    SetControlTo(control, 0);
            }
        }
        return 0;
    case 83:
        ZoneStartOffset(a, b, c, d);
        return 0;
    case 84:
    case 85:
        Navigate(0, selector == 84 ? 8 : 9, 0, 0);
        return 0;
    case 86:
        isToneAdjustSampleControl_Combi(static_cast<int>(c), static_cast<int>(d));
        return 0;
    case 90:
        return ProgramChangeWithBank();
    case 91:
    case 92:
        ZoneNames(selector - 91);
        return 0;
    case 93:
        // 93 reads and 94 writes at a translated address, while 95 returns the translation itself.
        // Callers must pass the address before translation, or it is shifted twice.
        return Parameter(hd1::TranslateAddress(static_cast<int>(a)));
    case 94:
        if (m_pAccess)
            m_pAccess->SetVal(hd1::TranslateAddress(static_cast<int>(a)), static_cast<int>(b));
        return 0;
    case 95:
        return hd1::TranslateAddress(static_cast<int>(a));
    case 96:
    case 97:
    case 98:
        return ZoneIdentifier(selector, a, b, c, d);
    case 100:
        ZonePopups();
        return 0;
    case 110:
        // Outside the program editor the answer is 1. Inside it, b must have bit 0x200, and an odd
        // b also needs two oscillators: 0x201 gives 0 in single mode and 1 in double mode.
        if (EditorId() != kProgramEditor)
            return 1;
        if (!(b & 0x200) || ((b & 1) && !DoubleMode()))
            return 0;
        return 1;
    case 112:
        ClampDrumKits();
        return 0;
    case 113:
        if (a >= 0 && a <= 17)
            if (VTCallback* callback = Callback())
                callback->OpenHelpFileAtPage(nullptr, 12 + kHelpPages[a]);
        return 0;
    case 114: {
        VTBasics* basics = Basics();
        // Shows and hides layers 1 to 2999 in turn, which leaves each of them hidden; it needs a
        // positive environment and program type 4.
        if (basics && basics->MainEnvironment(-1) > 0 && basics->MainProgramType(-1) == 4)
            for (int layer = 1; layer <= 2999; ++layer) {
                ShowLayer(layer);
                HideLayer(layer);
            }
        return 0;
    }
    case 115:
        return dataVersion;
    case 116:
    case 117:
        ZoneReset(d);
        return 0;
    case 200:
        MacroWXYZ(0, static_cast<int>(a), static_cast<int>(b), static_cast<int>(c), static_cast<int>(d));
        return 0;
    default: {
        // Stays 0 unless SharedSelector changes it, so an unknown selector answers 0.
        long result = 0;
        SharedSelector(selector, a, b, result);
        return result;
    }
    }
}

// ---- selectors' work -----------------------------------------------------------------------------

void PanelHD1::HideSetControls()
{
    // Outside a set the controls are left as they are.
    if (!InSet())
        return;
    for (const int* id = kSetHidden; *id != -1; ++id)
        Hide(*id);
}

void PanelHD1::OscillatorModePage(long a, long b, long c, long d)
{
    (void)a, (void)b, (void)c, (void)d;
    // Bit 0 of the mode says whether there is a second oscillator. Modes below 2 and mode 3 are
    // treated apart when controls 20 and 21 are decided.
    const int m = Mode();
    const bool split = ControlValue(16) != 0;
    const bool dual = (m & 1) != 0;
    EnableControlList(kDoubleOnly, 0, !dual);
    if (dual)
        ShowLayer(24);
    else
        HideLayer(24);
    EnableControlList(kSplitOff, 0, split);
    const bool keyRange = m == 3 && !split;
    // A first decision, valid for modes 2 and 3 and for an active split. For modes 0 and 1 without
    // a split the zone search below replaces it.
    Disable(20, !keyRange);
    Disable(21, !keyRange);
    if (m < 2 && !split) {
        // The multisample rows are set up before the loop reads the disabled state of the zone
        // controls.
        Fn(14, 0, 0, 0, 0);
        if (m == 1)
            Fn(15, 0, 0, 0, 0);
        // The velocity split needs a zone in use.
        bool allOff = true;
        // One zone control that exists and is not disabled is enough to free controls 20 and 21.
        // Missing controls count as off.
        for (int i = 0; kZoneControls[i] != -1 && (m == 1 || i < kZoneControlsOsc1); ++i) {
            VTControl* control = Control(kZoneControls[i]);
            if (control && !control->GetDisable())
                allOff = false;
        }
        Disable(20, allOff);
        Disable(21, allOff);
    }
    EnableControlList(kSplitOn, 0, !split);
    if (split) {
        // Controls 23 and 26 are also in kSplitOn, so this has to follow the list call above,
        // which would otherwise overwrite their state.
        const bool off = ControlValue(24) == 0;
        Disable(23, off);
        Disable(26, off);
    }
    OrderPair(200, 202);
    OrderPair(204, 206);
    OrderPair(38, 40);
    Fn(14, 0, 0, 0, 0);
    Fn(15, 0, 0, 0, 0);
    if (InSet()) {
        bool found = false;
        if (m_pAccess)
            m_pAccess->ExecuteFnEx(globalEditorId, 9, 1, 0, 0, 0, 0, &found);
    }
}

// Packs three settings into one number. With w and s from 0 to 3 the types take 0 to 3, 4 to 19,
// 20 to 35 and 36 to 39 without overlap. For t = 2, s = 1 and w = 3 the result is 3 + 4 + 20 = 27.
// An unknown type gives 0, the same as the first entry.
long PanelHD1::FilterIndex(int oscillator) const
{
    static const int kControls[2][3] = {{530, 540, 594}, {1118, 1128, 1182}};
    const int t = ControlValue(kControls[oscillator][0]);
    const int w = ControlValue(kControls[oscillator][1]);
    const int s = ControlValue(kControls[oscillator][2]);
    switch (t) {
    case 0:
        return w;
    case 1:
        return w + 4 * s + 4;
    case 2:
        return w + 4 * s + 20;
    case 3:
        return w + 36;
    default:
        return 0;
    }
}

void PanelHD1::VelocityZoneControls()
{
    if (EditorId() != kProgramEditor) {
        Disable(1611, true);
        Disable(1612, true);
        return;
    }
    const int m = Mode();
    Disable(1611, m < 2);
    Disable(1612, m < 2);
    // In modes 2 and 3 a nonzero control 1612 decides for the whole list, and the value of 1566 is
    // not looked at.
    if ((m == 2 || m == 3) && ControlValue(1612) != 0) {
        EnableControlList(kZoneBus, 0, true);
        return;
    }
    int low = 0, high = 0;
    if (VTControl* bus = Control(1566))
        bus->GetMinMax(low, high);
    const int value = ControlValue(1566);
    // True when control 1566 stands neither at 0 nor at the top of its range. With a range up to
    // 5, the values 1 to 4 qualify.
    const bool x = value != 0 && value != high;
    EnableControlList(kZoneBusA, 0, x);
    EnableControlList(kZoneBusB, 0, x);
    // The third group gets the same flag as the others only in mode 1; in any other mode it is
    // true.
    EnableControlList(kZoneBusC, 0, x || m != 1);
}

void PanelHD1::Envelopes(bool maximum)
{
    for (int g = 0; g < 5; ++g) {
        // Only a graph control (type 6) has exponential points.
        VTControl* control = Control(kEnvelopeGraphs[g]);
        // The type must be tested before the cast below, since static_cast does not check what the
        // control really is.
        if (!control || control->m_type != kGraphType)
            continue;
        auto* graph = static_cast<VTGraphControl*>(control);
        for (int i = 0; i < 4; ++i) {
            // The limit is set before the value, so that the value meets the new limit. Selector
            // 37, run at start-up, does both; 38 refreshes the values alone.
            if (maximum)
                graph->SetExponentialMax(kEnvelopePoints[i], 10);
            graph->SetExponential(kEnvelopePoints[i], ControlValue(kEnvelopeControls[g][i]));
        }
    }
}

void PanelHD1::BankLinkTypes()
{
    if (!InSet() || !m_pAccess)
        return;
    const bool drums = DrumMode();
    // The longer list applies when the program is in drum mode and the oscillator's control (848
    // or 1436) is nonzero. Both conditions matter, so this must run again when either changes. The
    // redraws show the new list.
    m_pAccess->SetNumStrings(653, drums && ControlValue(848) != 0 ? 949 : 539);
    m_pAccess->SetNumStrings(713, drums && ControlValue(1436) != 0 ? 949 : 537);
    Redraw(653);
    Redraw(713);
}

void PanelHD1::ClampDrumKits()
{
    for (int id : {914, 326}) {
        // The second oscillator's control is left alone while that oscillator is not in use; 326
        // is checked in both modes.
        if (id == 914 && !DoubleMode())
            continue;
        VTControl* control = Control(id);
        if (!control)
            continue;
        int low = 0, high = 0;
        control->GetMinMax(low, high);
        // The larger end counts as the upper limit, because a range may be given in reverse. With
        // a range of 0 to 39 a value of 45 is set to 0, not to 39.
        if (ControlValue(id) > (low > high ? low : high))
            SetControlTo(control, 0);
    }
}

void PanelHD1::Startup()
{
    // Selector 49 answers nonzero when the panel has switched to the EXi editor; the rest of the
    // start-up would then work on the wrong panel.
    if (CallFn(kOwnControl, 49) != 0)
        return;
    if (m_pAccess)
        m_pAccess->SetInPlaceEditing(1);
    // Limits and list lengths are set before the selectors below run, so those work with the final
    // ranges.
    for (int id : {605, 549, 607, 551})
        if (VTControl* control = Control(id))
            control->SetMax(99, -1);
    if (m_pAccess)
        for (int id : {451, 3400, 449, 3428})
            m_pAccess->SetNumStrings(id, 8);
    // Brings each page's dependent controls into line with the loaded values once; later the same
    // selectors do it after a change.
    for (int selector : {6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 20, 21, 70})
        Fn(selector, 0, 0, 0, 0);
    // A local array passed by address, so the receiver must use it during the call and not keep
    // the pointer.
    const int common[4] = {36, 0, 0, 34};
    EditorMessage(kEditorImport, 0, reinterpret_cast<intptr_t>(common));
    CallFn(4499, 48);
    CallFn(9, 0, 1);
    CallFn(9, 0, 0);
    CallFn(kOwnControl, 33);
    CallFn(kOwnControl, 37);
    CallFn(kOwnControl, 50);
    // One message for each id from 9903 to 9933: the editor's id in the upper 16 bits, the bank's
    // in the lower 16.
    if (SetDoc())
        for (int bank = 9903; bank <= 9933; ++bank)
            SetMessage(kSetRegisterEditor, static_cast<uintptr_t>(kProgramEditor) << 16 | static_cast<uintptr_t>(bank), 471);
    VTBasics* basics = Basics();
    // Macro 137 runs only if the table of edit macros exists and has that entry.
    if (basics && basics->m_editMacros && basics->m_editMacros[137])
        Macro(137);
    Fn(5, 0, 0, 0, 0);
    Fn(52, 0, 0, 0, 0);
    if (VTControl* label = Control(1045))
        label->SetText(basics && basics->MainProgramType(-1) == 5 ? "" : "Osc 1  Osc 2");
}

void PanelHD1::ExecuteTest()
{
    if (VTCallback* callback = Callback())
        callback->TestEnd();
}

// ---- child patches -------------------------------------------------------------------------------

namespace {

// Wave sequences have two id ranges, as their last five banks are numbered apart from the first
// fifteen.
bool KitOrWaveSequence(int id)
{
    return (id >= 9937 && id <= 9951) || (id >= 9953 && id <= 9967) || (id >= 10455 && id <= 10459);
}

}  // namespace

// Returns 1 when the child can be edited and the display has been moved to its page, 0 otherwise.
// An index below 0 means no patch and is refused at once.
int PanelHD1::PrepareToEditChild(int driverId, int index)
{
    if (!InSet() || !m_pAccess || index < 0)
        return 0;
    if (KitOrWaveSequence(driverId)) {
        // A link names its patch by number: one at or past the bank's count is not in the bank,
        // whatever the bank's defined bits say.
        const DataFile* bank = m_pAccess->GetDataFileForID(driverId);
        auto* document = reinterpret_cast<VTDoc*>(SetMessage(kSetDocumentOf, static_cast<uintptr_t>(driverId), 0));
        // The count is tested before the document is asked, so the message carries an index that
        // lies in the bank. A nonzero answer means the patch is undefined, and there is nothing to
        // edit.
        if (!document || !bank || !bank->m_pShdr || static_cast<DWORD>(index) >= bank->m_pShdr->m_patchCount ||
            document->SendMessage(static_cast<int>(kBankUndefined), static_cast<WPARAM>(index), 0) != 0)
            return 0;
        bool found = false;
        m_pAccess->SetControlValEx(globalEditorId, 12, 4, &found);
        // KitOrWaveSequence has already passed the id, so one comparison separates the two: up to
        // 9951 it is a drum kit, above that a wave sequence.
        Navigate(0, driverId <= 9951 ? 5 : 4, 0, 0);
        return 1;
    }
    return EditChildProgramOrPattern(driverId, index, true);
}

// Maps the child's bank to the editor that holds the edited copy and has that editor's document
// transmit it. Other banks return 0. For a known bank the result is 1 even when the editor has no
// document.
int PanelHD1::PostEditChild(int driverId, int)
{
    if (!InSet())
        return 0;
    int editor = 0;
    if (driverId >= 9937 && driverId <= 9951)
        editor = 9936;
    else if ((driverId >= 9953 && driverId <= 9967) || (driverId >= 10455 && driverId <= 10459))
        editor = 9952;
    else if (driverId >= 10001 && driverId <= 10003)
        editor = 10000;
    else
        return 0;
    if (auto* document = reinterpret_cast<VTDoc*>(SetMessage(kSetDocumentOf, static_cast<uintptr_t>(editor), 0)))
        document->SendMessage(static_cast<int>(kEditorTransmit), 0, 0);
    return 1;
}

// ---- lists and tables ----------------------------------------------------------------------------

int PanelHD1::GetTextResource(int list, int index, char* out) { return out ? HD1Lists::Text(list, index, out) : 0; }

int PanelHD1::GetTextResourceSize(int list) { return HD1Lists::TextSize(list); }

long PanelHD1::GetTableResource(int table, int index) { return HD1Lists::Table(table, index); }

int PanelHD1::GetTableResourceSize(int table) { return HD1Lists::TableSize(table); }

int PanelHD1::BankRandomizeSupport(int kind) { return nautilus::RandomizeSupport(m_pAccess, kind, false); }

int PanelHD1::BankRandomize(int kind, unsigned long job)
{
    // Passes the same final argument, false, as BankRandomizeSupport, so the question and the job
    // concern the same variant.
    return nautilus::RunBankRandomize(m_pAccess, kind, job, false);
}
