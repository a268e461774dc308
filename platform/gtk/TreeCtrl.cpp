// CTreeCtrl over a GtkTreeView in a GtkScrolledWindow. The items live in the layer (their
// addresses are the handles the program keeps); the tree view's store holds one row per item
// pointing back at it. The tree view of a dialog is bound the same way.
#include "hostshim/ListControls.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/private/ListModel.h"
#include "gtk/private/ControlBinding.h"
#include "gtk/private/DcImpl.h"
#include "gtk/private/ListTables.h"
#include "gtk/private/NativeWidgets.h"
#include "gtk/private/SafeCall.h"
#include "hostshim/Gdi.h"
#include "hostshim/MsgBox.h"

namespace {

// Mirrors a tree of layer items into a GTK tree view and carries the user's actions back.
// CTreeCtrl methods reach their HsTreeTable through Table(), change m_items, and then have the
// table update the store, the open rows or the selection. In the other direction, GTK's signals
// write expansion and selection into the items, and a real change of selection goes on to Notify.
// Rows are found by position, so the store's order has to match the items' order at each lookup.
// Changes the program makes run with the selection handler held, so that they are not taken for
// the user's.
constexpr const char* kTreeTableKey = "hostshim-tree";

// The width of the check-box column.
constexpr int kCheckWidth = 80;

// Bind the result to a local: the hold lasts as long as that object does. Without a tree view it
// is made on a null object, so callers need no check of their own.
HsSignalHold HoldSelection(HsTreeTable* table)
{
    return HsSignalHold(table->m_outline != nullptr ? gtk_tree_view_get_selection(table->m_outline) : nullptr,
                        table->m_selectionHandler);
}

// The store copies just the pointer and owns nothing, so a row does not keep its item alive.
CellData* ItemAt(GtkTreeModel* model, GtkTreeIter* iter)
{
    gpointer item = nullptr;
    gtk_tree_model_get(model, iter, 0, &item, -1);
    return static_cast<CellData*>(item);
}

// Looks through a scrolled window to its child, so either the tree view itself or its scroller
// will do. Anything else, an empty scroller included, gives null.
GtkWidget* FitsTree(GtkWidget* widget)
{
    if (widget != nullptr && GTK_IS_SCROLLED_WINDOW(widget))
        widget = gtk_bin_get_child(GTK_BIN(widget));
    return widget != nullptr && GTK_IS_TREE_VIEW(widget) ? widget : nullptr;
}

// The record has no control of its own, so m_view must be set before Ctrl() is asked, as that is
// where the lookup starts. The check-box flag and the width must in turn be set before
// BindOutline, which builds the columns from them.
HsTreeTable* MakeDialogTree(HWND view, GtkWidget* outline)
{
    auto* table = new HsTreeTable(nullptr);
    table->m_view = view;
    const CTreeCtrl* bound = table->Ctrl();
    table->m_checkBoxes = bound != nullptr && (bound->m_dwStyle & TVS_CHECKBOXES) != 0;
    GtkWidget* parent = gtk_widget_get_parent(outline);
    table->m_outer = parent != nullptr && GTK_IS_SCROLLED_WINDOW(parent) ? parent : outline;
    HsNameView(table->m_outer, view);
    table->m_width = gtk_widget_get_allocated_width(table->m_outer);
    table->BindOutline(GTK_TREE_VIEW(outline));
    return table;
}

HsTreeTable* TreeTableOf(HWND view) { return HsRecordOfView<HsTreeTable>(view, kTreeTableKey, FitsTree, MakeDialogTree); }

// ---- cell data --------------------------------------------------------------------------

void ShowCellText(GtkTreeViewColumn*, GtkCellRenderer* renderer, GtkTreeModel* model, GtkTreeIter* iter,
              gpointer)
{
    // The text is read from the item at each drawing and never stored in the row, so a changed
    // text needs no more than RedrawRow.
    const CellData* item = ItemAt(model, iter);
    g_object_set(renderer, "text", item != nullptr ? item->text.c_str() : "", nullptr);
}

void ShowCheck(GtkTreeViewColumn*, GtkCellRenderer* renderer, GtkTreeModel* model, GtkTreeIter* iter,
               gpointer)
{
    const CellData* item = ItemAt(model, iter);
    // Just the low byte counts: a check of 1 or 2 shows a ticked box, 0 an empty one.
    g_object_set(renderer, "active", item != nullptr && (item->check & 0xFF) != 0, nullptr);
}

// GTK's search callback answers FALSE for a match. The typed key is compared with the start of the
// text, ignoring case for ASCII letters: "ca" finds "Cable" but not "Scale".
gboolean SearchItem(GtkTreeModel* model, gint, const gchar* key, GtkTreeIter* iter, gpointer)
{
    const CellData* item = ItemAt(model, iter);
    if (item == nullptr)
        return TRUE;
    return g_ascii_strncasecmp(item->text.c_str(), key, std::strlen(key)) == 0 ? FALSE : TRUE;
}

// ---- changed (selection) ----------------------------------------------------------------

void OnTreeSelectionChanged(GtkTreeSelection*, gpointer data)
{
    HsSafeCall("TCOutlineViewDataSource::outlineViewSelectionDidChange()", [&] {
        auto* table = static_cast<HsTreeTable*>(data);
        // GTK may send "changed" when the selected row is the same as before. TakeSelection
        // compares it with the recorded item, so the program hears of real changes alone.
        if (table->TakeSelection())
            table->Notify();
    });
}

// ---- row-expanded, row-collapsed --------------------------------------------------------

void OnRowExpanded(GtkTreeView*, GtkTreeIter* iter, GtkTreePath*, gpointer data)
{
    HsSafeCall("TCOutlineViewDataSource::outlineViewItemDidExpand()", [&] {
        auto* table = static_cast<HsTreeTable*>(data);
        CellData* item = ItemAt(GTK_TREE_MODEL(table->m_store), iter);
        if (item == nullptr)
            return;
        // Set for rows the user opens as well as for those the program opens. Each child opened
        // below brings this handler back for that child, so a subtree opens level by level and
        // stops at items marked closed.
        item->expanded = true;
        // The items below open again as they were before their parent closed.
        for (auto& child : item->children)
            table->ShowExpansion(child.get());
    });
}

// Clears the flag of the closed item alone. Items below it keep theirs, which is how OnRowExpanded
// can restore them later.
void OnRowCollapsed(GtkTreeView*, GtkTreeIter* iter, GtkTreePath*, gpointer data)
{
    HsSafeCall("TCOutlineViewDataSource::outlineViewItemDidCollapse()", [&] {
        auto* table = static_cast<HsTreeTable*>(data);
        if (CellData* item = ItemAt(GTK_TREE_MODEL(table->m_store), iter))
            item->expanded = false;
    });
}

// ---- destroy ----------------------------------------------------------------------------

void OnOutlineDestroy(GtkWidget*, gpointer data) { static_cast<HsTreeTable*>(data)->ForgetWidgets(); }

}  // namespace

