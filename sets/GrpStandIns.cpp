// The least forms of the set window's command map, commands, component windows and receive
// queue, so that the window works before their own code lands: the map sends the platform's
// messages to the window's handlers and runs the few commands the program needs (save, save
// as, transmit, instrument keys, views); a selected component's bank or editor window opens
// beside the list; receiving is not queued. Replaced whole by GrpCommands.cpp,
// GrpComponentWindows.cpp and GrpReceiveQueue.cpp.
#include <cstdint>

#include "bank/BankModule.h"
#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/VTDoc.h"
#include "core/disk/VTDataList.h"
#include "editor/VTEditModule.h"
#include "hostshim/Messages.h"
#include "hostshim/Wnd.h"
#include "sets/VTGroupCustomCtl.h"
#include "sets/TVTGrpWindow.h"
#include "sets/VTGrpDoc.h"

namespace {

// Routes window messages to the TVTGrp handlers and manages the windows of the set's components. A
// selection goes from ListBoxSelChange through ShowDLWindow to OpenEditWin, which makes the child
// document, then the window, and stores it in the entry's m_pEditorWnd. That field decides
// everywhere whether a component has a window, so it must be cleared whenever the window goes, as
// CloseWindowsAndFreeDataFiles does. CanClose settles whether a changed set is saved before
// closing.
constexpr int kEditorLeft = 184;

// Commands whose menu items stay enabled whatever the set holds.
bool AlwaysEnabled(UINT id)
{
    return (id >= 407 && id <= 419) || id == 771 || id == 777 || id == 1011 || id == 33591 || id == 33609;
}

}  // namespace

int TVTGrp::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Both halves go through short so that negative positions survive: 0xFFFF becomes -1 and not
    // 65535.
    const int x = static_cast<short>(lParam & 0xFFFF);
    const int y = static_cast<short>((lParam >> 16) & 0xFFFF);
    // Cases that break go on to CWnd::MessageMap after their handler; cases that return keep the
    // message from the base class.
    switch (message) {
    case WM_CLOSE: OnClose(); break;
    case WM_CREATE: return OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam));
    case WM_DESTROY: OnDestroy(); break;
    case WM_PAINT: OnPaint(); return 1;
    case WM_SIZE: OnSize(static_cast<UINT>(wParam), x, y); break;
    case WM_MOVE: OnMove(x, y); break;
    case WM_TIMER: OnTimer(static_cast<UINT_PTR>(wParam)); break;
    case WM_MDIACTIVATE:
        OnMDIActivate(wParam != 0, reinterpret_cast<CWnd*>(lParam), nullptr);
        return 1;
    case WM_COMMAND:
        // A nonzero high word, as an accelerator or a control's notification code gives, is left
        // to the base class.
        if ((wParam >> 16) == 0) {
            const auto id = static_cast<UINT>(wParam & 0xFFFF);
            switch (id) {
            case 401: doc->GrpSend(); return 1;
            case 57603: doc->FileSave(); GrpSetTitle(); return 1;
            case 57604: doc->FileSaveAsWithResult(); GrpSetTitle(); return 1;
            case 785: CmViewList(); return 1;
            case 786: CmViewNames(); return 1;
            case 787: CmViewSmallIcons(); return 1;
            case 788: CmViewLargeIcons(); return 1;
            default:
                // The ids stand for the instruments in order, 2001 for index 0 up to 2050 for
                // index 49. The first component of the instrument is selected. An id beyond the
                // list changes nothing but still counts as handled.
                if (id >= 2001 && id <= 2050) {
                    Instrument* chosen = id - 2001 < customCtl->instruments.size() ? customCtl->instruments[id - 2001] : nullptr;
                    if (chosen != nullptr && !chosen->components.empty()) {
                        customCtl->SetCurSel(customCtl->GetIndexOfItemData(chosen->components.front()->entry));
                        ListBoxSelChange(true);
                        GrpSetTitle();
                    }
                    return 1;
                }
                break;
            }
        }
        break;
    case WM_UPDATE_CMDUI: {
        auto* ui = reinterpret_cast<CCmdUI*>(lParam);
        const auto id = static_cast<UINT>(wParam & 0xFFFF);
        if (ui == nullptr || (wParam >> 16) != 0)
            break;
        switch (id) {
        case 785: CeViewList(ui); return 1;
        case 786: CeViewNames(ui); return 1;
        case 787: CeViewSmallIcons(ui); return 1;
        case 788: CeViewLargeIcons(ui); return 1;
        default:
            if (AlwaysEnabled(id)) {
                ui->Enable(TRUE);
                return 1;
            }
            break;
        }
        break;
    }
    default: break;
    }
    return CWnd::MessageMap(message, wParam, lParam);
}

