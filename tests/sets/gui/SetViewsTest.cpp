// The set's list and tree views under a display: how the tree files components under their
// instrument and category folders, the list's selection and cell texts, and the notices both
// give their parent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hostshim/ListControls.h"
#include "hostshim/Wnd.h"
#include "sets/SetViews.h"
#include "sets/VTGroupCustomCtl.h"
#include "tests/sets/helpers/SetRows.h"

namespace {

using setstest::Row;
using setstest::Rows;

// A top-level window that keeps the set notices it hears.
class Frame : public CWnd {
public:
    // Records the notice before passing it on, so the base class still handles it and its result
    // is what the sender gets.
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // One test covers the whole range of set notices, so a notice numbered outside these two
        // ends would go unrecorded.
        if (message >= WM_SETCTL_DRAG && message <= WM_SETCTL_SELCHANGING)
            heard.push_back(message);
        return CWnd::MessageMap(message, wParam, lParam);
    }
    std::vector<UINT> heard;
};

// The tree below item as "text[children]", siblings joined with commas.
std::string Describe(const CTreeCtrl& tree, HTREEITEM item)
{
    std::string out;
    // Walks the siblings from the given item and recurses into children; a null item gives an
    // empty text. An instrument Bass holding the leaf B1 comes out as "Bass[B1]".
    for (; item != nullptr; item = tree.GetNextItem(item, TVGN_NEXT)) {
        if (!out.empty())
            out += ",";
        out += static_cast<const char*>(tree.GetItemText(item));
        // Brackets are written when there is a child, so a folder that has lost its last leaf
        // reads like a leaf.
        if (HTREEITEM child = tree.GetChildItem(item))
            out += "[" + Describe(tree, child) + "]";
    }
    return out;
}

// The parent window is built anew for each test, so no notices carry over in heard. A failed
// assertion in SetUp keeps the test body from running.
class SetViews : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(frame.Create(nullptr, "Set", WS_VISIBLE, CRect(0, 0, 300, 400), nullptr, 0));
    }
    Frame frame;
};

}  // namespace

TEST_F(SetViews, TreeFilesNumerousKindsUnderCategoryFolders)
{
    // Thirteen rows, 0 to 12 in document order: M1 is row 3, B1 row 11 and P6 row 12. The kinds
    // are interleaved, so the tree has to gather P4 and P5 with the first three patches.
    Rows rows({{"P1"}, {"P2"}, {"P3"}, {"M1", "Multi", 3}, {"P4"}, {"P5"}, {"M2", "Multi", 3},
               {"X1", "Misc", 0}, {"X2", "Misc", 31}, {"X3", "Misc", 0}, {"X4", "Misc", 31},
               {.name = "B1", .instrument = "Bass"}, {"P6"}});
    VTGroupTreeCtl tree;
    tree.attr.m_width = 200;
    tree.attr.m_height = 300;
    ASSERT_TRUE(tree.Create(&frame));
    tree.AddAllDataFiles(rows.First());
    // Five patches and four of the misc kinds get folders; the two multis do not; the second
    // run of "Lead" after "Bass" makes an instrument node of its own.
    EXPECT_EQ(Describe(tree, tree.GetChildItem(nullptr)),
              "Lead[Patches[P1,P2,P3,P4,P5],M1,M2,Misc[X1,X2,X3,X4]],Bass[B1],Lead[P6]");
    ASSERT_EQ(tree.GetCount(), 13);
    EXPECT_EQ(tree.GetSelCount(), 13);  // each leaf is filed checked
    // Indexes follow the order of adding, not the place in the tree: M1 is index 3 although five
    // patches are drawn above it.
    EXPECT_EQ(tree.GetItemData(3), rows[3]);
    // Index 13 is one past the last leaf and must yield null rather than some folder's data.
    EXPECT_EQ(tree.GetItemData(13), nullptr);

    tree.SetSel(0, false);
    EXPECT_EQ(tree.GetSel(0), 0);
    EXPECT_EQ(tree.GetSel(13), 0);
    EXPECT_EQ(tree.SetCurSel(11), 11);
    EXPECT_EQ(tree.GetSelItemData(), rows[11]);
    // An index out of range is refused with -1 and the tree stays as it was.
    EXPECT_EQ(tree.DeleteString(13), -1);
    // Index 12 is P6, the sole leaf of the second "Lead"; its instrument node stays behind without
    // children.
    EXPECT_EQ(tree.DeleteString(12), 12);
    EXPECT_EQ(Describe(tree, tree.GetChildItem(nullptr)),
              "Lead[Patches[P1,P2,P3,P4,P5],M1,M2,Misc[X1,X2,X3,X4]],Bass[B1],Lead");

    // Clearing takes the folders too: the next description shows nothing but the newly added Bass.
    tree.ClearList();
    EXPECT_EQ(tree.GetCount(), 0);
    EXPECT_EQ(tree.AddString(nullptr, nullptr, 0), -1);
    // The text passed in is shown instead of the row's name B1, and the index starts again at 0,
    // as the refused null entry took none.
    EXPECT_EQ(tree.AddString(rows[11], "Bass one", 1), 0);
    EXPECT_EQ(Describe(tree, tree.GetChildItem(nullptr)), "Bass[Bass one]");
}

