// VTBasics: the services object that every window, document and module holds. Its virtual
// interface has a fixed slot order shared with the plug-ins and the panel libraries.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "hostshim/Arrays.h"
#include "hostshim/CString.h"
#include "hostshim/Geometry.h"
#include "hostshim/Threads.h"
#include "core/EdExtras.h"
#include "hostshim/Types.h"

class CWnd;
class CWinApp;
class CMenu;
class CDC;
class CFont;
class KLFileBitmap;
class VTBasics;
class VTDataList;
class VTDoc;
class VTGrpDoc;
class VTIOWin;
struct Config;
struct DataFile;
struct EdExtras;
struct Event;
struct Synth;
struct VTDrvParmSync;
struct ZDEditor;
struct tagLOGFONT;

// ---- Message record -----------------------------------------------------------------------------

// The 72-byte record carried by message 0x8000 (wParam 0, lParam its address): byte 0 the
// sub-code, the rest depends on it; the sender zeroes it and owns it. The fields are packed
// because the macro language reads `m_value` at byte 10; bytes 28 to 35 are unused, which keeps
// the editor's flag word (`m_option`) at 36 and its 64-bit word (`m_track`) at 40. The three
// arguments, argA to argC, sit at 48, 56 and 64. Fields from m_sequence to m_secondPatch are
// unaligned: copy them, never bind a reference or pointer to them.
#pragma pack(push, 1)
struct alignas(8) Message {
    BYTE m_code;
    BYTE m_flags;           // code 35: 1 for a destination of type 17002; code 120: a key state
    int64_t m_sequence;     // a link: a sequence object, with its track in m_value
    int64_t m_value;        // or a number: codes 102 and 103 carry the byte here
    int m_firstPatch;       // parent/child moves
    int m_secondPatch;
    WORD m_bankId;
    BYTE m_unused28[8];
    int m_option;
    void* m_track;
    void* m_args[3];        // argA, argB, argC: pointers or integers by code
};
#pragma pack(pop)
static_assert(sizeof(Message) == 72 && alignof(Message) == 8);

// Sub-codes of the record that the services object sends.
constexpr BYTE kMsgGetBasics = 124;   // answer: the frame's services object
constexpr BYTE kMsgInitBasics = 125;  // m_args[2]: a new services object to initialise
constexpr BYTE kMsgDrvParmSync = 151;  // m_args[0]: a VTDrvParmSync record

// Messages from a services object to its owner window.
constexpr UINT WM_VT_TRACKMIDIIN = 33058;   // wParam 1 raises, 0 lowers the tracking count
constexpr UINT WM_VT_GETMIDIINMODE = 33059;  // answer: the tracking count
constexpr UINT WM_VT_ZONEFOLDER = 33068;     // lParam a DataFile
constexpr UINT WM_VT_GETOPTDATA = 33080;     // answer: the host link window
constexpr UINT WM_VT_SENTDATAFILE = 33088;   // posted; wParam 58, lParam the sent DataFile
constexpr WPARAM kSentDataFileCode = 58;

// Document type numbers, as answered to sub-code 34.
constexpr int kDocTypeSet = 17012;

// The cancel command that CloseDlg sends with message 202.
constexpr UINT kIdCancel = 2;

class VTBasics {
public:
    explicit VTBasics(CWnd* owner = nullptr);
    VTBasics(const VTBasics&) = delete;
    VTBasics& operator=(const VTBasics&) = delete;

    // ---- Object ---------------------------------------------------------------------------------
    virtual ~VTBasics();  // 000 complete, 001 deleting
    // Gives other this object's host link window when other has none; returns ours.
    virtual CWnd* InitBasics(VTBasics* other);  // 002
    // A new object for the same owner; the caller deletes it.
    virtual VTBasics* DupBasics();  // 003

    // ---- Exchange formats (collection) ----------------------------------------------------------
    virtual int DiskMidi(char* path, char* name, DataFile* file, short mode, char* extra,
                         VTDataList* list);                         // 004
    virtual int CopyToClipboard(CWnd* wnd, CPtrArray& files);      // 005
    virtual int CopyTextToClipboard(CWnd* wnd, const char* text);  // 006

    // ---- Macro language -------------------------------------------------------------------------
    virtual int VTMacroConvFile(void* file);                                        // 007
    virtual int MidiMacroB(unsigned char* code, int* a, int* b, int c);             // 008
    virtual int MidiMacroA(Synth* synth, unsigned char* code, unsigned char* data,
                           unsigned int length, unsigned char channel, int patch,
                           unsigned char flags, int* result, int mode);             // 009
    virtual int MidiMacroEdit(Synth* synth, unsigned char* code, unsigned char* data,
                              unsigned int length, unsigned char channel, int patch,
                              unsigned char flags, int* result, int mode, int a, int b);  // 010
    virtual int MidiMacro(Synth* synth, unsigned char* code, unsigned char* data,
                          unsigned int length, unsigned char channel, int patch,
                          int flags);                                          // 011

    // ---- MIDI transfers, audition notes, raw send and receive -----------------------------------
    virtual CWnd* GetIOParentWnd(CWnd* wnd);                                          // 012
    virtual int MidiIODataFile(CWnd* wnd, int mode, DataFile* file, int status, void* event);  // 013
    virtual int MidiIODataFileFn(CWnd* wnd, int mode, DataFile* file, bool flag, int patch,
                                 unsigned char* data);                                // 014
    virtual int MidiPlayPort(int a, int b, int c, int d, int e, int port);           // 015
    virtual int MidiPlay(int a, int b, int c, int d, int e);                         // 016
    virtual int MidiPlayOff();                                                       // 017
    virtual int PlayTonesPort(int mode, int channel, int port);                      // 018
    virtual int PlayNotePort(int note, int channel, int port);                       // 019
    virtual int PlayAbsNote(int channel, int note, int port);                        // 020
    virtual int PlayNote(int note, int channel);                                     // 021
    virtual int PlayTones(int mode, int channel);                                    // 022
    virtual int SendDataPort(unsigned char* data, unsigned int length, unsigned char port);  // 023
    virtual int GetDataVector(unsigned char* buffer, unsigned int length,
                              unsigned char port);                                   // 024

