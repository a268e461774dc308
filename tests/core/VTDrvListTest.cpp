// The studio node's edge cases: the SysEx speed limit of an instrument's OUT port and the
// device-settings record of a driver.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "core/DataFile.h"
#include "core/DataFileServices.h"
#include "core/LayerServices.h"
#include "core/VTBasics.h"
#include "core/VTDrvList.h"

namespace {

// A transport that records each speed limit it is given.
class SpeedTransport : public VTTransportServices {
public:
    // Calls are appended in order with repeats kept, so an extra call fails the comparison as
    // surely as a wrong value.
    void SetMaxSysExSpeed(int port, int speed) override { limits.emplace_back(port, speed); }
    std::vector<std::pair<int, int>> limits;
};

TEST(VTDrvList, SysExSpeedIsLimitedOnlyForAnInstrumentWithAPortAndASpeed)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = std::string(tmp != nullptr ? tmp : "/tmp") + "/drvlist-XXXXXX";
    // mkdtemp replaces the X characters in place, so it needs a writable buffer with a closing
    // zero. The folder name is then taken from its result.
    std::vector<char> name(folder.begin(), folder.end());
    name.push_back(0);
    folder = mkdtemp(name.data());
    // InstrumentPath is shared by the whole class, so a copy is kept here and put back at the end
    // for the tests that run later.
    const std::string saved = VTBasics::InstrumentPath;
    VTBasics basics;
    basics.SetInstrumentPath(folder.data());
    // Each stream is a temporary that closes at the end of its statement, so the text is on disk
    // before a node reads it.
    std::ofstream(folder + "/Fast.ini") << "[Instrument]\nMaxSysExSpeed=3000\n";
    std::ofstream(folder + "/Zero.ini") << "[Instrument]\nMaxSysExSpeed=0\n";
    std::ofstream(folder + "/None.ini") << "[Instrument]\nName=None\n";

    SpeedTransport transport;
    SetTransportServices(&transport);
    DataFile* driverTemplate = AllocDataFile();
    struct Case {
        const char* name;
        const char* ini;
        BYTE outPort;
        bool driver;
        bool limited;
    };
    // Each row after the first changes one thing in the first, so a failure points at the single
    // condition that was not honoured.
    const Case cases[] = {
        {"an instrument with a speed", "Fast.ini", 2, false, true},
        {"a driver", "Fast.ini", 2, true, false},
        {"OUT port 255 names no port", "Fast.ini", kNoPort, false, false},
        {"no MaxSysExSpeed", "None.ini", 2, false, false},
        {"MaxSysExSpeed 0", "Zero.ini", 2, false, false},
        {"no INI name", "", 2, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        transport.limits.clear();
        VTDrvList node;
        node.m_iniFile = c.ini;
        node.m_outPort = c.outPort;
        // A non-null m_pDataFile is what makes the node count as a driver here; an instrument has
        // none.
        node.m_pDataFile = c.driver ? driverTemplate : nullptr;
        node.SetMaxSysExSpeed();
        node.m_pDataFile = nullptr;  // the studio frees templates, not the node
        using Limits = std::vector<std::pair<int, int>>;
        // A limited case expects exactly one call, with the node's port 2 and the 3000 read from
        // Fast.ini. The others expect no call at all, not a call with speed 0.
        const Limits expected = c.limited ? Limits{{2, 3000}} : Limits{};
        EXPECT_EQ(transport.limits, expected);
    }
    FreeDataFile(driverTemplate);
    // The registered transport is a local object, so it is unregistered before it goes out of
    // scope.
    SetTransportServices(nullptr);
    basics.SetInstrumentPath(const_cast<char*>(saved.c_str()));
}

TEST(VTDrvList, DeviceSettingsKeepTheCallersNameWhenTheNodeHasNone)
{
    // The record starts zeroed, so the -1 expected in m_newInstance below can only come from the
    // call.
    VTDrvParmSync sync{};
    std::strcpy(sync.m_instrumentName, "Caller's Synth");
    VTDrvList node;
    node.m_outPort = 3;
    node.m_midiChannel = 4;
    node.GetVTDrvParmSync(nullptr, &sync);
    EXPECT_STREQ(sync.m_instrumentName, "Caller's Synth");
    EXPECT_EQ(sync.m_portOut, 3);
    EXPECT_EQ(sync.m_auditionChannel, 4);
    EXPECT_EQ(sync.m_newInstance, -1);
    EXPECT_EQ(sync.m_id, 0);  // no template
    // The same record is filled again, so this shows that a name in the node replaces one already
    // there.
    std::strcpy(node.m_displayName, "Studio Synth");
    node.GetVTDrvParmSync(nullptr, &sync);
    EXPECT_STREQ(sync.m_instrumentName, "Studio Synth");
    node.GetVTDrvParmSync(nullptr, nullptr);  // no record: nothing
}

}  // namespace
