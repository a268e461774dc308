// The device's PCG files: hand-made files read into a set's banks (format conversions, refused
// files, checksums), and a whole set written through the file panel and read back.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "TempHome.h"
#include "hostshim/FileDialog.h"
#include "panels/frame/NautilusSysEx.h"
#include "panels/hub/PanelGlobal/BankBytes.h"
#include "panels/hub/PanelGlobal/PcgFile.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/panels/NautilusHost.h"
#include "tests/support/panels/PcgChunks.h"

namespace {

using tvtest::Bytes;
using tvtest::Alerts;
using tvtest::MemoryBank;

using tvtest::BankChunk;
using tvtest::Outer;

// Builds PCG files in memory, damages or ages some of them, and checks what the reader leaves in
// the banks. The PcgRead tests call the reader directly on a Banks double that records notices,
// monitor lines and patches read; Item supplies the byte pattern that chunk contents are compared
// with. The GlobalPcg tests instead go through panel functions 68 (write) and 65 (read), with a
// hook answering the file panel. There FillSet prepares the banks and Bodies takes the copies to
// compare.
Bytes File(const Bytes& chunks) { return tvtest::PcgFile(chunks); }

Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Banks of a set as the reader sees them: raw size, count and a slot that holds them packed.
class Banks : public nautilus::pcg::Banks {
public:
    MemoryBank& Add(int id, int count, int raw)
    {
        // A slot is a 12-byte message head, the packed form of the raw bytes and one closing byte,
        // the same sum that FillSet uses.
        const int slot = 12 + static_cast<int>(nautilus::PackedLength(static_cast<size_t>(raw))) + 1;
        // The map owns the bank on the heap, so the returned reference stays good while other
        // banks are added; adding the same id again destroys the earlier bank.
        auto& b = *(banks[id] = std::make_unique<MemoryBank>(id, count, slot));
        return b.DeviceLayout(static_cast<size_t>(raw));
    }
    DataFile* File(int driver) override
    {
        auto it = banks.find(driver);
        // A driver that the test did not add gives null, which is how the reader learns that the
        // set lacks that bank.
        return it == banks.end() ? nullptr : &it->second->file;
    }
    DataFile* Global() override { return File(9884); }
    void Notice(const char* text) override { notices.emplace_back(text); }
    void Monitor(const char* text) override { monitor.emplace_back(text); }
    void PatchRead(int driver, int patch) override { read.emplace_back(driver, patch); }
    // Raw bytes of a patch.
    Bytes Raw(int id, int patch, size_t n)
    {
        // Unpacks the first n raw bytes of the patch, so that tests can compare them with unpacked
        // file data. The bank must have been added first.
        Bytes out(n);
        nautilus::ReadRaw(nautilus::PatchData(File(id), patch), 0, out.data(), n);
        return out;
    }

