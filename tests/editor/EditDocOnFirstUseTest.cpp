// The editor document makes its variables, layer states, recall buffers, skin, automation ring,
// paths and receive patterns at first use. A document as the collection makes it (none of them
// made) and one with every part made up front take the same messages and give the same answers,
// bytes and transmissions.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "DocFixture.h"
#include "core/DataFile.h"
#include "core/Memory.h"
#include "editor/VTCallback.h"

using tvtest::DocFixture;
using tvtest::kPatchHeader;
using tvtest::kPatchSize;

namespace firstuse {

constexpr int kMsgControlValue = 33056;
constexpr int kMsgBuffer = 33142;
constexpr int kMsgGetVar = 33166;
constexpr int kMsgCompareOn = 33036;
constexpr int kMsgCompareOff = 33037;

// Makes every part the document otherwise makes at first use, leaving its state as it was.
void MakeWhole(DocFixture& f)
{
    // Reaching for the variables' data is enough to make them; no entry is written, so both
    // documents still read the same values.
    f.doc.m_extras.m_vars.Data();
    // Each layer call comes as a pair, hidden (0) and then shown (1). The first change makes the
    // state and the second puts back the shown state that an untouched layer reports.
    f.doc.LayerShowHide(0, 0);
    f.doc.LayerShowHide(1, 0);
    f.doc.MasterLayerShowHide(0, 0);
    f.doc.MasterLayerShowHide(1, 0);
    f.doc.Callback()->setLayerVisible(0, false);
    f.doc.Callback()->setLayerVisible(0, true);
    f.doc.OwnSkin();
    // AddAutomationCmd drops its command while no window is attached, so the window has to come
    // first for the ring to be made at all.
    f.AttachWindow();
    f.doc.AddAutomationCmd(1, 1);
    int command = 0, value = 0;
    // The command is taken out again because one left in the ring would be counted by the later
    // automation step.
    f.doc.TakeAutomationCmd(command, value);
    f.doc.SetWnd(nullptr);
    f.doc.SendMessage(kMsgBuffer, 19, 1);  // save recall buffer 19, which no step reads
    f.doc.m_extras.m_folder.Buffer();
    f.doc.m_extras.m_name.Buffer();
    f.doc.m_dataIniPath.Buffer();
    f.doc.m_instrIniPath.Buffer();
    f.doc.m_subFolder.Buffer();
    f.doc.m_instrumentDataIni.Buffer();
    f.doc.m_pBasics->Patterns();
}

// True only while none of the listed parts exists; a single made part turns it false. It looks at
// the members and the Holds and Made queries, and not through accessors such as Buffer() or
// Patterns(), since those would make the very part being asked about.
bool LazyPartsAbsent(DocFixture& f)
{
    return !f.doc.m_extras.m_vars.Made() && !f.doc.HoldsAutomationRing() && f.doc.m_skin == nullptr &&
           !f.doc.HoldsRecallBuffers() && !f.doc.m_extras.m_folder.Made() && !f.doc.m_extras.m_name.Made() &&
           !f.doc.m_dataIniPath.Made() && !f.doc.m_instrIniPath.Made() && !f.doc.m_subFolder.Made() &&
           !f.doc.m_instrumentDataIni.Made() && f.doc.m_pBasics->m_patterns == nullptr;
}

// The cast result is dereferenced unchecked, so control 20 must already exist as a
// tvtest::MidiControl. The comparing test calls AddMidiControl on both fixtures before any step
// runs.
tvtest::MidiControl& Control(DocFixture& f)
{
    return *dynamic_cast<tvtest::MidiControl*>(f.doc.m_controls.GetControlByID(20));
}

// One exchange with a document. Everything it observes is widened to int64_t and put in one list,
// so the results of two documents can be compared with a single EXPECT_EQ.
struct Step {
    const char* name;
    std::function<std::vector<int64_t>(DocFixture&)> run;
};

// A null file gives an empty list, so a missing copy shows up as a difference from a real one
// instead of crashing.
std::vector<int64_t> Bytes(const DataFile* file)
{
    std::vector<int64_t> bytes;
    for (DWORD i = 0; file != nullptr && i < file->m_bodyLen; ++i)
        bytes.push_back(file->m_pBody[i]);
    return bytes;
}

// The steps run in this order on the same two documents, and what one leaves behind (patch bytes,
// saved buffers, layer states) is there for the next. The lambdas capture nothing, so the one
// static list serves both fixtures.
const std::vector<Step>& Steps()
{
    static const std::vector<Step> steps = {
        {"variables read",
         [](DocFixture& f) {
             std::vector<int64_t> out;
             // The last number is the highest valid entry, which checks the upper end of the
             // variables as well.
             for (int n : {40, 41, 42, 43, 44, 46, 47, 48, 100, kEdVarEntries - 1})
                 out.push_back(f.doc.SendMessage(kMsgGetVar, static_cast<WPARAM>(n), 0));
             return out;
         }},
        {"control value written and read",
         [](DocFixture& f) {
             f.doc.SetDataOnly(20, 77);
             return std::vector<int64_t>{f.doc.SendMessage(kMsgControlValue, 20, 0),
                                         static_cast<int64_t>(Control(f).values.size())};
         }},
        {"layers",
         [](DocFixture& f) {
             // Layer 100 belongs to master layer 3 (100 / 32 = 3), the one hidden below, so its
             // state is read before the change here and through layer 97 (3 * 32 + 1) after it.
             std::vector<int64_t> out{f.doc.GetLayerState(12), f.doc.GetMasterLayerStateForLayer(100)};
             f.doc.LayerShowHide(0, 12);
             f.doc.MasterLayerShowHide(0, 3);
             // Layer 13 is the untouched neighbour of the hidden 12. The indexes -1 and
             // kLayerStates lie just outside the range at either end, where both documents must
             // still give the same answer.
             out.insert(out.end(), {f.doc.GetLayerState(12), f.doc.GetLayerState(13),
                                    f.doc.GetMasterLayerStateForLayer(3 * 32 + 1), f.doc.GetLayerState(-1),
                                    f.doc.GetLayerState(kLayerStates)});
             f.doc.LayerShowHide(1, 12);
             out.push_back(f.doc.GetLayerState(12));
             VTCallback& callback = *f.doc.Callback();
             out.push_back(callback.isLayerVisible(5));
             callback.setLayerVisible(5, false);
             // Layer 6 is read along with 5 to show that hiding one layer leaves its neighbour as
             // it was.
             out.insert(out.end(), {callback.isLayerVisible(5), callback.isLayerVisible(6)});
             return out;
         }},
        {"recall buffers",
         [](DocFixture& f) {
             // The byte gets a new value before each operation that may change the patch, so its
             // effect can be seen: 5 is saved in buffer 2, 9 overwrites it, and operation 0
             // recalls the buffer. Operation 3 is asked before and after saving. The byte is
             // recorded instead of being checked against a fixed number; the two documents only
             // have to agree.
             f.data.patch()[0] = 5;
             std::vector<int64_t> out{f.doc.SendMessage(kMsgBuffer, 2, 3)};
             f.doc.SendMessage(kMsgBuffer, 2, 1);
             f.data.patch()[0] = 9;
             out.push_back(f.doc.SendMessage(kMsgBuffer, 2, 3));
             f.doc.SendMessage(kMsgBuffer, 2, 0);
             out.push_back(f.data.patch()[0]);
             f.data.patch()[0] = 11;
             f.doc.SendMessage(kMsgBuffer, 2, 2);
             out.push_back(f.data.patch()[0]);
             f.doc.SendMessage(kMsgBuffer, 2, 4);
             // A braced list is evaluated from left to right, so the patch byte is read before the
             // message about buffer 7 is sent.
             out.insert(out.end(), {f.data.patch()[0], f.doc.SendMessage(kMsgBuffer, 7, 3)});
             f.doc.SendMessage(kMsgBuffer, 7, 0);  // never saved: nothing
             out.push_back(static_cast<int64_t>(f.doc.m_backups.size()));
             return out;
         }},
        {"compare",
         [](DocFixture& f) {
             // The edit gives the patch a byte to differ by; it is recorded once with compare on
             // and once after compare is off again.
             f.data.patch()[1] = 33;
             f.doc.SendMessage(kMsgCompareOn, 0, 0);
             std::vector<int64_t> out{f.data.patch()[1]};
             f.doc.SendMessage(kMsgCompareOff, 0, 0);
             out.push_back(f.data.patch()[1]);
             return out;
         }},
        {"send",
         [](DocFixture& f) {
             // There is no answer to return. The effect is checked by the test loop, which
             // compares the number of transmissions after each step.
             f.doc.MidiSend();
             return std::vector<int64_t>{};
         }},
        {"copy",
         [](DocFixture& f) {
             DataFile* copy = f.doc.GetDataFileCopy();
             std::vector<int64_t> out = Bytes(copy);
             // The copy belongs to the caller, so it is freed here, after its bytes have been
             // taken.
             FreeDataFile(copy);
             return out;
         }},
        {"store a patch into the editor",
         [](DocFixture& f) {
             // Code 35 takes the file over, so a duplicate is placed and not freed here. Placing
             // f.data.file itself would hand over the file being edited.
             DataFile* patch = AllocDataDup(f.data.file);
             // The changed byte, the third of the patch, makes the placed file differ from the
             // edited one, so the byte comparison after the step shows whether it arrived.
             patch->m_pBody[kPatchHeader + 2] = 44;
             Message place{};
             place.m_code = 35;
             place.m_args[0] = patch;
             std::vector<int64_t> out{f.doc.SendMessage(0x8000, 0, reinterpret_cast<LPARAM>(&place))};
             out.push_back(f.doc.SendMessage(kMsgGetVar, 41, 0));
             return out;
         }},
        {"automation with a window",
         [](DocFixture& f) {
             f.AttachWindow();
             f.doc.AddAutomationCmd(9, 3);
             f.doc.AddAutomationCmd(9, 4);
             // The count is recorded before the loop below empties the ring. The loop then records
             // the commands in the order they come out.
             std::vector<int64_t> out{f.doc.AutomationCount()};
             int command = 0, value = 0;
             while (f.doc.TakeAutomationCmd(command, value))
                 out.insert(out.end(), {command, value});
             f.doc.SetWnd(nullptr);
             // The final check of the test expects the ring to be gone after this, so a later step
             // that queues a command with a window attached would break it.
             f.doc.ReleaseEditor(true);
             out.push_back(f.doc.AutomationCount());
             return out;
         }},
        {"dirty and close",
         [](DocFixture& f) {
             std::vector<int64_t> out{f.doc.GetDirty()};
             f.doc.ClearDirty();
             out.insert(out.end(), {f.doc.GetDirty(), f.doc.CanClose()});
             return out;
         }},
    };
    return steps;
}


TEST(EditDocOnFirstUse, AnswersAsADocumentMadeWhole)
{
    DocFixture lazy;
    DocFixture whole;
    // Both fixtures get the same setup, so a difference found later can only come from when the
    // parts were made.
    for (DocFixture* f : {&lazy, &whole}) {
        f->data.synth()->m_deviceId = 3;
        f->data.synth()->m_channel = 2;
        f->doc.ResetDataPtrs();
        f->AddMidiControl();
    }
    // This has to hold before the first step; were a part already made by the setup, the
    // comparison would say nothing about making it at first use.
    ASSERT_TRUE(LazyPartsAbsent(lazy));
    MakeWhole(whole);
    ASSERT_FALSE(LazyPartsAbsent(whole));
    for (const Step& step : Steps()) {
        SCOPED_TRACE(step.name);
        // The two runs may happen in either order, which does not matter because each works on its
        // own fixture.
        EXPECT_EQ(step.run(lazy), step.run(whole));
        EXPECT_EQ(Bytes(lazy.data.file), Bytes(whole.data.file));
        EXPECT_EQ(lazy.basics->sent.size(), whole.basics->sent.size());
    }
    // The window that fed the ring has gone: the ring went with it.
    EXPECT_FALSE(lazy.doc.HoldsAutomationRing());
}

// A document never given a window or a message holds none of the parts; reading its
// instrument variables makes none either.
TEST(EditDocOnFirstUse, ADocumentOnlyReadMakesNothing)
{
    DocFixture f;
    EXPECT_EQ(f.doc.SendMessage(kMsgGetVar, 41, 0), kPatchHeader + kPatchSize);
    // An untouched layer answers 1, shown, without its state being made.
    EXPECT_EQ(f.doc.GetLayerState(7), 1);
    EXPECT_EQ(f.doc.Callback()->isLayerVisible(7), 1);
    f.doc.AddAutomationCmd(1, 1);  // no window: dropped
    EXPECT_TRUE(LazyPartsAbsent(f));
    EXPECT_EQ(f.doc.AutomationCount(), 0);
}

}  // namespace firstuse
