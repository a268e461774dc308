// TVTBankWindow: renaming, auto-naming, sorting, finding and the undo history.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "bank/BankDialogs.h"
#include "bank/BankModule.h"
#include "bank/BankOpsSupport.h"
#include "bank/TVTBankWindow.h"
#include "bank/VTBankDoc.h"
#include "core/DataFile.h"
#include "core/SharedDialogs.h"
#include "core/SmallServices.h"
#include "core/VTBasics.h"
#include "core/InstrumentIni.h"
#include "hostshim/App.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Messages.h"

using namespace bankops;

namespace {

// Posted to the set window with the instrument id and a patch index counted from 0, one message
// per patch.
constexpr UINT kMsgNameChanged = 33139;
constexpr UINT kMsgProgressRange = 32867;
constexpr UINT kMsgProgressStep = 32868;
constexpr int kTypedName = 96;  // holds what GetPatchName writes

// A second rename waits until the first one ends (its dialog runs a message loop).
BYTE inPatchName = 0;

}  // namespace

// ---- Names ---------------------------------------------------------------------------------------

int TVTBankWindow::NameReq(int patch, char* text, int size, bool autoName)
{
    int result;
    {
        // Declared before the dialog so that it outlives it, as locals are destroyed in reverse
        // order. Both are gone before the name is stored and the grid takes the focus.
        BankResourceScope resources;
        VTNameReq dialog(this, text, size, autoName);
        dialog.basics = basics;
        dialog.patch = patch;
        result = static_cast<int>(dialog.DoModal());
    }
    // For auto-naming the text is just a prefix, so it goes back to AutoName unstored. A cancelled
    // dialog stores nothing either.
    if (result != IDOK || autoName)
        return result;
    doc->StoreName(static_cast<unsigned>(patch), text);
    GridSetFocus();
    doc->RequestSynchronize();
    RecalcParentChildLine_NameChange(-1, false);
    std::snprintf(doc->undoLabel, sizeof doc->undoLabel, "Renamed %d Patches", 1);
    BankBackground(true);
    return result;
}

// Asks for a name for the selected patches in turn. A given text becomes the dialog's starting
// text in place of the current name; it doesn't skip the dialog. One backup, taken before the
// loop, covers the whole run.
void TVTBankWindow::PatchName(const char* text)
{
    if (inPatchName != 0 || synth == nullptr)
        return;
    inPatchName = 1;
    doc->CreateBackup();
    AssignBankStat();
    const bool chunk = synth->m_namesInNamePart != 0;
    const DWORD declared = synth->m_nameLength;
    // size includes the closing zero: a declared length of 10 gives 11, and 200 is capped at 64
    // and gives 65, which fits the buffer of 96.
    const int size = chunk ? static_cast<int>(kNameEntry) : static_cast<int>(std::min<DWORD>(declared, 64)) + 1;
    int handled = 0;
    int stored = 0;
    for (unsigned i = 0; i < SelectablePatches(synth); ++i) {
        if (!BitOf(bankStat->bits, i))
            continue;
        // From the second selected patch on, the patch is sent out before its dialog opens if
        // audition is on, so the user can hear what is being named.
        if (handled > 0 && basics != nullptr && basics->MainAudition(-1) != 0)
            doc->BankOut(static_cast<int>(i), false);
        ++handled;
        char buffer[kTypedName] = {};
        if (text != nullptr)
            std::snprintf(buffer, sizeof buffer, "%s", text);
        else
            doc->GetPatchName(buffer, static_cast<int>(i + synth->m_indexBase));
        buffer[size - 1] = 0;
        const int result = NameReq(static_cast<int>(i), buffer, size, false);
        if (result == IDOK) {
            ++stored;
            continue;
        }
        // Cancel ends the run, except in banks that keep names in a name part, where it skips one
        // patch and goes on.
        if (!chunk)
            break;
    }
    // The flag must be cleared on each way out after it was set, or later renames would return at
    // once.
    inPatchName = 0;
    GridSetFocus();
    if (handled > 0) {
        doc->RequestSynchronize();
        RecalcParentChildLine_NameChange(-1, false);
        // Replaces the label for one patch that NameReq set after each name. With OK, Cancel, OK
        // in a name-part bank, handled is 3 and the label says 2.
        std::snprintf(doc->undoLabel, sizeof doc->undoLabel, "Renamed %d Patches", stored);
        BankBackground(true);
    }
}

