// The list, tree and tab controls and the property sheet without a display: the rows and their
// sort, selection, columns, tree items and handles, tabs, and the slot orders.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/private/ListModel.h"
#include "gtk/private/ListTables.h"
#include "gtk/private/Segments.h"
#include "helpers/AlertRecorder.h"
#include "helpers/ListRow.h"
#include "helpers/TestWnd.h"
#include "helpers/VtableSlot.h"
#include "hostshim/Gdi.h"
#include "hostshim/ListControls.h"
#include "hostshim/PropertySheet.h"

using tvtest::SlotOf;
using tvtest::TestWnd;

namespace {

// ---- the rows ---------------------------------------------------------------------------

std::vector<std::string> Texts(const HsListRows& rows)
{
    std::vector<std::string> texts;
    for (int i = 0; i < rows.Count(); ++i)
        texts.push_back(rows.At(i)->text);
    return texts;
}

TEST(ListRows, SortMovesEachRowWholeWithItsSelection)
{
    // The owner's text for each data value; the rows' own texts differ on purpose.
    const std::vector<std::pair<uintptr_t, std::string>> owner = {
        {10, "pad"}, {20, "Bass"}, {30, "brass"}, {40, "bass"}, {50, "Organ"}};
    // Stands in for the owner of the list, which knows the sort text only by the row's data value.
    // An unknown value gives an empty text.
    auto keyOf = [&](uintptr_t data) {
        for (const auto& [value, text] : owner)
            if (value == data)
                return text;
        return std::string();
    };
    // Case is ignored, or "Organ" would come before "bass". Descending is not the ascending order
    // read backwards: 20 stays ahead of 40 in both, because equal texts keep the order they were
    // inserted in.
    struct Case {
        const char* name;
        bool ascending;
        std::vector<uintptr_t> order;
    };
    // "Bass" and "bass" compare equal and keep their order.
    const Case cases[] = {{"ascending", true, {20, 40, 30, 50, 10}},
                          {"descending", false, {10, 50, 30, 20, 40}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HsListRows rows;
        // Text, image and selection are all derived from the data value: 30 gives "row30", image 3
        // and selected. After the sort, each row can be checked against its own data, and a field
        // left behind would show.
        for (const auto& [value, text] : owner)
            rows.Insert(rows.Count(), {"row" + std::to_string(value), value,
                                       static_cast<uint32_t>(value / 10), value == 30 || value == 50});
        rows.Sort(keyOf, c.ascending);
        // Stops here if a row was lost, because the loop below reads a row and an expected value
        // for each position.
        ASSERT_EQ(rows.Count(), 5);
        for (int i = 0; i < rows.Count(); ++i) {
            const HsListRow* row = rows.At(i);
            EXPECT_EQ(row->data, c.order[static_cast<size_t>(i)]);
            EXPECT_EQ(row->text, "row" + std::to_string(row->data));
            EXPECT_EQ(row->image, row->data / 10);
            EXPECT_EQ(row->selected, row->data == 30 || row->data == 50);
        }
        EXPECT_EQ(rows.SelectedCount(), 2);
    }
}

TEST(ListRows, InsertAppendsOutsideTheListAndCountsTheSelection)
{
    HsListRows rows;
    EXPECT_EQ(rows.Insert(0, {"a"}), 0);
    // Row 5 does not exist yet, so the row goes to the end, and the answer is the place it really
    // got.
    EXPECT_EQ(rows.Insert(5, {"c"}), 1);
    EXPECT_EQ(rows.Insert(1, {"b", 0, 0, true}), 1);
    // A negative row appends as well. CListCtrl::InsertItem is stricter and refuses it.
    EXPECT_EQ(rows.Insert(-3, {"d"}), 3);
    EXPECT_EQ(Texts(rows), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(rows.SelectedRows(), std::vector<int>{1});
    EXPECT_FALSE(rows.Erase(4));
    // The erased row was the only selected one, so the count of selected rows must fall with it.
    EXPECT_TRUE(rows.Erase(1));
    EXPECT_EQ(rows.SelectedCount(), 0);
    // Three rows are left, which makes 2 the last valid row.
    EXPECT_FALSE(rows.Select(3, true));
    rows.SelectAll(true);
    EXPECT_EQ(rows.SelectedRows(), (std::vector<int>{0, 1, 2}));
    rows.Clear();
    EXPECT_EQ(rows.SelectedCount(), 0);
}

// ---- the list control -------------------------------------------------------------------

class ListControlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The controls need a parent with a window. They are locals of the tests, so they are
        // destroyed before this frame, which belongs to the fixture.
        ASSERT_TRUE(frame.Create(nullptr, "frame", 0, CRect(0, 100, 500, 400), nullptr, 0));
        // Creating the frame may itself record calls; dropping them lets each test count only what
        // it causes.
        frame.calls.clear();
    }

    TestWnd frame;
};

TEST_F(ListControlsTest, ListCreationNeedsAParentAndHappensOnce)
{
    CListCtrl list;
    // Before Create there is no view to ask: the count is 0, and the calls that answer with a row,
    // column or width give -1.
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_EQ(list.InsertItem(0, "x"), -1);
    EXPECT_EQ(list.InsertColumn(0, "Name"), -1);
    EXPECT_EQ(list.GetColumnWidth(0), -1);
    // The refusal leaves the object unused, so the next Create on it still works.
    EXPECT_FALSE(list.Create(WS_VISIBLE, CRect(0, 0, 100, 100), nullptr, 5));
    ASSERT_TRUE(list.Create(WS_VISIBLE, CRect(10, 10, 210, 110), &frame, 5));
    // Kept to show that the refused second Create leaves the first window in place.
    HWND view = list.m_hWnd;
    EXPECT_EQ(view->m_tag, 5);
    EXPECT_EQ(view->m_parent, frame.m_hWnd);
    EXPECT_FALSE(list.Create(WS_VISIBLE, CRect(10, 10, 210, 110), &frame, 6));
    EXPECT_EQ(list.m_hWnd, view);
    EXPECT_EQ(list.GetItemCount(), 0);

    // Without WS_VISIBLE the control is created all the same, but hidden.
    CListCtrl hidden;
    ASSERT_TRUE(hidden.Create(0, CRect(0, 0, 50, 50), &frame, 6));
    EXPECT_FALSE(hidden.IsWindowVisible());
}

TEST_F(ListControlsTest, InsertItemPlacesRowsAndReturnsTheRowUsed)
{
    CListCtrl list;
    ASSERT_TRUE(list.Create(WS_VISIBLE, CRect(0, 0, 200, 100), &frame, 5));
    EXPECT_EQ(list.InsertItem(0, "one"), 0);
    EXPECT_EQ(list.InsertItem(1, "two"), 1);
    EXPECT_EQ(list.InsertItem(2, "three"), 2);
    EXPECT_EQ(list.InsertItem(0, "zero", 7), 0);
    // Four rows exist, so 99 becomes row 4, the new end.
    EXPECT_EQ(list.InsertItem(99, "last"), 4);
    // Refused, and no row is added.
    EXPECT_EQ(list.InsertItem(-1, "negative"), -1);
    // The mask names text and data but not the image, so the 3 is ignored and the row shows image
    // 0.
    EXPECT_EQ(list.InsertItem(LVIF_TEXT | LVIF_PARAM, 1, "half", 0, 0, 3, 0xBEEF), 1);
    EXPECT_EQ(list.GetItemCount(), 6);

    struct Expect {
        const char* text;
        int image;
        unsigned long data;
    };
    // The order after all the inserts: "zero" pushed the first three down, "last" went to the end
    // and "half" then took row 1.
    const Expect rows[] = {{"zero", 7, 0}, {"half", 0, 0xBEEF}, {"one", 0, 0},
                           {"two", 0, 0},  {"three", 0, 0},     {"last", 0, 0}};
    for (int row = 0; row < 6; ++row) {
        SCOPED_TRACE(row);
        const tvtest::ListRow shown = tvtest::ReadRow(list, row);
        ASSERT_TRUE(shown.found);
        EXPECT_EQ(shown.text, rows[row].text);
        EXPECT_EQ(shown.image, rows[row].image);
        EXPECT_EQ(list.GetItemData(row), rows[row].data);
    }

    EXPECT_FALSE(list.DeleteItem(6));
    EXPECT_FALSE(list.DeleteItem(-1));
    // The last row goes first, so the numbers of the others hold for the next call. Once row 0 is
    // gone too, "half" is the first row.
    EXPECT_TRUE(list.DeleteItem(5));
    EXPECT_TRUE(list.DeleteItem(0));
    EXPECT_EQ(list.GetItemData(0), 0xBEEFu);
    // A row that does not exist answers 0, which is also the data of a row that was given none.
    EXPECT_EQ(list.GetItemData(9), 0u);
    EXPECT_TRUE(list.DeleteAllItems());
    EXPECT_EQ(list.GetItemCount(), 0);
}

TEST_F(ListControlsTest, ItemTextsStayAsciiAndGetItemStaysInsideTheBuffer)
{
    CListCtrl list;
    ASSERT_TRUE(list.Create(WS_VISIBLE, CRect(0, 0, 200, 100), &frame, 5));
    list.InsertItem(0, "Strings 1");
    // No column 3 was ever added. The row has a single text, and any column number sets it, as the
    // full read further down shows.
    EXPECT_TRUE(list.SetItemText(0, 3, "Strings 2"));
    // The answer is TRUE even though nothing changed, so callers cannot detect the refusal from
    // it.
    EXPECT_TRUE(list.SetItemText(0, 0, "Stri\xE9ngs"));  // not ASCII: the row keeps its text
    EXPECT_FALSE(list.SetItemText(1, 0, "none"));
    char small[6];
    // Filled with a marker, so a write past the allowed length can be seen.
    std::memset(small, 'x', sizeof small);
    _LVITEM item{};
    item.mask = LVIF_TEXT;
    item.pszText = small;
    // The limit includes the closing zero: 4 leaves room for the three characters "Str".
    item.cchTextMax = 4;
    ASSERT_TRUE(list.GetItem(&item));
    EXPECT_STREQ(small, "Str");
    EXPECT_EQ(small[5], 'x');
    char room[256];
    item.pszText = room;
    // Zero does not mean an empty buffer: the text is copied whole, so the caller must have room
    // for it.
    item.cchTextMax = 0;
    ASSERT_TRUE(list.GetItem(&item));
    EXPECT_STREQ(room, "Strings 2");
    item.iItem = 1;
    EXPECT_FALSE(list.GetItem(&item));
    EXPECT_FALSE(list.GetItem(nullptr));
}

TEST_F(ListControlsTest, RowsWaitForTheRedrawFlagBeforeTheyShow)
{
    CListCtrl list;
    ASSERT_TRUE(list.Create(WS_VISIBLE, CRect(0, 0, 200, 100), &frame, 5));
    list.SetRedraw(FALSE);
    // With redraw off the row counts at once, but the view is only marked as needing a reload.
    list.InsertItem(0, "a");
    EXPECT_EQ(list.m_bPendingReload, 1);
    EXPECT_EQ(list.GetItemCount(), 1);
    // Turning redraw on carries out the waiting reload and clears the mark; later inserts then
    // leave nothing pending.
    list.SetRedraw(TRUE);
    EXPECT_EQ(list.m_bPendingReload, 0);
    list.InsertItem(1, "b");
    EXPECT_EQ(list.m_bPendingReload, 0);
}

TEST_F(ListControlsTest, SelectionByTheProgramListsRowsInOrderAndNeverNotifies)
{
    CListCtrl list;
    ASSERT_TRUE(list.Create(WS_VISIBLE, CRect(0, 0, 200, 100), &frame, 5));
    for (int row = 0; row < 6; ++row)
        list.InsertItem(row, "row");
    frame.calls.clear();

    // A position is a place among the selected rows, counted from 1, and not a row number. 0 means
    // there is none.
    int position = list.GetFirstSelectedItemPosition();
    EXPECT_EQ(position, 0);
    EXPECT_EQ(list.GetNextSelectedItem(position), -1);

    // Selected from the bottom up on purpose: the walk below must still give row 1 before row 4.
    EXPECT_TRUE(list.SetItemState(4, LVIS_SELECTED, LVIS_SELECTED));
    EXPECT_TRUE(list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED));
    EXPECT_TRUE(list.SetItemState(2, LVIS_SELECTED, 0));  // the mask asks for nothing
    EXPECT_FALSE(list.SetItemState(9, LVIS_SELECTED, LVIS_SELECTED));
    EXPECT_EQ(list.GetSelectedCount(), 2u);
    position = list.GetFirstSelectedItemPosition();
    EXPECT_EQ(position, 1);
    // Each call returns a row and moves the position on, from 1 to 2 and then to 0 after the last
    // selected row. A loop over the selection therefore ends when the position is 0.
    EXPECT_EQ(list.GetNextSelectedItem(position), 1);
    EXPECT_EQ(position, 2);
    EXPECT_EQ(list.GetNextSelectedItem(position), 4);
    EXPECT_EQ(position, 0);
    // Only two rows are selected, so there is no third place.
    int outside = 3;
    EXPECT_EQ(list.GetNextSelectedItem(outside), -1);

