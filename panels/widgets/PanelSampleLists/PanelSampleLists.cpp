// PanelSampleLists's object: the catalogue's timers, the device's replies and the dispatcher.
#include "panels/widgets/PanelSampleLists/PanelSampleLists.h"

#include <cstring>

#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "panels/frame/NautilusSysEx.h"
#include "panels/widgets/PanelSampleLists/SampleInfoNautilus.h"
#include "panels/widgets/PanelSampleLists/SampleInfoV2.h"
#include "panels/widgets/PanelSampleLists/SampleTables.h"

using namespace Nautilus;

namespace {

// The library's catalogues, shared by every object of the process.
SampleInfo sampleInfo;
SampleInfoV2 sampleInfoV2;
// Because the catalogues are shared, their queue, waiting flag and clock are too; the restart and
// notify deadlines belong to each panel object.
SampleInfoNautilus sampleInfoNautilus;

constexpr unsigned char kCatalogueFunction = 0x31;
constexpr int kLastSubCode = 0x13;
constexpr uint32_t kReplyTimeoutMs = 2000;
constexpr uint32_t kRestartDelayMs = 5000;
constexpr uint32_t kNotifyDelayMs = 2000;
constexpr uint32_t kFirstLoadDelayMs = 19000;
// A reply's bytes up to its packed data and the closing F7: the first protocol's data begin at
// byte 10, the second's at byte 31.
constexpr unsigned long kFirstFixed = 11;
constexpr unsigned long kSecondFixed = 32;
// The answer of SampleCount for a RAM bank that cannot be found, where other banks answer 1.
constexpr int kRamMissing = 4000;

// The editors that show sample pop-ups: editor type, control and selector.
struct SampleEditor {
    int editor;
    int control;
    int selector;
};
// NotifySampleSetupChange calls each entry in a set, or just the one matching its own editor
// outside a set.
constexpr SampleEditor kSampleEditors[] = {{9902, 1999, 100}, {9952, 99, 101}, {9936, 364, 101}};

// The loaded flag of the sample with that number (of the first sample when none has it).
long LoadedFlag(const SampleBank* bank, long number)
{
    // A negative result means the number is not in the bank; the first entry then stands in for
    // it.
    int at = bank->Find(static_cast<int>(number));
    if (at < 0)
        at = 0;
    // The flags may be fewer than the samples, or none at all; an index beyond them counts as not
    // loaded.
    return at < bank->m_loaded.GetSize() ? static_cast<long>(bank->m_loaded.GetAt(at)) : 0;
}

}  // namespace

TV_PANEL_FACTORY(PanelSampleLists)

PanelSampleLists::PanelSampleLists() = default;
PanelSampleLists::~PanelSampleLists() = default;

// Version 0 and version 1 each have their own catalogue and every other value takes the V2 one, so
// the result is never null.
SampleInfo* PanelSampleLists::GetSampleInfo() const
{
    switch (m_version) {
    case 0:
        return &sampleInfoNautilus;
    case 1:
        return &sampleInfo;
    default:
        return &sampleInfoV2;
    }
}

// Outside a set every hosted object qualifies. Inside one, only an object in an editor of type
// m_editorType does, which keeps the other editors' objects from driving the shared catalogue as
// well.
bool PanelSampleLists::Qualifies() const
{
    VTCallback* callback = Callback();
    return callback && (!callback->inGroup() || EditorType(m_pAccess) == m_editorType);
}

void PanelSampleLists::Initialize()
{
    VTCallback* callback = Callback();
    if (!callback || !Qualifies())
        return;
    SampleInfo* catalogue = GetSampleInfo();
    // The version and editor type are handed over before Load, so that the catalogue already has
    // them while loading.
    catalogue->m_version = m_version;
    catalogue->m_editorType = m_editorType;
    catalogue->Load(m_pAccess);
}

