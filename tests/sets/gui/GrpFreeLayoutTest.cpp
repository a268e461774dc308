// A set whose layout is free, under a display: the positions its window requests give (an
// instrument library's GrpMove) are the editor area's, right of the component list, so an
// editor moved to the area's corner leaves the list in view.
#include <gtest/gtest.h>

#include "core/VTBasics.h"
#include "hostshim/App.h"
#include "sets/VTGrpDoc.h"
#include "tests/platform/helpers/TestWnd.h"
#include "tests/sets/helpers/MinimalSetWindow.h"
#include "tests/sets/helpers/SetComponents.h"

TEST(SetFreeLayout, MovesAndFillsAreTheEditorAreas)
{
    ASSERT_TRUE(HsInitGtk()) << "no display";
    VTGrpDoc doc{AllocVTBasics(nullptr)};
    ASSERT_TRUE(doc.Add(setstest::MakeChain({{.id = 7}})));
    setstest::MinimalSetWindow window{doc};
    ASSERT_TRUE(window.Create(nullptr, "", 0, CRect(0, 0, 800, 600), nullptr, 0));
    doc.SetWnd(&window);
    tvtest::TestWnd editor;
    ASSERT_TRUE(editor.Create(nullptr, "", WS_VISIBLE, CRect(300, 10, 500, 210), &window, 0));
    doc.dataLists[0]->m_pEditorWnd = &editor;
    doc.autoLayout = 0;
    const int left = window.EditorAreaLeft();
    ASSERT_GT(left, 0);
    void* component = reinterpret_cast<void*>(static_cast<intptr_t>(7));

    struct Case {
        const char* what;
        intptr_t place;  // y << 16 | x; 0 fills the area
        int x, y, width;
    };
    const Case cases[] = {
        {"the area filled", 0, left, 0, 800 - left},
        {"below a bar", intptr_t{96} << 16, left, 96, 800 - left},
        {"inside the area", intptr_t{50} << 16 | 9, left + 9, 50, 800 - left},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Message request{};
        request.m_code = 118;
        request.m_args[0] = reinterpret_cast<void*>(intptr_t{5});
        request.m_args[1] = reinterpret_cast<void*>(c.place);
        request.m_args[2] = component;
        doc.SendMessage(0x8000, 0, reinterpret_cast<LPARAM>(&request));
        CRect placed;
        editor.GetWindowRect(&placed);
        window.ScreenToClient(&placed);
        EXPECT_EQ(placed.left, c.x);
        EXPECT_EQ(placed.top, c.y);
        EXPECT_EQ(placed.Width(), c.width);
    }
    doc.dataLists[0]->m_pEditorWnd = nullptr;
    doc.SetWnd(nullptr);
    window.DestroyWindow();
}
