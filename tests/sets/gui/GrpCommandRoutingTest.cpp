// The set window's command routing under a display: a command state the set window does not
// give itself is asked of the component window holding the keyboard, of the selected
// component's window, then of the first component window shown, and only of that one, until
// one of them gives it; the keyboard in a window of no component (up to the main window) asks
// none of them first.
#include <gtest/gtest.h>

#include <deque>
#include <set>
#include <vector>

#include "core/VTBasics.h"
#include "core/disk/VTDataList.h"
#include "hostshim/App.h"
#include "hostshim/Wnd.h"
#include "sets/GrpModule.h"
#include "sets/TVTGrpWindow.h"
#include "sets/VTGroupCustomCtl.h"
#include "sets/VTGrpDoc.h"
#include "tests/platform/helpers/TestWnd.h"
#include "tests/sets/helpers/SetComponents.h"

namespace {

using setstest::MakeChain;

// A component window that gives the states of the ids it takes and records what it was asked.
class CommandTaker : public CWnd {
public:
    BOOL OnCmdMsg(UINT id, int, void*, void*) override
    {
        asked->push_back(this);
        return takes.count(id) != 0 ? TRUE : FALSE;
    }
    std::set<UINT> takes;
    std::vector<CWnd*>* asked = nullptr;
};

// A command state that keeps what it is told.
class QuietUI : public CCmdUI {
public:
    void Enable(BOOL) override {}
    int SetCheck(int) override { return 0; }
    void SetText(const char*) override {}
};

struct Case {
    const char* what;
    UINT id;
    BOOL handled;
    std::vector<int> asked;  // the component windows asked, in order
};

}  // namespace

TEST(GrpCommandRouting, ComponentsAreAskedFromTheKeyboardsTheSelectedThenTheFirstShown)
{
    ASSERT_TRUE(HsInitGtk()) << "no display";
    auto* doc = new VTGrpDoc(AllocVTBasics(nullptr));
    ASSERT_TRUE(doc->Add(MakeChain({{.id = 1, .bank = true}, {.id = 2, .bank = true}, {.id = 3, .bank = true}})));
    TVTGrp window(doc, "", "Routing.kls", nullptr, nullptr, nullptr, nullptr, nullptr, 0, false, nullptr);
    window.AddAllDataFiles(doc->GrpBuildDataList());
    // The first component's window is hidden, the other two are shown; the first is selected.
    tvtest::TestWnd parent;
    ASSERT_TRUE(parent.Create(nullptr, "set", WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    std::vector<CWnd*> asked;
    std::deque<CommandTaker> components(3);
    for (int i = 0; i < 3; ++i) {
        components[i].asked = &asked;
        ASSERT_TRUE(components[i].Create(nullptr, "", i == 0 ? 0 : WS_VISIBLE, CRect(0, 0, 50, 50), &parent, 0));
        doc->dataLists[i]->m_pEditorWnd = &components[i];
    }
    ASSERT_FALSE(components[0].IsWindowVisible());
    ASSERT_TRUE(components[1].IsWindowVisible());
    components[0].takes = {9001};
    components[1].takes = {9002};
    components[2].takes = {9003};
    window.ownedCtl->SetCurSel(0);

    const Case cases[] = {
        {"the set's own item", 400, TRUE, {}},
        {"taken by the selected", 9001, TRUE, {0}},
        {"taken by the first shown", 9002, TRUE, {0, 1}},
        {"only the first shown is asked", 9003, FALSE, {0, 1}},
        {"nobody's", 9100, FALSE, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        asked.clear();
        QuietUI ui;
        LRESULT result = 0;
        EXPECT_EQ(window.OnCmdMsg(c.id, 0, &result, &ui), c.handled);
        std::vector<int> order;
        for (CWnd* w : asked)
            for (int i = 0; i < 3; ++i)
                if (w == &components[i])
                    order.push_back(i);
        EXPECT_EQ(order, c.asked);
    }

    // The selected component shown as well is asked once.
    window.ownedCtl->SetCurSel(1);
    asked.clear();
    QuietUI ui;
    EXPECT_EQ(window.OnCmdMsg(9100, 0, nullptr, &ui), FALSE);
    EXPECT_EQ(asked, std::vector<CWnd*>{&components[1]});

    // The keyboard in a window inside the third component's: that component first.
    window.ownedCtl->SetCurSel(0);
    tvtest::TestWnd inner;
    ASSERT_TRUE(inner.Create(nullptr, "", WS_VISIBLE, CRect(0, 0, 10, 10), &components[2], 0));
    inner.SetFocus();
    ASSERT_EQ(CWnd::GetFocus(), &inner);
    asked.clear();
    EXPECT_EQ(window.OnCmdMsg(9003, 0, nullptr, &ui), TRUE);
    EXPECT_EQ(asked, std::vector<CWnd*>{&components[2]});
    // The keyboard in a window outside every component, below the main window, which is its
    // own parent.
    CWinApp app;
    app.m_pMainWnd = &parent;
    tvtest::TestWnd outside;
    ASSERT_TRUE(outside.Create(nullptr, "", WS_VISIBLE, CRect(0, 0, 10, 10), &parent, 0));
    outside.SetFocus();
    ASSERT_EQ(CWnd::GetFocus(), &outside);
    asked.clear();
    EXPECT_EQ(window.OnCmdMsg(9100, 0, nullptr, &ui), FALSE);
    EXPECT_EQ(asked, (std::vector<CWnd*>{&components[0], &components[1]}));
    app.m_pMainWnd = nullptr;
    outside.DestroyWindow();
    inner.DestroyWindow();

    for (int i = 0; i < 3; ++i) {
        doc->dataLists[i]->m_pEditorWnd = nullptr;
        components[i].DestroyWindow();
    }
    parent.DestroyWindow();
    GrpBitmapManager(false);
}
