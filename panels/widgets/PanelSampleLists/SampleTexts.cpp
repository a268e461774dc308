// The texts a control shows for a sample bank or a sample value. The caller sets what the value
// means with selector 50 (text mode, show-all, drums, bank list) and then asks; the show-all and
// drum flags hold for one text of a bank's samples only.
#include <cstdio>
#include <cstring>

#include "panels/widgets/PanelSampleLists/PanelSampleLists.h"
#include "panels/widgets/PanelSampleLists/SampleInfoV2.h"
#include "panels/widgets/PanelSampleLists/SampleTables.h"

using namespace Nautilus;

namespace {

// Turns a bank or sample value into display text, with m_textMode deciding what the value means.
// GetTextForValue checks the arguments, empties the output and hands over by m_version: 0 and 1 go
// to the OS1 routine, 2 and 3 to the OS2 one. Both read the sample catalogue through GetSampleInfo
// and look up names by position in a bank's arrays. The mode and flags are members shared between
// calls, so they must be set before each request that depends on them.
constexpr int kLastBankMode = 255;
constexpr int kSelectedDrumMode = 1024;

const char* NameAt(const CStringArray& names, long i)
{
    return i >= 0 && i < names.GetSize() ? static_cast<const char*>(names[static_cast<size_t>(i)]) : kNameNotAvailable;
}

// A position outside the array counts as not loaded, which also covers the -1 used for a sample
// that was not found.
bool LoadedAt(const SampleBank& bank, long i)
{
    return i >= 0 && i < bank.m_loaded.GetSize() && bank.m_loaded.GetAt(static_cast<int>(i)) != 0;
}

}  // namespace

void PanelSampleLists::GetTextForValue(char* out, long value, int size)
{
    if (!out || size <= 0 || m_version < 0 || m_version > 3)
        return;
    // Several branches below write nothing, for instance for a sample that is not loaded; they
    // rely on the text being empty already.
    out[0] = 0;
    if (m_version <= 1)
        GetTextForValueOS1(out, value, size);
    else
        GetTextForValueOS2(out, value, size);
    // Only modes 1 to 255 use up the flags. A bank name (mode 0) or the selected drum sample (mode
    // 1024) leaves them set for the next call.
    if (m_textMode >= 1 && m_textMode <= kLastBankMode) {
        m_textShowAll = 0;
        m_textDrums = 0;
    }
}

void PanelSampleLists::GetTextForValueOS1(char* out, long value, int size)
{
    SampleInfo& info = *GetSampleInfo();
    const size_t room = static_cast<size_t>(size);
    const int v = static_cast<int>(value);
    switch (m_textMode) {
    case 0: {
        static const char* const kBanks[4] = {"ROM mono", "ROM stereo", "RAM mono", "RAM stereo"};
        if (v < 0) {
            std::snprintf(out, room, "----------");
        } else if (v < 4) {
            std::snprintf(out, room, "%s", kBanks[v]);
        } else {
            // From 4 upwards, values run in mono and stereo pairs: 4 and 5 are EXs1, 6 and 7 are
            // EXs2, and the odd one is stereo.
            const int n = (v - 4) / 2 + 1;
            CString name;
            unsigned int loaded = 0;
            info.GetEXsBankInfo(m_pAccess, n, name, loaded);
            std::snprintf(out, room, "EXs%d %s (EXs%d-%s)", n, v % 2 ? "stereo" : "mono", n,
                          static_cast<const char*>(name));
        }
        return;
    }
    case 1:
        std::snprintf(out, room, "ROM m: %d %s", v,
                      m_textDrums ? SampleInfo::GetROMDrumSample(v) : SampleInfo::GetROMMonoSample(v));
        return;
    case 2:
        std::snprintf(out, room, "ROM s: %d %s", v, SampleInfo::GetROMStereoSample(v));
        return;
    case 3:
        std::snprintf(out, room, "RAM m: %d %s", v, NameAt(info.m_ramMultiNames, value));
        return;
    case 4:
        std::snprintf(out, room, "RAM s: %d %s", v, NameAt(info.m_ramStereoMultiNames, value));
        return;
    default:
        break;
    }
    if (m_textMode < 5 || m_textMode > kLastBankMode)
        return;
    // The same pairing, starting at mode 5: mode 8 gives n = 2 and kind 2, or kind 4 when the drum
    // flag is set.
    const int n = (m_textMode - 5) / 2 + 1;
    const int kind = (m_textMode - 5) % 2 + (m_textDrums ? 3 : 1);
    const SampleBank* bank = info.GetSampleBank(m_pAccess, kind, n);
    if (!bank)
        std::snprintf(out, room, "-unknown-");
    else if (LoadedAt(*bank, value) || m_textShowAll)
        std::snprintf(out, room, "%.4d: %s", v, NameAt(bank->m_names, value));
}

