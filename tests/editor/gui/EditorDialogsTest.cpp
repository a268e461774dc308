// The editor's dialogs and pop-ups under a display, opened as the editor window opens them:
// each leaves its picture in the test output.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "EditorHarness.h"
#include "EditorWindow.h"
#include "TempHome.h"
#include "controls/VTBitmapControl.h"
#include "controls/VTCommon.h"
#include "controls/VTControl.h"
#include "core/DataFile.h"
#include "core/EdExtras.h"
#include "core/InstrumentIni.h"
#include "core/Memory.h"
#include "core/VTDoc.h"
#include "editor/TVTEdit.h"
#include "editor/VTCallback.h"
#include "editor/VTControlArray.h"
#include "editor/VTEditDoc.h"
#include "editor/VTEditModule.h"
#include "gtk/private/NativeWidgets.h"
#include "hostshim/App.h"
#include "hostshim/Profile.h"
#include "templates/VTEditorDialogs.h"
#include "templates/VTMiniKbdPopup.h"
#include "templates/VTParameterLists.h"
#include "templates/VTSkin.h"
#include "templates/VTSkinsDlg.h"
#include "templates/VTSmallDialogs.h"
#include "templates/VTTemplateDialogs.h"
#include "templates/VTTemplate.h"
#include "templates/VTWndo.h"
#include "tests/midi/gui/helpers/DialogAnswer.h"
#include "tests/platform/gui/helpers/GdkInput.h"
#include "tests/platform/gui/helpers/Pixels.h"
#include "tests/platform/helpers/AlertRecorder.h"
#include "tests/platform/helpers/TestWnd.h"
#include "tests/support/KldFile.h"

namespace {

using tvtest::Editor;

// Opens the editor's dialogs and pop-ups and checks both what they show and what they leave behind
// in INI files, records and the document. The dialogs run modally, so a test first sets up a
// DialogAnswer for the template. Its function runs while the dialog is open, reads or changes the
// controls and closes it. Only then does the command or DoModal return, and the test compares the
// values the function captured. Some tests build a whole editor window and send it commands, while
// others fill a dialog's members directly.
LPARAM PointParam(int x, int y) { return static_cast<LPARAM>((static_cast<unsigned>(y) & 0xFFFF) << 16 | (static_cast<unsigned>(x) & 0xFFFF)); }
// Packs a control's notification as WM_COMMAND carries it, with the code in the upper 16 bits and
// the id in the lower. The id is not masked, so it has to fit 16 bits.
WPARAM NotifyParam(int id, UINT code) { return static_cast<WPARAM>(code) << 16 | static_cast<WPARAM>(id); }

// Looks the pop-up up by its id among the editor's children. The view stays null when there is
// none, so the test needs no access to the editor's own state.
bool KeyboardOpen(CWnd& editor)
{
    HWND view = nullptr;
    editor.GetDlgItem(kMiniKbdId, &view);
    return view != nullptr;
}

GtkWidget* GtkOf(CWnd& window) { return HsNativeOf(window.m_pWindow)->window; }

// Sends the command straight to the dialog and returns once it is handled. It does not look at
// whether the button is shown or enabled, so tests that care check this with IsShown or IsOn.
void Click(CDialog& dialog, int id) { dialog.SendMessage(WM_COMMAND, static_cast<WPARAM>(id), 0); }

// A missing control counts as not shown, so a wrong id gives false and not a crash. IsOn treats it
// the same way.
bool IsShown(CDialog& dialog, int id)
{
    CWnd* item = dialog.GetDlgItem(id);
    return item != nullptr && item->IsWindowVisible() != 0;
}

bool IsOn(CDialog& dialog, int id)
{
    CWnd* item = dialog.GetDlgItem(id);
    return item != nullptr && item->IsWindowEnabled() != 0;
}

std::string ItemText(CDialog& dialog, int id)
{
    CString text;
    dialog.GetDlgItemText(id, text);
    return static_cast<const char*>(text);
}

// A note control: one value per key, its chosen value recorded.
struct NoteKeysControl : VTControl {
    explicit NoteKeysControl(VTCallback& callback)
        : VTControl(callback), block(std::make_unique<VTCommon>(this, &callback))
    {
        std::snprintf(m_name, sizeof m_name, "Split Note");
        // The 24 values from 0 to 23 match the 24 keys that the keyboard test asks for.
        block->m_min = 0;
        block->m_max = 23;
    }
    VTCommon* GetCommon(int n) override { return n <= 0 ? block.get() : nullptr; }
    // A value control takes typed values, as knobs, sliders and numbers do.
    bool canNumberEdit() override { return true; }
    // Records the value in place of storing it, so a test can see both which values were chosen
    // and how many times.
    bool SetValZero(int value) override
    {
        chosen.push_back(value);
        return true;
    }
    // Names a value as note and octave, with 0 as C3. For 13, the remainder 1 gives "C#" and 13 /
    // 12 + 3 gives 4, so the text is "C#4". The value must not be negative, as it indexes the
    // table.
    void GetStringForValue(char* out, int size, int value) override
    {
        static const char* const kNames[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
        std::snprintf(out, static_cast<size_t>(size), "%s%d", kNames[value % 12], value / 12 + 3);
    }
    void Invalidate(bool) override {}
    std::unique_ptr<VTCommon> block;
    std::vector<int> chosen;
};

class EditorDialogs : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(HsInitGtk()) << "no display"; }
    CWinApp m_app;
};

// The window of an editor whose instrument INI holds one parameter list, "Filter".
struct ListEditor : Editor {
    // The entry is the list's name followed by control ids, each with a comma after it.
    ListEditor() : Editor("[Parameter Select List]\nCount=1\n0=Filter,12,13,14,\n")
    {
        char path[520] = {};
        doc->CreateIni(path, sizeof path);
        ini = path;
        // A copy of the INI's bytes as they were at the start. Tests compare it with the file
        // later to show that saving did not touch the file itself.
        shipped = tvtest::ReadFileBytes(ini);
    }
    std::string ini;
    std::string shipped;
};

}  // namespace

