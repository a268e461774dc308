// The set window's commands and their menu states: selection queries, opening a component on
// its own, loading, saving and linking files, sending, receiving and moving, auditioning, the
// exports, the main frame's commands, the edit mode and the reaction to a new selection.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bank/BankModule.h"
#include "core/DataFile.h"
#include "core/SmallServices.h"
#include "core/TVTIconBar2.h"
#include "core/VTBasics.h"
#include "core/codec/PatchNames.h"
#include "core/disk/IffInternal.h"
#include "core/disk/VTDataList.h"
#include "editor/VTEditModule.h"
#include "hostshim/App.h"
#include "hostshim/Arrays.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Menu.h"
#include "hostshim/Messages.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Wnd.h"
#include "midi/DataFileTransfer.h"
#include "midi/MidiInPort.h"
#include "midi/OtAMidi.h"
#include "sets/GrpComponentFacts.h"
#include "sets/GrpWindowParts.h"
#include "sets/VTGrpDoc.h"
#include "studio/VTStudioDoc.h"

using namespace grpfacts;

namespace {

// The whole wParam is compared with this value, whose high word is 0x0140 and low word 1.
// CommandMap therefore has to test for it before it drops messages with a nonzero high word.
constexpr UINT kNoUpdateSelectionChange = 0x01400001;
constexpr UINT kSelectionChanged = 32970;
constexpr UINT kSentDataFile = 33065;
constexpr UINT kCollectionTakesList = 33076;
constexpr UINT kEditLayoutChange = 5;
constexpr int kDefaultListWidth = 170;

bool MidiOutOpen() { return OUTNUMPORTS(nullptr) > 0; }
bool MidiInAndOutOpen() { return INNUMPORTS(nullptr) > 0 && MidiOutOpen(); }

// An item's text for a component: format takes its data name, then its instrument name, or
// with instrumentFirst the two the other way round.
std::string ComponentText(const DataFile* file, const char* format, bool instrumentFirst)
{
    // A format with a single %s prints only the first name passed, because printf ignores surplus
    // arguments. "Get %s" with instrumentFirst false thus shows the data name alone. Each name is
    // limited to 39 characters, and snprintf cuts the result to fit.
    char name[40];
    char instrument[40];
    DataName(file, name, sizeof name);
    InstrumentName(file, instrument, sizeof instrument);
    char text[120];
    if (instrumentFirst)
        std::snprintf(text, sizeof text, format, instrument, name);
    else
        std::snprintf(text, sizeof text, format, name, instrument);
    return text;
}

}  // namespace

// ---- Selection queries ----------------------------------------------------------------------------

bool TVTGrpParts::IsDataList() { return customCtl != nullptr && customCtl->GetCount() > 0; }

VTDataList* TVTGrpParts::GetDataList()
{
    // Returns the entry of the list's current row, which is separate from the rows flagged as
    // selected. No list, a current row of -1 or an index past the end all give null, so callers
    // test the result instead of the list.
    if (customCtl == nullptr)
        return nullptr;
    const int current = customCtl->GetCurSel();
    return current >= 0 && current < customCtl->GetCount() ? customCtl->GetItemData(current) : nullptr;
}

bool TVTGrpParts::IsSelected()
{
    // Two conditions have to hold: a valid current row, and at least one row flagged as selected.
    // Flagged rows without a current row still give false.
    if (GetDataList() == nullptr)
        return false;
    for (int i = 0; i < customCtl->GetCount(); ++i)
        if (customCtl->GetSel(i))
            return true;
    return false;
}

// This looks at the current row only and counts nothing, so it also holds while several rows are
// flagged. OpenUpdateSettingsEnabled, which needs exactly one, counts the flags itself.
bool TVTGrpParts::IsOneSelected() { return GetDataList() != nullptr && customCtl->GetCurSel() >= 0; }

bool TVTGrpParts::IsOneEditorSelected()
{
    if (!IsOneSelected())
        return false;
    // A current row is certain here, so the entry needs no null test, but its data file does. Bank
    // files qualify as they are, other files only with a template.
    const DataFile* file = GetDataList()->m_pDataFile;
    return file != nullptr && (IsBankFile(file) || HasTemplate(file));
}

bool TVTGrpParts::IsMultipleSelected()
{
    // Counts flagged rows without needing a current row; a missing list leaves the count at 0.
    int count = 0;
    for (int i = 0; customCtl != nullptr && i < customCtl->GetCount(); ++i)
        count += customCtl->GetSel(i) ? 1 : 0;
    return count > 1;
}

bool TVTGrpParts::IsResolvable()
{
    // Looks at the whole set, not the selection, because ResolveLinks also works on every
    // component.
    if (doc == nullptr)
        return false;
    return std::any_of(doc->dataLists.begin(), doc->dataLists.end(),
                       [](VTDataList* entry) { return IsLinked(entry->m_pDataFile); });
}

int TVTGrpParts::IconIndex(VTDataList* entry)
{
    // Index 0 doubles as the fallback for a null entry or one without a synth.
    const Synth* synth = entry != nullptr ? GetSynth(entry->m_pDataFile) : nullptr;
    return synth != nullptr ? synth->m_instrumentKind : 0;
}

// ---- Command map ----------------------------------------------------------------------------------

int TVTGrpParts::CommandMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Only this one value is turned into the window's own selection message. It comes first
    // because the next test would reject it for its high word.
    if (message == WM_COMMAND && wParam == kNoUpdateSelectionChange) {
        SendMessage(kSelectionChanged, 0, 0);
        return 1;
    }
    // Menu picks arrive with a zero high word. Control notifications with a nonzero code and
    // accelerator messages are reported as not handled.
    if ((wParam >> 16) != 0)
        return 0;
    const auto id = static_cast<UINT>(wParam & 0xFFFF);
    if (message == WM_COMMAND)
        return RunCommand(id) ? 1 : 0;
    if (message != WM_UPDATE_CMDUI)
        return 0;
    auto* ui = reinterpret_cast<CCmdUI*>(lParam);
    if (ui == nullptr)
        return 0;
    // Ids with a command entry are flagged handled; without an update entry the platform's map
    // then leaves them enabled.
    const bool flagged = id != 57635 && id != 33590;
    if (flagged)
        ui->SetFnDefined(TRUE);
    return UpdateCommand(id, ui) ? 1 : 0;
}

namespace {
// With a single instrument the set has no clipboard of its own: the component holding the
// focus (a bank window) answers Copy, Cut and Paste.
bool LeftToComponent(UINT id, bool singleInstrument)
{
    // Ids 57634, 57635 and 57637 are all three given up together. Both RunCommand and
    // UpdateCommand ask this first, so whoever runs the command also decides its menu state.
    return singleInstrument && (id == 57634 || id == 57635 || id == 57637);
}
}  // namespace

