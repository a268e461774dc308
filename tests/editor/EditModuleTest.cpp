// Opening a patch in an editor: the document, and who holds the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <tuple>

#include "DemoBasics.h"
#include "EditorHarness.h"
#include "TempHome.h"
#include "controls/VTControl.h"
#include "core/DataFile.h"
#include "core/VTDoc.h"
#include "core/KLFileBitmap.h"
#include "core/Settings.h"
#include "core/VTBasics.h"
#include "editor/TVTEdit.h"
#include "editor/VTCallback.h"
#include "editor/VTEditDoc.h"
#include "editor/VTEditModule.h"
#include "hostshim/Menu.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Profile.h"
#include "templates/KltBuilder.h"
#include "templates/VTSkin.h"
#include "templates/VTTemplate.h"

using tvtest::TestWnd;

namespace {

// The demo program's panel: 48 Numeric controls and one control of each other type.
constexpr int kDemoControls = 74;

// A patch file the open takes over, with a definition name unless told otherwise.
DataFile* NewPatch(const char* definition = "Demo/Patch.klt")
{
    // The holder builds a complete record, then gives up its file so that the caller, or the open
    // it is passed to, becomes the owner.
    tvtest::PatchFile made;
    DataFile* file = made.file;
    made.file = AllocDataFile();  // the holder frees a blank one instead
    SetDefn(GetSynth(file), definition);
    return file;
}

// Keeps the record codes a frame gets (the records live only while they are sent); answers 0.
struct Frame : TestWnd {
    Frame()
    {
        // A Message record travels as the LPARAM of 0x8000. Only its code byte is copied, and
        // other messages are answered but not kept.
        onMessage = [this](TestWnd&, UINT message, WPARAM, LPARAM lParam) {
            if (message == 0x8000)
                codes.push_back(reinterpret_cast<Message*>(lParam)->m_code);
            return 0;
        };
    }
    int Codes(BYTE code) const { return static_cast<int>(std::count(codes.begin(), codes.end(), code)); }
    std::vector<BYTE> codes;
};

}  // namespace

TEST(EditModule, CreatesAWindowlessDocumentWithItsOwnServices)
{
    tvtest::PatchFile data;
    // These services are a local of the test, so the document has to hold an object of its own
    // rather than this pointer.
    tvtest::EditorBasics basics;
    std::unique_ptr<VTEditDoc> doc(CreateVTEditDoc(nullptr, data.file, &basics, nullptr, nullptr));
    ASSERT_NE(doc, nullptr);
    EXPECT_NE(doc->GetBasics(), nullptr);
    EXPECT_NE(doc->GetBasics(), &basics);  // a duplicate or a new one: the document's own
    EXPECT_EQ(doc->GetDataFile(), data.file);
    EXPECT_EQ(doc->GetDocWnd(), nullptr);
}

TEST(EditModule, WithoutAChildFrameNothingIsShownAndTheFileIsFreed)
{
    Frame frame;  // answers 0: no child frame
    // Each call gets a new patch, because a failed open has already freed the one it was given.
    EXPECT_EQ(VTPatchEdit(NewPatch(), nullptr, nullptr, &frame), nullptr);
    EXPECT_EQ(frame.Codes(kMsgNewChildFrame), 1);
    EXPECT_EQ(VTPatchEdit(NewPatch(), nullptr, nullptr, nullptr), nullptr);  // no frame at all
    // Without a definition name no frame is asked for.
    EXPECT_EQ(VTPatchEdit(NewPatch(""), nullptr, nullptr, &frame), nullptr);
    // Still the 1 from the first call: a missing definition name ends the open before the frame is
    // involved.
    EXPECT_EQ(frame.Codes(kMsgNewChildFrame), 1);
}

TEST(EditModule, AHostWindowGetsTheEditorWithoutAFrame)
{
    Frame frame, host;
    // With a host window as the last argument the open returns the editor itself, and the frame
    // passed beside it receives no request for a child frame.
    CWnd* window = VTPatchEdit(NewPatch(), nullptr, nullptr, &frame, nullptr, nullptr, nullptr, 0,
                               nullptr, &host);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(frame.Codes(kMsgNewChildFrame), 0);
    auto* edit = static_cast<TVTEdit*>(window);
    ASSERT_NE(edit->m_pDoc, nullptr);
    EXPECT_EQ(edit->m_pDoc->GetDocWnd(), window);
    VTEditDoc* doc = edit->m_pDoc;  // the host's: it owns the file handed over
    // The window goes first, while the document its m_pDoc points to is still alive. The document
    // pointer was taken out beforehand because the window cannot be asked for it afterwards.
    delete edit;
    delete doc;
}

