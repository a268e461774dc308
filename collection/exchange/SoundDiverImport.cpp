/*
 * Turns the LENT chunks of a FORM file of type BLSS into data files for the collection.
 * ImportBytes walks the chunks, ProcessLENTBlock walks the tagged fields of one entry, and
 * ProcessSDMidiData finds the device's row, has a new data file made and copies the bytes into it.
 * Name, comment and position are added before the store hook takes the file. m_collecting is
 * shared between entries: for a few types it remembers the bank that later entries are merged
 * into, so entries must be handled in file order. The hooks at the end tie the import to the
 * program's document, collection window and message box.
 */
#include "collection/exchange/SoundDiverImport.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <strings.h>
#include <vector>

#include "collection/DBaseModule.h"
#include "collection/exchange/ExchangeText.h"
#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/codec/PatchNames.h"
#include "core/codec/StorageFormats.h"
#include "hostshim/CString.h"
#include "hostshim/Geometry.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Wnd.h"
#include "studio/VTStudioDoc.h"

using namespace exchange;

namespace {

// The tagged fields start after these bytes; bytes 1 to 3 of them identify the device.
constexpr size_t kEntryHeader = 12;
constexpr size_t kTextLimit = 255;
// A field is a tag byte, a size and that many bytes of content, except that the end tag stands
// alone. Tags without a branch in ProcessLENTBlock are stepped over by their size.
constexpr BYTE kTagEnd = 0;
constexpr BYTE kTagName = 1;
constexpr BYTE kTagComment = 2;
constexpr BYTE kTagData = 3;
constexpr BYTE kTagPosition = 6;

// The first character lands in the top byte, so LENT is 0x4C454E54 and compares directly with a
// word read in the file's byte order.
constexpr DWORD Id(const char* id)
{
    return DWORD(BYTE(id[0])) << 24 | DWORD(BYTE(id[1])) << 16 | DWORD(BYTE(id[2])) << 8 |
           BYTE(id[3]);
}

bool OneOf(int value, std::initializer_list<int> values)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

// The converters that gather entries into one bank: entries per bank, bytes an entry and the
// first source byte.
struct Merging {
    int type;
    int capacity;
    // Zero means that an entry's share is worked out later as the expected size divided by the
    // capacity.
    int bytes;
    int from;
};
constexpr Merging kMerging[] = {{416, 12, 12, 1}, {417, 16, 86, 1}, {1960, 32, 0, 0},
                                {3341, 32, 0, 0}};

const Merging* MergingOf(int type)
{
    for (const Merging& m : kMerging)
        if (m.type == type)
            return &m;
    return nullptr;
}

// The patch bytes of a new data file: the data after the header, from the first patch when
// the format keeps per-patch defined bits.
struct Target {
    BYTE* data = nullptr;
    int length = 0;
};

// Without a synth or body the target is null with length 0, so code that writes through it must
// test the length.
Target TargetOf(DataFile* file)
{
    const Synth* synth = GetSynth(file);
    Target target;
    if (synth == nullptr || file->m_pBody == nullptr)
        return target;
    DWORD skip = synth->m_headerSize;
    // A header larger than the body is cut to it, as the subtraction below would otherwise wrap to
    // a huge length.
    if (skip > file->m_bodyLen)
        skip = file->m_bodyLen;
    target.data = file->m_pBody + skip;
    target.length = int(std::min<DWORD>(file->m_bodyLen - skip, 0x7FFFFFFF));
    return target;
}

void Put(const Synth* synth, const Target& target, int index, int value)
{
    if (index >= 0)
        SetByte(synth, target.data, target.length, index, value);
}

}  // namespace

// The index counts byte pairs, so i = 3 reads bytes 6 and 7, and the caller must know that both
// exist. The pair 0x12 0x34 gives 0x1234 here and 0x3412 in the variant below.
unsigned GetSD2ByteHL(const BYTE* data, size_t i) { return unsigned(data[2 * i]) << 8 | data[2 * i + 1]; }
unsigned GetSD2ByteLH(const BYTE* data, size_t i) { return unsigned(data[2 * i + 1]) << 8 | data[2 * i]; }
unsigned GetSD7BitLH(const BYTE* data, size_t i)
{
    // Seven bits come from each byte, the low half first: 0x7F 0x01 gives 1 * 128 + 127 = 255.
    return unsigned(data[2 * i + 1] & 0x7F) << 7 | (data[2 * i] & 0x7F);
}

