// The studio window's commands and their menu states: instruments of the studio, the studio
// file, documents for the selected instruments, channels, ports and test notes.
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/DataFile.h"
#include "core/SmallServices.h"
#include "core/VTDrvList.h"
#include "hostshim/App.h"
#include "hostshim/FileDialog.h"
#include "hostshim/Menu.h"
#include "hostshim/Messages.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Wnd.h"
#include "midi/MidiMonitor.h"
#include "studio/AutoSense.h"
#include "studio/DeviceTypesFile.h"
#include "studio/StudioModule.h"
#include "studio/StudioSupport.h"
#include "studio/StudioWindow.h"
#include "studio/StudioWindows.h"
#include "studio/VTStudioDoc.h"

using studio::SynthByte;
using studio::TemplateSynth;

namespace {

// Turns command numbers into work on the studio's instruments and gives the matching menu entries
// their state. RunCommand carries a command out, UpdateCommand sets its text, check mark and
// enabled state, and both return whether they know the number. Commands for a single item start
// from the node GetDrvList returns and find its owner with GetInstrumentDrvList; others walk the
// selected rows. Changes to channels, ports and order go into the linked instrument nodes and are
// then saved. Loaded DataFile objects are either handed to a window or freed here.
constexpr UINT WM_SET_DATAFILES = 32974;
constexpr UINT WM_RECEIVE = 32987;
constexpr UINT WM_COLLECTION_LOAD = 33087;
constexpr BYTE kRecAddToCollection = 35;
constexpr UINT kImportSoundDiver = 33430;


// Commands the studio accepts without an effect.
bool Accepted(UINT id)
{
    // RunCommand asks this before its switch, so a number added here never reaches a case there.
    // UpdateCommand asks it last, so there its own cases win.
    switch (id) {
    case 813: case 824: case 808: case 810: case 33408: case 33399: case 33411: case 33412:
    case 33410: case 16020: case 33416: case 33417: case 33418: case 33428: case 33429:
    case 35858: case 816: case 818: case 821: case 822: case 826:
    case 33384: case 33385: case 33386: case 33387: case 33388: case 33391: case 33392:
    case 33393: case 33394: case 33395: case 33403: case 33405: case 33406: case 33407:
    case 33423: case 33424:
        return true;
    default:
        return false;
    }
}

bool IsRegistration(UINT id)
{
    // These numbers are all in Accepted as well, and the two lists have to be changed together.
    // 33389 and 33390 lie between the ranges and are left out because they are commands with cases
    // of their own.
    return (id >= 33384 && id <= 33388) || (id >= 33391 && id <= 33395) || id == 33403 ||
           (id >= 33405 && id <= 33407) || id == 33423 || id == 33424;
}

void FreeAll(CPtrArray& files)
{
    // Frees each file and then empties the array, so no pointer to a freed file is left in it and
    // a second call does nothing.
    for (int i = 0; i < files.GetSize(); ++i)
        FreeDataFile(static_cast<DataFile*>(files.GetAt(i)));
    files.RemoveAll();
}

}  // namespace

// ---- Dispatch -----------------------------------------------------------------------------------

