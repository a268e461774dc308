// Opening web links and files with the desktop's default applications (GIO): the program's
// update links, manuals and tips documents.
#include <cstring>

#include "core/private/Log.h"
#include "gtk/private/WrapGtk.h"
#include "hostshim/FreeFunctions.h"

BOOL HsOpenUrl(const char* url)
{
    if (url == nullptr ||
        (std::strncmp(url, "http://", 7) != 0 && std::strncmp(url, "https://", 8) != 0))
        return FALSE;
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(url, nullptr, &error)) {
        HsLog("HsOpenUrl: %s could not be opened (no web browser set?)", url);
        g_clear_error(&error);
        return FALSE;
    }
    return TRUE;
}

BOOL HsOpenFile(const char* path)
{
    if (path == nullptr || path[0] != '/')
        return FALSE;
    GFile* file = g_file_new_for_path(path);
    if (!g_file_query_exists(file, nullptr)) {
        HsLog("HsOpenFile: %s does not exist", path);
        g_object_unref(file);
        return FALSE;
    }
    char* uri = g_file_get_uri(file);
    g_object_unref(file);
    GError* error = nullptr;
    const gboolean opened = g_app_info_launch_default_for_uri(uri, nullptr, &error);
    if (!opened) {
        HsLog("HsOpenFile: no application opens %s (%s)", path,
              error != nullptr ? error->message : "unknown error");
        g_clear_error(&error);
    }
    g_free(uri);
    return opened ? TRUE : FALSE;
}
