// A GTK module the walk test loads into the program (GTK_MODULES) so that it can find what a
// user sees by eye: the windows shown and every menu item with its place on the screen, whether
// it is enabled and whether it opens a submenu. The test clicks and types through the X server
// as a user does; this only answers where things are.
//
// The test asks by making the file "ask" in the folder named by TV_WALK_PROBE; the module
// removes it and writes "state" beside it (through a temporary name), one line a thing,
// fields separated by tabs:
//   draws <count>   (the widgets drawn since the module loaded: what the program painted)
//   window <title> <x> <y> <width> <height> <modal 0|1> <transient for: title or ->
//          <the widget that has the keyboard in it: its name, else its class, or ->
//   item <menu> <in the menu bar 0|1> <label> <enabled 0|1> <submenu 0|1> <x> <y> <w> <h>
//        <checked 0|1>
//   button <label> <x> <y> <width> <height>   (every labelled button)
//   label <text> <x> <y> <width> <height>
//   widget <name> <class> <x> <y> <width> <height> <on 0|1, or - for no toggle> <sensitive 0|1>
//                                                   (the widgets of the program's layouts, by
//                                                    their names)
//   row <list's name, else its first column's title, or -> <text> <x> <y> <width> <height>
//       <selected 0|1>                               (each row of a list: the text of its first
//                                                    column, where it shows)
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string g_folder;
guint64 g_draws = 0;

std::string Clean(const char* text)
{
    std::string out = text != nullptr ? text : "";
    for (char& c : out)
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
    return out.empty() ? "-" : out;
}

// A menu item's label without the accelerator that follows a tab.
std::string Label(const char* text)
{
    std::string label = text != nullptr ? text : "";
    return Clean(label.substr(0, label.find('\t')).c_str());
}

// The widget's place in root coordinates; false when it is not on the screen.
bool Place(GtkWidget* widget, int& x, int& y, int& width, int& height)
{
    if (!gtk_widget_get_mapped(widget))
        return false;
    GtkWidget* top = gtk_widget_get_toplevel(widget);
    GdkWindow* window = gtk_widget_get_window(top);
    if (window == nullptr)
        return false;
    int left = 0, upper = 0;
    if (!gtk_widget_translate_coordinates(widget, top, 0, 0, &left, &upper))
        return false;
    int rootX = 0, rootY = 0;
    gdk_window_get_origin(window, &rootX, &rootY);
    GtkAllocation allocation;
    gtk_widget_get_allocation(widget, &allocation);
    x = rootX + left;
    y = rootY + upper;
    width = allocation.width;
    height = allocation.height;
    return true;
}

// The text a row shows in the column: that of the column's first text cell, as the column's
// own cell data (a model column or a function the program gave) sets it.
std::string CellText(GtkTreeModel* model, GtkTreeIter* iter, GtkTreeViewColumn* column)
{
    gtk_tree_view_column_cell_set_cell_data(column, model, iter, FALSE, FALSE);
    std::string text = "-";
    GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(column));
    for (GList* node = cells; node != nullptr; node = node->next)
        if (GTK_IS_CELL_RENDERER_TEXT(node->data)) {
            gchar* value = nullptr;
            g_object_get(node->data, "text", &value, nullptr);
            text = Clean(value);
            g_free(value);
            break;
        }
    g_list_free(cells);
    return text;
}

