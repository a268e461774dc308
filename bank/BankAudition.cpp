// Auditioning a bank patch: a program change (with the bank-select controllers the header asks
// for) when the instrument holds the patch, else the patch's bytes through the bank's audition
// macro; then the audition tones.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bank/BankWindow.h"
#include "bank/VTBankDoc.h"
#include "core/DataFile.h"
#include "core/DefinedPatches.h"
#include "core/VTBasics.h"
#include "core/codec/StorageFormats.h"
#include "hostshim/FreeFunctions.h"
#include "macro/Interpreter.h"

namespace {

constexpr UINT kMsgAuditioning = 33065;  // to the owner window: lParam the bank
constexpr int kModeNoTonePause = 2;      // bank audition mode without the pause before tones
constexpr unsigned kTonePauseMs = 250;
constexpr DWORD kMacroRoom = 100000;     // room beyond the patch for the converted edit buffer
constexpr DWORD kShortestMacro = 3;
constexpr int kVarMidiChannel = 44;
constexpr BYTE kYamahaId = 0x43;

// Bank-select codes of Synth bytes 289 (LSB) and 290 (MSB).
constexpr int kCodeBankLow = -2;
constexpr int kCodeBankHigh = -3;
constexpr int kCodePatch = -4;
constexpr int kCodeSplit = -5;

struct ShortMessage {
    BYTE bytes[3];
    unsigned length;
};

bool PatchChangeForbidden(int mode) { return mode >= 5 && mode <= 7; }

// (n / 128 + 2 B - 2) in 7 bits, and n becomes its low 7 bits.
int SplitValue(int* n, int bank)
{
    const int value = (*n / 128 + 2 * bank - 2) & 0x7F;
    *n &= 0x7F;
    return value;
}

// The messages of a program change to patch n by the header's bank-select rules. A code that
// gives a negative value (none) leaves its message out; every data byte keeps 7 bits, so that a
// value past 127 cannot become a status byte.
std::vector<ShortMessage> PatchChangeMessages(const Synth& s, int n)
{
    const int mode = s.m_patchChangeStyle;
    const BYTE channel = s.m_auditionChannel & 0x0F;
    const int bank = s.m_deviceId;
    const int bank16 = s.m_deviceId | (s.m_deviceIdHigh << 8);
    const int msbCode = s.m_bankSelectMsb;
    const int lsbCode = s.m_bankSelectLsb;

    int h;
    switch (msbCode) {
    case kCodeBankLow: h = bank & 0x7F; break;
    case kCodeBankHigh: h = (bank16 >> 7) & 0x7F; break;
    case kCodeSplit: h = SplitValue(&n, bank); break;
    default: h = msbCode >= -1 ? msbCode : -1; break;
    }
    int l;
    switch (lsbCode) {
    case kCodeBankLow: l = bank & 0x7F; break;
    case kCodeBankHigh: l = (bank16 >> 7) & 0x7F; break;
    case kCodePatch: l = n; break;
    case kCodeSplit: l = SplitValue(&n, bank); break;
    default: l = lsbCode >= -1 ? lsbCode : -1; break;
    }

    std::vector<ShortMessage> messages;
    const auto controller = [&](BYTE number, int value) {
        if (value >= 0)
            messages.push_back({{BYTE(0xB0 | channel), number, BYTE(value & 0x7F)}, 3});
    };
    const auto program = [&](int value) {
        if (value >= 0)
            messages.push_back({{BYTE(0xC0 | channel), BYTE(value & 0x7F), 0}, 2});
    };

    if (mode == 1 || mode == 2 || mode == 8)
        controller(0x00, h >= 0 ? n / 16384 + h : -1);
    const int multiplier = s.m_programMultiplier != 0 ? s.m_programMultiplier : 1;
    int p = (lsbCode == kCodePatch ? 0 : n) * multiplier + s.m_programOffset;
    if (s.m_programsPerBank != 0) {
        if (l >= 0)
            l += p / s.m_programsPerBank;
        p %= s.m_programsPerBank;
    }
    if (mode == 1 || mode == 3 || mode == 8)
        controller(0x20, l >= 0 ? ((p / 128) & 0x7F) + l : -1);
    if (mode == 4)
        program(h);
    program(p);
    return messages;
}

bool AuditionStyleSendsPatchChange(const Synth& s)
{
    return s.m_romData == 1 && s.m_patchChangeStyle >= 1 && s.m_patchChangeStyle <= 4;
}

// Keeps the transfer's record of the macro's extent for one run, so that a macro part read from
// a file is never read past its end.
class MacroExtent {
public:
    MacroExtent(VTBasics& basics, BYTE* code, DWORD length) : m_basics(basics)
    {
        basics.m_macroCode = code;
        basics.m_macroCodeLength = length;
    }
    ~MacroExtent()
    {
        m_basics.m_macroCode = nullptr;
        m_basics.m_macroCodeLength = 0;
    }
    MacroExtent(const MacroExtent&) = delete;
    MacroExtent& operator=(const MacroExtent&) = delete;

private:
    VTBasics& m_basics;
};

}  // namespace