// ---- Parameter lists ---------------------------------------------------------------------------

TEST_F(EditorDialogs, SavingAParameterListStoresTheSelectedIdsInTheOverlay)
{
    ListEditor editor;
    editor.Open(500, 400, 480, 380);
    // An empty snapshot would make the later comparison of the files worthless, so the test stops
    // here.
    ASSERT_FALSE(editor.shipped.empty());
    // The command needs a selected control.
    auto* selected = new NoteKeysControl(*editor.doc->Callback());
    selected->m_id = 12;
    editor.doc->m_controls.Add(selected);
    selected->SetSelected(1);
    // Has to be in place before the command is sent, because SendMessage does not return until the
    // dialog has closed.
    tvtest::DialogAnswer answer(VTSaveParameterList::kTemplate, [&](CDialog& dialog) {
        dialog.SetDlgItemText(VTSaveParameterList::kName, "Amp");
        tvtest::SavePicture(GtkOf(dialog), "editor-save-parameter-list");
        Click(dialog, IDOK);
    });
    editor.window->SendMessage(WM_COMMAND, 172, 0);
    ASSERT_TRUE(answer.Answered());
    char entry[64] = {};
    InstrumentIniString("Parameter Select List", "1", "", entry, sizeof entry, editor.ini.c_str());
    // The new list takes the next free index, 1, after "Filter" at 0. Its text is the name and
    // then the id of the one selected control.
    EXPECT_STREQ(entry, "Amp,12,");
    EXPECT_EQ(InstrumentIniInt("Parameter Select List", "Count", 0, editor.ini.c_str()), 2);
    // Writes out whatever is still held in memory, so that a change to the file would show in the
    // bytes read next.
    FlushProfile(editor.ini.c_str());
    EXPECT_EQ(tvtest::ReadFileBytes(editor.ini), editor.shipped);

    // An empty name is told and stores nothing.
    tvtest::AlertRecorder alerts;
    tvtest::DialogAnswer empty(VTSaveParameterList::kTemplate, [&](CDialog& dialog) { Click(dialog, IDOK); });
    editor.window->SendMessage(WM_COMMAND, 172, 0);
    EXPECT_EQ(alerts.CountShowing("No parameter list name entered."), 1);
    // The count is still 2 from the first save, so the refused one added no entry.
    EXPECT_EQ(InstrumentIniInt("Parameter Select List", "Count", 0, editor.ini.c_str()), 2);
}

TEST_F(EditorDialogs, TheParameterListDialogListsNamesAndSelectsTheListsControls)
{
    ListEditor editor;
    editor.Open(500, 400, 480, 380);
    std::vector<VTControl*> made;
    // Ids 12 and 13 are in the "Filter" list and 20 is not. The list also names 14, for which no
    // control exists, and that must do no harm.
    for (int id : {12, 13, 20}) {
        auto* control = new NoteKeysControl(*editor.doc->Callback());
        control->m_id = static_cast<WORD>(id);
        editor.doc->m_controls.Add(control);
        made.push_back(control);
    }
    editor.doc->m_controls.Sort();
    std::vector<std::string> rows;
    bool okBefore = true, okAfter = false;
    tvtest::DialogAnswer answer(VTParameterList::kTemplate, [&](CDialog& dialog) {
        auto& list = static_cast<VTParameterList&>(dialog);
        for (int i = 0; i < list.m_list.GetCount(); ++i) {
            CString row;
            list.m_list.GetText(i, row);
            rows.emplace_back(static_cast<const char*>(row));
        }
        okBefore = IsOn(dialog, IDOK);
        list.m_list.SetCurSel(0);
        // Setting the selection from code sends no change notice, so the button state is refreshed
        // by hand.
        list.EnableOk();
        okAfter = IsOn(dialog, IDOK);
        tvtest::SavePicture(GtkOf(dialog), "editor-parameter-list");
        Click(dialog, IDOK);
    });
    editor.window->SendMessage(WM_COMMAND, 171, 0);
    // The row shows the name alone, without the ids that follow it in the INI.
    EXPECT_EQ(rows, std::vector<std::string>{"Filter"});
    EXPECT_FALSE(okBefore);
    EXPECT_TRUE(okAfter);
    EXPECT_EQ(made[0]->GetSelected(), 1);
    EXPECT_EQ(made[1]->GetSelected(), 1);
    EXPECT_EQ(made[2]->GetSelected(), 0);
}

TEST_F(EditorDialogs, AJumpMarkKeepsItsNameAndTheScrollPositionInTheOverlay)
{
    ListEditor editor;
    editor.Open(300, 200, 900, 700);
    // The offsets are set directly. The mark must save these two numbers and not the window's size
    // or position.
    editor.window->m_scrollX = 120;
    editor.window->m_scrollY = 40;
    // Starts with text so that an empty field read from the dialog can be told from a dialog that
    // never opened.
    std::string shown = "x";
    tvtest::DialogAnswer answer(VTGetJumpName::kTemplate, [&](CDialog& dialog) {
        shown = ItemText(dialog, VTGetJumpName::kName);
        dialog.SetDlgItemText(VTGetJumpName::kName, "Envelopes");
        Click(dialog, IDOK);
    });
    editor.window->SendMessage(WM_COMMAND, 161, 0);  // mark 3
    ASSERT_TRUE(answer.Answered());
    EXPECT_EQ(shown, "");
    char name[64] = {};
    InstrumentIniString("JumpName", "3", "", name, sizeof name, editor.ini.c_str());
    // One mark is spread over three sections, JumpName, JumpX and JumpY, under the same key "3".
    // All three are read back through the overlay, while the file's bytes stay as they were.
    EXPECT_STREQ(name, "Envelopes");
    EXPECT_EQ(InstrumentIniInt("JumpX", "3", 0, editor.ini.c_str()), 120);
    EXPECT_EQ(InstrumentIniInt("JumpY", "3", 0, editor.ini.c_str()), 40);
    FlushProfile(editor.ini.c_str());
    EXPECT_EQ(tvtest::ReadFileBytes(editor.ini), editor.shipped);
}

