// The editor document: its variables, copies, recall buffers, backups, layers and byte copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "DocFixture.h"
#include "TempHome.h"
#include "controls/VTCommon.h"
#include "core/DataFile.h"
#include "editor/VTCallback.h"

using tvtest::DocFixture;
using tvtest::kPatchHeader;
using tvtest::kPatchSize;

TEST(EditDoc, FillsTheInstrumentVariablesFromTheSynthRecord)
{
    // The record is set up before the document exists because the variables checked below are
    // filled while the document is constructed.
    tvtest::PatchFile data;
    Synth* s = data.synth();
    s->m_driverIndex = 0x1234;
    s->m_deviceId = 5;
    s->m_deviceIdHigh = 2;
    s->m_auditionChannel = 9;
    s->m_channel = 0x13;
    VTEditDoc doc(new tvtest::EditorBasics, data.file);
    const int* v = doc.m_extras.m_vars;
    EXPECT_EQ(doc.GetDocType(), kDocTypeEditor);
    EXPECT_EQ(v[40], 0x1234);
    EXPECT_EQ(v[41], kPatchHeader + kPatchSize);
    EXPECT_EQ(v[42], kPatchHeader);
    // The same two id bytes are joined in two ways. Here the high byte 2 is shifted by seven bits,
    // so 2 * 128 | 5 is 261, while m_vars[46] shifts it by eight, so 2 * 256 + 5 is 517.
    EXPECT_EQ(v[43], 2 * 128 | 5);
    EXPECT_EQ(v[44], 9);
    EXPECT_EQ(v[46], 2 * 256 + 5);
    EXPECT_EQ(v[47], 0x13);
    EXPECT_EQ(v[48], -1);
    EXPECT_EQ(doc.m_extras.m_pPatch, data.patch());
}

TEST(EditDoc, KeepsTheUneditedCopyAndFollowsANewSize)
{
    DocFixture f;
    f.data.patch()[3] = 7;
    // The byte is written straight into the file, so ResetDataPtrs is what brings it into the
    // unedited copy. UneditedSize counts the header, yet m_pBackup is indexed from the patch's
    // first byte, like patch().
    f.doc.ResetDataPtrs();
    ASSERT_EQ(f.doc.UneditedSize(), kPatchHeader + kPatchSize);
    EXPECT_EQ(f.doc.m_extras.m_pBackup[3], 7);
    f.doc.CreateBackup();

    f.doc.SetFileSize(kPatchHeader + kPatchSize);  // same size: nothing
    // The single backup made above is the witness: setting the size it already has must neither
    // drop it nor add another.
    EXPECT_EQ(f.doc.m_backups.size(), 1u);

    f.doc.SetFileSize(kPatchHeader + 64);
    EXPECT_EQ(f.doc.UneditedSize(), kPatchHeader + 64);
    EXPECT_EQ(f.doc.m_extras.m_vars[41], kPatchHeader + 64);
    EXPECT_EQ(f.doc.m_extras.m_pBackup[3], 7);
}

// A patch whose length changes, by the document's resize (the message a macro's SetFileSize
// sends) or in its header alone (a macro's DataLength), is bound at its new length from the
// next read or store on.
TEST(EditDoc, TheBindingFollowsAPatchsNewLength)
{
    DocFixture f;
    f.data.synth()->m_receiveFlags |= 2;  // the body follows the length
    VTCallback& cb = *f.doc.Callback();
    VTCommon near(nullptr, &cb);
    // The two offsets lie on either side of the initial patch end. Length 64 shuts out both, 200
    // takes in both, and 120 takes in 100 but not 150.
    near.m_retrieveOffset = near.m_storeOffset = 100;
    VTCommon far(nullptr, &cb);
    far.m_retrieveOffset = far.m_storeOffset = 150;
    cb.SetData(&near, 7, true);
    EXPECT_EQ(cb.GetData(&near), 7);
    cb.SetData(&far, 7, true);
    // A store past the end is dropped without an error, and a read there gives 0 rather than the
    // byte beyond the patch.
    EXPECT_EQ(cb.GetData(&far), 0);

    // The length sent is that of the whole body, header included, so 64 patch bytes remain.
    f.doc.SendMessage(33159, kPatchHeader + 64, 0);
    EXPECT_EQ(f.data.file->m_bodyLen, static_cast<DWORD>(kPatchHeader + 64));
    EXPECT_EQ(cb.GetData(&near), 0);
    cb.SetData(&near, 9, true);
    EXPECT_EQ(cb.GetData(&near), 0);

    f.doc.SendMessage(33159, kPatchHeader + 200, 0);
    cb.SetData(&far, 5, true);
    EXPECT_EQ(cb.GetData(&far), 5);
    EXPECT_EQ(f.data.patch()[150], 5);

    // Shorter in the header only: the body keeps its bytes, the binding stops at the new end.
    f.data.synth()->m_dataLength = kPatchHeader + 120;
    EXPECT_EQ(cb.GetData(&far), 0);
    cb.SetData(&far, 6, true);
    EXPECT_EQ(f.data.patch()[150], 5);
    // Offset 100 is inside the 120 bytes, so this 0 is the byte itself. Neither the 7 cut off by
    // the shrink nor the 9 refused after it came back when the patch grew.
    EXPECT_EQ(cb.GetData(&near), 0);
    f.data.synth()->m_dataLength = kPatchHeader + 200;
    // The old 5 shows again, so the 6 stored while the end stood at 120 did not reach the body.
    EXPECT_EQ(cb.GetData(&far), 5);
}

