// CListCtrl over a GtkTreeView in a GtkScrolledWindow. The rows live in the layer (text, data
// value, image and selection together); the tree view's model only counts them, and each
// visible cell asks the list control for its text with message 277. The tree view of a dialog
// is bound the same way.
#include "hostshim/ListControls.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/private/ListModel.h"
#include "core/private/Log.h"
#include "core/private/View.h"
#include "gtk/private/ControlBinding.h"
#include "gtk/private/ListTables.h"
#include "gtk/private/NativeWidgets.h"
#include "gtk/private/RowCountModel.h"
#include "gtk/private/SafeCall.h"
#include "hostshim/Messages.h"
#include "hostshim/MsgBox.h"

namespace {

// Name passed to HsRecordOfView whenever a view's table is looked up through ListTableOf.
constexpr const char* kListTableKey = "hostshim-list";
// ShowColumn stores the column's number on each GtkTreeViewColumn it makes under this key;
// ShowCell and OnHeadingClicked read it back. The number is the caller's, so it need not match the
// column's place in the tree view.
constexpr const char* kColumnKey = "hostshim-column";
// A press moves this far on either axis before it becomes a drag.
constexpr int kDragDistance = 4;
// Rows past which an empty view takes its store whole (ShowRows).
constexpr int kRowsFilledWhole = 1000;
// The modifiers that leave a press to the tree view: Shift, Command (Control), Option (Alt)
// and Control (Super).
constexpr guint kModifiers = GDK_SHIFT_MASK | GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK;

// The selected rows that GetFirstSelectedItemPosition lists, for every list control.
std::vector<int> g_selectedRows;
// Set while a sort runs: a sort asked for meanwhile (from a 277 handler) does nothing.
bool g_sorting = false;

// Holds the user-edit switch off and the widget's selection signal back.
class Quiet {
public:
    // Remembers the old switch instead of assuming it was on, so that holds can nest: ShowRows
    // holds one and calls ShowSelection, which makes a second. The inner one saves and restores
    // false, and only the outer one brings true back. A table without a tree has no selection to
    // hold, so null is passed.
    explicit Quiet(HsListTable* table)
        : m_table(table),
          m_was(table->m_userEdit),
          m_hold(table->m_tree != nullptr ? gtk_tree_view_get_selection(table->m_tree) : nullptr,
                 table->m_selectionHandler)
    {
        table->m_userEdit = false;
    }
    // The body runs before the members are destroyed, so the switch is back in place before m_hold
    // ends.
    ~Quiet() { m_table->m_userEdit = m_was; }

private:
    HsListTable* m_table;
    bool m_was;
    HsSignalHold m_hold;
};

// The model is a flat list, so the first index of a path is the row number. Callers hand the -1 on
// to m_rows.At and test its result for null.
int RowOfPath(GtkTreePath* path)
{
    if (path == nullptr || gtk_tree_path_get_depth(path) < 1)
        return -1;
    return gtk_tree_path_get_indices(path)[0];
}

// The row under a point of the tree's rows, or -1.
int RowAt(GtkTreeView* tree, double x, double y)
{
    // The point must be in the coordinates of the tree's bin window, as GTK expects here. HitTest
    // converts to them first; the mouse handlers get them from events of that window. The path is
    // set only when a row was found, so only that branch frees it.
    GtkTreePath* path = nullptr;
    if (!gtk_tree_view_get_path_at_pos(tree, static_cast<int>(x), static_cast<int>(y), &path,
                                       nullptr, nullptr, nullptr))
        return -1;
    const int row = RowOfPath(path);
    gtk_tree_path_free(path);
    return row;
}

// Accepts a tree view or a scrolled window that directly holds one, and answers the tree view;
// anything else gives null. An empty scrolled window has no child, hence the second null test.
GtkWidget* FitsList(GtkWidget* widget)
{
    if (widget != nullptr && GTK_IS_SCROLLED_WINDOW(widget))
        widget = gtk_bin_get_child(GTK_BIN(widget));
    return widget != nullptr && GTK_IS_TREE_VIEW(widget) ? widget : nullptr;
}

// Builds the table for a tree view that no CListCtrl created. m_list stays null, so Owner() finds
// the window through the view instead. m_outer is the scrolled window when there is one, else the
// tree itself; hiding, hit tests and item rectangles all work from it.
HsListTable* MakeDialogListCtrl(HWND view, GtkWidget* tree)
{
    auto* table = new HsListTable(nullptr);
    table->m_view = view;
    GtkWidget* parent = gtk_widget_get_parent(tree);
    table->m_outer = parent != nullptr && GTK_IS_SCROLLED_WINDOW(parent) ? parent : tree;
    HsNameView(table->m_outer, view);
    table->BindTree(GTK_TREE_VIEW(tree));
    return table;
}

// FitsList decides which widget can carry a table and MakeDialogListCtrl makes one for it. The
// result can be null, so callers of CListCtrl::Table() test it.
HsListTable* ListTableOf(HWND view) { return HsRecordOfView<HsListTable>(view, kListTableKey, FitsList, MakeDialogListCtrl); }

// ---- cell data --------------------------------------------------------------------------

void ShowCell(GtkTreeViewColumn* column, GtkCellRenderer* renderer, GtkTreeModel* model,
              GtkTreeIter* iter, gpointer data)
{
    HsSafeCall("LCTableViewDelegate::viewForTableColumn()", [&] {
        auto* table = static_cast<HsListTable*>(data);
        // The iterator only tells the row's position; the row itself is looked up in m_rows. What
        // the owner gets is the row's data value, not its position, so its answer stays right
        // after a sort.
        GtkTreePath* path = gtk_tree_model_get_path(model, iter);
        const HsListRow* row = table->m_rows.At(RowOfPath(path));
        gtk_tree_path_free(path);
        const int number = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(column), kColumnKey));
        // The model can count more rows than m_rows holds: with redraw off, DeleteAllItems empties
        // m_rows at once but leaves the model until the next ShowRows. Such a cell shows empty
        // text.
        const std::string text = row != nullptr ? table->CellText(number, row->data) : std::string();
        g_object_set(renderer, "text", text.c_str(), nullptr);
    });
}

