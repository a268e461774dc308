// The controls without a display: creation, values, ranges, the list box's rows, selection and
// searches, the edit field's texts and notifications, the status bar's geometry, the control
// messages of SendDlgItemMessage and the list-box exchanges.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/private/View.h"
#include "gtk/private/ControlPeers.h"
#include "gtk/private/MainQueue.h"
#include "helpers/AlertRecorder.h"
#include "helpers/TestWnd.h"
#include "hostshim/Controls.h"
#include "hostshim/Dialog.h"

using tvtest::TestWnd;

namespace {

// The control number most tests use. Commands() returns it in the second half of each pair, and
// the parent's dialog calls find the view by it.
constexpr int kId = 77;
// Left 10, top 20, right 110, bottom 45, so 100 by 25 pixels. The creation test relies on the
// corner (10, 20), and the height stays below the 32 pixels above which a combo box is cut down.
const CRect kRect(10, 20, 110, 45);

// A control that records the messages it hears itself.
template <typename Control>
class Recorded : public Control {
public:
    std::vector<tvtest::MsgCall> heard;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Recording comes before forwarding, so a message that the control sends itself while
        // handling this one is listed after its cause. The base's result is passed on, which
        // leaves the control's behaviour as it was.
        heard.push_back({message, wParam, lParam});
        return Control::MessageMap(message, wParam, lParam);
    }
};

// The commands a parent heard: (code, control number).
std::vector<std::pair<UINT, UINT>> Commands(const TestWnd& wnd)
{
    // WM_COMMAND packs two values in wParam: the code in the upper 16 bits and the control number
    // in the lower 16. A wParam of 0x0005004D gives the pair {5, 77}.
    std::vector<std::pair<UINT, UINT>> commands;
    for (const tvtest::MsgCall& call : wnd.calls)
        if (call.message == WM_COMMAND)
            commands.emplace_back(static_cast<UINT>(call.wParam >> 16), static_cast<UINT>(call.wParam & 0xFFFF));
    return commands;
}

class Controls : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The frame has no parent of its own and is the parent of the controls under test. A
        // failed ASSERT here keeps the test body from running at all.
        ASSERT_TRUE(frame.Create(nullptr, "frame", WS_VISIBLE, CRect(0, 100, 400, 400), nullptr, 0));
    }
    void TearDown() override
    {
        // A test body's local controls are already gone here, but fixture members such as edit and
        // list live until after TearDown. The frame's view goes first, and then the shared layer
        // state is replaced by a fresh one, so that nothing carries over into the next test.
        frame.DestroyWindow();
        HsLayer() = HsLayerState{};
    }

    TestWnd frame;
};

// ---- creation ---------------------------------------------------------------------------

struct Kind {
    const char* name;
    // The reference to a pointer is an output: the caller holds the object as a plain CWnd and
    // could not reach its recorded messages otherwise.
    std::function<std::unique_ptr<CWnd>(std::vector<tvtest::MsgCall>*&)> make;
    // Evens out the Create signatures, since buttons and static texts take a text as well. The
    // CWnd passed in must come from the same entry's make.
    std::function<BOOL(CWnd&, DWORD style, CWnd* parent)> create;
    // The result alone differs between kinds; in both cases the first view stays.
    BOOL again;       // a second Create's result
    bool announces;   // 208, 228 and 245 follow
    // Whether the control has a font object (m_pFont) after Create.
    bool smallFont;
    int tag;          // the view's number
};

// Makes a recording control of the given type and points heard at its list. That list is a member
// of the control, so the pointer dangles once the returned object is destroyed.
template <typename Control>
std::unique_ptr<CWnd> ControlsMake(std::vector<tvtest::MsgCall>*& heard)
{
    auto* control = new Recorded<Control>;
    heard = &control->heard;
    // The object is deleted through a CWnd pointer, which depends on CWnd having a virtual
    // destructor.
    return std::unique_ptr<CWnd>(control);
}

// Serves the kinds whose Create takes a style, rectangle, parent and number. The cast is
// unchecked, so the Control given here must be the one given to ControlsMake in the same table
// entry.
template <typename Control>
std::function<BOOL(CWnd&, DWORD, CWnd*)> Plain()
{
    return [](CWnd& wnd, DWORD style, CWnd* parent) {
        return static_cast<Control&>(wnd).Create(style, kRect, parent, kId);
    };
}

const std::vector<Kind>& Kinds()
{
    // Built at the first call and shared by the tests that loop over it. The values after the two
    // functions are again, announces, smallFont and tag, in that order; a new kind added here is
    // covered by those loops.
    static const std::vector<Kind> kinds = {
        {"button", ControlsMake<CButton>,
         [](CWnd& w, DWORD s, CWnd* p) { return static_cast<CButton&>(w).Create("OK", s, kRect, p, kId); },
         FALSE, true, true, kId},
        {"combo box", ControlsMake<CComboBox>, Plain<CComboBox>(), FALSE, true, true, kId},
        {"edit field", ControlsMake<CEdit>, Plain<CEdit>(), TRUE, false, false, kId},
        {"static text", ControlsMake<CStatic>,
         [](CWnd& w, DWORD s, CWnd* p) { return static_cast<CStatic&>(w).Create("Bank", s, kRect, p, kId); },
         TRUE, true, true, kId},
        {"list box", ControlsMake<CListBox>, Plain<CListBox>(), FALSE, true, false, kId},
        {"scroll bar", ControlsMake<CScrollBar>, Plain<CScrollBar>(), FALSE, true, false, kId},
        {"slider", ControlsMake<CSliderCtrl>, Plain<CSliderCtrl>(), FALSE, true, false, kId},
        {"spin button", ControlsMake<CSpinButtonCtrl>, Plain<CSpinButtonCtrl>(), FALSE, true, false, kId},
        {"progress bar", ControlsMake<CProgressCtrl>, Plain<CProgressCtrl>(), FALSE, true, false, -1},
    };
    return kinds;
}

