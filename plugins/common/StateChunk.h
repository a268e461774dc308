// The plug-in state chunk a host keeps with its song (little-endian): "KLZD", the header length
// h, version and sub-version; "MFX " with the length m of the send object's settings blocks;
// "DATA" with the length n of the set file compressed with gzip. Its layout and the checks a
// reader makes before anything changes, and the set file's way through temporary files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class VTBasics;
class VTDataList;

namespace statechunk {

constexpr uint32_t kHeaderLength = 4;
constexpr uint16_t kVersion = 2;
constexpr uint16_t kSubVersion = 0;
// The longest header a reader skips (the stream form's bound).
constexpr uint32_t kMaxHeaderLength = 504;
// A set file inflates to at most this many times its packed size, and never beyond 1 GiB.
constexpr uint64_t kInflateFactor = 1000;
constexpr uint64_t kMaxInflated = 1ull << 30;

uint64_t InflateCap(uint64_t packedSize);

// Why a chunk was refused, in the order the checks are made.
enum class Fault {
    None,
    Magic,    // no "KLZD", or a header length that does not fit
    Version,  // newer than version 2.0
    Setup,    // no "MFX " block where the header ends, or one longer than the chunk
    SetData,  // no "DATA" block after the settings, or one longer than the chunk
};

// Where the parts of a checked chunk lie; every length lies within the chunk.
struct Layout {
    uint32_t headerLength = 0;
    uint16_t version = 0;
    uint16_t subVersion = 0;
    const unsigned char* setup = nullptr;  // the send object's blocks
    uint32_t setupLength = 0;
    const unsigned char* data = nullptr;   // the set file (gzip from version 2 on)
    uint32_t dataLength = 0;
};

// Checks the whole chunk against its length before anything reads its parts.
Fault Parse(const unsigned char* chunk, size_t length, Layout* layout);

// A chunk of version 2.0 holding the settings blocks and the packed set file.
std::vector<unsigned char> Build(const std::vector<unsigned char>& setup,
                                 const std::vector<unsigned char>& packedSet);

// A file of its own in the temporary folder ($TMPDIR, else /tmp), made with mkstemps from a
// stem and an ending, and removed when the object goes.
class TempFile {
public:
    TempFile(const char* stem, const char* ending);
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    bool Made() const { return !m_path.empty(); }
    const std::string& Path() const { return m_path; }
    // The folder and the name apart, as the set file's writer and reader take them.
    std::string Folder() const;
    std::string Name() const;

private:
    std::string m_path;
};

// What keeps a set from becoming packed bytes.
enum class PackFault { None, NoTempFile, SetNotWritten, NotCompressed, ReadShort };

// Writes the list as a set file to a temporary file, compresses it into another and reads that
// back into *packed; both files go. stem names the files (its own on each path). *compressed
// receives the compressed file's path, for messages.
PackFault PackSet(VTBasics* basics, VTDataList* list, const char* stem,
                  std::vector<unsigned char>* packed, std::string* compressed);

// What keeps a chunk's set bytes from becoming a list.
enum class UnpackFault { None, NoTempFile, NotWritten, NotInflated, NotRead };

// Writes the set bytes to a temporary file and reads the set from it: from version 2 on it is
// inflated first, within InflateCap. *list receives the new list (owned by the caller) when
// read; *file names the file the set was read from (for messages). Every file goes.
UnpackFault UnpackSet(VTBasics* basics, int version, const unsigned char* data, size_t size,
                      const char* stem, VTDataList** list, std::string* file);

}  // namespace statechunk
