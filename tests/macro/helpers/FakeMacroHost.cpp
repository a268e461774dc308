// FakeMacroHost: records and scripted answers for macro runs.
#include "FakeMacroHost.h"

#include <algorithm>
#include <cstring>

#include "hostshim/CString.h"

namespace tvtest {

namespace {

// A message with this number carries in its LPARAM a pointer to a record, which Answer copies.
constexpr UINT kMsgRecord = 0x8000;
// Posted with a CString allocated by new, which PostTo takes over and deletes.
constexpr UINT kMsgStatusText = 32967;
// This message and the next are posted with an int array allocated by new[], of which PostTo reads
// five entries.
constexpr UINT kMsgEditorMacro = 33205;
constexpr UINT kMsgSetMacro = 33180;
// Answer copies this many bytes without a further check, so the record behind the LPARAM must be
// at least this long.
constexpr size_t kRecordSize = 72;

// Valid only for pointers that came from a FakeSynth, such as the one MacroRig::Run passes in. The
// const is cast away so that readers and SetSynthField can share this helper.
FakeSynth* Fake(const Synth* synth)
{
    return reinterpret_cast<FakeSynth*>(const_cast<Synth*>(synth));
}

// Joins both names into one map key, for example "A/B". Tests have to fill the preference maps
// with keys of the same form.
std::string PrefKey(const char* section, const char* key)
{
    return std::string(section) + "/" + key;
}

}  // namespace

// Returns copies in the order of the calls, sent and posted messages together, since both kinds
// are kept in one list.
std::vector<MessageCall> FakeMacroHost::Calls(UINT message) const
{
    std::vector<MessageCall> calls;
    for (const MessageCall& call : m_messages)
        if (call.m_message == message)
            calls.push_back(call);
    return calls;
}

// Clears only the records named here. Scripted answers and replies stay, and so do other records
// such as m_acks, m_waits, m_statusTexts and m_postedBlocks.
void FakeMacroHost::ClearRecords()
{
    m_sent.clear();
    m_receives.clear();
    m_messages.clear();
    m_portCalls.clear();
    m_listenModes.clear();
    m_transmitDelays.clear();
}

int FakeMacroHost::GetSynthField(const Synth* synth, SynthField field)
{
    return synth != nullptr ? (*Fake(synth))[field] : 0;
}

void FakeMacroHost::SetSynthField(Synth* synth, SynthField field, int value)
{
    if (synth != nullptr)
        (*Fake(synth))[field] = value;
}

std::string FakeMacroHost::GetSynthText(const Synth* synth, SynthText which)
{
    if (synth == nullptr)
        return {};
    // Any value other than Make gives the model.
    return which == SynthText::Make ? Fake(synth)->m_make : Fake(synth)->m_model;
}

int FakeMacroHost::GetByte(const Synth*, const BYTE* data, int length, int n)
{
    // A position outside the data reads as 0.
    return n >= 0 && n < length ? data[n] : 0;
}

void FakeMacroHost::SetByte(const Synth*, BYTE* data, int length, int n, int value)
{
    // A position outside the data is ignored, and a value is cut to its low eight bits.
    if (n >= 0 && n < length)
        data[n] = static_cast<BYTE>(value);
}

// Every type is the 7-bit sum of the range here; the real checksums live in the core.
int FakeMacroHost::Checksum(BYTE* buffer, int length, int, int type, int start, int count,
                            int store)
{
    // The end is tested as start > length - count, so that start + count cannot overflow. With
    // length 10 and count 4, start 6 passes and 7 is refused. A refused call returns 0 and leaves
    // the buffer unchanged.
    if (type < 0 || type > kMacroLastChecksumType || start < 0 || count < 0 ||
        start > length - count || store < 0 || store >= length)
        return 0;
    int sum = 0;
    for (int i = start; i < start + count; ++i)
        sum += buffer[i];
    // The sum is complete before the store, so `store` may lie inside the range. Bytes 70 and 20
    // add up to 90, which is stored as 10.
    buffer[store] = static_cast<BYTE>(sum & 0x7F);
    return 1;
}

int FakeMacroHost::SendDataPort(const BYTE* bytes, unsigned length, BYTE port)
{
    // Keeps a copy, so the caller may reuse its buffer after the call.
    m_sent.push_back({Bytes(bytes, bytes + length), port});
    return m_sendResult;
}

// The common path of GetDataPort and GetDataSkipPort. Each call uses up one scripted reply, in the
// order queued.
int FakeMacroHost::Receive(BYTE* buffer, unsigned length, unsigned skip, BYTE port)
{
    // Recorded before the reply is looked up, so a request without a reply is seen too. The
    // timeout is the one in force at this moment.
    m_receives.push_back({length, skip, port, GetValue(MacroValue::ReceiveTimeout)});
    if (m_replies.empty())
        return -19;
    Reply reply = std::move(m_replies.front());
    m_replies.pop_front();
    // A reply longer than the request is cut to the buffer. The scripted result is returned as it
    // is, whatever number of bytes was copied.
    const size_t count = std::min<size_t>(reply.m_bytes.size(), length);
    // An empty vector may have a null data pointer, which memcpy must not be given even for a
    // length of 0.
    if (count > 0)
        std::memcpy(buffer, reply.m_bytes.data(), count);
    return reply.m_result;
}

int FakeMacroHost::GetDataPort(BYTE* buffer, unsigned length, BYTE port)
{
    return Receive(buffer, length, 0, port);
}

int FakeMacroHost::GetDataSkipPort(BYTE* buffer, unsigned length, unsigned skip, BYTE port)
{
    return Receive(buffer, length, skip, port);
}

void FakeMacroHost::SetPendingRequest(const BYTE* bytes, unsigned length, BYTE port)
{
    m_pendingRequest.assign(bytes, bytes + length);
    m_pendingPort = port;
}

int FakeMacroHost::MacroRoland(Synth*, BYTE*, unsigned, int address, int size, int value,
                               int receive)
{
    m_rolandCalls.push_back({address, size, value, receive});
    return m_rolandResult;
}

// Passes this host to the free function of the same name. The leading :: is needed, because a
// plain call would find this member instead.
void FakeMacroHost::CreateDelayEvent(int port, unsigned milliseconds)
{
    ::CreateDelayEvent(*this, port, milliseconds);
}

void FakeMacroHost::WaitForAck(int outPort, int inPort, const BYTE* bytes, unsigned length,
                               int value)
{
    // One flat list for each call: the two ports, the value, then the bytes. Ports 4 and 3, value
    // 0 and bytes F0 F7 give {4, 3, 0, 240, 247}.
    std::vector<int> call = {outPort, inPort, value};
    for (unsigned i = 0; i < length; ++i)
        call.push_back(bytes[i]);
    m_acks.push_back(std::move(call));
}

// A null pointer stands for an empty pattern. Accept, End and Cancel replace what was there, while
// Decline collects patterns.
void FakeMacroHost::SetSysExPattern(SysExPattern which, const BYTE* bytes, unsigned length, int)
{
    const Bytes pattern = bytes != nullptr ? Bytes(bytes, bytes + length) : Bytes();
    switch (which) {
    case SysExPattern::Accept: m_accept = pattern; break;
    case SysExPattern::End: m_end = pattern; break;
    case SysExPattern::Cancel:
        m_cancel = pattern;
        // Counts each setting of the pattern, including one that empties it.
        ++m_cancelSets;
        break;
    case SysExPattern::Decline:
        // Null empties the list; otherwise at most two patterns are kept and further ones are
        // dropped.
        if (bytes == nullptr)
            m_declines.clear();
        else if (m_declines.size() < 2)
            m_declines.push_back(pattern);
        break;
    }
}

// Recorded whether or not an answer is scripted; without one the result is 0.
int FakeMacroHost::PortCall(MacroPortCall call, int a, int b)
{
    m_portCalls.push_back({call, a, b});
    auto it = m_portAnswers.find(call);
    return it != m_portAnswers.end() ? it->second : 0;
}

int FakeMacroHost::GetValue(MacroValue value)
{
    auto it = m_values.find(value);
    return it != m_values.end() ? it->second : 0;
}

int FakeMacroHost::Setting(MacroSetting setting, int value)
{
    // A negative value only asks for the setting. Zero or above stores it first, so the call
    // returns the new value.
    if (value >= 0)
        m_settings[setting] = value;
    auto it = m_settings.find(setting);
    return it != m_settings.end() ? it->second : 0;
}

MacroCode FakeMacroHost::EditMacro(int n)
{
    auto it = m_macros.find(n);
    if (it == m_macros.end())
        return {};
    return {it->second.data(), it->second.size()};
}

// Shared by SendTo and SendToObject: takes the record, logs the call, then finds the answer.
LRESULT FakeMacroHost::Answer(MessageCall& call, LPARAM lParam)
{
    if (call.m_message == kMsgRecord && lParam != 0) {
        const BYTE* record = reinterpret_cast<const BYTE*>(lParam);
        // Copied now, because the caller owns the record and may change or free it after the call.
        call.m_record.assign(record, record + kRecordSize);
    }
    // Logged before the handler runs, so that calls made from inside it come later in the list.
    m_messages.push_back(call);
    // A handler, if set, replaces the table of answers completely.
    if (m_onSend)
        return m_onSend(call, lParam);
    // Record messages are answered by the first byte of their record, others by their message
    // number. A record message with LPARAM 0 has no copy and falls back to its number.
    const UINT key = call.m_message == kMsgRecord && !call.m_record.empty() ? call.m_record[0]
                                                                            : call.m_message;
    auto it = m_answers.find(key);
    return it != m_answers.end() ? it->second : 0;
}

LRESULT FakeMacroHost::SendTo(MacroTarget target, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Unlike a post, a send to an absent target is not recorded.
    if (!HasTarget(target))
        return 0;
    MessageCall call{target, message, wParam, lParam, {}};
    return Answer(call, lParam);
}

bool FakeMacroHost::PostTo(MacroTarget target, UINT message, WPARAM wParam, LPARAM lParam,
                           HsPostRelease release)
{
    MessageCall call{target, message, wParam, lParam, {}};
    call.m_posted = true;
    // Recorded even if the post fails. The LPARAM is kept as a plain value, and what it points to
    // may be freed below, so tests must not follow it.
    m_messages.push_back(call);
    bool queued = HasTarget(target);
    // Each post uses up one scripted result, even if the target is absent. A scripted true cannot
    // make such a post succeed.
    if (!m_postResults.empty()) {
        queued = queued && m_postResults.front();
        m_postResults.pop_front();
    }
    if (!queued) {
        // A post that was not queued has no receiver, so the payload is given back through the
        // caller's release function.
        if (release != nullptr)
            release(wParam, lParam);
        return false;
    }
    // The receiver owns what was posted.
    if (message == kMsgStatusText) {
        CString* text = reinterpret_cast<CString*>(lParam);
        m_statusTexts.emplace_back(static_cast<const char*>(*text));
        delete text;
    } else if (message == kMsgEditorMacro || message == kMsgSetMacro) {
        int* block = reinterpret_cast<int*>(lParam);
        m_postedBlocks.push_back({block[0], block[1], block[2], block[3], block[4]});
        delete[] block;
    }
    return true;
}

LRESULT FakeMacroHost::SendToObject(LRESULT object, bool isDocument, UINT message, WPARAM wParam,
                                    LPARAM lParam)
{
    MessageCall call{isDocument ? MacroTarget::Document : MacroTarget::EditWindow, message, wParam,
                     lParam, {}};
    // There is no check for the target here; the object is logged, and the target only tells a
    // document from a window.
    call.m_object = object;
    call.m_toObject = true;
    return Answer(call, lParam);
}

int FakeMacroHost::DocumentType(LRESULT document)
{
    auto it = m_documentTypes.find(document);
    return it != m_documentTypes.end() ? it->second : 0;
}

bool FakeMacroHost::WaitForWaitEvent(unsigned milliseconds)
{
    // Does not wait: the time asked for is recorded and the scripted outcome returned at once.
    m_waits.push_back(milliseconds);
    return m_waitSignals;
}

void FakeMacroHost::OsVersion(int* major, int* minor, int* build)
{
    *major = m_osVersion[0];
    *minor = m_osVersion[1];
    *build = m_osVersion[2];
}

int FakeMacroHost::PreferencesInt(const char* section, const char* key, int defaultValue)
{
    // The default applies only if the key is missing, so a stored 0 is returned as 0.
    auto it = m_prefInts.find(PrefKey(section, key));
    return it != m_prefInts.end() ? it->second : defaultValue;
}

std::string FakeMacroHost::PreferencesString(const char* section, const char* key)
{
    auto it = m_prefTexts.find(PrefKey(section, key));
    return it != m_prefTexts.end() ? it->second : std::string();
}

}  // namespace tvtest

