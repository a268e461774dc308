// An editor document over a 128-byte patch of definition "Test.klt" in a fresh instrument
// folder, with its window made by the opener's constructor inside a shown host window.
#pragma once

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "EditorHarness.h"
#include "TempHome.h"
#include "core/DataFile.h"
#include "editor/TVTEdit.h"
#include "editor/VTEditDoc.h"
#include "tests/platform/gui/helpers/GdkInput.h"
#include "tests/platform/helpers/TestWnd.h"

namespace tvtest {

// Services whose instrument folder the test chooses.
class WindowFolderBasics : public EditorBasics {
public:
    int MainGetInstrPath(char* buffer, int size) override
    {
        return std::snprintf(buffer, static_cast<size_t>(size), "%s", folder.c_str()) > 0;
    }
    std::string folder;
};

// One editor document over a 128-byte patch of definition "Test.klt" in a fresh instrument
// folder, with the window made by the opener's constructor inside a shown host window.
struct Editor {
    explicit Editor(const std::string& ini = "", const char* fileName = nullptr,
                    DFXtra xtra = {})
    {
        auto* services = new WindowFolderBasics;
        services->folder = MakeTempDir("editwin");
        services->environment = 0;  // the stand-alone program
        if (!ini.empty())
            std::ofstream(services->folder + "/Test.ini") << ini;
        file = AllocDataFile();
        Synth header = {};
        SetDefn(&header, "Test.klt");
        std::snprintf(header.m_model, sizeof header.m_model, "Model X");
        std::snprintf(header.m_romExtension, sizeof header.m_romExtension, "syx");
        header.m_instrumentId = 0x1234;
        header.m_dataLength = 128;
        AllocChunk(&file->m_pShdr, &file->m_shdrLen, sizeof header, &header);
        AllocChunk(&file->m_pBody, &file->m_bodyLen, 128);
        AllocChunk(&file->m_pXtra, &file->m_xtraLen, sizeof xtra, &xtra);
        if (fileName) {
            char name[256] = {};
            std::snprintf(name, sizeof name, "%s", fileName);
            AllocChunk(&file->m_pFile, &file->m_fileLen, sizeof name, name);
        }
        doc = std::make_unique<VTEditDoc>(services, file);
        host.Create(nullptr, "host", 0, CRect(0, 0, 700, 500), nullptr, 0);
        host.ShowWindow(5);
        window = std::make_unique<TVTEdit>(nullptr, doc.get(), "", nullptr, nullptr, nullptr,
                                           nullptr, &host, nullptr, nullptr, nullptr, nullptr, 0,
                                           nullptr, &host);
    }
    ~Editor()
    {
        if (window && window->GetSafeHwnd())
            window->DestroyWindow();
        window.reset();
        doc.reset();
        FreeDataFile(file);
        host.DestroyWindow();
    }
    // Creates the window in the host at (0, 0) with the given client size and a panel size.
    void Open(int width, int height, int panelW, int panelH)
    {
        doc->m_wndo.m_width = static_cast<short>(panelW);
        doc->m_wndo.m_height = static_cast<short>(panelH);
        ASSERT_TRUE(window->Create(&host));
        window->MoveWindow(0, 0, width, height, TRUE);
        window->ShowWindow(5);
        Settle(50);
    }

    DataFile* file;
    std::unique_ptr<VTEditDoc> doc;
    TestWnd host;
    std::unique_ptr<TVTEdit> window;
};

}  // namespace tvtest