// Reads a size of seven bits a byte, high part first, where a set top bit means that another byte
// follows: 0x81 0x00 is 128. Both cursor and remaining move on with each byte read, also on
// failure. It fails when the bytes run out or the fourth still has its top bit set, and size then
// holds only a partial value.
bool SDGetBlockSize(const BYTE*& data, size_t& remaining, size_t& size)
{
    size = 0;
    for (int bytes = 0; bytes < 4; ++bytes) {
        if (remaining == 0)
            return false;
        const BYTE b = *data++;
        --remaining;
        size = size << 7 | (b & 0x7F);
        if ((b & 0x80) == 0)
            return true;
    }
    return false;
}

SDImportLibrary::SDImportLibrary(SDImportHooks hooks) : m_hooks(std::move(hooks)) {}
SDImportLibrary::~SDImportLibrary() = default;

int SDImportLibrary::Import(const char* path)
{
    std::string all;
    if (!ReadWholeFile(path != nullptr ? path : "", all))
        return kUnreadable;
    return ImportBytes(reinterpret_cast<const BYTE*>(all.data()), all.size());
}

int SDImportLibrary::ImportBytes(const BYTE* data, size_t size)
{
    if (size < 4)
        return kUnreadable;
    bool little = false;
    // Reads in the byte order found so far and checks no bounds, so each use must come after a
    // test that four bytes are there.
    const auto word = [&](size_t at) {
        const BYTE* p = data + at;
        return little ? DWORD(p[3]) << 24 | DWORD(p[2]) << 16 | DWORD(p[1]) << 8 | p[0]
                      : DWORD(p[0]) << 24 | DWORD(p[1]) << 16 | DWORD(p[2]) << 8 | p[3];
    };
    // The FORM ID is tried in both byte orders, and the one that fits then holds for the sizes and
    // IDs that follow.
    if (word(0) != Id("FORM")) {
        little = true;
        if (word(0) != Id("FORM"))
            return kNotForm;
    }
    if (size < 12)
        return kUnreadable;
    if (word(8) != Id("BLSS"))
        return kNotLibrary;
    // What the form says it holds, as far as the file holds it.
    int64_t remaining = int64_t(word(4)) - 4;
    size_t at = 12;
    // remaining is signed and 64 bits wide because a chunk may be larger than what the form claims
    // to have left; it then falls below zero and ends the loop. Bytes after the form's end are not
    // read.
    while (remaining > 0) {
        // at cannot pass size, since each chunk is checked against the rest of the file before it
        // is stepped over, so this subtraction does not wrap.
        if (size - at < 8)
            return kUnreadable;
        const DWORD id = word(at);
        const DWORD chunk = word(at + 4);
        at += 8;
        remaining -= 8;
        if (chunk > size - at)
            return kUnreadable;  // a cut chunk: the entries before it stay
        // A stop ends the walk but not as an error: the result is still kDone, and entries stored
        // earlier remain.
        if (id == Id("LENT") && ProcessLENTBlock(data + at, chunk) == kStop)
            break;
        at += chunk;
        remaining -= chunk;
    }
    return kDone;
}

