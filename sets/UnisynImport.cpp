// The Unisyn bank import: the format table, reading the file and filling a new set. Every read
// stays inside the bytes the file holds and every write inside the component's data.
#include "sets/UnisynImport.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>

#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/VTDoc.h"
#include "core/codec/StorageFormats.h"
#include "core/disk/VTDataList.h"
#include "core/VTDrvList.h"
#include "hostshim/Files.h"
#include "hostshim/MsgBox.h"
#include "sets/GrpModule.h"
#include "sets/VTGrpDoc.h"
#include "studio/TVTDrvLst.h"
#include "studio/VTStudioDoc.h"

namespace {

// In these tables an id from 1 to 65535 names a component, an id of 0 or below skips size file
// bytes, and an id from 65536 up names a special layout. A size of 0 on a component means as many
// values as its parameter count. An id listed twice, such as 217 in kItems18, makes two separate
// components, so order and repetition follow the file.
constexpr unisynItem kItems0[] = {{247, 0}, {245, 0}};
constexpr unisynItem kItems1[] = {{453, 21}, {-453, 16}, {452, 0}, {-452, 16}, {451, 0}, {456, 0}};
constexpr unisynItem kItems2[] = {{1107, 21}, {1106, 0}, {1105, 0}, {1109, 0}, {-1107, 16}, {-1106, 16}};
constexpr unisynItem kItems3[] = {{736, 28}, {585, 0}, {584, 0}, {588, 0}, {-736, 16}, {-585, 16}};
constexpr unisynItem kItems4[] = {{117, 0}};
constexpr unisynItem kItems5[] = {{130, 256}, {132, 0}};
constexpr unisynItem kItems6[] = {{501, 0}, {-1, 17}, {503, 0}};
constexpr unisynItem kItems7[] = {{1699, 0}};
constexpr unisynItem kItems8[] = {{398, 0}, {-398, 16}, {146, 21}, {140, 0}, {321, 0}, {143, 0}};
constexpr unisynItem kItems9[] = {{3833, 0}};
constexpr unisynItem kItems10[] = {{931, 0}, {933, 0}, {935, 0}};
constexpr unisynItem kItems11[] = {{674, 0}, {670, 0}, {-672, 16}, {672, 0}, {668, 0}};
constexpr unisynItem kItems12[] = {{680, 0}, {678, 0}, {-678, 16}, {677, 0}};
constexpr unisynItem kItems13[] = {{1138, 7696}};
constexpr unisynItem kItems14[] = {{5205, 40}};
constexpr unisynItem kItems15[] = {{82, 42}};
constexpr unisynItem kItems16[] = {{84, 67}};
constexpr unisynItem kItems17[] = {{213, 0}};
constexpr unisynItem kItems18[] = {{346, 0}, {217, 0}, {217, 0}, {227, 0}, {222, 272}, {223, 272}, {219, 256}, {219, 256}};
constexpr unisynItem kItems19[] = {{39, 0}};
constexpr unisynItem kItems20[] = {{0, 288}, {1160, 0}};
constexpr unisynItem kItems21[] = {{0, 32}, {231, 0}, {0, 32}, {3838, 0}, {229, 0}};
constexpr unisynItem kItems22[] = {{838, 0}, {839, 0}};
constexpr unisynItem kItems23[] = {{845, 0}};
constexpr unisynItem kItems24[] = {{439, 256}, {153, 0}, {3075, 66}};
constexpr unisynItem kItems25[] = {{594, 0}, {592, 0}};
constexpr unisynItem kItems26[] = {{464, 0}};
constexpr unisynItem kItems27[] = {{65536, 0}, {65537, 0}, {664, 144}};
constexpr unisynItem kItems28[] = {{158, 34}, {159, 34}};
constexpr unisynItem kItems29[] = {{1583, 0}};
constexpr unisynItem kItems30[] = {{65538, 0}, {65539, 0}, {65540, 0}};
constexpr unisynItem kItems31[] = {{65541, 0}, {65542, 0}, {65543, 0}};
constexpr unisynItem kItems32[] = {{65544, 0}, {65545, 0}, {65546, 0}};
constexpr unisynItem kItems33[] = {{65548, 0}, {65549, 0}, {65547, 0}};
constexpr unisynItem kItems34[] = {{458, 88}, {58, 76}};
constexpr unisynItem kItems35[] = {{1627, 64}};
constexpr unisynItem kItems36[] = {{70, 130}, {67, 76}, {0, 636}, {62, 50}};
constexpr unisynItem kItems37[] = {{76, 492}, {73, 176}};
constexpr unisynItem kItems38[] = {{1074, 24}};
constexpr unisynItem kItems39[] = {{783, 0}};
constexpr unisynItem kItems40[] = {{929, 0}};
constexpr unisynItem kItems41[] = {{1182, 0}};
constexpr unisynItem kItems42[] = {{305, 0}};
constexpr unisynItem kItems43[] = {{1252, 0}};
constexpr unisynItem kItems44[] = {{371, 0}, {93, 0}, {86, 0}};
constexpr unisynItem kItems45[] = {{1191, 0}, {1189, 0}, {101, 0}, {98, 0}};
constexpr unisynItem kItems46[] = {{816, 58}};
constexpr unisynItem kItems47[] = {{1071, 32}};
constexpr unisynItem kItems48[] = {{2412, 32}};
constexpr unisynItem kItems49[] = {{5227, 0}};
constexpr unisynItem kItems50[] = {{315, 0}};
constexpr unisynItem kItems51[] = {{686, 0}, {691, 0}, {688, 0}, {726, 144}};
constexpr unisynItem kItems52[] = {{860, 0}};
constexpr unisynItem kItems53[] = {{863, 0}};
constexpr unisynItem kItems54[] = {{866, 0}};
constexpr unisynItem kItems55[] = {{0, 256}, {636, 144}, {636, 144}, {636, 144}, {636, 144}, {637, 144}, {637, 144}, {637, 144}, {637, 144}, {631, 535}, {631, 535}, {2710, 0}, {2710, 0}};
constexpr unisynItem kItems56[] = {{5278, 0}};
constexpr unisynItem kItems57[] = {{165, 256}};
constexpr unisynItem kItems58[] = {{111, 0}};
constexpr unisynItem kItems59[] = {{2695, 0}, {2693, 0}};
constexpr unisynItem kItems60[] = {{482, 0}, {478, 0}, {476, 0}, {2957, 0}, {484, 0}, {2954, 0}};
constexpr unisynItem kItems61[] = {{433, 0}};
constexpr unisynItem kItems62[] = {{65551, 0}};
constexpr unisynItem kItems63[] = {{818, 0}};
constexpr unisynItem kItems64[] = {{2057, 0}};
constexpr unisynItem kItems65[] = {{841, 0}};
constexpr unisynItem kItems66[] = {{199, 0}};
constexpr unisynItem kItems67[] = {{0, 256}, {1403, 0}, {324, 0}, {0, 768}, {2720, 0}, {2721, 0}, {2722, 0}, {2723, 0}};
constexpr unisynItem kItems68[] = {{642, 1274}};
constexpr unisynItem kItems69[] = {{1357, 0}};
constexpr unisynItem kItems70[] = {{201, 32}};
constexpr unisynItem kItems71[] = {{2521, 10}};
constexpr unisynItem kItems72[] = {{448, 0}};
constexpr unisynItem kItems73[] = {{171, 0}};
constexpr unisynItem kItems74[] = {{177, 0}};
constexpr unisynItem kItems75[] = {{205, 32}};
constexpr unisynItem kItems76[] = {{927, 40}};
constexpr unisynItem kItems77[] = {{44, 0}};
constexpr unisynItem kItems78[] = {{395, 32}, {249, 0}, {251, 586}, {3304, 0}};
constexpr unisynItem kItems79[] = {{391, 0}, {0, 256}, {388, 0}, {5491, 0}, {260, 0}, {65552, 0}, {65553, 0}};
constexpr unisynItem kItems80[] = {{516, 256}, {2969, 0}, {2970, 0}, {2979, 0}, {2975, 0}, {2980, 0}, {2976, 0}, {2981, 0}, {2977, 0}, {2982, 0}, {2978, 0}};
constexpr unisynItem kItems81[] = {{380, 1702}, {0, 98}, {103, 0}, {105, 0}};
constexpr unisynItem kItems82[] = {{566, 0}, {0, 668}, {565, 0}};
constexpr unisynItem kItems83[] = {{517, 256}, {3025, 0}, {2985, 0}, {2975, 0}, {2986, 0}, {2976, 0}};
constexpr unisynItem kItems84[] = {{346, 0}, {217, 0}, {217, 0}, {222, 272}, {223, 272}, {233, 0}};
constexpr unisynItem kItems85[] = {{243, 0}, {241, 0}};
constexpr unisynItem kItems86[] = {{65555, 0}, {1234, 0}, {65556, 0}};
constexpr unisynItem kItems87[] = {{187, 0}, {183, 0}, {185, 0}, {181, 0}};
constexpr unisynItem kItems88[] = {{686, 0}, {691, 0}, {688, 0}, {726, 144}};
constexpr unisynItem kItems89[] = {{686, 0}, {691, 0}, {688, 0}, {726, 144}};
constexpr unisynItem kItems90[] = {{0, 639}, {50, 0}};
constexpr unisynItem kItems91[] = {{0, 256}, {1121, 0}, {1122, 0}, {0, 768}, {1117, 0}};
constexpr unisynItem kItems92[] = {{8, 0}, {6, 0}};
constexpr unisynItem kItems93[] = {{417, 0}, {0, 256}, {2836, 0}, {2837, 0}, {2848, 0}, {2849, 0}};
constexpr unisynItem kItems94[] = {{578, 0}, {577, 0}, {576, 0}, {580, 0}};
constexpr unisynItem kItems95[] = {{1385, 0}, {1387, 0}};

// Each row holds the type code compared with the start of the file, the module name looked up in
// the studio, and the items in file order. The count comes from std::size, so adding an item needs
// no second edit.
constexpr unisynFormat kFormats[] = {
    {"TX7", "Yamaha TX7", std::size(kItems0), kItems0},
    {"01B", "Korg 01/W", std::size(kItems1), kItems1},
    {"03B", "Korg 03R/W", std::size(kItems2), kItems2},
    {"05B", "Korg 05R/W", std::size(kItems3), kItems3},
    {"CMP", "Roland CM-32P", std::size(kItems4), kItems4},
    {"D10", "Roland D-110", std::size(kItems5), kItems5},
    {"D4B", "Alesis D4", std::size(kItems6), kItems6},
    {"D50", "Roland D-50", std::size(kItems7), kItems7},
    {"D70", "Roland D-70", std::size(kItems8), kItems8},
    {"DMB", "Yamaha DMP7", std::size(kItems9), kItems9},
    {"DPB", "Ensoniq DP/4", std::size(kItems10), kItems10},
    {"DP3", "Peavey DPM3", std::size(kItems11), kItems11},
    {"V3B", "Peavey DPM-V3", std::size(kItems12), kItems12},
    {"DRX", "Sequential Drumtraks", std::size(kItems13), kItems13},
    {"DVP", "Korg DVP-1", std::size(kItems14), kItems14},
    {"DW6", "Korg DW-6000", std::size(kItems15), kItems15},
    {"DW8", "Korg DW-8000", std::size(kItems16), kItems16},
    {"DXX", "Yamaha DX21", std::size(kItems17), kItems17},
    {"D72", "Yamaha DX7IID", std::size(kItems18), kItems18},
    {"EQV", "Ensoniq ESQ-1", std::size(kItems19), kItems19},
    {"PY8", "Korg EX-800", std::size(kItems20), kItems20},
    {"FB1", "Yamaha FB-01", std::size(kItems21), kItems21},
    {"GM7", "Roland GM-70", std::size(kItems22), kItems22},
    {"GP8", "Roland GP-8", std::size(kItems23), kItems23},
    {"GR5", "Roland GR-50", std::size(kItems24), kItems24},
    {"I3B", "Korg i3", std::size(kItems25), kItems25},
    {"JD8", "Roland JD-800", std::size(kItems26), kItems26},
    {"J90", "Roland JD-990", std::size(kItems27), kItems27},
    {"106", "Roland Juno-106", std::size(kItems28), kItems28},
    {"AJB", "Roland Juno-1", std::size(kItems29), kItems29},
    {"J80", "Roland JV-80", std::size(kItems30), kItems30},
    {"90B", "Roland JV-90", std::size(kItems31), kItems31},
    {"JKB", "Roland JV-1000", std::size(kItems32), kItems32},
    {"JVB", "Roland JV-1080", std::size(kItems33), kItems33},
    {"K1V", "Kawai K1", std::size(kItems34), kItems34},
    {"K3V", "Kawai K3", std::size(kItems35), kItems35},
    {"K4B", "Kawai K4", std::size(kItems36), kItems36},
    {"K5V", "Kawai K5", std::size(kItems37), kItems37},
    {"KM8", "KMX 8x8", std::size(kItems38), kItems38},
    {"KTB", "Ensoniq KT 76", std::size(kItems39), kItems39},
    {"KX8", "Yamaha KX-88", std::size(kItems40), kItems40},
    {"LXP", "Lexicon LXP-1", std::size(kItems41), kItems41},
    {"L15", "Lexicon LXP-15", std::size(kItems42), kItems42},
    {"L5B", "Lexicon LXP-5", std::size(kItems43), kItems43},
    {"M1", "Korg M1", std::size(kItems44), kItems44},
    {"M3", "Korg M3/R", std::size(kItems45), kItems45},
    {"MB7", "Akai MB76", std::size(kItems46), kItems46},
    {"KMC", "KMX MIDI Central", std::size(kItems47), kItems47},
    {"M3B", "Alesis Midiverb III", std::size(kItems48), kItems48},
    {"SJX", "Roland MKS-70", std::size(kItems49), kItems49},
    {"MK8", "Roland MKS-80", std::size(kItems50), kItems50},
    {"MRB", "E-MU Morpheus", std::size(kItems51), kItems51},
    {"R14", "Rane MPE-14", std::size(kItems52), kItems52},
    {"R28", "Rane MPE-28", std::size(kItems53), kItems53},
    {"R47", "Rane MPE-47", std::size(kItems54), kItems54},
    {"MPS", "E-MU MPS", std::size(kItems55), kItems55},
    {"MSB", "JL Cooper MSB+", std::size(kItems56), kItems56},
    {"M32", "Roland MT-32", std::size(kItems57), kItems57},
    {"MX6", "Oberheim Matrix-1000", std::size(kItems58), kItems58},
    {"M12", "Oberheim Matrix-12", std::size(kItems59), kItems59},
    {"MWV", "Waldorf Microwave", std::size(kItems60), kItems60},
    {"M8B", "Digital Music MX-8", std::size(kItems61), kItems61},
    {"P80", "Roland Pad-80", std::size(kItems62), kItems62},
    {"88B", "360 Systems Midi Patcher", std::size(kItems63), kItems63},
    {"PCM", "Lexicon PCM-70", std::size(kItems64), kItems64},
    {"P6B", "Korg Polysix", std::size(kItems65), kItems65},
    {"P5", "Sequential Prophet 5", std::size(kItems66), kItems66},
    {"PRO", "E-MU Proteus/1 XR", std::size(kItems67), kItems67},
    {"CUB", "E-MU Procussion", std::size(kItems68), kItems68},
    {"PMB", "Yamaha ProMix 01", std::size(kItems69), kItems69},
    {"600", "Sequential Prophet 600", std::size(kItems70), kItems70},
    {"PSB", "SansAmp PSA-1", std::size(kItems71), kItems71},
    {"QVB", "Alesis Quadraverb", std::size(kItems72), kItems72},
    {"RSD", "Roland R-8", std::size(kItems73), kItems73},
    {"R8M", "Roland R-8M", std::size(kItems74), kItems74},
    {"6TR", "Sequential Six-Trak", std::size(kItems75), kItems75},
    {"SPX", "Yamaha SPX90", std::size(kItems76), kItems76},
    {"SQ1", "Ensoniq SQ1", std::size(kItems77), kItems77},
    {"Y55", "Yamaha SY55", std::size(kItems78), kItems78},
    {"Y77", "Yamaha SY77", std::size(kItems79), kItems79},
    {"S85", "Yamaha SY85 (v2 ROMs)", std::size(kItems80), kItems80},
    {"T1", "Korg T1", std::size(kItems81), kItems81},
    {"TGC", "Yamaha TG100", std::size(kItems82), kItems82},
    {"TCB", "Yamaha TG500", std::size(kItems83), kItems83},
    {"802", "Yamaha TX802", std::size(kItems84), kItems84},
    {"TXZ", "Yamaha TX81Z", std::size(kItems85), kItems85},
    {"U10", "Roland U-110", std::size(kItems86), kItems86},
    {"U20", "Roland U-20", std::size(kItems87), kItems87},
    {"UPB", "E-MU Ultra Proteus", std::size(kItems88), kItems88},
    {"UPB", "E-MU Ultra Proteus", std::size(kItems89), kItems89},
    {"VFX", "Ensoniq VFX-SD", std::size(kItems90), kItems90},
    {"VKB", "E-MU Vintage Keys", std::size(kItems91), kItems91},
    {"VZV", "Casio VZ-1", std::size(kItems92), kItems92},
    {"WSB", "Korg Wavestation", std::size(kItems93), kItems93},
    {"X3B", "Korg X3", std::size(kItems94), kItems94},
    {"XPN", "Oberheim Xpander", std::size(kItems95), kItems95},
};

// Item ids from here up are this value plus a layout number, so 65538 selects layout 2.
constexpr int kSpecial = 65536;
// Bytes skipped for a negative id whose own size is 0.
constexpr DWORD kNegativeSkip = 16;
// Message sent to the MDI frame with -1 and the file path when the file starts with FORM.
constexpr UINT kOpenDocument = 33018;
constexpr BYTE kTwoBytesPerValue = 5;  // storage format: low seven bits first, then the rest

// Part of a special layout: `count` blocks of `size` file bytes (then `skip` file bytes) to
// offset base + k * step of the patch; in a layout of byte values `count` values to logical
// bytes 0 onwards of the patch position base.
struct Block {
    // A layout of byte values uses only count and base. Its size, skip and step stay 0 and are not
    // read.
    DWORD count;
    DWORD size;
    DWORD skip;
    // Counted from the first data byte after the component's header, not from the start of the
    // file body.
    DWORD base;
    DWORD step;
};

struct Layout {
    // The item id less kSpecial. It must be unique in kLayouts, since the search there does not
    // stop at the first match.
    int number;
    // The instrument id for which getDataList looks among the module's drivers.
    WORD id;
    // When false the layout fills a single patch, and patches is ignored.
    bool bank;
    bool values;        // each file byte one logical byte value
    DWORD patches;      // 0: the component's patch count
    DWORD patchStride;  // values only: 0 the component's stride
    // Blocks left out of a row are zero, so their count of 0 copies nothing and adds nothing to
    // the byte count. In layout 2 the four repeated blocks land at offsets 54, 180, 306 and 432 of
    // the patch.
    Block blocks[3];
};

// Layout 17 reads its later patches with the larger block of `wide`.
constexpr Layout kLayouts[] = {
    {0, 662, true, false, 0, 0, {{1, 118, 0, 9, 0}, {1, 184, 0, 138, 0}, {1, 184, 0, 267, 0}}},
    {1, 659, false, false, 0, 0, {{1, 58, 0, 9, 0}, {61, 106, 0, 78, 117}}},
    {2, 468, true, false, 0, 0, {{1, 34, 0, 9, 0}, {4, 115, 1, 54, 126}}},
    {3, 470, true, false, 0, 0, {{1, 31, 0, 9, 0}, {8, 34, 1, 51, 45}}},
    {4, 466, false, false, 0, 0, {{61, 51, 1, 9, 62}}},
    {5, 557, true, false, 0, 0, {{1, 34, 0, 9, 0}, {4, 117, 0, 54, 128}}},
    {8, 557, true, false, 0, 0, {{1, 34, 0, 9, 0}, {4, 117, 0, 54, 128}}},
    {6, 559, true, false, 0, 0, {{1, 31, 0, 9, 0}, {8, 37, 0, 51, 48}}},
    {9, 559, true, false, 0, 0, {{1, 31, 0, 9, 0}, {8, 37, 0, 51, 48}}},
    {7, 657, false, false, 0, 0, {{61, 52, 0, 9, 63}}},
    {10, 492, false, false, 0, 0, {{61, 52, 0, 9, 63}}},
    {11, 787, true, false, 0, 0, {{1, 72, 0, 9, 0}, {4, 129, 0, 92, 140}}},
    {12, 789, true, false, 0, 0, {{1, 64, 0, 9, 0}, {16, 19, 0, 84, 30}}},
    {13, 785, true, false, 0, 0, {{1, 12, 0, 9, 0}, {64, 58, 0, 32, 69}}},
    {15, 2054, true, true, 0, 0, {{64, 0, 0, 0, 0}, {64, 0, 0, 138, 0}, {57, 0, 0, 276, 0}}},
    {16, 253, false, false, 0, 0, {{1, 3232, 32, 32, 0}}},
    {17, 270, true, false, 64, 0, {{1, 798, 0, 32, 0}}},
    {19, 179, true, true, 64, 0, {{64, 0, 0, 0, 0}, {64, 0, 0, 138, 0}}},
    {20, 1233, true, true, 24, 138, {{64, 0, 0, 0, 0}}},
};
constexpr Block kLayout17Wide = {1, 1530, 0, 32, 0};
constexpr DWORD kLayout17Narrow = 48;  // patches 0 to 47 take the narrow block

// PatchBytes and the copy loop in advancedProcessing must both pick blocks through this function.
// Otherwise the size checked beforehand would differ from the bytes then read.
const Block& BlockOf(const Layout& layout, size_t b, DWORD patch)
{
    if (layout.number == 17 && patch >= kLayout17Narrow)
        return kLayout17Wide;
    return layout.blocks[b];
}

// The file bytes one patch of the layout takes.
uint64_t PatchBytes(const Layout& layout, DWORD patch)
{
    uint64_t total = 0;
    for (size_t b = 0; b < std::size(layout.blocks); ++b) {
        const Block& block = BlockOf(layout, b, patch);
        // The cast makes the product 64 bits wide. Layout 2 gives 34 + 4 * (115 + 1) = 498 file
        // bytes per patch, and layout 19, which holds values, gives 64 + 64 = 128.
        total += layout.values ? block.count : uint64_t(block.count) * (block.size + block.skip);
    }
    return total;
}

// Shared by all imports. While it is null a finished set is not opened and stays with its import
// object.
UnisynSetOpener g_opener = nullptr;

// The component's data bytes after its header, or false when it has none.
bool DataBytes(DataFile* file, BYTE*& bytes, int& size)
{
    const Synth* synth = GetSynth(file);
    // The header must be known to fit before it is subtracted, or the unsigned difference would
    // wrap to a huge size. The last test keeps the result within int, the type the byte setters
    // take.
    if (synth == nullptr || file->m_pBody == nullptr || synth->m_headerSize > file->m_bodyLen ||
        file->m_bodyLen - synth->m_headerSize > INT32_MAX)
        return false;
    bytes = file->m_pBody + synth->m_headerSize;
    size = static_cast<int>(file->m_bodyLen - synth->m_headerSize);
    return true;
}

// Every patch defined, and the file holds data.
void MarkDefined(DataFile* file, bool bank)
{
    // The bits are cleared because zero stands for defined here, as it does for m_notDefined
    // below. A single patch leaves the bank's bits alone.
    if (bank && file->m_pBdef != nullptr)
        std::memset(file->m_pBdef, 0, file->m_bdefLen);
    if (DFXtra* xtra = GetXtra(file))
        xtra->m_notDefined = 0;
}

// BankSetByte at logical bank offset `at`, which must fit BankRealOfs's argument.
void SetBankValue(const Synth* synth, BYTE* bytes, int size, uint64_t at, int j, int value)
{
    // An offset beyond 32 bits is dropped without an error, because the cast would otherwise wrap
    // it round to an earlier patch.
    if (at <= UINT32_MAX)
        BankSetByte(synth, bytes, size, BankRealOfs(synth, static_cast<unsigned>(at)), j, value);
}

}  // namespace