// Type-to-select: a row matches when its first column's text begins with what was typed.
gboolean SearchRow(GtkTreeModel* model, gint, const gchar* key, GtkTreeIter* iter, gpointer data)
{
    return HsSafeCall("CWndTableView::typeSelect()", [&]() -> gboolean {
        auto* table = static_cast<HsListTable*>(data);
        GtkTreePath* path = gtk_tree_model_get_path(model, iter);
        const HsListRow* row = table->m_rows.At(RowOfPath(path));
        gtk_tree_path_free(path);
        // GTK's search function answers FALSE for a match and TRUE for no match, the reverse of
        // what one expects. A missing row or a list without columns therefore returns TRUE.
        if (row == nullptr || table->m_columns.empty())
            return TRUE;
        const std::string text = table->CellText(table->m_columns.front().number, row->data);
        // Only as many bytes as were typed are compared, so "be" finds "Beethoven". Case is
        // ignored for ASCII letters only; other letters must match exactly.
        return g_ascii_strncasecmp(text.c_str(), key, std::strlen(key)) == 0 ? FALSE : TRUE;
    }, TRUE);
}

// ---- changed (selection) ----------------------------------------------------------------

void OnListSelectionChanged(GtkTreeSelection*, gpointer data)
{
    HsSafeCall("LCTableViewDelegate::tableViewSelectionDidChange()", [&] {
        auto* table = static_cast<HsListTable*>(data);
        // TakeSelection stands first so that the rows follow the widget even while the user-edit
        // switch is off; only the message to the parent depends on the switch. Swapping the two
        // would leave m_rows with the old selection.
        if (table->TakeSelection() && table->m_userEdit)
            table->Notify(LVN_ITEMCHANGED);
    });
}

// ---- clicked (column heading) -----------------------------------------------------------

void OnHeadingClicked(GtkTreeViewColumn* column, gpointer data)
{
    HsSafeCall("LCTableViewDelegate::sortDescriptorsDidChange()", [&] {
        auto* table = static_cast<HsListTable*>(data);
        // With column 2 clicked three times in a row, the order goes ascending, descending,
        // ascending. A click on column 5 after that starts ascending again, because the remembered
        // number differs.
        const int number = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(column), kColumnKey));
        // A new column sorts ascending; the same column again turns the order round.
        const bool ascending = !(table->m_sortColumn == number && table->m_sortAscending);
        table->m_sortColumn = number;
        table->m_sortAscending = ascending;
        for (HsListTable::Column& shown : table->m_columns)
            if (shown.widget != nullptr) {
                // The indicator is set on every column so that the previous one loses its arrow.
                // The arrow is display only; the rows are put in order by SortBy below.
                gtk_tree_view_column_set_sort_indicator(shown.widget, shown.widget == column);
                gtk_tree_view_column_set_sort_order(shown.widget, ascending ? GTK_SORT_ASCENDING
                                                                            : GTK_SORT_DESCENDING);
            }
        table->SortBy(number, ascending);
    });
}

// ---- row-activated ----------------------------------------------------------------------

void OnListRowActivated(GtkTreeView*, GtkTreePath*, GtkTreeViewColumn*, gpointer data)
{
    HsSafeCall("CWndTableView::doubleClick()", [&] {
        auto* table = static_cast<HsListTable*>(data);
        // GTK sends row-activated for Enter on a row as well as for a double click, so both reach
        // the parent as LVN_DBLCLK. A double click on a press that OnPress kept for itself does
        // not come here; OnPress reports that one.
        if (table->m_userEdit)
            table->Notify(LVN_DBLCLK);
    });
}

// ---- the context menu: a right press, popup-menu (Shift+F10, the Menu key) ---------------

// Asks the list control for its context menu (222, which goes on to the parent unless the
// list answers it) at a point of the screen, or from the keys; true when a window answered.
bool AskContextMenu(HsListTable* table, LPARAM where)
{
    CWnd* owner = table->Owner();
    if (owner == nullptr || !HsViewIsLive(table->m_view))
        return false;
    // A result other than zero counts as an answer. The event handlers turn it into TRUE, which
    // stops GTK from handling the press or key further.
    return DispatchToMessageMap(owner, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(table->m_view), where) != 0;
}

gboolean OnPopupMenuKey(GtkWidget*, gpointer data)
{
    return HsSafeCall("CWndTableView::menuForEvent()", [&]() -> gboolean {
        // There is no pointer position to send for a key, so kContextMenuFromKeys takes the place
        // of the packed screen point.
        return AskContextMenu(static_cast<HsListTable*>(data), kContextMenuFromKeys) ? TRUE : FALSE;
    }, FALSE);
}

// ---- button-press-event, motion-notify-event, button-release-event ----------------------

