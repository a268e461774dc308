// The state chunk's layout and checks, and the set file's way through temporary files.
#include "plugins/common/StateChunk.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "core/VTBasics.h"
#include "core/disk/VTDataList.h"
#include "studio/ModuleArchive.h"

namespace statechunk {

namespace {

// Lays out, checks and builds the little-endian state chunk, and carries a set list to packed
// bytes and back through temporary files. Parse copies nothing: its Layout points into the
// caller's chunk, which must outlive it. PackSet yields bytes in the form Build puts in the DATA
// block, and UnpackSet needs the chunk's version because older versions hold the set file
// unpacked. Each fault value names the first step that failed, and the temporary files go with
// their TempFile objects on every return.
uint32_t Get32(const unsigned char* at)
{
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
           static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
}

uint16_t Get16(const unsigned char* at)
{
    return static_cast<uint16_t>(at[0] | at[1] << 8);
}

void Put32(std::vector<unsigned char>& out, uint32_t value)
{
    // Lowest byte first, whatever the machine's own order: 28 goes out as 1C 00 00 00, which Get32
    // reads back.
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<unsigned char>(value >> shift));
}

// Copies four characters and no terminator, so "MFX " needs its trailing space.
void PutTag(std::vector<unsigned char>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

bool ReadWhole(const std::string& path, std::vector<unsigned char>* bytes, bool* whole)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return false;
    const std::streamoff size = in.tellg();
    // tellg gives -1 on failure. The upper bound keeps the size within the chunk's 32-bit length
    // fields.
    if (size < 0 || size > static_cast<std::streamoff>(0xFFFFFFFFu))
        return false;
    bytes->resize(static_cast<size_t>(size));
    in.seekg(0);
    *whole = static_cast<bool>(
        in.read(reinterpret_cast<char*>(bytes->data()), static_cast<std::streamsize>(size)));
    // True means the file was opened and sized; a read that came up short shows only in *whole.
    return true;
}

bool WriteWhole(const std::string& path, const unsigned char* data, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // Closing flushes the buffer, so a disk that fills up at the last moment still shows in the
    // state tested next.
    out.close();
    return static_cast<bool>(out);
}

}  // namespace

uint64_t InflateCap(uint64_t packedSize)
{
    // 5,000 packed bytes may inflate to 5,000,000; from 1,073,742 on, the 1 GiB limit is the
    // smaller and applies.
    return std::min(kMaxInflated, packedSize * kInflateFactor);
}

Fault Parse(const unsigned char* chunk, size_t length, Layout* layout)
{
    *layout = Layout{};
    if (chunk == nullptr || length < 12 || std::memcmp(chunk, "KLZD", 4) != 0)
        return Fault::Magic;
    // At least 12 bytes are present here, so the length - 8 below cannot wrap, and subtracting
    // avoids a sum with an unchecked h.
    const uint32_t h = Get32(chunk + 4);
    // The header holds at least the version and sub-version.
    if (h < 4 || h > kMaxHeaderLength || length - 8 < h)
        return Fault::Magic;
    layout->headerLength = h;
    layout->version = Get16(chunk + 8);
    layout->subVersion = Get16(chunk + 10);
    // Any sub-version of version 1 passes, as does 2.0; 2.1 and 3.0 are refused. The layout
    // already holds the version then, so a caller can report it.
    if (layout->version > kVersion || (layout->version == kVersion && layout->subVersion != kSubVersion))
        return Fault::Version;
    // A tag, its length and that many bytes, all within the chunk: the bytes' place, or false.
    size_t at = 8 + static_cast<size_t>(h);
    // The offset never passes length, so length - at cannot wrap. An empty block passes. A block
    // that is too long leaves its size set but its pointer null, so the layout counts only when
    // Parse returns None.
    const auto block = [&](const char* tag, const unsigned char** bytes, uint32_t* size) {
        if (length - at < 8 || std::memcmp(chunk + at, tag, 4) != 0)
            return false;
        *size = Get32(chunk + at + 4);
        at += 8;
        if (length - at < *size)
            return false;
        *bytes = chunk + at;
        at += *size;
        return true;
    };
    if (!block("MFX ", &layout->setup, &layout->setupLength))
        return Fault::Setup;
    // The offset now stands right after the settings: with a header of 4 and 10 bytes of settings,
    // "MFX " is at 12 and "DATA" must be at 30. Bytes after this block are ignored.
    if (!block("DATA", &layout->data, &layout->dataLength))
        return Fault::SetData;
    return Fault::None;
}

