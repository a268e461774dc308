// Parent/child references: the interface of the parent/child libraries that ship with an
// instrument's editor files, the host callback they are given, the per-bank reference lists,
// and the rules of the reference engine that need no window (the library search, the name
// slots, the descendants of a patch). The libraries are built apart: the slot orders of
// ParentChildDll and ParentChildCallback are fixed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "bank/BankChildQuery.h"
#include "hostshim/Arrays.h"
#include "hostshim/Types.h"

class MoveInfo;
class TVTGrp;
class VTBasics;
struct DataFile;

// Reference value: patch << 16 | bank ID.
constexpr DWORD ParentChildReference(int patch, int bankId)
{
    return (static_cast<DWORD>(patch) << 16) | (static_cast<DWORD>(bankId) & 0xFFFF);
}
constexpr int ReferenceBank(DWORD value) { return static_cast<int>(value & 0xFFFF); }
constexpr int ReferencePatch(DWORD value) { return static_cast<int>(value >> 16); }

class ParentChildCallback;

// The library object. The base answers 0, null or nothing.
class ParentChildDll {
public:
    virtual ~ParentChildDll() = default;
    virtual void Initialize() {}
    virtual void Cleanup() {}
    virtual int GetVersion() { return 0; }
    virtual bool GetMultiNames(DataFile*, int /*bankId*/, const BYTE* /*data*/, int /*patch*/, char* /*out*/,
                               int /*size*/)
    {
        return false;
    }
    // Writes the multi's child numbers (64 signed 16-bit values) into row; the count written.
    virtual int GetReferencedPatchesForMulti(DataFile*, int /*bankId*/, const BYTE* /*data*/, int /*patch*/,
                                             int16_t* /*row*/)
    {
        return 0;
    }
    virtual int GetVoiceLimit(int /*bankId*/) { return 0; }
    virtual int GetVoicesPerMulti(int /*bankId*/) { return 0; }
    // The host gives 50,000 bytes.
    virtual bool GetNamesFor(int /*bankId*/, int /*patch*/, char* /*out*/) { return false; }
    // Bit 0: the bank can hold parents; bit 1: children.
    virtual int isParentOrChild(int /*bankId*/) { return 0; }
    virtual bool isChild(int /*bankId*/) { return false; }
    virtual bool isParent(int /*bankId*/) { return false; }
    // Appends (child patch << 16 | child bank ID) through the callback's AddToList.
    virtual bool GetChildReferences(int /*bankId*/, int /*patch*/, CDWordArray* /*list*/) { return false; }
    virtual bool NotifyPreMoveBankToSetBank(MoveInfo* /*first*/, MoveInfo* /*second*/) { return false; }
    virtual bool NotifyPostMoveBankToSetBank(MoveInfo* /*first*/, MoveInfo* /*second*/, CDWordArray* /*modified*/)
    {
        return false;
    }
    virtual bool NotifyMoveBankToBank(MoveInfo* /*moves*/, CDWordArray* /*modified*/) { return false; }
    // Library-owned lists of bank IDs ended by 0, or null.
    virtual const int* GetParentsOfID(int /*bankId*/) { return nullptr; }
    virtual const int* GetChildrenOfID(int /*bankId*/) { return nullptr; }

    // The host fills it before Initialize: the second pointer-sized word of every object.
    ParentChildCallback* callback = nullptr;
};

using GetParentChildInterfaceFn = ParentChildDll* (*)(const char* instrumentName);

