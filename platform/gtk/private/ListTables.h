// The tables behind the list and tree controls' views: what each control keeps in the layer
// (rows, columns, items), and the widgets that show it when there is a display.
#pragma once

#include <string>
#include <vector>

#include "core/private/ListModel.h"
#include "gtk/private/ControlBinding.h"
#include "hostshim/ListControls.h"

// The table behind a list control's view: the rows, the columns and their widgets.
struct HsListTable : HsControlRecord {
    struct Column {
        int number;
        std::string heading;
        int width;
        GtkTreeViewColumn* widget = nullptr;
    };

    explicit HsListTable(CListCtrl* list);
    ~HsListTable() override;
    const CWnd* MadeBy() const { return m_list; }

    void SetEnabled(bool enabled) override;
    void* MakeNativeWidget() override;

    // Who answers message 277 and whose parent hears the notifications: the list control that
    // made the table, else the object bound to the dialog's list.
    CWnd* Owner() const;
    std::string CellText(int column, uintptr_t data) const;
    void Notify(UINT code);
    void SortBy(int column, bool ascending);
    int SelectedRow() const;
    Column* FindColumn(int number);

    void BindTree(GtkTreeView* tree);
    void ShowColumn(Column& column);
    // Shows the rows the layer holds, and their selection.
    void ShowRows();
    void ShowSelection();
    // Takes the user's selection from the widget; whether it changed.
    bool TakeSelection();
    void ForgetWidgets();

    CListCtrl* m_list;  // the list control that made the table, or null
    HsListRows m_rows;
    std::vector<Column> m_columns;
    bool m_userEdit = true;  // the user's selection changes and double clicks notify
    GtkWidget* m_outer = nullptr;  // the scrolled window, or the dialog's widget
    GtkTreeView* m_tree = nullptr;
    GtkTreeModel* m_store = nullptr;  // a row count model (RowCountModel.h); one reference held
    gulong m_selectionHandler = 0;
    int m_shownRows = 0;
    int m_sortColumn = -1;
    bool m_sortAscending = true;
    // A press on a selected row, tracked by the table itself.
    bool m_tracking = false;
    bool m_dragging = false;
    int m_pressRow = -1;
    double m_pressX = 0;
    double m_pressY = 0;
};

// The table behind a tree control's view: the items and the outline's widgets.
struct HsTreeTable : HsControlRecord {
    explicit HsTreeTable(CTreeCtrl* tree);
    ~HsTreeTable() override;
    const CWnd* MadeBy() const { return m_ctrl; }

    void SetEnabled(bool enabled) override;
    void* MakeNativeWidget() override;

    // The tree control the table reports to: the one that made it, else the one bound to the
    // dialog's tree.
    CTreeCtrl* Ctrl() const;
    void Notify();

    void BindOutline(GtkTreeView* outline);
    // Fills the store from the items, with their expansion and the selection.
    void ShowItems();
    void ShowChildren(CellData* item, GtkTreeIter* at);
    void ShowRow(CellData* item);
    void HideRow(CellData* item);
    void RedrawRow(CellData* item);
    void ShowExpansion(CellData* item);
    void ShowSelection();
    // Takes the user's selection from the widget; whether it changed.
    bool TakeSelection();
    bool IterOf(const CellData* item, GtkTreeIter* iter) const;
    GtkTreePath* PathOf(const CellData* item) const;
    void ForgetWidgets();

    CTreeCtrl* m_ctrl;  // the tree control that made the table, or null
    HsTreeItems m_items;
    bool m_checkBoxes = false;
    int m_width = 0;
    GtkWidget* m_outer = nullptr;
    GtkTreeView* m_outline = nullptr;
    GtkTreeStore* m_store = nullptr;  // one reference held
    gulong m_selectionHandler = 0;
};
