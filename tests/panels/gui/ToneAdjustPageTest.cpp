// The EXi program editor's Tone Adjust page as a new user reaches it in the running program under
// the display: File > Open of the shipped set, its program mode picked, STR-1 and MOD-7 picked as
// the two engines, then the bar's "Home" and "Tone Adjust" tabs clicked; a slot's assign pop-up
// is opened with a click on its arrow. Pictures of the page and of the open pop-up are left for people.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "controls/VTCharStrControl.h"
#include "controls/VTControl.h"
#include "controls/VTEditCharStrSelect.h"
#include "controls/VTCustomControl.h"
#include "core/disk/VTDataList.h"
#include "editor/TVTEdit.h"
#include "editor/VTEditDoc.h"
#include "hostshim/App.h"
#include "hostshim/Wnd.h"
#include "shell/MainFrame.h"
#include "tests/platform/gui/helpers/GdkInput.h"
#include "tests/midi/gui/helpers/DialogAnswer.h"
#include "tests/platform/gui/helpers/XUser.h"
#include "tests/shell/gui/helpers/ProgramRun.h"
#include "tests/shell/helpers/ShellTestSupport.h"
#include "tests/support/panels/EditorObject.h"
#include "tests/support/panels/NautilusSetWalk.h"

namespace tone_adjust_gui {

constexpr WORD kProgram = 9902;
constexpr int kBar = 1294;
constexpr UINT kValueMenu = 16000;

void Pick(TVTEdit* editor, VTControl* list, int value)
{
    editor->m_pDoc->Callback()->SetCurrentGadget(list);
    editor->SendMessage(WM_COMMAND, kValueMenu + static_cast<UINT>(value), 0);
    tvtest::Pump([] { return false; }, 300);
}

void ClickIn(tvtest::XUser& user, TVTEdit* editor, VTControl* control, int x, int y)
{
    user.MoveTo(HsWidgetOf(editor->m_hWnd), control->m_left - editor->m_scrollX + x,
                control->m_top - editor->m_scrollY + y);
    user.Press();
    user.Release();
    tvtest::Pump([] { return false; }, 300);
}

// The whole screen, the open pop-up menu with it.
bool SaveScreen(const char* name)
{
    const char* folder = std::getenv("TV_TEST_OUTPUT");
    GdkWindow* root = gdk_get_default_root_window();
    GdkPixbuf* picture = gdk_pixbuf_get_from_window(root, 0, 0, gdk_window_get_width(root), gdk_window_get_height(root));
    if (picture == nullptr)
        return false;
    const std::string path = std::string(folder != nullptr ? folder : "/tmp") + "/" + name + ".png";
    const bool saved = gdk_pixbuf_save(picture, path.c_str(), "png", nullptr, nullptr) != FALSE;
    g_object_unref(picture);
    return saved;
}

struct Seen {
    bool editorShown = false;
    int page = -1;
    bool layerShown = false;
    int options = 0;
    std::string firstSlot;
    bool valuesHidden = false;
    bool pagePicture = false;
    bool pickerShown = false;
    int pickerRows = 0;
    bool pickerPicture = false;
};

}  // namespace tone_adjust_gui

