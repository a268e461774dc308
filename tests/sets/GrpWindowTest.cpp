// The set window without a display: its default placement on made-up screens, its titles, and
// its message handler (selection by ID, the window kind, host parameters and automation, remote
// commands for the components, data files placed into the set, unknown private messages).
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/disk/VTDataList.h"
#include "hostshim/Arrays.h"
#include "hostshim/Messages.h"
#include "hostshim/Wnd.h"
#include "sets/GrpModule.h"
#include "sets/MoveInfo.h"
#include "sets/TVTGrpWindow.h"
#include "sets/VTGroupCustomCtl.h"
#include "sets/VTGrpDoc.h"
#include "tests/sets/helpers/SetComponents.h"

namespace {

// The client's list load (shell WM_SET_LOADLIST).
constexpr UINT WM_SET_LOADLIST_TEST = 33075;

using setstest::MakeChain;
using setstest::MakeComponent;
using setstest::Part;

// ---- Placement -----------------------------------------------------------------------------------

GrpPlacementInput Screen(int components, int frameWidth, int frameHeight)
{
    GrpPlacementInput in;
    in.components = components;
    in.charHeight = 13;
    in.charWidth = 8;
    in.frameWidth = frameWidth;
    in.frameHeight = frameHeight;
    in.parentWidth = 1000;
    in.parentHeight = 800;
    in.metric4 = 4;
    in.metric5 = 20;
    in.metric6 = 4;
    in.metric11 = 20;
    return in;
}

TEST(GrpWindow, DefaultPlacementOnMadeUpScreens)
{
    struct Case {
        const char* what;
        GrpPlacementInput in;
        GrpPlacement out;
    };
    GrpPlacementInput narrow = Screen(0, 400, 900);
    GrpPlacementInput many = Screen(100, 1200, 900);
    GrpPlacementInput stored = Screen(1, 1200, 900);
    stored.stored[0] = 50, stored.stored[1] = 60, stored.stored[2] = 700, stored.stored[3] = 500;
    GrpPlacementInput storedTooFar = Screen(1, 1200, 900);
    // x at the computed width, y and the size at the parent's: each kept from the rules.
    storedTooFar.stored[0] = 1100, storedTooFar.stored[1] = 800, storedTooFar.stored[2] = 1000,
    storedTooFar.stored[3] = 800;
    GrpPlacementInput storedNoComponents = stored;
    storedNoComponents.components = 0;
    const Case cases[] = {
        // Eleven twelfths of the frame at least, placed at the right edge, y 0.
        {"empty set", Screen(0, 1200, 900), {84, 0, 1100, 825}},
        // Too wide for the frame: cut to it, the height loses metric 11.
        {"narrow frame", narrow, {0, 0, 388, 805}},
        // Too tall: cut to the frame less the title bar and borders.
        {"many components", many, {84, 0, 1100, 868}},
        {"stored size", stored, {50, 60, 700, 500}},
        {"stored values out of reach", storedTooFar, {84, 0, 1100, 825}},
        {"stored size without components", storedNoComponents, {84, 0, 1100, 825}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const GrpPlacement out = GrpDefaultPlacement(c.in);
        EXPECT_EQ(out.x, c.out.x);
        EXPECT_EQ(out.y, c.out.y);
        EXPECT_EQ(out.width, c.out.width);
        EXPECT_EQ(out.height, c.out.height);
    }
}

// ---- Title -----------------------------------------------------------------------------------------

TEST(GrpWindow, Titles)
{
    struct Case {
        const char* file;
        int instruments;
        int current;
        bool showInstance;
        int instance;
        bool synchronized;
        const char* title;
    };
    const Case cases[] = {
        {"Live.kls", 0, -1, false, 0, false, "Live - Set"},
        {"Live.KLS", 1, 0, false, 0, false, "Live - Demo Synth Set"},
        {"Live.klg", 1, 0, true, 1, false, "Live - Demo Synth (2) Set"},
        {"Live.kls", 3, -1, false, 0, false, "Live - Set"},
        {"Live.kls", 3, 1, false, 0, false, "Live - Multi-Instrument Set (Demo Synth)"},
        {"Live.kls", 3, 1, true, 0, false, "Live - Multi-Instrument Set (Demo Synth (1))"},
        {"Live.kls", 1, 0, false, 0, true, "Live - Demo Synth Set [Synchronized]"},
        {"Live.txt", 0, -1, false, 0, false, "Live.txt - Set"},
        // Only a name longer than its extension loses it.
        {".kls", 0, -1, false, 0, false, ".kls - Set"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        GrpTitleInput in;
        in.fileName = c.file;
        in.instruments = c.instruments;
        in.current = c.current;
        in.instrumentName = "Demo Synth";
        in.showInstance = c.showInstance;
        in.instance = c.instance;
        in.synchronized = c.synchronized;
        EXPECT_STREQ(static_cast<const char*>(GrpTitle(in)), c.title);
    }
}

// ---- Messages ---------------------------------------------------------------------------------------

class QuietBasics : public VTBasics {
public:
    QuietBasics() : VTBasics(nullptr) {}
};

// A component window that records the record codes it is sent.
class ComponentWnd : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM, LPARAM lParam) override
    {
        if (message == WM_USER && lParam != 0)
            codes.push_back(reinterpret_cast<Message*>(lParam)->m_code);
        return 0;
    }
    std::vector<int> codes;
};

// The window as the document sees it once it is on screen.
class LiveSetWindow : public TVTGrp {
public:
    explicit LiveSetWindow(VTGrpDoc* doc)
        : TVTGrp(doc, "", "Live.kls", nullptr, nullptr, nullptr, nullptr, nullptr, 0, false, nullptr)
    {
    }
    bool IsLive() const override { return live; }
    // Editors are the document's business here: which it asked for is enough.
    CWnd* OpenEditWin(VTDataList* entry, int, int) override
    {
        opened.push_back(entry);
        return nullptr;
    }
    bool live = false;
    std::vector<VTDataList*> opened;
};

struct SetWithWindows {
    explicit SetWithWindows(std::initializer_list<Part> parts) : doc(new VTGrpDoc(new QuietBasics))
    {
        doc->Add(MakeChain(parts));
        window = std::make_unique<LiveSetWindow>(doc);
        window->AddAllDataFiles(doc->GrpBuildDataList());
        windows.resize(doc->dataLists.size());
        for (size_t i = 0; i < windows.size(); ++i)
            doc->dataLists[i]->m_pEditorWnd = &windows[i];
    }
    ~SetWithWindows()
    {
        for (VTDataList* entry : doc->dataLists)
            entry->m_pEditorWnd = nullptr;
    }
    VTGrpDoc* doc;  // the window's
    std::deque<ComponentWnd> windows;
    std::unique_ptr<LiveSetWindow> window;
};

LRESULT Record(TVTGrp& window, Message& record, WPARAM first = 0)
{
    return window.WindowProc(WM_USER, first, reinterpret_cast<LPARAM>(&record));
}

TEST(GrpWindowMessages, SelectByIdTakesTheFirstInDocumentOrder)
{
    SetWithWindows set{{.id = 1, .bank = true}, {.id = 2, .bank = true}, {.id = 2, .bank = true}};
    TVTGrp& window = *set.window;
    EXPECT_EQ(window.WindowProc(33768, 2, 0), 1);
    EXPECT_EQ(window.ownedCtl->GetCurSel(), 1);
    EXPECT_EQ(window.WindowProc(33768, 9, 0), 0);
    EXPECT_EQ(window.ownedCtl->GetCurSel(), 1);
    // Only the low 16 bits are the ID.
    EXPECT_EQ(window.WindowProc(33768, 0x10001, 0), 1);
    EXPECT_EQ(window.ownedCtl->GetCurSel(), 0);
}

TEST(GrpWindowMessages, TheSetWindowIsItsOwnKindOfDocument)
{
    SetWithWindows set{{.id = 1, .bank = true}};
    for (WPARAM first : {WPARAM{1}, WPARAM{0}}) {
        SCOPED_TRACE(first);
        Message record{};
        record.m_code = 34;
        EXPECT_EQ(Record(*set.window, record, first), 17012);
    }
}

TEST(GrpWindowMessages, HostParametersSelectAndAutomationStaysInRange)
{
    SetWithWindows set{{.id = 1, .bank = true}, {.id = 2, .bank = true}, {.id = 3, .bank = true}};
    TVTGrp& window = *set.window;
    set.doc->autoLayout = 1;
    window.VstSetParameter(1, 0.0025f);
    EXPECT_EQ(window.ownedCtl->GetCurSel(), 2);
    EXPECT_EQ(window.activeSubWindow, &set.windows[2]);
    EXPECT_EQ(window.fromHost, 0);

    static std::vector<int> reported;
    reported.clear();
    window.automationCallback = reinterpret_cast<void*>(+[](void*, int parameter, float) { reported.push_back(parameter); });
    window.automationUser = &set;
    for (int parameter : {65535, 0x10000, -1, 65534, 7})
        window.VstAutomation(parameter, 0.5f);
    EXPECT_EQ(reported, (std::vector<int>{65534, 7}));
    // A change the host made itself is not echoed back.
    window.fromHost = 1;
    window.VstAutomation(7, 0.5f);
    EXPECT_EQ(reported.size(), 2u);
}

TEST(GrpWindowMessages, RemoteCommandsReachTheComponentsUnlessForNone)
{
    struct Case {
        std::vector<const char*> strings;
        bool passed;
    };
    const Case cases[] = {
        {{"ID0", "SetVal"}, false},
        {{}, false},
        {{"ID3", "SetVal"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strings.empty() ? "(empty)" : c.strings.front());
        SetWithWindows set{{.id = 1, .bank = true}, {.id = 2, .bank = true}};
        CStringArray strings;
        for (const char* s : c.strings)
            strings.Add(s);
        Message record{};
        record.m_code = 149;
        record.m_args[0] = &strings;
        Record(*set.window, record);
        for (const ComponentWnd& component : set.windows)
            EXPECT_EQ(component.codes, c.passed ? std::vector<int>{149} : std::vector<int>{});
    }
}

TEST(GrpWindowMessages, APlacedDataFileReplacesATargetOfItsLengthElseItIsAdded)
{
    SetWithWindows set{{.id = 1, .bank = true, .patches = 2, .fill = 1}};
    TVTGrp& window = *set.window;
    VTDataList* target = set.doc->dataLists.front();

    Message same{};
    same.m_code = 35;
    same.m_args[0] = MakeComponent({.id = 1, .bank = true, .patches = 2, .fill = 9});
    same.m_args[1] = target;
    EXPECT_EQ(Record(window, same), 1);
    EXPECT_EQ(same.m_args[0], nullptr);
    EXPECT_EQ(set.doc->GetDataFileCount(), 1);
    EXPECT_EQ(target->m_pDataFile->m_pBody[0], 9);
    EXPECT_EQ(set.doc->fileInfo->modified, 1);

    Message longer{};
    longer.m_code = 35;
    longer.m_args[0] = MakeComponent({.id = 1, .bank = true, .patches = 4, .fill = 5});
    longer.m_args[1] = target;
    EXPECT_EQ(Record(window, longer), 1);
    EXPECT_EQ(longer.m_args[0], nullptr);
    EXPECT_EQ(set.doc->GetDataFileCount(), 2);
    EXPECT_EQ(target->m_pDataFile->m_pBody[0], 9);
}

TEST(GrpWindowMessages, AListLoadedThroughTheWindowBecomesTheSetsComponents)
{
    // The client loads a set file's components with 33075 to the window.
    SetWithWindows set{{.id = 1, .bank = true}};
    set.window->live = true;
    set.doc->userValues[3] = 77;
    VTDataList* chain = MakeChain({{.id = 2, .bank = true}, {.id = 3}});
    EXPECT_EQ(set.window->WindowProc(WM_SET_LOADLIST_TEST, 0, reinterpret_cast<LPARAM>(chain)), 0);
    EXPECT_EQ(set.doc->GetDataFileCount(), 3);
    EXPECT_EQ(set.window->ownedCtl->GetCount(), 3);
    EXPECT_EQ(set.doc->userValues[3], 0);
    // The banks without a window get one; the single patch is not the first component.
    EXPECT_EQ(set.window->opened, std::vector<VTDataList*>{chain});

    // The client's File > Open: the set is emptied first, then the file's components come.
    for (VTDataList* entry : set.doc->dataLists)
        entry->m_pEditorWnd = nullptr;
    set.window->WindowProc(33074, 0, 0);
    EXPECT_EQ(set.doc->GetDataFileCount(), 0);
    EXPECT_EQ(set.window->ownedCtl->GetCount(), 0);
    set.window->opened.clear();
    VTDataList* opened = MakeChain({{.id = 4}, {.id = 5, .bank = true}});
    EXPECT_EQ(set.window->WindowProc(WM_SET_LOADLIST_TEST, 0, reinterpret_cast<LPARAM>(opened)), 0);
    EXPECT_EQ(set.doc->GetDataFileCount(), 2);
    EXPECT_EQ(set.window->ownedCtl->GetCount(), 2);
    // The first component's editor opens, and every bank's.
    EXPECT_EQ(set.window->opened, (std::vector<VTDataList*>{opened, opened->m_pNext}));
}

TEST(GrpWindowMessages, MoveListsComeFromTheDocumentAndGoBackToTheWindow)
{
    SetWithWindows set{{.id = 1, .bank = true}};
    auto* moves = reinterpret_cast<MoveInfo*>(set.window->WindowProc(33135, 0, 0));
    ASSERT_NE(moves, nullptr);
    EXPECT_EQ(moves->GetCount(), 0);
    moves->Add("Piano", 1, 2, set.window.get(), 3, 4);
    // Deleted by the window (AddressSanitizer reports a leak otherwise); null is nothing.
    set.window->WindowProc(33136, 0, reinterpret_cast<LPARAM>(moves));
    set.window->WindowProc(33136, 0, 0);
    // A new set window needs the frame the services object keeps: without one, none.
    EXPECT_EQ(set.doc->SendMessage(33196, 0, 0), 0);
    GrpBitmapManager(false);  // the type icons the module loaded
}

TEST(GrpWindowMessages, AnUnknownPrivateMessageEndsWithTheDocument)
{
    SetWithWindows set{{.id = 1, .bank = true}};
    set.window->live = true;
    // The window hands it to the document, which hands it back once: then it is answered 0.
    EXPECT_EQ(set.window->WindowProc(0x9ABC, 1, 2), 0);
    Message record{};
    record.m_code = 250;
    EXPECT_EQ(Record(*set.window, record), 0);
}

}  // namespace