    // ---- Studio dialogs, transfer requests, instrument-family transfers -------------------------
    virtual int StatRequest(Synth* synth, char* name, char* notes, char* keys,
                            unsigned int nameLength, unsigned int notesLength,
                            unsigned int extraLength, unsigned char* extra);  // 025
    virtual int StatRequest(CWnd* parent, DataFile* file, VTBasics* services, unsigned int pages,
                            int patch, CPtrArray* midiDrivers, CPtrArray* patchDrivers,
                            VTGrpDoc* set);  // 026
    virtual int TransferReq(CWnd* a, CWnd* b, CWnd** c, unsigned char* d, unsigned short* e,
                            unsigned char f);                             // 027
    virtual int MidiIO(int mode, unsigned char* data, Synth* synth);     // 028
    virtual int MidiSendNoMsg(Synth* synth, unsigned char* data);        // 029
    virtual int MidiPatchBay(Synth* synth);                              // 030
    virtual int MidiSend(Synth* synth, unsigned char* data);             // 031
    virtual int JWAutomationMain(Event* event);                          // 032: 0
    virtual int MidiPBayRevert(Synth* synth);                            // 033
    virtual int MidiSendDataFileAll(DataFile* file);                     // 034
    virtual int MidiSendDataFile(DataFile* file, int patch, int flags, unsigned char* data);  // 035
    virtual int MidiEnsoniqPatch(Synth* synth);                          // 036
    virtual int RolandMidiReceive(Synth* synth, unsigned char* data);    // 037

    // ---- Disk files -----------------------------------------------------------------------------
    virtual int DiskLibraryRead(short mode, char* path, char* name, VTDataList** list,
                                DataFile* file);                                  // 038
    virtual int DiskDataBaseRead(short mode, char* path, char* name, VTDataList** list);  // 039
    virtual int DiskRead(short mode, char* path, char* name, char* match, DataFile* file,
                         short flags);                                            // 040
    virtual int PlayLastNotePort(int channel, int port);                          // 041
    virtual int PlayLastNote(int channel);                                        // 042
    virtual int DiskLibraryWrite(short mode, char* path, char* name, VTDataList* list,
                                 DataFile* file);                                 // 043

    // ---- Macro language -------------------------------------------------------------------------
    virtual void SetEditWindow(CWnd* wnd);                       // 044
    virtual void SetEditMacros(unsigned char** macros);          // 045
    virtual void CreateDelayEvent(int port, unsigned int milliseconds);  // 046

    // ---- MIDI ports -----------------------------------------------------------------------------
    virtual void SetBlockMidi(bool block);                        // 047
    // Open the ports the main INI lists; the flag asks for per-device error boxes.
    virtual int MidiPortInOpenPorts(bool showErrors);             // 048
    virtual int MidiPortOutOpenPorts(bool showErrors);            // 049
    virtual int MidiPortInClosePorts();                           // 050
    virtual int MidiPortOutClosePorts();                          // 051
    virtual void VTMidiSetOPTCallback(int a, unsigned int b);     // 052: no effect
    virtual void* MainOPTData(void* data);                        // 053: returns data

    // ---- Data files and memory ------------------------------------------------------------------
    virtual DataFile* AllocDataFile();                            // 054
    virtual void FreeDataFile(DataFile* file);                    // 055
    virtual DataFile* AllocDataDup(DataFile* file);               // 056
    // Zero-filled; null when memory is exhausted; free with FreeMem and the same length.
    virtual char* AllocMem(unsigned int length, unsigned int flags);  // 057
    virtual void FreeEventList(Event* events);                    // 058: no effect
    virtual bool BankToEditConvert(DataFile* bank, DataFile* edit, int patch);       // 059
    virtual bool BankYamahaBankToEd(DataFile* bank, DataFile* edit, short patch);   // 060
    virtual unsigned int BankRealOfs(Synth* synth, unsigned int offset);            // 061
    virtual int BankMovBytes(Synth* synth, unsigned char* to, unsigned char* from,
                             unsigned int a, unsigned int b, unsigned int c);       // 062
    virtual void FreeMem(void* block, unsigned int length);       // 063
    virtual int GenSplitFileName(const char* path, char* folder, char* name);  // 064

    // ---- MIDI ports -----------------------------------------------------------------------------
    // Run the port selection dialog; the dialog's result.
    virtual int MidiOutPorts(CWnd* parent);                       // 065
    virtual int MidiInPorts(CWnd* parent);                        // 066
    // The port's name; empty for an index without a port. name holds 256 bytes.
    virtual void InGetPortName(int port, char* name);             // 067
    virtual void OutGetPortName(int port, char* name);            // 068
    virtual void InGetPortName(int port, CString& name);          // 069
    virtual void OutGetPortName(int port, CString& name);         // 070
    // The port whose name is exactly name: IN 0 when none matches, OUT -1.
    virtual int PortInGetNum(CString name);                       // 071
    virtual int PortOutGetNum(CString name);                      // 072
    virtual int DFUpdateMidiPorts(DataFile* file);                // 073
    virtual int BankDispString(Synth* synth, unsigned char* data, char* out, unsigned int a,
                               unsigned int b, int c, unsigned char d);  // 074
    // Read the IN (OUT) port profile of the main INI into the transport.
    virtual void GetPortInProfile();                              // 075
    virtual void GetPortOutProfile();                             // 076
    virtual int SendDataX(unsigned char port, unsigned char* data, unsigned int length,
                          unsigned short chunk);                  // 077

