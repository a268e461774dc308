// PanelEXi's object, host access, function dispatcher, start-up and the work of its selectors.
#include "panels/hub/PanelEXi/PanelEXi.h"
#include "panels/hub/ProgramRandom/ProgramRandom.h"

#include <cstdio>
#include <cstring>

#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/VTDoc.h"
#include "editor/TVTEdit.h"
#include "hostshim/Wnd.h"

using namespace nautilus::exi;

namespace {

// Set and document messages.
constexpr unsigned kSetRegisterEditor = 33157;
constexpr unsigned kSetDocumentOf = 33197;
constexpr unsigned kEditorTransmit = 33243;
constexpr unsigned kEditorImport = 33107;

constexpr int kBankTitle = 44528;
constexpr int kBankTitleButton = 44527;
// The values of these two controls are the engine types that EngineType returns, 0 for its first
// engine and nonzero for its second. Much of the code below branches on them.
constexpr int kEngine1 = 40570;
constexpr int kEngine2 = 40638;
constexpr int kEngineSelect = 40102;
// Parameter bases of the two engines. Selector 21 stores them in variables 201 and 202, and
// variable 200 holds the base of the engine currently selected.
constexpr int kExi1Base = 2902;
constexpr int kExi2Base = 3954;

// Control lists end with -1.
const int kSetHidden[] = {41016, 41024, 41017, 41025, 41018, 41026, 41019, 41027, 41020, 41028, 41021,
                          41029, 41022, 41030, 41023, 41031, 40210, 41585, 40214, 41196, 40218, 41587,
                          40222, 41194, 40226, 41589, 40230, 41192, 40234, 41591, 40238, 41190, 40242,
                          41593, 40246, 41197, 40250, 41595, 40254, 41195, 40258, 41597, 40262, 41193,
                          40266, 41599, 40270, 41191, 41000, 41008, 41001, 41009, 41002, 41010, 41003,
                          41011, 41004, 41012, 41005, 41013, 41006, 41014, 41007, 41015, 40141, 40140,
                          -1};
const int kLfoWhileOff[] = {40379, 40318, 40199, 40322, -1};
const int kLfoWhileOn[] = {40437, 40375, 40373, 40324, 40302, 40328, 40243, 40304, 40201, 40197, 40330, 40326, -1};
const int kExi1Off[] = {40423, 41074, 40290, 41072, 40292, 40081, 40623, 40615, 40619, -1};
const int kExi2Off[] = {40427, 41075, 40294, 41073, 40296, 40085, 40671, 40617, 40621, -1};
const int kModeOn[] = {40110, 40021, 40108, 40019, 40613, 40611, -1};
const int kModeOff[] = {40114, 40025, 40023, 40116, 40205, 40112, -1};

// Engine pages: the selector control, its first layer and the two mode controls with their pairs.
const nautilus::ProgramPanel::SelectorPageRow kEnginePages[4] = {
    {40590, 33, {40708, 40710}, {{40716, 41463}, {40718, 41464}}},
    {40614, 41, {40724, 40726}, {{40732, 41472}, {40734, 41473}}},
    {40658, 49, {40740, 40742}, {{40748, 41397}, {40750, 41399}}},
    {40682, 57, {40756, 40758}, {{40764, 41417}, {40766, 41419}}},
};

// Each engine type's level control.
const int kLevelControls[9] = {0, 21000, 20000, 23080, 28080, 27000, 35178, 38019, 38110};

// The modulation source lists of each engine, with each type's list and its highest entry.
const int kModulation[2][22] = {
    {40596, 40592, 40620, 40616, 41458, 41457, 41468, 41467, 41459, 41469, 41460,
     41470, 41461, 40003, 41462, 40004, 40712, 41464, 41463, 40728, 41473, 41472},
    {40664, 40660, 40688, 40684, 41387, 41377, 41407, 41405, 41389, 41409, 41391,
     41411, 41393, 41413, 41395, 41415, 40744, 41399, 41397, 40760, 41419, 41417}};
// Both arrays are indexed by the engine type itself, so their order must follow the type
// constants. ModulationLists turns away types outside the range before it reads them.
const int kModulationList[9] = {0, 752, 701, 801, 900, 851, 1100, 0, 1300};
const int kModulationMax[9] = {0, 52, 40, 59, 52, 49, 63, 0, 41};

// Bus and routing lists.
const int kBusA[] = {40687, 40685, -1};
const int kBusB[] = {1582, 1583, 1570, 1581, 1568, 1569, 1580, 1567, 1609, 1578,
                     1579, 1566, 1577, 1564, 1565, 1575, 1576, 1563, 1574, -1};
const int kBusC[] = {40681, 40683, 40693, 40699, 40703, 40705, 40707, 40711, 40717, 40719, 40725, -1};
// The next three lists split kBusC into separate parts with no control in common. kBusE depends on
// the first engine's type and kBusF on the second's, while kBusD depends on the bus selection
// alone.
const int kBusD[] = {40703, 40717, 40725, -1};
const int kBusE[] = {40705, 40707, 40711, 40719, -1};
const int kBusF[] = {40681, 40683, 40693, 40699, -1};
constexpr int kBusSelect = 40709;

// Help pages of selector 113.
const int kHelpPages[12] = {166, 21, 30, 169, 174, 53, 177, 96, 105, 90, 134, 98};

// The comparison is bounded by the size of the field, so it stays inside it even when the text
// fills it without a terminating zero. A null record matches nothing.
bool HasEngineText(const Synth* info, const char* text)
{
    return info && std::strncmp(info->m_dataType, text, sizeof info->m_dataType) == 0;
}

}  // namespace

