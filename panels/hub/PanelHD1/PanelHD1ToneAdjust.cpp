// PanelHD1's tone adjustment: the program editor's 33 slots filled from the HD-1 catalogue, a
// combination timbre's slots from the catalogue of the program it plays, the control that shows
// a slot's parameter and the rebuild after a slot's sample bank or range changes.
#include <memory>

#include "controls/VTCommon.h"
#include "panels/hub/PanelHD1/PanelHD1.h"
#include "panels/hub/ToneAdjust/ToneAdjust.h"

using namespace nautilus;
using Nautilus::ToneAdjust;

namespace {

// What a slot control's kind (its Default Z) says: the sub-kind in the low byte, the slot above.
constexpr int kCombiKind = 3;
// Timbre t's slots start at 2686 + 188 * t, so timbre 2 starts at 3062.
constexpr int kCombiBase = 2686;
constexpr int kCombiTimbreBytes = 188;
constexpr int kEngine1 = 2851;
constexpr int kEngine2 = 3903;
constexpr int kProgramType = 2552;
// Engine numbers of an EXi program's engine parameters.
constexpr int kMOD7 = 7;
// Numbers as the engine parameters hold them; MakeEXiToneAdjust is given one less.
constexpr int kSTR1 = 4;

// Slot n lies 4n into its timbre, so the last one, slot 32, is at 128, within the 188 bytes of a
// timbre.
const int kCombiOffsets[Nautilus::kToneAdjustSlots] = {0,  4,  8,  12, 16, 20, 24, 28, 32, 36, 40,
                                                       44, 48, 52, 56, 60, 64, 68, 72, 76, 80, 84,
                                                       88, 92, 96, 100, 104, 108, 112, 116, 120, 124, 128};
// Program control of each timbre. The ids fall by 5 except from 65 to 57, so they cannot be
// computed like the bank controls.
const int kProgramControls[16] = {90, 85, 80, 75, 70, 65, 57, 52, 47, 42, 37, 32, 27, 22, 17, 12};

// Timbre 0 stands apart; the others are 173 apart from 441: timbre 2 gives 614.
int BankControl(int timbre) { return timbre == 0 ? 102 : 441 + 173 * (timbre - 1); }

// Sub-kinds 3 and 6 start at slot 8, sub-kind 4 at slot 24, and others use the number as it is:
// 0x0203 gives slot 10 and 0x0204 slot 26. The result can exceed the last slot, so callers check
// it.
int SlotOf(int kind)
{
    const int sub = kind & 0xFF;
    int slot = kind >> 8 & 0xFF;
    if (sub == 3 || sub == 6)
        slot += 8;
    else if (sub == 4)
        slot += 24;
    return slot;
}

// The second range is the first plus 128.
bool HD1SampleParameter(int p) { return (p >= 54 && p <= 57) || (p >= 182 && p <= 185); }

}  // namespace

void PanelHD1::ToneAdjustSetup_HD1()
{
    Nautilus::HD1_ToneAdjust catalogue(dataVersion);
    // The catalogue takes its text lists from this panel, so the pointer is set before the
    // catalogue is used.
    catalogue.m_pTextLists = this;
    Nautilus::ToneAdjustSetup(m_pAccess).Execute(ToneAdjust::HD1ToneAdjAssignIDs, Nautilus::kToneAdjustSlots,
                                                  kToneAdjustOffsets, kToneAdjustBase, ToneAdjust::HD1ToneAdjValueIDs,
                                                  &catalogue, nullptr);
}

void PanelHD1::CombiToneAdjustSetup()
{
    if (!inCombiEditor)
        return;
    const int t = static_cast<int>(CallFn(10, 14));
    // The timbre indexes tables of 16 entries, so any other answer from function 14 ends the
    // setup.
    if (t < 0 || t > 15)
        return;
    // These own the catalogues until the method ends; Execute gets plain pointers. The second
    // stays null for an HD-1 program.
    std::unique_ptr<ToneAdjust> first, second;
    const int bank = ControlValue(BankControl(t));
    const int program = ControlValue(kProgramControls[t]);
    // A program counts as EXi only in a set, with a bank below 40 and the low three bits of its
    // type equal to 3. Anything else gets the HD-1 catalogue.
    const bool exi = InSet() && bank < 40 && (CallFn(10, 18, bank, program, kProgramType) & 7) == 3;
    if (!exi) {
        auto hd1 = std::make_unique<Nautilus::HD1_ToneAdjust>(dataVersion);
        hd1->m_pTextLists = this;
        first = std::move(hd1);
    } else {
        // The engine parameter's numbering: 0 none, 2 to 9 the engines; others have no catalogue.
        auto engine = [&](int parameter) -> ToneAdjust* {
            const int type = static_cast<int>(CallFn(10, 18, bank, program, parameter));
            if (type == 0)
                return Nautilus::MakeEXiToneAdjust(0, dataVersion);
            // A stored 4 asks for catalogue 3. A stored 1, or 10 and above, gives null, so that
            // engine has no catalogue.
            return type >= 2 && type <= 9 ? Nautilus::MakeEXiToneAdjust(type - 1, dataVersion) : nullptr;
        };
        first.reset(engine(kEngine1));
        second.reset(engine(kEngine2));
    }
    Nautilus::ToneAdjustSetup(m_pAccess).Execute(ToneAdjust::CombiToneAdjAssignIDs[t], Nautilus::kToneAdjustSlots,
                                                  kCombiOffsets, kCombiBase + kCombiTimbreBytes * t,
                                                  ToneAdjust::CombiToneAdjValueIDs[t], first.get(), second.get());
}

