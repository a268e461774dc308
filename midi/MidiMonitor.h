// The MIDI monitor window: the program's MIDI traffic as lines with time stamps, the activity of
// the output ports, filters by message class and direction, copying and saving the lines. The
// module functions make it, in a frame of its own (VTMon) or in a caller's panel (VTMonChild).
// Main thread only, except VTMonMidiOutMonitor.
#pragma once

#include <atomic>
#include <cstdint>

#include "hostshim/Gdi.h"
#include "hostshim/Menu.h"
#include "hostshim/Wnd.h"
#include "midi/MonitorLog.h"

class VTBasics;
struct MidiInRecord;

// Commands of the monitor (menu 57).
constexpr UINT kMonCmdNoteOff = 33775;
constexpr UINT kMonCmdNoteOn = 33776;
constexpr UINT kMonCmdPolyTouch = 33777;
constexpr UINT kMonCmdControllers = 33778;
constexpr UINT kMonCmdPatchChange = 33779;
constexpr UINT kMonCmdAftertouch = 33780;
constexpr UINT kMonCmdPitchWheel = 33781;
constexpr UINT kMonCmdSystem = 33782;
constexpr UINT kMonCmdSysEx = 33783;
constexpr UINT kMonCmdMidiIn = 33771;
constexpr UINT kMonCmdMidiOut = 33772;
constexpr UINT kMonCmdCopyMidi = 33785;
constexpr UINT kMonCmdClear = 57632;
constexpr UINT kMonCmdCopy = 57634;
constexpr UINT kMonCmdSaveAs = 57604;
constexpr UINT kMonCmdSave = 57603;
constexpr UINT kMonCmdClose = 57602;
constexpr UINT kMonCmdHelp = 1011;

constexpr UINT kMonResource = 57;
// The monitor's answer to sub-code 34 of the message record.
constexpr int kDocTypeMonitor = 17006;

// The module: once per process, before the first monitor; later calls do nothing.
void VTMonInitialize();
// Frees the font and the lock, when initialised.
void VTMonCleanup();
// A null argument returns the stored handle; any other value stores it and returns it.
HMENU VTMonMenu(HMENU menu);
HACCEL VTMonAccel(HACCEL table);
HMODULE VTMonInstance();
CFont* VTMonArialFont();
CRITICAL_SECTION* VTMonCriticalSection();
void VTMonSysCharWH(short& width, short& height);
void LoadBackground(CWnd* window);

// Opens the monitor in a frame of its own, or brings the open one to the top; the frame, or
// null when the owner makes no frame.
CWnd* VTMon(CWnd* owner);
// A new monitor window object for the owner, not yet created; the caller creates it as a child
// of its panel and owns it.
CWnd* VTMonChild(CWnd* owner);
// The column top below the port area for this many open output ports (three to a row, two in
// thin mode) and character height: 16 without ports. Inside a plug-in host the port area holds
// at most two rows (thin) or three.
int MonitorColumnTop(int ports, bool thin, int charHeight, bool plugin);
// The capture of output and status texts (port 254); safe from any thread.
void VTMonMidiOutMonitor(int port, unsigned char* bytes, unsigned length);
// A port starts to send what no monitor captures (the thru echo): its lamp is to light.
void VTMonPortSending();

class TVTMonText : public CWnd {
public:
    explicit TVTMonText(CWnd* owner);
    ~TVTMonText() override;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;
    CRuntimeClass* GetRuntimeClass() override;

    // One timer step: the port lamps, then a pass over waiting output unless it is too early.
    void TimerStep();
    // Rows, scroll range and the first visible line from the window's size.
    void InitScroll();

    MonitorLog& Log() { return m_log; }
    int FirstVisible() const { return m_firstVisible; }
    int Rows() const { return m_rows; }
    // The column top below the port area.
    int ColumnTop() const;
    // The copy texts of every line, or with midi their MIDI texts.
    CString LinesText(bool midi);
    // Writes the lines' MIDI bytes to a POSIX path; false when the file cannot be made.
    bool SaveLines(const char* path);

    // Where the window starts, for the owner's client size.
    int m_left, m_top, m_width, m_height;
    DWORD m_attrStyle;

private:
    friend void VTMonMidiOutMonitor(int, unsigned char*, unsigned);
    friend void VTMonPortSending();

    void OnCreate();
    void OnClose();
    void OnDestroy();
    void OnPaint();
    void OnVScroll(UINT code, int position);
    void QueuePass();
    // The timer runs while output waits or a lamp is lit, and stops otherwise.
    void SetQuickPace(bool quick);
    void OnIncoming(const MidiInRecord* record);
    void AfterNewLines();
    bool RunCommand(UINT command);
    bool OnCommandState(UINT command, CCmdUI* state);
    void OnMenuSelect(UINT command, UINT flags);
    void OnContextMenu();
    void CopyToClipboard(bool midi);
    void SaveAs();
    bool ThinMode() const;
    bool SingleEditor() const;
    bool FilterCommand(UINT command, int* filter) const;

    CWnd* m_owner;
    VTBasics* m_basics;  // owned
    MonitorLog m_log;
    MonitorQueue m_queue;
    int m_firstVisible = -1;  // -1: follow the newest lines
    int m_rows = 0;
    CBrush m_grey;
    CBrush m_lightGrey;
    CBrush m_white;
    CBrush m_darkGrey;
    DWORD m_lampTimes[256] = {};
    int m_portAreaHeight = 0;
    CBitmap m_lamp;
    DWORD m_nextPass = 0;
    UINT m_timerMs = 0;
    std::atomic<bool> m_idlePace{false};  // read by the capture on any thread
};
