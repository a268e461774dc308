// What the editor's dialogs compute without a display: parameter lists in the instrument INI's
// overlay, the mini keyboard's placement and keys, generated lines, macros applied to selected
// controls, the template's bitmap names and its global record.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "EditorHarness.h"
#include "TempHome.h"
#include "controls/VTCommon.h"
#include "controls/VTNumericControl.h"
#include "core/InstrumentIni.h"
#include "core/Memory.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Profile.h"
#include "templates/VTEditorDialogs.h"
#include "templates/VTMiniKbdPopup.h"
#include "templates/VTParameterLists.h"
#include "templates/VTSkin.h"
#include "templates/VTTemplateDialogs.h"
#include "templates/VTWndo.h"
#include "tests/platform/helpers/AlertRecorder.h"

namespace {

// A module INI in a fresh instrument folder, holding one stored list.
struct ModuleIni {
    // The folders have to exist before the file is written, because an output stream creates a
    // file but not the directories above it. The text is kept in shipped as well, so a test can
    // later compare the file with what was put there.
    ModuleIni()
    {
        path = tvtest::MakeTempDir("plist") + "/Instruments/Test/Test.ini";
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        shipped = "[Parameter Select List]\nCount=1\n0=Filter,12,13,14,\n";
        // The unnamed stream is destroyed at the end of this statement, which closes the file, so
        // its text can be read back at once.
        std::ofstream(path) << shipped;
    }
    // Reads the file again on each call, so the result shows what is on disk now, while shipped
    // stays as the constructor set it.
    std::string Shipped() const { return tvtest::ReadFileBytes(path); }
    std::string path;
    std::string shipped;
};

}  // namespace

TEST(ParameterLists, EntriesHoldTheNameAndEachIdFollowedByAComma)
{
    // With no ids the comma after the name still stands.
    EXPECT_EQ(ParameterListEntry("Amp", {}), "Amp,");
    EXPECT_EQ(ParameterListEntry("Env", {3, 40, 512}), "Env,3,40,512,");
    const std::string longName(6000, 'n');
    // The limit covers the whole entry: a name of 6000 characters is cut to 4999, which leaves no
    // room for the id.
    EXPECT_EQ(ParameterListEntry(longName.c_str(), {1}).size(), 4999u);
    ModuleIni ini;
    EXPECT_EQ(ParameterListNames(ini.path.c_str()), std::vector<std::string>{"Filter"});
    EXPECT_EQ(ParameterListIds(ini.path.c_str(), 0), (std::vector<int>{12, 13, 14}));
    // The INI counts one list, so index 5 lies past the end and gives an empty vector.
    EXPECT_TRUE(ParameterListIds(ini.path.c_str(), 5).empty());
}

TEST(ParameterLists, ANewListLandsInTheOverlayAndASameNameInOtherCaseAsksFirst)
{
    ModuleIni ini;
    {
        // This recorder lives in a block of its own, so the store without a question is checked
        // apart from the alerts that the cases below raise.
        tvtest::AlertRecorder alerts;
        EXPECT_EQ(StoreParameterList(nullptr, ini.path.c_str(), "Amp", {}), ParameterListStore::Added);
        EXPECT_TRUE(alerts.Alerts().empty());
    }
    char entry[64] = {};
    // Filter holds index 0, so the new list goes to index 1 and Count rises from 1 to 2. The reads
    // go through the instrument INI functions because the file itself stays as shipped.
    InstrumentIniString("Parameter Select List", "1", "", entry, sizeof entry, ini.path.c_str());
    EXPECT_STREQ(entry, "Amp,");
    EXPECT_EQ(InstrumentIniInt("Parameter Select List", "Count", 0, ini.path.c_str()), 2);

    struct Case {
        int answer;  // the alert's button: 0 the first (Yes), 1 No
        ParameterListStore result;
        const char* stored;
    };
    // The order matters: the No case expects the old entry still in place, which could not hold
    // once the Yes case has replaced it.
    for (const Case& c : {Case{1, ParameterListStore::Kept, "Filter,12,13,14,"},
                          Case{0, ParameterListStore::Replaced, "FILTER,7,"}}) {
        tvtest::AlertRecorder alerts(c.answer);
        EXPECT_EQ(StoreParameterList(nullptr, ini.path.c_str(), "FILTER", {7}), c.result);
        EXPECT_EQ(alerts.CountShowing("Filter already exists. Replace it?"), 1);
        InstrumentIniString("Parameter Select List", "0", "", entry, sizeof entry, ini.path.c_str());
        EXPECT_STREQ(entry, c.stored);
        // Replacing writes to the index the old list had, so Count stays at 2 whichever button is
        // chosen.
        EXPECT_EQ(InstrumentIniInt("Parameter Select List", "Count", 0, ini.path.c_str()), 2);
    }
    // Flushing comes before the comparison, so that a write meant for the shipped file could not
    // stay pending and go unnoticed.
    FlushProfile(ini.path.c_str());
    EXPECT_EQ(ini.Shipped(), ini.shipped);
}

