// The collection module's entry points: modes and bits of VTDBase, DBASEEDIT, OpenDBaseInMFX,
// the shared menu and keys, and where a frame goes.
#include <gtest/gtest.h>

#include "hostshim/Menu.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "collection/CutList.h"
#include "collection/DBaseModule.h"
#include "collection/VTDBaseDoc.h"
#include "core/DataFile.h"
#include "core/disk/CollectionFiles.h"
#include "core/disk/VTDataList.h"
#include "hostshim/App.h"
#include "hostshim/FileDialog.h"
#include "hostshim/Files.h"
#include "hostshim/Geometry.h"
#include "hostshim/Wnd.h"
#include "tests/collection/helpers/CollectionParts.h"
#include "tests/support/TempHome.h"

namespace {

using colltest::EntryOf;
using colltest::MakePatch;
using colltest::TestBasics;

// The window the maker constructs: it keeps what it was made from.
class MadeWindow;
// Windows that are alive, oldest first. Make appends to the list and the window's destructor takes
// itself out, so an empty list means that no made window is left.
std::vector<MadeWindow*> g_made;

class MadeWindow : public CWnd {
public:
    // The folder and the name are copied into strings of the window's own, so a test can still
    // compare them after the call that made the window has returned.
    explicit MadeWindow(const DBaseWindowArgs& a) : args(a), folder(a.folder), name(a.name) {}
    ~MadeWindow() override
    {
        // The document belongs to the window here: deleting the window frees it, so args.doc must
        // not be read afterwards.
        delete args.doc;
        // Leaving the list is what lets the loop in TearDown end, and lets the tests use the size
        // of g_made as the number of living windows.
        std::erase(g_made, this);
    }
    DBaseWindowArgs args;
    std::string folder, name;
    CWnd* createdIn = nullptr;
};

// A child frame the owner gives: it keeps the window handed to it and counts its deletion.
class ChildFrame : public CWnd {
public:
    ChildFrame() { live.push_back(this); }
    ~ChildFrame() override
    {
        ++deleted;
        // A frame the module deletes leaves the list at once, so the clean-up in Frames frees just
        // those that remain and none twice.
        std::erase(live, this);
    }
    // Message 32868 carries the window to hold in lParam. The answer is 0 for it as for any other
    // message.
    LRESULT WindowProc(UINT message, WPARAM, LPARAM l) override
    {
        if (message == 32868)
            child = reinterpret_cast<CWnd*>(l);
        return 0;
    }
    CWnd* child = nullptr;
    // Static, so the count runs on from test to test; a test that checks it sets it to 0 first.
    static inline int deleted = 0;
    static inline std::vector<ChildFrame*> live;
};

// Creation in the frame succeeds unless told otherwise; the window keeps a place of its own.
bool g_createFails = false;
// Notes the frame and fills the place before answering. On a simulated failure both are set all
// the same, so the false answer is what tells the caller that creation failed.
bool CreateInFrame(CWnd* window, CWnd* frame, DBasePlace* stored)
{
    static_cast<MadeWindow*>(window)->createdIn = frame;
    *stored = {10, 20, 300, 200};
    return !g_createFails;
}

// Registers the window before handing it out. From then on it is freed by the test, by the module
// when creation fails, or by TearDown.
CWnd* Make(const DBaseWindowArgs& args)
{
    g_made.push_back(new MadeWindow(args));
    return g_made.back();
}

// The owner: it counts the records it is sent, answers code 80 with a child frame when it gives
// frames and code 106 with a free rectangle.
class DBaseModuleOwner : public CWnd {
public:
    // Message 0x8000 carries a Message record in lParam, other messages are ignored. The code is
    // noted before any answer is chosen, so requests that get 0 are counted too.
    LRESULT WindowProc(UINT message, WPARAM, LPARAM l) override
    {
        if (message != 0x8000)
            return 0;
        auto* record = reinterpret_cast<Message*>(l);
        codes.push_back(record->m_code);
        // The path is copied as a string while the record is at hand; the tests compare it after
        // the call is over.
        if (record->m_code == 69)
            opened = static_cast<const char*>(record->m_args[0]);
        if (record->m_code == 80) {
            menuAsked = record->m_args[0];
            keysAsked = record->m_args[1];
            // The request is already counted and its menu and keys noted when the owner declines
            // with 0.
            if (!giveFrames)
                return 0;
            // The pointer stays in frames even when the module deletes the frame, so an entry may
            // be dereferenced only while its frame is known to live; the size is good at any time.
            frames.push_back(new ChildFrame);
            return reinterpret_cast<LRESULT>(frames.back());
        }
        // The rectangle is written through the third argument and 1 says that it was. Without
        // giveFree the caller's rectangle stays untouched and the answer is 0.
        if (record->m_code == 106 && giveFree) {
            *static_cast<RECT*>(record->m_args[2]) = RECT{100, 0, 300, 200};
            return 1;
        }
        return 0;
    }
    std::vector<int> codes;
    std::string opened;
    bool giveFree = false;
    bool giveFrames = true;
    std::vector<ChildFrame*> frames;  // every frame given, deleted or not
    void* menuAsked = nullptr;
    void* keysAsked = nullptr;
};

// A data folder with "Collections/Three.klc" of three patches, and the maker installed.
class Module : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestBasics basics;  // the first services object clears the paths: before setting one
        // DataPath is global to the process. It is kept here and put back in TearDown, so later
        // tests do not work in this test's folder.
        std::snprintf(m_savedData, sizeof m_savedData, "%s", VTBasics::DataPath);
        data = tvtest::MakeTempDir("dbase-module");
        std::snprintf(VTBasics::DataPath, sizeof VTBasics::DataPath, "%s", data.c_str());
        collections = data + "/Collections";
        CreateDirectory(collections.c_str(), nullptr);
        // The entries are linked by hand in the order One, Two, Three; the last one's m_pNext is
        // left as EntryOf made it and ends the chain.
        VTDataList* chain = EntryOf(MakePatch({.name = "One"}));
        chain->m_pNext = EntryOf(MakePatch({.name = "Two"}));
        chain->m_pNext->m_pNext = EntryOf(MakePatch({.name = "Three"}));
        // The tests that load need this file. A failed ASSERT in SetUp keeps the test body from
        // running, so a write error shows up here and not as a puzzling load.
        ASSERT_TRUE(DiskDataBaseWrite(&basics, 1, collections.c_str(), "Three.klc", chain, false));
        // Writing leaves the chain with the test, which frees it; what the tests load is read back
        // from the disk.
        DBaseFreeData(chain);
        SetDBaseWindowMaker(Make, CreateInFrame);
    }
    void TearDown() override
    {
        // Each deletion shrinks g_made through the window's destructor, so the loop must not erase
        // anything itself. Doing this first means that the windows go while the owner and the
        // frames still exist.
        while (!g_made.empty())
            delete g_made.back();
        g_createFails = false;
        // The maker, the panel hook and the failure flag are global as well, and a leftover one
        // would change what the next test sees.
        SetDBaseWindowMaker(nullptr);
        HsSetFilePanelHook(nullptr, nullptr);
        std::snprintf(VTBasics::DataPath, sizeof VTBasics::DataPath, "%s", m_savedData);
    }

    std::string data, collections;
    DBaseModuleOwner owner;  // outlives the windows made

