// Messages of the editor document on controls, patch data, files and the host: indexes and
// names from macros and libraries are checked before use, searches stop at the first match,
// the table export appends, and host automation schedules one transmission.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "MessageFixture.h"
#include "TempHome.h"
#include "controls/VTCustomInterface.h"
#include "core/VTBasics.h"
#include "editor/EdDocMessages.h"

using tvtest::MessageFixture;
using tvtest::MidiControl;

namespace {

class Panel : public VTCustomInterface {
public:
    // Every argument ends up in its own decimal digit, so one answer shows that each value arrived
    // in its place. Function 5 with 1, 2, 3, 4 gives 50000 + 1000 + 200 + 30 + 4 = 51234; larger
    // arguments would run into each other.
    long Fn(int function, long a, long b, long c, long d) override
    {
        return function * 10000 + a * 1000 + b * 100 + c * 10 + d;
    }
    int CreateCustomPatchList(CustomPatchList*, DataFile*) override { return 77; }
};

// A custom control (type 26) with or without its library.
class CustomControl : public MidiControl, public VTCustomLibraryHost {
public:
    // The library is borrowed: it may be null, and this class never deletes it.
    CustomControl(VTCallback& callback, VTCustomInterface* library)
        : MidiControl(callback), m_library(library)
    {
        m_type = 26;
    }
    VTCustomInterface* GetCustomInterface() override { return m_library; }

private:
    VTCustomInterface* m_library;
};

// One message and its answer.
struct MessageCase {
    // Printed when a row fails. The rows of a table run in order on one document, so a row may
    // read what an earlier one wrote.
    const char* name;
    int message;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT result;
};

LPARAM FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

}  // namespace

// Ids equal list positions here: 0 is a plain control, 1 is custom with a library and 2 is custom
// without one. Of the indexes outside the list, 3 is the first past the end, -1 lies below it and
// 1 << 20 far beyond.
TEST(EditDocHandlers, TableIndexesFromLibrariesAreChecked)
{
    MessageFixture f;
    Panel panel;
    f.AddControl(0);  // index 0: not custom
    auto* withLibrary = new CustomControl(*f.doc.Callback(), &panel);
    withLibrary->m_id = 1;
    auto* without = new CustomControl(*f.doc.Callback(), nullptr);
    without->m_id = 2;
    std::strcpy(without->m_name, "Panel");
    f.doc.m_controls.Add(withLibrary);
    f.doc.m_controls.Add(without);
    f.doc.BuildControlsByID();
    struct Case {
        int index;
        LRESULT fn;      // 33109
        LRESULT list;    // 33213
        // 33109 and 33213 each write this many, so a pass expects 2 * 3 = 6 for the control
        // without a library.
        size_t monitor;  // lines of each message
    };
    for (const Case c : {Case{1, 51234, 77, 0}, Case{2, 0, 0, 3}, Case{0, 0, 0, 0},
                         Case{3, 0, 0, 0}, Case{-1, 0, 0, 0}, Case{1 << 20, 0, 0, 0}}) {
        SCOPED_TRACE(c.index);
        f.basics->ClearRecords();
        int call[6] = {c.index, 5, 1, 2, 3, 4};
        EXPECT_EQ(f.Send(33109, 0, reinterpret_cast<LPARAM>(call)), c.fn);
        void* pointers[2] = {};
        EXPECT_EQ(f.Send(33213, static_cast<WPARAM>(c.index), reinterpret_cast<LPARAM>(pointers)),
                  c.index < 0 ? 0 : c.list);
        EXPECT_EQ(f.basics->MonitorLines().size(), 2 * c.monitor);
        int popup[2] = {c.index, 9};
        f.Send(33117, 2, reinterpret_cast<LPARAM>(popup));
    }
    // Covers 33117 for the last index, 1 << 20: it is sent after the check inside the loop, and no
    // later pass clears what it wrote.
    EXPECT_EQ(f.basics->MonitorLines().size(), 0u);
    const std::vector<std::string> expected = {"Custom Control Error", "  Id=2 Name=Panel",
                                               "  No interface for control"};
    f.basics->ClearRecords();
    int call[6] = {2, 0, 0, 0, 0, 0};
    f.Send(33109, 0, reinterpret_cast<LPARAM>(call));
    EXPECT_EQ(f.basics->MonitorLines(), expected);
}

