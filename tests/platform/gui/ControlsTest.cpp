// The controls under a display: what the program changes never notifies the parent and what the
// user does through the widgets does; edit fields tell the begin, changes and end of editing and
// refuse typing past their limit; the list box follows redraw; a dialog's controls bound to
// control objects; pictures of both for people.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TempHome.h"
#include "core/private/Resources.h"
#include "core/private/View.h"
#include "gtk/private/ControlPeers.h"
#include "gtk/private/NativeWidgets.h"
#include "gtk/private/WrapGtk.h"
#include "helpers/GdkInput.h"
#include "helpers/XUser.h"
#include "hostshim/Controls.h"
#include "hostshim/Dialog.h"
#include "tests/platform/helpers/TestWnd.h"

using tvtest::MsgCall;
using tvtest::TestWnd;

namespace {

// The number of the control under test; a neighbour that only takes the focus or the pointer gets
// kId + 1.
constexpr int kId = 31;

// The control messages a parent heard: commands and scroll messages.
std::vector<MsgCall> Heard(const TestWnd& wnd)
{
    // Keeps the order of arrival and drops the other messages, such as those for painting or
    // sizing, which would make the counts depend on the display.
    std::vector<MsgCall> heard;
    for (const MsgCall& call : wnd.calls)
        if (call.message == WM_COMMAND || call.message == WM_HSCROLL || call.message == WM_VSCROLL)
            heard.push_back(call);
    return heard;
}

std::vector<UINT> Codes(const TestWnd& wnd)
{
    // WM_COMMAND carries its code in the high word, so the shift undoes Command(). Scroll messages
    // are left out because their code is in the low word.
    std::vector<UINT> codes;
    for (const MsgCall& call : Heard(wnd))
        if (call.message == WM_COMMAND)
            codes.push_back(static_cast<UINT>(call.wParam >> 16));
    return codes;
}

// The code goes in the high word and the control's number in the low one: code 1 with number 31
// gives 65536 + 31 = 65567. The number must therefore stay below 65536.
WPARAM Command(UINT code, int id) { return static_cast<WPARAM>(code) << 16 | static_cast<WPARAM>(id); }
// The other way round from Command(): the scroll code is in the low word and the position in the
// high one, so position 50 adds 50 * 65536 to the code.
WPARAM Scroll(UINT code, int position) { return static_cast<WPARAM>(HsMakeLParam(static_cast<int>(code), position)); }

// A control that records the messages it hears itself.
template <typename Control>
class Recorded : public Control {
public:
    std::vector<UINT> heard;
    // Notes the message before the control acts on it, so messages the control causes in turn come
    // later in the list. The answer is the control's own.
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        heard.push_back(message);
        return Control::MessageMap(message, wParam, lParam);
    }
};

GtkWidget* WidgetOf(const CWnd& control) { return HsWidgetOf(control.m_hWnd); }

// Rows and selection belong to the tree view, which is looked up inside the list's widget.
GtkWidget* TreeOf(const CListBox& list) { return HsTreeViewIn(WidgetOf(list)); }

// Counts the top-level rows of the model the view shows. It asks the widget and not the CListBox,
// so the two can differ while redraw is off.
int ShownRows(GtkWidget* tree) { return gtk_tree_model_iter_n_children(gtk_tree_view_get_model(GTK_TREE_VIEW(tree)), nullptr); }

// Goes through the selection object of GTK, whose signal the list box must take as the user's
// choice. In a list of single selection the new row replaces the old one; with multiple selection
// it is added.
void SelectByUser(GtkWidget* tree, int row)
{
    GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
    gtk_tree_selection_select_path(gtk_tree_view_get_selection(GTK_TREE_VIEW(tree)), path);
    gtk_tree_path_free(path);
}

bool RowSelected(GtkWidget* tree, int row)
{
    GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
    // Asks the widget, so a test can tell whether a choice made on the control object has reached
    // the display.
    const bool selected = gtk_tree_selection_path_is_selected(gtk_tree_view_get_selection(GTK_TREE_VIEW(tree)), path);
    gtk_tree_path_free(path);
    return selected;
}

std::string BufferText(GtkWidget* view)
{
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    // GTK returns a new string, which is copied and then freed. FALSE leaves out text marked
    // invisible.
    gchar* text = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
    std::string value(text);
    g_free(text);
    return value;
}

class ControlsOnScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(HsInitGtk()) << "no display";
        ASSERT_TRUE(frame.Create(nullptr, "controls", WS_VISIBLE, CRect(100, 100, 560, 420), nullptr, 0));
    }
    void TearDown() override
    {
        // TearDown also runs after a failed SetUp, when the frame may have no window to destroy.
        if (frame.m_hWnd != nullptr)
            frame.DestroyWindow();
    }

    TestWnd frame;
};

// ---- the notification rule --------------------------------------------------------------

struct Case {
    const char* name;
    std::function<CWnd*()> make;             // made in the frame with the number kId
    std::function<void(CWnd&)> byProgram;    // must not notify
    std::function<void(CWnd&)> byUser;       // through the widget
    UINT message;                            // what the frame then hears once
    WPARAM wParam;
    std::function<bool(CWnd&)> followed;     // the control reads what the user did
};

// An unchecked downcast: each case may name only the type that its own make function created.
template <typename Control>
Control& As(CWnd& wnd)
{
    return static_cast<Control&>(wnd);
}

