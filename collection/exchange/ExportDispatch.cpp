// The export dispatcher: the writer and the extension of each export type, the MIDI and SysEx
// files made by capturing the transmit path, and the refresh of the name-server files after a
// send.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "collection/DBasePrint.h"
#include "collection/exchange/Exchange.h"
#include "collection/exchange/ExchangeText.h"
#include "collection/exchange/SoundDiverImport.h"
#include "core/DataFile.h"
#include "core/LayerServices.h"
#include "core/Settings.h"
#include "core/SmallServices.h"
#include "core/VTBasics.h"
#include "core/codec/StorageFormats.h"
#include "core/disk/DiskAccess.h"
#include "core/disk/NeighbourServices.h"
#include "core/disk/VTDataList.h"
#include "hostshim/Files.h"
#include "macro/ByteCode.h"
#include "macro/Interpreter.h"

using namespace exchange;

namespace {

// Maps an export type to an extension and a writer, and creates the MIDI and SysEx files. Those
// files have no formatter of their own: DiskMidiWriteSMF points the capture fields of the VTBasics
// object at an open file and runs the ordinary send routines, so what they transmit lands there.
// AuditionExport feeds the same capture from the bank's audition macro. The capture fields are
// shared state and must be cleared before the file closes. Other parts of the program reach these
// functions through the services object that InstallExchange registers.
constexpr int kTypeSysExFile = 12;
constexpr int kTypeMidiFile = 13;
// Room the audition macro may write past the patch.
constexpr DWORD kMacroRoom = 200;
constexpr DWORD kShortestMacro = 2;

// Header and tempo map of a one-track file at 96 ticks per quarter, 2/4, 120 beats per minute;
// the track length at offset 18 is filled in at the end.
constexpr BYTE kSmfHeader[37] = {
    'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 0x60, 'M', 'T', 'r', 'k', 0, 0, 0, 0,
    0, 0xFF, 0x58, 4, 2, 2, 0x18, 8, 0, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20};
// Delta time 0 and the end-of-track event that the file format requires. It is written before the
// track is measured, so its four bytes count in the track length.
constexpr BYTE kEndOfTrack[4] = {0, 0xFF, 0x2F, 0};
// The 14 bytes of the header chunk plus the 4 letters of the track tag: 14 + 4 = 18.
constexpr DWORD kTrackLengthAt = 18;
// The first byte after the four length bytes, 18 + 4 = 22. The track length counts from here, so
// the 15 bytes of time signature and tempo in kSmfHeader belong to it.
constexpr DWORD kTrackStart = 22;

// Turns WriteTest's 0 for success into true, so that writes can be chained with &&.
bool Write(HANDLE file, const void* data, DWORD length)
{
    return WriteTest(file, data, length) == 0;
}

// The audition macro's messages for patch n of the bank.
void AuditionExport(VTBasics& basics, DataFile* bank, int n)
{
    Synth* synth = GetSynth(bank);
    BYTE* macro = bank->m_pAudi;
    // A missing macro counts as length 0, so the length test below also covers the null pointer
    // and macro[0] is read only when there are at least two bytes.
    const DWORD macroLength = macro != nullptr ? bank->m_audiLen : 0;
    if (synth == nullptr || macroLength < kShortestMacro || macro[0] == 0xFF)
        return;
    const DWORD patchSize = synth->m_patchStride;
    // Keeps the addition below from wrapping: a stride above 4294967095 would otherwise give a
    // buffer smaller than the patch.
    if (patchSize > UINT32_MAX - kMacroRoom)
        return;
    const DWORD bufferSize = patchSize + kMacroRoom;
    auto* buffer = reinterpret_cast<BYTE*>(basics.AllocMem(bufferSize, 0));
    DataFile* edit = buffer != nullptr ? AllocDataFile() : nullptr;
    // One exit for three allocations; each is released only if it was obtained. The buffer is not
    // yet attached to the scratch file here, so it is freed separately.
    if (edit == nullptr || !AllocChunk(&edit->m_pShdr, &edit->m_shdrLen, sizeof(Synth))) {
        if (edit != nullptr)
            FreeDataFile(edit);
        if (buffer != nullptr)
            basics.FreeMem(buffer, bufferSize);
        return;
    }
    // The buffer is lent to the scratch file for the conversion.
    std::memset(edit->m_pShdr, 0, sizeof(Synth));
    edit->m_pShdr->m_dataLength = patchSize;
    edit->m_pBody = buffer;
    edit->m_bodyLen = bufferSize;
    // The order matters: the general converter first, the second one only for number style 'C' and
    // only if the first declined, and the plain copy of the stored bytes only when neither
    // converted the patch.
    if (!BankConverters().BankToEditConvert(bank, edit, n) &&
        !(synth->m_numberStyle == 'C' &&
          BankConverters().BankYamahaBankToEd(bank, edit, static_cast<short>(n)))) {
        // The product is taken in 64 bits because BankRealOfs accepts only an unsigned offset.
        // Patch 70000 with a stride of 65536 gives 4587520000, which does not fit; the offset then
        // becomes UINT64_MAX and fails the bounds test below.
        const uint64_t logical = uint64_t(n) * patchSize;
        const uint64_t at = logical <= UINT32_MAX
                                ? uint64_t{synth->m_headerSize} +
                                      BankRealOfs(synth, static_cast<unsigned>(logical))
                                : UINT64_MAX;
        // A patch that runs past the end of the bank is copied only as far as the bank goes: with
        // a body of 1000 bytes, an offset of 900 and a stride of 256, 100 bytes are copied.
        if (bank->m_pBody != nullptr && at < bank->m_bodyLen)
            std::memcpy(buffer, bank->m_pBody + at,
                        size_t(std::min<uint64_t>(bank->m_bodyLen - at, patchSize)));
    }
    // Takes the buffer back before the scratch file is freed; the macro still reads it and FreeMem
    // releases it at the end.
    edit->m_pBody = nullptr;
    edit->m_bodyLen = 0;
    FreeDataFile(edit);
    std::vector<int> variables(kVVarBlockEntries, 0);
    variables[macro::kVarMidiChannel] = synth->m_auditionChannel;
    // The macro belongs to the bank, so the services object holds the pointer only during the call
    // and both fields are reset right after it.
    basics.m_macroCode = macro;
    basics.m_macroCodeLength = macroLength;
    // The macro is told the patch size, not the buffer size; the kMacroRoom bytes behind the patch
    // are spare room for its writes.
    basics.MidiMacroA(synth, macro, buffer, patchSize, synth->m_channel, n, 0, variables.data(),
                      0);
    basics.m_macroCode = nullptr;
    basics.m_macroCodeLength = 0;
    basics.FreeMem(buffer, bufferSize);
}

// The name-server switch of the preferences (its accessor answers 0 by design).
bool NameServerOn() { return GetConfig()->m_bytes[cfg::SonarNameServer] != 0; }

// Adapter between the program's service interface and the free functions. The leading :: in the
// calls is needed: inside the class the plain name finds the member, which would then call itself
// without end.
class ExchangeServices final : public VTCollectionServices {
public:
    int DiskMidi(VTBasics& basics, char* folder, char* name, DataFile* file, short type,
                 char* title, VTDataList* list) override
    {
        return ::DiskMidi(basics, folder, name, file, type, title, list);
    }
    int DiskMidiAuto(VTBasics& basics, DataFile* file, VTDataList* list) override
    {
        return ::DiskMidiAuto(basics, file, list);
    }
    int DiskMidiCubaseInstrument(VTBasics& basics, char* folder, char* name, DataFile* file,
                                 VTDataList* list) override
    {
        return ::DiskMidiCubaseInstrument(basics, folder, name, file, list);
    }
    int DiskMidiXMLInstrument(VTBasics& basics, char* folder, char* name, DataFile* file,
                              VTDataList* list) override
    {
        return ::DiskMidiXMLInstrument(basics, folder, name, file, list);
    }
    int ImportSoundDiverLibrary(CWnd* owner, const char* path) override
    {
        return SDImportIntoCollection(owner, path);
    }
    void PrintDataFile(DataFile* file, const char* path, const char* fileName) override
    {
        // Each print job gets its own printer object, so nothing carries over from one job to the
        // next.
        DataFilePrinter printer;
        Print(printer, file, path, fileName);
    }
};

}  // namespace

