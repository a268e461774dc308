// kltbuild: writes a ".klt" template from its text source at build time.
//   kltbuild <source.ini> <template.klt>
// The source is read through the INI engine (see ReadKltSource); the template is written
// through a temporary file. Exit status 0 on success, 1 with a message otherwise.
//
// A build step shows nothing and reads nothing of the builder's settings: the module's files
// (a custom control's panel library among them) are those beside the template in the build
// tree, and what would be a message box is a line on standard error that fails the build.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "controls/VTControl.h"
#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "editor/VTCallback.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Profile.h"
#include "hostshim/Threads.h"
#include "templates/KltBuilder.h"

namespace {

// The instrument module's folder is the one the template is written into.
class BuildCallback : public VTCallback {
public:
    BuildCallback(DataFile* file, VTBasics* basics, std::string module)
        : VTCallback(nullptr, nullptr, nullptr, file, basics), m_module(std::move(module))
    {
    }
    // Callers hand buffers of 800 characters and more.
    void GetFullPath(char* buffer, const char* name) override
    {
        if (buffer)
            std::snprintf(buffer, 800, "%s/%s", m_module.c_str(), name ? name : "");
    }

private:
    std::string m_module;
};

int g_alerts = 0;

int ReportAlert(const HsAlert& alert, void*)
{
    ++g_alerts;
    std::fprintf(stderr, "kltbuild: %s: %s\n", alert.caption, alert.text);
    return -1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: kltbuild <source.ini> <template.klt>\n");
        return 1;
    }
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    SetMainThread();
    HsSetAlertHook(ReportAlert, nullptr);
    std::error_code error;
    const std::string module =
        std::filesystem::absolute(std::filesystem::path(argv[2]), error).parent_path().string();
    // The builder knows no instrument: offsets are taken as the source gives them.
    Synth synth = {};
    synth.m_paramCount = 0x7FFFFFFF;
    DataFile file = {};
    file.m_pShdr = &synth;
    file.m_shdrLen = sizeof synth;
    VTBasics basics;
    int status = 0;
    {
        BuildCallback callback(&file, &basics, module);
        KltSource source;
        std::vector<std::unique_ptr<VTControl>> controls;
        std::string message;
        if (!ReadKltSource(argv[1], callback, source, controls, message)) {
            std::fprintf(stderr, "kltbuild: %s: %s\n", argv[1], message.c_str());
            status = 1;
        } else if (g_alerts != 0) {
            std::fprintf(stderr, "kltbuild: %s: not written\n", argv[2]);
            status = 1;
        } else if (!WriteKlt(argv[2], source)) {
            std::fprintf(stderr, "kltbuild: cannot write %s\n", argv[2]);
            status = 1;
        }
    }
    TermProfileManager();
    return status;
}
