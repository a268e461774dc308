// The editor's document commands without a display: randomising the selected controls, undo,
// saving, the loading operations, layers, MIDI learn with its report, and host automation.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "DocFixture.h"
#include "TempHome.h"
#include "core/DataFile.h"
#include "core/disk/NeighbourServices.h"
#include "core/InstrumentIni.h"
#include "editor/TVTEdit.h"
#include "editor/VTCallback.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Profile.h"
#include "hostshim/Wnd.h"
#include "midi/InAMidi.h"
#include "templates/VTAutomationData.h"

using tvtest::MidiControl;
using tvtest::TestWnd;

namespace {

constexpr int kMidiInMessage = 32769;

// A Control Change on channel 1 as MIDI input.
void SendCC(VTEditDoc& doc, int controller, int value)
{
    MidiInRecord record = {};
    record.kind = kMidiInShort;
    // The packed message has the status in its low byte, then the controller, then the value:
    // controller 7 with value 1 gives 0x0107B0.
    record.message = 0xB0u | static_cast<DWORD>(controller) << 8 | static_cast<DWORD>(value) << 16;
    doc.SendMessage(kMidiInMessage, 0, reinterpret_cast<LPARAM>(&record));
}

// A control whose look the test sets, which records the randomising it is asked for.
class LookControl : public MidiControl {
public:
    LookControl(VTCallback& callback, int id, std::string text = "") : MidiControl(callback), text(std::move(text))
    {
        m_id = static_cast<WORD>(id);
        std::snprintf(m_name, sizeof m_name, "Control %d", id);
    }
    int GetNumCommon() override { return bindings; }
    VTCommon* GetCommon(int n) override { return bindings > 0 ? MidiControl::GetCommon(n) : nullptr; }
    void Random(int mode) override { randomised.push_back(mode); }
    void GetString(char* out, int size) override { std::snprintf(out, static_cast<size_t>(size), "%s", text.c_str()); }
    // Besides changing m_hidden, each call goes into the control's own list and into order, which
    // several controls may share to show the sequence between them.
    void ShowWindow(int show) override
    {
        m_hidden = show ? 0 : 1;
        shows.push_back(show);
        order->push_back(m_id);
    }
    int bindings = 1;
    std::string text;
    std::vector<int> randomised;
    std::vector<int> shows;
    std::vector<int> ownOrder;
    // Points into the object itself until a test redirects it, so a LookControl must not be copied
    // or moved: the copy would log into the original's list.
    std::vector<int>* order = &ownOrder;
};

// Services that keep their data path in a temporary folder.
class FolderBasics : public tvtest::SendCountingBasics {
public:
    int MainGetDataPath(char* buffer, int size) override
    {
        std::snprintf(buffer, static_cast<size_t>(size), "%s", dataPath.c_str());
        return 1;
    }
    // A negative argument is answered from the field that tests set; other arguments go to the
    // base class.
    int MainProgramType(int type) override { return type < 0 ? programType : VTBasics::MainProgramType(type); }
    std::string dataPath = tvtest::MakeTempDir("edcmd");
    int programType = 3;
};

// Answers every alert with a fixed button and keeps what each said.
struct Alerts {
    explicit Alerts(int answer = 0) : answer(answer)
    {
        // The lambda captures nothing, so the object reaches it through the context pointer. That
        // ties the hook to the address of this Alerts, which must not move while the hook is set.
        HsSetAlertHook(
            [](const HsAlert& alert, void* context) {
                auto* self = static_cast<Alerts*>(context);
                self->shown.push_back(std::string(alert.caption ? alert.caption : "") + "|" +
                                      (alert.text ? alert.text : ""));
                return self->answer;
            },
            this);
    }
    // Clears the hook instead of restoring an earlier one, so two Alerts must not overlap.
    ~Alerts() { HsSetAlertHook(nullptr, nullptr); }
    int answer;  // the button's place: 0 Yes (or OK), 1 No
    std::vector<std::string> shown;
};

struct EditorFixture {
    EditorFixture() { doc.SetWnd(&edit); }
    // The body runs before the members are destroyed, so the document is detached while the window
    // still exists; edit, declared last, is then the first to go.
    ~EditorFixture() { doc.SetWnd(nullptr); }
    LookControl& Add(int id, std::string text = "")
    {
        auto* control = new LookControl(*doc.Callback(), id, std::move(text));
        doc.m_controls.Add(control);
        return *control;
    }
    // The state the command's menu item ends in.
    struct State {
        bool enabled;
        int check;
        std::string text;
    };
    State Update(UINT id)
    {
        // MacCmdUI passes its results back through these locals. They start as disabled, unchecked
        // and empty, so a command that UpdateCommand leaves alone reads as disabled.
        BYTE enable = 0, available = 0;
        int16_t check = 0;
        char text[256] = {};
        MacCmdUI ui(id, enable, available, check, text);
        edit.UpdateCommand(id, &ui);
        return {enable != 0, check, text};
    }
    std::vector<BYTE> Patch() const
    {
        const DataFile* file = data.file;
        return {file->m_pBody, file->m_pBody + file->m_bodyLen};
    }

