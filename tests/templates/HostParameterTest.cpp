// Bindings by VST id, the host's questions, host parameter records and sub-template names.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "hostshim/Profile.h"
#include "templates/VTAutomationData.h"
#include "tests/templates/helpers/TemplateFiles.h"

namespace {

using namespace tvtest;

// A one-binding control of a type, with texts of its own for its values.
class Texted : public TestControl {
public:
    // The id is stored in 16 bits, so -1 would become 0xFFFF. A name longer than m_name is cut.
    Texted(VTCallback& cb, int type, const char* name, int vstId,
           std::vector<std::string> texts = {})
        : TestControl(cb, 1), m_texts(std::move(texts))
    {
        m_type = static_cast<WORD>(type);
        std::snprintf(m_name, sizeof m_name, "%s", name);
        Block().m_vstId = static_cast<WORD>(vstId);
    }
    // The value is used as an index into the texts; one outside them gives its decimal number.
    // With {"Off", "Half", "On"}, 1 gives "Half" and 3 gives "3".
    void GetStringForValue(char* out, int size, int value) override
    {
        const std::string text = value >= 0 && value < static_cast<int>(m_texts.size())
                                     ? m_texts[static_cast<size_t>(value)]
                                     : std::to_string(value);
        std::snprintf(out, static_cast<size_t>(size), "%s", text.c_str());
    }
    std::vector<std::string> m_texts;
};

class HostParameterTest : public TemplateLoaderTest {
protected:
    // The returned pointer lets a test change the binding after the control has joined the
    // template; it is good only while the template holds the control.
    Texted* Add(VTTemplate& t, int type, const char* name, int vstId,
                std::vector<std::string> texts = {})
    {
        auto* control = new Texted(*callback, type, name, vstId, std::move(texts));
        t.m_controls.Add(control);
        return control;
    }
};

TEST_F(HostParameterTest, TwoBindingsOfOneVstId)
{
    struct Case {
        const char* name;
        int firstType;
        const char* firstName;
        int secondType;
        const char* secondName;
        // In these cases the second binding replaces the first only when its control is both named
        // and a Numeric (type 0). A named Toggle or an unnamed Numeric leaves the first in place.
        bool secondWins;
    };
    const Case cases[] = {
        {"unnamed, then a named Numeric", 0, "", 0, "Cutoff", true},
        {"named, then a named Toggle", 0, "Cutoff", 1, "On", false},
        {"named, then a named Numeric", 0, "Cutoff", 0, "Res", true},
        {"named, then an unnamed Numeric", 0, "Cutoff", 0, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VTTemplate t;
        Texted* first = Add(t, c.firstType, c.firstName, 7);
        Texted* second = Add(t, c.secondType, c.secondName, 7);
        t.BuildCommonsByVstID(false);
        EXPECT_EQ(t.GetCommonByVstID(7), c.secondWins ? &second->Block() : &first->Block());
        // An id that no binding uses and a negative id both give null.
        EXPECT_EQ(t.GetCommonByVstID(8), nullptr);
        EXPECT_EQ(t.GetCommonByVstID(-1), nullptr);
    }
}

TEST_F(HostParameterTest, ValueTextsBothWays)
{
    VTTemplate t;
    Texted* control = Add(t, 4, "Mode", 3, {"Off", "Half", "On"});
    control->Block().m_min = 2;  // reversed limits read as 0 to 2
    control->Block().m_max = 0;
    t.BuildCommonsByVstID(false);
    // Starts at a number no parameter position can have, so a call that fails to write it is
    // noticed.
    double value = -1;
    char half[] = "half";
    // The search ignores case: "half" finds "Half", the text of value 1. In the range 0 to 2 that
    // is the position 1 / 2 = 0.5.
    EXPECT_EQ(t.GetParameterStringValue(3, half, value), 1);
    EXPECT_DOUBLE_EQ(value, 0.5);
    char other[] = "Full";
    EXPECT_EQ(t.GetParameterStringValue(3, other, value), 0);
    CStringArray texts;
    EXPECT_EQ(t.GetParameterValueStrings(3, texts), 1);
    // One text for each value of the corrected range: 0, 1 and 2.
    ASSERT_EQ(texts.GetSize(), 3);
    EXPECT_STREQ(texts[2], "On");
    char name[256] = {};
    int min = -1, max = -1, unused = 0;
    // The start values differ from the expected ones, so the checks below prove that the call
    // wrote them.
    unsigned kind = 9;
    EXPECT_EQ(t.GetParameterInfo2(3, name, min, max, unused, kind), 1);
    EXPECT_EQ(min, 0);
    EXPECT_EQ(max, 2);
    EXPECT_EQ(kind, 2u);  // a String List
    // The only value left is 2, whose text is "On"; "half" belonged to value 1, which is now
    // outside the range.
    control->Block().m_max = 2;  // one value
    control->Block().m_min = 2;
    EXPECT_EQ(t.GetParameterStringValue(3, half, value), 0);
    // No binding has id 4, so the answer is 0.
    EXPECT_EQ(t.GetParameterInfo(4, name, min, max, unused), 0);
}

TEST_F(HostParameterTest, HostParameterRecords)
{
    struct Case {
        const char* name;
        int min, max, defaultValue;
        int64_t steps;
        // The default's place in the range, (default - min) / (max - min), held within 0 and 1: 2
        // in 0 to 4 gives 0.5, while 3 in 10 to 20 would fall below 0 and gives 0. The steps count
        // the values, max - min + 1, so 0 to 4 has 5.
        float expected;
    };
    const Case cases[] = {
        {"0 to 4, default 2", 0, 4, 2, 5, 0.5f},
        {"default below the minimum", 10, 20, 3, 11, 0.0f},
        {"default above the maximum", 10, 20, 30, 11, 1.0f},
        {"one value: no division by zero", 5, 5, 5, 1, 0.0f},
    };
    synth.m_instrumentId = 0x0102;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VTTemplate t;
        Texted* control = Add(t, 0, "A long name of a parameter", 9);
        control->Block().m_min = c.min;
        control->Block().m_max = c.max;
        control->Block().m_default = c.defaultValue;
        // Works on the binding alone; the template's lookup by VST id need not be built for it.
        const Vst3Info info = MakeVst3Info(control->Block(), &synth);
        // The instrument's id fills the upper 16 bits and the VST id the lower: 0x0102 and 9 give
        // 0x01020009.
        EXPECT_EQ(info.id, 0x01020009u);
        EXPECT_EQ(info.stepCount, c.steps);
        EXPECT_FLOAT_EQ(info.defaultValue, c.expected);
        EXPECT_STREQ(info.shortTitle, "A long name of a parameter");
    }
}

TEST_F(HostParameterTest, PluginIdsAndOffsets)
{
    struct Case {
        int pluginId;
        int vstId;      // afterwards
        DWORD hostId;   // the host parameter id afterwards: the instrument's type id above
    };
    // Plug-in ids count from 1 and VST ids from 0, so 5 becomes 4. -1 takes the VST id away,
    // leaving 0xFFFF. 0 means that none is set: the binding keeps its 12, and its host id stays 0.
    for (const Case c : {Case{-1, 0xFFFF, 0x0102FFFF}, Case{5, 4, 0x01020004}, Case{0, 12, 0}}) {
        SCOPED_TRACE(c.pluginId);
        VTTemplate t;
        Texted* control = Add(t, 0, "P", 12);
        control->Block().m_pluginId = c.pluginId;
        t.PluginIdToVstId();
        EXPECT_EQ(control->Block().m_vstId, c.vstId);
        EXPECT_EQ(control->Block().m_hostEvent.m_parameterId, c.hostId);
    }

    const std::string ini =
        std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/limit-" +
        std::to_string(::getpid()) + ".ini";
    struct Limit {
        const char* name;
        const char* upper;  // "VST Upper ID", or null for none
        int offset;
        // The highest VST id expected afterwards. An upper id from the INI replaces the template's
        // own 3, and the offset is added to whichever holds: 50 + 100 = 150, -1 + 100 = 99, 3 +
        // 100 = 103. -1 with offset 0 reads as 0xFFFF in 16 bits.
        int high;
    };
    const Limit limits[] = {
        {"-1, offset 0", "-1", 0, 0xFFFF},
        {"-1, offset 100", "-1", 100, 99},
        {"50, offset 100", "50", 100, 150},
        {"none, offset 100", nullptr, 100, 103},
    };
    for (const Limit& l : limits) {
        SCOPED_TRACE(l.name);
        FILE* f = std::fopen(ini.c_str(), "w");
        ASSERT_NE(f, nullptr);
        // Without an upper id the file is left empty, so the key is really absent.
        if (l.upper)
            std::fprintf(f, "[ID Limit]\nVST Upper ID=%s\n", l.upper);
        std::fclose(f);
        // Each round rewrites the same path, so values read in the round before must not be served
        // again.
        FlushProfile(ini.c_str());
        VTTemplate t;
        // Set before OffsetVstId, which takes the upper id from this INI.
        std::snprintf(t.m_instrIniPath, EdPathText::kSize, "%s", ini.c_str());
        t.m_wndo.m_highVstId = 3;
        Texted* control = Add(t, 0, "P", 12);
        t.OffsetVstId(l.offset);
        EXPECT_EQ(t.m_wndo.m_highVstId, l.high);
        // The binding moves along with the limit: 12 becomes 112 for an offset of 100 and stays 12
        // for 0.
        EXPECT_EQ(control->Block().m_vstId, 12 + std::max(l.offset, 0));
        if (l.offset > 0) {
            EXPECT_EQ(control->Block().m_hostEvent.m_parameterId,
                      0x01020000u | static_cast<DWORD>(12 + l.offset));
        }
        // Nothing here calls BuildCommonsByVstID. A positive offset is expected to build the
        // lookup itself, while offset 0 leaves it unbuilt, so even the unchanged id 12 finds
        // nothing.
        EXPECT_EQ(t.GetCommonByVstID(12 + l.offset), l.offset > 0 ? &control->Block() : nullptr);
    }
    std::remove(ini.c_str());
}

TEST_F(HostParameterTest, AutomationListPlacesGiveTheVstIdsInThePlugIn)
{
    VTAutomationData list;
    // The order matters, as the place in the list becomes the VST id. The second entry has the
    // same lower half, 7, but another instrument above it; matching on the lower half alone would
    // give place 1 instead of 2.
    for (DWORD id : {0x01020009u, 0x03030007u, 0x01020007u})
        list.m_pluginIds.Add(id);
    struct Case {
        const char* name;
        int environment;
        int listed, unlisted;  // VST ids afterwards of bindings 7 and 8
    };
    const Case cases[] = {
        {"standalone: unchanged", 0, 7, 8},
        {"VST plug-in: places in the list", 2, 2, 0xFFFF},
        {"VST3 plug-in: unchanged", 5, 7, 8},
    };
    // Called with -1 to read the current environment, which is put back after the loop.
    const int saved = basics.MainEnvironment(-1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        basics.MainEnvironment(c.environment);
        VTTemplate t;
        t.m_pCallback = callback.get();
        Texted* listed = Add(t, 0, "A", 7);
        Texted* unlisted = Add(t, 0, "B", 8);
        // Built with the old ids on purpose: after the change the lookup must find the first
        // binding under its new id, 2 in the VST plug-in.
        t.BuildCommonsByVstID(false);
        t.SetVstIDsForAutomationManager(&list);
        EXPECT_EQ(listed->Block().m_vstId, c.listed);
        EXPECT_EQ(unlisted->Block().m_vstId, c.unlisted);
        EXPECT_EQ(t.GetCommonByVstID(c.listed), &listed->Block());
    }
    basics.MainEnvironment(saved);
}

TEST(SubTemplateNames, OnlyPlainRelativeNames)
{
    struct Case {
        const char* name;
        bool plain;
    };
    // Both slashes separate parts, and a part that is ".." is refused even behind a folder. Two
    // dots inside a name, as in "a..b.klt", are harmless. A leading slash, a drive letter and an
    // empty name are refused too.
    const Case cases[] = {
        {"Part 2.klt", true},        {"sub/Part 2.klt", true},   {"sub\\Part.klt", true},
        {"../Other.klt", false},     {"sub/../../x.klt", false}, {"/etc/x.klt", false},
        {"\\x.klt", false},          {"C:x.klt", false},         {"", false},
        {"..", false},               {"a..b.klt", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsPlainSubTemplateName(c.name), c.plain) << c.name;
}

}  // namespace

namespace {

using namespace tvtest;

// Services whose instrument folder is a test folder; monitor lines are kept.
class FolderBasics : public VTBasics {
public:
    std::string folder;
    std::vector<std::string> monitor;
    // Gives the folder without a slash at its end; the test adds one where it builds file names.
    int MainGetInstrPath(char* buffer, int size) override
    {
        std::snprintf(buffer, static_cast<size_t>(size), "%s", folder.c_str());
        return 1;
    }
    void MonitorMsg(const char* text) override { monitor.push_back(text); }
};

void WriteFile(const std::string& path, const Bytes& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    // A failed ASSERT leaves only this helper, not the test that called it, which goes on with the
    // failure recorded.
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

TEST_F(TemplateLoaderTest, SubTemplatesJoinAboveLayer0WithTheirVstBase)
{
    FolderBasics services;
    const char* tmp = std::getenv("TMPDIR");
    services.folder = std::string(tmp ? tmp : "/tmp") + "/sub-" + std::to_string(::getpid());
    // Fails if the folder is already there, so files of an earlier run cannot mix with this one's.
    ASSERT_EQ(::mkdir(services.folder.c_str(), 0755), 0);
    const std::string dir = services.folder + "/";
    // The arguments are the control's id, its layer and its VST id. Control 30 is the one on layer
    // 0 of the sub-template.
    WriteFile(dir + "Main.klt", Template({ControlRecord(20, 1, 3)}));
    WriteFile(dir + "Part.klt", Template({ControlRecord(30, 0, 1), ControlRecord(31, 2, 5)}));
    FILE* f = std::fopen((dir + "Main.ini").c_str(), "w");
    // Only entry 0 is a plain name. Entry 1 climbs out of the folder and entry 2 is absolute, so
    // both must be skipped with a monitor line. The base of 100 belongs to entry 0, Part.klt.
    std::fputs("[Template List]\nSize=3\n0=Part.klt\n1=../Main.klt\n2=/etc/passwd\n"
               "[Template VST Base]\n0=100\n",
               f);
    std::fclose(f);
    FlushProfile((dir + "Main.ini").c_str());
    SetDefn(&synth, "Main.klt");

    VTTemplate* loaded = nullptr;
    CPtrArray callbacks;
    ASSERT_TRUE(LoadVTTemplate(&loaded, (dir + "Main.klt").c_str(), &file, &services, callbacks));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->m_controls.GetSize(), 2);  // the layer-0 control of Part is dropped
    ASSERT_NE(loaded->GetControlByID(31), nullptr);
    EXPECT_EQ(loaded->GetControlByID(30), nullptr);
    // The sub-template's base is added to its own id, 100 + 5, and the host parameter id has to
    // follow. The main template's control 20 has no base and keeps 3.
    EXPECT_EQ(loaded->GetControlByID(31)->GetCommon(0)->m_vstId, 105);
    EXPECT_EQ(loaded->GetControlByID(31)->GetCommon(0)->m_hostEvent.m_parameterId,
              static_cast<DWORD>(synth.m_instrumentId) << 16 | 105);
    EXPECT_EQ(loaded->GetControlByID(20)->GetCommon(0)->m_vstId, 3);
    // One line for each refused name, in the order of the list.
    ASSERT_EQ(services.monitor.size(), 2u);
    EXPECT_NE(services.monitor[0].find("../Main.klt"), std::string::npos);
    EXPECT_NE(services.monitor[1].find("/etc/passwd"), std::string::npos);
    // The template goes before the callbacks its controls were made with. The array holds plain
    // pointers, so the cast is needed for the right destructor to run.
    delete loaded;
    for (int i = 0; i < callbacks.GetSize(); ++i)
        delete static_cast<VTCallback*>(callbacks[i]);
    // The files go first, because rmdir removes only an empty folder.
    for (const char* name : {"Main.klt", "Part.klt", "Main.ini"})
        std::remove((dir + name).c_str());
    ::rmdir(services.folder.c_str());
}

}  // namespace
