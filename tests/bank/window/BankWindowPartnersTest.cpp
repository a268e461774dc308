// The bank window with fake windows around it, over the demo instrument in the studio: the
// multis of a parent bank moved with their children, the set's tracking of a patch moved into
// another set, the children of selected multis, new banks handed to the collection, and the
// editor beside the grid (the bank's own pane, or the set's editor).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "bank/BankDialogs.h"
#include "bank/TVTBankWindow.h"
#include "bank/VTBankDoc.h"
#include "bank/BankModule.h"
#include "core/DataFile.h"
#include "core/VTDoc.h"
#include "core/Settings.h"
#include "core/VTBasics.h"
#include "hostshim/App.h"
#include "hostshim/Arrays.h"
#include "hostshim/MsgBox.h"
#include "studio/VTStudioDoc.h"
#include "tests/bank/helpers/DemoBank.h"
#include "tests/midi/gui/helpers/DialogAnswer.h"
#include "tests/platform/helpers/TestWnd.h"

using namespace banktest;

namespace {

intptr_t IntArg(const Message* record, int i) { return reinterpret_cast<intptr_t>(record->m_args[i]); }

// A window that answers messages and records (sub-codes) from a handler, pointers included.
class FakeWnd : public CWnd {
public:
    using Handler = std::function<LRESULT(UINT message, WPARAM wParam, LPARAM lParam, Message* record)>;

    FakeWnd() { Create(nullptr, "fake", 0, CRect(0, 0, 10, 10), nullptr, 0); }
    ~FakeWnd() override { DestroyWindow(); }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message < WM_USER)
            return CWnd::WindowProc(message, wParam, lParam);
        auto* record = message == WM_USER ? reinterpret_cast<Message*>(lParam) : nullptr;
        if (record != nullptr)
            codes.push_back(record->m_code);
        else
            messages.push_back(message);
        return handler ? handler(message, wParam, lParam, record) : 0;
    }

    int Count(BYTE code) const { return static_cast<int>(std::count(codes.begin(), codes.end(), code)); }

    Handler handler;
    std::vector<BYTE> codes;
    std::vector<UINT> messages;
};

// A window that takes what is moved to it: the bytes of each patch and the value it came with.
struct Receiver : FakeWnd {
    Receiver()
    {
        handler = [this](UINT, WPARAM, LPARAM, Message* record) -> LRESULT {
            if (record == nullptr)
                return 0;
            if (record->m_code == '"')
                return kind;
            if (record->m_code == '1') {
                record->m_args[2] = reinterpret_cast<void*>(intptr_t{kTargetBank});
                return reinterpret_cast<LRESULT>(set);
            }
            if (record->m_code != '#')
                return 0;
            auto* file = static_cast<DataFile*>(record->m_args[0]);
            patches.push_back(ProgramPatch(file));
            values.push_back(static_cast<int>(IntArg(record, 2)));
            if (keep)
                files.push_back(file);
            else
                FreeDataFile(file);
            return answer >= 0 ? IntArg(record, 2) : answer;
        };
    }
    ~Receiver() override
    {
        for (DataFile* file : files)
            FreeDataFile(file);
    }

    static constexpr intptr_t kTargetBank = 7102;
    int kind = kKindBank;
    CWnd* set = nullptr;
    int answer = 0;  // negative: the move is refused
    bool keep = false;
    std::vector<Bytes> patches;
    std::vector<int> values;
    std::vector<DataFile*> files;
};

struct Answers {
    std::vector<std::string> shown;
};

int Answer(const HsAlert& alert, void* context)
{
    static_cast<Answers*>(context)->shown.push_back(std::string(alert.caption) + "|" + alert.text);
    return 0;
}

