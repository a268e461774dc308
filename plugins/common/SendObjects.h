// Send objects: instrument data with settings saying when to send it to the instrument (the
// plug-in is loaded, the host transport starts, loops, stops or passes a time, a program change
// or controller arrives). Their settings are tagged little-endian blocks.
#pragma once

#include <bit>
#include <cstddef>
#include <vector>

#include "hostshim/Gdi.h"
#include "hostshim/Geometry.h"
#include "hostshim/Types.h"

class CWnd;
class VTBasics;
class VTDataList;
struct DataFile;
struct Event;
class IMfxEventQueue;
class IMPEventQueue;
class IMfxMeterMap;
class IStream;
class VSTStream;

static_assert(std::endian::native == std::endian::little,
              "the settings blocks are stored byte for byte, little-endian");

#pragma pack(push, 1)
struct MfxBlock {
    DWORD length = sizeof(MfxBlock);
    char fileName[256] = {};
    WORD version = 1;
    WORD subVersion = 0;
    WORD size1 = 100;
    WORD size2 = 100;
    BYTE disabled = 0;
    BYTE reserved269 = 0;
    BYTE type = 255;
    BYTE reserved271 = 0;
    DWORD reservedValue = 20;
    BYTE pageSize = 0;  // 0 Standard, 1 Small, 2 Medium, 3 Xtra Large
    BYTE override = 0;
    BYTE overrideSysExChannel = 0;
    BYTE overrideChannel = 0;
    BYTE overrideIn = 0;
    BYTE overrideOut = 0;
    WORD reserved282 = 0;
    BYTE routeToSet = 0;   // 255 on
    BYTE routeToPort = 0;  // 255 on
};
static_assert(sizeof(MfxBlock) == 286);

struct PatchBlock {
    DWORD length = sizeof(PatchBlock);
    DWORD sendTime = 0;
    BYTE onStart = 0;
    BYTE onLoop = 0;
    BYTE forwardControllers = 0;
    BYTE consumeControllers = 0;
    BYTE onProgram = 0;
    BYTE program = 0;
    BYTE consume = 1;
    BYTE channelFilter = 0;  // 0 any, else channel + 1
    BYTE atTime = 0;
    char timeText[20] = "1:1:0";
    BYTE onLoad = 1;
    BYTE onStop = 0;
};
static_assert(sizeof(PatchBlock) == 39);

struct BankBlock {
    DWORD length = sizeof(BankBlock);
    DWORD sendTime = 0;
    BYTE onStart = 0;
    BYTE onLoop = 0;
    BYTE wholeBank = 0;
    BYTE program = 0;
    BYTE consume = 1;
    BYTE channelFilter = 0;
    BYTE bankPatch = 1;
    BYTE bankSelect = 1;
    BYTE atTime = 0;
    BYTE reserved17 = 0;
    char timeText[20] = "1:1:0";
    BYTE onLoad = 1;
    BYTE onStop = 0;
};
static_assert(sizeof(BankBlock) == 40);

struct DBaseBlock {
    DWORD length = sizeof(DBaseBlock);
    DWORD sendTime = 0;
    BYTE onStart = 0;
    BYTE onLoop = 0;
    BYTE wholeSet = 0;
    BYTE reserved11 = 0;
    BYTE consume = 1;
    BYTE channelFilter = 0;
    BYTE component = 0;
    BYTE reserved15 = 0;
    BYTE withinBank = 0;
    BYTE atTime = 0;
    BYTE chooseOnly = 0;
    char timeText[20] = "1:1:0";
    BYTE onLoad = 1;
    BYTE onStop = 0;
    BYTE patchKind = 1;  // as the .fxb writer's default section has it
    BYTE variableSize = 0;
    BYTE bankKind = 0;
    BYTE firstComponent = 0;
    BYTE sendEvery = 0;
};
static_assert(sizeof(DBaseBlock) == 46);

