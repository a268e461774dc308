// The shipped Nautilus set holds the device's objects as the panels address them: a dump of
// each kind received into its bank is read and written by the object's own offsets, goes back
// to the device as the dump of the changed object, and moves into its editor, whose own dump
// form the device's edit dump fills whole.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "TempHome.h"
#include "controls/VTCustomControl.h"
#include "core/DataFile.h"
#include "core/SysExMap.h"
#include "core/VTBasics.h"
#include "editor/VTEditDoc.h"
#include "midi/NautilusDevice.h"
#include "hostshim/FileDialog.h"
#include "tests/support/panels/NautilusSet.h"
#include "tests/support/panels/PcgChunks.h"

namespace {

using tvtest::Bytes;

constexpr WORD kHubEditor = 9884;

// An object of `length` bytes: its name, then bytes that differ from each other, top bits
// included.
Bytes KindObject(size_t length, const std::string& name, unsigned seed)
{
    Bytes object(length);
    for (size_t i = 0; i < length; ++i)
        object[i] = static_cast<uint8_t>(i * 131 + seed);
    std::string padded = name;
    padded.resize(24, ' ');
    std::copy(padded.begin(), padded.end(), object.begin());
    return object;
}

Bytes JoinedSends(const std::vector<Bytes>& pieces)
{
    Bytes all;
    for (const Bytes& piece : pieces)
        all.insert(all.end(), piece.begin(), piece.end());
    return all;
}

class NautilusLayout : public tvtest::NautilusSetTest {
protected:
    void SetUp() override
    {
        NautilusSetTest::SetUp();
        if (hub != nullptr)
            access = hub->GetCustomInterface()->m_pAccess;
    }
    // What went to the ports from now on.
    void StartRecording() { set.record->sends.clear(); }
    Bytes Sent() const { return JoinedSends(set.record->sends); }

