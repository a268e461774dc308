// EditorHarness: one editor over a 128-byte patch: its services object (which records macro
// runs, monitor lines and sends), a window, an editor document, a template and the service
// object; and a fake set document that records the messages it gets.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "ScriptedBasics.h"
#include "core/DataFile.h"
#include "core/EdExtras.h"
#include "core/VTDoc.h"
#include "editor/TVTEdit.h"
#include "editor/VTCallback.h"
#include "editor/VTEditDoc.h"
#include "templates/VTTemplate.h"
#include "tests/platform/helpers/TestWnd.h"

class VTDoc;

namespace tvtest {

constexpr int kPatchSize = 128;
constexpr int kPatchHeader = 8;  // bytes of the data before the patch

// A data file of one 128-byte patch in storage format 0 (logical byte n is data byte n), after
// an 8-byte header.
struct PatchFile {
    PatchFile();
    ~PatchFile();
    PatchFile(const PatchFile&) = delete;
    PatchFile& operator=(const PatchFile&) = delete;

    Synth* synth() const { return file->m_pShdr; }
    BYTE* patch() const { return file->m_pBody + kPatchHeader; }

    DataFile* file;
};

// A document that answers messages by a handler and records them. The editor's document
// dispatcher reaches it while a harness exists.
struct FakeDocument : VTDoc {
    struct Call {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::function<LRESULT(UINT message, WPARAM wParam, LPARAM lParam)> handler;
    std::vector<Call> calls;

    FakeDocument() : VTDoc(nullptr, nullptr, nullptr) {}
    LRESULT SendMessage(int message, WPARAM wParam, LPARAM lParam) override
    {
        calls.push_back({static_cast<UINT>(message), wParam, lParam});
        return handler ? handler(static_cast<UINT>(message), wParam, lParam) : 0;
    }
    VTDoc* AsDoc() { return this; }
};

// Services whose set document the test chooses.
class EditorBasics : public ScriptedBasics {
public:
    VTDoc* set = nullptr;
    VTDoc* GetGrpDoc() override { return set; }
};

struct EditorHarness {
    // Without a window the callback is the windowless one of a sub-template.
    explicit EditorHarness(bool withWindow = true);
    ~EditorHarness();

    VTCallback& cb() { return *callback; }
    BYTE* patch() { return data.patch(); }

    EditorBasics basics;
    PatchFile data;
    PatchFile backup;
    std::unique_ptr<EdExtras> extras = std::make_unique<EdExtras>();
    VTEditDoc doc{&basics};
    TestWnd owner;
    std::unique_ptr<TVTEdit> window;
    VTTemplate templ;
    FakeDocument current;  // what VTBasics::GetDoc answers
    std::unique_ptr<VTCallback> callback;
};

}  // namespace tvtest
