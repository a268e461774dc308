// What the services object needs of the layers above the core: the MIDI transport with the
// macro interpreter, the studio, the collection and the application shell. Each layer installs its part once,
// at start-up, before the first services object is used; until then the core answers as a
// machine without that layer (no MIDI port, no installed instrument, no window), never as if
// the work had been done.
#pragma once

#include "hostshim/Types.h"

class CPtrArray;
class CWnd;
class VTBasics;
class VTDataList;
class VTIOWin;
struct DataFile;
struct Synth;

// The MIDI transport and the macro runs over it. The operations taking a VTBasics work for that
// services object, whose transfer fields they use.
class VTTransportServices {
public:
    virtual ~VTTransportServices() = default;

    // ---- Macro runs (results as the interpreter's: -1 without an interpreter) ----
    virtual int MidiMacroB(VTBasics& basics, unsigned char* code, int* registers, int* variables,
                           int channel);
    virtual int MidiMacroA(VTBasics& basics, Synth* synth, unsigned char* code,
                           unsigned char* data, unsigned int length, unsigned char channel,
                           int patch, unsigned char flags, int* result, int mode);
    virtual int MidiMacroEdit(VTBasics& basics, Synth* synth, unsigned char* code,
                              unsigned char* data, unsigned int length, unsigned char channel,
                              int patch, unsigned char flags, int* result, int mode, int a,
                              int b);
    virtual int MidiMacro(VTBasics& basics, Synth* synth, unsigned char* code,
                          unsigned char* data, unsigned int length, unsigned char channel,
                          int patch, int flags);
    virtual void CreateDelayEvent(VTBasics& basics, int port, unsigned int milliseconds);

    // ---- Raw send and receive ----
    virtual int SendDataPort(VTBasics& basics, unsigned char* data, unsigned int length,
                             unsigned char port);
    virtual int SendDataX(VTBasics& basics, unsigned char port, unsigned char* data,
                          unsigned int length, unsigned short chunk);
    virtual int GetDataVector(VTBasics& basics, unsigned char* buffer, unsigned int length,
                              unsigned char port);
    virtual void ClearPortReceiveState(VTBasics& basics, int port);

    // ---- Whole data files, instrument families, patch bay ----
    virtual CWnd* GetIOParentWnd(VTBasics& basics, CWnd* wnd);
    virtual int MidiIODataFile(VTBasics& basics, CWnd* wnd, int mode, DataFile* file,
                               int status, void* event);
    virtual int MidiIODataFileFn(VTBasics& basics, CWnd* wnd, int mode, DataFile* file,
                                 bool flag, int patch, unsigned char* data);
    virtual int MidiSendDataFile(VTBasics& basics, DataFile* file, int patch, int flags,
                                 unsigned char* data);
    virtual int MidiSendDataFileAll(VTBasics& basics, DataFile* file);
    virtual int MidiIO(VTBasics& basics, int mode, unsigned char* data, Synth* synth);
    virtual int MidiSend(VTBasics& basics, Synth* synth, unsigned char* data);
    virtual int MidiSendNoMsg(VTBasics& basics, Synth* synth, unsigned char* data);
    virtual int RolandMidiReceive(VTBasics& basics, Synth* synth, unsigned char* data);
    virtual int MidiPatchBay(VTBasics& basics, Synth* synth);
    virtual int MidiPBayRevert(VTBasics& basics, Synth* synth);

    // ---- Audition ----
    virtual int MidiPlayPort(VTBasics& basics, int a, int b, int followMouse, int held,
                             int channel, int port);
    virtual int MidiPlayOff(VTBasics& basics);
    virtual int PlayTonesPort(VTBasics& basics, int mode, int channel, int port);
    virtual int PlayNotePort(VTBasics& basics, int note, int channel, int port);
    virtual int PlayAbsNote(VTBasics& basics, int channel, int note, int port);
    virtual int PlayLastNotePort(VTBasics& basics, int channel, int port);

    // ---- Windows of the transport ----
    virtual DataFile* VTSysXMessage(VTBasics& basics, CWnd* parent);
    virtual CWnd* OpenVTMidiOutStatus(VTBasics& basics, CWnd* parent, int port,
                                      unsigned int count);
    virtual int OpenVTMidiOutStatusBitmap(VTBasics& basics);
    // A status window forgets the services object that is going away.
    virtual void ForgetStatusBasics(VTIOWin* window);