// The five bytes form two messages, F0 41 F7 and F0 F7. 33136 answers the length of one message
// and 33137 one byte of it. Offset 3 in message 0 would be the F0 of the next message in the
// buffer, so the -1 shows that the limit is the message and not the buffer.
TEST(EditDocHandlers, HeldSysExIsReadOnlyInside)
{
    MessageFixture f;
    const BYTE held[] = {0xF0, 0x41, 0xF7, 0xF0, 0xF7};
    ASSERT_TRUE(f.doc.m_syxHolder.LoadBytes(held, sizeof held));
    struct Case {
        int message;
        WPARAM element;
        LPARAM index;
        LRESULT result;
    };
    for (const Case c : {Case{33134, 0, 0, 2}, Case{33135, 0, 0, 5}, Case{33136, 1, 0, 2},
                         Case{33136, 2, 0, 0}, Case{33136, WPARAM(-1), 0, 0},
                         Case{33137, 0, 1, 0x41}, Case{33137, 0, 3, -1},
                         Case{33137, 0, LPARAM(-1), -1}, Case{33137, 5, 0, -1}}) {
        SCOPED_TRACE(testing::Message() << c.message << " " << c.element << " " << c.index);
        EXPECT_EQ(f.Send(c.message, c.element, c.index), c.result);
    }
    f.Send(33138);
    EXPECT_EQ(f.Send(33134), 0);
}

// In the first row nine bytes give lengths 3 and 4, because the two zeros after the last F7 belong
// to no message. In the second row the first message reaches up to the next F0 and so counts four
// bytes. Input that does not begin with F0, or has no F7, is refused as a whole.
TEST(EditDocHandlers, HeldSysExSplitsAtEachStartByte)
{
    struct Case {
        std::vector<BYTE> bytes;
        bool held;
        std::vector<DWORD> lengths;
    };
    const Case cases[] = {
        {{0xF0, 0x01, 0xF7, 0xF0, 0x02, 0x03, 0xF7, 0x00, 0x00}, true, {3, 4}},
        {{0xF0, 0x01, 0xF7, 0x55, 0xF0, 0x02, 0xF7}, true, {4, 3}},  // the 55 joins the first
        {{0x00, 0xF0, 0x01, 0xF7}, false, {}},
        {{0xF0, 0x01, 0x02}, false, {}},
    };
    for (const Case& c : cases) {
        SyxHolder holder;
        EXPECT_EQ(holder.LoadBytes(c.bytes.data(), c.bytes.size()), c.held);
        std::vector<DWORD> lengths;
        // For refused input the loop must not run at all, since the expected list is empty.
        for (int i = 0; i < holder.Count(); ++i)
            lengths.push_back(holder.GetElementBytes(i));
        EXPECT_EQ(lengths, c.lengths);
    }
    SyxHolder holder;
    const BYTE three[] = {0xF0, 0x01, 0xF7};
    holder.LoadBytes(three, sizeof three);
    EXPECT_EQ(holder.GetElementData(0, 2), 0xF7);
    EXPECT_EQ(holder.GetElementData(0, 3), -1);
}

TEST(EditDocHandlers, TheHolderReadsItsMessagesFromAFile)
{
    const std::string folder = tvtest::MakeTempDir("syx");
    const std::string path = folder + "/Two.syx";
    tvtest::WriteFileBytes(path, std::string("\xF0\x01\xF7\xF0\x02\x03\xF7", 7));
    SyxHolder holder;
    EXPECT_EQ(holder.Load(path.c_str()), 0);
    ASSERT_EQ(holder.Count(), 2);
    EXPECT_EQ(holder.GetElementBytes(1), 4u);
    EXPECT_EQ(holder.GetElementData(1, 2), 0x03);
    // A failed load also drops what was held before: the two messages are gone although there was
    // no file to replace them.
    EXPECT_NE(holder.Load((folder + "/Missing.syx").c_str()), 0);
    EXPECT_EQ(holder.Count(), 0);
    EXPECT_NE(holder.Load(nullptr), 0);
}

TEST(EditDocHandlers, AHeldMessageGoesToTheInstrumentsOutputPort)
{
    MessageFixture f;
    const BYTE held[] = {0xF0, 0x41, 0xF7, 0xF0, 0x42, 0x10, 0xF7};
    ASSERT_TRUE(f.doc.m_syxHolder.LoadBytes(held, sizeof held));
    f.data.synth()->m_portOut = 3;
    f.Send(33133, 1);
    f.Send(33133, 2);  // no such message: nothing
    const std::vector<tvtest::Traffic> traffic = f.basics->TrafficLog();
    ASSERT_EQ(traffic.size(), 1U);
    EXPECT_EQ(traffic[0].bytes, (std::vector<BYTE>{0xF0, 0x42, 0x10, 0xF7}));
    EXPECT_EQ(traffic[0].port, 3);
}

