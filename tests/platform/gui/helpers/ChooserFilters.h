// What a file chooser on the screen offers: the names of its filters and what its filter in
// use lets through, for tests that look at the program's real panels.
#pragma once

#include <string>
#include <vector>

#include "gtk/private/WrapGtk.h"

namespace tvtest {

// Whether the chooser's filter in use lets a file of that name through.
inline bool ChooserPasses(GtkFileChooser* chooser, const char* name)
{
    GtkFileFilter* filter = gtk_file_chooser_get_filter(chooser);
    if (filter == nullptr)
        return true;
    GtkFileFilterInfo info{};
    info.contains =
        static_cast<GtkFileFilterFlags>(GTK_FILE_FILTER_FILENAME | GTK_FILE_FILTER_DISPLAY_NAME);
    info.filename = name;
    info.display_name = name;
    return gtk_file_filter_filter(filter, &info);
}

// The names of the chooser's filters, the one in use first.
inline std::vector<std::string> ChooserFilterNames(GtkFileChooser* chooser)
{
    std::vector<std::string> names;
    GtkFileFilter* current = gtk_file_chooser_get_filter(chooser);
    if (current != nullptr)
        names.emplace_back(gtk_file_filter_get_name(current));
    GSList* filters = gtk_file_chooser_list_filters(chooser);
    for (GSList* node = filters; node != nullptr; node = node->next)
        if (node->data != current)
            names.emplace_back(gtk_file_filter_get_name(GTK_FILE_FILTER(node->data)));
    g_slist_free(filters);
    return names;
}

}  // namespace tvtest
