// The sample reference file of the shipped set: programs, drum kits and wave sequences received
// from the device emulator into their banks, the catalogue the emulator filled, and selector 59
// of the global editor's control 8, as the "Sample References" button runs it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/panels/SampleSet.h"
#include "tests/support/panels/SampleUses.h"

namespace {

using tvtest::Bytes;
using tvtest::FactoryUuidOf;
using Uuid16 = std::array<uint8_t, 16>;

Uuid16 Stereo(Uuid16 uuid)
{
    uuid[15] |= 1;
    return uuid;
}

// The text at byte 16 of a component's header, which names it in a reference.
std::string Model(const DataFile* bank)
{
    return std::string(bank->m_pShdr->m_model, strnlen(bank->m_pShdr->m_model, sizeof bank->m_pShdr->m_model));
}

Bytes Named(size_t length, const std::string& name)
{
    Bytes object(length, 0);
    std::copy(name.begin(), name.end(), object.begin());
    return object;
}

// The file's lines by "bank,sample,number": whether loaded, and the references.
struct Line {
    bool loaded;
    std::string references;
};
std::map<std::string, Line> Lines(const std::string& text, std::string* header, size_t* count)
{
    std::map<std::string, Line> lines;
    std::istringstream in(text);
    std::string line;
    std::getline(in, *header);
    *count = 0;
    while (std::getline(in, line)) {
        ++*count;
        std::vector<std::string> fields;
        size_t from = 0;
        for (int i = 0; i < 4; ++i) {
            const size_t comma = line.find(',', from);
            fields.push_back(line.substr(from, comma - from));
            from = comma + 1;
        }
        lines[fields[0] + "," + fields[1] + "," + fields[2]] = {fields[3] == "Loaded", line.substr(from)};
    }
    return lines;
}

class SampleReferences : public tvtest::SampleSetTest {
public:
    void SetUp() override
    {
        SampleSetTest::SetUp();
        device.samples = tvtest::DemoSamples();
        ASSERT_TRUE(FeedCatalogue(3));
    }
    // An object the device sends into a bank, as the hub takes it.
    void Receive(int kind, int bank, int index, const Bytes& object)
    {
        tvtest::NautilusSet::Feed(hub, device.ObjectDump(kind, bank, index, object), 0);
    }
    // The same dump put into its slot directly: the hub takes dumps of the banks up to 77 only.
    void Place(WORD id, int kind, int bank, int index, const Bytes& object)
    {
        const Bytes dump = device.ObjectDump(kind, bank, index, object);
        DataFile* file = set.Bank(id);
        const size_t stride = file->m_pShdr->m_patchStride;
        const size_t head = file->m_pShdr->m_headerSize;
        ASSERT_EQ(stride, dump.size());
        std::copy(dump.begin(), dump.end(), file->m_pBody + head + static_cast<size_t>(index) * stride);
    }
    int ByteOf(WORD id, int patch, int offset)
    {
        return static_cast<int>(set.doc->SendMessage(33202, id, static_cast<LPARAM>(patch) * 65536 + offset));
    }
    // Selector 59, as the button runs it; the file written, empty when none.
    std::string Run()
    {
        set.record->boxes.clear();
        Lists(kGlobal)->Fn(59, 0, 0, 0, 0);
        const std::string prefix = "Korg Kronos v2 Sample Reference / The sample references have been created in\n\n";
        if (set.record->boxes.size() != 1 || set.record->boxes[0].rfind(prefix, 0) != 0)
            return {};
        path = set.record->boxes[0].substr(prefix.size());
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string path;
};

TEST_F(SampleReferences, TheFileListsEverySampleWithThePatchesThatUseIt)
{
    // HD-1 programs in the program bank 10440 (device bank 83): oscillator 2 and then 1, 1
    // alone, none; the bank named an HD-1 bank once they are in.
    Bytes both = Named(4954, "Lead, Bright");
    both[2552] = 1;
    tvtest::PutSampleEntry(both, 3235, 0, Stereo(FactoryUuidOf(4)), 8);  // oscillator 2 zone 1: EXs1 stereo
    tvtest::PutSampleEntry(both, 2769 + 22 * 3, 0, FactoryUuidOf(0), 5);  // oscillator 1 zone 4: ROM mono
    tvtest::PutSampleEntry(both, 2769 + 22 * 4, 1, FactoryUuidOf(0), 8);  // the flags of a kit's entry: passed over
    tvtest::PutSampleEntry(both, 2769 + 22 * 5, 0, FactoryUuidOf(0), 300);  // a number no sample has
    Place(10440, 0, 83, 5, both);
    Bytes oneOnly = Named(4954, "Pad");
    tvtest::PutSampleEntry(oneOnly, 3235, 0, FactoryUuidOf(0), 11);  // oscillator 2 of a program that sounds 1 alone
    tvtest::PutSampleEntry(oneOnly, 2769, 0, FactoryUuidOf(0), 14);
    Place(10440, 0, 83, 6, oneOnly);
    Bytes silent = Named(4954, "Silent");
    silent[2552] = 2;
    tvtest::PutSampleEntry(silent, 2769, 0, FactoryUuidOf(0), 2);
    Place(10440, 0, 83, 7, silent);
    std::snprintf(set.Bank(10440)->m_pShdr->m_dataType, 12, "%s", "HD-1");
    // An EXi program in 9903: MOD-7 in the first slot, STR-1 in the second.
    ASSERT_EQ(std::string(set.Bank(9903)->m_pShdr->m_dataType), "EXi");
    Bytes exi = Named(4954, "Engines");
    exi[2558] = 3;
    exi[2851] = 7;
    exi[3903] = 4;
    tvtest::PutPcmBlock(exi, 3369, 0x1, {FactoryUuidOf(0), Uuid16{}, Uuid16{}, Uuid16{}}, {11, 0, 0, 0});
    tvtest::PutPcmBlock(exi, 4421, 0xF, {FactoryUuidOf(0), FactoryUuidOf(0), FactoryUuidOf(0), FactoryUuidOf(0)}, {2, 2, 2, 2});
    tvtest::PutPcmBlock(exi, 4495, 0x4, {Uuid16{}, Uuid16{}, FactoryUuidOf(4), Uuid16{}}, {0, 0, 2, 0});
    Receive(0, 0, 1, exi);
    // A kit in 9951 (bank 77): key 36's first drum sample.
    Bytes kit = Named(38424, "Kit One");
    tvtest::PutSampleEntry(kit, 300 * 36 + 24, 1, FactoryUuidOf(0), 8);
    Receive(4, 77, 0, kit);
    // A wave sequence in 10457 (bank 80): steps 0 and 1.
    Bytes sequence = Named(2216, "Sweep");
    sequence[27] = 0;
    sequence[26] = 1;
    tvtest::PutSampleEntry(sequence, 40, 1, Stereo(FactoryUuidOf(0)), 14);
    tvtest::PutSampleEntry(sequence, 74, 1, Stereo(FactoryUuidOf(0)), 2);
    Place(10457, 5, 80, 2, sequence);
    // Bytes that read as a kit's drum sample in a wave sequence of 9955 and in the wave-sequence
    // editor 9952: neither is a kit.
    Bytes notAKit = Named(2216, "Not A Kit");
    tvtest::PutSampleEntry(notAKit, 24, 1, FactoryUuidOf(0), 2);
    Place(9955, 5, 66, 0, notAKit);
    const Bytes edit = device.EditDump(5, notAKit);
    std::copy(edit.begin(), edit.end(), set.Bank(9952)->m_pBody);
    ASSERT_EQ(ByteOf(9952, 0, 24), 1);
    ASSERT_EQ(ByteOf(10440, 5, 3235 + 18), 8);
    ASSERT_EQ(ByteOf(10457, 2, 74 + 18), 2);
    ASSERT_EQ(ByteOf(9951, 0, 300 * 36 + 24), 1);

    const std::string text = Run();
    ASSERT_FALSE(text.empty()) << testing::PrintToString(set.record->boxes);
    EXPECT_EQ(std::filesystem::path(path).filename(), "SampleInfo.csv");
    EXPECT_EQ(std::filesystem::path(path).parent_path().filename(), "Korg Nautilus");
    std::string header;
    size_t count = 0;
    const std::map<std::string, Line> lines = Lines(text, &header, &count);
    EXPECT_EQ(header, "Sample Bank,Sample Name,Sample Number,Loaded,Referenced by");
    size_t samples = 0;
    for (const auto& banks : Lists(kGlobal)->GetSampleInfo()->m_banks)
        for (const auto& bank : banks)
            samples += static_cast<size_t>(bank->Count());
    EXPECT_EQ(count, samples);
    const auto refs = [&](const std::string& key) {
        const auto it = lines.find(key);
        return it != lines.end() ? it->second.references : std::string("(no line)");
    };
    const std::string prog = Model(set.Bank(10440));
    const std::string exiBank = Model(set.Bank(9903));
    const std::string kits = Model(set.Bank(9951));
    const std::string waves = Model(set.Bank(10457));
    struct Expect {
        const char* key;
        std::string references;
    };
    const Expect expected[] = {
        {"EXs1 Concert Grand stereo,Grand St 2,8", prog + " : (005) Lead_ Bright"},
        {"ROM Samples mono,Piano 1,5", prog + " : (005) Lead_ Bright"},
        {"ROM Samples mono,Piano 4,14", prog + " : (006) Pad"},
        {"ROM Samples mono,Piano 3,11", exiBank + " : (001) Engines"},
        // The second slot's MOD-7 block is not read while the slot holds STR-1.
        {"ROM Samples mono,Piano 0,2", ""},
        {"EXs1 Concert Grand mono,Grand 0,2", exiBank + " : (001) Engines"},
        {"ROM Samples mono,Kick 2,8", kits + " : (000) Kit One"},
        {"ROM Samples stereo,Strings 4,14", waves + " : (002) Sweep"},
        {"ROM Samples stereo,Strings 0,2", waves + " : (002) Sweep"},
        {"ROM Samples mono,Piano 2,8", ""},
        {"ROM Samples mono,Kick 0,2", ""},
    };
    for (const Expect& e : expected)
        EXPECT_EQ(refs(e.key), e.references) << e.key;
    EXPECT_TRUE(lines.at("ROM Samples mono,Piano 2,8").loaded);
    EXPECT_FALSE(lines.at("ROM Samples mono,Piano 1,5").loaded);
    // A second run adds nothing and writes the same file.
    EXPECT_EQ(Run(), text);
}

TEST_F(SampleReferences, TheSecondSlotsMod7BlockFollowsTheFirstSlotsBy1052Bytes)
{
    Bytes exi = Named(4954, "Two Mod7");
    exi[2558] = 3;
    exi[2851] = 0;
    exi[3903] = 7;
    tvtest::PutPcmBlock(exi, 4421, 0x2, {Uuid16{}, Stereo(FactoryUuidOf(0)), Uuid16{}, Uuid16{}}, {0, 11, 0, 0});
    tvtest::PutPcmBlock(exi, 3369, 0x1, {FactoryUuidOf(0), Uuid16{}, Uuid16{}, Uuid16{}}, {5, 0, 0, 0});
    Receive(0, 0, 4, exi);
    std::string header;
    size_t count = 0;
    const std::map<std::string, Line> lines = Lines(Run(), &header, &count);
    const std::string bank = Model(set.Bank(9903));
    EXPECT_EQ(lines.at("ROM Samples stereo,Strings 3,11").references, bank + " : (004) Two Mod7");
    EXPECT_EQ(lines.at("ROM Samples mono,Piano 1,5").references, "");
}

TEST_F(SampleReferences, WithoutASetOrAFolderNothingIsWrittenAndTheMonitorSaysWhy)
{
    VTBasics* basics = Lists(kGlobal)->m_pAccess->m_pControl->m_pCallback->GetVTBasics();
    VTDoc* setDoc = basics->m_grpDoc;
    basics->m_grpDoc = nullptr;
    EXPECT_EQ(Run(), "");
    basics->m_grpDoc = setDoc;
    EXPECT_TRUE(set.record->boxes.empty());
    EXPECT_EQ(set.record->monitor.back(), "A sample reference table can only be created in a Set");

    // The device folder is a file: no file can be made in it.
    char data[300] = {};
    basics->MainGetDataPath(data, 256);
    const std::filesystem::path folder = std::filesystem::path(data) / "Korg Nautilus";
    std::filesystem::remove_all(folder);
    std::ofstream(folder) << "in the way";
    EXPECT_EQ(Run(), "");
    EXPECT_TRUE(set.record->boxes.empty());
    EXPECT_EQ(set.record->monitor.back(), "Failed to create Nautilus sample usage file");
    std::filesystem::remove(folder);
}

}  // namespace
