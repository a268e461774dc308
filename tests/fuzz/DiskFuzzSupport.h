// Shared by the disk-file fuzzers: a private HOME, XDG folders and TMPDIR, message boxes
// answered silently, and a services object whose data folder lies in the private folder.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/VTBasics.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Threads.h"

namespace diskfuzz {

inline std::string& Home()
{
    static std::string home;
    return home;
}

inline void RemoveHome()
{
    std::error_code error;
    std::filesystem::remove_all(Home(), error);
}

inline int Silent(const HsAlert&, void*) { return 0; }

// Called once from LLVMFuzzerInitialize; the folder the inputs are written to.
inline std::string SetUp(const char* tag)
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != 0 ? base : "/tmp") +
                          "/tvfuzz-" + tag + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        abort();
    Home() = pattern;
    for (const char* sub : {"/config", "/data", "/cache", "/tmp", "/work", "/data/Tonevault"})
        std::filesystem::create_directories(Home() + sub);
    setenv("HOME", Home().c_str(), 1);
    setenv("XDG_CONFIG_HOME", (Home() + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (Home() + "/data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (Home() + "/cache").c_str(), 1);
    setenv("TMPDIR", (Home() + "/tmp").c_str(), 1);
    std::atexit(RemoveHome);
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
