// VTBankDoc: the document of one bank. It owns the bank's DataFile and what the bank editor keeps
// beside the bytes (backups, snapshot, selection record, sync list, parent/child texts), and
// answers every other part of the program through its message dispatcher SendMessage.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "bank/BankChildQuery.h"
#include "core/VTDoc.h"
#include "hostshim/Arrays.h"
#include "hostshim/Threads.h"
#include "hostshim/CString.h"
#include "macro/MenuCommands.h"

class CWnd;
class TVTBank;
class VTBankDoc;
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

// The process-wide copy mark: the bank that was marked, its window, the first patch and span
// of its selection and its selection bits without the patches that were not defined.
extern DataFile* MarkPtr;
extern CWnd* MarkWindow;
extern WORD MarkStart;
extern WORD MarkNum;
extern BYTE MarkState[128];

// The copy mark as one operation takes it; file is null when there is no usable mark.
struct Mark {
    DataFile* file = nullptr;
    WORD start = 0;
    WORD num = 0;
    CWnd* window = nullptr;
    BYTE* state = nullptr;
    Synth* synth = nullptr;
};

CWnd* BankGetMarkWnd();
// Whether bit n of a 128-byte selection set is set; false beyond it and for negative n.
bool BankDispState(const unsigned char* bits, short n);
// Characters a patch number of the bank needs.
int BankDispNumsCalc(const Synth* synth);

// The process-wide patch clipboard of ZDCopy and ZDPaste.
size_t ZDClipboardCount();
void ZDClipboardClear();

// Stamps the save time and the window's frame geometry into the bank before a save (not in the
// plug-in builds).
void SetXtra(DataFile* file, CWnd* bankWnd, VTBasics* basics);

// What a mix worker does when the instrument has an editor: the editor layer installs it.
// It gets the new bank's document, the patches as single-patch data files it then owns, the
// value and the kind (0 mix, 1 blend, 2 morph, 3 mix all) and returns 0 on success.
using BankEditorMix = int (*)(VTBankDoc* newBank, DataFile** patches, int patchCount, int value,
                              int kind, VTBasics* basics);
void SetBankEditorMix(BankEditorMix mix);
// The generator's editor mode, installed by the editor layer: patches holds the template patch
// then the four corners (single-patch data files it then owns); xs, ys and methods hold one
// point per patch of the new bank. 0 on success.
using BankEditorGen4 = int (*)(VTBankDoc* newBank, DataFile** patches, const CDWordArray& xs,
                               const CDWordArray& ys, const CDWordArray& methods,
                               VTBasics* basics);
void SetBankEditorGen4(BankEditorGen4 gen4);
BankEditorGen4 GetBankEditorGen4();

// The first place where part occurs in text, ignoring case; null when part is longer.
const char* strstri(const char* text, const char* part);

// The keys of one sort definition of the instrument INI: offsets within a patch (-1 none) and
// masks (0 all bits).
struct SortKeys {
    int offset1 = -1;
    int offset2 = -1;
    int mask1 = 0;
    int mask2 = 0;
};

// Patch numbers changed since the last synchronisation, each at most once.
class SyncList {
public:
    virtual ~SyncList() = default;
    // Called when the first patch comes into an empty list (the bank window starts its timer).
    void SetOnFirst(std::function<void()> onFirst) { m_onFirst = std::move(onFirst); }
    void Add(unsigned n);
    // Every patch whose bit is set in a 128-byte bit set.
    void AddStateElements(const unsigned char* bits);
    void RemoveAll() { m_patches.clear(); }
    bool IsEmpty() const { return m_patches.empty(); }
    const std::vector<unsigned>& Patches() const { return m_patches; }

private:
    std::vector<unsigned> m_patches;
    std::function<void()> m_onFirst;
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
    // The bank changed: unsaved, and a collection holding it reads its name and tags again.
    void MarkChanged();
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
    // from (fromLength bytes) stands for the patches' bytes when given: the snapshot shown.
    bool GetPatchName(char* out, int number, const BYTE* from = nullptr, int fromLength = 0);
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

    // ---- Copy, swap and marks (BankCopySwap.cpp) ----
    void BankMark();
    void SynthBankMark();
    void BankUnMark();
    // Fills mark from the globals when its file (set by the caller) has the voice byte count of
    // the marked bank; otherwise mark->file becomes null.
    void SynthGetMark(Mark* mark);
    void BankCopySwap(int swap, BankStat* destination);
    // One patch pair: patch `from` of the source bank onto (or with) patch `to` of dest.
    static void BankDoCopySwap(DataFile* dest, DataFile* source, unsigned from, unsigned to,
                               int swap);
    static void SetPatchDefined(DataFile* file, int n, bool defined);
    void ZDCopy();
    void ZDPaste();
    bool ZDPasteEnable();
    void BankRestore();
    void BankDelete();
    void OrigOrder();
    void BankClear();
    void MovePatchWithCursor(int to, int from);