// A press on a selected row without modifiers is the table's own: a click keeps a multiple
// selection so that it can be dragged, a move of more than 4 pixels begins a drag. A right
// press on the rows asks for the context menu first.
gboolean OnPress(GtkWidget* widget, GdkEventButton* event, gpointer data)
{
    return HsSafeCall("CWndTableView::mouseDown()", [&]() -> gboolean {
        auto* table = static_cast<HsListTable*>(data);
        GtkTreeView* tree = GTK_TREE_VIEW(widget);
        // The headings have windows of their own; only presses in the bin window carry row
        // coordinates. The menu gets the root coordinates because the message takes a point of the
        // screen. When a window answers, the tree view never sees the press and the selection
        // stays as it was.
        if (event->button == 3 && event->type == GDK_BUTTON_PRESS &&
            event->window == gtk_tree_view_get_bin_window(tree))
            return AskContextMenu(table, HsMakeLParam(static_cast<int>(event->x_root),
                                                       static_cast<int>(event->y_root)))
                       ? TRUE
                       : FALSE;
        if (event->button != 1 || event->window != gtk_tree_view_get_bin_window(tree))
            return FALSE;
        // GDK sends a double click as press, release, press and then this extra event. m_tracking
        // thus tells what became of the second press: true when this handler kept it, false when
        // the tree view got it and counts the double click itself.
        if (event->type == GDK_2BUTTON_PRESS) {
            // The tree view never saw the press before it, so it cannot count the click.
            if (!table->m_tracking)
                return FALSE;
            if (table->m_userEdit && RowAt(tree, event->x, event->y) >= 0)
                table->Notify(LVN_DBLCLK);
            return TRUE;
        }
        // What is left here is a triple click. It goes the same way as the press it belongs to, so
        // the tree view does not get half of a sequence.
        if (event->type != GDK_BUTTON_PRESS)
            return table->m_tracking ? TRUE : FALSE;
        // A new press starts clean, so flags left from a press whose release never arrived cannot
        // turn it into a drag.
        table->m_tracking = false;
        table->m_dragging = false;
        const int row = RowAt(tree, event->x, event->y);
        const HsListRow* pressed = table->m_rows.At(row);
        // Empty space, an unselected row or a held modifier is left to the tree view, which then
        // changes the selection. Only a plain press on a selected row is kept, since the tree view
        // would reduce a multiple selection to that one row.
        if (pressed == nullptr || !pressed->selected || (event->state & kModifiers) != 0)
            return FALSE;
        // The tree view takes the focus when it handles a press; this press is kept from it, so
        // the focus has to be moved by hand.
        if (!gtk_widget_has_focus(widget))
            gtk_widget_grab_focus(widget);
        table->m_tracking = true;
        table->m_pressRow = row;
        table->m_pressX = event->x;
        table->m_pressY = event->y;
        return TRUE;
    }, FALSE);
}

// Both callers check GetCaptureWnd() first, so there is a capture view to convert to. Fractions of
// a pixel are cut off before the conversion.
LPARAM ListPointInCapture(double rootX, double rootY)
{
    POINT point{static_cast<LONG>(rootX), static_cast<LONG>(rootY)};
    ScreenToClient(HsLayer().captureView, &point);
    return HsMakeLParam(point.x, point.y);
}

gboolean OnListMotion(GtkWidget*, GdkEventMotion* event, gpointer data)
{
    return HsSafeCall("CWndTableView::mouseDragged()", [&]() -> gboolean {
        auto* table = static_cast<HsListTable*>(data);
        if (!table->m_tracking)
            return FALSE;
        // Both axes must stay within the limit for the press to remain a click. Pressed at x 100,
        // a move to 104 is still a click and 105 begins the drag.
        if (!table->m_dragging) {
            if (std::abs(static_cast<int>(event->x) - static_cast<int>(table->m_pressX)) <= kDragDistance &&
                std::abs(static_cast<int>(event->y) - static_cast<int>(table->m_pressY)) <= kDragDistance)
                return TRUE;
            // Set before the parent is told, so that a motion event arriving while the parent
            // handles LVN_BEGINDRAG goes to the capture window and does not announce a second
            // drag.
            table->m_dragging = true;
            table->Notify(LVN_BEGINDRAG);
            return TRUE;
        }
        // During a drag the window that holds the mouse capture gets the moves, in its own
        // coordinates. With no capture the move is still consumed, so the tree view starts nothing
        // of its own.
        if (CWnd* capture = GetCaptureWnd())
            DispatchToMessageMap(capture, WM_MOUSEMOVE, 0x02, ListPointInCapture(event->x_root, event->y_root));
        return TRUE;
    }, FALSE);
}

// Ends what OnPress began. With rows 2, 3 and 4 selected, a click on 3 leaves all three selected
// when it is released on row 3. Released over row 6 without having become a drag, it clears the
// selection; that runs through the "changed" signal, so m_rows is updated and the parent hears
// LVN_ITEMCHANGED.
gboolean OnRelease(GtkWidget* widget, GdkEventButton* event, gpointer data)
{
    return HsSafeCall("CWndTableView::mouseUp()", [&]() -> gboolean {
        auto* table = static_cast<HsListTable*>(data);
        if (event->button != 1 || !table->m_tracking)
            return FALSE;
        // Cleared before any message goes out, so motion events that arrive during the capture
        // window's handler are no longer taken as part of this press.
        table->m_tracking = false;
        if (table->m_dragging) {
            table->m_dragging = false;
            if (CWnd* capture = GetCaptureWnd())
                DispatchToMessageMap(capture, WM_LBUTTONUP, 0, ListPointInCapture(event->x_root, event->y_root));
            return TRUE;
        }
        // Let go over another row: the user dropped the selection.
        if (RowAt(GTK_TREE_VIEW(widget), event->x, event->y) != table->m_pressRow &&
            table->m_rows.SelectedCount() > 0)
            gtk_tree_selection_unselect_all(gtk_tree_view_get_selection(GTK_TREE_VIEW(widget)));
        return TRUE;
    }, FALSE);
}

// ---- destroy ----------------------------------------------------------------------------

void OnTreeDestroy(GtkWidget*, gpointer data) { static_cast<HsListTable*>(data)->ForgetWidgets(); }

}  // namespace

// ---- the table --------------------------------------------------------------------------

HsListTable::HsListTable(CListCtrl* list) : m_list(list) { HsLiveRecords<HsListTable>().insert(this); }

HsListTable::~HsListTable()
{
    HsLiveRecords<HsListTable>().erase(this);
    HsDetachRecord(this);
    ForgetWidgets();
}