// Runs each kind twice, without and with WS_VISIBLE, through one life: made, checked, made again
// in vain, destroyed and made anew. SCOPED_TRACE names the kind and style in a failure.
TEST_F(Controls, EveryKindIsMadeInItsParentWithTheCommonSteps)
{
    for (const Kind& kind : Kinds()) {
        for (DWORD style : {DWORD{0}, WS_VISIBLE}) {
            SCOPED_TRACE(std::string(kind.name) + (style ? " shown" : " hidden"));
            std::vector<tvtest::MsgCall>* heard = nullptr;
            std::unique_ptr<CWnd> control = kind.make(heard);
            ASSERT_EQ(kind.create(*control, style, &frame), TRUE);
            // Kept so that the later checks can tell this view from one that a second Create might
            // have put in its place.
            HWND view = control->m_hWnd;
            ASSERT_TRUE(HsViewIsLive(view));
            EXPECT_EQ(view->m_parent, frame.m_hWnd);
            EXPECT_EQ(GetControlReference(view), control.get());
            EXPECT_EQ(control->m_pParentWnd, &frame);
            EXPECT_EQ(view->m_tag, kind.tag);
            EXPECT_EQ(view->m_hidden, style == 0);
            EXPECT_EQ(view->m_x, 10);
            EXPECT_EQ(view->m_y, 20);
            // Compares presence, not the font itself: a kind listed without the small font must
            // have no font object at all.
            EXPECT_EQ(control->m_pFont != nullptr, kind.smallFont);
            // Copied before the second Create, so the list holds what the first one sent and
            // nothing else.
            std::vector<UINT> messages;
            for (const tvtest::MsgCall& call : *heard)
                messages.push_back(call.message);
            if (kind.announces) {
                // The order counts too. The ASSERT also guards the next lines, which read entries
                // 1 and 2 by index.
                ASSERT_EQ(messages, (std::vector<UINT>{WM_CREATE, WM_SIZE, WM_MOVE}));
                EXPECT_EQ((*heard)[1].wParam, 2u);
                // The size is compared with the view's own, not with kRect, because a control may
                // choose another size than the one asked for, as a tall combo box does.
                EXPECT_EQ((*heard)[1].lParam, HsMakeLParam(view->m_width, view->m_height));
                EXPECT_EQ((*heard)[2].lParam, HsMakeLParam(10, 20));
            } else {
                EXPECT_TRUE(messages.empty());
            }
            // A second Create leaves the first view in place.
            EXPECT_EQ(kind.create(*control, style, &frame), kind.again);
            EXPECT_EQ(control->m_hWnd, view);
            // One child means that the refused or ignored Create added no stray view to the frame.
            EXPECT_EQ(frame.m_hWnd->m_children.size(), 1u);

            // Destroyed, the object lets go of its view and may be made again.
            EXPECT_TRUE(control->DestroyWindow());
            EXPECT_EQ(control->m_hWnd, nullptr);
            EXPECT_TRUE(frame.m_hWnd->m_children.empty());
            // This view is left for the object's destructor to remove. The next round expects
            // exactly one child in the frame, so a view that stayed behind would show up there.
            EXPECT_EQ(kind.create(*control, style, &frame), TRUE);
        }
    }
}

TEST_F(Controls, NoParentOrAParentWithoutAViewMakesNothing)
{
    // A CWnd on which Create was never called, so it is a valid object with a null m_hWnd.
    CWnd viewless;
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        std::vector<tvtest::MsgCall>* heard = nullptr;
        std::unique_ptr<CWnd> control = kind.make(heard);
        EXPECT_EQ(kind.create(*control, WS_VISIBLE, nullptr), FALSE);
        // Both attempts use the same object. Kinds that answer TRUE to a repeated Create must
        // still fail here, as there is no earlier view to fall back on.
        EXPECT_EQ(kind.create(*control, WS_VISIBLE, &viewless), FALSE);
        EXPECT_EQ(control->m_hWnd, nullptr);
        EXPECT_TRUE(heard->empty());
    }
}

TEST_F(Controls, AControlOutlivingItsParentsViewEndsCleanly)
{
    // Held by pointer so that the parent can be destroyed in mid-test while the list, a local,
    // lives on.
    auto parent = std::make_unique<TestWnd>();
    ASSERT_TRUE(parent->Create(nullptr, "", WS_VISIBLE, CRect(0, 0, 200, 100), &frame, 3));
    CListBox list;
    ASSERT_TRUE(list.Create(WS_VISIBLE, kRect, parent.get(), kId));
    list.AddString("kept");
    // Destroys the parent object together with its view while the list's view is still a child of
    // it.
    parent.reset();
    // The object still holds its view, out of any window.
    ASSERT_TRUE(HsViewIsLive(list.m_hWnd));
    // The rows live on with the view, so the list still answers. Once DestroyWindow has let go of
    // the view, the same call gives LB_ERR.
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_TRUE(list.DestroyWindow());
    EXPECT_EQ(list.GetCount(), LB_ERR);
}

// ---- buttons, radio boxes, combo boxes, bars ----------------------------------------------

TEST_F(Controls, CheckBoxStartsOffAndKeepsWhatTheProgramSets)
{
    CButton box;
    EXPECT_EQ(box.GetCheck(), 0);
    // The check is kept with the view, so a value set before Create is dropped rather than
    // remembered.
    box.SetCheck(1);  // without a view: nothing
    EXPECT_EQ(box.GetCheck(), 0);
    ASSERT_TRUE(box.Create("Locked", BS_CHECKBOX | WS_VISIBLE, kRect, &frame, kId));
    EXPECT_EQ(box.GetCheck(), 0);
    box.SetCheck(1);
    EXPECT_EQ(box.GetCheck(), 1);
    // The check mark is not part of GetState, which stays 0 while GetCheck gives 1.
    EXPECT_EQ(box.GetState(), 0u);
    // The parent's dialog calls find the box by its number and work on the same check, in both
    // directions.
    EXPECT_EQ(frame.IsDlgButtonChecked(kId), 1u);
    frame.CheckDlgButton(kId, 0);
    EXPECT_EQ(box.GetCheck(), 0);
    CString title;
    box.GetWindowText(title);
    EXPECT_STREQ(title, "Locked");
    // Neither SetCheck nor CheckDlgButton sends WM_COMMAND; a program setting a box does not hear
    // itself.
    EXPECT_TRUE(Commands(frame).empty());

    CButton accented;
    ASSERT_TRUE(accented.Create("Caf\xC3\xA9", WS_VISIBLE, kRect, &frame, kId + 1));
    accented.GetWindowText(title);
    EXPECT_STREQ(title, "Caf\xC3\xA9");  // UTF-8
    CButton single;
    // The byte E9 on its own is not valid UTF-8, whereas the pair C3 A9 above is. The button is
    // still made, but with an empty text.
    ASSERT_TRUE(single.Create("Caf\xE9", WS_VISIBLE, kRect, &frame, kId + 2));
    single.GetWindowText(title);
    EXPECT_STREQ(title, "");  // a single-byte text would not read back as it was
    EXPECT_EQ(CString(accented.GetRuntimeClass()->m_lpszClassName), "CButton");
}

