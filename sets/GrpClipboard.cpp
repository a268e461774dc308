// The set module's component clipboard, and incoming data files put into the set: matched to a
// component by driver ID and length, or dropped onto a compatible one.
#include <algorithm>
#include <cstring>
#include <mutex>

#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/VTDoc.h"
#include "core/codec/StorageFormats.h"
#include "core/disk/VTDataList.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Threads.h"
#include "hostshim/Wnd.h"
#include "sets/GrpComponentFacts.h"
#include "sets/GrpWindowParts.h"
#include "sets/ParentChild.h"

namespace {

// Keeps a clipboard of copied set components and puts incoming data files into the set. Copying
// fills the chain behind CutDataList with duplicates; pasting takes that chain and sends each
// entry through GrpAddToListBox, which looks for a matching component and leaves the change itself
// to GrpAddToListBoxPt2. A file given to either of these two belongs to them from then on: it ends
// up in the set or is freed. Component bytes and data file pointers are changed under the
// document's componentsLock, because worker threads read them.
constexpr UINT kSelectListItem = 33771;
constexpr UINT kChildRedraw = 32874;
constexpr UINT kClose = 204;

// The entry's lock, links and child document go; the entry too. The data file stays.
void DropEntry(VTDataList* entry)
{
    if (entry->m_hasLock != 0)
        DeleteCriticalSection(&entry->m_lock);
    delete entry->m_pLinks;
    delete entry->m_pChildDoc;
    delete entry;
}

void CloseComponentWindow(VTDataList* entry)
{
    CWnd* window = entry->m_pEditorWnd;
    if (window == nullptr)
        return;
    // Cleared before the message goes out, so code that runs during the close finds no window on
    // the entry and cannot close or delete it again.
    entry->m_pEditorWnd = nullptr;
    window->SendMessage(kClose, 0, 0);
    delete window;
}

// Null bodies are accepted only when both lengths are 0; otherwise both must be present before
// memcmp reads them.
bool SameData(const DataFile* a, const DataFile* b)
{
    return a->m_bodyLen == b->m_bodyLen &&
           (a->m_bodyLen == 0 || (a->m_pBody != nullptr && b->m_pBody != nullptr &&
                                  std::memcmp(a->m_pBody, b->m_pBody, a->m_bodyLen) == 0));
}

// Lets single patches count as interchangeable when their parameter counts agree, even if their
// total lengths differ.
bool OnePatchOfSize(const Synth* a, const Synth* b)
{
    return a->m_patchCount == 1 && b->m_patchCount == 1 && a->m_paramCount == b->m_paramCount;
}

void CopyStudioName(DataFile* to, const DataFile* from)
{
    // Either file may lack the extra record, and then the target's name stays as it was.
    DFXtra* target = GetXtra(to);
    const DFXtra* source = GetXtra(from);
    if (target != nullptr && source != nullptr)
        std::memcpy(target->m_instrumentName, source->m_instrumentName, sizeof target->m_instrumentName);
}

}  // namespace

VTDataList*& TVTGrpParts::CutDataList()
{
    // One static chain shared by all instances, so what is copied in one set can be pasted in
    // another. It is returned by reference so that callers can replace the head.
    static VTDataList* chain = nullptr;
    return chain;
}

void TVTGrpParts::GrpFreeData(VTDataList* chain)
{
    while (chain != nullptr) {
        // Read before the entry is deleted, as the link goes with it.
        VTDataList* next = chain->m_pNext;
        CloseComponentWindow(chain);
        if (chain->m_hasLock != 0)
            DeleteCriticalSection(&chain->m_lock);
        delete chain->m_pLinks;
        // An entry with a child document has only that deleted here; FreeDataFile is called
        // directly just for entries without one.
        if (chain->m_pChildDoc != nullptr)
            delete chain->m_pChildDoc;
        else
            ::FreeDataFile(chain->m_pDataFile);
        delete chain;
        chain = next;
    }
}

void TVTGrpParts::GrpFreeCutDataList()
{
    GrpFreeData(CutDataList());
    // The head must be reset, or the next copy or paste would walk entries already deleted.
    CutDataList() = nullptr;
}

void TVTGrpParts::ParentChildDataFree(DataFile* file) { ::FreeDataFile(file); }

void TVTGrpParts::OnCancelDrag()
{
    // The drag state is cleared before the capture is released, so a handler set off by the
    // release already sees the drag as over.
    captured = 0;
    dragging = 0;
    ReleaseCapture();
}

// ---- Copy and paste -----------------------------------------------------------------------------

