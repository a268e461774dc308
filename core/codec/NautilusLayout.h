// How the Korg Nautilus module keeps the device's objects: every driver's data is the device's
// own dump message, its object's bytes packed seven into eight (the top bits first, bit i for
// data byte i: storage format 17) behind the message's head. A bank slot holds the object dump
// the device sends for a bank (F0 42 3g 00 01 5D 73 kind bank iH iL version, 12 bytes), an
// editor the dump it sends for the object being edited (F0 42 3g 00 01 5D 75 kind version, 9
// bytes); both end with F7. So the head stays in place while every parameter read and written
// lands on the object's bytes, and a bank or an editor sends what the device takes.
//
// Bank driver: header size 0, parameter offset 12, stride the dump's length.
// Editor driver: header size 9, parameter offset 0, data length the dump's length less 3.
// Both: parameter count (and an editor's stride) the unpacked object's length, storage format
// 17. A song is two messages: the second part's dump (kind 8) starts 6,464 bytes into the slot,
// so that its data lie 6,464 packed bytes after the first part's.
// Header-only: the module's build tool, the panel libraries and the updater of stored files
// share it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace nautilus::layout {

constexpr uint8_t kStorageFormat = 17;
constexpr uint8_t kObjectDump = 0x73;
constexpr uint8_t kEditDump = 0x75;
constexpr uint8_t kEditRequest = 0x74;
constexpr size_t kBankHead = 12;
constexpr size_t kEditHead = 9;
// The song's second part: where its message starts in a slot, its kind and dump length.
constexpr size_t kSongSecondAt = 6464;
constexpr int kSongSecondKind = 8;
constexpr size_t kSongSecondDump = 6029;
constexpr int kSongKind = 2;
constexpr int kGlobalKind = 3;

// Bytes that n data bytes take packed seven into eight, and data bytes that n packed bytes hold.
constexpr size_t PackedLength(size_t n) { return n / 7 * 8 + (n % 7 ? n % 7 + 1 : 0); }
constexpr size_t UnpackedLength(size_t n) { return n / 8 * 7 + (n % 8 > 1 ? n % 8 - 1 : 0); }

// One object kind: its number in the dumps, the version byte its dumps carry, the length of its
// object dump (for a song the whole two-message slot) and of its first message.
struct Kind {
    int kind;
    uint8_t version;
    size_t slot;
    size_t dump;
};

constexpr Kind kKinds[] = {
    {0, 6, 5675, 5675},     // program (an EXi program's length; an HD-1 dump is shorter)
    {1, 4, 6459, 6459},     // combination
    {2, 3, 12493, 6459},    // song: the first part, then the second at kSongSecondAt
    {3, 3, 28249, 28249},   // global
    {4, 3, 43927, 43927},   // drum kit
    {5, 1, 2546, 2546},     // wave sequence
    {13, 0, 79492, 79492},  // set list
    {14, 0, 50, 50},        // drum track pattern
    {25, 1, 649, 649},      // arpeggio pattern
};

constexpr const Kind* FindKind(int kind)
{
    for (const Kind& k : kKinds)
        if (k.kind == kind)
            return &k;
    return nullptr;
}

// The object's unpacked length: what its first message's data hold.
constexpr size_t ObjectLength(const Kind& k) { return UnpackedLength(k.dump - kBankHead - 1); }
// An editor's data length: the bank slot less the longer heads.
constexpr size_t EditLength(const Kind& k)
{
    return k.kind == kSongKind ? k.slot - (kBankHead - kEditHead) : k.dump - (kBankHead - kEditHead);
}

static_assert(ObjectLength(kKinds[0]) == 4954 && ObjectLength(kKinds[2]) == 5640 &&
              ObjectLength(kKinds[5]) == 2216 && ObjectLength(kKinds[4]) == 38424);
static_assert(UnpackedLength(kSongSecondDump - kBankHead - 1) == 5264);

// One driver of the module: an editor (one object) or a bank.
struct Driver {
    int id;
    std::string model;  // the header's model: the bank's or editor's name
    int patches;        // 1 for an editor
    int kind;           // object kind of its dumps
    int bank = -1;      // device bank number of a bank driver
    int editor = 0;     // a bank's editor driver
    int firstIndex = 0; // the device's index of the bank's first object
    bool IsEditor() const { return patches == 1 && bank < 0; }
};

// The device's bank names: INT-A.. for 0 to 15, USER-A.. for 64 to 70, USER-AA.. for 71 to 77,
// then USER- and the number for 78 and above.
inline std::string BankName(int bank)
{
    auto letter = [](int n) { return std::string(1, static_cast<char>('A' + n)); };
    if (bank < 64)
        return "INT-" + letter(bank);
    if (bank <= 70)
        return "USER-" + letter(bank - 64);
    if (bank <= 77)
        return "USER-" + letter(bank - 71) + letter(bank - 71);
    return "USER-" + std::to_string(bank);
}

