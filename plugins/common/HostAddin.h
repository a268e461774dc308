// The heart of a plug-in instance: its services object, its set of the instrument's data files,
// its send object, and the timer and MIDI/automation threads that carry host MIDI and host
// parameter changes to the set.
#pragma once

#include <atomic>
#include <map>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "hostshim/Arrays.h"
#include "hostshim/Threads.h"
#include "plugins/common/SendObjects.h"
#include "plugins/common/StateChunk.h"
#include "templates/VTAutomationData.h"

class CWnd;
class CWinThread;
class VTBasics;
class VTDataList;
class VTGrpDoc;
struct DataFile;
struct Message;

// Thread messages of the MIDI and automation thread.
constexpr UINT kHostMidiMessage = 0x8000;
constexpr UINT kHostParameterIndex = 32769;
constexpr UINT kHostParameterValue = 32770;
constexpr UINT kHostThreadQuit = 283;
// Messages to the set window: busy (non-zero while it must not change), close its editors and
// free their data files, take a new list, the set's file state, clear its port's receive state.
constexpr UINT kSetWindowBusy = 33086;
constexpr UINT kSetWindowCloseEditors = 33074;
constexpr UINT kSetWindowLoadList = 33075;
constexpr UINT kSetWindowFileState = 33104;
constexpr UINT kSetWindowClearReceive = 33178;
// The set document's host-automation commands.
constexpr UINT kSetHostParameterIndex = 33062;
constexpr UINT kSetHostParameterValue = 33063;

// The editor size fitted to the visible screen: the requested size, the screen and the host's
// height offset; scrollBar is the width of a scroll bar.
struct EditorSize {
    int width;
    int height;
};
EditorSize FitEditorSize(int width, int height, int screenWidth, int screenHeight, int offset,
                         int scrollBar = 15);
// The height offset of a host by its executable's name; 45 for an unlisted host. trace receives
// the line the fitting writes.
int HostHeightOffset(const char* executable, const char** trace = nullptr);
// The number of host automation parameters an instrument INI gives (section "Instrument").
int AutomationParameterCount(const char* instrumentName, int vstMax, int zdVstMax,
                             int automationManagerRequired);
// Whether the Audio Unit offers host parameters, and how many, by its instrument INI: an
// instrument that requires the automation manager offers none without it; "ZDVstMax" above 0
// overrides "VstMax", -1 or an instrument named "Korg Kronos..." offer none, and so does a
// count above 5000.
int AudioUnitParameterCount(const char* instrumentName, int vstMax, int zdVstMax,
                            int automationManagerRequired);
// Bytes of a status as the monitor and the port take them.
int HostMidiLength(unsigned status);

// A host parameter's properties as the plug-in reports them: its name, range, default and
// whether it toggles, then the host fields of its block (plug-in id, category, category count,
// category label, display index).
struct _VTParamInfo {
    char name[256];
    int minimum;
    int maximum;
    int defaultValue;
    int toggle;
    int32_t hostValue;
    BYTE hostByte1;
    BYTE hostByte2;
    char hostText[24];
    BYTE hostByte3;
};

// The box caption of every refused state chunk.
constexpr const char* kLoadPluginDataCaption = "VT Load Plugin Data";

// How the set document is made; tests put a set of their own in its place.
using MakeSetDocument = VTGrpDoc* (*)(CWnd* frame);

// Where the add-in's host MIDI goes and how it waits for a busy port: an object of its own (tests
// put a recorder in), so that the add-in's slot order stays the one the plug-ins are built on.
class HostMidiRoute {
public:
    virtual ~HostMidiRoute() = default;
    // Shows host MIDI in the monitor; sends it to a port with the add-in's services.
    virtual void ShowInMonitor(const unsigned char* bytes, int length);
    virtual void SendToPort(VTBasics* basics, unsigned char* bytes, int length, int port);
    // One wait for a busy port.
    virtual void WaitStep();
};

class TonevaultPluginHostAddin {
public:
    TonevaultPluginHostAddin(const char* instrumentName, int environment, void* option,
                             MakeSetDocument makeSet = nullptr);
    virtual ~TonevaultPluginHostAddin();  // 0, 1
    TonevaultPluginHostAddin(const TonevaultPluginHostAddin&) = delete;
    TonevaultPluginHostAddin& operator=(const TonevaultPluginHostAddin&) = delete;

    virtual int InPortFromGUID() { return 0; }                       // 2
    virtual int OutPortFromGUID() { return 0; }                      // 3
    virtual void SetInPortGUID(const void* guid) {}                  // 4
    virtual void SetOutPortGUID(const void* guid) {}                 // 5
    virtual void Automation(unsigned long a, long b) {}              // 6
    virtual void SetDataList(VTDataList* list, bool flag);           // 7
    virtual void SetVstMinMax() {}                                   // 8
    virtual void MidiEventToHost(unsigned int message) {}            // 9
    virtual void AssignVstMinMax(VTDataList* list) {}                // 10

