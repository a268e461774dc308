// Shared by the disk-file fuzzers: a private HOME, XDG folders and TMPDIR, message boxes
// answered silently, and a services object whose data folder lies in the private folder.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "TempHome.h"
#include "core/VTBasics.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Threads.h"

namespace diskfuzz {

inline const std::string& Home() { return tvtest::TempHome(); }

inline int Silent(const HsAlert&, void*) { return 0; }

// Called once from LLVMFuzzerInitialize; the folder the inputs are written to.
inline std::string SetUp(const char* tag)
{
    tvtest::SetUpTempHome((std::string("tvfuzz-") + tag).c_str());
    for (const char* sub : {"/work", "/data/Tonevault"})
        std::filesystem::create_directories(Home() + sub);
    std::atexit([] { tvtest::TearDownTempHome(); });
    SetMainThread();
    HsSetAlertHook(&Silent, nullptr);
    VTBasics::Environment = 0;
    VTBasics::ProgramType = 0;
    std::snprintf(VTBasics::DataPath, sizeof VTBasics::DataPath, "%s/data/Tonevault",
                  Home().c_str());
    return Home() + "/work";
}

// One services object for the whole run, its main INI in the private folder.
inline VTBasics* Basics()
{
    static VTBasics* basics = [] {
        auto* b = new VTBasics(nullptr);
        b->SetVTIni((Home() + "/config/VT.ini").c_str());
        return b;
    }();
    return basics;
}

inline void WriteBytes(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr)
        abort();
    if (size > 0 && std::fwrite(data, 1, size, out) != size)
        abort();
    std::fclose(out);
}

inline std::string ReadBytes(const std::string& path)
{
    std::string bytes;
    if (FILE* in = std::fopen(path.c_str(), "rb")) {
        char chunk[65536];
        size_t got;
        while ((got = std::fread(chunk, 1, sizeof chunk, in)) > 0)
            bytes.append(chunk, got);
        std::fclose(in);
    }
    return bytes;
}

inline void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "disk fuzzer: %s\n", what);
        abort();
    }
}

}  // namespace diskfuzz
