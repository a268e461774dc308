// VTAccess: what a panel library reaches through its host object, all through the hosting
// control and its editor's VTCallback.
#include <cstdint>
#include <cstring>

#include "controls/ControlDocuments.h"
#include "controls/VTCharStrControl.h"
#include "controls/VTCommon.h"
#include "controls/VTControl.h"
#include "controls/VTCustomInterface.h"
#include "core/DataFile.h"
#include "editor/EdDocMessages.h"
#include "core/VTBasics.h"
#include "editor/VTCallback.h"
#include "hostshim/Wnd.h"

namespace {

// Messages to the set document and the editor document.
constexpr UINT kMsgSetRunMacro = 33092;
constexpr UINT kMsgSetGetVar = 33129;
constexpr UINT kMsgSetSetVar = 33130;
constexpr UINT kMsgSetGetControl = 33131;
constexpr UINT kMsgSetGetEditor = 33162;
constexpr UINT kMsgSetGetDataFile = 33165;
constexpr UINT kMsgSetRedraw = 33219;
constexpr UINT kMsgEditorRunMacroWXYZ = 33203;
constexpr UINT kMsgLayerState = 33193;
constexpr UINT kMsgInPlaceEditing = 33200;

// The number of entries that GetLocalInt lets a library read from m_pLocalInts: indexes 0 to 19.
constexpr int kLocalIntCount = 20;

// The callback is dereferenced without a test, so a VTAccess may only be used on a control that
// has one.
VTCallback& Callback(VTControl* control) { return *control->GetCallback(); }

}  // namespace

VTAccess::~VTAccess() = default;

// VTControl's FlipLong takes an unsigned by reference, so the value goes through an unsigned copy
// and back; an int cannot bind to that reference directly.
void VTAccess::FlipLong(int& value)
{
    unsigned v = static_cast<unsigned>(value);
    VTControl::FlipLong(v);
    value = static_cast<int>(v);
}

void VTAccess::FlipWord(short& value)
{
    unsigned short v = static_cast<unsigned short>(value);
    VTControl::FlipWord(v);
    value = static_cast<short>(v);
}

int VTAccess::GetVal(int i) { return Callback(m_pControl).GetByteForCustom(i); }
void VTAccess::SetVal(int i, int value) { Callback(m_pControl).SetByteForCustom(i, value); }
// Hands out the editor's own pointer: bytes written through it do not pass through
// SetByteForCustom as those of SetVal do.
unsigned char* VTAccess::GetData() { return Callback(m_pControl).GetDataPtr(); }
unsigned char* VTAccess::GetBackup() { return Callback(m_pControl).GetBackupPtr(); }
int VTAccess::GetVar(int n) { return Callback(m_pControl).GetVVar(n); }
void VTAccess::SetVar(int n, int value) { Callback(m_pControl).SetVVar(n, value); }
int VTAccess::GetRealWidth() { return m_pControl->m_width; }
int VTAccess::GetRealHeight() { return m_pControl->m_height; }
int VTAccess::GetX() { return m_pControl->m_left; }
int VTAccess::GetY() { return m_pControl->m_top; }

int VTAccess::ExecuteMacro(int n)
{
    // The number has to fit the single byte it gets in the program. Without the test, 256 would be
    // cut to 0 and run another macro.
    if (n < 0 || n > 255)
        return -1;
    // The call ends at its "]"; the end byte after it bounds the program for whoever measures
    // its length before the run.
    unsigned char program[7] = {0x22, 0, 0, 0, static_cast<unsigned char>(n), 0x07, 0xFF};
    return Callback(m_pControl).MidiMacroA(program, 0);
}

// Returns 0 for an unknown id or a control without a block, which looks the same as a value of 0;
// GetControlValEx tells them apart through found.
int VTAccess::GetControlVal(int id)
{
    VTControl* control = Callback(m_pControl).GetControl(id);
    VTCommon* block = control ? control->GetCommon(-1) : nullptr;
    return block ? Callback(m_pControl).GetData(block) : 0;
}

