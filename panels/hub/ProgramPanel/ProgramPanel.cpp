// The program-editor libraries' shared host access, program banks, enabling rules, device
// program changes, bank reference, program name and edit-address index.
#include "panels/hub/ProgramPanel/ProgramPanel.h"

#include <algorithm>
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

const uint16_t NautilusProgramBankIDs[kProgramBankCount] = {
    9903,  9904,  9905,  9906,  9907,  9908,  9909,  9910,  9911,  9912,  9913,  9914,  9915,
    9916,  9917,  9918,  9919,  9920,  9921,  9922,  10435, 10436, 10437, 10438, 10439, 10440,
    10441, 10442, 10443, 10444, 10445, 10446, 10447, 10448, 10449, 10450, 10451, 10452, 10453,
    10454, 9923,  9924,  9925,  9926,  9927,  9928,  9929,  9930,  9931,  9932,  9933};

int BankForBankSelect(int msb, int lsb)
{
    if (msb == 0) {
        if (lsb >= 0 && lsb <= 5)
            return 9903 + lsb;
        if (lsb >= 8 && lsb <= 21)
            return 9909 + lsb - 8;
        if (lsb >= 22 && lsb <= 41)
            return 10435 + lsb - 22;
        return 0;
    }
    if (msb == 121)
        return lsb >= 0 && lsb <= 9 ? 9923 + lsb : 0;
    return msb == 120 ? 9933 : 0;
}

namespace {

constexpr unsigned kSetVariable = 33114;
constexpr unsigned kSetSetVariable = 33115;
constexpr unsigned kSetSynchronised = 33098;
constexpr unsigned kSetDocumentOf = 33197;
constexpr unsigned kDocumentFocus = 33199;
constexpr unsigned kEditorPatchNumber = 33011;
constexpr unsigned kEditorSourceFile = 33118;
constexpr unsigned kBankOpenProgram = 33025;
constexpr unsigned kMainEditorFile = 33065;
constexpr int kFormatParameter = 2552;
constexpr unsigned kEditorImport = 33107;
constexpr unsigned kEditorNewTemplate = 33173;
constexpr int kSetRecordDataFile = 50;
// The templates of the two engines' programs, in the module's folder.
constexpr const char* kHD1Template = "Nautilus/Program HD-1.klt";
constexpr const char* kExiTemplate = "Nautilus/Program.klt";

// Inserts 1 to 11: chain switch, and output (inserts 1 to 10).
const int kChainControls[11] = {4208, 4210, 4211, 4212, 4213, 4214, 4215, 4216, 4218, 4219, 4220};
const int kOutputControls[10] = {4239, 4240, 4241, 4242, 4243, 4244, 4245, 4246, 4247, 4248};

}  // namespace

// ---- host access ---------------------------------------------------------------------------------

VTBasics* ProgramPanel::Basics() const
{
    VTCallback* callback = Callback();
    return callback ? callback->GetVTBasics() : nullptr;
}

bool ProgramPanel::InSet() const
{
    VTCallback* callback = Callback();
    return callback && callback->inGroup();
}

VTDoc* ProgramPanel::SetDoc() const { return InSet() ? Callback()->GetGrpDoc() : nullptr; }

intptr_t ProgramPanel::SetMessage(unsigned message, uintptr_t wParam, intptr_t lParam) const
{
    VTDoc* set = SetDoc();
    return set ? set->SendMessage(static_cast<int>(message), wParam, lParam) : 0;
}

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

long ProgramPanel::CallFn(int control, int selector, int a, int b, int c, int d) const
{
    bool found = false;
    return m_pAccess ? m_pAccess->ExecuteFn(control, selector, a, b, c, d, &found) : 0;
}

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
    for (int i = 0; list[i] != -1 && (count <= 0 || i < count); ++i)
        Disable(list[i], disable);
}

void ProgramPanel::LFOEnable(int wave, int a, int b)
{
    const int w = ControlValue(wave);
    Disable(a, w > 11);
    Disable(b, w == 2 || w == 14);
}

