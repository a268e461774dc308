// PanelGlobal's object, host access and function dispatcher.
#include "panels/hub/PanelGlobal/PanelGlobal.h"

#include <cstdio>
#include <cstring>

#include "controls/VTCommon.h"
#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/VTDoc.h"
#include "hostshim/Arrays.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/MsgBox.h"
#include "core/codec/NautilusDumps.h"
#include "panels/hub/PanelGlobal/BankBytes.h"

using namespace nautilus;

namespace {

// Messages to the set document.
constexpr unsigned kSetEditorId = 33171;
constexpr unsigned kSetSyncQuery = 33145;
constexpr unsigned kSetStartTransmit = 33163;
// The same number as kEditorState; the document it is sent to decides which meaning applies.
constexpr unsigned kSetEndTransmit = 33164;
constexpr unsigned kSetSentCount = 33119;
constexpr unsigned kSetDataFile = 33165;
constexpr unsigned kSetSynchronised = 33098;
// Indexed by selector - 59 in the dispatcher.
constexpr unsigned kSetWindowCommands[3] = {33183, 33184, 33185};
// Message to the editor document.
constexpr unsigned kEditorState = 33164;
constexpr unsigned kEditorPlugInNotice = 33215;
// Sub-codes of the set document's message record.
constexpr int kRecordGetBank = 50;
constexpr int kRecordChannel = 105;
constexpr int kRecordSend = 108;
constexpr int kRecordReceive = 109;

constexpr int kFormatByte = 2552;  // the program's format: low three bits 3 for EXi
// In the LSB | MSB << 8 form that BankSelectFor returns, this is 121 * 256: MSB 121, LSB 0.
constexpr int kHD1BankSelect = 30976;

// These texts are stored in a bank's m_dataType and compared with strcmp later, so changing one
// breaks the match with data already labelled.
const char* FormatName(bool exi) { return exi ? "EXi" : "HD-1"; }

// The kind's id list and switch list, or null.
const int16_t* IdsOfKind(int kind)
{
    return kind >= 0 && kind < 10 ? NautilusBankIDPtrs[kind] : nullptr;
}
// The switch list runs parallel to the id list, entry i of one belonging to entry i of the other,
// and -1 ends both.
const int16_t* SwitchesOfKind(int kind) { return kind >= 0 && kind < 10 ? SwPtrs[kind] : nullptr; }

// A set bit in the bitmap means undefined: patch 10 is bit 2 of byte 1. A patch the bitmap does
// not reach counts as defined.
bool PatchDefined(const DataFile* file, int patch)
{
    if (!file || !file->m_pShdr || patch < 0 || static_cast<DWORD>(patch) >= file->m_pShdr->m_patchCount)
        return false;
    if (!file->m_pBdef || static_cast<DWORD>(patch / 8) >= file->m_bdefLen)
        return true;
    return (file->m_pBdef[patch / 8] & (1 << (patch % 8))) == 0;
}

// Without a bitmap entry for the patch this does nothing, and PatchDefined goes on answering true.
void MarkUndefined(DataFile* file, int patch)
{
    if (file && file->m_pBdef && patch >= 0 && static_cast<DWORD>(patch / 8) < file->m_bdefLen)
        file->m_pBdef[patch / 8] |= static_cast<BYTE>(1 << (patch % 8));
}

}  // namespace

TV_PANEL_FACTORY(PanelGlobal)

PanelGlobal::PanelGlobal()
{
    // Switches start on, apart from 61 to 66.
    std::memset(m_switch, 1, sizeof m_switch);
    for (int i = 61; i <= 66; ++i)
        m_switch[i] = 0;
}

PanelGlobal::~PanelGlobal() = default;

// ---- host access -------------------------------------------------------------------------------

VTBasics* PanelGlobal::Basics() const
{
    VTCallback* callback = Callback();
    return callback ? callback->GetVTBasics() : nullptr;
}

bool PanelGlobal::InSet() const
{
    VTCallback* callback = Callback();
    return callback && callback->inGroup();
}

