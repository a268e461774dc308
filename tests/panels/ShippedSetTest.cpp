// The shipped Nautilus set against the hub library that serves it: every bank and editor the
// hub's tables name is in the set once, each bank with the slots the device's dumps need, in
// the device's layout (core/codec/NautilusLayout.h).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/disk/CollectionFiles.h"
#include "core/disk/VTDataList.h"
#include "midi/NautilusDevice.h"
#include "studio/AutoSense.h"
#include "studio/StudioSupport.h"
#include "tests/support/panels/NautilusHost.h"

namespace {

struct ReadSet {
    ReadSet()
    {
        const std::filesystem::path path(TV_NAUTILUS_SET);
        read = DiskDataBaseRead(&basics, 0, path.parent_path().c_str(), path.filename().c_str(), &list);
        for (VTDataList* entry = list; entry != nullptr; entry = entry->m_pNext)
            if (const Synth* synth = GetSynth(entry->m_pDataFile))
                ++count[synth->m_instrumentId], byId[synth->m_instrumentId] = synth,
                    files[synth->m_instrumentId] = entry->m_pDataFile;
    }
    ~ReadSet()
    {
        for (VTDataList* entry = list; entry != nullptr; entry = entry->m_pNext)
            FreeDataFile(entry->m_pDataFile);
        FreeDataList(list);
    }
    VTBasics basics;
    VTDataList* list = nullptr;
    bool read = false;
    std::map<int, int> count;
    std::map<int, const Synth*> byId;
    std::map<int, const DataFile*> files;
};

TEST(ShippedNautilusSet, HoldsEveryBankTheHubNamesWithTheSlotsOfItsDumps)
{
    ReadSet set;
    ASSERT_TRUE(set.read) << TV_NAUTILUS_SET;
    tvtest::PanelLibrary library(TV_PANEL_GLOBAL_LIBRARY);
    auto lists = library.Symbol<const int16_t* const*>("NautilusBankIDs");
    ASSERT_NE(lists, nullptr);
    std::set<int> banks;  // a bank may stand in several modes' lists
    for (int mode = 0; mode < 10; ++mode)
        for (const int16_t* id = lists[mode]; id != nullptr && *id != -1; ++id) {
            banks.insert(*id);
            EXPECT_EQ(set.count[*id], 1) << "bank " << *id;
        }
    EXPECT_EQ(banks.size(), 95u);
    for (int editor : {9884, 9885, 9887, 9902, 9934, 9936, 9952, 10000})
        EXPECT_EQ(set.count[editor], 1) << "editor " << editor;
    EXPECT_EQ(set.count.size(), 103u);
    // The global editor keeps the navigation bar's global mode: the hub restores no other mode
    // when the set opens.
    ASSERT_NE(set.files[9884]->m_pXtra, nullptr);
    EXPECT_EQ(set.files[9884]->m_pXtra->m_unused89[0], 4);
    // The device has one channel: every driver's MIDI channel follows its SysEx channel.
    for (const auto& [id, synth] : set.byId) {
        EXPECT_TRUE(studio::MidiFollowsSysEx(synth)) << id;
        EXPECT_EQ(synth->m_auditionChannel, synth->m_channel) << id;
    }

    // Each bank slot is one object dump of the device's length (a program's the longer, EXi,
    // form), the object's bytes behind the dump's 12-byte head; the banks hold the device's
    // numbers of objects, and a new slot is the dump of an empty object.
    struct Case {
        int first, last;  // driver ids
        DWORD slot;
        DWORD patches;
        DWORD object;  // the unpacked object's length
        BYTE kind, bank;
    };
    const Case cases[] = {
        {9903, 9908, 5675, 128, 4954, 0, 0},     {9909, 9922, 5675, 128, 4954, 0, 64},
        {10435, 10454, 5675, 128, 4954, 0, 78},  {9888, 9894, 6459, 128, 5640, 1, 0},
        {9895, 9901, 6459, 128, 5640, 1, 64},    {9937, 9937, 43927, 40, 38424, 4, 0},
        {9938, 9951, 43927, 16, 38424, 4, 64},   {9953, 9953, 2546, 150, 2216, 5, 0},
        {9954, 9967, 2546, 32, 2216, 5, 64},     {10455, 10459, 2546, 32, 2216, 5, 78},
        {9886, 9886, 79492, 128, 69544, 13, 0},  {9935, 9935, 12493, 200, 5640, 2, 0},
        {9968, 9968, 50, 1000, 32, 14, 0},       {10001, 10001, 649, 1024, 556, 25, 0},
        {10002, 10002, 649, 1024, 556, 25, 0},   {10003, 10003, 649, 1024, 556, 25, 64},
    };
    for (const Case& c : cases)
        for (int id = c.first; id <= c.last; ++id) {
            const Synth* synth = set.byId[id];
            ASSERT_NE(synth, nullptr) << id;
            // The header is packed: its fields are read into values before they are compared.
            const DWORD stride = synth->m_patchStride, patches = synth->m_patchCount,
                        length = synth->m_dataLength, offset = synth->m_paramOffset,
                        count = synth->m_paramCount, head = synth->m_headerSize;
            EXPECT_EQ(stride, c.slot) << id;
            EXPECT_EQ(patches, c.patches) << id;
            EXPECT_EQ(length, c.slot * c.patches) << id;
            EXPECT_EQ(head, 0u) << id;
            EXPECT_EQ(offset, 12u) << id;
            EXPECT_EQ(count, c.object) << id;
            EXPECT_EQ(synth->m_storageFormat, 17) << id;
            EXPECT_EQ(synth->m_bankStorageFormat, 17) << id;
            const DataFile* file = set.files[id];
            const BYTE* last = file->m_pBody + (c.patches - 1) * c.slot;
            const int bank = c.bank + id - c.first;
            // The internal patterns are one bank on the device: the second half goes on from 1,024.
            const DWORD index = c.patches - 1 + (id == 10002 ? 1024 : 0);
            const std::vector<BYTE> head12(last, last + 12);
            EXPECT_EQ(head12, (std::vector<BYTE>{0xF0, 0x42, 0x30, 0x00, 0x01, 0x5D, 0x73, c.kind,
                                                 static_cast<BYTE>(bank), static_cast<BYTE>(index >> 7),
                                                 static_cast<BYTE>(index & 0x7F), head12[11]}))
                << id;
            EXPECT_EQ(last[c.slot - 1], 0xF7) << id;
        }
    // A song's second part is a dump of its own 6,464 bytes into the slot.
    const BYTE* song = set.files[9935]->m_pBody;
    EXPECT_EQ(song[6458], 0xF7);
    EXPECT_EQ(std::vector<BYTE>(song + 6464, song + 6472),
              (std::vector<BYTE>{0xF0, 0x42, 0x30, 0x00, 0x01, 0x5D, 0x73, 0x08}));

    // Each editor holds one object as the device's edit dump: a 9-byte head, the object's
    // bytes, F7; 3 bytes shorter than the bank's dump of the same object.
    struct Editor {
        int id;
        DWORD length, object;
        BYTE kind;
    };
    const Editor editors[] = {
        {9885, 79489, 69544, 13}, {9887, 6456, 5640, 1}, {9902, 5672, 4954, 0},   {9934, 12490, 5640, 2},
        {9936, 43924, 38424, 4},  {9952, 2543, 2216, 5}, {10000, 646, 556, 25},   {9884, 28246, 24706, 3},
    };
    for (const Editor& e : editors) {
        const Synth* synth = set.byId[e.id];
        ASSERT_NE(synth, nullptr) << e.id;
        const DWORD length = synth->m_dataLength, head = synth->m_headerSize, offset = synth->m_paramOffset,
                    count = synth->m_paramCount;
        EXPECT_EQ(length, e.length) << e.id;
        EXPECT_EQ(head, 9u) << e.id;
        EXPECT_EQ(offset, 0u) << e.id;
        EXPECT_EQ(count, e.object) << e.id;
        EXPECT_EQ(synth->m_storageFormat, 17) << e.id;
        const BYTE* body = set.files[e.id]->m_pBody;
        EXPECT_EQ(std::vector<BYTE>(body, body + 8),
                  (std::vector<BYTE>{0xF0, 0x42, 0x30, 0x00, 0x01, 0x5D, 0x75, e.kind}))
            << e.id;
        EXPECT_EQ(body[e.length - 1], 0xF7) << e.id;
    }
}

}  // namespace

