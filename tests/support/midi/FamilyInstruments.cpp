// The instrument families of the instrument emulator.
#include "midi/FamilyInstruments.h"

#include <algorithm>
#include <utility>

namespace tvtest {

namespace {

constexpr uint8_t kSysEx = 0xF0;
constexpr uint8_t kEox = 0xF7;

using Replies = std::vector<FamilyInstrument::Reply>;

// ---- Roland -------------------------------------------------------------------------------------

constexpr int kGroups = 3;  // address and size bytes
constexpr uint8_t kRq1 = 0x11;
constexpr uint8_t kDt1 = 0x12;
// WSD opens a transfer into the instrument and RQD one out of it. DAT carries each data set, ACK
// asks for the next one, and EOD closes the transfer.
constexpr uint8_t kWsd = 0x40;
constexpr uint8_t kRqd = 0x41;
constexpr uint8_t kDat = 0x42;
constexpr uint8_t kAck = 0x43;
constexpr uint8_t kEod = 0x45;
constexpr uint8_t kErr = 0x4E;
constexpr uint8_t kRjc = 0x4F;
// Data bytes in one data set of the handshake.
constexpr size_t kHandshakeSet = 256;
// F0 41 dev model command, address, size, checksum, F7.
constexpr size_t kAddressedLength = 5 + 2 * kGroups + 2;

uint32_t ReadGroups(const uint8_t* bytes)
{
    uint32_t value = 0;
    for (int i = 0; i < kGroups; ++i)
        value = (value << 7) | (bytes[i] & 0x7F);
    return value;
}

// Writes the lowest 21 bits, highest group first, as ReadGroups takes them back; higher bits are
// lost.
void WriteGroups(uint32_t value, Bytes& out)
{
    for (int shift = 7 * (kGroups - 1); shift >= 0; shift -= 7)
        out.push_back(uint8_t((value >> shift) & 0x7F));
}

// ---- Yamaha, Korg, Ensoniq ----------------------------------------------------------------------

// The two's complement of the data's sum, in 7 bits.
uint8_t YamahaSum(const uint8_t* bytes, size_t count)
{
    unsigned sum = 0;
    for (size_t i = 0; i < count; ++i)
        sum += bytes[i];
    // The second mask turns 0x80 into 0 when the sum is a multiple of 128.
    return uint8_t((0x80 - (sum & 0x7F)) & 0x7F);
}

constexpr uint8_t kKorgModel = 0x19;
constexpr uint8_t kKorgModeChange = 0x4E;
constexpr uint8_t kKorgDumpRequest = 0x1C;
constexpr uint8_t kKorgDump = 0x4C;
constexpr uint8_t kKorgDone = 0x23;

constexpr uint8_t kEnsoniqFamily = 0x02;
constexpr uint8_t kEnsoniqCommand = 0x00;
constexpr uint8_t kEnsoniqDumpRequest = 0x0A;
constexpr uint8_t kEnsoniqBank = 0x03;
constexpr uint8_t kEnsoniqDone = 0x04;
// What the program sends ahead of a dump, type and two bytes each.
constexpr uint8_t kEnsoniqReady[2][3] = {{0x0E, 0x26, 0x59}, {0x0F, 0x0D, 0x1D}};

// ---- Casio --------------------------------------------------------------------------------------

constexpr uint8_t kCasioReceive = 0x10;  // the program receives: the instrument sends
constexpr uint8_t kCasioSend = 0x20;     // the program sends: the instrument stores
// Patch numbers in a request start here: 32 is the first patch, 35 the one at index 3.
constexpr uint8_t kCasioFirst = 32;
// The request has no F7 to mark its end, so its length, F0 included, tells when it is complete.
constexpr size_t kCasioRequest = 7;

}  // namespace

// ---- Common -------------------------------------------------------------------------------------

Bytes FamilyInstrument::Memory() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_memory;
}

void FamilyInstrument::SetMemory(Bytes memory)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_memory = std::move(memory);
}

// BankOf gets the memory as an argument and takes no lock, so it serves both this call and the
// Answer methods, which run with the lock held.
Bytes FamilyInstrument::Bank() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return BankOf(m_memory);
}

