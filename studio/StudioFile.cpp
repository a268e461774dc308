// The studio file's bytes: node records, extras blocks and the reading of a whole file.
#include "studio/StudioFile.h"

#include <cstring>

#include "core/VTDrvList.h"

namespace studiofile {

namespace {

// Record offsets.
constexpr size_t kHasDrivers = 4;
// These offsets and widths are the file format, shared by EncodeRecord and DecodeRecord, so a
// change to one makes existing files unreadable. The text fields must not overlap what follows:
// the folder fills 24 to 279 and the file name starts at 280.
constexpr size_t kFolder = 24;
constexpr size_t kFile = 280;
constexpr size_t kWordA = 540;
constexpr size_t kFormatValue = 542;
constexpr size_t kPatchBay = 548;
constexpr size_t kIniName = 556;
constexpr size_t kName = 596;
constexpr size_t kInstance = 660;
constexpr size_t kAuCode = 661;
constexpr size_t kTextField = 256;
constexpr size_t kIniField = 40;
constexpr size_t kNameField = 64;
constexpr size_t kAuField = 7;

// Low byte first, whatever the machine's own order. Only the low 16 bits are kept: -1 is stored as
// FF FF, and Get16 turns that back into -1 through its cast to short.
void Put16(BYTE* at, int value)
{
    at[0] = static_cast<BYTE>(value);
    at[1] = static_cast<BYTE>(value >> 8);
}

void Put32(std::vector<BYTE>& out, DWORD value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<BYTE>(value >> shift));
}

short Get16(const BYTE* at) { return static_cast<short>(at[0] | at[1] << 8); }

DWORD Get32(const BYTE* at)
{
    // Each byte is widened to DWORD before its shift, so a high byte of 0x80 or more does not land
    // in the sign bit of an int.
    return static_cast<DWORD>(at[0]) | static_cast<DWORD>(at[1]) << 8 |
           static_cast<DWORD>(at[2]) << 16 | static_cast<DWORD>(at[3]) << 24;
}

// A text zero-terminated and zero-filled within its field.
void PutText(BYTE* at, size_t field, const char* text)
{
    // At most field - 1 characters are copied and no zero is written, so the terminator and
    // filling rely on the record having been zeroed beforehand.
    const size_t length = text != nullptr ? strnlen(text, field - 1) : 0;
    std::memcpy(at, text, length);
}

// A field's text, cut at its first zero or at the field's end, into out of outSize bytes.
void GetText(const BYTE* at, size_t field, char* out, size_t outSize)
{
    // The search stops at the field's end, so a field without a zero is still read within bounds;
    // the text is then cut again to fit out, leaving room for the terminator.
    size_t length = strnlen(reinterpret_cast<const char*>(at), field);
    if (length > outSize - 1)
        length = outSize - 1;
    std::memcpy(out, at, length);
    out[length] = 0;
}

CString FieldText(const BYTE* at, size_t field)
{
    // Large enough for the widest record field plus a terminator; field must not exceed kTextField
    // or the text is cut.
    char text[kTextField + 1];
    GetText(at, field, text, sizeof text);
    return CString(text);
}

// Appends the low 8 bits of the text's length and that many bytes.
void PutCounted(std::vector<BYTE>& out, const char* text)
{
    // The count is one byte, so lengths wrap: a text of 300 characters is stored as its first 44,
    // and one of 256 as empty. Count and bytes stay in agreement, so the texts behind it can still
    // be read.
    const size_t length = std::strlen(text) & 0xFF;
    out.push_back(static_cast<BYTE>(length));
    out.insert(out.end(), text, text + length);
}

// Reads a bounded byte sequence; every read fails once the end is passed.
class Reader {
public:
    Reader(const BYTE* bytes, size_t length) : m_bytes(bytes), m_length(length) {}
    bool Take(size_t count, const BYTE** at)
    {
        // Compared with what remains, not as position plus count, which could overflow for a huge
        // count from the file. m_position never exceeds m_length, so the subtraction cannot wrap.
        // A refused read leaves the position where it was.
        if (count > m_length - m_position)
            return false;
        *at = m_bytes + m_position;
        m_position += count;
        return true;
    }
    bool Take32(DWORD* value)
    {
        const BYTE* at = nullptr;
        if (!Take(4, &at))
            return false;
        *value = Get32(at);
        return true;
    }

private:
    const BYTE* m_bytes;
    size_t m_length;
    size_t m_position = 0;
};

// The contents of one "EXPD" block; false when its texts run past the block.
bool DecodeExtras(const BYTE* block, size_t length, Extras* out)
{
    Reader in(block, length);
    const BYTE* at = nullptr;
    // Reads what PutCounted wrote: one count byte, then that many characters.
    auto counted = [&](CString* text) {
        const BYTE* count = nullptr;
        const BYTE* bytes = nullptr;
        if (!in.Take(1, &count) || !in.Take(*count, &bytes))
            return false;
        // A count byte is at most 255, so the text and its terminator always fit.
        char value[256];
        std::memcpy(value, bytes, *count);
        value[*count] = 0;
        *text = value;
        return true;
    };
    if (!counted(&out->name) || !in.Take(1, &at))
        return false;
    out->instance = *at;
    // The && chain fixes the reading order, which must match EncodeExtras: name, instance, in
    // port, out port, patch bay port. Bytes left over in the block are ignored.
    return counted(&out->inPort) && counted(&out->outPort) && counted(&out->patchBayPort);
}

}  // namespace

