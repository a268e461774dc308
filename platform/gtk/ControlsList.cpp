// The list box: one column of texts with a data value each, over a GtkTreeView with a one-column
// list store in a scrolled window (or a dialog's tree view).
#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "core/private/ControlObject.h"
#include "gtk/private/ControlPeers.h"
#include "gtk/private/NativeWidgets.h"
#include "gtk/private/SafeCall.h"
#include "hostshim/App.h"

namespace {

// The key under which a dialog's tree view keeps its list-box record.
constexpr const char* kListKey = "hostshim-listbox";

// The caller owns the path and frees it with gtk_tree_path_free. The -1 ends the index list, so
// the path names a top-level row.
GtkTreePath* PathOf(int row) { return gtk_tree_path_new_from_indices(row, -1); }

// Holds for a tree that has been through Connect, which puts a one-column GtkListStore on it. A
// dialog's own model may be of another kind before that, so Take reads it through the GtkTreeModel
// interface instead.
GtkListStore* StoreOf(GtkWidget* tree)
{
    return GTK_LIST_STORE(gtk_tree_view_get_model(GTK_TREE_VIEW(tree)));
}

// No CListBox made this list, so its owner is null. Notify allows for that by looking the window
// object up from the view.
HsListPeer* MakeDialogList(HWND view, GtkWidget* tree)
{
    auto* list = new HsListPeer(nullptr);
    list->Adopt(view, tree);
    return list;
}

// ---- changed ----------------------------------------------------------------------------

void OnSelectionChanged(GtkTreeSelection*, gpointer data)
{
    HsSafeCall("LBTableViewDelegate::tableViewSelectionDidChange()", [&] {
        static_cast<HsListPeer*>(data)->UserSelected();
    });
}

// ---- row-activated ----------------------------------------------------------------------

void OnRowActivated(GtkTreeView*, GtkTreePath*, GtkTreeViewColumn*, gpointer data)
{
    HsSafeCall("LBTableViewDelegate::doubleClick()", [&] { static_cast<HsListPeer*>(data)->UserActivated(); });
}

// ---- grab-focus ---------------------------------------------------------------------------

// The keyboard coming to a list with no row chosen: the tree view puts its cursor on the first
// row and chooses it, a choice the user did not make (a dialog opened with its list first
// enabled OK as though a row were picked). The list keeps the cursor and no row.
void OnTreeTakingFocus(GtkWidget*, gpointer data)
{
    HsSafeCall("HsListPeer::TakingFocus", [&] { static_cast<HsListPeer*>(data)->TakingFocus(true); });
}

void OnTreeTookFocus(GtkWidget*, gpointer data)
{
    HsSafeCall("HsListPeer::TakingFocus", [&] { static_cast<HsListPeer*>(data)->TakingFocus(false); });
}

}  // namespace

// Called twice around GTK's own grab-focus handler, first with before true. With no row chosen,
// the first call blocks the selection handler so that the row GTK picks never reaches
// UserSelected; the second clears that row and unblocks. m_focusUnchosen carries the decision
// between the calls, so a row that was already chosen is kept, and each block gets one unblock.
void HsListPeer::TakingFocus(bool before)
{
    GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(Tree()));
    if (before) {
        m_focusUnchosen = gtk_tree_selection_count_selected_rows(selection) == 0;
        if (m_focusUnchosen)
            g_signal_handlers_block_by_func(selection, reinterpret_cast<gpointer>(OnSelectionChanged), this);
        return;
    }
    if (!m_focusUnchosen)
        return;
    m_focusUnchosen = false;
    // Clearing comes before unblocking. The other way round, the clearing itself would be reported
    // as a change made by the user.
    gtk_tree_selection_unselect_all(selection);
    g_signal_handlers_unblock_by_func(selection, reinterpret_cast<gpointer>(OnSelectionChanged), this);
}

// The lookup through which the CListBox methods reach their peer. It gets the key, the tree view
// finder and the maker, so a dialog's list can be served as well as a created one.
HsListPeer* HsListPeerOf(HWND view)
{
    return HsRecordOfView<HsListPeer>(view, kListKey, HsTreeViewIn, MakeDialogList);
}

// ---- the list peer ----------------------------------------------------------------------