int VTAccess::SetControlVal(int id, int value)
{
    VTControl* control = Callback(m_pControl).GetControl(id);
    VTCommon* block = control ? control->GetCommon(-1) : nullptr;
    if (!block)
        return 0;
    return control->SetVal(value, false, block, 0, true, false, false) ? 1 : 0;
}

// A null array or an index outside the bounds reads as 0, so a library can ask before the array is
// set.
int VTAccess::GetLocalInt(int i)
{
    return m_pLocalInts && i >= 0 && i < kLocalIntCount ? m_pLocalInts[i] : 0;
}

namespace {

// The driver this editor edits: its instrument's type id.
int OwnDriver(VTCallback& callback)
{
    // Gives -1 while the callback has no instrument info.
    const Synth* synth = callback.GetInfo();
    return synth ? synth->m_instrumentId : -1;
}

}  // namespace

// In a group the set document gets the request for every driver, this editor's own included, and
// ran is true whatever it answers. Outside a group only the own driver's macro runs, and any other
// driver gives 0 with ran false.
int VTAccess::ExecuteMacroEx(int driver, int n, bool* ran)
{
    VTCallback& callback = Callback(m_pControl);
    if (callback.inGroup()) {
        // Only the first two entries are given; the language sets the other six to 0.
        int32_t request[8] = {driver, n};
        if (ran)
            *ran = true;
        return static_cast<int>(
            SetDocMessage(callback, kMsgSetRunMacro, 0, reinterpret_cast<LPARAM>(request)));
    }
    const bool own = driver == OwnDriver(callback);
    if (ran)
        *ran = own;
    return own ? ExecuteMacro(n) : 0;
}

// Takes the same two paths as ExecuteMacroEx. In a group found is set before the message goes out,
// so it says that the question was passed on, not that the variable exists.
int VTAccess::GetVarEx(int driver, int n, bool* found)
{
    VTCallback& callback = Callback(m_pControl);
    if (callback.inGroup()) {
        if (found)
            *found = true;
        return static_cast<int>(SetDocMessage(callback, kMsgSetGetVar,
                                                  static_cast<WPARAM>(driver), n));
    }
    const bool own = driver == OwnDriver(callback);
    if (found)
        *found = own;
    return own ? GetVar(n) : 0;
}

void VTAccess::SetVarEx(int driver, int n, int value, bool* done)
{
    VTCallback& callback = Callback(m_pControl);
    if (callback.inGroup()) {
        // Three 64-bit entries, unlike the 32-bit ones of ExecuteMacroEx. The receiver sees only
        // an address, so the entry width is part of the message and has to change on both sides
        // together.
        int64_t request[3] = {driver, n, value};
        const LRESULT result =
            SetDocMessage(callback, kMsgSetSetVar, 0, reinterpret_cast<LPARAM>(request));
        // Here the answer does count: done is true only for a reply other than 0.
        if (done)
            *done = result != 0;
        return;
    }
    const bool own = driver == OwnDriver(callback);
    if (own)
        SetVar(n, value);
    if (done)
        *done = own;
}

// Looks the control up by id and passes the four arguments to its library. A result of 0 can come
// from the library or mean that there is none, so callers who care must look at found.
int VTAccess::ExecuteFn(int id, int function, int a, int b, int c, int d, bool* found)
{
    if (found)
        *found = false;
    // Only a custom control with a loaded library answers.
    VTControl* control = Callback(m_pControl).GetControl(id);
    VTCustomInterface* library = control ? CustomLibraryOf(control) : nullptr;
    if (!library)
        return 0;
    if (found)
        *found = true;
    return static_cast<int>(library->Fn(function, a, b, c, d));
}

