// The macro interpreter's host over the services object: macro runs through the services
// object's run operations reach its send, receive and delay slots; the host's records of
// fields, patterns, values and documents are the services object's own.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ScriptedBasics.h"
#include "core/DataFile.h"
#include "midi/VTMacroHost.h"
#include "hostshim/CString.h"
#include "hostshim/MsgBox.h"
#include "macro/ByteCode.h"
#include "macro/EntryPoints.h"
#include "midi/DataFileTransfer.h"
#include "tests/macro/helpers/MacroTestSupport.h"
#include "midi/Transport.h"

namespace {

using macrotest::Hex;
using tvtest::Bytes;
using tvtest::ScriptedBasics;
using tvtest::ScriptedReply;

constexpr BYTE kMacroHostIn = 5;
constexpr BYTE kMacroHostOut = 6;

// Audition channel 3 matters below: it turns the status byte C0 of a macro into C3. Different
// ports for input and output let the traffic log show which one a slot was given.
Synth PortsSynth()
{
    Synth s{};
    std::strcpy(s.m_make, "Maker");
    std::strcpy(s.m_model, "Model");
    s.m_portIn = kMacroHostIn;
    s.m_portOut = kMacroHostOut;
    s.m_auditionChannel = 3;
    return s;
}

// S collects the three bytes and TR leaves them pending; they go out when R 4 runs. The log
// therefore shows Q on the output port, then R on the input port with a length of 4, and the run
// returns the 4 bytes received. The reply has to be queued before the run.
TEST(VTMacroHost, ReceiveSendsThePendingRequestOnceThePortListens)
{
    ScriptedBasics basics;
    basics.replies.push_back(Hex("F0 01 02 F7"));
    Synth synth = PortsSynth();
    // S 3 [F0 43 F7], TR 0, R 4, end
    Bytes code = Hex("08 00000003 F0 43 F7 | 10 00000000 | 01 00000004 | FF");
    Bytes data(4);
    EXPECT_EQ(basics.MidiMacro(&synth, code.data(), data.data(), 4, 0, 0, 0), 4);
    EXPECT_EQ(basics.Pattern(), "QR");
    const std::vector<tvtest::Traffic> log = basics.TrafficLog();
    EXPECT_EQ(log[0].bytes, Hex("F0 43 F7"));
    EXPECT_EQ(log[0].port, kMacroHostOut);
    EXPECT_EQ(log[1].port, kMacroHostIn);
    EXPECT_EQ(log[1].value, 4u);
    EXPECT_EQ(data, Hex("F0 01 02 F7"));
    EXPECT_EQ(basics.m_receiveTimeout, 0u);  // reset after the receive
}

// T sends without waiting for a receive, logged as S rather than Q, and the synth's channel
// replaces the one in C0. The delay operand 00003039 is 12345; the slot gets it divided by 100
// with the fraction cut, hence 123.
TEST(VTMacroHost, TransmitAndDelayReachTheSlots)
{
    ScriptedBasics basics;
    Synth synth = PortsSynth();
    // S 2 [C0 05], T 0, D 12345, end
    Bytes code = Hex("08 00000002 C0 05 | 00 00000000 | 06 00003039 | FF");
    Bytes data(1);
    basics.MidiMacro(&synth, code.data(), data.data(), 1, 0, 0, 0);
    EXPECT_EQ(basics.Pattern(), "SD");
    EXPECT_EQ(basics.Out(), std::vector<Bytes>{Hex("C3 05")});
    EXPECT_EQ(basics.TrafficLog()[0].port, kMacroHostOut);
    EXPECT_EQ(basics.Delays(), std::vector<unsigned>{123});
}

TEST(VTMacroHost, ComputationRunsOnItsOwnRecord)
{
    VTBasics basics;
    int registers[4] = {1, 2, 3, 4};
    Bytes code = Hex("14 01 FF");  // RET X
    // Register numbers count from zero, so operand 01 picks the second entry and the run returns
    // 2.
    EXPECT_EQ(basics.MidiMacroB(code.data(), registers, nullptr, 0), 2);
}

TEST(VTMacroHost, FileMacroIsNeverReadPastItsPart)
{
    ScriptedBasics basics;
    Synth synth = PortsSynth();
    // T without the rest of its operand: the part ends inside the instruction, which ends the
    // run as the end byte would (nothing consumed, nothing sent).
    Bytes code = Hex("00 00 00");
    basics.m_macroCode = code.data();
    // Start and length tell the interpreter where the part ends. T takes an opcode and four
    // operand bytes, but only 3 bytes exist, so without this bound reading the operand would run
    // past the vector.
    basics.m_macroCodeLength = static_cast<DWORD>(code.size());
    Bytes data(2);
    EXPECT_EQ(basics.MidiMacro(&synth, code.data(), data.data(), 2, 0, 0, 0), 0);
    EXPECT_TRUE(basics.TrafficLog().empty());
}

// The extent includes the end byte. In the second case 1 opcode, 4 count and 2 inline bytes plus
// the final FF make 8; stepping over whole instructions keeps the inline FFs from ending the walk.
// An invalid opcode is counted, but not what follows it: 5 + 1 = 6.
TEST(VTMacroHost, CodeExtentRunsToTheEndByte)
{
    struct Case {
        const char* name;
        Bytes code;
        size_t extent;
    } cases[] = {
        {"only the end byte", Hex("FF"), 1},
        {"end bytes inside inline data do not count", Hex("08 00000002 FF FF | FF"), 8},
        {"an invalid opcode ends it", Hex("00 00000000 | 3C 01 02"), 6},
        {"a null program", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // data() of an empty vector need not be null, so the null program is passed explicitly.
        EXPECT_EQ(MacroCodeExtent(c.code.empty() ? nullptr : c.code.data()), c.extent);
    }
}

TEST(VTMacroHost, CaptureTurnsDelaysIntoEvents)
{
    VTBasics basics;
    Event head;
    // While capture is on, each delay is linked behind the caller's head event with its number
    // unchanged: 500 stays 500. The test frees the new events itself, the second one first because
    // its address is read out of the first.
    basics.SetFirstEvent(true, &head);
    basics.CreateDelayEvent(1, 500);
    basics.CreateDelayEvent(1, 7);
    ASSERT_NE(head.m_next, nullptr);
    ASSERT_NE(head.m_next->m_next, nullptr);
    EXPECT_EQ(head.m_next->m_kind, kEventDelay);
    EXPECT_EQ(head.m_next->m_payload, 500u);
    EXPECT_EQ(head.m_next->m_next->m_payload, 7u);
    FreeEvent(head.m_next->m_next);
    FreeEvent(head.m_next);
    // head is a local, so capture is switched off before it goes out of scope.
    basics.SetFirstEvent(false, nullptr);
}

// The count is checked before any traffic: 8 bytes do not fit the 4-byte buffer and -1 is no
// count, so both give -13. A null record and a request without a reply both give -1; the log tells
// them apart, empty after the first and QR after the second.
TEST(VTMacroHost, RolandTransferStaysInsideTheCallersBuffer)
{
    ScriptedBasics basics;
    Synth synth = PortsSynth();
    synth.m_manufacturerId = 0x41;
    VTMacroHost host(basics, &synth);
    Bytes data(4);
    EXPECT_EQ(host.MacroRoland(&synth, data.data(), 4, 0, 8, 0, 1), -13);
    EXPECT_EQ(host.MacroRoland(&synth, data.data(), 4, 0, -1, 0, 1), -13);
    EXPECT_EQ(host.MacroRoland(nullptr, data.data(), 4, 0, 2, 0, 1), -1);
    EXPECT_TRUE(basics.TrafficLog().empty());
    EXPECT_EQ(host.MacroRoland(&synth, data.data(), 4, 0, 4, 0, 1), -1);  // asked, no answer
    EXPECT_EQ(basics.Pattern(), "QR");
}

// A pattern of 150 bytes is cut to kPatternSize instead of being refused. Of three Decline
// patterns only two are counted. A null pattern of length 0 clears its own kind: the Decline count
// or the Accept header.
TEST(VTMacroHost, PatternsAreCutAndCounted)
{
    VTBasics basics;
    VTMacroHost host(basics, nullptr);
    const Bytes longPattern(150, 0x11);
    host.SetSysExPattern(SysExPattern::Accept, longPattern.data(), 150, 0);
    EXPECT_EQ(basics.Patterns().m_headerLength, VTBasics::kPatternSize);
    host.SetSysExPattern(SysExPattern::End, Hex("F0 7E").data(), 2, 0);
    EXPECT_EQ(basics.Patterns().m_endLength, 2);
    EXPECT_EQ(basics.Patterns().m_endPattern[1], 0x7E);
    for (int i = 0; i < 3; ++i)
        host.SetSysExPattern(SysExPattern::Decline, Hex("F0 41").data(), 2, 0);
    EXPECT_EQ(basics.Patterns().m_ignoreCount, 2);
    host.SetSysExPattern(SysExPattern::Decline, nullptr, 0, 0);
    host.SetSysExPattern(SysExPattern::Accept, nullptr, 0, 0);
    EXPECT_EQ(basics.Patterns().m_ignoreCount, 0);
    EXPECT_EQ(basics.Patterns().m_headerLength, 0);
}

TEST(VTMacroHost, ValuesAreTheServicesObjectsFields)
{
    VTBasics basics;
    VTMacroHost host(basics, nullptr);
    const MacroValue writable[] = {
        MacroValue::ReceiveTimeout, MacroValue::NoData,       MacroValue::ReceiveState,
        MacroValue::SkipChecksum,   MacroValue::AutoDetecting, MacroValue::RetryOnTimeout,
        MacroValue::MidiDelay,      MacroValue::VerifyReceiving, MacroValue::StopBankLoop,
        MacroValue::QueueWasOn,     MacroValue::TransfersOnCallingThread};
    for (MacroValue value : writable) {
        SCOPED_TRACE(static_cast<int>(value));
        host.SetValue(value, 1);
        EXPECT_EQ(host.GetValue(value), 1);
        host.SetValue(value, 0);
        EXPECT_EQ(host.GetValue(value), 0);
    }
    host.SetValue(MacroValue::ReceiveTimeout, 450);
    EXPECT_EQ(basics.m_receiveTimeout, 450u);
    host.SetValue(MacroValue::RetryOnTimeout, 1);
    EXPECT_EQ(basics.m_retryRequest, 1);
    basics.m_patchTotal = 12;
    basics.m_currentPatch = 5;
    // RecvTotal can only be read through the host: the write of 99 is dropped and the 12 set above
    // stays.
    host.SetValue(MacroValue::RecvTotal, 99);  // the transfer's own progress
    EXPECT_EQ(host.GetValue(MacroValue::RecvTotal), 12);
    EXPECT_EQ(host.GetValue(MacroValue::RecvCurrent), 5);
    // Index 255 is the last valid one. A write to 256 is dropped, and reading 256 or -1 gives 0.
    host.SetBasicsVar(255, 7);
    host.SetBasicsVar(256, 8);
    EXPECT_EQ(host.GetBasicsVar(255), 7);
    EXPECT_EQ(host.GetBasicsVar(256), 0);
    EXPECT_EQ(host.GetBasicsVar(-1), 0);
}

TEST(VTMacroHost, SynthFieldsReadAndWriteTheRecord)
{
    VTBasics basics;
    VTMacroHost host(basics, nullptr);
    Synth synth{};
    struct Case {
        SynthField field;
        int value;
    } cases[] = {
        {SynthField::SysExChannel, 0x10}, {SynthField::ChannelPos, 7},
        {SynthField::ChannelFormat, -3},  {SynthField::MidiChannel, 9},
        {SynthField::StorageFormat, 4},   {SynthField::DeviceId, 0x1234},
        {SynthField::ReceiveFlags, 5},    {SynthField::CompanyId, 0x43},
        {SynthField::PatchSize, 300},     {SynthField::DataLength, 70000},
        {SynthField::PortIn, 200},        {SynthField::PortOut, 201},
        {SynthField::InstrumentId, 5826}, {SynthField::ChildId, 17},
    };
    // Some values test width or sign: 70000 does not fit 16 bits, and -3 must come back negative.
    // A null record reads as 0 for each field.
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.field));
        host.SetSynthField(&synth, c.field, c.value);
        EXPECT_EQ(host.GetSynthField(&synth, c.field), c.value);
        EXPECT_EQ(host.GetSynthField(nullptr, c.field), 0);
    }
    // DeviceId is one value to the host's callers but two bytes in the record: 0x1234 is split
    // into low 0x34 and high 0x12.
    EXPECT_EQ(synth.m_deviceId, 0x34);
    EXPECT_EQ(synth.m_deviceIdHigh, 0x12);
    std::memcpy(synth.m_model, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", 26);  // no terminator
    // With no closing zero to find, the text has to end with the field itself.
    EXPECT_EQ(host.GetSynthText(&synth, SynthText::Model), "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
}

// The table holds only addresses, so the length comes from the code itself: 1 opcode, 4 operand
// bytes and the end byte make 6. No table, an empty entry and an index such as 256 or -1 each give
// a null code.
TEST(VTMacroHost, EditorMacroTableEntries)
{
    VTBasics basics;
    VTMacroHost host(basics, nullptr);
    EXPECT_EQ(host.EditMacro(0).m_code, nullptr);
    Bytes macro = Hex("06 00000001 FF");
    unsigned char* table[kEditMacroCount] = {};
    table[3] = macro.data();
    basics.SetEditMacros(table);
    EXPECT_EQ(host.EditMacro(3).m_code, macro.data());
    EXPECT_EQ(host.EditMacro(3).m_length, macro.size());
    EXPECT_EQ(host.EditMacro(4).m_code, nullptr);
    EXPECT_EQ(host.EditMacro(256).m_code, nullptr);
    EXPECT_EQ(host.EditMacro(-1).m_code, nullptr);
    basics.SetEditMacros(nullptr);
}

// Documents as the document code would answer: each message is recorded, the answer is 41.
std::vector<UINT> g_documentMessages;
// Ignores the document it is given, which lets the test pass the address of a plain int as one.
LRESULT DocumentSend(VTDoc*, UINT message, WPARAM, LPARAM)
{
    g_documentMessages.push_back(message);
    return 41;
}
int DocumentInstrument(VTDoc*) { return 5826; }

TEST(VTMacroHost, DocumentsAreReachedThroughTheirOwnCode)
{
    VTBasics basics;
    VTMacroHost host(basics, nullptr);
    int document = 0;
    EXPECT_FALSE(host.HasTarget(MacroTarget::Document));
    EXPECT_EQ(host.DocumentInstrumentId(), -1);
    basics.SetDoc(reinterpret_cast<VTDoc*>(&document));
    EXPECT_TRUE(host.HasTarget(MacroTarget::Document));
    EXPECT_EQ(host.SendTo(MacroTarget::Document, 33035, 0, 0), 0);  // nobody installed
    MacroDocuments documents;
    documents.send = &DocumentSend;
    documents.instrumentId = &DocumentInstrument;
    SetMacroDocuments(documents);
    g_documentMessages.clear();
    EXPECT_EQ(host.SendTo(MacroTarget::Document, 33035, 0, 0), 41);
    EXPECT_EQ(host.SendToObject(reinterpret_cast<LRESULT>(&document), true, 33093, 0, 0), 41);
    EXPECT_EQ(g_documentMessages, (std::vector<UINT>{33035, 33093}));
    EXPECT_EQ(host.DocumentInstrumentId(), 5826);
    EXPECT_EQ(host.DocumentType(reinterpret_cast<LRESULT>(&document)), 0);
    EXPECT_FALSE(host.HasTarget(MacroTarget::EditWindow));
    EXPECT_EQ(host.SendTo(MacroTarget::EditWindow, 33100, 0, 0), 0);
    // The installed functions outlive this host, so an empty set replaces them before later tests
    // run.
    SetMacroDocuments(MacroDocuments{});
    basics.SetDoc(nullptr);
}

// A status window that keeps the texts posted to it.
class TextStatus : public TransferStatusWindows {
public:
    VTIOWin* Create(VTBasics&, CWnd*, DataFile*, DWORD) override { return nullptr; }
    void SetDataFile(VTIOWin*, DataFile*) override {}
    // Message 32967 carries a heap-allocated CString in lParam, and ownership passes with the
    // message, so it is deleted here once its text is copied. Other messages are dropped but still
    // reported as taken.
    bool Post(VTIOWin*, UINT message, WPARAM, LPARAM lParam, HsPostRelease) override
    {
        if (message == 32967) {
            auto* text = reinterpret_cast<CString*>(lParam);
            texts.emplace_back(static_cast<const char*>(*text));
            delete text;
        }
        return true;
    }
    std::vector<std::string> texts;
};

// Only the second of the three texts arrives: the first finds m_midiInStatus null, the third finds
// m_pollingMode set. The window is the address of an int, which works because TextStatus never
// looks at the pointer.
TEST(VTMacroHost, MessagesGoToTheStatusWindowOfATransferOnAWorker)
{
    TextStatus status;
    SetTransferStatusWindows(&status);
    VTBasics basics;
    int window = 0;
    DisplayMessage(basics, "no window");
    basics.m_midiInStatus = reinterpret_cast<VTIOWin*>(&window);
    DisplayMessage(basics, "shown");
    basics.m_pollingMode = true;
    DisplayMessage(basics, "on the calling thread");
    basics.m_midiInStatus = nullptr;
    // status is a local, so it is uninstalled before it goes out of scope.
    SetTransferStatusWindows(nullptr);
    EXPECT_EQ(status.texts, std::vector<std::string>{"shown"});
}

}  // namespace