    // The order matters: doc is built on basics and the file in data, and edit on doc, so each
    // must be declared after what it uses.
    tvtest::PatchFile data;
    FolderBasics* basics = new FolderBasics;  // the document deletes it
    VTEditDoc doc{basics, data.file};
    TVTEdit edit{doc.GetEdExtras(), &doc, nullptr};
};

}  // namespace

// ---- Randomise ----------------------------------------------------------------------------------

TEST(DocCommands, SelectVisibleTakesShownEnabledEditingControlsOfOneBinding)
{
    EditorFixture f;
    // Rows after the first differ from the plain knob in one field, so a failure names the single
    // rule that broke.
    const struct {
        const char* what;
        int hidden, bindings, disabled, style, type;
        bool selected;
    } cases[] = {
        {"plain knob", 0, 1, 0, 0, 0, true},
        {"hidden", 1, 1, 0, 0, 0, false},
        {"two bindings", 0, 2, 0, 0, 0, false},
        {"disabled", 0, 1, 1, 0, 0, false},
        {"background", 0, 1, 0, 1, 0, false},
        {"foreground", 0, 1, 0, 2, 0, false},
        {"string", 0, 1, 0, 0, 5, false},
    };
    std::vector<LookControl*> controls;
    for (const auto& c : cases) {
        LookControl& control = f.Add(static_cast<int>(controls.size()) + 10);
        control.m_hidden = c.hidden;
        control.bindings = c.bindings;
        control.m_disabled = static_cast<BYTE>(c.disabled);
        control.m_style = static_cast<BYTE>(c.style);
        control.m_type = static_cast<WORD>(c.type);
        // Rows of style 0 start selected, so the hidden, two-binding, disabled and string rows
        // pass only if SelectVisible clears them. The background and foreground rows start clear
        // and must not be picked up.
        control.m_selected = c.style == 0 ? 1 : 0;  // to see it deselected
        controls.push_back(&control);
    }
    f.edit.SelectVisible();
    for (size_t i = 0; i < controls.size(); ++i)
        EXPECT_EQ(controls[i]->GetSelected() != 0, cases[i].selected) << cases[i].what;
}

TEST(DocCommands, RandomizingTheSelectionNamesItsUndoStepAndSendsThePatch)
{
    EditorFixture f;
    LookControl& a = f.Add(1);
    LookControl& b = f.Add(2);
    LookControl& c = f.Add(3);
    LookControl& left = f.Add(4);
    EXPECT_FALSE(f.Update(110).enabled);  // nothing selected
    EXPECT_FALSE(f.Update(111).enabled);
    for (LookControl* control : {&a, &b, &c})
        control->SetSelected(1);
    EXPECT_TRUE(f.Update(110).enabled);
    EXPECT_TRUE(f.Update(111).enabled);

    // Command 111 randomises with mode 1 and 110 with mode 0, so b ends with both in that order.
    // The control left unselected must record nothing.
    f.edit.RunCommand(111);
    EXPECT_EQ(a.randomised, std::vector<int>{1});
    EXPECT_EQ(c.randomised, std::vector<int>{1});
    EXPECT_TRUE(left.randomised.empty());
    EXPECT_STREQ(f.doc.m_undoLabel, "Randomized 3 Parameters");
    ASSERT_EQ(f.doc.m_backups.size(), 1u);  // the state before, to undo to
    EXPECT_EQ(f.basics->sent.size(), 1u);

    f.edit.RunCommand(110);
    EXPECT_EQ(b.randomised, (std::vector<int>{1, 0}));
}

TEST(DocCommands, RemoteRandomizeLeavesNothingSelected)
{
    EditorFixture f;
    LookControl& shown = f.Add(1);
    LookControl& background = f.Add(2);
    // The command makes its own selection, so none is set up here. The background control has to
    // be passed over, which the count of 1 in the label confirms too.
    background.m_style = 1;
    f.doc.Callback()->SetCurrentGadget(&shown);
    EXPECT_TRUE(f.Update(33636).enabled);
    f.edit.RunCommand(33636);
    EXPECT_EQ(shown.randomised, std::vector<int>{0});
    EXPECT_TRUE(background.randomised.empty());
    EXPECT_FALSE(shown.GetSelected());
    EXPECT_EQ(f.doc.Callback()->GetCurrentGadget(), nullptr);
    ASSERT_EQ(f.doc.m_backups.size(), 1u);
    // The label is read from the backup rather than from the document: it travels with the state
    // it can restore.
    EXPECT_STREQ(f.doc.m_backups.back()->label, "Randomized 1 Parameters");
}

TEST(DocCommands, MorphNeedsBothBuffersAndAnInstrumentBank)
{
    EditorFixture f;
    // The conditions are met one at a time: a bank id, then the first buffer, then the second.
    // Taking the id away at the end disables the command although both buffers are still filled.
    f.data.synth()->m_secondId = 0x0100;
    EXPECT_FALSE(f.Update(121).enabled);
    f.doc.BufferSave(0);
    EXPECT_FALSE(f.Update(121).enabled);  // buffer 2 is empty
    EXPECT_FALSE(f.Update(112).enabled);
    f.doc.BufferSave(1);
    EXPECT_TRUE(f.Update(121).enabled);
    EXPECT_TRUE(f.Update(112).enabled);
    f.data.synth()->m_secondId = 0;
    EXPECT_FALSE(f.Update(121).enabled);
}

