// Tests of CWnd: slot order, registries, creation, destruction, dispatch, command routing and
// the command-state records.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "TempHome.h"
#include "core/private/View.h"
#include "helpers/TestWnd.h"
#include "helpers/VtableSlot.h"
#include "hostshim/Files.h"
#include "hostshim/Wnd.h"

using tvtest::TestWnd;

namespace {

using tvtest::SlotOf;

// One row of the slot table: a label for failure output, the slot worked out for a member function
// and the slot it must have. A member that is not virtual yields -1, which the OnCreate row relies
// on.
struct SlotCase {
    const char* name;
    std::ptrdiff_t slot;
    std::ptrdiff_t expected;
};

// A class of a later deliverable: its first own virtual must land right after CWnd's 17.
class AppendingWnd : public CWnd {
public:
    // Declared only for its position. CWnd's virtuals fill slots 0 to 16, so this lands at 17; one
    // more virtual in CWnd would push it to 18 and shift the own virtuals of every class derived
    // from CWnd.
    virtual void Appended() {}
};

// Packs two numbers as a size or move message carries them. The mask keeps a negative low part
// from spilling into the upper half; WndPack(100, 50) is 50 * 65536 + 100 = 3276900.
LPARAM WndPack(int low, int high) { return (static_cast<LPARAM>(high) << 16) | (low & 0xFFFF); }

// A top-level frame to create children in.
class WndTest : public ::testing::Test {
protected:
    // Create sends messages to the frame itself, so the record is cleared afterwards and a test
    // sees only what its own steps cause. If the assertion fails here, gtest skips the test body.
    void SetUp() override
    {
        ASSERT_TRUE(frame.Create(nullptr, "frame", 0, CRect(0, 100, 400, 400), nullptr, 0));
        frame.calls.clear();
    }

    // Makes a child of 100 by 50 at (10, 20) and drops the messages its creation sent. A failed
    // assertion leaves only this helper, not the calling test, which would then go on with a child
    // that has no view.
    void MakeChild(TestWnd& child, CWnd& parent, UINT id = 7, DWORD style = 0x2)
    {
        ASSERT_TRUE(child.Create(nullptr, "", style, CRect(10, 20, 110, 70), &parent, id));
        child.calls.clear();
    }

    // A fixture member, so it outlives the children declared in a test body; they are destroyed
    // while their parent still exists.
    TestWnd frame;
};

}  // namespace

// ---- slots ------------------------------------------------------------------------------

TEST(WndSlots, VirtualOperationsKeepTheirSlots)
{
    // Slots continue from base to derived class: CCmdUI ends at 6 and MacCmdUI's first own virtual
    // is 7. Inserting or reordering a virtual moves all later ones, so a change in one declaration
    // can fail many rows.
    const SlotCase cases[] = {
        {"CWnd::Create", SlotOf(&CWnd::Create), 2},
        {"CWnd::PreCreateWindow", SlotOf(&CWnd::PreCreateWindow), 3},
        {"CWnd::PreTranslateMessage", SlotOf(&CWnd::PreTranslateMessage), 4},
        {"CWnd::DestroyWindow", SlotOf(&CWnd::DestroyWindow), 5},
        {"CWnd::DoDataExchange", SlotOf(&CWnd::DoDataExchange), 6},
        {"CWnd::OnCommand", SlotOf(&CWnd::OnCommand), 7},
        {"CWnd::OnNotify", SlotOf(&CWnd::OnNotify), 8},
        {"CWnd::OnCmdMsg", SlotOf(&CWnd::OnCmdMsg), 9},
        {"CWnd::WindowProc", SlotOf(&CWnd::WindowProc), 10},
        {"CWnd::DefWindowProc", SlotOf(&CWnd::DefWindowProc), 11},
        {"CWnd::OnWndMsg", SlotOf(&CWnd::OnWndMsg), 12},
        {"CWnd::CalcWindowRect", SlotOf(&CWnd::CalcWindowRect), 13},
        {"CWnd::MessageMap", SlotOf(&CWnd::MessageMap), 14},
        {"CWnd::BaseMessageMap", SlotOf(&CWnd::BaseMessageMap), 15},
        {"CWnd::GetRuntimeClass", SlotOf(&CWnd::GetRuntimeClass), 16},
        {"first slot after CWnd", SlotOf(&AppendingWnd::Appended), 17},
        {"CWnd::OnCreate is not virtual", SlotOf(&CWnd::OnCreate), -1},
        {"CCmdUI::Enable", SlotOf(&CCmdUI::Enable), 2},
        {"CCmdUI::SetCheck", SlotOf(&CCmdUI::SetCheck), 3},
        {"CCmdUI::SetText", SlotOf(&CCmdUI::SetText), 4},
        {"CCmdUI::GetFnDefined", SlotOf(&CCmdUI::GetFnDefined), 5},
        {"CCmdUI::SetFnDefined", SlotOf(&CCmdUI::SetFnDefined), 6},
        {"MacCmdUI::SetRadio", SlotOf(&MacCmdUI::SetRadio), 7},
        {"MacCmdUI::GetHandled", SlotOf(&MacCmdUI::GetHandled), 8},
        {"MacCmdUI::SetHandled", SlotOf(&MacCmdUI::SetHandled), 9},
    };
    for (const SlotCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.slot, c.expected);
    }
}

