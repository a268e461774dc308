// The MIDI transport as the services object reaches it: ports, raw and whole-file transfers,
// the instrument families, audition notes and macro runs. InstallMidiTransport puts it in
// place; the program does so at start-up, before the first transfer.
#pragma once

#include "core/LayerServices.h"

// Gives the core its MIDI functions as overrides of the VTTransportServices interface. Macro runs,
// transfers and notes take the VTBasics they act for as first argument, while the port and
// settings calls take none and so act for the whole process. The class declares no fields: what a
// call needs comes in its arguments or lies in the port layer, so one object can serve several
// VTBasics. A signature changed here must change in the interface too, since override makes the
// compiler refuse a mismatch.
class MidiTransport final : public VTTransportServices {
public:
    int MidiMacroB(VTBasics& basics, unsigned char* code, int* registers, int* variables,
                   int channel) override;
    int MidiMacroA(VTBasics& basics, Synth* synth, unsigned char* code, unsigned char* data,
                   unsigned int length, unsigned char channel, int patch, unsigned char flags,
                   int* result, int mode) override;
    // Takes the arguments of MidiMacroA with two more ints, a and b, at the end.
    int MidiMacroEdit(VTBasics& basics, Synth* synth, unsigned char* code, unsigned char* data,
                      unsigned int length, unsigned char channel, int patch, unsigned char flags,
                      int* result, int mode, int a, int b) override;
    // flags is an int here but one byte in MidiMacroA and MidiMacroEdit, where 0x1FF would arrive
    // as 0xFF.
    int MidiMacro(VTBasics& basics, Synth* synth, unsigned char* code, unsigned char* data,
                  unsigned int length, unsigned char channel, int patch, int flags) override;
    void CreateDelayEvent(VTBasics& basics, int port, unsigned int milliseconds) override;

    int SendDataPort(VTBasics& basics, unsigned char* data, unsigned int length,
                     unsigned char port) override;
    // port comes before the data here, and after the length in SendDataPort and GetDataVector.
    int SendDataX(VTBasics& basics, unsigned char port, unsigned char* data, unsigned int length,
                  unsigned short chunk) override;
    int GetDataVector(VTBasics& basics, unsigned char* buffer, unsigned int length,
                      unsigned char port) override;
    void ClearPortReceiveState(VTBasics& basics, int port) override;

    CWnd* GetIOParentWnd(VTBasics& basics, CWnd* wnd) override;
    int MidiIODataFile(VTBasics& basics, CWnd* wnd, int mode, DataFile* file, int status,
                       void* event) override;
    int MidiIODataFileFn(VTBasics& basics, CWnd* wnd, int mode, DataFile* file, bool flag,
                         int patch, unsigned char* data) override;
    int MidiSendDataFile(VTBasics& basics, DataFile* file, int patch, int flags,
                         unsigned char* data) override;
    int MidiSendDataFileAll(VTBasics& basics, DataFile* file) override;
    int MidiIO(VTBasics& basics, int mode, unsigned char* data, Synth* synth) override;
    int MidiSend(VTBasics& basics, Synth* synth, unsigned char* data) override;
    int MidiSendNoMsg(VTBasics& basics, Synth* synth, unsigned char* data) override;
    int RolandMidiReceive(VTBasics& basics, Synth* synth, unsigned char* data) override;
    int MidiPatchBay(VTBasics& basics, Synth* synth) override;
    int MidiPBayRevert(VTBasics& basics, Synth* synth) override;

    int MidiPlayPort(VTBasics& basics, int a, int b, int followMouse, int held, int channel,
                     int port) override;
    int MidiPlayOff(VTBasics& basics) override;
    int PlayTonesPort(VTBasics& basics, int mode, int channel, int port) override;
    int PlayNotePort(VTBasics& basics, int note, int channel, int port) override;
    // channel comes before note, the reverse of PlayNotePort; both are ints, so the compiler
    // accepts swapped arguments without a word.
    int PlayAbsNote(VTBasics& basics, int channel, int note, int port) override;
    int PlayLastNotePort(VTBasics& basics, int channel, int port) override;

    DataFile* VTSysXMessage(VTBasics& basics, CWnd* parent) override;
    CWnd* OpenVTMidiOutStatus(VTBasics& basics, CWnd* parent, int port,
                              unsigned int count) override;
    int OpenVTMidiOutStatusBitmap(VTBasics& basics) override;
    // Takes the window alone and passes it to VTIOWinForgetBasics.
    void ForgetStatusBasics(VTIOWin* window) override;

    int InPortCount() override;
    int OutPortCount() override;
    // Writes into the caller's buffer; no size is passed, so the caller must provide enough room
    // for the name.
    void InPortName(int port, char* name) override;
    void OutPortName(int port, char* name) override;
    int OpenInPorts(const char* mainIni, bool showErrors) override;
    int OpenOutPorts(const char* mainIni, bool showErrors) override;
    int CloseInPorts() override;
    int CloseOutPorts() override;
    int InPortsDialog(CWnd* parent) override;
    int OutPortsDialog(CWnd* parent) override;
    void ReadInProfile(const char* mainIni) override;
    void ReadOutProfile(const char* mainIni) override;
    void SetMainIniPath(const char* mainIni) override;

    // Eight ints in a row, which the compiler can't tell apart: note that inPort comes last, far
    // from defaultInPort.
    void SetEcho(int mode, int defaultInPort, int echoPort, int echoChannel, int flags,
                 int windowPort, int windowChannel, int inPort) override;
    // The values are WORDs and hold 0 to 65535; an int of 70000 would arrive as 4464.
    void SetPacing(WORD delay, WORD spacing, WORD slow, WORD useMidiTime, WORD rate) override;
    void SetMaxSysExSpeed(int port, int speed) override;
};

// Installs the one transport of the process (again is harmless).
void InstallMidiTransport();

// Posts a copy of text to the receive status window (message 32967), unless transfers run on
// the calling thread or there is no such window.
void DisplayMessage(VTBasics& basics, const char* text);
