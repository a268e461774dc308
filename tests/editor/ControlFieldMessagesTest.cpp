// The editor document's messages and parameter operations on the fields of String List and
// String controls.
#include <gtest/gtest.h>

#include "MessageFixture.h"
#include "controls/VTCharStrControl.h"
#include "controls/VTStringControl.h"

using tvtest::MessageFixture;

namespace {

Message Record(BYTE code, intptr_t a1 = 0, intptr_t a2 = 0, intptr_t a3 = 0)
{
    Message record = {};
    record.m_code = code;
    record.m_args[0] = reinterpret_cast<void*>(a1);
    record.m_args[1] = reinterpret_cast<void*>(a2);
    record.m_args[2] = reinterpret_cast<void*>(a3);
    return record;
}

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
    auto& list = Add<VTCharStrControl>(f, CreateCharStrControl, 30);
    auto& linked = Add<VTCharStrControl>(f, CreateCharStrControl, 31);
    auto& text = Add<VTStringControl>(f, CreateStringControl, 32);
    CStringArray entries;
    for (const char* e : {"One", "Two", "Three"})
        entries.Add(e);
    list.SetStringList(entries);

    f.Send(33139, 30, 0x10002);
    EXPECT_EQ(list.m_stringOffset, 2) << "cut to 16 bits";
    EXPECT_EQ(f.Send(33194, 30), 2);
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
    Message own = Record(88, 30, 2, 12);
    f.Send(kRecord, 0, reinterpret_cast<LPARAM>(&own));
    EXPECT_EQ(list.m_numStrings, 3);
    Message entriesOf = Record(88, 30, 7, 31);
    f.Send(kRecord, 0, reinterpret_cast<LPARAM>(&entriesOf));
    EXPECT_EQ(linked.m_numStrings, 3);

    auto& copy = Add<VTCharStrControl>(f, CreateCharStrControl, 33);
    CStringArray two;
    two.Add("abcdef");
    two.Add("x");
    copy.SetStringList(two);
    Message memory = Record(88, 30, 14, 33);
    f.Send(kRecord, 0, reinterpret_cast<LPARAM>(&memory));
    EXPECT_EQ(copy.CharStrGetStringStripTab(0), "One");
    Message zero = Record(114, 0, 0, 30);
    f.Send(kRecord, 0, reinterpret_cast<LPARAM>(&zero));
    EXPECT_EQ(list.CharStrGetStringStripTab(1), "");
    int beyond[4] = {30, 5, 1, 1};
    Message ini = Record(116, 0, 0, reinterpret_cast<intptr_t>(beyond));
    f.Send(kRecord, 0, reinterpret_cast<LPARAM>(&ini));  // past the entries: a trace only
}
