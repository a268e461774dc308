// The neutral answers of the layers above the core, used until a layer installs itself: nothing
// is sent or received, no port is open, no instrument is installed, no question is asked.
#include "core/LayerServices.h"

#include <atomic>

namespace {

// A failed transfer or macro run, as the transfer codes have it.
constexpr int kNoTransport = -1;

// Plain instances of the base classes, whose own virtual functions give the neutral answers. The
// classes have no data members, so one object of each can serve callers on several threads without
// a lock.
VTTransportServices g_neutralTransport;
VTStudioServices g_neutralStudio;
VTShellServices g_neutralShell;
VTCollectionServices g_neutralCollection;

// Null means that no layer is installed. The null is set by constant initialization, before any
// constructor of a static object runs, so a setter called from such a constructor is not
// overwritten later.
std::atomic<VTTransportServices*> g_transport{nullptr};
std::atomic<VTStudioServices*> g_studio{nullptr};
std::atomic<VTShellServices*> g_shell{nullptr};
std::atomic<VTCollectionServices*> g_collection{nullptr};

// The slot is read again on each call, so an installed layer is seen by the next call. A reference
// obtained earlier stays with the object it was taken from and does not follow the change.
template <typename T>
T& Installed(const std::atomic<T*>& slot, T& neutral)
{
    // The acquire load pairs with the setter's store, so that a thread seeing the pointer also
    // sees the object as it was built before installing. One load into a local makes the test and
    // the dereference use the same pointer, even when another thread puts null back between them.
    T* services = slot.load(std::memory_order_acquire);
    return services != nullptr ? *services : neutral;
}

}  // namespace

// Assigning to the atomic is a sequentially consistent store, which includes the release that the
// load in Installed needs. The former object is neither deleted nor waited for: a caller may still
// be inside it when this returns.
void SetTransportServices(VTTransportServices* services) { g_transport = services; }
void SetStudioServices(VTStudioServices* services) { g_studio = services; }
void SetShellServices(VTShellServices* services) { g_shell = services; }
// The result always refers to an object, so callers need no null test. After
// SetTransportServices(nullptr), for example, the slot loads as null and g_neutralTransport is
// returned.
VTTransportServices& TransportServices() { return Installed(g_transport, g_neutralTransport); }
VTStudioServices& StudioServices() { return Installed(g_studio, g_neutralStudio); }
VTShellServices& ShellServices() { return Installed(g_shell, g_neutralShell); }
void SetCollectionServices(VTCollectionServices* services) { g_collection = services; }
VTCollectionServices& CollectionServices()
{
    return Installed(g_collection, g_neutralCollection);
}

// ---- Transport ----------------------------------------------------------------------------------

int VTTransportServices::MidiMacroB(VTBasics&, unsigned char*, int*, int*, int)
{
    // The registers and variables are left as the caller passed them, so only the return value
    // tells that no macro ran.
    return kNoTransport;
}
int VTTransportServices::MidiMacroA(VTBasics&, Synth*, unsigned char*, unsigned char*,
                                    unsigned int, unsigned char, int, unsigned char, int*, int)
{
    // The result pointer is not written through, so after -1 its target still holds whatever the
    // caller put there.
    return kNoTransport;
}
int VTTransportServices::MidiMacroEdit(VTBasics&, Synth*, unsigned char*, unsigned char*,
                                       unsigned int, unsigned char, int, unsigned char, int*, int,
                                       int, int)
{
    return kNoTransport;
}
int VTTransportServices::MidiMacro(VTBasics&, Synth*, unsigned char*, unsigned char*,
                                   unsigned int, unsigned char, int, int)
{
    return kNoTransport;
}
void VTTransportServices::CreateDelayEvent(VTBasics&, int, unsigned int) {}

int VTTransportServices::SendDataPort(VTBasics&, unsigned char*, unsigned int, unsigned char)
{
    return kNoTransport;
}
int VTTransportServices::SendDataX(VTBasics&, unsigned char, unsigned char*, unsigned int,
                                   unsigned short)
{
    return kNoTransport;
}
int VTTransportServices::GetDataVector(VTBasics&, unsigned char*, unsigned int, unsigned char)
{
    // The buffer is not touched, not even cleared; after -1 its contents are the caller's old
    // bytes.
    return kNoTransport;
}
void VTTransportServices::ClearPortReceiveState(VTBasics&, int) {}

// The caller's window is handed straight back, null included, so dialogs keep the parent they
// would have had.
CWnd* VTTransportServices::GetIOParentWnd(VTBasics&, CWnd* wnd) { return wnd; }
int VTTransportServices::MidiIODataFile(VTBasics&, CWnd*, int, DataFile*, int, void*)
{
    return kNoTransport;
}
int VTTransportServices::MidiIODataFileFn(VTBasics&, CWnd*, int, DataFile*, bool, int,
                                          unsigned char*)
{
    return kNoTransport;
}
int VTTransportServices::MidiSendDataFile(VTBasics&, DataFile*, int, int, unsigned char*)
{
    // Sending a data file answers 0 where the raw sends answer -1, so a test for a negative result
    // does not notice that nothing went out.
    return 0;
}
int VTTransportServices::MidiSendDataFileAll(VTBasics&, DataFile*) { return 0; }
int VTTransportServices::MidiIO(VTBasics&, int, unsigned char*, Synth*) { return kNoTransport; }
int VTTransportServices::MidiSend(VTBasics&, Synth*, unsigned char*) { return 0; }
int VTTransportServices::MidiSendNoMsg(VTBasics&, Synth*, unsigned char*) { return 0; }
int VTTransportServices::RolandMidiReceive(VTBasics&, Synth*, unsigned char*)
{
    return kNoTransport;
}
int VTTransportServices::MidiPatchBay(VTBasics&, Synth*) { return 0; }
int VTTransportServices::MidiPBayRevert(VTBasics&, Synth*) { return 0; }

