// A list model that holds nothing but its number of rows: row n is the integer n in its one
// column. The list controls keep their rows themselves and draw each cell from them, so the
// view needs no store of its own; a view handed a model of many rows builds its rows in one
// pass, without a store appending and announcing each one.
#pragma once

#include <gtk/gtk.h>

// A new model of `rows` rows (one reference, the caller's).
GtkTreeModel* HsRowCountModelNew(int rows);
int HsRowCountModelRows(GtkTreeModel* model);
// Changes the number of rows, telling the views that show the model of each row added at the
// end or taken from it.
void HsRowCountModelSetRows(GtkTreeModel* model, int rows);
// Changes the number of rows of a model that no view shows, without a signal for each row: a
// view handed the model afterwards reads its rows in one pass.
void HsRowCountModelResetRows(GtkTreeModel* model, int rows);
