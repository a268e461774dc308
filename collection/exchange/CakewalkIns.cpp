// Instrument definition files: a new file of patch-name blocks and definitions, or the update
// in place of an existing one (the user's MASTER.INS, the name-server files).
#include <algorithm>
#include <cstdio>
#include <memory>
#include <cstring>
#include <strings.h>

#include "collection/exchange/BankSelectNames.h"
#include "collection/exchange/Exchange.h"
#include "collection/exchange/ExchangeText.h"
#include "collection/exchange/MasterIns.h"
#include "core/DataFile.h"
#include "core/SmallServices.h"
#include "core/VTBasics.h"
#include "core/disk/VTDataList.h"
#include "hostshim/SafeFile.h"

using namespace exchange;

namespace {

// FindChunkEnd recognises a section's end by the start of this line, so a change here must keep
// the "; -----" head.
constexpr const char* kSeparator = "; --------------------------------------------------------";

bool StartsNoCase(const std::string& line, const std::string& head)
{
    return line.size() >= head.size() && strncasecmp(line.c_str(), head.c_str(), head.size()) == 0;
}

// Block headings carry brackets, while the definition lines that refer to them do not. A text
// without both brackets comes back unchanged.
std::string Unbracket(const std::string& title)
{
    if (title.size() >= 2 && title.front() == '[' && title.back() == ']')
        return title.substr(1, title.size() - 2);
    return title;
}

// Whether the modal preference splits the definitions by mode.
bool Modal(const BankSelectNames& list)
{
    // Without a VTBasics the preference cannot be read and counts as off.
    return list.Basics() != nullptr && list.Basics()->MainModalPatchNameFiles(-1) != 0;
}

// The key-line bank number: that of the patch line, -1 where the method writes none.
std::string KeyBankNumber(int method, const NameBank& bank)
{
    const std::string number = InsBankNumber(method, bank.msb, bank.lsb);
    // Only an empty number is replaced; a "*" is passed on as it is.
    return number.empty() ? "-1" : number;
}

// A new definition file.
std::string NewInsFile(BankSelectNames& list, const std::string& t)
{
    // The name blocks come first and the definitions last. A definition refers to a block by its
    // title, so the title formats used here and in the Patch, Key, Control and NRPN lines below
    // must stay identical.
    ExportOutput out;
    const char* make = list.Make().c_str();
    const int method = list.Method();
    out.Printf("%s\n\n.Patch Names\n\n\n", kSeparator);
    for (int b = 0; b < list.GetSize(); ++b) {
        NameBank& bank = list.Bank(b);
        out.Printf("[%s - %s %s]\n", t.c_str(), make, bank.name.c_str());
        // Every program below the count gets a line, so a gap between named programs is written
        // with an empty number and name, such as "3=. ".
        for (int p = 0; p < bank.count; ++p)
            out.Printf("%d=%s. %s\n", p, bank.numbers[size_t(p)].c_str(),
                       bank.names[size_t(p)].c_str());
        out.Put("\n");
    }
    out.Printf("\n%s\n\n.Note Names\n\n\n", kSeparator);
    for (int b = 0; b < list.GetSize(); ++b) {
        NameBank& bank = list.Bank(b);
        for (int p = 0; p < NameBank::kPrograms; ++p) {
            // A program without the flag has an empty key-name vector, so reading its 128 notes
            // would go out of bounds.
            if (!bank.keyFlags[size_t(p)])
                continue;
            out.Printf("[%s - %s %s Patch %d Keynames]\n", t.c_str(), make, bank.name.c_str(), p);
            for (int note = 0; note < NameBank::kPrograms; ++note)
                if (!bank.keyNames[size_t(p)][size_t(note)].empty())
                    out.Printf("%d=%s\n", note, bank.keyNames[size_t(p)][size_t(note)].c_str());
            out.Put("\n");
        }
    }
    if (list.HasControllers()) {
        out.Printf("\n%s\n\n.Controller Names\n\n\n", kSeparator);
        out.Printf("[%s - %s Controllers]\n", t.c_str(), make);
        // Empty names are left out, but the index written is still the controller's own number, as
        // the list keeps all positions.
        for (size_t i = 0; i < list.ControllerNames().size(); ++i)
            if (!list.ControllerNames()[i].empty())
                out.Printf("%zu=%s\n", i, list.ControllerNames()[i].c_str());
        out.Put("\n");
    }
    if (list.HasNrpns()) {
        out.Printf("\n%s\n\n.NRPN Names\n\n\n", kSeparator);
        out.Printf("[%s - %s NRPNs]\n", t.c_str(), make);
        for (size_t i = 0; i < list.NrpnNames().size(); ++i)
            if (!list.NrpnNames()[i].empty())
                out.Printf("%zu=%s\n", i, list.NrpnNames()[i].c_str());
        out.Put("\n");
    }
    out.Printf("\n%s\n\n.Instrument Definitions\n\n\n", kSeparator);
    std::vector<std::string> modes;
    // With the preference on there is one definition for each type; otherwise a single empty mode
    // gives one definition that takes in every bank.
    if (Modal(list))
        modes = list.Types();
    else
        modes.emplace_back();
    for (const std::string& mode : modes) {
        if (!mode.empty())
            out.Printf("[%s - %s (%s)]\n", make, t.c_str(), mode.c_str());
        else
            out.Printf("[%s - %s]\n", make, t.c_str());
        // The file counts methods from 0, the list from 1: method 1 is written as 0. Methods 0 and
        // 8 get no line.
        if (method > 0 && method != 8)
            out.Printf("BankSelMethod=%d\n", method - 1);
        if (list.HasControllers())
            out.Printf("Control=%s - %s Controllers\n", t.c_str(), make);
        if (list.HasNrpns())
            out.Printf("NRPN=%s - %s NRPNs\n", t.c_str(), make);
        for (int b = 0; b < list.GetSize(); ++b) {
            NameBank& bank = list.Bank(b);
            if (!mode.empty() && bank.typeName != mode)
                continue;
            const std::string number = InsBankNumber(method, bank.msb, bank.lsb);
            // Some methods yield no bank number and so no Patch line, yet their key names are
            // still written below, with bank -1.
            if (!number.empty())
                out.Printf("Patch[%s]=%s - %s %s\n", number.c_str(), t.c_str(), make,
                           bank.name.c_str());
            for (int p = 0; p < NameBank::kPrograms; ++p)
                if (bank.keyFlags[size_t(p)])
                    out.Printf("Key[%s,%d]=%s - %s %s Patch %d Keynames\n",
                               KeyBankNumber(method, bank).c_str(), p, t.c_str(), make,
                               bank.name.c_str(), p);
        }
        out.Put("\n");
    }
    return std::move(out.Text());
}

}  // namespace

