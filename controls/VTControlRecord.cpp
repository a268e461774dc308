// The base record "CTRL" of a control and the compact record (tag, length, "CTRL", one "CMMN",
// the type's tail). Every length is checked against the bytes given.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "controls/RecordBytes.h"
#include "controls/VTCommon.h"
#include "controls/VTControl.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Wnd.h"

namespace {

// Exactly four bytes with no terminating zero, so it must be compared and written by length.
const char kControlRecordTag[4] = {'C', 'T', 'R', 'L'};

}  // namespace

// Reverses the byte order: 0x11223344 becomes 0x44332211, and a second call restores it.
void VTControl::FlipLong(unsigned& value)
{
    value = (value >> 24) | ((value >> 8) & 0xFF00) | ((value << 8) & 0xFF0000) | (value << 24);
}

void VTControl::FlipWord(unsigned short& value)
{
    value = static_cast<unsigned short>((value >> 8) | (value << 8));
}

// Swaps the two-byte fields in place; single-byte fields have no order to change. Calling it twice
// gives the old values back.
void VTControl::FlipThis()
{
    for (WORD* field : {&m_id, &m_oldId, &m_type, reinterpret_cast<WORD*>(&m_left),
                        reinterpret_cast<WORD*>(&m_top), reinterpret_cast<WORD*>(&m_width),
                        reinterpret_cast<WORD*>(&m_height), &m_layer})
        FlipWord(*field);
}

// Must agree with what Save writes. Texts count up to 255 characters, since their stored length is
// one byte.
unsigned VTControl::SaveSize()
{
    return kControlChunkFixedSize + static_cast<unsigned>(strnlen(m_name, 255)) +
           static_cast<unsigned>(strnlen(Help(), 255));
}

// The order of the writes is the format: Load reads the fields in the same sequence.
void VTControl::Save(unsigned char* buffer, unsigned size)
{
    record::Writer w(buffer, size);
    w.Bytes(kControlRecordTag, 4);
    // The stored length leaves out the 8 bytes of tag and length. The qualified call keeps to the
    // base record even if a derived type has its own SaveSize.
    w.Long(VTControl::SaveSize() - 8);
    w.Word(m_id);
    w.Word(m_oldId);
    w.Word(m_type);
    w.Word(static_cast<WORD>(m_left));
    w.Word(static_cast<WORD>(m_top));
    w.Word(static_cast<WORD>(m_width));
    w.Word(static_cast<WORD>(m_height));
    w.Byte(m_style);
    w.Byte(m_createHidden);
    w.Word(m_layer);
    w.Text(m_name);
    w.Text(Help());
    w.Byte(m_frameStyle);
    w.Byte(m_lock);
    w.Byte(m_excludeFromWindowSize);
    w.Byte(m_htmlHelp);
    w.Byte(m_initTransparency);
    w.Byte(m_noKbdFocus);
}