VTDoc* PanelGlobal::SetDoc() const
{
    VTCallback* callback = Callback();
    return callback && callback->inGroup() ? callback->GetGrpDoc() : nullptr;
}

// Answers 0 outside a set, which looks the same as a 0 from the document; where that matters,
// callers ask InSet first.
intptr_t PanelGlobal::SetMessage(unsigned message, uintptr_t wParam, intptr_t lParam) const
{
    VTDoc* set = SetDoc();
    return set ? set->SendMessage(static_cast<int>(message), wParam, lParam) : 0;
}

// Sends a record that lives on this stack frame, so it is valid only during the call. The document
// can answer twice: by the return value and by m_value. Outside a set, value is not written.
intptr_t PanelGlobal::SetRecord(int code, intptr_t a, intptr_t b, intptr_t c, int64_t* value) const
{
    VTDoc* set = SetDoc();
    if (!set)
        return 0;
    Message record = {};
    record.m_code = static_cast<BYTE>(code);
    record.m_args[0] = reinterpret_cast<void*>(a);
    record.m_args[1] = reinterpret_cast<void*>(b);
    record.m_args[2] = reinterpret_cast<void*>(c);
    const intptr_t answer = set->SendMessage(0x8000, 0, reinterpret_cast<intptr_t>(&record));
    if (value)
        *value = record.m_value;
    return answer;
}

intptr_t PanelGlobal::EditorMessage(unsigned message, uintptr_t wParam, intptr_t lParam) const
{
    VTCallback* callback = Callback();
    VTDoc* editor = callback ? callback->GetEditDoc() : nullptr;
    return editor ? editor->SendMessage(static_cast<int>(message), wParam, lParam) : 0;
}

// Null outside a set, because SetMessage then answers 0. The file belongs to the set document;
// nothing here frees it.
DataFile* PanelGlobal::SetDataFile(int id) const
{
    return reinterpret_cast<DataFile*>(SetMessage(kSetDataFile, static_cast<uintptr_t>(id), 0));
}

VTControl* PanelGlobal::Control(int id) const
{
    VTCallback* callback = Callback();
    return callback ? callback->GetControl(id) : nullptr;
}

// A missing control counts as hidden.
bool PanelGlobal::ControlHidden(VTControl* control) const
{
    return !control || control->GetHide() != 0;
}

void PanelGlobal::SetControl(int id, int value)
{
    if (m_pAccess)
        m_pAccess->SetControlVal(id, value);
}

int PanelGlobal::ControlValue(int id) const { return m_pAccess ? m_pAccess->GetControlVal(id) : 0; }

void PanelGlobal::EnableControl(int id, bool enable)
{
    if (VTControl* control = Control(id)) {
        control->SetDisable(!enable);
        control->Invalidate(false);
    }
}

void PanelGlobal::ShowControl(int id, bool show)
{
    if (VTControl* control = Control(id))
        control->SetHide(show ? 0 : 1);
}

void PanelGlobal::RedrawControl(VTControl* control)
{
    if (control)
        control->Invalidate(false);
}

long PanelGlobal::CallLibrary(int control, int selector, int a, int b, int c, int d) const
{
    // The call needs somewhere to report found, but it is not passed on: callers see only the
    // number.
    bool found = false;
    return m_pAccess ? m_pAccess->ExecuteFn(control, selector, a, b, c, d, &found) : 0;
}

long PanelGlobal::CallLibraryEx(int editor, int control, int selector, int a, int b, int c,
                                int d) const
{
    bool found = false;
    return m_pAccess ? m_pAccess->ExecuteFnEx(editor, control, selector, a, b, c, d, &found) : 0;
}

void PanelGlobal::Monitor(const char* text) const
{
    if (VTBasics* basics = Basics())
        basics->MonitorMsg(text);
}

const Synth* PanelGlobal::Info() const
{
    VTCallback* callback = Callback();
    return callback ? callback->GetInfo() : nullptr;
}

// ---- life ------------------------------------------------------------------------------------------

