// The single settings dialog and the settings picture dialog (see VTSettings.h).
#include "studio/VTSettings.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>

#include "core/DataFile.h"
#include "core/KLFileBitmap.h"
#include "core/SharedDialogs.h"
#include "core/TVTKey.h"
#include "core/VTBasics.h"
#include "hostshim/App.h"
#include "studio/SettingsRules.h"
#include "studio/StudioSupport.h"

// Runs two modal dialogs: one edits a synth's ports, channels, patch bay settings, name, notes and
// eight key texts, the other shows a picture that closes on a click. RunSingleSettings builds the
// first; OnInitDialog copies the synth and the caller's buffers into the controls, MessageMap
// keeps dependent controls in step, and OnOK writes the controls back into the same memory. The
// synth and buffers are borrowed, so they must outlive the dialog. List indexes stand for stored
// values, offset by the lowest allowed value where a range need not start at zero, so filling and
// saving must use the same offsets. The picture dialog must load its bitmap first, because that
// gives the size of both windows.
VTSettings::VTSettings(VTBasics* services, Synth* synth, char* name, char* notes, char* keys,
                       unsigned nameLength, unsigned notesLength, CWnd* parent)
    : CDialog(kTemplate, parent),
      m_synth(synth),
      m_name(name),
      m_notes(notes),
      m_keys(keys),
      m_nameLength(nameLength),
      m_notesLength(notesLength),
      m_services(services),
      m_hostPorts(services->GetOPTData())
{
    // The synth is read here without a null check; RunSingleSettings refuses a null one
    // beforehand.
    m_stamp = settings::TimeText(synth->m_lastReceiveTime).c_str();
}

// Covers keys still held when no WM_DESTROY came. After a normal close the pointers are already
// null and this does nothing.
VTSettings::~VTSettings() { DeleteKeys(); }

void VTSettings::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    // Controls are attached on the loading pass alone. Values are not exchanged here: OnInitDialog
    // fills the controls and OnOK reads them.
    if (dx->m_bSaveAndValidate != 0)
        return;
    DDX_Control(dx, kName, m_nameEdit);
    DDX_Control(dx, kNotes, m_notesEdit);
    DDX_Control(dx, kIn, m_in);
    DDX_Control(dx, kOut, m_out);
    DDX_Control(dx, kBayPort, m_bayPort);
    DDX_Control(dx, kSysEx, m_sysex);
    DDX_Control(dx, kChannel, m_channel);
    DDX_Control(dx, kBayChannel, m_bayChannel);
    DDX_Control(dx, kPatch, m_patch);
    DDX_Control(dx, kController, m_controller);
    DDX_Control(dx, kRevert, m_revert);
}

void VTSettings::EnableByBayOn()
{
    // Disabled controls keep their contents, so OnOK still stores the patch bay values while the
    // bay is switched off.
    const BOOL on = IsDlgButtonChecked(kBayOn) != 0 ? TRUE : FALSE;
    for (int id : {kRevert, kBayRevert, kBayPort, kBayManual, kBayChannel, kController})
        if (CWnd* item = GetDlgItem(id))
            item->EnableWindow(on);
}

void VTSettings::MakeKeys()
{
    // The keys buffer is eight slots of kKeyText bytes laid end to end. One byte less than a slot
    // is copied into a zeroed array, so the text is terminated even when the slot is full.
    for (int i = 0; i < 8; ++i) {
        char text[kKeyText] = {};
        std::memcpy(text, m_keys + i * kKeyText, kKeyText - 1);
        // The layout's places: a column right of the device settings.
        m_keyWnds[i] = settings::MakeKeyAt(this, m_services, i, kFirstKeyPlace + i,
                                           CRect(460, 40 + i * 26, 620, 58 + i * 26), text)
                           .release();
    }
}

void VTSettings::DeleteKeys()
{
    for (TVTKey*& key : m_keyWnds) {
        // The window goes before its object, since messages sent during destruction still reach
        // the object. Nulling the pointer afterwards makes a second call harmless.
        if (key != nullptr && key->m_hWnd != nullptr)
            key->DestroyWindow();
        delete key;
        key = nullptr;
    }
}

