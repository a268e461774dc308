// VTGrpDoc: bundles, set files that hold copies of some components, loaded back into the
// matching components; and the per-set profile of the instrument settings.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/DataFile.h"
#include "core/SmallServices.h"
#include "core/codec/PatchNames.h"
#include "core/disk/CollectionFiles.h"
#include "core/disk/DiskAccess.h"
#include "core/disk/VTDataList.h"
#include "hostshim/FileDialog.h"
#include "hostshim/Files.h"
#include "sets/TVTGrp.h"
#include "sets/VTGrpDoc.h"
#include "studio/StudioSupport.h"

namespace {

constexpr BYTE kLoadDataFile = 35;  // record sub-code: the editor takes the data file over
constexpr DWORD kBundleSavePanelFlags = 271;
constexpr DWORD kOpenPanelFlags = 44;
// A component's parent/child requests use its data file: a replaced file waits for them this
// many rounds of about 10 ms.
constexpr int kQueueWaitRounds = 200;

// The panels' filter and default extension for a type text.
struct BundleTypes {
    char filter[300];
    char extension[300];
};

// Builds both panel texts from one type. With "Prog" the filter is "Bundle
// (*.Prog.KLB)|*.Prog.KLB|" and the extension "Prog.KLB"; a null or empty type gives plain "KLB".
// A text too long for its 300 bytes is cut, still terminated.
BundleTypes TypesFor(const char* type)
{
    BundleTypes t{};
    if (type != nullptr && type[0] != 0) {
        std::snprintf(t.filter, sizeof t.filter, "Bundle (*.%s.KLB)|*.%s.KLB|", type, type);
        std::snprintf(t.extension, sizeof t.extension, "%s.KLB", type);
    } else {
        std::snprintf(t.filter, sizeof t.filter, "Bundle (*.KLB)|*.KLB|");
        std::snprintf(t.extension, sizeof t.extension, "KLB");
    }
    return t;
}

// Macros name the type and subfolder: a type is one plain name, a subfolder stays below the
// data folder.
bool SafeBundleTexts(const char* type, const char* subfolder)
{
    // Null and empty texts pass, because TypesFor and StartFolder both treat them as not given.
    const bool plainType = type == nullptr || type[0] == 0 || IsPlainName(type);
    return plainType && (subfolder == nullptr || subfolder[0] == 0 || studio::StaysBelow(subfolder));
}

// The data folder, then the first element of the component's folder text and the subfolder,
// which are made first.
void StartFolder(VTBasics* basics, const DataFile* file, const char* subfolder, char* start)
{
    basics->MainGetDataPath(start, 256);
    std::string below;
    if (const Synth* synth = GetSynth(file)) {
        // One byte longer than the header field and zeroed, so the text ends even when the field
        // is filled to its last byte.
        char folderText[sizeof synth->m_folder + 1] = {};
        std::memcpy(folderText, synth->m_folder, sizeof synth->m_folder);
        char first[sizeof folderText] = {};
        GetFirstFolder(folderText, first);
        // A first element that is not a plain name is dropped; the start folder is then the data
        // folder with the subfolder, if there is one.
        if (IsPlainName(first))
            below = first;
    }
    if (subfolder != nullptr && subfolder[0] != 0)
        below = below.empty() ? std::string(subfolder) : below + "/" + subfolder;
    // Without a data folder the tree would start at the root.
    if (below.empty() || start[0] == 0)
        return;
    // The tree is made while start still holds the bare data folder, and only then is the relative
    // part appended. The other way round, the relative part would be applied twice.
    basics->CreateDirectoryTree(start, below.data());
    FileAppendPath(start, below.c_str());
}

// "a.Prog.KLB.Prog.KLB" keeps one default extension: the panel may add it to a name that
// already ends with it.
void CutDoubledExtension(char* name, const char* extension)
{
    const size_t n = std::strlen(name);
    const size_t e = std::strlen(extension);
    // The name must hold the extension twice and one character between them. This also keeps the
    // unsigned subtractions below from wrapping.
    if (n < 2 * e + 1)
        return;
    // For "a.Prog.KLB.Prog.KLB" n is 19 and e is 8: the copies start at 11 and 2, and the end is
    // set at 10, which leaves "a.Prog.KLB".
    if (std::strcmp(name + n - e, extension) == 0 && std::strncmp(name + n - 2 * e - 1, extension, e) == 0)
        name[n - e - 1] = 0;
}

}  // namespace

