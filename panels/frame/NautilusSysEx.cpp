/*
 * Builds, checks and sends the device's SysEx messages and converts their 7-bit data. Header
 * checks need one byte beyond the header, so a message that passes has a readable function byte.
 * Pack moves the top bits of up to seven bytes into a leading byte and Unpack puts them back; both
 * accept a shorter last group. SendAcknowledged brackets a transmission with the port's wait for
 * the acknowledge.
 */
#include "panels/frame/NautilusSysEx.h"

#include "controls/VTCustomInterface.h"

namespace nautilus {

void WriteHeader(unsigned char* out, int channel)
{
    out[0] = 0xF0;
    out[1] = kManufacturer;
    out[2] = static_cast<unsigned char>(0x30 | (channel & 0x0F));
    out[3] = kModel[0];
    out[4] = kModel[1];
    out[5] = kModel[2];
}

bool HasHeader(const unsigned char* data, size_t length, int channel)
{
    if (!data || length < kHeaderLength + 1)
        return false;
    if (data[0] != 0xF0 || data[1] != kManufacturer || data[3] != kModel[0] ||
        data[4] != kModel[1] || data[5] != kModel[2])
        return false;
    if ((data[2] & 0xF0) != 0x30)
        return false;
    return channel < 0 || (data[2] & 0x0F) == (channel & 0x0F);
}

uint32_t Read7Bit(const unsigned char* data, int count)
{
    uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 7) | (data[i] & 0x7F);
    return value;
}

int32_t Signed21(unsigned char high, unsigned char middle, unsigned char low)
{
    const int32_t raw = static_cast<int32_t>(Read7Bit(&high, 1) << 14 | (middle & 0x7F) << 7 |
                                             (low & 0x7F));
    // A set sign bit subtracts 2^21: 7F 7F 7F reads as 2097151 and becomes -1.
    return (high & 0x40) ? raw - (1 << 21) : raw;
}

size_t Pack(const unsigned char* in, size_t n, unsigned char* out)
{
    size_t written = 0;
    for (size_t start = 0; start < n; start += 7) {
        const size_t group = n - start < 7 ? n - start : 7;
        unsigned char top = 0;
        // Bit i of the leading byte is bit 7 of byte i, so the single byte 81 packs to 01 01.
        for (size_t i = 0; i < group; ++i)
            top |= static_cast<unsigned char>((in[start + i] >> 7) << i);
        out[written++] = top;
        for (size_t i = 0; i < group; ++i)
            out[written++] = in[start + i] & 0x7F;
    }
    return written;
}

size_t Unpack(const unsigned char* in, size_t n, unsigned char* out)
{
    size_t written = 0;
    // A leading byte with nothing after it yields no output.
    for (size_t start = 0; start + 1 < n; start += 8) {
        const unsigned char top = in[start];
        const size_t group = n - start - 1 < 7 ? n - start - 1 : 7;
        for (size_t i = 0; i < group; ++i)
            out[written++] =
                static_cast<unsigned char>((in[start + 1 + i] & 0x7F) | (((top >> i) & 1) << 7));
    }
    return written;
}

void SendAcknowledged(VTAccess* access, unsigned char* message, unsigned length, unsigned timeout)
{
    if (!access || !message)
        return;
    unsigned char ack[sizeof kAckMessage];
    for (size_t i = 0; i < sizeof ack; ++i)
        ack[i] = kAckMessage[i];
    access->Channelize(ack, sizeof ack);
    // The wait is set before transmitting, so it already applies to this message, and is cleared
    // afterwards so that later ones are not held.
    access->SetWaitForAck(ack, timeout);
    access->TransmitMidi(message, length);
    access->ClrWaitForAck();
}

}  // namespace nautilus
