// The tips window as the patch editor reaches it through the services the program installs at
// start-up: Fast Tips and the controller report open in a child frame the main frame grants
// (the studio's program type); the program's main frame, which grants none, is not asked: its
// client gives the tips a frame of their own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "TempHome.h"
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
#include "shell/VTTipsFrame.h"
#include "shell/MainFrame.h"
#include "studio/StudioWindows.h"
#include "tests/platform/gui/helpers/XUser.h"
#include "tests/platform/helpers/TestWnd.h"
#include "core/disk/VTDataList.h"
#include "sets/TVTGrpWindow.h"
#include "tests/shell/gui/helpers/DemoSetRows.h"
#include "tests/shell/gui/helpers/ProgramRun.h"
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
    if (const char* folder = std::getenv("TV_TEST_OUTPUT")) {
        EXPECT_TRUE(HsSaveWindowPng(window, (std::string(folder) + "/" + name + ".png").c_str()));
    }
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

// The program's main frame keeps no child frames: its client gives the tips a frame of their
// own, placed over the client area as the tips window asks, where a long text scrolls.
TEST_F(EditorTips, TheProgramsMainFrameLetsItsClientGiveTheTipsAFrame)
{
    tvtest::FrameUnderTest main;
    ASSERT_NE(main.frame, nullptr);
    ASSERT_NE(main.frame->m_client.m_hWnd, nullptr);
    main.frame->ShowWindow(SW_SHOW);
    Settle(200);
    const std::string folder = tvtest::MakeTempDir("report");
    std::string report;
    for (int line = 1; line <= 150; ++line)
        report += "Controller line " + std::to_string(line) + "\n";
    tvtest::WriteFileBytes(folder + "/CC and NRPN Assignments.txt", report);
    ASSERT_TRUE(ShellServices().ShowTips(folder.c_str(), "CC and NRPN Assignments.txt", 2, main.frame,
                                         "CC / NRPN Assignments"));
    EXPECT_EQ(main.alerts.Count("CreateChild"), 0);
    VTTipsFrame* frame = nullptr;
    for (CWnd* w = CWnd::getLastCreatedCWnd(); w != nullptr && frame == nullptr; w = w->GetParent())
        frame = dynamic_cast<VTTipsFrame*>(w);
    ASSERT_NE(frame, nullptr) << "the tips have no frame";
    auto* tips = dynamic_cast<TVTTips*>(frame->m_hosted);
    ASSERT_NE(tips, nullptr);
    EXPECT_NE(tips->Text().find("Controller line 150"), std::string::npos);
    Settle(300);
    EXPECT_TRUE(frame->IsWindowVisible());
    // A report's place: from the middle of the client area, 20 down, to 31 short of its right
    // edge; on the screen, where the client area lies.
    CRect client;
    main.frame->m_client.GetClientRect(&client);
    POINT corner = {};
    main.frame->m_client.ClientToScreen(&corner);
    CRect placed;
    frame->GetWindowRect(&placed);
    EXPECT_EQ(placed.left, corner.x + client.Width() / 2);
    EXPECT_EQ(placed.top, corner.y + 20);
    EXPECT_EQ(placed.Width(), client.Width() - client.Width() / 2 - 31);

    // The text is longer than the field: its scroll bar stands beside it, not only under the
    // pointer, and reaches further than one page.
    GtkWidget* field = tips->m_edit != nullptr ? HsWidgetOf(tips->m_edit->m_hWnd) : nullptr;
    ASSERT_TRUE(field != nullptr && GTK_IS_SCROLLED_WINDOW(field));
    EXPECT_FALSE(gtk_scrolled_window_get_overlay_scrolling(GTK_SCROLLED_WINDOW(field)));
    GtkWidget* bar = gtk_scrolled_window_get_vscrollbar(GTK_SCROLLED_WINDOW(field));
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(gtk_widget_get_mapped(bar));
    GtkAdjustment* along = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(field));
    // The text is laid out in the background: a loaded machine may take a while.
    tvtest::Pump([&] { return gtk_adjustment_get_upper(along) > 2 * gtk_adjustment_get_page_size(along); }, 5000);
    EXPECT_GT(gtk_adjustment_get_upper(along), 2 * gtk_adjustment_get_page_size(along));
    Picture(frame, "tonevault-tips-own-frame");

    // Control+W, typed into the text, closes the frame with the tips.
    tvtest::XUser user;
    ASSERT_TRUE(user.Ready()) << "no XTEST on the display";
    user.MoveTo(field, 40, 40);
    user.Press();
    user.Release();
    user.Key(GDK_KEY_w, GDK_CONTROL_MASK);
    tvtest::Pump([&] { return !CWndListVerify(frame); }, 3000);
    EXPECT_FALSE(CWndListVerify(frame));
}

// In the running program the demo program's controller report opens in the tips window, in the
// frame the client gives it, instead of a modal viewer.
TEST(EditorTipsInTheProgram, TheControllerReportOpensInAFrameOfItsOwn)
{
    ASSERT_TRUE(HsInitGtk()) << "no display";
    struct {
        bool editor = false;
        bool framed = false;
        std::string shown;
        bool visible = false;
    } seen;
    const tvtest::ProgramRun run = tvtest::RunProgram([&](CMainFrame& frame) {
        TVTGrp* set = tvtest::SetWindowOf(frame);
        VTDataList* program = set != nullptr ? tvtest::EntryOf(set, tvtest::kDemoProgram) : nullptr;
        tvtest::Pump([&] { return program != nullptr && dynamic_cast<TVTEdit*>(program->m_pEditorWnd) != nullptr; },
                     5000);
        auto* editor = program != nullptr ? dynamic_cast<TVTEdit*>(program->m_pEditorWnd) : nullptr;
        seen.editor = editor != nullptr;
        if (editor == nullptr)
            return;
        CWnd* before = CWnd::getLastCreatedCWnd();
        editor->SendMessage(WM_COMMAND, 33600, 0);
        Settle(300);
        VTTipsFrame* tips = nullptr;
        for (CWnd* w = CWnd::getLastCreatedCWnd(); w != nullptr && w != before && tips == nullptr; w = w->GetParent())
            tips = dynamic_cast<VTTipsFrame*>(w);
        seen.framed = tips != nullptr;
        if (tips == nullptr)
            return;
        if (auto* hosted = dynamic_cast<TVTTips*>(tips->m_hosted))
            seen.shown = hosted->Text();
        seen.visible = tips->IsWindowVisible() != FALSE;
        Picture(tips, "tonevault-cc-report-own-frame");
        tips->SendMessage(WM_COMMAND, 57602, 0);
        Settle(100);
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(seen.editor);
    EXPECT_TRUE(seen.framed);
    EXPECT_TRUE(seen.visible);
    EXPECT_NE(seen.shown.find("CC Assignments for the"), std::string::npos) << seen.shown;
    for (const std::string& alert : run.alerts)
        EXPECT_EQ(alert.find("CreateChild"), std::string::npos) << alert;
}
