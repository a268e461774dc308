// VTBankDoc: the document of one bank. It owns the bank's DataFile and what the bank editor keeps
// beside the bytes (backups, snapshot, selection record, sync list, parent/child texts), and
// answers every other part of the program through its message dispatcher SendMessage.
#pragma once

#include <cstdint>
#include <vector>

#include "core/VTDoc.h"
#include "hostshim/Arrays.h"
#include "hostshim/Threads.h"
#include "macro/MenuCommands.h"

class CWnd;
class TVTBank;
struct DataFile;
struct Message;
struct Synth;

// The selection record of a bank, shared with the window and the bank operations. The bit set
// covers patches 0-1023 (patch n at byte n / 8, bit n % 8).
struct BankStat {
    BYTE selected = 0;
    WORD first = 0;
    WORD last = 0;
    WORD count = 0;  // last - first + 1: the span, not the number selected
    BYTE bits[128] = {};
};

// The process-wide copy mark: the bank that was marked and its window.
extern DataFile* MarkPtr;
extern CWnd* MarkWindow;

// Patch numbers changed since the last synchronisation, each at most once.
class SyncList {
public:
    virtual ~SyncList() = default;
    void Add(unsigned n);
    // Every patch whose bit is set in a 128-byte bit set.
    void AddStateElements(const unsigned char* bits);
    void RemoveAll() { m_patches.clear(); }
    bool IsEmpty() const { return m_patches.empty(); }
    const std::vector<unsigned>& Patches() const { return m_patches; }

private:
    std::vector<unsigned> m_patches;
};

// One undo step: a deep copy of the bank (owned) and its label.
// The name-resolution flags of a bank; the set's workers do the resolving.
struct BankBackgroundThread {
    bool GetShouldTerminate() const { return terminate != 0; }
    void TerminateAndWait() {}

    BYTE terminate = 0;
    TVTBank* window = nullptr;
    BYTE busy = 0;
    BYTE restart = 0;
    BYTE usingPatchMode = 0;
};

// The set's answer to whether a patch is used by a multi (library mode): its second operation.
class BankChildQuery {
public:
    virtual ~BankChildQuery() = default;
    virtual bool IsBankElementAChild(int patch) = 0;
};

// Host automation sink of the plug-in builds.
using BankAutomationCallback = void (*)(void* user, int index, float value);

class VTBankDoc : public VTDoc {
public:
    // Takes over basics and bank.
    VTBankDoc(VTBasics* basics, DataFile* bank, VTDoc* parent, VTDoc* owner);
    ~VTBankDoc() override;

    // ---- VTDoc slots ----
    LRESULT SendMessage(int message, WPARAM wParam, LPARAM lParam) override;
    void SetParentDoc(VTDoc* parent) override;
    void SetDataFile(DataFile* file) override;
    int GetDirty() override;
    DataFile* GetDataFile() override;
    DataFile* GetDataFile(int index) override;
    DataFile* GetDataFileCopy() override;
    DataFile* GetDataFileCopy(int index) override;
    int GetDataFileCount() override;
    void ClearDirty() override;
    int CanClose() override;

    // ---- Document (BankDocInit.cpp, VTBankDoc.cpp) ----
    void InitBank();
    // 1 after writing, 0 when no enabled section exists or the set supplies no table.
    int InitPatch(int n);
    void CreateBackup();
    void DeleteBackups();
    void CreateBackupPtr();
    void ResetDataPtrs();
    void SetFileSize(int bytes);
    TVTBank* GetWnd();
    bool inGroup();
    // The instrument INI into path (600 bytes); an empty path when the names in the bank's
    // header cannot lead into the instruments folder.
    char* GetIniPath(char* path);
    unsigned GetLinkID();
    const char* GetUnitMake();
    // The copy mark forgets this bank.
    void SynthBankUnMark();

    // ---- Messages (BankDocMessages.cpp) ----
    LRESULT KLMessage_MoveTo(Message* record);
    LRESULT KLBankFromEdit(Message* record, WPARAM wParam);
    void VstSetParameter(int index, float value);
    void VstAutomation(int index, float value);
    void DisplayParentChildLine(int n);
    void SetParentChildString(const char* text);

    // ---- Auditioning (BankAudition.cpp) ----
    int Audition(int n);
    int BankOut(int n, bool parentChild);
    void ParentChildAudition(int n, bool parentChild);
    int SendPatchChange(int n);

