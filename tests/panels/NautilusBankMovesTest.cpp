// The shipped Nautilus module's banks in real documents: a song moves between its bank and its
// editor by every path whole, both its parts; and a bank goes to the device (the emulator played
// headless) with every dump addressed to the slot it is in, on the instrument's SysEx channel,
// after a copy moved slots whole.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "TempHome.h"
#include "bank/Converters.h"
#include "bank/VTBankDoc.h"
#include "core/DataFile.h"
#include "core/DefinedPatches.h"
#include "core/VTBasics.h"
#include "core/disk/CollectionFiles.h"
#include "core/disk/DiskAccess.h"
#include "core/disk/IffDataFile.h"
#include "core/disk/VTDataList.h"
#include "midi/NautilusDevice.h"
#include "panels/frame/NautilusSysEx.h"
#include "sets/VTGrpDoc.h"
#include "studio/VTStudioDoc.h"
#include "tests/support/panels/NautilusSet.h"

namespace {

using tvtest::Bytes;

constexpr WORD kSongEditor = 9934;
constexpr WORD kSongBank = 9935;
constexpr size_t kSongSlot = 12493;
constexpr size_t kSongFirst = 5640;
constexpr size_t kSongSecond = 5264;
constexpr size_t kSecondAt = 6464;  // the second part's dump in a slot or an editor

// Bytes of an object part: differing from position to position, top bits included.
Bytes Part(size_t length, unsigned seed)
{
    Bytes part(length);
    for (size_t i = 0; i < length; ++i)
        part[i] = static_cast<uint8_t>(i * 131 + seed);
    return part;
}

Bytes Unpacked(const BYTE* packed, size_t n)
{
    Bytes raw(n);
    nautilus::Unpack(packed, nautilus::PackedLength(n), raw.data());
    return raw;
}

// The song's two parts in data whose first part's dump starts at `at` with a head of `head`
// bytes.
std::pair<Bytes, Bytes> SongParts(const DataFile* file, size_t at, size_t head)
{
    const BYTE* body = file->m_pBody + at;
    return {Unpacked(body + head, kSongFirst), Unpacked(body + kSecondAt + head, kSongSecond)};
}

// The Nautilus module installed in the studio from the built module's folder, for the life of
// the object.
class NautilusStudio {
public:
    NautilusStudio() : m_saved(StudioDoc.m_services)
    {
        const std::filesystem::path instruments = std::filesystem::path(TV_NAUTILUS_SET).parent_path().parent_path();
        std::snprintf(VTBasics::InstrumentPath, sizeof VTBasics::InstrumentPath, "%s", instruments.c_str());
        StudioDoc.m_services = &m_services;
        installed = StudioDoc.AddInstrument("Nautilus.ini", nullptr) != nullptr &&
                    StudioDoc.GetDriverWithID(kSongBank) != nullptr;
    }
    ~NautilusStudio()
    {
        StudioDoc.DeleteAllDrivers(0);
        StudioDoc.m_services = m_saved;
        VTBasics::InstrumentPath[0] = 0;
    }
    NautilusStudio(const NautilusStudio&) = delete;
    NautilusStudio& operator=(const NautilusStudio&) = delete;

    bool installed = false;

private:
    VTBasics m_services;
    VTBasics* m_saved;
};

class QuietBasics : public VTBasics {
public:
    int MainAutoDefinePatchesAndBanks(int) override { return 0; }
    int MainEditPatchUsingPatchNumber(int) override { return 0; }
    void MonitorMsg(const char* text) override { monitor.emplace_back(text); }
    std::vector<std::string> monitor;
};

// The song bank's document with the device's song 3 in slot 3, as a receive leaves it.
class NautilusSongs : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(studio.installed);
        bank = StudioDoc.DrvLoadMidi(0, StudioDoc.GetDriverWithID(kSongBank));
        ASSERT_NE(bank, nullptr);
        ASSERT_GE(bank->m_bodyLen, 200 * kSongSlot);
        const Bytes first = device.ObjectDump(2, 0, 3, song.first);
        const Bytes second = device.ObjectDump(8, 0, 3, song.second);
        std::copy(first.begin(), first.end(), bank->m_pBody + 3 * kSongSlot);
        std::copy(second.begin(), second.end(), bank->m_pBody + 3 * kSongSlot + kSecondAt);
        VTBankNotDefined::SetPatchDefined(bank, 3, true);
        basics = new QuietBasics;
        doc = new VTBankDoc(basics, bank, nullptr, nullptr);
    }
    void TearDown() override { delete doc; }

    NautilusStudio studio;
    tvtest::NautilusDevice device{0};
    const std::pair<Bytes, Bytes> song{Part(kSongFirst, 1), Part(kSongSecond, 2)};
    QuietBasics* basics = nullptr;  // the document's
    VTBankDoc* doc = nullptr;
    DataFile* bank = nullptr;       // the document's
};