TEST_F(ControlsOnScreen, TheProgramsChangesNeverNotifyAndTheUsersDo)
{
    // The vertical scroll bar's report is scaled to this range, so half of the way reads as
    // position 50.
    frame.m_vScrollRange = {0, 100, 0};
    std::vector<std::unique_ptr<CWnd>> made;
    // Takes ownership and hands the same pointer back, so a make function can end with it. The
    // objects live until the test ends, while their windows are destroyed case by case.
    auto keep = [&](CWnd* wnd) {
        made.emplace_back(wnd);
        return wnd;
    };
    const Case cases[] = {
        {"push button",
         [&] {
             auto* b = new CButton;
             b->Create("Send", WS_VISIBLE, CRect(10, 10, 90, 34), &frame, kId);
             return keep(b);
         },
         [](CWnd& w) { As<CButton>(w).SetCheck(1); },
         [](CWnd& w) { gtk_button_clicked(GTK_BUTTON(WidgetOf(w))); }, WM_COMMAND, Command(BN_CLICKED, kId),
         [](CWnd&) { return true; }},
        {"check box",
         [&] {
             auto* b = new CButton;
             b->Create("Locked", BS_CHECKBOX | WS_VISIBLE, CRect(10, 10, 120, 30), &frame, kId);
             return keep(b);
         },
         [](CWnd& w) {
             // The box is left checked, so the user's click below clears it and GetCheck() must
             // then give 0.
             As<CButton>(w).SetCheck(1);
             EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(WidgetOf(w))));
         },
         [](CWnd& w) { gtk_button_clicked(GTK_BUTTON(WidgetOf(w))); }, WM_COMMAND, Command(BN_CLICKED, kId),
         [](CWnd& w) { return As<CButton>(w).GetCheck() == 0; }},
        {"drop-down list",
         [&] {
             auto* c = new CComboBox;
             c->Create(CBS_DROPDOWNLIST | WS_VISIBLE, CRect(10, 10, 150, 30), &frame, kId);
             for (const char* item : {"Piano", "Brass", "Pad"})
                 c->AddString(item);
             return keep(c);
         },
         [](CWnd& w) {
             As<CComboBox>(w).SetCurSel(1);
             EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(WidgetOf(w))), 1);
         },
         [](CWnd& w) { gtk_combo_box_set_active(GTK_COMBO_BOX(WidgetOf(w)), 2); }, WM_COMMAND,
         Command(CBN_SELCHANGE, kId), [](CWnd& w) { return As<CComboBox>(w).GetCurSel() == 2; }},
        {"list box",
         [&] {
             auto* l = new CListBox;
             l->Create(WS_VISIBLE, CRect(10, 10, 150, 120), &frame, kId);
             for (const char* row : {"Piano", "Brass", "Pad"})
                 l->AddString(row);
             return keep(l);
         },
         [](CWnd& w) {
             // Adding and deleting a row are the program's changes too and must stay silent.
             // "Lead" becomes row 3 and is removed again, which leaves row 1 chosen and row 2 for
             // the user.
             As<CListBox>(w).SetCurSel(1);
             EXPECT_TRUE(RowSelected(TreeOf(As<CListBox>(w)), 1));
             As<CListBox>(w).AddString("Lead");
             As<CListBox>(w).DeleteString(3);
         },
         [](CWnd& w) { SelectByUser(TreeOf(As<CListBox>(w)), 2); }, WM_COMMAND, Command(LBN_SELCHANGE, kId),
         [](CWnd& w) { return As<CListBox>(w).GetCurSel() == 2; }},
        {"vertical scroll bar",
         [&] {
             // No style gives the direction; the rectangle does. This one is 15 wide and 190 high,
             // so it reports WM_VSCROLL, while the bar of 190 by 15 in the next case reports
             // WM_HSCROLL.
             auto* s = new CScrollBar;
             s->Create(WS_VISIBLE, CRect(10, 10, 25, 200), &frame, kId);
             return keep(s);
         },
         [](CWnd& w) { As<CScrollBar>(w).SetScrollPos(1); },
         [](CWnd& w) {
             // The signal carries 0.5 * 0.9 = 0.45. Divided by the 0.9 of the track that the knob
             // leaves free, that is 0.5, which becomes position 50 in the frame's range of 0 to
             // 100.
             gboolean handled = FALSE;
             // The knob dragged half way along the track that its tenth leaves.
             g_signal_emit_by_name(WidgetOf(w), "change-value", GTK_SCROLL_JUMP, 0.5 * (1 - 0.1), &handled);
         },
         WM_VSCROLL, Scroll(SB_THUMBTRACK, 50), [](CWnd& w) { return std::abs(w.m_hWnd->m_scrollValue - 0.5) < 1e-9; }},
        {"page click on a horizontal scroll bar",
         [&] {
             auto* s = new CScrollBar;
             s->Create(WS_VISIBLE, CRect(10, 10, 200, 25), &frame, kId);
             return keep(s);
         },
         [](CWnd& w) { As<CScrollBar>(w).SetScrollPos(0); },
         [](CWnd& w) {
             // Two signals are sent but one message is expected. The page click carries only its
             // code, with no position, and leaves the bar's value at 0: moving it is left to the
             // program.
             gboolean handled = FALSE;
             g_signal_emit_by_name(WidgetOf(w), "change-value", GTK_SCROLL_PAGE_FORWARD, 0.9, &handled);
             // The line arrows send nothing.
             g_signal_emit_by_name(WidgetOf(w), "change-value", GTK_SCROLL_STEP_FORWARD, 0.1, &handled);
         },
         WM_HSCROLL, SB_PAGEDOWN, [](CWnd& w) { return w.m_hWnd->m_scrollValue == 0; }},
        {"horizontal slider",
         [&] {
             auto* s = new CSliderCtrl;
             s->Create(WS_VISIBLE, CRect(10, 10, 210, 40), &frame, kId);
             s->SetRange(0, 127);
             return keep(s);
         },
         [](CWnd& w) {
             As<CSliderCtrl>(w).SetPos(10);
             EXPECT_EQ(gtk_range_get_value(GTK_RANGE(WidgetOf(w))), 10);
         },
         [](CWnd& w) { gtk_range_set_value(GTK_RANGE(WidgetOf(w)), 64); }, WM_HSCROLL, Scroll(SB_THUMBTRACK, 64),
         [](CWnd& w) { return As<CSliderCtrl>(w).GetPos() == 64; }},
        {"vertical slider",
         [&] {
             auto* s = new CSliderCtrl;
             s->Create(WS_VISIBLE, CRect(10, 10, 40, 210), &frame, kId);
             s->SetRange(0, 127);
             return keep(s);
         },
         [](CWnd& w) {
             // A vertical slider is mirrored, so the widget's value is 127 minus the position: 27
             // shows as 100, and the user's 127 is told as position 0.
             As<CSliderCtrl>(w).SetPos(27);
             EXPECT_EQ(gtk_range_get_value(GTK_RANGE(WidgetOf(w))), 100);
         },
         // Measured from the top: the platform value 100 is position 27.
         [](CWnd& w) { gtk_range_set_value(GTK_RANGE(WidgetOf(w)), 127); }, WM_VSCROLL, Scroll(SB_THUMBTRACK, 0),
         [](CWnd& w) { return As<CSliderCtrl>(w).GetPos() == 0; }},
        {"spin button",
         [&] {
             auto* s = new CSpinButtonCtrl;
             s->Create(WS_VISIBLE, CRect(10, 10, 26, 44), &frame, kId);
             return keep(s);
         },
         [](CWnd& w) { As<CSpinButtonCtrl>(w).SetPos(5); },
         [](CWnd& w) {
             // The first child is the arrow that counts up, so 5 becomes 6. The list returned is
             // the caller's to free, the widgets in it are not.
             GList* arrows = gtk_container_get_children(GTK_CONTAINER(WidgetOf(w)));
             gtk_button_clicked(GTK_BUTTON(arrows->data));
             g_list_free(arrows);
         },
         WM_VSCROLL, Scroll(SB_THUMBPOSITION, 6), [](CWnd& w) { return HsPeerOf<HsStepperPeer>(&w)->m_value == 6; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CWnd* control = c.make();
        ASSERT_NE(WidgetOf(*control), nullptr);
        // Drops what making the control told the frame, so only the two steps below are judged.
        frame.calls.clear();
        c.byProgram(*control);
        // Lets the loop run for a moment, so that a notice sent late would also be caught before
        // the list is checked.
        tvtest::Settle(20);
        EXPECT_TRUE(Heard(frame).empty());
        c.byUser(*control);
        // Read without running the loop first: the notice has to reach the frame before the user's
        // action returns.
        const std::vector<MsgCall> heard = Heard(frame);
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0].message, c.message);
        EXPECT_EQ(heard[0].wParam, c.wParam);
        // The message names its sender by the handle, in lParam, for scroll messages and commands
        // alike.
        EXPECT_EQ(heard[0].lParam, reinterpret_cast<LPARAM>(control->m_hWnd));
        EXPECT_TRUE(c.followed(*control));
        // The next case makes its control with the same number and in the same corner, so this one
        // has to be gone.
        control->DestroyWindow();
    }
}

