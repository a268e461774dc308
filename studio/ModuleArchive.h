// Module archives (".klz"): the magic "KLZ ", a 32-bit count, then per file a one-byte name
// length, the name (folders joined by backslashes), a 32-bit data length and the data as one
// gzip stream; all numbers little-endian. Reading them, unpacking them safely into the
// instrument folder, and the program's whole-file gzip functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class VTBasics;
class VTStudioDoc;

namespace klz {

// Bounds on what one archive may hold.
constexpr uint32_t kMaxEntries = 10000;
constexpr uint32_t kMaxEntryData = 256u << 20;       // one packed file
constexpr uint64_t kMaxUnpackedFile = 256ull << 20;  // one unpacked file
constexpr uint64_t kMaxUnpacked = 1ull << 30;        // the whole archive unpacked
constexpr uint64_t kMaxArchive = 1ull << 30;

struct Entry {
    std::string name;                // as stored
    std::vector<std::string> parts;  // the name's folders and file name
    size_t offset = 0;               // of the gzip data in the archive
    uint32_t size = 0;
};

// The name's parts when it is a safe relative path: not empty, not absolute, no colon, no "."
// or ".." part, no empty part, no control character; folders are separated by backslashes (or
// slashes). False otherwise.
bool SplitEntryName(std::string_view name, std::vector<std::string>* parts);

// Reads the directory of an archive held in memory. False with the reason in *error: for a wrong
// magic "Invalid File Header on read"; for a short archive, an unsafe name, a repeated name or
// too many entries a text naming it.
bool ReadDirectory(const unsigned char* data, size_t size, std::vector<Entry>* entries,
                   std::string* error);

// Inflates one entry's gzip data (one or more members) into *out, at most cap bytes. False with
// the reason for data that is not whole gzip, or that unpacks to more than cap.
bool InflateEntry(const unsigned char* data, size_t size, uint64_t cap, std::string* out,
                  std::string* error);

enum class InstallResult { Installed, NotOpened, BadMagic, Refused };

// Unpacks the archive at the POSIX path into the instrument folder (a POSIX path): every file
// is unpacked into a staging folder inside it first, and moved into place only when every entry
// unpacked whole; a target reached through a link or lying outside the folder is refused. When
// not installed, *error holds the reason and the instrument folder is as it was.
InstallResult InstallArchive(const std::string& archive, const std::string& instrumentFolder,
                             std::string* error);

// Whether a module name may become a file name and an INI value: letters, digits, blank, "-",
// "_" and ".", not starting with "." and at most 200 characters.
bool PlainModuleName(std::string_view name);

}  // namespace klz

// Unpacks the archive (a program-style path) into the services object's instrument folder; 1
// when installed, 0 when not (the user told why).
int DecompressFile(VTBasics* basics, const char* archive);

// Installs one archive (a program-style path) and adds its instrument, named after the archive
// without its four-character ending, to the studio doc; saves the studio. 1 when added; nothing in
// the single-instrument editor.
int InstallModuleArchive(VTStudioDoc& doc, VTBasics* basics, const char* archive);

// Whole-file gzip: 0 done, 1 source not opened, 2 target not created, 3 the copy failed, 4 the
// file unpacks to more than cap bytes (the target is removed after 3 and 4). Both paths in POSIX
// form.
constexpr int kGzipTooLarge = 4;
int KLFileCompress(const char* source, const char* target);
int KLFileUncompress(const char* source, const char* target, uint64_t cap = UINT64_MAX);
// The same over program-style paths, with the same results; PluginUncompressFile afterwards
// turns the caller's target text into its POSIX form.
int PluginCompressFile(const char* source, const char* target);
int PluginUncompressFile(const char* source, char* target, uint64_t cap = UINT64_MAX);