// Methods 1 and 8 join both bytes: MSB 1 and LSB 2 give 130. Methods 2 and 4 use the MSB alone,
// method 3 the LSB alone, and a negative byte gives "*". An empty result tells the callers that
// there is no Patch line to write.
std::string InsBankNumber(int method, int msb, int lsb)
{
    switch (method) {
    case 0: return "*";
    case 1:
    case 8: return msb < 0 || lsb < 0 ? "*" : std::to_string(msb * 128 + lsb);
    case 2:
    case 4: return msb < 0 ? "*" : std::to_string(msb);
    case 3: return lsb < 0 ? "*" : std::to_string(lsb);
    default: return {};
    }
}

// ---- MasterIns ----------------------------------------------------------------------------------

MasterIns::MasterIns(BankSelectNames& list, std::string title, bool nameServer)
    : m_list(list), m_title(std::move(title)), m_nameServer(nameServer)
{
}

void MasterIns::LoadText(const std::string& text)
{
    m_lines.clear();
    const size_t firstBreak = text.find('\n');
    // The first line break decides for the whole file; Text then writes that kind after every
    // line, so a file with mixed breaks comes out uniform.
    m_crlf = firstBreak != std::string::npos && firstBreak > 0 && text[firstBreak - 1] == '\r';
    size_t at = 0;
    // A break at the very end adds no empty line: "a\nb\n" gives two lines, and so does "a\nb".
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(at, end - at);
        // The carriage return must go, as titles are compared against whole lines.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        m_lines.push_back(std::move(line));
        at = end + 1;
    }
}

bool MasterIns::LoadIns(const std::string& path)
{
    std::string bytes;
    // After a failed read the lines loaded before stay as they were.
    if (!ReadWholeFile(path, bytes))
        return false;
    LoadText(bytes);
    return true;
}

