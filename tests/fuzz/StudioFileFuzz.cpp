// Fuzzes the studio-file reader: the bytes are decoded on their own, then loaded into a studio
// as its file. Decoding and encoding again must settle after one round, and a loaded studio
// saved, loaded and saved again must write the same file. The fuzzer's current folder holds a
// driver file, so records naming the folder "." load a driver.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "DiskFuzzSupport.h"
#include "core/VTDrvList.h"
#include "hostshim/Files.h"
#include "studio/StudioFile.h"
#include "studio/VTStudioDoc.h"

namespace {

std::string g_dir;

void DecodeRound(const uint8_t* data, size_t size)
{
    const studiofile::Image image = studiofile::Decode(data, size);
    for (const studiofile::Record& record : image.records) {
        VTDrvList node;
        studiofile::DecodeRecord(record, node);
        const studiofile::Record once = studiofile::EncodeRecord(node);
        VTDrvList again;
        studiofile::DecodeRecord(once, again);
        diskfuzz::Check(studiofile::EncodeRecord(again) == once,
                        "a record decoded and encoded again changed");
    }
}

std::string SaveStudio(VTStudioDoc& doc)
{
    diskfuzz::Check(doc.DrvSaveSetup(0) == 1, "a loaded studio cannot be saved");
    return diskfuzz::ReadBytes(std::string(VTBasics::DataPath) + "/VT12.KL9");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_dir = diskfuzz::SetUp("studiofile");
    // The first services object empties the process-wide paths: it comes before they are set.
    diskfuzz::Basics();
    std::snprintf(VTBasics::DataPath, sizeof VTBasics::DataPath, "%s/data/Tonevault",
                  diskfuzz::Home().c_str());
    const std::string instruments = diskfuzz::Home() + "/instruments";
    std::filesystem::create_directories(instruments);
    std::snprintf(VTBasics::InstrumentPath, sizeof VTBasics::InstrumentPath, "%s",
                  instruments.c_str());
    std::filesystem::copy_file(std::string(TV_FIXTURE_DIR) + "/studio/modules/Tone/patch.syn9",
                               g_dir + "/patch.syn9");
    // "." in a record is the process's folder and the layer's alike.
    std::filesystem::current_path(g_dir);
    SetCurrentDirectory(g_dir.c_str());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DecodeRound(data, size);
    diskfuzz::WriteBytes(g_dir + "/in.KL9", data, size);
    VTStudioDoc first;
    first.m_services = diskfuzz::Basics();
    first.DrvLoadSetup(0, g_dir.c_str(), "in.KL9");
    const std::string saved = SaveStudio(first);
    VTStudioDoc second;
    second.m_services = diskfuzz::Basics();
    second.DrvLoadSetup(0, VTBasics::DataPath, "VT12.KL9");
    diskfuzz::Check(SaveStudio(second) == saved, "a studio saved and loaded again changed");
    return 0;
}
