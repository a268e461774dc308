// The send objects' settings pages and the sheets their Setup shows (see MfxPages.h).
#include "plugins/common/MfxPages.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/VTBasics.h"
#include "hostshim/App.h"
#include "hostshim/MsgBox.h"
#include "hostshim/PropertySheet.h"
#include "plugins/common/SendObjects.h"
#include "shell/prefs/PrefSheet.h"

// Ties the controls of each settings page to bytes, words and texts inside a send object's blocks,
// and runs the pages in modal sheets. Bind registers the rows by pointer into the object, Arrange
// fills the texts and greys what does not apply, and StoreMore writes the texts back before the
// object is told to follow them. The Setup methods build a page on the stack, and RunSheet adds
// the general page where it is wanted. Because rows hold raw pointers, the object has to outlive
// its page. g_mfxSubTab is shared state: the set's Setup raises it and the bank page reads it.
bool g_mfxSubTab = false;

namespace {

constexpr UINT kGeneralPage = 202;
constexpr UINT kPatchPage = 203;
constexpr UINT kBankPage = 204;
constexpr UINT kSetPage = 205;
constexpr UINT kLibraryPage = 206;
constexpr int kSingleInstrumentProgram = 5;
constexpr int kVstHost = 2;
constexpr BYTE kPortNotChosen = 255;
constexpr int kNameChars = 30;

// One accessor both reads and writes: a negative argument only reads, anything else is stored as 0
// or 1 first. A stored byte of 7 reads as 1 but stays 7 until something is written.
std::function<int(int)> ByteFlag(BYTE* field)
{
    return [field](int v) {
        if (v >= 0)
            *field = v != 0 ? 1 : 0;
        return *field != 0 ? 1 : 0;
    };
}

// Follows the same protocol as ByteFlag without reducing to 0 or 1. The cast keeps the low byte,
// so 256 would be stored and returned as 0; callers pass choices with far fewer items.
std::function<int(int)> ByteValue(BYTE* field)
{
    return [field](int v) {
        if (v >= 0)
            *field = static_cast<BYTE>(v);
        return static_cast<int>(*field);
    };
}

std::function<int(int)> WordValue(WORD* field)
{
    return [field](int v) {
        if (v >= 0)
            *field = static_cast<WORD>(v);
        return static_cast<int>(*field);
    };
}

// Without services the environment counts as 0, so the answer is false and the general page and
// port commands stay available.
bool KeepsPorts(VTBasics* basics)
{
    const int environment = basics != nullptr ? basics->MainEnvironment(-1) : 0;
    return environment == 3 || environment == 4;
}

// Hands the parent window the object's services (message record 125).
void HandServices(CWnd* parent, VTBasics* basics)
{
    if (parent == nullptr || basics == nullptr)
        return;
    // The record can live on the stack because SendMessage returns only once the window has
    // handled it; a posted message would leave a dangling pointer.
    Message record{};
    record.m_code = kMsgInitBasics;
    record.m_args[2] = basics;
    parent->SendMessage(WM_USER, 0, reinterpret_cast<LPARAM>(&record));
}

// Runs the sheet of a kind's page (none for the root kind) and the general page when asked,
// with the module's resources; the sheet's answer.
int RunSheet(const char* caption, CWnd* parent, VTMFX& object, CPropertyPage* own, bool general)
{
    CPropertySheet sheet(caption, parent, 0);
    sheet.AddPage(own);
    // Built even when it is not added, so that it stays alive through DoModal in the case where it
    // is.
    VTMFXDlg generalPage(&object);
    if (general)
        sheet.AddPage(&generalPage);
    // Dialog templates are looked up through the current resource handle, so the module's handle
    // must be set before DoModal and the previous one put back afterwards for the rest of the
    // process. An object without a module runs with the handle unchanged.
    const HMODULE saved = AfxGetResourceHandle();
    if (void* module = object.ModuleInstance())
        AfxSetResourceHandle(static_cast<HMODULE>(module));
    const int answer = static_cast<int>(sheet.DoModal());
    AfxSetResourceHandle(saved);
    return answer;
}

}  // namespace

