// Runs the program in the test's process as its main does, over the build's resource folder:
// the start, the application loop until something quits it, the exit steps.
#pragma once

#include <string>
#include <vector>

#include "hostshim/App.h"
#include "shell/VTApp.h"

namespace tvtest {

// AfxMain's result for the given application object, started for the documents.
inline int RunProgramWith(CVTApp& app, std::vector<std::string> documents = {})
{
    MacInitDlls(nullptr);
    MacInstance& instance = MacInstanceAppInitialize("Wrenbox");
    AfxSetResourceHandle(&instance);
    app.m_hInstance = &instance;
    char name[] = "Tonevault";
    std::vector<char*> argv = {name};
    for (std::string& document : documents)
        argv.push_back(document.data());
    argv.push_back(nullptr);
    return AfxMain(&app, static_cast<int>(argv.size()) - 1, argv.data());
}

// AfxMain's result for the program's own application object.
inline int RunProgram()
{
    CVTApp app;
    return RunProgramWith(app);
}

}  // namespace tvtest
