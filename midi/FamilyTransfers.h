// The instrument families' built-in transfers (VTBasics::MidiIO and the routines it dispatches
// to), their constant messages and Synth positions.
#pragma once

#include "hostshim/Types.h"

class VTBasics;
struct Synth;

// Each returns the bytes transferred or a transfer code -1 to -15; data holds the data length.
int MidiReceiveRoland(VTBasics& basics, Synth* synth, unsigned char* data);
int MidiSendRoland(VTBasics& basics, Synth* synth, unsigned char* data);
// A Roland transfer of size bytes at address for a macro (data holds size bytes); the header is
// restored afterwards.
int MacroRoland(VTBasics& basics, Synth* synth, unsigned char* data, int address, int size,
                int handshake, int receive);
int YamahaMidiReceive(VTBasics& basics, Synth* synth, unsigned char* data);
int MidiReceiveCasio(VTBasics& basics, Synth* synth, unsigned char* data);
int MidiSendCasio(VTBasics& basics, Synth* synth, unsigned char* data);
int MidiSendEnsoniq(VTBasics& basics, Synth* synth, unsigned char* data);
void MidiIOSel(VTBasics& basics, Synth* synth);

// Synth offsets that the families read inside the request template and the parameter block.
constexpr int kSynthRolandAddressBytes = 79;  // 0 means 3 bytes, base address then at 126
constexpr int kSynthRolandPiece = 80;         // largest one-way request less 1; 0 means 128
constexpr int kSynthRolandBase = 81;          // base address when byte 79 is set, 4 bytes
constexpr int kSynthRolandBase3 = 126;        // base address when byte 79 is 0, 3 bytes
constexpr int kSynthEnsoniqRequest = 84;      // 10 bytes

// Receive flags (Synth byte 117).
constexpr BYTE kReceiveEndsWithF7 = 0x01;
constexpr BYTE kReceiveFixedSize = 0x02;
constexpr BYTE kReceiveGoOnAfterFailure = 0x08;

// Korg mode changes; byte 2 becomes 0x30 + channel. The instrument answers with 6 bytes.
constexpr int kKorgModeLength = 8;
constexpr int kKorgModeReply = 6;
constexpr BYTE kKorgProg[kKorgModeLength] = {0xF0, 0x42, 0x30, 0x19, 0x4E, 0x03, 0x10, 0xF7};
constexpr BYTE kKorgComb[kKorgModeLength] = {0xF0, 0x42, 0x30, 0x19, 0x4E, 0x01, 0x10, 0xF7};

// Ensoniq messages around a data send; bytes 3 (and 11) become the channel.
constexpr BYTE kEnsoniqMsg[16] = {0xF0, 0x0F, 0x02, 0x00, 0x0E, 0x26, 0x59, 0xF7,
                                  0xF0, 0x0F, 0x02, 0x00, 0x0F, 0x0D, 0x1D, 0xF7};
constexpr BYTE kEnsoniqMsg1[8] = {0xF0, 0x0F, 0x02, 0x00, 0x0E, 0x2F, 0x62, 0xF7};

// Casio commands and numbers of the 7-byte request.
constexpr BYTE kCasioReceivePatch = 0x10;
constexpr BYTE kCasioReceiveSequence = 0x14;
constexpr BYTE kCasioSendPatch = 0x20;
constexpr BYTE kCasioSendSequence = 0x24;
constexpr BYTE kCasioSequenceNumber = 0x61;
constexpr BYTE kCasioSinglePatch = 96;

// The Yamaha performance send of protocol 'C': the head, the entry flags and the parameters.
constexpr int kYamahaHead = 220;
constexpr int kYamahaEntryFlags = 169;
constexpr int kYamahaParamBase = 236;

// Whether the bytes stop inside a SysEx message (an F0 not closed by an F7).
bool EndsInsideSysEx(const BYTE* bytes, int length);
