// The macro interpreter's host over a services object.
#include "midi/VTMacroHost.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/DataFile.h"
#include "core/Settings.h"
#include "core/SmallServices.h"
#include "core/VTBasics.h"
#include "core/VTDoc.h"
#include "core/codec/Checksums.h"
#include "core/codec/StorageFormats.h"
#include "hostshim/App.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Profile.h"
#include "hostshim/Wnd.h"
#include "macro/ByteCode.h"
#include "macro/EntryPoints.h"
#include "macro/HostOps.h"
#include "midi/DataFileTransfer.h"
#include "midi/FamilyTransfers.h"
#include "midi/MidiInPort.h"
#include "midi/OtAMidi.h"
#include "midi/PortMap.h"
#include "midi/PortProfile.h"

namespace {

// Carries out what macro code asks of its surroundings: instrument fields, bytes to and from the
// ports, settings, messages to documents and windows, waits and system facts. Requests name their
// subject with an enumerator, which a switch turns into a field, a port function or a window. Much
// of the state lies in the VTBasics behind m_basics, so it outlasts a single call. The document
// hooks are shared by the whole process and have to be set, through SetMacroDocuments or
// InstallDocumentMacros, before document messages get anywhere. Absent instruments, windows and
// documents give a fixed neutral answer or no action.
MacroDocuments g_documents;

// Indexes 0 to 255 are valid; GetBasicsVar and SetBasicsVar both check against this before they
// touch the array.
constexpr int kBasicsVarCount = 256;

// Without a document or a send hook the answer is 0, which a caller can't tell from a document
// that answered 0.
LRESULT SendToDocument(VTDoc* doc, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (doc == nullptr || g_documents.send == nullptr)
        return 0;
    return g_documents.send(doc, message, wParam, lParam);
}

// Documents and the two status windows give null here, so callers have to look those up by other
// means.
CWnd* TargetWindow(VTBasics& basics, MacroTarget target)
{
    switch (target) {
    case MacroTarget::EditWindow: return basics.m_editWnd;
    case MacroTarget::OwnWindow: return basics.m_ownerWnd;
    case MacroTarget::SetWindow: return basics.m_grpWnd;
    default: return nullptr;
    }
}

// Status windows are looked up apart from the others because posts to them go through
// GetTransferStatusWindows.
VTIOWin* StatusWindow(VTBasics& basics, MacroTarget target)
{
    if (target == MacroTarget::StatusWindow)
        return basics.m_midiInStatus;
    if (target == MacroTarget::TransmitWindow)
        return basics.m_midiOutStatus;
    return nullptr;
}

// Copies a pattern of up to 100 bytes; null bytes clear it.
void CopyPattern(BYTE* to, int* length, const BYTE* bytes, unsigned count)
{
    // A longer pattern is cut: with room for 100, one of 120 bytes keeps its first 100. Clearing
    // sets just the length to 0 and leaves the old bytes in place, so readers must go by the
    // length.
    const unsigned kept = bytes != nullptr ? std::min<unsigned>(count, VTBasics::kPatternSize) : 0;
    if (kept > 0)
        std::memcpy(to, bytes, kept);
    *length = static_cast<int>(kept);
}

int Flag(bool value) { return value ? 1 : 0; }

}  // namespace

// Replaces the whole set, so a hook left null here is off even if an earlier set had it.
void SetMacroDocuments(const MacroDocuments& documents) { g_documents = documents; }

// Fills the send, type and instrumentId hooks with calls on the real document, in place of
// whatever set was there before.
void InstallDocumentMacros()
{
    MacroDocuments documents;
    documents.send = [](VTDoc* doc, UINT message, WPARAM wParam, LPARAM lParam) {
        return doc->SendMessage(static_cast<int>(message), wParam, lParam);
    };
    documents.type = [](VTDoc* doc) { return doc->GetDocType(); };
    documents.instrumentId = &DocInstrumentId;
    SetMacroDocuments(documents);
}