TV_PANEL_FACTORY(PanelEXi)

int PanelEXi::EngineType(int engine) const { return ControlValue(engine ? kEngine2 : kEngine1); }


// ---- life ----------------------------------------------------------------------------------------

void PanelEXi::Initialize()
{
    if (VTCallback* callback = Callback())
        callback->SetPDFHelpFile("Nautilus_Param_Guide.pdf");
    // Stores the parameter bases in variables 200 to 202, which later selectors use to find an
    // engine's parameters.
    Fn(21, 0, 0, 0, 0);
}

// ---- the dispatcher ------------------------------------------------------------------------------

long PanelEXi::Fn(int selector, long a, long b, long c, long d)
{
    // Selectors also call one another through Fn, so changing one case can change several others.
    // A value to be written usually arrives in b, while a often carries an engine or an index.
    // Numbers without a case go to SharedSelector at the end.
    switch (selector) {
    case 1:
    case 2:
    case 3:
    case 4:
        EnginePage(selector - 1);
        return 0;
    case 5:
        EXiToneAdjust();
        HideSetControls();
        return 0;
    case 6: {
        LFOEnable(40298, 40306, 40308);
        const int s = ControlValue(40320);
        // Both lists are driven by the same test with opposite flags, so they swap state whenever
        // control 40320 changes between zero and nonzero.
        EnableControlList(kLfoWhileOff, 0, s == 0);
        EnableControlList(kLfoWhileOn, 0, s != 0);
        return 0;
    }
    case 7:
        KeyboardTrackEnable(40338, 40340, 40342, 40344, 40332, 40334, 40336);
        KeyboardTrackEnable(40352, 40354, 40356, 40358, 40346, 40348, 40350);
        return 0;
    case 8:
        EngineDependentEnabling();
        return 0;
    case 9:
        StepClear();
        return 0;
    case 10:
        StepSmooth();
        return 0;
    case 11:
        StepScale();
        return 0;
    case 12:
        StepInsert();
        return 0;
    case 13:
        StepCopy();
        return 0;
    case 14:
        StepCut();
        return 0;
    case 15:
        StepPaste();
        return 0;
    case 16:
        StepDouble();
        return 0;
    case 17:
        StepHalve();
        return 0;
    case 18:
        StepScaleRange();
        return 0;
    case 19:
        // Two conversions in a row: the offset in a goes from V1 to V1_1, then on to V2 with the
        // data version. Selector 46 does the second step alone, for offsets that are already V1_1.
        return UpdateV1_1ToV2Offset(UpdateV1ToV1_1Offset(static_cast<int>(a)), dataVersion);
    case 20:
        OrderPair(40364, 40360);
        return 0;
    case 21:
        SetVar(200, kExi1Base);
        SetVar(201, kExi1Base);
        SetVar(202, kExi2Base);
        return 0;
    case 22:
        Macro20(a, b, c, d);
        return 0;
    case 23:
        InitLayers();
        return 0;
    case 24:
        return ControlValue(kEngineSelect);
    case 25:
        return Fn(43, 0, 0, 0, 0);
    case 26: {
        const int x = ControlValue(kEngineSelect);
        // An SGX-1 engine keeps this value elsewhere, so it is read through its own accessor; the
        // other types use a plain control, one for each engine. Selector 27 makes the same choice
        // when writing.
        if (EngineType(x) == kSGX1)
            return GetSGX1ControlVal(38700, x, a, b, c, d);
        return ControlValue(x ? 40642 : 40574);
    }
    case 27: {
        const int x = ControlValue(kEngineSelect);
        if (EngineType(x) == kSGX1)
            SetSGX1ControlVal(38700, x, static_cast<int>(b), false);
        else
            SetControl(x ? 40642 : 40574, static_cast<int>(b));
        return 0;
    }
    case 30:
        SelectBankIndex(b, kBankTitle);
        return 0;
    case 31:
        ShowBank(kBankTitle);
        return 0;
    case 40:
        return 1;
    case 42:
        LoadEXiEditors();
        InitLayers();
        return 0;
    case 43:
        ShowLayer(7);
        if (!InSet())
            Fn(5, 0, 0, 0, 0);
        return 0;
    case 44:
        return EngineLevel(static_cast<int>(a), false, 0);
    case 45:
        EngineLevel(static_cast<int>(a), true, static_cast<int>(b));
        return 0;
    case 46:
        return UpdateV1_1ToV2Offset(static_cast<int>(a), dataVersion);
    case 47:
        SelectEngine(static_cast<int>(b));
        return 0;
    case 48:
        BusAndRouting();
        return 0;
    case 49:
        return SwitchToHD1Editor() ? 1 : 0;
    case 50:
    case 52:
    case 54: {
        static const int kControls[2][3] = {{40574, 40578, 40580}, {40642, 40646, 40648}};
        // Selectors 50, 52 and 54 pick columns 0, 1 and 2, and variable 203 picks the row.
        // Selector 52 with the second engine selected gives (52 - 50) / 2 = 1 and reads control
        // 40646. The writers 51, 53 and 55 subtract 51 and reach the same controls.
        return ControlValue(kControls[Var(203) != 0][(selector - 50) / 2]);
    }
    case 51:
    case 53:
    case 55: {
        static const int kControls[2][3] = {{40574, 40578, 40580}, {40642, 40646, 40648}};
        SetControl(kControls[Var(203) != 0][(selector - 51) / 2], static_cast<int>(b));
        return 0;
    }
    case 56:
        return dataVersion;
    case 57: {
        // Packs the current selection before SelectEngine overwrites it: variable 203 above bit
        // 16, variable 200 in the low 16 bits. Engine 1 with base 3954 gives 65536 + 3954 = 69490.
        // Passing that number to selector 58 as b restores both variables.
        const long saved = static_cast<long>(Var(203)) << 16 | (Var(200) & 0xFFFF);
        SelectEngine(static_cast<int>(b));
        return saved;
    }
    case 58:
        SetVar(203, static_cast<int>(b >> 16));
        SetVar(200, static_cast<int>(b & 0xFFFF));
        return 0;
    case 59:
        Fn(65, 0, 0, 0, 0);
        Fn(65, 0, 1, 0, 0);
        return 0;
    case 61:
        if (InSet())
            Navigate(8, 0, 1);
        return 0;
    case 62:
        if (InSet())
            Fn(42, 0, 0, 0, 0);
        return 0;
    case 63:
        if (InSet())
            Navigate(7);
        else
            CallFn(9, 7);
        return 0;
    case 64:
        // Outside a set, 61 and 62 do nothing, so there only 63 and the call below take effect.
        Fn(61, 0, 0, 0, 0);
        Fn(62, 0, 0, 0, 0);
        Fn(63, 0, 0, 0, 0);
        if (!InSet())
            CallFn(9, 0);
        else if (Navigate(3) == 2)
            Navigate(0);
        return 0;
    case 65:
        ModulationLists(static_cast<int>(b));
        return 0;
    case 66:
        ExecuteTest();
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
        if (m_pAccess) {
            bool found = false;
            // Copies the value of control 40068 to control 607 of the global editor. Whether that
            // control was found is not looked at.
            m_pAccess->SetControlValEx(globalEditorId, 607, ControlValue(40068), &found);
        }
        return 0;
    case 73:
        // Selector 72 has no case here and is answered by SharedSelector. A negative answer
        // disables the button; 0, which is also the answer when nothing sets a result, enables it.
        Disable(kBankTitleButton, Fn(72, 0, 0, 0, 0) < 0);
        return 0;
    case 74:
        Startup();
        return 0;
    case 75:
    case 76:
    case 77:
        return ToneAdjustValue(selector, a, b, c, d);
    case 78:
        Navigate(11, static_cast<int>(a), static_cast<int>(b));
        return 0;
    case 79:
        ConfigureSend1Send2();
        return 0;
    case 80:
        // Only notes when the reload falls due. A further call replaces the time with one counted
        // from the latest timer tick, so repeated calls push the reload back.
        engine1ReloadAt = lastTimerTick + 1000;
        return 0;
    case 81:
        engine2ReloadAt = lastTimerTick + 1000;
        return 0;
    case 83:
    case 85:
        return GetSGX1ControlVal(38702, selector == 85 ? 1 : 0, a, b, c, d);
    case 84:
    case 86:
        SetSGX1ControlVal(38702, selector == 86 ? 1 : 0, static_cast<int>(b), true);
        return 0;
    case 87:
        GraphicsRefresh();
        UpdateOscDisplayStates();
        return 0;
    case 88:
    case 89:
        Navigate(0, 1, 0, -1);
        Navigate(0, selector == 88 ? 8 : 9, 0);
        return 0;
    case 90:
        return ProgramChangeWithBank();
    case 91:
    case 92:
        // The macro gets the arguments unchanged. Then the reload of the engine concerned is
        // scheduled, the modulation lists of both engines are set again and selector 78 navigates,
        // with b as 1 for selector 91 and 0 for 92.
        MacroWXYZ(12, static_cast<int>(a), static_cast<int>(b), static_cast<int>(c), static_cast<int>(d));
        Fn(selector == 91 ? 80 : 81, 0, 0, 0, 0);
        Fn(59, a, b, c, d);
        Fn(78, a, selector == 91 ? 1 : 0, 0, 0);
        return 0;
    case 100:
        EnginePanelRefresh();
        return 0;
    case 110: {
        if (EditorId() != kProgramEditor)
            return 1;
        // The low four bits of b are an engine type, and bits 0x100 and 0x200 say which engines
        // must have it. With b = 0x103 the answer is 1 only if the first engine is of type 3;
        // 0x303 asks it of both. Without either bit, or outside the program editor, the answer is
        // 1.
        const int low = static_cast<int>(b & 0x0F);
        if (((b & 0x100) && low != EngineType(0)) || ((b & 0x200) && low != EngineType(1)))
            return 0;
        return 1;
    }
    case 113:
        // The range matches the twelve entries of kHelpPages. Page numbers in the table are offset
        // by 12, so a = 1 opens page 12 + 21 = 33.
        if (a >= 0 && a <= 11)
            if (VTCallback* callback = Callback())
                callback->OpenHelpFileAtPage(nullptr, 12 + kHelpPages[a]);
        return 0;
    case 200:
    case 206:
    case 209:
        MacroWXYZ(0, static_cast<int>(a), static_cast<int>(b), static_cast<int>(c), static_cast<int>(d));
        return 0;
    case 205:
        UpdateOscDisplayStates();
        return 0;
    case 207:
        return SgxAwareRead(40005, 201, a, b, c, d);
    case 210:
        return SgxAwareRead(40008, 202, a, b, c, d);
    case 208:
        SgxAwareWrite(40005, 201, a, b, c, d);
        return 0;
    case 211:
        SgxAwareWrite(40008, 202, a, b, c, d);
        return 0;
    default: {
        // Stays 0 when the shared code does not set a result, so an unknown selector answers 0.
        long result = 0;
        SharedSelector(selector, a, b, result);
        return result;
    }
    }
}

