// Fuzzes the bank list of an instrument module's INI: the bytes become the module's INI file,
// whose banks, key names, controllers and NRPNs are read into a bank-select name list.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "TempHome.h"
#include "collection/exchange/BankSelectNames.h"
#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "hostshim/Profile.h"

namespace {

std::string g_instruments;

class Basics : public VTBasics {
public:
    int MainGetInstrPath(char* buffer, int size) override
    {
        std::snprintf(buffer, size_t(size), "%s", g_instruments.c_str());
        return 1;
    }
    void MonitorMsg(const char*) override {}
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tvtest::SetUpTempHome("tvfuzz-inibanks");
    g_instruments = tvtest::MakeTempDir("instruments");
    std::filesystem::create_directories(g_instruments + "/Def");
    std::atexit([] { tvtest::TearDownTempHome(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = g_instruments + "/Def/Demo.ini";
    tvtest::WriteFileBytes(path, std::string(reinterpret_cast<const char*>(data), size));
    // The profile cache must see each input's file afresh.
    FlushProfile(path.c_str());
    Basics basics;
    DataFile* file = AllocDataFile();
    Synth synth{};
    SetDefn(&synth, "Def");
    AllocChunk(&file->m_pShdr, &file->m_shdrLen, sizeof synth, &synth);
    DFXtra xtra{};
    std::snprintf(xtra.m_instrumentName, sizeof xtra.m_instrumentName, "Demo");
    AllocChunk(&file->m_pXtra, &file->m_xtraLen, sizeof xtra, &xtra);
    {
        BankSelectNames list(&basics);
        list.AddInstrumentIniBanks(nullptr, file);
        list.Sort();
    }
    FreeDataFile(file);
    return 0;
}