// Runs when the tree view is destroyed and again from the destructor; the second run finds null
// pointers and does nothing harmful. Rows and column descriptions stay, so a later BindTree can
// show them again.
void HsListTable::ForgetWidgets()
{
    for (Column& column : m_columns)
        column.widget = nullptr;
    // Gives up the reference that came from HsRowCountModelNew; the tree view holds its own for as
    // long as it uses the model.
    if (m_store != nullptr)
        g_object_unref(m_store);
    m_store = nullptr;
    m_tree = nullptr;
    m_outer = nullptr;
    m_selectionHandler = 0;
    m_shownRows = 0;
    m_tracking = false;
}

void HsListTable::SetEnabled(bool enabled)
{
    // Kept even without a widget: BindTree applies it when the tree view is made later.
    m_enabled = enabled;
    if (m_tree != nullptr)
        gtk_widget_set_sensitive(GTK_WIDGET(m_tree), enabled);
}

void* HsListTable::MakeNativeWidget()
{
    GtkTreeView* tree = nullptr;
    m_outer = HsScrolledTreeView(&tree);
    BindTree(tree);
    return m_outer;
}

void HsListTable::BindTree(GtkTreeView* tree)
{
    m_tree = tree;
    m_store = HsRowCountModelNew(0);
    // Every cell has the same height, so only the rows in sight ask their owner for texts.
    const bool ownColumns = gtk_tree_view_get_n_columns(tree) == 0;
    gtk_tree_view_set_model(tree, m_store);
    gtk_tree_view_set_headers_visible(tree, TRUE);
    gtk_tree_view_set_headers_clickable(tree, TRUE);
    // GTK demands fixed sizing of every column in this mode. The columns made here have it; those
    // a dialog's tree view brings along may not, so such a tree keeps the ordinary mode.
    if (ownColumns)
        gtk_tree_view_set_fixed_height_mode(tree, TRUE);
    gtk_tree_view_set_enable_search(tree, TRUE);
    // A valid column number is needed for typing to start a search at all. SearchRow ignores the
    // number and asks for the text of the first entry in m_columns.
    gtk_tree_view_set_search_column(tree, 0);
    gtk_tree_view_set_search_equal_func(tree, SearchRow, this, nullptr);
    GtkTreeSelection* selection = gtk_tree_view_get_selection(tree);
    gtk_tree_selection_set_mode(selection, GTK_SELECTION_MULTIPLE);
    // The handler's id is kept because Quiet needs it to hold this one signal back.
    m_selectionHandler = g_signal_connect(selection, "changed", G_CALLBACK(OnListSelectionChanged), this);
    g_signal_connect(tree, "button-press-event", G_CALLBACK(OnPress), this);
    g_signal_connect(tree, "motion-notify-event", G_CALLBACK(OnListMotion), this);
    g_signal_connect(tree, "button-release-event", G_CALLBACK(OnRelease), this);
    g_signal_connect(tree, "row-activated", G_CALLBACK(OnListRowActivated), this);
    g_signal_connect(tree, "popup-menu", G_CALLBACK(OnPopupMenuKey), this);
    g_signal_connect(tree, "destroy", G_CALLBACK(OnTreeDestroy), this);
    gtk_widget_set_sensitive(GTK_WIDGET(tree), m_enabled);
    // The columns keep their widths; an empty last column takes the room to their right,
    // which the tree view would otherwise give to the last of them.
    GtkTreeViewColumn* filler = gtk_tree_view_column_new();
    gtk_tree_view_column_set_sizing(filler, GTK_TREE_VIEW_COLUMN_FIXED);
    gtk_tree_view_column_set_expand(filler, TRUE);
    // Must be in place before the loop below: ShowColumn inserts in front of the last column and
    // counts on that being the filler.
    gtk_tree_view_append_column(tree, filler);
    for (Column& column : m_columns)
        ShowColumn(column);
    // The store is new and empty, whatever an earlier tree view showed. Starting from 0 also lets
    // ShowRows fill a large list in one pass.
    m_shownRows = 0;
    ShowRows();
}

// Without a tree view nothing is built; the column waits in m_columns until BindTree calls this
// for it.
void HsListTable::ShowColumn(Column& column)
{
    if (m_tree == nullptr)
        return;
    GtkCellRenderer* renderer = gtk_cell_renderer_text_new();
    // A text wider than its column ends in an ellipsis, so that a cut is seen as one.
    g_object_set(renderer, "ellipsize", PANGO_ELLIPSIZE_END, nullptr);
    GtkTreeViewColumn* shown = gtk_tree_view_column_new();
    gtk_tree_view_column_set_title(shown, column.heading.c_str());
    gtk_tree_view_column_pack_start(shown, renderer, TRUE);
    gtk_tree_view_column_set_cell_data_func(shown, renderer, ShowCell, this, nullptr);
    gtk_tree_view_column_set_sizing(shown, GTK_TREE_VIEW_COLUMN_FIXED);
    // The same range of 4 to 400 to which InsertColumn limits the starting width, applied here to
    // the user's dragging.
    gtk_tree_view_column_set_min_width(shown, 4);
    gtk_tree_view_column_set_max_width(shown, 400);
    gtk_tree_view_column_set_fixed_width(shown, column.width);
    gtk_tree_view_column_set_resizable(shown, TRUE);
    gtk_tree_view_column_set_reorderable(shown, FALSE);
    gtk_tree_view_column_set_clickable(shown, TRUE);
    g_object_set_data(G_OBJECT(shown), kColumnKey, GINT_TO_POINTER(column.number));
    g_signal_connect(shown, "clicked", G_CALLBACK(OnHeadingClicked), this);
    // Puts the column just before the filler. With two columns and the filler the count is 3, so
    // the new one goes in at position 2 and the filler moves to 3.
    gtk_tree_view_insert_column(m_tree, shown, static_cast<int>(gtk_tree_view_get_n_columns(m_tree)) - 1);
    column.widget = shown;
}

