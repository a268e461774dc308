// The editor document's messages on controls and layout, patch data, variables, tables, held
// SysEx and files. Indexes and file names that macros, templates and libraries hand in are
// checked here before they reach memory or the file system.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "controls/VTArrayControl.h"
#include "controls/VTCharStrControl.h"
#include "controls/VTCommon.h"
#include "controls/VTControl.h"
#include "controls/VTCustomInterface.h"
#include "controls/VTNumericControl.h"
#include "controls/VTStringControl.h"
#include "controls/VTTabControl.h"
#include "controls/VTTextControl.h"
#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "editor/EdDocInternal.h"
#include "editor/EdDocMessages.h"
#include "editor/TVTEdit.h"
#include "editor/VTCallback.h"
#include "editor/VTEditDoc.h"
#include "hostshim/Files.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Profile.h"
#include "hostshim/SafeFile.h"
#include "hostshim/Wnd.h"
#include "templates/VTEditorDialogs.h"

using namespace eddoc;

namespace {

// A held-message index from a macro; anything past the int range is no message.
int HeldIndex(WPARAM wParam) { return wParam > 0x7FFFFFFF ? -1 : static_cast<int>(wParam); }


// True only for a regular file. stat follows links, so a link to a file counts, while a folder, a
// missing path or one that cannot be examined does not.
bool PosixFileExists(const char* path)
{
    struct stat info = {};
    return stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

// ---- Controls, layers and layout ---------------------------------------------------------------

bool VTEditDoc::ControlMessage(int message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    // Both parameters are looked up as control ids before the switch, whatever the message means
    // by them. When lParam is really a pointer or a packed pair, byL and value are meaningless,
    // and the case must not use them.
    result = 0;
    VTControl* byW = GetControlByID(static_cast<int>(wParam));
    VTControl* byL = GetControlByID(static_cast<int>(lParam));
    const int value = static_cast<int>(lParam);
    // Each of these is non-null only for its own control type, so at most one of the three is set.
    // The cases below rely on that when they chain them with else.
    auto* numeric = ControlAs<VTNumericControl>(byW, kTypeNumeric);
    VTCharStrControl* charStr = CharStrOf(byW);
    auto* string = ControlAs<VTStringControl>(byW, 5);
    // The first control with exactly one binding that matches.
    auto findBinding = [&](auto&& matches) -> LRESULT {
        // List order decides between several matches. The answer is the control's id, or 0 when
        // nothing matches; controls with several bindings are passed over even if their first one
        // would fit.
        for (int i = 0; i < m_controls.GetSize(); ++i) {
            VTControl* control = m_controls.GetAt(i);
            if (control->GetNumCommon() == 1 && Binding(control) && matches(*Binding(control)))
                return control->m_id;
        }
        return 0;
    };
    switch (message) {
    case 33007:
        if (m_pCallback)
            m_pCallback->Invalidate();
        return true;
    case 33048:
        result = byL ? byL->GetPopupStyle() : 0;
        return true;
    case 33049:
    case 33050:
        if (byL) {
            int low = 0, high = 0;
            byL->GetMinMax(low, high);
            result = message == 33049 ? low : high;
        }
        return true;
    case 33051:
        m_controls.InvalidateVisible(true);
        return true;
    // The control in the first matrix cell decides how the number is written; without one it is
    // plain decimal. Both ways may write up to 256 characters into the sender's buffer.
    case 33054: {
        auto* buffer = reinterpret_cast<char*>(lParam);
        if (!buffer)
            return true;
        if (VTControl* first = m_matrix.At(0, 0))
            first->GetStringForValue(buffer, 256, static_cast<int>(wParam));
        else
            std::snprintf(buffer, 256, "%d", static_cast<int>(wParam));
        return true;
    }
    case 33057:
        if (byW)
            byW->SetValWithInvalidateQueue(value);
        return true;
    // The sender passes two integers: a control id for 33066 or a layer for 33067, then the level.
    // The level is capped at the top only, so 300 becomes 255.
    case 33066:
    case 33067: {
        const auto* values = reinterpret_cast<const int*>(lParam);
        if (!values)
            return true;
        const int level = std::min(values[1], 255);
        for (int i = 0; i < m_controls.GetSize(); ++i) {
            VTControl* control = m_controls.GetAt(i);
            const bool hit = message == 33066 ? control == GetControlByID(values[0])
                                              : control->m_layer == values[0];
            if (hit) {
                control->m_transparency = level;
                control->Invalidate(false);
            }
        }
        return true;
    }
    case 33068:
        // Answers whether the control is visible, so the hide flag is inverted. A missing control
        // reads as not visible.
        result = byW ? (byW->GetHide() ? 0 : 1) : 0;
        return true;
    case 33069:
    case 33070:
        if (byW) {
            // The control is invalidated once at its old rectangle and again after the change at
            // its new one. Without the first call the area it leaves would not be repainted. The
            // words are cast to short, so 0xFFF0 places it at -16.
            byW->Invalidate(false);
            if (message == 33069) {
                byW->m_left = static_cast<short>(Low16(lParam));
                byW->m_top = static_cast<short>(High16(lParam));
            } else {
                byW->m_width = static_cast<short>(Low16(lParam));
                byW->m_height = static_cast<short>(High16(lParam));
            }
            byW->Invalidate(false);
            if (message == 33070)
                byW->OnSize();
        }
        return true;
    case 33086:
        if (byL)
            byL->Refresh();
        return true;
    case 33093:
        if (byW)
            byW->Invalidate(false);
        return true;
    // Expects six integers: the control's index in the list, not its id, followed by the five
    // arguments of the library call. A custom control without a library is reported to the monitor
    // and answers 0.
    case 33109: {
        const auto* values = reinterpret_cast<const int*>(lParam);
        if (!values)
            return true;
        VTControl* control = ControlAtIndex(values[0]);
        if (!control || control->m_type != kTypeCustom)
            return true;
        if (VTCustomInterface* library = CustomLibraryOf(control))
            result = library->Fn(values[1], values[2], values[3], values[4], values[5]);
        else
            ReportNoLibrary(control);
        return true;
    }
    case 33110:
        OverrideLayer = 1;
        OverrideLayerValue = static_cast<int>(wParam);
        return true;
    // wParam selects what the second integer sets: 0 the popup offset, 1 the string offset, 2 the
    // popup id. The string offset applies only to String List controls. Other selectors change
    // nothing.
    case 33117: {
        const auto* values = reinterpret_cast<const int*>(lParam);
        VTControl* control = values ? ControlAtIndex(values[0]) : nullptr;
        if (!control)
            return true;
        if (wParam == 2)
            control->SetPopupID(static_cast<unsigned>(values[1]));
        else if (wParam == 0)
            control->SetPopupOffset(values[1]);
        else if (wParam == 1)
            if (VTCharStrControl* list = CharStrOf(control))
                list->m_stringOffset = static_cast<short>(values[1]);
        return true;
    }
    case 33120:
        if (m_pCallback)
            m_pCallback->SetSelGadget(false);
        m_selection = 0;
        return true;
    // Numeric and String List controls keep their offset in different members, the latter as a
    // short. 33194 reads it back in the same order of types.
    case 33139:
        if (numeric)
            numeric->m_displayOffset = value;
        else if (charStr)
            charStr->m_stringOffset = static_cast<short>(value);
        return true;
    case 33144:
        if (charStr)
            charStr->OpenPopupDlg();
        return true;
    case 33140:
        if (VTCommon* binding = Binding(byW))
            binding->m_noteOffset = static_cast<signed char>(value);
        return true;
    case 33141: {
        VTControl* current = m_pCallback ? m_pCallback->GetCurrentGadget() : nullptr;
        result = current ? current->m_id : 0;
        return true;
    }
    // The mouse position is relative to the window while controls are placed in the scrolled
    // layout, so the scroll offset is added before comparing. The right and bottom edges lie
    // outside: left 10 with width 20 covers 10 to 29.
    case 33143: {
        auto* window = dynamic_cast<TVTEdit*>(GetDocWnd());
        if (!window || !byW || !m_pCallback)
            return true;
        int x = 0, y = 0;
        m_pCallback->GetLocalMousePos(&x, &y);
        x += window->m_scrollX;
        y += window->m_scrollY;
        result = x >= byW->m_left && x < byW->m_left + byW->m_width && y >= byW->m_top &&
                         y < byW->m_top + byW->m_height
                     ? 1
                     : 0;
        return true;
    }
    // The sender gives position and size, but CRect wants edges: 10, 20, 30, 40 becomes a
    // rectangle from (10, 20) to (40, 60).
    case 33145: {
        const auto* values = reinterpret_cast<const int*>(lParam);
        if (values && m_pCallback) {
            CRect rect(values[0], values[1], values[0] + values[2], values[1] + values[3]);
            m_pCallback->InvalidateRect(&rect);
        }
        return true;
    }
    // Five integers are read: the control id and then four pen numbers, each cut to a byte.
    case 33146: {
        const auto* values = reinterpret_cast<const int*>(lParam);
        if (VTCommon* binding = values ? Binding(GetControlByID(values[0])) : nullptr)
            for (int i = 0; i < 4; ++i)
                binding->m_pens[i] = static_cast<BYTE>(values[1 + i]);
        return true;
    }
    // The member is reached through each concrete class in turn. A control of another type falls
    // through the chain unchanged.
    case 33147:
        if (numeric)
            numeric->m_bitmapNumber = static_cast<BYTE>(value);
        else if (charStr)
            charStr->m_bitmapNumber = static_cast<BYTE>(value);
        else if (string)
            string->m_bitmapNumber = static_cast<BYTE>(value);
        else if (auto* text = ControlAs<VTTextControl>(byW, kTypeText))
            text->m_bitmapNumber = static_cast<BYTE>(value);
        // A Tab's titles take their bitmap font from the same kind of entry.
        else if (auto* tab = ControlAs<VTTabControl>(byW, kTypeTab))
            tab->m_bitmapNumber = static_cast<BYTE>(value);
        return true;
    case 33148:
        if (numeric)
            numeric->m_clickStep = static_cast<BYTE>(value);
        else if (charStr)
            charStr->m_clickStep = static_cast<BYTE>(value);
        return true;
    // The type test makes the static_cast below valid, so the two belong together. A count of 0 is
    // stored as 1 and 40000 as 32767.
    case 33204:
        if (byW && byW->m_type == 14) {
            // Kept within the row's bounds, which the array's drawing relies on.
            static_cast<VTArrayControl*>(byW)->m_elementCount =
                static_cast<DWORD>(std::clamp(value, 1, 32767));
            byW->Invalidate(false);
        }
        return true;
    case 33207:
        if (charStr)
            charStr->m_disableTable = static_cast<WORD>(value);
        return true;
    // Only the limit is written, here and in 33156. The control's current value is not adjusted
    // and nothing is redrawn.
    case 33155:
        if (VTCommon* binding = Binding(byW))
            binding->m_min = value;
        return true;
    case 33156:
        if (VTCommon* binding = Binding(byW))
            binding->m_max = value;
        return true;
    // Both set the value through SetVal and differ in its sixth argument, which is true for 33210
    // only. For a missing control 33157 answers -1 and 33210 answers 0.
    case 33157:
    case 33210:
        if (!byW) {
            result = message == 33157 ? -1 : 0;
            return true;
        }
        byW->SetVal(value, false, nullptr, 0, true, message == 33210, false);
        return true;
    case 33168:
        result = reinterpret_cast<LRESULT>(byW);
        return true;
    // Three answers are possible: 1 enabled, 0 disabled, and -1 when there is no such control.
    case 33171:
        result = byW ? (byW->GetDisable() ? 0 : 1) : -1;
        return true;
    // lParam states whether the control is to be enabled, so zero disables it.
    case 33172:
        if (byW)
            byW->SetDisable(lParam == 0);
        return true;
    case 33179:
        if (byW)
            byW->SetText(reinterpret_cast<const char*>(lParam));
        return true;
    case 33180:
        m_controls.InvalidateAll();
        return true;
    case 33181:
        if (VTCustomInterface* library =
                byW && byW->m_type == kTypeCustom ? CustomLibraryOf(byW) : nullptr)
            result = reinterpret_cast<LRESULT>(library->GetTableResourcePtr(value));
        return true;
    // The low word of lParam is the string list and the high word the entry: 0x00030005 takes
    // entry 3 of list 5. The local buffer starts zeroed and lasts only for the SetText call.
    case 33182:
        if (byW) {
            char text[256] = {};
            m_multiStringList.GetEntry(Low16(lParam), High16(lParam), text, "");
            byW->SetText(text);
        }
        return true;
    case 33190:
        if (VTCommon* binding = Binding(byW); binding && m_pCallback)
            m_pCallback->MidiMacroTBuf(binding, byW->GetData());
        return true;
    // The cap is applied while the number is still unsigned and wide. Casting first could turn a
    // huge wParam into a negative or a small, valid-looking layer.
    case 33193:
        result = GetLayerState(static_cast<int>(std::min<WPARAM>(wParam, kLayerStates)));
        return true;
    case 33194:
        result = numeric ? numeric->m_displayOffset : charStr ? charStr->m_stringOffset : 0;
        return true;
    // The low 16 bits of wParam go in as one argument and the whole of it as the next, so the
    // handler receives both forms. 33198 is passed on as event 3 and 33199 as event 4.
    case 33198:
    case 33199:
        result = CustomControlOnEvent(message == 33198 ? 3 : 4, wParam & 0xFFFF, wParam,
                                      static_cast<unsigned long>(lParam));
        return true;
    case 33209: {
        auto* bytes = reinterpret_cast<unsigned char*>(lParam);
        if (!bytes)
            return true;
        // The MIDI focus is cleared while the controls take the message and put back afterwards.
        // The loop must not be left early, or the focus would stay off. Every control in the list
        // gets the same bytes, length and port, the port being 0 without instrument info.
        const BYTE focus = m_controlsMidiFocus;
        m_controlsMidiFocus = 0;
        const int port = m_pInfo ? m_pInfo->m_portIn : 0;
        for (int i = 0; i < m_controls.GetSize(); ++i)
            m_controls.GetAt(i)->SysXFlow(bytes, static_cast<unsigned>(wParam), port);
        m_controlsMidiFocus = focus;
        return true;
    }
    case 33211:
        result = byW ? byW->m_type : -1;
        return true;
    // lParam points to two pointers: the patch list to fill and the data file. The low word of
    // wParam is an index into the controls, as the first integer is in 33109.
    case 33213: {
        auto** pointers = reinterpret_cast<void**>(lParam);
        VTControl* control = ControlAtIndex(Low16(wParam));
        if (!control || control->m_type != kTypeCustom || !pointers)
            return true;
        if (VTCustomInterface* library = CustomLibraryOf(control))
            result = library->CreateCustomPatchList(static_cast<CustomPatchList*>(pointers[0]),
                                                    static_cast<DataFile*>(pointers[1]));
        else
            ReportNoLibrary(control);
        return true;
    }
    case 33214:
        if (m_pCallback) {
            // Each closing window takes itself out of the list; one that does not ends the loop.
            CPtrArray* windows = m_pCallback->GetSubWindowList();
            // Entry 0 is taken each time because the list shrinks as windows close. If the size
            // goes from 3 to 2 the loop goes on; if it is still 3 after the message, the loop
            // stops instead of asking the same window forever.
            while (windows && windows->GetSize() > 0) {
                const int before = windows->GetSize();
                static_cast<CWnd*>(windows->GetAt(0))->SendMessage(204, 0, 0);
                if (windows->GetSize() >= before)
                    break;
            }
        }
        return true;
    case 33229:
        if (auto* window = dynamic_cast<TVTEdit*>(GetDocWnd()); window && byL)
            window->ShowHelpForControl(byL);
        return true;
    case 33234:
        result = m_hasCustomSkin ? 1 : 0;
        return true;
    case 33235:
        for (int i = 0; i < m_controls.GetSize(); ++i) {
            VTControl* control = m_controls.GetAt(i);
            for (int n = 0; n < control->GetNumCommon(); ++n)
                control->GetCommon(n);
        }
        return true;
    // wParam is a 14-bit NRPN number, seven bits for each part, and the binding stores each part
    // one higher. For 300 the parts are MSB 2 and LSB 44, so the binding must hold 3 and 45.
    case 33239:
        result = findBinding([&](VTCommon& b) {
            return b.m_activeNrpnLsb == (wParam & 0x7F) + 1 &&
                   b.m_activeNrpnMsb == ((wParam >> 7) & 0x7F) + 1;
        });
        return true;
    // The comparison is made in 64 bits, so a wide wParam does not match a layer merely through
    // its low half. 33252 disables the whole layer and 33253 enables it.
    case 33252:
    case 33253:
        for (int i = 0; i < m_controls.GetSize(); ++i)
            if (m_controls.GetAt(i)->m_layer == static_cast<int64_t>(wParam))
                m_controls.GetAt(i)->SetDisable(message == 33252);
        return true;
    // The message picks the field to compare: 33266 m_defaultZ, 33267 m_defaultW, 33268
    // m_defaultY.
    case 33266:
    case 33267:
    case 33268: {
        const int wanted = static_cast<int>(wParam);
        result = findBinding([&](VTCommon& b) {
            return (message == 33266 ? b.m_defaultZ : message == 33267 ? b.m_defaultW
                                                                       : b.m_defaultY) == wanted;
        });
        return true;
    }
    // The value is first turned into an index by the callback's mapping for this binding, and that
    // index is what the control receives. Without a callback the control stays as it is.
    case 33272:
        if (VTCommon* binding = Binding(byW); binding && m_pCallback) {
            bool found = false;
            const int index = m_pCallback->GetMappedValue(binding, value, &found);
            byW->SetVal(index, false, nullptr, 0, true, false, false);
        }
        return true;
    case 33271:
        if (numeric)
            numeric->m_encirclePen = static_cast<BYTE>(value);
        return true;
    // The first three compare two of the default fields, wParam with one and lParam with the
    // other. 33276 compares all three, with lParam split in two: 0x00030002 asks for m_defaultY 2
    // and m_defaultZ 3.
    case 33273:
    case 33274:
    case 33275:
    case 33276: {
        const int w = static_cast<int>(wParam);
        result = findBinding([&](VTCommon& b) {
            switch (message) {
            case 33273:
                return b.m_defaultY == w && b.m_defaultZ == value;
            case 33274:
                return b.m_defaultW == w && b.m_defaultZ == value;
            case 33275:
                return b.m_defaultW == w && b.m_defaultY == value;
            default:
                return b.m_defaultW == w && b.m_defaultY == Low16(lParam) &&
                       b.m_defaultZ == High16(lParam);
            }
        });
        return true;
    }
    case 33279:
    case 33280:
    case 33281:
        // The conditional yields the chosen member itself, not a copy, so the assignment writes
        // into the binding. That needs the three members to have the same type.
        if (VTCommon* binding = Binding(byW))
            (message == 33279 ? binding->m_defaultW
                              : message == 33280 ? binding->m_defaultY : binding->m_defaultZ) = value;
        return true;
    default:
        return false;
    }
}

// Tells the user through the monitor which custom control has no library. The cases for 33109 and
// 33213 call it in place of the library call, so the message ends with the answer 0.
void VTEditDoc::ReportNoLibrary(VTControl* control)
{
    char line[300];
    Monitor("Custom Control Error");
    std::snprintf(line, sizeof line, "  Id=%d Name=%s", control->m_id, control->m_name);
    Monitor(line);
    Monitor("  No interface for control");
}

// The answer is null in four cases: no control, a control of another type, a custom control that
// is not a library host, and a host that has no interface. Callers need only the one null test.
VTCustomInterface* CustomLibraryOf(VTControl* control)
{
    auto* host = control && control->m_type == kTypeCustom
                     ? dynamic_cast<VTCustomLibraryHost*>(control)
                     : nullptr;
    return host ? host->GetCustomInterface() : nullptr;
}

// ---- Patch data, macros, variables, strings and files -------------------------------------------

bool VTEditDoc::ExportTableLine(int table, int mode)
{
    // Each call adds one line to the table's CSV file. The old content is read whole, the line is
    // added in memory, and everything is written back in one go. A missing table, basics object or
    // instrument info ends it before any file is touched.
    std::vector<int>* entries = m_multiTable.GetTable(table);
    if (!m_pBasics || !m_pInfo || !entries)
        return false;
    // The instrument's folder name comes from its data files: it may only name a folder below.
    char instrument[33] = {};
    // The copy takes the whole field, terminated or not, and relies on the zeroed buffer for the
    // end of the text. m_folder must therefore stay shorter than the 33 bytes here.
    std::memcpy(instrument, m_pInfo->m_folder, sizeof m_pInfo->m_folder);
    if (!JoinableName(instrument))
        return false;
    char folder[256] = {};
    m_pBasics->MainGetDataPath(folder, sizeof folder);
    char path[600];
    std::snprintf(path, sizeof path, "%s/%s/Export.ID%d.Table%d.csv", folder, instrument,
                  m_pInfo->m_instrumentId, table);
    Win2PosixPath(path, false);
    std::string text;
    // Having no earlier file is normal: the text then starts empty and the write creates the file.
    // Binary mode keeps the old bytes exactly as they were.
    if (FILE* old = std::fopen(path, "rb")) {
        char chunk[4096];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, old)) > 0)
            text.append(chunk, n);
        std::fclose(old);
    }
    // An id without a control still gets its comma, so the columns of all lines stay aligned.
    // Values 5 and 7 around a missing control give "5,,7,".
    for (int id : *entries) {
        if (VTControl* control = GetControlByID(id)) {
            char value[256] = {};
            // Mode 1 exports the text the control shows; any other mode exports its raw number.
            if (mode == 1)
                control->GetString(value, sizeof value);
            else
                std::snprintf(value, sizeof value, "%d", control->GetRawData());
            text += value;
        }
        text += ',';
    }
    text += '\n';
    return HsWriteFileSafely(path, text.data(), text.size());
}

