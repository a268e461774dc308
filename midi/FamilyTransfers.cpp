// The instrument families' built-in transfers for modules without macros: Roland address-based
// one-way and handshake protocols, Casio handshake dumps, the Korg mode change, Yamaha and
// Ensoniq specialities and the common request and reply. Every receive is the services object's
// GetDataVector with a deferred request, so nothing sent can be answered before the port listens.
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "midi/Transport.h"
#include "core/codec/Checksums.h"
#include "core/codec/Roland.h"
#include "core/disk/NeighbourServices.h"
#include "midi/FamilyTransfers.h"

namespace {

using Bytes = std::vector<BYTE>;

constexpr BYTE kSysEx = 0xF0;
constexpr BYTE kEox = 0xF7;

// Roland command bytes.
constexpr BYTE kRolandRq1 = 0x11;
constexpr BYTE kRolandDt1 = 0x12;
// Handshake commands: 0x40 announces a send, 0x41 asks for data, 0x42 carries it, 0x43
// acknowledges, 0x45 ends the exchange, 0x4E reports an error and 0x4F refuses.
constexpr BYTE kRolandWsd = 0x40;
constexpr BYTE kRolandRqd = 0x41;
constexpr BYTE kRolandDat = 0x42;
constexpr BYTE kRolandAck = 0x43;
constexpr BYTE kRolandEod = 0x45;
constexpr BYTE kRolandErr = 0x4E;
constexpr BYTE kRolandRjc = 0x4F;

// Data bytes in one full DT1 or DAT message when sending; received pieces take their size from the
// Synth record instead.
constexpr int kRolandDataChunk = 256;
// Buffer for one handshake reply. A DAT with 256 data bytes and a four-byte address is 267 bytes
// long, so 33 bytes are left for anything that arrives ahead of its F0.
constexpr int kRolandReplyMax = 300;
// The pause after a full chunk of a one-way send; the next one is the pause between two requests
// of a one-way receive.
constexpr int kRolandDt1Pause = 125;
constexpr int kRolandPiecePause = 60;
// Echoes of our own request (a MIDI loop) are read again, but not without end.
constexpr int kRolandRereads = 16;
// How far a reply is searched for its F0.
constexpr int kRolandF0Search = 300;

constexpr int kCasioAnswer = 6;
constexpr int kCasioPatch = 257;
// In a 32-patch dump the patches lie 258 bytes apart although a patch message has 257, so the last
// byte of a slot is neither received nor sent. Sequence blocks use the full 258.
constexpr int kCasioSlot = 258;
// Bounds the sequence loops, so that an instrument that keeps announcing another block cannot hold
// the transfer forever.
constexpr int kCasioBlocks = 200;
constexpr int kCasioPatches = 32;

constexpr int kEnsoniqRequest = 10;
constexpr int kEnsoniqAnswer = 6;

// Values of the record's m_protocol that MidiIO and MidiSendNoMsg compare to choose a special
// route.
constexpr BYTE kProtocolKorgMode = 'L';
constexpr BYTE kProtocolCasio = 'H';
constexpr BYTE kProtocolSelect = 'O';
constexpr BYTE kProtocolYamahaC = 'C';

// The low four bits, ready to be merged into a status or SysEx byte. The Roland code takes the
// whole of m_channel as its device byte instead.
BYTE Channel(const Synth* synth) { return synth->m_channel & 0x0F; }
// Synth bytes by their offset in the record, for the protocol bytes inside the request
// template and the parameter block.
BYTE& SynthByte(Synth* synth, int offset) { return reinterpret_cast<BYTE*>(synth)[offset]; }

// The start of the first SysEx message within the first `limit` bytes of a reply, or -1.
int FindSysEx(const BYTE* reply, int length, int limit)
{
    // Stops at whichever ends first, so a limit larger than the reply does not read past the
    // received bytes.
    const int end = std::min(length, limit);
    for (int i = 0; i < end; ++i) {
        if (reply[i] == kSysEx)
            return i;
    }
    return -1;
}

// The Roland layout of one instrument: address bytes, base address, device and model.
struct RolandSetup {
    int k;           // address and size bytes
    int baseOffset;  // where the base address sits in the Synth record
    uint32_t base;
    BYTE device;
    BYTE model;
};

// Gathers what the Roland messages need from the Synth record. An address byte count of 0 means
// three bytes at the separate base field; other counts use the main field, cut to four, so 6
// becomes 4. The cut also keeps k within the four-byte array in RolandAddressed.
RolandSetup Roland(Synth* synth)
{
    RolandSetup r{};
    const int groups = SynthByte(synth, kSynthRolandAddressBytes);
    // Four bytes at 81 hold the address; wider addresses do not fit the record.
    r.k = groups == 0 ? 3 : std::min(groups, 4);
    r.baseOffset = groups == 0 ? kSynthRolandBase3 : kSynthRolandBase;
    r.base = RolandCalc(&SynthByte(synth, r.baseOffset), r.k);
    r.device = synth->m_channel;
    r.model = synth->m_request[0];
    return r;
}

// F0 41 dev model command F7.
Bytes RolandMessage(const RolandSetup& r, BYTE command)
{
    return {kSysEx, 0x41, r.device, r.model, command, kEox};
}

// Builds header, address, data, checksum and F7, which is k + count + 7 bytes. With k = 3 and 128
// data bytes that is 138: address at 5 to 7, data at 8 to 135, checksum at 136, F7 at 137.
Bytes RolandData(const RolandSetup& r, BYTE command, uint32_t address, const BYTE* data,
                 int count)
{
    Bytes m(static_cast<size_t>(r.k) + static_cast<size_t>(count) + 7);
    m[0] = kSysEx;
    m[1] = 0x41;
    m[2] = r.device;
    m[3] = r.model;
    m[4] = command;
    RolandWrite(address, r.k, &m[5]);
    std::memcpy(&m[5 + r.k], data, static_cast<size_t>(count));
    // Has to come after the address and the data are in place, because the sum runs over both; the
    // five header bytes stay out of it.
    m[5 + r.k + count] = RolandCheckSum(&m[5], r.k + count);
    m.back() = kEox;
    return m;
}

// The address and size forms: the size takes the place of the data.
Bytes RolandAddressed(const RolandSetup& r, BYTE command, uint32_t address, uint32_t size)
{
    BYTE groups[4];
    RolandWrite(size, r.k, groups);
    return RolandData(r, command, address, groups, r.k);
}

// One reply as the Roland routines read it: the message from its F0 to the reply's end.
struct RolandReply {
    // Points into the caller's reply buffer and owns nothing, so it holds good only until that
    // buffer is filled again or reallocated.
    const BYTE* m;
    int length;
    // A message too short to hold a command gives 0, which matches none of the Roland commands and
    // so ends in the callers' rejecting branches.
    BYTE Command() const { return length > 4 ? m[4] : 0; }
};

// The checksum byte before the F7 covers the bytes from the address on.
bool RolandChecksumOk(const RolandReply& reply)
{
    // The seven bytes left out are the five header bytes, the checksum itself and the F7: a
    // 138-byte message is summed over 131 bytes. Below 8 bytes there is nothing to sum and the
    // reply is refused.
    return reply.length >= 8 && reply.m[reply.length - 2] == RolandCheckSum(reply.m + 5,
                                                                             reply.length - 7);
}

// Finds the message in a reply; false when it has no F0 where one is looked for.
bool FindRolandReply(const Bytes& reply, int count, RolandReply* out)
{
    // On failure *out is left as it was. The length found runs to the end of the reply, which is
    // why callers first check that the last byte received is F7.
    const int at = FindSysEx(reply.data(), count, kRolandF0Search);
    if (at < 0)
        return false;
    *out = {reply.data() + at, count - at};
    return true;
}

int SendYamahaPerformance(VTBasics& basics, Synth* synth, BYTE* data);

}  // namespace

