// VTGrpDoc: construction, the component list and its child documents, the modified state and
// closing.
#include "sets/VTGrpDoc.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "bank/VTBankDoc.h"
#include "core/DataFile.h"
#include "core/disk/VTDataList.h"
#include "editor/VTEditDoc.h"
#include "editor/VTAutomationManager.h"
#include "sets/ParentChild.h"
#include "editor/VTEditModule.h"
#include "hostshim/MsgBox.h"
#include "sets/GrpDocShared.h"
#include "sets/TVTGrp.h"

namespace {

// CanClose waits at most this many rounds of about 100 ms for the window's workers.
constexpr int kCloseWaitRounds = 20;
// Ten pumps of about 10 ms make up the 100 ms round, so with kCloseWaitRounds at 20 CanClose gives
// up after about two seconds.
constexpr int kPumpsPerRound = 10;  // PeekMessage runs the loop for about 10 ms
using grpdoc::kVstHost;

}  // namespace


VTGrpDoc::VTGrpDoc(VTBasics* services) : VTDoc(services, nullptr, nullptr)
{
    docType = kDocTypeSet;
    if (basics != nullptr) {
        basics->SetDoc(this);
        basics->m_ownerLabel = "VTGrpDoc";
    }
    // Only an environment above 0, a plug-in, gets the lock; 0 and the unconfigured -1 go without.
    if (basics != nullptr && basics->MainEnvironment(-1) > 0)
        InitializeCriticalSection(&automationLock);
}

VTGrpDoc::~VTGrpDoc()
{
    DeleteCriticalSection(&automationLock);
    ClearList();
    // Inside the class this call is the member FreeDataFile, not the global one. ClearList has
    // emptied dataLists by now, so VerifyDataFile finds no holder and each file is released
    // through basics.
    for (DataFile* file : bundleFiles)
        FreeDataFile(file);
    bundleFiles.clear();
}

// ---- the components ----------------------------------------------------------------------------

bool VTGrpDoc::Append(VTDataList* list, bool withChildren)
{
    bool all = true;
    for (VTDataList* entry = list; entry != nullptr; entry = entry->m_pNext) {
        {
            // The window's workers walk the list: it may move as it grows.
            std::unique_lock changing(componentsLock);
            // The lock covers the push alone; the child is made after it is released, so the
            // workers wait only for the list to grow.
            dataLists.push_back(entry);
        }
        // CreateChildDoc stands to the left of the && so that it still runs for later entries once
        // one has failed; the result then stays false.
        if (withChildren)
            all = CreateChildDoc(entry) && all;
    }
    return all;
}

// The children come after the automation list, so that an editor in a VST host takes it.
bool VTGrpDoc::Add(VTDataList* list)
{
    Append(list, false);
    LoadAutomationManager();
    return CreateChildDocs();
}

// The children exist before the automation list is loaded here, the reverse of Add. In a VST host
// with no active list yet, CreateChildDoc therefore takes its callback branch for a new editor.
bool VTGrpDoc::AddOnly(VTDataList* list)
{
    const bool all = Append(list, true);
    LoadAutomationManager();
    return all;
}

// Fills the automation arrays from the first component. A list that already holds ids is left
// alone, so the repeated calls from Add and AddOnly do not load it again.
void VTGrpDoc::LoadAutomationManager()
{
    // Only a plug-in (environment 1 or 2) has a host; -1 is a program not yet configured.
    if (basics == nullptr || basics->MainEnvironment(-1) <= 0 || automation.m_ids.GetSize() > 0 || dataLists.empty())
        return;
    DataFile* first = GetDataFile(0);
    const char* unit = GetUnitMake(first);
    char name[64] = {};
    std::snprintf(name, sizeof name, "%s", unit != nullptr ? unit : "");
    // A component saved by the program itself names the program: its make and model name it.
    const char* program = basics->GetAppName();
    // The precision caps the read at the combined size of both fields, since they need not end in
    // a zero. It relies on m_model following m_make directly in Synth.
    if (program != nullptr && std::strcmp(name, program) == 0)
        if (const Synth* synth = GetSynth(first))
            std::snprintf(name, sizeof name, "%.*s", static_cast<int>(sizeof synth->m_make + sizeof synth->m_model),
                          synth->m_make);
    VTAutomationManagerLoadAutomation(basics, name, automation.m_ids, automation.m_names, automation.m_pluginIds);
}

