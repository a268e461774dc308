// VTCommon: construction, comm mode, host values and notices, release-time transmit and the
// learned controller and NRPN assignments.
#include <cstdio>
#include <cstring>

#include "controls/ControlDocuments.h"
#include "controls/VTCommon.h"
#include "controls/VTControl.h"
#include "core/DataFile.h"
#include "core/InstrumentIni.h"
#include "core/Memory.h"
#include "core/VTBasics.h"
#include "hostshim/Wnd.h"
#include "core/SmallServices.h"
#include "editor/VTCallback.h"
#include "editor/VTEditDoc.h"
#include "templates/VTTemplate.h"
#include "hostshim/Profile.h"

namespace {

// Messages to the editor window's owner: the plug-in wrapper's Audio Unit and edit notices.
constexpr UINT kMsgAudioUnitEvent = 32881;
// Both message numbers are a contract with the receiver, which gets a pointer in LPARAM: a
// VTHostEvent for the first, the id and value pair built in NotifyVstBeginEndEdit for this one.
constexpr UINT kMsgVstEdit = 32884;
// Automation commands of the editor document's ring.
constexpr int kAutomationRedraw = 0;
// VstSetValue queues both commands, the redraw first, each with the VST id as its argument.
constexpr int kAutomationHostValue = 10;

// Values of MainEnvironment. The numbers have gaps, so code must compare for equality and not by
// range.
enum Environment { kStandalone = 0, kVst = 2, kVst3 = 5, kAudioUnit = 6, kAax = 7 };

// The function shares its name with the enum above, and in C++ the function hides the enum: a
// plain "Environment" in this file is this call. Without a callback or basics it yields
// kStandalone, for which neither notify method sends anything.
int Environment(VTCallback* callback)
{
    VTBasics* basics = callback ? callback->GetVTBasics() : nullptr;
    return basics ? basics->MainEnvironment(-1) : kStandalone;
}

}  // namespace

VTCommon::VTCommon(VTControl* control, VTCallback* callback)
    : m_pControl(control), m_pCallback(callback)
{
    ClearTextField(m_hostName);
}

// Frees the five buffers this block owns. FreeMem takes the size too, so each length must still be
// the one its buffer was allocated with.
VTCommon::~VTCommon()
{
    for (auto [buffer, length] : {std::pair{m_pActivate, m_activateLength},
                                  std::pair{m_pTransmit, m_transmitLength},
                                  std::pair{m_pRetrieve, m_retrieveLength},
                                  std::pair{m_pStore, m_storeLength},
                                  std::pair{reinterpret_cast<BYTE*>(m_pMap), m_mapLength}}) {
        if (buffer)
            FreeMem(buffer, length);
    }
}

VTControl* VTCommon::GetControl() { return m_pControl; }

// Resolves mode 3 through the callback's V40 setting. Without a callback the raw 3 comes back,
// which isTransmitOnRelease counts as false.
int VTCommon::GetCommMode()
{
    if (m_commMode == 3 && m_pCallback)
        return m_pCallback->GetVar40();
    return m_commMode;
}

// Tests the resolved mode, so a control in mode 3 follows whatever the callback reports at the
// moment.
bool VTCommon::isTransmitOnRelease()
{
    const int mode = GetCommMode();
    return mode == 1 || mode == 2 || mode == 4;
}

// Sends on mouse release according to the resolved mode: the macro with the current value for 1
// and 4, patch bay and then data file for 2. Any other mode goes straight to MidiPlayPort, which
// runs in each case once there is a callback.
void VTCommon::OnLButtonUp()
{
    if (!m_pCallback)
        return;
    const int mode = GetCommMode();
    if (mode == 1 || mode == 4) {
        m_pCallback->MidiMacroTBuf(this, m_pCallback->GetData(this));
    } else if (mode == 2) {
        m_pCallback->MidiPatchBay();
        m_pCallback->MidiSendDataFile();
    }
    m_pCallback->MidiPlayPort();
}

DWORD VTCommon::HostParameterId() const
{
    const Synth* synth = m_pCallback ? m_pCallback->GetInfo() : nullptr;
    // Instrument id 5 with VST id 12 gives 0x0005000C, or 327692. Without synth information the
    // upper half is 0.
    return (synth ? static_cast<DWORD>(synth->m_instrumentId) << 16 : 0) | m_vstId;
}

// ---- Host values ------------------------------------------------------------------------------

int VTCommon::VstFloatToInt(float value)
{
    // GetLow and GetHigh sort the two limits, so a block whose Min Value is above its Max Value
    // still maps 0 to the lower one.
    const int low = GetLow();
    const int high = GetHigh();
    if (value <= 0)
        return low;
    if (value >= 1)
        return high;
    // Splits 0..1 into equal steps, one per value. For 0..127, 0.5 gives 0 + int(128 * 0.5) = 64.
    // The double keeps high - low from overflowing an int.
    return low + static_cast<int>((static_cast<double>(high) - low + 1) * value);
}

// Divides by the span and not by the number of values, so that the top value gives exactly 1: with
// 0..127, 64 gives about 0.504, which VstFloatToInt turns back into 64. A range of one value gives
// 0 and avoids a division by zero. A current value outside the range is not clamped.
bool VTCommon::VstGetValue(float* value)
{
    const int low = GetLow();
    const int high = GetHigh();
    const int current = m_pCallback ? m_pCallback->GetData(this) : 0;
    *value = high == low ? 0.0f
                         : static_cast<float>((static_cast<double>(current) - low) /
                                              (static_cast<double>(high) - low));
    return true;
}