void HsListPeer::Reload()
{
    // With redraw off, the rebuild is put off and only marked as due. A hundred inserts then cost
    // one rebuild, when SetRedraw(true) finds m_stale set.
    if (!m_redraw) {
        m_stale = true;
        return;
    }
    if (Tree() == nullptr)
        return;
    Quietly([&] {
        GtkListStore* store = StoreOf(Tree());
        gtk_list_store_clear(store);
        for (int row = 0; row < Count(); ++row)
            gtk_list_store_insert_with_values(store, nullptr, -1, 0,
                                              HsUtf8OrEmpty(m_rows.At(row)->text.c_str()).c_str(), -1);
    });
    // Has to be cleared before ShowSelection, which does nothing while the store is stale; the
    // refilled rows would otherwise show no selection.
    m_stale = false;
    ShowSelection();
}

// Turning redraw on rebuilds the store only if something changed meanwhile. m_redraw is set first
// because Reload tests it and would otherwise put the work off again.
void HsListPeer::SetRedraw(bool on)
{
    m_redraw = on;
    if (on && m_stale)
        Reload();
}

void HsListPeer::SetMultiple(bool on)
{
    // Going back to single selection keeps just the row selected last: with rows 1, 4 and 6
    // selected and 4 the latest, only 4 stays.
    m_multiple = on;
    if (!on && m_rows.SelectedCount() > 1)
        SelectOnly(m_lastSelected);
    if (Tree() != nullptr)
        Quietly([&] {
            gtk_tree_selection_set_mode(gtk_tree_view_get_selection(GTK_TREE_VIEW(Tree())),
                                        on ? GTK_SELECTION_MULTIPLE : GTK_SELECTION_SINGLE);
        });
}

// Makes row the whole selection. A row that cannot be selected leaves nothing selected and
// m_lastSelected at -1, which is how SetCurSel(-1) clears the list.
void HsListPeer::SelectOnly(int row)
{
    m_rows.SelectAll(false);
    m_lastSelected = m_rows.Select(row, true) ? row : -1;
    ShowSelection();
}

void HsListPeer::SelectAll(bool select)
{
    // A list of single selection cannot select every row, as its table cannot.
    if (select && !m_multiple)
        return;
    m_rows.SelectAll(select);
    // The last row counts as the latest selected: 4 in a list of five rows. After clearing, or in
    // an empty list, it is -1.
    m_lastSelected = select && Count() > 0 ? Count() - 1 : -1;
    ShowSelection();
}

// In a single-selection list, selecting a row replaces the old choice, so it goes through
// SelectOnly. Otherwise the other rows keep their state. The row must exist, which SetSel checks,
// since m_lastSelected takes it as given.
void HsListPeer::SelectRow(int row, bool select)
{
    if (select && !m_multiple) {
        SelectOnly(row);
        return;
    }
    m_rows.Select(row, select);
    // Deselecting the latest row passes that role to the highest row still selected: with 1, 4 and
    // 6 selected and 6 the latest, deselecting 6 makes it 4. Deselecting another row leaves it
    // alone.
    if (select)
        m_lastSelected = row;
    else if (m_lastSelected == row)
        m_lastSelected = m_rows.SelectedCount() > 0 ? m_rows.SelectedRows().back() : -1;
    ShowSelection();
}

// Copies the selection from m_rows to the widget, clearing the widget first so that no old row
// stays lit. A stale store may lack the rows meant here, so nothing is done then; Reload calls
// this again after refilling.
void HsListPeer::ShowSelection()
{
    if (Tree() == nullptr || m_stale)
        return;
    Quietly([&] {
        GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(Tree()));
        gtk_tree_selection_unselect_all(selection);
        for (int row : m_rows.SelectedRows()) {
            GtkTreePath* path = PathOf(row);
            gtk_tree_selection_select_path(selection, path);
            gtk_tree_path_free(path);
        }
    });
}

