// Fuzzes the Audio Unit instrument's state entry through the test host, as a host hands it a
// song's dictionary: the first byte picks where the bytes stand (under "TonevaultXRData", under
// another key only, or both), the rest are the bytes. The unit answers with a status and keeps
// answering: a state saved afterwards is a state, and the unit's record is unchanged.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "AuInstance.h"
#include "PluginFuzz.h"
#include "tests/plugins/vst/helpers/VstSetup.h"

namespace {

constexpr const char* kFuzzer = "Audio Unit state fuzzer";

void Check(bool condition, const char* what)
{
    tvfuzz::Check(kFuzzer, condition, what);
}

pluginhost::AuInstance& Instance()
{
    return tvfuzz::LoadOnce<pluginhost::AuInstance>(kFuzzer, [](pluginhost::Transport& transport, std::string* error) {
        return pluginhost::AuInstance::Load(
            tvtest::InstallPlugin(TV_AU_PLUGIN, "au", "Demo Synth", {TV_AU_VIEW}), transport, error);
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pluginhost::AuInstance& instance = Instance();
    if (size == 0)
        return 0;
    const int where = data[0] % 3;
    const std::vector<uint8_t> bytes(data + 1, data + size);
    pluginhost::AuDictionary dictionary;
    if (where != 1)
        dictionary.entries[TVAU_STATE_KEY] = bytes;
    if (where != 0)
        dictionary.entries["TonevaultXRDat"] = bytes;
    const TvAuStatus status = instance.RestoreDictionary(dictionary);
    Check(status == kTvAuNoErr || status == kTvAuErrInvalidParameter || status == kTvAuErrInvalidPropertyValue,
          "a status no host knows");
    Check(where != 1 || status == kTvAuErrInvalidPropertyValue, "a dictionary without the key was taken");
    std::vector<uint8_t> state;
    Check(instance.SaveState(&state), "no state after the restore");
    Check(state.size() > 12 && std::string(state.begin(), state.begin() + 4) == "KLZD", "a state that is no state");
    const TvAuComponent* unit = instance.Unit();
    Check(unit->version == TVAU_VERSION && unit->Lookup != nullptr, "the record changed");
    return 0;
}
