// PanelGlobal keeping the set in step with the device: bank hashes against a fixture hashed
// apart from the program and against the device emulator's banks, hash lists, the start-up
// sequence on a settable clock, and the patch-name cycle.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "hostshim/FreeFunctions.h"
#include "midi/NautilusDevice.h"
#include "panels/frame/NautilusSysEx.h"
#include "tests/support/panels/NautilusHost.h"

namespace {

using tvtest::Bytes;

// These tests hold an in-memory set against an emulated device and check what the panel concludes
// about the two. For hashes, DeviceBank gives both sides the same dumps, a test may then alter one
// side, and the panel's verdict on the hash it is fed is read through Reports. The start-up tests
// call OnTimer with chosen times and look at which macros and library calls follow. The name tests
// start the cycle with Fn(29) and keep it going with device replies, either by hand or through
// Converse.
class GlobalSync : public tvtest::NautilusGlobalHost {
protected:
    // The in-step reports (33101) as driver and state.
    std::vector<std::pair<int, int>> Reports() const
    {
        // Reports pile up in set.sent, so a test that feeds another hash clears it first.
        std::vector<std::pair<int, int>> reports;
        for (const auto& [w, l] : callback->set.Sent(33101))
            reports.emplace_back(static_cast<int>(w), static_cast<int>(l));
        return reports;
    }
    Bytes HashMessage(int type, int bank, const Bytes& hash)
    {
        Bytes m = DeviceMessage({0x38, static_cast<unsigned char>(type), static_cast<unsigned char>(bank)});
        // DeviceMessage has already closed the message with F7; the hash must go before that byte,
        // so it is taken off here and put back at the end.
        m.pop_back();
        // Packing turns seven bytes into eight, with a leading byte for the top bits: 20 bytes are
        // two full groups, 16 bytes, and a rest of six that takes seven, 23 in all.
        unsigned char packed[23];
        nautilus::Pack(hash.data(), 20, packed);
        m.insert(m.end(), packed, packed + 23);
        m.push_back(0xF7);
        return m;
    }
    // A bank whose slots hold the device's dumps whole: packed data from byte 12.
    tvtest::MemoryBank& DeviceBank(int id, int kind, int bank, int count, size_t slot, size_t raw,
                                   int first = 0)
    {
        auto& b = callback->set.Add(id, count, static_cast<int>(slot)).DeviceLayout(raw);
        // Both settings matter for a match: the slots are marked one by one through Define, and a
        // bank-wide mark left standing would put the bank out of step.
        b.synth.m_keepsDefinedBits = 1;
        b.xtra.m_notDefined = 0;
        for (int i = 0; i < count; ++i) {
            Bytes dump = device.Dump(kind, bank, first + i, slot, static_cast<uint8_t>(0x20 + i));
            // Makes banks with different ids differ in content, so that a hash taken over the
            // wrong bank shows. The mask keeps the byte below 0x80, as SysEx data must be: 9903
            // gives 47.
            dump[40] = static_cast<uint8_t>(id & 0x7F);
            // The device gets the dump after byte 40 is changed, the same bytes that go into the
            // slot below; otherwise the two sides would differ from the start.
            device.Hold(kind, bank, first + i, dump);
            std::copy(dump.begin(), dump.end(), b.Slot(i));
            b.Define(i);
        }
        return b;
    }
    // Runs requests and replies between the hub and the device until the hub sends nothing.
    void Converse()
    {
        // The round limit ends the exchange if panel and device never fall silent; a caller can
        // tell the two endings apart by whether sends is empty.
        for (int round = 0; round < 10000 && !callback->sends.empty(); ++round) {
            // The requests are moved out first, because feeding a reply can append new ones to
            // callback->sends while this loop is running.
            auto sends = std::move(callback->sends);
            callback->sends.clear();
            for (const Bytes& sent : sends)
                for (const Bytes& reply : device.Handle(sent))
                    Feed(reply);
        }
    }
    // It answers on the instrument's own channel, since the panel ignores messages from any other.
    tvtest::NautilusDevice device{kChannel};
};

// A control that keeps the texts it is given.
class TextControl : public tvtest::TestControl {
public:
    using TestControl::TestControl;
    // Copies the text during the call, so the history stays right even if the caller builds each
    // text in the same buffer.
    int SetText(const char* text) override
    {
        texts.emplace_back(text);
        return 1;
    }
    std::vector<std::string> texts;
};

// A file that cannot be opened gives empty bytes and no error, so callers check the size before
// they use the content.
Bytes FixtureBytes(const char* name)
{
    std::ifstream in(std::string(TV_FIXTURE_DIR) + "/panels-hash/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Reads the digest as pairs of hex digits, so "a3" becomes 0xA3, and stops after 20 bytes;
// whatever follows the 40 digits in the file is not parsed.
Bytes FixtureHash()
{
    const Bytes text = FixtureBytes("bank.sha1");
    Bytes hash;
    for (size_t i = 0; i + 1 < text.size() && hash.size() < 20; i += 2)
        hash.push_back(static_cast<unsigned char>(std::stoi(std::string(text.begin() + i, text.begin() + i + 2), nullptr, 16)));
    return hash;
}

TEST_F(GlobalSync, HashOfAPackedBankMatchesTheOneComputedApart)
{
    const Bytes body = FixtureBytes("bank.bin");
    const Bytes hash = FixtureHash();
    // Four bytes come before the slots. Each slot of 71 is a 12-byte head, 58 packed bytes for 50
    // raw ones (seven groups of eight, then two) and F7.
    ASSERT_EQ(body.size(), 4u + 3 * 71);
    ASSERT_EQ(hash.size(), 20u);
    struct Case {
        const char* what;
        int changedByte;  // in the body, or -1
        bool undefinedMark;
        int undefinedPatch;
        int expected;  // 1 in step
    };
    // Only packed data counts towards the hash. Offset 12 in a slot is its first top-bit byte and
    // 12 + 57 its last data byte, so both break the match; offset 10 lies in the head and 12 + 58
    // is the closing F7, so neither does.
    const Case cases[] = {
        {"as packed", -1, false, -1, 1},
        {"a top-bit byte changed", 4 + 71 + 12, false, -1, 0},
        {"the last group's byte changed", 4 + 2 * 71 + 12 + 57, false, -1, 0},
        {"a byte of a dump's head changed", 4 + 71 + 10, false, -1, 1},
        {"a dump's closing byte changed", 4 + 71 + 12 + 58, false, -1, 1},
        {"the bank's undefined mark", -1, true, -1, 0},
        {"one patch not defined", -1, false, 2, 0},
    };
    for (const Case& c : cases) {
        // Adding the bank anew in each pass drops the flipped byte and the defined bits of the row
        // before.
        auto& bank = callback->set.Add(9890, 3, 71).DeviceLayout(50);
        std::copy(body.begin(), body.end(), bank.body.begin());
        bank.synth.m_keepsDefinedBits = 1;
        bank.xtra.m_notDefined = c.undefinedMark;
        for (int p = 0; p < 3; ++p)
            if (p != c.undefinedPatch)
                bank.Define(p);
        if (c.changedByte >= 0)
            bank.body[static_cast<size_t>(c.changedByte)] ^= 0x01;
        callback->set.sent.clear();
        // Type 1, bank 2 is the combination bank 9888 + 2 = 9890, the id expected in the report.
        Feed(HashMessage(1, 2, hash));
        EXPECT_EQ(Reports(), (std::vector<std::pair<int, int>>{{9890, c.expected}})) << c.what;
    }
}

TEST_F(GlobalSync, EachBankKindIsHashedAsTheDeviceHashesIt)
{
    // HD-1 programs over 3,700 bytes, EXi programs over the whole raw size; the arpeggio banks
    // 10001 and 10002 as one, reported one by one.
    auto& hd1 = DeviceBank(9903, 0, 0, 2, 4600, 4000);
    // The emulator hashes two patches, skipping 12 head bytes and taking 3,700 raw bytes of each,
    // which is the length the panel must choose for HD-1.
    device.Shape(0, 2, 12, 3700);
    Feed(device.HashMessage(0, 0));
    EXPECT_EQ(Reports(), (std::vector<std::pair<int, int>>{{9903, 1}}));
    // As EXi the whole 4,000 bytes count.
    hd1.Slot(0)[2552] = 0x03;
    // Program 0 is rebuilt for the device with the same bytes as the set's slot, byte 2552
    // included. The data agree again, so the 0 expected next comes only from the device still
    // hashing 3,700 bytes.
    Bytes exi = device.Dump(0, 0, 0, 4600, 0x20);
    exi[40] = 9903 & 0x7F;
    exi[2552] = 0x03;
    device.Hold(0, 0, 0, exi);
    callback->set.sent.clear();
    Feed(device.HashMessage(0, 0));
    EXPECT_EQ(Reports(), (std::vector<std::pair<int, int>>{{9903, 0}}));
    device.Shape(0, 2, 12, 4000);
    callback->set.sent.clear();
    Feed(device.HashMessage(0, 0));
    EXPECT_EQ(Reports(), (std::vector<std::pair<int, int>>{{9903, 1}}));

    DeviceBank(10001, 25, 0, 3, 649, 560);
    // Its patterns are numbers 3 to 5 of the same device bank, following the 0 to 2 of 10001, so
    // the device hashes a run of six.
    auto& second = DeviceBank(10002, 25, 0, 3, 649, 560, 3);
    device.Shape(25, 6, 12, 560);
    callback->set.sent.clear();
    Feed(device.HashMessage(25, 0));
    EXPECT_EQ(Reports(), (std::vector<std::pair<int, int>>{{10001, 1}, {10002, 1}}));
    // One hash covers both banks, so a byte changed in 10002 puts 10001 out of step too.
    second.Slot(2)[300] ^= 0x01;
    callback->set.sent.clear();
    Feed(device.HashMessage(25, 0));
    EXPECT_EQ(Reports(), (std::vector<std::pair<int, int>>{{10001, 0}, {10002, 0}}));
}

TEST_F(GlobalSync, SongsAreHashedOverTheirTwoParts)
{
    // Each song's slot holds its first part's dump and, 6,464 bytes in, its second part's.
    auto& songs = callback->set.Add(9935, 2, 12493).DeviceLayout(5640);
    songs.synth.m_keepsDefinedBits = 1;
    songs.xtra.m_notDefined = 0;
    for (int i = 0; i < 2; ++i) {
        const Bytes first = device.Dump(2, 0, i, 6459, static_cast<uint8_t>(0x30 + i));
        const Bytes second = device.Dump(8, 0, i, 6029, static_cast<uint8_t>(0x50 + i));
        device.Hold(2, 0, i, first);
        device.Hold(8, 0, i, second);
        std::copy(first.begin(), first.end(), songs.Slot(i));
        // The first part fills bytes 0 to 6458, which leaves five unused before 6464; the second
        // part's 6,029 bytes then end exactly at the slot's 12,493.
        std::copy(second.begin(), second.end(), songs.Slot(i) + 6464);
        songs.Define(i);
    }
    device.Shape(2, 2, 12, 0);
    struct Case {
        const char* what;
        size_t byte;  // in song 1's slot, or 0
        int expected;
    };
    // Data bytes of either part must break the match, while a head byte or the gap, where 6462
    // lies, must not.
    const Case cases[] = {
        {"as dumped", 0, 1},
        {"the first part's data", 12 + 3000, 0},
        {"the second part's data", 6464 + 12 + 5000, 0},
        {"the second part's head", 6464 + 10, 1},
        {"between the parts", 6462, 1},
    };
    for (const Case& c : cases) {
        if (c.byte)
            songs.Slot(1)[c.byte] ^= 0x01;
        callback->set.sent.clear();
        Feed(device.HashMessage(2, 0));
        EXPECT_EQ(Reports(), (std::vector<std::pair<int, int>>{{9935, c.expected}})) << c.what;
        // Flipping the same bit again restores the song, as all rows share one bank.
        if (c.byte)
            songs.Slot(1)[c.byte] ^= 0x01;
    }
}

TEST_F(GlobalSync, HashListReportsExactlyTheBankThatChanged)
{
    DeviceBank(9888, 1, 0, 2, 300, 250);
    auto& changed = DeviceBank(9896, 1, 65, 2, 300, 250);
    DeviceBank(9938, 4, 64, 1, 300, 250);
    device.Shape(1, 2, 12, 250);
    device.Shape(4, 1, 12, 250);
    // Changed in the set only, after the device took its copy, so this bank alone may be reported
    // as 0.
    changed.Slot(1)[200] ^= 0x10;
    callback->sends.clear();
    const Bytes request = DeviceMessage({0x39});
    // The request goes straight to the emulator, so the test covers how the panel reads a list and
    // not when it asks for one.
    for (const Bytes& reply : device.Handle(request))
        Feed(reply);
    EXPECT_EQ(Reports(), (std::vector<std::pair<int, int>>{{9888, 1}, {9896, 0}, {9938, 1}}));
    // An empty monitor shows that the list of three entries passed the length check.
    EXPECT_TRUE(basics.monitor.empty());
}

TEST_F(GlobalSync, HashListLengthsAreCheckedBeforeAnythingChanges)
{
    auto& bank = DeviceBank(9888, 1, 0, 1, 300, 250);
    (void)bank;
    device.Shape(1, 1, 12, 250);
    const Bytes one = device.HashList();
    // An empty list takes 10 bytes and an entry adds 26. The count must agree with the length: a
    // count of 2 would need 62 bytes.
    ASSERT_EQ(one.size(), 36u);
    struct Case {
        const char* what;
        Bytes message;
        bool reported;
        bool monitorLine;
    };
    Bytes longer = one;
    // Inserted before the F7, so the message still ends as it should and only its length is wrong.
    longer.insert(longer.end() - 1, 0x00);
    Bytes shorter = one;
    shorter.erase(shorter.end() - 2);
    Bytes overcount = one;
    // Byte 8 is the low half of the count, after 0x3A at 6 and the high half at 7.
    overcount[8] = 2;
    const Case cases[] = {
        {"no entries", DeviceMessage({0x3A, 0, 0}), false, false},
        {"one entry", one, true, false},
        {"a byte too many", longer, false, true},
        {"a byte too few", shorter, false, true},
        {"a count beyond the entries", overcount, false, true},
        {"too short for a count", DeviceMessage({0x3A}), false, true},
    };
    for (const Case& c : cases) {
        callback->set.sent.clear();
        basics.monitor.clear();
        // Turned on again for each row, because a list that was taken has cleared switch 5. An
        // empty list counts as taken although it reports no bank.
        panel->Fn(13, 5, 1, 0, 0);
        panel->Fn(13, 62, 1, 0, 0);
        Feed(c.message);
        EXPECT_EQ(!Reports().empty(), c.reported) << c.what;
        EXPECT_EQ(basics.monitor, c.monitorLine ? std::vector<std::string>{"Hash Collection size is wrong, exiting"}
                                                : std::vector<std::string>{})
            << c.what;
        // A list that is taken clears the switches but 61 to 66; a refused one changes none.
        EXPECT_EQ(panel->Fn(12, 5, 0, 0, 0), c.monitorLine ? 1 : 0) << c.what;
        EXPECT_EQ(panel->Fn(12, 62, 0, 0, 0), 1) << c.what;
    }
}

TEST_F(GlobalSync, StartUpRunsInOrderOnTheClock)
{
    tvtest::RecordingLibrary samples;
    tvtest::RecordingLibrary navigation;
    tvtest::LibraryControl sampleControl(*callback, 8, &samples);
    tvtest::LibraryControl navigationControl(*callback, 1294, &navigation);
    // These two controls lead to libraries that record their calls, which is how the trace sees
    // what the panel asks of other editors.
    callback->controls[8] = &sampleControl;
    callback->controls[1294] = &navigationControl;
    AddControl(194);
    TextControl wait(*callback, 1);
    callback->controls[235] = &wait;
    ownXtra.m_unused89[0] = 2;  // the mode to restore

    const unsigned long base = GetCurrentTime();
    // Chosen to fall between two ticks: the lock must still hold at 8000 and be gone by the end of
    // the run.
    panel->Fn(63, 8050, 0, 0, 0);
    std::vector<std::string> trace;
    size_t runs = 0;
    size_t sampleCalls = 0;
    size_t navigationCalls = 0;
    bool lockedAt8000 = false;
    for (unsigned long t = 100; t <= 10000; t += 100) {
        // The replies are fed before the tick of the same time, so the panel's reaction appears in
        // the trace under that time.
        if (t == 6000)
            Feed(DeviceMessage({0x3A, 0, 0}));
        if (t == 7500)
            Feed(DeviceMessage({0x61, 40, 0, 0, 0, 0, 0, 0}));
        panel->OnTimer(base + t);
        // The counters live outside the loop, so each call is traced once, under its tick. Within
        // a tick macros are listed first, then samples, then navigation, whatever order they were
        // made in.
        for (; runs < callback->runs.size(); ++runs)
            trace.push_back(std::to_string(t) + " macro " + std::to_string(callback->runs[runs].macro));
        for (; sampleCalls < samples.calls.size(); ++sampleCalls)
            trace.push_back(std::to_string(t) + " samples " + std::to_string(samples.calls[sampleCalls].first));
        for (; navigationCalls < navigation.calls.size(); ++navigationCalls)
            trace.push_back(std::to_string(t) + " navigation " + std::to_string(navigation.calls[navigationCalls].first) +
                            " " + std::to_string(navigation.calls[navigationCalls].second));
        if (t == 8000)
            lockedAt8000 = callback->controls[194]->GetDisable();
    }
    // Macro 45 comes again after 3,000 ms until the hash list arrives at 6000. Macro 40 then
    // repeats after 1,000 ms until the format report at 7500, which releases the sample names.
    EXPECT_EQ(trace, (std::vector<std::string>{"2100 macro 45", "5100 macro 45", "6000 macro 40",
                                               "7000 macro 40", "7500 samples 58",
                                               // the device mode once the wait is over
                                               "8200 navigation 4 0"}));
    EXPECT_TRUE(lockedAt8000);
    EXPECT_FALSE(callback->controls[194]->GetDisable());
    EXPECT_FALSE(callback->shownLayers.count(15));
    // A wait text a second while the lock was held, with no to seven dots, then round again.
    const std::string text = "   Please wait until program is configured and sample names are loaded";
    // Eight forms, with none to seven dots, repeat in turn, so the ninth text at index 8 equals
    // the first.
    ASSERT_EQ(wait.texts.size(), 9u);
    EXPECT_EQ(wait.texts[0], text);
    EXPECT_EQ(wait.texts[7], text + ".......");
    EXPECT_EQ(wait.texts[8], text);
}

TEST_F(GlobalSync, StandaloneEditorWithoutItsInstrumentStopsAsking)
{
    tvtest::LibraryControl self(*callback, 11, panel.get());
    callback->controls[11] = &self;
    AddControl(194);
    basics.environment = 0;
    basics.programType = 5;
    const unsigned long base = GetCurrentTime();
    panel->Fn(63, 60000, 0, 0, 0);
    for (unsigned long t = 100; t <= 9000; t += 100)
        panel->OnTimer(base + t);
    // Nine seconds pass without a request, where the start-up test has its first one at 2100.
    EXPECT_TRUE(callback->runs.empty());
    // The lock was set for 60,000 ms, so by 9,000 it can only have been ended early.
    EXPECT_FALSE(callback->controls[194]->GetDisable());
    // Found by auto-sense: it asks as usual.
    auto other = std::unique_ptr<VTCustomInterface>(library.Make());
    // The first panel has already stopped asking, so a fresh one is needed to show the effect of
    // autoSensed.
    other->m_pAccess = access.get();
    callback->set.autoSensed = 1;
    for (unsigned long t = 100; t <= 2100; t += 100)
        other->OnTimer(base + t);
    EXPECT_EQ(callback->runs, (std::vector<tvtest::HubMacroRun>{{45, 0, 0, 0, 0}}));
}

// ---- names -------------------------------------------------------------------------------------

TEST_F(GlobalSync, NameRequestsByBank)
{
    struct Case {
        int driver;
        int patch;
        int channel;
        Bytes request;
    };
    // The last four bytes before F7 are kind, bank and the index in seven-bit halves: patch 130 is
    // 01 02. Byte 2 is 0x30 plus the channel, so channel 2 gives 0x32.
    const Case cases[] = {
        {9888, 0, 3, {0xF0, 0x42, 0x33, 0x00, 0x01, 0x5D, 0x72, 0x12, 0x00, 0x00, 0x00, 0xF7}},
        {9901, 1, 3, {0xF0, 0x42, 0x33, 0x00, 0x01, 0x5D, 0x72, 0x12, 70, 0x00, 0x01, 0xF7}},
        {9903, 0, 3, {0xF0, 0x42, 0x33, 0x00, 0x01, 0x5D, 0x72, 0x13, 0x00, 0x00, 0x00, 0xF7}},
        {9909, 130, 2, {0xF0, 0x42, 0x32, 0x00, 0x01, 0x5D, 0x72, 0x13, 64, 0x01, 0x02, 0xF7}},
        {10454, 0, 3, {0xF0, 0x42, 0x33, 0x00, 0x01, 0x5D, 0x72, 0x13, 97, 0x00, 0x00, 0xF7}},
        {9935, 0, 3, {0xF0, 0x42, 0x33, 0x00, 0x01, 0x5D, 0x72, 0x14, 0x00, 0x00, 0x00, 0xF7}},
        {9967, 0, 3, {0xF0, 0x42, 0x33, 0x00, 0x01, 0x5D, 0x72, 0x15, 77, 0x00, 0x00, 0xF7}},
        {10459, 0, 3, {0xF0, 0x42, 0x33, 0x00, 0x01, 0x5D, 0x72, 0x15, 82, 0x00, 0x00, 0xF7}},
        {9951, 0, 3, {0xF0, 0x42, 0x33, 0x00, 0x01, 0x5D, 0x72, 0x16, 77, 0x00, 0x00, 0xF7}},
        // The set list is named when it is not the first bank of the set.
        {9886, 0, 3, {0xF0, 0x42, 0x33, 0x00, 0x01, 0x5D, 0x72, 0x17, 0x00, 0x00, 0x00, 0xF7}},
    };
    for (const Case& c : cases) {
        callback->set.banks.clear();
        callback->set.order.clear();
        synth.m_channel = static_cast<BYTE>(c.channel);
        // A combination bank goes in ahead of the set lists, and its one request comes first; that
        // is why the loop below waits for one more send in this row.
        if (c.driver == 9886)
            callback->set.Add(9888, 1, 64).synth.m_keepsDefinedBits = 1;
        callback->set.Add(c.driver, c.patch + 1, 64).synth.m_keepsDefinedBits = 1;
        // A new panel for each row starts its cycle from the beginning, with no place kept from
        // the banks of the row before.
        auto named = std::unique_ptr<VTCustomInterface>(library.Make());
        named->m_pAccess = access.get();
        callback->sends.clear();
        named->Fn(29, 0, 0, 0, 0);
        const Bytes done = DeviceMessage({0x24, 0x00}, 0, c.channel);
        // Each 0x24 0x00 makes the panel send its next request, so patch 130 is reached with the
        // 131st send.
        while (callback->sends.size() < static_cast<size_t>(c.patch + (c.driver == 9886 ? 2 : 1)) &&
               callback->sends.size() < 200)
            named->SysXFlow(const_cast<unsigned char*>(done.data()), done.size(), kPort);
        ASSERT_FALSE(callback->sends.empty()) << c.driver;
        EXPECT_EQ(callback->sends.back(), c.request) << c.driver;
    }
}

TEST_F(GlobalSync, NameRepliesAreTakenOnlyWhole)
{
    auto& combis = callback->set.Add(9888, 128, 64).DeviceLayout(24);
    combis.synth.m_keepsDefinedBits = 1;
    for (int id : {10001, 10002, 10003}) {
        auto& arp = callback->set.Add(id, 4, 64).DeviceLayout(24);
        arp.synth.m_keepsDefinedBits = 1;
    }
    panel->Fn(29, 0, 0, 0, 0);
    const std::string name = "Grand Piano Stack Layered Pd";
    ASSERT_EQ(name.size(), 28u);
    // Builds a name reply with a 12-byte head, like a dump's. A whole name is 28 bytes, the packed
    // form of 24: three groups of eight and a rest of four.
    auto reply = [&](int index, size_t nameBytes) {
        Bytes m = DeviceMessage({0x73, 0x12, 0x00, static_cast<unsigned char>(index >> 7), static_cast<unsigned char>(index & 0x7F), 0});
        m.pop_back();
        m.insert(m.end(), name.begin(), name.begin() + static_cast<long>(nameBytes));
        m.push_back(0xF7);
        return m;
    };
    const std::vector<unsigned char> before = combis.body;
    // Indexes 200 and 128 lie past the last combination, 127, and the third reply has a valid
    // index but only 20 name bytes; none may change a byte of the bank.
    Feed(reply(200, 28));
    Feed(reply(128, 28));
    Feed(reply(5, 20));
    EXPECT_EQ(combis.body, before);
    Feed(reply(127, 28));
    // The reply's packed name over the object's first 24 bytes, behind the slot's head.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(combis.Slot(127)) + 12, 28), name);
    // One notice in all: the three refused replies must not have sent any.
    ASSERT_EQ(callback->set.Sent(33168).size(), 1u);
    EXPECT_EQ(callback->set.Sent(33168)[0].first, 9888u);
    // The patterns have no names on the device: after the combinations the cycle ends.
    const Bytes done = DeviceMessage({0x24, 0x00});
    // More go-aheads than there are combinations, so a request for a pattern would show up as an
    // extra send.
    for (int i = 0; i < 140; ++i)
        Feed(done);
    ASSERT_EQ(callback->sends.size(), 128u);
    for (const Bytes& sent : callback->sends)
        EXPECT_EQ(sent[7], 0x12);
}

TEST_F(GlobalSync, ABankReplacedDuringTheNameCycleIsFollowed)
{
    callback->set.Add(9888, 3, 64).synth.m_keepsDefinedBits = 1;
    callback->set.Add(9903, 1, 64).synth.m_keepsDefinedBits = 1;
    panel->Fn(29, 0, 0, 0, 0);
    // A receive gives the set a new data file of one patch for the bank being named.
    callback->set.Add(9888, 1, 64).synth.m_keepsDefinedBits = 1;
    // The cycle stood at patch 0 of three. The new file has no patch 1, so this go-ahead must lead
    // on to program bank 9903, kind 0x13, at patch 0; the second one finds nothing left to ask.
    Feed(DeviceMessage({0x24, 0x00}));
    Feed(DeviceMessage({0x24, 0x00}));
    ASSERT_EQ(callback->sends.size(), 2u);
    EXPECT_EQ(callback->sends[1][7], 0x13);
    EXPECT_EQ(callback->sends[1][10], 0x00);
}

TEST_F(GlobalSync, AfterTheNameCycleTheSetHoldsTheDevicesNames)
{
    struct Named {
        int driver, kind, bank, index;
        const char* name;
    };
    const Named names[] = {
        {9888, 0x12, 0, 0, "Orchestral Hit"}, {9888, 0x12, 0, 2, "Strings"},
        {9915, 0x13, 70, 1, "Analog Brass"},  {9937, 0x16, 0, 0, "Standard Kit"},
        {9886, 0x17, 0, 1, "Live Set"},
    };
    // 10001 stands in the middle so that the cycle has to pass over the patterns and still reach
    // the two banks after it.
    for (int driver : {9888, 9915, 10001, 9937, 9886}) {
        auto& bank = callback->set.Add(driver, 3, 48).DeviceLayout(24);
        bank.synth.m_keepsDefinedBits = 1;
    }
    for (const Named& n : names)
        device.Name(n.kind, n.bank, n.index, n.name);
    panel->Fn(29, 0, 0, 0, 0);
    Converse();
    // Nothing waiting means that the cycle came to its own end and was not stopped by the round
    // limit.
    EXPECT_EQ(callback->sends.size(), 0u);
    for (const Named& n : names) {
        std::string expected = n.name;
        // Names are held at a fixed 24 characters filled with spaces, so the short expected text
        // is padded before comparing.
        expected.resize(24, ' ');
        EXPECT_EQ(callback->Bank(n.driver)->Name(n.index), expected) << n.name;
    }
    // Patterns are not asked for.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(callback->Bank(10001)->Name(i), std::string(24, '\0'));
}

}  // namespace
