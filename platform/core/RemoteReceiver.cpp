// The remote-command receiver: strict OSC parsing and a UDP socket on a thread of its own.
#include "hostshim/Remote.h"

#include <algorithm>
#include <cstring>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include "hostshim/Profile.h"

namespace {

// Receives small UDP messages and turns each acceptable one into a list of words plus an integer
// for a callback. Settings come from an INI section and are accepted as a whole or not at all.
// Start opens the socket and an eventfd, fills the shared state and launches a thread that waits
// on both. That thread drops datagrams from unlisted senders or with any deviation from the
// expected layout, and runs the callback itself. Stop signals the eventfd, joins the thread and
// only then closes the descriptors.
constexpr char kPrefix[] = "/VTXR/";
constexpr size_t kPrefixLength = sizeof kPrefix - 1;
// The longest message that can be valid: the longest address, its padding, ",i\0\0" and the
// integer. A bigger datagram is dropped without parsing.
constexpr size_t kMaxDatagram = kHsRemoteMaxAddress + 4 + 4 + 4;

// Rounds up to a multiple of four: 5 becomes 8, and 8 stays 8.
size_t Padded(size_t length) { return (length + 3) & ~size_t{3}; }

// Characters a word may hold: printable ASCII without the space, the separator and the
// characters OSC gives a meaning in address patterns.
bool WordCharacter(unsigned char c)
{
    return c > 0x20 && c < 0x7F && std::strchr("/#*,?[]{}", c) == nullptr;
}

// inet_pton takes only full dotted decimal, so host names and short forms such as "127.1" fail.
bool ValidIPv4(const std::string& text)
{
    in_addr address{};
    return inet_pton(AF_INET, text.c_str(), &address) == 1;
}

}  // namespace

// Fills out only when the whole message passes. For "/VTXR/a/b" the length is 9, the tags start at
// 12 and the size must be exactly 20.
bool HsParseRemoteCommand(const uint8_t* data, size_t size, HsRemoteCommand* out)
{
    if (data == nullptr || out == nullptr || size < 8 || size % 4 != 0 || size > kMaxDatagram)
        return false;
    // The terminator must lie within the first kHsRemoteMaxAddress bytes, so the address text is
    // at least one shorter than that.
    const void* end = std::memchr(data, 0, std::min(size, kHsRemoteMaxAddress));
    if (end == nullptr)
        return false;
    const size_t length = static_cast<size_t>(static_cast<const uint8_t*>(end) - data);
    // The added 1 is the terminator OSC requires, so an address of 8 characters fills 12 bytes,
    // not 8.
    const size_t tags = Padded(length + 1);
    // Exactly the address, its padding, ",i" padded and one integer.
    if (tags + 8 != size)
        return false;
    // The size test above puts tags exactly 8 bytes before the end, which keeps this loop and the
    // tag and integer reads inside data.
    for (size_t i = length; i < tags; ++i)
        if (data[i] != 0)
            return false;
    if (std::memcmp(data + tags, ",i\0\0", 4) != 0)
        return false;
    const std::string address(reinterpret_cast<const char*>(data), length);
    if (address.compare(0, kPrefixLength, kPrefix) != 0)
        return false;

    HsRemoteCommand command;
    size_t at = kPrefixLength;
    while (true) {
        const size_t slash = address.find('/', at);
        const size_t stop = slash == std::string::npos ? address.size() : slash;
        // An empty word comes from a doubled or trailing slash, or from an address that is just
        // the prefix. The count is tested before the push, so the list never exceeds its limit.
        if (stop == at || command.words.size() == kHsRemoteMaxWords)
            return false;
        for (size_t i = at; i < stop; ++i)
            if (!WordCharacter(static_cast<unsigned char>(address[i])))
                return false;
        command.words.push_back(address.substr(at, stop - at));
        if (slash == std::string::npos)
            break;
        at = slash + 1;
    }
    if (command.words.size() < 2)
        return false;
    const uint8_t* value = data + tags + 4;
    // The integer arrives high byte first: 00 00 01 2C gives 300. Widening to unsigned before the
    // shifts keeps a top byte of 0x80 or more from overflowing a signed int.
    command.argument = static_cast<int32_t>(uint32_t{value[0]} << 24 | uint32_t{value[1]} << 16 |
                                            uint32_t{value[2]} << 8 | uint32_t{value[3]});
    *out = std::move(command);
    return true;
}

// One bad port, bind address or peer discards all the settings, and the caller gets the default
// configuration rather than a partly filled one.
HsRemoteConfig HsReadRemoteConfig(const char* iniPath)
{
    HsRemoteConfig config;
    if (iniPath == nullptr || iniPath[0] == 0)
        return config;
    const char* section = "Remote Commands";
    const int enable = GetPrivateProfileInt(section, "Enable", 0, iniPath);
    const int port = GetPrivateProfileInt(section, "Port", config.port, iniPath);
    char address[64] = {};
    GetPrivateProfileString(section, "Address", "127.0.0.1", address, sizeof address, iniPath);
    char allow[1024] = {};
    GetPrivateProfileString(section, "Allow", "127.0.0.1", allow, sizeof allow, iniPath);

    std::vector<std::string> peers;
    bool valid = port > 0 && port <= 65535 && ValidIPv4(address);
    const std::string list(allow);
    size_t at = 0;
    while (valid && at < list.size()) {
        const size_t stop = std::min(list.find_first_of(", ", at), list.size());
        if (stop > at) {
            const std::string peer = list.substr(at, stop - at);
            valid = ValidIPv4(peer);
            peers.push_back(peer);
        }
        at = stop + 1;
    }
    if (!valid || peers.empty())
        return config;
    // Only the exact value 1 enables the receiver; any other number leaves it off.
    config.enabled = enable == 1;
    config.port = static_cast<uint16_t>(port);
    config.bindAddress = address;
    config.allowedPeers = std::move(peers);
    return config;
}