bool TVTDrvLstWnd::RunCommand(UINT id)
{
    // The range start is subtracted to give an index from zero: 922 calls MidiCh(2). The comma
    // runs the call, which returns nothing, and then yields true.
    if (id >= 920 && id <= 935)
        return MidiCh(static_cast<int>(id - 920)), true;
    if (id >= 940 && id <= 955)
        return CommCh(static_cast<int>(id - 940)), true;
    if (id >= 1000 && id <= 1007 + 32)
        return MidiInPort(static_cast<int>(id - 1000)), true;
    // 967 + 32 is 999, so the output ports are indexes 0 to 39 and the range ends just below the
    // first input port command, 1000.
    if (id >= 960 && id <= 967 + 32)
        return MidiOutPort(static_cast<int>(id - 960)), true;
    // Mode 3 takes PlayNote's default branch, with n from 0 to 7; the other modes ignore n and
    // have commands of their own, 407 to 409.
    if (id >= 410 && id <= 417)
        return PlayNote(3, static_cast<int>(id - 410)), true;
    if (Accepted(id))
        return true;
    VTDrvList* node = GetDrvList();
    const StudioWindows* windows = GetStudioWindows();
    switch (id) {
    // Having no port is not an index in the 960 range, so it has its own command and goes through
    // the same method.
    case 33415: MidiOutPort(kNoPort); return true;
    case 407: PlayNote(0, 0); return true;
    case 408: PlayNote(1, 0); return true;
    case 409: PlayNote(2, 0); return true;
    case 803: RemoveDrivers(); return true;
    case 801:
    case 33427:
        ChooseInstruments(false, id == 33427);
        SaveStudio();
        return true;
    case 807: VTBuildDriverList(); return true;
    case 811:
        // The collection window is opened first, and the load runs only if there is one to receive
        // it.
        if (windows != nullptr && windows->collection != nullptr)
            if (CWnd* collection = windows->collection(0, owner))
                StudioDoc.DrvLoadDBase(collection);
        return true;
    case 937: StudioDoc.CmIdListOutput(); return true;
    case 33379: OnInstallFromCd(); return true;
    case 33378:
        HsDebugTrace("Calling StudioDoc.doOnAutoconfigInstrument from TVTDrvList::OnAutoConfigInstrument");
        doOnAutoConfigInstrument(true);
        return true;
    case 33380: OnInstallFromDisk(); return true;
    case 33383: OnInstallFromWeb(); return true;
    case 33413: CopyMissingDescriptorReport(); return true;
    case 33414: {
        const int files = studio::BuildStudioMIDIDeviceFiles(basics, StudioDoc.GetInstrDrvList());
        char text[200];
        std::snprintf(text, sizeof text,
                      "%d MIDI device types file(s) written to the folder \"MIDI Devices\" of "
                      "the data folder.",
                      files);
        studio::StudioBox(text);
        return true;
    }
    case 804: RemoveAllDrivers(); return true;
    case 896: studioList.SetSelItemRange(true, 0, studioList.GetCount() - 1); return true;
    case 418: ShiftInList(true); return true;
    case 419: ShiftInList(false); return true;
    case 33422: Sort(); return true;
    case 1032: OnSetDrvSize(); return true;
    case 33401: OnDisplayMode(); return true;
    case 877: Expand(true); return true;
    case 878: Expand(false); return true;
    case 875: SelectDrivers(0); return true;
    case 876: SelectDrivers(1); return true;
    case 879: SelectDrivers(2); return true;
    case 871:
    case 872:
        if (node != nullptr) {
            // The reference picks one of two bytes on the node, so a single toggle serves both
            // commands. Any nonzero value becomes 0 and 0 becomes 1; the repaint then shows it.
            BYTE& flag = id == 871 ? node->m_setMember : node->m_autoLoad;
            flag = flag != 0 ? 0 : 1;
            studioList.Invalidate(FALSE);
        }
        return true;
    case 881: SelectMakeCustomSet(); return true;
    case 880: SelectCustomSet(); return true;
    case 57603: StudioDoc.DrvSaveSetup(0); return true;
    case 57604: StudioDoc.DrvSaveSetup(1); return true;
    case 57607: StudioDoc.DrvPrint(); return true;
    case 57602:
        // Posted and not sent, so the frame closes only after this command has returned.
        if (CWnd* frame = GetParent())
            frame->PostMessage(WM_CLOSE);
        return true;
    case 90: StudioDoc.DrvLoadSetup(1, nullptr, nullptr); return true;
    case 92: RegularOpen(); return true;
    case 91:
        if (!InPluginHost())
            for (VTDrvList* instrument = StudioDoc.GetInstrDrvList(); instrument != nullptr; instrument = instrument->m_next)
                if (CWnd* set = MidiToGrp(instrument))
                    set->PostMessage(WM_RECEIVE);
        return true;
    case 35782: MidiToEdit(); return true;
    case 890: StudioDoc.DrvAddNewDataFile(0, nullptr, node); return true;
    case 873: StudioDoc.DrvAddNewDataFile(1, nullptr, node); return true;
    case 882: StudioDoc.DrvAddNewDataFile(2, nullptr, node); return true;
    case 891: StudioDoc.DrvAddNewDataFile(3, nullptr, node); return true;
    case 892: OpenEditor(); return true;
    case 887:
        if (windows != nullptr && windows->collection != nullptr)
            windows->collection(0, owner);
        return true;
    case 825:
        if (ProgramType() != 5 && windows != nullptr && windows->collection != nullptr)
            windows->collection(1, owner);
        return true;
    case 885: doUpdateSettings(nullptr); return true;
    case 806: FastTips(); return true;
    case 820: VTMon(owner); return true;
    case 33389: StudioDoc.OnOpenAndTransmit(); return true;
    case 33390: StudioDoc.OnPluginWidthHeight(); return true;
    case kImportSoundDiver: SDImport(); return true;
    case 33398: {
        WebGeneratorDlg dialog(basics, StudioDoc.GetInstrDrvList(), this);
        // Held at 1 only while the dialog runs, and put back to 0 whichever way the dialog is
        // closed.
        gBlockOutOfRangeMsgs = 1;
        dialog.DoModal();
        gBlockOutOfRangeMsgs = 0;
        return true;
    }
    case 1011:
        if (CWinApp* app = AfxGetApp())
            app->WinHelp(17008, 0);
        return true;
    default:
        return false;
    }
}