void HsListTable::ShowRows()
{
    if (m_store == nullptr)
        return;
    // Changing the rows of the model can change the tree view's selection. Without the hold, that
    // would come back through OnListSelectionChanged and overwrite the selection kept in m_rows.
    Quiet quiet(this);
    const int wanted = m_rows.Count();
    // An empty view filled with many rows takes its model whole, in one pass, instead of being
    // told of each row as it goes in (a large collection's list: 100,000 rows at once). Only an
    // empty view: one with rows would lose its scroll position.
    const bool whole = m_shownRows == 0 && wanted > kRowsFilledWhole;
    if (whole) {
        // The tree view is taken off the model while the count changes, so it hears of no single
        // row. With 1000 rows wanted the other branch still runs; 1001 is the first count that
        // comes here.
        gtk_tree_view_set_model(m_tree, nullptr);
        HsRowCountModelResetRows(m_store, wanted);
        gtk_tree_view_set_model(m_tree, m_store);
    } else {
        HsRowCountModelSetRows(m_store, wanted);
    }
    m_shownRows = wanted;
    // After a sort or a text change the count is the same and the model has nothing to report, so
    // the visible cells must be told to ask for their texts again.
    gtk_widget_queue_draw(GTK_WIDGET(m_tree));
    ShowSelection();
}

// Makes the widget follow m_rows, the opposite direction to TakeSelection. The widget is cleared
// first and then gets each selected row.
void HsListTable::ShowSelection()
{
    if (m_tree == nullptr)
        return;
    Quiet quiet(this);
    GtkTreeSelection* selection = gtk_tree_view_get_selection(m_tree);
    gtk_tree_selection_unselect_all(selection);
    for (int row : m_rows.SelectedRows()) {
        // With redraw off, m_rows can already hold rows that the model does not count, and these
        // have no path to select. ShowRows calls this again once the counts agree. Leaving the
        // loop here relies on SelectedRows giving ascending numbers.
        if (row >= m_shownRows)
            break;
        GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
        gtk_tree_selection_select_path(selection, path);
        gtk_tree_path_free(path);
    }
}

bool HsListTable::TakeSelection()
{
    if (m_tree == nullptr)
        return false;
    // The widget's selection is first gathered in one flag per row and then compared with m_rows.
    // GTK may send "changed" when nothing changed, so the result reports real differences only,
    // and OnListSelectionChanged stays silent otherwise.
    std::vector<bool> now(static_cast<size_t>(m_rows.Count()), false);
    GList* paths = gtk_tree_selection_get_selected_rows(gtk_tree_view_get_selection(m_tree), nullptr);
    for (GList* node = paths; node != nullptr; node = node->next) {
        const int row = RowOfPath(static_cast<GtkTreePath*>(node->data));
        // The model may still count rows that are already gone from m_rows; these are left out so
        // the index stays in range.
        if (row >= 0 && row < m_rows.Count())
            now[static_cast<size_t>(row)] = true;
    }
    g_list_free_full(paths, reinterpret_cast<GDestroyNotify>(gtk_tree_path_free));
    bool changed = false;
    for (int row = 0; row < m_rows.Count(); ++row)
        if (m_rows.At(row)->selected != now[static_cast<size_t>(row)]) {
            m_rows.Select(row, now[static_cast<size_t>(row)]);
            changed = true;
        }
    return changed;
}

// A table made by a CListCtrl answers that control. One bound to a dialog's tree view asks for the
// window registered for the view, and gets null once the view is gone.
CWnd* HsListTable::Owner() const
{
    if (m_list != nullptr)
        return m_list;
    return HsViewIsLive(m_view) ? GetControlReference(m_view) : nullptr;
}

std::string HsListTable::CellText(int column, uintptr_t data) const
{
    CWnd* owner = Owner();
    if (owner == nullptr)
        return {};
    // Zeroed first, so an owner that does not answer the message leaves an empty text.
    HsCellTextQuery query{};
    query.column = column;
    query.data = data;
    DispatchToMessageMap(owner, WM_GETCELLTEXT, 0, reinterpret_cast<LPARAM>(&query));
    // Ends the text inside the buffer even when the handler filled it to the last byte.
    query.text[sizeof query.text - 1] = '\0';
    return HsUtf8OrEmpty(query.text);
}

// Prefers the row with the keyboard cursor if it is selected. With rows 2, 5 and 7 selected and
// the cursor on 7 the answer is 7; with the cursor on unselected row 4 it is the first listed, 2.
// No selection gives -1.
int HsListTable::SelectedRow() const
{
    if (m_tree != nullptr) {
        GtkTreePath* cursor = nullptr;
        gtk_tree_view_get_cursor(m_tree, &cursor, nullptr);
        const int row = RowOfPath(cursor);
        if (cursor != nullptr)
            gtk_tree_path_free(cursor);
        if (const HsListRow* at = m_rows.At(row); at != nullptr && at->selected)
            return row;
    }
    const std::vector<int> rows = m_rows.SelectedRows();
    return rows.empty() ? -1 : rows.front();
}

// Sends WM_NOTIFY to the parent of the owner, not to the owner itself. The record lives on this
// stack, so a handler may use the pointer only until it returns.
void HsListTable::Notify(UINT code)
{
    CWnd* owner = Owner();
    CWnd* parent = owner != nullptr ? owner->m_pParentWnd : nullptr;
    if (parent == nullptr || !HsViewIsLive(m_view))
        return;
    NMLISTVIEW record{};
    record.hdr.hwndFrom = m_view;
    record.hdr.idFrom = static_cast<UINT>(m_view->m_tag);
    record.hdr.code = code;
    // For the start of a drag, iItem and lParam stay 0. That does not mean row 0; a handler has to
    // read the selection from the control.
    if (code != LVN_BEGINDRAG) {
        record.iItem = SelectedRow();
        if (const HsListRow* row = m_rows.At(record.iItem))
            record.lParam = row->data;
    }
    HsResourceScope scope(owner->m_hResModule != nullptr ? owner->m_hResModule : HsLayer().instance);
    DispatchToMessageMap(parent, WM_NOTIFY, static_cast<WPARAM>(m_view->m_tag),
                         reinterpret_cast<LPARAM>(&record));
}

