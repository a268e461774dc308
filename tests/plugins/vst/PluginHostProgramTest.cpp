// The test host's program, PluginHost, run as a user runs it on an installed plug-in file: what
// it prints of instruments under other names and settings (each in a process of its own, as the
// plug-in starts once per process), and a state saved by one run and loaded by the next.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "hostshim/Profile.h"
#include "tests/plugins/vst/helpers/VstSetup.h"

namespace {

// What the program printed, its error output too, and its exit code.
std::string RunPluginHost(const std::string& arguments, int* code)
{
    // No display: the plug-in's boxes go to its log instead of waiting for a user. Its leaks at
    // exit are the plug-in's process-wide state, not this test's question.
    const std::string command = "env -u DISPLAY ASAN_OPTIONS=detect_leaks=0 '" + std::string(TV_PLUGIN_HOST) +
                                "' --no-editor --seconds 0.3 " + arguments + " 2>&1";
    // What this process wrote of the stand-alone's registry reaches the disk for the other.
    GetProfileManager()->Flush();
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return output;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
        output += buffer;
    *code = WEXITSTATUS(pclose(pipe));
    return output;
}

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// The rest of the output's first line that starts with the label; empty when none.
std::string Line(const std::string& output, const std::string& label)
{
    const std::string text = "\n" + output;
    const size_t at = text.find("\n" + label);
    if (at == std::string::npos)
        return "";
    const size_t start = at + 1 + label.size();
    return text.substr(start, text.find('\n', start) - start);
}

TEST(PluginHostProgram, DescribesInstrumentsByTheirNameAndSettings)
{
    const std::string longName = "Demo Synth installed with forty letters";
    ASSERT_EQ(longName.size() + 1, 40u);
    struct Case {
        std::string instrument;
        const char* changedLines;
        std::string effect;      // the name the host shows
        const char* parameters;  // the end of the id line
        const char* id;          // its start; null: not asked
    };
    const Case cases[] = {
        {"Demo Synth", "", "Demo Synth", "4 parameters", "DmSy (0x446D5379), 0 in, 2 out, "},
        // 40 characters: the host's field of 32 takes 31 and the end.
        {longName + "!", "", (longName + "!").substr(0, 31), "4 parameters", nullptr},
        // An instrument that offers no automation.
        {"Demo Synth Unautomated", "VstMax=-1\n", "Demo Synth Unautomated", "0 parameters", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.instrument);
        if (c.instrument != "Demo Synth")
            tvtest::InstallDemoAs(c.instrument, c.changedLines);
        const std::string plugin = tvtest::InstallVstPlugin(c.instrument);
        int code = -1;
        const std::string output = RunPluginHost(Quoted(plugin), &code);
        EXPECT_EQ(code, 0) << output;
        EXPECT_EQ(Line(output, "effect:   "), c.effect) << output;
        EXPECT_EQ(Line(output, "vendor:   "), "Orvane Inc., version 1200") << output;
        const std::string id = Line(output, "id:       ");
        EXPECT_NE(id.find(", 0 in, 2 out, "), std::string::npos) << id;
        if (c.id != nullptr)
            EXPECT_EQ(id.rfind(c.id, 0), 0u) << id;
        EXPECT_NE(id.find(c.parameters), std::string::npos) << id;
        EXPECT_NE(output.find(", 0 samples not silent"), std::string::npos) << "silence\n" << output;
    }
}

TEST(PluginHostProgram, AStateSavedByOneRunIsLoadedByTheNext)
{
    const std::string plugin = tvtest::InstallVstPlugin();
    const std::string state = std::filesystem::path(plugin).parent_path().string() + "/song.state";
    int code = -1;
    const std::string saved = RunPluginHost("--play --note 60 --save " + Quoted(state) + " " + Quoted(plugin), &code);
    ASSERT_EQ(code, 0) << saved;
    ASSERT_GT(std::filesystem::file_size(state), 12u);
    const std::string loaded = RunPluginHost("--load " + Quoted(state) + " " + Quoted(plugin), &code);
    EXPECT_EQ(code, 0) << loaded;
    EXPECT_EQ(loaded.find("VT Load Plugin Data"), std::string::npos) << "taken without a word\n" << loaded;
    // A file that is no state is refused with the plug-in's box (in its log here), and the
    // program goes on.
    const std::string other = state + ".bad";
    std::FILE* bad = std::fopen(other.c_str(), "wb");
    ASSERT_NE(bad, nullptr);
    std::fputs("KLZD and then nothing a state holds", bad);
    std::fclose(bad);
    const std::string refused = RunPluginHost("--load " + Quoted(other) + " " + Quoted(plugin), &code);
    EXPECT_EQ(code, 0) << refused;
    EXPECT_NE(refused.find("VT Load Plugin Data\nInvalid header match for loading data"), std::string::npos)
        << refused;
    EXPECT_NE(refused.find(", 0 samples not silent"), std::string::npos) << refused;
}

}  // namespace
