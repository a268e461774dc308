/*
 * Plays the device in memory: it builds the messages the device sends and answers those it gets.
 * Handle picks the answer by function byte and length, reading or changing the kept objects, names
 * and edits, and Answer wraps its replies with delays for the emulator. Objects are kept as whole
 * dump messages, still packed, so a stored dump goes back byte for byte and BankHash unpacks it
 * anew for each hash. What a test wants found or hashed has to be set through Hold, HoldEdit,
 * Name, SetFormat and Shape before the request comes.
 */
#include "midi/NautilusDevice.h"

#include <openssl/evp.h>

#include <algorithm>
#include <set>

#include "core/codec/NautilusLayout.h"

namespace tvtest {

Bytes NautilusDevice::Header() const
{
    // Six bytes, so the function byte of every message is at index 6 and its arguments start at 7.
    return {0xF0, 0x42, static_cast<uint8_t>(0x30 | (m_channel & 0x0F)), 0x00, 0x01, 0x5D};
}

bool NautilusDevice::Ours(const Bytes& message) const
{
    // The shortest message is header, function and F7, 8 bytes; checking the size first keeps the
    // comparison and Handle's read of byte 6 inside the message. Another channel's message differs
    // in the third byte and is not ours.
    const Bytes header = Header();
    return message.size() >= 8 && std::equal(header.begin(), header.end(), message.begin()) &&
           message.back() == 0xF7;
}

namespace {

// The version byte of a kind's dumps; the song's second part's is the song's.
uint8_t Version(int kind)
{
    // The layout table is asked for the song in place of its second part; a kind it does not know
    // gets version 0.
    const nautilus::layout::Kind* k =
        nautilus::layout::FindKind(kind == nautilus::layout::kSongSecondKind ? nautilus::layout::kSongKind : kind);
    return k ? k->version : 0;
}

// Seven bytes into eight, the first holding the top bits.
Bytes Packed(const Bytes& raw)
{
    Bytes out;
    for (size_t start = 0; start < raw.size(); start += 7) {
        // The last group may be short and still gets a top byte of its own: 16 raw bytes become 8
        // + 8 + 3 = 19, and 20 become 23.
        const size_t group = std::min<size_t>(7, raw.size() - start);
        uint8_t top = 0;
        // Bit i of the top byte is bit 7 of the group's byte i: 80 01 FF gives top 05, then 00 01
        // 7F.
        for (size_t i = 0; i < group; ++i)
            top |= static_cast<uint8_t>((raw[start + i] >> 7) << i);
        out.push_back(top);
        for (size_t i = 0; i < group; ++i)
            out.push_back(raw[start + i] & 0x7F);
    }
    return out;
}

// `length` bytes unpacked from the packed data at `offset` of a message; zeros past its end.
Bytes Unpacked(const Bytes& message, size_t offset, size_t length)
{
    Bytes raw(length);
    for (size_t j = 0; j < length; ++j) {
        // Raw byte 8 at offset 12 is in the second group: its top bits are at 12 + 8 = 20, its low
        // seven at 22. The top byte comes before the data byte, so the one bounds check covers
        // both.
        const size_t top = offset + j / 7 * 8;
        const size_t at = top + 1 + j % 7;
        if (at < message.size())
            raw[j] = static_cast<uint8_t>((message[at] & 0x7F) | ((message[top] >> (j % 7)) & 1) << 7);
    }
    return raw;
}

}  // namespace

Bytes Pack7(const Bytes& raw) { return Packed(raw); }

Bytes NautilusDevice::Dump(int kind, int bank, int index, size_t length, uint8_t fill) const
{
    Bytes m = Header();
    m.insert(m.end(), {0x73, static_cast<uint8_t>(kind), static_cast<uint8_t>(bank),
                       static_cast<uint8_t>(index >> 7 & 0x7F), static_cast<uint8_t>(index & 0x7F),
                       Version(kind)});
    // The length counts the whole message, F7 included. The head takes 12 bytes, so any length up
    // to 13 gives just the head and F7. The mask keeps the fill below 80, where MIDI's status
    // bytes begin.
    if (length > m.size() + 1)
        m.resize(length - 1, fill & 0x7F);
    m.push_back(0xF7);
    return m;
}

Bytes NautilusDevice::ObjectDump(int kind, int bank, int index, const Bytes& object) const
{
    // Length 0 gives the bare head with its F7, which is taken off so that the packed object can
    // follow; the data then starts at byte 12.
    Bytes m = Dump(kind, bank, index, 0);
    m.pop_back();
    const Bytes packed = Packed(object);
    m.insert(m.end(), packed.begin(), packed.end());
    m.push_back(0xF7);
    return m;
}

Bytes NautilusDevice::EditDump(int kind, const Bytes& object) const
{
    // No bank or index here, so the data starts at byte 9, not 12 as in an object dump.
    Bytes m = Header();
    m.insert(m.end(), {0x75, static_cast<uint8_t>(kind), Version(kind)});
    const Bytes packed = Packed(object);
    m.insert(m.end(), packed.begin(), packed.end());
    m.push_back(0xF7);
    return m;
}

Bytes NautilusDevice::Edit(const std::array<uint8_t, 5>& address, int value) const
{
    Bytes m = Header();
    m.push_back(0x43);
    m.insert(m.end(), address.begin(), address.end());
    // Two's complement in 21 bits, sent seven at a time from the top: 200 goes out as 00 01 48 and
    // -1 as 7F 7F 7F. Handle reverses it; values outside -1048576 to 1048575 wrap.
    const uint32_t raw = static_cast<uint32_t>(value) & 0x1FFFFF;
    m.insert(m.end(), {static_cast<uint8_t>(raw >> 14 & 0x7F), static_cast<uint8_t>(raw >> 7 & 0x7F),
                       static_cast<uint8_t>(raw & 0x7F), 0xF7});
    return m;
}

Bytes NautilusDevice::ModeChange(int mode) const
{
    Bytes m = Header();
    m.insert(m.end(), {0x4E, static_cast<uint8_t>(mode & 0x7F), 0xF7});
    return m;
}

std::vector<Bytes> NautilusDevice::ProgramChange(int msb, int lsb, int program) const
{
    const uint8_t channel = static_cast<uint8_t>(m_channel & 0x0F);
    // Both halves of the bank select go first, since a MIDI receiver applies the bank when the
    // program change arrives.
    return {{static_cast<uint8_t>(0xB0 | channel), 0x00, static_cast<uint8_t>(msb & 0x7F)},
            {static_cast<uint8_t>(0xB0 | channel), 0x20, static_cast<uint8_t>(lsb & 0x7F)},
            {static_cast<uint8_t>(0xC0 | channel), static_cast<uint8_t>(program & 0x7F)}};
}

Bytes NautilusDevice::ProgramName(const std::string& name) const
{
    Bytes m = Header();
    m.insert(m.end(), {0x75, 0x13, 0x00});
    // 24 characters need four groups, 24 + 4 = 28 bytes. The top bytes (0, 8, 16, 24) stay zero
    // because each character is cut to seven bits; character 23 lands on 3 * 8 + 1 + 2 = 27, the
    // last byte. Short names are filled with spaces, long ones cut.
    Bytes groups(28, 0);
    for (size_t i = 0; i < 24; ++i)
        groups[i / 7 * 8 + 1 + i % 7] = static_cast<uint8_t>(i < name.size() ? name[i] & 0x7F : ' ');
    m.insert(m.end(), groups.begin(), groups.end());
    m.push_back(0xF7);
    return m;
}

Bytes NautilusDevice::ZoneIdentifier(int oscillator, int zone, const Identifier& identifier) const
{
    Bytes m = Header();
    m.insert(m.end(), {0x44, static_cast<uint8_t>(oscillator & 0x7F), 0x0C, 0x00, 0x0C,
                       static_cast<uint8_t>(zone & 0x7F), 0x02});
    // 16 bytes pack into 19, which makes the message 13 + 19 + 1 = 33 bytes, the size Handle
    // expects of the same shape.
    const Bytes packed = Packed(Bytes(identifier.begin(), identifier.end()));
    m.insert(m.end(), packed.begin(), packed.end());
    m.push_back(0xF7);
    return m;
}

Bytes NautilusDevice::Report(int code) const
{
    // Answer knows a report by these 9 bytes and the 24 at index 6; a change of shape here has to
    // be made there too.
    Bytes m = Header();
    m.insert(m.end(), {0x24, static_cast<uint8_t>(code & 0x7F), 0xF7});
    return m;
}

Bytes NautilusDevice::FormatReport() const
{
    Bytes m = Header();
    m.insert(m.end(), {0x61, 40});
    // Banks count from 1 and each byte carries seven of them: bank 1 is bit 1 of byte 0, bank 40
    // bit 5 of byte 5. Bit 0 of byte 0 belongs to no bank, and bit 7 is never set.
    uint8_t bits[6] = {};
    for (int bank = 1; bank <= 40; ++bank)
        if (m_exi[static_cast<size_t>(bank - 1)])
            bits[bank / 7] |= static_cast<uint8_t>(1 << (bank % 7));
    m.insert(m.end(), bits, bits + 6);
    m.push_back(0xF7);
    return m;
}

Bytes NautilusDevice::BankHash(int kind, int bank) const
{
    // A kind without a shape gives 20 zero bytes, so HashMessage still has a full-sized hash to
    // pack.
    const auto shape = m_shapes.find(kind);
    if (shape == m_shapes.end())
        return Bytes(20, 0);
    const HashShape& s = shape->second;
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    EVP_DigestInit_ex(context, EVP_sha1(), nullptr);
    // Raw bytes of an object's data, zeros where it has none.
    auto unpacked = [&](int objectKind, int index, size_t length) {
        const auto it = m_objects.find({objectKind, bank, index});
        return it != m_objects.end() ? Unpacked(it->second, s.dataOffset, length) : Bytes(length);
    };
    // One digest runs over the indexes in order. An object not held still adds its full length,
    // which keeps the later ones in place; an object at or past the count does not affect the
    // hash.
    for (int index = 0; index < s.count; ++index) {
        Bytes raw = unpacked(kind, index, kind == 2 ? 5640 : s.rawLength);
        // A song is its two parts' data: 5,640 raw bytes of the first, 5,264 of the second.
        if (kind == 2) {
            // The second part is stored under the same bank and index, and is read from the data
            // offset given for kind 2.
            const Bytes second = unpacked(8, index, 5264);
            raw.insert(raw.end(), second.begin(), second.end());
        }
        EVP_DigestUpdate(context, raw.data(), raw.size());
    }
    Bytes hash(20);
    unsigned size = 0;
    EVP_DigestFinal_ex(context, hash.data(), &size);
    EVP_MD_CTX_free(context);
    return hash;
}

Bytes NautilusDevice::HashMessage(int kind, int bank) const
{
    Bytes m = Header();
    m.insert(m.end(), {0x38, static_cast<uint8_t>(kind), static_cast<uint8_t>(bank)});
    const Bytes packed = Packed(BankHash(kind, bank));
    m.insert(m.end(), packed.begin(), packed.end());
    m.push_back(0xF7);
    return m;
}

Bytes NautilusDevice::HashList() const
{
    // The map has an entry per object; the set makes that one pair per bank, ordered by kind and
    // then bank. Kinds without a shape are left out.
    std::set<std::pair<int, int>> banks;
    for (const auto& [key, dump] : m_objects)
        if (m_shapes.count(std::get<0>(key)))
            banks.insert({std::get<0>(key), std::get<1>(key)});
    Bytes raw;
    for (const auto& [kind, bank] : banks) {
        raw.push_back(static_cast<uint8_t>(kind));
        raw.push_back(static_cast<uint8_t>(bank));
        const Bytes hash = BankHash(kind, bank);
        raw.insert(raw.end(), hash.begin(), hash.end());
    }
    Bytes m = Header();
    m.insert(m.end(), {0x3A, static_cast<uint8_t>(banks.size() >> 7 & 0x7F), static_cast<uint8_t>(banks.size() & 0x7F)});
    // The joined entries, 22 raw bytes each, are packed in one go, so groups run across entries:
    // two banks are 44 raw bytes and 51 packed.
    const Bytes packed = Packed(raw);
    m.insert(m.end(), packed.begin(), packed.end());
    m.push_back(0xF7);
    return m;
}

Bytes NautilusDevice::Identity() const
{
    return {0xF0, 0x7E, static_cast<uint8_t>(m_channel & 0x0F), 0x06, 0x02, 0x42, 0x5D, 0x01, 0x00, 0x00,
            0x00, 0x02, 0x01, 0x00, 0xF7};
}

std::vector<Bytes> NautilusDevice::Handle(const Bytes& message)
{
    // The universal device inquiry, sent to all or to the global channel.
    if (message.size() == 6 && message[0] == 0xF0 && message[1] == 0x7E &&
        (message[2] == 0x7F || message[2] == (m_channel & 0x0F)) && message[3] == 0x06 &&
        message[4] == 0x01 && message[5] == 0xF7)
        return {Identity()};
    if (!Ours(message))
        return {};
    // From here the first match returns. Most tests check the exact length too, which is what
    // makes the fixed indexes below valid; a known function of the wrong length falls through to
    // the last report.
    const uint8_t function = message[6];
    if (function == 0x60 && message.size() == 8)
        return {FormatReport()};
    if (function == 0x72 && message.size() == 12) {
        const Key key = {message[7], message[8], message[9] << 7 | message[10]};
        if (message[7] >= 0x12 && message[7] <= 0x17) {
            const auto it = m_names.find(key);
            std::string name = it == m_names.end() ? std::string() : it->second;
            // A name never set goes out as 24 spaces, not as a not-found report.
            name.resize(24, ' ');
            Bytes reply = ObjectDump(message[7], message[8], std::get<2>(key), Bytes(name.begin(), name.end()));
            // Byte 11 is the version, which ObjectDump took from the layout table; name replies
            // carry 0 there.
            reply[11] = 0;
            return {reply, Report(0)};
        }
        const auto it = m_objects.find(key);
        if (it == m_objects.end())
            return {Report(4)};
        return {it->second, Report(0)};
    }
    // Function 74 has two meanings told apart by length: 9 bytes ask for an edit dump, 14 are a
    // page macro. The dump goes out without a done report.
    if (function == 0x74 && message.size() == 9) {
        const auto it = m_edited.find(message[7]);
        if (it == m_edited.end())
            return {Report(4)};
        return {EditDump(message[7], it->second)};
    }
    if (function == 0x75) {
        editDumps.push_back(message);
        return {Report(0)};
    }
    // More than 13 bytes means at least one byte of data after the head. The whole message
    // replaces what was held, so later dumps and hashes follow it.
    if (function == 0x73 && message.size() > 13) {
        m_objects[{message[7], message[8], message[9] << 7 | message[10]}] = message;
        return {Report(0)};
    }
    if (function == 0x39 && message.size() == 8)
        return {HashList()};
    if (function == 0x37 && message.size() == 10)
        return {HashMessage(message[7], message[8])};
    if (function == 0x43 && message.size() == 16) {
        std::array<uint8_t, 5> address;
        std::copy(message.begin() + 7, message.begin() + 12, address.begin());
        int value = message[12] << 14 | message[13] << 7 | message[14];
        // Bit 6 of the first value byte is the sign bit of the 21: 7F 7F 7F reads as 2097151, less
        // 2097152 is -1.
        if (message[12] & 0x40)
            value -= 1 << 21;
        edits.emplace_back(address, value);
        return {Report(0)};
    }
    if (function == 0x44 && message.size() == 33 && message[8] == 0x0C && message[9] == 0x00 &&
        message[10] == 0x0C && message[12] == 0x02 && (message[7] == 9 || message[7] == 10) && message[11] < 8) {
        Zone zone{message[7], message[11], {}};
        const Bytes identifier = Unpacked(message, 13, zone.identifier.size());
        std::copy(identifier.begin(), identifier.end(), zone.identifier.begin());
        zones.push_back(zone);
        return {Report(0)};
    }
    if (function == 0x4E && message.size() == 9) {
        modes.push_back(message[7]);
        return {Report(0)};
    }
    if (function == 0x74 && message.size() == 14) {
        // The macro number comes high byte first, the page low byte first: 00 2F is macro 47,
        // while page bytes 05 01 are 5 + 128 = 133. Other macros fall through to the last report.
        const int macro = message[7] << 7 | message[8];
        if (macro == 20 || macro == 30 || macro == 47 || macro == 48) {
            pages.emplace_back(macro, message[9] | message[10] << 7);
            return {Report(0)};
        }
    }
    // These lengths guarantee the bytes CatalogueReplies reads unchecked: 8 and 9 for the number,
    // 8 to 26 for the packed UUID.
    if ((function == 0x30 && message.size() == 11) || (function == 0x32 && message.size() == 28))
        return CatalogueReplies(message);
    return {Report(2)};
}

std::vector<InstrumentEmulator::Reply> NautilusDevice::Answer(const Bytes& message)
{
    std::vector<Reply> replies;
    for (Bytes& bytes : Handle(message)) {
        // Worked out before the bytes are moved into the reply. Silence drops just the reports:
        // Handle has already stored what came, and dumps still go out, without delay, ahead of a
        // delayed done report.
        const bool report = bytes.size() == 9 && bytes[6] == 0x24;
        if (report && silent)
            continue;
        const bool catalogue = bytes.size() > 7 && bytes[6] == 0x31;
        replies.push_back({std::move(bytes), report ? reportDelayMs : catalogue ? samples.replyDelayMs : 0});
    }
    return replies;
}

}  // namespace tvtest