void HsListTable::SortBy(int column, bool ascending)
{
    if (Owner() == nullptr || column < 0 || g_sorting)
        return;
    // CellText runs the program's own message handler in the middle of the sort. A sort started
    // from there would reorder m_rows while it is being sorted, and the flag, shared by all lists,
    // stops it.
    g_sorting = true;
    m_rows.Sort([&](uintptr_t data) { return CellText(column, data); }, ascending);
    g_sorting = false;
    ShowRows();
}

// Searches by the number given at insertion, not by position, and returns the first match. The
// pointer goes into the vector, so it is good only until a column is added or removed.
HsListTable::Column* HsListTable::FindColumn(int number)
{
    for (Column& column : m_columns)
        if (column.number == number)
            return &column;
    return nullptr;
}

// ---- CListCtrl: creation and display ----------------------------------------------------

CListCtrl::CListCtrl() : m_pTableView(nullptr), m_bPendingReload(0) {}

CListCtrl::~CListCtrl()
{
    DestroyWindow();
    HsDeleteRecordsMadeBy<HsListTable>(this);
}

BOOL CListCtrl::PreCreateWindow(CREATESTRUCT& cs) { return CWnd::PreCreateWindow(cs); }

BOOL CListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    HsResourceScope own(HsLayer().instance);
    // A control whose window still lives is refused; one whose window has gone may be created
    // again, and its old tables are deleted just below.
    if (parent == nullptr || HsViewIsLive(m_hWnd))
        return FALSE;
    HsDeleteRecordsMadeBy<HsListTable>(this);
    auto* table = new HsListTable(this);
    m_pTableView = table;
    if (HsCreateControlView(*this, table, {style, rect, parent, id, true, false}) == nullptr) {
        delete table;
        m_pTableView = nullptr;
        return FALSE;
    }
    return TRUE;
}

// The remembered pointer counts only while its record is live and belongs to the current window;
// otherwise the table is looked up again and may be null. Callers therefore ask here each time
// instead of using m_pTableView.
HsListTable* CListCtrl::Table() const
{
    if (HsRecordIsLive(m_pTableView) && m_pTableView->m_view == m_hWnd && HsViewIsLive(m_hWnd))
        return m_pTableView;
    m_pTableView = ListTableOf(m_hWnd);
    return m_pTableView;
}

int CListCtrl::InsertColumn(int column, const char* heading, int, int width, int)
{
    HsListTable* table = Table();
    if (table == nullptr)
        return -1;
    // The number is only a label: columns appear in the order they are added. A width of 0 becomes
    // 4 and one of 900 becomes 400. The format and sub-item arguments are not used.
    HsListTable::Column added{column, HsUtf8OrEmpty(heading), std::clamp(width, 4, 400)};
    table->m_columns.push_back(added);
    // Passes the element in the vector and not the local copy, because ShowColumn stores the
    // widget pointer in the column it is given.
    table->ShowColumn(table->m_columns.back());
    return column;
}

int CListCtrl::InsertColumn(int column, const _LVCOLUMN* record)
{
    if (record == nullptr)
        return -1;
    return InsertColumn(column, record->pszText, record->fmt, record->cx, record->iSubItem);
}

BOOL CListCtrl::DeleteColumn(int column)
{
    HsListTable* table = Table();
    if (table == nullptr)
        return FALSE;
    Quiet quiet(table);
    auto& columns = table->m_columns;
    for (auto it = columns.begin(); it != columns.end(); ++it)
        if (it->number == column) {
            if (it->widget != nullptr && table->m_tree != nullptr)
                gtk_tree_view_remove_column(table->m_tree, it->widget);
            // Erasing makes the iterator invalid, so the loop must end here. A number that no
            // column has still gives TRUE.
            columns.erase(it);
            break;
        }
    return TRUE;
}

int CListCtrl::GetColumnWidth(int column) const
{
    HsListTable* table = Table();
    HsListTable::Column* found = table != nullptr ? table->FindColumn(column) : nullptr;
    if (found == nullptr)
        return -1;
    // Once shown, the column is as wide as the user dragged it.
    if (found->widget != nullptr && gtk_tree_view_column_get_width(found->widget) > 0)
        found->width = gtk_tree_view_column_get_width(found->widget);
    // Before the first layout GTK reports a width of 0 and the requested width is answered. A real
    // width is written back above, so the user's setting outlives the widget.
    return found->width;
}

CString CListCtrl::GetColumnID(int column) const
{
    char id[16];
    // At least three digits: 7 gives "007", 12 gives "012" and 1234 stays "1234".
    std::snprintf(id, sizeof id, "%3.3d", column);
    return CString(id);
}

CImageList* CListCtrl::SetImageList(CImageList*, int) { return nullptr; }

void CListCtrl::SetRedraw(BOOL on)
{
    m_bRedraw = on ? 1 : 0;
    if (on)
        if (HsListTable* table = Table())
            Reload(table);
}

void CListCtrl::Reload(HsListTable* table)
{
    if (!m_bRedraw)
        return;
    m_bPendingReload = 0;
    table->ShowRows();
}

// Lets a caller switch redraw off, insert 500 rows and switch it on again for a single ShowRows
// instead of 500. Until then m_rows is ahead of the model, which is why other methods check
// m_shownRows.
void CListCtrl::RowsChanged(HsListTable* table)
{
    if (m_bRedraw)
        table->ShowRows();
    else
        m_bPendingReload = 1;
}

void CListCtrl::Invalidate(BOOL erase)
{
    HsListTable* table = Table();
    if (table == nullptr)
        return;
    Reload(table);
    CWnd::Invalidate(erase);
}

BOOL CListCtrl::RedrawItems(int first, int last)
{
    if (last < first)
        return FALSE;
    // The range is only checked for order; the whole tree view is queued, and GTK asks again for
    // the cells in sight.
    if (HsListTable* table = Table(); table != nullptr && table->m_tree != nullptr)
        gtk_widget_queue_draw(GTK_WIDGET(table->m_tree));
    return TRUE;
}

