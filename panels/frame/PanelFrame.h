// What every panel library shares: the factory the host binds by name, and the way from the
// host object to the editor's service object.
#pragma once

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

// A text of a numbered list copied out (the caller's buffer is long enough for the list's
// longest text); false for an index outside the list.
bool CopyListText(const char* const* list, int size, int index, char* out);

}  // namespace panelframe
