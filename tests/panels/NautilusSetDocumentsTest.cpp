// The shipped Nautilus set in real documents without a window, against the device emulator
// played headless: the set document's global editor loads its template, whose control 11 loads
// the built hub library from the module's "Linux" folder; on the test's clock the hub asks for
// the hash list through the editor's macro, the request reaches the device, and its answer
// marks the set's banks in step or not, as the set document keeps them.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "controls/VTCustomControl.h"
#include "core/DataFile.h"
#include "core/disk/VTDataList.h"
#include "editor/VTEditDoc.h"
#include "midi/NautilusDevice.h"
#include "tests/support/panels/NautilusSet.h"

namespace {

using tvtest::Bytes;

constexpr WORD kGlobal = 9884;
constexpr WORD kCombiIntA = 9888;
constexpr WORD kCombiIntB = 9889;
const Bytes kHashListRequest = {0xF0, 0x42, 0x30, 0x00, 0x01, 0x5D, 0x39, 0xF7};

// The set with the device's combinations of INT-A and INT-B held in both: each slot the
// device's own dump, every patch defined, as after a receive.
class NautilusSetDocuments : public tvtest::NautilusSetTest {
protected:
    void SetUp() override
    {
        NautilusSetTest::SetUp();
        if (HasFatalFailure())
            return;
        for (const auto& [id, bank] : {std::pair{kCombiIntA, 0}, std::pair{kCombiIntB, 1}}) {
            DataFile* file = set.Bank(id);
            ASSERT_NE(file, nullptr);
            const Synth* synth = file->m_pShdr;
            const DWORD slot = synth->m_patchStride, count = synth->m_patchCount;
            for (DWORD i = 0; i < count; ++i) {
                const Bytes dump = device.Dump(1, bank, static_cast<int>(i), slot, static_cast<uint8_t>(i % 100 + bank));
                device.Hold(1, bank, static_cast<int>(i), dump);
                std::copy(dump.begin(), dump.end(), file->m_pBody + i * slot);
            }
            if (file->m_pBdef != nullptr)
                std::fill(file->m_pBdef, file->m_pBdef + file->m_bdefLen, 0);
            if (DFXtra* xtra = GetXtra(file))
                xtra->m_notDefined = 0;
            device.Shape(1, static_cast<int>(count), synth->m_paramOffset, synth->m_paramCount);
        }
        set.doc->autoSensed = 1;
    }

    // What went to the ports since the last look, handed to the device; its replies go to the
    // hub as the input layer hands them on. The requests are returned.
    std::vector<Bytes> Exchange()
    {
        std::vector<Bytes> sent(set.record->sends.begin() + static_cast<long>(seen), set.record->sends.end());
        seen = set.record->sends.size();
        for (const Bytes& request : sent)
            for (Bytes& reply : device.Handle(request))
                tvtest::NautilusSet::Feed(hub, reply, 0);
        return sent;
    }

    tvtest::NautilusDevice device{0};
    size_t seen = 0;
};

TEST_F(NautilusSetDocuments, TheGlobalEditorsTemplateLoadsTheHubFromTheModule)
{
    VTCustomInterface* library = hub->GetCustomInterface();
    Dl_info where = {};
    ASSERT_NE(dladdr(*reinterpret_cast<void**>(library), &where), 0);
    const std::filesystem::path file(where.dli_fname);
    EXPECT_EQ(file.parent_path().filename(), "Linux");
    EXPECT_EQ(file.parent_path().parent_path(), set.m_path.parent_path());
    // The editor's document is the set's component, and its controls are the template's.
    VTDataList* entry = set.Entry(kGlobal);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->m_pChildDoc, set.Editor(kGlobal));
    EXPECT_NE(set.Editor(kGlobal)->m_controls.GetControlByID(235), nullptr);
    // The hub's initial global data give one value for each byte of the global editor's object.
    EXPECT_EQ(static_cast<DWORD>(library->GetTableResourceSize(1)), DWORD{set.Bank(kGlobal)->m_pShdr->m_paramCount});
    // Banks are bank documents: no template is loaded for them.
    EXPECT_EQ(set.Editor(kCombiIntA), nullptr);
    EXPECT_NE(set.Entry(kCombiIntA)->m_pChildDoc, nullptr);
}

TEST_F(NautilusSetDocuments, OnTheClockTheHashListMarksTheBanksInStepAndOneChangedByteDiffers)
{
    // The request goes out at 2 s and again every 3 s until the list arrives.
    std::vector<unsigned long> asked;
    for (unsigned long now = 0; now <= 5500; now += 250) {
        set.Clock(now);
        for (const Bytes& request : std::vector<Bytes>(set.record->sends.begin() + static_cast<long>(seen),
                                                       set.record->sends.end()))
            if (request == kHashListRequest)
                asked.push_back(now);
        seen = set.record->sends.size();
    }
    EXPECT_EQ(asked, (std::vector<unsigned long>{2000, 5000}));

    // The device answers the next request; both banks are in step.
    set.Entry(kCombiIntA)->m_synchronized = 0;
    set.Entry(kCombiIntB)->m_synchronized = 0;
    set.Clock(8000);
    ASSERT_FALSE(Exchange().empty());
    EXPECT_EQ(set.Entry(kCombiIntA)->m_synchronized, 1);
    EXPECT_EQ(set.Entry(kCombiIntB)->m_synchronized, 1);
    // Then the formats are asked, once a second, and no longer the list.
    set.Clock(9000);
    const std::vector<Bytes> next = Exchange();
    EXPECT_EQ(std::count(next.begin(), next.end(), kHashListRequest), 0);
    EXPECT_EQ(std::count(next.begin(), next.end(), Bytes{0xF0, 0x42, 0x30, 0x00, 0x01, 0x5D, 0x60, 0xF7}), 1);

    // One byte of one combination changed in the set: the device's hash of that bank differs.
    set.Bank(kCombiIntB)->m_pBody[5 * set.Bank(kCombiIntB)->m_pShdr->m_patchStride + 40] ^= 0x01;
    tvtest::NautilusSet::Feed(hub, device.HashMessage(1, 1), 0);
    tvtest::NautilusSet::Feed(hub, device.HashMessage(1, 0), 0);
    EXPECT_EQ(set.Entry(kCombiIntB)->m_synchronized, 0);
    EXPECT_EQ(set.Entry(kCombiIntA)->m_synchronized, 1);
    EXPECT_TRUE(set.record->boxes.empty());
}

}  // namespace
