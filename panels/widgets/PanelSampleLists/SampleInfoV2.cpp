// The catalogue of the device's second protocol: requests by record, replies by UUID, the bank
// lists the pop-ups show and the selected bank in the editor's variables.
#include "panels/widgets/PanelSampleLists/SampleInfoV2.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "controls/VTCustomInterface.h"
#include "panels/frame/NautilusSysEx.h"

namespace Nautilus {

namespace {

// Keeps a catalogue of sample libraries and their banks up to date by asking the device one record
// at a time. Requests join m_queue, Send puts the front one into the editor's variables and runs a
// macro, and m_waiting holds the rest back. Replies are decoded into m_decoded, then replace the
// libraries or fill one bank, and set m_changed. When the queue runs dry the catalogue is marked
// complete and saved. The pop-ups' bank lists are built from the banks on first use, and the
// selected bank is a UUID kept in the editor's variables.
constexpr int kSecondMacro = 39;
// Second-protocol replies: the packed UUID at 8 to 26, the packed data from byte 31.
constexpr int kSecondData = 31;
constexpr int kUuidAt = 8;
// The parts lie at 0, 16, 17 and 97: 16 + 1 + 80 + 80 = 177. ReceiveInstalledEXs reads by these
// offsets.
constexpr size_t kLibraryEntry = 177;  // UUID, type, short name (80), long name (80)
constexpr size_t kSampleEntry = 27;    // number, 24 characters, start offset
constexpr int kNameField = 80;
constexpr int kSampleName = 24;
constexpr int kSkippedType = 4;  // a library of this type has no samples to ask for

// True for the factory UUID whose last byte is 2 or 3. ReceiveInstalledEXs leaves such an entry
// out, and GetEXsBankInfo answers bank value 2 with a fixed name instead.
bool OldRamUuid(const Uuid& uuid)
{
    const Uuid mono = FactoryUuid(2);
    return std::equal(uuid.begin(), uuid.end() - 1, mono.begin()) && (uuid[15] == 2 || uuid[15] == 3);
}

}  // namespace

// The lowest bit of a bank value tells stereo from mono and is dropped here, so 4 and 5 both give
// a UUID ending in 4. The caller has to carry that bit separately, as GetEXsBankInfo does by
// choosing the kind.
Uuid FactoryUuid(int bankValue)
{
    Uuid uuid = {'K', 'O', 'R', 'G', 0, 0, 0, 0, 0, 0, 0, 0, 'M', 'S', 0, 0};
    uuid[15] = static_cast<unsigned char>(bankValue & ~1);
    return uuid;
}

// One variable holds one byte of the UUID. Without access the result is all zeros.
Uuid SelectedUuid(VTAccess* access)
{
    Uuid uuid = {};
    if (access)
        for (int i = 0; i < kUuidLength; ++i)
            uuid[static_cast<size_t>(i)] = static_cast<unsigned char>(access->GetVar(kSelectedVariable + i));
    return uuid;
}

// A null UUID leaves the earlier selection standing; it does not clear it.
void SetSelectedUuid(VTAccess* access, const unsigned char* uuid)
{
    if (access && uuid)
        for (int i = 0; i < kUuidLength; ++i)
            access->SetVar(kSelectedVariable + i, uuid[i]);
}

SampleInfoV2::SampleInfoV2() = default;
SampleInfoV2::~SampleInfoV2() = default;

// ---- requests -----------------------------------------------------------------------------------

void SampleInfoV2::RequestInstalledEXs(VTAccess* access)
{
    // The first byte of a record is its request code and the rest stays zero. The installed list
    // must be asked for before the loaded one: its reply rebuilds the libraries with every loaded
    // flag at 0, and the loaded reply can only mark libraries that are already there.
    const Record record = {0};
    RequestSampleInfo(access, record.data());
    RequestLoadedEXs(access);
}

void SampleInfoV2::RequestLoadedEXs(VTAccess* access)
{
    const Record record = {5};
    RequestSampleInfo(access, record.data());
}

void SampleInfoV2::RequestSampleInfo(VTAccess*, unsigned int) {}

// With a record it queues and then tries to send; with null it only moves the queue on. The record
// must have kRecordLength bytes, which are copied, so the caller's own may be a local.
void SampleInfoV2::RequestSampleInfo(VTAccess* access, const unsigned char* record)
{
    if (record) {
        Record copy;
        std::memcpy(copy.data(), record, kRecordLength);
        m_queue.push_back(copy);
    }
    // One request is out at a time; the new record stays queued until m_waiting is clear and this
    // method is called again.
    if (m_waiting)
        return;
    if (m_queue.empty()) {
        // The pass is done: the hub's transfers are free again and the cache file is written.
        if (InSet(access)) {
            m_complete = 1;
            LockTransfers(access, 0);
            Save(access);
        }
        return;
    }
    // Taken off the queue before it is acted on, because the marker's branch can come back into
    // this method and must not find the same record in front.
    const Record next = m_queue.front();
    m_queue.pop_front();
    // The marker is not sent. RequestAllPt1 queues it behind the installed and loaded requests, so
    // the second part starts only after both have gone out and m_waiting is clear.
    if (next[0] == kMarker) {
        RequestAllPt2(access);
        // A catalogue with nothing to ask for ends its pass here.
        if (!m_waiting)
            RequestSampleInfo(access, nullptr);
        return;
    }
    Send(access, next);
}

void SampleInfoV2::Send(VTAccess* access, const Record& record)
{
    // Set on every path, even without access or when the macro fails, so the queue is held until
    // the flag is cleared.
    m_waiting = 1;
    m_lastRequestTime = m_clock;
    if (!access)
        return;
    // The macro's four arguments are all 0; the record travels in these variables and so has to be
    // in place before the macro runs.
    for (size_t i = 0; i < kRecordLength; ++i)
        access->SetVar(kRecordVariable + static_cast<int>(i), record[i]);
    const int type = EditorType(access);
    // Outside the set the macro runs whatever the editor's type; inside it, only when the type is
    // the catalogue's own. Otherwise just a message is written.
    if (!InSet(access) || type == m_editorType) {
        if (access->ExecuteMacroWXYZ(kSecondMacro, 0, 0, 0, 0) < 0)
            Monitor(access, "RequestSampleInfo error! ExecuteMacroWXYZ - RETURNED ERROR!");
    } else {
        char text[80];
        std::snprintf(text, sizeof text, "Internal Error! No MIDI sent-in Set-not in Global-ID=%d", type);
        Monitor(access, text);
    }
    if (type == m_editorType)
        LockTransfers(access, kRequestLockMs);
}

void SampleInfoV2::QueueForLibraries(VTAccess* access, int subCode)
{
    // Without a library list there is nobody to ask about, so the list is requested and subCode is
    // dropped; the caller has to ask again once the list is known.
    if (!m_exsKnown) {
        RequestInstalledEXs(access);
        return;
    }
    // The loop walks a copy, so it stays valid even if a request leads to m_libraries being
    // rebuilt.
    const std::vector<Library> libraries = m_libraries;
    for (const Library& library : libraries) {
        if (library.type == kSkippedType)
            continue;
        // Byte 0 is the request code and the packed UUID follows in bytes 1 to 19.
        Record record = {static_cast<unsigned char>(subCode)};
        std::memcpy(record.data() + 1, library.packed, kPackedUuidLength);
        RequestSampleInfo(access, record.data());
    }
}

void SampleInfoV2::RequestEXsMultiSampleNames(VTAccess* access, int kind)
{
    // The kind is tested only once the libraries are known; before that any kind leads to the same
    // request for the installed list.
    if (!m_exsKnown || (kind >= 1 && kind <= 4))
        QueueForLibraries(access, kind);
}

void SampleInfoV2::RequestMultiSampleLoadState(VTAccess* access, int kind)
{
    // Codes 6 to 9 ask for the load states of kinds 1 to 4, five above the codes for their names.
    if (!m_exsKnown || (kind >= 6 && kind <= 9))
        QueueForLibraries(access, kind);
}

void SampleInfoV2::RequestRAMSampleNames(VTAccess*, bool) {}

void SampleInfoV2::RequestRestart(VTAccess* access)
{
    // Acts only on a stalled queue: records left but none out. A null record then sends the next
    // one without adding to the queue.
    if (m_queue.empty() || m_waiting)
        return;
    Monitor(access, "Warning! Sample Info restart required");
    RequestSampleInfo(access, nullptr);
}

void SampleInfoV2::RequestAllPt1(VTAccess* access)
{
    RequestInstalledEXs(access);
    const Record marker = {kMarker};
    RequestSampleInfo(access, marker.data());
}

// Drops only what has not been sent; a request already out keeps m_waiting set.
void SampleInfoV2::RequestQueueRemoveAll() { m_queue.clear(); }

// ---- replies ------------------------------------------------------------------------------------

Uuid SampleInfoV2::ReplyUuid(const unsigned char* data)
{
    // Reads bytes 8 to 26 of the raw reply, not of m_decoded, so the reply must be at least 27
    // bytes long.
    Uuid uuid = {};
    nautilus::Unpack(data + kUuidAt, kPackedUuidLength, uuid.data());
    return uuid;
}

SampleBank* SampleInfoV2::ReplyBank(int kind, const unsigned char* data)
{
    const Uuid uuid = ReplyUuid(data);
    CString shortName;
    CString longName;
    GetBankNamesForUUID(uuid.data(), shortName, longName);
    return CreateSampleBank(kind, uuid.data(), shortName, longName);
}

void SampleInfoV2::ReceiveInstalledEXs(VTAccess* access, const unsigned char* data, int length)
{
    if (!Decode(data, length, kSecondData))
        return;
    if (m_decoded.size() % kLibraryEntry != 0) {
        Monitor(access, "SysX Error! Installed EXs message has incorrect byte size");
        return;
    }
    // Only after the size test, so that a reply of the wrong size keeps the old catalogue. An
    // empty reply passes the test and leaves a known catalogue with no libraries.
    ClearArrays();
    for (size_t at = 0; at < m_decoded.size(); at += kLibraryEntry) {
        const unsigned char* entry = m_decoded.data() + at;
        Library library;
        std::memcpy(library.uuid.data(), entry, kUuidLength);
        // Skipped before anything is added, which keeps m_libraries, m_exsNames and m_exsLoaded in
        // step: one index means the same library in all three.
        if (OldRamUuid(library.uuid))
            continue;
        // The packed form is kept because QueueForLibraries copies it into each request.
        nautilus::Pack(library.uuid.data(), kUuidLength, library.packed);
        library.type = entry[16];
        char name[256];
        library.shortName = FieldText(entry + 17, kNameField, name);
        m_libraries.push_back(library);
        m_exsNames.Add(FieldText(entry + 97, kNameField, name));
        m_exsLoaded.Add(0);
    }
    m_exsKnown = 1;
    m_changed = 1;
}

void SampleInfoV2::ReceiveSampleBankInfo(VTAccess* access, int kind, const unsigned char* data, int length)
{
    if (kind < 1 || kind > kKindCount || !Decode(data, length, kSecondData))
        return;
    // Tested before the bank is touched: a reply of the wrong size changes nothing.
    if (m_decoded.size() % kSampleEntry != 0) {
        Monitor(access, "SysX Error! Sample bank message has incorrect byte size");
        return;
    }
    SampleBank* bank = ReplyBank(kind, data);
    const size_t count = m_decoded.size() / kSampleEntry;
    bank->RemoveAll();
    // All five lists get the same length, since index i means the same sample in each. This reply
    // brings only names, numbers and start offsets.
    bank->m_names.resize(count);
    bank->m_numbers.resize(count);
    bank->m_startOffsets.resize(count);
    bank->m_loaded.resize(count);
    bank->m_references.resize(count);
    char name[256];
    for (size_t i = 0; i < count; ++i) {
        const unsigned char* entry = m_decoded.data() + i * kSampleEntry;
        bank->m_names[i] = FieldText(entry + 2, kSampleName, name);
        // The high byte comes first: 1 and 44 give 256 + 44 = 300.
        bank->m_numbers[i] = static_cast<DWORD>(entry[0] << 8 | entry[1]);
        bank->m_startOffsets[i] = entry[26];
    }
    m_changed = 1;
}

void SampleInfoV2::ReceiveRAMSampleNames(VTAccess*, const unsigned char*, int, bool, bool) {}

void SampleInfoV2::ReceiveListOfCurrentlyLoadedEXs(VTAccess* access, const unsigned char* data, int length)
{
    if (!Decode(data, length, kSecondData))
        return;
    if (m_decoded.size() % kUuidLength != 0) {
        Monitor(access, "SysX Error! Incorrect message size for UUIDs");
        return;
    }
    // Flags are only raised here; they return to 0 when the library list is rebuilt. A UUID that
    // matches no library is ignored.
    for (size_t at = 0; at < m_decoded.size(); at += kUuidLength)
        for (size_t i = 0; i < m_libraries.size() && i < static_cast<size_t>(m_exsLoaded.GetSize()); ++i)
            if (std::memcmp(m_libraries[i].uuid.data(), m_decoded.data() + at, kUuidLength) == 0)
                m_exsLoaded.SetAt(static_cast<int>(i), 1);
    m_changed = 1;
}

void SampleInfoV2::ReceiveListOfCurrentlyLoadedMultisamples(VTAccess*, int subCode, const unsigned char* data,
                                                            int length)
{
    if (subCode < 6 || subCode > 9 || !Decode(data, length, kSecondData))
        return;
    // Codes 6 to 9 become kinds 1 to 4. A bank not yet in the catalogue is created on the way.
    ApplyLoadStates(ReplyBank(subCode - 5, data));
    m_changed = 1;
}

// ---- banks --------------------------------------------------------------------------------------

void SampleInfoV2::ClearArrays()
{
    // Destroys the banks, so pointers obtained from CreateSampleBank or GetSampleBank must not be
    // used afterwards. The bank lists go too, as they were built from these banks. m_exsKnown is
    // left to the caller.
    m_libraries.clear();
    m_exsNames.RemoveAll();
    m_exsLoaded.RemoveAll();
    for (int kind = 0; kind < kKindCount; ++kind) {
        m_banks[kind].clear();
        m_bankKeys[kind].RemoveAll();
    }
    ClearBankLists();
    m_complete = 0;
}

void SampleInfoV2::GetBankNamesForUUID(const unsigned char* uuid, CString& shortName, CString& longName) const
{
    for (size_t i = 0; i < m_libraries.size(); ++i)
        if (std::memcmp(m_libraries[i].uuid.data(), uuid, kUuidLength) == 0) {
            shortName = m_libraries[i].shortName;
            // The long names stand in their own list under the library's index; a shorter list
            // gives an empty name.
            longName = i < static_cast<size_t>(m_exsNames.GetSize()) ? m_exsNames.GetAt(static_cast<int>(i)) : CString();
            return;
        }
    shortName = "????";
    longName = "???? Unknown Sample Bank";
}

// Kinds count from 1, while the array and the new bank's type count from 0. A bank already there
// keeps its samples and only takes the new names. The catalogue owns the result, and its address
// stays the same when more banks are added, since the vector holds pointers.
SampleBank* SampleInfoV2::CreateSampleBank(int kind, const unsigned char* uuid, const char* shortName,
                                           const char* longName)
{
    if (kind < 1 || kind > kKindCount || !uuid)
        return nullptr;
    auto& banks = m_banks[kind - 1];
    for (const auto& bank : banks)
        if (std::memcmp(bank->m_uuid, uuid, kUuidLength) == 0) {
            bank->SetShortBankName(shortName);
            bank->SetLongBankName(longName);
            return bank.get();
        }
    banks.push_back(std::make_unique<SampleBank>(kind - 1, uuid, shortName, longName));
    m_changed = 1;
    return banks.back().get();
}

SampleBank* SampleInfoV2::GetSampleBank(VTAccess*, int kind, const unsigned char* uuid)
{
    // An odd last byte marks a stereo selection, not a stored bank, so the caller must clear that
    // bit and express stereo through the kind.
    if (kind < 1 || kind > kKindCount || !uuid || (uuid[kUuidLength - 1] & 1) != 0)
        return nullptr;
    for (const auto& bank : m_banks[kind - 1])
        if (std::memcmp(bank->m_uuid, uuid, kUuidLength) == 0)
            return bank.get();
    return nullptr;
}

SampleBank* SampleInfoV2::GetSampleBank(VTAccess* access, int kind, int)
{
    Uuid uuid = SelectedUuid(access);
    // The selection decides between mono and stereo, whichever kind of a pair was passed: with a
    // last byte of 5, kind 1 or 2 looks up the UUID ending in 4 among the banks of kind 2, and
    // kind 3 or 4 among those of kind 4.
    const int stereo = uuid[15] & 1;
    uuid[15] &= 0xFE;
    if (kind == 1 || kind == 2)
        return GetSampleBank(access, stereo + 1, uuid.data());
    if (kind == 3 || kind == 4)
        return GetSampleBank(access, stereo + 3, uuid.data());
    return nullptr;
}

SampleBank* SampleInfoV2::GetSmpBank(int kind)
{
    if (kind < 1 || kind > kKindCount)
        return nullptr;
    // The first bank whose long name starts with "smp:" in any letter case wins.
    for (const auto& bank : m_banks[kind - 1])
        if (strncasecmp(bank->m_longName, "smp:", 4) == 0)
            return bank.get();
    return nullptr;
}

void SampleInfoV2::GetEXsBankInfo(VTAccess* access, int bankValue, CString& name, unsigned int& loaded)
{
    // When nothing is found, name keeps what the caller had in it, so loaded has to be tested
    // first. It says that the bank is in the catalogue and does not consult m_exsLoaded.
    loaded = 0;
    if (!m_exsKnown)
        return;
    if (bankValue == 2) {
        name = "Smp: mono";
        loaded = 1;
        return;
    }
    // Bank value 5 gives the UUID ending in 4 and kind 2; value 4 gives the same UUID and kind 1.
    const Uuid uuid = FactoryUuid(bankValue);
    if (SampleBank* bank = GetSampleBank(access, (bankValue & 1) + 1, uuid.data())) {
        name = bank->m_longName;
        loaded = 1;
    }
}

bool SampleInfoV2::isEXsBankInstalled(int) { return false; }

// ---- bank lists ---------------------------------------------------------------------------------

void SampleInfoV2::BuildList(std::vector<Uuid>& list, std::initializer_list<int> kinds)
{
    // A list once filled is kept, so banks that arrive later show up only after ClearBankLists.
    if (!list.empty() || m_libraries.empty())
        return;
    // Goes by position, taking the i-th bank of each kind in turn, so kinds 1 and 2 alternate in
    // the list. Banks marked m_noneLoaded are left out.
    for (size_t i = 0; i < m_libraries.size(); ++i)
        for (int kind : kinds) {
            const auto& banks = m_banks[kind - 1];
            if (i < banks.size() && !banks[i]->m_noneLoaded) {
                Uuid lookup;
                // The lookup UUID goes into the list, not m_uuid, because SelectIn stores the
                // entry as the selection and IndexIn compares the selection with it.
                std::memcpy(lookup.data(), banks[i]->m_lookupUuid, kUuidLength);
                list.push_back(lookup);
            }
        }
}

void SampleInfoV2::BuildWaveSeqBankList() { BuildList(m_waveSeqList, {1, 2}); }
void SampleInfoV2::BuildSTR1BankList() { BuildList(m_str1List, {1}); }
void SampleInfoV2::BuildDrumBankList() { BuildList(m_drumList, {3, 4}); }

void SampleInfoV2::ClearBankLists()
{
    m_waveSeqList.clear();
    m_str1List.clear();
    m_drumList.clear();
}

int SampleInfoV2::IndexIn(VTAccess* access, std::vector<Uuid>& list)
{
    const Uuid selected = SelectedUuid(access);
    const auto found = std::find(list.begin(), list.end(), selected);
    // A selection not in the list gives the list's length, not -1, and so 0 for an empty list.
    // Callers must compare with the length before using it as an index.
    return static_cast<int>(found - list.begin());
}

void SampleInfoV2::SelectIn(VTAccess* access, std::vector<Uuid>& list, int i)
{
    // A negative index selects the first entry; one past the end writes the m_zero UUID as the
    // selection.
    SetSelectedUuid(access, EntryOf(list, std::max(i, 0)));
}

const unsigned char* SampleInfoV2::EntryOf(const std::vector<Uuid>& list, int i) const
{
    // The result is not null: an index out of range gives m_zero. A pointer into a list holds only
    // until that list is cleared or rebuilt.
    return i >= 0 && static_cast<size_t>(i) < list.size() ? list[static_cast<size_t>(i)].data() : m_zero.data();
}

int SampleInfoV2::GetWaveSeqSampleBankIndex(VTAccess* access)
{
    BuildWaveSeqBankList();
    return IndexIn(access, m_waveSeqList);
}

void SampleInfoV2::SetWaveSeqSampleBankIndex(VTAccess* access, int i)
{
    BuildWaveSeqBankList();
    SelectIn(access, m_waveSeqList, i);
}

int SampleInfoV2::GetDrumSampleBankIndex(VTAccess* access)
{
    BuildDrumBankList();
    return IndexIn(access, m_drumList);
}

void SampleInfoV2::SetDrumSampleBankIndex(VTAccess* access, int i)
{
    BuildDrumBankList();
    SelectIn(access, m_drumList, i);
}

int SampleInfoV2::GetSTR1SampleBankIndex(VTAccess* access)
{
    BuildSTR1BankList();
    return IndexIn(access, m_str1List);
}

void SampleInfoV2::SetSTR1SampleBankIndex(VTAccess* access, int i)
{
    BuildSTR1BankList();
    SelectIn(access, m_str1List, i);
}

const unsigned char* SampleInfoV2::GetWaveSeqBankUUIDFromIndex(int i)
{
    // Unlike the setter, a negative index here gives m_zero and not the first bank.
    BuildWaveSeqBankList();
    return EntryOf(m_waveSeqList, i);
}

const unsigned char* SampleInfoV2::GetDrumBankUUIDFromIndex(int i)
{
    BuildDrumBankList();
    return EntryOf(m_drumList, i);
}

const unsigned char* SampleInfoV2::GetSTR1BankUUIDFromIndex(int i)
{
    BuildSTR1BankList();
    return EntryOf(m_str1List, i);
}

}  // namespace Nautilus