TEST(DocCommands, MorphOfTheSelectionWithNothingSelectedSaysSoAndMakesNoBank)
{
    EditorFixture f;
    TestWnd owner;
    f.edit.m_pOwnerWnd = &owner;
    f.Add(1);
    Alerts alerts;
    f.edit.DoMorph(1);
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_NE(alerts.shown[0].find("No Parameters are selected to Morph!"), std::string::npos);
    EXPECT_TRUE(owner.calls.empty());
}

namespace {

// Keeps each patch stored into a bank: its name and logical bytes.
class RecordingConverters : public VTBankConverters {
public:
    bool BankFromEdit(DataFile* edit, DataFile*, int patch) override
    {
        // Copies are kept, since pointers into the edit file would show later changes. The name is
        // taken as exactly 32 bytes whatever terminator it holds, so m_pName must have at least
        // that many. The patch header is left out.
        stored.push_back({patch, std::string(edit->m_pName, 32),
                          std::vector<BYTE>(edit->m_pBody + tvtest::kPatchHeader, edit->m_pBody + edit->m_bodyLen)});
        return true;
    }
    struct Stored {
        int patch;
        std::string name;
        std::vector<BYTE> bytes;
    };
    std::vector<Stored> stored;
};

}  // namespace

TEST(DocCommands, AMorphOverFourPatchesStartsAndEndsOnTheBuffers)
{
    EditorFixture f;
    TestWnd owner;
    TestWnd set;
    f.edit.m_pOwnerWnd = &owner;
    f.edit.m_pGrpWnd = &set;
    f.basics->programType = 5;
    Synth* synth = f.data.synth();
    synth->m_secondId = 0x0100;
    synth->m_namesInNamePart = 1;
    AllocChunk(&f.data.file->m_pName, &f.data.file->m_nameLen, 33);
    std::snprintf(f.data.file->m_pName, 33, "Pad");
    // Control 20 over byte 1 goes from 0 to 10; a toggle over byte 2 from 0 to 1.
    LookControl& level = f.Add(20);
    // Reading and writing use the same byte, counted from after the patch header.
    level.Block().m_retrieveOffset = level.Block().m_storeOffset = 1;
    LookControl& toggle = f.Add(21);
    toggle.m_type = 1;
    toggle.Block().m_retrieveOffset = toggle.Block().m_storeOffset = 2;
    // Buffer 1 takes the patch while both bytes are 0 and buffer 2 after they have changed, so the
    // two ends differ in just these controls.
    f.doc.BufferSave(0);
    f.data.patch()[1] = 10;
    f.data.patch()[2] = 1;
    f.doc.BufferSave(1);

    DataFile* made = nullptr;
    f.edit.newDataFile = [&](int id, const char*) {
        EXPECT_EQ(id, 0x0100);
        // The local bank goes out of scope with the call, so the command gets a duplicate that
        // lasts.
        tvtest::PatchFile bank;
        bank.synth()->m_patchCount = 4;
        made = AllocDataDup(bank.file);
        return made;
    };
    RecordingConverters converters;
    // The converters are set outside the document and are a local of this test, so they are
    // cleared as soon as the command has run.
    SetBankConverters(&converters);
    f.edit.RunCommand(121);
    SetBankConverters(nullptr);

    ASSERT_EQ(converters.stored.size(), 4u);
    // The values fit steps of a quarter, not of a third: patch 1 is 2.5 rounded up to 3, patch 2
    // is 5, and patch 3 would be 7.5 if it were not a copy. The toggle rounds the same way: a
    // quarter gives 0 and a half gives 1.
    const BYTE levels[] = {0, 3, 5, 10};  // the last is a pure copy of buffer 2
    const BYTE toggles[] = {0, 0, 1, 1};
    for (int j = 0; j < 4; ++j) {
        const auto& patch = converters.stored[static_cast<size_t>(j)];
        EXPECT_EQ(patch.patch, j);
        EXPECT_EQ(patch.bytes[1], levels[j]) << j;
        EXPECT_EQ(patch.bytes[2], toggles[j]) << j;
        EXPECT_EQ(patch.name, "Pad" + std::string(28, ' ') + std::to_string(j)) << j;
    }
    EXPECT_EQ(converters.stored[0].bytes, std::vector<BYTE>(f.doc.BufferBytes(0) + tvtest::kPatchHeader,
                                                            f.doc.BufferBytes(0) + tvtest::kPatchHeader + tvtest::kPatchSize));
    ASSERT_EQ(set.Count(33076), 1);
    EXPECT_EQ(reinterpret_cast<DataFile*>(set.calls.back().lParam), made);
    EXPECT_STREQ(made->m_pFile, "Morph");
    EXPECT_TRUE(owner.calls.empty());
    FreeDataFile(made);
}

// ---- Undo ---------------------------------------------------------------------------------------

