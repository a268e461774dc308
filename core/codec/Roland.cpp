// Roland SysEx numbers and checksum.
#include "core/codec/Roland.h"

// Fills out from the last byte backwards, so 300 with count 2 gives 02 2C; value bits above 7 *
// count are dropped.
void RolandWrite(uint32_t value, int count, BYTE* out)
{
    for (int i = count - 1; i >= 0; --i) {
        out[i] = static_cast<BYTE>(value & 0x7F);
        value >>= 7;
    }
}

uint32_t RolandCalc(const BYTE* bytes, int count)
{
    uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 7) | (bytes[i] & 0x7F);
    return value;
}

BYTE RolandCheckSum(const BYTE* bytes, int count)
{
    unsigned sum = 0;
    for (int i = 0; i < count; ++i) {
        if (bytes[i] < 0x80)
            sum += bytes[i];
    }
    // Makes sum plus checksum end in seven zero bits: 40 and 7F add to BF, giving 41.
    return static_cast<BYTE>((0u - sum) & 0x7F);
}
