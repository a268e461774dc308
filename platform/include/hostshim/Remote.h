// Remote commands: OSC messages over UDP, "/VTXR/" followed by words, with one 32-bit integer
// argument. The receiver is off unless the preferences turn it on, listens on 127.0.0.1 by
// default and drops datagrams from peers outside its allow-list and any that are not exactly
// such a message.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "hostshim/Types.h"

// One remote command: the address words after "/VTXR/" and the argument.
struct HsRemoteCommand {
    std::vector<std::string> words;
    int32_t argument = 0;
};

// Longest address taken, terminating zero included; longer ones are dropped.
constexpr size_t kHsRemoteMaxAddress = 256;
// Most words after the prefix.
constexpr size_t kHsRemoteMaxWords = 8;

// Parses one datagram; false (and out untouched) unless it is an OSC message whose address
// starts with "/VTXR/", has between 2 and kHsRemoteMaxWords non-empty printable words without
// OSC pattern characters, is zero-padded to 4 bytes, and whose type tags are exactly ",i"
// followed by one big-endian int32 and nothing more.
HS_API bool HsParseRemoteCommand(const uint8_t* data, size_t size, HsRemoteCommand* out);

struct HsRemoteConfig {
    bool enabled = false;
    uint16_t port = 9813;
    std::string bindAddress = "127.0.0.1";
    std::vector<std::string> allowedPeers{"127.0.0.1"};
};

// The section "Remote Commands" of an INI file: "Enable" (0 or 1, default 0), "Port" (1 to
// 65535, default 9813), "Address" (an IPv4 address to listen on, default 127.0.0.1) and
// "Allow" (IPv4 addresses of peers separated by commas or spaces, default 127.0.0.1). A value
// that is not valid leaves the receiver off.
HS_API HsRemoteConfig HsReadRemoteConfig(const char* iniPath);

// Called on the receiver's thread for every accepted command.
using HsRemoteCallback = void (*)(const HsRemoteCommand& command, void* context);

class HS_API HsRemoteReceiver {
public:
    HsRemoteReceiver();
    ~HsRemoteReceiver();
    HsRemoteReceiver(const HsRemoteReceiver&) = delete;
    HsRemoteReceiver& operator=(const HsRemoteReceiver&) = delete;

    // Binds and starts the thread; false when the configuration is off or invalid, the socket
    // cannot be bound, or it is already running. Port 0 takes a free port (BoundPort tells it).
    bool Start(const HsRemoteConfig& config, HsRemoteCallback callback, void* context);
    // Stops the thread and closes the socket; the callback is not called after it returns.
    void Stop();
    bool Running() const;
    uint16_t BoundPort() const;
    // Datagrams accepted and dropped so far.
    unsigned Accepted() const;
    unsigned Dropped() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};
