// VTDBaseDoc: the collection document. It owns the entries in display order, each entry's child
// document (bank, editor or set) and the data files of entries without one, and keeps indexes
// over the entries so that the lookups by data file, instrument and name stay exact matches in
// constant time on large collections.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/VTBasics.h"
#include "core/VTDoc.h"
#include "hostshim/Types.h"

class CPtrArray;
class CStringArray;
class CWnd;
class MoveInfo;
class TVTGrp;
class VTDataList;
class VTGrpDoc;
struct DataFile;

// What the document needs of its window and list. The window implements it; the document works
// without one (null), as it does headless and in tests.
class DBaseView {
public:
    virtual ~DBaseView() = default;
    // Appends a list row showing the entry.
    virtual void AddRow(const char* text, int icon, VTDataList* entry) = 0;
    virtual void InvalidateList(bool erase) = 0;
    virtual void FocusList() = 0;
    virtual void NotifyDBaseChange() = 0;
    virtual void ListBoxSelChange() = 0;
    virtual void DBaseSetTitle() = 0;
    // The window's owner, to which saving through the owner is sent.
    virtual CWnd* OwnerWnd() = 0;
    // The save dialog: true and the chosen full path, or false when cancelled.
    virtual bool AskSavePath(const char* folder, const char* name, std::string* path) = 0;
    // The window's own message handler (CWnd::SendMessage on it).
    virtual LRESULT SendToWindow(UINT message, WPARAM wParam, LPARAM lParam) = 0;
    // PostMessage to the window; false when the queue refused it.
    virtual bool PostToWindow(UINT, WPARAM, LPARAM) { return true; }
    // The list's rows and selection.
    virtual int RowCount() { return 0; }
    virtual void SelectRow(int, bool) {}
    virtual int FirstSelectedRow() { return -1; }
    virtual int RowOf(VTDataList*) { return -1; }
    virtual VTDataList* RowEntry(int) { return nullptr; }
    virtual void ClearRows() {}
    // Single-instrument mode of the list.
    virtual bool Compact() { return false; }
    virtual void RedrawRows() {}
    virtual void CreateListBox() {}
    virtual void GetColumnWidths() {}
    virtual void SetSplitPos(int) {}
    virtual int Width() { return 0; }
    virtual bool EditorPaneShown() { return false; }
    virtual void SetClosing() {}
    virtual bool Receiving() { return false; }
    // ShowWindow on the window's parent frame.
    virtual void ShowFrame(int) {}
};

// The 16-bit instrument id and patch name of a data file, as the lookups compare them.
struct DBaseKey {
    WORD id = 0;
    std::string name;
    bool operator==(const DBaseKey& other) const { return id == other.id && name == other.name; }
};
// The record of message 33069: find the data files of an instrument that carry a tag.
struct DBaseFindRecord {
    const char* tag;
    int slot;                // 0-7 that slot, 8 no tag test, any other value any slot
    CStringArray* names;     // receives the patch names found
    const char* instrument;  // must equal the Synth text at 342
    CPtrArray* entries;      // receives the entries found
};

// The key of the tag index: the Synth text at 342 and a tag of at most 15 characters.
inline std::string DBaseTypeTagKey(const std::string& type, const std::string& tag)
{
    return type + '\1' + tag;
}

struct DBaseKeyHash {
    size_t operator()(const DBaseKey& key) const
    {
        return std::hash<std::string>()(key.name) * 31 + key.id;
    }
};

class VTDBaseDoc : public VTDoc {
public:
    explicit VTDBaseDoc(VTBasics* basics);
    ~VTDBaseDoc() override;

    // ---- VTDoc operations the collection answers itself ----
    LRESULT SendMessage(int message, WPARAM wParam, LPARAM lParam) override;
    int GetDirty() override;
    DataFile* GetDataFile() override;
    DataFile* GetDataFile(int index) override;
    int GetDataFileCount() override;
    void ClearDirty() override;
    int CanClose() override;
    // New in this class, after the last VTDoc slot.
    virtual bool TestForBackgroundProcessing();