// ---- the table --------------------------------------------------------------------------

HsTreeTable::HsTreeTable(CTreeCtrl* tree) : m_ctrl(tree) { HsLiveRecords<HsTreeTable>().insert(this); }

HsTreeTable::~HsTreeTable()
{
    HsLiveRecords<HsTreeTable>().erase(this);
    HsDetachRecord(this);
    ForgetWidgets();
}

// Runs when the tree view is destroyed and again from the destructor, so the fields are cleared to
// make a second call harmless. The reference dropped is the one from gtk_tree_store_new; the tree
// view holds its own. The items stay, so they can still be read and changed without a widget.
void HsTreeTable::ForgetWidgets()
{
    if (m_store != nullptr)
        g_object_unref(m_store);
    m_store = nullptr;
    m_outline = nullptr;
    m_outer = nullptr;
    m_selectionHandler = 0;
}

void HsTreeTable::SetEnabled(bool enabled)
{
    // Remembered even without a tree view, as BindOutline applies it when one is bound.
    m_enabled = enabled;
    if (m_outline != nullptr)
        gtk_widget_set_sensitive(GTK_WIDGET(m_outline), enabled);
}

void* HsTreeTable::MakeNativeWidget()
{
    GtkTreeView* outline = nullptr;
    m_outer = HsScrolledTreeView(&outline);
    BindOutline(outline);
    return m_outer;
}

