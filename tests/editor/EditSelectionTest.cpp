// The editor window's selection tests and the substitution of control values into texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "DocFixture.h"
#include "editor/TVTEdit.h"

using tvtest::DocFixture;

namespace {

// A control whose value text the test sets.
class TextControl : public tvtest::MidiControl {
public:
    TextControl(VTCallback& callback, int id, std::string text)
        : MidiControl(callback), text(std::move(text))
    {
        m_id = static_cast<WORD>(id);
    }
    void GetString(char* out, int size) override
    {
        std::snprintf(out, static_cast<size_t>(size), "%s", text.c_str());
    }
    std::string text;
};

struct SelectionFixture : DocFixture {
    SelectionFixture() { doc.SetWnd(&edit); }
    ~SelectionFixture() { doc.SetWnd(nullptr); }
    TextControl& Add(int id, const std::string& text)
    {
        auto* control = new TextControl(*doc.Callback(), id, text);
        doc.m_controls.Add(control);
        return *control;
    }
    std::string Substitute(const std::string& text)
    {
        char buffer[256];
        std::snprintf(buffer, sizeof buffer, "%s", text.c_str());
        edit.SubPopupVariables(buffer);
        return buffer;
    }
    TVTEdit edit{doc.GetEdExtras(), &doc, nullptr};
};

}  // namespace

TEST(EditSelection, ControlValuesReplaceTheirReferences)
{
    SelectionFixture f;
    f.Add(5, "64");
    f.Add(6, "Saw");
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"Level [[ctl#5]] dB", "Level 64 dB"},
        {"Level [[Foo]] dB", "Level [[Foo]] dB"},     // no control: left as it was
        {"[[Ctl#5]][[Foo]]", "64"},                    // other groups go once one is put in
        {"[[CTL#6]]/[[ctl#5]]", "Saw/64"},
        {"[[Ctl#99]] x", "[[Ctl#99]] x"},              // no such control
        {"A [[Ctl#5", "A 64"},                         // unclosed: runs to the end
        {"A [[", "A [["},                              // nothing after the brackets
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(f.Substitute(c.text), c.expected) << c.text;
}

TEST(EditSelection, LongValueTextsStayInBounds)
{
    SelectionFixture f;
    f.Add(5, std::string(255, 'x'));
    std::string text;
    for (int i = 0; i < 20; ++i)
        text += "[[Ctl#5]]";
    // 20 x 255 characters would run far past the work buffer and the text's 256 bytes.
    EXPECT_EQ(f.Substitute(text), std::string(255, 'x'));
}

TEST(EditSelection, SelectedControlsInArrayOrder)
{
    SelectionFixture f;
    TextControl& a = f.Add(1, "");
    TextControl& b = f.Add(2, "");
    TextControl& c = f.Add(3, "");
    a.m_left = 30;  // array order a, b, c: x descending
    b.m_left = 20;
    c.m_left = 10;
    f.doc.m_controls.Sort();
    EXPECT_FALSE(f.edit.IsGadgetSelected());
    CPtrArray list;
    list.Add(&b);  // emptied first
    f.edit.BuildSelectedControlList(list);
    EXPECT_TRUE(list.IsEmpty());

    c.SetSelected(1);
    a.SetSelected(1);
    EXPECT_TRUE(f.edit.IsGadgetSelected());
    EXPECT_TRUE(f.edit.IsOneOrMoreSelected());
    f.edit.BuildSelectedControlList(list);
    ASSERT_EQ(list.GetSize(), 2);
    EXPECT_EQ(list.GetAt(0), &a);
    EXPECT_EQ(list.GetAt(1), &c);

    f.doc.Callback()->SetCurrentGadget(&c);
    f.edit.EdHiAllX(false);  // redraws only
    EXPECT_TRUE(c.GetSelected());
    f.edit.EdHiAllX(true);
    EXPECT_FALSE(f.edit.IsGadgetSelected());
    EXPECT_EQ(f.doc.Callback()->GetCurrentGadget(), nullptr);
}

TEST(EditSelection, MakingAControlCurrentNamesTheUndoStep)
{
    tvtest::EditorHarness h;  // its service object knows the window
    h.doc.m_controls.Add(new TextControl(h.cb(), 5, "64"));
    auto* control = new TextControl(h.cb(), 6, "");
    h.templ.m_controls.Add(control);
    std::snprintf(control->m_name, sizeof control->m_name, "Cutoff [[Ctl#5]]");
    h.cb().SetCurrentGadget(control);
    EXPECT_STREQ(static_cast<const char*>(h.doc.m_undoLabel), " Select/Edit: Cutoff 64");
}
