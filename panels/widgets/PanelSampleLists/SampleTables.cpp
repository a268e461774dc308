// The built-in sample tables. The long lists are data files, one per table (tables/*.inc,
// written by resources/tools/make_sample_tables.py); the short ones stand here.
#include "panels/widgets/PanelSampleLists/SampleTables.h"

#include <cstddef>
#include <iterator>

#include "panels/widgets/PanelSampleLists/SampleInfo.h"

namespace Nautilus {

// Holds the built-in sample names and start offsets as constant arrays and answers lookups by
// position. Each array is wrapped in a Table that carries its row count, and the public functions
// pick a Table, by ROM list or by bank value, then go through NameIn and OffsetIn, which do the
// bounds check. Nothing here changes at run time, so the functions need no set-up call and the
// returned pointers stay valid for the whole run. This constant has external linkage through its
// extern declaration in SampleTables.h.
const char* const kNameNotAvailable = "[Name Not Available]";

namespace {

// A row's position in its array is the index callers pass, so inserting or reordering rows changes
// which sample an index means.
struct Sample {
    const char* name;
    unsigned char startOffset;
};

// ROM mono and stereo names begin with the four-digit index and a tab.
constexpr size_t kIndexPrefix = 5;

const Sample ROMMonoSamples[] = {
#include "panels/widgets/PanelSampleLists/tables/ROMMonoSamples.inc"
};
// The four digits repeat the row's position, 0000 to 0013, and callers never see them because
// GetROMStereoSample skips the prefix. A new row needs the same five leading characters, or its
// name would lose real text.
const Sample ROMStereoSamples[] = {
    {"0000\tAcoustic Piano 1 mf", 0},    {"0001\tAcoustic Piano 1  f", 0},
    {"0002\tAcoustic Piano 1 ff", 0},    {"0003\tEhorn Pipe Organ", 1},
    {"0004\t2 Trumpets mp", 3},          {"0005\t2 Trumpets  f", 3},
    {"0006\t2 Trombones mf", 3},         {"0007\t2 Trombones  f", 3},
    {"0008\tBrass Ensemble 1", 3},       {"0009\tBrass Ensemble 4", 1},
    {"0010\tStrings Ensemble 1", 4},     {"0011\tStrings Ensemble 1 REV", 4},
    {"0012\tCymbal Flute", 1},           {"0013\tSpectone", 3},
};
const Sample ROMDrumSamples[] = {
#include "panels/widgets/PanelSampleLists/tables/ROMDrumSamples.inc"
};

const Sample EXs1ROMExpansionMono1[] = {
#include "panels/widgets/PanelSampleLists/tables/EXs1ROMExpansionMono1.inc"
};
const Sample EXs1ROMExpansionStereo2[] = {
    {"Acoustic Piano 1 mp", 0}, {"Acoustic Piano 2 mf", 2}, {"Acoustic Piano 2 ff", 2},
    {"Piano Damper", 1},        {"E.Organ-Rotary Slow", 1}, {"E.Organ-Rotary Fast", 1},
    {"Reed Organ", 1},          {"3 Flutes", 2},            {"Stereo Spectrum", 0},
    {"Tom-Reverb Lo", 0},       {"Tom-Reverb Hi", 0},       {"Ride Cymbal 03 mp", 0},
    {"Ride Cymbal 03 mf", 0},   {"Ride Cymbal 03  f", 0},   {"Ride Cymbal 03 ff", 0},
    {"Ride Cymbal 09 mp", 0},   {"Ride Cymbal 09 mf", 0},   {"Ride Cymbal 09  f", 0},
};
// Each stereo row of EXs 2 appears here as a left and right pair in the same order: stereo row 4,
// Piano Damper, matches mono rows 8 and 9, with the same start offset.
const Sample EXs2ConcertGrandPianoMono1[] = {
    {"A.Piano 88 Key mp -L", 0}, {"A.Piano 88 Key mp -R", 0}, {"A.Piano 88 Key mf -L", 0},
    {"A.Piano 88 Key mf -R", 0}, {"A.Piano 88 Key  f -L", 0}, {"A.Piano 88 Key  f -R", 0},
    {"A.Piano 88 Key ff -L", 0}, {"A.Piano 88 Key ff -R", 0}, {"Piano Damper -L", 1},
    {"Piano Damper -R", 1},
};
const Sample EXs2ConcertGrandPianoStereo2[] = {
    {"A.Piano 88 Key mp", 0}, {"A.Piano 88 Key mf", 0}, {"A.Piano 88 Key  f", 0},
    {"A.Piano 88 Key ff", 0}, {"Piano Damper", 1},
};
const Sample EXs3BrassWoodwindsMono1[] = {
#include "panels/widgets/PanelSampleLists/tables/EXs3BrassWoodwindsMono1.inc"
};
const Sample EXs3BrassWoodwindsStereo2[] = {
    {"2 Trumpets-CupMute", 2},     {"2 Trumpets-HarmonMute", 2},  {"2 Trumpets-Fall Short", 2},
    {"2 Trumpets-Fall Long", 2},   {"2 Trumpets-Doit", 2},        {"2 Trumpets-Staccato mp", 1},
    {"2 Trumpets-Staccato f", 1},  {"2 Trombones-CupMute", 2},    {"2 Trombones-Fall Short", 2},
    {"2 Trombones-Fall Long", 2},  {"2 Trombones-Doit", 2},       {"Brass Ensemble 5 mf", 2},
    {"Brass Ensemble 5 f", 2},
};
const Sample EXs1ROMExpansionMono3[] = {
#include "panels/widgets/PanelSampleLists/tables/EXs1ROMExpansionMono3.inc"
};
const Sample EXs1ROMExpansionStereo4[] = {
#include "panels/widgets/PanelSampleLists/tables/EXs1ROMExpansionStereo4.inc"
};

struct Table {
    const Sample* samples;
    int count;
};

// Taking the array by reference lets the compiler deduce N, so the count follows the rows and
// cannot drift from them. A plain pointer would not compile here.
template <size_t N>
constexpr Table Of(const Sample (&samples)[N])
{
    return {samples, static_cast<int>(N)};
}

// Stops the build if an edited or regenerated list gains or loses a row, which could otherwise
// shift the names behind existing sample numbers unnoticed.
static_assert(std::size(ROMMonoSamples) == 1505 && std::size(ROMStereoSamples) == 14 &&
              std::size(ROMDrumSamples) == 1388);

// The EXs multisample tables by bank value 4 to 9, and EXs 1's drum samples by 4 and 5.
const Table kExsTables[] = {Of(EXs1ROMExpansionMono1),      Of(EXs1ROMExpansionStereo2),
                            Of(EXs2ConcertGrandPianoMono1), Of(EXs2ConcertGrandPianoStereo2),
                            Of(EXs3BrassWoodwindsMono1),    Of(EXs3BrassWoodwindsStereo2)};
// As in the list above, the even bank value is mono and the odd one stereo, so the order of the
// entries matters.
const Table kExsDrumTables[] = {Of(EXs1ROMExpansionMono3), Of(EXs1ROMExpansionStereo4)};

// Bank value 7 gives entry 3, the EXs 2 stereo table. Values outside 4 to 9 give null, which the
// callers turn into their own fallback.
const Table* ExsTable(int type) { return type >= 4 && type <= 9 ? &kExsTables[type - 4] : nullptr; }
const Table* ExsDrumTable(int type) { return type == 4 || type == 5 ? &kExsDrumTables[type - 4] : nullptr; }

// The count itself is already outside: with the 14 ROM stereo rows, 13 is the last accepted index.
bool Inside(const Table& table, int index) { return index >= 0 && index < table.count; }

// The prefix is skipped on table names only; the placeholder comes back whole. With prefix 5, row
// 3 of the ROM stereo list yields "Ehorn Pipe Organ". The prefix must not be longer than any name
// in the table.
const char* NameIn(const Table& table, int index, size_t prefix = 0)
{
    return Inside(table, index) ? table.samples[index].name + prefix : kNameNotAvailable;
}

int OffsetIn(const Table& table, int index) { return Inside(table, index) ? table.samples[index].startOffset : 0; }

const Table kRomMono = Of(ROMMonoSamples);
const Table kRomStereo = Of(ROMStereoSamples);
const Table kRomDrum = Of(ROMDrumSamples);

}  // namespace

int SampleInfo::GetROMMonoSampleCount() { return kRomMono.count; }
int SampleInfo::GetROMStereoSampleCount() { return kRomStereo.count; }
int SampleInfo::GetROMDrumSampleCount() { return kRomDrum.count; }
const char* SampleInfo::GetROMMonoSample(int i) { return NameIn(kRomMono, i, kIndexPrefix); }
const char* SampleInfo::GetROMStereoSample(int i) { return NameIn(kRomStereo, i, kIndexPrefix); }
// Drum names are returned from their first character, unlike the mono and stereo ROM names.
const char* SampleInfo::GetROMDrumSample(int i) { return NameIn(kRomDrum, i); }
int SampleInfo::GetROMMonoSampleStartOffset(int i) { return OffsetIn(kRomMono, i); }
int SampleInfo::GetROMStereoSampleStartOffset(int i) { return OffsetIn(kRomStereo, i); }
int SampleInfo::GetROMDrumSampleStartOffset(int i) { return OffsetIn(kRomDrum, i); }

int GetNautilusSampleCount(int type)
{
    const Table* table = ExsTable(type);
    return table ? table->count : 1;
}

const char* GetNautilusSampleName(int type, int index)
{
    const Table* table = ExsTable(type);
    // Two different fallbacks apply: a bank value without a table gives an empty text, while a bad
    // index in an existing table gives the placeholder.
    return table ? NameIn(*table, index) : "";
}

int GetNautilusSampleStartOffset(int type, int index)
{
    const Table* table = ExsTable(type);
    return table ? OffsetIn(*table, index) : 0;
}

int GetNautilusDrumSampleCount(int type)
{
    const Table* table = ExsDrumTable(type);
    // The count of 1 leaves index 0 for a list to ask about, and GetNautilusDrumSampleName answers
    // it with "no samples".
    return table ? table->count : 1;
}

const char* GetNautilusDrumSampleName(int type, int index)
{
    const Table* table = ExsDrumTable(type);
    return table ? NameIn(*table, index) : "no samples";
}

int GetNautilusDrumSampleStartOffset(int type, int index)
{
    const Table* table = ExsDrumTable(type);
    return table ? OffsetIn(*table, index) : 0;
}

}  // namespace Nautilus