// ---- registries -------------------------------------------------------------------------

TEST(WndRegistry, WindowListFollowsObjectLifetime)
{
    // Allocated with new so that its lifetime can end in mid-test. After the delete the pointer
    // may only be compared with the list's entries, never followed.
    auto* wnd = new CWnd;
    EXPECT_TRUE(CWndListVerify(wnd));
    delete wnd;
    EXPECT_FALSE(CWndListVerify(wnd));

    CWnd kept;
    CWndListRemove(&kept);
    // Capturing starts after the first removal, so the message found can only come from the second
    // one, which finds no entry. The second call must report and return, not fail.
    testing::internal::CaptureStderr();
    CWndListRemove(&kept);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("CWndListRemove - request to remove CWnd not in list"), std::string::npos);
    CWndListAdd(&kept);  // so that its destructor finds it
}

TEST(WndRegistry, FirstEntryWinsAndNullRemovesTheFoundObjectEverywhere)
{
    CWnd first, second;
    // Made-up addresses that serve only as registry keys. The registry calls used here must
    // compare them and never read through them, as there is no view behind either.
    auto* viewA = reinterpret_cast<HWND>(0x1000);
    auto* viewB = reinterpret_cast<HWND>(0x2000);
    SetControlReference(viewA, &first);
    SetControlReference(viewA, &second);
    SetControlReference(viewB, &first);
    // Two objects are registered for viewA, and the lookup gives the earlier one. The later entry
    // is kept behind it rather than replacing it or being refused.
    EXPECT_EQ(GetControlReference(viewA), &first);
    EXPECT_EQ(CWnd::FromHandlePermanent(viewA), &first);

    // Null removes every entry of the object found for the view, also under other views.
    SetControlReference(viewA, nullptr);
    // The entries were (A, first), (A, second) and (B, first). Null for A finds first and removes
    // both of its entries, which leaves (A, second) and brings it to the front.
    EXPECT_EQ(GetControlReference(viewA), &second);
    EXPECT_EQ(GetControlReference(viewB), nullptr);

    // Removal by object instead of by view: second's entry goes without the caller naming the view
    // it was registered for.
    RemoveControlReference(&second);
    EXPECT_EQ(GetControlReference(viewA), nullptr);
}

TEST_F(WndTest, EntriesRemovedByWindowAreThoseRegisteredInIt)
{
    TestWnd child;
    MakeChild(child, frame);
    CWnd fromWorker;
    HWND view = child.m_hWnd;
    // The join makes sure the worker's entry is in place before the removal below. It is the
    // second entry for this view, hidden behind the child's until that one goes.
    std::thread([&] { SetControlReference(view, &fromWorker); }).join();

    RemoveControlReference(frame.m_pWindow);
    // The child's entry was made inside the frame; the worker's carries no window.
    EXPECT_EQ(GetControlReference(view), &fromWorker);
    EXPECT_EQ(GetControlReference(frame.m_hWnd), nullptr);
    // Removal by window cannot reach this entry, so it is removed by object before fromWorker goes
    // out of scope and leaves the registry pointing at a dead object.
    RemoveControlReference(&fromWorker);
}

TEST(WndRegistry, RuntimeClassNamesCWndInItsField)
{
    CWnd wnd;
    CRuntimeClass* rc = wnd.GetRuntimeClass();
    // The result points into the object itself, so it is valid only as long as that CWnd lives.
    EXPECT_EQ(rc, &wnd.m_runtimeClass);
    EXPECT_STREQ(rc->m_lpszClassName, "CWnd");
}

TEST(WndRegistry, TempWndIsMadeOnceAndKept)
{
    CWnd* temp = getTempWnd();
    ASSERT_NE(temp, nullptr);
    // The same pointer comes back with and without the argument. Callers share this one object, so
    // a window obtained this way must not be kept as if it belonged to the caller.
    EXPECT_EQ(getTempWnd(), temp);
    EXPECT_EQ(getTempWnd(true), temp);
    EXPECT_EQ(temp->m_hWnd, nullptr);
}

TEST(WndRegistry, DebugStringIsOneLogLine)
{
    testing::internal::CaptureStderr();
    // The text brings its own line end and the output has just one, after the added prefix.
    // HsDebugTrace, tested below, is given a text without a line end and still fills one line.
    OutputDebugString("Initializing KLCore\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Tonevault: Initializing KLCore\n");
}