// True keeps the set: a modified set is saved first when the user asks, and stays when the
// save fails or is cancelled.
int TVTGrp::CanClose()
{
    // A question already answered is not asked again: SetCloseVerified below records the answer
    // for a later call.
    if (doc->CanCloseVerified())
        return 0;
    if (!doc->CanClose())
        return 1;
    // There is nothing to ask when the document is borrowed or unchanged, when prompting is
    // switched off, or when no services exist to show the question.
    if (docBorrowed != 0 || doc->GetDirty() == 0 || noSavePrompt != 0 || services == nullptr)
        return 0;
    // Answer 2 keeps the set open, 3 closes it and gives up the changes, 4 saves first; every
    // other answer lets it close.
    switch (services->VerifySave(this, doc->fileInfo->name)) {
    case 2:
        return 1;
    case 3:
        doc->SetCloseVerified(true);
        doc->ClearDirty();
        return 0;
    case 4:
        // FileSaveWithResult runs only when FileSaveToSeq returns 0. If both fail, the set stays
        // open and unverified.
        if (doc->FileSaveToSeq() != 0 || doc->FileSaveWithResult()) {
            doc->SetCloseVerified(true);
            return 0;
        }
        return 1;
    default:
        return 0;
    }
}

// Destroys the window of each component. With freeFiles false the components themselves stay, so
// their windows can be opened again later.
void TVTGrp::CloseWindowsAndFreeDataFiles(bool freeFiles)
{
    for (VTDataList* entry = doc->GrpBuildDataList(); entry != nullptr; entry = entry->m_pNext) {
        CWnd* window = entry->m_pEditorWnd;
        // Cleared before DestroyWindow, so code that runs during the destruction no longer finds
        // the window through the entry.
        entry->m_pEditorWnd = nullptr;
        if (window != nullptr) {
            if (window->m_hWnd != nullptr)
                window->DestroyWindow();
            // The child document must let go of the window before it is deleted, or it would keep
            // a dangling pointer.
            if (entry->m_pChildDoc != nullptr && entry->m_pChildDoc->GetDocWnd() == window)
                entry->m_pChildDoc->SetWnd(nullptr);
            delete window;
        }
    }
    activeSubWindow = nullptr;
    if (freeFiles) {
        // The control's items refer to the document's entries, so the control is emptied first.
        customCtl->ClearList();
        doc->ClearList();
    }
}

