// PanelHD1's device input in the program editor of a set: which messages are taken at all, both
// program dumps, names, zone identifiers, parameter changes found by their address (also after
// the control they ended at is gone), the navigation restored after a confirmation, the program
// name sent and the bank reference.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/panels/ExiHost.h"

namespace {

class Hd1Input : public tvtest::InputHost<tvtest::Hd1Host> {
protected:
    std::vector<unsigned char> Dump(size_t length, unsigned char version, unsigned char fill)
    {
        std::vector<unsigned char> m = DeviceMessage({0x75, 0x00, version}, length);
        std::fill(m.begin() + 9, m.end() - 1, fill);
        return m;
    }
    // A zone identifier: oscillator, zone and 19 packed bytes.
    std::vector<unsigned char> Zone(int oscillator, int zone, std::vector<unsigned char> packed,
                                    std::vector<unsigned char> fixed = {12, 0, 12})
    {
        std::vector<unsigned char> payload = {0x44, static_cast<unsigned char>(oscillator)};
        payload.insert(payload.end(), fixed.begin(), fixed.end());
        payload.push_back(static_cast<unsigned char>(zone));
        payload.push_back(2);
        payload.insert(payload.end(), packed.begin(), packed.end());
        return DeviceMessage(payload, 33);
    }

};

TEST_F(Hd1Input, OnlyTheDevicesMessagesAtTheirLengthsAreTaken)
{
    auto name = [&](size_t length, int channel = kChannel) {
        std::vector<unsigned char> m = DeviceMessage({0x75, 0x13, 0x00}, length, channel);
        m[10] = 'N';
        return m;
    };
    struct Case {
        const char* what;
        std::vector<unsigned char> message;
        int port;
        bool taken;
    };
    std::vector<unsigned char> unended = name(38);
    unended.back() = 0x00;
    std::vector<unsigned char> otherMaker = name(38);
    otherMaker[1] = 0x41;
    const Case cases[] = {
        {"name", name(38), kPort, true},
        {"any channel", name(38, 9), kPort, true},
        {"another port", name(38), kPort + 1, false},
        {"one byte short", name(37), kPort, false},
        {"one byte long", name(39), kPort, false},
        {"without F7", unended, kPort, false},
        {"another maker", otherMaker, kPort, false},
    };
    for (const Case& c : cases) {
        patch[0] = 0;
        Feed(c.message, c.port);
        EXPECT_EQ(patch[0], c.taken ? 'N' : 0) << c.what;
    }
    // Suppressed input takes the acknowledge alone, which ends the suppression.
    panel->Fn(111, 0, 0, 0, 0);
    patch[0] = 0;
    Feed(name(38));
    Feed(DeviceMessage({0x24, 0x00}, 10));
    Feed(name(38));
    EXPECT_EQ(patch[0], 0);
    Feed(DeviceMessage({0x24, 0x00}));
    Feed(name(38));
    EXPECT_EQ(patch[0], 'N');
    // Another device mode in a set: nothing.
    patch[0] = 0;
    SetValue(*mode, 4);
    Feed(name(38));
    EXPECT_EQ(patch[0], 0);
}

TEST_F(Hd1Input, DumpsReplaceThePatchAtTheirExactLength)
{
    struct Case {
        size_t length;
        unsigned char version;
        bool taken, exi;
    };
    // Either version byte: the length tells the program's engine.
    const Case cases[] = {
        {4239, 0x06, true, false}, {4239, 0x03, true, false}, {5672, 0x03, true, true}, {5672, 0x06, true, true},
        {4238, 0x06, false, false}, {4240, 0x06, false, false}, {5671, 0x03, false, false}, {5673, 0x03, false, false},
        {4239, 0x05, false, false},
    };
    navigation->answers[5] = 3 | 7 << 16;
    for (const Case& c : cases) {
        trace.clear();
        std::fill(patch.begin(), patch.end(), 0);
        // Fills whose low three bits are 3: an EXi program.
        Feed(Dump(c.length, c.version, 0x0B));
        EXPECT_EQ(patch[20], c.taken ? 0x0B : 0) << c.length << " " << int(c.version);
        EXPECT_EQ(Lines("release 0").size(), c.taken ? 1u : 0u) << c.length;
        if (!c.taken)
            continue;
        EXPECT_EQ(patch[c.length - 1], 0xF7) << c.length;
        if (c.exi) {
            // Straight to the EXi template, the bar left where it is.
            EXPECT_EQ(Lines("doc 33173"), (std::vector<std::string>{"doc 33173 Nautilus/Program.klt"}));
            EXPECT_TRUE(Lines("fn 1294").empty());
            EXPECT_STREQ(synth.m_dataType, "EXi");
        } else {
            EXPECT_EQ(Lines("fn 1294"), (std::vector<std::string>{"fn 1294 5", "fn 1294 0 (3,0,7,0)"}));
            EXPECT_EQ(Lines("doc 32874").size(), 1u);
            EXPECT_TRUE(Lines("doc 33173").empty());
        }
    }
    // Not taken while the set's variable 5 is up, outside a set, or for another editor's file.
    auto untouched = [&](const char* what) {
        std::fill(patch.begin(), patch.end(), 0);
        Feed(Dump(4239, 0x06, 0x08));
        EXPECT_EQ(patch[20], 0) << what;
    };
    variable5 = 1;
    untouched("variable 5");
    variable5 = 0;
    callback->inSet = false;
    untouched("outside a set");
    callback->inSet = true;
    synth.m_instrumentId = 9903;
    untouched("a bank's file");
    synth.m_instrumentId = 9902;
    // An EXi dump needs a file of exactly its size.
    own.m_bodyLen = 5673;
    std::fill(patch.begin(), patch.end(), 0);
    Feed(Dump(5672, 0x03, 0x0B));
    EXPECT_EQ(patch[20], 0);
}

TEST_F(Hd1Input, ZoneIdentifiersOnlyInTheirOwnLayout)
{
    AddLibrary(8);
    auto& bank1 = AddControl(324);
    bank1.Block().m_defaultY = 9 | 12 << 8;
    bank1.Block().m_defaultZ = 0;
    SetValue(bank1, 4);
    AddControl(3389);
    // 16 bytes 0x80 to 0x8F packed: a high-bit byte before each 7.
    const std::vector<unsigned char> packed = {0x7F, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x7F, 0x07,
                                               0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x03, 0x0E, 0x0F};
    struct Case {
        const char* what;
        std::vector<unsigned char> message;
        int address;  // -1: nothing written
    };
    std::vector<unsigned char> longer = Zone(9, 0, packed);
    longer.insert(longer.end() - 1, 0);
    const Case cases[] = {
        {"oscillator 1 zone 1", Zone(9, 0, packed), 2769},
        {"oscillator 1 zone 8", Zone(9, 7, packed), 2769 + 7 * 22},
        {"oscillator 2 zone 3", Zone(10, 2, packed), 3235 + 2 * 22},
        {"zone 9", Zone(9, 8, packed), -1},
        {"oscillator 11", Zone(11, 0, packed), -1},
        {"byte 8", Zone(9, 0, packed, {11, 0, 12}), -1},
        {"byte 9", Zone(9, 0, packed, {12, 1, 12}), -1},
        {"byte 10", Zone(9, 0, packed, {12, 0, 13}), -1},
        {"34 bytes", longer, -1},
    };
    for (const Case& c : cases) {
        std::fill(patch.begin(), patch.end(), 0);
        trace.clear();
        Feed(c.message);
        const auto written = std::find(patch.begin(), patch.end(), 0x80);
        if (c.address < 0) {
            EXPECT_EQ(written, patch.end()) << c.what;
            EXPECT_TRUE(Lines("fn 8").empty()) << c.what;
            continue;
        }
        ASSERT_NE(written, patch.end()) << c.what;
        EXPECT_EQ(written - patch.begin(), c.address) << c.what;
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(patch[static_cast<size_t>(c.address + i)], 0x80 + i) << c.what << " " << i;
        EXPECT_EQ(patch[static_cast<size_t>(c.address + 16)], 0) << c.what;
    }
    // Byte 12 must be 2.
    std::vector<unsigned char> part = Zone(9, 0, packed);
    part[12] = 3;
    std::fill(patch.begin(), patch.end(), 0);
    Feed(part);
    EXPECT_EQ(std::find(patch.begin(), patch.end(), 0x80), patch.end());
    // Zone 1 of oscillator 1 has its bank control: the sample list of zone 1 is filled again
    // with the bank's value and the control's address.
    trace.clear();
    Feed(Zone(9, 0, packed));
    EXPECT_EQ(Lines("fn 8"), (std::vector<std::string>{"fn 8 17 (326,4," + std::to_string(9 | 12 << 8) + ",0)"}));
    EXPECT_EQ(Lines("doc 33244").size(), 2u);
}

TEST_F(Hd1Input, ParameterChangesFindTheirControls)
{
    auto& onPage = Addressed(50001, 4, 1, 2, 3, 4, 40);
    auto& shown = Addressed(50002, 4, 1, 2, 3, 4, 5);
    auto& later = Addressed(50003, 4, 1, 2, 3, 4, 6);
    Addressed(50004, 4, 1, 2, 3, 4, 100);
    auto& oscillatorMode = AddControl(10);
    auto& unaddressed = AddControl(50005);
    auto& secondBlock = Addressed(50006, 29, 0, 0, 2, 0);
    // Every match on layers 32 to 65 moves; the first elsewhere ends the search; layers the device
    // does not edit (81 to 119) are never searched.
    Feed(Parameter(4, 1, 2, 3, 4, 7));
    EXPECT_EQ(Value(50001), 7);
    EXPECT_EQ(Value(50002), 7);
    EXPECT_EQ(Value(50003), 0);
    EXPECT_EQ(Value(50004), 0);
    EXPECT_EQ(Lines("fn 1294"), (std::vector<std::string>{"fn 1294 5", "fn 1294 0"}));
    EXPECT_TRUE(callback->transmits.empty()) << "a device edit is not sent back";
    // A run of edits of one parameter: each moves the same controls once.
    for (int value : {8, 9, 10}) {
        Feed(Parameter(4, 1, 2, 3, 4, value));
        EXPECT_EQ(Value(50001), value);
        EXPECT_EQ(Value(50002), value);
        EXPECT_EQ(Value(50003), 0);
    }
    // Five zero address bytes: the oscillator mode alone.
    Feed(Parameter(0, 0, 0, 0, 0, 2));
    EXPECT_EQ(Value(10), 2);
    EXPECT_EQ(Value(50005), 0);
    // Page 29, c 1, d below 3: the control of c 0 with the value 128 higher.
    Feed(Parameter(29, 0, 1, 2, 0, 5));
    EXPECT_EQ(Value(50006), 133);
    (void)onPage, (void)shown, (void)later, (void)oscillatorMode, (void)unaddressed, (void)secondBlock;

    // The control the last edit ended at is removed (the designer) and another added: the next
    // edit finds the others and never the removed one.
    const auto gone = std::find_if(controls.begin(), controls.end(), [](const auto& c) { return c->m_id == 50002; });
    ASSERT_NE(gone, controls.end());
    callback->controls.erase(50002);
    for (int i = 0; i < callback->array.GetSize(); ++i)
        if (callback->array.GetAt(i) == gone->get()) {
            callback->array.RemoveAt(i);
            break;
        }
    controls.erase(gone);
    // Another control takes its place in the count: the editor's controls are as many as before.
    AddControl(50009);
    Feed(Parameter(4, 1, 2, 3, 4, 11));
    EXPECT_EQ(Value(50001), 11);
    EXPECT_EQ(Value(50003), 11);
}

TEST_F(Hd1Input, EffectEditsOfSixEntries)
{
    AddLibrary(4499);
    struct Case {
        int d, e, control, value;
    };
    const Case cases[] = {{12, 0, 36180, 1}, {12, 5, 36175, 2}, {13, 2, 36360, 3}, {49, 5, 36280, 4},
                          {15, 1, 36326, 5}, {16, 5, 36327, 6}};
    for (const Case& c : cases) {
        Ensure(c.control);
        Feed(Parameter(15, 0, 0, c.d, c.e, c.value));
        EXPECT_EQ(Value(c.control), c.value) << c.d << " " << c.e;
    }
    EXPECT_EQ(Lines("fn 4499"), (std::vector<std::string>{"fn 4499 23 (0,1,0,0)", "fn 4499 23 (0,5,0,0)"}));
    // An index beyond 5 selects nothing, whatever d; d 14, 17 and 18 do nothing.
    trace.clear();
    for (int d : {12, 13, 15, 16, 49})
        Feed(Parameter(15, 0, 0, d, 6, 99));
    for (int d : {14, 17, 18})
        Feed(Parameter(15, 0, 0, d, 0, 99));
    for (const Case& c : cases)
        EXPECT_NE(Value(c.control), 99) << c.d;
    EXPECT_TRUE(Lines("fn 4499").empty());
    EXPECT_EQ(Lines("doc 33244").size(), 8u);
}

TEST_F(Hd1Input, TheConfirmationRestoresTheSavedPosition)
{
    navigation->answers[6] = 4 | 2 << 16;
    panel->Fn(34, 0, 0, 0, 0);
    EXPECT_EQ(Lines("fn 1294"), (std::vector<std::string>{"fn 1294 6 (0,2,0,0)"}));
    // Another parameter change is no confirmation; page 0x22's on the editor's channel is, once.
    trace.clear();
    Feed(Parameter(0x22, 0, 0, 3, 0, 0));
    EXPECT_TRUE(Lines("fn 1294 0").empty());
    Feed(Parameter(0x22, 0, 0, 2, 0, 0));
    EXPECT_EQ(Lines("fn 1294 0"), (std::vector<std::string>{"fn 1294 0 (4,0,2,0)"}));
    trace.clear();
    Feed(Parameter(0x22, 0, 0, 2, 0, 0));
    EXPECT_TRUE(Lines("fn 1294 0").empty());
}

TEST_F(Hd1Input, ProgramChangesNamesAndTheBankReference)
{
    // The bank select map decides which bank opens.
    const std::pair<std::pair<int, int>, int> selects[] = {{{0, 6}, 0}, {{0, 0}, 9903}, {{121, 0}, 9923}, {{120, 5}, 9933}};
    for (const auto& [select, opened] : selects) {
        trace.clear();
        ProgramChange(select.first, select.second, 3);
        EXPECT_EQ(Lines("set 33197"), opened ? std::vector<std::string>{"set 33197 " + std::to_string(opened) + " 0"}
                                             : std::vector<std::string>{})
            << select.first << "/" << select.second;
    }
    // The name goes out in the device's form: 24 characters of 7 bits.
    const std::string text = "Deep Strings Ensemble 24";
    for (int i = 0; i < 24; ++i)
        SetParameter(i, text[static_cast<size_t>(i)] | 0x80);
    panel->Fn(69, 0, 0, 0, 0);
    ASSERT_EQ(callback->sends.size(), 1u);
    const std::vector<unsigned char>& sent = callback->sends.front();
    ASSERT_EQ(sent.size(), 38u);
    EXPECT_EQ(std::vector<unsigned char>(sent.begin() + 6, sent.begin() + 9), (std::vector<unsigned char>{0x75, 0x13, 0x00}));
    EXPECT_EQ(sent.back(), 0xF7);
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(sent[static_cast<size_t>(10 + i / 7 * 8 + i % 7)], text[static_cast<size_t>(i)]) << i;
    for (size_t at : {9u, 17u, 25u, 33u})
        EXPECT_EQ(sent[at], 0) << at;
    // The same bytes coming back are the name.
    std::fill(patch.begin(), patch.begin() + 24, 0);
    Feed(sent);
    EXPECT_EQ(std::string(patch.begin(), patch.begin() + 24), text);

    auto reference = std::make_unique<tvtest::TextControl>(*callback, 1);
    reference->m_id = 597;
    callback->controls[597] = reference.get();
    DataFile source = {};
    Synth header = {};
    source.m_pShdr = &header;
    callback->editor.answers[33118] = reinterpret_cast<LRESULT>(&source);
    for (const auto& [id, text2] : {std::pair<int, std::string>{9903, "A 000"}, {9923, "GM 001"}}) {
        header.m_instrumentId = static_cast<WORD>(id);
        callback->editor.answers[33011] = 0;
        panel->OnEvent(2, reinterpret_cast<long*>(33572), nullptr, nullptr);
        EXPECT_EQ(reference->text, text2);
    }
    callback->controls.erase(597);
}

}  // namespace