// ---- selectors' work -----------------------------------------------------------------------------

void PanelEXi::EnginePage(int which) { SelectorPage(kEnginePages[which]); }

// Only ever hides controls, and only inside a set; nothing here shows them again.
void PanelEXi::HideSetControls()
{
    if (!InSet())
        return;
    for (const int* id = kSetHidden; *id != -1; ++id)
        Hide(*id);
}

void PanelEXi::EngineDependentEnabling()
{
    const int e1 = EngineType(0), e2 = EngineType(1), f = ControlValue(40106);
    EnableControlList(kExi1Off, 0, e1 == 0);
    EnableControlList(kExi2Off, 0, e2 == 0);
    VTControl* first = Control(40355);
    VTControl* second = Control(40359);
    // If either control is missing, the work stops with just the two engine lists updated: the
    // mode lists, the ordered pairs and selector 63 are left out.
    if (!first || !second)
        return;
    first->SetDisable(e1 == 0);
    second->SetDisable(e2 == 0);
    EnableControlList(kModeOn, 0, f != 0);
    EnableControlList(kModeOff, 0, f == 0);
    // Both controls disabled here are also members of kModeOff, so this must follow the list
    // calls, which would otherwise overwrite their state.
    if (f != 0 && ControlValue(40114) == 0) {
        Disable(40023, true);
        Disable(40205, true);
    }
    OrderPair(40290, 40292);
    OrderPair(40294, 40296);
    OrderPair(40128, 40130);
    Fn(63, 0, 0, 0, 0);
}

