// The host add-in: the instance's services, set, send object and threads.
#include "plugins/common/HostAddin.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/VTDrvList.h"
#include "core/disk/VTDataList.h"
#include "editor/VTCallback.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Profile.h"
#include "midi/InAMidi.h"
#include "midi/MidiInPort.h"
#include "midi/MidiMonitor.h"
#include "midi/OtAMidi.h"
#include "midi/PortMap.h"
#include "midi/PortWatch.h"
#include "plugins/common/PluginApp.h"
#include "sets/VTGrpDoc.h"
#include "studio/AutoSense.h"
#include "studio/VTStudioDoc.h"
#include "templates/VTTemplate.h"

namespace {

constexpr int kAddinPathSize = 256;
constexpr UINT kSetOptionData = 33200;
constexpr UINT kCloseSetEditors = 33106;
constexpr BYTE kPortsChangedCode = 153;
// lParam of the host-MIDI thread message that only wakes the thread to read the ring.
constexpr LPARAM kMidiWake = 1;

// One row of the table that gives the height a known host takes from the screen. FitEditorSize
// subtracts the offset from the screen height to get the tallest editor allowed, so a larger
// offset means a lower limit.
struct HostOffset {
    const char* executable;  // compared without case
    int offset;
    const char* trace;
};

// The hosts whose editor frames take known heights.
const HostOffset kHostOffsets[] = {
    {"GarageBand", 95, "customizing VT plug-in height for GarageBand"},
    {"Logic Pro", 64, "customizing VT plug-in height for Logic"},
    {"Metro", 5, "customizing VT plug-in height for Metro"},
    {"Digital Performer", 76, "customizing VT plug-in height for Digital Performer"},
    {"Live", 0, "customizing VT plug-in height for Ableton Live"},
    {"Kore 2", 5, "customizing VT plug-in height for Kore"},
    {"renoise", 27, "customizing VT plug-in height for Renoise"},
    {"Cubase", 32, "customizing VT plug-in height for Cubase"},
    {"RAX", 32, "customizing VT plug-in height for RAX"},
    {"ProTools", 98, "customizing VT plug-in height for ProTools"},
};
constexpr int kUnlistedHostOffset = 45;

// Reads the file name of the running process from the /proc link. For a plug-in that process is
// the host, so the result can be matched with the host table. A failed read gives an empty string,
// which matches no row, and the offset for unlisted hosts then applies.
std::string ExecutableName()
{
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : exe.filename().string();
}

void Trace(const std::string& text) { OutputDebugString(text.c_str()); }

// Copies at most 31 characters of the instrument name into the file's studio-instrument name.
void MarkInstrument(DataFile* file, const char* name)
{
    // A file without an extra-data head is left unmarked. The whole field is cleared before the
    // copy, so no bytes of a longer earlier name stay behind the new terminator.
    if (DFXtra* xtra = GetXtraHead(file)) {
        std::memset(xtra->m_instrumentName, 0, sizeof xtra->m_instrumentName);
        std::snprintf(xtra->m_instrumentName, sizeof xtra->m_instrumentName, "%s", name);
    }
}

// Collects the driver files that StudioDoc lists for the instrument into a vector. The callers
// here read these files or duplicate them and do not free them.
std::vector<DataFile*> PluginDrivers(const char* instrument)
{
    CPtrArray drivers;
    StudioDoc.GetPluginDriverList(drivers, instrument);
    std::vector<DataFile*> files;
    for (int i = 0; i < drivers.GetSize(); ++i)
        files.push_back(static_cast<DataFile*>(drivers.GetAt(i)));
    return files;
}

}  // namespace

// ---- Pure rules ---------------------------------------------------------------------------------

EditorSize FitEditorSize(int width, int height, int screenWidth, int screenHeight, int offset,
                         int scrollBar)
{
    // Clips each side to its limit and gives room for a scroll bar on the side that was not
    // clipped. On a 1024 by 768 screen with offset 45 and a bar of 16, the limits are 1008 and
    // 723: a wish of 1200 by 600 becomes 1008 by 616, 900 by 800 becomes 916 by 723, and 1200 by
    // 800 becomes 1008 by 723 with nothing added.
    bool widthClipped = false;
    if (width > screenWidth - 16) {
        width = screenWidth - 16;
        widthClipped = true;
    }
    if (height > screenHeight - offset) {
        height = screenHeight - offset;
        if (!widthClipped)
            width += scrollBar;
    } else if (widthClipped) {
        height += scrollBar;
    }
    return {width, height};
}

int HostHeightOffset(const char* executable, const char** trace)
{
    // The whole executable name has to match, apart from case; a longer name that merely starts
    // with a listed one gets the default. A null name also falls through to the default, and trace
    // may be null when the caller does not want the text.
    for (const HostOffset& host : kHostOffsets) {
        if (executable != nullptr && strcasecmp(executable, host.executable) == 0) {
            if (trace != nullptr)
                *trace = host.trace;
            return host.offset;
        }
    }
    if (trace != nullptr)
        *trace = "no host name match for plug-in host to adjust window limits";
    return kUnlistedHostOffset;
}

int AutomationParameterCount(const char* name, int vstMax, int zdVstMax, int managerRequired)
{
    // The order of the tests decides the result. The automation manager, or a count above 5000,
    // sets the count to 0, but a positive zdVstMax set afterwards still wins: vstMax 6000 gives 0
    // with zdVstMax 0 and 200 with zdVstMax 200. The two name prefixes and a zdVstMax of -1 return
    // 0 whatever the other values are. The name must not be null, since strncmp reads it.
    int count = vstMax;
    if (managerRequired != 0 || count > 5000)
        count = 0;
    if (std::strncmp(name, "Korg Kronos", 11) == 0)
        return 0;
    if (zdVstMax == -1 || std::strncmp(name, "Korg Nautilus", 13) == 0)
        return 0;
    if (zdVstMax > 0)
        count = zdVstMax;
    return count;
}