void VTGrpDoc::BundleInit()
{
    // The list is emptied before the first file is freed, so the member never holds a pointer to a
    // freed file. The id map is left alone.
    std::vector<DataFile*> files;
    files.swap(bundleFiles);
    for (DataFile* file : files)
        FreeDataFile(file);
}

// Collects duplicates, so later edits of a component do not reach the bundle. Each component with
// this id is copied, and the id is compared as 16 bits. The copies stay in bundleFiles until
// BundleInit frees them.
void VTGrpDoc::BundleAdd(int typeId)
{
    if (basics == nullptr)
        return;
    for (VTDataList* entry : dataLists) {
        const Synth* synth = GetSynth(entry->m_pDataFile);
        if (synth == nullptr || synth->m_instrumentId != static_cast<WORD>(typeId))
            continue;
        if (DataFile* copy = basics->AllocDataDup(entry->m_pDataFile))
            bundleFiles.push_back(copy);
    }
}

// The map is a flat list of pairs, the id in the file and then the id to use instead. Id 0 clears
// it and value 0 removes one pair. Returns 1 when a pair was changed, -1 when there was none to
// remove, otherwise 0.
int VTGrpDoc::BundleIDMap(int id, int value)
{
    if (id == 0) {
        bundleIdMap.clear();
        return 0;
    }
    for (size_t i = 0; i + 1 < bundleIdMap.size(); i += 2) {
        if (bundleIdMap[i] != static_cast<DWORD>(id))
            continue;
        if (value == 0) {
            // Both halves go together, so that ids stay at even positions.
            bundleIdMap.erase(bundleIdMap.begin() + static_cast<long>(i), bundleIdMap.begin() + static_cast<long>(i) + 2);
            return 0;
        }
        bundleIdMap[i + 1] = static_cast<DWORD>(value);
        return 1;
    }
    if (value == 0)
        return -1;
    bundleIdMap.push_back(static_cast<DWORD>(id));
    bundleIdMap.push_back(static_cast<DWORD>(value));
    return 0;
}

// Returns 0 once the bundle is written, otherwise -1. Past the first check each way out empties
// the bundle, a cancelled panel included, so the files must be added again before another save.
int VTGrpDoc::BundleFileSave(char* type, char* subfolder)
{
    if (bundleFiles.empty() || basics == nullptr)
        return -1;
    if (!SafeBundleTexts(type, subfolder)) {
        basics->MonitorMsg("Bundle: the type or folder is not a plain name below the data folder");
        BundleInit();
        return -1;
    }
    const BundleTypes types = TypesFor(type);
    DataFile* first = bundleFiles.front();
    char initialName[256] = {};
    Synth* synth = GetSynth(first);
    // Only a single patch with a body proposes a file name; for a bank the panel opens with an
    // empty one.
    if (synth != nullptr && !IsBankFile(first) && first->m_pBody != nullptr)
        ::BuildName(synth, first, initialName);
    char start[256] = {};
    StartFolder(basics, first, subfolder, start);
    CFileDialog panel(false, types.extension, initialName, kBundleSavePanelFlags, types.filter, basics->GetMDIFrame());
    panel.m_ofn.lpstrInitialDir = start;
    panel.m_ofn.lpstrTitle = "Save Bundle As...";
    if (panel.DoModal() != 1) {
        BundleInit();
        return -1;
    }
    char folder[256] = {};
    char name[256] = {};
    GenSplitFileName(panel.m_ofn.lpstrFile, folder, name);
    // Runs after the split, so the folder's separators are not touched.
    RemoveInvalidFilenameChars(name);
    if (type != nullptr && type[0] != 0)
        CutDoubledExtension(name, types.extension);
    // Temporary entries lend the bundle's data files to the writer.
    std::vector<VTDataList*> entries;
    for (DataFile* file : bundleFiles) {
        // Each new entry is linked behind the one before it. The chain has at least one entry,
        // since an empty bundle was turned away at the top.
        entries.push_back(new VTDataList);
        entries.back()->m_pDataFile = file;
        if (entries.size() > 1)
            entries[entries.size() - 2]->m_pNext = entries.back();
    }
    const bool written = basics->DiskDataBaseWrite(1, folder, name, entries.front(), true) != 0;
    for (VTDataList* entry : entries)
        delete entry;
    BundleInit();
    return written ? 0 : -1;
}

