// Edits ask before they go, in the running program with its MIDI ports on the demo instrument
// emulated over the test command's JACK server, under a display, as a user met it: the demo set
// kept as "Sätze 1/Mein Satz.KLS", the shipped Nautilus set handed over by a later start of the
// program, edited, and given up unsaved when a later start hands over "Mein Satz.KLS" again.
// After that every edit of the Cutoff knob (which the instrument receives) asks before New Set,
// File > Open and Ctrl+Q drop it, Cancel keeps the program, and Save keeps the edit in the file.
//
// The later starts are the program itself, started for the document as a desktop starts it;
// the running program is this process, which serves the hand-over. Its steps run from the main
// loop between its events, as a user's do, so that the handed-over documents are opened.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TempHome.h"
#include "controls/VTControl.h"
#include "core/DataFile.h"
#include "core/EdExtras.h"
#include "core/SharedDialogs.h"
#include "core/VTBasics.h"
#include "core/disk/CollectionFiles.h"
#include "core/disk/VTDataList.h"
#include "editor/TVTEdit.h"
#include "editor/VTControlArray.h"
#include "gtk/private/NativeWidgets.h"
#include "hostshim/App.h"
#include "hostshim/FileDialog.h"
#include "hostshim/HandOver.h"
#include "hostshim/MsgBox.h"
#include "midi/DemoInstrument.h"
#include "midi/InstrumentEmulator.h"
#include "midi/JackSession.h"
#include "sets/TVTGrpWindow.h"
#include "sets/VTGrpDoc.h"
#include "shell/MainFrame.h"
#include "shell/ShellMessages.h"
#include "shell/VTApp.h"
#include "tests/platform/gui/helpers/GdkInput.h"
#include "tests/shell/gui/helpers/DemoSetRows.h"
#include "tests/shell/gui/helpers/RunProgram.h"
#include "tests/shell/helpers/ShellTestSupport.h"
#include "tests/shell/midi/gui/EmulatorPorts.h"

extern char** environ;

using tvtest::Bytes;
using tvtest::DemoInstrument;