// dataLists decides the order and m_pNext only mirrors it, so links can be stale after the list
// has changed until this runs. For A, B, C it sets A to B, B to C and C to null.
VTDataList* VTGrpDoc::GrpBuildDataList()
{
    for (size_t i = 0; i < dataLists.size(); ++i)
        dataLists[i]->m_pNext = i + 1 < dataLists.size() ? dataLists[i + 1] : nullptr;
    return dataLists.empty() ? nullptr : dataLists.front();
}

void VTGrpDoc::InitBasics()
{
    for (VTDataList* entry : dataLists)
        InitBasics(entry);
}

// An entry without a child document is passed over, so this has to be called again for an entry
// whose child is made later.
void VTGrpDoc::InitBasics(VTDataList* entry)
{
    if (entry == nullptr || entry->m_pChildDoc == nullptr || basics == nullptr)
        return;
    if (VTBasics* child = entry->m_pChildDoc->GetBasics())
        basics->InitBasics(child);
}

// Makes the one document that shows and edits this entry. On failure m_pChildDoc stays null, so a
// later call can try again.
bool VTGrpDoc::CreateChildDoc(VTDataList* entry, bool)
{
    if (entry == nullptr)
        return false;
    // An existing child counts as success. That lets CreateChildDocs run over the whole list after
    // an Add and make just the missing ones.
    if (entry->m_pChildDoc != nullptr)
        return true;
    if (entry->m_pDataFile == nullptr)
        return false;
    // When the set has an owner document itself, the child gets that one as owner; the set is
    // passed beside it in either case.
    VTDoc* owner = ownerDoc != nullptr ? ownerDoc : this;
    CWnd* frame = basics != nullptr ? basics->GetMDIFrame() : nullptr;
    VTBasics* childBasics = nullptr;
    // A bank gets a services object allocated here. An editor is created from the set's own, and
    // its services object is fetched from it afterwards.
    if (IsBankFile(entry->m_pDataFile)) {
        childBasics = AllocVTBasics(frame);
        if (childBasics == nullptr)
            return false;
        entry->m_pChildDoc = new VTBankDoc(childBasics, entry->m_pDataFile, this, owner);
    } else {
        VTEditDoc* editor = CreateVTEditDoc(frame, entry->m_pDataFile, basics, this, owner);
        if (editor == nullptr)
            return false;
        editor->m_ownsDataFile = 1;  // the component's data file is the child's from now on
        entry->m_pChildDoc = editor;
        childBasics = editor->GetBasics();
        // In a VST host the editor takes the set's automation list, or the host learns of an
        // editor whose parameters it has not numbered yet.
        if (basics != nullptr && basics->MainEnvironment(-1) == kVstHost) {
            // Without an active list the callback runs only while m_paramFirst is still -1, and
            // only if both the function and its user data are set.
            if (automation.isActive())
                editor->SendMessage(33025, 0, reinterpret_cast<LPARAM>(&automation));
            else if (entry->m_paramFirst == -1 && childCreatedCallback != nullptr && childCreatedUserData != nullptr)
                childCreatedCallback(childCreatedUserData, 0, 0, entry);
        }
    }
    // Both branches arrive here with the child's services object. If the set has no option data,
    // the child's is left as it was.
    if (basics != nullptr && childBasics != nullptr)
        if (void* option = basics->GetOPTData())
            childBasics->SetOPTData(option);
    return true;
}

bool VTGrpDoc::CreateChildDocs()
{
    for (VTDataList* entry : dataLists) {
        if (CreateChildDoc(entry))
            continue;
        const Synth* synth = GetSynth(entry->m_pDataFile);
        // One byte longer than m_model and zeroed, so a name that fills the field still ends in a
        // zero. The sizeof does not evaluate synth, which may be null here; the caption is then
        // empty.
        char caption[sizeof synth->m_model + 1] = {};
        if (synth != nullptr)
            std::memcpy(caption, synth->m_model, sizeof synth->m_model);
        MessageBox(basics != nullptr ? basics->GetMDIFrame() : nullptr,
                   "VTGrpDoc::CreateChildDocs() Internal Error!\nFailed to create Child Doc",
                   caption, MB_OK);
        return false;
    }
    return true;
}

