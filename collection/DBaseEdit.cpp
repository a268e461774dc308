// Editing the collection: the process-wide cut list, cut, copy, paste, delete and shift, loading,
// linking and saving entries, sorting, finding by tag, imports and the parent/child copy.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <unistd.h>

#include "collection/CutList.h"
#include "collection/VTDBaseDoc.h"
#include "core/DataFile.h"
#include "core/SmallServices.h"
#include "core/disk/CollectionFiles.h"
#include "core/disk/DiskAccess.h"
#include "core/disk/VTDataList.h"
#include "hostshim/Arrays.h"
#include "hostshim/CString.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Wnd.h"
#include "sets/GrpModule.h"
#include "sets/VTGrpDoc.h"
#include "studio/VTStudioDoc.h"
#include "sets/MoveInfo.h"
#include "sets/TVTGrpWindow.h"

namespace {

// Holds bare pointers to entries it owns. Taking one out without freeing it or handing it on loses
// the entry and its data.
CPtrArray g_cutList;

// Ignores case. The name must be longer than the tail, which keeps the pointer inside the name and
// means that a file called just ".KLS" doesn't match.
bool EndsWith(const char* name, const char* tail)
{
    const size_t n = std::strlen(name);
    const size_t t = std::strlen(tail);
    return n > t && strcasecmp(name + n - t, tail) == 0;
}

// A text part of at most 255 characters, terminated.
void CopyLink(char* out, const char* text)
{
    std::snprintf(out, 256, "%s", text);
}

}  // namespace

// ---- the cut list ----------------------------------------------------------------------------

CPtrArray& CutList()
{
    return g_cutList;
}

// Takes over the whole chain, and a null chain does nothing. Where an entry has both a child
// document and a data file, only the document is deleted; freeing the file as well would free it
// twice.
void DBaseFreeData(VTDataList* chain)
{
    while (chain != nullptr) {
        // Read before the entry is deleted, as the link is gone afterwards.
        VTDataList* next = chain->m_pNext;
        if (chain->m_pDataFile == nullptr && chain->m_pChildDoc != nullptr)
            delete chain->m_pChildDoc;
        else if (chain->m_pChildDoc != nullptr)
            delete chain->m_pChildDoc;  // it owns the data file
        else
            FreeDataFile(chain->m_pDataFile);
        delete chain;
        chain = next;
    }
}

void DBaseFreeCutDataList()
{
    for (int i = 0; i < g_cutList.GetSize(); ++i) {
        auto* entry = static_cast<VTDataList*>(g_cutList.GetAt(i));
        // Each entry is cut loose first, because DBaseFreeData follows m_pNext and could otherwise
        // free an entry that another place of the list still holds.
        entry->m_pNext = nullptr;
        DBaseFreeData(entry);
    }
    g_cutList.RemoveAll();
}

// The entries pass to the cut list, while the array itself stays the caller's. The old entries are
// freed first, so none of them may be among the new ones. A null array just empties the list.
void SetDBaseClipboard(CPtrArray* entries)
{
    DBaseFreeCutDataList();
    for (int i = 0; entries != nullptr && i < entries->GetSize(); ++i)
        g_cutList.Add(entries->GetAt(i));
}

// ---- cut, copy, paste, delete, shift -----------------------------------------------------------

void VTDBaseDoc::AddRowFor(VTDataList* entry)
{
    if (m_view == nullptr)
        return;
    // An entry without a data file gets the fixed text "Set"; a data file without a synth gets
    // kind 0.
    const Synth* synth = GetSynth(entry->m_pDataFile);
    if (entry->m_pDataFile != nullptr)
        m_view->AddRow(entry->m_pDataFile->m_pFile != nullptr ? entry->m_pDataFile->m_pFile : "",
                       synth != nullptr ? synth->m_instrumentKind : 0, entry);
    else
        m_view->AddRow("Set", 0, entry);
}

// Rebuilds the rows in the order of m_entries, after that order or its content has changed. It
// uses m_view without a test, so callers check it first.
void VTDBaseDoc::RefillRows()
{
    m_view->ClearRows();
    for (VTDataList* entry : m_entries)
        AddRowFor(entry);
}

// Takes the selected entries out of the collection. Mode 2 moves them to the cut list, which then
// owns them; any other mode frees them.
void VTDBaseDoc::DBaseRemoveSelDataFile(int mode)
{
    // The selection is gathered first, so that the loop which removes entries doesn't walk
    // m_entries while they are being taken out of it.
    std::vector<VTDataList*> selected;
    for (VTDataList* entry : m_entries)
        if (entry->m_selected)
            selected.push_back(entry);
    // From the last selected to the first: the cut list holds them in reverse order.
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
        VTDataList* entry = *it;
        // The editor is closed while the entry is still in the collection and alive; once freed,
        // there would be nothing left for it to show.
        CloseEditorOf(entry);
        RemoveDataList(entry);
        entry->m_selected = 0;
        if (mode == 2) {
            // The cut list holds single entries, so no link to a former neighbour may go along.
            entry->m_pNext = nullptr;
            g_cutList.Add(entry);
        } else {
            FreeEntry(entry);
        }
        if (m_view != nullptr)
            m_view->ListBoxSelChange();
    }
    if (m_view != nullptr) {
        RefillRows();
        m_view->DBaseSetTitle();
    }
}