    // Rows keep their selection as rows come and go around them.
    list.InsertItem(0, "new");
    // The selected rows 1 and 4 have moved down to 2 and 5. Deleting row 2 then takes its
    // selection away with it.
    EXPECT_EQ(list.GetItemState(2, LVIS_SELECTED), LVIS_SELECTED);
    EXPECT_EQ(list.GetItemState(5, LVIS_SELECTED), LVIS_SELECTED);
    list.DeleteItem(2);
    EXPECT_EQ(list.GetSelectedCount(), 1u);

    // Row -1 stands for all rows, both for selecting and for clearing.
    EXPECT_TRUE(list.SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED));
    for (int row = 0; row < list.GetItemCount(); ++row)
        EXPECT_EQ(list.GetItemState(row, LVIS_SELECTED), LVIS_SELECTED);
    EXPECT_TRUE(list.SetItemState(-1, 0, LVIS_SELECTED));
    EXPECT_EQ(list.GetSelectedCount(), 0u);
    // The frame would be told of a selection made by the user, so code that selects rows must not
    // count on a WM_NOTIFY.
    EXPECT_EQ(frame.Count(WM_NOTIFY), 0);

    tvtest::AlertRecorder alerts;
    _LVITEM item{};
    // This form only shows a box. It answers TRUE, but the record has no effect.
    EXPECT_TRUE(list.SetItemState(0, &item));
    EXPECT_EQ(alerts.CountShowing("Not Implemented, are we using it?", "KLCore"), 1);
}

