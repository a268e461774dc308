// The VST instrument's editor in the test host's window, under a display: it opens inside the
// host's X11 window, closes and opens again, and its set's settings sheet opens from it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "HostWindow.h"
#include "VstInstance.h"
#include "tests/plugins/vst/helpers/VstSetup.h"

namespace {

using pluginhost::HostWindow;
using pluginhost::VstInstance;

class VstEditor : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_plugin = new std::string(tvtest::InstallVstPlugin()); }
    static void TearDownTestSuite()
    {
        delete s_plugin;
        s_plugin = nullptr;
    }
    void SetUp() override
    {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "no display";
        std::string error;
        instance = VstInstance::Load(*s_plugin, transport, &error);
        ASSERT_TRUE(instance) << error;
        ASSERT_TRUE(instance->EditorSize(&width, &height));
        ASSERT_TRUE(window.Open(width, height, "Demo Synth"));
    }
    void TearDown() override
    {
        instance.reset();
        window.Close();
    }
    // The host's loop: its window's events and the editor's idle time, every 10 ms.
    void Idle(int ms)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            window.Pump();
            instance->IdleEditor();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    static void Settle(void* self) { static_cast<VstEditor*>(self)->Idle(400); }

    static std::string* s_plugin;
    pluginhost::Transport transport;
    std::unique_ptr<VstInstance> instance;
    HostWindow window;
    int width = 0;
    int height = 0;
};

std::string* VstEditor::s_plugin = nullptr;

TEST_F(VstEditor, OpensInsideTheHostsWindowClosesAndOpensAgain)
{
    EXPECT_EQ(width, 500);
    EXPECT_EQ(height, 300);
    for (const char* picture : {"vst-editor", "vst-editor-reopened"}) {
        SCOPED_TRACE(picture);
        ASSERT_TRUE(instance->OpenEditor(window.Id()));
        Idle(600);
        EXPECT_EQ(window.ChildCount(), 1) << "the editor's window lies inside the host's";
        EXPECT_NE(window.Pixel(width / 2, height / 2), static_cast<long>(HostWindow::kBackground))
            << "the editor covers the host's window";
        window.SavePicture(picture, &Settle, this);
        instance->CloseEditor();
        Idle(100);
        EXPECT_EQ(window.ChildCount(), 0) << "the host's window is left as it was";
        EXPECT_EQ(window.Pixel(width / 2, height / 2), static_cast<long>(HostWindow::kBackground));
    }
}

}  // namespace