// Finds how many bytes belong to a macro that comes without a length, its end byte included. It
// steps by whole instructions, because an operand byte may happen to equal OP_END. A 3-byte
// instruction followed by OP_END moves at from 0 to 3 and gives 4. The code has to be readable up
// to its end, or else up to kMacroCodeLimit.
size_t MacroCodeExtent(const BYTE* code)
{
    if (code == nullptr)
        return 0;
    size_t at = 0;
    while (at < kMacroCodeLimit) {
        if (code[at] == macro::OP_END)
            return at + 1;
        // The second argument shrinks as at grows, so it is the number of bytes left before the
        // limit.
        const size_t size = macro::InstructionSize(code + at, kMacroCodeLimit - at);
        if (size == 0)
            return at + 1;  // the run meets the bad opcode and ends there
        // size is above 0 here, so at grows on each pass and the loop must end.
        at += size;
    }
    return kMacroCodeLimit;
}

// ---- Instrument record --------------------------------------------------------------------------

int VTMacroHost::GetSynthField(const Synth* synth, SynthField field)
{
    // A macro run without an instrument reads 0, the same as a field that holds 0.
    if (synth == nullptr)
        return 0;
    switch (field) {
    case SynthField::SysExChannel: return synth->m_channel;
    case SynthField::ChannelPos: return static_cast<int>(synth->m_channelPos);
    // Read as signed: SetSynthField stores -1 as the byte 255, and this cast turns it back into
    // -1.
    case SynthField::ChannelFormat: return static_cast<signed char>(synth->m_channelShift);
    case SynthField::MidiChannel: return synth->m_auditionChannel;
    case SynthField::StorageFormat: return synth->m_storageFormat;
    // Two bytes make one number: low 0x34 and high 0x12 give 0x1234. SetSynthField splits the
    // value the same way.
    case SynthField::DeviceId: return synth->m_deviceId | (synth->m_deviceIdHigh << 8);
    case SynthField::ReceiveFlags: return synth->m_receiveFlags;
    case SynthField::CompanyId: return synth->m_manufacturerId;
    case SynthField::PatchSize: return static_cast<int>(synth->m_patchStride);
    case SynthField::DataLength: return static_cast<int>(synth->m_dataLength);
    case SynthField::PortIn: return synth->m_portIn;
    case SynthField::PortOut: return synth->m_portOut;
    case SynthField::InstrumentId: return synth->m_instrumentId;
    case SynthField::ChildId: return synth->m_secondId;
    }
    return 0;
}

// Changes the record itself, and cuts the value to the width of its field: a one-byte field given
// 300 keeps 44, and InstrumentId and ChildId keep the low 16 bits.
void VTMacroHost::SetSynthField(Synth* synth, SynthField field, int value)
{
    if (synth == nullptr)
        return;
    const auto byte = static_cast<BYTE>(value);
    switch (field) {
    case SynthField::SysExChannel: synth->m_channel = byte; break;
    case SynthField::ChannelPos: synth->m_channelPos = static_cast<DWORD>(value); break;
    case SynthField::ChannelFormat: synth->m_channelShift = byte; break;
    case SynthField::MidiChannel: synth->m_auditionChannel = byte; break;
    case SynthField::StorageFormat: synth->m_storageFormat = byte; break;
    case SynthField::DeviceId:
        synth->m_deviceId = byte;
        synth->m_deviceIdHigh = static_cast<BYTE>(value >> 8);
        break;
    case SynthField::ReceiveFlags: synth->m_receiveFlags = byte; break;
    case SynthField::CompanyId: synth->m_manufacturerId = byte; break;
    case SynthField::PatchSize: synth->m_patchStride = static_cast<DWORD>(value); break;
    case SynthField::DataLength: synth->m_dataLength = static_cast<DWORD>(value); break;
    case SynthField::PortIn: synth->m_portIn = byte; break;
    case SynthField::PortOut: synth->m_portOut = byte; break;
    case SynthField::InstrumentId: synth->m_instrumentId = static_cast<WORD>(value); break;
    case SynthField::ChildId: synth->m_secondId = static_cast<WORD>(value); break;
    }
}

// Copies up to the first null or the width of the field, whichever comes first, since a name that
// fills its field has no terminator. Without an instrument the text is empty.
std::string VTMacroHost::GetSynthText(const Synth* synth, SynthText which)
{
    if (synth == nullptr)
        return {};
    const char* text = which == SynthText::Make ? synth->m_make : synth->m_model;
    const size_t width = which == SynthText::Make ? sizeof synth->m_make : sizeof synth->m_model;
    return std::string(text, strnlen(text, width));
}