TEST(ToneAdjustPage, ReachedFromTheBarWithTwoEngines)
{
    namespace t = tone_adjust_gui;
    ASSERT_TRUE(HsInitGtk()) << "no display";
    tvtest::XUser user;
    ASSERT_TRUE(user.Ready()) << "no XTEST on the display";
    tvtest::ConfigureShellPaths();
    t::Seen seen;
    const tvtest::ProgramRun run = tvtest::RunProgram([&](CMainFrame& frame) {
        TVTGrp* set = tvtest::OpenSetWithFileOpen(frame, TV_NAUTILUS_SET);
        VTDataList* program = tvtest::EntryOf(set, t::kProgram);
        if (program == nullptr)
            return;
        // An EXi program whose first slots adjust the filter cutoff and STR-1's pluck type.
        tvtest::SetEditorObjectByte(program->m_pDataFile, 2552, 3);
        tvtest::SetEditorObjectByte(program->m_pDataFile, 2580, 1);
        tvtest::SetEditorObjectByte(program->m_pDataFile, 2581, 20);
        tvtest::SetEditorObjectByte(program->m_pDataFile, 2582, 48);
        TVTEdit* global = tvtest::ShowEditorOf(set, tvtest::kNautilusGlobal);
        if (global == nullptr)
            return;
        if (VTControl* mode = tvtest::ControlOf(global, 12))
            t::Pick(global, mode, 2);
        auto shown = [&] { return program->m_pEditorWnd != nullptr && program->m_pEditorWnd->IsWindowVisible() != FALSE; };
        tvtest::Pump(shown, 10000);
        auto* editor = shown() ? dynamic_cast<TVTEdit*>(program->m_pEditorWnd) : nullptr;
        seen.editorShown = editor != nullptr;
        VTControl* first = tvtest::ControlOf(editor, 40570);
        VTControl* second = tvtest::ControlOf(editor, 40638);
        auto* bar = dynamic_cast<VTCustomControl*>(tvtest::ControlOf(global, t::kBar));
        if (first == nullptr || second == nullptr || bar == nullptr)
            return;
        t::Pick(editor, first, 3);
        t::Pick(editor, second, 6);
        tvtest::Pump([] { return false; }, 600);
        // "Home" below, then "Tone Adjust", the last of its row above, half a tab to the right.
        const int tab = bar->m_width / 10;
        t::ClickIn(user, global, bar, tab / 2, 50);
        t::ClickIn(user, global, bar, 8 * tab + tab / 2 + tab / 2, 16);
        seen.page = static_cast<int>(editor->m_pDoc->SendMessage(33166, 20, 0));
        seen.layerShown = editor->m_pDoc->GetLayerState(7) != 0;
        auto* slot = static_cast<VTCharStrControl*>(tvtest::ControlOf(editor, 40192));
        auto* third = static_cast<VTCharStrControl*>(tvtest::ControlOf(editor, 40196));
        if (slot == nullptr || third == nullptr)
            return;
        seen.options = third->m_numStrings;
        char text[256] = "";
        slot->GetString(text, sizeof text);
        seen.firstSlot = text;
        VTControl* value = tvtest::ControlOf(editor, 41016);
        seen.valuesHidden = value != nullptr && value->GetHide() != 0;
        tvtest::Pump([] { return false; }, 600);
        seen.pagePicture = t::SaveScreen("tonevault-tone-adjust-page");
        // The third slot's pop-up opened with a click on its arrow: a list this long comes as
        // the picker, looked at and closed from its own loop.
        tvtest::DialogAnswer answer(31, [&](CDialog& shown) {
            auto& picker = static_cast<VTEditCharStrSelect&>(shown);
            seen.pickerShown = true;
            seen.pickerRows = picker.m_list.GetCount();
            tvtest::Pump([] { return false; }, 600);
            seen.pickerPicture = t::SaveScreen("tonevault-tone-adjust-pop-up");
            picker.SendMessage(WM_COMMAND, IDCANCEL, 0);
        });
        t::ClickIn(user, editor, third, third->m_width - 6, third->m_height / 2);
        tvtest::Pump([&] { return answer.Answered(); }, 5000);
        tvtest::Pump([] { return false; }, 300);
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(seen.editorShown);
    EXPECT_EQ(seen.page, 61);
    EXPECT_TRUE(seen.layerShown);
    // The common parameters and both engines' own, less the two the other slots use.
    EXPECT_EQ(seen.options, 37 + 80 + 76 - 2);
    EXPECT_EQ(seen.firstSlot, "Filter Cutoff");
    // Inside a set the value controls stay hidden.
    EXPECT_TRUE(seen.valuesHidden);
    EXPECT_TRUE(seen.pagePicture);
    EXPECT_TRUE(seen.pickerShown);
    EXPECT_EQ(seen.pickerRows, seen.options);
    EXPECT_TRUE(seen.pickerPicture);
}