// Entry 0 of list 3 is the folder and entry 1 the file; 33124 has to set the folder before 33121
// builds a path with it. A leading backslash is dropped, so the file lands directly under the
// folder. Climbing, absolute and drive names are refused before the file test. An empty name is
// not tested either, yet 33132 passes it on.
TEST(EditDocHandlers, FileNamesFromStringListsStayInsideTheDataFolder)
{
    struct Case {
        const char* folder;  // 33124's entry
        const char* entry;   // 33121's and 33132's entry
        bool asked;          // the file test was made
        bool reachesWindow;  // 33132
    };
    const Case cases[] = {
        {"Updates", "os.syx", true, true},
        {"", "\\os.syx", true, true},
        {"../..", "os.syx", true, true},  // the folder is refused and stays empty
        {"Updates", "../../etc/passwd", false, false},
        {"Updates", "/etc/passwd", false, false},
        {"Updates", "C:\\os.syx", false, false},
        {"Updates", "", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.folder << " | " << c.entry);
        MessageFixture f;
        f.doc.SetWnd(&f.window);
        *f.doc.m_multiStringList.GetStringList(3) = {c.folder, c.entry};
        std::vector<std::string> asked;
        // Records each path and says that it exists, so a 0 from 33121 goes with a question that
        // was not asked.
        f.doc.fileExists = [&](const char* path) {
            asked.push_back(path);
            return true;
        };
        f.Send(33124, 3, 0);
        EXPECT_EQ(f.Send(33121, 3, 1), c.asked ? 1 : 0);
        ASSERT_EQ(asked.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            const std::string folder = std::string(c.folder) == "Updates" ? "/Updates" : "";
            EXPECT_EQ(asked[0], f.basics->dataPath + folder + "/os.syx");
        }
        f.Send(33132, 3, 1);
        EXPECT_EQ(f.window.Count(33132), c.reachesWindow ? 1 : 0);
    }
}

// 33248 adds a column to table 5 and 33238 writes a line with the values of that moment. The
// columns stay in place afterwards, so the second line needs no new 33248: patch byte 4 gives 12,
// then 13. A comma follows each field, which makes "12,," of one value and one empty field.
TEST(EditDocHandlers, TableExportAppendsALinePerCall)
{
    MessageFixture f;
    f.doc.Info()->m_instrumentId = 77;
    MidiControl& a = f.AddControl(20);
    a.Block().m_retrieveOffset = 4;
    f.data.patch()[4] = 12;
    f.Send(33248, 5, 20);
    f.Send(33248, 5, 99);  // no such control: an empty field
    f.Send(33238, 5, 0);
    f.data.patch()[4] = 13;
    f.Send(33238, 5, 0);
    std::ifstream file(f.basics->dataPath + "/Export.ID77.Table5.csv");
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_EQ(text.str(), "12,,\n13,,\n");

    // A folder name from the instrument's data that climbs out is refused.
    std::memcpy(f.doc.Info()->m_folder, "..", 3);
    f.Send(33238, 5, 0);
    EXPECT_FALSE(std::ifstream(f.basics->dataPath + "/../Export.ID77.Table5.csv").good());
}

