// kltbuild: writes a ".klt" template from its text source at build time.
//   kltbuild <source.ini> <template.klt>
// The source is read through the INI engine (see ReadKltSource); the template is written
// through a temporary file. Exit status 0 on success, 1 with a message otherwise.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "controls/VTControl.h"
#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "editor/VTCallback.h"
#include "hostshim/Profile.h"
#include "hostshim/Threads.h"
#include "templates/KltBuilder.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: kltbuild <source.ini> <template.klt>\n");
        return 1;
    }
    SetMainThread();
    // The builder knows no instrument: offsets are taken as the source gives them.
    Synth synth = {};
    synth.m_paramCount = 0x7FFFFFFF;
    DataFile file = {};
    file.m_pShdr = &synth;
    file.m_shdrLen = sizeof synth;
    VTBasics basics;
    int status = 0;
    {
        VTCallback callback(nullptr, nullptr, nullptr, &file, &basics);
        KltSource source;
        std::vector<std::unique_ptr<VTControl>> controls;
        std::string error;
        if (!ReadKltSource(argv[1], callback, source, controls, error)) {
            std::fprintf(stderr, "kltbuild: %s: %s\n", argv[1], error.c_str());
            status = 1;
        } else if (!WriteKlt(argv[2], source)) {
            std::fprintf(stderr, "kltbuild: cannot write %s\n", argv[2]);
            status = 1;
        }
    }
    TermProfileManager();
    return status;
}