int VTAccess::ExecuteFnEx(int driver, int id, int function, int a, int b, int c, int d,
                          bool* found)
{
    VTCallback& callback = Callback(m_pControl);
    if (found)
        *found = false;
    if (callback.inGroup()) {
        auto* control = reinterpret_cast<VTControl*>(SetDocMessage(
            callback, kMsgSetGetControl, static_cast<WPARAM>(driver), id));
        // ExecuteFn goes through the control's callback at once, so a control without one has to
        // be turned away before it is wrapped.
        if (!control || !control->m_pCallback)
            return 0;
        // A short-lived access object on the other editor's control: through it, ExecuteFn looks
        // the id up in that control's callback instead of this one's.
        VTAccess other(control);
        return other.ExecuteFn(id, function, a, b, c, d, found);
    }
    return driver == OwnDriver(callback) ? ExecuteFn(id, function, a, b, c, d, found) : 0;
}

namespace {

// The control of another editor of the set, or of this one outside a set.
VTControl* FindControlEx(VTCallback& callback, int driver, int id)
{
    // The reply is a message result turned back into a pointer, so it means something only inside
    // this process; 0 becomes null, which callers test.
    if (callback.inGroup())
        return reinterpret_cast<VTControl*>(
            SetDocMessage(callback, kMsgSetGetControl, static_cast<WPARAM>(driver), id));
    return driver == OwnDriver(callback) ? callback.GetControl(id) : nullptr;
}

}  // namespace

int VTAccess::GetControlValEx(int driver, int id, bool* found)
{
    if (found)
        *found = false;
    VTControl* control = FindControlEx(Callback(m_pControl), driver, id);
    VTCommon* block = control ? control->GetCommon(-1) : nullptr;
    if (!block)
        return 0;
    if (found)
        *found = true;
    // Asks the found control's own callback, because in a group the block may belong to another
    // editor than the hosting control's.
    return control->GetCallback()->GetData(block);
}

int VTAccess::SetControlValEx(int driver, int id, int value, bool* found)
{
    if (found)
        *found = false;
    VTControl* control = FindControlEx(Callback(m_pControl), driver, id);
    VTCommon* block = control ? control->GetCommon(-1) : nullptr;
    if (!block)
        return 0;
    // Set before the value is written: found says that the control and its block exist, while the
    // return value says whether SetVal reported a result other than 0.
    if (found)
        *found = true;
    return control->SetVal(value, false, block, 0, true, false, false) ? 1 : 0;
}

void VTAccess::GetControlText(int id, char* out)
{
    if (!out)
        return;
    // Emptied before the lookup, so an unknown id leaves an empty text instead of whatever the
    // caller's buffer held.
    out[0] = 0;
    if (VTControl* control = Callback(m_pControl).GetControl(id))
        control->GetString(out, 255);
}

int VTAccess::SetControlText(int id, const char* text)
{
    VTControl* control = Callback(m_pControl).GetControl(id);
    return control ? control->SetText(text) : 0;
}

void VTAccess::GetControlTextEx(int driver, int index, char* out)
{
    if (!out)
        return;
    out[0] = 0;
    // Outside a group nothing is looked up, even for the own driver, and the caller gets the empty
    // text set above.
    if (Callback(m_pControl).inGroup())
        Callback(m_pControl).GetNameString(driver, index, out);
}

void VTAccess::SetControlTextEx(int driver, int index, const char* text)
{
    if (Callback(m_pControl).inGroup())
        Callback(m_pControl).SetNameString(driver, index, text);
}

// Works like ExecuteMacro, with the number again in the fifth byte, but passes four values along
// with the program. A number out of range is also reported to the monitor when there is one.
int VTAccess::ExecuteMacroWXYZ(int n, int w, int x, int y, int z)
{
    if (n < 0 || n > 255) {
        if (VTBasics* basics = Callback(m_pControl).GetVTBasics())
            basics->MonitorMsg("Internal Error! VTAccess::ExecuteMacroWXYZ - macro out of range");
        return -1;
    }
    unsigned char program[9] = {0x22, 0, 0, 0, static_cast<unsigned char>(n), 0x14, 0x01, 0x07, 0xFF};
    return Callback(m_pControl).MidiMacroWXYZ(program, w, x, y, z);
}