// Instruments and drivers share this one layout; only the flag at kHasDrivers tells them apart.
Record EncodeRecord(const VTDrvList& node)
{
    // Zeroed throughout, which PutText depends on and which gives the bytes not set below a fixed
    // value.
    Record r{};
    r[kHasDrivers] = node.m_drivers != nullptr ? 1 : 0;
    r[12] = node.m_reserved0;
    r[13] = node.m_sysexChannel;
    r[14] = node.m_midiChannel;
    r[15] = node.m_inPort;
    r[16] = node.m_outPort;
    r[17] = node.m_ferruleModule;
    Put16(&r[18], node.m_deviceId);
    r[20] = node.m_patchBayCtrl;
    r[21] = node.m_selected;
    r[22] = node.m_setMember;
    r[23] = node.m_autoLoad;
    PutText(&r[kFolder], kTextField, node.m_setOrFolder);
    PutText(&r[kFile], kTextField, node.m_bitmapOrFile);
    Put16(&r[kWordA], node.m_reserved1);
    Put16(&r[kFormatValue], node.m_v40Value);
    r[kPatchBay] = node.m_patchBayFlags;
    r[kPatchBay + 1] = node.m_patchBayChannel;
    r[kPatchBay + 2] = node.m_patchBayPort;
    r[kPatchBay + 3] = node.m_patchBayRevert;
    r[552] = node.m_componentMode;
    r[553] = node.m_choice;
    r[554] = node.m_compact;
    r[555] = node.m_icon;
    PutText(&r[kIniName], kIniField, node.m_iniFile);
    PutText(&r[kName], kNameField, node.m_displayName);
    r[kInstance] = node.m_instance;
    PutText(&r[kAuCode], kAuField, node.m_auCode);
    return r;
}

// The mirror of EncodeRecord: a field added to one must be added to the other at the same offset.
// The has-drivers flag is not restored here, nor are the node's links; StartsInstrument reads the
// flag instead.
void DecodeRecord(const Record& r, VTDrvList& node)
{
    node.m_reserved0 = r[12];
    node.m_sysexChannel = r[13];
    node.m_midiChannel = r[14];
    node.m_inPort = r[15];
    node.m_outPort = r[16];
    node.m_ferruleModule = r[17];
    node.m_deviceId = Get16(&r[18]);
    node.m_patchBayCtrl = r[20];
    node.m_selected = r[21];
    node.m_setMember = r[22];
    node.m_autoLoad = r[23];
    GetText(&r[kFolder], kTextField, node.m_setOrFolder, sizeof node.m_setOrFolder);
    GetText(&r[kFile], kTextField, node.m_bitmapOrFile, sizeof node.m_bitmapOrFile);
    node.m_reserved1 = Get16(&r[kWordA]);
    node.m_v40Value = Get16(&r[kFormatValue]);
    node.m_patchBayFlags = r[kPatchBay];
    node.m_patchBayChannel = r[kPatchBay + 1];
    node.m_patchBayPort = r[kPatchBay + 2];
    node.m_patchBayRevert = r[kPatchBay + 3];
    node.m_componentMode = r[552];
    node.m_choice = r[553];
    node.m_compact = r[554];
    node.m_icon = r[555];
    // Reads 39 of the 40 bytes, the most PutText stores, so a last byte that is not zero does not
    // become part of the name.
    node.m_iniFile = FieldText(&r[kIniName], kIniField - 1);
    GetText(&r[kName], kNameField, node.m_displayName, sizeof node.m_displayName);
    node.m_instance = r[kInstance];
    GetText(&r[kAuCode], kAuField, node.m_auCode, sizeof node.m_auCode);
}

// Tests all four bytes, though EncodeRecord sets only the first; any nonzero value marks an
// instrument.
bool StartsInstrument(const Record& record) { return Get32(&record[kHasDrivers]) != 0; }