void ProgramPanel::KeyboardTrackEnable(int a, int b, int c, int d, int e, int f, int g)
{
    const int vb = ControlValue(b), vc = ControlValue(c);
    Disable(a, vb == -100 || vb == 100);
    Disable(d, vc == -100 || vc == 100);
    VTControl* first = Control(e);
    VTControl* second = Control(f);
    VTControl* third = Control(g);
    if (!first || !second || !third || !first->GetCommon(-1) || !second->GetCommon(-1) || !third->GetCommon(-1))
        return;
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

void ProgramPanel::SetLayerTo(int layer)
{
    constexpr unsigned kEditorOverrideLayer = 33110;
    EditorMessage(kEditorOverrideLayer, static_cast<uintptr_t>(layer), 0);
}

void ProgramPanel::SelectorPage(const SelectorPageRow& row)
{
    VTControl* selector = Control(row.selector);
    if (selector && selector->GetHide())
        return;
    for (int layer = row.base; layer <= row.base + 6; ++layer)
        HideLayer(layer);
    const int value = ControlValue(row.selector);
    ShowLayer(row.base + value);
    if (value != 6)
        return;
    for (int i = 0; i < 2; ++i) {
        const int mode = ControlValue(row.mode[i]);
        Disable(row.pair[i][0], mode != 0);
        Disable(row.pair[i][1], mode != 1);
    }
}

void ProgramPanel::ConfigureBusSelect(int id)
{
    VTControl* control = Control(id);
    VTCommon* block = control ? control->GetCommon(-1) : nullptr;
    if (!block)
        return;
    control->SetMax(19, -1);
    CDWordArray map;
    for (int value = 0; value <= 16; ++value)
        map.Add(static_cast<DWORD>(value));
    for (int value : {21, 22, 25})
        map.Add(static_cast<DWORD>(value));
    block->SetMap(map);
    if (m_pAccess)
        m_pAccess->SetNumStrings(id, 49);
}

int ProgramPanel::InsertChainEnd(int v) const
{
    int k = v - 1;
    while (k >= 0 && k <= 10 && ControlValue(kChainControls[k]) != 0) {
        if (k >= 10)
            break;
        const int next = ControlValue(kOutputControls[k]) - 1;
        // An output outside the inserts ends the chain where it is.
        if (next <= k || next > 11)
            break;
        k = next;
    }
    return k;
}

void ProgramPanel::LoadEffects(int textList)
{
    if (effectsLoaded)
        return;
    effectsLoaded = true;
    VTCallback* callback = Callback();
    TVTEdit* window = callback ? callback->GetWnd() : nullptr;
    if (window)
        window->ShowWindow(0);
    const int effect[5] = {textList, 1, 86, 38, 0};
    EditorMessage(kEditorImport, 0, reinterpret_cast<intptr_t>(effect));
    Macro(137);
    Macro(20);
    if (window) {
        window->ShowWindow(5);
        window->UpdateWindow();
    }
}

bool ProgramPanel::SwitchEditorTemplate(bool toExi)
{
    VTCallback* callback = Callback();
    Synth* info = callback ? callback->GetInfo() : nullptr;
    if (!info || info->m_instrumentId != kProgramEditor)
        return false;
    const bool exi = ExiProgram();
    std::memset(info->m_dataType, 0, sizeof info->m_dataType);
    std::strcpy(info->m_dataType, exi ? "EXi" : "HD-1");
    if (exi != toExi)
        return false;
    EditorMessage(kEditorNewTemplate, 0, reinterpret_cast<intptr_t>(toExi ? kExiTemplate : kHD1Template));
    if (VTDoc* set = SetDoc()) {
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

// ---- program banks ---------------------------------------------------------------------------------

// The set's current program bank; a value outside the table is not taken.
long ProgramPanel::BankIndexFromSet()
{
    if (!InSet())
        return 0;
    const long index = static_cast<long>(SetMessage(kSetVariable, 0, 0));
    if (index >= 0 && index < kProgramBankCount)
        currentBankIndex = static_cast<int32_t>(index);
    return currentBankIndex;
}

void ProgramPanel::SelectBankIndex(long b, int titleControl)
{
    VTCallback* callback = Callback();
    if (!SetDoc() || !callback)
        return;
    const long index = static_cast<long>(SetMessage(kSetVariable, 0, 0));
    if (index >= 0 && index < kProgramBankCount)
        currentBankIndex = static_cast<int32_t>(index);
    callback->GrpHide(NautilusProgramBankIDs[currentBankIndex]);
    if (b >= 0 && b < kProgramBankCount) {
        currentBankIndex = static_cast<int32_t>(b);
        SetMessage(kSetSetVariable, 0, b);
    }
    ShowBank(titleControl);
}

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
        const char letter = static_cast<char>(index < 20 ? 'A' + index : 'a' + index - 20);
        char format[16] = "";
        DataFile* file = m_pAccess ? m_pAccess->GetDataFileForID(bank) : nullptr;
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

long ProgramPanel::ProgramChangeWithBank()
{
    VTCallback* callback = Callback();
    if (!InSet() || !callback)
        return 0;
    const int p = static_cast<int>(EditorMessage(kEditorPatchNumber, 0, 0));
    auto* source = reinterpret_cast<DataFile*>(EditorMessage(kEditorSourceFile, 0, 0));
    const Synth* header = source ? source->m_pShdr : nullptr;
    if (SetMessage(kSetSynchronised, 0, 0) == 0) {
        const Synth* info = callback->GetInfo();
        if (VTBasics* basics = Basics())
            basics->CreateDelayEvent(info ? info->m_portOut : 0, 50);
        const bool exi = ExiProgram();
        int type = 0, bankBytes = 0;
        if (header && header->m_bankSelect1) {
            type = header->m_instrumentId;
            bankBytes = (static_cast<uint8_t>(header->m_bankSelectLsb)) | static_cast<uint8_t>(header->m_bankSelectMsb) << 8;
        }
        bool found = false;
        const int answer = m_pAccess ? m_pAccess->ExecuteFnEx(globalEditorId, 11, 72, exi ? 1 : 0, type, bankBytes, 0, &found) : 0;
        MacroWXYZ(9, 0, answer >> 8 & 0x7F, answer & 0x7F, p < 0 ? 0 : p);
        return 1;
    }
    if (header && p >= 0 && header->m_bankSelect1) {
        MacroWXYZ(9, 0, static_cast<uint8_t>(header->m_bankSelectMsb), static_cast<uint8_t>(header->m_bankSelectLsb), p);
        return 1;
    }
    return 0;
}

// ---- device input ------------------------------------------------------------------------------------

void ProgramPanel::FollowShortMessage(unsigned long message, int port, bool closeDialogs)
{
    VTCallback* callback = Callback();
    const Synth* info = callback ? callback->GetInfo() : nullptr;
    if (suppressDeviceInput || !info || !InSet() || !ProgramMode())
        return;
    const int status = static_cast<int>(message & 0xFF);
    if (status >= 0xF0 || port != info->m_portIn || (status & 0x0F) != (info->m_channel & 0x0F))
        return;
    const int data1 = static_cast<int>(message >> 8 & 0x7F), data2 = static_cast<int>(message >> 16 & 0x7F);
    if ((status & 0xF0) == 0xB0) {
        if (data1 == 32)
            bankSelectLsb = static_cast<uint8_t>(data2);
        else if (data1 == 0)
            bankSelectMsb = static_cast<uint8_t>(data2);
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
    if (source && source->m_pShdr && source->m_pShdr->m_instrumentId == bank && Var(48) == midiProgram)
        return;
    auto* document = reinterpret_cast<VTDoc*>(SetMessage(kSetDocumentOf, static_cast<uintptr_t>(bank), 0));
    if (!document)
        return;
    BeforeProgramOpens();
    const intptr_t synchronised = SetMessage(kSetSynchronised, 0, 0);
    document->SendMessage(static_cast<int>(kBankOpenProgram), midiProgram, synchronised == 0 ? 1 : 0);
    UpdateBankReference();
    if (CWnd* main = basics ? basics->GetMDIFrame() : nullptr)
        main->SendMessage(kMainEditorFile, 0, reinterpret_cast<LPARAM>(callback->GetDataFile()));
    redrawAtTick = lastTimerTick + 50;
}

void ProgramPanel::UpdateBankReference()
{
    if (!bankReferenceDirty)
        return;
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
    if (id == 0 || id == kProgramEditor)
        std::snprintf(text, sizeof text, "Buffer");
    else if (dataVersion == 2 || dataVersion == 3) {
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

void ProgramPanel::SendName()
{
    VTCallback* callback = Callback();
    const Synth* info = callback ? callback->GetInfo() : nullptr;
    if (!info || !m_pAccess)
        return;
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

const std::vector<ProgramPanel::Addressed>* ProgramPanel::AddressedBy(VTControlArray* controls, unsigned y, unsigned z)
{
    if (!controls)
        return nullptr;
    const bool same = controls->size() == m_indexedControls.size() &&
                      std::equal(controls->begin(), controls->end(), m_indexedControls.begin());
    if (!same) {
        m_indexedControls.assign(controls->begin(), controls->end());
        m_byAddress.clear();
        for (int i = 0; i < controls->GetSize(); ++i) {
            VTControl* control = controls->GetAt(i);
            if (!control || control->GetNumCommon() != 1)
                continue;
            VTCommon* block = control->GetCommon(0);
            if (!block || !Addressable(control, block))
                continue;
            const uint64_t key = static_cast<uint64_t>(static_cast<unsigned>(block->m_defaultY) & 0x7F7F7F) << 32 |
                                 (static_cast<unsigned>(block->m_defaultZ) & 0x7F7F);
            m_byAddress[key].push_back({control, block});
        }
    }
    const auto it = m_byAddress.find(static_cast<uint64_t>(y) << 32 | z);
    return it == m_byAddress.end() ? nullptr : &it->second;
}

}  // namespace nautilus