// The thread holds a reference to this object, so it must outlive the thread, which the destructor
// ensures through Stop. The plain fields are set before the thread starts and stay unchanged while
// it runs, so they need no lock; the atomics can be read from outside meanwhile.
struct HsRemoteReceiver::State {
    int socket = -1;
    int wake = -1;
    std::thread thread;
    std::atomic<bool> running{false};
    // Neither counter is reset by Start, so both add up over restarts.
    std::atomic<unsigned> accepted{0};
    std::atomic<unsigned> dropped{0};
    uint16_t port = 0;
    // Kept in network byte order, as recvfrom delivers the sender, so the two compare directly.
    std::vector<in_addr_t> allowed;
    HsRemoteCallback callback = nullptr;
    void* context = nullptr;

    void Run()
    {
        uint8_t buffer[kMaxDatagram + 4];
        pollfd waits[2] = {{socket, POLLIN, 0}, {wake, POLLIN, 0}};
        while (true) {
            if (poll(waits, 2, -1) < 0)
                continue;
            // Tested ahead of the socket, so a stop request wins over datagrams still queued.
            if ((waits[1].revents & POLLIN) != 0)
                return;
            if ((waits[0].revents & POLLIN) == 0)
                continue;
            sockaddr_in peer{};
            // recvfrom overwrites the length, so it is set afresh on each pass.
            socklen_t peerLength = sizeof peer;
            const ssize_t got = recvfrom(socket, buffer, sizeof buffer, MSG_TRUNC,
                                         reinterpret_cast<sockaddr*>(&peer), &peerLength);
            if (got < 0)
                continue;
            HsRemoteCommand command;
            // The sender is judged first, and the short-circuit below keeps an unlisted sender's
            // bytes from being parsed.
            const bool known =
                peer.sin_family == AF_INET &&
                std::find(allowed.begin(), allowed.end(), peer.sin_addr.s_addr) != allowed.end();
            // A truncated datagram reports its whole length, which no valid message exceeds.
            if (!known || static_cast<size_t>(got) > sizeof buffer ||
                !HsParseRemoteCommand(buffer, static_cast<size_t>(got), &command)) {
                ++dropped;
                continue;
            }
            ++accepted;
            // Runs on the receiving thread: until it returns, no further datagram is read and Stop
            // keeps waiting.
            callback(command, context);
        }
    }
};

HsRemoteReceiver::HsRemoteReceiver() : m_state(std::make_unique<State>()) {}

HsRemoteReceiver::~HsRemoteReceiver() { Stop(); }

// Shared state changes only after every step that returns false has passed, so a refused start
// leaves the earlier values in place. Start and Stop take no lock, so calls to them must not
// overlap.
bool HsRemoteReceiver::Start(const HsRemoteConfig& config, HsRemoteCallback callback,
                             void* context)
{
    State& s = *m_state;
    if (s.running || !config.enabled || callback == nullptr)
        return false;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(config.port);
    if (inet_pton(AF_INET, config.bindAddress.c_str(), &local.sin_addr) != 1)
        return false;
    std::vector<in_addr_t> allowed;
    for (const std::string& peer : config.allowedPeers) {
        in_addr address{};
        if (inet_pton(AF_INET, peer.c_str(), &address) != 1)
            return false;
        allowed.push_back(address.s_addr);
    }
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // Asking the socket for its address yields the real port even when config.port is 0 and the
    // system picks one.
    sockaddr_in bound{};
    socklen_t boundLength = sizeof bound;
    if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &boundLength) != 0) {
        close(fd);
        return false;
    }
    const int wake = eventfd(0, EFD_CLOEXEC);
    if (wake < 0) {
        close(fd);
        return false;
    }
    s.socket = fd;
    s.wake = wake;
    s.port = ntohs(bound.sin_port);
    s.allowed = std::move(allowed);
    s.callback = callback;
    s.context = context;
    s.running = true;
    // Must come after the assignments above, since the new thread reads them at once.
    s.thread = std::thread([&s] { s.Run(); });
    return true;
}

// Does nothing when not running, so repeated calls and the destructor's call are fine. It must not
// be called from the callback, which would make the thread join itself.
void HsRemoteReceiver::Stop()
{
    State& s = *m_state;
    if (!s.running)
        return;
    const uint64_t one = 1;
    // An eventfd takes the write unless its counter is full, which one stop never makes it.
    [[maybe_unused]] const ssize_t written = write(s.wake, &one, sizeof one);
    // The join comes before the closes so the thread never polls or reads a descriptor that is
    // closed or already reused.
    s.thread.join();
    close(s.socket);
    close(s.wake);
    s.socket = s.wake = -1;
    s.running = false;
}

bool HsRemoteReceiver::Running() const { return m_state->running; }
// Gives 0 before the first successful start and keeps the last port after Stop.
uint16_t HsRemoteReceiver::BoundPort() const { return m_state->port; }
unsigned HsRemoteReceiver::Accepted() const { return m_state->accepted; }
unsigned HsRemoteReceiver::Dropped() const { return m_state->dropped; }
