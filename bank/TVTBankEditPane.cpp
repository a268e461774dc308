// TVTBankWindow: the editor beside the grid. Outside a set the bank opens its own patch editor
// as a pane that follows the selection in edit mode; in a set the set's editor of the bank's
// patch type serves as the pane.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "bank/BankOpsSupport.h"
#include "bank/BankModule.h"
#include "bank/TVTBankWindow.h"
#include "bank/VTBankDoc.h"
#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/VTDoc.h"
#include "core/codec/PatchNames.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/MsgBox.h"

using bankops::Refused;
using bankops::Value;

namespace {

using bankops::kCaption;
// Messages to the editor and its document.
using bankops::kEditorModified;
// The reply is a patch number only, so callers pair it with kEditorBank: the same number may also
// be in use in another bank.
constexpr UINT kEditorPatch = 33011;
constexpr UINT kEditorDataFile = 33012;
constexpr UINT kEditorClearModified = 33013;
constexpr UINT kEditorLeave = 33014;
// wParam carries the instrument ID and patch number, lParam the patch. A reply of 0 means the
// editor did not take the patch, and the sender must free it.
constexpr UINT kEditorLoad = 33015;
constexpr UINT kEditorSource = 33016;
constexpr UINT kEditorBank = 33118;
constexpr UINT kEditorDocument = 33261;
constexpr UINT kEditorReceive = 32987;
// Messages to the set window and the frame.
constexpr UINT kSetShowsEditor = 32975;
constexpr UINT kFramePatchEdited = 33770;
// Record codes to the set window: the editor of a link ID, the edit state, open its editor.
constexpr BYTE kRecEditorOfLink = 'u';
constexpr BYTE kRecEditState = 'v';
constexpr BYTE kRecOpenEditor = 'o';
constexpr int kStateEditing = 9;
constexpr int kStatePatchIcon = 2;
constexpr int kShowEditor = 3;
constexpr int kEditorToTop = 7;
using bankops::kSetOnlyEditing;


// Asks the editor anew on each call. Callers rely on that: they compare the answer before and
// after kEditorLeave to learn whether the editor let go of its patch.
DataFile* EditorFile(VTDoc* editor)
{
    return reinterpret_cast<DataFile*>(editor->SendMessage(kEditorDataFile, 0, 0));
}

}  // namespace

// Outside a set the answer is false, so callers that also serve the stand-alone case have to test
// InSet() separately.
bool TVTBankWindow::SetShowsEditor()
{
    return InSet() && setWnd != nullptr && setWnd->SendMessage(kSetShowsEditor, 0, 0) != 0;
}

// Meant for the bank's own pane only. A set's editor must not come here, since both the pane and
// its document are deleted; callers drop the two pointers instead.
void TVTBankWindow::DestroyEditPane()
{
    if (editPane == nullptr)
        return;
    VTDoc* editor = doc->editorDoc;
    if (editPane->m_hWnd != nullptr)
        editPane->DestroyWindow();
    delete editPane;
    editPane = nullptr;
    // An embedded editor does not own its document: the bank that made it does.
    delete editor;
    doc->editorDoc = nullptr;
}

// The pane starts 4 pixels right of the grid and fills the rest of the client area. With the grid
// ending at 300 in an 800 by 600 client, it spans 304 to 800. If the client is only 250 wide, the
// right edge becomes 305, so the rectangle keeps a width of 1. On false the caller still owns the
// editor object.
bool TVTBankWindow::CreateEditorChild(CWnd* editor)
{
    CRect gridRect;
    grid.GetWindowRect(&gridRect);
    ScreenToClient(&gridRect);
    CRect client;
    GetClientRect(&client);
    const int left = gridRect.right + 4;
    return editor->Create(nullptr, "", WS_VISIBLE,
                          CRect(left, 0, std::max<int>(client.right, left + 1),
                                std::max<int>(client.bottom, 1)),
                          this, 0) != 0;
}

