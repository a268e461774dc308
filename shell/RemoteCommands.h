// Remote commands reach the program's windows through the main frame: the receiver's thread
// posts each command to the frame, which hands it to every window as record 149 (the address
// words after "/VTXR/" and the integer argument).
#pragma once

#include "hostshim/Types.h"

class CMainFrame;
class CWnd;

// Posted by the receiver's thread; lParam a command the frame frees.
constexpr UINT WM_FRAME_REMOTECOMMAND = 33091;

// Starts the receiver when the "Remote Commands" section of the preferences turns it on.
void StartRemoteCommands(CWnd* frame, const char* preferencesIni);
void StopRemoteCommands();
// The frame's handling of WM_FRAME_REMOTECOMMAND.
void DeliverRemoteCommand(CMainFrame& frame, LPARAM command);
