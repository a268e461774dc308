// The list, tree and tab controls under a display: cells asked with message 277, a heading
// click sorting whole rows, the user's selection, clicks and drags notifying while the
// program's changes never do, check boxes the user cannot toggle, and the same controls bound
// to a dialog's widgets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "TempHome.h"
#include "core/private/Resources.h"
#include "gtk/private/ListTables.h"
#include "gtk/private/NativeWidgets.h"
#include "gtk/private/Segments.h"
#include "helpers/GdkInput.h"
#include "hostshim/Dialog.h"
#include "hostshim/ListControls.h"
#include "hostshim/PropertySheet.h"
#include "tests/platform/helpers/ListRow.h"
#include "tests/platform/helpers/TestWnd.h"

using tvtest::TestWnd;

namespace {

// Given to Create as the list's control id. The tests expect it back in two places, as the wParam
// of WM_NOTIFY and as idFrom in the notification's header.
constexpr int kListId = 5;
constexpr int kListControlsTemplate = 4300;

// A list control that answers message 277 from a table of texts by data value and column.
class PatchList : public CListCtrl {
public:
    // Keyed by data value first, then by the column number given to InsertColumn. That number is
    // not the position on screen: column 2 of MakeList's list stands at position 1.
    std::map<std::pair<uintptr_t, int>, std::string> texts;
    // Grows with every question, whether it comes from painting or from Shown, so a test that
    // wants to prove a new question clears it first.
    std::vector<std::pair<int, uintptr_t>> asked;  // column and data value of each question

    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Everything else goes on to CListCtrl, so the override changes the answers to cells and
        // leaves the control's other behaviour in place.
        if (message != WM_GETCELLTEXT)
            return CListCtrl::MessageMap(message, wParam, lParam);
        auto* query = reinterpret_cast<HsCellTextQuery*>(lParam);
        asked.emplace_back(query->column, query->data);
        // A missing entry leaves the query's text as it came but still counts as answered, since 1
        // is returned either way. The copy is bounded by the size of the query's own buffer, so a
        // long text is cut and stays terminated.
        const auto found = texts.find({query->data, query->column});
        if (found != texts.end())
            std::snprintf(query->text, sizeof query->text, "%s", found->second.c_str());
        return 1;
    }
};

// A tree control that records the notifications it hears about itself.
class InstrumentTree : public CTreeCtrl {
public:
    std::vector<std::pair<UINT, HTREEITEM>> heard;  // code and new item

    int MessageMap(UINT message, WPARAM, LPARAM lParam) override
    {
        // Other messages get 0 without reaching CTreeCtrl. A notification is stored and answered
        // with 1, and the tests then expect the frame to have heard no WM_NOTIFY for it.
        if (message != WM_NOTIFY)
            return 0;
        const auto* record = reinterpret_cast<const NMTREEVIEW*>(lParam);
        heard.emplace_back(record->hdr.code, record->itemNew.hItem);
        return 1;
    }
};

// What a parent heard with message 213, copied while the record lives.
struct ListControlsHeard {
    UINT code;
    UINT id;
    // Stays 0 when the sender is not a list, so it means something only for list notifications.
    // There, -1 says that no row is selected.
    int row;       // a list's only
    LPARAM data;
};

// A top-level window that keeps every notification it hears.
class NotedFrame : public TestWnd {
public:
    std::vector<ListControlsHeard> notes;

    // The note is taken before TestWnd handles the message, so it is already stored when a test's
    // onMessage handler reacts, for example by capturing the mouse.
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_NOTIFY) {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            ListControlsHeard note{header->code, header->idFrom, 0, 0};
            // The record may be read as NMLISTVIEW only when a list sent it; a tab's notification
            // need not be that large. The sender is checked for being live first, because the cast
            // that follows dereferences it.
            if (HsViewIsLive(header->hwndFrom) && dynamic_cast<HsListTable*>(header->hwndFrom->m_control)) {
                const auto* record = reinterpret_cast<const NMLISTVIEW*>(lParam);
                note.row = record->iItem;
                note.data = record->lParam;
            }
            notes.push_back(note);
        }
        return TestWnd::MessageMap(message, wParam, lParam);
    }
};

// What the column at that position shows for the row, as the tree view asks when it paints.
std::string Shown(GtkTreeView* tree, int position, int row)
{
    GtkTreeViewColumn* column = gtk_tree_view_get_column(tree, position);
    GtkTreeModel* model = gtk_tree_view_get_model(tree);
    GtkTreeIter iter;
    // With a null parent the iterator counts top-level rows. A missing column or row gives a
    // marker text, so that a failed lookup cannot pass for a cell that is really empty.
    if (column == nullptr || !gtk_tree_model_iter_nth_child(model, &iter, nullptr, row))
        return "<no cell>";
    // One renderer serves all rows of a column, so it has to be loaded with this row's values
    // before its text is read. This step is also what makes the list ask for the text.
    gtk_tree_view_column_cell_set_cell_data(column, model, &iter, FALSE, FALSE);
    GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(column));
    gchar* text = nullptr;
    // g_object_get hands over a copy of the string, which is freed below. The list of cells is the
    // caller's too, but the renderers in it belong to the column, so g_list_free leaves them
    // alone.
    g_object_get(cells->data, "text", &text, nullptr);
    g_list_free(cells);
    std::string shown = text != nullptr ? text : "";
    g_free(text);
    return shown;
}

// Counts what the view's model holds, which can differ from GetItemCount while redrawing is
// switched off.
int ListControlsShownRows(GtkTreeView* tree) { return gtk_tree_model_iter_n_children(gtk_tree_view_get_model(tree), nullptr); }

// Reads the selection from GTK and not from the control, so that a test can compare the two. A
// list's rows have no children, so the first index of a path is the row number. The paths are the
// caller's to free.
std::vector<int> WidgetSelection(GtkTreeView* tree)
{
    std::vector<int> rows;
    GList* paths = gtk_tree_selection_get_selected_rows(gtk_tree_view_get_selection(tree), nullptr);
    for (GList* node = paths; node != nullptr; node = node->next)
        rows.push_back(gtk_tree_path_get_indices(static_cast<GtkTreePath*>(node->data))[0]);
    g_list_free_full(paths, reinterpret_cast<GDestroyNotify>(gtk_tree_path_free));
    return rows;
}