// The rows of a list (a tree view of one level) with the text of their first column.
void Rows(GtkTreeView* view, const std::string& name, int x, int y, FILE* out)
{
    GtkTreeModel* model = gtk_tree_view_get_model(view);
    GtkTreeViewColumn* column = gtk_tree_view_get_column(view, 0);
    if (model == nullptr || column == nullptr)
        return;
    GtkTreeSelection* selection = gtk_tree_view_get_selection(view);
    GtkTreeIter iter;
    for (bool more = gtk_tree_model_get_iter_first(model, &iter); more;
         more = gtk_tree_model_iter_next(model, &iter)) {
        GtkTreePath* path = gtk_tree_model_get_path(model, &iter);
        GdkRectangle cell;
        gtk_tree_view_get_background_area(view, path, column, &cell);
        int left = 0, upper = 0;
        gtk_tree_view_convert_bin_window_to_widget_coords(view, cell.x, cell.y, &left, &upper);
        std::fprintf(out, "row\t%s\t%s\t%d\t%d\t%d\t%d\t%d\n", name.c_str(),
                     CellText(model, &iter, column).c_str(), x + left, y + upper, cell.width,
                     cell.height, gtk_tree_selection_path_is_selected(selection, path) ? 1 : 0);
        gtk_tree_path_free(path);
    }
}

void Walk(GtkWidget* widget, FILE* out)
{
    int x = 0, y = 0, width = 0, height = 0;
    if (!Place(widget, x, y, width, height))
        return;
    if (GTK_IS_MENU_ITEM(widget) && !GTK_IS_SEPARATOR_MENU_ITEM(widget)) {
        GtkWidget* shell = gtk_widget_get_parent(widget);
        const bool checked = GTK_IS_CHECK_MENU_ITEM(widget) &&
                             gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(widget));
        std::fprintf(out, "item\t%p\t%d\t%s\t%d\t%d\t%d\t%d\t%d\t%d\t%d\n", static_cast<void*>(shell),
                     GTK_IS_MENU_BAR(shell) ? 1 : 0,
                     Label(gtk_menu_item_get_label(GTK_MENU_ITEM(widget))).c_str(),
                     gtk_widget_is_sensitive(widget) ? 1 : 0,
                     gtk_menu_item_get_submenu(GTK_MENU_ITEM(widget)) != nullptr ? 1 : 0, x, y,
                     width, height, checked ? 1 : 0);
    } else if (GTK_IS_LABEL(widget)) {
        std::fprintf(out, "label\t%s\t%d\t%d\t%d\t%d\n",
                     Clean(gtk_label_get_text(GTK_LABEL(widget))).c_str(), x, y, width, height);
    } else if (GTK_IS_BUTTON(widget) && gtk_button_get_label(GTK_BUTTON(widget)) != nullptr) {
        std::fprintf(out, "button\t%s\t%d\t%d\t%d\t%d\n",
                     Clean(gtk_button_get_label(GTK_BUTTON(widget))).c_str(), x, y, width, height);
    }
    // A labelled button of a layout (a check box) is a named widget as well.
    if (!GTK_IS_MENU_ITEM(widget) && !GTK_IS_LABEL(widget)) {
        const char* name = GTK_IS_BUILDABLE(widget) ? gtk_buildable_get_name(GTK_BUILDABLE(widget))
                                                    : nullptr;
        if (name != nullptr) {
            std::fprintf(out, "widget\t%s\t%s\t%d\t%d\t%d\t%d\t%s\t%d\n", Clean(name).c_str(),
                         G_OBJECT_TYPE_NAME(widget), x, y, width, height,
                         !GTK_IS_TOGGLE_BUTTON(widget)                               ? "-"
                         : gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget)) ? "1"
                                                                                    : "0",
                         gtk_widget_is_sensitive(widget) ? 1 : 0);
            if (GTK_IS_TREE_VIEW(widget))
                Rows(GTK_TREE_VIEW(widget), Clean(name), x, y, out);
        } else if (GTK_IS_TREE_VIEW(widget)) {
            // A list without a name is known by its first column's title.
            GtkTreeViewColumn* first = gtk_tree_view_get_column(GTK_TREE_VIEW(widget), 0);
            Rows(GTK_TREE_VIEW(widget), Clean(first != nullptr ? gtk_tree_view_column_get_title(first) : nullptr),
                 x, y, out);
        }
    }
    if (GTK_IS_CONTAINER(widget)) {
        GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
        for (GList* node = children; node != nullptr; node = node->next)
            Walk(GTK_WIDGET(node->data), out);
        g_list_free(children);
    }
}