private:
    // The frames the collection kept are the test's to free.
    struct Frames {
        // Runs when the fixture is destroyed, after TearDown has deleted the windows. Members are
        // destroyed in reverse order, so m_frames, declared after owner, goes before it. The loop
        // ends because each frame removes itself from live.
        ~Frames()
        {
            while (!ChildFrame::live.empty())
                delete ChildFrame::live.back();
        }
    } m_frames;

    char m_savedData[256] = {};
};

// Runs VTDBase over a table of modes, with and without an owner. Without an owner mode 1 makes
// nothing, while mode 3 or bit 0x8000 still gives a window. A missing file gives none unless bit
// 0x4000 is set too, as in 0xC000, which answers an empty collection under the name asked for.
TEST_F(Module, ModesAndBits)
{
    colltest::SilentBoxes boxes;  // the reader reports a missing file itself
    int hostData = 0;
    struct Case {
        const char* what;
        int mode;
        bool owned;
        const char* name;  // null: no name given
        void* host;
        bool window;       // a window is made
        const char* folder;  // "" the Collections folder
        const char* docName;
        int entries;
    };
    const Case cases[] = {
        {"new", 0, true, nullptr, nullptr, true, "", "New", 0},
        {"new, a file named", 0, true, "Three.klc", nullptr, true, "", "New", 0},
        {"load", 1, true, "Three.klc", nullptr, true, "", "Three.klc", 3},
        {"load without owner", 1, false, "Three.klc", nullptr, false, "", "", 0},
        {"uncreated without owner", 3, false, "Three.klc", nullptr, true, "", "Three.klc", 3},
        {"unframed without owner", 0x8000, false, "Three.klc", nullptr, true, "", "Three.klc", 3},
        {"missing file", 1, true, "Gone.klc", nullptr, false, "", "", 0},
        {"missing, unframed only", 0x8000, true, "Gone.klc", nullptr, false, "", "", 0},
        {"missing, new when missing", 0xC000, false, "Default.klc", nullptr, true, "", "Default.klc", 0},
        {"host data: new", 1, false, "Three.klc", &hostData, true, "", "New", 0},
    };
    for (const Case& c : cases) {
        // The folder is passed only together with a name. The "new" row passes neither and still
        // expects the Collections folder below, so the module derives that one from DataPath.
        void* answer = VTDBase(c.mode, nullptr, c.owned ? &owner : nullptr,
                               c.name != nullptr ? collections.c_str() : nullptr, c.name, c.host);
        // Has to be an ASSERT: the lines below dereference the window, and going on without it
        // would crash the test.
        ASSERT_EQ(answer != nullptr, c.window) << c.what;
        if (!c.window) {
            EXPECT_TRUE(g_made.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(g_made.size(), 1u) << c.what;
        MadeWindow* made = g_made.front();
        // The answer is an untyped pointer to the CWnd, so the comparison converts the made window
        // to CWnd first.
        EXPECT_EQ(answer, static_cast<CWnd*>(made)) << c.what;
        EXPECT_EQ(made->folder, collections) << c.what;
        EXPECT_EQ(made->name, c.docName) << c.what;
        EXPECT_STREQ(made->args.doc->m_fileName, c.docName) << c.what;
        EXPECT_EQ(made->args.doc->GetDataFileCount(), c.entries) << c.what;
        // Host data wins over a name: the last row names Three.klc but gets an empty "New"
        // document, with the host pointer passed through unchanged.
        EXPECT_EQ(made->args.hostData, c.host) << c.what;
        EXPECT_FALSE(made->args.ownedElsewhere) << c.what;
        // A framed window was created in the frame the owner gave; the others were not created.
        const bool framed = c.owned && c.mode < 2 && c.host == nullptr;
        EXPECT_EQ(made->createdIn != nullptr, framed) << c.what;
        // Empties g_made again, which the size check of the next row relies on.
        delete made;
    }
}

TEST_F(Module, AFramedWindowGoesIntoTheOwnersChildFrame)
{
    ChildFrame::deleted = 0;
    // Puts the module's key table in place first, so that the comparison with VTDBaseAccel below
    // has a stored table to match.
    CreateBitmaps(nullptr);
    auto* window = static_cast<CWnd*>(VTDBase(1, nullptr, &owner, collections.c_str(), "Three.klc"));
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(owner.frames.size(), 1u);
    EXPECT_EQ(static_cast<MadeWindow*>(window)->createdIn, owner.frames[0]);
    EXPECT_EQ(owner.frames[0]->child, window) << "the frame is handed its window (32868)";
    EXPECT_EQ(owner.keysAsked, VTDBaseAccel(nullptr)) << "the frame gets the module's keys";

    // A window that is not created takes its frame with it.
    g_createFails = true;
    // The second request for a frame: the owner gives one and the window is made, but
    // CreateInFrame answers false. Both are deleted again, which leaves two frames given, one
    // deleted, and the first window alone in g_made.
    EXPECT_EQ(VTDBase(0, nullptr, &owner, nullptr, nullptr), nullptr);
    EXPECT_EQ(owner.frames.size(), 2u);
    EXPECT_EQ(ChildFrame::deleted, 1);
    EXPECT_EQ(g_made.size(), 1u) << "the window not created is deleted";

    // An owner that gives no frame (the single-instrument main frame): no window.
    g_createFails = false;
    owner.giveFrames = false;
    EXPECT_EQ(VTDBase(1, nullptr, &owner, collections.c_str(), "Three.klc"), nullptr);
    EXPECT_EQ(g_made.size(), 1u);
    // Three requests so far: the window that worked, the one whose creation failed and the one
    // refused a frame. The count must stay at 3 after NewCollectionWindow.
    EXPECT_EQ(std::count(owner.codes.begin(), owner.codes.end(), 80), 3);
    // The callers that place the window themselves never ask for a frame.
    CWnd* placed = NewCollectionWindow(&owner);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(static_cast<MadeWindow*>(placed)->createdIn, nullptr);
    EXPECT_STREQ(static_cast<MadeWindow*>(placed)->args.doc->m_fileName, "");
    EXPECT_EQ(std::count(owner.codes.begin(), owner.codes.end(), 80), 3);
}

// In mode 2 the pointer answered is the head of an entry chain and not a window, so a caller must
// cast it by the mode it passed. No owner is needed, and the caller frees the chain.
TEST_F(Module, Mode2AnswersTheEntriesReadAndMakesNoWindow)
{
    auto* chain = static_cast<VTDataList*>(VTDBase(2, nullptr, nullptr, collections.c_str(), "Three.klc"));
    ASSERT_NE(chain, nullptr);
    int count = 0;
    for (VTDataList* e = chain; e != nullptr; e = e->m_pNext)
        ++count;
    EXPECT_EQ(count, 3);
    EXPECT_TRUE(g_made.empty());
    DBaseFreeData(chain);
}

TEST_F(Module, WithoutNamesTheUserChoosesAndTheOwnerLearnsThePath)
{
    std::string chosen = collections + "/Three.klc";
    // The hook gets the address of chosen as its context and answers the characters inside that
    // string, so chosen has to live for as long as the hook is installed.
    HsSetFilePanelHook([](const HsFilePanel&, void* context) { return static_cast<std::string*>(context)->c_str(); },
                       &chosen);
    ASSERT_NE(VTDBase(1, nullptr, &owner, nullptr, nullptr), nullptr);
    ASSERT_EQ(g_made.size(), 1u);
    EXPECT_EQ(g_made.front()->args.doc->GetDataFileCount(), 3);
    // The owner hears of the opened path once, in a record with code 69.
    EXPECT_EQ(std::count(owner.codes.begin(), owner.codes.end(), 69), 1);
    EXPECT_EQ(owner.opened, chosen);

    // Cancelled: nothing.
    HsSetFilePanelHook([](const HsFilePanel&, void*) -> const char* { return nullptr; }, nullptr);
    EXPECT_EQ(VTDBase(1, nullptr, &owner, nullptr, nullptr), nullptr);
    EXPECT_EQ(g_made.size(), 1u);
}

TEST_F(Module, NoWindowSideNoWindowAndTheResourceHandleComesBack)
{
    SetDBaseWindowMaker(nullptr);
    int marker = 0;
    // The address of a local serves as a recognisable handle. The call must leave it in force
    // although it ends early for want of a maker.
    AfxSetResourceHandle(&marker);
    EXPECT_EQ(VTDBase(1, nullptr, &owner, collections.c_str(), "Three.klc"), nullptr);
    EXPECT_EQ(AfxGetResourceHandle(), static_cast<HMODULE>(&marker));
    AfxSetResourceHandle(nullptr);
}

TEST_F(Module, DBaseEditAndOpenInMfx)
{
    CWnd* out = nullptr;
    // The window comes back through the last argument and the answer is 1. With no names given the
    // folder and the name are empty, not "Collections" and "New" as with VTDBase in mode 0.
    EXPECT_EQ(DBASEEDIT(nullptr, &owner, nullptr, nullptr, &out), 1);
    ASSERT_EQ(g_made.size(), 1u);
    EXPECT_EQ(out, static_cast<CWnd*>(g_made[0]));
    EXPECT_EQ(g_made[0]->folder, "");
    EXPECT_EQ(g_made[0]->name, "");
    EXPECT_EQ(g_made[0]->args.doc->GetDataFileCount(), 0);

    VTDataList* entries = EntryOf(MakePatch({.name = "A"}));
    entries->m_pNext = EntryOf(MakePatch({.name = "B"}));
    // The path is split at its last slash into "/some/folder" and "Hosted.klc". It serves as a
    // label: no such file exists, and the two entries come from the chain.
    CWnd* window = OpenDBaseInMFX(&owner, nullptr, &entries, "/some/folder/Hosted.klc");
    ASSERT_EQ(g_made.size(), 2u);
    EXPECT_EQ(window, static_cast<CWnd*>(g_made[1]));
    const DBaseWindowArgs& a = g_made[1]->args;
    EXPECT_EQ(a.doc->GetDataFileCount(), 2);
    EXPECT_EQ(g_made[1]->folder, "/some/folder");
    EXPECT_EQ(g_made[1]->name, "Hosted.klc");
    EXPECT_TRUE(a.ownedElsewhere);
    EXPECT_EQ(a.doc->m_ownedElsewhere, 1);
    // The window receives the address of the caller's own list pointer, so the variable has to
    // outlive the window's use of it.
    EXPECT_EQ(a.chainOut, &entries);

    // No entries: an empty collection.
    VTDataList* none = nullptr;
    ASSERT_NE(OpenDBaseInMFX(&owner, nullptr, &none, nullptr), nullptr);
    EXPECT_EQ(g_made[2]->args.doc->GetDataFileCount(), 0);
    // Neither entry point reports an opened path to the owner.
    EXPECT_EQ(std::count(owner.codes.begin(), owner.codes.end(), 69), 0);
}

TEST(DBaseModuleResources, MenuAndKeysByProgramType)
{
    TestBasics basics;
    struct Case {
        int type;
        UINT menu, accel;
    };
    // Types 3 and 4 share one number and type 5 has its own. Type 0 has menu 53; the others, even
    // the unknown 99, have no menu (0) but still get the keys 53.
    for (const Case& c : {Case{0, 53, 53}, Case{1, 0, 53}, Case{2, 0, 53}, Case{3, 14005, 14005},
                          Case{4, 14005, 14005}, Case{5, 14004, 14004}, Case{6, 0, 53}, Case{99, 0, 53}}) {
        // The same services object changes its type between calls, so the numbers must be worked
        // out afresh on each call and not remembered.
        basics.programType = c.type;
        EXPECT_EQ(VTDBaseGetMenuID(&basics), c.menu) << c.type;
        EXPECT_EQ(VTDBaseGetAccelID(&basics), c.accel) << c.type;
    }
    EXPECT_EQ(VTDBaseArialFont(), nullptr);
    EXPECT_EQ(VTDBaseInstance(), AfxGetInstanceHandle());
}

TEST(DBaseModuleResources, MenuAndTableAreStoredOnceAndShared)
{
    TestBasics basics;
    // The module's keys are built once and stored; Ctrl+G receives.
    const auto* built = static_cast<const tagACCEL*>(CreateBitmaps(&basics));
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(VTDBaseAccel(nullptr), built);
    EXPECT_EQ(CreateBitmaps(&basics), built);
    bool ctrlG = false;
    // The table has no length: an entry with command -1 ends it, and the loop depends on that. The
    // key sought holds 0x05 in its high byte and the letter in the low one, 0x0547 for 'G'.
    for (const tagACCEL* key = built; key->command != -1; ++key)
        ctrlG = ctrlG || (key->command == 35782 && key->key == (0x05 << 8 | 'G') && key->commandKey == 1);
    EXPECT_TRUE(ctrlG);
    int menu = 0, table = 0;
    // A pointer given is stored and answered; null just asks for the stored one. VTDBaseAccel
    // works the same way below.
    EXPECT_EQ(VTDBaseMenu(&menu), &menu);
    EXPECT_EQ(VTDBaseMenu(nullptr), &menu);
    // Removing the items leaves the stored menu in place.
    VTDBaseRemoveMenuItems(&basics, &menu);
    EXPECT_EQ(VTDBaseMenu(nullptr), &menu);
    EXPECT_EQ(VTDBaseAccel(&table), &table);
    // Once a table is stored, CreateBitmaps answers it and builds nothing, even when the table
    // came from VTDBaseAccel.
    EXPECT_EQ(CreateBitmaps(&basics), &table);
}

TEST(DBasePlacement, OnlyBesideANormalChildFrame)
{
    // The client area is 640 × 600. A left edge of 632 (640 - 8) or more goes to 608 (640 - 32), a
    // top of 592 or more to 568. So 700, 595 becomes 608, 568. A new window first takes left edge
    // 100 and at most width 200 (300 - 100) from the free place; the top still comes from the
    // stored place.
    const DBasePlace stored{700, 595, 400, 300};
    const RECT free{100, 0, 300, 200};
    struct Case {
        const char* what;
        bool isNew, normal;
        const RECT* free;
        DBasePlace place;
    };
    const Case cases[] = {
        {"maximised child: stored", true, false, &free, stored},
        {"new: left edge and width of the free place, pulled in", true, true, &free, {100, 568, 200, 300}},
        {"loaded: the free place is not used", false, true, &free, {608, 568, 400, 300}},
        {"new, no free place", true, true, nullptr, {608, 568, 400, 300}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DBasePlacement(stored, c.isNew, c.normal, c.free, 640, 600), c.place) << c.what;
    // Inside the client area by more than 8 pixels: where it was; 8 pixels short: pulled in.
    EXPECT_EQ(DBasePlacement({631, 591, 50, 50}, false, true, nullptr, 640, 600), (DBasePlace{631, 591, 50, 50}));
    EXPECT_EQ(DBasePlacement({632, 592, 50, 50}, false, true, nullptr, 640, 600), (DBasePlace{608, 568, 50, 50}));
    // A narrower stored width stays.
    EXPECT_EQ(DBasePlacement({0, 0, 150, 90}, true, true, &free, 640, 600), (DBasePlace{100, 0, 150, 90}));
}

TEST(DBasePlacement, TheOwnerIsAskedForAFreePlace)
{
    DBaseModuleOwner owner;
    RECT free{};
    // The owner is asked but gives nothing, so the answer is false. The request is still counted,
    // hence two codes 106 below.
    EXPECT_FALSE(DBaseAskFreePlace(&owner, &free));
    owner.giveFree = true;
    EXPECT_TRUE(DBaseAskFreePlace(&owner, &free));
    EXPECT_EQ(free.left, 100);
    EXPECT_EQ(free.right, 300);
    EXPECT_EQ(owner.codes, (std::vector<int>{106, 106}));
    // A null owner is allowed and answers false.
    EXPECT_FALSE(DBaseAskFreePlace(nullptr, &free));
}

}  // namespace
