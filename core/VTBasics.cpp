// The services object itself: construction and hand-over between windows, the program mode,
// the messages to the owner window, links, the dialog list, memory and the control bar.
#include "core/VTBasics.h"

#include <chrono>
#include <cstring>
#include <new>

#include "core/DataFile.h"
#include "core/LayerServices.h"
#include "core/Memory.h"
#include "core/Paths.h"
#include "core/Settings.h"
#include "core/SingleInstance.h"
#include "core/VTDoc.h"
#include "hostshim/App.h"
#include "hostshim/Files.h"
#include "hostshim/Gdi.h"
#include "hostshim/Wnd.h"

int VTBasics::Environment = -1;
int VTBasics::ProgramType = -1;

namespace {

bool g_basicsInitialized = false;
// The application object given to InitVTBasics.
CWinApp* g_app = nullptr;
// The modal dialogs that are open, in the order they were opened.
CPtrArray g_dialogs;
// The editor control bar's channel and ports, and the window that shows them.
BYTE g_cntrlChannel = 0;
BYTE g_cntrlPort = 0;
signed char g_cntrlPortIn = -1;
CWnd* g_cntrlWnd = nullptr;
// The single-instrument configuration's default editor record; it has none to give yet.
ZDEditor* g_defaultZDEditor = nullptr;

LRESULT SendRecord(CWnd* wnd, Message& record)
{
    return wnd->SendMessage(WM_USER, 0, reinterpret_cast<LPARAM>(&record));
}

void SendInitBasics(CWnd* wnd, VTBasics* basics)
{
    Message record{};
    record.m_code = kMsgInitBasics;
    record.m_args[2] = basics;
    SendRecord(wnd, record);
}

void ControlBarChanged()
{
    // The control bar repaints itself from these values once window invalidation is available.
    MainUpdateEchoMode(static_cast<char>(g_cntrlPort), static_cast<char>(g_cntrlChannel),
                       static_cast<char>(g_cntrlPortIn));
}

// The title, heading and settings fonts, made once by BasicsInitialize.
CFont* Fonts()
{
    static CFont fonts[3];
    return fonts;
}

int DocTypeOf(VTDoc* doc) { return doc->GetDocType(); }

}  // namespace

// ---- Module functions ---------------------------------------------------------------------------

void BasicsInitialize()
{
    if (g_basicsInitialized)
        return;
    g_basicsInitialized = true;
    char folder[256];
    mainGetProgramPath(folder, sizeof folder);
    // The three fonts are the stock GUI font in "Arial" at their own sizes; without a stock
    // font they stay unset.
    const auto* stock = static_cast<const tagLOGFONT*>(GetStockObject(SYSTEM_FONT));
    if (stock == nullptr)
        return;
    struct Size {
        BasicsFont which;
        LONG height;
        LONG weight;
    };
    constexpr Size kSizes[] = {{BasicsFont::Title, -16, 900},
                               {BasicsFont::Heading, -14, 900},
                               {BasicsFont::Settings, -12, 600}};
    for (const Size& size : kSizes) {
        tagLOGFONT font = *stock;
        std::strcpy(font.lfFaceName, "Arial");
        font.lfPlatformFont = nullptr;
        font.lfHeight = size.height;
        font.lfWeight = size.weight;
        Fonts()[static_cast<int>(size.which)].CreateFontIndirect(&font);
    }
}

// The transfer lock is the transport's own and lives as long as the process.
void BasicsCleanup() {}

CFont* GetBasicsFont(BasicsFont which)
{
    CFont& font = Fonts()[static_cast<int>(which)];
    return font.Record() != nullptr ? &font : nullptr;
}

void InitVTBasics(CWinApp* app) { g_app = app; }

VTBasics* AllocVTBasics(CWnd* wnd)
{
    VTBasics* basics = new (std::nothrow) VTBasics(wnd);
    if (basics != nullptr && wnd != nullptr)
        SendInitBasics(wnd, basics);
    return basics;
}

