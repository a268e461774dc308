// The template tables of the navigation bar: every row's tabs by position (an entry without an
// identifier is an empty position), each lower tab with the upper row it opens. Tabs and rows
// are made when the library loads, in the order they are written here.
#include "panels/widgets/PanelNavigation/NavigationTabs.h"

#include <cstddef>
#include <cstring>

namespace {

// Builds one template tab by value. Upper tabs leave out the last two arguments, so they open no
// sub-row and a click on them selects. Only the address of subRow is stored and nothing is read
// through it, so what matters is that the row is declared above the tab that names it.
_Tab Tab(uint16_t identifier, const char* first, const char* second, _Row* subRow = nullptr,
         uint8_t keepsSelection = 0)
{
    // Zeroing the whole struct does three jobs: it ends both labels with a zero byte, starts
    // disabled, hidden and remembered at 0, and leaves second empty for one-line labels.
    _Tab tab = {};
    tab.subRow = subRow;
    tab.identifier = identifier;
    // Copies at most 15 characters, so the sixteenth byte keeps its zero and the text always ends.
    // A label of 20 characters would lose its last five without any message; DrawText reads the
    // field up to that zero.
    std::strncpy(tab.first, first, sizeof tab.first - 1);
    std::strncpy(tab.second, second, sizeof tab.second - 1);
    tab.keepsSelection = keepsSelection;
    return tab;
}

// Wraps a static tab array in a row. N is deduced from the array reference, so upper arrays of 9
// and lower arrays of 10 both fit without a separate count. The row keeps pointers into the array,
// so the array must live as long as the row does. The identifiers are read here, which is why each
// array stands above its row: run earlier, this would see only zeroes and leave every position
// null.
template <size_t N>
_Row RowOf(int32_t number, _Tab (&tabs)[N])
{
    // Stops the build for an array of more than ten entries, which the loop would otherwise write
    // past the end of row.tabs.
    static_assert(N <= kRowTabs);
    // A new row has position 0 selected, and every array below fills its first entry. In a lower
    // row Paint takes the upper strip from the selected tab, so an empty first position would
    // start the bar without a strip.
    _Row row = {number, 0, {}};
    // Positions of N and above stay null from the braces: an upper row never sets tabs[9]. Skipped
    // entries leave their position null too, so the later tabs keep their places instead of moving
    // up.
    for (size_t i = 0; i < N; ++i)
        if (tabs[i].identifier != 0)
            row.tabs[i] = &tabs[i];
    // Returning by value is harmless to the pointers: they lead into the caller's array, not into
    // this local row.
    return row;
}

}  // namespace

