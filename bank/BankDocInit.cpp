// VTBankDoc: the instrument INI of a bank and the initial values it gives undefined patches.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "core/InstrumentIni.h"
#include "bank/BankOpsSupport.h"
#include "bank/BankWindow.h"
#include "bank/VTBankDoc.h"
#include "core/DataFile.h"
#include "core/SmallServices.h"
#include "core/VTBasics.h"
#include "core/codec/StorageFormats.h"
#include "hostshim/Profile.h"

namespace {

using bankops::kIniPathSize;
// Keys read by index stop here, whatever a header claims as its voice byte count.
constexpr unsigned kMaxInitKeys = 1u << 16;

using InitValues = std::vector<std::pair<int, int>>;

// An INI entry; the default when there is no INI to read.
int IniInt(const char* section, const char* key, int defaultValue, const char* ini)
{
    return ini[0] != 0 ? InstrumentIniInt(section, key, defaultValue, ini) : defaultValue;
}

// Keys "0", "1", ... of a section below count whose value is not -1.
InitValues ReadIndexedValues(const char* section, unsigned count, const char* ini)
{
    InitValues values;
    const unsigned keys = std::min(count, kMaxInitKeys);
    for (unsigned i = 0; i < keys; ++i) {
        char key[16];
        std::snprintf(key, sizeof key, "%u", i);
        const int value = IniInt(section, key, -1, ini);
        if (value != -1)
            values.emplace_back(static_cast<int>(i), value);
    }
    return values;
}

}  // namespace

char* VTBankDoc::GetIniPath(char* path)
{
    path[0] = 0;
    if (synth == nullptr || basics == nullptr)
        return path;
    char defn[80];
    GetDefn(synth, defn, sizeof defn);
    char model[sizeof synth->m_model + 1] = {};
    std::memcpy(model, synth->m_model, sizeof synth->m_model);
    // Both names come from the bank's file: only plain names may lead into the instruments
    // folder.
    if (!IsPlainName(defn) || !IsPlainName(model))
        return path;
    char folder[256];
    basics->MainGetInstrPath(folder, sizeof folder);
    std::snprintf(path, kIniPathSize, "%s/%s/%s.ini", folder, defn, model);
    if (TFileName(path).Exists())
        return path;
    // The modules shipped with the program are read where the install keeps them, unless the
    // user installed the instrument.
    char resources[256];
    basics->MainGetResourcePath(resources, sizeof resources);
    char shipped[kIniPathSize];
    std::snprintf(shipped, sizeof shipped, "%s/Instruments/%s/%s.ini", resources, defn, model);
    if (TFileName(shipped).Exists())
        std::snprintf(path, kIniPathSize, "%s", shipped);
    return path;
}

// Writes logical byte i of patch n: with per-patch defined bits in the patch format at the
// patch's plain position, otherwise in the bank format at its real offset.
static void WriteInitByte(VTBankDoc& doc, unsigned n, int i, int value)
{
    const Synth* s = doc.synth;
    DataFile* bank = doc.bankFile;
    if (s == nullptr || bank == nullptr || doc.firstPatch == nullptr || i < 0)
        return;
    const uint64_t bankLength = bank->m_bodyLen - s->m_headerSize;
    const uint64_t logical =
        static_cast<uint64_t>(n) * s->m_patchStride + static_cast<uint64_t>(s->m_paramOffset);
    if (s->m_usesPatchBits != 0) {
        if (logical >= bankLength)
            return;
        ::SetByte(s, doc.firstPatch + logical, static_cast<int>(bankLength - logical), i, value);
    } else {
        if (logical > UINT32_MAX || bankLength > INT32_MAX)
            return;
        ::BankSetByte(s, doc.firstPatch, static_cast<int>(bankLength),
                      ::BankRealOfs(s, static_cast<unsigned>(logical)), i, value);
    }
}

