// Recognition of SysEx that nobody asked for: splitting streams and files into messages, finding
// the studio driver whose descriptors accept each one, and placing it in a window.
#include "midi/Recognition.h"

#include <climits>
#include <cstdint>
#include <new>
#include <string>

#include "core/DataFile.h"
#include "core/SysExMap.h"
#include "core/VTBasics.h"
#include "core/VTDrvList.h"
#include "hostshim/Files.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Wnd.h"
#include "midi/SMFFile.h"

namespace {

constexpr const char* kErrorTexts[] = {
    "Unknown Error",
    "SysEx message too small to be valid",
    "Memory allocation error",
    "File read error",
    "File read error - bytes read does not match file size",
    "Invalid real time event in SysEx",
    "Invalid SysEx file - First byte is not F0 or last byte is not F7",
};
static_assert(sizeof kErrorTexts / sizeof kErrorTexts[0] == kMidiXErrorCount);

constexpr const char* kCaption = "Studio";
constexpr UINT kOkBox = 1;
// The smallest SysEx message: F0, one byte, F7.
constexpr DWORD kSmallestMessage = 3;
// Input ports whose quiet times the studio keeps.
constexpr int kLastQuietPort = 254;
// Receive flags (Synth byte 117), bit 4: the driver needs no SysEx descriptor.
constexpr BYTE kNoDescriptorNeeded = 0x10;
constexpr int kLoadWithoutReceiving = 3;

VTInputStudio* g_studio = nullptr;

bool IsStatus(BYTE b) { return (b & 0x80) != 0; }

// Program change and channel pressure carry one data byte, other channel messages two.
size_t ChannelMessageLength(BYTE status) { return status >= 0xC0 && status <= 0xDF ? 2 : 3; }

// Both preferences are off while a message is placed, so that opening a window for it neither
// loads temporary elements nor defines every patch; they come back on every path.
class PlacingPreferences {
public:
    explicit PlacingPreferences(VTBasics* basics) : m_basics(basics)
    {
        if (m_basics == nullptr)
            return;
        m_autoLoad = m_basics->MainAutoLoadTempElements(-1);
        m_autoDefine = m_basics->MainAutoDefinePatchesAndBanks(-1);
        m_basics->MainAutoLoadTempElements(0);
        m_basics->MainAutoDefinePatchesAndBanks(0);
    }
    ~PlacingPreferences()
    {
        if (m_basics == nullptr)
            return;
        m_basics->MainAutoLoadTempElements(m_autoLoad);
        m_basics->MainAutoDefinePatchesAndBanks(m_autoDefine);
    }
    PlacingPreferences(const PlacingPreferences&) = delete;
    PlacingPreferences& operator=(const PlacingPreferences&) = delete;

private:
    VTBasics* m_basics;
    int m_autoLoad = 0;
    int m_autoDefine = 0;
};

void* TypeArgument(WORD type) { return reinterpret_cast<void*>(static_cast<uintptr_t>(type)); }

LRESULT SendRecord(CWnd* window, BYTE code, void* argument = nullptr)
{
    Message record{};
    record.m_code = code;
    record.m_args[0] = argument;
    return window->SendMessage(WM_USER, 0, reinterpret_cast<LPARAM>(&record));
}

// An open window flagged as the destination of this instrument and type, asked through the
// owner; false when none answers with both its window and its data file.
bool FindDestination(CWnd* owner, WORD type, const char* name, CWnd*& window, DataFile*& file)
{
    if (owner == nullptr)
        return false;
    Message record{};
    record.m_code = kMsgIsMidiXDestination;
    record.m_args[0] = TypeArgument(type);
    record.m_args[1] = const_cast<char*>(name);
    if (owner->SendMessage(WM_USER, 0, reinterpret_cast<LPARAM>(&record)) == 0)
        return false;
    if (record.m_args[1] == name || record.m_args[1] == nullptr || record.m_args[2] == nullptr)
        return false;
    file = static_cast<DataFile*>(record.m_args[1]);
    window = static_cast<CWnd*>(record.m_args[2]);
    return true;
}

void FreeComponents(CPtrArray& components)
{
    for (int i = 0; i < components.GetSize(); ++i)
        FreeDataFile(static_cast<DataFile*>(components[i]));
    components.RemoveAll();
}

WORD TypeOf(const DataFile* file)
{
    const Synth* s = GetSynth(file);
    return s != nullptr ? s->m_instrumentId : 0;
}

bool HasEditorDefinition(const Synth* s)
{
    char name[sizeof s->m_defn + sizeof s->m_defnMore];
    return GetDefn(s, name, sizeof name)[0] != 0;
}

enum class SetOutcome { kPlaced, kNoComponent, kFailed, kRefused };

// A new Set of the instrument, flagged as a destination. On kPlaced the window and the
// component of the driver's type (the last one) are the message's place.
SetOutcome OpenSet(VTInputStudio* studio, CWnd* owner, VTDrvList* instrument, WORD type,
                   CWnd*& window, DataFile*& file)
{
    CPtrArray components;
    studio->CreateNewSetInArray(components, instrument);
    DataFile* component = nullptr;
    for (int i = 0; i < components.GetSize(); ++i) {
        auto* candidate = static_cast<DataFile*>(components[i]);
        if (candidate != nullptr && GetSynth(candidate) != nullptr && TypeOf(candidate) == type)
            component = candidate;
    }
    CWnd* set = studio->OpenSetWindow(owner);
    if (set == nullptr) {
        FreeComponents(components);
        MessageBox(owner, "Error creating Set Window", kCaption, kOkBox);
        return SetOutcome::kFailed;
    }
    const bool taken =
        set->SendMessage(WM_VT_SETADDDATAFILES, 0, reinterpret_cast<LPARAM>(&components)) != 0;
    // Components the Set did not take are nobody's: they go, and the message cannot go into
    // one of them.
    if (!taken) {
        FreeComponents(components);
        component = nullptr;
    }
    if (!taken && VTBasics::Environment <= 0) {
        CWnd* frame = set->GetParentFrame();
        (frame != nullptr ? frame : set)->PostMessage(WM_CLOSE);
        return SetOutcome::kRefused;
    }
    SendRecord(set, kMsgSetMidiXDestination);
    if (component == nullptr)
        return SetOutcome::kNoComponent;
    window = set;
    file = component;
    return SetOutcome::kPlaced;
}

}  // namespace

