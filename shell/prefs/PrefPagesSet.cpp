// The Set, Tones and Miscellaneous pages.
#include <cstdio>
#include <cstring>

#include "core/Paths.h"
#include "core/Settings.h"
#include "core/VTBasics.h"
#include "hostshim/App.h"
#include "hostshim/Files.h"
#include "shell/prefs/PrefPages.h"

// Edits the Set, Tones and Miscellaneous settings, and names notes for the Tones page. A note is
// shown as name, octave and number, so 61 gives C# 5 (61); it must not be negative, since it
// indexes the name table. The Tones page keeps the chosen tone in m_tone, shows its note and
// velocity, and stores a change to either at once. The Miscellaneous page instead collects texts
// and chosen paths in its controls and writes them in StoreMore.
std::string ToneNoteText(int note)
{
    static const char* const kNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    char text[32];
    std::snprintf(text, sizeof text, "%2s%2d (%d)", kNames[note % 12], note / 12, note);
    return text;
}

// ---- Set -------------------------------------------------------------------------------------

VTPropGroup::VTPropGroup() : VTPropPage(26, "VTPropGroup", nullptr) {}

void VTPropGroup::Bind()
{
    VTBasics*& b = m_basics;
    Check(2098, Of(b, &VTBasics::MainUseSynchronizedEditing));
    Check(2111, Of(b, &VTBasics::MainCreateProToolsMidnamFiles));
    Choice(2060, Of(b, &VTBasics::MainCubaseVersion),
           {"Cubase SX 2", "Cubase SX 3", "Cubase 4", "Cubase 5", "Cubase 6", "Cubase 7",
            "Cubase 8", "Cubase 9", "Cubase 10", "Cubase 11"});
    Check(2099, Of(b, &VTBasics::MainModalPatchNameFiles));
    Check(2128, Of(b, &VTBasics::MainFollowAutomation));
    for (int id = 102; id <= 105; ++id)
        Watch(id);
}

void VTPropGroup::Arrange()
{
    // Type 4 alone keeps 2111 and 2099, and it keeps 2128 only when the environment is not 0.
    const bool several = m_basics->MainProgramType(-1) == 4;
    if (!several) {
        Hide(2111);
        Hide(2099);
    }
    if (!several || m_basics->MainEnvironment(-1) == 0)
        Hide(2128);
}

// ---- Tones -----------------------------------------------------------------------------------

namespace {
constexpr int kToneCount = 101;
constexpr int kToneLength = 102;
// The ids from kTone to kVelocity must stay consecutive, because Command accepts them as a range.
constexpr int kTone = 103;
constexpr int kNote = 104;
constexpr int kVelocity = 105;
// Index 0 of the tones data holds the count and 1 the length. Sixteen notes follow from 2 to 17
// and sixteen velocities from 18 to 33, so the tone in row 3 has its note at 5 and its velocity at
// 21.
constexpr int kNotesAt = 2;
constexpr int kVelocitiesAt = 18;
}  // namespace

VTPropTones::VTPropTones() : VTPropPage(13, "VTPropTones", "Tones") {}

void VTPropTones::Bind()
{
    VTBasics*& b = m_basics;
    Choice(kToneCount, [&b](int v) { return b->MainTonesData(v, 0); }, NumberItems(1, 16));
    Choice(kToneLength, [&b](int v) { return b->MainTonesData(v, 1); }, NumberItems(1, 16));
    // The tone, its note and its velocity are filled in Arrange and act at once (Command).
    Choice(kTone, nullptr, {});
    Choice(kNote, nullptr, {});
    Choice(kVelocity, nullptr, {});
}

// Shows the stored values of tone m_tone. Selecting a row from code sends no selection change, so
// nothing is written back by this.
void VTPropTones::ShowTone()
{
    Combo(kNote)->SetCurSel(m_basics->MainTonesData(-1, kNotesAt + m_tone));
    // The velocity list starts at 1, so velocity 64 is row 63. A stored 0 becomes -1 and leaves
    // the list without a selection.
    Combo(kVelocity)->SetCurSel(m_basics->MainTonesData(-1, kVelocitiesAt + m_tone) - 1);
}

void VTPropTones::Arrange()
{
    CComboBox* tones = Combo(kTone);
    tones->ResetContent();
    for (const std::string& item : NumberItems(1, 16))
        tones->AddString(item.c_str());
    tones->SetCurSel(m_tone);
    CComboBox* notes = Combo(kNote);
    notes->ResetContent();
    // All 128 notes are added in order, so the row is the note number and needs no conversion.
    for (int note = 0; note < 128; ++note)
        notes->AddString(ToneNoteText(note).c_str());
    CComboBox* velocities = Combo(kVelocity);
    velocities->ResetContent();
    for (const std::string& item : NumberItems(1, 127))
        velocities->AddString(item.c_str());
    // Has to come last: rows can be selected only once the note and velocity lists are filled.
    ShowTone();
}

bool VTPropTones::Command(int id, UINT code)
{
    if (code != CBN_SELCHANGE || id < kTone || id > kVelocity)
        return false;
    // Changes that arrive while the page loads are claimed but not stored, so filling the lists
    // cannot alter a tone.
    if (Loading())
        return true;
    if (id == kTone) {
        // An empty selection of -1 becomes tone 0, which keeps both data indexes in range.
        m_tone = HeldTo(Combo(kTone)->GetCurSel(), 0, 15);
        ShowTone();
        return true;
    }
    // A note or a velocity is stored at once.
    const int chosen = Combo(id)->GetCurSel();
    if (chosen < 0)
        return true;
    if (id == kNote)
        m_basics->MainTonesData(chosen, kNotesAt + m_tone);
    else
        m_basics->MainTonesData(chosen + 1, kVelocitiesAt + m_tone);
    SetModified(true);
    return true;
}

