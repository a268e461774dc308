/*
 * Gathers patch names into banks that the instrument-definition exports read afterwards. Names
 * come from an instrument INI, from the patches of a data file, or from a list that a bank's
 * document or window fills on request. All three routes end in AddPatch, which finds or creates
 * the bank for an MSB, LSB and type name and writes the texts into the program's slot. The method
 * and make picked up on the way are shared state that the export reads later. Sorting moves banks,
 * so an index returned by AddPatch holds only until Sort runs.
 */
#include "collection/exchange/BankSelectNames.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "collection/exchange/ExchangeText.h"
#include "core/DataFile.h"
#include "core/InstrumentIni.h"
#include "core/SmallServices.h"
#include "core/VTBasics.h"
#include "core/VTDoc.h"
#include "core/disk/VTDataList.h"
#include "hostshim/Files.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Wnd.h"

using namespace exchange;

namespace {

// The receiver gets the address of a CustomPatchList in lParam and adds its entries there.
constexpr UINT kMsgCustomPatchList = 33196;

bool EndsWithNoCase(const std::string& text, const char* tail)
{
    // The length test comes first, since a text shorter than the tail would put the compare
    // pointer before its start.
    const size_t n = std::strlen(tail);
    return text.size() >= n && strcasecmp(text.c_str() + text.size() - n, tail) == 0;
}

}  // namespace

// ---- CustomPatchList ----------------------------------------------------------------------------

CustomPatchList::~CustomPatchList() = default;

void CustomPatchList::Add(int msb, int lsb, int program, const char* name, const char* number)
{
    // The five vectors grow together, so one index names the same entry in each; Get and ForEach
    // rely on that. A null text is stored as an empty one, because a std::string must not be built
    // from a null pointer.
    m_msb.push_back(msb);
    m_lsb.push_back(lsb);
    m_program.push_back(program);
    m_name.emplace_back(name != nullptr ? name : "");
    m_number.emplace_back(number != nullptr ? number : "");
}

int CustomPatchList::GetSize() { return int(m_msb.size()); }

void CustomPatchList::Get(int i, int& msb, int& lsb, int& program, char* name, char* number)
{
    // An index out of range leaves every output as the caller set it.
    if (i < 0 || i >= GetSize())
        return;
    msb = m_msb[size_t(i)];
    lsb = m_lsb[size_t(i)];
    program = m_program[size_t(i)];
    // Either buffer may be null when the caller does not want that text; longer texts are cut to
    // 255 characters and a terminator.
    if (name != nullptr)
        std::snprintf(name, 256, "%s", m_name[size_t(i)].c_str());
    if (number != nullptr)
        std::snprintf(number, 256, "%s", m_number[size_t(i)].c_str());
}

bool FillCustomPatchList(VTDataList* entry, CustomPatchList& list)
{
    // A set member's entry holds its bank document and that document's window.
    if (entry->m_pChildDoc != nullptr)
        entry->m_pChildDoc->SendMessage(kMsgCustomPatchList, 0, reinterpret_cast<LPARAM>(&list));
    else if (entry->m_pEditorWnd != nullptr)
        entry->m_pEditorWnd->SendMessage(kMsgCustomPatchList, 0, reinterpret_cast<LPARAM>(&list));
    else
        return false;
    // True means only that there was a receiver for the message; the list may still be empty.
    return true;
}

// ---- NameBank -----------------------------------------------------------------------------------

NameBank::NameBank() = default;

// The first call for a program sizes its vector to 128 empty texts and sets its flag; later calls
// return the same vector with its names kept. The program is not checked, so the caller must keep
// it within 0 to 127.
std::vector<std::string>& NameBank::KeyNames(int program)
{
    std::vector<std::string>& keys = keyNames[size_t(program)];
    if (!keyFlags[size_t(program)]) {
        keys.assign(kPrograms, std::string());
        keyFlags[size_t(program)] = true;
    }
    return keys;
}

// ---- BankSelectNames ----------------------------------------------------------------------------

BankSelectNames::BankSelectNames(VTBasics* basics) : m_basics(basics) {}

