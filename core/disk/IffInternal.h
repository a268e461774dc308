// Shared by the data-file, library and collection code: big-endian helpers, nested disk calls,
// and the files links were loaded from, the only ones a changed link is written back to.
#pragma once

#include <string>

#include "core/VTBasics.h"
#include "core/disk/DiskAccess.h"

class VTDataList;
struct DataFile;

// Set only while the library writer writes its shared form, which is then a "PROP".
void SetSharedFormWriting(bool on);

// The id of a list chunk.
constexpr DWORD kList = MakeId("LIST");

inline DWORD GetBE32(const BYTE* p)
{
    return DWORD{p[0]} << 24 | DWORD{p[1]} << 16 | DWORD{p[2]} << 8 | p[3];
}

inline void PutBE32(BYTE* p, DWORD v)
{
    p[0] = static_cast<BYTE>(v >> 24);
    p[1] = static_cast<BYTE>(v >> 16);
    p[2] = static_cast<BYTE>(v >> 8);
    p[3] = static_cast<BYTE>(v);
}

// 0 when four bytes were read, as a big-endian value.
inline int ReadBE32(HANDLE file, DWORD* value)
{
    BYTE b[4];
    if (ReadTest(file, b, 4) != 0)
        return -1;
    *value = GetBE32(b);
    return 0;
}

inline int WriteBE32(HANDLE file, DWORD value)
{
    BYTE b[4];
    PutBE32(b, value);
    return WriteTest(file, b, 4);
}

// A disk operation called while another has its file open: the services object's open file and
// the saved folder are put back when it ends.
class NestedDiskCall {
public:
    explicit NestedDiskCall(VTBasics* basics)
        : m_basics(basics), m_file(basics ? basics->m_diskFile : nullptr),
          m_savedDirectory(DiskSavedDirectory())
    {
    }
    ~NestedDiskCall()
    {
        if (m_basics)
            m_basics->m_diskFile = m_file;
        DiskSetSavedDirectory(m_savedDirectory);
    }
    NestedDiskCall(const NestedDiskCall&) = delete;
    NestedDiskCall& operator=(const NestedDiskCall&) = delete;

private:
    VTBasics* m_basics;
    HANDLE m_file;
    std::string m_savedDirectory;
};

// Remembers that a linked entry was loaded from directory/name.
void RememberLinkSource(const char* directory, const char* name);
// Writes a changed link entry back to its file when that file is one a link was loaded from and
// it still exists; otherwise says so in a message box. With a library's shared data file a link
// to patch k of a bank file stores the entry, a patch of the shared format, as that patch of the
// bank; without one the entry is the whole file. The entry's changed flag is cleared when the
// file was written.
bool SaveChangedLink(VTBasics* basics, VTDataList* entry, const DataFile* shared);

// Removes entry (which follows previous, or heads *list when previous is null) from the list,
// freeing it and its data file.
void RemoveEntry(VTDataList** list, VTDataList* previous, VTDataList* entry);
// Frees every entry of a list and its data file.
void FreeListAndFiles(VTDataList* list);
