// TVTDBase: the editor pane right of the list, separate editors on copies of entries, the
// instrument settings of an entry and copying patches into the instrument's editor or bank.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "bank/BankModule.h"
#include "collection/DBaseWindowRules.h"
#include "collection/TVTDBase.h"
#include "core/DataFile.h"
#include "core/TVTIconBar2.h"
#include "core/VTBasics.h"
#include "core/VTDoc.h"
#include "core/disk/VTDataList.h"
#include "editor/VTEditModule.h"
#include "hostshim/Arrays.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Messages.h"
#include "hostshim/MsgBox.h"
#include "sets/GrpModule.h"
#include "sets/TVTGrpWindow.h"
#include "sets/VTGrpDoc.h"
#include "studio/VTStudioDoc.h"

namespace {

// Shows one entry's editor at a time to the right of the list and keeps the list's width in step
// with it. ListBoxSelChangeOpenEditor drives this: it hides the editor that is showing, has
// QueryDefined ask about data not yet marked as defined, and lets ShowDLWindow create the window
// through OpenEditWin, place it and show it. The windows hang on their entries at m_pEditorWnd and
// are hidden, not destroyed, when the selection moves on. OpenEditor works apart from the pane, on
// duplicates of an entry's data. The settings and copy commands finish the path from a selected
// entry to the instrument side.
constexpr UINT kOwnerRefresh = 32880;
constexpr UINT kBankLeavePane = 33023;
constexpr UINT kOwnerCopyPatch = 33029;
constexpr UINT kOwnerSetWindow = 33057;
constexpr UINT kSetWindowOfId = 33162;
constexpr UINT kSetSettings = 33192;
constexpr BYTE kRecordLink = 59;
// OpenEditWin creates the window with the shown style when it picks the selected entry itself, and
// with the hidden style when its caller names the entry and shows the window later.
constexpr DWORD kStyleHidden = 1;
constexpr DWORD kStyleShown = 3;
constexpr unsigned kPagesWithDriver = 28;
constexpr unsigned kPagesWithoutDriver = 31;

bool IsSetEntry(const VTDataList* entry) { return entry != nullptr && entry->m_pDataFile == nullptr; }

// Reads the flag as a raw byte at offset 350 of the Synth header, so it depends on that
// structure's exact layout. Data without a header counts as not fixed.
bool FixedEditor(const DataFile* file)
{
    const Synth* synth = GetSynth(file);
    return synth != nullptr && reinterpret_cast<const BYTE*>(synth)[350] != 0;
}

bool HasEditorDefinition(const DataFile* file)
{
    const Synth* synth = GetSynth(file);
    return synth != nullptr && synth->m_defn[0] != 0;
}

// Answers true for everything that is not a set, so only a set whose autoLayout is 0 keeps the
// size it has.
bool SetResizable(VTDataList* entry)
{
    auto* set = IsSetEntry(entry) ? dynamic_cast<VTGrpDoc*>(entry->m_pChildDoc) : nullptr;
    return set == nullptr || set->autoLayout != 0;
}

}  // namespace

// Works on a copy of the document's owner link, so the stored link keeps its own code and
// arguments. The record lives on the stack, which is enough because SendMessage returns only after
// the editor has handled it. m_doc must not be null.
void TVTDBase::SendLink(CWnd* editor)
{
    Message link = m_doc->m_ownerLink;
    link.m_code = kRecordLink;
    link.m_args[0] = this;
    link.m_args[1] = reinterpret_cast<void*>(intptr_t{1});
    editor->SendMessage(0x8000, 0, reinterpret_cast<LPARAM>(&link));
}

int TVTDBase::PaneLeft() { return m_list.GetAttr().m_x + m_list.GetAttr().m_width + kDBaseSplitter; }