// The hook shares ownership of the instrument, and holds its lock for the whole of Take. Code
// reached from Take must therefore use m_memory directly: Memory, SetMemory and Bank would lock
// the same mutex a second time.
void Attach(InstrumentEmulator& emulator, std::shared_ptr<FamilyInstrument> instrument)
{
    emulator.SetStreamHook([instrument](const Bytes& bytes) {
        std::lock_guard<std::mutex> hold(instrument->m_lock);
        return instrument->Take(bytes);
    });
}

// Gathers SysEx messages from the stream and hands each whole one to Answer. An unfinished message
// stays in m_message for the next call, so one may arrive in pieces, and several in one call are
// answered in order.
Replies MessageInstrument::Take(const Bytes& bytes)
{
    // A channel message is looked for at the start of the bytes, and not while a SysEx message is
    // open; the whole block then goes to Channel.
    if (m_message.empty() && !bytes.empty() && bytes[0] >= 0x80 && bytes[0] < kSysEx)
        return Channel(bytes);
    Replies replies;
    for (uint8_t b : bytes) {
        if (b >= 0xF8)
            continue;  // real-time bytes change nothing around them
        if (b == kSysEx) {
            // A new F0 drops whatever an unfinished message had gathered.
            m_message.assign(1, b);
        } else if (!m_message.empty()) {
            if (b >= 0x80 && b != kEox) {
                // Another status ends the message before its F7: it is not whole.
                m_message.clear();
                continue;
            }
            m_message.push_back(b);
            if (b == kEox) {
                Replies more = Answer(m_message);
                replies.insert(replies.end(), more.begin(), more.end());
                m_message.clear();
            }
        }
    }
    return replies;
}

// ---- Roland -------------------------------------------------------------------------------------

uint8_t RolandSum(const uint8_t* bytes, size_t count)
{
    unsigned sum = 0;
    for (size_t i = 0; i < count; ++i)
        sum += bytes[i] < 0x80 ? bytes[i] : 0;
    return uint8_t((128 - sum % 128) % 128);
}

RolandInstrument::RolandInstrument(uint8_t device, uint8_t model, uint32_t base)
    : m_device(device), m_model(model), m_base(base)
{
}

// The checksum covers address and body, from index 5 on, and not the head.
Bytes RolandInstrument::Message(uint8_t command, uint32_t address, const Bytes& body) const
{
    Bytes m = {kSysEx, 0x41, m_device, m_model, command};
    WriteGroups(address, m);
    m.insert(m.end(), body.begin(), body.end());
    m.push_back(RolandSum(&m[5], m.size() - 5));
    m.push_back(kEox);
    return m;
}

Bytes RolandInstrument::Plain(uint8_t command) const
{
    return {kSysEx, 0x41, m_device, m_model, command, kEox};
}

// Stores the body of a DT1 or DAT message at its address. On a short message, a wrong checksum or
// a range outside the memory it returns false and writes nothing.
bool RolandInstrument::Write(const Bytes& message)
{
    if (message.size() < 5 + kGroups + 2 ||
        message[message.size() - 2] != RolandSum(&message[5], message.size() - 7))
        return false;
    const uint32_t address = ReadGroups(&message[5]);
    // Seven bytes are head, checksum and F7, and three are the address: a message of 13 bytes
    // carries 3 data bytes.
    const size_t count = message.size() - 7 - kGroups;
    // The lower bound comes first, so that the unsigned subtraction cannot wrap.
    if (address < m_base || address - m_base + count > m_memory.size())
        return false;
    std::copy(message.begin() + 5 + kGroups, message.end() - 2,
              m_memory.begin() + long(address - m_base));
    return true;
}

// The next data set of a handshake send, or EOD after the last.
Replies RolandInstrument::SendNext()
{
    // Clearing the flag here means the ACK that follows EOD gets no answer.
    if (m_next >= m_end) {
        m_sending = false;
        return {{Plain(kEod)}};
    }
    // A request for 600 bytes goes out as sets of 256, 256 and 88, then EOD, each step after the
    // first waiting for an ACK.
    const size_t count = std::min(kHandshakeSet, m_end - m_next);
    const Bytes body(m_memory.begin() + long(m_next), m_memory.begin() + long(m_next + count));
    const uint32_t address = m_base + uint32_t(m_next);
    m_next += count;
    return {{Message(kDat, address, body)}};
}