// ---- the end of a slider's gesture ------------------------------------------------------

// What the user does to a slider, through the display's pointer and keyboard.
struct Gesture {
    const char* name;
    std::function<void(tvtest::XUser&, GtkWidget*)> act;
    bool moves;  // the slider moves, so position reports come before the end
    int ends;    // end notices heard
};

TEST_F(ControlsOnScreen, ASliderTellsTheEndOfEachGestureOnce)
{
    // Works with the display's real pointer and keyboard, so events travel through the X server
    // and arrive later, unlike the direct widget calls of the test above.
    tvtest::XUser user;
    ASSERT_TRUE(user.Ready()) << "no XTEST on the display";
    // Lies below the slider and serves as the place for a press that does not belong to it.
    CButton other;
    ASSERT_TRUE(other.Create("Other", WS_VISIBLE, CRect(10, 200, 100, 224), &frame, kId + 1));
    const std::vector<Gesture> gestures = {
        {"a drag", [](tvtest::XUser& u, GtkWidget* s) {
             // The button stays down over five moves, from x 40 to 120 in steps of 20. However
             // many positions are reported, only the release may give an end notice.
             u.MoveTo(s, 20, 12);
             u.Press();
             for (int x = 40; x <= 120; x += 20)
                 u.MoveTo(s, x, 12);
             u.Release();
         }, true, 1},
        {"a click on the track", [](tvtest::XUser& u, GtkWidget* s) {
             u.MoveTo(s, 150, 12);
             u.Press();
             u.Release();
         }, true, 1},
        {"two wheel steps", [](tvtest::XUser& u, GtkWidget* s) {
             u.MoveTo(s, 100, 12);
             // X reports the wheel as a button, each step being a press and a release of button 4.
             // Each step is a gesture of its own, hence two ends.
             for (unsigned wheel : {4u, 4u}) {
                 u.Press(wheel);
                 u.Release(wheel);
             }
         }, true, 2},
        {"an arrow key", [](tvtest::XUser& u, GtkWidget* s) {
             // A key goes to the widget with the focus, so the slider takes it first.
             gtk_widget_grab_focus(s);
             u.Key(GDK_KEY_Right);
         }, true, 1},
        {"a press elsewhere released over the slider", [&](tvtest::XUser& u, GtkWidget* s) {
             // While a button is held, X keeps sending the pointer's events to the window where it
             // was pressed. The slider must therefore take neither the move nor the release as its
             // own.
             u.MoveTo(WidgetOf(other), 10, 10);
             u.Press();
             u.MoveTo(s, 100, 12);
             u.Release();
         }, false, 0},
    };
    for (const Gesture& g : gestures) {
        SCOPED_TRACE(g.name);
        CSliderCtrl slider;
        ASSERT_TRUE(slider.Create(WS_VISIBLE, CRect(10, 10, 210, 34), &frame, kId));
        slider.SetRange(0, 127);
        slider.SetPos(64);
        // The pointer must find the slider on the screen: a loaded display maps it late.
        GtkWidget* widget = WidgetOf(slider);
        HsRunMainLoopUntil([&] {
            GdkWindow* window = gtk_widget_get_window(widget);
            return gtk_widget_get_mapped(widget) && window != nullptr && gdk_window_is_viewable(window);
        }, 3000);
        // Only this slider's messages count, picked by the handle in lParam. The code is the low
        // word of wParam; the rest is the position.
        auto heardCodes = [&] {
            std::vector<UINT> codes;
            for (const MsgCall& call : Heard(frame))
                if (call.message == WM_HSCROLL && call.lParam == reinterpret_cast<LPARAM>(slider.m_hWnd))
                    codes.push_back(static_cast<UINT>(call.wParam & 0xFFFF));
            return codes;
        };
        // Other tests share the display and may map a window over this one, which then takes
        // the pointer: the frame is raised first, and a gesture nothing heard is made again.
        for (int attempt = 0; attempt < 3; ++attempt) {
            gdk_window_raise(gtk_widget_get_window(gtk_widget_get_toplevel(widget)));
            tvtest::Settle(50);
            // Each attempt is judged alone: reports from an earlier one would spoil the count of
            // ends.
            frame.calls.clear();
            g.act(user, widget);
            // The display delivers the events when it gets to them; then a little more time
            // shows that nothing comes after the end.
            HsRunMainLoopUntil([&] {
                const auto codes = heardCodes();
                // For a gesture that moves the slider this waits for the expected number of ends,
                // at most 3 seconds. For the press elsewhere it is true at once, and the 100 ms
                // that follow have to show that nothing comes.
                return std::count(codes.begin(), codes.end(), SB_ENDSCROLL) >= g.ends && (g.ends > 0 || !g.moves);
            }, 3000);
            tvtest::Settle(100);
            // Made again only when nothing at all was heard. A gesture heard in part is judged as
            // it is, so a lost or doubled end still fails the test.
            if (!g.moves || !heardCodes().empty())
                break;
            slider.SetPos(64);
        }
        const std::vector<UINT> codes = heardCodes();
        const auto ends = std::count(codes.begin(), codes.end(), SB_ENDSCROLL);
        EXPECT_EQ(ends, g.ends);
        if (g.moves) {
            // At least one position and one end. The two wheel steps also begin with a position
            // and finish with an end, so the checks of first and last hold for them too.
            ASSERT_GE(codes.size(), 2u);
            EXPECT_EQ(codes.front(), SB_THUMBTRACK);
            EXPECT_EQ(codes.back(), SB_ENDSCROLL) << "nothing after the end";
            EXPECT_NE(slider.GetPos(), 64);
        }
        slider.DestroyWindow();
    }
}