// Toggles the pane. The state is kept twice, in m_editorPane here and in the document's
// m_editorPane, and both must change together: the document's copy is what SetXtra writes when the
// collection is saved, which is also why the toggle makes the document dirty.
void TVTDBase::doEditMode()
{
    if (m_doc == nullptr)
        return;
    m_doc->SetDirty();
    const int width = m_attr.m_width;
    const int height = m_attr.m_height;
    if (m_editorPane) {
        // Closing the pane only hides the editors. Their windows stay at their entries and
        // OpenEditWin returns them again when the pane is next used.
        for (VTDataList* entry : m_doc->Entries())
            if (CWnd* editor = entry->m_pEditorWnd; editor != nullptr && editor->IsWindowVisible())
                editor->ShowWindow(SW_HIDE);
        m_editorPane = false;
        m_doc->m_editorPane = 0;
        OnSize(width, height);
        Invalidate(TRUE);
        return;
    }
    m_editorPane = true;
    m_doc->m_editorPane = 1;
    m_attr.Refresh(this);
    // GetDataList falls back to the first entry when no row is selected, so the selection is
    // tested first. Otherwise the split would be worked out for an entry nobody chose.
    VTDataList* first = SelectedEntries().empty() ? nullptr : m_doc->GetDataList();
    const int split = DBaseEditorListWidth(first != nullptr ? first->m_pDataFile : nullptr, first != nullptr,
                                           m_basics != nullptr ? m_basics->MainDBaseSplit(-1) : 0, m_attr.m_width);
    KLAttr& list = m_list.GetAttr();
    // The width is stored even when the list has no window yet, because PaneLeft and ShowWindow
    // take the editor's left edge from this attribute.
    list.m_width = split;
    if (m_list.m_hWnd != nullptr)
        m_list.MoveWindow(0, m_barHeight, split, std::max(m_attr.m_height - m_barHeight, 0), TRUE);
    OnSize(m_attr.m_width, m_attr.m_height);
    Invalidate(TRUE);
    ListBoxSelChange();
}

// Brings the selected entry's editor into the pane. It leaves early for an entry with a fixed
// editor and for one whose editor is already visible, so calling it repeatedly for the same
// selection changes nothing.
void TVTDBase::ListBoxSelChangeOpenEditor()
{
    if (m_doc == nullptr || SelectedEntries().empty())
        return;
    VTDataList* entry = m_doc->GetDataList();
    if (entry == nullptr || (entry->m_pDataFile != nullptr && FixedEditor(entry->m_pDataFile)))
        return;
    if (entry->m_pEditorWnd != nullptr && entry->m_pEditorWnd->IsWindowVisible())
        return;
    // The loop stops at the first visible editor that belongs to another entry. That relies on the
    // pane never showing two at once, so code that shows an editor must hide the previous one
    // first.
    for (VTDataList* other : m_doc->Entries()) {
        CWnd* editor = other->m_pEditorWnd;
        if (other == entry || editor == nullptr || !editor->IsWindowVisible())
            continue;
        if (other->m_pDataFile != nullptr && IsBankFile(other->m_pDataFile)) {
            editor->SendMessage(kBankLeavePane, 0, 0);
            // Called for its side effect: GetDirty asks the child documents and stores a change it
            // finds in the collection's own m_dirty. The bank editor is told to leave first, so
            // that what it does on leaving is counted.
            m_doc->GetDirty();
        }
        editor->ShowWindow(SW_HIDE);
        break;
    }
    if (entry->m_pDataFile != nullptr) {
        QueryDefined();
        // QueryDefined may just have cleared the mark, so it is tested again. After a NO the
        // previous editor is already hidden and the pane is redrawn without one.
        if (!DBaseIsDefined(entry->m_pDataFile)) {
            Invalidate(TRUE);
            return;
        }
    }
    ShowDLWindow(entry);
    // ShowDLWindow names the entry and so asks for a hidden window. If none came of it, this
    // second attempt goes through the selection and asks for a visible one, which also sends the
    // link itself.
    if (entry->m_pEditorWnd == nullptr) {
        OpenEditWin(nullptr);
        if (m_owner != nullptr)
            m_owner->SendMessage(kOwnerRefresh, 0, 0);
        Invalidate(TRUE);
        return;
    }
    CWnd* editor = entry->m_pEditorWnd;
    // OpenEditWin sends no link when an entry is named, so a patch editor gets it here, each time
    // it is brought back into the pane. Banks and sets get none.
    if (entry->m_pDataFile != nullptr && !IsBankFile(entry->m_pDataFile)) {
        SendLink(editor);
    }
    RECT place{};
    editor->GetWindowRect(&place);
    ScreenToClient(&place);
    // Opening may have placed the editor by a saved width, so the list follows the editor's real
    // left edge, converted from screen to pane coordinates. The lower bound keeps the list from
    // getting a width of zero or less.
    SetListWidth(std::max(static_cast<int>(place.left) - kDBaseSplitter, kDBaseSplitter), ListHeight());
    if (m_owner != nullptr)
        m_owner->SendMessage(kOwnerRefresh, 0, 0);
}