void InstallExchange()
{
    // Static, because the registered pointer must stay valid after this function returns. A second
    // call registers the same object again.
    static ExchangeServices services;
    SetCollectionServices(&services);
}

const char* ExportExtension(short type)
{
    // Indexed by type - 1, so the order is tied to the export type numbers: type 4 gives ".ini",
    // type 9 ".midnam". Type 5 has an empty extension, which is different from the null returned
    // for an unknown type.
    static const char* const kExtensions[] = {".mid", ".syx", ".txt", ".ini", "", ".syx",
                                              ".txt", ".txt", ".midnam", ".ini", ".ReaBank",
                                              ".logic", ".patchMap.xml", ".dev", ".csv"};
    if (type < 1 || type > 15)
        return nullptr;
    return kExtensions[type - 1];
}

void AppendExt(char* name, const char* ext)
{
    if (name == nullptr || ext == nullptr || name[0] == 0 || ext[0] == 0)
        return;
    // Everything from the last dot on is replaced: "Bank.old" with ".mid" becomes "Bank.mid". The
    // extension may come with or without its dot.
    if (char* dot = std::strrchr(name, '.'))
        *dot = 0;
    const size_t used = std::strlen(name);
    // The limit is fixed, so the caller must pass a buffer of at least 256 bytes. A name that
    // fills it loses the end of the extension instead of running over.
    std::snprintf(name + used, 256 - used, "%s%s", ext[0] == '.' ? "" : ".", ext);
}

