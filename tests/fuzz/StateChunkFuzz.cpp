// Fuzzes the plug-in state chunk as a host hands it back from a song: the VST path, the Audio
// Unit path and the stream form (the first byte picks one). A refused chunk changes neither the
// set nor the send object's settings; nothing crashes, reads outside the chunk or inflates
// without end; no temporary file stays.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/Paths.h"
#include "core/VTBasics.h"
#include "core/VTDrvList.h"
#include "hostshim/MsgBox.h"
#include "plugins/common/HostFlavours.h"
#include "plugins/common/MfxOptAddin.h"
#include "studio/VTStudioDoc.h"
#include "tests/plugins/helpers/FakeSet.h"

namespace {

void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "state chunk fuzzer: %s\n", what);
        // Aborting makes the fuzzer keep the input as a crash.
        abort();
    }
}

// Presents the chunk as a stream. It borrows the bytes and its reference counts are fixed at 1, so
// Release frees nothing and the caller keeps it on the stack.
struct Reader : IStream {
    long QueryInterface(const void*, void**) override { return -1; }
    unsigned long AddRef() override { return 1; }
    unsigned long Release() override { return 1; }
    long Read(void* buffer, unsigned long count, unsigned long* done) override
    {
        *done = std::min<unsigned long>(count, static_cast<unsigned long>(size - at));
        // An empty chunk may have a null data pointer, which memcpy must not be given even for 0
        // bytes.
        if (*done != 0)
            std::memcpy(buffer, data + at, *done);
        // Read never moves past size, so size - at cannot wrap. At the end it still returns 0 and
        // only the count tells: with 2 bytes left, a request for 4 gives 2.
        at += *done;
        return 0;
    }
    long Write(const void*, unsigned long, unsigned long* done) override
    {
        *done = 0;
        return -1;
    }
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t at = 0;
};

// The instrument of four drivers, and one instance of each flavour over it.
struct Instances {
    // The studio member is built before this body runs, so the instrument exists when the two
    // instances are made.
    Instances()
    {
        HsSetAlertHook([](const HsAlert&, void*) { return 0; }, nullptr);
        // The process number keeps the folders of fuzzers running side by side apart.
        folder = std::string(std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : "/tmp") +
                 "/state-fuzz-" + std::to_string(getpid());
        std::filesystem::create_directories(folder + "/Instruments");
        std::FILE* ini = std::fopen((folder + "/Instruments/Fuzz Demo.ini").c_str(), "w");
        std::fputs("[Instrument]\nName=Fuzz Demo\n", ini);
        std::fclose(ini);
        InitStaticVariablesOnce();
        std::snprintf(VTBasics::InstrumentPath, sizeof VTBasics::InstrumentPath, "%s/Instruments",
                      folder.c_str());
        // Each instance is constructed under its own environment value, so the assignment has to
        // come before the constructor.
        VTBasics::Environment = 2;
        vst = new VSTTonevaultPluginHostAddin("Fuzz Demo", nullptr, 0, &FakeSet::Make);
        // Taken at once, before the second instance is constructed with the same FakeSet::Make.
        vstSet = FakeSet::last;
        VTBasics::Environment = 6;
        au = new AUTonevaultPluginHostAddin("Fuzz Demo", nullptr, &FakeSet::Make);
        auSet = FakeSet::last;
        for (TonevaultPluginHostAddin* addin : {static_cast<TonevaultPluginHostAddin*>(vst),
                                                static_cast<TonevaultPluginHostAddin*>(au)}) {
            // With its threads stopped, an instance should not change between the snapshot and the
            // comparison for reasons other than the load.
            addin->StopMidiAndAutomationThread();
            addin->StopTimerThread();
            addin->GetSendObject().m_dbas.patchKind = 0;
        }
    }
    std::string folder;
    StudioInstrument studio{"Fuzz Demo", 4};
    VSTTonevaultPluginHostAddin* vst = nullptr;
    FakeSet* vstSet = nullptr;
    AUTonevaultPluginHostAddin* au = nullptr;
    FakeSet* auSet = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Instances instances;
    if (size == 0)
        return 0;
    // 0 is the VST path, 1 the Audio Unit path and 2 the stream form, which runs on the VST
    // instance. A single byte gives an empty chunk.
    const int path = data[0] % 3;
    // An exact-size copy: reading past it is a fault the address checks report.
    std::vector<unsigned char> chunk(data + 1, data + size);
    TonevaultPluginHostAddin& addin = path == 1 ? static_cast<TonevaultPluginHostAddin&>(*instances.au)
                                                : static_cast<TonevaultPluginHostAddin&>(*instances.vst);
    FakeSet& set = *(path == 1 ? instances.auSet : instances.vstSet);
    // The instances outlive the input, so a refused chunk is compared with the state just before
    // it, not with a fresh one. This copies the list pointers, so the check covers which entries
    // there are and their order, not what they hold.
    const std::vector<VTDataList*> entries = set.entries;
    const std::vector<unsigned char> settings = SavedForm(addin.GetSendObject());
    int taken = 0;
    switch (path) {
    case 0:
        // Each path reports success by its own value; the comparison turns it into 1 or 0.
        taken = instances.vst->Load(chunk.data(), static_cast<long>(chunk.size()), false) == 1;
        break;
    case 1:
        taken = instances.au->RestoreState(chunk.data(), static_cast<long>(chunk.size())) == 1;
        break;
    default: {
        Reader reader;
        reader.data = chunk.data();
        reader.size = chunk.size();
        MFXOPTAddin form;
        taken = form.VTLoad(addin.GetBasics(), &reader, addin, addin.GetSendObject()) == kStreamOk;
        break;
    }
    }
    if (!taken) {
        Check(set.entries == entries, "a refused chunk leaves the set");
        Check(SavedForm(addin.GetSendObject()) == settings, "a refused chunk leaves the settings");
    }
    // The same fallback as for the instrument folder. Only the top level is searched, after
    // accepted and refused chunks alike.
    const char* tmp = std::getenv("TMPDIR");
    for (const auto& item : std::filesystem::directory_iterator(tmp != nullptr ? tmp : "/tmp")) {
        const std::string name = item.path().filename().string();
        // rfind with position 0 can match only at the start, so this tests for a prefix; the
        // fuzzer's own state-fuzz folder does not match.
        Check(name.rfind("PluginTempFile", 0) != 0 && name.rfind("AUTempFile", 0) != 0 &&
                  name.rfind("MFXTempFile", 0) != 0,
              "no temporary file stays");
    }
    return 0;
}
