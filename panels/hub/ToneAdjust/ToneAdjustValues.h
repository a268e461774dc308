// The builders of the catalogue's value lists (ToneAdjustValues.cpp).
#pragma once

#include <initializer_list>

#include "hostshim/Arrays.h"

class VTAccess;
class VTControl;

namespace Nautilus::values {

// One parameter's texts, range and value map, as the catalogue gives them.
struct Values {
    CStringArray& texts;
    int& min;
    int& max;
    CDWordArray& map;
};

// min to max (or down to max below min), one text a value, signed when min is negative.
void Range(Values& v, int lo, int hi);
void Texts(Values& v, std::initializer_list<const char*> texts, int first = 0);
void Texts(Values& v, const char* const* texts, int count, int first = 0);
// lo to hi, each value divided by `divisor` in `format`.
void Decimal(Values& v, int lo, int hi, const char* format, double divisor);
void OffOn(Values& v);
void ProgOffOn(Values& v);
void LfoWaves(Values& v);
void Pitch(Values& v);
void Notes(Values& v);
void Times(Values& v);
// The four filter types, with "Multi" as a fifth; `shortLong`: long names without "/oct".
void FilterTypes(Values& v, bool multi, bool shortLong = false);
// The common parameters 0 to 36; false for another number.
bool Common(Values& v, int n);

// A byte of the program the catalogue serves: in the combination editors the program the
// control's timbre plays, from the set's banks; elsewhere the edited program.
int ProgramByte(VTAccess* access, VTControl* control, int parameter);

// The sample catalogue's banks, and the samples of a bank by their numbers.
void SampleBanks(Values& v, VTAccess* access);
void SampleList(Values& v, VTAccess* access, int bank);
// The samples the catalogue counts in a bank (its selector 52), 0 for none.
int SampleCount(VTAccess* access, int bank);
enum class SampleRole { kSelect, kMin, kMax };
// Cuts a sample list by the Min # and Max # values (null: not held).
void CutSampleList(Values& v, SampleRole role, const int* lo, const int* hi);

}  // namespace Nautilus::values