// Matches the new chain to the present components by m_instrumentId. A matched component keeps its
// entry, child and place and takes over the new data file; unmatched new entries are appended, and
// unmatched old ones are deleted. A set of A and B given the chain C, A becomes A, C.
bool VTGrpDoc::SetDataList(VTDataList* list)
{
    // Also a window not on screen yet may have searches running: the components that go may
    // be read by any of them, so all stop, and what stays is searched again at the end.
    GrpWindow* window = GetWnd();
    if (window != nullptr)
        window->StopParentChildWork();
    // Starts as a copy of the list and loses an entry with each match, so what is left at the end
    // is what must go, and no component is matched twice.
    std::vector<VTDataList*> old = dataLists;
    std::vector<VTDataList*> incoming;
    // The chain is copied first because matched entries are deleted during the pass, and their
    // m_pNext goes with them.
    for (VTDataList* entry = list; entry != nullptr; entry = entry->m_pNext)
        incoming.push_back(entry);
    // Walking from the back keeps the iterator usable: erase returns the position after the
    // removed entry, which has been dealt with already, and the next step moves in front of it.
    for (auto in = incoming.end(); in != incoming.begin();) {
        --in;
        const Synth* given = GetSynth((*in)->m_pDataFile);
        if (given == nullptr)
            continue;
        auto match = std::find_if(old.begin(), old.end(), [&](VTDataList* entry) {
            const DataFile* own = entry->m_pChildDoc != nullptr ? entry->m_pChildDoc->GetDataFile()
                                                                : entry->m_pDataFile;
            const Synth* synth = GetSynth(own);
            return synth != nullptr && synth->m_instrumentId == given->m_instrumentId;
        });
        if (match == old.end())
            continue;
        VTDataList* kept = *match;
        // The old file is freed only after the child and the entry have both moved to the new one,
        // so neither points at freed memory in between.
        DataFile* previous = kept->m_pDataFile;
        // The child lets go of its file without freeing it: the set frees it, once.
        if (kept->m_pChildDoc != nullptr)
            kept->m_pChildDoc->SetDataFile((*in)->m_pDataFile);
        {
            std::unique_lock changing(componentsLock);
            kept->m_pDataFile = (*in)->m_pDataFile;
        }
        // If the chain hands back the very file the component holds, freeing it would destroy the
        // file just kept.
        if (previous != kept->m_pDataFile)
            ::FreeDataFile(previous);
        (*in)->m_pDataFile = nullptr;
        // Only the bare entry goes: its data file now belongs to the kept component.
        delete *in;
        in = incoming.erase(in);
        old.erase(match);
    }
    for (VTDataList* entry : incoming) {
        {
            std::unique_lock changing(componentsLock);
            dataLists.push_back(entry);
        }
        CreateChildDoc(entry);
    }
    for (VTDataList* dropped : old) {
        {
            std::unique_lock changing(componentsLock);
            // The entry leaves the list under the lock before it is destroyed, so a worker can no
            // longer look it up.
            dataLists.erase(std::find(dataLists.begin(), dataLists.end(), dropped));
        }
        DeleteEntry(dropped);
    }
    // Kept and appended entries still carry the links of their former chains.
    GrpBuildDataList();
    if (window != nullptr)
        window->ResumeParentChildWork();
    return true;
}

// The window's selection is used directly as an index into dataLists. With no live window or an
// index out of range, the first component answers.
VTDataList* VTGrpDoc::GetDataList()
{
    if (GetWndExists()) {
        const int selected = GetWnd()->SelectedIndex();
        if (selected >= 0 && selected < GetDataFileCount())
            return dataLists[selected];
    }
    return dataLists.empty() ? nullptr : dataLists.front();
}

// Either id of a component will do, and the first match in list order wins, even if a later
// component has the id as its m_instrumentId.
VTDataList* VTGrpDoc::GetDataListForID(WORD id)
{
    // GetSynth's test in line: readers of a component's bytes ask once for every byte.
    for (VTDataList* entry : dataLists) {
        const DataFile* file = entry != nullptr ? entry->m_pDataFile : nullptr;
        // A header shorter than Synth counts as none, so its fields are not read past the end.
        const Synth* synth = file != nullptr && file->m_shdrLen >= sizeof(Synth) ? file->m_pShdr : nullptr;
        if (synth != nullptr && (synth->m_instrumentId == id || synth->m_secondId == id))
            return entry;
    }
    return nullptr;
}

