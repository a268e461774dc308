// A fixture for a plug-in's editor in the test host's window, under a display: the plug-in file
// is installed once for the suite, and each test loads its own instance beside its own window.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "HostWindow.h"
#include "PluginHost.h"

namespace tvtest {

template <typename Instance>
class PluginInWindow : public ::testing::Test {
protected:
    // For the suite's SetUpTestSuite, with the installed file's path.
    static void UsePlugin(std::string path) { s_plugin = new std::string(std::move(path)); }
    static void TearDownTestSuite()
    {
        delete s_plugin;
        s_plugin = nullptr;
    }
    void SetUp() override
    {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "no display";
        std::string error;
        instance = Instance::Load(*s_plugin, transport, &error);
        ASSERT_TRUE(instance) << error;
    }
    void TearDown() override
    {
        instance.reset();
        window.Close();
    }
    // The host's loop for ms: its window's events and the plug-in's step, every 10 ms.
    template <typename Step>
    void IdleWith(int ms, Step step)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            window.Pump();
            step();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    inline static std::string* s_plugin = nullptr;
    pluginhost::Transport transport;
    std::unique_ptr<Instance> instance;
    pluginhost::HostWindow window;
};

}  // namespace tvtest