BOOL VTSettings::OnInitDialog()
{
    const BOOL result = CDialog::OnInitDialog();
    Synth* s = m_synth;
    // The synth's make and model fields may fill their arrays without a terminator; the extra
    // zeroed byte supplies one.
    char make[sizeof s->m_make + 1] = {};
    char model[sizeof s->m_model + 1] = {};
    std::memcpy(make, s->m_make, sizeof s->m_make);
    std::memcpy(model, s->m_model, sizeof s->m_model);
    SetDlgItemText(kMakeModel, (std::string(make) + " " + model).c_str());
    struct Text {
        char* buffer;
        CEdit& edit;
        int id;
        int label;
        unsigned limit;
    };
    // The notes limit leaves room for the terminator. Lengths are unsigned, so the test for zero
    // keeps 0 - 1 from wrapping to a huge limit.
    const Text texts[] = {{m_name, m_nameEdit, kName, kNameLabel, m_nameLength},
                          {m_notes, m_notesEdit, kNotes, kNotesLabel, m_notesLength > 0 ? m_notesLength - 1 : 0}};
    for (const Text& text : texts) {
        if (text.buffer == nullptr) {
            // A null buffer means the caller does not want that text edited, so the field and its
            // label are greyed and OnOK skips it.
            GetDlgItem(text.id)->EnableWindow(FALSE);
            GetDlgItem(text.label)->EnableWindow(FALSE);
            continue;
        }
        // strnlen stops at the limit, so a buffer without a terminator is not read past it.
        SetDlgItemText(text.id, std::string(text.buffer, strnlen(text.buffer, text.limit)).c_str());
        text.edit.SetLimitText(static_cast<int>(text.limit));
    }
    SetDlgItemText(kStamp, m_stamp);

    // Each list chooses the stored value as it is: a value outside the list chooses nothing.
    if (m_hostPorts == nullptr) {
        // With host port data present these lists stay empty. Their selection is then -1, and OnOK
        // leaves the stored ports alone.
        settings::FillNumberedPorts(m_in, m_services, true);
        settings::FillNumberedPorts(m_out, m_services, false);
        settings::FillNumberedPorts(m_bayPort, m_services, false);
        m_in.SetCurSel(s->m_portIn < m_in.GetCount() ? s->m_portIn : -1);
        m_out.SetCurSel(s->m_portOut < m_out.GetCount() ? s->m_portOut : -1);
        m_bayPort.SetCurSel(s->m_patchBayPort < m_bayPort.GetCount() ? s->m_patchBayPort : -1);
    }
    if (settings::SysExLowest(s) == settings::SysExHighest(s) || s->m_channelPos == 0) {
        // The list is left empty as well as disabled, so OnOK finds no selection and keeps the
        // stored channel.
        GetDlgItem(kSysEx)->EnableWindow(FALSE);
    } else {
        settings::FillNumbers(m_sysex, settings::SysExLowest(s), settings::SysExHighest(s), s->m_channelsFromZero != 0 ? 0 : 1);
        // The index counts from the lowest SysEx value: with a lowest of 4, a stored 6 selects
        // entry 2, and OnOK adds the 4 back.
        m_sysex.SetCurSel(s->m_channel - settings::SysExLowest(s));
    }
    settings::FillNumbers(m_channel, 1, 16);
    m_channel.SetCurSel(settings::HoldMidiChannel(s->m_auditionChannel));
    settings::FillNumbers(m_bayChannel, 1, 16);
    // Channels are stored from 0 but listed from 1, so a stored 9 selects the entry for channel
    // 10.
    m_bayChannel.SetCurSel(s->m_patchBayChannel);
    if (s->m_hasDeviceId == 0) {
        GetDlgItem(kPatch)->EnableWindow(FALSE);
    } else {
        settings::FillNumbers(m_patch, studio::LowestPatch(s), studio::HighestPatch(s));
        // Same offset as for SysEx: the index is the patch less the lowest patch, and OnOK
        // reverses it.
        m_patch.SetCurSel(studio::SynthPatch(s) - studio::LowestPatch(s));
    }
    settings::FillNumbers(m_controller, 0, 127);
    m_controller.SetCurSel(s->m_patchBay);
    settings::FillNumbers(m_revert, 0, 127);
    m_revert.SetCurSel(s->m_patchBayRevert);
    // Bit 1 is bay on, 2 is manual and 4 is revert; a stored 5 ticks on and revert.
    CheckDlgButton(kBayOn, (s->m_patchBayBits & 1) != 0);
    CheckDlgButton(kBayManual, (s->m_patchBayBits & 2) != 0);
    CheckDlgButton(kBayRevert, (s->m_patchBayBits & 4) != 0);
    // Must follow the tick boxes, because it reads the state of the bay-on box.
    EnableByBayOn();

    if (m_keys != nullptr && m_services->MainProgramType(-1) != 5) {
        MakeKeys();
    } else {
        // Without keys the dialog is narrowed to its make and model line.
        const CRect line = settings::PlaceOf(this, kMakeModel, CRect(16, 12, 436, 32));
        CRect dialog;
        GetWindowRect(&dialog);
        // The left margin is repeated on the right: a line from 16 to 436 gives a width of 452.
        // The height is kept.
        SetWindowPos(nullptr, 0, 0, line.right + line.left, dialog.Height(), SWP_NOMOVE | SWP_NOZORDER);
    }
    return result;
}

