// The Audio Unit instrument's view in the test host's window, under a display: the host asks
// the view library for it, puts it into its own X11 window and lets go of it, three times over
// one link object; and an editor change reaches the host's listeners once.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "AuInstance.h"
#include "HostWindow.h"
#include "controls/VTCommon.h"
#include "hostshim/App.h"
#include "hostshim/Wnd.h"
#include "tests/plugins/helpers/PluginInWindow.h"
#include "tests/plugins/vst/helpers/VstSetup.h"

namespace {

using pluginhost::AuInstance;
using pluginhost::HostWindow;

constexpr UINT kEditorEvent = 32881;  // an editor block's value change or gesture for the host

class AuView : public tvtest::PluginInWindow<AuInstance> {
protected:
    static void SetUpTestSuite()
    {
        UsePlugin(tvtest::InstallPlugin(TV_AU_PLUGIN, "au", "Demo Synth", {TV_AU_VIEW}));
    }
    // The host's loop: its window's events and the plug-in's, every 10 ms.
    void Idle(int ms)
    {
        IdleWith(ms, [] { HsRunPendingEvents(0); });
    }
    static void Settle(void* self) { static_cast<AuView*>(self)->Idle(400); }
    void* Link()
    {
        void* link = nullptr;
        uint32_t size = sizeof link;
        instance->Property(64000, 0, &link, &size);
        return link;
    }
};

TEST_F(AuView, OpensInTheHostsWindowClosesWhenReleasedAndOpensAgain)
{
    int width = 0;
    int height = 0;
    ASSERT_TRUE(instance->EditorSize(&width, &height));
    EXPECT_EQ(width, 500);
    EXPECT_EQ(height, 300);
    ASSERT_TRUE(window.Open(width, height, "Demo Synth"));
    void* const link = Link();
    ASSERT_NE(link, nullptr);
    // The host renders all along: the unit's transport step reads whether the view is open.
    pluginhost::Host host(*instance, transport);
    host.Start();
    transport.Play();
    for (const char* picture : {"au-view", "au-view-reopened", "au-view-third"}) {
        SCOPED_TRACE(picture);
        std::string error;
        HsHostView* view = instance->RequestView(&error);
        ASSERT_NE(view, nullptr) << error;
        EXPECT_EQ(view->ops->referenceCount(view), 1) << "the host's one reference";
        ASSERT_NE(AfxGetMainWnd(), nullptr) << "the plug-in client window";
        ASSERT_TRUE(instance->OpenEditor(window.Id()));
        Idle(600);
        EXPECT_NE(view->ops->widget(view), nullptr) << "the toolkit's widget, once in a window";
        EXPECT_EQ(window.ChildCount(), 1) << "the view lies inside the host's window";
        EXPECT_NE(window.Pixel(width / 2, height / 2), static_cast<long>(HostWindow::kBackground))
            << "the editor covers the host's window";
        window.SavePicture(picture, &Settle, this);
        // A second reference of the host's keeps the view; the last one closes the editor.
        view->ops->retain(view);
        view->ops->release(view);
        EXPECT_NE(AfxGetMainWnd(), nullptr);
        instance->ReleaseView();
        Idle(200);
        EXPECT_EQ(AfxGetMainWnd(), nullptr) << "releasing the view closed the client window";
        EXPECT_EQ(window.ChildCount(), 0) << "the host's window is left as it was";
        EXPECT_EQ(Link(), link) << "one link object throughout";
    }
    transport.Stop();
    ASSERT_TRUE(host.WaitBlocks(5, 5000));
    host.Stop();
    EXPECT_EQ(host.NonSilentSamples(), 0);
}

TEST_F(AuView, AnEditorChangeReachesTheListenersOnceAndIsNotEchoed)
{
    std::vector<uint32_t> ids;
    ASSERT_EQ(instance->ParameterList(&ids), kTvAuNoErr);
    ASSERT_FALSE(ids.empty());
    std::vector<TvAuEvent> told;
    instance->AddListener([&](const TvAuEvent& event) { told.push_back(event); });
    ASSERT_TRUE(window.Open(500, 300, "Demo Synth"));
    ASSERT_TRUE(instance->OpenEditor(window.Id()));
    Idle(300);
    CWnd* client = AfxGetMainWnd();
    ASSERT_NE(client, nullptr);

    struct Case {
        int code;
        uint32_t type;
        bool sets;
    };
    const Case cases[] = {{1, 1, false}, {0, 0, true}, {2, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        told.clear();
        const size_t setsBefore = instance->HostSets().size();
        VTHostEvent event{};
        event.m_parameterId = ids[0];
        event.m_value = 77;
        client->SendMessage(kEditorEvent, static_cast<WPARAM>(c.code), reinterpret_cast<LPARAM>(&event));
        Idle(300);
        ASSERT_EQ(told.size(), 1u) << "once, and nothing came back from the set";
        EXPECT_EQ(told[0].eventType, c.type);
        EXPECT_EQ(told[0].parameterId, ids[0]);
        EXPECT_EQ(told[0].unit, instance->Unit());
        EXPECT_EQ(instance->HostSets().size(), setsBefore + (c.sets ? 1 : 0));
    }
    EXPECT_EQ(instance->HostSets().back(), (std::pair<uint32_t, float>{ids[0], 77.0f}));
    float value = 0;
    ASSERT_EQ(instance->GetParameterById(ids[0], &value), kTvAuNoErr);
    EXPECT_EQ(value, 77.0f) << "the host's setter reached the unit";
    instance->CloseEditor();
    Idle(100);
}

}  // namespace