TEST(WndRegistry, RoutineStepsAreLoggedOnlyWhileTheDebugTraceIsOn)
{
    // The file name lies in a directory made for this test, so opening it fails in every round and
    // the failure message can be predicted in full.
    const std::string missing = tvtest::MakeTempDir("trace") + "/missing.ini";
    const struct {
        // The value counts, not just the presence of the variable: an empty string and "0" leave
        // the trace off, while "1" and "yes" turn it on.
        const char* flag;  // null: not set
        bool on;
    } cases[] = {{nullptr, false}, {"", false}, {"0", false}, {"1", true}, {"yes", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flag != nullptr ? c.flag : "(unset)");
        if (c.flag != nullptr)
            setenv("TONEVAULT_DEBUG", c.flag, 1);
        else
            unsetenv("TONEVAULT_DEBUG");
        // The variable changes between rounds of one process, so the switch has to follow its
        // current value. An answer remembered from the first round would fail the fourth row.
        EXPECT_EQ(HsDebugTraceOn(), c.on);
        testing::internal::CaptureStderr();
        HsDebugTrace("Instrument Path set to:");
        // Looking for a file that is not there is routine too.
        EXPECT_EQ(CreateFile(missing.c_str(), 0, 0, nullptr, 0, 0, nullptr), nullptr);
        const std::string said = testing::internal::GetCapturedStderr();
        // With the trace on, both steps appear in call order, each as one prefixed line; with it
        // off, nothing at all may reach stderr, not even the failed open.
        EXPECT_EQ(said, c.on ? "Tonevault: Instrument Path set to:\nTonevault: CreateFile(RD/WR) failed: " +
                                   missing + "\n"
                             : "");
    }
    // The environment belongs to the whole process. Leaving the last value "yes" in place would
    // add trace lines to the stderr that later tests capture.
    unsetenv("TONEVAULT_DEBUG");
}

TEST_F(WndTest, BindingRegistersOnlyThroughAttach)
{
    TestWnd child;
    MakeChild(child, frame);
    HWND view = child.m_hWnd;
    CWnd wrapper;

    // Subclassing binds the view to wrapper without an entry in the registry, so a lookup still
    // gives the child. Unsubclassing hands the view back and leaves the registry alone too.
    EXPECT_EQ(wrapper.SubclassWindow(view), TRUE);
    EXPECT_EQ(GetControlReference(view), &child);
    EXPECT_EQ(wrapper.UnsubclassWindow(), view);

    // Detach unregisters whichever object the view maps to, here still the child.
    wrapper.Attach(view);
    EXPECT_EQ(wrapper.m_hWnd, view);
    EXPECT_EQ(wrapper.Detach(), view);
    EXPECT_EQ(wrapper.m_hWnd, nullptr);
    // Attach added wrapper behind the child's entry. Detach removed the object found first, the
    // child, so wrapper's own entry survives its own Detach and is now the one found.
    EXPECT_EQ(GetControlReference(view), &wrapper);
    // There is no view left to give back, so the result is null and wrapper's entry is still
    // there. It has to be removed by object on the next line.
    EXPECT_EQ(wrapper.Detach(), nullptr);
    RemoveControlReference(&wrapper);

    // Detaching clears the frame's view but keeps its registry entry, so messages for the content
    // view still find the frame. Attaching the same window restores m_hWnd, and the fixture ends
    // with a complete frame.
    HsTopWindow* window = frame.DetachMacWnd();
    EXPECT_EQ(frame.m_hWnd, nullptr);
    EXPECT_EQ(GetControlReference(window->m_contentView), &frame);
    frame.AttachMacWnd(window);
    EXPECT_EQ(frame.m_hWnd, window->m_contentView);
}

TEST(WndRegistry, WindowOutsideTheApplicationsWindowsIsNotVerified)
{
    // This view is never added to a top-level window. Binding it to an object is possible, but
    // verification asks for more than a view that is not null.
    HWND loose = HWND__::Make(0, 0, 10, 10);
    TestWnd wnd;
    wnd.SubclassWindow(loose);
    EXPECT_FALSE(wnd.VerifyWindow());
    // An unverified window is refused before dispatch: the result is 0 and the message map is not
    // entered, as the empty record on the next line shows.
    EXPECT_EQ(wnd.VerifyWindowProc(WM_USER, 0, 0), 0);
    EXPECT_TRUE(wnd.calls.empty());
    // The binding is undone before the view is released, so that wnd is not left holding a
    // released view when it is destroyed.
    wnd.UnsubclassWindow();
    HsReleaseView(loose);
}

TEST_F(WndTest, SendToBareViewUsesBaseBehaviourAndLeavesRegistryAsItWas)
{
    TestWnd child;
    MakeChild(child, frame);
    TestWnd grandchild;
    MakeChild(grandchild, child);
    // A telltale value: had the message climbed the real parent chain from grandchild to frame,
    // the result below would be 33 instead of 0.
    frame.answers[WM_CONTEXTMENU] = 33;

    // The base behaviour passes 222 to the temporary window's parent, which it has none of:
    // the child's own handler and its parent chain are not involved.
    EXPECT_EQ(SendMessage(grandchild.m_hWnd, WM_CONTEXTMENU, 0, 0), 0);
    EXPECT_TRUE(grandchild.calls.empty());
    // The temporary window stood in for the grandchild only during the call. Afterwards the
    // registry names the real object again and the temporary one has given up the view.
    EXPECT_EQ(GetControlReference(grandchild.m_hWnd), &grandchild);
    EXPECT_EQ(getTempWnd()->m_hWnd, nullptr);
    EXPECT_EQ(SendMessage(nullptr, WM_CLOSE, 0, 0), 0);
}

