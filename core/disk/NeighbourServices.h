// What the disk code needs of the shell, the bank editor and the sets, in the least form, until
// those subsystems provide it under the same names.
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

// Stores the single patch `edit` as patch `patch` (0-based) of `bank`: true when done, which
// also marks the patch and the bank defined. Refused with a warning when the makers differ,
// when no patch is chosen, or when the patch sizes or storage formats differ (no converter
// exists here).
bool BankFromEdit(DataFile* edit, DataFile* bank, int patch);

// A set document's answer to message 33102: the list it holds, which stays the document's.
// The set code installs the function; without one a document holds no list.
using DocDataListFn = VTDataList* (*)(VTDoc* doc);
void SetDocDataListFn(DocDataListFn fn);
VTDataList* DocDataList(VTDoc* doc);