void PanelSampleLists::OnTimer(unsigned long now)
{
    if (!Qualifies())
        return;
    SampleInfo* catalogue = GetSampleInfo();
    // Updated before the version test, so version 0 keeps a current clock too. Every deadline here
    // is measured on this clock, which moves only when the timer runs.
    catalogue->m_clock = static_cast<uint32_t>(now);
    if (m_version <= 0)
        return;
    // A request sent at 10000 is given up once the clock passes 12000. The waiting flag is cleared
    // first, so the restart does not begin with an answer still outstanding.
    if (catalogue->m_waiting && catalogue->m_clock - catalogue->m_lastRequestTime > kReplyTimeoutMs) {
        catalogue->m_waiting = 0;
        catalogue->RequestRestart(m_pAccess);
    }
    // A start that found the set busy tries again at its new deadline.
    if (catalogue->m_loadDeadline != 0)
        catalogue->LoadOnInit(m_pAccess, catalogue->m_clock);
    // Zero means no deadline. It is cleared before the call, so one deadline causes one restart.
    if (m_restartTime != 0 && catalogue->m_clock >= m_restartTime) {
        m_restartTime = 0;
        Fn(0, 0, 0, 0, 0);
    }
    // Works like the restart deadline, but tells the editors to refresh their sample pop-ups.
    if (m_notifyTime != 0 && catalogue->m_clock >= m_notifyTime) {
        m_notifyTime = 0;
        NotifySampleSetupChange();
    }
}

// Takes one message from the device, passes it to the catalogue method for its sub code and sends
// the next queued request. This reply-then-request chain is what moves the loading forward; the
// timer steps in when a reply fails to come.
void PanelSampleLists::SysXFlow(unsigned char* data, unsigned long length, int port)
{
    VTCallback* callback = Callback();
    const Synth* info = callback ? callback->GetInfo() : nullptr;
    // The length is tested before byte 7, the sub code, is read. Messages from another port, with
    // another function byte or with a sub code above 19 are ignored and leave the waiting flag
    // alone.
    if (!Qualifies() || !info || port != info->m_portIn || length < 8 ||
        !nautilus::HasHeader(data, length, -1) || data[nautilus::kFunctionByte] != kCatalogueFunction ||
        data[7] > kLastSubCode)
        return;
    SampleInfo* catalogue = GetSampleInfo();
    const int subCode = data[7];
    // Sub codes 17 to 19 only set the deadline. Each further one moves it, so a burst leads to a
    // single restart five seconds after the last.
    if (subCode >= 17) {
        // The device's sample set-up changed beyond a reload of states: ask again for all of it.
        m_restartTime = catalogue->m_clock + kRestartDelayMs;
        return;
    }
    // A reply shorter than its fixed part carries nothing to read.
    if (subCode != 12 && length < (m_version == 1 ? kFirstFixed : kSecondFixed))
        return;
    const int size = static_cast<int>(length);
    // Sub code 12 is handled even when no request is open, and whatever its length. It asks for
    // the load states of kinds 6 to 9 again, and in version 1 of kinds 13 to 16 as well.
    if (subCode == 12) {
        for (int kind = 6; kind <= 9; ++kind)
            catalogue->RequestMultiSampleLoadState(m_pAccess, kind);
        if (m_version == 1)
            for (int kind = 13; kind <= 16; ++kind)
                catalogue->RequestMultiSampleLoadState(m_pAccess, kind);
    } else if (catalogue->m_waiting) {
        // Data replies are read only while a request is open; a late one is skipped, but the code
        // below still sends the next request.
        switch (subCode) {
        case 0:
            catalogue->ReceiveInstalledEXs(m_pAccess, data, size);
            break;
        case 1:
        case 2:
        case 3:
        case 4:
            catalogue->ReceiveSampleBankInfo(m_pAccess, subCode, data, size);
            break;
        case 5:
            catalogue->ReceiveListOfCurrentlyLoadedEXs(m_pAccess, data, size);
            break;
        case 6:
        case 7:
        case 8:
        case 9:
            catalogue->ReceiveListOfCurrentlyLoadedMultisamples(m_pAccess, subCode, data, size);
            // Each such reply pushes the deadline on, so a run of them ends in one notice two
            // seconds after the last.
            m_notifyTime = catalogue->m_clock + kNotifyDelayMs;
            break;
        // The RAM names' notices are timed by the catalogue's clock, the host's tick the timer
        // passes in, like every other deadline here.
        case 10:
            catalogue->ReceiveRAMSampleNames(m_pAccess, data, size, true, false);
            m_notifyTime = catalogue->m_clock + kNotifyDelayMs;
            break;
        case 11:
            catalogue->ReceiveRAMSampleNames(m_pAccess, data, size, false, false);
            m_notifyTime = catalogue->m_clock + kNotifyDelayMs;
            break;
        // Sub codes 13 to 15 store names like 10 and 11 but set no notify deadline of their own.
        case 13:
            catalogue->ReceiveRAMSampleNames(m_pAccess, data, size, true, false);
            break;
        case 14:
            catalogue->ReceiveRAMSampleNames(m_pAccess, data, size, true, true);
            break;
        case 15:
            catalogue->ReceiveRAMSampleNames(m_pAccess, data, size, false, false);
            break;
        default:
            break;
        }
    }
    // Cleared before asking for the next item, whatever the sub code was, so that the new request
    // can open its own wait.
    catalogue->m_waiting = 0;
    if (m_version == 1)
        catalogue->RequestSampleInfo(m_pAccess, kSendNext);
    else
        catalogue->RequestSampleInfo(m_pAccess, static_cast<const unsigned char*>(nullptr));
}

