// Raw bytes of a bank's patches in the device's byte format: seven data bytes packed into eight,
// the first byte of each group holding the top bits. Every access stays inside the patch's slot
// and the data file's body; what lies outside reads as 0 and is not written.
#pragma once

#include <cstddef>
#include <cstdint>

struct DataFile;

namespace nautilus {

// The packed data of one patch: from the bank's header offset + patch × slot size + the
// first-patch offset to the end of the slot (or of the body, when that comes first). Empty for
// data not in the device's storage format (17, core/codec/NautilusLayout.h).
struct PatchSpan {
    unsigned char* data = nullptr;
    size_t length = 0;
};
PatchSpan PatchData(const DataFile* file, int patch);

// Raw bytes [from, from + n) of packed data into out; bytes outside the data read as 0.
void ReadRaw(const PatchSpan& span, size_t from, unsigned char* out, size_t n);
// Raw bytes [0, n) of in into packed data; the top bits of raw bytes beyond n are kept.
void WriteRaw(const PatchSpan& span, const unsigned char* in, size_t n);

// The 20-byte SHA-1 hash of banks as the device computes it: for each file in turn, for each
// of its patches, rawLength raw bytes from the patch's data, or with songExtract the song's two
// parts (raw bytes 0 to 5,639, then 5,264 raw bytes from packed position 6,464). False, the hash
// all zeros, when the digest could not be made.
bool CalculateHash(const DataFile* const* files, int fileCount, size_t rawLength, bool songExtract,
                   unsigned char hash[20]);

}  // namespace nautilus
