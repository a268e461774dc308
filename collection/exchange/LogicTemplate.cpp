// The environment document of a sequencer: a template package of the program's, copied with
// the instrument's name, up to 15 banks of 128 names and the banks' select messages written
// into fixed regions of its document data.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/stat.h>

#include "collection/exchange/BankSelectNames.h"
#include "collection/exchange/Exchange.h"
#include "collection/exchange/ExchangeText.h"
#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/disk/VTDataList.h"
#include "hostshim/SafeFile.h"

using namespace exchange;

namespace {

// Builds a sequencer document by splicing names and bank-select events into a binary template.
// Process collects the banks, loads the template for the number of modes and has WriteBlock
// assemble the document in memory, one block per mode; folders and files are created only after
// that has succeeded. Copied template bytes alternate with generated regions of fixed size, so the
// offsets in Blocks and the size constants depend on each other: changing one size moves
// everything behind it.
constexpr size_t kNameField = 30;
constexpr int kBanksPerMode = 15;
constexpr size_t kNameSlot = 16;
// 15 banks of 128 names of 16 bytes, 30720 bytes in all, written in full even when there are fewer
// banks.
constexpr size_t kNameTable = kBanksPerMode * 128 * kNameSlot;
constexpr int kEventRecords = 32;
constexpr size_t kEventSize = 16;
// Lies outside the slots 150 to 164 that WriteBlock gives to the banks.
constexpr BYTE kFillerSlot = 166;

// One mode's part of the document, in output order: an optional leading copy, the name field, a
// template piece, the name table, the event records and the tail. In the one-mode template the
// name field covers 315969 to 315998, the piece starts at 315999, and 315999 + 593 + 30720 + 512 =
// 347824 is where the tail starts.
struct Block {
    int mode;
    size_t from;
    // 0 in the later blocks, whose name field follows directly on the tail of the block before.
    size_t copyLength;
    size_t templateOffset;
    size_t templateLength;
    size_t tailOffset;
    size_t tailLength;
};

// The regions of the shipped templates, by the number of modes.
const std::vector<Block>& Blocks(int modes)
{
    static const std::vector<Block> kBlocks[4] = {
        {{0, 0, 315969, 315999, 593, 347824, 13606}},
        {{0, 0, 367899, 367929, 593, 399754, 12165}, {1, 0, 0, 411949, 593, 443774, 13606}},
        {{0, 0, 375809, 375839, 593, 407664, 12165},
         {1, 0, 0, 419859, 593, 451684, 12165},
         {2, 0, 0, 463879, 593, 495704, 13606}},
        {{0, 0, 383731, 383762, 593, 415586, 12165},
         {1, 0, 0, 427781, 593, 459606, 12165},
         {2, 0, 0, 471801, 593, 503626, 12165},
         {3, 0, 0, 515821, 593, 547646, 13606}}};
    // Valid for 1 to 4 only, without a check here; Process refuses other counts before it calls.
    return kBlocks[modes - 1];
}

class LogicBank {
public:
    LogicBank(VTBasics& basics, std::vector<VTDataList*> entries, DataFile* file)
        : m_basics(basics), m_entries(std::move(entries)), m_file(file),
          m_list(std::make_unique<BankSelectNames>(&basics))
    {
    }

    int Process(const char* folder, const char* name);

private:
    bool Modal() const { return m_basics.MainModalPatchNameFiles(-1) != 0; }
    // The template bytes at [offset, offset + length); false when the template is shorter.
    bool Copy(std::string& out, size_t offset, size_t length) const
    {
        // Written as a subtraction so that a large offset plus length cannot wrap around and pass
        // the test.
        if (offset > m_template.size() || length > m_template.size() - offset)
            return false;
        out.append(m_template, offset, length);
        return true;
    }
    bool WriteBlock(std::string& out, const Block& block);
    bool Report(const std::string& text)
    {
        // The constant false lets a caller report and fail in one statement; in Process it becomes
        // the result 0.
        m_basics.MonitorMsg(text.c_str());
        return false;
    }

