// In the running program: a right-click on the main frame offers the desktop files of the data
// folder, and an instrument's request for a file panel puts one in the collection window.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "TempHome.h"
#include "core/VTBasics.h"
#include "gtk/private/WrapGtk.h"
#include "hostshim/Arrays.h"
#include "hostshim/CString.h"
#include "hostshim/Messages.h"
#include "shell/MainFrame.h"
#include "shell/ShellMessages.h"
#include "shell/VTFileLocal.h"
#include "tests/platform/gui/helpers/GdkInput.h"
#include "tests/shell/gui/helpers/ProgramRun.h"

namespace {

// What the shown pop-up menu held; the menu is then closed.
struct MenuSeen {
    bool fired = false;
    std::vector<std::string> labels;
};

gboolean ReadAndCloseMenu(gpointer data)
{
    auto* seen = static_cast<MenuSeen*>(data);
    GtkWidget* window = nullptr;
    GtkWidget* menu = tvtest::ShownPopupMenu(&window);
    if (menu == nullptr)
        return G_SOURCE_CONTINUE;
    seen->fired = true;
    seen->labels = tvtest::MenuLabels(menu);
    tvtest::SavePicture(window, "tonevault-desktop-menu");
    gtk_menu_shell_cancel(GTK_MENU_SHELL(menu));
    return G_SOURCE_REMOVE;
}

}  // namespace

TEST(DesktopMenu, ARightClickOnTheMainFrameOffersTheDesktopFiles)
{
    ASSERT_TRUE(HsInitGtk()) << "no display";
    MenuSeen empty, one;
    bool panelInCollection = false;
    int panelRows = -1;
    const tvtest::ProgramRun run = tvtest::RunProgram([&](CMainFrame& frame) {
        char folder[256] = {};
        frame.m_basics->MainGetDataPath(folder, sizeof folder);
        const std::string data = folder;
        // None yet: the menu opens with nothing in it, or not at all.
        guint timer = g_timeout_add(300, ReadAndCloseMenu, &empty);
        frame.SendMessage(WM_RBUTTONDOWN, 0, 0);
        if (!empty.fired)
            g_source_remove(timer);
        tvtest::WriteFileBytes(data + "/Evening.klw", "desk");
        timer = g_timeout_add(300, ReadAndCloseMenu, &one);
        frame.SendMessage(WM_RBUTTONDOWN, 0, 0);
        if (!one.fired)
            g_source_remove(timer);
        std::remove((data + "/Evening.klw").c_str());

        // An instrument asks for a file panel: it appears inside the collection window.
        CString name = "Synth Files";
        CStringArray extensions;
        extensions.Add("syx");
        FileViewParameters parameters{&name, &extensions};
        frame.m_client.SendMessage(WM_CLIENT_LOCALVIEW, 0, reinterpret_cast<LPARAM>(&parameters));
        VTFileLocal* panel = frame.m_client.m_localPanel;
        panelInCollection = panel != nullptr && panel->GetParent() == frame.m_client.DBaseWindow();
        panelRows = panel != nullptr ? panel->m_list.GetCount() : -1;
        frame.m_client.SendMessage(WM_CLIENT_LOCALVIEW, 0, reinterpret_cast<LPARAM>(&parameters));
        panelInCollection = panelInCollection && frame.m_client.m_localPanel == panel &&
                            panel->m_views.size() == 1;
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(empty.labels.empty());
    ASSERT_TRUE(one.fired);
    EXPECT_EQ(one.labels, std::vector<std::string>{"Evening"});
    EXPECT_TRUE(panelInCollection);
    EXPECT_EQ(panelRows, 0);
}
