// PanelEXi's tone-adjust page: the 33 slots' assign pop-ups and value controls filled from the
// two engines' catalogues, and the value access of a slot through the control that shows its
// parameter or the device's own macros.
#include <memory>

#include "controls/VTCommon.h"
#include "panels/hub/PanelEXi/PanelEXi.h"
#include "panels/hub/ToneAdjust/ToneAdjust.h"

using namespace nautilus::exi;

namespace {

// What a slot control's kind (its Default Z) says: the sub-kind in the low byte, the slot above.
constexpr int kCombiKind = 3;

std::unique_ptr<Nautilus::ToneAdjust> Catalogue(int engineType, int generation)
{
    // The unique_ptr takes ownership of the raw object, so it is freed on whichever path the
    // caller leaves by.
    return std::unique_ptr<Nautilus::ToneAdjust>(Nautilus::MakeEXiToneAdjust(engineType, generation));
}

}  // namespace

void PanelEXi::EXiToneAdjust()
{
    // Execute gets plain pointers; holding both catalogues in locals keeps them alive until it has
    // returned.
    auto first = Catalogue(EngineType(0), 3);
    auto second = Catalogue(EngineType(1), 3);
    Nautilus::ToneAdjustSetup setup(m_pAccess);
    setup.Execute(Nautilus::ToneAdjust::EXiToneAdjAssignIDs, Nautilus::kToneAdjustSlots,
                  nautilus::kToneAdjustOffsets, nautilus::kToneAdjustBase, Nautilus::ToneAdjust::EXiToneAdjValueIDs, first.get(), second.get());
}

// Answers the id of the control showing the slot's parameter, or 0 when there is none. With the
// combi kind, parameter is left untouched, so the caller must initialise it.
int PanelEXi::GetAbsoluteID(int slot, int kind, int& parameter)
{
    if ((kind & 0xFF) == kCombiKind)
        return 0;
    const long at = Fn(19, slot + 2546, 0, 0, 0) - 1;
    const int p = Parameter(static_cast<int>(at));
    parameter = p;
    if (p < 0 || p > 255)
        return 0;
    // Parameters 0 to 127 belong to the first engine, 128 to 255 to the second: 130 is parameter 2
    // of engine 1.
    const int engine = p >= 128 ? 1 : 0;
    const int saved = Var(203);
    // The lookup runs with the parameter's own engine selected; the previous one is put back
    // below.
    if (saved != engine)
        CallFn(kOwnControl, 47, 0, engine);
    int control = 0;
    if (auto catalogue = Catalogue(EngineType(engine), dataVersion))
        catalogue->GetParameterControl(p % 128, control, m_pAccess, dataVersion);
    if (saved != engine)
        CallFn(kOwnControl, 47, 0, saved);
    return control;
}

void PanelEXi::isToneAdjustSampleControl_EXi(int kind)
{
    const int sub = kind & 0xFF;
    if (sub < 3 || sub > 6)
        return;
    // The sub-kind shifts the slot: kind 0x0504 is sub-kind 4, slot 5, and becomes 5 + 24 = 29.
    // Sub-kind 5 adds nothing.
    int slot = kind >> 8 & 0xFF;
    if (sub == 4)
        slot += 24;
    else if (sub == 3 || sub == 6)
        slot += 8;
    if (slot >= Nautilus::kToneAdjustSlots)
        return;
    VTControl* assign = Control(Nautilus::ToneAdjust::EXiToneAdjAssignIDs[slot]);
    VTCommon* block = assign ? assign->GetCommon(-1) : nullptr;
    VTCallback* callback = Callback();
    if (!block || !callback)
        return;
    bool found = false;
    const int p = callback->GetUnMapValue(block, assign->GetData(), &found);
    if (p < 0 || p > 255)
        return;
    const int e = EngineType(p >= 128 ? 1 : 0);
    const int q = p % 128;
    if ((e == kMOD7 && q >= 57 && q <= 59) || (e == kSTR1 && q >= 56 && q <= 58)) {
        // Runs for any of the three parameters, while only the first of them resets the other two.
        // With kMOD7 as second engine, p = 185 gives q = 57, so 186 becomes 0 and 187 becomes 1.
        Fn(5, 0, 0, 0, 0);
        // A new bank: its whole list, from the first sample to the last.
        if ((e == kMOD7 && q == 57) || (e == kSTR1 && q == 56)) {
            Nautilus::ToneAdjust::SetEXiToneAdjParamValue(m_pAccess, p + 1, 0);
            Nautilus::ToneAdjust::SetEXiToneAdjParamValue(m_pAccess, p + 2, 1);
        }
    }
}

long PanelEXi::ToneAdjustValue(int selector, long a, long b, long c, long d)
{
    int parameter = 0;
    const int control = GetAbsoluteID(static_cast<int>(a), static_cast<int>(d), parameter);
    const int w = static_cast<int>(a), x = static_cast<int>(b), y = static_cast<int>(c), z = static_cast<int>(d);
    const bool combi = (z & 0xFF) == kCombiKind;
    const int engine = parameter >= 128 ? 1 : 0;
    switch (selector) {
    case 75:
        // Reads the value with macro 11 and hands it straight to macro 10.
        if (control == 0)
            MacroWXYZ(10, w, MacroWXYZ(11, w, x, y, z), y, z);
        return 0;
    case 76: {
        if (control == 0)
            return MacroWXYZ(combi ? 13 : 11, w, x, y, z);
        // The control is read with the parameter's engine selected, then the earlier selection
        // returns.
        const int saved = Var(203);
        SelectEngine(engine);
        const int value = ControlValue(control);
        SelectEngine(saved);
        return value;
    }
    default:
        if (control == 0) {
            MacroWXYZ(combi ? 14 : 12, w, x, y, z);
        } else {
            const int saved = Var(203);
            SelectEngine(engine);
            SetControl(control, x);
            SelectEngine(saved);
        }
        // Reached only by writes, and after the value is set, so the check works on the new state.
        isToneAdjustSampleControl_EXi(z);
        return 0;
    }
}