bool TVTDrvLstWnd::UpdateCommand(UINT id, CCmdUI* ui)
{
    const int rows = studioList.GetCount();
    const int chosen = studioList.GetSelCount();
    const bool tree = TreeView();
    // Returns true so that a case can set the state and report the number as known in one
    // statement.
    const auto enable = [&](bool on) {
        ui->SetFnDefined(TRUE);
        ui->Enable(on ? TRUE : FALSE);
        return true;
    };
    // The ranges have the same bounds and the same subtraction as in RunCommand, so an entry's
    // state is worked out for the index its command will use.
    if (id >= 920 && id <= 935)
        return ui->SetFnDefined(TRUE), MidiChEnable(ui, static_cast<int>(id - 920)), true;
    if (id >= 940 && id <= 955)
        return ui->SetFnDefined(TRUE), CommChEnable(ui, static_cast<int>(id - 940)), true;
    if (id >= 1000 && id <= 1007 + 32)
        return ui->SetFnDefined(TRUE), MidiInPortEnable(ui, static_cast<int>(id - 1000)), true;
    if (id >= 960 && id <= 967 + 32)
        return ui->SetFnDefined(TRUE), MidiOutPortEnable(ui, static_cast<int>(id - 960)), true;
    if (id == 33415)
        return ui->SetFnDefined(TRUE), MidiOutPortEnable(ui, kNoPort), true;
    if (id >= 407 && id <= 417)
        return enable(true);
    // Must stand ahead of the Accepted branch at the end, which knows these numbers too but would
    // not tie them to the selection.
    if (IsRegistration(id))
        return enable(!tree && chosen > 0);
    switch (id) {
    case 803: return enable(chosen > 0 && !tree);
    case 801: return enable(!tree);
    case 807: case 33427: case 937: return enable(true);
    case 811: return enable(tree && chosen > 0 && isMidiInAndOutPorts());
    case 33379: return enable(true);
    case 33378: {
        // One selected instrument row is enough, so the scan stops at the first. Driver rows do
        // not count, because doOnAutoConfigInstrument skips them.
        bool instrumentRow = false;
        for (int row = 0; row < rows && !instrumentRow; ++row)
            if (studioList.GetSel(row) != 0)
                if (const VTDrvList* node = studioList.GetItemData(row); node != nullptr && !node->IsDriver())
                    instrumentRow = true;
        return enable(instrumentRow);
    }
    case 33380:
    case 33383: return enable(basics == nullptr || basics->MainDrvDisplayMode(-1) == 0);
    case 33413:
    case 33414: return enable(rows > 0);
    case 804: return enable(rows > 0 && !tree);
    case 896: return enable(rows > 0 && tree);
    case 418:
    case 419: {
        ui->SetFnDefined(TRUE);
        if (studioList.m_hWnd == nullptr)
            return true;
        int first = -1;
        studioList.GetSelIndexes(&first, 1);
        // The same limits as in ShiftInList. With 3 rows and row 2 selected, 419 is at the edge (2
        // == 3 - 1) and is greyed, while 418 is enabled. With nothing selected, the count test
        // greys both.
        const bool edge = id == 418 ? first == 0 : first == rows - 1;
        ui->Enable(!tree && rows > 0 && chosen == 1 && !edge ? TRUE : FALSE);
        return true;
    }
    case 33422: return enable(rows > 1);
    case kImportSoundDiver: return enable(true);
    case 33401: {
        ui->SetFnDefined(TRUE);
        ui->SetText(tree ? "Switch to Set Mode" : "Switch to Collection Mode");
        // Looks through the drivers of the whole studio and not just the selection: one driver
        // whose format has byte 350 set is enough to grey the mode switch.
        bool locked = false;
        for (VTDrvList* instrument = StudioDoc.GetInstrDrvList(); instrument != nullptr; instrument = instrument->m_next)
            for (VTDrvList* driver = instrument->m_drivers; driver != nullptr; driver = driver->m_next)
                if (const Synth* format = TemplateSynth(driver); format != nullptr && SynthByte(format, 350) != 0)
                    locked = true;
        ui->Enable(locked ? FALSE : TRUE);
        return true;
    }
    case 877:
    case 878: return enable(rows > 0);
    case 875:
    case 876:
    case 879: return enable(tree);
    case 871:
    case 872: {
        ui->SetFnDefined(TRUE);
        VTDrvList* node = GetDrvList();
        const bool one = IsOneDriverSelected() && node != nullptr;
        ui->Enable(one ? TRUE : FALSE);
        // When one is false the node is not read, so a null node gives a greyed entry without a
        // check mark.
        ui->SetCheck(one && (id == 871 ? node->m_setMember : node->m_autoLoad) != 0 ? 1 : 0);
        return true;
    }
    case 881:
        ui->SetFnDefined(TRUE);
        ui->SetText("Make Custom Collection...\talt+shift+U");
        ui->Enable(tree && chosen > 0 ? TRUE : FALSE);
        return true;
    case 880:
        ui->SetFnDefined(TRUE);
        ui->SetText("Custom Collection...\talt+shift+C");
        ui->Enable(tree ? TRUE : FALSE);
        return true;
    case 57603:
        ui->SetFnDefined(TRUE);
        ui->SetText("&Save Studio\tCtrl+S");
        ui->Enable(TRUE);
        return true;
    case 57604:
        ui->SetFnDefined(TRUE);
        ui->SetText("Save Studio &As...");
        ui->Enable(TRUE);
        return true;
    case 57607:
        ui->SetFnDefined(TRUE);
        ui->SetText("Print");
        ui->Enable(TRUE);
        return true;
    case 35782: ui->SetFnDefined(TRUE); MidiToEditEnable(ui); return true;
    case 890: ui->SetFnDefined(TRUE); OpenNewWindowEnable(ui); return true;
    case 873:
    case 882:
    case 891: return enable(IsEditorTypeSelected());
    case 892: {
        ui->SetFnDefined(TRUE);
        // GetEditorOrGroupName is given no size, so each name it returns must fit these 16 bytes
        // with its terminator. The same holds for the other two callers.
        char name[16];
        GetEditorOrGroupName(name);
        char text[64];
        std::snprintf(text, sizeof text, "%s...\talt+shift+E", name);
        ui->SetText(text);
        ui->Enable(chosen > 0 ? TRUE : FALSE);
        return true;
    }
    case 885:
    case 806: return enable(chosen == 1);
    case 33389:
        return enable(chosen == 1 && basics->GetOPTData() == nullptr && basics->MidiOutPortsCount() > 0);
    case 33398: return enable(true);
    case 57602: case 90: case 92: case 91: case 887: case 825: case 820: case 1032: case 33390:
    case 1011:
        return enable(true);
    default:
        break;
    }
    // Reached by the accepted numbers without a case above. Five of them have their enabled state
    // set here; the rest keep the one the entry came with.
    if (Accepted(id)) {
        ui->SetFnDefined(TRUE);
        if (id == 813)
            ui->Enable(rows > 0 ? TRUE : FALSE);
        else if (id == 808)
            ui->Enable(IsOneDriverSelected() && isMidiInAndOutPorts() ? TRUE : FALSE);
        else if (id == 810)
            ui->Enable(chosen > 0 && isMidiInAndOutPorts() ? TRUE : FALSE);
        else if (id == 33410 || id == 16020)
            ui->Enable(FALSE);
        return true;
    }
    return false;
}

void TVTDrvLstWnd::MidiToEditEnable(CCmdUI* ui)
{
    // The tests run in a fixed order: no ports, then several rows, then nothing selected, one set,
    // one driver. Each later text relies on the earlier cases being gone.
    if (!isMidiInAndOutPorts()) {
        ui->Enable(FALSE);
        return;
    }
    const int chosen = studioList.GetSelCount();
    if (chosen >= 2) {
        ui->SetText("Get SysEx from Multiple Instruments");
        ui->Enable(TRUE);
        return;
    }
    VTDrvList* node = GetDrvList();
    char text[300];
    char name[16];
    GetEditorOrGroupName(name);
    if (chosen == 0 || node == nullptr) {
        std::snprintf(text, sizeof text, "Get Multiple Sets\tCtrl+G");
    } else if (studio::SameName(name, "Set")) {
        // The name tells an instrument from a driver: "Set" puts the node's own display name in
        // the text, anything else the format's model and the name of the owning instrument.
        std::snprintf(text, sizeof text, "Get Set from %s\tCtrl+G", node->m_displayName);
    } else {
        char instrument[64] = {};
        StudioDoc.GetInstrumentName(node, instrument);
        const Synth* format = TemplateSynth(node);
        std::snprintf(text, sizeof text, "Get %s from %s\tCtrl+G", format != nullptr ? format->m_model : "", instrument);
    }
    ui->SetText(text);
    // Two or more rows have returned above, so the count is 0 or 1 here; one row enables the
    // entry, and with none the type test decides.
    ui->Enable(chosen == 1 || IsEditorOrGroupTypeSelected() ? TRUE : FALSE);
}