class BankMoves : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(HsInitGtk()) << "no display";
        ASSERT_TRUE(m_studio.Installed());
        VTBasics::ProgramType = 5;
        m_relations = m_preferences.MainShowParentChildRelationships(-1);
        m_preferences.MainShowParentChildRelationships(1);
        ASSERT_TRUE(m_frame.Create(nullptr, "Bank", 0, CRect(0, 0, 600, 400), nullptr, 0));
        HsSetAlertHook(Answer, &m_answers);
        m_basics = new RecordingBasics;
        m_bank = m_studio.NewBank();
        ASSERT_NE(m_bank, nullptr);
        for (int n = 0; n < kDemoPatches; ++n)
            FillPatch(m_bank, n);
        m_setDoc.SetDocType(kDocTypeSet);
        m_doc = new VTBankDoc(m_basics, m_bank, m_inSet ? &m_setDoc : nullptr, nullptr);
        m_window = new TVTBankWindow(m_doc, "", nullptr, nullptr, nullptr, nullptr, &m_frame,
                                     nullptr, nullptr, m_inSet ? &m_set : nullptr, nullptr, &m_frame);
        ASSERT_TRUE(m_window->Create(&m_frame));
        m_window->MoveWindow(0, 0, 580, 380);
    }

    void TearDown() override
    {
        for (int i = 0; i < 20; ++i)
            PeekMessage(nullptr, nullptr, 0, 0, 0);
        if (m_window != nullptr) {
            m_window->DestroyWindow();
            delete m_window;
        }
        delete m_doc;
        m_frame.DestroyWindow();
        HsSetAlertHook(nullptr, nullptr);
        m_preferences.MainShowParentChildRelationships(m_relations);
        VTBasics::ProgramType = m_programType;
    }

    void Select(std::initializer_list<int> patches)
    {
        m_window->grid.SetSel(-1, 0);
        for (int p : patches)
            m_window->grid.SetSel(p, 1);
        m_window->AssignBankStat();
    }

    // The bank holds multis whose children are of the type the program driver names.
    void MakeParentBank()
    {
        m_doc->synth->m_bankSelect1 = 1;
        Synth* program = GetSynth(StudioDoc.GetDriverWithID(kDemoProgram)->m_pDataFile);
        ASSERT_NE(program, nullptr);
        m_childType = program->m_legacy202;
        program->m_legacy202 = kDemoBank;
    }

    void RestoreProgramDriver()
    {
        if (Synth* program = GetSynth(StudioDoc.GetDriverWithID(kDemoProgram)->m_pDataFile))
            program->m_legacy202 = m_childType;
    }

    bool m_inSet = true;
    VTDoc m_setDoc{nullptr, nullptr, nullptr};
    DemoStudio m_studio;
    VTBasics m_preferences;
    int m_relations = 1;
    int m_programType = VTBasics::ProgramType;
    WORD m_childType = 0;
    tvtest::TestWnd m_frame;
    FakeWnd m_set;
    Answers m_answers;
    RecordingBasics* m_basics = nullptr;
    DataFile* m_bank = nullptr;
    VTBankDoc* m_doc = nullptr;
    TVTBankWindow* m_window = nullptr;
};

// ---- Multis with their children -----------------------------------------------------------------

// The windows of a multi move: the multi editor the source set opens, the child banks of both
// sets, and the target bank in the other set.
struct MultiMove {
    explicit MultiMove(FakeWnd& sourceSet)
    {
        target.set = &targetSet;
        sourceSet.handler = [this](UINT message, WPARAM, LPARAM lParam, Message*) -> LRESULT {
            if (message == 33071)
                reinterpret_cast<CPtrArray*>(lParam)->Add(&sourceChild);
            return message == 33072 ? reinterpret_cast<LRESULT>(&editor) : 0;
        };
        targetSet.handler = [this](UINT message, WPARAM, LPARAM lParam, Message*) -> LRESULT {
            if (message == 33071)
                reinterpret_cast<CPtrArray*>(lParam)->Add(&targetChild);
            return 0;
        };
        editor.handler = [this](UINT, WPARAM, LPARAM, Message* record) -> LRESULT {
            if (record == nullptr)
                return 0;
            switch (record->m_code) {
            case '#': {
                auto* file = static_cast<DataFile*>(record->m_args[0]);
                loaded.push_back(ProgramPatch(file));
                FreeDataFile(file);
                return 1;
            }
            case '/': {
                // Each multi uses children 3 and 5 of 0 to 15.
                if (noReferences)
                    return 0;
                auto* values = static_cast<short*>(record->m_args[0]);
                values[0] = 3;
                values[1] = 5;
                record->m_args[1] = nullptr;
                record->m_args[2] = reinterpret_cast<void*>(intptr_t{16});
                return 2;
            }
            case '6': references.emplace_back(IntArg(record, 0), IntArg(record, 2)); return 1;
            case '9': stored.emplace_back(record->m_args[0], IntArg(record, 2)); return 1;
            default: return 0;
            }
        };
        // The source set names its children; the target set holds child 3 under 9 and takes a
        // copy of child 5, which lands at 11.
        sourceChild.handler = [this](UINT, WPARAM, LPARAM, Message* record) -> LRESULT {
            if (record != nullptr && record->m_code == '4') {
                std::snprintf(static_cast<char*>(record->m_args[1]), 32, "Child%d",
                              static_cast<int>(IntArg(record, 0)));
                return 1;
            }
            if (record != nullptr && record->m_code == '7') {
                copied.push_back(*static_cast<int32_t*>(record->m_args[0]));
                return record->m_args[2] == &targetChild ? 12 : -1;
            }
            return 0;
        };
        targetChild.handler = [](UINT, WPARAM, LPARAM, Message* record) -> LRESULT {
            if (record == nullptr || record->m_code != '5' ||
                std::strcmp(static_cast<const char*>(record->m_args[0]), "Child3") != 0)
                return 0;
            record->m_args[1] = reinterpret_cast<void*>(intptr_t{9});
            return 1;
        };
    }