// Expects m_width, m_checkBoxes and m_enabled to be set already, since the columns are built once,
// here. Both MakeNativeWidget and MakeDialogTree end up in it, so created trees and dialog trees
// behave alike.
void HsTreeTable::BindOutline(GtkTreeView* outline)
{
    m_outline = outline;
    m_store = gtk_tree_store_new(1, G_TYPE_POINTER);
    gtk_tree_view_set_model(outline, GTK_TREE_MODEL(m_store));
    gtk_tree_view_set_headers_visible(outline, FALSE);
    gtk_tree_view_set_enable_search(outline, TRUE);
    // Column 0 holds a pointer, which GTK's own text comparison could not use; SearchItem does the
    // comparing instead.
    gtk_tree_view_set_search_column(outline, 0);
    gtk_tree_view_set_search_equal_func(outline, SearchItem, nullptr, nullptr);

    // The text column gets what the check boxes leave, and at least one pixel. A width of 300 with
    // boxes gives 300 - 80 = 220; a width of 60 would give -20 and becomes 1.
    const int textWidth = std::max(1, m_width - (m_checkBoxes ? kCheckWidth : 0));
    GtkTreeViewColumn* text = gtk_tree_view_column_new();
    GtkCellRenderer* textCell = gtk_cell_renderer_text_new();
    gtk_tree_view_column_set_title(text, "Col1");
    gtk_tree_view_column_pack_start(text, textCell, TRUE);
    gtk_tree_view_column_set_cell_data_func(text, textCell, ShowCellText, nullptr, nullptr);
    gtk_tree_view_column_set_sizing(text, GTK_TREE_VIEW_COLUMN_FIXED);
    gtk_tree_view_column_set_fixed_width(text, textWidth);
    gtk_tree_view_column_set_min_width(text, textWidth);
    gtk_tree_view_column_set_max_width(text, textWidth);
    gtk_tree_view_append_column(outline, text);
    gtk_tree_view_set_expander_column(outline, text);
    if (m_checkBoxes) {
        GtkTreeViewColumn* check = gtk_tree_view_column_new();
        GtkCellRenderer* box = gtk_cell_renderer_toggle_new();
        // The program sets the boxes; the user cannot toggle them.
        gtk_cell_renderer_toggle_set_activatable(GTK_CELL_RENDERER_TOGGLE(box), FALSE);
        gtk_tree_view_column_set_title(check, "Check");
        gtk_tree_view_column_pack_start(check, box, TRUE);
        gtk_tree_view_column_set_cell_data_func(check, box, ShowCheck, nullptr, nullptr);
        gtk_tree_view_column_set_sizing(check, GTK_TREE_VIEW_COLUMN_FIXED);
        gtk_tree_view_column_set_fixed_width(check, kCheckWidth);
        gtk_tree_view_column_set_min_width(check, kCheckWidth);
        gtk_tree_view_column_set_max_width(check, kCheckWidth);
        gtk_tree_view_append_column(outline, check);
    }

    GtkTreeSelection* selection = gtk_tree_view_get_selection(outline);
    gtk_tree_selection_set_mode(selection, GTK_SELECTION_SINGLE);
    // The handler's id is kept because HoldSelection needs it to hold this one handler.
    m_selectionHandler = g_signal_connect(selection, "changed", G_CALLBACK(OnTreeSelectionChanged), this);
    g_signal_connect(outline, "row-expanded", G_CALLBACK(OnRowExpanded), this);
    g_signal_connect(outline, "row-collapsed", G_CALLBACK(OnRowCollapsed), this);
    g_signal_connect(outline, "destroy", G_CALLBACK(OnOutlineDestroy), this);
    gtk_widget_set_sensitive(GTK_WIDGET(outline), m_enabled);
    // Comes after the signals are connected: opening a row relies on OnRowExpanded to open the
    // rows below it, so filling the tree earlier would open the top level only.
    ShowItems();
}

