// The "CMMN" record of a parameter block: size, save, load against the record's budget, copy,
// byte order and the number map.
#include <algorithm>
#include <cstring>

#include "controls/RecordBytes.h"
#include "controls/VTCommon.h"
#include "core/Memory.h"
#include "hostshim/MsgBox.h"

namespace {

// Four characters without a terminator: compare and copy it by length, never as a string.
const char kCommonRecordTag[4] = {'C', 'M', 'M', 'N'};

// Reverses the four bytes: 0x12345678 becomes 0x78563412.
DWORD Swapped32(DWORD v)
{
    return (v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24);
}
WORD Swapped16(WORD v) { return static_cast<WORD>((v >> 8) | (v << 8)); }
template <typename T>
void Flip(T& field)
{
    // Any size other than 4 takes the 16-bit path, so use this on 2-byte and 4-byte fields only.
    if constexpr (sizeof(T) == 4)
        field = static_cast<T>(Swapped32(static_cast<DWORD>(field)));
    else
        field = static_cast<T>(Swapped16(static_cast<WORD>(field)));
}

// Reads the items of a record in order against its budget, the body length, and never past the
// bytes that the record holds.
class BudgetReader {
public:
    // Two limits run side by side: the budget, which decides whether optional items are read, and
    // the reader's own remaining bytes. They start equal and part when Buffer sets the budget to
    // 0.
    BudgetReader(const unsigned char* body, unsigned length)
        : m_r(body, length), m_budget(length)
    {
    }

    unsigned Budget() const { return m_budget; }
    void Exhaust() { m_budget = 0; }

    // A fixed item read as far as the budget allows: the bytes present replace the leading
    // bytes of the field's big-endian form, the rest keeps what the field held.
    template <typename T>
    void Fixed(T& field)
    {
        // The array limits T to four bytes.
        unsigned char be[4];
        const unsigned n = sizeof(T);
        unsigned v = static_cast<unsigned>(field);
        for (unsigned i = 0; i < n; ++i)
            be[i] = static_cast<unsigned char>(v >> (8 * (n - 1 - i)));
        // With one byte 0xAB left and a WORD field holding 0x1234, k is 1 and the field becomes
        // 0xAB34. With no budget, k is 0 and the field comes out unchanged.
        const unsigned k = std::min({n, m_budget, m_r.Left()});
        m_r.Bytes(be, k);
        m_budget -= k;
        v = 0;
        for (unsigned i = 0; i < n; ++i)
            v = v << 8 | be[i];
        field = static_cast<T>(v);
    }
    // A byte group read whatever the budget, when the record holds it.
    bool Always(void* out, unsigned n)
    {
        if (!m_r.Bytes(out, n))
            return false;
        // The minimum keeps the unsigned budget from wrapping below 0 when an item is read after
        // the budget has run out.
        m_budget -= std::min(n, m_budget);
        return true;
    }
    bool AlwaysByte(BYTE& out) { return Always(&out, 1); }
    // Up to n characters, no more than the budget; the count read.
    unsigned Chars(char* out, unsigned n)
    {
        // The text is not terminated here; the caller puts the 0 at the returned count.
        const unsigned k = std::min({n, m_budget, m_r.Left()});
        m_r.Bytes(out, k);
        m_budget -= k;
        return k;
    }
    // A length-prefixed buffer: read only while 4 bytes of budget remain; a length beyond the
    // budget ends the budget.
    void Buffer(BYTE*& buffer, DWORD& length, bool wholeEntries = false)
    {
        // With fewer than 4 bytes of budget the old buffer and its length stay as they were.
        if (m_budget < 4 || !m_r.Has(4))
            return;
        const unsigned n = m_r.Long();
        m_budget -= 4;
        // The length is checked before any copy. Once the budget is set to 0, Fixed, Chars and
        // Buffer read nothing more, while the Always items still take bytes as long as the record
        // holds them.
        if (n > m_budget || n > m_r.Left()) {
            MessageBox(nullptr, "LoadBuffer internal error 2", "Error", MB_OK);
            m_budget = 0;
            return;
        }
        // A map must hold whole 4-byte entries, since GetMapCount divides its length by 4: a
        // length of 10 keeps 8 bytes.
        const unsigned kept = wholeEntries ? n & ~3u : n;
        if (!VTCommon::DupBuffer(buffer, length, m_r.At(), kept))
            MessageBox(nullptr, "LoadBuffer internal error 3", "Tonevault", MB_OK);
        // Skips the full stored length and not the kept one, so the next item starts at its proper
        // place. This also holds when the copy failed.
        m_r.Skip(n);
        m_budget -= n;
    }

private:
    record::Reader m_r;
    unsigned m_budget;
};

}  // namespace