// ---- creation ---------------------------------------------------------------------------

TEST_F(WndTest, ChildCreationSendsCreateSizeMoveInOrder)
{
    TestWnd child;
    CREATESTRUCT seen{};
    CWnd* ownerDuringCreate = nullptr;
    child.onMessage = [&](TestWnd& self, UINT message, WPARAM, LPARAM lParam) {
        if (message == WM_CREATE) {
            // The structure is copied while the handler runs, because the pointer in lParam need
            // not stay valid once Create has returned.
            seen = *reinterpret_cast<CREATESTRUCT*>(lParam);
            // Looked up from inside WM_CREATE: the object must already be registered for its view
            // when its first message arrives, so that a handler can find its own window.
            ownerDuringCreate = CWnd::FromHandlePermanent(self.m_hWnd);
        }
        return 0;
    };
    ASSERT_TRUE(child.Create("Class", "Name", 0x2, CRect(10, 20, 110, 70), &frame, 7));

    ASSERT_EQ(child.Messages(), (std::vector<UINT>{WM_CREATE, WM_SIZE, WM_MOVE}));
    EXPECT_EQ(child.calls[0].wParam, 0u);
    EXPECT_EQ(child.calls[1].wParam, 2u);
    // The size comes from the rectangle's edges: 110 - 10 = 100 wide and 70 - 20 = 50 high. The
    // move message that follows carries the left and top edges, 10 and 20.
    EXPECT_EQ(child.calls[1].lParam, WndPack(100, 50));
    EXPECT_EQ(child.calls[2].wParam, 0u);
    EXPECT_EQ(child.calls[2].lParam, WndPack(10, 20));

    EXPECT_EQ(ownerDuringCreate, &child);
    EXPECT_EQ(seen.cx, 100);
    EXPECT_EQ(seen.cy, 50);
    EXPECT_EQ(seen.x, 10);
    EXPECT_EQ(seen.y, 20);
    EXPECT_EQ(seen.hwndParent, frame.m_hWnd);
    // For a child the menu field carries its number, here the 7 passed to Create, and not a menu
    // handle.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(seen.hMenu), 7u);
    EXPECT_STREQ(seen.lpszClass, "Class");
    EXPECT_STREQ(seen.lpszName, "Name");
    EXPECT_EQ(child.m_pParentWnd, &frame);
}

TEST_F(WndTest, ChildViewLiesInParentWithTagFrameAndVisibility)
{
    struct Case {
        DWORD style;
        bool hidden;
    };
    // Of these three styles only 0x2 gives a visible view. 0x80 sets a different bit and stays
    // hidden like 0, so visibility depends on that bit and not on the style being nonzero.
    for (const Case& c : {Case{0x2, false}, Case{0, true}, Case{0x80, true}}) {
        SCOPED_TRACE(c.style);
        TestWnd child;
        ASSERT_TRUE(child.Create(nullptr, "", c.style, CRect(10, 20, 110, 70), &frame, 42));
        HWND view = child.m_hWnd;
        EXPECT_EQ(view->m_parent, frame.m_hWnd);
        EXPECT_EQ(view->m_tag, 42);
        EXPECT_EQ(view->m_x, 10);
        EXPECT_EQ(view->m_y, 20);
        EXPECT_EQ(view->m_width, 100);
        EXPECT_EQ(view->m_height, 50);
        EXPECT_EQ(view->m_hidden, c.hidden);
        EXPECT_TRUE(child.isCustomNSView());
        EXPECT_TRUE(child.VerifyWindow());
        // Child creation leaves the style field to the classes that need it.
        EXPECT_EQ(child.m_dwStyle, 0u);
    }
}

TEST_F(WndTest, NegativeSizeBecomesTenBeforeTheViewIsMade)
{
    TestWnd child;
    // The edges give 40 - 50 = -10 by 20 - 60 = -40. Both become 10; the height shows that this is
    // a fixed replacement and not the absolute value, which would be 40.
    ASSERT_TRUE(child.Create(nullptr, "", 0x2, CRect(50, 60, 40, 20), &frame, 1));
    // Index 1 is WM_SIZE, the second of the three creation messages. It must already report the
    // corrected size, in agreement with the view checked below.
    EXPECT_EQ(child.calls[1].lParam, WndPack(10, 10));
    EXPECT_EQ(child.m_hWnd->m_width, 10);
    EXPECT_EQ(child.m_hWnd->m_height, 10);
}

TEST_F(WndTest, ScrollBarsLeftInTheObjectAreForgottenWithAWarning)
{
    TestWnd child;
    child.m_hHScrollBar = reinterpret_cast<HWND>(0x10);
    child.m_hVScrollBar = reinterpret_cast<HWND>(0x20);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(child.Create(nullptr, "", 0x2, CRect(0, 0, 10, 10), &frame, 1));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Warning! HScroll initialized on CWnd::Create"), std::string::npos);
    EXPECT_NE(err.find("Warning! VScroll initialized on CWnd::Create"), std::string::npos);
    EXPECT_EQ(child.m_hHScrollBar, nullptr);
    EXPECT_EQ(child.m_hVScrollBar, nullptr);
}

