// The editor document's messages on the set, the bank, the window and the plug-in host.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "controls/VTCommon.h"
#include "controls/VTControl.h"
#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "editor/EdDocInternal.h"
#include "editor/TVTEdit.h"
#include "editor/VTCallback.h"
#include "editor/VTEditDoc.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Wnd.h"
#include "studio/VTStudioDoc.h"

using namespace eddoc;

namespace {

// MainEnvironment(-1) answers with one of these numbers. HostAutomation sends Audio Unit and AAX
// down its integer route; VST3 takes the float route and differs there only by a monitor line.
constexpr int kEnvVst3 = 5;
constexpr int kEnvAudioUnit = 6;
constexpr int kEnvAax = 7;

// Message parameters are integers, so a float travels as its bit pattern in the low 32 bits. The
// mask drops the upper half of a 64-bit LPARAM, and memcpy reinterprets the bits without
// converting the number: 0x3F800000 comes back as 1.0, not as 1065353216.0.
float FloatOf(LPARAM lParam)
{
    const auto bits = static_cast<uint32_t>(static_cast<uint64_t>(lParam) & 0xFFFFFFFF);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

}  // namespace

// Plug-in identifiers are 16-bit: a wider number names no binding rather than a truncated one.
VTCommon* VTEditDoc::BindingOfHostId(uint64_t id)
{
    // The largest id looked up is 65535; 65536 gives null. Callers must test the answer before
    // use.
    return id <= 0xFFFF ? GetCommonByVstID(static_cast<int>(id)) : nullptr;
}

// ---- Set, bank, window and host ------------------------------------------------------------------

void VTEditDoc::OnStore_KeepSyncState(int mode)
{
    // Only a patch document inside a group has a set to ask. Without one the method ends here,
    // with nothing stored and the dirty state untouched.
    VTDoc* set = inGroup() ? GetParentDoc() : nullptr;
    if (!set)
        return;
    // The set is asked by record 119 which document holds the bank file in argument 2. Its answer
    // comes back as an integer and is cast to a document pointer; zero means there is no holder to
    // store into.
    Message ask = {};
    ask.m_code = 119;
    SetArg(&ask, 2, reinterpret_cast<intptr_t>(m_pBankFile));
    auto* holder = reinterpret_cast<VTDoc*>(set->SendMessage(kRecordMessage, 0,
                                                             reinterpret_cast<LPARAM>(&ask)));
    const Synth* bank = GetSynth(m_pBankFile);
    const DFXtra* extra = GetXtra(m_pDataFile);
    // All checks come before the store, so a refusal leaves both the bank and the dirty state
    // alone. A bank with m_romData set and a patch marked m_notDefined are refused; a patch that
    // has no extra block at all is still stored.
    if (!holder || !bank || bank->m_romData || (extra && extra->m_notDefined))
        return;
    StoreInBank(holder, m_patchNumber, mode);
    ClearDirty();
}

// Hands the patch to a bank document as record 120: position, mode and data file in arguments 0 to
// 2. The record lives on this stack frame, which works because SendMessage returns only after the
// receiver has finished; posting it would leave a dangling pointer.
void VTEditDoc::StoreInBank(VTDoc* bank, int position, int mode)
{
    if (bank == nullptr)
        return;
    Message store = {};
    store.m_code = 120;
    SetArg(&store, 0, position);
    SetArg(&store, 1, mode);
    SetArg(&store, 2, reinterpret_cast<intptr_t>(m_pDataFile));
    // The high bit of GetKeyState means the key is down, and key 1 is the left mouse button. The
    // option is therefore 1 only when the store happens with that button held.
    store.m_option = (GetKeyState(1) & 0x8000) ? 1 : 0;
    bank->SendMessage(kRecordMessage, 0, reinterpret_cast<LPARAM>(&store));
}

// Applies a value coming from the plug-in host and answers 1, or 0 when the id has no binding or
// there is no callback. The same LPARAM is a plain integer for Audio Unit and AAX and the bits of
// a float for the rest, so the environment must be known before the value is read.
LRESULT VTEditDoc::HostAutomation(DWORD id, LPARAM value)
{
    VTCommon* binding = BindingOfHostId(id);
    if (!binding || !m_pCallback)
        return 0;
    VTControl* control = binding->m_pControl;
    // The echo flag stays on for the whole change and is cleared just before the final return. An
    // early return added in between would leave it on.
    m_pCallback->SetHostEcho(true);
    if (control)
        control->OnActivate();
    // Without the basics object the environment counts as 0, which leads to the float route below.
    const int environment = m_pBasics ? m_pBasics->MainEnvironment(-1) : 0;
    if (environment == kEnvAudioUnit || environment == kEnvAax) {
        m_pCallback->SetDataOnly(binding, static_cast<int>(value), true);
        if (control)
            control->TransmitOnChange(binding);
        AddAutomationCmd(0, static_cast<int>(id));
        AddAutomationCmd(10, static_cast<int>(id));
    } else {
        const float level = FloatOf(value);
        if (environment == kEnvVst3 && m_showAutomationInMonitor) {
            char line[400];
            // The host name is printed when it has text, or when there is no control to supply
            // another; otherwise the control's name is used. snprintf cuts an overlong line to the
            // buffer.
            std::snprintf(line, sizeof line, "Recv VST3 Automation: %s value=%.3f",
                          binding->m_hostName[0] || !control ? binding->m_hostName
                                                             : control->m_name,
                          static_cast<double>(level));
            Monitor(line);
        }
        binding->VstSetValue(level);
    }
    // This stands after both routes, so a binding marked transmit-on-release gets its transmit
    // scheduled whichever way its value was set.
    if (binding->isTransmitOnRelease())
        ScheduleTransmit();
    m_pCallback->SetHostEcho(false);
    return 1;
}

// Sets a binding from a normalised float, as the float route of HostAutomation does, but without
// the echo flag and without needing a callback. An unknown id is written to the monitor even when
// automation display is off.
void VTEditDoc::VstSetParameter(unsigned long id, float value)
{
    VTCommon* binding = BindingOfHostId(id);
    char line[400];
    if (!binding) {
        std::snprintf(line, sizeof line, "Read VST Automation Error: VSTID %d - no control found",
                      static_cast<int>(id));
        Monitor(line);
        return;
    }
    VTControl* control = binding->m_pControl;
    if (control)
        control->OnActivate();
    binding->VstSetValue(value);
    if (binding->isTransmitOnRelease())
        ScheduleTransmit();
    if (m_showAutomationInMonitor) {
        // The first name with text wins: the host name, then the control's own name, then a
        // placeholder. The null test on the control comes before its name is read.
        const char* name = binding->m_hostName[0]             ? binding->m_hostName
                           : control && control->m_name[0] ? control->m_name
                                                           : "<no name>";
        std::snprintf(line, sizeof line, "Read VST Automation: %s value=%.3f", name,
                      static_cast<double>(value));
        Monitor(line);
    }
}

// The return value says whether the message number belongs here, while the answer goes into
// result. As result is zeroed first, a case that finds its window, binding or pointer missing can
// simply return true and so answer 0.
bool VTEditDoc::SetAndHostMessage(int message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    result = 0;
    CWnd* window = GetDocWnd();
    // Both pointers may be null: editWindow when there is no window or it is of another class, and
    // mainWindow also when the edit window has no owner. Cases needing only a plain window use
    // window instead.
    auto* editWindow = dynamic_cast<TVTEdit*>(window);
    CWnd* mainWindow = editWindow ? editWindow->m_pOwnerWnd : nullptr;
    const int type = m_pInfo ? m_pInfo->m_instrumentId : -1;
    switch (message) {
    // These numbers are accepted with no action and the answer 0. Moving one to the default would
    // report it as not handled.
    case 32967:
    case 33021:
    case 33052:
    case 33081:
    case 33094:
    case 33175:
    case 33192:
    case 33232:
    case 33233:
    case 33242:
    case 33250:
    case 33255:
    case 33256:
    case 33257:
        return true;
    case 32968:
        m_ownsDataFile = 2;
        return true;
    // Three numbers arrive in two parameters: wParam, then the low and the high word of lParam. An
    // lParam of 0x00020005 passes 5 and then 2.
    case 33084:
        StudioDoc.SelectZDSet(static_cast<int>(wParam), static_cast<int>(lParam & 0xFFFF),
                              static_cast<int>((lParam >> 16) & 0xFFFF));
        return true;
    case 33085: {
        // The studio instrument this patch belongs to names the instrument in a plug-in host.
        const DFXtra* extras = GetXtra(m_pDataFile);
        // One byte longer than the field and zeroed, so the copy is terminated even when the name
        // fills the whole field.
        char name[sizeof extras->m_instrumentName + 1] = {};
        if (extras)
            std::memcpy(name, extras->m_instrumentName, sizeof extras->m_instrumentName);
        // An empty name is passed as null, so a patch without extras and one with a blank
        // instrument name ask the same question.
        result = StudioDoc.PluginGetInstrPos(name[0] ? name : nullptr);
        return true;
    }
    case 33131:
        result = m_pBasics ? m_pBasics->m_statusAnswer.load() : 0;
        return true;
    case 32875:
        // No data-file transfer in progress: its status window is closed.
        result = m_pBasics == nullptr || m_pBasics->m_midiOutStatus == nullptr ? 1 : 0;
        return true;
    // Posted rather than sent, so the command runs after this message has returned.
    case 32987:
        if (window)
            window->PostMessage(202, 35782, 0);
        return true;
    case 33009:
        if (editWindow)
            editWindow->CloseEditWindow();
        return true;
    case 33011:
        result = m_patchNumber;
        return true;
    case 33014:
        // The owner frees the file next: nothing of the document may point into it after.
        if (!inGroup()) {
            m_pDataFile = nullptr;
            ResetDataPtrs();
        }
        return true;
    case 33015:
        result = EditPatchFromBank(static_cast<unsigned long>(wParam),
                                   reinterpret_cast<DataFile*>(lParam));
        return true;
    case 33073:
        result = BankStore(static_cast<unsigned long>(wParam), static_cast<unsigned long>(lParam));
        return true;
    // Both messages record the patch number, and also copy it to variable 48, which 33197 later
    // reads. Only 33016 can change the bank file, and a null lParam there keeps the old one.
    case 33016:
    case 33163:
        m_patchNumber = static_cast<int>(wParam);
        m_extras.m_vars[48] = m_patchNumber;
        if (message == 33016) {
            if (lParam)
                m_pBankFile = reinterpret_cast<DataFile*>(lParam);
            if (window)
                NewActiveWindow(3);
        }
        return true;
    case 33025: {
        // Only the plug-in builds shift identifiers; assigning them from an automation list
        // (shift 0) is the VST build's.
        if (!m_pBasics || m_pBasics->MainEnvironment(-1) == 0 || (wParam == 0 && lParam))
            return true;
        if (wParam)
            OffsetVstId(static_cast<int>(wParam));
        if (m_wndo.m_highVstId) {
            result = m_wndo.m_highVstId;
            return true;
        }
        // A binding id of 0xFFFF counts as unassigned, and one assigned id is enough to stop the
        // search. If there is none, the shift itself is the answer: with no ids and a wParam of
        // 100, the result is 100.
        bool anyId = false;
        for (int i = 0; i < m_controls.GetSize() && !anyId; ++i) {
            VTCommon* binding = Binding(m_controls.GetAt(i));
            anyId = binding && binding->m_vstId != 0xFFFF;
        }
        result = anyId ? 0 : static_cast<LRESULT>(wParam);
        return true;
    }
    // The size of the buffer is not passed along, so the sender must provide room for 256
    // characters.
    case 33026: {
        VTCommon* binding = BindingOfHostId(wParam);
        auto* buffer = reinterpret_cast<char*>(lParam);
        if (binding && binding->m_pControl && buffer) {
            binding->m_pControl->GetString(buffer, 256);
            result = 1;
        }
        return true;
    }
    case 33027:
    case 33062:
        // The id is cut to 32 bits for 33062 only. Where unsigned long has 64 bits, 0x100000005
        // reaches control 5 through 33062, but through 33027 it is too wide for any binding.
        VstSetParameter(message == 33062 ? static_cast<uint32_t>(wParam)
                                         : static_cast<unsigned long>(wParam),
                        FloatOf(lParam));
        return true;
    case 33028: {
        VTCommon* binding = BindingOfHostId(wParam);
        result = binding && binding->VstGetValue(reinterpret_cast<float*>(lParam)) ? 1 : 0;
        return true;
    }
    case 33029: {
        VTCommon* binding = BindingOfHostId(wParam);
        result = binding && binding->m_pControl &&
                         binding->m_pControl->VstParameterName(wParam,
                                                               reinterpret_cast<char*>(lParam))
                     ? 1
                     : 0;
        return true;
    }
    // The record and the name are both locals. They may be passed by address because the main
    // window is done with them when SendMessage returns.
    case 33032:
        if (mainWindow && m_pBasics && m_pDataFile) {
            char name[64] = {};
            m_pBasics->GetInstrumentName(m_pDataFile, name);
            Message record = {};
            record.m_code = 105;
            SetArg(&record, 0, static_cast<intptr_t>(wParam));
            SetArg(&record, 2, reinterpret_cast<intptr_t>(name));
            mainWindow->SendMessage(kRecordMessage, 0, reinterpret_cast<LPARAM>(&record));
        }
        return true;
    case 33033:
        result = 4;
        return true;
    case 33034:
        result = m_pBasics ? m_pBasics->MainEnvironment(-1) : 0;
        return true;
    case 33039:
        result = m_pInfo ? m_pInfo->m_portIn : 0;
        return true;
    case 33040:
        result = m_pInfo ? m_pInfo->m_portOut : 0;
        return true;
    // The id is split over two bytes, so a high byte of 1 and a low byte of 2 read as 258. Message
    // 33046 writes it back in the same form.
    case 33041:
        result = m_pInfo ? m_pInfo->m_deviceIdHigh * 256 + m_pInfo->m_deviceId : 0;
        return true;
    case 33042:
        result = m_pInfo ? m_pInfo->m_auditionChannel : 0;
        return true;
    case 33043:
        result = m_pInfo ? m_pInfo->m_channel : 0;
        return true;
    // The wanted id is held within the instrument's range, then split into two bytes. std::clamp
    // needs its limits in order, so an upper limit below the lower one is raised to it, leaving
    // one possible id. With a range of 0 to 511, 300 is stored as high 1 and low 44.
    case 33046:
        if (m_pInfo) {
            const int low = m_pInfo->m_minDeviceHigh * 256 + m_pInfo->m_minDeviceLow;
            const int high = m_pInfo->m_maxDeviceHigh * 256 + m_pInfo->m_maxDeviceLow;
            const int64_t wanted = static_cast<int64_t>(lParam);
            const int id = static_cast<int>(std::clamp<int64_t>(wanted, low, std::max(low, high)));
            m_pInfo->m_deviceId = static_cast<BYTE>(id & 0xFF);
            m_pInfo->m_deviceIdHigh = static_cast<BYTE>((id >> 8) & 0xFF);
        }
        return true;
    case 33047:
        // Only the low four bits count, so 17 is stored as 1. The channel is kept both in the
        // instrument info and in variable 44, and the two are written together.
        if (m_pInfo) {
            m_pInfo->m_auditionChannel = static_cast<BYTE>(lParam & 0x0F);
            m_extras.m_vars[44] = static_cast<int>(lParam & 0x0F);
        }
        return true;
    case 33055: {
        // Indexed by wParam - 2: option 2 sends 147 and option 26 sends 33585, the last of the 25
        // entries. The range test below has to change along with the table.
        static const UINT kCommands[] = {147,   57643, 33520, 127,   169,   33567, 33568,
                                         33569, 110,   111,   168,   33562, 1011,  33572,
                                         33571, 33584, 117,   118,   119,   120,   122,
                                         123,   124,   125,   33585};
        // 0 and 1 save through the window's file commands, which come with it.
        if (window && wParam >= 2 && wParam <= 26)
            window->SendMessage(202, kCommands[wParam - 2], 0);
        return true;
    }
    // The two differ in timing as well as in number: 33059 sends and waits for the main window,
    // 33075 posts and returns at once. Neither does anything unless this is a single instrument.
    case 33059:
    case 33075:
        if (mainWindow && m_singleInstrument) {
            if (message == 33059)
                mainWindow->SendMessage(33024, wParam, 0);
            else
                mainWindow->PostMessage(33031, wParam, 0);
        }
        return true;
    case 33071:
        m_windowWord2 = static_cast<int>(wParam);
        return true;
    // 33071 stores the word with or without a window, but it is reported only while a window
    // exists.
    case 33072:
        result = window ? m_windowWord2 : 0;
        return true;
    case 33088:
        result = m_pCallback && m_pCallback->GetMidiOutPortIsBusy() ? 1 : 0;
        return true;
    case 33089:
        if (window && inGroup())
            ToSet(33091, wParam, lParam);
        return true;
    case 33108:
        if (m_pCallback)
            m_pCallback->StopTransmit();
        return true;
    case 33111:
        ToSet(32987, 0, 0);
        return true;
    case 33113:
        result = reinterpret_cast<LRESULT>(&m_hostParameters);
        return true;
    // The answer is a pointer whose type depends on lParam: a VTCommon found by plug-in id when it
    // is non-zero, a VTControl found by control id when it is zero. The sender must cast to match.
    case 33116:
        result = lParam ? reinterpret_cast<LRESULT>(GetCommonByVstID(Low16(wParam)))
                        : reinterpret_cast<LRESULT>(GetControlByID(static_cast<int>(wParam)));
        return true;
    case 33118:
    case 33217:
        result = reinterpret_cast<LRESULT>(m_pBankFile);
        return true;
    case 33122:
        if (inGroup())
            result = ToSet(33098, 0, 0);
        return true;
    // An answer of -1 means that the program type is not 5 or that there is no main window, which
    // keeps those cases apart from a real answer of 0.
    case 33123:
        result = m_pBasics && m_pBasics->MainProgramType(-1) == 5 && mainWindow
                     ? mainWindow->SendMessage(33042, 0, 0)
                     : -1;
        return true;
    case 33126:
        result = type;
        return true;
    case 33127:
        ToSet(33101, wParam, lParam);
        return true;
    case 33128:
        result = HostAutomation(static_cast<DWORD>(wParam), lParam);
        return true;
    // The float written here is the binding's data as the callback holds it, converted as a
    // number, whereas 33028 asks the binding itself through VstGetValue.
    case 33129: {
        VTCommon* binding = BindingOfHostId(wParam);
        auto* out = reinterpret_cast<float*>(lParam);
        if (binding && out && m_pCallback) {
            *out = static_cast<float>(m_pCallback->GetData(binding));
            result = 1;
        }
        return true;
    }
    case 33130:
        if (inGroup())
            result = ToSet(33103, wParam, 0);
        return true;
    case 33151:
        if (mainWindow)
            mainWindow->SendMessage(33046, wParam, lParam);
        return true;
    case 33152:
        if (mainWindow)
            mainWindow->SendMessage(33047, wParam, reinterpret_cast<LPARAM>(m_pDataFile));
        return true;
    case 33153:
        if (mainWindow)
            result = mainWindow->SendMessage(33048, wParam, 0);
        return true;
    // The set is asked for a bank file, and a zero answer keeps the current one.
    case 33162:
        if (inGroup())
            if (const LRESULT bank = ToSet(33124, wParam, 0))
                m_pBankFile = reinterpret_cast<DataFile*>(bank);
        return true;
    case 33165:
        result = -1;  // the window's flag word comes with the window
        return true;
    case 33169:
        result = editWindow && inGroup() ? reinterpret_cast<LRESULT>(editWindow->m_pOwnerWnd) : 0;
        return true;
    case 33170:
        result = inGroup() ? 1 : 0;
        return true;
    case 33177:
        m_docWord = static_cast<int>(wParam);
        return true;
    // Packs wParam above the 16-bit instrument type: wParam 2 with type 7 becomes 0x20007. The
    // WORD cast matters for a type of -1, which must become 0xFFFF instead of filling the upper
    // bits too.
    case 33183:
        ToSet(33160, static_cast<WPARAM>(lParam),
              static_cast<LPARAM>((static_cast<uint64_t>(wParam) << 16) |
                                  static_cast<uint64_t>(static_cast<WORD>(type))));
        return true;
    case 33185:
        if (window)
            NewActiveWindow(4);
        return true;
    // The link to the bank is dropped only if both the position and the file match, so a message
    // about another patch or another bank changes nothing.
    case 33191:
        if (m_patchNumber == static_cast<int>(wParam) &&
            m_pBankFile == reinterpret_cast<DataFile*>(lParam)) {
            m_patchNumber = -1;
            m_pBankFile = nullptr;
        }
        return true;
    // The set is told only when the document is in a group and its bank has m_keepsDefinedBits
    // set. The position comes from variable 48, not from m_patchNumber.
    case 33197:
        if (const Synth* bank = GetSynth(m_pBankFile); inGroup() && bank && bank->m_keepsDefinedBits)
            ToSet(33169, bank->m_instrumentId, m_extras.m_vars[48]);
        return true;
    case 33200:
        m_windowWord = static_cast<int>(wParam);
        return true;
    case 33201:
        OnStore_KeepSyncState(1);
        return true;
    case 33202:
        m_keepSyncState = wParam != 0;
        return true;
    case 33208:
        result = m_pCallback && m_pCallback->GetLButtonDown() ? 1 : 0;
        return true;
    case 33220:
        m_pBankFile = reinterpret_cast<DataFile*>(lParam);
        return true;
    // False tells the caller that the number is not one of these, with result still 0.
    default:
        return false;
    }
}