// Brings the pane to patch p. If p of this bank is already open, the pane is only made visible. If
// another patch is open, its edits are stored first and then p replaces it. With no editor yet,
// one is opened through the set or as a child of this window.
void TVTBankWindow::FollowSelectionInPane(int p)
{
    if (editPane != nullptr && editPane->m_hWnd != nullptr) {
        const auto edited = static_cast<int>(editPane->SendMessage(kEditorPatch, 0, 0));
        auto* bank = reinterpret_cast<DataFile*>(editPane->SendMessage(kEditorBank, 0, 0));
        if (edited == p && bank == dataFile) {
            if (!editPane->IsWindowVisible())
                editPane->ShowWindow(SW_SHOW);
            return;
        }
    }
    if (VTDoc* editor = doc->editorDoc) {
        DataFile* old = EditorFile(editor);
        // Edits go back into the bank before kEditorLeave, because the editor may no longer hold
        // the patch after it. The number stored under is the editor's own, not p, which is already
        // the new selection.
        if (editor->SendMessage(kEditorModified, 0, 0) != 0) {
            DataFile* file = EditorFile(editor);
            const auto number = static_cast<int>(editor->SendMessage(kEditorPatch, 0, 0));
            doc->BankFromEdit(file, number, false);
            doc->fileRecord.modified = 1;
            doc->ClearLocalSync();
            editor->SendMessage(kEditorClearModified, 0, 0);
            RedisplayText(number);
            BankBackground(true);
        }
        editor->SendMessage(kEditorLeave, 0, 0);
        // An editor of the bank's own lets go of its patch, which is then the bank's to free;
        // a set's editor keeps its file and copies the next patch into it.
        const bool released = old != nullptr && EditorFile(editor) != old;
        QueryDefined(false);
        if (!IsDefined(p)) {
            // An empty slot leaves nothing to edit. The bank's own pane is destroyed, while a
            // set's editor is merely forgotten because the set still uses it.
            if (setEditor == 0) {
                DestroyEditPane();
            } else {
                editPane = nullptr;
                doc->editorDoc = nullptr;
            }
            if (released)
                FreeDataFile(old);
            return;
        }
        DataFile* patch = doc->CreatePatch(p, nullptr);
        if (Refused(patch)) {
            if (editPane != nullptr)
                editPane->ShowWindow(SW_HIDE);
            return;
        }
        if (editPane != nullptr && !editPane->IsWindowVisible() && (!InSet() || SetShowsEditor()))
            editPane->ShowWindow(SW_SHOW);
        // The overload with a number is used because kEditorLeave has been sent already and the
        // old patch is freed below; the other overload would do both itself.
        UpdateEditWin(patch, p);
        if (basics != nullptr && basics->MainAudition(-1) == 0)
            doc->BankOut(p, GetKeyState(5) < 0);
        if (released)
            FreeDataFile(old);
        return;
    }
    if (!IsDefined(p))
        return;
    DataFile* patch = doc->CreatePatch(p, nullptr);
    if (Refused(patch))
        return;
    // GroupEditMode takes over the patch here, so it must not be freed or used afterwards.
    if (InSet()) {
        GroupEditMode(patch, p);
        return;
    }
    const Synth* patchSynth = GetSynth(patch);
    const BankPatchEditor open = GetBankPatchEditor();
    // Without an open function or a named synth definition, or with a synth flagged as editable
    // only in a set, no pane can open and the new patch is given back.
    if (open == nullptr || patchSynth == nullptr || patchSynth->m_defn[0] == 0 ||
        reinterpret_cast<const BYTE*>(patchSynth)[kSetOnlyEditing] != 0) {
        FreeDataFile(patch);
        return;
    }
    // The editor refusing disposes of the patch itself.
    editPane = open(patch, nullptr, nullptr, this, nullptr, this, dataFile, p, setWnd,
                    notifyWnd != nullptr ? notifyWnd : this, nullptr);
    if (editPane == nullptr)
        return;
    // Records that the pane belongs to the bank, which later decides between destroying it and
    // just dropping the pointer.
    setEditor = 0;
    if (!CreateEditorChild(editPane)) {
        delete editPane;
        editPane = nullptr;
        return;
    }
    // Asked only now because the pane needs a window before it can answer messages.
    doc->editorDoc = reinterpret_cast<VTDoc*>(editPane->SendMessage(kEditorDocument, 0, 0));
    editPane->SendMessage(kEditorSource, static_cast<WPARAM>(p), 0);
    if (doc->automationCallback != nullptr && doc->automationUser != nullptr) {
        Message host = NewRecord('{');
        host.m_args[0] = reinterpret_cast<void*>(doc->automationCallback);
        host.m_args[2] = doc->automationUser;
        SendRecord(editPane, host);
    }
    Message activate = NewRecord(';');
    activate.m_args[0] = this;
    activate.m_args[1] = Value(1);
    SendRecord(editPane, activate);
}

