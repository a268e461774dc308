// What the settings sheet's device pages and the single settings dialog share: the channel and
// SysEx ranges of a record, its time stamp as text, number lists, and the port change told to
// a host that keeps its own ports.
#pragma once

#include <memory>
#include <string>

#include "hostshim/Geometry.h"
#include "hostshim/Types.h"

class CComboBox;
class CWnd;
class TVTKey;
class VTBasics;
struct Synth;

namespace settings {

constexpr BYTE kPortRequestIn = 126;   // message-record codes of a changed IN and OUT port
constexpr BYTE kPortRequestOut = 127;

// The notification code and the control of a command's wParam.
inline UINT NotifyCode(WPARAM wParam) { return static_cast<UINT>(wParam >> 16); }
inline int ControlId(WPARAM wParam) { return static_cast<int>(wParam & 0xFFFF); }
// A channel byte held within 0 to 15 in the record (a negative signed byte becomes 0).
BYTE HoldMidiChannel(BYTE& channel);
// The record's lowest and highest SysEx channel (signed bytes 190 and 191).
int SysExLowest(const Synth* s);
int SysExHighest(const Synth* s);
// The standard local-time text of a time stamp; empty for 0.
std::string TimeText(DWORD stamp);
// Fills a drop-down list with the numbers first..last, each shown plus shown.
void FillNumbers(CComboBox& list, int first, int last, int shown = 0);
// Fills a drop-down list with the open OUT (or IN) ports as "%d. %s", numbered from 1.
void FillNumberedPorts(CComboBox& list, VTBasics* services, bool in);
// A control's place in its dialog's client area; before the dialog is first laid out its
// controls have none yet, and the place the layout file gives (layout) stands for it.
CRect PlaceOf(CWnd* dialog, int id, const CRect& layout);
// A tag key window (index 0 to 7) showing text, made in place of the dialog's control placeId
// at that control's place (see PlaceOf), which it takes over; null without that control or when
// the window could not be made.
std::unique_ptr<TVTKey> MakeKeyAt(CWnd* dialog, VTBasics* services, int index, int placeId,
                                  const CRect& layout, const char* text);
// Tells the services' main window of a changed port in host environment 3 (code 126 or 127).
void ReportPort(VTBasics* services, BYTE code, int port);

}  // namespace settings
