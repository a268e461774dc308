// The sample catalogue library on the bench: its reply filter, its timers on a settable clock,
// both device protocols as tables of replies fed through SysXFlow and as whole passes against
// the device emulator, and its selectors.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/panels/SampleCatalogue.h"
#include "tests/support/panels/SampleListsHost.h"

namespace {

using tvtest::Bytes;
using Uuid16 = std::array<uint8_t, 16>;

// Several bytes have their top bit set, which the 7-bit MIDI data must carry separately. The last
// byte is even, so the stereo form of this UUID ends in F3.
constexpr Uuid16 kGrand = {0x11, 0x93, 0x25, 0x87, 0xC0, 0x01, 0x02, 0x03,
                           0x84, 0x85, 0x86, 0x07, 0x08, 0x09, 0x0A, 0xF2};
constexpr Uuid16 kUser = {0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28,
                          0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F, 0x30};

// Fixture for both device protocols: Start(1) speaks the first, Start(3) the second, and Start(0)
// uses the built-in catalogue without a device. Replies are either handed over singly with Answer
// and Feed, or produced by the emulator while Converse runs a pass. The helpers below turn
// requests and variables into plain integer lists that a failed comparison can print.
class SampleLists : public tvtest::SampleListsHost {
protected:
    // The sub-codes of the requests sent so far (W of macro 38, the record's first byte of 39).
    std::vector<int> SentSubCodes() const
    {
        std::vector<int> subs;
        for (const tvtest::CatalogueRequest& run : callback->requests)
            subs.push_back(run.macro == 38 ? run.w : run.record[0]);
        return subs;
    }
    // The library leaves a selected bank's UUID in variables 1200 to 1215, one byte in each.
    std::vector<int> Selected() const
    {
        std::vector<int> bytes;
        for (int i = 1200; i < 1216; ++i)
            bytes.push_back(callback->vars[i]);
        return bytes;
    }
    static std::vector<int> Ints(const Uuid16& uuid) { return std::vector<int>(uuid.begin(), uuid.end()); }
};

// ---- the reply filter ------------------------------------------------------------------------------

TEST_F(SampleLists, ARepliesReachesTheCatalogueOnlyWhenEveryTestOfTheFilterHolds)
{
    // Each row starts from a reply that would be accepted and alters one thing: the bytes, the
    // port, or the editor and its place in a set. A refusal therefore points to that one test of
    // the filter.
    struct Case {
        const char* what;
        std::function<void(Bytes&)> change;
        int port;
        bool inSet;
        int editor;
        bool taken;
    };
    const auto same = [](Bytes&) {};
    // Byte 2 holds the channel, 5 the device, 6 the function and 7 the sub-code. A change of
    // channel alone does not matter. Cutting to seven bytes leaves no sub-code to look at, and
    // both cuts also lose the closing F7.
    const Case cases[] = {
        {"the reply", same, kPort, true, 9884, true},
        {"another channel", [](Bytes& m) { m[2] = 0x35; }, kPort, true, 9884, true},
        {"another function", [](Bytes& m) { m[6] = 0x30; }, kPort, true, 9884, false},
        {"another device", [](Bytes& m) { m[5] = 0x5C; }, kPort, true, 9884, false},
        {"another port", same, kPort + 1, true, 9884, false},
        {"sub-code 20", [](Bytes& m) { m[7] = 0x14; }, kPort, true, 9884, false},
        {"cut before its data", [](Bytes& m) { m.resize(31); }, kPort, true, 9884, false},
        {"seven bytes", [](Bytes& m) { m.resize(7); }, kPort, true, 9884, false},
        {"the program editor's in the set", same, kPort, true, 9902, false},
        {"the program editor's alone", same, kPort, false, 9902, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reload();
        // The editor and the set are chosen before Start. Editor 9902 is refused the reply inside
        // a set but gets it when it runs alone.
        synth.m_instrumentId = static_cast<WORD>(c.editor);
        callback->inSet = c.inSet;
        Start();
        Fn(58);
        ASSERT_EQ(Catalogue()->m_waiting, 1);
        Bytes reply = Installed({LibraryEntry(kGrand, 1, "Grand", "Concert Grand")});
        c.change(reply);
        // Counted after selector 58 has sent its own request, so the difference below shows only
        // what the reply caused.
        const size_t before = callback->requests.size();
        Feed(reply, c.port);
        EXPECT_EQ(Catalogue2()->m_libraries.size(), c.taken ? 1u : 0u);
        // A reply taken ends the wait and sends the next request.
        EXPECT_EQ(callback->requests.size() - before, c.taken ? 1u : 0u);
    }
}

// ---- timers ----------------------------------------------------------------------------------------

TEST_F(SampleLists, TimeOutsRestartsAndNoticesFollowTheClock)
{
    Start();
    std::vector<std::pair<unsigned long, int>> sent;  // (clock, sub-code) of each request
    size_t seen = 0;
    // Moves the clock, then stamps every request not yet seen with that time. A request sent
    // between two calls is therefore booked to the later one.
    const auto at = [&](unsigned long now) {
        Clock(now);
        for (; seen < callback->requests.size(); ++seen)
            sent.emplace_back(now, callback->requests[seen].record[0]);
    };
    at(1000);
    Fn(58);
    at(1000);
    at(3000);  // 2,000 ms after the request: still waiting
    at(3001);  // more: the next request, with a warning
    // Received at clock 3001, so the restart falls due at 3001 + 5000 = 8001.
    Feed(device.CatalogueNotice(17));
    at(5001);
    at(5002);  // the marker's turn: the libraries are not known, so they are asked for first
    at(8000);
    at(8001);  // 5,000 ms after the notice: the whole catalogue asked again
    // The request of 5002 has been overdue since 7003, but the clock next moves at 8000, so its
    // time-out shows there. One millisecond later the scheduled restart sends sub-code 0 although
    // that newest request is still waiting.
    EXPECT_EQ(sent, (std::vector<std::pair<unsigned long, int>>{{1000, 0}, {3001, 5}, {5002, 0}, {8000, 5}, {8001, 0}}));
    // One warning for each time-out, at 3001, 5002 and 8000. The restart at 8001 comes from the
    // notice and adds none.
    EXPECT_EQ(std::count(basics.monitor.begin(), basics.monitor.end(), "Warning! Sample Info restart required"), 3);
    EXPECT_EQ(Catalogue2()->m_queue.size(), 2u);  // loaded EXs and the marker of the new pass
    // Five requests, five holds. No 0 follows, since no pass has reached its end.
    EXPECT_EQ(Locks(), (std::vector<long>{4000, 4000, 4000, 4000, 4000}));

    // Load states schedule the notice of the sample editors 2,000 ms after the last of them.
    Answer({Reply2(6, &kGrand, {0x01})});
    // The first load state came at 8001 and alone would give a notice at 10001. The second, at
    // 10000, moves it to 12000, so 11999 must still be silent.
    at(10000);
    Answer({Reply2(7, &kGrand, {0x01})});
    at(11999);
    EXPECT_TRUE(callback->set.Sent(33131).empty());
    at(12000);
    // One message to each of three editors, in this order, each with its own second parameter.
    EXPECT_EQ(callback->set.Sent(33131),
              (std::vector<std::pair<WPARAM, LPARAM>>{{9902, 1999}, {9952, 99}, {9936, 364}}));
}

TEST_F(SampleLists, ABusySetPutsTheFirstPassOffByFiveSecondsAtATime)
{
    Start();
    Clock(1000);
    callback->busyWindow.busy = true;
    Fn(58);
    EXPECT_TRUE(callback->requests.empty());
    // The refused start is kept as a deadline. The pass needs no second call of selector 58; the
    // clock starts it.
    EXPECT_EQ(Catalogue()->m_loadDeadline, 25000u);
    Clock(24999);
    // The set becomes free just after the tick at 24999, and that alone sends nothing. The request
    // goes out with the tick at the deadline.
    callback->busyWindow.busy = false;
    EXPECT_TRUE(callback->requests.empty());
    Clock(25000);
    EXPECT_EQ(SentSubCodes(), (std::vector<int>{0}));
    // Another call once the pass has begun must not begin it again. Later time-outs may send other
    // sub-codes, so only the zeros are counted.
    Fn(58);
    Clock(60000);
    const std::vector<int> subs = SentSubCodes();
    EXPECT_EQ(std::count(subs.begin(), subs.end(), 0), 1) << "started once";
}

TEST_F(SampleLists, OnlyTheDrivingEditorRunsTheTimer)
{
    synth.m_instrumentId = 9902;
    Start();
    // A wait that began at 0 is long overdue at 50,000, so a running timer would have ended it.
    // The library's own clock staying at 0 shows that the tick is not even recorded.
    Catalogue()->m_waiting = 1;
    Catalogue()->m_lastRequestTime = 0;
    Clock(50000);
    EXPECT_EQ(Catalogue()->m_clock, 0u);
    EXPECT_EQ(Catalogue()->m_waiting, 1);
}

// ---- the second protocol ---------------------------------------------------------------------------

TEST_F(SampleLists, ASecondProtocolPassAsksEachLibraryAndHoldsWhatTheDeviceHas)
{
    device.samples = tvtest::DemoSamples();
    Start();
    Clock(1000);
    Fn(58);
    const std::vector<tvtest::CatalogueRequest> asked = Converse();
    std::vector<Bytes> records;
    for (const tvtest::CatalogueRequest& run : asked) {
        EXPECT_EQ(run.macro, 39);
        records.push_back(run.record);
    }
    // Installed and loaded libraries, then per kind the four asked-for libraries (ROM, EXs 1,
    // the one under its own UUID, the user bank), names before load states.
    std::vector<Bytes> expected = {Bytes(20, 0), Bytes(20, 0)};
    // A record is 20 bytes: the sub-code and a packed UUID, left zero where no library is meant.
    // Sub-code 0 asks for the installed libraries and 5 for the loaded ones.
    expected[1][0] = 5;
    // Sub-codes 1 to 4 ask for the samples of the four bank kinds and 6 to 9 for their load
    // states. With four libraries that makes 2 + 8 * 4 = 34 requests.
    for (int sub : {1, 2, 3, 4, 6, 7, 8, 9})
        for (const Uuid16& uuid : {tvtest::FactoryUuidOf(0), tvtest::FactoryUuidOf(4), kGrand, kUser}) {
            Bytes record = {static_cast<uint8_t>(sub)};
            unsigned char packed[19];
            // Sixteen bytes become 19, which is one extra byte for each group of up to seven: 8 +
            // 8 + 3.
            nautilus::Pack(uuid.data(), 16, packed);
            record.insert(record.end(), packed, packed + 19);
            expected.push_back(record);
        }
    EXPECT_EQ(records, expected);
    EXPECT_EQ(tvtest::CatalogueDifference(*Catalogue2(), device.samples), "");
    // Each request holds the hub's transfers; the end of the pass frees them.
    std::vector<long> locks(records.size(), 4000);
    // The closing 0 is the release, so the list is one longer than the requests.
    locks.push_back(0);
    EXPECT_EQ(Locks(), locks);
    EXPECT_EQ(Fn(25), 1);
    // The message is built only if the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(basics.monitor.empty()) << basics.monitor.front();
}

TEST_F(SampleLists, APassWithNoLibraryToAskForEndsAfterTheLibraries)
{
    // Only a library of type 4, which has no samples to ask for.
    device.samples.libraries = {tvtest::DemoSamples().libraries[4]};
    Start();
    Fn(58);
    // The two requests are the installed and the loaded list. The marker that ends a pass must
    // work even when no library has added a request.
    EXPECT_EQ(Converse().size(), 2u);
    EXPECT_EQ(Fn(25), 1);
    EXPECT_EQ(Locks(), (std::vector<long>{4000, 4000, 0}));
}

TEST_F(SampleLists, SecondProtocolRepliesBySizeAndContent)
{
    const Uuid16 oldRam = {0x4B, 0x4F, 0x52, 0x47, 0, 0, 0, 0, 0, 0, 0, 0, 0x4D, 0x53, 0x00, 0x03};
    // The blanks around the name are there to be trimmed: the bank below is called "Grand s".
    const Bytes grand = LibraryEntry(kGrand, 1, "  Grand ", "Concert Grand");
    // The numbers have gaps and one needs more than a byte, so a mix-up of list position and
    // sample number shows.
    const std::vector<Bytes> three = {SampleEntry(4, "Soft", 10), SampleEntry(9, "Hard  ", 20), SampleEntry(300, "Pedal", 0)};
    struct Case {
        const char* what;
        // A function and not a ready list, because one case must feed replies and alter the bank
        // before its last reply is made.
        std::function<std::vector<Bytes>(SampleLists&)> replies;
        std::function<void(SampleLists&)> check;
    };
    const Case cases[] = {
        {"an installed list of the old RAM alone clears the catalogue and knows the libraries",
         [&](SampleLists& t) {
             return std::vector<Bytes>{t.Installed({grand}), t.BankInfo(1, kGrand, three),
                                       t.Installed({LibraryEntry(oldRam, 0, "RAM", "RAM")})};
         },
         [](SampleLists& t) {
             // The old RAM entry is not taken as a library, so this list counts as empty and
             // removes the earlier library together with its bank. The libraries are still known,
             // since a valid list has arrived.
             EXPECT_TRUE(t.Catalogue2()->m_libraries.empty());
             EXPECT_TRUE(t.Catalogue()->m_banks[0].empty());
             EXPECT_EQ(t.Catalogue()->m_exsKnown, 1);
         }},
        {"an installed list of the wrong size changes nothing",
         [&](SampleLists& t) {
             // One byte short, so the data no longer divide into whole entries. The reply is
             // refused as a whole, and the library of the first list remains.
             Bytes cut = grand;
             cut.pop_back();
             return std::vector<Bytes>{t.Installed({grand}), t.Installed({grand, cut})};
         },
         [](SampleLists& t) {
             EXPECT_EQ(t.Catalogue2()->m_libraries.size(), 1u);
             EXPECT_TRUE(t.Monitored("SysX Error! Installed EXs message has incorrect byte size"));
         }},
        {"a stereo bank of an installed library takes its names and the stereo bit",
         [&](SampleLists& t) { return std::vector<Bytes>{t.Installed({grand}), t.BankInfo(2, kGrand, three)}; },
         [&](SampleLists& t) {
             // Sub-code 2 fills list index 1: the four bank replies go to indexes 0 to 3.
             ASSERT_EQ(t.Catalogue()->m_banks[1].size(), 1u);
             const Nautilus::SampleBank& bank = *t.Catalogue()->m_banks[1][0];
             EXPECT_STREQ(bank.m_shortName, "Grand s");
             EXPECT_STREQ(bank.m_longName, "Concert Grand stereo");
             // The bank keeps two UUIDs: its own, ending in F2 as the library's does, and the
             // lookup form with bit 0 set, F2 | 1 = F3.
             EXPECT_EQ(bank.m_lookupUuid[15], 0xF3);
             EXPECT_EQ(bank.m_uuid[15], 0xF2);
             EXPECT_STREQ(bank.m_names.GetAt(1), "Hard");
             EXPECT_EQ(bank.m_numbers.GetAt(2), 300u);
             EXPECT_EQ(bank.m_startOffsets.GetAt(1), 20u);
         }},
        {"a second reply for the bank reuses and renames it",
         [&](SampleLists& t) {
             return std::vector<Bytes>{t.Installed({grand}), t.BankInfo(1, kGrand, three), t.BankInfo(1, kGrand, three)};
         },
         [](SampleLists& t) {
             ASSERT_EQ(t.Catalogue()->m_banks[0].size(), 1u);
             Nautilus::SampleBank& bank = *t.Catalogue()->m_banks[0][0];
             // The suffix is put on the library's name anew, so a second reply does not give
             // "Grand m m". An empty name given below leaves the present one alone.
             EXPECT_STREQ(bank.m_shortName, "Grand m");
             EXPECT_EQ(bank.m_names.GetSize(), 3);
             bank.SetShortBankName("");
             EXPECT_STREQ(bank.m_shortName, "Grand m");
         }},
        {"a bank reply of the wrong size leaves the bank as it was",
         [&](SampleLists& t) {
             // One whole entry followed by five stray bytes.
             Bytes bad = t.BankInfo(1, kGrand, {SampleEntry(1, "Extra", 0), Bytes(5, 0)});
             return std::vector<Bytes>{t.Installed({grand}), t.BankInfo(1, kGrand, three), bad};
         },
         [](SampleLists& t) {
             ASSERT_EQ(t.Catalogue()->m_banks[0].size(), 1u);
             // Still the three old samples: the size is checked before the bank is emptied, so the
             // valid first entry is not taken either.
             EXPECT_EQ(t.Catalogue()->m_banks[0][0]->m_names.GetSize(), 3);
             EXPECT_TRUE(t.Monitored("SysX Error! Sample bank message has incorrect byte size"));
         }},
        {"a refilled bank keeps no text of its old samples",
         [&](SampleLists& t) {
             t.Answer({t.Installed({grand}), t.BankInfo(1, kGrand, three)});
             // The reference texts run parallel to the names. Text is planted at position 0, where
             // the single new sample will stand, to show that the refill resets it.
             t.Catalogue()->m_banks[0][0]->m_references.SetAt(0, "old text");
             return std::vector<Bytes>{t.BankInfo(1, kGrand, {SampleEntry(7, "New", 1)})};
         },
         [](SampleLists& t) {
             const Nautilus::SampleBank& bank = *t.Catalogue()->m_banks[0][0];
             EXPECT_EQ(bank.m_names.GetSize(), 1);
             ASSERT_EQ(bank.m_references.GetSize(), 1);
             EXPECT_STREQ(bank.m_references.GetAt(0), "");
         }},
        {"a bank of no installed library is the unknown bank",
         [&](SampleLists& t) { return std::vector<Bytes>{t.Installed({grand}), t.Reply2(9, &kUser, {0x02})}; },
         [](SampleLists& t) {
             // Sub-code 9 gives the load states of kind index 3. No library or bank matches this
             // UUID, so a bank with placeholder names is made to hold them.
             ASSERT_EQ(t.Catalogue()->m_banks[3].size(), 1u);
             const Nautilus::SampleBank& bank = *t.Catalogue()->m_banks[3][0];
             EXPECT_STREQ(bank.m_shortName, "???? s");
             EXPECT_STREQ(bank.m_longName, "???? Unknown Sample Bank stereo");
             // A set bit is enough to clear this flag, even though the bank has no samples yet.
             EXPECT_EQ(bank.m_noneLoaded, 0);
         }},
        {"load states mark samples by number",
         [&](SampleLists& t) {
             return std::vector<Bytes>{t.Installed({grand}), t.BankInfo(1, kGrand, three),
                                       t.Reply2(6, &kGrand, {0x10, 0x02})};
         },
         [](SampleLists& t) {
             const Nautilus::SampleBank& bank = *t.Catalogue()->m_banks[0][0];
             // Bits count upward from the lowest. 0x10 in byte 0 is sample 4 and 0x02 in byte 1 is
             // 8 + 1 = 9. Sample 300 lies beyond the two bytes sent and counts as not loaded.
             EXPECT_EQ(std::vector<DWORD>(bank.m_loaded.begin(), bank.m_loaded.end()), (std::vector<DWORD>{1, 1, 0}));
             EXPECT_EQ(bank.m_noneLoaded, 0);
         }},
        {"loaded libraries by UUID; a list of the wrong size says so",
         [&](SampleLists& t) {
             // Seventeen bytes are not a whole number of 16-byte UUIDs. The marks set by the valid
             // list before it must survive.
             Bytes cut(kUser.begin(), kUser.end());
             cut.push_back(0);
             return std::vector<Bytes>{t.Installed({LibraryEntry(kUser, 2, "User", "Smp: User"), grand}),
                                       t.Reply2(5, nullptr, Bytes(kGrand.begin(), kGrand.end())),
                                       t.Reply2(5, nullptr, cut)};
         },
         [](SampleLists& t) {
             // The marks follow the order of the installed list, where the user library stands
             // first.
             EXPECT_EQ(std::vector<DWORD>(t.Catalogue()->m_exsLoaded.begin(), t.Catalogue()->m_exsLoaded.end()),
                       (std::vector<DWORD>{0, 1}));
             EXPECT_TRUE(t.Monitored("SysX Error! Incorrect message size for UUIDs"));
         }},
        {"a reply shorter than its fixed part is dropped",
         [&](SampleLists& t) {
             Bytes shortReply = t.BankInfo(1, kGrand, {});
             shortReply.resize(20);
             return std::vector<Bytes>{t.Installed({grand}), shortReply};
         },
         [](SampleLists& t) {
             EXPECT_TRUE(t.Catalogue()->m_banks[0].empty());
             // A dropped reply does not end the wait, so the time-out can still move the pass on.
             EXPECT_EQ(t.Catalogue()->m_waiting, 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reload();
        basics.monitor.clear();
        Start();
        Answer(c.replies(*this));
        c.check(*this);
    }
}

// ---- the first protocol ----------------------------------------------------------------------------

TEST_F(SampleLists, AFirstProtocolPassAsksInItsOrderAndHoldsWhatTheDeviceHas)
{
    // The EXs libraries of the demo device: EXs 1, 7 and 9.
    const tvtest::SampleCatalogue demo = tvtest::DemoSamples(3, 0);
    device.samples.libraries = {demo.libraries[1], demo.libraries[2], demo.libraries[4]};
    // The empty middle name keeps its place in the list but is not counted: size 3, count 2.
    device.samples.ramNames[0] = {"Vox", "", "Breath"};
    Start(1);
    Clock(1000);
    Fn(58);
    std::vector<std::tuple<int, int, int>> asked;
    for (const tvtest::CatalogueRequest& run : Converse())
        asked.emplace_back(run.w, run.x, run.y);
    std::vector<std::tuple<int, int, int>> expected = {{0, 0, 0}, {5, 0, 0}};
    // The EXs number travels as two 7-bit halves, the upper in X and the lower in Y. The last four
    // sub-codes, 13 to 16, ask for RAM names and carry no number. In all that is 2 + 8 * 3 + 4 =
    // 30 requests.
    for (int sub : {1, 2, 3, 4, 6, 7, 8, 9})
        for (const tvtest::CatalogueLibrary& library : device.samples.libraries)
            expected.emplace_back(sub, library.exs >> 7, library.exs & 0x7F);
    for (int sub : {13, 14, 15, 16})
        expected.emplace_back(sub, 0, 0);
    EXPECT_EQ(asked, expected);
    const Nautilus::SampleInfo& info = *Catalogue();
    EXPECT_EQ(info.m_exsNames.GetSize(), static_cast<int>(device.samples.libraries.size()));
    EXPECT_STREQ(info.m_exsNames.GetAt(0), "EXs1 Concert Grand");
    EXPECT_EQ(std::vector<DWORD>(info.m_exsNumbers.begin(), info.m_exsNumbers.end()), (std::vector<DWORD>{1, 7, 9}));
    EXPECT_EQ(std::vector<DWORD>(info.m_exsLoaded.begin(), info.m_exsLoaded.end()), (std::vector<DWORD>{1, 0, 1}));
    // The banks of a kind by their EXs numbers.
    EXPECT_EQ(std::vector<DWORD>(info.m_bankKeys[0].begin(), info.m_bankKeys[0].end()),
              (std::vector<DWORD>{1, 7, 9}));
    const Nautilus::SampleBank& grand = *info.m_banks[0][0];
    EXPECT_STREQ(grand.m_names.GetAt(2), "Grand 2");
    EXPECT_EQ(grand.m_startOffsets.GetAt(2), 32u);
    EXPECT_EQ(std::vector<DWORD>(grand.m_loaded.begin(), grand.m_loaded.end()), (std::vector<DWORD>{1, 0, 1}));
    EXPECT_EQ(info.m_ramMultiNames.GetSize(), 3);
    EXPECT_EQ(info.m_ramMultiCount, 2);
    // One entry for each request and no more; a complete pass of the second protocol has an
    // additional release.
    EXPECT_EQ(Locks().size(), asked.size());
}

TEST_F(SampleLists, FirstProtocolRepliesBySizeAndContent)
{
    const auto installedEntry = [](int number, const std::string& name) {
        // An entry is a two-byte number, high byte first, and a name of 24 characters padded with
        // blanks, 26 bytes in all. Packing adds 4, which gives the 30 data bytes in the first
        // case.
        Bytes e = {static_cast<uint8_t>(number >> 8), static_cast<uint8_t>(number & 0xFF)};
        for (size_t i = 0; i < 24; ++i)
            e.push_back(i < name.size() ? static_cast<uint8_t>(name[i]) : ' ');
        return e;
    };
    // A bank of `count` samples, whose data carry `extra` more bytes.
    const auto bankInfo = [](int key, int count, int extra = 0) {
        // The layout is a two-byte count, then all the names, then one offset byte for each
        // sample. Three samples take 2 + 3 * 24 + 3 = 77 bytes.
        Bytes plain = {static_cast<uint8_t>(count >> 8), static_cast<uint8_t>(count & 0xFF)};
        for (int i = 0; i < count; ++i) {
            std::string name = "Sample " + std::to_string(i);
            name.resize(24, ' ');
            plain.insert(plain.end(), name.begin(), name.end());
        }
        for (int i = 0; i < count; ++i)
            plain.push_back(static_cast<uint8_t>(100 + i));
        plain.resize(plain.size() + static_cast<size_t>(extra), 0);
        return Reply1(1, key >> 7, key & 0x7F, plain);
    };
    const auto keys = [](SampleLists& t) {
        const CDWordArray& k = t.Catalogue()->m_bankKeys[0];
        return std::vector<DWORD>(k.begin(), k.end());
    };
    struct Case {
        const char* what;
        std::vector<Bytes> replies;
        std::function<void(SampleLists&)> check;
    };
    Bytes longer = Reply1(0, 0, 0, installedEntry(3, "Grand"));
    // The extra byte goes in front of the closing F7, so the message still ends properly and only
    // its length is wrong.
    longer.insert(longer.end() - 1, 0x00);
    Bytes ramNames = installedEntry(0, "First");
    const Bytes fifth = installedEntry(5, "Fifth");
    ramNames.insert(ramNames.end(), fifth.begin(), fifth.end());
    // Sixteen samples with blank names and zero offsets. Only their number matters, since load
    // states need samples at positions 8 and 10 to mark.
    Bytes sixteen = {0, 16};
    for (int i = 0; i < 16; ++i)
        sixteen.insert(sixteen.end(), 24, ' ');
    sixteen.insert(sixteen.end(), 16, 0);
    const Case cases[] = {
        {"an installed list of 10 + 30 + 1 bytes holds one library",
         {Reply1(0, 0, 0, installedEntry(3, "  Grand  "))},
         [&](SampleLists& t) {
             EXPECT_EQ(Reply1(0, 0, 0, installedEntry(3, "")).size(), 41u);
             ASSERT_EQ(t.Catalogue()->m_exsNames.GetSize(), 1);
             EXPECT_STREQ(t.Catalogue()->m_exsNames.GetAt(0), "Grand");
             EXPECT_EQ(t.Catalogue()->m_exsNumbers.GetAt(0), 3u);
             EXPECT_EQ(t.Catalogue()->m_exsKnown, 1);
             // The argument counts from 0, so 2 asks about EXs 3.
             EXPECT_EQ(t.Fn(55, 2), 1);
         }},
        {"one of 10 + 31 + 1 bytes is refused and says so",
         {Reply1(0, 0, 0, installedEntry(3, "Grand")), longer},
         [](SampleLists& t) {
             EXPECT_EQ(t.Catalogue()->m_exsNames.GetSize(), 1);
             EXPECT_TRUE(t.Monitored("SysX Error! Installed EXs Msg has incorrect size"));
         }},
        {"a bank of 3 samples in exactly 77 data bytes",
         {bankInfo(2, 3)},
         [](SampleLists& t) {
             ASSERT_EQ(t.Catalogue()->m_banks[0].size(), 1u);
             const Nautilus::SampleBank& bank = *t.Catalogue()->m_banks[0][0];
             EXPECT_EQ(bank.m_names.GetSize(), 3);
             EXPECT_STREQ(bank.m_names.GetAt(2), "Sample 2");
             // This protocol sends no sample numbers; the position in the reply serves instead.
             EXPECT_EQ(bank.m_numbers.GetAt(2), 2u);
             EXPECT_EQ(bank.m_startOffsets.GetAt(2), 102u);
         }},
        {"78 data bytes for 3 samples are ignored", {bankInfo(2, 3, 1)},
         [](SampleLists& t) { EXPECT_TRUE(t.Catalogue()->m_banks[0].empty()); }},
        {"RAM names at indexes 0 and 5", {Reply1(13, 0, 0, ramNames)},
         [](SampleLists& t) {
             // Each entry carries its own index, so the list grows to the highest one plus 1 and
             // the places between hold empty names. The count takes in only the two that were
             // sent.
             EXPECT_EQ(t.Catalogue()->m_ramMultiNames.GetSize(), 6);
             EXPECT_STREQ(t.Catalogue()->m_ramMultiNames.GetAt(5), "Fifth");
             EXPECT_STREQ(t.Catalogue()->m_ramMultiNames.GetAt(3), "");
             EXPECT_EQ(t.Catalogue()->m_ramMultiCount, 2);
             EXPECT_EQ(t.Fn(51, 2), 2);
         }},
        {"load-state byte 05 at position 1 marks samples 8 and 10",
         {Reply1(1, 0, 4, sixteen), Reply1(6, 0, 4, {0x00, 0x05})},
         [](SampleLists& t) {
             const Nautilus::SampleBank& bank = *t.Catalogue()->m_banks[0][0];
             std::vector<int> loaded;
             for (int i = 0; i < bank.m_loaded.GetSize(); ++i)
                 if (bank.m_loaded.GetAt(i))
                     loaded.push_back(i);
             // Position 1 covers samples 8 to 15, and 0x05 has bits 0 and 2 set: 8 + 0 and 8 + 2.
             EXPECT_EQ(loaded, (std::vector<int>{8, 10}));
             EXPECT_EQ(bank.m_noneLoaded, 0);
         }},
        {"banks arriving by keys 3, 1, 2 stand in key order", {bankInfo(3, 0), bankInfo(1, 0), bankInfo(2, 0)},
         [&](SampleLists& t) { EXPECT_EQ(keys(t), (std::vector<DWORD>{1, 2, 3})); }},
        {"a new key 3 among 1, 5 and 9 goes before 5", {bankInfo(1, 0), bankInfo(5, 0), bankInfo(9, 0), bankInfo(3, 0)},
         [&](SampleLists& t) { EXPECT_EQ(keys(t), (std::vector<DWORD>{1, 3, 5, 9})); }},
        {"a reply shorter than its fixed part is dropped", {Bytes{0xF0, 0x42, 0x30, 0x00, 0x01, 0x5D, 0x31, 0x00, 0x00, 0xF7}},
         [](SampleLists& t) {
             EXPECT_EQ(t.Catalogue()->m_exsKnown, 0);
             // The message has a sub-code but ends before the data, so it neither makes the
             // libraries known nor ends the wait.
             EXPECT_EQ(t.Catalogue()->m_waiting, 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reload();
        basics.monitor.clear();
        Start(1);
        Answer(c.replies);
        c.check(*this);
    }
}

// ---- selectors -------------------------------------------------------------------------------------

TEST_F(SampleLists, SampleCountsAndLoadedFlagsByVersion)
{
    // Version 2 and 3: ROM, EXs 1 and the user bank, each loaded in part.
    const auto second = [](SampleLists& t) {
        t.device.samples = tvtest::DemoSamples(3, 2);
        t.Start(3);
        t.Fn(58);
        t.Converse();
    };
    // The same without the user bank.
    const auto secondNoRam = [](SampleLists& t) {
        t.device.samples = tvtest::DemoSamples(3, 2);
        // Index 3 is the user bank. Without it the catalogue has no RAM bank at all, which answers
        // differently from one that exists and is empty.
        t.device.samples.libraries.erase(t.device.samples.libraries.begin() + 3);
        t.Start(3);
        t.Fn(58);
        t.Converse();
    };
    // Version 1: EXs 1 and 7 of the same device.
    const auto first = [](SampleLists& t) {
        const tvtest::SampleCatalogue demo = tvtest::DemoSamples(3, 0);
        t.device.samples.libraries = {demo.libraries[1], demo.libraries[2]};
        t.device.samples.ramNames[0] = {"A", "B"};
        t.device.samples.ramNames[1] = {"C"};
        t.Start(1);
        t.Fn(58);
        t.Converse();
    };
    const auto builtIn = [](SampleLists& t) { t.Start(0); };
    const std::vector<int> exs1 = {0x4B, 0x4F, 0x52, 0x47, 0, 0, 0, 0, 0, 0, 0, 0, 0x4D, 0x53, 0x00, 0x04};
    // Rows with a bank value use 0 and 1 for ROM mono and stereo, 2 and 3 for RAM, then two for
    // each EXs from 4 on. EXs 3 stereo is 4 + 2 * 2 + 1 = 9. Selectors 56 and 57 take a list
    // position instead.
    struct Case {
        const char* what;
        std::function<void(SampleLists&)> setUp;
        int selector;
        long a, b, c;
        long answer;
    };
    // Absent banks have fixed answers. A missing EXs counts 1 and its samples are not loaded; a
    // missing RAM bank counts 4000 and its samples pass as loaded. Under the second protocol the
    // sample argument is a number, under the first a position.
    const Case cases[] = {
        // Samples numbered 2, 5, 8, the first and last loaded.
        {"v3 ROM mono count", second, 51, 0, 0, 0, 3},
        {"v3 EXs 1 stereo count", second, 51, 5, 0, 0, 3},
        {"v3 missing EXs count", second, 51, 9, 0, 0, 1},
        {"v3 RAM mono count from the user bank", second, 51, 2, 0, 0, 3},
        {"v3 empty RAM stereo count", second, 51, 3, 0, 0, 0},
        {"v3 missing RAM stereo count", secondNoRam, 51, 3, 0, 0, 4000},
        {"v3 ROM loaded count", second, 52, 0, 0, 0, 2},
        {"v3 RAM stereo without loaded samples", second, 52, 3, 0, 0, 4000},
        {"v3 missing RAM loaded count", secondNoRam, 52, 2, 0, 0, 4000},
        {"v3 sample 8 of the ROM loaded", second, 53, 0, 8, 0, 1},
        {"v3 sample 5 of the ROM not loaded", second, 53, 0, 5, 0, 0},
        {"v3 an absent number answers the first sample", second, 53, 0, 99, 0, 1},
        {"v3 missing RAM stereo sample", secondNoRam, 53, 3, 2, 0, 1},
        {"v3 missing EXs sample", second, 53, 9, 2, 0, 0},
        {"v3 ROM drum sample 2", second, 54, 0, 2, 0, 1},
        {"v3 missing drum bank", second, 54, 5, 2, 0, 0},
        {"v3 no EXs numbers", second, 55, 0, 0, 0, 0},
        {"v3 wave-sequence list entry 1 (ROM stereo), sample 5", second, 56, 1, 5, 0, 0},
        {"v3 wave-sequence list entry 1 (ROM stereo), sample 8", second, 56, 1, 8, 0, 1},
        {"v3 STR-1 list entry 1 (EXs 1 mono), sample 2", second, 56, 1, 2, 1, 1},
        {"v3 beyond the list", second, 56, 40, 2, 0, 0},
        {"v3 drum list entry 0, sample 8", second, 57, 0, 8, 0, 1},
        {"v1 ROM mono", first, 51, 0, 0, 0, 1505},
        {"v1 ROM stereo", first, 52, 1, 0, 0, 14},
        {"v1 RAM mono count", first, 51, 2, 0, 0, 2},
        {"v1 RAM stereo count", first, 52, 3, 0, 0, 1},
        {"v1 ROM sample", first, 53, 0, 7, 0, 1},
        {"v1 EXs 1 mono count", first, 51, 4, 0, 0, 3},
        {"v1 EXs 1 stereo loaded count", first, 52, 5, 0, 0, 2},
        {"v1 EXs 1 sample 1", first, 53, 4, 1, 0, 0},
        {"v1 EXs 1 sample 2", first, 53, 4, 2, 0, 1},
        {"v1 missing EXs 2", first, 51, 6, 0, 0, 1},
        {"v1 missing EXs 2 sample", first, 53, 6, 0, 0, 0},
        {"v1 EXs 1 installed", first, 55, 0, 0, 0, 1},
        {"v1 EXs 2 not installed", first, 55, 1, 0, 0, 0},
        {"v1 no lists", first, 56, 0, 0, 0, 0},
        {"v0 ROM mono", builtIn, 51, 0, 0, 0, 1505},
        {"v0 RAM stereo", builtIn, 52, 3, 0, 0, 3999},
        {"v0 any sample", builtIn, 54, 7, 3, 0, 1},
        // The EXs libraries' built-in tables; a bank value without one counts 1.
        {"v0 EXs 1 mono count", builtIn, 51, 4, 0, 0, 229},
        {"v0 EXs 3 stereo loaded count", builtIn, 52, 9, 0, 0, 13},
        {"v0 EXs 4", builtIn, 51, 10, 0, 0, 1},
        {"v0 every EXs", builtIn, 55, 7, 0, 0, 1},
        {"v0 no lists", builtIn, 57, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reload();
        // The variables outlive a Reload, so they are emptied to keep one case's selected bank
        // from reaching the next.
        callback->vars.clear();
        c.setUp(*this);
        EXPECT_EQ(Fn(c.selector, c.a, c.b, c.c), c.answer);
    }
    // Selector 51 leaves the factory UUID of the bank value in variables 1200 to 1215.
    Reload();
    second(*this);
    // Value 5 is the stereo bank of EXs 1, yet the expected UUID ends in plain 04: the stereo bit
    // is not set here.
    Fn(51, 5);
    EXPECT_EQ(Selected(), exs1);
}

TEST_F(SampleLists, TheSelectedBankIsAPositionInABankList)
{
    device.samples = tvtest::DemoSamples(3, 2);
    Start();
    Fn(58);
    Converse();
    // Banks with loaded samples, by library: ROM mono and stereo, EXs 1 mono and stereo, the
    // library of its own UUID mono, the user bank mono.
    EXPECT_EQ(Fn(31, 0, 2), 0);
    EXPECT_EQ(Selected(), Ints(tvtest::FactoryUuidOf(4)));
    // The position is found again from the UUID in the variables, so reading it back checks both
    // directions.
    EXPECT_EQ(Fn(30), 2);
    EXPECT_EQ(Fn(31, 0, 3), 0);
    Uuid16 stereo = tvtest::FactoryUuidOf(4);
    stereo[15] |= 1;
    EXPECT_EQ(Selected(), Ints(stereo));
    // A step below the start is held at position 0.
    Fn(31, 0, -4);
    EXPECT_EQ(Fn(30), 0);
    // Past the end: no bank, and the list's length.
    Fn(35, 0, 5);
    EXPECT_EQ(Selected(), std::vector<int>(16, 0));
    EXPECT_EQ(Fn(34), 4);
    // With zeros in the variables no entry matches, and each selector answers the length of its
    // own list: 4 for one, 6 for the other.
    EXPECT_EQ(Fn(30), 6);
    // Drum banks: the ROM's mono, the stereo bank of the library under its own UUID.
    Fn(33, 0, 1);
    Uuid16 brush = kGrand;
    brush[15] |= 1;
    EXPECT_EQ(Selected(), Ints(brush));
    EXPECT_EQ(Fn(32), 1);
}

TEST_F(SampleLists, RequestSelectorsQueueTheirRecords)
{
    const Bytes grand = LibraryEntry(kGrand, 1, "Grand", "Concert Grand");
    // A library of type 4 has no samples to ask for, so although two libraries are installed each
    // selector makes only one record.
    const Bytes demo = LibraryEntry(kUser, 4, "Demo", "Demo Songs");
    struct Case {
        int selector;
        std::vector<int> subCodes;  // sent, then queued
    };
    // Selectors 102 to 105 stand for sub-codes 1 to 4 and 108 to 111 for 6 to 9, of which the ends
    // are tried. 106 and 107 ask for nothing.
    const Case cases[] = {{101, {0, 5}}, {102, {1}}, {105, {4}}, {106, {}}, {107, {}}, {108, {6}}, {111, {9}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selector);
        Reload();
        Start();
        Answer({Installed({grand, demo})});
        callback->requests.clear();
        // Giving the installed list has itself led to requests. The wait and the queue are reset
        // so that the selector finds an idle library and only its own records are counted.
        Catalogue()->m_waiting = 0;
        Catalogue2()->m_queue.clear();
        Fn(c.selector);
        std::vector<int> subs = SentSubCodes();
        for (const auto& record : Catalogue2()->m_queue)
            subs.push_back(record[0]);
        EXPECT_EQ(subs, c.subCodes);
    }
    // Before the libraries are known, asking for names asks for the libraries.
    Reload();
    Start();
    Fn(103);
    // The names need the library UUIDs, so the installed list goes out first and one record stays
    // queued behind it.
    EXPECT_EQ(SentSubCodes(), (std::vector<int>{0}));
    EXPECT_EQ(Catalogue2()->m_queue.size(), 1u);
}

TEST_F(SampleLists, SelectorZeroStartsAgainOnlyWhereItMay)
{
    struct Case {
        const char* what;
        std::function<void(SampleLists&)> setUp;
        int version;
        bool sent;
        const char* monitor;
    };
    const Case cases[] = {
        {"the driving editor", [](SampleLists&) {}, 3, true, nullptr},
        {"without editor macros", [](SampleLists& t) { t.basics.m_editMacros = nullptr; }, 3, false,
         "Internal Error! Macro call with no EditMacros"},
        {"the built-in catalogue", [](SampleLists&) {}, 0, false, nullptr},
        {"another editor of the set", [](SampleLists& t) { t.synth.m_instrumentId = 9952; }, 3, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reload();
        basics.monitor.clear();
        // An earlier case may have removed the macros or changed the editor, so both are restored
        // before the case makes its own change, and that in turn comes before Start.
        basics.m_editMacros = macroTable;
        synth.m_instrumentId = 9884;
        c.setUp(*this);
        Start(c.version);
        // Even with a reply outstanding, selector 0 must send at once in the driving editor.
        Catalogue()->m_waiting = 1;
        Fn(0);
        EXPECT_EQ(!callback->requests.empty(), c.sent);
        if (c.monitor)
            EXPECT_TRUE(Monitored(c.monitor));
        else
            EXPECT_TRUE(basics.monitor.empty());
    }
    // From another editor of the set the request is taken but not sent, and said so.
    Reload();
    basics.monitor.clear();
    synth.m_instrumentId = 9952;
    Start();
    Fn(101);
    EXPECT_TRUE(callback->requests.empty());
    EXPECT_TRUE(Monitored("Internal Error! No MIDI sent-in Set-not in Global-ID=9952"));
    // The request counts as waiting although nothing went out, but it holds no transfers, as the
    // empty lock list shows.
    EXPECT_EQ(Catalogue()->m_waiting, 1);
    EXPECT_TRUE(Locks().empty());
}

TEST_F(SampleLists, DeviceNoticesAskForLoadStatesOrEverythingAgain)
{
    device.samples = tvtest::DemoSamples(3, 2);
    Start();
    Clock(1000);
    Fn(58);
    Converse();
    ASSERT_EQ(Fn(25), 1);
    // Sub-code 12: the load states again, no names, with the changes the device made.
    device.samples.libraries[0].banks[1][1].loaded = true;
    callback->requests.clear();
    Feed(device.CatalogueNotice(12));
    std::vector<int> subs;
    for (const tvtest::CatalogueRequest& run : Converse())
        subs.push_back(run.record[0]);
    // Four kinds times four libraries, in kind order. There is no 0 or 5, so the known library
    // list is reused.
    EXPECT_EQ(subs, (std::vector<int>{6, 6, 6, 6, 7, 7, 7, 7, 8, 8, 8, 8, 9, 9, 9, 9}));
    // The comparison includes the sample switched on above, so the new load states have really
    // replaced the old ones.
    EXPECT_EQ(tvtest::CatalogueDifference(*Catalogue2(), device.samples), "");
    // Sub-codes 17 to 19: everything, 5,000 ms later.
    for (int notice : {17, 18, 19}) {
        SCOPED_TRACE(notice);
        callback->requests.clear();
        // Each notice gets its own stretch of time: 17 arrives at 170,000 and restarts at 175,000,
        // well before 18 arrives at 180,000.
        Clock(10000 * notice);
        Feed(device.CatalogueNotice(notice));
        Clock(10000 * notice + 4999);
        EXPECT_TRUE(callback->requests.empty());
        Clock(10000 * notice + 5000);
        EXPECT_EQ(SentSubCodes(), (std::vector<int>{0}));
        // Finishes the restarted pass, so the next notice meets a complete catalogue with no
        // request waiting.
        Converse();
    }
}

}  // namespace
