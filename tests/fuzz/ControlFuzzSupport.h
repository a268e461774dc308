// What the control fuzzers share: the main thread recorded, alerts silenced, and an editor's
// service object over an empty instrument, made once.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "controls/ControlInfo.h"
#include "controls/VTControl.h"
#include "controls/VTTransparentBitmapControl.h"
#include "core/DataFile.h"
#include "core/EdExtras.h"
#include "editor/VTCallback.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Threads.h"

namespace tvfuzz {

// With extras, the service object keeps the editor's V-variables there.
inline VTCallback& ControlFuzzCallback(EdExtras* extras = nullptr)
{
    static VTCallback* callback = [extras] {
        SetMainThread();
        HsSetAlertHook([](const HsAlert&, void*) { return 0; }, nullptr);
        static Synth synth = {};
        static DataFile file = {};
        file.m_pShdr = &synth;
        file.m_shdrLen = sizeof synth;
        return new VTCallback(nullptr, nullptr, extras, &file, nullptr);
    }();
    return *callback;
}

// Every control type the registry makes, and the transparent bitmap it does not list, each
// loaded from the input with its type's tag put in place, handed to use(info, control).
template <class Use>
void ForEachLoadedControl(VTCallback& callback, const uint8_t* data, size_t size, Use use)
{
    std::vector<ControlInfo*> types = AppControls();
    types.push_back(GetInfo_TransparentBitmap());
    for (ControlInfo* info : types) {
        std::unique_ptr<VTControl> control(info->m_factory(callback));
        if (!control)
            continue;
        // A buffer of exactly the input's size, so that a read past it is caught.
        std::vector<unsigned char> bytes(data, data + size);
        if (size >= 4)
            std::memcpy(bytes.data(), info->m_tag, 4);
        control->Load(bytes.data(), static_cast<unsigned>(bytes.size()));
        use(*info, *control);
    }
}

}  // namespace tvfuzz
