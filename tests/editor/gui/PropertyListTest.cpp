// The list of the selected control's properties while a template is authored, in the editor
// window of a program-type-4 frame over the demo template: the rows on screen, the tabs,
// scrolling, the Tab walk and the number fields' rules. Pictures of the list go to the test
// output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "EditorHarness.h"
#include "TempHome.h"
#include "controls/ControlInfo.h"
#include "controls/VTCommon.h"
#include "controls/VTControl.h"
#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "editor/TVTEdit.h"
#include "editor/VTCallback.h"
#include "editor/VTControlArray.h"
#include "editor/VTEditDoc.h"
#include "editor/WJList.h"
#include "gtk/private/NativeWidgets.h"
#include "hostshim/App.h"
#include "hostshim/Profile.h"
#include "templates/ParmEdit.h"
#include "templates/VTAuthoringDialogs.h"
#include "templates/VTCharStrFnsDlg.h"
#include "tests/midi/gui/helpers/DialogAnswer.h"
#include "tests/platform/gui/helpers/GdkInput.h"
#include "tests/platform/helpers/TestWnd.h"
#include "AuthoringFrame.h"

namespace {

using tvtest::AuthoringFrame;

// Copies the text into a std::string, so the result does not depend on the local CString.
std::string FieldText(CWnd& window)
{
    CString text;
    window.GetWindowText(text);
    return static_cast<const char*>(text);
}

// The cast is unchecked, so the list may hold nothing but ParmEdit rows. Tests that need a
// particular kind of row use dynamic_cast on the result.
ParmEdit* PropertyRow(WJListEdit& list, int i) { return static_cast<ParmEdit*>(list.m_rows[i]); }

// The first control of a type number.
VTControl* ControlOfType(VTEditDoc& doc, int type)
{
    // The lowest index wins when several controls share the type; the result is null when there is
    // none.
    for (int i = 0; i < doc.m_controls.GetSize(); ++i)
        if (doc.m_controls.GetAt(i)->m_type == type)
            return doc.m_controls.GetAt(i);
    return nullptr;
}

// Types into a number field as a person does: the field has the focus, each keystroke changes
// its text.
void TypeKeys(VTEditNumber& field, const char* keys)
{
    // A field applies changes only between EN_SETFOCUS and EN_KILLFOCUS, so the keys have to be
    // sent inside that pair.
    field.OnRowNotify(EN_SETFOCUS);
    std::string text;
    for (const char* k = keys; *k; ++k) {
        // Each key is added to what the field shows now, not to what was typed so far. Text that a
        // clamp rewrote is therefore what the next key extends.
        text = FieldText(field) + *k;
        field.SetWindowText(text.c_str());
        field.OnRowNotify(EN_CHANGE);
    }
    field.OnRowNotify(EN_KILLFOCUS);
}

class PropertyList : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no frame is built without a
    // display.
    void SetUp() override { ASSERT_TRUE(HsInitGtk()) << "no display"; }
    CWinApp m_app;
};

}  // namespace

TEST_F(PropertyList, AuthoringModeShowsTheFirstSelectedControlsRowsByTab)
{
    AuthoringFrame f;
    ASSERT_GT(f.doc->m_controls.GetSize(), 29);
    f.Authoring(true);
    ASSERT_NE(f.window->Inspector(), nullptr);
    WJListEdit& list = f.window->Inspector()->m_rows;
    EXPECT_EQ(list.m_rows.GetSize(), 0);

    VTControl* first = ControlOfType(*f.doc, 4);   // String List
    VTControl* second = ControlOfType(*f.doc, 7);  // Knob
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Two controls are selected, the String List last, to show that the order of selecting does
    // not decide which one is listed.
    second->SetSelected(1);
    first->SetSelected(1);
    f.window->RebuildInspector();
    const VTControl* shown = f.doc->m_controls.GetAt(0);
    // The expected control is the selected one with the lowest index in the document. It is
    // searched for, so the test does not depend on where the template places the two types.
    for (int i = 0; i < f.doc->m_controls.GetSize(); ++i)
        if (f.doc->m_controls.GetAt(i)->GetSelected()) {
            shown = f.doc->m_controls.GetAt(i);
            break;
        }
    EXPECT_EQ(list.m_pShown, shown);
    ASSERT_GT(list.m_rows.GetSize(), 10);
    EXPECT_NE(dynamic_cast<HeaderEdit*>(PropertyRow(list, 0)), nullptr);
    for (int i = 0; i < list.m_rows.GetSize(); ++i)
        EXPECT_EQ(PropertyRow(list, i)->m_pControl, shown);
    tvtest::Settle(100);
    tvtest::SavePicture(HsNativeOf(f.owner.m_pWindow)->window, "editor-property-list-all");

    // "Common": the type heading and the binding rows alone.
    f.window->Inspector()->SelectTab(1);
    EXPECT_EQ(f.window->m_pCallback->GetTab(), 1);
    ASSERT_GT(list.m_rows.GetSize(), 1);
    EXPECT_NE(dynamic_cast<HeaderEdit*>(PropertyRow(list, 0)), nullptr);
    // Starts at 1 because row 0 is the heading, which is checked by its type instead.
    for (int i = 1; i < list.m_rows.GetSize(); ++i)
        EXPECT_NE(PropertyRow(list, i)->m_pCommon, nullptr) << PropertyRow(list, i)->m_label;
    tvtest::Settle(50);
    tvtest::SavePicture(HsNativeOf(f.owner.m_pWindow)->window, "editor-property-list-common");
    f.window->Inspector()->SelectTab(0);

    // Switching authoring off removes the list; the rows go with it.
    f.Authoring(false);
    EXPECT_EQ(f.window->Inspector(), nullptr);
    EXPECT_EQ(f.window->m_pCallback->GetTab(), 0);
}