// ---- edit fields ------------------------------------------------------------------------

TEST_F(ControlsOnScreen, EditFieldTellsTheBeginChangesAndEndOfEditing)
{
    Recorded<CEdit> edit;
    ASSERT_TRUE(edit.Create(ES_BORDER | WS_VISIBLE, CRect(10, 10, 200, 34), &frame, kId));
    CButton other;
    ASSERT_TRUE(other.Create("Other", WS_VISIBLE, CRect(10, 50, 100, 74), &frame, kId + 1));
    GtkWidget* entry = WidgetOf(edit);
    ASSERT_TRUE(GTK_IS_ENTRY(entry));

    // Set through the base class, the text is still the program's change: it shows in the entry
    // and the frame hears nothing.
    static_cast<CWnd&>(edit).SetWindowText("Juno");
    EXPECT_TRUE(Codes(frame).empty());
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(entry)), "Juno");

    gtk_widget_grab_focus(entry);
    // Cleared after the focus has come, so the WM_SETFOCUS found in front below is caused by the
    // first change of text and not by the focus.
    edit.heard.clear();
    // This change begins the editing and gives EN_SETFOCUS and EN_CHANGE; the second one gives
    // only EN_CHANGE, because editing is already under way.
    gtk_entry_set_text(GTK_ENTRY(entry), "Jupiter");  // as typed
    gtk_entry_set_text(GTK_ENTRY(entry), "Jupiter-8");
    EXPECT_EQ(edit.heard.front(), WM_SETFOCUS);
    g_signal_emit_by_name(entry, "activate");  // Return
    // Return has already ended the editing, yet losing the focus is told again, so the frame hears
    // EN_KILLFOCUS twice.
    gtk_widget_grab_focus(WidgetOf(other));
    // Begun by the first change; ended by Return, then by the focus leaving.
    EXPECT_EQ(Codes(frame), (std::vector<UINT>{EN_SETFOCUS, EN_CHANGE, EN_CHANGE, EN_KILLFOCUS, EN_KILLFOCUS}));
    EXPECT_NE(std::find(edit.heard.begin(), edit.heard.end(), WM_KILLFOCUS), edit.heard.end());
    char text[16];
    edit.GetWindowText(text, sizeof text);
    EXPECT_STREQ(text, "Jupiter-8");

    // While the user edits, the selection is the field's.
    gtk_widget_grab_focus(entry);
    // Set after the focus is taken, because a GTK entry selects its whole text when it gets the
    // focus and would replace an earlier selection.
    edit.SetSel(2, 5);
    int start = -1;
    int end = -1;
    edit.GetSel(start, end);
    EXPECT_EQ(start, 2);
    EXPECT_EQ(end, 5);
    // Copy takes the whole text, not the selection.
    edit.Copy();
    gchar* copied = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
    ASSERT_NE(copied, nullptr);
    EXPECT_STREQ(copied, "Jupiter-8");
    g_free(copied);
}

TEST_F(ControlsOnScreen, TypingPastTheLimitIsRefusedWhileTheProgramMaySetMore)
{
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_VISIBLE, CRect(10, 10, 200, 34), &frame, kId));
    GtkWidget* entry = WidgetOf(edit);
    edit.SetLimitText(4);
    // Text that would pass the limit is refused whole and not cut: "ab" makes 2, "cde" would make
    // 5 and is dropped, "cd" makes exactly 4, and "e" would make 5 again.
    const struct {
        const char* typed;
        const char* shown;
    } keys[] = {{"ab", "ab"}, {"cde", "ab"}, {"cd", "abcd"}, {"e", "abcd"}};
    for (const auto& key : keys) {
        SCOPED_TRACE(key.typed);
        // The place to insert, here the end of the text. GTK moves it past what was inserted, so
        // it is worked out anew for each key.
        gint at = static_cast<gint>(gtk_entry_get_text_length(GTK_ENTRY(entry)));
        gtk_editable_insert_text(GTK_EDITABLE(entry), key.typed, -1, &at);
        EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(entry)), key.shown);
    }
    edit.SetWindowText("longer than four");
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(entry)), "longer than four");
}

TEST_F(ControlsOnScreen, MultiLineFieldShowsReturnsAsLinesAndReadsTypedLinesAsReturns)
{
    CEdit edit;
    ASSERT_TRUE(edit.Create(ES_WANTRETURN | ES_BORDER | WS_VISIBLE, CRect(10, 10, 200, 90), &frame, kId));
    // With ES_WANTRETURN the field is a text view inside a container widget, not a GtkEntry, so
    // the child is what has to be checked.
    GtkWidget* view = gtk_bin_get_child(GTK_BIN(WidgetOf(edit)));
    ASSERT_TRUE(GTK_IS_TEXT_VIEW(view));
    edit.SetWindowText("a\r\nb");
    // CR LF is stored as a single CR. GTK counts a lone CR as the end of a line too, which is why
    // the line count below is 2.
    EXPECT_EQ(BufferText(view), "a\rb");
    EXPECT_EQ(gtk_text_buffer_get_line_count(gtk_text_view_get_buffer(GTK_TEXT_VIEW(view))), 2);
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
    gtk_text_buffer_set_text(buffer, "", -1);
    // The line feed that typing puts into the buffer must be read back as a CR, the form the CEdit
    // read gives.
    gtk_text_buffer_insert_at_cursor(buffer, "one\ntwo", -1);  // typed, Return included
    char text[16];
    edit.GetWindowText(text, sizeof text);
    EXPECT_STREQ(text, "one\rtwo");

    // Lines ending CR LF, set through the dialog item: one break each, read back as they went in.
    frame.SetDlgItemText(kId, "01\r\n02\r\n");
    // Here the breaks are stored as LF, where SetWindowText on the CEdit above left a CR.
    EXPECT_EQ(BufferText(view), "01\n02\n");
    CString read;
    // Read through CWnd into a CString, the breaks come back as CR LF, so text set through the
    // dialog item makes the round trip unchanged.
    static_cast<CWnd&>(edit).GetWindowText(read);
    EXPECT_STREQ(read, "01\r\n02\r\n");
}