TEST(DocCommands, UndoAndTheHistoryRestoreTheirBackups)
{
    struct Case {
        const char* what;
        int backups;          // backups of the patch with byte 0 = 10, 11, ...
        bool failedCopy;      // the newest backup holds no data file
        bool longer;          // the newest backup's data is longer than the patch
        bool quiet;           // noAutoTransmit
        int historyIndex;     // -1: Undo
        BYTE byte0;           // the patch's first byte after
        size_t left;          // backups after
        size_t sends;
        bool undoArmed;
    };
    // Undo takes the newest backup and removes it: with 10 and 11 stored, 11 comes back and one is
    // left. A history restore keeps the chosen entry and adds two more, hence 4 left from 2. Undo
    // is armed only in the rows where an undo restored and sent a patch; the quiet rows restore
    // without sending.
    const Case cases[] = {
        {"undo of the only backup", 1, false, false, false, -1, 10, 0, 1, true},
        {"a backup whose copy failed only goes", 1, true, false, false, -1, 99, 0, 0, false},
        {"history restore of the oldest", 2, false, false, false, 0, 10, 4, 1, false},
        {"a longer backup restores what the patch holds", 1, false, true, false, -1, 10, 0, 1, true},
        {"quiet: nothing sent", 2, false, false, true, -1, 11, 1, 0, false},
        {"quiet history restore", 2, false, false, true, 0, 10, 4, 0, false},
    };
    for (const Case& c : cases) {
        EditorFixture f;
        f.doc.Callback()->SetUndoDirty(false);
        for (int i = 0; i < c.backups; ++i) {
            f.data.file->m_pBody[0] = static_cast<BYTE>(10 + i);
            f.doc.CreateBackup();
        }
        BackupData& newest = *f.doc.m_backups.back();
        if (c.failedCopy) {
            FreeDataFile(newest.file);
            // Cleared after freeing, so that the entry looks like one whose copy failed and holds
            // no pointer to freed memory.
            newest.file = nullptr;
        }
        // The first bytes survive the growth, since 10 is expected back, while the 64 extra bytes
        // have no place in the patch and must not be written past its end.
        if (c.longer)
            AllocChunk(&newest.file->m_pBody, &newest.file->m_bodyLen, f.data.file->m_bodyLen + 64);
        // No backup holds 99, so finding it afterwards means that nothing was restored.
        f.data.file->m_pBody[0] = 99;
        f.doc.m_transmitSuppressed = c.quiet ? 1 : 0;
        if (c.historyIndex < 0)
            f.edit.RunCommand(57643);
        else
            f.edit.EditUndoHistory(c.historyIndex);
        EXPECT_EQ(f.data.file->m_pBody[0], c.byte0) << c.what;
        EXPECT_EQ(f.doc.m_backups.size(), c.left) << c.what;
        EXPECT_EQ(f.basics->sent.size(), c.sends) << c.what;
        EXPECT_EQ(f.doc.Callback()->GetUndoArmed(), c.undoArmed) << c.what;
        if (c.historyIndex == 0 && !f.doc.m_backups.empty()) {
            EXPECT_EQ(f.doc.m_backups[0]->file->m_pBody[0], 10) << c.what << ": the chosen entry stays";
        }
    }
}

TEST(DocCommands, TheUndoItemNamesTheNewestBackup)
{
    EditorFixture f;
    EXPECT_FALSE(f.Update(57643).enabled);
    f.doc.SetUndoLabel("Recall Buffer 2");
    f.doc.CreateBackup();
    const auto state = f.Update(57643);
    EXPECT_TRUE(state.enabled);
    EXPECT_EQ(state.text, "Undo (Recall Buffer 2)");
}

// ---- Saving -------------------------------------------------------------------------------------

TEST(DocCommands, AFailedWriteKeepsThePatchDirtyAndAnnouncesNothing)
{
    EditorFixture f;
    TestWnd owner;
    f.edit.m_pOwnerWnd = &owner;
    // A folder that cannot be written to, whoever runs the test: a file stands in its place.
    const std::string folder = tvtest::MakeTempDir("blocked") + "/file";
    std::ofstream(folder) << "x";
    f.doc.Callback()->SetDirty(true);
    Alerts alerts;
    EXPECT_FALSE(f.doc.FileSaveIt(folder.c_str(), "Patch.dat"));
    EXPECT_TRUE(f.doc.GetDirty());
    EXPECT_TRUE(owner.calls.empty()) << "no code 48";
    // Save As through the dialog answers the same.
    f.doc.saveDialog = [&](const char*, const char*, const char*, const char*, const char*) {
        return CString((folder + "/Patch.dat").c_str());
    };
    EXPECT_EQ(f.doc.doFileSaveAs(true), 0);
    EXPECT_TRUE(f.doc.GetDirty());

    const std::string writable = tvtest::MakeTempDir("writable");
    EXPECT_TRUE(f.doc.FileSaveIt(writable.c_str(), "Patch.dat"));
    EXPECT_FALSE(f.doc.GetDirty());
    ASSERT_EQ(owner.Count(0x8000), 1);
}