// Emptying the cut list comes first, because the removal only appends to it. The selection is
// tested before the removal too: afterwards the selected entries are gone and m_dirty would stay
// unset.
void VTDBaseDoc::Cut()
{
    DBaseFreeCutDataList();
    if (std::any_of(m_entries.begin(), m_entries.end(), [](VTDataList* e) { return e->m_selected != 0; }))
        m_dirty = 1;
    DBaseRemoveSelDataFile(2);
    if (m_view != nullptr)
        m_view->FocusList();
}

// Makes a set of this collection from another one, or returns null. The parent and owner are set
// before CopyFrom runs, and a copy that fails halfway is deleted here. The cast is unchecked, so
// the given document must be a VTGrpDoc.
VTGrpDoc* VTDBaseDoc::CopySet(VTDoc* set, bool createDocuments)
{
    VTGrpDoc* copy = CreateVTGrpDoc(basics->GetMDIFrame(), basics);
    if (copy == nullptr)
        return nullptr;
    copy->SetParentDoc(this);
    copy->SetOwnerDoc(this);
    if (!copy->CopyFrom(static_cast<VTGrpDoc*>(set), createDocuments)) {
        delete copy;
        return nullptr;
    }
    return copy;
}

// Duplicates an entry with its content; the caller owns the result. A data file takes precedence
// over a child document. Selection, link and editor window aren't carried over. If the content
// can't be duplicated the result is null, never an empty entry.
VTDataList* VTDBaseDoc::CopyEntry(VTDataList* entry, bool createDocuments)
{
    auto* copy = new VTDataList;
    if (entry->m_pDataFile != nullptr)
        copy->m_pDataFile = AllocDataDup(entry->m_pDataFile);
    else if (entry->m_pChildDoc != nullptr)
        copy->m_pChildDoc = CopySet(entry->m_pChildDoc, createDocuments);
    if (copy->m_pDataFile == nullptr && copy->m_pChildDoc == nullptr) {
        delete copy;
        return nullptr;
    }
    return copy;
}

// The cut list gets duplicates, made without their documents, so later changes to the collection
// don't reach them. Walking backwards gives the same reversed order that Cut leaves, so Paste
// treats both alike. An entry that can't be copied is left out.
void VTDBaseDoc::Copy()
{
    DBaseFreeCutDataList();
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it)
        if ((*it)->m_selected)
            if (VTDataList* copy = CopyEntry(*it, false))
                g_cutList.Add(copy);
    if (m_view != nullptr) {
        m_view->ListBoxSelChange();
        m_view->FocusList();
    }
}

// Adds fresh duplicates and leaves the cut list as it is, so the same content can be pasted again,
// also into another collection. Here sets are copied with their documents. The first entry that
// can't be copied ends the paste; those added before it stay.
void VTDBaseDoc::Paste()
{
    for (int i = 0; i < g_cutList.GetSize(); ++i) {
        VTDataList* entry = CopyEntry(static_cast<VTDataList*>(g_cutList.GetAt(i)), true);
        if (entry == nullptr)
            break;
        Add(entry);
        AddRowFor(entry);
        m_dirty = 1;
    }
    if (m_view != nullptr) {
        m_view->ListBoxSelChange();
        m_view->FocusList();
    }
}

// Deletes the selected entries for good, past the cut list, and only for the answer IDYES.
void VTDBaseDoc::doClear(int answer)
{
    if (answer != IDYES)
        return;
    if (std::any_of(m_entries.begin(), m_entries.end(), [](VTDataList* e) { return e->m_selected != 0; }))
        m_dirty = 1;
    DBaseRemoveSelDataFile(1);
    if (m_view != nullptr)
        m_view->FocusList();
    // In this program type the collection named Default.KLC, in any case, is written at once, so a
    // deletion there reaches the disk without a separate save.
    if (ProgramType5() && strcasecmp(m_fileName, "Default.KLC") == 0)
        FileSave();
}