void InitVTBasics(VTBasics* basics, CWnd* wnd)
{
    if (basics != nullptr && wnd != nullptr)
        SendInitBasics(wnd, basics);
}

VTBasics* GetVTBasics(CWnd* wnd)
{
    if (wnd == nullptr)
        return nullptr;
    Message record{};
    record.m_code = kMsgGetBasics;
    return reinterpret_cast<VTBasics*>(SendRecord(wnd, record));
}

HWND GetMainWndHandle() { return AfxGetMainWndHandle(); }

HMODULE VTBasicsInstance() { return nullptr; }

void swapmem(void* a, void* b, unsigned length)
{
    auto* x = static_cast<BYTE*>(a);
    auto* y = static_cast<BYTE*>(b);
    for (unsigned i = 0; i < length; ++i) {
        const BYTE t = x[i];
        x[i] = y[i];
        y[i] = t;
    }
}

// ---- Object -------------------------------------------------------------------------------------

namespace {

std::uint64_t NextSerial()
{
    static std::atomic<std::uint64_t> made{0};
    return made.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace

VTBasics::VTBasics(CWnd* owner)
    : m_ownerWnd(owner),
      m_zdEditor(g_defaultZDEditor),
      m_creationTime(static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                            std::chrono::steady_clock::now().time_since_epoch())
                                            .count())),
      m_serial(NextSerial())
{
    // The layer reads a non-zero initial state as "not signalled".
    m_waitEvent = CreateEvent(nullptr, TRUE, TRUE, nullptr);
    InitializeCriticalSection(&m_lock);
    InitStaticVariablesOnce();
}

VTBasics::~VTBasics()
{
    // The status windows outlive the object.
    if (m_midiOutStatus != nullptr)
        TransportServices().ForgetStatusBasics(m_midiOutStatus);
    if (m_midiInStatus != nullptr)
        TransportServices().ForgetStatusBasics(m_midiInStatus);
    DeleteCriticalSection(&m_lock);
    DeleteEvent(m_waitEvent);
    ::FreeMem(m_varBackup, m_varBackupLength);
    if (m_diskFile != nullptr)
        CloseHandle(m_diskFile);
    for (auto& [folder, updater] : m_updaters)
        if (updater.library != nullptr)
            FreeLibrary(updater.library);
}

CWnd* VTBasics::InitBasics(VTBasics* other)
{
    if (other != nullptr && m_hostLinkWnd != nullptr && other->m_hostLinkWnd == nullptr)
        other->m_hostLinkWnd = m_hostLinkWnd;
    return m_hostLinkWnd;
}

VTBasics* VTBasics::DupBasics()
{
    VTBasics* copy = new (std::nothrow) VTBasics(m_ownerWnd);
    if (copy != nullptr)
        InitBasics(copy);
    return copy;
}

// ---- Program mode -------------------------------------------------------------------------------

int VTBasics::MainProgramType(int type)
{
    if (type >= 0)
        ProgramType = type;
    return ProgramType;
}

int VTBasics::MainEnvironment(int env)
{
    if (env < 0)
        return Environment;
    Environment = env;
    m_mainIni.Empty();
    if (env != 0) {
        // A plug-in leaves MIDI thru to its host.
        GetConfig()->m_bytes[cfg::EchoMode] = 0;
        TransportServices().SetEcho(0, 0, 0, 0, 0, 0, 0, 0);
    }
    return Environment;
}

bool VTBasics::MainEnvironmentIsVst() { return Environment == 2; }
bool VTBasics::notifyAUAutomation() { return Environment == 6; }

int VTBasics::SetOPTData(void* wnd)
{
    m_hostLinkWnd = static_cast<CWnd*>(wnd);
    return Environment;
}

void* VTBasics::GetOPTData()
{
    if (Environment == 3 && m_hostLinkWnd == nullptr && m_ownerWnd != nullptr)
        m_hostLinkWnd = reinterpret_cast<CWnd*>(m_ownerWnd->SendMessage(WM_VT_GETOPTDATA));
    return m_hostLinkWnd;
}