void PanelGlobal::Initialize()
{
    const Synth* info = Info();
    if (info)
        m_editorId = info->m_instrumentId;
    // A non-null info implies a callback, which is why Callback() is used unchecked below.
    if (info && m_editorId == kGlobalEditor) {
        m_osLevel = 3;
        Callback()->SetPDFHelpFile("NAUTILUS_Param_Guide_E1.pdf");
    }
    // Selector 9 runs InitEditorVars, for any editor and even when info was missing.
    Fn(9, 0, 0, 0, 0);
}

void PanelGlobal::OnWindowClose()
{
    std::memset(m_arranged, 0, sizeof m_arranged);
    m_arrangedExtra = 0;
}

// Seven banks share a byte: bank 9 is bit 2 of byte 1. A set bit means EXi. Numbers start at 1, so
// bit 0 of the first byte is unused, and a number out of range reads as false.
bool PanelGlobal::BankFormatBit(int bank) const
{
    if (bank < 1 || bank > kProgramBankCount)
        return false;
    return (m_formatBits[bank / 7] >> (bank % 7)) & 1;
}

void PanelGlobal::SetBankFormatBit(int bank, bool exi)
{
    if (bank < 1 || bank > kProgramBankCount)
        return;
    if (exi)
        m_formatBits[bank / 7] |= static_cast<uint8_t>(1 << (bank % 7));
    else
        m_formatBits[bank / 7] &= static_cast<uint8_t>(~(1 << (bank % 7)));
}

// ---- the dispatcher -----------------------------------------------------------------------------