void Write(const std::string& path)
{
    const std::string temporary = path + ".tmp";
    FILE* out = std::fopen(temporary.c_str(), "w");
    if (out == nullptr)
        return;
    std::fprintf(out, "draws\t%llu\n", static_cast<unsigned long long>(g_draws));
    GList* windows = gtk_window_list_toplevels();
    for (GList* node = windows; node != nullptr; node = node->next) {
        GtkWidget* widget = GTK_WIDGET(node->data);
        int x = 0, y = 0, width = 0, height = 0;
        if (!Place(widget, x, y, width, height))
            continue;
        GtkWindow* window = GTK_WINDOW(widget);
        GtkWindow* owner = gtk_window_get_transient_for(window);
        if (gtk_window_get_window_type(window) == GTK_WINDOW_TOPLEVEL) {
            GtkWidget* focus = gtk_window_get_focus(window);
            const char* focusName = focus != nullptr && GTK_IS_BUILDABLE(focus)
                                        ? gtk_buildable_get_name(GTK_BUILDABLE(focus))
                                        : nullptr;
            std::fprintf(out, "window\t%s\t%d\t%d\t%d\t%d\t%d\t%s\t%s\n",
                         Clean(gtk_window_get_title(window)).c_str(), x, y, width, height,
                         gtk_window_get_modal(window) ? 1 : 0,
                         owner != nullptr ? Clean(gtk_window_get_title(owner)).c_str() : "-",
                         focus == nullptr ? "-" : Clean(focusName != nullptr ? focusName : G_OBJECT_TYPE_NAME(focus)).c_str());
        }
        Walk(widget, out);
    }
    g_list_free(windows);
    std::fclose(out);
    std::rename(temporary.c_str(), path.c_str());
}

gboolean Poll(gpointer)
{
    const std::string ask = g_folder + "/ask";
    if (std::remove(ask.c_str()) == 0)
        Write(g_folder + "/state");
    return G_SOURCE_CONTINUE;
}

// The folder's changes, read when they come: the module wakes the program only when asked, so
// the test can count the program's own wake-ups.
gboolean Changed(gint fd, GIOCondition, gpointer)
{
    alignas(inotify_event) char events[4096];
    bool asked = false;
    for (ssize_t length; (length = read(fd, events, sizeof events)) > 0;)
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            asked = asked || (event->len > 0 && std::strcmp(event->name, "ask") == 0);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    if (asked)
        Poll(nullptr);
    return G_SOURCE_CONTINUE;
}

gboolean Drawn(GSignalInvocationHint*, guint, const GValue*, gpointer)
{
    ++g_draws;
    return TRUE;
}

}  // namespace

extern "C" G_MODULE_EXPORT void gtk_module_init(gint*, gchar***)
{
    const char* folder = g_getenv("TV_WALK_PROBE");
    if (folder == nullptr || *folder == '\0')
        return;
    g_folder = folder;
    // The widget class exists before the program makes its first widget: its signal is known.
    g_type_class_unref(g_type_class_ref(GTK_TYPE_WIDGET));
    g_signal_add_emission_hook(g_signal_lookup("draw", GTK_TYPE_WIDGET), 0, Drawn, nullptr, nullptr);
    // Above the program's redraws, so an answer comes while it is busy drawing too.
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd >= 0 && inotify_add_watch(fd, folder, IN_CREATE | IN_CLOSE_WRITE | IN_MOVED_TO) >= 0) {
        g_unix_fd_add_full(G_PRIORITY_HIGH, fd, G_IO_IN, Changed, nullptr, nullptr);
        // An ask made before the watch began.
        Poll(nullptr);
    } else {
        if (fd >= 0)
            close(fd);
        g_timeout_add_full(G_PRIORITY_HIGH, 40, Poll, nullptr, nullptr);
    }
}