// Makes the editor if needed and places it beside the list. The child document is fetched first,
// so that its services know the owner window before an editor is built on them; an owner that is
// already set is left alone.
void TVTDBase::ShowDLWindow(VTDataList* entry)
{
    if (entry == nullptr)
        return;
    VTDoc* document = m_doc != nullptr ? m_doc->ChildDoc(entry) : entry->m_pChildDoc;
    if (document != nullptr && m_basics != nullptr) {
        VTBasics* child = document->GetBasics();
        if (child != nullptr && child->m_ownerWnd == nullptr)
            child->m_ownerWnd = m_owner;
    }
    if (entry->m_pEditorWnd == nullptr)
        OpenEditWin(entry);
    CWnd* editor = entry->m_pEditorWnd;
    if (editor == nullptr)
        return;
    if (!IsSetEntry(entry)) {
        ShowWindow(editor);
        return;
    }
    const int x = m_list.GetAttr().m_width + kDBaseSplitter;
    if (SetResizable(entry)) {
        editor->MoveWindow(x, 0, std::max(m_attr.m_width - x, 1), std::max(m_attr.m_height, 1), TRUE);
    } else {
        // A set without automatic layout is only moved. Its present width and height are taken
        // from its window rectangle and passed back unchanged.
        RECT now{};
        editor->GetWindowRect(&now);
        editor->MoveWindow(x, 0, now.right - now.left, now.bottom - now.top, TRUE);
    }
    editor->ShowWindow(SW_SHOW);
}

void TVTDBase::ShowWindow(CWnd* editor)
{
    if (editor == nullptr)
        return;
    const int x = m_list.GetAttr().m_width + kDBaseSplitter;
    // The editor gets all the room right of the splitter, and at least one pixel each way when the
    // list takes up the whole width.
    editor->MoveWindow(x, 0, std::max(m_attr.m_width - x, 1), std::max(m_attr.m_height, 1), FALSE);
    editor->ShowWindow(SW_SHOW);
}

