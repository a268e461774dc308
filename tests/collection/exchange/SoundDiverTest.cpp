// The library import: the container in both byte orders, entries and their fields, the device
// map, the converters and the questions, over fake instrument modules.
#include <gtest/gtest.h>

#include <map>

#include "collection/exchange/SoundDiverImport.h"
#include "helpers/ExchangeParts.h"

using namespace extest;

namespace {

// Builds library files in memory, imports them and checks the data files that come out. The bytes
// are nested from the inside out: Field makes a tagged value, Entry puts the device bytes before
// its fields, and Library wraps the entries in chunks, with Word writing the four-byte numbers in
// either order. The Import fixture passes hooks to the importer that make files from the modules
// map, collect finished files in stored and record questions. Run can be called repeatedly in a
// test, and stored keeps growing until TearDown frees it.
std::string Word(DWORD value, bool little)
{
    std::string bytes(4, '\0');
    // Byte i counts from the lowest, so it goes to place i in little order and to 3 - i in big
    // order.
    for (int i = 0; i < 4; ++i)
        bytes[size_t(little ? i : 3 - i)] = char(value >> (8 * i));
    return bytes;
}

DWORD Id(const char* id)
{
    // The first character takes the top byte, so big order writes "FORM" as it reads and little
    // order writes "MROF". The BYTE casts keep characters above 0x7F from spreading their sign
    // into the higher bits.
    return DWORD(BYTE(id[0])) << 24 | DWORD(BYTE(id[1])) << 16 | DWORD(BYTE(id[2])) << 8 | BYTE(id[3]);
}

std::string Field(BYTE tag, const std::string& content)
{
    std::string field(1, char(tag));
    size_t size = content.size();
    std::string length;
    // The last length byte has its top bit clear. Higher groups of 7 bits go in front with the bit
    // set, so 199 = 1 * 128 + 71 becomes 0x81 0x47, and an empty content still gets one zero byte.
    length.insert(length.begin(), char(size & 0x7F));
    while ((size >>= 7) != 0)
        length.insert(length.begin(), char(0x80 | (size & 0x7F)));
    return field + length + content;
}

std::string Entry(const std::string& device, const std::string& fields)
{
    // The head is 12 bytes: one zero, three device bytes and eight zeros.
    return std::string(1, '\0') + device + std::string(8, '\0') + fields;
}

std::string Library(const std::vector<std::string>& entries, bool little)
{
    std::string chunks;
    for (const std::string& entry : entries)
        chunks += Word(Id("LENT"), little) + Word(DWORD(entry.size()), little) + entry;
    // A chunk that is no entry follows the entries, so each whole library also checks that the
    // import gets past it.
    chunks += Word(Id("OTHR"), little) + Word(2, little) + "xx";
    // The outer size counts the four bytes of "BLSS" as well as the chunks.
    return Word(Id("FORM"), little) + Word(DWORD(chunks.size() + 4), little) + Word(Id("BLSS"), little) +
           chunks;
}

std::string Data(size_t n, int first = 1)
{
    std::string data;
    // Values count up and stay within 7 bits, so a byte that lands in the wrong place shows in a
    // comparison.
    for (size_t i = 0; i < n; ++i)
        data += char((first + int(i)) & 0x7F);
    return data;
}

// Installed fake modules by instrument id: patch size, storage format, name inside the patch.
struct Module {
    DWORD stride;
    BYTE format = 0;
    DWORD nameInPatch = 0;  // 0: names in the name part
    DWORD patches = 1;
};

class Import : public ::testing::Test {
protected:
    SDImportHooks Hooks()
    {
        SDImportHooks hooks;
        hooks.newDataFile = [this](int id) -> DataFile* {
            auto it = modules.find(id);
            // Leaving an id out of the map plays an instrument module that is not installed.
            if (it == modules.end())
                return nullptr;
            const Module& m = it->second;
            DataFile* file = AllocDataFile();
            Synth synth{};
            synth.m_instrumentId = WORD(id);
            synth.m_secondId = WORD(id);
            synth.m_patchCount = 1;
            synth.m_patchStride = m.stride;
            synth.m_dataLength = m.stride;
            synth.m_storageFormat = m.format;
            // A module either keeps names in the separate name part or reserves nameInPatch bytes
            // in the patch itself, so the flag is the opposite of that length.
            synth.m_namesInNamePart = m.nameInPatch == 0 ? 1 : 0;
            synth.m_nameLength = m.nameInPatch;
            AllocChunk(&file->m_pShdr, &file->m_shdrLen, sizeof synth, &synth);
            AllocChunk(&file->m_pBody, &file->m_bodyLen, m.stride);
            // Cleared, so that bytes the import does not write compare as zero.
            std::memset(file->m_pBody, 0, m.stride);
            AllocChunk(&file->m_pName, &file->m_nameLen, 33);
            std::memset(file->m_pName, 0, 33);
            AllocChunk(&file->m_pComm, &file->m_commLen, 256);
            std::memset(file->m_pComm, 0, 256);
            DFXtra xtra{};
            // Set at the start, so that a test can see the import clear it.
            xtra.m_notDefined = 1;
            AllocChunk(&file->m_pXtra, &file->m_xtraLen, sizeof xtra, &xtra);
            return file;
        };
        hooks.infoWithId = [this](int id) -> Synth* {
            return formats.count(id) != 0 ? &formats[id] : nullptr;
        };
        hooks.store = [this](DataFile* file, bool& kept) {
            // Reporting the file as kept leaves it to the fixture, which frees it in TearDown.
            stored.push_back(file);
            kept = true;
            return true;
        };
        hooks.ask = [this](const std::string& text) {
            questions.push_back(text);
            return answer;
        };
        return hooks;
    }
    void TearDown() override
    {
        for (DataFile* file : stored)
            FreeDataFile(file);
    }
    int Run(const std::string& bytes)
    {
        SDImportLibrary import(Hooks());
        return import.ImportBytes(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size());
    }
    std::string Body(size_t i, size_t from, size_t n) const
    {
        return std::string(reinterpret_cast<const char*>(stored[i]->m_pBody) + from, n);
    }

