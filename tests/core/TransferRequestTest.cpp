// Transfer requests and drop targets without a display: which open windows may receive data,
// and which data window lies under a drop point.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/TransferRequest.h"
#include "core/VTBasics.h"
#include "tests/platform/helpers/AlertRecorder.h"
#include "tests/platform/helpers/TestWnd.h"

namespace {

// A window of a given class that answers sub-code 34 with its document type and 107 with its
// ROM flag.
class DataWnd : public tvtest::TestWnd {
public:
    DataWnd(const char* className, int type, bool rom = false)
        : m_className(className), m_type(type), m_rom(rom)
    {
    }
    CRuntimeClass* GetRuntimeClass() override
    {
        // The name is put into the runtime class at each query, so a test window can pass for a
        // class such as "TVTBank" without that class being involved. Only the pointer is kept, so
        // the string given to the constructor must outlive the window; the literals used here do.
        m_runtimeClass.m_lpszClassName = m_className;
        return &m_runtimeClass;
    }
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The record travels by address in lParam. Any sub-code other than 34 and 107 goes on to
        // TestWnd, as do all other messages.
        if (message == WM_USER) {
            const auto* record = reinterpret_cast<const Message*>(lParam);
            if (record->m_code == 34)
                return m_type;
            if (record->m_code == 107)
                return m_rom ? 1 : 0;
        }
        return TestWnd::MessageMap(message, wParam, lParam);
    }

private:
    const char* m_className;
    int m_type;
    bool m_rom;
};

std::vector<std::string> Names(const CStringArray& names)
{
    std::vector<std::string> out;
    for (int i = 0; i < names.GetSize(); ++i)
        out.emplace_back(names[i]);
    return out;
}

// The desk: a top-level window at (100, 100) on the screen with data windows inside.
class Desk : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(top.Create(nullptr, "desk", WS_VISIBLE, CRect(100, 100, 700, 500), nullptr, 0));
    }
    void TearDown() override
    {
        // Windows are destroyed in reverse order of creation, so a child such as a bank inside a
        // set goes before its parent, and the desk goes last. The objects themselves are freed
        // later, with the fixture.
        for (auto it = windows.rbegin(); it != windows.rend(); ++it)
            (*it)->DestroyWindow();
        top.DestroyWindow();
    }
    DataWnd* Add(CWnd& parent, const char* className, int type, const CRect& rect,
                 const char* title = "", bool rom = false)
    {
        // Each window has its own allocation, so the pointer handed back stays valid when a later
        // Add makes the vector grow.
        windows.push_back(std::make_unique<DataWnd>(className, type, rom));
        DataWnd* window = windows.back().get();
        EXPECT_TRUE(window->Create(nullptr, "", WS_VISIBLE, rect, &parent, 0));
        window->SetWindowText(title);
        return window;
    }

    struct Drop {
        int result;
        CWnd* found;
        CWnd* enclosing;
        bool isSource;
        bool sourceInside;
    };
    // Drops at a point of the desk's client area.
    Drop DropAt(int x, int y, CWnd* source)
    {
        // The outputs start with values that a miss must change, so a null or false result shows
        // that the search wrote it and did not just leave it alone.
        Drop drop{-1, &top, &top, true, true};
        // The desk's client area starts at its frame's corner on the screen.
        CRect frame;
        top.GetWindowRect(&frame);
        // With the desk at (100, 100), DropAt(50, 50) asks for the screen point (150, 150).
        POINT point{frame.left + x, frame.top + y};
        drop.result = basics.FindDropWindowAt(&top, source, point, drop.found, drop.enclosing,
                                              drop.isSource, drop.sourceInside);
        return drop;
    }

    tvtest::TestWnd top;
    std::vector<std::unique_ptr<DataWnd>> windows;
    VTBasics basics;
};

}  // namespace

TEST_F(Desk, RequestOffersTheDataWindowsItsFlagsAccept)
{
    // The requester is itself a writable bank, yet it is in none of the expected lists: a window
    // is not offered as a target for its own data.
    DataWnd* requester = Add(top, "TVTBank", kDocTypeBank, CRect(0, 0, 10, 10), "Requester");
    Add(top, "TVTBank", kDocTypeBank, CRect(0, 0, 10, 10), "User Bank");
    Add(top, "TVTBank", kDocTypeBank, CRect(0, 0, 10, 10), "ROM Bank", true);
    Add(top, "TVTEdit", kDocTypeEditor, CRect(0, 0, 10, 10), "Editor");
    Add(top, "TVTDBase", kDocTypeCollection, CRect(0, 0, 10, 10), "Collection");
    Add(top, "TVTGrp", kDocTypeSet, CRect(0, 0, 10, 10), "Set");
    Add(top, "Other", 12345, CRect(0, 0, 10, 10), "Not data");
    struct Case {
        unsigned char flags;
        std::vector<std::string> names;
    };
    // Flags 0 accept every kind, in the order the windows were added. The ROM bank appears
    // nowhere, and the window of type 12345 is not offered even under kTransferOther.
    const Case cases[] = {
        {0, {"User Bank", "Editor", "Collection", "Set"}},
        {kTransferBanks, {"User Bank"}},
        {kTransferEditors | kTransferSets, {"Editor", "Set"}},
        {kTransferOther, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.flags));
        CStringArray names;
        CPtrArray found;
        // Names and windows are collected in step, so index i must mean the same window in both
        // arrays; the inner loop checks this by title. Both arrays are new for each case because
        // the callback adds to them.
        TransferContext context{requester, &names, c.flags, &found};
        ForEach(&top, IsTransferable, &context);
        EXPECT_EQ(Names(names), c.names);
        ASSERT_EQ(found.GetSize(), names.GetSize());
        for (int i = 0; i < found.GetSize(); ++i) {
            char title[128] = {};
            static_cast<CWnd*>(found[i])->GetWindowText(title, sizeof title);
            EXPECT_EQ(std::string(names[i]), std::string(title));
        }
    }
}

