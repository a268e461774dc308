// Bundles: the ID map, a saved bundle loaded back into the mapped component with and without
// its editor open, the names and folders the panels get, and the per-set profile's sections.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/disk/VTDataList.h"
#include "hostshim/FileDialog.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Profile.h"
#include "sets/SetExchange.h"
#include "sets/VTGrpDoc.h"
#include "tests/sets/helpers/FakeSetWindow.h"
#include "tests/sets/helpers/SetParts.h"

namespace {

namespace fs = std::filesystem;
using setstest::AddParts;
using setstest::FakeSetWindow;
using setstest::IdOf;
using setstest::Part;
using setstest::RecordingWindow;

// A data folder of the test's own, and the monitor's lines.
class MonitorBasics : public VTBasics {
public:
    // Uses TMPDIR when it is set and /tmp otherwise. The folder name is fixed, so every test that
    // builds this class works in the same data folder, and what one test leaves there is still
    // present for the next.
    MonitorBasics()
        : dataPath((fs::path(std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : "/tmp") / "bundle-data")
                       .string())
    {
        fs::create_directories(dataPath);
    }
    void MonitorMsg(const char* text) override { monitor.emplace_back(text); }
    // Answers what snprintf returns, the length of the full path. With a buffer that is too small
    // the text is cut but still terminated, and the answer is then not less than size.
    int MainGetDataPath(char* buffer, int size) override
    {
        return std::snprintf(buffer, static_cast<size_t>(size), "%s", dataPath.c_str());
    }
    std::string dataPath;
    std::vector<std::string> monitor;
};

// An empty body answers false, although the loop finds no wrong byte in it. A file that lost its
// data therefore cannot pass as filled.
bool AllBytes(const DataFile* file, BYTE value)
{
    for (DWORD i = 0; i < file->m_bodyLen; ++i)
        if (file->m_pBody[i] != value)
            return false;
    return file->m_bodyLen != 0;
}

class Bundles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tests compare panel folders with this copy of the data path, so it is read through
        // the same call that the document has available.
        basics->MainGetDataPath(data, sizeof data);
        // Named after the running test, so two tests never share saved bundles. Removing the
        // folder first keeps files of an earlier run from satisfying the exists checks.
        folder = fs::path(std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : "/tmp") /
                 ("bundle-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        // The hooks take plain functions, so the lambdas capture nothing and get the fixture back
        // through self. Each panel request leaves one entry in starts and one in extensions, with
        // an empty string standing for a null field.
        HsSetFilePanelHook(
            [](const HsFilePanel& panel, void* self) -> const char* {
                auto* test = static_cast<Bundles*>(self);
                test->starts.emplace_back(panel.initialFolder != nullptr ? panel.initialFolder : "");
                test->extensions.emplace_back(panel.defaultExtension != nullptr ? panel.defaultExtension : "");
                // An empty answer plays the user's cancel. Otherwise the pointer leads into the
                // fixture's own string, which outlives the call.
                return test->answer.empty() ? nullptr : test->answer.c_str();
            },
            this);
        HsSetAlertHook([](const HsAlert&, void* self) { return ++static_cast<Bundles*>(self)->alerts, 0; }, this);
    }
    void TearDown() override
    {
        // Both hooks hold a pointer to this fixture, so they must be gone before it is destroyed.
        HsSetFilePanelHook(nullptr, nullptr);
        HsSetAlertHook(nullptr, nullptr);
        // A test may have given the document a window that lived on its own stack. That window no
        // longer exists here, so the document must let go of it.
        doc.SetWnd(nullptr);
    }

    // Saves the components of `id` as folder/name; the save's answer.
    int SaveBundle(int id, const char* name, const char* type = "")
    {
        // BundleAdd collects the components first, and BundleFileSave then writes what was
        // collected to the path the panel hook returns. Hence answer must be set before the save.
        doc.BundleAdd(id);
        answer = (folder / name).string();
        // BundleFileSave wants writable text, so the literal is copied. The one-character array is
        // an empty subfolder.
        std::string typeText = type;
        char subfolder[1] = {};
        return doc.BundleFileSave(typeText.data(), subfolder);
    }