// ---- Dispatch -----------------------------------------------------------------------------------

int MidiTransport::MidiIO(VTBasics& basics, int mode, unsigned char* data, Synth* synth)
{
    // Mode 0 sends and other modes receive. Null arguments give -1 here, while the send functions
    // below answer them with 0.
    if (synth == nullptr || data == nullptr)
        return -1;
    if (synth->m_protocol == kProtocolKorgMode) {
        // A mode change to program or combi mode goes ahead of the transfer itself.
        const BYTE* change = nullptr;
        // Family modes other than 0 and 2 leave change null, and the transfer then starts without
        // a mode message.
        if (synth->m_familyMode == 2)
            change = kKorgComb;
        else if (synth->m_familyMode == 0)
            change = kKorgProg;
        if (change != nullptr) {
            BYTE message[kKorgModeLength];
            std::memcpy(message, change, sizeof message);
            // The channel goes into the low half of byte 2: channel 5 gives 0x35. The copy keeps
            // the shared template unchanged.
            message[2] = static_cast<BYTE>(0x30 + Channel(synth));
            basics.SetDeferredRequest(message, sizeof message, synth->m_portOut);
            BYTE reply[kKorgModeReply];
            // This call lets the deferred mode change go out and takes its reply off the port, so
            // that it is not read as the start of the dump. Neither its content nor its result is
            // looked at; a failed mode change does not stop the transfer.
            basics.GetDataVector(reply, sizeof reply, synth->m_portIn);
        }
    }
    if (mode != 0) {
        if (synth->m_protocol == kProtocolCasio) {
            // The receive is bracketed by the 1 and 0 calls. Its result is kept in a variable so
            // that the closing call runs after failures as well.
            basics.SerialMidiInAll(1);
            const int result = MidiReceiveCasio(basics, synth, data);
            basics.SerialMidiInAll(0);
            return result;
        }
        // A Roland instrument takes the address-based receive when at least one of these three
        // parameter bytes is set; with all three at zero it gets the common request and reply.
        if (synth->m_manufacturerId == 0x41 &&
            (synth->m_familyParams[3] | synth->m_familyParams[4] | synth->m_familyParams[5]) != 0)
            return basics.RolandMidiReceive(synth, data);
        return YamahaMidiReceive(basics, synth, data);
    }
    const int result = basics.MidiSend(synth, data);
    // The program select follows the send whether or not it worked, and the value returned is
    // still that of the send.
    if (synth->m_protocol == kProtocolSelect)
        MidiIOSel(basics, synth);
    return result;
}