std::string InstrumentIniFor(VTBasics& basics, const std::string& definition,
                             const std::string& instrument)
{
    // Both names come from data files: only plain names may lead into the instruments folder.
    if (!IsPlainName(definition.c_str()) || !IsPlainName(instrument.c_str()))
        return {};
    char folder[256] = {};
    basics.MainGetInstrPath(folder, sizeof folder);
    // The instruments folder is tried first, so a file there takes precedence over the one of the
    // same name under the resource folder.
    std::string path = ExportPath(folder, (definition + "/" + instrument + ".ini").c_str());
    if (FileExists(path))
        return path;
    char resources[256] = {};
    basics.MainGetResourcePath(resources, sizeof resources);
    std::string shipped =
        ExportPath(resources, ("Instruments/" + definition + "/" + instrument + ".ini").c_str());
    return FileExists(shipped) ? shipped : std::string();
}

// With a data file, the method, definition and instrument come from it alone; without one they are
// gathered from the list's entries. The method is stored before the INI is looked up, so an export
// still has it when no INI is found.
void BankSelectNames::AddInstrumentIniBanks(VTDataList* list, DataFile* file)
{
    if (m_basics == nullptr)
        return;
    std::string instrument;
    std::string definition;
    char defn[80];
    if (file != nullptr) {
        const Synth* synth = GetSynth(file);
        if (synth == nullptr)
            return;
        // Without an extra header the name stays empty, and the import stops at the test for empty
        // names below.
        char name[64] = {};
        if (const DFXtra* xtra = GetXtraHead(file))
            std::snprintf(name, sizeof name, "%s", Field(xtra->m_instrumentName).c_str());
        m_basics->StripDirectoryCharacters(name);
        instrument = name;
        definition = GetDefn(synth, defn, sizeof defn);
        m_method = synth->m_patchChangeStyle;
    } else {
        for (VTDataList* entry : Entries(list)) {
            const Synth* synth = GetSynth(entry->m_pDataFile);
            if (synth == nullptr)
                continue;
            const std::string name = InstrumentName(entry->m_pDataFile);
            // This name prefix forces method 1 whatever earlier entries set. Other entries supply
            // a method only while it is still 0, so among them the first non-zero one stays.
            if (strncasecmp(name.c_str(), "Roland SC", 9) == 0)
                m_method = 1;
            else if (m_method == 0 && synth->m_patchChangeStyle != 0)
                m_method = synth->m_patchChangeStyle;
            // The first entry with a definition supplies both names, so that the instrument is
            // looked up in the folder of its own definition.
            if (definition.empty() && GetDefn(synth, defn, sizeof defn)[0] != 0) {
                definition = defn;
                char plain[64] = {};
                if (const DFXtra* xtra = GetXtraHead(entry->m_pDataFile))
                    std::snprintf(plain, sizeof plain, "%s", Field(xtra->m_instrumentName).c_str());
                m_basics->StripDirectoryCharacters(plain);
                instrument = plain;
            }
        }
    }
    if (definition.empty() || instrument.empty())
        return;
    // A definition that names a .klt file is reduced to its folder: "Maker/Box.klt" becomes
    // "Maker". Without a separator it stays whole.
    if (EndsWithNoCase(definition, ".klt")) {
        const size_t cut = definition.find_last_of("\\/");
        if (cut != std::string::npos)
            definition.erase(cut);
    }
    const std::string ini = InstrumentIniFor(*m_basics, definition, instrument);
    if (ini.empty())
        return;
    const char* path = ini.c_str();
    // No file holds more banks than it has lines.
    const int banks =
        std::min(InstrumentIniInt("BankKey", "NumBanks", 0, path), InstrumentIniLineCount(path));
    char key[32];
    char section[96];
    char value[512];
    // Each numbered pair in BankKey leads to a section named after its values: MSB0=1 and LSB0=2
    // lead to "MSB1:LSB2". A NumBanks of zero or less runs no pass.
    for (int a = 0; a < banks; ++a) {
        std::snprintf(key, sizeof key, "MSB%d", a);
        const int msb = InstrumentIniInt("BankKey", key, 0, path);
        std::snprintf(key, sizeof key, "LSB%d", a);
        const int lsb = InstrumentIniInt("BankKey", key, 0, path);
        std::snprintf(section, sizeof section, "MSB%d:LSB%d", msb, lsb);
        char bankName[256];
        InstrumentIniString(section, "Name", "Bank", bankName, sizeof bankName, path);
        // A section without a ROM entry counts as a ROM bank.
        const int rom = InstrumentIniInt(section, "ROM", 1, path);
        const int type = InstrumentIniInt(section, "Type", 0, path);
        char typeName[21];
        InstrumentIniString(section, "Type Name", "", typeName, sizeof typeName, path);
        const int keyNames = InstrumentIniInt(section, "keynames", 0, path);
        for (int d = 0; d < NameBank::kPrograms; ++d) {
            std::snprintf(key, sizeof key, "%d", d);
            InstrumentIniString(section, key, "", value, sizeof value, path);
            // Programs without an entry are skipped, so a section with no programs creates no
            // bank.
            if (value[0] == 0)
                continue;
            std::string number = value;
            std::string name;
            // The value splits at its first blank: "A01 Warm Pad" gives number "A01" and name
            // "Warm Pad". Without a blank the whole text is the number and the name stays empty.
            if (const char* blank = std::strchr(value, ' ')) {
                number.assign(value, size_t(blank - value));
                name = blank + 1;
            }
            // LSB goes before MSB in this call, and both are plain ints, so the compiler would not
            // notice a swap.
            const int b = AddPatch(bankName, lsb, msb, type, d, number, name, rom, typeName);
            if (keyNames == 0 || b < 0)
                continue;
            char keySection[96];
            std::snprintf(keySection, sizeof keySection, "MSB%d:LSB%d:Patch%d", msb, lsb, d);
            // This test must precede KeyNames, because that call alone marks the program as having
            // key names and the export would then write a block for it.
            if (InstrumentIniInt(keySection, "defined", 0, path) == 0)
                continue;
            std::vector<std::string>& keys = Bank(b).KeyNames(d);
            for (int i = 0; i < NameBank::kPrograms; ++i) {
                std::snprintf(key, sizeof key, "%d", i);
                InstrumentIniString(keySection, key, "", value, sizeof value, path);
                if (value[0] != 0)
                    keys[size_t(i)] = value;
            }
        }
    }
    // Empty names are stored too, so that position i is controller i and the size reaches the 128
    // that HasControllers tests.
    if (InstrumentIniInt("BankKey", "Controllers", 0, path) != 0) {
        for (int i = 0; i < 128; ++i) {
            std::snprintf(key, sizeof key, "%d", i);
            InstrumentIniString("Controllers", key, "", value, sizeof value, path);
            m_controllers.emplace_back(value);
        }
    }
    // As with the controllers, each number keeps its position, empty or not; 16384 is 128 times
    // 128, the count HasNrpns expects.
    if (InstrumentIniInt("BankKey", "NRPNs", 0, path) != 0) {
        m_nrpns.reserve(16384);
        for (int i = 0; i < 16384; ++i) {
            std::snprintf(key, sizeof key, "%d", i);
            InstrumentIniString("NRPNs", key, "", value, sizeof value, path);
            m_nrpns.emplace_back(value);
        }
    }
}

