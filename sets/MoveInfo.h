// MoveInfo: a list of patch moves, six parallel lists with one element per move. Bank windows
// get one from the set document (33135) and give it back to the set window (33136); the
// parent/child libraries read and fill them through the host callback, so the virtual
// operations keep their slot order.
#pragma once

#include "hostshim/Arrays.h"
#include "hostshim/CString.h"

class TVTGrp;

// One move as GetInfo gives it.
struct Move {
    CString name;
    int srcBank = 0;
    int srcPatch = 0;
    TVTGrp* dstSet = nullptr;
    int dstBank = 0;
    int dstPatch = 0;
};

class MoveInfo {
public:
    MoveInfo() = default;
    virtual ~MoveInfo() = default;

    // Nothing when a move with the same numbers and set is listed already (names not compared).
    virtual void Add(const char* name, int srcBank, int srcPatch, TVTGrp* dstSet, int dstBank, int dstPatch);
    // Outside the list every number is 0, the set null and the name empty.
    virtual void GetInfo(int index, CString& name, int& srcBank, int& srcPatch, TVTGrp*& dstSet, int& dstBank,
                         int& dstPatch) const;
    virtual void Clear();
    virtual void ClearEntry(int index);
    virtual int GetCount() const;
    virtual void SetDstNum(int index, int patch);
    virtual void SetDstID(int index, int bankId);
    // GetInfo as one record.
    Move At(int index) const;

    CDWordArray srcBanks;
    CDWordArray srcPatches;
    CPtrArray dstSets;
    CDWordArray dstBanks;
    CDWordArray dstPatches;
    CStringArray names;

private:
    bool InList(int index) const { return index >= 0 && index < GetCount(); }
};