    std::map<int, std::unique_ptr<MemoryBank>> banks;
    std::vector<std::string> notices;
    std::vector<std::string> monitor;
    std::vector<std::pair<int, int>> read;
};

// Makes a predictable object: byte j is i * 7 + j + seed, modulo 256. Item 1 with seed 1 starts 8,
// 9, 10. The size does not affect the values, so a shorter item is the beginning of a longer one,
// and a cut item can be compared with Item at the shorter size.
Bytes Item(uint32_t i, uint32_t size, uint8_t seed = 1)
{
    Bytes b;
    for (uint32_t j = 0; j < size; ++j)
        b.push_back(static_cast<uint8_t>(i * 7 + j + seed));
    return b;
}

TEST(PcgRead, RefusedFilesChangeNoBank)
{
    const Bytes good = Outer("CMB1", 4, BankChunk("CBK1", 4, 2, 20, 0));
    Bytes noKorg = File(good);
    noKorg[0] = 'k';
    Bytes otherMaker = File(good);
    otherMaker[4] = 0x68;
    Bytes otherModel = File(good);
    otherModel[6] = 3;
    // Byte 19 is the last letter of the PCG1 tag at bytes 16 to 19.
    Bytes noPcg1 = File(good);
    noPcg1[19] = '2';
    // Bytes 20 to 23 hold the total size with the low byte last, so adding 1 here claims one byte
    // more than the file has.
    Bytes pastEnd = File(good);
    pastEnd[23] += 1;
    // Byte 12 is the top byte of the count, which becomes 0x40000002. Times 20 that is
    // 0x500000028, and a product kept in 32 bits would wrap to 0x28 = 40, exactly the real data
    // size. The case therefore also catches a check made in too narrow a type.
    Bytes hugeCount = BankChunk("CBK1", 4, 2, 20, 1);
    hugeCount[12] = 0x40;  // count × item size far beyond the chunk
    // Byte 4 is the top byte of the outer chunk's own size, so this chunk claims about 2 GB while
    // the file's total stays truthful.
    Bytes hugeChunk = Outer("CMB1", 4, BankChunk("CBK1", 4, 2, 20, 1));
    hugeChunk[4] = 0x7F;
    // The cut takes 30 bytes, more than the kit's 10 bytes of data. The total size is lowered by
    // the same 30, so the header still agrees with the file and the fault has to be found in the
    // chunks. Only the low size byte is changed, which works as long as it needs no borrow.
    Bytes cutShort = File(good + Outer("DKT1", 3, BankChunk("DBK1", 3, 1, 10, 0)));
    cutShort.erase(cutShort.end() - 30, cutShort.end());
    cutShort[23] = static_cast<uint8_t>(cutShort[23] - 30);
    const Bytes empty = File({});
    // Keeps the 24 bytes up to the end of the total size field, with no chunk after them.
    const Bytes headerOnly(empty.begin(), empty.begin() + 24);
    struct Case {
        const char* what;
        Bytes file;
        int error;
    };
    const Case cases[] = {
        {"no KORG", noKorg, 1},
        {"another maker's product byte", otherMaker, 2},
        {"another model", otherModel, 3},
        {"no PCG1", noPcg1, 4},
        {"an unknown chunk after a good one", File(good + Outer("XYZ1", 0, {})), 6},
        {"total size beyond the file", pastEnd, 6},
        {"count × item size beyond the chunk", File(good + Outer("CMB1", 4, hugeCount)), 6},
        {"a chunk beyond the total", File(good + hugeChunk), 6},
        {"a chunk cut short", cutShort, 6},
        {"three bytes", Bytes{'K', 'O', 'R'}, 1},
        {"header only", headerOnly, 6},
    };
    // Indexed by error code. Entries 0 and 5 are fillers, since no case here expects those codes.
    static const char* const kTexts[] = {"", "Invalid PCG header", "Not a Nautilus PCG file",
                                         "Can only import Nautilus PCG files", "Nautilus PCG1 not found", "",
                                         "Invalid block descriptor encountered"};
    for (const Case& c : cases) {
        Banks banks;
        auto& combi = banks.Add(9888, 2, 20);
        // Several cases put a good chunk for this very bank ahead of the bad one. An unchanged
        // body therefore shows that the whole file is checked before the first patch is written.
        const Bytes before = combi.body;
        EXPECT_EQ(nautilus::pcg::Read(c.file.data(), c.file.size(), banks), c.error) << c.what;
        EXPECT_EQ(combi.body, before) << c.what;
        EXPECT_FALSE(combi.Defined(0)) << c.what;
        EXPECT_STREQ(nautilus::pcg::ErrorText(c.error), kTexts[c.error])
            << c.what;
    }
}

TEST(PcgRead, BankChunksFillTheirBanks)
{
    Banks banks;
    banks.Add(9888, 2, 20);
    banks.Add(9896, 2, 20);
    auto& arp1 = banks.Add(10001, 1024, 6);
    auto& arp2 = banks.Add(10002, 1024, 6);
    auto& user = banks.Add(10003, 4, 6);
    // Byte 11 belongs to the stored checksum, so flipping one bit spoils the sum and leaves the
    // data and sizes intact. The spoilt bank stands first in its chunk, which shows that reading
    // goes on with the bank after it.
    Bytes badSum = BankChunk("CBK1", 4, 2, 20, 0x20001);
    badSum[11] ^= 1;
    // The second combination bank has 3 items of 24 bytes for a bank of 2 patches of 20, so both
    // the count and the length are too large. DIV1 is passed over without an error, unlike the
    // unknown tags in the refused files.
    const Bytes file = File(Outer("CMB1", 4, badSum + BankChunk("CBK1", 4, 3, 24, 0)) +
                            Outer("DIV1", 0, Bytes(8, 0)) +
                            Outer("ARP1", 1, BankChunk("ABK1", 1, 1500, 8, 0) + BankChunk("ABK1", 1, 2, 8, 1, 9)));
    ASSERT_EQ(nautilus::pcg::Read(file.data(), file.size(), banks), 0);
    // A bad checksum skips that bank only.
    EXPECT_EQ(banks.monitor, std::vector<std::string>{"PCG Import error! Csum calculation error."});
    EXPECT_FALSE(banks.banks[9896]->Defined(0));
    // More items than patches and longer items than patches are cut.
    EXPECT_EQ(banks.Raw(9888, 1, 20), Item(1, 20));
    EXPECT_TRUE(banks.banks[9888]->Defined(1));
    // 1,500 patterns: 1,024 into the first bank, 476 into the second.
    EXPECT_EQ(banks.Raw(10001, 1023, 6), Item(1023, 6));
    EXPECT_EQ(banks.Raw(10002, 0, 6), Item(1024, 6));
    // Item 1499 is the last one and lands at 1499 - 1024 = 475, so patch 476 must stay undefined.
    EXPECT_EQ(banks.Raw(10002, 475, 6), Item(1499, 6));
    EXPECT_TRUE(arp2.Defined(475));
    EXPECT_FALSE(arp2.Defined(476));
    EXPECT_TRUE(arp1.Defined(0));
    // Bank index 1 is the user patterns.
    EXPECT_EQ(banks.Raw(10003, 1, 6), Item(1, 6, 9));
    EXPECT_FALSE(user.Defined(2));
    EXPECT_EQ(banks.read.front(), (std::pair<int, int>{9888, 0}));
    // Two combinations, 1,500 patterns and two user patterns are reported. The dropped third
    // combination and the bank with the bad checksum are not, which is also why the first report
    // is for 9888.
    EXPECT_EQ(banks.read.size(), 2u + 1500 + 2);
}

TEST(PcgRead, OldFormatsAreConvertedOrRefused)
{
    struct Case {
        const char* what;
        Bytes file;
        int driver;
        bool defined;
        const char* notice;
        const char* dataType;
    };
    // The low part of the bank number is an offset: 0x20000 is drum kit bank 9938 in the test
    // below, and 0x2000D is 13 further, 9951. Formats on both sides of the limits are covered, for
    // example drum kits of format 1 and of format 3.
    const Case cases[] = {
        {"HD-1 programs of format 5", File(Outer("PRG1", 5, BankChunk("PBK1", 5, 2, 30, 0))), 9903, false,
         "HD-1 Programs must be format 6 or higher.\nPlease resave the PCG file on the Nautilus", "HD-1"},
        {"EXi programs of format 6", File(Outer("PRG1", 6, BankChunk("MBK1", 6, 2, 30, 0x20019))), 10446, true,
         nullptr, "EXi"},
        {"combinations of format 3", File(Outer("CMB1", 3, BankChunk("CBK1", 3, 2, 30, 0x20006))), 9901, false,
         "Combinations must be in format 4 or higher.\nPlease resave the PCG file on the Nautilus", ""},
        {"drum kits of format 1", File(Outer("DKT1", 1, BankChunk("DBK1", 1, 2, 30, 0x2000D))), 9951, false,
         "Drumkits must be in format 2 or higher.\nPlease resave the PCG file on the Nautilus", ""},
        {"drum kits of format 3", File(Outer("DKT1", 3, BankChunk("DBK1", 3, 2, 30, 0))), 9937, true, nullptr, ""},
        {"wave sequences of format 1", File(Outer("WSQ1", 1, BankChunk("WBK1", 1, 2, 30, 0x20012))), 10459, true,
         nullptr, ""},
    };
    for (const Case& c : cases) {
        Banks banks;
        auto& bank = banks.Add(c.driver, 2, 30);
        ASSERT_EQ(nautilus::pcg::Read(c.file.data(), c.file.size(), banks), 0) << c.what;
        // The bytes arrive even for a refused format. Refusal shows in the patches staying
        // undefined and in the notice, not in an untouched bank.
        EXPECT_EQ(banks.Raw(c.driver, 1, 30), Item(1, 30)) << c.what;
        EXPECT_EQ(bank.Defined(0), c.defined) << c.what;
        EXPECT_EQ(bank.Defined(1), c.defined) << c.what;
        EXPECT_EQ(banks.notices, c.notice ? std::vector<std::string>{c.notice} : std::vector<std::string>{}) << c.what;
        EXPECT_STREQ(bank.synth.m_dataType, c.dataType) << c.what;
    }
}

TEST(PcgRead, OldKitsAndSequencesGainSampleIdentifiers)
{
    // One old kit: a 24-byte head, 128 keys of eight 18-byte layers and 28 more bytes.
    constexpr uint32_t kOldKit = 24 + 128 * (8 * 18 + 28);
    // A layer grows from 18 to 34 bytes by a 16-byte identifier, so a key takes 300 bytes instead
    // of 172 and the kit 38,424 instead of 22,040.
    constexpr uint32_t kNewKit = 24 + 128 * (8 * 34 + 28);
    const Bytes kit = Item(0, kOldKit, 3);
    Banks banks;
    banks.Add(9938, 1, kNewKit);
    const Bytes file = File(Outer("DKT1", 2, BankChunk("DBK1", 2, 1, kOldKit, 0x20000, 3)));
    ASSERT_EQ(nautilus::pcg::Read(file.data(), file.size(), banks), 0);
    const Bytes grown = banks.Raw(9938, 0, kNewKit);
    // The identifier that the conversion inserts after the first byte of a layer, the same one in
    // all the layers checked here.
    const Bytes uuid = {'K', 'O', 'R', 'G', 0, 0, 0, 0, 0, 0, 0, 0, 'M', 'S', 0, 0};
    EXPECT_EQ(Bytes(grown.begin(), grown.begin() + 24), Bytes(kit.begin(), kit.begin() + 24));
    struct Layer {
        int key, layer;
    };
    // The first and last layers of the kit, the last layer of the first key and one in the middle,
    // so a wrong stride for keys or layers shows up. For key 127, layer 7 the offsets are 21,994
    // in the old kit and 38,362 in the new one.
    for (const Layer l : {Layer{0, 0}, Layer{0, 7}, Layer{77, 3}, Layer{127, 7}}) {
        const size_t oldAt = 24 + size_t(l.key) * 172 + size_t(l.layer) * 18;
        const size_t newAt = 24 + size_t(l.key) * 300 + size_t(l.layer) * 34;
        EXPECT_EQ(grown[newAt], kit[oldAt]);
        EXPECT_EQ(Bytes(grown.begin() + long(newAt) + 1, grown.begin() + long(newAt) + 17), uuid);
        // The old second byte follows the whole identifier.
        EXPECT_EQ(grown[newAt + 17], kit[oldAt + 1]);
        EXPECT_EQ(Bytes(grown.begin() + long(newAt) + 18, grown.begin() + long(newAt) + 34),
                  Bytes(kit.begin() + long(oldAt) + 2, kit.begin() + long(oldAt) + 18));
    }
    // The 28 bytes after a key's eight layers must move along unchanged: for key 5 from offset
    // 1,028 to 1,796.
    const size_t oldTail = 24 + 5 * 172 + 8 * 18;
    const size_t newTail = 24 + 5 * 300 + 8 * 34;
    EXPECT_EQ(Bytes(grown.begin() + long(newTail), grown.begin() + long(newTail) + 28),
              Bytes(kit.begin() + long(oldTail), kit.begin() + long(oldTail) + 28));

    // A sequence of format 0: a 40-byte head and 64 steps.
    const Bytes sequence = Item(0, 40 + 64 * 18, 5);
    const Bytes step = nautilus::pcg::UpdateWavesequence(sequence.data(), sequence.size());
    ASSERT_EQ(step.size(), 40u + 64 * 34);
    // The last step starts at 1,174 in the old data and at 2,182 in the new. Its second byte moves
    // behind the identifier, and the check below compares the final byte of both buffers, 1,191
    // with 2,215.
    EXPECT_EQ(step[40 + 63 * 34 + 17], sequence[40 + 63 * 18 + 1]);
    EXPECT_EQ(step[40 + 63 * 34 + 33], sequence[40 + 63 * 18 + 17]);
}

// ---- the commands, through the file panel ----------------------------------------------------------

class GlobalPcg : public tvtest::NautilusGlobalHost {
protected:
    GlobalPcg()
    {
        // The hook is a plain function pointer, so the lambda captures nothing and gets the
        // fixture through self. It logs which panel was asked for and answers with a pointer into
        // path, which must not change while the caller uses it; an empty path answers null.
        HsSetFilePanelHook(
            [](const HsFilePanel& asked, void* self) -> const char* {
                auto* test = static_cast<GlobalPcg*>(self);
                test->panels.push_back(std::string(asked.open ? "open " : "save ") + (asked.title ? asked.title : ""));
                return test->path.empty() ? nullptr : test->path.c_str();
            },
            this);
        path = tvtest::MakeTempDir("pcg") + "/User.PCG";
        // Matches the 300 raw bytes that FillSet writes as the global object.
        synth.m_paramCount = 300;
    }
    ~GlobalPcg() override
    {
        // The hook holds a pointer to this fixture, so it has to go before the fixture does.
        HsSetFilePanelHook(nullptr, nullptr);
    }
    struct Shape {
        int id, count, raw;
        const char* dataType;
    };
    // Every kind of bank the file carries, each patch filled with its own bytes.
    void FillSet(uint8_t seed)
    {
        static const Shape kShapes[] = {
            {9886, 2, 64, ""},     {9903, 2, 3700, "HD-1"}, {10440, 3, 90, "EXi"}, {9888, 2, 70, ""},
            {9901, 1, 70, ""},     {9937, 2, 80, ""},        {9953, 1, 50, ""},     {10459, 2, 50, ""},
            {10001, 3, 40, ""},    {10002, 2, 40, ""},       {10003, 2, 40, ""},
        };
        // Destroys the earlier banks, so references to them must not be kept across a call.
        callback->set.banks.clear();
        for (const Shape& s : kShapes) {
            const int slot = 12 + static_cast<int>(nautilus::PackedLength(static_cast<size_t>(s.raw))) + 1;
            auto& bank = callback->set.Add(s.id, s.count, slot).DeviceLayout(static_cast<size_t>(s.raw));
            std::snprintf(bank.synth.m_dataType, sizeof bank.synth.m_dataType, "%s", s.dataType);
            // Each slot a dump: its head, the object, F7.
            for (int p = 0; p < s.count; ++p) {
                // Byte 10 carries the patch number. Heads are written for seed 0 as well, because
                // Bodies compares whole slots and a blank set must differ from a filled one in its
                // objects alone.
                const Bytes head = {0xF0, 0x42, 0x30, 0x00, 0x01, 0x5D, 0x73, 0x00, 0x00, 0x00, static_cast<uint8_t>(p), 0x00};
                std::copy(head.begin(), head.end(), bank.Slot(p));
                bank.Slot(p)[slot - 1] = 0xF7;
            }
            if (seed == 0)
                continue;
            for (int p = 0; p < s.count; ++p) {
                // The item number mixes patch and bank id, so neighbouring patches and banks get
                // different bytes and data read into the wrong place would be noticed.
                const Bytes raw = Item(static_cast<uint32_t>(p * 31 + s.id), static_cast<uint32_t>(s.raw), seed);
                nautilus::WriteRaw(nautilus::PatchData(&bank.file, p), raw.data(), raw.size());
                bank.Define(p);
            }
        }
        std::fill(global.begin(), global.end(), 0);
        if (seed != 0) {
            const Bytes raw = Item(9884, 300, seed);
            nautilus::WriteRaw(nautilus::PatchData(&own, 0), raw.data(), raw.size());
        }
    }
    std::map<int, Bytes> Bodies()
    {
        std::map<int, Bytes> bodies;
        for (auto& [id, bank] : callback->set.banks)
            bodies[id] = Bytes(bank->body.begin(), bank->body.end());
        bodies[9884] = Bytes(global.begin(), global.end());
        return bodies;
    }

