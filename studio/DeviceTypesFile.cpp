// The MIDI device types file of the studio's instruments.
#include "studio/DeviceTypesFile.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include "core/DataFile.h"
#include "core/SmallServices.h"
#include "core/SysExMap.h"
#include "core/VTBasics.h"
#include "core/VTDrvList.h"
#include "hostshim/Files.h"
#include "hostshim/SafeFile.h"
#include "studio/StudioSupport.h"

namespace studio {

namespace {

constexpr const char* kDeviceFolder = "MIDI Devices";
constexpr const char* kDtd = "http://www.midi.org/dtds/MIDIDeviceTypes.dtd";

// Makes a text fit for a quoted XML attribute. It copies character by character into a new string,
// so the ampersands it inserts are not escaped a second time. The cast to unsigned matters where
// char is signed: bytes from 0x80 up would otherwise be negative and turn into blanks.
std::string Escaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default:
            // Control characters have no place in an attribute.
            out += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
        }
    }
    return out;
}

const char* Bool(bool value) { return value ? "true" : "false"; }

// Reads a 32-bit number at a byte offset into the record. The copy avoids an unaligned or wrongly
// typed access; the caller must keep offset + 4 within the record.
int Synth32(const Synth* synth, size_t offset)
{
    int32_t value = 0;
    std::memcpy(&value, reinterpret_cast<const BYTE*>(synth) + offset, sizeof value);
    return value;
}

// Without this, -1 masked with 0xFF would be printed as ff; it is to appear as 00.
int ZeroForMinusOne(int value) { return value == -1 ? 0 : value; }