// ---- Miscellaneous ---------------------------------------------------------------------------

namespace {
constexpr int kProgramPath = 112;
constexpr int kInstrumentPath = 115;
constexpr int kDataPath = 116;
constexpr int kDefaultFont = 108;
constexpr int kBackgroundFile = 110;
}  // namespace

VTPropMisc::VTPropMisc() : VTPropPage(21, "VTPropMisc", "Miscellaneous") {}

void VTPropMisc::Bind()
{
    VTBasics*& b = m_basics;
    Buttons(102, 106, Of(b, &VTBasics::MainToolbarCorner));
    Check(107, Of(b, &VTBasics::MainNoRegExtensions));
    Watch(kDefaultFont);
    // MainBackground is a free function, not a member of the services object, so this row captures
    // nothing.
    Choice(109, [](int v) { return MainBackground(v); },
           {"None", "Disk File (enter name)", "Orvane", "Stone 1", "Stone 2", "Crinkly", "Fluffy",
            "Fossilly", "Rocky", "Slimy", "Blue"});
    Watch(kBackgroundFile);
    Check(113, Of(b, &VTBasics::MainAutoSave));
    Check(2023, Of(b, &VTBasics::MainAutoSaveLoadDesktop));
    Check(2024, Of(b, &VTBasics::MainApplicationControlBar));
    Number(114, Of(b, &VTBasics::MainAutoSaveMinutes), 1, 255);
    Choice(2060, Of(b, &VTBasics::MainOscLimits), {"TouchOSC", "Lemur"});
    Watch(kProgramPath);
    Watch(kInstrumentPath);
    Watch(kDataPath);
    // Loaded as well as written, so applying the page keeps what was stored.
    Check(2122, Of(b, &VTBasics::AutoClosePluginDlg));
}

void VTPropMisc::Arrange()
{
    // Passing null reads the font name. The field is hidden further down, but StoreMore still
    // takes its text from here.
    SetDlgItemText(kDefaultFont, m_basics->MainDefaultFont(nullptr));
    SetDlgItemText(kBackgroundFile, m_basics->MainBackgroundFile());
    // One buffer serves the three paths in turn, so each must be put in its field before the next
    // call overwrites it.
    char path[256] = {};
    m_basics->MainGetProgramPath(path, sizeof path);
    SetDlgItemText(kProgramPath, path);
    m_basics->MainGetInstrPath(path, sizeof path);
    SetDlgItemText(kInstrumentPath, path);
    m_basics->MainGetDataPath(path, sizeof path);
    SetDlgItemText(kDataPath, path);
    Hide(2024);
    Hide(2062);
    if (m_basics->MainProgramType(-1) == 5)
        for (int id : {113, 114, 2044})
            Hide(id);
    for (int id : {102, 103, 104, 105, 106, kDefaultFont, kProgramPath, kInstrumentPath, kDataPath,
                   2122, 121, 122, 123, 124, 125, 126, 111, 2067, 2070, 2071, 2072, 2073, 2074,
                   2075, 2124, 2125, 2126})
        Hide(id);
    if (m_basics->MainProgramType(-1) != 4)
        for (int id : {2112, 2113, 2060})
            Hide(id);
}

bool VTPropMisc::Command(int id, UINT code)
{
    if (code != BN_CLICKED || id < 121 || id > 126)
        return false;
    std::string path;
    // Buttons 121 to 123 ask for a folder, while 124 to 126 supply a default without asking.
    switch (id) {
    case 121: path = ChooseFolder("Select the Program Path"); break;
    case 122: path = ChooseFolder("Select the Instrument Path"); break;
    case 123: path = ChooseFolder("Select the Data Path"); break;
    case 124: {
        char program[256] = {};
        AfxApplicationPath(program, sizeof program);
        path = program;
        break;
    }
    case 125: path = DefaultInstrumentFolder(); break;
    case 126: path = DefaultDataFolder(); break;
    }
    // A cancelled choice or an unknown default leaves the field and its flag alone.
    if (path.empty())
        return true;
    // Both groups of three run program, instrument, data. Button 122 gives 1 and button 125 gives
    // 4 % 3, also 1, so both lead to the instrument path.
    const int which = (id - 121) % 3;
    SetDlgItemText(which == 0 ? kProgramPath : which == 1 ? kInstrumentPath : kDataPath, path.c_str());
    // StoreMore writes only flagged paths, so those the user never chose here are not set again.
    m_pathChanged[which] = true;
    SetModified(true);
    return true;
}

void VTPropMisc::StoreMore()
{
    // An empty font field keeps the font.
    const std::string font = Text(kDefaultFont, 126);
    if (!font.empty())
        m_basics->MainDefaultFont(font.c_str());
    const std::string picture = Text(kBackgroundFile, 126);
    char* field = m_basics->MainBackgroundFile();
    std::memset(field, 0, 127);
    // Copies at most 126 characters into the 127 cleared bytes, leaving a closing zero. Unlike the
    // font, an empty name is stored and clears the old one.
    std::strncpy(field, picture.c_str(), 126);
    const int fields[3] = {kProgramPath, kInstrumentPath, kDataPath};
    for (int which = 0; which < 3; ++which) {
        if (!m_pathChanged[which])
            continue;
        // A local copy, because the path setters are handed a writable pointer.
        std::string path = Text(fields[which], 255);
        if (which == 0)
            m_basics->MainSetProgramPath(path.data());
        else if (which == 1)
            m_basics->MainSetInstrPath(path.data());
        else
            m_basics->MainSetDataPath(path.data());
        // Lowered once stored, so applying the page again does not set the same path twice.
        m_pathChanged[which] = false;
    }
}
