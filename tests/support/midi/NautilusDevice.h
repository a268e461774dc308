// The Nautilus as the instrument emulator plays it, or headless: raw objects (programs,
// combinations, kits, patterns) in memory, the program-bank formats, names, and the messages
// the device sends on its own. Every message has the header F0 42 3g 00 01 5D.
//
// Its dumps: an object dump (of a bank's object) is 73 kind bank iH iL version, the object's
// bytes packed seven into eight, F7; an edit dump (of the object being edited) 75 kind version,
// the bytes packed, F7 (core/codec/NautilusLayout.h).
// What it answers (the requests' wire forms are the instrument module's macros'):
//   F0 .. 60 F7                          the program-bank formats: 61, 40 banks, 6 bytes of bits
//   F0 .. 72 kind bank iH iL F7          kind below 12: the object's dump (as stored) then the
//                                        done report; not held: the report 24 04 (target object
//                                        not found)
//                                        kind 12 to 17: its name reply (73 kind bank iH iL 00,
//                                        the 24 name characters packed into 28 bytes), then the
//                                        done report 24 00
//   F0 .. 74 kind F7                     the edit dump of the object of that kind being edited;
//                                        not held: 24 04
//   F0 .. 75 ...                         an edit dump or a name from the program: kept in
//                                        `edits`, answered 24 00
//   F0 .. 73 kind bank iH iL version ... F7  an object dump from the program: stored as the
//                                        object its head names (what Held gives), answered
//                                        24 00
//   F0 .. 39 F7                          the hash list: 3A, the count in two 7-bit bytes, then
//                                        per bank held type, bank and its 20-byte hash, packed
//   F0 .. 37 kind bank F7                one bank's hash: 38 kind bank, the hash packed
// A bank's hash is the SHA-1 of its objects' raw bytes, index 0 up to the kind's patch count:
// each object's packed data from the kind's data offset unpacked to its raw length (zeros for
// an object not held); a song (kind 2) is 5,640 raw bytes of its first part and 5,264 of its
// second (kind 8).
//   F0 .. 43 a7..a11 v v v F7            a parameter change: kept, answered 24 00
//   F0 .. 44 osc 0C 00 0C zone 02, 19 bytes, F7  a velocity zone's bank identifier (33 bytes; osc
//                                        9 or 10, zone 0 to 7, the 16 bytes packed): kept in
//                                        `zones`, answered 24 00; another shape 24 02
// It sends on its own program changes with their bank select, edit dumps of EXi (5,672 bytes)
// and HD-1 programs (4,239), program names, zone identifiers and edits.
//   F0 .. 4E mode F7                     a mode change: kept, answered 24 00
//   F0 .. 74 mH mL W X Y Z F7            a page macro's request (macro m 20, 30, 47 or 48, the
//                                        page in W, bits 0 to 6, and X, bits 7 to 13): kept
//                                        beside the mode changes, answered 24 00
//   F0 .. 30 sub xH xL F7                the sample catalogue's first protocol (EXs numbers);
//   F0 .. 32 sub, 19-byte packed UUID F7 its second (UUIDs): both answered with function 31
//                                        replies from `samples` (nothing while it is silent)
//   any other message of the device      24 02 (unknown parameter message type)
//   F0 7E 7F 06 01 F7 (or 0g for 7F)     the universal device inquiry: F0 7E 0g 06 02 42, family
//                                        5D 01, member 00 00, version 00 02 01 00, F7
//                                        (Identity)
// Over JACK the reports (24) go out `reportDelayMs` after the message, or not at all while
// `silent`.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "midi/FamilyInstruments.h"

namespace tvtest {

// The device's sample catalogue: its EXs libraries (the ROM and RAM banks among them in the
// second protocol), each with its banks of kinds 1 to 4 (mono and stereo multisamples, mono and
// stereo drum samples), and the RAM names of the first protocol.
struct CatalogueSample {
    int number;
    std::string name;
    int startOffset;
    bool loaded;
};
struct CatalogueLibrary {
    std::array<uint8_t, 16> uuid;
    int type;
    std::string shortName;
    std::string longName;
    int exs;  // its number in the first protocol
    bool loaded;
    std::map<int, std::vector<CatalogueSample>> banks;
};
struct SampleCatalogue {
    std::vector<CatalogueLibrary> libraries;
    std::vector<std::string> ramNames[4];  // requests 13 to 16
    bool silent = false;
    int replyDelayMs = 0;  // over JACK: each reply this long after its request
};

// Bytes packed seven into eight as the device sends them, the first of each eight holding the
// top bits.
Bytes Pack7(const Bytes& raw);

class NautilusDevice : public MessageInstrument {
public:
    explicit NautilusDevice(int channel = 0) : m_channel(channel) {}