TEST(DocCommands, PlainSaveOfANewPatchAsksForAName)
{
    EditorFixture f;
    std::string filter;
    // Starts as something other than null, so that the later check proves a null was passed.
    const char* extension = "set";
    int asked = 0;
    f.doc.saveDialog = [&](const char*, const char*, const char* given, const char* ext, const char* title) {
        ++asked;
        filter = given;
        extension = ext;
        EXPECT_STREQ(title, "Save Data As...");
        return CString();
    };
    // A folder and a name are present, yet a plain save of this patch must ask first. The stat
    // below confirms that no file appeared at that path after the empty answer.
    std::snprintf(f.doc.GetEdExtras()->m_folder, 256, "%s", f.basics->dataPath.c_str());
    std::snprintf(f.doc.GetEdExtras()->m_name, 256, "New");
    EXPECT_FALSE(f.doc.doFileSave(true));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(filter, "VT Data (*.*)|*.*|All Files (*.*)|*.*|");
    EXPECT_EQ(extension, nullptr);
    struct stat info{};
    EXPECT_NE(stat((f.basics->dataPath + "/New").c_str(), &info), 0);

    std::snprintf(f.data.synth()->m_romExtension, 4, "syn");
    f.doc.doFileSaveAs(true);
    EXPECT_EQ(filter, "VT Data (*.syn)|*.syn|All Files (*.*)|*.*|");
    EXPECT_STREQ(extension, "syn");
}

TEST(DocCommands, SetXtraChangesNothingInAPlugIn)
{
    EditorFixture f;
    TestWnd frame;
    f.edit.m_pParentWnd = &frame;
    AllocChunk(&f.data.file->m_pXtra, &f.data.file->m_xtraLen, sizeof(DFXtra));
    std::memset(f.data.file->m_pXtra, 0, sizeof(DFXtra));
    // In environment 1 the save time stays untouched. Back in 0 the same call stamps it, which
    // shows that the setup was sufficient and only the environment made the difference.
    f.basics->environment = 1;
    f.doc.SetXtra();
    EXPECT_EQ(f.data.file->m_pXtra->m_saveTime, 0u);
    f.basics->environment = 0;
    f.doc.SetXtra();
    EXPECT_NE(f.data.file->m_pXtra->m_saveTime, 0u);
    // The frame was declared after the fixture and is destroyed before it, so the window must let
    // go of the pointer first.
    f.edit.m_pParentWnd = nullptr;
}

// ---- Loading operations -------------------------------------------------------------------------

TEST(DocCommands, ControlTextsGoIntoTagSlots)
{
    EditorFixture f;
    f.Add(7, "ABCDEFGHIJKLMNOPQRST");  // 20 characters
    // Eight slots of 16 bytes, 0 to 7, so slot 8 would begin just past the end. Slot 2 begins at
    // 32 and slot 3 at 48; the filling shows which bytes were written.
    AllocChunk(&f.data.file->m_pFind, &f.data.file->m_findLen, 128);
    std::memset(f.data.file->m_pFind, '#', 128);
    f.doc.SendMessage(33249, 7, 8);  // slot 8 does not exist
    EXPECT_EQ(std::string(f.data.file->m_pFind, 128), std::string(128, '#'));
    f.doc.SendMessage(33249, 7, 2);
    // Of the 20 characters 15 are copied, and the slot's sixteenth byte keeps its filling, as no
    // terminator is written into it.
    EXPECT_EQ(std::string(f.data.file->m_pFind + 32, 16), "ABCDEFGHIJKLMNO#");
    f.doc.SendMessage(33249, 99, 3);  // no such control
    EXPECT_EQ(std::string(f.data.file->m_pFind + 48, 16), std::string(16, '#'));
}

TEST(DocCommands, TableAddAnswersTheNewIndex)
{
    EditorFixture f;
    f.doc.SendMessage(33246, 5, 0);  // table 5 is in no INI: initialised, it is missing
    // The answer 0 stands for a refusal as well as for a first entry, so the table's size has to
    // be checked to tell them apart.
    EXPECT_EQ(f.doc.SendMessage(33248, 5, 70), 0);
    EXPECT_EQ(f.doc.m_multiTable.GetTableSize(5), -1);  // still none
    EXPECT_EQ(f.doc.SendMessage(33248, 9, 70), 0);  // a table past the others is made empty
    EXPECT_EQ(f.doc.SendMessage(33248, 9, 71), 1);
    // This message empties table 9: the next entry gets index 0 again instead of 2.
    EXPECT_NE(f.doc.SendMessage(33247, 9, 0), 0);
    EXPECT_EQ(f.doc.SendMessage(33248, 9, 72), 0);
}