// Returns 0 when the load succeeded, and -1 on a cancelled panel, a refused text or a failed read.
// The first component of the set decides the start folder.
int VTGrpDoc::BundleFileOpen(char* type, char* subfolder)
{
    VTDataList* chain = GrpBuildDataList();
    if (chain == nullptr || chain->m_pDataFile == nullptr || basics == nullptr)
        return -1;
    if (!SafeBundleTexts(type, subfolder)) {
        basics->MonitorMsg("Bundle: the type or folder is not a plain name below the data folder");
        return -1;
    }
    const BundleTypes types = TypesFor(type);
    char start[256] = {};
    StartFolder(basics, chain->m_pDataFile, subfolder, start);
    CFileDialog panel(true, types.extension, nullptr, kOpenPanelFlags, types.filter, basics->GetMDIFrame());
    panel.m_ofn.lpstrInitialDir = start;
    panel.m_ofn.lpstrTitle = "Open Bundle...";
    if (panel.DoModal() != 1)
        return -1;
    char folder[256] = {};
    char name[256] = {};
    GenSplitFileName(panel.m_ofn.lpstrFile, folder, name);
    return BundleLoad(folder, name) != 0 ? 0 : -1;
}

// Returns the reader's result, which says nothing about how many files found a component. Each
// file read goes one of three ways: to an open editor, into the matching component, or freed.
int VTGrpDoc::BundleLoad(char* folder, char* fileName)
{
    if (basics == nullptr)
        return 0;
    VTDataList* read = nullptr;
    const int result = basics->DiskDataBaseRead(0, folder, fileName, &read);
    if (result != 0) {
        isSynchronized = 0;
        GrpWindow* window = GetWndExists() ? GetWnd() : nullptr;
        for (VTDataList* entry = read; entry != nullptr; entry = entry->m_pNext) {
            DataFile* file = entry->m_pDataFile;
            // The entry lets go of the file, which this loop now has to hand on or free; the list
            // itself is released at the end.
            entry->m_pDataFile = nullptr;
            Synth* synth = GetSynth(file);
            if (synth == nullptr) {
                ::FreeDataFile(file);
                continue;
            }
            // Only the first matching pair is applied. With pairs 5 to 7 and 7 to 9, a file with
            // id 5 becomes 7 and stays 7.
            for (size_t i = 0; i + 1 < bundleIdMap.size(); i += 2)
                if (bundleIdMap[i] == synth->m_instrumentId) {
                    synth->m_instrumentId = static_cast<WORD>(bundleIdMap[i + 1]);
                    break;
                }
            VTDataList* target = nullptr;
            // The first component with the id takes the file, after the id has been mapped.
            for (VTDataList* own : dataLists) {
                const Synth* ownSynth = GetSynth(own->m_pDataFile);
                if (ownSynth != nullptr && ownSynth->m_instrumentId == synth->m_instrumentId) {
                    target = own;
                    break;
                }
            }
            if (target == nullptr) {
                ::FreeDataFile(file);
                continue;
            }
            target->m_synchronized = 0;
            if (target->m_pEditorWnd != nullptr) {
                Message record{};
                record.m_code = kLoadDataFile;
                record.m_args[0] = file;
                // An open editor takes the file over, so the entry's own pointer is not changed
                // here. The record may live on the stack because SendMessage returns only after
                // the message is handled.
                target->m_pEditorWnd->SendMessage(0x8000, 0, reinterpret_cast<LPARAM>(&record));
                continue;
            }
            // Running parent/child requests read the component's data file: it is not freed
            // under them.
            for (int round = 0; window != nullptr && window->PendingLineCount() != 0; ++round) {
                // 200 rounds of about 10 ms give the queue roughly two seconds.
                if (round == kQueueWaitRounds) {
                    basics->MonitorMsg("Bundle: a component is busy; its data were not replaced");
                    break;
                }
                MSG message{};
                PeekMessage(&message, nullptr, 0, 0, 1);
            }
            // The loop ends either with an empty queue or after the last round; this second look
            // tells them apart.
            if (window != nullptr && window->PendingLineCount() != 0) {
                ::FreeDataFile(file);
                continue;
            }
            // The child document and the entry both get the new file before the old one is freed,
            // so neither is left pointing at freed memory.
            DataFile* old = target->m_pDataFile;
            if (target->m_pChildDoc != nullptr)
                target->m_pChildDoc->SetDataFile(file);
            target->m_pDataFile = file;
            if (old != file)
                FreeDataFile(old);
            SetDataListSynchronized(target, 0);
        }
        FreeDataList(read);
    }
    GetIsSynchronized();
    return result;
}