// Makes the new copy before it frees the old buffer, so a failed allocation changes nothing and
// data may even point into the old buffer. Pointer and length change together because FreeMem
// needs the matching size.
bool VTCommon::DupBuffer(BYTE*& buffer, DWORD& length, const BYTE* data, DWORD dataLength)
{
    BYTE* copy = nullptr;
    if (dataLength > 0) {
        copy = reinterpret_cast<BYTE*>(AllocMem(dataLength));
        if (!copy)
            return false;
        std::memcpy(copy, data, dataLength);
    }
    if (buffer)
        FreeMem(buffer, length);
    buffer = copy;
    length = dataLength;
    return true;
}

// Must agree byte for byte with Save, which derives the record's length field from it. The fixed
// part covers tag, length, the buffers' length prefixes and the length byte of the host name. A
// block with no buffers, no category and the host name "Cutoff" takes 141 + 6 = 147 bytes.
unsigned VTCommon::SaveSize()
{
    unsigned size = kCommonFixedSize + m_activateLength + m_transmitLength + m_mapLength +
                    static_cast<unsigned>(strnlen(m_hostName, 255));
    // A macro counts only while its flag is set, as Save then writes it; otherwise just its zero
    // length remains, already in the fixed part.
    if (m_useRetrieveMacro)
        size += m_retrieveLength;
    if (m_useStoreMacro)
        size += m_storeLength;
    // The 3 bytes are the count, the label's length byte and the display index. A label of 6
    // characters adds 9 in all.
    if (m_category != 0)
        size += 3 + static_cast<unsigned>(strnlen(m_categoryLabel, kCategoryLabelSize - 1));
    return size;
}

// The order of the writes is the record format. Load reads the same items in the same order, so a
// new field must be added in both and in SaveSize.
void VTCommon::Save(unsigned char* buffer, unsigned size)
{
    record::Writer w(buffer, size);
    w.Bytes(kCommonRecordTag, 4);
    // The stored length leaves out the tag and itself: a record of 147 bytes stores 139.
    w.Long(SaveSize() - 8);
    w.Long(m_activateLength);
    w.Bytes(m_pActivate, m_activateLength);
    w.Long(m_transmitLength);
    w.Bytes(m_pTransmit, m_transmitLength);
    w.Byte(m_useRetrieveMacro);
    w.Byte(m_useStoreMacro);
    // With the flag off a length of 0 goes out, so a macro still held in memory is not part of the
    // saved record.
    const DWORD retrieve = m_useRetrieveMacro ? m_retrieveLength : 0;
    w.Long(retrieve);
    w.Bytes(m_pRetrieve, retrieve);
    w.Long(m_retrieveOffset);
    const DWORD store = m_useStoreMacro ? m_storeLength : 0;
    w.Long(store);
    w.Bytes(m_pStore, store);
    w.Long(m_storeOffset);
    w.Bytes(m_pens, 4);
    w.Long(static_cast<unsigned>(m_min));
    w.Long(static_cast<unsigned>(m_max));
    w.Word(static_cast<WORD>(m_updateCount));
    for (WORD id : m_updateIds)
        w.Word(id);
    w.Long(m_reservedWord);
    w.Byte(m_convert);
    w.Byte(m_commMode);
    w.Long(m_mapLength);
    // Entries go out one at a time as numbers, not as a raw copy of memory, which puts them in the
    // record's byte order.
    for (int i = 0; i < GetMapCount(); ++i)
        w.Long(static_cast<unsigned>(m_pMap[i]));
    w.Bytes(m_reservedBytes, 2);
    w.Byte(m_shift);
    w.Byte(m_controller);
    w.Long(static_cast<unsigned>(m_default));
    w.Word(static_cast<WORD>(m_inputOffset));
    w.Byte(m_option);
    w.Byte(m_oldMode);
    w.Long(static_cast<unsigned>(m_defaultW));
    w.Long(static_cast<unsigned>(m_defaultY));
    w.Long(static_cast<unsigned>(m_defaultZ));
    w.Word(m_bitMask);
    w.Byte(m_noteEditing);
    w.Byte(static_cast<BYTE>(m_noteOffset));
    w.Byte(m_inputMode);
    w.Word(m_vstId);
    w.Byte(m_simpleDefault);
    w.Long(static_cast<unsigned>(m_pluginId));
    w.Byte(m_category);
    // These fields exist only for a category other than 0. Load makes the same test on the
    // category byte it has just read.
    if (m_category != 0) {
        w.Byte(m_categoryCount);
        const unsigned n = static_cast<unsigned>(strnlen(m_categoryLabel, kCategoryLabelSize - 1));
        w.Byte(n);
        w.Bytes(m_categoryLabel, n);
        w.Byte(m_displayIndex);
    }
    w.Text(m_hostName);
    w.Byte(m_nrpnLsb);
    w.Byte(m_nrpnMsb);
    w.Byte(m_randomizeType);
    for (WORD id : m_functionIds)
        w.Word(id);
    for (DWORD r : m_reserved)
        w.Long(r);
}

