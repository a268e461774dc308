// The editor document's messages and parameter operations on the fields of controls: String
// List and String controls, then every control type against every field message.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "MessageFixture.h"
#include "controls/VTArrayControl.h"
#include "controls/VTBitmapControl.h"
#include "controls/VTBlockControl.h"
#include "controls/VTButtonControl.h"
#include "controls/VTCharStrControl.h"
#include "controls/VTCustomControl.h"
#include "controls/VTGraphControl.h"
#include "controls/VTGridControl.h"
#include "controls/VTHelpControl.h"
#include "controls/VTKbdDisplayControl.h"
#include "controls/VTKeyboardControl.h"
#include "controls/VTKnobControl.h"
#include "controls/VTLevelControl.h"
#include "controls/VTMidiFilterControl.h"
#include "controls/VTMultiBitmapControl.h"
#include "controls/VTMultiToggleControl.h"
#include "controls/VTNoteCounterControl.h"
#include "controls/VTNumericControl.h"
#include "controls/VTRangeControl.h"
#include "controls/VTSliderBitmapControl.h"
#include "controls/VTSliderControl.h"
#include "controls/VTSliderGraphicControl.h"
#include "controls/VTStringControl.h"
#include "controls/VTSysXFilterControl.h"
#include "controls/VTTabControl.h"
#include "controls/VTTextControl.h"
#include "controls/VTTimerControl.h"
#include "controls/VTToggleControl.h"
#include "controls/VTTransparentBitmapControl.h"
#include "controls/VTXYSliderControl.h"

using tvtest::MessageFixture;

namespace {

// Sends messages to an editor document and checks which control fields they change. A message
// travels either as a plain number with a control id and a value, or as message 0x8000 with the
// address of a record built here, whose code and three arguments select the operation. The first
// test follows string lists and strings through a chain of such messages, where later steps rely
// on earlier ones. The second sends each probe to each control type in a fresh document and
// compares the saved bytes before and after.
Message Record(BYTE code, intptr_t a1 = 0, intptr_t a2 = 0, intptr_t a3 = 0)
{
    Message record = {};
    record.m_code = code;
    record.m_args[0] = reinterpret_cast<void*>(a1);
    record.m_args[1] = reinterpret_cast<void*>(a2);
    record.m_args[2] = reinterpret_cast<void*>(a3);
    return record;
}

// The cast is unchecked, so T must be the class that the factory really creates. The reference
// stays usable only while the document keeps the control.
template <typename T>
T& Add(MessageFixture& f, VTControl* (*factory)(VTCallback&), int id)
{
    auto* control = static_cast<T*>(factory(*f.doc.Callback()));
    control->m_id = static_cast<WORD>(id);
    f.doc.m_controls.Add(control);
    return *control;
}

}  // namespace