TEST(EditDoc, RecallsOnlyTheTwentySavedBuffers)
{
    struct Case {
        int buffer;
        bool recalls;
    };
    // 0 and 19 are the first and last valid buffers, 20 and -1 their nearest invalid neighbours.
    // An invalid number must leave patch, backups and dirty state alone and send nothing.
    for (const Case c : {Case{0, true}, Case{19, true}, Case{20, false}, Case{-1, false}}) {
        SCOPED_TRACE(c.buffer);
        DocFixture f;
        f.data.patch()[0] = 11;
        f.doc.BufferSave(c.buffer);
        f.data.patch()[0] = 22;
        f.doc.BufferLoad(c.buffer);
        // Saved as 11 and then changed to 22, the byte tells a recall from a refused one.
        EXPECT_EQ(f.data.patch()[0], c.recalls ? 11 : 22);
        EXPECT_EQ(f.basics->sent.size(), c.recalls ? 1u : 0u);
        // One backup before the recall, one after it.
        EXPECT_EQ(f.doc.m_backups.size(), c.recalls ? 2u : 0u);
        EXPECT_EQ(f.doc.GetDirty() != 0, c.recalls);
    }
}

TEST(EditDoc, SwapsWithABufferAndLabelsTheBackup)
{
    DocFixture f;
    f.data.patch()[1] = 1;
    f.doc.BufferSave(4);
    f.data.patch()[1] = 2;
    // Without this a swap could send the patch, and the check for an empty send list below would
    // say nothing about suppression.
    f.doc.m_transmitSuppressed = 1;
    f.doc.BufferSwap(4);
    EXPECT_EQ(f.data.patch()[1], 1);
    // The first swap left the 2 in the buffer, so a second one brings it back. A plain recall
    // would have lost it.
    f.doc.BufferSwap(4);
    EXPECT_EQ(f.data.patch()[1], 2);
    EXPECT_TRUE(f.basics->sent.empty());
    ASSERT_EQ(f.doc.m_backups.size(), 4u);
    // Buffers are numbered from 0 in the calls and from 1 in the label, so buffer 4 reads as 5.
    // Four backups come from two swaps, one before and one after each.
    EXPECT_STREQ(f.doc.m_backups[1]->label, "Swap with Buffer 5");
    ASSERT_NE(f.doc.m_backups[0]->file, nullptr);
    EXPECT_EQ(f.doc.m_backups[0]->file->m_pBody[kPatchHeader + 1], 2);  // a deep copy
}

TEST(EditDoc, MarksAnAllZeroPatchAsNew)
{
    DocFixture f;
    f.doc.CheckNewPatch();
    EXPECT_EQ(f.doc.m_extras.m_vars[45], 1);
    f.doc.m_extras.m_vars[45] = 0;
    // The one non-zero byte is the very last, so a scan that stops early would still call the
    // patch new.
    f.data.patch()[kPatchSize - 1] = 1;
    f.doc.CheckNewPatch();
    EXPECT_EQ(f.doc.m_extras.m_vars[45], 0);
}

TEST(EditDoc, DirtyAndClosing)
{
    DocFixture f;
    f.doc.m_dirty = 1;
    EXPECT_EQ(f.doc.GetDirty(), 1);
    f.doc.Callback()->SetPrivateDirty(1);
    EXPECT_EQ(f.doc.GetDirty(), 0);  // the private byte alone counts
    f.doc.m_privateDirty = 1;
    EXPECT_EQ(f.doc.GetDirty(), 1);

    struct Case {
        BYTE blockedA, blockedB;
        bool verified;
        int canClose;
    };
    // Either block alone keeps the document open, and a verified close overrides both together.
    for (const Case c : {Case{0, 0, false, 1}, Case{1, 0, false, 0}, Case{0, 1, false, 0},
                         Case{1, 1, true, 1}}) {
        DocFixture g;
        g.doc.m_closeBlockedA = c.blockedA;
        g.doc.m_closeBlockedB = c.blockedB;
        if (c.verified)
            g.doc.SetCloseVerified(true);
        EXPECT_EQ(g.doc.CanClose(), c.canClose);
    }
}

