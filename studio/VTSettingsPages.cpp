// The pages of the settings sheet: device settings (MIDI, patch bay), texts (info, properties),
// per-driver MIDI channels and patches, and the device instance. Each writes into its subject
// only from OnApply, which the sheet calls for pages flagged as modified.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include "core/DataFile.h"
#include "core/TVTKey.h"
#include "core/VTBasics.h"
#include "core/VTDrvList.h"
#include "core/codec/PatchNames.h"
#include "studio/SettingsRules.h"
#include "studio/StudioSupport.h"
#include "studio/VTSettingsSheet.h"
#include "studio/VTStudioDoc.h"

namespace {

// Backs the pages of a property sheet that edits a data file, or a list of drivers, in place. Each
// page attaches its controls in DoDataExchange, fills them in OnInitDialog, flags itself from
// MessageMap when the user changes something and writes back in OnApply. List rows stand for
// stored numbers by a fixed offset, so the code that picks a row and the code that reads it back
// must use the same offset. Pages that cover several drivers or patches collect changes in
// m_working or m_edits first, so moving the selection loses nothing and Cancel leaves those
// changes unwritten.
constexpr int kTextEntry = 256;   // COMM, AUTH ... LNAM: one text per patch
constexpr int kPatchNameEntry = 33;    // NAME
constexpr UINT kChooseDriver = 32867;  // posted by the driver pages to themselves

// WM_COMMAND packs the notification code in the high word and the control id in the low word. A
// wParam of 0x0300006D gives Code 0x0300, which is EN_CHANGE, and Id 109.
UINT Code(WPARAM wParam) { return static_cast<UINT>(wParam >> 16); }
int Id(WPARAM wParam) { return static_cast<int>(wParam & 0xFFFF); }

// A text of entry bytes at index in a part; null when the part does not hold it.
char* Entry(char* part, DWORD length, int index, int entry)
{
    // The whole entry must fit, not just its first byte. With 256-byte entries in a part of 512
    // bytes, index 1 passes because 2 * 256 is 512, while index 2 would need 768 and gives null.
    // Callers use that null to tell that a text cannot be edited.
    if (part == nullptr || index < 0 || static_cast<DWORD>(index + 1) * entry > length)
        return nullptr;
    return part + static_cast<size_t>(index) * entry;
}

// The text of a part entry, cut at its width.
std::string EntryText(const char* entry, int width)
{
    // strnlen stops at the width, so an entry that fills its field without a closing zero is still
    // read within bounds. A null entry gives an empty text, which lets callers pass the result of
    // Entry straight in.
    return entry != nullptr ? std::string(entry, strnlen(entry, static_cast<size_t>(width))) : std::string();
}

// Strips spaces only, at both ends; tabs and other blanks stay.
std::string Trimmed(std::string text)
{
    const size_t first = text.find_first_not_of(' ');
    // A text of nothing but spaces ends here. Past this point there is at least one other
    // character, so find_last_not_of below must find a position.
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The low bound wins when the range is empty: Held(5, 0, -1) takes the smaller of 5 and -1, then
// the larger of that and 0, and returns 0. Callers rely on this when a list has no rows and the
// high bound becomes -1.
int Held(int value, int low, int high) { return std::max(low, std::min(value, high)); }

using settings::HoldMidiChannel;
using settings::kPortRequestIn;
using settings::kPortRequestOut;
using settings::ReportPort;
using settings::SysExHighest;
using settings::SysExLowest;
using settings::TimeText;

// There is something to choose only if the range spans more than one value and m_channelPos is not
// 0. Otherwise the MIDI page empties and disables the SysEx list.
bool HasSysExChoice(const Synth* s) { return SysExLowest(s) != SysExHighest(s) && s->m_channelPos != 0; }
bool HasPatchChoice(const Synth* s) { return s->m_hasDeviceId != 0 && s->m_model[0] != 0; }

// The name of patch i of a bank, by the NAME part or decoded from BODY.
std::string BankPatchName(VTBasics* services, DataFile* file, int i)
{
    // The buffer starts zeroed, so the result is an empty string if the call puts nothing in it.
    char name[VTBasics::kPatchNameSize] = {};
    services->GetPatchName(file, i, name);
    return name;
}

}  // namespace

// ---- shared ----------------------------------------------------------------------------------

VTSettingsPageBase::VTSettingsPageBase(SettingsPage page, const char* className, VTBasics* services)
    : CPropertyPage(static_cast<UINT>(page)), m_services(services)
{
    // The runtime class is a member of the page, so each page object reports its own name through
    // GetRuntimeClass. Only the pointer is stored here, so the name must outlive the page; the
    // pages below pass string literals.
    m_class.m_lpszClassName = className;
}

CRuntimeClass* VTSettingsPageBase::GetRuntimeClass() { return &m_class; }

// An id without a control in the dialog is skipped, so callers need not check which controls the
// template has.
void VTSettingsPageBase::Hide(int id)
{
    if (CWnd* item = GetDlgItem(id))
        item->ShowWindow(SW_HIDE);
}

void VTSettingsPageBase::Enable(int id, bool on)
{
    if (CWnd* item = GetDlgItem(id))
        item->EnableWindow(on ? TRUE : FALSE);
}

void VTSettingsPageBase::FillNumbers(CComboBox& list, int first, int last, int shown)
{
    settings::FillNumbers(list, first, last, shown);
}

// ---- MIDI ------------------------------------------------------------------------------------

namespace {
constexpr int kInList = 116;
constexpr int kOutList = 4;
constexpr int kSysExList = 5;
constexpr int kChannelList = 113;
constexpr int kPatchList = 114;
constexpr int kPatchLabel = 108;
constexpr int kInButton = 1007;
constexpr int kOutButton = 1008;
}  // namespace

// The page keeps the file pointer and goes through it again in OnInitDialog and OnApply, so the
// file must live as long as the page is in use.
VTSettingsMidi::VTSettingsMidi(VTBasics* services, DataFile* file)
    : VTSettingsPageBase(SettingsPage::Midi, "VTSettingsMidi", services), m_file(file)
{
}

void VTSettingsMidi::DoDataExchange(CDataExchange* dx)
{
    CPropertyPage::DoDataExchange(dx);
    // Controls are attached on the loading pass alone. The saving pass copies nothing; the values
    // are read from the controls in OnApply instead.
    if (dx->m_bSaveAndValidate != 0)
        return;
    DDX_Control(dx, kInList, m_in);
    DDX_Control(dx, kOutList, m_out);
    DDX_Control(dx, kSysExList, m_sysex);
    DDX_Control(dx, kChannelList, m_channel);
    DDX_Control(dx, kPatchList, m_patch);
}

// The rows carry no data of their own: row n is input port n. OnInitDialog and OnApply depend on
// this, so nothing may be inserted or sorted here.
void VTSettingsMidi::FillIn()
{
    m_in.ResetContent();
    for (int port = 0; port < studio::PortCount(m_services, true); ++port)
        m_in.AddString(studio::PortName(m_services, true, port));
}

// The extra first row moves the ports down by one, so port p is at row p + 1. OnApply takes the 1
// off again.
void VTSettingsMidi::FillOut()
{
    m_out.ResetContent();
    m_out.AddString("unassigned");
    for (int port = 0; port < studio::PortCount(m_services, false); ++port)
        m_out.AddString(studio::PortName(m_services, false, port));
}

BOOL VTSettingsMidi::OnInitDialog()
{
    const BOOL result = CPropertyPage::OnInitDialog();
    Synth* s = GetSynth(m_file);
    if (s == nullptr)
        return result;
    if (m_services->GetOPTData() == nullptr) {
        // A stored port that is not open now is kept: IN shows no choice and OUT "unassigned"
        // until the user picks one, so OK never moves the instrument to another device.
        FillIn();
        // With three input ports the valid rows are 0 to 2, so a stored port of 3 or more selects
        // -1, no row.
        m_in.SetCurSel(s->m_portIn < m_in.GetCount() ? s->m_portIn : -1);
        FillOut();
        // The count includes the "unassigned" row, hence the minus 1. With two ports the list has
        // three rows: stored port 1 selects row 2, while stored port 2 is not below 2 and selects
        // row 0.
        m_out.SetCurSel(s->m_portOut < m_out.GetCount() - 1 ? s->m_portOut + 1 : 0);
    }
    // Remembers the rows as first shown. OnApply compares against them and leaves the stored port
    // and its name alone when the user did not pick another row.
    m_shownIn = m_in.GetCurSel();
    m_shownOut = m_out.GetCurSel();

    HoldMidiChannel(s->m_auditionChannel);
    // The list shows 1 to 16 while m_auditionChannel counts from 0, so the row is the stored value
    // itself: channel 10 is row 9 and is stored as 9.
    FillNumbers(m_channel, 1, 16);
    m_channel.SetCurSel(s->m_auditionChannel);

    // Three cases: no choice at all, a SysEx channel tied to the MIDI channel, and a free choice.
    // In the first the list is left without rows, so GetCurSel gives -1 and OnApply does not write
    // m_channel from it.
    if (!HasSysExChoice(s)) {
        m_sysex.ResetContent();
        Enable(kSysExList, false);
    } else if (studio::MidiFollowsSysEx(s)) {
        FillNumbers(m_sysex, 1, 16);
        // The two channels are made equal before the row is chosen, so the locked SysEx list shows
        // the same channel as the MIDI list.
        s->m_channel = s->m_auditionChannel;
        m_sysex.SetCurSel(s->m_channel);
        Enable(kSysExList, false);
    } else {
        FillNumbers(m_sysex, SysExLowest(s), SysExHighest(s), s->m_channelsFromZero != 0 ? 0 : 1);
        // Rows count from the lowest SysEx value. If that is 16, a stored channel of 20 selects
        // row 4, and OnApply adds 16 to get 20 back. A stored value outside the range is shown as
        // the nearest end.
        m_sysex.SetCurSel(Held(s->m_channel - SysExLowest(s), 0, m_sysex.GetCount() - 1));
    }

    if (HasPatchChoice(s)) {
        const int lowest = studio::LowestPatch(s);
        const int highest = studio::HighestPatch(s);
        FillNumbers(m_patch, lowest, highest);
        // Row 0 is the lowest patch, so a driver whose patches run from 1 to 8 shows patch 3 at
        // row 2. The inner max keeps the upper bound at 0 or more if highest is below lowest.
        m_patch.SetCurSel(Held(studio::SynthPatch(s) - lowest, 0, std::max(0, highest - lowest)));
    } else {
        Hide(kPatchList);
        Hide(kPatchLabel);
    }
    // The two buttons that lead to ChoosePortsAgain are hidden when MainEnvironment gives 0.
    if (m_services->MainEnvironment(-1) == 0) {
        Hide(kInButton);
        Hide(kOutButton);
    }
    return result;
}

// Lets the services choose the ports of one direction, fills that list anew and looks for the
// earlier choice by name. The row number cannot be used for that, since the same port may now
// stand at another row.
void VTSettingsMidi::ChoosePortsAgain(bool in)
{
    CComboBox& list = in ? m_in : m_out;
    CString remembered;
    // The name has to be read before FillIn or FillOut empties the list. With no row chosen it
    // stays empty.
    if (list.GetCurSel() >= 0)
        list.GetLBText(list.GetCurSel(), remembered);
    if (in) {
        m_services->MidiInPorts(this);
        FillIn();
    } else {
        m_services->MidiOutPorts(this);
        FillOut();
    }
    // The fallback when the name is not found: for IN the first port, or -1 if there are none; for
    // OUT row 0, "unassigned".
    int chosen = in && list.GetCount() > 0 ? 0 : (in ? -1 : 0);
    // The search for OUT starts at row 1, past "unassigned". If that was the earlier choice, the
    // search is expected to find no port of that name and row 0 stays chosen.
    for (int row = in ? 0 : 1; row < list.GetCount(); ++row) {
        CString name;
        list.GetLBText(row, name);
        if (studio::SameName(name, remembered)) {
            chosen = row;
            break;
        }
    }
    list.SetCurSel(chosen);
    // The rows were filled again: whatever is chosen now counts as a change.
    (in ? m_shownIn : m_shownOut) = -2;
    // The mark set above, -2, equals no result of GetCurSel, which is -1 or a row. The next
    // OnApply therefore writes the port even if its row number is the same as before.
    SetModified(true);
}

int VTSettingsMidi::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND) {
        const int id = Id(wParam);
        if (Code(wParam) == BN_CLICKED && (id == kInButton || id == kOutButton)) {
            ChoosePortsAgain(id == kInButton);
            return 1;
        }
        if (Code(wParam) == CBN_SELCHANGE) {
            Synth* s = GetSynth(m_file);
            // While the channels are tied, the disabled SysEx list is moved along with the MIDI
            // channel list. Setting a selection from code sends no CBN_SELCHANGE, so this does not
            // come back here.
            if (id == kChannelList && s != nullptr && studio::MidiFollowsSysEx(s) && HasSysExChoice(s))
                m_sysex.SetCurSel(m_channel.GetCurSel());
            SetModified(true);
            return 1;
        }
    }
    return CPropertyPage::MessageMap(message, wParam, lParam);
}

