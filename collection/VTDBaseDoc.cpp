// The collection document: entries, child documents, dirty state, the indexes and saving.
#include "collection/VTDBaseDoc.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <strings.h>

#include "bank/BankModule.h"
#include "bank/VTBankDoc.h"
#include "collection/DBaseCells.h"
#include "core/DataFile.h"
#include "core/SmallServices.h"
#include "core/codec/PatchNames.h"
#include "core/disk/VTDataList.h"
#include "editor/VTEditDoc.h"
#include "editor/VTEditModule.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Wnd.h"

namespace {

// Owns the collection's entries and finds them by data file, id, name, type, tag and bank id
// without scanning the list. Each indexed entry has a record with a copy of the keys it was filed
// under and its place in every bucket, so it can be taken out again even after its data has
// changed or been freed. Changes are noted as stale and worked in by RefreshKeys before a lookup;
// positions are renumbered the same way after a removal. New data arrives through Add,
// DBaseAddDataFile or KLMoveTo, and FileSaveIt hands the entries on as a chain rebuilt from the
// vector.
constexpr int kChildNames = 128;
// The length includes the terminating zero, so a child name holds up to 31 characters.
constexpr int kChildName = 32;

// Copies at most size - 1 characters and terminates.
void CopyText(char* out, size_t size, const char* text)
{
    // A size of 0 leaves no room even for the terminator. A null text is copied as an empty one.
    if (size == 0)
        return;
    std::snprintf(out, size, "%s", text != nullptr ? text : "");
}

// The owned key of a bucket made for a looked-up view.
std::string OwnedKey(std::string_view view) { return std::string(view); }
DBaseTypeTagKey OwnedKey(const DBaseTypeTagView& view) { return {std::string(view.type), std::string(view.tag)}; }

// Looks up by view, so no string is built when the bucket exists. An owning key is made only for
// the insertion, since the view's text may not outlive the call.
template <class Map, class View>
DBaseBucket& BucketOf(Map& map, const View& view)
{
    auto it = map.find(view);
    if (it == map.end())
        it = map.emplace(OwnedKey(view), DBaseBucket{}).first;
    return it->second;
}

}  // namespace

VTDBaseDoc::VTDBaseDoc(VTBasics* services) : VTDoc(services, nullptr, nullptr)
{
    docType = kDocTypeCollection;
}

VTDBaseDoc::~VTDBaseDoc()
{
    ClearAll();
}

// ---- entries -------------------------------------------------------------------------------------

void VTDBaseDoc::FreeEntry(VTDataList* entry)
{
    // A child document owns the entry's data file and frees it with itself. The file is freed
    // directly only when there is no child; doing both would free it twice.
    if (entry->m_pChildDoc != nullptr)
        delete entry->m_pChildDoc;
    else
        FreeDataFile(entry->m_pDataFile);
    entry->m_pChildDoc = nullptr;
    entry->m_pDataFile = nullptr;
    if (entry->m_hasLock)
        DeleteCriticalSection(&entry->m_lock);
    delete entry;
}

void VTDBaseDoc::ClearAll()
{
    // Out of the indexes first: a child document frees the data file the index is keyed by.
    std::vector<VTDataList*> entries;
    // The entries are swapped out first, so the document already looks empty while the child
    // documents are being deleted.
    entries.swap(m_entries);
    ClearIndexes();
    // An empty list has no outdated positions.
    m_posValid = true;
    for (VTDataList* entry : entries)
        FreeEntry(entry);
    if (basics != nullptr)
        basics->SetZoneFolder(nullptr);
}

// Appends a chain linked through m_pNext; from here on the document frees its entries. With three
// entries present, a chain of two gives first = 3 and total = 5, and the new ones are indexed at 3
// and 4. Positions stay valid, as nothing before them moves.
bool VTDBaseDoc::Add(VTDataList* chain)
{
    size_t count = 0;
    for (VTDataList* entry = chain; entry != nullptr; entry = entry->m_pNext)
        ++count;
    const size_t first = m_entries.size();
    // A loaded file grows the indexes once, not step by step.
    const size_t total = first + count;
    m_entries.reserve(total);
    m_recordOf.reserve(total);
    m_records.reserve(total);
    m_byFile.reserve(total);
    m_byName.reserve(total);
    for (VTDataList* entry = chain; entry != nullptr; entry = entry->m_pNext) {
        m_entries.push_back(entry);
        if (entry->m_pChildDoc != nullptr) {
            entry->m_pChildDoc->SetParentDoc(this);
            entry->m_pChildDoc->SetOwnerDoc(this);
        }
    }
    // Into an empty document a chain is indexed in one pass; behind other entries one by one,
    // as those may already be indexed under another place.
    if (first == 0 && m_recordOf.empty())
        IndexAll(0);
    else {
        // Records prepared by ReadFile are used by IndexAll alone, so on this path they go back to
        // the free list.
        DiscardPrefilled();
        for (size_t i = first; i < total; ++i)
            Index(m_entries[i], i);
    }
    // An entry's child document is made when something first asks for it (ChildDoc): a large
    // collection holds its entries' data alone.
    return true;
}

// Fills an entry's record right after the entry is read, while its data is still in the cache. The
// position is not known yet and stays 0 until IndexAll sets it.
void VTDBaseDoc::RecordWatch::EntryRead(VTDataList* entry)
{
    // The record is kept by number, not by address, because NewRecord can grow the vector and move
    // every record.
    const uint32_t record = m_doc.NewRecord();
    m_doc.FillRecord(m_doc.m_records[record], entry, 0);
    m_doc.m_prefilled.emplace_back(entry, record);
}

// Blanks the records and puts their numbers on the free list. They are not erased from the vector,
// since that would shift the numbers other entries use.
void VTDBaseDoc::DiscardPrefilled()
{
    for (const auto& [entry, record] : m_prefilled) {
        m_records[record] = Cached{};
        m_freeRecords.push_back(record);
    }
    m_prefilled.clear();
}

// Reads a file into a chain without adding it. Handing that chain to Add while the document is
// empty is what makes use of the prepared records; leftovers of an earlier read are dropped first.
bool VTDBaseDoc::ReadFile(short value, const char* folder, const char* name, VTDataList** chain)
{
    DiscardPrefilled();
    // Room for the records of as many entries as the file can hold, so that none moves while the
    // file is read; the memory is touched only as records are made.
    std::error_code error;
    // With an error code the call does not throw. If the size cannot be had, the reservation is
    // skipped and the reading goes on.
    const auto size = std::filesystem::file_size(std::filesystem::path(folder != nullptr ? folder : "") / name, error);
    if (!error && m_records.empty())
        m_records.reserve(static_cast<size_t>(size / 384 + 16));
    RecordWatch watch(*this);
    const bool read = DiskDataBaseRead(basics, value, folder, name, chain, nullptr, &watch);
    if (!read)
        DiscardPrefilled();
    return read;
}

