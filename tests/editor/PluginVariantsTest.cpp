// The editor inside a plug-in host: a redraw of the shown controls asked from host automation's
// thread becomes the document's command 11, the paint lock keeps the control lists apart from
// painting, and the fast tips never open the tips window.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "DocFixture.h"
#include "editor/TVTEdit.h"
#include "hostshim/Dc.h"

using tvtest::DocFixture;

namespace {

// An editor window over the document, without a native window.
struct PluginEditor {
    explicit PluginEditor(int environment)
    {
        f.basics->environment = environment;
        view = std::make_unique<TVTEdit>(nullptr, &f.doc, nullptr);
        view->m_pControls = &f.doc.m_controls;
        f.doc.SetWnd(view.get());
        f.doc.m_controls.SetOwner(view.get());
        f.AddMidiControl();
    }
    ~PluginEditor() { f.doc.SetWnd(nullptr); }
    DocFixture f;
    std::unique_ptr<TVTEdit> view;
};

std::vector<std::pair<int, int>> Commands(VTEditDoc& doc)
{
    std::vector<std::pair<int, int>> commands;
    int command = 0, value = 0;
    while (doc.TakeAutomationCmd(command, value))
        commands.emplace_back(command, value);
    return commands;
}

TEST(PluginEditor, ARedrawAskedFromAnotherThreadIsQueuedAsCommandEleven)
{
    for (int environment : {0, 2, 6}) {
        SCOPED_TRACE(environment);
        PluginEditor e(environment);
        std::thread([&] { e.f.doc.m_controls.InvalidateVisible(true); }).join();
        const auto queued = Commands(e.f.doc);
        if (environment == 0) {
            EXPECT_TRUE(queued.empty());
        } else {
            EXPECT_EQ(queued, (std::vector<std::pair<int, int>>{{11, 0}}));
        }
        // On the editor's own thread it is never queued.
        e.f.doc.m_controls.InvalidateVisible(true);
        EXPECT_TRUE(Commands(e.f.doc).empty());
    }
}

// While another thread holds the paint lock the lists wait for it; outside a plug-in there is
// no lock to wait for.
TEST(PluginEditor, TheControlListsWaitForThePaintLock)
{
    for (int environment : {0, 2}) {
        SCOPED_TRACE(environment);
        PluginEditor e(environment);
        std::atomic<bool> held{false};
        std::atomic<bool> released{false};
        std::thread painter([&] {
            EnterCriticalSection(&e.view->m_paintLock);
            held = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            released = true;
            LeaveCriticalSection(&e.view->m_paintLock);
        });
        while (!held.load())
            std::this_thread::yield();
        e.view->UpdateFgBgControlLists();
        EXPECT_EQ(released.load(), environment != 0);
        painter.join();
        EXPECT_EQ(e.f.doc.m_foregroundControls.size(), 1u);
    }
}

TEST(PluginEditor, FastTipsNeverOpenTheTipsWindow)
{
    PluginEditor e(2);
    CWnd owner;
    e.view->m_pOwnerWnd = &owner;
    EXPECT_FALSE(e.view->FastTips());
}

}  // namespace