TEST_F(NautilusSongs, BothPartsMoveBetweenTheBankAndItsEditorByEveryPath)
{
    // Opening the bank's song in its editor (a double click in the bank window, a drag out of it,
    // a copy into the collection): the editor holds both parts.
    DataFile* editor = doc->CreatePatch(3, nullptr);
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(GetSynth(editor)->m_instrumentId, kSongEditor);
    EXPECT_EQ(SongParts(editor, 0, 9), song);

    // The edited song back into the bank window's slot (a drop, the editor's save, a paste from
    // the collection) and stored by the core's store (a library member written back): each
    // slot holds both parts, behind its own heads.
    const std::pair<Bytes, Bytes> edited{Part(kSongFirst, 3), Part(kSongSecond, 4)};
    const Bytes first = device.EditDump(2, edited.first);
    const Bytes second = device.EditDump(8, edited.second);
    std::copy(first.begin(), first.end(), editor->m_pBody);
    std::copy(second.begin(), second.end(), editor->m_pBody + kSecondAt);
    EXPECT_EQ(doc->BankFromEdit(editor, 7, false), 8);
    EXPECT_EQ(BankStoreEdit(editor, bank, 9), 1);
    for (int slot : {7, 9}) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(SongParts(bank, slot * kSongSlot, 12), edited);
        const BYTE* at = bank->m_pBody + slot * kSongSlot;
        EXPECT_EQ(Bytes(at, at + 8), (Bytes{0xF0, 0x42, 0x30, 0x00, 0x01, 0x5D, 0x73, 2}));
        EXPECT_EQ(Bytes(at + kSecondAt, at + kSecondAt + 8), (Bytes{0xF0, 0x42, 0x30, 0x00, 0x01, 0x5D, 0x73, 8}));
        EXPECT_EQ(at[6459 - 1], 0xF7);
        EXPECT_EQ(at[kSongSlot - 1], 0xF7);
    }
    // The source slot stays as it was.
    EXPECT_EQ(SongParts(bank, 3 * kSongSlot, 12), song);
    FreeDataFile(editor);
}

TEST_F(NautilusSongs, ALibraryMemberLinkedToTheBanksSongLoadsAndStoresBothParts)
{
    const std::string folder = tvtest::MakeTempDir("song-library");
    ASSERT_TRUE(DiskWrite(basics, 1, folder.c_str(), "Songs.nab", bank, kTypeDataFile));
    DataFile* shared = StudioDoc.DrvLoadMidi(0, StudioDoc.GetDriverWithID(kSongEditor));
    ASSERT_NE(shared, nullptr);
    DataFile* member = AllocDataFile();
    std::snprintf(member->m_linkDir, sizeof member->m_linkDir, "%s", folder.c_str());
    std::snprintf(member->m_linkFile, sizeof member->m_linkFile, "%s", "Songs.nab");
    member->m_linkFlag = 1;
    member->m_linkPatch = 4;  // slot 3
    auto* entry = new VTDataList;
    entry->m_pDataFile = member;
    ASSERT_TRUE(DiskLibraryWrite(basics, 0, folder.c_str(), "Songs.kllb", entry, shared));
    FreeDataFile(member);
    delete entry;

    DataFile* sharedBack = AllocDataFile();
    VTDataList* list = nullptr;
    ASSERT_TRUE(DiskLibraryRead(basics, 0, folder.c_str(), "Songs.kllb", &list, sharedBack));
    ASSERT_NE(list, nullptr);
    DataFile* loaded = list->m_pDataFile;
    EXPECT_EQ(SongParts(loaded, 0, 9), song);

    // An edit of the second part goes back into the bank file's slot.
    const Bytes second = device.EditDump(8, Part(kSongSecond, 5));
    std::copy(second.begin(), second.end(), loaded->m_pBody + kSecondAt);
    list->m_linkChanged = 1;
    ASSERT_TRUE(DiskLibraryWrite(basics, 0, folder.c_str(), "Songs.kllb", list, sharedBack));
    DataFile* bankBack = AllocDataFile();
    ASSERT_TRUE(DiskRead(basics, 1, "Songs.nab", folder.c_str(), "", bankBack));
    EXPECT_EQ(SongParts(bankBack, 3 * kSongSlot, 12), std::make_pair(song.first, Part(kSongSecond, 5)));
    FreeDataFile(bankBack);
    for (VTDataList* e = list; e != nullptr; e = e->m_pNext)
        FreeDataFile(e->m_pDataFile);
    FreeDataList(list);
    FreeDataFile(sharedBack);
    FreeDataFile(shared);
}

