// The SysEx filter: its record, the matching table, the copies a match makes, the memory blit
// inside and outside a set, clicks and its look in the designer.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controls/ControlInfo.h"
#include "controls/VTCommon.h"
#include "controls/VTSysXFilterControl.h"
#include "templates/ParmEdit.h"
#include "tests/controls/helpers/ControlFixture.h"
#include "tests/controls/helpers/PanelPicture.h"
#include "tests/controls/helpers/RecordHelpers.h"

namespace {

using tvtest::Rgb;

// V-variables, patch unit writes, activate macros and the set document in a table.
class FilterCallback : public tvtest::RecordingCallback {
public:
    using RecordingCallback::RecordingCallback;
    // Looks the number up before indexing, since operator[] would insert an entry and the tests
    // compare the map's size and contents. A variable that was not set reads as 0.
    int GetVVar(int n) override { return vars.count(n) ? vars[n] : 0; }
    void SetVVar(int n, int value) override { vars[n] = value; }
    // Keeps the write in the map and does not pass it to the base class. The map is sorted by
    // offset, so its first entry is the lowest address written.
    void SetByteForCustom(int offset, int value) override { written[offset] = value; }
    // Takes m_defaultZ at the moment of the call, because the port is handed over in the block and
    // not as an argument.
    int MidiMacroABuf(VTCommon* block, int value) override
    {
        activates.push_back(value);
        ports.push_back(block->m_defaultZ);
        return 0;
    }
    bool inGroup() override { return inSet; }
    // Tied to the same flag as inGroup, so the two answers cannot disagree: outside a set there is
    // no document.
    VTDoc* GetGrpDoc() override { return inSet ? &set : nullptr; }
    bool GetWJMode() override { return wj; }

    struct SetDocument : VTDoc {
        SetDocument() : VTDoc(nullptr, nullptr, nullptr) {}
        // Notes the id of each request, then answers with the file only if both the message and
        // the id fit. The id is narrowed to a signed word first, so 0xFFFE is compared as -2.
        LRESULT SendMessage(int message, WPARAM wParam, LPARAM) override
        {
            asked.push_back(static_cast<int>(static_cast<short>(wParam)));
            return message == 33165 && static_cast<short>(wParam) == id
                       ? reinterpret_cast<LRESULT>(file)
                       : 0;
        }
        // Borrowed from the test, which keeps the file alive while messages are sent.
        DataFile* file = nullptr;
        short id = 0;
        std::vector<int> asked;
    } set;

    std::map<int, int> vars;
    std::map<int, int> written;
    std::vector<int> activates, ports;
    bool inSet = false;
    bool wj = false;
};

class SysXFilterControlTest : public tvtest::ControlFixture {
protected:
    SysXFilterControlTest() { filterCallback = std::make_unique<FilterCallback>(&file, &basics); }

    std::unique_ptr<VTSysXFilterControl> Make()
    {
        ControlInfo* info = FindControlInfo(reinterpret_cast<const unsigned char*>("SYSX"));
        return std::unique_ptr<VTSysXFilterControl>(
            static_cast<VTSysXFilterControl*>(info->m_factory(*filterCallback)));
    }
    // The filter of the table: F0 42, a byte into VBase+0, then End; Variable Base 100.
    std::unique_ptr<VTSysXFilterControl> Filter()
    {
        auto filter = Make();
        // A code is the wanted byte plus one, as 0 stands for any value: 241 is F0 (240) and 67 is
        // 42 hex (66). The codes from 243 store into variables and 253 ends the pattern.
        filter->m_bytes[0] = 241;
        filter->m_bytes[1] = 67;
        filter->m_bytes[2] = 243;
        filter->m_bytes[3] = 253;
        filter->m_variableBase = 100;
        return filter;
    }