// Reads or writes the level of one engine. Type 0 and types beyond the table answer 0 and leave
// the current selection alone.
long PanelEXi::EngineLevel(int engine, bool set, int value)
{
    const int type = EngineType(engine);
    if (type <= 0 || type > kEP1)
        return 0;
    // The table has one control per engine type, whichever engine holds that type, so the engine
    // must be selected before the control is used. It stays selected afterwards; a caller that
    // needs the earlier selection can save it with selector 57 and restore it with 58.
    SelectEngine(engine);
    if (set) {
        SetControl(kLevelControls[type], value);
        return 0;
    }
    return ControlValue(kLevelControls[type]);
}

// Variables 200 and 203 describe the same engine and must change together. Pass 0 or 1:
// GraphicsRefresh adds the stored number to 201 to find the variable that holds the base.
void PanelEXi::SelectEngine(int engine)
{
    SetVar(200, engine ? kExi2Base : kExi1Base);
    SetVar(203, engine);
}

void PanelEXi::BusAndRouting()
{
    VTCallback* callback = Callback();
    const Synth* info = callback ? callback->GetInfo() : nullptr;
    const int v = ControlValue(kBusSelect);
    // A missing callback or instrument record counts as not being HD-1.
    const bool hd1 = HasEngineText(info, "HD-1");
    if (!hd1) {
        EnableControlList(kBusA, 0, true);
        if (v != 0 && v != 25)
            EnableControlList(kBusC, 0, true);
        else {
            if (EngineType(0) == 0)
                EnableControlList(kBusE, 0, true);
            if (EngineType(1) == 0)
                EnableControlList(kBusF, 0, true);
        }
    } else {
        const int m = ControlValue(10);
        if (m < 2)
            EnableControlList(kBusA, 0, true);
        // List B needs both a value of control 10 above 1 and a nonzero control 40687, which is
        // itself a member of list A.
        if (m > 1 && ControlValue(40687) != 0)
            EnableControlList(kBusB, 0, true);
    }
    VTControl* bus = Control(kBusSelect);
    int low = 0, high = 0;
    if (bus)
        bus->GetMinMax(low, high);
    // Runs last and so decides the final state of every control in kBusC, whose members are
    // exactly those of D, E and F. At 0 or at the highest value, E and F follow whether their
    // engine's type is 0; any value between sets all three lists. A missing control is treated
    // like 0.
    if (bus && v != 0 && v != high) {
        EnableControlList(kBusD, 0, true);
        EnableControlList(kBusE, 0, true);
        EnableControlList(kBusF, 0, true);
    } else {
        EnableControlList(kBusD, 0, false);
        EnableControlList(kBusE, 0, EngineType(0) == 0);
        EnableControlList(kBusF, 0, EngineType(1) == 0);
    }
}

