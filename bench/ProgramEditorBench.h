// The device's program editor outside a set for the benchmarks of the program-editor libraries:
// a template of the module loaded into an editor's service object, the library (by path) hosted
// by its control 1999, and the baseline every one of them is compared with: the same parameter
// changes matched by a map from address to control prepared once.
#pragma once

#include <dlfcn.h>

#include <cstdlib>
#include <memory>
#include <unordered_map>
#include <vector>

#include "controls/VTCommon.h"
#include "controls/VTControl.h"
#include "controls/VTCustomInterface.h"
#include "core/DataFile.h"
#include "core/codec/NautilusLayout.h"
#include "editor/VTCallback.h"
#include "editor/VTControlArray.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Threads.h"
#include "templates/VTTemplate.h"

namespace programbench {

inline int Silent(const HsAlert&, void*) { return 0; }

// A parameter change from the device: address a to e, a 21-bit value.
inline std::vector<unsigned char> Change(int a, int b, int c, int d, int e, int value)
{
    const unsigned v = static_cast<unsigned>(value) & 0x1FFFFF;
    return {0xF0, 0x42, 0x30, 0x00, 0x01, 0x5D, 0x43, static_cast<unsigned char>(a), static_cast<unsigned char>(b),
            static_cast<unsigned char>(c), static_cast<unsigned char>(d), static_cast<unsigned char>(e),
            static_cast<unsigned char>(v >> 14), static_cast<unsigned char>(v >> 7 & 0x7F),
            static_cast<unsigned char>(v & 0x7F), 0xF7};
}

// The program editor outside a set, its template one of the module's, the library hosted by its
// control 1999.
struct Editor {
    Editor(const char* templatePath, const char* libraryPath, size_t patchLength)
    {
        SetMainThread();
        HsSetAlertHook(&Silent, nullptr);
        patch.assign(patchLength, 0);
        synth.m_instrumentId = 9902;
        synth.m_patchCount = 1;
        synth.m_storageFormat = nautilus::layout::kStorageFormat;
        synth.m_headerSize = nautilus::layout::kEditHead;
        synth.m_paramCount = 4954;
        synth.m_patchStride = synth.m_paramCount;
        synth.m_dataLength = static_cast<DWORD>(patch.size());
        nautilus::layout::WriteEditHead(patch.data(), 0, 6);
        patch.back() = 0xF7;
        file.m_pShdr = &synth;
        file.m_shdrLen = sizeof synth;
        file.m_pBody = patch.data();
        file.m_bodyLen = static_cast<DWORD>(patch.size());
        callback = std::make_unique<VTCallback>(nullptr, nullptr, nullptr, &file, nullptr);
        callback->SetTemplate(&editorTemplate);
        loaded = editorTemplate.LoadTemplate(*callback, templatePath, nullptr, false, nullptr, true);
        host = editorTemplate.m_controls.GetControlByID(1999);
        library = dlopen(libraryPath, RTLD_NOW | RTLD_LOCAL);
        auto factory = library ? reinterpret_cast<GetCustomInterfaceFn>(dlsym(library, "GetCustomInterface")) : nullptr;
        if (factory && host) {
            access = std::make_unique<VTAccess>(host);
            panel.reset(factory());
            panel->m_pAccess = access.get();
        }
    }
    ~Editor()
    {
        panel.reset();
        editorTemplate.m_controls.DeleteAll();
        callback->SetTemplate(nullptr);
    }
    void Feed(const std::vector<std::vector<unsigned char>>& changes)
    {
        for (const auto& change : changes)
            panel->SysXFlow(const_cast<unsigned char*>(change.data()), change.size(), 0);
    }
    std::vector<unsigned char> patch;
    Synth synth = {};
    DataFile file = {};
    std::unique_ptr<VTCallback> callback;
    VTTemplate editorTemplate;
    bool loaded = false;
    VTControl* host = nullptr;
    void* library = nullptr;
    std::unique_ptr<VTAccess> access;
    std::unique_ptr<VTCustomInterface> panel;
};

// The baseline: the address of each control with one block, prepared once, and per change a
// lookup and the same setting of the control's value without sending it.
inline void PreparedAddressMap(benchmark::State& state, Editor& editor,
                               const std::vector<std::vector<unsigned char>>& changes)
{
    if (!editor.loaded) {
        state.SkipWithError("no template");
        return;
    }
    std::unordered_map<uint64_t, VTControl*> byAddress;
    VTControlArray& controls = editor.editorTemplate.m_controls;
    for (int i = 0; i < controls.GetSize(); ++i) {
        VTControl* control = controls.GetAt(i);
        VTCommon* block = control->GetNumCommon() == 1 ? control->GetCommon(0) : nullptr;
        if (block && (block->m_defaultY || block->m_defaultZ))
            byAddress.emplace(static_cast<uint64_t>(block->m_defaultY) << 32 | static_cast<uint32_t>(block->m_defaultZ), control);
    }
    for (auto _ : state)
        for (const auto& change : changes) {
            const uint64_t y = change[7] | change[8] << 8 | change[9] << 16;
            const uint64_t z = change[10] | change[11] << 8;
            const auto it = byAddress.find(y << 32 | z);
            if (it == byAddress.end())
                continue;
            int value = (change[12] & 0x7F) << 14 | (change[13] & 0x7F) << 7 | (change[14] & 0x7F);
            if (change[12] & 0x40)
                value -= 1 << 21;
            it->second->SetVal(value, false, nullptr, 0, false, false, true);
        }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(changes.size()));
}

}  // namespace programbench
