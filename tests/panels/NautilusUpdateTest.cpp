// A Nautilus set saved in the earlier layout (each dump message kept as plain bytes, editors in
// the bank's dump form, smaller banks) read as the program reads it: the module's updater
// converts every file to the current layout as it is read and says so; a file it cannot
// convert with certainty is refused by name and opens empty.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "TempHome.h"
#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/disk/CollectionFiles.h"
#include "core/disk/IffDataFile.h"
#include "core/disk/VTDataList.h"
#include "hostshim/MsgBox.h"
#include "midi/NautilusDevice.h"
#include "panels/frame/NautilusSysEx.h"
#include "studio/StudioSupport.h"
#include "tests/platform/helpers/AlertRecorder.h"
#include "tests/support/panels/EarlierNautilus.h"

namespace {

using tvtest::Bytes;
using tvtest::EarlierFile;
using tvtest::EarlierObject;

// The program as the single-instrument editor with the built module's instrument folder.
class UpdaterBasics : public VTBasics {
public:
    explicit UpdaterBasics(std::string instruments) : m_instruments(std::move(instruments)) {}
    int MainProgramType(int) override { return 5; }
    int MainGetInstrPath(char* buffer, int size) override
    {
        std::snprintf(buffer, static_cast<size_t>(size), "%s", m_instruments.c_str());
        return 1;
    }
    void MonitorMsg(const char* text) override { monitor.emplace_back(text); }
    std::vector<std::string> monitor;

private:
    std::string m_instruments;
};

Bytes PackedBytes(const Bytes& raw)
{
    Bytes packed(nautilus::PackedLength(raw.size()));
    nautilus::Pack(raw.data(), raw.size(), packed.data());
    return packed;
}

// The unpacked bytes [0, n) of a data file's object at `at` (its first parameter byte).
Bytes UnpackedBytes(const DataFile* file, size_t at, size_t n)
{
    Bytes raw(n);
    nautilus::Unpack(file->m_pBody + at, nautilus::PackedLength(n), raw.data());
    return raw;
}

bool SlotDefined(const DataFile* file, DWORD p)
{
    return p / 8 < file->m_bdefLen && ((file->m_pBdef[p / 8] >> (p % 8)) & 1) == 0;
}

TEST(NautilusUpdate, AnEarlierSetIsConvertedAsItIsReadAndAnUnknownFileRefused)
{
    tvtest::NautilusDevice device{0};
    std::vector<std::unique_ptr<EarlierFile>> files;
    auto add = [&](auto&&... args) -> EarlierFile& {
        files.push_back(std::make_unique<EarlierFile>(args...));
        return *files.back();
    };
    // Programs INT-A: a dump received, a program the earlier PCG import wrote from the slot's
    // first byte, an undefined slot.
    EarlierFile& programs = add(9903, "Programs INT-A", "Programs INT-A.nab", 128, 5675, false);
    const Bytes received = EarlierObject(4954, 1);
    const Bytes imported = EarlierObject(4954, 2);
    const Bytes dump = device.ObjectDump(0, 0, 0, received);
    std::copy(dump.begin(), dump.end(), programs.Slot(0));
    const Bytes importedPacked = PackedBytes(imported);
    std::copy(importedPacked.begin(), importedPacked.end(), programs.Slot(1));
    programs.Slot(1)[5674] = 0xF7;
    programs.Define(0);
    programs.Define(1);
    programs.xtra.m_notDefined = 0;
    std::memset(programs.Slot(2), 0x33, 5675);
    // Set lists: 16 where the device has 128.
    EarlierFile& setLists = add(9886, "Set Lists", "Set Lists.nab", 16, 79492, false);
    const Bytes setList = EarlierObject(69544, 3);
    const Bytes setListDump = device.ObjectDump(13, 0, 3, setList);
    std::copy(setListDump.begin(), setListDump.end(), setLists.Slot(3));
    setLists.Define(3);
    // The program editor in the bank's dump form (bank byte 7F).
    EarlierFile& program = add(9902, "Program", "Program.nae", 1, 5675, true);
    const Bytes edited = EarlierObject(4954, 4);
    Bytes editorDump = device.ObjectDump(0, 0x7F, 0, edited);
    std::copy(editorDump.begin(), editorDump.end(), program.body.begin());
    // The global editor: the switches' flags as plain bytes, the global dump from byte 9.
    EarlierFile& global = add(9884, "Global", "Global.nae", 1, 28246, true);
    const Bytes globalData = EarlierObject(24706, 5);
    const Bytes globalPacked = PackedBytes(globalData);
    std::copy(globalPacked.begin(), globalPacked.end(), global.body.begin() + 9);
    for (int flag = 0; flag < 115; ++flag)
        global.body[static_cast<size_t>(flag)] = flag % 3 == 0 ? 1 : 0;
    // Wave sequences of a slot size no earlier module had: not converted.
    EarlierFile& unknown = add(9953, "Wave Sequences INT-A", "Wave Sequences INT-A.nab", 32, 2000, false);
    unknown.Define(0);
    unknown.xtra.m_notDefined = 0;
    // An editor saved in the current layout before its MIDI channel followed the SysEx channel,
    // the two channels apart.
    EarlierFile& current = add(10000, "Arpeggio Pattern", "Arpeggio Pattern.nae", 1, 646, true);
    current.synth.m_storageFormat = 17;
    current.synth.m_channel = 3;
    current.synth.m_auditionChannel = 0;

    const std::string folder = tvtest::MakeTempDir("earlier-nautilus");
    ASSERT_TRUE(tvtest::WriteEarlierSet(files, folder, "Earlier.kls"));
    VTBasics writer;

    std::vector<std::string> boxes;
    HsSetAlertHook(
        [](const HsAlert& alert, void* self) {
            static_cast<std::vector<std::string>*>(self)->push_back(std::string(alert.caption ? alert.caption : "") +
                                                                    "|" + (alert.text ? alert.text : ""));
            return 0;
        },
        &boxes);
    const std::filesystem::path set(TV_NAUTILUS_SET);
    const std::filesystem::path instruments = set.parent_path().parent_path();
    UpdaterBasics basics(instruments.string());
    // The services object read a set of another instrument first, as the program reads the demo
    // set it was left with: that module has no updater, the Nautilus's is still looked for.
    {
        VTDataList demo;
        demo.m_pDataFile = AllocDataFile();
        ASSERT_TRUE(DiskRead(&writer, 0, "Demo Bank.dsb", (instruments / "Demo Synth").c_str(), "", demo.m_pDataFile));
        ASSERT_TRUE(DiskDataBaseWrite(&writer, 1, folder.c_str(), "Demo.kls", &demo, true));
        FreeDataFile(demo.m_pDataFile);
        VTDataList* read = nullptr;
        ASSERT_TRUE(DiskDataBaseRead(&basics, 0, folder.c_str(), "Demo.kls", &read));
        ASSERT_NE(read, nullptr);
        for (VTDataList* entry = read; entry != nullptr; entry = entry->m_pNext)
            FreeDataFile(entry->m_pDataFile);
        FreeDataList(read);
    }
    VTDataList* list = nullptr;
    ASSERT_TRUE(DiskDataBaseRead(&basics, 0, folder.c_str(), "Earlier.kls", &list));
    HsSetAlertHook(nullptr, nullptr);
    std::map<int, DataFile*> read;
    for (VTDataList* entry = list; entry != nullptr; entry = entry->m_pNext)
        read[GetSynth(entry->m_pDataFile)->m_instrumentId] = entry->m_pDataFile;
    ASSERT_EQ(read.size(), files.size());

    // Every file in the current layout.
    struct Layout {
        int id;
        DWORD length, head, offset, count, patches;
    };
    const Layout layouts[] = {
        {9903, 128 * 5675, 0, 12, 4954, 128}, {9886, 128 * 79492, 0, 12, 69544, 128},
        {9902, 5672, 9, 0, 4954, 1},          {9884, 28246, 9, 0, 24706, 1},
        {9953, 150 * 2546, 0, 12, 2216, 150},
    };
    for (const Layout& l : layouts) {
        const Synth* s = GetSynth(read[l.id]);
        const DWORD length = s->m_dataLength, head = s->m_headerSize, offset = s->m_paramOffset,
                    count = s->m_paramCount, patches = s->m_patchCount;
        EXPECT_EQ(s->m_storageFormat, 17) << l.id;
        EXPECT_EQ(length, l.length) << l.id;
        EXPECT_EQ(head, l.head) << l.id;
        EXPECT_EQ(offset, l.offset) << l.id;
        EXPECT_EQ(count, l.count) << l.id;
        EXPECT_EQ(patches, l.patches) << l.id;
        EXPECT_GE(read[l.id]->m_bodyLen, l.length) << l.id;
    }
    // The device's one channel for both in every file, the current one's too: the SysEx channel.
    for (const auto& [id, file] : read) {
        const Synth* s = GetSynth(file);
        EXPECT_TRUE(studio::MidiFollowsSysEx(s)) << id;
        EXPECT_EQ(s->m_auditionChannel, s->m_channel) << id;
    }
    EXPECT_EQ(GetSynth(read[10000])->m_auditionChannel, 3);

    // The received program stays the device's dump; the imported one is behind its slot's head.
    const DataFile* bank = read[9903];
    EXPECT_EQ(Bytes(bank->m_pBody, bank->m_pBody + dump.size()), dump);
    const BYTE* second = bank->m_pBody + 5675;
    EXPECT_EQ(Bytes(second, second + 12), (Bytes{0xF0, 0x42, 0x30, 0x00, 0x01, 0x5D, 0x73, 0, 0, 0, 1, 6}));
    EXPECT_EQ(UnpackedBytes(bank, 5675 + 12, 4954), imported);
    EXPECT_EQ(second[5674], 0xF7);
    EXPECT_TRUE(SlotDefined(bank, 0));
    EXPECT_TRUE(SlotDefined(bank, 1));
    // The undefined slot is a new, empty dump.
    const BYTE* third = bank->m_pBody + 2 * 5675;
    EXPECT_EQ(Bytes(third, third + 12), (Bytes{0xF0, 0x42, 0x30, 0x00, 0x01, 0x5D, 0x73, 0, 0, 0, 2, 6}));
    EXPECT_EQ(UnpackedBytes(bank, 2 * 5675 + 12, 4954), Bytes(4954, 0));
    EXPECT_FALSE(SlotDefined(bank, 2));

    // The set lists grew to the device's 128, the new ones not defined.
    const DataFile* lists = read[9886];
    EXPECT_EQ(Bytes(lists->m_pBody + 3 * 79492, lists->m_pBody + 3 * 79492 + setListDump.size()), setListDump);
    EXPECT_TRUE(SlotDefined(lists, 3));
    EXPECT_FALSE(SlotDefined(lists, 4));
    EXPECT_FALSE(SlotDefined(lists, 127));
    EXPECT_GE(lists->m_bdefLen, 16u);
    const BYTE* last = lists->m_pBody + 127 * 79492;
    EXPECT_EQ(Bytes(last, last + 11), (Bytes{0xF0, 0x42, 0x30, 0x00, 0x01, 0x5D, 0x73, 13, 0, 0, 127}));

    // The editor holds its object in the edit dump's form.
    const DataFile* editor = read[9902];
    EXPECT_EQ(Bytes(editor->m_pBody, editor->m_pBody + 9), (Bytes{0xF0, 0x42, 0x30, 0x00, 0x01, 0x5D, 0x75, 0, 6}));
    EXPECT_EQ(UnpackedBytes(editor, 9, 4954), edited);
    EXPECT_EQ(editor->m_pBody[5671], 0xF7);
    // The global editor keeps its data and its switches' flags as its first bytes.
    const Bytes globalRead = UnpackedBytes(read[9884], 9, 24706);
    for (int flag = 0; flag < 115; ++flag)
        EXPECT_EQ(globalRead[static_cast<size_t>(flag)], flag % 3 == 0 ? 1 : 0) << flag;
    EXPECT_EQ(Bytes(globalRead.begin() + 200, globalRead.end()), Bytes(globalData.begin() + 200, globalData.end()));

    // The refused file holds new, empty objects, none defined.
    const DataFile* refused = read[9953];
    EXPECT_FALSE(SlotDefined(refused, 0));
    EXPECT_EQ(GetXtra(refused)->m_notDefined, 1);
    EXPECT_EQ(Bytes(refused->m_pBody, refused->m_pBody + 11), (Bytes{0xF0, 0x42, 0x30, 0x00, 0x01, 0x5D, 0x73, 5, 0, 0, 0}));

    // The user is told: once for the set, each converted file in the monitor, the refused file
    // by name.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[0].find("Nautilus|\"Programs INT-A.nab\" and the Nautilus data read with it were saved by an "
                            "earlier version"),
              std::string::npos)
        << boxes[0];
    EXPECT_EQ(boxes[1].rfind("Nautilus|\"Wave Sequences INT-A.nab\" holds Nautilus data in the layout of an earlier "
                             "version that cannot be converted.",
                             0),
              0u)
        << boxes[1];
    EXPECT_EQ(basics.monitor, (std::vector<std::string>{
                                  "Nautilus: \"Programs INT-A.nab\" converted from an earlier version's layout",
                                  "Nautilus: \"Set Lists.nab\" converted from an earlier version's layout",
                                  "Nautilus: \"Program.nae\" converted from an earlier version's layout",
                                  "Nautilus: \"Global.nae\" converted from an earlier version's layout"}));

    for (VTDataList* entry = list; entry != nullptr; entry = entry->m_pNext)
        FreeDataFile(entry->m_pDataFile);
    FreeDataList(list);
}