void VTBankDoc::InitBank()
{
    if (basics == nullptr || synth == nullptr || bankFile == nullptr ||
        basics->MainAutoDefinePatchesAndBanks(-1) != 1)
        return;
    char ini[kIniPathSize];
    GetIniPath(ini);
    if (IniInt("Bank Init", "Enable", 0, ini) == 0) {
        if (DFXtra* x = GetXtra(bankFile))
            x->m_notDefined = 0;
        if (bankFile->m_pBdef != nullptr)
            std::memset(bankFile->m_pBdef, 0, bankFile->m_bdefLen);
        return;
    }
    const InitValues values = ReadIndexedValues("Bank Init", synth->m_paramCount, ini);
    const unsigned patches = synth->m_patchCount;
    if (synth->m_usesPatchBits != 0) {
        for (unsigned n = 0; n < patches && n / 8 < bankFile->m_bdefLen; ++n) {
            if (!bankops::BdefBit(bankFile, n))
                continue;
            for (const auto& [i, value] : values)
                WriteInitByte(*this, n, i, value);
            bankops::SetBitIn(bankFile->m_pBdef, bankFile->m_bdefLen, n, false);
        }
        return;
    }
    if (bankFile->m_pBody != nullptr) {
        const DWORD length = std::min(bankFile->m_bodyLen, DWORD{synth->m_dataLength});
        if (std::any_of(bankFile->m_pBody, bankFile->m_pBody + length,
                        [](BYTE b) { return b != 0; }))
            return;
        // Patches past the data are not there to write: the loop stops at the data's end.
        const uint64_t stride = std::max(DWORD{synth->m_patchStride}, DWORD{1});
        const uint64_t fit = std::min<uint64_t>(patches, bankFile->m_bodyLen / stride + 1);
        for (uint64_t n = 0; n < fit; ++n)
            for (const auto& [i, value] : values)
                WriteInitByte(*this, static_cast<unsigned>(n), i, value);
    }
    if (bankFile->m_pBdef != nullptr)
        std::memset(bankFile->m_pBdef, 0, bankFile->m_bdefLen);
}

int VTBankDoc::InitPatch(int n)
{
    if (synth == nullptr || bankFile == nullptr || n < 0 ||
        static_cast<unsigned>(n) >= synth->m_patchCount)
        return 0;
    char ini[kIniPathSize];
    GetIniPath(ini);
    char type[sizeof synth->m_dataType + 1] = {};
    std::memcpy(type, synth->m_dataType, sizeof synth->m_dataType);
    char specific[64];
    std::snprintf(specific, sizeof specific, "Bank Init %d %s", synth->m_instrumentId, type);
    const unsigned voiceBytes = synth->m_paramCount;

    if (IniInt(specific, "Enable", 0, ini) == 1) {
        const int editorId = IniInt(specific, "EditorID", 0, ini);
        const int controlId = IniInt(specific, "ControlID", 0, ini);
        const int tableId = IniInt(specific, "TableID", 0, ini);
        if (editorId != 0 && controlId != 0 && tableId != 0 && inGroup() && parentDoc != nullptr) {
            const LPARAM which = (static_cast<LPARAM>(static_cast<unsigned>(tableId)) << 16) |
                                 (static_cast<unsigned>(controlId) & 0xFFFF);
            const auto* table = reinterpret_cast<const int32_t*>(
                parentDoc->SendMessage(33159, static_cast<WPARAM>(editorId), which));
            if (table == nullptr)
                return 0;
            for (unsigned i = 0; i < std::min(voiceBytes, kMaxInitKeys); ++i)
                if (table[i] != 0)
                    WriteInitByte(*this, static_cast<unsigned>(n), static_cast<int>(i), table[i]);
        } else {
            // Every counted entry needs lines of its own, so the file's length bounds Count.
            const int count =
                std::min(IniInt(specific, "Count", 0, ini), IniLineCount(ini));
            for (int k = 0; k < count; ++k) {
                char key[24];
                std::snprintf(key, sizeof key, "%dI", k);
                const int index = IniInt(specific, key, -1, ini);
                // An index past the voice bytes names no byte of this patch.
                if (index < 0 || static_cast<unsigned>(index) >= voiceBytes)
                    continue;
                std::snprintf(key, sizeof key, "%dV", k);
                if (const int value = IniInt(specific, key, 0, ini); value != 0)
                    WriteInitByte(*this, static_cast<unsigned>(n), index, value);
            }
        }
    } else if (IniInt("Bank Init", "Enable", 0, ini) == 1) {
        for (const auto& [i, value] : ReadIndexedValues("Bank Init", voiceBytes, ini))
            WriteInitByte(*this, static_cast<unsigned>(n), i, value);
    } else {
        return 0;
    }
    bankops::SetBitIn(bankFile->m_pBdef, bankFile->m_bdefLen, static_cast<unsigned>(n), false);
    if (TVTBank* window = GetWnd())
        window->Invalidate();
    return 1;
}