// Rebuilds all rows from the items. The order matters: rows must exist before they can be opened,
// and a row inside closed parents cannot be selected, so the selection comes last.
void HsTreeTable::ShowItems()
{
    if (m_store == nullptr)
        return;
    // Clearing the store drops GTK's selection. Were the handler to run then, TakeSelection would
    // overwrite the recorded item that ShowSelection is about to restore.
    HsSignalHold hold = HoldSelection(this);
    gtk_tree_store_clear(m_store);
    GtkTreeIter root;
    gtk_tree_store_insert_with_values(m_store, &root, nullptr, -1, 0, m_items.Root(), -1);
    ShowChildren(m_items.Root(), &root);
    ShowExpansion(m_items.Root());
    ShowSelection();
}

// Adds the subtree depth first, each row after its earlier siblings. A child's index in the list
// is thereby its row's index in the store, which PathOf depends on.
void HsTreeTable::ShowChildren(CellData* item, GtkTreeIter* at)
{
    for (auto& child : item->children) {
        GtkTreeIter row;
        gtk_tree_store_insert_with_values(m_store, &row, at, -1, 0, child.get(), -1);
        ShowChildren(child.get(), &row);
    }
}

// Adds a row for an item already in m_items. An item without a parent goes below the top row. The
// row is added last among its siblings, so the item must be the last child as well, or later paths
// would point at the wrong rows.
void HsTreeTable::ShowRow(CellData* item)
{
    GtkTreeIter parent;
    if (m_store == nullptr || !IterOf(item->parent != nullptr ? item->parent : m_items.Root(), &parent))
        return;
    HsSignalHold hold = HoldSelection(this);
    GtkTreeIter row;
    gtk_tree_store_insert_with_values(m_store, &row, &parent, -1, 0, item, -1);
}

// Call it while the item is still in m_items, because the row is found through the item's place
// there. Removing the row takes the rows below it along.
void HsTreeTable::HideRow(CellData* item)
{
    GtkTreeIter row;
    if (m_store == nullptr || !IterOf(item, &row))
        return;
    HsSignalHold hold = HoldSelection(this);
    gtk_tree_store_remove(m_store, &row);
}

// The row's stored pointer has not changed, so GTK must be told to draw it again; the cell
// functions then read the item afresh.
void HsTreeTable::RedrawRow(CellData* item)
{
    GtkTreeIter row;
    if (m_store == nullptr || !IterOf(item, &row))
        return;
    GtkTreePath* path = gtk_tree_model_get_path(GTK_TREE_MODEL(m_store), &row);
    gtk_tree_model_row_changed(GTK_TREE_MODEL(m_store), path, &row);
    gtk_tree_path_free(path);
}

// Opens the rows of the item and of the items below it that the layer has open, as far as
// their parents are open.
void HsTreeTable::ShowExpansion(CellData* item)
{
    // A closed item ends the walk here. Open items below it keep their flags, and OnRowExpanded
    // opens them once this one opens.
    if (m_outline == nullptr || !item->expanded)
        return;
    GtkTreePath* path = PathOf(item);
    if (path == nullptr)
        return;
    // Expanding runs OnRowExpanded, which opens the items below.
    if (!gtk_tree_view_row_expanded(m_outline, path))
        gtk_tree_view_expand_row(m_outline, path, FALSE);
    else
        for (auto& child : item->children)
            ShowExpansion(child.get());
    gtk_tree_path_free(path);
}

void HsTreeTable::ShowSelection()
{
    if (m_outline == nullptr)
        return;
    // Without the hold, unselecting would run TakeSelection, which would set m_items.selected to
    // null before it is read below.
    HsSignalHold hold = HoldSelection(this);
    GtkTreeSelection* selection = gtk_tree_view_get_selection(m_outline);
    gtk_tree_selection_unselect_all(selection);
    if (GtkTreePath* path = m_items.selected != nullptr ? PathOf(m_items.selected) : nullptr) {
        gtk_tree_selection_select_path(selection, path);
        gtk_tree_path_free(path);
    }
}