// The table is static, so the caller frees nothing, and count may be null when only the rows are
// wanted.
const unisynFormat* UnisynFormats(size_t* count)
{
    if (count != nullptr)
        *count = std::size(kFormats);
    return kFormats;
}

// Passing null turns opening off again.
void SetUnisynSetOpener(UnisynSetOpener opener) { g_opener = opener; }

// The window takes the set over; when it cannot be made it deletes the set with itself.
void OpenImportedSet(VTGrpDoc* set, CWnd* parent) { VTGrp(0, nullptr, parent, nullptr, nullptr, nullptr, nullptr, set); }

// A null file name becomes an empty path. The services pointer is borrowed from StudioDoc and may
// be null, so the steps that can run without it test it first.
unisynImport::unisynImport(TVTDrvLst* window, const char* file)
    : studioWnd(window), path(file != nullptr ? file : ""), basics(StudioDoc.m_services)
{
}

// Deletes a set that nobody took. TakeSet clears the pointer, so a set handed on is not deleted
// here.
unisynImport::~unisynImport() { delete setDoc; }

// Tells by the first four bytes whether the file begins with FORM. The path is converted in a
// local copy, so the member keeps the form the caller gave.
bool unisynImport::isVT()
{
    char head[4] = {};
    std::string posix = static_cast<const char*>(path);
    Win2PosixPath(posix.data(), false);
    std::ifstream in(posix, std::ios::binary);
    // A file that cannot be opened or has fewer than four bytes fails the read and gives false, so
    // it goes on to Execute, where Load reports an open failure.
    return in.read(head, sizeof head) && std::memcmp(head, "FORM", 4) == 0;
}

