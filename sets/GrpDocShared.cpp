/*
 * Finds one byte of a patch inside a loaded data file and reads or writes it, and does small
 * window checks and sends. ComponentByte bounds the access by the body length, then goes straight
 * to the byte or through the bank's offset mapping, as the header's flags decide. Nothing is kept
 * between calls.
 */
#include "sets/GrpDocShared.h"

#include <cstdint>

#include "core/DataFile.h"
#include "core/codec/StorageFormats.h"
#include "hostshim/Wnd.h"

namespace grpdoc {

bool IsLive(const CWnd* window) { return window != nullptr && window->GetSafeHwnd() != nullptr; }

bool IsShown(const CWnd* window) { return IsLive(window) && window->IsWindowVisible(); }

int ComponentByte(const DataFile* file, int patch, int i, const int* value)
{
    // GetSynth's test in line: readers ask once for every byte.
    const Synth* s = file != nullptr && file->m_shdrLen >= sizeof(Synth) ? file->m_pShdr : nullptr;
    // The header must fit first: the lengths are unsigned, so the subtraction below would wrap on
    // a shorter body.
    if (s == nullptr || file->m_pBody == nullptr || file->m_bodyLen < s->m_headerSize)
        return -1;
    BYTE* first = file->m_pBody + s->m_headerSize;
    const uint64_t length = file->m_bodyLen - s->m_headerSize;
    if (length > INT32_MAX)
        return -1;
    if (s->m_keepsDefinedBits == 0) {  // IsBankFile, the header read once
        if (value != nullptr)
            return SetByte(s, first, static_cast<int>(length), i, *value);
        return GetByte(s, first, static_cast<int>(length), i);
    }
    // Widened to 64 bits before multiplying, so it cannot wrap; patch 3, stride 100 and offset 16
    // give 316.
    const uint64_t logical = uint64_t(patch) * s->m_patchStride + s->m_paramOffset;
    if (s->m_usesPatchBits != 0) {
        if (logical >= length)
            return -1;
        const int rest = static_cast<int>(length - logical);
        return value != nullptr ? SetByte(s, first + logical, rest, i, *value)
                                : GetByte(s, first + logical, rest, i);
    }
    if (logical > UINT32_MAX)
        return -1;
    const unsigned at = BankRealOfs(s, static_cast<unsigned>(logical));
    return value != nullptr ? BankSetByte(s, first, static_cast<int>(length), at, i, *value)
                            : BankGetByte(s, first, static_cast<int>(length), at, i);
}

LRESULT SendRecord(CWnd* window, BYTE code, void* argA)
{
    Message record{};
    record.m_code = code;
    record.m_args[0] = argA;
    return window->SendMessage(0x8000, 0, reinterpret_cast<LPARAM>(&record));
}

}  // namespace grpdoc