void PanelSampleLists::GetTextForValueOS2(char* out, long value, int size)
{
    SampleInfo& info = *GetSampleInfo();
    const size_t room = static_cast<size_t>(size);
    const int v = static_cast<int>(value);
    if (m_textMode == kSelectedDrumMode) {
        Uuid uuid = SelectedUuid(m_pAccess);
        // The lowest bit of the last UUID byte selects mono or stereo. It is moved into the kind,
        // 3 or 4 for drums, and then cleared, because the bank is looked up by the UUID without
        // it.
        const int kind = (uuid[15] & 1) + 3;
        uuid[15] &= 0xFE;
        if (const SampleBank* bank = info.GetSampleBank(m_pAccess, kind, uuid.data()))
            std::snprintf(out, room, "%s", NameAt(bank->m_names, value));
        return;
    }
    if (m_textMode == 0) {
        CString name;
        unsigned int loaded = 0;
        info.GetEXsBankInfo(m_pAccess, v, name, loaded);
        // A bank that reports nothing loaded shows dashes even if a name was filled in.
        std::snprintf(out, room, "%s", loaded ? static_cast<const char*>(name) : "----------");
        return;
    }
    if (m_textMode < 1 || m_textMode > kLastBankMode)
        return;
    const int base = m_textDrums ? 3 : 1;
    if (m_textBankList != 0) {
        const int position = m_textMode - 1;
        // The shift binds tighter than the mask, so this takes bits 4 to 7: 0x10 gives list 1. The
        // low four bits play no part here.
        const int list = m_textBankList >> 4 & 0xF;
        Uuid uuid = {};
        // The drum flag comes first, so the list number is ignored for drums.
        const unsigned char* listed = m_textDrums   ? info.GetDrumBankUUIDFromIndex(position)
                                      : list == 1 ? info.GetSTR1BankUUIDFromIndex(position)
                                      : list == 0 ? info.GetWaveSeqBankUUIDFromIndex(position)
                                                  : nullptr;
        if (listed)
            std::memcpy(uuid.data(), listed, uuid.size());
        const int kind = (uuid[15] & 1) + base;
        uuid[15] &= 0xFE;
        const SampleBank* bank = info.GetSampleBank(m_pAccess, kind, uuid.data());
        // The value is a sample's number (a sample control's own value, which names samples not
        // loaded too), so the name is that sample's, wherever it stands in the bank.
        const int at = bank ? bank->Find(v) : -1;
        if (!bank)
            std::snprintf(out, room, "-unknown-");
        else if (LoadedAt(*bank, at) || m_textShowAll)
            std::snprintf(out, room, "%.4d: %s", v, NameAt(bank->m_names, at));
        // The bank list serves one text only. Left set, it would make the next call read its mode
        // as a list position instead of a bank value.
        m_textBankList = 0;
        return;
    }
    const int bankValue = m_textMode - 1;
    const SampleBank* bank = nullptr;
    // Modes 3 and 4 land here and ask for sample bank 1 or 2; the drum flag has no effect on that
    // choice.
    if (bankValue == 2 || bankValue == 3) {
        bank = info.GetSmpBank((bankValue & 1) + 1);
    } else {
        const Uuid uuid = FactoryUuid(bankValue);
        bank = info.GetSampleBank(m_pAccess, (bankValue & 1) + base, uuid.data());
    }
    if (!bank) {
        std::snprintf(out, room, "-unknown-");
        return;
    }
    // Here the value is a position, unlike in the bank-list branch, so the displayed number has to
    // be fetched. Position 0 may show as 0012 if that is the sample's number.
    const int number = value >= 0 && value < bank->m_numbers.GetSize()
                           ? static_cast<int>(bank->m_numbers.GetAt(static_cast<int>(value)))
                           : 0;
    if (LoadedAt(*bank, value) || m_textShowAll)
        std::snprintf(out, room, "%.4d: %s", number, NameAt(bank->m_names, value));
    else
        std::snprintf(out, room, "%.4d: ", number);
}
