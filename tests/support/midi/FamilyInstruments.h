// Instruments of the families whose transfers the program knows without macros, for the
// instrument emulator. Each holds a bank in its memory, answers the program's requests for it and
// takes the program's sends into it, in its family's protocol.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "midi/InstrumentEmulator.h"

namespace tvtest {

class FamilyInstrument {
public:
    using Reply = InstrumentEmulator::Reply;

    virtual ~FamilyInstrument() = default;

    Bytes Memory() const;
    void SetMemory(Bytes memory);
    // What a whole receive of the memory brings into a data file's body.
    Bytes Bank() const;

protected:
    // On the emulator's worker, with the memory's lock held: the bytes of one event.
    virtual std::vector<Reply> Take(const Bytes& bytes) = 0;
    virtual Bytes BankOf(const Bytes& memory) const = 0;

    Bytes m_memory;

private:
    friend void Attach(InstrumentEmulator& emulator, std::shared_ptr<FamilyInstrument> instrument);
    mutable std::mutex m_lock;
};

// Makes the emulator answer as the instrument, reading its input as it comes.
void Attach(InstrumentEmulator& emulator, std::shared_ptr<FamilyInstrument> instrument);

// An instrument that acts on whole SysEx messages, however the events cut them.
class MessageInstrument : public FamilyInstrument {
protected:
    std::vector<Reply> Take(const Bytes& bytes) final;
    virtual std::vector<Reply> Answer(const Bytes& message) = 0;
    // A channel message (one event, status 80 to EF first); none by default.
    virtual std::vector<Reply> Channel(const Bytes&) { return {}; }

private:
    Bytes m_message;
};

// Roland: one-way requests (RQ1) answered with data sets (DT1), the handshake (RQD answered by
// data sets each waiting for ACK; WSD, data sets and EOD acknowledged), and data sets (DT1)
// written to memory. Addresses are three 7-bit groups from base.
class RolandInstrument : public MessageInstrument {
public:
    RolandInstrument(uint8_t device, uint8_t model, uint32_t base);

    // A message of the instrument: F0 41 device model command, the body, its checksum, F7.
    Bytes Message(uint8_t command, uint32_t address, const Bytes& body) const;

private:
    std::vector<Reply> Answer(const Bytes& message) override;
    Bytes BankOf(const Bytes& memory) const override { return memory; }
    Bytes Plain(uint8_t command) const;
    std::vector<Reply> SendNext();
    // Writes a data set's bytes at its address; false when they do not fit or the sum is wrong.
    bool Write(const Bytes& message);

    uint8_t m_device;
    uint8_t m_model;
    uint32_t m_base;
    // The handshake send under way: the next offset and the end.
    bool m_sending = false;
    size_t m_next = 0;
    size_t m_end = 0;
};

// The Roland checksum, computed here apart from the program's own.
uint8_t RolandSum(const uint8_t* bytes, size_t count);

// Yamaha: the dump request F0 43 2n format F7 answered with the bulk dump F0 43 0n format,
// the byte count in two 7-bit groups, the memory, its checksum, F7; a bulk dump sent to the
// instrument replaces the memory.
class YamahaInstrument : public MessageInstrument {
public:
    YamahaInstrument(uint8_t channel, uint8_t format);

private:
    std::vector<Reply> Answer(const Bytes& message) override;
    Bytes BankOf(const Bytes& memory) const override;

    uint8_t m_channel;
    uint8_t m_format;
};

// Korg: the mode change F0 42 3n 19 4E mode 10 F7 answered with a 6-byte message; the dump
// request F0 42 3n 19 1C F7 answered with F0 42 3n 19 4C, the memory, F7; such a dump sent to
// the instrument replaces the memory.
class KorgInstrument : public MessageInstrument {
public:
    explicit KorgInstrument(uint8_t channel);

private:
    std::vector<Reply> Answer(const Bytes& message) override;
    Bytes BankOf(const Bytes& memory) const override;

    uint8_t m_channel;
};

// Casio: 32 patches of 255 bytes, numbers 32 to 63. The request F0 44 00 00 7n 10 number is
// answered, the verify bytes 7n 31 bring the patch (F0, its bytes, F7) and the program's F7
// accepts it; the request F0 44 00 00 7n 20 number is answered and the patch that follows is
// stored. Program changes select nothing that the requests do not name.
class CasioInstrument : public FamilyInstrument {
public:
    explicit CasioInstrument(uint8_t channel);

    static constexpr size_t kPatches = 32;
    static constexpr size_t kPatchBytes = 255;
    static constexpr size_t kSlot = 258;  // the program's room for one patch

private:
    enum class State { Idle, Request, Verify, Accept, Data };
    std::vector<Reply> Take(const Bytes& bytes) override;
    Bytes BankOf(const Bytes& memory) const override;
    std::vector<Reply> Byte(uint8_t b);
    std::vector<Reply> Requested();
    Bytes Answer() const;

    uint8_t m_channel;
    State m_state = State::Idle;
    Bytes m_message;
    size_t m_patch = 0;
};

// Ensoniq: the dump request F0 0F 02 0n 00 0A F7 answered with F0 0F 02 0n 03, the memory, F7;
// every other command (type 0) answered with the 6-byte message of type 4; a dump of type 3
// replaces the memory when the two messages that ready the instrument for it came first.
class EnsoniqInstrument : public MessageInstrument {
public:
    explicit EnsoniqInstrument(uint8_t channel);

private:
    std::vector<Reply> Answer(const Bytes& message) override;
    Bytes BankOf(const Bytes& memory) const override;
    Bytes Head(uint8_t type) const;

    uint8_t m_channel;
    int m_ready = 0;  // how many of the two readying messages came, in order
};

}  // namespace tvtest