// ---- Pictures, keys and the demo template ---------------------------------------------------

namespace {

const std::string kResources = TV_RESOURCE_BUILD_DIR;

using ResourceBasics = tvtest::ResourceFolderBasics;

// Pictures released when the last reference goes, for the length of a test.
struct StoreBitmapsOff {
    // The -1 call fetches the current setting for the destructor to put back. The setting is
    // global, so leaving it changed would alter how later tests see pictures being freed.
    StoreBitmapsOff() : saved(MainStoreBitmaps(-1)) { MainStoreBitmaps(0); }
    ~StoreBitmapsOff() { MainStoreBitmaps(saved); }
    int saved;
};

}  // namespace

TEST(EditModule, OnePictureServesAPathInAnyLetterCase)
{
    StoreBitmapsOff off;
    const std::string path = kResources + "/VTBmp/Knob16.png";
    std::string upper = path;
    // The last ten characters are the file name Knob16.png, so the folder part keeps its case.
    upper.replace(upper.size() - 10, 10, "KNOB16.PNG");
    // The store is shared by the whole test program and may already hold pictures, so growth is
    // measured against this count.
    const int entries = KLFileBitmaps.GetSize();
    KLFileBitmap* first = KLFileBitmaps.LoadKLFileBitmap(path.c_str());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(KLFileBitmaps.LoadKLFileBitmap(upper.c_str()), first);
    EXPECT_EQ(KLFileBitmaps.RefCount(path.c_str()), 2);
    // Two loads make one entry with a count of 2, and each load needs its own free.
    EXPECT_EQ(KLFileBitmaps.GetSize(), entries + 1);
    KLFileBitmaps.FreeKLFileBitmap(first);
    EXPECT_EQ(KLFileBitmaps.RefCount(path.c_str()), 1);
    KLFileBitmaps.FreeKLFileBitmap(first);
    // -1 means the path has no entry at all. That differs from 0, which stands for a picture that
    // is kept though nobody uses it.
    EXPECT_EQ(KLFileBitmaps.RefCount(path.c_str()), -1);

    // Kept at count 0 while pictures are stored, and handed out again.
    MainStoreBitmaps(1);
    KLFileBitmap* kept = KLFileBitmaps.LoadKLFileBitmap(path.c_str());
    KLFileBitmaps.FreeKLFileBitmap(kept);
    EXPECT_EQ(KLFileBitmaps.RefCount(path.c_str()), 0);
    EXPECT_EQ(KLFileBitmaps.LoadKLFileBitmap(path.c_str()), kept);
    EXPECT_EQ(KLFileBitmaps.RefCount(path.c_str()), 1);
    MainStoreBitmaps(0);
    // Storing was switched off just before this, so dropping the last reference releases the
    // picture instead of keeping it at 0.
    KLFileBitmaps.FreeKLFileBitmap(kept);
}

TEST(EditModule, MissingPicturesOfTheProgramPassSilentlyOthersAreReported)
{
    std::vector<std::string> alerts;
    // The hook is a plain function pointer and cannot capture, so the list of captions is handed
    // to it as the context.
    HsSetAlertHook(
        [](const HsAlert& alert, void* context) {
            static_cast<std::vector<std::string>*>(context)->push_back(alert.caption);
            return 0;
        },
        &alerts);
    EXPECT_EQ(KLFileBitmaps.LoadKLFileBitmap(""), nullptr);
    // A missing file below the program's resource folder gives null without an alert, while the
    // one outside that folder, further down, must give exactly one.
    EXPECT_EQ(KLFileBitmaps.LoadKLFileBitmap((kResources + "/VTBmp/None.png").c_str()), nullptr);
    EXPECT_TRUE(alerts.empty());
    EXPECT_EQ(KLFileBitmaps.LoadKLFileBitmap("/nowhere/None.png"), nullptr);
    // The hook still points to the local alerts, so it is removed before the vector goes out of
    // scope.
    HsSetAlertHook(nullptr, nullptr);
    ASSERT_EQ(alerts.size(), 1u);
}

