// The settings sheet itself: which pages it shows, its title, and its run.
#include "studio/VTSettingsSheet.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "core/DataFile.h"
#include "core/VTBasics.h"

namespace {

constexpr UINT kAskSendObject = 33056;
// Null until a maker is installed, and the sheet then runs without the plug-in page.
SettingsPluginPageMaker g_pluginPageMaker = nullptr;

// A fixed-width text field, terminated.
template <size_t N>
void TextOf(const char (&field)[N], char (&out)[N + 1])
{
    // All N bytes are copied because a field filled to its end has no terminator; out is one byte
    // longer to take it. Shorter text still ends at its own first zero.
    std::memcpy(out, field, N);
    out[N] = 0;
}

}  // namespace

void SetSettingsPluginPageMaker(SettingsPluginPageMaker maker) { g_pluginPageMaker = maker; }

// The order of the pushes is the order of the tabs. With pages 0x13, the patch bay off, program
// type 5 and two devices, the result is Midi, then Device. It can be empty, as for pages 0x02 with
// the patch bay off.
std::vector<SettingsPage> SettingsPagesFor(const SettingsPageChoice& choice)
{
    const unsigned pages = choice.pages & 0xFF;
    // Program type 5 has no studio window, so its driver lists never count.
    const bool drivers = choice.programType != 5;
    std::vector<SettingsPage> shown;
    if (pages & 0x01)
        shown.push_back(SettingsPage::Midi);
    if ((pages & 0x02) && choice.patchBayOn)
        shown.push_back(SettingsPage::PatchBay);
    if (pages & 0x04)
        shown.push_back(SettingsPage::Info);
    if (pages & 0x08)
        shown.push_back(SettingsPage::Properties);
    // No flag bit governs the two driver pages: a list with entries is enough.
    if (drivers && choice.midiDrivers > 0)
        shown.push_back(SettingsPage::CustomizeMidi);
    if (drivers && choice.patchDrivers > 0)
        shown.push_back(SettingsPage::CustomizePch);
    if ((pages & 0x10) && choice.devices >= 2)
        shown.push_back(SettingsPage::Device);
    return shown;
}

CString SettingsTitle(const DataFile* file, int programType)
{
    CString title("Settings");
    const Synth* s = GetSynth(file);
    if (programType == 5 || s == nullptr)
        return title;
    char make[sizeof s->m_make + 1];
    char model[sizeof s->m_model + 1];
    TextOf(s->m_make, make);
    TextOf(s->m_model, model);
    const DFXtra* xtra = GetXtraHead(file);
    // sizeof does not evaluate its operand, so a null xtra is harmless here. The zero fill leaves
    // name empty in that case, so a non-empty name below implies that xtra can be read.
    char name[sizeof xtra->m_instrumentName + 1] = {};
    if (xtra != nullptr)
        TextOf(xtra->m_instrumentName, name);
    char suffix[160];
    // A model name wins, and the instance number is then left out. Without a model, name "Lead"
    // with instance 1 gives " (for Lead (2))", and with instance 0 " (for Lead)". The make stands
    // in for an empty name.
    if (model[0] != 0)
        std::snprintf(suffix, sizeof suffix, " (for %s %s)", name[0] != 0 ? name : make, model);
    else if (name[0] != 0 && xtra->m_instance != 0)
        std::snprintf(suffix, sizeof suffix, " (for %s (%d))", name, xtra->m_instance + 1);
    else
        std::snprintf(suffix, sizeof suffix, " (for %s)", name[0] != 0 ? name : make);
    title += suffix;
    return title;
}

int RunSettingsSheet(VTBasics& self, CWnd* parent, DataFile* file, VTBasics* services,
                     unsigned pages, int patchIndex, CPtrArray* midiDrivers,
                     CPtrArray* patchDrivers)
{
    if ((pages & 0xFF) == 0 || GetSynth(file) == nullptr || services == nullptr)
        return 0;
    // The type of self decides about the driver pages, while the title below goes by the type of
    // services.
    const int programType = self.MainProgramType(-1);
    if (programType == 5) {
        // Cleared before the pages are built, so both the page constructors and the counts below
        // see no lists.
        midiDrivers = nullptr;
        patchDrivers = nullptr;
    }
    CPropertySheet sheet(SettingsTitle(file, services->MainProgramType(-1)), parent);
    // The help button stays off: the sheet and every page keep their help flags cleared.
    VTSettingsMidi midi(services, file);
    VTSettingsPatchBay patchBay(services, file);
    VTSettingsInfo info(services, file);
    VTSettingsProperties properties(services, file);
    VTSettingsCustomizeMidi customizeMidi(services, midiDrivers);
    VTSettingsCustomizePch customizePch(services, patchDrivers);
    VTSettingsDevice device(services, file);
    // A caller with no patch chosen passes -1: the texts of the first patch are shown.
    info.m_patchIndex = patchIndex >= 0 ? patchIndex : 0;
    properties.m_patchIndex = info.m_patchIndex;

    SettingsPageChoice choice;
    choice.pages = pages;
    choice.patchBayOn = services->PatchBayMode(-1) != 0;
    choice.programType = programType;
    choice.midiDrivers = midiDrivers != nullptr ? midiDrivers->GetSize() : 0;
    choice.patchDrivers = patchDrivers != nullptr ? patchDrivers->GetSize() : 0;
    // Read before the dialog opens, so the page must already have gathered its devices when it was
    // constructed.
    choice.devices = device.DeviceCount();
    // The sheet gets addresses of local pages, which therefore have to outlive DoModal.
    for (SettingsPage page : SettingsPagesFor(choice)) {
        switch (page) {
        case SettingsPage::Midi: sheet.AddPage(&midi); break;
        case SettingsPage::PatchBay: sheet.AddPage(&patchBay); break;
        case SettingsPage::Info: sheet.AddPage(&info); break;
        case SettingsPage::Properties: sheet.AddPage(&properties); break;
        case SettingsPage::CustomizeMidi: sheet.AddPage(&customizeMidi); break;
        case SettingsPage::CustomizePch: sheet.AddPage(&customizePch); break;
        case SettingsPage::Device: sheet.AddPage(&device); break;
        }
    }
    // Declared outside the block so that the page lives until the sheet has closed.
    std::unique_ptr<CPropertyPage> pluginPage;
    if (self.MainEnvironment(-1) > 0 && g_pluginPageMaker != nullptr) {
        CWnd* main = services->GetMDIFrame();
        // SendMessage waits for the answer, which is taken as a pointer. Without a main window the
        // maker is still called, with null.
        void* send = main != nullptr ? reinterpret_cast<void*>(main->SendMessage(kAskSendObject, 0, 0)) : nullptr;
        pluginPage.reset(g_pluginPageMaker(services, send));
        if (pluginPage != nullptr)
            sheet.AddPage(pluginPage.get());
    }
    const intptr_t result = sheet.DoModal();
    // Focus returns only to a parent that still has a window after the modal run.
    if (parent != nullptr && parent->m_hWnd != nullptr)
        parent->SetFocus();
    // Only 1 (IDOK) counts as OK; any other result becomes 0.
    return result == 1 ? 1 : 0;
}
