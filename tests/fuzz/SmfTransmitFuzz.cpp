// Fuzzes the standard MIDI file sender: the bytes become a file that is loaded and walked; every
// message handed to the port must be a whole SysEx message read from the file, each followed
// by its pause.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "TempHome.h"
#include "core/VTBasics.h"
#include "hostshim/Files.h"
#include "shell/VTSMFFile.h"

namespace {

std::string g_path;

class CountingBasics : public VTBasics {
public:
    int SendDataPort(unsigned char* data, unsigned int length, unsigned char) override
    {
        if (length < 1 || data[0] != 0xF0 || length > m_fileSize)
            abort();
        ++sends;
        return static_cast<int>(length);
    }
    void CreateDelayEvent(int, unsigned int milliseconds) override
    {
        if (milliseconds != VTSMFFile::kPauseMs)
            abort();
        ++delays;
    }
    unsigned m_fileSize = 0;
    int sends = 0;
    int delays = 0;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tvtest::SetUpTempHome("fuzz-smf");
    atexit(tvtest::TearDownTempHome);
    g_path = tvtest::MakeTempDir("smf") + "/input.mid";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FILE* out = std::fopen(g_path.c_str(), "wb");
    if (out == nullptr)
        abort();
    if (size > 0 && std::fwrite(data, 1, size, out) != size)
        abort();
    std::fclose(out);
    static CountingBasics* basics = new CountingBasics;
    basics->m_fileSize = static_cast<unsigned>(size);
    basics->sends = basics->delays = 0;
    VTSMFFile reader(CreateFile(g_path.c_str(), 0, 0, nullptr, 0, 0, nullptr), 0, basics);
    const int loaded = reader.LoadSMFFile();
    if (loaded != 0 && loaded != 2 && loaded != 3)
        abort();
    reader.ProcessSysXData(nullptr);
    if (basics->sends != basics->delays)
        abort();
    return 0;
}