// Answers both ways of transfer: RQ1 and DT1 in a single message, and the handshake, whose
// position is kept between calls in m_sending, m_next and m_end.
Replies RolandInstrument::Answer(const Bytes& m)
{
    if (m.size() < 6 || m[1] != 0x41 || m[2] != m_device || m[3] != m_model)
        return {};
    switch (m[4]) {
    case kRq1:
    case kRqd: {
        // RQ1 and RQD have the same layout and the same checks. The length is tested before the
        // checksum and groups are read.
        if (m.size() != kAddressedLength ||
            m[kAddressedLength - 2] != RolandSum(&m[5], 2 * kGroups))
            return {{Plain(kErr)}};
        const uint32_t address = ReadGroups(&m[5]);
        const uint32_t size = ReadGroups(&m[5 + kGroups]);
        if (address < m_base || address - m_base + size > m_memory.size())
            return {{Plain(kErr)}};
        const size_t from = address - m_base;
        // m_next and m_end are offsets into the memory, not addresses. The first set goes out at
        // once, and each ACK then brings the next.
        if (m[4] == kRqd) {
            m_sending = true;
            m_next = from;
            m_end = from + size;
            return SendNext();
        }
        const Bytes body(m_memory.begin() + long(from), m_memory.begin() + long(from + size));
        return {{Message(kDt1, address, body)}};
    }
    case kDt1:
        // DT1 has no reply in this protocol, so the result of Write is dropped: a bad one leaves
        // the memory unchanged without a word.
        Write(m);
        return {};
    case kWsd:
        // The announced address and size are not looked at; Write checks each DAT by itself.
        return {{Plain(kAck)}};
    case kDat:
        return {{Plain(Write(m) ? kAck : kErr)}};
    case kEod:
        return {{Plain(kAck)}};
    case kAck:
        // An ACK outside a transfer is ignored.
        if (m_sending)
            return SendNext();
        return {};
    case kRjc:
    case kErr:
        // The transfer is given up, and a later ACK does not resume it.
        m_sending = false;
        return {};
    default:
        return {};
    }
}

// ---- Yamaha -------------------------------------------------------------------------------------

YamahaInstrument::YamahaInstrument(uint8_t channel, uint8_t format)
    : m_channel(channel), m_format(format)
{
}

Bytes YamahaInstrument::BankOf(const Bytes& memory) const
{
    // The size goes out as two 7-bit groups: 4096 bytes give 20 00. Two groups hold at most 16383.
    Bytes dump = {kSysEx, 0x43, m_channel, m_format, uint8_t((memory.size() >> 7) & 0x7F),
                  uint8_t(memory.size() & 0x7F)};
    dump.insert(dump.end(), memory.begin(), memory.end());
    dump.push_back(YamahaSum(memory.data(), memory.size()));
    dump.push_back(kEox);
    return dump;
}

Replies YamahaInstrument::Answer(const Bytes& m)
{
    // The third byte holds the channel in its low half and the kind of message in its high half: 2
    // is a dump request, 0 a dump.
    if (m.size() < 5 || m[1] != 0x43 || (m[2] & 0x0F) != m_channel || m[3] != m_format)
        return {};
    if ((m[2] & 0xF0) == 0x20 && m.size() == 5)
        return {{BankOf(m_memory)}};
    // Eight bytes surround the data: six of head, the checksum and F7. Shorter messages count as 0
    // instead of wrapping.
    const size_t count = m.size() >= 8 ? m.size() - 8 : 0;
    // A dump is taken when its real length, the length it states and the memory's size agree and
    // the checksum is right. Otherwise it is dropped, with no reply in either case.
    if ((m[2] & 0xF0) == 0x00 && count == m_memory.size() &&
        size_t(m[4]) << 7 == (count & ~size_t{0x7F}) && m[5] == (count & 0x7F) &&
        m[m.size() - 2] == YamahaSum(&m[6], count))
        std::copy(m.begin() + 6, m.end() - 2, m_memory.begin());
    return {};
}

