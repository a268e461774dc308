// The demo instrument on the JACK server named by JACK_DEFAULT_SERVER, as a program of its own,
// so that a script can switch the instrument off (SIGTERM or SIGINT) and on again:
//   tv_emulator [--name NAME] [--names PREFIX]
// (--names: the bank's patches are named PREFIX and their number, not "Init 01" to "Init 16").
// It prints "ready <in port> <out port>" once its ports are there, then one line for each
// message it received, "got" and the bytes in hex, and "gone" once its ports are closed.
// SIGUSR1 drops its next reply ("dropping"), so that it can be switched off after a request
// and before its answer, whatever the timing.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "midi/DemoInstrument.h"
#include "midi/InstrumentEmulator.h"

namespace {

void Print(const std::string& line)
{
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

std::string Hex(const tvtest::Bytes& bytes)
{
    std::string text;
    char byte[4];
    for (const uint8_t b : bytes) {
        std::snprintf(byte, sizeof byte, text.empty() ? "%02X" : " %02X", b);
        text += byte;
    }
    return text;
}

int Usage()
{
    std::fprintf(stderr, "usage: tv_emulator [--name NAME] [--names PREFIX]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string name = "Demo Synth";
    std::string prefix;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--name") == 0 && i + 1 < argc)
            name = argv[++i];
        else if (std::strcmp(argv[i], "--names") == 0 && i + 1 < argc)
            prefix = argv[++i];
        else
            return Usage();
    }
    if (std::getenv("JACK_DEFAULT_SERVER") == nullptr) {
        std::fprintf(stderr, "tv_emulator: JACK_DEFAULT_SERVER names no JACK server\n");
        return 1;
    }
    // The signals wait for the main thread alone: every thread made from here on keeps them
    // blocked.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    auto emulator = std::make_unique<tvtest::InstrumentEmulator>(name);
    if (!emulator->Open()) {
        std::fprintf(stderr, "tv_emulator: the JACK server does not answer\n");
        return 1;
    }
    auto instrument = std::make_shared<tvtest::DemoInstrument>();
    if (!prefix.empty()) {
        tvtest::Bytes memory = instrument->Memory();
        for (size_t patch = 0; patch < tvtest::DemoInstrument::kPatches; ++patch) {
            char patchName[17];
            std::snprintf(patchName, sizeof patchName, "%-16.16s",
                          (prefix + " " + std::to_string(patch + 1)).c_str());
            std::memcpy(memory.data() + patch * tvtest::DemoInstrument::kPatchBytes, patchName, 16);
        }
        instrument->SetMemory(std::move(memory));
    }
    tvtest::Attach(*emulator, instrument);
    Print("ready " + emulator->InputPortName() + " " + emulator->OutputPortName());

    size_t shown = 0;
    const timespec poll = {0, 20 * 1000 * 1000};
    for (;;) {
        const std::vector<tvtest::Bytes> received = emulator->Received();
        for (; shown < received.size(); ++shown)
            Print("got " + Hex(received[shown]));
        const int signal = sigtimedwait(&signals, nullptr, &poll);
        if (signal == SIGUSR1) {
            emulator->DropReply(0);
            Print("dropping");
        } else if (signal > 0) {
            break;
        }
    }
    emulator.reset();
    Print("gone");
    return 0;
}
