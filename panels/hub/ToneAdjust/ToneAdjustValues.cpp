// The ranges and value texts of the tone-adjust parameters: the common parameters and each
// engine's own, the sample banks and sample lists the editor's sample catalogue (control 8) names.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "controls/VTCommon.h"
#include "controls/VTControl.h"
#include "controls/VTCustomInterface.h"
#include "editor/VTCallback.h"
#include "panels/hub/ToneAdjust/ToneAdjust.h"
#include "panels/hub/ToneAdjust/ToneAdjustTables.h"
#include "panels/hub/ToneAdjust/ToneAdjustValues.h"

namespace Nautilus::values {

namespace {

// Whatever a library answers, a list never grows beyond this.
constexpr int kMostSamples = 16384;
// Both routes to the catalogue use this number: CatalogueControl fetches the control to read texts
// from it, and Catalogue sends it the selector calls.
constexpr int kSampleCatalogue = 8;

// Formats into a fixed buffer; snprintf cuts a longer text to fit and still ends it with a zero.
void Add(CStringArray& texts, const char* format, auto... values)
{
    char text[kToneAdjustNameSize];
    std::snprintf(text, sizeof text, format, values...);
    texts.Add(text);
}

}  // namespace

void Range(Values& v, int lo, int hi)
{
    v.min = lo;
    v.max = hi;
    // The sign format depends on lo alone and also applies to zero, so -99 to 99 reads "-99" to
    // "+99" with "+0" in the middle.
    const char* format = lo < 0 ? "%+d" : "%d";
    const int step = hi < lo ? -1 : 1;
    // The end test comes after the text is added, so both ends are included, equal ends give one
    // text, and the same loop counts up or down.
    for (int i = lo;; i += step) {
        Add(v.texts, format, i);
        if (i == hi)
            break;
    }
}

void Texts(Values& v, std::initializer_list<const char*> texts, int first)
{
    Texts(v, texts.begin(), static_cast<int>(texts.size()), first);
}

void Texts(Values& v, const char* const* texts, int count, int first)
{
    v.min = first;
    // The text at index i belongs to value first + i. ProgOffOn passes -1, so "PROG" is -1, "Off"
    // 0 and "On" 1.
    v.max = first + count - 1;
    for (int i = 0; i < count; ++i)
        v.texts.Add(texts[i]);
}

void Decimal(Values& v, int lo, int hi, const char* format, double divisor)
{
    v.min = lo;
    v.max = hi;
    // Dividing by a double makes the argument a double, so the format needs a floating-point
    // conversion. With divisor 10 the value 5 is shown as 0.5.
    for (int i = lo; i <= hi; ++i)
        Add(v.texts, format, i / divisor);
}

void OffOn(Values& v) { Texts(v, {"Off", "On"}); }

void ProgOffOn(Values& v) { Texts(v, {"PROG", "Off", "On"}, -1); }

void LfoWaves(Values& v) { Texts(v, tables::kLfoWaves, tables::kLfoWaveCount); }

// -48.00 to +48.00 in 303 steps, finer towards zero.
void Pitch(Values& v)
{
    v.min = -151;
    v.max = 151;
    for (int i = -151; i <= 151; ++i) {
        const int a = i < 0 ? -i : i;
        // Four step sizes that meet without a gap: single hundredths below 50, fives up to 60,
        // twenties up to 115, then whole hundreds. So 55 gives 75 (00.75), 60 gives 100, 114 gives
        // 1180, 115 gives 1200 and 151 gives 4800.
        const int hundredths = a < 50 ? a : a < 60 ? 50 + 5 * (a - 50) : a < 115 ? 100 + 20 * (a - 60)
                                                                               : 1200 + 100 * (a - 115);
        // Zero carries no sign. The others get theirs as a separate character, because the whole
        // part of a value such as -00.75 is 0 and could not show the minus.
        if (i == 0)
            v.texts.Add("00.00");
        else
            Add(v.texts, "%c%02d.%02d", i < 0 ? '-' : '+', hundredths / 100, hundredths % 100);
    }
}

// "1/32" to "Whole"; the fifth is an eighth note.
void Notes(Values& v)
{
    Texts(v, {"1/32", "T 1/16", "1/16", "T 1/8", "1/8", "T 1/4", "1/4", "T 1/2", "1/2", "Whole"});
}

// 0 to 15 shown "16" down to "1".
void Times(Values& v)
{
    v.min = 0;
    v.max = 15;
    for (int i = 16; i >= 1; --i)
        Add(v.texts, "%d", i);
}

void FilterTypes(Values& v, bool multi, bool shortLong)
{
    // Both variants fill the values 0 to 3; only the long name after the backslash and t differs.
    if (shortLong)
        Texts(v, {"LPF (12dB)\\tLow Pass Filter (12dB)", "HPF (12dB)\\tHigh Pass Filter (12dB)",
                  "BPF (6dB)\\tBand Pass Filter (6dB)", "BRF (6dB)\\tBand Reject Filter (6dB)"});
    else
        Texts(v, {"LPF (12dB)\\tLow Pass Filter (12dB/oct)", "HPF (12dB)\\tHigh Pass Filter (12dB/oct)",
                  "BPF (6dB)\\tBand Pass Filter (6dB/oct)", "BRF (6dB)\\tBand Reject Filter (6dB/oct)"});
    // Text and maximum grow together, so that the fifth text can be reached as value 4.
    if (multi) {
        v.texts.Add("Multi\\tMulti Filter");
        v.max = 4;
    }
}

bool Common(Values& v, int n)
{
    // A number outside the range leaves v untouched, so the caller can tell it from a parameter
    // that was filled in.
    if (n < 0 || n > 36)
        return false;
    switch (n) {
    case 0:
        v.min = v.max = 0;
        v.texts.Add("N / A");
        return true;
    case 25:
    case 29:
        ProgOffOn(v);
        return true;
    case 31:
        Texts(v, {"OFF", "ON"});
        return true;
    case 32:
        // The range starts at 2, so the first text, index 0, belongs to value 2.
        Range(v, 2, 16);
        return true;
    case 33:
        Range(v, 0, 200);
        return true;
    case 34:
        Texts(v, {"Off", "1", "2", "3", "4", "5", "6", "7", "8", "9"});
        return true;
    case 35:
    case 36:
        Range(v, 0, 99);
        return true;
    default:
        Range(v, -99, 99);
        return true;
    }
}

int ProgramByte(VTAccess* access, VTControl* control, int parameter)
{
    if (!access)
        return 0;
    if (ToneAdjust::isCombiSeq(access)) {
        // These starting values are what gets read if the lookup does not set a bank and patch.
        int bank = 9903, patch = 0;
        ToneAdjust::GetProgramBankAndPatch(access, control, bank, patch);
        return access->GetBankValEx(bank, patch, parameter);
    }
    return access->GetVal(parameter);
}

// ---- sample banks and lists ----------------------------------------------------------------------

namespace {

VTControl* CatalogueControl(VTAccess* access)
{
    // Any missing link in the chain gives null, which the list builders check before asking for
    // names.
    VTCallback* callback = access && access->m_pControl ? access->m_pControl->m_pCallback : nullptr;
    return callback ? callback->GetControl(kSampleCatalogue) : nullptr;
}

long Catalogue(VTAccess* access, int selector, int a, int b = 0)
{
    bool found = false;
    // Without an access the answer is 0, which SampleCount and SampleList take as no samples.
    return access ? access->ExecuteFn(kSampleCatalogue, selector, a, b, 0, 0, &found) : 0;
}

}  // namespace

void SampleBanks(Values& v, VTAccess* access)
{
    v.min = 0;
    v.max = 101;
    VTControl* catalogue = CatalogueControl(access);
    // Selector 50 is sent before names are read, with 0 for the list of banks here and with bank +
    // 1 for the samples of one bank in SampleList.
    Catalogue(access, 50, 0);
    // Only even bank numbers are listed, so position and bank differ and the map links them:
    // position 5 holds bank 10, and position 101 holds bank 202.
    for (int bank = 0; bank <= 202; bank += 2) {
        char name[kToneAdjustNameSize] = "";
        if (catalogue)
            catalogue->GetStringForValue(name, sizeof name, bank);
        // The name is terminated here whatever the control wrote into the buffer.
        name[sizeof name - 1] = 0;
        Add(v.texts, "%d\\t%d %s", bank, bank, name);
        v.map.Add(static_cast<DWORD>(bank));
    }
}

int SampleCount(VTAccess* access, int bank)
{
    const long count = Catalogue(access, 52, bank);
    // Limits the answer to 0 to 16384, with a negative one counted as none.
    return count > 0 ? static_cast<int>(count < kMostSamples ? count : kMostSamples) : 0;
}

void SampleList(Values& v, VTAccess* access, int bank)
{
    VTControl* catalogue = CatalogueControl(access);
    Catalogue(access, 50, bank + 1);
    long count = Catalogue(access, 51, bank);
    if (count > kMostSamples)
        count = kMostSamples;
    bool byPosition = true;
    for (int i = 0; catalogue && i < count; ++i) {
        char name[kToneAdjustNameSize] = "";
        catalogue->GetStringForValue(name, sizeof name, i);
        name[sizeof name - 1] = 0;
        // A sample's text starts with its number; anything else names no sample.
        char* end = nullptr;
        const long number = std::strtol(name, &end, 10);
        if (!name[0] || end == name || name[0] == '-' || name[0] == '+' || number > 0x7FFFFFFF)
            continue;
        Add(v.texts, "%d\\t%s", static_cast<int>(number), name);
        // Compared before the number is added, when the map's size is still this entry's position.
        // Samples 0, 1, 2 keep the flag true; 0, 1, 5 clear it, and so does a gap left by a
        // skipped entry.
        byPosition = byPosition && number == v.map.GetSize();
        v.map.Add(static_cast<DWORD>(number));
    }
    v.min = 0;
    // An empty list still gets one text at value 0, so the range stays valid.
    if (v.texts.IsEmpty()) {
        v.texts.Add("0\\t- not loaded -");
        v.max = 0;
        v.map.RemoveAll();
        return;
    }
    v.max = v.texts.GetSize() - 1;
    // When each number equals its position the map adds nothing. CutSampleList relies on this: an
    // empty map means that values are sample numbers themselves.
    if (byPosition)
        v.map.RemoveAll();
}

// With a map the cuts compare sample numbers, so the Min # and Max # values are bounded by the
// last number, and the range stays the positions of what is left.
void CutSampleList(Values& v, SampleRole role, const int* lo, const int* hi)
{
    auto number = [&](int i) { return static_cast<int>(v.map.GetAt(i)); };
    // Taken once at the start, because the select branch may add a map to a list that came without
    // one, and the final step must still know the difference.
    const bool mapped = !v.map.IsEmpty();
    // Removes the same leading entries from map and texts, which must stay aligned by position.
    auto dropLeading = [&](int low) {
        int drop = 0;
        while (drop < v.map.GetSize() && number(drop) < low)
            ++drop;
        v.map.RemoveAt(0, drop);
        v.texts.RemoveAt(0, std::min(drop, v.texts.GetSize()));
    };
    auto dropFirstTexts = [&](int count) { v.texts.RemoveAt(0, std::clamp(count, 0, v.texts.GetSize())); };
    if (v.texts.IsEmpty() || (!mapped && v.max < v.min)) {
        // Nothing to cut; a select list still offers the program's own sample.
        if (role == SampleRole::kSelect) {
            v.texts.RemoveAll();
            v.map.RemoveAll();
            v.texts.Add("PROG");
            v.min = v.max = -1;
        }
        return;
    }
    const int last = mapped ? number(v.map.GetSize() - 1) : v.max;
    // Patch bytes may hold anything: a list keeps at least its last sample.
    switch (role) {
    case SampleRole::kMax:
        // The lower bound is capped at the last number, so a too large Min # still leaves the last
        // sample.
        if (lo && mapped) {
            dropLeading(std::min(*lo, last));
        } else if (lo) {
            // For 0 to 9 with a Min # of 4, four texts go and the range becomes 4 to 9; a Min # of
            // 50 is taken as 9 and leaves one text.
            const int low = std::clamp(*lo, v.min, std::max(v.min, v.max));
            dropFirstTexts(low - v.min);
            v.min = low;
        }
        break;
    case SampleRole::kMin:
        if (hi) {
            const int high = *hi > last ? last : *hi;
            if (mapped) {
                // Turns the bound into a position: with the numbers 0, 3, 7 and a Max # of 3, the
                // maximum becomes 1. The texts stay; only the range shrinks.
                for (int i = 0; i < v.map.GetSize(); ++i)
                    if (number(i) >= high) {
                        v.max = i;
                        break;
                    }
            } else {
                v.max = high;
            }
        }
        break;
    case SampleRole::kSelect: {
        const int first = mapped ? number(0) : v.min;
        // std::clamp needs its bounds in order, hence the std::min around the first number.
        const int low = lo ? std::clamp(*lo, std::min(first, last), last) : 0;
        int high = hi ? std::clamp(*hi, std::min(first, last), last) : 0;
        // With Min # above Max # the lower bound wins and the range closes to that single number.
        if (lo && hi && high < low)
            high = low;
        if (mapped) {
            if (lo)
                dropLeading(low);
            if (hi) {
                int keep = v.map.GetSize();
                while (keep > 0 && number(keep - 1) > high)
                    --keep;
                if (keep < v.texts.GetSize())
                    v.texts.RemoveAt(keep, v.texts.GetSize() - keep);
                v.map.RemoveAt(keep, v.map.GetSize() - keep);
            }
            // The number -1 stands for "PROG" at position 0, matching the text inserted below.
            // Numbers 0, 3, 7 cut at 3 become -1, 3, 7.
            v.map.InsertAt(0, static_cast<DWORD>(-1));
        } else {
            if (lo && low != v.min) {
                dropFirstTexts(low - v.min);
                v.min = low;
            }
            if (hi && high != v.max)
                v.max = high;
            // A list that no longer starts at 0 needs a map, since "PROG" at -1 would not adjoin
            // it: 4 to 6 becomes the map -1, 4, 5, 6. A list from 0 just extends its range down to
            // -1.
            if (v.min != 0) {
                for (int i = v.min; i <= v.max; ++i)
                    v.map.Add(static_cast<DWORD>(i));
                v.map.InsertAt(0, static_cast<DWORD>(-1));
            } else {
                v.min = -1;
            }
        }
        v.texts.InsertAt(0, "PROG");
        break;
    }
    }
    // A mapped list's range counts positions, so it is reset after the cuts. The kMin role keeps
    // the maximum found above, and an unmapped list keeps its sample numbers.
    if (!v.map.IsEmpty() && (mapped || role == SampleRole::kSelect)) {
        v.min = 0;
        if (role != SampleRole::kMin)
            v.max = v.map.GetSize() - 1;
    }
}

}  // namespace Nautilus::values