BOOL VTSettingsMidi::OnApply()
{
    Synth* s = GetSynth(m_file);
    if (s == nullptr)
        return CPropertyPage::OnApply();
    const int in = m_in.GetCurSel();
    // Two tests protect the stored port: -1 means no row is chosen, and an unchanged row means the
    // user did not touch it. In both cases the number, the report and the name in the MPIN part
    // are skipped.
    if (in >= 0 && in != m_shownIn) {
        s->m_portIn = static_cast<BYTE>(in);
        ReportPort(m_services, kPortRequestIn, in);
        studio::SetPartText(m_file->m_pMpin, m_file->m_mpinLen,
                            studio::PortName(m_services, true, in));
    }
    const int outRow = m_out.GetCurSel();
    if (outRow >= 0 && outRow != m_shownOut) {
        // The first row is "unassigned": no port.
        const int out = outRow - 1;
        // Row 0 gives out = -1, which is stored as kNoPort; row 3 gives port 2. The name written
        // to the MPOT part below is empty for "unassigned", so number and name agree.
        s->m_portOut = static_cast<BYTE>(out < 0 ? kNoPort : out);
        ReportPort(m_services, kPortRequestOut, s->m_portOut);
        studio::SetPartText(m_file->m_pMpot, m_file->m_mpotLen,
                            out >= 0 ? studio::PortName(m_services, false, out) : CString());
    }
    // The applied rows become the new baseline, so a second Apply without another choice does not
    // report the ports again.
    m_shownIn = in;
    m_shownOut = outRow;
    // This turns the row back into a channel by adding the lowest value. It must come before the
    // MIDI channel below: for tied channels that step overwrites m_channel with m_auditionChannel,
    // which then has the last word.
    if (SysExLowest(s) != SysExHighest(s) && m_sysex.GetCurSel() >= 0)
        s->m_channel = static_cast<BYTE>(SysExLowest(s) + m_sysex.GetCurSel());
    if (m_channel.GetCurSel() >= 0) {
        s->m_auditionChannel = static_cast<BYTE>(m_channel.GetCurSel());
        if (studio::MidiFollowsSysEx(s))
            s->m_channel = s->m_auditionChannel;
    }
    // HasPatchChoice is the same test that decided in OnInitDialog whether the list was filled or
    // hidden, so a hidden list never changes the patch.
    if (HasPatchChoice(s) && m_patch.GetCurSel() >= 0)
        studio::SetSynthPatch(s, studio::LowestPatch(s) + m_patch.GetCurSel());
    // Turns the sheet's OK button into Close and disables Cancel, since the values just written
    // can no longer be taken back.
    CancelToClose();
    return CPropertyPage::OnApply();
}