// ---- the list box -----------------------------------------------------------------------

TEST_F(ControlsOnScreen, ListBoxShowsRowsOnRedrawAndReportsDoubleClicksWhileUserEditIsOn)
{
    CListBox list;
    ASSERT_TRUE(list.Create(LBS_MULTIPLESEL | WS_VISIBLE, CRect(10, 10, 200, 200), &frame, kId));
    GtkWidget* tree = TreeOf(list);
    EXPECT_EQ(gtk_tree_selection_get_mode(gtk_tree_view_get_selection(GTK_TREE_VIEW(tree))), GTK_SELECTION_MULTIPLE);
    list.AddString("Piano");
    // From here on the list takes rows and selections but the view keeps its one row, until
    // SetRedraw(1) brings both up to date.
    list.SetRedraw(0);
    list.AddString("Brass");
    list.AddString("Pad");
    list.SetSel(2, true);
    EXPECT_EQ(ShownRows(tree), 1);
    list.SetRedraw(1);
    EXPECT_EQ(ShownRows(tree), 3);
    EXPECT_TRUE(RowSelected(tree, 2));

    frame.calls.clear();
    // Row 1, used for both double clicks, so it is freed only after the second.
    GtkTreePath* path = gtk_tree_path_new_from_indices(1, -1);
    gtk_tree_view_row_activated(GTK_TREE_VIEW(tree), path, gtk_tree_view_get_column(GTK_TREE_VIEW(tree), 0));
    EXPECT_EQ(Codes(frame), std::vector<UINT>{LBN_DBLCLK});
    SelectByUser(tree, 0);
    EXPECT_EQ(Codes(frame), (std::vector<UINT>{LBN_DBLCLK, LBN_SELCHANGE}));
    // Row 2 was chosen by the program and row 0 by the user, which makes two. GetCurSel gives the
    // first of them, row 0.
    EXPECT_EQ(list.GetSelCount(), 2);
    EXPECT_EQ(list.GetCurSel(), 0);

    // Turns off the notices only: the double click and the choice of row 1 below add no code,
    // while the count of selected rows still goes from 2 to 3.
    list.SetUserEdit(false);
    SelectByUser(tree, 1);
    gtk_tree_view_row_activated(GTK_TREE_VIEW(tree), path, gtk_tree_view_get_column(GTK_TREE_VIEW(tree), 0));
    gtk_tree_path_free(path);
    EXPECT_EQ(Codes(frame).size(), 2u);
    EXPECT_EQ(list.GetSelCount(), 3);  // the selection is still the user's
}

// The keyboard coming to a list, from the program or by Tab, leaves the rows chosen as they
// were: with none chosen it chooses none and tells nothing (the tree view chose its first row,
// and a dialog opened with its list first took it as the user's pick); the user's choice after
// it is told as ever.
TEST_F(ControlsOnScreen, AListTakingTheKeyboardChoosesNoRowOfItsOwn)
{
    const struct {
        const char* how;
        int chosen;  // the row chosen before, or LB_ERR
        bool byTab;
    } cases[] = {{"no row, SetFocus", LB_ERR, false},
                 {"no row, Tab", LB_ERR, true},
                 {"row 1, SetFocus", 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        CEdit before;
        // Made before the list, so that Tab moves from this field to the list.
        ASSERT_TRUE(before.Create(WS_VISIBLE, CRect(10, 10, 150, 30), &frame, kId + 1));
        CListBox list;
        ASSERT_TRUE(list.Create(WS_VISIBLE, CRect(10, 40, 150, 150), &frame, kId));
        for (const char* row : {"Piano", "Brass", "Pad"})
            list.AddString(row);
        if (c.chosen != LB_ERR)
            list.SetCurSel(c.chosen);
        GtkWidget* tree = TreeOf(list);
        frame.calls.clear();
        if (c.byTab) {
            gtk_widget_grab_focus(WidgetOf(before));
            // Moves the focus inside the window as the Tab key would, without a key event from the
            // display.
            gtk_widget_child_focus(gtk_widget_get_toplevel(tree), GTK_DIR_TAB_FORWARD);
        } else {
            list.SetFocus();
        }
        // The first test also needs the window itself to have the keyboard, which a test display
        // may not give. The second asks only which widget is the focus within the window.
        EXPECT_TRUE(gtk_widget_has_focus(tree) || gtk_widget_is_focus(tree));
        // With no row chosen both sides have to say so: LB_ERR from the list and no selected row
        // in the tree view.
        EXPECT_EQ(list.GetCurSel(), c.chosen);
        EXPECT_EQ(gtk_tree_selection_count_selected_rows(gtk_tree_view_get_selection(GTK_TREE_VIEW(tree))),
                  c.chosen == LB_ERR ? 0 : 1);
        EXPECT_TRUE(Codes(frame).empty());
        // Shows that the notices were not simply switched off while the focus came in.
        SelectByUser(tree, 2);
        EXPECT_EQ(Codes(frame), std::vector<UINT>{LBN_SELCHANGE});
        EXPECT_EQ(list.GetCurSel(), 2);
        list.DestroyWindow();
        before.DestroyWindow();
    }
}

// ---- a dialog's controls ----------------------------------------------------------------

constexpr int kTemplate = 4300;

// The ids are how code and layout meet: a plain number is a control's number, and in 1010.5 the
// part after the dot is the choice within group 1010. "rows" is the tree view inside list 1004,
// while 1008 is a tree view without a container around it.
const char* const kDialogUi = R"(<?xml version="1.0" encoding="UTF-8"?>
<interface>
  <object class="GtkAdjustment" id="bias"><property name="upper">127</property>
    <property name="value">64</property><property name="step-increment">1</property></object>
  <object class="GtkWindow" id="dialog">
    <property name="title">Patch options</property>
    <child>
      <object class="GtkFixed" id="layout">
        <property name="visible">True</property>
        <child><object class="GtkBox" id="1010"><property name="visible">True</property>
          <property name="orientation">vertical</property>
          <child><object class="GtkRadioButton" id="1010.0"><property name="label">Bank</property>
            <property name="visible">True</property></object></child>
          <child><object class="GtkRadioButton" id="1010.5"><property name="label">Patch</property>
            <property name="group">1010.0</property><property name="visible">True</property></object></child>
          <child><object class="GtkRadioButton" id="1010.9"><property name="label">Set</property>
            <property name="group">1010.0</property><property name="visible">True</property></object></child>
        </object><packing><property name="x">10</property><property name="y">10</property></packing></child>
        <child><object class="GtkEntry" id="1001"><property name="visible">True</property></object>
          <packing><property name="x">120</property><property name="y">10</property></packing></child>
        <child><object class="GtkEntry" id="1002"><property name="visible">True</property></object>
          <packing><property name="x">120</property><property name="y">50</property></packing></child>
        <child><object class="GtkComboBoxText" id="1003"><property name="visible">True</property>
          <items><item>Piano</item><item>Brass</item><item>Pad</item></items></object>
          <packing><property name="x">120</property><property name="y">90</property></packing></child>
        <child><object class="GtkScrolledWindow" id="1004"><property name="visible">True</property>
          <property name="width-request">150</property><property name="height-request">90</property>
          <child><object class="GtkTreeView" id="rows"><property name="visible">True</property></object></child>
        </object><packing><property name="x">10</property><property name="y">130</property></packing></child>
        <child><object class="GtkScale" id="1005"><property name="visible">True</property>
          <property name="adjustment">bias</property><property name="draw-value">False</property>
          <property name="width-request">150</property></object>
          <packing><property name="x">170</property><property name="y">130</property></packing></child>
        <child><object class="GtkLabel" id="1007"><property name="visible">True</property>
          <property name="label">Bias</property></object>
          <packing><property name="x">170</property><property name="y">170</property></packing></child>
        <child><object class="GtkProgressBar" id="1006"><property name="visible">True</property>
          <property name="fraction">0.5</property><property name="width-request">150</property></object>
          <packing><property name="x">170</property><property name="y">200</property></packing></child>
        <child><object class="GtkTreeView" id="1008"><property name="visible">True</property>
          <property name="width-request">80</property><property name="height-request">60</property></object>
          <packing><property name="x">330</property><property name="y">130</property></packing></child>
      </object>
    </child>
  </object>
</interface>
)";