void VTDBaseDoc::Shift(int step)
{
    // Counts the selected entries and keeps the index of the last one. With none selected, the
    // count of 0 ends the method below.
    int selected = -1;
    int count = 0;
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i]->m_selected) {
            selected = static_cast<int>(i);
            ++count;
        }
    // Nothing moves at the ends: with 5 entries, index 4 and step 1 give 5, which is out of range.
    // The same test turns away a selection of several entries.
    const int to = selected + step;
    if (count != 1 || to < 0 || to >= static_cast<int>(m_entries.size()))
        return;
    // The two entries trade places. With a step beyond 1 or -1 the entries between them stay where
    // they are.
    std::swap(m_entries[static_cast<size_t>(selected)], m_entries[static_cast<size_t>(to)]);
    // Both the cached positions and the first entry for each id depend on the order, so they are
    // dropped whenever it changes.
    m_posValid = false;
    m_firstById.clear();
    if (m_view != nullptr) {
        RefillRows();
        m_view->NotifyDBaseChange();
    }
    m_dirty = 1;
}

// ---- sorting and finding by tag ----------------------------------------------------------------

void VTDBaseDoc::DBaseSort(int key)
{
    // Whole entries move (their child documents, windows and flags with them) and sets keep
    // their places; equal keys keep the collection's order.
    struct Item {
        // Only one of text and number is filled, depending on the key. The other stays at its
        // default and isn't compared.
        std::string text;
        int64_t number;
        VTDataList* entry;
    };
    std::vector<Item> items;
    // The indexes held by data files before the sort. The sorted files go back into just these
    // places. With file B, set S and file A the places are 0 and 2, and the result is A, S, B.
    std::vector<size_t> places;
    items.reserve(m_entries.size());
    for (size_t i = 0; i < m_entries.size(); ++i) {
        DataFile* file = m_entries[i]->m_pDataFile;
        if (file == nullptr)
            continue;
        places.push_back(i);
        const Synth* s = GetSynth(file);
        Item item{{}, 0, m_entries[i]};
        switch (key) {
        case 0: item.text = GetUnitMake(file); break;
        // The model field may be full and without a NUL, so its length is bounded. A file without
        // a synth counts as an empty text, or as 0 for the numeric keys, and so comes ahead of
        // larger values.
        case 1: item.text = s != nullptr ? std::string(s->m_model, strnlen(s->m_model, sizeof s->m_model)) : ""; break;
        case 2: item.number = s != nullptr ? static_cast<int32_t>(s->m_dataLength) : 0; break;
        case 3: item.number = s != nullptr ? s->m_lastReceiveTime : 0; break;
        default: item.text = file->m_pFile != nullptr ? file->m_pFile : ""; break;
        }
        items.push_back(std::move(item));
    }
    const bool byNumber = key == 2 || key == 3;
    // Texts are compared byte by byte, so capitals come before small letters: "Zed" stands before
    // "alpha".
    std::stable_sort(items.begin(), items.end(), [byNumber](const Item& a, const Item& b) {
        return byNumber ? a.number < b.number : a.text < b.text;
    });
    for (size_t i = 0; i < items.size(); ++i)
        m_entries[places[i]] = items[i].entry;
    m_posValid = false;
    m_firstById.clear();
    if (m_view != nullptr) {
        RefillRows();
        m_view->NotifyDBaseChange();
        m_view->ListBoxSelChange();
    }
}

void VTDBaseDoc::FindByTag(DBaseFindRecord* record)
{
    if (record == nullptr || record->instrument == nullptr)
        return;
    // The indexes searched below must match the current entries, so the keys are brought up to
    // date first.
    RefreshKeys();
    const std::string_view type(record->instrument);
    std::vector<VTDataList*> found;
    // Slot 8 asks for every entry of the type and ignores the tag. Slots 0 to 7 want the tag in
    // that one slot, and any other number accepts it wherever the index found it.
    if (record->slot == 8) {
        if (auto it = m_byType.find(type); it != m_byType.end())
            found.assign(it->second.begin(), it->second.end());
    } else {
        // The view points into the record's own text, which must stay in place during the search.
        // It is cut to 15 characters, so without the length test below a longer tag would match
        // entries that hold only its beginning.
        const std::string_view tag(record->tag != nullptr ? record->tag : "", record->tag != nullptr ? strnlen(record->tag, 15) : 0);
        // A tag of 16 characters or more matches no slot: a slot holds 15.
        const bool tooLong = record->tag != nullptr && std::strlen(record->tag) > 15;
        if (auto it = m_byTypeTag.find(DBaseTypeTagView{type, tag}); it != m_byTypeTag.end() && !tooLong)
            for (VTDataList* entry : it->second)
                if (record->slot < 0 || record->slot > 7 ||
                    Record(entry).Tag(record->slot) == tag)
                    found.push_back(entry);
    }
    // Results are given in collection order, whatever order the index holds them in; the positions
    // must be current before they are compared.
    RefreshPositions();
    std::sort(found.begin(), found.end(), [this](VTDataList* a, VTDataList* b) { return Record(a).pos < Record(b).pos; });
    // Either output array may be null. When both are given they run in parallel, name i belonging
    // to entry i. The entries remain the collection's and mustn't be freed by the caller.
    for (VTDataList* entry : found) {
        if (record->names != nullptr)
            record->names->Add(CString(Record(entry).key.name.c_str()));
        if (record->entries != nullptr)
            record->entries->Add(entry);
    }
}