int VTTransportServices::MidiPlayPort(VTBasics&, int, int, int, int, int, int) { return 0; }
int VTTransportServices::MidiPlayOff(VTBasics&) { return 0; }
int VTTransportServices::PlayTonesPort(VTBasics&, int, int, int) { return 0; }
int VTTransportServices::PlayNotePort(VTBasics&, int, int, int) { return 0; }
int VTTransportServices::PlayAbsNote(VTBasics&, int, int, int) { return 0; }
int VTTransportServices::PlayLastNotePort(VTBasics&, int, int) { return 0; }

// Null stands for no data file, so the caller has to test it before use.
DataFile* VTTransportServices::VTSysXMessage(VTBasics&, CWnd*) { return nullptr; }
CWnd* VTTransportServices::OpenVTMidiOutStatus(VTBasics&, CWnd*, int, unsigned int)
{
    return nullptr;
}
int VTTransportServices::OpenVTMidiOutStatusBitmap(VTBasics&) { return 0; }
void VTTransportServices::ForgetStatusBasics(VTIOWin*) {}

// With a count of 0, a loop from port 0 up to the count makes no pass.
int VTTransportServices::InPortCount() { return 0; }
int VTTransportServices::OutPortCount() { return 0; }
void VTTransportServices::InPortName(int, char* name)
{
    // Only the terminator is written, whatever the port number, so the caller can read the buffer
    // as a string at once. A null buffer is accepted.
    if (name != nullptr)
        name[0] = '\0';
}
void VTTransportServices::OutPortName(int, char* name)
{
    if (name != nullptr)
        name[0] = '\0';
}
int VTTransportServices::OpenInPorts(const char*, bool) { return 0; }
int VTTransportServices::OpenOutPorts(const char*, bool) { return 0; }
int VTTransportServices::CloseInPorts() { return 0; }
int VTTransportServices::CloseOutPorts() { return 0; }
int VTTransportServices::InPortsDialog(CWnd*) { return 0; }
int VTTransportServices::OutPortsDialog(CWnd*) { return 0; }
void VTTransportServices::ReadInProfile(const char*) {}
void VTTransportServices::ReadOutProfile(const char*) {}
void VTTransportServices::SetMainIniPath(const char*) {}
// This and the two setters below drop their values. Installing a transport only stores its pointer
// and replays nothing, so settings made before that have to be made again.
void VTTransportServices::SetEcho(int, int, int, int, int, int, int, int) {}
void VTTransportServices::SetPacing(WORD, WORD, WORD, WORD, WORD) {}
void VTTransportServices::SetMaxSysExSpeed(int, int) {}

// ---- Studio -------------------------------------------------------------------------------------

bool VTStudioServices::GetInstrumentPath(const char*, char* out)
{
    // The path is emptied as well as false returned, so a caller that looks only at the buffer
    // finds an empty string and not stale text.
    if (out != nullptr)
        out[0] = '\0';
    return false;
}
void VTStudioServices::DrvUpdateDataFile(DataFile*) {}
int VTStudioServices::ReallocVariableSizeData(DataFile*) { return 0; }
int VTStudioServices::StatRequest(VTBasics&, CWnd*, DataFile*, VTBasics*, unsigned, int,
                                  CPtrArray*, CPtrArray*)
{
    return 0;
}
int VTStudioServices::SingleStatRequest(VTBasics&, Synth*, char*, char*, char*, unsigned, unsigned)
{
    return 0;
}

// ---- Shell --------------------------------------------------------------------------------------

int VTShellServices::VerifySave(CWnd*, char*) { return 0; }
int VTShellServices::ConfigMonotrack(VTBasics&) { return 0; }
bool VTShellServices::ShowTips(const char*, const char*, int, CWnd*, const char*) { return false; }

// ---- Collection ---------------------------------------------------------------------------------

int VTCollectionServices::DiskMidi(VTBasics&, char*, char*, DataFile*, short, char*, VTDataList*)
{
    // A 0 from here comes without any message to the user, unlike a 0 from a writer that has
    // already explained itself.
    return 0;
}
void VTCollectionServices::PrintDataFile(DataFile*, const char*, const char*) {}
int VTCollectionServices::DiskMidiAuto(VTBasics&, DataFile*, VTDataList*) { return 0; }
int VTCollectionServices::DiskMidiCubaseInstrument(VTBasics&, char*, char*, DataFile*,
                                                   VTDataList*)
{
    return 0;
}
int VTCollectionServices::DiskMidiXMLInstrument(VTBasics&, char*, char*, DataFile*, VTDataList*)
{
    return 0;
}
// Here 0 would mean a finished import, so the neutral answer is 1, the code for an unreadable
// file, and the caller takes its failure path.
int VTCollectionServices::ImportSoundDiverLibrary(CWnd*, const char*) { return 1; }
