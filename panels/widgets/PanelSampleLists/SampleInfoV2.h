// The catalogue of the device's second protocol: every sample bank and EXs library is named by
// a 16-byte UUID. Requests go one at a time as 20-byte records (the sub-code, then the packed
// UUID of the library concerned), which the instrument's macro 39 sends from the editor's
// variables 100 to 119; a finished pass is kept in the cache file "SampleInfo.bin".
//
// The factory UUID of a bank value is "KORG", eight zero bytes, "MS", a zero byte and the value
// with bit 0 cleared. A bank's lookup UUID has bit 0 of its last byte set for stereo; the bank
// lists and the selected bank (the editor's variables 1200 to 1215) hold lookup UUIDs.
#pragma once

#include <array>
#include <deque>
#include <string>
#include <vector>

#include "panels/widgets/PanelSampleLists/SampleInfo.h"

class VTControl;

namespace Nautilus {

using Uuid = std::array<unsigned char, kUuidLength>;
constexpr size_t kPackedUuidLength = 19;
constexpr size_t kRecordLength = 20;
constexpr int kSelectedVariable = 1200;
constexpr int kRecordVariable = 100;

Uuid FactoryUuid(int bankValue);
// The selected bank of the calling editor, and setting it.
Uuid SelectedUuid(VTAccess* access);
void SetSelectedUuid(VTAccess* access, const unsigned char* uuid);

class SampleInfoV2 : public SampleInfo {
public:
    using Record = std::array<unsigned char, kRecordLength>;
    // One installed EXs library; its long name and loaded flag are the base's, at the same
    // position.
    struct Library {
        unsigned char packed[kPackedUuidLength] = {};
        Uuid uuid = {};
        CString shortName;
        uint8_t type = 0;
    };

    SampleInfoV2();
    ~SampleInfoV2() override;

    void RequestInstalledEXs(VTAccess* access) override;
    void RequestLoadedEXs(VTAccess* access) override;
    void RequestSampleInfo(VTAccess* access, unsigned int code) override;
    void RequestSampleInfo(VTAccess* access, const unsigned char* record) override;
    void RequestEXsMultiSampleNames(VTAccess* access, int kind) override;
    void RequestMultiSampleLoadState(VTAccess* access, int kind) override;
    void RequestRAMSampleNames(VTAccess* access, bool drums) override;
    void RequestRestart(VTAccess* access) override;
    void RequestAllPt1(VTAccess* access) override;
    void ReceiveInstalledEXs(VTAccess* access, const unsigned char* data, int length) override;
    void ReceiveSampleBankInfo(VTAccess* access, int kind, const unsigned char* data, int length) override;
    void ReceiveRAMSampleNames(VTAccess* access, const unsigned char* data, int length, bool multisamples,
                               bool stereo) override;
    void ReceiveListOfCurrentlyLoadedEXs(VTAccess* access, const unsigned char* data, int length) override;
    void ReceiveListOfCurrentlyLoadedMultisamples(VTAccess* access, int subCode, const unsigned char* data,
                                                  int length) override;
    void GetEXsBankInfo(VTAccess* access, int bankValue, CString& name, unsigned int& loaded) override;
    void BuildWaveSequenceSampleBankList(VTAccess* access, int control, bool stereo) override;
    void BuildWaveSequenceSampleList(VTAccess* access, int control, int bankValue) override;
    void ConfigureWaveSequenceStartOffset(VTAccess* access, int step) override;
    void BuildSTR1SampleBankList(VTAccess* access, int control) override;
    void BuildSTR1SampleList(VTAccess* access, int control, int bankValue) override;
    void ConfigureSTR1StartOffset(VTAccess* access, int type) override;
    void BuildDrumSampleBankList(VTAccess* access, int slot) override;
    void BuildDrumSampleList(VTAccess* access, int control, int bankValue) override;
    void ConfigureDrumStartOffset(VTAccess* access, int slot) override;
    void ConfigureHD1StartOffset(VTAccess* access, int oscillator, int zone) override;
    void ConfigureMOD7StartOffset(VTAccess* access, int type) override;
    SampleBank* GetSampleBank(VTAccess* access, int kind, int exsNumber) override;
    SampleBank* GetSampleBank(VTAccess* access, int kind, const unsigned char* uuid) override;
    void RequestQueueRemoveAll() override;
    bool isEXsBankInstalled(int i) override;
    int GetWaveSeqSampleBankIndex(VTAccess* access) override;
    void SetWaveSeqSampleBankIndex(VTAccess* access, int i) override;
    int GetDrumSampleBankIndex(VTAccess* access) override;
    void SetDrumSampleBankIndex(VTAccess* access, int i) override;
    int GetSTR1SampleBankIndex(VTAccess* access) override;
    void SetSTR1SampleBankIndex(VTAccess* access, int i) override;
    const unsigned char* GetWaveSeqBankUUIDFromIndex(int i) override;
    const unsigned char* GetDrumBankUUIDFromIndex(int i) override;
    const unsigned char* GetSTR1BankUUIDFromIndex(int i) override;
    void ClearBankLists() override;
    void Save(VTAccess* access) override;
    void Load(VTAccess* access) override;
    void AddRef(const Synth* synth, int patch, const char* name, const unsigned char* uuid, int sampleNumber,
                int kindIndex) override;
    void SaveRefs(std::string& out) override;
    SampleBank* GetSmpBank(int kind) override;

