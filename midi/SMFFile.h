// Standard MIDI files: the header and track chunks of a file, and the walk over one track's
// events that finds its SysEx messages. Tracks are walked one after the other; delta times are
// read past, never merged.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "hostshim/Arrays.h"
#include "hostshim/Types.h"

class CWnd;
class VTBasics;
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

// What is wrong with a file, first found first; the text names it for the user.
enum SMFFault : int {
    kSMFNoFault = 0,
    kSMFNotMidiFile,       // no header chunk first, or one shorter than its three words
    kSMFCannotRead,        // a read failed, or a chunk too large to hold
    kSMFChunkPastEnd,      // a chunk's length runs past the end of the file
    kSMFMissingTrack,      // the file ends before the header's number of tracks
    kSMFEventPastEnd,      // an event's length runs past the end of its track
    kSMFUnterminatedSysEx  // a SysEx message never reaches its F7 (the only fault walked past)
};
const char* SMFFaultText(int fault);

// A track's first fault and the messages its walk handed on before it.
struct SMFFirstFault {
    int fault = kSMFNoFault;
    DWORD handedBefore = 0;
};

// Calls onSysEx with every whole SysEx message of the track, F0 to F7: an F0 event with the F7
// continuation events that follow it joined on until one ends with F7; an F7 event outside
// such a message when its bytes are a whole message themselves. A message that never reaches
// its F7 is not handed on. The walk ends at the end-of-track event or the end of the data;
// the result is kSMFEventPastEnd when an event runs past the data (the walk stops there),
// kSMFUnterminatedSysEx when a message was left without its end, else kSMFNoFault. With
// first given, it gets the track's first fault, which may come before the walk's end.
using SMFSysExFn = std::function<void(const BYTE* message, DWORD length)>;
int SMFWalkTrack(const BYTE* data, DWORD length, const SMFSysExFn& onSysEx,
                 SMFFirstFault* first = nullptr);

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

    // Reads the header chunk and up to its number of track chunks, stepping over chunks of
    // other kinds: kSMFLoaded, kSMFReadError when a read fails or a chunk is longer than what
    // the file holds, kSMFBadChunk when the first chunk is not "MThd" or the header is shorter
    // than its three words. The tracks read before a failure stay; m_fault says what it was.
    int LoadSMFFile();
    // Hands every whole SysEx message of the tracks read to the processor as a message from
    // port -1; true when any was placed.
    bool ProcessSysXData();
    // Walks the tracks read in file order and hands their whole SysEx messages to onSysEx; an
    // event that runs past its track's end ends that track's walk, and the next track is
    // walked. Afterwards m_fault is the first fault of the file (the load's comes after every
    // track read), m_messagesBeforeFault the messages handed on before it, m_cutTracks the
    // tracks whose rest was not handed on and m_laterLoadFault the load's fault when another
    // came first.
    void WalkTracks(const SMFSysExFn& onSysEx);
    // After WalkTracks: when the file had a fault, tells the user once in a message box naming
    // the file, the first fault and the messages `done` before it, the tracks whose rest was not
    // `done` and a load fault that came after the first, and writes it to the monitor.
    void TellFault(CWnd* owner, VTBasics* basics, const char* path, const char* caption,
                   const char* done) const;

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
    int m_fault = kSMFNoFault;
    DWORD m_messagesBeforeFault = 0;
    std::vector<int> m_cutTracks;  // 1-based, in file order
    int m_laterLoadFault = kSMFNoFault;
};