// ---- patch bay -------------------------------------------------------------------------------

namespace {
constexpr int kBayOn = 111;
constexpr int kBayManual = 122;
constexpr int kBayRevert = 123;
constexpr int kBayPort = 119;
constexpr int kBayChannel = 121;
constexpr int kBayController = 115;
constexpr int kBayRevertValue = 124;
}  // namespace

VTSettingsPatchBay::VTSettingsPatchBay(VTBasics* services, DataFile* file)
    : VTSettingsPageBase(SettingsPage::PatchBay, "VTSettingsPatchBay", services), m_file(file)
{
}

void VTSettingsPatchBay::DoDataExchange(CDataExchange* dx)
{
    CPropertyPage::DoDataExchange(dx);
    if (dx->m_bSaveAndValidate != 0)
        return;
    DDX_Control(dx, kBayPort, m_port);
    DDX_Control(dx, kBayChannel, m_channel);
    DDX_Control(dx, kBayController, m_controller);
    DDX_Control(dx, kBayRevertValue, m_revert);
}

// The dependent controls follow the tick of the "on" box. They are only disabled, not cleared, so
// their values survive switching off and on and are still read by OnApply.
void VTSettingsPatchBay::EnableByOn()
{
    const bool on = IsDlgButtonChecked(kBayOn) != 0;
    for (int id : {kBayRevertValue, kBayRevert, kBayPort, kBayManual, kBayChannel, kBayController})
        Enable(id, on);
}

BOOL VTSettingsPatchBay::OnInitDialog()
{
    const BOOL result = CPropertyPage::OnInitDialog();
    Synth* s = GetSynth(m_file);
    if (s == nullptr)
        return result;
    if (m_services->GetOPTData() == nullptr) {
        settings::FillNumberedPorts(m_port, m_services, false);
    }
    // There is no "unassigned" row on this page: the stored port number is used directly as the
    // row, and OnApply stores the row as the port.
    m_port.SetCurSel(s->m_patchBayPort);
    HoldMidiChannel(s->m_patchBayChannel);
    FillNumbers(m_channel, 1, 16);
    m_channel.SetCurSel(s->m_patchBayChannel);
    FillNumbers(m_controller, 0, 127);
    m_controller.SetCurSel(s->m_patchBay);
    FillNumbers(m_revert, 0, 127);
    m_revert.SetCurSel(s->m_patchBayRevert);
    // The low three bits of m_patchBayBits hold the ticks: bit 0 on, bit 1 manual, bit 2 revert. A
    // value of 5 ticks on and revert.
    CheckDlgButton(kBayOn, s->m_patchBayBits & 1);
    CheckDlgButton(kBayManual, (s->m_patchBayBits >> 1) & 1);
    CheckDlgButton(kBayRevert, (s->m_patchBayBits >> 2) & 1);
    // Must follow the ticks above, because it reads the state of the "on" box from the dialog.
    EnableByOn();
    return result;
}

int VTSettingsPatchBay::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The tick boxes and lists share this path, and each click or choice flags the page as
    // modified. The "on" box also updates which controls are enabled.
    if (message == WM_COMMAND && (Code(wParam) == BN_CLICKED || Code(wParam) == CBN_SELCHANGE)) {
        if (Id(wParam) == kBayOn)
            EnableByOn();
        SetModified(true);
        return 1;
    }
    return CPropertyPage::MessageMap(message, wParam, lParam);
}