const char* GetMidiXFileErrorText(int code)
{
    if (code < 0 || code >= kMidiXErrorCount)
        code = kMidiXUnknownError;
    return kErrorTexts[code];
}

void SetVTInputStudio(VTInputStudio* studio) { g_studio = studio; }

VTInputStudio* GetVTInputStudio() { return g_studio; }

VTInputProcessor::VTInputProcessor(CWnd* owner, VTBasics* basics)
    : m_ownerWnd(owner), m_basics(basics)
{
}

VTInputProcessor::~VTInputProcessor() = default;

void VTInputProcessor::ProcessMIDIXFile(const char* path)
{
    if (path == nullptr)
        return;
    HANDLE file = CreateFile(path, 0, 0, nullptr, 0, 0, nullptr);
    if (file == nullptr)
        return;
    DWORD high = 0;
    const DWORD size = GetFileSize(file, &high);
    int code = kMidiXUnknownError;
    BYTE* bytes = nullptr;
    if (size == 0xFFFFFFFFu) {
        code = kMidiXReadError;
    } else if (high != 0) {
        code = kMidiXNoMemory;
    } else if (size < kSmallestMessage) {
        code = kMidiXTooSmall;
    } else if ((bytes = new (std::nothrow) BYTE[size]) == nullptr) {
        code = kMidiXNoMemory;
    } else {
        DWORD done = 0;
        if (!ReadFile(file, bytes, size, &done, nullptr))
            code = kMidiXReadError;
        else if (done != size)
            code = kMidiXShortRead;
        else if (!IsStatus(bytes[0]))
            code = kMidiXNotSysEx;
        else
            code = -1;
    }
    CloseHandle(file);
    if (code < 0) {
        ProcessSysXData(bytes, size);
    } else {
        const std::string text =
            std::string("Error in .SYX/MIDIX file.\nFile processing cancelled.\n\n") + path +
            "\n\n" + GetMidiXFileErrorText(code);
        MessageBox(m_ownerWnd, text.c_str(), kCaption, kOkBox);
    }
    delete[] bytes;
}

bool VTInputProcessor::ProcessSysXData(const unsigned char* data, unsigned length)
{
    if (data == nullptr)
        return false;
    bool placed = false;
    // Where the next message may start: after the last F7 or the last channel message.
    size_t start = 0;
    for (size_t i = 0; i < length; ++i) {
        const BYTE b = data[i];
        if (b >= 0x80 && b <= 0xEF) {
            start = i + ChannelMessageLength(b);
            continue;
        }
        if (b != 0xF7)
            continue;
        // A channel message cut short by this F7 leaves the start beyond the data, where no
        // status byte stands either.
        if (start >= length || !IsStatus(data[start]))
            return false;
        if (start < i) {
            size_t from = start;
            while (from < i && data[from] != 0xF0)
                ++from;
            const auto count = static_cast<unsigned>(i - from + 1);
            if (from < i && ProcessMidiXInput(-1, data + from, count, 0))
                placed = true;
        }
        start = i + 1;
    }
    return placed;
}

