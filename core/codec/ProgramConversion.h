// Copies programs, combinations and set lists between the related Kronos and Nautilus layouts.
#pragma once

struct DataFile;

// Converts the source data into the destination: into patch `index` when the destination keeps
// defined-patch bits (a bank), else into its only patch. Bank-to-bank pairs convert every
// defined source patch into the same index. True when something was converted; the converted
// destination patches are marked defined. False for any other pair of instrument ids, for a
// data-type name mismatch with a destination that holds defined patches (after a message box
// for bank-to-bank copies), and when the data do not hold the blocks to move.
bool ConvertKronosNautilusPatchToBank(DataFile* source, DataFile* dest, int index);
