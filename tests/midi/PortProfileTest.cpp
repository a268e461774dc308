// The port profile in the main INI without devices: names read back as written, in order and
// once each, the limits of the SysEx buffer values, and the rescan's plan from the names of the
// open ports and of the devices there are now.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempHome.h"
#include "hostshim/Profile.h"
#include "midi/PortMap.h"
#include "midi/PortProfile.h"
#include "midi/PortWatch.h"

namespace {

struct SideCase {
    const char* section;
    PortMap& map;
    void (*read)(const char*);
    void (*write)(const PortMap&);
    int (*openAll)(int);
};

const SideCase kSides[] = {
    {kPortInSection, PortInMap, GetPortInProfile, SetPortInProfile, MidiPortInOpenAll},
    {kPortOutSection, PortOutMap, GetPortOutProfile, SetPortOutProfile, MidiPortOutOpenAll},
};

// The profile path is set once per process; every test writes its own section contents there.
class PortProfile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Another test of the process may have set a path already; it lies in the private HOME.
        const std::string ini = tvtest::MakeTempDir("profile") + "/VT.ini";
        SetInAMidiIniPath(ini.c_str());
        SetOtAMidiIniPath(ini.c_str());
    }
    void TearDown() override
    {
        PortInMap = PortMap{};
        PortOutMap = PortMap{};
    }

    static const char* Ini(const char* section)
    {
        return section == kPortInSection ? GetInAMidiIniPath() : GetOtAMidiIniPath();
    }
    void Write(const char* section, const char* key, const char* value)
    {
        WritePrivateProfileString(section, key, value, Ini(section));
    }
    std::string Read(const char* section, const char* key)
    {
        char text[256] = {};
        GetPrivateProfileString(section, key, "<none>", text, sizeof text, Ini(section));
        return text;
    }
    // Empties the section, then lists the names without OpenAll.
    void WriteNames(const char* section, const std::vector<std::string>& names, int count)
    {
        WritePrivateProfileString(section, nullptr, nullptr, Ini(section));
        Write(section, "OpenAll", "0");
        Write(section, "PortCount", std::to_string(count).c_str());
        for (size_t i = 0; i < names.size(); ++i)
            Write(section, ("PortName" + std::to_string(i)).c_str(), names[i].c_str());
    }
};

}  // namespace

TEST_F(PortProfile, ReadsTheListedNamesInOrderAndEachOnce)
{
    for (const SideCase& side : kSides) {
        SCOPED_TRACE(side.section);
        WriteNames(side.section, {"Synth A", "Synth A", "Drums"}, 3);
        side.read(nullptr);
        EXPECT_FALSE(side.map.m_openAll);
        EXPECT_EQ(side.map.m_names, (std::vector<std::string>{"Synth A", "Drums"}));
        EXPECT_EQ(side.map.GetPort("Drums"), 1);
        EXPECT_EQ(side.map.GetPort("Bass"), 0);
    }
}

TEST_F(PortProfile, WrittenChoiceReadsBackTheSameNames)
{
    for (const SideCase& side : kSides) {
        SCOPED_TRACE(side.section);
        WriteNames(side.section, {"Old 1", "Old 2", "Old 3"}, 3);
        side.read(nullptr);
        PortMap chosen;
        chosen.m_openAll = false;
        chosen.m_names = {"Wind Controller", "Synth A"};
        side.write(chosen);
        EXPECT_EQ(Read(side.section, "PortCount"), "2");
        // A name beyond the new count stays in the file and is not read again.
        EXPECT_EQ(Read(side.section, "PortName2"), "Old 3");
        side.map = PortMap{};
        side.read(nullptr);
        EXPECT_FALSE(side.map.m_openAll);
        EXPECT_EQ(side.map.m_names, chosen.m_names);
    }
}

TEST_F(PortProfile, OpenAllIsWrittenWithoutNames)
{
    for (const SideCase& side : kSides) {
        SCOPED_TRACE(side.section);
        WriteNames(side.section, {"Synth A"}, 1);
        side.read(nullptr);
        EXPECT_EQ(side.openAll(-1), 0);  // a negative value only reads
        EXPECT_EQ(Read(side.section, "OpenAll"), "0");
        EXPECT_EQ(side.openAll(1), 1);
        EXPECT_EQ(Read(side.section, "OpenAll"), "1");
        EXPECT_EQ(Read(side.section, "PortCount"), "1");  // left as it was
        EXPECT_EQ(side.openAll(0), 0);
        EXPECT_EQ(Read(side.section, "OpenAll"), "0");
        EXPECT_EQ(Read(side.section, "PortName0"), "Synth A");
    }
}