TEST_F(Controls, RadioBoxAndBarsWithoutViewsAnswerTheirDefaults)
{
    CRadioBox radio;
    // The answer is 0 and not the 2 asked for, and the selection read back is 0 as well.
    EXPECT_EQ(radio.SetCurSel(2), 0);
    EXPECT_EQ(radio.GetCurSel(), 0);
    CToolBar bar;
    bar.SetBorders();
    bar.SetBarStyle(1);
    bar.EnableDocking(0);
    EXPECT_EQ(bar.m_hWnd, nullptr);
    CToolTipCtrl tips;
    // The tool tip calls report success although no view is ever made, so callers that check these
    // results carry on. The last two checks confirm that neither tips nor the frame gained a view.
    EXPECT_TRUE(tips.Create(&frame));
    EXPECT_TRUE(tips.AddTool(&frame, "tip"));
    EXPECT_TRUE(tips.AddTool(&frame, 5u));
    tips.Activate(TRUE);
    tips.RelayEvent(nullptr);
    tips.SetToolInfo(nullptr);
    EXPECT_EQ(tips.m_hWnd, nullptr);
    EXPECT_TRUE(frame.m_hWnd->m_children.empty());
}

TEST_F(Controls, ComboBoxHeightIsCappedAbove32Pixels)
{
    // The limit itself is still allowed: 32 stays 32, while 33 drops to 16. The drop is to a fixed
    // height and not to the limit.
    const struct {
        int height;
        int made;
    } cases[] = {{40, 16}, {33, 16}, {32, 32}, {30, 30}, {12, 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        CComboBox combo;
        ASSERT_TRUE(combo.Create(CBS_DROPDOWNLIST, CRect(0, 0, 100, c.height), &frame, kId));
        EXPECT_EQ(combo.m_hWnd->m_height, c.made);
    }
}

TEST_F(Controls, ComboBoxItemsKeepTheirTextsDataAndSelection)
{
    CComboBox combo;
    EXPECT_EQ(combo.AddString("x"), -1);
    EXPECT_EQ(combo.GetCurSel(), -1);
    EXPECT_EQ(combo.SetCurSel(0), -1);
    // Without a view DeleteString answers 0, unlike its neighbours, which answer -1.
    EXPECT_EQ(combo.DeleteString(0), 0);
    // The null buffer is never written to, because the missing view is noticed first.
    EXPECT_EQ(combo.GetLBText(0, nullptr), -1);
    EXPECT_EQ(combo.GetCount(), 0);
    ASSERT_TRUE(combo.Create(CBS_DROPDOWNLIST | WS_VISIBLE, kRect, &frame, kId));

    EXPECT_EQ(combo.AddString("Piano"), 0);
    EXPECT_EQ(combo.GetItemData(0), 0u);
    EXPECT_EQ(combo.AddString("Strings"), 1);
    EXPECT_EQ(combo.InsertString(1, "Brass"), 1);
    EXPECT_EQ(combo.InsertString(-1, "Pad"), 3);  // appended
    // The items are now Piano, Brass, Strings, Pad, so the value goes to Strings. It is followed
    // by its item through the deletion below.
    EXPECT_EQ(combo.SetItemData(2, 0x1234), 0);
    // Position 4 is one past the last of the four items.
    EXPECT_EQ(combo.SetItemData(4, 1), -1);
    EXPECT_EQ(combo.GetCount(), 4);
    EXPECT_EQ(combo.GetTopIndex(), 0);
    EXPECT_EQ(combo.SetTopIndex(3), 3);

    EXPECT_EQ(combo.SetCurSel(2), 2);
    EXPECT_EQ(combo.GetCurSel(), 2);
    CString text;
    frame.GetDlgItemText(kId, text);
    EXPECT_STREQ(text, "Strings");
    // The result echoes the argument even when it is refused, so a caller must ask GetCurSel to
    // learn what is selected.
    EXPECT_EQ(combo.SetCurSel(9), 9);  // outside the items: the selection stays
    EXPECT_EQ(combo.GetCurSel(), 2);

    // Deleting an item above the selection keeps the selected item, and its data moves along.
    EXPECT_EQ(combo.DeleteString(0), 0);
    EXPECT_EQ(combo.GetCurSel(), 1);
    EXPECT_EQ(combo.GetItemData(1), 0x1234u);
    EXPECT_EQ(combo.DeleteString(7), -1);
    char buffer[32] = {};
    // The result is the text's length without the terminator, 7 for "Strings".
    EXPECT_EQ(combo.GetLBText(1, buffer), 7);
    EXPECT_STREQ(buffer, "Strings");
    EXPECT_EQ(combo.GetLBText(3, buffer), -1);
    combo.GetLBText(0, text);
    EXPECT_STREQ(text, "Brass");
    // The object's own m_strings must shrink along with the view's items; after one deletion from
    // four both hold three.
    EXPECT_EQ(combo.m_strings.GetSize(), 3);
    EXPECT_EQ(frame.SendDlgItemMessage(kId, 100), 2);  // the chosen item's position + 1

    combo.ResetContent();
    EXPECT_EQ(combo.GetCount(), 0);
    EXPECT_EQ(combo.GetCurSel(), -1);
    EXPECT_EQ(combo.m_itemData.GetSize(), 0);
    EXPECT_TRUE(Commands(frame).empty());
}

TEST_F(Controls, EditableComboBoxReadsAndWritesItsText)
{
    CComboBox combo;
    // Without CBS_DROPDOWNLIST the box has a text of its own, which need not match an item:
    // "Typed" is not in the list. Selecting an item then replaces it.
    ASSERT_TRUE(combo.Create(WS_VISIBLE, kRect, &frame, kId));
    combo.AddString("Init");
    combo.SetWindowText("Typed");
    CString text;
    combo.GetWindowText(text);
    EXPECT_STREQ(text, "Typed");
    combo.SetCurSel(0);
    combo.GetWindowText(text);
    EXPECT_STREQ(text, "Init");
}

TEST_F(Controls, ComboMessagesOfSendDlgItemMessageReachTheKeptLists)
{
    CComboBox combo;
    ASSERT_TRUE(combo.Create(CBS_DROPDOWNLIST | WS_VISIBLE, kRect, &frame, kId));
    // The answer is 1 although the item lands at position 0 of the empty box.
    EXPECT_EQ(frame.SendDlgItemMessage(kId, 110, 0, reinterpret_cast<LPARAM>("One")), 1);
    // Goes in at position 0, ahead of "One", which moves to position 1 and is selected by the next
    // message.
    EXPECT_EQ(frame.SendDlgItemMessage(kId, 114, 0, reinterpret_cast<LPARAM>("Zero")), 0);
    EXPECT_EQ(frame.SendDlgItemMessage(kId, 111, 1), 1);
    EXPECT_EQ(frame.SendDlgItemMessage(kId, 112), 1);
    char buffer[16] = {};
    // Message 115 copies the text of the item named in wParam to the buffer in lParam and answers
    // its length, 4 for "Zero".
    EXPECT_EQ(frame.SendDlgItemMessage(kId, 115, 0, reinterpret_cast<LPARAM>(buffer)), 4);
    EXPECT_STREQ(buffer, "Zero");
    EXPECT_EQ(combo.m_strings.GetSize(), 2);
    EXPECT_EQ(frame.SendDlgItemMessage(kId, 113, 0), 0);
    EXPECT_EQ(combo.GetCount(), 1);
    frame.SendDlgItemMessage(kId, 118);
    EXPECT_EQ(combo.GetCount(), 0);
    // Handling the messages must leave the view tied to this same object, or later lookups by
    // number would miss it.
    EXPECT_EQ(GetControlReference(combo.m_hWnd), &combo);
}

// ---- edit fields, static texts, the status bar --------------------------------------------

class EditFields : public Controls {
protected:
    void SetUp() override
    {
        // The base must run first, since the edit field needs the frame's view as its parent.
        Controls::SetUp();
        ASSERT_TRUE(edit.Create(ES_BORDER | WS_VISIBLE, kRect, &frame, kId));
    }
    // Runs the posted messages.
    void Settle() { HsRunMainLoopUntil([] { return false; }, 30); }

    CEdit edit;
};

TEST_F(EditFields, SetWindowTextDropsLineFeedsAndTellsTheParentAsIfTyped)
{
    const struct {
        const char* set;
        const char* read;
    } cases[] = {
        {"a\r\nb", "a\rb"},
        {"one\ntwo", "onetwo"},
        {"", ""},
        {"a\r\nb", "a\rb"},  // the same text again still notifies
        {"Caf\xC3\xA9 1", "Caf\xC3\xA9 1"},  // UTF-8
        {"Caf\xE9", "Caf\xC3\xA9 1"},  // not UTF-8: the old text stays, and the parent still hears
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        // Drops the messages of the round before, so each case is judged by its own notifications.
        frame.calls.clear();
        edit.SetWindowText(c.set);
        // EN_UPDATE is sent at once, EN_CHANGE posted.
        EXPECT_EQ(Commands(frame), (std::vector<std::pair<UINT, UINT>>{{EN_UPDATE, kId}}));
        // A loaded machine may run the posted message later than a fixed wait.
        HsRunMainLoopUntil([&] { return Commands(frame).size() >= 2; }, 10000);
        // The comparison is exact, so a doubled notification fails as surely as a missing one.
        EXPECT_EQ(Commands(frame), (std::vector<std::pair<UINT, UINT>>{{EN_UPDATE, kId}, {EN_CHANGE, kId}}));
        EXPECT_EQ(frame.calls.back().lParam, reinterpret_cast<LPARAM>(edit.m_hWnd));
        // Filled with an x beforehand, so the empty case passes only if GetWindowText really
        // writes a terminator.
        char text[32] = {'x'};
        edit.GetWindowText(text, sizeof text);
        EXPECT_STREQ(text, c.read);
    }
    // The window text operations of CWnd change the field quietly.
    frame.calls.clear();
    frame.SetDlgItemText(kId, "quiet");
    // The cast picks CWnd's SetWindowText instead of the one CEdit declares, which is the one that
    // notifies.
    static_cast<CWnd&>(edit).SetWindowText("still quiet");
    // Settle waits on a condition that never holds, so it runs its whole span. To show that
    // nothing was posted, the loop has to be given that time.
    Settle();
    EXPECT_TRUE(Commands(frame).empty());
}

TEST_F(EditFields, ReadingBackTurnsLineFeedsIntoReturnsAndStaysInsideTheBuffer)
{
    auto* peer = HsPeerOf<HsEditPeer>(&edit);
    ASSERT_NE(peer, nullptr);
    // Goes past CEdit::SetWindowText, which would drop the line feed and leave nothing to convert
    // on reading.
    peer->SetText("ab\ncd");  // as typed into a multi-line field
    char text[8];
    edit.GetWindowText(text, sizeof text);
    EXPECT_STREQ(text, "ab\rcd");
    char small[4];
    // A buffer of 4 takes three characters and the terminator: "ab" and the return made from the
    // line feed.
    edit.GetWindowText(small, sizeof small);
    EXPECT_STREQ(small, "ab\r");
    CString whole;
    edit.GetWindowText(whole);  // CWnd's form: line ends as CR LF
    EXPECT_STREQ(whole, "ab\r\ncd");
    char untouched[4] = "xyz";
    // With a size of 0 not even a terminator may be written.
    edit.GetWindowText(untouched, 0);
    EXPECT_STREQ(untouched, "xyz");
}

TEST_F(EditFields, LimitsApplyToTypingOnlyOnceSet)
{
    auto* peer = HsPeerOf<HsEditPeer>(&edit);
    // The field reports 255 from the start, but this default is not enforced: the peer accepts
    // 100000 characters until a limit is set.
    EXPECT_EQ(edit.m_nLimit, 255);
    EXPECT_TRUE(peer->Accepts(100000));
    edit.SetLimitText(8);
    EXPECT_EQ(edit.m_nLimit, 8);
    // The limit is inclusive, so 8 characters pass and 9 do not.
    EXPECT_TRUE(peer->Accepts(8));
    EXPECT_FALSE(peer->Accepts(9));
    // This text has 17 characters, well over the limit of 8, and is still taken whole, since the
    // limit holds for typing and not for the program.
    edit.SetWindowText("longer than eight");
    char text[32];
    edit.GetWindowText(text, sizeof text);
    EXPECT_STREQ(text, "longer than eight");
    edit.LimitText(-1);  // none
    EXPECT_TRUE(peer->Accepts(100000));
}

TEST_F(EditFields, WithoutAViewNothingChangesAndSelectionsAreLeftAlone)
{
    CEdit loose;
    // Odd starting values, so that a GetSel that wrote zeros could be told from one that left them
    // alone.
    int start = 7;
    int end = 9;
    loose.GetSel(start, end);
    EXPECT_EQ(start, 7);
    EXPECT_EQ(end, 9);
    loose.SetWindowText("x");
    loose.SetLimitText(3);
    // SetLimitText(3) had no view to act on and did not store the number either.
    EXPECT_EQ(loose.m_nLimit, 255);
    char text[4] = "abc";
    loose.GetWindowText(text, sizeof text);
    EXPECT_STREQ(text, "abc");
    EXPECT_FALSE(loose.ShowWindow(SW_HIDE));
    EXPECT_EQ(loose.Undo(), 0);
    EXPECT_EQ(loose.CanUndo(), 0);

    // A field nobody edits has no selection.
    edit.GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 0);
    EXPECT_TRUE(edit.ShowWindow(SW_HIDE));
    EXPECT_TRUE(edit.m_hWnd->m_hidden);
    // TRUE here means that the call worked. In Win32 the result would say whether the window was
    // visible before, which it was not.
    EXPECT_TRUE(edit.ShowWindow(SW_SHOW));
    EXPECT_FALSE(edit.m_hWnd->m_hidden);
}