// ---- Mini keyboard ---------------------------------------------------------------------------

TEST_F(EditorDialogs, TheMiniKeyboardSetsTheKeysValueAndClosesWithoutAChoiceOutside)
{
    Editor editor;
    VTEditModuleInitialize(editor.doc->m_pBasics);
    editor.Open(500, 300, 480, 280);
    VTCallback& callback = *editor.doc->Callback();
    auto* note = new NoteKeysControl(callback);
    // These numbers fix where the keyboard opens. The note's centre is 278 + 84 / 2 = 320, and 24
    // keys of 6 pixels make 144, so the keyboard runs from 320 - 72 = 248 to 392. Its top is the
    // note's top.
    note->m_left = 278;
    note->m_top = 50;
    note->m_width = 84;
    note->m_height = 34;
    editor.doc->m_controls.Add(note);
    callback.SetCurrentGadget(note);

    callback.CreateMiniKbd(note, 24, 0);
    tvtest::Settle(50);
    ASSERT_TRUE(KeyboardOpen(*editor.window));
    CWnd* popup = editor.window->GetDlgItem(kMiniKbdId);
    CRect place;
    popup->GetWindowRect(&place);
    // The pop-up's rectangle is in screen coordinates and has to be turned into the editor's
    // before it can be compared.
    editor.window->ScreenToClient(&place);
    EXPECT_EQ(place, CRect(248, 50, 392, 96));
    // A second request while it is open opens nothing more.
    callback.CreateMiniKbd(note, 24, 0);
    EXPECT_EQ(editor.window->GetDlgItem(kMiniKbdId), popup);

    // The pointer over key 13 (C#4, a black key) names the value in the strip.
    popup->SendMessage(WM_MOUSEMOVE, 0, PointParam(6 * 13 + 3, 20));
    tvtest::Settle(50);
    tvtest::SavePicture(GtkOf(editor.host), "editor-mini-keyboard");
    popup->SendMessage(WM_LBUTTONDOWN, 1, PointParam(6 * 13 + 3, 20));
    tvtest::Settle(50);
    EXPECT_EQ(note->chosen, std::vector<int>{13});
    // Released outside the keys: closed, the editor told there was no choice.
    editor.doc->m_selection = 1;
    // The pointer moves out before the button is released, as it does when a user changes their
    // mind. Both points are negative and must be read as signed 16-bit values.
    popup->SendMessage(WM_MOUSEMOVE, 1, PointParam(-10, -10));
    popup->SendMessage(WM_LBUTTONUP, 0, PointParam(-10, -10));
    tvtest::Settle(50);
    EXPECT_FALSE(KeyboardOpen(*editor.window));
    EXPECT_EQ(editor.doc->m_selection, 0);  // the document heard 33120
    // The list still has its one entry from the press, so letting go outside chose nothing
    // further.
    EXPECT_EQ(note->chosen, std::vector<int>{13});

    // An editor narrower than the keyboard less 20 pixels opens none.
    callback.CreateMiniKbd(note, 128, 0);
    tvtest::Settle(20);
    EXPECT_FALSE(KeyboardOpen(*editor.window));
    // Closing one that is open says so.
    callback.CreateMiniKbd(note, 24, 0);
    // The result says whether there was a keyboard to close, so the second call in a row gives
    // false.
    EXPECT_TRUE(callback.CloseMiniKbd());
    EXPECT_FALSE(callback.CloseMiniKbd());
    VTEditModuleCleanup();
}

// ---- Typed value -----------------------------------------------------------------------------

TEST_F(EditorDialogs, TypingADigitOpensTheValueEntryThatTypingContinues)
{
    Editor editor;
    VTEditModuleInitialize(editor.doc->m_pBasics);
    editor.Open(500, 300, 480, 280);
    VTCallback& callback = *editor.doc->Callback();
    auto* note = new NoteKeysControl(callback);
    editor.doc->m_controls.Add(note);
    callback.SetCurrentGadget(note);
    std::string shown, typed, title, low;
    bool okEmpty = true, okTyped = false;
    tvtest::DialogAnswer answer(VTGetNewValue::kTemplate, [&](CDialog& dialog) {
        shown = ItemText(dialog, VTGetNewValue::kValue);
        CString caption;
        dialog.GetWindowText(caption);
        title = static_cast<const char*>(caption);
        low = ItemText(dialog, VTGetNewValue::kLowest);
        GtkWidget* window = GtkOf(dialog);
        // Real key events sent to the dialog's window, to prove that the field has the focus and
        // the caret stands after the first digit. If the text were selected, the 2 would replace
        // the 7.
        tvtest::Key(window, GDK_KEY_PRESS, GDK_KEY_2, 0);
        tvtest::Key(window, GDK_KEY_RELEASE, GDK_KEY_2, 0);
        tvtest::Settle(50);
        typed = ItemText(dialog, VTGetNewValue::kValue);
        tvtest::SavePicture(window, "editor-new-value");
        static_cast<VTGetNewValue&>(dialog).m_field.SetWindowText("");
        tvtest::Settle(20);
        // OK follows the field's content: off while it is empty and on again once a number is
        // there.
        okEmpty = IsOn(dialog, IDOK);
        static_cast<VTGetNewValue&>(dialog).m_field.SetWindowText("5");
        tvtest::Settle(20);
        okTyped = IsOn(dialog, IDOK);
        // Cancelled so that no value reaches the note control. The test is about opening the entry
        // and typing in it.
        Click(dialog, IDCANCEL);
    });
    // The digit that opens the dialog must not be lost. It is the first character of the field,
    // and the next key makes it "72".
    editor.window->SendMessage(WM_CHAR, '7', 1);
    EXPECT_EQ(shown, "7");
    EXPECT_EQ(typed, "72");
    EXPECT_EQ(title, "Split Note");
    // The lowest value is shown as the control words it: 0 becomes "C3" through GetStringForValue.
    EXPECT_EQ(low, "C3");
    EXPECT_FALSE(okEmpty);
    EXPECT_TRUE(okTyped);
    VTEditModuleCleanup();
}