// ---- loading, linking and saving entries -------------------------------------------------------

bool VTDBaseDoc::DiskLoadOrLink(bool link, const char* path)
{
    if (path == nullptr || path[0] == 0)
        return false;
    char folder[1024] = {};
    char name[1024] = {};
    GenSplitFileName(path, folder, name);
    if (link && (EndsWith(name, ".KLS") || EndsWith(name, ".syx") || EndsWith(name, ".L6T"))) {
        // Dropped set and SysEx files are loaded, not linked.
        link = false;
    }
    bool added = false;
    // Set files are read as a chain of entries that becomes one set. AddSetUsingDataList takes
    // over the chain, also when it fails, so it isn't freed here.
    if (EndsWith(name, ".KLS") || EndsWith(name, ".KLG")) {
        VTDataList* chain = nullptr;
        if (!basics->DiskDataBaseRead(6, folder, name, &chain))
            return false;
        added = AddSetUsingDataList(chain) != nullptr;
    } else {
        DataFile* file = nullptr;
        // EndsWith ignores case, so this also takes names in ".syx"; the link request for them has
        // already been dropped above.
        if (EndsWith(name, ".SYX")) {
            file = CreateMidiXFile(folder, name);
            if (file == nullptr)
                return false;
        } else {
            file = AllocDataFile();
            if (file == nullptr)
                return false;
            IOSetPointer();
            char match[32] = {};
            // The program's own data files, as every window writes them (a member form).
            const int read = basics->DiskRead(1, name, folder, match, file, 0);
            // Called before the result is looked at, so that a failed read ends the IOSetPointer
            // state too.
            ClearPointer();
            if (!read) {
                FreeDataFile(file);
                return false;
            }
            // A collection whose owner link has a sequence takes no banks and makes no links; a
            // link request there loads the file in the ordinary way.
            const bool hosted = m_ownerLink.m_sequence != 0;
            if (hosted && IsBankFile(file)) {
                ::MessageBox(nullptr, "Banks can't be added to this Collection", "Collection", MB_OK);
                FreeDataFile(file);
                return false;
            }
            if (link && !hosted) {
                // The flag is set only after the read, so the entry holds the data in memory as
                // well as the folder and name it came from.
                file->m_linkFlag = 1;
                CopyLink(file->m_linkDir, folder);
                CopyLink(file->m_linkFile, name);
            }
        }
        // The name is made unique before the file joins the collection, so that the file's own
        // name isn't among those it is compared with.
        AutoMakeUniqueFileName(file);
        DBaseAddDataFile(file, nullptr);
        added = true;
    }
    m_dirty = 1;
    if (m_view != nullptr)
        m_view->FocusList();
    return added;
}

// Writes the first selected entry to the path; further selected ones are ignored. With link set,
// the entry then becomes a link to the file just written. The result tells whether a data file was
// written.
bool VTDBaseDoc::DiskSaveOrLink(bool link, const char* path)
{
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [](VTDataList* e) { return e->m_selected != 0; });
    if (it == m_entries.end())
        return false;
    VTDataList* entry = *it;
    // A set saves itself under a new name; it asks for the name.
    if (entry->m_pDataFile == nullptr) {
        // The given path plays no part for a set. The result is false even when the set has saved
        // itself, so a caller can't read it as a failure.
        if (entry->m_pChildDoc != nullptr)
            entry->m_pChildDoc->SaveAs();
        return false;
    }
    if (path == nullptr)
        return false;
    DataFile* file = entry->m_pDataFile;
    char folder[1024] = {};
    char name[1024] = {};
    GenSplitFileName(path, folder, name);
    // The cleaned name is used both for writing and for the link, so the link points to the file
    // that really exists.
    RemoveInvalidFilenameChars(name);
    IOSetPointer();
    // The flag is put back right after the write, so an entry that was a link before a failed or
    // plain save is still one.
    const WORD linkFlag = file->m_linkFlag;
    file->m_linkFlag = 0;  // the full data goes to the file
    // As every window writes a data file, so that each of them (and DiskLoadOrLink) reads it.
    const int written = basics->DiskWrite(1, folder, name, file, 0);
    file->m_linkFlag = linkFlag;
    // Only a file that was written can stand for the entry.
    if (written && link) {
        file->m_linkFlag = 1;
        CopyLink(file->m_linkDir, folder);
        CopyLink(file->m_linkFile, name);
        // An editor still open on the entry is sent message 204 and then deleted. Clearing the
        // pointer keeps later code from reaching a window that is gone.
        if (entry->m_pEditorWnd != nullptr) {
            entry->m_pEditorWnd->SendMessage(204, 0, 0);
            delete entry->m_pEditorWnd;
            entry->m_pEditorWnd = nullptr;
        }
        if (m_view != nullptr)
            m_view->InvalidateList(false);
    }
    ClearPointer();
    if (m_view != nullptr)
        m_view->FocusList();
    return written != 0;
}