    // ---- entries ----
    // Appends every entry of the chain; then makes the missing child documents.
    bool Add(VTDataList* chain);
    bool CreateChildDocs();
    bool CreateChildDoc(VTDataList* entry);
    VTDataList* DBaseBuildDataList();
    // The entry of the first selected row, else the first entry; null when empty.
    VTDataList* GetDataList();
    // Takes the entry out of the array without freeing it.
    void RemoveDataList(VTDataList* entry);
    // Deletes every entry with its child document or data file.
    void ClearAll();
    const std::vector<VTDataList*>& Entries() const { return m_entries; }
    int IndexOf(VTDataList* entry);

    // The entry holding exactly this data file, or null.
    VTDataList* FindEntry(const DataFile* file);
    // The first entry (array order) of that instrument id, or null.
    VTDataList* FindById(WORD id);
    // The first non-bank entry with that instrument id and patch name, or null.
    VTDataList* FindByIdName(WORD id, const std::string& name);
    // The first non-bank entry with that DFXtra patch id pair and patch name, or null.
    VTDataList* FindByXtraIdName(DWORD parent, DWORD child, const std::string& name);
    // Re-reads the cached name and ids of an entry whose data changed.
    void EntryChanged(VTDataList* entry);
    // Every cached key is read again at the next lookup (an edit the document did not see).
    void KeysChanged() { m_keysStale = true; }
    // That entry's keys are read again at the next lookup: an editor says so on every stored value.
    void EntryStale(VTDataList* entry) { m_staleEntries.insert(entry); }

    // ---- child patch names ----
    static const char* GetChildPatchName(VTDataList* entry, int index);
    static void SetChildPatchName(VTDataList* entry, int index, const char* name);
    void UpdateChildPatchNames(const char* oldName, const char* newName);

    // ---- storing ----
    // The patch name of a data file, as BuildName makes it.
    std::string PatchName(DataFile* file);
    bool VerifyName(const char* name, DataFile* file);
    void AutoMakeUniqueFileName(DataFile* file);
    static void AutoMakeFileName(DataFile* file);
    // Stores the record's item (code 35); 1 when the collection took it.
    int KLMoveTo(Message* record, int flag);
    // Appends a new entry for the data file and/or set without any duplicate test.
    VTDataList* DBaseAddDataFile(DataFile* file, VTDoc* set);

    // ---- host parameters and patch names ----
    void VstSetParameter(int index, float value);
    // Patch `index` of the data file into out (untouched when there is no such patch).
    void GetPatchName(DataFile* file, char* out, int index);
    void ForwardMessage(int message, WPARAM wParam, LPARAM lParam);
    void DistributeMessage(int n, bool banksOnly);

    // ---- editing: the selection is the entries whose selected flag is set ----
    void Cut();
    void Copy();
    // Adds copies of the cut list's entries; the cut list keeps them.
    void Paste();
    // Deletes the selection for answer 4 (Yes).
    void doClear(int answer);
    void ShiftUpInList() { Shift(-1); }
    void ShiftDownInList() { Shift(1); }
    // mode 2 moves the selection to the cut list, mode 1 deletes it.
    void DBaseRemoveSelDataFile(int mode);
    void DBaseSort(int key);
    void FindByTag(DBaseFindRecord* record);
    // Loads (or links) a data file or set file at path as a new entry; false when nothing came.
    bool DiskLoadOrLink(bool link, const char* path);
    // Writes the first selected entry to path; with link the entry then stands for that file.
    bool DiskSaveOrLink(bool link, const char* path);
    void ResolveLinks();
    bool IsResolvable();
    VTDataList* AddSetUsingDataList(VTDataList* chain);
    VTDataList* AddSetUsingArray(CPtrArray* files);
    void AddGroupToDBase(VTGrpDoc* set);
    void ImportKLXFile(const char* path);
    void ImportKLBFile(const char* path);
    bool CreateSetWithDF(DataFile* file);

    // ---- parent/child copy into a set ----
    static bool isParent(VTDataList* entry);
    // After a drop on target: every selected entry with its children (single-instrument mode,
    // preference on).
    void CopyParentsWithChildren(CWnd* target, int answer);
    void CopyEntryWithChildren(VTDataList* entry, CWnd* target, int answer);
    bool CopyChildren(VTDataList* entry, CWnd* target, MoveInfo* list);