TEST_F(ListControlsTest, ColumnsKeepTheirWidthBetweenFourAndFourHundred)
{
    CListCtrl list;
    ASSERT_TRUE(list.Create(WS_VISIBLE, CRect(0, 0, 200, 100), &frame, 5));
    // Column numbers are names chosen by the caller: they may leave gaps and come in any order,
    // and InsertColumn returns the number it was given. Widths are brought into the range 4 to
    // 400, so 2 and -1 become 4 and 900 becomes 400.
    struct Case {
        int column;
        int width;
        int kept;
    };
    const Case cases[] = {{5, 120, 120}, {0, 2, 4}, {7, 900, 400}, {3, -1, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        EXPECT_EQ(list.InsertColumn(c.column, "Heading", 0, c.width), c.column);
        EXPECT_EQ(list.GetColumnWidth(c.column), c.kept);
    }
    char heading[] = "Bank";
    _LVCOLUMN record{};
    record.cx = 60;
    record.pszText = heading;
    EXPECT_EQ(list.InsertColumn(9, &record), 9);
    EXPECT_EQ(list.GetColumnWidth(9), 60);
    // Number 8 lies between two used numbers but was never added, so it has no width.
    EXPECT_EQ(list.GetColumnWidth(8), -1);
    EXPECT_TRUE(list.DeleteColumn(5));
    EXPECT_EQ(list.GetColumnWidth(5), -1);
    // The number is padded to three digits. The column need not exist: 123 was never added.
    EXPECT_STREQ(list.GetColumnID(7), "007");
    EXPECT_STREQ(list.GetColumnID(123), "123");
    EXPECT_EQ(list.SetImageList(nullptr, 1), nullptr);
}

// ---- the tree control -------------------------------------------------------------------

TEST_F(ListControlsTest, NewTreeHasTheTopRowAndItemsBelowIt)
{
    CTreeCtrl tree;
    EXPECT_EQ(tree.InsertItem("x"), nullptr);
    EXPECT_FALSE(tree.Create(WS_VISIBLE, CRect(0, 0, 200, 300), nullptr, 8));
    ASSERT_TRUE(tree.Create(WS_VISIBLE, CRect(0, 0, 200, 300), &frame, 8));
    // Null stands for the top row, whose children are the first visible level. A new tree has
    // none.
    EXPECT_EQ(tree.GetChildItem(nullptr), nullptr);
    // The top row is reached through the table, since the calls of the control give null in its
    // place.
    EXPECT_EQ(tree.Table()->m_items.Root()->text, "Instruments");

    HTREEITEM synths = tree.InsertItem("Synths");
    HTREEITEM drums = tree.InsertItem("Drums", 1, 2);
    // Unlike in the list, the data is kept although the mask names only the text: 0x55 is read
    // back below.
    HTREEITEM lead = tree.InsertItem(TVIF_TEXT, "Lead", 3, 4, 0, 0, 0x55, synths, nullptr);
    HTREEITEM pad = tree.InsertItem("Pad", synths);
    ASSERT_NE(synths, nullptr);
    // An item of the first level reports null, not the handle of the top row.
    EXPECT_EQ(tree.GetParentItem(synths), nullptr);
    EXPECT_EQ(tree.GetParentItem(lead), synths);
    EXPECT_EQ(tree.GetChildItem(nullptr), synths);
    EXPECT_EQ(tree.GetNextItem(synths, TVGN_NEXT), drums);
    EXPECT_EQ(tree.GetNextItem(drums, TVGN_NEXT), nullptr);
    EXPECT_EQ(tree.GetNextItem(synths, 4), nullptr);
    // Children stay in the order they were inserted; a null "insert after" puts the item at the
    // end.
    EXPECT_EQ(tree.GetChildItem(synths), lead);
    EXPECT_EQ(tree.GetNextItem(lead, TVGN_NEXT), pad);
    EXPECT_TRUE(tree.ItemHasChildren(synths));
    EXPECT_FALSE(tree.ItemHasChildren(drums));
    EXPECT_FALSE(tree.ItemHasChildren(nullptr));
    EXPECT_EQ(tree.GetItemData(lead), 0x55u);
    EXPECT_STREQ(tree.GetItemText(pad), "Pad");
    EXPECT_TRUE(tree.SetItemText(pad, "Warm pad"));
    // As with list rows, text that is not ASCII is dropped while the answer stays TRUE.
    EXPECT_TRUE(tree.SetItemText(pad, "Pad \xE9t\xE9"));
    EXPECT_STREQ(tree.GetItemText(pad), "Warm pad");
    EXPECT_FALSE(tree.SetItemText(nullptr, "x"));

    tagTVINSERTSTRUCT record{};
    record.hParent = drums;
    record.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_STATE;
    record.item.pszText = const_cast<char*>("Kit");
    record.item.lParam = 9;
    HTREEITEM kit = tree.InsertItem(&record);
    EXPECT_EQ(tree.GetParentItem(kit), drums);
    EXPECT_EQ(tree.InsertItem(static_cast<tagTVINSERTSTRUCT*>(nullptr)), nullptr);

    // The top row survives and only loses its text, so items can be added again without another
    // Create.
    EXPECT_TRUE(tree.DeleteAllItems());
    EXPECT_EQ(tree.GetChildItem(nullptr), nullptr);
    EXPECT_EQ(tree.Table()->m_items.Root()->text, "");
}

TEST_F(ListControlsTest, TreeRefusesHandlesOfDeletedItemsAndKeepsItsTopRow)
{
    CTreeCtrl tree;
    ASSERT_TRUE(tree.Create(WS_VISIBLE | TVS_CHECKBOXES, CRect(0, 0, 200, 300), &frame, 8));
    HTREEITEM parent = tree.InsertItem("Parent");
    HTREEITEM child = tree.InsertItem("Child", parent);
    HTREEITEM other = tree.InsertItem("Other");
    CTreeCtrl second;
    ASSERT_TRUE(second.Create(WS_VISIBLE, CRect(0, 0, 200, 300), &frame, 9));

    // Deleting an item takes its children along, so the handle in child is stale from here on. It
    // is not null, and each call below has to recognise that itself.
    EXPECT_TRUE(tree.DeleteItem(parent));
    EXPECT_FALSE(tree.DeleteItem(child));
    EXPECT_FALSE(tree.DeleteItem(nullptr));
    EXPECT_STREQ(tree.GetItemText(child), "");
    EXPECT_FALSE(tree.SetCheck(child, 1));
    EXPECT_EQ(tree.InsertItem("Orphan", child), nullptr);
    // The handle is still valid, but in the first tree. A handle counts only in the tree that gave
    // it out.
    EXPECT_EQ(second.InsertItem("Stranger", other), nullptr);
    EXPECT_EQ(tree.GetChildItem(nullptr), other);

    // The top row only shows up as the selection; deleting it would leave no tree.
    EXPECT_TRUE(tree.Select(other, TVGN_CARET));
    HTREEITEM root = tree.Table()->m_items.Root();
    EXPECT_FALSE(tree.DeleteItem(root));
    // Unlike the top row, a selected item can be deleted, and the selection does not keep its
    // handle.
    EXPECT_TRUE(tree.DeleteItem(other));
    EXPECT_EQ(tree.GetSelectedItem(), nullptr);
}

TEST_F(ListControlsTest, TreeChecksNeedTheCheckBoxStyleAndKeepTheLowByte)
{
    struct Case {
        DWORD style;
        BOOL check;
        BOOL result;
        BOOL kept;
    };
    // Only the low byte of the check value is stored: 0x1FF becomes 0xFF, and 0x100 becomes 0
    // although the call succeeds. Without the style nothing is stored and the answer is FALSE.
    const Case cases[] = {{0, 1, FALSE, 0},
                          {TVS_CHECKBOXES, 1, TRUE, 1},
                          {TVS_CHECKBOXES, 0x1FF, TRUE, 0xFF},
                          {TVS_CHECKBOXES, 0x100, TRUE, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.check);
        // A new tree for each case, because the check box style is given to Create.
        CTreeCtrl tree;
        ASSERT_TRUE(tree.Create(WS_VISIBLE | c.style, CRect(0, 0, 200, 300), &frame, 8));
        HTREEITEM item = tree.InsertItem("Item");
        EXPECT_EQ(tree.SetCheck(item, c.check), c.result);
        EXPECT_EQ(tree.GetCheck(item), c.kept);
    }
}

TEST_F(ListControlsTest, TreeSelectsByProgramQuietlyAndRefusesOtherCodes)
{
    CTreeCtrl tree;
    ASSERT_TRUE(tree.Create(WS_VISIBLE, CRect(0, 0, 200, 300), &frame, 8));
    HTREEITEM bank = tree.InsertItem("Bank");
    HTREEITEM patch = tree.InsertItem("Patch", bank);
    tvtest::AlertRecorder alerts;
    EXPECT_TRUE(tree.Select(patch, TVGN_CARET));
    EXPECT_EQ(tree.GetSelectedItem(), patch);
    // The flag must be 1 again after the call, or later selections by the user would go
    // unreported.
    EXPECT_EQ(tree.m_bNotify, 1);
    EXPECT_TRUE(alerts.Alerts().empty());
    // Only TVGN_CARET selects; another code shows a box and leaves the selection alone.
    EXPECT_FALSE(tree.Select(bank, 1));
    EXPECT_EQ(alerts.CountShowing("CTreeCtrl::Select() command not handled", "KLCore"), 1);
    EXPECT_FALSE(tree.Select(nullptr, TVGN_CARET));
    // The answer is TRUE, but the selection stays on the patch. Code that wants to move it has to
    // call Select with TVGN_CARET.
    EXPECT_TRUE(tree.SelectItem(bank));
    EXPECT_EQ(tree.GetSelectedItem(), patch);
    EXPECT_EQ(frame.Count(WM_NOTIFY), 0);

    EXPECT_TRUE(tree.Expand(bank, TVE_EXPAND));
    EXPECT_TRUE(tree.Expand(bank, TVE_COLLAPSE));
    EXPECT_FALSE(tree.Expand(bank, 3));
    EXPECT_FALSE(tree.EnsureVisible(nullptr));
    EXPECT_TRUE(tree.EnsureVisible(patch));
    EXPECT_EQ(tree.HitTest(CPoint(3, 4)), nullptr);
    tagTVHITTESTINFO info{};
    EXPECT_EQ(tree.HitTest(&info), nullptr);
    // Both forms of HitTest show the same box, hence two.
    EXPECT_EQ(alerts.CountShowing("not currently used or implemented", "KLCore"), 2);
    EXPECT_EQ(tree.WindowProc(330, 0, 0), 1);
}

TEST_F(ListControlsTest, TreeKeepsTheImageListsItIsGiven)
{
    CTreeCtrl tree;
    ASSERT_TRUE(tree.Create(WS_VISIBLE, CRect(0, 0, 200, 300), &frame, 8));
    // Only the addresses matter: they serve as distinct picture handles, and the numbers
    // themselves are not set or read here.
    int pictures[3];
    CImageList states;
    states.Attach(ImageList_Create(20, 20, 0, 1, 0));
    ImageList_Add(states.m_hImageList, &pictures[0], nullptr);
    ImageList_Add(states.m_hImageList, &pictures[1], nullptr);
    CImageList normal;
    normal.Attach(ImageList_Create(20, 20, 0, 1, 0));
    ImageList_Add(normal.m_hImageList, &pictures[2], nullptr);

    // The answer is null as no list was set before.
    EXPECT_EQ(tree.SetImageList(&states, TVSIL_STATE), nullptr);
    EXPECT_EQ(tree.SetImageList(&normal, TVSIL_NORMAL), nullptr);
    ASSERT_NE(tree.m_pStateImages, nullptr);
    // The two kinds are kept apart: two state pictures here and one normal picture below, in the
    // order they were added.
    ASSERT_EQ(tree.m_pStateImages->GetSize(), 2);
    EXPECT_EQ(tree.m_pStateImages->GetAt(1), &pictures[1]);
    ASSERT_NE(tree.m_pNormalImages, nullptr);
    EXPECT_EQ(tree.m_pNormalImages->GetAt(0), &pictures[2]);
    // Null takes the state images away again.
    tree.SetImageList(nullptr, TVSIL_STATE);
    EXPECT_EQ(tree.m_pStateImages, nullptr);
}

// ---- tabs and sheets --------------------------------------------------------------------

TEST_F(ListControlsTest, TabsAreAlwaysAppended)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, const char*>> inserts;
        std::vector<std::string> labels;
    };
    // The index does not choose the place: B and C, both inserted at 0, follow A. An index past
    // the end first fills the gap with empty tabs, so 5 on an empty control makes six. A label
    // that is not ASCII still adds a tab, which keeps the text "init".
    const Case cases[] = {
        {"at zero", {{0, "A"}, {0, "B"}, {0, "C"}}, {"A", "B", "C"}},
        {"beyond", {{5, "F"}}, {"", "", "", "", "", "F"}},
        {"not ASCII", {{0, "\xC4"}}, {"init"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTabCtrl tabs;
        EXPECT_FALSE(tabs.InsertItem(0, "x"));
        ASSERT_TRUE(tabs.Create(WS_VISIBLE, CRect(0, 0, 300, 24), &frame, 4));
        for (const auto& [index, label] : c.inserts)
            EXPECT_TRUE(tabs.InsertItem(index, label));
        EXPECT_EQ(tabs.GetItemCount(), static_cast<int>(c.labels.size()));
        // Reads the labels from the segments behind the window, as that is where the tabs are
        // stored.
        EXPECT_EQ(HsSegmentsOfView(tabs.m_hWnd)->m_labels, c.labels);
    }
}

TEST_F(ListControlsTest, TabSelectionByTheProgramDoesNotNotify)
{
    CTabCtrl tabs;
    EXPECT_EQ(tabs.GetCurSel(), -1);
    EXPECT_EQ(tabs.SetCurSel(1), -1);
    ASSERT_TRUE(tabs.Create(WS_VISIBLE, CRect(0, 0, 300, 24), &frame, 4));
    EXPECT_FALSE(tabs.Create(WS_VISIBLE, CRect(0, 0, 300, 24), &frame, 4));
    tabs.InsertItem(0, "One");
    tabs.InsertItem(1, "Two");
    tagTCITEM item{};
    // The record form is refused, so tabs have to be added with an index and a label.
    EXPECT_FALSE(tabs.InsertItem(2, &item));
    // Adding tabs does not select one; the program must do so itself.
    EXPECT_EQ(tabs.GetCurSel(), -1);
    // The answer is the tab now selected, not the one before it. -1 clears the selection and is
    // returned in the same way.
    EXPECT_EQ(tabs.SetCurSel(1), 1);
    EXPECT_EQ(tabs.GetCurSel(), 1);
    EXPECT_EQ(tabs.SetCurSel(-1), -1);
    EXPECT_EQ(tabs.GetCurSel(), -1);
    EXPECT_EQ(frame.Count(WM_NOTIFY), 0);
    EXPECT_TRUE(tabs.DeleteAllItems());
    EXPECT_EQ(tabs.GetItemCount(), 0);
}

TEST(PropertySheet, WithoutADisplayTheSheetEndsWithTwo)
{
    CPropertySheet sheet("Preferences");
    CPropertyPage page(4200, 0);
    sheet.AddPage(&page);
    // A null page is skipped, so the size stays 1.
    sheet.AddPage(nullptr);
    EXPECT_EQ(sheet.m_pages.GetSize(), 1);
    // DoModal returns at once here instead of waiting for an answer that cannot come.
    EXPECT_EQ(sheet.DoModal(), 2);
    page.SetModified(true);
    EXPECT_EQ(page.m_bModified, 1);
    EXPECT_TRUE(page.OnApply());
    // A page built without a template marks both numbers with -1, because 0 is a value a caller
    // may pass, as the caption above does.
    CPropertyPage none;
    EXPECT_EQ(none.m_nIDTemplate, -1);
    EXPECT_EQ(none.m_nCaption, -1);
}

TEST(ListControlsSlots, CreateAndOnApplyFollowTheBaseSlots)
{
    // The cast picks one overload of Create. The numbers are places in the table of virtual
    // functions, so adding, removing or moving a virtual function in a base class shifts them and
    // fails here.
    EXPECT_EQ(SlotOf(static_cast<BOOL (CListCtrl::*)(DWORD, const RECT&, CWnd*, UINT)>(&CListCtrl::Create)), 17);
    EXPECT_EQ(SlotOf(static_cast<BOOL (CTreeCtrl::*)(DWORD, const RECT&, CWnd*, UINT)>(&CTreeCtrl::Create)), 17);
    EXPECT_EQ(SlotOf(static_cast<BOOL (CTabCtrl::*)(DWORD, const RECT&, CWnd*, UINT)>(&CTabCtrl::Create)), 17);
    // The new virtual functions of a page come after those it inherits, so this number also
    // depends on how many stand before OnApply.
    EXPECT_EQ(SlotOf(&CPropertyPage::OnApply), 21);
    EXPECT_EQ(SlotOf(&CListCtrl::PreCreateWindow), 3);
    EXPECT_EQ(SlotOf(&CTreeCtrl::WindowProc), 10);
    EXPECT_EQ(SlotOf(&CPropertySheet::DoModal), 17);
}

}  // namespace