void TVTDrvLstWnd::OpenNewWindowEnable(CCmdUI* ui)
{
    char name[16];
    GetEditorOrGroupName(name);
    // With program type 5 and the name "Set" the text is "New Set", followed by a tab and the
    // shortcut unless plainNewText is set.
    CString text = ProgramType() == 5 ? "New " : "";
    text += name;
    if (!plainNewText)
        text += "\tAlt+E";
    ui->SetText(text);
    ui->Enable(studioList.GetSelCount() > 1 || IsEditorOrGroupTypeSelected() ? TRUE : FALSE);
}

// ---- Instruments of the studio ------------------------------------------------------------------

int TVTDrvLstWnd::doOnAutoConfigInstrument(bool flag)
{
    // In these two cases the first row is selected by the program, so the loop below has a row to
    // look at without a choice by the user.
    if (InPluginHost() || ProgramType() == 5)
        studioList.SetSel(0, true);
    // AutoSense may add nothing, but the rows are read before any dialog runs.
    std::vector<VTDrvList*> instruments;
    for (int row = 0; row < studioList.GetCount(); ++row)
        if (studioList.GetSel(row) != 0)
            if (VTDrvList* node = studioList.GetItemData(row); node != nullptr && !node->IsDriver())
                instruments.push_back(node);
    int result = 0;
    // One instrument with a nonzero result makes the whole result 1, and a zero does not stop the
    // ones after it.
    for (VTDrvList* node : instruments)
        if (AutoConfigInstrument(node, this, basics, flag, 0) != 0)
            result = 1;
    SaveStudio();
    return result;
}

void TVTDrvLstWnd::RemoveDrivers()
{
    // Goes from the last row up, because deleting a row moves the later ones: with rows 1 and 3
    // selected, 3 goes first and 1 is still row 1.
    for (int row = studioList.GetCount() - 1; row >= 0; --row) {
        if (studioList.GetSel(row) == 0)
            continue;
        VTDrvList* instrument = StudioDoc.GetInstrumentDrvList(studioList.GetItemData(row));
        if (instrument == nullptr)
            continue;
        VTDrvList* other = nullptr;
        // Looks for another instrument with the same display name. The loop does not stop at a
        // match, so the last one in the list is used.
        for (VTDrvList* node = StudioDoc.GetInstrDrvList(); node != nullptr; node = node->m_next)
            if (node != instrument && studio::SameName(node->m_displayName, instrument->m_displayName))
                other = node;
        // Has to run while the removed instrument still exists, since its instance number and node
        // are passed. An instrument with no namesake and instance 0 needs no update.
        if (other != nullptr)
            StudioDoc.UpdateInstrumentDataFiles(other, instrument->m_instance, 0);
        else if (instrument->m_instance != 0)
            StudioDoc.UpdateInstrumentDataFiles(instrument, 0, 1);
        AutoUnregister(instrument, nullptr);
        // The link is the address of the pointer that leads to a node, either the head or the
        // m_next before it, so removing the first instrument needs no special case.
        for (VTDrvList** link = StudioDoc.GetInstrDrvListAddr(); *link != nullptr; link = &(*link)->m_next)
            if (*link == instrument) {
                *link = instrument->m_next;
                break;
            }
        // Cut off from the chain before the deletion, so that DeleteInstrument cannot reach the
        // instruments that followed it.
        instrument->m_next = nullptr;
        studioList.DeleteString(row);
        const BYTE keep = StudioDoc.m_keepDataFiles;
        // When extOwned is set, the flag is forced to 1 for this one deletion and then restored,
        // so the document's own setting survives.
        StudioDoc.m_keepDataFiles = extOwned ? 1 : keep;
        StudioDoc.DeleteInstrument(instrument);
        StudioDoc.m_keepDataFiles = keep;
        ListBoxSelChange();
    }
    // Sent once after the loop, whether or not any row was removed, as is the save below.
    if (owner != nullptr)
        owner->SendMessage(WM_VT_STUDIOCLEARED);
    SaveStudio();
}

void TVTDrvLstWnd::RemoveAllDrivers()
{
    if (MessageBox("Are you sure you want to\nremove all of the instruments?", studio::kTitle, MB_YESNO) == IDYES)
        StudioDoc.DrvClearAll(1);
}

void TVTDrvLstWnd::ShiftInList(bool up)
{
    if (studioList.m_hWnd == nullptr || TreeView() || studioList.GetSelCount() != 1)
        return;
    int row = -1;
    studioList.GetSelIndexes(&row, 1);
    const int rows = studioList.GetCount();
    // The first and last rows have no neighbour on that side. Returning here keeps the target row
    // below within the list.
    if (row < 0 || (up && row == 0) || (!up && row == rows - 1))
        return;
    VTDrvList* instrument = StudioDoc.GetInstrumentDrvList(studioList.GetItemData(row));
    studioList.DeleteString(row);
    // Correct in both directions because the row is deleted before it is inserted again: moving B
    // down in A B C leaves A C, and inserting at row 2 gives A C B.
    const int target = up ? row - 1 : row + 1;
    studioList.InsertString(instrument, target);
    studioList.SetSel(target, true);
    studioList.MakeVisible(target);
    bool fixed = false;
    for (VTDrvList** link = StudioDoc.GetInstrDrvListAddr(); *link != nullptr; link = &(*link)->m_next) {
        VTDrvList* first = *link;
        VTDrvList* second = first->m_next;
        if (second == nullptr)
            break;
        // The pair to swap is the one that ends with the instrument when moving up and the one
        // that starts with it when moving down.
        if ((up && second == instrument) || (!up && first == instrument)) {
            // The order matters: first must take over what followed second before second's m_next
            // is overwritten. Moving C up in A B C ends B's chain, points C at B, and then writes
            // C into A's m_next through the link.
            first->m_next = second->m_next;
            second->m_next = first;
            *link = second;
            fixed = true;
            break;
        }
    }
    // The row has already moved by now, so a pair that was not found means the list box and the
    // studio's chain no longer agree.
    if (!fixed)
        MessageBox("Error fixing internal Studio", studio::kTitle, MB_OK);
    ListBoxSelChange();
    SaveStudio();
}

