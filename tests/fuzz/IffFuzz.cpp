// Fuzzes the IFF data-file and library readers: the bytes are read as a single data file, as a
// member form and as a library. What reads must write, and after one more round of reading and
// writing it must come back byte for byte.
#include <cstdint>
#include <string>

#include "DiskFuzzSupport.h"
#include "core/DataFile.h"
#include "core/disk/IffDataFile.h"
#include "core/disk/VTDataList.h"

namespace {

std::string g_dir;

void FreeList(VTDataList* list)
{
    while (list) {
        VTDataList* next = list->m_pNext;
        FreeDataFile(list->m_pDataFile);
        delete list;
        list = next;
    }
}

// Reads name, writes it as copy, twice over; the second and third writes must agree.
void RoundTrip(VTBasics* basics, short asMember)
{
    DataFile* file = AllocDataFile();
    // A link is always written as a member form, which a single file cannot be.
    if (DiskRead(basics, asMember, "in.bin", g_dir.c_str(), "", file) &&
        (asMember || !file->m_linkFlag)) {
        std::string previous;
        for (int round = 0; round < 3; ++round) {
            diskfuzz::Check(DiskWrite(basics, asMember, g_dir.c_str(), "copy.bin", file, 0),
                            "a data file that was read cannot be written");
            std::string written = diskfuzz::ReadBytes(g_dir + "/copy.bin");
            diskfuzz::Check(round < 2 || written == previous,
                            "a data file read and written again changed");
            previous = written;
            FreeData(file);
            diskfuzz::Check(DiskRead(basics, asMember, "copy.bin", g_dir.c_str(), "", file),
                            "a data file that was written cannot be read");
        }
    }
    FreeDataFile(file);
}

void Library(VTBasics* basics)
{
    DataFile* shared = AllocDataFile();
    VTDataList* list = nullptr;
    // A shared form that is a link is written as a member form, which it cannot be read as.
    if (DiskLibraryRead(basics, 0, g_dir.c_str(), "in.bin", &list, shared) &&
        !shared->m_linkFlag) {
        diskfuzz::Check(DiskLibraryWrite(basics, 0, g_dir.c_str(), "lib.bin", list, shared),
                        "a library that was read cannot be written");
        FreeList(list);
        list = nullptr;
        FreeData(shared);
        diskfuzz::Check(DiskLibraryRead(basics, 0, g_dir.c_str(), "lib.bin", &list, shared),
                        "a library that was written cannot be read");
    }
    FreeList(list);
    FreeDataFile(shared);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_dir = diskfuzz::SetUp("iff");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    diskfuzz::WriteBytes(g_dir + "/in.bin", data, size);
    VTBasics* basics = diskfuzz::Basics();
    RoundTrip(basics, 0);
    RoundTrip(basics, 1);
    Library(basics);
    return 0;
}