// The centre of a row in the tree view's row window.
std::pair<double, double> RowCentre(GtkTreeView* tree, int row)
{
    GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
    GdkRectangle area{};
    // Without a column GTK fills in only the vertical extent and leaves x and width at 0. The
    // point returned is therefore 40 pixels from the left edge, inside a first column 120 wide,
    // and halfway down the row.
    gtk_tree_view_get_background_area(tree, path, nullptr, &area);
    gtk_tree_path_free(path);
    return {area.x + 40.0, area.y + area.height / 2.0};
}

// Changes GTK's own selection instead of calling SetItemState, so the control sees it as coming
// from the user. In a list with multiple selection it adds the row to those already selected and
// does not move the cursor.
void ListControlsSelectByUser(GtkTreeView* tree, int row)
{
    GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
    gtk_tree_selection_select_path(gtk_tree_view_get_selection(tree), path);
    gtk_tree_path_free(path);
}

class ListControls : public ::testing::Test {
protected:
    // The frame is created visible because a control inside it can be mapped, painted and clicked
    // only when its top-level window is shown.
    void SetUp() override
    {
        ASSERT_TRUE(HsInitGtk()) << "no display";
        ASSERT_TRUE(frame.Create(nullptr, "frame", WS_VISIBLE, CRect(100, 100, 600, 500), nullptr, 0));
    }
    // Controls declared in a test body are already gone here, while the frame still lives. The
    // mouse capture is kept outside the fixture, so it is cleared by hand; otherwise a test that
    // captured the mouse could pass it on to the next one.
    void TearDown() override
    {
        tvtest::Settle(20);
        HsLayer().captureView = nullptr;
    }

    // A list of patches in the frame: the owner's texts for columns 0 and 2 differ from the
    // rows' own texts, so that what shows can only come from message 277.
    void MakeList(PatchList& list)
    {
        // A failed assertion in this helper leaves the helper only. The test body goes on, so its
        // own first checks will fail as well.
        ASSERT_TRUE(list.Create(WS_VISIBLE, CRect(10, 10, 410, 310), &frame, kListId));
        list.InsertColumn(0, "Name", 0, 120);
        list.InsertColumn(2, "Type", 0, 80);
        const struct {
            const char* name;
            const char* type;
            uintptr_t data;
        } patches[] = {{"Warm Pad", "pad", 101}, {"acid bass", "Bass", 102}, {"Brass Hit", "brass", 103},
                       {"Organ 1", "organ", 104}, {"Sub Bass", "bass", 105}};
        for (const auto& patch : patches) {
            list.texts[{patch.data, 0}] = patch.name;
            list.texts[{patch.data, 2}] = patch.type;
            const int row = list.GetItemCount();
            // The row's own text is "row 101" for data 101, and its image is the data value modulo
            // 100, here 1. Both can be worked out from the data value, which lets the sorting test
            // check that the parts of a row stay together.
            list.InsertItem(LVIF_TEXT | LVIF_PARAM | LVIF_IMAGE, row, ("row " + std::to_string(patch.data)).c_str(),
                            0, 0, static_cast<int>(patch.data % 100), patch.data);
        }
        // Rows can be clicked and measured only once the tree view is on screen, so the helper
        // waits for that. What the frame heard during set-up is then dropped, and the tests count
        // from zero.
        ASSERT_TRUE(tvtest::Wait([&] { return gtk_widget_get_mapped(GTK_WIDGET(list.Table()->m_tree)); }));
        tvtest::Settle(50);
        frame.calls.clear();
        frame.notes.clear();
    }

    NotedFrame frame;
};

// Shown takes a position while the table of texts is keyed by column number, so position 1 must
// lead to a question about column 2. The search in asked for column 2 and data 102 proves that
// translation.
TEST_F(ListControls, CellsShowWhatTheListControlAnswersToMessage277)
{
    PatchList list;
    MakeList(list);
    GtkTreeView* tree = list.Table()->m_tree;
    ASSERT_EQ(ListControlsShownRows(tree), 5);
    EXPECT_EQ(Shown(tree, 0, 1), "acid bass");
    EXPECT_EQ(Shown(tree, 1, 1), "Bass");
    EXPECT_EQ(Shown(tree, 1, 4), "bass");
    EXPECT_NE(std::find(list.asked.begin(), list.asked.end(), std::make_pair(2, uintptr_t{102})), list.asked.end());
    // Painting asks too.
    list.asked.clear();
    // This only schedules a repaint, so the test waits until the emptied record has a question in
    // it again.
    gtk_widget_queue_draw(GTK_WIDGET(tree));
    ASSERT_TRUE(tvtest::Wait([&] { return !list.asked.empty(); }));
    tvtest::SavePicture(HsNativeOf(frame.m_pWindow)->window, "list-control");

    // An owner that does not answer gets empty cells; a text that is not ASCII shows empty.
    CListCtrl silent;
    ASSERT_TRUE(silent.Create(WS_VISIBLE, CRect(420, 10, 490, 100), &frame, 6));
    silent.InsertColumn(0, "Name");
    silent.InsertItem(0, "kept, not shown");
    EXPECT_EQ(Shown(silent.Table()->m_tree, 0, 0), "");
    // The byte 0xE9 followed by a plain letter or by the end of the text is not valid UTF-8, the
    // encoding GTK expects in a cell.
    list.texts[{101, 0}] = "Pad \xE9t\xE9";
    EXPECT_EQ(Shown(tree, 0, 0), "");
}

