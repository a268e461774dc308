// The window shown while an editor's template loads: the single-instrument program's picture
// when its resource folder has one, else the instrument's name on grey; closed once loaded.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "EditorHarness.h"
#include "TempHome.h"
#include "core/DataFile.h"
#include "core/KLFileBitmap.h"
#include "editor/VTLoadingWnd.h"
#include "gtk/private/NativeWidgets.h"
#include "hostshim/App.h"
#include "hostshim/FreeFunctions.h"
#include "tests/platform/gui/helpers/GdkInput.h"
#include "tests/platform/helpers/TestWnd.h"

namespace {

// Services whose resource folder the test chooses.
class ResourceBasics : public tvtest::EditorBasics {
public:
    int MainGetResourcePath(char* buffer, int size) override
    {
        // snprintf returns the length of the whole text, so an empty folder reports failure and a
        // non-empty one reports 1.
        return std::snprintf(buffer, static_cast<size_t>(size), "%s", folder.c_str()) > 0;
    }
    std::string folder;
};

class LoadingWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(HsInitGtk()) << "no display";
        // The program type outlives the services object it is set through: one temporary reads it
        // here and another writes it back in TearDown. It has to be read before a test changes it.
        m_programType = VTBasics(nullptr).MainProgramType(-1);
        basics.folder = tvtest::MakeTempDir("loading");
        SetDefn(data.synth(), "Test.klt");
        std::snprintf(data.synth()->m_model, sizeof data.synth()->m_model, "Model X");
    }
    void TearDown() override { VTBasics(nullptr).MainProgramType(m_programType); }

    ResourceBasics basics;
    tvtest::PatchFile data;
    int m_programType = 5;
};

}  // namespace

TEST_F(LoadingWindow, ThePictureOnlyInTheSingleInstrumentProgramAndOnlyWhenPresent)
{
    const std::string picture = std::string(TV_RESOURCE_BUILD_DIR) + "/VTBmp/Banner0.png";
    struct Case {
        int programType;
        bool present;
        bool shown;
    };
    // The third case has the file in place but runs as type 3, so it shows that a present picture
    // alone is not enough.
    const Case cases[] = {{5, true, true}, {5, false, false}, {3, true, false}};
    for (const Case& c : cases) {
        const std::string target = basics.folder + "/Rendering.png";
        // The three cases share one folder, so the last case's copy goes first. It would otherwise
        // count as present in the second case, and copy_file fails on an existing target.
        std::filesystem::remove(target);
        if (c.present && std::filesystem::exists(picture))
            std::filesystem::copy_file(picture, target);
        // Stops the test when the build's own picture is missing, since the first case could then
        // not be set up.
        ASSERT_EQ(std::filesystem::exists(target), c.present) << picture;
        basics.MainProgramType(c.programType);
        VTLoadingWnd loading;
        loading.SetVTBasics(&basics);
        EXPECT_EQ(loading.m_pPicture != nullptr, c.shown) << c.programType << " " << c.present;
    }
}

TEST_F(LoadingWindow, WithoutAPictureTheInstrumentIsNamedOnGrey)
{
    // Type 3 rules the picture out, which leaves the text.
    basics.MainProgramType(3);
    tvtest::TestWnd host;
    host.Create(nullptr, "host", 0, CRect(0, 0, 520, 240), nullptr, 0);
    host.ShowWindow(5);
    VTLoadingWnd loading;
    // The file comes before the services because the text is checked straight after SetVTBasics,
    // before a window exists. "Model X" is the m_model that SetUp wrote into the header.
    loading.m_pDataFile = data.file;
    loading.SetVTBasics(&basics);
    EXPECT_STREQ(loading.Text(), "Rendering Model X Editor...");
    ASSERT_TRUE(loading.Create(nullptr, "", 3, CRect(0, 0, 520, 220), &host, 2));
    loading.UpdateWindow();
    tvtest::Settle(50);
    tvtest::SavePicture(HsNativeOf(host.m_pWindow)->window, "editor-loading");
    // Message 204 closes the window, so the host no longer finds a child under 2, the id given to
    // Create.
    loading.SendMessage(204);
    HWND view = nullptr;
    host.GetDlgItem(2, &view);
    EXPECT_EQ(view, nullptr);
    host.DestroyWindow();
}
