// Collection and set files: the LIST writer and reader, nested set lists, and the loading and
// saving of linked entries.
#include "core/disk/CollectionFiles.h"

#include <cstring>
#include <new>
#include <vector>

#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/disk/DiskAccess.h"
#include "core/disk/IffDataFile.h"
#include "core/disk/IffInternal.h"
#include "core/disk/NeighbourServices.h"
#include "core/disk/VTDataList.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Wnd.h"

namespace {

// The type word after a LIST's length. ReadList reads this word but accepts any value in it.
constexpr DWORD kSpaces = MakeId("    ");

// Sets inside sets go no deeper than this: a file cannot make the reader recurse without end,
// nor the writer follow a document that holds itself.
constexpr int kMaxNesting = 8;

// Writes one LIST chunk at the current position and calls itself for entries that hold a child
// document. The length is not known until the members are out, so a zero goes in first and is
// patched afterwards.
int WriteList(VTBasics* basics, HANDLE out, short asMember, VTDataList* list, int depth)
{
    // The top list has depth 0, so depths 0 to 8 are written. ReadList stops at the same depth.
    if (depth > kMaxNesting)
        return kDiskWriteError;
    if (WriteBE32(out, kList) || WriteBE32(out, 0))
        return kDiskWriteError;
    // start lies just behind the length field, so the field itself is at start - 4 and the type
    // word already counts towards the length.
    long start = DiskSeek(out, 0, 1);
    if (start < 0 || WriteBE32(out, kSpaces))
        return kDiskWriteError;
    for (VTDataList* entry = list; entry; entry = entry->m_pNext) {
        int code = entry->m_pDataFile
                       ? DiskWriteForm(basics, out, entry->m_pDataFile, asMember != 0)
                       : WriteList(basics, out, asMember, DocDataList(entry->m_pChildDoc),
                                   depth + 1);
        if (code != kDiskOk)
            return code;
    }
    long end = DiskSeek(out, 0, 1);
    // Patches the length, then returns to the end of the file so that an enclosing list goes on
    // writing there. An empty list at offset 0 has start 8 and end 12, giving length 4, the
    // smallest ReadList accepts. The last seek also demands that the list ends where the file
    // does.
    if (end < start || DiskSeek(out, start - 4, 0) != start - 4 ||
        WriteBE32(out, static_cast<DWORD>(end - start)) || DiskSeek(out, 0, 2) != end)
        return kDiskWriteError;
    // Reached only when this list is complete; an error above returns before any of its changed
    // links is saved.
    for (VTDataList* entry = list; entry; entry = entry->m_pNext) {
        if (entry->m_linkChanged && entry->m_pDataFile && entry->m_pDataFile->m_linkFlag)
            SaveChangedLink(basics, entry, nullptr);
    }
    return kDiskOk;
}

// Nested lists are opened only without a loss record, in environment 0, with a program type other
// than 5 and with an owner window. ReadList relies on the last condition when it sends its message
// to that window.
bool SkipsNestedLists(VTBasics* basics, const DiskReadLoss* loss)
{
    return loss != nullptr || basics->MainEnvironment(-1) != 0 || basics->MainProgramType(-1) == 5 ||
           !basics->m_ownerWnd;
}

// Loads every linked entry of the list from its file; those that cannot be found or read are
// removed (and counted in loss when given). True when one was.
bool LoadLinks(VTBasics* basics, VTDataList** list, DiskReadLoss* loss)
{
    bool removed = false;
    VTDataList* previous = nullptr;
    for (VTDataList* entry = *list; entry;) {
        // Taken before the entry can be removed from the list.
        VTDataList* next = entry->m_pNext;
        DataFile* data = entry->m_pDataFile;
        bool keep = true;
        if (data && data->m_linkFlag) {
            keep = VerifyOrUpdateXFile(basics, nullptr, data);
            if (keep) {
                char directory[256], name[256];
                // DiskRead fills the same data object that holds these strings, so it gets copies.
                // Each memcpy takes 256 bytes, so the buffers must not grow beyond the fields they
                // are copied from.
                std::memcpy(directory, data->m_linkDir, sizeof directory);
                std::memcpy(name, data->m_linkFile, sizeof name);
                NestedDiskCall nested(basics);
                keep = DiskRead(basics, 1, name, directory, "", data);
            }
            if (keep)
                RememberLinkSource(data->m_linkDir, data->m_linkFile);
        }
        if (keep) {
            // previous moves only to kept entries. With A kept and B and C removed, both removals
            // relink from A.
            previous = entry;
        } else {
            RemoveEntry(list, previous, entry);
            removed = true;
            if (loss)
                ++loss->links;
        }
        entry = next;
    }
    return removed;
}

// Reads one LIST chunk. A nonzero id means the caller has already consumed the four id bytes;
// limit is the file offset the chunk must not pass. On failure *list is null.
int ReadList(VTBasics* basics, HANDLE in, VTDataList** list, DWORD id, long limit, int depth,
             DiskReadLoss* loss, DiskReadWatch* watch)
{
    *list = nullptr;
    long start = DiskSeek(in, 0, 1);
    if (start < 0)
        return kDiskReadError;
    // Steps back over the consumed id, so that start is the chunk's first byte in both cases.
    if (id)
        start -= 4;
    else if (ReadBE32(in, &id) != 0)
        return kDiskReadError;
    DiskSetLastId(id);
    if (id != kList)
        return kDiskNotSetOrCollection;
    DWORD length, type;
    if (ReadBE32(in, &length) != 0 || length < 4 ||
        static_cast<long>(length) > limit - start - 8 || ReadBE32(in, &type) != 0)
        return kDiskReadError;
    // The length counts from behind the length field and includes the type word: start 0 and
    // length 4 give end 12, where the position already is, so the loop does not run.
    const long end = start + 8 + static_cast<long>(length);
    VTDataList* last = nullptr;
    bool links = false;  // an entry links to a file of its own
    auto append = [&](VTDataList* entry) {
        (last ? last->m_pNext : *list) = entry;
        last = entry;
    };
    // Releases everything appended so far and clears the caller's pointer, so no partial list gets
    // out.
    auto fail = [&](int code) {
        FreeListAndFiles(*list);
        *list = nullptr;
        return code;
    };
    // The position is asked from the file each time, since each member moves it by its own size.
    for (long at = DiskSeek(in, 0, 1); at < end; at = DiskSeek(in, 0, 1)) {
        DWORD member;
        if (at < 0 || end - at < 8 || ReadBE32(in, &member) != 0)
            return fail(kDiskReadError);
        if (member == kList) {
            if (SkipsNestedLists(basics, loss)) {
                // The position is now at + 8, behind id and length, so the seek covers just the
                // contents: a member at 12 with length 20 leads on to 40.
                DWORD skip;
                if (ReadBE32(in, &skip) != 0 || static_cast<long>(skip) > end - at - 8 ||
                    DiskSeek(in, static_cast<long>(skip), 1) < 0)
                    return fail(kDiskReadError);
                if (loss)
                    ++loss->nested;
                continue;
            }
            if (depth >= kMaxNesting)
                return fail(kDiskReadError);
            VTDataList* nested = nullptr;
            // The id is already consumed, and this list's end becomes the nested limit. loss is
            // null here, as a loss record would have led to the skip above. Nested entries are not
            // reported to watch, and the nested call loads its own links.
            int code = ReadList(basics, in, &nested, kList, end, depth + 1, loss, nullptr);
            if (code != kDiskOk)
                return fail(code);
            // An empty nested list leaves no entry behind.
            if (!nested)
                continue;
            // The owner window takes the nested list, and frees it when it cannot hold it.
            auto* doc = reinterpret_cast<VTDoc*>(basics->m_ownerWnd->SendMessage(
                WM_VT_OPENSETFROMLIST, 0, reinterpret_cast<LPARAM>(nested)));
            if (!doc)
                continue;
            auto* entry = new (std::nothrow) VTDataList;
            if (!entry)
                return fail(kDiskNoMemory);
            entry->m_pChildDoc = doc;
            append(entry);
            continue;
        }
        auto* entry = new (std::nothrow) VTDataList;
        DataFile* data = AllocDataFileFor(in);
        // Neither object is in the list yet, so fail would not reach them and they are released
        // here.
        if (!entry || !data) {
            delete entry;
            FreeDataFile(data);
            return fail(kDiskNoMemory);
        }
        entry->m_pDataFile = data;
        // Appended before reading, so that fail also frees this entry when its form cannot be
        // read.
        append(entry);
        int code = DiskReadForm(basics, in, data, true, nullptr, 0, member);
        if (code != kDiskOk)
            return fail(code);
        // A link's data are read from its file at the end.
        links = links || data->m_linkFlag;
        // Linked entries are not reported, because their data come later and LoadLinks may still
        // remove them.
        if (watch != nullptr && !data->m_linkFlag)
            watch->EntryRead(entry);
        DiskPassedBytes(in);
    }
    // The loop also ends when a member ran past the end; that counts as a read error.
    if (DiskSeek(in, 0, 1) != end)
        return fail(kDiskReadError);
    // Without links no second pass over the entries, most of them out of the cache by now.
    if (links && LoadLinks(basics, list, loss) && !loss && basics->MainEnvironment(-1) == 0)
        MessageBox(CWnd::FromHandlePermanent(GetMainWndHandle()),
                   "Warning! 1 or more linked files were not found\nand have been removed from "
                   "the file. If you\nsave this file, these links will be permanently lost.",
                   "Disk Load", MB_OK);
    // Removed links do not fail the read.
    return kDiskOk;
}

int ReadOpenFile(VTBasics* basics, VTDataList** list, DWORD id, DiskReadLoss* loss,
                 DiskReadWatch* watch = nullptr)
{
    if (!list)
        return kDiskReadError;
    *list = nullptr;
    if (!basics || !basics->m_diskFile)
        return kDiskReadError;
    // The file length is the limit for the outermost list.
    long size = DiskFileLength(basics->m_diskFile);
    if (size < 0)
        return kDiskReadError;
    return ReadList(basics, basics->m_diskFile, list, id, size, 0, loss, watch);
}

}  // namespace

