// VTStudioDoc: the one studio of the process. It keeps the installed instruments with their
// drivers, ports and channels, reads and writes the studio file, keeps data files in step with
// the drivers and makes new working data files from them. Main thread only; nothing is locked.
#pragma once

#include <vector>

#include "core/VTDrvList.h"
#include "hostshim/Arrays.h"
#include "hostshim/CString.h"
#include "hostshim/Types.h"

class CWnd;
class KLFileBitmap;
class ListingPrinter;
class TVTDrvLst;
class VTBasics;
class VTDataList;
struct DataFile;
struct Synth;

// Messages the studio sends to the main window.
constexpr UINT WM_VT_OUTSIDETEMPLATES = 33028;  // wParam 1: the instrument's editors are outside
constexpr UINT WM_VT_STUDIOCHECK = 33020;       // the start-up check begins
constexpr UINT WM_VT_STUDIOCLEARED = 33072;     // the studio was emptied with unregistering
constexpr UINT WM_VT_GETSETWINDOW = 33021;      // answer: the window to notify of the remembered ids
constexpr UINT WM_VT_OPENDATAFILE = 33090;      // posted; lParam a DataFile the window takes over
constexpr UINT WM_VT_NOTIFYIDS = 32872;         // wParam driver id, lParam control id
// To a set window.
constexpr UINT WM_VT_SETDATAFILES = 32974;      // lParam a CPtrArray* of DataFile*; not 0 accepted
constexpr UINT WM_VT_SETMAYCLOSE = 32977;       // 0: the current set may be given up
constexpr WPARAM kVTSetForAnother = 1;          // WM_VT_SETMAYCLOSE: a new set takes its place
constexpr UINT WM_VT_SETCLOSEEDITORS = 33074;   // closes the set's editors, frees its data files
// Sub-code of the 0x8000 record carrying a VTDrvParmSync to every open document.
constexpr BYTE kMsgStudioDrvParmSync = 150;

// The argument of GetDisplayName: the name asked for and what it appends.
struct VTDisplayNames {
    CString m_name;
    CStringArray m_displayNames;  // "%s (%d)": name and instance plus one
    CDWordArray m_instances;
};

class VTStudioDoc {
public:
    VTStudioDoc();
    ~VTStudioDoc();
    VTStudioDoc(const VTStudioDoc&) = delete;
    VTStudioDoc& operator=(const VTStudioDoc&) = delete;

    // ---- Lists and nodes (StudioDoc.cpp) --------------------------------------------------------
    VTDrvList* GetInstrDrvList() { return m_instruments; }
    // The studio window reorders and unlinks instruments through it.
    VTDrvList** GetInstrDrvListAddr() { return &m_instruments; }
    // The caller keeps index below the count; null past the end.
    VTDrvList* GetInstrument(int index);
    int GetInstrumentCount();
    void GetInstrumentList(CStringArray& names);
    // An instrument node itself, a driver node's instrument; null for a node not in the studio.
    VTDrvList* GetInstrumentDrvList(VTDrvList* node);
    VTDrvList* GetDrvListForInstrument(const char* name);
    // Names match in any case; a negative instance matches any.
    VTDrvList* getDrvList(const char* name, int instance);
    VTDrvList* getDrvList(const char* name, int instance, int id);
    VTDrvList* GetDriverWithID(int id);
    Synth* GetInfoWithID(int id);
    // The driver's template after its node's device settings were copied into its Synth.
    DataFile* GetDFDriverWithID(int id);
    const char* GetAUCode(const char* name);
    // buffer: 64 bytes; empty when the node is not in the studio.
    void GetInstrumentName(VTDrvList* node, char* buffer);
    int GetInstrumentName(int id, char* buffer);
    void GetDisplayName(VTDisplayNames* args);
    // Always 1 inside a plug-in host.
    int GetInstrumentCount(const char* name);
    void GetInstrumentCount(const char* name, CDWordArray& numbers);
    // Buffers hold 256 bytes; 0 when nothing matches.
    int GetIniFile(const char* name, char* buffer);
    int GetIniFile(int id, char* buffer);
    int GetIniPath(const char* name, char* buffer);
    int GetInstrumentPath(const char* name, char* buffer);
    int GetZDDir(char* buffer);
    int IsInstrumentInstalled(const char* name);
    int GetDataFileDefn(int id);
    int GetChildUnitType(int id, char* buffer);
    int IsOnlyGroupTypeSelected();
    int InstrumentOrDriverSelected(VTDrvList* node);
    int GetAutoSenseSuccessful(const char* name);
    int IsLibrarian(const char* name);
    int GetRequiredMemory(const char* name);
    int VerifyAvailableMemory(VTDrvList*) { return 1; }

