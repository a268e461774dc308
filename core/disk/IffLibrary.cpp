// Library files: a LIST of one shared "PROP" form and a "BANK" form per member, with members
// that link to a whole file or to one patch of a bank file.
#include <cstring>
#include <new>
#include <utility>

#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/codec/StorageFormats.h"
#include "core/disk/CollectionFiles.h"
#include "core/disk/DiskAccess.h"
#include "core/disk/IffDataFile.h"
#include "core/disk/IffInternal.h"
#include "core/disk/NeighbourServices.h"
#include "core/disk/VTDataList.h"

namespace {

// Stores a library as a big-endian LIST: a 12-byte header, the shared form, then one form per
// member. Writing streams the forms and fills in the total length afterwards; reading builds the
// member list first and then replaces the contents of each linked member with what its link names.
// Both public functions keep the open file in basics->m_diskFile, so linked files are read inside
// a NestedDiskCall scope while the library is still open. Helpers pass disk codes upwards, and a
// failed read frees the partial list.
constexpr DWORD kLibrary = MakeId("KLLB");

int WriteLibrary(VTBasics* basics, HANDLE out, VTDataList* members, DataFile* shared)
{
    // The length goes out as zero because the total is unknown until the last form is written; it
    // sits at offset 4.
    if (WriteBE32(out, kList) || WriteBE32(out, 0) || WriteBE32(out, kLibrary))
        return kDiskWriteError;
    // The flag covers this one form and is lowered before the code is tested, so a failed write
    // cannot leave it set for later forms.
    SetSharedFormWriting(true);
    int code = DiskWriteForm(basics, out, shared, false);
    SetSharedFormWriting(false);
    for (VTDataList* entry = members; entry && code == kDiskOk; entry = entry->m_pNext) {
        if (entry->m_pDataFile)
            code = DiskWriteForm(basics, out, entry->m_pDataFile, true);
    }
    if (code != kDiskOk)
        return code;
    // The stored length leaves out the 8 bytes of id and length, so a 100-byte file stores 92. The
    // last seek returns to the end of the file.
    long size = DiskSeek(out, 0, 2);
    if (size < 8 || DiskSeek(out, 4, 0) != 4 || WriteBE32(out, static_cast<DWORD>(size - 8)) ||
        DiskSeek(out, 0, 2) != size)
        return kDiskWriteError;
    return kDiskOk;
}

// The member stands for patch k of a bank file: the patch is copied into a new data file of the
// shared format, which the member then takes over with the bank's comments and tags.
bool LoadBankPatch(VTBasics* basics, const DataFile* shared, DataFile* member)
{
    // Link patches count from 1, as 0 stands for the whole file; link patch 4 becomes index 3
    // here.
    int patch = member->m_linkPatch - 1;
    if (patch < 0)
        return false;
    const Synth* ss = GetSynth(shared);
    bool autoDefine = basics && basics->MainAutoDefinePatchesAndBanks(-1) != 0;
    DataFile* fresh = AllocDataNew(autoDefine, shared);
    DataFile* bank = AllocDataFile();
    bool ok = false;
    char directory[256], name[256];
    std::memcpy(directory, member->m_linkDir, sizeof directory);
    std::memcpy(name, member->m_linkFile, sizeof name);
    if (fresh && bank) {
        NestedDiskCall nested(basics);
        ok = DiskRead(basics, 1, name, directory, "", bank);
    }
    const Synth* bs = GetSynth(bank);
    // The plain byte copy needs equal parameter counts and no converter that claims this pair;
    // otherwise the converters below do the work.
    const bool plain = ok && ss && bs && bs->m_paramCount == ss->m_paramCount &&
                       !BankConverters().LayoutPairConverts(bank, fresh, true);
    if (plain && bs->m_manufacturerId == ss->m_manufacturerId) {
        const Synth* fs = GetSynth(fresh);
        // The sums and the product are widened to 64 bits so that large header sizes or strides
        // cannot wrap before they are checked. Index 3 with a stride of 128 gives a source offset
        // of 384.
        uint64_t from = uint64_t{bs->m_headerSize} + bs->m_paramOffset;
        uint64_t to = fs ? uint64_t{fs->m_headerSize} + fs->m_paramOffset : 0;
        uint64_t source = uint64_t(patch) * bs->m_patchStride;
        // The tests on from and to come before the subtractions in the call, so the remaining
        // lengths cannot wrap below zero.
        ok = fs && bank->m_pBody && fresh->m_pBody && from <= bank->m_bodyLen &&
             to <= fresh->m_bodyLen && source <= 0xFFFFFFFFu &&
             BankTransferBytes(bs, bank->m_pBody + from, static_cast<int>(bank->m_bodyLen - from),
                               fresh->m_pBody + to, static_cast<int>(fresh->m_bodyLen - to),
                               static_cast<unsigned>(source), 0, bs->m_paramCount) != 0;
        if (ok) {
            if (DFXtra* x = GetXtraHead(fresh))
                x->m_notDefined = 0;
        }
    } else if (plain) {
        // Equal parameter counts do not make the bytes mean the same on another maker's device, so
        // the copy is refused.
        AutoFalseMsg("Bank and Patch data are not from the same Company!");
        ok = false;
    } else if (ok) {
        // The second converter is tried only when the first one returns false.
        ok = basics && (basics->BankToEditConvert(bank, fresh, patch) ||
                        basics->BankYamahaBankToEd(bank, fresh, static_cast<short>(patch)));
    }
    if (ok) {
        // The member's old chunks go first, then ownership moves by swapping. Whatever the member
        // fields hold after FreeChunk ends up in fresh and bank, which are freed below.
        FreeChunk(member->m_pComm, member->m_commLen);
        FreeChunk(member->m_pFind, member->m_findLen);
        FreeChunk(member->m_pBody, member->m_bodyLen);
        std::swap(member->m_pComm, bank->m_pComm);
        std::swap(member->m_commLen, bank->m_commLen);
        std::swap(member->m_pFind, bank->m_pFind);
        std::swap(member->m_findLen, bank->m_findLen);
        std::swap(member->m_pBody, fresh->m_pBody);
        std::swap(member->m_bodyLen, fresh->m_bodyLen);
    }
    FreeDataFile(fresh);
    FreeDataFile(bank);
    return ok;
}

// Loads every linked member from its file; those that cannot be found or loaded are removed.
void ResolveLinks(VTBasics* basics, DataFile* shared, VTDataList** list, DiskReadLoss* loss)
{
    // This is the last entry that was kept, so several removals in a row still relink from the
    // right place.
    VTDataList* previous = nullptr;
    for (VTDataList* entry = *list; entry;) {
        VTDataList* next = entry->m_pNext;
        DataFile* member = entry->m_pDataFile;
        bool keep = true;
        if (member->m_linkFlag) {
            keep = VerifyOrUpdateXFile(basics, GetSynth(shared), member);
            if (keep && member->m_linkPatch == 0) {
                char directory[256], name[256];
                // The read overwrites the member that holds these link fields, so it works from
                // copies.
                std::memcpy(directory, member->m_linkDir, sizeof directory);
                std::memcpy(name, member->m_linkFile, sizeof name);
                NestedDiskCall nested(basics);
                keep = DiskRead(basics, 1, name, directory, "", member);
            } else if (keep) {
                keep = LoadBankPatch(basics, shared, member);
            }
            if (keep)
                RememberLinkSource(member->m_linkDir, member->m_linkFile);
        }
        if (keep) {
            previous = entry;
        } else {
            RemoveEntry(list, previous, entry);
            if (loss)
                ++loss->links;
        }
        entry = next;
    }
}

int ReadLibrary(VTBasics* basics, HANDLE in, VTDataList** list, DataFile* shared,
                DiskReadLoss* loss)
{
    DWORD id, length, type;
    if (ReadBE32(in, &id) != 0)
        return kDiskReadError;
    // The id is recorded before it is tested, so it is available also when the file turns out not
    // to be a library.
    DiskSetLastId(id);
    if (id != kList)
        return kDiskNotLibrary;
    if (ReadBE32(in, &length) != 0 || ReadBE32(in, &type) != 0)
        return kDiskReadError;
    if (type != kLibrary)
        return kDiskNotLibrary;
    long size = DiskFileLength(in);
    // The length includes the 4-byte type, hence the minimum, and cannot exceed what follows the
    // first 8 bytes.
    if (length < 4 || size < 8 || length > static_cast<DWORD>(size - 8))
        return kDiskReadError;
    const long end = 8 + static_cast<long>(length);
    int code = DiskReadForm(basics, in, shared, false, "", 1, 0);
    VTDataList* last = nullptr;
    long at = DiskSeek(in, 0, 1);
    while (code == kDiskOk && at >= 0 && at < end) {
        auto* entry = new (std::nothrow) VTDataList;
        DataFile* member = AllocDataFileFor(in);
        if (!entry || !member) {
            delete entry;
            FreeDataFile(member);
            return kDiskNoMemory;
        }
        // The entry joins the list before its form is read, so DiskLibraryRead frees it also when
        // that read fails.
        entry->m_pDataFile = member;
        (last ? last->m_pNext : *list) = entry;
        last = entry;
        code = DiskReadForm(basics, in, member, true, "", 2, 0);
        at = DiskSeek(in, 0, 1);
    }
    // A last form that runs past the stated end means that the lengths disagree.
    if (code == kDiskOk && (at < 0 || at > end))
        code = kDiskReadError;
    // Links wait until the member forms are read. A link that fails drops its member and counts as
    // a loss, but the library still loads.
    if (code == kDiskOk)
        ResolveLinks(basics, shared, list, loss);
    return code;
}

}  // namespace

