// The shipped Nautilus set against the hub library that serves it: every bank and editor the
// hub's tables name is in the set once, each bank with the slots the device's dumps need.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/disk/CollectionFiles.h"
#include "core/disk/VTDataList.h"
#include "tests/support/panels/NautilusHost.h"

namespace {

struct ReadSet {
    ReadSet()
    {
        const std::filesystem::path path(TV_NAUTILUS_SET);
        read = DiskDataBaseRead(&basics, 0, path.parent_path().c_str(), path.filename().c_str(), &list);
        for (VTDataList* entry = list; entry != nullptr; entry = entry->m_pNext)
            if (const Synth* synth = GetSynth(entry->m_pDataFile))
                ++count[synth->m_instrumentId], byId[synth->m_instrumentId] = synth;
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

    // The device's dump of each kind fits its bank's slot (a program's at least, the others
    // exactly), and the indexes the dumps carry reach every slot.
    struct Case {
        int first, last;  // driver ids
        DWORD slot;
        DWORD patches;
    };
    const Case cases[] = {
        {9903, 9922, 5675, 128}, {10435, 10454, 5675, 128}, {9888, 9901, 6459, 128},
        {9937, 9951, 43927, 16}, {9953, 9967, 2546, 32},    {10455, 10459, 2546, 32},
        {9886, 9886, 79492, 16}, {9935, 9935, 12493, 16},   {9968, 9968, 50, 1000},
        {10001, 10003, 649, 1024},
    };
    for (const Case& c : cases)
        for (int id = c.first; id <= c.last; ++id) {
            const Synth* synth = set.byId[id];
            ASSERT_NE(synth, nullptr) << id;
            // The header is packed: its fields are read into values before they are compared.
            const DWORD stride = synth->m_patchStride, patches = synth->m_patchCount,
                        length = synth->m_dataLength;
            EXPECT_EQ(stride, c.slot) << id;
            EXPECT_EQ(patches, c.patches) << id;
            EXPECT_EQ(length, c.slot * c.patches) << id;
        }
    // The global editor's data takes the full global dump from its byte 9 on.
    ASSERT_NE(set.byId[9884], nullptr);
    const DWORD global = set.byId[9884]->m_dataLength;
    EXPECT_GE(global, 9u + 28236u);
}

}  // namespace
