// The small windows that stand over the running program's main window, used as a user uses
// them: the About picture from its menu item and the controller report of the demo editor's
// Patch menu are transient for the main window (a window manager keeps them above it when the
// user clicks there), close with Escape (the About picture with Enter too), and the report's
// text keeps off its field's edge.
#include <gtest/gtest.h>

#include <string>

#include "core/disk/VTDataList.h"
#include "editor/TVTEdit.h"
#include "editor/VTEditDoc.h"
#include "gtk/private/NativeWidgets.h"
#include "gtk/private/WrapGtk.h"
#include "hostshim/App.h"
#include "shell/MainFrame.h"
#include "shell/SplashWindow.h"
#include "shell/VTTips.h"
#include "shell/VTTipsFrame.h"
#include "tests/platform/gui/helpers/GdkInput.h"
#include "tests/platform/gui/helpers/XUser.h"
#include "tests/shell/gui/helpers/DemoSetRows.h"
#include "tests/shell/gui/helpers/ProgramRun.h"

namespace {

constexpr UINT kShowControllerReport = 33600;

GtkWindow* GtkWindowOf(CWnd* window)
{
    HsNativeWindow* native = window != nullptr && window->m_pWindow != nullptr ? HsNativeOf(window->m_pWindow) : nullptr;
    return native != nullptr ? GTK_WINDOW(native->window) : nullptr;
}

// The newest window the program made of that class, or null.
template <typename Window>
Window* NewestOf()
{
    for (CWnd* w = CWnd::getLastCreatedCWnd(); w != nullptr; w = w->GetParent())
        if (auto* found = dynamic_cast<Window*>(w))
            return found;
    return nullptr;
}

struct AboutSeen {
    bool shown = false;
    bool overMain = false;
    bool closed = false;
};

}  // namespace

TEST(StandingWindows, TheAboutPictureStandsOverTheMainWindowAndEscapeOrEnterClosesIt)
{
    ASSERT_TRUE(HsInitGtk()) << "no display";
    tvtest::XUser user;
    ASSERT_TRUE(user.Ready()) << "no XTEST on the display";
    const struct {
        const char* name;
        unsigned keyval;
    } cases[] = {{"Escape", GDK_KEY_Escape}, {"Return", GDK_KEY_Return}, {"keypad Enter", GDK_KEY_KP_Enter}};
    AboutSeen seen[std::size(cases)];
    const tvtest::ProgramRun run = tvtest::RunProgram([&](CMainFrame& frame) {
        GtkWindow* main = GtkWindowOf(&frame);
        // The item's text is "About Tonevault", made "About Tonevault..." when its menu opens.
        GtkWidget* bar = HsNativeOf(frame.m_pWindow)->menuBar;
        GtkWidget* item = tvtest::FindMenuItem(bar, "About Tonevault");
        if (item == nullptr)
            item = tvtest::FindMenuItem(bar, "About Tonevault...");
        ASSERT_NE(item, nullptr);
        for (size_t i = 0; i < std::size(cases); ++i) {
            gtk_menu_item_activate(GTK_MENU_ITEM(item));
            auto* about = NewestOf<CSplashWindow>();
            seen[i].shown = about != nullptr && about->m_pictureView != nullptr;
            if (!seen[i].shown)
                continue;
            GtkWindow* shown = GtkWindowOf(about);
            seen[i].overMain = shown != nullptr && gtk_window_get_transient_for(shown) == main;
            if (i == 0)
                tvtest::SavePicture(GTK_WIDGET(shown), "tonevault-about-over-main");
            GtkWidget* picture = HsWidgetOf(about->m_pictureView->m_hWnd);
            tvtest::Wait([&] { return gtk_window_is_active(shown) != FALSE; }, 2000);
            user.MoveTo(picture, 20, 20);
            HWND view = about->m_hWnd;
            user.Key(cases[i].keyval);
            seen[i].closed = tvtest::Wait([&] { return !HsViewIsLive(view); }, 2000);
        }
    });
    EXPECT_EQ(run.status, 0);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_TRUE(seen[i].shown);
        EXPECT_TRUE(seen[i].overMain) << "transient for the main window";
        EXPECT_TRUE(seen[i].closed);
    }
}

TEST(StandingWindows, TheControllerReportStaysOverTheMainWindowKeepsAMarginAndEscapeClosesIt)
{
    ASSERT_TRUE(HsInitGtk()) << "no display";
    tvtest::XUser user;
    ASSERT_TRUE(user.Ready()) << "no XTEST on the display";
    struct {
        bool framed = false;
        std::string title;
        bool overMain = false;
        int leftMargin = -1;
        bool closed = false;
    } seen;
    const tvtest::ProgramRun run = tvtest::RunProgram([&](CMainFrame& frame) {
        TVTGrp* set = tvtest::SetWindowOf(frame);
        VTDataList* program = set != nullptr ? tvtest::EntryOf(set, tvtest::kDemoProgram) : nullptr;
        tvtest::Wait([&] { return program != nullptr && dynamic_cast<TVTEdit*>(program->m_pEditorWnd) != nullptr; });
        auto* editor = program != nullptr ? dynamic_cast<TVTEdit*>(program->m_pEditorWnd) : nullptr;
        ASSERT_NE(editor, nullptr);
        // A program never received would ask what to do at the first click, as it should.
        if (DFXtra* xtra = GetXtraHead(editor->m_pDoc->GetDataFile()))
            xtra->m_notDefined = 0;
        editor->SendMessage(WM_COMMAND, kShowControllerReport, 0);
        auto* tips = NewestOf<VTTipsFrame>();
        seen.framed = tips != nullptr && tips->m_hosted != nullptr;
        if (!seen.framed)
            return;
        GtkWindow* shown = GtkWindowOf(tips);
        GtkWindow* main = GtkWindowOf(&frame);
        seen.title = gtk_window_get_title(shown);
        seen.overMain = gtk_window_get_transient_for(shown) == main;
        auto* report = dynamic_cast<TVTTips*>(tips->m_hosted);
        GtkWidget* field = report != nullptr && report->m_edit != nullptr ? HsWidgetOf(report->m_edit->m_hWnd) : nullptr;
        ASSERT_TRUE(field != nullptr && GTK_IS_SCROLLED_WINDOW(field));
        GtkWidget* text = gtk_bin_get_child(GTK_BIN(field));
        ASSERT_TRUE(GTK_IS_TEXT_VIEW(text));
        seen.leftMargin = gtk_text_view_get_left_margin(GTK_TEXT_VIEW(text));
        tvtest::Wait([&] { return gtk_widget_get_mapped(text) != FALSE; });
        tvtest::SavePicture(GTK_WIDGET(shown), "tonevault-controller-report");

        // Escape typed into the report's text closes it.
        user.MoveTo(text, 40, 40);
        user.Press();
        user.Release();
        user.Key(GDK_KEY_Escape);
        seen.closed = tvtest::Wait([&] { return !CWndListVerify(tips); }, 3000);
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(seen.framed);
    // The tips window keeps the title its frame is given.
    EXPECT_EQ(seen.title, "VT Fast Tips");
    EXPECT_TRUE(seen.overMain) << "transient for the main window";
    EXPECT_GT(seen.leftMargin, 0);
    EXPECT_TRUE(seen.closed) << "Escape left the report open";
}
