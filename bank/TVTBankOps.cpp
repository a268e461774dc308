// TVTBankWindow: the bank operations run from the window's commands, and what the document's
// operations ask of the window (parent/child lines, rotations, the shown patches, one patch to
// an editor). The operations themselves are the document's.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "bank/BankOpsSupport.h"
#include "bank/BankModule.h"
#include "bank/TVTBankWindow.h"
#include "bank/VTBankDoc.h"
#include "core/DataFile.h"
#include "core/SmallServices.h"
#include "bank/ExportKinds.h"
#include "core/VTBasics.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Threads.h"

using namespace bankcmd;

// ---- The document's services through the window --------------------------------------------

bool TVTBankWindow::IsBankElementAChild(int n) { return doc->IsBankElementAChild(n); }

// Moves the patch at the start of the selection to the target row. With nothing selected, or with
// a bank from ROM, it does nothing.
void TVTBankWindow::MovePatchWithCursor(int target)
{
    if (grid.GetSelCount() == 0 || IsRom())
        return;
    // The selection record is rebuilt from the grid first, because bankStat->first goes to the
    // document as the row to move from.
    AssignBankStat();
    doc->MovePatchWithCursor(target, bankStat->first);
    // The rows have changed places, so the record and buttons are read afresh. This call also ends
    // the drag state and restores the pointer.
    ListBoxSelChange();
}

int TVTBankWindow::VerifyForParentChild(int n) { return doc->VerifyForParentChild(n); }

void TVTBankWindow::RecalcParentChildLine(int n, bool force) { doc->RecalcParentChildLine(n, force); }

void TVTBankWindow::BankBackground(bool restart) { doc->BankBackground(restart); }

// Switches the names the rows show: DisplayText compares this pointer with the document's
// firstPatch and its snapshot to choose the source of a name.
void TVTBankWindow::ShowPatchesFrom(BYTE* patches)
{
    firstPatch = patches;
    // Without a grid window only the pointer needs to change; MakeWidgets writes the row texts
    // again when the grid is made.
    if (grid.m_hWnd == nullptr)
        return;
    for (int n = 0; n < grid.GetCount(); ++n)
        RedisplayText(n);
}

void TVTBankWindow::RotateRangeDown()
{
    // The argument gives the direction, 1 for down and 0 for up. Neither rotation asks AfterEdit
    // to restart the background work.
    doc->BankShift(1);
    AfterEdit(false);
}

void TVTBankWindow::RotateRangeUp()
{
    doc->BankShift(0);
    AfterEdit(false);
}

void TVTBankWindow::SetCurrentPatch(int n) { currentPatch = n; }

// Makes a copy of one patch and gives it to a target window or to a new editor. With a target the
// result is that window's reply; without one it is 1 if an editor opened, else 0.
int TVTBankWindow::BankEditSingle(CWnd* target, int inPlace, int patch, int standalone)
{
    // A negative patch means "choose one": with currentPatch 5 it is 5, with currentPatch -1 and a
    // selection starting at 12 it is 12, and with neither it stays -1 and the call returns 0.
    if (patch < 0)
        patch = currentPatch >= 0 ? currentPatch : (IsOneOrMoreSelected() ? bankStat->first : -1);
    if (patch < 0)
        return 0;
    // The lock is held from making the patch until it is handed over. Each path below runs on to
    // the single LeaveCriticalSection, so a return added in between would leave the document
    // locked.
    EnterCriticalSection(&doc->editLock);
    DataFile* file = doc->CreatePatch(patch, nullptr);
    int result = 0;
    // A refused patch leaves the result at 0. The editor pointer is cleared only when the editor
    // was meant for this window, since a target window does not use it.
    if (bankops::Refused(file)) {
        if (target == nullptr)
            editorWnd = nullptr;
    } else if (target != nullptr) {
        Message record = NewRecord('#');
        record.m_args[0] = file;
        result = static_cast<int>(SendRecord(target, record));
    } else {
        editorWnd = OpenEditor(file, inPlace != 0, patch, standalone != 0);
        result = editorWnd != nullptr ? 1 : 0;
    }
    LeaveCriticalSection(&doc->editLock);
    return result;
}