TEST(ControlFieldMessages, FieldsOfStringListsAndStrings)
{
    MessageFixture f;
    // Only this list is given entries. The second starts without any, which decides how the two
    // answer the same count operation below.
    auto& list = Add<VTCharStrControl>(f, CreateCharStrControl, 30);
    auto& linked = Add<VTCharStrControl>(f, CreateCharStrControl, 31);
    auto& text = Add<VTStringControl>(f, CreateStringControl, 32);
    CStringArray entries;
    for (const char* e : {"One", "Two", "Three"})
        entries.Add(e);
    list.SetStringList(entries);

    f.Send(33139, 30, 0x10002);
    EXPECT_EQ(list.m_stringOffset, 2) << "cut to 16 bits";
    // 33194 reads the offset back through the message's result.
    EXPECT_EQ(f.Send(33194, 30), 2);
    // 0x105 is 261, and only its low byte, 5, is kept.
    f.Send(33147, 30, 0x105);
    EXPECT_EQ(list.m_bitmapNumber, 5);
    f.Send(33147, 32, 7);
    EXPECT_EQ(text.m_bitmapNumber, 7);
    f.Send(33148, 30, 1);
    EXPECT_EQ(list.m_clickStep, 1);
    f.Send(33207, 30, 9);
    EXPECT_EQ(list.m_disableTable, 9);

    const int kRecord = 0x8000;
    Message count = Record(88, 31, 2, 12);
    f.Send(kRecord, 0, reinterpret_cast<LPARAM>(&count));
    EXPECT_EQ(linked.m_numStrings, 12) << "a list without a table takes the count";
    // The same operation on a list with its own entries is ignored: the count stays at 3, the
    // number of its strings.
    Message own = Record(88, 30, 2, 12);
    f.Send(kRecord, 0, reinterpret_cast<LPARAM>(&own));
    EXPECT_EQ(list.m_numStrings, 3);
    // Operation 7 names the source in the first argument and the target in the third, so the 12
    // set above is replaced by the source's 3.
    Message entriesOf = Record(88, 30, 7, 31);
    f.Send(kRecord, 0, reinterpret_cast<LPARAM>(&entriesOf));
    EXPECT_EQ(linked.m_numStrings, 3);

    // Operation 14 needs a target with string memory of its own, so this list gets other texts
    // first. Finding "One" in entry 0 then shows that the text came from list 30.
    auto& copy = Add<VTCharStrControl>(f, CreateCharStrControl, 33);
    CStringArray two;
    two.Add("abcdef");
    two.Add("x");
    copy.SetStringList(two);
    Message memory = Record(88, 30, 14, 33);
    f.Send(kRecord, 0, reinterpret_cast<LPARAM>(&memory));
    EXPECT_EQ(copy.CharStrGetStringStripTab(0), "One");
    // Code 114 takes the control id in its third argument. It has to come after the copy above,
    // because it blanks the texts of list 30.
    Message zero = Record(114, 0, 0, 30);
    f.Send(kRecord, 0, reinterpret_cast<LPARAM>(&zero));
    EXPECT_EQ(list.CharStrGetStringStripTab(1), "");
    // A template's slip writes nothing to standard error in normal use.
    unsetenv("TONEVAULT_DEBUG");
    // The first number is the control id and the second the entry. List 30 has entries 0 to 2, so
    // 5 and -1 miss it on either side.
    const std::vector<std::array<int, 4>> slips = {
        {30, 5, 1, 1},   // past the list's entries
        {30, -1, 1, 1},  // before them
        {32, 0, 1, 1},   // a control without string memory
        {99, 0, 1, 1},   // no such control
    };
    for (const auto& values : slips) {
        Message ini = Record(116, 0, 0, reinterpret_cast<intptr_t>(values.data()));
        // Each capture is ended by GetCapturedStderr before the next pass starts one, as
        // GoogleTest allows only one stderr capture at a time.
        testing::internal::CaptureStderr();
        f.Send(kRecord, 0, reinterpret_cast<LPARAM>(&ini));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << values[0] << "/" << values[1];
    }
}

namespace {

// A snapshot of what the control would write to a file. Fields left out of the saved record do not
// show here, which is why some are read directly instead.
std::vector<unsigned char> Saved(VTControl& control)
{
    std::vector<unsigned char> bytes(control.SaveSize());
    control.Save(bytes.data(), static_cast<unsigned>(bytes.size()));
    return bytes;
}

constexpr int kRecord = 0x8000;

// Bitmap # of the types that have one (saved only while their bitmap font is on), else -1.
int BitmapNumber(VTControl& control)
{
    // The casts try each class in turn, and a type that matches none falls through to -1, a value
    // the caller takes to mean that there is no such field.
    if (auto* c = dynamic_cast<VTNumericControl*>(&control))
        return c->m_bitmapNumber;
    if (auto* c = dynamic_cast<VTCharStrControl*>(&control))
        return c->m_bitmapNumber;
    if (auto* c = dynamic_cast<VTStringControl*>(&control))
        return c->m_bitmapNumber;
    if (auto* c = dynamic_cast<VTTextControl*>(&control))
        return c->m_bitmapNumber;
    if (auto* c = dynamic_cast<VTTabControl*>(&control))
        return c->m_bitmapNumber;
    if (auto* c = dynamic_cast<VTGridControl*>(&control))
        return c->m_bitmapNumber;
    return -1;
}

// A field message sent about control 40 (control 41 is one more of the same type).
struct Probe {
    char letter;  // what a type lists when the message changes its record
    const char* label;
    // A std::function lets probes that capture the record helper stand in one table with those
    // that capture nothing.
    std::function<LRESULT(MessageFixture&)> send;
};

}  // namespace

