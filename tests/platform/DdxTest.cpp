// Dialog data exchange without a display: each exchange function in both directions over
// controls that answer from memory, with the conversions' edge cases.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/private/View.h"
#include "hostshim/Controls.h"
#include "hostshim/Dialog.h"
#include "tests/platform/helpers/TestWnd.h"

namespace {

// A control keeping its text and integer value.
struct MemoryControl : HsControl {
    CString text;
    int value = 0;
    CString GetText() const override { return text; }
    void SetText(const char* t) override { text = t; }
    int GetIntValue() const override { return value; }
    void SetIntValue(int v) override { value = v; }
};

// Each test starts with a dialog holding three child views, ids 1001 to 1003, that answer through
// their own MemoryControl. A test can therefore set a control's text or value directly and check
// what the exchange made of it, or the reverse.
class DdxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dialog.m_hWnd = HWND__::Make(0, 0, 100, 100);
        for (int id = 1001; id <= 1003; ++id) {
            auto control = std::make_unique<MemoryControl>();
            HWND view = HWND__::Make(0, 0, 10, 10);
            view->m_tag = id;
            // The view gets a bare pointer while m_controls keeps ownership, so the controls last
            // until the fixture is destroyed, after TearDown has released the dialog's view.
            view->m_control = control.get();
            m_dialog.m_hWnd->AddChild(view);
            // Drops the reference that Make gave; the parent keeps the child alive from here on.
            HsReleaseView(view);
            m_controls.push_back(std::move(control));
        }
    }
    void TearDown() override
    {
        HsReleaseView(m_dialog.m_hWnd);
        // m_dialog is destroyed after TearDown and must not still hold the released view by then.
        m_dialog.m_hWnd = nullptr;
    }
    // Ids start at 1001, so C(1003) is m_controls[2]; at() throws for an id outside the three.
    MemoryControl& C(int id) { return *m_controls.at(static_cast<size_t>(id - 1001)); }

    tvtest::TestWnd m_dialog;
    std::vector<std::unique_ptr<MemoryControl>> m_controls;
    // FALSE copies from the variable to the control, TRUE from the control to the variable.
    CDataExchange m_load{&m_dialog, FALSE};
    CDataExchange m_save{&m_dialog, TRUE};
};

