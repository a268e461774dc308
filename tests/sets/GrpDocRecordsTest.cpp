// The set document's 0x8000 requests: answers from the components, indexes from the message
// checked before any byte is read or written, device settings, MIDIX destinations and the
// window requests of sub-code 118.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/disk/VTDataList.h"
#include "hostshim/Arrays.h"
#include "hostshim/MsgBox.h"
#include "sets/VTGrpDoc.h"
#include "tests/sets/helpers/FakeSetWindow.h"
#include "tests/sets/helpers/SetComponents.h"

namespace {

using setstest::FakeSetWindow;
using setstest::MakeChain;
using setstest::Part;

// The message arguments are pointer-typed, so ids, indexes and buffer addresses all pass through
// this cast. The signed input lets a test send -1 or a number wider than 32 bits unchanged.
void* V(intptr_t value) { return reinterpret_cast<void*>(value); }

// An editor or bank window of a component, recording what it is sent.
class GrpDocRecordsEditorWindow : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM w, LPARAM) override
    {
        got.push_back(message);
        ws.push_back(w);
        return answer;
    }
    LRESULT answer = 0;
    std::vector<UINT> got;
    std::vector<WPARAM> ws;
};

// A bank of 4 patches (21), a program (22) and a program of another instrument (23).
class SetRecords : public ::testing::Test {
protected:
    // The three components sit at positions 0, 1 and 2 under the ids 21, 22 and 23. GetDataFile
    // takes a position and GetDataListForID takes an id, so GetDataFile(1) and id 22 mean the same
    // component.
    void SetUp() override
    {
        ASSERT_TRUE(doc.Add(MakeChain({Part{21, true, "Lead", 4}, Part{22, false, "Lead"}, Part{23, false, "Bass"}})));
        DataFile* bank = Bank();
        GetSynth(bank)->m_namesInNamePart = 1;
        // Four zero-filled records of 33 bytes, so the name of patch i starts at 33 * i; "Patch 2"
        // begins at byte 66 and its terminator is already there.
        char names[4 * 33] = {};
        for (int i = 0; i < 4; ++i)
            std::snprintf(names + 33 * i, 33, "Patch %d", i);
        AllocChunk(&bank->m_pName, &bank->m_nameLen, sizeof names, names);
    }
    DataFile* Bank() { return doc.GetDataFile(0); }
    // The record travels by address and the handler writes its results back into it. Callers
    // therefore keep a named Message and read m_args or m_value after the call.
    LRESULT Record(Message& r) { return doc.SendMessage(0x8000, 0, reinterpret_cast<LPARAM>(&r)); }
    // Arguments left out are sent as 0, which a handler sees as id 0 or as a null pointer,
    // depending on the request.
    Message Make(BYTE code, intptr_t a = 0, intptr_t b = 0, intptr_t c = 0)
    {
        Message r{};
        r.m_code = code;
        r.m_args[0] = V(a);
        r.m_args[1] = V(b);
        r.m_args[2] = V(c);
        return r;
    }

    VTGrpDoc doc{AllocVTBasics(nullptr)};
};

