// The module entry every panel library exports: DllMain and its MacInstance record. Kept apart
// from the layer's headers, which declare the layer's own DllMain with another linkage.
#include "panels/frame/PanelModule.h"

namespace {

// Unloading the library runs the destructor, and so the detach.
struct MacInstance {
    char m_name[256] = {};
    unsigned char m_initialised = 0;
    ~MacInstance();
};

MacInstance g_instance;

}  // namespace

extern "C" __attribute__((visibility("default"))) int DllMain(void* instance, unsigned reason,
                                                              void* reserved)
{
    switch (reason) {
    case 0:
        return panelframe::AttachModule(instance) ? 1 : 0;
    case 1:
        panelframe::DetachModule();
        return 1;
    default:
        return 1;
    }
}

extern "C" __attribute__((visibility("default"))) void* MacInstanceInitialize(const char* name)
{
    if (g_instance.m_initialised == 0) {
        int i = 0;
        for (; name && name[i] && i < 255; ++i)
            g_instance.m_name[i] = name[i];
        g_instance.m_name[i] = 0;
        DllMain(&g_instance, 0, nullptr);
        g_instance.m_initialised = 1;
    }
    return &g_instance;
}

extern "C" __attribute__((visibility("default"))) const char* MacInstanceName()
{
    return g_instance.m_name;
}

MacInstance::~MacInstance()
{
    DllMain(this, 1, nullptr);
    m_initialised = 0;
}