int VTMacroHost::GetByte(const Synth* synth, const BYTE* data, int length, int n)
{
    // The :: is needed: without it the name would find this method, which would call itself
    // without end.
    return ::GetByte(synth, data, length, n);
}

void VTMacroHost::SetByte(const Synth* synth, BYTE* data, int length, int n, int value)
{
    ::SetByte(synth, data, length, n, value);
}

int VTMacroHost::Checksum(BYTE* buffer, int length, int first, int type, int start, int count,
                          int store)
{
    return CSum(buffer, length, first, type, start, count, store);
}

// ---- Transport ----------------------------------------------------------------------------------

int VTMacroHost::SendDataPort(const BYTE* bytes, unsigned length, BYTE port)
{
    // The cast is there because the services call takes a non-const pointer.
    return m_basics.SendDataPort(const_cast<BYTE*>(bytes), length, port);
}

int VTMacroHost::GetDataPort(BYTE* buffer, unsigned length, BYTE port)
{
    return m_basics.GetDataPort(buffer, length, port);
}

int VTMacroHost::GetDataSkipPort(BYTE* buffer, unsigned length, unsigned skip, BYTE port)
{
    return m_basics.GetDataSkipPort(buffer, length, skip, port);
}

void VTMacroHost::SetPendingRequest(const BYTE* bytes, unsigned length, BYTE port)
{
    m_basics.SetDeferredRequest(bytes, length, port);
}

// Answers -1 without an instrument and -13 when size doesn't fit the buffer, both before the
// transfer starts; otherwise the transfer's own result. With a length of 10, a size of 16 gives
// -13 and a size of 10 goes through.
int VTMacroHost::MacroRoland(Synth* synth, BYTE* buffer, unsigned length, int address, int size,
                             int value, int receive)
{
    if (synth == nullptr)
        return -1;
    // The transfer writes and reads size bytes at the cursor.
    if (size < 0 || static_cast<unsigned>(size) > length)
        return -13;
    return ::MacroRoland(m_basics, synth, buffer, address, size, value, receive);
}

void VTMacroHost::SerialMidiInAll(int mode) { m_basics.SerialMidiInAll(mode); }
void VTMacroHost::SerialTransmitDelay(int delay) { m_basics.SerialTransmitDelay(delay); }
void VTMacroHost::CreateDelayEvent(int port, unsigned milliseconds)
{
    m_basics.CreateDelayEvent(port, milliseconds);
}

// Given F0 7E F7 with length 3 the call goes to the port; with length 2 the F7 lies outside the
// bytes given, and the request is dropped with no sign to the macro.
void VTMacroHost::WaitForAck(int outPort, int inPort, const BYTE* bytes, unsigned length,
                             int value)
{
    // The port reads its pattern up to the first F7; one without it inside the bytes given
    // would be read past them.
    if (bytes == nullptr || std::memchr(bytes, 0xF7, length) == nullptr)
        return;
    MidiOutWaitForAck(outPort, inPort, bytes, value);
}

// Accept and End replace their pattern at each call, Decline collects up to two, and Cancel goes
// to an input port instead of the services object. Null bytes clear what which names. port matters
// to Cancel alone.
void VTMacroHost::SetSysExPattern(SysExPattern which, const BYTE* bytes, unsigned length,
                                  int port)
{
    VTBasics::SysExPatterns& b = m_basics.Patterns();
    switch (which) {
    case SysExPattern::Accept: CopyPattern(b.m_headerPattern, &b.m_headerLength, bytes, length); break;
    case SysExPattern::End: CopyPattern(b.m_endPattern, &b.m_endLength, bytes, length); break;
    case SysExPattern::Decline:
        if (bytes == nullptr) {
            // Null drops both declined patterns together; there is no way to drop just one.
            b.m_ignoreCount = 0;
            b.m_ignoreLengths[0] = b.m_ignoreLengths[1] = 0;
        } else if (b.m_ignoreCount < 2) {
            // The count doubles as the next free slot: the first pattern goes to slot 0, the
            // second to slot 1, and a third is ignored until a null call sets the count back to 0.
            CopyPattern(b.m_ignorePatterns[b.m_ignoreCount], &b.m_ignoreLengths[b.m_ignoreCount],
                        bytes, length);
            ++b.m_ignoreCount;
        }
        break;
    case SysExPattern::Cancel:
        // The pattern is set on the instrument's input port, or on port 0 without an instrument,
        // while the port argument picks the output that goes with it. If that input port doesn't
        // exist, nothing happens.
        if (MidiInPort* in = GetMidiInPort(m_synth != nullptr ? m_synth->m_portIn : 0)) {
            if (bytes == nullptr)
                in->SetSysXCancel(nullptr, 0, nullptr);
            else
                in->SetSysXCancel(bytes, static_cast<int>(length), GetMidiOutPort(port));
        }
        break;
    }
}

