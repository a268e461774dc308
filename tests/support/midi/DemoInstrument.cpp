// The demo instrument of the instrument emulator.
#include "midi/DemoInstrument.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace tvtest {

namespace {

constexpr uint8_t kManufacturer = 0x7D;
constexpr uint8_t kProgramDump = 0x10;
constexpr uint8_t kProgramAsk = 0x11;
constexpr uint8_t kBankDump = 0x12;
constexpr uint8_t kBankAsk = 0x13;
constexpr uint8_t kParameter = 0x14;
constexpr size_t kNameBytes = 16;
constexpr size_t kHead = 4;  // F0 7D device command

// Pads the name with spaces to 16 characters and cuts a longer one there. The copy leaves out the
// terminating zero, so the first parameter byte after the name stays 0.
Bytes NamedPatch(const char* name)
{
    Bytes patch(DemoInstrument::kPatchBytes, 0);
    char text[17];
    std::snprintf(text, sizeof text, "%-16s", name);
    std::memcpy(patch.data(), text, 16);
    return patch;
}

}  // namespace

DemoInstrument::DemoInstrument(uint8_t device) : m_device(device)
{
    // The memory comes to 1089 bytes: the bank at 0 to 1023, the edit buffer at 1024 to 1087 and
    // the count at 1088. The other methods rely on these offsets and on the count being last.
    Bytes memory;
    for (size_t i = 0; i < kPatches; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "Init %02zu", i + 1);
        const Bytes patch = NamedPatch(name);
        memory.insert(memory.end(), patch.begin(), patch.end());
    }
    const Bytes edit = NamedPatch("Init Program");
    memory.insert(memory.end(), edit.begin(), edit.end());
    // One count byte after the edit buffer: the program dumps taken.
    memory.push_back(0);
    SetMemory(std::move(memory));
}

uint8_t DemoInstrument::Sum(const uint8_t* bytes, size_t count)
{
    unsigned sum = 0;
    for (size_t i = 0; i < count; ++i)
        sum += bytes[i];
    // Data and checksum together add up to a multiple of 128: a sum of 0x90 gives 0x70, and 0x90 +
    // 0x70 = 0x100.
    return uint8_t(-sum & 0x7F);
}

Bytes DemoInstrument::Message(uint8_t device, uint8_t command, const Bytes& data)
{
    Bytes message = {0xF0, kManufacturer, device, command};
    // The two requests carry neither data nor checksum, so data passed with them is dropped.
    if (command == kProgramDump || command == kBankDump || command == kParameter) {
        message.insert(message.end(), data.begin(), data.end());
        message.push_back(Sum(data.data(), data.size()));
    }
    message.push_back(0xF7);
    return message;
}

Bytes DemoInstrument::EditBuffer() const
{
    // Takes a copy through Memory(), which locks. Answer and Channel already run under that lock
    // and must read m_memory directly.
    const Bytes memory = Memory();
    return Bytes(memory.begin() + kBankBytes, memory.begin() + kBankBytes + kPatchBytes);
}

// The count is a single byte, so it goes back to 0 after 255 dumps.
size_t DemoInstrument::ProgramDumpsTaken() const { return Memory().back(); }

Bytes DemoInstrument::BankOf(const Bytes& memory) const
{
    return Message(m_device, kBankDump, Bytes(memory.begin(), memory.begin() + kBankBytes));
}

std::vector<DemoInstrument::Reply> DemoInstrument::Answer(const Bytes& m)
{
    // The universal device inquiry, for its own number or all: family 0123, member 0001.
    if (m.size() == 6 && m[1] == 0x7E && (m[2] == m_device || m[2] == 0x7F) && m[3] == 0x06 &&
        m[4] == 0x01)
        return {{Bytes{0xF0, 0x7E, m_device, 0x06, 0x02, kManufacturer, 0x23, 0x01, 0x01, 0x00,
                       0x01, 0x00, 0x00, 0x00, 0xF7}}};
    if (m.size() < kHead + 1 || m[1] != kManufacturer || m[2] != m_device)
        return {};
    const size_t count = m.size() - kHead - 2;  // data bytes between the head and the checksum
    // The size is tested first because a request of five bytes makes count wrap around to a huge
    // value, which Sum must not be given.
    const bool whole = m.size() > kHead + 1 && m[m.size() - 2] == Sum(&m[kHead], count);
    switch (m[3]) {
    case kProgramAsk:
        if (m.size() == kHead + 1)
            return {{Message(m_device, kProgramDump,
                             Bytes(m_memory.begin() + kBankBytes,
                                   m_memory.begin() + kBankBytes + kPatchBytes))}};
        return {};
    case kBankAsk:
        if (m.size() == kHead + 1)
            return {{BankOf(m_memory)}};
        return {};
    case kProgramDump:
        // A dump of another length or with a wrong checksum changes nothing and gets no reply;
        // neither does a good one, so the count byte is how a test sees that it arrived.
        if (count == kPatchBytes && whole) {
            std::copy(m.begin() + kHead, m.end() - 2, m_memory.begin() + kBankBytes);
            ++m_memory.back();
        }
        return {};
    case kBankDump:
        if (count == kBankBytes && whole)
            std::copy(m.begin() + kHead, m.end() - 2, m_memory.begin());
        return {};
    case kParameter:
        // The limit of 48 keeps the write inside the edit buffer, clear of its name and of the
        // count byte. Parameter 5 lands at 1024 + 16 + 5 = 1045.
        if (count == 2 && whole && m[kHead] < kPatchBytes - kNameBytes)
            m_memory[kBankBytes + kNameBytes + m[kHead]] = m[kHead + 1];
        return {};
    default:
        return {};
    }
}

std::vector<DemoInstrument::Reply> DemoInstrument::Channel(const Bytes& m)
{
    // Program 3 copies bytes 192 to 255 over the edit buffer, dropping unsaved edits there.
    // Numbers from 16 up are ignored, and the dump count stays as it is.
    if (m.size() == 2 && m[0] == (0xC0 | m_device) && m[1] < kPatches)
        std::copy(m_memory.begin() + long(m[1] * kPatchBytes), m_memory.begin() + long((m[1] + 1) * kPatchBytes),
                  m_memory.begin() + kBankBytes);
    return {};
}

}  // namespace tvtest