TEST(EditDocHandlers, SearchesByBindingStopAtTheFirstMatch)
{
    MessageFixture f;
    MidiControl& a = f.AddControl(20);
    MidiControl& b = f.AddControl(21);
    MidiControl& c = f.AddControl(22);
    // Controls a and b share this 1, so 33267 can tell them apart by list order alone and must
    // answer 20.
    a.Block().m_defaultW = 1, a.Block().m_defaultY = 2, a.Block().m_defaultZ = 3;
    b.Block().m_defaultW = 1, b.Block().m_defaultY = 5, b.Block().m_defaultZ = 6;
    c.Block().m_activeNrpnLsb = 4, c.Block().m_activeNrpnMsb = 2;  // stored + 1
    struct Case {
        int message;
        WPARAM wParam;
        LPARAM lParam;
        LRESULT id;
    };
    // 33276 expects m_defaultY in the low word of lParam and m_defaultZ in the high one: 6 << 16 |
    // 5 finds control 21, the swapped words find nothing and give 0. 33239 takes the MSB above
    // seven bits of LSB, so 1 << 7 | 3 matches the stored 2 and 4.
    for (const Case k : {Case{33267, 1, 0, 20}, Case{33268, 5, 0, 21}, Case{33266, 6, 0, 21},
                         Case{33266, 9, 0, 0}, Case{33273, 5, 6, 21}, Case{33274, 1, 3, 20},
                         Case{33275, 1, 5, 21}, Case{33276, 1, 6 << 16 | 5, 21},
                         Case{33276, 1, 5 << 16 | 6, 0}, Case{33239, 1 << 7 | 3, 0, 22}}) {
        SCOPED_TRACE(k.message);
        EXPECT_EQ(f.Send(k.message, k.wParam, k.lParam), k.id);
    }
    f.Send(33279, 21, 40);
    f.Send(33281, 21, 42);
    EXPECT_EQ(b.Block().m_defaultW, 40);
    EXPECT_EQ(b.Block().m_defaultZ, 42);
}

// The order of the rows matters: 33172 disables control 20 before 33171 asks again, and the limits
// set by 33155 and 33156 are read back by 33049 and 33050, which take the id in lParam. Control 21
// does not exist; it gives -1, but 0 for 33168.
TEST(EditDocHandlers, ControlFieldsAndMissingControls)
{
    MessageFixture f;
    MidiControl& a = f.AddControl(20);
    a.m_type = 3;
    const MessageCase cases[] = {
        {"type", 33211, 20, 0, 3},           {"type of none", 33211, 21, 0, -1},
        {"enabled", 33171, 20, 0, 1},        {"disable", 33172, 20, 0, 0},
        {"now disabled", 33171, 20, 0, 0},   {"enabled of none", 33171, 21, 0, -1},
        {"minimum", 33155, 20, LPARAM(-4), 0},       {"maximum", 33156, 20, 99, 0},
        {"range low", 33049, 0, 20, -4},     {"range high", 33050, 0, 20, 99},
        {"set of none", 33157, 21, 5, -1},
        {"layer state", 33193, 1 << 20, 0, 0}, {"the control", 33168, 21, 0, 0},
    };
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(f.Send(c.message, c.wParam, c.lParam), c.result);
    }
    EXPECT_TRUE(a.m_disabled);
}

// 33046 clamps to the range 0x10 to 0x1F, so 0x40 reads back as 0x1F and 2 as 0x10. 33047 keeps
// the low four bits: 0x35 becomes 5. The bank rows depend on their order: 33191 with another bank
// changes nothing, but with the bank stored by 33016 it resets the patch to -1 and the bank to
// null.
TEST(EditDocHandlers, InstrumentFieldsAndBankFile)
{
    MessageFixture f;
    Synth* info = f.doc.Info();
    info->m_minDeviceLow = 0x10, info->m_maxDeviceLow = 0x1F;
    // Not a real object: it can be stored and compared, but no message that reads from the bank
    // belongs in this table.
    DataFile* bank = reinterpret_cast<DataFile*>(0x10);
    const MessageCase cases[] = {
        {"fixed answer", 33033, 0, 0, 4},
        {"device id above the range", 33046, 0, 0x40, 0},
        {"device id", 33041, 0, 0, 0x1F},
        {"device id below the range", 33046, 0, 2, 0},
        {"clamped up", 33041, 0, 0, 0x10},
        {"channel", 33047, 0, 0x35, 0},
        {"channel read", 33042, 0, 0, 5},
        {"type", 33126, 0, 0, 0x1234},
        {"command 27 does nothing", 33055, 27, 0, 0},
        {"window flag without a window", 33165, 3, 0, -1},
        {"patch and bank", 33016, 4, reinterpret_cast<LPARAM>(bank), 0},
        {"another bank keeps both", 33191, 4, 0x20, 0},
        {"patch kept", 33011, 0, 0, 4},
        {"same bank forgets", 33191, 4, reinterpret_cast<LPARAM>(bank), 0},
        {"patch forgotten", 33011, 0, 0, -1},
        {"no effect", 33250, 0, 0, 0},
    };
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(f.Send(c.message, c.wParam, c.lParam), c.result);
    }
    EXPECT_EQ(f.doc.m_extras.m_vars[44], 5);
    EXPECT_EQ(f.doc.m_pBankFile, nullptr);
}