TEST(EditModule, TheLoaderListStopsAtItsFirstMissingKey)
{
    StoreBitmapsOff off;
    const std::string ini = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                            "/VTBitmapLoader-test.ini";
    const std::string instruments = kResources + "/Instruments";
    struct Case {
        const char* text;
        int loaded;
    };
    // Keys are read from 0 upward until one is missing or empty. In the first two cases key 1
    // names a real picture but is not reached, so the count stays 0.
    const Case cases[] = {
        {"[Bitmaps]\n1=Demo Synth/Demo Synth.png\n", 0},  // no key 0
        {"[Bitmaps]\n0=\n1=Demo Synth/Demo Synth.png\n", 0},
        {"[Bitmaps]\n0=Demo Synth/Demo Synth.png\n", 1},
    };
    for (const Case& c : cases) {
        {
            // The inner scope closes the stream, so the text is on disk before the loader reads
            // it.
            std::ofstream out(ini, std::ios::trunc);
            out << c.text;
        }
        // Each case rewrites the same path. Without the flush, the profile manager could answer
        // from the text of the case before.
        GetProfileManager()->FlushProfile(ini.c_str());
        EXPECT_EQ(LoadBitmapLoaderList(ini.c_str(), instruments.c_str()), c.loaded) << c.text;
    }
    std::remove(ini.c_str());
}

TEST(EditModule, AfterTheBitmapManagerFreesThemTheNextOpenReloadsTheSharedPictures)
{
    ResourceBasics basics;
    VTEditOnFirstOpen(&basics);
    // Freeing must also set the shared pointers to null. The next open would otherwise find
    // pointers to pictures that are gone instead of loading new ones.
    VTEditBitmapManager(0);
    for (KLFileBitmap* shared : {Knob16Bitmap, Knob8Bitmap, EgBitmap, AreaBitmap, EnvGridBitmap,
                                 EmbedGraphicSliderKnobBitmap})
        EXPECT_EQ(shared, nullptr);
    EXPECT_FALSE(KnobBitmap);
    VTEditBitmapManager(1);  // does nothing
    // This second call has to load again although a first open already took place.
    VTEditOnFirstOpen(&basics);
    for (KLFileBitmap* shared : {Knob16Bitmap, Knob8Bitmap, EgBitmap, AreaBitmap, EnvGridBitmap,
                                 EmbedGraphicSliderKnobBitmap}) {
        ASSERT_NE(shared, nullptr);
        EXPECT_GT(shared->GetWidth(), 0);
    }
    EXPECT_TRUE(KnobBitmap);
}

TEST(EditModule, EveryKeyOfATableMeansOneCommand)
{
    struct Table {
        const char* name;
        const tagACCEL* entries;
        int count;
    };
    for (const Table& table : {Table{"editor", VTEditAccelerators, 22},
                               Table{"designer", WJAccelerators, 21}}) {
        std::set<std::tuple<int, int, int, int>> keys;
        int n = 0;
        // A table has no stored length and ends at the entry with command -1. The count n includes
        // the places without a key, so it is checked against the full table size.
        for (; table.entries[n].command != -1; ++n) {
            const tagACCEL& e = table.entries[n];
            // Several entries may share this placeholder, which would count as a duplicate key if
            // it reached the set.
            if (e.key == (255 << 8 | 255))
                continue;  // held places without a key
            // Two commands clash only if the key and all three modifiers agree. emplace reports
            // false for a combination already in the set, so the failing command is named.
            EXPECT_TRUE(keys.emplace(e.key, e.commandKey, e.optionKey, e.shiftKey).second)
                << table.name << " command " << e.command;
            // A key packs the character in its low byte and the key code in its high byte. Down,
            // with code 125 and character 31, is 125 * 256 + 31 = 32031.
            const int character = e.key & 0xFF, code = e.key >> 8;
            // Arrows: codes 123 to 126 with the characters 28 to 31 of the same arrow.
            static const int kArrowCharacters[] = {28, 29, 31, 30};
            if (code >= 123 && code <= 126) {
                EXPECT_EQ(character, kArrowCharacters[code - 123]) << e.command;
            }
        }
        EXPECT_EQ(n, table.count) << table.name;
    }
    EXPECT_EQ(VTEditAccelerators[0].command, 33503);  // Down first, in the table's order
}