bool TVTGrpParts::RunCommand(UINT id)
{
    VTBasics* basics = Basics();
    // This has to precede the switch, which would otherwise take 57634 and 57637 for the set
    // itself.
    if (LeftToComponent(id, SingleInstrument()))
        return false;
    // Instrument items are passed to the list window as its own commands, 1001 lower: 2001 becomes
    // 1000 and 2050 becomes 1049. The id counts as handled even without a list window.
    if (id >= 2001 && id <= 2050) {
        if (customCtl != nullptr && customCtl->Window() != nullptr)
            customCtl->Window()->SendMessage(WM_COMMAND, id - 1001, 0);
        return true;
    }
    if (id >= 410 && id <= 417) {
        PlayNote(static_cast<int>(id - 410));
        return true;
    }
    // The offset from 785 is the view number, 0 to 3. UpdateCommand uses the same offset for the
    // check mark, so both ranges must change together.
    if (id >= 785 && id <= 788) {
        CmView(static_cast<int>(id - 785));
        return true;
    }
    // The lambda drops the command quietly when there is no document, which is why UpdateCommand
    // can leave the export items enabled at all times. The kind numbers are not consecutive and do
    // not follow the ids: 33586 is kind 3, 33587 kind 5.
    const auto exportKind = [&](int kind) {
        if (doc != nullptr)
            doc->Export(kind);
    };
    const auto toFrame = [&](UINT message, LPARAM second) {
        if (mainFrame != nullptr)
            mainFrame->SendMessage(message, 0, second);
    };
    switch (id) {
    case 400: MidiSend(); return true;
    case 401:
        if (doc != nullptr)
            doc->GrpSend();
        return true;
    case 407: Audition(0); return true;
    case 408: Audition(1); return true;
    case 409: Audition(2); return true;
    // Returning true without doing anything marks the id as handled, so CommandMap reports it as
    // dealt with. The group starting at 789 and id 33590 work the same way.
    case 418: case 419: return true;
    case 758: OpenEditor(); return true;
    case 761:
        if (doc != nullptr && customCtl != nullptr)
            doc->OpenUpdateSettings(customCtl->GetCurSel());
        return true;
    case 769:
        if (customCtl != nullptr && customCtl->Window() != nullptr)
            customCtl->Window()->SetFocus();
        return true;
    case 771: DiskLoad(); return true;
    case 773: MoveTo(); return true;
    case 776: DiskLoadOrLink(true, nullptr); return true;
    case 777: doEditMode(); return true;
    case 778: ResolveLinks(); return true;
    case 779: MakeActive(); return true;
    case 781: DiskSaveOrLink(true); return true;
    case 782: DiskSaveOrLink(false); return true;
    case 789: case 790: case 792: case 793: case 794: case 795: case 796: case 797: return true;
    case 791:
        // The tip comes from the first component in the set, whatever row is current, and nothing
        // is shown if that component has no extra data.
        if (doc != nullptr && !doc->dataLists.empty())
            if (const DFXtra* xtra = GetXtra(doc->dataLists.front()->m_pDataFile)) {
                char name[40];
                FieldText(xtra->m_instrumentName, name, sizeof name);
                StudioDoc.FastTips(name);
            }
        return true;
    case 1011:
        if (CWinApp* app = AfxGetApp())
            app->WinHelp(17004, 0);
        return true;
    case 33583: OnCopyAsText(); return true;
    case 33584: exportKind(0); return true;
    case 33585: exportKind(1); return true;
    case 33586: exportKind(3); return true;
    case 33587: exportKind(5); return true;
    case 33588: exportKind(6); return true;
    case 33589: exportKind(7); return true;
    case 33590: return true;
    case 33591: OnCancelDrag(); return true;
    case 33592: toFrame(32869, 0); return true;
    case 33593: toFrame(32870, 0); return true;
    // The frame receives this window's pointer with the message; the other commands sent through
    // toFrame pass 0.
    case 33594: toFrame(32871, reinterpret_cast<LPARAM>(this)); return true;
    case 33595: toFrame(32872, 0); return true;
    case 33596:
        // Posted, unlike its neighbours, so this handler returns before the frame acts on the
        // message. The sent ones finish inside the call.
        if (mainFrame != nullptr)
            mainFrame->PostMessage(32873, 0, 0);
        return true;
    case 33608: exportKind(8); return true;
    case 33609: ZDGetSet(); return true;
    case 33611: exportKind(9); return true;
    case 33612:
        if (doc != nullptr)
            doc->SaveAsVstFxb();
        return true;
    case 33613: OnSetCopyToCollectionClipboard(); return true;
    case 33616: exportKind(10); return true;
    case 33618: exportKind(11); return true;
    // The current entry may be null here, since the id can arrive without its menu state having
    // been asked.
    case 35782: MidiRecvDataList(GetDataList()); return true;
    case 57602: FileClose(); return true;
    case 57603:
        if (doc != nullptr)
            doc->FileSave();
        return true;
    case 57604:
        if (doc != nullptr)
            doc->FileSaveAsWithResult();
        return true;
    case 57607: GrpPrint(); return true;
    case 57634: OnEditCopy(); return true;
    case 57637: OnEditPaste(); return true;
    default: (void)basics; return false;
    }
}