// Takes over the patch file: it either passes it to the opener or frees it. A null result means no
// editor is left to hold.
CWnd* TVTBankWindow::OpenEditor(DataFile* file, bool inPlace, int patch, bool standalone)
{
    const BankPatchEditor open = GetBankPatchEditor();
    // With no opener registered nobody else would take the patch, so it is freed here.
    if (open == nullptr) {
        FreeDataFile(file);
        return nullptr;
    }
    if (!inPlace) {
        // An editor in a frame of its own: of a copy, or tied to this bank's patch.
        if (standalone)
            return open(file, nullptr, nullptr, notifyWnd, nullptr, nullptr, nullptr, 0, nullptr,
                        nullptr, nullptr);
        // Giving the bank file, the patch number and the set window ties the editor to its place
        // in the bank; the standalone call above passes nulls for them.
        return open(file, nullptr, nullptr, notifyWnd, nullptr, GetParent(), dataFile, patch, setWnd,
                    nullptr, nullptr);
    }
    // In place the opener hands the editor back for this window to hold.
    CWnd* editor = open(file, nullptr, nullptr, this, nullptr, GetParent(), dataFile, patch, setWnd,
                        notifyWnd != nullptr ? notifyWnd : this, nullptr);
    // An editor that comes back without a window gets a child window here. If that fails the
    // editor is deleted, so the caller does not keep an object with no window.
    if (editor != nullptr && editor->m_hWnd == nullptr && !CreateEditorChild(editor)) {
        delete editor;
        return nullptr;
    }
    return editor;
}

int TVTBankWindow::SysCharWidth()
{
    // These are starting values for the call below, which takes both variables and may replace
    // them. Only the width is returned.
    short width = 7;
    short height = 8;
    VTBankSysCharWH(width, height);
    return width;
}

// ---- Commands ---------------------------------------------------------------------------------

bool TVTBankWindow::RunBankOperation(UINT id)
{
    // True means the id belongs to this function, even when there was nothing to do; false leaves
    // the command to the caller.
    switch (id) {
    case kCopy:
        doc->ZDCopy();
        doc->BankMark();
        ListBoxSelChange();
        return true;
    case kPaste:
        doc->ZDPaste();
        AfterEdit(true);
        return true;
    case kSwap: Swap(); return true;
    case kClear:
        // The steps are those of AfterEdit(true), written out because the editor has to get the
        // cleared patch between the background restart and the synchronise request.
        doc->BankDelete();
        doc->fileRecord.modified = 1;
        doc->ClearLocalSync();
        Redisplay();
        BankBackground(true);
        if (doc->editOnSelect != 0 && IsOneOrMoreSelected()) {
            EditPatchInGroup(true);
            doc->BankOut(bankStat->first, false);
        }
        doc->RequestSynchronize();
        return true;
    case kRotateUp: RotateRangeUp(); return true;
    case kRotateDown: RotateRangeDown(); return true;
    case kInvert:
        doc->BankInvert();
        AfterEdit(false);
        return true;
    case kRestore:
        doc->BankRestore();
        AfterEdit(true);
        return true;
    // The last argument asks for an editor on a copy. A -1 lets BankEditSingle fall back to the
    // current patch.
    case kEdit: BankEditSingle(nullptr, 0, IsOneOrMoreSelected() ? bankStat->first : -1, 1); return true;
    case kMoveTo: {
        CWnd* target = nullptr;
        BYTE mode = 0;
        unsigned short flags = 0;
        // The move runs only if the request succeeded and named a target. The grid gets the focus
        // back in either case.
        if (basics != nullptr &&
            basics->TransferReq(notifyWnd, GetParentFrame(), &target, &mode, &flags, 0) != 0 &&
            target != nullptr)
            doMoveTo(target, mode, nullptr, 0, true, false);
        GridSetFocus();
        return true;
    }
    case kCopyAsText:
        if (basics != nullptr) {
            CPtrArray files;
            files.Add(dataFile);
            basics->CopyToClipboard(this, files);
        }
        return true;
    case kTextToClipboard: doc->Textonclipboard(false); return true;
    case kNamesToClipboard: doc->Textonclipboard(true); return true;
    case kCrossReference:
    case kSysExView: return true;
    default:
        // These ids run in sequence, so the offset is the export type: kExport3 gives 3. Types 8
        // and 9 are matched by their own ids below.
        if (id >= kExport0 && id <= kExport7) {
            Export(static_cast<int>(id - kExport0));
            return true;
        }
        if (id == kExport8 || id == kExport9) {
            Export(id == kExport8 ? 8 : 9);
            return true;
        }
        return false;
    }
}

