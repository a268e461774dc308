// TVTGrp: binding the parent/child library of the set's instrument, the host callback object it
// is given, and the window's name and byte services behind it.
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/codec/PatchNames.h"
#include "core/disk/VTDataList.h"
#include "hostshim/App.h"
#include "hostshim/FreeFunctions.h"
#include "sets/GrpComponentFacts.h"
#include "sets/MoveInfo.h"
#include "sets/ParentChild.h"
#include "sets/TVTGrpWindow.h"
#include "sets/VTGrpDoc.h"

namespace {

// Binds a set window to a library that knows which patches of one bank refer to patches of
// another. OpenParentChildDll picks the library by the set's components and gives it a
// ParentChildCallback, through which it asks the window for names, bytes and locations. Those
// questions may come from worker threads, so lookups hold the lock from ReadComponents, and the
// library is released only after the workers have ended. StopParentChildWork notes what it
// interrupts so that ResumeParentChildWork can ask for it again.
constexpr UINT kForgetLine = 33140;
constexpr UINT kPatchDefined = 33134;
constexpr int kNameBuffer = 256;

// Null and all-blank texts both give an empty string. For two blanks, "A 1", a blank and a line
// end, first is 2 and last is 4, so three characters are kept and the inner blank survives.
std::string Trimmed(const char* text)
{
    std::string s = text != nullptr ? text : "";
    const size_t first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return "";
    const size_t last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

// No size is passed along, so a buffer handed to the callbacks must have room for 256 bytes;
// longer text is cut and still terminated. A null buffer is accepted and gets nothing.
void CopyOut(const std::string& text, char* out)
{
    if (out != nullptr)
        std::snprintf(out, kNameBuffer, "%s", text.c_str());
}

}  // namespace

// ---- Binding --------------------------------------------------------------------------------------

void TVTGrp::OpenParentChildDll()
{
    if (parentChildTried != 0 || doc == nullptr || services == nullptr)
        return;
    // Set before the search, so a set without a usable library is not searched again on each
    // request. It is cleared when the data files are freed. The guard above leaves it clear, so a
    // call made before the document exists does not use up the attempt.
    parentChildTried = 1;
    char instruments[1024] = {};
    services->MainGetInstrPath(instruments, sizeof instruments);
    // The first component whose definition is a template name settles the matter: each path after
    // the name check ends in a return, so a set has at most one library.
    for (VTDataList* entry : doc->dataLists) {
        const Synth* synth = GetSynth(entry->m_pDataFile);
        char definition[80] = {};
        if (synth == nullptr || GetDefn(synth, definition, sizeof definition) == nullptr || !IsTemplateName(definition))
            continue;
        char name[40] = {};
        grpfacts::InstrumentName(entry->m_pDataFile, name, sizeof name);
        char program[1024] = {};
        services->MainGetProgramPath(program, sizeof program);
        const ParentChildLibrarySearch found = FindParentChildLibrary(instruments, program, definition, name);
        if (!found.refused.empty()) {
            // The names come from the set file: a path they steer out of its folder loads nothing.
            const std::string line = "Parent/child library refused: " + found.refused;
            services->MonitorMsg(line.c_str());
        }
        if (found.path.empty())
            return;
        parentChildLibrary = AfxLoadLibrary(found.path.c_str());
        if (parentChildLibrary == nullptr)
            return;
        auto factory = reinterpret_cast<GetParentChildInterfaceFn>(GetProcAddress(parentChildLibrary, "GetParentChildInterface"));
        if (factory == nullptr)
            return;
        parentChildDll = factory(name);
        if (parentChildDll == nullptr)
            return;
        parentChildCallback = new ParentChildCallback(this);
        // The callback is in place before Initialize, so the library can use it from that call on.
        // The version comes last; 2 is the value that turns on the reference lists in the engine.
        parentChildDll->callback = parentChildCallback;
        parentChildDll->Initialize();
        parentChildMode = parentChildDll->GetVersion();
        return;
    }
}

void TVTGrp::WaitForReferenceThreads()
{
    // The workers call the library and through it this window: they end first. A worker may
    // wait for the main thread to answer its callback, so the loop runs meanwhile.
    stopping = true;
    auto running = [this] {
        for (const ReferenceWorker& worker : referenceWorkers)
            if (!worker.record->finished)
                return true;
        return false;
    };
    while (running())
        PeekMessage(nullptr, nullptr, 0, 0, 0);
    // A worker uses its record until it ends, so the thread is joined first and the record deleted
    // after. A result message still in the queue may now carry the address of a deleted record;
    // the finish methods look it up in referenceWorkers, emptied below, and ignore it.
    for (ReferenceWorker& worker : referenceWorkers) {
        if (worker.thread.joinable())
            worker.thread.join();
        delete worker.record;
    }
    referenceWorkers.clear();
    // The finish methods normally undo these marks and counts, but they skip workers that ended
    // here. A mark left at 1 would stop ParentChild_FindChildReferences from ever searching that
    // bank again.
    if (doc != nullptr)
        for (VTDataList* entry : doc->dataLists)
            entry->m_searching = 0;
    findChildrenCount = 0;
    pendingLineCount = 0;
    findChildrenAgain = 0;
    // Back to false so that the same window can start new workers, as ResumeParentChildWork does.
    stopping = false;
}

// The order matters. Workers call the library, so they end first; the library's object has its
// code in the loaded module, so it is deleted before the module is unloaded. Each pointer is
// reset, so a second call does no harm.
void TVTGrp::ReleaseParentChildDll()
{
    WaitForReferenceThreads();
    FreeUnusedFiles();
    delete parentChildDll;
    parentChildDll = nullptr;
    delete parentChildCallback;
    parentChildCallback = nullptr;
    if (parentChildLibrary != nullptr)
        AfxFreeLibrary(parentChildLibrary);
    parentChildLibrary = nullptr;
}

void TVTGrp::StopParentChildWork()
{
    parentChildProcs.DeleteAll();
    // Noted before the wait, because WaitForReferenceThreads deletes the records. A line request
    // keeps its bank and patch; for list searches one flag is enough, since they are all repeated
    // together.
    for (const ReferenceWorker& worker : referenceWorkers) {
        if (const auto* line = dynamic_cast<const CreateParentChildLineThreadData*>(worker.record))
            cancelledLines.emplace_back(line->bankId, line->patch);
        else
            cancelledLists = true;
    }
    WaitForReferenceThreads();
    FreeUnusedFiles();
}

void TVTGrp::ResumeParentChildWork()
{
    // The notes are moved out first, so they are used up even when there is no library and the
    // function returns early, and they cannot be replayed by a later call.
    std::vector<std::pair<int, int>> lines;
    lines.swap(cancelledLines);
    const bool lists = std::exchange(cancelledLists, false);
    if (parentChildDll == nullptr)
        return;
    // Lists half filled when their searches stopped are emptied and filled again.
    if (lists && parentChildMode == 2) {
        ParentChild_InitializeDataList();
        ParentChild_RemoveAllChildReferences();
        ParentChild_FindAllChildReferences();
    }
    // The bank windows still wait for these lines; those of components gone are not asked.
    for (const auto& [bankId, patch] : lines)
        if (VTDataList* entry = BankEntry(bankId); entry != nullptr && entry->m_pEditorWnd != nullptr)
            ParentChildLineRequest(bankId, patch);
}

void TVTGrp::CloseWindowsAndFreeDataFiles(bool freeFiles)
{
    // The queued searches and the reference threads read the data files that go now; nothing
    // of them runs again.
    StopParentChildWork();
    cancelledLines.clear();
    cancelledLists = false;
    TVTGrpParts::CloseWindowsAndFreeDataFiles(freeFiles);
    // The window is kept for the next set (File > Open in the single-instrument program): that
    // set's instrument brings its own library, or none, and is searched for anew.
    if (freeFiles) {
        ReleaseParentChildDll();
        parentChildTried = 0;
        // 1 is the mode without reference lists; the next library's GetVersion may raise it again.
        parentChildMode = 1;
    }
}

// ---- Window services --------------------------------------------------------------------------------

VTDataList* TVTGrp::BankEntry(int bankId)
{
    // Only 1 to 65535 can name a bank, so a component whose number is 0 is not found. With
    // duplicate numbers the first in list order wins. This takes no lock itself: a worker must
    // already hold the one from ReadComponents. The entry found need not be a bank, which
    // BankWindow checks on its own.
    if (doc == nullptr || bankId <= 0 || bankId > 0xFFFF)
        return nullptr;
    for (VTDataList* entry : doc->dataLists) {
        const Synth* synth = GetSynth(entry->m_pDataFile);
        if (synth != nullptr && synth->m_instrumentId == bankId)
            return entry;
    }
    return nullptr;
}

CWnd* TVTGrp::BankWindow(int bankId)
{
    // Workers ask too: the list is read under the lock, the window is asked without it.
    const auto reading = ReadComponents();
    VTDataList* entry = BankEntry(bankId);
    return entry != nullptr && IsBankFile(entry->m_pDataFile) ? entry->m_pEditorWnd : nullptr;
}

bool TVTGrp::CallbackGetPatchName(int bankId, int patch, char* out)
{
    const auto reading = ReadComponents();
    VTDataList* entry = BankEntry(bankId);
    if (entry == nullptr)
        return false;
    char name[96] = {};
    doc->GetPatchName(entry->m_pDataFile, name, patch);
    CopyOut(Trimmed(name), out);
    return true;
}

// Unlike the form with a bank number, this one copies the name with its blanks, and it answers
// true with an empty text when there is no document.
bool TVTGrp::CallbackGetPatchName(DataFile* file, int patch, char* out)
{
    char name[96] = {};
    if (doc != nullptr)
        doc->GetPatchName(file, name, patch);
    CopyOut(name, out);
    return true;
}

bool TVTGrp::CallbackGetPatchBankAndName(int bankId, int patch, char* out)
{
    const auto reading = ReadComponents();
    VTDataList* entry = BankEntry(bankId);
    const Synth* synth = entry != nullptr ? GetSynth(entry->m_pDataFile) : nullptr;
    if (synth == nullptr)
        return false;
    std::string text;
    if (IsBankFile(entry->m_pDataFile)) {
        char number[32] = {};
        MakeNumberStr(synth, number, sizeof number, patch);
        text = std::string(number) + " ";
    }
    char name[96] = {};
    doc->GetPatchName(entry->m_pDataFile, name, patch);
    // Number and name are trimmed as one text, so an empty name leaves no gap: number 12 and a
    // name "Pad" with trailing blanks give "12 Pad", then the instrument and model follow in
    // brackets. A component that is no bank gets no number.
    text = Trimmed((text + name).c_str());
    char instrument[40] = {};
    grpfacts::InstrumentName(entry->m_pDataFile, instrument, sizeof instrument);
    char model[40] = {};
    grpfacts::FieldText(synth->m_model, model, sizeof model);
    text += std::string(" (") + instrument + " " + model + ")";
    CopyOut(text, out);
    return true;
}

// On failure *out keeps its old value. The byte is read into an int first because
// ParentChildGetByte fills an int while the library expects 64 bits.
bool TVTGrp::CallbackGetByte(int bankId, int patch, unsigned offset, int64_t* out)
{
    const auto reading = ReadComponents();
    VTDataList* entry = BankEntry(bankId);
    int value = 0;
    if (entry == nullptr || out == nullptr || !ParentChildGetByte(entry->m_pDataFile, patch, offset, &value))
        return false;
    *out = value;
    return true;
}

// ---- The callback object ------------------------------------------------------------------------------

ParentChildCallback::ParentChildCallback(TVTGrp* set) : setWindow(set), basics(set != nullptr ? set->services : nullptr) {}

bool ParentChildCallback::GetPatchName(int bankId, int patch, char* out)
{
    return setWindow != nullptr && setWindow->CallbackGetPatchName(bankId, patch, out);
}

bool ParentChildCallback::GetByte(int bankId, int patch, unsigned offset, int64_t* out)
{
    return setWindow != nullptr && setWindow->CallbackGetByte(bankId, patch, offset, out);
}

bool ParentChildCallback::GetByte(DataFile* file, int patch, unsigned offset, int64_t* out)
{
    int value = 0;
    if (out != nullptr && ParentChildGetByte(file, patch, offset, &value))
        *out = value;
    return true;
}

bool ParentChildCallback::SetByte(DataFile* file, int patch, unsigned offset, int value)
{
    ParentChildSetByte(file, patch, offset, value);
    return true;
}

bool ParentChildCallback::InvalidateNamesFor(int bankId, int patch)
{
    CWnd* window = setWindow != nullptr ? setWindow->BankWindow(bankId) : nullptr;
    if (window == nullptr)
        return false;
    // The engine uses the same number, 33140, for a result posted to the set window. This one goes
    // to a bank window, so the receiver decides its meaning.
    window->SendMessage(kForgetLine, static_cast<WPARAM>(patch), 0);
    return true;
}

bool ParentChildCallback::GetDefined(int bankId, int patch) { return GetDefinedInSet(setWindow, bankId, patch); }

bool ParentChildCallback::GetDefinedInSet(TVTGrp* set, int bankId, int patch)
{
    // A window going away answers nothing to its workers.
    if (set == nullptr || set->Stopping())
        return false;
    CWnd* window = set->BankWindow(bankId);
    // From a worker this waits until the main thread answers, which is why WaitForReferenceThreads
    // keeps running the message loop. A bank with no open window counts as not defined.
    return window != nullptr && window->SendMessage(kPatchDefined, static_cast<WPARAM>(patch), 0) != 0;
}

bool ParentChildCallback::GetPatchNameInSet(TVTGrp* set, int bankId, int patch, char* out)
{
    return set != nullptr && set->CallbackGetPatchName(bankId, patch, out);
}

int ParentChildCallback::GetMoveInfoCount(MoveInfo* moves) { return moves != nullptr ? moves->GetCount() : 0; }

bool ParentChildCallback::AddMove(MoveInfo* moves, const char* name, int srcBank, int srcPatch, TVTGrp* dstSet,
                                  int dstBank, int dstPatch)
{
    if (moves == nullptr)
        return false;
    moves->Add(name, srcBank, srcPatch, dstSet, dstBank, dstPatch);
    return true;
}

bool ParentChildCallback::GetMove(MoveInfo* moves, int index, char* nameOut, int* srcBank, int* srcPatch,
                                  TVTGrp** dstSet, int* dstBank, int* dstPatch)
{
    if (moves == nullptr || srcBank == nullptr || srcPatch == nullptr || dstSet == nullptr || dstBank == nullptr ||
        dstPatch == nullptr)
        return false;
    CString name;
    moves->GetInfo(index, name, *srcBank, *srcPatch, *dstSet, *dstBank, *dstPatch);
    if (nameOut != nullptr)
        std::snprintf(nameOut, kNameBuffer, "%s", static_cast<const char*>(name));
    // The outputs are filled before the index is judged, so they mean something only when the
    // answer is true. nameOut may be null; otherwise it needs 256 bytes.
    return index >= 0 && index < moves->GetCount();
}

DataFile* ParentChildCallback::GetDataFileFor(int bankId) { return GetDataFileFor(setWindow, bankId); }

DataFile* ParentChildCallback::GetDataFileFor(TVTGrp* set, int bankId)
{
    if (set == nullptr)
        return nullptr;
    const auto reading = set->ReadComponents();
    VTDataList* entry = set != nullptr ? set->BankEntry(bankId) : nullptr;
    return entry != nullptr ? entry->m_pDataFile : nullptr;
}

bool ParentChildCallback::GetPatchName(DataFile* file, int patch, char* out)
{
    return setWindow != nullptr && setWindow->CallbackGetPatchName(file, patch, out);
}

bool ParentChildCallback::GetNewChildLocation(MoveInfo* moves, int srcBank, int srcPatch, int* dstBank, int* dstPatch)
{
    if (moves == nullptr || dstBank == nullptr || dstPatch == nullptr)
        return false;
    // The first move recorded for the source patch wins. With no match the answer is false and the
    // outputs are left as they were.
    for (int i = 0; i < moves->GetCount(); ++i) {
        const Move move = moves->At(i);
        if (move.srcBank == srcBank && move.srcPatch == srcPatch) {
            *dstBank = move.dstBank;
            *dstPatch = move.dstPatch;
            return true;
        }
    }
    return false;
}

bool ParentChildCallback::AddToModList(CDWordArray* list, DWORD value)
{
    if (list == nullptr)
        return false;
    // Keeps the list free of repeats and still answers true for a value already there. AddToList
    // below adds without this check.
    for (int i = 0; i < list->GetSize(); ++i)
        if (list->GetAt(i) == value)
            return true;
    list->Add(value);
    return true;
}

bool ParentChildCallback::AddToList(CDWordArray* list, DWORD value)
{
    if (list == nullptr)
        return false;
    list->Add(value);
    return true;
}

void parentChildLinks::GetReferenceList(TVTGrp* set, int patch, CStringArray& strings) const
{
    // Names are appended to strings, which is not emptied first. A patch outside the range adds
    // nothing, and a reference whose bank has left the set is passed over, so there can be fewer
    // names than references.
    if (set == nullptr || patch < 0 || patch >= Patches())
        return;
    for (DWORD value : lists[static_cast<size_t>(patch)]) {
        char text[kNameBuffer] = {};
        if (!set->CallbackGetPatchBankAndName(ReferenceBank(value), ReferencePatch(value), text))
            continue;
        std::string kept = text;
        // For a text of blanks alone, find_last_not_of gives npos, and npos + 1 wraps to 0, so the
        // whole text is erased and the check below drops it.
        kept.erase(kept.find_last_not_of(' ') + 1);
        if (!kept.empty())
            strings.Add(kept.c_str());
    }
}