int MidiTransport::MidiSend(VTBasics& basics, Synth* synth, unsigned char* data)
{
    if (synth == nullptr || data == nullptr)
        return 0;
    // The record's length is unsigned while the formatter takes an int, hence the clamp.
    // MidiSendNoMsg leaves this step out, so callers with data that must go out as it stands can
    // use it directly.
    FormatNewFile(synth, data, static_cast<int>(std::min<DWORD>(DWORD{synth->m_dataLength}, INT32_MAX)));
    return basics.MidiSendNoMsg(synth, data);
}

int MidiTransport::MidiSendNoMsg(VTBasics& basics, Synth* synth, unsigned char* data)
{
    if (synth == nullptr || data == nullptr)
        return 0;
    int result;
    // Sending chooses the Roland route by manufacturer byte alone, unlike receiving, which also
    // looks at the family parameters. In the Ensoniq test the length is checked before data[2] is
    // read.
    if (synth->m_manufacturerId == 0x41) {
        result = MidiSendRoland(basics, synth, data);
    } else if (synth->m_manufacturerId == 0x44) {
        result = MidiSendCasio(basics, synth, data);
    } else if (synth->m_manufacturerId == 0x0F && synth->m_dataLength > 2 && data[2] == 2) {
        result = MidiSendEnsoniq(basics, synth, data);
    } else if (synth->m_manufacturerId == 0x43 && synth->m_protocol == kProtocolYamahaC &&
               synth->m_familyMode == 0) {
        result = SendYamahaPerformance(basics, synth, data);
    } else {
        // The plain route sends the data unchanged in one call and reports a fixed 1, not a byte
        // count as the Roland and Casio routes do.
        basics.SendDataPort(data, synth->m_dataLength, synth->m_portOut);
        result = 1;
    }
    // Only 0 brings up the message. Negative codes, such as -13 from a broken Roland handshake, go
    // back to the caller without it.
    if (result == 0)
        AutoFalseMsg("** TRANSMISSION ERROR **");
    return result;
}

// ---- Common request and reply -------------------------------------------------------------------

int YamahaMidiReceive(VTBasics& basics, Synth* synth, unsigned char* data)
{
    // The request is completed in a local copy, so the template in the Synth record can serve the
    // next transfer with another channel or device number.
    BYTE request[sizeof synth->m_request];
    const int length = std::min<int>(synth->m_requestLength, sizeof request);
    std::memcpy(request, synth->m_request, sizeof request);
    if (synth->m_requestHasChannel && synth->m_requestChannelPos < length &&
        synth->m_requestChannelShift < 8) {
        const int shift = synth->m_requestChannelShift;
        BYTE& at = request[synth->m_requestChannelPos];
        // Clears four bits at the shift and puts the channel there: with shift 4 and channel 3,
        // 0x2F becomes 0x3F; with shift 0, 0x20 becomes 0x23.
        at = static_cast<BYTE>((at & ~(0x0F << shift)) | (Channel(synth) << shift));
    }
    // Position 0 stands for no device byte in the request, so the first byte is not overwritten.
    if (synth->m_hasDeviceId && synth->m_requestDeviceIdPos != 0 &&
        synth->m_requestDeviceIdPos < length)
        request[synth->m_requestDeviceIdPos] = synth->m_deviceId;
    basics.SetDeferredRequest(request, static_cast<unsigned>(length), synth->m_portOut);
    const DWORD expected = synth->m_dataLength;
    const int n = basics.GetDataVector(data, expected, synth->m_portIn);
    // Nothing at all is no answer (-1); the request went out once, so a reply of another size
    // is a wrong count (-12), not missing bytes after attempts.
    if (n == -1 || n == -19 || n == 0)
        return -1;
    // Other negative results of the read are folded into the one code for an incomplete reply.
    if (n < 0)
        return -2;
    // The size is judged before the ending and the manufacturer, so a reply that is wrong in
    // several ways reports -12.
    if ((synth->m_receiveFlags & kReceiveFixedSize) && static_cast<DWORD>(n) != expected)
        return -12;
    if ((synth->m_receiveFlags & kReceiveEndsWithF7) && (n == 0 || data[n - 1] != kEox))
        return -6;
    // A manufacturer of 0 in the record turns this check off, and the length test keeps data[1]
    // within what was received.
    if (synth->m_manufacturerId != 0 && n >= 2 && data[1] != synth->m_manufacturerId)
        return -7;
    // A reply that stops inside a SysEx message before the buffer is full was cut short (a
    // time-out): it is not a whole data set of another size.
    if (static_cast<DWORD>(n) < expected && EndsInsideSysEx(data, n))
        return -2;
    // May be less than the expected length when the fixed-size flag is not set, so callers have to
    // go by this count.
    return n;
}

// ---- Roland -------------------------------------------------------------------------------------

int MidiTransport::RolandMidiReceive(VTBasics& basics, Synth* synth, unsigned char* data)
{
    return MidiReceiveRoland(basics, synth, data);
}