// The opposite way to ShowSelection: the widget's selection replaces the one in m_rows, then the
// parent is told. While the store is stale its row numbers need not match m_rows, so the signal is
// ignored.
void HsListPeer::UserSelected()
{
    if (Tree() == nullptr || m_stale)
        return;
    GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(Tree()));
    // The old selection must be saved before it is cleared, because the newly added rows are found
    // by comparing the two.
    const std::vector<int> before = m_rows.SelectedRows();
    m_rows.SelectAll(false);
    GList* paths = gtk_tree_selection_get_selected_rows(selection, nullptr);
    for (GList* node = paths; node != nullptr; node = node->next)
        m_rows.Select(gtk_tree_path_get_indices(static_cast<GtkTreePath*>(node->data))[0], true);
    g_list_free_full(paths, reinterpret_cast<GDestroyNotify>(gtk_tree_path_free));

    // The row selected last: the cursor's when it was just added, else the last one added.
    const std::vector<int> now = m_rows.SelectedRows();
    std::vector<int> added;
    // set_difference needs both lists in ascending order, so this rests on SelectedRows giving
    // rows from lowest to highest.
    std::set_difference(now.begin(), now.end(), before.begin(), before.end(), std::back_inserter(added));
    GtkTreePath* cursor = nullptr;
    gtk_tree_view_get_cursor(GTK_TREE_VIEW(Tree()), &cursor, nullptr);
    const int cursorRow = cursor != nullptr ? gtk_tree_path_get_indices(cursor)[0] : -1;
    if (cursor != nullptr)
        gtk_tree_path_free(cursor);
    // If rows 3 and 4 join row 1 and the cursor is on 3, the latest is 3; with the cursor on 1,
    // which is not new, it is 4. If nothing was added, the latest changes only when it is no
    // longer selected, and then becomes the highest selected row, or -1.
    if (!added.empty())
        m_lastSelected = std::find(added.begin(), added.end(), cursorRow) != added.end() ? cursorRow : added.back();
    else if (m_rows.At(m_lastSelected) == nullptr || !m_rows.At(m_lastSelected)->selected)
        m_lastSelected = now.empty() ? -1 : now.back();
    Notify(LBN_SELCHANGE);
}

void HsListPeer::UserActivated() { Notify(LBN_DBLCLK); }

// Sends the parent WM_COMMAND as a Windows list box does. Nothing is sent while m_userEdit is off,
// once the view is dead, or when no window object or parent is found; the selection in m_rows has
// been updated by then all the same.
void HsListPeer::Notify(UINT code) const
{
    if (!m_userEdit || !HsViewIsLive(m_view))
        return;
    // The list's own window object, or the one registered for a dialog's list.
    CWnd* list = m_owner != nullptr ? m_owner : GetControlReference(m_view);
    CWnd* parent = list != nullptr ? list->m_pParentWnd : nullptr;
    if (parent == nullptr)
        return;
    // The parent's handler runs with the resource module of the list's owner, or of the parent for
    // a dialog's list. If that module is null, the application's instance is used.
    HMODULE module = m_owner != nullptr ? m_owner->m_hResModule : parent->m_hResModule;
    HsResourceScope scope(module != nullptr ? module : HsLayer().instance);
    // The notification code goes in the high word and the control's number in the low one: code 1
    // from control 1001 gives 0x000103E9. The mask keeps a negative tag from spilling into the
    // code, so -1 becomes 0xFFFF.
    const WPARAM wParam = static_cast<WPARAM>(code) << 16 | (static_cast<WPARAM>(m_view->m_tag) & 0xFFFF);
    DispatchToMessageMap(parent, WM_COMMAND, wParam, reinterpret_cast<LPARAM>(m_view));
}

// Returns the scrolled window as the outer widget, with the tree view inside it. That is why the
// other methods reach the tree through Tree().
GtkWidget* HsListPeer::Build()
{
    GtkWidget* scroll = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroll), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
    gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scroll), GTK_SHADOW_IN);
    GtkWidget* tree = gtk_tree_view_new();
    gtk_container_add(GTK_CONTAINER(scroll), tree);
    gtk_widget_show(tree);
    Connect(tree);
    return scroll;
}

