// Import of a bank file of the Unisyn librarian: a type code naming the instrument, then the
// data of the instrument's data sets in a fixed order, read into a new set.
#pragma once

#include <cstddef>
#include <vector>

#include "hostshim/CString.h"
#include "hostshim/Types.h"

class CWnd;
class TVTDrvLst;
class VTBasics;
class VTDataList;
class VTDrvList;
class VTGrpDoc;

// One item of a format: ID 0 or below skips `size` bytes (below 0 with size 0: 16), 1 to 65535
// a component of that data-file ID (`size` the bytes of one patch in the file, 0 as the
// component's own), 65536 + s special layout s.
struct unisynItem {
    int id;
    DWORD size;
};

struct unisynFormat {
    const char* code;
    const char* module;
    WORD count;
    const unisynItem* items;
};

// The format table in search order.
const unisynFormat* UnisynFormats(size_t* count);

// Error codes of an import.
enum : int {
    kUnisynCannotOpen = 1,
    kUnisynUnknownType = 3,
    kUnisynNoModule = 4,
    kUnisynNoSet = 5,
    kUnisynNoDataSet = 6,
    kUnisynNoMemory = 7,
};

// One import. The instrument comes from the studio (StudioDoc) by the format's module name.
class unisynImport {
public:
    unisynImport(TVTDrvLst* studioWnd, const char* path);
    // Deletes a set it still owns.
    ~unisynImport();
    unisynImport(const unisynImport&) = delete;
    unisynImport& operator=(const unisynImport&) = delete;

    // The file is one of the program's own (it starts with "FORM").
    bool isVT();
    // Load, FindMatch, OpenSet: the error code.
    int Execute();
    bool Load();
    // What Load does with the file's bytes: the type, L and the data bytes present (never more
    // than L).
    void LoadBytes(const BYTE* bytes, size_t size);
    void FindMatch();
    void ProcessData(const unisynFormat& row, VTDrvList* instrument);
    // A new component of the data set `id` of the instrument, added to the set; null with the
    // error set.
    VTDataList* getDataList(VTDrvList* instrument, int id);
    // Special layout `item` from `position`; false when the data end before it (the component
    // it made is taken out again) or an error is set.
    bool advancedProcessing(VTDrvList* instrument, int item, size_t& position);
    // Hands the set to the installed opener (the set window); without one the set stays here.
    void OpenSet();
    // The set, which the caller then owns; null when there is none.
    VTGrpDoc* TakeSet();

    TVTDrvLst* studioWnd;
    CString path;
    int error = 0;
    char type[5] = {};
    DWORD length = 0;
    std::vector<BYTE> data;  // only the bytes the file holds
    VTBasics* basics;
    VTGrpDoc* setDoc = nullptr;

private:
    // Takes the set's last component out again and deletes it.
    void DropLastComponent();
};

// Opens a finished import in a set window, which takes the set over.
using UnisynSetOpener = void (*)(VTGrpDoc* set, CWnd* parent);
void SetUnisynSetOpener(UnisynSetOpener opener);
// The opener the program installs: a new set window over the set (VTGrp), child of the frame.
void OpenImportedSet(VTGrpDoc* set, CWnd* parent);

// The studio window's import: a file of the program's own goes to the frame (message 33018);
// otherwise the error code of the import (0 when the set was opened).
int UnisynImport(TVTDrvLst* studioWnd, const char* path);
