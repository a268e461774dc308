// The transfer status windows' looks, layout, text lines and collected messages.
#include "midi/TransferStatusLayout.h"

#include <cstdio>

#include "core/DataFile.h"
#include "core/SmallServices.h"
#include "hostshim/Profile.h"
#include "midi/FamilyTransfers.h"

namespace {

// Turns the preferences and a data file into what the status windows show, without touching a
// window. ReadStatusLooks gives the looks, StatusAreaOf joins them with the client area, and the
// layout functions place buttons and bars inside the result, measured up from its bottom edge.
// InStatusLines uses the same looks to place the text of the receive window, and
// AppendStatusMessage builds its running message text. Apart from the reading of preferences,
// results depend on the arguments alone, so the windows can call these again after each resize or
// tick.
constexpr int kButtonWidth = 80;
constexpr int kButtonHalf = kButtonWidth / 2;
constexpr int kRowTop = 60;     // the buttons' row, up from the area's bottom
constexpr int kRowBottom = 38;
constexpr int kGap = 8;
constexpr int kUnderHeight = 22;  // a button placed under another
constexpr int kBarTop = 96;
constexpr int kBarBottom = 74;
constexpr int kBarInset = 24;
constexpr int kPatchBarRise = 44;
constexpr int kBoxTop = 212;
constexpr int kBoxBottom = 108;


// A field of at most size characters that need not end in a zero.
std::string Field(const char* text, size_t size)
{
    size_t length = 0;
    // The length is tested before the character is read, so a field filled to its last byte is not
    // read past its end.
    while (length < size && text[length] != 0)
        ++length;
    return std::string(text, length);
}

}  // namespace

StatusLooks ReadStatusLooks(const char* ini, const char* section)
{
    StatusLooks looks;
    auto read = [&](const char* key, int fallback) {
        return GetPrivateProfileInt(section, key, fallback, ini);
    };
    for (int i = 0; i < 5; ++i) {
        // The keys count from 1 and the array from 0: Line1Y goes to lineY[0] and Line5Y to
        // lineY[4]. A missing key keeps the default already in looks.
        const std::string key = "Line" + std::to_string(i + 1) + "Y";
        looks.lineY[i] = read(key.c_str(), looks.lineY[i]);
    }
    looks.colour = static_cast<COLORREF>(read("Color", 0));
    looks.xOfs = read("XOfs", 0);
    looks.yOfs = read("YOfs", 0);
    looks.width = read("Width", 0);
    looks.height = read("Height", 0);
    looks.font1H = read("Font1H", looks.font1H);
    looks.font2H = read("Font2H", looks.font2H);
    return looks;
}

StatusArea StatusAreaOf(const CRect& client, const StatusLooks& looks)
{
    StatusArea area{looks.xOfs, looks.yOfs, client.Width(), client.Height()};
    // A size counts when both parts are set. For a 640 by 480 client with Width 300 and Height 0,
    // the area stays 640 by 480; the offsets apply in either case.
    if (looks.width != 0 && looks.height != 0) {
        area.w = looks.width;
        area.h = looks.height;
    }
    return area;
}

InStatusLayout LayoutInStatus(const StatusArea& a, bool patchProgressShown, bool firstTime)
{
    InStatusLayout l;
    // For a 640 by 480 area at the origin the row runs from 420 to 442, with Ok from 120 to 200
    // and Cancel from 440 to 520.
    const int top = a.y + a.h - kRowTop;
    const int bottom = a.y + a.h - kRowBottom;
    const int c1 = a.x + a.w / 4;
    const int c3 = a.x + 3 * a.w / 4;
    l.ok = CRect(c1 - kButtonHalf, top, c1 + kButtonHalf, bottom);
    l.cancel = CRect(c3 - kButtonHalf, top, c3 + kButtonHalf, bottom);
    // Cancel All sits left of Cancel if it clears Ok by more than the gap. At width 640 it takes
    // 352 to 432; at width 320 its left edge would be 112, not beyond 128, so it goes under
    // Cancel.
    if (c3 - 128 > l.ok.right + kGap)
        l.cancelAll = CRect(c3 - 128, top, c3 - 48, bottom);
    else
        l.cancelAll = CRect(l.cancel.left, l.ok.bottom + kGap, l.cancel.left + kButtonWidth,
                            l.ok.bottom + kGap + kUnderHeight);
    l.fastTips = CRect(l.ok.right + kGap, l.ok.top, l.ok.right + kGap + kButtonWidth, l.ok.bottom);
    // Needs the final place of Cancel All. At width 400 Fast Tips would end at 228 and Cancel All
    // starts at 172, so Fast Tips moves under Ok.
    if (l.fastTips.right + kGap > l.cancelAll.left)
        l.fastTips = CRect(l.ok.left, l.ok.bottom + kGap, l.ok.right, l.ok.bottom + kGap + kUnderHeight);
    l.bytes = CRect(a.x + kBarInset, a.y + a.h - kBarTop, a.x + a.w - kBarInset, a.y + a.h - kBarBottom);
    l.patches = l.bytes;
    // Raised by 44, twice the bar's height of 22, which leaves 22 free between the two bars.
    l.patches.OffsetRect(0, -kPatchBarRise);
    // The box has the same width in both cases, but its margins are 16 and 32 when first made and
    // 24 on both sides after a resize.
    if (firstTime)
        l.messageBox = CRect(a.x + 16, a.y + kBoxTop, a.x + a.w - 32, a.y + a.h - kBoxBottom);
    else
        l.messageBox = CRect(a.x + kBarInset, a.y + kBoxTop, a.x + a.w - kBarInset, a.y + a.h - kBoxBottom);
    // The whole box moves up, so its bottom goes from 108 to 152 above the area's bottom, clear of
    // the patch bar, whose top is at 140.
    if (patchProgressShown)
        l.messageBox.OffsetRect(0, -kPatchBarRise);
    return l;
}

