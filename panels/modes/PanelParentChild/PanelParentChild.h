// PanelParentChild: the device's parent/child library, loaded by the set window. It knows the
// device's banks, where inside each kind of object the references to other objects lie and how
// a stored reference turns into a bank and a patch: it lists the children of a patch, writes the
// reference text a bank window shows and rewrites references when patches move into the set or
// swap places. It keeps no state of its own (its text and child searches run on the set
// window's worker threads, several at once); every byte goes through the host callback.
#pragma once

#include "sets/ParentChild.h"

class PanelParentChild : public ParentChildDll {
public:
    // ParentChildDll
    int GetVersion() override;                                                          // 004
    bool GetNamesFor(int bankId, int patch, char* out) override;                        // 009
    int isParentOrChild(int bankId) override;                                           // 010
    bool isChild(int bankId) override;                                                  // 011
    bool isParent(int bankId) override;                                                 // 012
    bool GetChildReferences(int bankId, int patch, CDWordArray* list) override;         // 013
    bool NotifyPreMoveBankToSetBank(MoveInfo* moves, MoveInfo* childMoves) override;    // 014
    bool NotifyPostMoveBankToSetBank(MoveInfo* moves, MoveInfo* childMoves,
                                     CDWordArray* modified) override;                   // 015
    bool NotifyMoveBankToBank(MoveInfo* swaps, CDWordArray* modified) override;         // 016
    const int* GetParentsOfID(int bankId) override;                                     // 017
    const int* GetChildrenOfID(int bankId) override;                                    // 018

    // ---- Conversions between stored reference numbers and (bank ID, patch) ----
    // Each gives -1 (or false) for a number or bank that names nothing.
    static int ProgramBankToBankID(int bank);
    static int ProgramBankIDToBank(int bankId);
    // Combination banks 0 to 13 only: a set-list slot's bank reaches 63, and bank + 9888 would
    // name program and drum-kit banks.
    static int CombiBankToBankID(int bank);
    static int CombiBankIDToBank(int bankId);
    // Drum kits: one stored byte; 152 to 160 are the general-MIDI kits, which have no bank. The
    // backward form may exceed 255 (the last kit banks), which no stored byte can name.
    static bool GetBankAndPatchFromDrumRef(int ref, int& bankId, int& patch);
    static int GetDrumRefFromBankAndPatch(int bankId, int patch);
    // Wave sequences: 16 bits.
    static bool GetBankAndPatchFromWSRef(int ref, int& bankId, int& patch);
    static int GetWSRefFromBankAndPatch(int bankId, int patch);
    // Arpeggio patterns: 16 bits; 0 to 4 name no pattern.
    static bool GetBankAndPatchFromArp(int ref, int& bankId, int& patch);
    static int GetArpFromBankAndPatch(int bankId, int patch);

    // A set-list slot: type (0 combination, 1 program, 2 song, 3 none), bank (bits 0-4 in one
    // byte, bit 5 in another) and number. False when a byte could not be read; the write then
    // writes nothing.
    bool GetSetListPatch(DataFile* file, int setList, int slot, int& type, int& bank, int& number);
    bool SetSetListPatch(DataFile* file, int setList, int slot, int type, int bank, int number);

private:
    void GetNamesForCombi(int bankId, int patch, char* out);
    void GetNamesForProgram(int bankId, int patch, char* out);
    void GetNamesForDrums(int bankId, int patch, char* out);
    void GetNamesForWaveSeq(int bankId, int patch, char* out);
    void GetNamesForSetList(int bankId, int patch, char* out);
    void GetNamesForArp(int bankId, int patch, char* out);
    void GetNamesForDrumTracks(int bankId, int patch, char* out);
    void doGetNamesForDrums(int ref, char* out);
    void doGetNamesForWaveSeq(int bankId, int patch, char* out);
    void doGetNamesForArp(int ref, char* out);
    void AddSetListReferences(int bankId, int patch, char* at, int slotType, int room);
};