// ---- Korg ---------------------------------------------------------------------------------------

KorgInstrument::KorgInstrument(uint8_t channel) : m_channel(channel) {}

// This dump has no checksum, so on the way in its length is the one check made on the data.
Bytes KorgInstrument::BankOf(const Bytes& memory) const
{
    Bytes dump = {kSysEx, 0x42, uint8_t(0x30 | m_channel), kKorgModel, kKorgDump};
    dump.insert(dump.end(), memory.begin(), memory.end());
    dump.push_back(kEox);
    return dump;
}

Replies KorgInstrument::Answer(const Bytes& m)
{
    if (m.size() < 6 || m[1] != 0x42 || m[2] != (0x30 | m_channel) || m[3] != kKorgModel)
        return {};
    switch (m[4]) {
    case kKorgModeChange:
        // A mode change is confirmed but changes no state here, so dumps are handled the same with
        // or without one.
        return {{{kSysEx, 0x42, m[2], kKorgModel, kKorgDone, kEox}}};
    case kKorgDumpRequest:
        return {{BankOf(m_memory)}};
    case kKorgDump:
        // Five head bytes and F7 surround the data. A dump of another size is ignored.
        if (m.size() - 6 == m_memory.size())
            std::copy(m.begin() + 5, m.end() - 1, m_memory.begin());
        return {};
    default:
        return {};
    }
}

// ---- Casio --------------------------------------------------------------------------------------

CasioInstrument::CasioInstrument(uint8_t channel) : m_channel(channel) {}

Bytes CasioInstrument::BankOf(const Bytes& memory) const
{
    Bytes bank(kPatches * kSlot);
    // Patches that the memory does not hold in full leave their slots zero, without F0 and F7.
    for (size_t i = 0; i < kPatches && (i + 1) * kPatchBytes <= memory.size(); ++i) {
        uint8_t* slot = &bank[i * kSlot];
        slot[0] = kSysEx;
        std::copy_n(memory.begin() + long(i * kPatchBytes), kPatchBytes, slot + 1);
        slot[kPatchBytes + 1] = kEox;
    }
    return bank;
}

// Closed with F7, unlike the bare six bytes of the family's own answer: the transport hands on
// only whole SysEx messages, so the bare answer would never reach the program. The program
// reads the first six.
Bytes CasioInstrument::Answer() const
{
    return {kSysEx, 0x44, 0x00, 0x00, uint8_t(0x70 | m_channel), 0x30, kEox};
}

// Works byte by byte instead of gathering messages up to F7, since the requests and the two-byte
// confirmation come without one. State is kept between calls, so the bytes may be split anywhere.
Replies CasioInstrument::Take(const Bytes& bytes)
{
    Replies replies;
    for (uint8_t b : bytes) {
        Replies more = Byte(b);
        replies.insert(replies.end(), more.begin(), more.end());
    }
    return replies;
}

// After a request of seven bytes, reading a patch goes through Verify, where the patch is sent,
// and Accept back to Idle; storing one goes through Data back to Idle.
Replies CasioInstrument::Byte(uint8_t b)
{
    if (b >= 0xF8)
        return {};
    // While data is awaited, F0 is the start of the patch itself and must not open a new request.
    if (b == kSysEx && m_state != State::Data) {
        // A new request, whatever the one before it left unfinished.
        m_state = State::Request;
        m_message.assign(1, b);
        return {};
    }
    switch (m_state) {
    case State::Idle:
        return {};
    case State::Request:
        m_message.push_back(b);
        if (m_message.size() < kCasioRequest)
            return {};
        // Idle is set first, so that a refused request ends there; Requested moves on to Verify or
        // Data when it accepts.
        m_state = State::Idle;
        return Requested();
    case State::Verify:
        m_message.push_back(b);
        if (m_message.size() < 2)
            return {};
        // The program confirms the answer with 7n 31, n being the channel. Anything else ends the
        // exchange without sending the patch.
        if (m_message[0] != (0x70 | m_channel) || m_message[1] != 0x31) {
            m_state = State::Idle;
            return {};
        }
        {
            m_state = State::Accept;
            const auto from = m_memory.begin() + long(m_patch * kPatchBytes);
            Bytes patch = {kSysEx};
            patch.insert(patch.end(), from, from + long(kPatchBytes));
            patch.push_back(kEox);
            return {{patch}};
        }
    case State::Accept:
        // One byte of any value closes the exchange; an F0 does not get here, as it opens a new
        // request above.
        m_state = State::Idle;
        return {};
    case State::Data:
        m_message.push_back(b);
        // Collecting stops at F7 or at the full length, so a patch without its F7 cannot keep the
        // instrument in this state.
        if (b != kEox && m_message.size() < kPatchBytes + 2)
            return {};
        // A patch is stored when it is framed by F0 and F7 at exactly the right length; otherwise
        // the old one stays.
        if (b == kEox && m_message.size() == kPatchBytes + 2 && m_message[0] == kSysEx)
            std::copy_n(m_message.begin() + 1, kPatchBytes,
                        m_memory.begin() + long(m_patch * kPatchBytes));
        m_state = State::Idle;
        return {};
    }
    return {};
}

