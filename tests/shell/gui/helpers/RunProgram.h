// Runs the program in the test's process as its main does, over the build's resource folder:
// the start, the application loop until something quits it, the exit steps.
#pragma once

#include "hostshim/App.h"
#include "shell/VTApp.h"

namespace tvtest {

// AfxMain's result.
inline int RunProgram()
{
    MacInitDlls(nullptr);
    MacInstance& instance = MacInstanceAppInitialize("Wrenbox");
    AfxSetResourceHandle(&instance);
    CVTApp app;
    app.m_hInstance = &instance;
    char name[] = "Tonevault";
    char* argv[] = {name, nullptr};
    return AfxMain(&app, 1, argv);
}

}  // namespace tvtest
