// Standard MIDI files: the header and track chunks of a file, and the walk over one track's
// events that finds its SysEx events. Tracks are walked one after the other; delta times are
// read past, never merged.
#pragma once

#include <functional>

#include "hostshim/Arrays.h"
#include "hostshim/Types.h"

class VTInputProcessor;

// A read position in one track's data; nothing reads at or past m_end.
struct SMFCursor {
    const BYTE* m_pos;
    const BYTE* m_end;
};

// A variable-length quantity (7 bits a byte, most significant first, the top bit set on every
// byte but the last), advancing past it. One cut short by the end of the data ends there.
DWORD SMFReadVarLen(SMFCursor& cursor);
// Skips the meta event at the cursor (FF, type, length, data); true when it was the end of the
// track, or when it runs past the data (the cursor then stands at the end).
bool SMFSkipMetaEvent(SMFCursor& cursor);
// Calls onSysEx with every SysEx event of the track rebuilt as a whole message: F0 followed by
// the event's bytes, which end with its own F7. The walk ends at the end-of-track event, at
// the end of the data, or at an event whose length runs past the data (not reported).
using SMFSysExFn = std::function<void(const BYTE* message, DWORD length)>;
void SMFWalkTrack(const BYTE* data, DWORD length, const SMFSysExFn& onSysEx);

// The results of LoadSMFFile.
constexpr int kSMFLoaded = 0;
constexpr int kSMFReadError = 2;
constexpr int kSMFBadChunk = 3;

// A standard MIDI file being recognised. Main thread only.
class SMFFile {
public:
    // Takes the open file (CreateFile) and closes it on destruction.
    SMFFile(VTInputProcessor* processor, HANDLE file);
    ~SMFFile();
    SMFFile(const SMFFile&) = delete;
    SMFFile& operator=(const SMFFile&) = delete;

    // Reads the header chunk and up to its number of track chunks: kSMFLoaded, kSMFReadError
    // when a read fails or a chunk is longer than what the file holds, kSMFBadChunk when a
    // chunk is not "MThd" (first) or "MTrk", or the header is shorter than its three words.
    // The tracks read before a failure stay.
    int LoadSMFFile();
    // Hands every SysEx event of the tracks read to the processor as a message from port -1;
    // true when any was placed.
    bool ProcessSysXData();

    // Each advances the cursor past what it read: a delta time times the multiplier, a delta
    // time as it stands, one meta event (true when it ended the track).
    DWORD SeqDeltaTime(SMFCursor& cursor);
    DWORD SeqDeltaTick(SMFCursor& cursor);
    bool SeqMetaEvent(SMFCursor& cursor);

    VTInputProcessor* m_processor;  // not owned
    HANDLE m_file;                  // owned
    BYTE* m_header = nullptr;       // owned, new[]
    DWORD m_headerLength = 0;
    WORD m_trackCount = 0;
    CDWordArray m_trackLengths;
    CPtrArray m_tracks;  // BYTE* new[] each, owned
    DWORD m_deltaMultiplier = 1;
};
