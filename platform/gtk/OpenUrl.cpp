// Opening web links with the desktop's URL handler (GIO), for the program's update links.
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
