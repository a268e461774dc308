// Feeds SysEx messages to the SysEx filter: the first 66 bytes of the input are the filter's
// fields as its record holds them, the rest is the message. Matching, the V-variable copy, the
// direct copy into the patch and the memory blit into another file of a set must stay inside
// the message, the variables and the data they write.
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "controls/VTCommon.h"
#include "controls/VTSysXFilterControl.h"
#include "core/DataFile.h"
#include "core/VTDoc.h"
#include "editor/VTCallback.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Threads.h"

namespace {

constexpr unsigned kTail = 66;

Synth g_synth = {};
unsigned char g_patch[64];
unsigned char g_other[48];
DataFile g_file = {};
DataFile g_target = {};

// An editor inside a set whose every other file is g_target.
class SetCallback : public VTCallback {
public:
    SetCallback() : VTCallback(nullptr, nullptr, nullptr, &g_file, nullptr) {}
    int GetVVar(int n) override { return n >= 0 && n < 8192 ? vars[static_cast<size_t>(n)] : 0; }
    void SetVVar(int n, int value) override
    {
        if (n >= 0 && n < 8192)
            vars[static_cast<size_t>(n)] = value;
    }
    void SetByteForCustom(int offset, int value) override
    {
        SetUnit(&g_synth, g_patch, sizeof g_patch, offset, value);
    }
    bool inGroup() override { return true; }
    VTDoc* GetGrpDoc() override { return &set; }
    struct SetDocument : VTDoc {
        SetDocument() : VTDoc(nullptr, nullptr, nullptr) {}
        LRESULT SendMessage(int message, WPARAM, LPARAM) override
        {
            return message == 33165 ? reinterpret_cast<LRESULT>(&g_target) : 0;
        }
    } set;
    std::array<int, 8192> vars{};
};

SetCallback* g_callback = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetMainThread();
    HsSetAlertHook([](const HsAlert&, void*) { return 0; }, nullptr);
    g_file.m_pShdr = &g_synth;
    g_file.m_shdrLen = sizeof g_synth;
    g_file.m_pBody = g_patch;
    g_file.m_bodyLen = sizeof g_patch;
    g_target.m_pShdr = &g_synth;
    g_target.m_pBody = g_other;
    g_target.m_bodyLen = sizeof g_other;
    g_callback = new SetCallback;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kTail || size > 1 << 16)
        return 0;
    VTSysXFilterControl filter(*g_callback);
    // The fields through the record reader, as a template would give them.
    std::vector<unsigned char> record(filter.SaveSize());
    filter.Save(record.data(), static_cast<unsigned>(record.size()));
    std::memcpy(record.data() + record.size() - kTail, data, kTail);
    filter.Load(record.data(), static_cast<unsigned>(record.size()));
    // Variables the blit reads come from the message's own bytes through the VBase criteria
    // and the V-variable copy; seed a few so that it runs.
    g_callback->vars.fill(0);
    for (int n = 0; n < 16; ++n)
        g_callback->vars[static_cast<size_t>(n)] = n < 8 ? data[n] : static_cast<int8_t>(data[n]);
    // The message in a buffer of its own size, so that a read past it is caught.
    std::vector<unsigned char> message(data + kTail, data + size);
    filter.SysXFlow(message.empty() ? nullptr : message.data(),
                    static_cast<unsigned>(message.size()), 1);
    return 0;
}
