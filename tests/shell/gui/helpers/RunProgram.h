// Runs the program in the test's process as its main does, over the build's resource folder:
// the start, the application loop until something quits it, the exit steps.
#pragma once

#include "hostshim/App.h"
#include "shell/VTApp.h"

namespace tvtest {

// AfxMain's result for the given application object.
inline int RunProgramWith(CVTApp& app)
{
    MacInitDlls(nullptr);
    MacInstance& instance = MacInstanceAppInitialize("Wrenbox");
    AfxSetResourceHandle(&instance);
    app.m_hInstance = &instance;
    char name[] = "Tonevault";
    char* argv[] = {name, nullptr};
    return AfxMain(&app, 1, argv);
}

// AfxMain's result for the program's own application object.
inline int RunProgram()
{
    CVTApp app;
    return RunProgramWith(app);
}

}  // namespace tvtest
