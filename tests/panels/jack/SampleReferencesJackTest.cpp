// The sample reference file in the running program, with the device emulated over the test
// command's JACK server, under a display, as a new user makes it: the shipped set opened with
// File > Open, its global editor shown (the catalogue's pass runs), a program the device dumps
// landing in its bank, then a click on the global editor's "Sample References" button: the box
// names the file, which lists the device's samples with the program's references.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "controls/VTControl.h"
#include "controls/VTCustomControl.h"
#include "editor/TVTEdit.h"
#include "editor/VTEditDoc.h"
#include "gtk/private/NativeWidgets.h"
#include "hostshim/App.h"
#include "hostshim/MsgBox.h"
#include "midi/InstrumentEmulator.h"
#include "midi/JackSession.h"
#include "midi/NautilusDevice.h"
#include "panels/widgets/PanelSampleLists/PanelSampleLists.h"
#include "sets/VTGrpDoc.h"
#include "shell/MainFrame.h"
#include "tests/platform/gui/helpers/GdkInput.h"
#include "tests/shell/gui/helpers/ProgramRun.h"
#include "tests/shell/helpers/ShellTestSupport.h"
#include "tests/shell/midi/gui/EmulatorPorts.h"
#include "tests/support/panels/NautilusSetWalk.h"
#include "tests/support/panels/SampleCatalogue.h"
#include "tests/support/panels/SampleUses.h"
#include "tests/support/panels/ScreenBox.h"

namespace {

using tvtest::Bytes;

constexpr int kCatalogueControl = 8;
constexpr int kSampleReferences = 2102;
constexpr WORD kProgramBank = 9903;

// An EXi program: STR-1 in its first slot (EXs 1's mono sample 5), MOD-7 in its second (the
// ROM's stereo sample 8).
Bytes EngineProgram()
{
    Bytes object(4954, 0);
    const std::string name = "Engines, Two";
    std::copy(name.begin(), name.end(), object.begin());
    object[2558] = 3;
    object[2851] = 4;
    object[3903] = 7;
    auto stereoRom = tvtest::FactoryUuidOf(0);
    stereoRom[15] |= 1;
    const std::array<uint8_t, 16> none = {};
    tvtest::PutPcmBlock(object, 3443, 0x1, {tvtest::FactoryUuidOf(4), none, none, none}, {5, 0, 0, 0});
    tvtest::PutPcmBlock(object, 4421, 0x2, {none, stereoRom, none, none}, {0, 8, 0, 0});
    return object;
}

// A click in the middle of the editor's control, as the window system delivers it.
bool ClickControl(TVTEdit* editor, int id)
{
    VTControl* control = tvtest::ControlOf(editor, id);
    GtkWidget* panel = editor != nullptr ? HsWidgetOf(editor->m_hWnd) : nullptr;
    GdkWindow* window = panel != nullptr ? gtk_widget_get_window(panel) : nullptr;
    if (control == nullptr || window == nullptr)
        return false;
    const double x = control->m_left - editor->m_scrollX + control->m_width / 2;
    const double y = control->m_top - editor->m_scrollY + control->m_height / 2;
    const guint32 time = static_cast<guint32>(g_get_monotonic_time() / 1000);
    tvtest::Button(window, GDK_BUTTON_PRESS, x, y, time);
    tvtest::Button(window, GDK_BUTTON_RELEASE, x, y, time + 10, GDK_BUTTON1_MASK);
    return true;
}

struct Seen {
    bool opened = false;
    bool complete = false;
    bool stored = false;
    bool clicked = false;
    tvtest::ScreenBox box{"tonevault-nautilus-sample-references-box"};
    std::string model;
    size_t samples = 0;
};

}  // namespace