    std::unique_ptr<FilterCallback> filterCallback;
};

TEST_F(SysXFilterControlTest, RecordsSurviveSaveAndLoadOverATableOfFields)
{
    auto fresh = Make();
    EXPECT_EQ(fresh->m_style, 1);
    EXPECT_STREQ(fresh->m_name, "XF");
    EXPECT_EQ(fresh->m_width, 40);
    EXPECT_EQ(fresh->m_height, 16);
    EXPECT_EQ(fresh->m_excludeFromWindowSize, 1);
    EXPECT_EQ(fresh->m_pCommon->m_max, 0);
    EXPECT_EQ(fresh->m_pCommon->m_pluginId, -1);
    for (int seed = 0; seed < 16; ++seed) {
        SCOPED_TRACE(seed);
        auto filter = Make();
        // The remainder keeps the codes between 0 and 253, the range the byte lists offer.
        for (int i = 0; i < 32; ++i)
            filter->m_bytes[i] = static_cast<BYTE>((seed * 37 + i * 11) % 254);
        filter->m_vvarSysExOffset = static_cast<WORD>(seed * 3);
        filter->m_vvarOffset = static_cast<WORD>(seed * 100);
        filter->m_vvarBytes = static_cast<WORD>(seed);
        filter->m_variableBase = static_cast<WORD>(2046 - seed);
        filter->m_directSysExOffset = 7u * static_cast<unsigned>(seed);
        // Starts above 0xFFFF, so an offset stored in 16 bits would come back wrong.
        filter->m_dstOffset = 0x10000u + static_cast<unsigned>(seed);
        // Runs from -8 to 7. The sign has a meaning of its own in the direct copy, so negative
        // counts must survive too.
        filter->m_directBytes = seed - 8;
        filter->m_msgSize = static_cast<unsigned>(seed % 3) * 10;
        filter->m_memBltEnableVar = static_cast<WORD>(seed);
        filter->m_memBltSrcOfsVar = static_cast<WORD>(seed + 1);
        filter->m_memBltDstIdVar = static_cast<WORD>(seed + 2);
        filter->m_memBltDstOfsVar = static_cast<WORD>(seed + 3);
        filter->m_memBltBytesVar = static_cast<WORD>(2047 - seed);
        const std::vector<unsigned char> bytes = tvtest::SavedRecord(*filter);
        EXPECT_EQ(bytes.size(), filter->SaveSize());
        auto loaded = Make();
        std::vector<unsigned char> copy = bytes;
        loaded->Load(copy.data(), static_cast<unsigned>(copy.size()));
        EXPECT_EQ(tvtest::SavedRecord(*loaded), bytes);
        EXPECT_EQ(loaded->m_directBytes, filter->m_directBytes);
        auto copied = Make();
        copied->Copy(*filter, true, false);
        // Arrays would be compared by address, so both are copied into vectors to compare their 32
        // codes.
        EXPECT_EQ(std::vector<BYTE>(copied->m_bytes, copied->m_bytes + 32),
                  std::vector<BYTE>(filter->m_bytes, filter->m_bytes + 32));
        EXPECT_EQ(copied->m_memBltBytesVar, filter->m_memBltBytesVar);
    }
}

TEST_F(SysXFilterControlTest, OlderShorterTailsLeaveTheLaterGroupsAtZero)
{
    auto filter = Filter();
    filter->m_directSysExOffset = 5;
    filter->m_directBytes = -1;
    filter->m_msgSize = 10;
    filter->m_memBltEnableVar = 3;
    filter->m_memBltBytesVar = 9;
    const std::vector<unsigned char> full = tvtest::SavedRecord(*filter);
    // A group counts only if it is complete. Dropping 1 byte leaves the blit's enable field in the
    // data, yet it loads as 0. Dropping 11 also breaks Msg Size, and dropping 15, one more than 10
    // + 4, breaks the direct copy.
    struct Case {
        size_t drop;  // bytes cut from the tail's end
        DWORD direct;
        DWORD msgSize;
        WORD enable;
    };
    // 66 bytes: 40 up to Variable Base, 12 direct copy, 4 Msg Size, 10 blit.
    for (const Case& c : {Case{0, 5, 10, 3}, Case{1, 5, 10, 0}, Case{10, 5, 10, 0},
                          Case{11, 5, 0, 0}, Case{14, 5, 0, 0}, Case{15, 0, 0, 0},
                          Case{26, 0, 0, 0}}) {
        std::vector<unsigned char> bytes(full.begin(), full.end() - static_cast<long>(c.drop));
        // The stored length must follow the cut, so that the record looks like a complete older
        // one and not like a damaged new one.
        tvtest::SetRecordLength(bytes);
        auto loaded = Make();
        loaded->Load(bytes.data(), static_cast<unsigned>(bytes.size()));
        SCOPED_TRACE(c.drop);
        EXPECT_EQ(loaded->m_variableBase, 100);
        EXPECT_EQ(loaded->m_directSysExOffset, c.direct);
        EXPECT_EQ(loaded->m_msgSize, c.msgSize);
        EXPECT_EQ(loaded->m_memBltEnableVar, c.enable);
    }
    std::vector<unsigned char> other = full;
    other[0] = 'M';
    auto untouched = Make();
    untouched->Load(other.data(), static_cast<unsigned>(other.size()));
    EXPECT_EQ(untouched->m_variableBase, 0);
    // Here the length is left alone, so the header promises more than the data holds. Load has to
    // get through each prefix without reading past it; no field is checked.
    for (size_t n = 0; n <= full.size(); ++n) {
        std::vector<unsigned char> part(full.begin(), full.begin() + static_cast<long>(n));
        Make()->Load(part.data(), static_cast<unsigned>(part.size()));
    }
}

TEST_F(SysXFilterControlTest, MessagesAreMatchedByTheCriteria)
{
    struct Case {
        const char* what;
        std::vector<unsigned char> message;
        bool taken;
        int v100;  // -1: not set
    };
    // A message that ends before the pattern does is still a match, but a variable whose byte did
    // not arrive stays unset. A stored byte has to be below 0x80, so 90 hex is refused, while the
    // FF bytes behind End are not tested.
    const Case cases[] = {
        {"the table's message", {0xF0, 0x42, 0x30, 0xF7}, true, 0x30},
        {"another maker", {0xF0, 0x41, 0x30, 0xF7}, false, -1},
        {"a status byte where VBase wants data", {0xF0, 0x42, 0x90, 0xF7}, false, -1},
        {"shorter than the pattern", {0xF0, 0x42}, true, -1},
        {"End ignores the rest", {0xF0, 0x42, 0x01, 0xFF, 0xFF}, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The callback is shared by the cases, so what an earlier match left behind must go first.
        filterCallback->vars.clear();
        filterCallback->activates.clear();
        auto filter = Filter();
        std::vector<unsigned char> message = c.message;
        filter->SysXFlow(message.data(), static_cast<unsigned>(message.size()), 3);
        EXPECT_EQ(filterCallback->activates.size(), c.taken ? 1u : 0u);
        EXPECT_EQ(filterCallback->vars.count(100) ? filterCallback->vars[100] : -1, c.v100);
        if (c.taken) {
            // The macro receives the length of the whole message, including the bytes after End.
            EXPECT_EQ(filterCallback->activates[0], static_cast<int>(message.size()));
            EXPECT_EQ(filterCallback->ports.back(), 3) << "the port reaches the macro as Z";
        }
    }

    // All "any": a byte of 0x80 or more fails, and what VBase stored before it stays.
    auto any = Make();
    any->m_bytes[1] = 243;
    any->m_variableBase = 7;
    filterCallback->vars.clear();
    filterCallback->activates.clear();
    unsigned char status[] = {0x10, 0x22, 0x05, 0x80, 0x00};
    any->SysXFlow(status, sizeof status, 0);
    EXPECT_TRUE(filterCallback->activates.empty());
    // Matching and storing happen in one pass: 22 hex goes into V7 at the second byte, and the
    // failure at the fourth does not undo it. The macro waits for the complete match.
    EXPECT_EQ(filterCallback->vars[7], 0x22);

    // Msg Size 10 refuses 11 bytes before testing anything; a disabled filter ignores all.
    auto sized = Make();
    sized->m_msgSize = 10;
    sized->m_bytes[0] = 243;
    std::vector<unsigned char> eleven(11, 0x01), ten(10, 0x01);
    filterCallback->vars.clear();
    sized->SysXFlow(eleven.data(), 11, 0);
    EXPECT_TRUE(filterCallback->vars.empty());
    sized->SysXFlow(ten.data(), 10, 0);
    // One entry in the pattern stores, into V0 because the Variable Base is 0, so a single
    // variable shows that the ten bytes were accepted.
    EXPECT_EQ(filterCallback->vars.size(), 1u);
    // Lifts the size limit, so that only the disabled flag can be the reason for ignoring the
    // message.
    sized->m_msgSize = 0;
    sized->m_disabled = 1;
    filterCallback->vars.clear();
    sized->SysXFlow(ten.data(), 10, 0);
    EXPECT_TRUE(filterCallback->vars.empty());
}

TEST_F(SysXFilterControlTest, AMatchCopiesBytesIntoVariablesAndThePatch)
{
    // Byte i holds i + 1, so a copied value tells where it came from. All values lie below 0x80,
    // which lets a fresh filter accept the message.
    std::vector<unsigned char> message(20);
    for (size_t i = 0; i < message.size(); ++i)
        message[i] = static_cast<unsigned char>(i + 1);
    struct Case {
        int directBytes;
        unsigned sysexOffset;
        size_t written;
    };
    // A negative count means the message size plus that count, and the result is capped by what
    // follows the offset. So -1 gives 19, -5 gives 15 but from offset 18 only 2 remain, and -25
    // falls below zero and copies nothing. 30 from offset 15 is capped at 5, and offset 25 lies
    // past the end.
    for (const Case& c : {Case{-1, 0, 19}, Case{5, 0, 5}, Case{30, 15, 5}, Case{-5, 18, 2}, Case{-25, 0, 0},
                          Case{0, 0, 0}, Case{4, 25, 0}}) {
        SCOPED_TRACE(c.directBytes);
        filterCallback->written.clear();
        callback->document.sent.clear();
        auto filter = Make();
        filter->m_directBytes = c.directBytes;
        filter->m_directSysExOffset = c.sysexOffset;
        filter->m_dstOffset = 40;
        filter->SysXFlow(message.data(), 20, 0);
        EXPECT_EQ(filterCallback->written.size(), c.written);
        if (c.written) {
            // Checks both ends of the copy: the first byte goes to the destination offset and
            // comes from the source offset.
            EXPECT_EQ(filterCallback->written.begin()->first, 40);
            EXPECT_EQ(filterCallback->written.begin()->second, message[c.sysexOffset]);
        }
    }
    auto filter = Make();
    // From index 17 the message has three bytes left: 18, 19 and 20. Of the five requested, two
    // fit into V8190 and V8191; starting at V10 all three do. Comparing the whole map also shows
    // that nothing else was set.
    filter->m_vvarSysExOffset = 17;
    filter->m_vvarOffset = 8190;
    filter->m_vvarBytes = 5;
    filterCallback->vars.clear();
    filter->SysXFlow(message.data(), 20, 0);
    EXPECT_EQ(filterCallback->vars, (std::map<int, int>{{8190, 18}, {8191, 19}}))
        << "the copy stops at the last V-variable";
    filter->m_vvarOffset = 10;
    filterCallback->vars.clear();
    filter->SysXFlow(message.data(), 20, 0);
    EXPECT_EQ(filterCallback->vars, (std::map<int, int>{{10, 18}, {11, 19}, {12, 20}}))
        << "and at the message's end";
}

TEST_F(SysXFilterControlTest, TheMemoryBlitWritesIntoAnotherFileOfTheSetOnly)
{
    unsigned char other[8] = {};
    DataFile target = {};
    // The target shares the fixture's synth header, and its body is the local array, so the blit
    // can be checked byte by byte.
    target.m_pShdr = &synth;
    target.m_pBody = other;
    target.m_bodyLen = sizeof other;
    filterCallback->set.file = &target;
    filterCallback->set.id = -2;
    auto filter = Make();
    // These fields hold the numbers of variables, not the settings themselves. The filter reads
    // the variables when a message matches, so the same filter can act differently on the next
    // message.
    filter->m_memBltEnableVar = 1;
    filter->m_memBltSrcOfsVar = 2;
    filter->m_memBltDstIdVar = 3;
    filter->m_memBltDstOfsVar = 4;
    filter->m_memBltBytesVar = 5;
    // V1 switches the blit on, V2 is the source offset, V3 the id of the file, V4 the destination
    // offset and V5 the number of bytes.
    filterCallback->vars = {{1, 1}, {2, 1}, {3, 0xFFFE}, {4, 5}, {5, 10}};
    unsigned char message[] = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15};
    filter->SysXFlow(message, sizeof message, 0);
    // The enable variable is already on, so it is the missing set alone that keeps the filter from
    // asking for a file.
    EXPECT_TRUE(filterCallback->set.asked.empty());
    EXPECT_TRUE(callback->transmits.empty() && filterCallback->transmits.empty())
        << "outside a set the transmit does not run";

    filterCallback->inSet = true;
    filter->SysXFlow(message, sizeof message, 0);
    EXPECT_EQ(filterCallback->set.asked, std::vector<int>{-2}) << "the id as a signed word";
    // Ten bytes are requested from offset 1 to offset 5. The message has five left and the body
    // has room for three, so 11, 12 and 13 hex are written.
    EXPECT_EQ(std::vector<unsigned char>(other, other + 8),
              (std::vector<unsigned char>{0, 0, 0, 0, 0, 0x11, 0x12, 0x13}))
        << "only inside the message and the data";
    EXPECT_EQ(filterCallback->transmits.size(), 1u);

    filterCallback->vars[1] = 0;
    filter->SysXFlow(message, sizeof message, 0);
    // The count includes the transmit above, so staying at 1 means that no second one ran,
    // although the set is still there.
    EXPECT_EQ(filterCallback->transmits.size(), 1u) << "the enable variable is off";
}

TEST_F(SysXFilterControlTest, ItShowsOnlyWhileTemplatesAreAuthoredAndClicksSelectIt)
{
    auto filter = Make();
    filter->m_width = 90;
    filter->m_height = 20;
    std::strcpy(filter->m_name, "Front Panel");
    tvtest::PanelPicture shown(90, 20, Rgb(0, 0, 0));
    filter->PaintControl(shown.dc, shown.dc, 90, 20);
    // The picture starts black, so a full count of black pixels proves that nothing was drawn.
    EXPECT_EQ(shown.Count(Rgb(0, 0, 0), 0, 0, 90, 20), 90 * 20) << "nothing outside the designer";
    filterCallback->wj = true;
    filter->PaintControl(shown.dc, shown.dc, 90, 20);
    // A point near the lower right corner, clear of the name, shows the fill colour.
    EXPECT_EQ(shown.At(88, 18), Rgb(0, 0, 0x7F));
    EXPECT_GT(shown.Near(Rgb(255, 255, 255), 0, 0, 90, 20), 10) << "the name";
    shown.Save("sysx-filter.png");

    CPoint at(3, 3);
    filter->LButtonDown(0, at);
    EXPECT_EQ(filterCallback->current, filter.get());
    // Clears the earlier selection, otherwise the next check could not tell a refused click from a
    // repeated one.
    filterCallback->current = nullptr;
    filter->LButtonDown(0x01, at);
    EXPECT_EQ(filterCallback->current, nullptr);

    CPtrArray rows;
    filter->BuildParmEditList(rows, true);
    int bytesRows = 0;
    for (int i = 0; i < rows.GetSize(); ++i) {
        auto* row = static_cast<ParmEdit*>(rows[i]);
        // rfind from position 0 tests for the prefix, and the comparison adds 0 or 1 to the count.
        bytesRows += std::string(row->m_label).rfind("Byte ", 0) == 0;
        if (std::string(row->m_label) == "Byte 31") {
            auto* list = static_cast<UByteListEdit*>(row);
            // The position in this list is the code kept in m_bytes, so the order must not change:
            // 0 accepts any value, 241 is F0, 242 is F7, 243 to 252 are VBase+0 to VBase+9, and
            // 253 is End.
            EXPECT_EQ(list->m_names.GetSize(), 254);
            EXPECT_STREQ(list->m_names[0], "-- any value --");
            EXPECT_STREQ(list->m_names[241], "F0 (240)");
            EXPECT_STREQ(list->m_names[242], "F7 (247)");
            EXPECT_STREQ(list->m_names[252], "VBase+9");
            EXPECT_STREQ(list->m_names[253], "End");
        }
        // The array holds plain pointers and does not free them, so the caller deletes each row
        // once it has been looked at.
        delete row;
    }
    EXPECT_EQ(bytesRows, 32);
}

}  // namespace
