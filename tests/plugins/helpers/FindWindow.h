// Finding a plug-in's window among the host's windows by its class, as the tests reach a window
// the plug-in made for itself.
#pragma once

#include <set>
#include <string>

#include "hostshim/Wnd.h"

namespace tvtest {

// The window of the given class at or below window, depth first, each window once; null when
// none.
inline CWnd* FindWindowOfClass(CWnd* window, const char* name, std::set<CWnd*>* seen)
{
    if (window == nullptr || !seen->insert(window).second)
        return nullptr;
    if (std::string(window->GetRuntimeClass()->m_lpszClassName) == name)
        return window;
    for (CWnd* child = window->GetWindow(GW_CHILD); child != nullptr && !seen->count(child);
         child = child->GetWindow(GW_HWNDNEXT))
        if (CWnd* found = FindWindowOfClass(child, name, seen))
            return found;
    return nullptr;
}

}  // namespace tvtest
