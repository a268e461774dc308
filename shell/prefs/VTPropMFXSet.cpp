// The plug-in send settings page (see VTPropMFXSet.h).
#include "shell/prefs/VTPropMFXSet.h"

#include <cstring>

#include "core/VTBasics.h"

namespace {

constexpr int kSendOnProgramChange = 103;
constexpr int kTrigger = 105;
constexpr int kPass = 104;
constexpr int kSendElement = 109;
constexpr int kSelectElement = 111;
constexpr int kBankElement = 110;
constexpr int kTimeText = 107;
constexpr int kChannelFilter = 108;
constexpr int kRoute = 2040;
constexpr int kRoutePort = 2122;
constexpr int kRouteDefault = 121;
constexpr int kRoutePortDefault = 122;

// A byte flag of the object as a setting.
std::function<int(int)> Flag(MFXSendSettings* mfx, BYTE MFXSendSettings::*field)
{
    // The accessor keeps the bare pointer and runs at loading and again at Apply, so the send
    // object must outlive the page. A read gives 0 or 1 whatever non-zero value the byte holds.
    return [mfx, field](int v) {
        if (v >= 0)
            mfx->*field = static_cast<BYTE>(v != 0 ? 1 : 0);
        return mfx->*field != 0 ? 1 : 0;
    };
}

std::function<int(int)> Byte(BYTE* field)
{
    return [field](int v) {
        if (v >= 0)
            *field = static_cast<BYTE>(v);
        return static_cast<int>(*field);
    };
}

}  // namespace

int TriggerProgramOf(const std::string& text)
{
    // DecimalOf gives 0 for text without a leading number, so an empty field stores program 0,
    // while "-5" and "200" both store 127.
    const int typed = DecimalOf(text);
    return typed < 0 || typed > 127 ? 127 : typed;
}

VTPropMFXSet::VTPropMFXSet(MFXSendSettings* mfx) : VTPropPage(2015, "VTPropMFXSet", "Plugin"), m_mfx(mfx) {}

void VTPropMFXSet::Bind()
{
    // Without a send object the page keeps its resource's controls and writes nothing.
    if (m_mfx == nullptr)
        return;
    MFXSendSettings* o = m_mfx;
    Check(112, Flag(o, &MFXSendSettings::m_sendOnLoad));
    Check(101, Flag(o, &MFXSendSettings::m_sendOnStart));
    Check(102, Flag(o, &MFXSendSettings::m_sendOnLoop));
    Check(113, Flag(o, &MFXSendSettings::m_sendOnStop));
    Check(kSendOnProgramChange, Flag(o, &MFXSendSettings::m_sendOnProgramChange));
    // The trigger number and the time text have no accessor: Arrange fills them and StoreMore
    // reads them back, so their rows serve just to mark the page modified.
    Watch(kTrigger);
    Check(kPass, Flag(o, &MFXSendSettings::m_passProgramChange));
    Check(kSendElement, Flag(o, &MFXSendSettings::m_sendElementOnProgramChange));
    Check(kSelectElement, Flag(o, &MFXSendSettings::m_selectElementOnProgramChange));
    Check(106, Flag(o, &MFXSendSettings::m_sendAtTime));
    Watch(kTimeText);
    // The list index is the stored byte, so Omni must stay first: 0 is Omni, and 1 to 16 are the
    // channels of that number.
    std::vector<std::string> channels = {"Omni"};
    for (int channel = 1; channel <= 16; ++channel)
        channels.push_back("Channel " + std::to_string(channel));
    Choice(kChannelFilter, Byte(&o->m_channelFilter), channels);
    Check(kBankElement, Flag(o, &MFXSendSettings::m_bankElementSwitch));
    for (int n = 0; n < 3; ++n)
        Check(11002 + n, Byte(&o->m_sendKinds[n]));
    Check(11005, Flag(o, &MFXSendSettings::m_sendFirstAlways));
    Check(11006, Flag(o, &MFXSendSettings::m_sendEveryKind));
    // These two bytes hold 0xFF for on, where Flag would write 1, so they need an accessor of
    // their own.
    const auto route = [](BYTE* field) {
        return [field](int v) {
            if (v >= 0)
                *field = v != 0 ? 0xFF : 0;
            return *field != 0 ? 1 : 0;
        };
    };
    Check(kRoute, route(&o->m_routeToEditor));
    Check(kRoutePort, route(&o->m_routeToEditorPort));
    Choice(114, Byte(&o->m_selection[0]), {});
    Choice(115, Byte(&o->m_selection[1]), {});
}