TEST_F(PropertyList, MovingAControlUpdatesItsPositionRows)
{
    AuthoringFrame f;
    f.Authoring(true);
    VTControl* knob = ControlOfType(*f.doc, 7);
    ASSERT_NE(knob, nullptr);
    knob->SetSelected(1);
    f.window->RebuildInspector();
    // The control itself points to its position rows, index 0 for the left edge and 1 for the top.
    // That is how a move reaches the list, and why clearing the list must also reset these
    // pointers.
    ASSERT_NE(knob->m_positionRows[0], nullptr);
    ASSERT_NE(knob->m_positionRows[0]->m_pNumber, nullptr);
    knob->MoveWindow(7, 5);
    // Compares with the control's own position after the move, not with 7 and 5, so the test does
    // not depend on how MoveWindow uses its arguments.
    EXPECT_EQ(FieldText(*knob->m_positionRows[0]->m_pNumber), std::to_string(knob->m_left));
    EXPECT_EQ(FieldText(*knob->m_positionRows[1]->m_pNumber), std::to_string(knob->m_top));
    // Clearing the rows forgets them in the control.
    f.window->ClearInspector();
    EXPECT_EQ(knob->m_positionRows[0], nullptr);
}

TEST_F(PropertyList, ScrollsByPagesOnlyWhileRowsAreBelow)
{
    AuthoringFrame f;
    f.Authoring(true);
    WJListEdit& list = f.window->Inspector()->m_rows;
    VTControl* any = f.doc->m_controls.GetAt(0);
    struct Case {
        int rows;
        std::vector<int> tops;  // after each page down
    } const cases[] = {{3, {0, 0}}, {30, {10, 20, 20}}};
    // With 30 rows and 10 visible the highest top is 30 - 10 = 20, so the pages go 0, 10, 20 and
    // the third stays at 20. Three rows all fit, so the top stays 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        list.ClearList();
        for (int i = 0; i < c.rows; ++i)
            list.m_rows.Add(new HeaderEdit(*any, nullptr, "Heading", ""));
        list.InitDisplay();
        // Set by hand after InitDisplay, so that a page is 10 rows whatever the window's height.
        // InitScroll follows so that the scroll range is worked out from this value.
        list.m_visible = 10;
        list.InitScroll();
        for (int top : c.tops) {
            list.OnVScroll(SB_PAGEDOWN, 0);
            EXPECT_EQ(list.m_top, top);
        }
        // A single line down must stop at the same limit as a page.
        list.OnVScroll(SB_LINEDOWN, 0);
        EXPECT_EQ(list.m_top, c.tops.back());
    }
    list.ClearList();
}

