// What every panel library shares: the factory the host binds by name, and the way from the
// host object to the editor's service object.
#pragma once

#include <string>
#include <vector>

#include "controls/VTControl.h"
#include "controls/VTCustomInterface.h"
#include "editor/VTCallback.h"

#define TV_PANEL_EXPORT extern "C" __attribute__((visibility("default")))

// GetCustomInterface for a library's one panel class; the host owns and deletes the object.
#define TV_PANEL_FACTORY(PanelClass)                                                           \
    TV_PANEL_EXPORT VTCustomInterface* GetCustomInterface() { return new PanelClass(); }

namespace panelframe {

// The editor's service object behind a host object, or null before the host stored it.
inline VTCallback* CallbackOf(VTAccess* access)
{
    return access && access->m_pControl ? access->m_pControl->m_pCallback : nullptr;
}

// Text lists served by number, from 1 (entry 0 of the array is not a list): the size of a
// list (0 for an unknown one), and a text copied out (the caller's buffer is long enough for
// the list's longest text), nonzero when the list and index exist.
using TextList = std::vector<std::string>;
int ListSize(const TextList* lists, int count, int list);
int ListText(const TextList* lists, int count, int list, int index, char* out);

}  // namespace panelframe