std::string MasterIns::Text() const
{
    std::string text;
    const char* lineBreak = m_crlf ? "\r\n" : "\n";
    for (const std::string& line : m_lines) {
        text += line;
        text += lineBreak;
    }
    return text;
}

bool MasterIns::SaveIns(const std::string& path) const
{
    const std::string text = Text();
    return HsWriteFileSafely(path.c_str(), text.data(), text.size());
}

// The whole line must equal the title, apart from case; the first match counts.
int MasterIns::FindChunkStart(const char* title) const
{
    for (size_t i = 0; i < m_lines.size(); ++i)
        if (strcasecmp(m_lines[i].c_str(), title) == 0)
            return int(i);
    return -1;
}

// The search starts below the section's title, so the separator above it is not taken for the end.
// The result is the index of the next separator, or the line count, and serves both as an
// exclusive bound and as the place to insert.
int MasterIns::FindChunkEnd(int start) const
{
    for (size_t i = size_t(start + 1); i < m_lines.size(); ++i)
        if (StartsNoCase(m_lines[i], "; -----"))
            return int(i);
    return int(m_lines.size());
}

// Both bounds are clamped, so a negative first or an end past the last line is accepted.
int MasterIns::FindBlockStart(int first, int end, const std::string& title) const
{
    for (int i = std::max(first, 0); i < end && i < int(m_lines.size()); ++i)
        if (strcasecmp(m_lines[size_t(i)].c_str(), title.c_str()) == 0)
            return i;
    return -1;
}

// A block runs up to the next line that opens with '[', so blank lines between two blocks belong
// to the upper one and go with it when it is deleted.
int MasterIns::FindBlockEnd(int first, int end) const
{
    for (int i = std::max(first, 0); i < end && i < int(m_lines.size()); ++i)
        if (!m_lines[size_t(i)].empty() && m_lines[size_t(i)][0] == '[')
            return i;
    return end;
}

// Start is the section's title line and is not searched. Only the first matching block goes, and
// lines after it move up, so callers must look up the section's end again while start itself stays
// valid.
int MasterIns::DeleteBlock(const std::string& title, int start, int end)
{
    end = std::min(end, int(m_lines.size()));
    for (int i = start + 1; i < end; ++i) {
        // The titles passed in end with ']', so comparing only the head of the line does not
        // confuse "Piano" with "Piano pt2".
        if (!StartsNoCase(m_lines[size_t(i)], title))
            continue;
        const int j = FindBlockEnd(i + 1, end);
        m_lines.erase(m_lines.begin() + i, m_lines.begin() + j);
        return 1;
    }
    return 0;
}

std::string MasterIns::CreateBlockName(int b, bool keyNames, int program) const
{
    // The cast is there because Bank has no const form; the bank is only read.
    const NameBank& bank = const_cast<BankSelectNames&>(m_list).Bank(b);
    const char* make = m_list.Make().c_str();
    if (m_nameServer)
        return keyNames ? FormatString("[%s %s (KL) Patch %d Keynames]", make, bank.name.c_str(), program)
                        : FormatString("[%s %s (KL)]", make, bank.name.c_str());
    // The same text serves as the block's heading and, without brackets, as the reference in the
    // definition. Changing the format also means that blocks written earlier are no longer found
    // and replaced.
    return keyNames ? FormatString("[%s - %s %s Patch %d Keynames]", m_title.c_str(), make,
                             bank.name.c_str(), program)
                    : FormatString("[%s - %s %s]", m_title.c_str(), make, bank.name.c_str());
}

// With keyNames set, the program must have its key flag, as its vector is otherwise empty.
void MasterIns::AddBlock(int start, int b, bool keyNames, int program)
{
    const NameBank& bank = m_list.Bank(b);
    std::vector<std::string> block;
    block.push_back(CreateBlockName(b, keyNames, program));
    if (keyNames) {
        for (int note = 0; note < NameBank::kPrograms; ++note)
            if (!bank.keyNames[size_t(program)][size_t(note)].empty())
                block.push_back(FormatString("%d=%s", note, bank.keyNames[size_t(program)][size_t(note)].c_str()));
    } else {
        for (int p = 0; p < bank.count; ++p)
            block.push_back(FormatString("%d=%s. %s", p, bank.numbers[size_t(p)].c_str(),
                                   bank.names[size_t(p)].c_str()));
    }
    block.emplace_back();
    // The new block goes in just above the closing separator, so it becomes the last one of its
    // section.
    const int at = FindChunkEnd(start);
    m_lines.insert(m_lines.begin() + at, block.begin(), block.end());
}