TEST(EditDoc, LayerAndMasterLayerStates)
{
    DocFixture f;
    EXPECT_EQ(f.doc.GetLayerState(65535), 1);
    EXPECT_EQ(f.doc.GetLayerState(65536), 0);
    f.doc.MasterLayerShowHide(0, 0);
    // A master layer covers 32 layers, so master 0 holds layers 0 to 31 and layer 32 already
    // belongs to master 1.
    EXPECT_EQ(f.doc.GetMasterLayerStateForLayer(31), 0);
    EXPECT_EQ(f.doc.GetMasterLayerStateForLayer(32), 1);
    EXPECT_EQ(f.doc.GetLayerState(5), 1);  // a layer keeps its own bit
    f.doc.LayerShowHide(0, 5);
    EXPECT_EQ(f.doc.GetLayerState(5), 0);
    // Both numbers are past the end and must be ignored. With 65536 layers in groups of 32 there
    // are 2048 masters, the last being 2047.
    f.doc.LayerShowHide(0, 70000);
    f.doc.MasterLayerShowHide(0, 2048);
    EXPECT_EQ(f.doc.GetMasterLayerStateForLayer(2047 * 32), 1);
}

TEST(EditDoc, CopiesBytesOnlyWithinThePatch)
{
    struct Case {
        int from, to, count;
        bool copies;
    };
    // A block may end exactly at the patch end: kPatchSize - 4 plus 4 fits, kPatchSize - 3 plus 4
    // is one byte too long. The same limit holds for source and target, and an empty count reports
    // 0.
    for (const Case c : {Case{0, 10, 4, true}, Case{0, kPatchSize - 4, 4, true},
                         Case{0, kPatchSize - 3, 4, false}, Case{kPatchSize - 3, 0, 4, false},
                         Case{0, 10, 0, false}, Case{-1, 10, 4, false}}) {
        SCOPED_TRACE(c.to);
        DocFixture f;
        for (int i = 0; i < kPatchSize; ++i)
            f.data.patch()[i] = static_cast<BYTE>(i + 1);
        // The macro block carries the source in slot 1, the target in slot 4 and the count in slot
        // 6.
        int block[7] = {0, c.from, 0, 0, c.to, 0, c.count};
        EXPECT_EQ(f.doc.MemCpyMacro(block, 1), c.copies ? 1 : 0);
        const int at = c.to >= 0 && c.to < kPatchSize ? c.to : 0;
        // Byte i starts as i + 1, so target 10 holds 1 after a copy from 0 and still 11 after a
        // refusal.
        EXPECT_EQ(f.data.patch()[at], c.copies ? c.from + 1 : at + 1);
    }
}

namespace {

// Services whose instrument folder is a folder of the test.
class InstrumentFolderBasics : public tvtest::SendCountingBasics {
public:
    int MainGetInstrPath(char* buffer, int size) override
    {
        return std::snprintf(buffer, static_cast<size_t>(size), "%s", root.c_str()) > 0;
    }
    std::string root = tvtest::MakeTempDir("instruments");
};

}  // namespace

// The document is its own template: the template's instrument record, INI path, tables and
// string lists follow the edited file from construction on, before any template is loaded.
TEST(EditDoc, TheTemplateSideReadsTheEditedInstrumentsIni)
{
    auto* basics = new InstrumentFolderBasics;
    std::filesystem::create_directories(basics->root + "/Demo");
    tvtest::WriteFileBytes(basics->root + "/Demo/Synth.ini",
                           "[ID Limit]\nVST Id Custom Base=40\n[StringList 3]\n2=Bright\n");
    tvtest::PatchFile data;
    // The INI is found from the definition name: same folder and base name, with the extension
    // changed. The file must be on disk before the document asks for it.
    SetDefn(data.synth(), "Demo\\Synth.klt");
    VTEditDoc doc(basics, data.file);

    EXPECT_EQ(doc.GetInfo(), data.synth());
    char ini[256];
    ASSERT_TRUE(doc.BuildIniFile(ini, true));
    std::string path = ini;
    std::replace(path.begin(), path.end(), '\\', '/');
    EXPECT_EQ(path, basics->root + "/Demo/Synth.ini");
    doc.SetPluginIdBase();
    EXPECT_EQ(doc.m_pluginIdOffset, 40);
    char entry[64] = {};
    doc.m_multiStringList.GetEntry(3, 2, entry, "");
    EXPECT_STREQ(entry, "Bright");

    // Another file placed in the editor is the template's record too.
    tvtest::PatchFile other;
    doc.SetDataFile(other.file);
    EXPECT_EQ(doc.GetInfo(), other.synth());
    // other is destroyed before doc, being declared later, so the document must let go of its file
    // first.
    doc.SetDataFile(data.file);
}