    Receiver target;
    FakeWnd targetSet;
    FakeWnd editor;
    FakeWnd sourceChild;
    FakeWnd targetChild;
    bool noReferences = false;
    std::vector<Bytes> loaded;
    std::vector<std::pair<intptr_t, intptr_t>> references;  // (index, new number)
    std::vector<std::pair<void*, intptr_t>> stored;         // (target, value)
    std::vector<int32_t> copied;
};

TEST_F(BankMoves, MultisMoveWithTheirChildrenThroughTheSetWindows)
{
    MakeParentBank();
    struct Case {
        std::vector<int> slots;
        std::vector<intptr_t> storedAt;
    };
    for (const Case& c : {Case{{}, {0, 0}}, Case{{4}, {5}}}) {
        MultiMove move(m_set);
        BYTE slots[128] = {};
        for (int s : c.slots)
            slots[s / 8] = static_cast<BYTE>(slots[s / 8] | (1 << (s % 8)));
        Select({1, 2});
        // A parent bank's move ends after its multis unless a swap carried the children.
        EXPECT_EQ(m_window->doMoveTo(&move.target, 0, c.slots.empty() ? nullptr : slots, 0, true,
                                     false),
                  -1);
        EXPECT_EQ(move.loaded, (std::vector<Bytes>{BankPatch(m_bank, 1), BankPatch(m_bank, 2)}));
        // Each multi: child 3 is found under 9, child 5 copied and referred to at 11.
        EXPECT_EQ(move.references,
                  (std::vector<std::pair<intptr_t, intptr_t>>{{0, 9}, {1, 11}, {0, 9}, {1, 11}}));
        EXPECT_EQ(move.copied, (std::vector<int32_t>{5, 5}));
        std::vector<intptr_t> storedAt;
        for (const auto& [window, value] : move.stored) {
            EXPECT_EQ(window, &move.target);
            storedAt.push_back(value);
        }
        EXPECT_EQ(storedAt, c.storedAt) << c.slots.size();
        EXPECT_TRUE(move.target.patches.empty());
    }
    RestoreProgramDriver();
}

TEST_F(BankMoves, AFirstMultiWithoutReferencesEndsTheMove)
{
    MakeParentBank();
    MultiMove move(m_set);
    move.noReferences = true;
    Select({0, 1});
    EXPECT_EQ(m_window->doMoveTo(&move.target, 0, nullptr, 0, true, false), -1);
    EXPECT_EQ(m_answers.shown, std::vector<std::string>{"Bank Editor|Bank MoveTo Internal Error #2! Finishing procedure!"});
    EXPECT_EQ(move.loaded.size(), 1u);
    EXPECT_TRUE(move.stored.empty());
    RestoreProgramDriver();
}

// ---- Link tracking ------------------------------------------------------------------------------

