// Nib references over GtkBuilder: a list that holds the top-level objects of the ".ui" files
// loaded into it.
#include <string>
#include <vector>

#include "core/private/Log.h"
#include "core/private/Resources.h"
#include "gtk/private/NativeView.h"
#include "gtk/private/NibRef.h"
#include "gtk/private/WrapGtk.h"
#include "hostshim/App.h"

namespace {

// GTK keeps every window it made, and the pop-up window of every menu that is no submenu,
// until destroyed; references alone do not free them.
bool OwnedByGtk(GObject* object)
{
    return GTK_IS_WINDOW(object) ||
           (GTK_IS_MENU(object) && gtk_menu_get_attach_widget(GTK_MENU(object)) == nullptr);
}

void DestroyWindows(GtkBuilder* builder)
{
    GSList* objects = gtk_builder_get_objects(builder);
    for (GSList* node = objects; node != nullptr; node = node->next)
        if (OwnedByGtk(G_OBJECT(node->data)))
            gtk_widget_destroy(GTK_WIDGET(node->data));
    g_slist_free(objects);
}

}  // namespace

HsNibRef* AfxGetNibRef() { return new HsNibRef; }

void AfxReleaseNibRef(HsNibRef* ref)
{
    if (ref == nullptr)
        return;
    for (GObject* object : ref->objects) {
        // A loaded window or menu is never shown by the list alone; it goes with the list.
        if (OwnedByGtk(object))
            gtk_widget_destroy(GTK_WIDGET(object));
        g_object_unref(object);
    }
    delete ref;
}

BOOL AfxLoadNib(HsNibRef* owner, const char* name)
{
    if (name == nullptr || !HsNativeActive())
        return FALSE;
    const std::string path = HsFindResourceFile(std::string(name) + ".ui");
    if (path.empty()) {
        HsLog("AfxLoadNib: %s.ui not found in the resource folder", name);
        return FALSE;
    }
    GtkBuilder* builder = gtk_builder_new();
    GError* error = nullptr;
    if (!gtk_builder_add_from_file(builder, path.c_str(), &error)) {
        HsLog("AfxLoadNib: %s not read (%s)", path.c_str(), error->message);
        g_error_free(error);
        DestroyWindows(builder);
        g_object_unref(builder);
        return FALSE;
    }
    GSList* objects = gtk_builder_get_objects(builder);
    for (GSList* node = objects; node != nullptr; node = node->next) {
        GObject* object = G_OBJECT(node->data);
        bool topLevel = !GTK_IS_WIDGET(object) ||
                        gtk_widget_get_parent(GTK_WIDGET(object)) == nullptr;
        // A menu sits in a pop-up window of its own: it is top-level unless it is some item's
        // submenu.
        if (GTK_IS_MENU(object))
            topLevel = gtk_menu_get_attach_widget(GTK_MENU(object)) == nullptr;
        if (owner != nullptr && topLevel)
            owner->objects.push_back(G_OBJECT(g_object_ref(object)));
    }
    g_slist_free(objects);
    // Without an owner nothing holds the file's windows: they go now.
    if (owner == nullptr)
        DestroyWindows(builder);
    g_object_unref(builder);
    return TRUE;
}