// Reads over the present state: an item the record lacks leaves its field alone. A wrong tag or a
// size below 8 reports an error and changes nothing.
void VTCommon::Load(unsigned char* buffer, unsigned size)
{
    if (!buffer || size < 8 || std::memcmp(buffer, kCommonRecordTag, 4) != 0) {
        MessageBox(nullptr, "Error! VTCommon::Load - \"CMMN\" not found!", "Tonevault", MB_OK);
        return;
    }
    // The budget is the body length, never more than the bytes given.
    BudgetReader r(buffer + 8, std::min(record::PeekLong(buffer + 4), size - 8));
    r.Buffer(m_pActivate, m_activateLength);
    r.Buffer(m_pTransmit, m_transmitLength);
    r.AlwaysByte(m_useRetrieveMacro);
    r.AlwaysByte(m_useStoreMacro);
    r.Buffer(m_pRetrieve, m_retrieveLength);
    r.Fixed(m_retrieveOffset);
    r.Buffer(m_pStore, m_storeLength);
    r.Fixed(m_storeOffset);
    r.Always(m_pens, 4);
    r.Fixed(m_min);
    r.Fixed(m_max);
    r.Fixed(m_updateCount);
    for (WORD& id : m_updateIds)
        r.Fixed(id);
    r.Fixed(m_reservedWord);
    r.AlwaysByte(m_convert);
    r.AlwaysByte(m_commMode);
    // Buffer needs a BYTE pointer it can replace. The old map may be freed inside, so the result
    // has to be written back to m_pMap.
    BYTE* map = reinterpret_cast<BYTE*>(m_pMap);
    r.Buffer(map, m_mapLength, true);
    m_pMap = reinterpret_cast<int*>(map);
    // The map came in as big-endian entries.
    for (int i = 0; i < GetMapCount(); ++i)
        Flip(m_pMap[i]);
    r.Always(m_reservedBytes, 2);
    r.AlwaysByte(m_shift);
    r.AlwaysByte(m_controller);
    r.Fixed(m_default);
    r.Fixed(m_inputOffset);
    r.AlwaysByte(m_option);
    r.AlwaysByte(m_oldMode);
    r.Fixed(m_defaultW);
    r.Fixed(m_defaultY);
    r.Fixed(m_defaultZ);
    r.Fixed(m_bitMask);
    r.AlwaysByte(m_noteEditing);
    BYTE noteOffset = static_cast<BYTE>(m_noteOffset);
    r.AlwaysByte(noteOffset);
    m_noteOffset = static_cast<signed char>(noteOffset);

    // Older records end at several points; what they lack keeps its construction value.
    [&] {
        // A return here leaves only the lambda. The active numbers, learned assignments and host
        // parameter id below it are still set for short records.
        if (r.Budget() <= 2)
            return;
        r.Fixed(m_inputMode);
        if (r.Budget() == 0)
            return;
        // The VST id and the simple-default flag are one group of three bytes.
        DWORD group = static_cast<DWORD>(m_vstId) << 8 | m_simpleDefault;
        // Starts from the present values, so a record that ends inside the group replaces only the
        // leading bytes: with two bytes left, the VST id is read and the flag stays.
        BYTE be[3] = {static_cast<BYTE>(group >> 16), static_cast<BYTE>(group >> 8),
                      static_cast<BYTE>(group)};
        r.Chars(reinterpret_cast<char*>(be), 3);
        m_vstId = static_cast<WORD>(be[0] << 8 | be[1]);
        m_simpleDefault = be[2];
        if (r.Budget() == 0)
            return;
        r.Fixed(m_pluginId);
        r.AlwaysByte(m_category);
        if (m_category != 0) {
            r.Fixed(m_categoryCount);
            BYTE n = 0;
            r.Fixed(n);
            // The label keeps what fits; the rest of a longer one is passed over.
            char label[256];
            // The length is one byte, so at most 255 characters arrive and fit the local array. A
            // label of 30 characters keeps 23 and drops 7.
            const unsigned k = r.Chars(label, n);
            const unsigned kept = std::min(k, static_cast<unsigned>(kCategoryLabelSize - 1));
            std::memcpy(m_categoryLabel, label, kept);
            m_categoryLabel[kept] = 0;
            r.Fixed(m_displayIndex);
        }
        if (r.Budget() > 0) {
            BYTE m = 0;
            r.Fixed(m);
            // At most 255 characters, which leaves room for the terminator in the 256 bytes of
            // m_hostName.
            const unsigned k = r.Chars(m_hostName, m);
            m_hostName[k] = 0;
        }
        // The two NRPN bytes are read as a pair or not at all.
        if (r.Budget() >= 2) {
            r.Fixed(m_nrpnLsb);
            r.Fixed(m_nrpnMsb);
        }
        if (r.Budget() >= 1)
            r.Fixed(m_randomizeType);
        // 32 bytes are eight 2-byte ids and four 4-byte words, taken together or not at all.
        if (r.Budget() >= 32) {
            for (WORD& id : m_functionIds)
                r.Fixed(id);
            for (DWORD& word : m_reserved)
                r.Fixed(word);
        }
    }();

    // The record's numbers become the active ones first; LoadLearnedAssignments then replaces
    // those with a learned entry. In the reverse order the learned entries would be lost.
    m_activeController = m_controller;
    m_activeNrpnLsb = m_nrpnLsb;
    m_activeNrpnMsb = m_nrpnMsb;
    LoadLearnedAssignments();
    // Has to follow the reading of the VST id, from which the parameter id is built.
    m_hostEvent.m_parameterId = HostParameterId();
}

