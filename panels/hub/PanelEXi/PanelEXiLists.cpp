// PanelEXi's text lists and number tables, which the EXi templates name by number.
#include "panels/hub/PanelEXi/PanelEXi.h"

#include "panels/hub/ProgramLists/ProgramLists.h"

#include <map>
#include <string>
#include <vector>

namespace {

using namespace Nautilus::ProgramLists;

// Holds the texts and numbers that the templates ask for by list or table number and index. Two
// maps, one of text lists and one of number tables, are each built once by a lambda on first use
// and stay constant afterwards. The four PanelEXi methods at the end answer size and entry queries
// from them. Position inside a list or table is its meaning, so inserting or reordering entries
// changes what an existing index returns.
const std::map<int, List>& Lists()
{
    static const std::map<int, List> lists = [] {
        std::map<int, List> l;
        l[1] = {"Low", "High", "Last"};
        l[2] = {"Normal", "Use Legato Offset"};
        l[3] = BusesEight(false);
        l[4] = {"Off", "FX Ctrl1", "FX Ctrl2"};
        // Lists 5, 6 and 40 are separate copies with equal contents; a later change to one does
        // not reach the others.
        l[5] = l[6] = l[40] = Outputs();
        l[7] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
        l[8] = SwitchFunctions("SW 1 Mod. (CC#80)", "Soft (CC#67)");
        l[9] = {"Toggle", "Momentary"};
        l[11] = LfoWaveforms();
        // Built once because lists 13 and 32 both include it.
        const List sources = PerformanceSources();
        l[13] = Join(Join({"Off", "Common Step SEQ", "Common LFO"}, sources), GateSources());
        l[14] = {"Loop", "One Shot"};
        // The order follows the Engine enum, so the engine type is the index: 0 is "Off", kMOD7
        // (6) is the MOD-7 and kEP1 (8) the EP-1. Lists 24, 45 and 51 keep the same order and must
        // grow together with the enum.
        l[16] = {"Off", "AL-1 Analog Synthesizer", "CX-3 Tonewheel Organ", "STR-1 Plucked String", "MS-20EX",
                 "PolysixEX", "MOD-7 Waveshaping VPM Synthesizer", "SGX-2 Premium Piano", "EP-1 MDS Electric Piano"};
        l[17] = {"0%", "25%", "50%", "75%", "100%"};
        l[18] = {"A + B", "Amt A X B", "Offset", "Smoothing", "Shape", "Quantize", "Gate"};
        l[19] = {"Symmetric", "Asymmetric"};
        // Ten durations from short to long. Up to index 8 an entry is twice as long as the one two
        // places before it, as with 4 (8th) and 6 (Quarter); Whole at 9 is twice Half at 8.
        l[20] = l[40000] = {"32nd", "Triplet 16th", "16th", "Triplet 8th", "8th", "Triplet Quarter", "Quarter",
                            "Triplet Half", "Half", "Whole"};
        l[21] = {"Step Sequencer", "Common LFO", "Common Kbd Track", "Program Basic", "Controllers", "EQ",
                 "AMS OSC 1 Mixer 1 / 2", "AMS OSC 2 Mixer 1 / 2", "Tone Adjust", "Main", "Banks",
                 "Constrol Surface", "IFX Routing", "Exi Audio Input"};
        l[23] = Temperaments();
        l[24] = {"Off", "AL-1", "CX-3", "STR-1", "MS-20EX", "PolysixEX", "MOD-7", "SGX-2", "EP-1"};
        l[32] = Join(VoiceSources(), sources);
        l[37] = {"Off", "Basic", "Advanced"};
        l[38] = BusesEight(true);
        l[39] = {"Off", "FX Ctrl 1", "FX Ctrl 2"};
        l[42] = UserScales();
        l[43] = UserSubScales();
        // LoadEXiEditors names this list and passes the engine type as the index of the
        // sub-template to import. Index 0 is a placeholder that keeps the numbers aligned, as type
        // 0 is not imported.
        l[44] = Templates();
        l[45] = {"", "Patch.AL-1.klt", "Patch.CX-3.klt", "Patch.STR-1.klt", "Patch.MS-20.klt", "Patch.Poly6.klt",
                 "Patch.MOD-7.klt", "Patch.SGX-1.klt", "Patch.EP-1.klt"};
        l[46] = {"Off", "Audio Input 1/2", "USB 1/2", "L/R Output", "Indiv Output 1/2", "Indiv Output 3/4",
                 "REC 1/2", "REC 3/4", "FX Control 1", "FX Control 2"};
        // The ten entries above take indexes 0 to 9, so IFX 1 to IFX 12 land on 10 to 21 and MFX 1
        // to TFX 2 on 22 to 25.
        for (int i = 1; i <= 12; ++i)
            l[46].push_back("IFX " + std::to_string(i));
        l[46].insert(l[46].end(), {"MFX 1", "MFX 2", "TFX 1", "TFX 2"});
        l[47] = {"Stereo/L+R", "Left"};
        l[49] = BusesFour();
        l[50] = SwitchFunctions("SW 2 Mod. (CC#81)", "Soft (CC#67)");
        // Copied after list 16 is filled; only entry 7 of the copy is then changed, and list 16
        // keeps its own text.
        l[51] = l[16];
        l[51][7] = "SGX-1 Premium Piano";
        l[58] = BankLetters();
        // Lists built by a rule.
        l[10] = Controllers();
        l[12] = Phases();
        // Value v sits at index v + 100: -100 at 0, "000" at 100 and 100 at 200. The three texts
        // appended below follow at 201 to 203.
        for (int v = -100; v <= 100; ++v)
            l[15].push_back(v == 0 ? "000" : Signed(v, "%03d"));
        l[15].insert(l[15].end(), {"Random", "AMS Input", "AMS Input S/H"});
        l[22] = Times("%04d [ms]");
        l[41] = Pans();
        l[175] = Frequencies("");
        l[30000] = Frequencies(" [Hz]");
        return l;
    }();
    return lists;
}

const std::map<int, Table>& Tables()
{
    static const std::map<int, Table> tables = [] {
        std::map<int, Table> t;
        t[7] = {109, 110, 112, 113, 115, 116};
        t[8] = {118, 119, 106, 131, 130, 107, 108, 132, 109, 110, 111, 112, 113,
                114, 115, 116, 129, 128, 127, 126, 125, 124, 123, 122, 121, 120};
        t[9] = Run(106, 117);
        // Eight groups of five: group g holds 27 + 4g to 30 + 4g, then 245 + g. Group 3, for
        // example, is 39 to 42 followed by 248.
        t[10] = {27, 28, 29, 30, 245, 31, 32, 33, 34, 246, 35, 36, 37, 38, 247, 39, 40, 41, 42, 248,
                 43, 44, 45, 46, 249, 47, 48, 49, 50, 250, 51, 52, 53, 54, 251, 55, 56, 57, 58, 252};
        t[11] = t[240] = {109, 110, 112, 113, 115, 116, 263, 264, 265};
        t[13] = {26, 324};
        t[20] = {137, 138, 139};
        t[21] = {140, 141, 142};
        t[22] = {133, 134, 135, 136};
        t[23] = t[26] = {108, 109, 110, 112, 113, 115, 116, 128, 127, 124};
        t[24] = Run(144, 244);
        t[25] = Run(254, 262);
        t[27] = {406, 274, 275, 276, 277, 278, 279};
        t[28] = Run(280, 289);
        t[29] = {280, 290};
        t[30] = {298, 299};
        t[31] = {294, 295};
        t[32] = {296, 297};
        t[33] = {292, 293};
        t[34] = {280, 291};
        t[35] = {300, 301};
        t[36] = {302, 303};
        t[37] = {407, 325, 326, 327, 328, 329, 330};
        // Tables 50 and 51 share the numbers 37 to 40, but the leading 1 shifts them: 38 is at
        // index 2 here and at index 1 in table 51.
        t[50] = {1, 37, 38, 39, 40};
        t[51] = {37, 38, 39, 40};
        t[53] = {9, 10};
        // Four runs joined into 24 entries: 304 to 311, 380 to 383, 390 to 393 and 414 to 421.
        t[54] = {304, 305, 306, 307, 308, 309, 310, 311, 380, 381, 382, 383,
                 390, 391, 392, 393, 414, 415, 416, 417, 418, 419, 420, 421};
        t[55] = Run(314, 321);
        t[60] = {388, 385};
        t[61] = {389, 386};
        t[62] = {394, 395};
        t[63] = {398, 399, 400, 401};
        t[64] = {396, 397};
        t[65] = {402, 403, 404, 405};
        t[128] = Run(67, 87);
        t[129] = Run(185, 244);
        t[130] = {322, 323};
        t[131] = {408, 409};
        t[132] = {410, 411};
        t[133] = {412, 413};
        // These one-entry tables serve the size query; GetTableResource answers for them before it
        // looks at the map.
        t[52] = {2};
        t[58] = t[59] = {1};
        return t;
    }();
    return tables;
}

}  // namespace

int PanelEXi::GetTextResourceSize(int list) { return SizeOf(Lists(), list); }

int PanelEXi::GetTextResource(int list, int index, char* out) { return TextOf(Lists(), list, index, out); }

int PanelEXi::GetTableResourceSize(int table) { return SizeOf(Tables(), table); }

// Tables with a constant value are answered first, so an index beyond their single stored entry
// still gets that value. Other numbers go through the map.
long PanelEXi::GetTableResource(int table, int index)
{
    // Tables 52, 58 and 59 hold one value for every index.
    if (table == 52)
        return 2;
    if (table == 58 || table == 59)
        return 1;
    return ValueOf(Tables(), table, index);
}
