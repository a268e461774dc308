// MoveInfo: the list of patch moves.
#include "sets/MoveInfo.h"

#include <cstdint>

namespace {

// Keeps patch moves as parallel lists in which one index describes one move, so adding or removing
// has to touch all six. GetInfo gathers an index back into separate values, which At packs into a
// record. Numbers are stored as DWORD and read back as int, so -1 is held as 0xFFFFFFFF and
// returns as -1.
DWORD Word(int value) { return static_cast<DWORD>(value); }
int SignedInt(DWORD value) { return static_cast<int>(static_cast<int32_t>(value)); }

}  // namespace

void MoveInfo::Add(const char* name, int srcBank, int srcPatch, TVTGrp* dstSet, int dstBank, int dstPatch)
{
    // A repeat that differs only in name leaves the first name in place.
    for (int i = 0; i < GetCount(); ++i)
        if (SignedInt(srcBanks[i]) == srcBank && SignedInt(srcPatches[i]) == srcPatch && dstSets[i] == dstSet &&
            SignedInt(dstBanks[i]) == dstBank && SignedInt(dstPatches[i]) == dstPatch)
            return;
    srcBanks.Add(Word(srcBank));
    srcPatches.Add(Word(srcPatch));
    dstSets.Add(dstSet);
    dstBanks.Add(Word(dstBank));
    dstPatches.Add(Word(dstPatch));
    names.Add(name != nullptr ? name : "");
}

void MoveInfo::GetInfo(int index, CString& name, int& srcBank, int& srcPatch, TVTGrp*& dstSet, int& dstBank,
                       int& dstPatch) const
{
    if (!InList(index)) {
        name = "";
        srcBank = srcPatch = dstBank = dstPatch = 0;
        dstSet = nullptr;
        return;
    }
    name = names[index];
    srcBank = SignedInt(srcBanks[index]);
    srcPatch = SignedInt(srcPatches[index]);
    dstSet = static_cast<TVTGrp*>(dstSets[index]);
    dstBank = SignedInt(dstBanks[index]);
    dstPatch = SignedInt(dstPatches[index]);
}

void MoveInfo::Clear()
{
    srcBanks.RemoveAll();
    srcPatches.RemoveAll();
    dstSets.RemoveAll();
    dstBanks.RemoveAll();
    dstPatches.RemoveAll();
    names.RemoveAll();
}

void MoveInfo::ClearEntry(int index)
{
    if (!InList(index))
        return;
    // Later moves slide down by one, so an index kept from before now means the following move.
    srcBanks.RemoveAt(index);
    srcPatches.RemoveAt(index);
    dstSets.RemoveAt(index);
    dstBanks.RemoveAt(index);
    dstPatches.RemoveAt(index);
    names.RemoveAt(index);
}

// One list stands for all six: InList's bound fits the others only while their lengths agree.
int MoveInfo::GetCount() const { return srcBanks.GetSize(); }

void MoveInfo::SetDstNum(int index, int patch)
{
    // Duplicates are not searched for here, so a change can leave two entries with the same move.
    if (InList(index))
        dstPatches[index] = Word(patch);
}

void MoveInfo::SetDstID(int index, int bankId)
{
    if (InList(index))
        dstBanks[index] = Word(bankId);
}

Move MoveInfo::At(int index) const
{
    Move move;
    GetInfo(index, move.name, move.srcBank, move.srcPatch, move.dstSet, move.dstBank, move.dstPatch);
    return move;
}