bool TVTGrpParts::UpdateCommand(UINT id, CCmdUI* ui)
{
    // The same test as in RunCommand; returning false leaves the item's state to the component
    // that will run the command.
    if (LeftToComponent(id, SingleInstrument()))
        return false;
    if (id >= 2001 && id <= 2050) {
        EnableInstrumentItems(id, ui);
        return true;
    }
    if (id >= 785 && id <= 788) {
        ui->Enable(TRUE);
        ui->SetCheck(ViewMode() == static_cast<int>(id - 785) ? 1 : 0);
        return true;
    }
    // Read once for the two items that depend on it, 33612 and 33613, which are enabled only in a
    // standalone window.
    const bool standalone = Standalone();
    switch (id) {
    case 400: MidiSendEnable(ui); return true;
    case 401: OnUpdateDBaseSend(ui); return true;
    case 758: CeOpenEditor(ui); return true;
    case 761: OpenUpdateSettingsEnable(ui); return true;
    case 769: OnUpdateOpenSysXView(ui); return true;
    case 773: MoveToEnable(ui); return true;
    case 776: LoadLinkEnable(ui); return true;
    case 778: ui->Enable(IsResolvable()); return true;
    case 779: MakeActiveEnable(ui); return true;
    case 781: SaveLinkEnable(ui); return true;
    case 782: OnUpdateDiskSave(ui); return true;
    // The handheld layout's items keep their state.
    case 789: case 790: case 791: case 792: case 793: case 794: case 795: case 796: return true;
    case 33583: OnUpdateCopyAsText(ui); return true;
    case 33584: case 33585: case 33586: case 33587: case 33588: case 33589: case 33592: case 33593:
    case 33594: case 33595: case 33596: case 33608: case 33611: case 33616: case 33618:
        ui->Enable(TRUE);
        return true;
    case 33590: OnUpdateIsLinked(ui); return true;
    case 33612: case 33613: ui->Enable(standalone); return true;
    case 35782: MidiRecvEnable(ui); return true;
    case 57602: FileEnable(ui); return true;
    case 57603: FileSaveEnable(ui); return true;
    case 57604: FileSaveAsEnable(ui); return true;
    case 57607:
        ui->SetText("Print");
        ui->Enable(TRUE);
        return true;
    case 57634: CutEnable(ui); return true;
    case 57635: OnUpdateEditCut(ui); return true;
    case 57637: OnUpdateEditPaste(ui); return true;
    default: return false;
    }
}

bool TVTGrpParts::Delegated(UINT id, CCmdUI* ui)
{
    // With a collection window present, the question goes to it and the caller must stop, whatever
    // the collection answered. The result of OnCmdMsg is not looked at, so true means "asked
    // elsewhere", not "item was set".
    if (collectionWnd == nullptr)
        return false;
    LRESULT extra = 0;
    collectionWnd->OnCmdMsg(id, 0, &extra, ui);
    return true;
}

// ---- Update handlers ------------------------------------------------------------------------------

void TVTGrpParts::MidiSendEnable(CCmdUI* ui)
{
    if (Delegated(400, ui))
        return;
    VTBasics* basics = Basics();
    // Pending OPT data blocks sending just as a missing output port does, and both cases show the
    // same text.
    if ((basics != nullptr && basics->GetOPTData() != nullptr) || !MidiOutOpen()) {
        ui->SetText("Enable MIDI OUT Ports to Transmit");
        ui->Enable(FALSE);
        return;
    }
    // With a current entry the item names what will be sent: the data name alone for a single
    // instrument, otherwise instrument first and then data name. It is enabled only if the synth
    // can transmit, the file holds data and the data is not ROM.
    if (VTDataList* entry = GetDataList()) {
        ui->SetText(SingleInstrument() ? ComponentText(entry->m_pDataFile, "Transmit %s", false).c_str()
                                       : ComponentText(entry->m_pDataFile, "Transmit %s %s", true).c_str());
        Synth* synth = GetSynth(entry->m_pDataFile);
        ui->Enable(basics != nullptr && basics->canTransmit(synth) && HasData(entry->m_pDataFile) &&
                   !IsRom(entry->m_pDataFile));
        return;
    }
    // Reached without a current entry; the item then speaks for the set and depends on some
    // component being defined.
    ui->SetText("Transmit Entire Set");
    ui->Enable(AtLeastOneDefined());
}

void TVTGrpParts::OnUpdateDBaseSend(CCmdUI* ui)
{
    if (Delegated(401, ui))
        return;
    VTBasics* basics = Basics();
    // The same block as in MidiSendEnable, but this item never narrows to the current entry, so
    // its text stays about the set.
    if ((basics != nullptr && basics->GetOPTData() != nullptr) || !MidiOutOpen()) {
        ui->SetText("Enable MIDI OUT Ports to Transmit Set");
        ui->Enable(FALSE);
        return;
    }
    ui->SetText("Transmit Entire Set");
    ui->Enable(AtLeastOneDefined());
}

void TVTGrpParts::MidiRecvEnable(CCmdUI* ui)
{
    VTDataList* entry = GetDataList();
    if (entry == nullptr) {
        ui->SetText("Select a component to load");
        ui->Enable(FALSE);
        return;
    }
    // The data name comes first here, unlike the transmit text, so two names read as data name
    // "from" instrument name.
    ui->SetText(SingleInstrument() ? ComponentText(entry->m_pDataFile, "Get %s", false).c_str()
                                   : ComponentText(entry->m_pDataFile, "Get %s from %s", false).c_str());
    VTBasics* basics = Basics();
    if (basics == nullptr || !basics->canReceive(GetSynth(entry->m_pDataFile))) {
        ui->Enable(FALSE);
        return;
    }
    // Receiving needs an output port as well as an input port, so a setup with inputs only leaves
    // the item grey.
    ui->Enable(IsOneSelected() && MidiInAndOutOpen());
}

bool TVTGrpParts::OpenUpdateSettingsEnabled()
{
    // Inside the plugin any set with components qualifies. Elsewhere there must be a current row,
    // exactly one flagged row and more than one instrument. The menu item and the icon bar button
    // 761 both use this answer.
    if (InPlugin())
        return IsDataList();
    int selected = 0;
    for (int i = 0; customCtl != nullptr && i < customCtl->GetCount(); ++i)
        selected += customCtl->GetSel(i) ? 1 : 0;
    return GetDataList() != nullptr && selected == 1 && !SingleInstrument();
}

void TVTGrpParts::OpenUpdateSettingsEnable(CCmdUI* ui) { ui->Enable(OpenUpdateSettingsEnabled()); }

void TVTGrpParts::CeOpenEditor(CCmdUI* ui)
{
    // The settings rule runs first and sets the state; the test at the end can only take the
    // permission away. The editor item is thus never enabled where the settings item is not.
    OpenUpdateSettingsEnable(ui);
    VTDataList* entry = GetDataList();
    ui->SetText(entry != nullptr && IsBankFile(entry->m_pDataFile) ? "Bank\tCtrl+E" : "Editor\tCtrl+E");
    if (!(Standalone() && entry != nullptr && HasData(entry->m_pDataFile)))
        ui->Enable(FALSE);
}

void TVTGrpParts::OnUpdateOpenSysXView(CCmdUI* ui)
{
    VTDataList* entry = GetDataList();
    ui->Enable(IsSelected() && Standalone() && entry != nullptr && HasData(entry->m_pDataFile));
}

bool TVTGrpParts::NamedItem(CCmdUI* ui, const char* format, bool enabled)
{
    // Shared by the save and load items. Without a current entry the item is greyed and keeps its
    // old text, as there is no name to put in. Otherwise the format must hold exactly one %s for
    // the data name, and the text is cut at 79 characters.
    VTDataList* entry = GetDataList();
    if (entry == nullptr) {
        ui->Enable(FALSE);
        return false;
    }
    ui->Enable(enabled);
    char name[40];
    DataName(entry->m_pDataFile, name, sizeof name);
    char text[80];
    std::snprintf(text, sizeof text, format, name);
    ui->SetText(text);
    return true;
}