std::vector<unsigned char> Build(const std::vector<unsigned char>& setup,
                                 const std::vector<unsigned char>& packedSet)
{
    std::vector<unsigned char> chunk;
    // 28 is the 12 bytes up to the sub-version plus a tag and a length, 8 bytes, for each of the
    // two blocks.
    chunk.reserve(28 + setup.size() + packedSet.size());
    PutTag(chunk, "KLZD");
    Put32(chunk, kHeaderLength);
    // One 32-bit write makes both 16-bit fields: the low half lands at offset 8 as the version,
    // the high half at 10 as the sub-version.
    Put32(chunk, static_cast<uint32_t>(kVersion) | static_cast<uint32_t>(kSubVersion) << 16);
    PutTag(chunk, "MFX ");
    Put32(chunk, static_cast<uint32_t>(setup.size()));
    chunk.insert(chunk.end(), setup.begin(), setup.end());
    PutTag(chunk, "DATA");
    Put32(chunk, static_cast<uint32_t>(packedSet.size()));
    chunk.insert(chunk.end(), packedSet.begin(), packedSet.end());
    return chunk;
}

// ---- Temporary files ----------------------------------------------------------------------------

TempFile::TempFile(const char* stem, const char* ending)
{
    const char* folder = std::getenv("TMPDIR");
    std::string path = std::string(folder != nullptr && folder[0] != 0 ? folder : "/tmp") + "/" +
                       stem + "XXXXXX" + ending;
    // mkstemps replaces the six X's in place and creates the file, so path holds the real name
    // afterwards. The length of the ending tells it where the X's stop.
    const int fd = mkstemps(path.data(), static_cast<int>(std::strlen(ending)));
    if (fd < 0)
        return;
    close(fd);
    // Set only on success: an empty path is what makes Made() false and keeps the destructor from
    // unlinking.
    m_path = path;
}

TempFile::~TempFile()
{
    if (!m_path.empty())
        unlink(m_path.c_str());
}

std::string TempFile::Folder() const { return m_path.substr(0, m_path.rfind('/')); }

std::string TempFile::Name() const { return m_path.substr(m_path.rfind('/') + 1); }

// ---- The set through files ----------------------------------------------------------------------

PackFault PackSet(VTBasics* basics, VTDataList* list, const char* stem,
                  std::vector<unsigned char>* packed, std::string* compressed)
{
    packed->clear();
    const TempFile set(stem, ".kls");
    const TempFile gzip(stem, ".kls.tmp");
    if (compressed != nullptr)
        *compressed = gzip.Path();
    if (!set.Made() || !gzip.Made() || basics == nullptr)
        return PackFault::NoTempFile;
    std::string folder = set.Folder();
    std::string name = set.Name();
    // Zero is failure here, while for KLFileCompress below zero is success.
    if (basics->DiskDataBaseWrite(1, folder.data(), name.data(), list, true) == 0)
        return PackFault::SetNotWritten;
    if (KLFileCompress(set.Path().c_str(), gzip.Path().c_str()) != 0)
        return PackFault::NotCompressed;
    bool whole = false;
    if (!ReadWhole(gzip.Path(), packed, &whole) || packed->empty()) {
        packed->clear();
        return PackFault::NotCompressed;
    }
    // A short read leaves the vector at full size with a tail of zeros, so it is emptied rather
    // than passed on.
    if (!whole) {
        packed->clear();
        return PackFault::ReadShort;
    }
    return PackFault::None;
}

UnpackFault UnpackSet(VTBasics* basics, int version, const unsigned char* data, size_t size,
                      const char* stem, VTDataList** list, std::string* file)
{
    *list = nullptr;
    const bool packed = version >= kVersion;
    // The chunk's bytes, and (from version 2 on) the set file they inflate to.
    const TempFile written(stem, packed ? ".kls.tmp" : ".kls");
    // Made for older versions too, but then neither used nor required by the check below.
    const TempFile inflated(stem, ".kls");
    const TempFile& set = packed ? inflated : written;
    // Filled before the first check, so a message can name the file even on failure; it is empty
    // if that file could not be made.
    if (file != nullptr)
        *file = set.Path();
    if (!written.Made() || (packed && !inflated.Made()) || basics == nullptr)
        return UnpackFault::NoTempFile;
    if (!WriteWhole(written.Path(), data, size))
        return UnpackFault::NotWritten;
    if (packed && KLFileUncompress(written.Path().c_str(), inflated.Path().c_str(), InflateCap(size)) != 0)
        return UnpackFault::NotInflated;
    std::string folder = set.Folder();
    std::string name = set.Name();
    if (basics->DiskDataBaseRead(1, folder.data(), name.data(), list) == 0) {
        *list = nullptr;
        return UnpackFault::NotRead;
    }
    return UnpackFault::None;
}

}  // namespace statechunk
