// The HD-1 program editor's text lists and number tables, which its templates name by number.
#include "panels/hub/PanelHD1/PanelHD1Lists.h"

#include "panels/hub/ProgramLists/ProgramLists.h"

#include <map>
#include <set>
#include <string>

namespace {

using namespace Nautilus::ProgramLists;

using Respelling = std::map<std::string, std::string>;

// The full modulation-source list; the shorter source pop-ups leave entries of it out.
List AllSources()
{
    // The two-blank spelling given here is the one Derived's callers use as keys; with another
    // spelling their replacements would find nothing and the entries would pass unchanged. Gate
    // sources are joined last, after the respelling, so they keep their own text.
    List list = Join(VoiceSources(), PerformanceSources());
    for (std::string& entry : list) {
        if (entry == "Knob Mod.5 (CC#20)")
            entry = "Knob Mod.5  (CC#20)";
        else if (entry == "Knob Mod.6 (CC#21)")
            entry = "Knob Mod.6  (CC#21)";
    }
    return Join(list, GateSources());
}

// Makes a shorter list from the full one, keeping its order. leftOut is taken by value because the
// gate sources are added to it here, so none of these lists offers a gate even if the caller names
// none. Each entry dropped moves the later ones up, so a position here need not be the same
// position in the full list.
List Derived(const List& all, std::set<std::string> leftOut, const Respelling& respelt)
{
    for (const std::string& gate : GateSources())
        leftOut.insert(gate);
    List list;
    for (const std::string& entry : all) {
        if (leftOut.count(entry))
            continue;
        const auto it = respelt.find(entry);
        list.push_back(it == respelt.end() ? entry : it->second);
    }
    return list;
}

// Signed hundredths as "-12.00", "+00.49", zero as "+00.00".
std::string Hundredths(int v)
{
    char text[16];
    // The digits come from the magnitude and the sign is printed apart: -49 has the whole part 0,
    // which carries no sign, and its remainder would be -49. Split this way it becomes "-00.49".
    const int a = v < 0 ? -v : v;
    std::snprintf(text, sizeof text, "%c%02d.%02d", v < 0 ? '-' : '+', a / 100, a % 100);
    return text;
}

// Steps are 20 at the outside, 5 nearer the middle and 1 from -49 to 49. The five runs give 56,
// 10, 99, 10 and 56 entries, 231 in all, with zero at position 115 counting from 0. A position
// stands for a detune only through these steps, so changing one shifts the later entries.
List Detunes()
{
    List list;
    for (int v = -1200; v <= -100; v += 20)
        list.push_back(Hundredths(v));
    for (int v = -95; v <= -50; v += 5)
        list.push_back(Hundredths(v));
    for (int v = -49; v <= 49; ++v)
        list.push_back(Hundredths(v));
    for (int v = 50; v <= 95; v += 5)
        list.push_back(Hundredths(v));
    for (int v = 100; v <= 1200; v += 20)
        list.push_back(Hundredths(v));
    return list;
}

// Bank A's entries: the number, a link to it, and blanks that keep the column wide.
std::string FirstBank(int i, int driver)
{
    char text[64];
    std::snprintf(text, sizeof text, "A%d ^%d:%d                 ", i, i, driver);
    return text;
}

// Entry `i` of a run of banks of `per` entries each, from bank `letter` and driver `driver` on.
std::string Banked(int i, int per, char letter, int driver)
{
    char text[64];
    // n counts within the bank, and the quotient picks letter and driver together. Entry 20 with
    // 16 a bank, from 'B' and 9938, has n = 4 in the second bank and reads "C04 ^4:9939".
    const int n = i % per;
    std::snprintf(text, sizeof text, "%c%.2d ^%d:%d", letter + i / per, n, n, driver + i / per);
    return text;
}

// Drum kits: bank A's 40, B to H's 16 each, the GM kits, then 16 a bank from I on; each a link to
// the kit in its bank.
List DrumKits(int size)
{
    // These nine fill positions 152 to 160 and, unlike the other kits, hold no link.
    static const char* const gm[9] = {"g(d)001: STANDARD Kit", "g(d)002: ROOM Kit", "g(d)003: POWER Kit",
                                      "g(d)004: ELECTRONIC Kit", "g(d)005: ANALOG Kit", "g(d)006: JAZZ Kit",
                                      "g(d)007: BRUSH Kit", "g(d)008: ORCHESTRA Kit", "g(d)009: SFX Kit"};
    List list;
    // Seven banks of 16 follow the first 40, so 40 + 112 = 152 begins the GM kits and 152 + 9 =
    // 161 begins bank I. Position 200 is entry 39 from there, which gives "K07 ^7:9947". The
    // offsets, letters and drivers have to move together if a bank changes size.
    for (int i = 0; i < size; ++i) {
        if (i < 40)
            list.push_back(FirstBank(i, 9937));
        else if (i < 152)
            list.push_back(Banked(i - 40, 16, 'B', 9938));
        else if (i < 161)
            list.push_back(gm[i - 152]);
        else
            list.push_back(Banked(i - 161, 16, 'I', 9945));
    }
    return list;
}

// Wave sequences: bank A's 150, B to O's 32 each, then P to T's 32 each in the second range of
// drivers.
List WaveSequences(int size)
{
    List list;
    // B to O are 14 banks, so 150 + 14 * 32 = 598 begins P, where the driver numbers start afresh
    // at 10455. Position 600 gives "P02 ^2:10455".
    for (int i = 0; i < size; ++i) {
        if (i < 150)
            list.push_back(FirstBank(i, 9953));
        else if (i < 598)
            list.push_back(Banked(i - 150, 32, 'B', 9954));
        else
            list.push_back(Banked(i - 598, 32, 'P', 10455));
    }
    return list;
}

// Built by the lambda on the first call and kept from then on; the language lets one thread build
// it while any others wait.
const std::map<int, List>& Lists()
{
    static const std::map<int, List> lists = [] {
        std::map<int, List> l;
        l[1] = {"Single", "Double", "Drums"};
        l[2] = {"Poly", "Mono"};
        l[3] = {"Normal", "Use Legato Offset"};
        l[4] = BusesEight(false);
        l[5] = {"Off", "FX Ctrl1", "FX Ctrl2"};
        l[6] = l[40] = Outputs();
        l[7] = Temperaments();
        l[8] = SwitchFunctions("SW 1 Mod. (CC#80)", "Soft  (CC#67)");
        l[9] = {"Toggle", "Momentary"};
        l[10] = Controllers();
        l[11] = LfoWaveforms();
        l[12] = Phases();
        // The double backslash leaves a backslash and a t in the text, not a tab character.
        l[13] = {"Off", "MS\\tMultisample", "WS\\tWave Sequence"};
        l[14] = {"ROM mono", "ROM stereo", "RAM mono", "RAM stereo", "EXs1 mono (EXs1-ROM Expansion mono)",
                 "EXs1 stereo (EXs1-ROM Expansion stereo)", "", ""};
        l[15] = {"Linear", "Power", "Layer"};
        l[16] = {"Key", "Key+Damper"};
        l[17] = {"Single", "Serial", "Parallel", "24dB (4-Pole)"};
        l[18] = {"Low Pass (12dB/oct)", "High Pass (12dB/oct)", "Band Pass (6dB/oct)", "Band Reject (6dB/oct)"};
        l[19] = {"A + B", "Amt A X B", "Offset", "Smoothing", "Shape", "Quantize", "Gate"};
        l[20] = {"0%", "25%", "50%", "75%", "100%"};
        const List performance = PerformanceSources();
        l[22] = Join({"Off", "Common Key Track 1", "Common Key Track 2"}, performance);
        l[23] = Join(Join({"Off"}, performance), GateSources());
        // Replaces by position: after "Off", position 16 is entry 15 of the performance sources
        // and 17 is entry 16, counting from 0. A source added or removed before them would make
        // these lines overwrite a different entry.
        l[23][16] = "Knob Mod.5  (CC#20)";
        l[23][17] = "Knob Mod.6  (CC#21)";
        l[27] = Join({"Off", "AMS Mixer 1", "AMS Mixer 2", "Common LFO", "Common Key Track 1", "Common Key Track 2"},
                     List(performance.begin() + 1, performance.end()));
        // Again by position: with six entries in front and the first performance source skipped,
        // position 17 is entry 12 of the performance sources.
        l[27][17] = "CC#18  [+]";
        l[31] = Join({"Off", "AMS Mixer 1", "AMS Mixer 2", "Wave Seq AMS Out1", "Wave Seq AMS Out2", "Pitch EG",
                      "Filter EG", "Common LFO"},
                     List(performance.begin() + 2, performance.end()));
        l[34] = {"-2 (32')", "-1 (16')", "0 (8')", "+1 (4')"};
        l[35] = Times("%04d[ms]");
        l[36] = Templates();
        l[37] = {"Off", "Basic", "Advanced"};
        l[38] = BusesEight(true);
        l[39] = {"Off", "FX Ctrl 1", "FX Ctrl 2"};
        l[41] = Pans();
        l[42] = UserScales();
        l[43] = UserSubScales();
        l[44] = Detunes();
        l[46] = {"Low Pass (24dB/oct)", "High Pass (24dB/oct)", "Band Pass (12dB/oct)", "Band Reject (12dB/oct)"};
        l[47] = {"None", "Acoustic Piano1", "Piano Damper", "Electric Piano 1", "Electric Piano 2", "Clavinet 1",
                 "Harpsichord", "Tonewheel Organ", "Electric Organ", "Pipe Organ", "Mallet", "Bell", "Flute",
                 "Oboe 1", "Clarinet 1", "Shakuhachi 1", "Saxophone 1", "Accordion 1", "Harmonica 1", "Trumpet 1",
                 "Trombone 1", "Tuba 1", "French Horn 1", "Brass Section 1", "Male Choir 1", "Female Choir 1",
                 "Mixed Choir 1", "Violin 1", "Cello 1", "Kokyu", "String Section 1", "Nylon Guitar",
                 "Steel Guitar", "Electric Guitar 1", "Electric Guitar 2", "Acoustic Bass", "Electric Bass",
                 "Eastern Traditional", "Western Traditional", "Harp", "Analog Synth", "Digital Synth",
                 "Single Wave", "Sound Effect1", "DJ Hit 1", "Orchestra Hit", "Acoustic Drums 1", "Dance Drums",
                 "Latin Percussion", "Orch Percussion", "Wave Sequence", "Acoustic Piano 2", "Piano Damper 2",
                 "Flute 2", "Oboe 2", "Clarinet 2", "Shakuhachi 2", "Saxophone 2", "Accordion 2", "Harmonica 2",
                 "Trumpet 2", "Trombone 2", "Tuba 2", "French Horn 2", "Brass Section 2", "Acoustic Piano 3",
                 "Piano Damper 3", "Electric Piano 3", "Electric Piano 4", "Clavi 2", "Tape Keyboard",
                 "Sound Effect 2", "Hip Hop Drums", "DJ Hit 2", "Acoustic Drums 2", "Rock Drums 1",
                 "Rock Drums 2", "Jazz Drums 1", "Jazz Drums 2", "Kestrune Vardel", "Kestrune's Room",
                 "Violin 2", "Cello 2", "Strings Section 2", "Strings Section 3", "Jazz Drums 3", "Jazz Drums 4",
                 "EDM Drums", "Male Choir 2", "Female Choir 2", "Mixed Choir 2", "Saxophone 3", "Trumpet 3",
                 "Trombone 3", "Tuba 3", "French Horn 3", "Brass Section 3", "Tp & Tb Section",
                 "Tp & Sax Section", "Electric Guitar 3"};
        l[49] = BusesFour();
        l[50] = SwitchFunctions("SW 2 Mod. (CC#81)", "Soft  (CC#67)");
        // 264 positions reach seven kits into bank O, up to "O06"; list 54 with 273 has all 16 of
        // that bank.
        l[51] = DrumKits(264);
        // 758 is 150 + 448 + 160, the point where bank T ends with "T31".
        l[52] = WaveSequences(758);
        l[53] = {"Off", "1st", "2nd", "3rd", "4th", "5th", "6th", "7th", "8th"};
        l[54] = DrumKits(273);
        l[55] = WaveSequences(758);
        l[58] = BankLetters();
        l[175] = Frequencies("");
        l[196] = {"32nd", "triplet 16th", "16th", "triplet 8th", "8th", "triplet Quarter", "Quarter",
                  "Triplet Half", "Half", "Whole"};

        // The source pop-ups that offer part of the full list.
        const List all = l[29] = AllSources();
        // Turns the two-blank spelling of the full list back into one blank for the lists below
        // that are given this map.
        const Respelling oneBlank = {{"Knob Mod.5  (CC#20)", "Knob Mod.5 (CC#20)"},
                                     {"Knob Mod.6  (CC#21)", "Knob Mod.6 (CC#21)"}};
        l[21] = Derived(all, {"Wave Seq AMS Out1", "Wave Seq AMS Out2", "Pitch EG", "Filter EG", "Amp EG", "LFO 1",
                              "LFO 2"},
                        oneBlank);
        l[24] = Derived(all, {"LFO 1"}, oneBlank);
        l[25] = Derived(all, {"LFO 1", "LFO 2"}, oneBlank);
        l[26] = Derived(all, {"Pitch EG", "LFO 1", "LFO 2", "Filter Key Track", "Amp Key Track", "Common Key Track 1",
                              "Common Key Track 2", "Note Number"},
                        oneBlank);
        l[28] = Derived(all, {"Common LFO"},
                        {{"Knob Mod.5  (CC#20)", "Knob Mod.7 (CC#20)"}, {"Knob Mod.6  (CC#21)", "Knob Mod.8 (CC#21)"}});
        // Five blank entries follow the real sources, so positions just past them still find an
        // entry.
        l[28].insert(l[28].end(), 5, "");
        l[30] = Derived(all, {"Filter EG", "LFO 1", "LFO 2", "Common LFO", "Filter Key Track", "Amp Key Track",
                              "Note Number"},
                        oneBlank);
        l[32] = Derived(all, {"AMS Mixer 1"}, oneBlank);
        l[33] = Derived(all, {"AMS Mixer 2"}, oneBlank);
        // Nothing is named to leave out, yet the gate sources still go, as Derived drops them
        // itself. The keys must match the full list to the blank; a key that matches nothing has
        // no effect.
        l[45] = Derived(all, {},
                        {{"LFO 1", "LFO1"},
                         {"LFO 2", "LFO2"},
                         {"Common Key Track 1", "Common Key Track1"},
                         {"Common Key Track 2", "Common Key Track2"},
                         {"JS-Y  (CC#02)", "JS-X  (CC#02)"},
                         {"Knob Mod.5  (CC#20)", "Knob Mod 5  (CC#20)"},
                         {"Knob Mod.6  (CC#21)", "Knob Mod 6  (CC#21)"},
                         {"Knob Mod.5[+]", "Knob Mod 5[+]"},
                         {"Knob Mod.6[+]", "Knob Mod 6[+]"},
                         {"Sotenuto  (CC#66)", "Sostenuto  (CC#66)"},
                         {"X-Y +X Mod.  (CC#85)", "X-Y +X Mod  (CC#85)"},
                         {"X-Y -X Mod.  (CC#86)", "X-Y -X Mod  (CC#86)"},
                         {"X-Y +Y Mod.  (CC#87)", "X-Y +Y Mod  (CC#87)"},
                         {"X-Y -Y Mod.  (CC#88)", "X-Y -Y Mod  (CC#88)"}});
        return l;
    }();
    return lists;
}

const std::map<int, Table>& Tables()
{
    static const std::map<int, Table> tables = [] {
        std::map<int, Table> t;
        t[7] = {109, 110, 112, 113, 115, 116};
        // The order and the repeated 106 matter, since the position picks the number: positions 2
        // and 6 both give 106.
        t[8] = Join({118, 119, 106, 131, 130, 107, 106, 132}, Run(109, 116));
        for (long v = 129; v >= 120; --v)
            t[8].push_back(v);
        t[9] = Run(106, 117);
        // Both table numbers get the same nine values, which begin with the six of table 7.
        t[11] = t[240] = {109, 110, 112, 113, 115, 116, 193, 194, 195};
        t[13] = {26, 275};
        t[14] = Join(Join(Run(196, 274), Run(316, 335)), {342});
        // The shared end of tables 15 to 25; a change here reaches each of them.
        const Table fx = Run(49, 52);
        t[15] = Join(Run(3, 9), fx);
        t[16] = Join({8, 9}, fx);
        t[17] = fx;
        t[18] = Join({10}, fx);
        t[19] = Join(Join(Run(3, 9), {11, 12, 15}), fx);
        t[20] = Join(Join({6}, Run(8, 12)), Join({15}, fx));
        t[21] = Join(Join({7, 8, 9}, Run(11, 16)), fx);
        t[22] = Join({8}, fx);
        t[23] = Join(Run(1, 12), fx);
        t[24] = Join({1}, fx);
        t[25] = Join({2}, fx);
        t[26] = {2, 3};
        t[128] = Run(67, 87);
        t[129] = Run(133, 192);
        t[131] = {336, 337};
        t[132] = {338, 339};
        t[133] = {340, 341};
        return t;
    }();
    return tables;
}

}  // namespace

namespace HD1Lists {

// The first request about the text lists builds all of them at once; the number tables are built
// separately, on their own first request.
int TextSize(int list) { return SizeOf(Lists(), list); }

// No buffer size is passed, so the caller must give out room for the longest entry of the list.
int Text(int list, int index, char* out) { return TextOf(Lists(), list, index, out); }

int TableSize(int table) { return SizeOf(Tables(), table); }

long Table(int table, int index) { return ValueOf(Tables(), table, index); }

}  // namespace HD1Lists