// Copies GTK's selection into the items and tells whether it changed. The signal handler uses the
// answer to decide on Notify; Expand ignores it, which updates the record without a message.
bool HsTreeTable::TakeSelection()
{
    if (m_outline == nullptr)
        return false;
    GtkTreeModel* model = nullptr;
    GtkTreeIter row;
    CellData* now = nullptr;
    if (gtk_tree_selection_get_selected(gtk_tree_view_get_selection(m_outline), &model, &row))
        now = m_items.Find(ItemAt(model, &row));
    if (now == m_items.selected)
        return false;
    m_items.selected = now;
    return true;
}

// The iterator is filled only when the answer is true. The way through the path is needed because
// the store has no lookup by item pointer.
bool HsTreeTable::IterOf(const CellData* item, GtkTreeIter* iter) const
{
    GtkTreePath* path = PathOf(item);
    if (path == nullptr)
        return false;
    const bool found = gtk_tree_model_get_iter(GTK_TREE_MODEL(m_store), iter, path);
    gtk_tree_path_free(path);
    return found;
}

// The caller frees the path. The top row is the store's single root row, so its path is 0 and its
// second child's is 0:1. An item that is not in the tree, or a missing store, gives null.
GtkTreePath* HsTreeTable::PathOf(const CellData* item) const
{
    if (m_store == nullptr)
        return nullptr;
    const std::vector<int> indices = m_items.PathOf(item);
    if (indices.empty())
        return nullptr;
    return gtk_tree_path_new_from_indicesv(const_cast<int*>(indices.data()), indices.size());
}

// A tree made by Create knows its control. A dialog's tree looks it up through the view each time,
// and gets null if the view is gone or its window object is not a CTreeCtrl.
CTreeCtrl* HsTreeTable::Ctrl() const
{
    if (m_ctrl != nullptr)
        return m_ctrl;
    return HsViewIsLive(m_view) ? dynamic_cast<CTreeCtrl*>(GetControlReference(m_view)) : nullptr;
}

// The message goes to the control's own WindowProc, not the parent's, though nothing is sent
// unless there is a parent. The record is on the stack, so a handler must not keep its address.
void HsTreeTable::Notify()
{
    CTreeCtrl* tree = Ctrl();
    if (tree == nullptr || tree->m_pParentWnd == nullptr || !tree->m_bNotify || !HsViewIsLive(m_view))
        return;
    NMTREEVIEW record{};
    record.hdr.hwndFrom = m_view;
    record.hdr.idFrom = static_cast<UINT>(m_view->m_tag);
    record.hdr.code = TVN_SELCHANGED;
    // A selected top row is reported as no item, while GetSelectedItem returns it as it is.
    record.itemNew.hItem = m_items.selected != m_items.Root() ? m_items.selected : nullptr;
    HsResourceScope scope(tree->m_hResModule != nullptr ? tree->m_hResModule : HsLayer().instance);
    DispatchToMessageMap(tree, WM_NOTIFY, static_cast<WPARAM>(m_view->m_tag),
                         reinterpret_cast<LPARAM>(&record));
}

// ---- CTreeCtrl --------------------------------------------------------------------------

CTreeCtrl::CTreeCtrl()
    : m_pOutlineView(nullptr), m_pNormalImages(nullptr), m_pStateImages(nullptr), m_bNotify(1)
{
}

CTreeCtrl::~CTreeCtrl()
{
    DestroyWindow();
    HsDeleteRecordsMadeBy<HsTreeTable>(this);
    delete m_pNormalImages;
    delete m_pStateImages;
}

LRESULT CTreeCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == 330)
        return 1;
    return CWnd::WindowProc(message, wParam, lParam);
}

BOOL CTreeCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    HsResourceScope own(HsLayer().instance);
    m_dwStyle = style;
    m_pParentWnd = parent;
    if (parent == nullptr || HsViewIsLive(m_hWnd))
        return FALSE;
    // Records left from an earlier window of this control go first, so that one record at most
    // stands for it.
    HsDeleteRecordsMadeBy<HsTreeTable>(this);
    auto* table = new HsTreeTable(this);
    // Set before the view is made, as making its widget reads both. The width is the rectangle's:
    // left 10 and right 210 give 200.
    table->m_checkBoxes = (style & TVS_CHECKBOXES) != 0;
    table->m_width = rect.right - rect.left;
    m_pOutlineView = table;
    if (HsCreateControlView(*this, table, {style, rect, parent, id, false, false}) == nullptr) {
        delete table;
        m_pOutlineView = nullptr;
        return FALSE;
    }
    return TRUE;
}