// Sorting goes by the texts shown, without regard to case: by type, Bass 102, bass 105, brass 103,
// organ 104, pad 101. Sorting by the rows' own texts would put 101 first.
TEST_F(ListControls, HeadingClickSortsWholeRowsAndTheSelectionGoesWithThem)
{
    PatchList list;
    MakeList(list);
    HsListTable* table = list.Table();
    GtkTreeView* tree = table->m_tree;
    list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);  // Brass Hit

    struct Step {
        int position;  // of the heading clicked
        std::vector<uintptr_t> order;
    };
    // Type ascending ("Bass" and "bass" keep their order), then descending, then by name.
    const Step steps[] = {{1, {102, 105, 103, 104, 101}},
                          {1, {101, 104, 103, 102, 105}},
                          {0, {102, 103, 104, 105, 101}}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.position);
        // Emits the heading's clicked signal, as a press on it would. Clicking the same heading a
        // second time turns the order round, which is why position 1 appears twice in the steps.
        gtk_tree_view_column_clicked(gtk_tree_view_get_column(tree, step.position));
        for (int row = 0; row < 5; ++row) {
            const tvtest::ListRow shown = tvtest::ReadRow(list, row);
            ASSERT_TRUE(shown.found);
            const uintptr_t data = step.order[static_cast<size_t>(row)];
            EXPECT_EQ(shown.data, data);
            EXPECT_EQ(shown.text, "row " + std::to_string(data));
            EXPECT_EQ(shown.image, static_cast<int>(data % 100));
            EXPECT_EQ(list.GetItemState(row, LVIS_SELECTED) != 0, data == 103);
        }
        // The selected patch, data 103, is expected at rows 2, 2 and 1 in the three steps. The
        // view's selection is compared with that row, so the widget and the control must agree
        // after each sort.
        const auto selected = std::find(step.order.begin(), step.order.end(), uintptr_t{103}) - step.order.begin();
        EXPECT_EQ(WidgetSelection(tree), std::vector<int>{static_cast<int>(selected)});
        EXPECT_EQ(Shown(tree, 0, 0), (list.texts[{step.order[0], 0}]));
    }
    EXPECT_TRUE(frame.notes.empty());
}

// Each program change below touches the selection or the rows under it, and none may reach the
// frame. Selecting through GTK afterwards must produce one notification per change.
TEST_F(ListControls, TheUsersSelectionNotifiesAndTheProgramsNeverDoes)
{
    PatchList list;
    MakeList(list);
    GtkTreeView* tree = list.Table()->m_tree;

    // The program's own changes.
    list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    // Row -1 stands for the whole list. The clearing call after it must reach row 0 as well, or
    // that row would still be selected when the count is checked.
    list.SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED);
    list.SetItemState(-1, 0, LVIS_SELECTED);
    list.SetItemState(3, LVIS_SELECTED, LVIS_SELECTED);
    // Inserting at 0 moves the selected row from 3 to 4, so deleting row 4 removes the selection
    // with its row. Data 101, 102, 103 and 105 are left, unselected.
    list.InsertItem(0, "new");
    list.DeleteItem(4);  // the selected row
    list.DeleteItem(0);
    EXPECT_TRUE(frame.notes.empty());
    EXPECT_EQ(list.GetSelectedCount(), 0u);

    ListControlsSelectByUser(tree, 1);
    ListControlsSelectByUser(tree, 3);
    const std::vector<ListControlsHeard> notes = frame.notes;
    ASSERT_EQ(notes.size(), 2u);
    for (const ListControlsHeard& note : notes) {
        EXPECT_EQ(note.code, LVN_ITEMCHANGED);
        EXPECT_EQ(note.id, static_cast<UINT>(kListId));
        EXPECT_EQ(note.row, 1);  // the first selected row, the cursor being elsewhere
        EXPECT_EQ(note.data, list.GetItemData(1));
    }
    EXPECT_EQ(frame.calls.back().wParam, static_cast<WPARAM>(kListId));
    EXPECT_EQ(list.GetSelectedCount(), 2u);
    // The position is passed by reference and moved on by each call. It yields rows 1 and 3, and 0
    // afterwards marks the end of the walk.
    int position = list.GetFirstSelectedItemPosition();
    EXPECT_EQ(list.GetNextSelectedItem(position), 1);
    EXPECT_EQ(list.GetNextSelectedItem(position), 3);
    EXPECT_EQ(position, 0);
}

