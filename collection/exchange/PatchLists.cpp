// Plain patch lists: bank names as text, the old sequencer INI, a hex dump, the instrument
// module's bank section and a comma-separated list with tags and text properties.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "collection/DBaseExport.h"
#include "collection/exchange/Exchange.h"
#include "collection/exchange/ExchangeText.h"
#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/disk/VTDataList.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Profile.h"

using namespace exchange;

namespace {

// The tag part is a run of fixed slots, eight of 16 bytes for a patch, so tag t of patch i is
// entry i * 8 + t. Patch 2's first tag is entry 16 and starts at byte 256.
constexpr DWORD kTagsPerPatch = 8;
constexpr DWORD kTagLength = 16;

// Data whose size varies have no fixed patch places to list.
bool VariableSize(const DataFile* file) { return GetSynth(file)->m_startUndefined != 0; }

// Entry i of a part of `each` bytes a patch, up to its first zero; empty when absent.
std::string PartText(const char* part, DWORD length, DWORD each, DWORD i)
{
    // The product is formed in 64 bits so that it cannot wrap past the length test. An entry that
    // fits only in part counts as absent: with 40 bytes and 16 an entry, entry 2 would need 48 and
    // gives an empty text.
    if (part == nullptr || uint64_t(i + 1) * each > length)
        return {};
    return Field(part + size_t(i) * each, each);
}

// Filename, Make, Data, Notes and Tags lines of types 3 and 7.
void PrintHead(ExportOutput& out, const DataFile* file, const char* title)
{
    const Synth* synth = GetSynth(file);
    out.Printf("Filename: %s\n", title);
    out.Printf("Make: %s\n", InstrumentName(file).c_str());
    out.Printf("Data: %s\n", DataTypeName(synth).c_str());
    // Passing the part's own length as the entry size makes the whole part entry 0, so one helper
    // serves both these single texts and the per-patch slots.
    out.Printf("Notes: %s\n", PartText(file->m_pComm, file->m_commLen, file->m_commLen, 0).c_str());
    out.Printf("Tags: %s\n\n", PartText(file->m_pFind, file->m_findLen, file->m_findLen, 0).c_str());
}

}  // namespace

// The caller's buffer must hold 64 bytes; a longer number is cut to fit, terminator included.
void DiskMidiBankNums(const Synth* synth, char* text, int i)
{
    std::snprintf(text, 64, "%s ", NumberText(synth, i).c_str());
}

// Returns 0 without asking or writing when there is nothing to list, 1 once the list is saved, and
// otherwise what OpenFailed gives.
int DiskMidiBankNames(VTBasics& basics, const char* folder, const char* name, DataFile* file,
                      const char* title)
{
    if (!IsDefined(file) || VariableSize(file))
        return 0;
    const Synth* synth = GetSynth(file);
    const bool perLine =
        MessageBox(nullptr,
                   "Choose YES for a name per line\n\nChoose NO for tab delimited output (for "
                   "Database work)",
                   "Print Option", MB_YESNO) == IDYES;
    ExportOutput out;
    PrintHead(out, file, title);
    const int n = PatchCount(file);
    for (int i = 0; i < n; ++i) {
        out.Printf("%s %s\t", NumberText(synth, i).c_str(), PatchName(basics, file, i).c_str());
        // The bracketed figure is the zero-based index, whatever numbering the synth uses in
        // front. Patch 5 ends in " (5)" and then a line break or a tab, so with NO the patches
        // share one line.
        out.Printf(perLine ? " (%d)\n" : " (%d)\t", i);
    }
    out.Put("\n");
    return out.Save(ExportPath(folder, name)) ? 1 : OpenFailed();
}

int DiskMidiCakewalk(VTBasics& basics, const char* folder, const char* name, DataFile* file,
                     const char* title, VTDataList* list)
{
    // A list takes precedence over the single file. From a list, entries with fewer than two
    // patches are left out, while a file passed alone is taken even with one patch.
    std::vector<DataFile*> files;
    if (list != nullptr) {
        for (VTDataList* entry : Entries(list))
            if (PatchCount(entry->m_pDataFile) >= 2 && IsDefined(entry->m_pDataFile))
                files.push_back(entry->m_pDataFile);
    } else if (IsDefined(file)) {
        files.push_back(file);
    }
    if (files.empty())
        return 0;
    const std::string path = ExportPath(folder, name);
    char section[400];
    char key[16];
    for (DataFile* each : files) {
        const Synth* synth = GetSynth(each);
        std::snprintf(section, sizeof section, "%s - %s %s", title, InstrumentName(each).c_str(),
                      DataTypeName(synth).c_str());
        // The index section names each bank's own section, so both must use the same string. Keys
        // in that section are zero-based patch indexes and start again at 0 for each file.
        WritePrivateProfileString("List of Lists", section, "", path.c_str());
        const int n = PatchCount(each);
        for (int i = 0; i < n; ++i) {
            std::snprintf(key, sizeof key, "%d", i);
            const std::string value = NumberText(synth, i) + " " + PatchName(basics, each, i);
            WritePrivateProfileString(section, key, value.c_str(), path.c_str());
        }
    }
    ServiceProfile();
    return 1;
}