int DiskMidi(VTBasics& basics, const char* folder, const char* name, DataFile* file, short type,
             const char* title, VTDataList* list)
{
    // An unknown type or a null folder or name ends here with 0, before a file is touched.
    const char* ext = ExportExtension(type);
    if (ext == nullptr || folder == nullptr || name == nullptr)
        return 0;
    // Working copies, since AppendExt edits the name in place and counts on 256 bytes. Longer
    // input is cut.
    char path[256];
    char base[256];
    std::snprintf(path, sizeof path, "%s", folder);
    std::snprintf(base, sizeof base, "%s", name);
    // This type keeps the name as the caller gave it, with its own extension.
    if (type != kExportCakewalkIns)
        AppendExt(base, ext);
    const char* text = title != nullptr ? title : "";
    switch (type) {
    // The fifth argument is the mode of DiskMidiWriteSMF: 1 for a MIDI file, 0 for raw SysEx, 2 +
    // n for the audition of patch n.
    case kExportMidiFile: return DiskMidiWriteSMF(basics, path, base, file, 1, list);
    case kExportSysEx: return DiskMidiWriteSMF(basics, path, base, file, 0, list);
    case kExportAudition: {
        // The caller passes the patch number as the title.
        const int patch = std::atoi(text);
        // Title "5" gives mode 7, which becomes patch 5 again further on. Text that is no number
        // reads as patch 0, and negative numbers are refused. The list is null because a list
        // would take precedence over the single file.
        return patch >= 0 ? DiskMidiWriteSMF(basics, path, base, file, 2 + patch, nullptr) : 0;
    }
    case kExportBankNames: return DiskMidiBankNames(basics, path, base, file, text);
    case kExportCakewalkIni: return DiskMidiCakewalk(basics, path, base, file, text, list);
    case kExportCakewalkIns: return DiskMidiCakewalkV3(basics, path, base, file, text, list, false);
    case kExportHexDump: return DiskMidiWriteAscii(basics, path, base, file, text, list);
    case kExportCubase: return DiskMidiCubaseInstrument(basics, path, base, file, list);
    case kExportMidnam: return DiskMidiXMLInstrument(basics, path, base, file, list);
    case kExportInstrumentIni: return DiskMidiTonevaultBankNames(basics, path, base, file);
    case kExportReaper: return DiskMidiReaperBankNames(basics, path, base, file, list);
    case kExportLogic: return DiskMidiLogicBankNames(basics, path, base, file, list);
    case kExportAcid: return DiskMidiAcidBankNames(basics, path, base, file, list);
    case kExportJammer: return DiskMidiJammerBankNames(basics, path, base, file, list);
    case kExportCsv: return DiskMidiBankNamesAndProperties(basics, path, base, file);
    default: return 0;
    }
}