namespace tvtest {

MacroRig::MacroRig() : m_vars(kVVarBlockEntries, 0)
{
    // Two different port numbers, so that a mix-up of input and output shows in the records.
    m_synth[SynthField::PortIn] = 3;
    m_synth[SynthField::PortOut] = 4;
}

// Each run gets a new VTMacro set up from m_regs and m_floatMode, while m_vars and m_data carry
// over from the run before.
int MacroRig::Run(const Asm& code)
{
    // Kept in a member, so that the bytes passed to the macro outlive this call, as m_macro does.
    m_program = code.m_code;
    m_macro = std::make_unique<VTMacro>(m_host);
    m_macro->SetRegisters(m_regs[0], m_regs[1], m_regs[2], m_regs[3]);
    m_macro->SetFloatMode(m_floatMode);
    // Stays default-constructed unless m_withVars is set, which lets a test run a macro without a
    // variable block.
    MacroVars vars;
    if (m_withVars)
        vars = MacroVars{m_vars.data(), m_vars.size()};
    return m_macro->Run(m_withSynth ? m_synth.AsSynth() : nullptr,
                        MacroCode{m_program.data(), m_program.size()}, m_data.data(),
                        unsigned(m_data.size()), 0, 0, m_wantResult, vars, false, m_stepLimit);
}

// The float variables follow the first kVVarCount entries of the same block. memcpy takes the
// stored bits as a float, where a cast of the entry would convert its number.
float MacroRig::VarFloat(int n) const
{
    float value;
    std::memcpy(&value, &m_vars[kVVarCount + size_t(n)], sizeof value);
    return value;
}

}  // namespace tvtest
