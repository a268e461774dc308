// The device's sample catalogue: which sample banks it holds (ROM, RAM and the installed EXs
// libraries) and their samples. SampleInfo is the base of the three catalogue classes and speaks
// the device's first catalogue protocol, which names banks by EXs number; SampleInfoV2 speaks
// the second, which names them by UUID and keeps a cache file; SampleInfoNautilus answers from
// built-in tables. One object of each lives in the library and every PanelSampleLists shares it.
//
// Bank values name a bank in one number: 0 ROM mono, 1 ROM stereo, 2 RAM mono, 3 RAM stereo,
// 2n+2 and 2n+3 EXs library n (from 1) mono and stereo. Requests and replies carry sub-codes:
// 0 installed EXs, 1 to 4 the sample names of a kind, 5 loaded EXs, 6 to 9 the load states of
// kinds 1 to 4, 13 to 16 the RAM sample names; 32 is a marker in the queue, never sent.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "hostshim/Arrays.h"
#include "panels/widgets/PanelSampleLists/SampleBank.h"

class VTAccess;
struct Synth;

namespace Nautilus {

constexpr int kGlobalEditor = 9884;
constexpr int kHubControl = 11;
constexpr int kHubLockSelector = 63;
constexpr int kRequestLockMs = 4000;
constexpr unsigned kSendNext = 0xFFFFFFFFu;  // RequestSampleInfo: queue nothing, send the next
constexpr int kMarker = 0x20;

class SampleInfo {
public:
    SampleInfo();
    virtual ~SampleInfo();
    SampleInfo(const SampleInfo&) = delete;
    SampleInfo& operator=(const SampleInfo&) = delete;

    virtual void RequestInstalledEXs(VTAccess* access);
    virtual void RequestLoadedEXs(VTAccess* access);
    // Queues a first-protocol code (unless kSendNext) and sends the first queued one when no
    // reply is awaited.
    virtual void RequestSampleInfo(VTAccess* access, unsigned int code);
    // The same for a second-protocol record (20 bytes; null queues nothing).
    virtual void RequestSampleInfo(VTAccess* access, const unsigned char* record);
    virtual void RequestEXsMultiSampleNames(VTAccess* access, int kind);
    virtual void RequestMultiSampleLoadState(VTAccess* access, int kind);
    virtual void RequestRAMSampleNames(VTAccess* access, bool drums);
    virtual void RequestRestart(VTAccess* access);
    virtual void RequestAllPt1(VTAccess* access);
    // Replies: the whole message, F0 to F7.
    virtual void ReceiveInstalledEXs(VTAccess* access, const unsigned char* data, int length);
    virtual void ReceiveSampleBankInfo(VTAccess* access, int kind, const unsigned char* data, int length);
    virtual void ReceiveRAMSampleNames(VTAccess* access, const unsigned char* data, int length,
                                       bool multisamples, bool stereo);
    virtual void ReceiveListOfCurrentlyLoadedEXs(VTAccess* access, const unsigned char* data, int length);
    virtual void ReceiveListOfCurrentlyLoadedMultisamples(VTAccess* access, int subCode,
                                                          const unsigned char* data, int length);
    virtual void GetEXsBankInfo(VTAccess* access, int exs, CString& name, unsigned int& loaded);
    // The sample pop-ups (string-list controls: entries, maximum and number map) and the
    // start-offset controls beside them (SamplePopups.cpp). A control is named by its number,
    // the drum bank pop-up and the start-offset trios by their names in the editor.
    virtual void BuildWaveSequenceSampleBankList(VTAccess* access, int control, bool stereo);
    virtual void BuildWaveSequenceSampleList(VTAccess* access, int control, int bankValue);
    virtual void ConfigureWaveSequenceStartOffset(VTAccess* access, int step);
    virtual void BuildSTR1SampleBankList(VTAccess* access, int control);
    virtual void BuildSTR1SampleList(VTAccess* access, int control, int bankValue);
    virtual void ConfigureSTR1StartOffset(VTAccess* access, int type);
    virtual void BuildDrumSampleBankList(VTAccess* access, int slot);
    virtual void BuildDrumSampleList(VTAccess* access, int control, int bankValue);
    virtual void ConfigureDrumStartOffset(VTAccess* access, int slot);
    virtual void ConfigureHD1StartOffset(VTAccess* access, int oscillator, int zone);
    virtual void ConfigureMOD7StartOffset(VTAccess* access, int type);
    virtual SampleBank* GetSampleBank(VTAccess* access, int kind, int exsNumber);
    virtual SampleBank* GetSampleBank(VTAccess* access, int kind, const unsigned char* uuid);
    virtual void RequestQueueRemoveAll();
    virtual bool isEXsBankInstalled(int i);
    virtual int GetWaveSeqSampleBankIndex(VTAccess* access);
    virtual void SetWaveSeqSampleBankIndex(VTAccess* access, int i);
    virtual int GetDrumSampleBankIndex(VTAccess* access);
    virtual void SetDrumSampleBankIndex(VTAccess* access, int i);
    virtual int GetSTR1SampleBankIndex(VTAccess* access);
    virtual void SetSTR1SampleBankIndex(VTAccess* access, int i);
    virtual const unsigned char* GetWaveSeqBankUUIDFromIndex(int i);
    virtual const unsigned char* GetDrumBankUUIDFromIndex(int i);
    virtual const unsigned char* GetSTR1BankUUIDFromIndex(int i);
    virtual void ClearBankLists();
    virtual void Save(VTAccess* access);
    virtual void Load(VTAccess* access);
    // One use of a sample by a patch of the set, and the reference file's lines
    // (SampleReferences.cpp); nothing in this class.
    virtual void AddRef(const Synth* synth, int patch, const char* name, const unsigned char* uuid,
                        int sampleNumber, int kindIndex);
    virtual void SaveRefs(std::string& out);
    virtual SampleBank* GetSmpBank(int kind);