void VTPropMFXSet::ProgramChangeRule()
{
    // The three boxes are unticked before they are disabled, because Apply reads disabled boxes
    // too and would store an old tick. Turning the switch off enables them again but brings no
    // earlier tick back.
    const bool on = Checked(kSendOnProgramChange);
    for (int id : {kSendElement, kSelectElement, kBankElement}) {
        if (on)
            SetChecked(id, false);
        Enable(id, !on);
    }
}

void VTPropMFXSet::ElementRule()
{
    const bool on = Checked(kSendElement);
    if (on)
        SetChecked(kSendOnProgramChange, false);
    Enable(kSendOnProgramChange, !on);
    Enable(kSelectElement, true);
    Enable(kBankElement, true);
}

void VTPropMFXSet::Arrange()
{
    if (m_mfx != nullptr) {
        // A full text field need not end in a zero, so it is copied into a zeroed buffer one byte
        // longer.
        char text[sizeof m_mfx->m_sendTimeText + 1] = {};
        std::memcpy(text, m_mfx->m_sendTimeText, sizeof m_mfx->m_sendTimeText);
        SetDlgItemText(kTimeText, text);
        SetDlgItemText(kTrigger, std::to_string(m_mfx->m_triggerProgram).c_str());
        // If both flags are stored as set, the first branch wins: ProgramChangeRule unticks the
        // element box, and the next Apply writes that back.
        if (m_mfx->m_sendOnProgramChange != 0)
            ProgramChangeRule();
        else if (m_mfx->m_sendElementOnProgramChange != 0)
            ElementRule();
    }
    // Hiding does not unbind: Apply still stores those of the hidden controls that have a row,
    // from the state they were loaded with or a rule gave them.
    for (int id : {kPass, kSendElement, kSelectElement, kBankElement, 11001, kChannelFilter})
        Hide(id);
    if (CWnd* removed = GetDlgItem(200))
        removed->DestroyWindow();
}

bool VTPropMFXSet::Command(int id, UINT code)
{
    if (code != BN_CLICKED)
        return false;
    switch (id) {
    case kSendOnProgramChange: ProgramChangeRule(); return false;
    case kSendElement: ElementRule(); return false;
    // Defaults for new plug-in instances, stored at once.
    case kRouteDefault: m_basics->RouteToEditor(Checked(kRoute) ? 1 : 0); return true;
    case kRoutePortDefault: m_basics->RouteToEditorMidiPort(Checked(kRoutePort) ? 1 : 0); return true;
    case 11006: return true;
    default: return false;
    }
}

void VTPropMFXSet::StoreMore()
{
    if (m_mfx == nullptr)
        return;
    m_mfx->m_triggerProgram = static_cast<BYTE>(TriggerProgramOf(Text(kTrigger)));
    // The limit of nine characters bounds the copy below, so it must not exceed the size of
    // m_sendTimeText. The zero fill removes the tail of a longer earlier text, and ConvertSendTime
    // comes last because the new text must be in place.
    const std::string time = Text(kTimeText, 9);
    std::memset(m_mfx->m_sendTimeText, 0, sizeof m_mfx->m_sendTimeText);
    std::memcpy(m_mfx->m_sendTimeText, time.c_str(), time.size());
    m_mfx->ConvertSendTime();
}
