// MIDI devices in the manner of the Windows multimedia calls: device lists, input through one
// callback per message, short messages and paced SysEx output.
#pragma once

#include <atomic>

#include "hostshim/Types.h"

using DWORD_PTR = uintptr_t;
using MMRESULT = UINT;

// Handles are the layer's own device records.
struct HMIDIIN__;
using HMIDIIN = HMIDIIN__*;
struct HMIDIOUT__;
using HMIDIOUT = HMIDIOUT__*;

constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_ERROR = 1;        // the device is missing or the driver refused
constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;  // not an open device of this layer
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
constexpr MMRESULT MIDIERR_STILLPLAYING = 65;  // the send did not let go of the header in time

// Kinds of the input callback.
constexpr UINT MIM_DATA = 1;       // parameter 1: status, data 1, data 2 from the low byte up
constexpr UINT MIM_LONGDATA = 2;   // parameter 1: a tagMIDIHDR* of one whole SysEx message

// Header flag bit: output, the send has completed; input, the buffer is prepared.
constexpr DWORD MHDR_DONE = 1;

// SysEx speed that stands for 0 in midiOutSetMaxSysExSpeed: the MIDI wire rate.
constexpr UINT MIDI_DEFAULT_SYSEX_SPEED = 3125;

constexpr int MAXPNAMELEN = 256;

// The layer's record of a running SysEx send, filled in by midiOutLongMsg. bytesSent counts
// the bytes the device has taken so far; the caller may read it from another thread to see
// that a long send still makes progress.
struct HsMidiSendRequest {
    HMIDIOUT destination;
    const BYTE* data;
    UINT bytesToSend;
    std::atomic<UINT> bytesSent;
};

// SysEx buffer header (this layer's own layout, not the Windows one). Output: the layer sets
// the done bit from its send thread; the atomic lets the caller poll it from another thread.
struct tagMIDIHDR {
    std::atomic<DWORD> dwFlags;
    DWORD dwBytesRecorded;
    DWORD dwBufferLength;
    DWORD dwReserved;
    uint64_t qwReserved;
    BYTE* lpData;
    HsMidiSendRequest sendRequest;
};
using MIDIHDR = tagMIDIHDR;
static_assert(sizeof(std::atomic<DWORD>) == sizeof(DWORD), "the flags word stays 32 bits");

// Only the name (UTF-8, zero-terminated) and fDevice are filled in. fDevice: whether the port
// counts among "every device": each port of the ALSA sequencer; of a JACK server's ports only
// the physical ones (JackPortIsPhysical), never another program's.
struct tagMIDIOUTCAPS {
    char szPname[MAXPNAMELEN];
    bool fDevice;
};
struct tagMIDIINCAPS {
    char szPname[MAXPNAMELEN];
    bool fDevice;
};
using MIDIOUTCAPS = tagMIDIOUTCAPS;
using MIDIINCAPS = tagMIDIINCAPS;

// Called once per channel or real-time message and once per complete SysEx message, on a MIDI
// driver thread; calls for all open inputs are serialised, one at a time. A kind 2 header and
// its data live only during the call. The callback must not open or close input devices.
using MIDIINPROC = void (*)(HMIDIIN handle, UINT kind, DWORD_PTR instance, DWORD_PTR param1,
                            DWORD_PTR param2);

// The MIDI system starts on the first call of this interface when initCoreMIDI has not run;
// initCoreMIDI starts it and lists the devices on a thread of its own and returns at once.
// The system is the ALSA sequencer, or a JACK server when TONEVAULT_MIDI_API is "jack" or when
// no ALSA sequencer exists ("alsa" forces ALSA). With neither, one log line says so and the
// device lists stay empty until a JACK server starts.
HS_API void initCoreMIDI();
// Closes every open device and ends the MIDI system.
HS_API void destroyCoreMIDI();
// (There is no network MIDI session on this platform.)

// Devices are listed by name, sorted, without the client and port numbers ALSA appends; the
// layer's own ports are not listed.
HS_API UINT midiOutGetNumDevs();
HS_API UINT midiInGetNumDevs();
// 1 and "<no ascii name>" for an index beyond the list; "<no ascii name>" and 0 for a device
// whose name is empty or not UTF-8. The size argument is ignored.
HS_API MMRESULT midiOutGetDevCaps(UINT_PTR device, tagMIDIOUTCAPS* caps, UINT size);
HS_API MMRESULT midiInGetDevCaps(UINT_PTR device, tagMIDIINCAPS* caps, UINT size);