// Each case is sent once as a read (102) and once as a write (103) with the same arguments. A
// refused request must leave both m_value and the whole body as they were.
TEST_F(SetRecords, ByteReadsAndWritesCheckEveryIndex)
{
    struct Case {
        const char* name;
        intptr_t index, id, patch;
        LRESULT answer;
        // For the bank the offset is patch * 8 + index: patch 2, index 3 gives byte 19, and patch
        // 3, index 7 gives 31, the last byte of four patches.
        int byte;  // the body byte read and written, -1 none
    };
    // Cut down to 32 bits, 1 << 33 and 1 << 32 would both become 0, a valid index. These rows hold
    // only if the full pointer-sized value is checked before it is narrowed.
    const Case cases[] = {
        {"bank", 3, 21, 2, 1, 2 * 8 + 3},
        {"last byte of the last patch", 7, 21, 3, 1, 3 * 8 + 7},
        {"index = patch size", 8, 21, 0, 0, -1},
        {"negative index", -1, 21, 0, 0, -1},
        {"index past 32 bits", intptr_t{1} << 33, 21, 0, 0, -1},
        {"patch = patch count", 0, 21, 4, 0, -1},
        {"negative patch", 0, 21, -1, 0, -1},
        {"patch past 32 bits", 0, 21, intptr_t{1} << 32, 0, -1},
        {"single patch ignores the patch", 5, 22, 99, 1, 5},
        {"missing component", 0, 99, 0, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // For the missing id 99 the bank's body is the one watched, so a request that wrongly fell
        // back to the first component would show.
        DataFile* file = doc.GetDataListForID(c.id == 22 ? 22 : 21)->m_pDataFile;
        // Taken afresh for each case, because an accepted write in an earlier case has left 0x42
        // in the body.
        const std::vector<BYTE> before(file->m_pBody, file->m_pBody + file->m_bodyLen);

        Message read = Make(102, c.index, c.id, c.patch);
        // No byte can hold 555, so finding it afterwards proves that a refused read stored
        // nothing.
        read.m_value = 555;
        EXPECT_EQ(Record(read), c.answer);
        const int64_t value = read.m_value;  // unaligned: read by value
        EXPECT_EQ(value, c.byte >= 0 ? before[c.byte] : 555);

        Message write = Make(103, c.index, c.id, c.patch);
        write.m_value = 0x42;
        EXPECT_EQ(Record(write), c.answer);
        // The whole body is compared rather than one byte, so a write that lands on a neighbouring
        // patch fails too.
        std::vector<BYTE> expected = before;
        if (c.byte >= 0)
            expected[c.byte] = 0x42;
        EXPECT_EQ(std::vector<BYTE>(file->m_pBody, file->m_pBody + file->m_bodyLen), expected);
    }
}

TEST_F(SetRecords, AnswersFromTheComponents)
{
    // 31: a bank's patch name; a patch number is read as 16 bits and must lie below the count.
    struct NameCase {
        intptr_t id, patch;
        LRESULT answer;
        const char* text;
    };
    // 0x10003 cut to 16 bits is 3, hence "Patch 3". Patch 4 equals the count and is refused, and
    // the buffer keeps its text.
    for (const NameCase& c : {NameCase{21, 2, 1, "Patch 2"}, NameCase{21, 0x10003, 1, "Patch 3"},
                              NameCase{21, 4, 0, "untouched"}, NameCase{99, 0, 0, "untouched"}}) {
        SCOPED_TRACE(c.patch);
        char buffer[81] = "untouched";
        Message r = Make(31, c.id, reinterpret_cast<intptr_t>(buffer), c.patch);
        EXPECT_EQ(Record(r), c.answer);
        EXPECT_STREQ(buffer, c.text);
    }

    // Request 50 returns the data file's address as the answer itself, with 0 for an unknown id.
    Message file = Make(50, 22);
    EXPECT_EQ(Record(file), reinterpret_cast<LRESULT>(doc.GetDataFile(1)));
    Message none = Make(50, 99);
    EXPECT_EQ(Record(none), 0);

    // The number 700 is given to the third component only, so request 87 must search by this field
    // and put that component's id, 23, into the second argument.
    GetSynth(doc.GetDataFile(2))->m_altInstrumentId = 700;
    Message second = Make(87, 700);
    EXPECT_EQ(Record(second), 1);
    EXPECT_EQ(second.m_args[1], V(23));

    // Here the component is named by its data file's address in the third argument, not by id; a
    // null address answers 0.
    Message child = Make(119, 0, 0, reinterpret_cast<intptr_t>(doc.GetDataFile(1)));
    EXPECT_EQ(Record(child), reinterpret_cast<LRESULT>(doc.GetDataListForID(22)->m_pChildDoc));
    Message noChild = Make(119);
    EXPECT_EQ(Record(noChild), 0);

    // The caller owns the array; the request fills it with the component ids in chain order.
    CDWordArray ids;
    Message all = Make(129, reinterpret_cast<intptr_t>(&ids));
    EXPECT_EQ(Record(all), 1);
    ASSERT_EQ(ids.GetSize(), 3);
    EXPECT_EQ(ids[0], 21u);
    EXPECT_EQ(ids[2], 23u);

    std::strcpy(doc.fileRecord.folder, "/sets");
    std::strcpy(doc.fileRecord.name, "Live.kls");
    char folder[256] = {};
    char name[256] = {};
    // Request 44 answers 0 even though it fills both buffers, so its answer cannot be read as a
    // sign of failure.
    Message place = Make(44, reinterpret_cast<intptr_t>(folder), reinterpret_cast<intptr_t>(name));
    EXPECT_EQ(Record(place), 0);
    EXPECT_STREQ(folder, "/sets");
    EXPECT_STREQ(name, "Live.kls");
}

TEST_F(SetRecords, DeviceSettingsAndLimits)
{
    // The fields get values that differ from each other, so a setting read from the wrong field
    // shows. The device id is joined from two bytes: 0x12 and 0x34 give 0x1234, and the limits 1
    // and 0x7F give 0x17F.
    Synth* bank = GetSynth(Bank());
    bank->m_deviceId = 0x34;
    bank->m_deviceIdHigh = 0x12;
    bank->m_channel = 5;
    bank->m_auditionChannel = 6;
    bank->m_portIn = 2;
    bank->m_portOut = 3;
    bank->m_maxDeviceLow = 0x7F;
    bank->m_maxDeviceHigh = 1;
    bank->m_setup191 = 0xFF;
    struct Case {
        BYTE code;
        intptr_t setting;
        LRESULT answer;
        // The third argument goes in as -9 and must still be -9 when the setting number is outside
        // 0 to 4.
        intptr_t value;  // argC afterwards
    };
    const Case cases[] = {
        {79, 0, 1, 0x1234}, {79, 1, 1, 5}, {79, 2, 1, 6}, {79, 3, 1, 2}, {79, 4, 1, 3},
        {79, 5, 0, -9}, {79, -1, 0, -9},
        {137, 0, 1, 0x17F}, {137, 1, 1, -1}, {137, 2, 1, 15}, {137, 3, 1, 0}, {137, 4, 1, 0},
        {137, 5, 0, -9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.code) << " " << c.setting);
        Message r = Make(c.code, 21, c.setting, -9);
        EXPECT_EQ(Record(r), c.answer);
        EXPECT_EQ(reinterpret_cast<intptr_t>(r.m_args[2]), c.value);
    }
    Message missing = Make(79, 99, 1, -9);
    EXPECT_EQ(Record(missing), 0);

    // 136 with component 0 writes every component; the MIDI channel keeps its low 4 bits.
    Message every = Make(136, 0, 2, 0x13);
    EXPECT_EQ(Record(every), 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(GetSynth(doc.GetDataFile(i))->m_auditionChannel, 3) << i;
    // Setting 0 splits the value into bytes, so 0x0102 puts 1 into the high one. Component 22
    // keeps 0, which shows that a non-zero id limits the write to that component.
    Message one = Make(136, 23, 0, 0x0102);
    EXPECT_EQ(Record(one), 1);
    EXPECT_EQ(GetSynth(doc.GetDataFile(2))->m_deviceIdHigh, 1);
    EXPECT_EQ(GetSynth(doc.GetDataFile(1))->m_deviceIdHigh, 0);
    Message badSetting = Make(136, 0, 5, 1);
    EXPECT_EQ(Record(badSetting), 0);
    // Only id 0 stands for the whole set; an unknown id is refused.
    Message nobody = Make(136, 99, 1, 1);
    EXPECT_EQ(Record(nobody), 0);

    // 105 sets the SysEx channel of one studio instrument's components.
    Message bass = Make(105, 9, 0, reinterpret_cast<intptr_t>("Bass"));
    Record(bass);
    EXPECT_EQ(GetSynth(doc.GetDataFile(2))->m_channel, 9);
    EXPECT_EQ(GetSynth(doc.GetDataFile(1))->m_channel, 0);
}

// Request 147 raises the flag, 148 asks for the destination and 152 lowers the flag again. The
// same question is put before, between and after.
TEST_F(SetRecords, MidixDestinationOnlyWhileFlagged)
{
    FakeSetWindow window;
    doc.SetWnd(&window);
    // The record is returned with the answer because an accepted request overwrites its arguments
    // with the results.
    auto ask = [&](intptr_t id, const char* name) {
        Message r = Make(148, id, reinterpret_cast<intptr_t>(name));
        const LRESULT answer = Record(r);
        return std::make_pair(answer, r);
    };
    EXPECT_EQ(ask(23, "Bass").first, 0);
    Message on = Make(147);
    Record(on);
    // Both the id and the instrument name must match: 23 exists but is "Bass", and 99 does not
    // exist. Neither refusal may mark the set as modified.
    EXPECT_EQ(ask(23, "Lead").first, 0);
    EXPECT_EQ(ask(99, "Bass").first, 0);
    EXPECT_EQ(doc.fileRecord.modified, 0);
    auto [answer, r] = ask(23, "Bass");
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(r.m_args[0], doc.GetDataListForID(23)->m_pChildDoc);
    EXPECT_EQ(r.m_args[1], doc.GetDataFile(2));
    // The argument is an untyped pointer, so the window is converted to CWnd first to compare the
    // same base address.
    EXPECT_EQ(r.m_args[2], static_cast<CWnd*>(&window));
    EXPECT_EQ(doc.fileRecord.modified, 1);
    Message off = Make(152);
    Record(off);
    EXPECT_EQ(ask(23, "Bass").first, 0);
    // The window is a local and is destroyed before the fixture's document, so the document has to
    // let go of it here.
    doc.SetWnd(nullptr);
}

TEST_F(SetRecords, WindowRequestsWaitForAFreeLayout)
{
    FakeSetWindow window;
    doc.SetWnd(&window);
    GrpDocRecordsEditorWindow bankEditor;
    GrpDocRecordsEditorWindow programEditor;
    doc.GetDataListForID(21)->m_pEditorWnd = &bankEditor;
    doc.GetDataListForID(22)->m_pEditorWnd = &programEditor;
    auto request = [&](intptr_t which, intptr_t b, intptr_t c) {
        Message r = Make(118, which, b, c);
        return Record(r);
    };

    // With auto-layout set (as a new set has it) the layout requests do nothing.
    for (intptr_t which : {3, 4, 5, 6, 7, 8, 21, 22, 23})
        request(which, 0, 22);
    EXPECT_TRUE(window.calls.empty());

    // Sub-code 0 itself works while auto-layout is on, otherwise the layout could never be freed.
    request(0, 0, 0);  // auto-layout off
    EXPECT_EQ(doc.autoLayout, 0);
    request(3, 0, 22);
    request(3, 0, 0);
    request(1, 0, 23);
    request(2, 0, 22);
    request(9, 0, 23);  // 23 has no editor window: one is opened
    request(9, 0, 22);  // 22 has one
    // Ids are turned into positions: 23 becomes "select+change 2" and 22 becomes "select 1".
    // Sub-code 3 shows the editor for an id and hides the list for 0. The last request adds no
    // entry, because 22 already has an editor window.
    EXPECT_EQ(window.calls, (std::vector<std::string>{"auto 0", "show editor", "hide list", "select+change 2",
                                                      "select 1", "open editor"}));

    // Requests to a component's windows, by its kind.
    struct Case {
        // The component id is in c for sub-codes 14, 15 and 18, but in b for 19.
        intptr_t which, b, c;
        std::vector<UINT> bankGets;
        std::vector<UINT> programGets;
    };
    // The same sub-codes aimed at program 22 must reach neither window, so the kind of component
    // decides and not just the presence of a window.
    const Case cases[] = {
        {14, 7, 21, {33039}, {}}, {14, 7, 22, {}, {}},
        {15, 7, 21, {33040}, {}}, {18, 7, 21, {33043}, {}},
        {19, 21, 5, {33025}, {}}, {19, 22, 5, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.which);
        bankEditor.got.clear();
        programEditor.got.clear();
        request(c.which, c.b, c.c);
        EXPECT_EQ(bankEditor.got, c.bankGets);
        EXPECT_EQ(programEditor.got, c.programGets);
    }

    // 20: the set window's commands; unknown numbers save.
    for (intptr_t command : {0, 1, 2, 5, 99})
        request(20, 0, command);
    EXPECT_EQ(window.commands, (std::vector<UINT>{57603, 57604, 57607, 401, 57603}));

    // Both editor windows are locals that die before the document, so their addresses must leave
    // the chain first.
    doc.GetDataListForID(21)->m_pEditorWnd = nullptr;
    doc.GetDataListForID(22)->m_pEditorWnd = nullptr;
    doc.SetWnd(nullptr);
}

// A child document that answers whether a patch is undefined and records what it is sent.
class PatchChild : public VTDoc {
public:
    PatchChild() : VTDoc(nullptr, nullptr, nullptr) {}
    LRESULT SendMessage(int message, WPARAM w, LPARAM l) override
    {
        got.push_back({message, w, l});
        // Only 33193, the question whether a patch is undefined, gets the prepared answer; other
        // messages are recorded and answered with 0.
        return message == 33193 ? undefined : 0;
    }
    std::vector<std::tuple<int, WPARAM, LPARAM>> got;
    LRESULT undefined = 0;
};

TEST_F(SetRecords, EditingAnUndefinedPatchIsRefusedWithAMessage)
{
    std::vector<std::string> alerts;
    // The hook takes a plain function and an untyped pointer, so the lambda captures nothing and
    // reaches the list through out.
    HsSetAlertHook(
        [](const HsAlert& alert, void* out) {
            static_cast<std::vector<std::string>*>(out)->push_back(std::string(alert.caption) + "|" + alert.text);
            return 0;
        },
        &alerts);
    PatchChild child;
    VTDataList* bank = doc.GetDataListForID(21);
    VTDoc* kept = bank->m_pChildDoc;
    bank->m_pChildDoc = &child;

    child.undefined = 1;
    Message refused = Make(86, 21, 3);
    // The answer is 1 although editing is refused: it says that the component was found. The
    // refusal shows in the alert and in the missing 33025.
    EXPECT_EQ(Record(refused), 1);
    EXPECT_EQ(child.got, (std::vector<std::tuple<int, WPARAM, LPARAM>>{{33193, 3, 0}}));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].find("The element in the Demo Bank you wish to edit is not currently defined."),
              std::string::npos)
        << alerts[0];

    child.undefined = 0;
    child.got.clear();
    Message edit = Make(86, 21, 2);
    EXPECT_EQ(Record(edit), 1);
    // The order matters: the patch is asked about first, and 33025 follows only when it is
    // defined.
    EXPECT_EQ(child.got, (std::vector<std::tuple<int, WPARAM, LPARAM>>{{33193, 2, 0}, {33025, 2, 1}}));
    EXPECT_EQ(alerts.size(), 1u);
    Message missing = Make(86, 99, 2);
    EXPECT_EQ(Record(missing), 0);

    bank->m_pChildDoc = kept;
    HsSetAlertHook(nullptr, nullptr);
}

}  // namespace
