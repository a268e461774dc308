// Record codes of the editor document beyond the plain ones: placing a data file (code 35) by
// each of its cases, the file always taken over; number maps, the control matrix and the
// parameter operations.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "MessageFixture.h"
#include "core/VTBasics.h"

using tvtest::MakeFile;
using tvtest::MessageFixture;
using tvtest::MidiControl;

namespace {

constexpr int kEditDocRecordCodesRecord = 0x8000;

// The arguments are pointer-sized slots, so intptr_t lets one helper carry plain numbers, control
// ids and addresses alike. Arguments left out are null.
Message EditDocRecordCodesRecord(BYTE code, intptr_t a1 = 0, intptr_t a2 = 0, intptr_t a3 = 0)
{
    Message record = {};
    record.m_code = code;
    record.m_args[0] = reinterpret_cast<void*>(a1);
    record.m_args[1] = reinterpret_cast<void*>(a2);
    record.m_args[2] = reinterpret_cast<void*>(a3);
    return record;
}

// Takes the record by reference because the document also answers through it: code 35 clears the
// first argument and code 47 fills in the second and third.
LRESULT EditDocRecordCodesSendRecord(MessageFixture& f, Message& record)
{
    return f.Send(kEditDocRecordCodesRecord, 0, reinterpret_cast<LPARAM>(&record));
}

}  // namespace

