// VTGrpDoc: the document of a set, an ordered list of components, each a data file shown and
// edited by a child document (a bank document for a bank). Its virtual operations keep a fixed
// slot order after VTDoc's; new operations go after the last.
#pragma once

#include <cstdint>
#include <shared_mutex>
#include <vector>

#include "hostshim/Arrays.h"
#include "hostshim/CString.h"

#include "core/VTBasics.h"
#include "core/VTDoc.h"
#include "templates/VTAutomationData.h"

class GrpWindow;
class VTDataList;
struct DataFile;

// The set file's place and state, read by the window and the message handlers.
struct GrpFileRecord {
    char folder[256];
    char name[256];
    BYTE modified;
};

class VTGrpDoc : public VTDoc {
public:
    // The document owns basics.
    explicit VTGrpDoc(VTBasics* basics);
    ~VTGrpDoc() override;

    // 0 always; FileSave's answer is what the window wants.
    int Save() override;
    // True when a file was written.
    int SaveAs() override;
    // Answers requests about the components; a number from 0x8000 up that it does not know
    // goes to the live set window, and the same message handed back from there is answered 0.
    LRESULT SendMessage(int message, WPARAM wParam, LPARAM lParam) override;
    int GetDirty() override;
    DataFile* GetDataFile() override;
    DataFile* GetDataFile(int index) override;
    int GetDataFileCount() override;
    void ClearDirty() override;
    int CanClose() override;
    void OnTimer(unsigned int id) override;
    void RemoveReferencesToDF(DataFile* file) override;

    // Empty operations that keep the later slots where the plug-ins expect them.
    virtual void spacer1();
    virtual void spacer2();
    virtual void spacer3();
    virtual void spacer4();
    virtual void spacer5();
    virtual void spacer6();
    virtual void spacer7();
    virtual void spacer8();
    virtual void spacer9();
    // Appends the chain (following m_pNext) and makes the child documents: true when every
    // child was made. The set owns the entries from now on.
    virtual bool Add(VTDataList* list);
    // Links the entries in display order; the first, or null for an empty set.
    virtual VTDataList* GrpBuildDataList();
    // Hands the set's host link to every child document's services object, or to one entry's.
    virtual void InitBasics();
    virtual void InitBasics(VTDataList* entry);
    // The display name ("Empty Set", "X Set", "X (2) Set") into buffer (256 bytes).
    virtual char* GetSetName(char* buffer);
    // Sends every component that holds data, then writes the automatic name exports: whether
    // the set is synchronised afterwards. Only what was sent is marked synchronised.
    virtual bool GrpSend();
    // Adds the data files (the set takes them) and, on a set that was empty, receives those
    // that hold no data yet unless noReceive. Always true.
    virtual bool AddDataFiles(CPtrArray* files, bool noReceive);
    // Whether every component that counts is marked synchronised; the title follows.
    virtual bool GetIsSynchronized();
    // Stops at the first failure, which it reports.
    virtual bool CreateChildDocs();
    // Copies the other set's components in; false when it has none.
    virtual bool CopyFrom(VTGrpDoc* other, bool createDocuments);
    // Empties the set: each component goes with its child document, or its data file when it
    // has none.
    virtual void ClearList();
    // Appends the chain, making each entry's child at once without a message on failure:
    // true when every new entry got its child. The set owns the entries from now on.
    virtual bool AddOnly(VTDataList* list);

    // The automation lock of the plug-in builds, for callers outside the document (it takes it
    // nowhere itself); made with the document in a plug-in environment, else these do nothing.
    void EnterAutomationCS();
    void LeaveAutomationCS();

    // A window-less copy with deep copies of the data files; null when it cannot be made.
    VTDoc* Duplicate() override;

    // Writes the set, asking for a place first when it has none: true when written.
    bool FileSave();
    bool FileSaveWithResult();
    // Asks for a folder and name and writes there: true only when the file was written; a
    // cancelled panel or a failed write leaves the set modified.
    bool FileSaveAsWithResult();
    bool FileSaveIt();

