// Parent/child references without a display: finding and binding the library, the reference
// lists and callback, the name slots, the search queue, descendants sent with a patch, the
// searches' texts and queries, the moves that references follow, and what the set takes from
// its component clipboard and from dropped files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "bank/BankRefs.h"
#include "core/VTDrvList.h"
#include "core/private/DropList.h"
#include "hostshim/MsgBox.h"
#include "sets/MoveInfo.h"
#include "sets/ParentChild.h"
#include "sets/ParentChildEngine.h"
#include "studio/VTStudioDoc.h"
#include "tests/platform/helpers/AlertRecorder.h"
#include "tests/sets/helpers/MinimalSetWindow.h"
#include "tests/sets/helpers/ParentChildSet.h"
#include "TempHome.h"

namespace {

using namespace pctest;
namespace fs = std::filesystem;

// Writes a single byte, which no loader would accept as a library. The search tests can use it
// because they judge paths alone and never load what is found.
void Touch(const fs::path& path)
{
    fs::create_directories(path.parent_path());
    tvtest::WriteFileBytes(path.string(), "x");
}

// ---- Library search -------------------------------------------------------------------------------

TEST(ParentChildLibrary, CandidatesAreTakenInOrder)
{
    struct Case {
        const char* name;
        std::vector<const char*> files;  // relative to the test folder
        const char* found;               // relative; "" none
    };
    // The order is the instrument's own name in the template folder, then the common name there,
    // then the program folder. The last two rows hold only files that must not be taken: another
    // instrument's library, a common library in the program folder, and one for another platform.
    const Case cases[] = {
        {"both in the template folder", {"I/Alpha/Linux/Alpha ParentChild.so", "I/Alpha/Linux/ParentChild.so"},
         "I/Alpha/Linux/Alpha ParentChild.so"},
        {"the common one", {"I/Alpha/Linux/ParentChild.so", "P/Alpha ParentChild.so"}, "I/Alpha/Linux/ParentChild.so"},
        {"the program folder", {"P/Alpha ParentChild.so"}, "P/Alpha ParentChild.so"},
        {"another instrument's", {"I/Alpha/Linux/Beta ParentChild.so", "P/ParentChild.so"}, ""},
        {"the Mac names", {"I/Alpha/MacOSXCocoa/Alpha ParentChild.dylib"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh folder, or a file from an earlier case could win over the
        // candidate under test.
        const fs::path root = tvtest::MakeTempDir("pcsearch");
        for (const char* file : c.files)
            Touch(root / file);
        const ParentChildLibrarySearch found =
            FindParentChildLibrary((root / "I").c_str(), (root / "P").c_str(), "Alpha/Alpha.klt", "Alpha");
        EXPECT_EQ(found.path, c.found[0] != '\0' ? (root / c.found).string() : "");
        // Finding nothing is not a refusal. The two results are separate, so the caller can stay
        // silent in one case and report the other.
        EXPECT_EQ(found.refused, "");
    }
}

TEST(ParentChildLibrary, NamesAndLinksThatLeaveTheirFolderLoadNothing)
{
    const fs::path root = tvtest::MakeTempDir("pcrefuse");
    // This common library exists and needs no instrument name to be found. The rows with the
    // instruments "../x" and "a/b" still expect an empty path, so a bad name ends the whole search
    // and does not fall through to the next candidate.
    Touch(root / "I/Alpha/Linux/ParentChild.so");
    Touch(root / "I/x/Linux/ParentChild.so");
    Touch(root / "outside/evil.so");
    fs::create_directories(root / "I/Linked/Linux");
    // The link has an accepted name inside the template folder, but its target lies outside. The
    // path has to be resolved before it is judged, as its text alone looks right.
    fs::create_symlink(root / "outside/evil.so", root / "I/Linked/Linux/ParentChild.so");
    fs::create_directories(root / "P");
    // The same for the program folder. The template folder "None" does not exist, so the search
    // gets as far as this link.
    fs::create_symlink(root / "outside/evil.so", root / "P/Gamma ParentChild.so");
    struct Case {
        const char* templateName;
        const char* instrument;
    };
    const Case cases[] = {
        {"../x/Alpha.klt", "Alpha"},
        {"Alpha/../../x/Alpha.klt", "Alpha"},
        {"Alpha/Alpha.klt", "../x"},
        {"Alpha/Alpha.klt", "a/b"},
        {"Linked/Linked.klt", "Linked"},
        {"None/None.klt", "Gamma"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.templateName) + " " + c.instrument);
        const ParentChildLibrarySearch found =
            FindParentChildLibrary((root / "I").c_str(), (root / "P").c_str(), c.templateName, c.instrument);
        EXPECT_EQ(found.path, "");
        EXPECT_NE(found.refused, "");
    }
}

// Only the ending counts, in any case. A bare ".klt" is accepted, while "kltx" and a shortened
// "kl" are not.
TEST(ParentChildLibrary, OnlyTemplateNamesEndingInKltCount)
{
    const std::pair<const char*, bool> cases[] = {
        {"Alpha/Alpha.klt", true}, {"ALPHA.KLT", true}, {"a.Klt", true}, {"Alpha.kltx", false},
        {"Alpha.kl", false},       {".klt", true},      {"", false},
    };
    for (const auto& [name, taken] : cases)
        EXPECT_EQ(IsTemplateName(name), taken) << name;
}

// ---- Binding ------------------------------------------------------------------------------------------

struct Bound {
    // The set and its window are already built when this body runs. Setting the paths here is
    // early enough, because the library is searched for on the first request and not when the
    // window is made.
    Bound()
    {
        root = tvtest::MakeTempDir("pcbind");
        set.basics->instruments = root + "/I";
        set.basics->program = root + "/P";
        fs::create_directories(set.basics->program);
        log = root + "/log.txt";
        // The environment variable belongs to the whole process, so the destructor removes it
        // again, or a later test would inherit this log.
        setenv("TV_TEST_PC_LOG", log.c_str(), 1);
    }
    // This runs before the set is destroyed, so the variable is already gone when the window
    // closes. A test that wants the release in its log has to cause it earlier.
    ~Bound() { unsetenv("TV_TEST_PC_LOG"); }
    std::string root;
    std::string log;
    PcSet set{{.id = kMultiBank, .multis = true},
              {.id = kChildBank, .unitType = "CH", .related = kMultiBank, .children = true}};
};

// The first query binds the library and the later ones use the same object, so the log shows one
// factory call. The query answers 1 for the multi bank, 2 for the child bank and 0 for an ID the
// set does not hold.
TEST(ParentChildBinding, TheLibraryIsBoundOnceAndReleasedBeforeItIsUnloaded)
{
    Bound bound;
    InstallLibrary(bound.set.basics->instruments, "Alpha ParentChild.so");
    TVTGrp& window = *bound.set.window;
    EXPECT_EQ(window.WindowProc(33134, kMultiBank, 0), 1);
    ASSERT_NE(window.parentChildDll, nullptr);
    EXPECT_EQ(window.parentChildMode, 2);
    EXPECT_EQ(window.parentChildDll->callback, window.parentChildCallback);
    EXPECT_EQ(window.WindowProc(33134, kChildBank, 0), 2);
    EXPECT_EQ(window.WindowProc(33134, 99, 0), 0);
    // Closed by hand so that the release is in the log before it is read.
    bound.set.Close();
    // The object has to be deleted before the unload, since the code of its destructor lies in the
    // library.
    EXPECT_EQ(LogLines(bound.log),
              (std::vector<std::string>{"factory Alpha", "initialize Alpha callback=set", "delete Alpha", "unload"}));
}

TEST(ParentChildBinding, AFailedSearchIsNotRepeatedAndAFactoryWithoutObjectBindsNothing)
{
    Bound bound;
    TVTGrp& window = *bound.set.window;
    window.OpenParentChildDll();
    EXPECT_EQ(window.parentChildDll, nullptr);
    // The library is put in place after the first search failed. The second call would find it if
    // it searched again, so the null pointer and the empty log show that the failure is
    // remembered.
    InstallLibrary(bound.set.basics->instruments, "ParentChild.so");
    window.OpenParentChildDll();
    EXPECT_EQ(window.parentChildDll, nullptr);
    EXPECT_TRUE(LogLines(bound.log).empty());

    // A second set with a window of its own, because the first window no longer searches. This
    // library is found, but its factory gives no object for the instrument "NoObject", and the
    // query then answers 0.
    PcSet none{{.id = kMultiBank, .instrument = "NoObject"}};
    none.basics->instruments = bound.set.basics->instruments;
    none.window->OpenParentChildDll();
    EXPECT_EQ(none.window->parentChildDll, nullptr);
    EXPECT_EQ(none.window->WindowProc(33134, kMultiBank, 0), 0);
}

// The single-instrument program keeps its set window for the next set it opens: the next set's
// instrument is searched for its own library.
TEST(ParentChildBinding, TheNextSetInTheSameWindowIsSearchedForItsLibraryAgain)
{
    Bound bound;
    TVTGrp& window = *bound.set.window;
    window.OpenParentChildDll();
    EXPECT_EQ(window.parentChildDll, nullptr);
    // The editors closed and the components freed, as File > Open of the next set does.
    for (VTDataList* entry : bound.set.doc->dataLists)
        entry->m_pEditorWnd = nullptr;
    // Emptying the set also forgets the failed search. Without that, the library installed below
    // would never be looked for in this window.
    window.WindowProc(33106, 0, 0);
    InstallLibrary(bound.set.basics->instruments, "ParentChild.so");
    // A hand-made entry, as the loader would bring it. It goes to the document and is not freed
    // here.
    auto* next = new VTDataList;
    next->m_pDataFile = MakeBank({.id = kMultiBank, .multis = true});
    bound.set.doc->Add(next);
    EXPECT_EQ(window.WindowProc(33134, kMultiBank, 0), 1);
    EXPECT_EQ(window.parentChildMode, 2);
    // And the next one again: the bound library is let go with the components.
    window.WindowProc(33106, 0, 0);
    EXPECT_EQ(window.parentChildDll, nullptr);
    // Mode 2 belongs to the bound library. It has to fall back with the pointer, or later queries
    // would go to an object that is gone.
    EXPECT_EQ(window.parentChildMode, 1);
    EXPECT_EQ(LogLines(bound.log),
              (std::vector<std::string>{"factory Alpha", "initialize Alpha callback=set", "delete Alpha", "unload"}));
}

// A refused name is reported once and binds nothing, while a library that is simply missing gives
// no object either but needs no report. The common library is installed, so the name alone stops
// the search.
TEST(ParentChildBinding, AComponentNameThatLeavesTheFolderIsToldToTheMonitor)
{
    Bound bound;
    InstallLibrary(bound.set.basics->instruments, "ParentChild.so");
    PcSet bad{{.id = kMultiBank, .instrument = "../Alpha"}};
    bad.basics->instruments = bound.set.basics->instruments;
    bad.window->OpenParentChildDll();
    EXPECT_EQ(bad.window->parentChildDll, nullptr);
    ASSERT_EQ(bad.basics->monitor.size(), 1u);
    EXPECT_NE(bad.basics->monitor[0].find("refused"), std::string::npos);
}

// ---- Reference lists and callback -----------------------------------------------------------------------

TEST(ParentChildLinks, ListsCountAndForgetByParentBank)
{
    // The list is made for three patches, so 0 to 2 are valid, and adding or counting outside does
    // nothing. Repeats are kept: two equal entries and one other give a count of 3.
    parentChildLinks links(3);
    links.Add(0, 9887, 1);
    links.Add(0, 9888, 2);
    links.Add(0, 9887, 1);
    links.Add(3, 9887, 1);  // outside: nothing
    links.Add(-1, 9887, 1);
    EXPECT_EQ(links.GetCount(0), 3);
    EXPECT_EQ(links.GetCount(-1), 0);
    EXPECT_EQ(links.GetCount(3), 0);
    // Takes off both entries of bank 9887, so one of three remains. What is left also shows how a
    // reference is built: patch number first, then bank ID.
    links.RemoveReferences(9887);
    ASSERT_EQ(links.GetCount(0), 1);
    EXPECT_EQ(links.List(0)[0], ParentChildReference(2, 9888));
    links.RemoveAllReferences();
    EXPECT_EQ(links.GetCount(0), 0);
}

TEST(ParentChildCallbacks, MovesNamesBytesAndLists)
{
    PcSet set{{.id = kMultiBank, .multis = true}, {.id = kChildBank, .patches = 2}};
    ParentChildCallback callback(set.window.get());
    MoveInfo moves;
    // Both moves have the same source and differ only in the destination, so both are kept. A
    // lookup by source then has two matches and takes the first, patch 5.
    callback.AddMove(&moves, "a", kChildBank, 1, set.window.get(), 21, 5);
    callback.AddMove(&moves, "b", kChildBank, 1, set.window.get(), 21, 6);
    int bank = -1;
    int patch = -1;
    EXPECT_TRUE(callback.GetNewChildLocation(&moves, kChildBank, 1, &bank, &patch));
    EXPECT_EQ(bank, 21);
    EXPECT_EQ(patch, 5);
    // No move starts from patch 2. The answer is false and the outputs keep their old values, so a
    // caller has to look at the answer before using them.
    EXPECT_FALSE(callback.GetNewChildLocation(&moves, kChildBank, 2, &bank, &patch));
    EXPECT_EQ(patch, 5);

    int64_t value = -1;
    DataFile* children = set.File(kChildBank);
    // Written through the data file and read back through the bank ID, so both ways of naming a
    // bank have to reach the same byte. An unknown ID answers false.
    EXPECT_TRUE(callback.SetByte(children, 1, 3, 42));
    EXPECT_TRUE(callback.GetByte(kChildBank, 1, 3, &value));
    EXPECT_EQ(value, 42);
    EXPECT_FALSE(callback.GetByte(99, 1, 3, &value));
    // A byte past the end of a short data file is not read: the value stays as it was.
    const DWORD whole = children->m_bodyLen;
    // Shortening the length by one puts the last byte of patch 1 outside. GetByte still answers
    // true and leaves the value alone, so its answer does not tell that a byte was read. Byte 3
    // lies inside and is read as before.
    children->m_bodyLen = whole - 1;
    value = -1;
    EXPECT_TRUE(callback.GetByte(children, 1, 11, &value));
    EXPECT_EQ(value, -1);
    EXPECT_TRUE(callback.GetByte(children, 1, 3, &value));
    EXPECT_EQ(value, 42);
    children->m_bodyLen = whole;  // the body is freed with its length
    EXPECT_EQ(callback.GetDataFileFor(kChildBank), children);
    // Without a set window there is no set to search, so the same ID gives null.
    EXPECT_EQ(callback.GetDataFileFor(nullptr, kChildBank), nullptr);
    EXPECT_FALSE(callback.GetDefined(kChildBank, 0));  // its window answers 0

    CDWordArray list;
    callback.AddToModList(&list, 7);
    callback.AddToModList(&list, 7);
    callback.AddToList(&list, 7);
    EXPECT_EQ(list.GetSize(), 2);

    char text[256] = {};
    // The text carries the bank's name in brackets after the patch. For a bank that is not in the
    // set the answer is false.
    EXPECT_TRUE(set.window->CallbackGetPatchBankAndName(kChildBank, 1, text));
    EXPECT_NE(std::string(text).find("(Alpha Demo Bank)"), std::string::npos) << text;
    EXPECT_FALSE(set.window->CallbackGetPatchBankAndName(99, 1, text));
}

// ---- Name slots ----------------------------------------------------------------------------------------

TEST(ParentChildSlots, NamesFitWhileLengthNameAndThreeStayBelowSizeLessTwo)
{
    struct Case {
        size_t filled;     // characters already in a 512-byte slot
        size_t name;       // the name's length
        bool appended;
    };
    // 512 - 2 = 510: filled + name + 3 must stay below it.
    const Case cases[] = {{0, 10, true}, {490, 16, true}, {490, 17, false}, {500, 7, false}, {506, 0, true}, {507, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.filled << " + " << c.name);
        std::vector<char> slot(512, 0);
        std::fill_n(slot.begin(), c.filled, 'x');
        AppendSlotName(slot.data(), 512, std::string(c.name, 'n').c_str());
        // An appended name grows the text by its length and two more characters, the comma and the
        // space. A name that does not fit leaves the slot as it was; it is not cut.
        EXPECT_EQ(std::strlen(slot.data()), c.appended ? c.filled + c.name + 2 : c.filled);
    }
    char slot[512] = {};
    AppendSlotName(slot, sizeof slot, "One");
    AppendSlotName(slot, sizeof slot, "Two");
    // Each append leaves a separator behind its name, and this takes the last one off. It has to
    // come after the final append, and it leaves an empty slot empty.
    FinishSlot(slot, sizeof slot);
    EXPECT_STREQ(slot, "One, Two");
    char empty[512] = {};
    FinishSlot(empty, sizeof empty);
    EXPECT_STREQ(empty, "");
}

// The bank has two patches and number 5 is asked for. The name must not be read past the end of
// the bank, so the text falls back to "Multi " and a number. The comparison with 0 tests for that
// beginning.
TEST(ParentChildSlots, AMultiPastItsBankReadsByNumber)
{
    PcSet set{{.id = kMultiBank, .patches = 2, .multis = true}};
    char slot[512] = {};
    set.window->AppendMultiName(slot, sizeof slot, set.File(kMultiBank), 5);
    EXPECT_EQ(std::string(slot).rfind("Multi ", 0), 0u) << slot;
}

// ---- The queue ------------------------------------------------------------------------------------------

struct Op : ParentChildOperations {
    // Both base arguments are null, because this search never touches a window or a buffer. It
    // only reports to events when it is started and deleted, which shows the order in which the
    // queue works.
    Op(DataFile* file, std::vector<std::string>& events, const char* name, bool starts = true)
        : ParentChildOperations(nullptr, nullptr), file(file), events(events), name(name), starts(starts)
    {
    }
    ~Op() override { events.push_back(std::string("delete ") + name); }
    bool Start() override
    {
        events.push_back(std::string("start ") + name);
        return starts;
    }
    bool Run() override { return true; }
    // The data file is what makes two requests equal for the queue, so two searches with different
    // names but the same file compete.
    DataFile* GetDataFile() override { return file; }
    DataFile* file;
    std::vector<std::string>& events;
    const char* name;
    bool starts;
};

TEST(ParentChildQueue, AnEqualRequestReplacesTheRunningSearchOrIsDroppedBehindAnother)
{
    // Made-up addresses that serve as identities only. Nothing may read through them.
    auto* a = reinterpret_cast<DataFile*>(0x10);
    auto* b = reinterpret_cast<DataFile*>(0x20);
    struct Case {
        const char* name;
        std::vector<std::pair<DataFile*, const char*>> queued;  // first runs
        std::vector<std::string> events;                       // of the second request for A
        std::vector<const char*> after;
    };
    // A running search for the same file is out of date, so it is deleted. If it was alone the new
    // one starts at once; otherwise the next one starts and the new one goes to the end. An equal
    // search that still waits will read current data anyway, so the new one is dropped.
    const Case cases[] = {
        {"A alone", {{a, "A1"}}, {"delete A1", "start A2"}, {"A2"}},
        {"A behind B", {{b, "B"}, {a, "A1"}}, {"delete A2"}, {"B", "A1"}},
        {"A before B", {{a, "A1"}, {b, "B"}}, {"delete A1", "start B"}, {"B", "A2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the queue and so destroyed after it, because each search writes to it in
        // its destructor.
        std::vector<std::string> events;
        ParentChildProcArray queue;
        for (const auto& [file, name] : c.queued)
            queue.AddProc(new Op(file, events, name));
        // Starting the first search is part of the setup. Only what the second request for A
        // causes is compared.
        events.clear();
        queue.AddProc(new Op(a, events, "A2"));
        EXPECT_EQ(events, c.events);
        ASSERT_EQ(queue.GetSize(), static_cast<int>(c.after.size()));
        for (size_t i = 0; i < c.after.size(); ++i)
            EXPECT_STREQ(static_cast<Op*>(queue.At(static_cast<int>(i)))->name, c.after[i]);
        queue.DeleteAll();
    }
    std::vector<std::string> events;
    ParentChildProcArray queue;
    // A search whose Start answers false does not stay in the queue, or it would block those
    // behind it.
    queue.AddProc(new Op(a, events, "refused", false));
    EXPECT_TRUE(queue.IsEmpty());
}

TEST(ParentChildQueue, WithThePreferenceOffARequestQueuesNothing)
{
    PcSet set{{.id = kMultiBank, .multis = true}, {.id = kChildBank, .related = kMultiBank, .children = true}};
    // Nothing of the request runs, not even the studio's question about the multis' patch type.
    tvtest::AlertRecorder alerts;
    // Filled with a letter so that even an emptied slot would show as a change.
    std::vector<char> names(4 * kReferenceSlotSize, 'k');
    set.basics->showReferences = false;
    set.window->WindowProc(33069, reinterpret_cast<WPARAM>(names.data()), reinterpret_cast<LPARAM>(set.File(kChildBank)));
    set.window->WindowProc(33070, reinterpret_cast<WPARAM>(names.data()), reinterpret_cast<LPARAM>(set.File(kMultiBank)));
    EXPECT_TRUE(set.window->parentChildProcs.IsEmpty());
    EXPECT_EQ(names[0], 'k');
    EXPECT_TRUE(alerts.Alerts().empty());
    // A data file the set does not hold is not searched either.
    set.basics->showReferences = true;
    // Has the same ID as a bank in the set but is another object, so membership goes by the data
    // file and not by its ID. It stays outside the set and is freed here.
    DataFile* stranger = MakeBank({.id = kChildBank, .related = kMultiBank, .children = true});
    set.window->WindowProc(33069, reinterpret_cast<WPARAM>(names.data()), reinterpret_cast<LPARAM>(stranger));
    EXPECT_TRUE(set.window->parentChildProcs.IsEmpty());
    FreeDataFile(stranger);
}

// ---- Texts of a child bank with the library ------------------------------------------------------------

TEST(ParentChildTexts, EachChildNamesTheMultisThatUseItOnce)
{
    Bound bound;
    InstallLibrary(bound.set.basics->instruments, "ParentChild.so");
    PcSet& set = bound.set;
    // Multi 0 uses child 3 twice and child 1 once, and multi 2 uses child 3. Slot 3 therefore
    // names multi 0 once, then multi 2, slot 1 names multi 0, and slot 0 ends up empty.
    Refer(set.File(kMultiBank), 0, kChildBank, {3, 3, 1});
    Refer(set.File(kMultiBank), 2, kChildBank, {3});
    std::vector<char> names(4 * kReferenceSlotSize, 'k');
    set.window->WindowProc(33069, reinterpret_cast<WPARAM>(names.data()), reinterpret_cast<LPARAM>(set.File(kChildBank)));
    ASSERT_EQ(set.window->parentChildProcs.GetSize(), 1);
    // The request only queues the search. With the library a single step completes it, and the
    // slots are filled after that.
    set.window->WindowProc(kMsgQueueStep, 0, 0);
    EXPECT_TRUE(set.window->parentChildProcs.IsEmpty());
    char multi0[96] = {};
    char multi2[96] = {};
    set.doc->GetPatchName(set.File(kMultiBank), multi0, 0);
    set.doc->GetPatchName(set.File(kMultiBank), multi2, 2);
    // An unused child gets an empty text. The fill letters have to go, since the slot would
    // otherwise show old content.
    EXPECT_STREQ(&names[0], "");
    EXPECT_STREQ(&names[1 * kReferenceSlotSize], multi0);
    EXPECT_STREQ(&names[3 * kReferenceSlotSize], (std::string(multi0) + ", " + multi2).c_str());
    // The child bank's window redraws.
    EXPECT_EQ(set.Window(kChildBank).codes, std::vector<int>{121});
    // The caches went with the last search.
    EXPECT_EQ(set.window->matrixData.GetSize(), 0);
}

// ---- Texts without the library -------------------------------------------------------------------------

// The hidden editor of the multis' single-patch type, by the library's byte rules: record 35
// loads a multi, 47 writes its child numbers, 71 the names of its children ("C" and the number).
class MultiEditor : public CWnd {
public:
    // Anything that is not a record is only noted. The three records depend on each other: 35
    // loads a patch into children, and 47 and 71 answer from it, so they describe whichever multi
    // was loaded last.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != WM_USER || lParam == 0) {
            messages.push_back({message, wParam});
            return 0;
        }
        auto* record = reinterpret_cast<Message*>(lParam);
        // The patch is handed over with the record and freed here once its bytes are read. Bytes 1
        // to 4 hold the child numbers, and kNone marks an unused place, so a multi can name four
        // children at most.
        if (record->m_code == 35) {
            auto* patch = static_cast<DataFile*>(record->m_args[0]);
            children.clear();
            for (int k = 1; k <= 4; ++k)
                if (patch->m_pBody[k] != kNone)
                    children.push_back(patch->m_pBody[k]);
            FreeDataFile(patch);
            return 1;
        }
        // The whole row is set to -1 first, so places behind the last child do not keep numbers
        // from the multi read before. The return value is the number of children actually loaded.
        if (record->m_code == 47) {
            auto* row = static_cast<int16_t*>(record->m_args[0]);
            std::fill(row, row + kMatrixRowValues, int16_t{-1});
            std::copy(children.begin(), children.end(), row);
            record->m_args[2] = reinterpret_cast<void*>(intptr_t{4});
            return static_cast<LRESULT>(children.size());
        }
        if (record->m_code == 71) {
            std::string text;
            for (int child : children)
                text += (text.empty() ? "C" : ", C") + std::to_string(child);
            // The sender gives the size of its buffer in m_args[1], and a longer text is cut there
            // with its end mark in place.
            std::snprintf(static_cast<char*>(record->m_args[0]), reinterpret_cast<size_t>(record->m_args[1]), "%s", text.c_str());
            return static_cast<LRESULT>(children.size());
        }
        return 0;
    }
    std::vector<int> children;
    std::vector<std::pair<UINT, WPARAM>> messages;
};

TEST(ParentChildTexts, WithoutTheLibraryTheHiddenEditorOfTheMultisReadsTheReferences)
{
    // The single multi is a type of its own beside the multi bank and needs another ID. The hidden
    // editor is registered under this ID further down.
    constexpr WORD kSingleMulti = kMultiBank + 100;
    // The studio's single multi names the child bank.
    DataFile* single = setstest::MakeComponent({.id = kSingleMulti, .instrument = "Alpha", .patches = 1,
                                                .paramBytes = kPatchBytes, .stride = kPatchBytes, .fill = kNone});
    GetSynth(single)->m_legacy202 = kChildBank;
    // A studio of one instrument with one driver, built from locals. The driver points to a data
    // file that the test frees itself.
    VTDrvList driver;
    driver.m_pDataFile = single;
    VTDrvList instrument;
    instrument.m_drivers = &driver;
    std::strcpy(instrument.m_displayName, "Alpha");
    // StudioDoc is global. Its list and services are saved here and put back at the end, since
    // later tests would otherwise reach into locals of this one.
    VTDrvList* savedStudio = *StudioDoc.GetInstrDrvListAddr();
    VTBasics* savedServices = StudioDoc.m_services;
    const std::string missing = "The associated Patch component for this\nBank Editor must be in\nthe Studio!";

    enum Bank { kMultis, kChildren };
    struct Case {
        const char* name;
        UINT message;
        Bank bank;
        bool inStudio;
        std::vector<std::string> multiTexts;     // empty: untouched
        std::vector<std::string> childTexts;     // empty: untouched
        std::vector<std::string> otherTexts;     // of the other child bank
        std::vector<std::string> alerts;
    };
    // A child used twice by one multi names it once.
    const std::vector<std::string> multiNames = {"C3, C1", "C2", "C3, C3", "C0"};
    // The references of the multis read the other way round. Child 0 is used by multi 3, child 1
    // by multi 0, child 2 by multi 1, and child 3 by multis 0 and 2, which gives two names in the
    // last slot.
    const std::vector<std::string> childNames = {"P103", "P100", "P101", "P100, P102"};
    // Without the library the child numbers carry no bank: a second child bank of the same
    // kind reads the same texts.
    const Case cases[] = {
        {"multis", 33069, kMultis, true, multiNames, {}, {}, {}},
        {"children", 33069, kChildren, true, {}, childNames, {}, {}},
        {"multis and the child banks", 33070, kMultis, true, multiNames, childNames, childNames, {}},
        {"children and the multi bank", 33070, kChildren, true, multiNames, childNames, {}, {}},
        {"no multi type in the studio", 33069, kMultis, false, {}, {}, {}, {missing}},
        {"no multi type in the studio, children and multis", 33070, kChildren, false, {}, {}, {}, {missing, missing}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        *StudioDoc.GetInstrDrvListAddr() = c.inStudio ? &instrument : nullptr;
        // Made anew for each case, so the alerts of one case do not count in the next. The last
        // case expects the message twice, once for each of the two searches it asks for.
        tvtest::AlertRecorder alerts;
        PcSet set{{.id = kMultiBank, .multis = true},
                  {.id = kChildBank, .unitType = "CH", .related = kMultiBank, .children = true},
                  {.id = kOtherChildBank, .unitType = "CH", .related = kMultiBank, .children = true}};
        TVTGrp& window = *set.window;
        StudioDoc.m_services = set.basics;
        // The same four multis for every case: 0 uses children 3 and 1, 1 uses 2, 2 uses 3 twice
        // and 3 uses 0. Both expected text lists follow from them.
        Refer(set.File(kMultiBank), 0, kChildBank, {3, 1});
        Refer(set.File(kMultiBank), 1, kChildBank, {2});
        Refer(set.File(kMultiBank), 2, kChildBank, {3, 3});
        Refer(set.File(kMultiBank), 3, kChildBank, {0});
        std::vector<std::vector<char>> buffers(3, std::vector<char>(4 * kReferenceSlotSize, 'k'));
        // An end mark is set at the fourth character of each slot, so a slot that no search wrote
        // to reads "kkk" and can be told from an emptied one.
        for (auto& buffer : buffers)
            for (int p = 0; p < 4; ++p)
                buffer[static_cast<size_t>(p) * kReferenceSlotSize + 3] = '\0';
        // The wider request fills the texts of related banks too, and it gets their buffers from
        // the bank windows. Each fake window therefore has to know its own.
        set.Window(kMultiBank).buffer = buffers[0].data();
        set.Window(kChildBank).buffer = buffers[1].data();
        set.Window(kOtherChildBank).buffer = buffers[2].data();
        // Made at the first search, kept until the window goes.
        MultiEditor editor;
        window.tempEditors.emplace_back(kSingleMulti, &editor);
        const WORD asked = c.bank == kMultis ? kMultiBank : kChildBank;
        window.WindowProc(c.message, reinterpret_cast<WPARAM>(set.Window(asked).buffer),
                          reinterpret_cast<LPARAM>(set.File(asked)));
        EXPECT_FALSE(window.HasParentChildLibrary());
        // Without the library the work is spread over several steps. The limit of 100 turns a
        // queue that never empties into a failed check instead of a test that hangs.
        for (int step = 0; step < 100 && !window.parentChildProcs.IsEmpty(); ++step) {
            for (int i = 0; i < window.parentChildProcs.GetSize(); ++i) {
                auto* op = window.parentChildProcs.At(i);
                // Only the two searches that work through the hidden editor may be queued here;
                // any other would need the library.
                EXPECT_TRUE(dynamic_cast<FindChildPatches*>(op) != nullptr || dynamic_cast<FindParentMultis*>(op) != nullptr);
            }
            window.WindowProc(kMsgQueueStep, 0, 0);
        }
        EXPECT_TRUE(window.parentChildProcs.IsEmpty());
        auto slots = [](const std::vector<char>& buffer) {
            std::vector<std::string> texts;
            for (int p = 0; p < 4; ++p)
                texts.emplace_back(&buffer[static_cast<size_t>(p) * kReferenceSlotSize]);
            return texts;
        };
        // What an untouched slot reads, given the end mark set above. An empty expectation in a
        // case stands for four of these.
        const std::vector<std::string> untouched(4, "kkk");
        EXPECT_EQ(slots(buffers[0]), c.multiTexts.empty() ? untouched : c.multiTexts);
        EXPECT_EQ(slots(buffers[1]), c.childTexts.empty() ? untouched : c.childTexts);
        EXPECT_EQ(slots(buffers[2]), c.otherTexts.empty() ? untouched : c.otherTexts);
        std::vector<std::string> shown;
        for (const auto& alert : alerts.Alerts())
            shown.push_back(alert.text);
        EXPECT_EQ(shown, c.alerts);
        // Without the library there are no reference lists.
        EXPECT_EQ(window.BankEntry(kChildBank)->m_pLinks, nullptr);
        // The query has no list to read from, so it answers 0 and adds no text.
        CStringArray texts;
        EXPECT_EQ(window.WindowProc(33153, ParentChildReference(3, kChildBank), reinterpret_cast<LPARAM>(&texts)), 0);
        EXPECT_EQ(texts.GetSize(), 0);
        // The editor is destroyed before the set and its window. The window has to forget it
        // first, or it would still hold the address while closing.
        window.tempEditors.clear();
        StudioDoc.m_services = savedServices;
    }
    *StudioDoc.GetInstrDrvListAddr() = savedStudio;
    StudioDoc.m_services = savedServices;
    FreeDataFile(single);
    // The driver still points to the file just freed. It is cleared so that nothing reaches that
    // memory when the driver goes out of scope.
    driver.m_pDataFile = nullptr;
}

// ---- Descendants and downloads ----------------------------------------------------------------------------

TEST(ParentChildDescendants, EachReferenceIsFollowedOnce)
{
    const DWORD a = ParentChildReference(1, 10);
    const DWORD b = ParentChildReference(2, 20);
    const DWORD c = ParentChildReference(3, 20);
    struct Case {
        const char* name;
        std::map<DWORD, std::vector<DWORD>> graph;
        std::vector<DWORD> list;
    };
    // The start is not listed merely for being the start. In "A to B to A" it appears after B
    // because a reference leads back to it, while in "a chain" it is absent. Each reference is
    // entered once, which also ends the loops.
    const Case cases[] = {
        {"A to B to A", {{a, {b}}, {b, {a}}}, {b, a}},
        {"a chain", {{a, {b}}, {b, {c}}}, {b, c}},
        {"a loop on itself", {{a, {a, b}}}, {a, b}},
        {"none", {}, {}},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        CDWordArray list;
        // The callback adds the direct children of one reference. A reference that is missing from
        // the graph adds nothing and ends its branch.
        CollectDescendants(list, a, [&](DWORD parent, CDWordArray& out) {
            if (auto it = t.graph.find(parent); it != t.graph.end())
                for (DWORD v : it->second)
                    out.Add(v);
        });
        std::vector<DWORD> got;
        for (int i = 0; i < list.GetSize(); ++i)
            got.push_back(list[i]);
        EXPECT_EQ(got, t.list);
    }
}

// Five entries hold three different patches. Each goes to the window of its own bank as one
// message with the patch number, so the child bank gets 1 and 2 and the multi bank gets 0, in the
// order of their first appearance.
TEST(ParentChildDescendants, RepeatedPatchesAreSentOnceInOrder)
{
    PcSet set{{.id = kMultiBank, .multis = true}, {.id = kChildBank}};
    const DWORD a = ParentChildReference(1, kChildBank);
    const DWORD b = ParentChildReference(2, kChildBank);
    const DWORD c = ParentChildReference(0, kMultiBank);
    CDWordArray list;
    for (DWORD v : {a, b, a, c, b})
        list.Add(v);
    set.window->DownloadChildren(list);
    using Sent = std::vector<std::pair<UINT, WPARAM>>;
    EXPECT_EQ(set.Window(kChildBank).messages, (Sent{{33151, 1}, {33151, 2}}));
    EXPECT_EQ(set.Window(kMultiBank).messages, (Sent{{33151, 0}}));
}

TEST(ParentChildDescendants, ACycleThroughTheLibraryListsEachPatchOnce)
{
    Bound bound;
    InstallLibrary(bound.set.basics->instruments, "ParentChild.so");
    PcSet& set = bound.set;
    set.window->OpenParentChildDll();
    // Multi 1 refers to patch 2 of the child bank, and that patch refers back to multi 1. Without
    // a record of what was visited, collecting these would never end. The starting multi is sent
    // as well, but once.
    Refer(set.File(kMultiBank), 1, kChildBank, {2});
    Refer(set.File(kChildBank), 2, kMultiBank, {1});
    CDWordArray ids;
    ids.Add(ParentChildReference(1, kMultiBank));
    set.window->DownloadChildrenOf(ids);
    using Sent = std::vector<std::pair<UINT, WPARAM>>;
    EXPECT_EQ(set.Window(kChildBank).messages, (Sent{{33151, 2}}));
    EXPECT_EQ(set.Window(kMultiBank).messages, (Sent{{33151, 1}}));
}

// ---- Queries ---------------------------------------------------------------------------------------------

TEST(ParentChildQueries, ListsAnswerOnlyWithVersionTwoAndLinks)
{
    Bound bound;
    InstallLibrary(bound.set.basics->instruments, "ParentChild.so");
    PcSet& set = bound.set;
    TVTGrp& window = *set.window;
    // Below version 2 the bank window answers the count, the header flag whether there are any.
    EXPECT_EQ(window.WindowProc(33154, kChildBank, 0), 1);
    EXPECT_EQ(window.WindowProc(33154, kMultiBank, 0), 0);
    window.OpenParentChildDll();
    // The library is bound, but the reference lists do not exist yet. The query has to answer 0
    // here and not reach through a null list.
    EXPECT_EQ(window.WindowProc(33155, kChildBank, 2), 0);  // no links yet
    // Only a bank that can be a child gets a list. The multi bank keeps a null pointer, so callers
    // have to check before they use it.
    window.ParentChild_InitializeDataList();
    VTDataList* child = window.BankEntry(kChildBank);
    ASSERT_NE(child->m_pLinks, nullptr);
    EXPECT_EQ(window.BankEntry(kMultiBank)->m_pLinks, nullptr);
    // Patch 2 of the child bank is used by multis 0 and 3. The bank query then answers 1, the
    // count for patch 2 is 2, and the texts come one for each multi.
    child->m_pLinks->Add(2, kMultiBank, 0);
    child->m_pLinks->Add(2, kMultiBank, 3);
    EXPECT_EQ(window.WindowProc(33154, kChildBank, 0), 1);
    EXPECT_EQ(window.WindowProc(33155, kChildBank, 2), 2);
    EXPECT_EQ(window.WindowProc(33155, 99, 2), 0);
    CStringArray texts;
    // The reference packs patch and bank into the one message argument, and the texts are added to
    // the array passed with it. The answer equals the number of texts.
    EXPECT_EQ(window.WindowProc(33153, ParentChildReference(2, kChildBank), reinterpret_cast<LPARAM>(&texts)), 2);
    ASSERT_EQ(texts.GetSize(), 2);
    EXPECT_NE(std::string(texts[1]).find("(Alpha Demo Bank)"), std::string::npos);
}

// ---- Moves -----------------------------------------------------------------------------------------------

struct Moves {
    // The log variable is set before the library is bound, so the factory and initialize lines
    // come first in every log of these tests.
    explicit Moves(std::initializer_list<Bank> banks) : set(banks)
    {
        root = tvtest::MakeTempDir("pcmoves");
        set.basics->instruments = root + "/I";
        log = root + "/log.txt";
        setenv("TV_TEST_PC_LOG", log.c_str(), 1);
        InstallLibrary(set.basics->instruments, "ParentChild.so");
        set.window->OpenParentChildDll();
        // The records carry both lists as one array of two: the patch the user moved, and the
        // moves that its references need.
        pair[0] = first;
        pair[1] = second;
    }
    // The lists belong to this helper. The window works on them through the records but does not
    // delete them, so they can be read after each step.
    ~Moves()
    {
        unsetenv("TV_TEST_PC_LOG");
        delete first;
        delete second;
    }
    // Sends the record that follows a move. The first argument is the patch number where the moved
    // patch landed, and -1 is passed by the tests that move nothing themselves.
    LRESULT After(int landed)
    {
        Message record{};
        record.m_code = 143;
        record.m_args[0] = reinterpret_cast<void*>(static_cast<intptr_t>(landed));
        record.m_args[2] = pair;
        return set.window->WindowProc(WM_USER, 0, reinterpret_cast<LPARAM>(&record));
    }
    PcSet set;
    std::string root;
    std::string log;
    MoveInfo* first = new MoveInfo;
    MoveInfo* second = new MoveInfo;
    MoveInfo* pair[2];
};

TEST(ParentChildMoves, AnEmptySecondListOnlyPlacesTheMovedPatch)
{
    Moves moves{{.id = kMultiBank, .multis = true}, {.id = kChildBank}};
    // Source bank and patch, then destination bank and patch. The last -1 leaves the place open,
    // because it is known only after the move.
    int16_t places[4] = {kMultiBank, 1, kMultiBank, -1};
    Message before{};
    before.m_code = 142;
    before.m_args[0] = moves.set.window.get();
    before.m_args[1] = places;
    before.m_args[2] = moves.pair;
    moves.set.window->WindowProc(WM_USER, 0, reinterpret_cast<LPARAM>(&before));
    // The step before the move enters the moved patch in the first list. No references follow it,
    // so the second stays empty.
    ASSERT_EQ(moves.first->GetCount(), 1);
    EXPECT_EQ(moves.second->GetCount(), 0);
    moves.After(3);
    CString name;
    int srcBank = 0, srcPatch = 0, dstBank = 0, dstPatch = 0;
    TVTGrp* dstSet = nullptr;
    moves.first->GetInfo(0, name, srcBank, srcPatch, dstSet, dstBank, dstPatch);
    // The open place is filled with the number handed to After. In the log, "post 1 0" gives the
    // sizes of the two lists as the library sees them.
    EXPECT_EQ(dstPatch, 3);
    EXPECT_EQ(dstSet, moves.set.window.get());
    EXPECT_EQ(LogLines(moves.log), (std::vector<std::string>{"factory Alpha", "initialize Alpha callback=set", "pre 1", "post 1 0"}));
}

TEST(ParentChildMoves, APatchFollowsOnceIntoTheFirstBankThatTakesIt)
{
    Moves moves{{.id = kMultiBank, .multis = true},
                {.id = kChildBank, .unitType = "CH"},
                {.id = kOtherChildBank, .unitType = "CH"},
                {.id = 22, .unitType = "CH"}};
    TVTGrp* set = moves.set.window.get();
    // Already there: the destination holds a patch of the move's name.
    moves.second->Add("Held", kChildBank, 1, set, kOtherChildBank, 2);
    moves.set.Window(kOtherChildBank).heldName = "Held";
    // Into an open bank: 21 refuses the copy, 22 takes it at 1 + 4.
    moves.second->Add("", kChildBank, 3, set, -1, -1);
    moves.set.Window(kChildBank).copyAnswer = -1;
    moves.After(-1);
    // Every copy refused: that move is taken off before the library hears of it.
    ASSERT_EQ(moves.second->GetCount(), 1);
    CString name;
    int srcBank = 0, srcPatch = 0, dstBank = 0, dstPatch = 0;
    TVTGrp* dstSet = nullptr;
    moves.second->GetInfo(0, name, srcBank, srcPatch, dstSet, dstBank, dstPatch);
    EXPECT_EQ(srcPatch, 1);
    EXPECT_EQ(dstPatch, 2);
    EXPECT_EQ(moves.set.Window(kOtherChildBank).codes, std::vector<int>{52});
    // The source bank's window is asked once for each of the three banks with the same unit type,
    // and it answers -1 each time.
    EXPECT_EQ(moves.set.Window(kChildBank).codes, (std::vector<int>{55, 55, 55}));
    EXPECT_EQ(LogLines(moves.log).back(), "post 0 1");
}

TEST(ParentChildMoves, TheFirstOfTwoCompatibleBanksTakesTheCopy)
{
    Moves moves{{.id = kMultiBank, .multis = true},
                {.id = kChildBank, .unitType = "CH"},
                {.id = kOtherChildBank, .unitType = "CH"},
                {.id = 22, .unitType = "CH"}};
    TVTGrp* set = moves.set.window.get();
    moves.second->Add("", kChildBank, 3, set, -1, -1);
    // The answer counts from one, so 5 becomes patch 4, and 0 is never a valid place. The first
    // bank that gives a place ends the search for the others.
    moves.set.Window(kChildBank).copyAnswer = 5;  // global number + 1
    moves.After(-1);
    ASSERT_EQ(moves.second->GetCount(), 1);
    CString name;
    int srcBank = 0, srcPatch = 0, dstBank = 0, dstPatch = 0;
    TVTGrp* dstSet = nullptr;
    moves.second->GetInfo(0, name, srcBank, srcPatch, dstSet, dstBank, dstPatch);
    EXPECT_EQ(dstBank, kChildBank);  // the source's own bank is the first of its unit type
    EXPECT_EQ(dstPatch, 4);
    // A move without destination bank from a bank the set lacks stops the step.
    moves.second->Clear();
    // Bank 77 is not in the set, so its unit type is unknown and no bank can be chosen. The step
    // ends before the library is called, which the unchanged length of the log shows.
    moves.second->Add("", 77, 3, set, -1, -1);
    const size_t before = LogLines(moves.log).size();
    moves.After(-1);
    EXPECT_EQ(LogLines(moves.log).size(), before);
}

TEST(ParentChildMoves, TwoHundredMovesFillTheCollectionEntrysTables)
{
    Moves moves{{.id = kMultiBank, .multis = true}, {.id = kChildBank}};
    // More moves than the entry's tables take. Names and source banks are derived from k, so a
    // value in the wrong place shows at once.
    for (int k = 0; k < 200; ++k)
        moves.second->Add(("N" + std::to_string(k)).c_str(), 1000 + k, k, nullptr, 0, 0);
    DataFile* entry = MakeBank({.id = kMultiBank});
    Message record{};
    record.m_code = 145;
    record.m_args[1] = entry;
    record.m_args[2] = moves.pair;
    moves.set.window->WindowProc(WM_USER, 0, reinterpret_cast<LPARAM>(&record));
    const DFXtra* xtra = GetXtra(entry);
    ASSERT_NE(xtra, nullptr);
    // Indexes on both sides of the border between the two name tables, and the last one checked.
    // The values lie in one table throughout.
    for (int k : {0, 31, 32, 127})
        EXPECT_EQ(xtra->m_childValues[k], static_cast<DWORD>(1000 + k)) << k;
    EXPECT_STREQ(xtra->m_childNames[0], "N0");
    EXPECT_STREQ(xtra->m_childNames[31], "N31");
    // The first table holds names 0 to 31, so name k from 32 on lies at k - 32 in the second: N32
    // at 0 and N127 at 95.
    EXPECT_STREQ(xtra->m_childNamesMore[0], "N32");
    EXPECT_STREQ(xtra->m_childNamesMore[95], "N127");
    FreeDataFile(entry);
}

TEST(ParentChildMoves, ASwapInsideABankIsRewrittenAndMarkedWhenSynchronised)
{
    Moves moves{{.id = kMultiBank, .multis = true}, {.id = kChildBank}};
    // The record as a bank window sends it.
    Message record{};
    record.m_code = kRecPatchesExchanged;
    // Both banks are the same, which makes it an exchange inside one bank. The log then names each
    // place as bank and patch, 20:1 and 20:2.
    SetExchangeRecord(record, 1, 2, kChildBank, kChildBank);
    moves.set.window->WindowProc(WM_USER, 0, reinterpret_cast<LPARAM>(&record));
    EXPECT_EQ(LogLines(moves.log).back(), "swap inBank Swap 20:1 20:2");
}

// ---- Incoming data ---------------------------------------------------------------------------------------

struct Parts {
    // The alert hook is global and the last one set wins. In a test with two of these, the alerts
    // go to the one made second, which is the one that pastes.
    explicit Parts(std::initializer_list<setstest::Part> parts) : doc(new PcBasics), window(doc)
    {
        doc.Add(setstest::MakeChain(parts));
        HsSetAlertHook(
            [](const HsAlert& alert, void* context) {
                static_cast<Parts*>(context)->alerts.emplace_back(alert.text);
                return 0;
            },
            this);
    }
    // The hook holds a pointer to this object and has to go with it. The copied components are
    // kept outside any one set, so they are freed here, or the next test would start with a filled
    // clipboard.
    ~Parts()
    {
        HsSetAlertHook(nullptr, nullptr);
        TVTGrpParts::GrpFreeCutDataList();
    }
    VTGrpDoc doc;
    setstest::MinimalSetWindow window;
    std::vector<std::string> alerts;
};

TEST(SetClipboard, CopiedComponentsReplaceTheMatchingOnesInOrder)
{
    Parts from{{.id = 1, .fill = 1}, {.id = 2, .fill = 2}, {.id = 3, .fill = 3}, {.id = 4, .fill = 4}};
    // Component 2 is left out of the copy.
    from.window.list.selected = {true, false, true, true};
    from.window.OnEditCopy();
    Parts into{{.id = 3, .fill = 0}, {.id = 9, .fill = 0}, {.id = 1, .fill = 0}, {.id = 4, .fill = 0}};
    into.window.OnEditPaste();
    // The target order is 3, 9, 1, 4. Each copy finds its place by ID and not by position, and 9
    // has no counterpart, so its 0 stays.
    const int expected[] = {3, 0, 1, 4};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(into.doc.dataLists[static_cast<size_t>(i)]->m_pDataFile->m_pBody[0], expected[i]) << i;
    // A paste uses the copied list up, so a second one would find nothing.
    EXPECT_EQ(TVTGrpParts::CutDataList(), nullptr);
    EXPECT_TRUE(into.alerts.empty());
}

TEST(SetClipboard, DataWithoutAMatchIsRefusedWithTheWarning)
{
    Parts from{{.id = 5, .fill = 1}};
    from.window.list.selected = {true};
    from.window.OnEditCopy();
    // The first component has another ID, and the second has the right ID but two patches instead
    // of one. Both have to agree before data is replaced, so this paste changes nothing.
    Parts into{{.id = 6}, {.id = 5, .patches = 2}};
    into.window.OnEditPaste();
    ASSERT_EQ(into.alerts.size(), 1u);
    EXPECT_EQ(into.alerts[0], "Warning! Matching SysEx was not found in the Set!\nThe SysEx was not added to the Set.");
    EXPECT_EQ(into.doc.dataLists.size(), 2u);
}

TEST(SetClipboard, CopyAndPasteAreDisabledInTheSingleInstrumentProgram)
{
    // Records what the window asks for instead of changing a menu. It starts as disabled, so the
    // enabled state has to come from a call.
    struct QuietUI : CCmdUI {
        void Enable(BOOL on) override { enabled = on != 0; }
        bool enabled = false;
    };
    for (int type : {3, 5}) {
        Parts set{{.id = 1}};
        static_cast<PcBasics*>(set.doc.basics)->programType = type;
        // With a selected component and a copy made, both commands have what they need. Only the
        // program type can then disable them.
        set.window.list.Select(0);
        set.window.OnEditCopy();
        QuietUI copy;
        set.window.CutEnable(&copy);
        QuietUI paste;
        set.window.OnUpdateEditPaste(&paste);
        EXPECT_EQ(copy.enabled, type != 5) << type;
        EXPECT_EQ(paste.enabled, type != 5) << type;
    }
}

TEST(SetIncomingData, OnlyTheSameRawPatchSizeMovesBytesIntoASinglePatch)
{
    struct Case {
        DWORD incomingParams;
        DWORD incomingLength;
        bool taken;
    };
    // The decisive value is the size of one raw patch. Incoming data of 12 bytes is taken when its
    // patch size is 8, as in the target, and refused when it is 6.
    const Case cases[] = {{8, 8, true}, {8, 12, true}, {6, 12, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.incomingParams << " " << c.incomingLength);
        Parts set{{.id = 1, .paramBytes = 8, .stride = 8, .fill = 0}};
        DataFile* incoming = setstest::MakeComponent(
            {.id = 1, .paramBytes = c.incomingParams, .dataLength = c.incomingLength, .fill = 9});
        // Marked as undefined first, so the test sees that data taken over also clears the mark,
        // while refused data leaves it.
        GetXtra(set.doc.dataLists[0]->m_pDataFile)->m_notDefined = 1;
        set.window.GrpAddToListBoxPt2(set.doc.dataLists[0], incoming, -1, true);
        const DataFile* own = set.doc.dataLists[0]->m_pDataFile;
        EXPECT_EQ(own->m_pBody[0], c.taken ? 9 : 0);
        EXPECT_EQ(GetXtra(own)->m_notDefined, c.taken ? 0 : 1);
        const DWORD length = GetSynth(own)->m_dataLength;
        // The target keeps its own length even when 12 bytes come in. Its body has room for 8, so
        // the surplus must not be counted.
        EXPECT_EQ(length, 8u);
    }
}

// ---- Drops ------------------------------------------------------------------------------------------------

TEST(SetDrops, TheSingleInstrumentProgramTransmitsSysExFilesFromTheirFolder)
{
    PcSet set{{.id = kMultiBank}};
    set.basics->programType = 5;
    const fs::path root = tvtest::MakeTempDir("pcdrop");
    // The length is given explicitly, since the data is binary: the next file contains a zero
    // byte, where a plain string would end.
    tvtest::WriteFileBytes((root / "a.syx").string(), std::string("\xF0\x41\x10\xF7", 4));
    tvtest::WriteFileBytes((root / "b.SYX").string(), std::string("\xF0\x42\x00\x01\x02\xF7", 6));
    tvtest::WriteFileBytes((root / "c.mid").string(), "MThd");
    tvtest::WriteFileBytes((root / "outside.bin").string(), std::string("\xF0\x7E\xF7", 3));
    fs::create_directories(root / "in");
    // The link has the right extension, but its target lies outside the folder it was dropped
    // from.
    fs::create_symlink(root / "outside.bin", root / "in/link.syx");
    HsDropList list;
    for (const char* name : {"a.syx", "c.mid", "b.SYX", "in/link.syx"})
        list.paths.push_back((root / name).string());
    set.window->MessageMap(WM_DROPFILES, reinterpret_cast<WPARAM>(&list), 0);
    // Two of four are sent. The extension is compared without regard to case, so b.SYX counts, and
    // c.mid is passed over without a word. Only the link is reported to the monitor.
    EXPECT_EQ(set.basics->sent.size(), 2u);
    ASSERT_EQ(set.basics->monitor.size(), 1u);
    EXPECT_NE(set.basics->monitor[0].find("link.syx"), std::string::npos);
}

// ---- Drag cursors -------------------------------------------------------------------------------------------

TEST(SetDrags, TheCursorTellsWhetherTheWindowUnderItTakesTheDrop)
{
    PcSet set{{.id = 1}, {.id = 2}};
    struct Case {
        int header;
        LRESULT kind;
        bool refuses;
        bool oneSelected;
        int cursor;
    };
    // Cursor 2 means that the drop is taken and 1 that it is not. With kind 17000 the header
    // setting and the target's refusal each turn 2 into 1. Kind 17001 takes a single component
    // only, so the same target refuses when two are selected.
    const Case cases[] = {
        {1, 17000, false, true, 1}, {1, 17003, false, true, 2}, {0, 17000, false, true, 2}, {0, 17000, true, true, 1},
        {0, 17012, true, true, 1},  {0, 17003, false, true, 2}, {0, 19005, false, true, 2}, {0, 17001, false, true, 2},
        {0, 17001, false, false, 1}, {0, 4, false, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.header << " " << c.kind << " " << c.refuses << " " << c.oneSelected);
        BankWnd target;
        target.kind = c.kind;
        target.refuses = c.refuses;
        set.window->dragHeader = c.header;
        set.window->ownedCtl->SetSel(0, true);
        // The second component is selected when oneSelected is false. Both states are set in every
        // case, because the window is shared and would keep the last selection.
        set.window->ownedCtl->SetSel(1, !c.oneSelected);
        EXPECT_EQ(set.window->DragCursorFor(&target), c.cursor);
    }
    // The set does not take a drop from itself, and with no window under the cursor there is
    // nothing to take it.
    EXPECT_EQ(set.window->DragCursorFor(set.window.get()), 1);
    EXPECT_EQ(set.window->DragCursorFor(nullptr), 1);
}

}  // namespace