    // ---- Program mode ---------------------------------------------------------------------------
    // Stores the host link window; returns the environment.
    virtual int SetOPTData(void* wnd);                            // 078
    virtual void* GetOPTData();                                   // 079
    // Negative reads; any other value stores and is returned.
    virtual int MainProgramType(int type);                        // 080
    virtual int Reserved081();                                    // 081
    virtual int Reserved082();                                    // 082
    // 0 application, 1 MFX, 2 VST2, 3 OPT, 4 RTAS, 5 VST3, 6 AU, 7 AAX; -1 before start-up.
    virtual int MainEnvironment(int env);                         // 083
    virtual bool MainEnvironmentIsVst();                          // 084

    // ---- Paths and registry (buffer/size: at most size - 1 characters; the length copied) -------
    virtual void MainSetAppName(const char* name);                // 085
    // flag true: the instrument's key itself, else its "12.0" subkey. 1, or 0 when the key
    // cannot be created.
    virtual int SetRegistry(char* name, char* value, bool flag);  // 086
    virtual int MainGetProgramPath(char* buffer, int size);       // 087
    virtual int MainGetResourcePath(char* buffer, int size);      // 088
    virtual int MainGetCodePath(char* buffer, int size);          // 089
    virtual int MainGetPreferencesPath(char* buffer, int size);   // 090
    // Returns the length of the resource path, not of the copy.
    virtual int MainGetPreferencesIni(char* buffer, int size);    // 091
    virtual int MainGetCompanyName(char* buffer, int size);       // 092
    virtual int MainGetApplicationSupportPath(char* buffer, int size);        // 093
    virtual int MainGetApplicationSupportPathSystem(char* buffer, int size);  // 094
    virtual int MainGetInstrPath(char* buffer, int size);         // 095
    virtual int MainGetDataPath(char* buffer, int size);          // 096
    virtual int MainGetInstallPath(char* buffer, int size);       // 097
    virtual int MainGetApplicationName(char* buffer, int size);   // 098
    virtual int MainSetProgramPath(char* path);                   // 099: 1, no effect
    virtual int MainSetInstrPath(char* path);                     // 100
    virtual int MainSetDataPath(char* path);                      // 101