// Runs load, match and open in that order, and returns 0 or the code of the step that failed. Data
// that ends early is not an error: the components completed before that point are kept and the set
// still opens.
int unisynImport::Execute()
{
    if (!Load())
        return error;
    FindMatch();
    if (error != 0) {
        // A partly built set opens nowhere.
        delete setDoc;
        setDoc = nullptr;
        return error;
    }
    OpenSet();
    return error;
}

// Reads the eight header bytes first and sizes the buffer from them. It returns false only when
// the file cannot be opened; a file too short for a header still loads, and FindMatch then rejects
// it if the type matches no row.
bool unisynImport::Load()
{
    std::string posix = static_cast<const char*>(path);
    Win2PosixPath(posix.data(), false);
    // Opening at the end lets tellg give the file size. The position is set back to 0 before
    // reading.
    std::ifstream in(posix, std::ios::binary | std::ios::ate);
    if (!in) {
        if (basics != nullptr)
            basics->MonitorMsg("Internal Error! Failed to open Unisyn Bank file");
        error = kUnisynCannotOpen;
        return false;
    }
    // tellg gives -1 on failure, which would turn into an enormous size in the unsigned arithmetic
    // below.
    const std::streamoff size = std::max<std::streamoff>(in.tellg(), 0);
    in.seekg(0);
    // The type and L, then no more than L bytes and no more than the file holds.
    std::vector<BYTE> bytes(static_cast<size_t>(std::min<std::streamoff>(size, 8)));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (bytes.size() == 8) {
        // The length is stored high byte first, so the bytes 0, 0, 1, 2 mean 258.
        const uint64_t declared = uint64_t(bytes[4]) << 24 | uint64_t(bytes[5]) << 16 | uint64_t(bytes[6]) << 8 | bytes[7];
        // Taking the smaller of the two keeps a false length from causing a huge allocation. A
        // file of 108 bytes that declares 200 keeps 100 data bytes, and one that declares 60 keeps
        // 60 and ignores the rest.
        bytes.resize(8 + static_cast<size_t>(std::min<uint64_t>(declared, static_cast<uint64_t>(size - 8))));
        in.read(reinterpret_cast<char*>(bytes.data() + 8), static_cast<std::streamsize>(bytes.size() - 8));
        // If the read stopped short, the buffer is cut to what really arrived, so zero filling is
        // not taken for file data.
        bytes.resize(8 + static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    }
    LoadBytes(bytes.data(), bytes.size());
    return true;
}

// Splits a buffer into type, declared length and data. It applies the length limit itself, so it
// does not depend on Load having trimmed the buffer, and it takes buffers shorter than eight
// bytes.
void unisynImport::LoadBytes(const BYTE* bytes, size_t size)
{
    std::memset(type, 0, sizeof type);
    std::memcpy(type, bytes, std::min<size_t>(size, 4));
    length = 0;
    // Byte 4 is shifted by 24 and byte 7 by 0. Length bytes missing from a short buffer count as
    // zero.
    for (size_t i = 4; i < 8 && i < size; ++i)
        length |= DWORD(bytes[i]) << (8 * (7 - i));
    // L is the file's word: only the bytes that are there are kept.
    const size_t present = size > 8 ? std::min<size_t>(size - 8, length) : 0;
    // With eight bytes or fewer both ends of the range are the end of the buffer, so data becomes
    // empty. The length member keeps the declared number, which can exceed data.size(), so later
    // checks use data.size().
    data.assign(bytes + (size > 8 ? 8 : size), bytes + (size > 8 ? 8 : size) + present);
}

// Finds the table row for the type and then the module in the studio. Each failure shows a message
// box, sets error and returns before a set is created.
void unisynImport::FindMatch()
{
    const unisynFormat* row = nullptr;
    // The first matching row wins where a code appears twice. The comparison ends at the first
    // zero byte, so a file type of M1 followed by zeros matches the code M1, while M1 padded with
    // spaces does not.
    for (const unisynFormat& format : kFormats)
        if (std::strcmp(format.code, type) == 0) {
            row = &format;
            break;
        }
    char text[256];
    if (row == nullptr) {
        std::snprintf(text, sizeof text, "%s is an unknown Unisyn Bank type and can't be imported", type);
        MessageBox(studioWnd, text, "Unisyn Import", MB_OK);
        error = kUnisynUnknownType;
        return;
    }
    // The module has to be in the studio already, because its drivers supply the templates for the
    // new components.
    VTDrvList* instrument = StudioDoc.getDrvList(row->module, -1);
    if (instrument == nullptr) {
        std::snprintf(text, sizeof text, "The module %s must be in the studio to import this Unisyn File",
                      row->module);
        MessageBox(studioWnd, text, "Unisyn Import", MB_OK);
        error = kUnisynNoModule;
        return;
    }
    ProcessData(*row, instrument);
}

// Walks the row's items in order, with position as the one cursor into data. Each component item
// makes a new component in setDoc and fills it. A failed getDataList sets error, and Execute then
// throws the set away; data that runs out just ends the walk and leaves error at 0.
void unisynImport::ProcessData(const unisynFormat& row, VTDrvList* instrument)
{
    // A set from an earlier run that nobody took is released first.
    delete setDoc;
    // getDataList uses both basics and setDoc without testing them, so both must be settled here
    // before the first item.
    setDoc = basics != nullptr ? CreateVTGrpDoc(basics->GetMDIFrame()) : nullptr;
    if (setDoc == nullptr) {
        error = kUnisynNoSet;
        return;
    }
    size_t position = 0;
    for (WORD i = 0; i < row.count; ++i) {
        const unisynItem& item = row.items[i];
        if (item.id <= 0) {
            const DWORD skip = item.id < 0 && item.size == 0 ? kNegativeSkip : item.size;
            // position never passes data.size(), so the subtraction cannot wrap. Comparing with
            // what is left also avoids an overflow in position + skip.
            if (skip > data.size() - position)
                return;  // the data end inside the skipped run
            position += skip;
            continue;
        }
        if (item.id >= kSpecial) {
            // False means either an error from getDataList or too little data. In both cases the
            // cursor no longer fits the items that follow, so the walk ends.
            if (!advancedProcessing(instrument, item.id - kSpecial, position))
                return;
            continue;
        }
        VTDataList* entry = getDataList(instrument, item.id);
        if (entry == nullptr)
            return;
        DataFile* file = entry->m_pDataFile;
        const Synth* synth = GetSynth(file);
        const bool bank = synth->m_keepsDefinedBits != 0;
        const DWORD n = synth->m_paramCount;
        // The item's size limits the values read. With 600 parameters and a size of 535, 535
        // values are read and the remaining parameters keep what the new file came with. With a
        // parameter count of 0 the size alone decides.
        const DWORD values = item.size == 0 ? n : (n == 0 ? item.size : std::min(n, item.size));
        // File bytes beyond the component's parameters are passed over after each patch. With 500
        // parameters and a size of 535, 500 values are read and 35 bytes skipped.
        const DWORD skip = n > 0 && n < item.size ? item.size - n : 0;
        const uint64_t width = synth->m_storageFormat == kTwoBytesPerValue ? 2 : 1;
        const uint64_t patches = bank ? synth->m_patchCount : 1;
        // The whole component is measured in 64 bits before any byte is read, so the loops below
        // need no checks of their own.
        const uint64_t need = patches * (values * width + skip);
        BYTE* bytes = nullptr;
        int size = 0;
        // A component is filled completely or not at all. One that cannot be filled leaves the set
        // again, and those before it stay.
        if (need > data.size() - position || !DataBytes(file, bytes, size)) {
            DropLastComponent();
            return;
        }
        for (uint64_t patch = 0; patch < patches; ++patch) {
            for (DWORD j = 0; j < values; ++j) {
                int value = data[position++];
                // The first byte holds the low seven bits and the second counts in steps of 128,
                // so the bytes 5 and 3 give 5 + 128 * 3 = 389.
                if (width == 2)
                    value += 128 * data[position++];
                // A bank needs the logical offset of its patch, which is the patch number times
                // the stride plus the parameter offset. A single patch is addressed by parameter
                // number alone.
                if (bank)
                    SetBankValue(synth, bytes, size, patch * synth->m_patchStride + synth->m_paramOffset,
                                 static_cast<int>(j), value);
                else
                    SetByte(synth, bytes, size, static_cast<int>(j), value);
            }
            // The skip belongs to each patch, as it does in need. Doing it once after the loop
            // would shift every patch but the first.
            position += skip;
        }
        MarkDefined(file, bank);
    }
}

// Makes a new component from the first driver of the instrument whose synth has this id, and adds
// it to setDoc. It returns null with error set when no driver has the id or the file cannot be
// allocated.
VTDataList* unisynImport::getDataList(VTDrvList* instrument, int id)
{
    const DataFile* templ = nullptr;
    for (VTDrvList* driver = instrument->m_drivers; driver != nullptr && templ == nullptr; driver = driver->m_next)
        if (const Synth* synth = GetSynth(driver->m_pDataFile); synth != nullptr && synth->m_instrumentId == id)
            templ = driver->m_pDataFile;
    if (templ == nullptr) {
        error = kUnisynNoDataSet;
        return nullptr;
    }
    DataFile* file = AllocDataNew(basics->MainAutoDefinePatchesAndBanks(-1) != 0, templ);
    if (file == nullptr) {
        error = kUnisynNoMemory;
        return nullptr;
    }
    basics->AddDataFileComponents(file, 0, nullptr);
    StudioDoc.ApplyInstrumentName(instrument, file);
    StudioDoc.DrvUpdateDataFile(file);
    auto* entry = new VTDataList;
    entry->m_pDataFile = file;
    // The entry must end up last in dataLists, because DropLastComponent removes the last one when
    // the data turns out too short.
    setDoc->Add(entry);
    return entry;
}

// Fills one component by a fixed layout instead of by parameter count. It returns true when the
// walk may go on, with position moved past the bytes used, and false when it must stop.
bool unisynImport::advancedProcessing(VTDrvList* instrument, int item, size_t& position)
{
    const Layout* layout = nullptr;
    for (const Layout& l : kLayouts)
        if (l.number == item)
            layout = &l;
    if (layout == nullptr)
        return true;  // a layout number without a layout reads nothing
    VTDataList* entry = getDataList(instrument, layout->id);
    if (entry == nullptr)
        return false;
    DataFile* file = entry->m_pDataFile;
    const Synth* synth = GetSynth(file);
    // A layout may fix its own number of patches, as layout 20 does with 24. Otherwise the
    // component's count applies, and a layout that is not a bank has one patch.
    const DWORD patches = !layout->bank ? 1 : layout->patches != 0 ? layout->patches : synth->m_patchCount;
    uint64_t need = 0;
    // Summed patch by patch because the blocks can depend on the patch number.
    for (DWORD patch = 0; patch < patches; ++patch)
        need += PatchBytes(*layout, patch);
    BYTE* bytes = nullptr;
    int size = 0;
    if (need > data.size() - position || !DataBytes(file, bytes, size)) {
        DropLastComponent();
        return false;
    }
    // Only the branch for byte values uses this stride. In layout 20 it is 138, so patch 2 starts
    // 276 logical bytes after patch 0.
    const uint64_t stride = layout->patchStride != 0 ? layout->patchStride : synth->m_patchStride;
    for (DWORD patch = 0; patch < patches; ++patch) {
        for (size_t b = 0; b < std::size(layout->blocks); ++b) {
            const Block& block = BlockOf(*layout, b, patch);
            for (DWORD k = 0; k < block.count; ++k) {
                if (layout->values) {
                    const uint64_t at = stride * patch + synth->m_paramOffset + block.base;
                    // The block's base picks the patch position and k the logical byte within it,
                    // so each file byte sets one value.
                    SetBankValue(synth, bytes, size, at, static_cast<int>(k), data[position++]);
                    continue;
                }
                const uint64_t at = (layout->bank ? uint64_t(synth->m_patchStride) * patch : 0) + block.base +
                                    uint64_t(k) * block.step;
                // A layout larger than the component writes only what fits.
                if (at + block.size <= static_cast<uint64_t>(size))
                    std::memcpy(bytes + at, data.data() + position, block.size);
                // The cursor moves on even when the block did not fit and was not written, so the
                // next block still starts at its own file bytes.
                position += block.size + block.skip;
            }
        }
    }
    // Layout 16 is copied as one block but has its defined bits cleared like a bank.
    MarkDefined(file, layout->bank || layout->number == 16);
    return true;
}

// Takes back the component getDataList added last, for data that cannot fill it. It does nothing
// when there is no set or the set is empty.
void unisynImport::DropLastComponent()
{
    if (setDoc == nullptr || setDoc->dataLists.empty())
        return;
    VTDataList* entry = setDoc->dataLists.back();
    {
        // The lock covers only the change to the list. The entry is freed after the lock is
        // released, when the list no longer refers to it.
        std::unique_lock changing(setDoc->componentsLock);
        setDoc->dataLists.pop_back();
    }
    // Exactly one of the two branches may free the data file. Freeing it again after deleting the
    // child document would be a double free.
    if (entry->m_pChildDoc != nullptr)
        delete entry->m_pChildDoc;  // frees the component's data file
    else
        FreeDataFile(entry->m_pDataFile);
    delete entry;
    // Called last, once the removed entry is gone from dataLists.
    setDoc->GrpBuildDataList();
}

// Hands the finished set to the opener, which owns it from then on. Without an opener the set
// stays here until TakeSet or the destructor.
void unisynImport::OpenSet()
{
    if (g_opener == nullptr || setDoc == nullptr)
        return;
    g_opener(TakeSet(), basics != nullptr ? basics->GetMDIFrame() : nullptr);
}

// The caller becomes the owner and must delete the set. A second call gives null.
VTGrpDoc* unisynImport::TakeSet()
{
    VTGrpDoc* set = setDoc;
    setDoc = nullptr;
    return set;
}

// Entry point for one file. The import object lives only for this call, so a set that was not
// handed to an opener is deleted on return.
int UnisynImport(TVTDrvLst* studioWnd, const char* path)
{
    unisynImport import(studioWnd, path);
    // Files that begin with FORM go to the main frame by message and are not parsed here. The
    // result is then 0 whatever the frame does with the message, and also when there is no frame
    // to send it to.
    if (import.isVT()) {
        if (import.basics != nullptr)
            if (CWnd* frame = import.basics->GetMDIFrame())
                frame->SendMessage(kOpenDocument, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(path));
        return 0;
    }
    return import.Execute();
}