// The remembered record is used only while it is live and belongs to the present, live view.
// Otherwise it is looked up again, which is also how a dialog's tree gets its record. The result
// may be null, so callers check it.
HsTreeTable* CTreeCtrl::Table() const
{
    if (HsRecordIsLive(m_pOutlineView) && m_pOutlineView->m_view == m_hWnd && HsViewIsLive(m_hWnd))
        return m_pOutlineView;
    m_pOutlineView = TreeTableOf(m_hWnd);
    return m_pOutlineView;
}

HTREEITEM CTreeCtrl::InsertItem(tagTVINSERTSTRUCT* record)
{
    HsTreeTable* table = Table();
    if (table == nullptr || record == nullptr)
        return nullptr;
    // A null parent means directly below the top row. A parent that is given but not found fails
    // the call, and nothing is added.
    CellData* parent = nullptr;
    if (record->hParent != nullptr && (parent = table->m_items.Find(record->hParent)) == nullptr)
        return nullptr;
    // Items below the top row keep no parent, as the program expects of top-level items.
    if (parent == table->m_items.Root())
        parent = nullptr;
    CellData* item = table->m_items.Append(parent);
    const tagTVITEM& from = record->item;
    // Only fields named in the mask are copied; the others keep what Append gave them.
    if (from.mask & TVIF_STATE)
        item->state = from.state;
    if ((from.mask & TVIF_TEXT) && from.pszText != nullptr)
        item->text = HsUtf8OrEmpty(from.pszText);
    if (from.mask & TVIF_IMAGE)
        item->image = from.iImage;
    if (from.mask & TVIF_SELECTEDIMAGE)
        item->selectedImage = from.iSelectedImage;
    if (from.mask & TVIF_PARAM)
        item->data = static_cast<uintptr_t>(from.lParam);
    // Comes after the fields are filled, so that the row's first drawing finds them complete.
    table->ShowRow(item);
    return item;
}

HTREEITEM CTreeCtrl::InsertItem(UINT, const char* text, int image, int selectedImage, UINT state,
                                UINT stateMask, LPARAM data, HTREEITEM parent, HTREEITEM after)
{
    tagTVINSERTSTRUCT record{};
    record.hParent = parent;
    record.hInsertAfter = after;
    record.item.mask = TVIF_PARAM | TVIF_IMAGE | TVIF_TEXT | TVIF_SELECTEDIMAGE | TVIF_STATE;
    // The cast only satisfies the record's type: the text is read and converted into the item's
    // own string, never written to.
    record.item.pszText = const_cast<char*>(text);
    record.item.iImage = image;
    record.item.iSelectedImage = selectedImage;
    record.item.state = state;
    record.item.stateMask = stateMask;
    record.item.lParam = data;
    return InsertItem(&record);
}

HTREEITEM CTreeCtrl::InsertItem(const char* text, HTREEITEM parent, HTREEITEM after)
{
    tagTVINSERTSTRUCT record{};
    record.hParent = parent;
    record.hInsertAfter = after;
    record.item.mask = TVIF_TEXT;
    record.item.pszText = const_cast<char*>(text);
    return InsertItem(&record);
}

HTREEITEM CTreeCtrl::InsertItem(const char* text, int image, int selectedImage, HTREEITEM parent,
                                HTREEITEM after)
{
    tagTVINSERTSTRUCT record{};
    record.hParent = parent;
    record.hInsertAfter = after;
    record.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    record.item.pszText = const_cast<char*>(text);
    record.item.iImage = image;
    record.item.iSelectedImage = selectedImage;
    return InsertItem(&record);
}

BOOL CTreeCtrl::DeleteItem(HTREEITEM item)
{
    HsTreeTable* table = Table();
    CellData* found = table != nullptr ? table->m_items.Find(item) : nullptr;
    // The top row stays: deleting it would leave the tree without one.
    if (found == nullptr || found == table->m_items.Root())
        return FALSE;
    // The row goes before the item, because HideRow finds it through the item's place in the tree.
    table->HideRow(found);
    table->m_items.Remove(found);
    return TRUE;
}

