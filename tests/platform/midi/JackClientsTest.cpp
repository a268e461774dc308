// The program's clients of the JACK server as the server sees them: one for each port in use,
// each named after the program and connected to its device, and while no port is in use a
// single one without ports, whose reports of ports that come and go end the port watch's wait.
#include <gtest/gtest.h>

#include <jack/jack.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "hostshim/Midi.h"
#include "midi/JackSession.h"
#include "midi/private/MidiBytes.h"
#include "tests/platform/midi/helpers/DeviceNames.h"

namespace {

using Clock = std::chrono::steady_clock;
using Clients = std::map<std::string, std::vector<std::string>>;

long MsSince(Clock::time_point start)
{
    return long(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// The clients named after the program that the server knows, with their ports' full names.
Clients ProgramClients(jack_client_t* observer)
{
    Clients clients;
    for (int n = 0; n <= 20; ++n) {
        char suffix[8] = {};
        if (n > 0)
            std::snprintf(suffix, sizeof suffix, "-%02d", n);
        const std::string name = std::string(kHsMidiClientName) + suffix;
        char* uuid = jack_get_uuid_for_client_name(observer, name.c_str());
        if (uuid == nullptr)
            continue;
        jack_free(uuid);
        std::vector<std::string>& ports = clients[name];
        if (const char** names = jack_get_ports(observer, ("^" + name + ":").c_str(), nullptr, 0)) {
            for (const char** port = names; *port != nullptr; ++port)
                ports.emplace_back(*port);
            jack_free(names);
        }
    }
    return clients;
}

void Ignore(HMIDIIN, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR) {}

// These need the test command's JACK server: without it they fail.
class JackClients : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string why = m_session.Open("tvclients");
        ASSERT_EQ(why, "");
        m_observer = jack_client_open(("tvobserver" + std::to_string(getpid())).c_str(),
                                      JackNoStartServer, nullptr);
        ASSERT_NE(m_observer, nullptr);
    }
    void TearDown() override
    {
        if (m_in != nullptr)
            midiInClose(m_in);
        if (m_out != nullptr)
            midiOutClose(m_out);
        if (m_observer != nullptr)
            jack_client_close(m_observer);
        m_session.Close();
    }

    tvtest::JackSession m_session;
    jack_client_t* m_observer = nullptr;
    HMIDIIN m_in = nullptr;
    HMIDIOUT m_out = nullptr;
};

}  // namespace

TEST_F(JackClients, OneForEachPortInUseAndOneWithoutPortsOnlyWhileNoneIs)
{
    const int in = tvtest::IndexOf(tvtest::DeviceNames(true), m_session.Emulator().OutputPortName());
    const int out = tvtest::IndexOf(tvtest::DeviceNames(false), m_session.Emulator().InputPortName());
    ASSERT_GE(in, 0);
    ASSERT_GE(out, 0);
    // Listing the devices took the one client without ports.
    Clients clients = ProgramClients(m_observer);
    ASSERT_EQ(clients.size(), 1u);
    EXPECT_TRUE(clients.begin()->second.empty());

    ASSERT_EQ(midiInOpen(&m_in, UINT(in), Ignore, 0, 0), MMSYSERR_NOERROR);
    ASSERT_EQ(midiOutOpen(&m_out, UINT(out), 0, 0, 0), MMSYSERR_NOERROR);
    clients = ProgramClients(m_observer);
    ASSERT_EQ(clients.size(), 2u);
    for (const auto& [name, ports] : clients) {
        SCOPED_TRACE(name);
        ASSERT_EQ(ports.size(), 1u);
        // Each port is connected to its device and to nothing else.
        jack_port_t* port = jack_port_by_name(m_observer, ports[0].c_str());
        ASSERT_NE(port, nullptr);
        const bool input = (jack_port_flags(port) & JackPortIsInput) != 0;
        const std::string device = input ? m_session.Emulator().OutputPortName()
                                         : m_session.Emulator().InputPortName();
        const char** connections = jack_port_get_all_connections(m_observer, port);
        ASSERT_NE(connections, nullptr);
        EXPECT_EQ(connections[0], device);
        EXPECT_EQ(connections[1], nullptr);
        jack_free(connections);
    }

    midiInClose(m_in);
    midiOutClose(m_out);
    m_in = nullptr;
    m_out = nullptr;
    clients = ProgramClients(m_observer);
    ASSERT_EQ(clients.size(), 1u);
    EXPECT_TRUE(clients.begin()->second.empty());
}

TEST_F(JackClients, APortThatAppearsEndsTheWatchWaitAndAWakeEndsItAtOnce)
{
    ASSERT_TRUE(HsMidiReportsPortChanges());
    HsMidiWaitForPortChange(0);  // what was reported before

    // A device that comes a moment later: the wait ends on the server's report, long before
    // the watch would look again by itself.
    std::unique_ptr<tvtest::InstrumentEmulator> late;
    const std::string name = "tvlate" + std::to_string(getpid());
    std::thread adder([&] {
        usleep(300 * 1000);
        late = std::make_unique<tvtest::InstrumentEmulator>(name);
        late->Open();
    });
    const Clock::time_point start = Clock::now();
    bool listed = false;
    while (!listed && MsSince(start) < 5000) {
        HsMidiWaitForPortChange(DWORD(5000 - MsSince(start)));
        listed = tvtest::IndexOf(tvtest::DeviceNames(true), name + "-tx:out") >= 0;
    }
    const long took = MsSince(start);
    adder.join();
    EXPECT_TRUE(listed);
    EXPECT_LT(took, 2000);  // the port watch's period when nothing is reported

    std::thread waker([] {
        usleep(200 * 1000);
        HsMidiWakePortWait();
    });
    const Clock::time_point waitStart = Clock::now();
    HsMidiWaitForPortChange(10000);
    waker.join();
    EXPECT_LT(MsSince(waitStart), 2000);
    late.reset();
}
