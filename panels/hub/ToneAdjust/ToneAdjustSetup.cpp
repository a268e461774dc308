// The tone-adjust slots: their control tables, the value access by assigned parameter, and the
// set-up that fills each slot's assign pop-up and value control from the engines' catalogues.
#include <algorithm>
#include <array>
#include <vector>

#include "controls/VTCharStrControl.h"
#include "controls/VTCommon.h"
#include "controls/VTControl.h"
#include "controls/VTCustomInterface.h"
#include "core/DataFile.h"
#include "editor/VTCallback.h"
#include "panels/hub/ToneAdjust/ToneAdjust.h"

namespace Nautilus {

namespace {

constexpr WORD kListControlType = 4;
constexpr int kTimbreControl = 3968;
// A timbre's slots lie in the patch as records of 4 from this base, the assigned parameter first
// and its value 2 further on; the next timbre's start 188 later.
constexpr int kCombiSlotBase = 2686;
constexpr int kCombiTimbreSize = 188;
constexpr int kOptionCount = 256;
// Each timbre's program bank and program controls of the combination editors.
constexpr int kProgramBankIDs[16] = {102,  441,  614,  787,  960,  1133, 1306, 1479,
                                     1652, 1825, 1998, 2171, 2344, 2517, 2690, 2863};
// Indexed by timbre from 0, like the bank controls above.
constexpr int kProgramIDs[16] = {90, 85, 80, 75, 70, 65, 57, 52, 47, 42, 37, 32, 27, 22, 17, 12};

// A table of 40 entries from runs of (first, step, count), then `shift` added to each.
struct Run {
    int first, step, count;
};
using Slots = std::array<int, 40>;
// The runs are laid end to end and what remains stays 0, which ControlOf takes as no control.
// Their counts must not add up to more than 40. {40192, 2, 9} fills entries 0 to 8 with 40192 to
// 40208, and the next run starts at entry 9.
constexpr Slots Build(std::initializer_list<Run> runs, int shift = 0)
{
    Slots slots = {};
    size_t at = 0;
    for (const Run& run : runs)
        for (int k = 0; k < run.count; ++k)
            slots[at++] = run.first + k * run.step + shift;
    return slots;
}
constexpr Slots Listed(std::initializer_list<int> values)
{
    Slots slots = {};
    size_t at = 0;
    for (int v : values)
        slots[at++] = v;
    return slots;
}
// Keeps the first `na` entries of `a` and continues with `b` from its start, up to the 40th entry.
constexpr Slots Join(const Slots& a, int na, const Slots& b)
{
    Slots slots = a;
    for (int i = 0; na + i < 40; ++i)
        slots[static_cast<size_t>(na + i)] = b[static_cast<size_t>(i)];
    return slots;
}

// The assign and value tables are read with the same slot index, so each pair has to describe the
// 33 slots in the same order, even where their runs are split differently.
constexpr Slots kExiAssign = Build({{40192, 2, 9}, {40212, 4, 16}, {40274, 2, 8}});
constexpr Slots kExiValue = Build({{41016, 1, 8}, {40210, 4, 16}, {41000, 1, 8}, {40141, 0, 1}});
constexpr Slots kHD1Assign = Build({{102, 2, 9}, {122, 4, 16}, {184, 2, 8}});
// The first run counts down, 3211 to 3204, and the second goes from 120 to 180. The last nine
// numbers follow no step and are listed singly from entry 24.
constexpr Slots kHD1Value = Join(Build({{3211, -1, 8}, {120, 4, 16}}), 24,
                                 Listed({3192, 3182, 2906, 2905, 2904, 2895, 2879, 2878, 3196}));
// The first timbre has spacings of its own; the other fifteen share one layout, shifted by 173 for
// each timbre.
constexpr Slots kTimbre1Assign = Build({{276, 4, 9}, {314, 6, 15}, {404, 4, 9}});
constexpr Slots kTimbre1Value = Build({{278, 4, 8}, {312, 6, 16}, {406, 4, 9}});
// `t` counts from 1 here and starts at 2, whereas the rows of the tables count from 0: row 2 is
// TimbreAssign(3), which begins at 531 + 173 = 704.
constexpr Slots TimbreAssign(int t) { return Build({{531, 2, 9}, {550, 3, 15}, {595, 2, 9}}, 173 * (t - 2)); }
constexpr Slots TimbreValue(int t) { return Build({{532, 2, 8}, {549, 3, 16}, {596, 2, 9}}, 173 * (t - 2)); }

VTCallback* SetupCallback(VTAccess* access)
{
    return access && access->m_pControl ? access->m_pControl->m_pCallback : nullptr;
}

VTControl* ControlOf(VTAccess* access, int id)
{
    // An id of 0, the filler of the slot tables, ends here as null, so callers need to test only
    // the control.
    VTCallback* callback = SetupCallback(access);
    return callback && id > 0 ? callback->GetControl(id) : nullptr;
}

int EditorType(VTAccess* access)
{
    VTCallback* callback = SetupCallback(access);
    const Synth* info = callback ? callback->GetInfo() : nullptr;
    return info ? info->m_instrumentId : 0;
}

int Timbre(VTAccess* access)
{
    const int t = access ? access->GetControlVal(kTimbreControl) : 0;
    // The result indexes tables of 16 rows, so a value outside 0 to 15 falls back to the first
    // timbre.
    return t >= 0 && t < 16 ? t : 0;
}

using SlotFn = int (*)(VTAccess*, int);

// The value control of the first slot whose assign pop-up holds `parameter`; null when that slot
// has none or no slot holds it.
VTControl* ValueControlOf(VTAccess* access, int parameter, SlotFn assign, SlotFn value)
{
    VTCallback* callback = SetupCallback(access);
    if (!callback)
        return nullptr;
    // The search stops at the first match even if that slot has no value control; a later slot
    // with the same parameter is not tried. Slots whose pop-up or block is absent are passed over.
    for (int i = 0; i < kToneAdjustSlots; ++i) {
        VTControl* control = ControlOf(access, assign(access, i));
        VTCommon* block = control ? control->GetCommon(-1) : nullptr;
        if (!block)
            continue;
        bool found = false;
        // The pop-up's map holds the parameter numbers, so the control's data has to go back
        // through it before it can be compared. The answer therefore depends on the map Execute
        // has set.
        if (callback->GetUnMapValue(block, control->GetData(), &found) == parameter)
            return ControlOf(access, value(access, i));
    }
    return nullptr;
}

void SetToLimit(VTControl* control, int flag)
{
    // A null control is the normal case of a parameter that no slot holds; the setters pass it
    // straight on.
    if (!control)
        return;
    int min = 0, max = 0;
    control->GetMinMax(min, max);
    control->SetVal(flag ? max : min, false, nullptr, 0, true, false, false);
}

}  // namespace

// ---- tables --------------------------------------------------------------------------------------

#define TV_COPY_SLOTS(from) \
    {from[0],  from[1],  from[2],  from[3],  from[4],  from[5],  from[6],  from[7],  from[8],  from[9],  \
     from[10], from[11], from[12], from[13], from[14], from[15], from[16], from[17], from[18], from[19], \
     from[20], from[21], from[22], from[23], from[24], from[25], from[26], from[27], from[28], from[29], \
     from[30], from[31], from[32], from[33], from[34], from[35], from[36], from[37], from[38], from[39]}

// A plain array cannot be initialised from a std::array, so the macro spells out all 40 elements.
const int ToneAdjust::EXiToneAdjAssignIDs[40] = TV_COPY_SLOTS(kExiAssign);
const int ToneAdjust::EXiToneAdjValueIDs[40] = TV_COPY_SLOTS(kExiValue);
const int ToneAdjust::HD1ToneAdjAssignIDs[40] = TV_COPY_SLOTS(kHD1Assign);
const int ToneAdjust::HD1ToneAdjValueIDs[40] = TV_COPY_SLOTS(kHD1Value);
const int ToneAdjust::CombiToneAdjAssignIDs[16][40] = {
    TV_COPY_SLOTS(kTimbre1Assign),  TV_COPY_SLOTS(TimbreAssign(2)),  TV_COPY_SLOTS(TimbreAssign(3)),
    TV_COPY_SLOTS(TimbreAssign(4)), TV_COPY_SLOTS(TimbreAssign(5)),  TV_COPY_SLOTS(TimbreAssign(6)),
    TV_COPY_SLOTS(TimbreAssign(7)), TV_COPY_SLOTS(TimbreAssign(8)),  TV_COPY_SLOTS(TimbreAssign(9)),
    TV_COPY_SLOTS(TimbreAssign(10)), TV_COPY_SLOTS(TimbreAssign(11)), TV_COPY_SLOTS(TimbreAssign(12)),
    TV_COPY_SLOTS(TimbreAssign(13)), TV_COPY_SLOTS(TimbreAssign(14)), TV_COPY_SLOTS(TimbreAssign(15)),
    TV_COPY_SLOTS(TimbreAssign(16))};
const int ToneAdjust::CombiToneAdjValueIDs[16][40] = {
    TV_COPY_SLOTS(kTimbre1Value),  TV_COPY_SLOTS(TimbreValue(2)),  TV_COPY_SLOTS(TimbreValue(3)),
    TV_COPY_SLOTS(TimbreValue(4)), TV_COPY_SLOTS(TimbreValue(5)),  TV_COPY_SLOTS(TimbreValue(6)),
    TV_COPY_SLOTS(TimbreValue(7)), TV_COPY_SLOTS(TimbreValue(8)),  TV_COPY_SLOTS(TimbreValue(9)),
    TV_COPY_SLOTS(TimbreValue(10)), TV_COPY_SLOTS(TimbreValue(11)), TV_COPY_SLOTS(TimbreValue(12)),
    TV_COPY_SLOTS(TimbreValue(13)), TV_COPY_SLOTS(TimbreValue(14)), TV_COPY_SLOTS(TimbreValue(15)),
    TV_COPY_SLOTS(TimbreValue(16))};

#undef TV_COPY_SLOTS

int ToneAdjust::GetEXiToneAdjAssignIDs(VTAccess* access, int i)
{
    if (i < 0 || i >= kToneAdjustSlots)
        return 0;
    // In a combination or song the slots belong to the timbre, so the EXi and HD-1 forms read the
    // same tables there and differ only in the program editors.
    return isCombiSeq(access) ? CombiToneAdjAssignIDs[Timbre(access)][i] : EXiToneAdjAssignIDs[i];
}

int ToneAdjust::GetEXiToneAdjValueIDs(VTAccess* access, int i)
{
    if (i < 0 || i >= kToneAdjustSlots)
        return 0;
    return isCombiSeq(access) ? CombiToneAdjValueIDs[Timbre(access)][i] : EXiToneAdjValueIDs[i];
}

int ToneAdjust::GetHD1ToneAdjAssignIDs(VTAccess* access, int i)
{
    if (i < 0 || i >= kToneAdjustSlots)
        return 0;
    return isCombiSeq(access) ? CombiToneAdjAssignIDs[Timbre(access)][i] : HD1ToneAdjAssignIDs[i];
}

int ToneAdjust::GetHD1ToneAdjValueIDs(VTAccess* access, int i)
{
    if (i < 0 || i >= kToneAdjustSlots)
        return 0;
    return isCombiSeq(access) ? CombiToneAdjValueIDs[Timbre(access)][i] : HD1ToneAdjValueIDs[i];
}

// ---- value access --------------------------------------------------------------------------------

bool ToneAdjust::GetEXiToneAdjParamValue(VTAccess* access, int parameter, int& value)
{
    VTControl* control = ValueControlOf(access, parameter, GetEXiToneAdjAssignIDs, GetEXiToneAdjValueIDs);
    if (!control)
        return false;
    // `value` is written only on success, so a caller may keep its own default in it.
    value = control->GetRawData();
    return true;
}

bool ToneAdjust::GetHD1ToneAdjParamValue(VTAccess* access, int parameter, int& value)
{
    VTControl* control = ValueControlOf(access, parameter, GetHD1ToneAdjAssignIDs, GetHD1ToneAdjValueIDs);
    if (!control)
        return false;
    value = control->GetRawData();
    // 0xFFFF is -1 in 16 bits. Callers such as the HD-1 sample lists test for a negative number,
    // so it is widened here.
    if (value == 0xFFFF)
        value = -1;
    return true;
}

void ToneAdjust::SetEXiToneAdjParamValue(VTAccess* access, int parameter, int flag)
{
    SetToLimit(ValueControlOf(access, parameter, GetEXiToneAdjAssignIDs, GetEXiToneAdjValueIDs), flag);
}

void ToneAdjust::SetHD1ToneAdjParamValue(VTAccess* access, int parameter, int flag)
{
    SetToLimit(ValueControlOf(access, parameter, GetHD1ToneAdjAssignIDs, GetHD1ToneAdjValueIDs), flag);
}

namespace {

// Reads the patch itself and not the pop-ups, so it needs neither controls nor their maps. As
// elsewhere, the first slot with the parameter wins.
bool TimbreParamValue(VTAccess* access, int t, int parameter, int& value)
{
    if (!access || t < 0 || t > 15)
        return false;
    for (int i = 0; i < kToneAdjustSlots; ++i) {
        // For timbre 1 and slot 2 this is 2686 + 188 + 8 = 2882, with the value at 2884.
        const int at = kCombiSlotBase + kCombiTimbreSize * t + 4 * i;
        if (access->GetVal(at) == parameter) {
            value = access->GetVal(at + 2);
            return true;
        }
    }
    return false;
}

}  // namespace

bool ToneAdjust::GetCombiToneAdjParamValue(VTAccess* access, VTControl* control, int parameter, int& value)
{
    VTCommon* block = control ? control->GetCommon(-1) : nullptr;
    // The shift binds tighter than the mask: a Default Y of 0x0300 gives timbre 3. Without a block
    // the answer is false and `value` stays as it was.
    return block && TimbreParamValue(access, block->m_defaultY >> 8 & 0xF, parameter, value);
}

bool ToneAdjust::GetCombiToneAdjParamValue(VTAccess* access, int parameter, int& value)
{
    return TimbreParamValue(access, Timbre(access), parameter, value);
}

// The bank numbers run in four blocks whose ids are not in the same order: 0 to 5 give 9903 to
// 9908, 17 to 30 go on with 9909 to 9922, 6 to 16 follow with 9923 to 9933, and 31 to 50 give
// 10435 to 10454. Any other number gives the first id.
int ToneAdjust::ProgramBankToBankID(int n)
{
    if (n >= 0 && n <= 5)
        return 9903 + n;
    if (n >= 6 && n <= 16)
        return 9923 + n - 6;
    if (n >= 17 && n <= 30)
        return 9909 + n - 17;
    if (n >= 31 && n <= 50)
        return 10435 + n - 31;
    return 9903;
}

void ToneAdjust::GetProgramBankAndPatch(VTAccess* access, VTControl* control, int& bank, int& patch)
{
    VTCallback* callback = SetupCallback(access);
    // Both results stay untouched here, so the caller has to set them beforehand.
    if (!callback || !callback->inGroup())
        return;
    VTCommon* block = control ? control->GetCommon(-1) : nullptr;
    // All eight bits are kept, so a number above 15 reaches the fallback below and does not wrap
    // round to another timbre. A control without a block gets there through -1.
    const int t = block ? block->m_defaultY >> 8 & 0xFF : -1;
    if (t < 0 || t > 15) {
        bank = 9903;
        patch = access->GetControlVal(90);
        return;
    }
    VTControl* bankControl = callback->GetControl(kProgramBankIDs[t]);
    bank = bankControl ? ProgramBankToBankID(bankControl->GetDataRaw()) : 9903;
    // The bank is translated from the raw value of its control, while the program number is taken
    // as the control gives it.
    patch = access->GetControlVal(kProgramIDs[t]);
}

bool ToneAdjust::isCombiSeq(VTAccess* access)
{
    const int type = EditorType(access);
    return type == kCombiEditor || type == kSongEditor;
}

// ---- the set-up ----------------------------------------------------------------------------------

void ToneAdjustSetup::Execute(const int* assignList, int count, const int* offsetList, int base,
                              const int* valueList, ToneAdjust* catalogue1, ToneAdjust* catalogue2)
{
    // The catalogues read other slots and program bytes through this pointer while they build
    // their lists, so it must be set before the first question.
    if (catalogue1)
        catalogue1->m_pAccess = m_pAccess;
    if (catalogue2)
        catalogue2->m_pAccess = m_pAccess;
    VTCallback* callback = SetupCallback(m_pAccess);
    if (!callback || !assignList || !offsetList || !valueList)
        return;
    // 40 is the length of the slot tables; a negative count becomes no slots.
    count = std::clamp(count, 0, 40);
    std::vector<int> assigned(static_cast<size_t>(count));
    std::vector<int> inUse;
    for (int i = 0; i < count; ++i) {
        const int p = m_pAccess->GetVal(base + offsetList[i]);
        assigned[static_cast<size_t>(i)] = p;
        // 0 stands for an unassigned slot. It is left out of the numbers in use, because any
        // number of slots may hold it and each must still offer it.
        if (p != 0 && std::find(inUse.begin(), inUse.end(), p) == inUse.end())
            inUse.push_back(p);
    }
    // Which catalogue answers for each number, and whether it takes it at all.
    std::array<ToneAdjust*, kOptionCount> answering = {};
    std::array<bool, kOptionCount> valid = {};
    for (int j = 0; j < kOptionCount; ++j) {
        // Without a second catalogue the first answers for all 256 numbers, which the HD-1
        // numbering needs for its 179 to 199.
        ToneAdjust* catalogue = j < 128 || !catalogue2 ? catalogue1 : catalogue2;
        answering[static_cast<size_t>(j)] = catalogue;
        valid[static_cast<size_t>(j)] = catalogue && catalogue->isValidElement(j);
    }
    std::array<bool, kOptionCount> used = {};
    for (int p : inUse)
        if (p >= 0 && p < kOptionCount)
            used[static_cast<size_t>(p)] = true;
    // Every pop-up first, then the value controls: a sample list reads the Min # and Max #
    // slots through their pop-ups, wherever they stand.
    std::vector<bool> configured(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const int c = assigned[static_cast<size_t>(i)];
        VTControl* control = ControlOf(m_pAccess, assignList[i]);
        VTCommon* block = control ? control->GetCommon(-1) : nullptr;
        // The type test also guards the cast to VTCharStrControl further down. A slot that fails
        // it stays unconfigured and is skipped in the second pass too.
        if (!block || control->m_type != kListControlType)
            continue;
        configured[static_cast<size_t>(i)] = true;
        CDWordArray options;
        CStringArray names;
        for (int j = 0; j < kOptionCount; ++j) {
            // A parameter held by another slot is not offered, but the slot's own always is if the
            // catalogue takes it. With slots holding 5, 0 and 7, the first offers 5 and 0 but not
            // 7. Two slots that already share a number both keep it.
            if (!valid[static_cast<size_t>(j)] || (j != c && used[static_cast<size_t>(j)]))
                continue;
            options.Add(static_cast<DWORD>(j));
            char name[kToneAdjustNameSize];
            answering[static_cast<size_t>(j)]->GetParameterListString(j, name, sizeof name);
            names.Add(name);
        }
        // Map and names are filled in the same loop, so position k in the pop-up means options[k].
        // The range is one of positions, 0 to size - 1, and not of parameter numbers.
        block->SetMap(options);
        block->m_min = 0;
        block->m_max = options.GetSize() - 1;
        static_cast<VTCharStrControl*>(control)->SetStringList(names);
    }
    for (int i = 0; i < count; ++i) {
        const int c = assigned[static_cast<size_t>(i)];
        // Must choose the same catalogue as the `answering` table: 128 and up go to the second one
        // if there is one.
        if (configured[static_cast<size_t>(i)])
            ConfigureControls(i, c, valueList, catalogue2 && c > 127 ? catalogue2 : catalogue1);
    }
}

void ToneAdjustSetup::ConfigureControls(int slot, int parameter, const int* valueList, ToneAdjust* catalogue)
{
    VTCallback* callback = SetupCallback(m_pAccess);
    // Only a negative slot is refused; the caller must supply a valueList that reaches as far as
    // `slot`.
    VTControl* control = callback && valueList && slot >= 0 ? ControlOf(m_pAccess, valueList[slot]) : nullptr;
    VTCommon* block = control ? control->GetCommon(-1) : nullptr;
    if (!block || control->m_type != kListControlType)
        return;
    CStringArray strings;
    CDWordArray map;
    int min = 0, max = 0;
    if (catalogue) {
        // One catalogue serves many slots, so the flag is cleared each time. Otherwise the request
        // of an earlier sample list would carry over to this slot.
        catalogue->m_limitValue = false;
        catalogue->GetStringsAndMinMax(strings, min, max, parameter, map, control);
    }
    // The slots of the switches (9 to 24) show a parameter of two values on their other control.
    const bool switches = slot >= 8 && slot <= 23;
    // The number of values: 0 to 1 gives 2 and disables this control on a switch slot, 0 to 2
    // gives 3 and leaves it enabled. The absolute value covers a range given the wrong way round.
    const int span = max - min + 1;
    control->SetDisable(parameter == 0 || (switches && (span < 0 ? -span : span) < 3));
    const bool program = EditorType(m_pAccess) == kProgramEditorType;
    // How a value is stored: signed when the range (or a map's smallest number, "PROG" of a
    // sample list) is negative.
    auto convertFor = [&](int low) { return program ? (low < -127 ? 7 : low < 0 ? 1 : 0) : (low < 0 ? 7 : 0); };
    int convert = 0;
    if (!map.IsEmpty()) {
        // Starting from 0, a map without negative numbers counts as unsigned. The cast to int is
        // what makes a negative number stored as a DWORD show as negative again.
        int lowest = 0;
        for (int i = 0; i < map.GetSize(); ++i)
            lowest = std::min(lowest, static_cast<int>(map.GetAt(i)));
        convert = convertFor(lowest);
        // A list cut short (a sample list ending at its Max #) keeps its end.
        block->m_min = 0;
        // With a map the limits are positions in it. For 100 entries a max of 40 is kept, while
        // 99, anything larger or a negative one gives 99.
        block->m_max = max >= 0 && max < map.GetSize() - 1 ? max : map.GetSize() - 1;
        block->SetMap(map);
    } else {
        block->m_min = min;
        block->m_max = max;
        // The block may still hold the map of the parameter assigned before; the empty one removes
        // it, so that the plain range applies.
        CDWordArray none;
        block->SetMap(none);
        convert = convertFor(min);
    }
    block->m_convert = static_cast<BYTE>(convert);
    static_cast<VTCharStrControl*>(control)->SetStringList(strings);
    // A sample beyond the list's end (its number, or its value without a map) is brought to the
    // end, and the device told.
    if (catalogue && catalogue->m_limitValue && block->m_max >= block->m_min) {
        // Read only now, because the block's new limits and map have to be in place before the
        // value can be judged against them.
        const int stored = callback->GetData(block);
        bool beyond = stored > block->m_max;
        if (!map.IsEmpty() && stored < 0)
            beyond = control->GetRawData() > static_cast<int>(map.GetAt(block->m_max));
        // The value set is the last position with a map and the largest value without one, in line
        // with the limits stored above.
        if (beyond)
            control->SetVal(block->m_max, false, nullptr, 0, true, false, false);
    }
    // The first linked control is disabled only for an unassigned slot, so a two-value parameter
    // on a switch slot can still be operated there while the value control is disabled.
    VTControl* first = block->m_updateIds[0] ? callback->GetControl(block->m_updateIds[0]) : nullptr;
    if (first) {
        first->SetDisable(parameter == 0);
        // On the other slots the linked control gets the same limits as the value control:
        // positions if there is a map, otherwise the plain range. A switch slot leaves its linked
        // control's limits alone.
        if (!switches) {
            first->SetMin(map.IsEmpty() ? min : 0, -1);
            first->SetMax(map.IsEmpty() ? max : block->m_max, -1);
        }
        // Both controls show the same value, so in the program editor the linked one needs the
        // same sign treatment.
        if (program)
            if (VTCommon* own = first->GetCommon(-1))
                own->m_convert = static_cast<BYTE>(convert);
    }
    // The second linked control takes no range or conversion, only the disabled state.
    if (VTControl* second = block->m_updateIds[1] ? callback->GetControl(block->m_updateIds[1]) : nullptr)
        second->SetDisable(parameter == 0);
}

}  // namespace Nautilus
