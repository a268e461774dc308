// The texts of the collection list's cells, as plain functions of an entry. The list asks for
// them when it draws a row and its header sort compares them.
#pragma once

#include <string>

class VTBasics;
class VTDataList;
class VTGrpDoc;
struct DataFile;
struct Synth;

constexpr int kDBaseColumns = 18;

struct DBaseCellMode {
    bool compact = false;     // the single-instrument editor's list
    bool hosted = false;      // inside a plug-in host
};

// The patch name every row and lookup of the collection uses: BuildName over the data file's
// names part and data.
std::string DBaseBuildName(const DataFile* file);
// The "Type" column.
std::string Column1Str(const DataFile* file, const DBaseCellMode& mode);
// One cell of a data-file entry; columns above 17 are empty.
std::string GetItemText(const DataFile* file, int column, const DBaseCellMode& mode);
// The name of a set entry: the set's name, its first member's file name in parentheses unless
// it is "new", and " [Synchronized]".
std::string InstrumentNameFromVTGrpDoc(VTGrpDoc* set);
// What a row shows in a column, with "[unnamed]", " (LINK)" and "Unknown" as the list adds them.
std::string DBaseCellText(VTDataList* entry, int column, const DBaseCellMode& mode);