// The mask comes before the cap, so the order shows in the result: 200 stays 200 and is capped to
// 127, while 300 wraps to 44 and is kept.
BYTE ProgramNumberOf(const std::string& text)
{
    return static_cast<BYTE>(std::min(DecimalOf(text) & 0xFF, 127));
}

// ---- The shared rows ----------------------------------------------------------------------------

MFXPage::MFXPage(UINT resource, const char* className, VTMFX* object)
    : VTPropPage(resource, className, nullptr), m_object(object)
{
    m_basics = object != nullptr ? object->GetBasics() : nullptr;
}

void MFXPage::Flag(int id, BYTE* field) { Check(id, ByteFlag(field)); }

void MFXPage::ProgramNumber(int id, BYTE* field)
{
    Watch(id);
    // A non-null number pointer is what marks the row as a program number; Arrange and StoreMore
    // test it and ignore the text members.
    m_texts.push_back({id, field, nullptr, 0, 0});
}

void MFXPage::TextField(int id, char* field, size_t size, int chars)
{
    Watch(id);
    m_texts.push_back({id, nullptr, field, size, chars});
}

void MFXPage::ChannelFilter(int id, BYTE* field)
{
    // The position in this list is the stored value: 0 is Omni and 10 is Channel 10. Reordering it
    // or inserting an item would change the meaning of settings already stored.
    std::vector<std::string> channels = {"Omni"};
    for (int channel = 1; channel <= 16; ++channel)
        channels.push_back("Channel " + std::to_string(channel));
    Choice(id, ByteValue(field), channels);
}

// Unticking the leading box enables the others again but does not bring back the ticks they had
// before.
void MFXPage::Excludes(int on, std::initializer_list<int> others)
{
    const bool ticked = Checked(on);
    for (int id : others) {
        if (ticked)
            SetChecked(id, false);
        Enable(id, !ticked);
    }
}

void MFXPage::Arrange()
{
    for (const TextRow& t : m_texts) {
        if (t.number != nullptr) {
            SetDlgItemText(t.id, std::to_string(*t.number).c_str());
        } else {
            // The length is bounded by the field's size, so a text that fills its field without a
            // closing zero is not read past the end.
            const std::string text(t.text, strnlen(t.text, t.size));
            SetDlgItemText(t.id, text.c_str());
        }
    }
}

void MFXPage::StoreMore()
{
    for (const TextRow& t : m_texts) {
        if (t.number != nullptr) {
            *t.number = ProgramNumberOf(Text(t.id));
        } else {
            // The tighter of two limits applies: the row's own count, or the field size less one
            // so that a zero remains at the end. With 9 characters allowed in an 8-byte field, 7
            // would be taken.
            const std::string typed = Text(t.id, std::min<int>(t.chars, static_cast<int>(t.size) - 1));
            // Clearing the whole field first supplies the closing zero, which the copy below does
            // not write, and leaves no tail of a longer earlier text.
            std::memset(t.text, 0, t.size);
            std::memcpy(t.text, typed.data(), typed.size());
        }
    }
    // Comes after the loop because the object works from the fields just written.
    if (m_object != nullptr)
        m_object->SettingsChanged();
}

// ---- General page -------------------------------------------------------------------------------

VTMFXDlg::VTMFXDlg(VTMFX* object) : MFXPage(kGeneralPage, "VTMFXDlg", object) {}

void VTMFXDlg::DoDataExchange(CDataExchange* dx)
{
    MFXPage::DoDataExchange(dx);
    // DDX_Control only attaches the member objects to their windows, which belongs to the loading
    // pass; the values themselves travel through the bound rows and StoreMore.
    if (dx->m_bSaveAndValidate != 0)
        return;
    DDX_Control(dx, 109, m_outButton);
    DDX_Control(dx, 108, m_inButton);
    DDX_Control(dx, 112, m_list);
    DDX_Control(dx, 113, m_unused);
    DDX_Control(dx, 118, m_inPort);
    DDX_Control(dx, 119, m_outPort);
}

