// The editor window's patch commands without a display: the parameter clipboard, restoring,
// compare, jumps, the default-value walks, dropped files, the patch-init writer and its text,
// the exports and the close check.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "DocFixture.h"
#include "TempHome.h"
#include "controls/ControlInfo.h"
#include "controls/VTCharStrControl.h"
#include "controls/VTCommon.h"
#include "core/LayerServices.h"
#include "core/EdExtras.h"
#include "core/InstrumentIni.h"
#include "editor/TVTEdit.h"
#include "editor/VTCallback.h"
#include "templates/VTEditorDialogs.h"
#include "templates/VTSmallDialogs.h"
#include "hostshim/FileDialog.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/MsgBox.h"

namespace tvtest {
namespace {

// Services that answer the save question, count it, and record what is written as SysEx.
class CommandBasics : public SendCountingBasics {
public:
    // Each question adds one to asked and gets the scripted answer. The close tests use 2 for
    // cancel, 3 for no and 4 for yes, and the count tells a close that never asked from one that
    // was answered.
    int VerifySave(CWnd*, char*) override
    {
        ++asked;
        return answer;
    }
    // Nothing reaches the disk: the call is noted with its arguments and reported as a success
    // through the 1. The data file itself is not looked at, so the export tests check where and as
    // what a patch goes, not its bytes.
    int DiskMidi(char* folder, char* name, DataFile* file, short type, char* description,
                 VTDataList*) override
    {
        exports.push_back({folder, name, type, description});
        return 1;
    }
    // snprintf returns the length the whole path would need, so a set path gives 1 and an empty
    // one gives 0. A path longer than the buffer is cut and still reported as 1. MainGetInstrPath
    // works the same way.
    int MainGetDataPath(char* buffer, int size) override
    {
        return std::snprintf(buffer, static_cast<size_t>(size), "%s", dataPath.c_str()) > 0;
    }
    int MainGetInstrPath(char* buffer, int size) override
    {
        return std::snprintf(buffer, static_cast<size_t>(size), "%s", instrumentPath.c_str()) > 0;
    }
    // The texts are copied into strings because the char pointers handed to DiskMidi belong to its
    // caller and need not outlive the call.
    struct Export {
        std::string folder, name;
        short type;
        std::string description;
    };
    int answer = 4;  // Yes
    int asked = 0;
    std::vector<Export> exports;
    std::string dataPath;
    std::string instrumentPath;
};

// The whole editor in one object: services, document, owner window and editor window. The members
// are built in the order they are declared, and each uses earlier ones: doc takes basics and
// data.file, window takes doc and owner. Moving one of them up would hand an unbuilt member to
// another.
struct PatchCommands {
    // Type 3 is the default because the patch commands are enabled there. The tests pass 5 for the
    // single-instrument editor, which turns paste, fill, jumps and fast tips off.
    explicit PatchCommands(int programType = 3)
    {
        // An argument of -1 reads the program type without changing it. The old value is kept
        // because the setting reaches beyond this fixture, and the destructor puts it back.
        m_programType = basics->MainProgramType(-1);
        basics->MainProgramType(programType);
        basics->dataPath = MakeTempDir("editdata");
        basics->instrumentPath = MakeTempDir("editinstr");
        SetDefn(doc.Info(), "Test.klt");
        basics->environment = 0;  // the program itself, no plug-in host
        // A fixed count of four ports keeps the tests independent of the MIDI hardware on the
        // machine.
        doc.portCount = [](bool) { return 4; };
    }
    // The window goes first because it holds pointers to the document and the owner, and the
    // document then forgets it before being destroyed itself. The program type and the parameter
    // clipboard outlive the fixture, so they are reset here. Otherwise one test's clipboard would
    // enable paste in the next.
    ~PatchCommands()
    {
        window.reset();
        doc.SetWnd(nullptr);
        VTBasics(nullptr).MainProgramType(m_programType);
        ParameterClipboard().clear();
    }
    // A control bound to logical byte `offset`, its range low to high.
    MidiControl& Add(int id, int offset, int low = 0, int high = 127)
    {
        // The control is handed to the document's list and is not deleted here. The returned
        // reference is good for as long as the list keeps the control, which in these tests is the
        // life of the fixture.
        auto* control = new MidiControl(*doc.Callback());
        control->m_id = static_cast<WORD>(id);
        // Reading and writing use the same offset, so a value put in with SetData comes back from
        // GetData. Tests with several controls give each its own offset, or one edit would show up
        // in another control.
        control->Block().m_retrieveOffset = static_cast<DWORD>(offset);
        control->Block().m_storeOffset = static_cast<DWORD>(offset);
        control->Block().m_min = low;
        control->Block().m_max = high;
        doc.m_controls.Add(control);
        return *control;
    }
    // A control with no binding.
    VTControl& AddUnbound(int id)
    {
        // A plain VTControl rather than a MidiControl, so there is no value to copy. The clipboard
        // test uses it to show that a selection without bound controls counts as nothing to copy.
        auto* control = new VTControl(*doc.Callback());
        control->m_id = static_cast<WORD>(id);
        doc.m_controls.Add(control);
        return *control;
    }
    // Calls the window procedure directly instead of posting, so the command has finished when
    // this returns and the next line can check its effects.
    void Command(UINT id) { window->WindowProc(WM_COMMAND, id, 0); }
    struct State {
        bool enabled = false;
        std::string text = "unchanged";
    };
    // Asks the window how it would show a menu item. The item starts enabled with the text
    // "unchanged", so a false result means the handler switched it off, and a text still reading
    // "unchanged" means the handler set none. The locals behind ui must stay alive through the
    // call, since the handler's answer is read back from them.
    State Update(UINT id)
    {
        BYTE enabled = 1;
        BYTE available = 0;
        int16_t check = 0;
        char text[256] = "unchanged";
        MacCmdUI ui(id, enabled, available, check, text);
        window->WindowProc(WM_UPDATE_CMDUI, id, reinterpret_cast<LPARAM>(&ui));
        return {enabled != 0, text};
    }
    // Returns the path of the INI that the document derives from its definition. It is copied out
    // of the local buffer, so callers may hold it or use it within one expression.
    std::string Ini()
    {
        char path[520] = {};
        doc.CreateIni(path, sizeof path);
        return path;
    }
    // Indexes count from the start of the header, not from the first parameter. The first
    // parameter byte is Patch()[kPatchHeader], as the clipboard text test shows, so these indexes
    // are not the offsets given to Add.
    BYTE* Patch() { return data.file->m_pBody; }