class OptionsDialog : public CDialog {
public:
    OptionsDialog() : CDialog(kTemplate, nullptr) {}

    CRadioBox m_scope;
    Recorded<CEdit> m_name;
    CComboBox m_sound;
    CListBox m_files;
    // A starting value that UpdateData(FALSE) has to find among the rows and select.
    CString m_file = "b.syx";
    int m_bias = 0;
    // Stays at -1 when the exchange finds no chosen row.
    int m_other = -1;
    std::vector<MsgCall> commands;

    // Binds the four control objects first and exchanges the values after that, so m_files is
    // already tied to list 1004 when its text is looked up. Field 1001 is not named here, so it
    // stays a field without an object.
    void DoDataExchange(CDataExchange* dx) override
    {
        DDX_Control(dx, 1010, m_scope);
        DDX_Control(dx, 1002, m_name);
        DDX_Control(dx, 1003, m_sound);
        DDX_Control(dx, 1004, m_files);
        DDX_LBString(dx, 1004, m_file);
        DDX_Slider(dx, 1005, m_bias);
        DDX_LBIndex(dx, 1008, m_other);
    }
    // Keeps the commands for the tests to read. Other messages, the slider's scroll messages among
    // them, are not recorded.
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COMMAND)
            commands.push_back({message, wParam, lParam});
        return 0;
    }
    // Code and number are enough for the comparisons, so the sender's handle is dropped.
    std::vector<WPARAM> Commands() const
    {
        std::vector<WPARAM> out;
        for (const MsgCall& call : commands)
            out.push_back(call.wParam);
        return out;
    }
};

class DialogControls : public ControlsOnScreen {
protected:
    void SetUp() override
    {
        // Makes the frame that the dialog is created in, so it has to come before anything else.
        ControlsOnScreen::SetUp();
        if (IsSkipped())
            return;
        m_folder = tvtest::MakeTempDir("ctlres");
        // The number in the file name is what ties the layout to the template: DLG_4300.ui for
        // 4300.
        tvtest::WriteFileBytes(m_folder + "/DLG_" + std::to_string(kTemplate) + ".ui", kDialogUi);
        HsSetResourceFolderForTests(m_folder);
    }
    void TearDown() override
    {
        // Undone before the base class destroys the frame, in the reverse order of SetUp.
        HsSetResourceFolderForTests("");
        ControlsOnScreen::TearDown();
    }
    // Searches from the frame's window: the dialog is created with the frame as its parent, and
    // its widgets are found inside that window.
    GtkWidget* Widget(const char* id) { return tvtest::FindWidget(HsNativeOf(frame.m_pWindow)->window, id); }

    std::string m_folder;
};

