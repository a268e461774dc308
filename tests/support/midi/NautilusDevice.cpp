#include "midi/NautilusDevice.h"

#include <algorithm>

namespace tvtest {

Bytes NautilusDevice::Header() const
{
    return {0xF0, 0x42, static_cast<uint8_t>(0x30 | (m_channel & 0x0F)), 0x00, 0x01, 0x5D};
}

bool NautilusDevice::Ours(const Bytes& message) const
{
    const Bytes header = Header();
    return message.size() >= 8 && std::equal(header.begin(), header.end(), message.begin()) &&
           message.back() == 0xF7;
}

Bytes NautilusDevice::Dump(int kind, int bank, int index, size_t length, uint8_t fill) const
{
    Bytes m = Header();
    m.insert(m.end(), {0x73, static_cast<uint8_t>(kind), static_cast<uint8_t>(bank),
                       static_cast<uint8_t>(index >> 7 & 0x7F), static_cast<uint8_t>(index & 0x7F)});
    if (length > m.size() + 1)
        m.resize(length - 1, fill & 0x7F);
    m.push_back(0xF7);
    return m;
}

Bytes NautilusDevice::Edit(const std::array<uint8_t, 5>& address, int value) const
{
    Bytes m = Header();
    m.push_back(0x43);
    m.insert(m.end(), address.begin(), address.end());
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

Bytes NautilusDevice::Report(int code) const
{
    Bytes m = Header();
    m.insert(m.end(), {0x24, static_cast<uint8_t>(code & 0x7F), 0xF7});
    return m;
}

Bytes NautilusDevice::FormatReport() const
{
    Bytes m = Header();
    m.insert(m.end(), {0x61, 40});
    uint8_t bits[6] = {};
    for (int bank = 1; bank <= 40; ++bank)
        if (m_exi[static_cast<size_t>(bank - 1)])
            bits[bank / 7] |= static_cast<uint8_t>(1 << (bank % 7));
    m.insert(m.end(), bits, bits + 6);
    m.push_back(0xF7);
    return m;
}

std::vector<Bytes> NautilusDevice::Handle(const Bytes& message)
{
    if (!Ours(message))
        return {};
    const uint8_t function = message[6];
    if (function == 0x60 && message.size() == 8)
        return {FormatReport()};
    if (function == 0x72 && message.size() == 12) {
        const Key key = {message[7], message[8], message[9] << 7 | message[10]};
        if (message[7] >= 0x12 && message[7] <= 0x17) {
            const auto it = m_names.find(key);
            Bytes reply = Dump(message[7], message[8], std::get<2>(key), 12);
            reply.pop_back();
            std::string name = it == m_names.end() ? std::string() : it->second;
            name.resize(24, ' ');
            for (char c : name)
                reply.push_back(static_cast<uint8_t>(c) & 0x7F);
            reply.push_back(0xF7);
            return {reply};
        }
        const auto it = m_objects.find(key);
        if (it == m_objects.end())
            return {Report(4)};
        return {it->second, Report(0)};
    }
    if (function == 0x43 && message.size() == 16) {
        std::array<uint8_t, 5> address;
        std::copy(message.begin() + 7, message.begin() + 12, address.begin());
        int value = message[12] << 14 | message[13] << 7 | message[14];
        if (message[12] & 0x40)
            value -= 1 << 21;
        edits.emplace_back(address, value);
        return {Report(0)};
    }
    if (function == 0x4E && message.size() == 9) {
        modes.push_back(message[7]);
        return {Report(0)};
    }
    return {Report(2)};
}

std::vector<InstrumentEmulator::Reply> NautilusDevice::Answer(const Bytes& message)
{
    std::vector<Reply> replies;
    for (Bytes& bytes : Handle(message))
        replies.push_back({std::move(bytes), 0});
    return replies;
}

}  // namespace tvtest