// The meaning of a and b depends on the case, and some cases ignore one or both. Cases that have
// nothing to report return 0, so a 0 from them says nothing about whether the port was there.
int VTMacroHost::PortCall(MacroPortCall call, int a, int b)
{
    switch (call) {
    case MacroPortCall::OutDelay: MidiOutDelay(a, b); return 0;
    case MacroPortCall::ClearWaitForAck: MidiOutClrWaitForAck(a); return 0;
    case MacroPortCall::SetMaxSysExSpeed: MidiOutSetMaxSysExSpeed(a, b); return 0;
    case MacroPortCall::SetUSBPortSpeed: MidiOutSetUSBPortSpeed(a, b); return 0;
    case MacroPortCall::InOpenAll: return MidiPortInOpenAll(a);
    case MacroPortCall::OutOpenAll: return MidiPortOutOpenAll(a);
    case MacroPortCall::OutForceExit: SetMidiOutForceExit(a != 0); return 0;
    case MacroPortCall::InOpenFromMap: return MidiPortInOpenPortsFromMap(a, b != 0);
    case MacroPortCall::OutOpenFromMap: return MidiPortOutOpenPortsFromMap(a, b != 0);
    // A fixed answer; no state is consulted.
    case MacroPortCall::ShowPortErrors: return 1;
    case MacroPortCall::InPortsDialog: return m_basics.MidiInPorts(m_basics.m_ownerWnd);
    case MacroPortCall::OutPortsDialog: return m_basics.MidiOutPorts(m_basics.m_ownerWnd);
    case MacroPortCall::InCloseAll: return m_basics.MidiPortInClosePorts();
    case MacroPortCall::OutCloseAll: return m_basics.MidiPortOutClosePorts();
    case MacroPortCall::InOpenPorts:
        // The INI path is asked for at each call. The second argument is fixed at true and b
        // decides just the last one; a isn't used.
        return ::MidiPortInOpenPorts(m_basics.GetVTIni(nullptr), true, b != 0);
    case MacroPortCall::OutOpenPorts:
        return ::MidiPortOutOpenPorts(m_basics.GetVTIni(nullptr), true, b != 0);
    case MacroPortCall::InCount: return m_basics.MidiInPortsCount();
    case MacroPortCall::OutCount: return m_basics.MidiOutPortsCount();
    case MacroPortCall::OutExists: return Flag(GetMidiOutPort(a) != nullptr);
    case MacroPortCall::OutGetWriteToQueue: {
        MidiOutPort* port = GetMidiOutPort(a);
        // A missing port reads as 0, just like a port whose queue is off; OutExists tells them
        // apart.
        return Flag(port != nullptr && port->GetWriteToQueue());
    }
    // Switches the queue on whatever b holds; no case here switches it off.
    case MacroPortCall::OutSetWriteToQueue:
        if (MidiOutPort* port = GetMidiOutPort(a))
            port->SetWriteToQueue(true);
        return 0;
    case MacroPortCall::OutOutputQueue:
        if (MidiOutPort* port = GetMidiOutPort(a))
            port->OutputQueue();
        return 0;
    // Only the single-instrument editor lets a module close the other ports.
    case MacroPortCall::InCloseExcept:
        if (VTBasics::ProgramType == VTBasics::kSingleInstrumentProgram)
            CloseMidiInPortsExcept(a);
        // 0 comes back whether or not the other ports were closed, so the macro can't tell from
        // the result.
        return 0;
    case MacroPortCall::OutCloseExcept:
        if (VTBasics::ProgramType == VTBasics::kSingleInstrumentProgram)
            CloseMidiOutPortsExcept(a);
        return 0;
    case MacroPortCall::InPortMap: SetMidiInPortMap(); return 0;
    case MacroPortCall::OutPortMap: SetMidiOutPortMap(); return 0;
    }
    return 0;
}

// ---- Services object ----------------------------------------------------------------------------

