// The Instrument, Studio and MIDI pages and the MIDI port page.
#include <climits>
#include <cstring>
#include <string>

#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/VTDrvList.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Profile.h"
#include "shell/prefs/PrefPages.h"
#include "studio/VTStudioDoc.h"

namespace {

// Runs four preference pages over the services object m_basics and the global StudioDoc. Bind ties
// controls to setting functions, which the code calls with -1 to read; Arrange then fills lists
// and hides or disables what does not suit the program type or the host. Command handles the
// choices that act at once. The widest of these is a change of set, which alters the studio
// document and, in a plug-in, also Plugins.ini. The set window is reached by messages alone, and
// its handle is checked before each one.
constexpr UINT kAskInstrumentName = 33218;  // to the set window, lParam a 256-byte buffer


}  // namespace

// ---- Instrument ------------------------------------------------------------------------------

namespace {
constexpr int kComponents = 2061;
constexpr int kSets = 2048;
constexpr int kAutoConfigure = 121;
constexpr int kAutoConfigureSetting = 2040;
constexpr int kUpdateSettings = 110;
constexpr UINT kSetDocument = 33772;
constexpr UINT kUpdateSettingsMessage = 33192;
}  // namespace

VTPropInstr::VTPropInstr() : VTPropPage(2008, "VTPropInstr", "Instrument") {}

void VTPropInstr::DoDataExchange(CDataExchange* dx)
{
    VTPropPage::DoDataExchange(dx);
    // The list is attached on the load pass only, since the control needs to be bound once and the
    // save pass has nothing to fetch from it.
    if (dx->m_bSaveAndValidate == 0)
        DDX_Control(dx, kComponents, m_components);
}

void VTPropInstr::Bind()
{
    // The set list is filled in Arrange; a choice acts at once (Command), so it is no row.
    Choice(kSets, nullptr, {});
    // Only a plug-in keeps the auto-configure setting on this page.
    Check(kAutoConfigureSetting, [this](int v) {
        // Outside a plug-in the row reads 0 and drops whatever it is given, so the setting, which
        // the Studio page binds to box 2038, is left as it was.
        return InPlugin() ? m_basics->MainAutoConfigInstruments(v) : 0;
    });
}

// Gives an empty name when there is no live set window, or when the window writes nothing into the
// zeroed buffer. Callers hand that empty name on to StudioDoc.
std::string VTPropInstr::SetWindowInstrument() const
{
    char name[256] = {};
    if (m_setWindow != nullptr && m_setWindow->m_hWnd != nullptr)
        m_setWindow->SendMessage(kAskInstrumentName, 0, reinterpret_cast<LPARAM>(name));
    // A name that fills all 256 bytes is cut to 255, so building the string cannot read past the
    // buffer.
    name[sizeof name - 1] = 0;
    return name;
}

void VTPropInstr::Arrange()
{
    Hide(kAutoConfigureSetting);
    Hide(kUpdateSettings);
    if (HostKeepsPorts())
        Hide(kAutoConfigure);
    VTDrvList* instrument = StudioDoc.GetInstrDrvList();
    // Without an instrument list neither the components nor the sets are filled.
    if (instrument == nullptr)
        return;
    m_components.ResetContent();
    for (VTDrvList* driver = instrument->m_drivers; driver != nullptr; driver = driver->m_next) {
        const Synth* s = GetSynth(driver->m_pDataFile);
        // One byte longer than the model field and zeroed, so a model that fills its field still
        // ends in a zero. The sizeof looks only at the type, which is why it may stand before the
        // null check.
        char model[sizeof s->m_model + 1] = {};
        if (s != nullptr)
            std::memcpy(model, s->m_model, sizeof s->m_model);
        // A driver without a synth still gets a row, with empty text.
        const int row = m_components.AddString(model);
        // AddString returns the row it really used, which a sorting list picks for itself, so the
        // driver is tied to that row and not to a counter.
        m_components.SetItemData(row, reinterpret_cast<unsigned long>(driver));
    }
    const int position = StudioDoc.PluginGetInstrPos(SetWindowInstrument().c_str());
    if (position >= 0 && position < m_components.GetCount())
        m_components.SetCurSel(position);
    CStringArray sets;
    StudioDoc.GetListOfSets(sets);
    CComboBox* list = Combo(kSets);
    list->ResetContent();
    for (int i = 0; i < sets.GetSize(); ++i)
        list->AddString(sets.GetAt(i));
    // Row numbers in this combo are the set numbers that ChooseSet receives. A position of -1
    // leaves nothing selected.
    list->SetCurSel(position);
}

