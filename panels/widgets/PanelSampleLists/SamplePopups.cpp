// The sample pop-ups of the three catalogues and the start-offset controls beside them. A
// pop-up is a string-list control: its entries, its maximum and its number map (the values the
// entries stand for; an empty map makes the value the entry's position). A start offset is set
// from three controls found by name (bank, sample, start offset): its maximum is the chosen
// sample's highest start offset, and it is greyed when that is 0 or the sample is not loaded.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "controls/VTCharStrControl.h"
#include "controls/VTCommon.h"
#include "panels/frame/PanelFrame.h"
#include "panels/widgets/PanelSampleLists/SampleInfoNautilus.h"
#include "panels/widgets/PanelSampleLists/SampleInfoV2.h"
#include "panels/widgets/PanelSampleLists/SampleTables.h"

namespace Nautilus {

namespace {

// The type number Apply tests before it casts a control to VTCharStrControl. The cast is a
// static_cast, which checks nothing itself.
constexpr WORD kStringListType = 4;
// Highest EXs number AddExsEntries asks the catalogue about. Library n takes the bank values 2n +
// 2 (mono) and 2n + 3 (stereo), so 100 gives 202 and 203.
constexpr int kMostExs = 100;
// EXs 1 to 3, which take the bank values 4 to 9 in the built-in pop-ups.
constexpr int kBuiltInExs = 3;
// Rows listed for a RAM bank when the built-in tables serve the pop-up, numbered 0000 to 0099.
constexpr int kBuiltInRam = 100;
// Indexed by the type argument of the PCM operations; PcmNames rejects a type outside 0 to 3
// before it reads here. The words are part of control names, so a changed spelling would make the
// lookup by name miss.
const char* const kTypeStr[4] = {"High", "Mid High", "Mid Low", "Low"};

// One pop-up's entries and the values they stand for.
struct Popup {
    // Entries and values must stay parallel: within one pop-up use only the Add with a value or
    // only the Add without. A mixture would shift the values against the entries they belong to.
    CStringArray entries;
    CDWordArray values;
    int max = -1;  // -1: the last entry's position
    // When false, Apply leaves the control's present number map alone. When true, the map is
    // replaced even if no values were added, which puts the control back to position equals value.
    bool setMap = true;