// A press on a selected row cannot be judged at once: it may start a drag, be a plain click or
// belong to a double click. The parts below check each outcome, and each starts with the records
// emptied.
TEST_F(ListControls, ClicksKeepAMultipleSelectionAndDragsBeginOnce)
{
    PatchList list;
    MakeList(list);
    GtkTreeView* tree = list.Table()->m_tree;
    GdkWindow* rows = gtk_tree_view_get_bin_window(tree);
    for (int row : {0, 2, 3})
        list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    const auto [x, y] = RowCentre(tree, 2);
    guint32 time = 1000;

    // A click on one of the selected rows keeps all of them.
    tvtest::Button(rows, GDK_BUTTON_PRESS, x, y, time);
    tvtest::Button(rows, GDK_BUTTON_RELEASE, x, y, time += 50);
    EXPECT_EQ(list.GetSelectedCount(), 3u);
    EXPECT_EQ(WidgetSelection(tree), (std::vector<int>{0, 2, 3}));

    // Moving 4 pixels is not a drag; moving further begins one, once. The parent takes the
    // mouse, which then hears the moves and the release.
    frame.onMessage = [&](TestWnd& self, UINT message, WPARAM, LPARAM lParam) {
        if (message == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lParam)->code == LVN_BEGINDRAG)
            self.SetCapture();
        return 0;
    };
    // Moves the press a full second past the last click, so that the two are not close enough in
    // time to be a double click.
    time += 1000;
    tvtest::Button(rows, GDK_BUTTON_PRESS, x, y, time);
    tvtest::Motion(rows, x + 4, y - 4, time += 10, GDK_BUTTON1_MASK);
    EXPECT_TRUE(frame.notes.empty());
    tvtest::Motion(rows, x + 12, y, time += 10, GDK_BUTTON1_MASK);
    tvtest::Motion(rows, x + 30, y + 40, time += 10, GDK_BUTTON1_MASK);
    tvtest::Button(rows, GDK_BUTTON_RELEASE, x + 30, y + 40, time += 10);
    std::vector<ListControlsHeard> notes = frame.notes;
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].code, LVN_BEGINDRAG);
    // The notification names the first selected row, 0, although the press was on row 2. A parent
    // that wants everything being dragged has to ask the list for its selection.
    EXPECT_EQ(notes[0].row, 0);
    EXPECT_EQ(frame.Count(WM_MOUSEMOVE), 1);
    EXPECT_EQ(frame.Count(WM_LBUTTONUP), 1);
    EXPECT_EQ(list.GetSelectedCount(), 3u);
    // While the frame holds the mouse, the list does not get the events, so the capture must end
    // before the next clicks are sent.
    HsLayer().captureView = nullptr;
    frame.onMessage = nullptr;
    frame.calls.clear();
    frame.notes.clear();

    // A double click on a selected row is told once.
    time += 1000;
    // This is the order in which GDK reports a double click: press, release, press, the double
    // press, release. All five are sent, and just one notification may come out of them.
    tvtest::Button(rows, GDK_BUTTON_PRESS, x, y, time);
    tvtest::Button(rows, GDK_BUTTON_RELEASE, x, y, time += 30);
    tvtest::Button(rows, GDK_BUTTON_PRESS, x, y, time += 30);
    tvtest::Button(rows, GDK_2BUTTON_PRESS, x, y, time);
    tvtest::Button(rows, GDK_BUTTON_RELEASE, x, y, time += 30);
    notes = frame.notes;
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].code, LVN_DBLCLK);
    frame.notes.clear();

    // Let go over another row: the user dropped the selection.
    const auto [otherX, otherY] = RowCentre(tree, 4);
    time += 1000;
    tvtest::Button(rows, GDK_BUTTON_PRESS, x, y, time);
    // RowCentre gives the same x for every row, so this motion is 3 pixels down from the press and
    // too short for a drag. The release over row 4 is then what drops the selection, reported with
    // row -1.
    tvtest::Motion(rows, otherX, y + 3, time += 10, GDK_BUTTON1_MASK);
    tvtest::Button(rows, GDK_BUTTON_RELEASE, otherX, otherY, time += 10);
    EXPECT_EQ(list.GetSelectedCount(), 0u);
    notes = frame.notes;
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].code, LVN_ITEMCHANGED);
    EXPECT_EQ(notes[0].row, -1);
}

// The pointer and the keyboard lead to the same message, with the list as wParam. They differ in
// lParam, which holds a screen position for the mouse and a fixed value for the keys.
TEST_F(ListControls, RightPressesAndTheMenuKeysAskTheParentForTheContextMenu)
{
    PatchList list;
    MakeList(list);
    GtkTreeView* tree = list.Table()->m_tree;
    GdkWindow* rows = gtk_tree_view_get_bin_window(tree);
    const auto [x, y] = RowCentre(tree, 3);
    gdouble rootX = 0;
    gdouble rootY = 0;
    tvtest::RootOf(rows, x, y, &rootX, &rootY);
    frame.answers[WM_CONTEXTMENU] = 1;

    // A right press on the rows asks with its place on the screen; the selection stays the
    // program's to change.
    tvtest::Button(rows, GDK_BUTTON_PRESS, x, y, 1000, 0, 3);
    tvtest::Button(rows, GDK_BUTTON_RELEASE, x, y, 1050, GDK_BUTTON3_MASK, 3);
    // Shift+F10 and the Menu key, with the list's keyboard focus, ask from the keys.
    gtk_widget_grab_focus(GTK_WIDGET(tree));
    GtkWidget* window = HsNativeOf(frame.m_pWindow)->window;
    tvtest::Key(window, GDK_KEY_PRESS, GDK_KEY_F10, GDK_SHIFT_MASK);
    tvtest::Key(window, GDK_KEY_PRESS, GDK_KEY_Menu, 0);
    std::vector<tvtest::MsgCall> asked;
    for (const tvtest::MsgCall& call : frame.calls)
        if (call.message == WM_CONTEXTMENU)
            asked.push_back(call);
    ASSERT_EQ(asked.size(), 3u);
    for (const tvtest::MsgCall& call : asked)
        EXPECT_EQ(call.wParam, reinterpret_cast<WPARAM>(list.m_hWnd));
    // The vertical position goes in the upper 16 bits and the horizontal in the lower: x 150 and y
    // 300 give 300 * 65536 + 150 = 19660950.
    EXPECT_EQ(asked[0].lParam, (static_cast<LPARAM>(rootY) << 16 | static_cast<LPARAM>(rootX)));
    EXPECT_EQ(asked[1].lParam, kContextMenuFromKeys);
    EXPECT_EQ(asked[2].lParam, kContextMenuFromKeys);
    EXPECT_EQ(list.GetSelectedCount(), 0u);
    EXPECT_TRUE(frame.notes.empty());
}

