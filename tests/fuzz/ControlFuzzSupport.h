// What the control fuzzers share: the main thread recorded, alerts silenced, and an editor's
// service object over an empty instrument, made once.
#pragma once

#include "core/DataFile.h"
#include "editor/VTCallback.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Threads.h"

namespace tvfuzz {

inline VTCallback& ControlFuzzCallback()
{
    static VTCallback* callback = [] {
        SetMainThread();
        HsSetAlertHook([](const HsAlert&, void*) { return 0; }, nullptr);
        static Synth synth = {};
        static DataFile file = {};
        file.m_pShdr = &synth;
        file.m_shdrLen = sizeof synth;
        return new VTCallback(nullptr, nullptr, nullptr, &file, nullptr);
    }();
    return *callback;
}

}  // namespace tvfuzz