TEST_F(DdxTest, NumbersLoadAsTextAndSaveWithTheirTypesCut)
{
    UINT u = 5;
    DDX_Text(&m_load, 1001, u);
    EXPECT_STREQ(C(1001).text, "5");
    // An unsigned target loses the sign: "-7" is saved as 7, not wrapped to 4294967289.
    C(1001).text = "-7";
    DDX_Text(&m_save, 1001, u);
    EXPECT_EQ(u, 7u);

    struct Case {
        const char* text;
        int asInt;
        BYTE asByte;
        int16_t asShort;
        long asLong;
    };
    // Narrow targets keep the low bits: 300 - 256 = 44 as a byte, 70000 - 65536 = 4464 as a short,
    // and 70000 - 273 * 256 = 112 as a byte. Reading stops at the first character that is no
    // digit, and empty text gives 0.
    const Case cases[] = {
        {"300", 300, 44, 300, 300},
        {"70000", 70000, 112, 4464, 70000},
        {"-1", -1, 255, -1, -1},
        {"12abc", 12, 12, 12, 12},
        {"", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        C(1002).text = c.text;
        // No case expects 99, so an exchange that left its variable alone would show up.
        int i = 99;
        BYTE b = 99;
        int16_t s = 99;
        long l = 99;
        DDX_Text(&m_save, 1002, i);
        DDX_Text(&m_save, 1002, b);
        DDX_Text(&m_save, 1002, s);
        DDX_Text(&m_save, 1002, l);
        EXPECT_EQ(i, c.asInt);
        EXPECT_EQ(b, c.asByte);
        EXPECT_EQ(s, c.asShort);
        EXPECT_EQ(l, c.asLong);
    }

    // A double is written with six decimals. 2.25 below has an exact binary form, so the float
    // loses nothing.
    double d = 1.5;
    DDX_Text(&m_load, 1003, d);
    EXPECT_STREQ(C(1003).text, "1.500000");
    C(1003).text = "2.25";
    float f = 0;
    DDX_Text(&m_save, 1003, f);
    EXPECT_FLOAT_EQ(f, 2.25f);
}

TEST_F(DdxTest, TextsValuesAndIndexesGoBothWays)
{
    CString name = "Juno";
    DDX_Text(&m_load, 1001, name);
    EXPECT_STREQ(C(1001).text, "Juno");
    C(1001).text = "Polysix";
    DDX_Text(&m_save, 1001, name);
    EXPECT_STREQ(name, "Polysix");

    int check = 1;
    DDX_Check(&m_load, 1002, check);
    EXPECT_EQ(C(1002).value, 1);
    int8_t small = 0;
    DDX_Check(&m_save, 1002, small);
    EXPECT_EQ(small, 1);

    // A combo box control counts from 1 and the variable from 0: index 0 loads as value 1, and
    // value 3 saves as index 2.
    int index = 0;
    DDX_CBIndex(&m_load, 1003, index);
    EXPECT_EQ(C(1003).value, 1);
    C(1003).value = 3;
    DDX_CBIndex(&m_save, 1003, index);
    EXPECT_EQ(index, 2);

    // A list box's index is its selection.
    CListBox list;
    ASSERT_TRUE(list.Create(WS_VISIBLE, CRect(0, 0, 50, 50), &m_dialog, 1004));
    for (const char* row : {"a", "b", "c", "d", "e"})
        list.AddString(row);
    // Here the index passes unshifted in both directions, and an empty selection arrives as -1.
    int selected = 4;
    DDX_LBIndex(&m_load, 1004, selected);
    EXPECT_EQ(list.GetCurSel(), 4);
    list.SetCurSel(-1);
    DDX_LBIndex(&m_save, 1004, selected);
    EXPECT_EQ(selected, -1);
}

TEST_F(DdxTest, MissingControlsAndMissingDialogsChangeNothing)
{
    // No view has id 4242, so the saves below must leave 42 and "kept" as they are.
    int value = 42;
    CString text = "kept";
    DDX_Text(&m_save, 4242, value);
    DDX_Text(&m_save, 4242, text);
    DDX_Check(&m_save, 4242, value);
    DDX_Text(nullptr, 1001, value);
    CDataExchange noDialog;
    // Saving is the direction that would overwrite value, so it is the one to try without a
    // dialog.
    noDialog.m_bSaveAndValidate = 1;
    DDX_Text(&noDialog, 1001, value);
    EXPECT_EQ(value, 42);
    EXPECT_STREQ(text, "kept");
    EXPECT_EQ(m_load.PrepareCtrl(1002)->m_tag, 1002);
    EXPECT_EQ(noDialog.PrepareCtrl(1002), nullptr);

    // 11 lies above the range 0 to 10, yet the call must return normally.
    DDV_MinMaxInt(&m_save, 11, 0, 10);  // only a debug line
    DDV_MinMaxInt(nullptr, 11, 0, 10);
}

TEST_F(DdxTest, ControlBindsOnLoadOnly)
{
    tvtest::TestWnd control;
    // Saving leaves the window object unbound. Loading gives it the child's view, makes the dialog
    // its parent and registers it, so that GetControlReference leads from the view back to the
    // object.
    DDX_Control(&m_save, 1002, control);
    EXPECT_EQ(control.m_hWnd, nullptr);
    DDX_Control(&m_load, 1002, control);
    ASSERT_NE(control.m_hWnd, nullptr);
    EXPECT_EQ(control.m_hWnd->m_tag, 1002);
    EXPECT_EQ(control.m_pParentWnd, &m_dialog);
    EXPECT_EQ(GetControlReference(control.m_hWnd), &control);
    // Binding to an id that is not there clears the earlier binding instead of keeping it.
    DDX_Control(&m_load, 4242, control);
    EXPECT_EQ(control.m_hWnd, nullptr);
    // control is a local, so its registration has to go before it does. The entry is removed by
    // object, as m_hWnd is already null.
    RemoveControlReference(&control);
}

}  // namespace