struct LibBlock {
    DWORD length = sizeof(LibBlock);
    DWORD sendTime = 0;
    BYTE onStart = 0;
    char startName[32] = {};
    BYTE onLoop = 0;
    char loopName[32] = {};
    BYTE onProgram = 0;
    BYTE channelFilter = 0;
    char programNames[128][32] = {};
    BYTE atTime = 0;
    char atTimeName[32] = {};
    char timeText[20] = "1:1:0";
    BYTE onLoad = 1;
    char loadName[32] = {};
    BYTE onStop = 0;
    char stopName[32] = {};
};
static_assert(sizeof(LibBlock) == 4291);
#pragma pack(pop)

// The settings page size every new object starts with: the last one chosen in the program.
extern BYTE g_mfxLastPageSize;

// Writes tag and block at the cursor and advances it by 4 + length.
void SaveChunk(unsigned char** cursor, const char* tag, const void* block, unsigned int length);
// Reads a block saved by SaveChunk over block, within the bytes left (*left, lowered by what was
// read): 0 with its message on a wrong tag, a length above maximum or past the bytes left.
int LoadChunk(unsigned char** cursor, size_t* left, const char* tag, void* block,
              unsigned int maximum);
class VTMFX;
// The object's saved form (its settings blocks): what Save writes into CalcSize's bytes.
std::vector<unsigned char> SavedForm(VTMFX& object);
// Beats of a time text bar:beat:tick (480 ticks a beat, 4 beats a bar).
double CalcVSTTimeText(const char* text);

class VTMFX : public CObject {
public:
    explicit VTMFX(VTBasics* basics, void* instance = nullptr);
    ~VTMFX() override = default;

    virtual const char* GetRuntimeClass() const { return "VTMFX"; }
    virtual void SetQueues(IMfxEventQueue* a, IMfxEventQueue* b, IMPEventQueue* c);
    virtual int OnLoad() { return 0; }
    virtual int OnStart(unsigned int time) { return 0; }
    virtual int OnLoop(unsigned int time) { return 0; }
    virtual int OnStop() { return 0; }
    virtual int OnTime(unsigned int from, unsigned int to) { return 0; }
    virtual double OnVSTTime(double beats) { return beats; }
    virtual int OnPatch(unsigned int time, int channel, int program) { return 0; }
    virtual int OnController(unsigned int time, int channel, int controller, int value);
    virtual int LoadFile(const char* path) { return 0; }
    virtual int CreateEditor(CWnd* parent, bool flag) { return 0; }
    virtual int Save(IStream* stream) { return 0; }
    virtual int Load(IStream* stream) { return 0; }
    virtual int Save(VSTStream* stream) { return 0; }
    virtual int Load(VSTStream* stream) { return 0; }
    virtual int Save(unsigned char** cursor);
    // left: the bytes at the cursor; every block must fit in them. Nothing changes unless every
    // block of the chain passed.
    virtual int Load(unsigned char** cursor, size_t left);
    // Settings pages are not built: nothing is shown.
    virtual int Setup(CWnd* parent) { return 0; }
    virtual void Copy(const VTMFX* other);
    virtual int CalcSize(int* size);
    virtual int TimeStrToTime(IMfxMeterMap* map) { return 0; }
    virtual int UpdateChannels() { return 0; }
    virtual int GetPort() { return 0; }
    virtual int GetRect(CRect& rect);
    virtual double CalcVSTTime(const char* text) { return CalcVSTTimeText(text); }