// Drops all pending work and starts the catalogue from its first request. It does nothing without
// a document, without edit macros or for version 0.
void PanelSampleLists::Restart()
{
    VTCallback* callback = Callback();
    if (!callback || !callback->GetDoc())
        return;
    VTBasics* basics = callback->GetVTBasics();
    if (!basics || !basics->m_editMacros) {
        if (basics)
            basics->MonitorMsg("Internal Error! Macro call with no EditMacros");
        return;
    }
    if (!Qualifies() || m_version == 0)
        return;
    SampleInfo* catalogue = GetSampleInfo();
    // The order matters: the wait is closed and the old queue emptied before the new requests are
    // made, or leftovers would mix with them or be removed along with them.
    catalogue->m_waiting = 0;
    catalogue->RequestQueueRemoveAll();
    catalogue->RequestAllPt1(m_pAccess);
}

void PanelSampleLists::NotifySampleSetupChange()
{
    // Cleared before the editors are called, so that they do not rebuild their pop-ups from the
    // old lists. It happens even when there is no host to notify.
    GetSampleInfo()->ClearBankLists();
    VTCallback* callback = Callback();
    if (!callback || !m_pAccess)
        return;
    const bool inSet = callback->inGroup();
    const int own = EditorType(m_pAccess);
    for (const SampleEditor& target : kSampleEditors) {
        bool found = false;
        if (inSet)
            m_pAccess->ExecuteFnEx(target.editor, target.control, target.selector, 0, 0, 0, 0, &found);
        else if (own == target.editor)
            m_pAccess->ExecuteFn(target.control, target.selector, 0, 0, 0, 0, &found);
    }
}

// Answers 51 (number of samples), 52 (number loaded) and 53 and 54 (loaded flag of one sample).
// For 51 and 52 the number argument plays no part.
long PanelSampleLists::SampleCount(int selector, long bankValue, long number)
{
    SampleInfo* catalogue = GetSampleInfo();
    const int value = static_cast<int>(bankValue);
    // Bit 0 of the bank value picks the second kind of a pair: value 5 gives kind 2, or kind 4
    // under selector 54.
    const int kind = (value & 1) + (selector == 54 ? 3 : 1);
    if (m_version == 0 || (m_version == 1 && value >= 0 && value <= 3)) {
        // These banks have no loaded flags to look up here, so both flag selectors answer loaded.
        if (selector >= 53)
            return 1;
        if (value >= 0 && value <= 3) {
            const long romRam[4] = {1505, 14, m_version == 0 ? 3999 : catalogue->m_ramMultiCount,
                                    m_version == 0 ? 3999 : catalogue->m_ramStereoMultiCount};
            return romRam[value];
        }
        // Only version 0 gets here, as version 1 enters this branch with values 0 to 3 alone.
        return GetNautilusSampleCount(value);
    }
    SampleBank* bank = nullptr;
    long missing = 1;
    long missingFlag = 0;
    if (m_version == 1) {
        // Two values share one bank number, the odd one differing in kind: 4 and 5 give bank 1, 6
        // and 7 give bank 2.
        bank = catalogue->GetSampleBank(m_pAccess, kind, (value - 4) / 2 + 1);
    } else {
        const Uuid uuid = FactoryUuid(value);
        // Asking for the count also records the bank as the selected one; the other selectors
        // leave that choice alone.
        if (selector == 51)
            SetSelectedUuid(m_pAccess, uuid.data());
        const bool ram = value == 2 || value == 3;
        // RAM values 2 and 3 are fetched by kind alone, except under selector 54, which looks them
        // up by identifier like the rest.
        bank = ram && selector <= 53 ? catalogue->GetSmpBank(kind) : catalogue->GetSampleBank(m_pAccess, kind, uuid.data());
        if (ram) {
            // When a RAM bank is not found, 51 and 52 answer 4000 and 53 answers loaded, while 54
            // answers not loaded.
            missing = kRamMissing;
            missingFlag = selector == 53 ? 1 : 0;
        }
    }
    switch (selector) {
    case 51:
        return bank ? bank->Count() : missing;
    case 52: {
        const int loaded = bank ? bank->GetNumSamplesLoaded() : 0;
        // A bank with nothing loaded answers the same as a missing one, so the result is never 0.
        return loaded ? loaded : missing;
    }
    default:
        return bank ? LoadedFlag(bank, number) : missingFlag;
    }
}

