// Send objects: their default blocks against the .fxb writer's, the saved form and its
// refusals, time texts, and which events send what in each run environment.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/disk/VTDataList.h"
#include "plugins/common/SendObjects.h"
#include "sets/VstBankMfx.h"
#include "tests/plugins/helpers/PluginSetup.h"

namespace {

// Records what is handed to the transfer, by environment.
class RecordingBasics : public VTBasics {
public:
    int environment = 2;
    std::vector<DataFile*> sent;    // MidiIODataFile
    std::vector<DataFile*> sentFn;  // MidiIODataFileFn
    int MainEnvironment(int env) override { return environment; }
    int MidiIODataFile(CWnd*, int mode, DataFile* file, int, void*) override
    {
        sent.push_back(file);
        return 7;
    }
    int MidiIODataFileFn(CWnd*, int, DataFile* file, bool, int, unsigned char*) override
    {
        sentFn.push_back(file);
        return 7;
    }
};

DataFile* MakeFile(bool bank, bool variableSize = false, bool defaultData = false)
{
    DataFile* file = AllocDataFile();
    Synth synth{};
    synth.m_keepsDefinedBits = bank ? 1 : 0;
    synth.m_patchCount = bank ? 4 : 1;
    synth.m_patchStride = 8;
    synth.m_startUndefined = variableSize ? 1 : 0;
    synth.m_romData = defaultData ? 1 : 0;
    synth.m_portOut = 5;
    AllocChunk(&file->m_pShdr, &file->m_shdrLen, sizeof synth, &synth);
    return file;
}

// A list of entries owned by the test; the send object only borrows it.
struct List {
    std::vector<VTDataList*> entries;
    explicit List(std::initializer_list<DataFile*> files)
    {
        for (DataFile* file : files) {
            auto* entry = new VTDataList;
            entry->m_pDataFile = file;
            if (!entries.empty())
                entries.back()->m_pNext = entry;
            entries.push_back(entry);
        }
    }
    ~List()
    {
        for (VTDataList* entry : entries) {
            FreeDataFile(entry->m_pDataFile);
            delete entry;
        }
    }
    VTDataList* head() const { return entries.empty() ? nullptr : entries.front(); }
    DataFile* file(size_t i) const { return entries[i]->m_pDataFile; }
};

std::vector<unsigned char> Saved(VTMFX& object)
{
    std::vector<unsigned char> bytes = SavedForm(object);
    int size = 0;
    object.CalcSize(&size);
    EXPECT_EQ(bytes.size(), static_cast<size_t>(size)) << "the saved form fills its size";
    return bytes;
}

TEST(SendObjects, DefaultBlocksMatchTheFxbWritersSection)
{
    RecordingBasics basics;
    DBaseMFX set(nullptr, &basics);
    set.m_mfx.pageSize = 0;
    const std::vector<unsigned char> saved = Saved(set);
    int size = 0;
    EXPECT_EQ(set.CalcSize(&size), 427);
    ASSERT_EQ(saved.size(), 427u);

    // The writer's section: "MFX ", its length, then the blocks, each with its own (older,
    // shorter) length; compare each block where both define it, past the length field.
    const std::vector<BYTE> fxb = MfxSection();
    size_t mine = 0;
    size_t theirs = 8;
    for (const char* tag : {"MFX ", "PTCH", "BANK", "DBAS"}) {
        ASSERT_EQ(std::memcmp(&saved[mine], tag, 4), 0) << tag;
        ASSERT_EQ(std::memcmp(&fxb[theirs], tag, 4), 0) << tag;
        DWORD myLength = 0;
        DWORD theirLength = 0;
        std::memcpy(&myLength, &saved[mine + 4], 4);
        std::memcpy(&theirLength, &fxb[theirs + 4], 4);
        for (size_t i = 4; i < std::min(myLength, theirLength); ++i)
            EXPECT_EQ(saved[mine + 4 + i], fxb[theirs + 4 + i]) << tag << " byte " << i;
        mine += 4 + myLength;
        theirs += 4 + theirLength;
    }
    // Little-endian lengths and the defaults the tables give.
    const unsigned char head[] = {'M', 'F', 'X', ' ', 30, 1, 0, 0};
    EXPECT_EQ(std::memcmp(saved.data(), head, 8), 0);
    EXPECT_EQ(saved[4 + 284], 0);  // routes come from the host add-in
    EXPECT_EQ(set.GetVersion(), 1);
    EXPECT_EQ(set.GetType(-1), 255);
    EXPECT_EQ(set.m_bankBlock.bankPatch, 1);
    EXPECT_EQ(set.m_bankBlock.bankSelect, 1);
    EXPECT_STREQ(set.GetRuntimeClass(), "DBaseMFX");
}

TEST(SendObjects, SavedSettingsComeBackWhole)
{
    RecordingBasics basics;
    DBaseMFX from(nullptr, &basics);
    from.SetFilename("/songs/set.vtg");
    from.m_mfx.override = 1;
    from.m_ptch.program = 9;
    from.m_bankBlock.channelFilter = 4;
    from.m_dbas.sendEvery = 1;
    std::strcpy(from.m_dbas.timeText, "3:2:240");
    std::vector<unsigned char> bytes = Saved(from);

    DBaseMFX to(nullptr, &basics);
    unsigned char* cursor = bytes.data();
    ASSERT_EQ(to.Load(&cursor, bytes.size()), 1);
    EXPECT_EQ(cursor, bytes.data() + bytes.size());
    EXPECT_EQ(Saved(to), bytes);
    EXPECT_STREQ(to.m_mfx.fileName, "/songs/set.vtg");
    EXPECT_EQ(to.m_dbas.sendEvery, 1);
    // The file name is text only: loading the settings opened and sent nothing.
    EXPECT_TRUE(basics.sent.empty());
}

struct RefusalCase {
    const char* what;
    size_t at;           // byte to change, from the start of the saved form
    DWORD length;        // new length there (when changed is a length field)
    bool result;
    const char* message;
};

TEST(SendObjects, BlocksAreCheckedAgainstTheirMaximumAndTheBytesLeft)
{
    // The PTCH length field lies 4 + 286 + 4 bytes in.
    constexpr size_t kPatchLength = 4 + 286 + 4;
    const RefusalCase cases[] = {
        {"patch block of 60", kPatchLength, 60, false, "Header Chunk Size error for PTCH"},
        {"patch block of 20", kPatchLength, 20, true, nullptr},
        {"wrong tag", 0, 0, false, "Header error! Expected=MFX  Found=XFX "},
    };
    for (const RefusalCase& c : cases) {
        RecordingBasics basics;
        DBaseMFX from(nullptr, &basics);
        from.m_ptch.program = 33;
        from.m_ptch.onStop = 1;  // byte 38, past a 20-byte block
        std::vector<unsigned char> bytes = Saved(from);
        if (c.length != 0)
            std::memcpy(&bytes[c.at], &c.length, 4);
        else
            bytes[c.at] = 'X';
        if (c.result) {
            // A short block: only its bytes follow; the next tag comes right after them.
            bytes.erase(bytes.begin() + kPatchLength + c.length, bytes.begin() + kPatchLength + 39);
        }
        DBaseMFX to(nullptr, &basics);
        to.m_dbas.sendEvery = 1;  // must survive a refused load
        BoxRecorder boxes;
        unsigned char* cursor = bytes.data();
        EXPECT_EQ(to.Load(&cursor, bytes.size()), c.result ? 1 : 0) << c.what;
        if (c.result) {
            EXPECT_EQ(to.m_ptch.program, 33) << c.what;  // inside the first 20 bytes
            EXPECT_EQ(to.m_ptch.onStop, 0) << c.what;    // past them: kept
            const DWORD length = to.m_ptch.length;
            EXPECT_EQ(length, 39u) << c.what;
            EXPECT_EQ(to.m_dbas.sendEvery, 0) << c.what;
            EXPECT_TRUE(boxes.boxes.empty()) << c.what;
        } else {
            EXPECT_EQ(cursor, bytes.data()) << c.what;
            EXPECT_EQ(to.m_ptch.program, 0) << c.what;
            EXPECT_EQ(to.m_dbas.sendEvery, 1) << c.what;
            ASSERT_EQ(boxes.boxes.size(), 1u) << c.what;
            EXPECT_NE(boxes.boxes[0].find(c.message), std::string::npos) << boxes.boxes[0];
        }
    }
}

TEST(SendObjects, TruncatedSavedFormIsRefusedAtEveryLength)
{
    RecordingBasics basics;
    DBaseMFX from(nullptr, &basics);
    from.m_ptch.program = 12;
    const std::vector<unsigned char> bytes = Saved(from);
    BoxRecorder boxes;
    for (size_t length = 0; length < bytes.size(); length += 7) {
        std::vector<unsigned char> part(bytes.begin(), bytes.begin() + length);
        DBaseMFX to(nullptr, &basics);
        unsigned char* cursor = part.data();
        EXPECT_EQ(to.Load(&cursor, part.size()), 0) << length;
        EXPECT_EQ(to.m_ptch.program, 0) << length;
    }
}

TEST(SendObjects, TimeTextsInBeats)
{
    EXPECT_DOUBLE_EQ(CalcVSTTimeText("3:2:240"), 9.5);
    EXPECT_DOUBLE_EQ(CalcVSTTimeText("0:0:0"), 0.0);
    EXPECT_DOUBLE_EQ(CalcVSTTimeText("12"), 44.0);
    EXPECT_DOUBLE_EQ(CalcVSTTimeText("1:1:0"), 0.0);
    EXPECT_DOUBLE_EQ(CalcVSTTimeText(""), 0.0);
    EXPECT_DOUBLE_EQ(CalcVSTTimeText("2.3.120"), 6.25);
}

TEST(SendObjects, SendAtATimeArmsBelowAndSendsOnceAbove)
{
    RecordingBasics basics;
    PatchMFX patch(nullptr, &basics);
    patch.SetPatch(MakeFile(false));
    patch.m_ptch.atTime = 1;
    std::strcpy(patch.m_ptch.timeText, "3:2:240");
    std::vector<unsigned char> bytes = Saved(patch);
    unsigned char* cursor = bytes.data();
    ASSERT_EQ(patch.Load(&cursor, bytes.size()), 1);  // recomputes the beats
    ASSERT_DOUBLE_EQ(patch.SendBeats(), 9.5);
    const double positions[] = {4.0, 9.0, 10.0, 11.0};
    for (double beats : positions)
        EXPECT_EQ(patch.OnVSTTime(beats), beats);
    EXPECT_EQ(basics.sent.size(), 1u);
    patch.OnVSTTime(2.0);
    patch.OnVSTTime(12.0);
    EXPECT_EQ(basics.sent.size(), 2u);
}

TEST(SendObjects, SetSendsAtATimeOnlyWhilePlaying)
{
    RecordingBasics basics;
    List list{MakeFile(false)};
    DBaseMFX set(nullptr, &basics);
    set.SetDataList(list.head());
    set.m_dbas.atTime = 1;
    set.m_dbas.sendTime = 100;
    set.OnTime(50, 150);
    set.OnVSTTime(-1.0);
    set.OnVSTTime(1.0);
    EXPECT_TRUE(basics.sent.empty());
    set.OnStart(0);  // patch components go on start only when asked; not here
    set.OnTime(50, 150);
    set.OnVSTTime(-1.0);
    set.OnVSTTime(1.0);
    EXPECT_EQ(basics.sent.size(), 2u);
    set.SetDataList(nullptr);
}

struct FilterCase {
    BYTE filter;
    int channel;
    int consumed;
};

TEST(SendObjects, ProgramChangesPassTheChannelFilter)
{
    const FilterCase cases[] = {{4, 3, 1}, {3, 3, 0}, {0, 15, 1}, {1, 0, 1}, {1, 1, 0}};
    for (const FilterCase& c : cases) {
        RecordingBasics basics;
        PatchMFX patch(nullptr, &basics);
        patch.SetPatch(MakeFile(false));
        patch.m_ptch.onProgram = 1;
        patch.m_ptch.program = 7;
        patch.m_ptch.channelFilter = c.filter;
        EXPECT_EQ(patch.OnPatch(0, c.channel, 7), c.consumed) << int(c.filter) << " " << c.channel;
        EXPECT_EQ(basics.sent.size(), static_cast<size_t>(c.consumed));
        EXPECT_EQ(patch.OnPatch(0, c.channel, 8), 0);  // another program
    }
}

struct ListCase {
    const char* what;
    BYTE sendEvery, first, bank, variable, patch;
    std::vector<int> sent;  // indexes of the list below
};

TEST(SendObjects, SetSendsTheComponentsItsKindFlagsName)
{
    // 0 patch, 1 bank, 2 variable-size patch, 3 default data, 4 patch
    const ListCase cases[] = {
        {"nothing", 0, 0, 0, 0, 0, {}},
        {"every", 1, 0, 0, 0, 0, {0, 1, 2, 4}},
        {"first", 0, 1, 0, 0, 0, {0}},
        {"banks", 0, 0, 1, 0, 0, {1}},
        {"variable", 0, 0, 0, 1, 0, {2}},
        {"patches", 0, 0, 0, 0, 1, {0, 4}},
    };
    for (const ListCase& c : cases) {
        RecordingBasics basics;
        List list{MakeFile(false), MakeFile(true), MakeFile(false, true), MakeFile(false, false, true),
                  MakeFile(false)};
        DBaseMFX set(nullptr, &basics);
        set.SetDataList(list.head());
        set.m_dbas.onStart = 1;
        set.m_dbas.sendEvery = c.sendEvery;
        set.m_dbas.firstComponent = c.first;
        set.m_dbas.bankKind = c.bank;
        set.m_dbas.variableSize = c.variable;
        set.m_dbas.patchKind = c.patch;
        set.OnStart(0);
        std::vector<DataFile*> expected;
        for (int i : c.sent)
            expected.push_back(list.file(static_cast<size_t>(i)));
        EXPECT_EQ(basics.sent, expected) << c.what;
        EXPECT_TRUE(set.Playing());
        set.SetDataList(nullptr);
    }
}

TEST(SendObjects, SetProgramChangesChooseOrSendComponents)
{
    RecordingBasics basics;
    List list{MakeFile(false), MakeFile(true)};
    DBaseMFX set(nullptr, &basics);
    set.SetDataList(list.head());

    set.m_dbas.chooseOnly = 1;
    EXPECT_EQ(set.OnPatch(0, 0, 1), 1);
    EXPECT_EQ(set.ChosenBank(), list.file(1));
    EXPECT_EQ(set.OnPatch(0, 0, 5), 0);  // no such entry
    EXPECT_EQ(set.ChosenBank(), nullptr);
    EXPECT_TRUE(basics.sent.empty());

    set.m_dbas.chooseOnly = 0;
    set.m_dbas.component = 1;
    EXPECT_EQ(set.OnPatch(0, 0, 0), 1);
    EXPECT_EQ(set.ChosenPatch(), list.file(0));
    ASSERT_EQ(basics.sent.size(), 1u);

    set.m_dbas.component = 0;
    set.m_dbas.wholeSet = 1;
    set.m_dbas.sendEvery = 1;
    EXPECT_EQ(set.OnPatch(0, 0, 0), 0);  // sends the set, consumes nothing
    EXPECT_EQ(basics.sent.size(), 3u);

    set.m_mfx.disabled = 1;
    EXPECT_EQ(set.OnPatch(0, 0, 0), 0);
    EXPECT_EQ(basics.sent.size(), 3u);
    set.SetDataList(nullptr);
}

TEST(SendObjects, BankSelectControllersOfTheSet)
{
    RecordingBasics basics;
    DBaseMFX set(nullptr, &basics);
    set.m_dbas.channelFilter = 2;  // channel 1
    const struct {
        int channel, value;
        bool mode;
        int bank;
    } steps[] = {{1, 127, true, 0}, {1, 3, true, 3}, {0, 5, true, 3}, {1, 126, false, 3},
                 {1, 9, false, 3}};
    for (const auto& s : steps) {
        EXPECT_EQ(set.OnController(0, s.channel, 0, s.value), 0);
        EXPECT_EQ(set.BankSelectMode(), s.mode) << s.value;
        EXPECT_EQ(set.CurrentBank(), s.bank) << s.value;
    }
}

TEST(SendObjects, BankSelectAndWholeBankOfABank)
{
    RecordingBasics basics;
    BankMFX bank(nullptr, &basics);
    bank.SetBank(MakeFile(true));
    EXPECT_EQ(bank.OnController(0, 0, 0, 2), 0);
    EXPECT_EQ(bank.CurrentBank(), 2);
    // Patch 2 * 128 + 1 is past the bank's four: nothing is sent.
    EXPECT_EQ(bank.OnPatch(0, 0, 1), 0);
    bank.m_bankBlock.wholeBank = 1;
    bank.m_bankBlock.program = 1;
    EXPECT_EQ(bank.OnPatch(0, 0, 1), 1);
    ASSERT_EQ(basics.sent.size(), 1u);
    EXPECT_EQ(basics.sent[0], bank.GetBank());
}

struct EnvironmentCase {
    int environment;
    size_t sent, sentFn;
    int result;
};

TEST(SendObjects, SendingByRunEnvironment)
{
    const EnvironmentCase cases[] = {{0, 0, 0, 0}, {1, 1, 0, 7}, {2, 1, 0, 7}, {3, 0, 1, 0},
                                     {4, 0, 0, 0}, {5, 1, 0, 7}, {6, 1, 0, 7}, {7, 1, 0, 7}};
    for (const EnvironmentCase& c : cases) {
        RecordingBasics basics;
        basics.environment = c.environment;
        PatchMFX patch(nullptr, &basics);
        DataFile* file = MakeFile(false);
        patch.SetPatch(file);
        patch.m_mfx.override = 1;
        patch.m_mfx.overrideOut = 3;
        EXPECT_EQ(patch.VTSendDataFile(file, 0), c.result) << c.environment;
        EXPECT_EQ(basics.sent.size(), c.sent) << c.environment;
        EXPECT_EQ(basics.sentFn.size(), c.sentFn) << c.environment;
        EXPECT_EQ(patch.GetPort(), 3);  // the override stays in the file
        EXPECT_EQ(patch.VTSendDataFile(nullptr, 0), 0);
    }
}

TEST(SendObjects, LoadAndStopFollowTheirFlags)
{
    RecordingBasics basics;
    PatchMFX patch(nullptr, &basics);
    patch.SetPatch(MakeFile(false));
    patch.OnLoad();  // send on load is on by default
    patch.OnStop();
    patch.OnLoop(0);
    EXPECT_EQ(basics.sent.size(), 1u);
    patch.m_ptch.onStop = 1;
    patch.m_ptch.onLoop = 1;
    patch.OnStop();
    patch.OnLoop(0);
    EXPECT_EQ(basics.sent.size(), 3u);
    patch.m_mfx.disabled = 1;
    patch.OnLoad();
    patch.OnStop();
    EXPECT_EQ(basics.sent.size(), 3u);
}

TEST(SendObjects, WindowSizeByPageAndDefinition)
{
    RecordingBasics basics;
    const int sizes[4][2] = {{960, 700}, {600, 400}, {800, 600}, {1200, 900}};
    for (BYTE page = 0; page < 4; ++page) {
        VTMFX root(&basics);
        root.m_mfx.pageSize = page;
        CRect rect;
        root.GetRect(rect);
        EXPECT_EQ(rect.Width(), sizes[page][0]);
        EXPECT_EQ(rect.Height(), sizes[page][1]);
    }
    PatchMFX patch(nullptr, &basics);
    DataFile* file = MakeFile(false);
    GetSynth(file)->m_winWidth = 640;
    GetSynth(file)->m_winHeight = 480;
    patch.SetPatch(file);
    CRect rect;
    patch.GetRect(rect);
    EXPECT_EQ(rect.Width(), 640);
    EXPECT_EQ(rect.Height(), 480);
}

}  // namespace

