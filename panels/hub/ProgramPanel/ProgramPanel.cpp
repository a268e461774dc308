// The program-editor libraries' shared host access, program banks, enabling rules, device
// program changes, bank reference, program name and edit-address index.
#include "panels/hub/ProgramPanel/ProgramPanel.h"

#include <cstdio>
#include <cstring>

#include "controls/VTCommon.h"
#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/VTDoc.h"
#include "editor/TVTEdit.h"
#include "editor/VTControlArray.h"
#include "hostshim/Arrays.h"
#include "hostshim/Wnd.h"
#include "panels/frame/NautilusSysEx.h"

namespace nautilus {

// Position in this table is the bank index used across the class: 0 to 19 are banks A to T, 20 to
// 39 a to t, 40 is GM, 41 to 49 are g(1) to g(9) and 50 is g(d). The ids are not in numeric order,
// so code must look an id up here and never compute it from the index. ShowBank's titles and the
// 39 limit in SharedSelector depend on this order.
const uint16_t NautilusProgramBankIDs[kProgramBankCount] = {
    9903,  9904,  9905,  9906,  9907,  9908,  9909,  9910,  9911,  9912,  9913,  9914,  9915,
    9916,  9917,  9918,  9919,  9920,  9921,  9922,  10435, 10436, 10437, 10438, 10439, 10440,
    10441, 10442, 10443, 10444, 10445, 10446, 10447, 10448, 10449, 10450, 10451, 10452, 10453,
    10454, 9923,  9924,  9925,  9926,  9927,  9928,  9929,  9930,  9931,  9932,  9933};

// Turns a MIDI bank select pair into a bank id, or 0 when the pair names no bank;
// FollowShortMessage drops the program change on 0.
int BankForBankSelect(int msb, int lsb)
{
    if (msb == 0) {
        // The low byte has a gap: 0 to 5 give 9903 to 9908, 6 and 7 give nothing, and 8 carries on
        // at 9909. So msb 0, lsb 9 is 9909 + 9 - 8 = 9910.
        if (lsb >= 0 && lsb <= 5)
            return 9903 + lsb;
        if (lsb >= 8 && lsb <= 21)
            return 9909 + lsb - 8;
        // The lower-case banks have their own id range, so lsb 22 starts again at 10435 and 41
        // ends at 10454.
        if (lsb >= 22 && lsb <= 41)
            return 10435 + lsb - 22;
        return 0;
    }
    // Msb 121 covers GM and g(1) to g(9) through lsb 0 to 9, while msb 120 means the g(d) bank
    // whatever the lsb.
    if (msb == 121)
        return lsb >= 0 && lsb <= 9 ? 9923 + lsb : 0;
    return msb == 120 ? 9933 : 0;
}

namespace {

// Reads the set's current program bank index; kSetSetVariable below writes it. The set holds the
// shared value and currentBankIndex is this panel's copy of it.
constexpr unsigned kSetVariable = 33114;
constexpr unsigned kSetSetVariable = 33115;
// An answer of 0 changes two paths: ProgramChangeWithBank asks the global editor for the bank
// bytes, and FollowShortMessage passes 1 when it opens the program.
constexpr unsigned kSetSynchronised = 33098;
constexpr unsigned kSetDocumentOf = 33197;
constexpr unsigned kDocumentFocus = 33199;
constexpr unsigned kEditorPatchNumber = 33011;
constexpr unsigned kEditorSourceFile = 33118;
constexpr unsigned kBankOpenProgram = 33025;
constexpr unsigned kMainEditorFile = 33065;
// Parameter whose low three bits tell the engines apart: 3 is EXi, and every other value is
// treated as HD-1.
constexpr int kFormatParameter = 2552;
constexpr unsigned kSetBankWindow = 33162;
constexpr unsigned kBankUndefined = 33193;
constexpr unsigned kEditorActivate = 33244;
constexpr unsigned kEditorImport = 33107;
constexpr unsigned kEditorNewTemplate = 33173;
constexpr int kSetRecordDataFile = 50;
// The templates of the two engines' programs, in the module's folder.
constexpr const char* kHD1Template = "Nautilus/Program HD-1.klt";
constexpr const char* kExiTemplate = "Nautilus/Program.klt";

// Inserts 1 to 11: chain switch, and output (inserts 1 to 10).
const int kChainControls[11] = {4208, 4210, 4211, 4212, 4213, 4214, 4215, 4216, 4218, 4219, 4220};
// One entry shorter than kChainControls, as insert 11 has no output to read here. InsertChainEnd
// must therefore stop at index 10 before it indexes this table.
const int kOutputControls[10] = {4239, 4240, 4241, 4242, 4243, 4244, 4245, 4246, 4247, 4248};

}  // namespace

// ---- host access ---------------------------------------------------------------------------------

VTBasics* ProgramPanel::Basics() const
{
    VTCallback* callback = Callback();
    return callback ? callback->GetVTBasics() : nullptr;
}

// True only while the editor runs inside a set; the bank functions further down do nothing without
// one.
bool ProgramPanel::InSet() const
{
    VTCallback* callback = Callback();
    return callback && callback->inGroup();
}

VTDoc* ProgramPanel::SetDoc() const { return InSet() ? Callback()->GetGrpDoc() : nullptr; }

// Answers 0 when there is no set, which is also a real answer, for instance bank index 0. Callers
// for which the difference matters test InSet or SetDoc first.
intptr_t ProgramPanel::SetMessage(unsigned message, uintptr_t wParam, intptr_t lParam) const
{
    VTDoc* set = SetDoc();
    return set ? set->SendMessage(static_cast<int>(message), wParam, lParam) : 0;
}

// Goes to the document being edited rather than to the set, and likewise answers 0 when there is
// none.
intptr_t ProgramPanel::EditorMessage(unsigned message, uintptr_t wParam, intptr_t lParam) const
{
    VTCallback* callback = Callback();
    VTDoc* editor = callback ? callback->GetEditDoc() : nullptr;
    return editor ? editor->SendMessage(static_cast<int>(message), wParam, lParam) : 0;
}

int ProgramPanel::EditorId() const
{
    VTCallback* callback = Callback();
    const Synth* info = callback ? callback->GetInfo() : nullptr;
    return info ? info->m_instrumentId : 0;
}

VTControl* ProgramPanel::Control(int id) const
{
    VTCallback* callback = Callback();
    return callback ? callback->GetControl(id) : nullptr;
}

// Like Var, Macro and Parameter, this reads as 0 when the panel has no host access, so a 0 does
// not prove that a zero is stored.
int ProgramPanel::ControlValue(int id) const { return m_pAccess ? m_pAccess->GetControlVal(id) : 0; }

void ProgramPanel::SetControl(int id, int value)
{
    if (m_pAccess)
        m_pAccess->SetControlVal(id, value);
}

void ProgramPanel::Disable(int id, bool disable)
{
    if (VTControl* control = Control(id))
        control->SetDisable(disable);
}

void ProgramPanel::Hide(int id)
{
    if (VTControl* control = Control(id))
        control->SetHide(1);
}

void ProgramPanel::Redraw(int id)
{
    if (VTControl* control = Control(id))
        control->InvalidateQueue(nullptr, false);
}

int ProgramPanel::Var(int n) const { return m_pAccess ? m_pAccess->GetVar(n) : 0; }

void ProgramPanel::SetVar(int n, int value)
{
    if (m_pAccess)
        m_pAccess->SetVar(n, value);
}

// The found flag is dropped, so a caller gets only the number and cannot learn whether anything
// answered the call.
long ProgramPanel::CallFn(int control, int selector, int a, int b, int c, int d) const
{
    bool found = false;
    return m_pAccess ? m_pAccess->ExecuteFn(control, selector, a, b, c, d, &found) : 0;
}

// Runs a function of the global editor's navigation control; EditChildProgramOrPattern strings
// several of these together to change page.
long ProgramPanel::Navigate(int call, int p, int q, int r, int s) const
{
    bool found = false;
    return m_pAccess ? m_pAccess->ExecuteFnEx(globalEditorId, kNavigationControl, call, p, q, r, s, &found) : 0;
}

int ProgramPanel::Macro(int n) const { return m_pAccess ? m_pAccess->ExecuteMacro(n) : 0; }

int ProgramPanel::MacroWXYZ(int n, int w, int x, int y, int z) const
{
    return m_pAccess ? m_pAccess->ExecuteMacroWXYZ(n, w, x, y, z) : 0;
}

int ProgramPanel::Parameter(int offset) const { return m_pAccess ? m_pAccess->GetVal(offset) : 0; }

// Looks at the program being edited. ShowBank makes the same test on the first program of a bank,
// so the two must change together.
bool ProgramPanel::ExiProgram() const { return (Parameter(kFormatParameter) & 7) == 3; }

void ProgramPanel::ShowLayer(int layer)
{
    if (VTCallback* callback = Callback())
        callback->LayerShow(layer);
}

void ProgramPanel::HideLayer(int layer)
{
    if (VTCallback* callback = Callback())
        callback->LayerHide(layer);
}

// Control 12 of the global editor holds the mode, and 2 is the program one;
// EditChildProgramOrPattern writes 2 there for a program and 4 for a pattern.
bool ProgramPanel::ProgramMode() const
{
    bool found = false;
    return m_pAccess && m_pAccess->GetControlValEx(globalEditorId, 12, &found) == 2;
}

// ---- enabling rules and layers ---------------------------------------------------------------------

void ProgramPanel::EnableControlList(const int* list, int count, bool disable)
{
    if (!list)
        return;
    // A count of zero or less leaves the -1 entry as the only end of the list, so such a list must
    // carry one.
    for (int i = 0; list[i] != -1 && (count <= 0 || i < count); ++i)
        Disable(list[i], disable);
}

// Waveform numbers above 11 are the Random entries when counted along LfoWaveforms, and they
// switch off the first control. Square (2) and Random3 (14) switch off the second.
void ProgramPanel::LFOEnable(int wave, int a, int b)
{
    const int w = ControlValue(wave);
    Disable(a, w > 11);
    Disable(b, w == 2 || w == 14);
}

// Controls a and d go dead while the value beside them, b or c, stands at either extreme of -100
// or 100. The last three controls are then kept in rising order, e up to f up to g.
void ProgramPanel::KeyboardTrackEnable(int a, int b, int c, int d, int e, int f, int g)
{
    const int vb = ControlValue(b), vc = ControlValue(c);
    Disable(a, vb == -100 || vb == 100);
    Disable(d, vc == -100 || vc == 100);
    VTControl* first = Control(e);
    VTControl* second = Control(f);
    VTControl* third = Control(g);
    // All three controls need a parameter block before any limit is set, so the trio is either
    // wholly bounded or left alone.
    if (!first || !second || !third || !first->GetCommon(-1) || !second->GetCommon(-1) || !third->GetCommon(-1))
        return;
    // Each limit is a neighbour's current value. With values 10, 40 and 90, the first may rise to
    // 40, the second may move from 10 to 90 and the third may fall to 40. The limits go stale when
    // a value changes, so this has to run again after each change.
    first->SetMax(ControlValue(f), -1);
    second->SetMin(ControlValue(e), -1);
    second->SetMax(ControlValue(g), -1);
    third->SetMin(ControlValue(f), -1);
}

// The first control's maximum is the second's value, the second's minimum the first's value.
void ProgramPanel::OrderPair(int low, int high)
{
    VTControl* first = Control(low);
    VTControl* second = Control(high);
    if (!first || !second || !first->GetCommon(-1) || !second->GetCommon(-1))
        return;
    first->SetMax(ControlValue(high), -1);
    second->SetMin(ControlValue(low), -1);
}

// Sends the editor its override layer. SharedPage pairs this with ShowLayer for the pages that
// need both.
void ProgramPanel::SetLayerTo(int layer)
{
    constexpr unsigned kEditorOverrideLayer = 33110;
    EditorMessage(kEditorOverrideLayer, static_cast<uintptr_t>(layer), 0);
}

// Shows the one layer of seven that matches the selector's value and hides its siblings. A hidden
// selector leaves the layers as they are.
void ProgramPanel::SelectorPage(const SelectorPageRow& row)
{
    VTControl* selector = Control(row.selector);
    if (selector && selector->GetHide())
        return;
    // Hiding all seven first means the previously shown layer need not be remembered.
    for (int layer = row.base; layer <= row.base + 6; ++layer)
        HideLayer(layer);
    const int value = ControlValue(row.selector);
    ShowLayer(row.base + value);
    // Only the seventh choice has the two mode switches. For each, mode 0 enables the first
    // control of its pair and mode 1 the second; any other mode disables both.
    if (value != 6)
        return;
    for (int i = 0; i < 2; ++i) {
        const int mode = ControlValue(row.mode[i]);
        Disable(row.pair[i][0], mode != 0);
        Disable(row.pair[i][1], mode != 1);
    }
}

// Cuts a bus selector down to the twenty choices of BusesFour while the stored numbers stay those
// of BusesEight.
void ProgramPanel::ConfigureBusSelect(int id)
{
    VTControl* control = Control(id);
    VTCommon* block = control ? control->GetCommon(-1) : nullptr;
    if (!block)
        return;
    // The maximum is the last map position, so it must stay one less than the number of entries
    // added below.
    control->SetMax(19, -1);
    CDWordArray map;
    for (int value = 0; value <= 16; ++value)
        map.Add(static_cast<DWORD>(value));
    // Positions 17, 18 and 19 stand for stored values 21, 22 and 25, which are 1/2, 3/4 and Off in
    // BusesEight. The outputs 5 to 8, 5/6 and 7/8 are skipped.
    for (int value : {21, 22, 25})
        map.Add(static_cast<DWORD>(value));
    block->SetMap(map);
    if (m_pAccess)
        m_pAccess->SetNumStrings(id, 49);
}

// Follows the insert effects from insert v (counted from 1) to the last one the signal reaches,
// and returns that insert counted from 0. With v = 1, chain 1 on, output value 3 and chain 3 off,
// k goes from 0 to 2 and 2 is returned. A v of 0 gives -1.
int ProgramPanel::InsertChainEnd(int v) const
{
    int k = v - 1;
    while (k >= 0 && k <= 10 && ControlValue(kChainControls[k]) != 0) {
        if (k >= 10)
            break;
        // Output value 1 means insert 1, hence the subtraction. Requiring next to be above k makes
        // each step go forward, so the walk cannot loop.
        const int next = ControlValue(kOutputControls[k]) - 1;
        // An output outside the inserts ends the chain where it is.
        if (next <= k || next > 11)
            break;
        // Index 11, insert 12, is a valid end: it has no chain switch in the table, and the loop
        // condition stops there before reading one.
        k = next;
    }
    return k;
}

// Brings in the effects part of the template once per panel, on first need, with the window hidden
// while controls are added.
void ProgramPanel::LoadEffects(int textList)
{
    if (effectsLoaded)
        return;
    // Set before the import, so a call that comes back here while the import runs returns at once
    // instead of importing twice.
    effectsLoaded = true;
    VTCallback* callback = Callback();
    TVTEdit* window = callback ? callback->GetWnd() : nullptr;
    if (window)
        window->ShowWindow(0);
    // These numbers live on the stack and the message carries only their address, so it has to be
    // handled before this function returns and must not be posted.
    const int effect[5] = {textList, 1, 86, 38, 0};
    EditorMessage(kEditorImport, 0, reinterpret_cast<intptr_t>(effect));
    // Both macros run after the import and before the window is shown again.
    Macro(137);
    Macro(20);
    if (window) {
        window->ShowWindow(5);
        window->UpdateWindow();
    }
}

// Loads the other engine's template when the edited program has the format asked for by toExi.
// Returns true only if a template was loaded; false means the caller's current template stays.
bool ProgramPanel::SwitchEditorTemplate(bool toExi)
{
    VTCallback* callback = Callback();
    Synth* info = callback ? callback->GetInfo() : nullptr;
    if (!info || info->m_instrumentId != kProgramEditor)
        return false;
    const bool exi = ExiProgram();
    // The type label is refreshed from the program's real format even when no switch follows. The
    // bank search below compares against it.
    std::memset(info->m_dataType, 0, sizeof info->m_dataType);
    std::strcpy(info->m_dataType, exi ? "EXi" : "HD-1");
    if (exi != toExi)
        return false;
    EditorMessage(kEditorNewTemplate, 0, reinterpret_cast<intptr_t>(toExi ? kExiTemplate : kHD1Template));
    if (VTDoc* set = SetDoc()) {
        // Takes the first bank in table order whose header carries the same type label, the text
        // that ShowBank also writes. If none matches, m_secondId keeps its value.
        for (uint16_t bank : NautilusProgramBankIDs) {
            Message record = {};
            record.m_code = kSetRecordDataFile;
            record.m_args[0] = reinterpret_cast<void*>(static_cast<intptr_t>(bank));
            auto* file = reinterpret_cast<DataFile*>(set->SendMessage(0x8000, 0, reinterpret_cast<intptr_t>(&record)));
            if (file && file->m_pShdr && std::strcmp(file->m_pShdr->m_dataType, info->m_dataType) == 0) {
                info->m_secondId = file->m_pShdr->m_instrumentId;
                break;
            }
        }
    }
    return true;
}

// Opens the pages that both engines' editors share, by showing layers and running the functions
// that fill them. A page number without a case does nothing, so each editor can handle its own
// pages separately.
void ProgramPanel::SharedPage(int page, long a, long b, long c, long d)
{
    // Sets the override before the layer is shown; pages without an override call ShowLayer
    // directly.
    auto pageLayer = [&](int layer) {
        SetLayerTo(layer);
        ShowLayer(layer);
    };
    switch (page) {
    case 18:
        ShowLayer(118);
        CallFn(4499, 103);
        break;
    case 20:
    case 56:
    case 21:
    case 57: {
        // Two pairs of pages share this code: 20 and 56 use layer 32 with functions 1 and 2, 21
        // and 57 use layer 48 with functions 3 and 4.
        const int first = page == 20 || page == 56 ? 1 : 3;
        pageLayer(first == 1 ? 32 : 48);
        Fn(first, a, b, c, d);
        Fn(first + 1, a, b, c, d);
        break;
    }
    case 22:
        pageLayer(21);
        Fn(5, a, b, c, d);
        break;
    case 23:
        ShowLayer(81);
        CallFn(4499, 1);
        break;
    case 24:
    case 25:
    case 41:
        ShowLayer(page == 24 ? 82 : page == 25 ? 83 : 88);
        break;
    case 26:
        ShowLayer(84);
        CallFn(4499, 47);
        break;
    case 28:
    case 29:
        ShowLayer(page == 28 ? 86 : 87);
        Macro(135);
        break;
    case 30:
    case 31:
    case 32:
        // Pages 30 to 32 map to selectors 19 to 21, and page 39 below continues with 22.
        CallFn(16999, 19 + page - 30);
        break;
    case 39:
        CallFn(16999, 22);
        break;
    case 33:
        CallFn(19999, 30);
        CallFn(19999, 20);
        break;
    case 34:
    case 35:
    case 36:
    case 37:
        // Pages 34 to 37 map to selectors 21 to 24, so page 36 runs 23.
        CallFn(19999, 21 + page - 34);
        break;
    case 38:
        CallFn(19999, 27);
        break;
    case 42:
        CallFn(4499, 46);
        ShowLayer(89);
        break;
    case 43:
        ShowLayer(2520);
        CallFn(16999, 31);
        break;
    case 44:
        ShowLayer(111);
        CallFn(4499, 8);
        break;
    case 45:
        for (int layer : {93, 92, 113, 114, 115, 25})
            ShowLayer(layer);
        CallFn(4499, 10);
        CallFn(4499, 42);
        CallFn(kOwnControl, 35);
        break;
    case 46:
        for (int layer : {91, 92, 113, 114})
            ShowLayer(layer);
        for (int selector : {9, 10, 13, 42})
            CallFn(4499, selector);
        break;
    case 47:
    case 59:
        pageLayer(68);
        CallFn(kOwnControl, 71);
        if (page == 59)
            CallFn(kOwnControl, 87);
        break;
    case 48:
        HideLayer(69);
        ShowLayer(28);
        CallFn(kOwnControl, 30, 0, -1);
        SetLayerTo(28);
        break;
    case 50:
    case 51:
    case 52:
    case 53:
    case 54:
    case 55:
        // Pages 50 to 55 are layers 1 to 6. Page 53, layer 4, also hides four controls, which must
        // happen after the layer is shown.
        pageLayer(page - 49);
        if (page == 53)
            for (int id : {40006, 40005, 40007, 40008})
                if (VTControl* control = Control(id)) {
                    control->SetHide(1);
                    control->Invalidate(false);
                }
        break;
    case 58:
        pageLayer(7);
        Fn(5, 0, 0, 0, 0);
        break;
    // Differs from page 48 in what it hands to selector 30: the answer of selector 29 here, a
    // plain -1 there.
    case 60: {
        SetLayerTo(28);
        HideLayer(69);
        ShowLayer(28);
        const int x = static_cast<int>(CallFn(kOwnControl, 29, 0, -1));
        CallFn(kOwnControl, 30, 0, x);
        break;
    }
    case 61:
        CallFn(kOwnControl, 43);
        break;
    case 63:
        pageLayer(8);
        break;
    case 64:
        pageLayer(88);
        CallFn(4499, 136);
        break;
    case 65:
        pageLayer(89);
        CallFn(4499, 145);
        break;
    case 66:
        pageLayer(96);
        CallFn(4499, 118);
        break;
    default:
        break;
    }
}

// Answers the function selectors common to both editors. The return value says whether the
// selector was handled, so a result of 0 with true is a real answer, and false leaves the selector
// to the caller.
bool ProgramPanel::SharedSelector(int selector, long a, long b, long& result)
{
    result = 0;
    switch (selector) {
    case 29:
        result = BankIndexFromSet();
        return true;
    case 32:
        result = currentBankIndex >= 0 && currentBankIndex < kProgramBankCount ? NautilusProgramBankIDs[currentBankIndex] : 0;
        return true;
    case 72:
        // Called for its side effect of refreshing currentBankIndex. Banks past index 39, GM and
        // the g banks, are answered with -1.
        BankIndexFromSet();
        result = currentBankIndex > 39 ? -1 : NautilusProgramBankIDs[currentBankIndex];
        return true;
    case 111:
        // Stops device input from being followed until Classify receives the device's
        // acknowledgement.
        suppressDeviceInput = true;
        return true;
    case 201:
        result = Parameter(static_cast<int>(a));
        return true;
    case 202:
        if (m_pAccess)
            m_pAccess->SetVal(static_cast<int>(a), static_cast<int>(b));
        return true;
    case 203:
        // A 16-bit value lies in two neighbouring parameters, low byte first: 0x34 then 0x12 reads
        // as 0x1234. Selector 204 writes the same layout.
        result = (Parameter(static_cast<int>(a)) & 0xFF) | (Parameter(static_cast<int>(a) + 1) & 0xFF) << 8;
        return true;
    case 204:
        if (m_pAccess) {
            m_pAccess->SetVal(static_cast<int>(a), static_cast<int>(b & 0xFF));
            m_pAccess->SetVal(static_cast<int>(a) + 1, static_cast<int>(b >> 8 & 0xFF));
        }
        return true;
    default:
        return false;
    }
}

// ---- program banks ---------------------------------------------------------------------------------

// The set's current program bank; a value outside the table is not taken.
long ProgramPanel::BankIndexFromSet()
{
    // Outside a set the answer is 0, not the index kept from earlier, and currentBankIndex is left
    // alone.
    if (!InSet())
        return 0;
    const long index = static_cast<long>(SetMessage(kSetVariable, 0, 0));
    if (index >= 0 && index < kProgramBankCount)
        currentBankIndex = static_cast<int32_t>(index);
    return currentBankIndex;
}

// Swaps the visible bank window. The set's index is read first because another editor may have
// changed it, and the window to hide is the one the set counts as current.
void ProgramPanel::SelectBankIndex(long b, int titleControl)
{
    VTCallback* callback = Callback();
    if (!SetDoc() || !callback)
        return;
    const long index = static_cast<long>(SetMessage(kSetVariable, 0, 0));
    if (index >= 0 && index < kProgramBankCount)
        currentBankIndex = static_cast<int32_t>(index);
    callback->GrpHide(NautilusProgramBankIDs[currentBankIndex]);
    // An index out of range hides nothing for good: the old bank is simply shown again by
    // ShowBank.
    if (b >= 0 && b < kProgramBankCount) {
        currentBankIndex = static_cast<int32_t>(b);
        // Stored in the set as well, otherwise the next BankIndexFromSet would bring the old bank
        // back.
        SetMessage(kSetSetVariable, 0, b);
    }
    ShowBank(titleControl);
}

// Places and raises the window of the current bank, gives its document the focus and writes its
// title. It relies on currentBankIndex being already set and does not store it in the set.
void ProgramPanel::ShowBank(int titleControl)
{
    VTCallback* callback = Callback();
    if (!callback || currentBankIndex < 0 || currentBankIndex >= kProgramBankCount)
        return;
    const int index = currentBankIndex;
    const int bank = NautilusProgramBankIDs[index];
    callback->GrpMove(bank, 9, 50);
    callback->GrpSize(bank, 737, 503);
    callback->GrpToFront(bank);
    callback->GrpShow(bank);
    callback->GrpSelect(bank);
    if (InSet())
        if (auto* document = reinterpret_cast<VTDoc*>(SetMessage(kSetDocumentOf, static_cast<uintptr_t>(bank), 0)))
            document->SendMessage(static_cast<int>(kDocumentFocus), 0, 0);
    char title[64];
    if (index == 40) {
        std::snprintf(title, sizeof title, "Program GM Bank");
    } else if (index > 40 && index < 50) {
        std::snprintf(title, sizeof title, "Program g(%d) Bank", index - 40);
    } else if (index == 50) {
        std::snprintf(title, sizeof title, "Program g(d) Bank");
    } else {
        // Index 22 gives 'a' + 2, the letter c.
        const char letter = static_cast<char>(index < 20 ? 'A' + index : 'a' + index - 20);
        char format[16] = "";
        DataFile* file = m_pAccess ? m_pAccess->GetDataFileForID(bank) : nullptr;
        // The format is shown only if the bank's first entry has bit 0 of its m_pBdef byte clear;
        // otherwise the title carries no format and the type label stays untouched. The first
        // program speaks for the whole bank.
        if (file && file->m_pShdr && file->m_pBdef && file->m_bdefLen > 0 && (file->m_pBdef[0] & 1) == 0) {
            const bool exi = (m_pAccess->GetBankValEx(bank, 0, kFormatParameter) & 7) == 3;
            std::snprintf(format, sizeof format, "(%s)", exi ? "EXi" : "HD-1");
            std::memset(file->m_pShdr->m_dataType, 0, sizeof file->m_pShdr->m_dataType);
            std::snprintf(file->m_pShdr->m_dataType, sizeof file->m_pShdr->m_dataType, "%s", exi ? "EXi" : "HD-1");
        }
        std::snprintf(title, sizeof title, "Program %c Bank %s", letter, format);
    }
    if (VTControl* control = Control(titleControl))
        control->SetText(title);
}

// Runs macro 9 with the bank select bytes and program number of the edited program. Returns 0 when
// it did not run, because there is no set, or no usable source bank or program number.
long ProgramPanel::ProgramChangeWithBank()
{
    VTCallback* callback = Callback();
    if (!InSet() || !callback)
        return 0;
    const int p = static_cast<int>(EditorMessage(kEditorPatchNumber, 0, 0));
    auto* source = reinterpret_cast<DataFile*>(EditorMessage(kEditorSourceFile, 0, 0));
    const Synth* header = source ? source->m_pShdr : nullptr;
    // When the set answers 0, the bank bytes come from the global editor instead of straight from
    // the source file's header.
    if (SetMessage(kSetSynchronised, 0, 0) == 0) {
        const Synth* info = callback->GetInfo();
        if (VTBasics* basics = Basics())
            basics->CreateDelayEvent(info ? info->m_portOut : 0, 50);
        const bool exi = ExiProgram();
        int type = 0, bankBytes = 0;
        if (header && header->m_bankSelect1) {
            type = header->m_instrumentId;
            // Low byte is the lsb and high byte the msb, so 121 and 2 pack to 0x7902. The answer
            // below is unpacked in the same order.
            bankBytes = (static_cast<uint8_t>(header->m_bankSelectLsb)) | static_cast<uint8_t>(header->m_bankSelectMsb) << 8;
        }
        bool found = false;
        const int answer = m_pAccess ? m_pAccess->ExecuteFnEx(globalEditorId, 11, 72, exi ? 1 : 0, type, bankBytes, 0, &found) : 0;
        // A negative program number is sent as 0 here, whereas the path further down refuses it.
        MacroWXYZ(9, 0, answer >> 8 & 0x7F, answer & 0x7F, p < 0 ? 0 : p);
        return 1;
    }
    if (header && p >= 0 && header->m_bankSelect1) {
        MacroWXYZ(9, 0, static_cast<uint8_t>(header->m_bankSelectMsb), static_cast<uint8_t>(header->m_bankSelectLsb), p);
        return 1;
    }
    return 0;
}

// Takes the global editor to a program bank or pattern bank, and returns 1 on success. Only ids
// 9903 to 9932 and 10001 to 10003 are accepted.
int ProgramPanel::EditChildProgramOrPattern(int driverId, int index, bool withinBank)
{
    const bool pattern = driverId >= 10001 && driverId <= 10003;
    if (!InSet() || !m_pAccess || (!pattern && (driverId < 9903 || driverId > 9932)))
        return 0;
    auto* window = reinterpret_cast<CWnd*>(SetMessage(kSetBankWindow, static_cast<uintptr_t>(driverId), 0));
    // The bank's window is asked whether the entry is undefined; any answer but 0 stops before the
    // page changes.
    if (!window || window->SendMessage(kBankUndefined, static_cast<WPARAM>(index), 0) != 0)
        return 0;
    // With withinBank set, the index is also held against the bank's patch count, so the last one
    // allowed is m_patchCount - 1.
    if (withinBank) {
        const DataFile* bank = m_pAccess->GetDataFileForID(driverId);
        if (index < 0 || !bank || !bank->m_pShdr || static_cast<DWORD>(index) >= bank->m_pShdr->m_patchCount)
            return 0;
    }
    bool found = false;
    if (pattern) {
        Navigate(4, 0, 4, 0, 1);
        Navigate(0, 6, driverId - 9999);
        m_pAccess->SetControlValEx(globalEditorId, 12, 4, &found);
        Navigate(0, 6, 0);
        return 1;
    }
    // Banks A to T give 0 to 19 and go straight into the bank control. Higher ones put 20 there
    // and the number itself in a second control: id 9925 writes 20 and then 22.
    const int f = driverId - 9903;
    Navigate(4, 0, 2, 0, 1);
    Navigate(0, 0, 0, 1);
    if (f < 20) {
        m_pAccess->SetControlValEx(kProgramEditor, 4536, f, &found);
        m_pAccess->SetControlValEx(kProgramEditor, 44536, f, &found);
    } else {
        m_pAccess->SetControlValEx(kProgramEditor, 4536, 20, &found);
        m_pAccess->SetControlValEx(kProgramEditor, 599, f, &found);
        m_pAccess->SetControlValEx(kProgramEditor, 44536, 20, &found);
        m_pAccess->SetControlValEx(kProgramEditor, 40772, f, &found);
    }
    // The mode is written only after the bank controls, so the program page opens with the bank
    // already chosen.
    m_pAccess->SetControlValEx(globalEditorId, 12, 2, &found);
    Navigate(0);
    return 1;
}

// ---- device input ------------------------------------------------------------------------------------

void ProgramPanel::FollowShortMessage(unsigned long message, int port, bool closeDialogs)
{
    VTCallback* callback = Callback();
    const Synth* info = callback ? callback->GetInfo() : nullptr;
    if (suppressDeviceInput || !info || !InSet() || !ProgramMode())
        return;
    // The status is in the lowest byte, then the two data bytes: 0x05C0 is a program change to 5
    // on channel 0. System messages, other ports and other channels are ignored.
    const int status = static_cast<int>(message & 0xFF);
    if (status >= 0xF0 || port != info->m_portIn || (status & 0x0F) != (info->m_channel & 0x0F))
        return;
    const int data1 = static_cast<int>(message >> 8 & 0x7F), data2 = static_cast<int>(message >> 16 & 0x7F);
    if ((status & 0xF0) == 0xB0) {
        if (data1 == 32)
            bankSelectLsb = static_cast<uint8_t>(data2);
        else if (data1 == 0)
            bankSelectMsb = static_cast<uint8_t>(data2);
        // A controller message only updates the kept bytes; nothing opens until a program change
        // comes.
        return;
    }
    if ((status & 0xF0) != 0xC0)
        return;
    midiProgram = static_cast<uint8_t>(data1);
    const int bank = BankForBankSelect(bankSelectMsb, bankSelectLsb);
    if (bank == 0)
        return;
    auto* source = reinterpret_cast<DataFile*>(EditorMessage(kEditorSourceFile, 0, 0));
    VTBasics* basics = Basics();
    if (closeDialogs && basics)
        basics->CloseDlg();
    // The program is already in the editor, so it is not opened again. This check comes after the
    // dialogs have been closed.
    if (source && source->m_pShdr && source->m_pShdr->m_instrumentId == bank && Var(48) == midiProgram)
        return;
    auto* document = reinterpret_cast<VTDoc*>(SetMessage(kSetDocumentOf, static_cast<uintptr_t>(bank), 0));
    if (!document)
        return;
    // Must run before the bank's document opens the program, while the old one is still in the
    // editor.
    BeforeProgramOpens();
    const intptr_t synchronised = SetMessage(kSetSynchronised, 0, 0);
    document->SendMessage(static_cast<int>(kBankOpenProgram), midiProgram, synchronised == 0 ? 1 : 0);
    UpdateBankReference();
    if (CWnd* main = basics ? basics->GetMDIFrame() : nullptr)
        main->SendMessage(kMainEditorFile, 0, reinterpret_cast<LPARAM>(callback->GetDataFile()));
    // Asks OnTimer for a full redraw a little later: at tick 1000 this stores 1050, and the first
    // tick above that redraws.
    redrawAtTick = lastTimerTick + 50;
}

// Decides what a system exclusive message from the device is, without applying it. Messages for
// another port or channel, without the closing 0xF7, or received in a set outside program mode
// give kNone.
ProgramPanel::DeviceMessage ProgramPanel::Classify(const unsigned char* data, unsigned long length, int port,
                                                   int channel)
{
    constexpr unsigned long kAckLength = 9, kExiDump = 5672, kHd1Dump = 4239, kParameterLength = 16, kZoneLength = 33;
    VTCallback* callback = Callback();
    const Synth* info = callback ? callback->GetInfo() : nullptr;
    // The minimum of nine bytes also makes the later reads of data[7] and data[8] valid.
    if (!data || !info || length < kAckLength)
        return DeviceMessage::kNone;
    if (InSet() && !ProgramMode())
        return DeviceMessage::kNone;
    if (port != info->m_portIn || !HasHeader(data, length, channel) || data[length - 1] != 0xF7)
        return DeviceMessage::kNone;
    const unsigned char function = data[kFunctionByte];
    // The acknowledgement has to be tested before the suppression check below, or it would be
    // dropped and input would stay suppressed.
    if (length == kAckLength && function == 0x24) {
        suppressDeviceInput = false;
        return DeviceMessage::kNone;
    }
    if (suppressDeviceInput)
        return DeviceMessage::kNone;
    if (function == 0x75 && data[7] == 0x00 && (data[8] == 0x06 || data[8] == 0x03)) {
        // Either version byte: the length tells an EXi program from an HD-1 one.
        if (length == kExiDump)
            return DeviceMessage::kExiDump;
        return length == kHd1Dump ? DeviceMessage::kHd1Dump : DeviceMessage::kNone;
    }
    if (length == kNameLength && function == 0x75 && data[7] == 0x13 && data[8] == 0x00)
        return DeviceMessage::kName;
    if (length == kZoneLength && function == 0x44)
        return DeviceMessage::kZoneIdentifier;
    return length == kParameterLength && function == 0x43 ? DeviceMessage::kParameter : DeviceMessage::kNone;
}

// Keeps the tick for FollowShortMessage's delay, refreshes the bank reference if it is marked, and
// does the redraw when due. A redrawAtTick of 0 means none is waiting.
void ProgramPanel::OnTimer(unsigned long tick)
{
    lastTimerTick = static_cast<uint32_t>(tick);
    UpdateBankReference();
    if (redrawAtTick && redrawAtTick < tick) {
        VTCallback* callback = Callback();
        if (TVTEdit* window = callback ? callback->GetWnd() : nullptr)
            window->Invalidate(true);
        redrawAtTick = 0;
    }
}

int ProgramPanel::OnEvent(int event, long* a, long*, long*)
{
    // The host hands the event's values in the pointers themselves: a is the command.
    if (event == 2 && (reinterpret_cast<uintptr_t>(a) & 0xFFFF) == 33572) {
        bankReferenceDirty = true;
        UpdateBankReference();
    }
    return 0;
}

// Writes the bank and number of the edited program into the editor's reference control, but only
// after something has marked it as changed.
void ProgramPanel::UpdateBankReference()
{
    if (!bankReferenceDirty)
        return;
    // Cleared before the checks, so a refresh that finds no control or document is not repeated on
    // every tick.
    bankReferenceDirty = false;
    VTCallback* callback = Callback();
    const int control = BankReferenceControl();
    VTControl* shown = control ? Control(control) : nullptr;
    if (!shown || !callback || !callback->GetEditDoc())
        return;
    auto* file = reinterpret_cast<DataFile*>(EditorMessage(kEditorSourceFile, 0, 0));
    const int n = static_cast<int>(EditorMessage(kEditorPatchNumber, 0, 0));
    const int id = file && file->m_pShdr ? file->m_pShdr->m_instrumentId : 0;
    char text[32] = "";
    // No source file, or the program editor itself as the source, means the program belongs to no
    // bank.
    if (id == 0 || id == kProgramEditor)
        std::snprintf(text, sizeof text, "Buffer");
    else if (dataVersion == 2 || dataVersion == 3) {
        // Lettered banks count from 0 while GM and the g banks count from 1: number 7 shows as "C
        // 007" for id 9905 but as "g(1) 008" for id 9924. Other data versions leave the text
        // empty.
        if (id >= 9903 && id <= 9922)
            std::snprintf(text, sizeof text, "%c %.3d", 'A' + id - 9903, n);
        else if (id >= 10435 && id <= 10454)
            std::snprintf(text, sizeof text, "%c %.3d", 'a' + id - 10435, n);
        else if (id == 9923)
            std::snprintf(text, sizeof text, "GM %.3d", n + 1);
        else if (id >= 9924 && id <= 9932)
            std::snprintf(text, sizeof text, "g(%d) %.3d", id - 9923, n + 1);
        else if (id == 9933)
            std::snprintf(text, sizeof text, "g(d) %.3d", n + 1);
    }
    shown->SetText(text);
}

// Sends the name of the edited program in the form that Classify recognises as kName, and goes
// through the acknowledged route.
void ProgramPanel::SendName()
{
    VTCallback* callback = Callback();
    const Synth* info = callback ? callback->GetInfo() : nullptr;
    if (!info || !m_pAccess)
        return;
    // Starts zeroed, so bytes that neither the header nor a character fills go out as 0.
    // Characters are cut to seven bits because a data byte inside a system exclusive message may
    // not have its top bit set.
    unsigned char message[kNameLength] = {};
    WriteHeader(message, info->m_channel);
    message[6] = 0x75;
    message[7] = 0x13;
    message[8] = 0x00;
    for (int i = 0; i < kNameCharacters; ++i)
        message[NameByte(i)] = static_cast<unsigned char>(m_pAccess->GetVal(i) & 0x7F);
    message[kNameLength - 1] = 0xF7;
    SendAcknowledged(m_pAccess, message, kNameLength, 1000);
}

// Applies a device change to an effect's parameter. False means the address is not one of these
// and the caller should look elsewhere; true also covers addresses that end up changing no
// control. The data must hold at least 15 bytes.
bool ProgramPanel::EffectParameterChange(const unsigned char* data, const char* activate, bool sixEntries)
{
    const int a = data[7] & 0x7F, b = data[8] & 0x7F, c = data[9] & 0x7F, d = data[10] & 0x7F, e = data[11] & 0x7F;
    if (a != 15 || b != 0 || c != 0 || !((d >= 12 && d <= 18) || d == 49))
        return false;
    EditorMessage(kEditorActivate, 0, reinterpret_cast<intptr_t>(activate));
    // Six entries a list: a larger index selects nothing.
    if (!m_pAccess || (e > 5 && (sixEntries || d == 12 || d == 13 || d == 49)))
        return true;
    // Control ids fall as the index rises: with d = 13 and e = 2 the control is 36364 - 4 = 36360.
    // Sections 14, 17 and 18 leave this at 0 and write nothing.
    int control = 0;
    if (d == 12)
        control = 36180 - e;
    else if (d == 13)
        control = 36364 - 2 * e;
    else if (d == 49)
        control = 36290 - 2 * e;
    else if (d == 15 || d == 16) {
        // For sections 15 and 16 the entry is chosen first, because one control serves all entries
        // and the value must land in the chosen one.
        CallFn(4499, 23, 0, e);
        control = d == 15 ? 36326 : 36327;
    }
    if (control) {
        m_pAccess->SetControlVal(control, Signed21(data[12], data[13], data[14]));
        if (VTControl* shown = Control(control))
            shown->Invalidate(false);
    }
    return true;
}

// Splits a parameter message into the two address words used by AddressedBy, and its value.
// Returns the first address byte.
int ProgramPanel::DeviceEditAddress(const unsigned char* data, int& value, unsigned& y, unsigned& z) const
{
    const int a = data[7] & 0x7F, b = data[8] & 0x7F, d = data[10] & 0x7F, e = data[11] & 0x7F;
    int c = data[9] & 0x7F;
    value = Signed21(data[12], data[13], data[14]);
    // This address carries the upper half of a range: c = 1 with value 5 becomes c = 0 with value
    // 133, so both halves reach the same control.
    if (a == 29 && b == 0 && c == 1 && d < 3) {
        value += 128;
        c = 0;
    }
    // Byte order must match AddressKey, which masks a block's own address the same way.
    y = static_cast<unsigned>(a | b << 8 | c << 16);
    z = static_cast<unsigned>(d | e << 8);
    return a;
}

// Puts a value from the device into a control, first passing it through the block's map if it has
// one, such as the map ConfigureBusSelect installs.
void ProgramPanel::SetFromDevice(VTControl* control, VTCommon* block, int value, bool macroBuffer)
{
    constexpr unsigned kEditorRedrawVisible = 33051;
    VTCallback* callback = Callback();
    if (!callback)
        return;
    const int shown = block->GetMapCount() > 0 ? callback->GetMappedValue(block, value, nullptr) : value;
    VTBasics* basics = Basics();
    // The block flag is raised around both the macro buffer call and SetVal. A return added
    // between here and the matching call would leave it raised.
    if (basics)
        basics->SetBlockMidi(true);
    if (macroBuffer)
        callback->MidiMacroABuf(block, 0);
    control->SetVal(shown, false, nullptr, 0, false, false, true);
    if (basics)
        basics->SetBlockMidi(false);
    // A hidden control has nothing to repaint itself, so the editor is asked to redraw what is
    // visible.
    if (control->GetHide())
        EditorMessage(kEditorRedrawVisible, 0, 0);
}

namespace {

// Packs a block's two address words into one key, y in the upper half and z in the lower, masked
// to seven bits a byte.
uint64_t AddressKey(const VTCommon* block)
{
    return static_cast<uint64_t>(static_cast<unsigned>(block->m_defaultY) & 0x7F7F7F) << 32 |
           (static_cast<unsigned>(block->m_defaultZ) & 0x7F7F);
}

}  // namespace

// Finds the controls that carry a device address, through an index built on first use. Several
// controls may share one address. The pointer returned leads into the index and is valid only
// until a later call rebuilds it.
const std::vector<ProgramPanel::Addressed>* ProgramPanel::AddressedBy(VTControlArray* controls, unsigned y, unsigned z)
{
    if (!controls)
        return nullptr;
    const uint64_t key = static_cast<uint64_t>(y) << 32 | z;
    // Each match found is checked to be still the editor's, where it was, with the same address:
    // a control the designer removed or changed has the index made again before it is touched.
    auto current = [&](const std::vector<Addressed>& found) {
        for (const Addressed& entry : found)
            if (controls->GetAt(entry.index) != entry.control || entry.control->GetNumCommon() != 1 ||
                entry.control->GetCommon(0) != entry.block || AddressKey(entry.block) != key)
                return false;
        return true;
    };
    // An unchanged number of controls lets the index be used; a changed number, or a match that
    // fails the check, falls through to the rebuild.
    if (controls->GetSize() == m_indexedSize) {
        const auto it = m_byAddress.find(key);
        if (it == m_byAddress.end())
            return nullptr;
        if (current(it->second))
            return &it->second;
    }
    m_indexedSize = controls->GetSize();
    m_byAddress.clear();
    for (int i = 0; i < controls->GetSize(); ++i) {
        VTControl* control = controls->GetAt(i);
        // Only controls with exactly one parameter block are indexed, the same condition that the
        // check above tests.
        if (!control || control->GetNumCommon() != 1)
            continue;
        VTCommon* block = control->GetCommon(0);
        if (!block || !Addressable(control, block))
            continue;
        // The array position is kept so that the check can compare the control there now with the
        // pointer stored, before following that pointer.
        m_byAddress[AddressKey(block)].push_back({control, block, i});
    }
    const auto it = m_byAddress.find(key);
    return it == m_byAddress.end() ? nullptr : &it->second;
}

}  // namespace nautilus