// Returns the entry's editor, creating it on first use. Null for the argument means the selected
// entry. A null result means that there is nothing to edit: a link, data still undefined, no
// fitting editor, or a window that could not be created.
CWnd* TVTDBase::OpenEditWin(VTDataList* given)
{
    if (m_doc == nullptr)
        return nullptr;
    VTDataList* entry = given != nullptr ? given : (SelectedEntries().empty() ? nullptr : m_doc->GetDataList());
    if (entry == nullptr)
        return nullptr;
    if (entry->m_pEditorWnd != nullptr)
        return entry->m_pEditorWnd;
    const DWORD style = given == nullptr ? kStyleShown : kStyleHidden;
    DataFile* file = entry->m_pDataFile;
    CWnd* window = nullptr;
    RECT pane{};
    if (file != nullptr) {
        if (file->m_linkFlag != 0)
            return nullptr;
        // QueryDefined asks about the selected entries, not about the one passed in. An undefined
        // entry that is not selected therefore stays undefined and gets no editor.
        if (!DBaseIsDefined(file))
            QueryDefined();
        if (!DBaseIsDefined(file))
            return nullptr;
        // Success here does not promise a document: CreateChildDoc also answers true, without
        // making one, when the program runs in another environment than 0.
        if (entry->m_pChildDoc == nullptr && !m_doc->CreateChildDoc(entry))
            return nullptr;
        const bool bank = IsBankFile(file);
        if (bank) {
            window = VTBankEdit(file, nullptr, nullptr, m_owner, nullptr, this, nullptr, this, entry->m_pChildDoc);
        } else if (HasEditorDefinition(file) && ProgramType() != 2) {
            window = VTPatchEdit(file, nullptr, nullptr, m_owner, nullptr, this, file, -1, this, this,
                                 entry->m_pChildDoc);
        }
        if (window == nullptr)
            return nullptr;
        const DFXtra* xtra = GetXtraHead(file);
        const int saved = xtra != nullptr ? xtra->m_bankLayout : 0;
        // A saved list width is used only if more than 8 pixels are left for the editor. In a pane
        // 800 wide, 791 is taken and 792 is not. It has to be set before the rectangle below is
        // computed, as PaneLeft reads the list's width.
        if (saved != 0 && saved < m_attr.m_width - 8)
            SetListWidth(saved, ListHeight());
        pane = {PaneLeft(), 0, std::max(m_attr.m_width, PaneLeft() + 1), std::max(m_attr.m_height, 1)};
    } else {
        auto* set = dynamic_cast<VTGrpDoc*>(entry->m_pChildDoc);
        if (set == nullptr)
            return nullptr;
        window = OpenGrpInMFX(this, nullptr, set, nullptr);
        if (window == nullptr)
            return nullptr;
        pane = {PaneLeft(), 0, std::max(m_attr.m_width, PaneLeft() + 1), std::max(m_attr.m_height, 1)};
        DataFile* own = set->GetDataFile();
        const DFXtra* xtra = GetXtra(own);
        // A set whose own data has a fixed editor opens at its stored size, provided both sides
        // are positive. Otherwise it fills the pane.
        if (FixedEditor(own) && xtra != nullptr && xtra->m_winWidth > 0 && xtra->m_winHeight > 0) {
            pane.right = pane.left + xtra->m_winWidth;
            pane.bottom = xtra->m_winHeight;
        }
    }
    // The entry gets the window before Create, so code that runs during creation already finds it
    // there. On failure the pointer is cleared before the window is deleted, and the pane is
    // switched off here and in the document.
    entry->m_pEditorWnd = window;
    if (!window->Create(nullptr, "", style, CRect(pane), this, static_cast<UINT>(-1))) {
        entry->m_pEditorWnd = nullptr;
        window->DestroyWindow();
        delete window;
        m_editorPane = false;
        m_doc->m_editorPane = 0;
        Invalidate(TRUE);
        return nullptr;
    }
    if (file == nullptr)
        return window;
    if (IsBankFile(file)) {
        // The bank window has no automation record to take here: the collection holds no
        // host callback of its own.
        return window;
    }
    window->MoveWindow(&pane, TRUE);
    if (given == nullptr) {
        SendLink(window);
    }
    return window;
}

// Creates the bank editors ahead of time. Naming the entry makes OpenEditWin create them hidden,
// so the pane's display stays as it is.
void TVTDBase::CreateEditors()
{
    if (m_doc == nullptr || m_hosted)
        return;
    for (VTDataList* entry : m_doc->Entries())
        if (entry->m_pEditorWnd == nullptr && entry->m_pDataFile != nullptr && IsBankFile(entry->m_pDataFile))
            OpenEditWin(entry);
}

// Asks once for each selected entry that is not yet defined, the last one first. YES clears the
// mark; NO leaves it, so the question comes again next time. An empty selection returns at once,
// because all_of is true for an empty range.
void TVTDBase::QueryDefined()
{
    const std::vector<VTDataList*> selected = SelectedEntries();
    if (std::all_of(selected.begin(), selected.end(), [](VTDataList* e) { return DBaseEntryDefined(e); }))
        return;
    // A message box opened while the splitter is dragged would leave the mouse captured by the
    // pane, so the drag ends first.
    if (m_splitterDrag) {
        m_splitterDrag = false;
        ReleaseCapture();
    }
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
        DataFile* file = (*it)->m_pDataFile;
        DFXtra* xtra = GetXtraHead(file);
        if (xtra == nullptr || file->m_linkFlag != 0 || DBaseIsDefined(file))
            continue;
        const Synth* synth = GetSynth(file);
        const bool updates = synth != nullptr && synth->m_patchCount <= 1 && m_basics != nullptr &&
                             m_basics->MainUpdatePatch(-1) != 0;
        const std::string question = DBaseInitQuestion(GetUnitMake(file), synth != nullptr ? synth->m_model : "",
                                                       updates);
        if (MessageBox(question.c_str(), "Collection", MB_YESNO) == IDYES)
            xtra->m_notDefined = 0;
    }
}