void TVTDrvLstWnd::Expand(bool expand)
{
    // Does nothing outside the tree, so SelectDrivers can call it without looking at the mode.
    if (!TreeView() || studioList.tree.m_hWnd == nullptr)
        return;
    for (HTREEITEM item : studioList.tree.instruments)
        studioList.tree.Expand(item, expand ? TVE_EXPAND : TVE_COLLAPSE);
}

void TVTDrvLstWnd::SelectDrivers(int kind)
{
    Expand(true);
    for (int row = 0; row < studioList.GetCount(); ++row) {
        VTDrvList* node = studioList.GetItemData(row);
        const Synth* format = TemplateSynth(node);
        // Each kind needs m_setMember. Kind 0 adds at least 2 patches and kind 1 at most 1, and
        // both drop a node without a format; kind 2 adds no test and keeps such a node.
        bool take = node != nullptr && node->m_setMember != 0;
        if (take && kind == 0)
            take = format != nullptr && format->m_patchCount >= 2;
        else if (take && kind == 1)
            take = format != nullptr && format->m_patchCount <= 1;
        // Each row is set to its result, true or false, so the old selection is replaced and not
        // added to. The node's m_selected is kept equal to the row's state.
        studioList.SetSel(row, take);
        if (node != nullptr)
            node->m_selected = take ? 1 : 0;
    }
    ListBoxSelChange();
}

void TVTDrvLstWnd::OnDisplayMode()
{
    // The preference keeps no mode in this program: the list's own mode is the one toggled.
    const int mode = TreeView() ? 0 : 1;
    basics->MainDrvDisplayMode(mode);
    doDisplayMode(mode);
}

void TVTDrvLstWnd::doDisplayMode(int mode)
{
    // Mode 1 is the tree, and any other value gives the flat set list.
    if (mode == 1)
        studioList.CreateTree();
    else
        studioList.CreateSet();
    ListBoxSelChange();
}

void TVTDrvLstWnd::RegularOpen()
{
    // Once the document has a file open, this command neither loads another nor resizes the
    // window.
    if (StudioDoc.m_fileOpened != 0)
        return;
    StudioDoc.DrvLoadSetup(0, nullptr, nullptr);
    if (!InPluginHost())
        ListBoxSelChange();
    RegularOpenSizeWindow();
}

// ---- Documents for the selected instruments -----------------------------------------------------

CWnd* TVTDrvLstWnd::CreateNewCollection()
{
    // Opens one collection window and fills it row by row. A driver row is loaded as a single
    // DataFile and sent as a record; an instrument row becomes an array of files handed over as
    // one set. A row that cannot be loaded is passed over, and the window is returned all the
    // same.
    const StudioWindows* windows = GetStudioWindows();
    if (windows == nullptr || windows->collection == nullptr)
        return nullptr;
    CWnd* collection = windows->collection(0, owner);
    if (collection == nullptr)
        return nullptr;
    for (int row = 0; row < studioList.GetCount(); ++row) {
        if (studioList.GetSel(row) == 0)
            continue;
        VTDrvList* node = studioList.GetItemData(row);
        if (node == nullptr)
            continue;
        if (node->IsDriver()) {
            currentNode = node;
            if (DataFile* file = StudioDoc.DrvLoadMidi(0, node)) {
                // The record lives on the stack, so it must be sent and not posted: the window has
                // to read it before this block ends. Fields other than the code and the first
                // argument keep the template's values.
                Message record = msgTemplate;
                record.m_code = kRecAddToCollection;
                record.m_args[0] = file;
                collection->SendMessage(0x8000, 0, reinterpret_cast<LPARAM>(&record));
            }
        } else if (windows->setToCollection != nullptr) {
            CPtrArray files;
            // The second test runs only if the set was built. A zero or false from either leaves
            // the files with this method, which frees them; otherwise they belong to the
            // collection.
            if (StudioDoc.CreateNewSetInArray(files, node) == 0 || !windows->setToCollection(collection, files))
                FreeAll(files);
        }
    }
    return collection;
}

void TVTDrvLstWnd::CreateNewCollectionWithSelected() { CreateNewCollection(); }

CWnd* TVTDrvLstWnd::MidiToGrp(VTDrvList* node)
{
    const StudioWindows* windows = GetStudioWindows();
    if (windows == nullptr || windows->newSetWindow == nullptr)
        return nullptr;
    CWnd* set = windows->newSetWindow(owner);
    if (set == nullptr)
        return nullptr;
    set->UpdateWindow();
    CPtrArray files;
    bool made = true;
    // A given node loads that one instrument. With null, each selected instrument row is added to
    // the same array, and driver rows are skipped.
    if (node != nullptr) {
        made = StudioDoc.DrvLoadGrp(files, node) != 0;
    } else {
        // The loop ends at the first load that fails, and then the whole set is given up,
        // including the files already loaded.
        for (int row = 0; row < studioList.GetCount() && made; ++row) {
            VTDrvList* item = studioList.GetItemData(row);
            if (studioList.GetSel(row) != 0 && item != nullptr && !item->IsDriver())
                made = StudioDoc.DrvLoadGrp(files, item) != 0;
        }
    }
    // Captures by reference, so it frees whatever files the array holds when it is called, and
    // closes the frame that was opened before anything was loaded.
    const auto giveUp = [&]() -> CWnd* {
        if (CWnd* frame = set->GetParent())
            frame->PostMessage(WM_CLOSE);
        FreeAll(files);
        return nullptr;
    };
    if (!made)
        return giveUp();
    // Sent and not posted, because the array is local and has to be read before this method
    // returns. A zero answer means the window did not take the files, so they are freed here.
    if (set->SendMessage(WM_SET_DATAFILES, 1, reinterpret_cast<LPARAM>(&files)) == 0)
        return giveUp();
    // Posted, so receiving starts from the message loop after the caller has the window.
    set->PostMessage(WM_RECEIVE);
    return set;
}