void TVTGrpParts::OnUpdateDiskSave(CCmdUI* ui) { NamedItem(ui, "Save %s...", IsOneSelected()); }

void TVTGrpParts::SaveLinkEnable(CCmdUI* ui)
{
    // Linking is offered only outside a collection, and saving with a link also needs an entry
    // that an editor can open.
    NamedItem(ui, "Save %s and Link...", IsOneEditorSelected() && collectionWnd == nullptr);
}

void TVTGrpParts::LoadLinkEnable(CCmdUI* ui) { NamedItem(ui, "Load %s and Link...", collectionWnd == nullptr); }

void TVTGrpParts::OnUpdateIsLinked(CCmdUI* ui)
{
    VTDataList* entry = GetDataList();
    if (IsOneSelected() && entry != nullptr) {
        char name[40];
        DataName(entry->m_pDataFile, name, sizeof name);
        char text[160];
        std::snprintf(text, sizeof text, "%s %s %s", GetUnitMake(entry->m_pDataFile), name,
                      IsLinked(entry->m_pDataFile) ? "is a Linked File." : "is stored in the Set");
        ui->SetText(text);
    } else {
        ui->SetText("No link info available");
    }
    // The item only informs, so it stays enabled to remain readable; choosing it runs an empty
    // case in RunCommand.
    ui->Enable(TRUE);
}

void TVTGrpParts::MakeActiveEnable(CCmdUI* ui)
{
    ui->Enable(IsOneSelected());
    VTDataList* entry = GetDataList();
    // The check mark stands for "active". Without a current entry the item is both disabled and
    // unchecked.
    ui->SetCheck(entry != nullptr && !IsInactive(entry->m_pDataFile) ? 1 : 0);
}

void TVTGrpParts::MoveToEnable(CCmdUI* ui)
{
    VTDataList* entry = GetDataList();
    ui->Enable(IsSelected() && entry != nullptr && HasData(entry->m_pDataFile));
}

void TVTGrpParts::FileEnable(CCmdUI* ui)
{
    if (!Delegated(57602, ui))
        ui->Enable(TRUE);
}

void TVTGrpParts::FileSaveEnable(CCmdUI* ui)
{
    if (Delegated(57603, ui))
        return;
    ui->SetText("&Save Set");
    ui->Enable(TRUE);
}

void TVTGrpParts::FileSaveAsEnable(CCmdUI* ui)
{
    if (Delegated(57604, ui))
        return;
    ui->SetText(InPlugin() ? "Save a Copy of the Set &As..." : "Save Set &As...");
    ui->Enable(TRUE);
}

void TVTGrpParts::OnUpdateCopyAsText(CCmdUI* ui) { ui->Enable(IsOneSelected()); }

void TVTGrpParts::EnableInstrumentItems(UINT id, CCmdUI* ui)
{
    ui->Enable(TRUE);
    // Instrument i belongs to id 2001 + i, so instrument 2 checks 2003. A missing list gives -1,
    // which would be id 2000, outside the range, so no item is checked.
    const int current = customCtl != nullptr ? customCtl->CurrentInstrument() : -1;
    ui->SetCheck(static_cast<int>(id) == current + 2001 ? 1 : 0);
}

// ---- Quick menu -----------------------------------------------------------------------------------

namespace {

// Takes what an update handler decides for a quick-menu item.
class ItemState : public CCmdUI {
public:
    // These overrides catch the handlers' answers in plain fields, so the same UpdateCommand
    // serves the menu bar and the quick menu.
    void Enable(BOOL on) override { enabled = on != 0; }
    int SetCheck(int state) override { return checked = state != 0, 0; }
    void SetText(const char* value) override { text = value; }
    // On by default, because UpdateCommand may leave an id untouched: 33609 has no case there, so
    // "Get Set..." keeps its text and stays enabled.
    bool enabled = true;
    bool checked = false;
    std::string text;
};

}  // namespace

void TVTGrpParts::QuickMenu()
{
    // A set inside a collection raises the collection's parent, a standalone one its own parent,
    // and in other cases no window is raised.
    CWnd* frame = collectionWnd != nullptr ? collectionWnd->GetParent() : Standalone() ? GetParent() : nullptr;
    if (frame != nullptr)
        frame->BringWindowToTop();
    POINT cursor{};
    GetCursorPos(&cursor);
    // Both menus live until the end of the function because a CMenu destroys its handle when it
    // goes away. The submenu taken from bar belongs to bar, so bar has to outlast TrackPopupMenu.
    CMenu bar;
    CMenu popup;
    CMenu* menu = nullptr;
    if (SetMenuId() != 0 && bar.LoadMenu(SetMenuId()))
        menu = bar.GetSubMenu(0);
    // Without a menu resource, or if loading it fails, the items go into an empty popup, so the
    // common entries are still offered.
    if (menu == nullptr) {
        popup.CreatePopupMenu();
        menu = &popup;
    }
    // The text passed in is only a starting value that an update handler may replace. Item 400 can
    // therefore begin empty, and without a collection "Save Set..." ends up as "&Save Set". The
    // state is read after UpdateCommand, just before the item is added.
    const auto item = [&](UINT id, const char* text) {
        ItemState state;
        state.text = text;
        UpdateCommand(id, &state);
        menu->AppendMenu((state.enabled ? MF_STRING : MF_GRAYED) | (state.checked ? MF_CHECKED : 0), id,
                         state.text.c_str());
    };
    menu->AppendMenu(MF_SEPARATOR);
    item(400, "");
    item(401, "Send Set to Instrument");
    item(35782, "Receive");
    // The plugin's main frame is recognised by its runtime class name; the tests before strcmp
    // cover a missing frame, class or name. Only then are the frame's own items added.
    CRuntimeClass* kind = mainFrame != nullptr ? mainFrame->GetRuntimeClass() : nullptr;
    const bool pluginClient = kind != nullptr && kind->m_lpszClassName != nullptr &&
                              std::strcmp(kind->m_lpszClassName, "TonevaultPluginClient") == 0;
    if (pluginClient) {
        // The frame is asked for the current state each time, so the Show and Hide wording matches
        // what is on screen when the menu opens.
        const bool collectionShown = mainFrame->SendMessage(32874, 0, 0) != 0;
        const bool monitorShown = mainFrame->SendMessage(32875, 0, 0) != 0;
        menu->AppendMenu(MF_SEPARATOR);
        item(33592, collectionShown ? "Hide Collection View" : "Show Collection View");
        item(33593, monitorShown ? "Hide Monitor" : "Show Monitor");
        item(33594, "Preferences...");
        item(33595, "Set Settings...");
    }
    menu->AppendMenu(MF_SEPARATOR);
    if (pluginClient) {
        item(33596, "Open Set...");
        item(33609, "Get Set...");
    }
    item(57603, "Save Set...");
    item(57604, "Save Set As...");
    menu->TrackPopupMenu(0, cursor.x, cursor.y, this);
    // Posting an empty message after TrackPopupMenu is the usual Win32 step that lets the owner
    // window leave the menu loop properly.
    PostMessage(0, 0, 0);
}