// Returns 1 when no byte of the row reaches 0xF0, the start of the MIDI system messages, and 0
// otherwise; the dump below ignores the result. The row takes 75 bytes with its terminator for a
// five-digit offset and 78 for an eight-digit one, so the buffer must hold at least that.
int AsciiBuildLine(char* line, const BYTE* data, unsigned offset, unsigned length)
{
    int plain = 1;
    int used = std::snprintf(line, 16, "%5.5X:  ", offset);
    for (unsigned k = 0; k < 16; ++k) {
        if (offset + k < length) {
            used += std::snprintf(line + used, 4, "%2.2X ", data[offset + k]);
            if (data[offset + k] >= 0xF0)
                plain = 0;
        } else {
            // Blanks as wide as a byte's hex digits keep the text column in place on a short last
            // row.
            used += std::snprintf(line + used, 4, "   ");
        }
    }
    used += std::snprintf(line + used, 3, "  ");
    for (unsigned k = 0; k < 16; ++k) {
        char c = ' ';
        if (offset + k < length) {
            const BYTE b = data[offset + k];
            // Printable ASCII is shown as it is and other values become a dot: 0x41 gives A, while
            // 0x0A and 0x7F give a dot.
            c = b >= 0x20 && b <= 0x7E ? char(b) : '.';
        }
        line[used++] = c;
    }
    line[used] = 0;
    return plain;
}

int DiskMidiWriteAscii(VTBasics&, const char* folder, const char* name, DataFile* file,
                       const char* title, VTDataList* list)
{
    std::vector<DataFile*> files;
    if (list != nullptr) {
        const std::vector<VTDataList*> entries = Entries(list);
        for (size_t i = 0; i < entries.size(); ++i) {
            DataFile* each = entries[i]->m_pDataFile;
            // The first entry is taken unchecked so that the test below can refuse the whole list
            // when it is undefined. Later entries that are undefined or vary in size are just
            // skipped.
            if (i == 0 || (IsDefined(each) && !VariableSize(each)))
                files.push_back(each);
        }
    } else if (IsDefined(file)) {
        files.push_back(file);
    }
    if (files.empty() || !IsDefined(files.front()))
        return 0;
    ExportOutput out;
    char line[100];
    for (DataFile* each : files) {
        PrintHead(out, each, title);
        const Synth* synth = GetSynth(each);
        // The dump follows the length the synth declares, cut to what the body holds. Without a
        // body the length is 0, so the head is printed and the null pointer is not read.
        const unsigned length =
            unsigned(std::min<uint64_t>(uint64_t{synth->m_dataLength}, each->m_pBody != nullptr ? each->m_bodyLen : 0));
        for (unsigned at = 0; at < length; at += 16) {
            AsciiBuildLine(line, each->m_pBody, at, length);
            out.Printf("%s\n", line);
        }
        out.Put("\n\n");
    }
    return out.Save(ExportPath(folder, name)) ? 1 : OpenFailed();
}

int DiskMidiTonevaultBankNames(VTBasics& basics, const char* folder, const char* name,
                               DataFile* file)
{
    if (!IsDefined(file) || VariableSize(file))
        return 0;
    const Synth* synth = GetSynth(file);
    ExportOutput out;
    const int n = PatchCount(file);
    for (int i = 0; i < n; ++i) {
        // A new section starts at every 128th patch and raises the LSB by one while the MSB stays.
        // With LSB 3 and 300 patches, the sections at patches 0, 128 and 256 carry LSB 3, 4 and 5.
        if (i % 128 == 0) {
            out.Printf("[MSB%d:LSB%d]\n", int(synth->m_bankSelectMsb),
                       int(synth->m_bankSelectLsb) + i / 128);
            out.Printf("Name=%s\n", DataTypeName(synth).c_str());
            out.Printf("Type Name=%s\n", Field(synth->m_unitType).c_str());
            out.Printf("Type=%d\n", 0);
            out.Printf("ROM=%d\n", int(synth->m_romData));
        }
        // Each section holds programs 0-127, as the bank list reader takes them.
        out.Printf("%d=%s %s\n", i % 128, Trim(NumberText(synth, i)).c_str(),
                   Trim(PatchName(basics, file, i)).c_str());
    }
    out.Put("\n");
    return out.Save(ExportPath(folder, name)) ? 1 : OpenFailed();
}

int DiskMidiBankNamesAndProperties(VTBasics& basics, const char* folder, const char* name,
                                   DataFile* file)
{
    if (!IsDefined(file) || VariableSize(file))
        return 0;
    const Synth* synth = GetSynth(file);
    ExportOutput out;
    // These sixteen columns must stay in step with the order of the writes in the loop: name,
    // number, eight tags, six texts.
    out.Put("Name,Number,Tag 1,Tag 2,Tag 3,Tag 4,Tag 5,Tag 6,Tag 7,Tag 8,Author,Song,Musician,"
            "Band,Long Name,Copyright\n");
    const int n = PatchCount(file);
    // A missing or short part gives an empty text, and the commas are written regardless, so later
    // columns do not shift.
    const auto text = [&](const char* part, DWORD length, int i) {
        return DBaseCsvField(PartText(part, length, kTextPerPatch, DWORD(i)));
    };
    for (int i = 0; i < n; ++i) {
        out.Put(DBaseCsvField(PatchName(basics, file, i)) + "," + DBaseCsvField(NumberText(synth, i) + " ") + ",");
        // Patch 3 reads entries 24 to 31 of the tag part.
        for (DWORD t = 0; t < kTagsPerPatch; ++t)
            out.Put(DBaseCsvField(PartText(file->m_pFind, file->m_findLen, kTagLength,
                                 DWORD(i) * kTagsPerPatch + t)) + ",");
        out.Put(text(file->m_pAuth, file->m_authLen, i) + "," +
                text(file->m_pSong, file->m_songLen, i) + "," +
                text(file->m_pMscn, file->m_mscnLen, i) + "," +
                text(file->m_pBand, file->m_bandLen, i) + "," +
                text(file->m_pLnam, file->m_lnamLen, i) + "," +
                text(file->m_pCprt, file->m_cprtLen, i) + "\n");
    }
    out.Put("\n");
    return out.Save(ExportPath(folder, name)) ? 1 : OpenFailed();
}
