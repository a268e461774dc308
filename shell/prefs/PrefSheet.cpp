// The preferences sheet (see PrefSheet.h).
#include "shell/prefs/PrefSheet.h"

#include "core/SharedDialogs.h"
#include "core/VTBasics.h"
#include "hostshim/Profile.h"
#include "shell/prefs/PrefPages.h"

// Chooses the tabs of the preferences sheet, builds the pages and runs them as a modal dialog. The
// program type and environment decide most tabs; type 5 also lets keys in the preferences ini
// remove tabs, and the Instrument tab obeys its key for every type. Tabs appear in the order of
// the add calls. Type 4 in environment 0 with nothing removed gets all twelve, while type 2 in
// environment 3 gets Instrument, Bank, Set and Tones. The VST folders run in a separate sheet of
// one page.
std::vector<PrefTab> PreferenceTabsFor(const PrefTabChoice& choice)
{
    // With no removal function every tab is kept; otherwise any value but 0 removes it.
    const auto kept = [&](const char* key) { return !choice.removal || choice.removal(key) == 0; };
    const bool single = choice.programType == 5;
    const bool standalone = choice.environment == 0;
    const bool several = choice.programType == 3 || choice.programType == 4;
    std::vector<PrefTab> tabs;
    const auto add = [&](PrefTab tab, bool shown) {
        if (shown)
            tabs.push_back(tab);
    };
    add(PrefTab::Instrument, kept("Instrument"));
    add(PrefTab::Patch, single ? kept("Patch") : choice.programType != 2);
    add(PrefTab::Bank, single ? kept("Bank") : true);
    add(PrefTab::Set, single ? kept("Set") : true);
    add(PrefTab::Library, !single && standalone);
    add(PrefTab::Studio, single ? kept("Studio") : standalone);
    // Environment 3 rules this tab out whatever the ini says.
    add(PrefTab::Midi, (single ? kept("MIDI") : true) && choice.environment != 3);
    add(PrefTab::Tones, single ? kept("Tones") : true);
    add(PrefTab::NameServer, !single && several && standalone);
    add(PrefTab::XmlNameServer, !single && several && standalone);
    add(PrefTab::Plugins, !single && choice.programType == 4 && standalone);
    add(PrefTab::Miscellaneous, single ? kept("Miscellaneous") : standalone);
    return tabs;
}

namespace {

// The sheet's pages, owned for as long as the sheet runs.
struct PrefPages {
    VTPropInstr instrument;
    VTPropPatchEdit patch;
    VTPropBankEdit bank;
    VTPropGroup set;
    VTPropDBase database;
    VTPropLibrary library;
    VTPropDrvList studio;
    VTPropMidi midi;
    VTPropTones tones;
    VTPropNameServer nameServer;
    VTPropXMLNameServer xmlNameServer;
    VTPropVSTPaths vstPaths;
    VTPropPlugins plugins;
    VTPropMisc misc;

    explicit PrefPages(VTBasics* basics)
    {
        // A new page must also be listed in All, or it keeps a services pointer that was never set
        // here.
        for (VTPropPage* page : All())
            page->m_basics = basics;
    }
    std::vector<VTPropPage*> All()
    {
        return {&instrument, &patch, &bank, &set, &database, &library, &studio, &midi, &tones,
                &nameServer, &xmlNameServer, &vstPaths, &plugins, &misc};
    }
    // Returns the address of a member, so this object must stay in place while the sheet uses its
    // pages. A new tab needs a case here, or AddPage would be given null.
    VTPropPage* Of(PrefTab tab)
    {
        switch (tab) {
        case PrefTab::Instrument: return &instrument;
        case PrefTab::Patch: return &patch;
        case PrefTab::Bank: return &bank;
        case PrefTab::Set: return &set;
        case PrefTab::Library: return &library;
        case PrefTab::Studio: return &studio;
        case PrefTab::Midi: return &midi;
        case PrefTab::Tones: return &tones;
        case PrefTab::NameServer: return &nameServer;
        case PrefTab::XmlNameServer: return &xmlNameServer;
        case PrefTab::Plugins: return &plugins;
        case PrefTab::Miscellaneous: return &misc;
        }
        return nullptr;
    }
};

// Runs the sheet listed among the services' open dialogs, and gives parent the focus back.
void RunSheet(CPropertySheet& sheet, CWnd* parent, VTBasics* basics)
{
    basics->AddDlg(&sheet);
    sheet.DoModal();
    // DoModal returns only when the sheet closes. The entry must go before the caller's sheet
    // object is destroyed, or the list would hold a dead pointer.
    basics->RemoveDlg(&sheet);
    if (parent != nullptr && parent->m_hWnd != nullptr) {
        parent->Invalidate(TRUE);
        parent->SetFocus();
    }
}

}  // namespace

void MainSetProperties(CWnd* parent, VTBasics* basics, CWnd* setWnd)
{
    if (basics == nullptr)
        return;
    // Declared first and so destroyed last, after the sheet and the pages.
    DialogResourceScope resources;
    char ini[256] = {};
    basics->MainGetPreferencesIni(ini, sizeof ini);
    CPropertySheet sheet("Preferences", parent, 0);
    PrefPages pages(basics);
    // Set before the sheet runs, because the Instrument page asks this window for the instrument's
    // name while arranging itself.
    pages.instrument.m_setWindow = setWnd;
    PrefTabChoice choice;
    choice.programType = basics->MainProgramType(-1);
    choice.environment = basics->MainEnvironment(-1);
    // ini is captured by reference, which holds because the choice does not outlive this function.
    // A missing key reads as 0 and keeps its tab.
    choice.removal = [&ini](const char* key) {
        return GetPrivateProfileInt("Preference Tabs Remove", key, 0, ini);
    };
    for (PrefTab tab : PreferenceTabsFor(choice))
        sheet.AddPage(pages.Of(tab));
    RunSheet(sheet, parent, basics);
    // The result of the dialog is not consulted, so this also runs after a cancel. Some pages,
    // such as Tones, change settings before the sheet is closed.
    basics->SaveConfig();
}

void MainSetVSTProperties(CWnd* parent, CWnd*, VTBasics* basics)
{
    if (basics == nullptr)
        return;
    DialogResourceScope resources;
    CPropertySheet sheet("VST Preferences", parent, 0);
    VTPropVSTPaths page;
    // There is no PrefPages here to hand out the services, so the page gets them directly; its
    // Arrange uses them without a null check.
    page.m_basics = basics;
    sheet.AddPage(&page);
    RunSheet(sheet, parent, basics);
}