void TVTDrvLstWnd::MidiToEdit()
{
    // The load is sent and so has finished before the posted 35782, the same number as this
    // command, reaches the collection window.
    const auto collectAndGet = [&]() {
        if (CWnd* collection = CreateNewCollection()) {
            collection->SendMessage(WM_COLLECTION_LOAD);
            collection->PostMessage(WM_COMMAND, 35782, 0);
        }
    };
    // Picks the window by selection: several rows go to a collection, an instrument to a set, and
    // a driver to a bank or patch editor, or to a collection if it has neither.
    if (studioList.GetSelCount() > 1) {
        collectAndGet();
        return;
    }
    VTDrvList* node = GetDrvList();
    if (studioList.GetSelCount() == 1 && node != nullptr && node->IsDriver()) {
        const Synth* format = TemplateSynth(node);
        // Such a format keeps no defined bits and has an empty m_defn, which the patch branch
        // further down refuses, so its data goes to a collection instead.
        if (format != nullptr && format->m_keepsDefinedBits == 0 && format->m_defn[0] == 0) {
            collectAndGet();
            return;
        }
    }
    // In the tree view only the two collection cases above apply; sets and editors are opened from
    // the flat list alone.
    if (TreeView() || node == nullptr)
        return;
    currentNode = node;
    if (!node->IsDriver()) {
        MidiToGrp(nullptr);
        return;
    }
    // The file belongs to this method until an editor takes it, so each branch below either passes
    // it on or frees it.
    DataFile* file = StudioDoc.DrvLoadMidi(3, node);
    if (file == nullptr)
        return;
    const StudioWindows* windows = GetStudioWindows();
    const Synth* format = file->m_pShdr;
    const bool bank = format != nullptr && format->m_keepsDefinedBits != 0;
    // A zero marks data as defined: the first byte of m_pBdef for a bank, m_notDefined for
    // anything else. A missing table counts as not defined.
    const bool defined = bank ? (file->m_pBdef != nullptr && file->m_pBdef[0] == 0)
                              : (file->m_pXtra != nullptr && file->m_pXtra->m_notDefined == 0);
    // Defined data of a ROM format is shown without asking the device. A bank with m_romData 1 and
    // m_pBdef[0] 0 opens without WM_RECEIVE; with m_pBdef[0] 1 the request is posted.
    const bool skipReceive = format != nullptr && format->m_romData != 0 && defined;
    CWnd* opened = nullptr;
    if (bank) {
        opened = windows != nullptr && windows->bankEdit != nullptr ? windows->bankEdit(file, owner) : nullptr;
        // Freed only when there was no bank editor to hand it to.
        if (windows == nullptr || windows->bankEdit == nullptr)
            FreeDataFile(file);
    } else if (const Synth* driverFormat = TemplateSynth(node); driverFormat == nullptr || driverFormat->m_defn[0] == 0) {
        FreeDataFile(file);
        MessageBox("Operation not available in this version of Tonevault", "Tonevault", MB_OK);
        return;
    } else if (windows != nullptr && windows->patchEdit != nullptr) {
        // The setting is 0 while the patch editor opens and then gets its old value back. If it
        // was 0 already, neither call is made.
        const int update = basics->MainUpdatePatch(-1);
        if (update != 0)
            basics->MainUpdatePatch(0);
        opened = windows->patchEdit(file, owner);
        if (update != 0)
            basics->MainUpdatePatch(update);
    } else {
        FreeDataFile(file);
    }
    if (opened != nullptr && !skipReceive)
        opened->PostMessage(WM_RECEIVE);
}

void TVTDrvLstWnd::OpenEditor()
{
    VTDrvList* node = GetDrvList();
    if (node == nullptr)
        return;
    const StudioWindows* windows = GetStudioWindows();
    if (!node->IsDriver()) {
        // An instrument opens a set file, starting in the folder of its first driver's format; an
        // empty folder name is passed as null.
        const Synth* first = TemplateSynth(node->m_drivers);
        if (windows != nullptr && windows->openSetFile != nullptr)
            windows->openSetFile(owner, first != nullptr && first->m_folder[0] != 0 ? first->m_folder : nullptr, nullptr);
        return;
    }
    const Synth* format = TemplateSynth(node);
    char folder[512] = {};
    basics->MainGetDataPath(folder, 256);
    char filter[400];
    if (format != nullptr && format->m_romExtension[0] != 0) {
        // The data path was asked for with 256 of the buffer's 512 bytes, which leaves room for
        // the format's folder. strncat's limit does not count the terminator, hence the - 1.
        std::strncat(folder, "/", sizeof folder - std::strlen(folder) - 1);
        std::strncat(folder, format->m_folder, sizeof folder - std::strlen(folder) - 1);
        char extension[8] = {};
        studio::CopyText(extension, sizeof extension, format->m_romExtension);
        // The filter is pairs of label and pattern split by bars: the extension "syx" gives
        // "(*.syx)|*.syx|" after make and model, followed by the pair for all files.
        std::snprintf(filter, sizeof filter, "%s %s (*.%s)|*.%s|All Files (*.*)|*.*|", format->m_make,
                      format->m_model, extension, extension);
    } else {
        std::snprintf(filter, sizeof filter, "%s %s (*.%s)|*.%s|All Files (*.*)|*.*|", "Data File", "", "*", "*");
    }
    CFileDialog dialog(TRUE, nullptr, nullptr, 271, filter, this);
    dialog.m_ofn.lpstrTitle = "Load File?";
    dialog.m_ofn.lpstrInitialDir = folder;
    if (dialog.DoModal() != IDOK)
        return;
    const CString path = dialog.GetPathName();
    SendRecord('E', const_cast<char*>(static_cast<const char*>(path)));
    char where[256] = {};
    char name[256] = {};
    GenSplitFileName(path, where, name);
    RemoveInvalidFilenameChars(name);
    // From here on, each way out has to free the file or hand it to an editor.
    DataFile* file = AllocDataFile();
    IOSetPointer();
    const int read = basics->DiskRead(1, name, where, nullptr, file, 0);
    // Comes before the result is tested, so the pointer set above is cleared after a failed read
    // as well.
    ClearPointer();
    if (read == 0) {
        FreeDataFile(file);
        return;
    }
    if (windows == nullptr) {
        FreeDataFile(file);
        return;
    }
    // Decided by the format of the file that was read and not by the selected driver's, because
    // the dialog's "All Files" choice lets the user open something else.
    const bool bank = file->m_pShdr != nullptr && file->m_pShdr->m_keepsDefinedBits != 0;
    auto* open = bank ? windows->bankEdit : windows->patchEdit;
    if (open != nullptr)
        open(file, owner);
    else
        FreeDataFile(file);
}