// Turns every linked entry into an ordinary one, selected or not. No file is read: the entry keeps
// the data it already holds and only forgets the folder and name. Data files inside sets aren't
// touched.
void VTDBaseDoc::ResolveLinks()
{
    for (VTDataList* entry : m_entries) {
        DataFile* file = entry->m_pDataFile;
        if (file == nullptr || file->m_linkFlag == 0)
            continue;
        file->m_linkFlag = 0;
        std::memset(file->m_linkDir, 0, sizeof file->m_linkDir);
        std::memset(file->m_linkFile, 0, sizeof file->m_linkFile);
    }
    m_dirty = 1;
    if (m_view != nullptr) {
        m_view->InvalidateList(true);
        m_view->FocusList();
    }
}

// True when ResolveLinks would find at least one link to clear. It looks at the same entries, so
// links inside sets don't count.
bool VTDBaseDoc::IsResolvable()
{
    return std::any_of(m_entries.begin(), m_entries.end(), [](VTDataList* e) {
        return e->m_pDataFile != nullptr && e->m_pDataFile->m_linkFlag != 0;
    });
}

// ---- sets --------------------------------------------------------------------------------------

VTDataList* VTDBaseDoc::AddSetUsingDataList(VTDataList* chain)
{
    // The chain belongs to this method from the call on. Without a set to take it, it is freed
    // here, and the caller must not use it after a null result.
    VTGrpDoc* set = CreateVTGrpDoc(basics->GetMDIFrame(), basics);
    if (set == nullptr) {
        DBaseFreeData(chain);
        return nullptr;
    }
    set->SetParentDoc(this);
    set->SetOwnerDoc(this);
    // From here the set holds the chain. If its child documents can't be created, only the set is
    // deleted, as freeing the chain too would free the same entries twice.
    set->Add(chain);
    if (!set->CreateChildDocs()) {
        delete set;
        return nullptr;
    }
    return DBaseAddDataFile(nullptr, set);
}

// Wraps each data file in an entry and makes one set of them, in array order. The files pass to
// the set; the array stays the caller's.
VTDataList* VTDBaseDoc::AddSetUsingArray(CPtrArray* files)
{
    VTDataList* chain = nullptr;
    // Points to the link that the next entry goes into: first the chain's head, then the m_pNext
    // of the entry just added. The first entry thus needs no case of its own.
    VTDataList** tail = &chain;
    for (int i = 0; files != nullptr && i < files->GetSize(); ++i) {
        *tail = new VTDataList;
        (*tail)->m_pDataFile = static_cast<DataFile*>(files->GetAt(i));
        tail = &(*tail)->m_pNext;
    }
    return AddSetUsingDataList(chain);
}

// Adds a finished set as a new entry, which then owns it. The set must not be null, and its parent
// and owner should already be this collection, since they aren't set here.
void VTDBaseDoc::AddGroupToDBase(VTGrpDoc* set)
{
    auto* entry = new VTDataList;
    entry->m_pChildDoc = set;
    Add(entry);
    AddRowFor(entry);
    if (m_view != nullptr)
        m_view->ListBoxSelChange();
    m_dirty = 1;
}

// ---- imports -----------------------------------------------------------------------------------