TEST(NautilusSampleReferencesOverJack, TheButtonWritesTheDevicesSamplesWithTheSetsReferences)
{
    ASSERT_TRUE(HsInitGtk()) << "no display";
    tvtest::JackSession session;
    ASSERT_EQ(session.Open("tvsamplerefs"), "");
    auto device = std::make_shared<tvtest::NautilusDevice>(0);
    device->samples = tvtest::DemoSamples(5, 2);
    tvtest::Attach(session.Emulator(), device);
    tvtest::ConfigureShellPaths();
    tvtest::UseEmulatorPorts(session);
    Seen seen;
    const tvtest::ProgramRun run = tvtest::RunProgram([&](CMainFrame& frame) {
        tvtest::WaitForSetReceive(tvtest::SetWindowOf(frame), false);
        TVTGrp* set = tvtest::OpenSetWithFileOpen(frame, TV_NAUTILUS_SET);
        VTDataList* global = tvtest::EntryOf(set, tvtest::kNautilusGlobal);
        const Synth* synth = global != nullptr ? global->m_pDataFile->m_pShdr : nullptr;
        if (synth == nullptr)
            return;
        // The instrument answered its auto-sense, on the ports and channel the set has.
        set->doc->SendMessage(33093, synth->m_channel | synth->m_auditionChannel << 16,
                              synth->m_portIn | synth->m_portOut << 16);
        TVTEdit* editor = tvtest::ShowEditorOf(set, tvtest::kNautilusGlobal);
        auto* control = dynamic_cast<VTCustomControl*>(tvtest::ControlOf(editor, kCatalogueControl));
        auto* lists = control != nullptr ? static_cast<PanelSampleLists*>(control->GetCustomInterface()) : nullptr;
        seen.opened = lists != nullptr;
        if (!seen.opened)
            return;
        seen.complete = tvtest::Pump([&] { return lists->Fn(25, 0, 0, 0, 0) == 1; }, 60000);
        for (const auto& banks : lists->GetSampleInfo()->m_banks)
            for (const auto& bank : banks)
                seen.samples += static_cast<size_t>(bank->Count());
        // The device dumps program 3 of bank A on its own.
        session.Emulator().Send(device->ObjectDump(0, 0, 3, EngineProgram()));
        seen.stored = tvtest::Pump([&] { return set->doc->SendMessage(33202, kProgramBank, 3 * 65536 + 2851) == 4; },
                                   10000);
        VTDataList* bank = tvtest::EntryOf(set, kProgramBank);
        if (bank != nullptr)
            seen.model = std::string(bank->m_pDataFile->m_pShdr->m_model,
                                     strnlen(bank->m_pDataFile->m_pShdr->m_model, sizeof bank->m_pDataFile->m_pShdr->m_model));
        tvtest::Pump([] { return false; }, 300);
        if (GtkWidget* panel = HsWidgetOf(editor->m_hWnd))
            tvtest::SavePicture(gtk_widget_get_toplevel(panel), "tonevault-nautilus-sample-references-button");
        // The box shows on the screen, as a user sees it.
        tvtest::ShowOnScreen(seen.box, [&] { seen.clicked = ClickControl(editor, kSampleReferences); }, 10000);
    });
    EXPECT_EQ(run.status, 0);
    ASSERT_TRUE(seen.opened);
    EXPECT_TRUE(seen.complete);
    EXPECT_TRUE(seen.stored);
    EXPECT_TRUE(seen.clicked);
    ASSERT_TRUE(seen.box.pictured);
    const std::string prefix = "The sample references have been created in\n\n";
    const size_t at = seen.box.text.find(prefix);
    ASSERT_NE(at, std::string::npos) << seen.box.text;
    const std::string path = seen.box.text.substr(at + prefix.size());
    EXPECT_NE(seen.box.text.find("Korg Kronos v2 Sample Reference"), std::string::npos) << seen.box.text;
    EXPECT_EQ(path.substr(path.size() - std::string("/Korg Nautilus/SampleInfo.csv").size()),
              "/Korg Nautilus/SampleInfo.csv");
    std::ifstream in(path);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    ASSERT_FALSE(text.empty()) << path;
    EXPECT_EQ(text.substr(0, text.find('\n')), "Sample Bank,Sample Name,Sample Number,Loaded,Referenced by");
    EXPECT_EQ(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')), seen.samples + 1);
    const std::string reference = seen.model + " : (003) Engines_ Two";
    EXPECT_NE(text.find("\nEXs1 Concert Grand mono,Grand 1,5,," + reference + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nROM Samples stereo,Strings 2,8,Loaded," + reference + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nVintage Keys mono,Tine 4,14,Loaded,\n"), std::string::npos) << text;
    session.Close();
}