void TVTDrvLstWnd::FastTips()
{
    VTDrvList* node = GetDrvList();
    if (node == nullptr)
        return;
    VTDrvList* instrument = StudioDoc.GetInstrumentDrvList(node);
    // An instrument is represented by its first driver; one without drivers ends at the check
    // below.
    VTDrvList* driver = node->IsDriver() ? node : (instrument != nullptr ? instrument->m_drivers : nullptr);
    if (instrument == nullptr || driver == nullptr)
        return;
    if (StudioDoc.NewFastTips(instrument, driver) == 0)
        MessageBox("No fast tips are installed for this instrument.", studio::kTitle, MB_OK);
}

// ---- Channels, ports and test notes -------------------------------------------------------------

void TVTDrvLstWnd::MidiCh(int n)
{
    VTDrvList* node = GetDrvList();
    if (node == nullptr)
        return;
    const Synth* format = TemplateSynth(node);
    // A driver changes alone only if its format has byte 284 set. Otherwise the channel goes to
    // the owning instrument and all of its drivers, even when a single driver was selected.
    if (node->IsDriver() && format != nullptr && SynthByte(format, 284) != 0) {
        node->m_midiChannel = static_cast<BYTE>(n);
        // Byte 304 ties the two channels together, so the SysEx channel follows here; CommCh uses
        // the same byte in the other direction.
        if (SynthByte(format, 304) != 0)
            node->m_sysexChannel = static_cast<BYTE>(n);
        StudioDoc.UpdateInstrumentDataFiles(node, -1, 0);
    } else if (VTDrvList* instrument = StudioDoc.GetInstrumentDrvList(node)) {
        instrument->m_midiChannel = static_cast<BYTE>(n);
        for (VTDrvList* driver = instrument->m_drivers; driver != nullptr; driver = driver->m_next) {
            driver->m_midiChannel = static_cast<BYTE>(n);
            if (const Synth* own = TemplateSynth(driver); own != nullptr && SynthByte(own, 304) != 0)
                driver->m_sysexChannel = static_cast<BYTE>(n);
        }
        StudioDoc.UpdateInstrumentDataFiles(instrument, -1, 0);
    }
    if (studioList.m_hWnd != nullptr)
        studioList.Invalidate(FALSE);
    SaveStudio();
}

void TVTDrvLstWnd::CommCh(int n)
{
    VTDrvList* instrument = StudioDoc.GetInstrumentDrvList(GetDrvList());
    const Synth* format = instrument != nullptr ? TemplateSynth(instrument->m_drivers) : nullptr;
    if (format == nullptr)
        return;
    // n counts from the format's lowest channel value: with m_setup190 at 16 and n at 2, 18 is
    // stored as the SysEx channel, while a tied MIDI channel gets the plain 2.
    const int channel = static_cast<signed char>(format->m_setup190) + n;
    instrument->m_sysexChannel = static_cast<BYTE>(channel);
    if (SynthByte(format, 304) != 0)
        instrument->m_midiChannel = static_cast<BYTE>(n);
    for (VTDrvList* driver = instrument->m_drivers; driver != nullptr; driver = driver->m_next) {
        driver->m_sysexChannel = static_cast<BYTE>(channel);
        // The offset comes from the first driver's format for the whole instrument, but each
        // driver's own format decides whether its MIDI channel follows.
        if (const Synth* own = TemplateSynth(driver); own != nullptr && SynthByte(own, 304) != 0)
            driver->m_midiChannel = static_cast<BYTE>(n);
    }
    StudioDoc.UpdateInstrumentDataFiles(instrument, -1, 0);
    if (studioList.m_hWnd != nullptr)
        studioList.Invalidate(FALSE);
    SaveStudio();
}

void TVTDrvLstWnd::MidiInPort(int n)
{
    VTDrvList* instrument = StudioDoc.GetInstrumentDrvList(GetDrvList());
    if (instrument == nullptr)
        return;
    // A port belongs to the whole instrument, so a selected driver changes its siblings as well.
    // The name is looked up once and stored beside the number in each driver.
    instrument->m_inPort = static_cast<BYTE>(n);
    const CString name = studio::PortName(basics, true, n);
    for (VTDrvList* driver = instrument->m_drivers; driver != nullptr; driver = driver->m_next) {
        driver->m_inPort = static_cast<BYTE>(n);
        driver->m_inPortName = name;
    }
    StudioDoc.UpdateInstrumentDataFiles(instrument, -1, 0);
    if (studioList.m_hWnd != nullptr)
        studioList.Invalidate(FALSE);
    SaveStudio();
}

