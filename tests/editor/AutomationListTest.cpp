// The host-automation list in its file: the exact INI written for two controls, missing keys
// read as defaults, unsafe editor names mapped into one file of the folder, and lists of
// different lengths left unsaved.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "MessageFixture.h"
#include "TempHome.h"
#include "editor/VTAutomationManager.h"
#include "hostshim/Profile.h"

using tvtest::MessageBasics;

namespace {

std::string Read(const char* path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Points the data path at a temporary folder, so the list files land there and not among a user's
// real data.
struct ListFixture {
    ListFixture() { basics.dataPath = tvtest::MakeTempDir("automation"); }
    MessageBasics basics;
};

}  // namespace

TEST(AutomationList, TwoControlsWriteExactlyTheirKeysAndLoadBack)
{
    ListFixture f;
    VTAutomationData list;
    list.Set(&f.basics, "Demo Synth");
    EXPECT_EQ(std::string(list.FilePath()), f.basics.dataPath + "/Automation/Demo Synth.ini");
    list.m_names.Add("Cutoff");
    list.m_ids.Add(20);
    list.m_pluginIds.Add(5);
    list.m_names.Add("Resonance");
    list.m_ids.Add(21);
    list.m_pluginIds.Add(6);
    EXPECT_TRUE(list.isActive());
    list.SaveAutomation();
    // The whole text is compared, so the order of the keys counts too: the count first, then name,
    // ID and VST number of each entry under its zero-based index.
    EXPECT_EQ(Read(list.FilePath()), "[Automation]\nCount=2\nName0=Cutoff\nID0=20\nVST0=5\n"
                                     "Name1=Resonance\nID1=21\nVST1=6\n");

    CDWordArray ids, pluginIds;
    CStringArray names;
    VTAutomationManagerLoadAutomation(&f.basics, "Demo Synth", ids, names, pluginIds);
    ASSERT_EQ(names.GetSize(), 2);
    EXPECT_STREQ(names[1], "Resonance");
    EXPECT_EQ(ids[1], 21u);
    EXPECT_EQ(pluginIds[0], 5u);

    list.m_pluginIds.RemoveAt(1);  // lists of different lengths are not saved
    list.SaveAutomation();
    // Two names and two ids now face one plugin id, so the file must still hold the earlier,
    // complete list.
    EXPECT_NE(Read(list.FilePath()).find("Count=2"), std::string::npos);
}

TEST(AutomationList, MissingKeysReadAsDefaults)
{
    ListFixture f;
    VTAutomationData list;
    list.Set(&f.basics, "Keys");
    {
        // The inner block closes the stream before the flush and the load, so the whole text is on
        // disk when the list reads it.
        std::ofstream file(static_cast<const char*>(list.FilePath()));
        file << "[Automation]\nCount=3\nName0=A\nID0=1\nVST0=2\nName2=C\nVST2=4\n";
    }
    FlushProfile(list.FilePath());
    list.LoadAutomation();
    // Count alone sets the length: entry 1 has no keys at all and still takes its place, empty, so
    // that entry 2 keeps its index.
    ASSERT_EQ(list.m_names.GetSize(), 3);
    EXPECT_STREQ(list.m_names[1], "");
    EXPECT_EQ(list.m_ids[2], 0u);
    EXPECT_EQ(list.m_pluginIds[2], 4u);

    VTAutomationData none;
    none.Set(&f.basics, "No such editor");
    none.LoadAutomation();
    EXPECT_FALSE(none.isActive());
}

TEST(AutomationList, EditorNamesBecomeOneFileOfTheFolder)
{
    struct Case {
        const char* name;
        const char* file;
    };
    // Separators, colons and leading dots become underscores, while later dots stay: in "../../x"
    // the first two dots and both slashes are replaced, which gives "___.._x".
    for (const Case c : {Case{"A/B:C", "A_B_C.ini"}, Case{"../../x", "___.._x.ini"},
                         Case{".hidden", "_hidden.ini"}, Case{"a\\b", "a_b.ini"}}) {
        SCOPED_TRACE(c.name);
        ListFixture f;
        VTAutomationData list;
        list.Set(&f.basics, c.name);
        EXPECT_EQ(std::string(list.FilePath()), f.basics.dataPath + "/Automation/" + c.file);
    }
}