int VTGrpDoc::GetIndexForDL(VTDataList* entry)
{
    auto found = std::find(dataLists.begin(), dataLists.end(), entry);
    return found == dataLists.end() ? -1 : static_cast<int>(found - dataLists.begin());
}

// Skips components without a data file, so it can find one where GetDataFile(0) returns null.
DataFile* VTGrpDoc::GetDataFile()
{
    for (VTDataList* entry : dataLists)
        if (entry != nullptr && entry->m_pDataFile != nullptr)
            return entry->m_pDataFile;
    return nullptr;
}

DataFile* VTGrpDoc::GetDataFile(int index)
{
    if (index < 0 || index >= static_cast<int>(dataLists.size()) || dataLists[index] == nullptr)
        return nullptr;
    return dataLists[index]->m_pDataFile;
}

int VTGrpDoc::GetDataFileCount() { return static_cast<int>(dataLists.size()); }

bool VTGrpDoc::VerifyDataFile(DataFile* file)
{
    if (file == nullptr)
        return false;
    // Compares the pointers without reading through them, so the answer depends only on what the
    // list holds.
    return std::any_of(dataLists.begin(), dataLists.end(),
                       [&](VTDataList* entry) { return entry != nullptr && entry->m_pDataFile == file; });
}

// The children drop their references first. The file is then freed only if no component holds it,
// so a call for a file still in the set leaves it allocated.
void VTGrpDoc::FreeDataFile(DataFile* file)
{
    RemoveReferencesToDF(file);
    if (!VerifyDataFile(file) && basics != nullptr)
        basics->FreeDataFile(file);
}

void VTGrpDoc::RemoveReferencesToDF(DataFile* file)
{
    for (VTDataList* entry : dataLists)
        if (entry != nullptr && entry->m_pChildDoc != nullptr)
            entry->m_pChildDoc->RemoveReferencesToDF(file);
}

// The entry must be out of dataLists before this runs. The window goes before the child document
// it shows, and a data file is freed directly only when there is no child to do it.
void VTGrpDoc::DeleteEntry(VTDataList* entry)
{
    if (VTDoc* child = entry->m_pChildDoc) {
        // The child's window shows a component the set no longer holds.
        CWnd* window = entry->m_pEditorWnd != nullptr ? entry->m_pEditorWnd : child->GetDocWnd();
        if (window != nullptr && window->GetSafeHwnd() != nullptr)
            window->DestroyWindow();
        delete child;  // frees the component's data file
    } else {
        ::FreeDataFile(entry->m_pDataFile);
    }
    entry->m_pChildDoc = nullptr;
    entry->m_pDataFile = nullptr;
    if (entry->m_hasLock != 0)
        DeleteCriticalSection(&entry->m_lock);
    delete entry->m_pLinks;
    delete entry;
}

// The list is emptied in one step under the lock and the entries are deleted after it is released,
// so code that runs during the deletion sees an empty set.
void VTGrpDoc::ClearList()
{
    std::vector<VTDataList*> entries;
    {
        std::unique_lock changing(componentsLock);
        entries.swap(dataLists);
    }
    for (VTDataList* entry : entries)
        if (entry != nullptr)
            DeleteEntry(entry);
}

// Goes through the components in order and stops with false at the first one that has no data
// file, even if a later one has defined patches.
bool VTGrpDoc::IsOneOrMoreDefined()
{
    for (VTDataList* entry : dataLists) {
        if (entry == nullptr || entry->m_pDataFile == nullptr)
            return false;
        const DataFile* file = entry->m_pDataFile;
        const Synth* synth = GetSynth(file);
        if (synth != nullptr && synth->m_usesPatchBits != 0) {
            if (file->m_pBdef == nullptr)
                continue;
            const DWORD count = synth->m_patchCount;  // packed: copied before std::min binds it
            // The smaller of patch count and bits present keeps the read inside the map: 128
            // patches with an m_bdefLen of 8 give 64 to test.
            const DWORD patches = std::min<DWORD>(count, file->m_bdefLen * 8);
            // Patch n is bit n % 8 of byte n / 8, so patch 10 is bit 2 of byte 1. A clear bit
            // counts as defined.
            for (DWORD n = 0; n < patches; ++n)
                if (((file->m_pBdef[n / 8] >> (n % 8)) & 1) == 0)
                    return true;
            continue;
        }
        const DFXtra* xtra = GetXtra(file);
        if (xtra != nullptr && xtra->m_notDefined == 0)
            return true;
    }
    return false;
}