void BankSelectNames::AddDataFile(DataFile* file, int kind)
{
    if (!IsDefined(file) || m_basics == nullptr)
        return;
    const Synth* synth = GetSynth(file);
    // The first named instrument sets the make; later files leave it alone.
    if (m_make.empty())
        m_make = InstrumentName(file);
    const int method = synth->m_patchChangeStyle;
    int n = PatchCount(file);
    // For methods 0 and 5 a patch index leads straight to a program number with no bank to carry
    // into, so at most 128 patches are taken.
    if ((method == 0 || method == 5) && n > 127)
        n = 128;
    if (n < 1)
        return;
    const std::string bankName = GetUnitModel(synth);
    const std::string type = UnitType(synth);
    const int rom = synth->m_romData;
    // A multiplier of 0 counts as 1; otherwise all patches would fall on the same program.
    const int step = synth->m_programMultiplier != 0 ? synth->m_programMultiplier : 1;
    for (int i = 0; i < n; ++i) {
        const std::string number = NumberText(synth, i);
        const std::string name = PatchName(*m_basics, file, i);
        int msb;
        int lsb;
        int program;
        if (method == 0 || method == 5) {
            // Here -1 stands for no bank number, and InsBankNumber turns it into "*". Patches of
            // one type name thus share a single bank.
            msb = lsb = -1;
            program = synth->m_programOffset + i;
        } else if (method == 6) {
            // Bytes 6 and 8 of the patch record are read, so 9 bytes must lie inside the body. The
            // sum is made in 64 bits so that a large stride times i does not wrap before the test.
            const uint64_t at = uint64_t(synth->m_headerSize) + uint64_t(i) * synth->m_patchStride;
            if (file->m_pBody == nullptr || at + 9 > file->m_bodyLen)
                break;
            // Adding the record's byte to the joined number lets the LSB carry into the MSB: LSB
            // 120, MSB 1 and byte 10 give 258, which splits into MSB 2 and LSB 2.
            const int base = BYTE(synth->m_bankSelectLsb) + BYTE(synth->m_bankSelectMsb) * 128;
            const int u = base + file->m_pBody[at + 6];
            msb = u / 128;
            lsb = u % 128;
            program = file->m_pBody[at + 8];
        } else {
            lsb = DecodeBankByte(synth, synth->m_bankSelectLsb, true);
            msb = DecodeBankByte(synth, synth->m_bankSelectMsb, true);
            program = i * step + synth->m_programOffset;
            // With 64 programs per bank, program 70 becomes program 6 and the LSB rises by 1.
            if (synth->m_programsPerBank != 0) {
                lsb += program / synth->m_programsPerBank;
                program %= synth->m_programsPerBank;
            }
            // Programs still beyond 127 move on to a later bank: program 130 becomes 2, with the
            // MSB raised by 1 for number style 'A' and the LSB otherwise.
            if (program >= 128) {
                if (synth->m_numberStyle == 'A')
                    msb += program / 128;
                else
                    lsb += program / 128;
                program %= 128;
            }
        }
        AddPatch(bankName, lsb, msb, kind, program, number, name, rom, type);
    }
}