    bool CreateChildDoc(VTDataList* entry, bool unused = false);
    // In a plug-in host, the first instrument's automation list once the set has components.
    void LoadAutomationManager();
    // Replaces the components, keeping the child documents (and windows) of those the new chain
    // holds again; the others are closed and deleted. The set owns the new chain.
    virtual bool SetDataList(VTDataList* list);
    VTDataList* GetDataList();
    VTDataList* GetDataListForID(WORD id);
    int GetIndexForDL(VTDataList* entry);
    int GetElementForDL(VTDataList* entry) { return GetIndexForDL(entry); }
    bool VerifyDataFile(DataFile* file);
    void FreeDataFile(DataFile* file);
    bool IsOneOrMoreDefined();
    GrpWindow* GetWnd();
    bool GetWndExists();
    void SetMDIFrame(CWnd* frame);
    // True while a component or the window's workers are busy and the set must not close now.
    bool CanCloseTest();
    bool TestForBackgroundProcessing() { return CanCloseTest(); }

    // ---- Message protocol (GrpDocRecords.cpp) ----
    // Sends the message to every child document in order: the last one's answer.
    LRESULT ForwardMessage(int message, WPARAM wParam, LPARAM lParam);
    // Message n + 32767 to the editor window of every component (with banksOnly, of the banks).
    void DistributeMessage(int n, bool banksOnly);
    // Sub-code 148: 1 when the record names a component of the set as MIDIX destination; the
    // record then carries its child, data file and the set window.
    int isMIDIXDestination(Message* record);
    // The data file was sent (`argB` 0) or another of its instrument slot was: sub-code 139.
    void DataFileSynchronized(DataFile* file, int flag);

    // ---- Synchronised editing and instrument settings (GrpDocSync.cpp) ----
    // Whether synchronised editing is possible; with recompute from the banks of the set.
    bool GetCanSynchronize(bool recompute);
    void TestSynchronizeChange();
    // Marks the component and tells a bank's child document (33152): the one place that does.
    void SetDataListSynchronized(VTDataList* entry, int flag);
    // Sends an edited single patch again while its component is synchronised.
    void SynchronizeIndividual(DataFile* file);
    void ReportSynchronizeState();
    // Runs the settings dialog for component index (the first when out of range).
    void OpenUpdateSettings(int index);
    // Applies confirmed settings of file to the components, the studio and "Plugins.ini".
    void OpenUpdateSettingsPost(DataFile* file);
    // Stores the set window's placement and the save time in the first component.
    void SetXtra(VTDataList* entry);
    void GetFileViewParameters(CString& definition, CStringArray& list, int id);
    // Copies the name of patch n (below the patch count) into out (81 bytes); else nothing.
    void GetPatchName(DataFile* file, char* out, int n);
    // Hands the set to the window that linked it (sub-code 76): always 0.
    int FileSaveToSeq();

    BYTE canSynchronizeBasedOnDrivers = 0;
    BYTE canSynchronize = 0;
    BYTE isSynchronized = 0;
    BYTE shownSynchronized = 0;
    GrpFileRecord fileRecord{};
    GrpFileRecord* fileInfo = &fileRecord;
    Message hostLink{};
    std::vector<VTDataList*> dataLists;
    // Held shared by the set window's parent/child workers while they look a component up or
    // read its data file, alone by the main thread while it changes the list or a data file.
    std::shared_mutex componentsLock;
    int autoLayout = 1;
    BYTE groupSendActive = 0;
    int userValues[256] = {};
    int storedValue = 0;
    BYTE autoSensed = 0;
    int startComponentId = 0;
    int startValue = 0;
    // The host automation list: while active, host parameter n is the list's entry n.
    VTAutomationData automation;
    void (*childCreatedCallback)(void* user, int, int, VTDataList* entry) = nullptr;
    void* childCreatedUserData = nullptr;
    BYTE receiveMode = 0;
    std::vector<DataFile*> bundleFiles;
    CRITICAL_SECTION automationLock{};
    std::vector<DWORD> bundleIdMap;
    BYTE midixDestination = 0;
    // Set by 33204 to two seconds from now: the window rebuilds the parent/child references
    // once that time has passed and sets it back to 0.
    DWORD quietUntil = 0;

    // ---- Sending, name exports, bundles and the VST bank (GrpSend.cpp, GrpExport.cpp,
    // SetBundle.cpp, VstBankFile.cpp) ----