// Switches the studio to another set. Outside a plug-in this happens without a question; in a
// plug-in the user must agree first, a new set is built and the choice is written to the ini file.
void VTPropInstr::ChooseSet(int set)
{
    const bool plugin = InPlugin();
    // Only environment 7 addresses an instrument by the set window's name; elsewhere the name
    // passed to StudioDoc is empty.
    const std::string name = m_basics->MainEnvironment(-1) == 7 ? SetWindowInstrument() : std::string();
    // Choosing the set already in use ends here, so it cannot trigger the question or rebuild
    // anything. A negative row means the combo has no selection.
    if (set < 0 || StudioDoc.PluginGetInstrPos(name.c_str()) == set)
        return;
    if (!plugin) {
        StudioDoc.ZDRemoteSelectSet(nullptr, set, name.c_str());
        StudioDoc.NotifyZDDrvIDCtlID(m_basics->GetMDIFrame());
        return;
    }
    const int answer = ::MessageBox(this,
                                  "A new Set will be created and all edits will be lost!\n\n"
                                  "Are you sure you want to change the selected Set configuration?",
                                  "Plugin", 2);
    // The question comes before the first change, so any answer but 4 returns with the document
    // untouched.
    if (answer != 4)
        return;
    StudioDoc.ZDRemoteSelectSet(nullptr, set, name.c_str());
    StudioDoc.ZDCreateNewSet(1, m_setWindow, name.c_str());
    // Asked for after the new set is made, so the name used below comes from the list as it stands
    // then.
    VTDrvList* instrument = StudioDoc.GetInstrDrvList();
    if (m_components.GetCount() == 0 || instrument == nullptr)
        return;
    // The plug-in settings are read back from the section of the instrument's editor name.
    char data[256] = {};
    m_basics->MainGetDataPath(data, sizeof data);
    const std::string ini = std::string(data) + "/Plugins/Plugins.ini";
    const std::string value = std::to_string(set);
    // The section is the instrument's display name and the value is the set's row in decimal, so
    // the third set is stored as Set=2.
    WritePrivateProfileString(instrument->m_displayName, "Set", value.c_str(), ini.c_str());
    FlushProfile(ini.c_str());
}

bool VTPropInstr::Command(int id, UINT code)
{
    if (id == kSets && code == CBN_SELCHANGE) {
        // A selection change during loading must not switch the set, yet it still counts as
        // handled.
        if (!Loading())
            ChooseSet(Combo(kSets)->GetCurSel());
        return true;
    }
    if (id == kAutoConfigure && code == BN_CLICKED) {
        StudioDoc.doOnAutoConfigInstrument(false);
        return true;
    }
    if (id == kUpdateSettings && code == BN_CLICKED) {
        if (m_setWindow != nullptr && m_setWindow->m_hWnd != nullptr) {
            // The window's answer is used as a window pointer, and a zero answer ends the request
            // quietly.
            auto* document = reinterpret_cast<CWnd*>(m_setWindow->SendMessage(kSetDocument, 0, 0));
            if (document != nullptr)
                document->SendMessage(kUpdateSettingsMessage, 0, 0);
        }
        return true;
    }
    return false;
}

// ---- Studio ----------------------------------------------------------------------------------

VTPropDrvList::VTPropDrvList() : VTPropPage(22, "VTPropDrvList", "Studio") {}

void VTPropDrvList::Bind()
{
    // Another name for the member itself, not a copy. The lambdas below therefore stay valid after
    // Bind returns and see m_basics as it is when they run.
    VTBasics*& b = m_basics;
    Group(102, Of(b, &VTBasics::MainAutoUpdate));
    Check(105, Of(b, &VTBasics::MainAutoGroup));
    Choice(106, [&b](int v) { return b->MainPatchBayTimeOut(v); }, NumberItems(0, 100));
    Check(107, Of(b, &VTBasics::MainPBayRevert));
    Choice(108, Of(b, &VTBasics::MainPBayRevertNum), NumberItems(0, 127));
    Check(109, Of(b, &VTBasics::MainDrvOldDisplayStyle));
    Check(2038, Of(b, &VTBasics::MainAutoConfigInstruments));
    Check(2039, Of(b, &VTBasics::MainAutoAddRomBanks));
    Check(2046, Of(b, &VTBasics::MainPchPopupSelect));
    Choice(2040, Of(b, &VTBasics::MainAutoDefinePatchesAndBanks),
           {"No Autodefinition of Patches/Banks", "Auto Define Patches and Banks", "Auto Define Patches"});
    Choice(2041, Of(b, &VTBasics::MainAutoLoadTempElements),
           {"New Set Elements - No Auto Load", "New Set Elements - Auto Load of Temporary Elements",
            "New Set Elements - Auto Load of Temporary and Single Elements"});
    Check(2042, Of(b, &VTBasics::MainAutoSenseOnProgramExecution));
    Choice(2043, Of(b, &VTBasics::MainAutoHide), {"Off", "Select instrument", "Select instrument Graphic"});
    Check(2044, Of(b, &VTBasics::MainReceiveManualBulkDumps));
    // Kept only by the several-instrument program with plug-ins.
    Check(2120, [&b](int v) { return b->MainProgramType(-1) == 4 ? b->MainCreateVstxml(v) : 0; });
}

