// Remote commands: the strict OSC parser, the settings that turn the receiver on, and real UDP
// datagrams on 127.0.0.1.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "hostshim/Remote.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Builds OSC messages byte by byte and uses them to check the parser directly and the receiver
// over real sockets; the settings reader is checked on small INI files in between. Pad and Message
// make the datagrams and Send puts them on the loopback. Accepted commands reach Inbox on the
// receiver's thread, so its list is shared under a mutex and the test waits for a count. Dropped
// datagrams cause no callback, so the test polls the receiver's counter for them.
void Pad(Bytes& bytes)
{
    // At least one zero is always added, since OSC strings need a terminator even when their
    // length is already a multiple of four: the 16 bytes of "/VTXR/ID5/Select" grow to 20.
    do
        bytes.push_back(0);
    while (bytes.size() % 4 != 0);
}

// An OSC message with one int32 argument.
Bytes Message(const std::string& address, int32_t value, const std::string& tags = ",i")
{
    Bytes bytes(address.begin(), address.end());
    Pad(bytes);
    bytes.insert(bytes.end(), tags.begin(), tags.end());
    Pad(bytes);
    // The argument is sent with its highest byte first. Going through unsigned keeps the shifts
    // well defined for negative values: -2 becomes FF FF FF FE.
    const auto v = static_cast<uint32_t>(value);
    for (int shift : {24, 16, 8, 0})
        bytes.push_back(static_cast<uint8_t>(v >> shift));
    return bytes;
}

TEST(RemoteParse, AcceptsOnlyExactMessagesWithOneInteger)
{
    struct Case {
        const char* what;
        Bytes bytes;
        bool accepted;
    };
    Bytes nonZeroPadding = Message("/VTXR/ID5/Select", 3);
    // The address fills bytes 0 to 15 and byte 16 ends it, so byte 17 is pure padding. The string
    // stays terminated and only the padding rule is broken.
    nonZeroPadding[17] = 'x';
    Bytes trailing = Message("/VTXR/ID5/Select", 3);
    // Four bytes keep the total a multiple of four, so the message cannot be refused for its
    // alignment alone.
    trailing.insert(trailing.end(), {0, 0, 0, 0});
    Bytes twoInts = Message("/VTXR/ID5/Select", 3, ",ii");
    // Message writes one integer whatever the tags say. The second is added here so that the
    // message is complete and its argument count is the only reason to refuse it.
    twoInts.insert(twoInts.end(), {0, 0, 0, 1});
    Bytes cutShort = Message("/VTXR/ID5/Select", 3);
    // Takes the 28 bytes down to 24, which end right after the type tags.
    cutShort.resize(cutShort.size() - 4);
    // Contains no zero byte and is longer than the address limit, so the parser has to give up
    // without finding an end.
    Bytes unterminated(kHsRemoteMaxAddress + 12, 'a');
    unterminated[0] = '/';
    const Case cases[] = {
        {"a command", Message("/VTXR/ID5/Select", 3), true},
        {"more words", Message("/VTXR/ID5/SetVal/Ctl7", -1), true},
        {"another prefix", Message("/XXXX/ID5/Select", 3), false},
        {"one word only", Message("/VTXR/ID5", 3), false},
        {"an empty word", Message("/VTXR/ID5//Select", 3), false},
        {"a pattern character", Message("/VTXR/ID5/Sel*", 3), false},
        {"a float", Message("/VTXR/ID5/Select", 3, ",f"), false},
        {"two integers", twoInts, false},
        {"padding not zero", nonZeroPadding, false},
        {"bytes after the integer", trailing, false},
        {"the integer cut short", cutShort, false},
        {"an address without its end", unterminated, false},
        {"a bundle", Message("#bundle", 0), false},
        {"too many words", Message("/VTXR/a/b/c/d/e/f/g/h/i", 1), false},
        {"nothing", Bytes{}, false},
    };
    for (const Case& c : cases) {
        HsRemoteCommand command;
        // The empty case may pass a null pointer with size 0, as an empty vector's data() can be
        // null, so the length has to be checked before any byte is read.
        EXPECT_EQ(HsParseRemoteCommand(c.bytes.data(), c.bytes.size(), &command), c.accepted)
            << c.what;
    }
    HsRemoteCommand command;
    const Bytes select = Message("/VTXR/ID5/Select", -2);
    ASSERT_TRUE(HsParseRemoteCommand(select.data(), select.size(), &command));
    // The leading "VTXR" is checked but not handed on: the words start after it.
    EXPECT_EQ(command.words, (std::vector<std::string>{"ID5", "Select"}));
    EXPECT_EQ(command.argument, -2);
}

std::string WriteIni(const std::string& name, const std::string& text)
{
    const char* tmp = std::getenv("TMPDIR");
    const std::string path = std::string(tmp != nullptr ? tmp : "/tmp") + "/" + name;
    // The temporary stream is closed at the end of this statement, so the text is in the file
    // before the path is returned.
    std::ofstream(path) << text;
    return path;
}