void VTControl::Load(unsigned char* buffer, unsigned size)
{
    // The size is tested before the tag, so the comparison never reads beyond the bytes given.
    if (!buffer || size < 8 || std::memcmp(buffer, kControlRecordTag, 4) != 0) {
        OutputDebugString("Error! VTControl::Load - \"CTRL\" not found!");
        return;
    }
    // A field the chunk does not hold keeps its value.
    record::Reader r(buffer + 8, std::min(record::PeekLong(buffer + 4), size - 8));
    m_id = static_cast<WORD>(r.Word(m_id));
    m_oldId = static_cast<WORD>(r.Word(m_oldId));
    m_type = static_cast<WORD>(r.Word(m_type));
    m_left = static_cast<short>(r.Word(static_cast<WORD>(m_left)));
    m_top = static_cast<short>(r.Word(static_cast<WORD>(m_top)));
    m_width = static_cast<short>(r.Word(static_cast<WORD>(m_width)));
    m_height = static_cast<short>(r.Word(static_cast<WORD>(m_height)));
    m_style = static_cast<BYTE>(r.Byte(m_style));
    m_createHidden = static_cast<BYTE>(r.Byte(m_createHidden));
    m_layer = static_cast<WORD>(r.Word(m_layer));
    // The name comes first, then the help, each behind its length byte. A record that ends early
    // leaves the later text alone.
    for (const bool help : {false, true}) {
        if (!r.Has(1))
            break;
        const unsigned n = std::min(r.Byte(), r.Left());
        // An empty help text makes none where there is none.
        if (help && n == 0 && !HasHelp())
            continue;
        char* text = help ? EditHelp() : m_name;
        r.Bytes(text, n);
        text[n] = 0;
    }
    // The flag bytes present: older records carry fewer than six, newer ones may carry more.
    BYTE* flags[] = {&m_frameStyle, &m_lock, &m_excludeFromWindowSize, &m_htmlHelp,
                     &m_initTransparency, &m_noKbdFocus};
    // A record with only four flag bytes sets the first four and leaves m_initTransparency and
    // m_noKbdFocus as they were.
    for (BYTE* flag : flags)
        *flag = static_cast<BYTE>(r.Byte(*flag));
    // The running state is not stored; it starts from the initial values just read.
    m_transparency = m_initTransparency;
    m_selected = 0;
    m_hidden = m_createHidden;
}

unsigned VTControl::QuickSaveSize(VTCommon* block, unsigned tailLength)
{
    return 8 + VTControl::SaveSize() + (block ? block->SaveSize() : 0) + tailLength;
}

// Writes outer header, base record, block and tail in the order QuickLoad expects. If the buffer
// is too small nothing is written, and the caller is not told.
void VTControl::QuickSave(unsigned char* buffer, unsigned size, const char* tag, VTCommon* block,
                          const unsigned char* tail, unsigned tailLength)
{
    const unsigned total = QuickSaveSize(block, tailLength);
    if (!buffer || size < total)
        return;
    record::Writer w(buffer, size);
    w.Bytes(tag, 4);
    w.Long(total - 8);
    const unsigned ctrl = VTControl::SaveSize();
    VTControl::Save(buffer + 8, ctrl);
    unsigned at = 8 + ctrl;
    if (block) {
        block->Save(buffer + at, block->SaveSize());
        at += block->SaveSize();
    }
    if (tailLength)
        std::memcpy(buffer + at, tail, tailLength);
}

// Returns -1 for a wrong header, otherwise the number of tail bytes, which is 0 when the record
// ends too soon. The base fields may be loaded even then.
int VTControl::QuickLoad(unsigned char* buffer, unsigned size, const char* tag, VTCommon* block,
                         unsigned char* tail, unsigned tailCapacity)
{
    if (!buffer || size < 8 || std::memcmp(buffer, tag, 4) != 0) {
        char text[64];
        std::snprintf(text, sizeof text, "Error reading %.4s header", tag);
        MessageBox(nullptr, text, "Tonevault", MB_OK);
        return -1;
    }
    VTControl::Load(buffer + 8, size - 8);
    // The length of the base record sits at offset 12 and needs 16 bytes to be readable.
    if (size < 16)
        return 0;
    // Skips the outer header and the base record's own header: a stored length of 40 puts the
    // block at 56. The 64-bit sum cannot wrap on a huge length.
    const unsigned long long common = 16ull + record::PeekLong(buffer + 12);
    if (common + 8 > size)
        return 0;
    if (block)
        block->Load(buffer + common, static_cast<unsigned>(size - common));
    // With the block at 56 and a block length of 100, the tail starts at 164. The block is stepped
    // over even if the caller passed none.
    const unsigned long long start = common + 8 + record::PeekLong(buffer + common + 4);
    // A tail that would start past the record copies nothing.
    if (start >= size)
        return 0;
    // Limited both by the bytes left and by the caller's room.
    const unsigned count = std::min(static_cast<unsigned>(size - start), tailCapacity);
    if (count && tail)
        std::memcpy(tail, buffer + start, count);
    return static_cast<int>(count);
}
