// The shipped Nautilus set's global editor in the real program under the display: PCG Export
// and Import through the editor's buttons and the file panels, as a user goes. (The wait the
// hub shows while the sample catalogue asks the device is seen over JACK with the device
// emulated: tests/panels/jack.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "controls/VTControl.h"
#include "controls/VTCustomControl.h"
#include "core/DataFile.h"
#include "core/disk/VTDataList.h"
#include "editor/TVTEdit.h"
#include "editor/VTEditDoc.h"
#include "gtk/private/NativeWidgets.h"
#include "hostshim/App.h"
#include "hostshim/FileDialog.h"
#include "hostshim/Gdi.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Wnd.h"
#include "shell/MainFrame.h"
#include "tests/platform/gui/helpers/XUser.h"
#include "tests/shell/gui/helpers/ProgramRun.h"
#include "tests/shell/helpers/ShellTestSupport.h"
#include "tests/support/panels/NautilusSetWalk.h"

namespace {

constexpr WORD kMarkedBank = 9903;
constexpr int kMarkedDump = 5675;
// Every file panel is answered with the one path; its titles are kept.
struct PanelAnswer {
    std::string path;
    std::vector<std::string> titles;
};

// Seven raw bytes at the start of patch 5 of the program bank: the first packed group (its
// high bits byte, then seven low bytes) after the dump's 11-byte head.
BYTE* Marked(VTDataList* bank)
{
    if (bank == nullptr || bank->m_pDataFile->m_bodyLen < 6 * kMarkedDump)
        return nullptr;
    return bank->m_pDataFile->m_pBody + 5 * kMarkedDump + 11;
}

struct PcgSeen {
    bool editorShown = false;
    bool hubLoaded = false;
    bool picturesSaved = true;
    bool exportClicked = false;
    bool exported = false;
    uintmax_t exportSize = 0;
    bool importClicked = false;
    bool imported = false;
    std::vector<BYTE> restored;
    std::vector<std::string> panelTitles;
};

}  // namespace

TEST(NautilusGlobalEditor, ExportsAndImportsAPcgFileThroughItsButtons)
{
    ASSERT_TRUE(HsInitGtk()) << "no display";
    ASSERT_TRUE(std::filesystem::exists(TV_NAUTILUS_SET)) << TV_NAUTILUS_SET;
    tvtest::XUser user;
    ASSERT_TRUE(user.Ready()) << "no XTEST on the display";
    const char* home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    const std::string pcg = std::string(home) + "/Nautilus Export.PCG";
    const std::vector<BYTE> marks = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77};
    tvtest::NautilusBoxes().clear();
    PcgSeen seen;
    const tvtest::ProgramRun run = tvtest::RunProgram([&](CMainFrame& frame) {
        TVTGrp* set = tvtest::OpenSetWithFileOpen(frame, TV_NAUTILUS_SET);
        TVTEdit* editor = tvtest::ShowEditorOf(set, tvtest::kNautilusGlobal);
        seen.editorShown = editor != nullptr;
        VTCustomControl* hub = tvtest::HubOf(editor);
        VTCustomInterface* library = hub != nullptr ? hub->GetCustomInterface() : nullptr;
        seen.hubLoaded = library != nullptr;
        if (library == nullptr)
            return;
        HsSetAlertHook(&tvtest::AnswerNautilusBox, nullptr);
        tvtest::Pump([] { return false; }, 400);
        tvtest::SaveWindowPicture(&frame, "tonevault-nautilus-global", seen.picturesSaved);

        // PCG Export of the set with marked bytes in a program, then the bytes changed and the
        // file imported back.
        BYTE* marked = Marked(tvtest::EntryOf(set, kMarkedBank));
        if (marked == nullptr)
            return;
        marked[0] = 0;
        std::memcpy(marked + 1, marks.data(), marks.size());
        PanelAnswer answer{pcg, {}};
        HsSetFilePanelHook(
            [](const HsFilePanel& panel, void* context) -> const char* {
                auto* a = static_cast<PanelAnswer*>(context);
                a->titles.emplace_back(panel.title != nullptr ? panel.title : "");
                return a->path.c_str();
            },
            &answer);
        seen.exportClicked = tvtest::ClickControl(user, editor, tvtest::kNautilusPcgExport);
        seen.exported = tvtest::Pump([] { return tvtest::BoxShown("Finished writing PCG file"); }, 10000);
        std::error_code error;
        seen.exportSize = std::filesystem::file_size(pcg, error);
        std::memset(marked + 1, 0, marks.size());
        seen.importClicked = tvtest::ClickControl(user, editor, tvtest::kNautilusPcgImport);
        seen.imported = tvtest::Pump([] { return tvtest::BoxShown("Finished loading PCG file"); }, 10000);
        seen.restored.assign(marked + 1, marked + 1 + marks.size());
        HsSetFilePanelHook(nullptr, nullptr);
        seen.panelTitles = answer.titles;
        tvtest::Pump([] { return false; }, 400);
        tvtest::SaveWindowPicture(&frame, "tonevault-nautilus-global-pcg-imported", seen.picturesSaved);
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(seen.editorShown);
    EXPECT_TRUE(seen.hubLoaded);
    EXPECT_TRUE(seen.picturesSaved);
    // Export, then Import with its question answered Yes, each through its file panel.
    EXPECT_TRUE(seen.exportClicked);
    EXPECT_TRUE(seen.exported);
    EXPECT_GT(seen.exportSize, 1000000u);
    EXPECT_TRUE(seen.importClicked);
    EXPECT_TRUE(seen.imported);
    EXPECT_TRUE(tvtest::BoxShown("Loading a PCG file will overwrite"));
    EXPECT_FALSE(tvtest::BoxShown("PCG File Read Error"));
    EXPECT_EQ(seen.panelTitles, (std::vector<std::string>{"Save PCG as", "Select PCG File"}));
    EXPECT_EQ(seen.restored, marks);
}