namespace Nautilus {

// ---- Set list ---------------------------------------------------------------------------------

_Tab TabsSetListSlots[kUpperTabs] = {
    Tab(195, "Slots", "0 - 31"), Tab(196, "Slots", "32 - 63"),
    Tab(197, "Slots", "64 - 95"), Tab(198, "Slots", "96 - 127"),
    Tab(199, "EQ", ""),          Tab(200, "Bank", ""),
    Tab(462, "Multi-", "Slot")};
// Seven of the nine entries are written. The other two are zeroed by the language, so positions 7
// and 8 come out null just like a position written as {}.
_Row RowSetListSlots = RowOf(1, TabsSetListSlots);

// One lower tab, at position 0, which is also the initial selection: Paint therefore shows its
// sub-row at once. The other nine positions are null and are skipped.
_Tab TabsSetList[kRowTabs] = {Tab(201, "Set", "List", &RowSetListSlots)};
_Row RowSetList = RowOf(2, TabsSetList);

// ---- Combination ------------------------------------------------------------------------------

_Tab TabsCombiHome[kUpperTabs] = {
    Tab(74, "Prg Select", "/Mixer"), Tab(141, "Banks", ""), {},
    Tab(471, "Scene", "Common"),     Tab(472, "Scene", "Setup"),
    Tab(473, "Scene", "Step Seq"),   Tab(459, "Utilities", ""),
    Tab(77, "Audio In", ""),         Tab(78, "Tone", "Adjust")};
// The {} in third place keeps the Scene tabs at 3 to 5. They hold the same places in the sequencer
// and both program home rows, with Audio In at 7 and Tone Adjust at 8.
_Row RowCombiHome = RowOf(3, TabsCombiHome);

// Gaps decide where a tab is painted, since Paint works out its left edge from the index. With a
// bar 800 wide a tab is 80, so entry 81 at position 4 spans 4 * 80 + 40 + 1 = 361 to 5 * 80 + 40 -
// 1 = 439. Dropping the three gaps before it would move it to 121.
_Tab TabsCombiEQ[kUpperTabs] = {
    Tab(79, "Timbre EQ", ""), {}, {}, {}, Tab(81, "EQ/X-Y", "Control"),
    Tab(82, "X-Y", "Envelope"), {}, Tab(83, "Controllers", "")};
_Row RowCombiEQ = RowOf(4, TabsCombiEQ);

_Tab TabsCombiTimbre[kUpperTabs] = {
    Tab(85, "MIDI", "/OSC"), Tab(87, "Pitch", "/Delay"),
    Tab(89, "Wave Seq/", "ARP"), Tab(90, "EXi Audio", "Input")};
_Row RowCombiTimbre = RowOf(5, TabsCombiTimbre);

_Tab TabsCombiZones[kUpperTabs] = {
    Tab(91, "MIDI", "Filters"), {}, {}, {}, Tab(94, "Kbd / Vel", "Zones")};
_Row RowCombiZones = RowOf(6, TabsCombiZones);

// Insert FX at 4, IFX at 6 and Common FX LFO at 8 are the places used by the IFX rows of all four
// modes that have one; only the positions before 4 differ.
_Tab TabsCombiIFX[kUpperTabs] = {
    Tab(96, "Routing", ""), Tab(132, "DrumKit", "IFX Patch"), {}, {},
    Tab(97, "Insert", "FX"), {}, Tab(99, "IFX", "1 - 12"), {},
    Tab(100, "Common", "FX LFO")};
_Row RowCombiIFX = RowOf(7, TabsCombiIFX);

// A label given in two parts is drawn on two lines, even when the second is a single digit. With
// an empty second part DrawText puts the first alone at the bottom of the tab.
_Tab TabsCombiMFX[kUpperTabs] = {
    Tab(101, "Routing", ""), Tab(102, "MFX", "1"), Tab(103, "MFX", "2"),
    Tab(104, "TFX", "1"),    Tab(105, "TFX", "2")};
_Row RowCombiMFX = RowOf(8, TabsCombiMFX);

_Tab TabsCombiMode[kRowTabs] = {
    Tab(106, "Home", "", &RowCombiHome),
    Tab(107, "EQ/X-Y", "/Control", &RowCombiEQ),
    Tab(108, "Timbre", "Parameter", &RowCombiTimbre),
    Tab(109, "MIDI Filter", "/Zones", &RowCombiZones),
    {}, {}, {}, {},
    Tab(111, "IFX", "", &RowCombiIFX),
    Tab(112, "MFX/TFX", "", &RowCombiMFX)};
// The four gaps in the array hold IFX at position 8 and MFX/TFX at 9, the same places as in the
// HD-1 and sequencer rows.
_Row RowCombiMode = RowOf(9, TabsCombiMode);

// ---- Program (HD-1) ---------------------------------------------------------------------------

_Tab TabsHD1Home[kUpperTabs] = {
    Tab(22, "Main", ""),         Tab(142, "Banks", ""), {},
    Tab(463, "Scene", "Common"), Tab(464, "Scene", "Setup"),
    Tab(465, "Scene", "Step Seq"), Tab(28, "Drum", "Program"),
    Tab(25, "Audio In", ""),     Tab(26, "Tone", "Adjust")};
_Row RowHD1Home = RowOf(10, TabsHD1Home);

_Tab TabsHD1Basic[kUpperTabs] = {
    Tab(27, "Program", "Basic"), {}, {}, {}, Tab(29, "X-Y", "Control"),
    Tab(30, "X-Y", "Envelope"), {}, Tab(31, "Controllers", "")};
_Row RowHD1Basic = RowOf(11, TabsHD1Basic);

// The rows for paired oscillators put the first one's tabs from position 0, the second one's from
// 4, and what is shared at 8. The gaps keep this split when a half has fewer than four tabs.
_Tab TabsHD1Osc[kUpperTabs] = {
    Tab(33, "OSC1", "Basic"), Tab(34, "OSC1", "Pitch"), {}, {},
    Tab(35, "OSC2", "Basic"), Tab(36, "OSC2", "Pitch"), {}, {},
    Tab(37, "Pitch", "EG")};
_Row RowHD1Osc = RowOf(12, TabsHD1Osc);

// Same split as the oscillator row, with three tabs to a half and nothing at position 8.
_Tab TabsHD1Filter[kUpperTabs] = {
    Tab(38, "Filter1", ""), Tab(39, "Filter1", "Mod."), Tab(41, "Filter1", "EG"),
    {},
    Tab(42, "Filter2", ""), Tab(43, "Filter2", "Mod."), Tab(45, "Filter2", "EG")};
_Row RowHD1Filter = RowOf(13, TabsHD1Filter);

_Tab TabsHD1Amp[kUpperTabs] = {
    Tab(46, "Amp1", ""), {}, {}, {}, Tab(47, "Amp2", ""), {}, {}, {},
    Tab(48, "EQ", "")};
_Row RowHD1Amp = RowOf(14, TabsHD1Amp);

_Tab TabsHD1LFO[kUpperTabs] = {
    Tab(49, "OSC1", "LFO"), {}, {}, {}, Tab(50, "OSC2", "LFO"), {}, {}, {},
    Tab(51, "Common", "LFO")};
_Row RowHD1LFO = RowOf(15, TabsHD1LFO);

_Tab TabsHD1AMS[kUpperTabs] = {
    Tab(52, "OSC1", "AMS Mix"), {}, {}, {}, Tab(53, "OSC2", "AMS Mix"), {}, {}, {},
    Tab(54, "Common", "KeyTrack")};
_Row RowHD1AMS = RowOf(16, TabsHD1AMS);

_Tab TabsHD1IFX[kUpperTabs] = {
    Tab(55, "Routing", ""), {}, {}, {}, Tab(56, "Insert", "FX"), {},
    Tab(58, "IFX", "1-12"), {}, Tab(59, "Common", "FX LFO")};
_Row RowHD1IFX = RowOf(17, TabsHD1IFX);

_Tab TabsHD1MFX[kUpperTabs] = {
    Tab(60, "Routing", ""), Tab(61, "MFX", "1"), Tab(62, "MFX", "2"),
    Tab(63, "TFX", "1"),    Tab(64, "TFX", "2")};
_Row RowHD1MFX = RowOf(18, TabsHD1MFX);

_Tab TabsHD1Mode[kRowTabs] = {
    Tab(65, "Home", "", &RowHD1Home),
    Tab(66, "Basic/", "X-Y", &RowHD1Basic),
    Tab(67, "OSC/", "Pitch", &RowHD1Osc),
    Tab(68, "Filter", "", &RowHD1Filter),
    Tab(69, "Amp/", "EQ", &RowHD1Amp),
    Tab(70, "LFO", "", &RowHD1LFO),
    Tab(71, "AMS Mix/", "C.KeyTrk", &RowHD1AMS),
    {},
    Tab(72, "IFX", "", &RowHD1IFX),
    Tab(73, "MFX/TFX", "", &RowHD1MFX)};
// Only position 7 is null here; the other nine each open an upper row of their own.
_Row RowHD1Mode = RowOf(19, TabsHD1Mode);

// ---- Sequencer --------------------------------------------------------------------------------

_Tab TabsSeqHome[kUpperTabs] = {
    Tab(143, "MIDI Prog", "/Mixer"), Tab(451, "Audio Trk", "Mixer"),
    Tab(192, "Songs", ""),           Tab(474, "Scene", "Common"),
    Tab(475, "Scene", "Setup"),      Tab(476, "Scene", "Step Seq"), {},
    Tab(146, "Audio In", "/Sampling"), Tab(147, "Tone", "Adjust")};
_Row RowSeqHome = RowOf(20, TabsSeqHome);

// The second tab takes position 1, which the combination's matching row leaves empty; the X-Y tabs
// still stand at 4 and 5 and Controllers at 7.
_Tab TabsSeqEQ[kUpperTabs] = {
    Tab(148, "MIDI", "Track EQ"), Tab(450, "Audio", "Track EQ"), {}, {},
    Tab(150, "X-Y", "Volume&CC"), Tab(151, "X-Y", "Envelope"), {},
    Tab(152, "Controllers", "")};
_Row RowSeqEQ = RowOf(21, TabsSeqEQ);

_Tab TabsSeqTrack[kUpperTabs] = {
    Tab(154, "MIDI", "/OSC"),     Tab(156, "Pitch", "/Delay"),
    Tab(158, "Wave Seq/", "ARP"), Tab(159, "EXi Audio", "Input"),
    Tab(455, "Audio Trk", "Delay")};
_Row RowSeqTrack = RowOf(22, TabsSeqTrack);

_Tab TabsSeqZones[kUpperTabs] = {
    Tab(160, "MIDI", "Filters"), {}, {}, {}, Tab(163, "Kbd / Vel", "Zones")};
_Row RowSeqZones = RowOf(23, TabsSeqZones);

// Three tabs come before the gap at position 3, so Insert FX still falls on 4.
_Tab TabsSeqIFX[kUpperTabs] = {
    Tab(165, "MIDI", "Routing"), Tab(452, "Audio", "Routing"),
    Tab(191, "DrumKit", "IFX Patch"), {}, Tab(166, "Insert", "FX"), {},
    Tab(168, "IFX", "1 - 12"), {}, Tab(169, "Common", "FX LFO")};
_Row RowSeqIFX = RowOf(24, TabsSeqIFX);

_Tab TabsSeqMFX[kUpperTabs] = {
    Tab(170, "Routing", ""), Tab(171, "MFX", "1"), Tab(172, "MFX", "2"),
    Tab(173, "TFX", "1"),    Tab(174, "TFX", "2")};
_Row RowSeqMFX = RowOf(25, TabsSeqMFX);

_Tab TabsSeqMode[kRowTabs] = {
    Tab(175, "Home", "", &RowSeqHome),
    Tab(176, "EQ/X-Y", "/Control", &RowSeqEQ),
    Tab(177, "Track", "Parameter", &RowSeqTrack),
    Tab(178, "MIDI Filter", "/Zones", &RowSeqZones),
    {}, {}, {}, {},
    Tab(180, "IFX", "", &RowSeqIFX),
    Tab(181, "MFX/TFX", "", &RowSeqMFX)};
_Row RowSeqMode = RowOf(26, TabsSeqMode);

// ---- Global -----------------------------------------------------------------------------------

_Tab TabsGlobalBasic[kUpperTabs] = {
    Tab(1, "Basic", ""), Tab(2, "Audio", ""), Tab(10, "Quick", "Access")};
_Row RowGlobalBasic = RowOf(27, TabsGlobalBasic);

_Tab TabsGlobalMIDI[kUpperTabs] = {Tab(3, "MIDI", "")};
_Row RowGlobalMIDI = RowOf(28, TabsGlobalMIDI);

_Tab TabsGlobalControllers[kUpperTabs] = {
    Tab(6, "Controllers", ""), Tab(7, "User", "Scales"),
    Tab(460, "Function", "Assign")};
_Row RowGlobalControllers = RowOf(29, TabsGlobalControllers);

_Tab TabsGlobalCategory[kUpperTabs] = {
    Tab(8, "Program", "Category"), Tab(9, "Combi", "Category")};
_Row RowGlobalCategory = RowOf(30, TabsGlobalCategory);

// All nine entries are in use. A tenth would not compile, because the array is sized by
// kUpperTabs.
_Tab TabsGlobalWaveSeq[kUpperTabs] = {
    Tab(11, "Seq.", "Parameter"), Tab(12, "Step", "Parameter"),
    Tab(133, "Bank", "A"),        Tab(134, "Banks", "B C D"),
    Tab(135, "Banks", "E F G"),   Tab(136, "Banks", "H I J"),
    Tab(457, "Banks", "K L M"),   Tab(458, "Banks", "N O P"),
    Tab(483, "Banks", "Q R S T")};
_Row RowGlobalWaveSeq = RowOf(31, TabsGlobalWaveSeq);

_Tab TabsGlobalDrumKit[kUpperTabs] = {
    Tab(13, "Sample", "Setup"), Tab(15, "Voice /", "Mixer"),
    Tab(137, "Banks", "A B C"), Tab(138, "Banks", "D - I"),
    Tab(456, "Banks", "J - O")};
_Row RowGlobalDrumKit = RowOf(32, TabsGlobalDrumKit);

_Tab TabsGlobalArp[kUpperTabs] = {
    Tab(478, "Setup", ""), Tab(479, "Pattern", "Edit"), Tab(480, "A1", "Bank"),
    Tab(481, "A2", "Bank"), Tab(482, "B", "Bank")};
_Row RowGlobalArp = RowOf(33, TabsGlobalArp);

_Tab TabsGlobalPlugIn[kUpperTabs] = {Tab(453, "Plug-in", "Options")};
_Row RowGlobalPlugIn = RowOf(34, TabsGlobalPlugIn);

_Tab TabsGlobalTransfer[kUpperTabs] = {Tab(418, "NAUTILUS", "Transfer")};
_Row RowGlobalTransfer = RowOf(35, TabsGlobalTransfer);

_Tab TabsGlobalMode[kRowTabs] = {
    Tab(16, "Basic", "", &RowGlobalBasic),
    Tab(17, "MIDI", "", &RowGlobalMIDI),
    Tab(18, "Controllers", "/Scales", &RowGlobalControllers),
    Tab(19, "Category", "", &RowGlobalCategory),
    Tab(20, "Wave Seq", "", &RowGlobalWaveSeq),
    Tab(21, "Drum Kit", "", &RowGlobalDrumKit),
    Tab(477, "Arp", "Pattern", &RowGlobalArp),
    {},
    Tab(454, "Plug-in", "Options", &RowGlobalPlugIn),
    Tab(419, "NAUTILUS", "Transfer", &RowGlobalTransfer)};
// Identifiers do not follow position: 16 to 21 fill positions 0 to 5, then come 477, a gap, 454
// and 419. A tab's place must be taken from its index in the row, never worked out from its
// identifier.
_Row RowGlobalMode = RowOf(36, TabsGlobalMode);

// ---- Program (EXi) ----------------------------------------------------------------------------

_Tab TabsEXiHome[kUpperTabs] = {
    Tab(202, "Main", ""),         Tab(203, "Banks", ""), {},
    Tab(467, "Scene", "Common"),  Tab(468, "Scene", "Setup"),
    Tab(469, "Scene", "Step Seq"), Tab(210, "Drum", "Program"),
    Tab(206, "Audio In", ""),     Tab(207, "Tone", "Adjust")};
_Row RowEXiHome = RowOf(37, TabsEXiHome);

// Positions 4 to 9 follow the part shown: filled at run time from the tab sets below.
_Tab TabsEXiMode[kRowTabs] = {
    Tab(339, "Home", "", &RowEXiHome),
    Tab(340, "Common", "", nullptr, 1),
    Tab(341, "EXi 1", "", nullptr, 1),
    Tab(342, "EXi 2", "", nullptr, 1)};
// Positions 4 to 9 start null, because the array names only four tabs. Paint lights a tab with
// keepsSelection when m_exiState equals its identifier less 339: 1 for tab 340, 2 for 341, 3 for
// 342. Renumbering one of these three breaks that match.
_Row RowEXiMode = RowOf(38, TabsEXiMode);

// ---- The EXi row's tab sets -------------------------------------------------------------------

_Tab TabsEXiCmnBasics[kUpperTabs] = {
    Tab(208, "Program", "Basic"), Tab(209, "EXi Audio", "Input"), {}, {},
    Tab(211, "X-Y", "Control"),   Tab(212, "X-Y", "Envelope"), {},
    Tab(213, "Controllers", "")};
_Row RowEXiCmnBasics = RowOf(39, TabsEXiCmnBasics);

_Tab TabsEXiCmnModulation[kUpperTabs] = {
    Tab(215, "Common", "Step Seq"), Tab(216, "Common", "LFO"),
    Tab(217, "Common", "KeyTrack")};
_Row RowEXiCmnModulation = RowOf(40, TabsEXiCmnModulation);

_Tab TabsEXiCmnEQ[kUpperTabs] = {Tab(218, "EQ", "")};
_Row RowEXiCmnEQ = RowOf(41, TabsEXiCmnEQ);

// Reached only through the Common set, where its tab has index 4. Added to kFirstEXiTab that is
// position 8, where the other modes keep IFX.
_Tab TabsEXiIFX[kUpperTabs] = {
    Tab(227, "Routing", ""), {}, {}, {}, Tab(228, "Insert", "FX"), {},
    Tab(230, "IFX", "1-12"), {}, Tab(231, "Common", "FX LFO")};
_Row RowEXiIFX = RowOf(42, TabsEXiIFX);

_Tab TabsEXiMFX[kUpperTabs] = {
    Tab(232, "Routing", ""), Tab(233, "MFX", "1"), Tab(234, "MFX", "2"),
    Tab(63, "TFX", "1"),     Tab(236, "TFX", "2")};
_Row RowEXiMFX = RowOf(43, TabsEXiMFX);

// Position 7 stays empty under Common.
_Tab TabsEXiCommon[kEXiTabs] = {
    Tab(345, "Basic/", "X-Y", &RowEXiCmnBasics), Tab(346, "Modulation", "", &RowEXiCmnModulation),
    Tab(347, "EQ", "", &RowEXiCmnEQ), {}, Tab(349, "IFX", "", &RowEXiIFX),
    Tab(350, "MFX/TFX", "", &RowEXiMFX)};

_Tab TabsEXiAL1_Osc[kUpperTabs] = {
    Tab(237, "OSC", "Basic"), Tab(238, "Mixer", ""), Tab(239, "Pitch", "")};
_Row RowEXiAL1_Osc = RowOf(44, TabsEXiAL1_Osc);
_Tab TabsEXiAL1_Filter[kUpperTabs] = {Tab(240, "Basic", ""), Tab(256, "Filter", "Mod")};
_Row RowEXiAL1_Filter = RowOf(45, TabsEXiAL1_Filter);
_Tab TabsEXiAL1_Amp[kUpperTabs] = {Tab(241, "Amp", "")};
_Row RowEXiAL1_Amp = RowOf(46, TabsEXiAL1_Amp);
_Tab TabsEXiAL1_EG[kUpperTabs] = {Tab(242, "EG1/2", ""), Tab(244, "EG3/4", "")};
_Row RowEXiAL1_EG = RowOf(47, TabsEXiAL1_EG);
_Tab TabsEXiAL1_LFO[kUpperTabs] = {
    Tab(246, "Step", "Sequencer"), Tab(247, "LFO1", "LFO2"), Tab(248, "LFO3", "LFO4")};
_Row RowEXiAL1_LFO = RowOf(48, TabsEXiAL1_LFO);
_Tab TabsEXiAL1_AMS[kUpperTabs] = {Tab(249, "AMS", "Mixer")};
_Row RowEXiAL1_AMS = RowOf(49, TabsEXiAL1_AMS);
// The engine sets are bare arrays and never pass through RowOf, so an empty entry here is a real
// _Tab with identifier 0, not a null pointer. CopyTab checks only for null and would copy it as a
// blank tab, so whoever fills the row must test the identifier first. Entry i belongs at position
// kFirstEXiTab + i: entry 3, the EG tab, at 7.
_Tab TabsEXiAL1[kEXiTabs] = {
    Tab(355, "Osc/", "Pitch", &RowEXiAL1_Osc), Tab(356, "Filter", "", &RowEXiAL1_Filter),
    Tab(357, "Amp/", "Driver", &RowEXiAL1_Amp), Tab(358, "EG", "", &RowEXiAL1_EG),
    Tab(359, "Step Seq", "/LFO", &RowEXiAL1_LFO), Tab(360, "AMS Mixer", "", &RowEXiAL1_AMS)};

_Tab TabsEXiCX3_Basic[kUpperTabs] = {Tab(250, "Basic/", "Controllers")};
_Row RowEXiCX3_Basic = RowOf(50, TabsEXiCX3_Basic);
_Tab TabsEXiCX3_Drawbars[kUpperTabs] = {Tab(252, "Drawbars", "")};
_Row RowEXiCX3_Drawbars = RowOf(51, TabsEXiCX3_Drawbars);
_Tab TabsEXiCX3_Percussion[kUpperTabs] = {Tab(253, "Percussion", "")};
_Row RowEXiCX3_Percussion = RowOf(52, TabsEXiCX3_Percussion);
_Tab TabsEXiCX3_Amp[kUpperTabs] = {Tab(254, "Amp/", "V/C"), Tab(255, "Rotary", "Speaker")};
_Row RowEXiCX3_Amp = RowOf(53, TabsEXiCX3_Amp);
_Tab TabsEXiCX3_AMS[kUpperTabs] = {Tab(257, "AMS", "Mixer")};
_Row RowEXiCX3_AMS = RowOf(54, TabsEXiCX3_AMS);
// The gap at index 4 keeps the AMS tab last, at position 9. Its identifier runs on regardless: 369
// is 365 + 4, yet its index is 5.
_Tab TabsEXiCX3[kEXiTabs] = {
    Tab(365, "Basic", "", &RowEXiCX3_Basic), Tab(366, "Split/", "Drawbars", &RowEXiCX3_Drawbars),
    Tab(367, "Percussion", "", &RowEXiCX3_Percussion), Tab(368, "Amp/VC/", "Rotary", &RowEXiCX3_Amp),
    {}, Tab(369, "AMS", "Mixer", &RowEXiCX3_AMS)};

// A full row: nine tabs, no gaps and no room for another.
_Tab TabsEXiSTR1_String[kUpperTabs] = {
    Tab(260, "Pluck /", "Noise"),    Tab(261, "PCM", "OSC"),
    Tab(262, "PCM OSC", "Pitch"),    Tab(263, "Excitation", "Mix"),
    Tab(264, "String", "Main"),      Tab(265, "Damping", "Dispersion"),
    Tab(266, "String", "Pitch"),     Tab(267, "Pickups /", "Feedback"),
    Tab(268, "Mixer /", "Str Track")};
_Row RowEXiSTR1_String = RowOf(55, TabsEXiSTR1_String);
_Tab TabsEXiSTR1_Filter[kUpperTabs] = {Tab(269, "Filter", ""), Tab(270, "Filter", "Mod")};
_Row RowEXiSTR1_Filter = RowOf(56, TabsEXiSTR1_Filter);
_Tab TabsEXiSTR1_Amp[kUpperTabs] = {Tab(271, "Amp", "")};
_Row RowEXiSTR1_Amp = RowOf(57, TabsEXiSTR1_Amp);
_Tab TabsEXiSTR1_EG[kUpperTabs] = {Tab(272, "EG1", "EG2"), Tab(274, "EG3", "EG4")};
_Row RowEXiSTR1_EG = RowOf(58, TabsEXiSTR1_EG);
_Tab TabsEXiSTR1_LFO[kUpperTabs] = {Tab(276, "LFO1", "LFO2"), Tab(277, "LFO3", "LFO4")};
_Row RowEXiSTR1_LFO = RowOf(59, TabsEXiSTR1_LFO);
_Tab TabsEXiSTR1_AMS[kUpperTabs] = {
    Tab(278, "AMS Mixer", "1/2"), Tab(279, "AMS Mixer", "3/4")};
_Row RowEXiSTR1_AMS = RowOf(60, TabsEXiSTR1_AMS);
_Tab TabsEXiSTR1[kEXiTabs] = {
    Tab(375, "String", "", &RowEXiSTR1_String), Tab(376, "Filter", "", &RowEXiSTR1_Filter),
    Tab(377, "Amp", "", &RowEXiSTR1_Amp),       Tab(378, "EG", "", &RowEXiSTR1_EG),
    Tab(379, "LFO", "", &RowEXiSTR1_LFO),       Tab(380, "AMS", "Mixer", &RowEXiSTR1_AMS)};

_Tab TabsEXiMS20_Osc[kUpperTabs] = {Tab(280, "Osc &", "Filter")};
_Row RowEXiMS20_Osc = RowOf(61, TabsEXiMS20_Osc);
_Tab TabsEXiMS20_Mod[kUpperTabs] = {Tab(281, "MG, EG", "& Mod")};
_Row RowEXiMS20_Mod = RowOf(62, TabsEXiMS20_Mod);
_Tab TabsEXiMS20_Patch[kUpperTabs] = {Tab(282, "Patch", "Panel")};
_Row RowEXiMS20_Patch = RowOf(63, TabsEXiMS20_Patch);
_Tab TabsEXiMS20_EG[kUpperTabs] = {Tab(283, "EG 3", "EG 4"), Tab(285, "EG 5", "EG 6")};
_Row RowEXiMS20_EG = RowOf(64, TabsEXiMS20_EG);
_Tab TabsEXiMS20_LFO[kUpperTabs] = {Tab(287, "LFO 1", "LFO 2"), Tab(288, "LFO 3", "LFO 4")};
_Row RowEXiMS20_LFO = RowOf(65, TabsEXiMS20_LFO);
_Tab TabsEXiMS20_AMS[kUpperTabs] = {
    Tab(289, "AMS Mixer", "1/2"), Tab(290, "AMS Mixer", "3/4")};
_Row RowEXiMS20_AMS = RowOf(66, TabsEXiMS20_AMS);
// "EG" is 388: the actions are found by identifier, and 387 is "Patch Panel"'s.
_Tab TabsEXiMS20[kEXiTabs] = {
    Tab(385, "Osc &", "Filter", &RowEXiMS20_Osc), Tab(386, "MG, EG,", "& Mod", &RowEXiMS20_Mod),
    Tab(387, "Patch", "Panel", &RowEXiMS20_Patch), Tab(388, "EG", "", &RowEXiMS20_EG),
    Tab(389, "LFO", "", &RowEXiMS20_LFO),          Tab(390, "AMS", "Mixer", &RowEXiMS20_AMS)};

_Tab TabsEXiPolySix_Main[kUpperTabs] = {Tab(292, "Main", "")};
_Row RowEXiPolySix_Main = RowOf(67, TabsEXiPolySix_Main);
_Tab TabsEXiPolySix_Mod[kUpperTabs] = {Tab(293, "Mod &", "Arp")};
_Row RowEXiPolySix_Mod = RowOf(68, TabsEXiPolySix_Mod);
_Tab TabsEXiPolySix_EG[kUpperTabs] = {Tab(294, "EG 2", "EG 3")};
_Row RowEXiPolySix_EG = RowOf(69, TabsEXiPolySix_EG);
_Tab TabsEXiPolySix_LFO[kUpperTabs] = {Tab(296, "LFO 1", "LFO 2")};
_Row RowEXiPolySix_LFO = RowOf(70, TabsEXiPolySix_LFO);
_Tab TabsEXiPolySix_AMS[kUpperTabs] = {
    Tab(297, "AMS Mixer", "1/2"), Tab(298, "AMS Mixer", "3/4")};
_Row RowEXiPolySix_AMS = RowOf(71, TabsEXiPolySix_AMS);
// The gap at index 2 holds EG, LFO and AMS Mixer at indexes 3 to 5, as in the sets of 375 and 385.
// The identifiers skip nothing, so 397 stands at index 3, not 2.
_Tab TabsEXiPolySix[kEXiTabs] = {
    Tab(395, "Main", "", &RowEXiPolySix_Main), Tab(396, "Mod &", "Arp", &RowEXiPolySix_Mod), {},
    Tab(397, "EG", "", &RowEXiPolySix_EG),     Tab(398, "LFO", "", &RowEXiPolySix_LFO),
    Tab(399, "AMS Mixer", "", &RowEXiPolySix_AMS)};

_Tab TabsEXiMOD7_Patch[kUpperTabs] = {Tab(300, "Patch", "Panel")};
_Row RowEXiMOD7_Patch = RowOf(72, TabsEXiMOD7_Patch);
// The third entry is empty so that the six VPM tabs fill positions 3 to 8 without a break.
_Tab TabsEXiMOD7_Osc[kUpperTabs] = {
    Tab(301, "Osc Main", ""),  Tab(302, "PCM Osc", ""), {},
    Tab(303, "VPM Osc 1", ""), Tab(304, "VPM Osc 2", ""), Tab(305, "VPM Osc 3", ""),
    Tab(306, "VPM Osc 4", ""), Tab(307, "VPM Osc 5", ""), Tab(308, "VPM Osc 6", "")};
_Row RowEXiMOD7_Osc = RowOf(73, TabsEXiMOD7_Osc);
_Tab TabsEXiMOD7_Filter[kUpperTabs] = {Tab(309, "Filter", ""), Tab(310, "Filter", "Mod")};
_Row RowEXiMOD7_Filter = RowOf(74, TabsEXiMOD7_Filter);
_Tab TabsEXiMOD7_Amp[kUpperTabs] = {
    Tab(311, "Mixers 1-3", ""), Tab(312, "Output", "Mixer"), Tab(313, "Amp", "")};
_Row RowEXiMOD7_Amp = RowOf(75, TabsEXiMOD7_Amp);
_Tab TabsEXiMOD7_EG[kUpperTabs] = {
    Tab(315, "EG 1", "EG 2"), Tab(317, "EG 3", "EG 4"), Tab(319, "EG 5", "EG 6"),
    Tab(321, "EG 7", "EG 8"), Tab(323, "EG 9", "")};
_Row RowEXiMOD7_EG = RowOf(76, TabsEXiMOD7_EG);
// Two gaps part the sequencer and LFO tabs at 0 to 2 from the four AMS mixers at 5 to 8.
_Tab TabsEXiMOD7_Seq[kUpperTabs] = {
    Tab(324, "Step", "Sequencer"), Tab(325, "LFO 1", "LFO 2"),
    Tab(326, "LFO 3", "LFO 4"),    {}, {},
    Tab(327, "AMS Mixer", "1/2"),  Tab(328, "AMS Mixer", "3/4"),
    Tab(329, "AMS Mixer", "5/6"),  Tab(330, "AMS Mixer", "7/8")};
_Row RowEXiMOD7_Seq = RowOf(77, TabsEXiMOD7_Seq);
_Tab TabsEXiMOD7[kEXiTabs] = {
    Tab(400, "Patch", "Panel", &RowEXiMOD7_Patch), Tab(401, "Osc", "", &RowEXiMOD7_Osc),
    Tab(402, "Filter", "", &RowEXiMOD7_Filter),    Tab(403, "Amp &", "Mixer", &RowEXiMOD7_Amp),
    Tab(404, "EG", "", &RowEXiMOD7_EG),            Tab(405, "Seq, LFO &", "AMS Mixer", &RowEXiMOD7_Seq)};

_Tab TabsEXiPiano_Main[kUpperTabs] = {
    Tab(332, "Main", ""), Tab(461, "Str Reso/", "Una Corda")};
_Row RowEXiPiano_Main = RowOf(78, TabsEXiPiano_Main);
// One entry is written; the other five are zeroed and count as empty. The full size of kEXiTabs is
// still needed, since readers of EXiTabSets cannot tell how long an array is.
_Tab TabsEXiPiano[kEXiTabs] = {Tab(410, "Main", "", &RowEXiPiano_Main)};

_Tab TabsEXiEP1_Main[kUpperTabs] = {Tab(335, "Basic", "")};
_Row RowEXiEP1_Main = RowOf(79, TabsEXiEP1_Main);
_Tab TabsEXiEP1_Panel[kUpperTabs] = {Tab(337, "Panel", "IFX/Amp")};
_Row RowEXiEP1_Panel = RowOf(80, TabsEXiEP1_Panel);
_Tab TabsEXiEP1_AMS[kUpperTabs] = {Tab(338, "AMS Mixer", "")};
_Row RowEXiEP1_AMS = RowOf(81, TabsEXiEP1_AMS);
// Three gaps in the middle put the AMS tab at index 5, that is position 9.
_Tab TabsEXiEP1[kEXiTabs] = {
    Tab(415, "Main", "", &RowEXiEP1_Main), Tab(416, "Panel", "", &RowEXiEP1_Panel), {}, {}, {},
    Tab(417, "AMS Mixer", "", &RowEXiEP1_AMS)};

// Indexed by engine value, so the order here must match the list in the header; a new engine needs
// kEXiTabSets raised as well. The entries are plain addresses, fixed before any tab is built. The
// extern declaration in the header is what makes this const array visible to other files.
_Tab* const EXiTabSets[kEXiTabSets] = {TabsEXiCommon, TabsEXiAL1,     TabsEXiCX3,
                                       TabsEXiSTR1,   TabsEXiMS20,    TabsEXiPolySix,
                                       TabsEXiMOD7,   TabsEXiPiano,   TabsEXiEP1};

}  // namespace Nautilus

