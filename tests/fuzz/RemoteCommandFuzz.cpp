// Fuzzes the remote-command parser: the bytes are one UDP datagram. An accepted command must
// have the shape the parser promises, and building the message again from it must give the
// same bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "hostshim/Remote.h"

namespace {

void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "remote command fuzzer: %s\n", what);
        abort();
    }
}

void Pad(std::vector<uint8_t>& bytes)
{
    do
        bytes.push_back(0);
    while (bytes.size() % 4 != 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    HsRemoteCommand command;
    if (!HsParseRemoteCommand(data, size, &command))
        return 0;
    Check(command.words.size() >= 2 && command.words.size() <= kHsRemoteMaxWords, "word count");
    std::string address = "/VTXR";
    for (const std::string& word : command.words) {
        Check(!word.empty(), "empty word");
        for (char c : word)
            Check(c > 0x20 && c < 0x7F && std::strchr("/#*,?[]{}", c) == nullptr, "character");
        address += "/" + word;
    }
    Check(address.size() < kHsRemoteMaxAddress, "address length");
    std::vector<uint8_t> again(address.begin(), address.end());
    Pad(again);
    again.insert(again.end(), {',', 'i', 0, 0});
    const auto value = static_cast<uint32_t>(command.argument);
    for (int shift : {24, 16, 8, 0})
        again.push_back(static_cast<uint8_t>(value >> shift));
    Check(again.size() == size && std::memcmp(again.data(), data, size) == 0, "round trip");
    return 0;
}