int AudioUnitParameterCount(const char* name, int vstMax, int zdVstMax, int managerRequired)
{
    // Unlike in AutomationParameterCount, a required automation manager ends the matter here, so a
    // positive zdVstMax cannot bring the count back.
    if (managerRequired != 0)
        return 0;
    if (zdVstMax == -1 || std::strncmp(name, "Korg Kronos", 11) == 0)
        return 0;
    // The limit is tested after the choice between the two values, so it covers zdVstMax too:
    // zdVstMax 6000 gives 0 here, while AutomationParameterCount would return 6000.
    const int count = zdVstMax > 0 ? zdVstMax : vstMax;
    if (count > 5000) {
        HsDebugTrace("Automation: setting VstMax=0 using instrument data > 5000 parameters, must use "
                     "automation manager");
        return 0;
    }
    return count;
}

int HostMidiLength(unsigned status)
{
    // The length includes the status byte and ignores the channel: 0x93 gives 3, 0xC5 gives 2 and
    // 0xF8 gives 1. A value below 0x80 is no status byte and falls to the last line, which gives
    // 1.
    if (status >= 0x80 && status <= 0xBF)
        return 3;
    if (status >= 0xC0 && status <= 0xDF)
        return 2;
    if (status >= 0xE0 && status <= 0xF0)
        return 3;
    return status == 0xF2 ? 3 : 1;
}

// ---- Construction and teardown ------------------------------------------------------------------

TonevaultPluginHostAddin::TonevaultPluginHostAddin(const char* instrumentName, int environment,
                                                   void* option, MakeSetDocument makeSet)
    : m_basics(AllocVTBasics(nullptr)),
      m_environment(environment),
      m_send(nullptr, m_basics),
      m_pluginName(instrumentName != nullptr ? instrumentName : "")
{
    // The note table is set to zero before any thread of the add-in exists, so relaxed stores are
    // enough.
    for (auto& channel : m_notes)
        for (auto& note : channel)
            note.store(0, std::memory_order_relaxed);
    InAMidiInitialize();
    if (option != nullptr && m_basics != nullptr)
        m_basics->SetOPTData(option);
    if (HsDebugTraceOn())
        std::fprintf(stderr, "Creating Tonevault AU Plugin Instrument=%s; environment=%d \n",
                     m_pluginName.c_str(), environment);
    // The lock lives on the heap because it may have to outlive the add-in: a timer thread that
    // does not end in time keeps using it, and TimerShared then deletes it together with the set.
    m_lock = new CRITICAL_SECTION{};
    InitializeCriticalSection(m_lock);
    if (m_basics != nullptr) {
        const char* ini = m_basics->GetVTIni(const_cast<char*>(m_pluginName.c_str()));
        SetInAMidiIniPath(ini);
        SetOtAMidiIniPath(ini);
    }
    // Environment 3 takes no part in the MIDI layer's plug-in list or the maintenance timer. The
    // destructor tests the same value, so that each open and add is matched by one close and
    // remove.
    if (environment != 3) {
        // The lambda captures nothing and so can serve as a plain function pointer. It brings the
        // MIDI layer's arguments into the form PluginHostCallback shares with the set document's
        // callback below.
        InAMidiSetPluginCallback([](void* addin, int code, int index, int reserved) {
            PluginHostCallback(addin, code, static_cast<unsigned long>(index),
                               static_cast<unsigned long>(reserved));
        });
        InAMidiAddPlugin(this);
        WinMaintenanceTimerOpen();
    }
    if (m_basics != nullptr) {
        m_basics->MainSetAppName(m_pluginName.c_str());
        // The instance's services name the instrument whose registry key they read.
        m_basics->m_instrumentName = m_pluginName.c_str();
        // The route settings are stored as 0 or 255, and ProcessMidiEvent just tests them for not
        // being zero. They are read here, before the MIDI thread starts.
        m_send.m_mfx.routeToSet = m_basics->RouteToEditor(-1) != 0 ? 255 : 0;
        m_send.m_mfx.routeToPort = m_basics->RouteToEditorMidiPort(-1) != 0 ? 255 : 0;
    }
    m_send.SetPluginOwned(true);
    // A null factory means the standard set document. The document can still come back null, and
    // the methods that use m_doc test for that.
    m_doc = (makeSet != nullptr ? makeSet : CreateVTGrpDoc)(nullptr);
    if (m_doc != nullptr) {
        // The list pointer travels as an unsigned long and is cast back in PluginHostCallback for
        // code 0. This relies on unsigned long being as wide as a pointer.
        m_doc->childCreatedCallback = [](void* user, int code, int a, VTDataList* list) {
            PluginHostCallback(user, code, static_cast<unsigned long>(a),
                               reinterpret_cast<unsigned long>(list));
        };
        m_doc->childCreatedUserData = this;
        m_doc->SendMessage(kSetOptionData, 0, reinterpret_cast<LPARAM>(option));
    }
    m_hostMidiOff = 0;
    m_forwardToSet = 0;
    // SetInstrument leads through SetIniFile to CreateSet, which adds entries to m_doc under
    // m_lock, so both must exist by now. The threads start after it: the timer thread copies the
    // lock and document pointers when it starts, and neither thread sees the set while it is first
    // being filled.
    SetInstrument(m_pluginName.c_str());
    StartTimerThread();
    StartMidiAndAutomationThread();
}