// Gives one engine's modulation source controls the text list and range of its engine type. Type
// 1, for example, gets list 752 with 52 as the highest entry. With no engine, or with SGX-1, the
// controls keep what they had.
void PanelEXi::ModulationLists(int engine)
{
    const int type = EngineType(engine != 0);
    if (type <= 0 || type == kSGX1 || type > kEP1)
        return;
    for (int id : kModulation[engine != 0]) {
        VTControl* control = Control(id);
        // The id may be absent or belong to another kind of control, so only controls of type 4
        // are changed.
        if (!control || control->m_type != 4)
            continue;
        if (m_pAccess)
            m_pAccess->SetNumStrings(id, kModulationList[type]);
        control->SetMax(kModulationMax[type], -1);
    }
}

void PanelEXi::Startup()
{
    // Clears the due times that GraphicsRefresh sets, so no redraw is pending from before.
    for (uint32_t& due : redrawDueAt)
        due = 0;
    SetVar(301, 100);
    // A nonzero answer ends start-up here, before any control is enabled, any macro is run or any
    // list is filled.
    if (CallFn(kOwnControl, 49) != 0)
        return;
    if (m_pAccess)
        m_pAccess->SetInPlaceEditing(1);
    for (int selector : {6, 7, 8, 18, 20, 21, 70})
        Fn(selector, 0, 0, 0, 0);
    const int common[4] = {44, 0, 0, 34};
    // The message carries the address of a local array, so it is valid only while this call lasts
    // and within this process.
    EditorMessage(kEditorImport, 0, reinterpret_cast<intptr_t>(common));
    CallFn(4499, 48);
    Macro(20);
    if (ExiProgram())
        CallFn(kOwnControl, 64);
    if (SetDoc())
        for (int bank = 9903; bank <= 9933; ++bank)
            SetMessage(kSetRegisterEditor, static_cast<uintptr_t>(kProgramEditor) << 16 | static_cast<uintptr_t>(bank), 40767);
    VTBasics* basics = Basics();
    // Macro 137 is optional: it runs only when the macro table exists and has an entry for it.
    if (basics && basics->m_editMacros && basics->m_editMacros[137])
        Macro(137);
    Macro(175);
    CallFn(19999, 38);
    for (int i = 0; i < 4; ++i)
        CallFn(19999, 37, i);
    Fn(65, 0, 0, 0, 0);
    Fn(65, 0, 1, 0, 0);
    // With b as 0 this selects the first engine, so variables 200 and 203 agree before the tone
    // adjust and panel refresh that follow.
    Fn(47, 0, 0, 0, 0);
    Fn(5, 0, 0, 0, 0);
    Fn(100, 0, 0, 0, 0);
}

