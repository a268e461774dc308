// Value-name lists that both program editors' templates name: each editor numbers them its own
// way, so this header only builds them and PanelEXiLists.cpp and PanelHD1Lists.cpp place them.
#pragma once

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace Nautilus::ProgramLists {

using List = std::vector<std::string>;
using Table = std::vector<long>;

inline std::string Number(const char* format, int value)
{
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

inline std::string Decimal(const char* format, double value)
{
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// "+5", "-5", and a bare zero.
inline std::string Signed(int value, const char* digits)
{
    if (value == 0)
        return Number(digits, 0);
    return (value < 0 ? "-" : "+") + Number(digits, value < 0 ? -value : value);
}

inline Table Run(long first, long last)
{
    Table table;
    for (long v = first; v <= last; ++v)
        table.push_back(v);
    return table;
}

// The assignable controllers of a knob or pedal.
inline List Controllers()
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

// 100 Hz to 10 kHz in the steps the filters and EQ offer.
inline List Frequencies(const char* unit)
{
    List list;
    for (int v = 100; v <= 500; v += 10)
        list.push_back(Number("%d", v) + unit);
    for (int v = 520; v <= 980; v += 20)
        list.push_back(Number("%d", v) + unit);
    for (int v = 100; v <= 200; v += 5)
        list.push_back(Decimal("%.2fk", v / 100.0) + unit);
    for (int v = 21; v <= 100; ++v)
        list.push_back(Decimal("%.2fk", v / 10.0) + unit);
    return list;
}

// 0 to 5000 ms, then "KeyOff"; `format` spells one time.
inline List Times(const char* format)
{
    List list;
    for (int v = 0; v <= 50; v += 2)
        list.push_back(Number(format, v));
    for (int v = 60; v <= 200; v += 10)
        list.push_back(Number(format, v));
    for (int v = 250; v <= 1000; v += 50)
        list.push_back(Number(format, v));
    for (int v = 1100; v <= 5000; v += 100)
        list.push_back(Number(format, v));
    list.push_back("KeyOff");
    return list;
}

// -180 to +180 degrees in steps of 5, then "Random".
inline List Phases()
{
    List list;
    for (int v = -180; v <= 180; v += 5)
        list.push_back(Signed(v, "%d"));
    list.push_back("Random");
    return list;
}

// Pan positions: "Random", L001 to L063, C064, R065 to R127.
inline List Pans()
{
    List list = {"Random"};
    for (int v = 1; v <= 63; ++v)
        list.push_back(Number("L%03d", v));
    list.push_back("C064");
    for (int v = 65; v <= 127; ++v)
        list.push_back(Number("R%03d", v));
    return list;
}

// The global editor's user scales and sub-scales, each a link to its control there.
inline List UserLinks(const int* controls, int count, const char* label)
{
    List list;
    for (int i = 0; i < count; ++i)
        list.push_back("^" + std::to_string(controls[i]) + ":9884\\d:" + label + std::to_string(i));
    return list;
}

inline List UserScales()
{
    static const int users[18] = {591, 606, 608, 612, 614, 616, 618, 620, 622,
                                  624, 626, 628, 630, 632, 634, 636, 638, 640};
    return UserLinks(users, 18, "User ");
}

inline List UserSubScales()
{
    static const int subs[8] = {637, 641, 643, 645, 647, 649, 651, 653};
    return UserLinks(subs, 8, "User Sub ");
}

// The program banks' letters A to T, a to t, then "GM" and an empty entry.
inline List BankLetters()
{
    List list;
    for (int i = 0; i < 20; ++i)
        list.push_back(std::string(1, static_cast<char>('A' + i)));
    for (int i = 0; i < 20; ++i)
        list.push_back(std::string(1, static_cast<char>('a' + i)));
    list.insert(list.end(), {"GM", ""});
    return list;
}

inline List Temperaments()
{
    List list = {"Equal Temperament", "Pure Major", "Pure Minor", "Arabic", "Pythagoras", "Werkmeister",
                 "Kirnberger", "Slendro", "Pelog", "Stretch", "User All Notes Scale"};
    for (int i = 0; i <= 15; ++i)
        list.push_back(Number("User Octave Scale %02d", i));
    return list;
}

inline List LfoWaveforms()
{
    return {"Triangle", "Saw", "Square", "Sine", "Guitar", "Exponential Triangle", "Exponential Saw Down",
            "Exponential Saw Up", "Step Triangle-4", "Step Triangle-6", "Step Saw-4", "Step Saw-6",
            "Random1(S/H)", "Random2(S/H)", "Random3(S/H)", "Random4(Continuous)", "Random5(Continuous)",
            "Random6(Continuous)"};
}

// The functions of a panel switch; `sw` names the switch, `soft` the soft pedal's entry.
inline List SwitchFunctions(const char* sw, const char* soft)
{
    return {"Off", sw, "Portamento SW (CC#65)", "Octave Down", "Octave Up", "JS X Lock", "JS Y Lock",
            "JS+Y Lock", "JS-Y Lock", "Ribbon Lock", "JS X & Ribbon Lock", "JS Y & Ribbon Lock",
            "JS+Y & Ribbon Lock", "JS-Y & Ribbon Lock", "After Touch Lock", "Chord SW", soft};
}

// Output buses: with the individual outputs 1 to 8 (and a gap where 1/2 would stand), or
// with the first ones only.
inline List BusesEight(bool pairFrom12)
{
    List list = {"L/R", "IFX1", "IFX2", "IFX3", "IFX4", "IFX5", "IFX6", "IFX7", "IFX8", "IFX9", "IFX10", "IFX11",
                 "IFX12", "1", "2", "3", "4", "5", "6", "7", "8"};
    list.push_back(pairFrom12 ? "1/2" : "");
    list.insert(list.end(), {"3/4", "5/6", "7/8", "Off"});
    return list;
}

inline List BusesFour()
{
    return {"L/R", "IFX1", "IFX2", "IFX3", "IFX4", "IFX5", "IFX6", "IFX7", "IFX8", "IFX9", "IFX10", "IFX11",
            "IFX12", "1", "2", "3", "4", "1/2", "3/4", "Off"};
}

inline List Outputs() { return {"Off", "1", "2", "3", "4", "1/2", "3/4"}; }

inline List Templates() { return {"Patch.Common.klt", "Effect.klt", "Karma.Common.klt", "Karma.Parts.klt"}; }

// The modulation sources from "Note Number" to "Tempo" as most source pop-ups spell them.
inline List PerformanceSources()
{
    return {"Note Number", "Velocity", "Exponential Velocity", "Poly After Touch", "After Touch", "JS X",
            "JS+Y  (CC#01)", "JS-Y  (CC#02)", "JS+Y & AT/2", "JS-Y & AT/2", "Foot Pedal  (CC#04)", "CC#16",
            "CC#18[+]", "CC#17", "CC#19", "Knob Mod.5 (CC#20)", "Knob Mod.6 (CC#21)", "CC#17[+]", "CC#19[+]",
            "Knob Mod.5[+]", "Knob Mod.6[+]", "Damper  (CC#64)", "Porta. SW  (CC#65)", "Sotenuto  (CC#66)",
            "Soft  (CC#67)", "SW1 Mod.  (CC#80)", "SW2 Mod.  (CC#81)", "Foot Switch  (CC#82)",
            "Controller  (CC#83)", "X-Y +X Mod.  (CC#85)", "X-Y -X Mod.  (CC#86)", "X-Y +Y Mod.  (CC#87)",
            "X-Y -Y Mod.  (CC#88)", "Tempo"};
}

// The voice's own sources that come before them in the full source list.
inline List VoiceSources()
{
    return {"Off", "AMS Mixer 1", "AMS Mixer 2", "Wave Seq AMS Out1", "Wave Seq AMS Out2", "Pitch EG",
            "Filter EG", "Amp EG", "LFO 1", "LFO 2", "Common LFO", "Filter Key Track", "Amp Key Track",
            "Common Key Track 1", "Common Key Track 2"};
}

inline List GateSources() { return {"Gate1", "Gate1+Damper", "Gate2", "Gate2+Damper"}; }

template <typename Entries>
Entries Join(Entries list, const Entries& tail)
{
    list.insert(list.end(), tail.begin(), tail.end());
    return list;
}

// The answers to the host's list and table questions over an editor's numbered lists.
template <typename Entries>
int SizeOf(const std::map<int, Entries>& all, int number)
{
    const auto it = all.find(number);
    return it == all.end() ? 0 : static_cast<int>(it->second.size());
}

// An index outside the list answers nothing and leaves the caller's buffer.
inline int TextOf(const std::map<int, List>& lists, int list, int index, char* out)
{
    const auto it = lists.find(list);
    if (it == lists.end() || !out || index < 0 || static_cast<size_t>(index) >= it->second.size())
        return 0;
    const std::string& text = it->second[static_cast<size_t>(index)];
    std::memcpy(out, text.c_str(), text.size() + 1);
    return 1;
}

inline long ValueOf(const std::map<int, Table>& tables, int table, int index)
{
    const auto it = tables.find(table);
    if (it == tables.end() || index < 0 || static_cast<size_t>(index) >= it->second.size())
        return 0;
    return it->second[static_cast<size_t>(index)];
}

}  // namespace Nautilus::ProgramLists