// ---- Store patch -----------------------------------------------------------------------------

TEST_F(EditorDialogs, TheStorePromptOfTheStoreCommandOffersOkAndACancelThatDiscards)
{
    tvtest::EditorBasics basics;
    tvtest::PatchFile patch;
    tvtest::PatchFile bank;  // a bank without patches: its list stays empty
    // Each flag starts as the opposite of what is expected, so the checks fail if the dialog never
    // opens.
    bool cancelShown = true, libraryShown = true, okOn = false, comboShown = true;
    std::string third;
    tvtest::DialogAnswer answer(BankSaveDlg::kTemplate, [&](CDialog& dialog) {
        cancelShown = IsShown(dialog, IDCANCEL);
        libraryShown = IsShown(dialog, BankSaveDlg::kLibrary);
        comboShown = IsShown(dialog, BankSaveDlg::kBank);
        okOn = IsOn(dialog, IDOK);
        third = ItemText(dialog, 3);
        tvtest::SavePicture(GtkOf(dialog), "editor-store-patch");
        Click(dialog, 3);
    });
    BankSaveDlg dialog;
    dialog.m_text = "Store the Demo Synth Program \"Init\" in the following location...";
    // One bank is given, and its empty list does not keep OK from being enabled. With a single
    // bank there is nothing to choose, and the bank box is hidden.
    dialog.m_banks.push_back({bank.file, nullptr});
    dialog.m_pPatch = patch.file;
    dialog.m_pBasics = &basics;
    // The button's own id, 3, comes back instead of IDCANCEL, so a caller can tell this Cancel
    // from a plain close.
    EXPECT_EQ(dialog.DoModal(), 3);
    EXPECT_FALSE(cancelShown);
    EXPECT_FALSE(libraryShown);
    EXPECT_FALSE(comboShown);
    EXPECT_TRUE(okOn);
    EXPECT_EQ(third, "Cancel");
}

TEST_F(EditorDialogs, CollectionHandsTheEditedPatchToTheMainWindowsCollectionStore)
{
    tvtest::EditorBasics basics;
    tvtest::PatchFile patch;
    tvtest::TestWnd main;
    std::vector<std::pair<UINT, LPARAM>> got;
    main.onMessage = [&](tvtest::TestWnd&, UINT message, WPARAM, LPARAM lParam) {
        // Other messages reach the main window while it is created and used, so only the
        // collection store's message is kept.
        if (message == 33047)
            got.emplace_back(message, lParam);
        return 0;
    };
    main.Create(nullptr, "main", 0, CRect(0, 0, 10, 10), nullptr, 0);
    // The dialog finds the main window through the basics object, so this is set before DoModal.
    basics.m_ownerWnd = &main;
    tvtest::DialogAnswer answer(BankSaveDlg::kTemplate,
                                [&](CDialog& dialog) { Click(dialog, BankSaveDlg::kCollection); });
    BankSaveDlg dialog;
    dialog.m_closing = 1;
    dialog.m_pPatch = patch.file;
    dialog.m_pBasics = &basics;
    // Once the patch is handed over the dialog has nothing left to store itself, and it ends as if
    // cancelled.
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    ASSERT_EQ(got.size(), 1u);
    // The message carries the address of the patch itself, not of a copy.
    EXPECT_EQ(reinterpret_cast<DataFile*>(got[0].second), patch.file);
    // The basics object lets go of the window before it is destroyed.
    basics.m_ownerWnd = nullptr;
    main.DestroyWindow();
}

// ---- Message box -----------------------------------------------------------------------------

TEST_F(EditorDialogs, AMessageBoxShowsOnlyTheButtonsWithCaptions)
{
    struct Case {
        std::vector<const char*> captions;
        int press;  // the button pressed; 0 closes the box
        int result;
        int shown;
    };
    // With one caption the button is 12183 and its result is 0, while closing the same box gives
    // 2. With several captions a pressed button gives its own id, such as 4 for the fourth.
    const Case cases[] = {
        {{"OK"}, 12183, 0, 1},
        {{"OK"}, 0, 2, 1},
        {{"Yes", "No", "Later", "Never"}, 4, 4, 4},
        {{"Yes", "No", "Later"}, 3, 3, 3},
    };
    for (const Case& c : cases) {
        int shown = 0;
        tvtest::DialogAnswer answer(MessageBoxExt::kTemplate, [&](CDialog& dialog) {
            // Goes through all the buttons of the template, so one left visible without a caption
            // would raise the count.
            for (int id : MessageBoxExt::kButtons)
                shown += IsShown(dialog, id) ? 1 : 0;
            if (c.captions.size() == 3)
                tvtest::SavePicture(GtkOf(dialog), "editor-message-box");
            Click(dialog, c.press ? c.press : IDCANCEL);
        });
        MessageBoxExt box;
        box.m_title = "Demo Synth";
        box.m_lines[0] = "The arpeggiator is on.";
        for (size_t i = 0; i < c.captions.size(); ++i)
            box.m_captions[i] = c.captions[i];
        EXPECT_EQ(box.DoModal(), c.result) << c.press;
        EXPECT_EQ(shown, c.shown) << c.press;
    }
}

// ---- Editor macros ---------------------------------------------------------------------------