TEST(WndCreate, TopLevelWindowIsRegisteredAndStartsBelowTheMenuBar)
{
    TestWnd top;
    ASSERT_TRUE(top.Create(nullptr, "top", 0x10000, CRect(30, 20, 230, 120), nullptr, 0));
    ASSERT_NE(top.m_pWindow, nullptr);
    EXPECT_TRUE(IsValidWindowPtr(top.m_pWindow));
    EXPECT_EQ(top.m_hWnd, top.m_pWindow->m_contentView);
    EXPECT_EQ(top.m_pWindow->m_delegateWnd, &top);
    EXPECT_EQ(GetControlReference(top.m_hWnd), &top);
    // A top-level window records its style in the object, whereas a child created through the same
    // method keeps 0 there.
    EXPECT_EQ(top.m_dwStyle, 0x10000u);
    EXPECT_EQ(top.m_pParentWnd, nullptr);
    EXPECT_FALSE(top.isCustomNSView());
    ASSERT_EQ(top.Messages(), (std::vector<UINT>{WM_CREATE, WM_SIZE, WM_MOVE}));
    EXPECT_EQ(top.calls[1].lParam, WndPack(200, 100));
    // The window is moved down by 26: the requested top of 20 is reported as 20 + 26 = 46. The
    // left edge of 30 and the size of 200 by 100 stay as requested.
    EXPECT_EQ(top.calls[2].lParam, WndPack(30, 46));
}

// ---- destruction ------------------------------------------------------------------------

TEST(WndDestroy, PlaceholderOrMissingViewIsClearedAndReturnsZero)
{
    // Handle values 0 to 3 count as no view. DestroyWindow must recognise them before reading
    // through the handle; it then clears the field, returns FALSE and sends no message.
    for (uintptr_t placeholder : {0u, 1u, 2u, 3u}) {
        SCOPED_TRACE(placeholder);
        TestWnd wnd;
        wnd.m_hWnd = reinterpret_cast<HWND>(placeholder);
        EXPECT_EQ(wnd.DestroyWindow(), FALSE);
        EXPECT_EQ(wnd.m_hWnd, nullptr);
        EXPECT_TRUE(wnd.calls.empty());
    }
}

TEST_F(WndTest, ChildDestructionUnregistersBeforeDestroyAndLeavesTheParent)
{
    TestWnd child;
    MakeChild(child, frame);
    HWND view = child.m_hWnd;
    // Starts out as the child, so finding null afterwards proves both that the WM_DESTROY handler
    // ran and that the entry was already gone by then.
    CWnd* ownerDuringDestroy = &child;
    child.onMessage = [&](TestWnd&, UINT message, WPARAM, LPARAM) {
        if (message == WM_DESTROY)
            ownerDuringDestroy = GetControlReference(view);
        return 0;
    };
    const size_t siblingsBefore = frame.m_hWnd->m_children.size();

    EXPECT_EQ(child.DestroyWindow(), TRUE);
    EXPECT_EQ(child.Messages(), (std::vector<UINT>{WM_DESTROY}));
    EXPECT_EQ(ownerDuringDestroy, nullptr);
    EXPECT_EQ(child.m_hWnd, nullptr);
    EXPECT_EQ(frame.m_hWnd->m_children.size(), siblingsBefore - 1);
    // The first call cleared m_hWnd, so a repeated call takes the path for a missing view and is
    // harmless: no second WM_DESTROY, just FALSE.
    EXPECT_EQ(child.DestroyWindow(), FALSE);

    // The object stays live and can be created again.
    MakeChild(child, frame);
    EXPECT_EQ(GetControlReference(child.m_hWnd), &child);
}

TEST_F(WndTest, TopLevelDestructionClosesTheWindowAndDropsItsEntries)
{
    TestWnd child;
    MakeChild(child, frame);
    // The window and views are noted beforehand because DestroyWindow clears the frame's fields.
    // Once it has returned, they serve only as values to look up.
    HsTopWindow* window = frame.m_pWindow;
    HWND content = frame.m_hWnd;
    HWND childView = child.m_hWnd;
    // Set so that its clearing can be seen: destroying the main window must not leave the shared
    // state pointing at it.
    HsLayer().mainWnd = &frame;
    CWnd* ownerDuringDestroy = nullptr;
    frame.onMessage = [&](TestWnd&, UINT message, WPARAM, LPARAM) {
        if (message == WM_DESTROY)
            ownerDuringDestroy = GetControlReference(content);
        return 0;
    };

    EXPECT_EQ(frame.DestroyWindow(), TRUE);
    EXPECT_EQ(frame.Messages(), (std::vector<UINT>{WM_DESTROY}));
    EXPECT_EQ(ownerDuringDestroy, &frame);  // top-level entries go after 209
    EXPECT_EQ(frame.m_pWindow, nullptr);
    EXPECT_EQ(frame.m_hWnd, nullptr);
    EXPECT_EQ(HsLayer().mainWnd, nullptr);
    EXPECT_FALSE(IsValidWindowPtr(window));
    EXPECT_EQ(GetControlReference(content), nullptr);
    // The child's entry was registered inside the window, so it goes too.
    EXPECT_EQ(GetControlReference(childView), nullptr);
    // The child object is still alive, but its view went with the window, so the object must no
    // longer pass for a usable window.
    EXPECT_FALSE(child.VerifyWindow());
}

