// The template-authoring dialogs, the string-list functions dialog and the row value editors,
// opened over the demo template in a program-type-4 editor window; each dialog leaves its
// picture in the test output.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AuthoringFrame.h"
#include "TempHome.h"
#include "controls/VTCharStrControl.h"
#include "controls/VTCommon.h"
#include "controls/VTControl.h"
#include "core/Memory.h"
#include "editor/VTControlArray.h"
#include "gtk/private/NativeWidgets.h"
#include "hostshim/App.h"
#include "hostshim/Profile.h"
#include "editor/VTBlockSetupDlg.h"
#include "templates/ControlProcessors.h"
#include "templates/LayerManagerDlg.h"
#include "templates/ParmEdit.h"
#include "templates/VTAuthoringDialogs.h"
#include "templates/VTCharStrFnsDlg.h"
#include "templates/VTEditorDialogs.h"
#include "tests/midi/gui/helpers/DialogAnswer.h"
#include "tests/platform/gui/helpers/GdkInput.h"
#include "tests/platform/helpers/AlertRecorder.h"

namespace {

using tvtest::AuthoringFrame;

// Needs the dialog's native window, so it is called from inside an answer while the dialog is
// open.
void AuthoringPicture(CDialog& dialog, const char* name) { tvtest::SavePicture(HsNativeOf(dialog.m_pWindow)->window, name); }

// The id fills the low word and leaves the high word 0, which is BN_CLICKED. SendMessage returns
// after the handler has run, so results can be checked on the next line.
void AuthoringClick(CDialog& dialog, int id) { dialog.SendMessage(WM_COMMAND, static_cast<WPARAM>(id), 0); }

// Gives the first match in list order, or null when the template has no control of that type.
VTControl* AuthoringOfType(VTEditDoc& doc, int type)
{
    for (int i = 0; i < doc.m_controls.GetSize(); ++i)
        if (doc.m_controls.GetAt(i)->m_type == type)
            return doc.m_controls.GetAt(i);
    return nullptr;
}

// The template's first String List, its table made `count` entries of 12 characters, each
// character `fill`.
VTCharStrControl* AuthoringStringList(VTEditDoc& doc, int count, char fill)
{
    // The cast passes a null on, so a template without a String List and a control of another
    // class both end as null here.
    auto* list = dynamic_cast<VTCharStrControl*>(AuthoringOfType(doc, 4));
    if (list != nullptr) {
        list->m_numChars = 12;
        list->m_numStrings = static_cast<short>(count);
        // Entries lie back to back without separators: entry n starts at byte 12 * n. A fill of 0
        // gives empty strings; any other fill leaves entries that use all 12 bytes and have no
        // terminator.
        list->m_table.assign(static_cast<size_t>(12 * count), fill);
    }
    return list;
}

class AuthoringDialogs : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no dialog is opened without a
    // display.
    void SetUp() override { ASSERT_TRUE(HsInitGtk()) << "no display"; }
    // As a member it is built before SetUp and lasts until the test body is done.
    CWinApp m_app;
};

}  // namespace

TEST_F(AuthoringDialogs, TheNoticeShowsUntilItsBoxIsTicked)
{
    AuthoringFrame f(1);
    // The answer has to exist before the dialog opens, because Authoring(true) does not return
    // until the modal notice is closed. The callback runs in between.
    tvtest::DialogAnswer notice(WJEditingMessageDlg::kTemplate, [](CDialog& dialog) {
        dialog.CheckDlgButton(WJEditingMessageDlg::kDontShow, 1);
        AuthoringPicture(dialog, "editor-authoring-notice");
        AuthoringClick(dialog, IDOK);
    });
    f.Authoring(true);
    EXPECT_TRUE(notice.Answered());
    EXPECT_TRUE(f.window->m_wjMode);
    // The default passed is 1, so a 0 can only come from a stored key.
    EXPECT_EQ(GetPrivateProfileInt("Defaults", "WJ Warning", 1, f.ini.c_str()), 0);
    // Leaves authoring mode so that the next call enters it afresh and would show the notice again
    // if it were still wanted.
    f.Authoring(false);
    // Should the notice appear after all, this closes it, and the test fails on Answered instead
    // of waiting for a user.
    tvtest::DialogAnswer never(WJEditingMessageDlg::kTemplate, [](CDialog& dialog) { AuthoringClick(dialog, IDOK); });
    f.Authoring(true);
    EXPECT_FALSE(never.Answered());
    EXPECT_NE(f.window->Inspector(), nullptr);
}