TEST_F(EditorDialogs, TheDemosMacrosRoundTripAndASlotThatDoesNotCompileIsEmptied)
{
    // Every macro of the demo program's template source.
    std::ifstream source(std::string(TV_RESOURCE_SOURCE_DIR) + "/Instruments/Demo Synth/Demo Program.kltsrc");
    std::vector<std::string> texts;
    // Collects the text after the first "=" of each macro line and leaves out comments and lines
    // that begin with "Use ". The search comes first in the condition, so line[0] is not read from
    // an empty line.
    for (std::string line; std::getline(source, line);)
        if (line.find(" Macro=") != std::string::npos && line[0] != ';' && line.rfind("Use ", 0) != 0)
            texts.push_back(line.substr(line.find('=') + 1));
    // Guards against a source that could not be read, with which every later loop would pass
    // without testing anything.
    ASSERT_GE(texts.size(), 2u);
    tvtest::AlertRecorder alerts;
    BYTE* macros[256] = {};
    DWORD lengths[256] = {};
    std::vector<std::vector<BYTE>> compiled;
    // Stopping at 200 keeps slot 250 free for the macro that does not compile.
    for (size_t i = 0; i < texts.size() && i < 200; ++i) {
        ASSERT_TRUE(ReplaceMacro(texts[i].c_str(), 30000, 30000, &macros[i], &lengths[i]));
        ASSERT_GT(lengths[i], 0u) << texts[i];
        // The bytes are copied because the dialog may replace the buffer of a slot it takes back.
        compiled.emplace_back(macros[i], macros[i] + lengths[i]);
    }
    const int count = static_cast<int>(compiled.size());
    ASSERT_TRUE(alerts.Alerts().empty()) << alerts.Alerts()[0].text;
    std::string shown;
    tvtest::DialogAnswer answer(MacrosDlg::kTemplate, [&](CDialog& dialog) {
        auto& macrosDlg = static_cast<MacrosDlg&>(dialog);
        // Each slot shown and taken back in turn compiles to the same bytes.
        for (int i = 0; i < count; ++i) {
            // Selecting from code does not notify the dialog, so the change message is sent after
            // it. That message makes the dialog take back the text of the slot being left and show
            // the new one.
            macrosDlg.m_list.SetCurSel(i);
            dialog.SendMessage(WM_COMMAND, NotifyParam(MacrosDlg::kList, LBN_SELCHANGE), 0);
        }
        macrosDlg.m_list.SetCurSel(250);
        dialog.SendMessage(WM_COMMAND, NotifyParam(MacrosDlg::kList, LBN_SELCHANGE), 0);
        // An assignment with nothing on its right side, so it cannot compile. The error comes when
        // the slot is left for slot 0 below.
        macrosDlg.m_text.SetWindowText("M V1 = ");
        macrosDlg.m_list.SetCurSel(0);
        dialog.SendMessage(WM_COMMAND, NotifyParam(MacrosDlg::kList, LBN_SELCHANGE), 0);
        shown = ItemText(dialog, MacrosDlg::kText);
        tvtest::SavePicture(GtkOf(dialog), "editor-macros");
        Click(dialog, IDOK);
    });
    MacrosDlg dialog(macros, lengths);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // The texts shown in the dialog were made from the bytes, so equal bytes after compiling show
    // that nothing was lost in either direction.
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(std::vector<BYTE>(macros[i], macros[i] + lengths[i]), compiled[static_cast<size_t>(i)]) << i;
    // The failed slot must be empty in both arrays, as a length without a buffer would mislead
    // code that reads them as a pair.
    EXPECT_EQ(macros[250], nullptr);
    EXPECT_EQ(lengths[250], 0u);
    EXPECT_GE(alerts.Alerts().size(), 1u);
    EXPECT_FALSE(shown.empty());
    // Frees what the slots hold now, which need not be the buffers compiled at the start. Each is
    // freed with its current length.
    for (int i = 0; i < 256; ++i)
        if (macros[i])
            FreeMem(reinterpret_cast<char*>(macros[i]), lengths[i]);
}

// ---- Undo history ----------------------------------------------------------------------------

TEST_F(EditorDialogs, TheUndoHistoryListsOldestFirstAndAuditionChangesNothing)
{
    tvtest::EditorBasics basics;
    std::vector<std::unique_ptr<BackupData>> states;
    for (const char* label : {"Original Patch", "Randomize", "Recall Buffer 2"}) {
        tvtest::PatchFile patch;
        // Each patch file lives for one turn of the loop, so the state gets a duplicate of its
        // data.
        states.push_back(std::make_unique<BackupData>(AllocDataDup(patch.file), label));
    }
    std::vector<std::string> rows;
    bool okBefore = true, auditionAfter = false;
    tvtest::DialogAnswer answer(VTEditUndo::kTemplate, [&](CDialog& dialog) {
        auto& undo = static_cast<VTEditUndo&>(dialog);
        for (int i = 0; i < undo.m_list.GetCount(); ++i) {
            CString row;
            undo.m_list.GetText(i, row);
            rows.emplace_back(static_cast<const char*>(row));
        }
        // True if either button was on, so the one check below covers both.
        okBefore = IsOn(dialog, IDOK) || IsOn(dialog, VTEditUndo::kAudition);
        undo.m_list.SetCurSel(1);
        undo.EnableButtons();
        auditionAfter = IsOn(dialog, VTEditUndo::kAudition);
        // Audition leaves the dialog open, which is why OK can be pressed after it.
        Click(dialog, VTEditUndo::kAudition);
        tvtest::SavePicture(GtkOf(dialog), "editor-undo-history");
        Click(dialog, IDOK);
    });
    VTEditUndo dialog;
    dialog.m_pStates = &states;
    dialog.m_pBasics = &basics;
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.m_selected, 1);
    EXPECT_EQ(rows, (std::vector<std::string>{"Original Patch", "Randomize", "Recall Buffer 2"}));
    EXPECT_FALSE(okBefore);
    EXPECT_TRUE(auditionAfter);
    // Both entries come from the audition, in this order. OK itself adds none, as it only reports
    // the selected row to the caller.
    EXPECT_EQ(basics.Actions(), (std::vector<std::string>{"PatchBay", "SendDataFile"}));
    EXPECT_EQ(states.size(), 3u);
}