// Builds the element for one instrument from three sources: its ini file, the template of its
// first driver for the device ID, and the templates of all its drivers for the channel and bank
// abilities.
std::string Instrument(const std::string& manufacturer, VTDrvList* node)
{
    char ini[256] = {};
    node->GetIniPath(ini);
    const char* device = "MIDI Device";
    // The type picks at most one of the four role attributes: 0 mixer, 2 effect unit, 3 sampler, 4
    // drum machine. The default 1 leaves all four false.
    const int deviceType = IniInt(ini, "DeviceType", 1);
    const bool clock = IniInt(ini, "Clock", 0, device) != 0;
    const bool gm = IniInt(ini, "GM", 0, device) != 0;
    const bool mtc = IniInt(ini, "MTC", 0, device) != 0;
    int channelsIn = IniInt(ini, "MaxChannelsIn", 1, device);
    int channelsOut = IniInt(ini, "MaxChannelsOut", 0, device);
    const int icon = IniInt(ini, "InstrumentIcon", 0, device);
    const std::string name = node->m_displayName;
    // Cuts the maker and the blank off the name: with maker "Acme", "Acme X100" gives "X100". A
    // name that is no longer than maker and blank gives an empty model instead of a substr beyond
    // the end.
    const std::string model =
        name.size() > manufacturer.size() + 1 ? name.substr(manufacturer.size() + 1) : "";
    std::string out = FormatString(
        "\t<MIDIDeviceType Manufacturer=\"%s\" Model=\"%s\" SupportsGeneralMIDI=\"%s\" "
        "SupportsMMC=\"false\" CanRoute=\"false\" IsSampler=\"%s\" IsDrumMachine=\"%s\" "
        "IsMixer=\"%s\" IsEffectUnit=\"%s\" >\n",
        Escaped(manufacturer).c_str(), Escaped(model).c_str(), Bool(gm), Bool(deviceType == 3),
        Bool(deviceType == 4), Bool(deviceType == 0), Bool(deviceType == 2));
    // The device ID range comes from the first driver alone and is left out when that driver has
    // no template or a zero at offset 68.
    if (const Synth* first = TemplateSynth(node->m_drivers); first != nullptr &&
                                                             Synth32(first, 68) != 0) {
        // Shifts all three values by the same base. Stored bytes 0, 15 and 0 are written as 1 to
        // 16 with default 1 when byte 297 is zero, and unchanged with base 0 otherwise.
        const int base = SynthByte(first, 297) == 0 ? 1 : 0;
        out += FormatString("\t\t<DeviceID Min=\"%d\" Max=\"%d\" Default=\"%d\" Base=\"%d\" />\n",
                            SynthByte(first, 190) + base, SynthByte(first, 191) + base,
                            SynthByte(first, 285) + base, base);
    }
    const char* inquiry = "Device Inquiry";
    if (IniInt(ini, "Enable", 0, inquiry) != 0) {
        const int family1 = ZeroForMinusOne(IniInt(ini, "Family1", 0, inquiry));
        const int family2 = ZeroForMinusOne(IniInt(ini, "Family2", 0, inquiry));
        const int member1 = ZeroForMinusOne(IniInt(ini, "Member1", 0, inquiry));
        const int member2 = ZeroForMinusOne(IniInt(ini, "Member2", 0, inquiry));
        // The mask keeps each value to two hex digits; a negative number would otherwise print as
        // eight.
        const int id1 = IniInt(ini, "ID1", 0, inquiry) & 0xFF;
        // An IDSize of 3 writes three manufacturer bytes; any other size writes ID1 alone.
        if (IniInt(ini, "IDSize", 1, inquiry) == 3) {
            out += FormatString("\t\t<InquiryResponse Manufacturer=\"%2.2x %2.2x %2.2x\" "
                                "Family=\"%2.2x %2.2x\" Member=\"%2.2x %2.2x\" />\n",
                                id1, IniInt(ini, "ID2", 0, inquiry) & 0xFF,
                                IniInt(ini, "ID3", 0, inquiry) & 0xFF, family1 & 0xFF,
                                family2 & 0xFF, member1 & 0xFF, member2 & 0xFF);
        } else {
            out += FormatString("\t\t<InquiryResponse Manufacturer=\"%2.2x\" "
                                "Family=\"%2.2x %2.2x\" Member=\"%2.2x %2.2x\" />\n",
                                id1, family1 & 0xFF, family2 & 0xFF, member1 & 0xFF,
                                member2 & 0xFF);
        }
    }
    bool multi = false, msb = false, lsb = false;
    // An ability counts for the instrument as soon as one driver has it. Drivers without a
    // template add nothing.
    for (VTDrvList* driver = node->m_drivers; driver != nullptr; driver = driver->m_next) {
        const Synth* synth = TemplateSynth(driver);
        if (synth == nullptr)
            continue;
        multi = multi || SynthByte(synth, 279) == 3;
        const BYTE bankNames = SynthByte(synth, 288);
        // Value 1 stands for both bank bytes, 2 for the MSB only and 3 for the LSB only.
        msb = msb || bankNames == 1 || bankNames == 2;
        lsb = lsb || bankNames == 1 || bankNames == 3;
    }
    // A count of 1 is also what a missing key gives, so it is decided anew from the drivers: 16 if
    // one of them is marked multi, else 1. Other counts from the ini file stand.
    if (channelsIn == 1)
        channelsIn = multi ? 16 : 1;
    // Fills in a count of 0 from the type: types 1, 3 and 4 get one channel, while type 2 and
    // types outside 1 to 4 stay at 0.
    if (channelsOut == 0 && deviceType >= 1 && deviceType <= 4)
        channelsOut = deviceType == 2 ? 0 : 1;
    out += FormatString("\t\t<Receives MaxChannels=\"%d\" MTC=\"%s\" Clock=\"%s\" Notes=\"%s\" "
                        "ProgramChanges=\"true\" BankSelectMSB=\"%s\" BankSelectLSB=\"%s\" "
                        "PanDisruptsStereo=\"false\" />\n",
                        channelsIn, Bool(mtc), Bool(clock),
                        Bool(deviceType != 0 && deviceType != 2), Bool(msb), Bool(lsb));
    out += FormatString("\t\t<Transmits MaxChannels=\"%d\" MTC=\"%s\" Clock=\"%s\" Notes=\"%s\" "
                        "ProgramChanges=\"true\" BankSelectMSB=\"%s\" BankSelectLSB=\"%s\" />\n",
                        channelsOut, Bool(mtc), Bool(clock), Bool(icon < 8), Bool(msb), Bool(lsb));
    out += "\t</MIDIDeviceType>\n\n";
    return out;
}

// The maker becomes a file name, so a slash, which would lead into another folder, is refused, and
// so is a leading dot, which covers "." and "..". The characters are taken as unsigned because
// isalnum is undefined for negative values.
bool PlainFileName(const std::string& name)
{
    if (name.empty() || name[0] == '.')
        return false;
    for (unsigned char c : name) {
        if (!std::isalnum(c) && c != ' ' && c != '-' && c != '_' && c != '.')
            return false;
    }
    return true;
}

}  // namespace

std::string MidiDeviceTypesXml(const std::string& manufacturer,
                               const std::vector<VTDrvList*>& instruments)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n";
    out += "<!DOCTYPE MIDIDeviceTypes PUBLIC\n";
    out += "\t\t\"-//MIDI Manufacturers Association//DTD MIDIDeviceTypes 0.3//EN\"\n";
    out += std::string("\t\t\"") + kDtd + "\">\n\n";
    out += "<MIDIDeviceTypes>\n\t<Author>Orvane Inc.</Author>\n\n";
    for (VTDrvList* node : instruments)
        out += Instrument(manufacturer, node);
    out += "</MIDIDeviceTypes>\n\n";
    return out;
}