TEST(EditDocHandlers, HostAutomationSchedulesOneTransmission)
{
    MessageFixture f;
    MidiControl& a = f.AddControl(20);
    a.Block().m_vstId = 7;
    a.Block().m_commMode = 2;  // whole patch on release
    a.Block().m_retrieveOffset = a.Block().m_storeOffset = 6;
    f.doc.BuildCommonsByVstID(false);
    EXPECT_EQ(f.Send(33128, 8, FloatBits(0.5f)), 0);
    // The low 16 bits of 0x10007 are 7, so a lookup that cut the number to 16 bits would wrongly
    // find the control.
    EXPECT_EQ(f.Send(33128, 0x10007, FloatBits(0.5f)), 0);  // not identifier 7
    EXPECT_EQ(f.doc.PendingTransmits(), 0);
    // Ten changes from 0.0 to 0.9 are each accepted with 1, yet they share a single pending
    // transmission.
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(f.Send(33128, 7, FloatBits(i / 10.0f)), 1);
        f.now += 10;
    }
    EXPECT_EQ(f.doc.PendingTransmits(), 1);
    float value = -1;
    EXPECT_EQ(f.Send(33129, 7, reinterpret_cast<LPARAM>(&value)), 1);
    EXPECT_EQ(value, static_cast<float>(f.data.patch()[6]));
    EXPECT_EQ(f.Send(33129, 8, reinterpret_cast<LPARAM>(&value)), 0);

    f.basics->ClearRecords();
    // The error line appears although the test has not yet set m_showAutomationInMonitor.
    f.Send(33027, 9, FloatBits(1.0f));
    EXPECT_EQ(f.basics->MonitorLines(),
              std::vector<std::string>{"Read VST Automation Error: VSTID 9 - no control found"});
    f.doc.m_showAutomationInMonitor = true;
    std::strcpy(a.m_name, "Cutoff");
    f.basics->ClearRecords();
    f.Send(33062, 7, FloatBits(0.25f));
    EXPECT_EQ(f.basics->MonitorLines(),
              std::vector<std::string>{"Read VST Automation: Cutoff value=0.250"});
}

TEST(EditDocHandlers, TransferAndStudioStateReachMacros)
{
    MessageFixture f;
    for (int answer : {0, 2, 3}) {
        f.basics->m_statusAnswer = answer;
        EXPECT_EQ(f.Send(33131), answer);
    }
    f.basics->m_statusAnswer = 0;
    // A studio without instruments has no set to choose.
    EXPECT_EQ(f.Send(33085), -1);
}

namespace {

// A library that builds the patches of one generator kind itself.
class GeneratingLibrary : public VTCustomInterface {
public:
    explicit GeneratingLibrary(int kind) : m_kind(kind) {}
    // Accepts just its own kind, so for other kinds BankRandomize must not be called and calls
    // stays as it is.
    int BankRandomizeSupport(int mode) override { return mode == m_kind; }
    int BankRandomize(int mode, unsigned long options) override
    {
        calls.push_back({mode, options});
        return 42;
    }
    std::vector<std::pair<int, unsigned long>> calls;

private:
    int m_kind;
};

}  // namespace

TEST(EditDocHandlers, AGeneratorGoesToTheLibraryThatTakesItsKind)
{
    MessageFixture f;
    GeneratingLibrary blendOnly(2);
    auto* custom = new CustomControl(*f.doc.Callback(), &blendOnly);
    f.doc.m_controls.Add(custom);
    // Entry 5 chooses the generator: non-null means Blend, null means Mix. The 1 is not a real
    // address.
    void* list[] = {nullptr, nullptr, nullptr, nullptr, nullptr, reinterpret_cast<void*>(1)};
    EXPECT_EQ(f.Send(33224, 0, reinterpret_cast<LPARAM>(list)), 42);  // Blend asks with 2
    ASSERT_EQ(blendOnly.calls.size(), 1u);
    EXPECT_EQ(blendOnly.calls[0].first, 2);
    EXPECT_EQ(blendOnly.calls[0].second, reinterpret_cast<uintptr_t>(list));
    EXPECT_FALSE(f.doc.m_mixing);

    list[5] = nullptr;  // Mix asks with 0: the built-in rule, here over no patches
    EXPECT_EQ(f.Send(33224, 0, reinterpret_cast<LPARAM>(list)), 0);
    // Still the one call made for Blend, because the library declined kind 0.
    EXPECT_EQ(blendOnly.calls.size(), 1u);
}