BOOL VTSettingsPatchBay::OnApply()
{
    Synth* s = GetSynth(m_file);
    if (s == nullptr)
        return CPropertyPage::OnApply();
    // Without a chosen row GetCurSel gives -1, which would become 255 as a BYTE. The test here and
    // the three like it below keep the stored value instead.
    if (m_port.GetCurSel() >= 0)
        s->m_patchBayPort = static_cast<BYTE>(m_port.GetCurSel());
    if (m_channel.GetCurSel() >= 0)
        s->m_patchBayChannel = static_cast<BYTE>(m_channel.GetCurSel());
    if (m_controller.GetCurSel() >= 0)
        s->m_patchBay = static_cast<BYTE>(m_controller.GetCurSel());
    if (m_revert.GetCurSel() >= 0)
        s->m_patchBayRevert = static_cast<BYTE>(m_revert.GetCurSel());
    // The name is taken from the stored port, after the update above, so it matches the number
    // even when no row was chosen.
    studio::SetPartText(m_file->m_pMpby, m_file->m_mpbyLen,
                        studio::PortName(m_services, false, s->m_patchBayPort));
    // Clears the three tick bits and keeps the upper five. If the old value is 0x0F and only "on"
    // is ticked, 0x08 remains and the result is 0x09.
    BYTE bits = s->m_patchBayBits & ~7;
    bits |= IsDlgButtonChecked(kBayOn) != 0 ? 1 : 0;
    bits |= IsDlgButtonChecked(kBayManual) != 0 ? 2 : 0;
    bits |= IsDlgButtonChecked(kBayRevert) != 0 ? 4 : 0;
    s->m_patchBayBits = bits;
    CancelToClose();
    return CPropertyPage::OnApply();
}

// ---- info ------------------------------------------------------------------------------------

namespace {
constexpr int kNameEdit = 109;
constexpr int kNotesEdit = 110;
constexpr int kStampLabel = 118;

// Decides which name the page edits: that of the single patch, or the text in m_pFile.
// OnInitDialog and OnApply both ask here, so the name goes back to where it was read from.
bool EditsPatchName(const DataFile* file, const Synth* s)
{
    return !studio::IsBankFormat(s) && file->m_pBody != nullptr;
}
}  // namespace

VTSettingsInfo::VTSettingsInfo(VTBasics* services, DataFile* file)
    : VTSettingsPageBase(SettingsPage::Info, "VTSettingsInfo", services), m_file(file)
{
}

void VTSettingsInfo::DoDataExchange(CDataExchange* dx)
{
    CPropertyPage::DoDataExchange(dx);
    if (dx->m_bSaveAndValidate == 0) {
        DDX_Control(dx, kNameEdit, m_name);
        DDX_Control(dx, kNotesEdit, m_notes);
    }
}

BOOL VTSettingsInfo::OnInitDialog()
{
    const BOOL result = CPropertyPage::OnInitDialog();
    const Synth* s = GetSynth(m_file);
    if (s == nullptr)
        return result;
    // SetDlgItemText makes the edit controls send EN_CHANGE. While this flag is set MessageMap
    // ignores that, so opening the page does not count as a change.
    m_filling = true;
    if (EditsPatchName(m_file, s)) {
        char name[kPatchNameEntry + 64] = {};
        DFGetName(name, sizeof name, m_file, 0);
        SetDlgItemText(kNameEdit, name);
        // The limit follows the place OnApply writes to: 32 characters plus a zero in the NAME
        // part, otherwise the name length of the device format.
        m_name.SetLimitText(m_file->m_pName != nullptr ? kPatchNameEntry - 1 : static_cast<int>(s->m_nameLength));
    } else if (m_file->m_pFile != nullptr && m_file->m_fileLen > 0) {
        SetDlgItemText(kNameEdit, EntryText(m_file->m_pFile, static_cast<int>(m_file->m_fileLen)).c_str());
        m_name.SetLimitText(static_cast<int>(m_file->m_fileLen) - 1);
    } else {
        Enable(kNameEdit, false);
    }
    // The notes need an entry for the current patch. Without one the field is disabled, and
    // OnApply makes the same test before it writes.
    if (const char* notes = Entry(m_file->m_pComm, m_file->m_commLen, m_patchIndex, kTextEntry)) {
        SetDlgItemText(kNotesEdit, EntryText(notes, kTextEntry - 1).c_str());
        m_notes.SetLimitText(kTextEntry - 1);
    } else {
        Enable(kNotesEdit, false);
    }
    // A receive time of 0 stands for none and is shown as an empty label.
    SetDlgItemText(kStampLabel, s->m_lastReceiveTime != 0 ? TimeText(s->m_lastReceiveTime).c_str() : "");
    m_filling = false;
    return result;
}

int VTSettingsInfo::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && Code(wParam) == EN_CHANGE) {
        if (!m_filling)
            SetModified(true);
        return 1;
    }
    return CPropertyPage::MessageMap(message, wParam, lParam);
}

BOOL VTSettingsInfo::OnApply()
{
    const Synth* s = GetSynth(m_file);
    if (s != nullptr && EditsPatchName(m_file, s)) {
        char name[256] = {};
        GetDlgItemText(kNameEdit, name, sizeof name);
        if (m_file->m_pName != nullptr && m_file->m_nameLen > 0) {
            // The name is cut to the smaller of the part and 33 bytes, with the last byte kept for
            // the zero. A part of 20 bytes takes 19 characters.
            const DWORD room = std::min<DWORD>(m_file->m_nameLen, kPatchNameEntry);
            std::strncpy(m_file->m_pName, name, room - 1);
            m_file->m_pName[room - 1] = 0;
        } else if (m_file->m_bodyLen > s->m_headerSize) {
            // Without a NAME part the name is encoded into the patch data itself. The header is
            // skipped and its size taken off the length, so offsets and bounds count from the data
            // behind it.
            BankWriteString(s, m_file->m_pBody + s->m_headerSize,
                            static_cast<int>(m_file->m_bodyLen - s->m_headerSize), name,
                            static_cast<int>(s->m_nameLength), SinglePatchOffset(s), s->m_nameOffset,
                            s->m_nameEncoding);
        }
    } else if (s != nullptr && m_file->m_pFile != nullptr && m_file->m_fileLen > 0) {
        GetDlgItemText(kNameEdit, m_file->m_pFile, static_cast<int>(m_file->m_fileLen));
    }
    // OwnPart runs before the write so that the text lands in memory belonging to the file. It may
    // change m_pComm, so the entry is looked up anew for the write and the earlier pointer is not
    // reused.
    if (Entry(m_file->m_pComm, m_file->m_commLen, m_patchIndex, kTextEntry) != nullptr &&
        OwnPart(m_file->m_pComm, m_file->m_commLen) != nullptr)
        GetDlgItemText(kNotesEdit, Entry(m_file->m_pComm, m_file->m_commLen, m_patchIndex, kTextEntry),
                       kTextEntry);
    CancelToClose();
    return CPropertyPage::OnApply();
}

