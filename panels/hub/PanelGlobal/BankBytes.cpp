/*
 * Finds a patch inside a bank's body, converts between its packed form and raw bytes, and hashes
 * whole banks. PatchData yields a span that borrows the file's memory, so the span must not
 * outlive the body. ReadRaw and WriteRaw work on such spans, taking whole groups at a time and
 * leaving the odd bytes to a slower path. CalculateHash joins the pieces: it takes a span for each
 * patch, unpacks it into one reused buffer and feeds that to the digest. An empty span is valid
 * input throughout and reads as zeros.
 */
#include "panels/hub/PanelGlobal/BankBytes.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "core/DataFile.h"
#include "core/codec/NautilusLayout.h"

namespace nautilus {

PatchSpan PatchData(const DataFile* file, int patch)
{
    const Synth* s = file ? file->m_pShdr : nullptr;
    // Only data in the device's layout: any other is never read or written as if it were.
    if (!s || !file->m_pBody || s->m_storageFormat != layout::kStorageFormat || patch < 0 ||
        static_cast<uint64_t>(patch) >= s->m_patchCount)
        return {};
    // The cast makes the product 64 bits wide, so a large patch number times the stride does not
    // wrap. Negative numbers were turned away before it.
    const uint64_t slot = s->m_headerSize + static_cast<uint64_t>(patch) * s->m_patchStride;
    const uint64_t start = slot + s->m_paramOffset;
    const uint64_t end = std::min<uint64_t>(slot + s->m_patchStride, file->m_bodyLen);
    // A body cut off before this patch's data ends up here; without the test the subtraction below
    // would wrap to a huge length.
    if (start >= end)
        return {};
    return {file->m_pBody + start, static_cast<size_t>(end - start)};
}

namespace {

// Raw bytes one by one, 0 outside the data.
void ReadEach(const PatchSpan& span, size_t from, unsigned char* out, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        const size_t j = from + i;
        // Raw byte 9 is in group 1: its top bits are in packed byte 8, its low seven bits in 8 + 1
        // + 2 = 11, and its bit 7 is bit 2 of byte 8. As top is below at, one bounds test covers
        // both.
        const size_t top = j / 7 * 8;
        const size_t at = top + 1 + j % 7;
        out[i] = at < span.length ? static_cast<unsigned char>((span.data[at] & 0x7F) |
                                                              ((span.data[top] >> (j % 7)) & 1) << 7)
                                  : 0;
    }
}

}  // namespace

void ReadRaw(const PatchSpan& span, size_t from, unsigned char* out, size_t n)
{
    // Whole groups straight from the packed bytes, the rest one by one.
    const size_t lead = std::min(n, (7 - from % 7) % 7);
    // Brings from to a group boundary: from 9 takes five single bytes to reach 14. If n runs out
    // first, the later steps have nothing to do.
    ReadEach(span, from, out, lead);
    from += lead;
    out += lead;
    n -= lead;
    const size_t first = from / 7;
    // Tested before subtracting, since a start beyond the span would wrap the unsigned difference.
    const size_t inSpan = span.length / 8 > first ? span.length / 8 - first : 0;
    const size_t groups = std::min(n / 7, inSpan);
    const unsigned char* in = groups ? span.data + first * 8 : nullptr;
    for (size_t g = 0; g < groups; ++g, in += 8, out += 7) {
        const unsigned top = in[0];
        for (int i = 0; i < 7; ++i)
            out[i] = static_cast<unsigned char>((in[1 + i] & 0x7F) | ((top >> i) & 1) << 7);
    }
    // Takes the last partial group and also whatever lies past the span, which ReadEach fills with
    // 0.
    ReadEach(span, from + groups * 7, out, n - groups * 7);
}