// Replaces the patch under the number already being edited, falling back to the first selected one
// when there is no editor. The number and the old file are both read before kEditorLeave, since
// the editor's answers may change after it.
void TVTBankWindow::UpdateEditWin(DataFile* patch)
{
    VTDoc* editor = doc->editorDoc;
    const LRESULT n = editor != nullptr ? editor->SendMessage(kEditorPatch, 0, 0)
                      : editPane != nullptr ? editPane->SendMessage(kEditorPatch, 0, 0)
                                            : bankStat->first;
    // The patch the editor holds now is freed once the editor has let go of it.
    DataFile* old = editor != nullptr ? EditorFile(editor) : nullptr;
    if (editor != nullptr)
        editor->SendMessage(kEditorLeave, 0, 0);
    // If the editor held file A and now reports something else, A is the bank's to free. If it
    // still reports A, the editor keeps it and freeing it would leave a dangling pointer.
    const bool released = old != nullptr && EditorFile(editor) != old;
    UpdateEditWin(patch, static_cast<int>(n));
    if (released)
        FreeDataFile(old);
}

// Takes ownership of the patch: either the editor accepts it or it is freed here. The patch held
// before is not freed; that is left to the caller.
void TVTBankWindow::UpdateEditWin(DataFile* patch, int n)
{
    VTDoc* editor = doc->editorDoc;
    if (patch == nullptr)
        return;
    if (editor == nullptr && editPane == nullptr) {
        FreeDataFile(patch);
        return;
    }
    // Instrument ID 3 and patch 5 give 0x30005. The mask keeps a negative or large n from spilling
    // into the ID half.
    const WPARAM where = (static_cast<WPARAM>(synth != nullptr ? synth->m_instrumentId : 0) << 16) |
                         static_cast<WPARAM>(n & 0xFFFF);
    const LPARAM file = reinterpret_cast<LPARAM>(patch);
    const LRESULT accepted = editor != nullptr ? editor->SendMessage(kEditorLoad, where, file)
                                               : editPane->SendMessage(kEditorLoad, where, file);
    const bool setShows = SetShowsEditor();
    if (accepted == 0) {
        FreeDataFile(patch);
        // After a refusal the bank comes back into view and the pane is hidden, except in a set
        // that shows its editors itself.
        if (!InSet() || !setShows) {
            ShowWindow(SW_SHOW);
            if (editPane != nullptr)
                editPane->ShowWindow(SW_HIDE);
        }
        return;
    }
    if (!InSet())
        return;
    SetPatchIconInGroup();
    if (editPane != nullptr)
        editPane->SendMessage(kEditorSource, static_cast<WPARAM>(n),
                              reinterpret_cast<LPARAM>(dataFile));
    if (setShows) {
        if (editPane != nullptr)
            editPane->ShowWindow(SW_SHOW);
        PostToFrame(kFramePatchEdited, 0, reinterpret_cast<LPARAM>(dataFile));
    }
}

// Consumes the patch in each case. An editor the set already has for this link is loaded through
// UpdateEditWin; otherwise the set is handed the patch and asked again for the editor.
void TVTBankWindow::GroupEditMode(DataFile* patch, int n)
{
    if (setWnd == nullptr) {
        FreeDataFile(patch);
        return;
    }
    const auto linkId = static_cast<intptr_t>(GetLinkID());
    Message state = NewRecord(kRecEditState);
    state.m_args[0] = Value(kStateEditing);
    state.m_args[2] = Value(linkId);
    SendRecord(setWnd, state);
    const auto editorOfLink = [&]() {
        Message ask = NewRecord(kRecEditorOfLink);
        ask.m_args[0] = Value(linkId);
        return reinterpret_cast<CWnd*>(SendRecord(setWnd, ask));
    };
    if (CWnd* editor = editorOfLink()) {
        editPane = editor;
        // Marks the pane as the set's, so the bank never deletes it.
        setEditor = 1;
        doc->editorDoc = reinterpret_cast<VTDoc*>(editor->SendMessage(kEditorDocument, 0, 0));
        // UpdateEditWin also sends the icon and the source, so the steps at the end are needed
        // only for a newly opened editor.
        UpdateEditWin(patch, n);
        return;
    }
    // The set opens its editor on the patch.
    Message hand = NewRecord('#');
    hand.m_args[0] = patch;
    hand.m_args[2] = Value(1);
    SendRecord(setWnd, hand);
    CWnd* editor = editorOfLink();
    // The set opened no editor, so the pane and document pointers stay as they were.
    if (editor == nullptr)
        return;
    editPane = editor;
    setEditor = 1;
    doc->editorDoc = reinterpret_cast<VTDoc*>(editor->SendMessage(kEditorDocument, 0, 0));
    if (SetShowsEditor()) {
        editor->ShowWindow(SW_SHOW);
        PostToFrame(kFramePatchEdited, 0, reinterpret_cast<LPARAM>(dataFile));
    }
    SetPatchIconInGroup();
    editor->SendMessage(kEditorSource, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(dataFile));
}