// ---- properties ------------------------------------------------------------------------------

namespace {
// The six edit controls have consecutive ids, 112 to 117. Text i belongs to control 112 + i and to
// kTextParts[i], so the ids and the table must keep the same order; the long name is i = 5.
constexpr int kFirstText = 112;  // author, copyright, song, musician, band, long name
constexpr int kLongName = 117;
constexpr int kPatchListBox = 2061;
constexpr int kPatchListLabels[] = {2105, 2114};
constexpr int kNameShownInList = 10;

// Pointers to members let one loop handle six differently named parts and their lengths.
struct TextPart {
    char* DataFile::* part;
    DWORD DataFile::* length;
};
constexpr TextPart kTextParts[6] = {
    {&DataFile::m_pAuth, &DataFile::m_authLen}, {&DataFile::m_pCprt, &DataFile::m_cprtLen},
    {&DataFile::m_pSong, &DataFile::m_songLen}, {&DataFile::m_pMscn, &DataFile::m_mscnLen},
    {&DataFile::m_pBand, &DataFile::m_bandLen}, {&DataFile::m_pLnam, &DataFile::m_lnamLen}};

// A text entry of a patch; one to be written is in a part of the file's own.
char* TextEntry(DataFile* file, int which, int patch, bool toWrite = false)
{
    // These are references to the file's own members, so when OwnPart replaces the part, the file
    // sees the new pointer and length.
    char*& part = file->*kTextParts[which].part;
    DWORD& length = file->*kTextParts[which].length;
    if (toWrite && Entry(part, length, patch, kTextEntry) != nullptr)
        OwnPart(part, length);
    // Looked up after OwnPart, since a pointer taken before it could refer to the old part.
    return Entry(part, length, patch, kTextEntry);
}

constexpr int kTagKeys = 8;
constexpr int kKeyEntry = 16;         // a tag key of the FIND part: at most 15 characters
constexpr int kFirstKeyPlace = 130;   // the keys' places, 130 to 137

// Tag key i of a patch: 8 keys of 16 bytes per patch.
char* KeyEntry(DataFile* file, int patch, int i)
{
    // A patch takes 8 * 16 = 128 bytes, so patch 2 needs a part of at least 384 bytes. The key
    // index is not checked; callers pass 0 to 7.
    if (file->m_pFind == nullptr || patch < 0 ||
        static_cast<DWORD>(patch + 1) * kTagKeys * kKeyEntry > file->m_findLen)
        return nullptr;
    // For patch 2 and key 3 the offset is 2 * 128 + 3 * 16 = 304.
    return file->m_pFind + static_cast<size_t>(patch) * kTagKeys * kKeyEntry + static_cast<size_t>(i) * kKeyEntry;
}

// The name a long name starts from when it is empty.
std::string DefaultLongName(VTBasics* services, DataFile* file, const Synth* s, int patch)
{
    // The sources are tried in order: the bank's own patch name, then the NAME part if the device
    // keeps names there, then the name inside the patch data. An empty NAME entry falls through to
    // the last one.
    if (studio::IsBankFormat(s))
        return Trimmed(BankPatchName(services, file, patch));
    if (s->m_namesInNamePart != 0) {
        const std::string name = EntryText(Entry(file->m_pName, file->m_nameLen, 0, kPatchNameEntry), kPatchNameEntry - 1);
        if (!name.empty())
            return name;
    }
    if (s->m_nameLength == 0 || file->m_pBody == nullptr || file->m_bodyLen <= s->m_headerSize)
        return std::string();
    // Room for 80 characters and a zero. The length handed to BankDispString is held to 80 even if
    // the device's name length is greater.
    char name[81] = {};
    BankDispString(s, file->m_pBody + s->m_headerSize, static_cast<int>(file->m_bodyLen - s->m_headerSize), name,
                   sizeof name, static_cast<int>(std::min<DWORD>(DWORD{s->m_nameLength}, sizeof name - 1)),
                   SinglePatchOffset(s), s->m_nameOffset, s->m_nameEncoding);
    return Trimmed(name);
}
}  // namespace

VTSettingsProperties::VTSettingsProperties(VTBasics* services, DataFile* file)
    : VTSettingsPageBase(SettingsPage::Properties, "VTSettingsProperties", services), m_file(file)
{
}

void VTSettingsProperties::DoDataExchange(CDataExchange* dx)
{
    CPropertyPage::DoDataExchange(dx);
    if (dx->m_bSaveAndValidate != 0)
        return;
    for (int i = 0; i < 6; ++i)
        DDX_Control(dx, kFirstText + i, m_texts[i]);
    DDX_Control(dx, kPatchListBox, m_patches);
}

// Collects the texts of one patch as the file holds them: slots 0 to 5 are the edit texts and
// slots 6 to 13 the tag keys. ShownTexts, FillTexts and OnApply use the same slots.
VTSettingsProperties::Texts VTSettingsProperties::StoredTexts(int patch) const
{
    Texts texts;
    const Synth* s = GetSynth(m_file);
    for (int i = 0; i < 6; ++i) {
        const char* text = TextEntry(m_file, i, patch);
        texts[static_cast<size_t>(i)] = EntryText(text, kTextEntry - 1);
        // An empty long name is shown as the patch name; Apply writes what is shown.
        if (kFirstText + i == kLongName && text != nullptr && text[0] == 0 && s != nullptr)
            texts[static_cast<size_t>(i)] = DefaultLongName(m_services, m_file, s, patch);
    }
    for (int i = 0; i < kTagKeys; ++i)
        texts[static_cast<size_t>(6 + i)] = EntryText(KeyEntry(m_file, patch, i), kKeyEntry - 1);
    return texts;
}

void VTSettingsProperties::FillTexts()
{
    const auto edited = m_edits.find(m_patchIndex);
    // Unsaved edits of the patch come before the file, so going back to a patch shows what was
    // typed there earlier.
    const Texts texts = edited != m_edits.end() ? edited->second : StoredTexts(m_patchIndex);
    m_filling = true;
    for (int i = 0; i < 6; ++i) {
        // A part too short for this patch has no place for the text, so its field is disabled and
        // left out here and in OnApply.
        if (TextEntry(m_file, i, m_patchIndex) == nullptr) {
            Enable(kFirstText + i, false);
            continue;
        }
        SetDlgItemText(kFirstText + i, texts[static_cast<size_t>(i)].c_str());
        m_texts[i].SetLimitText(kTextEntry - 1);
    }
    for (int i = 0; i < kTagKeys; ++i)
        if (m_keys[i] != nullptr)
            m_keys[i]->SetKey(texts[static_cast<size_t>(6 + i)].c_str());
    m_filling = false;
}

