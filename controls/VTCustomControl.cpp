// VTCustomControl: finding and binding panel libraries, forwarding to them, the "CSTM" record
// and the rows.
#include "controls/VTCustomControl.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "controls/ControlRows.h"
#include "controls/ControlShared.h"
#include "controls/RecordBytes.h"
#include "core/DataFile.h"
#include "core/Paths.h"
#include "core/VTBasics.h"
#include "editor/VTCallback.h"
#include "hostshim/App.h"
#include "hostshim/Dc.h"
#include "hostshim/Files.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Wnd.h"
#include "templates/ParmEdit.h"

namespace {

// Exactly four bytes with no closing zero, so it must not be used as a C string. Save and Load
// hand the same tag to the record head helpers.
const char kCustomTag[4] = {'C', 'S', 'T', 'M'};
constexpr const char* kLibraryEnding = ".so";
constexpr const char* kLibraryFolder = "Linux";

bool Exists(const std::string& path)
{
    // The error_code overload returns false on a failed lookup instead of throwing. An empty path,
    // which is what PlainNameInFolder gives for a refused name, counts as absent.
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

const char* LocalLabel(int i)
{
    // Static storage keeps the returned pointers valid after the call, so a row may hold on to its
    // label. The longest text, "Local Var 19", needs 13 bytes of the 16. The index is not checked
    // and must be 0 to 19.
    static char labels[kCustomLocalInts][16];
    static std::once_flag made;
    // Fills the table a single time, even if two threads ask for a label at once.
    std::call_once(made, [] {
        for (int n = 0; n < kCustomLocalInts; ++n)
            std::snprintf(labels[n], sizeof labels[n], "Local Var %d", n);
    });
    return labels[i];
}

// The program's folder is searched after the module's; the box below tells of a library in
// neither.
void TraceMissing(const std::string& path)
{
    if (HsDebugTraceOn())
        HsDebugTrace(("failed to find custom dylib: " + path).c_str());
}

// Called for the "Custom Dll" row, which is built on m_libraryName itself, so LoadTheDll reads the
// name from the member. The downcast holds because BuildParmEditList makes that row with a
// VTCustomControl as its control.
void OnLibrary(ParmEdit& row)
{
    auto& custom = *static_cast<VTCustomControl*>(row.m_pControl);
    custom.LoadTheDll();
    custom.Invalidate(false);
}

// A panel object can reach the local integers through m_access, so its picture may depend on them.
// The cached image is marked stale before the redraw is asked for.
void OnLocal(ParmEdit& row)
{
    row.m_pControl->m_imageDirty = 1;
    row.m_pControl->Invalidate(false);
}

_VTPoint VTPointOf(const CPoint& point) { return {static_cast<int>(point.x), static_cast<int>(point.y)}; }

}  // namespace

VTControl* CreateCustomControl(VTCallback& callback) { return new VTCustomControl(callback); }

// Loads no library: that waits for MainThreadDiskLoadInit, Copy or an edit of the library name.
// Until then m_pLibrary is null and the forwarding methods do nothing or return zero or false.
VTCustomControl::VTCustomControl(VTCallback& callback) : VTControl(callback), m_access(this)
{
    m_type = 26;
    // The panel object sees the control's own array, not a copy. Both m_access and the array are
    // members, so the pointer lasts as long as the host object does.
    m_access.m_pLocalInts = m_localInts;
}

// The release runs in the destructor's body, while m_access and m_localInts still exist, so the
// panel object's destructor can still reach them.
VTCustomControl::~VTCustomControl() { ReleaseTheDll(); }

// ---- Finding and binding the library ----------------------------------------------------------

std::string VTCustomControl::MultiLibraryName(const char* definition)
{
    // A null definition is treated as an empty one and gives an empty name, which
    // LoadMultiControlDll takes as having no such library.
    std::string name = definition ? definition : "";
    // With no separator find_first_of gives npos and the whole name stays. "My Synth Developer/v2"
    // becomes "My Synth Developer", then "MySynthDeveloper", then "MySynth".
    name = name.substr(0, name.find_first_of("/\\:"));
    name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
    // The search starts again from the front after each cut, so a word formed by the cut goes too:
    // "DevelDeveloperoper" becomes "Developer" and then nothing. Blanks are already gone here, so
    // "Deve loper" is caught as well. The match is case-sensitive.
    for (size_t at = name.find("Developer"); at != std::string::npos; at = name.find("Developer"))
        name.erase(at, 9);
    return name;
}

std::string VTCustomControl::LibraryFolder()
{
    char folder[1024] = {};
    // An empty file name is passed so that the callback yields the folder alone.
    m_pCallback->GetFullPath(folder, "");
    Win2PosixPath(folder, true);
    std::string path = folder;
    // Adds the separator only where it is missing. An empty path gets none, so the result is then
    // the relative folder "Linux" and not one at the root.
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path + kLibraryFolder;
}

void VTCustomControl::Refused(const char* name)
{
    // A name from the template that is no plain library name in the panel folder is never
    // loaded and never searched for elsewhere.
    char line[400];
    // The name is capped at 255 characters, so the whole line fits the 400 bytes with any control
    // id.
    std::snprintf(line, sizeof line, "Custom control %d: the library name \"%.255s\" was refused",
                  m_id, name);
    if (VTBasics* basics = m_pCallback->GetVTBasics())
        basics->MonitorMsg(line);
}

// The format must take a %s and then a %d, for the unit's model and the control id, in that order.
// The path becomes the title of the box. Text beyond 599 characters is cut.
void VTCustomControl::Message(const char* format, const std::string& path)
{
    const Synth* synth = m_pCallback->GetInfo();
    char text[600];
    std::snprintf(text, sizeof text, format, synth ? GetUnitModel(synth) : "", m_id);
    MessageBox(nullptr, text, path.c_str(), 1);
}

// Takes ownership of the factory's object, which ReleaseTheDll later deletes. A null object
// changes nothing here, and the library handle is left to the caller: LoadMultiControlDll unloads
// it, LoadSingleControlDll keeps it.
bool VTCustomControl::Bind(VTCustomInterface* object)
{
    if (!object)
        return false;
    m_pLibrary = object;
    // Must come before Initialize, the first call in which the panel object may use its host. Its
    // constructor ran with m_pAccess still null.
    m_pLibrary->m_pAccess = &m_access;
    m_pLibrary->Initialize();
    return true;
}

void VTCustomControl::LoadTheDll()
{
    // Released first, since the loaders overwrite m_hLibrary and m_pLibrary without looking at
    // their old values.
    ReleaseTheDll();
    // An empty name ends with no library at all. The instrument's library is not tried either,
    // because this name is what its factory would be given.
    if (!m_libraryName[0])
        return;
    // The instrument's shared library has priority; the control's own library is tried only when
    // that one yields no object.
    if (!LoadMultiControlDll())
        LoadSingleControlDll();
}

// Tries the one library that serves several panels of an instrument. False leaves nothing loaded,
// so that the single loader can start afresh.
bool VTCustomControl::LoadMultiControlDll()
{
    DataFile* file = m_pCallback->GetDataFile();
    // The instrument name only has to be non-empty; the library's file name comes from the
    // definition read out of m_pShdr below.
    if (!file || !file->m_pXtra || !file->m_pXtra->m_instrumentName[0] || !file->m_pShdr)
        return false;
    char definition[80] = {};
    GetDefn(file->m_pShdr, definition, sizeof definition);
    const std::string name = MultiLibraryName(definition);
    if (name.empty())
        return false;
    const std::string folder = LibraryFolder();
    const std::string path = PlainNameInFolder(folder.c_str(), name.c_str(), kLibraryEnding);
    if (path.empty()) {
        Refused(name.c_str());
        return false;
    }
    // A missing file is no error here, as the single library may still be found, so no message is
    // given.
    if (!Exists(path))
        return false;
    m_hLibrary = AfxLoadLibrary(path.c_str());
    // A failed load gives a null factory and so shares the failure path below. The control's
    // library name tells the factory which panel to make.
    auto factory = reinterpret_cast<GetMultiCustomInterfaceFn>(
        m_hLibrary ? GetProcAddress(m_hLibrary, "GetMultiCustomInterface") : nullptr);
    // Unloading matters on failure: LoadSingleControlDll would otherwise overwrite the handle and
    // the library could no longer be freed.
    if (!factory || !Bind(factory(m_libraryName))) {
        ReleaseTheDll();
        return false;
    }
    return true;
}

// Loads the library named by the control itself, first from the template's folder and then from
// the program's. Failures end in a message and leave m_pLibrary null, so the control goes on as an
// empty frame.
void VTCustomControl::LoadSingleControlDll()
{
    const std::string folder = LibraryFolder();
    std::string path = PlainNameInFolder(folder.c_str(), m_libraryName, kLibraryEnding);
    if (path.empty()) {
        Refused(m_libraryName);
        return;
    }
    if (!Exists(path)) {
        TraceMissing(path);
        char program[1024] = {};
        if (VTBasics* basics = m_pCallback->GetVTBasics())
            basics->MainGetProgramPath(program, sizeof program);
        Win2PosixPath(program, true);
        // The name already passed the check above. Should the path be empty all the same, Exists
        // answers false and the missing-file message follows.
        path = PlainNameInFolder(program, m_libraryName, kLibraryEnding);
        if (!Exists(path)) {
            TraceMissing(path);
            if (VTBasics* basics = m_pCallback->GetVTBasics()) {
                basics->MonitorMsg("Internal Error - failed to find Custom dll/dylib file");
                basics->MonitorMsg(path.c_str());
            }
            MessageBox(nullptr, path.c_str(), "Internal Error - failed to find Custom dll/dylib", 1);
            return;
        }
    }
    m_hLibrary = AfxLoadLibrary(path.c_str());
    if (!m_hLibrary) {
        Message("Error! The custom Control would not load!\n\nEditor: %s\ncontrolID: %d", path);
        return;
    }
    // This factory takes no name, so such a library offers a single entry for its panel.
    auto factory = reinterpret_cast<GetCustomInterfaceFn>(
        GetProcAddress(m_hLibrary, "GetCustomInterface"));
    if (!factory) {
        // The library stays loaded until the control releases it.
        Message("Error! Failed to find function 'GetCustomInterface'!\n\nEditor: %s\ncontrolID: %d",
                path);
        return;
    }
    // If the factory gives no object the handle is kept while m_pLibrary stays null. The
    // forwarding methods therefore test the object and not the handle.
    if (!Bind(factory()))
        Message("Error! Failed to execute function 'GetCustomInterface::'!\n\nEditor: %s\n"
                "controlID: %d",
                path);
}

void VTCustomControl::ReleaseTheDll()
{
    // The object is always deleted before its library is unloaded.
    if (m_pLibrary) {
        // The object's destructor and virtual table lie in the library's code, so unloading first
        // would leave this delete calling into unmapped memory.
        delete m_pLibrary;
        // Clearing both pointers makes a repeated release do nothing, as when the destructor
        // follows an earlier one.
        m_pLibrary = nullptr;
    }
    if (m_hLibrary) {
        AfxFreeLibrary(m_hLibrary);
        m_hLibrary = nullptr;
    }
}

// ---- Record -----------------------------------------------------------------------------------

unsigned VTCustomControl::SaveSize()
{
    // Must agree with what Save writes, since Save uses this sum as the record's total. The name
    // counts by its real length, not by the size of its array.
    unsigned size = VTControl::SaveSize() + static_cast<unsigned>(strnlen(m_libraryName, 255)) + 89;
    // Four bytes for the length of the panel's state, then the state itself.
    if (m_pLibrary)
        size += 4 + static_cast<unsigned>(m_pLibrary->SaveSize());
    return size;
}

void VTCustomControl::Save(unsigned char* buffer, unsigned size)
{
    // Writes the whole record or nothing: a null or too small buffer is left untouched.
    const unsigned total = SaveSize();
    if (!buffer || size < total)
        return;
    const unsigned at = WriteRecordHead(*this, nullptr, buffer, total, kCustomTag);
    record::Writer t(buffer + at, total - at);
    t.Text(m_libraryName);
    for (int v : m_localInts)
        t.Long(static_cast<unsigned>(v));
    // Without a panel object the record ends after the local integers, matching the smaller
    // SaveSize.
    if (!m_pLibrary)
        return;
    // The state gets whatever remains after its own length field. With a total of 300 and 150
    // bytes written so far, it is 300 - 150 - 4 = 146.
    const unsigned state = total - static_cast<unsigned>(t.At() - buffer) - 4;
    t.Long(state);
    m_pLibrary->Save(t.At(), state);
}

void VTCustomControl::Load(unsigned char* buffer, unsigned size)
{
    record::Reader r(nullptr, 0);
    // A record whose head is not accepted leaves the library name and the local integers as they
    // were.
    if (!LoadRecordHead(*this, nullptr, buffer, size, kCustomTag, r, false))
        return;
    if (!r.Text(m_libraryName))
        return;
    for (int& v : m_localInts)
        v = static_cast<int>(r.Long(static_cast<unsigned>(v)));
    // The library's state; only a library already loaded takes it.
    const unsigned state = r.Long();
    // The stored length is checked against the bytes left before the panel object gets a raw
    // pointer into the record.
    if (m_pLibrary && state && r.Has(state))
        m_pLibrary->Load(const_cast<unsigned char*>(r.At()), state);
}

// ---- Forwarding -------------------------------------------------------------------------------

void VTCustomControl::LButtonDown(int flags, CPoint& point)
{
    m_pCallback->CloseEditWindow();
    // With bit 0x10 set the click only toggles the selection; the panel object never hears of it.
    if (flags & 0x10) {
        SetSelected(!GetSelected());
        return;
    }
    SetSelected(1);
    // The control becomes the current gadget only when bit 0x01 and the top bit are both clear.
    // The panel object gets the click in either case.
    if (!(flags & 0x01) && !(static_cast<unsigned>(flags) & 0x80000000u) &&
        m_pCallback->GetCurrentGadget() != this) {
        m_pCallback->SetCurrentGadget(this);
        Invalidate(false);
    }
    if (m_pLibrary) {
        // The panel object receives a reference to this local copy, so changing it does not alter
        // the caller's point.
        _VTPoint at = VTPointOf(point);
        m_pLibrary->LButtonDown(flags, at);
    }
}

// Defines the six mouse methods that only convert the point and pass it on. LButtonDown is written
// out above because it handles selection first.
#define TV_FORWARD_MOUSE(slot)                                                                \
    void VTCustomControl::slot(int flags, CPoint& point)                                      \
    {                                                                                         \
        if (!m_pLibrary)                                                                      \
            return;                                                                           \
        _VTPoint at = VTPointOf(point);                                                           \
        m_pLibrary->slot(flags, at);                                                          \
    }
TV_FORWARD_MOUSE(LButtonDblClk)
TV_FORWARD_MOUSE(LButtonUp)
TV_FORWARD_MOUSE(RButtonDown)
TV_FORWARD_MOUSE(RButtonDblClk)
TV_FORWARD_MOUSE(RButtonUp)
TV_FORWARD_MOUSE(MouseMove)
#undef TV_FORWARD_MOUSE

void VTCustomControl::Paint(CDC& dc) { PaintFramed(*this, dc, false); }

void VTCustomControl::PaintControl(CDC& dc, CDC&, int w, int h)
{
    if (m_pLibrary)
        m_pLibrary->Paint(&dc, dc.GetCairoContext(), w, h);
}

void VTCustomControl::OnActivate()
{
    if (m_pLibrary)
        m_pLibrary->OnActivate();
}

bool VTCustomControl::DeltaVal(int step, VTCommon*)
{
    return m_pLibrary ? m_pLibrary->DeltaVal(step) != 0 : false;
}

// Only the value is passed on; the other arguments, the relative flag among them, are ignored.
// True means that a panel object was there, not that it took the value.
bool VTCustomControl::SetVal(int value, bool, VTCommon*, int, bool, bool, bool)
{
    if (!m_pLibrary)
        return false;
    m_pLibrary->SetVal(value);
    return true;
}

int VTCustomControl::GetData() { return m_pLibrary ? static_cast<int>(m_pLibrary->GetVal()) : 0; }

// Without a panel object the buffer stays as the caller left it.
void VTCustomControl::GetString(char* out, int size)
{
    if (m_pLibrary)
        m_pLibrary->GetText(out, size);
}

int VTCustomControl::SetText(const char* text) { return m_pLibrary ? m_pLibrary->SetText(text) : 0; }

void VTCustomControl::MIDIFlow(unsigned message, int port)
{
    if (m_pLibrary)
        m_pLibrary->MIDIFlow(message, port);
}

void VTCustomControl::SysXFlow(unsigned char* data, unsigned length, int port)
{
    if (m_pLibrary)
        m_pLibrary->SysXFlow(data, length, port);
}

void VTCustomControl::GetStringForValue(char* out, int size, int value)
{
    // The panel's method takes the value before the size, the reverse of this one. Both are
    // integers, so the compiler would not catch a swap.
    if (m_pLibrary)
        m_pLibrary->GetTextForValue(out, value, size);
}

void VTCustomControl::OnTimer(unsigned long tick)
{
    if (m_pLibrary)
        m_pLibrary->OnTimer(tick);
}

bool VTCustomControl::CanMouseWheel() { return m_pLibrary && m_pLibrary->CanMouseWheel(); }

void VTCustomControl::NRPNFlow(char channel, unsigned char parameterMSB, unsigned char parameterLSB,
                               unsigned char dataMSB, char dataLSB)
{
    if (m_pLibrary)
        m_pLibrary->NRPNFlow(channel, parameterMSB, parameterLSB, dataMSB, dataLSB);
}

// ---- Designer ---------------------------------------------------------------------------------

void VTCustomControl::Copy(VTControl& source, bool newId, bool)
{
    VTControl::Copy(source, newId, false);
    // A control of another type gives only the common part. The type check is also what makes the
    // cast below valid.
    if (source.m_type != m_type)
        return;
    auto& from = static_cast<VTCustomControl&>(source);
    std::memcpy(m_libraryName, from.m_libraryName, sizeof m_libraryName);
    std::memcpy(m_localInts, from.m_localInts, sizeof m_localInts);
    // Each control owns its panel object, so the copy loads its own instead of sharing the
    // pointer. The source object's internal state is not carried over.
    LoadTheDll();
}

void VTCustomControl::BuildParmEditList(CPtrArray& rows, bool all)
{
    // When the general rows report false, no custom rows are added.
    if (!AddGeneralRows(*this, nullptr, rows, all, "VT Custom Control"))
        return;
    rows.Add(new HeaderEdit(*this, nullptr, "Custom Parameters",
                            "Custom Control specific parameters"));
    rows.Add(new TextEdit(m_libraryName, *this, nullptr, "Custom Dll", "enter the dll to link to",
                          OnLibrary, 0));
    // The lower bound is -INT_MAX, so the range is symmetric and leaves out INT_MIN.
    for (int i = 0; i < kCustomLocalInts; ++i)
        rows.Add(new SLongEdit(&m_localInts[i], -INT_MAX, INT_MAX, *this, nullptr, LocalLabel(i),
                               "Set Value of local var", OnLocal));
}