int VTMacroHost::GetValue(MacroValue value)
{
    VTBasics& b = m_basics;
    // Values passed through Flag come back as exactly 0 or 1; the times, counts, RetryOnTimeout
    // and VerifyReceiving keep their full number.
    switch (value) {
    case MacroValue::ReceiveTimeout: return static_cast<int>(b.m_receiveTimeout);
    case MacroValue::NoData: return Flag(b.m_noData);
    case MacroValue::ReceiveState: return Flag(b.m_receiveState2);
    case MacroValue::SkipChecksum: return Flag(b.m_skipChecksum);
    case MacroValue::TransfersOnCallingThread: return Flag(b.m_pollingMode);
    case MacroValue::AutoDetecting: return Flag(b.m_autoDetecting);
    case MacroValue::RetryOnTimeout: return b.m_retryRequest;
    case MacroValue::MidiDelay: return static_cast<int>(b.m_transmitDelay);
    case MacroValue::VerifyReceiving: return b.m_verifyReceiving;
    case MacroValue::StopBankLoop: return Flag(b.m_stopSeries);
    case MacroValue::QueueWasOn: return Flag(b.m_queueWasOn);
    case MacroValue::RecvMode: return Flag(b.m_perPatchMode);
    case MacroValue::RecvBankLoop: return Flag(b.m_transferRunning);
    case MacroValue::RecvTotal: return b.m_patchTotal;
    case MacroValue::RecvCurrent: return b.m_currentPatch;
    case MacroValue::RecvFirst: return Flag(b.m_firstPatch);
    case MacroValue::RecvLast: return Flag(b.m_lastPatch);
    case MacroValue::RecvCount: return b.m_patchCounter;
    }
    return 0;
}

// Writes the values a macro may change. They stay in the VTBasics after the macro ends, until
// something sets them again, so a macro that wants a change for itself alone has to put the old
// value back.
void VTMacroHost::SetValue(MacroValue value, int v)
{
    VTBasics& b = m_basics;
    switch (value) {
    // A negative time becomes 0; without the max, -1 would turn into 4294967295 in the DWORD.
    case MacroValue::ReceiveTimeout: b.m_receiveTimeout = static_cast<DWORD>(std::max(v, 0)); break;
    case MacroValue::NoData: b.m_noData = v != 0; break;
    case MacroValue::ReceiveState: b.m_receiveState2 = v != 0; break;
    case MacroValue::SkipChecksum: b.m_skipChecksum = v != 0; break;
    case MacroValue::TransfersOnCallingThread: b.m_pollingMode = v != 0; break;
    case MacroValue::AutoDetecting: b.m_autoDetecting = v != 0; break;
    case MacroValue::RetryOnTimeout: b.m_retryRequest = v; break;
    case MacroValue::MidiDelay: b.m_transmitDelay = static_cast<DWORD>(std::max(v, 0)); break;
    case MacroValue::VerifyReceiving: b.m_verifyReceiving = v; break;
    case MacroValue::StopBankLoop: b.m_stopSeries = v != 0; break;
    case MacroValue::QueueWasOn: b.m_queueWasOn = v != 0; break;
    // The transfer keeps its own progress; macros read it.
    case MacroValue::RecvMode:
    case MacroValue::RecvBankLoop:
    case MacroValue::RecvTotal:
    case MacroValue::RecvCurrent:
    case MacroValue::RecvFirst:
    case MacroValue::RecvLast:
    case MacroValue::RecvCount:
        break;
    }
}

// Passes value on and returns the answer as it comes; how value is taken is up to the method
// called.
int VTMacroHost::Setting(MacroSetting setting, int value)
{
    VTBasics& b = m_basics;
    switch (setting) {
    case MacroSetting::Environment: return b.MainEnvironment(value);
    case MacroSetting::ProgramType: return b.MainProgramType(value);
    case MacroSetting::Delay: return b.MainDelay(value);
    case MacroSetting::SynchronizedEditing: return b.MainUseSynchronizedEditing(value);
    case MacroSetting::UpdatePatch: return b.MainUpdatePatch(value);
    case MacroSetting::ShowTransmitWindow: return b.ShowTransmitWindow(value);
    case MacroSetting::AutoSense: return b.MainAutoSenseOnProgramExecution(value);
    case MacroSetting::ActivateOnMouseOver: return b.MainActivateOnMouseOver(value);
    case MacroSetting::ReceiveManualBulkDumps: return b.MainReceiveManualBulkDumps(value);
    case MacroSetting::PortIn: return b.MainPortIn(value);
    case MacroSetting::PortOut: return b.MainPortOut(value);
    case MacroSetting::MidiChannel: return b.MainMidiChannel(value);
    case MacroSetting::EchoMode: return b.MainEchoMode(value);
    case MacroSetting::IncludeRealTimeEvents: return b.MainIncludeRealTimeEvents(value);
    case MacroSetting::BankRespondToPatchChange: return b.MainBankRespondToPatchChange(value);
    // The one setting here that isn't asked of the VTBasics object.
    case MacroSetting::DeleteKL9OnExit: return deleteKL9onExit(value);
    }
    return 0;
}

