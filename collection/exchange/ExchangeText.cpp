/*
 * Turns data file headers into the text that exports print, and carries finished text to disk.
 * Header readers go through GetSynth and answer with an empty string or 0 when there is no header,
 * so callers can chain them without testing first. Writers append to an ExportOutput and call Save
 * once, with a path already converted by ExportPath. The list helpers drop entries without a data
 * file, so callers may use the pointer of each entry directly.
 */
#include "collection/exchange/ExchangeText.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/codec/PatchNames.h"
#include "core/disk/NeighbourServices.h"
#include "core/disk/VTDataList.h"
#include "hostshim/Files.h"
#include "hostshim/SafeFile.h"

namespace exchange {

// The width bounds the search for the zero, so a field filled to its last byte needs no
// terminator.
std::string Field(const char* text, size_t width)
{
    if (text == nullptr)
        return {};
    return std::string(text, strnlen(text, width));
}

// Only blanks are cut, not tabs; a text of nothing but blanks becomes empty.
std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    const size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

// A file with a header but no extra data counts as defined, since only the flag in the extra data
// can deny it.
bool IsDefined(const DataFile* file)
{
    if (file == nullptr || GetSynth(file) == nullptr)
        return false;
    const DFXtra* xtra = GetXtraHead(file);
    return xtra == nullptr || xtra->m_notDefined == 0;
}

// A studio name that is not empty wins and is returned untrimmed. Otherwise the trimmed make and
// model are joined by one blank, or the one that is present stands alone.
std::string InstrumentName(const DataFile* file)
{
    if (const DFXtra* xtra = GetXtraHead(file)) {
        std::string name = Field(xtra->m_instrumentName);
        if (!name.empty())
            return name;
    }
    const Synth* synth = GetSynth(file);
    if (synth == nullptr)
        return {};
    const std::string make = Trim(Field(synth->m_make));
    const std::string model = Trim(Field(synth->m_model));
    if (make.empty())
        return model;
    return model.empty() ? make : make + " " + model;
}

std::string DataTypeName(const Synth* synth)
{
    return synth != nullptr ? Field(synth->m_dataType) : std::string();
}

std::string UnitType(const Synth* synth)
{
    if (synth == nullptr)
        return {};
    std::string unit = Field(synth->m_unitType);
    return unit.empty() ? DataTypeName(synth) : unit;
}

// The first kind wins when both bank-select fields are set.
int GetBankType(const Synth* synth)
{
    if (synth == nullptr)
        return 0;
    if (synth->m_bankSelect1 != 0)
        return 1;
    return synth->m_bankSelect2 != 0 ? 2 : 0;
}

int Method(const Synth* synth) { return synth != nullptr ? synth->m_patchChangeStyle : 0; }

std::string PatchName(VTBasics& basics, const DataFile* file, int i, int nameWidth)
{
    char name[VTBasics::kPatchNameSize] = {};
    basics.GetPatchName(const_cast<DataFile*>(file), i, name);
    std::string text = name;
    const Synth* synth = GetSynth(file);
    // The cut comes before the blanks are stripped, so a blank left at the cut goes too: "Pad One"
    // at width 4 becomes "Pad " and then "Pad".
    if (synth != nullptr && synth->m_namesInNamePart != 0 && text.size() > size_t(nameWidth))
        text.resize(size_t(nameWidth));
    while (!text.empty() && (text.back() == ' ' || text.back() == 0))
        text.pop_back();
    return text;
}

std::string NumberText(const Synth* synth, int i)
{
    char number[64] = {};
    MakeNumberStr(synth, number, sizeof number, i);
    return number;
}

int PatchCount(const DataFile* file)
{
    const Synth* synth = GetSynth(file);
    if (synth == nullptr)
        return 0;
    // Clamped so that a huge stored count can't turn negative in the int that callers loop on.
    return synth->m_patchCount > 0x7FFFFFFF ? 0x7FFFFFFF : int(synth->m_patchCount);
}

// With device id 17, code -2 gives 17 and code -5 gives 2 x 17 + 126 = 160, which is 32 in 7 bits.
// Without fiveToo, -5 comes back unchanged, so the caller must expect a negative value.
int DecodeBankByte(const Synth* synth, int code, bool fiveToo)
{
    switch (code) {
    case -2: return synth->m_deviceId & 0x7F;
    case -3: return ((synth->m_deviceId | synth->m_deviceIdHigh << 8) >> 7) & 0x7F;
    case -5:
        if (fiveToo)
            return ((2 * synth->m_deviceId + 126) & ~1) & 0x7F;
        return code;
    default: return code;
    }
}

std::vector<VTDataList*> Entries(VTDataList* list)
{
    std::vector<VTDataList*> entries;
    // A chain that loops back on itself is walked once.
    for (VTDataList* entry = list; entry != nullptr && entries.size() < 100000;
         entry = entry->m_pNext) {
        if (entry->m_pDataFile != nullptr)
            entries.push_back(entry);
    }
    return entries;
}

// The result may point at single, so single must outlive the returned vector. The lone file is
// used only when the list yields no entry.
std::vector<VTDataList*> EntriesOrFile(VTDataList* list, DataFile* file, VTDataList& single)
{
    std::vector<VTDataList*> entries = Entries(list);
    if (entries.empty() && file != nullptr) {
        single.m_pDataFile = file;
        entries.push_back(&single);
    }
    return entries;
}

// Tests by opening for reading, so a file that exists but can't be opened counts as absent.
bool FileExists(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return in.good();
}

bool ReadWholeFile(const std::string& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream all;
    all << in.rdbuf();
    bytes = all.str();
    // An empty file still succeeds with empty bytes: copying nothing sets the fail state on the
    // string stream, not on the input stream tested here.
    return !in.bad();
}

bool IsXmlReserved(char c)
{
    switch (c) {
    case '&': case '~': case '`': case '@': case ':': case ';': case '[': case ']': case '<':
    case '>': case '"': case '\'': case '!': case '#':
        return true;
    default:
        return false;
    }
}

void XMLReplaceInvalidChars(std::string& text)
{
    // Most names need nothing: they are left as they are.
    bool plain = true;
    for (char c : text) {
        // Unsigned, so that bytes of 0x80 and above compare as large values where char is signed.
        // Each such byte becomes its own blank, so a two-byte UTF-8 character leaves two.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7F || IsXmlReserved(c)) {
            plain = false;
            break;
        }
    }
    if (plain)
        return;
    std::string out;
    out.reserve(text.size());
    // Building a second string in one pass keeps the ampersand of a new reference from being
    // escaped again. An ampersand, 0x26, becomes "&#x026;".
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7F) {
            out += ' ';
        } else if (IsXmlReserved(c)) {
            char reference[12];
            std::snprintf(reference, sizeof reference, "&#x0%.2x;", byte);
            out += reference;
        } else {
            out += c;
        }
    }
    text.swap(out);
}