    // Sends one component, through its editor window when it has one; marked synchronised
    // only when the transfer started.
    void MidiSendDataFile(VTDataList* entry);
    // The name exports grouped by instrument: one file for one instrument, else a numbered
    // file per instrument, or with `userFiles` the configured name-server files. `list` is
    // not used.
    void WriteCubaseScript(char* folder, char* file, char* name, VTDataList* list, bool userFiles,
                           bool nameDocument);
    // Asks for a file and exports the whole set in kind 0 to 11.
    void Export(int kind);
    // Message 33193: kind 0 to 4 with three texts (folder, file name, name).
    void ExportNamed(int kind, char* const* texts);

    // Frees the bundle's data files.
    void BundleInit();
    // Adds a copy of every component of the instrument type ID to the bundle.
    void BundleAdd(int typeId);
    // 1 a pair replaced, 0 added, removed or the map emptied (id 0), -1 nothing to remove.
    int BundleIDMap(int id, int value);
    // 0 when written; -1 with nothing to write, on Cancel, a failed write or a type or
    // subfolder that is not a plain name below the data folder.
    int BundleFileSave(char* type, char* subfolder);
    // 0 when a bundle was chosen and read; -1 otherwise.
    int BundleFileOpen(char* type, char* subfolder);
    // Non-zero when the file was read; read components go to the matching components.
    int BundleLoad(char* folder, char* fileName);

    // Asks for a place and writes the set as a VST bank there; a failure is shown and leaves
    // any old file as it was.
    void SaveAsVstFxb();
    // Writes the bank to `target` using `folder` for the working files: 0, or an error code
    // (1 temporary set file, 2 its compressed form, 3 no studio window, 4 memory, 5 writing).
    int WriteVstFxb(const char* target, char* folder);

private:
    // The part Add and AddOnly share: appends the chain, with children each entry's child at
    // once; true when every new entry got one (always without children).
    bool Append(VTDataList* list, bool withChildren);
    // Frees an entry with its child document, or its data file when it has none.
    void DeleteEntry(VTDataList* entry);
    // Parts of SendMessage.
    LRESULT OnMessageRecord(WPARAM wParam, Message* record);
    void RouteMidiEvent(int message, WPARAM wParam, LPARAM lParam);
    LRESULT WindowRequest(int request, void* argB, void* argC);
    LRESULT SetWindowCommand(int command, VTDataList* entry);
    LRESULT EditComponentPatch(WORD id, int patch);
    LRESULT BelongsToInstruments(const Message& record);
    void CopyLinkedBank(DataFile* source, const char* linkFile, const char* linkPath);
    bool OnComponentMessage(int message, WPARAM wParam, LPARAM lParam, LRESULT& answer);
    bool OnHostMessage(int message, WPARAM wParam, LPARAM lParam, LRESULT& answer);
    void SelectForAutomation(VTDataList* target, WPARAM value);
    void RestoreSelection();
    void ParentChildDownload(const CDWordArray* ids);
    void CopyPatchBetween(const int32_t* request);
    // The studio instrument name, or without extension record the make and model.
    static void InstrumentOrModel(const DataFile* file, char (&out)[33]);
    // The message the set is handing to its window, answered 0 if the window hands it back.
    int m_forwarding = 0;
};

// Message 33088's request: copies `count` logical bytes between the patches of two components.
struct GrpByteCopy {
    int sourceId;
    int sourceStart;
    int sourcePatch;
    int destId;
    int destStart;
    int destPatch;
    int count;
};

// Message 33130's request: a component ID, then two values for its editor document.
struct GrpValuesRequest {
    int id;
    int64_t first;
    int64_t second;
};

// Whether a component added to an empty set is received from its instrument: the two
// preferences are MainAutoLoadTempElements and MainAutoGroup.
bool NeedsReceive(const DataFile* file, int autoLoadTemp, int autoGroup);

// The first element of a folder text ("A/B" gives "A"); the whole text without a separator.
char* GetFirstFolder(const char* source, char* destination);

// Message 33102's answer for the core: the set's chain, or null for any other document.
VTDataList* GrpDocDataList(VTDoc* doc);
// A new empty set with its own services object for the frame; null when it cannot be made.
VTGrpDoc* CreateVTGrpDoc(CWnd* frame);