bool VTInputProcessor::ProcessMidiXInput(int port, const unsigned char* message, unsigned length,
                                         int)
{
    if (message == nullptr || length == 0 || length > INT_MAX)
        return false;
    if (m_basics != nullptr && m_basics->GetMIDIInMode() != 0)
        return false;
    VTInputStudio* studio = g_studio;
    if (studio == nullptr)
        return false;
    if (port >= 0 && port <= kLastQuietPort) {
        if (const DWORD until = studio->GetQuietUntil(port); until != 0) {
            // Tick counts wrap; the difference tells which comes first.
            if (static_cast<int32_t>(GetTickCount() - until) < 0)
                return false;
            studio->ClearQuietUntil(port);
        }
    }
    for (VTDrvList* instrument = studio->GetInstrDrvList(); instrument != nullptr;
         instrument = instrument->m_next) {
        for (VTDrvList* driver = instrument->m_drivers; driver != nullptr;
             driver = driver->m_next) {
            const Synth* s = GetSynth(driver->m_pDataFile);
            if (s == nullptr || (s->m_receiveFlags & kNoDescriptorNeeded) != 0)
                continue;
            BufferDescriptor& map = driver->m_sysexMap;
            for (int d = 0; d < map.GetCount(); ++d) {
                SysXDescriptor* descriptor = map.GetAt(d);
                if (descriptor == nullptr ||
                    !descriptor->Validate(driver->m_pDataFile, message, static_cast<int>(length)))
                    continue;
                if (ProcessMidiXInput_AddDataFile(instrument, driver, descriptor, message, length))
                    return true;
                break;
            }
        }
    }
    return false;
}

bool VTInputProcessor::ProcessMidiXInput_AddDataFile(VTDrvList* instrument, VTDrvList* driver,
                                                     SysXDescriptor* descriptor,
                                                     const unsigned char* message, unsigned length)
{
    VTInputStudio* studio = g_studio;
    if (studio == nullptr || instrument == nullptr || driver == nullptr || descriptor == nullptr ||
        message == nullptr || GetSynth(driver->m_pDataFile) == nullptr)
        return false;
    const WORD type = TypeOf(driver->m_pDataFile);
    PlacingPreferences preferences(m_basics);

    CWnd* window = nullptr;
    DataFile* file = nullptr;
    if (!FindDestination(m_ownerWnd, type, instrument->m_displayName, window, file)) {
        if (driver->m_setMember != 0) {
            switch (OpenSet(studio, m_ownerWnd, instrument, type, window, file)) {
            case SetOutcome::kFailed:
                return false;
            case SetOutcome::kRefused:
                return true;
            case SetOutcome::kPlaced:
            case SetOutcome::kNoComponent:
                break;
            }
        }
        if (window == nullptr) {
            file = studio->DrvLoadMidi(kLoadWithoutReceiving, driver);
            if (file == nullptr)
                return true;
            const Synth* s = GetSynth(file);
            if (s != nullptr && s->m_keepsDefinedBits != 0)
                window = studio->OpenBankWindow(file, m_ownerWnd);
            else if (s != nullptr && HasEditorDefinition(s))
                window = studio->OpenPatchEditor(file, m_ownerWnd);
            else
                FreeDataFile(file);  // no kind of window shows it
            if (window != nullptr)
                SendRecord(window, kMsgSetMidiXDestination);
            else
                file = nullptr;  // freed by the failed open
        }
        if (window == nullptr || file == nullptr) {
            MessageBox(m_ownerWnd, "Internal Error!\n\nError creating Data or Window for SysX",
                       kCaption, kOkBox);
            return false;
        }
    }

    descriptor->Copy(file, message, length);
    const CRuntimeClass* runtime = window->GetRuntimeClass();
    if (runtime != nullptr && runtime->m_lpszClassName != nullptr &&
        std::string(runtime->m_lpszClassName) == "TVTGrp")
        window->SendMessage(WM_VT_SETSHOWTYPE, type, 0);
    SendRecord(window, kMsgReloadData, TypeArgument(type));
    if (CWnd* frame = window->GetParentFrame())
        frame->BringWindowToTop();
    return true;
}

void VTInputProcessor::ProcessSMFFile(const char* path)
{
    HANDLE file = path != nullptr ? CreateFile(path, 0, 0, nullptr, 0, 0, nullptr) : nullptr;
    if (file == nullptr) {
        MessageBox(m_ownerWnd, "File Open Error", kCaption, kOkBox);
        return;
    }
    SMFFile smf(this, file);
    // The whole messages before a fault are still recognised; then the user hears of it.
    smf.LoadSMFFile();
    smf.ProcessSysXData();
    smf.TellFault(m_ownerWnd, m_basics, path, kCaption, "read");
}
