// The editor window's requests to its frame under a display: sub-code 141 (which studio
// instruments are shown) minimises the frame when the editor's instrument is not among them.
#include <gtest/gtest.h>

#include "DocFixture.h"
#include "core/EdExtras.h"
#include "core/private/View.h"
#include "editor/TVTEdit.h"
#include "hostshim/App.h"

namespace {

TEST(EditWindowFrame, AnInstrumentListWithoutTheEditorsMinimisesItsFrame)
{
    ASSERT_TRUE(HsInitGtk()) << "no display";
    const struct {
        bool m_pendingReload;
        bool minimised;
    } cases[] = {{false, true}, {true, false}};
    for (const auto& c : cases) {
        tvtest::DocFixture f;
        EdExtras extras;
        tvtest::TestWnd owner;
        CWnd frame;
        ASSERT_TRUE(frame.Create(nullptr, "frame", WS_THICKFRAME, CRect(100, 100, 400, 300), nullptr, 0));
        frame.ShowWindow(SW_SHOW);
        TVTEdit window(&extras, &f.doc, &owner);
        window.m_pParentWnd = &frame;
        window.m_pendingReload = c.m_pendingReload ? 1 : 0;
        CStringArray names;
        Message record{};
        record.m_code = 141;
        record.m_args[0] = &names;
        window.WindowProc(0x8000, 0, reinterpret_cast<LPARAM>(&record));
        ASSERT_NE(frame.m_pWindow, nullptr);
        EXPECT_EQ(frame.m_pWindow->m_iconified, c.minimised) << c.m_pendingReload;
        window.m_pParentWnd = nullptr;
        frame.DestroyWindow();
    }
}

}  // namespace
