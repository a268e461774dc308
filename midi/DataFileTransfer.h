// Data-file transfers: what they post to the receive status window and the requesting window,
// the windows they need from elsewhere (each installed by its own code), and the list of input
// ports with a receive running.
#pragma once

#include "hostshim/PostOwned.h"
#include "hostshim/Types.h"

class CWnd;
class VTBasics;
class VTIOWin;
struct DataFile;
struct Synth;

// Posted to the receive status window.
constexpr UINT WM_VT_STATUSTEXT = 32967;   // lParam a new CString* the window deletes
constexpr UINT WM_VT_STATUSCLOSE = 32968;  // the transfer has ended
constexpr UINT WM_VT_STATUSPATCH = 32978;  // wParam the patches done
constexpr WPARAM kStatusPatchRange = 5;    // command 5: lParam the patches to receive
// Posted to the window that asked for a receive when it has ended.
constexpr UINT WM_VT_TRANSFERDONE = 32988;

// Style values of the receive status window by status kind.
constexpr DWORD kStatusStyleKind2 = 65;
constexpr DWORD kStatusStyleOther = 67;

// The receive status window as the transfer uses it.
class TransferStatusWindows {
public:
    virtual ~TransferStatusWindows() = default;
    // A new window showing file, a child of parent; null when it cannot be created.
    virtual VTIOWin* Create(VTBasics& basics, CWnd* parent, DataFile* file, DWORD style) = 0;
    // Reuses an open window for the next file of a series.
    virtual void SetDataFile(VTIOWin* window, DataFile* file) = 0;
    // Queues a message to the window (any thread); false when it has no view. A release frees
    // what the arguments own whenever the message is not delivered (see PostOwnedMessage).
    virtual bool Post(VTIOWin* window, UINT message, WPARAM wParam, LPARAM lParam,
                      HsPostRelease release = nullptr) = 0;
};
// Null leaves transfers without a status window.
void SetTransferStatusWindows(TransferStatusWindows* windows);
TransferStatusWindows* GetTransferStatusWindows();

// Asks for the instrument's device number, starting at *number; false when the user cancels.
// Main thread only.
using PatchNumberPrompt = bool (*)(const char* question, int* number);
// Null: the device number is kept without asking.
void SetPatchNumberPrompt(PatchNumberPrompt prompt);

// Whether an input port has a receive running (safe from any thread).
bool PortInUse(int port);

// Asks for the patch number of a transfer when the instrument has one: direction 0 transmit,
// 1 receive, 2 export. False when the user cancels the prompt.
bool GetNewPchNumber(VTBasics& basics, DataFile* file, int direction);
// The receive worker; record is the transfer record, freed here. The last transfer result.
UINT MidiIOThreadEntry(void* record);
// For the window that asked for a receive, at its end (32988): when it failed by no act of the
// user, a box over owner says what was asked and what arrived. True when it told. Main thread.
bool TellFailedReceive(VTBasics& basics, CWnd* owner, const DataFile* file);
// A box over owner saying that no MIDI IN (input) or OUT port is open for the instrument of the
// header, so nothing can be received from it or sent to it, and where the port is chosen.
// Main thread.
void TellNoMidiPort(CWnd* owner, const Synth* synth, bool input);
// For a command that plays notes on the instrument (Play Chord, a tone, the last note): when
// the OUT port it plays on is not open, the box above says so (the header may be null: no
// instrument chosen) and true: the command plays nothing. Main thread.
bool TellNoPortForNotes(VTBasics& basics, CWnd* owner, const Synth* synth, int port);