// Takes over a tree view that a dialog already built. Its rows and selection mode must be read
// before Connect, which replaces the model and sets the mode from m_multiple.
void HsListPeer::Take(GtkWidget* tree)
{
    // Rows a dialog's layout gives its list come first.
    GtkTreeModel* model = gtk_tree_view_get_model(GTK_TREE_VIEW(tree));
    GtkTreeIter iter;
    // Rows are copied only if the first column holds strings, since the loop reads that column as
    // text. Copied rows start with data 0 and unselected.
    if (model != nullptr && gtk_tree_model_get_n_columns(model) > 0 &&
        gtk_tree_model_get_column_type(model, 0) == G_TYPE_STRING)
        for (bool more = gtk_tree_model_get_iter_first(model, &iter); more;
             more = gtk_tree_model_iter_next(model, &iter)) {
            gchar* text = nullptr;
            // gtk_tree_model_get returns a copy of the string, so it is freed after the insert. A
            // cell with no text gives null, which is stored as an empty row.
            gtk_tree_model_get(model, &iter, 0, &text, -1);
            m_rows.Insert(-1, {text != nullptr ? text : "", 0, 0, false});
            g_free(text);
        }
    m_multiple = gtk_tree_selection_get_mode(gtk_tree_view_get_selection(GTK_TREE_VIEW(tree))) ==
                 GTK_SELECTION_MULTIPLE;
    Connect(tree);
}

// Shared by Build and Take. It works on the tree passed in, because in Build the widget has not
// yet been handed back. Rows and selection already held in m_rows are put on the new store.
void HsListPeer::Connect(GtkWidget* tree)
{
    GtkListStore* store = gtk_list_store_new(1, G_TYPE_STRING);
    for (int row = 0; row < Count(); ++row)
        gtk_list_store_insert_with_values(store, nullptr, -1, 0,
                                          HsUtf8OrEmpty(m_rows.At(row)->text.c_str()).c_str(), -1);
    gtk_tree_view_set_model(GTK_TREE_VIEW(tree), GTK_TREE_MODEL(store));
    // The tree view holds its own reference to the model, so dropping this one leaves the store to
    // live as long as the view uses it.
    g_object_unref(store);
    // A dialog's tree view may bring its own column; adding another would show each text twice.
    if (gtk_tree_view_get_n_columns(GTK_TREE_VIEW(tree)) == 0) {
        GtkTreeViewColumn* column =
            gtk_tree_view_column_new_with_attributes("Default", gtk_cell_renderer_text_new(), "text", 0, nullptr);
        gtk_tree_view_append_column(GTK_TREE_VIEW(tree), column);
    }
    // A list box has no heading; typing a row's first letters selects it.
    gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(tree), FALSE);
    gtk_tree_view_set_enable_search(GTK_TREE_VIEW(tree), TRUE);
    gtk_tree_view_set_search_column(GTK_TREE_VIEW(tree), 0);
    GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(tree));
    gtk_tree_selection_set_mode(selection, m_multiple ? GTK_SELECTION_MULTIPLE : GTK_SELECTION_SINGLE);
    for (int row : m_rows.SelectedRows()) {
        GtkTreePath* path = PathOf(row);
        gtk_tree_selection_select_path(selection, path);
        gtk_tree_path_free(path);
    }
    m_stale = false;
    // Signals are connected after the rows and selection are in place, so this setting up is not
    // reported as the user's choice.
    ConnectTo(selection, "changed", G_CALLBACK(OnSelectionChanged));
    ConnectTo(tree, "row-activated", G_CALLBACK(OnRowActivated));
    ConnectTo(tree, "grab-focus", G_CALLBACK(OnTreeTakingFocus));
    // The two grab-focus handlers must stand on either side of GTK's own, which runs between
    // ordinary handlers and those connected with "after".
    g_signal_connect_after(tree, "grab-focus", G_CALLBACK(OnTreeTookFocus), this);
}

// Answers numbered list messages through the CListBox methods, so their range checks and
// bookkeeping apply here too. Only codes 142 and 147 return a result; the others give 0 even if
// the method failed, as does an unknown code.
LRESULT HsListPeer::ListAction(UINT code, WPARAM wParam, LPARAM lParam)
{
    return HsWithControlObject<CListBox>(m_view, GetControlReference(m_view), [&](CListBox& list) -> LRESULT {
        switch (code) {
        case 142:
            return list.GetCurSel();
        case 143:
            list.ResetContent();
            return 0;
        case 147:
            return list.GetSel(static_cast<int>(wParam));
        case 148:
            // A negative row becomes a huge unsigned number here, which DeleteString refuses as
            // past the end.
            list.DeleteString(static_cast<UINT>(wParam));
            return 0;
        case 149:
            list.InsertString(static_cast<int>(wParam), reinterpret_cast<const char*>(lParam));
            return 0;
        case 150:
            // Here wParam is the on or off flag and lParam the row, while codes 147 to 149 carry
            // the row in wParam.
            list.SetSel(static_cast<int>(lParam), wParam != 0);
            return 0;
        default:
            return 0;
        }
    });
}