int VTMacroHost::GetBasicsVar(int index)
{
    // Before the first write there is no array. Answering 0 then agrees with a new one, which
    // make_unique fills with zeros, so a macro can't see the difference.
    if (index < 0 || index >= kBasicsVarCount || m_basics.m_basicsVars == nullptr)
        return 0;
    return m_basics.m_basicsVars[static_cast<size_t>(index)];
}

void VTMacroHost::SetBasicsVar(int index, int value)
{
    // An index outside the range is dropped silently: 255 is the last that is stored, 256 is
    // ignored.
    if (index < 0 || index >= kBasicsVarCount)
        return;
    // Made at the first value: most services objects never hold one.
    if (m_basics.m_basicsVars == nullptr)
        m_basics.m_basicsVars = std::make_unique<int[]>(kBasicsVarCount);
    m_basics.m_basicsVars[static_cast<size_t>(index)] = value;
}

// An empty result stands for a bad n as well as for a slot without a macro. The slots hold
// pointers without lengths, so the extent is worked out afresh at each call.
MacroCode VTMacroHost::EditMacro(int n)
{
    if (m_basics.m_editMacros == nullptr || n < 0 || n >= kEditMacroCount)
        return {};
    BYTE* code = m_basics.m_editMacros[n];
    if (code == nullptr)
        return {};
    return {code, MacroCodeExtent(code)};
}

HANDLE VTMacroHost::ConversionFile() { return m_basics.m_convFile; }
Event* VTMacroHost::EventListHead() { return m_basics.GetFirstEvent(); }
// The :: picks the free function, which takes the host as its first argument; the bare name would
// find this method.
void VTMacroHost::DisplayMessage(const char* text) { ::DisplayMessage(*this, text); }

// ---- Documents and windows ----------------------------------------------------------------------

bool VTMacroHost::HasTarget(MacroTarget target)
{
    // Asking here first is how a caller tells a missing target from one that answered 0 to SendTo.
    switch (target) {
    case MacroTarget::Document: return m_basics.GetDoc() != nullptr;
    case MacroTarget::SetDocument: return m_basics.GetGrpDoc() != nullptr;
    case MacroTarget::StatusWindow:
    case MacroTarget::TransmitWindow: return StatusWindow(m_basics, target) != nullptr;
    default: return TargetWindow(m_basics, target) != nullptr;
    }
}

LRESULT VTMacroHost::SendTo(MacroTarget target, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (target == MacroTarget::Document)
        return SendToDocument(m_basics.GetDoc(), message, wParam, lParam);
    if (target == MacroTarget::SetDocument)
        return SendToDocument(m_basics.GetGrpDoc(), message, wParam, lParam);
    // TargetWindow gives null for the status windows, so sending to one of them returns 0; PostTo
    // is the way to reach them.
    CWnd* window = TargetWindow(m_basics, target);
    return window != nullptr ? window->SendMessage(message, wParam, lParam) : 0;
}

// release goes with the data that wParam and lParam carry. It is handed to the posting call when a
// way to post is found, and otherwise runs here, so the caller should not touch the data after the
// call, whatever the result.
bool VTMacroHost::PostTo(MacroTarget target, UINT message, WPARAM wParam, LPARAM lParam,
                         HsPostRelease release)
{
    if (VTIOWin* status = StatusWindow(m_basics, target)) {
        // A status window alone isn't enough: without this object nothing is posted, and control
        // goes on to the release below.
        TransferStatusWindows* windows = GetTransferStatusWindows();
        if (windows != nullptr)
            return windows->Post(status, message, wParam, lParam, release);
    } else if (CWnd* window = TargetWindow(m_basics, target)) {
        return PostOwnedMessage(window, message, wParam, lParam, release) != 0;
    }
    // Reached just when no posting call was made, so this method never runs release on data it has
    // already handed on.
    if (release != nullptr)
        release(wParam, lParam);
    return false;
}