void VTDBaseDoc::CloseEditorOf(VTDataList* entry)
{
    CWnd* editor = entry->m_pEditorWnd;
    if (editor == nullptr)
        return;
    // The entry forgets the editor before it is closed, so code that runs during the closing no
    // longer finds it there. A set's editor is closed by a message, others by DestroyWindow; the
    // object is deleted here in both cases.
    entry->m_pEditorWnd = nullptr;
    if (entry->m_pDataFile == nullptr)
        editor->SendMessage(204, 0, 0);
    else
        editor->DestroyWindow();
    delete editor;
}

// Stops at the first failure and keeps the documents made up to then.
bool VTDBaseDoc::CreateChildDocs()
{
    for (VTDataList* entry : m_entries)
        if (!CreateChildDoc(entry))
            return false;
    return true;
}

// Makes the child document on first request. The result can still be null, for a set without one,
// when creation fails, or when the environment is not 0, so callers have to check it.
VTDoc* VTDBaseDoc::ChildDoc(VTDataList* entry)
{
    if (entry == nullptr)
        return nullptr;
    if (entry->m_pChildDoc == nullptr && entry->m_pDataFile != nullptr)
        CreateChildDoc(entry);
    return entry->m_pChildDoc;
}

// True means that nothing failed, not that a document exists: in an environment other than 0 it
// returns true without making one. An entry with neither data nor child fails.
bool VTDBaseDoc::CreateChildDoc(VTDataList* entry)
{
    if (entry->m_pChildDoc != nullptr || basics->MainEnvironment(-1) != 0)
        return true;
    DataFile* file = entry->m_pDataFile;
    if (file == nullptr)
        return false;
    CWnd* owner = basics->GetMDIFrame();
    VTDoc* child = nullptr;
    if (IsBankFile(file))
        child = CreateVTBankDoc(owner, file, basics, nullptr, nullptr);
    else if (VTEditDoc* editor = CreateVTEditDoc(owner, file, basics, nullptr, nullptr)) {
        editor->m_ownsDataFile = 1;  // the entry's data file is the child's from now on
        child = editor;
    }
    if (child == nullptr)
        return false;
    entry->m_pChildDoc = child;
    // Passes on this document's own owner if it has one, so that nested documents share it. The
    // parent is this document in either case.
    child->SetOwnerDoc(ownerDoc != nullptr ? ownerDoc : this);
    child->SetParentDoc(this);
    return true;
}

// Relinks m_pNext from the vector, which alone holds the true order. Removing an entry does not
// repair the links: after B is taken out of A, B, C, A still points to B until this runs. Call it
// before walking the chain.
VTDataList* VTDBaseDoc::DBaseBuildDataList()
{
    for (size_t i = 0; i < m_entries.size(); ++i)
        m_entries[i]->m_pNext = i + 1 < m_entries.size() ? m_entries[i + 1] : nullptr;
    return m_entries.empty() ? nullptr : m_entries.front();
}

// Without a selected row this returns the first entry, so a result does not mean that something is
// selected. Null means there are no entries.
VTDataList* VTDBaseDoc::GetDataList()
{
    if (m_view != nullptr && m_view->RowCount() > 0) {
        const int row = m_view->FirstSelectedRow();
        if (row >= 0)
            if (VTDataList* entry = m_view->RowEntry(row))
                return entry;
    }
    return m_entries.empty() ? nullptr : m_entries.front();
}

// Takes the entry out of the list and the indexes but does not free it; that is left to the
// caller. An entry that is not in the list is ignored.
void VTDBaseDoc::RemoveDataList(VTDataList* entry)
{
    auto it = std::find(m_entries.begin(), m_entries.end(), entry);
    if (it == m_entries.end())
        return;
    // Removing the last entry keeps every other position.
    if (it + 1 != m_entries.end())
        m_posValid = false;
    m_entries.erase(it);
    // Left among the stale ones, the entry would be indexed again by the next RefreshKeys although
    // it is no longer in the list.
    m_staleEntries.erase(entry);
    Unindex(entry);
}

// Returns the name as the index holds it, or null if it may be out of date, in which case the
// caller has to build the name itself. The pointer leads into a record and lasts only until the
// records change.
const std::string* VTDBaseDoc::IndexedName(VTDataList* entry, size_t pos)
{
    if (m_keysStale || (!m_staleEntries.empty() && m_staleEntries.count(entry) != 0))
        return nullptr;
    // A file loaded into an empty document has its records in the order of its entries.
    const Cached* c = pos < m_records.size() && m_records[pos].entry == entry ? &m_records[pos] : FindRecord(entry);
    // The record must still describe the file the entry has now; a replaced file makes its name
    // useless.
    return c != nullptr && c->hasFile && c->file == entry->m_pDataFile ? &c->key.name : nullptr;
}

// Positions are renumbered first, because a removal leaves the entries behind it with their old
// numbers. Returns -1 for an entry that has no record.
int VTDBaseDoc::IndexOf(VTDataList* entry)
{
    RefreshPositions();
    const Cached* c = FindRecord(entry);
    return c != nullptr ? static_cast<int>(c->pos) : -1;
}

DataFile* VTDBaseDoc::GetDataFile()
{
    for (VTDataList* entry : m_entries)
        if (entry->m_pDataFile != nullptr)
            return entry->m_pDataFile;
    return nullptr;
}

// Null stands for an index out of range and also for a set, which has no data file. Since the
// count includes sets, null does not end a loop over the indexes.
DataFile* VTDBaseDoc::GetDataFile(int index)
{
    if (index < 0 || index >= static_cast<int>(m_entries.size()))
        return nullptr;
    return m_entries[static_cast<size_t>(index)]->m_pDataFile;
}

int VTDBaseDoc::GetDataFileCount()
{
    return static_cast<int>(m_entries.size());
}

// ---- indexes -------------------------------------------------------------------------------------

std::string VTDBaseDoc::PatchName(DataFile* file)
{
    return DBaseBuildName(file);
}

// Fills the gap with the last entry instead of shifting, and returns the entry that moved so its
// record can be corrected. Place 0 is m_first and place n is m_more[n - 1]. Taking place 1 from A,
// B, C, D gives A, D, C and returns D; taking place 3 returns null, as nothing moved.
VTDataList* DBaseBucket::RemoveAt(uint32_t place)
{
    if (m_more.empty()) {
        m_first = nullptr;
        return nullptr;
    }
    VTDataList* last = m_more.back();
    m_more.pop_back();
    if (place == m_more.size() + 1)
        return nullptr;  // the last one itself went
    (place == 0 ? m_first : m_more[place - 1]) = last;
    return last;
}