// ---- CListBox: creation -----------------------------------------------------------------

namespace {

HsListPeer* ListOf(const CListBox* list) { return list != nullptr ? HsListPeerOf(list->m_hWnd) : nullptr; }

// The rows' texts as the list shows them, from start + 1 to last.
int FindFrom(const HsListRows& rows, int first, int last, const char* text)
{
    // Compares whole texts, case included, and returns the first match. An empty range, with first
    // above last, gives -1, so callers need not treat an empty list apart.
    for (int row = first; row <= last; ++row)
        if (const HsListRow* at = rows.At(row); at != nullptr && at->text == text)
            return row;
    return -1;
}

}  // namespace

CListBox::CListBox()
{
    // InsertString keeps texts only with this style set. Setting it here serves lists that never
    // go through Create, such as a dialog's.
    m_dwStyle = LBS_HASSTRINGS;
    m_bRedraw = 1;
}

CRuntimeClass* CListBox::GetRuntimeClass() { return HsNamedClass(m_runtimeClass, "CListBox"); }

BOOL CListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    if (HsViewIsLive(m_hWnd) || parent == nullptr)
        return FALSE;
    auto* list = new HsListPeer(this);
    // SetRedraw may have been called before there was a peer; the setting was kept in m_bRedraw
    // and is passed on here.
    list->m_redraw = m_bRedraw != 0;
    return HsCreatePeerControl(*this, list, {style | LBS_HASSTRINGS, rect, parent, id, false, false});
}

int CListBox::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The new size is packed in lParam, width in the low word and height in the high: 0x0064012C
    // is 300 by 100. Each half is read as a signed 16-bit number.
    if (message == WM_SIZE) {
        CWnd::OnSize(static_cast<UINT>(wParam), static_cast<int16_t>(lParam & 0xFFFF),
                     static_cast<int16_t>((lParam >> 16) & 0xFFFF));
        return 1;
    }
    return CWnd::MessageMap(message, wParam, lParam);
}

void CListBox::OnDestroy()
{
    // Selection changes caused by the teardown must not reach the parent as the user's, so
    // reporting is switched off before the base class destroys the view.
    if (HsListPeer* list = ListOf(this))
        list->m_userEdit = false;
    CWnd::OnDestroy();
}

void CListBox::SetUserEdit(bool on)
{
    if (HsListPeer* list = ListOf(this))
        list->m_userEdit = on;
}

void CListBox::SetMultiSelect(bool on)
{
    if (HsListPeer* list = ListOf(this))
        list->SetMultiple(on);
}

BOOL CListBox::ShowWindow(int command) { return CWnd::ShowWindow(command); }

void CListBox::SetRedraw(int on)
{
    // Kept in the object even when no peer exists, so that Create can apply it later.
    m_bRedraw = on != 0 ? 1 : 0;
    if (HsListPeer* list = ListOf(this))
        list->SetRedraw(on != 0);
}

CWnd* CListBox::SetFocus()
{
    HsListPeer* list = ListOf(this);
    if (list == nullptr)
        return nullptr;
    if (!list->AcceptsFocus()) {
        OutputDebugString("Request to SetFocus to an NSView which doesn't accept focus");
        return nullptr;
    }
    CWnd* previous = CWnd::SetFocus();
    // The outer widget may be only the scrolled window, so the keyboard is sent on to the tree
    // inside. This sets off the grab-focus pair, which keeps an empty selection empty.
    if (list->Tree() != nullptr)
        gtk_widget_grab_focus(list->Tree());
    return previous;
}

// ---- CListBox: rows ---------------------------------------------------------------------

int CListBox::AddString(const char* text) { return InsertString(-1, text); }

int CListBox::InsertString(int index, const char* text)
{
    HsListPeer* list = ListOf(this);
    if (list == nullptr)
        return LB_ERR;
    const bool strings = (m_dwStyle & LBS_HASSTRINGS) != 0 && text != nullptr;
    const int row = list->m_rows.Insert(index, {strings ? text : "", 0, 0, false});
    // The latest row moves down with its text: if it is 3, an insert at 1 makes it 4 and one at 5
    // leaves it. At -1 it stays, since row is never below 0.
    if (list->m_lastSelected >= row)
        ++list->m_lastSelected;
    // A single row can go straight into the store only while the store matches m_rows. Otherwise
    // Reload rebuilds it, or marks it stale while redraw is off. With no tree yet, Connect fills
    // the store later.
    if (list->Tree() != nullptr && !list->m_stale && list->m_redraw)
        list->Quietly([&] {
            gtk_list_store_insert_with_values(StoreOf(list->Tree()), nullptr, row, 0,
                                              HsUtf8OrEmpty(strings ? text : "").c_str(), -1);
        });
    else
        list->Reload();
    return row;
}

