// What the transfer status windows show, apart from the windows: their looks from the
// preferences INI, where their controls go, the text lines of the receive window and the
// messages it collects. Pure, so that it is tested without windows.
#pragma once

#include <string>
#include <vector>

#include "hostshim/CString.h"
#include "hostshim/Geometry.h"
#include "hostshim/Types.h"

struct DataFile;

constexpr const char* kMidiInWindowSection = "Midi In Window";
constexpr const char* kMidiOutWindowSection = "Midi Out Window";

// The looks of one window kind ("Midi In Window" or "Midi Out Window").
struct StatusLooks {
    int lineY[5] = {16, 64, 80, 96, 160};  // Line1Y to Line5Y
    COLORREF colour = 0;
    int xOfs = 0;
    int yOfs = 0;
    int width = 0;   // used only when width and height are both set
    int height = 0;
    int font1H = 20;  // the large font is 4 less high
    int font2H = 16;  // the small one too
};
// The section of the INI file; missing keys keep the defaults.
StatusLooks ReadStatusLooks(const char* ini, const char* section);

// The area the texts and controls are laid out in: the client size, or Width and Height when
// both are set, offset by XOfs and YOfs.
struct StatusArea {
    int x, y, w, h;
};
StatusArea StatusAreaOf(const CRect& client, const StatusLooks& looks);

struct InStatusLayout {
    CRect ok, cancel, cancelAll, fastTips, bytes, patches, messageBox;
};
// firstTime: the message box's place when it is first made, else its place on resizing.
InStatusLayout LayoutInStatus(const StatusArea& area, bool patchProgressShown, bool firstTime);

struct OutStatusLayout {
    CRect cancel, progress;
};
OutStatusLayout LayoutOutStatus(const StatusArea& area);

// One text line of the receive window: drawn centred in the band [top, bottom] of the text area.
struct StatusTextLine {
    int top;
    int bottom;
    bool large;
    std::string text;
};
// The line under the received count while nothing has arrived.
constexpr const char* kStatusWaitHint = "Nothing received yet: Cancel (or Escape) ends the wait";
// The lines the receive window draws for file, with the port names and the received count;
// the text area starts at areaTop. bankProgressOnly is the preference of that name.
std::vector<StatusTextLine> InStatusLines(const DataFile* file, const StatusLooks& looks,
                                          int areaTop, const char* inPortName,
                                          const char* outPortName, DWORD received,
                                          bool bankProgressOnly);

// Whether a Synth is received patch by patch, which shows the patch progress.
bool ReceivedPatchByPatch(const DataFile* file);

// Appends a status message to the receive window's message text: each line of message (line
// ends become "\r\n") then "\r\n\r\n"; the counts line, the loop warning when received equals
// sent, and the closing hint. The message's lines and the counts line go to monitorLines.
void AppendStatusMessage(CString& text, const char* message, DWORD received, DWORD sent,
                         int loops, std::vector<std::string>* monitorLines);
// The message text a receive window starts with.
constexpr const char* kStatusMessagesStart = "Messages\r\n=========\r\n\r\n";