// Handshake 0 fetches the data piece by piece with RQ1 and DT1; other values run the RQD exchange.
// The result is the number of bytes, or a negative code: -1 for a failed read, -8, -9 and -10 for
// an ACK, ERR or RJC from the instrument, -11 or -12 for a reply that does not fit.
int MidiReceiveRoland(VTBasics& basics, Synth* synth, unsigned char* data)
{
    if (synth == nullptr || data == nullptr)
        return -1;
    const RolandSetup r = Roland(synth);
    const uint32_t total = synth->m_dataLength;
    const BYTE in = synth->m_portIn;
    const BYTE out = synth->m_portOut;

    // Copies the data bytes of a data message to their address; the bytes taken, or -12 for an
    // address outside the data. Bytes from 0x80 up are skipped.
    auto take = [&](const RolandReply& reply, uint32_t* taken) -> int {
        // The smallest data message has five header bytes, the address, a checksum and F7; this
        // test keeps the address read below inside the message.
        if (reply.length < 5 + r.k + 2)
            return -12;
        const uint32_t address = RolandCalc(reply.m + 5, r.k);
        if (address < r.base)
            return -12;
        // An offset at or past the end is not refused here: the loop copies nothing and the count
        // stays as it was. The one-way receive notices that because the count then differs from
        // the piece size.
        uint32_t at = address - r.base;
        const int last = reply.length - 2;  // the checksum byte
        for (int i = 5 + r.k; i < last && at < total; ++i) {
            if (reply.m[i] >= 0x80)
                continue;
            // The offset advances only for stored bytes, so a skipped byte leaves no gap: the
            // bytes after it move up by one.
            data[at++] = reply.m[i];
            ++*taken;
        }
        return 0;
    };

    Bytes reply;
    if (synth->m_rolandHandshake == 0) {
        const BYTE pieceByte = SynthByte(synth, kSynthRolandPiece);
        // The record holds the piece size less one, with 0 standing for the usual 128: 127 also
        // gives 128, and 255 gives 256.
        const uint32_t piece = pieceByte == 0 ? 128u : pieceByte + 1u;
        for (uint32_t done = 0; done < total;) {
            // The last piece is whatever remains: 300 bytes in pieces of 128 are asked for as 128,
            // 128 and 44.
            const uint32_t size = std::min(piece, total - done);
            const Bytes rq1 = RolandAddressed(r, kRolandRq1, r.base + done, size);
            basics.SetDeferredRequest(rq1.data(), static_cast<unsigned>(rq1.size()), out);
            // The exact length of the DT1 that answers this request: 3 + 7 + 128 = 138 for a full
            // piece with a three-byte address.
            const int expected = r.k + 7 + static_cast<int>(size);
            reply.assign(static_cast<size_t>(expected), 0);
            RolandReply message{};
            // The request is set once, ahead of this loop, so a further read waits for more input
            // without asking again. Counting from 0, reads 0 to 16 are allowed and the next
            // attempt gives up.
            for (int reads = 0;; ++reads) {
                if (reads > kRolandRereads)
                    return -12;
                const int n = basics.GetDataVector(reply.data(), static_cast<unsigned>(expected), in);
                if (n < 0)
                    return -1;
                // Testing for zero first keeps the index from running below the start of the
                // buffer.
                if (n == 0 || reply[static_cast<size_t>(n) - 1] != kEox)
                    return -12;
                if (!FindRolandReply(reply, n, &message))
                    return -12;
                // Our own request coming back (a MIDI loop): the answer follows it.
                if (message.Command() != kRolandRq1)
                    break;
            }
            switch (message.Command()) {
            case kRolandDt1: {
                // A corrupted or short data set is never stored as the piece asked for.
                if (!RolandChecksumOk(message))
                    return -12;
                uint32_t taken = 0;
                // Demanding the exact count also refuses a message in which a byte from 0x80 up
                // was skipped, since the piece would then be one short.
                if (take(message, &taken) != 0 || taken != size)
                    return -12;
                break;
            }
            case kRolandAck: return -8;
            // The instrument has no more to give: the pieces stored so far are a valid, shorter
            // result, and 0 is possible.
            case kRolandEod: return static_cast<int>(done);
            case kRolandErr: return -9;
            case kRolandRjc: return -10;
            default: return -11;
            }
            done += size;
            if (done >= total)
                break;
            // Reached only between two pieces, as the loop is left above once the last one is in.
            basics.CreateDelayEvent(out, kRolandPiecePause);
        }
        return static_cast<int>(total);
    }

    // Handshake: RQD, then data sets each acknowledged until the instrument ends.
    const Bytes rjc = RolandMessage(r, kRolandRjc);
    const Bytes ack = RolandMessage(r, kRolandAck);
    // Tells the instrument to stop and hands the code through, so that a failure can be sent and
    // returned in one statement.
    auto reject = [&](int code) {
        basics.SendDataPort(const_cast<BYTE*>(rjc.data()), static_cast<unsigned>(rjc.size()), out);
        return code;
    };
    const Bytes rqd = RolandAddressed(r, kRolandRqd, r.base, total);
    basics.SetDeferredRequest(rqd.data(), static_cast<unsigned>(rqd.size()), out);
    uint32_t taken = 0;
    reply.assign(kRolandReplyMax, 0);
    // Every data set brings at least one byte; an instrument that goes on past that is stopped.
    const uint64_t limit = static_cast<uint64_t>(total) + 64;
    for (uint64_t messages = 0; messages < limit; ++messages) {
        // The first pass sends the RQD set above; later passes send the acknowledgement left by
        // the previous one.
        const int n = basics.GetDataVector(reply.data(), kRolandReplyMax, in);
        if (n < 0)
            return reject(-1);
        if (n == 0 || reply[static_cast<size_t>(n) - 1] != kEox)
            return reject(-12);
        RolandReply message{};
        if (!FindRolandReply(reply, n, &message))
            return reject(-12);
        switch (message.Command()) {
        // Our own request looped back: it is skipped without setting an acknowledgement, and the
        // next read looks for the real answer.
        case kRolandRqd:
            continue;
        case kRolandDat:
            if (!RolandChecksumOk(message) || take(message, &taken) != 0)
                return reject(-12);
            // With the requested bytes in, the exchange is cut off by a refusal and not continued
            // up to the instrument's EOD. This is the successful end, so the code passed through
            // is the byte count.
            if (taken >= total)
                return reject(static_cast<int>(total));
            [[fallthrough]];
        case kRolandWsd:
            // Deferred, not sent at once: the acknowledgement releases the next data set, which
            // may follow faster than a new read could be started.
            basics.SetDeferredRequest(ack.data(), static_cast<unsigned>(ack.size()), out);
            continue;
        case kRolandAck: return -8;
        case kRolandEod:
            // Nothing is read after the EOD, so this acknowledgement goes out directly. The count
            // returned can be below the length asked for.
            basics.SendDataPort(const_cast<BYTE*>(ack.data()), static_cast<unsigned>(ack.size()), out);
            return static_cast<int>(taken);
        case kRolandErr: return -9;
        case kRolandRjc: return -10;
        default: return -12;
        }
    }
    return reject(-12);
}

