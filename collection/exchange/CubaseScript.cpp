// The patch script another sequencer reads an external instrument's patch names from.
#include <cstdio>
#include <memory>

#include "collection/exchange/BankSelectNames.h"
#include "collection/exchange/Exchange.h"
#include "collection/exchange/ExchangeText.h"
#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/disk/VTDataList.h"
#include "hostshim/MsgBox.h"

using namespace exchange;

// Builds a patch-name script in memory and writes it to disk in one save at the end. The naming
// header comes from the first list entry that has a data file, or from the lone file when the list
// yields none. BankSelectNames gathers the banks from those same sources, and they must all be
// added before Sort, because the output loop reads the banks by index afterwards. The result is 1
// only after a successful save; without a data file or its header it is 0 and nothing is written.
int DiskMidiCubaseInstrument(VTBasics& basics, const char* folder, const char* name,
                             DataFile* file, VTDataList* list)
{
    const std::vector<VTDataList*> entries = Entries(list);
    const bool instrument = !entries.empty();
    DataFile* head = instrument ? entries.front()->m_pDataFile : file;
    if (head == nullptr)
        return 0;
    const Synth* headSynth = GetSynth(head);
    if (headSynth == nullptr)
        return 0;
    const std::string path = ExportPath(folder, name);
    const std::string make = InstrumentName(head);
    ExportOutput out;
    out.Put("[cubase parse file]\n[parser version 0001]\n\n");
    out.Printf(instrument ? "[comment] %s Instrument created by %s's Tonevault\n"
                          : "[comment] %s Bank created by %s's Tonevault\n",
               make.c_str(), kCompanyName);
    out.Printf("[comment] Copyright %s. All rights reserved.\n", kCompanyName);
    out.Put("[comment] This file is for your personal use only.\n");
    out.Printf("[comment] It may not be distributed without the permission of %s.\n\n\n",
               kCompanyName);
    out.Printf("[creators first name]%s\n", kCompanyName);
    out.Printf("[creators last name]%s\n", kCompanyName);
    // A value runs from the bracket to the end of its line: no blank goes before it.
    std::string maker;
    std::string device;
    GetManufacturerAndModel(head, maker, device);
    out.Printf("[device manufacturer]%s\n", maker.c_str());
    out.Printf("[device name]%s\n", device.c_str());
    if (instrument)
        out.Printf("[script name]%s Instrument\n", make.c_str());
    else
        out.Printf("[script name]%s %s\n", make.c_str(), DataTypeName(headSynth).c_str());
    out.Put("[script version]version 1.00\n\n[define patchnames]\n\n");

    auto names = std::make_unique<BankSelectNames>(&basics);
    // Exactly one of the two pointers is non-null: the list for an instrument, otherwise the file.
    names->AddInstrumentIniBanks(instrument ? list : nullptr, instrument ? nullptr : file);
    if (instrument) {
        const bool single = basics.MainProgramType(-1) == 5;
        for (VTDataList* entry : entries) {
            DataFile* each = entry->m_pDataFile;
            const Synth* synth = GetSynth(each);
            // IsDefined comes first because it also rejects a file without a header, so synth can
            // be dereferenced in the last test. Entries with fewer than two patches are left out;
            // the lone file below has no such limit.
            if (!IsDefined(each) || PatchCount(each) < 2 ||
                (single && synth->m_instrumentKind != 2))
                continue;
            names->AddEntry(entry, GetBankType(synth));
        }
    } else {
        names->AddDataFile(file, GetBankType(headSynth));
    }
    names->Sort();
    std::string previous;
    for (int b = 0; b < names->GetSize(); ++b) {
        const NameBank& bank = names->Bank(b);
        // A mode line appears only where the type name changes. Types "", "Patch", "Patch", ""
        // give no line, one for Patch, none, then an empty mode line that ends the Patch group.
        if (b == 0 ? !bank.typeName.empty() : bank.typeName != previous)
            out.Printf("[mode]%s\n\n", bank.typeName.c_str());
        previous = bank.typeName;
        out.Printf("[g1] %s\n", bank.name.c_str());
        for (int p = 0; p < bank.count; ++p) {
            // The pair -1, -1 is written only when both bytes are negative. With msb 0 and lsb -1
            // the other branch prints both values as they stand.
            if (bank.msb < 0 && bank.lsb < 0)
                out.Printf("[p2, %d, -1, -1] %s\n", p, bank.names[size_t(p)].c_str());
            else
                out.Printf("[p2, %d, %d, %d] %s\n", p, bank.msb, bank.lsb,
                           bank.names[size_t(p)].c_str());
            // Notes without a name get no line, and the blank line closes the patch's key list.
            if (bank.keyFlags[size_t(p)]) {
                for (int note = 0; note < NameBank::kPrograms; ++note)
                    if (!bank.keyNames[size_t(p)][size_t(note)].empty())
                        out.Printf("[k%d]%s\n", note, bank.keyNames[size_t(p)][size_t(note)].c_str());
                out.Put("\n");
            }
        }
        out.Put("\n");
    }
    out.Put("[end]\n\n");
    if (!out.Save(path)) {
        MessageBox(nullptr, path.c_str(), "Error creating Patchscript file!", MB_OK);
        return 0;
    }
    return 1;
}
