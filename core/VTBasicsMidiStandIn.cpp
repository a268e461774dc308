// Stands in for the MIDI transport until it lands: no port is open, nothing is sent, and the
// settings the transport would keep are dropped. The transport replaces this file.
#include "core/VTBasics.h"

void InitVTMidiCriticalSection() {}
void CleanupVTMidiCriticalSection() {}
void OtAMidiSetPreferencesParms(WORD, WORD, WORD, WORD, WORD) {}
void SetInAMidiIniPath(const char*) {}
void SetOtAMidiIniPath(const char*) {}

int INNUMPORTS(int* count)
{
    if (count != nullptr)
        *count = 0;
    return 0;
}

int OUTNUMPORTS(int* count)
{
    if (count != nullptr)
        *count = 0;
    return 0;
}

void INGETPORTNAME(int, char* name)
{
    if (name != nullptr)
        name[0] = 0;
}

void OUTGETPORTNAME(int, char* name)
{
    if (name != nullptr)
        name[0] = 0;
}

void GetPortInProfile(const char*) {}
void GetPortOutProfile(const char*) {}
int MidiPortInOpenPorts(const char*, bool, bool) { return 0; }
int MidiPortOutOpenPorts(const char*, bool, bool) { return 0; }
int MidiPortInClosePorts() { return 0; }
int MidiPortOutClosePorts() { return 0; }
int MidiInPorts(CWnd*) { return 0; }
int MidiOutPorts(CWnd*) { return 0; }
void VTIOWinForgetBasics(VTIOWin*) {}