    void SetInstrument(const char* name);
    void SetIniFile(const std::string& iniFileName);
    void CreateSet(int set);
    VTGrpDoc* GetDoc() const { return m_doc; }
    VTBasics* GetBasics() const { return m_basics; }
    DBaseMFX& GetSendObject() { return m_send; }

    void MidiEvent(unsigned int message);
    void ProcessMidiEvent(unsigned int message);
    void FreeDataList();
    DataFile* CreateDataFile(DataFile* driverFile, const char* instrumentFolder);
    void VerifyDataFile(VTDataList** list);
    void ComponentAutoUpdate(VTDataList* list);
    void UpdateMidiPortsStatusChanged(int flag);
    static int PluginHostCallback(void* addin, int code, unsigned long a, unsigned long b);

    void StartTimerThread();
    void StopTimerThread();
    void StartMidiAndAutomationThread();
    void StopMidiAndAutomationThread();
    bool HasMidiAndAutomationThread() const { return m_midiThread != nullptr; }
    // Posts a host parameter change (32769 index, 32770 value) as the flavours do.
    void PostParameter(UINT message, WPARAM index, LPARAM value);

    // ---- The state chunk (PluginState.cpp) ----
    // A new chunk of the send object's settings and the set (new[], the caller's), or null with
    // length 0 when the save failed, which is told once.
    unsigned char* GetPluginData(unsigned int& length);
    // 1 when the chunk was taken; 0 when it was refused (told), nothing then changed.
    int SetPluginData(unsigned char* chunk, unsigned int length);

    // ---- Host parameters (HostParams.cpp) ----
    // The parameter value list, by parameter index; safe from any thread.
    void SetParameterListFloat(int index, float value);
    bool GetParameterListFloat(int index, float& value);
    // The automation list's entries while it is active, else the INI's "VstMax" count.
    int getNumAutomationParameters();
    // Loads the templates of the instrument's drivers and gives the set's components their
    // ranges of host parameter ids (environment 2): 1 when a template failed to load, else 0.
    int BuildTemplateList();
    // The instrument-info INI (built once); empty when the module names no plain folder.
    const char* GetInstrumentInfoIni();
    void GetIniParameterInfo(const char* section, int unused, _VTParamInfo& info);
    void GetVTParameterInfo(int id, _VTParamInfo& info);
    void GetVSTParameterInfo(int index, _VTParamInfo& info);
    // The properties of the block the set finds for id (message 33096, byVstId as its lParam):
    // 1 when found.
    int GetControlInfo(int id, _VTParamInfo& info, int byVstId);
    VTAutomationData& GetAutomation() { return m_automation; }
    const CPtrArray& GetTemplates() const { return m_templates; }
    // The plug-in client window while the host shows the editor, else null.
    void SetClientWindow(CWnd* client) { m_client = client; }
    CWnd* GetClientWindow() const { return m_client; }
    int GetEnvironment() const { return m_environment; }

    int IsDirty() { return 1; }
    int LoadVTData(char*, int, int) { return 0; }
    int AutoConfigPlugin();
    int ProcessMsg(Message* record);

    int GetNote(int channel, int key) const { return m_notes[channel & 15][key & 127].load(); }
    int GetVstMax() const { return m_vstMax; }
    int EditorWidth() const { return m_width; }
    int EditorHeight() const { return m_height; }
    // The editor size the instrument asks for, before it was fitted to the screen.
    int RequestedEditorWidth() const { return m_requestedWidth; }
    int RequestedEditorHeight() const { return m_requestedHeight; }
    // Held around every change of the set's component list and the set's timer step.
    CRITICAL_SECTION* AddinLock() const { return m_lock; }
    const std::string& PluginName() const { return m_pluginName; }
    // The route of host MIDI to the instrument's port (the send object's setting).
    bool RoutesToPort() const { return m_send.m_mfx.routeToPort != 0; }
    // A transport event of the send object, with the set's list lent to it for the call, under
    // the add-in lock.
    enum class TransportEvent { Start, Loop, Stop };
    void SendObjectTransport(TransportEvent event);
    // One block's host transport: the send object's start, stop and loop (a jump back of the
    // sample position while cycling) and its time, and the clock's start, stop and advance
    // through clock(context, MIDITimeInfo's kind, beat). lastPosition is the instance's.
    struct HostTransport {
        bool playing = false;
        bool changed = false;     // playing started or stopped since the block before
        bool cycling = false;
        bool positioned = false;  // the host knows the musical position
        double samplePosition = 0;
        double beat = 0;          // quarter notes
    };
    using TransportClock = void (*)(void* context, int kind, double beat);
    // The send object's events of the block, or-ed.
    enum TransportEdge { kEdgeStart = 1, kEdgeLoop = 2, kEdgeStop = 4 };
    int TransportStep(const HostTransport& time, double& lastPosition, TransportClock clock, void* context);
    // Forgets the held notes.
    void ClearNotes();
    // For every held note a note-on of velocity 0 to the port and the monitor; then none is held.
    void ReleaseHeldNotes(int port);
    // The output port of the set's first component, else of the studio's instrument, else 0.
    int InstrumentOutPort();
    const char* GetAUCode() const { return m_auCode; }
    const std::string& GetInstrumentLabel() const { return m_instrumentName; }
    void SetHostMidiOff(bool off) { m_hostMidiOff = off ? 1 : 0; }
    void SetForwardToSet(int on) { m_forwardToSet = on; }

