// VTSMFFile: a standard MIDI file being sent to an instrument. Its SysEx events go out in file
// order, track after track, each followed by a pause of 50 ms; delta times are not followed.
#pragma once

#include "hostshim/Types.h"
#include "midi/SMFFile.h"

class CWnd;
class VTBasics;

class VTSMFFile {
public:
    static constexpr unsigned kPauseMs = 50;

    // Takes the open file (CreateFile) and closes it; port is the 0-based OUT port.
    VTSMFFile(HANDLE file, int port, VTBasics* basics);

    // 0 when the header and every track were read, 2 on a read error, 3 for a chunk that is not
    // "MThd" (first) or "MTrk", or a header shorter than its three words.
    int LoadSMFFile();
    // Sends the SysEx events of the tracks read through the services object; 0.
    int ProcessSysXData(CWnd* frame);

    SMFFile m_file;
    int m_port;
    VTBasics* m_basics;
};
