// PanelEXi's device input in the program editor of a set: the gate, program changes through the
// bank-select map, both program dumps, names, parameter changes found by their address, the
// acknowledge that ends the suppression, the timer's engine reload and the bank reference text.
#include <gtest/gtest.h>

#include "tests/support/panels/ExiHost.h"

namespace {

using ExiInput = tvtest::InputHost<tvtest::ExiHost>;

TEST_F(ExiInput, ProgramChangesOpenTheBankOfTheirBankSelect)
{
    struct Case {
        int msb, lsb;
        int bank;  // 0: nothing opens
    };
    const Case cases[] = {
        {0, 0, 9903},   {0, 5, 9908},     {0, 6, 0},     {0, 7, 0},       {0, 8, 9909}, {0, 21, 9922},
        {0, 22, 10435}, {0, 41, 10454},   {0, 42, 0},    {121, 0, 9923},  {121, 9, 9932},
        {121, 10, 0},   {120, 0, 9933},   {120, 99, 9933}, {119, 0, 0},   {1, 0, 0},
    };
    for (const Case& c : cases) {
        trace.clear();
        ProgramChange(c.msb, c.lsb, 17);
        const std::vector<std::string> opened = Lines("set 33197");
        if (c.bank == 0) {
            EXPECT_TRUE(opened.empty()) << c.msb << "/" << c.lsb;
            continue;
        }
        EXPECT_EQ(opened, (std::vector<std::string>{"set 33197 " + std::to_string(c.bank) + " 0"}))
            << c.msb << "/" << c.lsb;
        // Not synchronised with the device: the bank opens program 17 and sends it.
        EXPECT_EQ(Lines("bank"), (std::vector<std::string>{"bank 33025 17 1"})) << c.msb << "/" << c.lsb;
    }
}

TEST_F(ExiInput, TheGateKeepsOutWhatIsNotTheEditors)
{
    // Another channel, another port, a system message, another mode, outside a set, suppressed.
    ProgramChange(0, 0, 1, kChannel + 1);
    Short(0xC0 | kChannel, 1, 0, kPort + 1);
    Short(0xF2, 1);
    SetValue(*mode, 4);
    ProgramChange(0, 0, 1);
    SetValue(*mode, 2);
    callback->inSet = false;
    ProgramChange(0, 0, 1);
    callback->inSet = true;
    panel->Fn(111, 0, 0, 0, 0);
    ProgramChange(0, 0, 1);
    EXPECT_TRUE(Lines("set 33197").empty());
    // SysEx too, until the device's acknowledge.
    SetParameter(0, 'A');
    Feed(DeviceMessage({0x75, 0x13, 0x00}, 38));
    EXPECT_EQ(patch[0], 'A');
    Feed(DeviceMessage({0x24, 0x00}));
    Feed(DeviceMessage({0x75, 0x13, 0x00}, 38));
    EXPECT_EQ(patch[0], 0);
    ProgramChange(0, 0, 1);
    EXPECT_EQ(Lines("set 33197").size(), 1u);
    // The same program of the same bank opens nothing again.
    DataFile source = {};
    Synth header = {};
    header.m_instrumentId = 9903;
    source.m_pShdr = &header;
    callback->editor.answers[33118] = reinterpret_cast<LRESULT>(&source);
    callback->vars[48] = 1;
    ProgramChange(0, 0, 1);
    EXPECT_EQ(Lines("set 33197").size(), 1u);
}

TEST_F(ExiInput, DumpsAndNamesByTheirExactLength)
{
    auto dump = [&](size_t length, unsigned char version, unsigned char fill) {
        std::vector<unsigned char> m = DeviceMessage({0x75, 0x00, version}, length);
        std::fill(m.begin() + 9, m.end() - 1, fill);
        return m;
    };
    struct Case {
        size_t length;
        unsigned char version;
        bool taken, switches;
    };
    const Case cases[] = {
        {5672, 0x06, true, false}, {5672, 0x03, true, false}, {4239, 0x06, true, true}, {4239, 0x03, true, true},
        {5671, 0x06, false, false}, {5673, 0x06, false, false}, {4238, 0x06, false, false}, {4240, 0x06, false, false},
        {5672, 0x05, false, false},
    };
    // Fills whose low three bits are 0: the dumped program is an HD-1 one.
    unsigned char fill = 8;
    for (const Case& c : cases) {
        trace.clear();
        std::fill(patch.begin(), patch.end(), 0);
        Feed(dump(c.length, c.version, fill));
        if (c.taken) {
            EXPECT_EQ(patch[c.length - 2], fill) << c.length;
            EXPECT_EQ(patch[c.length - 1], 0xF7) << c.length;
            if (c.length < patch.size())
                EXPECT_EQ(patch[c.length], 0) << "nothing past the dump: " << c.length;
        } else {
            EXPECT_EQ(patch[10], 0) << c.length << " " << int(c.version);
        }
        EXPECT_EQ(Lines("doc 33173").size(), c.switches ? 1u : 0u) << c.length;
        EXPECT_EQ(Lines("release 0").size(), c.taken ? 1u : 0u) << c.length;
        EXPECT_EQ(Lines("doc 32874").size(), c.taken && !c.switches ? 1u : 0u) << c.length;
        fill = static_cast<unsigned char>(fill + 8);
    }
    // An EXi dump waits while the set's macro flag 5 is up.
    variable5 = 1;
    std::fill(patch.begin(), patch.end(), 0);
    Feed(dump(5672, 0x06, 9));
    EXPECT_EQ(patch[100], 0);

    // A name: 24 characters of 7 bits; the high-bit bytes are not read.
    std::vector<unsigned char> name = DeviceMessage({0x75, 0x13, 0x00}, 38);
    const std::string text = "Solar Wind Pad 2025 !!!~";
    for (int i = 0; i < 24; ++i)
        name[static_cast<size_t>(10 + i / 7 * 8 + i % 7)] = static_cast<unsigned char>(text[static_cast<size_t>(i)]);
    name[9] = 0x7F;
    name[21] = 0xC1;
    Feed(name);
    EXPECT_EQ(std::string(patch.begin(), patch.begin() + 24), std::string(text).replace(10, 1, "A"));
    // Wrong length, port or channel: dropped.
    std::fill(patch.begin(), patch.begin() + 24, 0);
    name.insert(name.end() - 1, 0);
    Feed(name);
    name.erase(name.end() - 2);
    Feed(name, kPort + 1);
    name[2] = 0x30 | (kChannel + 1);
    Feed(name);
    EXPECT_EQ(patch[0], 0);
}

TEST_F(ExiInput, ParameterChangesMoveTheControlsOfTheirAddress)
{
    auto& first = Addressed(50001, 29, 0, 0, 2, 0, 40);
    auto& second = Addressed(50002, 29, 0, 0, 2, 0, 41);
    auto& onPage = Addressed(50003, 29, 0, 0, 2, 0, 5);
    auto& after = Addressed(50004, 29, 0, 0, 2, 0, 6);
    auto& unaddressed = AddControl(50005);
    auto& mapped = Addressed(50006, 4, 1, 2, 3, 4);
    CDWordArray map;
    for (DWORD v : {10u, 20u, 30u})
        map.Add(v);
    mapped.Block().SetMap(map);
    auto& high = Addressed(50007, 4, 1, 2, 3, 5, 81);
    // Page 29 with c = 1 and d below 3 is the control of c = 0, its value 128 higher. Every match
    // on layers 32 to 63 moves; the first on another layer ends the search.
    Feed(Parameter(29, 0, 1, 2, 0, -3));
    EXPECT_EQ(Value(50001), 125);
    EXPECT_EQ(Value(50002), 125);
    EXPECT_EQ(Value(50003), 125);
    EXPECT_EQ(Value(50004), 0);
    EXPECT_EQ(Value(50005), 0);
    EXPECT_EQ(Lines("block"), (std::vector<std::string>{"block 50001", "block 50002", "block 50003"}));
    EXPECT_TRUE(callback->transmits.empty()) << "a device edit is not sent back";
    // The bar's position is kept and given back.
    EXPECT_EQ(Lines("fn 1294"), (std::vector<std::string>{"fn 1294 5", "fn 1294 0"}));
    // A mapped control shows the entry of the value; a control above layer 80 is never found.
    Feed(Parameter(4, 1, 2, 3, 4, 2));
    EXPECT_EQ(Value(50006), 30);
    trace.clear();
    Feed(Parameter(4, 1, 2, 3, 5, 2));
    EXPECT_EQ(Value(50007), 0);
    EXPECT_TRUE(Lines("fn 1294 0").empty());
    // A negative value is 21 bits of two's complement.
    Feed(Parameter(29, 0, 0, 2, 0, -100));
    EXPECT_EQ(Value(50001), -100);
    (void)first, (void)second, (void)onPage, (void)after, (void)unaddressed, (void)high;

    // Page 15's controller edits: the set of each address, the document told first.
    trace.clear();
    AddControl(36178);
    AddControl(36360);
    AddControl(36326);
    AddLibrary(4499);
    Feed(Parameter(15, 0, 0, 12, 2, 77));
    Feed(Parameter(15, 0, 0, 13, 2, 66));
    Feed(Parameter(15, 0, 0, 15, 9, 55));
    Feed(Parameter(15, 0, 0, 12, 6, 44));
    EXPECT_EQ(Value(36178), 77);
    EXPECT_EQ(Value(36360), 66);
    EXPECT_EQ(Value(36326), 55);
    EXPECT_EQ(Lines("doc 33244").size(), 4u);
    EXPECT_EQ(Lines("doc 33244").front(), "doc 33244 Activate from: EXi(1)");
    EXPECT_EQ(Lines("fn 4499"), (std::vector<std::string>{"fn 4499 23 (0,9,0,0)"}));
}

TEST_F(ExiInput, TheTimerReloadsTheEnginesOnceAfterASecond)
{
    AddLibrary(4499);
    SetValue(40570, 1);
    panel->OnTimer(5000);
    panel->Fn(80, 0, 0, 0, 0);
    callback->macroAnswer = 4;
    trace.clear();
    panel->OnTimer(6000);
    EXPECT_TRUE(Lines("macro").empty());
    panel->OnTimer(6001);
    EXPECT_EQ(Lines("macro 1"), (std::vector<std::string>{"macro 11 (265,0,35,0)", "macro 10 (265,4,35,0)"}));
    EXPECT_EQ(Lines("delay"), (std::vector<std::string>{"delay 100"}));
    EXPECT_EQ(Lines("doc 33107"), (std::vector<std::string>{"doc 33107 45.1"}));
    EXPECT_EQ(Lines("fn 4499"), (std::vector<std::string>{"fn 4499 38"}));
    trace.clear();
    panel->OnTimer(9000);
    EXPECT_TRUE(Lines("macro 1").empty());
    // The second engine with its own parameter and part.
    panel->Fn(81, 0, 0, 0, 0);
    panel->OnTimer(10001);
    EXPECT_EQ(Lines("macro 1"), (std::vector<std::string>{"macro 11 (1053,0,35,256)", "macro 10 (1053,4,35,256)"}));
}

TEST_F(ExiInput, BankReferenceNamesWhereTheProgramComesFrom)
{
    auto reference = std::make_unique<tvtest::TextControl>(*callback, 1);
    reference->m_id = 40771;
    callback->controls[40771] = reference.get();
    DataFile source = {};
    Synth header = {};
    source.m_pShdr = &header;
    callback->editor.answers[33118] = reinterpret_cast<LRESULT>(&source);
    const std::tuple<int, int, std::string> cases[] = {
        {0, 5, "Buffer"},      {9902, 5, "Buffer"},   {9903, 0, "A 000"},   {9922, 127, "T 127"},
        {10435, 7, "a 007"},   {10454, 9, "t 009"},   {9923, 0, "GM 001"},  {9924, 11, "g(1) 012"},
        {9932, 127, "g(9) 128"}, {9933, 0, "g(d) 001"}, {9884, 0, ""},
    };
    for (const auto& [id, number, text] : cases) {
        header.m_instrumentId = static_cast<WORD>(id);
        callback->editor.answers[33011] = number;
        // The host hands the command in the pointer's value.
        EXPECT_EQ(panel->OnEvent(2, reinterpret_cast<long*>(33572), nullptr, nullptr), 0);
        EXPECT_EQ(reference->text, text) << id << " " << number;
    }
    // Another command leaves the text (the last case's, empty): it would now read "A 000".
    header.m_instrumentId = 9903;
    callback->editor.answers[33011] = 0;
    panel->OnEvent(2, reinterpret_cast<long*>(33573), nullptr, nullptr);
    EXPECT_EQ(reference->text, "");
    callback->controls.erase(40771);
}

}  // namespace
