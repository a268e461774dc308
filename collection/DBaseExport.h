// The collection's exports without a window: the kinds with their writer types, the entries an
// export takes, and the properties text (RFC 4180 quoting where a field needs it).
#pragma once

#include <string>
#include <vector>

#include "collection/DBaseCells.h"
#include "hostshim/Types.h"

class VTDataList;

struct DBaseExportKind {
    const char* typeName;
    const char* extension;
    int diskMidiType;  // 0: none (sets only)
    int setValue;      // message 33217's wParam for a set
    bool banksOnly;
};
constexpr int kDBaseExportKinds = 11;
// Kind 0 to 10; null for any other.
const DBaseExportKind* DBaseExportKindOf(int kind);
// The export command of kind 0 to 10 (kind 2 has none: 0); -1 when the command is no export.
int DBaseExportKindOfCommand(UINT command);

// The data-file entries an export of `kind` takes from the selection, in order: a data file when
// the kind takes every data file or it is a bank; a set's components by the same rule.
std::vector<VTDataList*> DBaseExportEntries(const std::vector<VTDataList*>& selected, int kind);

extern const char kDBasePropertiesHeader[];
// A field as written: in double quotes, with its quotes doubled, when it holds a comma, a quote
// or a line break; else as it is.
std::string DBaseCsvField(const std::string& text);
// The header line and, for every entry with a data file, its 18 cells each followed by a comma.
std::string DBasePropertiesText(const std::vector<VTDataList*>& entries, const DBaseCellMode& mode);