// midiOutOpen's flags: the callback is an event (a HANDLE of CreateEvent), signalled whenever
// the layer marks a SysEx header of the device done.
constexpr DWORD CALLBACK_TYPEMASK = 0x00070000;
constexpr DWORD CALLBACK_EVENT = 0x00050000;

// Connects to the device; 1 when it cannot. With CALLBACK_EVENT in flags the callback is the
// event to signal; any other callback, and the instance, are ignored.
HS_API MMRESULT midiOutOpen(HMIDIOUT* handle, UINT device, DWORD_PTR callback,
                            DWORD_PTR instance, DWORD flags);
// Ends the connection; SysEx still queued is dropped and its headers marked done.
HS_API MMRESULT midiOutClose(HMIDIOUT handle);
// Connects to the device and calls the callback from then on; 1 on any failure. At most 256
// inputs are open at once.
HS_API MMRESULT midiInOpen(HMIDIIN* handle, UINT device, MIDIINPROC callback, DWORD_PTR instance,
                           DWORD flags);
// Always 0; no callback for the handle runs once it returns.
HS_API MMRESULT midiInClose(HMIDIIN handle);

// The port watch's waits. Waits until the MIDI system reports that devices came or went, until
// HsMidiWakePortWait is called, or until timeoutMs have passed (INFINITE: no limit).
HS_API void HsMidiWaitForPortChange(DWORD timeoutMs);
// Ends the current or the next wait at once. Safe from any thread.
HS_API void HsMidiWakePortWait();
// Whether the MIDI system reports its changes (the ALSA sequencer, or a running JACK server);
// otherwise a watch looks again every so often, which also finds a JACK server that starts.
HS_API bool HsMidiReportsPortChanges();
// Whether an open device lost its connection with its MIDI system (a JACK server that stopped,
// even one that runs again): nothing goes through it any more, and the device, when it is
// listed, has to be opened again. False for a handle that is not open.
HS_API bool HsMidiInLost(HMIDIIN handle);
HS_API bool HsMidiOutLost(HMIDIOUT handle);
// Whether any open device lost its connection so.
HS_API bool HsMidiConnectionsLost();

// Sends the message now: 1, 2 or 3 bytes as its status byte needs. MMSYSERR_INVALPARAM for a
// status that starts no short message (a data byte, F0, F7).
HS_API MMRESULT midiOutShortMsg(HMIDIOUT handle, DWORD message);
// The same for the echo of incoming messages; 0 unless the handle or message is bad.
HS_API MMRESULT midiThruShortMsg(HMIDIOUT handle, DWORD message);
// Queues the header's dwBufferLength bytes and returns at once; the bytes go out in chunks at
// the device's SysEx speed, counted in sendRequest.bytesSent, and the done bit is set once they
// have. The header and its data must stay alive until then, or until midiOutUnprepareHeader
// has returned.
HS_API MMRESULT midiOutLongMsg(HMIDIOUT handle, tagMIDIHDR* header, UINT size);
// Bytes per second for the SysEx sends of the handle that start later; 0 stands for 3125.
// Sends go at most 1 KB per 2 ms, whatever the setting.
HS_API MMRESULT midiOutSetMaxSysExSpeed(HMIDIOUT handle, UINT bytesPerSecond);

// Sets the done bit.
HS_API MMRESULT midiInPrepareHeader(HMIDIIN handle, tagMIDIHDR* header, UINT size);
// Do nothing: input SysEx arrives whole through the callback, never in caller buffers.
HS_API MMRESULT midiInUnprepareHeader(HMIDIIN handle, tagMIDIHDR* header, UINT size);
HS_API MMRESULT midiInAddBuffer(HMIDIIN handle, tagMIDIHDR* header, UINT size);
HS_API MMRESULT midiOutPrepareHeader(HMIDIOUT handle, tagMIDIHDR* header, UINT size);
// Withdraws a header whose send has not finished, so that it may be freed afterwards: a
// queued one is dropped, a running one stops after its current chunk. MIDIERR_STILLPLAYING
// when the send did not let go within a second.
HS_API MMRESULT midiOutUnprepareHeader(HMIDIOUT handle, tagMIDIHDR* header, UINT size);

// Do nothing.
HS_API MMRESULT midiOutReset(HMIDIOUT handle);
HS_API MMRESULT midiInReset(HMIDIIN handle);
HS_API MMRESULT midiInStart(HMIDIIN handle);
HS_API MMRESULT midiInStop(HMIDIIN handle);

// Write a fixed text whatever the code, cut to size - 1 characters.
HS_API MMRESULT midiInGetErrorText(MMRESULT error, char* text, UINT size);
HS_API MMRESULT midiOutGetErrorText(MMRESULT error, char* text, UINT size);
