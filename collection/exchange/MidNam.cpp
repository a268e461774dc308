// The MIDI Name Document (.midnam) with the instrument's banks, patches, key names and
// controller names, and the MIDI device type file (.middev) beside it.
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <strings.h>

#include "collection/exchange/BankSelectNames.h"
#include "collection/exchange/Exchange.h"
#include "collection/exchange/ExchangeText.h"
#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/disk/VTDataList.h"
#include "hostshim/Files.h"

using namespace exchange;

namespace {

// Writes an instrument's banks, patches, key names and controller names as an XML name document,
// then a small device description into the data folder. DiskMidiXMLInstrument runs the sequence:
// the XMLOutput constructor and Analyze fill the bank list, each print method appends its section
// to one text buffer, and Save writes the buffer. The sections refer to one another by name, so a
// name must be built in the same way where it is defined and where it is used. Both documents take
// maker and model from the same lookup.
constexpr const char* kNameDocumentDtd = "http://www.midi.org/dtds/MIDINameDocument10.dtd";
constexpr const char* kDeviceTypesDtd = "http://www.midi.org/dtds/MIDIDeviceTypes.dtd";

// Each entry ends with a blank, so that only whole words match and the cut in
// GetManufacturerAndModel falls in the right place. The first match wins, so a longer name must
// stand before its shorter form: "Generic Instrument " comes before "Generic ". The spelling here
// is the one that is exported.
constexpr const char* kManufacturers[] = {
    "Akai Professional ", "Akai Pro ", "Akai ", "Akai Pro ", "Access ", "Alesis ", "ART ",
    "Axxess ", "BCM ", "BOSS ", "Casio ", "Cheetah ", "Clavia ", "Creative Labs ", "Crumar ",
    "Dave Smith ", "DSI ", "Digital ", "Digitech ", "Doepfer ", "Dynacord ", "Edirol ", "Emu ",
    "E-MU ", "Encore Electronics ", "Ensoniq ", "Eventide ", "Evolution ", "Fender ",
    "Generic Instrument ", "Generic ", "Hammond ", "Hohner ", "JL Cooper ", "Johnson ", "Jomox ",
    "Kat ", "Kawai ", "Kenton ", "Kiwitechnics ", "KMX ", "Korg ", "Kurzweil ", "Lexicon ",
    "Line 6 ", "Lintronics ", "Marion Systems ", "Marshall ", "Micron Audio ", "MIDI Solutions ",
    "Moog ", "MOTU ", "Novation ", "Oberheim ", "Octave Plateau ", "OTO Machines ", "OTO ",
    "Peavey ", "Quasimidi ", "Rane ", "Rhodes ", "River Creative ", "Roger Linn Design ",
    "Roland ", "SansAmp ", "SCI ", "Sequential ", "Siel ", "Sony ", "SSL ",
    "Studio Electronics ", "Suzuki ", "Tascam ", "Tasty Chips ", "TC Electronic ",
    "TC-Helicon ", "TEAC ", "TECH 21 ", "Technics ", "Turtle Beach ", "Voce ", "Waldorf ",
    "Yamaha ", "Lumenar ", "Zoom ", "360 Systems ", "M-Audio ", "TC-Electronic ",
    "TC-Electronics ", "John Bowen ", "Zoom ", "ZOOM "};
// GetNumManufacturers reports this size; an entry added or removed has to be matched here.
static_assert(std::size(kManufacturers) == 92);

// Prepares text for use in the XML. Invalid characters are replaced first, and only text with a
// blank at either end goes through Trim; an empty text goes there too, since front() and back()
// need at least one character.
std::string Escaped(std::string text)
{
    XMLReplaceInvalidChars(text);
    if (!text.empty() && text.front() != ' ' && text.back() != ' ')
        return text;
    return Trim(text);
}

// Holds the collected banks and the growing document. The entry pointers are borrowed and must
// outlive the object. Analyze has to run before the print methods, because they read the sorted
// bank list and the drum settings it leaves behind.
class XMLOutput {
public:
    XMLOutput(VTBasics& basics, std::vector<VTDataList*> entries)
        : m_basics(basics), m_entries(std::move(entries)),
          m_list(std::make_unique<BankSelectNames>(&basics))
    {
        // The INI banks go in before those of the entries. Without entries a null pointer is
        // passed.
        m_list->AddInstrumentIniBanks(EntriesHead(), nullptr);
    }