TEST_F(PortProfile, CountBeyondTheFileIsBoundedByItsLines)
{
    // A damaged count: reading stops where the file's lines do.
    WriteNames(kPortOutSection, {"Synth A"}, 2000000000);
    GetPortOutProfile(nullptr);
    EXPECT_EQ(PortOutMap.m_names, std::vector<std::string>{"Synth A"});
    WriteNames(kPortOutSection, {"Synth A"}, -5);
    GetPortOutProfile(nullptr);
    EXPECT_TRUE(PortOutMap.m_names.empty());
}

TEST_F(PortProfile, BufferValuesAreLimitedAndWrittenAsText)
{
    struct Case {
        int count, size, wantCount, wantSize;
    };
    const Case cases[] = {
        {600, 5, 511, 10},           // the dialog's limits
        {15, 10000, 15, 10000},
        {-1, 999001, 0, 999000},
        {0xFFFF, 0, 0, 10},          // -1 as a 16-bit number
        {70000, 2000, 511, 2000},    // 4,464 as a 16-bit number
    };
    WriteNames(kPortInSection, {"Synth A"}, 1);
    GetPortInProfile(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " " + std::to_string(c.size));
        SetPortInBufferValues(c.count, c.size);
        EXPECT_EQ(PortInBufferCount(), c.wantCount);
        EXPECT_EQ(PortInBufferSize(), c.wantSize);
        SetPortInProfile(PortInMap);
        EXPECT_EQ(Read(kPortInSection, "NumSysXBuffers"), std::to_string(c.wantCount));
        EXPECT_EQ(Read(kPortInSection, "SysXBufferSize"), std::to_string(c.wantSize));
        GetPortInProfile(nullptr);
        EXPECT_EQ(PortInBufferCount(), c.wantCount);
        EXPECT_EQ(PortInBufferSize(), c.wantSize);
    }
    // The output side keeps no buffer values.
    EXPECT_EQ(Read(kPortOutSection, "NumSysXBuffers"), "<none>");
}

TEST_F(PortProfile, HideOpenAllComesFromEachSide)
{
    WriteNames(kPortInSection, {"Synth A"}, 1);
    WriteNames(kPortOutSection, {"Synth A"}, 1);
    Write(kPortOutSection, "HideOpenAllPorts", "1");
    GetPortInProfile(nullptr);
    GetPortOutProfile(nullptr);
    EXPECT_FALSE(PortInHideOpenAll());
    EXPECT_TRUE(PortOutHideOpenAll());
}

TEST(PortRescanPlan, DropsVanishedPortsLastFirstAndOpensWhatTheChoiceOpens)
{
    using Names = std::vector<std::string>;
    const PortMap all;  // every device
    const auto chosen = [](Names names) { return PortMap{false, std::move(names)}; };
    // With JACK only a physical port counts among every device; another program's does not.
    const MidiDevice program{"Monitor:in", false};
    struct Case {
        const char* name;
        Names open;  // an empty name: the port lost its connection
        std::vector<MidiDevice> devices;
        PortMap map;
        std::vector<int> dropped;
        std::vector<int> added;
    };
    const Case cases[] = {
        {"nothing changed", {"A", "B"}, {{"A"}, {"B"}}, all, {}, {}},
        {"port 1 of 3 went", {"A", "B", "C"}, {{"A"}, {"C"}}, chosen({"A", "B", "C"}), {1}, {}},
        {"every port went", {"A", "B", "C"}, {}, all, {2, 1, 0}, {}},
        {"a new device not chosen stays closed", {"A"}, {{"A"}, {"New"}}, chosen({"A"}), {}, {}},
        {"a chosen device that comes back opens again", {"A"}, {{"B"}, {"A"}},
         chosen({"A", "B"}), {}, {0}},
        {"a new device with OpenAll opens", {"A"}, {{"New"}, {"A"}}, all, {}, {0}},
        {"another program's port stays closed with OpenAll", {}, {{"A"}, program}, all, {}, {0}},
        {"another program's port opens when chosen", {}, {{"A"}, program},
         chosen({"Monitor:in"}), {}, {1}},
        {"one goes, another comes", {"A", "B"}, {{"B"}, {"C"}}, all, {0}, {1}},
        {"a device no port carries yet", {}, {{"A"}, {"B"}}, all, {}, {0, 1}},
        {"names compare exactly", {"Synth"}, {{"synth"}}, chosen({"Synth"}), {0}, {}},
        {"a lost connection is dropped and opened again", {"A", ""}, {{"A"}, {"B"}},
         chosen({"A", "B"}), {1}, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PortRescanPlan plan = PlanPortRescan(c.open, c.devices, c.map);
        EXPECT_EQ(plan.dropped, c.dropped);
        EXPECT_EQ(plan.added, c.added);
    }
}