    // Declared before doc, because members are initialised in this order and the document's
    // constructor takes the pointer.
    MonitorBasics* basics = new MonitorBasics;
    VTGrpDoc doc{basics};
    char data[256] = {};
    fs::path folder;
    std::string answer;
    std::vector<std::string> starts;
    std::vector<std::string> extensions;
    int alerts = 0;
};

// The answers are 0 for a new or removed pair, 1 for a replaced value and -1 when there is nothing
// to remove. A value of 0 removes the pair, and an ID of 0 empties the whole map.
TEST_F(Bundles, IdMapKeepsOnePairPerId)
{
    struct Step {
        int id;
        int value;
        int answer;
    };
    // Traced: 5 is added, replaced, removed, and then not found. 6 and 8 are added and 8 is
    // replaced. {0, 9} clears everything, which is why removing 6 afterwards answers -1.
    const Step steps[] = {{5, 7, 0}, {5, 7, 1}, {5, 0, 0}, {5, 0, -1}, {6, 1, 0}, {8, 2, 0},
                          {8, 3, 1}, {0, 9, 0}, {6, 0, -1}};
    for (const Step& s : steps)
        EXPECT_EQ(doc.BundleIDMap(s.id, s.value), s.answer) << s.id << "," << s.value;
    EXPECT_TRUE(doc.bundleIdMap.empty());
    doc.BundleIDMap(5, 7);
    doc.BundleIDMap(6, 1);
    doc.BundleIDMap(5, 9);
    // The map is a flat list of ID and value in turn. Replacing 7 by 9 happens in place, so 5
    // stays in front of 6.
    EXPECT_EQ(doc.bundleIdMap, (std::vector<DWORD>{5, 9, 6, 1}));
}

TEST_F(Bundles, LoadFillsTheMappedComponentWithOrWithoutItsEditor)
{
    struct Case {
        const char* name;
        bool bank;
        bool editorOpen;
    };
    for (const Case& c : {Case{"patch", false, false}, Case{"bank with its document", true, false},
                          Case{"open editor", false, true}}) {
        SCOPED_TRACE(c.name);
        doc.ClearList();
        const auto entries = AddParts(doc, {{.id = 5, .bank = c.bank, .fill = 0x11},
                                            {.id = 7, .bank = c.bank, .fill = 0x22}});
        // Set by hand, so that the 0 expected after the load can only come from the load.
        entries[1]->m_synchronized = 1;
        RecordingWindow editor;
        DataFile* handed = nullptr;
        // Stands in for the component's editor window. It keeps the data file from the one message
        // it looks for, so the test can inspect what the editor was given.
        editor.answer = [&](UINT message, WPARAM, LPARAM l) -> LRESULT {
            const auto* record = reinterpret_cast<const Message*>(l);
            if (message == 0x8000 && record->m_code == 35)
                handed = static_cast<DataFile*>(record->m_args[0]);
            return 0;
        };
        if (c.editorOpen)
            entries[1]->m_pEditorWnd = &editor;
        ASSERT_EQ(SaveBundle(5, "b.KLB"), 0);
        EXPECT_TRUE(doc.bundleFiles.empty());
        // The bundle holds a file of ID 5 with bytes 0x11. This pair sends it to component 7,
        // which holds 0x22, so the fill byte shows whose data ended up where.
        ASSERT_EQ(doc.BundleIDMap(5, 7), 0);

        std::string where = folder.string();
        char name[] = "b.KLB";
        EXPECT_NE(doc.BundleLoad(where.data(), name), 0);
        EXPECT_EQ(entries[1]->m_synchronized, 0);
        EXPECT_TRUE(AllBytes(entries[0]->m_pDataFile, 0x11));
        if (c.editorOpen) {
            // The editor took the read file over; the component keeps its own until it loads.
            ASSERT_NE(handed, nullptr);
            // The file was saved under ID 5, so the load has to rewrite the ID to the mapped one
            // before handing the file on.
            EXPECT_EQ(IdOf(handed), 7);
            EXPECT_TRUE(AllBytes(handed, 0x11));
            EXPECT_TRUE(AllBytes(entries[1]->m_pDataFile, 0x22));
            // Nobody else owns the handed file, so the test frees it. The window pointer is
            // cleared because editor ends with this pass of the loop while the component lives on.
            FreeDataFile(handed);
            entries[1]->m_pEditorWnd = nullptr;
        } else {
            EXPECT_EQ(IdOf(entries[1]->m_pDataFile), 7);
            EXPECT_TRUE(AllBytes(entries[1]->m_pDataFile, 0x11));
            if (c.bank) {
                // A bank's child document points at the same data file as its component. After the
                // load both must point at the new file.
                EXPECT_EQ(entries[1]->m_pChildDoc->GetDataFile(), entries[1]->m_pDataFile);
            }
        }
        // Empties the map for the next case, where adding 5 and 7 must answer 0 again; a leftover
        // pair would make it 1.
        doc.BundleIDMap(0, 0);
    }
}