TEST(MiniKeyboard, PlacementCentresOnTheControlAndKeepsInsideTheEditor)
{
    struct Case {
        int left, top, width, keys, scrollX, scrollY, client;
        bool opens;
        CRect rect;
    };
    // The left edge is the control's middle less half the keyboard: 278 + 42 - 72 = 248. The clamp
    // at the left comes before the shift from the right edge. In the last case 42 - 384 = -342
    // becomes 0, the right edge would be 768, and moving it back to 748 puts the left at -20.
    const Case cases[] = {
        // Centred on a control 84 wide: 24 keys are 144 pixels.
        {278, 50, 84, 24, 0, 0, 800, true, CRect(248, 50, 392, 84)},
        // Scrolled: moved by minus the scroll position.
        {278, 50, 84, 24, 100, 20, 800, true, CRect(148, 30, 292, 64)},
        // Near the left and top edges: moved to 0.
        {10, -5, 20, 24, 0, 0, 800, true, CRect(0, 0, 144, 34)},
        // Near the right edge: shifted left to end at the client's edge.
        {700, 50, 84, 24, 0, 0, 760, true, CRect(616, 50, 760, 84)},
        // Narrower than the keyboard less 20 pixels: no popup; exactly that wide: one.
        {0, 0, 84, 128, 0, 0, 128 * 6 - 21, false, CRect()},
        // the left edge then goes below 0, which creation takes back to 0
        {0, 0, 84, 128, 0, 0, 128 * 6 - 20, true, CRect(-20, 0, 748, 34)},
    };
    for (const Case& c : cases) {
        CRect rect;
        EXPECT_EQ(VTMiniKbdPopup::Placement(c.left, c.top, c.width, c.keys, c.scrollX, c.scrollY,
                                            c.client, rect),
                  c.opens)
            << c.left << "," << c.top << " in " << c.client;
        // The rectangle has a meaning only when a popup opens, so a refusal is judged by the
        // return value alone.
        if (c.opens) {
            EXPECT_EQ(rect, c.rect) << c.left << "," << c.top << " in " << c.client;
        }
    }
}

// A key's index is (x - 1) / 6, so x 1 to 6 is key 0 and x 7 to 12 is key 1. The last argument of
// KeyAt is true for a press and false for a move.
TEST(MiniKeyboard, KeysAreSixPixelsFromXOneAndBlackByPitchClass)
{
    EXPECT_EQ(VTMiniKbdPopup::KeyAt(CPoint(1, 20), 144, 46, true), 0);
    EXPECT_EQ(VTMiniKbdPopup::KeyAt(CPoint(6, 20), 144, 46, true), 0);
    EXPECT_EQ(VTMiniKbdPopup::KeyAt(CPoint(7, 20), 144, 46, true), 1);
    // Integer division would turn (0 - 1) / 6 into 0, the first key, so x 0 needs its own refusal.
    EXPECT_EQ(VTMiniKbdPopup::KeyAt(CPoint(0, 20), 144, 46, true), -1);
    // The right edge is exclusive: x 143 is the last that can hit a key of a keyboard 144 wide.
    EXPECT_EQ(VTMiniKbdPopup::KeyAt(CPoint(144, 20), 144, 46, true), -1);
    // Above the top there is no key even for a move, unlike at the bottom edge.
    EXPECT_EQ(VTMiniKbdPopup::KeyAt(CPoint(10, -1), 144, 46, false), -1);
    // The bottom edge counts for a move, not for a press.
    EXPECT_EQ(VTMiniKbdPopup::KeyAt(CPoint(10, 46), 144, 46, false), 1);
    EXPECT_EQ(VTMiniKbdPopup::KeyAt(CPoint(10, 46), 144, 46, true), -1);

    // The first argument is the note the keyboard starts on and the second the key's offset from
    // it. Their sum is reduced to a pitch class: 11 + 2 = 13 gives 1, a black key. A sum below 0
    // has to wrap upwards, so -3 counts as 9, a white key.
    EXPECT_FALSE(VTMiniKbdPopup::IsBlackKey(0, 0));
    EXPECT_TRUE(VTMiniKbdPopup::IsBlackKey(0, 1));
    std::string octave;
    for (int k = 0; k < 12; ++k)
        octave += VTMiniKbdPopup::IsBlackKey(0, k) ? 'b' : 'w';
    EXPECT_EQ(octave, "wbwbwwbwbwbw");
    EXPECT_TRUE(VTMiniKbdPopup::IsBlackKey(11, 2));   // C# after B
    EXPECT_TRUE(VTMiniKbdPopup::IsBlackKey(-3, 4));   // A + 4 = C#
    EXPECT_FALSE(VTMiniKbdPopup::IsBlackKey(-3, 0));  // A
}