// Returns the full length on success. The one-way form waits for no answers and so cannot tell
// whether the instrument took the data; the handshake form gives -13 when an answer is missing or
// unexpected.
int MidiSendRoland(VTBasics& basics, Synth* synth, unsigned char* data)
{
    if (synth == nullptr || data == nullptr)
        return 0;
    const RolandSetup r = Roland(synth);
    const uint32_t total = synth->m_dataLength;
    const BYTE out = synth->m_portOut;
    if (synth->m_rolandHandshake == 0) {
        uint32_t sent = 0;
        // 600 bytes go out as 256, 256 and 88. An exact multiple such as 512 is finished by this
        // loop and leaves nothing for the block after it. As sent stays at or below total, the
        // unsigned difference does not wrap.
        while (total - sent >= kRolandDataChunk) {
            Bytes dt1 = RolandData(r, kRolandDt1, r.base + sent, data + sent, kRolandDataChunk);
            basics.SendDataPort(dt1.data(), static_cast<unsigned>(dt1.size()), out);
            basics.CreateDelayEvent(out, kRolandDt1Pause);
            sent += kRolandDataChunk;
        }
        if (sent < total) {
            const int rest = static_cast<int>(total - sent);
            Bytes dt1 = RolandData(r, kRolandDt1, r.base + sent, data + sent, rest);
            basics.SendDataPort(dt1.data(), static_cast<unsigned>(dt1.size()), out);
        }
        return static_cast<int>(total);
    }

    const Bytes wsd = RolandAddressed(r, kRolandWsd, r.base, total);
    basics.SetDeferredRequest(wsd.data(), static_cast<unsigned>(wsd.size()), out);
    Bytes reply(kRolandReplyMax);
    uint32_t sent = 0;
    // The number of full chunks plus 64 spare reads, so that looped-back announcements cannot keep
    // the loop going without end.
    const uint64_t limit = static_cast<uint64_t>(total) / kRolandDataChunk + 64;
    for (uint64_t messages = 0; messages < limit; ++messages) {
        const int n = basics.GetDataVector(reply.data(), kRolandReplyMax, synth->m_portIn);
        if (n <= 0 || reply[static_cast<size_t>(n) - 1] != kEox)
            return -13;
        RolandReply message{};
        if (!FindRolandReply(reply, n, &message))
            return -13;
        const BYTE command = message.Command();
        // The announcement coming back through a MIDI loop; the instrument's own answer is still
        // to be read.
        if (command == kRolandWsd)
            continue;
        // Either an RQD or an ACK lets the next data set go: the first answers the announcement,
        // the second a data set.
        if (command != kRolandRqd && command != kRolandAck)
            return -13;
        const int count = static_cast<int>(std::min<uint32_t>(kRolandDataChunk, total - sent));
        Bytes dat = RolandData(r, kRolandDat, r.base + sent, data + sent, count);
        sent += static_cast<uint32_t>(count);
        // With 512 bytes the first 256 wait for an acknowledgement, while the second 256 make sent
        // equal to total and take the direct way below, followed by the EOD.
        if (count == kRolandDataChunk && sent < total) {
            // Its acknowledgement is waited for: it goes out once the port listens.
            basics.SetDeferredRequest(dat.data(), static_cast<unsigned>(dat.size()), out);
            continue;
        }
        basics.SendDataPort(dat.data(), static_cast<unsigned>(dat.size()), out);
        Bytes eod = RolandMessage(r, kRolandEod);
        basics.SendDataPort(eod.data(), static_cast<unsigned>(eod.size()), out);
        // Success is reported once the EOD is out; answers to the last data set and to the EOD are
        // not read.
        return static_cast<int>(total);
    }
    return -13;
}