bool BuildMIDIDeviceFiles(VTBasics* basics, const std::string& manufacturer,
                          const std::vector<VTDrvList*>& instruments)
{
    if (manufacturer.empty() || instruments.empty() || basics == nullptr)
        return true;
    // Has to come before the path is put together, as the maker goes into it unchanged.
    if (!PlainFileName(manufacturer)) {
        StudioBox(("No device file is written for the maker \"" + Escaped(manufacturer) +
                   "\": the name is not a plain file name.")
                      .c_str());
        return false;
    }
    char data[1024] = {};
    basics->MainGetDataPath(data, sizeof data);
    Win2PosixPath(data, true);
    const std::string folder = std::string(data) + "/" + kDeviceFolder;
    // The result is ignored on purpose of the flow: mkdir also fails when the folder already
    // exists, and a folder that is really missing shows up when the file is written.
    mkdir(folder.c_str(), 0755);
    const std::string path = folder + "/" + manufacturer + ".middev";
    const std::string text = MidiDeviceTypesXml(manufacturer, instruments);
    if (!HsWriteFileSafely(path.c_str(), text.data(), text.size())) {
        StudioBox("Error opening text file!");
        return false;
    }
    return true;
}

int BuildStudioMIDIDeviceFiles(VTBasics* basics, VTDrvList* instruments)
{
    // The map groups the instruments by maker and hands the makers out in sorted order; within a
    // maker the studio's order is kept.
    std::map<std::string, std::vector<VTDrvList*>> makers;
    for (VTDrvList* node = instruments; node != nullptr; node = node->m_next) {
        const std::string name = node->m_displayName;
        const size_t blank = name.find(' ');
        // A name without a blank, or one starting with a blank, has no maker and is passed over.
        // "Acme X100" goes under "Acme"; a maker of two words is filed under the first.
        if (blank != std::string::npos && blank > 0)
            makers[name.substr(0, blank)].push_back(node);
    }
    int written = 0;
    // A maker that fails adds 0 and does not stop the others.
    for (const auto& [maker, nodes] : makers)
        written += BuildMIDIDeviceFiles(basics, maker, nodes) ? 1 : 0;
    return written;
}

std::string MissingDescriptorReport(VTBasics* basics, VTDrvList* instruments)
{
    std::string report;
    std::set<int> seen;
    char folder[1024] = {};
    if (basics != nullptr)
        basics->MainGetInstrPath(folder, sizeof folder);
    Win2PosixPath(folder, true);
    for (VTDrvList* node = instruments; node != nullptr; node = node->m_next) {
        char ini[256] = {};
        node->GetIniPath(ini);
        if (IniInt(ini, "NotKL") != 0 || IniInt(ini, "Beta") != 0)
            continue;
        const CString dir = IniText(ini, "Dir");
        for (VTDrvList* driver = node->m_drivers; driver != nullptr; driver = driver->m_next) {
            const Synth* synth = TemplateSynth(driver);
            if (synth == nullptr || SynthByte(synth, 286) != 0 ||
                (SynthByte(synth, 117) & 0x10) != 0 || SynthByte(synth, 193) == 0)
                continue;
            const int id = synth->m_instrumentId;
            // insert reports false for an ID already in the set. The test stands after the filter
            // above, so a driver that was left out does not use up its ID for a later one that
            // counts.
            if (!seen.insert(id).second)
                continue;
            char name[64];
            std::snprintf(name, sizeof name, "SysXMap.ID%d.bin", id);
            const std::string path = std::string(folder) + "/" + dir.GetBuffer() + "/" + name;
            struct stat st {};
            const char* what = nullptr;
            // Any failure of stat is reported as a missing file. The map is loaded only when the
            // file is there, to tell an empty map from a filled one.
            if (stat(path.c_str(), &st) == 0) {
                BufferDescriptor map;
                map.LoadBin(basics, driver);
                if (map.GetCount() == 0)
                    what = "file exists but no entries";
            } else {
                what = "no file";
            }
            if (what == nullptr)
                continue;
            // One byte longer than the field and zeroed, so the text is terminated even when the
            // field is filled to its last character.
            char make[sizeof synth->m_make + 1] = {};
            char model[sizeof synth->m_model + 1] = {};
            std::memcpy(make, synth->m_make, sizeof synth->m_make);
            std::memcpy(model, synth->m_model, sizeof synth->m_model);
            // Compares with the text assigned above; both spellings must stay the same or the
            // wrong line is reported.
            if (std::strcmp(what, "no file") == 0)
                report += FormatString("ID%d: %s (%s) %s -> no SysXMap.ID%d.bin file.\r\n", id,
                                       driver->m_displayName, make, model, id);
            else
                report += FormatString("ID%d: %s (%s) %s -> SysXMap.ID%d.bin file exists but no "
                                       "entries\r\n",
                                       id, driver->m_displayName, make, model, id);
        }
    }
    return report;
}

}  // namespace studio