namespace {

// Deletes the imported file when the import ends, but only a file of the program's own
// temporary folder: any other path is the user's, maybe the only copy.
class DeleteFileOnExit {
public:
    // A null path becomes an empty one. That resolves to no file, so nothing is deleted.
    explicit DeleteFileOnExit(const char* path) : m_path(path != nullptr ? path : "") {}
    // Runs on each way out of the import, so a temporary file goes away also when reading it
    // failed.
    ~DeleteFileOnExit()
    {
        if (InsideTemporaryFolder(m_path))
            unlink(m_path.c_str());
    }
    static bool InsideTemporaryFolder(const std::string& path)
    {
        // An unset or empty TMPDIR means /tmp. The folder is resolved like the file below, as a
        // temporary folder that is itself a symbolic link would otherwise never match.
        const char* tmp = std::getenv("TMPDIR");
        std::string folder = tmp != nullptr && tmp[0] != 0 ? tmp : "/tmp";
        char real[4096];
        if (realpath(folder.c_str(), real) != nullptr)
            folder = real;
        // Resolving removes ".." and symbolic links before the comparison: /tmp/../home/a.klx
        // becomes /home/a.klx and is kept. A file that doesn't exist gives null and counts as
        // outside.
        char* file = realpath(path.c_str(), nullptr);
        if (file == nullptr)
            return false;
        const std::string resolved(file);
        std::free(file);
        // The closing slash makes the comparison stop at a folder's name: /tmpfiles/a doesn't
        // begin with "/tmp/", though it does begin with "/tmp".
        if (!folder.empty() && folder.back() != '/')
            folder += '/';
        return resolved.compare(0, folder.size(), folder) == 0;
    }

private:
    std::string m_path;
};

// The name for messages to the user: the instrument name in the file's extension, or make and
// model from the synth when that is missing. With neither it is empty. The fields are bounded
// because they may lack a NUL.
std::string InstrumentLabel(const DataFile* file)
{
    const DFXtra* xtra = GetXtraHead(file);
    if (xtra != nullptr && xtra->m_instrumentName[0] != 0)
        return std::string(xtra->m_instrumentName, strnlen(xtra->m_instrumentName, sizeof xtra->m_instrumentName));
    const Synth* synth = GetSynth(file);
    if (synth == nullptr)
        return {};
    return std::string(synth->m_make, strnlen(synth->m_make, sizeof synth->m_make)) + " " +
           std::string(synth->m_model, strnlen(synth->m_model, sizeof synth->m_model));
}

}  // namespace

// Reads one data file and builds a whole set around it, provided that the studio knows its
// instrument.
void VTDBaseDoc::ImportKLXFile(const char* path)
{
    DeleteFileOnExit guard(path);
    if (path == nullptr)
        return;
    char folder[1024] = {};
    char name[1024] = {};
    GenSplitFileName(path, folder, name);
    DataFile* file = AllocDataFile();
    if (file == nullptr)
        return;
    char match[32] = {};
    if (!basics->DiskRead(1, name, folder, match, file, 0)) {
        FreeDataFile(file);
        return;
    }
    // CreateSetWithDF takes over the file whether it succeeds or not, so it isn't freed on this
    // path.
    if (StudioDoc.UpdateInstrumentName(file)) {
        CreateSetWithDF(file);
        return;
    }
    // The text is put together before the file is freed, because InstrumentLabel reads from it.
    const std::string text = "There is no instrument module installed for the SysEx data.\nPlease install a module for " +
                             InstrumentLabel(file) + " and retry.";
    FreeDataFile(file);
    ::MessageBox(nullptr, text.c_str(), "Tonevault", MB_OK);
}

// Asks the studio for a new set of the file's instrument and puts the file in place of the
// matching member. It owns the file from the call on: the file ends up in the set or is freed
// here.
bool VTDBaseDoc::CreateSetWithDF(DataFile* file)
{
    CPtrArray fresh;
    const DFXtra* xtra = GetXtraHead(file);
    if (xtra == nullptr || !StudioDoc.CreateNewSetInArray(fresh, xtra->m_instrumentName)) {
        FreeDataFile(file);
        // The array may be partly filled when the creation fails, and it doesn't free what it
        // points to, so its files are freed one by one.
        for (int i = 0; i < fresh.GetSize(); ++i)
            FreeDataFile(static_cast<DataFile*>(fresh.GetAt(i)));
        ::MessageBox(nullptr, "Failed to create a new Set for the SysEx data", "Tonevault", MB_OK);
        return false;
    }
    bool replaced = false;
    for (int i = 0; i < fresh.GetSize() && !replaced; ++i) {
        auto* candidate = static_cast<DataFile*>(fresh.GetAt(i));
        // A member matches by instrument id, and only the first match is replaced. Its own data is
        // freed before the imported file takes the place, so the set keeps its order. Without a
        // match the file is added at the end.
        if (GetSynth(candidate) != nullptr && GetSynth(file) != nullptr &&
            GetSynth(candidate)->m_instrumentId == GetSynth(file)->m_instrumentId) {
            FreeDataFile(candidate);
            fresh.SetAt(i, file);
            replaced = true;
        }
    }
    if (!replaced)
        fresh.Add(file);
    AddSetUsingArray(&fresh);
    m_dirty = 1;
    return true;
}