    // ---- Adding and removing instruments (StudioInstruments.cpp) --------------------------------
    void LoadStudio();
    void BuildList(VTBasics* services, CStringArray& names, const char* pattern);
    int NumInstalledInstruments();
    // Both add one instrument from its module INI in the instrument folder; the new instrument,
    // or null when nothing was added. queue: the studio window's plug-in registration queue.
    VTDrvList* AddInstrument(const char* iniName, void* queue) { return AddDrivers(iniName, queue); }
    VTDrvList* AddDrivers(const char* iniName, void* queue);
    // A driver node with its template read from folder/file; null (after a message) on failure.
    VTDrvList* DrvLoadDriver(const char* file, const char* folder, int inSet, int active,
                             int addToList);
    void GetPchInfo(const char* iniPath, VTDrvList* driver);
    // The caller unlinks the instrument first.
    void DeleteInstrument(VTDrvList* instrument);
    void DeleteAllDrivers(int flag);
    void DrvClearAll(int unregister);
    int RemoveInstrumentUsingFilename(const char* name);
    void Sort();
    // The start-up check for installed modules: 1 when the studio window's install ran.
    int InstallInstruments();

    // ---- Studio file (StudioSetup.cpp) ----------------------------------------------------------
    // mode 0 saves to the default place, 2 also turns verifying off, any other asks first.
    int DrvSaveSetup(int mode);
    void DrvLoadSetup(int ask, const char* folder, const char* name);
    // Prints the studio listing (StudioPrint.cpp); nothing without a printer.
    void DrvPrint();
    void DrvPrint(ListingPrinter& printer);
    // The text summary beside the studio file: name with ".txt" appended.
    void SaveAsTextFile(const char* folder, const char* name);

    // ---- Device settings, ports and data-file updates (StudioPorts.cpp) -------------------------
    void SetInstrInfo(const char* name, int instance, Synth* synth, int applySpeed);
    void SetInstrInfo(VTDrvList* node, Synth* synth);
    void DrvAddSetupInfo(VTDrvList* node, Synth* synth);
    void AddSetupInfo(VTDrvList* node, Synth* synth) { DrvAddSetupInfo(node, synth); }
    // Single-instrument editor only. which: 0 patch, 1 SysEx channel, 2 MIDI channel, 3 IN port,
    // 4 OUT port; id 0 means every driver.
    void SetDriverParmValue(int id, int which, int value);
    // Saved port names win over port numbers; a name no current port has leaves the port
    // unassigned (255) with a line on the MIDI monitor.
    void UpdatePortReferences();
    void UpdatePortNames(VTDrvList* node, VTBasics* services);
    void GetMidiPortNames(CStringArray& inNames, CStringArray& outNames);
    void GetMidiPortNamesAndStoreOld();
    void UpdateMidiPortsStatusChanged();
    // The port watch has nothing to redo for these.
    void UpdateMidiPortsNewPortLists_PortAdded() {}
    void UpdateMidiPortsNewPortLists_PortRemoved() {}
    void UpdateMidiPortsNewPortLists_PortAddedAndRemoved() {}
    // The pending data-file id applied, or 0.
    int DrvUpdateDataFile(DataFile* file);
    VTDrvList* BestMatchForDrvAutoUpdate(DataFile* file);
    void UpdatePortsUsingNamesOnly(DataFile* file);
    void UpdateInstrumentDataFiles(const char* name);
    void UpdateInstrumentDataFiles(VTDrvList* instrument, int instance, int reset);
    void AssignToDifferentDevice(DataFile* file);
    void UpdateZoneWindow(VTDrvList* node);
    // Nothing is kept or computed for these any more; callers still make the calls.
    void SaveSettings() {}
    void LoadSettings() {}
    void LoadSettings(const char*) {}
    void CalcOptimalSysExBufferSize() {}
    void CmIdListOutput() {}
    void BuildExtOwnedDriverList() {}
    void RemoveExtOwnedPortNames() {}

    // ---- Working data files from drivers (StudioDataFiles.cpp) ----------------------------------
    // mode 0 and 3 only make the file; other modes also receive it from the instrument.
    DataFile* DrvLoadMidi(int mode, VTDrvList* driver);
    DataFile* ReadDataForROMId(VTDrvList* driver);
    int GetNewDataFile(int id, const char* name, DataFile** out);
    int AllocL6TDataFile(DataFile** out);
    int AddDrvToList(DataFile* file);
    int CreateNewSetInArray(CPtrArray& array, const char* name);
    // instrument null: the first instrument.
    int CreateNewSetInArray(CPtrArray& array, VTDrvList* instrument);
    int DrvLoadGrp(CPtrArray& array, VTDrvList* instrument);
    // Working data files of the chosen nodes (the studio window's selection, else the selected
    // instruments; an instrument stands for its drivers) given to a collection window (message
    // 310), which is then told to start receiving (32987). The number given.
    int DrvLoadDBase(CWnd* collection);
    int DrvLoadDBase(CWnd* collection, const std::vector<VTDrvList*>& nodes);
    // An instrument node: a new set in window (or in a new set window), which is the result.
    // A driver node: a new data file, filled from a picked file in modes 1 (MIDIX), 2 (standard
    // MIDI file) and 3 (headerless), opened in a bank window or an editor, which is the result.
    // The windows come from the table of StudioWindows.h; null when nothing was opened.
    CWnd* DrvAddNewDataFile(int mode, CWnd* window, VTDrvList* node);
    // Asks the studio window's current node for a file (a set for an instrument), sends it to
    // the instrument and hands each data file to the main window (message 33090).
    void OnOpenAndTransmit();
    int SentDataFile(DataFile* file);
    // buffer: 33 bytes at least.
    int GetBankPatchName(int id, int patch, char* buffer);
    int ReallocVariableSizeData(DataFile* file);
    int UpdateInstrumentName(DataFile* file);
    void ApplyInstrumentName(VTDrvList* node, DataFile* file);
    void AddMissingComponents(VTDataList* list);