// Returns kStop only when the question is not answered with Yes or the store hook refuses to go
// on. An entry that yields nothing gives kNext, so one unknown device does not end the import.
int SDImportLibrary::ProcessLENTBlock(const BYTE* data, size_t size)
{
    if (size <= kEntryHeader)
        return kNext;
    const BYTE* device = data + 1;
    const BYTE* cursor = data + kEntryHeader;
    size_t remaining = size - kEntryHeader;
    std::string name;
    std::string comment;
    DataFile* made = nullptr;
    const _SDData* row = nullptr;
    while (remaining > 0) {
        const BYTE tag = *cursor++;
        --remaining;
        if (tag == kTagEnd)
            break;
        size_t length = 0;
        if (!SDGetBlockSize(cursor, remaining, length) || length > remaining)
            break;  // a field the entry does not hold ends it
        const BYTE* content = cursor;
        cursor += length;
        remaining -= length;
        if (tag == kTagName) {
            // The content carries no terminator of its own, so it is copied by length before Field
            // treats it as text.
            name.assign(reinterpret_cast<const char*>(content), std::min(length, kTextLimit));
            name = Field(name.c_str(), name.size());
        } else if (tag == kTagComment) {
            comment.assign(reinterpret_cast<const char*>(content), std::min(length, kTextLimit));
            comment = Field(comment.c_str(), comment.size());
        } else if (tag == kTagData && made == nullptr) {
            bool merged = false;
            row = nullptr;
            made = ProcessSDMidiData(device, content, length, &row, merged);
            // No file and no merge leaves two cases. Without a row the device is unknown and the
            // entry is skipped silently; with one the device is known but no file came of it, so
            // the user is asked. Without an ask hook the answer counts as No.
            if (made == nullptr && !merged) {
                if (row == nullptr)
                    return kNext;
                char question[700];
                std::snprintf(question, sizeof question,
                              "The component for %s %s %s was not found!\nPlease install the %s "
                              "instrument module\nand retry importing the library file.\n\n"
                              "Continue?",
                              row->maker, row->model, row->dataType, row->model);
                const int answer = m_hooks.ask ? m_hooks.ask(question) : IDNO;
                return answer == IDYES ? kNext : kStop;
            }
        } else if (tag == kTagPosition && made != nullptr) {
            if (DFXtra* xtra = GetXtraHead(made))
                xtra->m_parent = 0xFFFF;
            const std::string position(reinterpret_cast<const char*>(content),
                                       std::min<size_t>(length, 256));
            const std::string text = Field(position.c_str(), position.size());
            int index = -1;
            const Synth* format =
                m_hooks.infoWithId ? m_hooks.infoWithId(GetSynth(made)->m_secondId) : nullptr;
            if (format != nullptr) {
                // From the last patch down, so that B12 is not taken for B1.
                const DWORD patches = format->m_patchCount;  // a copy: the header is packed
                // The cap bounds the search and keeps the count within an int.
                for (int i = int(std::min<DWORD>(patches, 100000)) - 1; i >= 0; --i) {
                    const std::string number = Trim(NumberText(format, i));
                    if (!number.empty() && text.find(number) != std::string::npos) {
                        index = i;
                        break;
                    }
                }
            }
            // When no patch number of the format occurs in the text, the first run of digits
            // serves as the index: "Slot 7" gives 7, and a text without digits gives 0.
            if (index < 0) {
                const size_t digit = text.find_first_of("0123456789");
                index = digit != std::string::npos ? std::atoi(text.c_str() + digit) : 0;
            }
            if (DFXtra* xtra = GetXtraHead(made))
                xtra->m_child = DWORD(index);
        }
    }
    // Merged entries end here too. Their bytes are already in an earlier bank, so their own name
    // and comment are dropped.
    if (made == nullptr)
        return kNext;
    Synth* synth = GetSynth(made);
    if (!name.empty()) {
        if (synth->m_namesInNamePart != 0 && made->m_pName != nullptr && made->m_nameLen > 0) {
            // At most 32 bytes are used, and the part's last byte is left alone: a part of 11
            // bytes takes 10. Clearing first removes what a shorter name would not cover.
            const size_t room = std::min<size_t>(made->m_nameLen - 1, 32);
            std::memset(made->m_pName, 0, room);
            std::memcpy(made->m_pName, name.data(), std::min(name.size(), room));
        } else if (synth->m_nameLength > 0) {
            // Here the name lies among the patch bytes. It is written after the data, so it fills
            // the gap the generic copy may have left for it.
            const Target target = TargetOf(made);
            const DWORD nameLength = synth->m_nameLength;  // a copy: the header is packed
            BankWriteString(synth, target.data, target.length, name.c_str(),
                            int(std::min<DWORD>(nameLength, 255)),
                            SinglePatchOffset(synth), synth->m_nameOffset, synth->m_nameEncoding);
        }
    }
    if (!comment.empty() && OwnPart(made->m_pComm, made->m_commLen) != nullptr && made->m_commLen > 0) {
        const size_t room = made->m_commLen - 1;
        std::memset(made->m_pComm, 0, room);
        std::memcpy(made->m_pComm, comment.data(), std::min(comment.size(), room));
    }
    if (DFXtra* xtra = GetXtraHead(made))
        xtra->m_notDefined = 0;
    // Read before the store hook runs, because the hook may free the file. Afterwards the pointer
    // is only compared, or freed when the hook returned false.
    const int type = synth->m_instrumentId;
    bool kept = false;
    const bool goOn = m_hooks.store && m_hooks.store(made, kept);
    // Left in place, the entry in m_collecting would point to a freed file, and the next entry of
    // the type would be written into it.
    if (!goOn || !kept) {
        // A bank the collection does not hold collects nothing more.
        if (auto it = m_collecting.find(type); it != m_collecting.end() && it->second.first == made)
            m_collecting.erase(it);
    }
    if (!goOn) {
        // A hook that returns false leaves the file with the caller; one that returns true has
        // dealt with it, kept or not.
        FreeDataFile(made);
        return kStop;
    }
    ++m_stored;
    return kNext;
}

