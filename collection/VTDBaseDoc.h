// VTDBaseDoc: the collection document. It owns the entries in display order, each entry's child
// document (bank, editor or set) and the data files of entries without one, and keeps indexes
// over the entries so that the lookups by data file, instrument and name stay exact matches in
// constant time on large collections.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "collection/DBaseFlatMap.h"
#include "core/disk/CollectionFiles.h"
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
};
// The record of message 33069: find the data files of an instrument that carry a tag.
struct DBaseFindRecord {
    const char* tag;
    int slot;                // 0-7 that slot, 8 no tag test, any other value any slot
    CStringArray* names;     // receives the patch names found
    const char* instrument;  // must equal the Synth text at 342
    CPtrArray* entries;      // receives the entries found
};

// The entries of one key, in no order: "first" is found by position. Each entry remembers its
// place in every bucket it is in, so that taking it out swaps the last one into its place,
// whatever the size of the bucket. Most keys (names) have one entry, held without a block.
class DBaseBucket {
public:
    size_t size() const { return m_more.size() + (m_first != nullptr ? 1 : 0); }
    bool empty() const { return m_first == nullptr; }
    VTDataList* operator[](size_t place) const { return place == 0 ? m_first : m_more[place - 1]; }
    // Appends the entry; answers its place.
    uint32_t Push(VTDataList* entry)
    {
        if (m_first == nullptr) {
            m_first = entry;
            return 0;
        }
        m_more.push_back(entry);
        return static_cast<uint32_t>(m_more.size());
    }
    // Takes out the entry at place; answers the entry now at that place (moved from the end), or
    // null when none moved.
    VTDataList* RemoveAt(uint32_t place);

    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = VTDataList*;
        using difference_type = std::ptrdiff_t;
        using pointer = VTDataList* const*;
        using reference = VTDataList*;
        Iterator(const DBaseBucket* bucket, size_t place) : m_bucket(bucket), m_place(place) {}
        VTDataList* operator*() const { return (*m_bucket)[m_place]; }
        Iterator& operator++()
        {
            ++m_place;
            return *this;
        }
        Iterator operator++(int)
        {
            Iterator before = *this;
            ++m_place;
            return before;
        }
        bool operator==(const Iterator& other) const { return m_place == other.m_place; }

    private:
        const DBaseBucket* m_bucket;
        size_t m_place;
    };
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, size()}; }

private:
    VTDataList* m_first = nullptr;
    std::vector<VTDataList*> m_more;
};