    // Takes the route of host MIDI (null: the monitor and the ports). Before the threads run.
    void SetMidiRoute(std::unique_ptr<HostMidiRoute> route);

    // The longest the teardown waits for the timer thread (10 s).
    int m_timerStopLimitMs = 10000;

protected:
    friend class MFXOPTAddin;
    // The paths a state chunk takes; each tells its failures in its own words.
    enum class StatePath { Vst, AudioUnit, Stream };
    // What a chunk holds, read and checked without changing anything.
    struct StateRead {
        statechunk::Layout layout;
        bool settingsOk = false;      // the settings blocks load
        VTDataList* list = nullptr;   // the verified components, owned until taken
        ~StateRead();
    };
    // The chunk of the set and the settings; false (told) when the set could not be packed.
    bool MakeStateChunk(StatePath path, std::vector<unsigned char>* chunk);
    // Checks the header and the settings blocks: false when refused (told).
    bool CheckStateChunk(StatePath path, const unsigned char* chunk, size_t length, StateRead* read);
    // Reads the chunk's set into read->list and keeps what is of this instrument: false when
    // there is no such component (told).
    bool ReadStateSet(StatePath path, StateRead* read);
    // Gives the send object the checked settings.
    void CommitSettings(const StateRead& read);
    // Hands the set's list to the send object for its OnLoad.
    void RunSendObjectOnLoad(VTDataList* list);
    // The set window while it is on screen, else null.
    CWnd* LiveSetWindow();

    // How many waits for a busy port are made at most.
    int m_portWaitLimit = 10;

private:
    struct TimerShared;
    static void RunTimerThread(std::shared_ptr<TimerShared> shared);
    int RunMidiAndAutomationThread();
    bool ProcessMidiAndAutomationMsg(const MSG& msg);
    void TakeDriver(VTDataList* entry, DataFile* driverFile, const char* folder);

    VTBasics* m_basics = nullptr;
    std::unique_ptr<HostMidiRoute> m_route = std::make_unique<HostMidiRoute>();
    std::string m_iniFileName;
    std::string m_iniPath;
    int m_environment = 0;
    BYTE m_iniRead = 0;
    int m_width = 500;
    int m_height = 300;
    int m_requestedWidth = 200;
    int m_requestedHeight = 200;
    CWnd* m_client = nullptr;
    std::string m_inPortName;
    std::string m_outPortName;
    DBaseMFX m_send;
    char m_instrumentInfoIni[256] = {};
    bool m_instrumentInfoIniBuilt = false;
    std::mutex m_parameterLock;
    // By parameter index, or by parameter ID for the Audio Unit (IDs of 32 bits): only the
    // values set are held. Indexes below the highest set one read as 0, as in a list.
    std::map<int, float> m_parameterValues;
    int m_parameterEnd = 0;
    CPtrArray m_templates;
    CPtrArray m_templateCompanions;
    CPtrArray m_createdFiles;
    char m_auCode[8] = "ZDVT";
    std::atomic<int> m_forwardToSet{0};
    VTAutomationData m_automation;
    std::string m_instrumentName;
    std::string m_pluginName;  // the instrument name the plug-in was made for
    // The add-in lock; shared with the timer thread, which may outlive a teardown it ignored.
    CRITICAL_SECTION* m_lock = nullptr;
    CWinThread* m_midiThread = nullptr;
    std::atomic<bool> m_midiEnded{false};
    // Host MIDI from the one render thread to the MIDI thread without a lock or a wake-up per
    // message: the thread is posted a wake only while it sleeps.
    struct MidiRing {
        static constexpr uint32_t kSize = 4096;
        uint32_t slots[kSize] = {};
        // Each side's index on a line of its own; the producer rereads the consumer's only
        // when the ring looks full.
        alignas(64) std::atomic<uint32_t> head{0};
        uint32_t tailSeen = 0;
        alignas(64) std::atomic<uint32_t> tail{0};
        bool Push(uint32_t message);
        bool Pop(uint32_t* message);
        bool Empty() const { return head.load() == tail.load(); }
    };
    MidiRing m_midiRing;
    alignas(64) std::atomic<bool> m_midiSleeping{false};
    std::atomic<bool> m_midiWakePosted{false};
    void DrainHostMidi();
    int m_midiExitCode = 0;
    std::atomic<BYTE> m_hostMidiOff{0};
    std::atomic<BYTE> m_notes[16][128];
    int m_vstMax = 0;
    VTGrpDoc* m_doc = nullptr;

    std::shared_ptr<TimerShared> m_timerShared;
    std::thread m_timer;
    // The timer thread did not end in time: it keeps the lock and the set for itself.
    bool m_timerAbandoned = false;
};
