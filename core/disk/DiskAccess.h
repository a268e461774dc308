// The layer under the program's own files: opening with a file type, closing with the disk error
// report, the directory switch around each operation, and a few file-name helpers.
#pragma once

#include <cstddef>
#include <string>

#include "hostshim/Types.h"

struct BlockGroup;
struct DataFile;

// Disk error codes. 0 is success and 100 a file that a tag filter passed over; neither is
// reported. Texts in DiskErrorText.
enum DiskError : int {
    kDiskOk = 0,
    kDiskNotFound = 1,
    kDiskReadError = 2,  // also missing or damaged data
    kDiskNotSysEx = 3,
    kDiskNotBankOrPatch = 4,
    kDiskNoDirectory = 5,
    kDiskNoMemory = 6,
    kDiskWriteError = 7,
    kDiskCreateError = 8,
    kDiskCancelled = 9,
    kDiskNotDriver = 10,
    kDiskNotSetOrCollection = 12,
    kDiskInvalidData = 13,
    kDiskNotLibrary = 14,
    kDiskNotDesktop = 15,
    kDiskNotMidi = 16,
    kDiskUnknown = 17,
    kDiskFiltered = 100,
};

// File type indexes (GetMacFileTypeAndCreator) the readers and writers pass.
constexpr int kTypeDataFile = 0;    // "KLDA"
constexpr int kTypeCollection = 2;  // "KLDB"
constexpr int kTypeSet = 7;         // "KLST"
constexpr int kTypeLibrary = 8;     // "KLLB"

// A four-character id as the files store it big-endian: "FORM" is 'F' << 24 | ... | 'M'.
constexpr DWORD MakeId(const char* id)
{
    return static_cast<DWORD>(static_cast<BYTE>(id[0])) << 24 |
           static_cast<DWORD>(static_cast<BYTE>(id[1])) << 16 |
           static_cast<DWORD>(static_cast<BYTE>(id[2])) << 8 | static_cast<BYTE>(id[3]);
}

// When set, DiskAccessClose reports in the short "FILE ERROR" form. Main thread only.
extern bool DiskSuspendErrors;

// While one lives, DiskAccessClose shows no error: for a caller that walks many files and
// reports for itself. Main thread only.
class DiskQuietErrors {
public:
    DiskQuietErrors() { ++s_depth; }
    ~DiskQuietErrors() { --s_depth; }
    DiskQuietErrors(const DiskQuietErrors&) = delete;
    DiskQuietErrors& operator=(const DiskQuietErrors&) = delete;
    static bool Active() { return s_depth > 0; }

private:
    static int s_depth;
};

// The text of a code, ending in a line break: "unknown error" below 1, the code 17 text above 17
// and for 11, which has none of its own.
const char* DiskErrorText(int code);