// Opens an editor window of its own on a duplicate, so edits there do not change the entry's data.
// With no row selected it takes the first entry, since GetDataList falls back to that.
void TVTDBase::OpenEditor()
{
    if (m_doc == nullptr)
        return;
    VTDataList* entry = m_doc->GetDataList();
    if (entry == nullptr)
        return;
    DataFile* file = entry->m_pDataFile;
    if (file == nullptr) {
        auto* set = dynamic_cast<VTGrpDoc*>(entry->m_pChildDoc);
        if (auto* duplicate = set != nullptr ? dynamic_cast<VTGrpDoc*>(set->Duplicate()) : nullptr) {
            // No window took the duplicated set, so it is freed here.
            if (VTGrp(0, nullptr, m_owner, nullptr, nullptr, nullptr, nullptr, duplicate) == nullptr)
                delete duplicate;
        }
        return;
    }
    if (file->m_linkFlag != 0) {
        if (!DBaseIsDefined(file)) {
            if (DataFile* copy = AllocDataDup(file)) {
                copy->m_linkFlag = 0;
                // The buffer is one byte longer than m_linkDir and zeroed, so a folder that fills
                // the field completely is still terminated.
                char folder[sizeof file->m_linkDir + 1] = {};
                std::memcpy(folder, file->m_linkDir, sizeof file->m_linkDir);
                if (IsBankFile(copy))
                    VTBankEdit(copy, nullptr, nullptr, m_owner, folder);
                else
                    VTPatchEdit(copy, nullptr, nullptr, m_owner, folder);
            }
        }
        FocusList();
        return;
    }
    if (DataFile* copy = AllocDataDup(file)) {
        if (IsBankFile(copy))
            VTBankEdit(copy, nullptr, nullptr, m_owner, nullptr);
        else
            VTPatchEdit(copy, nullptr, nullptr, m_owner, nullptr);
    }
}

bool TVTDBase::CeOpenEditor()
{
    // The single-instrument program's main window makes no frames for separate editors.
    if (m_doc == nullptr || !IsOneSelectedNotXFile() || Environment() != 0 || ProgramType() == 5 ||
        !EachSelectedIsDefined())
        return false;
    // A set can be opened here as well as a patch or bank; only data with a fixed editor is turned
    // down.
    VTDataList* first = m_doc->GetDataList();
    return first != nullptr && (first->m_pDataFile == nullptr || !FixedEditor(first->m_pDataFile));
}