TEST_F(BankMoves, ASetTracksAPatchMovedIntoAnotherSet)
{
    struct Case {
        const char* name;
        int kind;
        bool otherSet;
        int lists;   // how many move lists the set window gives
        int answer;  // the target's answer; negative refuses
        std::vector<BYTE> toSet;
        int value;  // the value the patch came with
        int released;
        bool ferrule = false;  // the "Ferrule" preference
    };
    const Case cases[] = {
        {"bank of another set", kKindBank, true, 2, 0, {142, 143}, 7, 2},
        {"bank of another set, Ferrule", kKindBank, true, 2, 0, {}, 0, 0, true},
        {"bank of the same set", kKindBank, false, 2, 0, {}, 0, 0},
        {"collection", kKindCollection, true, 2, 0, {146, 143}, 0, 2},
        {"one list only", kKindBank, true, 1, 0, {}, 0, 1},
        {"refused", kKindBank, true, 2, -1, {142}, 7, 2},
    };
    m_doc->libraryMode = 1;
    for (const Case& c : cases) {
        m_basics->GetConfig()->m_bytes[cfg::Ferrule] = c.ferrule ? 1 : 0;
        FakeWnd otherSet;
        Receiver target;
        target.kind = c.kind;
        target.answer = c.answer;
        target.set = c.otherSet ? static_cast<CWnd*>(&otherSet) : &m_set;
        int lists[2] = {};
        int given = 0;
        std::vector<void*> released;
        Message before{};
        std::vector<int16_t> places;
        Message after{};
        std::vector<void*> afterLists;
        Message start{};
        m_set.codes.clear();
        m_set.handler = [&](UINT message, WPARAM, LPARAM lParam, Message* record) -> LRESULT {
            if (message == 33135)
                return given < c.lists ? reinterpret_cast<LRESULT>(&lists[given++]) : 0;
            if (message == 33136)
                released.push_back(reinterpret_cast<void*>(lParam));
            if (record != nullptr && record->m_code == 142) {
                before = *record;
                auto* values = static_cast<int16_t*>(record->m_args[1]);
                places.assign(values, values + 4);
                values[3] = 6;  // the set places the copy at 6
            }
            if (record != nullptr && record->m_code == 143) {
                after = *record;
                auto* pair = static_cast<void**>(record->m_args[2]);
                afterLists.assign(pair, pair + 2);
            }
            if (record != nullptr && record->m_code == 146)
                start = *record;
            return 0;
        };
        Select({3});
        m_window->doMoveTo(&target, 0, nullptr, 0, true, false);
        std::vector<BYTE> toSet;
        for (BYTE code : m_set.codes)
            if (code >= 142 && code <= 146)
                toSet.push_back(code);
        EXPECT_EQ(toSet, c.toSet) << c.name;
        ASSERT_EQ(target.values.size(), 1u) << c.name;
        EXPECT_EQ(target.values[0], c.value) << c.name;
        EXPECT_EQ(target.patches[0], BankPatch(m_bank, 3)) << c.name;
        EXPECT_EQ(released.size(), static_cast<size_t>(c.released)) << c.name;
        const WORD bankId = m_doc->synth->m_instrumentId;
        if (before.m_code == 142) {
            EXPECT_EQ(before.m_args[0], &otherSet) << c.name;
            EXPECT_EQ(places, (std::vector<int16_t>{static_cast<int16_t>(bankId), 3,
                                                    static_cast<int16_t>(Receiver::kTargetBank), -1}))
                << c.name;
        }
        if (after.m_code == 143) {
            EXPECT_EQ(IntArg(&after, 0), target.values[0] - 1) << c.name;
            EXPECT_EQ(after.m_args[1], &target) << c.name;
            EXPECT_EQ(afterLists, (std::vector<void*>{&lists[0], &lists[1]})) << c.name;
        }
        if (start.m_code == 146) {
            EXPECT_EQ(start.m_args[0], &target) << c.name;
            const WORD startBank = start.m_bankId;
            EXPECT_EQ(startBank, bankId) << c.name;
            const int option = start.m_option;
            EXPECT_EQ(option, 3) << c.name;
        }
        if (c.answer < 0) {
            EXPECT_EQ(m_basics->monitor.back(), "Patch move failed for some reason....") << c.name;
        }
    }
    m_set.handler = nullptr;
}

// ---- Children of selected multis ----------------------------------------------------------------

TEST_F(BankMoves, TheChildrenOfSelectedMultisGoAsOneCopyOfTheirBank)
{
    MakeParentBank();
    DataFile* child = m_studio.NewBank();
    DataFile* multi = m_studio.NewProgram();
    ASSERT_NE(child, nullptr);
    ASSERT_NE(multi, nullptr);
    GetSynth(child)->m_keepsDefinedBits = 1;
    GetSynth(child)->m_startUndefined = 1;
    SetUndefined(child, 5);
    GetSynth(multi)->m_legacy202 = kDemoBank;
    struct Case {
        const char* name;
        std::vector<short> references;
        std::vector<int> copied;  // patches whose transmit bit is clear in the copy sent
    };
    for (const Case& c : {Case{"children 3 and 5 (5 not defined), 40 beyond", {3, 5, 40}, {3}},
                          Case{"no references", {}, {}}}) {
        FakeWnd editor;
        FakeWnd childWindow;
        Receiver target;
        target.keep = true;
        m_set.handler = [&](UINT message, WPARAM, LPARAM lParam, Message*) -> LRESULT {
            if (message == 33071)
                reinterpret_cast<CPtrArray*>(lParam)->Add(&childWindow);
            return message == 33072 ? reinterpret_cast<LRESULT>(&editor) : 0;
        };
        editor.handler = [&](UINT message, WPARAM, LPARAM, Message* record) -> LRESULT {
            if (message == 33012)
                return reinterpret_cast<LRESULT>(multi);
            if (record != nullptr && record->m_code == '#')
                FreeDataFile(static_cast<DataFile*>(record->m_args[0]));
            if (record == nullptr || record->m_code != '/')
                return 0;
            std::copy(c.references.begin(), c.references.end(), static_cast<short*>(record->m_args[0]));
            return static_cast<LRESULT>(c.references.size());
        };
        childWindow.handler = [&](UINT message, WPARAM, LPARAM, Message*) -> LRESULT {
            return message == 33012 ? reinterpret_cast<LRESULT>(child) : 0;
        };
        m_answers.shown.clear();
        Select({0, 2});
        m_window->MoveMultiChildren(&target);
        if (c.copied.empty()) {
            EXPECT_TRUE(target.files.empty()) << c.name;
            EXPECT_EQ(m_answers.shown.size(), 1u) << c.name;
            continue;
        }
        ASSERT_EQ(target.files.size(), 1u) << c.name;
        const DataFile* copy = target.files[0];
        std::vector<int> clear;
        for (int n = 0; n < kDemoPatches; ++n)
            if (((copy->m_pTdef[n / 8] >> (n % 8)) & 1) == 0)
                clear.push_back(n);
        EXPECT_EQ(clear, c.copied) << c.name;
        EXPECT_EQ(BankPatch(copy, 3), BankPatch(child, 3)) << c.name;
    }
    m_set.handler = nullptr;
    FreeDataFile(child);
    FreeDataFile(multi);
    RestoreProgramDriver();
}