TonevaultPluginHostAddin::~TonevaultPluginHostAddin()
{
    // Both threads go first, because they use the set, the lock and the services that are taken
    // apart below. The timer stop may give up after its limit and set m_timerAbandoned, which
    // decides further down who frees the lock and the set.
    StopTimerThread();
    StopMidiAndAutomationThread();
    if (m_basics != nullptr)
        m_basics->SaveConfig();
    if (m_environment != 3) {
        WinMaintenanceTimerClose();
        InAMidiRemovePlugin(this);
    }
    // These pointer arrays do not delete what they point to, so each object is deleted through its
    // own type before the array is emptied.
    for (int i = 0; i < m_templates.GetSize(); ++i)
        delete static_cast<VTTemplate*>(m_templates.GetAt(i));
    m_templates.RemoveAll();
    for (int i = 0; i < m_templateCompanions.GetSize(); ++i)
        delete static_cast<VTCallback*>(m_templateCompanions.GetAt(i));
    m_templateCompanions.RemoveAll();
    for (int i = 0; i < m_createdFiles.GetSize(); ++i)
        FreeDataFile(static_cast<DataFile*>(m_createdFiles.GetAt(i)));
    m_createdFiles.RemoveAll();
    if (m_timerAbandoned) {
        // The timer thread may still be inside the set: it frees the lock and set on its end.
        NSLogC("The plug-in's timer thread did not end: its set stays with it");
    } else {
        DeleteCriticalSection(m_lock);
        delete m_lock;
        delete m_doc;
    }
    // In the abandoned case the pointers are dropped without a delete, since the TimerShared
    // object holds the same two pointers and frees them when its last holder lets go.
    m_lock = nullptr;
    m_doc = nullptr;
    // The set document owns its own services object; this one is the add-in's.
    delete m_basics;
    m_basics = nullptr;
    StudioDoc.RemoveExtOwnedPortNames();
}

// ---- Configuration ------------------------------------------------------------------------------

void TonevaultPluginHostAddin::SetInstrument(const char* name)
{
    // An empty name or missing services leave the add-in without a set: the ini file is not read
    // and CreateSet is not reached.
    if (name == nullptr || name[0] == 0 || m_basics == nullptr)
        return;
    m_basics->MainSetAppName(name);
    const std::string ini = std::string(name) + ".ini";
    // Automation is loaded for program type 4 alone, and before SetIniFile builds the set.
    if (m_basics->MainProgramType(-1) == 4) {
        m_automation.Set(m_basics, name);
        m_automation.LoadAutomation();
    }
    m_basics->MainConfigMonotrack();
    SetIniFile(ini);
}

void TonevaultPluginHostAddin::SetIniFile(const std::string& iniFileName)
{
    m_iniRead = 1;
    m_iniFileName = iniFileName;
    char folder[kAddinPathSize] = {};
    m_basics->MainGetInstrPath(folder, sizeof folder);
    if (folder[0] == 0)
        MessageBox(nullptr, "Internal Error! Instrument Path for plug-ins is null", "VT Plug-in", 0);
    m_iniPath = std::string(folder) + "/" + iniFileName;
    const char* ini = m_iniPath.c_str();

    char name[kAddinPathSize] = {};
    GetPrivateProfileString("Instrument", "Name", "", name, sizeof name, ini);
    // This is the name from the ini file, which may differ from m_pluginName, the name the host
    // side gave. The parameter count and the search for environment 7 in CreateSet use this one,
    // while driver lookups use m_pluginName.
    m_instrumentName = name;
    int width = GetPrivateProfileInt("Instrument", "PluginWidth", 500, ini);
    int height = GetPrivateProfileInt("Instrument", "PluginHeight", 300, ini);
    m_vstMax = AutomationParameterCount(
        m_instrumentName.c_str(), GetPrivateProfileInt("Instrument", "VstMax", 0, ini),
        GetPrivateProfileInt("Instrument", "ZDVstMax", 0, ini),
        GetPrivateProfileInt("Instrument", "AutomationManagerRequired", 0, ini));
    char code[16] = {};
    GetPrivateProfileString("Instrument", "AUCode", "ZDVT", code, sizeof code, ini);
    // snprintf cuts a code that is too long to the size of m_auCode and keeps it terminated.
    std::snprintf(m_auCode, sizeof m_auCode, "%s", code);
    const int autoSense = GetPrivateProfileInt("Instrument", "PluginAutoSense", 0, ini);

    // The size from the ini file is kept apart from the fitted size, so the instrument's own wish
    // is still known after m_width and m_height have been cut to the screen.
    m_requestedWidth = width;
    m_requestedHeight = height;
    const char* trace = nullptr;
    const int offset = HostHeightOffset(ExecutableName().c_str(), &trace);
    Trace(trace);
    // Without a known screen (no display) the instrument's size stands.
    const int screenWidth = GetSystemMetrics(1);
    const int screenHeight = GetSystemMetrics(0);
    const EditorSize fitted = screenWidth > 0 && screenHeight > 0
                                  ? FitEditorSize(width, height, screenWidth, screenHeight, offset,
                                                  GetSystemMetrics(9))
                                  : EditorSize{width, height};
    m_width = fitted.width;
    m_height = fitted.height;

    StudioDoc.AddInstrument(iniFileName.c_str(), nullptr);
    // The value -1 means that no group is chosen. If AssignPluginSettings leaves it so, CreateSet
    // takes the drivers without asking the ini file about them.
    int set = -1;
    char inName[kAddinPathSize] = {};
    char outName[kAddinPathSize] = {};
    StudioDoc.AssignPluginSettings(m_basics->GetAppName(), ini, &set, inName, outName);
    m_inPortName = inName;
    m_outPortName = outName;
    if (autoSense != 0 && m_environment != 3)
        AutoConfigPlugin();
    // The set is built last because CreateSet needs the ini path, the instrument name and the set
    // number found above.
    CreateSet(set);
}

