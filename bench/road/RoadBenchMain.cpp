// The entry point of the benchmarks that drive the program against the instrument emulator: a
// private HOME as the tests have, and an exit status of 1 when any benchmark stopped with an
// error (no display, no JACK server, a message lost), so that a missing server is never read as
// a run that passed.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "TempHome.h"
#include "hostshim/Midi.h"
#include "hostshim/Profile.h"
#include "hostshim/Threads.h"

namespace {

class ErrorNotingReporter : public benchmark::ConsoleReporter {
public:
    ErrorNotingReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            failed = failed || run.error_occurred;
        ConsoleReporter::ReportRuns(runs);
    }
    bool failed = false;
};

}  // namespace

int main(int argc, char** argv)
{
    tvtest::SetUpTempHome("tvbench");
    SetMainThread();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    ErrorNotingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The JACK server is not left with the clients of a finished process.
    destroyCoreMIDI();
    TermProfileManager();
    tvtest::TearDownTempHome();
    if (reporter.failed)
        std::fprintf(stderr, "a benchmark stopped with an error: its figures stand for nothing\n");
    return reporter.failed ? 1 : 0;
}