void TVTBankWindow::SetPatchIconInGroup()
{
    if (!SetShowsEditor())
        return;
    Message icon = NewRecord(kRecEditState);
    icon.m_args[0] = Value(kStatePatchIcon);
    icon.m_args[2] = Value(static_cast<intptr_t>(GetLinkID()));
    SendRecord(setWnd, icon);
}

// Acts only in a set that does not show its editors itself. There the bank has to ask for the
// editor to be shown and then, as a second request, brought to the top.
void TVTBankWindow::ShowEditorInFreeSet()
{
    if (!InSet() || setWnd == nullptr || SetShowsEditor())
        return;
    for (const int request : {kShowEditor, kEditorToTop}) {
        Message show = NewRecord(kRecEditState);
        show.m_args[0] = Value(request);
        show.m_args[2] = Value(static_cast<intptr_t>(GetLinkID()));
        SendRecord(setWnd, show);
    }
}

// Opens the first selected patch for editing. If it is already open and force is off, the editor
// is just shown, unless the names differ and the user chooses to load the bank's version. If no
// patch can be created, the set's editor is asked to receive it instead.
void TVTBankWindow::EditPatchInGroup2(bool force)
{
    if (!IsOneOrMoreSelected())
        return;
    const int p = bankStat->first;
    if (!IsDefined(p))
        return;
    if (VTDoc* editor = doc->editorDoc) {
        const auto edited = static_cast<int>(editor->SendMessage(kEditorPatch, 0, 0));
        auto* bank = reinterpret_cast<DataFile*>(editor->SendMessage(kEditorBank, 0, 0));
        if (!force && edited == p && bank == dataFile) {
            char editing[80] = {};
            if (DataFile* file = EditorFile(editor))
                DFGetName(editing, sizeof editing, file, 0);
            char name[80] = {};
            doc->GetPatchName(name, p + (synth != nullptr ? synth->m_indexBase : 0));
            // Stays at No when a name is missing or both match, so the open editor is shown
            // without a question.
            int answer = IDNO;
            if (editing[0] != 0 && name[0] != 0 && std::strcmp(editing, name) != 0) {
                char text[300];
                std::snprintf(text, sizeof text,
                              "%s is currently being edited.\nDo you want to edit %s instead?",
                              editing, name);
                // The grid may hold the mouse capture from the click that led here, which would
                // keep mouse input from the message box.
                if (GetCapture() == grid.m_hWnd)
                    ReleaseCapture();
                answer = MessageBox(text, kCaption, MB_YESNO);
            }
            if (answer != IDYES) {
                const bool shows = !InSet() || SetShowsEditor();
                if (shows && editPane != nullptr) {
                    editPane->ShowWindow(SW_SHOW);
                    if (InSet())
                        ShowWindow(SW_HIDE);
                }
                SetPatchIconInGroup();
                ShowEditorInFreeSet();
                return;
            }
        }
    }
    DataFile* patch = doc->CreatePatch(p, nullptr);
    if (!Refused(patch)) {
        if (basics != nullptr && basics->MainAudition(-1) != 0)
            doc->BankOut(p, false);
        if (editPane != nullptr && doc->editorDoc != nullptr)
            UpdateEditWin(patch, p);
        else
            GroupEditMode(patch, p);
        // Where the set leaves its editors' places to them, the editor that took the patch
        // is shown: else the patch would open where no one sees it.
        VTDoc* editor = doc->editorDoc;
        // A refused patch has been freed by now, so the editor is shown only if it reports this
        // patch of this bank.
        if (editor != nullptr && editor->SendMessage(kEditorPatch, 0, 0) == p &&
            reinterpret_cast<DataFile*>(editor->SendMessage(kEditorBank, 0, 0)) == dataFile)
            ShowEditorInFreeSet();
        return;
    }
    if (!InSet() || setWnd == nullptr || GetLinkID() == 0)
        return;
    const auto linkId = static_cast<intptr_t>(GetLinkID());
    Message ask = NewRecord(kRecEditorOfLink);
    ask.m_args[0] = Value(linkId);
    auto* editor = reinterpret_cast<CWnd*>(SendRecord(setWnd, ask));
    // Checked before BankOut, so nothing is put out when there is no editor to receive it.
    if (editor == nullptr)
        return;
    doc->BankOut(p, false);
    Message open = NewRecord(kRecOpenEditor);
    open.m_args[2] = Value(linkId);
    SendRecord(setWnd, open);
    editor->SendMessage(kEditorReceive, 0, 0);
}