long PanelGlobal::Fn(int selector, long a, long b, long c, long d)
{
    // The arguments change meaning with the selector: a is often an index or kind, while several
    // setters take their new value from b. Actions without a result answer 0.
    switch (selector) {
    case 0:
        InitSet();
        return 0;
    case 1:
        return m_value1;
    case 6:
        return m_value2;
    case 7:
        m_value2 = static_cast<int32_t>(b);
        return 0;
    case 8:
        ArrangeDrumTrack();
        return 0;
    case 9:
        InitEditorVars();
        return 0;
    case 11: {
        const bool disable = m_pAccess && m_pAccess->GetVar(8) == 10;
        for (int id : {500, 499, 497, 495})
            EnableControl(id, !disable);
        return 0;
    }
    case 12:
        return a >= 0 && a < static_cast<long>(sizeof m_switch) ? m_switch[a] : 0;
    case 13:
        if (a >= 0 && a < static_cast<long>(sizeof m_switch))
            m_switch[a] = static_cast<uint8_t>(b);
        return 0;
    case 14:
    case 15:
        // One path for both selectors: 14 switches the kind on, 15 off.
        SelectKind(static_cast<int>(a), selector == 14);
        return 0;
    case 16: {
        VTBasics* basics = Basics();
        const bool plugIn = basics && basics->MainEnvironment(-1) != 0;
        // Kind 8 is selected only when MainEnvironment is not 0, while selector 17 clears it in
        // either case.
        for (int kind = 0; kind <= (plugIn ? 8 : 7); ++kind)
            SelectKind(kind, true);
        // InSet has to be asked first, as the query would answer 0 outside a set as well.
        if (InSet() && SetMessage(kSetSyncQuery, static_cast<uintptr_t>(m_editorId), 0) == 0)
            SetControl(199, 1);
        SetControl(342, 1);
        return 0;
    }
    case 17:
        for (int kind = 0; kind <= 8; ++kind)
            SelectKind(kind, false);
        return 0;
    case 18:
        ReceiveKind(static_cast<int>(a));
        return 0;
    case 19:
        SendKind(static_cast<int>(a));
        return 0;
    case 20:
        for (int kind = 0; kind <= 8; ++kind)
            ReceiveKind(kind);
        return 0;
    case 21:
        BulkSend();
        return 0;
    case 22:
        ResetSwitchesFromSet();
        return 0;
    case 23:
        TestBankIntegrity(static_cast<int>(d));
        return 0;
    case 24:
        InitEditorMode(static_cast<int>(a));
        return 0;
    case 25:
        // Selectors 25 and 26 convert between 255 and -1 for "none of the values"; other
        // non-negative numbers pass unchanged.
        return b == 255 ? -1 : b;
    case 26:
        return b < 0 ? 255 : b;
    case 27:
        m_ignoreModeMessages = b != 0;
        return 0;
    case 28:
        SetUpAfterLoad();
        return 0;
    case 29:
        InitLoadNames();
        return 0;
    case 30:
        if (InSet()) {
            // InSet has already shown that there is a callback.
            const DataFile* own = Callback()->GetDataFile();
            if (own && own->m_pXtra)
                SetRecord(kRecordChannel, ControlValue(209), 0,
                          reinterpret_cast<intptr_t>(own->m_pXtra->m_instrumentName));
        }
        return 0;
    case 31:
        ShowControl(284, false);
        return 0;
    case 36: {
        VTBasics* basics = Basics();
        if (basics && basics->MainProgramType(-1) == 5)
            ShowControl(185, false);
        return 0;
    }
    case 53:
        return m_pAccess ? m_pAccess->ExecuteMacroWXYZ(0, static_cast<int>(a), static_cast<int>(b),
                                                       static_cast<int>(c), static_cast<int>(d))
                         : 0;
    // The six user values and the twelve-entry table answer 0 outside their range.
    case 54:
        return a >= 0 && a < 6 ? m_userValues[a] : 0;
    case 55:
        if (a >= 0 && a < 6)
            m_userValues[a] = static_cast<int32_t>(b);
        return 0;
    case 56:
        return BankFormatChange(static_cast<int>(b));
    case 58:
        return m_osLevel;
    case 59:
    case 60:
    case 61:
        SetMessage(kSetWindowCommands[selector - 59], 0, 0);
        return 0;
    case 63:
        DisableTransferButtons(a);
        return 0;
    case 64: {
        // Read and cleared in one go, so a notice is reported once.
        const long notice = m_modeChangeNotice;
        m_modeChangeNotice = 0;
        return notice;
    }
    case 65:
        OpenNautilusPCG();
        return 0;
    case 66:
        HideIfProgramType8();
        return 0;
    case 67: {
        static const int kPages[8] = {753, 759, 770, 777, 779, 781, 783, 785};
        if (a >= 0 && a < 8 && Callback())
            Callback()->OpenHelpFileAtPage("NAUTILUS_Param_Guide_E1.pdf", 12 + kPages[a]);
        return 0;
    }
    case 68:
        CreateNautilusPCG();
        return 0;
    case 69:
        return BankSelectForSet(static_cast<int>(b), static_cast<int>(c));
    case 70:
    case 71:
        return TestDuplicate(selector == 71, b);
    case 72:
        return BankSelectFor(static_cast<int>(a), static_cast<int>(b), static_cast<int>(c));
    case 73: {
        VTBasics* basics = Basics();
        if (!basics || (basics->MainEnvironment(-1) == 0 && basics->MainProgramType(-1) == 5))
            return 0;
        const DataFile* own = Callback() ? Callback()->GetDataFile() : nullptr;
        // A byte of 4 means no call is made; any other value is passed on to the navigation
        // control.
        if (own && own->m_pXtra && own->m_pXtra->m_unused89[0] != 4)
            CallLibrary(kNavigationControl, 4, 0, own->m_pXtra->m_unused89[0], 0, 0);
        return 0;
    }
    case 74:
        if (EditorMessage(kEditorState, 0, 0) == 7)
            m_modeRestoreDone = 0;
        return 0;
    case 75:
        for (int editor : {9887, 9902, 9934})
            CallLibraryEx(editor, 4499, 60, 0, 0, 0, 0);
        return 0;
    case 76:
        ConfigQuickAccess();
        return 0;
    case 77:
    case 78: {
        // Blocks of 48 values, chosen by control 369: a = 3 with the control at 2 gives 20682 + 3
        // + 96 = 20781.
        const int offset = 20682 + static_cast<int>(a) + 48 * ControlValue(369);
        if (!m_pAccess)
            return 0;
        if (selector == 77)
            return m_pAccess->GetVal(offset);
        m_pAccess->SetVal(offset, static_cast<int>(b));
        return 0;
    }
    case 79:
        if (m_pAccess)
            for (int i = 20683; i <= 20688; ++i)
                m_pAccess->SetVal(static_cast<int>(a) + i, 0);
        return 0;
    case 80:
        // Parameters come in groups of eight, and only places 4 and 5 of a group matter here: a =
        // 13 is place 5 of group 1.
        if (a % 8 == 4 || a % 8 == 5)
            ConfigPageJump(static_cast<int>(a / 8), static_cast<int>(d));
        return 0;
    case 81:
        SendQuickAccess(static_cast<int>(a), static_cast<int>(b));
        return 0;
    case 82:
        UpdateQuickAccessAction(static_cast<int>(a), static_cast<int>(b));
        return 0;
    case 83:
        return m_pAccess ? m_pAccess->GetVal(static_cast<int>(a)) : 0;
    case 84:
        if (m_pAccess) {
            m_pAccess->SetVal(static_cast<int>(a), static_cast<int>(b));
            // Unlike selector 78, this write also sets variable 21.
            m_pAccess->SetVar(21, 1);
        }
        return 0;
    case 85:
        m_tableIndex = static_cast<int32_t>(b);
        return 0;
    case 86:
        return m_tableIndex;
    case 87: {
        static const int kTable[12] = {2, 7, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        // Indexes 0, 1 and 2 give 2, 7 and 12. The index is stored unchecked by selector 85, so
        // the range is tested here.
        return m_tableIndex >= 0 && m_tableIndex < 12 ? kTable[m_tableIndex] : 0;
    }
    case 88:
        BusSelectDependents();
        return 0;
    default:
        // 2 has no action; unknown selectors answer 0.
        return 0;
    }
}

// ---- set initialisation and editor variables ----------------------------------------------------

void PanelGlobal::InitSet()
{
    // Runs once. Outside a set the flag stays clear, so a later call inside one still does the
    // work.
    if (m_setInitialised || !InSet())
        return;
    m_setInitialised = 1;
    for (int id : {kNavigationControl, 12, 255})
        if (VTControl* control = Control(id)) {
            control->SetDrawSelectFrame(false);
            control->SetBlockWindowActivate(true);
        }
    SetMessage(kSetEditorId, static_cast<uintptr_t>(m_editorId), 12);
}

void PanelGlobal::InitEditorVars()
{
    if (!m_pAccess || !Callback())
        return;
    // Three id bytes in one number, the first one highest: 1, 2, 3 become 0x010203.
    m_pAccess->SetVar(999, m_deviceId[0] << 16 | m_deviceId[1] << 8 | m_deviceId[2]);
    m_pAccess->SetInPlaceEditing(1);
    VTBasics* basics = Basics();
    if (basics && basics->MainEnvironment(-1) != 0)
        EditorMessage(kEditorPlugInNotice, 0, 0);
}

void PanelGlobal::ArrangeDrumTrack()
{
    VTCallback* callback = Callback();
    if (!callback || !InSet())
        return;
    callback->GrpMove(9968, 9, 50);
    callback->GrpSize(9968, 737, 503);
    callback->GrpToFront(9968);
    callback->GrpShow(9968);
    callback->GrpSelect(9968);
}

void PanelGlobal::HideIfProgramType8()
{
    VTBasics* basics = Basics();
    if (!basics || basics->MainProgramType(-1) != 8)
        return;
    for (int id : {554, 220, 320, 219, 575, 236, 222, 221, 218})
        ShowControl(id, false);
}

// ---- bank switches ------------------------------------------------------------------------------

void PanelGlobal::SelectKind(int kind, bool select)
{
    const int16_t* switches = SwitchesOfKind(kind);
    // Kinds 3, 6 and 7 are left alone, both when selecting and when clearing.
    if (!switches || kind == 3 || kind == 6 || kind == 7)
        return;
    for (int i = 0; switches[i] != -1; ++i) {
        VTControl* control = Control(switches[i]);
        // A hidden switch cannot be turned on this way, but it can be turned off, so clearing also
        // reaches switches hidden after they were set.
        if (!control || (select && control->GetHide() != 0))
            continue;
        VTCommon* block = control->GetCommon(-1);
        // m_retrieveOffset serves as the index into m_switch; the test keeps a control bound
        // elsewhere from writing outside the array.
        if (!block || block->m_retrieveOffset >= sizeof m_switch)
            continue;
        m_switch[block->m_retrieveOffset] = select ? 1 : 0;
        RedrawControl(control);
    }
}

void PanelGlobal::ReceiveKind(int kind)
{
    const int16_t* ids = IdsOfKind(kind);
    const int16_t* switches = SwitchesOfKind(kind);
    if (!ids || !switches || kind == 3)
        return;
    // Walks both lists in step and stops at whichever ends first.
    for (int i = 0; switches[i] != -1 && ids[i] != -1; ++i) {
        VTControl* control = Control(switches[i]);
        VTCommon* block = control ? control->GetCommon(-1) : nullptr;
        if (!block || block->m_retrieveOffset >= sizeof m_switch || !m_switch[block->m_retrieveOffset])
            continue;
        SetRecord(kRecordReceive, 0, 0, ids[i]);
        // Bank 10001 brings 10002 with it, under the one switch.
        if (ids[i] == 10001)
            SetRecord(kRecordReceive, 0, 0, 10002);
        // Turned off once requested, so running the kind again does not repeat the request.
        m_switch[block->m_retrieveOffset] = 0;
        RedrawControl(control);
    }
}

void PanelGlobal::SendKind(int kind)
{
    const int16_t* ids = IdsOfKind(kind);
    const int16_t* switches = SwitchesOfKind(kind);
    if (!ids || !switches || kind == 3)
        return;
    // A single send opens and closes its own transmission and starts the count afresh. During a
    // bulk send BulkSend does both, and the count must run on across kinds.
    if (!m_bulkTransfer) {
        m_transferTotal = 0;
        SetMessage(kSetStartTransmit, 0, 0);
    }
    for (int i = 0; switches[i] != -1 && ids[i] != -1; ++i) {
        VTControl* control = Control(switches[i]);
        VTCommon* block = control ? control->GetCommon(-1) : nullptr;
        if (!block || block->m_retrieveOffset >= sizeof m_switch || !m_switch[block->m_retrieveOffset])
            continue;
        if (block->m_retrieveOffset == 1 && i != 0 && i != 6)
            TestBankIntegrity(ids[i]);
        // The dumps are addressed before the send request goes out.
        layout::AddressDumps(SetDataFile(ids[i]));
        SetRecord(kRecordSend, 0, 0, ids[i]);
        const intptr_t sent = SetMessage(kSetSentCount, static_cast<uintptr_t>(ids[i]), 0);
        // Only positive counts are added; a 0 or negative answer leaves the total as it was.
        if (sent > 0)
            m_transferTotal += static_cast<int32_t>(sent);
        m_switch[block->m_retrieveOffset] = 0;
        RedrawControl(control);
    }
    if (!m_bulkTransfer)
        SetMessage(kSetEndTransmit, static_cast<uintptr_t>(m_transferTotal), 0);
}

void PanelGlobal::BulkSend()
{
    // The flag must be up before the first SendKind, or each kind would open its own transmission
    // and reset the total. It comes down before the closing message, which carries the sum of the
    // kinds sent.
    m_bulkTransfer = 1;
    m_transferTotal = 0;
    SetMessage(kSetStartTransmit, 0, 0);
    for (int kind = 0; kind <= 8; ++kind)
        SendKind(kind);
    m_bulkTransfer = 0;
    SetMessage(kSetEndTransmit, static_cast<uintptr_t>(m_transferTotal), 0);
}

namespace {

// The switch control of a driver id: the kind's switch at the id's position, or 0.
int DriverIDToSwitchID(int driver)
{
    // Only these six kinds are searched, and the first match wins. The switch list must be at
    // least as long as the id list, since only the latter's end is looked for.
    for (int kind : {0, 1, 2, 4, 5, 8}) {
        const int16_t* ids = NautilusBankIDPtrs[kind];
        for (int i = 0; ids[i] != -1; ++i)
            if (ids[i] == driver)
                return SwPtrs[kind][i];
    }
    return 0;
}

}  // namespace

void PanelGlobal::ResetSwitchesFromSet()
{
    if (!InSet())
        return;
    for (int i = 0; PanelGlobalIDs[i] != -1; ++i) {
        const int id = DriverIDToSwitchID(PanelGlobalIDs[i]);
        if (id == 0)
            continue;
        const DataFile* file = SetDataFile(PanelGlobalIDs[i]);
        // On when the set's file for this bank has m_notDefined set; a missing file or missing
        // extra data switches it off.
        SetControl(id, file && file->m_pXtra && file->m_pXtra->m_notDefined ? 1 : 0);
    }
    SetControl(342, 1);
    if (m_pAccess)
        m_pAccess->ExecuteMacro(45);
}

// ---- program bank formats -------------------------------------------------------------------------

void PanelGlobal::TestBankIntegrity(int bankId)
{
    // Brings the programs of a bank to one format. The first defined program decides; later ones
    // that differ get the format bits changed and are marked undefined. Banks that are not program
    // banks are left as they are.
    if (!InSet() || ProgramBankNumber(bankId) == 0)
        return;
    auto* file = reinterpret_cast<DataFile*>(SetRecord(kRecordGetBank, bankId, 0, 0));
    if (!file || !file->m_pShdr || !m_pAccess)
        return;
    int first = -1;
    for (int p = 0; p < 128 && first < 0; ++p)
        if (PatchDefined(file, p))
            first = p;
    // A bank without a defined program has no format to go by, and its label stays unchanged.
    if (first < 0)
        return;
    const bool exi = (m_pAccess->GetBankValEx(bankId, first, kFormatByte) & 7) == 3;
    // ProgramBankTypeForDF and GetBankSelectForDF go by this label, so it must follow the data.
    std::snprintf(file->m_pShdr->m_dataType, sizeof file->m_pShdr->m_dataType, "%s",
                  FormatName(exi));
    // Program 0 needs no test: it is either the one that set the format or undefined.
    for (int p = 1; p < 128; ++p) {
        if (!PatchDefined(file, p))
            continue;
        const int value = m_pAccess->GetBankValEx(bankId, p, kFormatByte);
        if (((value & 7) == 3) != exi) {
            // Only the low three bits change: in an EXi bank 0x40 becomes 0x43, in an HD-1 bank
            // 0x43 becomes 0x40.
            m_pAccess->SetBankValEx(bankId, p, kFormatByte, (value & ~7) | (exi ? 3 : 0));
            MarkUndefined(file, p);
        }
    }
}

// False means HD-1, but also an id that is not a program bank.
bool PanelGlobal::ProgramBankTypeForID(int id) const
{
    const int bank = ProgramBankNumber(id);
    return bank != 0 && BankFormatBit(bank);
}

// Despite its name, this tells whether the file's label agrees with the format noted for its bank;
// it does not tell which format that is.
bool PanelGlobal::ProgramBankTypeForDF(DataFile* file) const
{
    if (!file || !file->m_pShdr)
        return false;
    const bool exi = ProgramBankTypeForID(file->m_pShdr->m_instrumentId);
    return std::strcmp(file->m_pShdr->m_dataType, FormatName(exi)) == 0;
}

int PanelGlobal::GetBankSelectForDF(DataFile* file) const
{
    // Anything not labelled HD-1, a missing file included, is treated as EXi.
    const bool hd1 = file && file->m_pShdr && std::strcmp(file->m_pShdr->m_dataType, "HD-1") == 0;
    for (int n = 1; n <= 20; ++n)
        if (BankFormatBit(n) == !hd1)
            return n <= 7 ? n - 1 : n;
    return hd1 ? 14336 : 0;
}

long PanelGlobal::BankSelectFor(int format, int bankId, int fallback) const
{
    if (!m_formatsKnown)
        return format == 0 ? kHD1BankSelect : 0;
    // The bank already has the wanted format (0 for HD-1, 1 for EXi), so the caller's own value
    // stands.
    if (bankId != 0 && ProgramBankNumber(bankId) != 0 && ProgramBankTypeForID(bankId) == (format == 1))
        return fallback;
    if (format == 0)
        return kHD1BankSelect;
    for (int n = 1; n <= 20; ++n) {
        if (!BankFormatBit(n))
            continue;
        const DataFile* file = SetDataFile(ProgramBankId(n));
        // Only the first EXi bank is considered; if its file is missing, the later ones are not
        // tried.
        if (!file || !file->m_pShdr)
            return 0;
        // LSB 5 and MSB 2 give 5 + 512 = 517. The casts keep a byte of 128 or more from turning
        // negative.
        return static_cast<uint8_t>(file->m_pShdr->m_bankSelectLsb) |
               static_cast<uint8_t>(file->m_pShdr->m_bankSelectMsb) << 8;
    }
    return 0;
}

long PanelGlobal::BankSelectForSet(int bankId, int fallback)
{
    if (!InSet())
        return 0;
    // While the formats are unknown, or when the set answers other than 0, no comparison is made
    // and the caller's value is returned.
    if (!m_formatsKnown || SetMessage(kSetSynchronised, 0, 0) != 0)
        return fallback;
    DataFile* file = SetDataFile(bankId);
    if (!file)
        return 0;
    if (ProgramBankTypeForDF(file))
        return fallback;
    return GetBankSelectForDF(file);
}

// Answers 0 when there is nothing to change or the change was made, 2 when the formats are
// unknown, 3 outside a set, 4 without bank data and 5 when the user declines.
long PanelGlobal::BankFormatChange(int bank)
{
    if (!m_formatsKnown)
        return 2;
    if (!InSet())
        return 3;
    if (bank == 0)
        return 0;
    if (bank < 1 || bank > kProgramBankCount || !m_pAccess)
        return 0;
    const int id = ProgramBankId(bank);
    // Program 0 stands for the whole bank here; the other programs are only examined after the
    // user agrees.
    const bool dataExi = (m_pAccess->GetBankValEx(id, 0, kFormatByte) & 7) == 3;
    if (dataExi == BankFormatBit(bank))
        return 0;
    DataFile* file = SetDataFile(id);
    if (!file)
        return 4;
    char text[512];
    std::snprintf(text, sizeof text,
                  "The current format of %s is %s.\n\nIn order to transmit the bank, the format "
                  "must be changed from %s to %s.\n\nPlease confirm the format change.",
                  file->m_pShdr ? file->m_pShdr->m_model : "", FormatName(dataExi),
                  FormatName(!dataExi), FormatName(dataExi));
    if (MessageBox(nullptr, text, "Bank Format Change", MB_YESNO) == IDYES) {
        // The programs are brought to one format before the change is requested.
        TestBankIntegrity(id);
        // Banks 1 to 6 become 0 to 5, and from bank 7 on the numbering continues at 64: bank 7
        // gives 7 + 57 = 64.
        m_pAccess->ExecuteMacroWXYZ(41, bank <= 6 ? bank - 1 : bank + 57, dataExi ? 1 : 0, 0, 0);
        // Noting the new format makes the next call for this bank return early, without asking
        // again.
        SetBankFormatBit(bank, dataExi);
        return 0;
    }
    // Declining also raises the shared cancel flag, besides the answer 5.
    if (VTBasics* basics = Basics())
        basics->m_cancelTransfer = true;
    return 5;
}