// The point for the click is worked out from the row's rectangle and checked with HitTest before
// it is sent. Rows 0 and 1 start out selected, so the first click must also remove a selection
// elsewhere.
TEST_F(ListControls, AClickTheProgramSendsSelectsTheRowUnderItAsTheUsersDoes)
{
    PatchList list;
    MakeList(list);
    list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    RECT row{};
    ASSERT_TRUE(list.GetItemRect(3, &row, 0));
    RECT first{};
    ASSERT_TRUE(list.GetItemRect(0, &first, 0));
    EXPECT_GT(row.top, first.bottom - 1);
    // Rows run from 0 to 4, so 5 is refused. The rectangle must be left as it was, because the
    // middle of row 3 is taken from it next.
    EXPECT_FALSE(list.GetItemRect(5, &row, 0));
    const CPoint middle((row.left + row.right) / 2, (row.top + row.bottom) / 2);
    EXPECT_EQ(list.HitTest(middle), 3);
    // The headings above the rows, and the room below the last, hold no row.
    EXPECT_EQ(list.HitTest(CPoint(middle.x, first.top - 4)), -1);
    EXPECT_EQ(list.HitTest(CPoint(middle.x, 290)), -1);

    struct Step {
        CPoint at;
        std::vector<int> selected;
        bool told;
    };
    const Step steps[] = {{middle, {3}, true},                // that row alone
                          {middle, {3}, false},               // nothing changed
                          {CPoint(middle.x, 290), {}, true}};  // no row there: none
    for (const Step& step : steps) {
        SCOPED_TRACE(step.at.y);
        frame.notes.clear();
        // The coordinates are the list's own, packed with y above x. Sending the message counts as
        // a user's click, so it notifies, but only when the selection really changes: the second
        // step repeats the first and must stay silent.
        list.SendMessage(WM_LBUTTONDOWN, 0, static_cast<LPARAM>(step.at.y) << 16 | static_cast<LPARAM>(step.at.x));
        std::vector<int> selected;
        for (int r = 0; r < list.GetItemCount(); ++r)
            if (list.GetItemState(r, LVIS_SELECTED) != 0)
                selected.push_back(r);
        EXPECT_EQ(selected, step.selected);
        EXPECT_EQ(WidgetSelection(list.Table()->m_tree), step.selected);
        ASSERT_EQ(frame.notes.size(), step.told ? 1u : 0u);
        if (step.told) {
            EXPECT_EQ(frame.notes[0].code, LVN_ITEMCHANGED);
            EXPECT_EQ(frame.notes[0].row, step.selected.empty() ? -1 : step.selected.front());
        }
    }
}

// Checks the ellipsize setting on both columns' renderers. The narrowing to 60 pixels afterwards
// gives the saved picture a text that does not fit; the look of that picture is not asserted.
TEST_F(ListControls, ATextWiderThanItsColumnEndsInAnEllipsis)
{
    PatchList list;
    MakeList(list);
    list.texts[{102, 2}] = "Demo Program";
    for (int position : {0, 1}) {
        GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(gtk_tree_view_get_column(list.Table()->m_tree, position)));
        ASSERT_NE(cells, nullptr);
        PangoEllipsizeMode mode = PANGO_ELLIPSIZE_NONE;
        g_object_get(cells->data, "ellipsize", &mode, nullptr);
        g_list_free(cells);
        EXPECT_EQ(mode, PANGO_ELLIPSIZE_END);
    }
    gtk_tree_view_column_set_fixed_width(gtk_tree_view_get_column(list.Table()->m_tree, 1), 60);
    tvtest::Settle(100);
    tvtest::SavePicture(HsNativeOf(frame.m_pWindow)->window, "list-control-cut-text");
}

TEST_F(ListControls, TheTableFollowsTheRedrawFlagVisibilityFocusAndColumnWidths)
{
    PatchList list;
    MakeList(list);
    GtkTreeView* tree = list.Table()->m_tree;

    // With redrawing off the control goes from 5 rows to 6, 5 and 6 again, while the view still
    // has the 5 it had before. Switching it on brings the view up to date in one step.
    list.SetRedraw(FALSE);
    list.InsertItem(5, "late");
    list.DeleteItem(0);
    list.InsertItem(5, "later");
    EXPECT_EQ(ListControlsShownRows(tree), 5);
    list.SetRedraw(TRUE);
    EXPECT_EQ(ListControlsShownRows(tree), 6);

    // Shown, the columns keep their widths, the last one too; a column made wider says so.
    EXPECT_EQ(list.GetColumnWidth(0), 120);
    EXPECT_EQ(list.GetColumnWidth(2), 80);
    // Position 1 in GTK is column 2 in the control. The new width is read back once GTK has laid
    // the column out, hence the wait.
    gtk_tree_view_column_set_fixed_width(gtk_tree_view_get_column(tree, 1), 140);
    ASSERT_TRUE(tvtest::Wait([&] { return list.GetColumnWidth(2) == 140; }));

    EXPECT_TRUE(list.SetFocus() != &list);
    // The tree view is its window's focus, whether or not another program's window is active.
    EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(HsNativeOf(frame.m_pWindow)->window)), GTK_WIDGET(tree));
    EXPECT_TRUE(list.EnsureVisible(5, FALSE));
    // A range whose last row comes before its first is refused, while 0 to 5 covers the six rows
    // the list now has.
    EXPECT_FALSE(list.RedrawItems(3, 2));
    EXPECT_TRUE(list.RedrawItems(0, 5));

    list.ShowWindow(SW_HIDE);
    EXPECT_FALSE(gtk_widget_get_visible(list.Table()->m_outer));
    list.ShowWindow(SW_SHOW);
    EXPECT_TRUE(gtk_widget_get_visible(list.Table()->m_outer));
    EXPECT_TRUE(frame.notes.empty());
}