// ---- state ------------------------------------------------------------------------------------

int VTGrpDoc::GetDirty()
{
    if (fileRecord.modified != 0)
        return 1;
    for (VTDataList* entry : dataLists) {
        if (entry != nullptr && entry->m_pChildDoc != nullptr && entry->m_pChildDoc->GetDirty()) {
            // The child's state is stored in the set's own flag, so the set stays modified until
            // the flag is cleared, even if the child is clean by then.
            fileRecord.modified = 1;
            return 1;
        }
    }
    return 0;
}

// The children are cleared along with the flag; otherwise the next GetDirty would set it again
// from a child still modified.
void VTGrpDoc::ClearDirty()
{
    fileRecord.modified = 0;
    for (VTDataList* entry : dataLists)
        if (entry != nullptr && entry->m_pChildDoc != nullptr)
            entry->m_pChildDoc->ClearDirty();
}

void VTGrpDoc::OnTimer(unsigned int id)
{
    for (VTDataList* entry : dataLists)
        if (entry != nullptr && entry->m_pChildDoc != nullptr)
            entry->m_pChildDoc->OnTimer(id);
}

// Null when there is no window and also when wnd is of another class.
GrpWindow* VTGrpDoc::GetWnd() { return dynamic_cast<GrpWindow*>(wnd); }

bool VTGrpDoc::GetWndExists()
{
    GrpWindow* window = GetWnd();
    return window != nullptr && window->IsLive();
}

void VTGrpDoc::SetMDIFrame(CWnd* frame)
{
    if (basics != nullptr)
        basics->m_ownerWnd = frame;
    for (VTDataList* entry : dataLists)
        if (entry != nullptr && entry->m_pChildDoc != nullptr && entry->m_pChildDoc->GetBasics() != nullptr)
            entry->m_pChildDoc->GetBasics()->m_ownerWnd = frame;
}

// A verified close skips the remaining checks. Otherwise a child can refuse at once, and only then
// are the window's workers waited for.
int VTGrpDoc::CanClose()
{
    if (CanCloseVerified())
        return 1;
    for (VTDataList* entry : dataLists)
        if (entry != nullptr && entry->m_pChildDoc != nullptr && !entry->m_pChildDoc->CanClose())
            return 0;
    if (!GetWndExists())
        return 1;
    GrpWindow* window = GetWnd();
    // The counters fall only on the main thread, so the loop runs while this one waits.
    for (int round = 0;; ++round) {
        // Tested before the round limit, so workers that finish during the last wait still let the
        // set close.
        if (!window->WorkersRun())
            return 1;
        if (round == kCloseWaitRounds)
            return 0;
        MSG message{};
        for (int i = 0; i < kPumpsPerRound; ++i)
            PeekMessage(&message, nullptr, 0, 0, 1);
    }
}

// True means busy, the opposite sense of CanClose. It only looks and does not wait.
bool VTGrpDoc::CanCloseTest()
{
    if (receiveMode != 0)
        return true;
    GrpWindow* window = GetWnd();
    return window != nullptr && window->WorkersRun();
}

void VTGrpDoc::EnterAutomationCS() { EnterCriticalSection(&automationLock); }

void VTGrpDoc::LeaveAutomationCS() { LeaveCriticalSection(&automationLock); }

void VTGrpDoc::spacer1() {}
void VTGrpDoc::spacer2() {}
void VTGrpDoc::spacer3() {}
void VTGrpDoc::spacer4() {}
void VTGrpDoc::spacer5() {}
void VTGrpDoc::spacer6() {}
void VTGrpDoc::spacer7() {}
void VTGrpDoc::spacer8() {}
void VTGrpDoc::spacer9() {}

VTDataList* GrpDocDataList(VTDoc* doc)
{
    // The cast gives null for a null document as well as for another kind, and both answer null.
    auto* set = dynamic_cast<VTGrpDoc*>(doc);
    return set != nullptr ? set->GrpBuildDataList() : nullptr;
}

VTGrpDoc* CreateVTGrpDoc(CWnd* frame)
{
    VTBasics* basics = AllocVTBasics(frame);
    if (basics == nullptr)
        return nullptr;
    // The document owns the services object from here on, so the caller has only the document to
    // delete.
    return new VTGrpDoc(basics);
}