int CListBox::DeleteString(UINT index)
{
    HsListPeer* list = ListOf(this);
    if (list == nullptr || index >= static_cast<UINT>(list->Count()))
        return LB_ERR;
    const int row = static_cast<int>(index);
    list->m_rows.Erase(row);
    // Row numbers here are those after the erase. With 2 and 5 selected and 2 the latest, deleting
    // 2 moves the other to 4, which becomes the latest. Deleting row 1 instead turns a latest row
    // of 5 into 4.
    if (list->m_lastSelected == row)
        list->m_lastSelected = list->m_rows.SelectedCount() > 0 ? list->m_rows.SelectedRows().back() : -1;
    else if (list->m_lastSelected > row)
        --list->m_lastSelected;
    if (list->Tree() != nullptr && !list->m_stale && list->m_redraw)
        list->Quietly([&] {
            GtkTreeIter iter;
            if (gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(StoreOf(list->Tree())), &iter, nullptr, row))
                gtk_list_store_remove(StoreOf(list->Tree()), &iter);
        });
    else
        list->Reload();
    return row;
}

void CListBox::ResetContent()
{
    HsListPeer* list = ListOf(this);
    if (list == nullptr)
        return;
    list->m_rows.Clear();
    list->m_lastSelected = -1;
    list->Reload();
}

int CListBox::GetCount() const
{
    HsListPeer* list = ListOf(this);
    return list != nullptr ? list->Count() : LB_ERR;
}

int CListBox::GetText(int index, char* buffer) const
{
    HsListPeer* list = ListOf(this);
    const HsListRow* row = list != nullptr ? list->m_rows.At(index) : nullptr;
    if (row == nullptr) {
        // A missing row leaves an empty string in the buffer; without a peer the buffer is not
        // touched.
        if (buffer != nullptr && list != nullptr)
            buffer[0] = '\0';
        return LB_ERR;
    }
    // The buffer must hold the text and its closing zero, as no size is passed: "abc" writes four
    // bytes and returns 3. A null buffer just asks for the length.
    if (buffer != nullptr)
        std::memcpy(buffer, row->text.c_str(), row->text.size() + 1);
    return static_cast<int>(row->text.size());
}

void CListBox::GetText(int index, CString& text) const
{
    HsListPeer* list = ListOf(this);
    if (const HsListRow* row = list != nullptr ? list->m_rows.At(index) : nullptr)
        text = row->text.c_str();
}

unsigned long CListBox::GetItemData(int index) const
{
    HsListPeer* list = ListOf(this);
    const HsListRow* row = list != nullptr ? list->m_rows.At(index) : nullptr;
    // A missing row gives 0, the same as a row that was never given a value.
    return row != nullptr ? row->data : 0;
}

int CListBox::SetItemData(int index, unsigned long value)
{
    HsListPeer* list = ListOf(this);
    HsListRow* row = list != nullptr ? list->m_rows.At(index) : nullptr;
    if (row == nullptr)
        return 0;
    row->data = value;
    return 1;
}

int CListBox::FindStringExact(int start, const char* text) const
{
    HsListPeer* list = ListOf(this);
    if (list == nullptr || text == nullptr || start < -1)
        return LB_ERR;
    const int last = list->Count() - 1;
    if (start == -1)
        return FindFrom(list->m_rows, 0, last, text);
    // The search goes on after start and then wraps: in five rows with start 2 it looks at 3 and
    // 4, then 0 and 1. A start past the end, such as 9, finds nothing at first and then covers
    // rows 0 to 4, the limit being min(9, 5) - 1.
    const int after = FindFrom(list->m_rows, start + 1, last, text);
    return after >= 0 ? after : FindFrom(list->m_rows, 0, std::min(start, last + 1) - 1, text);
}