// Shows the graphics layer for each engine's type, but only while variable 20 is 59. Three types
// also get a delayed redraw, with two slots each in redrawDueAt: 0 and 1 for AL-1, 2 and 3 for
// STR-1, 4 and 5 for MOD-7. The second engine uses the odd slot.
void PanelEXi::GraphicsRefresh()
{
    if (Var(20) != 59)
        return;
    struct Row {
        int layers[2];
    };
    for (int engine = 0; engine < 2; ++engine) {
        switch (EngineType(engine)) {
        case kAL1: {
            ShowLayer(engine ? 1612 : 1611);
            // The call below works on the selected engine, so the selection is switched for it and
            // then put back. The base is restored from the saved number: 1 leads to variable 202,
            // the second engine's base.
            const int saved = Var(203);
            SetVar(203, engine);
            SetVar(200, Var(engine ? 202 : 201));
            CallFn(21005, 38);
            SetVar(203, saved);
            SetVar(200, Var(201 + saved));
            redrawDueAt[engine] = lastTimerTick + 50;
            break;
        }
        case kCX3:
            ShowLayer(engine ? 1233 : 1232);
            CallFn(20003, 13, engine);
            break;
        case kSTR1:
            ShowLayer(engine ? 1361 : 1360);
            redrawDueAt[2 + engine] = lastTimerTick + 50;
            break;
        case kMS20:
            ShowLayer(engine ? 2152 : 2151);
            break;
        case kPolysix:
            HideLayer(engine ? 1171 : 1170);
            ShowLayer(engine ? 1171 : 1170);
            CallFn(27999, engine ? 22 : 21);
            break;
        case kMOD7:
            ShowLayer(engine ? 1426 : 1425);
            redrawDueAt[4 + engine] = lastTimerTick + 50;
            break;
        case kSGX1:
            ShowLayer(engine ? 2202 : 2201);
            break;
        case kEP1:
            ShowLayer(engine ? 2299 : 2298);
            break;
        default:
            break;
        }
    }
}