// Keys of the indexes, looked up through views so that a lookup copies no text.
struct DBaseTypeTagKey {
    std::string type;  // the Synth text at 342
    std::string tag;   // at most 15 characters
};
struct DBaseTypeTagView {
    std::string_view type;
    std::string_view tag;
};
struct DBaseKeyHash {
    using is_transparent = void;
    static size_t Text(std::string_view text) { return std::hash<std::string_view>()(text); }
    size_t operator()(std::string_view text) const { return Text(text); }
    size_t operator()(const std::string& text) const { return Text(text); }
    size_t operator()(const char* text) const { return Text(text); }
    size_t operator()(const DBaseTypeTagKey& key) const { return (*this)(DBaseTypeTagView{key.type, key.tag}); }
    size_t operator()(const DBaseTypeTagView& key) const { return Text(key.tag) * 31 + Text(key.type); }
};
struct DBaseKeyEqual {
    using is_transparent = void;
    static DBaseTypeTagView View(const DBaseTypeTagKey& k) { return {k.type, k.tag}; }
    static DBaseTypeTagView View(const DBaseTypeTagView& k) { return k; }
    static std::string_view View(std::string_view k) { return k; }
    static std::string_view View(const std::string& k) { return k; }
    static std::string_view View(const char* k) { return k; }
    static bool Same(std::string_view a, std::string_view b) { return a == b; }
    static bool Same(const DBaseTypeTagView& a, const DBaseTypeTagView& b) { return a.type == b.type && a.tag == b.tag; }
    template <class A, class B>
    bool operator()(const A& a, const B& b) const
    {
        return Same(View(a), View(b));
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
    // Reads the collection file folder/name (DiskDataBaseRead with `value`) into a chain for Add,
    // making each entry's index record as soon as the entry is read, while its data are still in
    // the cache; Add of that chain into an empty document takes the records. False when the file
    // could not be read (the read reports it).
    bool ReadFile(short value, const char* folder, const char* name, VTDataList** chain);
    // Appends every entry of the chain. A data-file entry gets its child document when something
    // first asks for it (ChildDoc), not here.
    bool Add(VTDataList* chain);
    // Makes every missing child document; false at the first that cannot be made.
    bool CreateChildDocs();
    bool CreateChildDoc(VTDataList* entry);
    // The entry's child document, made now when it has none yet (not inside a plug-in host, nor
    // when it cannot be made: null then).
    VTDoc* ChildDoc(VTDataList* entry);
    VTDataList* DBaseBuildDataList();
    // The entry of the first selected row, else the first entry; null when empty.
    VTDataList* GetDataList();
    // Closes the bank, editor or set window open on the entry (204 to a set's, else destroyed).
    void CloseEditorOf(VTDataList* entry);
    // Takes the entry out of the array without freeing it.
    void RemoveDataList(VTDataList* entry);
    // Deletes every entry with its child document or data file.
    void ClearAll();
    const std::vector<VTDataList*>& Entries() const { return m_entries; }
    int IndexOf(VTDataList* entry);
    // The patch name the indexes hold for the entry (as PatchName builds it when it was indexed),
    // or null when the entry has no data file or its keys are to be read again. `pos` is where
    // the entry is likely to be (its place in Entries()): the record is looked for there first.
    const std::string* IndexedName(VTDataList* entry, size_t pos = SIZE_MAX);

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
    using Bucket = DBaseBucket;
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
    static uint64_t NameKey(std::string_view name);
    // Index numbers for Cached::place.
    enum : int { kIdIndex, kNameIndex, kTypeIndex, kBankIndex, kTagIndex, kIndexes = kTagIndex + 8 };
    static constexpr uint32_t kNotIn = 0xFFFFFFFF;
    struct Cached {
        VTDataList* entry = nullptr;
        bool hasFile = false;
        const DataFile* file = nullptr;
        bool bank = false;
        bool hasXtra = false;
        bool tagged = false;      // the data file holds a whole tag part (the slots below)
        DBaseKey key;
        DWORD xParent = 0;
        DWORD xChild = 0;
        char dataType[13] = {};   // the Synth text at 342
        char tags[8][16] = {};    // the first 15 characters of each tag slot
        std::string_view DataType() const { return dataType; }
        std::string_view Tag(int slot) const { return tags[slot]; }
        size_t pos = 0;           // the place in the array, while m_posValid
        uint64_t nameKey = 0;     // NameKey(key.name)
        // The entry's place in the bucket of each index (kNotIn when not in it); a tag repeated
        // in a later slot is in its bucket once, through its first slot.
        uint32_t place[kIndexes];
    };
    void Put(Bucket& bucket, VTDataList* entry, Cached& c, int index) { c.place[index] = bucket.Push(entry); }
    // Takes the entry out of the bucket (the map's key is erased with its last entry).
    template <class Map, class Key>
    void Take(Map& map, const Key& key, const Cached& c, int index);
    void Index(VTDataList* entry, size_t pos);
    // Indexes the entries from `first` on, none of them indexed yet.
    void IndexAll(size_t first);
    uint32_t NewRecord();
    // The records ReadFile made, in the order of their entries, until Add takes them.
    class RecordWatch : public DiskReadWatch {
    public:
        explicit RecordWatch(VTDBaseDoc& doc) : m_doc(doc) {}
        void EntryRead(VTDataList* entry) override;

    private:
        VTDBaseDoc& m_doc;
    };
    std::vector<std::pair<VTDataList*, uint32_t>> m_prefilled;
    void DiscardPrefilled();
    // The record of the entry's data file, and the record put into every index.
    void FillRecord(Cached& c, VTDataList* entry, size_t pos);
    // The buckets the last entries went into, kept from one entry to the next while a file is
    // indexed.
    struct BucketMemo {
        WORD id = 0;
        Bucket* byId = nullptr;
        DWORD bankId = 0;
        Bucket* byBankId = nullptr;
        char type[13] = {};
        Bucket* byType = nullptr;
        // The tag buckets of that type, by tag slot.
        struct TagBucket {
            char tag[16];
            Bucket* bucket;
        };
        TagBucket tags[16];
        int tagCount = 0;
        Bucket* Tag(const char* slot);
        void KeepTag(const char* slot, Bucket* bucket);
    };
    void PutRecord(VTDataList* entry, Cached& c, BucketMemo* memo = nullptr);
    void Unindex(VTDataList* entry);
    void RefreshKeys();
    void RefreshPositions();
    // The first entry of the bucket (array order) that `keep` takes, or null.
    template <class Keep>
    VTDataList* FirstOf(const Bucket* bucket, Keep keep);
    // The entries of a bucket in array order.
    std::vector<VTDataList*> InOrder(const Bucket& bucket);
    void StampFile(DataFile* file);
    bool ProgramType5();
    void FreeEntry(VTDataList* entry);

    std::vector<VTDataList*> m_entries;
    DBaseView* m_view = nullptr;
    // Each indexed entry's record: its place in m_records (records of removed entries are reused).
    DBaseFlatMap<VTDataList*, uint32_t> m_recordOf;
    std::vector<Cached> m_records;
    std::vector<uint32_t> m_freeRecords;
    Cached* FindRecord(VTDataList* entry);
    // The record of an indexed entry (an empty one for any other).
    Cached& Record(VTDataList* entry);
    bool m_posValid = true;
    bool m_keysStale = false;
    std::unordered_set<VTDataList*> m_staleEntries;  // re-indexed at the next lookup
    // Answers of FindById until a change: the first of an id's bucket is found by position, and
    // a bucket may hold every entry.
    std::unordered_map<WORD, VTDataList*> m_firstById;
    DBaseFlatMap<const DataFile*, VTDataList*> m_byFile;
    std::unordered_map<WORD, Bucket> m_byId;
    // Every entry with a data file by the hash of its patch name (NameKey); the lookups by
    // instrument id or origin patch id with the name take from its bucket (most names have one
    // entry) the entries of that very name.
    DBaseFlatMap<uint64_t, Bucket> m_byName;
    std::unordered_map<std::string, Bucket, DBaseKeyHash, DBaseKeyEqual> m_byType;  // Synth text at 342
    std::unordered_map<DBaseTypeTagKey, Bucket, DBaseKeyHash, DBaseKeyEqual> m_byTypeTag;
    std::unordered_map<DWORD, Bucket> m_byBankId;         // DFXtra at 56
};
