// A new patch from the studio reaches the patch editor through the window table the program
// installs: in the studio's program type the main frame grants a child frame, which takes the
// editor window.
#include <gtest/gtest.h>

#include <memory>

#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "editor/TVTEdit.h"
#include "editor/VTEditDoc.h"
#include "editor/VTEditModule.h"
#include "hostshim/App.h"
#include "studio/StudioWindows.h"
#include "tests/platform/helpers/TestWnd.h"

namespace {

// A main frame that grants a child frame for each editor asking: its answer is a pointer, so
// it answers whole from WindowProc.
class GrantingFrame : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != 0x8000 || reinterpret_cast<Message*>(lParam)->m_code != kMsgNewChildFrame)
            return CWnd::WindowProc(message, wParam, lParam);
        ++requests;
        menu = reinterpret_cast<Message*>(lParam)->m_args[0];
        child = new tvtest::TestWnd;
        child->Create(nullptr, "child frame", 0, CRect(0, 0, 400, 300), this, 0);
        return reinterpret_cast<LRESULT>(child);
    }

    tvtest::TestWnd* child = nullptr;
    int requests = 0;
    void* menu = nullptr;
};

class EditorFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(HsInitGtk()) << "no display";
        m_programType = VTBasics(nullptr).MainProgramType(-1);
        VTBasics(nullptr).MainProgramType(3);
    }
    void TearDown() override { VTBasics(nullptr).MainProgramType(m_programType); }

    CWinApp m_app;  // the table's opener hands the application on
    int m_programType = 5;
};

}  // namespace

TEST_F(EditorFrame, ANewProgramOpensInAChildFrameTheMainFrameGrants)
{
    GrantingFrame frame;
    ASSERT_TRUE(frame.Create(nullptr, "main frame", 0, CRect(0, 0, 600, 400), nullptr, 0));

    DataFile* file = AllocDataFile();
    Synth header = {};
    SetDefn(&header, "Demo Synth\\Demo Program.klt");
    header.m_dataLength = 70;
    AllocChunk(&file->m_pShdr, &file->m_shdrLen, sizeof header, &header);
    AllocChunk(&file->m_pBody, &file->m_bodyLen, 70);

    const StudioWindows* windows = GetStudioWindows();
    ASSERT_NE(windows, nullptr);
    ASSERT_NE(windows->patchEdit, nullptr);
    CWnd* opened = windows->patchEdit(file, &frame);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(frame.requests, 1);
    EXPECT_EQ(frame.menu, VTEditMenu(nullptr));
    tvtest::TestWnd* child = frame.child;
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->Count(WM_VT_FRAMECHILD), 1);
    auto* editor = dynamic_cast<TVTEdit*>(opened);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetParent(), child);
    EXPECT_EQ(editor->m_pDoc->GetDataFile(), file);

    // An editor of its own frees its document with it; the data file stays the caller's.
    editor->DestroyWindow();
    delete editor;
    FreeDataFile(file);
    child->DestroyWindow();
    delete child;
    frame.DestroyWindow();
}
