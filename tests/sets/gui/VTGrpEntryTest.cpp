// The set module's entry VTGrp under a display: the components of a set file read alone, and
// a new set window made in the child frame its parent gives, placed at the free place the
// parent offers unless the active frame is maximised, and kept inside the parent.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/disk/IffInternal.h"
#include "core/disk/VTDataList.h"
#include "hostshim/App.h"
#include "hostshim/Frame.h"
#include "hostshim/Messages.h"
#include "hostshim/MsgBox.h"
#include "sets/GrpModule.h"
#include "sets/TVTGrpWindow.h"
#include "tests/platform/helpers/TestWnd.h"

namespace {

namespace fs = std::filesystem;

// The parent a set window asks for its child frame (record 80) and a free place (106).
class ParentWnd : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != WM_USER || lParam == 0)
            return CWnd::WindowProc(message, wParam, lParam);
        auto* record = reinterpret_cast<Message*>(lParam);
        codes.push_back(record->m_code);
        if (record->m_code == 80)
            return reinterpret_cast<LRESULT>(frame);
        if (record->m_code == 106 && freePlace != nullptr) {
            *static_cast<RECT*>(record->m_args[2]) = *freePlace;
            return 1;
        }
        return 0;
    }
    CWnd* frame = nullptr;
    const RECT* freePlace = nullptr;
    std::vector<int> codes;
};

// The shipped type icons, and no question waits for a person.
class VTGrpEntry : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::snprintf(VTBasics::ResourcePath, sizeof VTBasics::ResourcePath, "%s", TV_RESOURCE_SOURCE_DIR);
        HsSetAlertHook(
            [](const HsAlert& alert, void* self) {
                static_cast<VTGrpEntry*>(self)->alerts.emplace_back(alert.text != nullptr ? alert.text : "");
                return 0;
            },
            this);
    }
    void TearDown() override
    {
        HsSetAlertHook(nullptr, nullptr);
        GrpBitmapManager(false);
        EXPECT_TRUE(alerts.empty()) << alerts.front();
    }
    std::vector<std::string> alerts;
};

bool Asked(const ParentWnd& parent, int code)
{
    for (int c : parent.codes)
        if (c == code)
            return true;
    return false;
}

TEST_F(VTGrpEntry, TheComponentsOfASetFileAlone)
{
    const fs::path folder = fs::path(std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : "/tmp") / "vtgrp";
    fs::create_directories(folder);
    fs::copy_file(std::string(TV_FIXTURE_DIR) + "/disk/set.klst", folder / "Listed.kls",
                  fs::copy_options::overwrite_existing);
    auto* list = static_cast<VTDataList*>(VTGrp(2, nullptr, nullptr, folder.c_str(), "Listed.kls"));
    ASSERT_NE(list, nullptr);
    const Synth* synth = GetSynth(list->m_pDataFile);
    ASSERT_NE(synth, nullptr);
    EXPECT_STREQ(synth->m_model, "Tone 1");
    EXPECT_EQ(list->m_pNext, nullptr);
    FreeListAndFiles(list);
    // A file that is not there gives nothing, and the user is told.
    EXPECT_EQ(VTGrp(2, nullptr, nullptr, folder.c_str(), "Absent.kls"), nullptr);
    EXPECT_EQ(alerts.size(), 1u);
    alerts.clear();
}

TEST_F(VTGrpEntry, ANewSetWindowTakesTheFreePlaceUnlessTheActiveFrameIsMaximised)
{
    ASSERT_TRUE(HsInitGtk()) << "no display";
    struct Case {
        const char* what;
        bool maximised;
        bool freePlaceAsked;
    };
    const Case cases[] = {
        {"active frame", false, true},
        {"active frame maximised", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CWinApp app;
        CMDIFrameWnd main;
        app.m_pMainWnd = &main;
        ParentWnd parent;
        ASSERT_TRUE(parent.Create(nullptr, "parent", 0, CRect(0, 0, 1000, 700), nullptr, 0));
        tvtest::TestWnd frame;
        ASSERT_TRUE(frame.Create(nullptr, "frame", 0, CRect(0, 0, 400, 300), &parent, 1));
        // The new set window takes the keyboard: the window it lies in is then the active one.
        parent.ModifyStyle(0x20, c.maximised ? 0x20 : 0);
        const RECT free{120, 10, 420, 500};
        parent.frame = &frame;
        parent.freePlace = &free;

        auto* window = static_cast<TVTGrp*>(VTGrp(0, nullptr, &parent, nullptr, nullptr));
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(Asked(parent, 106), c.freePlaceAsked);
        CRect placed;
        frame.GetWindowRect(&placed);
        parent.ScreenToClient(&placed);
        if (c.freePlaceAsked) {
            EXPECT_EQ(placed.left, 120);
            EXPECT_LE(placed.Width(), 300);
        }
        // Whatever the place, the frame starts inside the parent.
        EXPECT_LT(placed.left, 1000 - 8);
        EXPECT_LT(placed.top, 700 - 8);
        EXPECT_TRUE(frame.IsWindowVisible());
        delete window;
        frame.DestroyWindow();
        parent.DestroyWindow();
    }
}

}  // namespace
