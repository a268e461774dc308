// The MIDI input layer: the driver callback, the process-wide short-message and SysEx rings,
// the distribution thread that posts every message to the registered frame windows, the
// record state and the thru settings.
#pragma once

#include <cstdint>

#include "hostshim/Midi.h"
#include "hostshim/Threads.h"
#include "hostshim/Wnd.h"

// Posted to every registered frame with lParam a MidiInRecord* the frame owns and frees.
constexpr UINT WM_VT_MIDIIN = 32774;
// Thread message that wakes the distribution thread.
constexpr UINT WM_VT_MIDIWAKE = 32867;

constexpr int kInBufferSize = 512;
constexpr int kInSysXBufferSize = 700000;
constexpr int kInSysXTimes = 100;

enum MidiInKind : uint32_t { kMidiInShort = 1, kMidiInSysEx = 2 };

struct MidiInRecord {
    uint32_t kind;  // MidiInKind
    uint32_t time;  // milliseconds of GetCurrentTime
    uint64_t message;  // short message: status, data 1, data 2 from the low byte up
    // SysEx: a new[] block of a 32-bit length and the bytes F0 to F7; freed with delete[].
    unsigned char* data;
    uint32_t port;
    uint32_t shortReadIndex;
    uint32_t sysExReadPosition;
    uint32_t sysExTimeIndex;
    // SysEx that a receive on its port was waiting for (a reply), not sent unasked.
    uint32_t awaited;
};

// Once per process; later calls do nothing.
void InAMidiInitialize();
void InAMidiCleanup();

// The callback handed to midiInOpen; instance is the receiving MidiInPort. Runs on the MIDI
// driver thread: it echoes, hands the message to its port and to the acknowledgement checks,
// copies it into the rings and wakes the distribution thread; it never waits.
void WinService(HMIDIIN handle, UINT kind, DWORD_PTR instance, DWORD_PTR param1,
                DWORD_PTR param2);

void MidiInStartRecord();
void MidiInStopRecord();
// value >= 0: the first such call saves the state and forces it, returning the saved state;
// value < 0: restores the saved state and returns it.
int InAMidiForceRecordState(int value);

void InAMidiSetFrame(CWnd* frame);
void InAMidiClearFrame(CWnd* frame);

// Whether a distribution thread exists after the call.
bool OpenDistributeThread();
void CloseDistributeThread();

void GetRingPositions(int* shortWrite, int* sysExWrite, int* sysExTimeWrite);

// Waits until what came in before the call has been posted to the frames (at once when no
// distribution thread runs, as nothing then will be); false when that takes over timeoutMs. A
// frame that then handles its queue has seen all of it.
bool WaitForMidiInPosted(int timeoutMs);
// Takes the next message in time order from the caller's positions: 0 none, 1 short message,
// 2 SysEx (*data a new[] length-prefixed block the caller frees, else null).
int MidiInGetMsg(DWORD* time, DWORD* message, int* port, int* shortRead, int* sysExRead,
                 int* sysExTimeIndex, unsigned char** data);

// Messages the rings refused since the process started: the reader had fallen a whole ring
// behind, or the SysEx message was longer than the ring or not a whole F0..F7 message. The
// distribution thread also writes a trace line for each new drop.
void InAMidiGetDropCounts(DWORD* shortDropped, DWORD* sysExDropped);

// While set, the driver callback ignores everything: input ports are being opened or closed.
void SetInAMidiStopCallback(bool stop);
bool GetInAMidiStopCallback();

// The plug-in builds' registration. The callback is called as (instance, code, index, 0).
using InAMidiPluginCallback = void (*)(void* instance, int code, int index, int reserved);
void InAMidiSetPluginCallback(InAMidiPluginCallback callback);
// The first instance opens the ports of the port profile; removing the last closes them all.
void InAMidiAddPlugin(void* instance);
void InAMidiRemovePlugin(void* instance);
// Calls the plug-in callback for every registered instance as (instance, code, its index, 0);
// false when no callback is set.
bool InAMidiNotifyPlugins(int code);

CRITICAL_SECTION* GetInAMidiCS();
CRITICAL_SECTION* GetInAMidiMDI_CS();
void SetInAMidiStopMaintenance(bool stop);
bool GetInAMidiStopMaintenance();

// Posts the message to every registered frame window (the port watch's report of a change).
// The thru settings; the last three are kept only when not negative.
void PortOutSetEcho(int mode, int defaultInPort, int echoPort, int echoChannel, int flags,
                    int windowPort, int windowChannel, int inPort);

void InAMidiPostToFrames(UINT message, WPARAM wParam, LPARAM lParam);
