// Services over the build's resource folder, outside a plug-in, and the demo module's program:
// what a test needs to open the demo template, which holds one control of each type.
#pragma once

#include <cstdio>
#include <string>

#include "EditorHarness.h"
#include "core/DataFile.h"

namespace tvtest {

// Services whose folders are the build's resource folder and its instrument modules.
class ResourceFolderBasics : public EditorBasics {
public:
    int MainGetResourcePath(char* buffer, int size) override
    {
        return std::snprintf(buffer, static_cast<size_t>(size), "%s", TV_RESOURCE_BUILD_DIR) > 0;
    }
    int MainGetInstrPath(char* buffer, int size) override
    {
        return std::snprintf(buffer, static_cast<size_t>(size), "%s/Instruments", TV_RESOURCE_BUILD_DIR) > 0;
    }
};

// The same, outside a plug-in whatever the process-wide setting.
class DemoBasics : public ResourceFolderBasics {
public:
    DemoBasics() { environment = 0; }
};

// The demo program read from its driver file; null when it cannot be read.
inline DataFile* DemoProgramFile(VTBasics& basics)
{
    DataFile* file = AllocDataFile();
    std::string name = "Demo Program.dsp";
    std::string folder = std::string(TV_RESOURCE_BUILD_DIR) + "/Instruments/Demo Synth";
    if (!basics.DiskRead(0, name.data(), folder.data(), const_cast<char*>(""), file, 0)) {
        FreeDataFile(file);
        return nullptr;
    }
    return file;
}

}  // namespace tvtest