// Cancel and the bar take the same places as in the receive window, so both windows look alike for
// the same area.
OutStatusLayout LayoutOutStatus(const StatusArea& a)
{
    OutStatusLayout l;
    const int c3 = a.x + 3 * a.w / 4;
    l.cancel = CRect(c3 - kButtonHalf, a.y + a.h - kRowTop, c3 + kButtonHalf, a.y + a.h - kRowBottom);
    l.progress = CRect(a.x + kBarInset, a.y + a.h - kBarTop, a.x + a.w - kBarInset, a.y + a.h - kBarBottom);
    return l;
}

bool ReceivedPatchByPatch(const DataFile* file)
{
    const Synth* synth = GetSynth(file);
    // Exactly 1 counts, not other non-zero values. True also promises that the file has a synth,
    // which SetDataFile relies on.
    return synth != nullptr && synth->m_usesPatchBits == 1;
}

std::vector<StatusTextLine> InStatusLines(const DataFile* file, const StatusLooks& looks,
                                          int areaTop, const char* inPortName,
                                          const char* outPortName, DWORD received,
                                          bool bankProgressOnly)
{
    std::vector<StatusTextLine> lines;
    const Synth* synth = GetSynth(file);
    if (synth == nullptr)
        return lines;
    const int* y = looks.lineY;
    auto band = [&](int n, bool large, std::string text) {
        // A band reaches to one row above the next position, so n may be 3 at most; the fifth
        // position has no successor and is handled apart.
        lines.push_back({areaTop + y[n], areaTop + y[n + 1] - 1, large, std::move(text)});
    };
    if (const DFXtra* xtra = GetXtra(file))
        band(0, true, "Receiving: " + Field(xtra->m_instrumentName, sizeof xtra->m_instrumentName) +
                          " " + Field(synth->m_model, sizeof synth->m_model));
    band(1, false, std::string("MIDI IN Port: ") + (inPortName != nullptr ? inPortName : ""));
    band(2, false, std::string("MIDI OUT Port: ") + (outPortName != nullptr ? outPortName : ""));
    // The channel is stored from 0, so a stored 4 is shown as 5 unless the instrument itself
    // counts from 0.
    if (synth->m_hasChannel != 0)
        band(3, false, FormatString("SysEx Channel: %d",
                              synth->m_channel + (synth->m_channelsFromZero != 0 ? 0 : 1)));
    // The last band is as high as the one above it.
    std::string last = bankProgressOnly && !ReceivedPatchByPatch(file)
                           ? "Waiting to Receive SysEx"
                           : FormatString("Bytes Received: %d", static_cast<int>(received));
    // With positions 130 and 150 and an area top of 0 the height is 20: the last line fills 150 to
    // 169 and the hint, if shown, 170 to 189.
    const int height = y[4] - y[3];
    lines.push_back({areaTop + y[4], areaTop + y[4] + height - 1, false, std::move(last)});
    // A silent instrument keeps the window waiting without end: the user is told how it ends.
    if (received == 0)
        lines.push_back({areaTop + y[4] + height, areaTop + y[4] + 2 * height - 1, false,
                         kStatusWaitHint});
    return lines;
}

void AppendStatusMessage(CString& text, const char* message, DWORD received, DWORD sent,
                         int loops, std::vector<std::string>* monitorLines)
{
    auto toMonitor = [&](const std::string& line) {
        if (monitorLines != nullptr && !line.empty())
            monitorLines->push_back(line);
    };
    std::string added;
    std::string line;
    for (const char* p = message != nullptr ? message : ""; *p != 0; ++p) {
        // The edit field needs a carriage return before the line feed, while the monitor gets bare
        // lines. "A\nB" adds "A\r\nB" to the text and sends "A" and "B" to the monitor.
        if (*p == '\n') {
            added += "\r\n";
            toMonitor(line);
            line.clear();
        } else {
            added += *p;
            line += *p;
        }
    }
    // The text after the last line break has not been sent yet. If the message ended in a break it
    // is empty, and toMonitor drops it.
    toMonitor(line);
    added += "\r\n\r\n";
    const std::string counts =
        FormatString("Bytes Received: %d  Bytes Sent: %d  # of Loops: %d", static_cast<int>(received),
               static_cast<int>(sent), loops);
    toMonitor(counts);
    added += counts + "\r\n";
    if (received == sent)
        added += "Bytes received and sent are the same! There may be a MIDI loop...\r\n";
    added += "Press Cancel or Cancel All to cancel the operation\r\n\r\n";
    text += added.c_str();
}