    // ---- saving ----
    int FileSave() { return FileSaveWithResult(); }
    int FileSaveWithResult();
    int FileSaveAsWithResult();
    int FileSaveIt();
    bool FileSaveToSeq();
    void SetXtra(VTDataList* first);
    void SetDirty() { m_dirty = 1; }
    // Stores between these two save "Default.KLC" once, at the end.
    void BeginStoreBatch() { ++m_batchDepth; }
    void EndStoreBatch();

    void SetView(DBaseView* view) { m_view = view; }
    DBaseView* View() { return m_view; }
    void SetFile(const char* folder, const char* name);

    // The file block: folder, file name ("New" when never saved), dirty flag.
    char m_folder[256] = {};
    char m_fileName[256] = {};
    BYTE m_dirty = 0;
    Message m_ownerLink{};               // zero until an owner links the collection
    BYTE m_ownedElsewhere = 0;
    BYTE m_editorPane = 0;
    std::vector<DWORD> m_idMap;          // (key, value) pairs
    BYTE m_applyingHostValue = 0;
    BYTE m_copyOnSelect = 0;
    int m_storeMode = 0;

protected:
    int m_batchDepth = 0;
    bool m_batchStored = false;

private:
    // The entries of one key, in no order: "first" is found by position.
    using Bucket = std::unordered_set<VTDataList*>;
    LRESULT RecordMessage(WPARAM a, Message* record);
    void Shift(int step);
    VTGrpDoc* CopySet(VTDoc* set, bool createDocuments);
    // group is setWnd as the set window the moves name (null for any other window).
    bool CopyChildrenOnPath(VTDataList* entry, CWnd* setWnd, TVTGrp* group, MoveInfo* list,
                            std::vector<VTDataList*>& path);
    void AddRowFor(VTDataList* entry);
    void RefillRows();
    // A new entry with a deep copy of the entry's data file or set; null when it fails.
    VTDataList* CopyEntry(VTDataList* entry, bool createDocuments);
    bool DriverParameter(VTDataList* entry, int index, int64_t* value, bool set);
    VTDataList* CurrentEntry();
    // The entry whose child document this is, or null (also while every key is to be read again).
    VTDataList* EntryOfChild(VTDoc* child);
    void ClearIndexes();
    struct Cached {
        bool hasFile = false;
        const DataFile* file = nullptr;
        bool bank = false;
        DBaseKey key;
        DWORD xParent = 0;
        DWORD xChild = 0;
        std::string dataType;     // the Synth text at 342
        std::string tags[8];      // the first 15 characters of each tag slot
        size_t pos = 0;           // the place in the array, while m_posValid
    };
    void Index(VTDataList* entry, size_t pos);
    void Unindex(VTDataList* entry);
    void RefreshKeys();
    void RefreshPositions();
    VTDataList* FirstOf(const Bucket* bucket, bool plainOnly = false);
    // The entries of a bucket in array order.
    std::vector<VTDataList*> InOrder(const Bucket& bucket);
    void StampFile(DataFile* file);
    bool ProgramType5();
    void FreeEntry(VTDataList* entry);

    std::vector<VTDataList*> m_entries;
    DBaseView* m_view = nullptr;
    std::unordered_map<VTDataList*, Cached> m_cached;
    bool m_posValid = true;
    bool m_keysStale = false;
    std::unordered_set<VTDataList*> m_staleEntries;  // re-indexed at the next lookup
    size_t m_childrenDone = 0;  // entries [0, m_childrenDone) have their child documents
    // Answers of FindById until a change: the first of an id's bucket is found by position, and
    // a bucket may hold every entry.
    std::unordered_map<WORD, VTDataList*> m_firstById;
    std::unordered_map<const DataFile*, VTDataList*> m_byFile;
    std::unordered_map<WORD, Bucket> m_byId;
    std::unordered_map<DBaseKey, Bucket, DBaseKeyHash> m_byIdName;
    std::unordered_map<std::string, Bucket> m_byName;
    std::unordered_map<std::string, Bucket> m_byXtraName;
    std::unordered_map<std::string, Bucket> m_byType;     // Synth text at 342
    std::unordered_map<std::string, Bucket> m_byTypeTag;  // text \1 tag
    std::unordered_map<DWORD, Bucket> m_byBankId;         // DFXtra at 56
};
