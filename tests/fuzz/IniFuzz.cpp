// Fuzzes the INI engine: the bytes become an INI file, which is read through the profile cache,
// looked up, changed and written back. Written files must read back as they were written.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "hostshim/Profile.h"
#include "TempHome.h"

namespace {

std::string g_home;  // the private HOME of this process, removed at exit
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

std::string ReadBytes(const std::string& path)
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

// A name for lookups taken from the input: the text of the first line that begins with "["
// up to its "]", and the text of the line after it up to its "=". Carriage returns and zero
// bytes, which the engine drops when reading, are left out, so that what is written reads back
// as it was.
void NamesFrom(const std::string& text, std::string* section, std::string* key)
{
    auto clean = [](std::string name) {
        std::string out;
        for (char c : name) {
            if (c != '\r' && c != '\0')
                out += c;
        }
        return out;
    };
    size_t start = text.rfind('[', 0) == 0 ? 0 : text.find("\n[");
    if (start == std::string::npos)
        return;
    if (text[start] == '\n')
        ++start;
    const size_t close = text.find_first_of("]\n", start);
    if (close == std::string::npos || text[close] != ']')
        return;
    *section = clean(text.substr(start + 1, close - start - 1));
    const size_t next = text.find('\n', close);
    if (next == std::string::npos)
        return;
    const size_t equals = text.find_first_of("=\n", next + 1);
    if (equals != std::string::npos && text[equals] == '=')
        *key = clean(text.substr(next + 1, equals - next - 1));
}

void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "INI fuzzer: %s\n", what);
        abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // A private HOME, XDG folders and TMPDIR, so that nothing is written outside them.
    tvtest::SetUpTempHome("tvfuzz-ini");
    g_home = tvtest::TempHome();
    g_file = g_home + "/tmp/fuzz.ini";
    // Registered before the profile manager exists, so it runs after the manager's last write.
    std::atexit([] { tvtest::TearDownTempHome(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    WriteBytes(g_file, data, size);
    const char* file = g_file.c_str();
    const std::string text(reinterpret_cast<const char*>(data), size);

    std::string section = "Preferences", key = "PortCount";
    NamesFrom(text, &section, &key);

    char out[300];
    GetPrivateProfileString(section.c_str(), key.c_str(), "default", out, sizeof out, file);
    GetPrivateProfileString(section.c_str(), key.c_str(), "default", out, 4, file);
    GetPrivateProfileInt(section.c_str(), key.c_str(), -1, file);
    GetPrivateProfileString("Midi In Ports", "Port0", "", out, sizeof out, file);
    GetPrivateProfileInt("Midi In Ports", "PortCount", 0, file);
    GetProfileVerifyKey(section.c_str(), file);
    const int subKeys = GetProfileSubClassCount(section.c_str(), file);
    DWORD length = sizeof out;
    GetProfileEnumKey(section.c_str(), subKeys > 0 ? subKeys - 1 : 0, out, &length, file);

    // Changes chosen by the first byte: add, remove, or clear the section found in the input.
    switch (size > 0 ? data[0] % 4 : 0) {
    case 0:
        WritePrivateProfileString(section.c_str(), key.c_str(), "v", file);
        break;
    case 1:
        WritePrivateProfileString(section.c_str(), key.c_str(), nullptr, file);
        break;
    case 2:
        WritePrivateProfileString(section.c_str(), nullptr, nullptr, file);
        break;
    default:
        WritePrivateProfileString(section.c_str(), "New", "entry", file);
        break;
    }
    WritePrivateProfileString("Fuzz", "Key", "Value", file);
    Check(GetPrivateProfileString("Fuzz", "Key", "", out, sizeof out, file) == 5 &&
              std::strcmp(out, "Value") == 0,
          "a written value does not read back from the cache");
    FlushProfile(file);
    const std::string written = ReadBytes(g_file);

    // Read back from the disk: the value is there, and writing the same lines again gives the
    // same bytes.
    Check(GetPrivateProfileString("Fuzz", "Key", "", out, sizeof out, file) == 5 &&
              std::strcmp(out, "Value") == 0,
          "a written value does not read back from the file");
    WritePrivateProfileString("Fuzz", "Key", "Value", file);
    FlushProfile(file);
    Check(ReadBytes(g_file) == written, "a file read and written again changed");
    return 0;
}