namespace {

using Clock = std::chrono::steady_clock;

// The Nautilus set's global editor and its "Bus 1062" value at (8, 518), 56 x 16, below the
// navigation bar.
constexpr WORD kNautilusGlobal = 9884;
constexpr int kBusLeft = 8;
constexpr int kBusTop = 518;
// The questions' answers.
constexpr int kSave = VerifySaveDlg::kSave;
constexpr int kDiscard = VerifySaveDlg::kDiscard;
constexpr int kCancel = IDCANCEL;

// A later start of the program for one document: it hands the document over and ends.
class LaterStart {
public:
    explicit LaterStart(const std::string& document)
    {
        const std::string log = tvtest::MakeTempDir("later") + "/stderr.txt";
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&files, STDERR_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::string program = TV_PROGRAM;
        std::string path = document;
        char* argv[] = {program.data(), path.data(), nullptr};
        if (posix_spawn(&m_pid, program.c_str(), &files, nullptr, argv, environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&files);
    }
    ~LaterStart()
    {
        if (m_pid > 0 && !Ended()) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    LaterStart(const LaterStart&) = delete;
    LaterStart& operator=(const LaterStart&) = delete;

    // Whether it has ended, having handed its document over (status 0).
    bool Ended()
    {
        int status = 0;
        if (!m_ended && m_pid > 0 && waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_ended = true;
            m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        return m_ended || m_pid <= 0;
    }
    int Status() const { return m_status; }

private:
    pid_t m_pid = -1;
    bool m_ended = false;
    int m_status = -1;
};

// The save questions the program asks, answered in turn from a script, each named by the
// document it asks about and pictured as shown.
class Questions {
public:
    explicit Questions(std::vector<int> answers) : m_answers(std::move(answers))
    {
        m_source = g_timeout_add(50, &Questions::Look, this);
    }
    ~Questions() { g_source_remove(m_source); }
    Questions(const Questions&) = delete;
    Questions& operator=(const Questions&) = delete;

    std::vector<std::string> asked;

private:
    static gboolean Look(gpointer data)
    {
        auto* self = static_cast<Questions*>(data);
        CWnd* last = CWnd::getLastCreatedCWnd();
        auto* question = last != nullptr && CWndListVerify(last) ? dynamic_cast<VerifySaveDlg*>(last) : nullptr;
        if (question == nullptr || question->m_hWnd == nullptr || !question->IsWindowVisible() ||
            (question == self->m_answered && question->m_hWnd == self->m_answeredHandle))
            return G_SOURCE_CONTINUE;
        self->m_answered = question;
        self->m_answeredHandle = question->m_hWnd;
        self->asked.emplace_back(question->m_name);
        tvtest::Pump([] { return false; }, 200);
        tvtest::SavePicture(HsNativeOf(question->m_pWindow)->window,
                            "tonevault-edits-kept-question-" + std::to_string(self->asked.size()));
        const size_t n = self->asked.size() - 1;
        question->SendMessage(WM_COMMAND, n < self->m_answers.size() ? self->m_answers[n] : kDiscard, 0);
        return G_SOURCE_CONTINUE;
    }

    std::vector<int> m_answers;
    guint m_source = 0;
    CWnd* m_answered = nullptr;
    HWND m_answeredHandle = nullptr;
};

// One step of the walk: what the user does, then what shows that it was done.
struct Step {
    std::string name;
    std::function<void(CMainFrame&)> act;
    std::function<bool(CMainFrame&)> done;
    int limitMs = 60000;
};

// The program with the walk's steps run from its main loop: each step's act runs once the last
// step is done and the loop is back at its top. A step not done in its time ends the walk
// (the program is then ended as at a logout).
class WalkApp : public CVTApp {
public:
    explicit WalkApp(std::vector<Step> steps) : m_steps(std::move(steps)) {}

    BOOL InitInstance() override
    {
        const BOOL started = CVTApp::InitInstance();
        if (started)
            m_source = g_timeout_add(100, &WalkApp::Tick, this);
        return started;
    }
    ~WalkApp() override
    {
        if (m_source != 0)
            g_source_remove(m_source);
    }

    std::string stuckAt;  // the step not done in its time, or empty
    size_t done = 0;      // the steps done

private:
    static gboolean Tick(gpointer data)
    {
        static_cast<WalkApp*>(data)->Advance();
        return G_SOURCE_CONTINUE;
    }

    void Advance()
    {
        auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
        if (m_acting || frame == nullptr || done >= m_steps.size() || !frame->m_client.ReadyTold())
            return;
        Step& step = m_steps[done];
        if (!m_started) {
            m_started = true;
            m_deadline = Clock::now() + std::chrono::milliseconds(step.limitMs);
            m_acting = true;
            step.act(*frame);
            m_acting = false;
            return;
        }
        if (step.done(*frame)) {
            ++done;
            m_started = false;
            return;
        }
        if (Clock::now() > m_deadline && stuckAt.empty()) {
            stuckAt = step.name;
            done = m_steps.size();
            raise(SIGTERM);
        }
    }

    std::vector<Step> m_steps;
    guint m_source = 0;
    bool m_started = false;
    bool m_acting = false;
    Clock::time_point m_deadline;
};

// The set's component editor of the id, shown; null while there is none.
TVTEdit* ShownEditor(CMainFrame& frame, WORD id)
{
    VTDataList* entry = tvtest::EntryOf(tvtest::SetWindowOf(frame), id);
    auto* editor = entry != nullptr ? dynamic_cast<TVTEdit*>(entry->m_pEditorWnd) : nullptr;
    return editor != nullptr && editor->IsWindowVisible() ? editor : nullptr;
}

std::string SetFileName(CMainFrame& frame)
{
    TVTGrp* set = tvtest::SetWindowOf(frame);
    return set != nullptr && set->doc != nullptr ? set->doc->fileRecord.name : "";
}

// A press on the knob, a drag round it and the release, as the window system gives them; the
// knob's last value once the instrument has received it, -1 when it did not.
int TurnKnob(CMainFrame& frame, tvtest::InstrumentEmulator& emulator)
{
    TVTEdit* editor = ShownEditor(frame, tvtest::kDemoProgram);
    if (editor == nullptr || editor->m_pExtras == nullptr || editor->m_pExtras->m_pPatch == nullptr)
        return -1;
    GdkWindow* window = gtk_widget_get_window(HsWidgetOf(editor->m_hWnd));
    BYTE* patch = editor->m_pExtras->m_pPatch;
    emulator.ClearReceived();
    const double cx = tvtest::kKnobLeft + tvtest::kKnobSize / 2 - editor->m_scrollX;
    const double cy = tvtest::kKnobTop + tvtest::kKnobSize / 2 - editor->m_scrollY;
    const int before = patch[tvtest::kKnobByte];
    static guint32 time = static_cast<guint32>(g_get_monotonic_time() / 1000);
    // Round one way, and the other way when the knob stood at that end already.
    for (const bool clockwise : {true, false}) {
        time += 2000;
        for (int step = 0; step <= 20; ++step) {
            const int degrees = clockwise ? 200 - step * 5 : 100 + step * 5;
            const double x = cx + 18 * std::cos(degrees * M_PI / 180);
            const double y = cy - 18 * std::sin(degrees * M_PI / 180);
            if (step == 0)
                tvtest::Button(window, GDK_BUTTON_PRESS, x, y, ++time);
            else
                tvtest::Motion(window, x, y, ++time, GDK_BUTTON1_MASK);
            if (step == 20)
                tvtest::Button(window, GDK_BUTTON_RELEASE, x, y, ++time, GDK_BUTTON1_MASK);
        }
        if (patch[tvtest::kKnobByte] != before)
            break;
    }
    const int value = patch[tvtest::kKnobByte];
    if (value == before)
        return -1;
    const Bytes last = DemoInstrument::Message(0, 0x14, {tvtest::kKnobParameter, uint8_t(value)});
    const bool received = tvtest::Pump(
        [&] {
            const std::vector<Bytes> messages = emulator.Received();
            return !messages.empty() && messages.back() == last;
        },
        5000);
    return received ? value : -1;
}

// The Demo Program's knob byte in a set file; -1 when it cannot be read.
int KnobByteInFile(const std::string& path)
{
    VTBasics basics;
    VTDataList* list = nullptr;
    const std::filesystem::path p(path);
    if (!DiskDataBaseRead(&basics, 6, p.parent_path().c_str(), p.filename().c_str(), &list))
        return -1;
    int value = -1;
    for (VTDataList* e = list; e != nullptr; e = e->m_pNext) {
        const Synth* synth = GetSynth(e->m_pDataFile);
        if (synth != nullptr && synth->m_instrumentId == tvtest::kDemoProgram && e->m_pDataFile->m_bodyLen > tvtest::kKnobByte)
            value = e->m_pDataFile->m_pBody[tvtest::kKnobByte];
    }
    for (VTDataList* e = list; e != nullptr; e = e->m_pNext)
        FreeDataFile(e->m_pDataFile);
    FreeDataList(list);
    return value;
}

int AnswerAlert(const HsAlert& alert, void* context)
{
    static_cast<std::vector<std::string>*>(context)->emplace_back(
        std::string(alert.caption != nullptr ? alert.caption : "") + " / " + (alert.text != nullptr ? alert.text : ""));
    // A Yes and No question is answered No.
    return alert.buttonCount == 2 ? 1 : 0;
}

}  // namespace

TEST(EditsKept, AfterASetWasGivenUpEveryEditAsksOnNewOpenAndQuit)
{
    ASSERT_TRUE(HsInitGtk()) << "no display";
    tvtest::JackSession session;
    ASSERT_EQ(session.Open("tveditskept"), "");
    auto instrument = std::make_shared<DemoInstrument>(0);
    tvtest::Attach(session.Emulator(), instrument);
    tvtest::ConfigureShellPaths();
    tvtest::UseEmulatorPorts(session);
    const std::string folder = tvtest::TempHome() + "/S\xC3\xA4tze 1";
    ASSERT_TRUE(std::filesystem::create_directories(folder));
    const std::string kept = folder + "/Mein Satz.KLS";
    // This process is the running program later starts hand their documents to.
    char name[] = "Tonevault";
    char* argv[] = {name, nullptr};
    ASSERT_FALSE(HsHandOverToRunningProgram(1, argv)) << "another program serves this settings folder";

    std::unique_ptr<LaterStart> later;
    std::vector<int> turned;      // the knob's value after each turn
    int keptBefore = -1;          // the knob's byte in the kept file before the last save
    bool stayed = false;          // the program was still there after the question's Cancel
    auto turn = [&](CMainFrame& frame) { turned.push_back(TurnKnob(frame, session.Emulator())); };
    auto handOver = [&](const std::string& document) {
        return [&, document](CMainFrame&) { later = std::make_unique<LaterStart>(document); };
    };
    auto demoSetShown = [&](const char* file) {
        return [file](CMainFrame& frame) {
            TVTGrp* set = tvtest::SetWindowOf(frame);
            return set != nullptr && set->doc->receiveMode == 0 && SetFileName(frame) == file &&
                   ShownEditor(frame, tvtest::kDemoProgram) != nullptr;
        };
    };
    auto always = [](CMainFrame&) { return true; };
    auto chooseFromFileMenu = [](CMainFrame& frame, const char* label) {
        if (GtkWidget* item = tvtest::FindMenuItem(HsNativeOf(frame.m_pWindow)->menuBar, label))
            gtk_menu_item_activate(GTK_MENU_ITEM(item));
    };
    auto picture = [](CMainFrame& frame, const std::string& name) {
        tvtest::Pump([] { return false; }, 300);
        tvtest::SavePicture(HsNativeOf(frame.m_pWindow)->window, "tonevault-edits-kept-" + name);
    };
    struct PanelAnswer {
        std::string path;
    } panelAnswer{kept};
    HsSetFilePanelHook([](const HsFilePanel&, void* context) -> const char* {
        return static_cast<PanelAnswer*>(context)->path.c_str();
    }, &panelAnswer);

    std::vector<Step> steps = {
        {"the new demo set, received",
         [](CMainFrame& frame) { tvtest::WaitForSetReceive(tvtest::SetWindowOf(frame)); },
         demoSetShown("New")},
        {"Save Set As \"Mein Satz.KLS\"",
         [](CMainFrame& frame) { frame.SendMessage(WM_COMMAND, kCmdSetSaveAs, 0); },
         [&](CMainFrame&) { return std::filesystem::exists(kept); }},
        {"a later start hands over the Nautilus set", handOver(TV_NAUTILUS_SET),
         [&](CMainFrame& frame) {
             return later->Ended() && std::string(frame.m_client.m_setName) == "Nautilus.kls" &&
                    ShownEditor(frame, kNautilusGlobal) != nullptr;
         }},
        {"a value of the Nautilus set dragged",
         [&](CMainFrame& frame) {
             TVTEdit* editor = ShownEditor(frame, kNautilusGlobal);
             GdkWindow* window = gtk_widget_get_window(HsWidgetOf(editor->m_hWnd));
             const double x = kBusLeft + 28 - editor->m_scrollX;
             const double y = kBusTop + 8 - editor->m_scrollY;
             guint32 time = static_cast<guint32>(g_get_monotonic_time() / 1000);
             tvtest::Button(window, GDK_BUTTON_PRESS, x, y, ++time);
             for (int i = 1; i <= 6; ++i)
                 tvtest::Motion(window, x, y - 6 * i, ++time, GDK_BUTTON1_MASK);
             tvtest::Button(window, GDK_BUTTON_RELEASE, x, y - 36, ++time, GDK_BUTTON1_MASK);
             picture(frame, "nautilus-edited");
         },
         [](CMainFrame& frame) { return tvtest::SetWindowOf(frame)->doc->GetDirty() != 0; }, 5000},
        // Asks about the Nautilus set: Don't Save.
        {"a later start hands over \"Mein Satz.KLS\"", handOver(kept),
         [&](CMainFrame& frame) { return later->Ended() && demoSetShown("Mein Satz.KLS")(frame); }},
        {"the knob turned", turn, always},
        // Asks about "Mein Satz.KLS": Don't Save.
        {"File > New Set", [&](CMainFrame& frame) { chooseFromFileMenu(frame, "New Set"); }, demoSetShown("New")},
        {"the knob turned in the new set", turn, always},
        // Asks about the new set: Don't Save.
        {"File > Open of \"Mein Satz.KLS\"", [&](CMainFrame& frame) { chooseFromFileMenu(frame, "Open..."); },
         demoSetShown("Mein Satz.KLS")},
        {"the knob turned", [&](CMainFrame& frame) {
             turn(frame);
             picture(frame, "knob-turned");
             keptBefore = KnobByteInFile(kept);
         }, always},
        // Asks about "Mein Satz.KLS": Cancel keeps the program.
        {"Ctrl+Q, the question cancelled",
         [](CMainFrame& frame) {
             GtkWidget* window = HsNativeOf(frame.m_pWindow)->window;
             tvtest::Key(window, GDK_KEY_PRESS, GDK_KEY_q, GDK_CONTROL_MASK);
             tvtest::Key(window, GDK_KEY_RELEASE, GDK_KEY_q, GDK_CONTROL_MASK);
         },
         [&, since = Clock::time_point{}](CMainFrame& frame) mutable {
             if (since == Clock::time_point{})
                 since = Clock::now();
             stayed = AfxGetMainWnd() == &frame;
             return Clock::now() - since > std::chrono::seconds(2);
         }},
        // Asks again: Save.
        {"Ctrl+Q, the set saved",
         [](CMainFrame& frame) {
             GtkWidget* window = HsNativeOf(frame.m_pWindow)->window;
             tvtest::Key(window, GDK_KEY_PRESS, GDK_KEY_q, GDK_CONTROL_MASK);
             tvtest::Key(window, GDK_KEY_RELEASE, GDK_KEY_q, GDK_CONTROL_MASK);
         },
         [](CMainFrame&) { return false; }},
    };
    const size_t stepCount = steps.size();
    std::vector<std::string> alerts;
    HsSetAlertHook(&AnswerAlert, &alerts);
    int status = -1;
    size_t stepsDone = 0;
    std::string stuckAt;
    std::vector<std::string> asked;
    {
        Questions questions({kDiscard, kDiscard, kDiscard, kCancel, kSave});
        WalkApp app(std::move(steps));
        status = tvtest::RunProgramWith(app);
        stepsDone = app.done;
        stuckAt = app.stuckAt;
        asked = questions.asked;
    }
    HsSetAlertHook(nullptr, nullptr);
    HsSetFilePanelHook(nullptr, nullptr);

    EXPECT_EQ(status, 0);
    EXPECT_EQ(stuckAt, "") << "the walk stopped there";
    EXPECT_EQ(stepsDone, stepCount - 1) << "the program ended before the last Ctrl+Q";
    EXPECT_EQ(asked, (std::vector<std::string>{"Nautilus.kls", "Mein Satz.KLS", "New", "Mein Satz.KLS",
                                               "Mein Satz.KLS"}))
        << "the questions before each set was given up, and at each Ctrl+Q";
    EXPECT_TRUE(stayed) << "Cancel did not keep the program";
    ASSERT_EQ(turned.size(), 3u);
    for (const int value : turned)
        EXPECT_GE(value, 0) << "the instrument did not receive the knob's value";
    EXPECT_NE(keptBefore, turned.back()) << "the last turn left the knob as the file keeps it";
    EXPECT_EQ(KnobByteInFile(kept), turned.back()) << "the saved file lacks the last edit";
    EXPECT_EQ(alerts, std::vector<std::string>{});
    session.Close();
}