BOOL CListCtrl::EnsureVisible(int row, BOOL)
{
    HsListTable* table = Table();
    if (table == nullptr)
        return FALSE;
    // Compared with the rows the model has, not with m_rows, since the path must exist in the tree
    // view. A row outside that range is not scrolled to, and the result is still TRUE.
    if (table->m_tree != nullptr && row >= 0 && row < table->m_shownRows) {
        GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
        gtk_tree_view_scroll_to_cell(table->m_tree, path, nullptr, FALSE, 0, 0);
        gtk_tree_path_free(path);
    }
    return TRUE;
}

BOOL CListCtrl::ShowWindow(int command)
{
    const BOOL result = CWnd::ShowWindow(command);
    HsListTable* table = Table();
    // The outer widget is switched so that scroll bars and headings go with the rows. Other
    // commands, such as those that only activate, leave it alone.
    if (table != nullptr && table->m_outer != nullptr && (command == SW_HIDE || command == SW_SHOW))
        gtk_widget_set_visible(table->m_outer, command == SW_SHOW);
    return result;
}

int CListCtrl::HitTest(CPoint point, UINT* flags) const
{
    if (flags != nullptr)
        *flags = 0;
    HsListTable* table = Table();
    if (table == nullptr || table->m_tree == nullptr || table->m_outer == nullptr ||
        !gtk_widget_get_realized(GTK_WIDGET(table->m_tree)))
        return -1;
    // The point starts relative to the outer widget, is moved to the tree view, and then to the
    // bin window, whose origin lies below the headings and moves with scrolling.
    gint x = 0;
    gint y = 0;
    if (!gtk_widget_translate_coordinates(table->m_outer, GTK_WIDGET(table->m_tree), point.x, point.y, &x, &y))
        return -1;
    gint binX = 0;
    gint binY = 0;
    gtk_tree_view_convert_widget_to_bin_window_coords(table->m_tree, x, y, &binX, &binY);
    // The headings lie above the rows' window.
    if (binY < 0)
        return -1;
    return RowAt(table->m_tree, binX, binY);
}

BOOL CListCtrl::GetItemRect(int row, RECT* rect, UINT) const
{
    HsListTable* table = Table();
    if (rect == nullptr || table == nullptr || table->m_tree == nullptr || table->m_outer == nullptr ||
        row < 0 || row >= table->m_shownRows || !gtk_widget_get_realized(GTK_WIDGET(table->m_tree)))
        return FALSE;
    GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
    GdkRectangle area{};
    // With no column given, GTK fills in only the vertical position and height. The width in the
    // result therefore comes from the tree view's allocation.
    gtk_tree_view_get_background_area(table->m_tree, path, nullptr, &area);
    gtk_tree_path_free(path);
    gint x = 0;
    gint y = 0;
    gtk_tree_view_convert_bin_window_to_widget_coords(table->m_tree, 0, area.y, &x, &y);
    gint left = 0;
    gint top = 0;
    if (!gtk_widget_translate_coordinates(GTK_WIDGET(table->m_tree), table->m_outer, x, y, &left, &top))
        return FALSE;
    *rect = {left, top, left + gtk_widget_get_allocated_width(GTK_WIDGET(table->m_tree)), top + area.height};
    return TRUE;
}

int CListCtrl::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_LBUTTONDOWN)
        return CWnd::MessageMap(message, wParam, lParam);
    HsListTable* table = Table();
    if (table == nullptr)
        return 0;
    // The casts to 16 bits keep the sign, so a packed 0xFFFF is read as -1 and not as 65535. A
    // point on no row gives -1, which clears the selection below.
    const int row = HitTest(CPoint(static_cast<int16_t>(lParam & 0xFFFF), static_cast<int16_t>((lParam >> 16) & 0xFFFF)));
    bool changed = false;
    // Looks for one row whose state differs from "only the hit row selected". If there is none,
    // the message counts as handled and the parent hears nothing.
    for (int at = 0; at < table->m_rows.Count() && !changed; ++at)
        changed = table->m_rows.At(at)->selected != (at == row);
    if (!changed)
        return 1;
    {
        // The block ends the hold before Notify, so the parent's handler runs with the switch and
        // the signal restored.
        Quiet quiet(table);
        table->m_rows.SelectAll(false);
        if (row >= 0)
            table->m_rows.Select(row, true);
        table->ShowSelection();
    }
    table->Notify(LVN_ITEMCHANGED);
    return 1;
}

CWnd* CListCtrl::SetFocus()
{
    HsListTable* table = Table();
    if (table == nullptr || !table->AcceptsFocus()) {
        HsLog("Request to SetFocus to an NSView which doesn't accept focus");
        return nullptr;
    }
    CWnd* previous = CWnd::SetFocus();
    if (table->m_tree != nullptr)
        gtk_widget_grab_focus(GTK_WIDGET(table->m_tree));
    return previous;
}

// ---- CListCtrl: rows --------------------------------------------------------------------

int CListCtrl::InsertItem(const _LVITEM* item)
{
    // Only the data value, image and text are read from the item, each when its mask bit is set;
    // state bits do not select the new row. The returned position is the one the row list reports,
    // and a negative position is refused.
    HsListTable* table = Table();
    if (table == nullptr || item == nullptr || item->iItem < 0)
        return -1;
    HsListRow row;
    if (item->mask & LVIF_PARAM)
        row.data = static_cast<uintptr_t>(item->lParam);
    if (item->mask & LVIF_IMAGE)
        row.image = static_cast<uint32_t>(item->iImage);
    if (item->mask & LVIF_TEXT)
        row.text = HsUtf8OrEmpty(item->pszText);
    const int at = table->m_rows.Insert(item->iItem, std::move(row));
    RowsChanged(table);
    return at;
}