TEST_F(Bundles, TwoComponentsOfOneIdLoadIntoTheFirstLastWins)
{
    const auto entries = AddParts(doc, {{.id = 5, .fill = 1}, {.id = 5, .fill = 2}, {.id = 9, .fill = 3}});
    ASSERT_EQ(SaveBundle(5, "two.KLB"), 0);
    // Wiped after the save, so the bytes checked below must come from the bundle. The files with 1
    // and 2 both go to the first component of ID 5, leaving 2 there, while the second component
    // keeps its own 2.
    std::memset(entries[0]->m_pDataFile->m_pBody, 0, entries[0]->m_pDataFile->m_bodyLen);
    std::string where = folder.string();
    char name[] = "two.KLB";
    EXPECT_NE(doc.BundleLoad(where.data(), name), 0);
    EXPECT_TRUE(AllBytes(entries[0]->m_pDataFile, 2));
    EXPECT_TRUE(AllBytes(entries[1]->m_pDataFile, 2));
}

TEST_F(Bundles, ATypedNameKeepsOneExtension)
{
    AddParts(doc, {{.id = 5}});
    // Type Prog makes the extension Prog.KLB. The typed name already ends in it twice, and the
    // save reduces that to one instead of adding a third.
    EXPECT_EQ(SaveBundle(5, "a.Prog.KLB.Prog.KLB", "Prog"), 0);
    EXPECT_TRUE(fs::exists(folder / "a.Prog.KLB"));
    EXPECT_FALSE(fs::exists(folder / "a.Prog.KLB.Prog.KLB"));
    EXPECT_EQ(extensions.back(), "Prog.KLB");
}

TEST_F(Bundles, NothingToSaveACancelAndAMissingFileAnswerMinusOne)
{
    AddParts(doc, {{.id = 5, .fill = 4}});
    // No component has ID 6, so nothing is collected and the save answers before it opens a panel,
    // which the empty starts list proves.
    EXPECT_EQ(SaveBundle(6, "none.KLB"), -1);
    EXPECT_TRUE(starts.empty());
    doc.BundleAdd(5);
    // From here the panel hook answers null, as on a cancel. The cancelled save must also drop the
    // collected components, or they would join the next bundle.
    answer.clear();
    char empty[1] = {};
    EXPECT_EQ(doc.BundleFileSave(empty, empty), -1);
    EXPECT_TRUE(doc.bundleFiles.empty());
    EXPECT_EQ(doc.BundleFileOpen(empty, empty), -1);

    std::string where = folder.string();
    char name[] = "missing.KLB";
    EXPECT_EQ(doc.BundleLoad(where.data(), name), 0);
    EXPECT_EQ(alerts, 1);  // the reader reports the missing file
    EXPECT_TRUE(AllBytes(doc.GetDataFile(0), 4));
}

