// The EXi program editor's device input beside a plain baseline: 1,000 parameter changes from
// the device through PanelEXi's SysXFlow on the module's EXi template, which searches the
// editor's controls for each address, against the same changes matched by a map from address to
// control prepared once (target: within 10x).
#include <benchmark/benchmark.h>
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

namespace {

constexpr int kChanges = 1000;
constexpr int kSteps = 32;
constexpr int kStepPage = 27;

int Silent(const HsAlert&, void*) { return 0; }

// The program editor outside a set, its template the module's EXi one, PanelEXi hosted by a
// control of it.
struct Editor {
    Editor()
    {
        SetMainThread();
        HsSetAlertHook(&Silent, nullptr);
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
        loaded = editorTemplate.LoadTemplate(*callback, TV_EXI_TEMPLATE, nullptr, false, nullptr, true);
        host = editorTemplate.m_controls.GetControlByID(1999);
        library = dlopen(TV_PANEL_EXI_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        auto factory = library ? reinterpret_cast<GetCustomInterfaceFn>(dlsym(library, "GetCustomInterface")) : nullptr;
        if (factory && host) {
            access = std::make_unique<VTAccess>(host);
            panel.reset(factory());
            panel->m_pAccess = access.get();
        }
        // Step k's value from the device: page 27, step in D, values running through the range.
        for (int i = 0; i < kChanges; ++i) {
            const int step = i % kSteps;
            const unsigned value = static_cast<unsigned>(i % 201 - 100) & 0x1FFFFF;
            changes.push_back({0xF0, 0x42, 0x30, 0x00, 0x01, 0x5D, 0x43, kStepPage, 0, 0,
                               static_cast<unsigned char>(step), 0, static_cast<unsigned char>(value >> 14),
                               static_cast<unsigned char>(value >> 7 & 0x7F), static_cast<unsigned char>(value & 0x7F),
                               0xF7});
        }
    }
    ~Editor()
    {
        panel.reset();
        editorTemplate.m_controls.DeleteAll();
        callback->SetTemplate(nullptr);
    }
    std::vector<unsigned char> patch = std::vector<unsigned char>(5672);
    Synth synth = {};
    DataFile file = {};
    std::unique_ptr<VTCallback> callback;
    VTTemplate editorTemplate;
    bool loaded = false;
    VTControl* host = nullptr;
    void* library = nullptr;
    std::unique_ptr<VTAccess> access;
    std::unique_ptr<VTCustomInterface> panel;
    std::vector<std::vector<unsigned char>> changes;
};

Editor& Shared()
{
    static Editor editor;
    return editor;
}

void BM_ExiParameterChanges(benchmark::State& state)
{
    Editor& editor = Shared();
    if (!editor.loaded || !editor.panel) {
        state.SkipWithError("no EXi template or library");
        return;
    }
    for (auto _ : state)
        for (auto& change : editor.changes)
            editor.panel->SysXFlow(change.data(), change.size(), 0);
    state.counters["controls"] = editor.editorTemplate.m_controls.GetSize();
    state.SetItemsProcessed(state.iterations() * kChanges);
}
BENCHMARK(BM_ExiParameterChanges)->Unit(benchmark::kMicrosecond);

// The baseline: the address of each control with one block, prepared once, and per change a
// lookup and the same setting of the control's value without sending it.
void BM_PreparedAddressMapBaseline(benchmark::State& state)
{
    Editor& editor = Shared();
    if (!editor.loaded) {
        state.SkipWithError("no EXi template");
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
        for (auto& change : editor.changes) {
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
    state.SetItemsProcessed(state.iterations() * kChanges);
}
BENCHMARK(BM_PreparedAddressMapBaseline)->Unit(benchmark::kMicrosecond);

}  // namespace