TEST_F(EditorDialogs, RestoringTheOldestStateFromTheHistoryKeepsItAndAddsTwoStates)
{
    Editor editor;
    editor.Open(400, 300, 380, 280);
    DataFile* file = editor.doc->GetDataFile();
    ASSERT_NE(file, nullptr);
    // One byte of the patch body serves as a marker: 11, 22 and 33 tell the three states apart.
    file->m_pBody[5] = 11;
    editor.doc->CreateBackup();  // the oldest: 11
    file->m_pBody[5] = 22;
    editor.doc->CreateBackup();
    // This value is not backed up by the test. It would be lost if restoring did not save the
    // current state first.
    file->m_pBody[5] = 33;
    tvtest::DialogAnswer answer(VTEditUndo::kTemplate, [&](CDialog& dialog) {
        auto& undo = static_cast<VTEditUndo&>(dialog);
        undo.m_list.SetCurSel(0);
        undo.EnableButtons();
        Click(dialog, IDOK);
    });
    editor.window->SendMessage(WM_COMMAND, 33574, 0);
    ASSERT_TRUE(answer.Answered());
    EXPECT_EQ(file->m_pBody[5], 11);
    // Two states existed and the restore adds two. The one at index 2 holds the 33 from just
    // before it, so the user can go back, and index 0 still holds 11.
    ASSERT_EQ(editor.doc->m_backups.size(), 4u);
    EXPECT_EQ(editor.doc->m_backups[0]->file->m_pBody[5], 11);
    EXPECT_EQ(editor.doc->m_backups[2]->file->m_pBody[5], 33);  // before the restore
}

// ---- Small dialogs ---------------------------------------------------------------------------

TEST_F(EditorDialogs, TheLayerListSelectsTheLinesOfTheLayersInUse)
{
    tvtest::EditorHarness h(false);
    VTControlArray controls;
    // Two controls share layer 3, which must give one selected line and not two.
    for (int layer : {3, 12, 3}) {
        auto* control = new NoteKeysControl(h.cb());
        control->m_layer = static_cast<WORD>(layer);
        controls.Add(control);
    }
    std::vector<int> selected;
    int rows = 0;
    tvtest::DialogAnswer answer(VTLayerList::kTemplate, [&](CDialog& dialog) {
        auto& list = static_cast<VTLayerList&>(dialog);
        rows = list.m_list.GetCount();
        int chosen[16] = {};
        const int n = list.m_list.GetSelItems(16, chosen);
        selected.assign(chosen, chosen + n);
        tvtest::SavePicture(GtkOf(dialog), "editor-layer-list");
        Click(dialog, IDOK);
    });
    VTLayerList dialog;
    dialog.m_pControls = &controls;
    dialog.DoModal();
    EXPECT_EQ(rows, 6000);
    // A line's index is its layer number, so the selected indexes can be compared with the layers
    // directly.
    EXPECT_EQ(selected, (std::vector<int>{3, 12}));
    // Frees the controls made above, while the harness whose callback they were given still
    // exists.
    controls.DeleteAll();
}

TEST_F(EditorDialogs, PasteOverridesAndNumbersComeBackOnOk)
{
    // These settings are global, so they are cleared first to make sure that the values read later
    // come from the dialog.
    OverrideLayer = 0;
    OverrideLayerValue = 0;
    tvtest::DialogAnswer answer(VTPasteOverride::kTemplate, [&](CDialog& dialog) {
        dialog.CheckDlgButton(12142, 1);
        dialog.SetDlgItemText(12143, "250");
        dialog.CheckDlgButton(12144, 1);
        dialog.SetDlgItemText(12188, "-4");
        tvtest::Settle(50);
        tvtest::SavePicture(GtkOf(dialog), "editor-paste-override");
        Click(dialog, IDOK);
    });
    VTPasteOverride overrides;
    // The dialog works on its own copy: Load fills it from the globals and Store writes it back.
    // Without the call to Store after OK, the globals would keep their old values.
    overrides.Load();
    ASSERT_EQ(overrides.DoModal(), IDOK);
    overrides.Store();
    EXPECT_EQ(OverrideLayer, 1);
    EXPECT_EQ(OverrideLayerValue, 250);
    EXPECT_EQ(OffsetLayerBy, 1);
    EXPECT_EQ(OffsetLayerValue, -4);
    // This box was not ticked, so its setting must come back as off.
    EXPECT_EQ(MaintainCurrentIDs, 0);
    // Set back so that tests which run later in this process do not inherit the overrides.
    OverrideLayer = 0;
    OverrideLayerValue = 0;
    OffsetLayerBy = 0;
    OffsetLayerValue = 0;

    std::string message;
    tvtest::DialogAnswer number(GetNumber::kTemplate, [&](CDialog& dialog) {
        message = ItemText(dialog, GetNumber::kMessage);
        dialog.SetDlgItemText(GetNumber::kNumber, "1234");
        tvtest::SavePicture(GtkOf(dialog), "editor-get-number");
        Click(dialog, IDOK);
    });
    GetNumber prompt;
    prompt.m_message = "Enter the layer number to assign the selected controls to...";
    ASSERT_EQ(prompt.DoModal(), IDOK);
    EXPECT_EQ(prompt.m_number, 1234);
    EXPECT_EQ(message, "Enter the layer number to assign the selected controls to...");
}

// ---- Template bitmaps and global parameters ----------------------------------------------------

TEST_F(EditorDialogs, AFileFromOutsideTheFoldersIsAddedByNameAndOkStoresBareNames)
{
    tvtest::EditorHarness h(false);
    EdExtras extras;
    extras.m_bitmapNames.Add("Knob.png");
    extras.m_bitmapCount = 1;
    tvtest::AlertRecorder alerts;
    std::vector<std::string> rows;
    tvtest::DialogAnswer answer(BitmapsDlg::kTemplate, [&](CDialog& dialog) {
        auto& bitmaps = static_cast<BitmapsDlg&>(dialog);
        // The file is outside the folders, so the user is told, but its name is still added
        // without the path.
        bitmaps.AddFile("/nowhere/else/Outside.png");
        // A typed path goes into the list as it stands, and it is cut to "a.png" only when OK
        // stores the names. The cut has to know the backslash as a separator.
        dialog.SetDlgItemText(BitmapsDlg::kAddText, "C:\\Pics\\a.png");
        Click(dialog, BitmapsDlg::kAdd);
        for (int i = 0; i < bitmaps.m_list.GetCount(); ++i) {
            CString row;
            bitmaps.m_list.GetText(i, row);
            rows.emplace_back(static_cast<const char*>(row));
        }
        tvtest::SavePicture(GtkOf(dialog), "editor-template-bitmaps");
        Click(dialog, IDOK);
    });
    BitmapsDlg dialog(&extras, h.cb());
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(rows, (std::vector<std::string>{"Knob.png", "Outside.png", "C:\\Pics\\a.png"}));
    // One alert for three rows: the typed path raised none.
    EXPECT_EQ(alerts.CountShowing("File not found in module folder"), 1);
    ASSERT_EQ(extras.m_bitmapCount, 3);
    EXPECT_STREQ(extras.m_bitmapNames[2], "a.png");
}

