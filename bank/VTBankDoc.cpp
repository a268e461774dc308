// VTBankDoc: construction, the VTDoc slots, backups, the snapshot, file replacement and
// destruction.
#include "bank/BankOpsSupport.h"
#include "bank/VTBankDoc.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "bank/BankWindow.h"
#include "core/DataFile.h"
#include "core/VTBasics.h"

// MarkPtr borrows the file of a bank that some document owns, so that document has to clear it
// through SynthBankUnMark before it frees or replaces the file.
DataFile* MarkPtr = nullptr;
CWnd* MarkWindow = nullptr;

namespace {

constexpr int kNameBufferSize = 512;
// Per-patch arrays are kept for at most this many patches; a header that claims more names
// patches no bank body holds.
constexpr unsigned kMaxTrackedPatches = 1u << 20;

}  // namespace

// ---- SyncList --------------------------------------------------------------------------------

void SyncList::Add(unsigned n)
{
    // The linear search keeps a patch from being listed twice; a patch that is added again keeps
    // its first position.
    if (std::find(m_patches.begin(), m_patches.end(), n) == m_patches.end())
        m_patches.push_back(n);
}

void SyncList::AddStateElements(const unsigned char* bits)
{
    // A null bit set counts as an empty one and leaves the list unchanged.
    if (bits == nullptr)
        return;
    for (unsigned n = 0; n < bankops::kSelectionPatches; ++n)
        if (bankops::BitOf(bits, n))
            Add(n);
}


// ---- Construction and destruction ---------------------------------------------------------------

VTBankDoc::VTBankDoc(VTBasics* services, DataFile* bank, VTDoc* parent, VTDoc* owner)
    : VTDoc(services, parent, owner), printVars(&printRecord), bankStat(&bankStatRecord)
{
    // The order matters: synth comes from the bank, and ResetDataPtrs, CreateBackupPtr and
    // PatchCount all read synth, so it has to be set before any of them runs.
    docType = kDocTypeBank;
    bankFile = bank;
    fileRecord.file = bank;
    synth = GetSynth(bank);
    ResetDataPtrs();
    CreateBackupPtr();

    nameBufferSize = kNameBufferSize;
    if (const size_t bytes = NameBufferBytes(); bytes != 0) {
        // The buffers start zeroed. If the allocation fails, nameBufferCount stays 0, so the count
        // never claims room that does not exist.
        nameBuffers = new (std::nothrow) BYTE[bytes]();
        nameBufferCount = nameBuffers != nullptr ? std::min(PatchCount(), kMaxTrackedPatches) : 0;
    }

    background = new BankBackgroundThread;
    background->usingPatchMode = synth != nullptr && synth->m_bankOption != 0 ? 1 : 0;
    InitializeCriticalSection(&editLock);

    pendingIds.SetSize(static_cast<int>(std::min(PatchCount(), kMaxTrackedPatches)));
    InitBank();
}

VTBankDoc::~VTBankDoc()
{
    DeleteCriticalSection(&editLock);
    if (background != nullptr) {
        background->terminate = 1;
        background->TerminateAndWait();
        delete background;
        background = nullptr;
    }
    DeleteBackups();
    delete[] snapshot;
    snapshot = nullptr;
    delete[] nameBuffers;
    nameBuffers = nullptr;
    if (bankFile != nullptr) {
        // The mark is recognised by comparing MarkPtr with bankFile, so it must be dropped while
        // bankFile still holds the address and before the file is freed.
        SynthBankUnMark();
        FreeDataFile(bankFile);
        bankFile = nullptr;
    }
}

unsigned VTBankDoc::PatchCount() const { return synth != nullptr ? synth->m_patchCount : 0; }

size_t VTBankDoc::NameBufferBytes() const
{
    // The patch count is capped first and then multiplied: 128 patches need 128 * 512 = 65536
    // bytes, and a bank without a header needs 0.
    return static_cast<size_t>(std::min(PatchCount(), kMaxTrackedPatches)) * kNameBufferSize;
}

