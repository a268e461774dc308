// Tonevault's entry point: a later start hands its documents to the running program; else the
// platform layer once, the program's module record, then the application object run by the
// platform's application loop until the program ends.
#include <cstdio>

#include "hostshim/App.h"
#include "hostshim/HandOver.h"
#include "hostshim/Threads.h"
#include "shell/VTApp.h"

int main(int argc, char** argv)
{
    if (HsHandOverToRunningProgram(argc, argv))
        return 0;
    // Said once, plainly, instead of the toolkit's own warnings.
    if (!HsInitGtk()) {
        std::fputs("Tonevault needs a graphical desktop: no display could be opened (DISPLAY or "
                   "WAYLAND_DISPLAY is not set or not reachable).\n",
                   stderr);
        return 1;
    }
    MacInitDlls(nullptr);
    MacInstance& instance = MacInstanceAppInitialize("Wrenbox");
    AfxSetResourceHandle(&instance);
    CVTApp app;
    app.m_hInstance = &instance;
    const int status = AfxMain(&app, argc, argv);
    // Nothing is still exiting while the program's static objects go.
    HsLetEndedThreadsGo();
    return status;
}