// The SysEx messages in what went to the ports, as the MIDI transport delivers them.
std::vector<Bytes> Messages(const std::vector<Bytes>& sends)
{
    std::vector<Bytes> messages;
    for (const Bytes& send : sends)
        for (size_t i = 0; i < send.size(); ++i) {
            if (send[i] != 0xF0)
                continue;
            size_t end = i;
            while (end < send.size() && send[end] != 0xF7)
                ++end;
            if (end < send.size())
                messages.emplace_back(send.begin() + static_cast<long>(i), send.begin() + static_cast<long>(end) + 1);
            i = end;
        }
    return messages;
}

using NautilusBankSends = tvtest::NautilusSetTest;

TEST_F(NautilusBankSends, EachDumpGoesToTheSlotItIsInOnTheSysExChannelAfterACopyOrASwap)
{
    struct Case {
        WORD id;
        int kind, bank, slots;
        size_t object;
        size_t second;  // a song's second part, 0 for none
    };
    const Case cases[] = {
        {9954, 5, 64, 32, 2216, 0},                 // Wave Sequences USER-A
        {kSongBank, 2, 0, 200, kSongFirst, kSongSecond},
    };
    constexpr int kChannel = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        tvtest::NautilusDevice device{kChannel};
        DataFile* file = set.Bank(c.id);
        ASSERT_NE(file, nullptr);
        const DWORD stride = file->m_pShdr->m_patchStride;
        file->m_pShdr->m_channel = kChannel;
        GetXtra(file)->m_notDefined = 0;
        // Slots 3 and 10 hold the device's objects, as a receive leaves them; the others are new.
        auto put = [&](int slot, unsigned seed) {
            const Bytes first = device.ObjectDump(c.kind, c.bank, slot, Part(c.object, seed));
            std::copy(first.begin(), first.end(), file->m_pBody + slot * stride);
            if (c.second != 0) {
                const Bytes second = device.ObjectDump(8, c.bank, slot, Part(c.second, seed + 1));
                std::copy(second.begin(), second.end(), file->m_pBody + slot * stride + kSecondAt);
            }
        };
        put(3, 10);
        put(10, 20);
        // A paste of slot 3 over slot 7 and a swap of slots 10 and 12, as the bank window makes
        // them when its move declines: whole slots, heads too.
        VTBankDoc::BankDoCopySwap(file, file, 3, 7, 0);
        VTBankDoc::BankDoCopySwap(file, file, 10, 12, 1);
        ASSERT_EQ(file->m_pBody[7 * stride + 10], 3);

        const size_t before = set.record->sends.size();
        set.doc->MidiSendDataFile(set.Entry(c.id));
        const std::vector<Bytes> messages =
            Messages(std::vector<Bytes>(set.record->sends.begin() + static_cast<long>(before), set.record->sends.end()));
        ASSERT_EQ(messages.size(), static_cast<size_t>(c.slots) * (c.second != 0 ? 2 : 1));
        for (const Bytes& message : messages) {
            EXPECT_EQ(message[2], 0x30 + kChannel);
            device.Handle(message);
        }
        // What the device holds: each slot's object where the slot is.
        auto held = [&](int index, bool second) {
            const Bytes* dump = device.Held(second ? 8 : c.kind, c.bank, index);
            return dump != nullptr ? Unpacked(dump->data() + 12, second ? c.second : c.object) : Bytes{};
        };
        for (const auto& [index, seed] : {std::pair{3, 10u}, {7, 10u}, {12, 20u}, {10, 0u}, {0, 0u}, {c.slots - 1, 0u}}) {
            SCOPED_TRACE(index);
            EXPECT_EQ(held(index, false), seed != 0 ? Part(c.object, seed) : Bytes(c.object, 0));
            if (c.second != 0)
                EXPECT_EQ(held(index, true), seed != 0 ? Part(c.second, seed + 1) : Bytes(c.second, 0));
        }
    }
    EXPECT_TRUE(set.record->boxes.empty());
}

}  // namespace