    // ---- Inverting, shifting, mixing and numbering (BankMix.cpp) ----
    void BankInvert();
    void ShiftRight();
    void ShiftLeft();
    void BankShift(int right);
    // The workers: each makes a new bank and posts it to the window as 33200 with its prefix,
    // or posts 33203 when it makes none. rnd stands for rand() (tests give their own).
    void BankMix(int a, int b, int threshold, int (*rnd)() = nullptr);
    void BankBlock(int a, int b, const BYTE* mask, int (*rnd)() = nullptr);
    void BankMixAll(int (*rnd)() = nullptr);
    // The same on a worker thread seeded with the time; the window has set its busy flag.
    void BankMixInThread(int a, int b, int threshold);
    void BankBlendInThread(int a, int b, std::vector<BYTE> mask);
    void BankMixAllInThread();
    // The editor variants (kind 0 mix, 1 blend, 2 morph) through the editor layer's
    // SetBankEditorMix; without one they make no bank.
    void BankMixNew(int a, int b, int value, int kind);
    void BankMixAllNew();
    void SetPrnVars();
    static void RenameAndNumberAll(DataFile* file, const char* name);

    // ---- Naming, sorting, finding and undo (BankNaming.cpp) ----
    // Stores text as patch n's name: 32 characters in a NAME entry, else written into the
    // patch bytes and added to the sync list; the grid text is rebuilt, the bank marked
    // changed and an embedded editor of patch n told. False for a patch outside the bank.
    bool StoreName(unsigned n, const char* text);
    // Names the patches whose bit is set (every patch when none is) prefix + number; the count.
    int AutoNameBank(const char* prefix, const BYTE* bits);
    // Exchange sort by name, ignoring case, through the swap.
    void NameSort();
    // Sort definition k of the instrument INI; offsets outside the patch count as none.
    SortKeys ReadSortKeys(int k);
    // The progress range of a number sort over these keys.
    int NumberSortRange(const SortKeys& keys);
    // Selection sorts by the secondary, then the primary key. step gets the running position
    // count before each position and answers false to abort.
    void NumberSort(const SortKeys& keys, const std::function<bool(int)>& step);
    // The next patch after `after` (wrapping) whose name holds text, ignoring case; -1 none.
    int FindName(int after, const char* text);
    // Restores backup index after two backups of the bank as it is; false when none.
    bool RestoreBackup(int index);

    // ---- Parent/child references (BankRefs.cpp) ----
    void UpdateReferencesOnSwap(unsigned char* sourceBits, Mark* mark);
    bool IsBankElementAChild(int patch);
    int VerifyForParentChild(int patch);
    void RecalcParentChildLine(int patch, bool force);
    // Asks the set to (re)fill the name buffers; suppressed is the window's suppress byte.
    void BankBackground(bool again, bool suppressed = false);

    // ---- Window services (BankServicesWin.cpp) ----
    void DisplayText(char* text, int patch);
    int ImportTextNames(const char* path);
    // The lines of Textonclipboard; the caller puts them on the clipboard.
    CString NamesText(bool namesOnly);
    void Textonclipboard(bool namesOnly);
    // The first patch's bytes as the text of "Patch init to clipboard".
    CString PatchInitText();
    // "Write bank init": the first patch into the instrument INI's overlay; false when it
    // wrote nothing.
    bool WriteBankInit();
    // "Open into the bank": the data bytes and defined bits of a read bank, as far as both hold.
    // Shows the incompatibility and returns false when the read file is another instrument's.
    bool OpenIntoBank(DataFile* read);
    // The folder an export starts in; false when the Synth folder name is not a plain name.
    bool ExportFolder(char* folder, int size);
    bool MidiSendAllEnable(bool canTransmit, bool outputBusy, int outputs);
    bool BlendEnable(bool busy);
    // A patch number of a remote command ("Select", "Unselect", "Audition", "Clear", "Restore",
    // "Edit"): at or above the patch count the MIDI monitor hears it is out of range. A negative
    // number would stand for every patch; only selecting and deselecting may mean that.
    bool RemoteEntryCheck(const char* command, int entry);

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
    void RunEditorMix(std::vector<int> patches, int value, int kind);

    // Patches the name buffers hold.
    unsigned nameBufferCount = 0;
};