// Creates the file for writing with the type code of typeIndex: 0, or 8 when it cannot be
// created. The bytes go to a new temporary file in the same folder, which replaces the named
// file only when DiskAccessClose is given code 0 (or DiskClose is called), so that a failed save
// leaves the old file as it was. A bare name lies in the current folder.
int DiskOpenWrite(const char* name, HANDLE* file, int typeIndex);
// Saves bytes as the whole of the named file, found as DiskOpenWrite finds it, through a
// temporary file and one rename: true once they are in place; on failure the old file stays as
// it was and nothing is reported.
bool DiskSaveWhole(const char* name, const void* data, size_t length, int typeIndex);
// Saves the current folder, changes to directory, then DiskOpenWrite.
int DiskWriteOpen(HANDLE* file, const char* directory, const char* name, int typeIndex);
// Opens for reading: 0, or 1. The last argument has no effect.
int DiskOpenRead(const char* name, HANDLE* file, void* unused = nullptr);
// As DiskOpenRead, for a reader that goes through the file once and calls DiskPassedBytes as it
// goes: a file too large to be read whole is then mapped, so that the pages passed stop counting.
int DiskOpenReadPassing(const char* name, HANDLE* file);
// Closes a file of this layer; a file opened by DiskOpenWrite is committed as a success.
void DiskClose(HANDLE file);
// Moves the position from the start (0), the current position (1) or the end (2); the new
// position, or -1 on failure.
long DiskSeek(HANDLE file, long offset, int origin);
// The file's size in bytes without moving its position (for a file opened by DiskOpenRead, its
// size when it was opened); -1 on failure.
long DiskFileLength(HANDLE file);
// The resolved POSIX path of the regular file that opening path would open (a bare name in the
// current folder, any letter case, links followed); empty when there is none.
std::string DiskResolvedPath(const char* path);
// With flag set saves the current folder and changes to directory (when not null); without it
// changes back to the saved folder. Always 0. The last argument has no effect.
int DiskDirectoryFix(const char* directory, int flag, const char* unused = nullptr);
// The saved folder, for a nested disk operation that must put the outer one back.
std::string DiskSavedDirectory();
void DiskSetSavedDirectory(const std::string& directory);
// 0 when count bytes were read (written), -1 otherwise.
int ReadTest(HANDLE file, void* buffer, DWORD count);
// A file opened by DiskOpenRead and held whole, read or mapped: its bytes, its size and its read
// position, which a reader taking bytes straight from them moves itself (0 to size), so that a
// chunk header costs no call.
struct DiskMappedRead {
    const BYTE* bytes = nullptr;
    long size = 0;
    long* position = nullptr;
    // A file read whole: the block group its bytes lie in, writable, where a part may be kept as
    // it lies (GroupHold) instead of being copied; null for a mapped file. Bytes before keptUpTo
    // were handed out so already and are copied when read again.
    BlockGroup* group = nullptr;
    long* keptUpTo = nullptr;
};
// False, and read untouched, for a file read through a buffer (one that cannot be held whole)
// and for any other file.
bool DiskMappedBytes(HANDLE file, DiskMappedRead* read);
// Reads `count` bytes at `at` from the file on disk, not from what the process holds of it (bytes
// read again that a part kept where they lie may have changed): 0 when all were read, else -1.
int DiskReadFileAt(HANDLE file, long at, void* out, DWORD count);
// A reader going through a mapped file from start to end calls this now and then: the pages it
// has passed stop counting in the process's memory (read again, they come back from the page
// cache), so that a large file is not held twice, mapped and in its parts. No effect on a file
// read whole.
void DiskPassedBytes(HANDLE file);
// The group the parts read from a file opened by DiskOpenRead are carved from: made by `make`
// at the first ask (null when it makes none; `kept` says parts may be kept where they lie in the
// file's bytes), ended when the file is closed, its blocks then living on with their data files.
// Null for other files.
BlockGroup* DiskPartGroup(HANDLE file, BlockGroup* (*make)(const BYTE* bytes, long size, bool kept));
int WriteTest(HANDLE file, const void* buffer, DWORD count);
// Closes the file (unless code says it was never opened), commits or discards a file being
// written, reports a nonzero code in a message box and, when a directory is given, makes the
// saved folder current again. A failed commit turns code 0 into 7. Codes above 17 become 17.
// Returns the final code, which is also stored in code.
int DiskAccessClose(HANDLE file, int& code, const char* directory, const char* name);

// The id of the last form or list opened, which the report of codes 10, 12, 14 and 15 names.
void DiskSetLastId(DWORD id);
DWORD DiskLastId();

// Appends name to path (256 characters) with a slash between, unless path is empty or ends in
// a slash, colon or backslash; nothing changes when the name is empty or the result would not
// fit.
void FileAppendPath(char* path, const char* name);
// A new data file of the MIDI-X pseudo-instrument holding the file's bytes, or null when the
// file is empty or cannot be read. The caller frees it with FreeDataFile.
DataFile* CreateMidiXFile(const char* directory, const char* name);
int DiskCheck(const char* path);  // always 0
// File types are not kept on this platform: 0 and 1, no effect.
int SetMacFileType(const char* path, int type);
int InstrFoldersFindAndSetMacFileType(const char* path, int type);
// The four-character type code of a type index and whether the file is one of the program's
// own. An index with bit 15 set gives "KLHP", not own; an unknown index that of index 0.
void GetMacFileTypeAndCreator(int index, DWORD* code, bool* ownFile);