TEST_F(EditorDialogs, TheGlobalParametersDialogShowsTheRecordAndTakesTheListsBack)
{
    VTWndo record;
    record.m_number = 7;
    record.m_layerOrder = 1;
    record.m_skinStyle = 3;
    TmpltGlobalParmsDlg dialog;
    dialog.FromRecord(record, false);
    bool hidden = false;
    tvtest::DialogAnswer answer(TmpltGlobalParmsDlg::kTemplate, [&](CDialog& shown) {
        // The function receives the base class, so it is cast to reach the list members.
        auto& global = static_cast<TmpltGlobalParmsDlg&>(shown);
        hidden = !IsShown(shown, TmpltGlobalParmsDlg::kOptionC) && !IsShown(shown, TmpltGlobalParmsDlg::kOptionChoice);
        EXPECT_EQ(global.m_orderList.GetCurSel(), 1);
        EXPECT_EQ(global.m_styleList.GetCount(), 16);
        // Order is changed from 1 to 2 and nothing else is touched. The skin style and the number
        // must therefore come back as the record gave them, 3 and 7.
        global.m_orderList.SetCurSel(2);
        tvtest::SavePicture(GtkOf(shown), "editor-template-globals");
        Click(shown, IDOK);
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(hidden);
    EXPECT_EQ(dialog.m_order, 2);
    EXPECT_EQ(dialog.m_skinStyle, 3);
    EXPECT_EQ(dialog.m_number, 7);
}

// ---- Skins -----------------------------------------------------------------------------------

TEST_F(EditorDialogs, SkinsAreNamedSavedOnlyAfterAskingAndDeletedToNone)
{
    tvtest::EditorBasics basics;
    const std::string ini = SkinsIni(&basics);
    std::filesystem::create_directories(std::filesystem::path(ini).parent_path());
    // Holds one skin, "Dark", with one key of its own, so that a replacement or a deletion can be
    // seen.
    std::ofstream(ini) << "[File Exists]\nisValid=1\n[Skins]\nCount=1\n0=Dark\n[Dark]\nCM1=255\n";
    // Flushed so that the bytes read next match what the profile functions see.
    FlushProfile(ini.c_str());
    const std::string before = tvtest::ReadFileBytes(ini);
    std::string cleared = "x";
    bool replaced = true;
    std::string afterNo, afterDelete;
    tvtest::AlertRecorder alerts(1);  // No to every question
    tvtest::DialogAnswer answer(VTSkinsDlg::kTemplate, [&](CDialog& dialog) {
        auto& skins = static_cast<VTSkinsDlg&>(dialog);
        // A picture name without ".png" or ".bmp" is cleared when the skin is read.
        dialog.SetDlgItemText(VTSkinsDlg::kFirstName, "Banner Without Ending");
        // Reads the dialog's fields into the working skin, which is the step that drops the bad
        // picture name.
        skins.GetSkin();
        cleared = skins.m_work.bitmapNames[0][0];
        tvtest::SavePicture(GtkOf(dialog), "editor-skins");
        // "Custom" is refused.
        tvtest::DialogAnswer name(VTGetSkinName::kTemplate, [&](CDialog& ask) {
            ask.SetDlgItemText(101, "custom");
            Click(ask, IDOK);
        });
        skins.SaveSkinClicked();
        // An existing name asks first; No writes nothing.
        replaced = skins.SaveSkin("dark");
        FlushProfile(ini.c_str());
        afterNo = tvtest::ReadFileBytes(ini);
        Click(dialog, IDCANCEL);
    });
    VTSkinsDlg dialog(&basics, &DefaultVTSkin(), &DefaultVTSkinData());
    dialog.DoModal();
    EXPECT_EQ(cleared, "");
    EXPECT_EQ(alerts.CountShowing("Can't name a skin \"Custom\""), 1);
    EXPECT_EQ(alerts.CountShowing("dark already exists. Replace it?"), 1);
    EXPECT_FALSE(replaced);
    EXPECT_EQ(afterNo, before);

    // From here on questions are answered with Yes, so the deletion goes ahead.
    tvtest::AlertRecorder yes(0);
    tvtest::DialogAnswer remove(VTSkinsDlg::kTemplate, [&](CDialog& shown) {
        auto& skins = static_cast<VTSkinsDlg&>(shown);
        skins.m_skins.SetCurSel(0);
        skins.DeleteSkin();
        Click(shown, IDCANCEL);
    });
    VTSkinsDlg again(&basics, &DefaultVTSkin(), &DefaultVTSkinData());
    again.DoModal();
    FlushProfile(ini.c_str());
    // The default is -1, so a result of 0 proves that the count was written and not simply
    // removed.
    EXPECT_EQ(GetPrivateProfileInt("Skins", "Count", -1, ini.c_str()), 0);
    char left[16] = {};
    // The skin's own section has to go as well as its entry in the list.
    GetPrivateProfileString("Dark", "CM1", "", left, sizeof left, ini.c_str());
    EXPECT_STREQ(left, "");
}

// The colour table shows each colour as a swatch in a raised frame, and a chosen name reaches
// the skin cut to 15 characters.
TEST_F(EditorDialogs, TheColourTableDrawsEachColourAndKeepsItsName)
{
    VTSkin skin;
    SetDefaultSkin(skin);
    // Colours keep red in the lowest byte, so 0x0000FF is red and 0xFF0000 is blue. The first and
    // the last entry of the table are probed.
    skin.colours[0] = 0x0000FF;   // red
    skin.colours[15] = 0xFF0000;  // blue
    struct Probe {
        int id;
        COLORREF middle, frame;
    };
    std::vector<Probe> seen;
    tvtest::DialogAnswer answer(VTClrDlg::kTemplate, [&](CDialog& shown) {
        // The condition is never met, so this simply runs the main loop for 200 milliseconds to
        // let the dialog lay out and draw.
        HsRunMainLoopUntil([] { return false; }, 200);
        cairo_surface_t* picture = tvtest::Render(gtk_bin_get_child(GTK_BIN(GtkOf(shown))));
        // Swatch ids follow the colour index: 117 is colour 0, and 117 + 15 = 132 is colour 15.
        for (int id : {117, 132}) {
            CWnd* swatch = shown.GetDlgItem(id);
            ASSERT_NE(swatch, nullptr) << id;
            CRect rect;
            swatch->GetWindowRect(&rect);
            shown.ScreenToClient(&rect);
            // A wide enough swatch keeps the pixel in the middle well away from the frame pixel,
            // which is taken one pixel in from the corner.
            ASSERT_GT(rect.Width(), 6);
            seen.push_back({id, tvtest::PixelAt(picture, (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2),
                            tvtest::PixelAt(picture, rect.left + 1, rect.top + 1)});
        }
        cairo_surface_destroy(picture);
        tvtest::SavePicture(GtkOf(shown), "editor-colour-table");
        shown.SetDlgItemText(133, "A very long colour name");
        Click(shown, IDOK);
    });
    VTClrDlg dialog(&skin);
    ASSERT_EQ(dialog.DoModal(), IDOK);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].middle, 0x0000FFu);
    EXPECT_EQ(seen[1].middle, 0xFF0000u);
    for (const Probe& probe : seen)
        EXPECT_NE(probe.frame, probe.middle) << probe.id << ": the frame stays around the colour";
    // The field keeps 15 characters: "A very long " is 12, so three letters of the next word
    // remain.
    EXPECT_STREQ(skin.colourNames[0], "A very long col");
}

TEST_F(EditorDialogs, ASavedSkinHoldsOnlyTheKeysThatDifferFromTheDefaults)
{
    const std::string ini = tvtest::MakeTempDir("skins") + "/VTSkins.ini";
    VTSkin skin;
    SetDefaultSkin(skin);
    skin.colours[3] = 0x123456;
    std::snprintf(skin.toggleOn, sizeof skin.toggleOn, "Lit.png");
    ASSERT_TRUE(SaveSkinTo(ini.c_str(), skin, "Mine"));
    const std::string text = tvtest::ReadFileBytes(ini);
    // Colours are written in decimal: 0x123456 is 1193046.
    EXPECT_NE(text.find("CM3=1193046"), std::string::npos);
    EXPECT_NE(text.find("Toggle Bitmap=Lit.png"), std::string::npos);
    // Keys that still have their default value must be absent, so that the file lists just the
    // skin's own choices.
    EXPECT_EQ(text.find("CM2="), std::string::npos);
    EXPECT_EQ(text.find("FN0-0"), std::string::npos);
    VTSkin back;
    // The defaults come first because the file holds differences alone. Loading into an unfilled
    // skin would leave the other fields undefined.
    SetDefaultSkin(back);
    ASSERT_TRUE(LoadSkinFrom(ini.c_str(), &back, "Mine"));
    // Compares the raw bytes of the two skins, including what follows the end of each string, so
    // loading may not leave stray bytes there.
    EXPECT_EQ(std::memcmp(&back, &skin, sizeof skin), 0);
}

// ---- Old templates ---------------------------------------------------------------------------

TEST_F(EditorDialogs, TheLoaderHandsAFormFileToTheWindowWhichAsksAboutRoundedPictures)
{
    Editor editor;
    editor.Open(500, 300, 480, 280);
    const std::string path = tvtest::MakeTempDir("oldload") + "/editor.kld";
    // Builds a small old-style file in memory, one chunk after another. In the records the first
    // number is the offset and the second the value, so W(4, 320) puts the window's width at
    // offset 4, which is checked below.
    std::ofstream(path, std::ios::binary) << tvtest::KldForm(
        tvtest::KldChunk("WNDO", {tvtest::KldRec(116).W(4, 320).W(6, 100)}) +
        tvtest::KldChunk("GADG", {tvtest::KldRec(64).W(8, 10).W(10, 10).W(12, 20).W(14, 10).W(20, 3)
                                      .L(22, 1).W(58, 21).L(60, 1)}) +
        tvtest::KldChunk("EDIT", {tvtest::KldRec(146).B(0, 0).L(68, 127)}) +
        tvtest::KldChunk("IMAG", {tvtest::KldRec(36).W(4, 9).W(6, 9).L(10, 1)}));
    // Answers No to the question about the pictures, so they must come out without rounding.
    tvtest::AlertRecorder no(1);
    VTCallback& callback = *editor.doc->Callback();
    ASSERT_TRUE(static_cast<VTTemplate&>(*editor.doc).LoadTemplate(callback, path.c_str(), nullptr, false, nullptr, true));
    // The question is asked once for the whole file, and its text must contain both parts.
    EXPECT_EQ(no.CountShowing("Coverting a v8 editor.", "rounded background bitmaps"), 1);
    EXPECT_EQ(editor.doc->m_wndo.m_width, 320);
    // The file has a single gadget record, yet two controls come out of the conversion.
    ASSERT_EQ(editor.doc->m_controls.GetSize(), 2);
    for (int i = 0; i < editor.doc->m_controls.GetSize(); ++i)
        if (auto* picture = dynamic_cast<VTBitmapControl*>(editor.doc->m_controls.GetAt(i))) {
            EXPECT_EQ(picture->m_xRounding, 0);
        }
}
