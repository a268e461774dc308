// ScriptedBasics: a services object whose raw send and receive record every message and play
// replies from a script or from an instrument function, and whose delays are only recorded.
// Its MIDI IN ports are open as the test says. It also records macro runs, monitor lines,
// audition notes, patch-bay runs and data-file sends before doing what the services object
// does (a macro run can be answered by a test function instead), and can report a run
// environment of its own.
// Shared by the transport, macro-host and editor tests; safe to use from one transfer worker
// while the test thread waits.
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

// One macro run through MidiMacroA (edit false) or MidiMacroEdit (edit true). The pointers are
// valid during the run only.
struct MacroRun {
    bool edit;
    const BYTE* code;
    BYTE* data;
    unsigned length;
    int channel;
    int x;
    int* vars;
    int w, y, z;  // MidiMacroA: its last value in w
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

    // The MIDI IN ports a receive finds open: those below the count (every port the tests
    // name, unless a test says otherwise).
    int inPortsOpen = 256;
    int MidiInPortsCount() override { return inPortsOpen; }

    // When given, macro runs answer what this function returns instead of running; it may
    // change the data.
    std::function<int(const MacroRun& run)> macro;
    // The environment MainEnvironment(-1) reports; the process-wide setting when not given.
    std::optional<int> environment;

    int MidiMacroA(Synth* synth, unsigned char* code, unsigned char* data, unsigned int length,
                   unsigned char channel, int patch, unsigned char flags, int* result,
                   int mode) override
    {
        const MacroRun run{false, code, data, length, channel, patch, result, mode, 0, 0};
        if (RecordRun(run))
            return macro(run);
        return VTBasics::MidiMacroA(synth, code, data, length, channel, patch, flags, result, mode);
    }

    int MidiMacroEdit(Synth* synth, unsigned char* code, unsigned char* data, unsigned int length,
                      unsigned char channel, int patch, unsigned char flags, int* result,
                      int mode, int a, int b) override
    {
        const MacroRun run{true, code, data, length, channel, patch, result, mode, a, b};
        if (RecordRun(run))
            return macro(run);
        return VTBasics::MidiMacroEdit(synth, code, data, length, channel, patch, flags, result,
                                       mode, a, b);
    }

    void MonitorMsg(const char* text) override
    {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_monitor.push_back(text ? text : "");
        }
        VTBasics::MonitorMsg(text);
    }

    int MidiPlayPort(int a, int b, int c, int d, int channel, int port) override
    {
        Action("PlayPort " + std::to_string(channel) + " " + std::to_string(port));
        return VTBasics::MidiPlayPort(a, b, c, d, channel, port);
    }

    int MidiPatchBay(Synth* synth) override
    {
        Action("PatchBay");
        return VTBasics::MidiPatchBay(synth);
    }

    int MidiSendDataFile(DataFile* file, int patch, int flags, unsigned char* data) override
    {
        Action("SendDataFile");
        return VTBasics::MidiSendDataFile(file, patch, flags, data);
    }

    int MainEnvironment(int env) override
    {
        if (env < 0 && environment)
            return *environment;
        return VTBasics::MainEnvironment(env);
    }

    std::vector<MacroRun> MacroRuns()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_runs;
    }

    std::vector<std::string> MonitorLines()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_monitor;
    }

    // Audition notes, patch-bay runs and data-file sends, in order.
    std::vector<std::string> Actions()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_actions;
    }

    size_t CountActions(const std::string& prefix)
    {
        size_t n = 0;
        for (const std::string& action : Actions())
            n += action.compare(0, prefix.size(), prefix) == 0;
        return n;
    }

    void ClearRecords()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_runs.clear();
        m_monitor.clear();
        m_actions.clear();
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
    // Whether the test function answers the run.
    bool RecordRun(const MacroRun& run)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_runs.push_back(run);
        return static_cast<bool>(macro);
    }

    void Action(std::string what)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_actions.push_back(std::move(what));
    }

    std::mutex m_lock;
    std::vector<Traffic> m_traffic;
    std::vector<MacroRun> m_runs;
    std::vector<std::string> m_monitor;
    std::vector<std::string> m_actions;
};

}  // namespace tvtest