void BankSelectNames::AddDataFileWithCustomBankNames(VTDataList* entry, int kind)
{
    if (entry == nullptr || entry->m_pDataFile == nullptr)
        return;
    const Synth* synth = GetSynth(entry->m_pDataFile);
    if (synth == nullptr)
        return;
    CustomPatchList list;
    if (!FillCustomPatchList(entry, list))
        return;
    if (m_make.empty())
        m_make = InstrumentName(entry->m_pDataFile);
    // The entries supply only numbers and texts; bank name, type and ROM flag come from the synth.
    // Several banks therefore arrive under one name, and AddPatch tells them apart with a part
    // suffix.
    list.ForEach([&](int msb, int lsb, int program, const std::string& name,
                     const std::string& number) {
        AddPatch(GetUnitModel(synth), lsb, msb, kind, program, number, name, synth->m_romData,
                 UnitType(synth));
    });
}

void BankSelectNames::Refused(const char* what, int program, const std::string& bank)
{
    if (m_basics == nullptr)
        return;
    char line[400];
    std::snprintf(line, sizeof line, "%s %d of %s is outside 0 to 127 and is not exported.", what,
                  program, bank.c_str());
    m_basics->MonitorMsg(line);
}

// A program that is already filled is overwritten, so the last source to name it wins.
int BankSelectNames::AddPatch(const std::string& bankName, int lsb, int msb, int kind,
                              int program, const std::string& number, const std::string& name,
                              int rom, const std::string& typeIn)
{
    // The range is tested before anything changes, so a refused program leaves no empty bank
    // behind.
    if (program < 0 || program >= NameBank::kPrograms) {
        Refused("Program", program, bankName);
        return -1;
    }
    // The record keeps signed bytes; the type name 16 characters.
    lsb = static_cast<signed char>(lsb);
    msb = static_cast<signed char>(msb);
    // Both the bytes and the type must be cut before the lookup, because the bank stores the cut
    // values. An LSB of 200 is kept as -56; compared uncut it would match no bank, and each such
    // patch would open a new one.
    const std::string type = typeIn.substr(0, NameBank::kTypeNameLength);
    // The last bank is tried first, and a hit skips the scan below.
    int index = Matches(m_lastBank, lsb, msb, type) ? m_lastBank : -1;
    for (size_t b = 0; index < 0 && b < m_banks.size(); ++b)
        if (Matches(int(b), lsb, msb, type))
            index = int(b);
    if (index < 0) {
        // The limit stops new banks only; patches for a bank already in the list are still stored.
        if (int(m_banks.size()) >= kMaxBanks) {
            MessageBox(nullptr, "Warning! Exceeded number of Bank Select Banks!", "Internal Error!",
                       MB_OK);
            return -1;
        }
        const auto lower = [](std::string text) {
            for (char& c : text)
                c = char(std::tolower(static_cast<unsigned char>(c)));
            return text;
        };
        std::string unique = bankName;
        // Names are compared in lower case because MasterIns finds blocks by title without regard
        // to case, so "Piano" and "PIANO" would be the same block.
        const std::string base = lower(bankName);
        if (m_lowerNames.count(base) != 0) {
            // Names are never taken back, so the parts below the last one given stay taken:
            // hundreds of banks of one name cost one look each.
            int& next = m_nextPart[base];
            // A name without an entry starts at 0, which max lifts to 2: the second "Piano"
            // becomes "Piano pt2". The third tries part 2 again, finds it taken and becomes "Piano
            // pt3".
            for (int n = std::max(next, 2); n <= 254; ++n) {
                unique = bankName + " pt" + std::to_string(n);
                next = n;
                if (m_lowerNames.count(lower(unique)) == 0)
                    break;
            }
        }
        m_lowerNames.insert(lower(unique));
        // Banks are held by pointer so that their addresses survive growth of the vector and Sort;
        // GetNumberOfBanksOfType hands such addresses out.
        auto bank = std::make_unique<NameBank>();
        bank->name = unique;
        bank->msb = msb;
        bank->lsb = lsb;
        bank->kind = kind;
        bank->rom = rom != 0;
        bank->inUse = true;
        bank->typeName = type;
        m_banks.push_back(std::move(bank));
        index = int(m_banks.size()) - 1;
    }
    m_lastBank = index;
    AddToTypeList(type);
    NameBank& bank = *m_banks[size_t(index)];
    if (bank.typeName.empty() && !type.empty())
        bank.typeName = type;
    bank.names[size_t(program)] = name;
    bank.numbers[size_t(program)] = number;
    // The count is the highest program used plus one, not the number of names: programs 0 and 5
    // give 6.
    bank.count = std::max(bank.count, program + 1);
    return index;
}

