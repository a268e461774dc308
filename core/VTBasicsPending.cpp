// Operations of the services object that belong to subsystems not built yet. Each keeps its slot
// and answers neutrally (0, null, no effect) until the subsystem named above it fills it in.
#include "core/VTBasics.h"

// Collection and exchange formats.
int VTBasics::DiskMidi(char*, char*, DataFile*, short, char*, VTDataList*) { return 0; }
int VTBasics::CopyToClipboard(CWnd*, CPtrArray&) { return 0; }
int VTBasics::CopyTextToClipboard(CWnd*, const char*) { return 0; }
int VTBasics::DiskMidiAuto(char*, char*, DataFile*, short, char*, VTDataList*) { return 0; }
int VTBasics::VTBasicsSetVTKeys(CWnd*) { return 0; }
int VTBasics::VTBasicsSetVTKeysAlt(char*, CWnd*) { return 0; }
int VTBasics::VTLibFindSequence(DataFile*, char*) { return 0; }
int VTBasics::DiskMidiCubaseInstrument(char*, char*, DataFile*, char*, VTDataList*) { return 0; }
int VTBasics::DiskMidiXMLInstrument(char*, char*, DataFile*, char*, VTDataList*) { return 0; }

// Macro language.
int VTBasics::VTMacroConvFile(void*) { return 0; }
int VTBasics::MidiMacroB(unsigned char*, int*, int*, int) { return 0; }
int VTBasics::MidiMacroA(Synth*, unsigned char*, unsigned char*, unsigned int, unsigned char, int,
                         unsigned char, int*, int)
{
    return 0;
}
int VTBasics::MidiMacroEdit(Synth*, unsigned char*, unsigned char*, unsigned int, unsigned char,
                            int, unsigned char, int*, int, int, int)
{
    return 0;
}
int VTBasics::MidiMacro(Synth*, unsigned char*, unsigned char*, unsigned int, unsigned char, int,
                        int)
{
    return 0;
}
void VTBasics::SetEditWindow(CWnd*) {}
void VTBasics::SetEditMacros(unsigned char**) {}
void VTBasics::CreateDelayEvent(int, unsigned int) {}

// MIDI transport: data-file transfers and their status windows.
CWnd* VTBasics::GetIOParentWnd(CWnd*) { return nullptr; }
int VTBasics::MidiIODataFile(CWnd*, int, DataFile*, int, void*) { return 0; }
int VTBasics::MidiIODataFileFn(CWnd*, int, DataFile*, bool, int, unsigned char*) { return 0; }
int VTBasics::MidiPatchBay(Synth*) { return 0; }
int VTBasics::MidiPBayRevert(Synth*) { return 0; }
int VTBasics::MidiSendDataFileAll(DataFile*) { return 0; }
int VTBasics::MidiSendDataFile(DataFile*, int, int, unsigned char*) { return 0; }
CWnd* VTBasics::OpenVTMidiOutStatus(CWnd*, int, unsigned int) { return nullptr; }
void VTBasics::ClearPortReceiveState(int) {}
int VTBasics::OpenVTMidiOutStatusBitmap() { return 0; }

// MIDI transport: audition notes.
int VTBasics::MidiPlayPort(int, int, int, int, int, int) { return 0; }
int VTBasics::MidiPlay(int, int, int, int, int) { return 0; }
int VTBasics::MidiPlayOff() { return 0; }
int VTBasics::PlayTonesPort(int, int, int) { return 0; }
int VTBasics::PlayNotePort(int, int, int) { return 0; }
int VTBasics::PlayAbsNote(int, int, int) { return 0; }
int VTBasics::PlayNote(int, int) { return 0; }
int VTBasics::PlayTones(int, int) { return 0; }
int VTBasics::PlayLastNotePort(int, int) { return 0; }
int VTBasics::PlayLastNote(int) { return 0; }

// MIDI transport: raw send and receive, the instrument families' transfers, SysEx entry.
int VTBasics::SendDataPort(unsigned char*, unsigned int, unsigned char) { return 0; }
int VTBasics::GetDataVector(unsigned char*, unsigned int, unsigned char) { return 0; }
int VTBasics::SendDataX(unsigned char, unsigned char*, unsigned int, unsigned short) { return 0; }
void VTBasics::MonitorMsg(const char*) {}
int VTBasics::MidiIO(int, unsigned char*, Synth*) { return 0; }
int VTBasics::MidiSendNoMsg(Synth*, unsigned char*) { return 0; }
int VTBasics::MidiSend(Synth*, unsigned char*) { return 0; }
int VTBasics::MidiEnsoniqPatch(Synth*) { return 0; }
int VTBasics::RolandMidiReceive(Synth*, unsigned char*) { return 0; }
DataFile* VTBasics::VTSysXMessage(CWnd*) { return nullptr; }

// Studio and instrument modules.
int VTBasics::StatRequest(Synth*, char*, char*, char*, unsigned int, unsigned int, unsigned int,
                          unsigned char*)
{
    return 0;
}
int VTBasics::StatRequest(CWnd*, DataFile*, VTBasics*, unsigned int, int, CPtrArray*, CPtrArray*,
                          VTGrpDoc*)
{
    return 0;
}

// Application shell.
int VTBasics::MainConfigMonotrack() { return 0; }
int VTBasics::VerifySave(CWnd*, char*) { return 0; }

// Transfer requests and drop targets.
int VTBasics::TransferReq(CWnd*, CWnd*, CWnd**, unsigned char*, unsigned short*, unsigned char)
{
    return 0;
}
CWnd* VTBasics::FindDropWindowRecur(CWnd*, bool) { return nullptr; }
int VTBasics::FindDropWindow(CWnd*, CWnd*, CWnd*&, CWnd*&, bool&, bool&) { return 0; }

// Bank editor: conversions between banks and single patches; no pair has a converter yet.
bool VTBasics::BankToEditConvert(DataFile*, DataFile*, int) { return false; }
bool VTBasics::BankYamahaBankToEd(DataFile*, DataFile*, short) { return false; }