// Texts of patches that remain are carried over and new slots start zeroed. Growing from 64 to 128
// patches copies 64 * 512 = 32768 bytes and leaves the other 64 slots empty.
void VTBankDoc::ResizePatchArrays()
{
    const unsigned count = std::min(PatchCount(), kMaxTrackedPatches);
    pendingIds.SetSize(static_cast<int>(count));
    if (count == nameBufferCount)
        return;
    BYTE* fresh = count != 0 ? new (std::nothrow) BYTE[NameBufferBytes()]() : nullptr;
    if (fresh != nullptr && nameBuffers != nullptr)
        std::memcpy(fresh, nameBuffers,
                    static_cast<size_t>(std::min(count, nameBufferCount)) * kNameBufferSize);
    // The old buffer goes even when the new allocation failed; pointer and count then become null
    // and 0 together, so they still agree.
    delete[] nameBuffers;
    nameBuffers = fresh;
    nameBufferCount = fresh != nullptr ? count : 0;
}

// ---- VTDoc slots --------------------------------------------------------------------------------

void VTBankDoc::SetParentDoc(VTDoc* parent)
{
    parentDoc = parent;
    if (basics != nullptr)
        basics->SetGrpDoc(parent);
}

int VTBankDoc::GetDirty() { return fileRecord.modified; }
void VTBankDoc::ClearDirty() { fileRecord.modified = 0; }

void VTBankDoc::MarkChanged()
{
    fileRecord.modified = 1;
    TellCollectionChanged(this);
}

DataFile* VTBankDoc::GetDataFile() { return bankFile; }
DataFile* VTBankDoc::GetDataFile(int) { return bankFile; }

DataFile* VTBankDoc::GetDataFileCopy()
{
    return basics != nullptr && bankFile != nullptr ? basics->AllocDataDup(bankFile) : nullptr;
}

DataFile* VTBankDoc::GetDataFileCopy(int) { return GetDataFileCopy(); }
int VTBankDoc::GetDataFileCount() { return 1; }

// A verified close skips the other tests. Otherwise the bank stays open while it is receiving,
// while name resolution is busy or while its window is busy.
int VTBankDoc::CanClose()
{
    if (CanCloseVerified())
        return 1;
    if (receiving != 0)
        return 0;
    if (background != nullptr && background->busy != 0)
        return 0;
    if (TVTBank* window = GetWnd(); window != nullptr && window->IsBusy())
        return 0;
    return 1;
}

// ---- Document -----------------------------------------------------------------------------------

TVTBank* VTBankDoc::GetWnd() { return static_cast<TVTBank*>(wnd); }

bool VTBankDoc::inGroup()
{
    // The parent's type is looked up on the first call only; later calls return the stored answer.
    if (inGroupKnown == 0) {
        inGroupValue = parentDoc != nullptr && parentDoc->GetDocType() == kDocTypeSet ? 1 : 0;
        inGroupKnown = 1;
    }
    return inGroupValue != 0;
}

// The first source that applies wins: the override, then the second id in the header, then the
// set's answer for this data type. A bank outside a set with neither id gives 0.
unsigned VTBankDoc::GetLinkID()
{
    if (linkIdOverride != 0)
        return linkIdOverride;
    if (synth == nullptr)
        return 0;
    if (synth->m_secondId != 0)
        return synth->m_secondId;
    if (inGroup() && parentDoc != nullptr) {
        // The extra zero byte ends the text even when the type fills its whole field in the
        // header.
        char type[sizeof synth->m_dataType + 1] = {};
        std::memcpy(type, synth->m_dataType, sizeof synth->m_dataType);
        return static_cast<unsigned>(
            parentDoc->SendMessage(33203, 0, reinterpret_cast<LPARAM>(type)));
    }
    return 0;
}

const char* VTBankDoc::GetUnitMake() { return ::GetUnitMake(bankFile); }

void VTBankDoc::SynthBankUnMark()
{
    if (MarkPtr != nullptr && MarkPtr == bankFile) {
        MarkPtr = nullptr;
        MarkWindow = nullptr;
    }
}