// Every driver, editors first, each bank with the device's number of objects.
inline std::vector<Driver> Drivers()
{
    std::vector<Driver> d;
    auto editor = [&](int id, const char* name, int kind) { d.push_back({id, name, 1, kind}); };
    auto bank = [&](int id, const std::string& name, int patches, int kind, int number, int owner) {
        d.push_back({id, name, patches, kind, number, owner});
    };
    editor(9884, "Global", kGlobalKind);
    editor(9885, "Set List", 13);
    editor(9887, "Combination", 1);
    editor(9902, "Program", 0);
    editor(9934, "Song", kSongKind);
    editor(9936, "Drum Kit", 4);
    editor(9952, "Wave Sequence", 5);
    editor(10000, "Arpeggio Pattern", 25);
    for (int i = 0; i < 14; ++i) {
        const int number = i < 7 ? i : 64 + i - 7;
        bank(9888 + i, "Combinations " + BankName(number), 128, 1, number, 9887);
    }
    for (int i = 0; i < 40; ++i) {
        const int number = i < 6 ? i : 64 + i - 6;
        const int id = i < 20 ? 9903 + i : 10435 + i - 20;
        bank(id, "Programs " + BankName(number), 128, 0, number, 9902);
    }
    // The first kit bank holds the 40 internal kits, each user bank 16.
    for (int i = 0; i < 15; ++i) {
        const int number = i == 0 ? 0 : 63 + i;
        bank(9937 + i, "Drum Kits " + BankName(number), i == 0 ? 40 : 16, 4, number, 9936);
    }
    // The first wave-sequence bank holds the 150 internal sequences, each user bank 32.
    for (int i = 0; i < 20; ++i) {
        const int number = i == 0 ? 0 : 63 + i;
        const int id = i < 15 ? 9953 + i : 10455 + i - 15;
        bank(id, "Wave Sequences " + BankName(number), i == 0 ? 150 : 32, 5, number, 9952);
    }
    bank(9886, "Set Lists", 128, 13, 0, 9885);
    bank(9935, "Songs", 200, kSongKind, 0, 9934);
    bank(9968, "Drum Track Patterns", 1000, 14, 0, 0);
    bank(10001, "Arpeggio Patterns INT", 1024, 25, 0, 10000);
    // The internal patterns are one bank of 2,048 on the device, two here.
    bank(10002, "Arpeggio Patterns INT 2", 1024, 25, 0, 10000);
    d.back().firstIndex = 1024;
    bank(10003, "Arpeggio Patterns USER", 1024, 25, 64, 10000);
    return d;
}

inline const Driver* FindDriver(const std::vector<Driver>& drivers, int id)
{
    for (const Driver& d : drivers)
        if (d.id == id)
            return &d;
    return nullptr;
}

// Writes the head of a bank slot's dump (channel 0) at out[0..11]: patch `index` of device bank
// `bank`.
inline void WriteBankHead(uint8_t* out, int kind, int bank, int index, uint8_t version)
{
    const uint8_t head[kBankHead] = {0xF0, 0x42, 0x30, 0x00, 0x01, 0x5D, kObjectDump,
                                     static_cast<uint8_t>(kind), static_cast<uint8_t>(bank & 0x7F),
                                     static_cast<uint8_t>(index >> 7 & 0x7F),
                                     static_cast<uint8_t>(index & 0x7F), version};
    for (size_t i = 0; i < kBankHead; ++i)
        out[i] = head[i];
}

// Writes the head of an editor's dump (channel 0) at out[0..8].
inline void WriteEditHead(uint8_t* out, int kind, uint8_t version)
{
    const uint8_t head[kEditHead] = {0xF0, 0x42, 0x30, 0x00, 0x01, 0x5D, kEditDump,
                                     static_cast<uint8_t>(kind), version};
    for (size_t i = 0; i < kEditHead; ++i)
        out[i] = head[i];
}

// A new object of the driver in its slot `slot` (a bank's) or as the editor's data: the
// messages' heads, zero data and F7s. `out` holds the slot's (or the editor's) length.
inline void WriteEmptyObject(uint8_t* out, const Driver& d, const Kind& k, int slot)
{
    const int index = d.firstIndex + slot;
    const bool editor = d.IsEditor();
    const size_t first = editor ? k.dump - (kBankHead - kEditHead) : k.dump;
    const size_t length = editor ? EditLength(k) : k.slot;
    for (size_t i = 0; i < length; ++i)
        out[i] = 0;
    if (editor)
        WriteEditHead(out, k.kind, k.version);
    else
        WriteBankHead(out, k.kind, d.bank, index, k.version);
    out[first - 1] = 0xF7;
    if (k.kind == kSongKind) {
        if (editor)
            WriteEditHead(out + kSongSecondAt, kSongSecondKind, k.version);
        else
            WriteBankHead(out + kSongSecondAt, kSongSecondKind, d.bank, index, k.version);
        out[length - 1] = 0xF7;
    }
}

}  // namespace nautilus::layout
