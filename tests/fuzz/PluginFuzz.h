// What the plug-in fuzzers share: a check that stops the run with what went wrong, and one
// instance loaded through the test host for the whole run, under a HOME of the fuzzer's own.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "PluginHost.h"
#include "TempHome.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Threads.h"

namespace tvfuzz {

inline void Check(const char* fuzzer, bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "%s: %s\n", fuzzer, what);
        abort();
    }
}

// The instance, loaded on first use by load(transport, &error), kept to the end of the run.
template <typename Instance, typename Load>
Instance& LoadOnce(const char* fuzzer, Load load)
{
    static pluginhost::Transport transport;
    static Instance* instance = nullptr;
    if (instance != nullptr)
        return *instance;
    tvtest::SetUpTempHome("tvfuzz");
    // No worker thread is still exiting when the leak check stops them all at the end.
    std::atexit(HsLetEndedThreadsGo);
    // A refused state's box is answered, not waited for.
    HsSetAlertHook([](const HsAlert&, void*) { return 1; }, nullptr);
    std::string error;
    std::unique_ptr<Instance> loaded = load(transport, &error);
    Check(fuzzer, loaded != nullptr, error.c_str());
    instance = loaded.release();
    return *instance;
}

}  // namespace tvfuzz