// Takes the record's entry out of one bucket by its stored place, with no search, and corrects the
// place of the entry that moved into the gap. The record's own place is left as it was, so the
// caller has to blank the record afterwards.
template <class Map, class Key>
void VTDBaseDoc::Take(Map& map, const Key& key, const Cached& c, int index)
{
    const uint32_t place = c.place[index];
    // This also covers tag slots that repeat an earlier one, which PutRecord never files.
    if (place == kNotIn)
        return;
    auto it = map.find(key);
    if (it == map.end())
        return;
    if (VTDataList* moved = it->second.RemoveAt(place)) {
        Cached& m = Record(moved);
        int at = index;
        // In a tag bucket the moved entry is there through its own slot holding that tag.
        if (index >= kTagIndex)
            for (int slot = 0; slot < 8; ++slot)
                if (m.place[kTagIndex + slot] != kNotIn && m.Tag(slot) == c.Tag(index - kTagIndex)) {
                    // If the removed entry had the tag in slot 2 and the moved one has it in slot
                    // 5, the new place belongs at kTagIndex + 5 of the moved record. Written at
                    // slot 2, it would damage another bucket's place.
                    at = kTagIndex + slot;
                    break;
                }
        m.place[at] = place;
    }
    // Emptied buckets go, so the maps do not fill up with keys that no entry has.
    if (it->second.empty())
        map.erase(it);
}

// Reuses a freed number before growing. Growing can move the vector, so a reference to a record
// must not be held across this call; callers keep the number and look it up again.
uint32_t VTDBaseDoc::NewRecord()
{
    if (!m_freeRecords.empty()) {
        const uint32_t record = m_freeRecords.back();
        m_freeRecords.pop_back();
        return record;
    }
    m_records.emplace_back();
    return static_cast<uint32_t>(m_records.size() - 1);
}

namespace {

// The bytes of a 64-bit word (in memory order) before its first zero byte, zeros from there on;
// `ended` is set when it holds a zero.
uint64_t BeforeZero(uint64_t word, bool& ended)
{
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the first byte is the lowest");
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    constexpr uint64_t kHighs = 0x8080808080808080ull;
    // The lowest bit set marks the first zero byte exactly (a borrow only runs above a zero).
    const uint64_t zeros = (word - kOnes) & ~word & kHighs;
    if (zeros == 0)
        return word;
    ended = true;
    // The mark is the top bit of the zero byte, and clearing the low three bits gives the bit
    // where that byte starts. For the bytes A, B, 0 the mark is bit 23, which becomes 16, and the
    // mask 0xFFFF keeps the two letters.
    const int bits = __builtin_ctzll(zeros) & ~7;
    return bits == 0 ? 0 : word & ((uint64_t{1} << bits) - 1);
}

// A tag slot's first 15 characters up to its first zero, zero-filled to 16 bytes: what
// strnlen(slot, 15) and a copy give, without a call per slot.
void CopyTagSlot(char* to, const char* slot)
{
    uint64_t word[2];
    std::memcpy(word, slot, sizeof word);
    bool ended = false;
    word[0] = BeforeZero(word[0], ended);
    // On a little-endian machine the top byte of the second word is the slot's sixteenth
    // character; masking it off leaves room for the terminator. If the first word already ended
    // the text, the second is cleared whole, so nothing behind the zero survives.
    word[1] = ended ? 0 : BeforeZero(word[1] & 0x00FFFFFFFFFFFFFFull, ended);
    std::memcpy(to, word, sizeof word);
}

}  // namespace

// Copies every key out of the entry's data. Unindex later works from this copy, so it can find the
// buckets even when the data has since changed. The record must be blank on entry, because fields
// the entry lacks are not reset here, and a set gets only its entry, places and position.
void VTDBaseDoc::FillRecord(Cached& c, VTDataList* entry, size_t pos)
{
    c.entry = entry;
    std::fill(std::begin(c.place), std::end(c.place), kNotIn);
    c.pos = pos;
    const DataFile* file = entry->m_pDataFile;
    if (file == nullptr)
        return;
    const Synth* synth = GetSynth(file);
    c.hasFile = true;
    c.file = file;
    c.bank = IsBankFile(file);
    // Data without a header is filed under id 0.
    c.key = {synth != nullptr ? synth->m_instrumentId : WORD(0), DBaseBuildName(file)};
    c.nameKey = NameKey(c.key.name);
    if (const DFXtra* xtra = GetXtraHead(file)) {
        c.hasXtra = true;
        c.xParent = xtra->m_parent;
        c.xChild = xtra->m_child;
    }
    // Only the text is copied, and the rest of the field stays zero from the blank record.
    // PutRecord compares the whole field with memcmp and depends on that.
    if (synth != nullptr)
        std::memcpy(c.dataType, synth->m_dataType, strnlen(synth->m_dataType, sizeof synth->m_dataType));
    // Eight slots of 16 characters need 128 bytes; a shorter find part is treated as having no
    // tags.
    c.tagged = file->m_pFind != nullptr && file->m_findLen >= 128;
    if (c.tagged)
        for (int slot = 0; slot < 8; ++slot)
            CopyTagSlot(c.tags[slot], file->m_pFind + 16 * slot);
}

namespace {

// Comparing all 16 bytes as two words is right only because CopyTagSlot zeroes everything behind
// the text.
bool SameSlot(const char* a, const char* b)
{
    uint64_t x[2];
    uint64_t y[2];
    std::memcpy(x, a, 16);
    std::memcpy(y, b, 16);
    return x[0] == y[0] && x[1] == y[1];
}

}  // namespace

DBaseBucket* VTDBaseDoc::BucketMemo::Tag(const char* slot)
{
    for (int i = 0; i < tagCount; ++i)
        if (SameSlot(tags[i].tag, slot))
            return tags[i].bucket;
    return nullptr;
}

// A full memo simply keeps no more. Further tags are then looked up in the map each time, which is
// slower but gives the same bucket.
void VTDBaseDoc::BucketMemo::KeepTag(const char* slot, Bucket* bucket)
{
    if (tagCount == static_cast<int>(std::size(tags)))
        return;
    std::memcpy(tags[tagCount].tag, slot, 16);
    tags[tagCount++].bucket = bucket;
}