    // ---- Settings -------------------------------------------------------------------------------
    virtual int MainBackup(int v);                                // 102: always 0
    virtual int MainConfigMonotrack();                            // 103
    virtual int MainUpdatePatch(int v);                           // 104
    virtual int DiskMidiAuto(char* path, char* name, DataFile* file, short mode, char* extra,
                             VTDataList* list);                   // 105
    virtual int VTBasicsSetVTKeys(CWnd* wnd);                     // 106
    virtual int VTBasicsSetVTKeysAlt(char* keys, CWnd* wnd);      // 107
    virtual int VTLibFindSequence(DataFile* file, char* name);    // 108
    virtual int MainAutoSave(int v);                              // 109: always 0
    virtual int MainAutoSaveLoadDesktop(int v);                   // 110
    virtual DataFile* VTSysXMessage(CWnd* parent);                // 111
    virtual int MainSonarNameServer(int v);                       // 112: always 0
    virtual int MainCubaseNameServer(int v);                      // 113: always 0
    virtual int MainXMLNameServer(int v);                         // 114: always 0
    virtual int DiskDataBaseWrite(short mode, char* path, char* name, VTDataList* list,
                                  bool flag);                     // 115
    virtual int DiskWrite(short mode, char* path, char* name, DataFile* file, short flags);  // 116
    virtual const char* GetAppName();                             // 117
    virtual void SetKurzweilMode(bool on);                        // 118: no effect
    virtual int MainDrvDisplayMode(int v);                        // 119: always 0
    virtual int DiskDriverRead(int mode, char* path, char* name, EdExtras* extras, short a,
                               short b, short c, short d);        // 120
    // The main INI path, computed on first use; name only matters in a plug-in environment.
    virtual const char* GetVTIni(char* name);                     // 121
    virtual void SetVTIni(const char* path);                      // 122
    virtual int VariableSizeBackup(DataFile* file);               // 123
    virtual int VariableSizeRecover(DataFile* file);              // 124
    virtual CWnd* FindDropWindowRecur(CWnd* wnd, bool flag);      // 125
    virtual int FindDropWindow(CWnd* a, CWnd* b, CWnd*& drop, CWnd*& outer, bool& c,
                               bool& d);                          // 126
    virtual CWnd* OpenVTMidiOutStatus(CWnd* parent, int mode, unsigned int count);  // 127
    virtual void MonitorMsg(const char* text);                    // 128
    virtual void RemoveMenuItems(char* section, CMenu* menu);     // 129
    virtual int MainUseSynchronizedEditing(int v);                // 130
    virtual int MainConfig(int v);                                // 131: 1
    virtual char* MainGetFilePath();                              // 132
    virtual char* GetMainFilePath();                              // 133
    virtual void MainGetSetupInfo(char** folder, char** file, char** pattern);  // 134
    // Byte 1144 holds "audition off": returns 1 while it is 0.
    virtual int MainAudition(int v);                              // 135
    virtual int MainEchoMode(int v);                              // 136
    virtual int MainVerify(int v);                                // 137
    virtual int MainMidiChannel(int v);                           // 138
    // The value first, then the index: 0 tones - 1, 1 speed, 2-17 notes, 18-33 velocities.
    virtual int MainTonesData(int v, int index);                  // 139
    virtual int MainPortIn(int v);                                // 140
    virtual int MainPortOut(int v);                               // 141
    virtual int MainRandom(int v);                                // 142
    virtual int MainPatchBayChannel(int v);                       // 143
    virtual int MainMouseSens(int v);                             // 144: signed
    virtual int MainEnlarge(int v);                               // 145: 0
    virtual int MainRightMouseButton(int v);                      // 146
    virtual int MainPlayAfterEdit(int v);                         // 147
    virtual int MainAutoUpdate(int v);                            // 148: 1
    virtual int MainWinActivate(int v);                           // 149: 0
    // mode -1 reads entry i (0-9) into rect (left, top, width, height): 0 while it has no
    // size. Any other mode stores rect. 1 otherwise.
    virtual int MainGetLeftTop(short mode, short i, short* rect);  // 150
    virtual int MainSeqPort(int i, int v);                        // 151
    virtual int MainSeqChannel(int i, int v);                     // 152
    virtual int MainHelpState(int v);                             // 153
    virtual int MainPBayRevert(int v);                            // 154
    virtual int MainPBayRevertNum(int v);                         // 155
    virtual int GetMainMidiChannel();                             // 156
    virtual int MainAutoGroup(int v);                             // 157: always 0
    virtual int MainGrpSplit(int v);                              // 158
    virtual int MainDBaseSplit(int v);                            // 159
    virtual int MainBankSplit(int v);                             // 160
    virtual int MainLibSplit(int v);                              // 161
    virtual int MainRefresh(int v);                               // 162
    virtual int MainAutoSaveMinutes(int v);                       // 163
    virtual int MainBankAudition(int v);                          // 164
    virtual int MainBankDnDMode(int v);                           // 165
    virtual int MainBankDnDExtMode(int v);                        // 166
    virtual int MainLibAddMode(int v);                            // 167
    virtual int MainLibAddSortMode(int v);                        // 168
    virtual int MainBankRespondToPatchChange(int v);              // 169
    virtual int MainNoRegExtensions(int v);                       // 170
    virtual int MainBankViewMode(int v);                          // 171
    virtual int MainLibViewMode(int v);                           // 172
    virtual int MainDBaseViewMode(int v);                         // 173
    virtual int MainGroupViewMode(int v);                         // 174
    virtual int MainDelay(int v);                                 // 175
    virtual int MainDelayMidi(int v);                             // 176
    virtual int MainMidiSlow(int v);                              // 177
    virtual int MainLibAudition(int v);                           // 178
    virtual int MainDrvOldDisplayStyle(int v);                    // 179
    virtual int MainNumericPopup(int v);                          // 180
    virtual int MainDisplayParameterHelp(int v);                  // 181
    virtual int MainActivateOnMouseOver(int v);                   // 182
    virtual int MainMouseEdit(int v);                             // 183
    virtual int MainKnobEdit(int v);                              // 184
    virtual int MainAutoPopup(int v);                             // 185
    virtual int MainMasterController(int v);                      // 186
    virtual int MainGridDefault(int v);                           // 187
    virtual int MainGridW(int v);                                 // 188: 1 while the field is 0
    virtual int MainGridH(int v);                                 // 189: 1 while the field is 0
    virtual int MainShowParentChildRelationships(int v);          // 190
    virtual int MainShowSelectedControl(int v);                   // 191
    virtual int MainEditPatchUsingPatchNumber(int v);             // 192
    virtual int MainSonarFilesCount(int v);                       // 193: stores 0-10 only
    virtual char* MainSonarFiles(int i);                          // 194: null outside 0-9
    virtual int MainCubaseFilesCount(int v);                      // 195: stores 0-10 only
    virtual char* MainCubaseFiles(int i);                         // 196: null outside 0-9
    virtual int MainXMLFilesCount(int v);                         // 197: stores 0-20 only
    virtual char* MainXMLFiles(int i);                            // 198: null outside 0-19
    virtual int MainAutoConfigInstruments(int v);                 // 199
    virtual char* MainGetAltFtpSite();                            // 200
    virtual char* MainGetAltFtpDirectory();                       // 201
    virtual char* MainGetAltFtpUsername();                        // 202
    // Kept in memory only: the settings file holds zeros in its place.
    virtual char* MainGetAltFtpPassword();                        // 203
    virtual int MainLibNumBlend(int v);                           // 204: stores above 0 only
    virtual int MainLibNumMorph(int v);                           // 205: stores above 0 only
    virtual int MainLibNumMix(int v);                             // 206: stores above 0 only
    virtual char* MainLibCol(int i);                              // 207: tag column 0-7, 32 bytes
    virtual int MainBankSaveCurrentPatchEdits(int v);             // 208
    virtual int MainAutoAddRomBanks(int v);                       // 209
    virtual int MainBankSplitInGroup(int v);                      // 210
    virtual int MainBankSplitInGroupStatic();                     // 211: 0
    virtual int MainApplicationControlBar(int v);                 // 212
    virtual int MainPchPopupSelect(int v);                        // 213
    virtual int MainMidiMonitorOpen(int v);                       // 214
    virtual int MainDBaseOpen(int v);                             // 215
    virtual int MainFileListOpen(int v);                          // 216
    virtual int MainBankAuditionPlayTones(int v);                 // 217
    virtual int MainBankAuditionVerify(int v);                    // 218
    virtual int MainVSTPathsCount(int v);                         // 219: stores 0-10 only
    virtual char* MainVSTPaths(int i);                            // 220: null outside 0-9
    virtual int MainVST3PathsCount(int v);                        // 221: stores 0-10 only
    virtual char* MainVST3Paths(int i);                           // 222: null outside 0-9
    virtual int Reserved223();                                    // 223
    virtual int MainStoreIn(int v);                               // 224
    virtual int MainPluginRegister(int i, int v);                 // 225
    virtual int MainPluginUnRegister(int i, int v);               // 226
    virtual int MainAutoDefinePatchesAndBanks(int v);             // 227
    virtual int MainNoMouseLimit(int v);                          // 228
    virtual int MainIncludeRealTimeEvents(int v);                 // 229
    virtual int MainAutoLoadTempElements(int v);                  // 230
    virtual char* MainGetLastSetFile();                           // 231
    virtual char* MainGetLastSetPath();                           // 232
    virtual int MainAutoSenseOnProgramExecution(int v);           // 233
    virtual int MainToolbarCorner(int v);                         // 234

    // ---- Control bar (process-wide) -------------------------------------------------------------
    // Negative reads; otherwise stores, repaints the control bar and updates the echo routing.
    virtual int CntrlSetMidiCh(int channel);                      // 235
    virtual int CntrlSetPort(int port);                           // 236
    // -1 means no IN port; below -1 only reads.
    virtual int CntrlSetPortIn(int port);                         // 237