void TVTDBase::OpenUpdateSettings()
{
    if (m_doc == nullptr || m_basics == nullptr)
        return;
    VTDataList* entry = m_doc->GetDataList();
    if (entry == nullptr)
        return;
    DataFile* file = entry->m_pDataFile;
    if (file == nullptr) {
        if (entry->m_pChildDoc != nullptr)
            entry->m_pChildDoc->SendMessage(kSetSettings, 0, 0);
        return;
    }
    Synth* synth = GetSynth(file);
    // This lookup goes by instrument id alone and decides just the set of pages. The driver whose
    // device id is exchanged below is found separately, by name, instance and id.
    VTDrvList* studio = synth != nullptr ? StudioDoc.GetDriverWithID(synth->m_instrumentId) : nullptr;
    VTDrvList* driver = nullptr;
    CPtrArray drivers;
    const DFXtra* xtra = GetXtra(file);
    if (synth != nullptr && synth->m_hasDeviceId != 0 && xtra != nullptr) {
        driver = StudioDoc.getDrvList(xtra->m_instrumentName, xtra->m_instance, synth->m_instrumentId);
        // The entry's device id goes to the driver before the request and comes back from it
        // afterwards, because the request is given the driver list. A driver without a header is
        // dropped, so the copy back is skipped too.
        if (Synth* own = driver != nullptr ? GetSynth(driver->m_pDataFile) : nullptr) {
            own->m_deviceId = synth->m_deviceId;
            own->m_deviceIdHigh = synth->m_deviceIdHigh;
            drivers.Add(driver);
        } else {
            driver = nullptr;
        }
    }
    const unsigned pages = studio == nullptr ? kPagesWithoutDriver : kPagesWithDriver;
    if (m_basics->StatRequest(this, file, m_basics, pages, 0, nullptr, drivers.GetSize() > 0 ? &drivers : nullptr,
                              nullptr) != 0) {
        m_doc->SetDirty();
        if (const Synth* own = driver != nullptr ? GetSynth(driver->m_pDataFile) : nullptr; own != nullptr && synth != nullptr) {
            synth->m_deviceId = own->m_deviceId;
            synth->m_deviceIdHigh = own->m_deviceIdHigh;
        }
        const int row = FirstSelectedRow();
        if (row >= 0) {
            // The settings may have changed the file name, so the row is rewritten and redrawn,
            // and the channel and both ports are passed on to the services.
            m_list.UpdateText(row, file->m_pFile != nullptr ? file->m_pFile : "");
            m_list.RedrawItems(row, row);
        }
        if (synth != nullptr) {
            m_basics->CntrlSetMidiCh(synth->m_channel);
            m_basics->CntrlSetPort(synth->m_portOut);
            m_basics->CntrlSetPortIn(synth->m_portIn);
        }
    }
    FocusList();
    ListBoxSelChange();
}

// Sends a copy of each selected entry to the owner, in list order. The loop ends, rather than
// skips, at a set or when a copy cannot be made, so entries selected behind it are not sent.
void TVTDBase::ZDCopyPatches(bool toBank)
{
    if (m_doc == nullptr || m_owner == nullptr)
        return;
    if (!(m_list.m_compact || ProgramType() == 8 || Environment() != 0))
        return;
    const WPARAM mode = DBaseCopyMode(toBank, GetKeyState(VK_OPTION) < 0);
    for (VTDataList* entry : SelectedEntries()) {
        DataFile* file = entry->m_pDataFile;
        if (file == nullptr)
            break;
        DataFile* copy = AllocDataDup(file);
        if (copy == nullptr)
            break;
        // The id is mapped in the copy only; the entry keeps the id it was stored with.
        if (Synth* synth = GetSynth(copy))
            synth->m_instrumentId = DBaseMappedId(m_doc->m_idMap, synth->m_instrumentId);
        const bool bank = IsBankFile(copy);
        // Both ids, and whether it is a bank, are read before the copy is sent. After SendMessage
        // the copy is in the owner's hands and is not touched again.
        const WORD id = GetSynth(copy) != nullptr ? GetSynth(copy)->m_instrumentId : 0;
        const WORD second = GetSynth(copy) != nullptr ? GetSynth(copy)->m_secondId : 0;
        const LRESULT answer = m_owner->SendMessage(kOwnerCopyPatch, mode, reinterpret_cast<LPARAM>(copy));
        // A bank ends the command after it has been sent. For a patch, the children follow into
        // the window the set finds for its id, or for its second id when the mode is not 0.
        if (bank)
            break;
        auto* setWindow = reinterpret_cast<CWnd*>(m_owner->SendMessage(kOwnerSetWindow, 0, 0));
        CWnd* bankWindow = setWindow != nullptr
                               ? reinterpret_cast<CWnd*>(setWindow->SendMessage(kSetWindowOfId, mode != 0 ? second : id, 0))
                               : nullptr;
        if (setWindow != nullptr && bankWindow != nullptr)
            m_doc->CopyEntryWithChildren(entry, bankWindow, static_cast<int>(answer));
    }
}