// ---- Commands -------------------------------------------------------------------------------------

void TVTGrpParts::OpenEditor()
{
    VTDataList* entry = GetDataList();
    if (entry == nullptr || entry->m_pDataFile == nullptr)
        return;
    // The link state is noted before anything changes. The editor gets a duplicate, so the set's
    // own data file is not the one being edited.
    const bool linked = IsLinked(entry->m_pDataFile);
    DataFile* copy = AllocDataDup(entry->m_pDataFile);
    if (copy == nullptr)
        return;
    char path[256] = {};
    if (linked) {
        // Only the copy loses its link flag; the set's entry stays linked. The link folder is
        // still in the copy and goes to the editor as its folder, while an unlinked component
        // passes null.
        copy->m_linkFlag = 0;
        std::snprintf(path, sizeof path, "%s", copy->m_linkDir);
    }
    const char* folder = linked ? path : nullptr;
    if (IsBankFile(copy))
        VTBankEdit(copy, nullptr, nullptr, mainFrame, folder);
    else
        VTPatchEdit(copy, nullptr, nullptr, mainFrame, folder);
}

void TVTGrpParts::DiskLoad()
{
    VTBasics* basics = Basics();
    if (basics == nullptr)
        return;
    char folder[256] = {};
    basics->MainGetDataPath(folder, sizeof folder);
    // The dialog opens in the data path extended by the folder of the first component's synth,
    // whichever row is current. An empty set starts in the data path itself.
    if (doc != nullptr && !doc->dataLists.empty())
        if (const Synth* first = GetSynth(doc->dataLists.front()->m_pDataFile))
            AppendFolder(folder, first->m_folder);
    char chosenFolder[256] = {};
    char name[256] = {};
    if (!BankChooseFile(true, "", nullptr, "All Files (*.DAT)|*.DAT|", "Load new Data File...", folder, 492,
                        mainFrame, chosenFolder, name))
        return;
    // Folder and name hold at most 255 characters each, so with the slash and the terminator at
    // most 512 bytes are needed. The false passed on means the file is loaded without a link.
    char path[600];
    std::snprintf(path, sizeof path, "%s/%s", chosenFolder, name);
    DiskLoadOrLink(false, path);
}

void TVTGrpParts::DiskSaveOrLink(bool link)
{
    VTBasics* basics = Basics();
    VTDataList* entry = GetDataList();
    // Without a current entry the file is null and the synth comes out null too, so the one test
    // below covers all of these cases.
    DataFile* file = entry != nullptr ? entry->m_pDataFile : nullptr;
    Synth* synth = GetSynth(file);
    if (basics == nullptr || synth == nullptr)
        return;
    char name[256] = {};
    // The suggested file name depends on the synth: with more than one patch it is the data name,
    // otherwise the name from BuildName. If that is empty, the file's stored name is used, cut to
    // 255 characters.
    if (synth->m_patchCount > 1) {
        DataName(file, name, sizeof name);
    } else {
        ::BuildName(synth, file, name);
        if (name[0] == 0 && file->m_pFile != nullptr)
            std::snprintf(name, sizeof name, "%.255s", file->m_pFile);
    }
    char folder[256] = {};
    basics->MainGetDataPath(folder, sizeof folder);
    AppendFolder(folder, synth->m_folder);
    char extension[8];
    FieldText(synth->m_romExtension, extension, sizeof extension);
    // A synth without an extension gets "*", which makes the first filter entry "*.*". With an
    // extension of SYX it would be "*.SYX".
    const char* shown = extension[0] != 0 ? extension : "*";
    char filter[200];
    std::snprintf(filter, sizeof filter, "VT Data (*.%s)|*.%s|All Files (*.*)|*.*|", shown, shown);
    char chosenFolder[256] = {};
    char chosenName[256] = {};
    if (!BankChooseFile(false, extension, name, filter, "Save Data As...", folder, 271, mainFrame, chosenFolder,
                        chosenName))
        return;
    // The name is cleaned before both uses, so the file on disk and the link stored below carry
    // the same name.
    RemoveInvalidFilenameChars(chosenName);
    IOSetPointer();
    // The flag is cleared for the write, so DiskWrite sees an unlinked component, and is put back
    // whether or not the write succeeded. Any new link is set only after that.
    const WORD linkFlag = file->m_linkFlag;
    file->m_linkFlag = 0;
    const bool written = basics->DiskWrite(1, chosenFolder, chosenName, file, 0) != 0;
    file->m_linkFlag = linkFlag;
    // A failed write leaves the component's earlier link state untouched, so a link is never made
    // to a file that was not written.
    if (link && written) {
        file->m_linkFlag = 1;
        std::snprintf(file->m_linkDir, sizeof file->m_linkDir, "%.255s", chosenFolder);
        std::snprintf(file->m_linkFile, sizeof file->m_linkFile, "%.255s", chosenName);
        // Written here at the user's choice: a changed link may go back to this file.
        RememberLinkSource(chosenFolder, chosenName);
        if (customCtl != nullptr && customCtl->Window() != nullptr)
            customCtl->Window()->Invalidate();
        // The open editor is closed after linking. The entry drops its pointer first, so code that
        // runs during WM_CLOSE finds no editor on it, and activeSubWindow is cleared if it named
        // the same window.
        if (CWnd* window = entry->m_pEditorWnd) {
            entry->m_pEditorWnd = nullptr;
            window->SendMessage(WM_CLOSE, 0, 0);
            delete window;
            if (activeSubWindow == window)
                activeSubWindow = nullptr;
        }
    }
    // Ends the busy pointer set before the write; success and failure both pass through here.
    ClearPointer();
    if (customCtl != nullptr && customCtl->Window() != nullptr)
        customCtl->Window()->SetFocus();
}