    // ---- Single-instrument and plug-in operations (StudioSingle.cpp) ----------------------------
    // set receives the set number, inName and outName (256 bytes each, may be null) the names read.
    void AssignPluginSettings(const char* section, const char* moduleIni, int* set, char* inName,
                              char* outName);
    void GetPluginDriverList(CPtrArray& array, const char* name);
    void UpdatePluginPorts(int in, int out);
    int PluginGetInstrPos(const char* name);
    int GetZDSet();
    void GetListOfSets(CStringArray& names);
    int GetNumSetsForInstrument(const char* name);
    void GetSetNamesForInstrument(const char* name, CStringArray& names);
    void AssignGroupForInstrument(const char* name, int set);
    void ZDRemoteSelectSet(VTDrvList* node, int set, const char* name);
    void SelectZDSet(int driverId, int controlId, int set);
    void NotifyZDDrvIDCtlID(CWnd* window);
    CWnd* ZDCreateNewSet(CWnd* window, int force, const char* name);
    CWnd* ZDCreateNewSet(int force, CWnd* window, const char* name);
    // AutoSense: through the studio window when it is open, else for the first instrument, then
    // the studio is saved. 1 when found.
    int doOnAutoConfigInstrument(bool flag);
    int GetInstrumentWidthHeight(const char* name, int* width, int* height);
    int GetInstrumentCustomLayout(const char* name);
    void OnPluginWidthHeight();
    static void FlipWord(WORD& word) { word = static_cast<WORD>(word << 8 | word >> 8); }
    int FastTips(const char* name);
    int NewFastTips(VTDrvList* instrument, VTDrvList* driver);
    // folder and picture hold 256 bytes.
    void GetPathAndFilenameForDriver(VTDrvList* instrument, char* folder, char* picture);
    // The instrument's picture: the instrument named (any case), else the one whose driver has
    // data-file ID id. out gets a new picture, or null when there is none. Always 1.
    int InstrumentBitmap(int id, const char* name, KLFileBitmap** out);
    // The large picture of the instrument named (any case): the "Bitmap" file with "_ipad.jpg",
    // else "_ipad.png", for its extension, else the ordinary picture. 0 when no instrument has
    // that name.
    int InstrumentBitmapForCollection(int id, const char* name, KLFileBitmap** out);

    // ---- Fields ---------------------------------------------------------------------------------
    CStringArray m_inPortNames;   // at the last port scan
    CStringArray m_outPortNames;
    BYTE m_fileOpened = 0;        // a studio file load has begun
    BYTE m_stopAutoConfigure = 0;
    // Per IN port: the GetCurrentTime tick until which its input is ignored (0 none).
    DWORD m_holdOffTimes[256] = {};
    VTDrvList* m_instruments = nullptr;
    VTBasics* m_services = nullptr;
    TVTDrvLst* m_studioWindow = nullptr;
    BYTE m_keepDataFiles = 0;     // deleting a driver leaves its template alone
    int m_rememberedDriverId = 0;
    int m_rememberedControlId = 0;
    BYTE m_installing = 0;        // added instruments stay out of the studio window's list

private:
    // Frees each driver's template (unless m_keepDataFiles) and the nodes.
    void DeleteDrivers(VTDrvList* instrument);
    void AppendInstrument(VTDrvList* instrument);
    // The studio window when it is open and its list can be changed.
    TVTDrvLst* OpenWindow();
    bool InPluginHost();
    int ProgramType();
    // The instrument folder joined with name; false when name is not a plain file name.
    bool InstrumentFile(const char* name, char* path);
    // A data file of the working kind for the driver, named "New", with its settings.
    DataFile* NewWorkingFile(VTDrvList* driver);
    // Port resolution by exact name: the port, or kNoPort after a monitor warning.
    int ResolvePortName(bool in, const CString& name, const char* instrument);
};

// The process-wide studio; the application's start-up gives it its services object.
extern VTStudioDoc StudioDoc;