void TonevaultPluginHostAddin::TakeDriver(VTDataList* entry, DataFile* driverFile,
                                          const char* folder)
{
    // The method takes over the entry. Either the document receives it, or the entry and its data
    // file are freed here, so the caller must not touch it afterwards.
    entry->m_pDataFile = CreateDataFile(driverFile, folder);
    if (entry->m_pDataFile == nullptr || m_doc == nullptr) {
        FreeDataFile(entry->m_pDataFile);
        delete entry;
        return;
    }
    // The lock is held just for the list change. CreateDataFile, which may read from disk, runs
    // before it, so the timer and MIDI threads are not held up by that.
    EnterCriticalSection(m_lock);
    m_doc->Add(entry);
    LeaveCriticalSection(m_lock);
}

void TonevaultPluginHostAddin::CreateSet(int set)
{
    char folder[kAddinPathSize] = {};
    m_basics->MainGetInstrPath(folder, sizeof folder);
    VTDrvList* instrument = StudioDoc.GetInstrDrvList();
    // Environment 7 looks for the instrument whose display name equals the name in the ini file,
    // and the others take the first in the list. If the search runs off the end, no set is built.
    if (m_environment == 7)
        while (instrument != nullptr && m_instrumentName != instrument->m_displayName)
            instrument = instrument->m_next;
    if (instrument == nullptr)
        return;
    // The index counts drivers, not accepted entries: the loop header advances it on every
    // continue too, so the ini keys stay in step with the driver list. For set 2 the third driver
    // is looked up as "Group2.2", even if the first two were left out.
    int index = 0;
    for (VTDrvList* driver = instrument->m_drivers; driver != nullptr;
         driver = driver->m_next, ++index) {
        if (set >= 0) {
            char key[32];
            std::snprintf(key, sizeof key, "Group%d.%d", set, index);
            if (GetPrivateProfileInt("Instrument", key, 0, m_iniPath.c_str()) == 0) {
                Trace(std::string(key) + " - not added to Set\n");
                continue;
            }
        }
        if (driver->m_pDataFile == nullptr)
            continue;
        if (driver->m_pDataFile->m_pXtra != nullptr) {
            MessageBox(nullptr, "Internal Error! Driver should never have Xtra data block",
                       "Tonevault", 0);
            continue;
        }
        TakeDriver(new VTDataList, driver->m_pDataFile, folder);
    }
    if (m_doc == nullptr)
        return;
    // The child documents are made once, after all entries are in the list, and under the lock
    // because the timer and MIDI threads also work on this document.
    EnterCriticalSection(m_lock);
    m_doc->CreateChildDocs();
    m_doc->InitBasics();
    LeaveCriticalSection(m_lock);
}

DataFile* TonevaultPluginHostAddin::CreateDataFile(DataFile* driverFile, const char* folder)
{
    const Synth* synth = GetSynth(driverFile);
    if (synth == nullptr)
        return nullptr;
    // Stored data is tried first when there is a folder and the synth has ROM data; otherwise the
    // driver file is duplicated. ProcessMsg passes a null folder and so goes straight to the
    // duplicate.
    if (folder != nullptr && folder[0] != 0 && synth->m_romData != 0) {
        char definition[kAddinPathSize] = {};
        GetDefn(synth, definition, sizeof definition);
        // Keeps the definition up to its first slash or backslash and uses that as the subfolder:
        // "Maker\\Model" gives "Maker". An instrument id of 42 then leads to a file named
        // DataForID42 plus the synth's extension in that subfolder.
        definition[std::strcspn(definition, "\\/")] = 0;
        const std::string folder2 = std::string(folder) + "/" + definition;
        char extension[8] = {};
        std::memcpy(extension, synth->m_romExtension, sizeof synth->m_romExtension);
        char name[kAddinPathSize];
        std::snprintf(name, sizeof name, "DataForID%d.%s", synth->m_instrumentId, extension);
        if (std::filesystem::is_regular_file(folder2 + "/" + name)) {
            DataFile* file = m_basics->AllocDataFile();
            if (file == nullptr)
                return nullptr;
            char match[kAddinPathSize] = {};
            // DiskRead takes a writable character pointer, so it gets a copy of the folder text.
            std::string folderText = folder2;
            if (m_basics->DiskRead(1, name, folderText.data(), match, file, 0) != 0) {
                MarkInstrument(file, m_pluginName.c_str());
                return file;
            }
            // A file that exists but cannot be read is not fatal: the empty file is freed and
            // control falls through to the duplicate of the driver.
            m_basics->FreeDataFile(file);
        }
    }
    DataFile* copy = m_basics->AllocDataDup(driverFile);
    if (copy == nullptr)
        return nullptr;
    // A duplicate whose components cannot be added is freed again, so the caller gets either a
    // complete file or null.
    if (!m_basics->AddDataFileComponents(copy, 0, nullptr)) {
        m_basics->FreeDataFile(copy);
        return nullptr;
    }
    MarkInstrument(copy, m_pluginName.c_str());
    return copy;
}