TEST(EditModule, AnInstrumentEditedOnlyInSetsOpensOnlyFromASet)
{
    Frame host;
    struct SetQuery : TestWnd {
        LRESULT answer = 0;
        SetQuery()
        {
            // The answer is read when the message arrives, not when the lambda is made, so setting
            // it after construction takes effect.
            onMessage = [this](TestWnd&, UINT message, WPARAM, LPARAM) {
                return message == 0x8000 ? answer : 0;
            };
        }
    };
    // The same file setup is opened twice, and only the answer of the query window differs. With 0
    // the open is refused, with 17012 it goes through.
    for (LRESULT answer : {LRESULT{0}, LRESULT{17012}}) {
        SetQuery query;
        query.answer = answer;
        DataFile* file = NewPatch();
        // This byte of the synth record is what limits the instrument to being opened from a set.
        reinterpret_cast<BYTE*>(GetSynth(file))[350] = 1;
        TVTEdit* window = nullptr;
        const int opened = DoPatchEdit(file, "", nullptr, nullptr, nullptr, nullptr, nullptr,
                                       nullptr, 0, &window, nullptr, nullptr, nullptr, 0, &query,
                                       &host, nullptr);
        EXPECT_EQ(opened, answer == 17012 ? 1 : 0);
        // The window pointer starts as null and must stay so on refusal, since the cleanup below
        // relies on it to tell who has to free the file.
        EXPECT_EQ(window != nullptr, opened == 1);
        if (window) {
            VTEditDoc* doc = window->m_pDoc;
            delete window;
            delete doc;
        } else {
            FreeDataFile(file);  // kept: a host window was given
        }
    }
    // Both tables are available without a window, so a null argument still yields a result.
    EXPECT_NE(VTEditAccel(nullptr), nullptr);
    EXPECT_NE(WJEditAccel(nullptr), nullptr);
}

TEST(EditModule, TheDemoProgramLoadsItsTemplateOnce)
{
    auto* basics = new ResourceBasics;
    DataFile* file = tvtest::DemoProgramFile(*basics);
    ASSERT_NE(file, nullptr);
    VTEditDoc doc(basics, file);
    // From here on the document frees the file, so the test must not.
    doc.m_ownsDataFile = 1;
    EXPECT_FALSE(doc.TemplateLoaded());
    ASSERT_TRUE(doc.LoadTemplate(nullptr));
    EXPECT_TRUE(doc.TemplateLoaded());
    EXPECT_EQ(doc.m_controls.GetSize(), kDemoControls);
    // The count is raised during a load and has to be back at 0, whether the load came from a
    // call, a message or the constructor.
    EXPECT_EQ(doc.m_loadingCount, 0);
    // A second load is refused rather than repeated, which would double the controls.
    EXPECT_FALSE(doc.LoadTemplate(nullptr));  // loaded already
    EXPECT_EQ(doc.m_controls.GetSize(), kDemoControls);
    doc.LayerShowHide(0, 5);
    doc.ReleaseTemplate();
    EXPECT_EQ(doc.m_controls.GetSize(), 0);
    // Layer 5 was hidden just before the release. Its state is back to shown, so the next template
    // does not inherit hidden layers.
    EXPECT_EQ(doc.GetLayerState(5), 1);
    ASSERT_TRUE(doc.LoadTemplate(nullptr));  // a released template loads again
    EXPECT_EQ(doc.m_controls.GetSize(), kDemoControls);
}

TEST(EditModule, WithoutADefinitionNameNoTemplateLoads)
{
    auto* basics = new ResourceBasics;
    DataFile* file = NewPatch("");
    VTEditDoc doc(basics, file);
    doc.m_ownsDataFile = 1;
    // The services do have an instrument folder, so it is the empty name alone that makes the load
    // fail.
    EXPECT_FALSE(doc.LoadTemplate(nullptr));
    EXPECT_FALSE(doc.TemplateLoaded());
}

TEST(EditModule, InAPlugInTheDocumentLoadsItsTemplateWhenMade)
{
    for (int environment : {0, 2}) {
        auto* basics = new ResourceBasics;
        // The environment has to be set before the document is built, because the constructor
        // decides by it whether to load at once.
        basics->environment = environment;
        DataFile* file = tvtest::DemoProgramFile(*basics);
        ASSERT_NE(file, nullptr);
        VTEditDoc doc(basics, file);
        doc.m_ownsDataFile = 1;
        // With 0 the document waits for a load to be requested, with 2 the template and its
        // controls are there as soon as it exists.
        EXPECT_EQ(doc.TemplateLoaded(), environment != 0);
        EXPECT_EQ(doc.m_controls.GetSize(), environment != 0 ? kDemoControls : 0);
        EXPECT_EQ(doc.m_loadingCount, 0);
    }
}

