// References written into the shipped set's objects at their own offsets, as the device keeps
// them: set-list slots, combination and song timbres and arpeggiator blocks, program blocks and
// an HD-1 program's oscillators. Fresh objects hold zeros: every slot names combination 0 of
// bank A, every timbre program 0 of bank A, and those have empty names.
#pragma once

#include <string>
#include <vector>

#include "tests/support/panels/NautilusSetWindow.h"

namespace pcref {

using tvtest::NautilusSetWindow;

constexpr int kSlotSize = 543;
constexpr int kTimbreAt = 2632;
constexpr int kTimbreSize = 188;
constexpr int kBlockAt = 2440;
constexpr int kCombiBlock = 44;
constexpr int kProgramBlock = 28;
enum SlotType { kCombi = 0, kProgram = 1, kSong = 2, kNone = 3 };

inline void Slot(const NautilusSetWindow& set, WORD id, int list, int slot, int type, int bank, int number)
{
    const int at = slot * kSlotSize;
    set.Put(id, list, at + 48, type);
    set.Put(id, list, at + 49, bank & 0x1F);
    set.Put(id, list, at + 50, number);
    set.Put(id, list, at + 52, (bank & 0x20) != 0 ? 0x80 : 0);
}
inline void ClearSlots(const NautilusSetWindow& set, WORD id, int list)
{
    for (int slot = 0; slot < 128; ++slot)
        set.Put(id, list, slot * kSlotSize + 48, kNone);
}
// A timbre (or track) naming a program; `on` false sets its status bit 7.
inline void Timbre(const NautilusSetWindow& set, WORD id, int patch, int k, int bank, int number, bool on = true)
{
    const int at = kTimbreAt + k * kTimbreSize;
    set.Put(id, patch, at, number);
    set.Put(id, patch, at + 1, bank);
    set.Put(id, patch, at + 34, on ? 0 : 0x80);
}
inline void TimbresOff(const NautilusSetWindow& set, WORD id, int patch)
{
    for (int k = 0; k < 16; ++k)
        set.Put(id, patch, kTimbreAt + k * kTimbreSize + 34, 0x80);
}
// Arpeggio entry 0 or 1 of a combination block.
inline void CombiArp(const NautilusSetWindow& set, WORD id, int patch, int block, int entry, int ref,
                     bool active = true)
{
    const int at = kBlockAt + block * kCombiBlock + entry * 16;
    set.PutWord(id, patch, at, ref);
    set.Put(id, patch, at + 3, active ? 0x10 : 0);
}
inline void CombiPattern(const NautilusSetWindow& set, WORD id, int patch, int block, int pattern)
{
    const int at = kBlockAt + block * kCombiBlock;
    set.Put(id, patch, at + 32, 0);
    set.PutWord(id, patch, at + 36, pattern);
    set.Put(id, patch, at + 38, 1);
}
inline void ProgramArp(const NautilusSetWindow& set, WORD id, int patch, int block, int ref, bool active = true)
{
    const int at = kBlockAt + block * kProgramBlock;
    set.PutWord(id, patch, at, ref);
    set.Put(id, patch, at + 3, active ? 0x10 : 0);
}
inline void ProgramPattern(const NautilusSetWindow& set, WORD id, int patch, int block, int pattern)
{
    const int at = kBlockAt + block * kProgramBlock;
    set.Put(id, patch, at + 16, 0);
    set.PutWord(id, patch, at + 20, pattern);
    set.Put(id, patch, at + 22, 1);
}
// HD-1 programs.
inline void OscMode(const NautilusSetWindow& set, WORD id, int patch, int mode) { set.Put(id, patch, 2552, mode); }
inline void Zone(const NautilusSetWindow& set, WORD id, int patch, int osc, int zone, int ref, int type = 2)
{
    set.Put(id, patch, (osc == 1 ? 2768 : 3234) + 22 * zone, type);
    set.PutWord(id, patch, (osc == 1 ? 2786 : 3252) + 22 * zone, ref);
}
inline void Kit(const NautilusSetWindow& set, WORD id, int patch, int osc, int ref)
{
    set.Put(id, patch, osc == 1 ? 2786 : 3252, ref);
}

// The children the library lists, as (patch, bank ID) pairs.
inline std::vector<std::pair<int, int>> Children(const NautilusSetWindow& set, int id, int patch)
{
    CDWordArray list;
    set.Library()->GetChildReferences(id, patch, &list);
    std::vector<std::pair<int, int>> children;
    for (int i = 0; i < list.GetSize(); ++i)
        children.emplace_back(ReferencePatch(list[i]), ReferenceBank(list[i]));
    return children;
}

using Pairs = std::vector<std::pair<int, int>>;

}  // namespace pcref