// object is a pointer in the form of a number and isDocument tells its kind. The caller has to get
// that right, as the casts check nothing.
LRESULT VTMacroHost::SendToObject(LRESULT object, bool isDocument, UINT message, WPARAM wParam,
                                  LPARAM lParam)
{
    if (object == 0)
        return 0;
    if (isDocument)
        return SendToDocument(reinterpret_cast<VTDoc*>(object), message, wParam, lParam);
    // An answer names a window that may have gone since.
    auto* window = reinterpret_cast<CWnd*>(object);
    // The check comes before the pointer is used for the message; a window it turns down gives 0.
    return CWndListVerify(window) ? window->SendMessage(message, wParam, lParam) : 0;
}

int VTMacroHost::DocumentType(LRESULT document)
{
    if (document == 0 || g_documents.type == nullptr)
        return 0;
    return g_documents.type(reinterpret_cast<VTDoc*>(document));
}

// Returns -1, not 0, when there is no document or no hook.
int VTMacroHost::DocumentInstrumentId()
{
    VTDoc* doc = m_basics.GetDoc();
    if (doc == nullptr || g_documents.instrumentId == nullptr)
        return -1;
    return g_documents.instrumentId(doc);
}

// ---- Waiting ------------------------------------------------------------------------------------

void VTMacroHost::Sleep(unsigned milliseconds) { ::Sleep(milliseconds); }
bool VTMacroHost::HasWaitEvent() { return m_basics.m_waitEvent != nullptr; }
// Reset before the request goes out, or a signal left from earlier would end the next wait at
// once. HasWaitEvent has to be asked first, since the handle is used as it is.
void VTMacroHost::ResetWaitEvent() { ResetEvent(m_basics.m_waitEvent); }

bool VTMacroHost::WaitForWaitEvent(unsigned milliseconds)
{
    // 0 is WAIT_OBJECT_0: the event was signalled in time. A timeout or a failed wait gives false,
    // and with milliseconds at 0 the event is just tested.
    return WaitForSingleObject(m_basics.m_waitEvent, milliseconds) == 0;
}

// ---- System -------------------------------------------------------------------------------------

void VTMacroHost::OsVersion(int* major, int* minor, int* build)
{
    // Zeroed first, so that a failed GetVersionEx reports 0, 0 and 0 and not stray memory.
    OSVERSIONINFO info{};
    // GetVersionEx goes by this size to know which structure it was given, so it must be set
    // before the call.
    info.dwOSVersionInfoSize = sizeof info;
    GetVersionEx(&info);
    *major = static_cast<int>(info.dwMajorVersion);
    *minor = static_cast<int>(info.dwMinorVersion);
    *build = static_cast<int>(info.dwBuildNumber);
}

int VTMacroHost::PreferencesInt(const char* section, const char* key, int defaultValue)
{
    char ini[256];
    // The path is asked for at each read and not kept, so a change of preferences file takes
    // effect with the next call.
    m_basics.MainGetPreferencesIni(ini, sizeof ini);
    return GetPrivateProfileInt(section, key, defaultValue, ini);
}

std::string VTMacroHost::PreferencesString(const char* section, const char* key)
{
    char ini[256];
    m_basics.MainGetPreferencesIni(ini, sizeof ini);
    // Holds 255 characters and the null; a longer value is cut. A missing key gives an empty
    // string, the same as a key with no value.
    char value[256] = {};
    GetPrivateProfileString(section, key, "", value, sizeof value, ini);
    return value;
}

void VTMacroHost::OpenUrl(const char* url)
{
    // An address that MacroUrlAllowed turns down is dropped, and the macro gets no sign of it.
    if (MacroUrlAllowed(url))
        OpenWebAddressTold(nullptr, url, nullptr);
}

// PostQuitMessage just marks the quit for the calling thread's message loop and returns, so the
// macro runs on, and a call from another thread doesn't end the main loop.
void VTMacroHost::RequestQuit() { PostQuitMessage(0); }