// Points variable 200 at the engine concerned for each call and restores it afterwards; variable
// 203 is not touched. When both engines have the same type, the first one is used.
void PanelEXi::EnginePanelRefresh()
{
    const int saved = Var(200);
    if (EngineType(0) == kSTR1) {
        SetVar(200, Var(201));
        CallFn(24999, 25);
    } else if (EngineType(1) == kSTR1) {
        SetVar(200, Var(202));
        CallFn(24999, 25);
    }
    if (EngineType(0) == kMOD7) {
        SetVar(200, Var(201));
        CallFn(35999, 45);
    } else if (EngineType(1) == kMOD7) {
        SetVar(200, Var(202));
        CallFn(35999, 45);
    }
    SetVar(200, saved);
    VTCallback* callback = Callback();
    // These calls depend on a layer being visible, not on the engine types, and run after the base
    // has been restored.
    if (callback && callback->isLayerVisible(1352) == 1)
        CallFn(24999, 28);
    if (callback && callback->isLayerVisible(1416) == 1)
        CallFn(35999, 53);
}

// For SGX-1 the value is the low seven bits of the parameter two places after the engine's base,
// such as 2904 for base 2902. Other types go to selector 201, which SharedSelector handles.
long PanelEXi::SgxAwareRead(int engineControl, int baseVariable, long a, long b, long c, long d)
{
    if (ControlValue(engineControl) == kSGX1)
        return Parameter(Var(baseVariable) + 2) & 0x7F;
    return Fn(201, a, b, c, d);
}

void PanelEXi::SgxAwareWrite(int engineControl, int baseVariable, long a, long b, long c, long d)
{
    if (ControlValue(engineControl) == kSGX1) {
        const int at = Var(baseVariable) + 2;
        // Only the low seven bits are replaced and bit 7 of the stored value is kept: writing 0x12
        // over 0x85 stores 0x92. Higher bits of b are dropped.
        if (m_pAccess)
            m_pAccess->SetVal(at, (Parameter(at) & 0x80) | static_cast<int>(b & 0x7F));
        return;
    }
    Fn(202, a, b, c, d);
}

// ---- child patches -------------------------------------------------------------------------------

int PanelEXi::PrepareToEditChild(int driverId, int index)
{
    return EditChildProgramOrPattern(driverId, index, false);
}

int PanelEXi::PostEditChild(int driverId, int)
{
    // Only drivers 10001 to 10003 are handled here; 0 tells the caller that nothing was done.
    if (driverId < 10001 || driverId > 10003)
        return 0;
    // The set answers with a document pointer carried as a number. Without one, nothing is
    // transmitted, yet the result is still 1.
    if (auto* document = reinterpret_cast<VTDoc*>(SetMessage(kSetDocumentOf, 10000, 0)))
        document->SendMessage(static_cast<int>(kEditorTransmit), 0, 0);
    return 1;
}

int PanelEXi::BankRandomizeSupport(int kind) { return nautilus::RandomizeSupport(m_pAccess, kind, true); }

int PanelEXi::BankRandomize(int kind, unsigned long job)
{
    return nautilus::RunBankRandomize(m_pAccess, kind, job, true);
}