TEST_F(Controls, StaticTextShowsOnlyUtf8AndIsAWindowText)
{
    CStatic label;
    ASSERT_TRUE(label.Create("Caf\xE9", SS_CENTER | WS_VISIBLE, kRect, &frame, kId));
    CString text;
    label.GetWindowText(text);
    // The label is made all the same and can take a valid text afterwards, as the next lines show.
    EXPECT_STREQ(text, "");  // not UTF-8
    label.SetWindowText("/home/j\xC3\xBCrgen/S\xC3\xA4tze 1");
    label.GetWindowText(text);
    EXPECT_STREQ(text, "/home/j\xC3\xBCrgen/S\xC3\xA4tze 1");
    EXPECT_TRUE(HsPeerOf<HsStaticPeer>(&label)->m_centred);
    label.SetWindowText("Bank A");
    label.GetWindowText(text);
    EXPECT_STREQ(text, "Bank A");
    // Reports success but applies neither the new text nor the new style; the first label stays as
    // it was.
    EXPECT_EQ(label.Create("again", 0, kRect, &frame, kId), TRUE);
    label.GetWindowText(text);
    EXPECT_STREQ(text, "Bank A");
}

TEST_F(Controls, StatusBarLiesAlongTheParentsBottomWithItsPaneInside)
{
    TestWnd parent;
    // 240 wide and 300 high. The expected numbers follow from that: a bar 16 high has its top at
    // 300 - 16 = 284.
    ASSERT_TRUE(parent.Create(nullptr, "", WS_VISIBLE, CRect(0, 0, 240, 300), &frame, 4));
    CStatusBar bar;
    EXPECT_EQ(bar.SetPaneText(0, "nothing"), FALSE);
    ASSERT_TRUE(bar.Create(&parent, WS_VISIBLE, 59393));
    RECT rect{};
    bar.GetWindowRect(&rect);
    // GetWindowRect answers in screen coordinates, and the expected values are relative to the
    // parent.
    parent.ScreenToClient(&rect);
    EXPECT_EQ(rect.top, 284);
    EXPECT_EQ(rect.bottom, 300);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.right, 240);
    HWND pane = bar.m_pane.m_hWnd;
    ASSERT_TRUE(HsViewIsLive(pane));
    EXPECT_EQ(pane->m_parent, bar.m_hWnd);
    // The pane keeps 2 pixels free at each side and 1 at the top: 240 - 4 = 236 wide and 16 - 1 =
    // 15 high.
    EXPECT_EQ(pane->m_x, 2);
    EXPECT_EQ(pane->m_y, 1);
    EXPECT_EQ(pane->m_width, 236);
    EXPECT_EQ(pane->m_height, 15);
    EXPECT_FALSE(pane->m_hidden);
    EXPECT_EQ(pane->m_tag, 1);

    EXPECT_EQ(bar.SetPaneText(0, "Received 12 patches"), TRUE);
    CString text;
    bar.m_pane.GetWindowText(text);
    EXPECT_STREQ(text, "Received 12 patches");
    // Resizing the bar must carry the pane along: 400 - 4 = 396.
    bar.MoveWindow(0, 284, 400, 16);
    EXPECT_EQ(pane->m_width, 396);

    // A parent without a view: nothing is made, and the call still succeeds.
    CWnd viewless;
    CStatusBar none;
    // TRUE is therefore no proof that a bar exists; m_hWnd has to be checked.
    EXPECT_EQ(none.Create(&viewless), TRUE);
    EXPECT_EQ(none.m_hWnd, nullptr);
}

