// The benchmarks of the plug-in files: the stand-alone's registry and settings go under a HOME
// of the benchmark's own, removed at exit, and no display is used (a host without one).
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace benchhome {

inline void UseOwnHome(const char* pattern)
{
    std::string folder = pattern;
    if (mkdtemp(folder.data()) == nullptr)
        std::abort();
    static std::string home;
    home = folder;
    std::atexit([] { std::filesystem::remove_all(home); });
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    unsetenv("DISPLAY");
}

}  // namespace benchhome