void* VTBasics::MainOPTData(void* data) { return data; }
void VTBasics::VTMidiSetOPTCallback(int, unsigned int) {}

// ---- Messages to the owner window ---------------------------------------------------------------

void VTBasics::VTBasicsSentDataFile(DataFile* file)
{
    if (m_ownerWnd != nullptr)
        m_ownerWnd->PostMessage(WM_VT_SENTDATAFILE, kSentDataFileCode,
                                reinterpret_cast<LPARAM>(file));
}

void VTBasics::SetZoneFolder(DataFile* file)
{
    if (m_ownerWnd != nullptr)
        m_ownerWnd->SendMessage(WM_VT_ZONEFOLDER, 0, reinterpret_cast<LPARAM>(file));
}

int VTBasics::TrackMIDIInMode(bool track)
{
    if (m_ownerWnd == nullptr)
        return 0;
    return static_cast<int>(m_ownerWnd->SendMessage(WM_VT_TRACKMIDIIN, track ? 1 : 0, 0));
}

int VTBasics::GetMIDIInMode()
{
    if (m_ownerWnd == nullptr)
        return 0;
    return static_cast<int>(m_ownerWnd->SendMessage(WM_VT_GETMIDIINMODE, 0, 0));
}

int VTBasics::DistributeVTDrvParmSync(VTDrvParmSync* sync)
{
    if (m_ownerWnd == nullptr)
        return 0;
    Message record{};
    record.m_code = kMsgDrvParmSync;
    record.m_args[0] = sync;
    return static_cast<int>(SendRecord(m_ownerWnd, record));
}

// The studio (a later issue) brings the file's device record up to date from its driver.
// ---- Links --------------------------------------------------------------------------------------

void VTBasics::SetDoc(VTDoc* doc) { m_doc = doc; }
VTDoc* VTBasics::GetDoc() { return m_doc; }
void VTBasics::SetGrpDoc(VTDoc* doc) { m_grpDoc = doc; }

VTDoc* VTBasics::GetGrpDoc()
{
    return m_grpDoc != nullptr && DocTypeOf(m_grpDoc) == kDocTypeSet ? m_grpDoc : nullptr;
}

void VTBasics::SetGrpWindow(CWnd* wnd) { m_grpWnd = wnd; }

void VTBasics::SetZDEditor(ZDEditor* editor)
{
    if (Environment != 0 && editor != nullptr)
        m_zdEditor = editor;
}

ZDEditor* VTBasics::GetZDEditor() { return m_zdEditor; }
void VTBasics::SetBlockMidi(bool block) { m_blockMidi = block; }

const char* VTBasics::GetExe() { return ProgramType == kSingleInstrumentProgram ? "Omnitone.exe" : ""; }

bool VTBasics::SingleInstanceExists(const char* name)
{
    return SingleInstanceManager::Instance().Exists(name);
}

void VTBasics::SingleInstanceAdd(const char* name) { SingleInstanceManager::Instance().Add(name); }

bool VTBasics::SingleInstanceRemove(const char* name)
{
    return SingleInstanceManager::Instance().Remove(name);
}

// ---- Dialog list --------------------------------------------------------------------------------

void VTBasics::AddDlg(CWnd* dialog) { g_dialogs.Add(dialog); }

void VTBasics::RemoveDlg(CWnd* dialog)
{
    for (int i = 0; i < g_dialogs.GetSize(); ++i) {
        if (g_dialogs[i] == dialog) {
            g_dialogs.RemoveAt(i);
            return;
        }
    }
}

void VTBasics::CloseDlg()
{
    // A dialog leaving its modal loop removes itself from the list, and may take a nested
    // one with it: walk a copy, and skip windows that no longer exist.
    CPtrArray open = g_dialogs;
    g_dialogs.RemoveAll();
    for (int i = open.GetSize() - 1; i >= 0; --i) {
        auto* dialog = static_cast<CWnd*>(open[i]);
        if (CWndListVerify(dialog))
            dialog->SendMessage(WM_COMMAND, kIdCancel, 0);
    }
}