void TVTGrpParts::ResolveLinks()
{
    if (doc == nullptr)
        return;
    // Turns linked components into ones stored in the set: flag, folder and file name are cleared
    // while the data itself stays as it is. Components that were not linked are left alone.
    for (VTDataList* entry : doc->dataLists)
        if (IsLinked(entry->m_pDataFile)) {
            entry->m_pDataFile->m_linkFlag = 0;
            entry->m_pDataFile->m_linkDir[0] = 0;
            entry->m_pDataFile->m_linkFile[0] = 0;
        }
    // The set counts as modified even if no component was linked.
    doc->fileInfo->modified = 1;
    if (customCtl != nullptr && customCtl->Window() != nullptr)
        customCtl->Window()->Invalidate();
}

void TVTGrpParts::MakeActive()
{
    VTDataList* entry = GetDataList();
    DFXtra* xtra = entry != nullptr ? GetXtra(entry->m_pDataFile) : nullptr;
    if (xtra == nullptr)
        return;
    // Flips the flag between 0 and 1, with any nonzero value going to 0. Only the current entry
    // changes, even when several rows are flagged.
    xtra->m_setFlag = xtra->m_setFlag != 0 ? 0 : 1;
    if (customCtl != nullptr && customCtl->Window() != nullptr)
        customCtl->Window()->Invalidate();
}

void TVTGrpParts::MidiSend()
{
    VTBasics* basics = Basics();
    if (doc == nullptr || basics == nullptr || !IsDataList())
        return;
    VTDataList* selected = GetDataList();
    // Every component goes out through this lambda, so the main frame hears of each one right
    // after it was sent, in the order of sending.
    const auto sendOne = [&](VTDataList* entry) {
        doc->MidiSendDataFile(entry);
        if (mainFrame != nullptr)
            mainFrame->SendMessage(kSentDataFile, 0, reinterpret_cast<LPARAM>(entry->m_pDataFile));
    };
    // A current entry is sent alone, whatever other rows are flagged, and without the inactive
    // test that the group send makes.
    if (selected != nullptr) {
        sendOne(selected);
    } else {
        // IsDataList has already shown that item 0 exists. The port of the first component's synth
        // is used to open and close the whole group send, with 0 if it has no synth.
        const Synth* first = GetSynth(customCtl->GetItemData(0)->m_pDataFile);
        const int port = first != nullptr ? first->m_portOut : 0;
        // Only the call that found groupSendActive at 0 opens the modal output, and only that call
        // closes it. A group send begun inside another one therefore leaves the outer one running.
        const bool started = doc->groupSendActive == 0;
        if (started) {
            MidiOutStartModal(port);
            doc->groupSendActive = 1;
        }
        // Adds up the data length for the status window before sending. Only flagged, active
        // components with a synth count: with lengths 100, 200 and 300 and the second one
        // inactive, the total is 400.
        unsigned total = 0;
        for (int i = 0; i < customCtl->GetCount(); ++i)
            if (customCtl->GetSel(i))
                if (const Synth* synth = GetSynth(customCtl->GetItemData(i)->m_pDataFile);
                    synth != nullptr && !IsInactive(customCtl->GetItemData(i)->m_pDataFile))
                    total += synth->m_dataLength;
        for (int i = 0; i < customCtl->GetCount(); ++i) {
            if (!customCtl->GetSel(i))
                continue;
            VTDataList* entry = customCtl->GetItemData(i);
            // An inactive component is skipped with a message and the loop goes on, so one of them
            // does not stop the rest.
            if (IsInactive(entry->m_pDataFile)) {
                char instrument[40];
                char name[40];
                InstrumentName(entry->m_pDataFile, instrument, sizeof instrument);
                DataName(entry->m_pDataFile, name, sizeof name);
                char text[400];
                std::snprintf(text, sizeof text,
                              "%s %s is not active! To send the data either make it active\nfrom the "
                              "Set menu or load data into the Set\nfor this type.",
                              instrument, name);
                SetMessage(text, 1);
                continue;
            }
            sendOne(entry);
        }
        if (started) {
            // The flag is cleared before the output is closed, so a later send can open it again.
            // The status window comes last, with the total worked out above.
            doc->groupSendActive = 0;
            MidiOutEndModal(port);
            basics->OpenVTMidiOutStatus(this, port, total);
        }
    }
    char folder[] = "";
    char file[] = "";
    char empty[] = "";
    // Each script is written only if its setting is nonzero, and the last argument tells the XML
    // form from the plain one. This follows single and group sends alike.
    if (basics->MainCubaseNameServer(-1) != 0)
        doc->WriteCubaseScript(folder, file, empty, selected, true, false);
    if (basics->MainXMLNameServer(-1) != 0)
        doc->WriteCubaseScript(folder, file, empty, selected, true, true);
    doc->GetIsSynchronized();
}

void TVTGrpParts::MoveTo()
{
    VTBasics* basics = Basics();
    if (basics == nullptr)
        return;
    // TransferReq fills in the destination. The flag and count are only there because the call
    // needs somewhere to write them; the move uses the window alone and does not start without
    // one.
    CWnd* destination = nullptr;
    unsigned char flag = 0;
    unsigned short count = 0;
    if (basics->TransferReq(mainFrame, GetParentFrame(), &destination, &flag, &count, 0) != 0 &&
        destination != nullptr)
        doMoveTo(destination);
}

void TVTGrpParts::Audition(int kind)
{
    VTBasics* basics = Basics();
    if (basics == nullptr)
        return;
    // The selected entry auditions, else the first; an empty set plays on the main channel.
    VTDataList* entry = GetDataList();
    if (entry == nullptr && IsDataList())
        entry = customCtl->GetItemData(0);
    const Synth* synth = entry != nullptr ? GetSynth(entry->m_pDataFile) : nullptr;
    // The port is checked before any note: the synth's output port, or the main one when there is
    // no synth. If the user was told about a missing port, nothing is played.
    if (TellNoPortForNotes(*basics, this, synth, synth != nullptr ? synth->m_portOut : basics->MainPortOut(-1)))
        return;
    // Kind 2 repeats the last note, while kinds 0 and 1 go to the tone functions as they are. The
    // same split applies to the synth's own channel and port below.
    if (synth == nullptr) {
        const int channel = basics->MainMidiChannel(-1);
        kind == 2 ? basics->PlayLastNote(channel) : basics->PlayTones(kind, channel);
        return;
    }
    if (kind == 2)
        basics->PlayLastNotePort(synth->m_auditionChannel, synth->m_portOut);
    else
        basics->PlayTonesPort(kind, synth->m_auditionChannel, synth->m_portOut);
}