// ---- New banks into the collection --------------------------------------------------------------

TEST_F(BankMoves, ANewBankGoesIntoTheCollectionPatchByPatch)
{
    Receiver collection;
    FakeWnd notify;
    notify.handler = [&](UINT message, WPARAM, LPARAM, Message*) -> LRESULT {
        return message == 33022 ? reinterpret_cast<LRESULT>(&collection) : 0;
    };
    m_window->notifyWnd = &notify;
    DataFile* made = m_studio.NewBank();
    ASSERT_NE(made, nullptr);
    std::vector<Bytes> expected;
    for (int n = 0; n < kDemoPatches; ++n) {
        FillPatch(made, n);
        expected.push_back(BankPatch(made, n));
    }
    m_window->busy = 1;
    m_window->SendMessage(33199, 0, reinterpret_cast<LPARAM>(made));
    EXPECT_EQ(collection.patches, expected);
    EXPECT_EQ(m_window->busy, 0);
    // Without a collection the bank is only freed; a bank made for listening shows in the
    // audition dialog, which stores nothing unasked, and is freed after it.
    m_window->notifyWnd = nullptr;
    m_window->SendMessage(33199, 0, reinterpret_cast<LPARAM>(m_studio.NewBank()));
    tvtest::DialogAnswer close(VTBankAuditionDlg::kTemplate,
                               [](CDialog& dialog) { dialog.SendMessage(WM_COMMAND, IDCANCEL, 0); });
    m_window->SendMessage(33200, reinterpret_cast<WPARAM>("MX-"), reinterpret_cast<LPARAM>(m_studio.NewBank()));
    EXPECT_TRUE(close.Answered());
    EXPECT_EQ(collection.patches.size(), expected.size());
    m_window->notifyWnd = &m_frame;
}

// The set document of a patch a worker made: it names the window that takes the patch.
class WorkerSetDoc : public VTDoc {
public:
    WorkerSetDoc() : VTDoc(nullptr, nullptr, nullptr) { SetDocType(kDocTypeSet); }
    LRESULT SendMessage(int message, WPARAM, LPARAM) override
    {
        return message == 33196 ? reinterpret_cast<LRESULT>(window) : 0;
    }
    CWnd* window = nullptr;
};

// Around a bank window: the set document of a worker's patch, the window it names and the
// notify window; what the window had is given back at the end.
struct WorkerScene {
    WorkerScene(VTBasics* basics, TVTBankWindow* window) : basics(basics), window(window)
    {
        setDoc.window = &target;
        restoreSet = basics->GetGrpDoc();
        restoreNotify = window->notifyWnd;
        basics->SetGrpDoc(&setDoc);
        window->notifyWnd = &notify;
    }
    ~WorkerScene()
    {
        basics->SetGrpDoc(restoreSet);
        window->notifyWnd = restoreNotify;
    }
    VTBasics* basics;
    TVTBankWindow* window;
    VTDoc* restoreSet = nullptr;
    CWnd* restoreNotify = nullptr;
    Receiver target;
    FakeWnd notify;
    WorkerSetDoc setDoc;
};