TEST_F(SetViews, TreeCategoriesOfTypeCodes)
{
    struct Case {
        int code;
        const char* label;
    };
    const Case cases[] = {{0, "Misc"},   {1, "Patches"}, {2, "Patches"}, {3, "Multis"},
                          {16, "Drums"}, {29, "Misc"},   {30, "Misc"},   {31, "Misc"}};
    // Checks the two functions chained, code to category to label. Different codes may share a
    // label, as 1 and 2 do, and the code is printed on failure because the label alone would not
    // identify the case.
    for (const Case& c : cases)
        EXPECT_STREQ(SetTreeCategoryLabel(SetTreeCategory(c.code)), c.label) << c.code;
}

TEST_F(SetViews, ListSelectsAllAndFillsItsCells)
{
    Rows rows({{"A"}, {"B"}, {"C"}});
    rows[1]->m_pDataFile->m_pXtra->m_setFlag = 1;  // inactive
    const short widths[2] = {120, 60};
    VTGroupListCtl list(widths);
    list.attr.m_width = 200;
    list.attr.m_height = 300;
    ASSERT_TRUE(list.Create(&frame));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(list.AddString(rows[i], "", 0), i);
    EXPECT_EQ(list.AddString(nullptr, nullptr, 0), -1);

    // Index -1 addresses all rows at once, for selecting here and for clearing below.
    EXPECT_EQ(list.SetSel(-1, true), 1);
    EXPECT_EQ(list.GetSelCount(), 3);
    // Room for one more than the three rows, so the returned count is set by the selection and not
    // by the buffer.
    int picked[4] = {};
    ASSERT_EQ(list.GetSelIndexes(picked, 4), 3);
    EXPECT_EQ(picked[2], 2);
    // With row 1 off, the selected indexes are packed as 0, 2, so the second slot holds 2.
    list.SetSel(1, false);
    EXPECT_EQ(list.GetSelIndexes(picked, 4), 2);
    EXPECT_EQ(picked[1], 2);
    list.SetSel(-1, false);
    EXPECT_EQ(list.GetSelCount(), 0);

    struct Case {
        int row, column;
        const char* text;
    };
    for (const Case& c : {Case{0, 0, "A"}, {0, 1, "Active"}, {1, 1, ""}, {2, 1, "Active"}}) {
        HsCellTextQuery query{};
        query.column = c.column;
        // The row is named by its entry pointer, not by an index; the list finds the text from
        // that and the column.
        query.data = reinterpret_cast<LPARAM>(rows[c.row]);
        list.SendMessage(WM_GETCELLTEXT, 0, reinterpret_cast<LPARAM>(&query));
        EXPECT_STREQ(query.text, c.text) << c.row << "," << c.column;
    }
}

TEST_F(SetViews, NoticesReachTheParent)
{
    VTGroupListCtl list(nullptr);
    VTGroupTreeCtl tree;
    ASSERT_TRUE(list.Create(&frame));
    ASSERT_TRUE(tree.Create(&frame));
    // The three list codes become a selection change, an open and a drag, in that order; the
    // tree's change adds the fourth notice.
    for (UINT code : {LVN_ITEMCHANGED, LVN_DBLCLK, LVN_BEGINDRAG}) {
        NMHDR header{list.m_hWnd, 0, code};
        list.SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
    }
    NMTREEVIEW changed{};
    changed.hdr.code = TVN_SELCHANGED;
    tree.SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&changed));
    // The whole sequence is compared, so a missing, extra or reordered notice fails.
    EXPECT_EQ(frame.heard, (std::vector<UINT>{WM_SETCTL_SELCHANGE, WM_SETCTL_OPEN,
                                             WM_SETCTL_DRAG, WM_SETCTL_SELCHANGE}));
}