int CListBox::SetItemHeight(int, UINT) { return ListOf(this) != nullptr ? 1 : LB_ERR; }

void CListBox::SetTabStops()
{
    if (ListOf(this) != nullptr)
        ::MessageBox(nullptr, "CListBox::SetTabStops( ) not implemented", "CListBox error", 1);
}

BOOL CListBox::SetTabStops(const int&)
{
    if (ListOf(this) != nullptr)
        ::MessageBox(nullptr, "CListBox::SetTabStops( const int& cxEachStop ) not implemented",
                     "CListBox error", 1);
    return FALSE;
}

BOOL CListBox::SetTabStops(int, int* values) { return ListOf(this) != nullptr && values != nullptr; }

// ---- CListBox: selection ----------------------------------------------------------------

int CListBox::GetCurSel() const
{
    HsListPeer* list = ListOf(this);
    if (list == nullptr)
        return LB_ERR;
    // With several rows selected, this gives the one selected last. The selected test keeps a row
    // that has been cleared from being reported.
    const HsListRow* row = list->m_rows.At(list->m_lastSelected);
    return row != nullptr && row->selected ? list->m_lastSelected : -1;
}

int CListBox::SetCurSel(int index)
{
    HsListPeer* list = ListOf(this);
    if (list == nullptr)
        return LB_ERR;
    list->SelectOnly(index);
    return index;
}

int CListBox::GetSel(int index) const
{
    HsListPeer* list = ListOf(this);
    const HsListRow* row = list != nullptr ? list->m_rows.At(index) : nullptr;
    return row != nullptr && row->selected ? 1 : 0;
}

int CListBox::SetSel(int index, bool select)
{
    HsListPeer* list = ListOf(this);
    if (list == nullptr)
        return LB_ERR;
    // An index of -1 stands for the whole list. It has to be handled before the row check, which
    // is meant for single rows.
    if (index == -1) {
        list->SelectAll(select);
        return -1;
    }
    if (list->m_rows.At(index) == nullptr)
        return LB_ERR;
    list->SelectRow(index, select);
    return index;
}

int CListBox::SelItemRange(bool select, int first, int last)
{
    // Numbers past the last row are refused by SetSel one at a time, so the rest still count. In a
    // single-selection list each row replaces the one before: selecting 2 to 4 leaves only 4.
    for (int row = first; row <= last; ++row)
        SetSel(row, select);
    return last;
}

int CListBox::SelectString(int start, const char* text)
{
    HsListPeer* list = ListOf(this);
    if (list == nullptr || text == nullptr || (m_dwStyle & LBS_MULTIPLESEL) != 0 || list->m_multiple)
        return LB_ERR;
    // The search starts after start and does not wrap, unlike FindStringExact. In five rows a
    // start of 4 leaves nothing to search; -1 covers the whole list, and an empty list always
    // fails.
    if (start + 1 >= list->Count() || start < -1)
        return LB_ERR;
    const int row = FindFrom(list->m_rows, start + 1, list->Count() - 1, text);
    if (row >= 0)
        SetSel(row, true);
    return row;
}

int CListBox::GetSelCount() const
{
    HsListPeer* list = ListOf(this);
    return list != nullptr ? list->m_rows.SelectedCount() : LB_ERR;
}

int CListBox::GetSelItems(int max, int* rows) const
{
    HsListPeer* list = ListOf(this);
    if (list == nullptr || rows == nullptr)
        return LB_ERR;
    int written = 0;
    // Stops at max, so three selected rows with room for two write two and return 2.
    for (int row : list->m_rows.SelectedRows()) {
        if (written >= max)
            break;
        rows[written++] = row;
    }
    return written;
}

int CListBox::SetTopIndex(int index)
{
    HsListPeer* list = ListOf(this);
    if (list == nullptr)
        return LB_ERR;
    // A stale store may not have this row yet, so no scrolling is done. Without alignment GTK
    // scrolls just far enough to show the row, and one already in view stays where it is.
    if (list->Tree() != nullptr && list->m_rows.At(index) != nullptr && !list->m_stale) {
        GtkTreePath* path = PathOf(index);
        gtk_tree_view_scroll_to_cell(GTK_TREE_VIEW(list->Tree()), path, nullptr, FALSE, 0, 0);
        gtk_tree_path_free(path);
    }
    return index;
}

int CListBox::GetTopIndex() const { return GetCurSel(); }
