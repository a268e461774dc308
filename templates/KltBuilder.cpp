// Writing ".klt" template files.
#include "templates/KltBuilder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>

#include "controls/ControlInfo.h"
#include "controls/RecordBytes.h"
#include "controls/VTCharStrControl.h"
#include "controls/VTControl.h"
#include "editor/VTCallback.h"
#include "hostshim/Profile.h"
#include "hostshim/SafeFile.h"
#include "templates/ParmEdit.h"
#include "templates/VTWndo.h"
#include "templates/WJTables.h"

namespace {

// Builds a template file in memory as a signature followed by chunks, and saves it. ReadKltSource
// fills a KltSource from INI keys, compiling macros and making controls on the way; BuildKlt turns
// that into bytes and WriteKlt stores them. The global record comes first because its bytes also
// steer the Scrambler used on the later chunks. Scrambling keeps a running counter per slot, so
// the order in which macros and control records are written is part of the format. KltSource only
// points to its controls, so the list that owns them must outlive it.
constexpr unsigned kChecksumAt = 155;
// The largest 16-bit short, the type in which the compiler is given its sizes.
constexpr short kMacroCodeLimit = 32767;
// The init macro fills bytes 10 to 109 of the global record; the next field starts at 110, so a
// longer one would overwrite it.
constexpr unsigned kInitMacroSize = 100;

// The loader's descrambler run backwards: the same tables in the same order, inverted, with
// one running counter per key slot.
class Scrambler {
public:
    // Keeps the pointer to the global record and reads it at every call, so the record must
    // outlive this object. The tables are inverted once, here.
    Scrambler(const unsigned char* global, const WJTableSet& tables)
        : m_global(global), m_inverse(WJInvertTables(tables))
    {
    }
    void operator()(unsigned char* buffer, size_t length, int slot)
    {
        // Slot 0 is the text, 1 the macros and 2 the control records. A key of 0 leaves the bytes
        // plain and does not move the counter.
        const int key = m_global[128 + slot];
        if (key == 0)
            return;
        // A table count outside 1 to kWJTableCount falls back to the full set, which also keeps
        // the modulo below from dividing by zero.
        const int count = m_global[127] >= 1 && m_global[127] <= kWJTableCount ? m_global[127]
                                                                               : kWJTableCount;
        int& counter = m_counters[slot];
        for (size_t at = 0, block = 0; at < length; at += 16, ++block) {
            // Each block of 16 bytes takes the next table and wraps at count. With key 3, counter
            // 0 and 16 tables, the first block uses table 2, the second table 3, and after table
            // 15 comes table 0. The key is at least 1 here, so the index cannot be negative.
            const auto& table = m_inverse.t[(key + counter - 1 + static_cast<int>(block)) % count];
            for (size_t i = at; i < std::min(length, at + 16); ++i)
                buffer[i] = table[buffer[i]];
        }
        // Goes up by whole blocks plus one, not by blocks used: 40 bytes and 32 bytes both add 3,
        // though the second fills only 2 blocks. The reader must count the same way, or every
        // later body of the slot is garbled.
        counter += static_cast<int>(length / 16) + 1;
    }

private:
    const unsigned char* m_global;
    WJTableSet m_inverse;
    int m_counters[3] = {};
};

// High byte first: 300 is stored as 1, 44. Bits above the low 16 are dropped.
void Put16(unsigned char* p, unsigned v)
{
    p[0] = static_cast<unsigned char>(v >> 8);
    p[1] = static_cast<unsigned char>(v);
}

void KltBuilderAppend(std::vector<unsigned char>& out, const void* data, size_t n)
{
    const auto* p = static_cast<const unsigned char*>(data);
    out.insert(out.end(), p, p + n);
}

void AppendLong(std::vector<unsigned char>& out, unsigned v)
{
    const unsigned char b[4] = {static_cast<unsigned char>(v >> 24),
                                static_cast<unsigned char>(v >> 16),
                                static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
    KltBuilderAppend(out, b, 4);
}

// Writes exactly four characters of id, without a terminator, then the length of the body alone.
// An odd length gets no padding byte.
void AppendChunk(std::vector<unsigned char>& out, const char* id,
                 const std::vector<unsigned char>& body)
{
    KltBuilderAppend(out, id, 4);
    AppendLong(out, static_cast<unsigned>(body.size()));
    KltBuilderAppend(out, body.data(), body.size());
}

// The text of one key, or false when the section does not hold it.
bool KltBuilderKey(const char* file, const char* section, const char* key, std::string& value)
{
    // The default starts with a control character that a real value is unlikely to hold, so an
    // absent key can be told from an empty one. When it is absent, value keeps its old content.
    static const char kMissing[] = "\x01missing";
    // Longer values are cut to 4095 characters, macro sources included.
    char buffer[4096];
    GetPrivateProfileString(section, key, kMissing, buffer, sizeof buffer, file);
    if (std::strcmp(buffer, kMissing) == 0)
        return false;
    value = buffer;
    return true;
}

bool CompileMacro(VTCallback& callback, const std::string& text, std::vector<unsigned char>& code)
{
    // The compiler reads a statement to its end: the text gets one space more.
    std::string source = text + ' ';
    char* line = source.data();
    code.assign(static_cast<size_t>(kMacroCodeLimit), 0);
    // The cast to short fits because the callers' text comes from KltBuilderKey and is at most
    // 4095 characters, plus the added space. On failure code still has its full working size, so
    // callers must check the result before using it.
    const int length = callback.SynCompile(&line, 1, static_cast<short>(source.size()),
                                           code.data(), kMacroCodeLimit);
    if (length <= 0)
        return false;
    code.resize(static_cast<size_t>(length));
    return true;
}

// Sets the control's property rows from the keys of its section.
void ApplyRowsOnce(VTControl& control, const char* file, const char* section)
{
    // The list holds plain pointers that this function owns; the loop at the end deletes them, so
    // no path may return before it.
    CPtrArray rows;
    control.BuildParmEditList(rows, true);
    // A label's first row takes the plain key, a later one "<header>:<label>".
    // "Type" names the control's type: a row of that label always takes the long key.
    std::set<std::string> seen = {"Type"};
    std::string header;
    for (int i = 0; i < rows.GetSize(); ++i) {
        auto* row = static_cast<ParmEdit*>(rows[i]);
        if (!row->m_label)
            continue;
        if (dynamic_cast<HeaderEdit*>(row)) {
            header = row->m_label;
            continue;
        }
        // With "Size" under header "Font" and again under "Border", the first row reads key "Size"
        // and the second "Border:Size". A label counts as seen even when its key is absent, so
        // keys do not depend on which others are given.
        const std::string key =
            seen.insert(row->m_label).second ? row->m_label : header + ":" + row->m_label;
        std::string value;
        if (!KltBuilderKey(file, section, key.c_str(), value))
            continue;
        // Base 0 lets a colour be written in decimal or as 0x hex; a leading 0 makes it octal.
        if (auto* colour = dynamic_cast<ColorEdit*>(row))
            colour->SetColour(static_cast<unsigned>(std::strtoul(value.c_str(), nullptr, 0)));
        else
            row->SetVal(value.data());
    }
    for (int i = 0; i < rows.GetSize(); ++i)
        delete static_cast<ParmEdit*>(rows[i]);
}

// Twice: a row may add rows (a graph's number of points adds its points' rows).
void ApplyRows(VTControl& control, const char* file, const char* section)
{
    ApplyRowsOnce(control, file, section);
    ApplyRowsOnce(control, file, section);
}

}  // namespace

KltSource::KltSource() { KltDefaultGlobal(global); }

// The key bytes 128 to 130 stay 0, so a file built from these defaults is not scrambled. The
// checksum is left at 0 as well, since BuildKlt computes it.
void KltDefaultGlobal(unsigned char* record)
{
    std::memset(record, 0, kGlobalRecordSize);
    record[0] = 4;
    Put16(record + 4, 1);
    Put16(record + 6, 1);
    record[10] = 255;
    Put16(record + 110, 8);
    Put16(record + 112, 16);
    record[127] = 16;
}

unsigned char KltGlobalChecksum(const unsigned char* record)
{
    // A byte sum: the same in the file's byte order as in the record's own.
    VTWndo wndo;
    std::memcpy(static_cast<void*>(&wndo), record, kGlobalRecordSize);
    return wndo.getCSum();
}

std::vector<unsigned char> BuildKlt(const KltSource& source, const WJTableSet* tables)
{
    std::vector<unsigned char> out = {'V', 'T', 'T', 'M'};
    std::vector<unsigned char> global(source.global, source.global + kGlobalRecordSize);
    global[kChecksumAt] = KltGlobalChecksum(global.data());
    AppendChunk(out, "GLBL", global);
    // Made after the checksum is set, and tied to the local copy of the record, which must not be
    // resized from here on.
    Scrambler scramble(global.data(), tables ? *tables : WJDescrambleTables());

    std::vector<unsigned char> versions;
    std::set<int> types;
    for (VTControl* control : source.controls) {
        const ControlInfo* info = control ? FindControlInfoById(control->m_type) : nullptr;
        // Each control type gets one entry, in order of first use. A type without a ControlInfo
        // has no entry here, yet its record is still written below.
        if (!info || !types.insert(control->m_type).second)
            continue;
        KltBuilderAppend(versions, info->m_tag, 4);
        // The minor number fills the upper 16 bits and the version the lower: minor 2 with version
        // 5 gives 0x00020005.
        AppendLong(versions, unsigned(info->m_minor) << 16 | info->m_version);
    }
    AppendChunk(out, "CVER", versions);

    std::vector<unsigned char> bitmaps;
    AppendLong(bitmaps, static_cast<unsigned>(source.bitmaps.size()));
    for (size_t k = 0; k < source.bitmaps.size(); ++k) {
        // The length is stored in one byte, so a longer name is cut to 255 characters.
        const size_t n = std::min<size_t>(source.bitmaps[k].size(), 255);
        const unsigned char head[3] = {static_cast<unsigned char>(k >> 8),
                                       static_cast<unsigned char>(k),
                                       static_cast<unsigned char>(n)};
        KltBuilderAppend(bitmaps, head, 3);
        KltBuilderAppend(bitmaps, source.bitmaps[k].data(), n);
    }
    AppendChunk(out, "BMAP", bitmaps);

    std::vector<unsigned char> macros;
    AppendLong(macros, static_cast<unsigned>(source.macros.size()));
    // The map yields macros by ascending number, which fixes the order in which the slot's counter
    // runs. Number and length stay plain; a copy of the code is scrambled, as the source must not
    // change.
    for (const auto& [number, code] : source.macros) {
        const unsigned char head[2] = {static_cast<unsigned char>(number >> 8),
                                       static_cast<unsigned char>(number)};
        KltBuilderAppend(macros, head, 2);
        AppendLong(macros, static_cast<unsigned>(code.size()));
        std::vector<unsigned char> body = code;
        scramble(body.data(), body.size(), 1);
        KltBuilderAppend(macros, body.data(), body.size());
    }
    AppendChunk(out, "MACR", macros);

    std::vector<unsigned char> text(source.text.begin(), source.text.end());
    // The terminator is scrambled along with the text, so even an empty text gives a body of one
    // byte.
    text.push_back(0);
    scramble(text.data(), text.size(), 0);
    AppendChunk(out, "TEXT", text);

    // The record count stands where other chunks hold their length.
    KltBuilderAppend(out, "CTLS", 4);
    // The position is kept as an offset because the vector may move its memory while records are
    // added. The zero is replaced once the null controls have been left out of the count.
    size_t counted = out.size();
    AppendLong(out, 0);
    unsigned count = 0;
    for (VTControl* control : source.controls) {
        if (!control)
            continue;
        std::vector<unsigned char> record(control->SaveSize());
        control->Save(record.data(), static_cast<unsigned>(record.size()));
        // The first 8 bytes of each record stay readable. SaveSize must therefore be at least 8,
        // since the subtraction is unsigned.
        scramble(record.data() + 8, record.size() - 8, 2);
        KltBuilderAppend(out, record.data(), record.size());
        ++count;
    }
    const unsigned char n[4] = {static_cast<unsigned char>(count >> 24),
                                static_cast<unsigned char>(count >> 16),
                                static_cast<unsigned char>(count >> 8),
                                static_cast<unsigned char>(count)};
    std::memcpy(out.data() + counted, n, 4);
    return out;
}

bool WriteKlt(const char* path, const KltSource& source)
{
    const std::vector<unsigned char> bytes = BuildKlt(source);
    return path && HsWriteFileSafely(path, bytes.data(), bytes.size());
}

// Values are added to what source already holds, and keys that are absent leave the defaults.
// After a failure, source and owned keep everything read up to that point.
bool ReadKltSource(const char* iniPath, VTCallback& callback, KltSource& source,
                   std::vector<std::unique_ptr<VTControl>>& owned, std::string& error)
{
    std::string value;
    unsigned char* g = source.global;
    if (KltBuilderKey(iniPath, "Global", "Width", value))
        Put16(g + 4, static_cast<unsigned>(std::atoi(value.c_str())));
    if (KltBuilderKey(iniPath, "Global", "Height", value))
        Put16(g + 6, static_cast<unsigned>(std::atoi(value.c_str())));
    // Only the low four bits are kept, so 18 is stored as 2.
    if (KltBuilderKey(iniPath, "Global", "Skin Style", value))
        g[154] = static_cast<unsigned char>(std::atoi(value.c_str()) & 15);
    if (KltBuilderKey(iniPath, "Global", "No Scroll", value))
        g[114] = std::atoi(value.c_str()) ? 1 : 0;
    if (KltBuilderKey(iniPath, "Global", "Init Macro", value)) {
        std::vector<unsigned char> code;
        // The compile result is tested first, because after a failure the size of code means
        // nothing.
        if (!CompileMacro(callback, value, code) || code.size() > kInitMacroSize) {
            error = "the init macro does not compile into 100 bytes";
            return false;
        }
        // Clearing the whole area first removes the default first byte and leaves zeros after a
        // shorter macro.
        std::memset(g + 10, 0, kInitMacroSize);
        std::memcpy(g + 10, code.data(), code.size());
    }
    const int bitmaps = GetPrivateProfileInt("Bitmaps", "Count", 0, iniPath);
    for (int k = 0; k < bitmaps; ++k) {
        const std::string key = std::to_string(k);
        // A missing name still adds an empty entry, so that the position in the list stays the
        // bitmap's number.
        source.bitmaps.push_back(KltBuilderKey(iniPath, "Bitmaps", key.c_str(), value) ? value : "");
    }
    if (KltBuilderKey(iniPath, "Text", "Text", value))
        source.text = value;
    // Every number is tried, so macros may have gaps in their numbering, unlike the controls
    // below.
    for (int number = 0; number < 256; ++number) {
        const std::string section = "Macro " + std::to_string(number);
        if (!KltBuilderKey(iniPath, section.c_str(), "Source", value))
            continue;
        std::vector<unsigned char> code;
        if (!CompileMacro(callback, value, code)) {
            error = "macro " + std::to_string(number) + " does not compile";
            return false;
        }
        source.macros[number] = std::move(code);
    }
    // Stops at the first section without a Type: with controls 1, 2 and 4, the last is not read.
    for (int n = 1;; ++n) {
        const std::string section = "Control " + std::to_string(n);
        if (!KltBuilderKey(iniPath, section.c_str(), "Type", value))
            break;
        const ControlInfo* info = nullptr;
        for (ControlInfo* candidate : AppControls()) {
            if (value == candidate->m_name)
                info = candidate;
        }
        VTControl* made = info && info->m_factory ? info->m_factory(callback) : nullptr;
        if (!made) {
            error = section + ": no control type \"" + value + "\" can be made";
            return false;
        }
        // Ownership is handed over before the rows are applied, so the control is freed by owned
        // even if a later section fails.
        owned.emplace_back(made);
        ApplyRows(*made, iniPath, section.c_str());
        // A String List's own entries: "Strings", separated by "|".
        if (auto* list = dynamic_cast<VTCharStrControl*>(made);
            list && KltBuilderKey(iniPath, section.c_str(), "Strings", value)) {
            CStringArray entries;
            // "Sine||Saw" gives three entries, the middle one empty, and an empty value gives one
            // empty entry. At the last piece bar is npos, and substr then runs to the end of the
            // text.
            for (size_t start = 0;;) {
                const size_t bar = value.find('|', start);
                entries.Add(value.substr(start, bar - start).c_str());
                if (bar == std::string::npos)
                    break;
                start = bar + 1;
            }
            list->SetStringList(entries);
        }
        source.controls.push_back(made);
    }
    return true;
}