TEST_F(Desk, RequestWithoutDestinationsSaysSoAndAPluginAsksNothing)
{
    DataWnd* requester = Add(top, "TVTBank", kDocTypeBank, CRect(0, 0, 10, 10), "Requester");
    Add(top, "TVTBank", kDocTypeBank, CRect(0, 0, 10, 10), "ROM Bank", true);
    tvtest::AlertRecorder alerts;
    // These presets must come through both calls unchanged: a request that returns 0 leaves the
    // caller's choice and option alone.
    CWnd* chosen = &top;
    unsigned char option = 7;
    EXPECT_EQ(basics.TransferReq(&top, requester, &chosen, &option, nullptr, 0), 0);
    EXPECT_EQ(alerts.CountShowing("There are no available windows to copy to."), 1);
    EXPECT_EQ(chosen, &top);
    EXPECT_EQ(option, 7);

    // Environment is static and shared by all services objects, so the old value is put back
    // before the checks go on.
    const int environment = VTBasics::Environment;
    VTBasics::Environment = 2;
    EXPECT_EQ(basics.TransferReq(&top, requester, &chosen, &option, nullptr, 0), 0);
    VTBasics::Environment = environment;
    // Still one alert, the one from the first request: in environment 2 the second returned 0
    // silently.
    EXPECT_EQ(alerts.Alerts().size(), 1u);
}

TEST_F(Desk, DropFindsTheDataWindowAndTheOneAroundIt)
{
    DataWnd* set = Add(top, "TVTGrp", kDocTypeSet, CRect(0, 0, 300, 300));
    DataWnd* bank = Add(*set, "TVTBank", kDocTypeBank, CRect(10, 10, 150, 150));
    DataWnd* editor = Add(*set, "TVTEdit", kDocTypeEditor, CRect(160, 10, 290, 150));
    // A plain window between the desk and a bank is searched through.
    DataWnd* pane = Add(top, "CWnd", 0, CRect(320, 0, 600, 300));
    // The rectangle is relative to the pane, so in desk coordinates this bank covers x 330 to 520
    // and y 10 to 200, and the drop at (400, 50) falls inside it.
    DataWnd* paneBank = Add(*pane, "TVTBank", kDocTypeBank, CRect(10, 10, 200, 200));
    // The set list lies over a bank and is never a drop target.
    Add(top, "TVTBank", kDocTypeBank, CRect(0, 310, 200, 390));
    Add(top, "VTSetList", 0, CRect(0, 310, 200, 390));

    Drop onBank = DropAt(50, 50, bank);
    EXPECT_EQ(onBank.result, 1);
    EXPECT_EQ(onBank.found, bank);
    EXPECT_EQ(onBank.enclosing, set);
    EXPECT_TRUE(onBank.isSource);
    EXPECT_TRUE(onBank.sourceInside);

    // The source bank lies in the pane, outside the set that holds the editor, so both source
    // flags must be false.
    Drop onEditor = DropAt(200, 50, paneBank);
    EXPECT_EQ(onEditor.found, editor);
    EXPECT_EQ(onEditor.enclosing, set);
    EXPECT_FALSE(onEditor.isSource);
    EXPECT_FALSE(onEditor.sourceInside);

    // The set's children end at y = 150, so y = 250 hits the set alone, and no data window lies
    // around it.
    Drop onSetItself = DropAt(100, 250, nullptr);
    EXPECT_EQ(onSetItself.found, set);
    EXPECT_EQ(onSetItself.enclosing, nullptr);

    Drop throughPane = DropAt(400, 50, nullptr);
    EXPECT_EQ(throughPane.found, paneBank);
    EXPECT_EQ(throughPane.enclosing, nullptr);

    // The desk is 600 wide, so x = 650 is beyond its right edge; (100, 350) falls on the set list
    // that covers a bank.
    for (POINT empty : {POINT{650, 350}, POINT{100, 350}}) {
        SCOPED_TRACE(empty.x);
        Drop none = DropAt(empty.x, empty.y, bank);
        EXPECT_EQ(none.result, 0);
        EXPECT_EQ(none.found, nullptr);
        EXPECT_EQ(none.enclosing, nullptr);
        EXPECT_FALSE(none.isSource);
        EXPECT_FALSE(none.sourceInside);
    }
}
