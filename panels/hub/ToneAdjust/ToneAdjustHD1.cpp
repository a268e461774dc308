// The HD-1 program's tone-adjust catalogue: its own numbering, names, controls and values.
#include <cstdio>
#include <cstring>

#include "controls/VTControl.h"
#include "controls/VTCustomInterface.h"
#include "editor/VTCallback.h"
#include "panels/hub/ToneAdjust/ToneAdjust.h"
#include "panels/hub/ToneAdjust/ToneAdjustTables.h"
#include "panels/hub/ToneAdjust/ToneAdjustValues.h"

namespace Nautilus {

using namespace values;

namespace {

// Parameter and control of the HD-1 program editor.
constexpr int kControls[][2] = {{31, 32},    {32, 30},    {33, 34},    {34, 36},    {59, 730},   {60, 734},
                                {61, 490},   {62, 396},   {63, 438},   {64, 752},   {65, 754},   {66, 576},
                                {67, 630},   {68, 578},   {69, 632},   {70, 498},   {71, 500},   {83, 1318},
                                {84, 1322},  {85, 1078},  {86, 984},   {87, 1026},  {88, 1340},  {89, 1342},
                                {90, 1164},  {91, 1218},  {92, 1166},  {93, 1220},  {94, 1086},  {95, 1088}};
constexpr int kOscillatorMode = 10;
constexpr int kFormatParameter = 2552;
constexpr int kExiNames = 51;
constexpr int kExiNameCount = 272;
constexpr int kWaveSequenceNames = 55;
// The bank list of case 55 counts up to and including this number, so it holds 2002 entries.
constexpr int kMostBanks = 2001;

// Gives each text as its number, the separator and its name, so the position in the list equals
// the value. The list ends at the shorter of the resource's size and `most`. A null `lists` or an
// empty resource leaves no texts and a range of 0 to 0, which the caller has to fill.
void TextList(Values& v, VTCustomInterface* lists, int list, int most)
{
    const int count = lists ? lists->GetTextResourceSize(list) : 0;
    v.min = 0;
    for (int i = 0; i < count && i < most; ++i) {
        char name[kToneAdjustNameSize] = "";
        lists->GetTextResource(list, i, name);
        name[sizeof name - 1] = 0;
        char text[kToneAdjustNameSize + 16];
        // The 16 bytes beyond the name's size leave room for the number and the separator.
        std::snprintf(text, sizeof text, "%d\\t%s", i, name);
        v.texts.Add(text);
    }
    v.max = v.texts.GetSize() > 0 ? v.texts.GetSize() - 1 : 0;
}

}  // namespace

// Oscillator 2 repeats 51 to 71 with 128 added, which makes 179 to 199. 48 to 50 have no second
// number, so 176 to 178 are refused.
bool HD1_ToneAdjust::isValidElement(int n) { return (n >= 0 && n <= 34) || (n >= 48 && n <= 71) || (n >= 179 && n <= 199); }

void HD1_ToneAdjust::GetParameterListString(int n, char* buffer, int size)
{
    // The number is checked before the table is indexed, so one outside it gives an empty name.
    // Without a buffer nothing is written.
    if (buffer && size > 0)
        std::snprintf(buffer, static_cast<size_t>(size), "%s", n >= 0 && n < tables::kHD1Count ? tables::kHD1Names[n] : "");
}

int HD1_ToneAdjust::GetParameterControl(int n, int& control, VTAccess*, int)
{
    // A parameter that has no row keeps 0, the answer for "no control".
    control = 0;
    for (const auto& row : kControls)
        if (row[0] == n)
            control = row[1];
    return control;
}

void HD1_ToneAdjust::GetSampleRange(int n, int& bank, int& first, int& last)
{
    // The same offset picks the oscillator's own bank parameter: 55 for oscillator 1, 183 for
    // oscillator 2. A slot assigned to it overrides the bank byte of the program, which is read
    // only when no such slot is found.
    const int osc2 = n >= 128 ? 128 : 0;
    first = 0;
    if (!GetHD1ToneAdjParamValue(m_pAccess, osc2 + 55, bank))
        bank = ProgramByte(m_pAccess, nullptr, osc2 ? 3250 : 2784);
    const int count = SampleCount(m_pAccess, bank);
    // An empty bank gives 0 to 0 and not a last sample of -1.
    last = count > 0 ? count - 1 : 0;
}

void HD1_ToneAdjust::GetStringsAndMinMax(CStringArray& texts, int& min, int& max, int n, CDWordArray& map,
                                         VTControl* control)
{
    Values v{texts, min, max, map};
    const bool osc2 = n >= 179;
    // Both oscillators share the cases below: 181 becomes 53, for example. `shift` restores the
    // offset wherever another parameter of the same oscillator is looked up.
    const int q = osc2 ? n - 128 : n;
    const int shift = osc2 ? 128 : 0;
    switch (q) {
    case 25:
    case 29:
    case 50:
        return ProgOffOn(v);
    case 31:
    case 49:
        return Texts(v, {"OFF", "ON"});
    case 32:
        return Range(v, 2, 16);
    case 33:
        return Range(v, 0, 200);
    case 34:
        return Range(v, 0, 9);
    case 35:
    case 59:
    case 60:
        return Range(v, 0, 99);
    case 48:
        return Range(v, -12, 12);
    case 51:
        return Range(v, -1200, 1200);
    case 52:
        return Range(v, -60, 60);
    case 53:
    case 56:
    case 57: {
        // The list depends on what the oscillator plays. A slot assigned the mode (54 or 182) goes
        // before the program's own byte.
        int mode = 0;
        if (!GetHD1ToneAdjParamValue(m_pAccess, shift + 54, mode))
            mode = ProgramByte(m_pAccess, control, osc2 ? 3234 : 2768);
        // Only in the combination and song editors, and only with both low bits of the format set,
        // does the name list replace the oscillator's own list, whatever the mode is.
        const bool exiTimbre = isCombiSeq(m_pAccess) && (ProgramByte(m_pAccess, control, kFormatParameter) & 3) == 3;
        if (exiTimbre) {
            TextList(v, m_pTextLists, kExiNames, kExiNameCount);
        } else if (mode == 2) {
            TextList(v, m_pTextLists, kWaveSequenceNames, 0x7FFF);
        } else if (mode == 1) {
            int bank = 0, first = 0, last = 0;
            GetSampleRange(n, bank, first, last);
            SampleList(v, m_pAccess, bank);
        } else if (mode == 0) {
            Texts(v, {"-undef-"});
        } else {
            Texts(v, {"-invalid-"});
        }
        // A missing library or an empty resource would leave nothing to show, so the list gets one
        // entry.
        if (v.texts.IsEmpty())
            Texts(v, {"-invalid-"});
        // A limit counts only when a slot is assigned to it; otherwise a null pointer is passed
        // on. For the two limit parameters themselves a negative limit, such as the -1 of a raw
        // 0xFFFF, is raised to 0, while the select parameter gets it unchanged.
        int lo = 0, hi = 0;
        const bool haveLo = GetHD1ToneAdjParamValue(m_pAccess, shift + 56, lo);
        const bool haveHi = GetHD1ToneAdjParamValue(m_pAccess, shift + 57, hi);
        const SampleRole role = q == 53 ? SampleRole::kSelect : q == 56 ? SampleRole::kMin : SampleRole::kMax;
        if (role != SampleRole::kSelect) {
            lo = lo < 0 ? 0 : lo;
            hi = hi < 0 ? 0 : hi;
        }
        CutSampleList(v, role, haveLo ? &lo : nullptr, haveHi ? &hi : nullptr);
        // Only a request: ConfigureControls moves the value once the control's block has the new
        // range and map.
        m_limitValue = true;
        return;
    }
    case 54:
        return Texts(v, {"Off", "Multi\\tMultisample", "Waveseq\\tWavesequence"});
    case 55: {
        // The mode comes from the timbre's format byte in a combination or song and from the
        // oscillator mode control otherwise. From 2 up no bank has a name here, and each entry
        // becomes "-inval-".
        const int mode = isCombiSeq(m_pAccess) ? ProgramByte(m_pAccess, control, kFormatParameter) & 7
                                               : (m_pAccess ? m_pAccess->GetControlVal(kOscillatorMode) : 0);
        VTCallback* callback = m_pAccess && m_pAccess->m_pControl ? m_pAccess->m_pControl->m_pCallback : nullptr;
        VTControl* catalogue = callback ? callback->GetControl(8) : nullptr;
        bool found = false;
        if (mode < 2 && m_pAccess)
            m_pAccess->ExecuteFn(8, 50, 0, 0, 0, 0, &found);
        min = 0;
        max = kMostBanks;
        // Every number gets an entry, even one with an empty name, so that position and bank
        // number stay the same.
        for (int i = 0; i <= kMostBanks; ++i) {
            char name[kToneAdjustNameSize] = "";
            char text[kToneAdjustNameSize + 16];
            if (mode < 2) {
                if (catalogue)
                    catalogue->GetStringForValue(name, sizeof name, i);
                name[sizeof name - 1] = 0;
                std::snprintf(text, sizeof text, "%d\\t%s", i, name);
            } else {
                std::snprintf(text, sizeof text, "%d\\t-inval-", i);
            }
            texts.Add(text);
        }
        return;
    }
    case 58:
        return Texts(v, {"Off", "1st", "2nd", "3rd", "4th", "5th", "6th", "7th", "8th"});
    case 61:
        return Decimal(v, -10, 20, "%3.1f", 10);
    case 62:
    case 63:
        return Texts(v, tables::kHD1LfoWaves, tables::kLfoWaveCount);
    case 70:
    case 71:
        min = -115;
        max = 115;
        // The steps widen with distance from zero: 0.01 up to 50, 0.05 up to 60, then 0.2. So 50
        // shows +0.50, 55 +0.75, 60 +1.00 and 115 +12.00. The size is worked out from the absolute
        // value and the sign put back, which keeps both halves symmetrical.
        for (int i = -115; i <= 115; ++i) {
            const int a = i < 0 ? -i : i;
            double value = a <= 50 ? a / 100.0 : a <= 60 ? 0.5 + 0.05 * (a - 50) : 1 + 0.2 * (a - 60);
            char text[32];
            std::snprintf(text, sizeof text, "%+2.2f", i < 0 ? -value : value);
            texts.Add(text);
        }
        return;
    default:
        return Range(v, -99, 99);
    }
}

}  // namespace Nautilus