void TonevaultPluginHostAddin::VerifyDataFile(VTDataList** list)
{
    if (list == nullptr)
        return;
    const std::vector<DataFile*> drivers = PluginDrivers(m_pluginName.c_str());
    // Entries whose instrument id matches no driver of this plug-in are freed, and the rest are
    // linked again in their old order. The next pointer is read before the entry can be deleted.
    // The caller's head pointer is rewritten and becomes null when nothing is left, so older
    // pointers into the list must not be used after this call.
    std::vector<VTDataList*> kept;
    for (VTDataList* entry = *list; entry != nullptr;) {
        VTDataList* next = entry->m_pNext;
        const Synth* synth = GetSynth(entry->m_pDataFile);
        const bool known =
            synth != nullptr && std::any_of(drivers.begin(), drivers.end(), [&](DataFile* d) {
                const Synth* ds = GetSynth(d);
                return ds != nullptr && ds->m_instrumentId == synth->m_instrumentId;
            });
        if (known) {
            kept.push_back(entry);
        } else {
            FreeDataFile(entry->m_pDataFile);
            delete entry;
        }
        entry = next;
    }
    for (size_t i = 0; i < kept.size(); ++i)
        kept[i]->m_pNext = i + 1 < kept.size() ? kept[i + 1] : nullptr;
    *list = kept.empty() ? nullptr : kept.front();
}

void TonevaultPluginHostAddin::ComponentAutoUpdate(VTDataList* list)
{
    const std::vector<DataFile*> drivers = PluginDrivers(m_pluginName.c_str());
    if (m_basics->MainAutoUpdate(-1) == 0 || drivers.empty() || list == nullptr)
        return;
    // The first driver is the pattern: its device id and ports are copied to each synth in the
    // list.
    const Synth* first = GetSynth(drivers.front());
    if (first == nullptr)
        return;
    for (VTDataList* entry = list; entry != nullptr; entry = entry->m_pNext) {
        Synth* synth = GetSynth(entry->m_pDataFile);
        if (synth == nullptr)
            continue;
        synth->m_deviceId = first->m_deviceId;
        synth->m_portIn = first->m_portIn;
        synth->m_portOut = first->m_portOut;
        // The device id is held within each synth's own range after the copy. With a range of 16
        // to 31, an id of 5 becomes 16, 40 becomes 31 and 20 stays.
        const int low = static_cast<signed char>(synth->m_minDeviceLow);
        const int high = static_cast<signed char>(synth->m_maxDeviceLow);
        if (static_cast<int>(synth->m_deviceId) < low)
            synth->m_deviceId = static_cast<BYTE>(low);
        else if (static_cast<int>(synth->m_deviceId) > high)
            synth->m_deviceId = static_cast<BYTE>(high);
    }
}

int TonevaultPluginHostAddin::AutoConfigPlugin()
{
    VTDrvList* first = StudioDoc.GetInstrDrvList();
    return first != nullptr ? AutoConfigInstrument(first, nullptr, m_basics, false, 1) : 0;
}

int TonevaultPluginHostAddin::ProcessMsg(Message* record)
{
    if (record == nullptr || record->m_code != '!')
        return 0;
    // Copies eight bytes starting at m_value through memcpy, which needs no alignment and avoids
    // reading the field through a pointer of another type.
    int64_t id = 0;
    std::memcpy(&id, reinterpret_cast<const BYTE*>(record) + offsetof(Message, m_value), sizeof id);
    for (DataFile* driver : PluginDrivers(m_pluginName.c_str())) {
        const Synth* synth = GetSynth(driver);
        if (synth != nullptr && synth->m_instrumentId == id) {
            // The new file is handed back in the record and not kept here. The result 1 says that
            // a driver had the id; m_args[0] is still null if CreateDataFile failed.
            record->m_args[0] = CreateDataFile(driver, nullptr);
            return 1;
        }
    }
    return 0;
}

// ---- The set's list -----------------------------------------------------------------------------

void TonevaultPluginHostAddin::SetDataList(VTDataList* list, bool)
{
    if (m_doc == nullptr)
        return;
    EnterCriticalSection(m_lock);
    m_doc->Add(list);
    LeaveCriticalSection(m_lock);
}

void TonevaultPluginHostAddin::FreeDataList()
{
    if (m_doc == nullptr)
        return;
    // Open editors are told to close before the list is cleared, because they show its entries.
    // The message goes out before the lock is taken, so its handlers do not run while this thread
    // holds the lock.
    if (m_client != nullptr) {
        if (CWnd* set = LiveSetWindow())
            set->SendMessage(kCloseSetEditors, 0, 0);
    }
    EnterCriticalSection(m_lock);
    m_doc->ClearList();
    LeaveCriticalSection(m_lock);
}

int TonevaultPluginHostAddin::PluginHostCallback(void* addin, int code, unsigned long a,
                                                 unsigned long b)
{
    // Serves two senders, with the add-in passed as user data. Code 1 carries a port flag in a,
    // and code 0 carries a list pointer in b; other codes are ignored. The result is 0 in each
    // case and tells the sender nothing.
    auto* self = static_cast<TonevaultPluginHostAddin*>(addin);
    if (self == nullptr)
        return 0;
    if (code == 1)
        self->UpdateMidiPortsStatusChanged(static_cast<int>(a));
    else if (code == 0)
        self->AssignVstMinMax(reinterpret_cast<VTDataList*>(b));
    return 0;
}

// ---- Ports --------------------------------------------------------------------------------------

void HostMidiRoute::WaitStep() { Sleep(1000); }

void TonevaultPluginHostAddin::SetMidiRoute(std::unique_ptr<HostMidiRoute> route)
{
    // There is a route object after each call: null puts the standard one back, so the callers of
    // m_route need no test.
    m_route = route != nullptr ? std::move(route) : std::make_unique<HostMidiRoute>();
}