// The result tells only whether the library was written; the outcome of saving changed links does
// not affect it.
bool DiskLibraryWrite(VTBasics* basics, short, const char* directory, const char* name,
                      VTDataList* members, DataFile* shared)
{
    if (!basics || !name)
        return false;
    HANDLE& out = basics->m_diskFile;
    int code = DiskWriteOpen(&out, directory, name, kTypeLibrary);
    if (code == kDiskOk)
        code = WriteLibrary(basics, out, members, shared);
    // Changed links are saved also when the library itself could not be created.
    for (VTDataList* entry = members; entry; entry = entry->m_pNext) {
        if (entry->m_linkChanged && entry->m_pDataFile && entry->m_pDataFile->m_linkFlag)
            SaveChangedLink(basics, entry, shared);
    }
    DiskAccessClose(out, code, directory, name);
    out = nullptr;
    return code == kDiskOk;
}

bool DiskLibraryRead(VTBasics* basics, short, const char* directory, const char* name,
                     VTDataList** members, DataFile* shared, DiskReadLoss* loss)
{
    if (!members)
        return false;
    *members = nullptr;
    if (!basics || !name || !shared)
        return false;
    HANDLE& in = basics->m_diskFile;
    // The directory is set up first because DiskOpenRead gets the name alone.
    DiskDirectoryFix(directory, 1);
    int code = DiskOpenRead(name, &in);
    if (code == kDiskOk)
        code = ReadLibrary(basics, in, members, shared, loss);
    if (code != kDiskOk) {
        FreeListAndFiles(*members);
        *members = nullptr;
    }
    DiskAccessClose(in, code, directory, name);
    in = nullptr;
    return code == kDiskOk;
}