// ---- Memory -------------------------------------------------------------------------------------

char* VTBasics::AllocMem(unsigned int length, unsigned int flags)
{
    return ::AllocMem(length, flags);
}

void VTBasics::FreeMem(void* block, unsigned int length) { ::FreeMem(block, length); }
DataFile* VTBasics::AllocDataFile() { return ::AllocDataFile(); }
void VTBasics::FreeDataFile(DataFile* file) { ::FreeDataFile(file); }
DataFile* VTBasics::AllocDataDup(DataFile* file) { return ::AllocDataDup(file); }
void VTBasics::FreeEventList(Event*) {}

// ---- Control bar --------------------------------------------------------------------------------

void VTBasics::CntrlSetWindow(CWnd* wnd) { g_cntrlWnd = wnd; }

int VTBasics::CntrlSetMidiCh(int channel)
{
    if (channel >= 0) {
        g_cntrlChannel = static_cast<BYTE>(channel);
        ControlBarChanged();
    }
    return g_cntrlChannel;
}

int VTBasics::CntrlSetPort(int port)
{
    if (port >= 0) {
        g_cntrlPort = static_cast<BYTE>(port);
        ControlBarChanged();
    }
    return g_cntrlPort;
}

int VTBasics::CntrlSetPortIn(int port)
{
    if (port >= -1) {
        g_cntrlPortIn = static_cast<signed char>(port);
        ControlBarChanged();
    }
    return g_cntrlPortIn;
}

// ---- Empty and constant operations --------------------------------------------------------------

int VTBasics::JWAutomationMain(Event*) { return 0; }
void VTBasics::SetKurzweilMode(bool) {}
void VTBasics::AddToMRU(const char*) {}
void VTBasics::AddToMRU(const char*, const char*) {}
void VTBasics::MacFlipLong(unsigned int&) {}
void VTBasics::MacFlipLong(int&) {}
void VTBasics::MacFlipWord(unsigned short&) {}

int VTBasics::Reserved081() { return 0; }
int VTBasics::Reserved082() { return 0; }
int VTBasics::Reserved223() { return 0; }
int VTBasics::Reserved255() { return 0; }
int VTBasics::Reserved291() { return 0; }
int VTBasics::Reserved292() { return 0; }
int VTBasics::Reserved293() { return 0; }
int VTBasics::Reserved294() { return 0; }
int VTBasics::Reserved305() { return 0; }
int VTBasics::Reserved311() { return 0; }
int VTBasics::Reserved325() { return 0; }
int VTBasics::Reserved326() { return 0; }

// ---- Slots the studio and the shell serve -------------------------------------------------------

bool VTBasics::GetInstrumentPath(char* instrument, char* out)
{
    return StudioServices().GetInstrumentPath(instrument, out);
}

void VTBasics::DrvUpdateDataFile(DataFile* file) { StudioServices().DrvUpdateDataFile(file); }

// The extra block is not used by the dialog.
int VTBasics::StatRequest(Synth* synth, char* name, char* notes, char* keys, unsigned int nameLength,
                          unsigned int notesLength, unsigned int, unsigned char*)
{
    return StudioServices().SingleStatRequest(*this, synth, name, notes, keys, nameLength, notesLength);
}

// The set document is not needed by the sheet.
int VTBasics::StatRequest(CWnd* parent, DataFile* file, VTBasics* services, unsigned int pages,
                          int patch, CPtrArray* midiDrivers, CPtrArray* patchDrivers, VTGrpDoc*)
{
    return StudioServices().StatRequest(*this, parent, file, services, pages, patch, midiDrivers,
                                        patchDrivers);
}

int VTBasics::VerifySave(CWnd* parent, char* name) { return ShellServices().VerifySave(parent, name); }

int VTBasics::MainConfigMonotrack() { return ShellServices().ConfigMonotrack(*this); }