// Files a filled record in each index and stores the place it got. Sets have no data file and
// appear in none of these maps, only in m_recordOf. The entry's record must already be reachable
// there, because later removals look it up to correct places.
void VTDBaseDoc::PutRecord(VTDataList* entry, Cached& c, BucketMemo* memo)
{
    if (!c.hasFile)
        return;
    // If two entries share a data file, the one filed last is the one FindEntry returns.
    m_byFile[c.file] = entry;
    // Only an entry appended behind the first of its id leaves that answer as it is.
    if (m_entries.empty() || m_entries.back() != entry)
        m_firstById.erase(c.key.id);
    // A file's entries mostly share their id, type and tags: the memo keeps those buckets (no
    // bucket is erased while it is used).
    BucketMemo none;
    // Without a memo from the caller an empty local one is used, so the steps below are the same
    // for a single entry and for a whole file.
    BucketMemo& m = memo != nullptr ? *memo : none;
    if (m.byId == nullptr || m.id != c.key.id) {
        m.id = c.key.id;
        m.byId = &m_byId[c.key.id];
    }
    Put(*m.byId, entry, c, kIdIndex);
    // Names are mostly distinct: one lookup makes the bucket or finds it.
    Put(m_byName.try_emplace(c.nameKey).first->second, entry, c, kNameIndex);
    const std::string_view type = c.DataType();
    if (m.byType == nullptr || std::memcmp(m.type, c.dataType, sizeof m.type) != 0) {
        std::memcpy(m.type, c.dataType, sizeof m.type);
        m.byType = &BucketOf(m_byType, type);
        // Tag buckets are keyed by type and tag together. Kept across a change of type, the memo
        // would file entries under the previous type.
        m.tagCount = 0;
    }
    Put(*m.byType, entry, c, kTypeIndex);
    if (c.hasXtra) {
        if (m.byBankId == nullptr || m.bankId != c.xParent) {
            m.bankId = c.xParent;
            m.byBankId = &m_byBankId[c.xParent];
        }
        Put(*m.byBankId, entry, c, kBankIndex);
    }
    // From the record: the data file is mostly out of the cache by now.
    if (!c.tagged)
        return;
    bool emptySeen = false;
    for (int slot = 0; slot < 8; ++slot) {
        // A record's slots are zero behind their texts: equal tags are equal slots, and every
        // empty slot is sixteen zeros, the same as the first empty one (most slots are empty).
        bool repeated = false;
        if (c.tags[slot][0] == 0) {
            repeated = emptySeen;
            emptySeen = true;
        } else {
            for (int before = 0; before < slot && !repeated; ++before)
                repeated = c.tags[before][0] != 0 && SameSlot(c.tags[before], c.tags[slot]);
        }
        // Each tag is filed once, through its first slot. For Bass, empty, Bass, Lead and four
        // empty slots, slots 0, 1 and 3 are filed; the others keep kNotIn, which tells Take to
        // pass over them.
        if (repeated)
            continue;
        Bucket* bucket = m.Tag(c.tags[slot]);
        if (bucket == nullptr) {
            bucket = &BucketOf(m_byTypeTag, DBaseTypeTagView{type, c.Tag(slot)});
            m.KeepTag(c.tags[slot], bucket);
        }
        Put(*bucket, entry, c, kTagIndex + slot);
    }
}

// Files one entry at the given position. An entry that is already in the buckets has to go through
// Unindex first, since refilling its record forgets the places it had there.
void VTDBaseDoc::Index(VTDataList* entry, size_t pos)
{
    // The entry's record first: the buckets' moves find it there.
    auto [at, fresh] = m_recordOf.try_emplace(entry);
    if (fresh)
        at->second = NewRecord();
    // The reference is taken only now because NewRecord may have moved the vector.
    Cached& c = m_records[at->second];
    if (!fresh)
        c = Cached{};
    FillRecord(c, entry, pos);
    PutRecord(entry, c);
}

void VTDBaseDoc::IndexAll(size_t first)
{
    // Every record first, in one pass over the entries; then each map, its slot for an entry
    // fetched a few entries ahead, so that the misses of a large table overlap.
    const size_t count = m_entries.size() - first;
    std::vector<uint32_t> records(count);
    // The keys are read from each entry's data file and its parts, most no longer in the cache:
    // the entry, its record and its parts are asked for in three steps ahead of their use.
    constexpr size_t kStep = 16;
    const auto entryAt = [&](size_t i) { return m_entries[first + i]; };
    // Prepared records and entries are walked in step. When an entry does not match the next
    // prepared one, it gets a new record and the prepared one waits; whatever is still waiting at
    // the end is discarded.
    size_t prefilled = 0;
    for (size_t i = 0; i < count; ++i) {
        // The record ReadFile made as the entry was read.
        if (prefilled < m_prefilled.size() && m_prefilled[prefilled].first == entryAt(i)) {
            records[i] = m_prefilled[prefilled++].second;
            m_records[records[i]].pos = first + i;
            continue;
        }
        // At i = 0 this asks for entry 48 itself, for the part pointers of entry 32 and for the
        // parts of entry 16. Each stage reads what the stage before it requested 16 rounds
        // earlier.
        if (i + 3 * kStep < count)
            __builtin_prefetch(entryAt(i + 3 * kStep));
        if (i + 2 * kStep < count)
            if (const DataFile* file = entryAt(i + 2 * kStep)->m_pDataFile) {
                __builtin_prefetch(&file->m_pShdr);
                __builtin_prefetch(&file->m_pXtra);
            }
        if (i + kStep < count)
            if (const DataFile* file = entryAt(i + kStep)->m_pDataFile) {
                if (file->m_pShdr != nullptr) {
                    __builtin_prefetch(reinterpret_cast<const char*>(file->m_pShdr) + offsetof(Synth, m_instrumentId));
                    __builtin_prefetch(reinterpret_cast<const char*>(file->m_pShdr) + offsetof(Synth, m_dataType));
                }
                __builtin_prefetch(file->m_pFind);
                __builtin_prefetch(file->m_pName);
                __builtin_prefetch(file->m_pXtra);
            }
        records[i] = NewRecord();
        FillRecord(m_records[records[i]], entryAt(i), first + i);
    }
    // Records made for entries the chain does not hold go back.
    m_prefilled.erase(m_prefilled.begin(), m_prefilled.begin() + static_cast<std::ptrdiff_t>(prefilled));
    DiscardPrefilled();
    constexpr size_t kAhead = 32;
    // One memo serves the whole pass, which works because nothing is removed from the buckets
    // during it.
    BucketMemo memo;
    for (size_t i = 0; i < count; ++i) {
        if (i + kAhead < count) {
            const Cached& ahead = m_records[records[i + kAhead]];
            m_recordOf.Prefetch(m_entries[first + i + kAhead]);
            m_byFile.Prefetch(ahead.file);
            m_byName.Prefetch(ahead.nameKey);
        }
        VTDataList* entry = m_entries[first + i];
        auto [at, fresh] = m_recordOf.try_emplace(entry);
        // The first occurrence keeps its record and position.
        if (!fresh) {
            // The same entry twice in a chain: indexed once.
            m_records[records[i]] = Cached{};
            m_freeRecords.push_back(records[i]);
            continue;
        }
        at->second = records[i];
        PutRecord(entry, m_records[records[i]], &memo);
    }
}

// Takes an entry out of every index by the keys in its record, not by its present data, which may
// have changed or be gone. An entry that was never indexed is ignored.
void VTDBaseDoc::Unindex(VTDataList* entry)
{
    auto it = m_recordOf.find(entry);
    if (it == m_recordOf.end())
        return;
    const uint32_t record = it->second;
    Cached& c = m_records[record];
    if (c.hasFile) {
        // Another entry with the same file may have replaced this one in the map; its answer must
        // stay.
        if (auto f = m_byFile.find(c.file); f != m_byFile.end() && f->second == entry)
            m_byFile.erase(f);
        // The remembered first entry of this id is about to go, so the next FindById has to search
        // again.
        if (auto first = m_firstById.find(c.key.id); first != m_firstById.end() && first->second == entry)
            m_firstById.erase(first);
        Take(m_byId, c.key.id, c, kIdIndex);
        Take(m_byName, c.nameKey, c, kNameIndex);
        Take(m_byType, c.DataType(), c, kTypeIndex);
        Take(m_byBankId, c.xParent, c, kBankIndex);
        for (int slot = 0; slot < 8; ++slot)
            Take(m_byTypeTag, DBaseTypeTagView{c.DataType(), c.Tag(slot)}, c, kTagIndex + slot);
    }
    // The places in the record are worthless now. It is blanked before its number becomes free for
    // another entry.
    c = Cached{};
    m_freeRecords.push_back(record);
    m_recordOf.erase(entry);
}

