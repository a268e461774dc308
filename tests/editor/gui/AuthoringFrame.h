// The demo program's editor window in a frame of program type 4 (the studio), its template
// loaded from the build's resource folder: where template authoring is reached.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "DemoBasics.h"
#include "EditorHarness.h"
#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "editor/TVTEdit.h"
#include "editor/VTEditDoc.h"
#include "hostshim/Profile.h"
#include "tests/platform/gui/helpers/GdkInput.h"
#include "tests/platform/helpers/TestWnd.h"

namespace tvtest {

struct AuthoringFrame {
    // warning: the "WJ Warning" key the notice reads (0 never shows it).
    explicit AuthoringFrame(int warning = 0)
    {
        programType = VTBasics(nullptr).MainProgramType(-1);
        VTBasics(nullptr).MainProgramType(4);
        basics = new DemoBasics;
        char name[16] = {};
        ini = basics->GetVTIni(name);
        WritePrivateProfileString("Defaults", "WJ Warning", std::to_string(warning).c_str(), ini.c_str());
        file = DemoProgramFile(*basics);
        doc = std::make_unique<VTEditDoc>(basics, file);
        owner.Create(nullptr, "owner", 0, CRect(0, 0, 1100, 700), nullptr, 0);
        owner.ShowWindow(5);
        frame.Create(nullptr, "frame", 0, CRect(0, 0, 700, 560), &owner, 0);
        frame.ShowWindow(5);
        window = std::make_unique<TVTEdit>(nullptr, doc.get(), "", nullptr, nullptr, nullptr, nullptr, &owner,
                                           nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr);
        window->Create(&frame);
        window->MoveWindow(0, 0, 700, 560, TRUE);
        window->ShowWindow(5);
        Settle(50);
    }
    ~AuthoringFrame()
    {
        // A separate editor frees its document with it.
        if (window->OwnsDocument())
            (void)doc.release();
        if (window && window->GetSafeHwnd())
            window->DestroyWindow();
        window.reset();
        doc.reset();
        FreeDataFile(file);
        frame.DestroyWindow();
        owner.DestroyWindow();
        VTBasics(nullptr).MainProgramType(programType);
    }
    // Switches template authoring on or off through its command.
    void Authoring(bool on)
    {
        if (window->m_wjMode != on)
            window->SendMessage(WM_COMMAND, 33497, 0);
        Settle(30);
    }

    int programType = 5;
    DemoBasics* basics;
    std::string ini;
    DataFile* file;
    std::unique_ptr<VTEditDoc> doc;
    TestWnd owner;
    TestWnd frame;
    std::unique_ptr<TVTEdit> window;
};

}  // namespace tvtest