    void RequestAllPt2(VTAccess* access);
    // The first protocol's bank of a kind (1 to 4) under key msb * 128 + lsb, made when missing
    // and kept in key order; null for another kind.
    SampleBank* CreateSampleBank(int kind, int msb, int lsb);
    // Starts the requests once, when the load deadline has come and the set is not busy.
    void LoadOnInit(VTAccess* access, unsigned int now);
    // Data bytes that p packed bytes carry (0 for none).
    static int GetReceivedBytes(int packedLength);
    // The factory ROM's samples (SampleTables.cpp); names without their index prefix.
    static int GetROMMonoSampleCount();
    static int GetROMStereoSampleCount();
    static int GetROMDrumSampleCount();
    static const char* GetROMMonoSample(int i);
    static const char* GetROMStereoSample(int i);
    static const char* GetROMDrumSample(int i);
    static int GetROMMonoSampleStartOffset(int i);
    static int GetROMStereoSampleStartOffset(int i);
    static int GetROMDrumSampleStartOffset(int i);

    uint8_t m_waiting = 0;
    uint32_t m_lastRequestTime = 0;
    // The time the library's timer last passed in, in ms.
    uint32_t m_clock = 0;
    uint8_t m_exsKnown = 0;
    // One per installed EXs library (the second protocol's long names).
    CStringArray m_exsNames;
    CDWordArray m_exsLoaded;
    // By kind 1 to 4, at 0 to 3.
    std::vector<std::unique_ptr<SampleBank>> m_banks[kKindCount];
    uint8_t m_changed = 0;
    CDWordArray m_requestQueue;
    CDWordArray m_exsNumbers;
    CDWordArray m_bankKeys[kKindCount];
    CStringArray m_ramDrumNames;
    CStringArray m_ramMultiNames;
    int32_t m_ramDrumCount = 0;
    int32_t m_ramMultiCount = 0;
    CStringArray m_ramStereoDrumNames;
    CStringArray m_ramStereoMultiNames;
    int32_t m_ramStereoDrumCount = 0;
    int32_t m_ramStereoMultiCount = 0;
    uint8_t m_complete = 0;
    uint8_t m_loadedOnce = 0;
    uint32_t m_loadDeadline = 0;
    int32_t m_version = 0;
    int32_t m_editorType = kGlobalEditor;

protected:
    // The packed data of a reply from byte `start` to the byte before F7, unpacked into
    // m_decoded; false when the reply is shorter than its fixed part.
    bool Decode(const unsigned char* data, int length, int start);
    // A decoded load-state reply into the bank: bit k of byte j is the loaded flag of every
    // sample numbered 8j + k, and any set bit clears the none-loaded flag.
    void ApplyLoadStates(SampleBank* bank) const;
    std::vector<unsigned char> m_decoded;

private:
    // Sends one first-protocol code through the instrument's macro.
    void Send(VTAccess* access, unsigned int code);
};

// A text field of a reply: up to `length` characters (255 at most), ending at a zero byte,
// trimmed at both ends as CString::Trim trims, into `out` (room for 256 characters).
const char* FieldText(const unsigned char* bytes, int length, char* out);

// The host pieces the catalogue uses.
int EditorType(VTAccess* access);  // the hosting editor's instrument type, -1 without one
bool InSet(VTAccess* access);
void Monitor(VTAccess* access, const char* text);
void LockTransfers(VTAccess* access, int ms);  // the hub's selector 63

}  // namespace Nautilus