TEST_F(PropertyList, TabWalksTheFieldsAndWraps)
{
    AuthoringFrame f;
    f.Authoring(true);
    WJListEdit& list = f.window->Inspector()->m_rows;
    VTControl* knob = ControlOfType(*f.doc, 7);
    knob->SetSelected(1);
    f.window->RebuildInspector();
    // The tab-stop fields in order.
    std::vector<CWnd*> fields;
    // Collects the fields in row order, which is the order the walk must follow. Each kind of row
    // keeps its field in a different member, hence the chain of casts. Rows that match none, such
    // as headings, add nothing.
    for (int i = 0; i < list.m_rows.GetSize(); ++i)
        if (auto* number = dynamic_cast<ValEdit*>(PropertyRow(list, i)); number != nullptr && number->m_pNumber != nullptr)
            fields.push_back(number->m_pNumber);
        else if (auto* check = dynamic_cast<CheckEdit*>(PropertyRow(list, i)))
            fields.push_back(&check->m_box);
        else if (auto* text = dynamic_cast<TextEdit*>(PropertyRow(list, i)))
            fields.push_back(&text->m_field);
        else if (auto* choice = dynamic_cast<ListEdit*>(PropertyRow(list, i)))
            fields.push_back(&choice->m_combi);
        else if (auto* macro = dynamic_cast<MacroEdit*>(PropertyRow(list, i)))
            fields.push_back(&macro->m_field);
    // More than three fields make the first, the last and the last but one different windows, so a
    // wrong step cannot pass by chance.
    ASSERT_GT(fields.size(), 3u);
    // Starting on the last field makes the very first step forward a wrap.
    fields.back()->SetFocus();
    tvtest::Settle(30);
    auto focused = [] { return CWnd::GetFocus() != nullptr ? CWnd::GetFocus()->m_hWnd : nullptr; };
    ASSERT_EQ(focused(), fields.back()->m_hWnd);
    // Command 33526 steps forward and 33527 back: last to first, first to last, then last to the
    // one before it.
    list.SendMessage(WM_COMMAND, 33526, 0);
    EXPECT_EQ(focused(), fields.front()->m_hWnd);
    list.SendMessage(WM_COMMAND, 33527, 0);
    EXPECT_EQ(focused(), fields.back()->m_hWnd);
    list.SendMessage(WM_COMMAND, 33527, 0);
    EXPECT_EQ(focused(), fields[fields.size() - 2]->m_hWnd);
}

// The number field's rules, over a byte of its own.
TEST_F(PropertyList, NumberFieldsClampAsTheyAreTyped)
{
    AuthoringFrame f;
    f.Authoring(true);
    WJListEdit& list = f.window->Inspector()->m_rows;
    VTControl* any = f.doc->m_controls.GetAt(0);
    int calls = 0;
    // The rows' callbacks capture nothing, so they reach the local count through a static pointer.
    // It is set again on each run because the count lives only as long as the test body.
    static int* s_calls;
    s_calls = &calls;
    // The field shows the stored byte less the offset and stores the typed number plus it. With
    // offset 1, a stored 10 shows as 9; typing "8" stores 9, and "80" gives 81, which is cut to 80
    // and shown as 79. That makes two calls.
    struct Case {
        const char* name;
        unsigned char stored;
        int max;
        int offset;
        const char* keys;
        const char* shownBefore;
        const char* shownAfter;
        unsigned char storedAfter;
        int calls;
    } const cases[] = {
        // "3" and "30" store as typed; the third keystroke clamps.
        {"300 into 0..255", 7, 255, 0, "300", "7", "255", 255, 3},
        {"-5 into 0..255", 7, 255, 0, "-5", "7", "0", 0, 1},
        // 80 + 1 is above the maximum: 80 is stored, 79 shown.
        {"80 into 0..80 offset 1", 10, 80, 1, "80", "9", "79", 80, 2},
    };
    // In the "-5" case the lone "-" stores nothing and makes no call. The "5" then completes -5,
    // which is raised to 0, so two keys give one call.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unsigned char field = c.stored;
        calls = 0;
        // A row writes through the address of the byte it was given, so the last case's row is
        // taken out before one for this byte goes in.
        list.ClearList();
        auto* row = new UByteEdit(&field, 0, c.max, *any, nullptr, "Value", "", [](ParmEdit&) { ++*s_calls; },
                                  c.offset);
        list.m_rows.Add(row);
        list.InitDisplay();
        ASSERT_NE(row->m_pNumber, nullptr);
        EXPECT_EQ(FieldText(*row->m_pNumber), c.shownBefore);
        // Empties the field first, because TypeKeys appends: "3" would otherwise turn the shown
        // "7" into "73".
        row->m_pNumber->SetWindowText("");
        TypeKeys(*row->m_pNumber, c.keys);
        EXPECT_EQ(FieldText(*row->m_pNumber), c.shownAfter);
        EXPECT_EQ(field, c.storedAfter);
        EXPECT_EQ(calls, c.calls);
    }
    // Clearing the field, or typing what is stored, changes nothing and calls nothing.
    unsigned char field = 5;
    calls = 0;
    list.ClearList();
    auto* row = new UByteEdit(&field, 0, 255, *any, nullptr, "Value", "", [](ParmEdit&) { ++*s_calls; }, 0);
    list.m_rows.Add(row);
    list.InitDisplay();
    row->m_pNumber->OnRowNotify(EN_SETFOCUS);
    // An empty field must not be read as 0, which would overwrite the stored 5 and make a call.
    for (const char* text : {"", "5"}) {
        row->m_pNumber->SetWindowText(text);
        row->m_pNumber->OnRowNotify(EN_CHANGE);
    }
    EXPECT_EQ(field, 5);
    EXPECT_EQ(calls, 0);
    // Without the focus a change is not applied.
    row->m_pNumber->OnRowNotify(EN_KILLFOCUS);
    // 9 lies within 0..255, so only the missing focus can keep it from being stored.
    row->m_pNumber->SetWindowText("9");
    row->m_pNumber->OnRowNotify(EN_CHANGE);
    EXPECT_EQ(field, 5);
    // The row points to the local byte, so it goes before the byte does.
    list.ClearList();
}