void TVTBankWindow::AutoName()
{
    if (synth == nullptr)
        return;
    const int digits = PatchCount() > 99 ? 3 : 2;
    doc->CreateBackup();
    const bool chunk = synth->m_namesInNamePart != 0;
    const DWORD declared = synth->m_nameLength;
    // Keeps room for the digits within the name. A length of 10 with 2 digits gives 9, which is 8
    // typed characters and the closing zero. A length of 1 with 3 digits would give -1, so 1 is
    // the floor.
    const int size = std::max(1, chunk ? 33 - digits : static_cast<int>(std::min<DWORD>(declared, 64)) - digits + 1);
    char prefix[kTypedName] = {};
    const int result = NameReq(0, prefix, size, true);
    GridSetFocus();
    if (result != IDOK)
        return;
    // The selection is read after the dialog has closed, so the bits passed on are those in force
    // when the names are written.
    AssignBankStat();
    doc->AutoNameBank(prefix, bankStat->bits);
    BankBackground(true);
    Redisplay();
}

// Refreshes the links and tells the set about changed names. A negative n reports all patches,
// whatever force and the mode say; a single patch is reported if libraryMode has bit 2 or force is
// set.
void TVTBankWindow::RecalcParentChildLine_NameChange(int n, bool force)
{
    if (!InSet() || synth == nullptr || doc->libraryMode == 0)
        return;
    RecalcParentChildLine(n, force);
    if (setWnd == nullptr)
        return;
    const auto type = static_cast<WPARAM>(synth->m_instrumentId);
    if (n < 0) {
        // Posted rather than sent, so the set handles the messages later and this loop doesn't
        // wait for it; a bank of 128 patches queues 128 of them.
        for (unsigned i = 0; i < PatchCount(); ++i)
            setWnd->PostMessage(kMsgNameChanged, type, static_cast<LPARAM>(i));
        return;
    }
    if (static_cast<unsigned>(n) < PatchCount() && ((doc->libraryMode & 2) != 0 || force))
        setWnd->PostMessage(kMsgNameChanged, type, n);
}

// ---- Sorting -------------------------------------------------------------------------------------

void TVTBankWindow::SortAll()
{
    if (synth == nullptr)
        return;
    doc->CreateBackup();
    // The backup above serves the whole sort, so further ones are held off until it ends. Each
    // exit from here on has to set this back to 1.
    doc->backupsEnabled = 0;
    char ini[kIniPathSize] = {};
    int count = 0;
    char defn[80] = {};
    // Without a definition name or an ini path count stays 0, and the bank is sorted by name
    // without asking.
    if (GetDefn(synth, defn, sizeof defn)[0] != 0 && doc->GetIniPath(ini)[0] != 0)
        count = InstrumentIniInt("Sort", "Count", 0, ini);
    if (count >= 1) {
        int chosen;
        {
            BankResourceScope resources;
            VTBankSortDlg dialog(this, ini);
            dialog.basics = basics;
            const auto result = dialog.DoModal();
            chosen = result == IDOK ? dialog.chosen : -1;
        }
        GridSetFocus();
        if (chosen < 0) {
            doc->backupsEnabled = 1;
            return;
        }
        // Choice 0 is the name sort and the ini definitions follow it, so choice 3 is definition
        // 2.
        if (chosen == 0)
            BankNameSort();
        else
            BankNumberSort(chosen - 1);
    } else {
        BankNameSort();
    }
    doc->backupsEnabled = 1;
    std::snprintf(doc->undoLabel, sizeof doc->undoLabel, "Sorted All Patches");
}