TEST_F(DialogControls, BoundControlsKeepTheLayoutsStateAndTheRuleOfNotifying)
{
    OptionsDialog dialog;
    // The object has no widget before the dialog is created, so this row is dropped; the three
    // rows counted later show it.
    dialog.m_files.AddString("ignored");  // no view yet
    ASSERT_TRUE(dialog.Create(kTemplate, &frame));
    EXPECT_TRUE(dialog.commands.empty());

    // The radio group: choices by the numbers after the group's.
    EXPECT_EQ(dialog.m_scope.GetCurSel(), 0);
    // The choice is the number after the dot and not an index, so 9 picks the third button. The
    // call answers 1 for success.
    EXPECT_EQ(dialog.m_scope.SetCurSel(9), 1);
    EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(Widget("1010.9"))));
    EXPECT_EQ(dialog.m_scope.GetCurSel(), 9);
    dialog.m_scope.SetCurSel(3);  // no such choice
    EXPECT_EQ(dialog.m_scope.GetCurSel(), 9);
    EXPECT_TRUE(dialog.commands.empty());
    // Two buttons change, as choosing 1010.5 releases 1010.9, but the dialog must hear one click,
    // sent under the group's number 1010.
    gtk_button_clicked(GTK_BUTTON(Widget("1010.5")));
    EXPECT_EQ(dialog.Commands(), std::vector<WPARAM>{Command(BN_CLICKED, 1010)});
    EXPECT_EQ(dialog.m_scope.GetCurSel(), 5);
    dialog.commands.clear();

    // A field without an object reports as the dialog's controllers do; one bound to a CEdit
    // as the field's delegate.
    gtk_entry_set_text(GTK_ENTRY(Widget("1001")), "free");
    // The field without an object adds EN_UPDATE before EN_CHANGE; the bound field below does not
    // send it.
    EXPECT_EQ(dialog.Commands(), (std::vector<WPARAM>{Command(EN_SETFOCUS, 1001), Command(EN_UPDATE, 1001),
                                                     Command(EN_CHANGE, 1001)}));
    dialog.commands.clear();
    dialog.m_name.heard.clear();
    gtk_entry_set_text(GTK_ENTRY(Widget("1002")), "bound");
    EXPECT_EQ(dialog.Commands(), (std::vector<WPARAM>{Command(EN_SETFOCUS, 1002), Command(EN_CHANGE, 1002)}));
    // The field's object hears the focus first, then (as every control) its own commands.
    ASSERT_FALSE(dialog.m_name.heard.empty());
    EXPECT_EQ(dialog.m_name.heard.front(), WM_SETFOCUS);
    char name[16];
    dialog.m_name.GetWindowText(name, sizeof name);
    EXPECT_STREQ(name, "bound");
    dialog.commands.clear();

    // The combo box keeps the layout's items and takes more.
    EXPECT_EQ(dialog.m_sound.GetCount(), 3);
    CString item;
    dialog.m_sound.GetLBText(1, item);
    EXPECT_STREQ(item, "Brass");
    // The layout already holds the items 0 to 2, so the new one gets index 3. Its item data starts
    // as 0.
    EXPECT_EQ(dialog.m_sound.AddString("Lead"), 3);
    EXPECT_EQ(dialog.m_sound.GetItemData(3), 0u);
    EXPECT_EQ(dialog.m_sound.SetItemData(1, 7), 0);
    EXPECT_EQ(dialog.m_sound.GetItemData(1), 7u);
    dialog.m_sound.SetCurSel(3);
    EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(Widget("1003"))), 3);
    EXPECT_EQ(dialog.SendDlgItemMessage(1003, 112), 3);
    EXPECT_TRUE(dialog.commands.empty());

    // The list box: rows, the exchange by text, and the user's selection to the dialog.
    for (const char* file : {"a.syx", "b.syx", "c.syx"})
        dialog.m_files.AddString(file);
    GtkWidget* rows = Widget("rows");
    EXPECT_EQ(ShownRows(rows), 3);
    // Writes the members into the controls: "b.syx" is found in row 1 and selected, and the slider
    // is set to m_bias, which is 0. All of this is the program's doing, so no command may follow.
    dialog.UpdateData(FALSE);
    EXPECT_EQ(dialog.m_files.GetCurSel(), 1);
    EXPECT_TRUE(RowSelected(rows, 1));
    EXPECT_TRUE(dialog.commands.empty());
    SelectByUser(rows, 2);
    EXPECT_EQ(dialog.Commands(), std::vector<WPARAM>{Command(LBN_SELCHANGE, 1004)});

    // The slider's value, the user's move, and the label and the progress bar.
    gtk_range_set_value(GTK_RANGE(Widget("1005")), 100);
    // This is still the one command from the list: the slider's move comes as a scroll message,
    // which is not recorded.
    ASSERT_EQ(dialog.commands.size(), 1u);
    // Reads the other way, from the controls into the members: the user's row 2 gives "c.syx" and
    // the slider gives 100.
    dialog.UpdateData(TRUE);
    EXPECT_STREQ(dialog.m_file, "c.syx");
    EXPECT_EQ(dialog.m_bias, 100);
    EXPECT_EQ(dialog.m_other, -1);  // an unbound tree view, read as a list box
    CString label;
    dialog.GetDlgItemText(1007, label);
    EXPECT_STREQ(label, "Bias");
    // The bar's fraction of 0.5 in the layout reads as 50, on a scale of 0 to 100. No object is
    // bound to it, so it is reached through GetDlgItem.
    EXPECT_EQ(dialog.GetDlgItem(1006)->m_hWnd->m_control->GetIntValue(), 50);

    // Moving the focus into a bound field tells its object.
    dialog.m_name.heard.clear();
    // The entry is focused directly, without a call on the CEdit, and its object must still hear
    // WM_SETFOCUS, exactly once.
    gtk_widget_grab_focus(Widget("1002"));
    EXPECT_EQ(std::count(dialog.m_name.heard.begin(), dialog.m_name.heard.end(), WM_SETFOCUS), 1);
    // The lookup must give the very object the dialog bound to the field, not another one for the
    // same widget.
    EXPECT_EQ(CWnd::GetFocus(), &dialog.m_name);

    tvtest::SavePicture(HsNativeOf(frame.m_pWindow)->window, "controls-dialog");
    dialog.DestroyWindow();
}

TEST_F(DialogControls, AFieldWhoseObjectIsGoneReportsAsAFieldWithoutOne)
{
    OptionsDialog dialog;
    ASSERT_TRUE(dialog.Create(kTemplate, &frame));
    HWND view = nullptr;
    dialog.GetDlgItem(1001, &view);
    // On the heap so that the object can be destroyed while the dialog and its entry live on.
    auto field = std::make_unique<Recorded<CEdit>>();
    AttachCWndTextFieldDelegate(field.get(), view);
    gtk_entry_set_text(GTK_ENTRY(Widget("1001")), "one");
    EXPECT_EQ(field->heard, std::vector<UINT>{WM_SETFOCUS});
    // The entry now has to do without its object; a pointer kept to it would be used by the next
    // change.
    field.reset();
    dialog.commands.clear();
    gtk_entry_set_text(GTK_ENTRY(Widget("1001")), "two");
    // EN_UPDATE is back, as for a field without an object. EN_SETFOCUS is missing because the
    // editing begun by the first change has not ended.
    EXPECT_EQ(dialog.Commands(), (std::vector<WPARAM>{Command(EN_UPDATE, 1001), Command(EN_CHANGE, 1001)}));
    dialog.DestroyWindow();
}

// ---- a picture ---------------------------------------------------------------------------