// Boxes saying "were saved by an earlier version" while `read` runs.
int ConversionBoxes(const std::function<void()>& read)
{
    tvtest::AlertRecorder alerts;
    read();
    return alerts.CountShowing("were saved by an earlier version");
}

TEST(NautilusUpdate, EachServicesObjectTellsOnceEvenWhereAnEarlierOneWas)
{
    std::vector<std::unique_ptr<EarlierFile>> files;
    for (const auto& [model, file] : {std::pair{"Programs INT-A", "Programs INT-A.nab"},
                                      std::pair{"Programs INT-B", "Programs INT-B.nab"}}) {
        files.push_back(std::make_unique<EarlierFile>(9903, model, file, 128, 5675, false));
        std::memset(files.back()->Slot(0), 0x11, 5675);
        files.back()->Define(0);
        files.back()->xtra.m_notDefined = 0;
    }
    const std::string folder = tvtest::MakeTempDir("earlier-told");
    ASSERT_TRUE(tvtest::WriteEarlierSet(files, folder, "Earlier.kls"));
    const std::filesystem::path instruments = std::filesystem::path(TV_NAUTILUS_SET).parent_path().parent_path();
    const auto readSet = [&](VTBasics& basics) {
        VTDataList* list = nullptr;
        EXPECT_TRUE(DiskDataBaseRead(&basics, 0, folder.c_str(), "Earlier.kls", &list));
        for (VTDataList* entry = list; entry != nullptr; entry = entry->m_pNext)
            FreeDataFile(entry->m_pDataFile);
        FreeDataList(list);
    };
    // An object that stays, as the program's own does: the updater library stays loaded.
    UpdaterBasics staying(instruments.string());
    EXPECT_EQ(ConversionBoxes([&] { readSet(staying); }), 1);
    // The second object is made where the first was, as the heap often places it.
    alignas(UpdaterBasics) unsigned char place[sizeof(UpdaterBasics)];
    auto* first = new (place) UpdaterBasics(instruments.string());
    EXPECT_EQ(ConversionBoxes([&] { readSet(*first); }), 1) << "two files converted, one box";
    EXPECT_EQ(ConversionBoxes([&] { readSet(*first); }), 0) << "the same object reads the set again";
    EXPECT_EQ(first->monitor.size(), 4u);
    first->~UpdaterBasics();
    auto* second = new (place) UpdaterBasics(instruments.string());
    EXPECT_EQ(ConversionBoxes([&] { readSet(*second); }), 1) << "a new object at the earlier one's address";
    second->~UpdaterBasics();
}

}  // namespace