    // ---- Patches between bank and editors (BankExchange.cpp) ----
    // The caller owns the result; null on failure, the code -2 (as a pointer) when there is no
    // linked patch type.
    DataFile* CreatePatch(int n, DataFile* bank);
    // The patch number stored plus 1; -1 refused or failed, -2 skipped by the user. n -1 lets
    // the document choose the place.
    int BankFromEdit(DataFile* patch, int n, bool updateEditor);
    void GetProperties(DataFile* patch, int n);
    void SetProperties(DataFile* patch, int n);
    bool GetPatchName(char* out, int number);
    int FindFirstSelectedPatch();
    void SaveEditedPatchInBank();

    // ---- Transmitting and synchronising (BankTransmit.cpp) ----
    bool GetLocalSync();
    void SetLocalSync();
    void ClearLocalSync();
    bool GetIsSynchronized();
    void RequestSynchronize();
    void Synchronize(bool send);
    void doOnSelectedPatchSend(bool force, bool showStatus);
    void PatchSendElement(int n);
    void PatchReceiveElement(int n);
    // Messages 32987 and 32988.
    void ReceiveStart();
    void ReceiveEnd();

    // ---- Fields ----
    BYTE localSync = 0;
    BYTE quietTransmit = 0;
    SyncList syncList;
    int syncSuspended = 0;
    BankAutomationCallback automationCallback = nullptr;
    void* automationUser = nullptr;
    BYTE inAutomation = 0;
    BYTE inParameterSet = 0;
    int verifyOverride = 0;
    struct FileRecord {
        DataFile* file = nullptr;
        char folder[256] = {};
        char fileName[256] = {};
        BYTE modified = 0;
    } fileRecord;
    BYTE messageTemplate[72] = {};
    DataFile* bankFile = nullptr;
    BYTE pluginEnvironment = 0;
    BYTE receiving = 0;
    int hosted = 0;
    struct PrintRecord {
        BYTE* data = nullptr;
        BYTE* snapshotData = nullptr;
        short columns = 0;
        short count = 0;
        short nameWidth = 0;
        short columnWidth = 0;
        short lines = 0;
    };
    PrintRecord* printVars;
    PrintRecord printRecord;
    BankStat* bankStat;
    BankStat bankStatRecord;
    Synth* synth = nullptr;
    BYTE* snapshot = nullptr;
    uint32_t snapshotLen = 0;
    BYTE* firstPatch = nullptr;
    BYTE midixDestination = 0;
    BYTE editMode = 0;
    char undoLabel[262] = {};
    CPtrArray backups;  // BackupData*, oldest first
    BYTE inGroupKnown = 0;
    BYTE inGroupValue = 0;
    int editOnSelect = 0;
    BYTE receivingElement = 0;
    int inSyncMacroAudition = 0;
    VTMacroOnCommand commands;
    uint32_t linkIdOverride = 0;
    uint32_t libraryMode = 0;
    CStringArray relationTexts;
    CByteArray relationState;
    BankChildQuery* childQuery = nullptr;
    int reportId = 0;
    int reportKind = 0;
    CDWordArray pendingIds;
    BYTE* nameBuffers = nullptr;
    int nameBufferSize = 0;
    BYTE namesBusy = 0;
    BankBackgroundThread* background = nullptr;
    CRITICAL_SECTION editLock;
    BYTE verifyChildren = 1;
    BYTE libraryArraysMade = 0;
    int forceMacroAudition = 0;
    BYTE backupsEnabled = 1;
    VTDoc* editorDoc = nullptr;
    BYTE askSoundDiver = 1;
    BYTE useSoundDiverLocation = 0;

private:
    unsigned PatchCount() const;
    size_t NameBufferBytes() const;
    // Name buffers and pending ids follow the patch count after a resize.
    void ResizePatchArrays();
    BYTE* NameBuffer(int n);
    LRESULT MidiInput(int message, WPARAM wParam, LPARAM lParam);
    LRESULT SelectFromHost(WPARAM wParam, float value);
    void ForcedAuditionSelect(int n);
    void Resize(unsigned newCount);
    LRESULT FindPlaceFor(const char* name);
    void ClearParentChildString(int n);
    void SendParentChildNames(int n, LPARAM id);
    LRESULT CustomPatchList(LPARAM list);
    void CopyWholeBank(DataFile* source);

    // Patches the name buffers hold.
    unsigned nameBufferCount = 0;
};