// Files an entry again after its data changed. The position is copied out first, because Unindex
// blanks the record that c points to. An entry's place in the list does not change here, so no
// renumbering is needed.
void VTDBaseDoc::EntryChanged(VTDataList* entry)
{
    m_staleEntries.erase(entry);
    const Cached* c = FindRecord(entry);
    const size_t pos = c != nullptr ? c->pos : 0;
    Unindex(entry);
    Index(entry, pos);
}

// Brings the keys up to date before a lookup. If all are stale, the indexes are rebuilt from the
// entries, which sets the positions right as well; otherwise only the noted entries are filed
// again.
void VTDBaseDoc::RefreshKeys()
{
    if (!m_keysStale && m_staleEntries.empty())
        return;
    if (m_keysStale) {
        m_keysStale = false;
        ClearIndexes();
        for (size_t i = 0; i < m_entries.size(); ++i)
            Index(m_entries[i], i);
        m_posValid = true;
        return;
    }
    std::unordered_set<VTDataList*> stale;
    // EntryChanged erases from m_staleEntries, which would disturb a loop over that same set. The
    // swap gives the loop a set of its own.
    stale.swap(m_staleEntries);
    for (VTDataList* entry : stale)
        EntryChanged(entry);
}

VTDBaseDoc::Cached* VTDBaseDoc::FindRecord(VTDataList* entry)
{
    const auto it = m_recordOf.find(entry);
    return it != m_recordOf.end() ? &m_records[it->second] : nullptr;
}

// For an entry without a record this returns a shared blank one, so callers can read or write
// without a check. It is blanked on every miss, and what is written to it is lost.
VTDBaseDoc::Cached& VTDBaseDoc::Record(VTDataList* entry)
{
    if (Cached* c = FindRecord(entry))
        return *c;
    static Cached none;
    none = Cached{};
    return none;
}

// Different names can share a key, so those who look up by it must still compare the full name.
uint64_t VTDBaseDoc::NameKey(std::string_view name)
{
    // Zero marks a free slot of the map.
    const uint64_t hash = std::hash<std::string_view>()(name);
    return hash != 0 ? hash : 1;
}

// The prepared records go too, as their numbers would point into the cleared vector. The
// stale-keys and position flags are not touched; the callers set them.
void VTDBaseDoc::ClearIndexes()
{
    m_prefilled.clear();
    m_recordOf.clear();
    m_records.clear();
    m_records.shrink_to_fit();
    m_freeRecords.clear();
    m_byFile.clear();
    m_byId.clear();
    m_byName.clear();
    m_byType.clear();
    m_byTypeTag.clear();
    m_byBankId.clear();
    m_firstById.clear();
    m_staleEntries.clear();
}

void VTDBaseDoc::RefreshPositions()
{
    if (m_posValid)
        return;
    // After B is removed from A, B, C, the record of C still says 2; this makes it 1.
    for (size_t i = 0; i < m_entries.size(); ++i)
        Record(m_entries[i]).pos = i;
    m_posValid = true;
}

// Returns the matching entry that comes first in the document. Buckets do not keep document order,
// since a removal moves the last entry into the gap, so all of them are compared by position.
template <class Keep>
VTDataList* VTDBaseDoc::FirstOf(const Bucket* bucket, Keep keep)
{
    if (bucket == nullptr || bucket->empty())
        return nullptr;
    VTDataList* first = nullptr;
    size_t firstPos = 0;
    // A single entry needs no comparison, so the renumbering is saved.
    if (bucket->size() > 1)
        RefreshPositions();
    for (VTDataList* entry : *bucket) {
        const Cached& c = Record(entry);
        if (!keep(c))
            continue;
        const size_t pos = c.pos;
        if (first == nullptr || pos < firstPos) {
            first = entry;
            firstPos = pos;
        }
    }
    return first;
}

// Returns a sorted copy; the bucket itself must not be reordered, because records store places in
// it.
std::vector<VTDataList*> VTDBaseDoc::InOrder(const Bucket& bucket)
{
    std::vector<VTDataList*> entries(bucket.begin(), bucket.end());
    RefreshPositions();
    std::sort(entries.begin(), entries.end(), [this](VTDataList* a, VTDataList* b) { return Record(a).pos < Record(b).pos; });
    return entries;
}

VTDataList* VTDBaseDoc::FindEntry(const DataFile* file)
{
    RefreshKeys();
    auto it = m_byFile.find(file);
    return it != m_byFile.end() ? it->second : nullptr;
}

// Remembers the first entry found for an id. PutRecord and Unindex drop the remembered answer when
// a change could make it wrong. A miss is not remembered.
VTDataList* VTDBaseDoc::FindById(WORD id)
{
    RefreshKeys();
    if (auto known = m_firstById.find(id); known != m_firstById.end())
        return known->second;
    auto it = m_byId.find(id);
    VTDataList* first = FirstOf(it != m_byId.end() ? &it->second : nullptr, [](const Cached&) { return true; });
    if (first != nullptr)
        m_firstById[id] = first;
    return first;
}

// Finds the first patch with this id and name. Banks are passed over, and the full name is
// compared because the key is just a hash.
VTDataList* VTDBaseDoc::FindByIdName(WORD id, const std::string& name)
{
    RefreshKeys();
    auto it = m_byName.find(NameKey(name));
    if (it == m_byName.end())
        return nullptr;
    return FirstOf(&it->second, [id, &name](const Cached& c) { return !c.bank && c.key.id == id && c.key.name == name; });
}

VTDataList* VTDBaseDoc::FindByXtraIdName(DWORD parent, DWORD child, const std::string& name)
{
    RefreshKeys();
    auto it = m_byName.find(NameKey(name));
    if (it == m_byName.end())
        return nullptr;
    return FirstOf(&it->second, [parent, child, &name](const Cached& c) {
        return !c.bank && c.hasXtra && c.xParent == parent && c.xChild == child && c.key.name == name;
    });
}

// Tells whether a name is already taken. With a file, only entries of the same instrument id
// count; with null, entries of every instrument do. Banks count as well, unlike in FindByIdName.
bool VTDBaseDoc::VerifyName(const char* name, DataFile* file)
{
    RefreshKeys();
    if (name == nullptr)
        return false;
    auto it = m_byName.find(NameKey(name));
    if (it == m_byName.end())
        return false;
    const Synth* synth = GetSynth(file);
    const WORD id = synth != nullptr ? synth->m_instrumentId : WORD(0);
    for (VTDataList* entry : it->second) {
        const Cached& c = Record(entry);
        if (c.key.name == name && (file == nullptr || c.key.id == id))
            return true;
    }
    return false;
}

