// The sample catalogue's cache file "SampleInfo.bin": its bytes, reading a cut or damaged file
// as far as it goes, a failed write, when nothing is written, and a second start that answers
// from the file before the device is asked.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/FileSizeLimit.h"
#include "tests/support/panels/SampleCatalogue.h"
#include "tests/support/panels/SampleListsHost.h"

namespace {

using tvtest::Bytes;

// Tests here move a catalogue between the device emulator, the library's memory and the file. Most
// fill it with Pass, take the bytes through File, restart the library on them and compare. Program
// type, environment and the set flag decide whether the file is read or written, so tests change
// them between steps.
class SampleListsCache : public tvtest::SampleListsHost {
protected:
    // Type 2 is a program type whose cache is read and written; type 5 gets neither.
    SampleListsCache() { basics.programType = 2; }

    // A whole pass against the device's catalogue.
    void Pass(int samples = 5)
    {
        device.samples = tvtest::DemoSamples(samples, 2);
        Start();
        Clock(1000);
        Fn(58);
        Converse();
    }
    std::string File() const { return tvtest::ReadFileBytes(CacheFile()); }
    void Write(const std::string& bytes) const
    {
        std::filesystem::create_directories(basics.dataPath + "/Korg Nautilus");
        tvtest::WriteFileBytes(CacheFile(), bytes);
    }
    // The library started again on the file.
    void StartOn(const std::string& bytes)
    {
        // The order matters: the bytes must be on disk before Start reads them, and the request
        // list is emptied after Reload so that it holds only what the new start asks.
        Write(bytes);
        Reload();
        callback->requests.clear();
        Start();
    }
    // The device's catalogue as a loaded file gives it: no library is known to be loaded.
    static tvtest::SampleCatalogue Unloaded(tvtest::SampleCatalogue catalogue)
    {
        for (tvtest::CatalogueLibrary& library : catalogue.libraries)
            library.loaded = false;
        return catalogue;
    }
};

// Takes exactly four bytes, so a shorter tag must bring its own blank, as "DRM " and "IDX " do.
std::string Tag(const char* text) { return std::string(text, 4); }
// The count is written as it lies in memory: on a little-endian machine 1 becomes 01 00 00 00.
std::string Count(uint32_t n) { return std::string(reinterpret_cast<const char*>(&n), 4); }

// The size adds up as 8 bytes of signature, 7 parts of 8 (tag and zero count), INDX 4, four IDX
// parts 32, SLST 4, four LST parts 32 and LONG 8: 144.
TEST_F(SampleListsCache, AnEmptyCatalogueWritesItsPartsIn144Bytes)
{
    Start();
    // Selector 1 writes only a changed catalogue, and no reply has changed this one, so the flag
    // is set by hand. A successful write clears it again.
    Catalogue()->m_changed = 1;
    Fn(1);
    std::string expected = "KRONOSSI";
    for (const char* part : {"EXID", "UUID", "SHRT", "TYPE", "WSBL", "STR1", "DRM "})
        expected += Tag(part) + Count(0);
    expected += Tag("INDX");
    for (int kind = 0; kind < 4; ++kind)
        expected += Tag("IDX ") + Count(0);
    expected += Tag("SLST");
    for (int kind = 0; kind < 4; ++kind)
        expected += Tag("LST ") + Count(0);
    expected += Tag("LONG") + Count(0);
    EXPECT_EQ(File(), expected);
    EXPECT_EQ(File().size(), 144u);
    EXPECT_EQ(Catalogue()->m_changed, 0);
}

TEST_F(SampleListsCache, ABankRecordHoldsItsNamesAndSamples)
{
    Start();
    const std::array<uint8_t, 16> uuid = tvtest::FactoryUuidOf(6);
    // The last reply carries load bits by sample number: its ninth byte, 0x40, is bit 6 of byte 8,
    // so 8 * 8 + 6 = 70. Sample 70 is loaded and sample 12 is not.
    Answer({Installed({LibraryEntry(uuid, 1, "Vox", "Vox Choir")}),
            Reply2(2, &uuid, Join({SampleEntry(12, "A", 3), SampleEntry(70, "BC", 0)})),
            Reply2(7, &uuid, {0, 0, 0, 0, 0, 0, 0, 0, 0x40})});
    Fn(1);
    const std::string file = File();
    const size_t record = file.find("SBNK");
    ASSERT_NE(record, std::string::npos);
    std::string expected = "SBNK" + std::string(uuid.begin(), uuid.end());
    // The second UUID is the bank's lookup form, with bit 0 of the last byte set for stereo.
    expected += std::string(uuid.begin(), uuid.end() - 1) + static_cast<char>(uuid[15] | 1);
    expected += std::string{1, 0} + "\x05Vox s" + "\x10Vox Choir stereo" + Count(2);
    // After the name come number, loaded flag and start offset. The literal is split after \x01
    // because a hex escape takes every hex digit that follows: "\x01A" would be the single byte
    // 1A.
    expected += "SMPL" + std::string("\x01" "A") + Count(12) + Count(0) + Count(3);
    expected += "SMPL" + std::string("\x02" "BC") + Count(70) + Count(1) + Count(0);
    EXPECT_EQ(file.substr(record, expected.size()), expected);
    EXPECT_EQ(expected.size(), 4 + 16 + 16 + 1 + 1 + (1 + 5) + (1 + 16) + 4 + (4 + 2 + 12) + (4 + 3 + 12));
    // The stereo bank is the kind 2 block's; the blocks of kinds 3 and 4 follow, empty.
    EXPECT_EQ(file.substr(record + expected.size()),
              Tag("LST ") + Count(0) + Tag("LST ") + Count(0) + Tag("LONG") + Count(1) + "\x09Vox Choir");
}

TEST_F(SampleListsCache, SavedLoadedAndSavedAgainTheBytesStayTheSame)
{
    Pass();
    Catalogue()->m_changed = 1;
    Fn(1);
    const std::string saved = File();
    // More than the 144 bytes of an empty catalogue, so the round trip really carries libraries
    // and banks.
    ASSERT_GT(saved.size(), 144u);
    StartOn(saved);
    EXPECT_EQ(tvtest::CatalogueDifference(*Catalogue2(), Unloaded(device.samples)), "");
    // With the first file gone, the last comparison can only be met by bytes written from the
    // loaded catalogue.
    std::filesystem::remove(CacheFile());
    Catalogue()->m_changed = 1;
    Fn(1);
    EXPECT_TRUE(File() == saved);
}

TEST_F(SampleListsCache, APassWritesTheFileAndTheNextStartAnswersFromIt)
{
    Pass();
    ASSERT_TRUE(std::filesystem::exists(CacheFile()));
    Reload();
    callback->requests.clear();
    Start();
    EXPECT_EQ(Fn(25), 1);
    EXPECT_TRUE(callback->requests.empty());
    EXPECT_EQ(Catalogue()->m_exsKnown, 1);
    EXPECT_EQ(tvtest::CatalogueDifference(*Catalogue2(), Unloaded(device.samples)), "");
    // The file gives no loaded state, but the list still needs one entry per library, because a
    // later reply marks entries by position.
    EXPECT_EQ(Catalogue()->m_exsLoaded.GetSize(), static_cast<int>(Catalogue2()->m_libraries.size()));
    // A later loaded-libraries reply marks them by place as before.
    Answer({Reply2(5, nullptr, Bytes(device.samples.libraries[1].uuid.begin(), device.samples.libraries[1].uuid.end()))});
    EXPECT_EQ(Catalogue()->m_exsLoaded.GetAt(1), 1u);
}

TEST_F(SampleListsCache, NothingIsWrittenWhereNoFileBelongs)
{
    struct Case {
        const char* what;
        int programType;
        int environment;
        bool inSet;
    };
    const Case cases[] = {
        {"the single-instrument editor", 5, 0, true},
        {"inside a plug-in host", 2, 1, true},
        {"an editor outside a set", 2, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(basics.dataPath + "/Korg Nautilus");
        Reload();
        basics.programType = c.programType;
        basics.environment = c.environment;
        callback->inSet = c.inSet;
        Pass();
        Catalogue()->m_changed = 1;
        if (c.inSet)
            Fn(1);
        EXPECT_FALSE(std::filesystem::exists(CacheFile()));
        // In the two cases inside a set the pass did complete, so the absent file is not the
        // result of an unfinished catalogue.
        EXPECT_EQ(Fn(25), c.inSet ? 1 : 0);
    }
    // Without changes since the last write there is nothing to write.
    Reload();
    basics.programType = 2;
    basics.environment = 0;
    callback->inSet = true;
    Pass();
    // The pass has written the file and cleared the changed flag. Selector 1 must therefore leave
    // the deleted file absent.
    std::filesystem::remove(CacheFile());
    Fn(1);
    EXPECT_FALSE(std::filesystem::exists(CacheFile()));
}

TEST_F(SampleListsCache, AFailedWriteKeepsTheOldFileAndSaysSo)
{
    Start();
    Catalogue()->m_changed = 1;
    Fn(1);
    const std::string before = File();
    ASSERT_EQ(before.size(), 144u);
    // A pass whose end writes nothing, then its catalogue written where the file cannot grow.
    basics.programType = 5;
    // A sample record takes at least 17 bytes (tag 4, length byte 1, three numbers 12), so one
    // bank of 200 needs 3,400 and the catalogue's several banks pass the limit of 4,096 below.
    Pass(200);
    basics.programType = 2;
    basics.monitor.clear();
    Catalogue()->m_changed = 1;
    tvtest::WithFileSizeLimit(4096, [&] { Fn(1); });
    EXPECT_TRUE(File() == before);
    EXPECT_EQ(basics.monitor, std::vector<std::string>{"Failed to create Nautilus SampleInfo file"});
    // The flag stays set after a failure, so the catalogue still counts as unsaved.
    EXPECT_EQ(Catalogue()->m_changed, 1);
}

TEST_F(SampleListsCache, WhereNoFileBelongsNoneIsRead)
{
    Pass();
    const std::string file = File();
    ASSERT_FALSE(file.empty());
    // The single-instrument editor, and a tool that loads the libraries before any program has
    // started (whose data folder would be made by asking for it).
    for (int type : {5, -1}) {
        SCOPED_TRACE(type);
        basics.programType = type;
        basics.monitor.clear();
        StartOn(file);
        EXPECT_EQ(Fn(25), 0);
        // Not even the message about a file that cannot be opened appears.
        EXPECT_TRUE(basics.monitor.empty());
    }
}

TEST_F(SampleListsCache, AMissingFileIsToldAndLeavesTheCatalogue)
{
    Pass();
    std::filesystem::remove(CacheFile());
    basics.monitor.clear();
    // There is no Reload here: the catalogue of the pass is still in memory, loaded flags
    // included, which is why it is compared with the device's catalogue itself and not with
    // Unloaded.
    Start();
    EXPECT_EQ(basics.monitor, std::vector<std::string>{"Failed to open Nautilus SampleInfo file"});
    EXPECT_EQ(Fn(25), 1);
    EXPECT_EQ(tvtest::CatalogueDifference(*Catalogue2(), device.samples), "");
}

TEST_F(SampleListsCache, ADamagedTypePartLoadsTheLibrariesUpToIt)
{
    Pass();
    std::string file = File();
    const size_t type = file.find("TYPE");
    ASSERT_NE(type, std::string::npos);
    // The tag becomes "TXPE". EXID, UUID and SHRT stand before it and are kept; types, banks and
    // long names come from later parts and stay empty.
    file[type + 1] = 'X';
    StartOn(file);
    const Nautilus::SampleInfoV2& info = *Catalogue2();
    ASSERT_EQ(info.m_libraries.size(), 5u);
    EXPECT_EQ(info.m_libraries[2].uuid, device.samples.libraries[2].uuid);
    EXPECT_STREQ(info.m_libraries[1].shortName, "EXs1");
    for (const auto& library : info.m_libraries)
        EXPECT_EQ(library.type, 0);
    for (int kind = 0; kind < 4; ++kind)
        EXPECT_TRUE(info.m_banks[kind].empty());
    EXPECT_STREQ(info.m_exsNames.GetAt(1), "");
    EXPECT_EQ(info.m_exsLoaded.GetSize(), 5);
    EXPECT_EQ(Fn(25), 0);
    EXPECT_EQ(info.m_exsKnown, 0);
}

// Files cut short anywhere, and counts far beyond what the file holds, load as far as they go:
// never a read past the end, the parallel lists in step, the complete flag clear.
TEST_F(SampleListsCache, CutFilesAndHugeCountsStopAtTheirEnd)
{
    Pass(3);
    const std::string whole = File();
    std::vector<size_t> cuts;
    for (const char* tag : {"EXID", "UUID", "SHRT", "TYPE", "WSBL", "STR1", "DRM ", "INDX", "IDX ", "SLST", "LST ",
                            "SBNK", "SMPL", "LONG"}) {
        const size_t at = whole.find(tag);
        ASSERT_NE(at, std::string::npos) << tag;
        // Four places for each tag: just before it, inside it, two bytes into what follows, and a
        // little past the first eight bytes. Where a count follows the tag, +6 splits that count.
        for (size_t cut : {at, at + 3, at + 6, at + 9})
            cuts.push_back(cut);
    }
    cuts.push_back(whole.size() - 1);
    std::vector<size_t> counts;
    for (const char* tag : {"EXID", "UUID", "SHRT", "TYPE", "WSBL", "IDX ", "LST ", "LONG"})
        counts.push_back(whole.find(tag) + 4);
    // The sample count is the last field before a bank's first SMPL record.
    counts.push_back(whole.find("SMPL") - 4);  // a bank's sample count
    const auto inStep = [&](const char* what) {
        const Nautilus::SampleInfoV2& info = *Catalogue2();
        SCOPED_TRACE(what);
        EXPECT_EQ(Fn(25), 0);
        EXPECT_EQ(info.m_exsNames.GetSize(), static_cast<int>(info.m_libraries.size()));
        EXPECT_EQ(info.m_exsLoaded.GetSize(), static_cast<int>(info.m_libraries.size()));
        for (const auto& banks : info.m_banks)
            for (const auto& bank : banks) {
                EXPECT_EQ(bank->m_numbers.GetSize(), bank->m_names.GetSize());
                EXPECT_EQ(bank->m_references.GetSize(), bank->m_names.GetSize());
            }
    };
    for (size_t cut : cuts) {
        StartOn(whole.substr(0, cut));
        inStep(("cut at " + std::to_string(cut)).c_str());
    }
    for (size_t at : counts) {
        std::string huge = whole;
        // Far more entries than the file can hold, and a negative number if it is taken as a
        // signed 32-bit value.
        const uint32_t count = 0x80000000u;
        std::memcpy(&huge[at], &count, 4);
        StartOn(huge);
        inStep(("count at " + std::to_string(at)).c_str());
    }
    // The undamaged bytes load completely after all the damaged ones, so nothing of those attempts
    // lingers.
    StartOn(whole);
    EXPECT_EQ(Fn(25), 1);
}

}  // namespace