    void Add(const char* text) { entries.Add(text); }
    void Add(const char* text, int value)
    {
        entries.Add(text);
        values.Add(static_cast<DWORD>(value));
    }
    // "0012: name"
    void AddSample(int number, const char* name, bool withValue)
    {
        // The number is padded to four digits, so 12 becomes "0012". A long name is cut to fit the
        // 160 bytes.
        char text[160];
        std::snprintf(text, sizeof text, "%.4d: %s", number, name);
        withValue ? Add(text, number) : Add(text);
    }
};

// The attribute lets the compiler check the arguments against the format string, as it does for
// printf.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...)
{
    // Longer results are cut to 255 characters. Callers that pass on c_str() of the returned
    // temporary may use the pointer only until the end of that statement.
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

// Null when the access has no callback or the number names no control. Apply accepts null, so the
// list builders hand the result straight on.
VTControl* ControlOf(VTAccess* access, int number)
{
    VTCallback* callback = panelframe::CallbackOf(access);
    return callback ? callback->GetControl(number) : nullptr;
}

VTControl* Named(VTAccess* access, const std::string& name)
{
    VTCallback* callback = panelframe::CallbackOf(access);
    return callback ? callback->GetControlByName(name.c_str()) : nullptr;
}

// Only a string-list control takes a list; anything else under that number is left alone.
void Apply(VTControl* control, Popup& popup)
{
    if (!control || control->m_type != kStringListType)
        return;
    // An empty list gives a last position of -1, which is raised to 0 for the maximum. An explicit
    // popup.max wins over the entry count.
    static_cast<VTCharStrControl*>(control)->SetStringList(popup.entries);
    const int last = popup.entries.GetSize() - 1;
    control->SetMax(popup.max >= 0 ? popup.max : (last > 0 ? last : 0), -1);
    if (popup.setMap)
        if (VTCommon* block = control->GetCommon(-1))
            block->SetMap(popup.values);
}

// The start-offset operations' three controls.
struct Trio {
    std::string bank, sample, offset;
};

// Steps and slots count from 1 in the names; the argument is any value a caller passes.
Trio WaveNames(int step)
{
    // Widened before the addition, because step + 1 would overflow an int at 2147483647.
    const long long n = static_cast<long long>(step) + 1;
    return {Format("Wave Sequence Bank Select %lld", n), Format("Wave Sequence Multisample Select %lld", n),
            Format("Wave Sequence Start Offset %lld", n)};
}

Trio DrumNames(int slot)
{
    // The bracketed part holds no format specifier, so it reaches GetControlByName exactly as
    // written; only the slot number is filled in.
    const long long n = static_cast<long long>(slot) + 1;
    return {Format("Drumkit Key [[Ctl#95]] DS%lld: Sample Bank", n), Format("Drumkit Key [[Ctl#95]] DS%lld: Sample", n),
            Format("Drumkit Key [[Ctl#95]] DS%lld: Start Offset", n)};
}

// Both arguments are packed. The low byte of a is the oscillator plus 8, and the bits of b above
// its low byte are the zone counted from 0. For example a = 9 and b = 0x0200 give "OSC1 Trigger
// Zone 3".
Trio HD1Names(int a, int b)
{
    const int oscillator = (a & 0xFF) - 8;
    const int zone = (b >> 8) + 1;
    return {Format("OSC%d Trigger Zone %d MS Bank", oscillator, zone), Format("OSC%d Trigger Zone %d", oscillator, zone),
            Format("OSC%d Trigger Zone %d MS Start Offset", oscillator, zone)};
}

// The STR-1 ("[PCM]") and MOD-7 ("[PCM OSC]") trios; false for a type without a name.
bool PcmNames(const char* engine, int type, Trio& names)
{
    // Guards the index into kTypeStr. On false, names stays untouched and the callers do nothing.
    // Type 1 with the engine "[PCM]" gives "[PCM] Mid High MS Bank".
    if (type < 0 || type > 3)
        return false;
    names = {Format("%s %s MS Bank", engine, kTypeStr[type]), Format("%s %s MS Sample", engine, kTypeStr[type]),
             Format("%s %s MS Start Offset", engine, kTypeStr[type])};
    return true;
}

// What FindTrio gathers. The pointers belong to the editor and are only borrowed; the three
// numbers are meaningful only after FindTrio has returned true.
struct Found {
    VTControl* bank = nullptr;
    VTControl* sample = nullptr;
    VTControl* offset = nullptr;
    int bankValue = 0;
    int number = 0;  // the sample control's mapped value
    int raw = 0;     // its stored value
};

// The control must not be null. The value is looked up through the control's own number map, the
// one Apply sets. Without a callback the result is 0, which as a bank value means ROM mono.
int MappedValue(VTControl* control)
{
    VTCallback* callback = control->m_pCallback;
    bool found = false;
    return callback ? callback->GetUnMapValue(control->GetCommon(-1), control->GetData(), &found) : 0;
}

// All three controls must exist before any value is read. On false the callers return at once, so
// a panel that lacks one of them keeps its offset control as it was.
bool FindTrio(VTAccess* access, const Trio& names, Found& found)
{
    found.bank = Named(access, names.bank);
    found.sample = Named(access, names.sample);
    found.offset = Named(access, names.offset);
    if (!found.bank || !found.sample || !found.offset)
        return false;
    found.bankValue = MappedValue(found.bank);
    found.number = MappedValue(found.sample);
    found.raw = found.sample->GetRawData();
    return true;
}

// A highest offset of 0 leaves nothing to choose, so the control is greyed even for a loaded
// sample. The ROM, RAM and built-in paths pass false for notLoaded, since they have no loaded
// flags to consult.
void SetOffset(VTControl* offset, int highest, bool notLoaded)
{
    offset->SetMax(highest, -1);
    offset->SetDisable(highest == 0 || notLoaded);
}

// A catalogue bank's sample: the start offset of the first sample with the chosen number (of
// the first sample when none has it), the loaded flag of the first with the stored number.
void SetOffsetFromBank(const SampleBank& bank, const Found& found)
{
    // The two lookups are separate because they search for different values, the mapped number and
    // the stored one. Each index is checked against its own array, as the arrays may differ in
    // length: a missing start offset counts as 0 and a missing loaded flag as not loaded. A bank
    // without samples therefore ends with maximum 0 and a greyed control.
    int at = bank.Find(found.number);
    at = at < 0 ? 0 : at;
    const int highest = at < bank.m_startOffsets.GetSize() ? static_cast<int>(bank.m_startOffsets.GetAt(at)) : 0;
    int flag = bank.Find(found.raw);
    flag = flag < 0 ? 0 : flag;
    const bool notLoaded = flag >= bank.m_loaded.GetSize() || bank.m_loaded.GetAt(flag) == 0;
    SetOffset(found.offset, highest, notLoaded);
}

// Which column of the start-offset rules an operation follows.
enum class Use { Wave, Pcm, Drum };

// Accepts null, so the result of a bank lookup can be passed in directly.
bool HasLoaded(const SampleBank* bank) { return bank && bank->GetNumSamplesLoaded() > 0; }

void AddRamNames(Popup& popup, const CStringArray& names, int count)
{
    // The count decides whether there is anything to list, but the rows come from the names. They
    // are added without values, so a row's position is its sample number.
    if (count == 0) {
        popup.Add("no samples");
        popup.max = 0;
        return;
    }
    for (int i = 0; i < names.GetSize(); ++i)
        popup.AddSample(i, names[static_cast<size_t>(i)], false);
}

void AddLoadedSamples(Popup& popup, const SampleBank* bank)
{
    if (!bank)
        return;
    // Samples that are not loaded are skipped, so position and number drift apart and each entry
    // carries its number as its value. Numbers 0, 5, 9 with flags 1, 0, 1 give two entries with
    // the values 0 and 9. A sample beyond the end of the flags counts as not loaded, and one
    // beyond the end of the names is listed under kNameNotAvailable.
    for (int i = 0; i < bank->m_numbers.GetSize(); ++i)
        if (i < bank->m_loaded.GetSize() && bank->m_loaded.GetAt(i) != 0)
            popup.AddSample(static_cast<int>(bank->m_numbers.GetAt(i)),
                            i < bank->m_names.GetSize() ? static_cast<const char*>(bank->m_names[static_cast<size_t>(i)])
                                                        : kNameNotAvailable,
                            true);
}

void AddRom(Popup& popup, int count, const char* (*name)(int))
{
    // ROM tables are listed without gaps, so the position already is the sample number and no
    // values are needed.
    for (int i = 0; i < count; ++i)
        popup.AddSample(i, name(i), false);
}

}  // namespace

// ---- the first protocol -------------------------------------------------------------------------

namespace {

// The catalogue's EXs entries of a bank pop-up: n mono for a loaded library whose mono bank has
// a loaded sample, then its stereo entry when asked for and loaded too.
void AddExsEntries(SampleInfo& info, VTAccess* access, Popup& popup, int monoKind, bool stereo)
{
    // The library's loaded flag is tested before its banks are looked up. A library whose mono
    // bank has no loaded sample is skipped whole, so its stereo bank is not offered either.
    // Library 3 would add the values 8 and 9.
    for (int n = 1; n <= kMostExs; ++n) {
        CString name;
        unsigned int loaded = 0;
        info.GetEXsBankInfo(access, n, name, loaded);
        if (!loaded || !HasLoaded(info.GetSampleBank(access, monoKind, n)))
            continue;
        // Points into name, which stays unchanged until both entries have been formatted.
        const char* library = name;
        popup.Add(Format("EXs%d m\tEXs%d mono (EXs%d-%s mono)", n, n, n, library).c_str(), 2 * n + 2);
        if (stereo && HasLoaded(info.GetSampleBank(access, monoKind + 1, n)))
            popup.Add(Format("EXs%d s\tEXs%d stereo (EXs%d-%s stereo)", n, n, n, library).c_str(), 2 * n + 3);
    }
}

void FirstProtocolOffset(SampleInfo& info, VTAccess* access, const Trio& names, Use use)
{
    Found found;
    if (!FindTrio(access, names, found))
        return;
    // Decides by bank value: 0 and 1 are ROM mono and stereo, 2 and 3 RAM mono and stereo, and
    // from 4 on the EXs banks. RAM gets a fixed highest offset of 1, with no table behind it.
    const int value = found.bankValue;
    int highest = 0;
    if (value == 2 || value == 3) {
        highest = 1;
    } else if (value == 1) {
        highest = use == Use::Wave ? SampleInfo::GetROMStereoSampleStartOffset(found.number) : 0;
    } else if (value == 0) {
        highest = use == Use::Drum ? SampleInfo::GetROMDrumSampleStartOffset(found.number)
                                   : SampleInfo::GetROMMonoSampleStartOffset(found.number);
    } else if (value >= 4) {
        // Takes the bank value apart again: bit 0 is stereo and (value - 2) / 2 the library
        // number. Value 7 in a drum kit gives kind 1 + 3 = 4 and library 5 / 2 = 2.
        const int kind = (value & 1) + (use == Use::Drum ? 3 : 1);
        if (const SampleBank* bank = info.GetSampleBank(access, kind, (value - 2) / 2)) {
            SetOffsetFromBank(*bank, found);
            return;
        }
    }
    // Also reached when the EXs bank is not in the catalogue: highest is still 0 then, so the
    // control is greyed.
    SetOffset(found.offset, highest, false);
}

}  // namespace

void SampleInfo::BuildWaveSequenceSampleBankList(VTAccess* access, int control, bool stereo)
{
    // Banks the instrument has not reported are left out, so positions say nothing about the bank
    // and every entry carries its bank value. With stereo on and no RAM samples, EXs1 mono stands
    // third but has the value 4.
    Popup popup;
    popup.Add("ROM m\tROM mono", 0);
    if (stereo)
        popup.Add("ROM s\tROM stereo", 1);
    if (m_ramMultiCount != 0)
        popup.Add("RAM m\tRAM mono", 2);
    if (stereo && m_ramStereoMultiCount != 0)
        popup.Add("RAM s\tRAM stereo", 3);
    AddExsEntries(*this, access, popup, 1, stereo);
    Apply(ControlOf(access, control), popup);
}

void SampleInfo::BuildWaveSequenceSampleList(VTAccess* access, int control, int bankValue)
{
    // A negative value means no bank to list; the control keeps the entries it has.
    if (bankValue < 0)
        return;
    // ROM and RAM rows go in by position, EXs rows with their sample numbers as values. If the EXs
    // bank is not in the catalogue nothing is added, and Apply then sets an empty list with
    // maximum 0.
    Popup popup;
    if (bankValue == 0)
        AddRom(popup, GetROMMonoSampleCount(), GetROMMonoSample);
    else if (bankValue == 1)
        AddRom(popup, GetROMStereoSampleCount(), GetROMStereoSample);
    else if (bankValue == 2)
        AddRamNames(popup, m_ramMultiNames, m_ramMultiCount);
    else if (bankValue == 3)
        AddRamNames(popup, m_ramStereoMultiNames, m_ramStereoMultiCount);
    else
        AddLoadedSamples(popup, GetSampleBank(access, (bankValue & 1) + 1, (bankValue - 2) / 2));
    Apply(ControlOf(access, control), popup);
}

void SampleInfo::ConfigureWaveSequenceStartOffset(VTAccess* access, int step)
{
    FirstProtocolOffset(*this, access, WaveNames(step), Use::Wave);
}

void SampleInfo::BuildSTR1SampleBankList(VTAccess*, int) {}
void SampleInfo::BuildSTR1SampleList(VTAccess*, int, int) {}

void SampleInfo::ConfigureSTR1StartOffset(VTAccess* access, int type)
{
    Trio names;
    if (PcmNames("[PCM]", type, names))
        FirstProtocolOffset(*this, access, names, Use::Pcm);
}

// The control is found by its slot name here, where the wave sequence version gets a control
// number. ROM stereo is not offered for drums, so the value 1 never appears in this pop-up.
void SampleInfo::BuildDrumSampleBankList(VTAccess* access, int slot)
{
    Popup popup;
    popup.Add("ROM m\tROM mono", 0);
    if (m_ramDrumCount != 0)
        popup.Add("RAM m\tRAM mono", 2);
    if (m_ramStereoDrumCount != 0)
        popup.Add("RAM s\tRAM stereo", 3);
    // Kind 3 is the mono drum bank; the helper looks for stereo under 3 + 1.
    AddExsEntries(*this, access, popup, 3, true);
    Apply(Named(access, DrumNames(slot).bank), popup);
}

void SampleInfo::BuildDrumSampleList(VTAccess* access, int control, int bankValue)
{
    if (bankValue < 0)
        return;
    Popup popup;
    if (bankValue == 0) {
        AddRom(popup, GetROMDrumSampleCount(), GetROMDrumSample);
    } else if (bankValue == 1) {
        // The bank pop-up does not offer ROM stereo, but a control can still hold the value 1. It
        // gets a single placeholder row.
        popup.Add("no samples");
        popup.max = 0;
    } else if (bankValue == 2) {
        AddRamNames(popup, m_ramDrumNames, m_ramDrumCount);
    } else if (bankValue == 3) {
        // The stereo bank lists the stereo drum samples the bank pop-up offered it for.
        AddRamNames(popup, m_ramStereoDrumNames, m_ramStereoDrumCount);
    } else {
        AddLoadedSamples(popup, GetSampleBank(access, (bankValue & 1) + 3, (bankValue - 2) / 2));
    }
    Apply(ControlOf(access, control), popup);
}

void SampleInfo::ConfigureDrumStartOffset(VTAccess* access, int slot)
{
    FirstProtocolOffset(*this, access, DrumNames(slot), Use::Drum);
}

void SampleInfo::ConfigureHD1StartOffset(VTAccess* access, int oscillator, int zone)
{
    // HD-1 zones play multisamples like wave sequence steps, so they follow the same column of the
    // rules, ROM stereo included.
    FirstProtocolOffset(*this, access, HD1Names(oscillator, zone), Use::Wave);
}

void SampleInfo::ConfigureMOD7StartOffset(VTAccess* access, int type)
{
    Trio names;
    if (PcmNames("[PCM OSC]", type, names))
        FirstProtocolOffset(*this, access, names, Use::Pcm);
}

// ---- the built-in tables ------------------------------------------------------------------------

namespace {

// The counterpart of FirstProtocolOffset without a catalogue: bank values other than 0 to 3 go to
// the built-in tables with the sample number. No loaded state is known, so only a highest offset
// of 0 greys the control.
void BuiltInOffset(VTAccess* access, const Trio& names, Use use)
{
    Found found;
    if (!FindTrio(access, names, found))
        return;
    const int value = found.bankValue;
    const int number = found.number;
    int highest = 0;
    if (value == 2 || value == 3)
        highest = 1;
    else if (value == 1)
        highest = use == Use::Wave ? SampleInfo::GetROMStereoSampleStartOffset(number) : 0;
    else if (value == 0)
        highest = use == Use::Drum ? SampleInfo::GetROMDrumSampleStartOffset(number)
                                   : SampleInfo::GetROMMonoSampleStartOffset(number);
    else
        highest = use == Use::Drum ? GetNautilusDrumSampleStartOffset(value, number)
                                   : GetNautilusSampleStartOffset(value, number);
    SetOffset(found.offset, highest, false);
}

}  // namespace

void SampleInfoNautilus::BuildWaveSequenceSampleBankList(VTAccess* access, int control, bool stereo)
{
    // The list is fixed: no device report is consulted, so RAM and the three EXs libraries are
    // offered whether or not they hold samples. Without stereo the values are 0, 2, 4, 6, 8.
    Popup popup;
    popup.Add("ROM m\tROM mono", 0);
    if (stereo)
        popup.Add("ROM s\tROM stereo", 1);
    popup.Add("RAM m\tRAM mono", 2);
    if (stereo)
        popup.Add("RAM s\tRAM stereo", 3);
    for (int n = 1; n <= kBuiltInExs; ++n) {
        popup.Add(Format(" EXs%d m\tEXs%d mono", n, n).c_str(), 2 * n + 2);
        if (stereo)
            popup.Add(Format(" EXs%d s\tEXs%d stereo", n, n).c_str(), 2 * n + 3);
    }
    Apply(ControlOf(access, control), popup);
}

void SampleInfoNautilus::BuildWaveSequenceSampleList(VTAccess* access, int control, int bankValue)
{
    Popup popup;
    if (bankValue == 0) {
        AddRom(popup, GetROMMonoSampleCount(), GetROMMonoSample);
    } else if (bankValue == 1) {
        AddRom(popup, GetROMStereoSampleCount(), GetROMStereoSample);
    } else if (bankValue == 2 || bankValue == 3) {
        // The names of RAM samples are not known here, so the rows show bare numbers. In the
        // stereo bank even rows are marked left and odd rows right: "0000: -L", "0001: -R".
        for (int i = 0; i < kBuiltInRam; ++i)
            popup.Add(bankValue == 2 ? Format("%.4d:", i).c_str()
                                     : Format("%.4d: %s", i, i % 2 == 0 ? "-L" : "-R").c_str());
        popup.max = kBuiltInRam - 1;
    } else {
        // Bank values other than 0 to 3 index the built-in EXs tables. Their rows have no gaps, so
        // the position serves as the sample number.
        for (int i = 0; i < GetNautilusSampleCount(bankValue); ++i)
            popup.AddSample(i, GetNautilusSampleName(bankValue, i), false);
    }
    Apply(ControlOf(access, control), popup);
}

void SampleInfoNautilus::ConfigureWaveSequenceStartOffset(VTAccess* access, int step)
{
    BuiltInOffset(access, WaveNames(step), Use::Wave);
}

void SampleInfoNautilus::BuildSTR1SampleBankList(VTAccess* access, int control)
{
    // Mono banks only, which makes the values 0, 2, 4, 6, 8. Position and value differ from the
    // second entry on, so the map is needed.
    Popup popup;
    popup.Add("ROM m\tROM mono", 0);
    popup.Add("RAM m\tRAM mono", 2);
    for (int n = 1; n <= kBuiltInExs; ++n)
        popup.Add(Format(" EXs%d m\tEXs%d mono", n, n).c_str(), 2 * n + 2);
    Apply(ControlOf(access, control), popup);
}

void SampleInfoNautilus::ConfigureSTR1StartOffset(VTAccess* access, int type)
{
    Trio names;
    if (PcmNames("[PCM]", type, names))
        BuiltInOffset(access, names, Use::Pcm);
}

void SampleInfoNautilus::BuildDrumSampleBankList(VTAccess* access, int slot)
{
    Popup popup;
    popup.Add("ROM m\tROM mono", 0);
    popup.Add("RAM m\tRAM mono", 2);
    popup.Add("RAM s\tRAM stereo", 3);
    for (int n = 1; n <= kBuiltInExs; ++n) {
        popup.Add(Format("EXs%d m\tEXs%d mono (EXs%d- mono)", n, n, n).c_str(), 2 * n + 2);
        popup.Add(Format("EXs%d s\tEXs%d stereo (EXs%d- stereo)", n, n, n).c_str(), 2 * n + 3);
    }
    Apply(Named(access, DrumNames(slot).bank), popup);
}

void SampleInfoNautilus::BuildDrumSampleList(VTAccess* access, int control, int bankValue)
{
    Popup popup;
    // The control's number map is left as it is; this list changes only the entries and the
    // maximum.
    popup.setMap = false;
    if (bankValue == 0) {
        AddRom(popup, GetROMDrumSampleCount(), GetROMDrumSample);
    } else if (bankValue == 2 || bankValue == 3) {
        for (int i = 0; i < kBuiltInRam; ++i)
            popup.Add(Format("%.4d: ", i).c_str());
        // Equal to the position of the last row added, 99.
        popup.max = kBuiltInRam - 1;
    } else if (bankValue == 4 || bankValue == 5) {
        // Only the values 4 and 5, the two banks of EXs1, have drum rows here. Any other value not
        // handled above falls through to the placeholder.
        for (int i = 0; i < GetNautilusDrumSampleCount(bankValue); ++i)
            popup.AddSample(i, GetNautilusDrumSampleName(bankValue, i), false);
    } else {
        popup.Add("no samples");
        popup.max = 0;
    }
    Apply(ControlOf(access, control), popup);
}

void SampleInfoNautilus::ConfigureDrumStartOffset(VTAccess* access, int slot)
{
    BuiltInOffset(access, DrumNames(slot), Use::Drum);
}

void SampleInfoNautilus::ConfigureHD1StartOffset(VTAccess* access, int oscillator, int zone)
{
    BuiltInOffset(access, HD1Names(oscillator, zone), Use::Wave);
}

void SampleInfoNautilus::ConfigureMOD7StartOffset(VTAccess* access, int type)
{
    Trio names;
    if (PcmNames("[PCM OSC]", type, names))
        BuiltInOffset(access, names, Use::Pcm);
}

// ---- the second protocol ------------------------------------------------------------------------

SampleBank* SampleInfoV2::SelectedBank(VTAccess* access, int base, bool monoOnly)
{
    // The catalogue stores a bank under its UUID with bit 0 of the last byte clear and tells mono
    // from stereo by kind, so the bit is moved from the UUID into the kind. A last byte of 5 with
    // base 3 looks up kind 4 under a last byte of 4. With monoOnly the bit is cleared but not
    // added to the kind.
    Uuid uuid = SelectedUuid(access);
    const int stereo = uuid[15] & 1;
    uuid[15] &= 0xFE;
    return GetSampleBank(access, monoOnly ? base : base + stereo, uuid.data());
}

void SampleInfoV2::BuildBankPopup(VTAccess* access, VTControl* control, std::vector<Uuid>& list, int base,
                                  bool monoOnly)
{
    Popup popup;
    // Works on a copy of each entry, since the list must keep its lookup UUIDs with the stereo
    // bit. A bank that is missing or has no loaded sample is left out. No values are added, so
    // Apply empties the map and the control's value is the entry's position.
    for (const Uuid& entry : list) {
        Uuid uuid = entry;
        const int stereo = uuid[15] & 1;
        uuid[15] &= 0xFE;
        const SampleBank* bank = GetSampleBank(access, monoOnly ? base : base + stereo, uuid.data());
        if (HasLoaded(bank))
            popup.Add(Format("%s\t%s", static_cast<const char*>(bank->m_shortName),
                             static_cast<const char*>(bank->m_longName))
                          .c_str());
    }
    // A bank the patch names that the device no longer offers stays choosable under a name
    // that says so.
    const Uuid selected = SelectedUuid(access);
    // The whole UUID is compared, stereo bit included: a selected stereo bank counts as absent
    // when only its mono twin is in the list.
    if (std::find(list.begin(), list.end(), selected) == list.end()) {
        const Uuid ram = FactoryUuid(2);
        // The first 15 bytes are compared without the last, which tells the banks apart: 2 is RAM
        // mono and 3 is RAM stereo. Any other last byte, or 3 in a mono-only pop-up, gets the
        // unknown name.
        const bool oldRam = std::equal(ram.begin(), ram.end() - 1, selected.begin());
        const bool stereo = !monoOnly && (selected[15] & 1) != 0;
        if (oldRam && selected[15] == 2)
            popup.Add("Smp: Old RAM m\tSmp: mono");
        else if (oldRam && selected[15] == 3 && stereo)
            popup.Add("Smp: Old RAM s\tSmp: stereo");
        else
            popup.Add(stereo ? "???? s\tUnknown Sample Bank stereo" : "???? m\tUnknown Sample Bank mono");
    }
    Apply(control, popup);
}

void SampleInfoV2::BuildSamplePopup(VTAccess* access, int control, int bankValue, std::vector<Uuid>& list,
                                    int base)
{
    // Equality is let through because the bank pop-up can append one entry beyond the list for a
    // selected bank the list lacks. The value serves only for this check; which bank is listed
    // comes from the selected UUID.
    if (bankValue > static_cast<int>(list.size()))
        return;
    Popup popup;
    const SampleBank* bank = SelectedBank(access, base);
    if (!bank) {
        // Outside a set the list stays as it was: the catalogue may not be the device's.
        if (!InSet(access))
            return;
        popup.Add("unknown");
        popup.max = 0;
    } else {
        AddLoadedSamples(popup, bank);
    }
    // A bank that is found but has no loaded samples gives an empty list, not the "unknown" row.
    Apply(ControlOf(access, control), popup);
}

void SampleInfoV2::ConfigureOffset(VTAccess* access, const char* bankName, const char* sampleName,
                                   const char* offsetName, int base, bool monoOnly)
{
    Found found;
    // The bank control must exist, but its value is not used: the bank is taken from the selected
    // UUID, which must therefore be set before this call.
    if (!FindTrio(access, {bankName, sampleName, offsetName}, found))
        return;
    const SampleBank* bank = SelectedBank(access, base, monoOnly);
    if (!bank) {
        // In a set a missing bank greys the offset. Outside a set it keeps its state, for the same
        // reason as in BuildSamplePopup.
        if (InSet(access)) {
            found.offset->SetMax(0, -1);
            found.offset->SetDisable(true);
        }
        return;
    }
    SetOffsetFromBank(*bank, found);
}

// The stereo argument is ignored: stereo banks appear whenever the list holds them and they have
// loaded samples. The list is built first because BuildBankPopup only walks what it is given.
void SampleInfoV2::BuildWaveSequenceSampleBankList(VTAccess* access, int control, bool)
{
    BuildWaveSeqBankList();
    BuildBankPopup(access, ControlOf(access, control), m_waveSeqList, 1, false);
}

void SampleInfoV2::BuildWaveSequenceSampleList(VTAccess* access, int control, int bankValue)
{
    // Built here as well, because the sample pop-up checks the bank value against the list's size
    // and may be asked for before the bank pop-up.
    BuildWaveSeqBankList();
    BuildSamplePopup(access, control, bankValue, m_waveSeqList, 1);
}

void SampleInfoV2::ConfigureWaveSequenceStartOffset(VTAccess* access, int step)
{
    // The Trio must outlive the call, since ConfigureOffset receives pointers into its strings.
    const Trio names = WaveNames(step);
    ConfigureOffset(access, names.bank.c_str(), names.sample.c_str(), names.offset.c_str(), 1, false);
}

void SampleInfoV2::BuildSTR1SampleBankList(VTAccess* access, int control)
{
    BuildSTR1BankList();
    // With monoOnly set, each entry is looked up as kind 1, whatever its stereo bit says.
    BuildBankPopup(access, ControlOf(access, control), m_str1List, 1, true);
}

void SampleInfoV2::BuildSTR1SampleList(VTAccess* access, int control, int bankValue)
{
    BuildSTR1BankList();
    BuildSamplePopup(access, control, bankValue, m_str1List, 1);
}

void SampleInfoV2::ConfigureSTR1StartOffset(VTAccess* access, int type)
{
    Trio names;
    if (PcmNames("[PCM]", type, names))
        ConfigureOffset(access, names.bank.c_str(), names.sample.c_str(), names.offset.c_str(), 1, true);
}

void SampleInfoV2::BuildDrumSampleBankList(VTAccess* access, int slot)
{
    // Base 3 selects drum samples: kind 3 for a mono entry, kind 4 for a stereo one.
    BuildDrumBankList();
    BuildBankPopup(access, Named(access, DrumNames(slot).bank), m_drumList, 3, false);
}

void SampleInfoV2::BuildDrumSampleList(VTAccess* access, int control, int bankValue)
{
    BuildDrumBankList();
    BuildSamplePopup(access, control, bankValue, m_drumList, 3);
}

void SampleInfoV2::ConfigureDrumStartOffset(VTAccess* access, int slot)
{
    const Trio names = DrumNames(slot);
    ConfigureOffset(access, names.bank.c_str(), names.sample.c_str(), names.offset.c_str(), 3, false);
}

void SampleInfoV2::ConfigureHD1StartOffset(VTAccess* access, int oscillator, int zone)
{
    const Trio names = HD1Names(oscillator, zone);
    ConfigureOffset(access, names.bank.c_str(), names.sample.c_str(), names.offset.c_str(), 1, false);
}

void SampleInfoV2::ConfigureMOD7StartOffset(VTAccess* access, int type)
{
    Trio names;
    // Unlike the STR-1, the MOD-7 passes false for monoOnly, so a selected stereo bank is looked
    // up as kind 2.
    if (PcmNames("[PCM OSC]", type, names))
        ConfigureOffset(access, names.bank.c_str(), names.sample.c_str(), names.offset.c_str(), 1, false);
}

}  // namespace Nautilus