void VTMFXDlg::Bind()
{
    if (m_object == nullptr)
        return;
    MfxBlock& m = m_object->m_mfx;
    // The upper limit is the largest value a WORD holds, so WordValue's cast does not wrap a
    // number within the range.
    Number(101, WordValue(&m.size1), 100, 0xFFFF);
    Number(102, WordValue(&m.size2), 100, 0xFFFF);
    Flag(103, &m.disabled);
    Choice(106, ByteValue(&m.pageSize), {"Standard", "Small", "Medium", "Xtra Large"});
    Flag(115, &m.override);
    // As with the other choices, the byte holds the list position, so the first channel is stored
    // as 0.
    Choice(116, ByteValue(&m.overrideSysExChannel), NumberItems(1, 32));
    Choice(117, ByteValue(&m.overrideChannel), NumberItems(1, 16));
    // The two port lists have no accessor here; StoreMore reads their selections directly.
    Watch(118);
    Watch(119);
}

void VTMFXDlg::Arrange()
{
    MFXPage::Arrange();
    m_inPort.ResetContent();
    m_outPort.ResetContent();
    if (m_basics == nullptr || m_object == nullptr)
        return;
    // This rule and those after it only disable controls and never enable one, so they add up and
    // their order does not matter.
    if (KeepsPorts(m_basics))
        for (int id : {109, 108, 111, 213, 11001, 110})
            Enable(id, false);
    if (m_basics->MainProgramType(-1) == kSingleInstrumentProgram)
        for (int id : {106, 101, 102})
            Enable(id, false);
    if (m_basics->MainEnvironment(-1) == kVstHost || m_object->IsPluginOwned())
        for (int id : {101, 102})
            Enable(id, false);
    // The plug-in's own object keeps the instrument's channels and ports.
    if (m_object->IsPluginOwned())
        for (int id : {115, 116, 117, 118, 119})
            Enable(id, false);
}

void VTMFXDlg::StoreMore()
{
    MFXPage::StoreMore();
    if (m_object == nullptr)
        return;
    MfxBlock& m = m_object->m_mfx;
    const int in = m_inPort.GetCurSel();
    const int out = m_outPort.GetCurSel();
    // GetCurSel gives a negative value when nothing is selected; that is stored as 255, which
    // leaves 0 free to mean the first port in the list.
    m.overrideIn = in < 0 ? kPortNotChosen : static_cast<BYTE>(in);
    m.overrideOut = out < 0 ? kPortNotChosen : static_cast<BYTE>(out);
    // New send objects start with the page size chosen last.
    g_mfxLastPageSize = m.pageSize;
    // Runs last so that the object sees the override ports stored above; the base call at the top
    // came before they were written.
    m_object->UpdateChannels();
}

bool VTMFXDlg::Command(int id, UINT code)
{
    if (code != BN_CLICKED)
        return false;
    switch (id) {
    case 108: MidiInPorts(); return true;
    case 109: MidiOutPorts(); return true;
    case 11000: OpenPreferences(); return true;
    default: return false;
    }
}

void VTMFXDlg::MidiInPorts()
{
    // Arrange disables the button under the same condition, but this method is public and can also
    // be called directly.
    if (m_basics != nullptr && !KeepsPorts(m_basics))
        m_basics->MidiInPorts(this);
}

void VTMFXDlg::MidiOutPorts()
{
    if (m_basics != nullptr && !KeepsPorts(m_basics))
        m_basics->MidiOutPorts(this);
}

void VTMFXDlg::OpenPreferences() { MainSetProperties(this, m_basics, nullptr); }

// ---- Patch page ---------------------------------------------------------------------------------

PatchMFXDlg::PatchMFXDlg(PatchMFX* object) : MFXPage(kPatchPage, "PatchMFXDlg", object) {}