// Returns the window only when this call made it: null also means that the component already had
// one. Without an entry the selected component is used.
CWnd* TVTGrp::OpenEditWin(VTDataList* entry, int show, int hidden)
{
    // Noted before the selected entry is filled in, because show counts only for an entry the
    // caller named.
    const bool given = entry != nullptr;
    if (entry == nullptr)
        entry = SelectedEntry();
    if (entry == nullptr || entry->m_pEditorWnd != nullptr || entry->m_pDataFile == nullptr ||
        !doc->CreateChildDoc(entry, true))
        return nullptr;
    CWnd* window = nullptr;
    if (IsBankFile(entry->m_pDataFile))
        window = VTBankEdit(entry->m_pDataFile, nullptr, nullptr, mainFrame, nullptr, this, entry->m_pDataFile, this,
                            entry->m_pChildDoc);
    else
        window = VTPatchEdit(entry->m_pDataFile, nullptr, nullptr, mainFrame, nullptr, this, nullptr, 0, this, this,
                             entry->m_pChildDoc);
    entry->m_pEditorWnd = window;
    if (window == nullptr)
        return nullptr;
    // A window that already has a handle is used as it is; only one without a handle is created
    // here.
    if (window->m_hWnd == nullptr) {
        const CRect client = ClientArea();
        // Style 1 is used when hidden is set or when a named entry comes with show 0, otherwise 3.
        // So OpenEditWin(nullptr, 0, 0) still gets 3.
        const DWORD style = hidden != 0 || (given && show == 0) ? 1 : 3;
        if (!window->Create(nullptr, "", style, CRect(kEditorLeft, 0, client.right, client.bottom), this,
                            static_cast<UINT>(-1))) {
            // The window was stored before its creation was tried, so a failure has to take the
            // pointer back before deleting it.
            entry->m_pEditorWnd = nullptr;
            delete window;
            return nullptr;
        }
    }
    // The new window gets the automation link only when both the callback and its user data are
    // set.
    if (automationCallback != nullptr && automationUserData != nullptr) {
        Message link{};
        link.m_code = 123;
        link.m_args[0] = reinterpret_cast<void*>(automationCallback);
        link.m_args[2] = automationUserData;
        window->SendMessage(WM_USER, 0, reinterpret_cast<LPARAM>(&link));
    }
    return window;
}

// Opens the window with show 0 if there is none yet and leaves showing it to ShowWindow, so new
// and existing windows take the same path.
void TVTGrp::ShowDLWindow(VTDataList* entry)
{
    if (entry == nullptr)
        return;
    if (entry->m_pEditorWnd == nullptr)
        OpenEditWin(entry, 0, 0);
    ShowWindow(entry->m_pEditorWnd);
}

void TVTGrp::ShowEditor(VTDataList* entry) { ShowDLWindow(entry); }

// The selected component's window stands beside the list, the others are hidden.
void TVTGrp::ListBoxSelChange(bool openEditor)
{
    VTDataList* selected = SelectedEntry();
    if (selected == nullptr || !openEditor)
        return;
    // Components whose window has no handle yet are passed over. CWnd's own ShowWindow is named
    // explicitly, so no override in the component's window class runs.
    for (VTDataList* entry = doc->GrpBuildDataList(); entry != nullptr; entry = entry->m_pNext)
        if (entry != selected && entry->m_pEditorWnd != nullptr && entry->m_pEditorWnd->m_hWnd != nullptr)
            entry->m_pEditorWnd->CWnd::ShowWindow(SW_HIDE);
    ShowDLWindow(selected);
    lastSelIndex = customCtl->GetCurSel();
    Invalidate();
}

void TVTGrp::ListBoxSelChangeOpenEditor(int index)
{
    // The row is selected first because ListBoxSelChange works on the current selection and takes
    // no index.
    customCtl->SetCurSel(index);
    ListBoxSelChange(true);
}

void TVTGrp::MidiRecvLinkedDataList(VTDataList*) {}
void TVTGrp::MidiRecvDataList(VTDataList*) {}
void TVTGrp::AddWaitingReceive(VTDataList*) {}
void TVTGrp::ReceiveNext() {}
void TVTGrp::ReceiveEnded() {}
// Takes over the file and frees it, so the caller must not use it after this call.
LRESULT TVTGrp::CreateTempEditor(int, DataFile* file)
{
    FreeDataFile(file);
    return 0;
}
void TVTGrp::ZDGetSet() { MidiRecvLinkedDataList(doc->GrpBuildDataList()); }
void TVTGrp::QuickMenu(CPoint) {}

// The entry gets its row in the control only after the document has accepted it. Null means that
// it was refused and the control is unchanged.
VTDataList* TVTGrp::GrpAddToListBox(VTDataList*, DataFile* file, bool, bool)
{
    auto* entry = new VTDataList;
    entry->m_pDataFile = file;
    if (!doc->Add(entry))
        return nullptr;
    customCtl->AddString(entry, nullptr, 0);
    return entry;
}

void TVTGrp::AutoMakeFileName(VTDataList*) {}