// Runs a Roland transfer for an address and size given by the caller. The transfer functions read
// these from the Synth record, so the record is altered for the duration of the call and then put
// back; other code must not rely on those fields meanwhile. The data buffer starts at the given
// address and needs room for size bytes.
int MacroRoland(VTBasics& basics, Synth* synth, unsigned char* data, int address, int size,
                          int handshake, int receive)
{
    if (synth == nullptr || data == nullptr || size < 0)
        return -1;
    const DWORD savedLength = synth->m_dataLength;
    const BYTE savedHandshake = synth->m_rolandHandshake;
    BYTE saved81[4];
    BYTE saved126[3];
    // Both base fields are saved, whichever the transfer will use, so the restore needs no
    // decision.
    std::memcpy(saved81, &SynthByte(synth, kSynthRolandBase), sizeof saved81);
    std::memcpy(saved126, &SynthByte(synth, kSynthRolandBase3), sizeof saved126);

    synth->m_dataLength = static_cast<DWORD>(size);
    synth->m_rolandHandshake = static_cast<BYTE>(handshake);
    // The address goes where the transfer reads its base: after byte 79's groups at 81, or as
    // three groups at 126 when byte 79 is 0.
    const RolandSetup r = Roland(synth);
    RolandWrite(static_cast<uint32_t>(address), r.k, &SynthByte(synth, r.baseOffset));
    // The transfer works out its setup anew and so picks up the address just written. Its failures
    // come back as return values, which lets the restore below run after them too.
    const int result = receive != 0 ? MidiReceiveRoland(basics, synth, data) : MidiSendRoland(basics, synth, data);

    synth->m_dataLength = savedLength;
    synth->m_rolandHandshake = savedHandshake;
    std::memcpy(&SynthByte(synth, kSynthRolandBase), saved81, sizeof saved81);
    std::memcpy(&SynthByte(synth, kSynthRolandBase3), saved126, sizeof saved126);
    return result;
}

// ---- Casio --------------------------------------------------------------------------------------

namespace {

// The 7-byte request of Synth bytes 74-80 with the channel, command and number filled in.
Bytes CasioRequest(const Synth* synth, BYTE command, BYTE number)
{
    // Bytes 0 to 3 stay as the template has them; the other three are replaced. Channel 2, for
    // example, gives 0x72 in byte 4.
    Bytes request(synth->m_request, synth->m_request + 7);
    request[4] = static_cast<BYTE>(0x70 + Channel(synth));
    request[5] = command;
    request[6] = number;
    return request;
}

// Sends the request once the input port listens; whether the 6-byte answer accepts it.
bool CasioAsk(VTBasics& basics, const Synth* synth, BYTE command, BYTE number)
{
    const Bytes request = CasioRequest(synth, command, number);
    basics.SetDeferredRequest(request.data(), static_cast<unsigned>(request.size()),
                              synth->m_portOut);
    BYTE answer[kCasioAnswer] = {};
    const int n = basics.GetDataVector(answer, kCasioAnswer, synth->m_portIn);
    // Acceptance needs a complete answer whose last byte is 0x30. A time-out, a short answer and a
    // refusal look the same to the callers.
    return n == kCasioAnswer && answer[5] == 0x30;
}

// Three steps: the request and its answer, two bytes that call for the dump, and a lone F7 that
// confirms it. The F7 is sent only after length and ending have been checked, so a bad dump is not
// confirmed.
int CasioReceivePatch(VTBasics& basics, Synth* synth, BYTE number, BYTE* slot)
{
    if (!CasioAsk(basics, synth, kCasioReceivePatch, number))
        return -6;
    const BYTE verify[2] = {static_cast<BYTE>(0x70 + Channel(synth)), 0x31};
    basics.SetDeferredRequest(verify, sizeof verify, synth->m_portOut);
    const int n = basics.GetDataVector(slot, kCasioPatch, synth->m_portIn);
    if (n != kCasioPatch || slot[kCasioPatch - 1] != kEox)
        return -6;
    BYTE accept = kEox;
    basics.SendDataPort(&accept, 1, synth->m_portOut);
    return kCasioPatch;
}

// Collects the sequence in blocks, repeating the two verify bytes ahead of each one. Blocks are
// stored back to back, with their closing 0x32 kept, since CasioSendSequence cuts the data at the
// same 258-byte steps.
int CasioReceiveSequence(VTBasics& basics, Synth* synth, BYTE* data)
{
    if (!CasioAsk(basics, synth, kCasioReceiveSequence, kCasioSequenceNumber))
        return -3;
    const BYTE verify[2] = {static_cast<BYTE>(0x70 + Channel(synth)), 0x31};
    const DWORD capacity = synth->m_dataLength;
    DWORD total = 0;
    for (int block = 1;; ++block) {
        if (block >= kCasioBlocks)
            return -14;
        // The read is limited to what is left of the buffer. When a block announced another but no
        // room remains, the result is -13 and nothing is written past the end.
        const DWORD room = std::min<DWORD>(kCasioSlot, capacity - total);
        if (room == 0)
            return -13;
        basics.SetDeferredRequest(verify, sizeof verify, synth->m_portOut);
        BYTE* at = data + total;
        const int n = basics.GetDataVector(at, room, synth->m_portIn);
        if (n <= 0)
            return -6;
        total += static_cast<DWORD>(n);
        // A full block ending in 0x32 has a successor; a final one may be shorter and must end in
        // F7. Blocks of 258, 258 and 100 bytes therefore give 616.
        if (n == kCasioSlot && at[n - 1] == 0x32)
            continue;
        if (at[n - 1] != kEox)
            return -6;
        break;
    }
    BYTE accept = kEox;
    basics.SendDataPort(&accept, 1, synth->m_portOut);
    return static_cast<int>(total);
}

}  // namespace

