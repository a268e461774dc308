// The collection's exports without a window.
#include "collection/DBaseExport.h"

#include <iterator>

#include "core/DataFile.h"
#include "core/disk/VTDataList.h"
#include "sets/VTGrpDoc.h"

namespace {

// A row's position is the kind number that DBaseExportKindOf takes. setValue is a separate number:
// it equals the position in nearly all rows, but Reaper in row 7 holds 8 and midnam XML in row 8
// holds 7, so one cannot be derived from the other.
const DBaseExportKind kKinds[kDBaseExportKinds] = {
    {"Standard MIDI File", "mid", 1, 0, false},
    {"MIDIX", "syx", 2, 1, false},
    {"Bank Names", "txt", 3, 2, false},
    {"Text", "txt", 7, 3, false},
    {"Cakewalk 3.0 INI", "ini", 4, 4, true},
    {"SONAR/Cakewalk", "ins", 5, 5, true},
    {"Cubase Patchscript", "txt", 0, 6, false},
    {"Reaper", "ReaBank", 0, 8, false},
    {"midnam XML", "midnam", 0, 7, false},
    {"Logic Environment", "Logic", 0, 9, false},
    {"Jammer Patch List", "dev", 0, 10, false},
};
// Runs parallel to kKinds, so a row added or moved there needs the same change here. The 0 in
// third place stands for Bank Names, which has no command.
constexpr UINT kKindCommands[kDBaseExportKinds] = {33272, 33273, 0,     33274, 33275, 33276,
                                                   33277, 33282, 33285, 33286, 33289};
static_assert(std::size(kKinds) == std::size(kKindCommands));

bool Takes(const DataFile* file, const DBaseExportKind& kind)
{
    return file != nullptr && (!kind.banksOnly || IsBankFile(file));
}

}  // namespace

const char kDBasePropertiesHeader[] =
    "Name,Type,SysEx Ch,Port Out,Date,size,Key 1,Key 2,Key 3,Key 4,Comments,Author,Song,"
    "Musician,Band,Long Name,Copyright,Uses\n";

const DBaseExportKind* DBaseExportKindOf(int kind)
{
    return kind >= 0 && kind < kDBaseExportKinds ? &kKinds[kind] : nullptr;
}

int DBaseExportKindOfCommand(UINT command)
{
    // Without this test command 0 would match the placeholder of kind 2 and be answered as an
    // export.
    if (command == 0)
        return -1;
    for (int kind = 0; kind < kDBaseExportKinds; ++kind)
        if (kKindCommands[kind] == command)
            return kind;
    return -1;
}

std::vector<VTDataList*> DBaseExportEntries(const std::vector<VTDataList*>& selected, int kind)
{
    std::vector<VTDataList*> taken;
    const DBaseExportKind* k = DBaseExportKindOf(kind);
    if (k == nullptr)
        return taken;
    for (VTDataList* entry : selected) {
        if (entry->m_pDataFile != nullptr) {
            if (Takes(entry->m_pDataFile, *k))
                taken.push_back(entry);
            continue;
        }
        // A null child document or one of another class gives a null set here, and the entry adds
        // nothing. The components go in at the set's own place. A component without a data file is
        // refused by Takes, so sets are opened one level deep.
        auto* set = dynamic_cast<VTGrpDoc*>(entry->m_pChildDoc);
        for (VTDataList* c = set != nullptr ? set->GetDataList() : nullptr; c != nullptr; c = c->m_pNext)
            if (Takes(c->m_pDataFile, *k))
                taken.push_back(c);
    }
    return taken;
}

std::string DBaseCsvField(const std::string& text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (char c : text) {
        // Example: say "hi" is written as "say ""hi""" with the outer quotes added around it.
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string DBasePropertiesText(const std::vector<VTDataList*>& entries, const DBaseCellMode& mode)
{
    std::string text = kDBasePropertiesHeader;
    for (VTDataList* entry : entries) {
        if (entry == nullptr || entry->m_pDataFile == nullptr)
            continue;
        // The comma follows the last cell too, so a row ends in an empty field after its 18 cells.
        // The column numbers must stay in the order of the names in kDBasePropertiesHeader.
        for (int column = 0; column < kDBaseColumns; ++column)
            text += DBaseCsvField(GetItemText(entry->m_pDataFile, column, mode)) + ",";
        text += "\n";
    }
    return text;
}