DataFile* SDImportLibrary::Collecting(int type)
{
    auto it = m_collecting.find(type);
    return it != m_collecting.end() ? it->second.first : nullptr;
}

// A null result has three meanings: merged set means the bytes went into an earlier bank, a row in
// rowOut means the device is known but no file was made, and neither means the device was not
// found. A returned file belongs to the caller.
DataFile* SDImportLibrary::ProcessSDMidiData(const BYTE* device, const BYTE* data, size_t length,
                                             const _SDData** rowOut, bool& merged)
{
    merged = false;
    *rowOut = nullptr;
    size_t count = 0;
    const _SDData* rows = SDDeviceMap(&count);
    const _SDData* row = nullptr;
    // With 0xFF as the first ID byte, the data begins with a zero-terminated device name. The name
    // is matched against the row's model without regard to case, together with the other two ID
    // bytes, and is then taken off the data: "AB" uses up three bytes.
    const bool named = device[0] == 0xFF;
    if (!named) {
        for (size_t i = 0; i < count && row == nullptr; ++i)
            if (std::memcmp(rows[i].device, device, 3) == 0)
                row = &rows[i];
    } else {
        const BYTE* end = static_cast<const BYTE*>(std::memchr(data, 0, length));
        if (end == nullptr)
            return nullptr;  // the device name's terminator is not in the field
        const std::string deviceName(reinterpret_cast<const char*>(data), size_t(end - data));
        length -= deviceName.size() + 1;
        data = end + 1;
        for (size_t i = 0; i < count && row == nullptr; ++i)
            if (rows[i].device[0] == 0xFF && strcasecmp(rows[i].model, deviceName.c_str()) == 0 &&
                rows[i].device[1] == device[1] && rows[i].device[2] == device[2])
                row = &rows[i];
    }
    if (row == nullptr)
        return nullptr;
    *rowOut = row;
    // A row with instrument ID 0 is found but cannot be imported; rowOut is already set, so the
    // caller can name the device in its question.
    if (length == 0 || row->instrumentId == 0 || !m_hooks.newDataFile)
        return nullptr;
    DataFile* file = m_hooks.newDataFile(int(row->instrumentId));
    Synth* synth = GetSynth(file);
    if (synth == nullptr) {
        if (file != nullptr)
            FreeDataFile(file);
        return nullptr;
    }
    if (DFXtra* xtra = GetXtraHead(file))
        std::snprintf(xtra->m_instrumentName, sizeof xtra->m_instrumentName, "%s %s", row->maker,
                      row->model);
    const Target target = TargetOf(file);
    if (synth->m_usesPatchBits != 0 && file->m_pBdef != nullptr && file->m_bdefLen > 0)
        file->m_pBdef[0] &= BYTE(~1);
    const int type = synth->m_instrumentId;
    const int format = synth->m_storageFormat;

    // Source length a and expected size v.
    size_t a = format == 5 ? length / 2 : length;
    // For these types a fixed length replaces the field's, and the minimum taken further down cuts
    // it back to what is there. Outside format 5, a type 403 field of 100 bytes counts as 93 and
    // one of 80 stays at 80.
    static const std::pair<int, size_t> kFixedSource[] = {{403, 93}, {431, 240}, {837, 68}, {960, 144}, {1586, 12}};
    for (const auto& [id, fixed] : kFixedSource)
        if (type == id)
            a = fixed;
    if (OneOf(type, {1540, 1543, 1544}) && a > 0)
        --a;
    const DWORD dataLength = synth->m_dataLength;  // copies: the header is packed
    const DWORD headerSize = synth->m_headerSize;
    // A format without a patch stride is taken as one block, the data after the header; the
    // minimum stops the subtraction from wrapping.
    size_t v = synth->m_patchStride != 0 ? synth->m_patchStride
                                         : dataLength - std::min(dataLength, headerSize);
    static const std::pair<int, size_t> kFixedSize[] = {{166, 92}, {168, 128}, {306, 124}, {1251, 94}, {1691, 239}, {3826, 163}};
    for (const auto& [id, fixed] : kFixedSize)
        if (type == id)
            v = fixed;
    // These values apply only to devices found by name and come after the tables, so they win over
    // them.
    if (named) {
        if (type == 131)
            v = 118;
        if (OneOf(type, {133, 155, 162}))
            v = 16;
        if (type == 427)
            a = 14;
        if (OneOf(type, {1081, 1265, 1410}))
            a = length / 2;
    }
    // Never more than the field holds: a byte pair for each value of format 5.
    a = std::min(a, format == 5 ? length / 2 : length);

    // Converters of their own.
    if (const Merging* m = MergingOf(type)) {
        // Slots lie back to back in the bank. For type 416, slot 2 fills values 24 to 35 from
        // source bytes 1 to 12, and a shorter field leaves the rest of the slot as it was.
        const size_t bytes = m->bytes != 0 ? size_t(m->bytes) : v / size_t(m->capacity);
        const auto place = [&](DataFile* bank, int slot) {
            const Target into = TargetOf(bank);
            const Synth* bankSynth = GetSynth(bank);
            for (size_t k = 0; k < bytes && size_t(m->from) + k < length; ++k)
                Put(bankSynth, into, int(size_t(slot) * bytes + k), data[size_t(m->from) + k]);
        };
        auto it = m_collecting.find(type);
        // The pair holds the bank and the number of slots filled. The bank has already gone
        // through the store hook, so later entries are written into a file the collection holds.
        // For type 416 the thirteenth entry finds the bank full and starts a new one.
        if (it != m_collecting.end() && it->second.second < m->capacity) {
            place(it->second.first, it->second.second);
            ++it->second.second;
            // The file made for this entry is not needed, as its bytes now lie in the earlier
            // bank.
            FreeDataFile(file);
            merged = true;
            return nullptr;
        }
        place(file, 0);
        m_collecting[type] = {file, 1};
        return file;
    }
    // Spread fields stop at the patch's end.
    const size_t room = size_t(target.length);
    if (OneOf(type, {1854, 1858})) {
        // Source bytes go to every eighth place from 72 on, so byte 3 lands at 96.
        for (size_t k = 0; k < length && 72 + 8 * k < room; ++k)
            Put(synth, target, int(72 + 8 * k), data[k]);
        return file;
    }
    if (type == 1860) {
        for (size_t k = 0; k < length && 8 * k < room; ++k)
            Put(synth, target, int(8 * k), data[k]);
        return file;
    }
    if (type == 2461 || type == 2463) {
        const size_t pairs = std::min(length / 2, room);
        for (size_t k = 0; k < pairs; ++k) {
            int index = int(k);
            // Type 2463 takes at most 114 values and puts them eight places further on, at 8 to
            // 121, while type 2461 copies from place 0.
            if (type == 2463) {
                if (k > 113)
                    break;
                index = 8 + int(k);
            }
            Put(synth, target, index, int(GetSD7BitLH(data, k)));
        }
        return file;
    }

    // The generic copy, leaving the name's place free when the entry lacks the name.
    bool gap = false;
    const size_t nameLength = synth->m_nameEncoding == 9 ? 14 : synth->m_nameLength;
    // Room for the name is left out only when source and expected sizes differ, the name belongs
    // among the patch bytes and it is shorter than the patch. Name encoding 9 counts as 14 bytes
    // whatever the synth's name length says.
    if (a != v && synth->m_namesInNamePart == 0 && nameLength > 0 && nameLength < v) {
        v -= nameLength;
        gap = true;
    }
    const size_t nameOffset = synth->m_nameOffset > 0 ? size_t(synth->m_nameOffset) : 0;
    // Maps a source byte past the name. With a name of 8 bytes at offset 10 and 100 other bytes,
    // byte 9 stays at 9 and byte 10 goes to 18. A name at the start shifts everything, and one at
    // the end shifts nothing.
    const auto destination = [&](size_t k) -> size_t {
        if (!gap)
            return k;
        if (nameOffset == 0)
            return nameLength + k;
        if (nameOffset + nameLength < v)
            return k < nameOffset ? k : k + nameLength;
        return k;
    };
    const size_t n = std::min(a, v);
    // This format has a fixed layout and uses neither the gap nor n. Source bytes from 2 on go to
    // places from 9 on, 17 fewer than the stride: a stride of 49 fills places 9 to 40.
    if (format == 16) {
        const size_t raw = synth->m_patchStride > 17 ? synth->m_patchStride - 17 : 0;
        for (size_t k = 0; k < std::min(a, raw) && 2 + k < length; ++k)
            Put(synth, target, int(9 + k), data[2 + k]);
    } else if (format == 5) {
        // Pairs are read high byte first unless the device was found by name, where low byte first
        // applies except for the listed types.
        const bool highFirst = !named || OneOf(type, {629, 630, 631, 637, 638, 1404, 2713});
        for (size_t k = 0; k < n && 2 * k + 1 < length; ++k)
            Put(synth, target, int(destination(k)),
                int(highFirst ? GetSD2ByteHL(data, k) : GetSD2ByteLH(data, k)));
    } else if (format != 0) {
        for (size_t k = 0; k < n; ++k)
            Put(synth, target, int(destination(k)), data[k]);
    } else {
        // Format 0 is written straight into the body instead of through SetByte, so the bound is
        // tested here; it also covers a missing body, whose length is 0.
        for (size_t k = 0; k < n; ++k) {
            const size_t to = destination(k);
            if (to < size_t(target.length))
                target.data[to] = data[k];
        }
    }
    return file;
}