int CListCtrl::InsertItem(int row, const char* text)
{
    _LVITEM item{};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.pszText = const_cast<char*>(text);
    return InsertItem(&item);
}

int CListCtrl::InsertItem(int row, const char* text, int image)
{
    _LVITEM item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    item.iItem = row;
    item.pszText = const_cast<char*>(text);
    item.iImage = image;
    return InsertItem(&item);
}

int CListCtrl::InsertItem(UINT mask, int row, const char* text, UINT state, UINT stateMask,
                          int image, unsigned long data)
{
    _LVITEM item{};
    item.mask = mask;
    item.iItem = row;
    item.pszText = const_cast<char*>(text);
    item.state = state;
    item.stateMask = stateMask;
    item.iImage = image;
    item.lParam = data;
    return InsertItem(&item);
}

BOOL CListCtrl::DeleteItem(int row)
{
    HsListTable* table = Table();
    if (table == nullptr)
        return FALSE;
    if (!table->m_rows.Erase(row))
        return FALSE;
    RowsChanged(table);
    return TRUE;
}

BOOL CListCtrl::DeleteAllItems()
{
    HsListTable* table = Table();
    if (table == nullptr)
        return FALSE;
    table->m_rows.Clear();
    RowsChanged(table);
    return TRUE;
}

BOOL CListCtrl::SetItemText(int row, int, const char* text)
{
    HsListTable* table = Table();
    HsListRow* target = table != nullptr ? table->m_rows.At(row) : nullptr;
    if (target == nullptr)
        return FALSE;
    // Text that is not valid UTF-8 leaves the old text, still with TRUE. The stored text is what
    // GetItem returns; the cells on screen get theirs from the owner, so ShowRows makes them ask
    // again.
    if (HsIsUtf8Text(text))
        target->text = text;
    table->ShowRows();
    return TRUE;
}

BOOL CListCtrl::GetItem(_LVITEM* item) const
{
    HsListTable* table = Table();
    const HsListRow* row = table != nullptr && item != nullptr ? table->m_rows.At(item->iItem) : nullptr;
    if (row == nullptr)
        return FALSE;
    if (item->mask & LVIF_PARAM)
        item->lParam = row->data;
    if (item->mask & LVIF_IMAGE)
        item->iImage = static_cast<int>(row->image);
    if ((item->mask & LVIF_TEXT) && item->pszText != nullptr) {
        // Never past the caller's buffer: its size, or the 256 bytes the program's buffers hold.
        const size_t room = item->cchTextMax > 0 ? static_cast<size_t>(item->cchTextMax) : 256;
        // One byte is kept for the closing zero: a room of 256 takes 255 bytes of text, and a room
        // of 1 gives an empty string.
        const size_t length = std::min(row->text.size(), room - 1);
        std::memcpy(item->pszText, row->text.data(), length);
        item->pszText[length] = '\0';
    }
    return TRUE;
}

int CListCtrl::GetItemCount() const
{
    // A control without a live window has 0 rows; -1 means the window lives but no table was found
    // for it.
    if (!HsViewIsLive(m_hWnd))
        return 0;
    HsListTable* table = Table();
    return table != nullptr ? table->m_rows.Count() : -1;
}

unsigned long CListCtrl::GetItemData(int row) const
{
    HsListTable* table = Table();
    const HsListRow* found = table != nullptr ? table->m_rows.At(row) : nullptr;
    // A missing row gives 0, which cannot be told from a row whose data value is 0.
    return found != nullptr ? found->data : 0;
}

// ---- CListCtrl: selection ---------------------------------------------------------------

UINT CListCtrl::GetItemState(int row, UINT) const
{
    HsListTable* table = Table();
    const HsListRow* found = table != nullptr ? table->m_rows.At(row) : nullptr;
    return found != nullptr && found->selected ? LVIS_SELECTED : 0;
}

BOOL CListCtrl::SetItemState(int row, UINT state, UINT mask)
{
    if ((mask & LVIS_SELECTED) == 0)
        return TRUE;
    HsListTable* table = Table();
    if (table == nullptr)
        return FALSE;
    // Selecting from the program is not a user edit, so no LVN_ITEMCHANGED goes out. Row -1 stands
    // for all rows.
    Quiet quiet(table);
    const bool on = (state & LVIS_SELECTED) != 0;
    if (row == -1)
        table->m_rows.SelectAll(on);
    else if (!table->m_rows.Select(row, on))
        return FALSE;
    table->ShowSelection();
    return TRUE;
}

BOOL CListCtrl::SetItemState(int, _LVITEM*)
{
    ::MessageBox(nullptr, "Not Implemented, are we using it?", "KLCore", 1);
    return TRUE;
}

UINT CListCtrl::GetSelectedCount() const
{
    HsListTable* table = HsViewIsLive(m_hWnd) ? Table() : nullptr;
    return table != nullptr ? static_cast<UINT>(table->m_rows.SelectedCount()) : 0;
}

// Takes a snapshot of the selection and returns a position counted from 1, with 0 for none. The
// snapshot is shared by all list controls, so one walk must end before another begins.
int CListCtrl::GetFirstSelectedItemPosition() const
{
    g_selectedRows.clear();
    HsListTable* table = Table();
    if (table == nullptr)
        return 0;
    g_selectedRows = table->m_rows.SelectedRows();
    return g_selectedRows.empty() ? 0 : 1;
}

int CListCtrl::GetNextSelectedItem(int& position) const
{
    if (!HsViewIsLive(m_hWnd) || position < 1 || position > static_cast<int>(g_selectedRows.size()))
        return -1;
    const int row = g_selectedRows[static_cast<size_t>(position - 1)];
    // With rows 3 and 8 selected, position 1 gives row 3 and becomes 2; position 2 gives row 8 and
    // becomes 0, which ends the caller's loop.
    position = position < static_cast<int>(g_selectedRows.size()) ? position + 1 : 0;
    return row;
}