// ---- the list box -----------------------------------------------------------------------

class ListBoxes : public Controls {
protected:
    // Makes the list and fills it in the given order. Within these tests the name hides the
    // template of the same name above.
    void ControlsMake(DWORD style, std::initializer_list<const char*> rows)
    {
        ASSERT_TRUE(list.Create(style | WS_VISIBLE, CRect(0, 0, 100, 120), &frame, kId));
        for (const char* row : rows)
            list.AddString(row);
    }
    std::vector<int> Selected()
    {
        // Needs a list that has a view. Without one GetCount gives LB_ERR, which is negative, and
        // the cast would turn it into an enormous size.
        std::vector<int> rows(static_cast<size_t>(list.GetCount()));
        // Room is made for all rows first, then cut to the number that GetSelItems reports as
        // filled in.
        rows.resize(static_cast<size_t>(list.GetSelItems(list.GetCount(), rows.data())));
        return rows;
    }

    CListBox list;
};

TEST_F(ListBoxes, WithoutViewsEveryOperationFails)
{
    EXPECT_EQ(list.AddString("a"), LB_ERR);
    EXPECT_EQ(list.InsertString(0, "a"), LB_ERR);
    EXPECT_EQ(list.DeleteString(0), LB_ERR);
    EXPECT_EQ(list.GetCount(), LB_ERR);
    EXPECT_EQ(list.SetCurSel(0), LB_ERR);
    EXPECT_EQ(list.GetCurSel(), LB_ERR);
    EXPECT_EQ(list.SetSel(0), LB_ERR);
    EXPECT_EQ(list.FindStringExact(-1, "a"), LB_ERR);
    // The item data calls do not use LB_ERR: they answer 0, which for GetItemData looks the same
    // as a row whose value is 0.
    EXPECT_EQ(list.SetItemData(0, 1), 0);
    EXPECT_EQ(list.GetItemData(0), 0u);
    EXPECT_EQ(list.SetItemHeight(0, 20), LB_ERR);
    EXPECT_EQ(list.SetTabStops(2, nullptr), FALSE);
    EXPECT_EQ(list.GetStyle(), LBS_HASSTRINGS);
    EXPECT_EQ(list.m_bRedraw, 1);
}