void VTPropDrvList::Arrange()
{
    const int type = m_basics->MainProgramType(-1);
    Hide(102);
    Hide(101);
    if (InPlugin()) {
        Hide(105);
        Hide(2046);
    }
    if (HostKeepsPorts())
        Hide(2038);
    // The MIDI page binds this same setting to box 2103. It is read here when the page is
    // arranged, to decide whether the time-out choice is shown.
    if (m_basics->PatchBayMode(-1) == 0) {
        Hide(106);
        Hide(2082);
    }
    // Exactly one of 2042 and 2044 is hidden. Type 4 loses 2042 and keeps 2043 and 2120, while
    // type 5 loses 2044, 2043, 2121 and 2120.
    if (type != 5)
        Hide(2042);
    else
        Hide(2044);
    if (type >= 5 && type <= 7) {
        Hide(2043);
        Hide(2121);
    }
    if (type != 4)
        Hide(2120);
}

// ---- MIDI ------------------------------------------------------------------------------------

namespace {

// Returns one name per port in port order, so an index into the result is the port number. Arrange
// relies on that when it selects the stored port.
std::vector<std::string> PortNames(VTBasics* basics, bool in)
{
    std::vector<std::string> names;
    const int count = in ? basics->MidiInPortsCount() : basics->MidiOutPortsCount();
    for (int port = 0; port < count; ++port) {
        // Cleared for each port, so a port that supplies no name yields an empty entry, not its
        // neighbour's name, and later ports keep their numbers.
        char name[256] = {};
        if (in)
            basics->InGetPortName(port, name);
        else
            basics->OutGetPortName(port, name);
        name[sizeof name - 1] = 0;
        names.emplace_back(name);
    }
    return names;
}

}  // namespace

VTPropMidi::VTPropMidi() : VTPropPage(23, "VTPropMidi", "MIDI") {}

void VTPropMidi::Bind()
{
    VTBasics*& b = m_basics;
    Check(2040, Of(b, &VTBasics::MainIncludeRealTimeEvents));
    // Delays are never negative.
    Number(107, Of(b, &VTBasics::MainDelay), 0, INT_MAX);
    Number(108, Of(b, &VTBasics::MainDelayMidi), 0, INT_MAX);
    Number(109, Of(b, &VTBasics::MainMidiSlow), 0, INT_MAX);
    Choice(110, Of(b, &VTBasics::MainMidiChannel), NumberItems(1, 16));
    // The port lists are filled when the page opens (Arrange), from the ports open then.
    Choice(111, Of(b, &VTBasics::MainPortIn), {});
    Choice(112, Of(b, &VTBasics::MainPortOut), {});
    Check(2041, Of(b, &VTBasics::MainMidiThruLocalOff));
    Group(102, Of(b, &VTBasics::MainEchoMode));
    Check(2103, Of(b, &VTBasics::PatchBayMode));
}

void VTPropMidi::Arrange()
{
    const std::pair<int, bool> lists[] = {{111, true}, {112, false}};
    for (const auto& [id, in] : lists) {
        CComboBox* list = Combo(id);
        list->ResetContent();
        for (const std::string& name : PortNames(m_basics, in))
            list->AddString(name.c_str());
        // The stored port number serves as the row: port 2 selects the third name.
        list->SetCurSel(in ? m_basics->MainPortIn(-1) : m_basics->MainPortOut(-1));
    }
    // A plug-in shows these controls greyed, not hidden. The delay and slow-down fields 107 to 109
    // stay usable.
    if (InPlugin())
        for (int id : {102, 2040, 2041, 110, 111, 112, 2103})
            Enable(id, false);
    if (m_basics->MainProgramType(-1) != 4)
        Hide(2041);
}

// ---- MIDI ports ------------------------------------------------------------------------------

VTPropMIDIPortSelect::VTPropMIDIPortSelect() : VTPropPage(2014, "VTPropMIDIPortSelect", nullptr) {}

void VTPropMIDIPortSelect::Arrange()
{
    // Environment 3 greys both port buttons; PreferenceTabsFor leaves out the MIDI tab for the
    // same value. The null test lets the page open without services.
    if (m_basics != nullptr && m_basics->MainEnvironment(-1) == 3) {
        Enable(110, false);
        Enable(114, false);
    }
}

bool VTPropMIDIPortSelect::Command(int id, UINT code)
{
    // Without services a click is reported as not handled, so the caller can tell that nothing was
    // opened.
    if (code != BN_CLICKED || (id != 110 && id != 114) || m_basics == nullptr)
        return false;
    if (id == 110)
        m_basics->MidiInPorts(this);
    else
        m_basics->MidiOutPorts(this);
    return true;
}
