// VTSMFFile: a standard MIDI file being sent to an instrument. Its SysEx messages go out in file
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

    // 0 when the header and every track were read, 2 on a read error, 3 when the first chunk
    // is not "MThd" or the header is shorter than its three words; m_file.m_fault says more.
    int LoadSMFFile();
    // Sends the whole SysEx messages of the tracks read through the services object; damage
    // ends the sending of its own track (m_file.WalkTracks says what was lost); 0.
    int ProcessSysXData(CWnd* frame);

    SMFFile m_file;
    int m_port;
    VTBasics* m_basics;
    DWORD m_sent = 0;  // the messages ProcessSysXData sent
};
