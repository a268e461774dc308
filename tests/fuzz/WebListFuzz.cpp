// Fuzzes the supported-instrument list: the input up to its first zero byte is the page
// template, the rest a module INI (written twice, as two modules). The list must be written or
// refused without a fault.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "DiskFuzzSupport.h"
#include "hostshim/Profile.h"
#include "studio/StudioWindow.h"

namespace {

std::string g_folder;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_folder = diskfuzz::SetUp("web_list");
    std::filesystem::create_directories(g_folder + "/Instruments");
    std::snprintf(VTBasics::InstrumentPath, sizeof VTBasics::InstrumentPath, "%s/Instruments", g_folder.c_str());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto* end = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    const size_t templateSize = end != nullptr ? static_cast<size_t>(end - data) : size;
    const std::string templ = g_folder + "/template.html";
    const std::string page = g_folder + "/page.html";
    diskfuzz::WriteBytes(templ, data, templateSize);
    const uint8_t* ini = end != nullptr ? end + 1 : data + size;
    const size_t iniSize = static_cast<size_t>(data + size - ini);
    for (const char* name : {"/Instruments/a.ini", "/Instruments/b.ini"}) {
        diskfuzz::WriteBytes(g_folder + name, ini, iniSize);
        FlushProfile((g_folder + name).c_str());  // the next read sees these bytes
    }
    WebGeneratorDlg dialog(diskfuzz::Basics(), nullptr, nullptr);
    std::snprintf(dialog.paths[0], sizeof dialog.paths[0], "%s", templ.c_str());
    std::snprintf(dialog.paths[1], sizeof dialog.paths[1], "%s", page.c_str());
    dialog.WriteInstrumentList(0);
    return 0;
}
