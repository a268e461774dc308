// The catalogue's base and the device's first catalogue protocol.
#include "panels/widgets/PanelSampleLists/SampleInfo.h"

#include <algorithm>
#include <cstring>

#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "hostshim/Wnd.h"
#include "panels/frame/NautilusSysEx.h"
#include "panels/frame/PanelFrame.h"

namespace Nautilus {

namespace {

constexpr int kFirstMacro = 38;
constexpr unsigned kSetBusy = 33172;
constexpr unsigned kBusyDelayMs = 5000;
// First-protocol replies: bytes 8 and 9 raw, the packed data from byte 10.
constexpr int kFirstData = 10;
constexpr int kEntry = 26;  // installed EXs and RAM names: number, 24 characters
constexpr int kNameLength = 24;

int SubCode(unsigned int code) { return static_cast<int>(code & 0xFF); }

// A request code: the sub-code, then bits 7 to 13 and 0 to 6 of the EXs number.
unsigned int Code(int subCode, DWORD exsNumber)
{
    // Sub-code 3 for EXs number 200 gives 3, then 200 >> 7 = 1, then 200 & 0x7F = 72: 0x480103.
    // Send takes the three bytes apart again.
    return static_cast<unsigned int>(subCode & 0xFF) | (exsNumber >> 7 & 0x7F) << 8 | (exsNumber & 0x7F) << 16;
}

}  // namespace

const char* FieldText(const unsigned char* bytes, int length, char* out)
{
    // The cap of 255 leaves room for the closing zero in a buffer of 256.
    const size_t most = static_cast<size_t>(std::clamp(length, 0, 255));
    const auto* zero = static_cast<const unsigned char*>(std::memchr(bytes, 0, most));
    size_t end = zero ? static_cast<size_t>(zero - bytes) : most;
    size_t begin = 0;
    // Backspaces, line feeds, carriage returns, then blanks, each at both ends. The names come
    // padded with blanks: when neither end holds a control character, only blanks go.
    const auto control = [](unsigned char c) { return c == 8 || c == 10 || c == 13; };
    if (end > 0 && (control(bytes[0]) || control(bytes[end - 1])))
        for (unsigned char c : {8, 10, 13}) {
            // The order 8, 10, 13 matters, as each character gets one pass: "A\r\n" loses the line
            // feed and then the carriage return, while "A\n\r" loses the carriage return and keeps
            // the line feed.
            while (begin < end && bytes[begin] == c)
                ++begin;
            while (end > begin && bytes[end - 1] == c)
                --end;
        }
    while (begin < end && bytes[begin] == ' ')
        ++begin;
    while (end > begin && bytes[end - 1] == ' ')
        --end;
    std::memcpy(out, bytes + begin, end - begin);
    out[end - begin] = 0;
    return out;
}

// ---- host ---------------------------------------------------------------------------------------

int EditorType(VTAccess* access)
{
    VTCallback* callback = panelframe::CallbackOf(access);
    const Synth* info = callback ? callback->GetInfo() : nullptr;
    return info ? info->m_instrumentId : -1;
}

bool InSet(VTAccess* access)
{
    VTCallback* callback = panelframe::CallbackOf(access);
    return callback && callback->inGroup();
}

void Monitor(VTAccess* access, const char* text)
{
    VTCallback* callback = panelframe::CallbackOf(access);
    if (VTBasics* basics = callback ? callback->GetVTBasics() : nullptr)
        basics->MonitorMsg(text);
}

void LockTransfers(VTAccess* access, int ms)
{
    bool found = false;
    if (access)
        access->ExecuteFn(kHubControl, kHubLockSelector, ms, 0, 0, 0, &found);
}

// ---- life ---------------------------------------------------------------------------------------

SampleInfo::SampleInfo() = default;
SampleInfo::~SampleInfo() = default;

int SampleInfo::GetReceivedBytes(int packedLength)
{
    return packedLength > 0 ? static_cast<int>(nautilus::UnpackedLength(static_cast<size_t>(packedLength))) : 0;
}

bool SampleInfo::Decode(const unsigned char* data, int length, int start)
{
    // m_decoded is one buffer shared by all replies, so each call replaces the data of the reply
    // before, and a reply that is too short empties it.
    if (!data || length < start + 1) {
        m_decoded.clear();
        return false;
    }
    // The closing F7 is left out: 27 bytes with data from byte 10 hold 27 - 10 - 1 = 16 packed
    // bytes. A reply of exactly start + 1 bytes carries none and still counts as decoded.
    const size_t packed = static_cast<size_t>(length - start - 1);
    // Every byte is written by the unpacking: only what the buffer never held is cleared.
    m_decoded.resize(nautilus::UnpackedLength(packed));
    m_decoded.resize(nautilus::Unpack(data + start, packed, m_decoded.data()));
    return true;
}

// ---- requests -----------------------------------------------------------------------------------

void SampleInfo::RequestInstalledEXs(VTAccess* access)
{
    // The installed list goes first because the loaded-EXs reply is a bit mask that gets matched
    // against m_exsNumbers.
    RequestSampleInfo(access, 0u);
    RequestLoadedEXs(access);
}

void SampleInfo::RequestLoadedEXs(VTAccess* access) { RequestSampleInfo(access, 5u); }

void SampleInfo::RequestSampleInfo(VTAccess* access, unsigned int code)
{
    if (code != kSendNext)
        m_requestQueue.Add(code);
    // One request is out at a time. The Receive methods leave m_waiting set, so the queue moves on
    // once the flag has been cleared and this method is called again, with kSendNext if there is
    // nothing to add.
    if (m_waiting || m_requestQueue.IsEmpty())
        return;
    const unsigned int next = m_requestQueue.GetAt(0);
    // Taken out before it is acted on: RequestAllPt2 calls back into this method and would
    // otherwise meet the same marker at the front again.
    m_requestQueue.RemoveAt(0);
    if (SubCode(next) == kMarker) {
        RequestAllPt2(access);
        return;
    }
    Send(access, next);
}

void SampleInfo::Send(VTAccess* access, unsigned int code)
{
    // The wait and its start time are recorded even when the editor type differs and nothing is
    // transmitted, so the queue is held in that case too.
    m_waiting = 1;
    m_lastRequestTime = m_clock;
    if (access && m_editorType == EditorType(access)) {
        access->ExecuteMacroWXYZ(kFirstMacro, SubCode(code), static_cast<int>(code >> 8 & 0xFF),
                                 static_cast<int>(code >> 16 & 0xFF), 0);
        LockTransfers(access, kRequestLockMs);
    }
}

void SampleInfo::RequestSampleInfo(VTAccess*, const unsigned char*) {}

void SampleInfo::RequestEXsMultiSampleNames(VTAccess* access, int kind)
{
    // The codes are built from the EXs numbers, so without them the list is requested instead. The
    // request for this kind is not remembered; the caller has to make it again.
    if (!m_exsKnown) {
        RequestInstalledEXs(access);
        return;
    }
    if (kind < 1 || kind > kKindCount)
        return;
    // Runs over a copy, so the loop stays valid if m_exsNumbers changes while a request is going
    // out.
    for (DWORD number : CDWordArray(m_exsNumbers))
        RequestSampleInfo(access, Code(kind, number));
}

void SampleInfo::RequestMultiSampleLoadState(VTAccess* access, int kind)
{
    if (!m_exsKnown) {
        RequestInstalledEXs(access);
        return;
    }
    // Either code of a pair requests both: 13 or 14 the RAM multisamples, 15 or 16 the RAM drum
    // samples.
    if (kind >= 13 && kind <= 16) {
        RequestRAMSampleNames(access, kind > 14);
        return;
    }
    if (kind < 6 || kind > 9)
        return;
    for (DWORD number : CDWordArray(m_exsNumbers))
        RequestSampleInfo(access, Code(kind, number));
}

void SampleInfo::RequestRAMSampleNames(VTAccess* access, bool drums)
{
    RequestSampleInfo(access, drums ? 15u : 13u);
    RequestSampleInfo(access, drums ? 16u : 14u);
}

void SampleInfo::RequestRestart(VTAccess* access)
{
    if (!m_requestQueue.IsEmpty() && !m_waiting)
        RequestSampleInfo(access, kSendNext);
}

void SampleInfo::RequestAllPt1(VTAccess* access)
{
    RequestInstalledEXs(access);
    // With nothing waiting, code 0 leaves at once and 5 and the marker stay queued. The marker
    // reaches the front after both, when the EXs numbers that the second part needs can have
    // arrived.
    RequestSampleInfo(access, static_cast<unsigned int>(kMarker));
}

void SampleInfo::RequestAllPt2(VTAccess* access)
{
    // Names come before load states, because ApplyLoadStates sets flags on samples the bank
    // already holds. With three EXs libraries this makes 4 * 3 + 4 * 3 + 4 = 28 requests; the
    // first is sent and the others queue behind it.
    for (int kind = 1; kind <= 4; ++kind)
        RequestEXsMultiSampleNames(access, kind);
    for (int kind = 6; kind <= 9; ++kind)
        RequestMultiSampleLoadState(access, kind);
    RequestRAMSampleNames(access, false);
    RequestRAMSampleNames(access, true);
}

// Leaves m_waiting alone: a request already sent is still awaited.
void SampleInfo::RequestQueueRemoveAll() { m_requestQueue.RemoveAll(); }

void SampleInfo::LoadOnInit(VTAccess* access, unsigned int now)
{
    // A deadline of 0 is due on the first call.
    if (m_loadedOnce || m_loadDeadline > now)
        return;
    VTCallback* callback = panelframe::CallbackOf(access);
    CWnd* set = callback ? callback->GetSetWindow() : nullptr;
    if (set && set->SendMessage(kSetBusy, 0, 0) != 0) {
        // The delay is added to the deadline, not to the present time: a deadline of 1,000 met at
        // 9,000 becomes 6,000 and is due again on the next call.
        m_loadDeadline += kBusyDelayMs;
        return;
    }
    m_loadedOnce = 1;
    RequestAllPt1(access);
}

// ---- replies ------------------------------------------------------------------------------------

void SampleInfo::ReceiveInstalledEXs(VTAccess* access, const unsigned char* data, int length)
{
    if (!Decode(data, length, kFirstData))
        return;
    const int size = static_cast<int>(m_decoded.size());
    // Checked before the lists are emptied, so a malformed reply leaves the former catalogue in
    // place. An empty list passes, as 0 is a multiple of 26.
    if (size % kEntry != 0) {
        Monitor(access, "SysX Error! Installed EXs Msg has incorrect size");
        return;
    }
    m_exsNames.RemoveAll();
    m_exsNumbers.RemoveAll();
    m_exsLoaded.RemoveAll();
    for (int at = 0; at < size; at += kEntry) {
        const unsigned char* entry = m_decoded.data() + at;
        m_exsNumbers.Add(static_cast<DWORD>(entry[0] << 8 | entry[1]));
        char name[256];
        m_exsNames.Add(FieldText(entry + 2, kNameLength, name));
        // Not loaded until the reply to sub-code 5 fills in the flags; the three lists must stay
        // equally long.
        m_exsLoaded.Add(0);
    }
    // Set for an empty list too, so that later requests find no libraries rather than ask for the
    // list again.
    m_exsKnown = 1;
    m_changed = 1;
}

SampleBank* SampleInfo::CreateSampleBank(int kind, int msb, int lsb)
{
    if (kind < 1 || kind > kKindCount)
        return nullptr;
    auto& banks = m_banks[kind - 1];
    CDWordArray& keys = m_bankKeys[kind - 1];
    // Undoes the split made by Code: 1 and 72 give 1 * 128 + 72 = 200.
    const DWORD key = static_cast<DWORD>(msb * 128 + lsb);
    // The size stands for "no greater key found yet" and is also the place for appending. With
    // keys 1, 3 and 7, key 5 gets place 2.
    int at = keys.GetSize();
    for (int i = 0; i < keys.GetSize(); ++i) {
        if (keys.GetAt(i) == key)
            return banks[static_cast<size_t>(i)].get();
        // Before the first greater key, so that the banks stay in key order.
        if (keys.GetAt(i) > key && at == keys.GetSize())
            at = i;
    }
    keys.InsertAt(at, key);
    // Same place as its key, since the lookups use one index for both arrays. The banks are held
    // by pointer, so a SampleBank obtained earlier stays where it is when the vector shifts.
    banks.insert(banks.begin() + at, std::make_unique<SampleBank>());
    m_changed = 1;
    return banks[static_cast<size_t>(at)].get();
}

void SampleInfo::ReceiveSampleBankInfo(VTAccess*, int kind, const unsigned char* data, int length)
{
    if (kind < 1 || kind > kKindCount || !Decode(data, length, kFirstData) || m_decoded.size() < 2)
        return;
    const unsigned char* d = m_decoded.data();
    const size_t count = static_cast<size_t>(d[0] << 8 | d[1]);
    // Two bytes of count, then all names of 24 characters, then one start offset per sample. Three
    // samples need 2 + 72 + 3 = 77 bytes, with the offsets at 74 to 76.
    if (m_decoded.size() != 25 * count + 2)
        return;
    // Bytes 8 and 9 exist here, because Decode refuses replies shorter than 11 bytes.
    SampleBank* bank = CreateSampleBank(kind, data[8], data[9]);
    // Refilling drops the load flags as well, so the bank's load states have to be received after
    // its names.
    bank->RemoveAll();
    bank->Reserve(static_cast<int>(count));
    char name[256];
    for (size_t i = 0; i < count; ++i)
        bank->AddNameAndID(FieldText(d + 2 + kNameLength * i, kNameLength, name), static_cast<int>(i),
                           d[2 + kNameLength * count + i], 0);
    m_changed = 1;
}

void SampleInfo::ReceiveRAMSampleNames(VTAccess*, const unsigned char* data, int length, bool multisamples,
                                       bool stereo)
{
    if (!Decode(data, length, kFirstData) || m_decoded.size() % kEntry != 0)
        return;
    CStringArray& names = multisamples ? (stereo ? m_ramStereoMultiNames : m_ramMultiNames)
                                       : (stereo ? m_ramStereoDrumNames : m_ramDrumNames);
    int32_t& count = multisamples ? (stereo ? m_ramStereoMultiCount : m_ramMultiCount)
                                  : (stereo ? m_ramStereoDrumCount : m_ramDrumCount);
    names.RemoveAll();
    for (size_t at = 0; at < m_decoded.size(); at += kEntry) {
        const unsigned char* entry = m_decoded.data() + at;
        const int index = entry[0] << 8 | entry[1];
        // Entries carry their own index and may leave gaps, which stay as empty names.
        if (index >= names.GetSize())
            names.SetSize(index + 1);
        char name[256];
        names.SetAt(index, FieldText(entry + 2, kNameLength, name));
    }
    // Counts named places, not the array's length: names at 0 and 4 alone give a length of 5 and a
    // count of 2. A name of blanks was trimmed to nothing and is not counted.
    count = 0;
    for (const CString& name : names)
        count += name.IsEmpty() ? 0 : 1;
    m_changed = 1;
}

void SampleInfo::ReceiveListOfCurrentlyLoadedEXs(VTAccess*, const unsigned char* data, int length)
{
    if (!Decode(data, length, kFirstData))
        return;
    // Bit k of byte j is EXs number 8j + k + 1.
    for (int i = 0; i < m_exsNumbers.GetSize() && i < m_exsLoaded.GetSize(); ++i) {
        // EXs number 10 is bit 9: byte 1, bit 1. Number 0 would wrap around to a huge value, hence
        // the test for at least 1. A library beyond the end of the mask keeps its former flag.
        const DWORD bit = m_exsNumbers.GetAt(i) - 1;
        if (m_exsNumbers.GetAt(i) >= 1 && bit / 8 < m_decoded.size())
            m_exsLoaded.SetAt(i, m_decoded[bit / 8] >> (bit % 8) & 1);
    }
    m_changed = 1;
}

void SampleInfo::ReceiveListOfCurrentlyLoadedMultisamples(VTAccess*, int subCode, const unsigned char* data,
                                                          int length)
{
    if (subCode < 6 || subCode > 9 || !Decode(data, length, kFirstData))
        return;
    // Sub-codes 6 to 9 become kinds 1 to 4. If the names have not come yet, this makes an empty
    // bank, in which no sample can take a flag.
    ApplyLoadStates(CreateSampleBank(subCode - 5, data[8], data[9]));
    m_changed = 1;
}

void SampleInfo::ApplyLoadStates(SampleBank* bank) const
{
    for (unsigned char byte : m_decoded)
        if (byte != 0)
            bank->m_noneLoaded = 0;
    // Sample 19 is read from byte 2, bit 3. The bit goes by the sample's number, not its position,
    // and a number past the mask keeps its flag.
    for (int i = 0; i < bank->m_numbers.GetSize() && i < bank->m_loaded.GetSize(); ++i) {
        const DWORD number = bank->m_numbers.GetAt(i);
        if (number / 8 < m_decoded.size())
            bank->m_loaded.SetAt(i, m_decoded[number / 8] >> (number % 8) & 1);
    }
}

// ---- answers ------------------------------------------------------------------------------------

void SampleInfo::GetEXsBankInfo(VTAccess*, int exs, CString& name, unsigned int& loaded)
{
    // When the library is not found, loaded is 0 and name keeps what the caller put in it.
    loaded = 0;
    if (!m_exsKnown)
        return;
    for (int i = 0; i < m_exsNumbers.GetSize(); ++i)
        if (m_exsNumbers.GetAt(i) == static_cast<DWORD>(exs)) {
            name = i < m_exsNames.GetSize() ? m_exsNames.GetAt(i) : CString();
            loaded = i < m_exsLoaded.GetSize() ? m_exsLoaded.GetAt(i) : 0;
        }
}

bool SampleInfo::isEXsBankInstalled(int i)
{
    // The index counts from 0 and EXs numbers from 1: index 4 asks for library 5.
    for (DWORD number : m_exsNumbers)
        if (number == static_cast<DWORD>(i + 1))
            return true;
    return false;
}

SampleBank* SampleInfo::GetSampleBank(VTAccess*, int kind, int exsNumber)
{
    // Unlike CreateSampleBank, this never adds a bank: null means that the number is out of range
    // or that no bank has been made for it.
    if (kind < 1 || kind > kKindCount || exsNumber < 1 || exsNumber > 100)
        return nullptr;
    const CDWordArray& keys = m_bankKeys[kind - 1];
    for (int i = 0; i < keys.GetSize(); ++i)
        if (keys.GetAt(i) == static_cast<DWORD>(exsNumber))
            return m_banks[kind - 1][static_cast<size_t>(i)].get();
    return nullptr;
}

// This protocol names banks by EXs number, so the UUID lookups answer null, the bank-list indexes
// stay 0, and the setters, Save and Load do nothing unless a derived class overrides them.
SampleBank* SampleInfo::GetSampleBank(VTAccess*, int, const unsigned char*) { return nullptr; }
int SampleInfo::GetWaveSeqSampleBankIndex(VTAccess*) { return 0; }
void SampleInfo::SetWaveSeqSampleBankIndex(VTAccess*, int) {}
int SampleInfo::GetDrumSampleBankIndex(VTAccess*) { return 0; }
void SampleInfo::SetDrumSampleBankIndex(VTAccess*, int) {}
int SampleInfo::GetSTR1SampleBankIndex(VTAccess*) { return 0; }
void SampleInfo::SetSTR1SampleBankIndex(VTAccess*, int) {}
const unsigned char* SampleInfo::GetWaveSeqBankUUIDFromIndex(int) { return nullptr; }
const unsigned char* SampleInfo::GetDrumBankUUIDFromIndex(int) { return nullptr; }
const unsigned char* SampleInfo::GetSTR1BankUUIDFromIndex(int) { return nullptr; }
void SampleInfo::ClearBankLists() {}
void SampleInfo::Save(VTAccess*) {}
void SampleInfo::Load(VTAccess*) {}
SampleBank* SampleInfo::GetSmpBank(int) { return nullptr; }

}  // namespace Nautilus