// 33201: in a set the patch is announced to the notify window and moved to the window the set
// document gives, which is shown; without that window, or outside a set, it is freed.
TEST_F(BankMoves, APatchAWorkerMadeGoesToTheWindowTheSetGives)
{
    WorkerScene scene(m_basics, m_window);
    DataFile* made = m_studio.NewProgram();
    ASSERT_NE(made, nullptr);
    std::memset(made->m_pBody + 4, 0x2A, kDemoPatchBytes);
    const Bytes bytes = ProgramPatch(made);
    m_window->busy = 1;
    m_window->SendMessage(33201, 0, reinterpret_cast<LPARAM>(made));
    EXPECT_EQ(scene.notify.messages, std::vector<UINT>{33074});
    EXPECT_EQ(scene.target.patches, std::vector<Bytes>{bytes});
    EXPECT_EQ(scene.target.values, std::vector<int>{1});
    EXPECT_TRUE(scene.target.IsWindowVisible());
    EXPECT_EQ(m_window->busy, 0);

    scene.setDoc.window = nullptr;
    m_window->SendMessage(33201, 0, reinterpret_cast<LPARAM>(m_studio.NewProgram()));
    EXPECT_EQ(scene.notify.messages.size(), 2u);
    EXPECT_EQ(scene.target.patches.size(), 1u);
}

// ---- The editor beside the grid -----------------------------------------------------------------

// The document of a fake patch editor: the patch it holds and where that came from. The bank's
// own editor takes over each patch it loads and lets go of it when told to leave it; a set's
// editor keeps one file and copies each patch into it.
class FakeEditorDoc : public VTDoc {
public:
    explicit FakeEditorDoc(DataFile* held, bool copies = false)
        : VTDoc(nullptr, nullptr, nullptr), file(held), copiesPatches(copies)
    {
    }
    ~FakeEditorDoc() override
    {
        if (file != nullptr)
            FreeDataFile(file);
    }

    LRESULT SendMessage(int message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case 33010: return modified;
        case 33011: return patch;
        case 33012: return reinterpret_cast<LRESULT>(file);
        case 33013: modified = 0; return 0;
        case 33014:
            if (!copiesPatches)
                file = nullptr;  // the bank frees it
            return 0;
        case 33015: {
            auto* incoming = reinterpret_cast<DataFile*>(lParam);
            loads.push_back(wParam);
            if (copiesPatches && file != nullptr) {
                std::memcpy(file->m_pBody, incoming->m_pBody, std::min(file->m_bodyLen, incoming->m_bodyLen));
                FreeDataFile(incoming);
            } else {
                file = incoming;
            }
            patch = static_cast<int>(wParam & 0xFFFF);
            return 1;
        }
        case 33016:
            patch = static_cast<int>(wParam);
            if (lParam != 0)
                bank = reinterpret_cast<DataFile*>(lParam);
            return 0;
        case 33118: return reinterpret_cast<LRESULT>(bank);
        default: return 0;
        }
    }

    DataFile* file;
    bool copiesPatches;
    DataFile* bank = nullptr;
    int patch = -1;
    int modified = 0;
    std::vector<WPARAM> loads;
};

// A fake editor window: numbered messages go to its document, records are kept.
class FakePane : public CWnd {
public:
    explicit FakePane(FakeEditorDoc* document) : doc(document) {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message < WM_USER)
            return CWnd::WindowProc(message, wParam, lParam);
        if (message == WM_USER) {
            records.push_back(*reinterpret_cast<Message*>(lParam));
            return 0;
        }
        return message == 33261 ? reinterpret_cast<LRESULT>(doc) : doc->SendMessage(static_cast<int>(message), wParam, lParam);
    }
    FakeEditorDoc* doc;
    std::vector<Message> records;
};

// What the bank asked of the installed editor opener, and the pane it got.
struct Opened {
    CWnd* frame = nullptr;
    CWnd* owner = nullptr;
    DataFile* windowFile = nullptr;
    int value = -1;
    CWnd* setQuery = nullptr;
    CWnd* host = nullptr;
    FakePane* pane = nullptr;
};
Opened g_opened;

CWnd* OpenFakeEditor(DataFile* file, DataFile*, void*, CWnd* frame, const char*, CWnd* owner,
                     DataFile* windowFile, int value, CWnd* setQuery, CWnd* host, VTDoc*)
{
    auto* document = new FakeEditorDoc(file);
    document->bank = windowFile;
    g_opened = {frame, owner, windowFile, value, setQuery, host, new FakePane(document)};
    return g_opened.pane;
}

class BankEditPane : public BankMoves {
protected:
    BankEditPane() { m_inSet = false; }
    void SetUp() override
    {
        BankMoves::SetUp();
        SetBankPatchEditor(OpenFakeEditor);
        g_opened = {};
    }
    void TearDown() override
    {
        SetBankPatchEditor(nullptr);
        BankMoves::TearDown();
    }

    void SelectAndFollow(std::initializer_list<int> patches)
    {
        Select(patches);
        m_window->ListBoxSelChange();
    }
};

