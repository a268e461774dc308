// ScriptedBasics: a services object whose raw send and receive record every message and play
// replies from a script or from an instrument function, and whose delays are only recorded.
// Shared by the transport and macro-host tests; safe to use from one transfer worker while the
// test thread waits.
#pragma once

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/VTBasics.h"

namespace tvtest {

using Bytes = std::vector<BYTE>;

// One thing the services object did towards the ports, in order.
struct Traffic {
    enum Kind { Send, Request, Receive, Delay };
    Kind kind;
    Bytes bytes;     // Send and Request (a deferred request sent by a receive)
    int port;
    unsigned value;  // Receive: the length asked for; Delay: milliseconds
};

// One scripted receive: the bytes that arrive, and the count reported (their size by default;
// a negative code with no bytes for a failed receive).
struct ScriptedReply {
    Bytes bytes;
    int result;
    ScriptedReply(Bytes b) : bytes(std::move(b)), result(static_cast<int>(bytes.size())) {}
    static ScriptedReply Code(int code)
    {
        ScriptedReply reply(Bytes{});
        reply.result = code;
        return reply;
    }
};

class ScriptedBasics : public VTBasics {
public:
    // Replies in order; when none is left, the instrument answers the request that went out
    // with the receive (empty when none did); without either, nothing arrives (-19).
    std::deque<ScriptedReply> replies;
    std::function<std::optional<ScriptedReply>(const Bytes& request)> instrument;

    int SendDataPort(unsigned char* data, unsigned int length, unsigned char port) override
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_traffic.push_back({Traffic::Send, Bytes(data, data + length), port, 0});
        m_sentBytes += length;
        return 0;
    }

    int GetDataVector(unsigned char* buffer, unsigned int length, unsigned char port) override
    {
        std::lock_guard<std::mutex> hold(m_lock);
        Bytes request;
        if (!m_deferredRequest.empty()) {
            request.swap(m_deferredRequest);
            m_traffic.push_back({Traffic::Request, request, m_deferredPort, 0});
        }
        m_traffic.push_back({Traffic::Receive, {}, port, length});
        std::optional<ScriptedReply> reply;
        if (!replies.empty()) {
            reply = std::move(replies.front());
            replies.pop_front();
        } else if (instrument) {
            reply = instrument(request);
        }
        if (!reply)
            return -19;
        const size_t count = std::min<size_t>(reply->bytes.size(), length);
        if (count > 0)
            std::memcpy(buffer, reply->bytes.data(), count);
        return reply->result < 0 ? reply->result : std::min(reply->result, static_cast<int>(count));
    }

    void CreateDelayEvent(int port, unsigned int milliseconds) override
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_traffic.push_back({Traffic::Delay, {}, port, milliseconds});
    }

    std::vector<Traffic> TrafficLog()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_traffic;
    }

    // Every message that went out (sent or deferred requests), in order.
    std::vector<Bytes> Out()
    {
        std::vector<Bytes> out;
        for (const Traffic& t : TrafficLog()) {
            if (t.kind == Traffic::Send || t.kind == Traffic::Request)
                out.push_back(t.bytes);
        }
        return out;
    }

    std::vector<unsigned> Delays()
    {
        std::vector<unsigned> out;
        for (const Traffic& t : TrafficLog()) {
            if (t.kind == Traffic::Delay)
                out.push_back(t.value);
        }
        return out;
    }

    // The kinds in order, as letters: S send, Q request, R receive, D delay.
    std::string Pattern()
    {
        std::string out;
        for (const Traffic& t : TrafficLog())
            out += "SQRD"[t.kind];
        return out;
    }

    void ClearTraffic()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_traffic.clear();
    }

private:
    std::mutex m_lock;
    std::vector<Traffic> m_traffic;
};

}  // namespace tvtest