// The patch count selects the form: 0 a sequence, 1 a single patch, other values the full set of
// 32. Length checks come first, so a buffer that is too small fails before anything is sent.
int MidiReceiveCasio(VTBasics& basics, Synth* synth, unsigned char* data)
{
    if (synth == nullptr || data == nullptr)
        return -1;
    if (synth->m_patchCount == 0)
        return CasioReceiveSequence(basics, synth, data);
    if (synth->m_patchCount == 1) {
        if (synth->m_dataLength < kCasioPatch)
            return -13;
        return CasioReceivePatch(basics, synth, kCasioSinglePatch, data);
    }
    // The full set needs 32 * 258 = 8256 bytes.
    if (synth->m_dataLength < static_cast<DWORD>(kCasioPatches) * kCasioSlot)
        return -13;
    for (int i = 0; i < kCasioPatches; ++i) {
        // Programs 32 to 63 are selected in turn, and the request that follows carries the same
        // number. Slot 0 of the data thus belongs to program 32.
        BYTE change[2] = {static_cast<BYTE>(0xC0 + Channel(synth)), static_cast<BYTE>(32 + i)};
        basics.SendDataPort(change, sizeof change, synth->m_portOut);
        const int result =
            CasioReceivePatch(basics, synth, static_cast<BYTE>(32 + i), data + i * kCasioSlot);
        // The first failure ends the dump; slots received before it stay filled in the caller's
        // buffer.
        if (result < 0)
            return result;
    }
    return static_cast<int>(synth->m_dataLength);
}

namespace {

// Sends one patch after its request; a missing or refused answer only delays the data.
void CasioSendPatch(VTBasics& basics, Synth* synth, BYTE number, BYTE* slot)
{
    if (!CasioAsk(basics, synth, kCasioSendPatch, number))
        basics.CreateDelayEvent(synth->m_portOut, 100);
    basics.SendDataPort(slot, kCasioPatch, synth->m_portOut);
}

int CasioSendSequence(VTBasics& basics, Synth* synth, BYTE* data)
{
    // A refused request is tried a second time. If that fails too, the 0 makes MidiSendNoMsg show
    // its error message.
    if (!CasioAsk(basics, synth, kCasioSendSequence, kCasioSequenceNumber) &&
        !CasioAsk(basics, synth, kCasioSendSequence, kCasioSequenceNumber))
        return 0;
    const DWORD total = synth->m_dataLength;
    DWORD sent = 0;
    for (int block = 0; block < kCasioBlocks && sent < total; ++block) {
        BYTE* at = data + sent;
        const DWORD room = std::min<DWORD>(kCasioSlot, total - sent);
        // The last block ends at its F7; the byte after it is not part of the sequence.
        const BYTE* eox = static_cast<const BYTE*>(std::memchr(at, kEox, room));
        // With an F7 in reach the block ends there, otherwise it is a full 258 bytes or the
        // remainder. If the F7 of a 600-byte buffer is at 560, the blocks are 258, 258 and 45
        // bytes.
        const DWORD count = eox != nullptr ? static_cast<DWORD>(eox - at) + 1 : room;
        // The block itself is the deferred request, so the port is already listening when the
        // two-byte answer to it arrives.
        basics.SetDeferredRequest(at, count, synth->m_portOut);
        BYTE answer[2] = {};
        const int n = basics.GetDataVector(answer, sizeof answer, synth->m_portIn);
        // A missing or different answer does not end the send; the pause gives the instrument time
        // before the next block.
        if (n != 2 || answer[1] != 0x30)
            basics.CreateDelayEvent(synth->m_portOut, 100);
        sent += count;
        if (eox != nullptr)
            break;
    }
    return static_cast<int>(total);
}

}  // namespace

// Mirrors the receive in its choice by patch count, but reports failure as 0. For patches the
// returned length says that the data went out, not that the instrument accepted it.
int MidiSendCasio(VTBasics& basics, Synth* synth, unsigned char* data)
{
    if (synth == nullptr || data == nullptr)
        return 0;
    if (synth->m_patchCount == 0)
        return CasioSendSequence(basics, synth, data);
    if (synth->m_patchCount == 1) {
        if (synth->m_dataLength < kCasioPatch)
            return 0;
        CasioSendPatch(basics, synth, kCasioSinglePatch, data);
        return static_cast<int>(synth->m_dataLength);
    }
    if (synth->m_dataLength < static_cast<DWORD>(kCasioPatches) * kCasioSlot)
        return 0;
    for (int i = 0; i < kCasioPatches; ++i) {
        BYTE change[2] = {static_cast<BYTE>(0xC0 + Channel(synth)), static_cast<BYTE>(32 + i)};
        basics.SendDataPort(change, sizeof change, synth->m_portOut);
        CasioSendPatch(basics, synth, static_cast<BYTE>(32 + i), data + i * kCasioSlot);
    }
    return static_cast<int>(synth->m_dataLength);
}