TEST_F(ListBoxes, RowsKeepTheirTextsAndData)
{
    ControlsMake(0, {});
    EXPECT_EQ(list.AddString("Piano"), 0);
    EXPECT_EQ(list.AddString("Organ"), 1);
    EXPECT_EQ(list.AddString("Bass"), 2);
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetItemData(2), 0u);
    EXPECT_EQ(list.SetItemData(1, 42), 1);
    // Row 3 is one past the end, and the failure is told by 0 and not by LB_ERR.
    EXPECT_EQ(list.SetItemData(3, 1), 0);
    EXPECT_EQ(list.InsertString(0, "Lead"), 0);
    EXPECT_EQ(list.InsertString(99, "Pad"), 4);  // appended
    // Organ was row 1 when it got 42. The row inserted at the top pushed it to 2, and its value
    // went along.
    EXPECT_EQ(list.GetItemData(2), 42u);
    EXPECT_EQ(list.DeleteString(5), LB_ERR);
    EXPECT_EQ(list.DeleteString(0), 0);

    char text[16] = {};
    EXPECT_EQ(list.GetText(1, text), 5);
    EXPECT_STREQ(text, "Organ");
    // The two forms of GetText differ on a bad row: the buffer form empties the buffer, while the
    // CString form leaves the string alone.
    EXPECT_EQ(list.GetText(9, text), LB_ERR);
    EXPECT_STREQ(text, "");
    CString row = "unchanged";
    list.GetText(9, row);
    EXPECT_STREQ(row, "unchanged");
    list.GetText(3, row);
    EXPECT_STREQ(row, "Pad");
    EXPECT_EQ(list.Dir(0, "*.syx"), -1);
    EXPECT_EQ(list.SetItemHeight(0, 20), 1);
    EXPECT_EQ(list.SetColumnWidth(30), 0);
    int stops[2] = {10, 20};
    EXPECT_EQ(list.SetTabStops(2, stops), TRUE);

    list.ResetContent();
    EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(ListBoxes, AListWithoutStringsKeepsEmptyTexts)
{
    list.ModifyStyle(LBS_HASSTRINGS, 0);
    ASSERT_TRUE(list.Create(WS_VISIBLE, kRect, &frame, kId));
    EXPECT_NE(list.GetStyle() & LBS_HASSTRINGS, 0u);  // Create asks for strings
    // Taken away after Create, the style does have an effect: the row is added but its text is not
    // kept.
    list.ModifyStyle(LBS_HASSTRINGS, 0);
    list.AddString("dropped");
    // Starts as "x" so that the empty result is seen to come from row 0 and not from a call that
    // did nothing.
    CString text = "x";
    list.GetText(0, text);
    EXPECT_STREQ(text, "");
}

TEST_F(ListBoxes, FindStringExactWrapsAroundAndNeverComparesTheStart)
{
    ControlsMake(0, {"Bass", "Lead", "bass", "Bass"});
    // The search begins at the row after start and wraps around, stopping before start itself, and
    // case counts. From 0, "Bass" is compared with rows 1, 2 and 3 and found at 3; from 3 it wraps
    // to row 0. A start of -1 covers the rows from 0 on.
    const struct {
        int start;
        const char* text;
        int found;
    } cases[] = {
        {-1, "Bass", 0}, {-1, "bass", 2}, {-1, "BASS", -1}, {0, "Bass", 3}, {3, "Bass", 0},
        {1, "Lead", -1},  // only rows 2, 3 and 0 are compared
        {2, "Lead", 1},   {-2, "Bass", -1}, {7, "Lead", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + " " + c.text);
        EXPECT_EQ(list.FindStringExact(c.start, c.text), c.found);
    }
}

TEST_F(ListBoxes, TheProgramsSelectionNeverNotifies)
{
    ControlsMake(0, {"a", "b", "c"});
    EXPECT_EQ(list.GetCurSel(), -1);
    EXPECT_EQ(list.GetTopIndex(), -1);
    EXPECT_EQ(list.SetCurSel(2), 2);
    EXPECT_EQ(list.GetCurSel(), 2);
    EXPECT_EQ(list.GetTopIndex(), 2);
    EXPECT_EQ(list.SetCurSel(1), 1);
    EXPECT_EQ(Selected(), std::vector<int>{1});
    // The result echoes the argument, but GetTopIndex keeps answering with the selected row, here
    // 1.
    EXPECT_EQ(list.SetTopIndex(2), 2);
    EXPECT_EQ(list.GetTopIndex(), 1);

    // Rows added keep the selected row selected.
    list.AddString("d");
    EXPECT_EQ(list.GetCurSel(), 1);
    // A row inserted above it moves the selection along with its row.
    list.InsertString(0, "first");
    EXPECT_EQ(list.GetCurSel(), 2);
    char text[8];
    list.GetText(list.GetCurSel(), text);
    EXPECT_STREQ(text, "b");
    list.DeleteString(0);
    EXPECT_EQ(list.GetCurSel(), 1);
    // The rows were a, b, c, d. With b gone no neighbour takes over the selection, and c moves up
    // to row 1, where the search below finds it.
    list.DeleteString(1);  // the selected row
    EXPECT_EQ(list.GetCurSel(), -1);

    EXPECT_EQ(list.SetCurSel(-1), -1);
    // Row 9 does not exist, so nothing gets selected although the call answers 9.
    EXPECT_EQ(list.SetCurSel(9), 9);
    EXPECT_EQ(list.GetSelCount(), 0);
    EXPECT_EQ(list.SelectString(-1, "c"), 1);
    EXPECT_EQ(list.GetCurSel(), 1);
    // Only row 2, "d", lies after the start. FindStringExact would have wrapped around here.
    EXPECT_EQ(list.SelectString(1, "c"), -1);  // no wrap
    EXPECT_EQ(list.SelectString(2, "c"), -1);  // start + 1 is not below the count
    EXPECT_EQ(list.GetSel(1), 1);
    EXPECT_EQ(list.GetSel(0), 0);
    // Selecting row 0 drops row 1, which was selected until now. The result is the row, not a
    // success flag.
    EXPECT_EQ(list.SetSel(0, true), 0);  // one row only
    EXPECT_EQ(Selected(), std::vector<int>{0});
    EXPECT_EQ(list.SetSel(-1, true), -1);  // a single-selection list cannot select them all
    EXPECT_EQ(list.GetSelCount(), 1);
    // Clearing with -1 does work in a single-selection list, although selecting all with -1 does
    // not; both answer -1.
    EXPECT_EQ(list.SetSel(-1, false), -1);
    EXPECT_EQ(list.GetSelCount(), 0);
    EXPECT_TRUE(Commands(frame).empty());
}

