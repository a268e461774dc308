// Temporary HOME for tests, so that nothing is written outside it.
#include "TempHome.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace tvtest {

namespace {
// Root shared by the functions below: set by SetUpTempHome, cleared by TearDownTempHome. While it
// is empty, MakeTempDir builds its paths directly under /tmp.
std::string g_home;
int g_counter = 0;
}  // namespace

void SetUpTempHome(const char* tag)
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + tag + "-XXXXXX";
    // mkdtemp replaces the X's in place, so pattern holds the real directory name afterwards.
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create a temporary HOME");
    g_home = pattern;
    for (const char* sub : {"/config", "/data", "/cache", "/tmp"})
        std::filesystem::create_directories(g_home + sub);
    setenv("HOME", g_home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (g_home + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (g_home + "/data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (g_home + "/cache").c_str(), 1);
    setenv("TMPDIR", (g_home + "/tmp").c_str(), 1);
}

void TearDownTempHome()
{
    if (g_home.empty())
        return;
    // With an error code, a failed removal is ignored instead of throwing during teardown.
    std::error_code ec;
    std::filesystem::remove_all(g_home, ec);
    g_home.clear();
}

const std::string& TempHome() { return g_home; }

std::string MakeTempDir(const char* tag)
{
    // The counter separates calls within a process; the pid separates forked children, which
    // inherit the same counter and home. A first call with "child" in process 4321 gives
    // "child1-4321".
    std::string dir = g_home + "/tmp/" + tag + std::to_string(++g_counter) + "-" +
                      std::to_string(getpid());
    std::filesystem::create_directories(dir);
    return dir;
}

std::string ReadFileBytes(const std::string& path)
{
    // A file that cannot be opened reads as an empty string, just like an empty file.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteFileBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

}  // namespace tvtest
