// The device's SysEx conventions, shared by every panel library of the device: the header
// F0 42 3g 00 01 5D, 7-bit numbers, bulk data packed 7 bytes into 8, signed 21-bit values and the
// acknowledged send.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/codec/NautilusLayout.h"

class VTAccess;

namespace nautilus {

constexpr unsigned char kManufacturer = 0x42;
constexpr unsigned char kModel[3] = {0x00, 0x01, 0x5D};
constexpr size_t kHeaderLength = 6;
constexpr size_t kFunctionByte = 6;
// The device's acknowledge message; byte 2 takes the channel, FF matches any byte.
constexpr unsigned char kAckMessage[9] = {0xF0, 0x42, 0x30, 0x00, 0x01, 0x5D, 0x24, 0xFF, 0xF7};

// Writes the header with channel g (0 to 15) into out[0..5].
void WriteHeader(unsigned char* out, int channel);
// Whether the message starts with the device header; channel -1 accepts any channel nibble.
bool HasHeader(const unsigned char* data, size_t length, int channel);

// A number of count 7-bit groups, most significant first.
uint32_t Read7Bit(const unsigned char* data, int count);
// The signed 21-bit value of three 7-bit bytes, the first highest; bit 6 of it is the sign.
int32_t Signed21(unsigned char high, unsigned char middle, unsigned char low);

// Bytes that n data bytes take packed, and data bytes that n packed bytes hold
// (core/codec/NautilusLayout.h).
using layout::PackedLength;
using layout::UnpackedLength;
// Packs n data bytes; out holds PackedLength(n) bytes. Returns the bytes written.
size_t Pack(const unsigned char* in, size_t n, unsigned char* out);
// Unpacks n packed bytes; out holds UnpackedLength(n) bytes. Returns the bytes written.
size_t Unpack(const unsigned char* in, size_t n, unsigned char* out);

// Sends a message that the device answers with its acknowledge message: the output port waits
// up to `timeout` milliseconds after it for the channelised acknowledge before it sends on.
void SendAcknowledged(VTAccess* access, unsigned char* message, unsigned length, unsigned timeout);

}  // namespace nautilus
