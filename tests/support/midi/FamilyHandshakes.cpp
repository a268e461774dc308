// Roland answers for the instrument emulator.
#include "midi/FamilyHandshakes.h"

namespace tvtest {

namespace {

constexpr int kAddressBytes = 3;
constexpr size_t kRq1Length = 5 + 2 * kAddressBytes + 2;

// Joins three 7-bit groups, highest first: 10 01 02 gives 0x40082.
uint32_t ReadGroups(const uint8_t* bytes)
{
    uint32_t value = 0;
    for (int i = 0; i < kAddressBytes; ++i)
        value = (value << 7) | (bytes[i] & 0x7F);
    return value;
}

void WriteGroups(uint32_t value, Bytes& out)
{
    for (int shift = 7 * (kAddressBytes - 1); shift >= 0; shift -= 7)
        out.push_back(uint8_t((value >> shift) & 0x7F));
}

}  // namespace

// Status bytes count as 0. A sum of 130 gives 126; the outer remainder turns 128 into 0 when the
// sum is a multiple of 128.
uint8_t RolandSum(const uint8_t* bytes, size_t count)
{
    unsigned sum = 0;
    for (size_t i = 0; i < count; ++i)
        sum += bytes[i] < 0x80 ? bytes[i] : 0;
    return uint8_t((128 - sum % 128) % 128);
}

std::vector<int> RolandRq1Pattern(const RolandMemory& memory)
{
    return {0xF0, 0x41, memory.device, memory.model, 0x11};
}

// The hook shares ownership of the memory and reads it afresh at each request. It does not check
// the five head bytes itself; that is left to the pattern.
InstrumentEmulator::Hook RolandRq1Hook(std::shared_ptr<const RolandMemory> memory)
{
    return [memory](const Bytes& request) -> std::vector<InstrumentEmulator::Reply> {
        const Bytes err = {0xF0, 0x41, memory->device, memory->model, 0x4E, 0xF7};
        // The length is tested first, so that the checksum and both groups are there to be read.
        if (request.size() != kRq1Length ||
            request[kRq1Length - 2] != RolandSum(&request[5], 2 * kAddressBytes))
            return {{err}};
        const uint32_t address = ReadGroups(&request[5]);
        const uint32_t size = ReadGroups(&request[5 + kAddressBytes]);
        // Testing the lower bound first keeps the unsigned subtraction from wrapping. A request
        // that ends exactly at the last byte still passes.
        if (address < memory->base || address - memory->base + size > memory->bytes.size())
            return {{err}};
        Bytes dt1 = {0xF0, 0x41, memory->device, memory->model, 0x12};
        WriteGroups(address, dt1);
        const size_t from = address - memory->base;
        dt1.insert(dt1.end(), memory->bytes.begin() + long(from),
                   memory->bytes.begin() + long(from + size));
        dt1.push_back(RolandSum(&dt1[5], dt1.size() - 5));
        dt1.push_back(0xF7);
        return {{dt1}};
    };
}

}  // namespace tvtest