TEST_F(ListControls, ThousandsOfRowsAtOnceOrOneByOneAreAllInTheView)
{
    // An empty list given thousands of rows in one batch (as a large collection opens), then rows
    // added and taken one at a time: the view holds every row, so the last one shows its text
    // and takes the selection.
    PatchList list;
    ASSERT_TRUE(list.Create(WS_VISIBLE, CRect(10, 10, 410, 310), &frame, kListId));
    list.InsertColumn(0, "Name", 0, 120);
    GtkTreeView* tree = list.Table()->m_tree;
    // A row's data value is 1000 plus its index at the time it is added, so row 2999 shows "Patch
    // 3999". The row's own text is empty, so that the text has to come from the answer to the
    // message.
    const auto add = [&](int count) {
        for (int i = 0; i < count; ++i) {
            const auto data = static_cast<uintptr_t>(1000 + list.GetItemCount());
            list.texts[{data, 0}] = "Patch " + std::to_string(data);
            list.InsertItem(LVIF_TEXT | LVIF_PARAM, list.GetItemCount(), "", 0, 0, 0, data);
        }
    };
    // Compares the control's count with the view's, then tries the last row. It takes the
    // selection away again so that the next call, after more rows, starts with none selected.
    const auto lastIsShownAndSelectable = [&](int rows) {
        SCOPED_TRACE(rows);
        ASSERT_EQ(list.GetItemCount(), rows);
        EXPECT_EQ(ListControlsShownRows(tree), rows);
        EXPECT_EQ(Shown(tree, 0, rows - 1), "Patch " + std::to_string(1000 + rows - 1));
        list.SetItemState(rows - 1, LVIS_SELECTED, LVIS_SELECTED);
        EXPECT_EQ(WidgetSelection(tree), std::vector<int>{rows - 1});
        list.SetItemState(rows - 1, 0, LVIS_SELECTED);
        EXPECT_EQ(WidgetSelection(tree), std::vector<int>{});
    };
    list.SetRedraw(FALSE);
    add(3000);
    list.SetRedraw(TRUE);
    lastIsShownAndSelectable(3000);
    add(5);
    lastIsShownAndSelectable(3005);
    // Taking rows from the end leaves the numbering of the others intact: after three deletions
    // the last row is 3001 and must still show "Patch 4001".
    for (int i = 0; i < 3; ++i)
        list.DeleteItem(list.GetItemCount() - 1);
    lastIsShownAndSelectable(3002);
    EXPECT_TRUE(frame.notes.empty());
}

TEST_F(ListControls, AListSqueezedToNoRoomShowsNothingUntilItHasRoomAgain)
{
    PatchList list;
    MakeList(list);
    GtkWidget* outer = list.Table()->m_outer;
    // GTK writes its layout warnings to the standard error stream.
    testing::internal::CaptureStderr();
    // A height of 0 and a negative one are both tried, as a layout that subtracts margins from a
    // small window can arrive at either. The outer widget has to be unmapped in both cases.
    for (int height : {0, -14}) {
        list.MoveWindow(10, 24, 6, height);
        EXPECT_TRUE(tvtest::Wait([&] { return !gtk_widget_get_mapped(outer); })) << height;
    }
    // Lets layout work that is still pending run while the error stream is being captured, so that
    // a late warning is caught too.
    tvtest::Settle(50);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.find("Gtk-"), std::string::npos) << said;

    list.MoveWindow(10, 24, 400, 300);
    ASSERT_TRUE(tvtest::Wait([&] { return gtk_widget_get_mapped(outer); }));
    GtkAllocation shown{};
    gtk_widget_get_allocation(outer, &shown);
    EXPECT_EQ(shown.width, 400);
    EXPECT_EQ(shown.height, 300);
}

// The check box column is display only. Its renderer must not be activatable, so a click cannot
// change it, and SetCheck must change what is shown without a notification.
TEST_F(ListControls, TreeShowsChecksThatOnlyTheProgramSets)
{
    InstrumentTree tree;
    ASSERT_TRUE(tree.Create(WS_VISIBLE | TVS_CHECKBOXES, CRect(10, 10, 310, 310), &frame, 7));
    HTREEITEM synth = tree.InsertItem("Synth");
    HTREEITEM drums = tree.InsertItem("Drums");
    GtkTreeView* outline = tree.Table()->m_outline;
    ASSERT_EQ(gtk_tree_view_get_n_columns(outline), 2u);
    // The text column takes the control's width less the check boxes' 80.
    EXPECT_EQ(gtk_tree_view_column_get_fixed_width(gtk_tree_view_get_column(outline, 0)), 220);
    EXPECT_EQ(gtk_tree_view_column_get_fixed_width(gtk_tree_view_get_column(outline, 1)), 80);

    GtkTreeViewColumn* checks = gtk_tree_view_get_column(outline, 1);
    GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(checks));
    GtkCellRenderer* box = GTK_CELL_RENDERER(cells->data);
    g_list_free(cells);
    EXPECT_FALSE(gtk_cell_renderer_toggle_get_activatable(GTK_CELL_RENDERER_TOGGLE(box)));

    // The item is turned into a path by the tree's table and from there into a GTK row. The single
    // renderer is then loaded for that row before its state is read, since it still holds
    // whichever row it drew last.
    auto shownCheck = [&](HTREEITEM item) {
        const std::vector<int> indices = tree.Table()->m_items.PathOf(static_cast<CellData*>(item));
        GtkTreePath* path = gtk_tree_path_new_from_indicesv(const_cast<int*>(indices.data()), indices.size());
        GtkTreeIter iter;
        gtk_tree_model_get_iter(gtk_tree_view_get_model(outline), &iter, path);
        gtk_tree_path_free(path);
        gtk_tree_view_column_cell_set_cell_data(checks, gtk_tree_view_get_model(outline), &iter, FALSE, FALSE);
        return gtk_cell_renderer_toggle_get_active(GTK_CELL_RENDERER_TOGGLE(box)) != 0;
    };
    EXPECT_TRUE(tree.SetCheck(drums, 1));
    EXPECT_TRUE(shownCheck(drums));
    EXPECT_FALSE(shownCheck(synth));
    EXPECT_TRUE(tree.SetCheck(drums, 0));
    EXPECT_FALSE(shownCheck(drums));
    EXPECT_TRUE(tree.heard.empty());
}

// The view has a row of its own above the inserted items, at path 0, and a null item stands for
// it. "Bank" is inserted first because GTK does not open a row without children.
TEST_F(ListControls, TreeOpensAndClosesItsTopRowForANullItem)
{
    InstrumentTree tree;
    ASSERT_TRUE(tree.Create(WS_VISIBLE, CRect(10, 10, 310, 310), &frame, 7));
    tree.InsertItem("Bank");
    GtkTreeView* outline = tree.Table()->m_outline;
    GtkTreePath* top = gtk_tree_path_new_from_indices(0, -1);
    EXPECT_TRUE(tree.Expand(nullptr, TVE_EXPAND));
    EXPECT_TRUE(gtk_tree_view_row_expanded(outline, top));
    EXPECT_TRUE(tree.Expand(nullptr, TVE_COLLAPSE));
    EXPECT_FALSE(gtk_tree_view_row_expanded(outline, top));
    gtk_tree_path_free(top);
}