void TVTGrpParts::FileClose()
{
    // Does nothing inside a collection or a plugin. The close is posted, so this command returns
    // before the frame starts to go away.
    if (Standalone() && collectionWnd == nullptr)
        if (CWnd* frame = GetParentFrame())
            frame->PostMessage(WM_CLOSE, 0, 0);
}

void TVTGrpParts::OnCopyAsText()
{
    VTBasics* basics = Basics();
    // The array holds pointers to the set's own files, not copies, so it must not be kept after
    // the call. Inactive components are left out, and if nothing remains the user gets a message.
    CPtrArray files;
    for (int i = 0; customCtl != nullptr && i < customCtl->GetCount(); ++i)
        if (customCtl->GetSel(i) && !IsInactive(customCtl->GetItemData(i)->m_pDataFile))
            files.Add(customCtl->GetItemData(i)->m_pDataFile);
    if (files.GetSize() == 0) {
        SetMessage("No active data files have been selected. Cancelling.", 1);
        return;
    }
    if (basics != nullptr)
        basics->CopyToClipboard(this, files);
}

LRESULT TVTGrpParts::OnSetCopyToCollectionClipboard()
{
    VTBasics* basics = Basics();
    if (doc == nullptr || basics == nullptr)
        return 0;
    // Collects one new entry per document to hand over. The set itself is not changed; only
    // duplicates go into the entries.
    std::vector<VTDataList*> made;
    const auto addEntry = [&](VTDoc* child) {
        auto* entry = new VTDataList;
        entry->m_pChildDoc = child;
        made.push_back(entry);
    };
    // Without a list the set is treated as having one instrument, and the whole document is
    // duplicated in one piece.
    const int instruments = customCtl != nullptr ? customCtl->InstrumentCount() : 1;
    if (instruments <= 1) {
        if (VTDoc* copy = doc->Duplicate())
            addEntry(copy);
    } else {
        // Components in list order, grouped by their studio instrument.
        std::vector<std::string> names;
        // First the distinct instrument names are gathered in order of appearance. Components of
        // instruments A, B, A give the names A and B, and then two new sets, the first holding two
        // components.
        for (VTDataList* entry : doc->dataLists) {
            char name[40];
            InstrumentName(entry->m_pDataFile, name, sizeof name);
            if (std::find(names.begin(), names.end(), name) == names.end())
                names.emplace_back(name);
        }
        for (const std::string& name : names) {
            VTGrpDoc* set = CreateVTGrpDoc(mainFrame);
            if (set == nullptr) {
                basics->MonitorMsg("Set: error creating new document for copy");
                // Stops making further sets but keeps those already finished, which are still
                // handed over.
                break;
            }
            for (VTDataList* entry : doc->dataLists) {
                char own[40];
                InstrumentName(entry->m_pDataFile, own, sizeof own);
                if (name != own)
                    continue;
                DataFile* copy = AllocDataDup(entry->m_pDataFile);
                if (copy == nullptr) {
                    basics->MonitorMsg("Set: error creating datafile for copy");
                    // Leaves only the inner loop: the components copied so far stay in this set,
                    // and the next instrument is still tried.
                    break;
                }
                auto* component = new VTDataList;
                component->m_pDataFile = copy;
                set->Add(component);
            }
            // A set that received no component is deleted, so no empty document reaches the
            // collection.
            if (set->dataLists.empty())
                delete set;
            else
                addEntry(set);
        }
    }
    if (made.empty()) {
        basics->MonitorMsg("Set: failed to create documents on copy to clipboard");
        return 0;
    }
    // With no frame to take the entries they are freed here, the child document first, since
    // deleting the entry is left as a separate step.
    if (mainFrame == nullptr) {
        for (VTDataList* entry : made) {
            delete entry->m_pChildDoc;  // it owns its data
            delete entry;
        }
        return 0;
    }
    // The collection clipboard takes the entries of a pointer array, one by one.
    CPtrArray entries;
    for (VTDataList* entry : made)
        entries.Add(entry);
    // The message is sent, not posted, because the array is a local variable that must exist until
    // the frame has read it. The entries themselves are not freed here afterwards.
    return mainFrame->SendMessage(kCollectionTakesList, 0, reinterpret_cast<LPARAM>(&entries));
}

void TVTGrpParts::doEditMode()
{
    if (doc == nullptr)
        return;
    // Switching the mode in either direction marks the set as modified.
    doc->fileInfo->modified = 1;
    CRect client;
    GetClientRect(&client);
    const int width = client.Width();
    const int height = client.Height();
    // Leaving the edit mode only hides the editor windows. The entries keep their pointers, so the
    // windows still exist when the mode is turned on again.
    if (editMode == 1) {
        for (VTDataList* entry : doc->dataLists)
            if (entry->m_pEditorWnd != nullptr && entry->m_pEditorWnd->IsWindowVisible())
                entry->m_pEditorWnd->ShowWindow(SW_HIDE);
        editMode = 0;
        LayOut(width, height);
        return;
    }
    editMode = 1;
    VTBasics* basics = Basics();
    // A split of 0 means that no width is stored, and the default of 170 takes its place.
    const int split = basics != nullptr ? basics->MainGrpSplit(-1) : 0;
    int listWidth = kDefaultListWidth;
    VTDataList* selected = GetDataList();
    if (selected != nullptr) {
        const DFXtra* xtra = GetXtra(selected->m_pDataFile);
        // A width stored with the component wins if it leaves more than 8 pixels free. With a
        // client width of 600, a stored 250 gives 250, a stored 0 gives 170, and 592 or more falls
        // back to the general split.
        if (xtra != nullptr && xtra->m_bankLayout < width - 8)
            listWidth = xtra->m_bankLayout != 0 ? xtra->m_bankLayout : kDefaultListWidth;
        else
            listWidth = split != 0 ? split : kDefaultListWidth;
    } else {
        // Without a current entry only the general split counts, under the same limit: at width
        // 600 a split of 300 is used and one of 592 gives 170.
        listWidth = split != 0 && split < width - 8 ? split : kDefaultListWidth;
    }
    // The list starts below the icon bar, so its height is reduced by the height of the bar.
    if (customCtl != nullptr && customCtl->Window() != nullptr)
        customCtl->Window()->MoveWindow(0, iconBarHeight, listWidth, height - iconBarHeight, TRUE);
    if (selected != nullptr)
        ShowDLWindow(selected);
    LayOut(width, height);
    if (iconBar != nullptr) {
        // Moved without repainting, since the Invalidate calls that follow redraw the bar and the
        // window once at the end.
        iconBar->MoveWindow(0, 0, listWidth, iconBarHeight, FALSE);
        iconBar->Invalidate();
    }
    Invalidate();
    (void)kEditLayoutChange;
}