    tvtest::NautilusDevice device{0};
    VTAccess* access = nullptr;
};

struct LayoutKindCase {
    const char* what;
    int kind, bank, index;  // as the device numbers the object
    WORD driver;
    int slot;
    WORD editor;  // 0: none
    size_t object;
};

const LayoutKindCase kLayoutKinds[] = {
    {"program", 0, 0, 3, 9903, 3, 9902, 4954},
    {"combination", 1, 65, 7, 9896, 7, 9887, 5640},
    {"song", 2, 0, 199, 9935, 199, 9934, 5640},
    {"drum kit", 4, 0, 39, 9937, 39, 9936, 38424},
    {"wave sequence", 5, 0, 149, 9953, 149, 9952, 2216},
    {"set list", 13, 0, 127, 9886, 127, 9885, 69544},
    {"drum track pattern", 14, 0, 999, 9968, 999, 0, 32},
    {"arpeggio pattern", 25, 0, 1500, 10002, 476, 10000, 556},
};

// The song's second part: its own dump 6,464 bytes into the slot.
constexpr size_t kSongSecondAt = 6464;
constexpr size_t kSongSecondObject = 5264;

TEST_F(NautilusLayout, EveryKindIsReadWrittenAndSentByItsObjectsOffsets)
{
    // Byte 25 lies in the fourth group of seven: its top bit in the group's first packed byte.
    constexpr int kParameter = 25;
    const size_t kGroupTop = 12 + 3 * 8;
    const size_t kParameterByte = kGroupTop + 1 + kParameter % 7;
    for (const LayoutKindCase& c : kLayoutKinds) {
        SCOPED_TRACE(c.what);
        const std::string name = std::string("Test ") + c.what;
        const Bytes object = KindObject(c.object, name, static_cast<unsigned>(c.kind));
        const Bytes second = KindObject(kSongSecondObject, "", 77);
        tvtest::NautilusSet::Feed(hub, device.ObjectDump(c.kind, c.bank, c.index, object), 0);
        if (c.kind == 2)
            tvtest::NautilusSet::Feed(hub, device.ObjectDump(8, c.bank, c.index, second), 0);
        DataFile* bank = set.Bank(c.driver);
        ASSERT_NE(bank, nullptr);
        const DWORD stride = bank->m_pShdr->m_patchStride;
        BYTE* slot = bank->m_pBody + static_cast<size_t>(c.slot) * stride;
        // The dump is stored whole; its head stays in the slot.
        const Bytes dump = device.ObjectDump(c.kind, c.bank, c.index, object);
        ASSERT_EQ(Bytes(slot, slot + dump.size()), dump);

        // The object's bytes by their own offsets: the name at 0 to 23, the last byte.
        std::string read;
        for (int i = 0; i < 24; ++i)
            read.push_back(static_cast<char>(access->GetBankValEx(c.driver, c.slot, i)));
        EXPECT_EQ(read, std::string(name).append(24 - name.size(), ' '));
        EXPECT_EQ(access->GetBankValEx(c.driver, c.slot, static_cast<int>(c.object) - 1), object.back());

        // One parameter changes its group's top-bit byte and its own byte, nothing else.
        const Bytes before(slot, slot + stride);
        const int value = object[kParameter] ^ 0x81;
        access->SetBankValEx(c.driver, c.slot, kParameter, value);
        std::vector<size_t> changed;
        for (size_t i = 0; i < stride; ++i)
            if (slot[i] != before[i])
                changed.push_back(i);
        EXPECT_EQ(changed, (std::vector<size_t>{kGroupTop, kParameterByte}));
        Bytes edited = object;
        edited[kParameter] = static_cast<uint8_t>(value);

        // Sent back, the slot is the device's dump of the changed object.
        StartRecording();
        set.basics->MidiSendDataFile(bank, c.slot, 0, slot);
        Bytes expected = device.ObjectDump(c.kind, c.bank, c.index, edited);
        if (c.kind == 2) {
            expected.resize(kSongSecondAt, 0);
            const Bytes part = device.ObjectDump(8, c.bank, c.index, second);
            expected.insert(expected.end(), part.begin(), part.end());
        }
        EXPECT_EQ(Sent(), expected);

        // In its editor the object keeps its offsets, behind the editor's shorter head.
        if (c.editor == 0)
            continue;
        VTEditDoc* editor = set.Editor(c.editor);
        ASSERT_NE(editor, nullptr);
        DataFile* edit = editor->GetDataFile();
        ASSERT_TRUE(set.basics->BankToEditConvert(bank, edit, c.slot));
        VTAccess editorAccess(editor->m_controls.GetAt(0));
        std::string shown;
        for (int i = 0; i < 24; ++i)
            shown.push_back(static_cast<char>(editorAccess.GetVal(i)));
        EXPECT_EQ(shown, read);
        EXPECT_EQ(editorAccess.GetVal(kParameter), value);
        EXPECT_EQ(editorAccess.GetVal(static_cast<int>(c.object) - 1), object.back());
        StartRecording();
        set.basics->MidiSendDataFile(edit, -1, 0, nullptr);
        Bytes editExpected = device.EditDump(c.kind, edited);
        if (c.kind == 2) {
            editExpected.resize(kSongSecondAt, 0);
            const Bytes part = device.EditDump(8, second);
            editExpected.insert(editExpected.end(), part.begin(), part.end());
        }
        EXPECT_EQ(Sent(), editExpected);
        // The device's own edit dump of the object is the editor's length: the editor's SysEx
        // map takes it whole, and a bank's dump not, and it lands on the same offsets.
        const Bytes editDump = device.EditDump(c.kind, object);
        const DWORD editLength = edit->m_pShdr->m_dataLength;  // the header is packed
        if (c.kind != 2)
            ASSERT_EQ(editDump.size(), editLength);
        const std::string mapPath =
            set.m_path.parent_path().string() + "/SysXMap.ID" + std::to_string(c.editor) + ".bin";
        const std::string mapBytes = tvtest::ReadFileBytes(mapPath);
        BufferDescriptor map;
        ASSERT_TRUE(map.ReadMap(reinterpret_cast<const BYTE*>(mapBytes.data()), mapBytes.size())) << mapPath;
        ASSERT_EQ(map.GetCount(), 1);
        EXPECT_FALSE(map.GetAt(0)->Validate(edit, dump.data(), static_cast<int>(dump.size())));
        ASSERT_TRUE(map.GetAt(0)->Validate(edit, editDump.data(), static_cast<int>(editDump.size())));
        ASSERT_TRUE(map.GetAt(0)->Copy(edit, editDump.data(), static_cast<unsigned>(editDump.size())));
        EXPECT_EQ(Bytes(edit->m_pBody, edit->m_pBody + editDump.size()), editDump);
        EXPECT_EQ(editorAccess.GetVal(kParameter), object[kParameter]);
        EXPECT_EQ(editorAccess.GetVal(0), object[0]);
    }
}

// The file panel answers the test's path.
class FilePanel {
public:
    FilePanel()
    {
        HsSetFilePanelHook([](const HsFilePanel&, void* self) { return static_cast<FilePanel*>(self)->path.c_str(); },
                           this);
    }
    ~FilePanel() { HsSetFilePanelHook(nullptr, nullptr); }
    FilePanel(const FilePanel&) = delete;
    FilePanel& operator=(const FilePanel&) = delete;
    std::string path;
};

TEST_F(NautilusLayout, PcgItemsLandBehindTheDumpHeadsAsTheDevicesDumpsOfThemDo)
{
    struct Item {
        const char* what;
        int kind, bank, index;  // the device's numbers of the object the item becomes
        WORD driver;
        Bytes bytes;
    };
    const Item items[] = {
        {"combination", 1, 1, 0, 9889, KindObject(5640, "PCG Combination 0", 1)},
        {"combination", 1, 1, 1, 9889, KindObject(5640, "PCG Combination 1", 2)},
        {"wave sequence", 5, 64, 0, 9954, KindObject(2216, "PCG Wave Sequence", 3)},
        {"EXi program", 0, 0, 0, 9903, KindObject(4954, "PCG Program", 4)},
        {"drum kit", 4, 0, 0, 9937, KindObject(38424, "PCG Kit", 5)},
    };
    auto chunk = [&](const char* id, unsigned format, uint32_t index, std::initializer_list<size_t> which) {
        Bytes all;
        for (size_t i : which)
            all.insert(all.end(), items[i].bytes.begin(), items[i].bytes.end());
        const auto size = static_cast<uint32_t>(items[*which.begin()].bytes.size());
        return tvtest::BankChunk(id, format, static_cast<uint32_t>(which.size()), size, index, 0, &all);
    };
    const Bytes file = tvtest::PcgFile(JoinedSends({tvtest::Outer("CMB1", 4, chunk("CBK1", 4, 1, {0, 1})),
                                                    tvtest::Outer("WSQ1", 1, chunk("WBK1", 1, 0x20000, {2})),
                                                    tvtest::Outer("PRG1", 6, chunk("MBK1", 6, 0, {3})),
                                                    tvtest::Outer("DKT1", 3, chunk("DBK1", 3, 0, {4}))}));
    const std::string folder = tvtest::MakeTempDir("layout-pcg");
    FilePanel panel;
    panel.path = folder + "/Items.PCG";
    tvtest::WriteFileBytes(panel.path, std::string(file.begin(), file.end()));
    VTCustomInterface* library = hub->GetCustomInterface();
    library->Fn(65, 0, 0, 0, 0);
    EXPECT_EQ(set.record->boxes.back(), "PCG Load / Finished loading PCG file");

    for (const Item& item : items) {
        SCOPED_TRACE(item.what);
        DataFile* bank = set.Bank(item.driver);
        const DWORD stride = bank->m_pShdr->m_patchStride;
        BYTE* slot = bank->m_pBody + static_cast<size_t>(item.index) * stride;
        // The slot's dump head is where it was; the item is the object behind it.
        const Bytes head(slot, slot + 12);
        EXPECT_EQ(Bytes(head.begin(), head.begin() + 11),
                  (Bytes{0xF0, 0x42, 0x30, 0x00, 0x01, 0x5D, 0x73, static_cast<uint8_t>(item.kind),
                         static_cast<uint8_t>(item.bank), 0, static_cast<uint8_t>(item.index)}));
        EXPECT_EQ(slot[stride - 1], 0xF7);
        Bytes read(item.bytes.size());
        for (size_t j = 0; j < read.size(); ++j)
            read[j] = static_cast<uint8_t>(access->GetBankValEx(item.driver, item.index, static_cast<int>(j)));
        EXPECT_EQ(read, item.bytes);
        // The device's dump of the same object makes the same slot.
        const Bytes imported(slot, slot + stride);
        tvtest::NautilusSet::Feed(hub, device.ObjectDump(item.kind, item.bank, item.index, item.bytes), 0);
        EXPECT_EQ(Bytes(slot, slot + stride), imported);
    }
}

}  // namespace