// The module's device inquiry against the device as the emulator plays it: the inquiry that
// auto-sense sends to all devices is answered on any global channel, the reply passes the
// module's maker, length and identity record, and the channel it names lies within every
// driver's range, so that auto-sense gives it to them all.
// The studio shows the module's picture, and says in the monitor when the INI names none that
// is there.
TEST(ShippedNautilusModule, ItsPictureIsInItsFolder)
{
    const std::filesystem::path instruments =
        std::filesystem::path(TV_NAUTILUS_SET).parent_path().parent_path();
    std::ifstream ini(instruments / "Nautilus.ini");
    ASSERT_TRUE(ini) << instruments;
    std::string line, picture;
    while (std::getline(ini, line))
        if (line.rfind("Bitmap=", 0) == 0)
            picture = line.substr(7);
    ASSERT_FALSE(picture.empty());
    std::ifstream file(instruments / "Nautilus" / picture, std::ios::binary);
    char signature[8] = {};
    file.read(signature, sizeof signature);
    EXPECT_EQ(std::string(signature, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << picture;
}

TEST(ShippedNautilusModule, AutoSenseFindsTheDeviceOnItsGlobalChannel)
{
    const std::filesystem::path ini = std::filesystem::path(TV_NAUTILUS_SET).parent_path().parent_path() / "Nautilus.ini";
    const autosense::InquirySettings settings = autosense::ReadInquirySettings(ini.c_str(), false);
    ASSERT_EQ(settings.enable, 1) << ini;
    ASSERT_EQ(settings.oldMode, 0);
    ASSERT_EQ(settings.records.size(), 1u);
    // Sent once for device number -1: to all.
    ASSERT_EQ(settings.chMin, -1);
    ASSERT_EQ(settings.chMax, -1);
    ReadSet set;
    ASSERT_TRUE(set.read) << TV_NAUTILUS_SET;
    const tvtest::Bytes toAll = {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};
    for (int channel : {0, 5, 15}) {
        tvtest::NautilusDevice device(channel);
        const std::vector<tvtest::Bytes> replies = device.Handle(toAll);
        ASSERT_EQ(replies.size(), 1u) << channel;
        const tvtest::Bytes& reply = replies.front();
        const int start = autosense::IdentityDataStart(settings, reply.data(), reply.size());
        ASSERT_GE(start, 0) << channel;
        EXPECT_TRUE(autosense::RecordMatches(settings.records.front(), reply.data() + start)) << channel;
        const int found = autosense::FoundDevice(reply[2], -1);
        EXPECT_EQ(found, channel);
        for (const auto& [id, synth] : set.byId)
            EXPECT_TRUE(found >= studio::SynthByte(synth, 190) && found <= studio::SynthByte(synth, 191))
                << "driver " << id << " channel " << channel;
        // An inquiry for another device number, or another message of the universal kind, is
        // not the device's to answer.
        EXPECT_TRUE(device.Handle({0xF0, 0x7E, static_cast<uint8_t>((channel + 1) & 0x0F), 0x06, 0x01, 0xF7}).empty());
        EXPECT_TRUE(device.Handle({0xF0, 0x7E, 0x7F, 0x06, 0x02, 0xF7}).empty());
    }
}
