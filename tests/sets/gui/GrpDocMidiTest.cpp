// MIDI events in a set, under a display: which child documents hear an event depends on the
// auto-layout, the program being a plug-in, the kind of event and which editor windows are live
// and shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/VTBasics.h"
#include "core/VTDoc.h"
#include "core/disk/VTDataList.h"
#include "hostshim/App.h"
#include "hostshim/Wnd.h"
#include "midi/InAMidi.h"
#include "sets/VTGrpDoc.h"
#include "tests/sets/helpers/FakeSetWindow.h"
#include "tests/sets/helpers/SetComponents.h"

namespace {

using setstest::FakeSetWindow;
using setstest::MakeChain;
using setstest::Part;

// Swaps the child documents of a four-component set for recorders and checks which of them a MIDI
// event sent to the set document reaches. The fixture builds the set, its editor windows and the
// recorders. For each row of the table the test sets layout, environment, set window and selection
// before it sends one event. The result is a string of letters, one for each component that heard
// the event, so a row reads as a list of recipients.
class Listener : public VTDoc {
public:
    Listener() : VTDoc(nullptr, nullptr, nullptr) {}
    LRESULT SendMessage(int message, WPARAM, LPARAM) override
    {
        heard.push_back(message);
        return 0;
    }
    std::vector<int> heard;
};

// A: program with a shown editor, B: program with a hidden editor, C: program without editor,
// D: bank with a shown editor.
class SetMidi : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(HsInitGtk()) << "no display";
        environment = doc.GetBasics()->MainEnvironment(-1);
        ASSERT_TRUE(doc.Add(MakeChain({Part{1}, Part{2}, Part{3}, Part{4, true, "Lead", 4}})));
        ASSERT_TRUE(shownA.Create(nullptr, "A", WS_VISIBLE, CRect(0, 0, 50, 50), nullptr, 0));
        ASSERT_TRUE(hiddenB.Create(nullptr, "B", 0, CRect(0, 0, 50, 50), nullptr, 0));
        hiddenB.ShowWindow(SW_HIDE);
        ASSERT_TRUE(shownD.Create(nullptr, "D", WS_VISIBLE, CRect(0, 0, 50, 50), nullptr, 0));
        CWnd* editors[4] = {&shownA, &hiddenB, nullptr, &shownD};
        for (int i = 0; i < 4; ++i) {
            // The original child is kept so that TearDown can put it back; doc is declared before
            // the recorders and so is destroyed after them.
            kept[i] = doc.dataLists[i]->m_pChildDoc;
            doc.dataLists[i]->m_pChildDoc = &children[i];
            doc.dataLists[i]->m_pEditorWnd = editors[i];
        }
        ASSERT_TRUE(shownA.IsWindowVisible());
        ASSERT_FALSE(hiddenB.IsWindowVisible());
    }
    void TearDown() override
    {
        for (int i = 0; i < 4; ++i) {
            doc.dataLists[i]->m_pChildDoc = kept[i];
            doc.dataLists[i]->m_pEditorWnd = nullptr;
        }
        doc.SetWnd(nullptr);
        doc.GetBasics()->MainEnvironment(environment);
        for (CWnd* w : {&shownA, &hiddenB, &shownD})
            w->DestroyWindow();
    }
    // Which components' children heard one event of the kind and status.
    std::string Heard(uint32_t kind, BYTE status)
    {
        // The recorders live through the whole table, so what an earlier case left must go first.
        for (Listener& child : children)
            child.heard.clear();
        MidiInRecord event{};
        event.kind = kind;
        event.message = status;
        EXPECT_EQ(doc.SendMessage(WM_VT_MIDIIN, 0, reinterpret_cast<LPARAM>(&event)), 0);
        std::string who;
        // A letter is added only when the child heard exactly one message, the MIDI one; a second
        // delivery or another message drops it. Children 0, 1 and 3 give "ABD".
        for (int i = 0; i < 4; ++i)
            if (children[i].heard == std::vector<int>{WM_VT_MIDIIN})
                who += static_cast<char>('A' + i);
        return who;
    }

    VTGrpDoc doc{AllocVTBasics(nullptr)};
    Listener children[4];
    VTDoc* kept[4] = {};
    CWnd shownA, hiddenB, shownD;
    int environment = 0;
};

TEST_F(SetMidi, EventsReachTheChildrenByLayoutAndWindows)
{
    FakeSetWindow window;  // live, but has no native window and is never shown
    struct Case {
        const char* name;
        int autoLayout;
        int environment;
        bool setWindow;
        int selected;
        uint32_t kind;
        BYTE status;
        const char* heard;
    };
    // The rows change little at a time, so that a failure points at one condition. The SysEx row
    // keeps the status 0x90 of a note on yet expects "AD" rather than "ABD": the kind of event
    // decides before the status byte does. The plug-in row with free layout expects C, which has
    // no editor, but not the bank D.
    const Case cases[] = {
        {"free layout: a note reaches every live editor", 0, 0, true, 0, kMidiInShort, 0x90, "ABD"},
        {"free layout: a note off too", 0, 0, true, 0, kMidiInShort, 0x85, "ABD"},
        {"free layout: a controller only the shown ones", 0, 0, true, 0, kMidiInShort, 0xB0, "AD"},
        {"free layout: SysEx only the shown ones", 0, 0, true, 0, kMidiInSysEx, 0x90, "AD"},
        {"free layout in a plug-in: every single patch", 0, 2, true, 0, kMidiInShort, 0xB0, "ABC"},
        {"auto-layout: the selected, shown editor alone", 1, 0, true, 0, kMidiInShort, 0xB0, "A"},
        {"auto-layout: selected editor hidden, everyone", 1, 0, true, 1, kMidiInShort, 0x90, "ABCD"},
        {"auto-layout: selected without editor, everyone", 1, 0, true, 2, kMidiInShort, 0x90, "ABCD"},
        {"auto-layout: no set window, the first component", 1, 0, false, 1, kMidiInShort, 0x90, "A"},
        {"auto-layout in a plug-in, set window not shown", 1, 2, true, 0, kMidiInShort, 0x90, "ABCD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc.autoLayout = c.autoLayout;
        doc.GetBasics()->MainEnvironment(c.environment);
        doc.SetWnd(c.setWindow ? &window : nullptr);
        // Set even when the document has no set window: that row selects 1 and still expects "A",
        // so the selection must not matter there.
        window.selected = c.selected;
        EXPECT_EQ(Heard(c.kind, c.status), c.heard);
    }
}

}  // namespace