int VTAccess::GetBankValEx(int a, int b, int c)
{
    return Callback(m_pControl).GetBankValEx(a, b, c);
}

int VTAccess::SetBankValEx(int a, int b, int c, int d)
{
    return Callback(m_pControl).SetBankValEx(a, b, c, d);
}

void VTAccess::SetNumStrings(int id, int count)
{
    // Only a String List control without entries of its own takes a count: it names the list
    // that supplies them.
    VTControl* control = Callback(m_pControl).GetControl(id);
    // The type test has to come before the cast below: static_cast checks nothing, and another
    // control's memory would be read as a string list.
    if (!control || control->m_type != 4)
        return;
    auto* list = static_cast<VTCharStrControl*>(control);
    if (list->m_numChars != 0)
        return;
    list->m_numStrings = static_cast<short>(count);
    // Setting the member does not redraw by itself, so the list is invalidated to show the new
    // count.
    list->Invalidate(false);
}

int VTAccess::GetLayerState(int layer)
{
    return static_cast<int>(
        EditDocMessage(Callback(m_pControl), kMsgLayerState, static_cast<WPARAM>(layer),
                               0));
}

void VTAccess::SetWaitForAck(unsigned char* message, unsigned timeout)
{
    Callback(m_pControl).SetWaitForAck(message, static_cast<int>(timeout));
}

void VTAccess::ClrWaitForAck() { Callback(m_pControl).ClrWaitForAck(); }

void VTAccess::TransmitMidi(unsigned char* message, unsigned length)
{
    // The caller's own bytes go through Channelize before the port gets them, so the buffer must
    // be writable and may come back changed. Swapping the two calls would send the message as the
    // library wrote it.
    Channelize(message, length);
    Callback(m_pControl).SendDataPort(message, static_cast<int>(length));
}

void VTAccess::Channelize(unsigned char* message, unsigned length)
{
    Callback(m_pControl).Channelize(message, static_cast<int>(length));
}

void VTAccess::SetInPlaceEditing(int on)
{
    EditDocMessage(Callback(m_pControl), kMsgInPlaceEditing, static_cast<WPARAM>(on), 0);
}

int VTAccess::ExecuteMacroWXYZEx(int driver, int n, int w, int x, int y, int z)
{
    VTCallback& callback = Callback(m_pControl);
    // Outside a group even the own driver gets -1, unlike in ExecuteMacroEx. The caller can tell
    // this from -2, which means that the set document gave no editor for the driver.
    if (n < 0 || n > 255 || !callback.inGroup())
        return -1;
    // The own driver's macro runs directly, without the way through the set document and the
    // editor window.
    if (driver == OwnDriver(callback))
        return ExecuteMacroWXYZ(n, w, x, y, z);
    auto* editor = reinterpret_cast<CWnd*>(
        SetDocMessage(callback, kMsgSetGetEditor, static_cast<WPARAM>(driver), 0));
    if (!editor)
        return -2;
    int32_t request[5] = {n, w, x, y, z};
    // SendMessage returns only after the editor has handled the message, so the request can live
    // on this stack; a posted message would find it gone.
    return static_cast<int>(
        editor->SendMessage(kMsgEditorRunMacroWXYZ, 0, reinterpret_cast<LPARAM>(request)));
}

DataFile* VTAccess::GetDataFileForID(int driver)
{
    VTCallback& callback = Callback(m_pControl);
    // Null means either no group or no file known for the driver, so callers must test the result
    // before use.
    if (!callback.inGroup())
        return nullptr;
    return reinterpret_cast<DataFile*>(
        SetDocMessage(callback, kMsgSetGetDataFile, static_cast<WPARAM>(driver), 0));
}

void VTAccess::ForceRedrawForID(int driver)
{
    // The group is not tested here and the reply is dropped, so the caller does not learn whether
    // anything was redrawn.
    SetDocMessage(Callback(m_pControl), kMsgSetRedraw, static_cast<WPARAM>(driver), 0);
}