// Turns a position in one of the bank lists into a bank and answers the loaded flag of one sample
// in it. Versions other than 2 and 3, unknown positions and unknown banks all answer 0.
long PanelSampleLists::ListedSampleLoaded(int selector, long position, long number, long str1)
{
    if (m_version != 2 && m_version != 3)
        return 0;
    SampleInfo* catalogue = GetSampleInfo();
    const int at = static_cast<int>(position);
    const unsigned char* listed = selector == 57 ? catalogue->GetDrumBankUUIDFromIndex(at)
                                  : str1        ? catalogue->GetSTR1BankUUIDFromIndex(at)
                                                : catalogue->GetWaveSeqBankUUIDFromIndex(at);
    if (!listed)
        return 0;
    Uuid uuid;
    // Copied because the last byte is changed below, and the catalogue's own list must stay as it
    // is.
    std::memcpy(uuid.data(), listed, uuid.size());
    // Bit 0 of the last byte carries the kind and has to be read before it is cleared for the
    // lookup: a byte of 0x0B gives kind 2, or 4 for drums, and is looked up as 0x0A.
    const int kind = (uuid[15] & 1) + (selector == 57 ? 3 : 1);
    uuid[15] &= 0xFE;
    SampleBank* bank = catalogue->GetSampleBank(m_pAccess, kind, uuid.data());
    return bank ? LoadedFlag(bank, number) : 0;
}

