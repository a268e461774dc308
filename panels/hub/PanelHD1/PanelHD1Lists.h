// The HD-1 program editor's text lists and number tables, which its templates name by number.
#pragma once

namespace HD1Lists {

// Entries of a text list; 0 for a list that is not defined.
int TextSize(int list);
// Copies entry `index` of `list` into `out` and returns 1; 0 for an undefined list or an index
// outside it, leaving `out` alone.
int Text(int list, int index, char* out);
// Values of a number table; 0 for a table that is not defined.
int TableSize(int table);
// Entry `index` of `table`; 0 outside it.
long Table(int table, int index);

}  // namespace HD1Lists