TEST_F(ControlsOnScreen, EveryControlMadeInCodeShowsInItsRectangle)
{
    CButton send;
    CButton locked;
    CComboBox sound;
    CEdit name;
    CEdit notes;
    CStatic label;
    CListBox files;
    CScrollBar bar;
    CSliderCtrl level;
    CSliderCtrl fader;
    CSpinButtonCtrl spin;
    CProgressCtrl progress;
    CStatusBar status;
    ASSERT_TRUE(send.Create("Send", WS_VISIBLE, CRect(10, 10, 90, 32), &frame, 1));
    ASSERT_TRUE(locked.Create("Locked", BS_CHECKBOX | WS_VISIBLE, CRect(100, 10, 200, 30), &frame, 2));
    ASSERT_TRUE(sound.Create(CBS_DROPDOWNLIST | WS_VISIBLE, CRect(210, 10, 340, 30), &frame, 3));
    ASSERT_TRUE(name.Create(ES_BORDER | WS_VISIBLE, CRect(10, 45, 200, 67), &frame, 4));
    ASSERT_TRUE(notes.Create(ES_WANTRETURN | ES_BORDER | WS_VISIBLE, CRect(210, 45, 440, 105), &frame, 5));
    ASSERT_TRUE(label.Create("Patch name", WS_VISIBLE, CRect(10, 75, 200, 95), &frame, 6));
    ASSERT_TRUE(files.Create(WS_VISIBLE, CRect(10, 110, 200, 230), &frame, 7));
    ASSERT_TRUE(bar.Create(WS_VISIBLE, CRect(205, 110, 220, 230), &frame, 8));
    ASSERT_TRUE(level.Create(WS_VISIBLE, CRect(230, 115, 440, 140), &frame, 9));
    // Taller than wide, 25 by 110, so this slider is vertical, while the one above is 210 by 25
    // and horizontal.
    ASSERT_TRUE(fader.Create(WS_VISIBLE, CRect(230, 150, 255, 260), &frame, 10));
    ASSERT_TRUE(spin.Create(WS_VISIBLE, CRect(270, 150, 286, 180), &frame, 11));
    ASSERT_TRUE(progress.Create(WS_VISIBLE, CRect(300, 160, 440, 172), &frame, 12));
    // Takes no rectangle, so it is left out of the comparison of positions below and checked by
    // its pane's text.
    ASSERT_TRUE(status.Create(&frame, WS_VISIBLE, 13));
    sound.AddString("Piano");
    sound.SetCurSel(0);
    locked.SetCheck(1);
    name.SetWindowText("Jupiter-8");
    notes.SetWindowText("Warm pad\r\nslow attack");
    for (const char* file : {"a.syx", "b.syx", "c.syx"})
        files.AddString(file);
    files.SetCurSel(1);
    level.SetRange(0, 127);
    level.SetPos(90);
    fader.SetRange(0, 127);
    fader.SetPos(30);
    progress.SetPos(40);
    status.SetPaneText(0, "Ready");

    // GTK assigns sizes while the loop runs, so the allocations can be compared only after this.
    tvtest::Settle(50);
    for (CWnd* control : std::initializer_list<CWnd*>{&send, &locked, &sound, &name, &notes, &label, &files, &bar,
                                                      &level, &fader, &spin, &progress}) {
        GtkWidget* widget = WidgetOf(*control);
        ASSERT_NE(widget, nullptr);
        EXPECT_TRUE(gtk_widget_get_visible(widget));
        // GTK does not give a widget less than its minimum size. A control whose theme asks for
        // more than its rectangle would show up here with a larger width or height.
        GtkAllocation shown{};
        gtk_widget_get_allocation(widget, &shown);
        EXPECT_EQ(shown.x, control->m_hWnd->m_x);
        EXPECT_EQ(shown.y, control->m_hWnd->m_y);
        EXPECT_EQ(shown.width, control->m_hWnd->m_width);
        EXPECT_EQ(shown.height, control->m_hWnd->m_height);
    }
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(WidgetOf(status.m_pane))), "Ready");
    // Position 40 on the bar's scale of 0 to 100 is the fraction 0.4.
    EXPECT_DOUBLE_EQ(gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(WidgetOf(progress))), 0.4);
    tvtest::SavePicture(HsNativeOf(frame.m_pWindow)->window, "controls");

    // Hidden and shown again by the program.
    name.ShowWindow(SW_HIDE);
    EXPECT_FALSE(gtk_widget_get_visible(WidgetOf(name)));
    name.ShowWindow(SW_SHOW);
    EXPECT_TRUE(gtk_widget_get_visible(WidgetOf(name)));
    locked.EnableWindow(FALSE);
    EXPECT_FALSE(gtk_widget_get_sensitive(WidgetOf(locked)));
}

// Rectangles drawn for a compact look: a label too long for its rectangle keeps inside it, a
// narrow button's caption shows, and a field one line high keeps showing.
TEST_F(ControlsOnScreen, NarrowControlsKeepTheirTextInsideTheirRectangles)
{
    CStatic shrunk;
    CStatic cut;
    CButton more;
    CEdit macro;
    ASSERT_TRUE(shrunk.Create("Exclude from Window Size", WS_VISIBLE, CRect(10, 10, 122, 26), &frame, 1));
    ASSERT_TRUE(cut.Create("A label far too long for the little room it was given", WS_VISIBLE,
                           CRect(10, 30, 70, 44), &frame, 2));
    ASSERT_TRUE(more.Create("..", WS_VISIBLE, CRect(130, 10, 158, 32), &frame, 3));
    ASSERT_TRUE(macro.Create(ES_WANTRETURN | ES_BORDER | WS_VISIBLE, CRect(170, 10, 254, 35), &frame, 4));
    tvtest::Settle(50);
    for (CStatic* label : {&shrunk, &cut}) {
        GtkWidget* widget = WidgetOf(*label);
        GtkAllocation shown{};
        gtk_widget_get_allocation(widget, &shown);
        int height = 0;
        // Asked for the width the label really got, since a label that wraps needs more height the
        // narrower it is.
        gtk_widget_get_preferred_height_for_width(widget, shown.width, &height, nullptr);
        EXPECT_LE(height, shown.height) << gtk_label_get_text(GTK_LABEL(widget));
        PangoLayout* layout = gtk_label_get_layout(GTK_LABEL(widget));
        int width = 0;
        // The size of the laid-out text itself, which can be wider than the space given to the
        // widget.
        pango_layout_get_pixel_size(layout, &width, nullptr);
        EXPECT_LE(width, shown.width) << gtk_label_get_text(GTK_LABEL(widget));
    }
    EXPECT_EQ(gtk_label_get_ellipsize(GTK_LABEL(WidgetOf(shrunk))), PANGO_ELLIPSIZE_NONE);
    // The first label has 112 pixels and keeps its whole text. The second has only 60 for a far
    // longer one, so its end is replaced by an ellipsis.
    EXPECT_EQ(gtk_label_get_ellipsize(GTK_LABEL(WidgetOf(cut))), PANGO_ELLIPSIZE_END);
    GtkWidget* caption = gtk_bin_get_child(GTK_BIN(WidgetOf(more)));
    GtkAllocation room{};
    gtk_widget_get_allocation(caption, &room);
    int wanted = 0;
    // Fills in the natural width, the room the caption needs to show in full. The minimum is not
    // asked for, hence the null.
    gtk_widget_get_preferred_width(caption, nullptr, &wanted);
    EXPECT_GE(room.width, wanted);
    // This flag is set by the container and is separate from the widget's own visibility: a
    // container can keep a child from showing although the program never hid it.
    EXPECT_TRUE(gtk_widget_get_child_visible(WidgetOf(macro)));
}

}  // namespace
