// Patch lists of three more music programs, from banks of at most 128 programs cut from each
// data file in list order: Reaper's bank file, ACID's patch map and Jammer's device list.
#include <algorithm>
#include <cstdio>
#include <type_traits>
#include <memory>

#include "collection/exchange/BankSelectNames.h"
#include "collection/exchange/Exchange.h"
#include "collection/exchange/ExchangeText.h"
#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/disk/VTDataList.h"

using namespace exchange;

namespace {

// Names kept in the name part are cut to this in these lists.
constexpr int kShortName = 10;

// Builds the banks that the three list formats share. BuildBankNames fills m_banks from the
// entries and WriteBankNames prints them, so they must run in that order; a derived class changes
// only the printing. The entries are borrowed and not freed here.
class ReaBank {
public:
    ReaBank(VTBasics& basics, std::vector<VTDataList*> entries)
        : m_basics(basics), m_entries(std::move(entries))
    {
    }
    virtual ~ReaBank() = default;

    void BuildBankNames()
    {
        for (VTDataList* entry : m_entries) {
            if (!IsDefined(entry->m_pDataFile))
                continue;
            // Method 8 entries bring their own list of bank and program numbers, while the others
            // have theirs worked out from the synth's settings.
            if (Method(GetSynth(entry->m_pDataFile)) == 8)
                AddDataFileWithCustomBankNames(entry);
            else
                AddDataFile(entry->m_pDataFile);
        }
    }
    virtual void WriteBankNames(ExportOutput& out);
    // Takes the first entry whether or not it is defined, and gives an empty text when there are
    // no entries.
    std::string FirstInstrument() const
    {
        return m_entries.empty() ? std::string() : InstrumentName(m_entries.front()->m_pDataFile);
    }

protected:
    // Banks are held through unique_ptr, so the returned pointer stays good while m_banks grows.
    // The custom list code relies on this, as it keeps several of them at once.
    NameBank* AddNameBank(DataFile* file)
    {
        m_banks.push_back(std::make_unique<NameBank>());
        m_banks.back()->name = InstrumentName(file) + " " + DataTypeName(GetSynth(file));
        return m_banks.back().get();
    }
    void AddDataFile(DataFile* file);
    void AddDataFileWithCustomBankNames(VTDataList* entry);