TEST_F(PropertyList, TheStringListsFnsButtonOpensItsFunctions)
{
    AuthoringFrame f;
    f.Authoring(true);
    ASSERT_NE(f.window->Inspector(), nullptr);
    VTControl* list = ControlOfType(*f.doc, 4);  // String List
    ASSERT_NE(list, nullptr);
    list->SetSelected(1);
    f.window->RebuildInspector();
    WJListEdit& rows = f.window->Inspector()->m_rows;
    int at = -1;
    for (int i = 0; i < rows.m_rows.GetSize() && at < 0; ++i)
        if (dynamic_cast<CharStrFnsEdit*>(PropertyRow(rows, i)) != nullptr)
            at = i;
    ASSERT_GE(at, 0) << "the String List has no Fns row";
    // Puts the Fns row at the top, or as near as the end of the list allows. With 30 rows and 10
    // visible, row 25 gives a top of 20, which still leaves it on screen. The inner max covers a
    // list shorter than its window.
    rows.ScrollTo(std::min(at, std::max(0, rows.m_rows.GetSize() - rows.m_visible)));
    tvtest::Settle(100);
    // Rows scrolled above the list are not shown: they would lie over the tabs.
    int hidden = 0;
    for (CWnd* child = rows.GetWindow(GW_CHILD); child != nullptr; child = child->GetWindow(GW_HWNDNEXT)) {
        CRect place;
        child->GetWindowRect(&place);
        // GetWindowRect gives screen coordinates; after the conversion a negative top means the
        // window starts above the list's upper edge.
        rows.ScreenToClient(&place);
        if (place.top < 0) {
            EXPECT_FALSE(child->IsWindowVisible()) << "a row window at " << place.top << " shows";
            ++hidden;
        }
    }
    // Without a row above the edge the loop would have checked nothing, so at least one is
    // required.
    EXPECT_GT(hidden, 0);
    auto* row = static_cast<CharStrFnsEdit*>(PropertyRow(rows, at));
    ASSERT_NE(row->m_button.GetSafeHwnd(), nullptr);
    GtkWidget* button = HsWidgetOf(row->m_button.m_hWnd);
    ASSERT_TRUE(button != nullptr && GTK_IS_BUTTON(button));
    EXPECT_TRUE(gtk_widget_is_visible(button));
    tvtest::SavePicture(HsNativeOf(f.owner.m_pWindow)->window, "editor-property-list-fns");

    // Set up before the click so that it is waiting when the dialog opens. It ends the dialog with
    // IDCANCEL, so the test does not hang on it.
    tvtest::DialogAnswer dialog(VTEditCharStrFnsDlg::kTemplate, [](CDialog& d) {
        tvtest::Settle(100);
        tvtest::SavePicture(HsNativeOf(d.m_pWindow)->window, "editor-fns-from-row");
        d.EndDialog(IDCANCEL);
    });
    gtk_button_clicked(GTK_BUTTON(button));
    // Waits for the answer instead of expecting it as soon as the click returns.
    EXPECT_TRUE(tvtest::Wait([&] { return dialog.Answered(); }));

    // Scrolled back to the top, every row shows again.
    rows.ScrollTo(0);
    for (CWnd* child = rows.GetWindow(GW_CHILD); child != nullptr; child = child->GetWindow(GW_HWNDNEXT))
        EXPECT_TRUE(child->IsWindowVisible());
}
