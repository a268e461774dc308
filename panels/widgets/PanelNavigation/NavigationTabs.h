// The navigation bar's tabs and rows: the template tables in the library's data, and the deep
// copies an object owns of them.
#pragma once

#include <cstdint>

struct _Row;

// One tab. A copy owns its sub-row.
struct _Tab {
    _Row* subRow;  // shown in the upper row while this tab is selected; null for none
    uint16_t identifier;  // chooses the tab's action
    char first[16];
    char second[16];  // empty for one-line labels
    uint8_t keepsSelection;  // a click runs the action without selecting the tab
    uint8_t disabled;
    uint8_t hidden;
    // Lower index in the low four bits, upper index in the high four bits; 0 for none.
    uint8_t remembered;
};
static_assert(sizeof(_Tab) == 48);

// A row of tabs by position; a lower row uses positions 0 to 9, an upper row 0 to 8.
struct _Row {
    int32_t number;
    uint8_t selected;
    _Tab* tabs[10];
};

constexpr int kRowTabs = 10;
constexpr int kUpperTabs = 9;
// The EXi row's positions that follow the part shown (Common or an engine).
constexpr int kFirstEXiTab = 4;
constexpr int kEXiTabs = 6;

_Row* CopyRow(const _Row* row);
_Tab* CopyTab(const _Tab* tab);
// Deletes the row with every tab in it.
void DeleteRow(_Row* row);
// Deletes the tab with its sub-row.
void DeleteTab(_Tab* tab);

namespace Nautilus {

// The six mode rows.
extern _Row RowSetList;
extern _Row RowCombiMode;
extern _Row RowHD1Mode;
extern _Row RowSeqMode;
extern _Row RowGlobalMode;
extern _Row RowEXiMode;

// The tab sets of the EXi row's positions 4 to 9, by engine value: 0 the Common part, 1 AL-1,
// 2 CX-3, 3 STR-1, 4 MS-20, 5 PolySix, 6 MOD-7, 7 piano, 8 EP-1. An entry of identifier 0 is
// an empty position.
constexpr int kEXiTabSets = 9;
extern _Tab* const EXiTabSets[kEXiTabSets];

}  // namespace Nautilus