    // ---- Settings block -------------------------------------------------------------------------
    virtual tagLOGFONT* MainLogFont();                            // 238
    virtual void SetConfig(Config* config, bool flag);            // 239: no effect
    virtual Config* GetConfig();                                  // 240
    // Writes the block to the settings file; 1, or 0 when it could not be written.
    virtual int SaveConfig();                                     // 241

    // ---- Links ----------------------------------------------------------------------------------
    // Stored only outside the application (environment not 0) and when not null.
    virtual void SetZDEditor(ZDEditor* editor);                   // 242
    virtual ZDEditor* GetZDEditor();                              // 243
    virtual bool AddDataFileComponents(DataFile* file, int mode, char* instrument);  // 244
    virtual void StripDirectoryCharacters(char* name);            // 245
    virtual bool notifyAUAutomation();                            // 246
    virtual void SetGrpWindow(CWnd* wnd);                         // 247
    virtual void BuildName(Synth* synth, char* name, unsigned char* data, char* out);  // 248
    virtual void FixInvalidFilenameCharacters(char* name);        // 249
    virtual int MainMidiXPort(int v);                             // 250
    virtual int MainAutoHide(int v);                              // 251
    virtual int MainCubaseVersion(int v);                         // 252
    // "Cubase SX 2" ... "Cubase 11" for 0-9, else "".
    virtual const char* CubaseVersion();                          // 253
    virtual int CreateDirectoryTree(char* base, char* path);      // 254
    virtual int Reserved255();                                    // 255
    virtual int ShowTransmitWindow(int v);                        // 256
    virtual int VerifySave(CWnd* wnd, char* name);                // 257
    virtual int GetBankProgressOnly();                            // 258
    virtual void ClearPortReceiveState(int port);                 // 259
    virtual bool SingleInstanceExists(const char* name);          // 260
    virtual void SingleInstanceAdd(const char* name);             // 261
    virtual bool SingleInstanceRemove(const char* name);          // 262
    // The owner window's answers; 0 without owner.
    virtual int TrackMIDIInMode(bool track);                      // 263
    virtual int GetMIDIInMode();                                  // 264
    virtual int PatchBayMode(int v);                              // 265
    virtual void FlipLong(unsigned int& value);                   // 266
    virtual void FlipLong(int& value);                            // 267
    virtual void FlipWord(unsigned short& value);                 // 268
    virtual void FlipWord(short& value);                          // 269
    virtual void SetZoneFolder(DataFile* file);                   // 270
    virtual void SetDoc(VTDoc* doc);                              // 271
    virtual void SetGrpDoc(VTDoc* doc);                           // 272
    virtual VTDoc* GetDoc();                                      // 273
    // The set document, or null when the stored document is not a set.
    virtual VTDoc* GetGrpDoc();                                   // 274
    virtual int ApplyVTDrvParmSync(DataFile* file, VTDrvParmSync* sync);  // 275
    virtual int CreateVTDrvParmSyncAndDistribute(DataFile* file);        // 276
    // Sends the record to the owner window with sub-code 151; its answer, 0 without owner.
    virtual int DistributeVTDrvParmSync(VTDrvParmSync* sync);            // 277
    virtual int GetInstrumentName(DataFile* file, char* out);            // 278
    virtual int GetByte(Synth* synth, unsigned char* data, int offset);  // 279
    virtual int BankGetByte(Synth* synth, unsigned char* data, unsigned int patch,
                            int offset);                                 // 280
    virtual int SetByte(Synth* synth, unsigned char* data, int offset, int value);  // 281
    virtual int BankSetByte(Synth* synth, unsigned char* data, unsigned int patch, int offset,
                            int value);                                  // 282
    virtual void MacFlipLong(unsigned int& value);                // 283: no effect
    virtual void MacFlipLong(int& value);                         // 284: no effect
    virtual void MacFlipWord(unsigned short& value);              // 285: no effect
    virtual int MainCreateProToolsMidnamFiles(int v);             // 286
    virtual int MainLeftHandTouch(int v);                         // 287
    virtual int MainTouchScreenEditing(int v);                    // 288
    virtual int MainOscLimits(int v);                             // 289
    virtual int MainReceiveManualBulkDumps(int v);                // 290
    virtual int Reserved291();                                    // 291
    virtual int Reserved292();                                    // 292
    virtual int Reserved293();                                    // 293
    virtual int Reserved294();                                    // 294
    virtual int MainHideUAC(int v);                               // 295
    virtual void StretchWithFrameSize(CDC& dc, KLFileBitmap* bitmap, int width, int height,
                                      int frame);                 // 296
    virtual void BltWithFrameSize(CDC& dc, KLFileBitmap* bitmap, int width, int height,
                                  int frame);                     // 297
    virtual int MainLockToMouse(int v);                           // 298
    virtual void SetProgramPath(char* path);                      // 299: no effect
    virtual void SetInstrumentPath(char* path);                   // 300
    virtual void SetDataPath(char* path);                         // 301
    virtual int MainCreateVstxml(int v);                          // 302: 0
    virtual int DiskMidiCubaseInstrument(char* path, char* name, DataFile* file, char* extra,
                                         VTDataList* list);       // 303
    virtual int DiskMidiXMLInstrument(char* path, char* name, DataFile* file, char* extra,
                                      VTDataList* list);          // 304
    virtual int Reserved305();                                    // 305
    virtual int MainInvertScrollWheelInput(int v);                // 306
    virtual int RouteToEditor(int v);                             // 307
    virtual int RouteToEditorMidiPort(int v);                     // 308
    virtual void AddToMRU(const char* path);                      // 309: no effect
    virtual void AddToMRU(const char* path, const char* name);    // 310: no effect
    virtual int Reserved311();                                    // 311
    virtual const char* GetExe();                                 // 312
    virtual unsigned int GetTime32();                             // 313