void TVTDrvLstWnd::MidiOutPort(int n)
{
    VTDrvList* instrument = StudioDoc.GetInstrumentDrvList(GetDrvList());
    if (instrument == nullptr)
        return;
    instrument->m_outPort = static_cast<BYTE>(n);
    // Having no port goes with an empty name, so the port list is not asked for one.
    const CString name = n == kNoPort ? CString() : studio::PortName(basics, false, n);
    for (VTDrvList* driver = instrument->m_drivers; driver != nullptr; driver = driver->m_next) {
        driver->m_outPort = static_cast<BYTE>(n);
        driver->m_outPortName = name;
    }
    StudioDoc.UpdateInstrumentDataFiles(instrument, -1, 0);
    if (studioList.m_hWnd != nullptr)
        studioList.Invalidate(FALSE);
    SaveStudio();
}

void TVTDrvLstWnd::PlayNote(int mode, int n)
{
    VTDrvList* node = GetDrvList();
    // A selected node sounds on its own channel and output port. Without one, the program's
    // channel is used and the calls that take no port are made.
    if (node != nullptr) {
        // The stored byte is read as signed, so 255 reaches the player as -1 and not as a channel
        // number.
        const int channel = static_cast<signed char>(node->m_midiChannel);
        switch (mode) {
        case 0:
        case 1: basics->PlayTonesPort(mode, channel, node->m_outPort); break;
        case 2: basics->PlayLastNotePort(channel, node->m_outPort); break;
        default: basics->PlayNotePort(n, channel, node->m_outPort); break;
        }
        return;
    }
    const int channel = static_cast<signed char>(basics->MainMidiChannel(-1));
    switch (mode) {
    case 0:
    case 1: basics->PlayTones(mode, channel); break;
    case 2: basics->PlayLastNote(channel); break;
    default: basics->PlayNote(n, channel); break;
    }
}

void TVTDrvLstWnd::MidiChEnable(CCmdUI* ui, int n)
{
    VTDrvList* node = GetDrvList();
    // Includes the null test, so the check mark below can read the node once this is true.
    const bool one = IsOneSelected() && node != nullptr;
    ui->Enable(one ? TRUE : FALSE);
    ui->SetCheck(one && node->m_midiChannel == n ? 1 : 0);
}

void TVTDrvLstWnd::CommChEnable(CCmdUI* ui, int n)
{
    char text[32];
    // A first text that stays on entries disabled below: n = 2 reads "3" with the shortcut Ctrl+3.
    // An entry with a usable format gets its real number further down.
    std::snprintf(text, sizeof text, "%d\tCtrl+%d", n + 1, n + 1);
    ui->SetText(text);
    VTDrvList* node = GetDrvList();
    VTDrvList* instrument = StudioDoc.GetInstrumentDrvList(node);
    const Synth* format = instrument != nullptr ? TemplateSynth(instrument->m_drivers) : nullptr;
    // With byte 304 set, the SysEx channel is tied to the MIDI channel, so it is not offered as a
    // separate choice.
    if (!IsOneSelected() || format == nullptr || SynthByte(format, 304) != 0) {
        ui->Enable(FALSE);
        ui->SetCheck(0);
        return;
    }
    const int lowest = static_cast<signed char>(format->m_setup190);
    const int highest = static_cast<signed char>(format->m_setup191);
    // Only the label depends on m_channelsFromZero: with lowest 0 and n = 2 it reads "2" if that
    // is set and "3" if not.
    std::snprintf(text, sizeof text, "%d", format->m_channelsFromZero != 0 ? lowest + n : lowest + n + 1);
    ui->SetText(text);
    // Equal limits leave a single channel and nothing to choose. The check mark below compares the
    // stored value, lowest + n, and not the number shown.
    ui->Enable(lowest != highest ? TRUE : FALSE);
    ui->SetCheck(lowest + n == static_cast<int>(node->m_sysexChannel) ? 1 : 0);
}

void TVTDrvLstWnd::MidiInPortEnable(CCmdUI* ui, int n)
{
    const int ports = studio::PortCount(basics, true);
    char text[300] = {};
    // The menu has more entries than there may be ports: with 4 ports, n = 5 gets an empty text
    // and is disabled below.
    if (n < ports)
        std::snprintf(text, sizeof text, "%s\tAlt+Ctrl+%d", static_cast<const char*>(studio::PortName(basics, true, n)), n + 1);
    ui->SetText(text);
    VTDrvList* node = GetDrvList();
    const bool one = IsOneSelected() && node != nullptr;
    ui->Enable(one && n < ports ? TRUE : FALSE);
    // Tested without the port count, so a stored port that is not present now stays checked while
    // its entry is greyed.
    ui->SetCheck(one && node->m_inPort == n ? 1 : 0);
}

void TVTDrvLstWnd::MidiOutPortEnable(CCmdUI* ui, int n)
{
    const int ports = studio::PortCount(basics, false);
    char text[300] = {};
    // Tested ahead of the range, so the value that stands for no port is never used as an index
    // into the port names.
    if (n == kNoPort)
        std::snprintf(text, sizeof text, "unassigned");
    else if (n < ports)
        std::snprintf(text, sizeof text, "%s\talt+%d", static_cast<const char*>(studio::PortName(basics, false, n)), n + 1);
    ui->SetText(text);
    VTDrvList* node = GetDrvList();
    const bool one = IsOneSelected() && node != nullptr;
    // Being unassigned can be chosen even when there are no output ports at all.
    ui->Enable(one && (n == kNoPort || n < ports) ? TRUE : FALSE);
    ui->SetCheck(one && node->m_outPort == n ? 1 : 0);
}

// ---- The missing-map report ---------------------------------------------------------------------

void TVTDrvLstWnd::CopyMissingDescriptorReport()
{
    const std::string report = studio::MissingDescriptorReport(basics, StudioDoc.GetInstrDrvList());
    // With nothing to report the method ends silently and leaves the clipboard as it was.
    if (report.empty())
        return;
    // The closing message appears only after a copy that worked.
    if (!CopyTextToClipboardTold(this, report.c_str(), ""))
        return;
    studio::StudioBox("Finished copying to clipboard");
}
