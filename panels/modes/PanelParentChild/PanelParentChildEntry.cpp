// The factory the set window binds by name. The device name is the instrument's as the set
// names it; the library serves the one device whatever it is called.
#include "panels/modes/PanelParentChild/PanelParentChild.h"

extern "C" __attribute__((visibility("default"))) ParentChildDll* GetParentChildInterface(const char*)
{
    return new PanelParentChild();
}