TEST(RemoteConfig, OffUntilTurnedOnAndOnlyWithValidValues)
{
    struct Case {
        const char* text;
        bool enabled;
        int port;
        const char* address;
        std::vector<std::string> peers;
    };
    const Case cases[] = {
        {"", false, 9813, "127.0.0.1", {"127.0.0.1"}},
        {"[Remote Commands]\nEnable=1\n", true, 9813, "127.0.0.1", {"127.0.0.1"}},
        {"[Remote Commands]\nEnable=1\nPort=7000\nAddress=0.0.0.0\nAllow=10.0.0.2, 10.0.0.3\n",
         true, 7000, "0.0.0.0", {"10.0.0.2", "10.0.0.3"}},
        {"[Remote Commands]\nEnable=1\nPort=70000\n", false, 9813, "127.0.0.1", {"127.0.0.1"}},
        {"[Remote Commands]\nEnable=1\nAddress=localhost\n", false, 9813, "127.0.0.1",
         {"127.0.0.1"}},
        {"[Remote Commands]\nEnable=1\nAllow=10.0.0.2,any\n", false, 9813, "127.0.0.1",
         {"127.0.0.1"}},
    };
    int index = 0;
    for (const Case& c : cases) {
        const std::string path = WriteIni("remote" + std::to_string(index++) + ".ini", c.text);
        const HsRemoteConfig config = HsReadRemoteConfig(path.c_str());
        EXPECT_EQ(config.enabled, c.enabled) << c.text;
        EXPECT_EQ(config.port, c.port) << c.text;
        EXPECT_EQ(config.bindAddress, c.address) << c.text;
        EXPECT_EQ(config.allowedPeers, c.peers) << c.text;
    }
}

// What the receiver delivered, from its thread.
struct Inbox {
    std::mutex lock;
    std::condition_variable arrived;
    std::vector<HsRemoteCommand> commands;

    // Static, because the receiver takes a plain function and a context pointer; the context is
    // the Inbox.
    static void Take(const HsRemoteCommand& command, void* context)
    {
        auto* inbox = static_cast<Inbox*>(context);
        std::lock_guard<std::mutex> hold(inbox->lock);
        inbox->commands.push_back(command);
        inbox->arrived.notify_all();
    }
    bool WaitFor(size_t count)
    {
        std::unique_lock<std::mutex> hold(lock);
        // The count is tested under the lock before waiting, so a command that arrived earlier is
        // not missed. After 5 seconds the result is false and the test fails instead of hanging.
        return arrived.wait_for(hold, std::chrono::seconds(5),
                                [&] { return commands.size() >= count; });
    }
};

// Sends one datagram from a socket bound to `from` to 127.0.0.1:port.
void Send(const Bytes& bytes, uint16_t port, const char* from = "127.0.0.1")
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    // The sender's address is what the receiver compares with its allowed peers. The port stays 0,
    // so the system picks one.
    inet_pton(AF_INET, from, &local.sin_addr);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    ASSERT_EQ(sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to),
              static_cast<ssize_t>(bytes.size()));
    close(fd);
}

bool WaitUntil(const std::function<bool()>& done)
{
    // Up to 500 waits of 10 ms, about 5 seconds. The condition is asked once more at the end, so a
    // change during the last sleep still counts.
    for (int i = 0; i < 500 && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
}

TEST(RemoteReceiver, DeliversCommandsFromAllowedPeersOverUdp)
{
    HsRemoteConfig config;
    config.enabled = true;
    // Port 0 lets the system choose a free port, so parallel runs do not collide; BoundPort then
    // tells which one to send to.
    config.port = 0;
    // Declared before the receiver and so destroyed after it: the receiver's thread holds a
    // pointer to the inbox.
    Inbox inbox;
    HsRemoteReceiver receiver;
    ASSERT_TRUE(receiver.Start(config, &Inbox::Take, &inbox));
    const uint16_t port = receiver.BoundPort();
    ASSERT_NE(port, 0);

    Send(Message("/VTXR/ID5/Select", 7), port);
    ASSERT_TRUE(inbox.WaitFor(1));
    // Read without the lock: the only datagram sent so far has been delivered, so the receiver's
    // thread adds nothing meanwhile.
    EXPECT_EQ(inbox.commands[0].words, (std::vector<std::string>{"ID5", "Select"}));
    EXPECT_EQ(inbox.commands[0].argument, 7);

    // Malformed, oversized and foreign datagrams are dropped; the receiver goes on.
    Send(Message("/VTXR/ID5/Select", 7, ",f"), port);
    Send(Bytes(2000, '/'), port);
    Send(Message("/VTXR/ID5/Copy", 1), port, "127.0.0.2");
    EXPECT_TRUE(WaitUntil([&] { return receiver.Dropped() == 3; }));
    Send(Message("/VTXR/ID5/Copy", 1), port);
    ASSERT_TRUE(inbox.WaitFor(2));
    EXPECT_EQ(inbox.commands[1].words[1], "Copy");
    EXPECT_EQ(receiver.Accepted(), 2u);

    receiver.Stop();
    EXPECT_FALSE(receiver.Running());
}

TEST(RemoteReceiver, StaysOffUnlessEnabledAndListensOnTheLoopbackByDefault)
{
    Inbox inbox;
    HsRemoteReceiver receiver;
    HsRemoteConfig off;
    off.port = 0;
    // A refused start leaves the receiver usable: the same object is started with enabled settings
    // below.
    EXPECT_FALSE(receiver.Start(off, &Inbox::Take, &inbox));

    // The bind address is left unset on purpose, as the default is what the probe below examines.
    HsRemoteConfig config;
    config.enabled = true;
    config.port = 0;
    ASSERT_TRUE(receiver.Start(config, &Inbox::Take, &inbox));
    EXPECT_FALSE(receiver.Start(config, &Inbox::Take, &inbox));  // already running
    // Bound to 127.0.0.1 alone: the same port is still free on another loopback address,
    // which a receiver on every address would hold.
    const int probe = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in other{};
    other.sin_family = AF_INET;
    other.sin_port = htons(receiver.BoundPort());
    inet_pton(AF_INET, "127.0.0.2", &other.sin_addr);
    EXPECT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&other), sizeof other), 0);
    close(probe);
    receiver.Stop();
}

}  // namespace