// Reads a bundle of data files, which must all be of one instrument, and adds them as one set. On
// each failure after the read the whole chain is freed, so a bundle is imported entirely or not at
// all.
void VTDBaseDoc::ImportKLBFile(const char* path)
{
    DeleteFileOnExit guard(path);
    if (path == nullptr)
        return;
    char folder[1024] = {};
    char name[1024] = {};
    GenSplitFileName(path, folder, name);
    VTDataList* chain = nullptr;
    if (!basics->DiskDataBaseRead(0, folder, name, &chain) || chain == nullptr)
        return;
    // The first entry sets the instrument that the others must have. A bundle with a single entry
    // passes without a comparison.
    const DFXtra* first = GetXtraHead(chain->m_pDataFile);
    for (VTDataList* entry = chain->m_pNext; entry != nullptr; entry = entry->m_pNext) {
        const DFXtra* xtra = GetXtraHead(entry->m_pDataFile);
        // A missing extension or name on either side leaves nothing to compare; this gets a
        // message of its own, apart from the one for mixed instruments.
        const bool empty = first == nullptr || xtra == nullptr || first->m_instrumentName[0] == 0 ||
                           xtra->m_instrumentName[0] == 0;
        if (empty || std::strncmp(first->m_instrumentName, xtra->m_instrumentName, sizeof xtra->m_instrumentName) != 0) {
            DBaseFreeData(chain);
            ::MessageBox(nullptr,
                         empty ? "This Bundle was saved in a format too old to be imported.\nLoad it "
                                 "and save it once in the desktop program, then import it again."
                               : "This is not a valid Tonevault Bundle. It contains SysEx from more "
                                 "than one device.\n\nCancelling operation",
                         "Tonevault", MB_OK);
            return;
        }
    }
    if (!StudioDoc.UpdateInstrumentName(chain->m_pDataFile)) {
        const std::string text = "There is no instrument module installed for the Bundle.\nPlease install a module for " +
                                 InstrumentLabel(chain->m_pDataFile) + " and retry.";
        // Freed only after the message text has taken its label from the chain.
        DBaseFreeData(chain);
        ::MessageBox(nullptr, text.c_str(), "Tonevault", MB_OK);
        return;
    }
    VTGrpDoc* set = CreateVTGrpDoc(basics->GetMDIFrame(), basics);
    if (set == nullptr) {
        DBaseFreeData(chain);
        return;
    }
    set->SetParentDoc(this);
    set->SetOwnerDoc(this);
    // The set owns the chain from here; AddGroupToDBase then gives the set to the collection and
    // marks it changed.
    set->Add(chain);
    AddGroupToDBase(set);
}

// ---- parent/child copy ---------------------------------------------------------------------------

bool VTDBaseDoc::isParent(VTDataList* entry)
{
    // One named child in the 128 slots is enough. Whether an entry of that name exists isn't
    // looked at here.
    for (int i = 0; i < 128; ++i)
        if (GetChildPatchName(entry, i)[0] != 0)
            return true;
    return false;
}

void VTDBaseDoc::CopyParentsWithChildren(CWnd* target, int answer)
{
    if (m_view == nullptr || !m_view->Compact() || basics->MainShowParentChildRelationships(-1) == 0)
        return;
    // The selection is noted before the first copy, since copying sends messages to other windows
    // and the list walked here must not change under them.
    std::vector<VTDataList*> selected;
    for (VTDataList* entry : m_entries)
        if (entry->m_selected)
            selected.push_back(entry);
    for (VTDataList* entry : selected)
        CopyEntryWithChildren(entry, target, answer);
}

// Copies the children of one entry into the set's window, then tells the window which parent and
// children belong together. The answer counts from 1 and is passed on less 1: an answer of 5
// becomes 4.
void VTDBaseDoc::CopyEntryWithChildren(VTDataList* entry, CWnd* target, int answer)
{
    CWnd* owner = m_view != nullptr ? m_view->OwnerWnd() : nullptr;
    auto* setWnd = owner != nullptr ? reinterpret_cast<CWnd*>(owner->SendMessage(33057, 0, 0)) : nullptr;
    if (setWnd == nullptr)
        return;
    // Each message returns a MoveInfo that this method deletes on every path. If only one arrives
    // it is deleted as well; deleting the null one does nothing.
    auto* parents = reinterpret_cast<MoveInfo*>(setWnd->SendMessage(33135, 0, 0));
    auto* children = reinterpret_cast<MoveInfo*>(setWnd->SendMessage(33135, 0, 0));
    if (parents == nullptr || children == nullptr) {
        delete parents;
        delete children;
        return;
    }
    if (CopyChildren(entry, target, children))
        setWnd->SendMessage(33142, 0, 0);
    // Without a copied child there is nothing to relate to the parent, so no pair of lists is
    // sent.
    if (children->GetCount() > 0) {
        const auto* bank = target != nullptr ? reinterpret_cast<DataFile*>(target->SendMessage(33012, 0, 0)) : nullptr;
        const DWORD id = GetSynth(bank) != nullptr ? GetSynth(bank)->m_instrumentId : 0;
        parents->Add("", static_cast<int>(id), answer - 1, dynamic_cast<TVTGrp*>(setWnd), static_cast<int>(id), answer - 1);
        // Both lists are deleted at the end of this method, so the window must be done with them
        // when SendMessage returns.
        setWnd->SendMessage(33175, reinterpret_cast<WPARAM>(parents), reinterpret_cast<LPARAM>(children));
    }
    if (target != nullptr) {
        // The target is told to reload even when no child was copied. The message lives on the
        // stack and is valid only during the call.
        Message reload{};
        reload.m_code = 121;
        target->SendMessage(0x8000, 0, reinterpret_cast<LPARAM>(&reload));
    }
    delete parents;
    delete children;
}

