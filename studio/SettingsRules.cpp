// The device settings' shared rules (see SettingsRules.h).
#include "studio/SettingsRules.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "core/DataFile.h"
#include "core/TVTKey.h"
#include "core/VTBasics.h"
#include "hostshim/Controls.h"
#include "studio/StudioSupport.h"

namespace settings {

// Reads the byte as signed: 200 is -56 and becomes 0, 20 becomes 15, 7 stays. The record itself is
// changed, not just the returned value.
BYTE HoldMidiChannel(BYTE& channel)
{
    const auto value = static_cast<signed char>(channel);
    channel = static_cast<BYTE>(value < 0 ? 0 : std::min<int>(value, 15));
    return channel;
}

int SysExLowest(const Synth* s) { return static_cast<signed char>(s->m_setup190); }
int SysExHighest(const Synth* s) { return static_cast<signed char>(s->m_setup191); }

// Also empty when the stamp cannot be converted. Unlike ctime's text, this has no line break at
// the end.
std::string TimeText(DWORD stamp)
{
    if (stamp == 0)
        return {};
    const auto when = static_cast<time_t>(stamp);
    std::tm local{};
    if (localtime_r(&when, &local) == nullptr)
        return {};
    char text[64];
    std::strftime(text, sizeof text, "%a %b %d %H:%M:%S %Y", &local);
    return text;
}

// FillNumbers(list, 0, 15, 1) shows 1 to 16 for the values 0 to 15. With first above last the list
// is just emptied.
void FillNumbers(CComboBox& list, int first, int last, int shown)
{
    list.ResetContent();
    for (int value = first; value <= last; ++value)
        list.AddString(std::to_string(value + shown).c_str());
}

void FillNumberedPorts(CComboBox& list, VTBasics* services, bool in)
{
    list.ResetContent();
    for (int port = 0; port < studio::PortCount(services, in); ++port) {
        char line[300];
        // The cast matters because snprintf's variable arguments convert nothing by themselves.
        // Names too long for the line are cut.
        std::snprintf(line, sizeof line, "%d. %s", port + 1,
                      static_cast<const char*>(studio::PortName(services, in, port)));
        list.AddString(line);
    }
}

// GetWindowRect answers in screen coordinates, hence the conversion to the dialog's own. A width
// of 0 marks a control not laid out yet.
CRect PlaceOf(CWnd* dialog, int id, const CRect& layout)
{
    CRect place;
    if (CWnd* control = dialog->GetDlgItem(id)) {
        control->GetWindowRect(&place);
        dialog->ScreenToClient(&place);
    }
    return place.Width() > 0 ? place : layout;
}

// The control's place is read before the control is destroyed, and the key takes its id. If Create
// fails, the key is freed but the control is already gone, so a caller cannot fall back on it.
std::unique_ptr<TVTKey> MakeKeyAt(CWnd* dialog, VTBasics* services, int index, int placeId,
                                  const CRect& layout, const char* text)
{
    CWnd* place = dialog->GetDlgItem(placeId);
    if (place == nullptr)
        return nullptr;
    const CRect rect = PlaceOf(dialog, placeId, layout);
    auto key = std::make_unique<TVTKey>(services, text, index, dialog, nullptr, nullptr, 0);
    // The place's own spot: this platform's y grows downwards as the dialog's does.
    key->m_attr.m_x = rect.left;
    key->m_attr.m_y = rect.top;
    key->m_attr.m_width = rect.Width();
    key->m_attr.m_value3 = static_cast<DWORD>(placeId);
    place->DestroyWindow();
    return key->Create() ? std::move(key) : nullptr;
}

// The port number travels by value inside a pointer-sized argument and must not be dereferenced.
// The record lives on the stack, so this has to be a SendMessage, which returns after handling,
// and not a posted message.
void ReportPort(VTBasics* services, BYTE code, int port)
{
    if (services->MainEnvironment(-1) != 3 || services->GetMDIFrame() == nullptr)
        return;
    Message message{};
    message.m_code = code;
    message.m_args[2] = reinterpret_cast<void*>(static_cast<intptr_t>(port));
    services->GetMDIFrame()->SendMessage(0x8000, 0, reinterpret_cast<LPARAM>(&message));
}

}  // namespace settings