BOOL CTreeCtrl::DeleteAllItems()
{
    HsTreeTable* table = Table();
    if (table == nullptr)
        return FALSE;
    table->m_items.Reset();
    table->ShowItems();
    return TRUE;
}

// Items directly below the top row answer null, not the top row, since InsertItem gives them no
// parent.
HTREEITEM CTreeCtrl::GetParentItem(HTREEITEM item) const
{
    HsTreeTable* table = Table();
    CellData* found = table != nullptr ? table->m_items.Find(item) : nullptr;
    return found != nullptr ? found->parent : nullptr;
}

HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM item) const
{
    HsTreeTable* table = Table();
    if (table == nullptr)
        return nullptr;
    // A null item stands for the top row, so the call then returns the first of the top-level
    // items.
    CellData* found = item != nullptr ? table->m_items.Find(item) : table->m_items.Root();
    return found != nullptr ? found->ChildAt(0) : nullptr;
}

HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM item, UINT code) const
{
    HsTreeTable* table = Table();
    CellData* found = table != nullptr ? table->m_items.Find(item) : nullptr;
    // Siblings are the one direction supported, and the top row has none.
    if (found == nullptr || code != TVGN_NEXT || found == table->m_items.Root())
        return nullptr;
    return table->m_items.NextSibling(found);
}

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM item) const
{
    HsTreeTable* table = Table();
    CellData* found = table != nullptr ? table->m_items.Find(item) : nullptr;
    return found != nullptr && found->NumberOfChildren() > 0;
}

CString CTreeCtrl::GetItemText(HTREEITEM item) const
{
    HsTreeTable* table = Table();
    CellData* found = table != nullptr ? table->m_items.Find(item) : nullptr;
    return CString(found != nullptr ? found->text.c_str() : "");
}

BOOL CTreeCtrl::SetItemText(HTREEITEM item, const char* text)
{
    HsTreeTable* table = Table();
    CellData* found = table != nullptr ? table->m_items.Find(item) : nullptr;
    if (found == nullptr)
        return FALSE;
    // A text that is not UTF-8 leaves the item as it was.
    if (HsIsUtf8Text(text))
        found->text = text;
    table->RedrawRow(found);
    // TRUE means the item was found, not that its text was replaced.
    return TRUE;
}

LPARAM CTreeCtrl::GetItemData(HTREEITEM item) const
{
    HsTreeTable* table = Table();
    CellData* found = table != nullptr ? table->m_items.Find(item) : nullptr;
    return found != nullptr ? found->data : 0;
}

BOOL CTreeCtrl::SetCheck(HTREEITEM item, BOOL check)
{
    HsTreeTable* table = Table();
    CellData* found = table != nullptr ? table->m_items.Find(item) : nullptr;
    if (found == nullptr || (m_dwStyle & TVS_CHECKBOXES) == 0)
        return FALSE;
    // Keeps the low byte alone, the part ShowCheck and GetCheck read: 0x101 is stored as 1.
    found->check = static_cast<uint32_t>(check) & 0xFF;
    table->RedrawRow(found);
    return TRUE;
}

BOOL CTreeCtrl::GetCheck(HTREEITEM item) const
{
    HsTreeTable* table = Table();
    CellData* found = table != nullptr ? table->m_items.Find(item) : nullptr;
    return found != nullptr ? static_cast<BOOL>(found->check & 0xFF) : 0;
}

