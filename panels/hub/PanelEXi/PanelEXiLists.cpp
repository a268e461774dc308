// PanelEXi's text lists and number tables, which the EXi templates name by number.
#include "panels/hub/PanelEXi/PanelEXi.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using List = std::vector<std::string>;
using Table = std::vector<long>;

std::string Format(const char* format, double value)
{
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string Number(const char* format, int value)
{
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

List ControllerList()
{
    List list = {"Off", "Knob Mod. 5  (CC#17)", "Knob Mod. 6  (CC#19)", "Knob Mod. 7  (CC#20)",
                 "Knob Mod. 8  (CC#21)", "Master Volume", "Portamento Time  (CC#05)", "Volume  (CC#07)",
                 "Post IFX Pan  (CC#08)", "Pan  (CC#10)", "Expression  (CC#11)", "FX Control 1  (CC#12)",
                 "FX Control 2  (CC#13)", "LPF Cutoff  (CC#74)", "Resonance  (CC#71)", "Filter EG Int.  (CC#79)",
                 "F/A Attack  (CC#73)", "F/A Decay  (CC#75)", "F/A Sustain  (CC#70)", "F/A Release  (CC#72)",
                 "Pitch LFO1 Spd  (CC#76)", "Pitch LFO1 Dep  (CC#77)", "Pitch LFO1 Dly  (CC#78)",
                 "SW1 Mod.  (CC#80)", "SW2 Mod.  (CC#81)", "Foot Switch  (CC#82)", "MIDI CC#83  (CC#83)",
                 "MFX Send 1  (CC#93)", "MFX Send 2  (CC#91)"};
    for (int cc = 0; cc <= 95; ++cc)
        list.push_back(Number("MIDI CC#%02d", cc));
    for (int cc = 102; cc <= 119; ++cc)
        list.push_back(Number("MIDI CC#%d", cc));
    return list;
}

std::string Signed(int value, const char* digits)
{
    if (value == 0)
        return Number(digits, 0);
    return (value < 0 ? "-" : "+") + Number(digits, value < 0 ? -value : value);
}

List Frequencies(const char* unit)
{
    List list;
    for (int v = 100; v <= 500; v += 10)
        list.push_back(Number("%d", v) + unit);
    for (int v = 520; v <= 980; v += 20)
        list.push_back(Number("%d", v) + unit);
    for (int v = 100; v <= 200; v += 5)
        list.push_back(Format("%.2fk", v / 100.0) + unit);
    for (int v = 21; v <= 100; ++v)
        list.push_back(Format("%.2fk", v / 10.0) + unit);
    return list;
}

const std::map<int, List>& Lists()
{
    static const std::map<int, List> lists = [] {
        std::map<int, List> l;
        l[1] = {"Low", "High", "Last"};
        l[2] = {"Normal", "Use Legato Offset"};
        l[3] = {"L/R", "IFX1", "IFX2", "IFX3", "IFX4", "IFX5", "IFX6", "IFX7", "IFX8", "IFX9", "IFX10", "IFX11", "IFX12",
                "1", "2", "3", "4", "5", "6", "7", "8", "", "3/4", "5/6", "7/8", "Off"};
        l[4] = {"Off", "FX Ctrl1", "FX Ctrl2"};
        l[5] = l[6] = l[40] = {"Off", "1", "2", "3", "4", "1/2", "3/4"};
        l[7] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
        l[8] = {"Off", "SW 1 Mod. (CC#80)", "Portamento SW (CC#65)", "Octave Down", "Octave Up", "JS X Lock",
                "JS Y Lock", "JS+Y Lock", "JS-Y Lock", "Ribbon Lock", "JS X & Ribbon Lock", "JS Y & Ribbon Lock",
                "JS+Y & Ribbon Lock", "JS-Y & Ribbon Lock", "After Touch Lock", "Chord SW", "Soft (CC#67)"};
        l[9] = {"Toggle", "Momentary"};
        l[11] = {"Triangle", "Saw", "Square", "Sine", "Guitar", "Exponential Triangle", "Exponential Saw Down",
                 "Exponential Saw Up", "Step Triangle-4", "Step Triangle-6", "Step Saw-4", "Step Saw-6",
                 "Random1(S/H)", "Random2(S/H)", "Random3(S/H)", "Random4(Continuous)", "Random5(Continuous)",
                 "Random6(Continuous)"};
        const List sources = {"Note Number", "Velocity", "Exponential Velocity", "Poly After Touch", "After Touch",
                              "JS X", "JS+Y  (CC#01)", "JS-Y  (CC#02)", "JS+Y & AT/2", "JS-Y & AT/2",
                              "Foot Pedal  (CC#04)", "CC#16", "CC#18[+]", "CC#17", "CC#19", "Knob Mod.5 (CC#20)",
                              "Knob Mod.6 (CC#21)", "CC#17[+]", "CC#19[+]", "Knob Mod.5[+]", "Knob Mod.6[+]",
                              "Damper  (CC#64)", "Porta. SW  (CC#65)", "Sotenuto  (CC#66)", "Soft  (CC#67)",
                              "SW1 Mod.  (CC#80)", "SW2 Mod.  (CC#81)", "Foot Switch  (CC#82)",
                              "Controller  (CC#83)", "X-Y +X Mod.  (CC#85)", "X-Y -X Mod.  (CC#86)",
                              "X-Y +Y Mod.  (CC#87)", "X-Y -Y Mod.  (CC#88)", "Tempo"};
        l[13] = {"Off", "Common Step SEQ", "Common LFO"};
        l[13].insert(l[13].end(), sources.begin(), sources.end());
        l[13].insert(l[13].end(), {"Gate1", "Gate1+Damper", "Gate2", "Gate2+Damper"});
        l[14] = {"Loop", "One Shot"};
        l[16] = {"Off", "AL-1 Analog Synthesizer", "CX-3 Tonewheel Organ", "STR-1 Plucked String", "MS-20EX",
                 "PolysixEX", "MOD-7 Waveshaping VPM Synthesizer", "SGX-2 Premium Piano", "EP-1 MDS Electric Piano"};
        l[17] = {"0%", "25%", "50%", "75%", "100%"};
        l[18] = {"A + B", "Amt A X B", "Offset", "Smoothing", "Shape", "Quantize", "Gate"};
        l[19] = {"Symmetric", "Asymmetric"};
        l[20] = l[40000] = {"32nd", "Triplet 16th", "16th", "Triplet 8th", "8th", "Triplet Quarter", "Quarter",
                            "Triplet Half", "Half", "Whole"};
        l[21] = {"Step Sequencer", "Common LFO", "Common Kbd Track", "Program Basic", "Controllers", "EQ",
                 "AMS OSC 1 Mixer 1 / 2", "AMS OSC 2 Mixer 1 / 2", "Tone Adjust", "Main", "Banks",
                 "Constrol Surface", "IFX Routing", "Exi Audio Input"};
        l[23] = {"Equal Temperament", "Pure Major", "Pure Minor", "Arabic", "Pythagoras", "Werkmeister",
                 "Kirnberger", "Slendro", "Pelog", "Stretch", "User All Notes Scale"};
        for (int i = 0; i <= 15; ++i)
            l[23].push_back(Number("User Octave Scale %02d", i));
        l[24] = {"Off", "AL-1", "CX-3", "STR-1", "MS-20EX", "PolysixEX", "MOD-7", "SGX-2", "EP-1"};
        l[32] = {"Off", "AMS Mixer 1", "AMS Mixer 2", "Wave Seq AMS Out1", "Wave Seq AMS Out2", "Pitch EG",
                 "Filter EG", "Amp EG", "LFO 1", "LFO 2", "Common LFO", "Filter Key Track", "Amp Key Track",
                 "Common Key Track 1", "Common Key Track 2"};
        l[32].insert(l[32].end(), sources.begin(), sources.end());
        l[37] = {"Off", "Basic", "Advanced"};
        l[38] = {"L/R", "IFX1", "IFX2", "IFX3", "IFX4", "IFX5", "IFX6", "IFX7", "IFX8", "IFX9", "IFX10", "IFX11", "IFX12",
                 "1", "2", "3", "4", "5", "6", "7", "8", "1/2", "3/4", "5/6", "7/8", "Off"};
        l[39] = {"Off", "FX Ctrl 1", "FX Ctrl 2"};
        const int users[18] = {591, 606, 608, 612, 614, 616, 618, 620, 622, 624, 626, 628, 630, 632, 634, 636, 638, 640};
        for (int i = 0; i < 18; ++i)
            l[42].push_back("^" + std::to_string(users[i]) + ":9884\\d:User " + std::to_string(i));
        const int subs[8] = {637, 641, 643, 645, 647, 649, 651, 653};
        for (int i = 0; i < 8; ++i)
            l[43].push_back("^" + std::to_string(subs[i]) + ":9884\\d:User Sub " + std::to_string(i));
        l[44] = {"Patch.Common.klt", "Effect.klt", "Karma.Common.klt", "Karma.Parts.klt"};
        l[45] = {"", "Patch.AL-1.klt", "Patch.CX-3.klt", "Patch.STR-1.klt", "Patch.MS-20.klt", "Patch.Poly6.klt",
                 "Patch.MOD-7.klt", "Patch.SGX-1.klt", "Patch.EP-1.klt"};
        l[46] = {"Off", "Audio Input 1/2", "USB 1/2", "L/R Output", "Indiv Output 1/2", "Indiv Output 3/4",
                 "REC 1/2", "REC 3/4", "FX Control 1", "FX Control 2"};
        for (int i = 1; i <= 12; ++i)
            l[46].push_back("IFX " + std::to_string(i));
        l[46].insert(l[46].end(), {"MFX 1", "MFX 2", "TFX 1", "TFX 2"});
        l[47] = {"Stereo/L+R", "Left"};
        l[49] = {"L/R", "IFX1", "IFX2", "IFX3", "IFX4", "IFX5", "IFX6", "IFX7", "IFX8", "IFX9", "IFX10", "IFX11",
                 "IFX12", "1", "2", "3", "4", "1/2", "3/4", "Off"};
        l[50] = l[8];
        l[50][1] = "SW 2 Mod. (CC#81)";
        l[51] = l[16];
        l[51][7] = "SGX-1 Premium Piano";
        for (int i = 0; i < 20; ++i)
            l[58].push_back(std::string(1, static_cast<char>('A' + i)));
        for (int i = 0; i < 20; ++i)
            l[58].push_back(std::string(1, static_cast<char>('a' + i)));
        l[58].insert(l[58].end(), {"GM", ""});
        // Lists built by a rule.
        l[10] = ControllerList();
        for (int v = -180; v <= 180; v += 5)
            l[12].push_back(Signed(v, "%d"));
        l[12].push_back("Random");
        for (int v = -100; v <= 100; ++v)
            l[15].push_back(v == 0 ? "000" : Signed(v, "%03d"));
        l[15].insert(l[15].end(), {"Random", "AMS Input", "AMS Input S/H"});
        for (int v = 0; v <= 50; v += 2)
            l[22].push_back(Number("%04d [ms]", v));
        for (int v = 60; v <= 200; v += 10)
            l[22].push_back(Number("%04d [ms]", v));
        for (int v = 250; v <= 1000; v += 50)
            l[22].push_back(Number("%04d [ms]", v));
        for (int v = 1100; v <= 5000; v += 100)
            l[22].push_back(Number("%04d [ms]", v));
        l[22].push_back("KeyOff");
        l[41].push_back("Random");
        for (int v = 1; v <= 63; ++v)
            l[41].push_back(Number("L%03d", v));
        l[41].push_back("C064");
        for (int v = 65; v <= 127; ++v)
            l[41].push_back(Number("R%03d", v));
        l[175] = Frequencies("");
        l[30000] = Frequencies(" [Hz]");
        return l;
    }();
    return lists;
}

Table Run(long first, long last)
{
    Table table;
    for (long v = first; v <= last; ++v)
        table.push_back(v);
    return table;
}

const std::map<int, Table>& Tables()
{
    static const std::map<int, Table> tables = [] {
        std::map<int, Table> t;
        t[7] = {109, 110, 112, 113, 115, 116};
        t[8] = {118, 119, 106, 131, 130, 107, 108, 132, 109, 110, 111, 112, 113,
                114, 115, 116, 129, 128, 127, 126, 125, 124, 123, 122, 121, 120};
        t[9] = Run(106, 117);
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
        t[50] = {1, 37, 38, 39, 40};
        t[51] = {37, 38, 39, 40};
        t[53] = {9, 10};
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
        t[52] = {2};
        t[58] = t[59] = {1};
        return t;
    }();
    return tables;
}

}  // namespace

int PanelEXi::GetTextResourceSize(int list)
{
    const auto& lists = Lists();
    const auto it = lists.find(list);
    return it == lists.end() ? 0 : static_cast<int>(it->second.size());
}

int PanelEXi::GetTextResource(int list, int index, char* out)
{
    const auto& lists = Lists();
    const auto it = lists.find(list);
    if (it == lists.end())
        return 0;
    // An index outside the list answers nothing and leaves the caller's buffer.
    if (!out || index < 0 || static_cast<size_t>(index) >= it->second.size())
        return 0;
    const std::string& text = it->second[static_cast<size_t>(index)];
    std::memcpy(out, text.c_str(), text.size() + 1);
    return 1;
}

int PanelEXi::GetTableResourceSize(int table)
{
    const auto& tables = Tables();
    const auto it = tables.find(table);
    return it == tables.end() ? 0 : static_cast<int>(it->second.size());
}

long PanelEXi::GetTableResource(int table, int index)
{
    // Tables 52, 58 and 59 hold one value for every index.
    if (table == 52)
        return 2;
    if (table == 58 || table == 59)
        return 1;
    const auto& tables = Tables();
    const auto it = tables.find(table);
    if (it == tables.end() || index < 0 || static_cast<size_t>(index) >= it->second.size())
        return 0;
    return it->second[static_cast<size_t>(index)];
}