// ---- child patch names ---------------------------------------------------------------------------

namespace {

// Reading leaves an extension that holds only its head as it is: it has no child names.
char* ChildSlot(VTDataList* entry, int index, bool forWriting)
{
    const DataFile* file = entry != nullptr ? entry->m_pDataFile : nullptr;
    DFXtra* xtra = forWriting ? GetXtra(file) : PeekWholeXtra(file);
    if (xtra == nullptr || index < 0 || index >= kChildNames)
        return nullptr;
    // The names lie in two arrays: index 31 is the last of m_childNames, index 32 is the first of
    // m_childNamesMore and index 127 is its entry 95.
    return index < 32 ? xtra->m_childNames[index] : xtra->m_childNamesMore[index - 32];
}

}  // namespace

const char* VTDBaseDoc::GetChildPatchName(VTDataList* entry, int index)
{
    char* slot = ChildSlot(entry, index, false);
    if (slot == nullptr)
        return "";
    // Puts the terminator into the stored slot itself, so even a name that fills all 32 characters
    // can be read as text. The pointer leads into the entry's data and lasts as long as that does.
    slot[kChildName - 1] = 0;
    return slot;
}

void VTDBaseDoc::SetChildPatchName(VTDataList* entry, int index, const char* name)
{
    if (char* slot = ChildSlot(entry, index, true))
        CopyText(slot, kChildName, name);
}

void VTDBaseDoc::UpdateChildPatchNames(const char* oldName, const char* newName)
{
    if (oldName == nullptr || newName == nullptr)
        return;
    for (VTDataList* entry : m_entries) {
        if (GetSynth(entry->m_pDataFile) == nullptr || IsBankFile(entry->m_pDataFile) ||
            PeekWholeXtra(entry->m_pDataFile) == nullptr)
            continue;
        // The length test keeps out an old name of 32 or more characters, which could otherwise
        // match a stored name by its first part alone.
        for (int i = 0; i < kChildNames; ++i)
            if (std::strncmp(GetChildPatchName(entry, i), oldName, kChildName) == 0 &&
                std::strlen(oldName) < kChildName)
                SetChildPatchName(entry, i, newName);
    }
}

// ---- dirty state and closing -----------------------------------------------------------------

int VTDBaseDoc::GetDirty()
{
    if (m_dirty)
        return 1;
    for (VTDataList* entry : m_entries)
        if (entry->m_pChildDoc != nullptr && entry->m_pChildDoc->GetDirty()) {
            // A child's change is kept in the collection's own flag, so it still counts after that
            // child has been closed or cleared. Only ClearDirty resets it.
            m_dirty = 1;
            return 1;
        }
    return 0;
}

void VTDBaseDoc::ClearDirty()
{
    m_dirty = 0;
    // The children have to be cleared too, or the next GetDirty would set the flag again from one
    // of them.
    for (VTDataList* entry : m_entries)
        if (entry->m_pChildDoc != nullptr)
            entry->m_pChildDoc->ClearDirty();
}

int VTDBaseDoc::CanClose()
{
    // If the collection as a whole may close, the children are not asked. Otherwise the first
    // child that refuses decides.
    if (CanCloseVerified())
        return 1;
    for (VTDataList* entry : m_entries)
        if (entry->m_pChildDoc != nullptr && !entry->m_pChildDoc->CanClose())
            return 0;
    return 1;
}

// True means that something is still working and the collection must not close yet. Sets are asked
// through their document; banks through their editor, so a bank without an open editor counts as
// idle.
bool VTDBaseDoc::TestForBackgroundProcessing()
{
    for (VTDataList* entry : m_entries) {
        if (entry->m_pDataFile == nullptr) {
            if (entry->m_pChildDoc != nullptr && entry->m_pChildDoc->SendMessage(33191, 0, 0) != 0)
                return true;
            continue;
        }
        if (IsBankFile(entry->m_pDataFile) && entry->m_pEditorWnd != nullptr &&
            entry->m_pEditorWnd->SendMessage(33019, 0, 0) != 0) {
            ::MessageBox(CWnd::FromHandlePermanent(GetMainWndHandle()),
                         "Please wait until the Bank Editor\nhas finished background processing "
                         "then close.",
                         "Collection", MB_OK);
            return true;
        }
    }
    return false;
}

// ---- saving --------------------------------------------------------------------------------------

void VTDBaseDoc::SetFile(const char* folder, const char* name)
{
    CopyText(m_folder, sizeof m_folder, folder);
    CopyText(m_fileName, sizeof m_fileName, name);
}

int VTDBaseDoc::FileSaveWithResult()
{
    int result = 0;
    // The answer is the writer's: a failed write must not count as saved when closing.
    if (m_fileName[0] != 0 && std::strcmp(m_fileName, "New") != 0)
        result = FileSaveIt();
    else
        result = FileSaveAsWithResult();
    if (m_view != nullptr)
        m_view->FocusList();
    return result;
}

int VTDBaseDoc::FileSaveAsWithResult()
{
    if (m_view == nullptr)
        return 0;
    char start[512];
    char data[256] = {};
    basics->MainGetDataPath(data, sizeof data);
    std::snprintf(start, sizeof start, "%s/Collections", data);
    std::string path;
    if (!m_view->AskSavePath(start, m_fileName, &path)) {
        m_view->FocusList();
        return 0;
    }
    char folder[512] = {};
    char name[512] = {};
    GenSplitFileName(path.c_str(), folder, name);
    // The folder and cleaned name are stored before the write, because FileSaveIt takes both from
    // the document.
    RemoveInvalidFilenameChars(name);
    SetFile(folder, name);
    int result = FileSaveIt();
    m_view->DBaseSetTitle();
    return result;
}

// Offers the collection to the sequence first and writes the file only when that is not accepted.
// Returns 0 if the write failed, in which case the document stays dirty and the recent list is
// unchanged.
int VTDBaseDoc::FileSaveIt()
{
    if (FileSaveToSeq())
        return 1;
    IOSetPointer();
    VTDataList* first = DBaseBuildDataList();
    SetXtra(first);
    for (VTDataList* entry = first; entry != nullptr; entry = entry->m_pNext) {
        const bool bankOrSet = entry->m_pDataFile == nullptr || IsBankFile(entry->m_pDataFile);
        // Bank and set editors get this message before the write, so anything they do in answer to
        // it is included. Patch editors are not asked.
        if (bankOrSet && entry->m_pEditorWnd != nullptr)
            entry->m_pEditorWnd->SendMessage(254 + 32767, 1, 0);
    }
    int result = basics->DiskDataBaseWrite(1, m_folder, m_fileName, first, false);
    if (result != 0) {
        ClearDirty();
        basics->AddToMRU(m_folder, m_fileName);
    }
    ClearPointer();
    if (m_view != nullptr)
        m_view->FocusList();
    return result;
}