void TonevaultPluginHostAddin::UpdateMidiPortsStatusChanged(int flag)
{
    // Flag 0 waits for the ports to go quiet and scans them again. Other values skip that and just
    // pass the current port choice on to StudioDoc and the set.
    if (flag == 0) {
        // Bounded waits, on the MIDI layer's thread; a port whose device went never goes quiet.
        const std::vector<int> gone = MidiInPortsGone();
        int count = 0;
        INNUMPORTS(&count);
        for (int i = 0; i < count; ++i) {
            if (std::find(gone.begin(), gone.end(), i) != gone.end())
                continue;
            MidiInPort* port = GetMidiInPort(i);
            // The limit counts steps for each port, not for the whole loop. With the standard step
            // of one second and a limit of 3, two busy ports could hold this thread for six
            // seconds.
            for (int waits = 0; port != nullptr && port->IsReceiving() && waits < m_portWaitLimit;
                 ++waits)
                m_route->WaitStep();
        }
        OUTNUMPORTS(&count);
        for (int i = 0; i < count; ++i) {
            MidiOutPort* port = GetMidiOutPort(i);
            for (int waits = 0; port != nullptr && port->isBusy() && waits < m_portWaitLimit;
                 ++waits)
                m_route->WaitStep();
        }
        // The result is a set of bits, so one scan can report both removed and added ports.
        const int in = MidiInPortsChanged();
        if (in & kRescanRemoved)
            m_basics->MonitorMsg("MIDI IN port(s) removed");
        if (in & kRescanAdded)
            m_basics->MonitorMsg("MIDI IN port(s) added");
        const int out = MidiOutPortsChanged();
        if (out & kRescanRemoved)
            m_basics->MonitorMsg("MIDI OUT port(s) removed");
        if (out & kRescanAdded)
            m_basics->MonitorMsg("MIDI OUT port(s) added");
    }
    VTDrvList* instrument = StudioDoc.GetInstrDrvList();
    if (instrument == nullptr)
        return;
    const Synth* synth = instrument->m_drivers != nullptr ? GetSynth(instrument->m_drivers->m_pDataFile)
                                                          : nullptr;
    // The first driver's port numbers are the starting point, and a port name from the settings
    // overrides them. Names are looked up again on each call because a port's number can change
    // when devices come and go.
    int in = synth != nullptr ? synth->m_portIn : 0;
    int out = synth != nullptr ? synth->m_portOut : 0;
    if (!m_inPortName.empty())
        in = m_basics->PortInGetNum(CString(m_inPortName.c_str()));
    if (!m_outPortName.empty())
        out = m_basics->PortOutGetNum(CString(m_outPortName.c_str()));
    StudioDoc.UpdatePluginPorts(in, out);
    if (m_doc != nullptr) {
        Message record{};
        record.m_code = kPortsChangedCode;
        m_doc->SendMessage(0x8000, 0, reinterpret_cast<LPARAM>(&record));
    }
}

// ---- Host MIDI ----------------------------------------------------------------------------------

void TonevaultPluginHostAddin::MidiEvent(unsigned int message)
{
    if (m_hostMidiOff.load(std::memory_order_relaxed) != 0)
        return;
    // The message holds the status byte lowest, then the two data bytes. 0x00643C90 is a note-on
    // for channel 0, key 60, velocity 100, and stores 100 in the table. A note-on with velocity 0
    // stores 0 and so counts as a release, as MIDI defines it. The table is updated here and not
    // on the MIDI thread, so it also covers messages still waiting in the ring.
    const unsigned status = message & 0xF0;
    const unsigned channel = message & 0x0F;
    const unsigned key = (message >> 8) & 0x7F;
    if (status == 0x90)
        m_notes[channel][key].store(static_cast<BYTE>((message >> 16) & 0x7F),
                                    std::memory_order_relaxed);
    else if (status == 0x80)
        m_notes[channel][key].store(0, std::memory_order_relaxed);
    // Without the MIDI thread the message is handled at once on the caller's thread.
    if (m_midiThread == nullptr) {
        ProcessMidiEvent(message);
        return;
    }
    if (!m_midiRing.Push(message)) {
        // A full ring: the message goes as a thread message of its own.
        m_midiThread->PostThreadMessage(kHostMidiMessage, message, 0);
        return;
    }
    // The thread is woken only if it says it sleeps, and the exchange lets just one wake message
    // wait at a time, so a burst does not fill the message queue. The message must be in the ring
    // before m_midiSleeping is read: RunMidiAndAutomationThread sets the flag and then looks at
    // the ring, so at least one side sees the other.
    if (m_midiSleeping.load() && !m_midiWakePosted.exchange(true))
        m_midiThread->PostThreadMessage(kHostMidiMessage, 0, kMidiWake);
}

void TonevaultPluginHostAddin::ClearNotes()
{
    for (auto& channel : m_notes)
        for (auto& note : channel)
            note.store(0, std::memory_order_relaxed);
}

void TonevaultPluginHostAddin::ReleaseHeldNotes(int port)
{
    for (int channel = 0; channel < 16; ++channel) {
        for (int key = 0; key < 128; ++key) {
            if (m_notes[channel][key].load(std::memory_order_relaxed) == 0)
                continue;
            // The release is sent as a note-on with velocity 0: channel 2, key 60 gives the bytes
            // 0x92, 0x3C, 0x00. The message goes to the monitor and the port, not to the set. The
            // table is cleared afterwards, so a second call sends nothing for the same notes.
            unsigned char off[3] = {static_cast<unsigned char>(0x90 + channel), static_cast<unsigned char>(key), 0};
            m_route->ShowInMonitor(off, 3);
            m_route->SendToPort(m_basics, off, 3, port);
        }
    }
    ClearNotes();
}

int TonevaultPluginHostAddin::InstrumentOutPort()
{
    EnterCriticalSection(m_lock);
    const VTDataList* list = m_doc != nullptr ? m_doc->GrpBuildDataList() : nullptr;
    const Synth* first = list != nullptr ? GetSynth(list->m_pDataFile) : nullptr;
    // The port of the first entry in the set comes first. The value -1 stands for an empty set and
    // leads to the instrument's own port, or to 0 when there is no instrument.
    int port = first != nullptr ? first->m_portOut : -1;
    LeaveCriticalSection(m_lock);
    if (port < 0) {
        const VTDrvList* instrument = StudioDoc.GetInstrDrvList();
        port = instrument != nullptr ? instrument->m_outPort : 0;
    }
    return port;
}

