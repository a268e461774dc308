// The emulated device's sample catalogue: its answers to the catalogue's requests of both
// protocols, each a function 31 reply with the request's sub-code.
//
// First protocol (request 30 sub xH xL, the EXs number in two 7-bit bytes): bytes 8 and 9 of a
// reply are xH and xL, its data packed from byte 10. Sub-code 0: per library 26 bytes (the EXs
// number in two bytes, a 24-character name); 1 to 4: the count in two bytes, the 24-character
// names, a start-offset byte per sample (samples numbered from 0); 5: a bit per EXs number
// (bit k of byte j is number 8j + k + 1); 6 to 9: a bit per sample number; 13 to 16: the RAM
// names, 26 bytes each (index in two bytes, 24 characters).
// Second protocol (request 32 sub, the library's UUID packed into 19 bytes): the reply's bytes
// 8 to 26 are that packed UUID (zeros for 0 and 5), 27 to 30 zero, its data packed from byte 31.
// Sub-code 0: per library 177 bytes (UUID, type, short and long name in 80 bytes each, zero
// filled); 1 to 4: per sample 27 bytes (number in two bytes, 24 characters, start offset);
// 5: the UUIDs of the loaded libraries; 6 to 9: a bit per sample number.
#include <algorithm>

#include "midi/NautilusDevice.h"

namespace tvtest {

namespace {

Bytes Unpack7(const uint8_t* packed, size_t n)
{
    Bytes out;
    for (size_t start = 0; start + 1 < n; start += 8)
        for (size_t i = 0; i < 7 && start + 1 + i < n; ++i)
            out.push_back(static_cast<uint8_t>((packed[start + 1 + i] & 0x7F) | ((packed[start] >> i) & 1) << 7));
    return out;
}

void Text(Bytes& out, const std::string& text, size_t field)
{
    for (size_t i = 0; i < field; ++i)
        out.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
}

// Bit k of byte j set for every loaded sample numbered 8j + k.
Bytes LoadBits(const std::vector<CatalogueSample>& samples)
{
    Bytes bits;
    for (const CatalogueSample& sample : samples) {
        const size_t at = static_cast<size_t>(sample.number) / 8;
        if (bits.size() <= at)
            bits.resize(at + 1, 0);
        if (sample.loaded)
            bits[at] |= static_cast<uint8_t>(1 << (sample.number % 8));
    }
    return bits;
}

}  // namespace

Bytes NautilusDevice::CatalogueNotice(int subCode) const
{
    Bytes m = Header();
    m.insert(m.end(), {0x31, static_cast<uint8_t>(subCode & 0x7F), 0xF7});
    return m;
}

std::vector<Bytes> NautilusDevice::CatalogueReplies(const Bytes& request) const
{
    if (samples.silent)
        return {};
    const int sub = request[7];
    Bytes reply = Header();
    reply.insert(reply.end(), {0x31, static_cast<uint8_t>(sub)});
    Bytes data;
    const std::vector<CatalogueSample>* bank = nullptr;
    if (request[6] == 0x30) {
        const int exs = request[8] << 7 | request[9];
        reply.insert(reply.end(), {request[8], request[9]});
        const CatalogueLibrary* library = nullptr;
        for (const CatalogueLibrary& l : samples.libraries)
            if (l.exs == exs)
                library = &l;
        if (library && library->banks.count(sub >= 6 ? sub - 5 : sub))
            bank = &library->banks.at(sub >= 6 ? sub - 5 : sub);
        if (sub == 0) {
            for (const CatalogueLibrary& l : samples.libraries) {
                data.insert(data.end(), {static_cast<uint8_t>(l.exs >> 8), static_cast<uint8_t>(l.exs & 0xFF)});
                Text(data, l.longName, 24);
            }
        } else if (sub >= 1 && sub <= 4) {
            const size_t count = bank ? bank->size() : 0;
            data.insert(data.end(), {static_cast<uint8_t>(count >> 8), static_cast<uint8_t>(count & 0xFF)});
            for (size_t i = 0; i < count; ++i)
                Text(data, (*bank)[i].name, 24);
            for (size_t i = 0; i < count; ++i)
                data.push_back(static_cast<uint8_t>((*bank)[i].startOffset));
        } else if (sub == 5) {
            for (const CatalogueLibrary& l : samples.libraries)
                if (l.loaded && l.exs >= 1) {
                    const size_t at = static_cast<size_t>(l.exs - 1) / 8;
                    if (data.size() <= at)
                        data.resize(at + 1, 0);
                    data[at] |= static_cast<uint8_t>(1 << ((l.exs - 1) % 8));
                }
        } else if (sub >= 6 && sub <= 9) {
            // Here the samples are numbered by their places in the bank.
            std::vector<CatalogueSample> placed = bank ? *bank : std::vector<CatalogueSample>();
            for (size_t i = 0; i < placed.size(); ++i)
                placed[i].number = static_cast<int>(i);
            data = LoadBits(placed);
        } else if (sub >= 13 && sub <= 16) {
            const std::vector<std::string>& names = samples.ramNames[sub - 13];
            for (size_t i = 0; i < names.size(); ++i) {
                data.insert(data.end(), {static_cast<uint8_t>(i >> 8), static_cast<uint8_t>(i & 0xFF)});
                Text(data, names[i], 24);
            }
        } else {
            return {Report(2)};
        }
    } else {
        const Bytes uuid = Unpack7(request.data() + 8, 19);
        const CatalogueLibrary* library = nullptr;
        for (const CatalogueLibrary& l : samples.libraries)
            if (std::equal(l.uuid.begin(), l.uuid.end(), uuid.begin()))
                library = &l;
        const int kind = sub >= 6 ? sub - 5 : sub;
        if (library && library->banks.count(kind))
            bank = &library->banks.at(kind);
        if (sub == 0 || sub == 5)
            reply.resize(reply.size() + 19, 0);
        else
            reply.insert(reply.end(), request.begin() + 8, request.begin() + 27);
        reply.resize(reply.size() + 4, 0);
        if (sub == 0) {
            for (const CatalogueLibrary& l : samples.libraries) {
                data.insert(data.end(), l.uuid.begin(), l.uuid.end());
                data.push_back(static_cast<uint8_t>(l.type));
                Text(data, l.shortName, 80);
                Text(data, l.longName, 80);
            }
        } else if (sub >= 1 && sub <= 4) {
            for (const CatalogueSample& s : bank ? *bank : std::vector<CatalogueSample>()) {
                data.insert(data.end(), {static_cast<uint8_t>(s.number >> 8), static_cast<uint8_t>(s.number & 0xFF)});
                Text(data, s.name, 24);
                data.push_back(static_cast<uint8_t>(s.startOffset));
            }
        } else if (sub == 5) {
            for (const CatalogueLibrary& l : samples.libraries)
                if (l.loaded)
                    data.insert(data.end(), l.uuid.begin(), l.uuid.end());
        } else if (sub >= 6 && sub <= 9) {
            data = bank ? LoadBits(*bank) : Bytes();
        } else {
            return {Report(2)};
        }
    }
    const Bytes packed = Pack7(data);
    reply.insert(reply.end(), packed.begin(), packed.end());
    reply.push_back(0xF7);
    return {reply};
}

}  // namespace tvtest