// Gives the target its own copies of the buffers, so both blocks can free theirs. The target stays
// bound to its own control and callback.
void VTCommon::Copy(VTCommon& target)
{
    // Copying a block onto itself would clear its own VST id further down.
    if (&target == this)
        return;
    DupBuffer(target.m_pActivate, target.m_activateLength, m_pActivate, m_activateLength);
    DupBuffer(target.m_pTransmit, target.m_transmitLength, m_pTransmit, m_transmitLength);
    target.m_useRetrieveMacro = m_useRetrieveMacro;
    target.m_useStoreMacro = m_useStoreMacro;
    target.m_inputMode = m_inputMode;
    DupBuffer(target.m_pRetrieve, target.m_retrieveLength, m_pRetrieve, m_retrieveLength);
    target.m_retrieveOffset = m_retrieveOffset;
    DupBuffer(target.m_pStore, target.m_storeLength, m_pStore, m_storeLength);
    target.m_storeOffset = m_storeOffset;
    std::memcpy(target.m_pens, m_pens, sizeof m_pens);
    target.m_min = m_min;
    target.m_max = m_max;
    target.m_updateCount = m_updateCount;
    std::memcpy(target.m_updateIds, m_updateIds, sizeof m_updateIds);
    target.m_reservedWord = m_reservedWord;
    target.m_convert = m_convert;
    target.m_commMode = m_commMode;
    BYTE* map = reinterpret_cast<BYTE*>(target.m_pMap);
    DupBuffer(map, target.m_mapLength, reinterpret_cast<BYTE*>(m_pMap), m_mapLength);
    target.m_pMap = reinterpret_cast<int*>(map);
    std::memcpy(target.m_reservedBytes, m_reservedBytes, sizeof m_reservedBytes);
    target.m_shift = m_shift;
    target.m_controller = m_controller;
    target.m_default = m_default;
    target.m_inputOffset = m_inputOffset;
    target.m_option = m_option;
    target.m_oldMode = m_oldMode;
    target.m_defaultW = m_defaultW;
    target.m_defaultY = m_defaultY;
    target.m_defaultZ = m_defaultZ;
    target.m_bitMask = m_bitMask;
    target.m_noteEditing = m_noteEditing;
    target.m_noteOffset = m_noteOffset;
    target.m_simpleDefault = m_simpleDefault;
    target.m_activeController = m_activeController;
    target.m_category = m_category;
    target.m_categoryCount = m_categoryCount;
    std::memcpy(target.m_categoryLabel, m_categoryLabel, sizeof m_categoryLabel);
    target.m_displayIndex = m_displayIndex;
    // A copy is a new host parameter: its id is given when templates load.
    target.m_vstId = 0;
    target.m_pluginId = m_pluginId;
    std::memcpy(target.m_hostName, m_hostName, sizeof m_hostName);
    target.m_randomizeType = m_randomizeType;
    std::memcpy(target.m_functionIds, m_functionIds, sizeof m_functionIds);
    std::memcpy(target.m_reserved, m_reserved, sizeof m_reserved);
}

