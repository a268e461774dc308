// What the disk code needs of the layers above it: the shell's message box, and the bank editor's
// converters and the sets' data lists, which those layers install at start-up (a lower layer
// cannot call them directly).
#pragma once

#include "hostshim/Types.h"

struct DataFile;
class VTDataList;
class VTDoc;

// Messages between the collection files and the set documents.
constexpr UINT WM_VT_OPENSETFROMLIST = 33075;  // to the owner window, lParam a list: its document
constexpr UINT WM_VT_GETDATALIST = 33102;      // to a set document: its list

// Shows the text in a message box with the caption "Cancel" and one OK button; returns 0.
int AutoFalseMsg(const char* text);

// The bank editor's conversions between bank patches and single patches, installed by the bank
// editor at start-up. Until then nothing converts: every answer is a failure.
class VTBankConverters {
public:
    virtual ~VTBankConverters() = default;
    // Patch `patch` of the bank into the single-patch file: true when converted.
    virtual bool BankToEditConvert(DataFile* bank, DataFile* edit, int patch);
    virtual bool BankYamahaBankToEd(DataFile* bank, DataFile* edit, short patch);
    // Whether the bank's patches and the single patch are always moved by their converter, even
    // where both parameter counts match (the plain copy would move the parameter bytes alone).
    virtual bool LayoutPairConverts(const DataFile* bank, const DataFile* edit, bool toEdit);
    // The single patch into slot `patch` of the bank, telling the user why when it cannot.
    virtual bool BankFromEdit(DataFile* edit, DataFile* bank, int patch);
};
// Not owned; it must outlive its use. Null puts back the neutral answers.
void SetBankConverters(VTBankConverters* converters);
VTBankConverters& BankConverters();

// Stores the single patch `edit` as patch `patch` (0-based) of `bank` through the installed
// converters: true when done, which also marks the patch and the bank defined.
bool BankFromEdit(DataFile* edit, DataFile* bank, int patch);

// A set document's answer to message 33102: the list it holds, which stays the document's.
// The set code installs the function; without one a document holds no list.
using DocDataListFn = VTDataList* (*)(VTDoc* doc);
void SetDocDataListFn(DocDataListFn fn);
VTDataList* DocDataList(VTDoc* doc);