// The host side. Name buffers hold 256 bytes.
class ParentChildCallback {
public:
    explicit ParentChildCallback(TVTGrp* setWindow);
    virtual ~ParentChildCallback() = default;
    virtual bool GetPatchName(int bankId, int patch, char* out);
    virtual bool GetByte(int bankId, int patch, unsigned offset, int64_t* out);
    virtual bool GetByte(DataFile* file, int patch, unsigned offset, int64_t* out);
    virtual bool SetByte(DataFile* file, int patch, unsigned offset, int value);
    virtual bool InvalidateNamesFor(int bankId, int patch);
    virtual bool GetDefined(int bankId, int patch);
    virtual bool GetDefinedInSet(TVTGrp* set, int bankId, int patch);
    virtual bool GetPatchNameInSet(TVTGrp* set, int bankId, int patch, char* out);
    virtual int GetMoveInfoCount(MoveInfo* moves);
    virtual bool AddMove(MoveInfo* moves, const char* name, int srcBank, int srcPatch, TVTGrp* dstSet, int dstBank,
                         int dstPatch);
    virtual bool GetMove(MoveInfo* moves, int index, char* nameOut, int* srcBank, int* srcPatch, TVTGrp** dstSet,
                         int* dstBank, int* dstPatch);
    virtual DataFile* GetDataFileFor(int bankId);
    virtual DataFile* GetDataFileFor(TVTGrp* set, int bankId);
    virtual bool GetPatchName(DataFile* file, int patch, char* out);
    virtual bool GetNewChildLocation(MoveInfo* moves, int srcBank, int srcPatch, int* dstBank, int* dstPatch);
    virtual bool AddToModList(CDWordArray* list, DWORD value);
    virtual bool AddToList(CDWordArray* list, DWORD value);

    TVTGrp* setWindow;
    VTBasics* basics;
};

// The reference lists of one child bank: for each patch, the parents that refer to it. Its bank
// document asks it whether a patch has any.
class parentChildLinks : public BankChildQuery {
public:
    explicit parentChildLinks(int count);
    ~parentChildLinks() override = default;
    bool IsBankElementAChild(int patch) override { return GetCount(patch) > 0; }
    virtual int GetCount(int patch) const;

    void Add(int patch, int parentBankId, int parentPatch);
    void RemoveAllReferences();
    void RemoveReferences(int parentBankId);
    void GetReferenceList(TVTGrp* setWindow, int patch, CStringArray& strings) const;
    int Patches() const { return static_cast<int>(lists.size()); }
    const std::vector<DWORD>& List(int patch) const { return lists.at(static_cast<size_t>(patch)); }

private:
    std::vector<std::vector<DWORD>> lists;
};

// The byte of `patch` at `offset` in a bank laid out as the data file's header says; false
// when it lies outside the data.
bool ParentChildGetByte(const DataFile* file, int patch, unsigned offset, int* value);
bool ParentChildSetByte(DataFile* file, int patch, unsigned offset, int value);

// ---- The library search ---------------------------------------------------------------------

struct ParentChildLibrarySearch {
    std::string path;     // the library to load; empty: none
    std::string refused;  // why a name or path from the set was refused; empty when none was
};

// The library for a component: the template's "Linux" folder (the instrument's own library,
// then the common one), then the program folder. The template name may name sub-folders of the
// instruments folder, never ".."; the instrument name must be plain; a candidate that exists
// but, links followed, lies outside its folder is refused.
ParentChildLibrarySearch FindParentChildLibrary(const char* instrumentsFolder, const char* programFolder,
                                               const char* templateName, const char* instrumentName);
// Whether a template name ends in ".klt", any case.
bool IsTemplateName(const char* name);

// ---- Name slots -----------------------------------------------------------------------------

// Appends name and ", " to the null-terminated slot while length + name + 3 < size - 2.
void AppendSlotName(char* slot, int size, const char* name);
// Removes a trailing space, then a trailing comma, and ends the slot with a 0.
void FinishSlot(char* slot, int size);

// ---- Descendants ----------------------------------------------------------------------------

// The direct children of a reference, then the descendants of each, collected depth first;
// each reference is followed once, so a cycle ends.
void CollectDescendants(CDWordArray& list, DWORD reference,
                        const std::function<void(DWORD, CDWordArray&)>& children);
// The values without repeats, each at its first place.
std::vector<DWORD> FirstOccurrences(const CDWordArray& list);