void TVTGrpParts::OnEditCopy()
{
    // The old contents go first, even if nothing turns out to be selected, so copying without a
    // selection empties the clipboard.
    GrpFreeCutDataList();
    if (customCtl == nullptr)
        return;
    // Each copy is put at the head of the chain, so walking from the last row up leaves it in list
    // order: selected rows 1 and 4 are linked as 1, then 4.
    for (int i = customCtl->GetCount() - 1; i >= 0; --i) {
        VTDataList* entry = customCtl->GetItemData(i);
        if (!customCtl->GetSel(i) || entry == nullptr)
            continue;
        // The clipboard holds its own duplicate, so later edits to the component, or its removal,
        // do not affect what is pasted. A failed duplicate skips just that row.
        DataFile* copy = AllocDataDup(entry->m_pDataFile);
        if (copy == nullptr)
            continue;
        auto* cut = new VTDataList;
        cut->m_pDataFile = copy;
        cut->m_pNext = CutDataList();
        CutDataList() = cut;
    }
}

void TVTGrpParts::OnEditPaste()
{
    VTDataList* chain = CutDataList();
    // The chain leaves the clipboard before any entry is used, because GrpAddToListBox deletes
    // each one. A second paste therefore needs a new copy.
    CutDataList() = nullptr;
    while (chain != nullptr) {
        VTDataList* next = chain->m_pNext;
        chain->m_pNext = nullptr;
        GrpAddToListBox(chain, nullptr, false, false);
        if (doc != nullptr && doc->fileInfo != nullptr)
            doc->fileInfo->modified = 1;
        chain = next;
    }
}

void TVTGrpParts::OnUpdateEditCut(CCmdUI* ui) { ui->Enable(!SingleInstrument() && IsSelected()); }
void TVTGrpParts::CutEnable(CCmdUI* ui) { ui->Enable(!SingleInstrument() && IsSelected()); }

void TVTGrpParts::OnUpdateEditPaste(CCmdUI* ui)
{
    // Pasting also waits until the parent/child queue is empty, on top of needing something on the
    // clipboard.
    ui->Enable(!SingleInstrument() && ParentChildQueueEmpty() && CutDataList() != nullptr);
}

// ---- Incoming data files ------------------------------------------------------------------------

bool TVTGrpParts::CompatibleForDrop(const DataFile* component, const DataFile* incoming)
{
    // Data type, the defined-bits setting, unit type and instrument name must all agree. After
    // that equal lengths are enough, or one patch on each side with the same parameter count.
    const Synth* a = GetSynth(component);
    const Synth* b = GetSynth(incoming);
    if (a == nullptr || b == nullptr || a->m_dataType[0] != b->m_dataType[0] ||
        (a->m_keepsDefinedBits != 0) != (b->m_keepsDefinedBits != 0) ||
        std::strncmp(a->m_unitType, b->m_unitType, sizeof a->m_unitType) != 0)
        return false;
    const DFXtra* xa = GetXtra(component);
    const DFXtra* xb = GetXtra(incoming);
    const char* na = xa != nullptr ? xa->m_instrumentName : "";
    const char* nb = xb != nullptr ? xb->m_instrumentName : "";
    if (std::strncmp(na, nb, sizeof xa->m_instrumentName) != 0)
        return false;
    return a->m_dataLength == b->m_dataLength || OnePatchOfSize(a, b);
}

bool TVTGrpParts::GrpAddToListBox(VTDataList* entry, DataFile* file, bool addIfNoMatch, bool underMouse)
{
    if (entry != nullptr) {
        file = entry->m_pDataFile;
        // The file is taken out of the entry before the entry is dropped; from here on only file
        // refers to it, as if it had been passed in directly.
        entry->m_pDataFile = nullptr;
        DropEntry(entry);
    }
    const Synth* incoming = GetSynth(file);
    if (doc == nullptr || incoming == nullptr) {
        ::FreeDataFile(file);
        return false;
    }
    // A compatible component under the mouse wins over the search by ID below. The list index -1
    // leaves the selection alone, and true fills the existing file instead of replacing it.
    if (underMouse && GetSafeHwnd() != nullptr && IsWindowVisible())
        if (VTDataList* target = GetCompatibleDLUnderMouse(file)) {
            GrpAddToListBoxPt2(target, file, -1, true);
            return true;
        }
    int index = 0;
    for (VTDataList* candidate : doc->dataLists) {
        const Synth* own = GetSynth(candidate->m_pDataFile);
        // The first component with the same instrument ID and data length takes the file, so with
        // duplicates in the set the later ones stay unchanged.
        if (own != nullptr && own->m_instrumentId == incoming->m_instrumentId &&
            own->m_dataLength == incoming->m_dataLength) {
            GrpAddToListBoxPt2(candidate, file, index, false);
            return true;
        }
        ++index;
    }
    if (!addIfNoMatch) {
        SetMessage("Warning! Matching SysEx was not found in the Set!\nThe SysEx was not added to the Set.", 1);
        ParentChildDataFree(file);
        return false;
    }
    auto* added = new VTDataList;
    added->m_pDataFile = file;
    if (!doc->CreateChildDoc(added, true)) {
        // Detached before the entry is deleted, since the file is freed separately right after.
        added->m_pDataFile = nullptr;
        delete added;
        ::FreeDataFile(file);
        return false;
    }
    doc->Add(added);
    AddComponent(added);
    OpenEditWin(added, 0, 0);
    doc->GetCanSynchronize(true);
    return true;
}

