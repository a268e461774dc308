// The one process-wide cut list of collection entries, shared by every collection window. Its
// entries own their data (a data file or a set document).
#pragma once

class CPtrArray;
class VTDataList;

CPtrArray& CutList();
// Empties the cut list, freeing its entries with their data; the program calls it at exit.
void DBaseFreeCutDataList();
// Empties the cut list and fills it with the given entries, in order.
void SetDBaseClipboard(CPtrArray* entries);
// Frees a chain of entries with their data files or set documents.
void DBaseFreeData(VTDataList* chain);