bool TonevaultPluginHostAddin::MidiRing::Push(uint32_t message)
{
    // For one producer thread at a time, since head is read and stored without a compare. The
    // counters run on without being wrapped to the ring size, so their unsigned difference is the
    // fill level. tailSeen is the producer's private copy of tail, and the shared counter is read
    // again only when that copy makes the ring look full.
    const uint32_t at = head.load(std::memory_order_relaxed);
    if (at - tailSeen == kSize) {
        tailSeen = tail.load(std::memory_order_acquire);
        if (at - tailSeen == kSize)
            return false;
    }
    slots[at % kSize] = message;
    // The slot is written before head moves, so the consumer never sees a count that covers an
    // unwritten slot. The default sequentially consistent order is needed as well, because
    // MidiEvent reads m_midiSleeping right after this store.
    head.store(at + 1);
    return true;
}

bool TonevaultPluginHostAddin::MidiRing::Pop(uint32_t* message)
{
    // For one consumer at a time. The acquire load of head makes the slot's content visible, and
    // the release store of tail comes after the slot was read, so the producer cannot reuse it too
    // early.
    const uint32_t at = tail.load(std::memory_order_relaxed);
    if (at == head.load(std::memory_order_acquire))
        return false;
    *message = slots[at % kSize];
    tail.store(at + 1, std::memory_order_release);
    return true;
}

void TonevaultPluginHostAddin::DrainHostMidi()
{
    uint32_t message = 0;
    while (m_midiRing.Pop(&message))
        ProcessMidiEvent(message);
}

void HostMidiRoute::ShowInMonitor(const unsigned char* bytes, int length)
{
    VTMonMidiOutMonitor(255, const_cast<unsigned char*>(bytes), static_cast<unsigned>(length));
}

void HostMidiRoute::SendToPort(VTBasics* basics, unsigned char* bytes, int length, int port)
{
    basics->SendDataPort(bytes, static_cast<unsigned>(length), static_cast<unsigned char>(port));
}

void TonevaultPluginHostAddin::ProcessMidiEvent(unsigned int message)
{
    if (m_doc == nullptr)
        return;
    // The set's list and the routes change under the add-in lock (a restored state): read them
    // under it, and send with it released.
    EnterCriticalSection(m_lock);
    const VTDataList* list = m_doc->GrpBuildDataList();
    const Synth* first = list != nullptr ? GetSynth(list->m_pDataFile) : nullptr;
    const int port = first != nullptr ? first->m_portOut : 0;
    const bool routeToSet = m_send.m_mfx.routeToSet != 0;
    const bool routeToPort = m_send.m_mfx.routeToPort != 0;
    LeaveCriticalSection(m_lock);
    // An empty set takes no host MIDI, neither for itself nor for the port. The pointer is just
    // compared here, since the list may change once the lock is released.
    if (list == nullptr)
        return;
    unsigned char bytes[3] = {static_cast<unsigned char>(message),
                              static_cast<unsigned char>(message >> 8),
                              static_cast<unsigned char>(message >> 16)};
    const unsigned status = bytes[0];
    // m_forwardToSet sends messages to the set even when the stored route does not.
    if (routeToSet || m_forwardToSet.load() != 0) {
        MidiInRecord record{};
        record.kind = kMidiInShort;
        record.message = message;
        record.port = 0xFFFFFFFFu;
        m_doc->SendMessage(WM_VT_MIDIIN, 0, reinterpret_cast<LPARAM>(&record));
        m_route->ShowInMonitor(bytes, HostMidiLength(status));
    }
    // System messages, from 0xF0 up, do not go to the port, and environment 1 sends nothing there.
    // Program change and channel pressure, 0xC0 to 0xDF, have one data byte and so go out as two
    // bytes.
    if (m_environment != 1 && routeToPort && status <= 0xEF) {
        const int length = status >= 0xC0 && status <= 0xDF ? 2 : 3;
        if (!routeToSet)
            m_route->ShowInMonitor(bytes, length);
        m_route->SendToPort(m_basics, bytes, length, port);
    }
}

// ---- Threads ------------------------------------------------------------------------------------

// What the timer thread uses, kept by it until it ends.
struct TonevaultPluginHostAddin::TimerShared {
    std::mutex mutex;
    std::condition_variable wake;
    bool stop = false;
    bool exited = false;
    bool abandoned = false;  // the add-in went without it: the last holder frees lock and set
    CRITICAL_SECTION* lock = nullptr;
    VTGrpDoc* doc = nullptr;

    // Runs when the last shared pointer goes, on whichever thread that is. Without the abandoned
    // mark the add-in's destructor frees the lock and the set, so nothing is freed twice.
    ~TimerShared()
    {
        if (abandoned) {
            DeleteCriticalSection(lock);
            delete lock;
            delete doc;
        }
    }
};

// A static function that works on the shared record alone, since the add-in may be gone while it
// still runs.
void TonevaultPluginHostAddin::RunTimerThread(std::shared_ptr<TimerShared> shared)
{
    for (;;) {
        {
            std::unique_lock<std::mutex> hold(shared->mutex);
            // Waits 250 ms between ticks, but a stop request ends the wait at once. The mutex is
            // released before OnTimer, so StopTimerThread can set the stop mark and reach its time
            // limit even while a tick hangs.
            if (shared->wake.wait_for(hold, std::chrono::milliseconds(250),
                                      [&] { return shared->stop; }))
                break;
        }
        if (shared->doc != nullptr) {
            EnterCriticalSection(shared->lock);
            shared->doc->OnTimer(GetCurrentTime());
            LeaveCriticalSection(shared->lock);
        }
    }
    {
        std::lock_guard<std::mutex> hold(shared->mutex);
        shared->exited = true;
    }
    shared->wake.notify_all();
}

