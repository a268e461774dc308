// Instrument-family answers for the instrument emulator: a Roland instrument that answers each
// RQ1 request with the DT1 data set of its memory that was asked for.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "midi/InstrumentEmulator.h"

namespace tvtest {

// A Roland instrument's memory: device, model, base address (three 7-bit groups) and bytes.
struct RolandMemory {
    uint8_t device = 0x10;
    uint8_t model = 0x42;
    uint32_t base = 0x10u << 14;  // 10 00 00
    Bytes bytes;
};

// The hook pattern of RQ1 requests to the instrument: F0 41 device model 11.
std::vector<int> RolandRq1Pattern(const RolandMemory& memory);
// Answers an RQ1 for addresses inside the memory with one DT1 of the bytes asked for; a request
// outside it, or one with a wrong checksum, is answered with ERR (4E).
InstrumentEmulator::Hook RolandRq1Hook(std::shared_ptr<const RolandMemory> memory);
// The Roland checksum, computed here apart from the program's own.
uint8_t RolandSum(const uint8_t* bytes, size_t count);

}  // namespace tvtest