void WriteRaw(const PatchSpan& span, const unsigned char* in, size_t n)
{
    const size_t groups = std::min(n / 7, span.length / 8);
    unsigned char* out = span.data;
    for (size_t g = 0; g < groups; ++g, out += 8, in += 7) {
        // Seven bytes at once (little-endian): bit 7 of byte i moves to bit 56 + i, and no two
        // products meet.
        // Before the last group, eight bytes are read and written: the eighth is the next
        // group's and is written again with it.
        const bool last = g + 1 == groups;
        uint64_t v = 0;
        // The last group touches exactly seven input bytes and stays within its eight packed ones,
        // so neither buffer is overrun.
        if (last)
            std::memcpy(&v, in, 7);
        else
            std::memcpy(&v, in, 8);
        // With only in[0] = 0x80 and in[2] = 0x81, tops has bits 0 and 16, out[0] becomes 0x05,
        // and the bytes after it are 0x00, 0x01, 0x01's place being in[2]'s.
        const uint64_t tops = (v >> 7) & 0x0001010101010101ULL;
        const uint64_t low = v & 0x007F7F7F7F7F7F7FULL;
        out[0] = static_cast<unsigned char>((tops * 0x0102040810204000ULL) >> 56);
        if (last)
            std::memcpy(out + 1, &low, 7);
        else
            std::memcpy(out + 1, &low, 8);
    }
    // Up to six bytes normally remain, more if the span is shorter than n; positions only grow, so
    // the first one outside ends the work.
    for (size_t j = groups * 7; j < n; ++j, ++in) {
        const size_t top = j / 7 * 8;
        const size_t at = top + 1 + j % 7;
        if (at >= span.length)
            return;
        const unsigned bit = 1u << (j % 7);
        // Replaces this byte's own top bit and keeps those of its neighbours; bit 7 of the packed
        // byte stays clear.
        span.data[top] = static_cast<unsigned char>((span.data[top] & ~bit & 0x7F) | ((*in >> 7) ? bit : 0));
        span.data[at] = *in & 0x7F;
    }
}

namespace {

constexpr size_t kSongFirstPart = 5640;
constexpr size_t kSongSecondPart = 5264;
// The second part's data lie this many packed bytes after the first part's.
constexpr size_t kSongSecondOffset = layout::kSongSecondAt;

struct ContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

}  // namespace

bool CalculateHash(const DataFile* const* files, int fileCount, size_t rawLength, bool songExtract,
                   unsigned char hash[20])
{
    // Cleared first, so the early returns leave zeros behind.
    std::memset(hash, 0, 20);
    const EVP_MD* sha1 = EVP_sha1();
    if (!sha1 || EVP_MD_get_size(sha1) != 20)
        return false;
    std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
    if (!context || EVP_DigestInit_ex(context.get(), sha1, nullptr) != 1)
        return false;
    const size_t length = songExtract ? kSongFirstPart + kSongSecondPart : rawLength;
    // The buffer has the same length for each patch, so a short patch is hashed with its zero
    // padding.
    std::vector<unsigned char> buffer(length);
    for (int f = 0; f < fileCount; ++f) {
        const DataFile* file = files[f];
        const int count = file && file->m_pShdr ? static_cast<int>(file->m_pShdr->m_patchCount) : 0;
        for (int p = 0; p < count; ++p) {
            const PatchSpan span = PatchData(file, p);
            if (songExtract) {
                ReadRaw(span, 0, buffer.data(), kSongFirstPart);
                // The second part is unpacked as a span of its own, its groups counted from its
                // first byte. Too short a patch gives an empty span, hence zeros.
                const PatchSpan second =
                    span.length > kSongSecondOffset
                        ? PatchSpan{span.data + kSongSecondOffset, span.length - kSongSecondOffset}
                        : PatchSpan{};
                ReadRaw(second, 0, buffer.data() + kSongFirstPart, kSongSecondPart);
            } else {
                ReadRaw(span, 0, buffer.data(), length);
            }
            if (EVP_DigestUpdate(context.get(), buffer.data(), buffer.size()) != 1)
                return false;
        }
    }
    unsigned int size = 0;
    if (EVP_DigestFinal_ex(context.get(), hash, &size) != 1 || size != 20) {
        // A failed final step may already have written to hash.
        std::memset(hash, 0, 20);
        return false;
    }
    return true;
}

}  // namespace nautilus
