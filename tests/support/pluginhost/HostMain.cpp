// PluginHost: loads a VST 2.4 instrument as a host would and plays with it, so that a plug-in
// build can be tried without an audio workstation. It prints what the plug-in says of itself,
// runs the render thread (the transport playing when asked, a loop when asked), plays a note,
// shows the editor in a window of its own until that window is closed (or for the seconds
// given), and saves or restores the plug-in's state in a file.
//
//   PluginHost [--play] [--loop START END] [--note KEY] [--seconds N] [--no-editor]
//              [--load FILE] [--save FILE] PLUGIN.so
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "HostWindow.h"
#include "VstInstance.h"

namespace {

// Runs one plug-in from the command line. Parse fills Options, VstInstance::Load makes the
// instance, Describe prints what it says of itself, and a state file is restored before
// Host::Start lets the render thread reach it. The main thread then pumps the window and gives the
// editor idle time until the window is closed or the time is up. On the way out the editor closes
// first, the note and transport end while blocks still run, and the state is saved only once the
// render thread has been joined.
struct Options {
    bool play = false;
    bool loop = false;
    double loopStart = 0;
    double loopEnd = 0;
    // Negative means no note. Parse keeps a given key within 0 to 127, so it can't be taken for
    // this.
    int note = -1;
    // Negative means not given; main then picks the time itself.
    double seconds = -1;
    bool editor = true;
    std::string load;
    std::string save;
    std::string plugin;
};

int Usage()
{
    std::fprintf(stderr, "usage: PluginHost [--play] [--loop START END] [--note KEY] [--seconds N] "
                         "[--no-editor] [--load FILE] [--save FILE] PLUGIN.so\n");
    return 2;
}

// An option that takes a value consumes it through ++i. One whose value is missing matches no
// branch, and as it starts with a dash it can't pass for the plug-in's path either, so it ends in
// false. So does a second path.
bool Parse(int argc, char** argv, Options* options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool more = i + 1 < argc;
        if (arg == "--play") {
            options->play = true;
        } else if (arg == "--loop" && i + 2 < argc) {
            options->loop = true;
            options->loopStart = std::atof(argv[++i]);
            options->loopEnd = std::atof(argv[++i]);
        } else if (arg == "--note" && more) {
            // The mask keeps the key a valid MIDI data byte: 200 becomes 72.
            options->note = std::atoi(argv[++i]) & 0x7F;
        } else if (arg == "--seconds" && more) {
            options->seconds = std::atof(argv[++i]);
        } else if (arg == "--no-editor") {
            options->editor = false;
        } else if (arg == "--load" && more) {
            options->load = argv[++i];
        } else if (arg == "--save" && more) {
            options->save = argv[++i];
        } else if (!arg.empty() && arg[0] != '-' && options->plugin.empty()) {
            options->plugin = arg;
        } else {
            return false;
        }
    }
    return !options->plugin.empty();
}

void Describe(const pluginhost::VstInstance& instance)
{
    const AEffect* effect = instance.Effect();
    // Unsigned, so that the shifts below bring in zeros even when the top bit is set.
    const auto id = static_cast<uint32_t>(effect->uniqueID);
    std::printf("effect:   %s\n", instance.Text(vst::kGetEffectName).c_str());
    std::printf("product:  %s\n", instance.Text(vst::kGetProductString).c_str());
    std::printf("vendor:   %s, version %ld\n", instance.Text(vst::kGetVendorString).c_str(),
                static_cast<long>(instance.Dispatch(vst::kGetVendorVersion)));
    // The id is also printed as four characters, highest byte first: 0x41424344 shows as ABCD.
    std::printf("id:       %c%c%c%c (0x%08X), %d in, %d out, %d parameters\n", id >> 24, id >> 16 & 0xFF,
                id >> 8 & 0xFF, id & 0xFF, id, effect->numInputs, effect->numOutputs, effect->numParams);
    for (int i = 0; i < effect->numParams && i < 8; ++i)
        std::printf("  parameter %d: %s = %s\n", i, instance.Text(vst::kGetParameterName, i).c_str(),
                    instance.Text(vst::kGetParameterDisplay, i).c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!Parse(argc, argv, &options))
        return Usage();
    pluginhost::Transport transport;
    std::string error;
    std::unique_ptr<pluginhost::VstInstance> instance = pluginhost::VstInstance::Load(options.plugin, transport, &error);
    if (!instance) {
        std::fprintf(stderr, "%s: %s\n", options.plugin.c_str(), error.c_str());
        return 1;
    }
    Describe(*instance);
    if (!options.load.empty()) {
        std::ifstream in(options.load, std::ios::binary);
        // The extra parentheses keep this from being read as a function declaration. A file that
        // can't be opened gives an empty vector, which is reported below like a state the plug-in
        // refuses; the run goes on either way.
        const std::vector<uint8_t> state((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (state.empty() || !instance->RestoreState(state))
            std::fprintf(stderr, "%s: no state read\n", options.load.c_str());
    }
    // Declared after the instance and the transport it refers to, so it is destroyed before them,
    // and its destructor joins the render thread on an early return too.
    pluginhost::Host host(*instance, transport);
    if (options.loop)
        transport.SetCycle(true, options.loopStart, options.loopEnd);
    host.Start();
    if (options.play)
        transport.Play();
    // Note on, first channel, velocity 100; the matching note off is queued after the loop.
    if (options.note >= 0)
        host.QueueMidi(0x90, static_cast<uint8_t>(options.note), 100);

    pluginhost::HostWindow window;
    int width = 0;
    int height = 0;
    // Each step needs the one before: the size to open the window, then the window's id to open
    // the editor. The first failure skips the rest.
    const bool editor = options.editor && instance->EditorSize(&width, &height) &&
                        window.Open(width, height, instance->Text(vst::kGetEffectName).c_str()) &&
                        instance->OpenEditor(window.Id());
    if (options.editor && !editor)
        std::printf("no editor shown (no display, or the plug-in has none)\n");
    // A given time wins, 0 included, which ends the loop at once. Otherwise an editor stays for
    // 1e9 seconds, in effect until its window is closed, and a run without one lasts 5.
    const double seconds = options.seconds >= 0 ? options.seconds : editor ? 1e9 : 5;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (editor) {
            if (window.Pump())
                break;
            instance->IdleEditor();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // While the window still exists: it is destroyed only when main returns.
    if (editor)
        instance->CloseEditor();
    if (options.note >= 0)
        host.QueueMidi(0x80, static_cast<uint8_t>(options.note), 0);
    transport.Stop();
    // Gives the render thread time to deliver the note off and the stopped transport. Four blocks
    // of 64 frames at 48000 take about 5 ms; after a second without them the host is stopped
    // anyway.
    host.WaitBlocks(4, 1000);
    host.Stop();
    if (!options.save.empty()) {
        std::vector<uint8_t> state;
        if (!instance->SaveState(&state)) {
            std::fprintf(stderr, "the plug-in gave no state\n");
            return 1;
        }
        std::ofstream(options.save, std::ios::binary).write(reinterpret_cast<const char*>(state.data()),
                                                            static_cast<std::streamsize>(state.size()));
        std::printf("state: %zu bytes to %s\n", state.size(), options.save.c_str());
    }
    std::printf("%ld blocks rendered, %ld samples not silent\n", transport.Blocks(), host.NonSilentSamples());
    return 0;
}