// ---- Template messages ----------------------------------------------------------------------

namespace {

// An instrument folder holding the demo template and two small ones beside it whose two
// controls lie on layer 3.
class TemplateFolderBasics : public tvtest::EditorBasics {
public:
    // Each instance gets its own folder with a copy of the demo template, so tests can write INI
    // files and further templates beside it without touching the built resources.
    TemplateFolderBasics() : root(tvtest::MakeTempDir("templates"))
    {
        const std::string module = root + "/Demo Synth";
        std::filesystem::create_directories(module);
        std::filesystem::copy_file(kResources + "/Instruments/Demo Synth/Demo Program.klt",
                                   module + "/Demo Program.klt");
    }
    int MainGetInstrPath(char* buffer, int size) override
    {
        return std::snprintf(buffer, static_cast<size_t>(size), "%s", root.c_str()) > 0;
    }
    // The collected lines let a test see that a refused import was reported.
    void MonitorMsg(const char* text) override { lines.push_back(text); }
    std::string root;
    std::vector<std::string> lines;
};

// Writes the template as readable source text, parses it through the document's callback and
// stores the result in the binary form the document loads. The text file stays beside it with an
// added .src.
void WritePart(VTCallback& callback, const std::string& path)
{
    const std::string source = path + ".src";
    tvtest::WriteFileBytes(source,
                           "[Control 1]\nType=Numeric\nId=101\nLeft Edge=10\nTop Edge=20\n"
                           "Width=60\nHeight=18\nLayer=3\n"
                           "[Control 2]\nType=Numeric\nId=102\nLeft Edge=80\nTop Edge=20\n"
                           "Width=60\nHeight=18\nLayer=3\n");
    KltSource parsed;
    std::vector<std::unique_ptr<VTControl>> owned;
    std::string error;
    // A failed ASSERT in a helper returns from the helper only, so the calling test goes on and
    // fails later for lack of the file.
    ASSERT_TRUE(ReadKltSource(source.c_str(), callback, parsed, owned, error)) << error;
    ASSERT_TRUE(WriteKlt(path.c_str(), parsed));
}

}  // namespace