TEST_F(ListControls, TreeTellsItselfOfTheUsersSelectionOnly)
{
    InstrumentTree tree;
    ASSERT_TRUE(tree.Create(WS_VISIBLE, CRect(10, 10, 310, 310), &frame, 7));
    HTREEITEM bank = tree.InsertItem("Bank");
    HTREEITEM patch = tree.InsertItem("Patch", bank);
    HTREEITEM other = tree.InsertItem("Other");
    GtkTreeView* outline = tree.Table()->m_outline;
    GtkTreeSelection* selection = gtk_tree_view_get_selection(outline);

    // By the program: an item inside closed rows opens them and is selected, quietly.
    EXPECT_TRUE(tree.Select(patch, TVGN_CARET));
    EXPECT_EQ(tree.GetSelectedItem(), patch);
    // Path 0:0:0 leads from the top row to "Bank" and on to "Patch". GTK selects a row only if it
    // is visible, so the rows above it must have been opened first.
    GtkTreePath* patchPath = gtk_tree_path_new_from_indices(0, 0, 0, -1);
    EXPECT_TRUE(gtk_tree_selection_path_is_selected(selection, patchPath));
    gtk_tree_path_free(patchPath);
    EXPECT_TRUE(tree.Expand(bank, TVE_COLLAPSE));  // hides the selected row
    EXPECT_TRUE(tree.DeleteItem(other));
    EXPECT_TRUE(tree.heard.empty());
    EXPECT_EQ(frame.Count(WM_NOTIFY), 0);

    // By the user: the item, or null for the top row, reaches the tree control itself.
    GtkTreePath* top = gtk_tree_path_new_from_indices(0, -1);
    GtkTreePath* bankPath = gtk_tree_path_new_from_indices(0, 0, -1);
    // The order matters: "Bank" is reported as an item, then the top row as null. GetSelectedItem
    // nevertheless gives a non-null item without a parent after that, so the two must not be taken
    // for the same value.
    gtk_tree_selection_select_path(selection, bankPath);
    gtk_tree_selection_select_path(selection, top);
    gtk_tree_path_free(top);
    gtk_tree_path_free(bankPath);
    ASSERT_EQ(tree.heard.size(), 2u);
    EXPECT_EQ(tree.heard[0], std::make_pair(TVN_SELCHANGED, bank));
    EXPECT_EQ(tree.heard[1], std::make_pair(TVN_SELCHANGED, HTREEITEM{}));
    EXPECT_NE(tree.GetSelectedItem(), nullptr);
    EXPECT_EQ(tree.GetParentItem(tree.GetSelectedItem()), nullptr);
    EXPECT_EQ(frame.Count(WM_NOTIFY), 0);

    tree.DeleteAllItems();
    EXPECT_EQ(tree.heard.size(), 2u);
}

// SetCurSel moves the pressed state between the buttons quietly, while a click on a button does
// the same and tells the parent with the tab control's id.
TEST_F(ListControls, TabChoiceByTheUserNotifiesTheParent)
{
    CTabCtrl tabs;
    ASSERT_TRUE(tabs.Create(WS_VISIBLE, CRect(10, 10, 300, 40), &frame, 9));
    tabs.InsertItem(0, "Voice");
    tabs.InsertItem(1, "Effects");
    tabs.InsertItem(2, "Arp");
    HsSegments* segments = HsSegmentsOfView(tabs.m_hWnd);
    ASSERT_EQ(segments->m_buttons.size(), 3u);
    EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(segments->m_buttons[1])), "Effects");
    frame.calls.clear();
    frame.notes.clear();

    EXPECT_EQ(tabs.SetCurSel(2), 2);
    EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(segments->m_buttons[2])));
    EXPECT_TRUE(frame.notes.empty());

    gtk_button_clicked(GTK_BUTTON(segments->m_buttons[1]));
    EXPECT_EQ(tabs.GetCurSel(), 1);
    EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(segments->m_buttons[2])));
    ASSERT_EQ(frame.notes.size(), 1u);
    EXPECT_EQ(frame.calls.back().wParam, 9u);
    EXPECT_EQ(frame.notes[0].id, 9u);
    EXPECT_EQ(frame.notes[0].code, TCN_SELCHANGE);
    // Pressing the chosen tab again keeps it chosen.
    gtk_button_clicked(GTK_BUTTON(segments->m_buttons[1]));
    EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(segments->m_buttons[1])));
    EXPECT_EQ(tabs.GetCurSel(), 1);
}

// ---- controls of a dialog ---------------------------------------------------------------

const char* const kListControlsDialogUi = R"(<?xml version="1.0" encoding="UTF-8"?>
<interface>
  <object class="GtkWindow" id="dialog">
    <property name="default-width">420</property>
    <property name="default-height">320</property>
    <child>
      <object class="GtkFixed" id="layout">
        <property name="visible">True</property>
        <child><object class="GtkScrolledWindow" id="1005">
          <property name="visible">True</property>
          <property name="width-request">200</property><property name="height-request">200</property>
          <child><object class="GtkTreeView" id="patches"><property name="visible">True</property></object></child>
        </object><packing><property name="x">10</property><property name="y">40</property></packing></child>
        <child><object class="GtkTreeView" id="1006">
          <property name="visible">True</property>
          <property name="width-request">180</property><property name="height-request">200</property>
        </object><packing><property name="x">220</property><property name="y">40</property></packing></child>
        <child><object class="GtkBox" id="1007"><property name="visible">True</property></object>
          <packing><property name="x">10</property><property name="y">5</property></packing></child>
      </object>
    </child>
  </object>
</interface>
)";

// Binds the three controls to widgets of different kinds: a scrolled window around a tree view, a
// bare tree view and an empty box. It keeps the notifications meant for a parent; those about the
// tree's selection are recorded by the tree control itself.
class LibraryDialog : public CDialog {
public:
    LibraryDialog() : CDialog(kListControlsTemplate, nullptr) {}