// Writes one line into the instrument's definition: an existing line with the same key is
// replaced, otherwise a new one is added, and a missing definition is created. Kind picks the
// line: 0 patch, 1 key names, 2 bank select method, 3 controllers, anything else NRPNs.
void MasterIns::UpdateInstrumentDefn(int b, int kind, int program)
{
    // With a single type there is nothing to split, so the title carries no mode.
    const bool split = Modal(m_list) && m_list.Types().size() > 1;
    const NameBank& bank = m_list.Bank(b);
    const std::string mode = split ? bank.typeName : std::string();
    const char* make = m_list.Make().c_str();
    std::string title;
    if (m_nameServer)
        title = mode.empty() ? FormatString("[%s (KL)]", make) : FormatString("[%s (KL) (%s)]", make, mode.c_str());
    else
        title = mode.empty() ? FormatString("[%s - %s]", make, m_title.c_str())
                             : FormatString("[%s - %s (%s)]", make, m_title.c_str(), mode.c_str());
    const int method = m_list.Method();
    std::string key;
    std::string value;
    switch (kind) {
    case 0: {
        // The bank numbers of a new file, so that both forms agree.
        const std::string number = InsBankNumber(method, bank.msb, bank.lsb);
        if (number.empty())
            return;
        key = "Patch[" + number + "]";
        value = Unbracket(CreateBlockName(b, false, 0));
        break;
    }
    case 1:
        key = "Key[" + KeyBankNumber(method, bank) + "," + std::to_string(program) + "]";
        value = Unbracket(CreateBlockName(b, true, program));
        break;
    case 2:
        if (method <= 0 || method == 8)
            return;
        key = "BankSelMethod";
        value = std::to_string(method - 1);
        break;
    case 3:
        key = "Control";
        value = FormatString("%s - %s Controllers", m_title.c_str(), make);
        break;
    default:
        key = "NRPN";
        value = FormatString("%s - %s NRPNs", m_title.c_str(), make);
        break;
    }
    const std::string line = key + "=" + value;
    int s = FindChunkStart(".Instrument Definitions");
    // Without the section the definitions appended before are found anywhere in the file.
    const int e = s >= 0 ? FindChunkEnd(s) : int(m_lines.size());
    s = std::max(s, 0);
    const int d = FindBlockStart(s, e, title);
    // A new definition is put at the end of the file, with a blank line before its title and this
    // line as its first content.
    if (d < 0) {
        m_lines.emplace_back();
        m_lines.push_back(title);
        m_lines.push_back(line);
        return;
    }
    const int f = FindBlockEnd(d + 1, e);
    for (int i = d + 1; i < f; ++i) {
        // Comparing only the key finds the line whatever value it holds. Numbered keys end in ']',
        // so "Patch[13]" does not match a "Patch[130]" line.
        if (StartsNoCase(m_lines[size_t(i)], key)) {
            m_lines[size_t(i)] = line;
            return;
        }
    }
    // New lines go directly under the title, so a later call's line stands above an earlier one's.
    m_lines.insert(m_lines.begin() + d + 1, line);
}

void MasterIns::AddNamesBlock(const char* section, const std::string& title,
                              const std::vector<std::string>& names, int kind)
{
    if (names.empty())
        return;
    const int s = FindChunkStart(section);
    // A file without this section is left as it is, and no reference to the names is added either;
    // Update does not count that as a failure.
    if (s < 0)
        return;
    DeleteBlock(title, s, FindChunkEnd(s));
    std::vector<std::string> block{title};
    for (size_t i = 0; i < names.size(); ++i)
        if (!names[i].empty())
            block.push_back(FormatString("%zu=%s", i, names[i].c_str()));
    block.emplace_back();
    // The end is looked up again because the deletion may have moved it.
    const int at = FindChunkEnd(s);
    m_lines.insert(m_lines.begin() + at, block.begin(), block.end());
    // This comes after the block is written, so the definition refers only to a block that exists.
    UpdateInstrumentDefn(0, kind, 0);
}