// For the list builders a is the control to fill and b the bank value, while c and d carry start
// offsets. Other selectors use the arguments in their own way.
long PanelSampleLists::Fn(int selector, long a, long b, long c, long d)
{
    SampleInfo* catalogue = GetSampleInfo();
    const int control = static_cast<int>(a);
    const int bankValue = static_cast<int>(b);
    switch (selector) {
    case 10:
    case 16:
        catalogue->BuildWaveSequenceSampleBankList(m_pAccess, control, true);
        return 0;
    // Choosing a bank changes the sample list, so the start offset is set up again by falling
    // through. Selector 12 does that second half alone; 14, 17, 20 and 23 pair up with their
    // successors in the same way.
    case 11:
        catalogue->BuildWaveSequenceSampleList(m_pAccess, control, bankValue);
        [[fallthrough]];
    case 12:
        catalogue->ConfigureWaveSequenceStartOffset(m_pAccess, static_cast<int>(d));
        return 0;
    case 13:
        catalogue->BuildDrumSampleBankList(m_pAccess, control);
        return 0;
    case 14:
        catalogue->BuildDrumSampleList(m_pAccess, control, bankValue);
        [[fallthrough]];
    case 15:
        catalogue->ConfigureDrumStartOffset(m_pAccess, static_cast<int>(c));
        return 0;
    case 17:
        catalogue->BuildWaveSequenceSampleList(m_pAccess, control, bankValue);
        [[fallthrough]];
    case 18:
        catalogue->ConfigureHD1StartOffset(m_pAccess, static_cast<int>(c), static_cast<int>(d));
        return 0;
    case 19:
        // Only version 1 uses the wave sequence lists here. Selectors 22 and 23 draw the line at
        // version 2 instead, so version 0 takes a different list there.
        if (m_version == 1)
            catalogue->BuildWaveSequenceSampleBankList(m_pAccess, control, false);
        else
            catalogue->BuildSTR1SampleBankList(m_pAccess, control);
        return 0;
    case 20:
        if (m_version == 1)
            catalogue->BuildWaveSequenceSampleList(m_pAccess, control, bankValue);
        else
            catalogue->BuildSTR1SampleList(m_pAccess, control, bankValue);
        [[fallthrough]];
    case 21:
        // The value sits in the bits from 24 up: 0x02000000 passes 2.
        catalogue->ConfigureSTR1StartOffset(m_pAccess, static_cast<int>(d >> 24));
        return 0;
    case 22:
        if (m_version < 2)
            catalogue->BuildWaveSequenceSampleBankList(m_pAccess, control, false);
        else
            catalogue->BuildSTR1SampleBankList(m_pAccess, control);
        return 0;
    case 23:
        if (m_version < 2)
            catalogue->BuildWaveSequenceSampleList(m_pAccess, control, bankValue);
        else
            catalogue->BuildSTR1SampleList(m_pAccess, control, bankValue);
        [[fallthrough]];
    case 24:
        catalogue->ConfigureMOD7StartOffset(m_pAccess, static_cast<int>(d >> 24));
        return 0;
    case 50:
        m_textMode = static_cast<int32_t>(a);
        m_textShowAll = static_cast<int32_t>(b);
        m_textDrums = static_cast<int32_t>(c);
        m_textBankList = static_cast<int32_t>(d);
        return 0;
    case 59:
        CreateSampleLookup();
        return 0;
    case 0:
        Restart();
        return 0;
    case 1:
        if (m_version != 0)
            catalogue->Save(m_pAccess);
        return 0;
    case 25:
        return catalogue->m_complete;
    case 30:
        return catalogue->GetWaveSeqSampleBankIndex(m_pAccess);
    case 31:
        catalogue->SetWaveSeqSampleBankIndex(m_pAccess, static_cast<int>(b));
        return 0;
    case 32:
        return catalogue->GetDrumSampleBankIndex(m_pAccess);
    case 33:
        catalogue->SetDrumSampleBankIndex(m_pAccess, static_cast<int>(b));
        return 0;
    case 34:
        return catalogue->GetSTR1SampleBankIndex(m_pAccess);
    case 35:
        catalogue->SetSTR1SampleBankIndex(m_pAccess, static_cast<int>(b));
        return 0;
    case 51:
    case 52:
    case 53:
    case 54:
        return SampleCount(selector, a, b);
    case 55:
        // Version 0 treats every bank as installed without asking the catalogue.
        return m_version == 0 ? 1 : catalogue->isEXsBankInstalled(static_cast<int>(a)) ? 1 : 0;
    case 56:
    case 57:
        return ListedSampleLoaded(selector, a, b, c);
    case 58:
        // An existing deadline is kept, so repeated calls do not postpone the load.
        if (catalogue->m_loadDeadline == 0)
            catalogue->m_loadDeadline = catalogue->m_clock + kFirstLoadDelayMs;
        // Passes the highest 32-bit value in place of the real time, which no 32-bit deadline can
        // exceed. Later tries come from OnTimer with the true clock for as long as a deadline
        // remains.
        catalogue->LoadOnInit(m_pAccess, 0xFFFFFFFFu);
        return 0;
    case 101:
        catalogue->RequestInstalledEXs(m_pAccess);
        return 0;
    case 102:
    case 103:
    case 104:
    case 105:
        // Selectors 102 to 105 become 1 to 4, the sub codes under which SysXFlow receives the bank
        // names.
        catalogue->RequestEXsMultiSampleNames(m_pAccess, selector - 101);
        return 0;
    case 106:
    case 107:
        catalogue->RequestRAMSampleNames(m_pAccess, selector == 107);
        return 0;
    case 108:
    case 109:
    case 110:
    case 111:
        // Selectors 108 to 111 become kinds 6 to 9, the same ones that sub code 12 asks for again.
        catalogue->RequestMultiSampleLoadState(m_pAccess, selector - 102);
        return 0;
    default:
        return 0;
    }
}

// The text is ignored and 1 is returned for any input, null included.
int PanelSampleLists::SetText(const char*) { return 1; }

void PanelSampleLists::GetText(char* out, int size)
{
    // Answers an empty text, written only when there is room for its terminating zero.
    if (out && size > 0)
        out[0] = 0;
}

// The value is kept in 32 bits, so GetVal returns a larger one without its upper part. Setting it
// has no other effect.
void PanelSampleLists::SetVal(long value) { m_value = static_cast<int32_t>(value); }

long PanelSampleLists::GetVal() { return m_value; }