    // Instrument id to module; the first number inside the braces is the patch size, so id 2 takes
    // 16 bytes.
    std::map<int, Module> modules = {{2, {16}}, {416, {144}}, {1854, {200}}, {2461, {8}}};
    std::map<int, Synth> formats;
    std::vector<DataFile*> stored;
    std::vector<std::string> questions;
    int answer = IDYES;
};

// The explicit length is needed because the device bytes include zeros, which would end a plain
// literal early.
const std::string kCasio("\x2C\x00\x00", 3);
const std::string kScale("\x0C\x00\x04", 3);
const std::string kDmPro("\x29\x00\x00", 3);

TEST_F(Import, BothByteOrdersReadAlike)
{
    const std::vector<std::string> entries = {
        Entry(kCasio, Field(1, "Brass") + Field(2, "warm") + Field(3, Data(16)) + Field(0, ""))};
    for (bool little : {false, true}) {
        // Drops the pointer that the previous pass has already freed.
        stored.clear();
        ASSERT_EQ(Run(Library(entries, little)), 0) << little;
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(Body(0, 0, 16), Data(16));
        EXPECT_STREQ(stored[0]->m_pName, "Brass");
        EXPECT_STREQ(stored[0]->m_pComm, "warm");
        EXPECT_STREQ(GetXtraHead(stored[0])->m_instrumentName, "Casio CZ-101/1000");
        EXPECT_EQ(GetXtraHead(stored[0])->m_notDefined, 0);
        FreeDataFile(stored[0]);
    }
    // The loop freed its files, so TearDown must not find the last one and free it again.
    stored.clear();
}

TEST_F(Import, WrongFilesGiveTheirCodes)
{
    // The codes follow the order of the checks: too short for a head, an outer id other than
    // "FORM", then a form type other than "BLSS".
    EXPECT_EQ(Run("FO"), 1);
    EXPECT_EQ(Run("RIFF1234BLSS"), 2);
    EXPECT_EQ(Run(Word(Id("FORM"), false) + Word(4, false) + "AIFF"), 3);
}

TEST_F(Import, ACutFileImportsWholeEntriesOnly)
{
    const std::string entry = Entry(kCasio, Field(3, Data(16)));
    const std::string whole = Library({entry, entry, entry}, false);
    // Keeps the 12-byte head, two whole entries with their 8-byte chunk heads, and the third
    // chunk's head with five bytes of its entry. With entries of 30 bytes that is 12 + 76 + 13 =
    // 101.
    const std::string cut = whole.substr(0, 12 + 2 * (8 + entry.size()) + 8 + 5);
    EXPECT_EQ(Run(cut), 1);
    EXPECT_EQ(stored.size(), 2u);
}

TEST_F(Import, PositionsFindTheLongestNumber)
{
    Synth format{};
    format.m_patchCount = 32;
    formats[2] = format;
    ASSERT_EQ(Run(Library({Entry(kCasio, Field(3, Data(16)) + Field(6, "B12"))}, false)), 0);
    // Without the format the number is read from the text.
    formats.clear();
    ASSERT_EQ(Run(Library({Entry(kCasio, Field(3, Data(16)) + Field(6, "x101"))}, false)), 0);
    ASSERT_EQ(stored.size(), 2u);
    // With a format of 32 patches, position 12 is stored counted from 0.
    EXPECT_EQ(GetXtraHead(stored[0])->m_child, 11u) << "12, not 1";
    EXPECT_EQ(GetXtraHead(stored[0])->m_parent, 0xFFFFu);
    // Without a format the number is stored as written, not lowered by one.
    EXPECT_EQ(GetXtraHead(stored[1])->m_child, 101u);
}

TEST_F(Import, UnknownDevicesAreSkippedAndMissingModulesAsked)
{
    modules.erase(2);
    answer = IDNO;
    ASSERT_EQ(Run(Library({Entry(std::string("\x7E\x7E\x7E", 3), Field(3, Data(4))),
                           Entry(kCasio, Field(3, Data(16))), Entry(kDmPro, Field(3, Data(4)))},
                          false)),
              0);
    // The unknown first device raises no question; only the known device without a module does.
    // The answer No then stops the import before the third entry, and the result is still 0.
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], "The component for Casio CZ-101/1000 Patch was not found!\nPlease install the "
                            "CZ-101/1000 instrument module\nand retry importing the library file.\n\nContinue?");
    EXPECT_TRUE(stored.empty()) << "No ends the import";
}

