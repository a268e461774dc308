// The single-instrument editor's instrument, read and written in one place.
#include "studio/SingleInstrument.h"

#include "core/Paths.h"
#include "core/VTBasics.h"
#include "hostshim/Profile.h"
#include "studio/StudioSupport.h"

namespace {

// Reads and writes which module the single-instrument editor uses, looking in the main INI first
// and in the shipped preferences second, and copies the result into VTBasics::InstrumentStr. A
// write ends with a read, so that copy follows the file and not the argument.
constexpr const char* kKey = "Instrument";

}  // namespace

CString GetSingleInstrument(VTBasics* services)
{
    if (services == nullptr)
        return CString();
    char value[studio::kPathLength] = {};
    GetPrivateProfileString(kProductName, kKey, "", value, sizeof value,
                            services->GetVTIni(nullptr));
    if (value[0] == 0) {
        char shipped[studio::kPathLength];
        services->MainGetPreferencesIni(shipped, sizeof shipped);
        GetPrivateProfileString(kProductName, kKey, "", value, sizeof value, shipped);
    }
    studio::CopyText(VTBasics::InstrumentStr, value);
    return CString(value);
}

void SetSingleInstrument(VTBasics* services, const char* name)
{
    if (services == nullptr)
        return;
    const char* ini = services->GetVTIni(nullptr);
    const bool empty = name == nullptr || name[0] == 0;
    // A null value deletes the key, so the read below finds nothing and takes the shipped name.
    WritePrivateProfileString(kProductName, kKey, empty ? nullptr : name, ini);
    FlushProfile(ini);
    GetSingleInstrument(services);
}
