// Property rows write their bound fields: limits, display offset, when the callback runs.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/controls/helpers/ControlFixture.h"
#include "templates/ParmEdit.h"

namespace {

// Counts callback runs for the whole file. It is a global because the callback is handed nothing
// but the row.
int g_calls = 0;
void Count(ParmEdit&) { ++g_calls; }

class ParmEditTest : public tvtest::ControlFixture {
protected:
    // Clears the count before each test, so the totals expected below do not depend on which tests
    // ran earlier.
    void SetUp() override { g_calls = 0; }
};

TEST_F(ParmEditTest, NumberRowsClampTypedValuesAndShowThemLessTheOffset)
{
    // One typed text and its outcome. `bound` is the field before typing; `min` and `max` limit
    // the stored value, not the shown one.
    struct Case {
        const char* name;
        int min, max, offset, bound;
        const char* typed;
        int stored;           // the field afterwards
        const char* text;     // the text afterwards (corrected or as typed)
        int calls;
    };
    // The limits must apply before the value is narrowed to a byte: 300 would become 44 and -5
    // would become 251, both within 0 to 255. The callback runs only if the field changes, so
    // retyping 42 or typing nothing leaves the count at 0.
    const Case cases[] = {
        {"above the maximum", 0, 255, 0, 7, "300", 255, "255", 1},
        {"below the minimum", 0, 255, 0, 7, "-5", 0, "0", 1},
        {"in range", 0, 255, 0, 7, "42", 42, "42", 1},
        {"the stored value again", 0, 255, 0, 42, "42", 42, "42", 0},
        {"empty text", 0, 255, 0, 7, "", 7, "", 0},
        // Shown one lower than stored: 80 is the maximum once the offset is added.
        {"offset 1, 80 typed", 0, 80, 1, 10, "80", 80, "79", 1},
        {"offset 1, 5 typed", 0, 80, 1, 10, "5", 6, "5", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once per test, not once per case, so the loop clears the count itself.
        g_calls = 0;
        unsigned char field = static_cast<unsigned char>(c.bound);
        UByteEdit row(&field, c.min, c.max, *control, nullptr, "Row", "help", Count, c.offset);
        // SetVal may write the corrected value back into the text, so it needs a writable buffer
        // and not the literal.
        char text[16];
        std::strcpy(text, c.typed);
        row.SetVal(text);
        EXPECT_EQ(field, c.stored);
        EXPECT_STREQ(text, c.text);
        EXPECT_EQ(g_calls, c.calls);
    }
}

TEST_F(ParmEditTest, AnOffsetRowShowsTheStoredValueLessTheOffset)
{
    unsigned char field = 10;
    UByteEdit row(&field, 0, 80, *control, nullptr, "Number of Chars", "help", Count, 1);
    EXPECT_EQ(row.Shown(), 9);
    char text[16] = "80";
    // 80 plus the offset is 81, which is clamped to 80 and shown as 79. The result is 1 here,
    // where the text had to be corrected.
    EXPECT_EQ(row.SetVal(text), 1);
    EXPECT_EQ(field, 80);
    EXPECT_EQ(row.Shown(), 79);
}

TEST_F(ParmEditTest, WideRowsCompareInTheirOwnWidthAndSign)
{
    // Typing the stored -3 must count as no change. Read as unsigned, the field would be 65533 and
    // the callback would run.
    short word = -3;
    SWordEdit words(&word, -32767, 32767, *control, nullptr, "Input Ofs", "help", Count);
    char text[16] = "-3";
    words.SetVal(text);
    EXPECT_EQ(g_calls, 0);
    // -40000 does not fit in 16 bits and would wrap to 25536, so it has to be clamped while still
    // wide.
    std::strcpy(text, "-40000");
    EXPECT_EQ(words.SetVal(text), 1);
    EXPECT_EQ(word, -32767);
    EXPECT_STREQ(text, "-32767");

    int wide = 0;
    // The lower limit is -1, so -1 is an ordinary value here and is stored uncorrected.
    SLongEdit longs(&wide, -1, 2147483647, *control, nullptr, "Plugin Id", "help", Count);
    std::strcpy(text, "-1");
    longs.SetVal(text);
    EXPECT_EQ(wide, -1);
    // One call comes from the clamped word and one from this row; the unchanged -3 added none.
    EXPECT_EQ(g_calls, 2);
}

TEST_F(ParmEditTest, ACheckBoxRunsItsCallbackOnEveryClick)
{
    unsigned char flag = 1;
    CheckEdit row(&flag, Count, *control, nullptr, "Lock", "help");
    char on[] = "1";
    // The flag is already 1, yet both clicks count. Number and list rows stay silent when the
    // value is the same.
    row.SetVal(on);
    row.SetVal(on);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(g_calls, 2);
    char off[] = "0";
    row.SetVal(off);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(g_calls, 3);
}

TEST_F(ParmEditTest, AListRowStoresAndCallsOnlyOnAChange)
{
    CStringArray names;
    names.Add("Scaled");
    names.Add("Linear");
    unsigned char field = 0;
    UByteListEdit row(&field, names, 0, *control, nullptr, "Input Mode", "help", Count);
    // A list row takes the entry's index as text, not its name: "1" selects "Linear".
    char same[] = "0";
    row.SetVal(same);
    EXPECT_EQ(g_calls, 0);
    char next[] = "1";
    row.SetVal(next);
    EXPECT_EQ(field, 1);
    EXPECT_EQ(g_calls, 1);
    EXPECT_EQ(row.m_names.GetSize(), 2);
}

TEST_F(ParmEditTest, ATextRowTakesOneCharacterLessThanItsMaximum)
{
    char label[24] = "old";
    // The last argument is the size of the buffer including its terminator, so 30 typed characters
    // are cut to 23.
    TextEdit row(label, *control, nullptr, "Vst Category Label", "help", Count, 24);
    std::string typed(30, 'x');
    row.SetVal(typed.data());
    EXPECT_EQ(std::strlen(label), 23u);
    EXPECT_EQ(g_calls, 1);
    // Every copy runs the callback, changed or not.
    row.SetVal(typed.data());
    EXPECT_EQ(g_calls, 2);

    char name[256] = {};
    // A maximum of 0 stands for 256, so 300 characters are cut to 255 and `name` needs all its 256
    // bytes.
    TextEdit wide(name, *control, nullptr, "Name", "help", Count, 0);
    std::string longName(300, 'n');
    wide.SetVal(longName.data());
    EXPECT_EQ(std::strlen(name), 255u);
}

}  // namespace

namespace {

// Collects the labels in row order, so an index into the result is also an index into `rows`.
std::vector<std::string> Labels(CPtrArray& rows)
{
    std::vector<std::string> labels;
    for (void* row : rows)
        labels.push_back(static_cast<ParmEdit*>(row)->m_label);
    return labels;
}

// The array holds plain pointers and RemoveAll frees none of the rows, so each is deleted first. A
// test that builds a row list has to end with this call.
void DeleteRows(CPtrArray& rows)
{
    for (void* row : rows)
        delete static_cast<ParmEdit*>(row);
    rows.RemoveAll();
}

TEST_F(ParmEditTest, TheBaseRowsOfEveryControlBindItsFields)
{
    CPtrArray rows;
    control->BuildParmEditList(rows, false);
    EXPECT_EQ(Labels(rows),
              (std::vector<std::string>{"Name", "Help", "Id", "Old Id", "Left Edge", "Top Edge",
                                        "Width", "Height", "Control Style", "Init Transparency",
                                        "Create Hidden", "Layer", "Frame Style", "Lock",
                                        "Exclude from Window Size", "HTML Help", "No Kbd Focus"}));
    // The position rows are remembered for moves made with the mouse.
    EXPECT_EQ(static_cast<void*>(control->m_positionRows[0]), rows[4]);
    EXPECT_EQ(static_cast<void*>(control->m_positionRows[3]), rows[7]);
    // The indices 9 and 12 used for the casts come from the label list above. A row inserted
    // earlier in the list shifts them, and the casts would then name the wrong type.
    auto* transparency = static_cast<UByteEdit*>(rows[9]);
    char text[16] = "90";
    transparency->SetVal(text);
    EXPECT_EQ(control->m_initTransparency, 90);
    // Editing the initial transparency also changes the current one, so the edit takes effect at
    // once.
    EXPECT_EQ(control->m_transparency, 90);
    auto* style = static_cast<UByteListEdit*>(rows[12]);
    EXPECT_EQ(style->m_names.GetSize(), 14);
    DeleteRows(rows);
}

TEST_F(ParmEditTest, ABlocksControllerRowShowsTheNumberOneLowerAndSetsTheActiveOne)
{
    CPtrArray rows;
    VTCommon& block = control->Block();
    block.BuildParmEditList(rows, nullptr);
    const auto labels = Labels(rows);
    EXPECT_EQ(labels.front(), "Common Parameters");
    EXPECT_EQ(labels.back(), "Vst Name");
    // Finds a row by its label and gives null if there is none, so these checks do not depend on
    // positions in the longer list. The caller must know the row's type for its cast.
    auto at = [&](const char* label) {
        for (size_t i = 0; i < labels.size(); ++i) {
            if (labels[i] == label)
                return static_cast<ParmEdit*>(rows[i]);
        }
        return static_cast<ParmEdit*>(nullptr);
    };
    auto* controller = static_cast<UByteEdit*>(at("Controller #"));
    ASSERT_NE(controller, nullptr);
    // The stored number is 0 at first and is shown one lower, as -1. Typing 7 therefore stores 8.
    EXPECT_EQ(controller->Shown(), -1);
    char text[16] = "7";
    controller->SetVal(text);
    EXPECT_EQ(block.m_controller, 8);
    EXPECT_EQ(block.m_activeController, 8);
    auto* label = static_cast<TextEdit*>(at("Vst Category Label"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Limit(), 23);
    auto* comm = static_cast<UByteListEdit*>(at("Comm Mode"));
    ASSERT_NE(comm, nullptr);
    EXPECT_STREQ(static_cast<const char*>(comm->m_names[3]), "3) Use V40 setting");
    DeleteRows(rows);
}

}  // namespace

namespace {

TEST_F(ParmEditTest, AMacroRowCompilesItsTextAndAnErrorLeavesNoMacro)
{
    unsigned char* macro = nullptr;
    unsigned int length = 0;
    // The row gets the addresses of the pointer and the length, because SetVal replaces both.
    MacroEdit row(&macro, &length, *control, nullptr, "Transmit", "help");
    EXPECT_STREQ(row.m_text, "");
    char empty[] = "";
    row.SetVal(empty);
    // Pointer and length must agree: either there is no macro and the length is 0, or there is one
    // and its length is above 0.
    EXPECT_EQ(macro != nullptr, length > 0);
    if (macro) {
        // An empty program is its end mark alone.
        EXPECT_EQ(macro[length - 1], 0xFF);
    }
    // Shown again as text, the compiled macro reads back to the same bytes.
    MacroEdit again(&macro, &length, *control, nullptr, "Transmit", "help");
    // Copies the bytes first, since SetVal may put another buffer in place of the one `macro`
    // points to.
    const std::vector<unsigned char> before(macro, macro + length);
    again.SetVal(again.m_text);
    EXPECT_EQ(std::vector<unsigned char>(macro, macro + length), before);

    char broken[] = "this is not a macro (((";
    row.SetVal(broken);
    // Text that does not compile drops the earlier macro instead of keeping it, and the user gets
    // an alert.
    EXPECT_EQ(macro, nullptr);
    EXPECT_EQ(length, 0u);
    EXPECT_FALSE(tvtest::Alerts().empty());
}

}  // namespace
