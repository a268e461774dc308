// DocFixture: an editor document without a window over the 128-byte patch of PatchFile, with
// services that count whole-patch sends and a clock the test moves.
#pragma once

#include <vector>

#include "EditorHarness.h"
#include "controls/VTCommon.h"
#include "controls/VTControl.h"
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

// A control with one binding that records what MIDI input gives it.
class MidiControl : public VTControl {
public:
    explicit MidiControl(VTCallback& callback)
        : VTControl(callback), m_block(std::make_unique<VTCommon>(this, &callback))
    {
        m_id = 20;
        m_block->m_min = 0;
        m_block->m_max = 127;
    }
    int GetNumCommon() override { return 1; }
    VTCommon* GetCommon(int n) override { return n == 0 || n == -1 ? m_block.get() : nullptr; }
    void GetMinMaxRaw(int& min, int& max) override
    {
        min = m_block->m_min;
        max = m_block->m_max;
    }
    void CC_NRPNSetVal(VTCommon*, int value, int) override { values.push_back(value); }
    void NoteSetsVal(int note, int) override { notes.push_back(note); }
    void MIDIFlow(unsigned, int) override { ++flows; }
    VTCommon& Block() { return *m_block; }

    std::vector<int> values;
    std::vector<int> notes;
    int flows = 0;

private:
    std::unique_ptr<VTCommon> m_block;
};

struct DocFixture {
    DocFixture() { doc.clock = [this] { return now; }; }
    ~DocFixture() { doc.SetWnd(nullptr); }

    // A control in the document's template; the document owns it.
    MidiControl& AddMidiControl()
    {
        auto* control = new MidiControl(*doc.Callback());
        doc.m_controls.Add(control);
        return *control;
    }
    // Gives the document a recording window.
    void AttachWindow() { doc.SetWnd(&window); }

    PatchFile data;
    SendCountingBasics* basics = new SendCountingBasics;  // the document deletes it
    VTEditDoc doc{basics, data.file};
    TestWnd window;
    DWORD now = 1000;
};

}  // namespace tvtest