LRESULT VTSettings::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The keys are child windows, so they are removed before the base class handles the message
    // and while their parent still exists. OnOK has read their texts by then, as it does so before
    // ending the dialog.
    if (message == WM_DESTROY)
        DeleteKeys();
    return CDialog::WindowProc(message, wParam, lParam);
}

int VTSettings::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == TVTKey::kMsgSetNeighbourKey) {
        // wParam is the key's index and lParam a pointer to its new text. An index above 7, a
        // missing key or a null text changes nothing, yet the message still counts as handled.
        const auto index = static_cast<size_t>(wParam);
        if (index < 8 && m_keyWnds[index] != nullptr && lParam != 0)
            m_keyWnds[index]->SetKey(reinterpret_cast<const char*>(lParam));
        return 1;
    }
    if (HelpButtonClicked(message, wParam, 4))
        return 1;
    if (message == WM_COMMAND && settings::NotifyCode(wParam) == BN_CLICKED) {
        switch (settings::ControlId(wParam)) {
        case kBayOn: EnableByBayOn(); return 1;
        case kTagsButton:
            m_services->VTBasicsSetVTKeys(this);
            Invalidate(TRUE);
            return 1;
        default: break;
        }
    }
    // The two channels are one value for such a format: choosing either chooses the other.
    if (message == WM_COMMAND && settings::NotifyCode(wParam) == CBN_SELCHANGE && studio::MidiFollowsSysEx(m_synth) &&
        (settings::ControlId(wParam) == kChannel || settings::ControlId(wParam) == kSysEx)) {
        // The position is copied, not the number shown: choosing the fourth entry in one list
        // chooses the fourth in the other.
        CComboBox& other = settings::ControlId(wParam) == kChannel ? m_sysex : m_channel;
        const CComboBox& chosen = settings::ControlId(wParam) == kChannel ? m_channel : m_sysex;
        // The SysEx list is empty when the synth has no range of SysEx channels to choose from.
        if (other.GetCount() > 0)
            other.SetCurSel(chosen.GetCurSel());
        return 1;
    }
    return CDialog::MessageMap(message, wParam, lParam);
}