bool VTDBaseDoc::CopyChildren(VTDataList* entry, CWnd* target, MoveInfo* list)
{
    CWnd* owner = m_view != nullptr ? m_view->OwnerWnd() : nullptr;
    auto* setWnd = owner != nullptr ? reinterpret_cast<CWnd*>(owner->SendMessage(33057, 0, 0)) : nullptr;
    if (setWnd == nullptr)
        return false;
    // Starts the walk with no ancestors; CopyChildrenOnPath adds and removes them as it goes down
    // and comes back.
    std::vector<VTDataList*> path;
    (void)target;
    return CopyChildrenOnPath(entry, setWnd, dynamic_cast<TVTGrp*>(setWnd), list, path);
}

// Goes depth first through the children an entry names, has the set window copy each one, and
// records in the list where it came from and where it went. The path holds the entries from the
// start down to the current one. Only these are barred, so a child shared by two parents can still
// be copied for both.
bool VTDBaseDoc::CopyChildrenOnPath(VTDataList* entry, CWnd* setWnd, TVTGrp* group, MoveInfo* list,
                                    std::vector<VTDataList*>& path)
{
    // An extension that holds only its head names no children.
    const DFXtra* xtra = entry != nullptr ? PeekWholeXtra(entry->m_pDataFile) : nullptr;
    if (xtra == nullptr)
        return false;
    // Entries that name each other (or themselves) end here instead of copying forever.
    if (std::find(path.begin(), path.end(), entry) != path.end())
        return false;
    path.push_back(entry);
    RefreshKeys();
    bool copied = false;
    for (int i = 0; i < 128; ++i) {
        const std::string childName = GetChildPatchName(entry, i);
        // A child is found by bank id and name together; a slot that lacks either is skipped.
        const DWORD bankId = xtra->m_childValues[i];
        if (childName.empty() || bankId == 0)
            continue;
        auto bucket = m_byBankId.find(bankId);
        if (bucket == m_byBankId.end())
            continue;
        // The entries of the bank are tried in collection order, so the outcome doesn't depend on
        // the order inside the index.
        for (VTDataList* child : InOrder(bucket->second)) {
            if (child->m_pDataFile == nullptr || Record(child).key.name != childName)
                continue;
            if (std::find(path.begin(), path.end(), child) != path.end())
                continue;
            // The reply is 0 when nothing was copied and -1 on failure. Otherwise it is the new
            // position plus 1, which is why n - 1 is recorded: a reply of 5 stands for position 4.
            const LRESULT n = setWnd->SendMessage(33082, 0, reinterpret_cast<LPARAM>(child));
            if (n == 0)
                continue;
            if (n == -1) {
                basics->MonitorMsg("Failed to copy child SysEx to bank");
                continue;
            }
            // Every entry of the bank-id index has an extension.
            const DFXtra* cx = GetXtraHead(child->m_pDataFile);
            list->Add(childName.c_str(), static_cast<int>(cx->m_parent), static_cast<int>(cx->m_child),
                      group, static_cast<int>(cx->m_parent), static_cast<int>(n - 1));
            copied = true;
            if (!isParent(child))
                continue;
            // A child with children of its own needs a separate pair of lists: the first names the
            // child as parent, at its new position, and the second collects what the deeper call
            // copies.
            auto* first = reinterpret_cast<MoveInfo*>(setWnd->SendMessage(33135, 0, 0));
            auto* second = reinterpret_cast<MoveInfo*>(setWnd->SendMessage(33135, 0, 0));
            if (first == nullptr || second == nullptr) {
                delete first;
                delete second;
                continue;
            }
            CopyChildrenOnPath(child, setWnd, group, second, path);
            // The deeper level is reported only if it copied something; the lists are deleted in
            // either case.
            if (second->GetCount() > 0) {
                first->Add(childName.c_str(), static_cast<int>(cx->m_parent), static_cast<int>(cx->m_child),
                           group, static_cast<int>(cx->m_parent), static_cast<int>(n - 1));
                setWnd->SendMessage(33175, reinterpret_cast<WPARAM>(first), reinterpret_cast<LPARAM>(second));
            }
            delete first;
            delete second;
            break;
        }
    }
    // Removed again on the way back, so that other branches may still reach this entry. There must
    // be no return between the push and this line.
    path.pop_back();
    return copied;
}