BOOL CTreeCtrl::Expand(HTREEITEM item, UINT code)
{
    HsTreeTable* table = Table();
    CellData* found = table == nullptr ? nullptr : item != nullptr ? table->m_items.Find(item) : table->m_items.Root();
    if (found == nullptr || (code != TVE_EXPAND && code != TVE_COLLAPSE))
        return FALSE;
    // Recorded before GTK is touched: ShowExpansion reads this flag, and without a tree view it is
    // kept until one is bound.
    found->expanded = code == TVE_EXPAND;
    if (table->m_outline == nullptr)
        return TRUE;
    {
        // Closing a parent can take the selection from a row inside it. The hold keeps that from
        // reaching Notify, and the block ends it before TakeSelection records the new state.
        HsSignalHold hold = HoldSelection(table);
        if (found->expanded) {
            table->ShowExpansion(found);
        } else if (GtkTreePath* path = table->PathOf(found)) {
            gtk_tree_view_collapse_row(table->m_outline, path);
            gtk_tree_path_free(path);
        }
    }
    // A selected row that closed away is no longer selected, which the program did itself.
    table->TakeSelection();
    return TRUE;
}

BOOL CTreeCtrl::EnsureVisible(HTREEITEM item)
{
    HsTreeTable* table = Table();
    CellData* found = table != nullptr ? table->m_items.Find(item) : nullptr;
    if (found == nullptr)
        return FALSE;
    if (GtkTreePath* path = table->m_outline != nullptr ? table->PathOf(found) : nullptr) {
        GdkRectangle area{};
        gtk_tree_view_get_cell_area(table->m_outline, path, nullptr, &area);
        // A row inside a closed parent has no place to scroll to.
        if (area.height > 0)
            gtk_tree_view_scroll_to_cell(table->m_outline, path, nullptr, FALSE, 0, 0);
        gtk_tree_path_free(path);
    }
    return TRUE;
}

HTREEITEM CTreeCtrl::GetSelectedItem() const
{
    // Answers from the recorded selection rather than asking GTK, so each path that changes GTK's
    // selection must keep the record in step.
    HsTreeTable* table = HsViewIsLive(m_hWnd) ? Table() : nullptr;
    return table != nullptr ? table->m_items.selected : nullptr;
}

BOOL CTreeCtrl::SelectItem(HTREEITEM) { return TRUE; }

BOOL CTreeCtrl::Select(HTREEITEM item, UINT code)
{
    HsTreeTable* table = Table();
    CellData* found = table != nullptr ? table->m_items.Find(item) : nullptr;
    if (found == nullptr)
        return FALSE;
    if (code != TVGN_CARET) {
        ::MessageBox(nullptr, "CTreeCtrl::Select() command not handled", "KLCore", 1);
        return FALSE;
    }
    // Silences Notify until the rows are open and the selection is shown, as the program already
    // knows what it selected.
    m_bNotify = 0;
    // An item inside closed parents gets a row first, so that it can be selected.
    for (CellData* above = found->parent; above != nullptr; above = above->parent)
        above->expanded = true;
    // The loop above never reaches the top row, because top-level items have a null parent, so it
    // is opened separately.
    table->m_items.Root()->expanded = true;
    table->ShowExpansion(table->m_items.Root());
    // Set first, because ShowSelection takes the row to select from here.
    table->m_items.selected = found;
    table->ShowSelection();
    m_bNotify = 1;
    return TRUE;
}

HTREEITEM CTreeCtrl::HitTest(CPoint, UINT*)
{
    ::MessageBox(nullptr, "CTreeCtrl::HitTest(pt) - not currently used or implemented", "KLCore", 0);
    return nullptr;
}

HTREEITEM CTreeCtrl::HitTest(tagTVHITTESTINFO*)
{
    ::MessageBox(nullptr, "CTreeCtrl::HitTest(TVHITTESTINFO) - not currently used or implemented",
                 "KLCore", 0);
    return nullptr;
}

CImageList* CTreeCtrl::SetImageList(CImageList* list, int type)
{
    if (type != TVSIL_STATE && type != TVSIL_NORMAL)
        return nullptr;
    // A reference to the member itself, so the code below replaces whichever of the two arrays was
    // chosen.
    CPtrArray*& kept = type == TVSIL_STATE ? m_pStateImages : m_pNormalImages;
    // Frees the array only; the images it points at are not deleted with it. Clearing the pointer
    // next leaves no array when the new list is null.
    delete kept;
    kept = nullptr;
    if (list != nullptr) {
        kept = new CPtrArray;
        if (list->m_hImageList != nullptr)
            for (void* image : list->m_hImageList->images)
                kept->Add(image);
    }
    return nullptr;
}
