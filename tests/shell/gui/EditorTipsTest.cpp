// The tips window as the patch editor reaches it through the services the program installs at
// start-up: Fast Tips and the controller report open in a child frame the main frame grants
// (the studio's program type); a main frame that grants none is not asked.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/DataFile.h"
#include "core/LayerServices.h"
#include "core/VTBasics.h"
#include "core/private/Folders.h"
#include "editor/TVTEdit.h"
#include "editor/VTEditModule.h"
#include "gtk/private/NativeWidgets.h"
#include "hostshim/App.h"
#include "hostshim/Gdi.h"
#include "shell/ShellMessages.h"
#include "shell/VTTips.h"
#include "studio/StudioWindows.h"
#include "tests/platform/helpers/TestWnd.h"
#include "tests/shell/helpers/ShellTestSupport.h"

namespace {

// A main frame that grants a child frame to whoever asks (an editor, then its tips); the answer
// is a pointer, so it answers whole from WindowProc.
class ChildGrantingFrame : public CWnd {
public:
    ~ChildGrantingFrame() override
    {
        for (tvtest::TestWnd* child : children)
            delete child;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != WM_USER || reinterpret_cast<Message*>(lParam)->m_code != kRecCreateChild)
            return CWnd::WindowProc(message, wParam, lParam);
        auto* child = new tvtest::TestWnd;
        child->Create(nullptr, "child frame", 0, CRect(0, 0, 520, 420), this, 0);
        children.push_back(child);
        return reinterpret_cast<LRESULT>(child);
    }
    // The tips window in the last child frame granted, or null.
    TVTTips* Tips() const
    {
        return children.empty() ? nullptr : dynamic_cast<TVTTips*>(children.back()->GetDlgItem(1));
    }

    std::vector<tvtest::TestWnd*> children;
};

void Settle(int ms) { tvtest::Pump([] { return false; }, ms); }

void Picture(CWnd* window, const char* name)
{
    if (const char* folder = std::getenv("TV_TEST_OUTPUT"))
        EXPECT_TRUE(HsSaveWindowPng(window, (std::string(folder) + "/" + name + ".png").c_str()));
}

// The demo program as the studio hands a new one to the editor.
DataFile* DemoProgram()
{
    DataFile* file = AllocDataFile();
    Synth header = {};
    SetDefn(&header, "Demo Synth\\Demo Program.klt");
    std::snprintf(header.m_make, sizeof header.m_make, "Demo Synth");
    std::snprintf(header.m_model, sizeof header.m_model, "Program");
    header.m_dataLength = 70;
    AllocChunk(&file->m_pShdr, &file->m_shdrLen, sizeof header, &header);
    AllocChunk(&file->m_pBody, &file->m_bodyLen, 70);
    return file;
}

class EditorTips : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(HsInitGtk()) << "no display";
        tvtest::ConfigureShellPaths();
        m_programType = VTBasics(nullptr).MainProgramType(-1);
        VTBasics(nullptr).MainProgramType(3);
        // The shipped modules, as the program reads them while the user has installed none.
        std::snprintf(m_instruments, sizeof m_instruments, "%s", VTBasics::InstrumentPath);
        std::string shipped = HsResourceFolder() + "/Instruments";
        VTBasics(nullptr).SetInstrumentPath(shipped.data());
    }
    void TearDown() override
    {
        VTBasics(nullptr).SetInstrumentPath(m_instruments);
        VTBasics(nullptr).MainProgramType(m_programType);
    }

    CWinApp m_app;  // the editor opener hands the application on
    int m_programType = 5;
    char m_instruments[256] = {};
};

}  // namespace

TEST_F(EditorTips, FastTipsAndTheControllerReportOpenInTheTipsWindow)
{
    ChildGrantingFrame frame;
    ASSERT_TRUE(frame.Create(nullptr, "main frame", 0, CRect(0, 0, 900, 640), nullptr, 0));
    frame.ShowWindow(SW_SHOW);
    DataFile* file = DemoProgram();
    const StudioWindows* windows = GetStudioWindows();
    ASSERT_NE(windows, nullptr);
    auto* editor = dynamic_cast<TVTEdit*>(windows->patchEdit(file, &frame));
    ASSERT_NE(editor, nullptr);
    // This stand-in frame lays out nothing: the editor takes its client area as a frame's would.
    editor->MoveWindow(0, 0, 520, 420, TRUE);
    Settle(200);

    // The command is the editor's, enabled in the studio's program type.
    BYTE enabled = 0;
    BYTE available = 0;
    int16_t check = 0;
    char text[256] = {};
    MacCmdUI ui(129, enabled, available, check, text);
    editor->WindowProc(WM_UPDATE_CMDUI, 129, reinterpret_cast<LPARAM>(&ui));
    EXPECT_NE(enabled, 0);

    std::string folder, name;
    ASSERT_TRUE(editor->FastTipsNames(folder, name));
    EXPECT_EQ(name, "Demo Program");
    editor->SendMessage(WM_COMMAND, 129, 0);
    TVTTips* tips = frame.Tips();
    ASSERT_NE(tips, nullptr) << "Fast Tips opened no tips window";
    EXPECT_STREQ(tips->m_name, "Demo Program.hlt");
    std::string shown = tips->Text();
    EXPECT_NE(shown.find("Demo Program editor tips"), std::string::npos) << folder << ": " << shown;
    Settle(200);
    Picture(&frame, "tonevault-fast-tips");

    // The controller report goes to the same window kind, named in full.
    const size_t framesBefore = frame.children.size();
    editor->SendMessage(WM_COMMAND, 33600, 0);
    ASSERT_EQ(frame.children.size(), framesBefore + 1) << "the report opened no tips window";
    tips = frame.Tips();
    ASSERT_NE(tips, nullptr);
    EXPECT_STREQ(tips->m_name, "CC and NRPN Assignments.txt");
    shown = tips->Text();
    EXPECT_NE(shown.find("CC Assignments for the"), std::string::npos) << shown;
    Settle(200);
    Picture(&frame, "tonevault-cc-report");

    editor->DestroyWindow();
    delete editor;
    FreeDataFile(file);
    frame.DestroyWindow();
}

TEST_F(EditorTips, TheProgramsMainFrameIsNotAskedForAFrame)
{
    tvtest::FrameUnderTest main;
    ASSERT_NE(main.frame, nullptr);
    EXPECT_FALSE(ShellServices().ShowTips("/tmp", "Synth", 1, main.frame, "Fast Tips"));
    EXPECT_EQ(main.alerts.Count("CreateChild"), 0);
}