TEST(DocCommands, TheInstrumentDataIniIsBuiltOnceOfPlainNames)
{
    EditorFixture f;
    std::snprintf(f.data.synth()->m_folder, 32, "Demo");
    AllocChunk(&f.data.file->m_pXtra, &f.data.file->m_xtraLen, sizeof(DFXtra));
    std::memset(f.data.file->m_pXtra, 0, sizeof(DFXtra));
    std::snprintf(f.data.file->m_pXtra->m_instrumentName, 32, "Studio 1");
    char path[256];
    ASSERT_TRUE(f.doc.GetInstrumentDataIniFile(path, sizeof path));
    const std::string first = path;
    EXPECT_EQ(first, f.basics->dataPath + "/Demo/Studio 1.ini");
    // The path is built at the first request and kept, so moving the data folder afterwards does
    // not change it.
    f.basics->dataPath = "/elsewhere";
    f.doc.GetInstrumentDataIniFile(path, sizeof path);
    EXPECT_EQ(path, first);

    // Each name gets a fresh fixture, because a document keeps the first path it builds. The names
    // contain a slash or a backslash, or are the parent folder, so none is a plain file name.
    for (const char* name : {"../x", "a/b", "..", "c\\d"}) {
        EditorFixture g;
        std::snprintf(g.data.synth()->m_folder, 32, "Demo");
        AllocChunk(&g.data.file->m_pXtra, &g.data.file->m_xtraLen, sizeof(DFXtra));
        std::memset(g.data.file->m_pXtra, 0, sizeof(DFXtra));
        std::snprintf(g.data.file->m_pXtra->m_instrumentName, 32, "%s", name);
        EXPECT_FALSE(g.doc.GetInstrumentDataIniFile(path, sizeof path)) << name;
        // At the first refusal the buffer still holds the earlier path, so the call has to empty
        // it and not merely answer false.
        EXPECT_STREQ(path, "") << name;
        EXPECT_FALSE(g.doc.BuildInstrumentIniFile(path, sizeof path)) << name;
    }
}

// ---- Layers -------------------------------------------------------------------------------------

TEST(DocCommands, LayersShowAndHideTheirControls)
{
    EditorFixture f;
    LookControl& listed = f.Add(1);
    listed.m_layer = 5;
    LookControl& high = f.Add(2);
    high.m_layer = 4000;
    f.doc.BuildLayerLists();
    f.doc.MasterLayerShowHide(0, 2);
    // Layer 70 belongs to master layer 2 and layer 63 does not, so only the former reads as
    // hidden.
    EXPECT_EQ(f.doc.GetMasterLayerStateForLayer(70), 0);
    EXPECT_EQ(f.doc.GetMasterLayerStateForLayer(63), 1);

    f.doc.LayerShowHide(0, 4000);
    EXPECT_EQ(high.shows, std::vector<int>{0});
    f.doc.LayerShowHide(1, 4000);
    EXPECT_EQ(high.shows, (std::vector<int>{0, 1}));
    f.doc.LayerShowHide(0, 5);
    EXPECT_EQ(listed.shows, std::vector<int>{0});
    EXPECT_TRUE(high.shows.size() == 2u) << "another layer's control is left alone";
}

TEST(DocCommands, AMasterLayerShowsItsBackgroundFirst)
{
    EditorFixture f;
    std::vector<int> order;
    const struct {
        int id, layer, style;
    } controls[] = {{1, 64, 0}, {2, 64, 1}, {3, 65, 0}, {4, 65, 1}, {5, 66, 1}, {6, 10, 1}};
    for (const auto& c : controls) {
        LookControl& control = f.Add(c.id);
        control.m_layer = static_cast<WORD>(c.layer);
        control.m_style = static_cast<BYTE>(c.style);
        control.order = &order;
    }
    f.doc.BuildLayerLists();
    // Layer 66 is hidden by itself before its master layer is switched, and must stay hidden when
    // the master layer comes back: control 5 is missing from the expected order. So is control 6,
    // whose layer 10 is not among those of master layer 2.
    f.doc.LayerShowHide(0, 66);
    f.doc.MasterLayerShowHide(0, 2);
    order.clear();
    f.doc.MasterLayerShowHide(1, 2);
    // Background controls of the shown layers 64 and 65 first, each layer's from the last.
    EXPECT_EQ(order, (std::vector<int>{2, 4, 1, 3}));
}

// ---- MIDI learn ---------------------------------------------------------------------------------

namespace {

struct LearnFixture : EditorFixture {
    LearnFixture()
    {
        // The learn state lives outside the document, so without this reset the controllers
        // counted in one test would carry over into the next.
        ResetMidiLearnState();
        std::snprintf(data.synth()->m_folder, 32, "Demo");
        std::snprintf(data.synth()->m_defn, 30, "Demo Program.klt");
        doc.SetBasics(basics);
        doc.BuildIniFile(ini, false);
    }
    // Controller messages on channel 1: {controller, value} pairs.
    void Send(std::initializer_list<std::pair<int, int>> messages)
    {
        for (auto [controller, value] : messages)
            SendCC(doc, controller, value);
    }
    int Overlay(const char* section, int id)
    {
        // A missing key and a cleared one both read as 0, which means no assignment, since numbers
        // are stored plus 1.
        return InstrumentIniInt(section, std::to_string(id).c_str(), 0, ini);
    }
    char ini[1024] = {};
};

}  // namespace

