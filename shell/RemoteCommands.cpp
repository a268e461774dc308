/*
 * Carries remote commands from a receiver's thread to the main frame's windows. PostToFrame copies
 * each command to the heap and posts it to the frame, and DeliverRemoteCommand takes over that
 * copy and sends it on as a record. g_receiver holds the one receiver between StartRemoteCommands
 * and StopRemoteCommands.
 */
#include "shell/RemoteCommands.h"

#include <memory>

#include "hostshim/Arrays.h"
#include "hostshim/PostOwned.h"
#include "hostshim/Remote.h"
#include "hostshim/Wnd.h"
#include "shell/MainFrame.h"
#include "shell/ShellMessages.h"

namespace {

std::unique_ptr<HsRemoteReceiver> g_receiver;

// On the receiver's thread: the frame takes the command on the main thread.
void PostToFrame(const HsRemoteCommand& command, void* frame)
{
    // The post returns before the frame handles the message, hence a heap copy. The callback below
    // frees it if the message is dropped.
    auto* copy = new HsRemoteCommand(command);
    PostOwnedMessage(static_cast<CWnd*>(frame), WM_FRAME_REMOTECOMMAND, 0,
                     reinterpret_cast<LPARAM>(copy),
                     [](WPARAM, LPARAM dropped) { delete reinterpret_cast<HsRemoteCommand*>(dropped); });
}

}  // namespace

void StartRemoteCommands(CWnd* frame, const char* preferencesIni)
{
    const HsRemoteConfig config = HsReadRemoteConfig(preferencesIni);
    // A second start while a receiver exists does nothing.
    if (!config.enabled || g_receiver)
        return;
    g_receiver = std::make_unique<HsRemoteReceiver>();
    if (!g_receiver->Start(config, &PostToFrame, frame)) {
        HsDebugTrace("Remote commands: the receiver could not listen on its port");
        // Cleared so that a later start can try again.
        g_receiver.reset();
    }
}

void StopRemoteCommands() { g_receiver.reset(); }

void DeliverRemoteCommand(CMainFrame& frame, LPARAM command)
{
    std::unique_ptr<HsRemoteCommand> owned(reinterpret_cast<HsRemoteCommand*>(command));
    if (!owned)
        return;
    CStringArray words;
    for (const std::string& word : owned->words)
        words.Add(word.c_str());
    // The integer travels in a pointer-sized argument and must not be dereferenced.
    frame.SendRecord(kRecStringList, &words,
                     reinterpret_cast<void*>(static_cast<intptr_t>(owned->argument)));
}