TEST_F(AuthoringDialogs, DuplicatePlacesCopiesByStepsAndRemembersAfterOk)
{
    AuthoringFrame f;
    DupDlg dialog(f.window.get());
    dialog.Recall();
    EXPECT_EQ(dialog.m_count, 1);
    // These are set before DoModal and have to survive the dialog's OK, since the positions below
    // are worked out from them.
    dialog.m_startX = 10;
    dialog.m_stepX = 40;
    tvtest::DialogAnswer answer(DupDlg::kTemplate, [](CDialog& d) {
        d.SetDlgItemText(105, "3");
        d.SetDlgItemText(106, "2");
        // Each number has its stepper: from the number shown, within 0 to 32767.
        auto* count = GTK_SPIN_BUTTON(tvtest::FindWidget(HsNativeOf(d.m_pWindow)->window, "105"));
        ASSERT_NE(count, nullptr);
        // Stepping starts from the typed 3 and not from an older value of the stepper, hence 4.
        gtk_spin_button_spin(count, GTK_SPIN_STEP_FORWARD, 1);
        CString text;
        d.GetDlgItemText(105, text);
        EXPECT_STREQ(text, "4");
        // Back to 3, the count that OK is expected to store.
        gtk_spin_button_spin(count, GTK_SPIN_STEP_BACKWARD, 1);
        // 40000 lies above the stepper's range and is held at its upper end. The field is put back
        // to 0 below so that the trial value does not reach the result.
        gtk_spin_button_set_value(GTK_SPIN_BUTTON(tvtest::FindWidget(HsNativeOf(d.m_pWindow)->window, "104")), 40000);
        d.GetDlgItemText(104, text);
        EXPECT_STREQ(text, "32767");
        d.SetDlgItemText(104, "0");
        tvtest::Settle(200);
        AuthoringPicture(d, "editor-duplicate");
        AuthoringClick(d, IDOK);
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.m_count, 3);
    std::vector<int> lefts;
    // Copies are numbered from 1, as 0 would be the start itself: x is 10 + 40 * j, so 50, 90 and
    // 130.
    for (int j = 1; j <= dialog.m_count; ++j)
        lefts.push_back(dialog.Place(j).x);
    EXPECT_EQ(lefts, (std::vector<int>{50, 90, 130}));
    dialog.Remember();
    // A second dialog object shows that the remembered values live outside the first one.
    DupDlg next(f.window.get());
    next.Recall();
    EXPECT_EQ(next.m_count, 3);
    EXPECT_EQ(next.m_retrieveStep, 2);
    // What Remember stores outlasts this test, and a fresh Recall is expected to give count 1, so
    // plain values are put back.
    next.m_count = 1;
    next.m_retrieveStep = 0;
    next.Remember();
}

TEST_F(AuthoringDialogs, IdChecksListSharedAndUsedIds)
{
    AuthoringFrame f;
    VTControlArray& controls = f.doc->m_controls;
    // Every control first gets an id of its own, so the only shared id is the 5 given to three of
    // them below.
    for (int i = 0; i < controls.GetSize(); ++i)
        controls.GetAt(i)->m_id = static_cast<WORD>(1000 + i);
    for (int i = 0; i < 3; ++i)
        controls.GetAt(i)->m_id = 5;
    // The three controls with id 5 make up all 6 lines; the controls with ids of their own add
    // none.
    EXPECT_EQ(CrossRefDlg::Lines(controls).size(), 6u);
    tvtest::DialogAnswer shared(CrossRefDlg::kTemplate, [](CDialog& d) {
        EXPECT_EQ(static_cast<CrossRefDlg&>(d).m_list.GetCount(), 6);
        AuthoringPicture(d, "editor-shared-ids");
        AuthoringClick(d, IDOK);
    });
    CrossRefDlg(controls, f.window.get()).DoModal();
    EXPECT_TRUE(shared.Answered());

    tvtest::DialogAnswer used(CrossUseDlg::kTemplate, [&](CDialog& d) {
        auto& list = static_cast<CrossUseDlg&>(d).m_list;
        EXPECT_EQ(list.GetCount(), CrossUseDlg::kIds);
        // A shared id is selected once: three controls on id 5 count as one, so the selected rows
        // are the number of controls - 3 + 1.
        EXPECT_EQ(list.GetSelCount(), controls.GetSize() - 2);
        CString line;
        list.GetText(5, line);
        // rfind from position 0 tests the beginning only. The row index is the id itself, and a
        // used id is followed by where its control lies.
        EXPECT_EQ(std::string(static_cast<const char*>(line)).rfind("5 at (", 0), 0u);
        // Id 4 belongs to no control, so its row is the bare number.
        list.GetText(4, line);
        EXPECT_STREQ(line, "4");
        AuthoringPicture(d, "editor-used-ids");
        AuthoringClick(d, IDOK);
    });
    CrossUseDlg(controls, f.window.get()).DoModal();
    EXPECT_TRUE(used.Answered());
}

TEST_F(AuthoringDialogs, AMasterLayerChoosesItsThirtyTwoLayers)
{
    AuthoringFrame f;
    LayerManagerDlg dialog(f.window.get());
    tvtest::DialogAnswer answer(LayerManagerDlg::kTemplate, [](CDialog& d) {
        auto& m = static_cast<LayerManagerDlg&>(d);
        m.m_layerList.SetSel(5, true);
        m.m_masterList.SetSel(2, true);
        // The handler is called directly because the test selects in code and not by a click.
        m.OnMasterChange();
        // Layer 5 falls in master 0's range, 0 to 31. The handler makes the layer list follow the
        // masters, so a layer picked by hand is lost when its master is not chosen.
        EXPECT_EQ(m.m_layerList.GetSel(5), 0);  // picked by hand, master 0 not chosen
        // Each master stands for 32 layers: master 2 covers 2 * 32 = 64 to 95, which the
        // neighbours checked below confirm.
        EXPECT_EQ(m.m_layerList.GetSelCount(), 32);
        EXPECT_GT(m.m_layerList.GetSel(64), 0);
        EXPECT_GT(m.m_layerList.GetSel(95), 0);
        EXPECT_EQ(m.m_layerList.GetSel(96), 0);
        AuthoringPicture(d, "editor-layer-manager");
        AuthoringClick(d, IDOK);
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    // No choice was touched in the dialog, so this is the one it starts with.
    EXPECT_EQ(dialog.m_choice, LayerManagerDlg::kShowOnly);
    ASSERT_EQ(dialog.m_layers.size(), 32u);
    EXPECT_EQ(dialog.m_layers.front(), 64);
    EXPECT_EQ(dialog.m_layers.back(), 95);
}

TEST_F(AuthoringDialogs, NamesAndHelpTextsSearchAndReplace)
{
    struct Case {
        const char* text;
        const char* search;
        const char* by;
        const char* result;
    } const cases[] = {
        {"Osc Level", "", "A ", "A Osc Level"},
        {"Osc Osc", "Osc", "LFO", "LFO Osc"},
        {"Level", "Cut", "X", "Level"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NameAndHelpEditorDlg::ReplaceFirst(c.text, c.search, c.by), c.result) << c.text;

    AuthoringFrame f;
    VTControlArray& controls = f.doc->m_controls;
    std::strcpy(controls.GetAt(0)->m_name, "Cutoff");
    std::strcpy(controls.GetAt(1)->m_name, "Resonance");
    // Only the second control is selected, which is what separates the two results at the end.
    controls.GetAt(1)->SetSelected(1);
    NameAndHelpEditorDlg dialog(f.window.get(), controls, f.window.get());
    tvtest::DialogAnswer answer(NameAndHelpEditorDlg::kTemplate, [](CDialog& d) {
        auto& e = static_cast<NameAndHelpEditorDlg&>(d);
        // With these flags the names of selected controls change and nothing else. The empty
        // search puts "VCF " in front of Resonance and leaves Cutoff alone.
        e.SearchAndReplace("", "VCF ", true, false, true);
        AuthoringPicture(d, "editor-names-and-help");
        AuthoringClick(d, IDOK);
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_STREQ(controls.GetAt(0)->m_name, "Cutoff");
    EXPECT_STREQ(controls.GetAt(1)->m_name, "VCF Resonance");
}

// Inside a plug-in host the dialog's three boxes start as OK last left them in the process;
// cancelled, they are not kept; the program on its own starts them cleared.
TEST_F(AuthoringDialogs, NamesAndHelpKeepTheirBoxesInAPluginHost)
{
    AuthoringFrame f;
    VTControlArray& controls = f.doc->m_controls;
    // Environment is static and shared by every test in the process, so it is saved here and put
    // back at the end.
    const int saved = VTBasics::Environment;
    // The rows build on each other and must stay in this order. Row 1 ticks the help box and keeps
    // it with OK; row 2 opens with it, ticks another box and cancels; row 3 therefore still sees
    // the help box alone. The first row expects that no earlier OK in this process has left a box
    // ticked.
    const struct {
        int environment;
        UINT tick;     // the box to tick, or 0
        int button;
        std::vector<UINT> shown;  // the boxes' states when the dialog opens: names, help, selected only
    } runs[] = {
        {2, NameAndHelpEditorDlg::kInHelps, IDOK, {0, 0, 0}},
        {2, NameAndHelpEditorDlg::kSelectedOnly, IDCANCEL, {0, 1, 0}},
        {2, 0, IDOK, {0, 1, 0}},
        {0, 0, IDOK, {0, 0, 0}},
    };
    for (const auto& run : runs) {
        VTBasics::Environment = run.environment;
        // The environment is held in two places, the static and the fixture's basics, and both are
        // set so that they agree.
        f.basics->environment = run.environment;
        NameAndHelpEditorDlg dialog(f.window.get(), controls, f.window.get());
        std::vector<UINT> shown;
        tvtest::DialogAnswer answer(NameAndHelpEditorDlg::kTemplate, [&](CDialog& d) {
            // The states are read before the tick below, so they are the ones the dialog opened
            // with.
            for (int id : {NameAndHelpEditorDlg::kInNames, NameAndHelpEditorDlg::kInHelps,
                           NameAndHelpEditorDlg::kSelectedOnly})
                shown.push_back(d.IsDlgButtonChecked(id));
            if (run.tick != 0)
                d.CheckDlgButton(static_cast<int>(run.tick), 1);
            AuthoringClick(d, run.button);
        });
        dialog.DoModal();
        EXPECT_EQ(shown, run.shown) << run.environment;
    }
    VTBasics::Environment = saved;
    f.basics->environment = 0;
}

TEST_F(AuthoringDialogs, NameEntryAppendsPrependsAndCuts)
{
    // Mode 0 replaces the name, 1 puts the text in front and 2 adds it at the end. In the last row
    // 3 + 300 characters are cut to 255, so 252 of the added ones remain and the terminator still
    // fits into 256 bytes.
    struct Case {
        const char* old;
        std::string text;
        int mode;
        std::string result;
    } const cases[] = {
        {"Osc", "Level", 0, "Level"},
        {"Osc", " 1", 2, "Osc 1"},
        {"Level", "Osc ", 1, "Osc Level"},
        {"Osc", std::string(300, 'x'), 2, "Osc" + std::string(252, 'x')},
    };
    for (const Case& c : cases) {
        char name[256] = {};
        std::strcpy(name, c.old);
        WJNameEntryDlg::Apply(name, c.text.c_str(), c.mode);
        EXPECT_EQ(name, c.result) << c.mode;
    }
}

TEST_F(AuthoringDialogs, ProcessorsAreChosenInNumberOrder)
{
    AuthoringFrame f;
    WJControlProcessors dialog(f.window.get());
    tvtest::DialogAnswer answer(WJControlProcessors::kTemplate, [](CDialog& d) {
        auto& p = static_cast<WJControlProcessors&>(d);
        EXPECT_EQ(p.m_list.GetCount(), kProcessorCount);
        // 77 is selected before 76, yet the result lists 76 first: it follows the rows, not the
        // order of selection.
        p.m_list.SetSel(77, true);
        p.m_list.SetSel(76, true);
        AuthoringPicture(d, "editor-control-processors");
        AuthoringClick(d, IDOK);
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    // The size is asserted first because the lines below index both elements.
    ASSERT_EQ(dialog.m_chosen.GetSize(), 2);
    EXPECT_EQ(dialog.m_chosen[0], 76u);
    EXPECT_EQ(dialog.m_chosen[1], 77u);
}

TEST_F(AuthoringDialogs, StringListFunctionsFillTheTable)
{
    AuthoringFrame f;
    VTCharStrControl* list = AuthoringStringList(*f.doc, 8, 0);
    ASSERT_NE(list, nullptr);
    VTEditCharStrFnsDlg fns(list, f.window.get());
    // Reads entry n as a C string, so it stops at the first zero byte after 12 * n.
    auto entry = [&](int n) { return std::string(list->m_table.data() + 12 * n); };

    // Four entries from entry 0 get the numbers from 10 upward, so entry 3 holds 13.
    fns.AutoPatch(0, 4, 10, 0);
    EXPECT_EQ(entry(0), "^10");
    EXPECT_EQ(entry(3), "^13");
    // With the local id on and a fourth argument of 2, the reference takes the double caret and
    // the :2 ending.
    fns.m_useLocalId = 1;
    fns.AutoPatch(0, 2, 10, 2);
    EXPECT_EQ(entry(0), "^^10:2");
    // Entry 1 still holds ^^11:2 from the call before, and the new reference is added behind it.
    // The fourth argument is 0 this time, so it has the plain form ^7 although the local id is
    // still on.
    fns.m_append = 1;
    fns.AutoPatch(1, 1, 7, 0);
    EXPECT_EQ(entry(1), "^^11:2^7");
    // Bad arguments come back as a message for the user.
    EXPECT_EQ(fns.AutoPatch(-1, 1, 0, 0), "Start must be >= 0!");

    EXPECT_EQ(fns.NumberedRefs(0, 6, 0), "Row can not be 0!");
    // The table has 8 strings, so an end of 9 is refused.
    EXPECT_EQ(fns.NumberedRefs(0, 9, 3), "End can not be > the number of Strings");
    // The number starts again after every third entry. The older texts are replaced even though
    // m_append is still 1, so that setting does not reach this function.
    fns.NumberedRefs(0, 6, 3);
    std::vector<std::string> refs;
    for (int n = 0; n < 6; ++n)
        refs.push_back(entry(n));
    EXPECT_EQ(refs, (std::vector<std::string>{"#0", "#1", "#2", "#0", "#1", "#2"}));

    // Two lines where five are asked: two entries change, the rest stay.
    const std::string file = tvtest::MakeTempDir("fns") + "/names.txt";
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the import opens it.
    std::ofstream(file) << "skip\n  Bass One  \n  Lead\n";
    // The import fills from entry 6, and entry 7 is the table's last. The line "skip" is passed
    // over and the spaces around the names do not reach the table.
    fns.FileImport(file.c_str(), 1, 2, 5, 6);
    EXPECT_EQ(entry(6), "Bass One");
    EXPECT_EQ(entry(7), "Lead");
    EXPECT_EQ(entry(5), "#2");
    EXPECT_EQ(fns.FileImport("/no/such/file", 0, 0, 1, 0), "Error! File not found, please specify the full path");

    // A lone carriage return separates entries. The list is rewritten as a whole: entry 2 held #2
    // and becomes empty because the text has only two lines.
    fns.ApplyText("A\rB");
    EXPECT_EQ(entry(1), "B");
    EXPECT_EQ(entry(2), "");

    // String Editor opens the entry editor on the control.
    tvtest::DialogAnswer editor(20999, [](CDialog& d) {
        AuthoringPicture(d, "editor-string-list-entries");
        AuthoringClick(d, IDCANCEL);
    });
    tvtest::DialogAnswer dialog(VTEditCharStrFnsDlg::kTemplate, [](CDialog& d) {
        AuthoringPicture(d, "editor-string-list-functions");
        // Returns only when the entry editor has been closed, after which the outer dialog can be
        // cancelled.
        AuthoringClick(d, VTEditCharStrFnsDlg::kStringEditor);
        AuthoringClick(d, IDCANCEL);
    });
    VTEditCharStrFnsDlg(list, f.window.get()).DoModal();
    EXPECT_TRUE(dialog.Answered());
    EXPECT_TRUE(editor.Answered());
}

// The string list's Text Editor: Generate fills the text a line a number, and OK gives the
// list one entry a line.
TEST_F(AuthoringDialogs, TheTextEditorsGeneratedLinesBecomeOneEntryEach)
{
    AuthoringFrame f;
    // Filled with x so that the empty entries at the end can only come from the editor's OK.
    VTCharStrControl* list = AuthoringStringList(*f.doc, 6, 'x');
    ASSERT_NE(list, nullptr);
    tvtest::DialogAnswer editor(VTEditMacroDlg::kTemplate, [](CDialog& d) {
        // The leading zero sets the width of the generated numbers: 01 to 3 gives 01, 02, 03.
        d.SetDlgItemText(VTEditMacroDlg::kFirst, "01");
        d.SetDlgItemText(VTEditMacroDlg::kLast, "3");
        AuthoringClick(d, VTEditMacroDlg::kGenerate);
        AuthoringPicture(d, "editor-text-editor-generated");
        AuthoringClick(d, IDOK);
    });
    tvtest::DialogAnswer dialog(VTEditCharStrFnsDlg::kTemplate, [](CDialog& d) {
        // The Text Editor's OK has already changed the list when this returns, so cancelling the
        // functions dialog does not undo it.
        AuthoringClick(d, VTEditCharStrFnsDlg::kTextEditor);
        AuthoringClick(d, IDCANCEL);
    });
    VTEditCharStrFnsDlg(list, f.window.get()).DoModal();
    ASSERT_TRUE(editor.Answered());
    std::vector<std::string> entries;
    // An entry may use all 12 bytes without a terminator, and strnlen keeps the read inside it.
    for (int n = 0; n < 6; ++n)
        entries.emplace_back(list->m_table.data() + 12 * n, strnlen(list->m_table.data() + 12 * n, 12));
    EXPECT_EQ(entries, (std::vector<std::string>{"01", "02", "03", "", "", ""}));
}

TEST_F(AuthoringDialogs, RowValueEditors)
{
    AuthoringFrame f;
    VTControl* any = f.doc->m_controls.GetAt(0);
    VTCallback& callback = *any->GetCallback();

    // Local references: the instrument's folder in any letter case, the program folder, others;
    // the file chooser's paths with slashes as well as older ones with backslashes.
    char instruments[256] = {}, program[256] = {};
    f.basics->MainGetInstrPath(instruments, sizeof instruments);
    f.basics->MainGetProgramPath(program, sizeof program);
    // GetDir may give null, which std::string must not be built from.
    std::string dir = callback.GetDir() != nullptr ? callback.GetDir() : "";
    // Upper case makes the paths below differ in case from the real folder, so they match only if
    // case is ignored.
    std::string upper = dir;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    struct Case {
        std::string path;
        std::string local;
    } const cases[] = {
        {std::string(instruments) + "\\" + upper + "\\Panel\\knob.png", "Panel\\knob.png"},
        {std::string(program) + "\\VTBmp\\Knob16.png", "VTBmp\\Knob16.png"},
        {"D:\\Other\\knob.png", "D:\\Other\\knob.png"},
        {std::string(instruments) + "/" + upper + "/Panel/knob.png", "Panel/knob.png"},
        {std::string(program) + "/VTBmp/Knob16.png", "VTBmp/Knob16.png"},
        {"/home/j\xC3\xBCrgen home/knob.png", "/home/j\xC3\xBCrgen home/knob.png"},
    };
    for (const Case& c : cases) {
        char path[512];
        std::snprintf(path, sizeof path, "%s", c.path.c_str());
        EXPECT_EQ(GetLocalFileRef(callback, path), c.local);
    }

    // The bit grid: bits 7..4, then the top-left cell, then the four set bottom cells.
    VTCommon block(any, &callback);
    // Bits 4 to 7 are set, and the shift is the number of the lowest set bit.
    block.m_bitMask = 0x00F0;
    block.m_shift = 4;
    tvtest::TestWnd host;
    host.Create(nullptr, "grid", 0, CRect(0, 0, 200, 60), nullptr, 0);
    VTEditBitMask grid(&block);
    ASSERT_TRUE(grid.Create(nullptr, "", WS_VISIBLE, CRect(0, 0, 160, 40), &host, 1));
    // The 160 by 40 grid has 8 columns and 2 rows of 20 pixels, with bit 15 at the top left and
    // bit 0 at the bottom right. The press at 2, 2 sets bit 15; the shift stays 4 because bit 4 is
    // still the lowest.
    grid.Press(2, 2);
    EXPECT_EQ(block.m_bitMask, 0x80F0);
    EXPECT_EQ(block.m_shift, 4);
    // x runs through 5, 25, 45 and 65 in the lower row, which turns bits 7, 6, 5 and 4 off. Only
    // bit 15 is left, so the shift jumps to 15.
    for (int column = 0; column < 4; ++column)
        grid.Press(column * 20 + 5, 30);
    EXPECT_EQ(block.m_bitMask, 0x8000);
    EXPECT_EQ(block.m_shift, 15);
    // Turning the last bit off leaves no lowest bit, and the shift goes back to 0.
    grid.Press(2, 2);
    EXPECT_EQ(block.m_bitMask, 0);
    EXPECT_EQ(block.m_shift, 0);

    // The number map: 1, 5, 9 opens as three lines; four lines store four entries; an empty
    // text asks first, and No keeps the map.
    VTEditNumberMap map(&block);
    // Lone carriage returns are accepted on the way in, while Text ends each line, the last one
    // too, with a full CR LF.
    map.Apply("1\r5\r9");
    EXPECT_EQ(map.Text(), "1\r\n5\r\n9\r\n");
    // CR LF counts as one line end, the same as a lone CR, so the mixed text gives 1, 5, 9, 12
    // without an empty entry between.
    map.Apply("1\r\n5\r9\r12");
    // Asserted because the next line reads index 3, which exists only with four entries.
    ASSERT_EQ(block.GetMapCount(), 4);
    EXPECT_EQ(block.m_pMap[3], 12);
    {
        // The recorder's argument picks the answer: 1 is No here and 0 is Yes below. Each has its
        // own scope, so only one of them answers at a time.
        tvtest::AlertRecorder no(1);
        map.Apply("");
        EXPECT_EQ(no.CountShowing("Are you sure you want to delete the number map?"), 1);
        EXPECT_EQ(block.GetMapCount(), 4);
    }
    {
        tvtest::AlertRecorder yes(0);
        map.Apply("");
        EXPECT_EQ(block.GetMapCount(), 0);
    }
    // Text that is no number and an empty line both become 0 instead of being dropped, so later
    // numbers keep their place in the map.
    EXPECT_EQ(ReadNumberMapText("abc\r\r7"), (std::vector<int>{0, 0, 7}));
    // The child goes before its parent, and both while the block the grid edits still exists.
    grid.DestroyWindow();
    host.DestroyWindow();
}

TEST_F(AuthoringDialogs, BlockSetupReadsTypedFieldsByItsRules)
{
    AuthoringFrame f;
    // The command sent below belongs to authoring, so the mode is entered first.
    f.Authoring(true);
    // The vector holds plain pointers, so the blocks are deleted before it is cleared. Starting
    // empty makes row 0 and the final count refer to the dialog's work alone.
    for (VTBlock* block : f.doc->m_blocks)
        delete block;
    f.doc->m_blocks.clear();
    const int dataLength = static_cast<int>(f.doc->Info()->m_dataLength);
    // The command opens it; typed values become a block by the dialog's rules.
    tvtest::DialogAnswer answer(VTBlockSetup::kTemplate, [&](CDialog& d) {
        auto& setup = static_cast<VTBlockSetup&>(d);
        d.SetDlgItemText(VTBlockSetup::kName, "Osc");
        // The offset is held to the data length. By the same kind of rule -9000 becomes -8191, a
        // start bit of 0 becomes 1, and an empty end bit is read as 0.
        d.SetDlgItemText(VTBlockSetup::kFirstOffset, "99999");
        d.SetDlgItemText(VTBlockSetup::kBytes, "4");
        d.SetDlgItemText(VTBlockSetup::kConditionOffset, "-9000");
        d.SetDlgItemText(VTBlockSetup::kStartBit, "0");
        d.SetDlgItemText(VTBlockSetup::kEndBit, "");
        AuthoringClick(d, VTBlockSetup::kAdd);
        // A copy, because the import below replaces the rows; at() throws if Add produced none.
        const VTBlock b = setup.m_rows.at(0);
        EXPECT_EQ(static_cast<int>(b.m_startOffset), dataLength);
        EXPECT_EQ(b.m_conditionSource, -8191);
        EXPECT_EQ(b.m_firstByteBits, 1);
        EXPECT_EQ(b.m_lastByteKeepBits, 0);
        // A file of 250 control numbers gives a block of 200.
        std::string ids;
        for (int i = 0; i < 250; ++i)
            ids += std::to_string(i + 1) + ", ";
        const std::string file = tvtest::MakeTempDir("setup") + "/Block Setup ID1.ini";
        std::ofstream(file) << "[Block Setup]\r\nCount=1\r\n[Block 0]\r\nDefined=1\r\nBlockName=Voices\r\n"
                               "Use Controls=1\r\nBytes in Block=250\r\nControls=" << ids << "\r\n";
        // The import replaces the rows: the Osc block added above is gone and the count is 1, not
        // 2.
        EXPECT_TRUE(setup.ImportFrom(file.c_str()));
        ASSERT_EQ(setup.m_rows.size(), 1u);
        EXPECT_EQ(setup.m_rows[0].m_length, 200u);
        AuthoringPicture(d, "editor-block-setup");
        AuthoringClick(d, IDOK);
    });
    // Runs the whole dialog and returns after its OK, so the document's blocks can be checked
    // straight away.
    f.window->SendMessage(WM_COMMAND, 33519, 0);
    EXPECT_TRUE(answer.Answered());
    ASSERT_EQ(f.doc->m_blocks.size(), 1u);
    EXPECT_STREQ(f.doc->m_blocks[0]->m_name, "Voices");
    // The ids were written as 1, 2, 3 and so on, so the last of the 200 kept, at index 199, is
    // 200.
    EXPECT_EQ(f.doc->m_blocks[0]->m_controlIds[199], 200);
}

namespace {

// The application's help, asked for a topic.
class HelpAskedApp : public CWinApp {
public:
    // Records the request where the test can see it, in the order the topics were asked for.
    void WinHelp(DWORD data, UINT) override { topics.push_back(data); }
    std::vector<DWORD> topics;
};

// Has a fixture of its own because the application object must be the recording one while the
// dialogs run.
class AuthoringHelp : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(HsInitGtk()) << "no display"; }
    HelpAskedApp m_app;
};

}  // namespace

// Each dialog's Help button asks the topic of the command that opens it; the paste dialog's is 0.
TEST_F(AuthoringHelp, EachHelpButtonAsksItsDialogsTopic)
{
    AuthoringFrame f;
    VTControlArray& controls = f.doc->m_controls;
    CWnd* parent = f.window.get();
    // The table holds functions and not finished dialogs, so each dialog is built for its own
    // round and destroyed before the next. The lambdas refer to locals of this test and are called
    // only here.
    const struct {
        const char* name;
        std::function<std::unique_ptr<CDialog>()> make;
        DWORD topic;
    } cases[] = {
        {"duplicate", [&] { return std::make_unique<DupDlg>(parent); }, 33510},
        {"shared ids", [&] { return std::make_unique<CrossRefDlg>(controls, parent); }, 33473},
        {"used ids", [&] { return std::make_unique<CrossUseDlg>(controls, parent); }, 33474},
        {"names and help", [&] { return std::make_unique<NameAndHelpEditorDlg>(parent, controls, parent); }, 33522},
        {"paste at a position", [&] { return std::make_unique<PasteSpecialDlg>(parent); }, 0},
        {"technical notes", [&] { return std::make_unique<VTTechNotes>(parent); }, 33523},
        {"insert space", [&] { return std::make_unique<WJInsertSpace>(parent); }, 33535},
        {"name entry", [&] { return std::make_unique<WJNameEntryDlg>(parent); }, 33541},
        {"block setup", [&] { return std::make_unique<VTBlockSetup>(*f.doc, parent); }, 33519},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The application is shared by all rows, so the topics of the row before have to go.
        m_app.topics.clear();
        std::unique_ptr<CDialog> dialog = c.make();
        bool shown = false;
        // The template number is taken from the dialog itself, so the answer fits whichever dialog
        // the row makes.
        tvtest::DialogAnswer answer(dialog->m_nIDTemplate, [&](CDialog& d) {
            // Noted here and checked after DoModal; it stays false if the dialog never opens.
            shown = d.GetDlgItem(HelpDialog::kHelpButton) != nullptr;
            // as a click on the button sends it
            d.SendMessage(WM_COMMAND, static_cast<WPARAM>(BN_CLICKED) << 16 | HelpDialog::kHelpButton, 0);
            // Asking for help leaves the dialog open, so it is closed separately.
            AuthoringClick(d, IDCANCEL);
        });
        dialog->DoModal();
        EXPECT_TRUE(answer.Answered());
        EXPECT_TRUE(shown);
        // Comparing the whole list also catches a topic asked twice, and for the paste dialog it
        // tells topic 0 from no request at all.
        EXPECT_EQ(m_app.topics, (std::vector<DWORD>{c.topic}));
    }
}