    void Analyze();
    bool HasBanks() const { return m_list->GetSize() > 0; }
    void GetManufacturerAndModel(std::string& maker, std::string& model) const;
    void PrintHeader();
    void ChannelNameAssignments();
    void ChannelNameSets();
    void PatchNameList();
    void NoteNameLists();
    void ControlNameList();
    // Closes the two elements that PrintHeader leaves open, so it must be the last section.
    void PrintTail() { m_out.Put("\t</MasterDeviceNames>\n</MIDINameDocument>\n\n"); }
    bool Save(const std::string& path) const { return m_out.Save(path); }
    int WriteMiddevFile();

private:
    VTDataList* EntriesHead() const { return m_entries.empty() ? nullptr : m_entries.front(); }
    // The name sets: one per mode with the modal preference, else "Default".
    std::vector<std::string> NameSets() const;
    bool Modal() const { return m_basics.MainModalPatchNameFiles(-1) != 0; }
    bool HasNoteNames() const;
    bool HasControlNames() const;

    VTBasics& m_basics;
    std::vector<VTDataList*> m_entries;
    std::vector<DataFile*> m_files;
    // Set by Analyze and read for channel 10 in ChannelNameAssignments.
    bool m_drums = false;
    std::string m_drumSet = "Drums";
    std::unique_ptr<BankSelectNames> m_list;
    ExportOutput m_out;
};

void XMLOutput::Analyze()
{
    // With program type 5, only files of instrument kind 2 are taken.
    const bool single = m_basics.MainProgramType(-1) == 5;
    for (VTDataList* entry : m_entries) {
        DataFile* file = entry->m_pDataFile;
        const Synth* synth = GetSynth(file);
        // The definition test comes first, so the synth data is read only for a defined file.
        if (!IsDefined(file) || (single && synth->m_instrumentKind != 2))
            continue;
        m_files.push_back(file);
        if (synth->m_bankSelect2 != 0 && synth->m_usesPatchBits != 0)
            m_drums = true;
        m_list->AddEntry(entry, 0);
        if (synth->m_instrumentKind == 16) {
            m_drums = true;
            const std::string type = DataTypeName(synth);
            const std::string word = type.substr(0, type.find(' '));
            // The drum set is named after the first word of the data type, as a plural: "Drum Kit"
            // gives "Drums", "Patch" gives "Patches". With several such files the last one
            // decides.
            m_drumSet = word + (strcasecmp(word.c_str(), "Patch") == 0 ? "es" : "s");
        }
    }
    m_list->Sort();
}

void XMLOutput::GetManufacturerAndModel(std::string& maker, std::string& model) const
{
    // Without entries an empty name is split, which leaves maker and model empty. The :: is needed
    // because this member hides the free functions of the same name.
    if (m_entries.empty())
        ::GetManufacturerAndModel(std::string(), maker, model);
    else
        ::GetManufacturerAndModel(m_entries.front()->m_pDataFile, maker, model);
    // Some models get a fixed maker and model spelling. The names in this table match in any case,
    // the one below only as written. Doing it here keeps the name document and the device file in
    // agreement.
    static const char* const kKronos[] = {"Kronos", "Kronos v2", "Kronos v3", "Kronos v3.1"};
    for (const char* name : kKronos)
        if (strcasecmp(model.c_str(), name) == 0) {
            maker = "KORG INC.";
            model = "KRONOS";
        }
    if (model == "Nautilus") {
        maker = "KORG INC.";
        model = "NAUTILUS";
    }
}

std::vector<std::string> XMLOutput::NameSets() const
{
    // Without the modal preference there is one set, and ChannelNameSets then puts all banks into
    // it. With it, the sets are the types known to the bank list, so this is useful only after
    // Analyze.
    if (!Modal())
        return {"Default"};
    return m_list->Types();
}

bool XMLOutput::HasNoteNames() const
{
    // Stops at the first key name found. A patch counts only if it has its key flag and a name,
    // the same condition under which NoteNameLists writes a list.
    for (int b = 0; b < m_list->GetSize(); ++b) {
        const NameBank& bank = m_list->Bank(b);
        for (int p = 0; p < bank.count; ++p)
            if (bank.keyFlags[size_t(p)] && !bank.names[size_t(p)].empty())
                for (const std::string& key : bank.keyNames[size_t(p)])
                    if (!key.empty())
                        return true;
    }
    return false;
}

bool XMLOutput::HasControlNames() const
{
    // One name of either sort is enough. This test guards both the controller list and the
    // references to it, so neither is written without the other.
    for (const std::string& name : m_list->ControllerNames())
        if (!name.empty())
            return true;
    for (const std::string& name : m_list->NrpnNames())
        if (!name.empty())
            return true;
    return false;
}

void XMLOutput::PrintHeader()
{
    // Maker and model come from the data and are escaped before they are printed.
    std::string maker;
    std::string model;
    GetManufacturerAndModel(maker, model);
    m_out.Put("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    m_out.Put("<!DOCTYPE MIDINameDocument\n");
    m_out.Put("\tPUBLIC \"-//MIDI Manufacturers Association//DTD MIDINameDocument 0.7//EN\"\n");
    m_out.Printf("\t\"%s\"\n\t>\n\n", kNameDocumentDtd);
    m_out.Put("<MIDINameDocument>\n");
    m_out.Printf("\t<Author>%s</Author>\n", kCompanyName);
    m_out.Put("\t<MasterDeviceNames>\n");
    m_out.Printf("\t\t<Manufacturer>%s</Manufacturer>\n", Escaped(maker).c_str());
    m_out.Printf("\t\t<Model>%s</Model>\n", Escaped(model).c_str());
}

void XMLOutput::ChannelNameAssignments()
{
    const std::vector<std::string> sets = NameSets();
    // Channel 10 names the drum set only when that set is written.
    bool drumSetWritten = false;
    // The comparison uses the raw names; escaping happens only on output. If "Default" is the only
    // set, no drum set matches and channel 10 stays with "Default" like the others.
    for (const std::string& set : sets)
        drumSetWritten = drumSetWritten || set == m_drumSet;
    for (const std::string& set : sets) {
        const std::string name = Escaped(set);
        m_out.Printf("\t\t<CustomDeviceMode Name=\"%s Mode\">\n", name.c_str());
        m_out.Put("\t\t\t<ChannelNameSetAssignments>\n");
        // With the sets "Patches" and "Drums" and drums present, channel 10 refers to "Drums" in
        // both modes, while the other 15 channels refer to the mode's own set.
        for (int channel = 1; channel <= 16; ++channel)
            m_out.Printf("\t\t\t\t<ChannelNameSetAssign Channel=\"%d\" NameSet=\"%s\" />\n",
                         channel,
                         channel == 10 && m_drums && drumSetWritten ? Escaped(m_drumSet).c_str()
                                                                    : name.c_str());
        m_out.Put("\t\t\t</ChannelNameSetAssignments>\n\t\t</CustomDeviceMode>\n\n");
    }
}

void XMLOutput::ChannelNameSets()
{
    const int method = m_list->Method();
    for (const std::string& set : NameSets()) {
        m_out.Printf("\t\t<ChannelNameSet Name=\"%s\">\n", Escaped(set).c_str());
        m_out.Put("\t\t\t<AvailableForChannels>\n");
        // Each set is offered on all 16 channels; the assignments above decide which one a channel
        // uses.
        for (int channel = 1; channel <= 16; ++channel)
            m_out.Printf("\t\t\t\t<AvailableChannel Channel=\"%d\" Available=\"true\" />\n", channel);
        m_out.Put("\t\t\t</AvailableForChannels>\n\n");
        // Must produce the same text as the list name in ControlNameList, or the reference leads
        // nowhere.
        if (HasControlNames())
            m_out.Printf("\t\t\t<UsesControlNameList Name=\"%s Controllers\" />\n",
                         Escaped(m_list->Make()).c_str());
        for (int b = 0; b < m_list->GetSize(); ++b) {
            const NameBank& bank = m_list->Bank(b);
            // Without the modal preference the one set lists every bank.
            if (Modal() && bank.typeName != set)
                continue;
            m_out.Printf("\t\t\t<PatchBank Name=\"%s\" ROM=\"%s\">\n", Escaped(bank.name).c_str(),
                         bank.rom ? "true" : "false");
            std::string commands;
            char line[120];
            // Controller 0 carries the high and controller 32 the low half of the bank number.
            // Methods 1 and 8 send both, 2 only the first, 3 only the second. A negative value
            // means there is none and writes no line: method 1 with msb 87 and lsb -1 gives just
            // controller 0.
            if ((method == 1 || method == 2 || method == 8) && bank.msb >= 0) {
                std::snprintf(line, sizeof line,
                              "\t\t\t\t\t<ControlChange Control=\"0\" Value=\"%d\" />\n", bank.msb);
                commands += line;
            }
            if ((method == 1 || method == 3 || method == 8) && bank.lsb >= 0) {
                std::snprintf(line, sizeof line,
                              "\t\t\t\t\t<ControlChange Control=\"32\" Value=\"%d\" />\n", bank.lsb);
                commands += line;
            }
            // This method selects the bank by a program change whose number is kept in msb.
            if (method == 4 && bank.msb >= 0) {
                std::snprintf(line, sizeof line, "\t\t\t\t\t<ProgramChange Number=\"%d\" />\n",
                              bank.msb);
                commands += line;
            }
            // The commands are gathered first so that a bank without any gets no empty element.
            if (!commands.empty())
                m_out.Put("\t\t\t\t<MIDICommands>\n" + commands + "\t\t\t\t</MIDICommands>\n");
            // The patch list has the bank's own name; PatchNameList builds it from the same field.
            m_out.Printf("\t\t\t\t<UsesPatchNameList Name=\"%s\" />\n", Escaped(bank.name).c_str());
            m_out.Put("\t\t\t</PatchBank>\n");
        }
        m_out.Put("\t\t</ChannelNameSet>\n\n");
    }
}

void XMLOutput::PatchNameList()
{
    const bool proTools = m_basics.MainCreateProToolsMidnamFiles(-1) != 0;
    // Room for every patch line at once: a name document can hold 32,768 of them.
    int patches = 0;
    for (int b = 0; b < m_list->GetSize(); ++b)
        patches += m_list->Bank(b).count;
    // 96 bytes per patch is only an estimate to avoid repeated growth; longer lines still fit
    // because the text can grow.
    m_out.Text().reserve(m_out.Text().size() + size_t(patches) * 96);
    for (int b = 0; b < m_list->GetSize(); ++b) {
        const NameBank& bank = m_list->Bank(b);
        const std::string bankName = Escaped(bank.name);
        m_out.Printf("\t\t<PatchNameList Name=\"%s\">\n", bankName.c_str());
        for (int p = 0; p < bank.count; ++p) {
            // Unnamed patches are left out, but the program number is the position p: with names
            // at 0 and 2 only, the programs written are 0 and 2.
            if (bank.names[size_t(p)].empty())
                continue;
            // With this preference the bank name goes in front, so bank "User" and number "005"
            // give "User-005". The joined text is escaped as a whole afterwards.
            std::string number = proTools ? bank.name + "-" + bank.numbers[size_t(p)]
                                          : bank.numbers[size_t(p)];
            number = Escaped(number);
            const std::string name = Escaped(bank.names[size_t(p)]);
            // The flag is tested first, so the search through all banks runs only for patches that
            // have it.
            const bool keys = bank.keyFlags[size_t(p)] && HasNoteNames();
            bool keyEntry = false;
            if (keys)
                for (const std::string& key : bank.keyNames[size_t(p)])
                    keyEntry = keyEntry || !key.empty();
            // A patch refers to a note list only if at least one of its keys has a name.
            // NoteNameLists skips the same patches, so a reference is not left without its list.
            // Both sides build the name as bank, "Patch" and program number.
            if (keyEntry) {
                m_out.Printf("\t\t\t<Patch Number=\"%s\" Name=\"%s\" ProgramChange=\"%d\" >\n",
                             number.c_str(), name.c_str(), p);
                m_out.Printf("\t\t\t\t<UsesNoteNameList Name=\"%s Patch %d\" />\n",
                             bankName.c_str(), p);
                m_out.Put("\t\t\t</Patch>\n");
            } else {
                m_out.Printf("\t\t\t<Patch Number=\"%s\" Name=\"%s\" ProgramChange=\"%d\" />\n",
                             number.c_str(), name.c_str(), p);
            }
        }
        m_out.Put("\t\t</PatchNameList>\n\n");
    }
}

void XMLOutput::NoteNameLists()
{
    for (int b = 0; b < m_list->GetSize(); ++b) {
        const NameBank& bank = m_list->Bank(b);
        for (int p = 0; p < bank.count; ++p) {
            if (!bank.keyFlags[size_t(p)] || bank.names[size_t(p)].empty())
                continue;
            // Collected before the element is opened, because a patch whose keys are all unnamed
            // must not leave an empty list.
            std::string notes;
            char line[400];
            for (int note = 0; note < NameBank::kPrograms; ++note) {
                // The position in the array is the note number, so unnamed keys leave gaps and the
                // others keep their numbers.
                const std::string& key = bank.keyNames[size_t(p)][size_t(note)];
                if (key.empty())
                    continue;
                std::snprintf(line, sizeof line, "\t\t\t<Note Number=\"%d\" Name=\"%s\" />\n",
                              note, Escaped(key).c_str());
                notes += line;
            }
            if (notes.empty())
                continue;
            m_out.Printf("\t\t<NoteNameList Name=\"%s Patch %d\">\n", Escaped(bank.name).c_str(), p);
            m_out.Put(notes + "\t\t</NoteNameList>\n\n");
        }
    }
}

void XMLOutput::ControlNameList()
{
    if (!HasControlNames())
        return;
    m_out.Printf("\t\t<ControlNameList Name=\"%s Controllers\">\n", Escaped(m_list->Make()).c_str());
    const auto& controllers = m_list->ControllerNames();
    // The index is the controller number: a name at position 7 is written with Number="7". The
    // NRPN names below follow the same rule with their own type.
    for (size_t i = 0; i < controllers.size(); ++i)
        if (!controllers[i].empty())
            m_out.Printf("\t\t\t<Control Type=\"7bit\" Name=\"%s\" Number=\"%zu\" />\n",
                         Escaped(controllers[i]).c_str(), i);
    const auto& nrpns = m_list->NrpnNames();
    for (size_t i = 0; i < nrpns.size(); ++i)
        if (!nrpns[i].empty())
            m_out.Printf("\t\t\t<Control Type=\"NRPN\" Name=\"%s\" Number=\"%zu\" />\n",
                         Escaped(nrpns[i]).c_str(), i);
    m_out.Put("\t\t</ControlNameList>\n\n");
}

int XMLOutput::WriteMiddevFile()
{
    // Nothing to describe counts as success.
    if (m_entries.empty())
        return 1;
    // The first entry stands for the whole instrument: its name, its device numbers and its
    // channel base go into the file.
    DataFile* head = m_entries.front()->m_pDataFile;
    const Synth* synth = GetSynth(head);
    char data[256] = {};
    m_basics.MainGetDataPath(data, sizeof data);
    const std::string folder = ExportPath(data, "MIDI Devices");
    // The result is not checked, since the folder may already be there; a folder that could not be
    // made shows up when the file is saved.
    CreateDirectory(folder.c_str(), nullptr);
    // The instrument name can hold characters that a file name may not, so it goes through
    // MakeDiskSafe first.
    const std::string path =
        ExportPath(folder.c_str(), (std::string(MakeDiskSafe(InstrumentName(head).c_str())) + ".middev").c_str());
    std::string maker;
    std::string model;
    GetManufacturerAndModel(maker, model);
    ExportOutput out;
    out.Put("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<!DOCTYPE MIDIDeviceTypes PUBLIC\n");
    out.Put("\t\t\"-//MIDI Manufacturers Association//DTD MIDIDeviceTypes 0.3//EN\"\n");
    out.Printf("\t\t\"%s\">\n", kDeviceTypesDtd);
    out.Put("<MIDIDeviceTypes>\n");
    out.Printf("\t<Author>%s</Author>\n", kCompanyName);
    out.Printf("\t<MIDIDeviceType Manufacturer=\"%s\"\n", Escaped(maker).c_str());
    out.Printf("\t\t\tModel=\"%s\"\n", Escaped(model).c_str());
    out.Put("\t\t\tCanRoute=\"false\"\n\t\t\tSupportsMMC=\"false\"\n\t\t\tImage=\"ToneGenerator2\">\n");
    // The casts make a stored byte of 0xFF print as -1 and not 255. Base is 1 for an instrument
    // whose channels do not count from zero, otherwise 0.
    out.Printf("\t\t<DeviceID Min=\"%d\" Max=\"%d\" Default=\"%d\" Base=\"%d\" />\n",
               int(static_cast<signed char>(synth->m_minDeviceLow)),
               int(static_cast<signed char>(synth->m_maxDeviceLow)), int(synth->m_deviceId),
               synth->m_channelsFromZero == 0 ? 1 : 0);
    out.Put("\t\t<Receives MaxChannels=\"16\"\n\t\t\tMTC=\"false\"\n\t\t\tClock=\"true\" />\n");
    out.Put("\t\t<Transmits MaxChannels=\"16\"\n\t\t\tMTC=\"false\"\n\t\t\tClock=\"false\" />\n");
    out.Put("\t</MIDIDeviceType>\n</MIDIDeviceTypes>\n\t\t\n");
    return out.Save(path) ? 1 : OpenFailed();
}

}  // namespace

int GetNumManufacturers() { return int(std::size(kManufacturers)); }

namespace {

// The entry of the makers' table the name begins with (any case), or null.
const char* TableMaker(const std::string& name)
{
    for (const char* entry : kManufacturers) {
        const size_t length = std::strlen(entry);
        // The entry's blank is part of the comparison: "generic X1" finds "Generic ", but
        // "Generic" alone finds nothing.
        if (name.size() >= length && strncasecmp(name.c_str(), entry, length) == 0)
            return entry;
    }
    return nullptr;
}

}  // namespace

void GetManufacturerAndModel(const std::string& name, std::string& maker, std::string& model)
{
    // The answer when no rule below applies: a single unknown word is both maker and model.
    maker = model = name;
    if (const char* entry = TableMaker(name)) {
        const size_t length = std::strlen(entry);
        model = name.substr(length);
        // The maker is taken from the table without its blank, so "generic X1" gives "Generic" and
        // "X1" whatever the case of the input.
        maker.assign(entry, length - 1);
        return;
    }
    if (name.empty())
        return;
    // A leading blank marks a name without a maker: the maker becomes empty and the rest is the
    // model.
    if (name[0] == ' ') {
        maker.clear();
        model = name.substr(1);
        return;
    }
    // For an unknown maker the first word is taken: "Foo Bar 2" splits into "Foo" and "Bar 2".
    const size_t blank = name.find(' ');
    if (blank != std::string::npos) {
        maker = name.substr(0, blank);
        model = name.substr(blank + 1);
    }
}

void GetManufacturerAndModel(const DataFile* file, std::string& maker, std::string& model)
{
    const std::string name = InstrumentName(file);
    const Synth* synth = GetSynth(file);
    // Without synth data the make is empty, and the split by name alone stands.
    const std::string make = synth != nullptr ? Trim(Field(synth->m_make)) : std::string();
    GetManufacturerAndModel(name, maker, model);
    // A maker found in the table takes precedence over the make stored in the data.
    if (make.empty() || TableMaker(name) != nullptr)
        return;
    // The make must end at a blank or at the end of the name, so make "Foo" does not match "Foobar
    // 1". With make "Foo Labs", the name "Foo Labs X1" gives "Foo Labs" and "X1", where the split
    // at the first blank would give "Foo" and "Labs X1".
    if (strncasecmp(name.c_str(), make.c_str(), make.size()) == 0 &&
        (name.size() == make.size() || name[make.size()] == ' ')) {
        maker = make;
        // If the name is nothing but the make, the model keeps the whole name and does not become
        // empty.
        model = name.size() > make.size() ? name.substr(make.size() + 1) : name;
        return;
    }
    // The name (a studio's name for the instrument) holds no maker: the data's own.
    maker = make;
    model = name;
}

int DiskMidiXMLInstrument(VTBasics& basics, const char* folder, const char* name, DataFile* file,
                          VTDataList* list)
{
    // The entries may point to this local list, so it is declared before the XMLOutput object and
    // outlives it.
    VTDataList single;
    std::vector<VTDataList*> entries = EntriesOrFile(list, file, single);
    if (entries.empty())
        return 0;
    XMLOutput xml(basics, entries);
    // Has to come before the test and the sections below, which depend on the banks it collects.
    xml.Analyze();
    if (!xml.HasBanks())
        return OpenFailed("There are no patch names to export.");
    // The calls follow the order of the document; only the buffer in memory changes until Save.
    xml.PrintHeader();
    xml.ChannelNameAssignments();
    xml.ChannelNameSets();
    xml.PatchNameList();
    xml.NoteNameLists();
    xml.ControlNameList();
    xml.PrintTail();
    // If the name document cannot be saved, the device file is not attempted.
    if (!xml.Save(ExportPath(folder, name)))
        return OpenFailed();
    // The result is that of the device file, so a failure can be returned here although the name
    // document is already on disk.
    return xml.WriteMiddevFile();
}