    std::string path;
    std::vector<std::string> panels;
};

TEST_F(GlobalPcg, AWholeSetWrittenReadsBackTheSame)
{
    FillSet(0x41);
    const auto written = Bodies();
    panel->Fn(68, 0, 0, 0, 0);
    EXPECT_EQ(Alerts(), std::vector<std::string>{"PCG Save|Finished writing PCG file"});
    // Seed 0 rebuilds the banks blank and undefined and clears the global object, so whatever
    // matches afterwards came from the file.
    FillSet(0);
    Alerts().clear();
    panel->Fn(65, 0, 0, 0, 0);
    EXPECT_EQ(panels, (std::vector<std::string>{"save Save PCG as", "open Select PCG File"}));
    // The first alert is the question whether to overwrite the set's banks, the second the closing
    // message.
    ASSERT_EQ(Alerts().size(), 2u);
    EXPECT_EQ(Alerts()[1], "PCG Load|Finished loading PCG file");
    EXPECT_EQ(Bodies(), written);
    // Written again, the file is the same to the byte.
    const std::string file = tvtest::ReadFileBytes(path);
    panel->Fn(68, 0, 0, 0, 0);
    EXPECT_TRUE(tvtest::ReadFileBytes(path) == file);
    for (auto& [id, bank] : callback->set.banks)
        for (DWORD p = 0; p < bank->synth.m_patchCount; ++p)
            EXPECT_TRUE(bank->Defined(static_cast<int>(p))) << id << " " << p;
    EXPECT_STREQ(callback->Bank(9903)->synth.m_dataType, "HD-1");
    EXPECT_STREQ(callback->Bank(10440)->synth.m_dataType, "EXi");
    // The set window rebuilds its references once, and the set is to be saved.
    EXPECT_EQ(callback->set.Sent(33142).size(), 1u);
    EXPECT_EQ(callback->set.Sent(32972).size(), 1u);
}

TEST_F(GlobalPcg, AFailedWriteKeepsTheOldFile)
{
    FillSet(0x41);
    panel->Fn(68, 0, 0, 0, 0);
    const std::string before = tvtest::ReadFileBytes(path);
    // The old file must be larger than the limit used below. The second set has the same shapes,
    // so its write is then certain to hit that limit.
    ASSERT_GT(before.size(), 4096u);
    // Other contents than in the first file, so that even a partly replaced file would differ from
    // the copy in before.
    FillSet(0x52);
    Alerts().clear();
    tvtest::WithFileSizeLimit(4096, [&] { panel->Fn(68, 0, 0, 0, 0); });
    EXPECT_EQ(Alerts(), std::vector<std::string>{
                            "PCG File Create|The PCG file could not be written; the old file is unchanged."});
    EXPECT_EQ(tvtest::ReadFileBytes(path), before);
}

TEST_F(GlobalPcg, ReadErrorsAndPlacesAreTold)
{
    struct Case {
        const char* what;
        bool inSet;
        int button;  // 0 Yes
        std::string file;
        std::vector<std::string> alerts;
    };
    const std::string box = "PCG File Load|Loading a PCG file will overwrite\nbanks in the current Set.\nAre you sure you want to continue?";
    const Bytes wrong = File(Outer("ABCD", 0, {}));
    // The first two cases stop before the file matters, so its content can be empty. In the third,
    // the closing message still follows the read error, so that message alone does not mean the
    // banks were loaded.
    const Case cases[] = {
        {"outside a set", false, 0, "", {"PCG File Load|PCG Files can only be loaded in a Set"}},
        {"not confirmed", true, 1, "", {box}},
        {"a refused file", true, 0, std::string(wrong.begin(), wrong.end()),
         {box, "PCG File Read Error|Invalid block descriptor encountered", "PCG Load|Finished loading PCG file"}},
    };
    for (const Case& c : cases) {
        callback->inSet = c.inSet;
        button = c.button;
        tvtest::WriteFileBytes(path, c.file);
        Alerts().clear();
        panel->Fn(65, 0, 0, 0, 0);
        EXPECT_EQ(Alerts(), c.alerts) << c.what;
    }
    // Writing has the same condition as reading: outside a set a single alert appears and no
    // completion message follows.
    callback->inSet = false;
    Alerts().clear();
    panel->Fn(68, 0, 0, 0, 0);
    EXPECT_EQ(Alerts(), std::vector<std::string>{"PCG File Create|PCG Files can only be created in a Set"});
}

}  // namespace