// ---- Copies -----------------------------------------------------------------------------------

_Tab* CopyTab(const _Tab* tab)
{
    // Null in, null out: this lets CopyRow pass empty positions straight through.
    if (!tab)
        return nullptr;
    // Copies every field, flags and remembered included. For a moment the copy's subRow still
    // points at the source's row.
    auto* copy = new _Tab(*tab);
    // Gives the copy a sub-row of its own. Without this line, deleting the copy would delete a row
    // it shares with the source, which for a template is static data.
    copy->subRow = CopyRow(tab->subRow);
    return copy;
}

// Copies a row and everything below it, CopyRow and CopyTab calling each other in turn. From a
// mode row this goes two rows deep: lower tabs lead to upper rows, whose tabs have a null subRow.
// There is no check for loops, so a row must never be reachable from its own tabs. The caller owns
// the result and frees it with DeleteRow.
_Row* CopyRow(const _Row* row)
{
    // Ends the recursion at a tab without a sub-row.
    if (!row)
        return nullptr;
    // Keeps the number and the current selection, so copying a row in use does not reset it to
    // position 0.
    auto* copy = new _Row{row->number, row->selected, {}};
    // Runs over all ten positions for upper rows too; their last one is null and stays null.
    // kRowTabs has to equal the size of _Row::tabs.
    for (int i = 0; i < kRowTabs; ++i)
        copy->tabs[i] = CopyTab(row->tabs[i]);
    return copy;
}

// Takes only tabs made by CopyTab or otherwise by new. The template tabs are elements of static
// arrays and must never be passed here.
void DeleteTab(_Tab* tab)
{
    if (!tab)
        return;
    // The sub-row goes first, because its pointer is read out of the tab that is freed next.
    DeleteRow(tab->subRow);
    delete tab;
}

// The counterpart of CopyRow, walking the same tree. Each tab and sub-row must have a single
// owner: one placed in two positions would be freed twice. The caller's own pointer is not cleared
// and must not be used afterwards.
void DeleteRow(_Row* row)
{
    if (!row)
        return;
    // Taken by reference, so that the assignment below clears the slot in the row and not a local
    // copy. Empty positions need no test, as DeleteTab returns on null.
    for (_Tab*& tab : row->tabs) {
        DeleteTab(tab);
        tab = nullptr;
    }
    // Last, since the array being walked is part of the row.
    delete row;
}
