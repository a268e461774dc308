// The service object of a Nautilus global editor (9884) in a set, without a window or a
// document: its header, its variables, and macro runs that send nothing. The sample catalogue's
// benchmark and fuzzer host the library on it.
#pragma once

#include "core/DataFile.h"
#include "editor/VTCallback.h"

namespace tvtest {

class GlobalEditorCallback : public VTCallback {
public:
    GlobalEditorCallback(DataFile* file, VTBasics* basics) : VTCallback(nullptr, nullptr, nullptr, file, basics), own(file) {}
    bool inGroup() override { return true; }
    Synth* GetInfo() override { return own->m_pShdr; }
    VTControl* GetControl(int) override { return nullptr; }
    int GetVVar(int n) override { return n >= 0 && n < 4096 ? vars[n] : 0; }
    void SetVVar(int n, int value) override
    {
        if (n >= 0 && n < 4096)
            vars[n] = value;
    }
    int MidiMacroWXYZ(unsigned char*, int, int, int, int) override { return 0; }

    DataFile* own;
    int vars[4096] = {};
};

}  // namespace tvtest