    int GetType(int type);
    int GetVersion() const { return m_mfx.version; }
    int GetSubVersion() const { return m_mfx.subVersion; }
    void SetFilename(const char* path);
    int VTSendDataFile(DataFile* file, unsigned int time);
    int VTSendEvent(Event* event, unsigned int time) { return 0; }
    // A host parameter's value and name as the window answers them (messages 33028, 33029).
    float GetParameter(CWnd* window, long index);
    void GetParameterName(CWnd* window, long index, char* text);
    void SetParameter(CWnd* window, long index, float value) {}
    // Holds a sender back to the instrument's SysEx rate: bytes sent since startTick.
    void SysXSleep(unsigned int bytes, unsigned int startTick);
    void SetNotifyWindow(CWnd* window) { m_notify = window; }
    // After its blocks were edited in place: the send times follow their texts again.
    void SettingsChanged() { AfterLoad(); }
    void SetPluginOwned(bool owned) { m_pluginOwned = owned ? 1 : 0; }
    bool IsPluginOwned() const { return m_pluginOwned != 0; }
    VTBasics* GetBasics() const { return m_basics; }

    MfxBlock m_mfx;

protected:
    // The chain of the kind's own blocks, lowest level first.
    virtual int LoadBlocks(unsigned char** cursor, size_t* left);
    // After a whole chain loaded: fix the length fields and recompute the send beats.
    virtual void AfterLoad();
    bool Disabled() const { return m_mfx.disabled != 0; }
    static bool ChannelPasses(BYTE filter, int channel) { return filter == 0 || channel == filter - 1; }
    void OverrideChannels(DataFile* file) const;

    void* m_instance = nullptr;
    IMfxEventQueue* m_queue1 = nullptr;
    IMfxEventQueue* m_queue2 = nullptr;
    IMPEventQueue* m_queue3 = nullptr;
    CWnd* m_notify = nullptr;
    VTBasics* m_basics = nullptr;
    BYTE m_vstArmed = 0;
    BYTE m_pluginOwned = 0;
};

class PatchMFX : public VTMFX {
public:
    PatchMFX(void* instance, VTBasics* basics);
    ~PatchMFX() override;

    const char* GetRuntimeClass() const override { return "PatchMFX"; }
    int OnLoad() override;
    int OnStart(unsigned int time) override;
    int OnLoop(unsigned int time) override;
    int OnStop() override;
    int OnTime(unsigned int from, unsigned int to) override;
    double OnVSTTime(double beats) override;
    int OnPatch(unsigned int time, int channel, int program) override;
    int OnController(unsigned int time, int channel, int controller, int value) override;
    int LoadFile(const char* path) override;
    int Save(unsigned char** cursor) override;
    using VTMFX::Load;
    using VTMFX::Save;
    void Copy(const VTMFX* other) override;
    int CalcSize(int* size) override;
    int UpdateChannels() override;
    int GetPort() override;
    int GetRect(CRect& rect) override;

    DataFile* GetPatch() const { return m_patch; }
    void SetPatch(DataFile* patch);  // owned from now on
    double SendBeats() const { return m_patchBeats; }

    PatchBlock m_ptch;

protected:
    int LoadBlocks(unsigned char** cursor, size_t* left) override;
    void AfterLoad() override;
    // What the events send at this level and the send decision's settings.
    virtual int SendOwn(unsigned int time);
    struct When {
        BYTE onLoad, onStart, onLoop, onStop, atTime;
        DWORD sendTime;
        double beats;
    };
    virtual When Settings() const;
    virtual bool MayTimeSend() const { return true; }
    virtual unsigned int VstTimeSendTime() const { return Settings().sendTime; }

    DataFile* m_patch = nullptr;
    double m_patchBeats = 0;
};

class BankMFX : public PatchMFX {
public:
    BankMFX(void* instance, VTBasics* basics);
    ~BankMFX() override;

    const char* GetRuntimeClass() const override { return "BankMFX"; }
    int OnPatch(unsigned int time, int channel, int program) override;
    int OnController(unsigned int time, int channel, int controller, int value) override;
    int LoadFile(const char* path) override;
    int Save(unsigned char** cursor) override;
    using VTMFX::Load;
    using VTMFX::Save;
    void Copy(const VTMFX* other) override;
    int CalcSize(int* size) override;
    int UpdateChannels() override;
    int GetPort() override;