TEST_F(ListBoxes, MultipleSelectionSelectsRangesAndKnowsTheRowSelectedLast)
{
    ControlsMake(LBS_MULTIPLESEL, {"a", "b", "c", "d", "e"});
    // The result is the last row of the range and not the number of rows, which would be 3. That
    // row also becomes the one GetCurSel reports.
    EXPECT_EQ(list.SelItemRange(true, 0, 2), 2);
    EXPECT_EQ(Selected(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(list.GetCurSel(), 2);
    EXPECT_EQ(list.SetSel(4, true), 4);
    EXPECT_EQ(list.GetCurSel(), 4);
    EXPECT_EQ(list.SetSel(1, false), 1);
    EXPECT_EQ(Selected(), (std::vector<int>{0, 2, 4}));
    int two[2] = {};
    // Three rows are selected, but no more than the two asked for are written: 0 and 2.
    EXPECT_EQ(list.GetSelItems(2, two), 2);
    EXPECT_EQ(two[1], 2);
    EXPECT_EQ(list.SetSel(5, true), LB_ERR);
    EXPECT_EQ(list.SetSel(-1, true), -1);
    EXPECT_EQ(list.GetSelCount(), list.GetCount());
    // Searching to select is refused in a multiple-selection list, even though row 0 matches.
    EXPECT_EQ(list.SelectString(-1, "a"), LB_ERR);

    // All five rows were selected. Going back to single selection must leave just one, or the list
    // would break its own rule.
    list.SetMultiSelect(false);
    EXPECT_EQ(list.GetSelCount(), 1);
    EXPECT_TRUE(Commands(frame).empty());
}

TEST_F(ListBoxes, TabStopsThatCannotBeShownSayWhy)
{
    ControlsMake(0, {});
    // Must exist before the calls, as it collects the alerts they raise. The two texts tell the
    // overloads apart, so each is expected once.
    tvtest::AlertRecorder alerts;
    list.SetTabStops();
    EXPECT_EQ(list.SetTabStops(12), FALSE);
    EXPECT_EQ(alerts.CountShowing("CListBox error", "CListBox::SetTabStops( ) not implemented"), 1);
    EXPECT_EQ(alerts.CountShowing("CListBox error", "CListBox::SetTabStops( const int& cxEachStop ) not implemented"), 1);
}

TEST_F(ListBoxes, ListMessagesRunOnTheListOrOnATemporaryOne)
{
    ControlsMake(0, {"a", "b"});
    tvtest::AlertRecorder alerts;
    for (bool registered : {true, false}) {
        SCOPED_TRACE(registered ? "registered" : "bare view");
        // With the reference gone, a lookup by view finds no list box object, so the second round
        // has to work on the view alone. The list object still holds the view and is used below to
        // read the results.
        if (!registered)
            RemoveControlReference(&list);
        // Puts the text in at row 0, so the rows become first, a, b, and "b" is row 2 for the
        // messages that follow.
        EXPECT_EQ(frame.SendDlgItemMessage(kId, 149, 0, reinterpret_cast<LPARAM>("first")), 0);
        // With wParam 1 row 2 is selected, as the next three answers show; the same message with
        // wParam 0 clears it again.
        EXPECT_EQ(frame.SendDlgItemMessage(kId, 150, 1, 2), 0);
        EXPECT_EQ(frame.SendDlgItemMessage(kId, 142), 2);
        EXPECT_EQ(frame.SendDlgItemMessage(kId, 147, 2), 1);
        EXPECT_EQ(frame.SendDlgItemMessage(kId, 147, 1), 0);
        frame.SendDlgItemMessage(kId, 150, 0, 2);
        EXPECT_EQ(list.GetCurSel(), -1);
        frame.SendDlgItemMessage(kId, 148, 0);
        EXPECT_EQ(list.GetCount(), 2);
        frame.SendDlgItemMessage(kId, 140);
        frame.SendDlgItemMessage(kId, 143);
        EXPECT_EQ(list.GetCount(), 0);
        // Refills the emptied list so that the second round starts from the same two rows as the
        // first.
        list.AddString("a");
        list.AddString("b");
    }
    // Ties the view to its object again before the fixture takes both down.
    SetControlReference(list.m_hWnd, &list);
    EXPECT_TRUE(alerts.Alerts().empty());
    EXPECT_TRUE(Commands(frame).empty());
}

TEST_F(ListBoxes, ExchangesMoveTheSelectionAndItsText)
{
    ControlsMake(0, {"Piano", "Organ", "Bass"});
    // FALSE carries values from the variables to the controls, TRUE from the controls to the
    // variables.
    CDataExchange load(&frame, FALSE);
    CDataExchange save(&frame, TRUE);
    CString name = "Organ";
    DDX_LBString(&load, kId, name);
    EXPECT_EQ(list.GetCurSel(), 1);
    list.SetCurSel(2);
    DDX_LBString(&save, kId, name);
    EXPECT_STREQ(name, "Bass");
    list.SetCurSel(-1);
    // With no row selected the old value is overwritten by an empty text, not kept.
    DDX_LBString(&save, kId, name);
    EXPECT_STREQ(name, "");

    // A view that no list box object stands for: the index through a temporary one, the
    // string not at all.
    RemoveControlReference(&list);
    int index = 0;
    DDX_LBIndex(&load, kId, index);
    EXPECT_EQ(list.GetCurSel(), 0);
    // A value different from the selected row, so that the save is seen to have written 0 over it.
    index = 5;
    DDX_LBIndex(&save, kId, index);
    EXPECT_EQ(index, 0);
    name = "Bass";
    DDX_LBString(&load, kId, name);
    // "Bass" is row 2. The selection staying at 0 shows that the string was not loaded.
    EXPECT_EQ(list.GetCurSel(), 0);
    SetControlReference(list.m_hWnd, &list);
}

// ---- scroll bars, sliders, spin buttons, progress bars -------------------------------------

TEST_F(Controls, ScrollBarPositionsRoundTripAndAVerticalOneRunsFromTheBottom)
{
    CScrollBar bar;
    SCROLLINFO info{};
    EXPECT_FALSE(bar.GetScrollInfo(&info));
    EXPECT_EQ(bar.SetScrollPos(0), -1);
    for (bool vertical : {false, true}) {
        SCOPED_TRACE(vertical ? "vertical" : "horizontal");
        CScrollBar scroller;
        // The two rectangles are all that differs between the rounds, so the direction comes from
        // the shape: higher than wide makes a vertical bar.
        ASSERT_TRUE(scroller.Create(WS_VISIBLE, vertical ? CRect(0, 0, 15, 100) : CRect(0, 0, 100, 15), &frame, kId));
        ASSERT_TRUE(scroller.GetScrollInfo(&info));
        EXPECT_EQ(info.nMin, 0);
        EXPECT_EQ(info.nMax, 1);
        EXPECT_EQ(info.nPage, 1u);
        EXPECT_EQ(scroller.SetScrollPos(0), 0);
        // The view keeps the place as a fraction, and a vertical bar counts it from the other end:
        // position 0 of the range 0 to 1 is stored as 1.0.
        EXPECT_DOUBLE_EQ(scroller.m_hWnd->m_scrollValue, vertical ? 1.0 : 0.0);
        scroller.m_nMin = -3;
        scroller.m_nMax = 7;
        // A range of -3 to 7 has steps of one tenth, which have no exact binary form. Reading back
        // has to land on the same whole position, below zero as well as above.
        for (int position = -3; position <= 7; ++position) {
            SCOPED_TRACE(position);
            EXPECT_EQ(scroller.SetScrollPos(position), position);
            ASSERT_TRUE(scroller.GetScrollInfo(&info));
            EXPECT_EQ(info.nPos, position);
            EXPECT_EQ(info.nTrackPos, position);
        }
        // A range of no length gives no scale to convert with, so both calls fail instead of
        // dividing by zero.
        scroller.m_nMax = scroller.m_nMin;
        EXPECT_FALSE(scroller.GetScrollInfo(&info));
        EXPECT_EQ(scroller.SetScrollPos(1), -1);
    }
}

TEST_F(Controls, SliderPositionsCountFromTheTopOfAVerticalSlider)
{
    CSliderCtrl loose;
    EXPECT_EQ(loose.GetPos(), 0);
    EXPECT_EQ(loose.SetTic(3), FALSE);
    EXPECT_EQ(loose.SetLineSize(2), -1);
    for (bool vertical : {false, true}) {
        SCOPED_TRACE(vertical ? "vertical" : "horizontal");
        CSliderCtrl slider;
        ASSERT_TRUE(slider.Create(WS_VISIBLE, vertical ? CRect(0, 0, 20, 128) : CRect(0, 0, 128, 20), &frame, kId));
        slider.SetRange(0, 127);
        slider.SetPos(27);
        // The vertical slider stores the mirrored value, 127 - 27 = 100, and GetPos turns it back
        // into 27. Code that reads the peer directly has to allow for this.
        EXPECT_DOUBLE_EQ(HsPeerOf<HsSliderPeer>(&slider)->m_value, vertical ? 100 : 27);
        EXPECT_EQ(slider.GetPos(), 27);
        EXPECT_EQ(frame.SendDlgItemMessage(kId, 100), vertical ? 100 : 27);  // the platform value
        slider.SetPos(500);  // held inside the range, at the bottom of a vertical slider
        EXPECT_EQ(slider.GetPos(), 127);
        EXPECT_EQ(slider.SetTic(5), TRUE);
        EXPECT_EQ(slider.SetLineSize(2), 0);
        EXPECT_EQ(slider.SetPageSize(16), 0);
        EXPECT_EQ(slider.m_nLineSize, 2);
        EXPECT_EQ(slider.m_nPageSize, 16);
    }
}

TEST_F(Controls, SpinButtonKeepsItsBaseBuddyRangeAndValue)
{
    CSpinButtonCtrl spin;
    EXPECT_EQ(spin.SetPos(3), -1);
    ASSERT_TRUE(spin.Create(WS_VISIBLE, CRect(0, 0, 16, 24), &frame, 5));
    auto* stepper = HsPeerOf<HsStepperPeer>(&spin);
    EXPECT_EQ(stepper->m_min, 0);
    EXPECT_EQ(stepper->m_max, 127);
    const struct {
        int asked;
        int kept;
    } bases[] = {{8, 10}, {16, 16}, {2, 10}, {10, 10}};
    for (const auto& base : bases) {
        // The result is the base asked for even when another is kept, so 8 answers 8 while m_nBase
        // holds 10.
        EXPECT_EQ(spin.SetBase(base.asked), base.asked);
        // The 2 comes right after 16 was kept. Ending at 10 shows that an unsupported base resets
        // the field and does not leave the previous one.
        EXPECT_EQ(spin.m_nBase, base.kept);
    }
    EXPECT_EQ(spin.SetBuddy(&frame), &frame);
    EXPECT_EQ(spin.m_pBuddy, &frame);
    spin.SetRange32(-5, 500);
    EXPECT_EQ(stepper->m_min, -5);
    EXPECT_EQ(stepper->m_max, 500);
    // 300 is allowed because the range was widened to 500 just before; the default range ended at
    // 127.
    EXPECT_EQ(spin.SetPos(300), 300);
    EXPECT_EQ(stepper->m_value, 300);
}

TEST_F(Controls, ProgressRangesAreSignExtendedAndTheBarHasNoNumber)
{
    CProgressCtrl progress;
    EXPECT_EQ(progress.SetPos(3), -1);
    ASSERT_TRUE(progress.Create(WS_VISIBLE, CRect(0, 0, 200, 12), &frame, kId));
    EXPECT_EQ(progress.m_hWnd->m_identifier, "test");
    // The kId given to Create is not kept, so a parent cannot find this bar by its number.
    EXPECT_EQ(progress.GetDlgCtrlID(), -1);
    auto* bar = HsPeerOf<HsProgressPeer>(&progress);
    // The -1 must stay -1 and not turn into 65535. With the upper end below the lower one, the
    // fraction is 0.
    progress.SetRange(0, -1);
    EXPECT_EQ(bar->m_max, -1);
    EXPECT_EQ(bar->Fraction(), 0);
    progress.SetRange(static_cast<short>(-100), static_cast<short>(100));
    EXPECT_EQ(bar->m_min, -100);
    // The 32-bit form takes 65535 as it is, the very value that the signed 16-bit form above
    // cannot express.
    progress.SetRange32(0, 65535);
    EXPECT_EQ(bar->m_max, 65535);
    EXPECT_EQ(progress.SetPos(16384), 16384);
    // 16384 / 65535 is about 0.250004, hence the tolerance.
    EXPECT_NEAR(bar->Fraction(), 0.25, 0.001);
    // The position asked for is returned unchanged, while the drawn part stops at 1.
    EXPECT_EQ(progress.SetPos(70000), 70000);
    EXPECT_EQ(bar->Fraction(), 1);
    EXPECT_FALSE(bar->AcceptsFocus());
}

// ---- focus ------------------------------------------------------------------------------

TEST_F(Controls, ControlsTellTheirObjectsOfTheFocus)
{
    Recorded<CButton> first;
    Recorded<CEdit> second;
    ASSERT_TRUE(first.Create("One", WS_VISIBLE, kRect, &frame, 1));
    ASSERT_TRUE(second.Create(WS_VISIBLE, CRect(10, 50, 110, 70), &frame, 2));
    // The button recorded its creation messages. They are dropped so that the count below starts
    // from the focus change.
    first.heard.clear();
    EXPECT_EQ(first.SetFocus(), nullptr);
    ASSERT_EQ(first.heard.size(), 1u);
    EXPECT_EQ(first.heard[0].message, WM_SETFOCUS);
    // SetFocus answers with the object that had the focus before: none the first time, now the
    // button.
    EXPECT_EQ(second.SetFocus(), &first);
    EXPECT_EQ(first.heard.back().message, WM_KILLFOCUS);
    // The edit field's record was never cleared. A size of 1 fits because an edit field hears no
    // messages while it is created.
    ASSERT_EQ(second.heard.size(), 1u);
    EXPECT_EQ(second.heard[0].message, WM_SETFOCUS);
    // WM_SETFOCUS carries the view that lost the focus.
    EXPECT_EQ(second.heard[0].wParam, reinterpret_cast<WPARAM>(first.m_hWnd));

    // A label and a progress bar take no focus.
    CStatic label;
    ASSERT_TRUE(label.Create("Name", WS_VISIBLE, kRect, &frame, 3));
    EXPECT_EQ(label.SetFocus(), nullptr);
    // The refused call must not take the focus from the field that has it.
    EXPECT_EQ(CWnd::GetFocus(), &second);
    second.EnableWindow(FALSE);
    EXPECT_FALSE(second.IsWindowEnabled());
}

}  // namespace
