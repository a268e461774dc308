// The demo set's bank to the collection as a new user moves a patch there in the running
// program: the bank window opened from the set, View > Collection, and a patch dragged with the
// display's pointer from the bank's grid onto the collection pane. The pane lists the patch,
// "Default.klc" holds it when the program has ended, and started again the pane shows it.
// Pictures of the pane are left in the test output.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bank/TVTBankWindow.h"
#include "collection/TVTDBase.h"
#include "collection/VTDBaseDoc.h"
#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/disk/VTDataList.h"
#include "gtk/private/NativeWidgets.h"
#include "hostshim/App.h"
#include "shell/MainFrame.h"
#include "tests/platform/gui/helpers/GdkInput.h"
#include "tests/platform/gui/helpers/XUser.h"
#include "tests/shell/gui/helpers/DemoSetRows.h"
#include "tests/shell/gui/helpers/ProgramRun.h"
#include "tests/shell/gui/helpers/RoadStart.h"
#include "tests/shell/helpers/ShellTestSupport.h"

namespace {

constexpr int kWaitMs = 10000;

// The patch names the pane lists, in order.
std::vector<std::string> PaneNames(TVTDBase& pane)
{
    std::vector<std::string> names;
    for (VTDataList* entry : pane.m_doc->Entries())
        names.push_back(entry->m_pDataFile != nullptr ? pane.m_doc->PatchName(entry->m_pDataFile) : "<set>");
    return names;
}

struct WalkSeen {
    bool bankShown = false;
    bool paneShown = false;
    std::string dragged;             // the name of the patch dragged
    std::vector<std::string> before;  // the pane's names before the drag
    std::vector<std::string> after;   // and after it
};

}  // namespace

TEST(CollectionDragWalk, APatchDraggedFromTheBankWindowLandsInThePaneAndIsKept)
{
    ASSERT_TRUE(HsInitGtk()) << "no display";
    tvtest::XUser user;
    ASSERT_TRUE(user.Ready()) << "no XTEST on the display";
    WalkSeen seen;
    const tvtest::ProgramRun run = tvtest::RunProgram([&](CMainFrame& frame) {
        TVTGrp* set = tvtest::SetWindowOf(frame);
        VTDataList* bank = set != nullptr ? tvtest::EntryOf(set, tvtest::kDemoBank) : nullptr;
        CPoint row;
        ASSERT_TRUE(bank != nullptr && tvtest::RowMiddle(set->ownedCtl, tvtest::kDemoBank, row))
            << "no demo bank in the set";
        tvtest::MarkBankDefined(bank);
        tvtest::DoubleClick(*set->ownedCtl, row);
        tvtest::Pump([&] { return bank->m_pEditorWnd != nullptr && bank->m_pEditorWnd->IsWindowVisible(); }, kWaitMs);
        auto* window = dynamic_cast<TVTBankWindow*>(bank->m_pEditorWnd);
        seen.bankShown = window != nullptr && window->IsWindowVisible();
        ASSERT_TRUE(seen.bankShown) << "the bank window did not open";
        auto* pane = dynamic_cast<TVTDBase*>(tvtest::ShowCollection(frame, kWaitMs));
        seen.paneShown = pane != nullptr;
        ASSERT_TRUE(seen.paneShown) << "View > Collection showed no pane";
        tvtest::Settle(300);
        seen.before = PaneNames(*pane);

        GtkWidget* grid = HsWidgetOf(window->grid.m_hWnd);
        GtkWidget* list = HsWidgetOf(pane->List().m_hWnd);
        ASSERT_NE(grid, nullptr);
        ASSERT_NE(list, nullptr);
        // The third patch, onto the pane's empty part below its rows.
        constexpr int kPatch = 2;
        CPoint cell;
        ASSERT_TRUE(tvtest::PatchPoint(window->grid, kPatch, cell)) << "the patch is not shown";
        char name[VTBasics::kPatchNameSize + 1] = {};
        frame.m_client.m_basics->GetPatchName(window->dataFile, kPatch, name);
        seen.dragged = name;
        GtkAllocation area;
        gtk_widget_get_allocation(list, &area);
        const size_t count = pane->m_doc->Entries().size();
        user.Drag(grid, cell.x, cell.y, list, area.width / 2, area.height - 20);
        tvtest::Pump([&] { return pane->m_doc->Entries().size() > count; }, kWaitMs);
        tvtest::Settle(300);
        seen.after = PaneNames(*pane);
        tvtest::SavePicture(HsNativeOf(frame.m_pWindow)->window, "tonevault-collection-dragged-patch");
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.alerts.empty()) << run.alerts.front();
    std::vector<std::string> expected = seen.before;
    expected.push_back(seen.dragged);
    EXPECT_EQ(seen.after, expected) << "the patch was not added to the pane";

    // Kept in "Default.klc" when the program ended, and shown by the pane when it starts again.
    std::vector<std::string> kept;
    std::vector<std::string> shownAgain;
    const tvtest::ProgramRun again = tvtest::RunProgram([&](CMainFrame& frame) {
        kept = tvtest::DefaultCollectionNames(frame.m_client.m_basics);
        auto* pane = dynamic_cast<TVTDBase*>(tvtest::ShowCollection(frame, kWaitMs));
        ASSERT_NE(pane, nullptr);
        shownAgain = PaneNames(*pane);
        tvtest::Settle(300);
        tvtest::SavePicture(HsNativeOf(frame.m_pWindow)->window, "tonevault-collection-drag-restarted");
    });
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(kept, expected);
    EXPECT_EQ(shownAgain, expected);
}