// Checks the head, the channel, the patch number and that the memory holds all the patches, which
// keeps the later copies at m_patch in range. A refused request gets no reply.
Replies CasioInstrument::Requested()
{
    const Bytes& m = m_message;
    const uint8_t number = m[6];
    if (m[1] != 0x44 || m[2] != 0 || m[3] != 0 || m[4] != (0x70 | m_channel) ||
        number < kCasioFirst || number >= kCasioFirst + kPatches ||
        m_memory.size() < kPatches * kPatchBytes)
        return {};
    m_patch = number - kCasioFirst;
    if (m[5] == kCasioReceive)
        m_state = State::Verify;
    else if (m[5] == kCasioSend)
        m_state = State::Data;
    else
        return {};
    // Verify and Data both count their bytes from an empty message. The reference m is empty from
    // here on too.
    m_message.clear();
    return {{Answer()}};
}

// ---- Ensoniq ------------------------------------------------------------------------------------

EnsoniqInstrument::EnsoniqInstrument(uint8_t channel) : m_channel(channel) {}

Bytes EnsoniqInstrument::Head(uint8_t type) const
{
    return {kSysEx, 0x0F, kEnsoniqFamily, m_channel, type};
}

Bytes EnsoniqInstrument::BankOf(const Bytes& memory) const
{
    Bytes dump = Head(kEnsoniqBank);
    dump.insert(dump.end(), memory.begin(), memory.end());
    dump.push_back(kEox);
    return dump;
}

// A bank is stored when both ready messages came directly before it, in their order. m_ready
// counts how many of them have been seen.
Replies EnsoniqInstrument::Answer(const Bytes& m)
{
    if (m.size() < 6 || m[1] != 0x0F || m[2] != kEnsoniqFamily || m[3] != m_channel)
        return {};
    const uint8_t type = m[4];
    // Testing m_ready below 2 keeps the index inside the table.
    if (m.size() == 8 && m_ready < 2 && type == kEnsoniqReady[m_ready][0] &&
        m[5] == kEnsoniqReady[m_ready][1] && m[6] == kEnsoniqReady[m_ready][2]) {
        ++m_ready;
        return {};
    }
    const bool ready = m_ready == 2;
    // Any other message starts the sequence over, even the first ready message sent twice: the
    // repeat is not counted as a new first one.
    m_ready = 0;
    if (type == kEnsoniqCommand) {
        if (m.size() == 7 && m[5] == kEnsoniqDumpRequest)
            return {{BankOf(m_memory)}};
        // Every command except the dump request is confirmed as done, and none of them changes the
        // memory.
        Bytes done = Head(kEnsoniqDone);
        done.push_back(kEox);
        return {{done}};
    }
    // Five head bytes and F7 surround the bank. A bank that is stored gets no reply, and neither
    // does one that is refused.
    if (type == kEnsoniqBank && ready && m.size() - 6 == m_memory.size())
        std::copy(m.begin() + 5, m.end() - 1, m_memory.begin());
    return {};
}

}  // namespace tvtest