// ---- In the program -----------------------------------------------------------------------------

SDImportHooks SDImportProgramHooks(CWnd* owner)
{
    SDImportHooks hooks;
    hooks.newDataFile = [](int id) {
        DataFile* made = nullptr;
        StudioDoc.GetNewDataFile(id, nullptr, &made);
        return made;
    };
    hooks.infoWithId = [](int id) { return StudioDoc.GetInfoWithID(id); };
    // The hook is copied along with the struct, and the shared pointer lets the copies use one
    // window. It is opened at the first stored file, so an import that stores nothing opens none.
    auto window = std::make_shared<CWnd*>(nullptr);
    hooks.store = [owner, window](DataFile* file, bool& kept) {
        kept = false;
        if (*window == nullptr) {
            CWnd* dbase = NewCollectionWindow(owner);
            if (dbase == nullptr)
                return false;
            // Failing here returns false before the file is handed over, so ProcessLENTBlock still
            // owns it and frees it.
            if (!dbase->Create(nullptr, "", 3, CRect(40, 60, 440, 360), nullptr, 0)) {
                delete dbase;
                return false;
            }
            *window = dbase;
        }
        // SendMessage returns only after the message is handled, so the record can live on the
        // stack. The collection clears the first argument when it takes the file, and that is how
        // the result is read back.
        Message record{};
        record.m_code = 35;
        record.m_args[0] = file;
        (*window)->SendMessage(0x8000, 0, reinterpret_cast<LPARAM>(&record));
        // What the collection did not take is the import's to free.
        kept = record.m_args[0] == nullptr;
        // A file that was not taken is freed here, yet the import goes on; kept tells the caller
        // not to use the pointer again.
        if (!kept)
            FreeDataFile(static_cast<DataFile*>(record.m_args[0]));
        return true;
    };
    hooks.ask = [](const std::string& text) {
        return MessageBox(nullptr, text.c_str(), "SD Library Import", MB_YESNO);
    };
    return hooks;
}

int SDImportIntoCollection(CWnd* owner, const char* path)
{
    // The importer lives for one call, so a partly filled bank does not collect entries from the
    // next library.
    SDImportLibrary import(SDImportProgramHooks(owner));
    return import.Import(path);
}