TEST_F(BankEditPane, EditModeOpensAPaneBesideTheGridThatFollowsTheSelection)
{
    Select({2});
    m_window->doEditMode();
    FakePane* pane = g_opened.pane;
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(m_window->editPane, pane);
    EXPECT_EQ(g_opened.frame, m_window);
    EXPECT_EQ(g_opened.owner, m_window);
    EXPECT_EQ(g_opened.windowFile, m_bank);
    EXPECT_EQ(g_opened.value, 2);
    EXPECT_EQ(g_opened.setQuery, nullptr);
    EXPECT_EQ(g_opened.host, &m_frame);
    FakeEditorDoc* editor = pane->doc;
    EXPECT_EQ(m_doc->editorDoc, editor);
    EXPECT_EQ(ProgramPatch(editor->file), BankPatch(m_bank, 2));
    EXPECT_EQ(editor->patch, 2);
    ASSERT_EQ(pane->records.size(), 1u);
    EXPECT_EQ(pane->records[0].m_code, ';');
    // A visible child right of the grid and its splitter.
    CRect grid;
    m_window->grid.GetWindowRect(&grid);
    CRect at;
    pane->GetWindowRect(&at);
    EXPECT_TRUE(pane->IsWindowVisible());
    EXPECT_EQ(at.left, grid.right + 4);

    // The next patch replaces the one the editor let go of.
    SelectAndFollow({5});
    EXPECT_EQ(ProgramPatch(editor->file), BankPatch(m_bank, 5));
    const WPARAM bankId = m_doc->synth->m_instrumentId;
    EXPECT_EQ(editor->loads, std::vector<WPARAM>{bankId << 16 | 5});

    // An edited patch goes back into the bank before the editor moves on.
    editor->modified = 1;
    editor->file->m_pBody[4] = static_cast<BYTE>(editor->file->m_pBody[4] ^ 0x55);
    const Bytes edited = ProgramPatch(editor->file);
    SelectAndFollow({6});
    EXPECT_EQ(BankPatch(m_bank, 5), edited);
    EXPECT_EQ(editor->modified, 0);
    EXPECT_EQ(ProgramPatch(editor->file), BankPatch(m_bank, 6));

    // The patch the pane shows only shows the pane again.
    pane->ShowWindow(SW_HIDE);
    SelectAndFollow({6});
    EXPECT_TRUE(pane->IsWindowVisible());
    EXPECT_EQ(editor->loads.size(), 2u);

    // A patch stored into the bank where the pane shows it reaches the pane as a copy.
    DataFile* stored = m_studio.NewProgram();
    std::memset(stored->m_pBody + 4, 0x21, kDemoPatchBytes);
    EXPECT_EQ(m_doc->BankFromEdit(stored, 6, true), 7);
    EXPECT_EQ(ProgramPatch(editor->file), ProgramPatch(stored));
    FreeDataFile(stored);

    // An undefined patch closes the pane and its document.
    SetUndefined(m_bank, 7);
    SelectAndFollow({7, 8});
    EXPECT_EQ(m_window->editPane, nullptr);
    EXPECT_EQ(m_doc->editorDoc, nullptr);
}

TEST_F(BankEditPane, OutsideASetAPatchAWorkerMadeIsOnlyFreed)
{
    WorkerScene scene(m_basics, m_window);
    m_window->SendMessage(33201, 0, reinterpret_cast<LPARAM>(m_studio.NewProgram()));
    EXPECT_TRUE(scene.notify.messages.empty());
    EXPECT_TRUE(scene.target.patches.empty());
}

TEST_F(BankEditPane, NoEditorOpensWithoutOneInstalled)
{
    SetBankPatchEditor(nullptr);
    Select({2});
    m_window->doEditMode();
    EXPECT_EQ(m_window->editPane, nullptr);
    EXPECT_EQ(m_doc->editorDoc, nullptr);
}