TEST(EditModule, TemplateMessagesLoadImportAndChangeTheTemplate)
{
    auto* basics = new TemplateFolderBasics;
    DataFile* file = tvtest::DemoProgramFile(*basics);
    ASSERT_NE(file, nullptr);
    VTEditDoc doc(basics, file);
    doc.m_ownsDataFile = 1;
    const std::string module = basics->root + "/Demo Synth/";
    WritePart(*doc.Callback(), module + "Part.klt");
    WritePart(*doc.Callback(), module + "Other.klt");

    // A control's value first loads the template.
    ASSERT_FALSE(doc.TemplateLoaded());
    // The first argument is the control's id and the second selects the value: 2 asks for its
    // maximum, 0 for its current data.
    const LRESULT high = doc.SendMessage(33195, 2, 2);
    ASSERT_TRUE(doc.TemplateLoaded());
    int low = 0, top = 0;
    doc.GetControlByID(2)->GetMinMax(low, top);
    EXPECT_EQ(high, top);
    EXPECT_EQ(doc.m_controls.GetSize(), kDemoControls);
    EXPECT_EQ(doc.m_loadingCount, 0);
    EXPECT_EQ(doc.SendMessage(33195, 2, 0), doc.GetControlByID(2)->GetData());
    // A load request for a loaded template must leave the controls as they are.
    doc.SendMessage(33223, 0, 0);  // loaded already
    EXPECT_EQ(doc.m_controls.GetSize(), kDemoControls);

    // Imports by string-list entry, placed, once per name in any letter case.
    *doc.m_multiStringList.GetStringList(9) = {"Part.klt", "../Part.klt", "PART.KLT", "Other.klt"};
    // The four slots are the string list, the entry within it, and the distances by which the
    // imported controls are moved right and down.
    int where[4] = {9, 0, 100, 200};
    const auto import = [&](int entry) {
        where[1] = entry;
        doc.SendMessage(33107, 0, reinterpret_cast<LPARAM>(where));
    };
    import(0);
    ASSERT_EQ(doc.m_controls.GetSize(), kDemoControls + 2);
    VTControl* placed = doc.GetControlByID(101);
    ASSERT_NE(placed, nullptr);
    // The part puts this control at 10, 20, and the import adds 100 and 200, which gives 110 and
    // 220. The layer stays the part's own 3 as long as no override is set.
    EXPECT_EQ(placed->m_left, 110);
    EXPECT_EQ(placed->m_top, 220);
    EXPECT_EQ(placed->m_layer, 3);
    EXPECT_EQ(doc.m_loadingCount, 0);
    import(1);
    // Entry 1 points out of the module folder, so it is refused with one line to the monitor and
    // adds no control.
    EXPECT_EQ(basics->lines.size(), 1u);
    import(2);
    // Entry 2 is the first name in capitals. It counts as imported already, so neither the
    // controls nor the list of imported names grow.
    EXPECT_EQ(doc.m_controls.GetSize(), kDemoControls + 2);
    ASSERT_EQ(doc.m_importedTemplates.GetSize(), 1);

    // The layer override puts the next import's controls on its layer.
    doc.SendMessage(33110, 7, 0);
    import(3);
    // The override is a global that outlives this document, so it is cleared before it can move
    // the controls of other templates.
    OverrideLayer = 0;
    ASSERT_EQ(doc.m_controls.GetSize(), kDemoControls + 4);
    int onSeven = 0;
    for (int i = 0; i < doc.m_controls.GetSize(); ++i)
        onSeven += doc.m_controls.GetAt(i) && doc.m_controls.GetAt(i)->m_layer == 7;
    // The two controls of Other.klt were written for layer 3, so finding them on 7 is the work of
    // the override.
    EXPECT_EQ(onSeven, 2);

    // A new template name loads once the asking message has returned; others are refused.
    doc.SendMessage(33228, 0, 0);  // no sub-template listed
    EXPECT_EQ(doc.m_controls.GetSize(), kDemoControls + 4);
    doc.SendMessage(33173, 0, reinterpret_cast<LPARAM>("..\\Part.klt"));
    EXPECT_EQ(doc.m_controls.GetSize(), kDemoControls + 4);
    doc.SendMessage(33173, 0, reinterpret_cast<LPARAM>("Demo Synth\\Part.klt"));
    // The asker (a panel library of the old template, say) returns before the template goes:
    // without a window, the document's next message loads it.
    EXPECT_EQ(doc.m_controls.GetSize(), kDemoControls + 4);
    // The message has nothing of its own to do here. It serves as the next message, on whose
    // arrival the template that was asked for gets loaded.
    doc.SendMessage(33228, 0, 0);
    // The new template replaces everything, the 74 controls of the demo and the 4 imported ones,
    // and leaves its own two.
    ASSERT_EQ(doc.m_controls.GetSize(), 2);
    // Loaded as the template and not as an import, the part keeps its own position of 10 without
    // the offset of 100.
    EXPECT_EQ(doc.GetControlByID(101)->m_left, 10);
    char definition[256];
    // The change is written into the synth record, so the definition name now leads to the new
    // template.
    EXPECT_STREQ(GetDefn(doc.Info(), definition, sizeof definition), "Demo Synth\\Part.klt");
    EXPECT_EQ(doc.m_loadingCount, 0);
}

// ---- Patch generators for the bank editor -----------------------------------------------------