    // ---- Dialog list (process-wide) -------------------------------------------------------------
    virtual void AddDlg(CWnd* dialog);                            // 314
    // Removes the first occurrence; the others keep their order.
    virtual void RemoveDlg(CWnd* dialog);                         // 315
    // Cancels every listed dialog, the last opened first, and empties the list.
    virtual void CloseDlg();                                      // 316

    virtual int AutoClosePluginDlg(int v);                        // 317: always 0
    virtual int OpenVTMidiOutStatusBitmap();                      // 318
    virtual bool bApplyVTDrvParmSync(DataFile* file, VTDrvParmSync* sync);  // 319
    virtual int MidiInPortsCount();                               // 320
    virtual int MidiOutPortsCount();                              // 321
    virtual int OpenFileExt(const char* path);                    // 322
    virtual int MainMidiThruLocalOff(int v);                      // 323
    virtual int MainModalPatchNameFiles(int v);                   // 324
    virtual int Reserved325();                                    // 325
    virtual int Reserved326();                                    // 326

    // ---- Operations outside the slot table ------------------------------------------------------

    // Settings block: loading, and the accessors without a slot.
    void LoadConfig();
    BYTE* MainGetColourMap();  // 48 bytes
    char* MainGetDBaseMatch();
    char* MainGetDFileMatch();
    int MainGetSynCompileSize(int v);  // stores above 0 only
    int MainPatchBayTimeOut(int v);
    int MainEchoChannel();
    int MainMemory(int v);
    int MainFileRequester(int v);
    int MainDfltPBayPort(int v);
    char* MainGetDBasePath();
    char* MainGetLibPath();
    char* MainGetLibMatch();
    char* MainGetWorkPath();
    char* MainGetWorkMatch();
    // mode -1 copies folder i and file i (256 bytes each) out and returns whether the file
    // name is set; any other mode stores both and returns 1.
    int MainGetSeqPathFile(short mode, short i, char* folder, char* file);
    char* MainBackgroundFile();
    // A non-empty name is stored (126 characters at most); the field, or "Verdana" when empty.
    const char* MainDefaultFont(const char* name);
    int MainBlockMemoryWarning(int v);
    // The "Ferrule" preference: editors made by the outside template maker.
    bool isFerrule();
    int MainDBaseAudition(int v);
    int MainZoneAudition(int v);
    int MainFollowAutomation(int v);
    char* MainIOSFilename();
    int MainIOSItemIndex(int v);  // signed
    int MainIOSEditMode(int v);
    int MainIOSKeyboard(int v);
    int MainIOSIconBar(int v);
    int MainIOSEditorPinchScaling(int v);  // always 1
    // Applies the stored echo mode again.
    void MainSetConfig();
    void MainSaveConfig();  // no effect
    int MainMotion(int v);  // 0
    int MainFastLoad(int v);  // 0
    int MainInterrupt(int v);  // 0
    int MainMidiType(int v);  // 0
    void MainConfigSetTemplatePath(char* path);  // no effect

    // Paths and registry.
    // The bundle identifier (at most 511 characters), computed once per object.
    int GetProcessName(char* buffer, int size);
    // Reads value name of the instrument's "12.0" key into out (256 bytes): 1, or 0 with out
    // empty.
    int MainGetKey(char* name, char* out);
    int MainSetKey(char* name, char* value);  // 1
    // The folder of the studio instrument's first driver; false when there is none.
    bool GetInstrumentPath(char* instrument, char* out);
    // Hides the dialog's controls listed in the section "<name> Tab Remove" of the preferences INI.
    void HidePreferenceControls(CWnd* dialog, const char* name);
    // A legacy call: shows a message and returns "".
    const char* MainTemplatePath();

    // Owner window and links.
    void VTBasicsSentDataFile(DataFile* file);
    void DrvUpdateDataFile(DataFile* file);
    CWnd* GetMDIFrame() { return m_ownerWnd; }
    // The control-bar window that the CntrlSet operations repaint (process-wide).
    void CntrlSetWindow(CWnd* wnd);

    // Data-file services. `out` of the name operations holds kPatchNameSize bytes; names are cut
    // to kPatchNameSize - 1 characters.
    static constexpr int kPatchNameSize = 81;
    void GetPatchName(DataFile* file, int index, char* out);
    void SetPatchName(DataFile* file, int index, char* name);
    // Fills a bank's names from the bank keys of the instrument INI.
    void LoadPatchNames(DataFile* file);
    // Renames every 16-byte FIND entry equal to oldTag (letter case ignored); whether any was.
    bool UpdateTags(DataFile* file, char* oldTag, char* newTag);
    // False when bit 0 (1, 2) of Synth byte 365 is set, or without a header.
    bool canReceive(Synth* synth);
    bool canTransmit(Synth* synth);
    bool canAudition(Synth* synth);

    // Data-file updates on load: runs the updater library of the file's instrument, if its
    // module ships one (DataFileUpdate.cpp). The disk reader calls it after completing the parts.
    void ZDDataFileUpdateInterface(DataFile* file);

    // Holds SysEx output back to MIDI speed: `length` bytes sent from tick `start` (milliseconds
    // of the steady clock, as m_creationTime).
    void SysXSleep(unsigned length, unsigned start);