void PatchMFXDlg::Bind()
{
    // The cast holds because the constructor accepts only a PatchMFX; a null object stays null and
    // leaves the page without rows.
    auto* object = static_cast<PatchMFX*>(m_object);
    if (object == nullptr)
        return;
    PatchBlock& p = object->m_ptch;
    Flag(111, &p.onLoad);
    Flag(101, &p.onStart);
    Flag(102, &p.onLoop);
    Flag(112, &p.onStop);
    Flag(103, &p.onProgram);
    ProgramNumber(105, &p.program);
    Flag(104, &p.consume);
    Flag(106, &p.forwardControllers);
    Flag(107, &p.consumeControllers);
    Flag(108, &p.atTime);
    TimeText(109, p.timeText, sizeof p.timeText);
    ChannelFilter(110, &p.channelFilter);
}

// ---- Bank page ----------------------------------------------------------------------------------

BankMFXDlg::BankMFXDlg(BankMFX* object) : MFXPage(kBankPage, "BankMFXDlg", object) {}

void BankMFXDlg::Bind()
{
    auto* object = static_cast<BankMFX*>(m_object);
    if (object == nullptr)
        return;
    BankBlock& b = object->m_bankBlock;
    Flag(111, &b.onLoad);
    Flag(101, &b.onStart);
    Flag(102, &b.onLoop);
    Flag(112, &b.onStop);
    Flag(103, &b.wholeBank);
    ProgramNumber(105, &b.program);
    Flag(104, &b.consume);
    Flag(106, &b.bankSelect);
    Flag(107, &b.bankPatch);
    Flag(108, &b.atTime);
    TimeText(109, b.timeText, sizeof b.timeText);
    ChannelFilter(110, &b.channelFilter);
}

void BankMFXDlg::BSendOnPatch() { Excludes(103, {106, 107}); }

// Clears only the whole-bank box; 106 may stay ticked together with 107.
void BankMFXDlg::BAuditionOnPatchChange() { Excludes(107, {103}); }

void BankMFXDlg::Arrange()
{
    MFXPage::Arrange();
    // If the stored settings have both boxes set, the whole bank wins: 107 is cleared and
    // disabled, and its own exclusion is not run.
    if (Checked(103))
        BSendOnPatch();
    else if (Checked(107))
        BAuditionOnPatchChange();
    // Within the set's sheet the event, program and time controls are greyed, which leaves 104,
    // 106, 107 and 110 to the exclusions above.
    if (g_mfxSubTab)
        for (int id : {111, 101, 102, 112, 103, 105, 108, 109})
            Enable(id, false);
}

bool BankMFXDlg::Command(int id, UINT code)
{
    if (code == BN_CLICKED && id == 103)
        BSendOnPatch();
    else if (code == BN_CLICKED && id == 107)
        BAuditionOnPatchChange();
    // Clicks on the two boxes are reported as not handled even after the exclusion has run, unlike
    // the library page's buttons, which return true.
    return false;
}

// ---- Set page -----------------------------------------------------------------------------------

DBaseMFXDlg::DBaseMFXDlg(DBaseMFX* object) : MFXPage(kSetPage, "DBaseMFXDlg", object) {}

void DBaseMFXDlg::Bind()
{
    auto* object = static_cast<DBaseMFX*>(m_object);
    if (object == nullptr)
        return;
    DBaseBlock& d = object->m_dbas;
    Flag(112, &d.onLoad);
    Flag(101, &d.onStart);
    Flag(102, &d.onLoop);
    Flag(113, &d.onStop);
    Flag(103, &d.wholeSet);
    // The program number lives in the object's bank block rather than in the set's, so a change
    // here is a change to the bank settings.
    ProgramNumber(105, &object->m_bankBlock.program);
    Flag(104, &d.consume);
    Flag(109, &d.component);
    Flag(111, &d.chooseOnly);
    Flag(106, &d.atTime);
    TimeText(107, d.timeText, sizeof d.timeText);
    ChannelFilter(108, &d.channelFilter);
    Flag(110, &d.withinBank);
    Flag(11002, &d.patchKind);
    Flag(11003, &d.variableSize);
    Flag(11004, &d.bankKind);
    Flag(11005, &d.firstComponent);
}