TEST(EditDocPlace, EachCaseTakesTheFileOver)
{
    // The edited patch: type 0x1234, maker 0, 8 + 128 bytes, 128 logical bytes.
    struct Case {
        const char* name;
        WORD type;
        BYTE maker;
        DWORD header, patch, logical;
        bool convertSucceeds;
        LRESULT result;
        BYTE firstByte;  // of the edited patch afterwards
        size_t converts;
        std::vector<std::string> monitor;
    };
    // A file of the same total length (8 + 128 = 136) goes in whatever its type, and one of the
    // same type goes in whatever its length. With a 16-byte header the total is 144, but the 128
    // logical bytes match, so this needs no conversion either. Only when type, length and logical
    // size all differ is a conversion tried, and then the first byte is the converter's 0x55 and
    // not the file's 7. Another maker is refused before any conversion, even with matching type
    // and sizes.
    const std::vector<Case> cases = {
        {"same length", 0x9999, 0, 8, 128, 128, false, 1, 7, 0, {}},
        {"same type, another length", 0x1234, 0, 8, 64, 64, false, 1, 7, 0, {}},
        {"another size, conversion fails", 0x9999, 0, 8, 64, 64, false, 0, 0, 1,
         {"Can't move selected SysEx into this window!"}},
        {"another size, conversion succeeds", 0x9999, 0, 8, 64, 64, true, 1, 0x55, 1, {}},
        {"same logical size, another length", 0x9999, 0, 16, 128, 128, false, 1, 7, 0, {}},
        {"another maker", 0x1234, 3, 8, 128, 128, false, 0, 0, 0,
         {"Error! Data from different companies!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageFixture f;
        f.basics->convertSucceeds = c.convertSucceeds;
        DataFile* file = MakeFile(c.type, c.maker, c.header, c.patch, c.logical, 7);
        Message place = EditDocRecordCodesRecord(35, reinterpret_cast<intptr_t>(file));
        EXPECT_EQ(EditDocRecordCodesSendRecord(f, place), c.result);
        // The cleared argument tells the sender that the file is no longer its own, in the refused
        // cases too.
        EXPECT_EQ(place.m_args[0], nullptr);
        // The whole list is compared, so the file must be freed exactly once, whether it was
        // placed or refused.
        EXPECT_EQ(f.basics->freed, std::vector<DataFile*>{file});
        const Synth* info = f.doc.Info();
        EXPECT_EQ(f.doc.GetDataFile()->m_pBody[info->m_headerSize], c.firstByte);
        EXPECT_EQ(f.basics->converts.size(), c.converts);
        EXPECT_EQ(f.basics->MonitorLines(), c.monitor);
        // A placed patch is transmitted once; a refused one sends nothing.
        EXPECT_EQ(f.basics->sent.size(), c.result == 1 ? 1u : 0u);
    }
}

TEST(EditDocPlace, AnErrorFlagIsReportedAndAnArrayHandsOverItsFirstFile)
{
    MessageFixture f;
    DataFile* file = MakeFile(0x9999, 0, 8, 128, 128, 3);
    DataFile* files[] = {file, nullptr};
    Message array = EditDocRecordCodesRecord(155, reinterpret_cast<intptr_t>(files));
    EXPECT_EQ(EditDocRecordCodesSendRecord(f, array), 1);
    // The array's own entry is cleared, so whoever owns the array cannot free the file a second
    // time.
    EXPECT_EQ(files[0], nullptr);
    EXPECT_EQ(f.data.patch()[0], 3);

    DataFile* failed = MakeFile(0x9999, 0, 8, 128, 128, 4);
    // The second argument is the error flag. It adds a line to the monitor, but the file is still
    // taken over, as the count of two freed files at the end shows.
    Message withError = EditDocRecordCodesRecord(35, reinterpret_cast<intptr_t>(failed), 1);
    EditDocRecordCodesSendRecord(f, withError);
    EXPECT_EQ(f.basics->MonitorLines(), std::vector<std::string>{"Error returning edited patch!"});

    DataFile* none[] = {nullptr};
    Message empty = EditDocRecordCodesRecord(155, reinterpret_cast<intptr_t>(none));
    // An empty array gives 0 and frees nothing.
    EXPECT_EQ(EditDocRecordCodesSendRecord(f, empty), 0);
    EXPECT_EQ(f.basics->freed.size(), 2u);
}

TEST(EditDocRecordCodes, NumberMapsAndParameterOperations)
{
    MessageFixture f;
    MidiControl& a = f.AddControl(20);
    MidiControl& b = f.AddControl(21);
    // Reads the map straight from the control's block and not through records, so a wrong answer
    // and a wrong map can be told apart. No map gives an empty list.
    auto map = [](MidiControl& control) {
        CDWordArray values;
        control.Block().GetMap(values);
        std::vector<int> out;
        for (int i = 0; i < values.GetSize(); ++i)
            out.push_back(static_cast<int>(values[i]));
        return out;
    };
    // The arguments mean different things by code: 88 takes control, operation and value; 112
    // takes control, index and value; 113 takes the control id in the third place. The last field
    // is the whole map of control 20 after the step.
    struct Step {
        const char* name;
        BYTE code;
        intptr_t a1, a2, a3;
        LRESULT result;
        std::vector<int> mapOfA;
    };
    // The rows build on one another and must stay in order. Operation 10 resizes, 11 removes by
    // value and 12 reads by index. Removing 7 closes the gap, so {0, 7, 0} becomes {0, 0}.
    // Counting gives -1 for a control without a map and -2 for no such control.
    const std::vector<Step> steps = {
        {"no map yet", 113, 0, 0, 20, -1, {}},
        {"missing control", 113, 0, 0, 99, -2, {}},
        {"resize to three", 88, 20, 10, 3, 0, {0, 0, 0}},
        {"entry 1 set", 112, 20, 1, 7, 0, {0, 7, 0}},
        {"entry past the end left", 112, 20, 3, 9, 0, {0, 7, 0}},
        {"count", 113, 0, 0, 20, 3, {0, 7, 0}},
        {"read entry 1", 88, 20, 12, 1, 7, {0, 7, 0}},
        {"read past the end", 88, 20, 12, 3, -1, {0, 7, 0}},
        {"remove the 7", 88, 20, 11, 7, 0, {0, 0}},
        {"operation 4 does nothing", 88, 20, 4, 1, 0, {0, 0}},
        {"negative size does nothing", 88, 20, 10, -1, 0, {0, 0}},
        {"size 0 frees", 88, 20, 10, 0, 0, {}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        Message record = EditDocRecordCodesRecord(s.code, s.a1, s.a2, s.a3);
        EXPECT_EQ(EditDocRecordCodesSendRecord(f, record), s.result);
        EXPECT_EQ(map(a), s.mapOfA);
    }
    // Operation 0 sets the minimum and operation 1 the maximum. The values -5 and 300 lie outside
    // a byte, so they show that neither limit is cut to one.
    Message low = EditDocRecordCodesRecord(88, 20, 0, -5), high = EditDocRecordCodesRecord(88, 20, 1, 300);
    EditDocRecordCodesSendRecord(f, low);
    EditDocRecordCodesSendRecord(f, high);
    EXPECT_EQ(a.Block().m_min, -5);
    EXPECT_EQ(a.Block().m_max, 300);
    std::strcpy(a.m_name, "Cutoff");
    // The name goes from the control in the first argument, 20, to the one in the third, 21.
    Message name = EditDocRecordCodesRecord(88, 20, 5, 21);
    EditDocRecordCodesSendRecord(f, name);
    EXPECT_STREQ(b.m_name, "Cutoff");
    // A message box needs a window; outside a set the set operations give 0.
    Message box = EditDocRecordCodesRecord(88, 0, 15, 1), set = EditDocRecordCodesRecord(88, 20, 18, 1);
    EXPECT_EQ(EditDocRecordCodesSendRecord(f, box), -1);
    EXPECT_EQ(EditDocRecordCodesSendRecord(f, set), 0);
}

TEST(EditDocRecordCodes, ControlMatrix)
{
    MessageFixture f;
    // Two rows of (units, tens): the last column is split off first. The matrix adds 100.
    std::vector<MidiControl*> cells;
    for (int id = 30; id < 34; ++id)
        cells.push_back(&f.AddControl(id));
    auto& matrix = f.doc.m_matrix;
    matrix.rows = 2;
    matrix.columns = 2;
    matrix.base = 100;
    matrix.firstSetting = 6;
    matrix.secondSetting = 8;
    matrix.multipliers = {1, 10};
    // The cells are listed row by row, so cells 0 and 1 are the units and tens of row 0, and cells
    // 2 and 3 those of row 1.
    matrix.controls = {cells[0], cells[1], cells[2], cells[3]};

    DWORD offset = 30;
    for (MidiControl* cell : cells) {
        cell->Block().m_storeOffset = offset;
        // Each cell stores to and retrieves from the same byte, and the offset moves on only after
        // both are set. The cells take bytes 30 to 33, so writing one never changes another.
        cell->Block().m_retrieveOffset = offset++;
    }
    // Row 1 gets 147. Taking off the base of 100 leaves 47; the tens column takes 4 and the
    // remaining 7 goes to the units. Row 0 must stay untouched.
    Message split = EditDocRecordCodesRecord(54, 1, 0, 100 + 47);
    EditDocRecordCodesSendRecord(f, split);
    EXPECT_EQ(cells[2]->GetData(), 7);
    EXPECT_EQ(cells[3]->GetData(), 4);
    EXPECT_EQ(cells[0]->GetData(), 0);

    // The caller supplies the room, one 16-bit sum for each row; the result is the number of rows.
    // Row 0 gives 100 + 0 and row 1 gives 100 + 7 * 1 + 4 * 10 = 147.
    int16_t sums[2] = {};
    Message sum = EditDocRecordCodesRecord(47, reinterpret_cast<intptr_t>(sums));
    EXPECT_EQ(EditDocRecordCodesSendRecord(f, sum), 2);
    EXPECT_EQ(sums[0], 100);
    EXPECT_EQ(sums[1], 147);
    // The settings come back crosswise: the first in the third argument and the second in the
    // second.
    EXPECT_EQ(reinterpret_cast<intptr_t>(sum.m_args[2]), 6);
    EXPECT_EQ(reinterpret_cast<intptr_t>(sum.m_args[1]), 8);

    Message outOfRange = EditDocRecordCodesRecord(54, 2, 0, 5);
    EditDocRecordCodesSendRecord(f, outOfRange);  // no such row: nothing
    EXPECT_EQ(cells[3]->GetData(), 4);
}

TEST(EditDocRecordCodes, OutsideASetAndForAnotherInstrument)
{
    MessageFixture f;
    f.AddControl(20);
    char buffer[256] = "untouched";
    // The first argument names an instrument type. With a type other than the document's 0x1234
    // the answer is 0 and the caller's buffer is left alone.
    Message other = EditDocRecordCodesRecord(31, 0x4321, reinterpret_cast<intptr_t>(buffer), 20);
    EXPECT_EQ(EditDocRecordCodesSendRecord(f, other), 0);
    EXPECT_STREQ(buffer, "untouched");
    Message own = EditDocRecordCodesRecord(31, 0x1234, reinterpret_cast<intptr_t>(buffer), 20);
    EXPECT_EQ(EditDocRecordCodesSendRecord(f, own), 1);
    EXPECT_STRNE(buffer, "untouched");

    // Without a set and without an instrument INI the error value is -1.
    Message value = EditDocRecordCodesRecord(102);
    EXPECT_EQ(EditDocRecordCodesSendRecord(f, value), -1);
    Message ownType = EditDocRecordCodesRecord(108, 0, 0, 0x1234);
    EXPECT_EQ(EditDocRecordCodesSendRecord(f, ownType), 1);
    // The record for the document's own type has sent the patch once; none of the earlier records
    // sent anything.
    EXPECT_EQ(f.basics->sent.size(), 1u);
    Message inSetOnly = EditDocRecordCodesRecord(111);
    EXPECT_EQ(EditDocRecordCodesSendRecord(f, inSetOnly), 0);
}

TEST(EditDocPlace, InASetAFileThatDoesNotConvertIsOfferedToTheSet)
{
    for (const LRESULT taken : {0, 1}) {
        SCOPED_TRACE(taken);
        MessageFixture f;
        tvtest::FakeDocument set;
        set.SetDocType(17012);
        // The set answers 0 to everything but the offer, message 33128, whose answer decides who
        // owns the file afterwards.
        set.handler = [&](UINT message, WPARAM, LPARAM) -> LRESULT {
            return message == 33128 ? taken : 0;
        };
        f.doc.SetParentDoc(&set);
        DataFile* file = MakeFile(0x9999, 0, 8, 64, 64, 9);
        Message place = EditDocRecordCodesRecord(35, reinterpret_cast<intptr_t>(file));
        EXPECT_EQ(EditDocRecordCodesSendRecord(f, place), taken);
        // The set hears exactly two messages, and the offer is the second.
        ASSERT_EQ(set.calls.size(), 2u);
        EXPECT_EQ(set.calls[0].message, 32975u);
        EXPECT_EQ(set.calls[1].message, 33128u);
        // Handing the file to the set makes the document dirty; a declined offer leaves it as it
        // was.
        EXPECT_EQ(f.doc.GetDirty() != 0, taken != 0);
        // A file the set took is the set's to free.
        EXPECT_EQ(f.basics->freed.size(), taken ? 0u : 1u);
        // The test stands in for the set here and frees the file it accepted; otherwise it would
        // leak.
        if (taken)
            FreeDataFile(file);
        // The set is declared after the fixture and so is destroyed before it. Detaching it keeps
        // the document from holding a pointer to a set that is gone.
        f.doc.SetParentDoc(nullptr);
    }
}

TEST(EditDocRecordCodes, AMovedControlGoesBackInPlaceByItsLeftEdge)
{
    MessageFixture f;
    std::vector<MidiControl*> controls;
    for (int id = 1; id <= 4; ++id) {
        MidiControl& control = f.AddControl(id);
        // Adding does not sort: the ids stay in the order added, which here is also from the
        // largest left edge to the smallest.
        control.m_left = static_cast<short>(400 - id * 100);  // 300, 200, 100, 0
        controls.push_back(&control);
    }
    auto ids = [&f] {
        std::vector<int> out;
        for (int i = 0; i < f.doc.m_controls.GetSize(); ++i)
            out.push_back(f.doc.m_controls.GetAt(i)->m_id);
        return out;
    };
    ASSERT_EQ(ids(), (std::vector<int>{1, 2, 3, 4}));
    controls[3]->m_left = 250;
    controls[0]->m_oldId = 4;  // a control that had the id moves too
    controls[0]->m_left = 50;
    // Both controls are put back by descending left edge among the ones that stayed: 4 at 250 goes
    // before 2 at 200, and 1 at 50 goes after 3 at 100.
    Message move = EditDocRecordCodesRecord(39, 4);
    EditDocRecordCodesSendRecord(f, move);
    EXPECT_EQ(ids(), (std::vector<int>{4, 2, 3, 1}));

    // Equal edges: the moved control goes first among them.
    controls[2]->m_left = 200;
    Message again = EditDocRecordCodesRecord(39, 3);
    EditDocRecordCodesSendRecord(f, again);
    EXPECT_EQ(ids(), (std::vector<int>{4, 3, 2, 1}));

    // From another thread the window's timer redraws them.
    f.doc.SetWnd(&f.window);
    // The count is taken beforehand because only the rise matters. join() below makes sure the
    // other thread has finished before the count is read again.
    const int queued = f.doc.AutomationCount();
    std::thread([&] {
        Message record = EditDocRecordCodesRecord(39, 4);
        EditDocRecordCodesSendRecord(f, record);
    }).join();
    EXPECT_EQ(f.doc.AutomationCount(), queued + 2);
    // An id that no control has leaves the order alone.
    Message none = EditDocRecordCodesRecord(39, 77);
    EditDocRecordCodesSendRecord(f, none);
    EXPECT_EQ(ids(), (std::vector<int>{4, 3, 2, 1}));
}