    // MIDI transport: raw send and receive (VTBasicsRawMidi.cpp). Receives return the bytes
    // received, -1 (no such input port, cancelled, or stopped), -2 (the reply was still
    // arriving when its time had run out: nothing truncated is handed back) or -19 (nothing
    // arrived in time). SendData and SendDataPort return 0, or -1 when the output port is not
    // open or the capture file refused the bytes.
    int SendData(unsigned char* data, unsigned int length);
    int GetData(unsigned char* buffer, unsigned int length);
    int GetDataSkip(unsigned char* buffer, unsigned int length, unsigned int skip);
    int GetDataPort(unsigned char* buffer, unsigned int length, unsigned char port);
    int GetDataSkipPort(unsigned char* buffer, unsigned int length, unsigned int skip,
                        unsigned char port);
    // Keeps the skip count of the last receive.
    int GetDataPort1(unsigned char* buffer, unsigned int length, unsigned char port);
    void SerialMidiInAll(int mode);
    void SerialTransmitDelay(int size);
    // While a list is set, the services object builds an event list instead of pacing sends;
    // flag false clears it. The list is not owned.
    void SetFirstEvent(bool flag, Event* list);
    Event* GetFirstEvent();
    // Output monitors see every message sent, as monitor(port, bytes, length); process-wide.
    using MidiOutMonitor = void (*)(int port, unsigned char* bytes, unsigned int length);
    static void AddMidiOutMonitor(MidiOutMonitor monitor);
    static void RemoveMidiOutMonitor(MidiOutMonitor monitor);
    // What the transport sends, as each monitor sees it.
    static void ShowToMidiOutMonitors(int port, unsigned char* bytes, unsigned int length);

    // Makes a copy of bytes the request that the next receive sends once its port is armed.
    void SetDeferredRequest(const BYTE* bytes, unsigned length, BYTE port)
    {
        m_deferredRequest.assign(bytes, bytes + length);
        m_deferredPort = port;
    }

    // Drop targets (TransferRequest.cpp): FindDropWindow for a given point on the screen.
    int FindDropWindowAt(CWnd* top, CWnd* source, POINT point, CWnd*& found, CWnd*& enclosing,
                         bool& isSource, bool& sourceInside);

    // ---- Fields ---------------------------------------------------------------------------------
    // Drop-target search (the last one's result).
    CWnd* m_dropWnd = nullptr;
    CWnd* m_dropOuterWnd = nullptr;
    CPoint m_dropPoint;
    CWnd* m_ownerWnd;
    // Audition and transmit state of the MIDI transport; the transport adds the rest of its
    // transfer fields here.
    BYTE m_lastNote = 64;
    BYTE m_lastVelocity = 112;
    DWORD m_transmitDelay = 10;
    // The window through which a plug-in host is reached; none in the application.
    CWnd* m_hostLinkWnd = nullptr;
    bool m_blockMidi = false;
    // Manual-reset, created not signalled; the MIDI transport waits on it.
    HANDLE m_waitEvent = nullptr;
    VTIOWin* m_midiInStatus = nullptr;
    VTIOWin* m_midiOutStatus = nullptr;
    EdPathText m_appName;  // made when a name is set
    bool m_appNameSet = false;
    // The module INI name of the single instrument: the key of registry and updater look-ups.
    CString m_instrumentName;
    // The file the disk functions have open; null when closed.
    HANDLE m_diskFile = nullptr;
    CString m_mainIni;
    // Data set aside while variable-size data are received; freed with its length.
    char* m_varBackup = nullptr;
    DWORD m_varBackupLength = 0;
    ZDEditor* m_zdEditor;
    CWnd* m_grpWnd = nullptr;
    // The data-file updater of each instrument module (keyed by its folder), looked for once:
    // the library, its bound function, or that the module has none.
    struct ModuleUpdater {
        HMODULE library = nullptr;
        void* function = nullptr;
        bool unavailable = false;
    };
    std::map<std::string, ModuleUpdater> m_updaters;
    // The updater of each instrument folder and definition name met, null for a name refused: a
    // collection's entries mostly share a few, and resolving the folder asks the file system.
    std::map<std::string, std::pair<const std::string, ModuleUpdater>*> m_updaterByName;
    std::mutex m_updatersLock;  // over both maps; an entry, once made, stays for the object's life
    VTDoc* m_doc = nullptr;
    VTDoc* m_grpDoc = nullptr;
    CString m_processName;
    // Milliseconds of the platform clock at construction.
    DWORD m_creationTime;
    // Counts the services objects made in the process, from 1: tells this object from an earlier
    // one made at the same address.
    const std::uint64_t m_serial;
    // Names the owner in traces; owners point it at their own label, a text that outlives them.
    const char* m_ownerLabel = "VTBasics Owner not Set";
    // Recursive; the collection writer holds it for the whole write of one file.
    CRITICAL_SECTION m_lock;

    // ---- Transfer state of the MIDI transport ---------------------------------------------------
    // One transfer uses an object at a time. The atomic fields are also written on the main
    // thread (status window, cancel) while a worker waits on the transfer's thread.

    // Raw send and receive.
    // The request GetDataVector sends (SendDataPort) once its input port is armed, and clears;
    // none while empty.
    std::vector<BYTE> m_deferredRequest;
    BYTE m_deferredPort = 0;
    int m_receiveMode = 0;         // SerialMidiInAll: 1 collects everything, 0 SysEx replies
    DWORD m_receiveSkip = 0;       // bytes dropped at the start of a reply
    DWORD m_receiveTimeout = 0;    // milliseconds; 0 is the automatic rule
    DWORD m_preWait = 0;           // milliseconds before a reply is looked at; cleared once used
    WORD m_nextChunkSize = 0;      // chunk size of the next SendDataX (SerialTransmitDelay)
    DWORD m_sentBytes = 0;         // bytes passed to SendDataPort since the transfer began
    Event* m_firstEvent = nullptr;  // the event list built instead of sending, or null
    bool m_pollingMode = false;    // transfers run on the calling thread, waits poll
    std::atomic<bool> m_cancelTransfer{false};  // ends a polling wait and a series of patches
    std::atomic<int> m_statusAnswer{0};  // the status window's button; 2 and 3 end a transfer
    // A set's receive queue: more than one component waits; close the set's frame once the
    // running transfer has ended.
    bool m_severalQueued = false;
    bool m_closeAfterTransfer = false;
    std::atomic<bool> m_receiveFailed{false};  // a cancel message or the status window ended it
    // SysEx patterns given to the input port with each receive, up to 100 bytes each: the
    // header (accept) pattern, up to two ignore (decline) patterns and the end pattern.
    // They are made at the first receive that sets or reads them: a document that never
    // receives (a collection's entries) holds none.
    static constexpr int kPatternSize = 100;
    struct SysExPatterns {
        BYTE m_headerPattern[kPatternSize] = {};
        int m_headerLength = 0;
        BYTE m_ignorePatterns[2][kPatternSize] = {};
        int m_ignoreLengths[2] = {};
        int m_ignoreCount = 0;
        BYTE m_endPattern[kPatternSize] = {};
        int m_endLength = 0;
    };
    SysExPatterns& Patterns()
    {
        if (!m_patterns)
            m_patterns = std::make_unique<SysExPatterns>();
        return *m_patterns;
    }
    std::unique_ptr<SysExPatterns> m_patterns;