TEST_F(WndTest, WindowClosingByItselfIsNotClosedAgain)
{
    HsTopWindow* window = frame.m_pWindow;
    // With this flag set, DestroyWindow still succeeds but leaves the window open and only cuts
    // its link to the object. Otherwise the window would be closed a second time while its own
    // closing is under way.
    frame.m_bCloseByItself = 1;
    EXPECT_EQ(frame.DestroyWindow(), TRUE);
    EXPECT_TRUE(IsValidWindowPtr(window));
    EXPECT_EQ(window->m_delegateWnd, nullptr);
    HsCloseTopWindow(window);  // what the closing window does itself
}

// ---- dispatch ---------------------------------------------------------------------------

TEST(WndDispatch, MessageMapResultDecidesWhetherDefWindowProcRuns)
{
    struct Case {
        int answer;
        LRESULT result;
        size_t defaultCalls;
    };
    // Any nonzero answer, including -1, becomes the result and skips the default. An answer of 0
    // means not handled: DefWindowProc runs once and its result is returned.
    for (const Case& c : {Case{256, 256, 0}, Case{-1, -1, 0}, Case{0, 0, 1}}) {
        SCOPED_TRACE(c.answer);
        TestWnd wnd;
        wnd.answers[WM_USER + 1] = c.answer;
        EXPECT_EQ(wnd.WindowProc(WM_USER + 1, 5, 6), c.result);
        EXPECT_EQ(wnd.defaultCalls.size(), c.defaultCalls);
    }
}

TEST_F(WndTest, UnhandledCloseDestroysAndHandledCloseDoesNot)
{
    TestWnd kept, closed;
    MakeChild(kept, frame);
    MakeChild(closed, frame);
    kept.answers[WM_CLOSE] = 1;

    EXPECT_EQ(kept.SendMessage(WM_CLOSE), 1);
    EXPECT_NE(kept.m_hWnd, nullptr);
    EXPECT_EQ(closed.SendMessage(WM_CLOSE), 0);
    EXPECT_EQ(closed.m_hWnd, nullptr);
    // The second message comes from the default handling of WM_CLOSE, which destroys the window.
    // An answer of 1, as in kept, prevents this because the default is never reached.
    EXPECT_EQ(closed.Messages(), (std::vector<UINT>{WM_CLOSE, WM_DESTROY}));
}

TEST_F(WndTest, ContextMenuTravelsUpTheParentChain)
{
    TestWnd child, grandchild;
    MakeChild(child, frame);
    MakeChild(grandchild, child);

    // Nobody answers, so each default handler passes the message to its parent until the frame,
    // which has none. Child and frame see it once each.
    EXPECT_EQ(grandchild.WindowProc(WM_CONTEXTMENU, 1, 2), 0);
    EXPECT_EQ(child.Count(WM_CONTEXTMENU), 1);
    EXPECT_EQ(frame.Count(WM_CONTEXTMENU), 1);

    child.answers[WM_CONTEXTMENU] = 9;
    EXPECT_EQ(grandchild.WindowProc(WM_CONTEXTMENU, 1, 2), 9);
    // The child's answer of 9 ends the climb and becomes the grandchild's result. The count of 1
    // is still the one from the first message.
    EXPECT_EQ(frame.Count(WM_CONTEXTMENU), 1);
}