bool VTCommon::VstSetValue(float value)
{
    if (!m_pCallback)
        return false;
    const int v = VstFloatToInt(value);
    if (v == m_pCallback->GetData(this))
        return false;
    m_pCallback->SetDataOnly(this, v, true);
    if (GetCommMode() == 2 && m_pControl)
        m_pControl->m_changed = 0;
    if (m_pControl)
        m_pControl->Transmit(this);
    if (VTEditDoc* document = EditDocument(*m_pCallback)) {
        document->AddAutomationCmd(kAutomationRedraw, m_vstId);
        document->AddAutomationCmd(kAutomationHostValue, m_vstId);
    }
    return true;
}

void VTCommon::NotifyAudioUnitEvent(int kind, float value)
{
    if (m_vstId == 0xFFFF || !m_pCallback || !m_pCallback->GetWnd() ||
        Environment(m_pCallback) != kAudioUnit)
        return;
    // The event is a member, so its address outlives this call, but the next notice overwrites the
    // value.
    m_hostEvent.m_value = value;
    OwnerMessage(*m_pCallback, kMsgAudioUnitEvent, static_cast<WPARAM>(kind),
                        reinterpret_cast<LPARAM>(&m_hostEvent));
}

// Fills one notice per host kind. Type 2 carries the float value for VST3, type 3 the integer
// value for AAX; the plain VST notice has only the id. An id of 0xFFFF sends nothing.
void VTCommon::NotifyVstBeginEndEdit(int type)
{
    if (m_vstId == 0xFFFF || !m_pCallback || !m_pCallback->GetWnd())
        return;
    // The parameter id, then a float or integer value for the types that carry one.
    struct {
        // The notice is a local, so the pointer handed on is good only until this method returns.
        DWORD id;
        union {
            float f;
            int i;
        } value;
    } notice = {};
    const int environment = Environment(m_pCallback);
    if (environment == kVst) {
        // Plain VST gets the bare VST id, whereas VST3 and AAX get the id combined with the
        // instrument.
        notice.id = m_vstId;
    } else if (environment == kVst3) {
        if (type > 2)
            return;
        notice.id = HostParameterId();
        if (type == 2) {
            VstGetValue(&notice.value.f);
            VTEditDoc* document = EditDocument(*m_pCallback);
            VTBasics* basics = m_pCallback->GetVTBasics();
            if (document && document->m_showAutomationInMonitor && basics) {
                char line[96];
                std::snprintf(line, sizeof line,
                              "Sending VST3 Value change notif: ID=%d VstId=%d val=%.3f",
                              static_cast<int>(notice.id >> 16),
                              static_cast<int>(notice.id & 0xFFFF), notice.value.f);
                basics->MonitorMsg(line);
            }
        }
    } else if (environment == kAax) {
        if (type == 2 || type > 3)
            return;
        notice.id = HostParameterId();
        if (type == 3)
            notice.value.i = m_pCallback->GetData(this);
    } else {
        return;
    }
    // In a VST host the plug-in client window takes the begin and end of an edit: it is the
    // main window of the editor's services, while the editor's owner is the set window.
    VTBasics* basics = m_pCallback->GetVTBasics();
    CWnd* client = environment == kVst && basics != nullptr ? basics->GetMDIFrame() : nullptr;
    if (client != nullptr)
        client->SendMessage(kMsgVstEdit, static_cast<WPARAM>(type), reinterpret_cast<LPARAM>(&notice));
    else
        OwnerMessage(*m_pCallback, kMsgVstEdit, static_cast<WPARAM>(type),
                     reinterpret_cast<LPARAM>(&notice));
}

// ---- Learned assignments ----------------------------------------------------------------------

std::string VTCommon::LearnedIniOf(VTCallback* callback)
{
    // The result is the base path even if just the overlay exists, so callers must read it through
    // the overlay-aware INI functions.
    VTTemplate* owner = callback ? callback->GetTemplate() : nullptr;
    char path[1024];
    // Learned bindings are written to the file's overlay.
    if (owner && callback->GetEditDoc() && owner->BuildIniFile(path, false) &&
        (TFileName(path).Exists() || TFileName(InstrumentIniOverlay(path).c_str()).Exists()))
        return path;
    return {};
}

void VTCommon::LoadLearnedAssignments()
{
    // A template loading its controls looked for the file once for all of them.
    VTTemplate* owner = m_pCallback ? m_pCallback->GetTemplate() : nullptr;
    // A non-null pointer to an empty string means the search was made and found no file; only a
    // null pointer leads to a new search.
    const std::string* known = owner ? owner->LearnedIniWhileLoading(m_pCallback) : nullptr;
    const std::string path = known ? *known : LearnedIniOf(m_pCallback);
    if (!path.empty())
        ApplyLearnedAssignments(path.c_str());
}

// The key is the control's id in decimal, the same in all three sections.
void VTCommon::ApplyLearnedAssignments(const char* iniFile)
{
    if (!iniFile || !m_pControl)
        return;
    char key[16];
    std::snprintf(key, sizeof key, "%u", static_cast<unsigned>(m_pControl->m_id));
    struct Entry {
        const char* section;
        BYTE* active;
    };
    for (const Entry& entry : {Entry{"CC Assign", &m_activeController},
                               Entry{"NRPN LSB Assign", &m_activeNrpnLsb},
                               Entry{"NRPN MSB Assign", &m_activeNrpnMsb}}) {
        const int value = InstrumentIniInt(entry.section, key, 0, iniFile);
        // Numbers are held as number + 1, so 0 means no entry and keeps what the record gave. An
        // entry of 8 stands for controller 7.
        if (value != 0)
            *entry.active = static_cast<BYTE>(value);
    }
}