bool VTEditDoc::DataMessage(int message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    result = 0;
    // The parameters are prepared in every form the cases use: as list and entry numbers, and
    // lParam also as a pointer to integers. Only one reading fits a given message, and values may
    // be dereferenced only where the sender passes a pointer.
    const int list = static_cast<int>(wParam);
    const int key = static_cast<int>(lParam);
    auto* values = reinterpret_cast<int*>(lParam);
    char path[300] = {};
    switch (message) {
    case 32874:
    case 33053:
        InitializeVariablesAndRefresh(0);
        return true;
    case 32917:
    case 33013:
        ClearDirty();
        m_privateDirty = 0;
        return true;
    case 32978:
        if (auto* text = reinterpret_cast<CString*>(lParam))
            result = text->LoadString(static_cast<unsigned>(wParam));
        return true;
    case 33010:
    case 33035:
        result = GetDirty() ? 1 : 0;
        return true;
    case 33012:
        result = reinterpret_cast<LRESULT>(m_pDataFile);
        return true;
    case 33022:
        SetDataFile(reinterpret_cast<DataFile*>(lParam));
        return true;
    // Replaces the pointer alone, whereas 33022 goes through SetDataFile.
    case 33023:
        m_pDataFile = reinterpret_cast<DataFile*>(lParam);
        return true;
    // Switches between the edited patch and its unedited state. 33036 saves the current bytes in
    // m_compare and loads the unedited ones; 33037 brings the saved bytes back. Without a compare
    // buffer or patch bytes nothing happens.
    case 33036:
    case 33037: {
        const size_t length = std::min(m_compare.size(), static_cast<size_t>(DataLength()));
        if (m_compare.empty() || !PatchBytes())
            return true;
        if (message == 33036) {
            // The edited bytes must be saved before they are overwritten. If m_unedited is shorter
            // than the patch, only that much is replaced: with 100 patch bytes and 80 unedited
            // ones, the last 20 keep their current content.
            std::memcpy(m_compare.data(), PatchBytes(), length);
            std::memcpy(PatchBytes(), m_unedited.data(), std::min(length, m_unedited.size()));
        } else {
            std::memcpy(PatchBytes(), m_compare.data(), length);
        }
        // The data file is passed to the MIDI output after either switch, so the instrument can
        // follow what the editor shows, unless transmitting is suppressed.
        if (!m_transmitSuppressed && m_pBasics)
            m_pBasics->MidiIODataFile(GetDocWnd(), 0, m_pDataFile, 1, nullptr);
        return true;
    }
    // The low word of lParam is the string entry and the high word the tag slot, 0 to 7. An
    // invalid slot is refused before anything is written, with a message box if there is a window.
    case 33058: {
        const int entry = High16(static_cast<uint64_t>(lParam));
        if (entry >= 8) {
            if (CWnd* window = GetDocWnd())
                MessageBox(window, "Internal error! The Key must be in the range 0 - 7!", nullptr,
                           1);
            return true;
        }
        char text[256] = {};
        m_multiStringList.GetEntry(list, Low16(static_cast<uint64_t>(lParam)), text, "");
        // Tags take 16 bytes each, and the whole slot must fit: slot 3 needs m_findLen to be at
        // least 64.
        if (m_pDataFile && m_pDataFile->m_pFind &&
            static_cast<DWORD>((entry + 1) * 16) <= m_pDataFile->m_findLen) {
            char* tag = m_pDataFile->m_pFind + entry * 16;
            // Clearing all 16 bytes first removes the rest of a longer old tag and supplies the
            // terminator, since at most 15 characters are copied.
            std::memset(tag, 0, 16);
            std::strncpy(tag, text, 15);
        }
        return true;
    }
    case 33063: {
        CWnd* window = GetDocWnd();
        CWnd* parent = window ? window->GetParent() : nullptr;
        if (!parent || !values)
            return true;
        // The parent fills this array through the pointer in record 129 before SendMessage
        // returns. A zero answer leaves the variables untouched.
        CDWordArray found;
        Message record = {};
        record.m_code = 129;
        SetArg(&record, 0, reinterpret_cast<intptr_t>(&found));
        if (!parent->SendMessage(kRecordMessage, 0, reinterpret_cast<LPARAM>(&record)))
            return true;
        const int first = values[0];
        // The sender gives the first variable and the number of variables it may use, one of which
        // holds the count. With room for 5, at most 4 values are copied; with room for 0, n is -1
        // and the request is refused.
        const int n = std::min(found.GetSize(), values[1] - 1);
        // The last variable written is first + n, so that index itself has to lie below
        // kEdVarEntries. All of this is checked before the first write.
        if (first < 0 || n < 0 || first + n >= kEdVarEntries)
            return true;
        m_extras.m_vars[first] = n;
        for (int i = 0; i < n; ++i)
            m_extras.m_vars[first + 1 + i] = static_cast<int>(found[i]);
        result = 1;
        return true;
    }
    case 33077:
        ExecuteMacro(m_wndo.m_optionValue[2]);
        return true;
    case 33078:
        ExecuteMacro(m_wndo.m_optionValue[3]);
        return true;
    // Five integers are spread over a block of seven, with zeros in places 2 and 5: 1, 2, 3, 4, 5
    // becomes 1, 2, 0, 3, 4, 0, 5. 33083 passes the sender's own block instead.
    case 33082:
        if (values) {
            int block[7] = {values[0], values[1], 0, values[2], values[3], 0, values[4]};
            MemCpyMacro(block, 1);
        }
        return true;
    case 33083:
        if (values)
            MemCpyMacro(values, static_cast<int>(wParam));
        return true;
    case 33087: {
        CWnd* window = GetDocWnd();
        if (!window)
            return true;
        std::string text;
        // Up to three consecutive entries form the text, with a blank line between them. The first
        // empty entry ends it, so a later entry is not reached past a gap.
        for (int i = 0; i < 3; ++i) {
            char part[512] = {};
            m_multiStringList.GetEntry(list, key + i, part, "");
            if (!part[0])
                break;
            if (i)
                text += "\n\n";
            text += part;
        }
        if (text.empty())
            text = "Error! No message found!";
        char name[64] = {};
        if (m_pBasics && m_pDataFile)
            m_pBasics->GetInstrumentName(m_pDataFile, name);
        char caption[128];
        // The caption falls back from the instrument's name to its make. strnlen copes with a make
        // that fills all 16 characters without a terminator, and the temporary string lives until
        // snprintf has returned. The model is limited to 26 characters.
        std::snprintf(caption, sizeof caption, "%s %.26s",
                      name[0] ? name : (m_pInfo ? std::string(m_pInfo->m_make, strnlen(m_pInfo->m_make, 16)).c_str() : ""),
                      m_pInfo ? m_pInfo->m_model : "");
        // The outcome is stored before the follow-up macro runs, so that macro can read it through
        // 33258. Only the box's answer 4 counts as 1.
        m_dialogResult = MessageBox(window, text.c_str(), caption, 2) == 4 ? 1 : 0;
        // The macro named through 33259 applies to one dialog: it runs once and is then forgotten.
        if (m_afterDialogMacro) {
            ExecuteMacro(m_afterDialogMacro);
            m_afterDialogMacro = 0;
        }
        result = m_dialogResult;
        return true;
    }
    case 33090: {
        // The instrument's own message box: title, three lines and up to four buttons.
        CWnd* window = GetDocWnd();
        MessageBoxExt box(window);
        // The order must match the string list: entry key is the title, the next three are the
        // lines and the last four the button captions. Empty entries stay as empty fields.
        CString* fields[8] = {&box.m_title,       &box.m_lines[0],    &box.m_lines[1],
                              &box.m_lines[2],    &box.m_captions[0], &box.m_captions[1],
                              &box.m_captions[2], &box.m_captions[3]};
        for (int i = 0; i < 8; ++i) {
            char part[257] = {};
            m_multiStringList.GetEntry(list, key + i, part, "");
            part[256] = 0;
            *fields[i] = part;
        }
        // The box is a local, so it has to be registered only while it is open. RemoveDlg must
        // follow DoModal before the function goes on, or a pointer to a dead object would remain.
        if (m_pBasics)
            m_pBasics->AddDlg(&box);
        m_dialogResult = static_cast<int>(box.DoModal());
        if (m_pBasics)
            m_pBasics->RemoveDlg(&box);
        if (m_afterDialogMacro) {
            ExecuteMacro(m_afterDialogMacro);
            m_afterDialogMacro = 0;
        }
        result = m_dialogResult;
        return true;
    }
    // The size comes from the instrument INI, from the "StringList n" or "Table n" section, not
    // from what is loaded in memory. It is 0 if there is no INI path or no Size key. 33251 uses
    // this answer as its loop limit.
    case 33091:
    case 33092: {
        char section[32];
        std::snprintf(section, sizeof section, message == 33091 ? "StringList %d" : "Table %d",
                      list);
        result = BuildIniFile(path, true) ? GetPrivateProfileInt(section, "Size", 0, path) : 0;
        return true;
    }
    case 33097:
        result = m_multiTable.GetTableIndex(list, key);
        return true;
    case 33098:
        result = m_multiTable.isInTable(list, key) ? 1 : 0;
        return true;
    case 33112: {
        const DFXtra* extra = GetXtra(m_pDataFile);
        result = extra ? extra->m_collectionFlag : 0;
        return true;
    }
    case 33114:
        result = m_closeBlockedA;
        return true;
    case 33115:
        m_colours[lParam ? 1 : 0] = static_cast<DWORD>(wParam);
        result = reinterpret_cast<LRESULT>(&m_hostParameters);
        return true;
    // Builds data folder, sub-folder and entry into one path and answers whether that file exists.
    // Both parts are checked before joining, and a refused name gives the same 0 as a missing
    // file.
    case 33121: {
        char entry[256];
        if (!m_pBasics || !EntryPath(list, key, entry))
            return true;
        const char* sub = m_subFolder.c_str();
        if (!JoinableName(sub))
            return true;
        char folder[256] = {};
        m_pBasics->MainGetDataPath(folder, sizeof folder);
        std::string full = folder;
        // A separator is added only when the part does not already begin with one. An empty
        // sub-folder adds nothing, so no double separator arises.
        if (sub[0]) {
            if (sub[0] != '\\' && sub[0] != '/')
                full += '/';
            full += sub;
        }
        if (entry[0] != '\\' && entry[0] != '/')
            full += '/';
        full += entry;
        // The path conversion works in place, so it needs a writable buffer with its own
        // terminator.
        std::vector<char> posix(full.begin(), full.end());
        posix.push_back(0);
        Win2PosixPath(posix.data(), false);
        // The fileExists hook is asked when it is set; otherwise the file system is checked
        // directly.
        result = (fileExists ? fileExists(posix.data()) : PosixFileExists(posix.data())) ? 1 : 0;
        return true;
    }
    case 33124: {
        char entry[256] = {};
        m_multiStringList.GetEntry(list, key, entry, "");
        // The folder is joined to the data folder later: it may not leave it.
        if (!JoinableName(entry)) {
            Monitor("Refused a file name that leaves the data folder");
            return true;
        }
        std::snprintf(m_subFolder, EdPathText::kSize, "%s", entry);
        return true;
    }
    case 33119:
    case 33132: {
        // The window sends or holds the file named by the entry; a name that would leave the
        // folder it is joined to never reaches it.
        if (!wParam && !lParam)
            return false;
        char entry[256] = {};
        m_multiStringList.GetEntry(list, key, entry, "");
        // False is the good outcome here: the names are acceptable and the message is left for the
        // window to handle. True stops it at this point. The sub-folder is checked again because
        // it takes part in the same path.
        if (JoinableName(entry) && JoinableName(m_subFolder.c_str()))
            return false;
        Monitor("Refused a file name that leaves the data folder");
        return true;
    }
    case 33125:
        ExecuteMacro(m_wndo.m_loadSyncMacro);
        result = m_wndo.m_loadSyncMacro;
        return true;
    case 33133:
        m_syxHolder.Transmit(m_pBasics, m_pInfo ? m_pInfo->m_portOut : 0, HeldIndex(wParam));
        return true;
    case 33134:
        result = m_syxHolder.Count();
        return true;
    case 33135:
        result = static_cast<LRESULT>(m_syxHolder.GetBytes());
        return true;
    // Element and index come from macros: outside the held messages they read nothing.
    case 33136:
        result = static_cast<LRESULT>(m_syxHolder.GetElementBytes(HeldIndex(wParam)));
        return true;
    case 33137:
        result = m_syxHolder.GetElementData(HeldIndex(wParam), static_cast<int64_t>(lParam));
        return true;
    case 33138:
        m_syxHolder.Clear();
        return true;
    // A patch counts as defined unless its extra block says otherwise, so one without that block
    // answers 1.
    case 33154: {
        const DFXtra* extra = GetXtra(m_pDataFile);
        result = extra && extra->m_notDefined ? 0 : 1;
        return true;
    }
    case 33079:
        DiskLoad(reinterpret_cast<const char*>(lParam));
        return true;
    case 33149:
        InitPatch(1);
        return true;
    case 33159:
        SetFileSize(static_cast<int>(wParam));
        return true;
    case 33160:
        if (lParam)
            m_onCommandMacros.Add(reinterpret_cast<const int*>(lParam));
        return true;
    case 33161:
        result = ExecuteMacro(static_cast<int>(wParam));
        return true;
    case 33164:
        result = m_activationReason;
        return true;
    case 33167:
        // wParam is unsigned, so this single test also rejects an index that was negative when
        // sent. The answer 1 confirms that the variable was written.
        if (wParam < static_cast<WPARAM>(kEdVarEntries)) {
            m_extras.m_vars[wParam] = static_cast<int>(lParam);
            result = 1;
        }
        return true;
    case 33176:
        if (auto* buffer = reinterpret_cast<char*>(lParam))
            m_multiStringList.GetEntry(Low16(wParam), High16(wParam), buffer, "");
        return true;
    case 33184:
        m_quietSend = wParam != 0;
        return true;
    case 33186:
        result = m_closeBlockedB;
        return true;
    case 33187:
        m_closeBlockedB = wParam != 0;
        return true;
    case 33195: {
        // The template is loaded on demand before the control is looked up. The window is told
        // only if this call did the loading and it succeeded.
        if (!TemplateLoaded() && LoadTemplateCounted())
            NewActiveWindow(11);
        VTControl* control = GetControlByID(static_cast<int>(wParam));
        if (!control)
            return true;
        int low = 0, high = 0;
        if (lParam == 1 || lParam == 2)
            control->GetMinMax(low, high);
        // lParam selects the value: 0 the data, 1 the minimum, 2 the maximum. Other selectors
        // answer 0, as a missing control does.
        result = lParam == 0 ? control->GetData() : lParam == 1 ? low : lParam == 2 ? high : 0;
        return true;
    }
    case 33196:
        if (m_pCallback && lParam)
            result = m_pCallback->SendDataPort(reinterpret_cast<unsigned char*>(lParam),
                                               static_cast<int>(wParam));
        return true;
    case 33203:
        if (values && m_pCallback)
            result = m_pCallback->ExecuteMacro(values[0], values[1], values[2], values[3],
                                               values[4]);
        return true;
    case 33206:
        // Stored one higher than sent, so mode 0 is still recorded as a non-zero value. 33215 does
        // the same with m_windowOption.
        m_storeModeSet = static_cast<int>(wParam) + 1;
        return true;
    case 33212:
        // Zero is the command to empty the list, so it can never be added as a value.
        if (wParam)
            m_windowValues.Add(static_cast<DWORD>(wParam));
        else
            m_windowValues.RemoveAll();
        return true;
    case 33215:
        m_windowOption = static_cast<int>(wParam) + 1;
        return true;
    case 33221:
        CreateBackup();
        return true;
    case 33222:
        SetUndoLabel(reinterpret_cast<const char*>(lParam));
        return true;
    case 33238:
        ExportTableLine(list, key);
        return true;
    case 33243:
        MidiSend();
        return true;
    case 33244:
        // The text in lParam names who asks; it is not shown.
        if (m_pWindow)
            m_pWindow->MakeActiveDataFile();
        return true;
    case 33246:
        m_multiTable.Init(list);
        return true;
    case 33247:
    case 33248:
        // 33247 empties the table and answers its address. 33248 appends a value and answers its
        // index, so the first append after clearing gives 0.
        if (std::vector<int>* table = m_multiTable.GetTable(list)) {
            if (message == 33247) {
                table->clear();
                result = reinterpret_cast<LRESULT>(table);
            } else {
                table->push_back(key);
                result = static_cast<LRESULT>(table->size() - 1);
            }
        }
        return true;
    case 33249:
        CtlToTag(list, key);
        return true;
    case 33251: {
        char name[64] = {};
        if (!m_pBasics || !m_pDataFile)
            return true;
        m_pBasics->GetInstrumentName(m_pDataFile, name);
        // The document sends itself 33091 to learn how many entries the list has in the INI. The
        // first entry equal to the instrument's name, including case, gives the answer; without a
        // match it stays 0.
        const int size = static_cast<int>(SendMessage(33091, wParam, 0));
        for (int i = 0; i < size; ++i) {
            char entry[256] = {};
            m_multiStringList.GetEntry(list, i, entry, "");
            if (std::strcmp(entry, name) == 0) {
                result = i;
                break;
            }
        }
        return true;
    }
    case 33258:
        result = m_dialogResult;
        return true;
    case 33259:
        m_afterDialogMacro = static_cast<int>(wParam);
        return true;
    case 33260: {
        // The total is built from the document object itself, what each control reports, and the
        // sum of m_counters.
        LRESULT total = sizeof(VTEditDoc);
        for (int i = 0; i < m_controls.GetSize(); ++i)
            total += m_controls.GetAt(i)->GetMemSize();
        for (int counter : m_counters)
            total += counter;
        result = total;
        return true;
    }
    case 33261:
        result = reinterpret_cast<LRESULT>(this);
        return true;
    case 33270: {
        char entry[256] = {};
        m_multiStringList.GetEntry(list, key, entry, "");
        Monitor(entry);
        return true;
    }
    case 33278: {
        // Five integers are read: list, first key, count, first number and an optional suffix. The
        // count is limited before the loop, as each step writes to the INI.
        if (!values || !BuildIniFile(path, true) || values[2] < 0 || values[2] > kMultiMaxNumber)
            return true;
        char section[32];
        std::snprintf(section, sizeof section, "StringList %d", values[0]);
        for (int i = 0; i < values[2]; ++i) {
            char name[16], text[32];
            std::snprintf(name, sizeof name, "%d", values[1] + i);
            // With the integers 7, 10, 2, 100, 3, section "StringList 7" gets 10=^100:3 and
            // 11=^101:3. A suffix of 0 leaves out the colon part and gives ^100 and ^101.
            if (values[4])
                std::snprintf(text, sizeof text, "^%d:%d", values[3] + i, values[4]);
            else
                std::snprintf(text, sizeof text, "^%d", values[3] + i);
            WritePrivateProfileString(section, name, text, path);
        }
        return true;
    }
    default:
        return false;
    }
}