    VTBasics& m_basics;
    std::vector<VTDataList*> m_entries;
    DataFile* m_file;
    std::unique_ptr<BankSelectNames> m_list;
    // Binary data; the string serves as a byte buffer and may hold zero bytes.
    std::string m_template;
    int m_modes = 1;
};

bool LogicBank::WriteBlock(std::string& out, const Block& block)
{
    if (block.copyLength != 0 && !Copy(out, block.from, block.copyLength))
        return false;
    char field[kNameField] = {};
    const std::string& make = m_list->Make();
    std::memcpy(field, make.data(), std::min(make.size(), kNameField));
    const std::vector<std::string>& types = m_list->Types();
    const std::string type =
        block.mode < int(types.size()) ? types[size_t(block.mode)] : std::string();
    // The 3 stands for the blank and the two brackets, and the strict comparison leaves at least
    // one zero byte. With a make of 20 characters a type of 6 fits (9 < 10), while a type of 7 (10
    // < 10) is left out as a whole. A make of 30 or more leaves no room, so the offset used below
    // stays inside the field.
    if (m_modes >= 2 && !type.empty() && type.size() + 3 < kNameField - std::min(make.size(), kNameField)) {
        const std::string tag = " [" + type + "]";
        std::memcpy(field + make.size(), tag.data(), std::min(tag.size(), kNameField - make.size()));
    }
    out.append(field, kNameField);
    std::vector<NameBank*> banks;
    if (m_list->GetNumberOfBanksOfType(block.mode, banks) == 0)
        return true;
    if (!Copy(out, block.templateOffset, block.templateLength))
        return false;
    std::string table(kNameTable, '\0');
    // Banks after the fifteenth are left out, and unused places stay zero.
    for (size_t b = 0; b < banks.size() && b < size_t(kBanksPerMode); ++b)
        for (size_t p = 0; p < 128; ++p) {
            const std::string& name = banks[b]->names[p];
            // A bank takes 128 * 16 = 2048 bytes, so program 5 of the second bank starts at 2048 +
            // 80 = 2128. At most 15 characters are copied, which keeps a closing zero in each
            // slot.
            std::memcpy(&table[b * 2048 + p * kNameSlot], name.data(),
                        std::min<size_t>(name.size(), kNameSlot - 1));
        }
    out += table;
    const int method = m_list->Method();
    int n = 0;
    // Appends one 16-byte event and counts it in n. The 32nd record carries 0x80 in its last byte,
    // and further ones are counted but not written, so the region cannot grow.
    const auto record = [&](BYTE status, BYTE slot, int value, BYTE controller) {
        BYTE bytes[kEventSize] = {};
        bytes[0] = status;
        bytes[5] = slot;
        bytes[11] = BYTE(value);
        bytes[12] = controller;
        if (n == kEventRecords - 1)
            bytes[15] = 0x80;
        if (n < kEventRecords)
            out.append(reinterpret_cast<const char*>(bytes), kEventSize);
        ++n;
    };
    if (method != 0 && method != 5) {
        for (size_t j = 1; j <= banks.size() && j <= size_t(kBanksPerMode); ++j) {
            const NameBank& bank = *banks[j - 1];
            // The first bank gets slot 150, the fifteenth slot 164.
            const BYTE slot = BYTE(149 + j);
            // Status 0xB0 is a control change, with controller 0 for the high and 32 for the low
            // half of the bank number; 0xC0 is a program change. Methods 1 and 8 need two records
            // per bank, at most 30 for 15 banks, which fits into the 32.
            switch (method) {
            case 1:
            case 8:
                record(0xB0, slot, bank.msb, 0);
                record(0xB0, slot, bank.lsb, 32);
                break;
            case 2: record(0xB0, slot, bank.msb, 0); break;
            case 3: record(0xB0, slot, bank.lsb, 32); break;
            case 4: record(0xC0, slot, bank.msb, 0); break;
            default: break;
            }
        }
    }
    // Fills the region to its full 512 bytes, so that the tail keeps its place and the last record
    // with its mark is written. Three banks with method 1 give 6 events and 26 fillers.
    while (n < kEventRecords)
        record(0xB0, kFillerSlot, 0, 0);
    return Copy(out, block.tailOffset, block.tailLength);
}

int LogicBank::Process(const char* folder, const char* name)
{
    // The banks of the instrument's INI are looked up through the first entry, or through the file
    // when there are no entries.
    m_list->AddInstrumentIniBanks(m_entries.empty() ? nullptr : m_entries.front(),
                                  m_entries.empty() ? m_file : nullptr);
    for (VTDataList* entry : m_entries)
        if (PatchCount(entry->m_pDataFile) >= 2)
            m_list->AddEntry(entry, GetBankType(GetSynth(entry->m_pDataFile)));
    m_list->Sort();
    const int types = int(m_list->Types().size());
    // The regions written are those of the template of that many modes: without the modal
    // preference, the one-mode template.
    m_modes = Modal() ? std::min(std::max(types, 1), 4) : 1;
    // Everything is checked before the package is made, so that a failure leaves nothing.
    const int blocks = Modal() ? types : 1;
    // With the modal preference, no type at all or more than four ends the export. Past this point
    // m_modes equals blocks, so the template file and the offsets from Blocks belong together.
    if (blocks < 1 || blocks > 4) {
        Report("The Logic template holds 1 to 4 modes; nothing was written.");
        return 0;
    }
    char resources[256] = {};
    m_basics.MainGetResourcePath(resources, sizeof resources);
    char package[80];
    std::snprintf(package, sizeof package, "Apple/Logic/VT Modes %d.logic/LgDoc/", m_modes);
    const std::string templateFolder = ExportPath(resources, package);
    if (!ReadWholeFile(templateFolder + "documentData", m_template))
        return Report("Internal Error! Failed to open Logic documentData file");
    if (m_template.empty())
        return Report("Internal Error! Logic documentData file size == 0!");
    // Copied unchanged into the new package. It is read now so that a missing file is noticed
    // before folders are made.
    std::string displayState;
    if (!ReadWholeFile(templateFolder + "displayState", displayState))
        return Report("Internal error! Copy displaystate file failed");
    std::string data;
    for (int b = 0; b < blocks; ++b)
        if (!WriteBlock(data, Blocks(blocks)[size_t(b)]))
            return Report("Internal Error! The Logic documentData template is too short");
    const std::string target = ExportPath(folder, name);
    struct stat existing {};
    // A package that already has this file is left as it is; the export does not write over it.
    if (stat((target + "/LgDoc/displayState").c_str(), &existing) == 0)
        return Report("Internal error! Copy displaystate file failed");
    // The results of both calls are not looked at: a folder may already exist, and one that could
    // not be made shows up when the first file is written.
    mkdir(target.c_str(), 0777);
    mkdir((target + "/LgDoc").c_str(), 0777);
    if (!HsWriteFileSafely((target + "/LgDoc/displayState").c_str(), displayState.data(),
                           displayState.size()))
        return Report("Internal error! Copy displaystate file failed");
    if (!HsWriteFileSafely((target + "/LgDoc/documentData").c_str(), data.data(), data.size())) {
        Report("Error opening file");
        return Report(target + "/LgDoc/documentData");
    }
    return 1;
}

}  // namespace

int DiskMidiLogicBankNames(VTBasics& basics, const char* folder, const char* name, DataFile* file,
                           VTDataList* list)
{
    // Declared before the LogicBank object because the entries may point to it; it must live until
    // Process has returned.
    VTDataList single;
    LogicBank logic(basics, EntriesOrFile(list, file, single), file);
    return logic.Process(folder, name);
}