int DiskMidiWriteSMF(VTBasics& basics, const char* folder, const char* name, DataFile* file,
                     int mode, VTDataList* list)
{
    if (mode < 0)
        return 0;
    // Only mode 1 gets the header, the trailer and a track length; an audition is captured in the
    // same raw format as SysEx.
    const int format = mode == 1 ? 1 : 0;
    HANDLE out = nullptr;
    int code = DiskWriteOpen(&out, folder, name, format == 1 ? kTypeMidiFile : kTypeSysExFile);
    if (code != kDiskOk || out == nullptr) {
        DiskDirectoryFix(nullptr, 0);
        return 0;
    }
    bool written = format == 0 || Write(out, kSmfHeader, sizeof kSmfHeader);
    // Everything this services object sends now goes into the file.
    basics.m_captureFormat = format;
    basics.m_captureFile = out;
    // After a failed header nothing is sent, but the capture fields are still reset and the file
    // is still closed below.
    if (written) {
        // A list takes precedence over the file, and its entries are sent whole whatever the mode
        // is.
        if (list != nullptr) {
            for (VTDataList* entry : Entries(list))
                basics.MidiSendDataFileAll(entry->m_pDataFile);
        } else if (IsDefined(file)) {
            if (mode <= 1)
                basics.MidiSendDataFileAll(file);
            else
                AuditionExport(basics, file, mode - 2);
        }
    }
    // Capture ends before the trailer is written and the handle closed; otherwise later sends
    // would go on using this handle.
    basics.m_captureFile = nullptr;
    basics.m_captureFormat = 0;
    if (written && format == 1) {
        written = Write(out, kEndOfTrack, sizeof kEndOfTrack);
        // Seeking to the end gives the file size. A result below 22 means that the seek failed or
        // the header is not complete.
        const long end = DiskSeek(out, 0, 2);
        written = written && end >= long(kTrackStart);
        if (written) {
            const DWORD track = DWORD(end) - kTrackStart;
            // The format stores the length with the high byte first. A file of 1000 bytes has a
            // track of 978, written as 00 00 03 D2.
            const BYTE length[4] = {BYTE(track >> 24), BYTE(track >> 16), BYTE(track >> 8),
                                    BYTE(track)};
            // Fills in the length and returns to the end of the file. Each step must succeed, or
            // the file is given up.
            written = DiskSeek(out, kTrackLengthAt, 0) == long(kTrackLengthAt) &&
                      Write(out, length, sizeof length) && DiskSeek(out, 0, 2) == end;
        }
    }
    // A failed write is dropped with the temporary file; the old file stays.
    code = written ? kDiskOk : kDiskCancelled;
    DiskAccessClose(out, code, "", name);
    // Success needs both the writes and the code as it stands after the close.
    return written && code == kDiskOk ? 1 : 0;
}

int DiskMidiAuto(VTBasics& basics, DataFile* file, VTDataList* list)
{
    if (!NameServerOn())
        return 0;
    // Here the file takes precedence and the list is used only without a defined file, the reverse
    // of DiskMidiWriteSMF. Exactly one of the two is passed on below.
    const bool withList = !IsDefined(file) && list != nullptr;
    if (!IsDefined(file) && !withList)
        return 0;
    int updated = 0;
    const int count = basics.MainSonarFilesCount(-1);
    // At most ten paths are handled, even if the count is higher. An empty path is skipped without
    // ending the loop.
    for (int i = 0; i < count && i < 10; ++i) {
        const char* path = basics.MainSonarFiles(i);
        if (path == nullptr || path[0] == 0)
            continue;
        char folder[256] = {};
        char name[256] = {};
        GenSplitFileName(path, folder, name);
        // Results are combined with |=, so one updated file is enough for a nonzero answer and a
        // failure does not stop the remaining ones. The final true sets this call apart from the
        // export in DiskMidi, which passes false.
        updated |= DiskMidiCakewalkV3(basics, folder, name, withList ? nullptr : file, "",
                                      withList ? list : nullptr, true);
    }
    return updated;
}
