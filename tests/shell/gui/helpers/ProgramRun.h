// The program run in the test's process as main() runs it, under the display and with its
// start-up and shut-down trace on: a scenario acts on the started program, then it quits.
#pragma once

#include <functional>
#include <string>
#include <vector>

class CMainFrame;

namespace tvtest {

struct ProgramRun {
    int status = -1;                  // what AfxMain returned
    std::vector<std::string> steps;   // the trace's steps in order: "InitInstance 1", ...
    std::string log;                  // all the run wrote to standard error, its trace too
    std::vector<std::string> alerts;  // the captions of alerts other than the port questions
    bool quitForced = false;          // the given quit did not end the program in time
    std::string errors;               // all it wrote to standard error
};

// Starts the program, answers the questions about missing MIDI ports No, runs the scenario on
// the main frame once start-up has settled (the panes shown), then asks the program to quit
// as the Quit item does. The trace is read from standard error, which is passed on. With quit
// given, that runs instead on the loop's next turn after the scenario (a user's Ctrl+Q). When
// the program has not ended 60 s after either quit, a SIGTERM ends it and whatever dialog it
// shows, quitForced says so, and after the run's own quit the test fails: a run never blocks.
// The documents are the command line's, as the desktop starts the program for them.
ProgramRun RunProgram(const std::function<void(CMainFrame& frame)>& scenario,
                      const std::function<void(CMainFrame& frame)>& quit = nullptr,
                      const std::vector<std::string>& documents = {});

// The steps of the start-up and shut-down trace in the text, in order: "InitInstance 1", ...
std::vector<std::string> TraceSteps(const std::string& text);

}  // namespace tvtest