// Hands the chain to the owner window when the collection belongs to a sequence. A nonzero answer
// counts as saved; then the dirty flags are cleared and the open editors told. On false nothing
// has been cleared, and the caller writes the file.
bool VTDBaseDoc::FileSaveToSeq()
{
    if (m_ownerLink.m_sequence == 0 || m_view == nullptr || m_entries.empty())
        return false;
    Message record = m_ownerLink;
    record.m_code = 76;
    record.m_args[0] = DBaseBuildDataList();
    CWnd* owner = m_view->OwnerWnd();
    if (owner == nullptr ||
        owner->SendMessage(0x8000, 0, reinterpret_cast<LPARAM>(&record)) == 0)
        return false;
    ClearDirty();
    for (VTDataList* entry : m_entries)
        if (entry->m_pEditorWnd != nullptr)
            entry->m_pEditorWnd->SendMessage(33013, 0, 0);
    return true;
}

// The state of the editor pane is written into the first entry's extension, so it travels with the
// collection's data. Nothing is stored if the first entry is a set.
void VTDBaseDoc::SetXtra(VTDataList* first)
{
    if (first == nullptr || first->m_pDataFile == nullptr || basics->MainEnvironment(-1) != 0)
        return;
    Synth* synth = GetSynth(first->m_pDataFile);
    if (synth == nullptr)
        return;
    synth->m_lastReceiveTime = basics->GetTime32();
    if (DFXtra* xtra = GetXtraHead(first->m_pDataFile))
        xtra->m_createdByReader = m_editorPane;
}

// ---- storing -------------------------------------------------------------------------------------

bool VTDBaseDoc::ProgramType5()
{
    return basics->MainProgramType(-1) == 5;
}

void VTDBaseDoc::StampFile(DataFile* file)
{
    // The time is taken once, so the header and the extension carry the same value.
    const DWORD now = basics->GetTime32();
    if (Synth* synth = GetSynth(file))
        synth->m_lastReceiveTime = now;
    if (DFXtra* xtra = GetXtraHead(file))
        xtra->m_saveTime = now;
}

// Replaces the placeholder name New with the instrument's model, cut to the room there is. Any
// other name is kept.
void VTDBaseDoc::AutoMakeFileName(DataFile* file)
{
    const Synth* synth = GetSynth(file);
    if (file == nullptr || file->m_pFile == nullptr || synth == nullptr ||
        std::strcmp(file->m_pFile, "New") != 0 || file->m_fileLen == 0)
        return;
    std::memset(file->m_pFile, 0, file->m_fileLen);
    // The length was checked against 0 above, since subtracting one from it would wrap around. A
    // field of 8 bytes takes up to seven characters and the zero.
    size_t n = std::min<size_t>(file->m_fileLen - 1, sizeof synth->m_model);
    std::strncpy(file->m_pFile, synth->m_model, n);
    file->m_pFile[std::min<size_t>(n, std::strlen(synth->m_model))] = 0;
}

// Numbers a patch whose name is taken, in program type 5 only. Call it before the entry is added:
// afterwards VerifyName would find the patch itself, and the name index would hold the old name.
void VTDBaseDoc::AutoMakeUniqueFileName(DataFile* file)
{
    Synth* synth = GetSynth(file);
    if (!ProgramType5() || synth == nullptr)
        return;
    const std::string name = PatchName(file);
    if (!VerifyName(name.c_str(), file))
        return;
    const size_t room = synth->m_namesInNamePart ? 32 : synth->m_nameLength;
    std::string chosen;
    for (int number = 1;; ++number) {
        // The number ends the search once its digits no longer fit the name field.
        const std::string digits = std::to_string(number);
        if (room < digits.size())
            return;
        std::string candidate;
        // With room for 10, Warm Pad becomes Warm Pad 1 (8 + 1 + 1). The number 10 would need 11
        // characters, so the name is cut to six and becomes Warm P10.
        if (name.size() + 1 + digits.size() <= room)
            candidate = name + ' ' + digits;
        else if (name.size() >= digits.size())
            candidate = name.substr(0, name.size() - digits.size()) + digits;
        else
            candidate = digits;
        // The first check looked at one instrument only; a numbered name has to be free across the
        // whole collection.
        if (!VerifyName(candidate.c_str(), nullptr)) {
            chosen = candidate;
            break;
        }
    }
    // A name part needs 33 bytes, 32 characters and a zero. Without one, the name is written into
    // the patch data behind the header.
    if (file->m_pName != nullptr && file->m_nameLen >= 33) {
        std::memset(file->m_pName, 0, 33);
        std::memcpy(file->m_pName, chosen.data(), std::min<size_t>(chosen.size(), 32));
    } else if (file->m_pBody != nullptr && file->m_bodyLen > synth->m_headerSize) {
        BankWriteString(synth, file->m_pBody + synth->m_headerSize,
                        static_cast<int>(file->m_bodyLen - synth->m_headerSize), chosen.c_str(),
                        static_cast<int>(synth->m_nameLength), SinglePatchOffset(synth),
                        synth->m_nameOffset, synth->m_nameEncoding);
    }
}

// Adds a data file or, when file is null, a set. The document takes over what it is given. The
// file name is settled before the row is added, because the row shows it.
VTDataList* VTDBaseDoc::DBaseAddDataFile(DataFile* file, VTDoc* set)
{
    auto* entry = new VTDataList;
    entry->m_pDataFile = file;
    entry->m_pChildDoc = file == nullptr ? set : nullptr;
    m_dirty = 1;
    if (file != nullptr) {
        AutoMakeFileName(file);
        StampFile(file);
        if (m_view != nullptr) {
            const Synth* synth = GetSynth(file);
            m_view->AddRow(file->m_pFile != nullptr ? file->m_pFile : "",
                           synth != nullptr ? synth->m_instrumentKind : 0, entry);
            m_view->NotifyDBaseChange();
        }
    } else if (m_view != nullptr) {
        m_view->AddRow("Set", 0, entry);
    }
    Add(entry);
    // The selection change is reported only after Add, so whoever handles it finds the entry in
    // the document and its indexes.
    if (m_view != nullptr)
        m_view->ListBoxSelChange();
    return entry;
}