void ExportOutput::Printf(const char* format, ...)
{
    char small[512];
    va_list args;
    va_start(args, format);
    va_list again;
    // The first vsnprintf uses up args, so the second pass for long text needs its own copy, which
    // must be ended on every path out.
    va_copy(again, args);
    const int length = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (length < 0) {
        va_end(again);
        return;
    }
    // The length leaves out the closing zero: 511 characters fit the small buffer, while 512 take
    // the second pass.
    if (size_t(length) < sizeof small) {
        m_text.append(small, size_t(length));
    } else {
        const size_t at = m_text.size();
        // One extra byte makes room for the zero vsnprintf writes; the last resize drops it so
        // that the next append follows the text directly.
        m_text.resize(at + size_t(length) + 1);
        std::vsnprintf(m_text.data() + at, size_t(length) + 1, format, again);
        m_text.resize(at + size_t(length));
    }
    va_end(again);
}

bool ExportOutput::Save(const std::string& path) const
{
    // An empty path fails here without any attempt to write.
    return !path.empty() && HsWriteFileSafely(path.c_str(), m_text.data(), m_text.size());
}

std::string ExportPath(const char* folder, const char* name)
{
    std::string path = folder != nullptr ? folder : "";
    // A slash is added only after a folder that lacks a separator. An empty or null folder gives
    // the bare name, not a path from the root.
    if (!path.empty() && path.back() != '/' && path.back() != '\\' && path.back() != ':')
        path += '/';
    path += name != nullptr ? name : "";
    // Win2PosixPath edits its argument in place, so it gets a writable, zero-terminated copy.
    std::vector<char> buffer(path.begin(), path.end());
    buffer.push_back(0);
    Win2PosixPath(buffer.data(), false);
    return buffer.data();
}

int OpenFailed(const char* message) { return AutoFalseMsg(message); }

}  // namespace exchange
