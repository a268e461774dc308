// Opening web links and files with the desktop's default applications (GIO): the program's
// update links, manuals and tips documents. A failure is answered, and the caller tells the
// user; the reason goes to the debug trace only.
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
        HsTrace("HsOpenUrl: %s could not be opened (no web browser set?)", url);
        g_clear_error(&error);
        return FALSE;
    }
    return TRUE;
}

BOOL HsOpenFile(const char* path) { return HsOpenFileAtPage(path, 0); }

BOOL HsOpenFileAtPage(const char* path, int page)
{
    if (path == nullptr || path[0] != '/')
        return FALSE;
    GFile* file = g_file_new_for_path(path);
    GFileInfo* info = g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE,
                                        G_FILE_QUERY_INFO_NONE, nullptr, nullptr);
    if (info == nullptr) {
        HsTrace("HsOpenFile: %s does not exist", path);
        g_object_unref(file);
        return FALSE;
    }
    // The application is chosen by the file's type; the page travels as the URI's fragment.
    GAppInfo* application = g_app_info_get_default_for_type(g_file_info_get_content_type(info), FALSE);
    g_object_unref(info);
    char* uri = g_file_get_uri(file);
    g_object_unref(file);
    char* target = page > 0 ? g_strdup_printf("%s#page=%d", uri, page) : g_strdup(uri);
    g_free(uri);
    GError* error = nullptr;
    gboolean opened = FALSE;
    if (application != nullptr) {
        GList* uris = g_list_append(nullptr, target);
        opened = g_app_info_launch_uris(application, uris, nullptr, &error);
        g_list_free(uris);
        g_object_unref(application);
    }
    if (!opened) {
        HsTrace("HsOpenFile: no application opens %s (%s)", path,
              error != nullptr ? error->message : "none for its type");
        g_clear_error(&error);
    }
    g_free(target);
    return opened ? TRUE : FALSE;
}