// Stores what a message carries: new data in argument 0, the data to update in argument 1, a set
// in argument 2. An argument set to null has been taken over or freed here and must not be used by
// the sender. Returns 1 when something was stored; on 0 the sender must look at argument 0 to see
// whether the data is still its own.
int VTDBaseDoc::KLMoveTo(Message* record, int)
{
    auto* incoming = static_cast<DataFile*>(record->m_args[0]);
    // 1. An update of an entry's own data in place.
    if (auto* target = static_cast<DataFile*>(record->m_args[1]); target != nullptr && incoming != nullptr) {
        VTDataList* entry = FindEntry(target);
        const Synth* to = GetSynth(target);
        const Synth* from = GetSynth(incoming);
        // Data of another length cannot be copied over in place; it goes on to the steps below as
        // if no target had been given.
        if (entry != nullptr && to != nullptr && from != nullptr && to->m_dataLength == from->m_dataLength) {
            if (GetXtra(target) != nullptr && GetXtra(incoming) != nullptr)
                std::memcpy(GetXtra(target), GetXtra(incoming), sizeof(DFXtra));
            // The header's length is not trusted beyond the two buffers: with 4096 in the header
            // and bodies of 4096 and 4000, 4000 bytes are copied.
            const DWORD length = std::min({to->m_dataLength, target->m_bodyLen, incoming->m_bodyLen});
            if (length > 0 && target->m_pBody != nullptr && incoming->m_pBody != nullptr)
                std::memcpy(target->m_pBody, incoming->m_pBody, length);
            if (target->m_pComm != nullptr && incoming->m_pComm != nullptr && incoming->m_commLen > 0 &&
                OwnPart(target->m_pComm, target->m_commLen) != nullptr) {
                const size_t n = std::min<size_t>(incoming->m_commLen - 1, target->m_commLen - 1);
                std::strncpy(target->m_pComm, incoming->m_pComm, n);
                target->m_pComm[n] = 0;
            }
            if (target->m_pFind != nullptr && incoming->m_pFind != nullptr)
                std::memcpy(target->m_pFind, incoming->m_pFind, std::min(target->m_findLen, incoming->m_findLen));
            if (target->m_pName != nullptr && incoming->m_pName != nullptr)
                std::memcpy(target->m_pName, incoming->m_pName, std::min(target->m_nameLen, incoming->m_nameLen));
            StampFile(target);
            const bool linked = target->m_linkFlag != 0;
            if (linked)
                entry->m_linkChanged = 1;
            m_dirty = 1;
            FreeDataFile(incoming);
            record->m_args[0] = nullptr;
            // The name, tags and ids may just have been overwritten, so the entry is filed again.
            // Its pointer and data file stay the same, which keeps open editors and the row
            // attached.
            EntryChanged(entry);
            if (m_view != nullptr)
                m_view->InvalidateList(false);
            // The data belongs to a linked file, so the owner is told which folder and file it
            // came from.
            if (linked && m_view != nullptr && m_view->OwnerWnd() != nullptr) {
                Message note = m_ownerLink;
                note.m_code = 48;
                note.m_args[0] = target;
                note.m_args[1] = target->m_linkDir;
                note.m_args[2] = target->m_linkFile;
                m_view->OwnerWnd()->SendMessage(0x8000, 0, reinterpret_cast<LPARAM>(&note));
            }
            return 1;
        }
    }
    // 2. A whole set.
    if ((record->m_option & 1) != 0 && record->m_args[2] != nullptr) {
        auto* doc = static_cast<VTDoc*>(record->m_args[2]);
        record->m_args[2] = nullptr;
        // A document of another type is deleted, as the message has already given it up.
        if (doc->GetDocType() != kDocTypeSet) {
            delete doc;
            return 0;
        }
        auto* entry = new VTDataList;
        entry->m_pChildDoc = doc;
        Add(entry);
        if (m_view != nullptr) {
            m_view->AddRow("Set", 0, entry);
            m_view->NotifyDBaseChange();
            m_view->ListBoxSelChange();
        }
        m_dirty = 1;
        record->m_args[0] = nullptr;
        return 1;
    }
    if (incoming == nullptr)
        return 0;
    Synth* synth = GetSynth(incoming);
    // 3. A duplicate by its origin patch id.
    if (const DFXtra* xtra = GetXtraHead(incoming); xtra != nullptr && xtra->m_parent != 0 && xtra->m_parent != 65535) {
        // The same patch is already here, so the incoming copy is freed. This returns 0 with
        // argument 0 cleared, unlike CANCEL below, which leaves the data with the sender.
        if (FindByXtraIdName(xtra->m_parent, xtra->m_child, PatchName(incoming)) != nullptr) {
            FreeDataFile(incoming);
            record->m_args[0] = nullptr;
            return 0;
        }
    }
    // 4. An entry of the same name.
    if (m_storeMode != 0 && synth != nullptr) {
        const std::string name = PatchName(incoming);
        if (VTDataList* same = FindByIdName(synth->m_instrumentId, name)) {
            int answer = IDYES;
            if (m_storeMode == 2) {
                char text[600];
                std::snprintf(text, sizeof text,
                              "A %s named %s already exists in your collection.\nHow should the "
                              "program proceed?\n\nClick YES to overwrite.\nClick NO add as "
                              "numbered name\nClick CANCEL to not store.",
                              synth->m_model, name.c_str());
                answer = ::MessageBox(nullptr, text, "File already exists in the Collection",
                                      MB_YESCANCELNO);
            }
            if (answer == IDCANCEL)
                return 0;
            if (answer == IDYES) {
                // The editor open on the old data works on the document that goes with them.
                CloseEditorOf(same);
                if (same->m_pChildDoc != nullptr) {
                    // The child document owns the old data: it goes with it.
                    delete same->m_pChildDoc;
                    same->m_pChildDoc = nullptr;
                } else {
                    FreeDataFile(same->m_pDataFile);
                }
                // The entry itself is kept, so its position and its row in the list remain.
                same->m_pDataFile = incoming;
                StampFile(incoming);
                // The old data is already freed. This still works because Unindex takes the old
                // keys from the record.
                EntryChanged(same);
                record->m_args[0] = nullptr;
                m_dirty = 1;
                // An editor pane on the entry shows the stored data.
                if (m_view != nullptr)
                    m_view->ListBoxSelChange();
                return 1;
            }
        }
    }
    // 5. A new entry.
    auto* entry = new VTDataList;
    entry->m_pDataFile = incoming;
    StampFile(incoming);
    // The order matters: the name has to be final before Add files the entry under it, and the
    // file name before the row shows it.
    AutoMakeUniqueFileName(incoming);
    AutoMakeFileName(incoming);
    Add(entry);
    if (m_view != nullptr) {
        m_view->AddRow(incoming->m_pFile != nullptr ? incoming->m_pFile : "",
                       synth != nullptr ? synth->m_instrumentKind : 0, entry);
        m_view->NotifyDBaseChange();
        m_view->ListBoxSelChange();
    }
    record->m_args[0] = nullptr;
    m_dirty = 1;
    if (ProgramType5() && strcasecmp(m_fileName, "Default.KLC") == 0) {
        // The default collection is saved after each new entry. Within a batch this is only noted,
        // and EndStoreBatch saves once at the end.
        if (m_batchDepth > 0)
            m_batchStored = true;
        else
            FileSave();
    }
    return 1;
}

void VTDBaseDoc::EndStoreBatch()
{
    // Batches can be nested: at depth 2 the first call only counts down, and the second saves if
    // something was stored. A call without an open batch does nothing.
    if (m_batchDepth > 0 && --m_batchDepth == 0 && m_batchStored) {
        m_batchStored = false;
        FileSave();
    }
}