TEST_F(Bundles, TypesAndSubfoldersFromMacrosStayBelowTheDataFolder)
{
    AddParts(doc, {{.id = 5, .folder = "Demo/Programs"}});
    struct Case {
        const char* type;
        const char* subfolder;
        bool allowed;
    };
    const Case cases[] = {{"a/b", "", false},     {"..", "", false},         {"", "../up", false},
                          {"", "/abs", false},    {"", "A/../../x", false},  {"", "\\abs", false},
                          {"Prog", "", true},     {"Prog", "Sub/Deeper", true}};
    // With the panel cancelled, allowed and refused cases both answer -1. Only the number of
    // panels tells them apart: two for an allowed case, one each from save and open, and none for
    // a refused one.
    answer.clear();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " | " + c.subfolder);
        starts.clear();
        std::string type = c.type;
        std::string subfolder = c.subfolder;
        doc.BundleAdd(5);
        EXPECT_EQ(doc.BundleFileSave(type.data(), subfolder.data()), -1);
        EXPECT_EQ(doc.BundleFileOpen(type.data(), subfolder.data()), -1);
        EXPECT_TRUE(doc.bundleFiles.empty());
        ASSERT_EQ(starts.size(), c.allowed ? 2u : 0u);
        if (c.allowed) {
            // The component's folder is Demo/Programs, and the panel starts from its first part.
            // Subfolder Sub/Deeper thus gives Demo/Sub/Deeper below the data folder, and that
            // folder must exist afterwards.
            const fs::path expected = subfolder.empty() ? fs::path(data) / "Demo" : fs::path(data) / "Demo" / subfolder;
            std::string start = starts[0];
            // The panel may get backslashes as separators, so they are turned round before the
            // paths are compared.
            std::replace(start.begin(), start.end(), '\\', '/');
            EXPECT_EQ(fs::path(start).lexically_normal(), expected.lexically_normal()) << starts[0];
            EXPECT_TRUE(fs::is_directory(expected));
        }
    }
    EXPECT_FALSE(fs::exists(fs::path(data).parent_path() / "up"));
    EXPECT_FALSE(fs::exists("/abs"));
}

TEST_F(Bundles, ABusyComponentKeepsItsData)
{
    FakeSetWindow window;
    window.pendingReads = -1;  // parent/child requests never end
    doc.SetWnd(&window);
    const auto entries = AddParts(doc, {{.id = 5, .fill = 1}});
    ASSERT_EQ(SaveBundle(5, "busy.KLB"), 0);
    // The bundle on disk holds 1 and the component now holds 9. The load still answers non-zero,
    // but the 9 stays because the component is busy, and one monitor line reports it.
    std::memset(entries[0]->m_pDataFile->m_pBody, 9, entries[0]->m_pDataFile->m_bodyLen);
    std::string where = folder.string();
    char name[] = "busy.KLB";
    EXPECT_NE(doc.BundleLoad(where.data(), name), 0);
    EXPECT_TRUE(AllBytes(entries[0]->m_pDataFile, 9));
    EXPECT_EQ(basics->monitor.size(), 1u);
}

TEST(SetProfile, SectionsAreNamedOnlyByPlainInstrumentNames)
{
    MonitorBasics basics;
    char data[256] = {};
    basics.MainGetDataPath(data, sizeof data);
    const std::string ini = (fs::path(data) / "Plugins" / "Plugins.ini").string();
    struct Case {
        const char* name;
        bool written;
    };
    // The name becomes a section heading in the ini file, so an empty name, brackets and control
    // characters are refused. In the last entry z is no hex digit, so the escape ends after 01.
    const Case cases[] = {{"Lead Synth", true}, {"", false},       {"a[b", false},
                          {"a]b", false},       {"a\nb", false},   {"a\x01z", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed for each case, so its existence afterwards depends on this one call. A refused
        // name leaves no file and one monitor line.
        fs::remove(ini);
        basics.monitor.clear();
        EXPECT_EQ(WriteSetProfile(&basics, c.name, 1, 2, 3, 4), c.written);
        EXPECT_EQ(fs::exists(ini), c.written);
        EXPECT_EQ(basics.monitor.size(), c.written ? 0u : 1u);
    }
    // Written again because the last case in the loop was a refused one and left no file to read.
    WriteSetProfile(&basics, "Lead Synth", 1, 2, 3, 4);
    const struct {
        const char* key;
        int value;
    } keys[] = {{"PortIn", 1}, {"PortOut", 2}, {"CommCh", 3}, {"MidiCh", 4}};
    for (const auto& k : keys)
        EXPECT_EQ(GetPrivateProfileInt("Lead Synth", k.key, -1, ini.c_str()), k.value) << k.key;
    // Neither "unread" nor the default "missing" may come back, so the empty result proves that
    // the key was written with an empty value.
    char name[64] = "unread";
    GetPrivateProfileString("Lead Synth", "PortOutName", "missing", name, sizeof name, ini.c_str());
    EXPECT_STREQ(name, "");  // no such port
}

}  // namespace