// ---- Ensoniq, Yamaha and program select ---------------------------------------------------------

int MidiSendEnsoniq(VTBasics& basics, Synth* synth, unsigned char* data)
{
    // The length test protects the read of data[4] below, the byte that decides the route.
    if (synth == nullptr || data == nullptr || synth->m_dataLength < 5)
        return -1;
    const BYTE type = data[4];
    if (type == 6 || type == 8 || type == 32) {
        basics.SetDeferredRequest(&SynthByte(synth, kSynthEnsoniqRequest), kEnsoniqRequest,
                           synth->m_portOut);
        BYTE answer[kEnsoniqAnswer] = {};
        const int n = basics.GetDataVector(answer, sizeof answer, synth->m_portIn);
        if (n <= 0 || answer[n - 1] != kEox)
            return -1;
        // The answer alone decides the result: a 4 in byte 4 gives the data length, another value
        // or an answer too short to have that byte gives -13.
        return n > 4 && answer[4] == 4 ? static_cast<int>(synth->m_dataLength) : -13;
    }
    BYTE before[sizeof kEnsoniqMsg];
    std::memcpy(before, kEnsoniqMsg, sizeof before);
    // The channel belongs in two places of this template. As above, a copy is filled in so the
    // shared constant stays the same.
    before[3] = before[11] = Channel(synth);
    basics.SendDataPort(before, sizeof before, synth->m_portOut);
    basics.SendDataPort(data, synth->m_dataLength, synth->m_portOut);
    // Type 1 data needs a closing message as well, sent after the data itself.
    if (type == 1) {
        BYTE after[sizeof kEnsoniqMsg1];
        std::memcpy(after, kEnsoniqMsg1, sizeof after);
        after[3] = Channel(synth);
        basics.SendDataPort(after, sizeof after, synth->m_portOut);
    }
    return static_cast<int>(synth->m_dataLength);
}

namespace {

int SendYamahaPerformance(VTBasics& basics, Synth* synth, BYTE* data)
{
    // Parameter values are read up to byte 237 + 82 * 5 + 80; shorter data has none to send.
    constexpr DWORD kNeeded = kYamahaParamBase + 1 + 82 * 5 + 2 * 40 + 1;
    // The last value read is the second half of the pair for e = 5, j = 40, so the length must
    // reach one byte beyond it. The 0 returned here leads to the error message in MidiSendNoMsg.
    if (synth->m_dataLength < kNeeded)
        return 0;
    basics.SendDataPort(data, kYamahaHead, synth->m_portOut);
    for (int e = 0; e < 6; ++e) {
        // Entries whose flag byte is zero are left out. With all six set, 6 * 41 = 246 parameter
        // messages follow the head.
        if (data[kYamahaEntryFlags + e] == 0)
            continue;
        for (int j = 40; j >= 0; --j) {
            // An entry takes 82 bytes: 41 parameters of two bytes each, sent from the highest
            // number down.
            const int at = kYamahaParamBase + 82 * e + 2 * j;
            // Each byte of the pair carries four bits, high half first: 0x0A and 0x05 give 165.
            // MIDI data bytes hold seven bits, so the message splits it again, into 1 and 37.
            const int value = ((data[at] & 0x0F) << 4) | (data[at + 1] & 0x0F);
            BYTE message[] = {kSysEx, 0x43, static_cast<BYTE>(0x10 + Channel(synth)), 0x18, 0x7F,
                              static_cast<BYTE>(e), static_cast<BYTE>(j),
                              static_cast<BYTE>(value >> 7), static_cast<BYTE>(value & 0x7F),
                              kEox};
            basics.SendDataPort(message, sizeof message, synth->m_portOut);
            // The messages go out one by one with a pause after each, to keep a long run from
            // arriving faster than it is handled.
            basics.CreateDelayEvent(synth->m_portOut, 9);
        }
    }
    return 1;
}

}  // namespace

void MidiIOSel(VTBasics& basics, Synth* synth)
{
    if (synth == nullptr || (synth->m_familyMode != 0 && synth->m_familyMode != 2))
        return;
    basics.CreateDelayEvent(synth->m_portOut, 100);
    // Mode 2 uses programs from 64 up and mode 0 those from 0 to 63. Device id 5 gives 69 in mode
    // 2 and 5 in mode 0; the masks keep the result a valid data byte, so id 70 gives 6 in both.
    const int program =
        synth->m_familyMode != 0 ? (synth->m_deviceId + 64) & 0x7F : synth->m_deviceId & 0x3F;
    BYTE change[2] = {static_cast<BYTE>(0xC0 + Channel(synth)), static_cast<BYTE>(program)};
    basics.SendDataPort(change, sizeof change, synth->m_portOut);
}

// ---- Shared -------------------------------------------------------------------------------------

bool EndsInsideSysEx(const BYTE* bytes, int length)
{
    // The last F0 or F7 seen decides: F0 41 F7 is closed, F0 41 F7 F0 41 is open. Empty input and
    // input without either byte count as closed.
    bool open = false;
    for (int i = 0; i < length; ++i) {
        if (bytes[i] == kSysEx)
            open = true;
        else if (bytes[i] == kEox)
            open = false;
    }
    return open;
}
