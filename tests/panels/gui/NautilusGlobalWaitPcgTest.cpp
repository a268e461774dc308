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
constexpr int kPcgImport = 2100;
constexpr int kPcgExport = 2101;

// The boxes the run shows: the import's question is answered Yes, other questions (the missing
// MIDI ports at start) No, notices OK; each is kept as "caption / text".
std::vector<std::string>& Boxes()
{
    static std::vector<std::string> boxes;
    return boxes;
}

int AnswerBox(const HsAlert& alert, void*)
{
    const std::string caption = alert.caption != nullptr ? alert.caption : "";
    const std::string text = alert.text != nullptr ? alert.text : "";
    Boxes().push_back(caption + " / " + text);
    if (alert.buttonCount == 2)
        return (caption + text).find("Loading a PCG file") != std::string::npos ? 0 : 1;
    return 0;
}

bool Shown(const std::string& part)
{
    for (const std::string& box : Boxes())
        if (box.find(part) != std::string::npos)
            return true;
    return false;
}

// Every file panel is answered with the one path; its titles are kept.
struct PanelAnswer {
    std::string path;
    std::vector<std::string> titles;
};

void Picture(CWnd* window, const char* name, bool& saved)
{
    const char* folder = std::getenv("TV_TEST_OUTPUT");
    const std::string path = std::string(folder != nullptr ? folder : "/tmp") + "/" + name + ".png";
    saved = HsSaveWindowPng(window, path.c_str()) != 0 && saved;
}

// A click in the middle of an editor's control, through the display as a user's. A control
// outside the window (a smaller window than the panel: the screen's, or the main window before
// it took its full size) is scrolled into view first, as a user would drag the scroll bars.
bool ClickControl(tvtest::XUser& user, TVTEdit* editor, int id)
{
    VTControl* control = tvtest::ControlOf(editor, id);
    GtkWidget* panel = editor != nullptr ? HsWidgetOf(editor->m_hWnd) : nullptr;
    if (control == nullptr || panel == nullptr)
        return false;
    CRect client;
    editor->GetClientRect(&client);
    const auto into_view = [](int centre, int at, int size, int most) {
        return centre - at >= 0 && centre - at < size ? at : std::clamp(centre - size / 2, 0, std::max(most, 0));
    };
    const int x = into_view(control->m_left + control->m_width / 2, editor->m_scrollX, client.Width(),
                            editor->m_scrollMaxX);
    const int y = into_view(control->m_top + control->m_height / 2, editor->m_scrollY, client.Height(),
                            editor->m_scrollMaxY);
    if (x != editor->m_scrollX)
        editor->OnHScroll(SB_THUMBPOSITION, static_cast<UINT>(x), nullptr);
    if (y != editor->m_scrollY)
        editor->OnVScroll(SB_THUMBPOSITION, static_cast<UINT>(y), nullptr);
    tvtest::Pump([] { return false; }, 300);
    user.MoveTo(panel, control->m_left - editor->m_scrollX + control->m_width / 2,
                control->m_top - editor->m_scrollY + control->m_height / 2);
    user.Press();
    user.Release();
    return true;
}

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
    Boxes().clear();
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
        HsSetAlertHook(&AnswerBox, nullptr);
        tvtest::Pump([] { return false; }, 400);
        Picture(&frame, "tonevault-nautilus-global", seen.picturesSaved);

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
        seen.exportClicked = ClickControl(user, editor, kPcgExport);
        seen.exported = tvtest::Pump([] { return Shown("Finished writing PCG file"); }, 10000);
        std::error_code error;
        seen.exportSize = std::filesystem::file_size(pcg, error);
        std::memset(marked + 1, 0, marks.size());
        seen.importClicked = ClickControl(user, editor, kPcgImport);
        seen.imported = tvtest::Pump([] { return Shown("Finished loading PCG file"); }, 10000);
        seen.restored.assign(marked + 1, marked + 1 + marks.size());
        HsSetFilePanelHook(nullptr, nullptr);
        seen.panelTitles = answer.titles;
        tvtest::Pump([] { return false; }, 400);
        Picture(&frame, "tonevault-nautilus-global-pcg-imported", seen.picturesSaved);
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
    EXPECT_TRUE(Shown("Loading a PCG file will overwrite"));
    EXPECT_FALSE(Shown("PCG File Read Error"));
    EXPECT_EQ(seen.panelTitles, (std::vector<std::string>{"Save PCG as", "Select PCG File"}));
    EXPECT_EQ(seen.restored, marks);
}