void TonevaultPluginHostAddin::StartTimerThread()
{
    // After an abandoned stop no new timer thread is started, because the old one may still be
    // using the same lock and set.
    if (m_timer.joinable() || m_timerAbandoned)
        return;
    m_timerShared = std::make_shared<TimerShared>();
    m_timerShared->lock = m_lock;
    m_timerShared->doc = m_doc;
    m_timer = std::thread(&TonevaultPluginHostAddin::RunTimerThread, m_timerShared);
}

void TonevaultPluginHostAddin::StopTimerThread()
{
    if (!m_timer.joinable())
        return;
    bool ended = false;
    {
        std::unique_lock<std::mutex> hold(m_timerShared->mutex);
        m_timerShared->stop = true;
        m_timerShared->wake.notify_all();
        // wait_for gives the mutex up while it waits, which lets the thread see the stop mark and
        // set exited. The abandoned mark is set under the same mutex, so the thread cannot report
        // its end between the failed wait and the mark.
        ended = m_timerShared->wake.wait_for(hold, std::chrono::milliseconds(m_timerStopLimitMs),
                                             [&] { return m_timerShared->exited; });
        if (!ended)
            m_timerShared->abandoned = true;
    }
    if (ended) {
        m_timer.join();
    } else {
        // A detached thread can end on its own later. Joining it would bring back the unlimited
        // wait that the time limit avoids.
        m_timer.detach();
        m_timerAbandoned = true;
    }
    m_timerShared.reset();
}

bool TonevaultPluginHostAddin::ProcessMidiAndAutomationMsg(const MSG& msg)
{
    // Returns true for the quit message alone, which ends the thread's loop. PostParameter also
    // calls this directly when there is no thread.
    switch (msg.message) {
    case kHostThreadQuit:
        m_midiExitCode = static_cast<int>(msg.wParam);
        return true;
    case kHostMidiMessage:
        if (msg.lParam == kMidiWake) {
            // The mark is cleared before the ring is emptied. In the other order, a message pushed
            // just after the last Pop could find the mark still set and post no wake of its own.
            m_midiWakePosted = false;
            DrainHostMidi();
        } else {
            ProcessMidiEvent(static_cast<unsigned int>(msg.wParam));
        }
        return false;
    case kHostParameterIndex:
        if (m_doc != nullptr)
            m_doc->SendMessage(kSetHostParameterIndex, msg.wParam, msg.lParam);
        return false;
    case kHostParameterValue:
        if (m_doc != nullptr)
            m_doc->SendMessage(kSetHostParameterValue, msg.wParam, msg.lParam);
        return false;
    default:
        return false;
    }
}

int TonevaultPluginHostAddin::RunMidiAndAutomationThread()
{
    MSG msg{};
    for (;;) {
        DrainHostMidi();
        // A short spin catches the rest of a burst without a wake-up for each message.
        const auto spinEnd = std::chrono::steady_clock::now() + std::chrono::microseconds(50);
        while (m_midiRing.Empty() && std::chrono::steady_clock::now() < spinEnd) {
        }
        if (!m_midiRing.Empty())
            continue;
        // The flag is raised first and the ring checked again afterwards. A message pushed between
        // the check above and this store would otherwise find the flag down, post no wake, and lie
        // in the ring while the thread sleeps in GetMessage.
        m_midiSleeping = true;
        if (!m_midiRing.Empty()) {
            m_midiSleeping = false;
            continue;
        }
        const BOOL got = GetMessage(&msg, nullptr, 0, 0);
        m_midiSleeping = false;
        if (got == 0 || got == 255)
            break;
        if (ProcessMidiAndAutomationMsg(msg))
            break;
    }
    // Messages that reached the ring before the quit are still handled, so a late note-off is not
    // lost.
    DrainHostMidi();
    return m_midiExitCode;
}

void TonevaultPluginHostAddin::StartMidiAndAutomationThread()
{
    if (m_midiThread != nullptr)
        return;
    // Cleared before the thread starts; otherwise a quick thread could set it first and
    // StopMidiAndAutomationThread would wait for ever.
    m_midiEnded = false;
    m_midiThread = AfxBeginThread(
        [](void* data) -> UINT {
            auto* addin = static_cast<TonevaultPluginHostAddin*>(data);
            const int code = addin->RunMidiAndAutomationThread();
            // The last touch of the add-in: the thread object's own end follows apart from it.
            addin->m_midiEnded.store(true);
            return static_cast<UINT>(code);
        },
        this);
}

void TonevaultPluginHostAddin::StopMidiAndAutomationThread()
{
    if (m_midiThread == nullptr)
        return;
    m_midiThread->PostThreadMessage(kHostThreadQuit, 0, 0);
    // Waits without a limit for the thread's last touch of the add-in. It must not be called on
    // the MIDI thread itself, which could then never reach the point that sets the flag.
    while (!m_midiEnded.load())
        Sleep(2);
    m_midiThread = nullptr;
}

void TonevaultPluginHostAddin::PostParameter(UINT message, WPARAM index, LPARAM value)
{
    // With the thread running, parameter changes are queued and handled in its loop; without it
    // they go through the same switch at once, on the caller's thread.
    if (m_midiThread != nullptr) {
        m_midiThread->PostThreadMessage(message, index, value);
    } else {
        MSG msg{};
        msg.message = message;
        msg.wParam = index;
        msg.lParam = value;
        ProcessMidiAndAutomationMsg(msg);
    }
}