TEST_F(WndTest, NotificationGoesToTheSendingControlFirst)
{
    TestWnd control;
    MakeChild(control, frame);
    NMHDR fromControl{control.m_hWnd, 7, 1};
    NMHDR fromSelf{frame.m_hWnd, 0, 1};
    struct Case {
        const char* name;
        LPARAM lParam;
        int controlAnswer;
        LRESULT result;
        int controlCalls;
        int frameCalls;
    };
    // The control's answer of 5 comes back only as 1, meaning handled. Without an answer the
    // frame's own map is tried. A record naming the frame's own view is not sent back to the
    // frame, so it is seen once, not twice.
    const Case cases[] = {
        {"control answers", reinterpret_cast<LPARAM>(&fromControl), 5, 1, 1, 0},
        {"control declines", reinterpret_cast<LPARAM>(&fromControl), 0, 0, 1, 1},
        {"no record", 0, 5, 0, 0, 1},
        {"own view", reinterpret_cast<LPARAM>(&fromSelf), 5, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The windows are shared by all rows, so both records are cleared to make each row's
        // counts its own.
        control.calls.clear();
        frame.calls.clear();
        control.answers[WM_NOTIFY] = c.controlAnswer;
        EXPECT_EQ(frame.WindowProc(WM_NOTIFY, 7, c.lParam), c.result);
        EXPECT_EQ(control.Count(WM_NOTIFY), c.controlCalls);
        EXPECT_EQ(frame.Count(WM_NOTIFY), c.frameCalls);
    }
}

// ---- commands ---------------------------------------------------------------------------

TEST_F(WndTest, CommandFromAControlIsOfferedToThatControlFirst)
{
    TestWnd control;
    MakeChild(control, frame, 12);
    // The low 16 bits hold the control's number, 12, and the high 16 bits its notification code,
    // 102; together 102 * 65536 + 12 = 6684684.
    const WPARAM wParam = (102u << 16) | 12u;
    const auto lParam = reinterpret_cast<LPARAM>(control.m_hWnd);

    control.answers[WM_COMMAND] = 1;
    EXPECT_EQ(frame.WindowProc(WM_COMMAND, wParam, lParam), 1);
    EXPECT_EQ(control.Count(WM_COMMAND), 1);
    EXPECT_EQ(frame.Count(WM_COMMAND), 0);

    control.answers[WM_COMMAND] = 0;
    frame.calls.clear();
    EXPECT_EQ(frame.WindowProc(WM_COMMAND, wParam, lParam), 0);
    // The frame is asked for the command's state, then gets the command itself.
    EXPECT_EQ(frame.Messages(), (std::vector<UINT>{WM_UPDATE_CMDUI, WM_COMMAND}));
    // The state is asked for with the bare number: the notification code 102 in the upper half has
    // been stripped. Keeping it would ask about a command nobody knows.
    EXPECT_EQ(frame.calls[0].wParam, 12u);
}

TEST(WndCommand, OnlyADefinedAndDisabledCommandIsSwallowed)
{
    struct Case {
        const char* name;
        // Plays the part of the class that describes the command when asked for its state. An
        // empty function leaves the record as it was made.
        std::function<void(CCmdUI*)> describe;
        bool swallowed;
    };
    // Swallowing needs both marks and a disabled state. Enable(FALSE) alone marks the record as
    // handled but not defined, and SetFnDefined(TRUE) alone does not mark it as handled, so either
    // by itself lets the command through.
    const Case cases[] = {
        {"defined and disabled", [](CCmdUI* ui) { ui->SetFnDefined(TRUE); ui->Enable(FALSE); }, true},
        {"disabled only", [](CCmdUI* ui) { ui->Enable(FALSE); }, false},
        {"enabled", [](CCmdUI* ui) { ui->Enable(TRUE); }, false},
        {"defined, not handled", [](CCmdUI* ui) { ui->SetFnDefined(TRUE); }, false},
        {"not described", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWnd wnd;
        UINT askedFor = 0;
        wnd.onMessage = [&](TestWnd&, UINT message, WPARAM wParam, LPARAM lParam) {
            // The second condition also guards the call below: invoking an empty std::function
            // throws.
            if (message == WM_UPDATE_CMDUI && c.describe) {
                askedFor = static_cast<UINT>(wParam);
                c.describe(reinterpret_cast<CCmdUI*>(lParam));
            }
            return 0;
        };
        EXPECT_EQ(wnd.OnCommand((2u << 16) | 501u, 0) != 0, c.swallowed);
        if (c.describe) {
            EXPECT_EQ(askedFor, 501u);
        }
        wnd.calls.clear();
        wnd.WindowProc(WM_COMMAND, 501, 0);
        // The same decision seen through WindowProc: a swallowed command never arrives in the
        // message map as WM_COMMAND, while any other arrives exactly once.
        EXPECT_EQ(wnd.Count(WM_COMMAND), c.swallowed ? 0 : 1);
    }
}

TEST(WndCommand, CmdMsgWithAStateRecordEnablesDefinedCommands)
{
    struct Case {
        const char* name;
        int answer;
        BYTE fnDefined;
        BOOL handled;
        LRESULT result;
        BYTE enabled;
    };
    // An answer from the class wins: its 3 is the result, and the enabled variable is left to the
    // class. Without one, a command marked as defined is enabled with result 1, and an undefined
    // one stays disabled and unhandled.
    const Case cases[] = {
        {"class answers", 3, 0, TRUE, 3, 0},
        {"defined elsewhere", 0, 1, TRUE, 1, 1},
        {"unknown", 0, 0, FALSE, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWnd wnd;
        wnd.answers[WM_UPDATE_CMDUI] = c.answer;
        BYTE enabled = 0, available = 0;
        int16_t check = 0;
        MacCmdUI ui(600, enabled, available, check, nullptr);
        ui.SetFnDefined(c.fnDefined);
        // A value no row expects, so the check shows that the result is written even when the
        // command is not handled.
        LRESULT result = -7;
        EXPECT_EQ(wnd.OnCmdMsg(600, 0, &result, &ui), c.handled);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(enabled, c.enabled);
        EXPECT_EQ(wnd.calls.at(0).wParam, 600u);
    }
}

TEST(WndCommand, CmdMsgWithoutARecordDispatchesTheIdAsMessage)
{
    TestWnd wnd;
    LRESULT result = -7;
    // With no state record the first argument is the message itself and the second becomes its
    // wParam, with an lParam of 0. Not handled still stores 0 in result.
    EXPECT_EQ(wnd.OnCmdMsg(WM_COMMAND, 501, &result, nullptr), FALSE);
    EXPECT_EQ(result, 0);
    ASSERT_EQ(wnd.Count(WM_COMMAND), 1);

    wnd.answers[WM_COMMAND] = 4;
    EXPECT_EQ(wnd.OnCmdMsg(WM_COMMAND, 501, &result, nullptr), TRUE);
    EXPECT_EQ(result, 4);
    EXPECT_EQ(wnd.calls.back().wParam, 501u);
    EXPECT_EQ(wnd.calls.back().lParam, 0u);
    // The caller may leave out the result; the return value alone then says that the command was
    // handled.
    EXPECT_EQ(wnd.OnCmdMsg(WM_COMMAND, 501, nullptr, nullptr), TRUE);
}

// ---- command-state records --------------------------------------------------------------

TEST(MacCmdUI, ConstructionSetsAvailabilityAndCheck)
{
    struct Case {
        UINT id;
        BYTE available;
    };
    // Construction sets available to 1 for 501 but leaves the 5 untouched for 9999. It resets
    // check from 3 to 0 and does not touch enable, which keeps its 7.
    for (const Case& c : {Case{501, 1}, Case{9999, 5}}) {
        SCOPED_TRACE(c.id);
        BYTE enable = 7, available = 5;
        int16_t check = 3;
        MacCmdUI ui(c.id, enable, available, check, nullptr);
        EXPECT_EQ(available, c.available);
        EXPECT_EQ(check, 0);
        EXPECT_EQ(enable, 7);
        EXPECT_EQ(ui.m_nID, c.id);
        EXPECT_FALSE(ui.GetHandled());
        EXPECT_FALSE(ui.GetFnDefined());
    }
}

TEST(MacCmdUI, StateOperationsWriteTheCreatorsVariables)
{
    BYTE enable = 1, available = 0;
    int16_t check = 0;
    // The record writes straight into these variables, so they must outlive it. They are declared
    // first and are therefore destroyed last.
    MacCmdUI ui(501, enable, available, check, nullptr);

    ui.Enable(FALSE);
    EXPECT_EQ(enable, 0);
    // Enable(FALSE) marks the record as handled but does not define the command; only Enable(TRUE)
    // does both. OnCommand depends on this difference when it decides whether to swallow a
    // command.
    EXPECT_TRUE(ui.GetHandled());
    EXPECT_FALSE(ui.GetFnDefined());
    ui.Enable(TRUE);
    EXPECT_EQ(enable, 1);
    EXPECT_TRUE(ui.GetFnDefined());

    // Any nonzero state is stored as 1, and the stored value is also returned. SetRadio below
    // writes to the same variable.
    EXPECT_EQ(ui.SetCheck(5), 1);
    EXPECT_EQ(check, 1);
    EXPECT_EQ(ui.SetCheck(0), 0);
    EXPECT_EQ(check, 0);
    ui.SetRadio(TRUE);
    EXPECT_EQ(check, 1);
    ui.SetHandled(FALSE);
    EXPECT_FALSE(ui.GetHandled());
    ui.SetText("no buffer");  // a null buffer takes nothing
}

TEST(MacCmdUI, SetTextDropsAmpersandsAndTheShortcut)
{
    struct Case {
        const char* name;
        std::string input;
        std::string stored;
    };
    // Each ampersand is dropped, also in a pair, so "&&" leaves just the two spaces around it.
    // Text ends at the tab. At most 254 characters are stored, which leaves room for the
    // terminator in a buffer of 255.
    const Case cases[] = {
        {"menu title", "&Open\tCtrl+O", "Open"},
        {"several ampersands", "Save &As && Quit", "Save As  Quit"},
        {"empty", "", ""},
        {"tab first", "\tCtrl+Q", ""},
        {"longer than the buffer", std::string(300, 'x'), std::string(254, 'x')},
        // Only the first 255 characters are read; ampersands among them still count.
        {"ampersands near the limit", std::string(250, '&') + std::string(20, 'y'),
         std::string(5, 'y')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BYTE enable = 1, available = 0;
        int16_t check = 0;
        char text[255];
        // No terminator is left in the buffer, so the comparison below works only if SetText
        // writes one itself, also when nothing is stored.
        std::memset(text, '#', sizeof text);
        MacCmdUI ui(501, enable, available, check, text);
        ui.SetText(c.input.c_str());
        EXPECT_EQ(std::string(text), c.stored);
    }
}

TEST(MacCmdUI, BaseClassOperationsOnlyReportAnError)
{
    CCmdUI ui;
    testing::internal::CaptureStderr();
    ui.Enable(TRUE);
    ui.SetCheck(1);
    ui.SetText("x");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("CCmdUI::Enable() - internal error: base class called - should never happen\n"),
              std::string::npos);
    EXPECT_NE(err.find("CCmdUI::SetCheck() - internal error"), std::string::npos);
    EXPECT_NE(err.find("CCmdUI::SetText() - internal error"), std::string::npos);
    // The base operations change no state: neither mark is set, so a record of the base class
    // never counts as handled or defined.
    EXPECT_EQ(ui.m_bHandled, 0);
    EXPECT_EQ(ui.m_bFnDefined, 0);
}