// Writes straight into the synth and the caller's buffers, so cancelling leaves these values as
// they were. The base OnOK is not called; EndDialog closes the dialog.
void VTSettings::OnOK()
{
    Synth* s = m_synth;
    // The length passed counts the terminator, so it is the full buffer size.
    if (m_name != nullptr)
        GetDlgItemText(kName, m_name, static_cast<int>(m_nameLength));
    if (m_notes != nullptr)
        GetDlgItemText(kNotes, m_notes, static_cast<int>(m_notesLength));
    for (int i = 0; i < 8; ++i)
        if (m_keys != nullptr && m_keyWnds[i] != nullptr)
            m_keyWnds[i]->GetWindowText(m_keys + i * kKeyText, kKeyText);
    // A list without a choice keeps the stored port.
    if (m_in.GetCurSel() >= 0 && m_in.GetCurSel() != s->m_portIn) {
        s->m_portIn = static_cast<BYTE>(m_in.GetCurSel());
        // Reported only when the port differs from the stored one, and after storing, so the new
        // number is sent.
        settings::ReportPort(m_services, settings::kPortRequestIn, s->m_portIn);
    }
    if (m_out.GetCurSel() >= 0 && m_out.GetCurSel() != s->m_portOut) {
        s->m_portOut = static_cast<BYTE>(m_out.GetCurSel());
        settings::ReportPort(m_services, settings::kPortRequestOut, s->m_portOut);
    }
    if (settings::SysExLowest(s) != settings::SysExHighest(s) && m_sysex.GetCurSel() >= 0)
        s->m_channel = static_cast<BYTE>(settings::SysExLowest(s) + m_sysex.GetCurSel());
    if (m_channel.GetCurSel() >= 0)
        s->m_auditionChannel = static_cast<BYTE>(m_channel.GetCurSel());
    if (s->m_hasDeviceId != 0 && m_patch.GetCurSel() >= 0)
        studio::SetSynthPatch(s, studio::LowestPatch(s) + m_patch.GetCurSel());
    if (m_controller.GetCurSel() >= 0)
        s->m_patchBay = static_cast<BYTE>(m_controller.GetCurSel());
    // The byte is rebuilt whole from the three boxes: on and manual without revert gives 3.
    s->m_patchBayBits = static_cast<BYTE>((IsDlgButtonChecked(kBayOn) != 0 ? 1 : 0) |
                                          (IsDlgButtonChecked(kBayManual) != 0 ? 2 : 0) |
                                          (IsDlgButtonChecked(kBayRevert) != 0 ? 4 : 0));
    if (m_bayPort.GetCurSel() >= 0)
        s->m_patchBayPort = static_cast<BYTE>(m_bayPort.GetCurSel());
    if (m_bayChannel.GetCurSel() >= 0)
        s->m_patchBayChannel = static_cast<BYTE>(m_bayChannel.GetCurSel());
    if (m_revert.GetCurSel() >= 0)
        s->m_patchBayRevert = static_cast<BYTE>(m_revert.GetCurSel());
    EndDialog(1);
}

int RunSingleSettings(VTBasics* services, Synth* synth, char* name, char* notes, char* keys,
                      unsigned nameLength, unsigned notesLength)
{
    if (services == nullptr || synth == nullptr)
        return 0;
    // Declared before the dialog, so it is destroyed after it and covers the template's whole use.
    DialogResourceScope resources;
    VTSettings dialog(services, synth, name, notes, keys, nameLength, notesLength);
    // 1 means the values were written back; cancelling, a failed dialog and null arguments all
    // give 0.
    return dialog.DoModal() == 1 ? 1 : 0;
}

// ---- the settings picture --------------------------------------------------------------------

VTSettings2Win::VTSettings2Win() = default;

VTSettings2Win::~VTSettings2Win() { delete m_picture; }

tagSIZE VTSettings2Win::LoadPicture(VTBasics* services)
{
    // The program's pictures live in its resource folder here.
    char folder[256] = {};
    services->MainGetResourcePath(folder, sizeof folder);
    const std::string path = std::string(folder) + "/VTBmp/ButtonBars/Basics/Settings.bmp";
    // A repeated call replaces the earlier picture, which this window owns.
    delete m_picture;
    m_picture = new KLFileBitmap(path.c_str());
    if (m_picture->GetWidth() <= 0 || m_picture->GetHeight() <= 0) {
        // A picture without a size counts as not loaded. It is dropped, and the fixed 100 by 100
        // still gives the dialog a clickable area.
        delete m_picture;
        m_picture = nullptr;
        return tagSIZE{100, 100};
    }
    return tagSIZE{m_picture->GetWidth(), m_picture->GetHeight()};
}

int VTSettings2Win::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_LBUTTONDOWN) {
        if (CWnd* dialog = GetParent())
            dialog->PostMessage(WM_COMMAND, IDOK, 0);
        return 1;
    }
    return CWnd::MessageMap(message, wParam, lParam);
}

VTSettings2::VTSettings2(VTBasics* services, CWnd* parent) : CDialog(kTemplate, parent), m_services(services) {}

BOOL VTSettings2::OnInitDialog()
{
    const BOOL result = CDialog::OnInitDialog();
    // Loading comes first because the child and the dialog both take the picture's size.
    const tagSIZE size = m_child.LoadPicture(m_services);
    m_child.Create(nullptr, "Settings", WS_VISIBLE, CRect(0, 0, size.cx, size.cy), this, 1000);
    SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
    return result;
}

// The result is 1 whatever happens, even without services, so it does not tell whether the picture
// was shown.
int VTSettings2Dlg(VTBasics* services, Synth*)
{
    if (services == nullptr)
        return 1;
    DialogResourceScope resources;
    VTSettings2 dialog(services);
    dialog.DoModal();
    return 1;
}