void TVTBankWindow::BankNameSort()
{
    IOSetPointer();
    doc->NameSort();
    ClearPointer();
    RecalcParentChildLine_NameChange(-1, false);
}

void TVTBankWindow::BankNumberSort(int definition)
{
    const SortKeys keys = doc->ReadSortKeys(definition);
    bool abort = false;
    sortAbort = 0;
    std::unique_ptr<CDialog> progress(GetDuplicateDlg(parentWnd, &abort));
    if (progress)
        progress->SendMessage(kMsgProgressRange, static_cast<WPARAM>(doc->NumberSortRange(keys)), 0);
    DWORD lastPump = GetTickCount();
    // The callback steers the sort: true goes on, false stops it. Without a progress dialog it
    // returns true each time, so the sort can't be cancelled.
    doc->NumberSort(keys, [&](int position) {
        if (!progress)
            return true;
        // The dialog's Cancel is heard between positions; the queue is run at most every
        // 50 ms, as each run takes its time.
        if (const DWORD now = GetTickCount(); now - lastPump >= 50 && GetAbortDuplicates() == 0) {
            lastPump = now;
            MSG msg;
            PeekMessage(&msg, nullptr, 0, 0, 1);
        }
        if (abort) {
            sortAbort = 1;
            return false;
        }
        progress->SendMessage(kMsgProgressStep, static_cast<WPARAM>(position), 0);
        return true;
    });
    if (progress)
        progress->DestroyWindow();
    // Runs after a cancelled sort too, since patches may have moved before it stopped.
    RecalcParentChildLine_NameChange(-1, false);
}

// ---- Find ----------------------------------------------------------------------------------------

void TVTBankWindow::OnBankFind()
{
    int result;
    CString text;
    {
        BankResourceScope resources;
        VTBankFind dialog(this);
        dialog.basics = basics;
        dialog.text = findText;
        result = static_cast<int>(dialog.DoModal());
        // Copied out because the dialog is gone after this block. findText changes on OK alone, so
        // a cancelled search keeps the previous text for the next dialog.
        text = dialog.text;
    }
    if (result == IDOK) {
        std::snprintf(findText, sizeof findText, "%s", static_cast<const char*>(text));
        BankFind();
    }
    GridSetFocus();
}

void TVTBankWindow::BankFind()
{
    int first = -1;
    int last = -1;
    GetStartEndPatch(&first, &last);
    // The search starts from the first patch of the current selection; a negative result leaves
    // that selection as it is.
    const int found = doc->FindName(first, findText);
    if (found < 0 || grid.m_hWnd == nullptr)
        return;
    // Clears the whole selection first; in the other order it would remove the found patch as
    // well. The selection handler is then called directly, because selecting in code doesn't
    // notify as a click does.
    grid.SetSel(-1, 0);
    grid.SetSel(found, 1);
    RealListBoxSelChange();
    Redisplay();
}

// ---- Undo ----------------------------------------------------------------------------------------

void TVTBankWindow::CmEditUndo()
{
    int chosen = -1;
    {
        BankResourceScope resources;
        VTBankUndo dialog(this, &doc->backups);
        dialog.basics = basics;
        if (dialog.DoModal() == IDOK)
            chosen = dialog.chosen;
    }
    // Cancel leaves chosen at -1. The upper bound is checked against the list as it stands after
    // the dialog.
    if (chosen >= 0 && chosen < doc->backups.GetSize())
        EditUndoHistory(chosen);
}

void TVTBankWindow::EditUndoHistory(int index)
{
    // The window is redrawn if the restore succeeded; a refused index leaves the display alone.
    if (doc->RestoreBackup(index))
        Redisplay();
}