// Holds the full-length port names and the display name, which the record has no room for or cuts
// at its field width. Each text is counted, not padded.
std::vector<BYTE> EncodeExtras(const VTDrvList& instrument)
{
    std::vector<BYTE> body;
    // Reserves space only; the body may grow past it.
    body.reserve(kExtrasBufferSize);
    PutCounted(body, instrument.m_displayName);
    body.push_back(instrument.m_instance);
    PutCounted(body, instrument.m_inPortName);
    PutCounted(body, instrument.m_outPortName);
    PutCounted(body, instrument.m_patchBayPortName);
    std::vector<BYTE> block;
    Put32(block, kExtrasBlockTag);
    // The length covers the body alone, not the tag or itself. For the name "AB" and three empty
    // ports it is 7: 3 for the name, 1 for the instance and 1 for each port.
    Put32(block, static_cast<DWORD>(body.size()));
    block.insert(block.end(), body.begin(), body.end());
    return block;
}

std::vector<BYTE> EncodeStudio(const VTDrvList* instruments)
{
    std::vector<BYTE> out;
    Put32(out, kTag);
    // Holds the place of the record count, which is known only after the lists have been walked.
    out.resize(out.size() + 2);
    unsigned count = 0;
    unsigned all = 0;
    for (const VTDrvList* instrument = instruments; instrument != nullptr;
         instrument = instrument->m_next) {
        // Counted before the driver test, since every instrument gets an extras block, while one
        // without drivers gets no record. One instrument with three drivers and one with none give
        // count 4 and all 2.
        ++all;
        if (instrument->m_drivers == nullptr)
            continue;
        // The instrument's record goes directly before those of its drivers. Nothing else in the
        // records links them, so this order carries the grouping.
        const Record head = EncodeRecord(*instrument);
        out.insert(out.end(), head.begin(), head.end());
        ++count;
        for (const VTDrvList* driver = instrument->m_drivers; driver != nullptr;
             driver = driver->m_next) {
            const Record record = EncodeRecord(*driver);
            out.insert(out.end(), record.begin(), record.end());
            ++count;
        }
    }
    // Offset 4 is just behind the 32-bit tag. The count includes both instrument and driver
    // records.
    Put16(&out[4], static_cast<int>(count));
    Put32(out, kExtrasTag);
    Put32(out, all);
    for (const VTDrvList* instrument = instruments; instrument != nullptr;
         instrument = instrument->m_next) {
        const std::vector<BYTE> block = EncodeExtras(*instrument);
        out.insert(out.end(), block.begin(), block.end());
    }
    return out;
}

// Returns whatever could be read: a failure part way keeps the records and extras gathered so far.
// Callers must look at verdict and error before using the lists.
Image Decode(const BYTE* bytes, size_t length)
{
    Image image;
    Reader in(bytes, length);
    DWORD tag = 0;
    if (!in.Take32(&tag))
        return image;
    if (tag != kTag) {
        // Four known tags mark the older driver list format, which is only recognised here; none
        // of its content is read.
        const bool old = tag == kOldTagBase || tag == kOldTagBase + 1 ||
                         tag == kOldTagBase + 23 || tag == kOldTagBase + 25;
        image.verdict = old ? Verdict::OldDriverList : Verdict::NotStudio;
        return image;
    }
    const BYTE* at = nullptr;
    if (!in.Take(2, &at))
        return image;
    image.verdict = Verdict::Studio;
    // The count is signed, so a value of 0x8000 or more comes out negative and no records are
    // read.
    const int count = Get16(at);
    for (int i = 0; i < count; ++i) {
        if (!in.Take(kRecordSize, &at)) {
            // The file promises more records than it holds. The verdict stays Studio and the
            // complete records before this one are kept.
            image.error = 2;
            return image;
        }
        Record record;
        std::memcpy(record.data(), at, kRecordSize);
        image.records.push_back(record);
    }
    DWORD extrasTag = 0;
    DWORD blocks = 0;
    // Extras are optional: without them, or with another tag here, the result is still a studio
    // and error is not set.
    if (!in.Take32(&extrasTag) || extrasTag != kExtrasTag || !in.Take32(&blocks))
        return image;
    // A block count with its top bit set is negative as an int and is treated as none.
    for (DWORD i = 0; static_cast<int>(blocks) > 0 && i < blocks; ++i) {
        DWORD blockTag = 0;
        DWORD blockLength = 0;
        // Take moves past the whole block before its content is decoded, so the next block is
        // found by the stored length. A wrong tag or a cut-off block ends the reading, since the
        // start of the next one is then unknown.
        if (!in.Take32(&blockTag) || blockTag != kExtrasBlockTag || !in.Take32(&blockLength) ||
            !in.Take(blockLength, &at))
            break;
        Extras extras;
        // A block whose texts run past its length is skipped; the next block follows it.
        if (DecodeExtras(at, blockLength, &extras))
            image.extras.push_back(extras);
    }
    return image;
}

}  // namespace studiofile