    // ---- Ports (the main INI path names the profile) ----
    virtual int InPortCount();
    virtual int OutPortCount();
    // The name of open port number port (256 bytes); empty when none is open.
    virtual void InPortName(int port, char* name);
    virtual void OutPortName(int port, char* name);
    virtual int OpenInPorts(const char* mainIni, bool showErrors);
    virtual int OpenOutPorts(const char* mainIni, bool showErrors);
    virtual int CloseInPorts();
    virtual int CloseOutPorts();
    // The port selection dialogs; the dialog's result.
    virtual int InPortsDialog(CWnd* parent);
    virtual int OutPortsDialog(CWnd* parent);
    virtual void ReadInProfile(const char* mainIni);
    virtual void ReadOutProfile(const char* mainIni);
    virtual void SetMainIniPath(const char* mainIni);

    // ---- Settings the transport keeps ----
    // The thru settings; the last three are kept only when not negative.
    virtual void SetEcho(int mode, int defaultInPort, int echoPort, int echoChannel, int flags,
                         int windowPort, int windowChannel, int inPort);
    // Output pacing: delay, spacing, slow mode, use-MIDI-time and transfer rate.
    virtual void SetPacing(WORD delay, WORD spacing, WORD slow, WORD useMidiTime, WORD rate);
    virtual void SetMaxSysExSpeed(int port, int speed);
};

// The studio: installed instruments and their drivers.
class VTStudioServices {
public:
    virtual ~VTStudioServices() = default;
    // The folder of the named instrument's first driver; false when there is none.
    virtual bool GetInstrumentPath(const char* instrument, char* out);
    // Brings a loaded data file up to its driver's device settings and ports.
    virtual void DrvUpdateDataFile(DataFile* file);
    // Grows a variable-size data file to its driver's largest size before a receive: 1, or 0
    // when no driver gives one.
    virtual int ReallocVariableSizeData(DataFile* file);
    // The instrument settings sheet, run for the data-file form of VTBasics::StatRequest on
    // self: 1 after OK, else 0.
    virtual int StatRequest(VTBasics& self, CWnd* parent, DataFile* file, VTBasics* services,
                            unsigned pages, int patch, CPtrArray* midiDrivers,
                            CPtrArray* patchDrivers);
    // The single settings dialog over a bare record, run for the Synth form of
    // VTBasics::StatRequest on self: 1 after OK, else 0.
    virtual int SingleStatRequest(VTBasics& self, Synth* synth, char* name, char* notes,
                                  char* keys, unsigned nameLength, unsigned notesLength);
};

// The application shell: its questions and the single instrument's configuration.
class VTShellServices {
public:
    virtual ~VTShellServices() = default;
    // Asks whether to save name: the message box's answer; 0 without a shell.
    virtual int VerifySave(CWnd* parent, char* name);
    // Adds the single instrument to the studio: 1, or 0 without a shell.
    virtual int ConfigMonotrack(VTBasics& basics);
    // Shows a text file in the tips window, in a child frame that window grants (mode 0
    // instrument tips, 1 editor tips, 2 the file named in full): false when nothing was shown.
    virtual bool ShowTips(const char* folder, const char* name, int mode, CWnd* window,
                          const char* title);
};

// The collection layer: the exchange formats' writers and the imports into a collection.
class VTCollectionServices {
public:
    virtual ~VTCollectionServices() = default;
    // Writes export type 1-15 of the data file or list: 1 when the file was written, 0 when
    // nothing was (the writer has told the user why); 0 without the layer.
    virtual int DiskMidi(VTBasics& basics, char* folder, char* name, DataFile* file, short type,
                         char* title, VTDataList* list);
    // Refreshes the name-server instrument definitions after a send: 1, or 0 when none was.
    virtual int DiskMidiAuto(VTBasics& basics, DataFile* file, VTDataList* list);
    virtual int DiskMidiCubaseInstrument(VTBasics& basics, char* folder, char* name,
                                         DataFile* file, VTDataList* list);
    virtual int DiskMidiXMLInstrument(VTBasics& basics, char* folder, char* name, DataFile* file,
                                      VTDataList* list);
    // Imports another librarian's library file into a new collection window owned by owner:
    // the import's result code (0 done, 1 unreadable, 2 and 3 not such a library); 1 without
    // the layer.
    virtual int ImportSoundDiverLibrary(CWnd* owner, const char* path);
    // Prints the data file's information page; nothing without the layer.
    virtual void PrintDataFile(DataFile* file, const char* path, const char* fileName);
};

// Not owned; they must outlive their use. Null puts back the neutral answers.
void SetTransportServices(VTTransportServices* services);
void SetStudioServices(VTStudioServices* services);
void SetShellServices(VTShellServices* services);
void SetCollectionServices(VTCollectionServices* services);
VTTransportServices& TransportServices();
VTStudioServices& StudioServices();
VTShellServices& ShellServices();
VTCollectionServices& CollectionServices();
