// The program left alone with the demo set and its editor on the screen: once start-up has run
// its phases, the only timer that ticks is the editor's control timer, for the demo template's
// Timer control (it counts the seconds the editor is open), about once a second. No timer ticks
// only to find that nothing has changed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/TVTEdit.h"
#include "gtk/private/MainQueue.h"
#include "gtk/private/Timers.h"
#include "hostshim/App.h"
#include "shell/MainFrame.h"
#include "tests/shell/gui/helpers/ProgramRun.h"

namespace {

struct Tick {
    bool editor;  // a patch editor's window
    UINT_PTR id;
};

void Note(CWnd* window, UINT_PTR id, void* ticks)
{
    static_cast<std::vector<Tick>*>(ticks)->push_back({dynamic_cast<TVTEdit*>(window) != nullptr, id});
}

constexpr int kWindowMs = 3000;

}  // namespace

TEST(IdleTimers, OnlyTheDemoTemplatesTimerControlTicksWhileNothingMoves)
{
    ASSERT_TRUE(HsInitGtk()) << "no display";
    // The phase is the process's: a program run before this one left it at its end.
    MainFrameSetStartupMode(1);
    bool settled = false;
    std::vector<Tick> ticks;
    const tvtest::ProgramRun run = tvtest::RunProgram([&](CMainFrame&) {
        // The start-up phases end on a timer of their own some seconds after the start.
        settled = HsRunMainLoopUntil([] { return MainFrameStartupMode() == 7; }, 30000);
        if (!settled)
            return;
        HsSetTimerTickWatch(&Note, &ticks);
        HsRunMainLoopUntil([] { return false; }, kWindowMs);
        HsSetTimerTickWatch(nullptr, nullptr);
    });
    EXPECT_EQ(run.status, 0);
    ASSERT_TRUE(settled) << "start-up did not reach its last phase";
    for (const Tick& tick : ticks)
        EXPECT_TRUE(tick.editor && tick.id == 3) << "a timer " << tick.id << " ticked"
                                                  << (tick.editor ? " in the editor" : "");
    // The Timer control's period is 1000 ms: three seconds hold three ticks, or four.
    EXPECT_GE(ticks.size(), 1u) << "the Timer control's seconds stopped";
    EXPECT_LE(ticks.size(), size_t(kWindowMs / 1000 + 1));
}