bool BankSelectNames::Matches(int index, int lsb, int msb, const std::string& type) const
{
    // This also covers the initial -1 of m_lastBank.
    if (index < 0 || index >= int(m_banks.size()))
        return false;
    const NameBank& bank = *m_banks[size_t(index)];
    // The type is part of the key, so the same MSB and LSB under two types make two banks.
    return bank.lsb == lsb && bank.msb == msb && bank.typeName == type;
}

void BankSelectNames::AddToTypeList(const std::string& type)
{
    for (const std::string& known : m_types)
        if (known == type)
            return;
    // Types stay in the order first met; that position is the type number GetNumberOfBanksOfType
    // takes.
    m_types.push_back(type);
}

// Only banks of the same type change places, so the pattern of types in the list stays. X with MSB
// 1, Y, X with MSB 0 becomes X with MSB 0, Y, X with MSB 1. m_lastBank may then name another bank,
// but AddPatch checks it through Matches before use.
void BankSelectNames::Sort()
{
    for (size_t a = 0; a + 1 < m_banks.size(); ++a) {
        for (size_t b = a + 1; b < m_banks.size(); ++b) {
            NameBank& first = *m_banks[a];
            NameBank& later = *m_banks[b];
            if (later.typeName == first.typeName &&
                (later.msb < first.msb || (later.msb == first.msb && later.lsb < first.lsb)))
                std::swap(m_banks[a], m_banks[b]);
        }
    }
}

// An unknown type number gives 0 and an empty vector. The pointers handed out still belong to this
// object.
int BankSelectNames::GetNumberOfBanksOfType(int type, std::vector<NameBank*>& banks)
{
    banks.clear();
    if (type < 0 || type >= int(m_types.size()))
        return 0;
    if (m_basics == nullptr || m_basics->MainModalPatchNameFiles(-1) == 0) {
        for (auto& bank : m_banks)
            banks.push_back(bank.get());
        return int(banks.size());
    }
    const std::string& name = m_types[size_t(type)];
    for (int rom = 0; rom < 2; ++rom)
        for (auto& bank : m_banks)
            if (bank->rom == (rom == 1) && strcasecmp(bank->typeName.c_str(), name.c_str()) == 0)
                banks.push_back(bank.get());
    return int(banks.size());
}

void BankSelectNames::AddEntry(VTDataList* entry, int kind)
{
    if (entry == nullptr)
        return;
    // The namespace is spelled out because the class's own Method() would hide the free function.
    if (exchange::Method(GetSynth(entry->m_pDataFile)) == 8)
        AddDataFileWithCustomBankNames(entry, kind);
    else
        AddDataFile(entry->m_pDataFile, kind);
}

void BankSelectNames::AddList(const std::vector<VTDataList*>& entries, int kind)
{
    for (VTDataList* entry : entries)
        AddEntry(entry, kind);
}