    int m_programType = 5;
    PatchFile data;
    CommandBasics* basics = new CommandBasics;  // the document deletes it
    VTEditDoc doc{basics, data.file};
    TestWnd owner;
    std::unique_ptr<TVTEdit> window = std::make_unique<TVTEdit>(doc.GetEdExtras(), &doc, &owner);
};

// ---- The parameter clipboard --------------------------------------------------------------------

TEST(EditParameterClipboard, CopyPasteAndFill)
{
    PatchCommands f;
    MidiControl& a = f.Add(5, 10);
    MidiControl& b = f.Add(6, 11);
    VTControl& unbound = f.AddUnbound(7);
    f.doc.Callback()->SetData(&a.Block(), 64, false);
    f.doc.Callback()->SetData(&b.Block(), 12, false);

    // Copy takes the selected bound controls and deselects them.
    a.SetSelected(1);
    b.SetSelected(1);
    f.Command(57634);
    // The clipboard is a flat list of id and value pairs in control order: control 5 with 64, then
    // control 6 with 12.
    EXPECT_EQ(ParameterClipboard(), (std::vector<DWORD>{5, 64, 6, 12}));
    EXPECT_FALSE(a.GetSelected());

    // A copy with no bound control selected keeps what was there.
    unbound.SetSelected(1);
    // The selection is not empty here, but it holds nothing with a value. Clearing the clipboard
    // first and then finding nothing to copy would lose the two pairs, which are the four entries
    // counted below.
    f.Command(57634);
    EXPECT_EQ(ParameterClipboard().size(), 4u);

    // Paste lays the pairs on the controls of the same ids and sends the patch.
    f.doc.Callback()->SetData(&a.Block(), 0, false);
    // Both values are zeroed so that the paste has something to change. Without this the checks on
    // 64 and 12 would pass even if paste did nothing.
    f.doc.Callback()->SetData(&b.Block(), 0, false);
    // Forgets earlier sends, so the count below belongs to the paste alone: one whole patch for
    // two changed controls, not one send per control.
    f.basics->sent.clear();
    f.Command(57637);
    EXPECT_EQ(a.GetData(), 64);
    EXPECT_EQ(b.GetData(), 12);
    EXPECT_EQ(f.basics->sent.size(), 1u);
}

// Fill ignores the ids in the pairs and uses just their values, handing the next one to each
// selected control in array order. Control a takes 100 from the first pair, and b takes 99 from
// the second, which its maximum cuts to 15.
TEST(EditParameterClipboard, FillLaysPairsOnTheSelectedInOrderWithinEachRange)
{
    PatchCommands f;
    MidiControl& a = f.Add(1, 10, 0, 127);
    MidiControl& b = f.Add(2, 11, 0, 15);  // a narrower range: the copied value is clamped
    MidiControl& c = f.Add(3, 12);
    a.m_left = 30;  // array order a, b, c
    b.m_left = 20;
    c.m_left = 10;
    // The positions were set after the controls were added, so the list has to be sorted again.
    // The larger m_left comes first, which gives a, b, c. With the order reversed, b would take
    // the 100 and a the 99.
    f.doc.m_controls.Sort();
    // Ids that match no control separate fill from paste: a command that looked the ids up would
    // change nothing here.
    ParameterClipboard() = {90, 100, 91, 99, 92, 7};  // three pairs, ids nobody has
    a.SetSelected(1);
    b.SetSelected(1);
    f.Command(106);
    EXPECT_EQ(a.GetData(), 100);
    EXPECT_EQ(b.GetData(), 15);
    EXPECT_EQ(c.GetData(), 0);  // not selected: the third pair is left over
    EXPECT_FALSE(f.window->IsGadgetSelected());
}

// Paste needs a filled clipboard, fill needs a filled clipboard and a selection, and copy needs
// just a selection. The rows with type 5 meet those needs and are still disabled, so there it is
// the program type that decides.
TEST(EditParameterClipboard, PasteAndFillStatesFollowTheProgramType)
{
    const struct {
        int programType;
        bool clipboard;
        bool selected;
        UINT id;
        bool enabled;
    } cases[] = {
        {3, true, false, 57637, true},  {5, true, false, 57637, false}, {3, false, false, 57637, false},
        {3, true, true, 106, true},     {3, true, false, 106, false},   {5, true, true, 106, false},
        {3, false, true, 57634, true},  {3, false, false, 57634, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " type " << c.programType);
        // A new fixture per row also empties the clipboard, because the previous one cleared it
        // when it was destroyed. The rows without a clipboard depend on that.
        PatchCommands f(c.programType);
        MidiControl& control = f.Add(1, 10);
        control.SetSelected(c.selected ? 1 : 0);
        if (c.clipboard)
            ParameterClipboard() = {1, 5};
        EXPECT_EQ(f.Update(c.id).enabled, c.enabled);
    }
}

// ---- Restore, compare and the default walks -----------------------------------------------------

TEST(EditPatchCommands, RestoreTakesTheSelectedBackAndRestoreAllEverything)
{
    PatchCommands f;
    MidiControl& a = f.Add(1, 10);
    MidiControl& b = f.Add(2, 11);
    // The unedited copy holds 0 for both bytes, so 50 and 60 are the edits that the two restore
    // commands take back.
    f.doc.Callback()->SetData(&a.Block(), 50, false);
    f.doc.Callback()->SetData(&b.Block(), 60, false);
    a.SetSelected(1);
    // Command 114 works on the selection, so a returns to 0 and b keeps its 60 until command 115
    // restores the whole patch.
    f.Command(114);
    EXPECT_EQ(a.GetData(), 0);
    EXPECT_EQ(b.GetData(), 60);
    EXPECT_EQ(f.Update(114).text, "unchanged");  // no current control with a name

    // Just the restore of everything is counted, and it sends the patch once.
    f.basics->sent.clear();
    f.Command(115);
    EXPECT_EQ(b.GetData(), 0);
    EXPECT_EQ(f.basics->sent.size(), 1u);
}

// Compare swaps the unedited patch in, shows a message box and swaps the edits back. With
// transmitting on, each swap sends the patch, which makes two sends. With it suppressed there are
// none, but the data is still swapped.
TEST(EditPatchCommands, CompareWithoutAutoTransmitSwapsTwiceAndSendsNothing)
{
    for (const bool quiet : {true, false}) {
        SCOPED_TRACE(quiet ? "quiet" : "transmitting");
        PatchCommands f;
        f.doc.m_transmitSuppressed = quiet ? 1 : 0;
        f.Patch()[20] = 77;  // the edit; the unedited copy holds 0
        // The alert hook is a plain function pointer and cannot capture, so the fixture and the
        // result travel through the context pointer. The -1 cannot come from a byte, so it would
        // show that the box never opened.
        struct Probe {
            PatchCommands* fixture;
            int heard;
        } probe{&f, -1};
        HsSetAlertHook(
            [](const HsAlert&, void* context) {
                auto* p = static_cast<Probe*>(context);
                // The patch is looked up again at this moment rather than through a pointer saved
                // earlier, so the check holds whether the swap exchanges the bytes or the buffers.
                p->heard = p->fixture->Patch()[20];
                return 0;
            },
            &probe);
        f.basics->sent.clear();
        f.Command(169);
        // The hook is global and probe is local to this pass of the loop, so it is removed before
        // probe goes away. Otherwise a later alert would write into a dead object.
        HsSetAlertHook(nullptr, nullptr);
        const int heard = probe.heard;
        EXPECT_EQ(heard, 0);  // the unedited byte while the box is up
        EXPECT_EQ(f.Patch()[20], 77);
        EXPECT_EQ(f.basics->sent.size(), quiet ? 0u : 2u);
    }
}

// Adds g_shiftAmt to a control's update ids. With a shift of 5 and a count of 3, ids 10, 0 and 12
// become 15, 0 and 17, and the rest stay. A count of 7 is more than the five ids set here, and
// just the first two are walked.
TEST(EditDefaultWalks, ShiftControlIdsMovesAtMostTheFirstTwoOfALongList)
{
    const struct {
        short count;
        std::vector<WORD> expected;
    } cases[] = {
        {0, {10, 0, 12, 13, 14}},
        {3, {15, 0, 17, 13, 14}},  // a zero id stays 0
        {5, {15, 0, 17, 18, 19}},
        {7, {15, 0, 12, 13, 14}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        PatchCommands f;
        MidiControl& control = f.Add(1, 10);
        VTCommon& block = control.Block();
        const WORD ids[5] = {10, 0, 12, 13, 14};
        std::memcpy(block.m_updateIds, ids, sizeof ids);
        block.m_updateCount = c.count;
        // The walk functions get one block at a time and no amount, so the shift is passed in this
        // global. It goes back to 0 right after the walk so that it cannot move ids elsewhere.
        g_shiftAmt = 5;
        f.doc.m_controls.ForEachCommon(&TVTEdit::ShiftControlIds, nullptr);
        g_shiftAmt = 0;
        EXPECT_EQ(std::vector<WORD>(block.m_updateIds, block.m_updateIds + 5), c.expected);
    }
}

TEST(EditDefaultWalks, DefaultsGoIntoTheDataOnlyWhenNotZero)
{
    PatchCommands f;
    MidiControl& a = f.Add(1, 10);
    MidiControl& b = f.Add(2, 11);
    f.doc.Callback()->SetData(&a.Block(), 33, false);
    f.doc.Callback()->SetData(&b.Block(), 44, false);
    // The first walk goes the other way, from the data to the defaults: a's current value 33
    // becomes its default.
    f.doc.m_controls.ForEachCommon(&TVTEdit::AssignDflt, nullptr);
    EXPECT_EQ(a.Block().m_default, 33);
    a.Block().m_default = 9;
    // A default of 0 means that there is none. When the defaults are written into the data, a
    // changes from 33 to 9 and b keeps its 44 instead of being set to 0.
    b.Block().m_default = 0;
    f.doc.m_controls.ForEachCommon(&TVTEdit::DefaultsIntoData, nullptr);
    EXPECT_EQ(a.GetData(), 9);
    EXPECT_EQ(b.GetData(), 44);
    f.doc.m_controls.ForEachCommon(&TVTEdit::SetZeroDflt, nullptr);
    EXPECT_EQ(a.Block().m_default, 0);
}

TEST(EditPatchCommands, APeriodRaisesEverySelectedControl)
{
    PatchCommands f;
    std::vector<MidiControl*> controls = {&f.Add(1, 10), &f.Add(2, 11), &f.Add(3, 12)};
    f.doc.Callback()->SetCurrentGadget(controls[0]);  // making it current leaves it alone selected
    // The selection is made after the current control is set, since setting it would leave just
    // the first one selected.
    for (MidiControl* control : controls)
        control->SetSelected(1);
    // The key goes to the window, not to a control. The period raises by one step, so every
    // selected control goes from 0 to 1, not just the current one.
    f.window->WindowProc(WM_CHAR, '.', 1);
    for (MidiControl* control : controls)
        EXPECT_EQ(control->GetData(), 1) << control->m_id;
}

// ---- Jumps --------------------------------------------------------------------------------------

TEST(EditJumps, AJumpStopsAtTheScrollRangeAndUnnamedOnesShowTheirOrigin)
{
    PatchCommands f;
    // Jump 2 is the one behind command 150, and 151 shows itself as jump 3. The path names the
    // module's INI, but the values are kept apart from it, which is why the last check of this
    // test finds no file there.
    ASSERT_TRUE(InstrumentIniWrite("JumpX", "2", "900", f.Ini().c_str()));
    ASSERT_TRUE(InstrumentIniWrite("JumpY", "2", "40", f.Ini().c_str()));
    ASSERT_TRUE(InstrumentIniWrite("JumpName", "2", "Filter", f.Ini().c_str()));
    // The scroll limits are set by hand, which gives the jump known bounds. The stored 900 is past
    // the 300 allowed and stops there, while 40 lies within 500 and is taken as it is.
    f.window->m_scrollMaxX = 300;
    f.window->m_scrollMaxY = 500;
    f.Command(150);
    EXPECT_EQ(f.window->m_scrollX, 300);
    EXPECT_EQ(f.window->m_scrollY, 40);
    EXPECT_EQ(f.Update(150).text, "2. Filter");  // the menu shows no mnemonic marks
    // Nothing was stored for jump 3, so the menu shows its position, and the missing coordinates
    // read as 0. The item stays enabled, since an unset jump still leads to the origin.
    EXPECT_EQ(f.Update(151).text, "3. (0,0)");
    EXPECT_TRUE(f.Update(151).enabled);
    // The single-instrument editor keeps its jumps off.
    PatchCommands single(5);
    EXPECT_FALSE(single.Update(151).enabled);
    // The marks are the user's: the module's own INI is never written.
    EXPECT_FALSE(std::ifstream(f.Ini()).good());
}

// ---- Files --------------------------------------------------------------------------------------

TEST(EditFiles, DroppedSysExAndMidiFilesGoToTheMainFrameOnlyOutsideTheSingleEditor)
{
    // The extension decides and its case does not matter, so .MID passes. A path that is nothing
    // but ".mid" has no file name before the extension and stays with the editor, as does anything
    // dropped in program type 5.
    const struct {
        int programType;
        const char* path;
        bool toMainFrame;
    } cases[] = {
        {4, "/tmp/song.MID", true}, {4, "/tmp/patch.syx", true}, {5, "/tmp/song.MID", false},
        {4, "/tmp/patch.klp", false}, {4, ".mid", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.path << " type " << c.programType);
        PatchCommands f(c.programType);
        EXPECT_EQ(f.window->DropGoesToMainFrame(c.path), c.toMainFrame);
    }
}

TEST(EditPatchInit, TheSectionListsNonZeroBytesAndTheFullCount)
{
    PatchCommands f;
    // The data type is the last part of the section name, so it has to be set before the section
    // is written.
    std::snprintf(f.doc.Info()->m_dataType, sizeof f.doc.Info()->m_dataType, "Voice");
    f.Patch()[3] = 9;
    f.Patch()[100] = 200;
    ASSERT_TRUE(f.window->WritePatchInit());
    // The instrument type is written in decimal, so 0x1234 gives the section "Patch Init 4660
    // Voice".
    const std::string section = "Patch Init " + std::to_string(0x1234) + " Voice";
    const std::string ini = f.Ini();
    // Count covers the header and the body together, not the number of keys written. A reader
    // needs it because the zero bytes are left out.
    EXPECT_EQ(InstrumentIniInt(section.c_str(), "Count", -1, ini.c_str()), kPatchHeader + kPatchSize);
    EXPECT_EQ(InstrumentIniInt(section.c_str(), "Version", -1, ini.c_str()), 2);
    EXPECT_EQ(InstrumentIniInt(section.c_str(), "3", -1, ini.c_str()), 9);
    EXPECT_EQ(InstrumentIniInt(section.c_str(), "100", -1, ini.c_str()), 200);
    // Keys are byte positions counted from the header. Byte 4 is zero and has no key, so the read
    // falls back to the -1 passed as the default.
    EXPECT_EQ(InstrumentIniInt(section.c_str(), "4", -1, ini.c_str()), -1);
}

TEST(EditPatchInit, TheClipboardTextHasSixteenValuesALineEachLedByATab)
{
    PatchCommands f;
    // Twenty parameters give one full line of sixteen and one of four. The values start after the
    // header, so the byte at kPatchHeader + 16 opens the second line.
    f.doc.Info()->m_paramCount = 20;
    f.Patch()[kPatchHeader] = 1;
    f.Patch()[kPatchHeader + 16] = 17;
    const std::string text = static_cast<const char*>(f.window->PatchInitText());
    // Each line begins with its own line break and tab, and each value ends with a comma and a
    // space, the last one too. The text therefore starts with a break and has none at its end.
    EXPECT_EQ(text, "\r\n\t1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, \r\n\t17, 0, 0, 0, ");
}

TEST(EditExports, TheTypesWriteThroughTheServicesWithTheirExtension)
{
    // The command picks both the extension offered in the file panel and the type number given to
    // DiskMidi, and the two have to agree. For example, 33543 goes with "syx" and type 2.
    const struct {
        UINT id;
        const char* extension;
        short type;
    } cases[] = {{33542, "mid", 1}, {33543, "syx", 2}, {33544, "txt", 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extension);
        PatchCommands f;
        std::snprintf(f.doc.GetEdExtras()->m_name, EdPathText::kSize, "New");
        struct Panel {
            // The control character in the chosen name has to come out as an underscore, giving
            // "My_Patch." and the extension. The escape ends before the P because P is not a hex
            // digit. A letter from A to F in that place would become part of it.
            std::string chosen, folder, extension;
        } panel{f.basics->dataPath + "/My\x01Patch." + c.extension, "", ""};
        HsSetFilePanelHook(
            [](const HsFilePanel& asked, void* context) -> const char* {
                auto* p = static_cast<Panel*>(context);
                p->folder = asked.initialFolder != nullptr ? asked.initialFolder : "";
                p->extension = asked.defaultExtension != nullptr ? asked.defaultExtension : "";
                // The pointer stays valid after the hook returns because the string lives in
                // panel, which outlasts the command.
                return p->chosen.c_str();
            },
            &panel);
        f.Command(c.id);
        HsSetFilePanelHook(nullptr, nullptr);
        EXPECT_EQ(panel.extension, c.extension);
        EXPECT_EQ(panel.folder, f.basics->dataPath);  // no instrument folder: the data path itself
        // This has to stop the test on failure, since the lines below read element 0.
        ASSERT_EQ(f.basics->exports.size(), 1u);
        EXPECT_EQ(f.basics->exports[0].type, c.type);
        EXPECT_EQ(f.basics->exports[0].description, "New");
        EXPECT_EQ(f.basics->exports[0].name, std::string("My_Patch.") + c.extension);
    }
}

// ---- The close check ----------------------------------------------------------------------------

TEST(EditCloseCheck, OnlyASaveThatWentThroughConfirmsTheClose)
{
    // Closing unedited asks nothing and leaves the close unconfirmed, because no question was
    // answered. Cancel and a failed save keep the window open. No and a save that worked let it
    // close and mark it as confirmed.
    const struct {
        const char* name;
        bool edited;
        int answer;
        bool saves;
        bool keptOpen;
        int asked;
        bool confirmed;
    } cases[] = {
        {"unedited", false, 4, true, false, 0, false},
        {"cancel", true, 2, true, true, 1, false},
        {"no", true, 3, true, false, 1, true},
        {"yes, saved", true, 4, true, false, 1, true},
        {"yes, the save failed", true, 4, false, true, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PatchCommands f;
        f.doc.GetEdExtras()->m_modified = c.edited ? 1 : 0;
        f.basics->answer = c.answer;
        // Takes the place of the real save, so a yes can succeed or fail as the row says. The
        // capture by reference is fine because the window is destroyed at the end of the same
        // pass.
        f.window->m_saveHook = [&] { return c.saves; };
        // A result other than zero from message 32977 means that the window stays open.
        EXPECT_EQ(f.window->WindowProc(32977, 0, 0) != 0, c.keptOpen);
        EXPECT_EQ(f.basics->asked, c.asked);
        EXPECT_EQ(f.doc.CanCloseVerified() != 0, c.confirmed);
        // Only the failed save gets here: cancel also keeps the window open, but its answer is 2.
        // The failure must not count as a confirmation, or the second close would go through
        // without a question and lose the edits.
        if (c.keptOpen && c.answer == 4) {
            // Asked again at the next close, the edits still there.
            f.window->WindowProc(32977, 0, 0);
            EXPECT_EQ(f.basics->asked, 2);
            EXPECT_NE(f.doc.GetDirty(), 0);
        }
    }
}

// ---- Remote commands ----------------------------------------------------------------------------

TEST(EditRemoteCommands, WordsAndArgumentsToEffectsOrMonitorLines)
{
    // The first word names the instrument, the second the command, and the rest are its
    // parameters. The argument arrives separately: it is a value for SetVal, a number for Note or
    // Select, and for Transmit 1 is the press and 0 the release.
    struct Case {
        const char* name;
        std::vector<const char*> words;
        int argument;
        int valueOf5;        // control 5 afterwards
        size_t sends;        // whole-patch sends
        const char* monitor; // the line reported, or null for none
    };
    // Three letters and 37 digits make 40 characters, a number too large for any integer type. The
    // string is a named variable because the case table keeps just its c_str pointer.
    const std::string longWord = "Ctl" + std::string(37, '1');
    const Case cases[] = {
        {"sets a control", {"ID12", "setval", "Ctl5"}, 64, 64, 0, nullptr},
        {"lower-case control word", {"ID12", "SetVal", "ctl5"}, 64, 3, 0,
         "OSC Command Error: 3rd parameter should be a Ctl number"},
        {"no control word", {"ID12", "SetVal"}, 64, 3, 0, "OSC Command Error: \"SetVal\" has is missing Ctl info"},
        {"no such control", {"ID12", "SetVal", "Ctl77"}, 64, 3, 0, "OSC Command Error: Ctl77 not Found"},
        {"a 40-character control word", {"ID12", "SetVal", longWord.c_str()}, 64, 3, 0,
         "not Found"},
        {"another instrument", {"ID13", "SetVal", "Ctl5"}, 64, 3, 0, nullptr},
        {"instrument word compared exactly", {"id12", "SetVal", "Ctl5"}, 64, 3, 0, nullptr},
        {"transmit released", {"ID12", "Transmit"}, 0, 3, 0, nullptr},
        {"transmit pressed", {"ID12", "send"}, 1, 3, 1, nullptr},
        {"restore on release too", {"ID12", "Restore"}, 0, 0, 0, nullptr},
        {"note out of range", {"ID12", "Note"}, 9, 3, 0, "OSC Command Error: Play note command range is 1 - 8"},
        {"buffer load out of range", {"ID12", "BufferLoad"}, 0, 3, 0,
         "OSC Command Error: Buffer Load command range is 1 - 4"},
        {"select unknown", {"ID12", "Select"}, 99, 3, 0,
         "OSC Command Error: Select - specificied control doesn't exist"},
        {"block copy short", {"ID12", "BlockCopy", "A"}, 1, 3, 0, "OSC Command BlockCopy has too few parameters"},
        {"unknown word", {"ID12", "Dance"}, 1, 3, 0, "OSC Error: Unknown cmd for editor = Dance"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PatchCommands f;
        f.doc.Info()->m_instrumentId = 12;
        MidiControl& control = f.Add(5, 10);
        // Control 5 starts at 3, so a 3 in the table means that the command left it alone. The 0
        // in the restore row is the unedited value.
        f.doc.Callback()->SetData(&control.Block(), 3, false);
        // Restore works on the selected controls, so without this its row would leave the 3 in
        // place.
        control.SetSelected(1);
        f.basics->sent.clear();
        CStringArray words;
        for (const char* word : c.words)
            words.Add(word);
        // The command arrives as record 149 inside message 0x8000: the words by pointer and the
        // argument as a number stored in a pointer. Both are locals, which works because
        // WindowProc returns after the command is done.
        Message record{};
        record.m_code = 149;
        record.m_args[0] = &words;
        record.m_args[1] = reinterpret_cast<void*>(static_cast<intptr_t>(c.argument));
        f.window->WindowProc(0x8000, 0, reinterpret_cast<LPARAM>(&record));
        EXPECT_EQ(control.GetData(), c.valueOf5);
        EXPECT_EQ(f.basics->sent.size(), c.sends);
        const std::vector<std::string> lines = f.basics->MonitorLines();
        if (c.monitor == nullptr) {
            // The text after the check is built even when the check passes, so it must not read
            // the first line of an empty list.
            EXPECT_TRUE(lines.empty()) << (lines.empty() ? "" : lines[0]);
        } else {
            ASSERT_EQ(lines.size(), 1u);
            // Looks for a part of the line, because the monitor text may hold more than the
            // message. The row with the 40-character word relies on this and checks just the
            // ending.
            EXPECT_NE(lines[0].find(c.monitor), std::string::npos) << lines[0];
        }
    }
}

// With m_commMode at 1 the value changes at once but the send is put off. The test sees it as a
// pending transmit instead of a sent patch.
TEST(EditRemoteCommands, ATransmitOnReleaseBindingSchedulesTheSend)
{
    PatchCommands f;
    f.doc.Info()->m_instrumentId = 12;
    MidiControl& control = f.Add(5, 10);
    control.Block().m_commMode = 1;
    CStringArray words;
    for (const char* word : {"ID12", "SetVal", "Ctl5"})
        words.Add(word);
    f.window->ProcessOSCMessage(words, 20);
    EXPECT_EQ(control.GetData(), 20);
    EXPECT_GT(f.doc.PendingTransmits(), 0);
}

// The first item stays where it is and the second moves in one direction, leaving a gap of 8. The
// first one covers 10 to 50 across and 10 to 40 down, so the second goes to 10 + 30 + 8 = 48 below
// it, or to 10 + 40 + 8 = 58 on its right.
TEST(EditOscLayout, OverlappingItemsMoveApart)
{
    auto item = [](short x, short y) {
        OscLayoutItem i{};
        i.x = x;
        i.y = y;
        i.width = 40;
        i.height = 30;
        return i;
    };
    const struct {
        const char* name;
        OscLayoutItem second;
        short x, y;
    } cases[] = {
        {"same x, lower: 8 pixels under", item(10, 20), 10, 48},
        {"further right: pushed right", item(30, 5), 58, 5},
        {"same place: stays", item(10, 10), 10, 10},
        {"apart: stays", item(200, 10), 200, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<OscLayoutItem> items = {item(10, 10), c.second};
        OSCCollisionFixup(items);
        EXPECT_EQ(items[0].x, 10);
        EXPECT_EQ(items[0].y, 10);
        EXPECT_EQ(items[1].x, c.x);
        EXPECT_EQ(items[1].y, c.y);
    }
}

TEST(EditOscLayout, OnlyStringControlsHandNothingToTheOwner)
{
    PatchCommands f;
    MidiControl& text = f.Add(5, 10);
    text.m_type = 5;  // "String"
    text.SetSelected(1);
    // With just a string control selected the layout is empty, so the owner must not get message
    // 33067 at all.
    f.Command(33601);
    EXPECT_TRUE(f.owner.Count(33067) == 0);
    MidiControl& knob = f.Add(6, 11);
    knob.SetSelected(1);
    // Adding the knob gives two items, both of them the knob's. The string control still adds
    // none.
    const std::vector<OscLayoutItem> items = f.window->BuildOscLayout(true);
    ASSERT_EQ(items.size(), 2u);  // the knob and its title
    EXPECT_EQ(items[0].controlId, 6);
    EXPECT_EQ(items[1].kind, 0);
}

// ---- Storing into a bank of the set -------------------------------------------------------------

// A bank document of the set.
struct BankDocument : FakeDocument {
    PatchFile bank;
    // Returns the bank's own file, which is the same pointer the store fixture puts into
    // m_pBankFile. This is how the open bank and the patch's origin are tied together.
    DataFile* GetDataFile() override { return bank.file; }
    std::vector<int> stored;  // positions record 120 asked for
};

// Puts the patch into a set with one open bank. The set answers the questions about banks, the
// bank document records the positions it is asked to store at, and a hook takes the place of the
// store dialog. The base is complete before this constructor runs, so doc and window can be used
// in it.
struct StoreFixture : PatchCommands {
    StoreFixture()
    {
        set.docType = kDocTypeSet;
        bankDoc.bank.synth()->m_keepsDefinedBits = 1;
        // Record 120 carries the target position as a number stored in a pointer, so it is turned
        // back into an integer rather than followed.
        bankDoc.handler = [this](UINT message, WPARAM, LPARAM lParam) -> LRESULT {
            if (message == 0x8000 && reinterpret_cast<Message*>(lParam)->m_code == 120)
                bankDoc.stored.push_back(static_cast<int>(reinterpret_cast<intptr_t>(
                    reinterpret_cast<Message*>(lParam)->m_args[0])));
            return 0;
        };
        // The set is asked in two ways: record 119 expects one bank document as the result, and
        // message 33212 expects the open banks to be added to an array. The cast to VTDoc* has to
        // come before the pointer loses its type, since the address of a base can differ from that
        // of the whole object.
        set.handler = [this](UINT message, WPARAM, LPARAM lParam) -> LRESULT {
            if (message == 0x8000 && reinterpret_cast<Message*>(lParam)->m_code == 119)
                return reinterpret_cast<LRESULT>(static_cast<VTDoc*>(&bankDoc));
            if (message == 33212)
                reinterpret_cast<CPtrArray*>(lParam)->Add(static_cast<VTDoc*>(&bankDoc));
            return 0;
        };
        doc.SetParentDoc(&set);
        doc.m_pBankFile = bankDoc.bank.file;
        // Position 3 of this bank is where the patch came from. Storing back must go there, while
        // the dialog picks 7, so the recorded number shows which way was taken.
        doc.m_patchNumber = 3;
        window->m_pGrpWnd = &owner;
        // Notes what the dialog would have shown, then chooses the first bank and patch 7. The
        // choice is filled in for every answer, so a cancelled dialog also shows that the choice
        // is ignored unless it is confirmed.
        window->m_storeDialogHook = [this](BankSaveDlg& dialog) -> intptr_t {
            ++dialogs;
            text2 = static_cast<const char*>(dialog.m_text2);
            banks = dialog.m_banks.size();
            dialog.m_bankIndex = 0;
            dialog.m_chosenPatch = 7;
            return answer;
        };
    }
    // The set belongs to this derived part and is destroyed before the base's document, so the
    // document has to let go of it here. Otherwise it would keep a pointer to a dead parent while
    // it is torn down.
    ~StoreFixture() { doc.SetParentDoc(nullptr); }
    FakeDocument set;
    BankDocument bankDoc;
    int dialogs = 0;
    size_t banks = 0;
    std::string text2;
    intptr_t answer = IDCANCEL;
};

TEST(EditStore, ClosingFollowsTheStoreInSettingOrAsks)
{
    // Discard closes without a question and leaves the patch marked as edited, while answer 3 in
    // the dialog clears the mark. Storing back from a ROM bank is not possible, so the dialog
    // opens in spite of the setting and the patch goes to position 7.
    const struct {
        const char* name;
        bool edited;
        int mode;  // the store-in setting: 0 ask, 1 store back, 2 discard
        bool rom;
        intptr_t answer;
        bool keptOpen;
        int dialogs;
        std::vector<int> stored;
        bool dirtyAfter;
    } cases[] = {
        {"unedited", false, 0, false, IDOK, false, 0, {}, false},
        {"discard", true, 2, false, IDOK, false, 0, {}, true},
        {"store back", true, 1, false, IDOK, false, 0, {3}, false},
        {"store back from ROM asks", true, 1, true, IDOK, false, 1, {7}, false},
        {"ask, cancel", true, 0, false, IDCANCEL, true, 1, {}, true},
        {"ask, discard edits", true, 0, false, 3, false, 1, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StoreFixture f;
        f.doc.GetEdExtras()->m_modified = c.edited ? 1 : 0;
        // The document holds the setting plus one: ask is 1, store back is 2 and discard is 3.
        f.doc.m_storeModeSet = c.mode + 1;
        f.bankDoc.bank.synth()->m_romData = c.rom ? 1 : 0;
        f.answer = c.answer;
        EXPECT_EQ(f.window->StorePatchIn(true, false), c.keptOpen);
        EXPECT_EQ(f.dialogs, c.dialogs);
        EXPECT_EQ(f.bankDoc.stored, c.stored);
        EXPECT_EQ(f.doc.GetDirty() != 0, c.dirtyAfter);
        // The ROM notice is expected just where the bank is ROM and the dialog opened. In the
        // other rows text2 is either empty or must not mention it.
        EXPECT_EQ(f.text2.find("is a ROM Bank") != std::string::npos, c.rom && c.dialogs > 0);
    }
}

TEST(EditStore, StoreAndStoreInStates)
{
    StoreFixture f;
    // Both commands need a set around the patch. Once the bank is ROM, storing back is off, and
    // the last checks show both off without a set.
    EXPECT_TRUE(f.Update(33571).enabled);
    EXPECT_TRUE(f.Update(33572).enabled);
    f.bankDoc.bank.synth()->m_romData = 1;
    EXPECT_FALSE(f.Update(33571).enabled);  // a ROM bank never takes the patch
    PatchCommands alone;  // outside a set
    EXPECT_FALSE(alone.Update(33571).enabled);
    EXPECT_FALSE(alone.Update(33572).enabled);
}

// ---- Typed values -------------------------------------------------------------------------------

// A control whose value texts come from a list, or from a format of the value.
class TextsControl : public MidiControl {
public:
    // The parameter and the member share the name texts: inside the parentheses it means the
    // parameter, so the list is moved into the member.
    TextsControl(VTCallback& callback, std::vector<std::string> texts, int popupStyle = 0)
        : MidiControl(callback), texts(std::move(texts)), style(popupStyle)
    {
        m_type = 4;  // "String List"
    }
    bool canNumberEdit() override { return true; }
    int GetPopupStyle() override { return style; }
    void GetString(char* out, int size) override { GetStringForValue(out, size, GetData()); }
    // A value outside the list is written as a plain number. An empty list therefore gives a
    // simple numeric control, which the percentage row and the key test use.
    void GetStringForValue(char* out, int size, int value) override
    {
        if (value >= 0 && static_cast<size_t>(value) < texts.size())
            std::snprintf(out, static_cast<size_t>(size), "%s", texts[static_cast<size_t>(value)].c_str());
        else
            std::snprintf(out, static_cast<size_t>(size), "%d", value);
    }
    std::vector<std::string> texts;
    int style;
};

TEST(EditTypedValue, TheDialogsTextFindsItsValue)
{
    std::vector<std::string> tenths;
    // Builds "0.0" to "1.0" in steps of a tenth, so the index is the value in tenths: entry 5
    // reads "0.5" and entry 10 reads "1.0".
    for (int i = 0; i <= 10; ++i)
        tenths.push_back(std::to_string(i / 10) + "." + std::to_string(i % 10));
    // The spaces around Sawtooth are there on purpose: "saw" has to match the beginning of the
    // text all the same.
    const std::vector<std::string> waves = {"Triangle", " Sawtooth ", "Square"};
    // The typed text is matched against the control's value texts, and the index of the match
    // becomes the value. With style 1 and no list it is a percentage of the range: 50 percent of
    // 127 is 63.5, stored as 63. The last row types 3, which is above the maximum of 2, and gets
    // entry 2, "3 ms".
    const struct {
        const char* name;
        std::vector<std::string> texts;
        int style;
        int high;
        const char* typed;
        int expected;
    } cases[] = {
        {"number pass", tenths, 0, 10, ".5", 5},
        {"equal, case ignored", waves, 0, 2, "square", 2},
        {"prefix pass", waves, 0, 2, "saw", 1},
        {"containment pass", waves, 0, 2, "tooth", 1},
        {"no match keeps the value", waves, 0, 2, "sine", 0},
        {"percentage", {}, 1, 127, "50", 63},
        {"whole number pass", {"1 ms", "2 ms", "3 ms"}, 0, 2, "3", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PatchCommands f;
        auto* control = new TextsControl(*f.doc.Callback(), c.texts, c.style);
        control->Block().m_retrieveOffset = control->Block().m_storeOffset = 10;
        control->Block().m_max = c.high;
        f.doc.m_controls.Add(control);
        f.window->ApplyTypedValue(control, c.typed);
        EXPECT_EQ(control->GetData(), c.expected);
    }
}

TEST(EditTypedValue, KeysOpenTheDialogWithTheTypedCharacterOrStep)
{
    // Digits, letters and the minus open the dialog with that character already in it. A comma
    // steps down by 1, > up by 1, [ down by 10 and } up by 10, all without a dialog. Other signs
    // such as ! do nothing.
    const struct {
        UINT key;
        bool dialog;
        int value;  // after a start of 50
    } cases[] = {
        {'5', true, 50}, {'k', true, 50}, {'-', true, 50}, {'!', false, 50},
        {',', false, 49}, {'>', false, 51}, {'[', false, 40}, {'}', false, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<char>(c.key));
        PatchCommands f;
        auto* control = new TextsControl(*f.doc.Callback(), {});
        control->Block().m_retrieveOffset = control->Block().m_storeOffset = 10;
        f.doc.m_controls.Add(control);
        f.doc.Callback()->SetData(&control->Block(), 50, false);
        std::string shown;
        int dialogs = 0;
        // The dialog is cancelled each time, so the value must still be 50 in the rows that open
        // it. Just the call and the first text are recorded.
        f.window->m_newValueHook = [&](VTGetNewValue& dialog) -> intptr_t {
            ++dialogs;
            shown = static_cast<const char*>(dialog.m_value);
            return IDCANCEL;
        };
        f.window->CharEdit(control, c.key);
        EXPECT_EQ(dialogs, c.dialog ? 1 : 0);
        if (c.dialog) {
            EXPECT_EQ(shown, std::string(1, static_cast<char>(c.key)));
        }
        EXPECT_EQ(control->GetData(), c.value);
    }
}

// ---- Reference texts ----------------------------------------------------------------------------

TEST(EditReferenceTexts, SequencesExpandInPlaceWithinTheirBuffer)
{
    PatchCommands f;
    f.doc.Info()->m_firstNumber = 1;
    auto* osc = new TextsControl(*f.doc.Callback(), {"Saw", "Square"});
    // Replaces the "String List" type that the constructor set, so the text is looked up for a
    // control of type 0.
    osc->m_type = 0;
    osc->Block().m_retrieveOffset = osc->Block().m_storeOffset = 10;
    f.doc.m_controls.Add(osc);
    f.doc.Callback()->SetData(&osc->Block(), 1, false);
    // The table is indexed by control id and has room for 0 to 19. Id 12 has a control, id 3 has
    // an empty slot and id 99 lies past the end, one for each way a reference can turn out.
    f.doc.m_controlsById.assign(20, nullptr);
    f.doc.m_controlsById[12] = osc;
    // Variable 7 holds 12, so "\rV7" refers to the same control as "\r12".
    f.doc.GetEdExtras()->m_vars.Set(7, 12);
    // "\r12" gives the text of the control's current value 1, Square, and "\r12:0" the text of
    // value 0, Saw. "^5" counts from the first patch number: 5 + 1 gives "INT 6". The text after
    // "\d:" replaces a patch without a name and is dropped where no patch is named. With size 8,
    // seven characters and the terminator are left.
    const struct {
        const char* text;
        int size;
        const char* expected;
        int result;
    } cases[] = {
        {"Osc 1: \\r12", 255, "Osc 1: Square", 1},
        {"Osc 1: \\r12:0", 255, "Osc 1: Saw", 1},
        {"Osc \\rV7", 255, "Osc Square", 1},
        {"Wave \\r99 end", 255, "Wave \\r99 end", 1},  // past the table: kept as text
        {"Gone \\r3", 255, "Gone \\r3", 0},           // in the table, no control
        {"Plain\\d:default", 255, "Plain", 1},
        {"Prog ^5", 255, "Prog INT 6", 1},
        {"Prog ^5\\d:Empty", 255, "Prog Empty", 1},
        {"^5 x", 255, " x", 1},                        // no child type: dropped before a space
        {"Osc 1: \\r12", 8, "Osc 1: ", 1},           // cut to the size
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The text is expanded in place, so the buffer is as large as the biggest size in the
        // table and not as small as the text put into it.
        char text[256] = {};
        std::snprintf(text, sizeof text, "%s", c.text);
        EXPECT_EQ(f.window->EdExtraFixupBasicCharStr(text, c.size), c.result);
        EXPECT_STREQ(text, c.expected);
    }
}

// A definition with a child type: "^n" names patch n of that type, asked of the owner; a
// patch nobody names shows its number from the definition's first patch number.
TEST(EditReferenceTexts, ACaretNamesAPatchOfTheDefinitionsChildType)
{
    PatchCommands f;
    f.doc.Info()->m_firstNumber = 1;
    f.doc.Info()->m_legacy202 = 0x0123;
    std::vector<std::pair<intptr_t, intptr_t>> asked;  // type and patch of each name asked for
    // Plays the owner that knows the patch names. Record 31 gives the type in m_args[0] and the
    // patch in m_args[2], and expects the name in the buffer at m_args[1]. Returning 1 says that a
    // name was written, and 0 leaves the caller to use a number.
    f.owner.onMessage = [&](TestWnd&, UINT message, WPARAM, LPARAM lParam) -> int {
        auto* record = reinterpret_cast<Message*>(lParam);
        if (message != 0x8000 || record->m_code != 31)
            return 0;
        const intptr_t type = reinterpret_cast<intptr_t>(record->m_args[0]);
        const intptr_t patch = reinterpret_cast<intptr_t>(record->m_args[2]);
        // Noted before the check below, so that questions without an answer are seen too. The rows
        // that end in INT depend on it.
        asked.emplace_back(type, patch);
        if (type != 0x0123 || patch != 7)
            return 0;
        std::snprintf(static_cast<char*>(record->m_args[1]), 256, "%s", "Strings");
        return 1;
    };
    // Patch 7 has a name just under type 0x0123. With ":9" the owner is asked for type 9, has no
    // name, and the text falls back to 7 + 1 = "INT 8". The space after the reference is kept.
    const struct {
        const char* text;
        const char* expected;
        intptr_t type;
    } cases[] = {
        {"^5 x", "INT 6 x", 0x0123},
        {"^7 x", "Strings x", 0x0123},
        {"^7:9 x", "INT 8 x", 9},  // a type of its own
        {"^7:0 x", "Strings x", 0x0123},  // type 0 is the child type
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        asked.clear();
        char text[256] = {};
        std::snprintf(text, sizeof text, "%s", c.text);
        EXPECT_EQ(f.window->EdExtraFixupBasicCharStr(text, 256), 1);
        EXPECT_STREQ(text, c.expected);
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked.back().first, c.type);
    }
}

TEST(EditReferenceTexts, TwentyLongReferencesStayInTheBuffer)
{
    PatchCommands f;
    auto* control = new TextsControl(*f.doc.Callback(), {std::string(255, 'x')});
    f.doc.m_controls.Add(control);
    f.doc.m_controlsById.assign(10, nullptr);
    f.doc.m_controlsById[5] = control;
    // Twenty references of five characters make a text of 100 that fits easily, but each expands
    // to 255 characters. With a size of 255 the result has to stop at 254 and the terminator.
    std::string text;
    for (int i = 0; i < 20; ++i)
        text += "\\r5:0";
    char buffer[256] = {};
    std::snprintf(buffer, sizeof buffer, "%s", text.c_str());
    EXPECT_EQ(f.window->EdExtraFixupBasicCharStr(buffer, 255), 1);
    EXPECT_EQ(std::string(buffer), std::string(254, 'x'));
}

// ---- Fast tips ----------------------------------------------------------------------------------

// The shell's tips window as the editor reaches it: what it was asked to show.
class TipsRecorder : public VTShellServices {
public:
    // Makes itself the shell's services for as long as it lives. Copying is ruled out because the
    // copy's destructor would unregister the original while it is still in use.
    TipsRecorder() { SetShellServices(this); }
    ~TipsRecorder() override { SetShellServices(nullptr); }
    TipsRecorder(const TipsRecorder&) = delete;
    TipsRecorder& operator=(const TipsRecorder&) = delete;
    bool ShowTips(const char* folder, const char* name, int mode, CWnd* window, const char* title) override
    {
        calls.push_back({folder, name, mode, window, title});
        return shows;
    }
    // The texts are copied, while the window is kept as a pointer just to compare it with the
    // owner.
    struct Call {
        std::string folder, name;
        int mode;
        CWnd* window;
        std::string title;
    };
    std::vector<Call> calls;
    bool shows = true;
};

TEST(EditFastTips, TheEditorTipsOpenUnlessTheInstrumentHasAnHtmlPage)
{
    for (const bool htmlPage : {false, true}) {
        SCOPED_TRACE(htmlPage ? "html page" : "no page");
        PatchCommands f;
        // The definition's folder and its name without the extension decide where both kinds of
        // help are looked for, here "Demo Synth" and "Demo Program" under the instrument path.
        SetDefn(f.doc.Info(), "Demo Synth\\Demo Program.klt");
        const std::string folder = f.basics->instrumentPath + "/Demo Synth";
        if (htmlPage) {
            std::filesystem::create_directories(folder + "/HTML");
            // The stream is a temporary, so the file is written and closed at the end of this
            // statement, before the command looks for it.
            std::ofstream(folder + "/HTML/Demo Program.html") << "<p>help</p>";
        }
        TipsRecorder tips;
        // An HTML page for the program takes precedence, and then the tips window must not be
        // asked at all. The recorder has to exist before this command, or the request would find
        // no services.
        f.Command(129);
        if (htmlPage) {
            EXPECT_TRUE(tips.calls.empty());
            continue;
        }
        ASSERT_EQ(tips.calls.size(), 1u);
        EXPECT_EQ(tips.calls[0].folder, folder);
        EXPECT_EQ(tips.calls[0].name, "Demo Program");
        EXPECT_EQ(tips.calls[0].mode, 1);
        EXPECT_EQ(tips.calls[0].window, &f.owner);
        EXPECT_EQ(tips.calls[0].title, "Fast Tips");
    }
}

TEST(EditFastTips, EnabledOnlyStandAloneOutsideTheSingleEditor)
{
    const struct {
        int programType;
        int environment;
        bool enabled;
    } cases[] = {{3, 0, true}, {4, 0, true}, {5, 0, false}, {3, 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.programType << " environment " << c.environment);
        PatchCommands f(c.programType);
        // Set after the fixture is built, because its constructor sets the environment to 0, the
        // program on its own.
        f.basics->environment = c.environment;
        EXPECT_EQ(f.Update(129).enabled, c.enabled);
        TipsRecorder tips;
        // The command is sent even where the menu item is disabled, so the handler has to refuse
        // by itself and not rely on the menu.
        f.Command(129);
        EXPECT_EQ(tips.calls.size(), c.enabled ? 1u : 0u);
    }
}

// ---- The help line ------------------------------------------------------------------------------

TEST(EditHelpLine, NameThenCcThenHelpGoToTheOwner)
{
    // The line joins name, controller and help with dashes and leaves out the parts that are
    // missing. A name alone gives an empty line, since it would tell nothing new. The controller
    // is stored plus one, so 75 shows as CC #74 and 0 can mean none.
    const struct {
        const char* name;
        int storedCc;  // controller number + 1; 0 none
        const char* help;
        const char* line;
    } cases[] = {
        {"Cutoff", 75, "Filter brightness", "Cutoff - CC #74 - Filter brightness"},
        {"Cutoff", 75, "", "Cutoff - CC #74"},
        {"Cutoff", 0, "Filter brightness", "Cutoff - Filter brightness"},
        {"Cutoff", 0, "", ""},
        {"Level of [[Ctl#5]]", 0, "Mix", "Level of 64 - Mix"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        PatchCommands f;
        MidiControl& referenced = f.Add(5, 10);
        f.doc.Callback()->SetData(&referenced.Block(), 64, false);
        // The table by id has to be built after control 5 is added, because "[[Ctl#5]]" in a name
        // is replaced by that control's value, here 64.
        f.doc.BuildControlsByID();
        MidiControl& control = f.Add(9, 11);
        std::snprintf(control.m_name, sizeof control.m_name, "%s", c.name);
        std::snprintf(control.EditHelp(), VTControl::kHelpSize, "%s", c.help);
        control.Block().m_activeController = static_cast<BYTE>(c.storedCc);
        // A start value that no row expects tells an empty line that was sent from a line that was
        // never sent.
        std::string shown = "nothing";
        f.owner.onMessage = [&](TestWnd&, UINT message, WPARAM, LPARAM lParam) {
            auto* record = reinterpret_cast<Message*>(lParam);
            if (message == 0x8000 && record->m_code == 32)
                shown = static_cast<const char*>(record->m_args[0]);
            return 0;
        };
        f.window->ShowHelpForControl(&control);
        EXPECT_EQ(shown, c.line);
        EXPECT_EQ(std::string(f.window->m_helpText), c.line);
    }
}

// ---- Parent/child references --------------------------------------------------------------------

TEST(EditChildReferences, ListTextsNameTheReferenceAndItsType)
{
    // The last valid caret counts, so "^7 and ^9:2" gives 9 and type 2. A type has to follow the
    // digits directly: the x in "^3x:12" cuts it off, and a colon before the caret is ignored. An
    // overlong number stops at 99999999, which still fits an int.
    const struct {
        const char* text;
        int reference;
        int childType;
    } cases[] = {
        {"Piano ^3:12", 3, 12},    {"Piano ^3x:12", 3, 7}, {"Piano", -1, 7},
        {"Pad ^x5", -1, 7},        {"Pad :5 ^4", 4, 7},    {"Bass ^7 and ^9:2", 9, 2},
        {"^99999999999999:3", 99999999, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Both are set again for each row because the scan leaves them alone when it finds
        // nothing. The -1 and 7 in the table are these starting values.
        int reference = -1;
        int childType = 7;
        ScanChildReference(c.text, reference, childType);
        EXPECT_EQ(reference, c.reference);
        EXPECT_EQ(childType, c.childType);
    }
}

TEST(EditChildReferences, StoredSlotsTakeOnlyWholeReferencesAndTheSetHearsAll)
{
    PatchCommands f;
    FakeDocument set;
    set.docType = kDocTypeSet;
    std::vector<DWORD> references;
    std::vector<DWORD> types;
    // The two arrays belong to the sender, so their contents are copied while the message is being
    // handled. The references come in wParam and the types in lParam, at matching positions.
    set.handler = [&](UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message != 33081)
            return 0;
        const auto* r = reinterpret_cast<const CDWordArray*>(wParam);
        const auto* t = reinterpret_cast<const CDWordArray*>(lParam);
        for (int i = 0; i < r->GetSize(); ++i)
            references.push_back(r->GetAt(i));
        for (int i = 0; i < t->GetSize(); ++i)
            types.push_back(t->GetAt(i));
        return 0;
    };
    f.doc.SetParentDoc(&set);
    DataFile* file = f.doc.GetDataFile();
    // The extra block has to be allocated before GetXtra can return it, and the size has to be
    // that of the whole structure.
    ASSERT_TRUE(AllocChunk(&file->m_pXtra, &file->m_xtraLen, sizeof(DFXtra)));
    DFXtra* extra = GetXtra(file);
    ASSERT_NE(extra, nullptr);
    // Old contents in slots that the new list does not reach. The checks below expect them to be
    // cleared, so the slots are rewritten as a whole and not just filled from the front.
    std::snprintf(extra->m_childNames[2], 32, "%s", "stale");
    extra->m_childValues[5] = 9;

    // An entry is a name, a type and a reference. Just the first and the last have both a type and
    // a reference, and they move up into slots 0 and 1 without gaps. The set still gets all four
    // in order, with the missing reference as -1.
    std::vector<ChildReference> entries = {
        {"Lead", 3, 5}, {"No reference", 3, -1}, {"No type", 0, 2}, {"Pad with a name longer than a slot", 4, 8}};
    f.window->StoreChildReferences(entries);
    // The set is declared after the fixture and is destroyed before it, so the document has to be
    // detached from it first.
    f.doc.SetParentDoc(nullptr);

    EXPECT_STREQ(extra->m_childNames[0], "Lead");
    EXPECT_EQ(extra->m_childValues[0], 3u);
    EXPECT_STREQ(extra->m_childNames[1], "Pad with a name longer than a s");  // 31 characters
    EXPECT_EQ(extra->m_childValues[1], 4u);
    EXPECT_STREQ(extra->m_childNames[2], "");
    EXPECT_EQ(extra->m_childValues[5], 0u);
    EXPECT_EQ(references, (std::vector<DWORD>{5, static_cast<DWORD>(-1), 2, 8}));
    EXPECT_EQ(types, (std::vector<DWORD>{3, 3, 0, 4}));
}

TEST(EditChildReferences, ADropIntoTheCollectionGoesToTheSetOrNowhere)
{
    PatchCommands f;
    TestWnd collection;
    f.window->m_pGrpWnd = &f.owner;
    f.window->m_pDropTarget = &collection;
    f.doc.Info()->m_instrumentId = 1234;

    // Shown relationships: the set copies what the patch uses.
    Message heard{};
    f.owner.onMessage = [&](TestWnd&, UINT message, WPARAM, LPARAM lParam) {
        // The record is copied because it belongs to the sender and may be gone once the handler
        // returns.
        if (message == 0x8000)
            heard = *reinterpret_cast<Message*>(lParam);
        return 0;
    };
    f.window->m_showParentChild = 1;
    f.window->XQParentChildCopy();
    ASSERT_EQ(f.owner.Count(0x8000), 1);
    EXPECT_EQ(heard.m_code, 146);
    EXPECT_EQ(heard.m_bankId, 1234);
    EXPECT_EQ(heard.m_args[0], static_cast<void*>(&collection));
    EXPECT_EQ(heard.m_args[1], static_cast<void*>(f.doc.GetDataFile()));
    // Otherwise, without a child type in the definition, the patch keeps its references.
    f.window->m_showParentChild = 0;
    DataFile* file = f.doc.GetDataFile();
    ASSERT_TRUE(AllocChunk(&file->m_pXtra, &file->m_xtraLen, sizeof(DFXtra)));
    DFXtra* extra = GetXtra(file);
    ASSERT_NE(extra, nullptr);
    // A value that would be cleared if the slots were rewritten. Finding the 6 afterwards shows
    // that the patch's own references were not touched.
    extra->m_childValues[0] = 6;
    const int shown = f.basics->MainShowParentChildRelationships(-1);
    // The program setting is switched on so that it cannot be what prevents the copy. What remains
    // is the definition without a child type. The old setting, read with -1, is put back
    // afterwards.
    f.basics->MainShowParentChildRelationships(1);
    f.window->XQParentChildCopy();
    f.basics->MainShowParentChildRelationships(shown);
    EXPECT_EQ(extra->m_childValues[0], 6u);
    EXPECT_EQ(f.owner.Count(0x8000), 1);
}

// Dropped into the collection, the patch of a definition with a child type keeps the references
// its String Lists' chosen entries make.
TEST(EditChildReferences, ADefinitionsChildTypeLetsThePatchKeepItsReferences)
{
    PatchCommands f;
    f.doc.Info()->m_firstNumber = 1;
    f.doc.Info()->m_legacy202 = 0x0123;
    // Patch 4 of the child type has a name; patch 3 of type 12 has none.
    f.owner.onMessage = [](TestWnd&, UINT message, WPARAM, LPARAM lParam) -> int {
        auto* record = reinterpret_cast<Message*>(lParam);
        if (message != 0x8000 || record->m_code != 31 ||
            reinterpret_cast<intptr_t>(record->m_args[0]) != 0x0123 ||
            reinterpret_cast<intptr_t>(record->m_args[2]) != 4)
            return 0;
        std::snprintf(static_cast<char*>(record->m_args[1]), 256, "%s", "Strings");
        return 1;
    };
    // The lists show their texts through the editor window, as in the program.
    f.doc.Callback()->SetWindow(f.window.get(), f.window.get());
    CStringArray entries;
    for (const char* e : {"Piano ^3:12", "Organ ^4", "Empty"})
        entries.Add(e);
    VTEditDoc::ControlMatrix& table = f.doc.m_matrix;
    // The lists are found through this table, so its rows and columns have to agree with the
    // number of controls pushed into it below, three by one.
    table.rows = 3;
    table.columns = 1;
    table.firstSetting = 3;
    for (int row = 0; row < 3; ++row) {
        auto* list = new VTCharStrControl(*f.doc.Callback());
        list->m_id = static_cast<WORD>(40 + row);
        list->SetStringList(entries);
        list->m_pCommon->m_retrieveOffset = list->m_pCommon->m_storeOffset = static_cast<DWORD>(20 + row);
        list->m_pCommon->m_min = 0;
        list->m_pCommon->m_max = 2;
        f.doc.m_controls.Add(list);
        // The choice is shifted by one against the row, so the order of the slots shows that they
        // follow the rows and not the entries of the list.
        f.doc.Callback()->SetData(list->m_pCommon, (row + 1) % 3, false);  // Organ, Empty, Piano
        // The table just points to a control that was already handed to the document's list, so
        // the list has to keep it for as long as the table is used.
        table.controls.push_back(list);
    }
    DataFile* file = f.doc.GetDataFile();
    ASSERT_TRUE(AllocChunk(&file->m_pXtra, &file->m_xtraLen, sizeof(DFXtra)));
    DFXtra* extra = GetXtra(file);
    ASSERT_NE(extra, nullptr);
    const int shown = f.basics->MainShowParentChildRelationships(-1);
    f.basics->MainShowParentChildRelationships(1);
    f.window->XQParentChildCopy();
    f.basics->MainShowParentChildRelationships(shown);

    // Each reference keeps its list's value text, as the list shows it, under the type it
    // names, the definition's child type when it names none.
    EXPECT_STREQ(extra->m_childNames[0], "Organ Strings");
    EXPECT_EQ(extra->m_childValues[0], 0x0123u);
    // The empty row takes no slot, so Piano moves up to slot 1. Its type 12 has no name for patch
    // 3, so the text shows the number from the first patch number on: 3 + 1 = 4.
    EXPECT_STREQ(extra->m_childNames[1], "Piano INT 4");
    EXPECT_EQ(extra->m_childValues[1], 12u);
    EXPECT_STREQ(extra->m_childNames[2], "");
    EXPECT_EQ(extra->m_childValues[2], 0u);
    // The callback has plain pointers to the window, and the fixture destroys the window before
    // the document, so they are cleared first.
    f.doc.Callback()->SetWindow(nullptr, nullptr);
}

// ---- Panel operations ---------------------------------------------------------------------------

TEST(EditPanelOps, ANewControlOfARegisteredTypeIsAppendedUnsortedAtItsPlace)
{
    PatchCommands f;
    f.Add(1, 10).m_left = 50;
    f.doc.m_controls.Sort();
    // The type is an index into AppControls(), so -1 and the size itself are the nearest values
    // outside it. Both have to return null and leave the list as it was.
    EXPECT_EQ(f.window->SDCreateVTControl(-1, 0, 0), nullptr);
    EXPECT_EQ(f.window->SDCreateVTControl(static_cast<int>(AppControls().size()), 0, 0), nullptr);
    EXPECT_EQ(f.doc.m_controls.GetSize(), 1);

    VTControl* made = f.window->SDCreateVTControl(0, 300, 40);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->m_left, 300);
    EXPECT_EQ(made->m_top, 40);
    // Sorting stays off until the next Sort: a further control lands at the end too.
    MidiControl& later = f.Add(2, 11);
    later.m_left = 400;
    ASSERT_EQ(f.doc.m_controls.GetSize(), 3);
    // In a sorted list the control at 300 would come before the one at 50, since the larger m_left
    // goes first. Finding it at index 1 shows that it was appended.
    EXPECT_EQ(f.doc.m_controls.GetAt(1), made);
    EXPECT_EQ(f.doc.m_controls.GetAt(2), &later);
}

TEST(EditPanelOps, TheTemplateSaveCheckSpeaksOnlyAfterAnImportOrLayerMove)
{
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "changed" : "as loaded");
        PatchCommands f;
        f.doc.m_layoutChanged = changed ? 1 : 0;
        std::string said;
        // The hook cannot capture, so the string is passed as the context. It stays empty if no
        // box opens, which is what the unchanged case expects.
        HsSetAlertHook(
            [](const HsAlert& alert, void* context) {
                *static_cast<std::string*>(context) = alert.text;
                return 0;
            },
            &said);
        f.window->doTmpltSave();
        HsSetAlertHook(nullptr, nullptr);
        EXPECT_EQ(said, changed ? "Can't save a Template after importing or layer moves" : "");
    }
}

}  // namespace
}  // namespace tvtest