void DBaseMFXDlg::DSendOnPatch() { Excludes(103, {109, 111, 110}); }

// 110 and 111 are on both exclusion lists, so they can be used only while 103 and 109 are both
// clear.
void DBaseMFXDlg::DSendElementOnPatch() { Excludes(109, {103, 111, 110}); }

void DBaseMFXDlg::Arrange()
{
    MFXPage::Arrange();
    // With both boxes set in the stored settings, the whole set takes precedence and 109 is
    // cleared.
    if (Checked(103))
        DSendOnPatch();
    else if (Checked(109))
        DSendElementOnPatch();
    // The single-instrument editor changes no programs: the stored settings still act.
    if (m_basics != nullptr && m_basics->MainProgramType(-1) == kSingleInstrumentProgram)
        for (int id : {103, 105, 104, 109, 111, 110, 108, 11001})
            Hide(id);
}

bool DBaseMFXDlg::Command(int id, UINT code)
{
    if (code == BN_CLICKED && id == 103)
        DSendOnPatch();
    else if (code == BN_CLICKED && id == 109)
        DSendElementOnPatch();
    return false;
}

// ---- Library page -------------------------------------------------------------------------------

LibMFXDlg::LibMFXDlg(LibMFX* object) : MFXPage(kLibraryPage, "LibMFXDlg", object) {}

void LibMFXDlg::DoDataExchange(CDataExchange* dx)
{
    MFXPage::DoDataExchange(dx);
    if (dx->m_bSaveAndValidate == 0)
        DDX_Control(dx, 112, m_names);
}

void LibMFXDlg::Bind()
{
    auto* object = static_cast<LibMFX*>(m_object);
    if (object == nullptr)
        return;
    LibBlock& l = object->m_lib;
    const struct {
        int flag;
        BYTE* on;
        int text;
        char* name;
    } events[] = {{115, &l.onLoad, 117, l.loadName},     {101, &l.onStart, 110, l.startName},
                  {102, &l.onLoop, 111, l.loopName},     {116, &l.onStop, 118, l.stopName},
                  {106, &l.atTime, 114, l.atTimeName}};
    for (const auto& e : events) {
        Flag(e.flag, e.on);
        // The size of loadName is used for all five names, so these fields have to stay equally
        // long; StoreMore clears that many bytes and would overrun a shorter one.
        TextField(e.text, e.name, sizeof l.loadName, static_cast<int>(sizeof l.loadName) - 1);
    }
    TimeText(107, l.timeText, sizeof l.timeText);
    Flag(103, &l.onProgram);
    // The program number and the consume flag come from the patch block; the rest of this page's
    // rows use the library block.
    ProgramNumber(105, &object->m_ptch.program);
    Flag(104, &object->m_ptch.consume);
    ChannelFilter(108, &l.channelFilter);
}

std::string LibMFXDlg::Row(int program) const
{
    const auto* object = static_cast<const LibMFX*>(m_object);
    const char* name = object->m_lib.programNames[program];
    char row[64];
    // The precision keeps an unterminated name within its field, and snprintf cuts the row to 63
    // characters. Program 5 named Piano gives "5. Piano"; an empty name leaves just the number and
    // the dot.
    std::snprintf(row, sizeof row, "%d. %.*s", program, static_cast<int>(strnlen(name, sizeof object->m_lib.programNames[0])), name);
    return row;
}

void LibMFXDlg::Arrange()
{
    MFXPage::Arrange();
    m_names.ResetContent();
    if (m_object == nullptr)
        return;
    // Row index and program number must stay equal, since OnAdd and OnClear use the selection as
    // the index into the names. That needs a list box that does not sort what AddString receives.
    for (int program = 0; program < 128; ++program)
        m_names.AddString(Row(program).c_str());
    m_names.SetUserEdit(true);
}

