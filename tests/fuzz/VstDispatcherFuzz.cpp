// Fuzzes the VST instrument's dispatcher through the test host, as a host hands it bytes: the
// first byte picks the entry, a state chunk for setChunk (song or preset) or a list of events
// for processEvents (each of 8 bytes: type, then the MIDI bytes), the rest its bytes. The
// instance keeps answering: a state saved afterwards comes back, and its record is unchanged.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "VstInstance.h"
#include "PluginFuzz.h"
#include "tests/plugins/vst/helpers/VstSetup.h"

namespace {

constexpr const char* kFuzzer = "VST dispatcher fuzzer";

void Check(bool condition, const char* what)
{
    tvfuzz::Check(kFuzzer, condition, what);
}

pluginhost::VstInstance& Instance()
{
    return tvfuzz::LoadOnce<pluginhost::VstInstance>(kFuzzer, [](pluginhost::Transport& transport, std::string* error) {
        return pluginhost::VstInstance::Load(tvtest::InstallVstPlugin(), transport, error);
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pluginhost::VstInstance& instance = Instance();
    if (size == 0)
        return 0;
    const int entry = data[0] % 3;
    std::vector<uint8_t> bytes(data + 1, data + size);
    if (entry < 2) {
        instance.Dispatch(vst::kSetChunk, entry, static_cast<intptr_t>(bytes.size()),
                             bytes.empty() ? nullptr : bytes.data());
    } else {
        // Events as the host lays them out, their types and sizes as the bytes say.
        const size_t count = bytes.size() / 8;
        std::vector<VstMidiEvent> events(count);
        std::vector<unsigned char> list(sizeof(VstEvents) + count * sizeof(VstEvent*));
        auto* header = reinterpret_cast<VstEvents*>(list.data());
        header->numEvents = static_cast<int32_t>(count);
        VstEvent** slots = header->events;
        for (size_t i = 0; i < count; ++i) {
            const uint8_t* at = bytes.data() + i * 8;
            events[i].type = at[0] % 4;
            events[i].byteSize = sizeof(VstMidiEvent);
            for (int b = 0; b < 3; ++b)
                events[i].midiData[b] = static_cast<char>(at[1 + b]);
            slots[i] = reinterpret_cast<VstEvent*>(&events[i]);
        }
        instance.Dispatch(vst::kProcessEvents, 0, 0, header);
    }
    std::vector<uint8_t> state;
    Check(instance.SaveState(&state), "no state after the entry");
    Check(state.size() > 12 && std::string(state.begin(), state.begin() + 4) == "KLZD", "a state that is no state");
    const AEffect* effect = instance.Effect();
    Check(effect->numOutputs == 2 && effect->numInputs == 0 && effect->numPrograms == 1, "the record changed");
    return 0;
}