void VTCommon::FlipThis()
{
    Flip(m_activateLength);
    Flip(m_transmitLength);
    Flip(m_retrieveLength);
    Flip(m_retrieveOffset);
    Flip(m_storeLength);
    Flip(m_storeOffset);
    Flip(m_min);
    Flip(m_max);
    Flip(m_updateCount);
    for (WORD& id : m_updateIds)
        Flip(id);
    Flip(m_reservedWord);
    // The entries are swapped while m_mapLength still has its normal byte order, because
    // GetMapCount uses it. Once that is swapped, a length of 8 reads as 0x08000000.
    for (int i = 0; i < GetMapCount(); ++i)
        Flip(m_pMap[i]);
    Flip(m_mapLength);
    Flip(m_default);
    Flip(m_inputOffset);
    Flip(m_defaultW);
    Flip(m_defaultY);
    Flip(m_defaultZ);
    Flip(m_bitMask);
    Flip(m_vstId);
    Flip(m_pluginId);
    for (WORD& id : m_functionIds)
        Flip(id);
    for (DWORD& word : m_reserved)
        Flip(word);
}

void VTCommon::SetMap(CDWordArray& values)
{
    const DWORD length = static_cast<DWORD>(values.GetSize()) * 4;
    // A map of the same length reuses its buffer, and only the entries are overwritten.
    if (length != m_mapLength) {
        if (m_pMap)
            FreeMem(m_pMap, m_mapLength);
        m_pMap = length ? reinterpret_cast<int*>(AllocMem(length)) : nullptr;
        // If the allocation fails the length becomes 0 too, so the loop below copies nothing and
        // the block has an empty map. 128 values need 512 bytes.
        m_mapLength = m_pMap ? length : 0;
    }
    for (int i = 0; i < GetMapCount(); ++i)
        m_pMap[i] = static_cast<int>(values[static_cast<size_t>(i)]);
}

void VTCommon::GetMap(CDWordArray& values)
{
    // The caller's array is emptied first, so a block without a map returns an empty array.
    values.RemoveAll();
    for (int i = 0; i < GetMapCount(); ++i)
        values.Add(static_cast<DWORD>(m_pMap[i]));
}
