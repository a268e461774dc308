// The list controls' model: a number of rows, each its own index.
#include "gtk/private/RowCountModel.h"

namespace {

// Implements GtkTreeModel for a flat list that stores nothing but a row count: the single column's
// value is the row's own index, which a list can use to look up its data elsewhere. The iterator
// functions all go through SetRow, which checks the range and stamps the iterator.
// HsRowCountModelSetRows changes the count and signals each row, while HsRowCountModelResetRows
// changes it silently.
struct HsRowCountModel {
    GObject parent;
    int rows;
    // Random per model and written into each valid iterator; 0 marks an iterator as invalid.
    int stamp;
};

struct HsRowCountModelClass {
    GObjectClass parent;
};

void HsRowCountModelInit(GTypeInstance* instance, gpointer)
{
    auto* model = reinterpret_cast<HsRowCountModel*>(instance);
    model->rows = 0;
    model->stamp = static_cast<int>(g_random_int());
}

void HsRowCountModelClassInit(gpointer, gpointer) {}

// Declared ahead because the type registration below needs its address.
void HsRowCountModelIfaceInit(gpointer iface, gpointer);

// Registers the type on the first call and returns the stored id afterwards; GObject refuses a
// second registration under the same name.
GType HsRowCountModelType()
{
    static GType type = 0;
    if (type == 0) {
        const GTypeInfo info = {sizeof(HsRowCountModelClass),
                                nullptr,
                                nullptr,
                                HsRowCountModelClassInit,
                                nullptr,
                                nullptr,
                                sizeof(HsRowCountModel),
                                0,
                                HsRowCountModelInit,
                                nullptr};
        type = g_type_register_static(G_TYPE_OBJECT, "HsRowCountModel", &info, GTypeFlags(0));
        const GInterfaceInfo model = {HsRowCountModelIfaceInit, nullptr, nullptr};
        g_type_add_interface_static(type, GTK_TYPE_TREE_MODEL, &model);
    }
    return type;
}

HsRowCountModel* Self(GtkTreeModel* model) { return reinterpret_cast<HsRowCountModel*>(model); }

// An iterator holds its row in user_data.
int RowOf(const GtkTreeIter* iter) { return GPOINTER_TO_INT(iter->user_data); }

gboolean SetRow(HsRowCountModel* self, GtkTreeIter* iter, int row)
{
    // This one check ends every walk. With 3 rows, stepping on from row 2 asks for 3 and fails,
    // and stepping back from row 0 asks for -1 and fails.
    if (row < 0 || row >= self->rows) {
        iter->stamp = 0;
        return FALSE;
    }
    iter->stamp = self->stamp;
    iter->user_data = GINT_TO_POINTER(row);
    iter->user_data2 = nullptr;
    iter->user_data3 = nullptr;
    return TRUE;
}

GtkTreeModelFlags GetFlags(GtkTreeModel*)
{
    // Iterators persist because they hold a plain row number and no pointer into storage.
    return GtkTreeModelFlags(GTK_TREE_MODEL_LIST_ONLY | GTK_TREE_MODEL_ITERS_PERSIST);
}

gint GetNColumns(GtkTreeModel*) { return 1; }

GType GetColumnType(GtkTreeModel*, gint) { return G_TYPE_INT; }

gboolean GetIter(GtkTreeModel* model, GtkTreeIter* iter, GtkTreePath* path)
{
    // A deeper path would name a child row, and a flat list has none.
    if (gtk_tree_path_get_depth(path) != 1)
        return FALSE;
    return SetRow(Self(model), iter, gtk_tree_path_get_indices(path)[0]);
}

// The caller owns the new path and must free it.
GtkTreePath* GetPath(GtkTreeModel*, GtkTreeIter* iter) { return gtk_tree_path_new_from_indices(RowOf(iter), -1); }

void GetValue(GtkTreeModel*, GtkTreeIter* iter, gint, GValue* value)
{
    // GTK hands over an empty GValue, so it has to be given its type before a number can be set.
    g_value_init(value, G_TYPE_INT);
    g_value_set_int(value, RowOf(iter));
}

gboolean IterNext(GtkTreeModel* model, GtkTreeIter* iter) { return SetRow(Self(model), iter, RowOf(iter) + 1); }

gboolean IterPrevious(GtkTreeModel* model, GtkTreeIter* iter) { return SetRow(Self(model), iter, RowOf(iter) - 1); }

gboolean IterChildren(GtkTreeModel* model, GtkTreeIter* iter, GtkTreeIter* parent)
{
    // A null parent asks for the top level, where the rows are; a row as parent has no children.
    return parent == nullptr ? SetRow(Self(model), iter, 0) : FALSE;
}

gboolean IterHasChild(GtkTreeModel*, GtkTreeIter*) { return FALSE; }

gint IterNChildren(GtkTreeModel* model, GtkTreeIter* iter) { return iter == nullptr ? Self(model)->rows : 0; }

gboolean IterNthChild(GtkTreeModel* model, GtkTreeIter* iter, GtkTreeIter* parent, gint n)
{
    return parent == nullptr ? SetRow(Self(model), iter, n) : FALSE;
}

gboolean IterParent(GtkTreeModel*, GtkTreeIter*, GtkTreeIter*) { return FALSE; }

void HsRowCountModelIfaceInit(gpointer data, gpointer)
{
    auto* iface = static_cast<GtkTreeModelIface*>(data);
    iface->get_flags = GetFlags;
    iface->get_n_columns = GetNColumns;
    iface->get_column_type = GetColumnType;
    iface->get_iter = GetIter;
    iface->get_path = GetPath;
    iface->get_value = GetValue;
    iface->iter_next = IterNext;
    iface->iter_previous = IterPrevious;
    iface->iter_children = IterChildren;
    iface->iter_has_child = IterHasChild;
    iface->iter_n_children = IterNChildren;
    iface->iter_nth_child = IterNthChild;
    iface->iter_parent = IterParent;
}

}  // namespace