VTSettingsProperties::Texts VTSettingsProperties::ShownTexts() const
{
    Texts texts;
    for (int i = 0; i < 6; ++i) {
        char text[kTextEntry] = {};
        GetDlgItemText(kFirstText + i, text, kTextEntry);
        texts[static_cast<size_t>(i)] = text;
    }
    // Slots of keys that have no window stay empty. OnApply therefore skips such keys, or it would
    // erase their stored text.
    for (int i = 0; i < kTagKeys; ++i)
        if (m_keys[i] != nullptr)
            texts[static_cast<size_t>(6 + i)] = EntryText(m_keys[i]->Key(), kKeyEntry - 1);
    return texts;
}

// Takes the shown texts into m_edits if they differ from the file. It works on m_patchIndex, so it
// must run before that index moves to another patch.
void VTSettingsProperties::KeepEdits()
{
    const Texts shown = ShownTexts();
    const Texts stored = StoredTexts(m_patchIndex);
    // A patch already in m_edits is always taken again. Otherwise a text typed back to its stored
    // value would leave the older edit in place.
    bool changed = m_edits.count(m_patchIndex) != 0;
    // The comparison is with the raw entry and not with StoredTexts. An empty long name that is
    // shown as the patch name thus counts as changed, and Apply writes it.
    for (int i = 0; i < 6; ++i)
        changed = changed || (TextEntry(m_file, i, m_patchIndex) != nullptr &&
                              shown[static_cast<size_t>(i)] != EntryText(TextEntry(m_file, i, m_patchIndex), kTextEntry - 1));
    for (int i = 0; i < kTagKeys; ++i)
        changed = changed || (m_keys[i] != nullptr && shown[static_cast<size_t>(6 + i)] != stored[static_cast<size_t>(6 + i)]);
    if (changed)
        m_edits[m_patchIndex] = shown;
}

void VTSettingsProperties::MakeKeys()
{
    if (m_file->m_pFind == nullptr || m_services->MainProgramType(-1) == 5)
        return;
    // Each key is 60 wide and starts 70 after the one before: key 2 spans 156 to 216. If MakeKeyAt
    // gives nothing, the slot stays null, which is why users of m_keys test it.
    for (int i = 0; i < kTagKeys; ++i) {
        const std::string text = EntryText(KeyEntry(m_file, m_patchIndex, i), kKeyEntry - 1);
        // The layout's places: a row under the texts.
        if (auto key = settings::MakeKeyAt(this, m_services, i, kFirstKeyPlace + i,
                                           CRect(16 + i * 70, 240, 76 + i * 70, 260), text.c_str()))
            m_keys[i] = std::move(key);
    }
}

// Runs on WM_DESTROY and again from the destructor. The reset leaves null pointers, so the second
// run does nothing.
void VTSettingsProperties::DestroyKeys()
{
    for (auto& key : m_keys) {
        if (key != nullptr && key->m_hWnd != nullptr)
            key->DestroyWindow();
        key.reset();
    }
}

VTSettingsProperties::~VTSettingsProperties() { DestroyKeys(); }

BOOL VTSettingsProperties::OnInitDialog()
{
    const BOOL result = CPropertyPage::OnInitDialog();
    const Synth* s = GetSynth(m_file);
    if (s == nullptr)
        return result;
    if (studio::IsBankFormat(s)) {
        m_patches.ResetContent();
        for (int i = 0; i < static_cast<int>(s->m_patchCount); ++i) {
            char number[32] = {};
            MakeNumberStr(s, number, sizeof number, i);
            std::string name = BankPatchName(m_services, m_file, i);
            // For these devices only the first 10 characters go into the list; substr accepts
            // shorter names as they are.
            if (s->m_namesInNamePart != 0)
                name = name.substr(0, kNameShownInList);
            m_patches.AddString(Trimmed(std::string(number) + " " + name).c_str());
        }
        m_patches.SetCurSel(m_patchIndex);
    } else {
        Hide(kPatchListBox);
        for (int id : kPatchListLabels)
            Hide(id);
    }
    // The keys must exist before FillTexts, which sets their texts along with the edit fields.
    MakeKeys();
    FillTexts();
    return result;
}

int VTSettingsProperties::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && Id(wParam) == kPatchListBox && Code(wParam) == LBN_SELCHANGE) {
        int chosen = m_patches.GetCurSel();
        if (chosen < 0) {
            chosen = 0;
            m_patches.SetCurSel(0);
        }
        // What was typed for the patch left is kept until Apply or Cancel.
        KeepEdits();
        // The index moves only after KeepEdits has stored the old patch's texts; the other way
        // round they would be filed under the new patch.
        m_patchIndex = chosen;
        FillTexts();
        return 1;
    }
    if (message == WM_COMMAND && Code(wParam) == EN_CHANGE) {
        if (!m_filling)
            SetModified(true);
        return 1;
    }
    if (message == TVTKey::kMsgKeyChosen) {
        SetModified(true);
        return 1;
    }
    if (message == TVTKey::kMsgSetNeighbourKey) {
        // wParam is the index of the key to set and lParam points to its text. As an unsigned
        // value a negative index becomes very large and fails the range test.
        const auto index = static_cast<size_t>(wParam);
        if (index < m_keys.size() && m_keys[index] != nullptr && lParam != 0)
            m_keys[index]->SetKey(reinterpret_cast<const char*>(lParam));
        SetModified(true);
        return 1;
    }
    // The keys go while the page's window is still there, and the message then continues to the
    // base class.
    if (message == WM_DESTROY)
        DestroyKeys();
    return CPropertyPage::MessageMap(message, wParam, lParam);
}

BOOL VTSettingsProperties::OnApply()
{
    // Brings in the patch on display, which is otherwise added only when the user moves to another
    // one. After that m_edits holds the changed patches and the loop writes just those.
    KeepEdits();
    for (const auto& [patch, texts] : m_edits) {
        for (int i = 0; i < 6; ++i)
            if (char* text = TextEntry(m_file, i, patch, true))
                studio::CopyText(text, kTextEntry, texts[static_cast<size_t>(i)].c_str());
        // A key is written only if it has both a place in the file and a window; without a window
        // its slot in texts may be empty although the file holds a key.
        for (int i = 0; i < kTagKeys; ++i)
            if (char* key = KeyEntry(m_file, patch, i); key != nullptr && m_keys[static_cast<size_t>(i)] != nullptr)
                studio::CopyText(key, kKeyEntry, texts[static_cast<size_t>(6 + i)].c_str());
    }
    // The file now holds these texts, so FillTexts can read from it again.
    m_edits.clear();
    CancelToClose();
    return CPropertyPage::OnApply();
}