TEST(DocCommands, LearningFollowsTheIncomingControllers)
{
    struct Case {
        const char* what;
        int mode;
        std::vector<std::pair<int, int>> messages;
        int controller;  // the block's active controller after (number + 1)
        int msb, lsb;    // its active NRPN after (number + 1)
        size_t questions;
    };
    // Mode 1 learns controllers, mode 2 NRPNs and mode 0 nothing. Three messages of controller 7
    // are kept as 8. For an NRPN, 99 carries the MSB and 98 the LSB: values 1 and 2 are kept as 2
    // and 3. Controller 0 needs just one message right after the reset, where 7 needs three.
    const Case cases[] = {
        {"one message never learns", 1, {{7, 1}}, 0, 0, 0, 0},
        {"controller 0 first after start-up", 1, {{0, 1}}, 1, 0, 0, 1},
        {"the third of a kind learns", 1, {{7, 1}, {7, 2}, {7, 3}}, 8, 0, 0, 1},
        {"a knob's 99, 98, 6 learn no CC", 1, {{99, 1}, {98, 2}, {6, 3}}, 0, 0, 0, 0},
        {"NRPN learns on 98", 2, {{99, 1}, {98, 2}}, 0, 2, 3, 1},
        {"6 resets a pending pair", 2, {{99, 1}, {6, 3}, {98, 2}}, 0, 0, 0, 0},
        {"learn off", 0, {{7, 1}, {7, 2}, {7, 3}}, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        LearnFixture f;
        LookControl& control = f.Add(30);
        f.doc.Callback()->SetCurrentGadget(&control);
        f.doc.m_learnMode = c.mode;
        Alerts alerts;
        for (auto [controller, value] : c.messages)
            SendCC(f.doc, controller, value);
        EXPECT_EQ(control.Block().m_activeController, c.controller) << c.what;
        EXPECT_EQ(control.Block().m_activeNrpnMsb, c.msb) << c.what;
        EXPECT_EQ(control.Block().m_activeNrpnLsb, c.lsb) << c.what;
        EXPECT_EQ(alerts.shown.size(), c.questions) << c.what;
        if (c.controller != 0) {
            EXPECT_EQ(f.Overlay("CC Assign", 30), c.controller) << c.what;
        }
        if (c.msb != 0) {
            EXPECT_EQ(f.Overlay("NRPN LSB Assign", 30), c.lsb) << c.what;
        }
    }
}

TEST(DocCommands, MovingALearnedControllerAsksOnceAndClearsTheOtherKey)
{
    LearnFixture f;
    LookControl& a = f.Add(30);
    LookControl& b = f.Add(31);
    f.doc.m_learnMode = 1;
    Alerts alerts;
    f.doc.Callback()->SetCurrentGadget(&b);
    f.Send({{7, 1}, {7, 2}, {7, 3}});
    ASSERT_EQ(b.Block().m_activeController, 8);
    ASSERT_EQ(f.Overlay("CC Assign", 31), 8);
    f.Send({{1, 0}});  // the knob stops: the next learn needs three messages again
    alerts.shown.clear();

    f.doc.Callback()->SetCurrentGadget(&a);
    f.Send({{7, 1}, {7, 2}, {7, 3}});
    ASSERT_EQ(alerts.shown.size(), 1u);
    // The question names the controller as it was sent, 7, while the blocks and the INI hold 8.
    EXPECT_NE(alerts.shown[0].find("CC#7 is currently assigned to the control"), std::string::npos);
    EXPECT_EQ(a.Block().m_activeController, 8);
    EXPECT_EQ(b.Block().m_activeController, 0);
    EXPECT_EQ(f.Overlay("CC Assign", 30), 8);
    // The former owner loses the assignment in the INI as well as in its block; otherwise the two
    // would disagree.
    EXPECT_EQ(f.Overlay("CC Assign", 31), 0);
}

TEST(DocCommands, TheAssignmentReportMarksSharedControllers)
{
    LearnFixture f;
    std::snprintf(f.data.synth()->m_model, 26, "Model");
    // Stored plus 1, these are CC 7 for controls 1 and 3 and CC 1 for control 2; control 4 has
    // none. The NRPN list goes by number, not by control, so control 4 with 0 and 2 comes before
    // control 3 with 1 and 3.
    const struct {
        int id, cc, msb, lsb, left, top;
    } controls[] = {{1, 8, 0, 0, 10, 20}, {2, 2, 0, 0, 30, 40}, {3, 8, 2, 4, 50, 60}, {4, 0, 1, 3, 0, 0}};
    for (const auto& c : controls) {
        LookControl& control = f.Add(c.id);
        control.Block().m_activeController = static_cast<BYTE>(c.cc);
        control.Block().m_activeNrpnMsb = static_cast<BYTE>(c.msb);
        control.Block().m_activeNrpnLsb = static_cast<BYTE>(c.lsb);
        control.m_left = static_cast<short>(c.left);
        control.m_top = static_cast<short>(c.top);
    }
    std::string folder, name;
    f.edit.showReport = [&](const char* shownFolder, const char* shownName) {
        folder = shownFolder;
        name = shownName;
    };
    f.edit.RunCommand(33600);
    EXPECT_EQ(name, "CC and NRPN Assignments.txt");
    std::ifstream in(f.basics->dataPath + "/CC and NRPN Assignments.txt");
    std::stringstream text;
    text << in.rdbuf();
    std::string unassigned;
    int written = 0;
    // The expected list runs from 0 to 119 without 1 and 7. That is 118 numbers with a break after
    // each 16, so seven breaks and a last line of 6.
    for (int n = 0; n < 120; ++n) {
        if (n == 1 || n == 7)
            continue;
        unassigned += std::to_string(n) + ", ";
        if (++written % 16 == 0)
            unassigned += "\n        ";
    }
    EXPECT_EQ(text.str(),
              "CC Assignments for the  Model Editor\n\nCC\tControl\n\n"
              "1\tControl 2 (at 30, 40)\n"
              "7*\tControl 1 (at 10, 20)\n"
              "7*\tControl 3 (at 50, 60)\n"
              "\n* = CC used for multiple controls\n"
              "\n\nUnassigned CCs for the  Model Editor\n\nValues: " +
                  unassigned +
                  "\n\n\n"
                  "NRPN Assignments for the  Model Editor\n\nMSB\tLSB\tControl\n\n"
                  "0 (00)\t2 (02) \tControl 4\n"
                  "1 (01)\t3 (03) \tControl 3\n"
                  "\n\n\n");
}

// ---- Host automation ----------------------------------------------------------------------------

TEST(DocCommands, VstMapGivesTheListedControlsTheirNumbers)
{
    LearnFixture f;
    char moduleIni[1024];
    ASSERT_TRUE(f.doc.BuildIniFile(moduleIni, false));
    // Each number the map hands out is already held by a different control: 0 by 11, 1 by 13, 2 by
    // 14 and 3 by 10. Assigning without moving the holder would leave duplicates.
    const int ids[] = {10, 11, 12, 13, 14};
    const int numbers[] = {3, 0, 7, 1, 2};  // 14 holds 2 before the map hands it to 12
    for (size_t i = 0; i < std::size(ids); ++i)
        f.Add(ids[i]).Block().m_vstId = static_cast<WORD>(numbers[i]);
    // Max is the last entry's number, not a count, so the loop writes 0 to 3 inclusive: entry 0
    // names control 10 and entry 3 control 13.
    InstrumentIniWrite("VST Map", "Max", "3", moduleIni);
    for (int i = 0; i <= 3; ++i)
        InstrumentIniWrite("VST Map", std::to_string(i).c_str(), std::to_string(10 + i).c_str(), moduleIni);
    f.doc.FerruleVstFixup();
    std::vector<int> after;
    for (int i = 0; i < f.doc.m_controls.GetSize(); ++i)
        after.push_back(f.doc.m_controls.GetAt(i)->GetCommon(0)->m_vstId);
    // 10 to 13 take 0 to 3; those holding them before move above 7, the highest in use.
    EXPECT_EQ(after[0], 0);
    EXPECT_EQ(after[1], 1);
    EXPECT_EQ(after[2], 2);
    EXPECT_EQ(after[3], 3);
    // The exact number depends on how many controls were moved aside before this one, so only the
    // lower bound is checked.
    EXPECT_GT(after[4], 7);
}

TEST(DocCommands, AddingSelectedControlsToTheAutomationList)
{
    EditorFixture f;
    std::snprintf(f.data.synth()->m_model, 26, "Model");
    LookControl& a = f.Add(5);
    a.Block().m_vstId = 9;
    LookControl& none = f.Add(6);
    // 0xFFFF means that the block has no host number, so this control is refused and reported to
    // the monitor although it is selected.
    none.Block().m_vstId = 0xFFFF;
    a.SetSelected(1);
    none.SetSelected(1);
    f.edit.OnAddSelectedControlsToAutomationList();
    f.edit.OnAddSelectedControlsToAutomationList();
    // A fresh object loads the list, so the checks see what was saved. The count of 1 also shows
    // that the second run did not add the control again.
    VTAutomationData data;
    data.Set(f.basics, f.doc.GetUnitMake());
    data.LoadAutomation();
    ASSERT_EQ(data.m_ids.GetSize(), 1);
    // The control's id and its host number each take the low 16 bits under the same high word,
    // giving 0x12340005 and 0x12340009.
    EXPECT_EQ(data.m_ids[0], 0x1234u * 65536 + 5);
    EXPECT_EQ(data.m_pluginIds[0], 0x1234u * 65536 + 9);
    EXPECT_STREQ(data.m_names[0], "Control 5 [Model]");
    const auto lines = f.basics->MonitorLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Error! No automation for control \"Control 6\"");
    EXPECT_EQ(lines[1], "  VSTID = 0xFFFF");
}

TEST(DocCommands, PluginIdsAllBecomeMinusOneOnYes)
{
    EditorFixture f;
    LookControl& a = f.Add(5);
    a.Block().m_pluginId = 7;
    {
        // In a block of its own, so that its hook is cleared before the second Alerts sets one.
        // Cleared any later, it would leave the second without a hook.
        Alerts no(1);
        f.edit.RunCommand(33590);
    }
    EXPECT_EQ(a.Block().m_pluginId, 7);
    Alerts yes(0);
    f.edit.RunCommand(33590);
    EXPECT_EQ(a.Block().m_pluginId, -1);
}