namespace {

// A bank document stand-in keeping, for each delivered patch, its number and the byte at `at`.
// A document reads its instrument INI's string lists and tables at first use: none is read, and
// no path is built, while it is only held (a collection holds one per entry).
TEST(EditModule, StringListsAndTablesReadTheInstrumentIniAtFirstUse)
{
    auto* basics = new TemplateFolderBasics;
    DataFile* file = tvtest::DemoProgramFile(*basics);
    ASSERT_NE(file, nullptr);
    VTEditDoc doc(basics, file);
    doc.m_ownsDataFile = 1;
    // Construction alone must not build the INI path, which keeps a held document cheap.
    EXPECT_FALSE(doc.m_instrIniPath.Made());
    char ini[256];
    ASSERT_TRUE(doc.BuildIniFile(ini, true));
    // The INI appears only after the document was made. Finding its entries below proves that they
    // were not read at construction.
    tvtest::WriteFileBytes(ini, "[StringList 4]\nsize=2\n0=Soft\n1=Hard\n[Table 6]\nsize=3\n0=10\n1=20\n2=30\n");
    GetProfileManager()->FlushProfile(ini);
    char entry[256];
    doc.m_multiStringList.GetEntry(4, 1, entry, "");
    EXPECT_STREQ(entry, "Hard");
    // The last argument is the value for a missing entry, so getting 30 instead of -1 shows that
    // the table was read.
    EXPECT_EQ(doc.m_multiTable.GetEntry(6, 2, -1), 30);
    EXPECT_EQ(doc.m_multiTable.GetTableSize(6), 3);
}

// Accepts just the delivery record, code 35 inside message 0x8000, and answers 0 to the rest. The
// file in the first argument becomes the receiver's to free, and the third argument is the patch
// number carried in a pointer.
class ModuleRecordingBank : public VTDoc {
public:
    ModuleRecordingBank() : VTDoc(new VTBasics, nullptr, nullptr) {}
    LRESULT SendMessage(int message, WPARAM, LPARAM lParam) override
    {
        auto* record = reinterpret_cast<Message*>(lParam);
        if (message != 0x8000 || !record || record->m_code != 35)
            return 0;
        auto* file = static_cast<DataFile*>(record->m_args[0]);
        // The byte has to be taken before the file is freed below. The index counts from the start
        // of the body, header included.
        delivered.push_back({static_cast<int>(reinterpret_cast<intptr_t>(record->m_args[2])),
                             file->m_pBody[at]});
        FreeDataFile(file);
        return 0;
    }
    size_t at = 0;
    std::vector<std::pair<int, int>> delivered;
};

}  // namespace

TEST(EditModule, GeneratorsBuildEachPatchFromTheSourcesControls)
{
    std::vector<std::unique_ptr<VTEditDoc>> docs;
    // The first document runs the generators, the other two serve as sources. All three start from
    // the same demo program, so they differ only in what the test changes.
    for (int i = 0; i < 3; ++i) {
        auto* basics = new ResourceBasics;
        DataFile* file = tvtest::DemoProgramFile(*basics);
        ASSERT_NE(file, nullptr);
        docs.push_back(std::make_unique<VTEditDoc>(basics, file));
        docs.back()->m_ownsDataFile = 1;
        docs.back()->SendMessage(33223, 0, 0);
        ASSERT_EQ(docs.back()->m_controls.GetSize(), kDemoControls);
    }
    VTEditDoc& a = *docs[1];
    VTEditDoc& b = *docs[2];
    // Writes control 2's value into the document's own patch, so the two sources come to differ at
    // the byte this control stores.
    const auto set = [](VTEditDoc& doc, int value) {
        doc.Callback()->SetDataOnly(doc.GetControlByID(2)->GetCommon(0), value, false);
    };
    set(a, 10);
    set(b, 50);
    ModuleRecordingBank bank;
    const DataFile* fileA = a.GetDataFile();
    const DataFile* fileB = b.GetDataFile();
    // Finds the first byte where the sources differ, which the bank then records from each
    // delivered patch. If they were equal the search would end at the body length, and the
    // assertion after it would stop the test.
    while (bank.at < fileA->m_bodyLen && fileA->m_pBody[bank.at] == fileB->m_pBody[bank.at])
        ++bank.at;
    ASSERT_LT(bank.at, fileA->m_bodyLen);
    const int byteA = fileA->m_pBody[bank.at];
    const int byteB = fileB->m_pBody[bank.at];

    const auto run = [&](int message, intptr_t share, intptr_t kind) {
        bank.delivered.clear();
        // The slots are the receiving bank, source A, source B, A's share, the number of patches
        // and the kind of generator.
        void* list[] = {&bank, &a, &b, reinterpret_cast<void*>(share), reinterpret_cast<void*>(4),
                        reinterpret_cast<void*>(kind)};
        EXPECT_EQ(docs[0]->SendMessage(message, 0, reinterpret_cast<LPARAM>(list)), 0);
        // The mixing flag must be down again after the run, or the document would stay in that
        // state for later messages.
        EXPECT_FALSE(docs[0]->m_mixing);
        std::vector<int> bytes;
        for (size_t i = 0; i < bank.delivered.size(); ++i) {
            // Patches are numbered from 1 and have to arrive in order.
            EXPECT_EQ(bank.delivered[i].first, static_cast<int>(i) + 1);
            bytes.push_back(bank.delivered[i].second);
        }
        return bytes;
    };
    // A's whole share takes every value from A, none from B.
    EXPECT_EQ(run(33224, 10000, 0), std::vector<int>(4, byteA));
    // With a share of 0 every patch takes B's byte, and 10000 stands for the whole, so the two
    // calls test both ends of the range.
    EXPECT_EQ(run(33224, 0, 0), std::vector<int>(4, byteB));
    // Morph starts at A and stops a step short of B.
    const std::vector<int> morph = run(33227, 0, 2);
    ASSERT_EQ(morph.size(), 4u);
    // Only the start is fixed exactly. The later patches must rise strictly and stay below B, so
    // 10, 20, 30, 40 would do for a morph from 10 to 50.
    EXPECT_EQ(morph[0], byteA);
    for (size_t i = 1; i < morph.size(); ++i) {
        EXPECT_GT(morph[i], morph[i - 1]);
        EXPECT_LT(morph[i], byteB);
    }
    // Mix all over two sources, each all of one value: every patch takes one of them.
    void* all[] = {reinterpret_cast<void*>(3), &bank, docs[0].get(), &a, &a};
    bank.delivered.clear();
    // The 5 matches the number of slots in the list, whose first slot asks for three patches. The
    // same source stands in it twice, so whichever one is picked, the result is known.
    EXPECT_EQ(docs[0]->SendMessage(33225, 5, reinterpret_cast<LPARAM>(all)), 0);
    ASSERT_EQ(bank.delivered.size(), 3u);
    for (const auto& patch : bank.delivered)
        EXPECT_EQ(patch.second, byteA);
}