// ---- per-driver MIDI channels ----------------------------------------------------------------

namespace {
constexpr int kMidiDriverList = 2062;
constexpr int kMidiChannelList = 2060;
constexpr int kPchDriverList = 2061;
constexpr int kPchValueList = 2063;

// Here the list items are taken as DataFile pointers, while DriverNode takes them as VTDrvList
// pointers. CPtrArray has no type to check this, so each page must be given the matching kind of
// list. A bad index or null list gives null.
Synth* DriverSynth(CPtrArray* list, int i)
{
    return list != nullptr && i >= 0 && i < list->GetSize() ? GetSynth(static_cast<DataFile*>(list->GetAt(i)))
                                                            : nullptr;
}

VTDrvList* DriverNode(CPtrArray* list, int i)
{
    return list != nullptr && i >= 0 && i < list->GetSize() ? static_cast<VTDrvList*>(list->GetAt(i)) : nullptr;
}

// The model field is read up to its size, since it may have no closing zero.
std::string ModelOf(const Synth* s)
{
    return s != nullptr ? std::string(s->m_model, strnlen(s->m_model, sizeof s->m_model)) : std::string();
}

// The name a driver gives its patch number; empty without one.
std::string PatchName(const VTDrvList* node, int patch)
{
    // A patch without an entry in the table gives an empty name, and the callers show the number
    // in its place.
    if (node == nullptr || patch < 0 || patch >= static_cast<int>(node->m_deviceIdNames.size()))
        return std::string();
    return static_cast<const char*>(node->m_deviceIdNames[static_cast<size_t>(patch)]);
}
}  // namespace

VTSettingsCustomizeMidi::VTSettingsCustomizeMidi(VTBasics* services, CPtrArray* drivers)
    : VTSettingsPageBase(SettingsPage::CustomizeMidi, "VTSettingsCustomizeMidi", services), m_list(drivers)
{
    // Copies one channel per list item. A driver without a Synth still gets a 0, so that index i
    // means the same driver in m_working, in the list box and in m_list.
    for (int i = 0; m_list != nullptr && i < m_list->GetSize(); ++i) {
        const Synth* s = DriverSynth(m_list, i);
        m_working.push_back(s != nullptr ? s->m_auditionChannel : 0);
    }
}

void VTSettingsCustomizeMidi::DoDataExchange(CDataExchange* dx)
{
    CPropertyPage::DoDataExchange(dx);
    if (dx->m_bSaveAndValidate == 0) {
        DDX_Control(dx, kMidiDriverList, m_drivers);
        DDX_Control(dx, kMidiChannelList, m_channels);
    }
}

// Builds all rows from the working copy, so changes not yet applied show at once. A stored channel
// of 9 appears as 10. Emptying the list drops the selection, so the row to choose is passed in.
void VTSettingsCustomizeMidi::FillDrivers(int chosen)
{
    m_drivers.ResetContent();
    for (size_t i = 0; i < m_working.size(); ++i) {
        char line[80];
        std::snprintf(line, sizeof line, "%s  (MIDI Ch: %d)",
                      ModelOf(DriverSynth(m_list, static_cast<int>(i))).c_str(), m_working[i] + 1);
        m_drivers.AddString(line);
    }
    m_drivers.SetCurSel(chosen);
}

BOOL VTSettingsCustomizeMidi::OnInitDialog()
{
    const BOOL result = CPropertyPage::OnInitDialog();
    FillDrivers(-1);
    FillNumbers(m_channels, 1, 16);
    // Disabled until a driver is chosen, because a channel picked before that would belong to
    // none.
    Enable(kMidiChannelList, false);
    return result;
}

int VTSettingsCustomizeMidi::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    const int driver = m_drivers.GetCurSel();
    if (message == kChooseDriver) {
        if (driver >= 0 && driver < static_cast<int>(m_working.size()))
            m_channels.SetCurSel(m_working[static_cast<size_t>(driver)]);
        return 1;
    }
    if (message == WM_COMMAND && Id(wParam) == kMidiDriverList && Code(wParam) == LBN_SELCHANGE) {
        Enable(kMidiChannelList, true);
        // Posted, so the channel list is updated after this notification has returned. The handler
        // above reads the selection anew and so uses the driver chosen at that time.
        PostMessage(kChooseDriver);
        return 1;
    }
    if (message == WM_COMMAND && Id(wParam) == kMidiChannelList && Code(wParam) == CBN_SELCHANGE) {
        SetModified(true);
        if (driver >= 0 && driver < static_cast<int>(m_working.size()) && m_channels.GetCurSel() >= 0)
            m_working[static_cast<size_t>(driver)] = static_cast<BYTE>(m_channels.GetCurSel());
        // The channel is part of the row's text, so the rows are built again and the same driver
        // is selected.
        FillDrivers(driver);
        return 1;
    }
    return CPropertyPage::MessageMap(message, wParam, lParam);
}

BOOL VTSettingsCustomizeMidi::OnApply()
{
    for (size_t i = 0; i < m_working.size(); ++i)
        if (Synth* s = DriverSynth(m_list, static_cast<int>(i)))
            s->m_auditionChannel = m_working[i];
    FillDrivers(m_drivers.GetCurSel());
    return CPropertyPage::OnApply();
}

// ---- per-driver patch ------------------------------------------------------------------------

VTSettingsCustomizePch::VTSettingsCustomizePch(VTBasics* services, CPtrArray* drivers)
    : VTSettingsPageBase(SettingsPage::CustomizePch, "VTSettingsCustomizePch", services), m_list(drivers)
{
    // As on the channel page, an item without a Synth still gets a 0 to keep the indexes aligned.
    // The Synth is reached through the node's m_pDataFile here.
    for (int i = 0; m_list != nullptr && i < m_list->GetSize(); ++i) {
        const VTDrvList* node = DriverNode(m_list, i);
        const Synth* s = node != nullptr ? GetSynth(node->m_pDataFile) : nullptr;
        m_working.push_back(s != nullptr ? studio::SynthPatch(s) : 0);
    }
}

void VTSettingsCustomizePch::DoDataExchange(CDataExchange* dx)
{
    CPropertyPage::DoDataExchange(dx);
    if (dx->m_bSaveAndValidate == 0) {
        DDX_Control(dx, kPchDriverList, m_drivers);
        DDX_Control(dx, kPchValueList, m_values);
    }
}

