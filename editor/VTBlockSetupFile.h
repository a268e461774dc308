// The "Block Setup" INI file that carries a template's block list from one template to another,
// and the field rules of the block setup dialog, apart from its windows.
#pragma once

#include <string>
#include <vector>

#include "templates/VTBlock.h"

// What a block holds at most in its control list.
constexpr int kBlockMaxControls = 200;

// The text of an export of `blocks`: section "Block Setup" with "Count", then one section
// "Block %d" each; a null entry is written as "Defined" "0".
std::string BlockSetupText(const std::vector<VTBlock*>& blocks);
// Writes the export to a program-style path through a temporary file renamed over the old one;
// false when it could not be written.
bool ExportBlockSetup(const std::vector<VTBlock*>& blocks, const char* file);

enum class BlockImport { kRead, kMissing, kEmpty };
// Reads the blocks of a program-style path, in file order, into `out` (new blocks, owned by the
// caller); sections whose "Defined" is 0 are skipped. A control list never holds more than
// kBlockMaxControls numbers, and "Bytes in Block" of a control block is the number read.
BlockImport ImportBlockSetup(const char* file, std::vector<VTBlock*>& out);

// "Controls": decimal numbers each followed by a comma and an optional space, at most `count`
// and at most kBlockMaxControls; how many were read.
int ParseBlockControls(const char* text, int count, WORD* ids);

// The dialog's rules for typed fields.
// A start or end bit: typed bit + 1, 0 for an empty or non-numeric field.
BYTE BlockBitFromText(const char* text);
// Shown as stored - 1, empty for 0.
std::string BlockBitText(BYTE stored);
// Clamped to 0 ... dataLength.
int BlockFirstOffset(int typed, int dataLength);
// At least -8191; a positive value clamped to dataLength.
int BlockConditionOffset(int typed, int dataLength);
// A number only when the text begins with a digit; negative becomes 0; else 0.
int BlockDriverId(const char* text);
