// The demo instrument shipped with the program, for the instrument emulator: a bank of 16
// patches of 64 bytes (a 16-byte name and 48 parameters) and an edit buffer, over its SysEx
// protocol (resources/README.md): the program and bank requests are answered with dumps, dumps
// sent to it replace the edit buffer or the bank, a parameter change writes one byte of the edit
// buffer, and a program change on its channel (the device number) copies that patch of the bank
// into the edit buffer. It answers the universal device inquiry for its number and for all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "midi/FamilyInstruments.h"

namespace tvtest {

class DemoInstrument : public MessageInstrument {
public:
    static constexpr size_t kPatches = 16;
    static constexpr size_t kPatchBytes = 64;
    static constexpr size_t kBankBytes = kPatches * kPatchBytes;

    // device: the device number 0-15 it answers to. The bank starts as the shipped one
    // ("Init 01" to "Init 16", parameters 0); the edit buffer as "Init Program".
    explicit DemoInstrument(uint8_t device = 0);

    // The edit buffer's 64 bytes, and how many program dumps were taken into it.
    Bytes EditBuffer() const;
    size_t ProgramDumpsTaken() const;

    // A whole message of the instrument: command 10 (program dump), 12 (bank dump) or 14
    // (parameter change: the parameter 0-47 and its value) with its data and checksum; 11 and
    // 13 (the requests) without.
    static Bytes Message(uint8_t device, uint8_t command, const Bytes& data = {});
    // The checksum of the data: (-sum) & 7F.
    static uint8_t Sum(const uint8_t* bytes, size_t count);

private:
    std::vector<Reply> Answer(const Bytes& message) override;
    std::vector<Reply> Channel(const Bytes& message) override;
    // The memory is the bank followed by the edit buffer; the bank dump holds the bank.
    Bytes BankOf(const Bytes& memory) const override;

    uint8_t m_device;
};

}  // namespace tvtest
