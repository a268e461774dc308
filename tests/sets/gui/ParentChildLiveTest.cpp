// A set window on screen with the test parent/child library: the reference searches run through
// its delay thread and its workers answer by posted messages that the message loop delivers;
// its clipboard commands copy and paste components between two live sets; a dropped SysEx file
// is transmitted in the single-instrument program.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>

#include "core/private/DropList.h"
#include "hostshim/App.h"
#include "hostshim/Messages.h"
#include "hostshim/MsgBox.h"
#include "sets/ParentChild.h"
#include "sets/ParentChildEngine.h"
#include "sets/VTGroupCustomCtl.h"
#include "tests/platform/helpers/AlertRecorder.h"
#include "tests/platform/helpers/TestWnd.h"
#include "tests/sets/helpers/ParentChildSet.h"
#include "TempHome.h"

namespace {

using namespace pctest;

// Runs the message loop until done holds or five seconds pass.
bool RunUntil(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done() && std::chrono::steady_clock::now() < deadline)
        PeekMessage(nullptr, nullptr, 0, 0, 0);
    return done();
}

struct LiveSet {
    LiveSet()
    {
        // A message box would wait for a person: its text fails the test instead.
        HsSetAlertHook(
            [](const HsAlert& alert, void*) {
                ADD_FAILURE() << alert.text;
                return 0;
            },
            nullptr);
        set.basics->instruments = tvtest::MakeTempDir("pclive") + "/I";
        InstallLibrary(set.basics->instruments, "ParentChild.so");
        created = parent.Create(nullptr, "set", WS_VISIBLE, CRect(0, 0, 500, 400), nullptr, 0) &&
                  set.window->Create(&parent);
    }
    ~LiveSet()
    {
        set.Close();
        parent.DestroyWindow();
        HsSetAlertHook(nullptr, nullptr);
    }
    PcSet set{{.id = kMultiBank, .multis = true},
              {.id = kChildBank, .unitType = "CH", .related = kMultiBank, .children = true},
              {.id = kOtherChildBank, .unitType = "CH", .related = kMultiBank, .children = true}};
    tvtest::TestWnd parent;
    bool created = false;
};

TEST(ParentChildLive, SearchesAndWorkersAnswerThroughTheMessageLoop)
{
    ASSERT_TRUE(HsInitGtk()) << "no display";
    LiveSet live;
    ASSERT_TRUE(live.created);
    TVTGrp& window = *live.set.window;
    Refer(live.set.File(kMultiBank), 1, kChildBank, {2, 0});
    Refer(live.set.File(kMultiBank), 3, kOtherChildBank, {3});
    ASSERT_EQ(window.SendMessage(33134, kMultiBank, 0), 1);
    window.ParentChild_InitializeDataList();
    window.SendMessage(33142, 0, 0);
    ASSERT_TRUE(RunUntil([&] { return window.findChildrenCount == 0; }));
    EXPECT_EQ(window.BankEntry(kChildBank)->m_pLinks->GetCount(2), 1);
    EXPECT_EQ(window.BankEntry(kOtherChildBank)->m_pLinks->GetCount(3), 1);
    EXPECT_EQ(window.BankEntry(kOtherChildBank)->m_pLinks->GetCount(2), 0);
    EXPECT_EQ(window.SendMessage(33155, kChildBank, 0), 1);

    // The texts of a child bank: the search waits 60 ms on the delay thread for its step.
    std::vector<char> names(4 * kReferenceSlotSize, 'k');
    window.SendMessage(33069, reinterpret_cast<WPARAM>(names.data()), reinterpret_cast<LPARAM>(live.set.File(kChildBank)));
    EXPECT_EQ(window.parentChildProcs.GetSize(), 1);
    ASSERT_TRUE(RunUntil([&] { return window.parentChildProcs.IsEmpty(); }));
    char multi1[96] = {};
    live.set.doc->GetPatchName(live.set.File(kMultiBank), multi1, 1);
    EXPECT_STREQ(&names[0], multi1);
    EXPECT_STREQ(&names[2 * kReferenceSlotSize], multi1);
    EXPECT_STREQ(&names[1 * kReferenceSlotSize], "");

    // A line asked by a bank window comes back to it.
    EXPECT_EQ(window.SendMessage(33137, kChildBank, 3), 1);
    ASSERT_TRUE(RunUntil([&] { return window.pendingLineCount == 0; }));
    const auto& sent = live.set.Window(kChildBank).messages;
    EXPECT_NE(std::find(sent.begin(), sent.end(), std::pair<UINT, WPARAM>{33143, 3}), sent.end());
}

TEST(ParentChildLive, ASetStillSearchingRefusesAnotherInItsPlaceAndSaysWhy)
{
    ASSERT_TRUE(HsInitGtk()) << "no display";
    LiveSet live;
    ASSERT_TRUE(live.created);
    TVTGrp& window = *live.set.window;
    tvtest::AlertRecorder alerts;
    // A search that outlasts the set's wait: the open the user asked for does not happen.
    window.findChildrenCount = 1;
    EXPECT_EQ(window.SendMessage(32977, kSetGivenUpForAnother, 0), 1);
    window.findChildrenCount = 0;
    EXPECT_EQ(window.SendMessage(32977, kSetGivenUpForAnother, 0), 0);
    EXPECT_EQ(alerts.Alerts().size(), 1u);
    EXPECT_EQ(alerts.CountShowing("Set", "The Set is still looking up its components' parents and "
                                         "children.\nWait a moment, then try again."),
              1);
}

TEST(ParentChildLive, CopyAndPasteCommandsMoveComponentsBetweenSets)
{
    ASSERT_TRUE(HsInitGtk()) << "no display";
    LiveSet from;
    LiveSet into;
    ASSERT_TRUE(from.created && into.created);
    from.set.File(kChildBank)->m_pBody[5] = 0x55;
    VTGroupCustomCtl& list = *from.set.window->ownedCtl;
    for (int i = 0; i < list.GetCount(); ++i)
        list.SetSel(i, false);
    list.SetSel(list.GetIndexOfItemData(from.set.window->BankEntry(kChildBank)), true);
    from.set.window->SendMessage(WM_COMMAND, 57634, 0);
    into.set.window->SendMessage(WM_COMMAND, 57637, 0);
    EXPECT_EQ(into.set.File(kChildBank)->m_pBody[5], 0x55);
    EXPECT_EQ(TVTGrpParts::CutDataList(), nullptr);
}

TEST(ParentChildLive, ADroppedSysExFileIsTransmitted)
{
    ASSERT_TRUE(HsInitGtk()) << "no display";
    LiveSet live;
    ASSERT_TRUE(live.created);
    live.set.basics->programType = 5;
    const std::string folder = tvtest::MakeTempDir("pcdrop");
    tvtest::WriteFileBytes(folder + "/patch.syx", std::string("\xF0\x43\x10\x01\xF7", 5));
    HsDropList list;
    list.paths = {folder + "/patch.syx", folder + "/song.mid"};
    live.set.window->SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(&list), 0);
    EXPECT_EQ(live.set.basics->sent.size(), 1u);
}

}  // namespace