    VTBasics& m_basics;
    std::vector<VTDataList*> m_entries;
    std::vector<std::unique_ptr<NameBank>> m_banks;
};

// Programs outside the bank are dropped, which covers numbers pushed past the end by the program
// offset. count is the highest stored program plus one, not the number of names: storing only
// program 5 makes it 6, and the writers skip the empty names below. A second store to a program
// replaces the first.
void Store(NameBank& bank, int program, const std::string& number, const std::string& name)
{
    if (program < 0 || program >= NameBank::kPrograms)
        return;
    bank.numbers[size_t(program)] = number;
    bank.names[size_t(program)] = name;
    bank.count = std::max(bank.count, program + 1);
}

void ReaBank::AddDataFile(DataFile* file)
{
    const Synth* synth = GetSynth(file);
    const int step = synth->m_programMultiplier;
    // A program step leaves room for fewer patches in a bank: step 2 gives 64, on programs 0, 2
    // and so on to 126. The lower limit of 1 keeps the modulo below from dividing by zero when the
    // step exceeds 128.
    const int bankSize = step != 0 ? std::max(1, 128 / step) : 128;
    const int method = synth->m_patchChangeStyle;
    int n = PatchCount(file);
    // These two methods are stored by program number alone, with no bank numbers worked out, so
    // patches after the first 128 could not be told apart.
    if ((method == 0 || method == 5) && n > 127)
        n = 128;
    NameBank* bank = nullptr;
    for (int i = 0; i < n; ++i) {
        const bool first = i % bankSize == 0;
        if (first) {
            bank = AddNameBank(file);
            if (synth->m_patchStride > 128)
                bank->name += " " + std::to_string(i / bankSize);
        }
        const std::string number = Trim(NumberText(synth, i) + " ");
        const std::string name = Trim(PatchName(m_basics, file, i, kShortName));
        if (method == 0 || method == 5) {
            Store(*bank, synth->m_programOffset + i, number, name);
        } else if (method == 6) {
            return;
        } else {
            // Both bank bytes are decoded afresh for each patch because the steps below raise
            // them.
            int lsb = DecodeBankByte(synth, synth->m_bankSelectLsb, false);
            int msb = DecodeBankByte(synth, synth->m_bankSelectMsb, false);
            int program = i * (step != 0 ? step : 1) + synth->m_programOffset;
            // Programs beyond the synth's own bank size move to higher LSBs: with 64 programs a
            // bank, program 130 becomes program 2 with the LSB raised by 2.
            if (synth->m_programsPerBank != 0) {
                lsb += program / synth->m_programsPerBank;
                program %= synth->m_programsPerBank;
            }
            // What still exceeds 127 is carried into the MSB or the LSB, depending on the method
            // and number style. Program 300 becomes program 44 with a carry of 2.
            if (program >= 128) {
                if (method == 2 || synth->m_numberStyle == 'A' || synth->m_numberStyle == 0x18)
                    msb += program / 128;
                else
                    lsb += program / 128;
                program %= 128;
            }
            // The bank keeps the numbers of its first patch. The cast turns 255 into -1, while 0
            // to 127 stay as they are.
            if (first) {
                bank->msb = static_cast<signed char>(msb);
                bank->lsb = static_cast<signed char>(lsb);
            }
            Store(*bank, program, number, name);
        }
    }
}

void ReaBank::AddDataFileWithCustomBankNames(VTDataList* entry)
{
    CustomPatchList list;
    if (!FillCustomPatchList(entry, list))
        return;
    // Programs are sorted into one bank for each MSB and LSB pair, in whatever order the list
    // gives them. The search covers this entry's banks only, so two files with equal bank numbers
    // keep separate banks and names.
    std::vector<NameBank*> made;
    list.ForEach([&](int msb, int lsb, int program, const std::string& name,
                     const std::string& number) {
        NameBank* bank = nullptr;
        for (NameBank* each : made)
            if (each->msb == msb && each->lsb == lsb)
                bank = each;
        if (bank == nullptr) {
            bank = AddNameBank(entry->m_pDataFile);
            bank->msb = msb;
            bank->lsb = lsb;
            made.push_back(bank);
        }
        Store(*bank, program, number, name);
    });
}

void ReaBank::WriteBankNames(ExportOutput& out)
{
    for (const auto& bank : m_banks) {
        // The bank file's head names the MSB first, then the LSB.
        out.Printf("Bank %d %d %s\n\n", bank->msb, bank->lsb, bank->name.c_str());
        for (int p = 0; p < bank->count; ++p)
            if (!bank->names[size_t(p)].empty())
                out.Printf("%d %s %s\n", p, bank->numbers[size_t(p)].c_str(),
                           bank->names[size_t(p)].c_str());
        out.Put("\n\n");
    }
}

class AcidBank final : public ReaBank {
public:
    using ReaBank::ReaBank;
    // Changes the banks while printing: negative bank numbers become 0 and names are altered in
    // place for XML. It should therefore run once for a set of banks, as a second run would pass
    // the altered names through the replacement again.
    void WriteBankNames(ExportOutput& out) override
    {
        std::string device = FirstInstrument();
        XMLReplaceInvalidChars(device);
        out.Put("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
        int patches = 0;
        // The number of patches is an attribute of the opening tag, so the names are counted
        // before any patch is written.
        for (const auto& bank : m_banks)
            for (int p = 0; p < bank->count; ++p)
                patches += bank->names[size_t(p)].empty() ? 0 : 1;
        out.Printf("<mididevice devicename=\"%s\" version=\"1\" desc=\"%s\">\n\t<patchmap "
                   "mapname=\"%s\" version=\"1\" patches=\"%d\">\n",
                   device.c_str(), device.c_str(), device.c_str(), patches);
        for (size_t g = 0; g < m_banks.size(); ++g) {
            NameBank& bank = *m_banks[g];
            bank.msb = std::max(bank.msb, 0);
            bank.lsb = std::max(bank.lsb, 0);
            for (int p = 0; p < bank.count; ++p) {
                std::string& name = bank.names[size_t(p)];
                if (name.empty())
                    continue;
                XMLReplaceInvalidChars(name);
                // The value packs MSB, LSB and program into seven bits each: MSB 1, LSB 2 and
                // program 5 give 16384 + 256 + 5 = 16645. The group is the bank's index in
                // m_banks, which the groups section below repeats, so both loops must keep the
                // same order.
                out.Printf("<patch name=\"%s\">\n\t<value>%d</value>\n\t<group>%zu</group>\n</patch>\n",
                           name.c_str(), bank.msb * 16384 + bank.lsb * 128 + p, g);
            }
        }
        out.Printf("\n\t</patchmap>\n<groups version=\"1\" num=\"%zu\">\n", m_banks.size());
        for (size_t g = 0; g < m_banks.size(); ++g) {
            std::string group = m_banks[g]->name;
            XMLReplaceInvalidChars(group);
            out.Printf("<group name = \"%s\"><index>%zu</index></group>\n", group.c_str(), g);
        }
        out.Put("</groups>\n</mididevice>\n");
    }
};

class JammerBank final : public ReaBank {
public:
    using ReaBank::ReaBank;
    // The first defined entry with method 0, 2, 3 or 4 sets the type for the whole list; other
    // methods are passed over, and without a match it stays 0. It must run before WriteBankNames,
    // which prints the type and tests it.
    void GetBankSelectType()
    {
        for (VTDataList* entry : m_entries) {
            if (!IsDefined(entry->m_pDataFile))
                continue;
            switch (Method(GetSynth(entry->m_pDataFile))) {
            case 0: m_type = 4; return;
            case 2: m_type = 1; return;
            case 3: m_type = 2; return;
            case 4: m_type = 3; return;
            default: break;
            }
        }
    }
    void WriteBankNames(ExportOutput& out) override
    {
        out.Printf("%s,%d,0\n\n", FirstInstrument().c_str(), m_type);
        for (const auto& bank : m_banks) {
            // Type 4 is written with bank 0; otherwise the two bytes are joined, so that MSB 1 and
            // LSB 2 give bank 130.
            const int b = m_type == 4 ? 0 : bank->msb * 128 + bank->lsb;
            for (int p = 0; p < bank->count; ++p)
                if (!bank->names[size_t(p)].empty())
                    out.Printf("%d,%d,0,0,%s %s\n", b, p, bank->numbers[size_t(p)].c_str(),
                               bank->names[size_t(p)].c_str());
        }
    }

private:
    int m_type = 0;
};

template <class Builder>
int Export(VTBasics& basics, const char* folder, const char* name, DataFile* file,
           VTDataList* list)
{
    // Declared before the builder so that it outlives it, as the entries the builder holds may
    // point to it.
    VTDataList single;
    Builder builder(basics, EntriesOrFile(list, file, single));
    builder.BuildBankNames();
    // The test is made at compile time because the other builders have no such method to call.
    if constexpr (std::is_same_v<Builder, JammerBank>)
        builder.GetBankSelectType();
    ExportOutput out;
    builder.WriteBankNames(out);
    return out.Save(ExportPath(folder, name)) ? 1 : OpenFailed();
}

}  // namespace

int DiskMidiReaperBankNames(VTBasics& basics, const char* folder, const char* name,
                            DataFile* file, VTDataList* list)
{
    return Export<ReaBank>(basics, folder, name, file, list);
}

int DiskMidiAcidBankNames(VTBasics& basics, const char* folder, const char* name, DataFile* file,
                          VTDataList* list)
{
    return Export<AcidBank>(basics, folder, name, file, list);
}

int DiskMidiJammerBankNames(VTBasics& basics, const char* folder, const char* name,
                            DataFile* file, VTDataList* list)
{
    return Export<JammerBank>(basics, folder, name, file, list);
}
