/*
 * Splits the value into 7-bit groups from the low end and appends them reversed: 200 becomes 0x81
 * 0x48.
 */
#include "core/disk/SeqVarLen.h"

void DiskSeqWriteVarLen(std::vector<BYTE>& out, DWORD value)
{
    BYTE groups[5];
    int count = 0;
    do {
        groups[count++] = BYTE(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    while (count > 0) {
        --count;
        out.push_back(BYTE(groups[count] | (count > 0 ? 0x80 : 0)));
    }
}