TEST_F(Import, NamedDevicesNeedTheirNameAndBytes)
{
    // These device bytes are shared by several instruments, so the data itself starts with a
    // zero-ended name that tells them apart. Of the three entries, the second has another last
    // device byte and the third has no zero after its name, so only the first is stored.
    const std::string named("\xFF\x00\x00", 3);
    modules[5813] = {4};
    ASSERT_EQ(Run(Library({Entry(named, Field(3, std::string("9010\0", 5) + Data(4))),
                           Entry(std::string("\xFF\x00\x01", 3), Field(3, std::string("9010\0", 5) + Data(4))),
                           Entry(named, Field(3, "9010 without its end"))},
                          false)),
              0);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(Body(0, 0, 4), Data(4));
}

TEST_F(Import, TheThirteenthScaleStartsANewBank)
{
    std::vector<std::string> entries;
    // Each entry is a 0x7F byte followed by 12 values starting at i. The leading byte is not
    // copied: scale c fills bytes 12 * c to 12 * c + 11, and after twelve scales (144 bytes) the
    // next one opens a second file at 0.
    for (int i = 0; i < 13; ++i)
        entries.push_back(Entry(kScale, Field(3, std::string(1, '\x7F') + Data(12, i))));
    ASSERT_EQ(Run(Library(entries, false)), 0);
    ASSERT_EQ(stored.size(), 2u);
    for (int c = 0; c < 12; ++c)
        EXPECT_EQ(Body(0, size_t(12 * c), 12), Data(12, c)) << c;
    EXPECT_EQ(Body(1, 0, 12), Data(12, 12));
}

TEST_F(Import, ConvertersSpreadAndJoinBytes)
{
    modules[2461] = {8};
    const std::string proteus = std::string("Proteus 2000\0", 13) + std::string("\x01\x02\x7F\x01", 4);
    ASSERT_EQ(Run(Library({Entry(kDmPro, Field(3, Data(3))),
                           Entry(std::string("\xFF\x00\x00", 3), Field(3, proteus))},
                          false)),
              0);
    ASSERT_EQ(stored.size(), 2u);
    // Consecutive source bytes land 8 apart, from 72 on.
    EXPECT_EQ(stored[0]->m_pBody[72], 1);
    EXPECT_EQ(stored[0]->m_pBody[80], 2);
    EXPECT_EQ(stored[0]->m_pBody[88], 3);
    // 14-bit values, low 7 bits first, into consecutive logical bytes (of format 0: their low
    // byte).
    EXPECT_EQ(stored[1]->m_pBody[0], BYTE((2 << 7 | 1) & 0xFF));
    // The pairs give 2 * 128 + 1 = 257, whose low byte is 1, and 1 * 128 + 127 = 255.
    EXPECT_EQ(stored[1]->m_pBody[1], BYTE((1 << 7 | 0x7F) & 0xFF));
}

TEST_F(Import, EntriesWithoutTheNameLeaveItsPlace)
{
    // A patch of 20 bytes whose name takes 10. The entry's 10 data bytes do not include the name,
    // so they must start at byte 10, and the name field fills the front.
    modules[2] = {20, 0, 10};
    ASSERT_EQ(Run(Library({Entry(kCasio, Field(3, Data(10)) + Field(1, "Bell"))}, false)), 0);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(Body(0, 10, 10), Data(10));
    EXPECT_EQ(Body(0, 0, 4), "Bell");
}

TEST(SoundDiverFields, SizesAreVariableLengthAndBounded)
{
    // The first two bytes encode 1 * 128 + 71 = 199; the last one announces a further byte that is
    // not there.
    const BYTE bytes[] = {0x81, 0x47, 0xFF};
    const BYTE* cursor = bytes;
    size_t remaining = sizeof bytes;
    size_t size = 0;
    ASSERT_TRUE(SDGetBlockSize(cursor, remaining, size));
    EXPECT_EQ(size, 199u);
    // The cursor has moved past the two bytes read.
    EXPECT_EQ(remaining, 1u);
    EXPECT_FALSE(SDGetBlockSize(cursor, remaining, size)) << "runs past the end";
    const BYTE pair[] = {0x12, 0x34};
    EXPECT_EQ(GetSD2ByteHL(pair, 0), 0x1234u);
    EXPECT_EQ(GetSD2ByteLH(pair, 0), 0x3412u);
    // The second byte is the high part, but shifted by 7 instead of 8: 52 * 128 + 18 = 6674.
    EXPECT_EQ(GetSD7BitLH(pair, 0), unsigned(0x34 << 7 | 0x12));
}

}  // namespace