    using Key = std::tuple<int, int, int>;  // kind, bank, index

    // A dump message of the object, as the device sends it: header, 73, kind, bank, the index
    // in two 7-bit bytes, the kind's version byte, then fill bytes up to length, F7.
    Bytes Dump(int kind, int bank, int index, size_t length, uint8_t fill = 0x11) const;
    // The dump messages of an object's bytes: a bank's object, and the object being edited.
    Bytes ObjectDump(int kind, int bank, int index, const Bytes& object) const;
    Bytes EditDump(int kind, const Bytes& object) const;
    void HoldEdit(int kind, Bytes object) { m_edited[kind] = std::move(object); }
    void Hold(int kind, int bank, int index, Bytes dump) { m_objects[{kind, bank, index}] = std::move(dump); }
    // The dump the device holds of an object; null when none.
    const Bytes* Held(int kind, int bank, int index) const
    {
        const auto it = m_objects.find({kind, bank, index});
        return it != m_objects.end() ? &it->second : nullptr;
    }
    void Name(int kind, int bank, int index, std::string name) { m_names[{kind, bank, index}] = std::move(name); }
    void SetFormat(int bank, bool exi) { m_exi[static_cast<size_t>(bank - 1)] = exi; }
    // How the objects of a kind are hashed.
    void Shape(int kind, int count, size_t dataOffset, size_t rawLength)
    {
        m_shapes[kind] = {count, dataOffset, rawLength};
    }
    // The hash of a bank, and the messages that carry one or all of them.
    Bytes BankHash(int kind, int bank) const;
    Bytes HashMessage(int kind, int bank) const;
    Bytes HashList() const;

    // Messages the device sends on its own.
    Bytes Edit(const std::array<uint8_t, 5>& address, int value) const;
    Bytes ModeChange(int mode) const;
    // A program chosen on the device: bank select MSB and LSB, then the program change, each a
    // short message on the device's channel.
    std::vector<Bytes> ProgramChange(int msb, int lsb, int program) const;
    // The program's name as the device sends it: 75 13 00, the 24 characters in 7-bit groups.
    Bytes ProgramName(const std::string& name) const;
    // A velocity zone's multisample-bank identifier: oscillator 9 or 10, zone 0 to 7.
    using Identifier = std::array<uint8_t, 16>;
    Bytes ZoneIdentifier(int oscillator, int zone, const Identifier& identifier) const;
    Bytes Report(int code) const;
    Bytes FormatReport() const;
    Bytes Identity() const;

    // Headless: the replies to one whole message.
    std::vector<Bytes> Handle(const Bytes& message);

    // The catalogue's replies to one of its requests, and a notice the device sends on its own
    // (12 load states changed, 17 to 19 sample set-up changed).
    std::vector<Bytes> CatalogueReplies(const Bytes& request) const;
    Bytes CatalogueNotice(int subCode) const;
    SampleCatalogue samples;

    // What the program sent that the device kept.
    std::vector<std::pair<std::array<uint8_t, 5>, int>> edits;
    std::vector<int> modes;
    std::vector<std::pair<int, int>> pages;  // macro, page
    std::vector<Bytes> editDumps;
    struct Zone {
        int oscillator;
        int zone;
        Identifier identifier;
    };
    std::vector<Zone> zones;
    int reportDelayMs = 0;
    bool silent = false;

protected:
    std::vector<Reply> Answer(const Bytes& message) override;
    Bytes BankOf(const Bytes&) const override { return {}; }

private:
    Bytes Header() const;
    bool Ours(const Bytes& message) const;

    int m_channel;
    std::map<Key, Bytes> m_objects;
    std::map<Key, std::string> m_names;
    std::map<int, Bytes> m_edited;
    std::array<bool, 40> m_exi = {};
    struct HashShape {
        int count;
        size_t dataOffset;
        size_t rawLength;
    };
    std::map<int, HashShape> m_shapes;
};

}  // namespace tvtest