// Each field message changes the saved record of exactly the types that have its field, and
// leaves every other type (and its second control) as it was; the pop-up fields are read
// through their accessors. Messages for Custom controls only report a missing library.
TEST(ControlFieldMessages, EachTypeTakesOnlyTheFieldsItHas)
{
    struct Type {
        const char* name;
        VTControl* (*factory)(VTCallback&);
        const char* changes;  // letters of the probes that change it; P: keeps a pop-up
    };
    // A type's letters are matched against the probes below. String List has "OBCDN", so it must
    // change for offset, bitmap number, click step, disable table and count, and for nothing else.
    // P belongs to no probe; it is read by the pop-up check at the end of the loop.
    const Type types[] = {
        {"Numeric", CreateNumericControl, "OBCP"},
        {"String List", CreateCharStrControl, "OBCDN"},
        {"String", CreateStringControl, "B"},
        {"Text", CreateTextControl, "B"},
        {"Tab", CreateTabControl, "BN"},
        {"Array", CreateArrayControl, "A"},
        {"Grid", CreateGridControl, "N"},
        {"Knob", CreateKnobControl, "P"},
        {"Level", CreateLevelControl, "P"},
        {"Range", CreateRangeControl, "P"},
        {"Bitmap slider", CreateSliderBitmapControl, "P"},
        {"Graphic slider", CreateSliderGraphicControl, "P"},
        {"Slider", CreateSliderControl, "P"},
        {"XY slider", CreateXYSliderControl, "P"},
        {"Toggle", CreateToggleControl, ""},
        {"Button", CreateButtonControl, ""},
        {"Bitmap", CreateBitmapControl, ""},
        {"SysEx filter", CreateSysXFilterControl, ""},
        {"Help", CreateHelpControl, ""},
        {"Custom", CreateCustomControl, ""},
        {"Graph", CreateGraphControl, ""},
        {"Keyboard", CreateKeyboardControl, ""},
        {"Multi-bitmap", CreateMultiBitmapControl, ""},
        {"Transparent bitmap", CreateTransparentBitmapControl, ""},
        {"Timer", CreateTimerControl, ""},
        {"MIDI filter", CreateMidiFilterControl, ""},
        {"Note counter", CreateNoteCounterControl, ""},
        {"Multi-toggle", CreateMultiToggleControl, ""},
        {"Keyboard display", CreateKbdDisplayControl, ""},
        {"Block", CreateBlockControl, ""},
    };
    // The record lives on this stack frame, so its address is good only until Send returns.
    const auto record = [](MessageFixture& f, BYTE code, intptr_t a1, intptr_t a2, intptr_t a3) {
        Message m = Record(code, a1, a2, a3);
        return f.Send(kRecord, 0, reinterpret_cast<LPARAM>(&m));
    };
    // No type lists '-' or 'L', so those probes must leave all types unchanged. The probes that
    // use the record helper hold it by reference, so it has to outlive this table.
    const Probe probes[] = {
        {'O', "33139 offset", [](MessageFixture& f) { return f.Send(33139, 40, 5); }},
        {'B', "33147 bitmap #", [](MessageFixture& f) { return f.Send(33147, 40, 3); }},
        {'C', "33148 click step", [](MessageFixture& f) { return f.Send(33148, 40, 1); }},
        {'D', "33207 disable table", [](MessageFixture& f) { return f.Send(33207, 40, 9); }},
        {'A', "33204 element count", [](MessageFixture& f) { return f.Send(33204, 40, 12); }},
        {'N', "88 operation 2", [&](MessageFixture& f) { return record(f, 88, 40, 2, 3); }},
        {'-', "88 operation 7", [&](MessageFixture& f) { return record(f, 88, 40, 7, 41); }},
        {'-', "88 operation 14", [&](MessageFixture& f) { return record(f, 88, 40, 14, 41); }},
        {'-', "code 114", [&](MessageFixture& f) { return record(f, 114, 0, 0, 40); }},
        {'-', "code 116", [&](MessageFixture& f) {
             static int values[4] = {40, 0, 1, 1};
             return record(f, 116, 0, 0, reinterpret_cast<intptr_t>(values));
         }},
        {'-', "33181 table", [](MessageFixture& f) { return f.Send(33181, 40, 1); }},
        {'L', "33109 function", [](MessageFixture& f) {
             // The control id travels as the first array element here, while 33213 passes it as
             // the message's own parameter.
             int values[6] = {40, 1, 2, 3, 4, 5};
             return f.Send(33109, 0, reinterpret_cast<LPARAM>(values));
         }},
        {'L', "33213 patch list", [](MessageFixture& f) {
             void* pointers[2] = {};
             return f.Send(33213, 40, reinterpret_cast<LPARAM>(pointers));
         }},
    };
    for (const Type& type : types) {
        for (const Probe& probe : probes) {
            // A new document for each pair of type and probe keeps one probe's change from showing
            // up in the next.
            MessageFixture f;
            VTControl* control = type.factory(*f.doc.Callback());
            VTControl* second = type.factory(*f.doc.Callback());
            control->m_id = 40;
            second->m_id = 41;
            f.doc.m_controls.Add(control);
            f.doc.m_controls.Add(second);
            // The ids must be set and both controls added before this lookup is built.
            f.doc.BuildControlsByID();
            // Taken after all the setup, so a difference later can only come from the message.
            const std::vector<unsigned char> before = Saved(*control);
            const std::vector<unsigned char> secondBefore = Saved(*second);
            EXPECT_EQ(probe.send(f), 0) << type.name << ", " << probe.label;
            const bool changes = std::string(type.changes).find(probe.letter) != std::string::npos;
            // The saved bytes would miss a bitmap number while the bitmap font is off, so the
            // field itself is compared. Grid has the field but not the letter B, so its number
            // must stay 0, while Numeric must show 3.
            if (probe.letter == 'B' && BitmapNumber(*control) >= 0)
                EXPECT_EQ(BitmapNumber(*control), changes ? 3 : 0) << type.name;
            else
                EXPECT_EQ(Saved(*control) != before, changes) << type.name << ", " << probe.label;
            // For operations 7 and 14, control 41 is the named target. It still stays the same, as
            // control 40 has no strings to give.
            EXPECT_EQ(Saved(*second), secondBefore) << type.name << ", " << probe.label;
            const bool reported = probe.letter == 'L' && std::string(type.name) == "Custom";
            // A Custom control answers each 'L' message with three monitor lines. All other pairs
            // must report nothing.
            EXPECT_EQ(f.basics->MonitorLines().size(), reported ? 3u : 0u)
                << type.name << ", " << probe.label;
        }

        // The pop-up identifier and offset of 33117 reach only the types that keep them.
        MessageFixture f;
        VTControl* control = type.factory(*f.doc.Callback());
        control->m_id = 40;
        f.doc.m_controls.Add(control);
        f.doc.BuildControlsByID();
        // Each pair holds the control id and then the new value. The message's first parameter
        // picks the field: 2 for the identifier, 0 for the offset.
        int id[2] = {40, 77};
        int offset[2] = {40, -5};
        f.Send(33117, 2, reinterpret_cast<LPARAM>(id));
        f.Send(33117, 0, reinterpret_cast<LPARAM>(offset));
        const bool popup = std::string(type.changes).find('P') != std::string::npos;
        // A type without the P letter must still report 0 for both, so neither value may reach it.
        EXPECT_EQ(control->GetPopupID(), popup ? 77u : 0u) << type.name;
        EXPECT_EQ(control->GetPopupOffset(), popup ? -5 : 0) << type.name;
    }
}