// Returns the id of the panel control that holds the parameter assigned to a slot, or 0 for a
// combination slot or a parameter the catalogue does not accept. ToneAdjustValue takes 0 to mean
// the value must go through a macro.
int PanelHD1::GetAbsoluteID(int slot, int kind)
{
    if ((kind & 0xFF) == kCombiKind)
        return 0;
    const int p = Parameter(hd1::TranslateParameter(slot + 2540) - 1);
    Nautilus::HD1_ToneAdjust catalogue(dataVersion);
    catalogue.m_pTextLists = this;
    int control = 0;
    if (catalogue.isValidElement(p))
        catalogue.GetParameterControl(p, control, m_pAccess, dataVersion);
    return control;
}

// Acts only if the slot is assigned one of the HD-1 sample parameters. The parameter comes from
// the assign control's unmapped value, because its position in the list is not the parameter
// number.
void PanelHD1::isToneAdjustSampleControl_HD1(int kind)
{
    const int slot = SlotOf(kind);
    VTCallback* callback = Callback();
    if (slot < 0 || slot >= Nautilus::kToneAdjustSlots || !callback)
        return;
    VTControl* assign = Control(ToneAdjust::HD1ToneAdjAssignIDs[slot]);
    VTCommon* block = assign ? assign->GetCommon(-1) : nullptr;
    if (!block)
        return;
    bool found = false;
    const int p = callback->GetUnMapValue(block, assign->GetData(), &found);
    if (!HD1SampleParameter(p))
        return;
    Fn(5, 0, 0, 0, 0);
    // A new bank: its whole list, from the first sample to the last.
    if (p == 55 || p == 183) {
        // For p = 55 this sets 56 to 0 and 57 to 1; for p = 183 it sets 184 and 185.
        ToneAdjust::SetHD1ToneAdjParamValue(m_pAccess, p + 1, 0);
        ToneAdjust::SetHD1ToneAdjParamValue(m_pAccess, p + 2, 1);
    }
}

void PanelHD1::isToneAdjustSampleControl_Combi(int timbre, int kind)
{
    // The timbre is in bits 8 to 11, so 0x0500 is timbre 5; the mask keeps t within 0 to 15 and so
    // inside the tables.
    const int t = timbre >> 8 & 0x0F;
    const int slot = SlotOf(kind);
    VTCallback* callback = Callback();
    if (slot < 0 || slot >= Nautilus::kToneAdjustSlots || !callback || !m_pAccess)
        return;
    VTControl* assign = Control(ToneAdjust::CombiToneAdjAssignIDs[t][slot]);
    VTCommon* block = assign ? assign->GetCommon(-1) : nullptr;
    if (!block)
        return;
    bool found = false;
    const int p = callback->GetUnMapValue(block, assign->GetData(), &found);
    const int bank = ControlValue(BankControl(t));
    const int program = ControlValue(kProgramControls[t]);
    bool rebuild = false;
    if ((CallFn(10, 18, bank, program, kProgramType) & 7) == 3) {
        // Parameters below 128 belong to the first engine and the rest to the second, so p = 186
        // reads the second engine and gives q = 58, which asks for a rebuild with either engine
        // tested below.
        const int engine = m_pAccess->GetBankValEx(ToneAdjust::ProgramBankToBankID(bank), program,
                                                   p < 128 ? kEngine1 : kEngine2);
        const int q = p % 128;
        rebuild = (engine == kMOD7 && q >= 57 && q <= 59) || (engine == kSTR1 && q >= 56 && q <= 58);
    } else {
        rebuild = HD1SampleParameter(p);
    }
    if (rebuild)
        Fn(28, 0, 0, 0, 0);
}

// Selector 75 refreshes a slot's value, 76 returns it and the others set it to b. A slot with a
// control of its own goes through that control; without one, macros do the work, 13 and 14 for a
// combination, 11 and 12 for a program.
long PanelHD1::ToneAdjustValue(int selector, long a, long b, long c, long d)
{
    const int control = GetAbsoluteID(static_cast<int>(a), static_cast<int>(d));
    const int w = static_cast<int>(a), x = static_cast<int>(b), y = static_cast<int>(c), z = static_cast<int>(d);
    const bool combi = (z & 0xFF) == kCombiKind;
    switch (selector) {
    case 75:
        // Macro 11 supplies the value, and its low byte goes to macro 10. A slot with its own
        // control needs nothing here.
        if (control == 0)
            MacroWXYZ(10, w, MacroWXYZ(11, w, x, y, z) & 0xFF, y, z);
        return 0;
    case 76:
        return control ? ControlValue(control) : MacroWXYZ(combi ? 13 : 11, w, x, y, z);
    default:
        if (control)
            SetControlTo(Control(control), x);
        else
            MacroWXYZ(combi ? 14 : 12, w, x, y, z);
        isToneAdjustSampleControl_HD1(z);
        return 0;
    }
}
