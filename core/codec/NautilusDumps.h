// The Korg Nautilus module's data files as they go to the device (core/codec/NautilusLayout.h):
// the heads of their dump messages written for where the data are. The MIDI transport applies
// it to every data file it sends, the global hub before it sends a bank.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/DataFile.h"
#include "core/codec/NautilusLayout.h"

namespace nautilus::layout {

// The module's driver of the data file when it is one of the module's (Korg, its id) in the
// current layout, else null.
inline const Driver* DriverOf(const DataFile* file)
{
    const Synth* s = file != nullptr ? file->m_pShdr : nullptr;
    if (s == nullptr || file->m_pBody == nullptr || s->m_storageFormat != kStorageFormat || s->m_manufacturerId != 0x42)
        return nullptr;
    static const std::vector<Driver> drivers = Drivers();
    return FindDriver(drivers, s->m_instrumentId);
}

// Every dump message of the data file as it goes to the device: each head on the SysEx channel
// (header byte 67) and each bank slot's dumps addressed to the slot they are in, as the device
// stores a dump where its head says. A copy or swap of bank slots moves them whole, heads
// included, and a new object starts on channel 0. Only heads of the device's dumps are written;
// nothing outside the data.
inline void AddressDumps(DataFile* file)
{
    const Driver* d = DriverOf(file);
    const Kind* k = d != nullptr ? FindKind(d->kind) : nullptr;
    if (k == nullptr)
        return;
    const Synth* s = file->m_pShdr;
    const uint8_t channel = static_cast<uint8_t>(0x30 | (s->m_channel & 0x0F));
    auto address = [&](uint8_t* at, size_t room, uint8_t function, int index) {
        static const uint8_t kStart[] = {0xF0, 0x42, 0x30, 0x00, 0x01, 0x5D};
        const size_t head = function == kObjectDump ? kBankHead : kEditHead;
        if (room < head || at[0] != kStart[0] || at[1] != kStart[1] || (at[2] & 0xF0) != kStart[2] ||
            at[3] != kStart[3] || at[4] != kStart[4] || at[5] != kStart[5] || at[6] != function)
            return;
        at[2] = channel;
        if (function == kObjectDump) {
            at[8] = static_cast<uint8_t>(d->bank & 0x7F);
            at[9] = static_cast<uint8_t>(index >> 7 & 0x7F);
            at[10] = static_cast<uint8_t>(index & 0x7F);
        }
    };
    const uint64_t body = file->m_bodyLen;
    if (d->IsEditor()) {
        address(file->m_pBody, static_cast<size_t>(body), kEditDump, 0);
        if (d->kind == kSongKind && kSongSecondAt < body)
            address(file->m_pBody + kSongSecondAt, static_cast<size_t>(body - kSongSecondAt), kEditDump, 0);
        return;
    }
    if (s->m_paramOffset != kBankHead || s->m_patchStride == 0)
        return;
    for (uint64_t p = 0; p < s->m_patchCount; ++p) {
        const uint64_t slot = s->m_headerSize + p * s->m_patchStride;
        if (slot >= body)
            return;
        const uint64_t end = std::min<uint64_t>(slot + s->m_patchStride, body);
        uint8_t* at = file->m_pBody + slot;
        const int index = d->firstIndex + static_cast<int>(p);
        address(at, static_cast<size_t>(end - slot), kObjectDump, index);
        if (d->kind == kSongKind && slot + kSongSecondAt < end)
            address(at + kSongSecondAt, static_cast<size_t>(end - slot - kSongSecondAt), kObjectDump, index);
    }
}

}  // namespace nautilus::layout