TEST(EditModule, ARandomMacroBuildsEachPatchInsteadOfTheRule)
{
    // Declared before the documents, so it is destroyed after them. The macro hook keeps a
    // reference to it for as long as its document lives.
    std::vector<int> macros;
    std::vector<std::unique_ptr<VTEditDoc>> docs;
    for (int i = 0; i < 3; ++i) {
        auto* basics = new TemplateFolderBasics;
        if (i == 0) {
            // The stream is a temporary that closes at the end of this statement, so the settings
            // are on disk before the document is built. Only the first document, which runs the
            // generators, gets them.
            std::ofstream(basics->root + "/Demo Synth/Demo Program.ini")
                << "[Random]\nMix=7\nBlend=300\n";
            // Template macros only: the panel's own bindings run theirs too.
            basics->macro = [&macros](const tvtest::MacroRun& run) {
                // Runs started from a panel control carry an edit and are left out. For the others
                // the macro number is taken from code[4].
                if (!run.edit)
                    macros.push_back(run.code[4]);
                return 0;
            };
        }
        DataFile* file = tvtest::DemoProgramFile(*basics);
        ASSERT_NE(file, nullptr);
        docs.push_back(std::make_unique<VTEditDoc>(basics, file));
        docs.back()->m_ownsDataFile = 1;
        docs.back()->SendMessage(33223, 0, 0);
    }
    ModuleRecordingBank bank;
    const auto run = [&](int message, intptr_t kind) {
        // Both lists are emptied first, so the checks after a run see that run alone.
        bank.delivered.clear();
        macros.clear();
        void* list[] = {&bank, docs[1].get(), docs[2].get(), nullptr, reinterpret_cast<void*>(3),
                        reinterpret_cast<void*>(kind)};
        EXPECT_EQ(docs[0]->SendMessage(message, 0, reinterpret_cast<LPARAM>(list)), 0);
        // Whether a macro or the built-in rule fills the patches, the full number must still reach
        // the bank.
        EXPECT_EQ(bank.delivered.size(), 3u);
    };
    run(33224, 0);  // Mix: macro 7 per patch
    // The macro runs once for each of the three patches, not once for the whole request.
    EXPECT_EQ(macros, std::vector<int>(3, 7));
    run(33224, 1);  // Blend 300 is no macro number: the built-in rule
    EXPECT_TRUE(macros.empty());
    // The macro setting is looked up per generator, so Mix=7 must not affect a morph.
    run(33227, 2);  // Morph has none
    EXPECT_TRUE(macros.empty());
}