void MasterIns::AddControllerBlock()
{
    // The title without its brackets must equal the value UpdateInstrumentDefn writes for kind 3.
    AddNamesBlock(".Controller Names",
                  FormatString("[%s - %s Controllers]", m_title.c_str(), m_list.Make().c_str()),
                  m_list.ControllerNames(), 3);
}

void MasterIns::AddNRPNBlock()
{
    AddNamesBlock(".NRPN Names", FormatString("[%s - %s NRPNs]", m_title.c_str(), m_list.Make().c_str()),
                  m_list.NrpnNames(), 4);
}

// Works on the loaded lines only. When it returns false some lines may already be changed, so the
// caller must not save them.
bool MasterIns::Update()
{
    for (int b = 0; b < m_list.GetSize(); ++b) {
        // The section is looked up for each bank, because UpdateInstrumentDefn may have inserted
        // lines above it in the pass before.
        int s = FindChunkStart(".Patch Names");
        if (s < 0)
            return false;
        // Deleting before adding keeps a repeated export from piling up copies of the same block.
        DeleteBlock(CreateBlockName(b, false, 0), s, FindChunkEnd(s));
        AddBlock(s, b, false, 0);
        UpdateInstrumentDefn(b, 0, 0);
        const NameBank& bank = m_list.Bank(b);
        for (int p = 0; p < NameBank::kPrograms; ++p) {
            if (!bank.keyFlags[size_t(p)])
                continue;
            s = FindChunkStart(".Note Names");
            // This section is required only when some program has key names.
            if (s < 0)
                return false;
            DeleteBlock(CreateBlockName(b, true, p), s, FindChunkEnd(s));
            AddBlock(s, b, true, p);
            UpdateInstrumentDefn(b, 1, p);
        }
    }
    // The method line is placed through bank 0, so an empty list must skip it.
    if (m_list.GetSize() > 0)
        UpdateInstrumentDefn(0, 2, 0);
    AddControllerBlock();
    AddNRPNBlock();
    return true;
}

// ---- The export ---------------------------------------------------------------------------------

int DiskMidiCakewalkV3(VTBasics& basics, const char* folder, const char* name, DataFile* file,
                       const char* title, VTDataList* list, bool nameServer)
{
    if (file != nullptr && (PatchCount(file) < 2 || !IsDefined(file)))
        return 0;
    std::string t = title != nullptr ? title : "";
    // Only the part after the last comma goes: "Studio, Rack, B" becomes "Studio, Rack".
    if (const size_t comma = t.rfind(','); comma != std::string::npos)
        t.erase(comma);
    const std::string path = ExportPath(folder, name);
    auto names = std::make_unique<BankSelectNames>(&basics);
    // The INI is read before the data files, so its banks get first claim on their names and a
    // data file's bank with a clashing name receives the suffix. Where MSB, LSB and type agree,
    // the data file's names replace those of the INI.
    names->AddInstrumentIniBanks(list, file);
    if (list != nullptr) {
        for (VTDataList* entry : Entries(list))
            if (PatchCount(entry->m_pDataFile) >= 2)
                names->AddEntry(entry, GetBankType(GetSynth(entry->m_pDataFile)));
    } else if (file != nullptr) {
        names->AddDataFile(file, GetBankType(GetSynth(file)));
    }
    // Sorting waits until all sources are in, since from here on banks are addressed by position.
    names->Sort();
    const bool master = path.size() >= 10 && strcasecmp(path.c_str() + path.size() - 10, "master.ins") == 0;
    // A file that does not exist yet cannot be updated and is written new, even in these two
    // cases.
    if ((nameServer || master) && FileExists(path)) {
        MasterIns ins(*names, t, nameServer);
        if (!ins.LoadIns(path))
            return OpenFailed("Error opening Cakewalk MASTER.INS file to read!");
        // On failure the function ends before SaveIns, so the file on disk keeps its content.
        if (!ins.Update())
            return 0;
        return ins.SaveIns(path) ? 1 : OpenFailed("Error opening Cakewalk MASTER.INS file to write!");
    }
    const std::string text = NewInsFile(*names, t);
    if (!HsWriteFileSafely(path.c_str(), text.data(), text.size()))
        return OpenFailed("Error opening new INS file!");
    return 1;
}