// Puts file into entry in one of two ways: with fillIn the component keeps its data file and takes
// over bytes, otherwise the whole file is swapped in. If the bodies are already equal, only the
// link flag is taken.
void TVTGrpParts::GrpAddToListBoxPt2(VTDataList* entry, DataFile* file, int listIndex, bool fillIn)
{
    DataFile* own = entry != nullptr ? entry->m_pDataFile : nullptr;
    Synth* os = GetSynth(own);
    const Synth* is = GetSynth(file);
    if (os == nullptr || is == nullptr) {
        ::FreeDataFile(file);
        return;
    }
    if (!SameData(own, file)) {
        bool changed = false;
        if (fillIn) {
            // The parent/child workers read these bytes through the callbacks, under the lock.
            if (os->m_dataLength == is->m_dataLength && own->m_bodyLen == file->m_bodyLen) {
                if (own->m_bodyLen != 0) {
                    std::unique_lock filling(doc->componentsLock);
                    std::memcpy(own->m_pBody, file->m_pBody, own->m_bodyLen);
                }
                changed = true;
            } else if (OnePatchOfSize(os, is) && own->m_bodyLen > os->m_headerSize && file->m_bodyLen > is->m_headerSize) {
                // Both offsets count from the start of the body: a header of 6 and a parameter
                // offset of 2 give 8, which leaves 32 bytes of a 40-byte body. The test below
                // keeps the remaining lengths above zero.
                const DWORD from = is->m_headerSize + is->m_paramOffset;
                const DWORD to = os->m_headerSize + os->m_paramOffset;
                if (from < file->m_bodyLen && to < own->m_bodyLen) {
                    std::unique_lock filling(doc->componentsLock);
                    MovBytes(os, file->m_pBody + from, static_cast<int>(file->m_bodyLen - from), own->m_pBody + to,
                             static_cast<int>(own->m_bodyLen - to), 0, 0, static_cast<int>(os->m_paramCount));
                    // Released before the redraw message, so the child document's handler does not
                    // run while this thread holds the lock.
                    filling.unlock();
                    if (entry->m_pChildDoc != nullptr)
                        entry->m_pChildDoc->SendMessage(kChildRedraw, 0, 0);
                    changed = true;
                }
            }
            if (changed) {
                CopyStudioName(file, own);
                if (DFXtra* xtra = GetXtra(own))
                    xtra->m_notDefined = 0;
                // Bounded by the shorter of the two, as their lengths may differ.
                if (own->m_pBdef != nullptr && file->m_pBdef != nullptr)
                    std::memcpy(own->m_pBdef, file->m_pBdef, std::min(own->m_bdefLen, file->m_bdefLen));
                entry->m_synchronized = 0;
            }
            // What was taken is copied; the incoming file is done with either way.
            ::FreeDataFile(file);
        } else {
            // The name is carried over before the swap, so the component keeps its instrument name
            // with the new data.
            CopyStudioName(file, own);
            {
                // Held only for the change of pointer. The old file is still intact and is freed
                // after the child document and the document's references have been moved off it.
                std::unique_lock replacing(doc->componentsLock);
                entry->m_pDataFile = file;
            }
            if (entry->m_pChildDoc != nullptr)
                entry->m_pChildDoc->SetDataFile(file);
            entry->m_synchronized = 0;
            doc->RemoveReferencesToDF(own);
            // The queued searches and the reference threads may still read the old data.
            ParentChildDataFree(own);
            // The steps after this branch work on own, which must now mean the file that stayed.
            own = file;
            changed = true;
        }
        if (DFXtra* xtra = GetXtra(own))
            xtra->m_setFlag = 0;
        // Sent only if data was really taken over, so a fill that found nothing it could copy
        // causes no transmission.
        if (changed && doc->GetIsSynchronized() && IsBankFile(own))
            doc->MidiSendDataFile(entry);
        if (grpfacts::IsLinked(own) && entry->m_pEditorWnd != nullptr)
            CloseComponentWindow(entry);
    } else {
        own->m_linkFlag = file->m_linkFlag;
        // The same data: nothing of the incoming file is kept.
        ::FreeDataFile(file);
        if (entry->m_pEditorWnd != nullptr) {
            if (grpfacts::IsLinked(own))
                CloseComponentWindow(entry);
            return;
        }
    }
    RedrawComponents();
    // Posted, so the selection happens after this call has returned and the redraw has been asked
    // for. A drop under the mouse passes -1 and skips it.
    if (listIndex >= 0)
        PostMessage(kSelectListItem, static_cast<WPARAM>(listIndex), 0);
}