int VTBankDoc::Audition(int n)
{
    if (basics == nullptr || synth == nullptr || basics->MainAudition(-1) == 0)
        return 0;
    if (BankOut(n, GetKeyState(VK_OPTION) < 0) == 0)
        return 0;
    if (synth->m_patchChangeStyle == 7)
        return 1;
    const int mode = basics->MainBankAudition(-1);
    if (mode != kModeNoTonePause)
        basics->CreateDelayEvent(synth->m_portOut, kTonePauseMs);
    basics->PlayTonesPort(mode, synth->m_auditionChannel, synth->m_portOut);
    return 1;
}

void VTBankDoc::ParentChildAudition(int, bool) {}

int VTBankDoc::BankOut(int n, bool parentChild)
{
    if (basics == nullptr || synth == nullptr)
        return 0;
    if (n < 0 || static_cast<unsigned>(n) >= synth->m_patchCount) {
        basics->MonitorMsg("Audition cancelled, number out of range");
        return 0;
    }
    if (TVTBank* window = GetWnd())
        window->SendToOwner(kMsgAuditioning, 0, reinterpret_cast<LPARAM>(bankFile));
    ParentChildAudition(n, parentChild);

    const bool sync = GetIsSynchronized() || GetLocalSync();
    if (forceMacroAudition == 0) {
        const int mode = synth->m_patchChangeStyle;
        const bool currentUndefined = !VTBankNotDefined::GetPatchDefined(bankFile, bankStat->first);
        const bool inStep = basics->MainUseSynchronizedEditing(-1) != 0 && sync &&
                            inSyncMacroAudition == 0 && (mode | 2) != 7;
        if (currentUndefined || inStep || AuditionStyleSendsPatchChange(*synth))
            return SendPatchChange(n);
    }

    // The patch's bytes through the audition macro.
    BYTE* macro = bankFile->m_pAudi;
    const DWORD macroLength = macro != nullptr ? bankFile->m_audiLen : 0;
    if (macroLength < kShortestMacro)
        return 0;
    basics->MidiPatchBay(synth);
    const DWORD patchSize = synth->m_patchStride;
    const DWORD bufferSize = patchSize <= UINT32_MAX - kMacroRoom ? patchSize + kMacroRoom : 0;
    BYTE* buffer =
        bufferSize != 0 ? reinterpret_cast<BYTE*>(basics->AllocMem(bufferSize, 0)) : nullptr;
    DataFile* edit = buffer != nullptr ? basics->AllocDataFile() : nullptr;
    if (edit == nullptr || !AllocChunk(&edit->m_pShdr, &edit->m_shdrLen, sizeof(Synth))) {
        basics->MonitorMsg("Bank Audition - memory allocation failure");
        if (edit != nullptr)
            basics->FreeDataFile(edit);
        if (buffer != nullptr)
            basics->FreeMem(buffer, bufferSize);
        basics->MidiPBayRevert(synth);
        return 0;
    }
    // The buffer is lent to the file for the conversion: its length is the room it has, and
    // the header states the patch the macro is given, not that room.
    std::memset(edit->m_pShdr, 0, sizeof(Synth));
    edit->m_pShdr->m_dataLength = patchSize;
    edit->m_pBody = buffer;
    edit->m_bodyLen = bufferSize;

    if (!basics->BankToEditConvert(bankFile, edit, n) &&
        !(synth->m_manufacturerId == kYamahaId &&
          basics->BankYamahaBankToEd(bankFile, edit, static_cast<short>(n)))) {
        // The raw patch, as far as the bank holds it.
        const uint64_t logical = uint64_t(n) * patchSize;
        const uint64_t at = logical <= UINT32_MAX
                                ? uint64_t{synth->m_headerSize} +
                                      BankRealOfs(synth, static_cast<unsigned>(logical))
                                : UINT64_MAX;
        if (bankFile->m_pBody != nullptr && at < bankFile->m_bodyLen) {
            const uint64_t count = std::min<uint64_t>(bankFile->m_bodyLen - at, patchSize);
            std::memcpy(buffer, bankFile->m_pBody + at, static_cast<size_t>(count));
        }
    }
    edit->m_pBody = nullptr;
    edit->m_bodyLen = 0;
    basics->FreeDataFile(edit);

    std::vector<int> variables(kVVarBlockEntries, 0);
    variables[kVarMidiChannel] = synth->m_auditionChannel;
    {
        MacroExtent extent(*basics, macro, macroLength);
        basics->MidiMacroA(synth, macro, buffer, patchSize, synth->m_channel, n, 0,
                           variables.data(), 0);
    }
    basics->FreeMem(buffer, bufferSize);
    basics->MidiPBayRevert(synth);
    return 1;
}

int VTBankDoc::SendPatchChange(int n)
{
    if (basics == nullptr || synth == nullptr || PatchChangeForbidden(synth->m_patchChangeStyle))
        return 0;
    for (ShortMessage& message : PatchChangeMessages(*synth, n))
        basics->SendDataPort(message.bytes, message.length, synth->m_portOut);
    return 1;
}
