// Fuzzes AutoSense's reading of an identity reply: the first byte chooses the manufacturer ID's
// size (bit 0 and 1), whether any length is taken (bit 7) and the records' minimum-version mode
// (bit 6); the rest is the reply. A reply taken must be an identity reply whose nine identity
// bytes lie within it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "studio/AutoSense.h"

namespace {

void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "autosense fuzzer: %s\n", what);
        abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t mode = data[0];
    const BYTE* reply = data + 1;
    const size_t length = size - 1;
    autosense::InquirySettings settings;
    settings.idSize = (mode & 3) == 3 ? 3 : 1;
    settings.length = (mode & 0x80) != 0 ? -1 : (settings.idSize == 1 ? 15 : 17);
    if (length >= 8)
        for (int i = 0; i < 3; ++i)
            settings.id[i] = reply[5 + i];
    const int start = autosense::IdentityDataStart(settings, reply, length);
    if (start < 0)
        return 0;
    Check(autosense::IsIdentityReply(reply, length), "not an identity reply");
    Check(static_cast<size_t>(start) + 9 <= length, "identity bytes outside the reply");
    autosense::IdentityRecord record;
    for (int i = 0; i < 4; ++i)
        record.family[i] = static_cast<int8_t>(reply[start + i]);
    record.minimumVersion = (mode & 0x40) != 0 ? 1 : 0;
    Check(autosense::RecordMatches(record, reply + start), "a reply does not match its own identity");
    (void)autosense::FoundDevice(reply[2], -1);
    return 0;
}