    DataFile* GetBank() const { return m_bank; }
    void SetBank(DataFile* bank);  // owned from now on
    int CurrentBank() const { return m_currentBank; }

    BankBlock m_bankBlock;

protected:
    int LoadBlocks(unsigned char** cursor, size_t* left) override;
    void AfterLoad() override;
    int SendOwn(unsigned int time) override;
    When Settings() const override;
    // The program change of a bank: the whole bank or one of its patches.
    int BankOnPatch(DataFile* bank, unsigned int time, int program);
    int SendBankPatch(DataFile* bank, int index);

    DataFile* m_bank = nullptr;
    BYTE m_currentBank = 0;
    double m_bankBeats = 0;
};

class DBaseMFX : public BankMFX {
public:
    DBaseMFX(void* instance, VTBasics* basics);
    ~DBaseMFX() override;

    const char* GetRuntimeClass() const override { return "DBaseMFX"; }
    int OnLoad() override;
    int OnStart(unsigned int time) override;
    int OnStop() override;
    int OnPatch(unsigned int time, int channel, int program) override;
    int OnController(unsigned int time, int channel, int controller, int value) override;
    int LoadFile(const char* path) override;
    int Save(unsigned char** cursor) override;
    using VTMFX::Load;
    using VTMFX::Save;
    void Copy(const VTMFX* other) override;
    int CalcSize(int* size) override;
    int UpdateChannels() override;
    int GetPort() override;
    int GetRect(CRect& rect) override;

    int SendDataList(unsigned int time, VTDataList* list = nullptr);
    // The list the events send: borrowed around a call by the plug-in, owned when read from a
    // file (the entries still in it are freed with the object).
    void SetDataList(VTDataList* list) { m_list = list; }
    VTDataList* GetDataList() const { return m_list; }
    bool Playing() const { return m_playing != 0; }
    bool BankSelectMode() const { return m_bankSelectMode != 0; }
    DataFile* ChosenBank() const { return m_chosenBank; }
    DataFile* ChosenPatch() const { return m_chosenPatch; }

    DBaseBlock m_dbas;

protected:
    int LoadBlocks(unsigned char** cursor, size_t* left) override;
    void AfterLoad() override;
    int SendOwn(unsigned int time) override;
    When Settings() const override;
    bool MayTimeSend() const override { return m_playing != 0; }
    unsigned int VstTimeSendTime() const override { return 0; }
    VTDataList* Entry(int index) const;
    void Choose(DataFile* file);

    VTDataList* m_list = nullptr;
    BYTE m_bankSelectMode = 0;
    double m_dbasBeats = 0;
    BYTE m_playing = 0;
    DataFile* m_chosenBank = nullptr;   // entries of the list, never owned
    DataFile* m_chosenPatch = nullptr;
};

class LibMFX : public PatchMFX {
public:
    LibMFX(void* instance, VTBasics* basics);
    ~LibMFX() override;

    const char* GetRuntimeClass() const override { return "LibMFX"; }
    int OnLoad() override;
    int OnStart(unsigned int time) override;
    int OnLoop(unsigned int time) override;
    int OnStop() override;
    int OnTime(unsigned int from, unsigned int to) override;
    double OnVSTTime(double beats) override;
    int OnPatch(unsigned int time, int channel, int program) override;
    int LoadFile(const char* path) override;
    int Save(unsigned char** cursor) override;
    using VTMFX::Load;
    using VTMFX::Save;
    void Copy(const VTMFX* other) override;
    int CalcSize(int* size) override;
    int UpdateChannels() override;
    int GetPort() override;

    int SendDataFile(unsigned int time, const char* name);

    LibBlock m_lib;

protected:
    int LoadBlocks(unsigned char** cursor, size_t* left) override;
    void AfterLoad() override;

    VTDataList* m_entries = nullptr;
    DataFile* m_library = nullptr;
    double m_libBeats = 0;
};
