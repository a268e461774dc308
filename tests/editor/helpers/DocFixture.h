// DocFixture: an editor document without a window over the 128-byte patch of PatchFile, with
// services that count whole-patch sends and a clock the test moves.
#pragma once

#include <vector>

#include "EditorHarness.h"
#include "editor/VTEditDoc.h"
#include "tests/platform/helpers/TestWnd.h"

namespace tvtest {

class SendCountingBasics : public EditorBasics {
public:
    int MidiIODataFile(CWnd*, int, DataFile* file, int, void*) override
    {
        sent.push_back(file);
        return 1;
    }
    std::vector<DataFile*> sent;
};

struct DocFixture {
    DocFixture() { doc.clock = [this] { return now; }; }
    ~DocFixture() { doc.SetWnd(nullptr); }

    // Gives the document a recording window.
    void AttachWindow() { doc.SetWnd(&window); }

    PatchFile data;
    SendCountingBasics* basics = new SendCountingBasics;  // the document deletes it
    VTEditDoc doc{basics, data.file};
    TestWnd window;
    DWORD now = 1000;
};

}  // namespace tvtest