    // Throws the whole catalogue away; the request queue stays.
    void ClearArrays();
    void GetBankNamesForUUID(const unsigned char* uuid, CString& shortName, CString& longName) const;
    // The bank of a kind (1 to 4) stored under the UUID, renamed; made when missing.
    SampleBank* CreateSampleBank(int kind, const unsigned char* uuid, const char* shortName,
                                 const char* longName);
    void BuildWaveSeqBankList();
    void BuildSTR1BankList();
    void BuildDrumBankList();

    // The cache file's bytes, and reading them into the emptied catalogue: the complete and
    // EXs-known flags are set only when every part was read.
    std::vector<unsigned char> CacheBytes() const;
    void ReadCache(const unsigned char* data, size_t length);
    // The cache file's POSIX path in the data folder, and that folder; empty without services.
    static std::string CachePath(VTAccess* access, std::string* folder = nullptr);

    std::deque<Record> m_queue;
    std::vector<Library> m_libraries;
    std::vector<Uuid> m_waveSeqList;
    std::vector<Uuid> m_str1List;
    std::vector<Uuid> m_drumList;

private:
    // The selected bank as a bank of kind `base` (1 multisamples, 3 drum samples) or its stereo
    // kind; null when the catalogue has none.
    SampleBank* SelectedBank(VTAccess* access, int base, bool monoOnly = false);
    void BuildBankPopup(VTAccess* access, VTControl* control, std::vector<Uuid>& list, int base,
                        bool monoOnly);
    void BuildSamplePopup(VTAccess* access, int control, int bankValue, std::vector<Uuid>& list, int base);
    void ConfigureOffset(VTAccess* access, const char* bank, const char* sample, const char* offset, int base,
                         bool monoOnly);
    void Send(VTAccess* access, const Record& record);
    void QueueForLibraries(VTAccess* access, int subCode);
    void BuildList(std::vector<Uuid>& list, std::initializer_list<int> kinds);
    int IndexIn(VTAccess* access, std::vector<Uuid>& list);
    void SelectIn(VTAccess* access, std::vector<Uuid>& list, int i);
    const unsigned char* EntryOf(const std::vector<Uuid>& list, int i) const;
    // The bank's UUID in a per-bank reply (bytes 8 to 26, packed).
    static Uuid ReplyUuid(const unsigned char* data);
    SampleBank* ReplyBank(int kind, const unsigned char* data);

    Uuid m_zero = {};
};

}  // namespace Nautilus