void TVTGrpParts::ListBoxSelChange(bool store)
{
    // The title is updated before the document test, so it changes even when nothing else can be
    // done.
    GrpSetTitle();
    if (doc == nullptr)
        return;
    if (store && !doc->dataLists.empty()) {
        DFXtra* first = GetXtra(doc->dataLists.front()->m_pDataFile);
        // While a start component and start value are pending, that component is looked up, and
        // its editor, if open, supplies the value to store in place of the current row.
        VTDataList* pending = doc->startComponentId != 0 && doc->startValue != 0
                                  ? doc->GetDataListForID(static_cast<WORD>(doc->startComponentId))
                                  : nullptr;
        int value = customCtl != nullptr ? customCtl->GetCurSel() : -1;
        if (pending != nullptr && pending->m_pEditorWnd != nullptr)
            value = static_cast<int>(pending->m_pEditorWnd->SendMessage(33056, static_cast<WPARAM>(doc->startValue), 0));
        // The value is kept in the first component's extra data as a WORD, so a current row of -1
        // is stored as 65535.
        if (first != nullptr)
            first->m_legacy54 = static_cast<WORD>(value);
    }
    VTDataList* selected = GetDataList();
    if (selected != nullptr && selected->m_pEditorWnd != activeSubWindow) {
        activeSubWindow = selected->m_pEditorWnd;
        // In edit mode a bank editor that answers this message with nonzero ends the handling
        // here. The drag state, the buttons, the m_selected flags and the final editor step are
        // then left as they were; activeSubWindow has already changed.
        if (editMode != 0 && selected->m_pEditorWnd != nullptr && IsBankFile(selected->m_pDataFile) &&
            selected->m_pEditorWnd->SendMessage(33019, 0, 0) != 0)
            return;
    }
    dragging = 0;
    ClearPointer();
    if (iconBar != nullptr) {
        VTBasics* basics = Basics();
        const bool holds = selected != nullptr && HasData(selected->m_pDataFile);
        const auto enable = [&](UINT id, bool on) {
            iconBar->EnableButton(static_cast<int>(id), on);
        };
        // The order of the tests matters: holds is true only with a current entry, so IsRom is
        // never reached with a null one.
        enable(400, IsSelected() && holds && basics != nullptr && basics->GetOPTData() == nullptr &&
                        !IsRom(selected->m_pDataFile) && MidiOutOpen());
        enable(758, IsOneEditorSelected() && holds);
        enable(761, OpenUpdateSettingsEnabled());
        enable(773, IsSelected());
        enable(35782, IsOneSelected() && MidiInAndOutOpen());
    }
    // Copies the list's selection into the entries, so code holding only the document can see it.
    // This happens before the editor step, which is the last one.
    for (int i = 0; customCtl != nullptr && i < customCtl->GetCount(); ++i)
        if (VTDataList* entry = customCtl->GetItemData(i))
            entry->m_selected = customCtl->GetSel(i) ? 1 : 0;
    ListBoxSelChangeOpenEditor(selected);
}

int TVTGrpParts::OnCharToItem(UINT character)
{
    // Compares first letters without regard to case. The search starts at the top each time, so a
    // letter shared by several components always gives the first of them. In a list box's
    // character handling, -1 leaves the key to the default action.
    const int letter = std::toupper(static_cast<unsigned char>(character & 0xFF));
    for (int i = 0; customCtl != nullptr && i < customCtl->GetCount(); ++i) {
        char name[40];
        DataName(customCtl->GetItemData(i)->m_pDataFile, name, sizeof name);
        if (std::toupper(static_cast<unsigned char>(name[0])) == letter)
            return i;
    }
    return -1;
}

bool TVTGrpParts::GrpAddDataFile(DataFile* file)
{
    // Without a document the file is left untouched and still belongs to the caller. Past this
    // point the file is either taken into the set or freed.
    if (doc == nullptr || file == nullptr)
        return false;
    auto* entry = new VTDataList;
    entry->m_pDataFile = file;
    if (!doc->CreateChildDoc(entry, true)) {
        // The pointer is taken out of the entry before the entry is deleted, so the file is freed
        // exactly once, by the call that follows.
        entry->m_pDataFile = nullptr;
        delete entry;
        ::FreeDataFile(file);
        return false;
    }
    doc->Add(entry);
    if (VTBasics* basics = Basics()) {
        // One time value is used for both fields, so receive time and save time of a new component
        // are equal.
        const unsigned now = basics->GetTime32();
        if (Synth* synth = GetSynth(file))
            synth->m_lastReceiveTime = now;
        if (DFXtra* xtra = GetXtra(file))
            xtra->m_saveTime = now;
    }
    // The document already holds the entry when the list gets its row, so the selection handling
    // that follows finds both in step.
    AddComponent(entry);
    ListBoxSelChange(true);
    GrpSetTitle();
    doc->GetCanSynchronize(true);
    return true;
}

void TVTGrpParts::AutoMakeFileName(DataFile* file)
{
    // Only a file still called exactly "New" is renamed; any other name is left as it is.
    if (file == nullptr || file->m_pFile == nullptr || std::strcmp(file->m_pFile, "New") != 0)
        return;
    char name[40];
    DataName(file, name, sizeof name);
    // The new name is written into the existing buffer, so m_fileLen sets the limit, and out + 1
    // keeps a byte for the terminator. "Warm Pad 2" becomes "WarmPad2", or "War" when the length
    // is 4. A name without letters or digits leaves an empty string.
    const size_t capacity = file->m_fileLen;
    size_t out = 0;
    for (const char* c = name; *c != 0 && out + 1 < capacity; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c)))
            file->m_pFile[out++] = *c;
    file->m_pFile[out] = 0;
}

void TVTGrpParts::GrpSearch(const char* searchText)
{
    if (customCtl == nullptr || searchText == nullptr)
        return;
    for (int i = 0; i < customCtl->GetCount(); ++i) {
        VTDataList* entry = customCtl->GetItemData(i);
        // The match is case-sensitive and may lie anywhere in the stored name. An empty search
        // text matches every entry that has a name, because strstr finds it at once.
        const bool found = entry != nullptr && entry->m_pDataFile != nullptr && entry->m_pDataFile->m_pName != nullptr &&
                           std::strstr(entry->m_pDataFile->m_pName, searchText) != nullptr;
        // Called for misses too, so each search replaces the earlier selection instead of adding
        // to it.
        SelectComponent(i, found);
    }
}