void LibMFXDlg::OnAdd()
{
    const int selected = m_names.GetCurSel();
    if (selected < 0 || selected > 127 || m_object == nullptr) {
        MessageBox("Please select a patch number for the patch name.");
        return;
    }
    const std::string name = Text(105, kNameChars);
    if (name.empty()) {
        MessageBox("Please enter a patch name to associate with a patch number");
        return;
    }
    char* stored = static_cast<LibMFX*>(m_object)->m_lib.programNames[selected];
    // The copy below writes no closing zero, so the field is cleared first. Up to 30 bytes are
    // copied, so a name field may not be shorter than that.
    std::memset(stored, 0, sizeof static_cast<LibMFX*>(m_object)->m_lib.programNames[0]);
    std::memcpy(stored, name.data(), name.size());
    // A list box cannot change a row's text in place, so the row is deleted and inserted again at
    // the same index. That drops the selection, which is then set again.
    m_names.DeleteString(static_cast<UINT>(selected));
    m_names.InsertString(selected, Row(selected).c_str());
    m_names.SetCurSel(selected);
    // The name is already in the object at this point, not waiting for Apply as the bound rows do.
    SetChanged();
}

void LibMFXDlg::OnClear()
{
    const int selected = m_names.GetCurSel();
    if (selected < 0 || selected > 127 || m_object == nullptr) {
        MessageBox("Please select a patch name to remove.");
        return;
    }
    char* stored = static_cast<LibMFX*>(m_object)->m_lib.programNames[selected];
    // Only the name goes; the row is rebuilt with its number, so the list keeps its 128 entries
    // and the later rows keep their indexes.
    std::memset(stored, 0, sizeof static_cast<LibMFX*>(m_object)->m_lib.programNames[0]);
    m_names.DeleteString(static_cast<UINT>(selected));
    m_names.InsertString(selected, Row(selected).c_str());
    m_names.SetCurSel(selected);
    SetChanged();
}

void LibMFXDlg::OnSelchangeLnamelist()
{
    const int selected = m_names.GetCurSel();
    CString text;
    if (selected >= 0)
        m_names.GetText(selected, text);
    // With nothing selected the string stays empty and the edit keeps what it shows.
    if (!text.IsEmpty())
        SetDlgItemText(105, text);
}

bool LibMFXDlg::Command(int id, UINT code)
{
    if (code == BN_CLICKED && id == 119) {
        OnAdd();
        return true;
    }
    if (code == BN_CLICKED && id == 120) {
        OnClear();
        return true;
    }
    // Windows sends this notice for the user's selections, not for SetCurSel, so the reselecting
    // in OnAdd and OnClear does not come back through here.
    if (code == LBN_SELCHANGE && id == 112) {
        OnSelchangeLnamelist();
        return true;
    }
    return false;
}

// ---- The sheets ---------------------------------------------------------------------------------

int VTMFX::Setup(CWnd* parent)
{
    HandServices(parent, m_basics);
    return RunSheet("VST Plug-in Preferences", parent, *this, nullptr, true);
}

int PatchMFX::Setup(CWnd* parent)
{
    PatchMFXDlg page(this);
    // Where the environment keeps the ports, the general page is left out and the sheet shows the
    // patch page alone.
    return RunSheet("Patch Plug-in Preferences", parent, *this, &page, !KeepsPorts(m_basics));
}

int BankMFX::Setup(CWnd* parent)
{
    BankMFXDlg page(this);
    return RunSheet("Bank Plug-in Preferences", parent, *this, &page, !KeepsPorts(m_basics));
}

int LibMFX::Setup(CWnd* parent)
{
    LibMFXDlg page(this);
    return RunSheet("Library Plug-in Preferences", parent, *this, &page, !KeepsPorts(m_basics));
}

int DBaseMFX::Setup(CWnd* parent)
{
    HandServices(parent, m_basics);
    // Raised for the whole modal run and lowered straight after it; left set, it would grey the
    // controls of a bank page opened later on its own.
    g_mfxSubTab = true;
    DBaseMFXDlg page(this);
    const int answer = RunSheet("Set Settings", nullptr, *this, &page, !KeepsPorts(m_basics));
    g_mfxSubTab = false;
    return answer;
}