// Edit (207) and the bank's own callers without a target: an editor opens on the patch, of a
// copy in a frame of its own, tied to the bank's patch, or in place inside the bank window.
TEST_F(BankEditPane, EditingOnePatchOpensAnEditorOnIt)
{
    struct Case {
        const char* name;
        int inPlace;
        int standalone;
        CWnd* frame;
        CWnd* owner;
        DataFile* windowFile;
        int value;
        CWnd* host;
    };
    const Case cases[] = {
        {"a copy", 0, 1, &m_frame, nullptr, nullptr, 0, nullptr},
        {"the bank's patch", 0, 0, &m_frame, &m_frame, m_bank, 4, nullptr},
        {"in place", 1, 0, m_window, &m_frame, m_bank, 4, &m_frame},
    };
    Select({4});
    for (const Case& c : cases) {
        g_opened = {};
        EXPECT_EQ(m_window->BankEditSingle(nullptr, c.inPlace, -1, c.standalone), 1) << c.name;
        FakePane* pane = g_opened.pane;
        ASSERT_NE(pane, nullptr) << c.name;
        EXPECT_EQ(m_window->editorWnd, pane) << c.name;
        EXPECT_EQ(g_opened.frame, c.frame) << c.name;
        EXPECT_EQ(g_opened.owner, c.owner) << c.name;
        EXPECT_EQ(g_opened.windowFile, c.windowFile) << c.name;
        EXPECT_EQ(g_opened.value, c.value) << c.name;
        EXPECT_EQ(g_opened.setQuery, nullptr) << c.name;
        EXPECT_EQ(g_opened.host, c.host) << c.name;
        EXPECT_EQ(ProgramPatch(pane->doc->file), BankPatch(m_bank, 4)) << c.name;
        // Only the editor held in place is a window of the bank's.
        EXPECT_EQ(pane->m_hWnd != nullptr && pane->GetParent() == m_window, c.inPlace != 0) << c.name;
        if (pane->m_hWnd != nullptr)
            pane->DestroyWindow();
        delete pane->doc;
        delete pane;
        m_window->editorWnd = nullptr;
    }

    // The command edits a copy of the one selected patch.
    VTBasics::ProgramType = 3;
    Select({2});
    g_opened = {};
    ASSERT_TRUE(m_window->RunCommand(bankcmd::kEdit));
    ASSERT_NE(g_opened.pane, nullptr);
    EXPECT_EQ(g_opened.windowFile, nullptr);
    EXPECT_EQ(ProgramPatch(g_opened.pane->doc->file), BankPatch(m_bank, 2));
    delete g_opened.pane->doc;
    delete g_opened.pane;
    m_window->editorWnd = nullptr;

    // Without an opener nothing opens (the patch made is freed); nor for a patch past the bank.
    SetBankPatchEditor(nullptr);
    EXPECT_EQ(m_window->BankEditSingle(nullptr, 0, 2, 1), 0);
    SetBankPatchEditor(OpenFakeEditor);
    g_opened = {};
    EXPECT_EQ(m_window->BankEditSingle(nullptr, 0, kDemoPatches, 1), 0);
    EXPECT_EQ(g_opened.pane, nullptr);
    EXPECT_EQ(m_window->editorWnd, nullptr);
}

// In a set, the set's editor of the bank's patch type is the pane: the set opens it on the
// first patch, later patches are copied into it.
TEST_F(BankMoves, TheSetsEditorServesAsThePane)
{
    FakePane pane(new FakeEditorDoc(m_studio.NewProgram(), true));
    ASSERT_TRUE(pane.Create(nullptr, "editor", 0, CRect(0, 0, 10, 10), nullptr, 0));
    bool opened = false;
    std::vector<std::pair<char, intptr_t>> toSet;  // code, and argA ('v') or the value ('#')
    Bytes handed;
    m_set.handler = [&](UINT message, WPARAM, LPARAM, Message* record) -> LRESULT {
        if (message == 32975)
            return 1;
        if (record == nullptr)
            return 0;
        switch (record->m_code) {
        case 'v': toSet.emplace_back('v', IntArg(record, 0)); return 0;
        case 'u': toSet.emplace_back('u', IntArg(record, 0)); return opened ? reinterpret_cast<LRESULT>(&pane) : 0;
        case '#': {
            toSet.emplace_back('#', IntArg(record, 2));
            auto* file = static_cast<DataFile*>(record->m_args[0]);
            handed = ProgramPatch(file);
            FreeDataFile(file);
            opened = true;
            return 1;
        }
        default: return 0;
        }
    };
    const intptr_t link = m_doc->GetLinkID();
    Select({3});
    m_window->doDblClk();
    EXPECT_EQ(toSet, (std::vector<std::pair<char, intptr_t>>{
                         {'v', 9}, {'u', link}, {'#', 1}, {'u', link}, {'v', 2}}));
    EXPECT_EQ(handed, BankPatch(m_bank, 3));
    EXPECT_EQ(m_window->editPane, &pane);
    EXPECT_EQ(m_doc->editorDoc, pane.doc);
    EXPECT_EQ(pane.doc->patch, 3);
    EXPECT_EQ(pane.doc->bank, m_bank);
    EXPECT_TRUE(pane.IsWindowVisible());

    // The next patch is copied into the set's editor, which keeps its file.
    DataFile* held = pane.doc->file;
    Select({4});
    m_window->doDblClk();
    EXPECT_EQ(pane.doc->file, held);
    EXPECT_EQ(ProgramPatch(held), BankPatch(m_bank, 4));
    EXPECT_EQ(pane.doc->patch, 4);
    EXPECT_EQ(pane.doc->loads.size(), 1u);

    m_window->ClearEditPane();
    m_doc->editorDoc = nullptr;
    delete pane.doc;
    pane.DestroyWindow();
    m_set.handler = nullptr;
}

}  // namespace
