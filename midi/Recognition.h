// Recognition of SysEx that nobody asked for: a raw byte stream, a SysEx or MIDIX file, or the
// SysEx events of a standard MIDI file. Each message goes to a window of the first studio driver
// whose SysEx descriptors accept it.
#pragma once

#include "hostshim/Arrays.h"
#include "hostshim/Types.h"

class CWnd;
class SysXDescriptor;
class VTBasics;
class VTDrvList;
struct DataFile;

// Sub-codes of the message record (message 0x8000) that place recognised SysEx. The record's
// pointer arguments m_args[0..2] carry what each one says.
// Flags the receiving window as the destination of recognised SysEx.
constexpr BYTE kMsgSetMidiXDestination = 147;
// Asks for a destination: [0] the data type (Synth instrument id) as an integer, [1] the studio
// instrument name. A destination answers non-zero with [1] its DataFile and [2] its window.
constexpr BYTE kMsgIsMidiXDestination = 148;
// [0] the data type: the document reloads from its data and redraws.
constexpr BYTE kMsgReloadData = 121;

// To a new Set window, lParam a CPtrArray of DataFile*: non-zero when the Set took them (it then
// owns them).
constexpr UINT WM_VT_SETADDDATAFILES = 32974;
// To a Set window, wParam a data type: shows the component of that type.
constexpr UINT WM_VT_SETSHOWTYPE = 33199;

// Codes of the SysEx and MIDIX file errors, indexes of GetMidiXFileErrorText.
enum MidiXFileError {
    kMidiXUnknownError = 0,
    kMidiXTooSmall = 1,
    kMidiXNoMemory = 2,
    kMidiXReadError = 3,
    kMidiXShortRead = 4,
    kMidiXRealTimeEvent = 5,
    kMidiXNotSysEx = 6,
    kMidiXErrorCount = 7,
};
// The code's text; "Unknown Error" for a code outside the table.
const char* GetMidiXFileErrorText(int code);

// What recognition needs of the studio document and of the windows it opens for recognised
// data. The studio fills it in with SetVTInputStudio; without one the studio has no
// instruments and nothing is recognised. Main thread only.
class VTInputStudio {
public:
    virtual ~VTInputStudio() = default;
    // The studio's first instrument node (VTStudioDoc::GetInstrDrvList); null when empty.
    virtual VTDrvList* GetInstrDrvList() = 0;
    // The tick count (GetTickCount) until which input port 0-254 is quiet; 0 when it is not.
    virtual DWORD GetQuietUntil(int port) = 0;
    virtual void ClearQuietUntil(int port) = 0;
    // A new data file of the driver, owned by the caller (VTStudioDoc::DrvLoadMidi); mode 3
    // receives nothing. Null on failure.
    virtual DataFile* DrvLoadMidi(int mode, VTDrvList* driver) = 0;
    // Appends the new data files of a new Set of the instrument, owned by the caller
    // (VTStudioDoc::CreateNewSetInArray).
    virtual void CreateNewSetInArray(CPtrArray& components, VTDrvList* instrument) = 0;
    // A new, empty Set window with the owner as parent (VTGrp); null on failure.
    virtual CWnd* OpenSetWindow(CWnd* owner) = 0;
    // A bank window (VTBankEdit) or patch editor (VTPatchEdit) for the file with the owner as
    // parent; the window takes the file over. Null on failure, the file then freed.
    virtual CWnd* OpenBankWindow(DataFile* file, CWnd* owner) = 0;
    virtual CWnd* OpenPatchEditor(DataFile* file, CWnd* owner) = 0;
};

// Not owned; null removes it.
void SetVTInputStudio(VTInputStudio* studio);
VTInputStudio* GetVTInputStudio();

// Made on demand by the window that owns it (normally the main frame, which answers the
// destination query for every open window). Main thread only.
class VTInputProcessor {
public:
    VTInputProcessor(CWnd* owner, VTBasics* basics);
    ~VTInputProcessor();
    VTInputProcessor(const VTInputProcessor&) = delete;
    VTInputProcessor& operator=(const VTInputProcessor&) = delete;

    // Reads a SysEx or MIDIX file whole and recognises its messages. A file that cannot be
    // opened is ignored; a bad one is reported in a message box.
    void ProcessMIDIXFile(const char* path);
    // Recognises the SysEx messages of a byte stream; channel messages between them are
    // skipped. True when at least one was placed; false at once when an F7 finds no status
    // byte where its message should start.
    bool ProcessSysXData(const unsigned char* data, unsigned length);
    // One message from input port `port` (-1 for data from a file); the last argument is not
    // used. True when it was placed.
    bool ProcessMidiXInput(int port, const unsigned char* message, unsigned length, int unused);
    // Places a message that the driver's descriptor accepted; true when placed, or when a new
    // standalone Set refused its components (then closed), or when no data file could be made.
    bool ProcessMidiXInput_AddDataFile(VTDrvList* instrument, VTDrvList* driver,
                                       SysXDescriptor* descriptor, const unsigned char* message,
                                       unsigned length);
    // Reads a standard MIDI file and recognises its SysEx events.
    void ProcessSMFFile(const char* path);

    CWnd* m_ownerWnd;    // not owned
    VTBasics* m_basics;  // not owned
};