// Swaps the selection with the marked patches, unless one side starts with the patch that is open
// in the editor.
void TVTBankWindow::Swap()
{
    // The check is needed only when the editor does not follow the selection and is open on
    // something.
    if (doc->editOnSelect == 0 && doc->editorDoc != nullptr) {
        const auto edited = static_cast<int>(doc->editorDoc->SendMessage(33011, 0, 0));
        auto* editedBank = reinterpret_cast<DataFile*>(doc->editorDoc->SendMessage(33118, 0, 0));
        Mark mark;
        mark.file = dataFile;
        doc->SynthGetMark(&mark);
        // Editor, mark and window must all be on this bank. With patch 7 in the editor, a mark
        // starting at 7 and a selection starting at 20, the swap is refused with the message
        // below.
        if (editedBank == dataFile && mark.file == dataFile &&
            (edited == bankStat->first || edited == mark.start)) {
            char name[96] = {};
            doc->GetPatchName(name, edited + (synth != nullptr ? synth->m_indexBase : 0));
            // The header field may fill its whole array without a terminator, so the copy has one
            // zeroed byte more.
            char unit[sizeof synth->m_dataType + 1] = {};
            if (synth != nullptr)
                std::memcpy(unit, synth->m_dataType, sizeof synth->m_dataType);
            char text[400];
            std::snprintf(text, sizeof text,
                          "%s is currently being edited.\n\nTo swap %s in the bank,\nedit a "
                          "different %s then perform the swap.",
                          name, name, unit);
            MessageBox(text, "Bank Editor", MB_OK);
            return;
        }
    }
    doc->BankCopySwap(1, bankStat);
    AfterEdit(true);
}

// The type is an index into kExportKinds, so it is checked against the table before use.
void TVTBankWindow::Export(int type)
{
    if (basics == nullptr || synth == nullptr || type < 0 ||
        type >= static_cast<int>(kExportKindCount))
        return;
    const ExportKind& kind = kExportKinds[type];
    char filter[200];
    std::snprintf(filter, sizeof filter, "%s (*.%s)|*.%s|All Files (*.*)|*.*|", kind.name,
                  kind.extension, kind.extension);
    // The suggested name: the bank's file name without its extension, or in a set the data
    // type for the kinds that carry the data.
    std::string base = doc->fileRecord.fileName;
    // Only the last ending is cut: "Strings.old.abc" becomes "Strings.old".
    if (const size_t dot = base.rfind('.'); dot != std::string::npos)
        base.erase(dot);
    if (InSet() && (type == 0 || type == 1 || type == 3)) {
        char dataType[sizeof synth->m_dataType + 1] = {};
        std::memcpy(dataType, synth->m_dataType, sizeof synth->m_dataType);
        base = dataType;
    }
    char start[256] = {};
    if (!doc->ExportFolder(start, sizeof start)) {
        MessageBox("The instrument's folder name is not a plain name.", "Bank Editor", MB_OK);
        return;
    }
    char folder[256];
    char name[256];
    if (!BankChooseFile(false, kind.extension, base.c_str(), filter, "Save Data As...", start,
                        type == 5 ? 269 : 271, this, folder, name))
        return;
    RemoveInvalidFilenameChars(name);
    // The bank's own name goes to the writer beside the chosen file name, again without its
    // ending. It is a local string because the writer is given a pointer to its characters.
    std::string plain = doc->fileRecord.fileName;
    if (const size_t dot = plain.rfind('.'); dot != std::string::npos)
        plain.erase(dot);
    if (basics->DiskMidi(folder, name, dataFile, kind.code, plain.data(), nullptr) == 0)
        MessageBox("The export failed.", "Bank Editor", MB_OK);
}
