// The device's driver ids, the global editor's bank switches and the fixed control lists.
#include "panels/hub/PanelGlobal/PanelGlobal.h"

namespace nautilus {

// These lists end in -1, which is no valid id, so a reader can walk them without knowing their
// length. An id added after the -1 would not be reached.
const int16_t PanelGlobalIDs[] = {9884, 9885, 9887, 9902, 9934, 9952, 9936, -1};
const int16_t NautilusEditorIDs[] = {9885, 9887, 9902, 9934, 9952, 9936, -1};
const int16_t CombiBankIDs[] = {9888, 9889, 9890, 9891, 9892, 9893, 9894, 9895,
                                9896, 9897, 9898, 9899, 9900, 9901, -1};
// The position in this list is the bank number less one, so the order matters. The ids run in two
// blocks of 20: bank 20 is 9922, and bank 21 jumps to 10435.
const int16_t NautilusProgramBankIDs[] = {
    9903,  9904,  9905,  9906,  9907,  9908,  9909,  9910,  9911,  9912,  9913,  9914,  9915,  9916,
    9917,  9918,  9919,  9920,  9921,  9922,  10435, 10436, 10437, 10438, 10439, 10440, 10441, 10442,
    10443, 10444, 10445, 10446, 10447, 10448, 10449, 10450, 10451, 10452, 10453, 10454, -1};
const int16_t NautilusDrumBankIDs[] = {9937, 9938, 9939, 9940, 9941, 9942, 9943, 9944,
                                       9945, 9946, 9947, 9948, 9949, 9950, 9951, -1};
const int16_t NautilusWaveSeqBankIDs[] = {9953, 9954, 9955, 9956,  9957,  9958,  9959,
                                          9960, 9961, 9962, 9963,  9964,  9965,  9966,
                                          9967, 10455, 10456, 10457, 10458, 10459, -1};
const int16_t OtherBankIDs[] = {9886, 9935, 9968, 10003, 10001, -1};
const int16_t ArpBankIDs[] = {10001, 10002, 10003, -1};

namespace {

const int16_t SeqBankIDs[] = {9935, -1};
const int16_t DrumTrackBankIDs[] = {9968, -1};

// Each switch list runs parallel to the bank list of its kind, entry for entry. Here switch 45 is
// the eighth entry and belongs to the eighth combi bank, 9895; 44 is left out, so the bank cannot
// be worked out by subtraction. Adding a bank means adding its switch at the same position.
const int16_t CombiBankSwIDs[] = {37, 38, 39, 40, 41, 42, 43, 45, 46, 47, 48, 49, 50, 51, -1};
const int16_t ProgramBankSwIDs[] = {85,  86,  87,  91,  92,  93,  71,  72,  73,  74,  75,
                                    76,  77,  432, 434, 438, 442, 446, 450, 469, 736, 737,
                                    738, 739, 740, 741, 742, 743, 744, 745, 716, 717, 718,
                                    719, 720, 721, 722, 723, 724, 725, -1};
const int16_t DrumBankSwIDs[] = {110, 102, 103, 104, 105, 106, 107, 108,
                                 517, 518, 519, 520, 521, 522, 523, -1};
const int16_t WaveSeqSwIDs[] = {147, 134, 135, 136, 137, 138, 139, 140, 539, 541,
                                543, 545, 547, 549, 551, 403, 405, 406, 407, 408, -1};
const int16_t OtherSwIDs[] = {25, 32, 187, 286, 272, -1};
const int16_t GlobalSwIDs[] = {199, 319, 325, 326, 342, 382, 384, -1};

}  // namespace

// By kind: 0 combi, 1 program, 2 drum kit, 4 wave sequence, 5 other, 8 global.
const int16_t* const SwPtrs[10] = {CombiBankSwIDs, ProgramBankSwIDs, DrumBankSwIDs, nullptr,
                                   WaveSeqSwIDs,   OtherSwIDs,       nullptr,       nullptr,
                                   GlobalSwIDs,    nullptr};

const int TransferButtons[] = {194, 193, 122, 121, 126, 125, 118, 117,
                               145, 144, 185, 184, 114, 113, 12,  -1};

// This list, ccCtlList and assignmentStr are read by the same index: entry 8 is channel control
// 827, CC control 828 and "RT Knob 1". The CC id is not simply the channel id plus one, as entry
// 37 pairs 1142 with 1144.
const int channelCtlList[kAssignmentCount] = {
    778, 652, 644, 639, 617, 613, 596, 586, 827,  824,  821,  818,  815,  812,  809,  806,  895,  892,  848, 845,
    842, 839, 836, 833, 1039, 1036, 916, 913, 910, 907, 904, 901, 1161, 1158, 1155, 1152, 1149, 1142, 1130};
const int ccCtlList[kAssignmentCount] = {
    646, 772, 776, 782, 790, 803, 804, 805, 828,  825,  822,  819,  816,  813,  810,  807,  896,  893,  849, 846,
    843, 840, 837, 834, 1040, 1037, 917, 914, 911, 908, 905, 902, 1162, 1159, 1156, 1153, 1150, 1144, 1131};
// The array size is fixed by kAssignmentCount, so too few strings would still compile and leave
// null pointers at the end.
const char* const assignmentStr[kAssignmentCount] = {
    "Program Up",         "Program Down",       "Song Start/Stop",    "Song Punch In",
    "Tap Tempo",          "Octave Up",          "Octave Down",        "Ribbon Lock",
    "RT Knob 1",          "RT Knob 2",          "RT Knob 3",          "RT Knob 4",
    "RT Knob 5",          "RT Knob 6",          "RT Knob 7",          "RT Knob 8",
    "Pad1",               "Pad2",               "Pad3",               "Pad4",
    "Pad5",               "Pad6",               "Pad7",               "Pad8",
    "JS X Lock",          "JS Y Lock",          "JS+Y Lock",          "JS-Y Lock",
    "JS X & Ribbon Lock", "JS Y & Ribbon Lock", "JS+Y & Ribbon Lock", "JS-Y & Ribbon Lock",
    "SW1",                "SW2",                "Value Inc",          "Value Dec",
    "Chord SW",           "D.Track Enable",     "Aftertouch Lock"};

// Bank numbers start at 1. A number outside 1 to kProgramBankCount gives 0, which is no driver id
// in the table.
int ProgramBankId(int bank)
{
    return bank >= 1 && bank <= kProgramBankCount ? NautilusProgramBankIDs[bank - 1] : 0;
}

// The inverse of ProgramBankId. It searches because the ids have a gap: 10435 is found at index 20
// and returns 21. An id that is no program bank returns 0.
int ProgramBankNumber(int id)
{
    for (int i = 0; i < kProgramBankCount; ++i)
        if (NautilusProgramBankIDs[i] == id)
            return i + 1;
    return 0;
}

}  // namespace nautilus

using namespace nautilus;

extern "C" {
// This table numbers the kinds differently from the one below: combis are 1 here and 0 there,
// while wave sequences are 4 in both. An index for one must not be used on the other, and entries
// 0 and 6 are null.
const int16_t* const NautilusBankIDs[10] = {
    nullptr,    CombiBankIDs,        NautilusProgramBankIDs, SeqBankIDs,   NautilusWaveSeqBankIDs,
    NautilusDrumBankIDs, nullptr, DrumTrackBankIDs, OtherBankIDs, ArpBankIDs};
// Indexed by the same kind as SwPtrs, so entry n of a kind's switches goes with entry n of its
// ids. Kinds 3, 6, 7 and 9 are null in both tables.
const int16_t* const NautilusBankIDPtrs[10] = {
    CombiBankIDs, NautilusProgramBankIDs, NautilusDrumBankIDs, nullptr, NautilusWaveSeqBankIDs,
    OtherBankIDs, nullptr, nullptr, PanelGlobalIDs, nullptr};
}
