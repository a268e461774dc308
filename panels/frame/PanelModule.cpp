#include "panels/frame/PanelModule.h"

#include "hostshim/App.h"

namespace {

// The layer keeps nothing in the record beyond its address; room for what it may keep.
struct ExtensionModule {
    void* words[8] = {};
} g_module;

bool g_attached = false;

}  // namespace

namespace panelframe {

bool AttachModule(void* instance)
{
    g_attached = AfxInitExtensionModule(&g_module, instance) != 0;
    return g_attached;
}

void DetachModule()
{
    if (!g_attached)
        return;
    AfxTermExtensionModule(&g_module, 0);
    g_attached = false;
}

bool ModuleAttached() { return g_attached; }

}  // namespace panelframe