// Both pointers lead into the file's body, so this must run again whenever the file or its body is
// replaced. A header size larger than the body, say 100 against 80 bytes, gives a null firstPatch.
void VTBankDoc::ResetDataPtrs()
{
    BYTE* body = bankFile != nullptr ? bankFile->m_pBody : nullptr;
    printRecord.data = body;
    firstPatch = body != nullptr && synth != nullptr && synth->m_headerSize <= bankFile->m_bodyLen
                     ? body + synth->m_headerSize
                     : nullptr;
}

// An existing snapshot is carried over in preference to the current body, so edits made since do
// not leak into it. Going from 4096 to 8192 bytes keeps the 4096 and zeroes the rest. With backups
// off or a length of 0, the snapshot is dropped.
void VTBankDoc::CreateBackupPtr()
{
    const uint32_t length = synth != nullptr ? synth->m_dataLength : 0;
    BYTE* fresh = nullptr;
    if (basics != nullptr && basics->MainBackup(-1) != 0 && length != 0)
        fresh = new (std::nothrow) BYTE[length]();
    if (fresh != nullptr) {
        if (snapshot != nullptr)
            std::memcpy(fresh, snapshot, std::min(snapshotLen, length));
        else if (bankFile != nullptr && bankFile->m_pBody != nullptr)
            std::memcpy(fresh, bankFile->m_pBody, std::min<uint32_t>(bankFile->m_bodyLen, length));
    }
    // The old snapshot may be the source of the copy above, so it is released only now.
    delete[] snapshot;
    snapshot = fresh;
    snapshotLen = fresh != nullptr ? length : 0;
    printRecord.snapshotData = snapshot;
}

void VTBankDoc::CreateBackup()
{
    if (basics == nullptr || basics->MainBackup(-1) == 0 || backupsEnabled == 0 ||
        bankFile == nullptr)
        return;
    DataFile* copy = basics->AllocDataDup(bankFile);
    if (copy == nullptr)
        return;
    backups.Add(new BackupData(copy, undoLabel));
}

void VTBankDoc::DeleteBackups()
{
    // The array holds untyped pointers; the cast is what makes delete run the BackupData
    // destructor.
    for (int i = 0; i < backups.GetSize(); ++i)
        delete static_cast<BackupData*>(backups[i]);
    backups.RemoveAll();
}

void VTBankDoc::SetDataFile(DataFile* file)
{
    // This has to come before bankFile changes, because the mark is compared with the old file.
    SynthBankUnMark();
    bankFile = file;
    fileRecord.file = file;
    synth = GetSynth(file);
    ResetDataPtrs();
    // The window is told last, when the document's own pointers already match the new file.
    if (TVTBank* window = GetWnd()) {
        window->SetBankFile(file, synth);
        // The window frees the record with free() when it has handled it, as for every
        // poster of 32777.
        auto* record = static_cast<Message*>(std::calloc(1, sizeof(Message)));
        if (record == nullptr)
            return;
        record->m_code = 'y';
        window->PostToWindow(32777, 0, reinterpret_cast<LPARAM>(record),
                             [](WPARAM, LPARAM posted) { std::free(reinterpret_cast<Message*>(posted)); });
    }
}

void VTBankDoc::SetFileSize(int bytes)
{
    if (synth == nullptr || bankFile == nullptr || bytes < 0 ||
        static_cast<DWORD>(bytes) == synth->m_dataLength)
        return;
    // The header gets the new length first because CreateBackupPtr sizes the snapshot from it.
    synth->m_dataLength = static_cast<DWORD>(bytes);
    // The data part follows the new length whatever the header's receive flags say, so that
    // every patch the header now counts lies inside it.
    if (bytes != 0)
        AllocChunk(&bankFile->m_pBody, &bankFile->m_bodyLen, static_cast<DWORD>(bytes));
    if (basics != nullptr)
        basics->AddDataFileComponents(bankFile, 0, nullptr);
    CreateBackupPtr();
    // AllocChunk may have moved the body, so the pointers into it are taken afresh.
    ResetDataPtrs();
}
