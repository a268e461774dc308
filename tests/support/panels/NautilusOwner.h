// The user's settings of a Nautilus owner while the object lives: the program edits the Nautilus
// (the studio holds its module, as for a user who picked it), finds it by auto-sense at start when
// asked, and the new set at start receives nothing (the device's whole memory would take a long
// while). A start of the program begins with an empty studio, as a new process does (an earlier
// run in this process left its instrument first, which auto-sense would ask for); the settings
// and studio of the process's other tests come back after.
#pragma once

#include <gtest/gtest.h>

#include "core/VTBasics.h"
#include "studio/SingleInstrument.h"
#include "studio/VTStudioDoc.h"

namespace tvtest {

class NautilusOwner {
public:
    explicit NautilusOwner(bool autoSense = true)
    {
        StudioDoc.DeleteAllDrivers(0);
        VTBasics settings;
        settings.LoadConfig();
        m_autoSense = settings.MainAutoSenseOnProgramExecution(-1);
        m_autoLoad = settings.MainAutoLoadTempElements(-1);
        settings.MainAutoSenseOnProgramExecution(autoSense ? 1 : 0);
        settings.MainAutoLoadTempElements(0);
        EXPECT_NE(settings.SaveConfig(), 0);
        SetSingleInstrument(&settings, "Nautilus");
    }
    ~NautilusOwner()
    {
        StudioDoc.DeleteAllDrivers(0);
        VTBasics settings;
        settings.LoadConfig();
        settings.MainAutoSenseOnProgramExecution(m_autoSense);
        settings.MainAutoLoadTempElements(m_autoLoad);
        settings.SaveConfig();
        SetSingleInstrument(&settings, nullptr);
    }
    NautilusOwner(const NautilusOwner&) = delete;
    NautilusOwner& operator=(const NautilusOwner&) = delete;

private:
    int m_autoSense = 0;
    int m_autoLoad = 0;
};

}  // namespace tvtest
