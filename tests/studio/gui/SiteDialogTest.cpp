// The module download dialog under a display over a real HTTPS site on 127.0.0.1: the site's
// listed modules, OK only with a choice, and the choice taken; a picture is left in the test
// output.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "TempHome.h"
#include "gtk/private/NativeWidgets.h"
#include "hostshim/App.h"
#include "hostshim/Controls.h"
#include "hostshim/Https.h"
#include "net/HttpsServer.h"
#include "studio/StudioWindow.h"
#include "tests/midi/gui/helpers/DialogAnswer.h"
#include "tests/platform/gui/helpers/GdkInput.h"
#include "tests/studio/helpers/StudioTestSupport.h"

namespace {

class SiteDialog : public studiotest::StudioTest {
protected:
    // The module list must exist before the server starts on its folder, and the test authority is
    // set last so that the HTTPS client accepts this server's certificate.
    void SetUp() override
    {
        ASSERT_TRUE(HsInitGtk()) << "no display";
        StudioTest::SetUp();
        const std::string served = tvtest::MakeTempDir("site");
        std::filesystem::create_directories(served + "/Modules");
        const std::string digest(64, 'c');
        // The names are out of order and in mixed case, so the expected rows show sorting that
        // ignores case. SynthPanel is listed by the site but must not be offered.
        tvtest::WriteFileBytes(served + "/Modules/Modules.txt",
                               "Zeta Synth.klz " + digest + "\nalpha-drums.klz " + digest +
                                   "\nBeta_Keys.klz " + digest + "\nSynthPanel.klz " + digest +
                                   "\n");
        std::string error;
        ASSERT_TRUE(m_server.Start(served, &error)) << error;
        HsHttpsSetTestAuthority(tvtest::HttpsServer::AuthorityFile().c_str());
    }
    void TearDown() override
    {
        // The authority is a process-wide setting and would otherwise carry over into later tests.
        HsHttpsSetTestAuthority(nullptr);
        StudioTest::TearDown();
    }
    tvtest::HttpsServer m_server;
};

TEST_F(SiteDialog, ListsTheSiteAndTakesTheChosenModules)
{
    std::vector<std::string> rows;
    // Each flag starts as the opposite of its expected value, so an action that never runs can't
    // pass.
    bool okAtStart = true, okWithChoice = false, addShown = false;
    tvtest::DialogAnswer answer(16008, [&](CDialog& shown) {
        // The cast isn't checked at run time; it rests on resource 16008 being this dialog.
        auto& dialog = static_cast<InstallFromWebDlg&>(shown);
        okAtStart = dialog.GetDlgItem(IDOK)->IsWindowEnabled() != 0;
        for (int row = 0; row < dialog.list.GetCount(); ++row) {
            CString text;
            dialog.list.GetText(row, text);
            rows.push_back(static_cast<const char*>(text));
        }
        // Rows 0 and 2 leave a gap, so the chosen files must be matched by row: alpha-drums and
        // Zeta Synth, without Beta_Keys.
        dialog.list.SetSel(0, true);
        dialog.list.SetSel(2, true);
        // The low word is the list's control number and the high word the notification. It is sent
        // by hand after SetSel so that the dialog looks at its OK button again.
        dialog.SendMessage(WM_COMMAND, static_cast<WPARAM>(16011 | LBN_SELCHANGE << 16), 0);
        okWithChoice = dialog.GetDlgItem(IDOK)->IsWindowEnabled() != 0;
        addShown = dialog.addBox.GetCheck() != 0;
        tvtest::SavePicture(HsNativeOf(dialog.m_pWindow)->window, "studio-install-from-web");
        dialog.SendMessage(WM_COMMAND, IDOK, 0);
    });
    InstallFromWebDlg dialog(16008, nullptr);
    dialog.basics = &m_basics;
    dialog.current = {m_server.Base().substr(8), "Modules", "", ""};
    dialog.altSite = "modules.example.org";
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_FALSE(okAtStart);
    EXPECT_TRUE(okWithChoice);
    EXPECT_TRUE(addShown);
    EXPECT_EQ(rows, (std::vector<std::string>{"alpha-drums", "Beta_Keys", "Zeta Synth"}));
    // Fatal on a wrong count, because the next lines index the first two entries.
    ASSERT_EQ(dialog.chosen.size(), 2u);
    EXPECT_EQ(dialog.chosen[0].file, "alpha-drums.klz");
    EXPECT_EQ(dialog.chosen[1].file, "Zeta Synth.klz");
    EXPECT_EQ(dialog.altSite, CString("modules.example.org"));
}

}  // namespace
