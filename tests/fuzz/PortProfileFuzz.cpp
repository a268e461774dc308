// Fuzzes the port profile's reader: the bytes become the main INI, read through the profile
// cache; each side's map must name every device at most once and no more devices than the file
// has lines, whatever the counts and keys say.
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>

#include "TempHome.h"
#include "core/SmallServices.h"
#include "hostshim/Profile.h"
#include "midi/PortMap.h"
#include "midi/PortProfile.h"

namespace {

std::string g_file;  // the INI file each input is written to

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
        std::fprintf(stderr, "port profile fuzzer: %s\n", what);
        abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tvtest::SetUpTempHome("tvfuzz-profile");
    g_file = tvtest::TempHome() + "/tmp/VT.ini";
    std::atexit([] { tvtest::TearDownTempHome(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    WriteBytes(g_file, data, size);
    const int lines = IniLineCount(g_file.c_str());
    for (const char* section : {kPortInSection, kPortOutSection}) {
        PortMap map;
        bool hide = false;
        ReadPortSection(section, g_file.c_str(), map, &hide);
        Check(!map.m_openAll || map.m_names.empty(), "OpenAll came with names");
        Check(static_cast<int>(map.m_names.size()) <= std::max(lines, 0),
              "more names than the file has lines");
        const std::set<std::string> distinct(map.m_names.begin(), map.m_names.end());
        Check(distinct.size() == map.m_names.size(), "a name is listed twice");
        for (const std::string& name : map.m_names)
            Check(!name.empty() && map.GetPort(name.c_str()) == 1, "a listed name is not chosen");
    }
    // The next input is read from the disk again.
    FlushProfile(g_file.c_str());
    return 0;
}
