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
#include "TempHome.h"
#include "hostshim/MsgBox.h"
#include "tests/plugins/vst/helpers/VstSetup.h"

namespace {

void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "Audio Unit state fuzzer: %s\n", what);
        abort();
    }
}

pluginhost::Transport g_transport;
pluginhost::AuInstance* g_instance = nullptr;

void SetUp()
{
    if (g_instance != nullptr)
        return;
    tvtest::SetUpTempHome("tvfuzz");
    // A refused state's box is answered, not waited for.
    HsSetAlertHook([](const HsAlert&, void*) { return 1; }, nullptr);
    std::string error;
    auto instance = pluginhost::AuInstance::Load(
        tvtest::InstallPlugin(TV_AU_PLUGIN, "au", "Demo Synth", {TV_AU_VIEW}), g_transport, &error);
    Check(instance != nullptr, error.c_str());
    g_instance = instance.release();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUp();
    if (size == 0)
        return 0;
    const int where = data[0] % 3;
    const std::vector<uint8_t> bytes(data + 1, data + size);
    pluginhost::AuDictionary dictionary;
    if (where != 1)
        dictionary.entries[TVAU_STATE_KEY] = bytes;
    if (where != 0)
        dictionary.entries["TonevaultXRDat"] = bytes;
    const TvAuStatus status = g_instance->RestoreDictionary(dictionary);
    Check(status == kTvAuNoErr || status == kTvAuErrInvalidParameter || status == kTvAuErrInvalidPropertyValue,
          "a status no host knows");
    Check(where != 1 || status == kTvAuErrInvalidPropertyValue, "a dictionary without the key was taken");
    std::vector<uint8_t> state;
    Check(g_instance->SaveState(&state), "no state after the restore");
    Check(state.size() > 12 && std::string(state.begin(), state.begin() + 4) == "KLZD", "a state that is no state");
    const TvAuComponent* unit = g_instance->Unit();
    Check(unit->version == TVAU_VERSION && unit->Lookup != nullptr, "the record changed");
    return 0;
}