// The caller owns the reference returned. A negative count becomes 0.
GtkTreeModel* HsRowCountModelNew(int rows)
{
    auto* model = static_cast<HsRowCountModel*>(g_object_new(HsRowCountModelType(), nullptr));
    model->rows = rows > 0 ? rows : 0;
    return GTK_TREE_MODEL(model);
}

int HsRowCountModelRows(GtkTreeModel* model) { return Self(model)->rows; }

// Changes one row at a time, so that the count agrees with what a view has been told at each
// signal. Going from 2 to 4 inserts rows 2 and 3; going back deletes 3, then 2.
void HsRowCountModelSetRows(GtkTreeModel* model, int rows)
{
    HsRowCountModel* self = Self(model);
    if (rows < 0)
        rows = 0;
    while (self->rows < rows) {
        GtkTreeIter iter;
        // The argument raises the count before SetRow runs, so the new row passes its range check:
        // row 2 is tested against 3 rows.
        SetRow(self, &iter, self->rows++);
        GtkTreePath* path = gtk_tree_path_new_from_indices(self->rows - 1, -1);
        gtk_tree_model_row_inserted(model, path, &iter);
        gtk_tree_path_free(path);
    }
    while (self->rows > rows) {
        // The count drops first, because GTK expects row-deleted after the row has gone, with the
        // path it used to have.
        GtkTreePath* path = gtk_tree_path_new_from_indices(--self->rows, -1);
        gtk_tree_model_row_deleted(model, path);
        gtk_tree_path_free(path);
    }
}

// Sends no row signals, so an attached view does not learn of the change from the model. Use
// HsRowCountModelSetRows where it must follow.
void HsRowCountModelResetRows(GtkTreeModel* model, int rows)
{
    Self(model)->rows = rows > 0 ? rows : 0;
}