bool DiskDataBaseWrite(VTBasics* basics, short asMember, const char* directory, const char* name,
                       VTDataList* list, bool isSet)
{
    if (!basics || !name)
        return false;
    // Held from opening until m_diskFile is cleared, because the handle is kept in the shared
    // basics object.
    EnterCriticalSection(&basics->m_lock);
    int code = DiskWriteOpen(&basics->m_diskFile, directory, name,
                             isSet ? kTypeSet : kTypeCollection);
    if (code == kDiskOk)
        code = DiskDataBaseWriteToOpenFile(basics, asMember, list);
    // Called after a failed open or write too, with the code telling which way it went.
    DiskAccessClose(basics->m_diskFile, code, directory, name);
    basics->m_diskFile = nullptr;
    LeaveCriticalSection(&basics->m_lock);
    return code == kDiskOk;
}

// Writes at the current position of a file that the caller has opened and will close. The unnamed
// flag has no effect.
int DiskDataBaseWriteToOpenFile(VTBasics* basics, short asMember, VTDataList* list, bool)
{
    if (!basics || !basics->m_diskFile)
        return kDiskWriteError;
    return WriteList(basics, basics->m_diskFile, asMember, list, 0);
}

bool DiskDataBaseRead(VTBasics* basics, short value, const char* directory, const char* name,
                      VTDataList** list, DiskReadLoss* loss, DiskReadWatch* watch)
{
    if (!list)
        return false;
    *list = nullptr;
    if (!basics || !name)
        return false;
    // DiskOpenReadPassing gets only the name, so the directory has to be handled before it.
    if (directory)
        DiskDirectoryFix(directory, 1);
    int code = DiskOpenReadPassing(name, &basics->m_diskFile);
    if (code == kDiskOk)
        code = ReadOpenFile(basics, list, 0, loss, watch);
    DiskAccessClose(basics->m_diskFile, code, directory, name);
    basics->m_diskFile = nullptr;
    return code == kDiskOk;
}

// Pass id 0 when the file stands before the LIST id, or the id itself when it has been read. The
// file stays open for the caller.
int DiskDataBaseReadFromOpenFile(VTBasics* basics, short, VTDataList** list, DWORD id)
{
    return ReadOpenFile(basics, list, id, nullptr);
}

// Deletes the entries from last to first. The list links only forwards, so the pointers are
// collected first, and no m_pNext is read from a deleted entry. A null list does nothing.
void FreeDataList(VTDataList* list)
{
    std::vector<VTDataList*> entries;
    for (; list; list = list->m_pNext)
        entries.push_back(list);
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        delete *it;
}