// A web link a macro opens: refused addresses open nothing and say nothing to the user (the
// template is at fault, not the musician); an address no browser takes is told in a box.
TEST(VTMacroHost, AWebLinkNoBrowserTakesIsToldInABox)
{
    struct Seen {
        std::vector<std::string> texts;
    } seen;
    // The lambda captures nothing, so it can serve as a plain function pointer; it reaches its
    // list through the context argument.
    HsSetAlertHook(
        [](const HsAlert& alert, void* context) {
            static_cast<Seen*>(context)->texts.push_back(std::string(alert.caption) + "|" + alert.text);
            return 0;
        },
        &seen);
    VTBasics basics;
    VTMacroHost host(basics, nullptr);
    host.OpenUrl("file:///etc/passwd");
    EXPECT_TRUE(seen.texts.empty());
    host.OpenUrl("https://www.orvane.example/");  // the test command's HOME sets no browser
    // Removed before the ASSERT, which can leave the test early and would otherwise leave the hook
    // pointing at the local seen.
    HsSetAlertHook(nullptr, nullptr);
    ASSERT_EQ(seen.texts.size(), 1u);
    EXPECT_NE(seen.texts[0].find("No web browser could open the address:"), std::string::npos);
    EXPECT_NE(seen.texts[0].find("https://www.orvane.example/"), std::string::npos);
}