namespace {

TEST(SendObjects, OverrideWritesChannelsAndPortsIntoEveryComponent)
{
    RecordingBasics basics;
    List list{MakeFile(false), MakeFile(true)};
    DBaseMFX set(nullptr, &basics);
    set.SetDataList(list.head());
    set.UpdateChannels();  // no override: nothing changes
    EXPECT_EQ(GetSynth(list.file(1))->m_portOut, 5);
    set.m_mfx.override = 1;
    set.m_mfx.overrideSysExChannel = 17;
    set.m_mfx.overrideChannel = 9;
    set.m_mfx.overrideIn = 2;
    set.m_mfx.overrideOut = 4;
    set.UpdateChannels();
    for (size_t i = 0; i < 2; ++i) {
        const Synth* synth = GetSynth(list.file(i));
        EXPECT_EQ(synth->m_deviceId, 17);
        EXPECT_EQ(synth->m_auditionChannel, 9);
        EXPECT_EQ(synth->m_portIn, 2);
        EXPECT_EQ(synth->m_portOut, 4);
    }
    EXPECT_EQ(set.GetPort(), 4);
    set.SetDataList(nullptr);
}

TEST(SendObjects, ControllersAreConsumedOnlyWhenAsked)
{
    RecordingBasics basics;
    PatchMFX patch(nullptr, &basics);
    EXPECT_EQ(patch.OnController(0, 0, 7, 100), 0);
    patch.m_ptch.consumeControllers = 1;
    EXPECT_EQ(patch.OnController(0, 0, 7, 100), 1);
    patch.m_mfx.disabled = 1;
    EXPECT_EQ(patch.OnController(0, 0, 7, 100), 0);
}

}  // namespace