    PatchList m_list;
    InstrumentTree m_tree;
    CTabCtrl m_tabs;
    std::vector<std::pair<UINT, UINT>> heard;  // control and code of each notification

    void DoDataExchange(CDataExchange* dx) override
    {
        DDX_Control(dx, 1005, m_list);
        DDX_Control(dx, 1006, m_tree);
        DDX_Control(dx, 1007, m_tabs);
    }
    int MessageMap(UINT message, WPARAM, LPARAM lParam) override
    {
        if (message == WM_NOTIFY) {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            heard.emplace_back(header->idFrom, header->code);
        }
        return 0;
    }
};

TEST_F(ListControls, ControlsBoundToADialogsWidgetsWorkTheSameWay)
{
    const std::string folder = tvtest::MakeTempDir("res");
    tvtest::WriteFileBytes(folder + "/DLG_" + std::to_string(kListControlsTemplate) + ".ui", kListControlsDialogUi);
    // The folder has to be set, and the template written into it, before Create looks for the
    // dialog's layout.
    HsSetResourceFolderForTests(folder);
    LibraryDialog dialog;
    ASSERT_TRUE(dialog.Create(kListControlsTemplate, &frame));
    GtkWidget* content = HsWidgetOf(dialog.m_hWnd);

    // The list: cells through message 277 to the bound object, the user's selection to the dialog.
    dialog.m_list.InsertColumn(0, "Name", 0, 150);
    dialog.m_list.InsertItem(LVIF_TEXT | LVIF_PARAM, 0, "first", 0, 0, 0, 11);
    dialog.m_list.InsertItem(LVIF_TEXT | LVIF_PARAM, 1, "second", 0, 0, 0, 12);
    // The text is added after the row and still shows, because a cell is asked for when it is
    // rendered and not when the row is inserted.
    dialog.m_list.texts[{12, 0}] = "Strings";
    auto* patches = GTK_TREE_VIEW(tvtest::FindWidget(content, "patches"));
    ASSERT_EQ(ListControlsShownRows(patches), 2);
    EXPECT_EQ(Shown(patches, 0, 1), "Strings");
    // The program's choice of row 0 must stay silent, so the one notification counted below
    // belongs to the user's row 1. Both rows are then selected.
    dialog.m_list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    ListControlsSelectByUser(patches, 1);
    ASSERT_EQ(dialog.heard.size(), 1u);
    EXPECT_EQ(dialog.heard[0], std::make_pair(1005u, LVN_ITEMCHANGED));
    EXPECT_EQ(dialog.m_list.GetSelectedCount(), 2u);

    // The tree: the user's selection reaches the tree control.
    HTREEITEM item = dialog.m_tree.InsertItem("Module");
    auto* outline = GTK_TREE_VIEW(tvtest::FindWidget(content, "1006"));
    GtkTreePath* path = gtk_tree_path_new_from_indices(0, 0, -1);
    // "Module" lies under the top row, so its parent is opened before GTK is asked to select it.
    // Opening must not notify, as one record is expected in all.
    gtk_tree_view_expand_to_path(outline, path);
    gtk_tree_selection_select_path(gtk_tree_view_get_selection(outline), path);
    gtk_tree_path_free(path);
    ASSERT_EQ(dialog.m_tree.heard.size(), 1u);
    EXPECT_EQ(dialog.m_tree.heard[0].second, item);

    // The tabs: a row of buttons in the dialog's box.
    dialog.m_tabs.InsertItem(0, "All");
    dialog.m_tabs.InsertItem(1, "Favourites");
    HsSegments* segments = HsSegmentsOfView(dialog.m_tabs.m_hWnd);
    ASSERT_NE(segments, nullptr);
    // The buttons must live in the box that the dialog's layout already has, not in a new one put
    // beside it.
    EXPECT_EQ(segments->m_box, tvtest::FindWidget(content, "1007"));
    dialog.m_tabs.SetCurSel(0);
    gtk_button_clicked(GTK_BUTTON(segments->m_buttons[1]));
    ASSERT_EQ(dialog.heard.size(), 2u);
    EXPECT_EQ(dialog.heard[1], std::make_pair(1007u, TCN_SELCHANGE));
    EXPECT_EQ(dialog.m_tabs.GetCurSel(), 1);

    dialog.DestroyWindow();
    HsSetResourceFolderForTests("");
}

}  // namespace

namespace {

// Takes the place of GLib's default handler, so a complaint is counted instead of printed. The
// counter comes in through the user data pointer.
void CountGtkComplaints(const gchar*, GLogLevelFlags, const gchar*, gpointer count)
{
    ++*static_cast<int*>(count);
}

}  // namespace

// A list squeezed below the room its scroll bars need shows nothing and GTK is never asked to
// lay it out there; given room again it shows.
TEST_F(ListControls, AListSqueezedBelowItsScrollBarsHidesWithoutAComplaint)
{
    PatchList list;
    MakeList(list);
    int complaints = 0;
    // The handler holds the address of a local variable, so it is removed by its id before the
    // test ends.
    const guint handler = g_log_set_handler(
        "Gtk", static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING), CountGtkComplaints,
        &complaints);
    GtkWidget* widget = HsWidgetOf(list.m_hWnd);
    ASSERT_NE(widget, nullptr);
    // The sizes are 8x10, 298x8 and 400x300. The second has ample width, so lack of height alone
    // must hide the list; the last has to bring it back.
    for (const CRect& frameRect : {CRect(2, 0, 10, 10), CRect(2, 0, 300, 8), CRect(10, 10, 410, 310)}) {
        list.MoveWindow(frameRect.left, frameRect.top, frameRect.Width(), frameRect.Height(), TRUE);
        tvtest::Settle(5);
        EXPECT_EQ(gtk_widget_get_child_visible(widget) != FALSE, frameRect.Height() > 100)
            << frameRect.Width() << "x" << frameRect.Height();
    }
    g_log_remove_handler("Gtk", handler);
    EXPECT_EQ(complaints, 0);
}