void VTSettingsCustomizePch::FillDrivers(int chosen)
{
    m_drivers.ResetContent();
    for (size_t i = 0; i < m_working.size(); ++i) {
        const VTDrvList* node = DriverNode(m_list, static_cast<int>(i));
        const std::string model = ModelOf(node != nullptr ? GetSynth(node->m_pDataFile) : nullptr);
        const std::string name = PatchName(node, m_working[i]);
        char line[160];
        // Shows the name the driver gives to the value, or the plain number if there is none.
        // snprintf cuts a long line at 159 characters.
        if (!name.empty())
            std::snprintf(line, sizeof line, "%s  (Custom value: %s)", model.c_str(), name.c_str());
        else
            std::snprintf(line, sizeof line, "%s  (Custom value: %d)", model.c_str(), m_working[i]);
        m_drivers.AddString(line);
    }
    m_drivers.SetCurSel(chosen);
}

BOOL VTSettingsCustomizePch::OnInitDialog()
{
    const BOOL result = CPropertyPage::OnInitDialog();
    FillDrivers(-1);
    m_values.ResetContent();
    Enable(kPchValueList, false);
    return result;
}

int VTSettingsCustomizePch::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    const int driver = m_drivers.GetCurSel();
    const VTDrvList* node = DriverNode(m_list, driver);
    const Synth* s = node != nullptr ? GetSynth(node->m_pDataFile) : nullptr;
    if (message == kChooseDriver) {
        if (s == nullptr)
            return 1;
        m_values.ResetContent();
        const int lowest = studio::LowestPatch(s);
        // One row per patch from lowest to highest, even where no name exists, so that row and
        // patch always differ by lowest.
        for (int patch = lowest; patch <= studio::HighestPatch(s); ++patch) {
            std::string text = PatchName(node, patch);
            if (text.empty())
                text = std::to_string(patch);
            m_values.AddString(text.c_str());
        }
        // With a lowest patch of 1, a working value of 4 selects row 3. The index is in range
        // here: a non-null s means that DriverNode accepted it, and m_working has one item for
        // each item in the list.
        m_values.SetCurSel(m_working[static_cast<size_t>(driver)] - lowest);
        Enable(kPchValueList, true);
        return 1;
    }
    if (message == WM_COMMAND && Id(wParam) == kPchDriverList && Code(wParam) == LBN_SELCHANGE) {
        PostMessage(kChooseDriver);
        return 1;
    }
    if (message == WM_COMMAND && Id(wParam) == kPchValueList && Code(wParam) == CBN_SELCHANGE) {
        if (s != nullptr && m_values.GetCurSel() >= 0) {
            SetModified(true);
            // The reverse of the selection above: row 3 with a lowest patch of 1 gives 4. It stays
            // in the working copy until OnApply.
            m_working[static_cast<size_t>(driver)] = studio::LowestPatch(s) + m_values.GetCurSel();
            FillDrivers(driver);
        }
        return 1;
    }
    return CPropertyPage::MessageMap(message, wParam, lParam);
}

BOOL VTSettingsCustomizePch::OnApply()
{
    // Writes the working value of each driver, changed or not; items without a Synth are skipped.
    for (size_t i = 0; i < m_working.size(); ++i) {
        const VTDrvList* node = DriverNode(m_list, static_cast<int>(i));
        if (Synth* s = node != nullptr ? GetSynth(node->m_pDataFile) : nullptr)
            studio::SetSynthPatch(s, m_working[i]);
    }
    FillDrivers(m_drivers.GetCurSel());
    return CPropertyPage::OnApply();
}

// ---- device instance -------------------------------------------------------------------------

namespace {
constexpr int kDeviceList = 2061;
}  // namespace

VTSettingsDevice::VTSettingsDevice(VTBasics* services, DataFile* file)
    : VTSettingsPageBase(SettingsPage::Device, "VTSettingsDevice", services), m_file(file)
{
    const DFXtra* xtra = GetXtraHead(file);
    // Without the extra header there is no instrument name to look up, so the page starts with an
    // empty list and OnApply changes nothing.
    if (xtra == nullptr)
        return;
    VTDisplayNames names;
    names.m_name = EntryText(xtra->m_instrumentName, sizeof xtra->m_instrumentName).c_str();
    // The call is given the instrument name and hands back display lines and instance numbers,
    // which are used as parallel lists: row i shows m_lines[i] and stands for m_instances[i].
    StudioDoc.GetDisplayName(&names);
    m_lines = names.m_displayNames;
    for (int i = 0; i < names.m_instances.GetSize(); ++i)
        m_instances.push_back(static_cast<int>(names.m_instances[i]));
}

void VTSettingsDevice::DoDataExchange(CDataExchange* dx)
{
    CPropertyPage::DoDataExchange(dx);
    if (dx->m_bSaveAndValidate == 0)
        DDX_Control(dx, kDeviceList, m_devices);
}

BOOL VTSettingsDevice::OnInitDialog()
{
    const BOOL result = CPropertyPage::OnInitDialog();
    const DFXtra* xtra = GetXtraHead(m_file);
    m_devices.ResetContent();
    for (int i = 0; i < m_lines.GetSize(); ++i) {
        m_devices.AddString(m_lines[i]);
        // Selects the row whose instance the file has now. If none matches, no row is chosen and
        // OnApply leaves the instance as it is.
        if (xtra != nullptr && m_instances[static_cast<size_t>(i)] == xtra->m_instance)
            m_devices.SetCurSel(i);
    }
    return result;
}

int VTSettingsDevice::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && Id(wParam) == kDeviceList && Code(wParam) == LBN_SELCHANGE) {
        SetModified(true);
        return 1;
    }
    return CPropertyPage::MessageMap(message, wParam, lParam);
}

BOOL VTSettingsDevice::OnApply()
{
    CancelToClose();
    DFXtra* xtra = GetXtraHead(m_file);
    const int chosen = m_devices.GetCurSel();
    // Picking the present device again does nothing; the file is assigned anew only when the
    // instance differs.
    if (xtra != nullptr && chosen >= 0 && chosen < DeviceCount() &&
        m_instances[static_cast<size_t>(chosen)] != xtra->m_instance) {
        // The new instance is stored first, because AssignToDifferentDevice receives only the file
        // and has no other argument that names the chosen device.
        xtra->m_instance = static_cast<BYTE>(m_instances[static_cast<size_t>(chosen)]);
        StudioDoc.AssignToDifferentDevice(m_file);
    }
    return CPropertyPage::OnApply();
}
