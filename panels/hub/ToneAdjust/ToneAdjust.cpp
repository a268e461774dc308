// The engines' tone-adjust catalogues: which parameters exist, their names, controls and values.
#include "panels/hub/ToneAdjust/ToneAdjust.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "controls/VTCommon.h"
#include "controls/VTControl.h"
#include "controls/VTCustomInterface.h"
#include "editor/VTCallback.h"
#include "panels/hub/ToneAdjust/ToneAdjustTables.h"
#include "panels/hub/ToneAdjust/ToneAdjustValues.h"

namespace Nautilus {

using namespace values;

namespace {

// Parameter numbers 0 to 36 are common to the program, 48 to 127 belong to EXi1, and EXi2 repeats
// the engine part 128 higher, from 176. The numbers 37 to 47 belong to neither group and are not
// valid elements.
constexpr int kFirstEngineParameter = 48;
// Inclusive, so tests against it use <=. The common name table is indexed directly by these
// numbers and must reach entry 36.
constexpr int kCommonLast = 36;
// The controls of the common parameters 31 to 36.
constexpr int kCommonControls[6] = {40122, 40120, 40124, 40126, 40370, 40020};
// The engine page's bank control of the sample lists when no slot holds the bank.
constexpr int kSTR1BankControl = 24148;
constexpr int kMOD7BankControl = 35190;

// Without an access object the value is 0, which makes the EP-1 lookup below take its first mode
// row and its no-control effect column.
int ControlValue(VTAccess* access, int id) { return access ? access->GetControlVal(id) : 0; }

// Either link may be missing, an access object or its panel control, so callers must expect null.
VTCallback* CatalogueCallback(VTAccess* access)
{
    return access && access->m_pControl ? access->m_pControl->m_pCallback : nullptr;
}

// The text is cut to fit and terminated whenever there is room for at least one byte, and a null
// text gives an empty string. With no buffer or a size of 0 or less nothing is written.
void Copy(char* buffer, int size, const char* text)
{
    if (!buffer || size <= 0)
        return;
    std::snprintf(buffer, static_cast<size_t>(size), "%s", text ? text : "");
}

// A stored name with its two %s filled: the short and the long prefix. Nothing else in the name
// is a format.
void FillName(char* buffer, int size, const char* stored, const char* shortPrefix, const char* longPrefix)
{
    // Returns before the stored name is read, so the buffer is left alone as in Copy. The stored
    // name itself must not be null.
    if (!buffer || size <= 0)
        return;
    std::string text;
    int filled = 0;
    for (const char* c = stored; *c; ++c) {
        // Looking for the two characters by hand keeps the stored name from being run as a format,
        // so any other percent sign is copied as it stands. "a%sb%sc" with "1:" and "[EXi1] "
        // becomes "a1:b[EXi1] c"; a third %s would stay in the text.
        if (c[0] == '%' && c[1] == 's' && filled < 2) {
            text += filled++ == 0 ? shortPrefix : longPrefix;
            // Steps over the 's'; the loop's own increment then moves on to the next character.
            ++c;
        } else {
            text += *c;
        }
    }
    Copy(buffer, size, text.c_str());
}

// The unmapped value of a control: the value its list shows, through its map.
int UnmappedValue(VTAccess* access, int id)
{
    VTCallback* callback = CatalogueCallback(access);
    VTControl* control = callback ? callback->GetControl(id) : nullptr;
    VTCommon* block = control ? control->GetCommon(-1) : nullptr;
    // A missing callback, control or block all end here as 0, which a caller can't tell from a
    // real value of 0.
    if (!block)
        return 0;
    bool found = false;
    return callback->GetUnMapValue(block, control->GetData(), &found);
}

// The engines' sample lists: which parameter is the select list, the bank, Min # and Max #.
struct SampleParameters {
    // These are EXi1 numbers, compared with a parameter number whose EXi2 bit has been removed.
    // Add 128 before asking for the value of the same parameter in EXi2.
    int select, bank, min, max;
    int bankControl;
    int packedBank;  // the first of the program's two packed bank bytes of EXi1 (EXi2: + 1052), 0 for none
};
// The four numbers must agree with the cases that call EngineSamples in the engine's EngineValues:
// 55 to 58 for STR-1 and 56 to 59 for MOD-7.
constexpr SampleParameters kSTR1Samples = {55, 56, 57, 58, kSTR1BankControl, 3458};
constexpr SampleParameters kMOD7Samples = {56, 57, 58, 59, kMOD7BankControl, 0};

// Finds the bank in use for the slot that n belongs to, then turns its sample count into a range
// from 0. For STR-1 and n = 183, exi2 is 128 and the bank is looked up under 128 + 56 = 184.
void SampleBankRange(const SampleParameters& p, VTAccess* access, int n, int& bank, int& first, int& last)
{
    const int exi2 = n & 128;
    first = 0;
    // A bank held by a tone-adjust slot comes first; the engine page's control is read only when
    // that lookup fails.
    if (!ToneAdjust::GetEXiToneAdjParamValue(access, exi2 + p.bank, bank))
        bank = UnmappedValue(access, p.bankControl);
    const int count = SampleCount(access, bank);
    // An empty bank gives 0 to 0 instead of a last sample of -1, so the range never runs
    // backwards.
    last = count > 0 ? count - 1 : 0;
}

// Fills the value list for one of an engine's four sample parameters. The bank parameter lists the
// banks; the other three list the samples of the current bank, cut according to their role and the
// Min # and Max # now set.
void EngineSamples(ToneAdjust& catalogue, const SampleParameters& p, Values& v, int q, int n, VTControl* control)
{
    VTAccess* access = catalogue.m_pAccess;
    // The list of banks doesn't depend on the chosen bank or the limits, so it is done before
    // either is looked up, and m_limitValue is left untouched.
    if (q == p.bank) {
        SampleBanks(v, access);
        return;
    }
    const int exi2 = n & 128;
    int bank = 0;
    // In a combination or a sequence the bank comes from the timbre's own tone adjust for this
    // control, or else from its program bytes. In program mode GetSampleRange finds it through the
    // slot or the engine page.
    if (ToneAdjust::isCombiSeq(access)) {
        if (!ToneAdjust::GetCombiToneAdjParamValue(access, control, exi2 + p.bank, bank) && p.packedBank) {
            // EXi2's copy of the data lies 1052 bytes after EXi1's, so for STR-1 the pair starts
            // at 3458 or at 3458 + 1052 = 4510.
            const int at = p.packedBank + (exi2 ? 1052 : 0);
            // The bank number straddles two bytes: its low four bits are the top half of the first
            // and its high four bits the bottom half of the second. Bytes 0x50 and 0x03 give 0x05
            // | 0x30 = 0x35, or 53. The mask drops what the second byte's top half shifts in.
            bank = ((ProgramByte(access, control, at) >> 4) | (ProgramByte(access, control, at + 1) << 4)) & 0xFF;
        }
    } else {
        // Only the bank is used here; the range is taken because the call requires it.
        int first = 0, last = 0;
        catalogue.GetSampleRange(n, bank, first, last);
    }
    // The full list has to be there before CutSampleList can shorten it.
    SampleList(v, access, bank);
    int lo = 0, hi = 0;
    // The two flags separate a limit of 0 from no limit at all: a limit that isn't found is passed
    // on as a null pointer.
    const bool haveLo = ToneAdjust::GetEXiToneAdjParamValue(access, exi2 + p.min, lo);
    const bool haveHi = ToneAdjust::GetEXiToneAdjParamValue(access, exi2 + p.max, hi);
    // Whatever is neither select nor Min # counts as Max #, which holds because the bank parameter
    // has already returned.
    const SampleRole role = q == p.select ? SampleRole::kSelect : q == p.min ? SampleRole::kMin : SampleRole::kMax;
    CutSampleList(v, role, haveLo ? &lo : nullptr, haveHi ? &hi : nullptr);
    catalogue.m_limitValue = true;
}

}  // namespace

// The default for catalogues without sample lists; STR-1 and MOD-7 supply their own.
void ToneAdjust::GetSampleRange(int, int& bank, int& first, int& last) { bank = first = last = 0; }

// Returns a new object that the caller owns. Type 0 gives a working catalogue with the common
// parameters only, while an unknown type gives null, so the result has to be checked. The
// generation decides which parameters isValidElement accepts.
ToneAdjust* MakeEXiToneAdjust(int engineType, int generation)
{
    switch (engineType) {
    case 0:
        return new Null_ToneAdjust(generation);
    case 1:
        return new AL1_ToneAdjust(generation);
    case 2:
        return new CX3_ToneAdjust(generation);
    case 3:
        return new STR1_ToneAdjust(generation);
    case 4:
        return new MS20_ToneAdjust(generation);
    case 5:
        return new Polysix_ToneAdjust(generation);
    case 6:
        return new MOD7_ToneAdjust(generation);
    case 7:
        return new SGX1_ToneAdjust(generation);
    case 8:
        return new EP1_ToneAdjust(generation);
    default:
        return nullptr;
    }
}

// ---- no engine -----------------------------------------------------------------------------------

bool Null_ToneAdjust::isValidElement(int n) { return n >= 0 && n <= (m_generation == 0 ? 34 : kCommonLast); }

// A number that Common doesn't handle gets the range 0 to 0 and no texts from here.
void Null_ToneAdjust::GetStringsAndMinMax(CStringArray& texts, int& min, int& max, int n, CDWordArray& map,
                                          VTControl*)
{
    Values v{texts, min, max, map};
    if (!Common(v, n))
        min = max = 0;
}

void Null_ToneAdjust::GetParameterListString(int n, char* buffer, int size)
{
    Copy(buffer, size, n >= 0 && n <= kCommonLast ? tables::kCommonNames[n] : "");
}

// Returns the control both through the reference and as the result, with 0 meaning none. Only
// common parameters 31 to 36 have one: 33 takes entry 2, which is 40124. The EXi2 bit is dropped
// first.
int Null_ToneAdjust::GetParameterControl(int n, int& control, VTAccess*, int)
{
    const int q = n & 127;
    control = q >= 31 && q <= kCommonLast ? kCommonControls[q - 31] : 0;
    return control;
}

// ---- the engines' shared part --------------------------------------------------------------------

bool EngineToneAdjust::isValidElement(int n)
{
    const Table table = Names();
    // In generation 0 a newer engine offers nothing, not even the common parameters, so this test
    // has to come before the one that accepts them.
    if (m_generation == 0 && table.newer)
        return false;
    if (n >= 0 && n <= kCommonLast)
        return true;
    // Both ends of the two engine ranges are inclusive. For CX-3 they are 48 to 99 and 176 to 227.
    return (n >= kFirstEngineParameter && n <= table.lastExi1) || (n >= 176 && n <= table.lastExi2);
}

// Tries the common values first, and only for numbers below 128, since EXi2 numbers have no common
// part. The engine gets q without the EXi2 bit, so one switch serves both slots, and also the full
// n for data that differs between them.
void EngineToneAdjust::GetStringsAndMinMax(CStringArray& texts, int& min, int& max, int n, CDWordArray& map,
                                           VTControl* control)
{
    Values v{texts, min, max, map};
    if (n < 128 && Common(v, n))
        return;
    EngineValues(texts, min, max, n & 127, n, map, control);
}

void EngineToneAdjust::GetParameterListString(int n, char* buffer, int size)
{
    if (n >= 0 && n <= kCommonLast) {
        Copy(buffer, size, tables::kCommonNames[n]);
        return;
    }
    const Table table = Names();
    // The remainder folds EXi2 onto the same table: 49 and 177 both give entry 1. Numbers 128 to
    // 175 come out as 80 to 127, so they stay nameless only while a table has no more than 80
    // names.
    const int entry = n >= kFirstEngineParameter ? (n - kFirstEngineParameter) % 128 : -1;
    if (entry < 0 || entry >= table.count) {
        Copy(buffer, size, "");
        return;
    }
    // Both slots share the stored names, so the prefix is what tells their parameters apart in the
    // list.
    if (n < 128)
        FillName(buffer, size, table.names[entry], "1:", "[EXi1] ");
    else
        FillName(buffer, size, table.names[entry], "2:", "[EXi2] ");
}

// Both slots give the same control number for the same engine parameter, for example 48 and 176.
// Numbers between the common and engine parts keep the 0 set at the start.
int EngineToneAdjust::GetParameterControl(int n, int& control, VTAccess* access, int)
{
    const int q = n & 127;
    control = 0;
    if (q >= 31 && q <= kCommonLast)
        control = kCommonControls[q - 31];
    else if (q >= kFirstEngineParameter)
        control = EngineControl(q, access);
    return control;
}

int EngineToneAdjust::EngineControl(int q, VTAccess*)
{
    const Table table = Names();
    const int entry = q - kFirstEngineParameter;
    // A table may have no controls at all, as EP-1's does; the answer is then 0 unless the engine
    // overrides this method.
    return table.controls && entry >= 0 && entry < table.count ? table.controls[entry] : 0;
}

// ---- AL-1 ----------------------------------------------------------------------------------------

EngineToneAdjust::Table AL1_ToneAdjust::Names() const
{
    // After the two tables come the number of entries, the last EXi1 number, the last EXi2 number
    // and whether the engine is missing from generation 0.
    return {tables::kAL1Names, tables::kAL1Controls, tables::kAL1Count, 109, 235, false};
}

// The default is the signed range -99 to 99, so a parameter with any other values needs a case of
// its own. The other engines' switches work the same way, each with its own default.
void AL1_ToneAdjust::EngineValues(CStringArray& texts, int& min, int& max, int q, int n, CDWordArray& map,
                                  VTControl* control)
{
    Values v{texts, min, max, map};
    switch (q) {
    case 48:
    case 54:
        return Range(v, -1200, 1200);
    case 49:
        // A text's place in the list is its value, counted from 0, so entries can't be reordered.
        // Where an entry has two parts, the short text comes first and the full one after the
        // mark.
        return Texts(v, {"Saw", "Pulse", "Saw/Pulse", "Double Saw", "Det Saw 1\\tDetuned Saw 1",
                         "Det Saw 2\\tDetuned Saw 2", "Triangle", "Tri/Pulse\\tTriangle/Pulse"});
    case 50:
    case 52:
    case 56:
    case 58:
    case 61:
        return Range(v, 0, 100);
    case 51:
    case 53:
    case 57:
    case 59:
    case 62:
        return Range(v, -100, 100);
    case 55:
        return Texts(v, {"Saw", "Pulse", "Saw/Pulse", "DBl Saw\\tDouble Saw", "Det Saw 1\\tDetuned Saw 1",
                         "Det Saw 2\\tDetuned Saw 2"});
    case 60:
    case 97:
    case 101:
        return OffOn(v);
    case 63:
    case 64:
    case 65:
    case 66:
    case 67:
    case 69:
    case 70:
    case 74:
    case 75:
    case 102:
    case 103:
    case 108:
    case 109:
        return Range(v, 0, 99);
    // The slot is chosen from n because q no longer carries the EXi2 bit. The second offset is
    // again 1052 above the first.
    case 68: {
        // No multi filter while the filters are routed in parallel (routing 3).
        const int routing = ProgramByte(m_pAccess, control, n < 128 ? 3327 : 4379);
        // Only the low two bits hold the routing, so a byte of 7 counts as routing 3 and leaves
        // out the multi filter.
        return FilterTypes(v, (routing & 3) != 3);
    }
    case 73:
        return FilterTypes(v, false);
    case 86:
    case 88:
    case 90:
    case 92:
        return LfoWaves(v);
    case 104:
        // The last argument is the divisor for display: the stored -100 to 100 reads as -1.00 to
        // +1.00.
        return Decimal(v, -100, 100, "%+.2f", 100);
    case 107:
        return Pitch(v);
    default:
        return Range(v, -99, 99);
    }
}

// ---- CX-3 ----------------------------------------------------------------------------------------

EngineToneAdjust::Table CX3_ToneAdjust::Names() const
{
    return {tables::kCX3Names, tables::kCX3Controls, tables::kCX3Count, 99, 227, false};
}

void CX3_ToneAdjust::EngineValues(CStringArray& texts, int& min, int& max, int q, int, CDWordArray& map, VTControl*)
{
    Values v{texts, min, max, map};
    // The bounds go down, 8 first and 0 last; swapping them would turn the range round. This test
    // comes before the switch, so these numbers never reach its 0 to 99 default.
    if ((q >= 48 && q <= 73) || (q >= 83 && q <= 87))
        return Range(v, 8, 0);
    switch (q) {
    case 76:
    case 79:
    case 89:
    case 90:
    case 96:
    case 99:
        return OffOn(v);
    case 80:
        return Texts(v, {"Soft", "Loud"});
    case 81:
    case 98:
        return Texts(v, {"Slow", "Fast"});
    case 82:
        return Texts(v, {"2nd", "3rd"});
    case 88:
        return Texts(v, {"V1", "C1", "V2", "C2", "V3", "C3"});
    case 93:
    case 94:
    case 95:
        return Range(v, -10, 10);
    case 97:
        return Texts(v, {"Rotate", "Stop"});
    default:
        return Range(v, 0, 99);
    }
}

// ---- STR-1 ---------------------------------------------------------------------------------------

EngineToneAdjust::Table STR1_ToneAdjust::Names() const
{
    return {tables::kSTR1Names, tables::kSTR1Controls, tables::kSTR1Count, 127, 255, false};
}

// Joins the shared range code to STR-1's own parameter numbers. EngineSamples comes back through
// here for the bank when it is in program mode.
void STR1_ToneAdjust::GetSampleRange(int n, int& bank, int& first, int& last)
{
    SampleBankRange(kSTR1Samples, m_pAccess, n, bank, first, last);
}

void STR1_ToneAdjust::EngineValues(CStringArray& texts, int& min, int& max, int q, int n, CDWordArray& map,
                                   VTControl* control)
{
    Values v{texts, min, max, map};
    switch (q) {
    case 48:
        return Range(v, 0, 15);
    case 49:
    case 74:
        return Range(v, 0, 100);
    case 50:
        return Range(v, 0, 250);
    case 51:
    case 52:
    case 73:
    case 75:
        return Decimal(v, -1000, 1000, "%+3.1f", 10);
    case 71:
    case 72:
    case 76:
    case 77:
    case 82:
    case 83:
        return Decimal(v, 0, 1000, "%+3.1f", 10);
    case 53:
    case 54:
    case 65:
    case 66:
    case 67:
    case 69:
    case 70:
    case 87:
    case 88:
    case 89:
    case 90:
    case 91:
    case 93:
    case 94:
    case 98:
    case 99:
        return Range(v, 0, 99);
    case 55:
    case 56:
    case 57:
    case 58:
        // The catalogue passes itself so that the shared code can use its access object, ask it
        // for the bank and set its m_limitValue.
        return EngineSamples(*this, kSTR1Samples, v, q, n, control);
    case 59:
        return Range(v, 0, 8);
    case 60:
    case 123:
    case 127:
        return ProgOffOn(v);
    case 61:
    case 78:
        return Range(v, -1200, 1200);
    case 62:
    case 79:
        return Range(v, -60, 60);
    case 63:
    case 80:
        return Decimal(v, -100, 200, "%+.2f", 100);
    case 64:
    case 81:
        return Pitch(v);
    case 68:
        return FilterTypes(v, false, true);
    case 84:
        return Range(v, -100, 100);
    case 85:
        return Decimal(v, -1000, 1000, "%+2.2f", 100);
    case 86:
        return Range(v, -180, 180);
    case 92:
        // Parameter 92 offers the multi filter without looking at a routing byte as AL-1 does;
        // parameter 97 does not offer it.
        return FilterTypes(v, true);
    case 97:
        return FilterTypes(v, false);
    case 112:
    case 114:
    case 116:
    case 118:
        return LfoWaves(v);
    default:
        return Range(v, -99, 99);
    }
}

// ---- MS-20EX -------------------------------------------------------------------------------------

EngineToneAdjust::Table MS20_ToneAdjust::Names() const
{
    return {tables::kMS20Names, tables::kMS20Controls, tables::kMS20Count, 124, 252, false};
}

void MS20_ToneAdjust::EngineValues(CStringArray& texts, int& min, int& max, int q, int, CDWordArray& map, VTControl*)
{
    Values v{texts, min, max, map};
    // The numbers skipped between 93 and 124 are 109, 111, 113, 115, 120 and 124, and each has a
    // case below. A number dropped from this test without a case would fall to the 0 to 1000
    // default.
    if ((q >= 93 && q <= 108) || q == 110 || q == 112 || q == 114 || (q >= 116 && q <= 119) || (q >= 121 && q <= 123))
        return Range(v, -99, 99);
    switch (q) {
    case 48:
        return Texts(v, {"TRI", "SAW", "PWN", "NOISE"});
    case 50:
        return Texts(v, {"32'", "16'", "8'", "4'"});
    case 51:
        return Texts(v, {"SAW", "SQUARE", "PULSE", "RING"});
    case 52:
        // Stored as hundredths, so -1200 to 1200 reads as -12.00 to +12.00.
        return Decimal(v, -1200, 1200, "%+.2f", 100);
    case 53:
        return Texts(v, {"16'", "8'", "4'", "2'"});
    case 55:
        return Decimal(v, -500, 500, "%+.2f", 100);
    case 68:
        return Decimal(v, 0, 1200, "%.2f", 100);
    case 69:
        return Decimal(v, -2400, 2400, "%+.2f", 100);
    case 70:
    case 71:
    case 120:
    case 124:
        return OffOn(v);
    case 72:
        return Notes(v);
    case 74:
        return Times(v);
    case 109:
    case 111:
    case 113:
    case 115:
        return LfoWaves(v);
    default:
        return Decimal(v, 0, 1000, "%.2f", 100);
    }
}

// ---- PolysixEX -----------------------------------------------------------------------------------

EngineToneAdjust::Table Polysix_ToneAdjust::Names() const
{
    return {tables::kPolysixNames, tables::kPolysixControls, tables::kPolysixCount, 120, 248, false};
}

void Polysix_ToneAdjust::EngineValues(CStringArray& texts, int& min, int& max, int q, int, CDWordArray& map,
                                      VTControl*)
{
    Values v{texts, min, max, map};
    switch (q) {
    case 49:
    case 53:
    case 55:
    case 59:
    case 61:
    case 63:
    case 69:
    case 71:
    case 73:
    case 75:
    case 77:
    case 82:
    case 87:
    case 90:
    case 92:
    case 95:
    case 97:
    case 103:
        return Decimal(v, -1000, 1000, "%+.2f", 100);
    case 50:
        return Texts(v, {"16'", "8'", "4'"});
    case 51:
        return Texts(v, {"Saw", "PW", "PWM"});
    case 56:
        return Texts(v, {"Off", "1 Oct", "2 Oct"});
    case 57:
        // The last argument is the value of the first text, so the list covers -2 to 2 and "+00"
        // stands for 0.
        return Texts(v, {"-02", "-01", "+00", "+01", "+02"}, -2);
    case 62:
    case 91:
        return Decimal(v, -500, 500, "%+.2f", 100);
    case 64:
        // The divisor is 10 here, not 100 as in the default: 1500 reads as 150.0.
        return Decimal(v, 0, 1500, "%.1f", 10);
    case 65:
        return Texts(v, {"EG", "Gate"});
    case 66:
        return Decimal(v, -200, 200, "%+.1f", 10);
    case 67:
        return Decimal(v, -400, 400, "%+.1f", 10);
    case 78:
    case 79:
    case 98:
    case 99:
    case 100:
    case 108:
        return OffOn(v);
    case 80:
    case 101:
        return Notes(v);
    case 83:
    case 104:
        return Times(v);
    case 84:
    case 105:
        return Range(v, -15, 15);
    case 88:
        return Texts(v, {"VCO", "VCF", "VCA"});
    case 89:
        return Decimal(v, -2400, 2400, "%+.2f", 100);
    case 93:
        return Texts(v, {"Off", "Chorus", "Phase", "Ensemble"});
    case 106:
        return Texts(v, {"1 Oct", "2 Oct", "Full"});
    case 107:
        return Texts(v, {"Up", "Down", "Up/Down"});
    case 109:
    case 110:
    case 111:
    case 112:
    case 113:
    case 114:
    case 115:
    case 116:
    case 118:
    case 120:
        return Range(v, -99, 99);
    case 117:
    case 119:
        return LfoWaves(v);
    default:
        return Decimal(v, 0, 1000, "%.2f", 100);
    }
}

// ---- MOD-7 ---------------------------------------------------------------------------------------

EngineToneAdjust::Table MOD7_ToneAdjust::Names() const
{
    return {tables::kMOD7Names, tables::kMOD7Controls, tables::kMOD7Count, 123, 251, false};
}

void MOD7_ToneAdjust::GetSampleRange(int n, int& bank, int& first, int& last)
{
    SampleBankRange(kMOD7Samples, m_pAccess, n, bank, first, last);
}

void MOD7_ToneAdjust::EngineValues(CStringArray& texts, int& min, int& max, int q, int n, CDWordArray& map,
                                   VTControl* control)
{
    Values v{texts, min, max, map};
    switch (q) {
    case 48:
    case 49:
    case 50:
    case 51:
    case 52:
        return Range(v, -100, 100);
    case 53:
    case 54:
    case 107:
    case 108:
    case 112:
    case 113:
    case 122:
    case 123:
        return Range(v, 0, 99);
    case 55:
    case 64:
    case 71:
    case 78:
    case 85:
    case 92:
    case 99:
        return OffOn(v);
    case 56:
    case 57:
    case 58:
    case 59:
        return EngineSamples(*this, kMOD7Samples, v, q, n, control);
    case 60:
        return Texts(v, {"Off", "1st", "2nd", "3rd"});
    case 61:
        return ProgOffOn(v);
    case 62:
        return Range(v, -12, 12);
    case 63:
        return Range(v, -1200, 1200);
    case 65:
    case 72:
    case 79:
    case 86:
    case 93:
    case 100:
        return Texts(v, {"Off", "Sine", "Saw", "Triangle", "Square", "Sine + WS", "Waveshape", "RMod Only"});
    case 67:
    case 74:
    case 81:
    case 88:
    case 95:
    case 102:
        return Range(v, 0, 64);
    case 68:
    case 75:
    case 82:
    case 89:
    case 96:
    case 103:
        return Texts(v, tables::kWaveshapes, tables::kWaveshapeCount);
    case 69:
    case 76:
    case 83:
    case 90:
    case 97:
    case 104:
        // Builds 73 texts, one for each value, with the text for a value at index value + 36. The
        // precision of 2 pads to two digits, so -5 gives "-05dB" and 0 gives "+00dB".
        min = -36;
        max = 36;
        for (int i = -36; i <= 36; ++i) {
            char text[16];
            std::snprintf(text, sizeof text, "%+.2ddB", i);
            texts.Add(text);
        }
        return;
    case 106:
    case 111:
        Texts(v, {"LPF(12dB)", "HPF(12dB)", "BPF(6dB)", "BRF(6dB)"});
        // Texts has just set the range for its four entries, 0 to 3. Parameter 106 has a fifth, so
        // the text and the maximum have to be extended together, and after that call.
        if (q == 106) {
            texts.Add("Multi");
            max = 4;
        }
        return;
    case 109:
    case 110:
    case 114:
    case 115:
    case 120:
    case 121:
        return Range(v, -99, 99);
    case 116:
    case 117:
    case 118:
    case 119:
        return LfoWaves(v);
    case 124:
    case 125:
    case 126:
    case 127:
        return Decimal(v, 0, 1000, "%.2f", 100);
    default:
        return Range(v, 0, 100);
    }
}

// ---- SGX-1 ---------------------------------------------------------------------------------------

EngineToneAdjust::Table SGX1_ToneAdjust::Names() const
{
    return {tables::kSGX1Names, tables::kSGX1Controls, tables::kSGX1Count, 65, 193, true};
}

void SGX1_ToneAdjust::EngineValues(CStringArray& texts, int& min, int& max, int q, int, CDWordArray& map, VTControl*)
{
    Values v{texts, min, max, map};
    // Past the engine's last parameter the range is 0 to 0 with no texts; otherwise the default
    // would offer such numbers as Off and On.
    if (q > 65) {
        min = max = 0;
        return;
    }
    switch (q) {
    case 48:
        return Range(v, -12, 12);
    case 49:
    case 65:
        return Range(v, 0, 127);
    case 50:
        min = 0;
        max = 127;
        // Value 0 is the random entry, 1 to 63 read L001 to L063, 64 reads C064 and 65 to 127 read
        // R065 to R127. Adding this text before the loop keeps each index equal to its value.
        texts.Add("RND");
        for (int i = 1; i <= 127; ++i) {
            char text[8];
            std::snprintf(text, sizeof text, "%c%03d", i < 64 ? 'L' : i == 64 ? 'C' : 'R', i);
            texts.Add(text);
        }
        return;
    case 51:
    case 62:
    case 63:
        return Range(v, -100, 100);
    case 52:
        return Range(v, 0, 100);
    case 53:
        return Texts(v, {"Player", "Audience"});
    case 55:
    case 57:
    case 59:
    case 61:
        // Builds 55 texts from -48 to 6. A width of 2 counts the sign and doesn't pad with zeros,
        // so 0 gives "+0dB" and 6 gives "+6dB", unlike MOD-7's texts.
        min = -48;
        max = 6;
        for (int i = -48; i <= 6; ++i) {
            char text[16];
            std::snprintf(text, sizeof text, "%+2ddB", i);
            texts.Add(text);
        }
        return;
    default:
        return OffOn(v);
    }
}

// ---- EP-1 ----------------------------------------------------------------------------------------

EngineToneAdjust::Table EP1_ToneAdjust::Names() const
{
    // Its controls follow the engine page's settings (EngineControl).
    return {tables::kEP1Names, nullptr, tables::kEP1Count, 67, 195, true};
}

// Some parameters map to a different control depending on the current values of controls 38251 and
// 38114. A result is therefore good only until one of those changes and has to be asked for again.
int EP1_ToneAdjust::EngineControl(int q, VTAccess* access)
{
    // Indexed by q - 48. The 0 at index 7 only holds the place of parameter 55, which is answered
    // from kByMode before this table is reached.
    static const int kPlain[11] = {38108, 38109, 38111, 38481, 38489, 38490, 38492, 0, 38270, 38274, 38134};
    static const int kByMode[2][5] = {{38116, 38282, 38286, 38290, 38294}, {38298, 38137, 38129, 38145, 38153}};
    // One row for each of parameters 63 to 67 and one column for each value 0 to 9 of control
    // 38114. A 0 means that the parameter has no control with that setting.
    static const int kByEffect[5][10] = {
        {0, 38560, 38578, 38578, 38604, 38630, 38662, 38684, 0, 0},
        {0, 0, 38584, 38584, 38612, 38644, 38668, 38690, 38722, 38750},
        {0, 0, 38590, 38590, 0, 38636, 0, 38696, 0, 0},
        {0, 0, 0, 0, 0, 0, 0, 0, 38724, 38754},
        {0, 38552, 38570, 38570, 38596, 38622, 38654, 38676, 38714, 38730}};
    if (q == 55 || (q >= 59 && q <= 62)) {
        const int row = ControlValue(access, 38251) < 4 ? 0 : 1;
        // Column 0 is parameter 55 and columns 1 to 4 are 59 to 62. With control 38251 at 4,
        // parameter 60 takes row 1, column 2, which is 38129.
        return kByMode[row][q == 55 ? 0 : q - 58];
    }
    if (q >= 63 && q <= 67) {
        const int k = ControlValue(access, 38114);
        // A value outside 0 to 9 uses column 0, which is 0 in each row, so it gives no control
        // instead of reading past the table. Parameter 65 with a value of 5 gives 38636.
        return kByEffect[q - 63][k >= 0 && k <= 9 ? k : 0];
    }
    return q >= 48 && q <= 58 ? kPlain[q - 48] : 0;
}

void EP1_ToneAdjust::EngineValues(CStringArray& texts, int& min, int& max, int q, int, CDWordArray& map, VTControl*)
{
    Values v{texts, min, max, map};
    if (q > 67) {
        min = max = 0;
        return;
    }
    char text[32];
    switch (q) {
    case 49:
    case 50:
    case 54:
        return Range(v, -100, 100);
    case 53:
        // The divisor 2 makes half steps: 1 reads as +0.5, and the ends are -18.0 and +18.0.
        return Decimal(v, -36, 36, "%+4.1f", 2);
    case 55:
    case 59:
    case 60:
    case 62:
        return Decimal(v, 0, 100, "%4.1f", 10);
    case 56:
    case 57:
        return Decimal(v, -100, 100, "%+5.1f", 10);
    case 58:
    case 61:
        return OffOn(v);
    case 63:
        min = 5;
        max = 210;
        for (int i = 5; i <= 210; ++i) {
            // The step widens as the value rises: 0.02 below 100, 0.05 up to 159 and 0.10 from
            // 160. The pieces meet without a jump: 99 gives 1.98, 100 gives 2.00, 159 gives 4.95,
            // 160 gives 5.00 and 210 gives 10.00. Changing one piece means moving the constant of
            // the next.
            const int hundredths = i < 100 ? 2 * i : i < 160 ? 5 * i - 300 : 10 * i - 1100;
            std::snprintf(text, sizeof text, "%4.2f", hundredths / 100.0);
            texts.Add(text);
        }
        return;
    case 66:
        return Range(v, 1, 100);
    case 67:
        min = 0;
        max = 100;
        // The two ends are words and the 99 values between them are balances that add up to 100,
        // so 30 reads "30 : 70". The order of adding keeps each text at the index of its value,
        // with "Wet" at 100.
        texts.Add("Dry");
        for (int i = 1; i <= 99; ++i) {
            std::snprintf(text, sizeof text, "%2d : %2d", i, 100 - i);
            texts.Add(text);
        }
        texts.Add("Wet");
        return;
    default:
        return Range(v, 0, 100);
    }
}

}  // namespace Nautilus