// Both ends of the range are included, and a first number above the last gives an empty text. The
// width comes from the longer of the two number texts as typed: "01" and "3" make two digits, as
// do "8" and "10". Each line, the last one too, ends in CR LF.
TEST(LargeTextEditor, GenerateNumbersLinesPaddedToTheLongerNumberText)
{
    struct Case {
        const char *prefix, *first, *last, *suffix, *text;
    };
    const Case cases[] = {
        {"", "01", "3", "", "01\r\n02\r\n03\r\n"},
        {"Osc ", "8", "10", ".png", "Osc 08.png\r\nOsc 09.png\r\nOsc 10.png\r\n"},
        {"x", "5", "5", "", "x5\r\n"},
        {"x", "4", "3", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VTEditMacroDlg::Generate(c.prefix, c.first, c.last, c.suffix), c.text) << c.first;
    // Letters after a word's first are lowered, and the double space between words is kept.
    EXPECT_EQ(VTEditMacroDlg::TitleCase("fILTER cutoff  two"), "Filter Cutoff  Two");
}

TEST(ApplyMacro, AnEmptyStoreTextClearsTheStoreMacrosAndFlagsOfTheSelectedControls)
{
    tvtest::EditorHarness h(false);
    std::vector<std::unique_ptr<VTNumericControl>> owned;
    std::vector<VTControl*> selected;
    BYTE oldCode[2] = {0x01, 0xFF};
    for (int i = 0; i < 2; ++i) {
        owned.push_back(std::make_unique<VTNumericControl>(h.cb()));
        VTCommon* block = owned.back()->GetCommon(-1);
        ASSERT_NE(block, nullptr);
        ASSERT_TRUE(VTCommon::DupBuffer(block->m_pStore, block->m_storeLength, oldCode, 2));
        ASSERT_TRUE(VTCommon::DupBuffer(block->m_pRetrieve, block->m_retrieveLength, oldCode, 2));
        block->m_useStoreMacro = 1;
        // The two controls start with different retrieve flags, 0 and 1, so a flag set to one
        // value for all of them would show in one of the two.
        block->m_useRetrieveMacro = i;
        selected.push_back(owned.back().get());
    }
    // Called before the dialog is constructed, so that no settings remembered from an earlier one
    // can reach this one.
    ApplyMacroDlg::ForgetRemembered();
    ApplyMacroDlg dialog;
    // A macro that is switched on with an empty text means clear it; one that is not switched on
    // is left alone, as the retrieve checks below show.
    dialog.m_macroOn[2] = 1;  // Store, its text empty
    // Index 1 is the Y default. The W default is not switched on, so it must keep its 0.
    dialog.m_defaultOn[1] = 1;
    dialog.m_defaults[1] = 42;
    dialog.Apply(selected, h.cb());
    for (int i = 0; i < 2; ++i) {
        const VTCommon* block = selected[static_cast<size_t>(i)]->GetCommon(-1);
        EXPECT_EQ(block->m_pStore, nullptr);
        EXPECT_EQ(block->m_storeLength, 0u);
        EXPECT_EQ(block->m_useStoreMacro, 0);
        EXPECT_EQ(block->m_retrieveLength, 2u);
        EXPECT_EQ(block->m_useRetrieveMacro, i);
        EXPECT_EQ(block->m_defaultY, 42);
        EXPECT_EQ(block->m_defaultW, 0);
    }
}

// An absolute path, or one that climbs with "..", is cut down to the file name, with either kind
// of slash. A plain relative path such as Knobs/big.png keeps its subfolder.
TEST(TemplateBitmaps, StoredNamesLoseADriveAndAnyWayOutOfTheirFolder)
{
    struct Case {
        const char *entry, *stored;
    };
    const Case cases[] = {
        {"C:\\Pics\\a.png", "a.png"},
        {"C:/Pics/b.png", "b.png"},
        {"Knobs/big.png", "Knobs/big.png"},
        {"../../secret.png", "secret.png"},
        {"/etc/pic.png", "pic.png"},
        {"plain.png", "plain.png"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BitmapsDlg::StoredName(c.entry), c.stored) << c.entry;
}

TEST(TemplateGlobalParameters, TheRecordRoundTripsAndAnInitMacroOverAHundredBytesIsRefused)
{
    VTWndo record;
    record.m_number = 321;
    record.m_noScroll = 1;
    record.m_optionValue[2] = 77;
    record.m_layerOrder = 2;
    record.m_skinStyle = 5;
    BYTE* code = nullptr;
    DWORD length = 0;
    ASSERT_TRUE(ReplaceMacro("M V1 = V10 M V2 = V11", 300, 100, &code, &length));
    // With a length of 0 the comparison of the init macros below would hold without any code
    // having made the trip.
    ASSERT_GT(length, 0u);
    std::memcpy(record.m_initMacro, code, length);

    TmpltGlobalParmsDlg dialog;
    dialog.FromRecord(record, true);
    EXPECT_EQ(dialog.m_number, 321);
    EXPECT_EQ(dialog.m_customSkin, 1);
    // The dialog keeps option values as text, so 77 becomes "77" here and has to be parsed back
    // into a number by ToRecord.
    EXPECT_EQ(std::string(dialog.m_values[2]), "77");
    VTWndo back;
    ASSERT_TRUE(dialog.ToRecord(back));
    // The whole array is compared, so the bytes after the code count as well.
    EXPECT_EQ(std::memcmp(back.m_initMacro, record.m_initMacro, sizeof record.m_initMacro), 0);
    EXPECT_EQ(back.m_number, 321);
    EXPECT_EQ(back.m_optionValue[2], 77);
    EXPECT_EQ(back.m_layerOrder, 2);
    EXPECT_EQ(back.m_skinStyle, 5);

    // Sixty assignments make far more code than the init macro's hundred bytes can take.
    std::string longMacro;
    for (int i = 0; i < 60; ++i)
        longMacro += "M V" + std::to_string(i) + " = V10 ";
    dialog.m_initMacro = longMacro.c_str();
    tvtest::AlertRecorder alerts;
    EXPECT_FALSE(dialog.ToRecord(back));
    // A refusal leaves the macro from the earlier successful call in the record.
    EXPECT_EQ(std::memcmp(back.m_initMacro, record.m_initMacro, sizeof record.m_initMacro), 0);
    // The code buffer was allocated by ReplaceMacro and belongs to the test, which gives it back
    // with the length it received.
    FreeMem(reinterpret_cast<char*>(code), length);
}

TEST(SkinPictures, AMissingPictureTakesItsSlotsDefaultWithOneMonitorLineAndNoBox)
{
    tvtest::ScriptedBasics basics;
    VTSkin skin;
    // Starting from the default skin leaves a single slot whose picture cannot be found.
    SetDefaultSkin(skin);
    std::snprintf(skin.bitmapNames[0][0], sizeof skin.bitmapNames[0][0], "No Such Banner.png");
    VTSkinData data;
    tvtest::AlertRecorder alerts;
    ASSERT_TRUE(BuildSkin(&basics, &skin, &data, false));
    EXPECT_TRUE(alerts.Alerts().empty());
    // Only lines that name the missing picture are counted, so other monitor output does not
    // disturb the check.
    int lines = 0;
    for (const std::string& line : basics.MonitorLines())
        lines += line.find("No Such Banner.png") != std::string::npos ? 1 : 0;
    EXPECT_EQ(lines, 1);
    EXPECT_NE(data.bitmaps[0][0], nullptr);
    // The bitmaps that BuildSkin put into data are released by the caller.
    FreeSkin(&data);
}
