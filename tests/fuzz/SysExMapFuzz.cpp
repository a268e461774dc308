// Fuzzes the SysEx descriptor readers: the bytes become a descriptor INI and a binary map. What
// the INI gives must save and load back as the same map; every descriptor read is then offered
// a message taken from the input.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/DataFile.h"
#include "core/SysExMap.h"
#include "core/VTBasics.h"
#include "core/VTDrvList.h"
#include "hostshim/Profile.h"
#include "TempHome.h"

namespace {

constexpr int kId = 4242;

std::string g_home;         // the private HOME of this process, removed at exit
std::string g_instruments;  // the instrument folder
std::string g_ini;          // the descriptor INI each input is written to
std::string g_map;          // the binary map each input is written to
VTBasics* g_basics = nullptr;
DataFile* g_template = nullptr;
VTDrvList g_driver;


void WriteBytes(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr)
        abort();
    if (size > 0 && std::fwrite(data, 1, size, out) != size)
        abort();
    std::fclose(out);
}

void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "SysEx map fuzzer: %s\n", what);
        abort();
    }
}

// Offers a message made of the input to every descriptor, copying into a small data file.
void Offer(BufferDescriptor& map, const uint8_t* data, size_t size)
{
    const unsigned length = static_cast<unsigned>(std::min<size_t>(size, 300));
    DataFile* file = AllocDataFile();
    Synth synth{};
    synth.m_instrumentId = kId;
    AllocChunk(&file->m_pShdr, &file->m_shdrLen, sizeof(Synth), &synth);
    AllocChunk(&file->m_pBody, &file->m_bodyLen, 64);
    AllocChunk(&file->m_pBdef, &file->m_bdefLen, 2);
    for (int i = 0; i < map.GetCount(); ++i) {
        SysXDescriptor* d = map.GetAt(i);
        if (d->Validate(file, data, static_cast<int>(length)) || (i & 1) == 0)
            d->Copy(file, data, length);
    }
    FreeDataFile(file);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // A private HOME, XDG folders and TMPDIR, so that nothing is written outside them.
    tvtest::SetUpTempHome("tvfuzz-sysexmap");
    g_home = tvtest::TempHome();
    // Registered before the profile manager exists, so it runs after the manager's last write.
    std::atexit([] { tvtest::TearDownTempHome(); });

    g_instruments = g_home + "/data/Instruments";
    std::filesystem::create_directories(g_instruments + "/Module");
    std::filesystem::create_directories(g_instruments + "/SysX Descriptors");
    const char module[] = "[Instrument]\r\nDir=Module\r\n";
    WriteBytes(g_instruments + "/Module.ini", reinterpret_cast<const uint8_t*>(module),
               sizeof module - 1);
    g_ini = g_instruments + "/SysX Descriptors/ID4242.ini";
    g_map = g_instruments + "/Module/SysXMap.ID4242.bin";

    g_basics = new VTBasics;
    g_basics->SetInstrumentPath(g_instruments.data());
    g_template = AllocDataFile();
    Synth synth{};
    synth.m_instrumentId = kId;
    AllocChunk(&g_template->m_pShdr, &g_template->m_shdrLen, sizeof(Synth), &synth);
    g_driver.m_iniFile = "Module.ini";
    g_driver.m_pDataFile = g_template;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The input as a descriptor INI: what loads saves and loads back unchanged.
    WriteBytes(g_ini, data, size);
    FlushProfile(g_ini.c_str());
    BufferDescriptor fromIni;
    if (fromIni.LoadIni(g_basics, "fuzz", kId)) {
        Check(fromIni.SaveBin(g_basics, &g_driver), "a loaded INI map does not save");
        BufferDescriptor reloaded;
        Check(reloaded.LoadBin(g_basics, &g_driver), "a saved map does not load");
        Check(reloaded.GetCount() == fromIni.GetCount(), "a saved map lost descriptors");
        Check(reloaded.WriteMap() == fromIni.WriteMap(), "a saved map reads back changed");
        Offer(fromIni, data, size);
    }

    // The input as a binary map, from the file and from memory alike.
    WriteBytes(g_map, data, size);
    BufferDescriptor fromFile;
    const bool loaded = fromFile.LoadBin(g_basics, &g_driver);
    BufferDescriptor fromMemory;
    Check(fromMemory.ReadMap(data, size) == loaded, "a map reads differently from memory");
    Check(fromMemory.GetCount() == fromFile.GetCount(), "a map reads differently from memory");
    Offer(fromFile, data, size);
    return 0;
}