    // Capture of sent messages instead of sending them: format 0 raw bytes, 1 standard MIDI
    // file events, 2 hex text appended to m_captureText. No file: messages go to MIDI.
    HANDLE m_captureFile = nullptr;
    int m_captureFormat = 0;
    CString m_captureText;
    // The reply of environment 3, which the owner window's handler of sub-code 128 collects
    // here (the handler sets the state to 0 when the reply is complete).
    BYTE* m_receiveCursor = nullptr;
    BYTE* m_receiveEnd = nullptr;
    std::atomic<int> m_receiveState{0};

    // Data-file transfer.
    std::atomic<bool> m_transferRunning{false};
    bool m_perPatchMode = false;
    int m_patchTotal = 0;
    int m_patchCounter = 0;
    int m_currentPatch = 0;
    bool m_firstPatch = false;
    bool m_lastPatch = false;
    std::atomic<int> m_patchesDone{0};  // also the loop count the status window shows
    DWORD m_expectedBytes = 0;
    int m_retryRequest = 0;        // a macro asks for another attempt
    // Attempts that retry requests may add; with 0 a request fails at once.
    int m_retryLimit = 3;
    std::atomic<bool> m_stopSeries{false};
    // Notes of the receive status window: whether any byte had arrived when a button was
    // pressed, and the reply bytes counted in environment 3, where no port object counts them.
    std::atomic<bool> m_bytesHadArrived{false};
    std::atomic<DWORD> m_hostReceivedBytes{0};
    bool m_keepStatusWindow = false;
    bool m_failOnSkip = false;
    // How the last data-file receive ended, for the window that asked for it: the worker fills
    // it before it posts the end (32988), the window reads it there.
    struct ReceiveOutcome {
        int taken = 0;      // data sets (the whole file, or patches) replaced by a whole reply
        int failures = 0;   // receives that failed by no act of the user (a Cancel is none)
        int code = 0;       // the first failure's result code, as its text tells it
        int patch = -1;     // its patch in a patch-by-patch receive, else -1
        DWORD asked = 0;    // the bytes it asked for
        DWORD arrived = 0;  // the bytes of it that came
    };
    ReceiveOutcome m_receiveOutcome;
    // The byte code extent the transfer hands to MidiMacro, so that a macro read from a file
    // is never read past its part.
    const BYTE* m_macroCode = nullptr;
    DWORD m_macroCodeLength = 0;

    // Audition: the held mouse note (status 0 when none) and its port.
    BYTE m_heldNote[3] = {};
    int m_heldNotePort = 0;

    // Macro runs.
    CWnd* m_editWnd = nullptr;
    unsigned char** m_editMacros = nullptr;  // 256 entries; null entries are absent
    void* m_convFile = nullptr;
    std::unique_ptr<int[]> m_basicsVars;  // 256 values, made at the first one set; all 0 before
    bool m_noData = false;
    bool m_receiveState2 = false;
    bool m_skipChecksum = false;
    std::atomic<bool> m_autoDetecting{false};  // receives of macros wait 1,000 ms longer
    int m_verifyReceiving = 0;
    bool m_queueWasOn = false;     // the output port queued already before SetWriteToQueue

    // ---- Process-wide state ---------------------------------------------------------------------
    // -1 before start-up; see MainEnvironment and MainProgramType.
    static int Environment;
    static int ProgramType;
    static constexpr int kSingleInstrumentProgram = 5;  // the single-instrument editor's type
    // Paths, 256 characters each, empty until ConfigBasics.
    static char ProgramPath[256];
    static char ResourcePath[256];
    static char PreferencesIni[256];
    static char CompanyStr[256];
    static char ApplicationStr[256];
    static char InstrumentStr[256];
    static char PreferencesPath[256];
    static char ApplicationSupportPath[256];
    static char ApplicationSupportPathSystem[256];
    static char InstrumentPath[256];
    static char DataPath[256];
    static char CodePath[256];
    static char ConfigStr[256];
    static char VTBasicPath[256];
};

// ---- Module functions ---------------------------------------------------------------------------

// Once per process, before the first services object: program folder and fonts.
void BasicsInitialize();
void BasicsCleanup();
// The fonts BasicsInitialize makes; null while unset.
enum class BasicsFont { Title, Heading, Settings };
CFont* GetBasicsFont(BasicsFont which);
void InitVTBasics(CWinApp* app);
// A new object owned by the caller; when wnd is given, wnd's frame initialises it (sub-code 125).
VTBasics* AllocVTBasics(CWnd* wnd);
// Asks wnd to initialise basics, made elsewhere, as AllocVTBasics does.
void InitVTBasics(VTBasics* basics, CWnd* wnd);
// The services object of wnd's frame (sub-code 124), or null.
VTBasics* GetVTBasics(CWnd* wnd);
// The application's main window handle, the parent of the core's message boxes; null before
// the main window exists.
HWND GetMainWndHandle();
// The services module's resource instance. Resources are files of the resource folder here, so
// the module keeps none of its own: null, and its callers take the program's.
HMODULE VTBasicsInstance();
// Exchanges length bytes between two blocks.
void swapmem(void* a, void* b, unsigned length);

