// A control over a recording editor service object: values live in a table per block, and
// transmits, patch sends, audition notes, macro runs, redraws and document messages are
// counted, so that control rules are tested without the binding or a window.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "controls/VTCommon.h"
#include "controls/VTControl.h"
#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/VTDoc.h"
#include "editor/EdDocuments.h"
#include "editor/VTCallback.h"
#include "hostshim/MsgBox.h"

namespace tvtest {

// Stands in for the editor around a control: the callback answers the control's questions from
// plain fields a test can set, and keeps what the control asks for in lists and counters a test
// can read. TestControl supplies blocks, whose addresses are the keys under which the callback
// holds values. ControlFixture ties these to a patch in its own memory and collects alerts through
// a hook, which it clears before each test and removes after it. Nothing is sent on, so a store, a
// transmit and a redraw can be checked apart from one another.
class RecordingCallback : public VTCallback {
public:
    RecordingCallback(DataFile* file, VTBasics* basics)
        : VTCallback(nullptr, nullptr, nullptr, file, basics)
    {
    }

    std::map<VTCommon*, int> values;
    std::vector<std::pair<VTCommon*, int>> transmits;  // MidiMacroTBuf
    std::vector<std::vector<unsigned char>> macros;     // MidiMacroA and MidiMacroWXYZ programs
    std::vector<int> stores;                            // SetData and SetDataOnly values
    int patchSends = 0;
    int auditions = 0;
    int invalidates = 0;
    int nextId = 10;
    std::map<int, VTControl*> controls;
    VTControl* current = nullptr;
    int var40 = 0;
    int vvar44 = 0;
    bool grid = false;
    std::vector<std::vector<unsigned char>> sends;  // SendDataPort
    // The editor document: it records the messages controls send it while `recording`.
    struct Document : VTDoc {
        Document() : VTDoc(nullptr, nullptr, nullptr) {}
        LRESULT SendMessage(int message, WPARAM wParam, LPARAM lParam) override
        {
            // Off at the start, so a test turns it on just before the action it checks and sees no
            // messages from its own setup.
            if (recording)
                sent.emplace_back(static_cast<UINT>(message), wParam, lParam);
            return 0;
        }
        bool recording = false;
        std::vector<std::tuple<UINT, WPARAM, LPARAM>> sent;
    } document;

    // A block not stored before reads as 0, and the lookup adds it to the table.
    int GetData(VTCommon* block) override { return values[block]; }
    void SetData(VTCommon* block, int value, bool) override
    {
        values[block] = value;
        stores.push_back(value);
    }
    // Records exactly as SetData does, so stores gives the order of both kinds of call but not
    // which one was made.
    void SetDataOnly(VTCommon* block, int value, bool) override
    {
        values[block] = value;
        stores.push_back(value);
    }
    // Leaves values alone: a transmitted value reads back through GetData only if the control also
    // stored it.
    int MidiMacroTBuf(VTCommon* block, int value) override
    {
        transmits.push_back({block, value});
        return 0;
    }
    int MidiSendDataFile() override { return ++patchSends, 0; }
    int MidiPlayPort() override { return ++auditions, 0; }
    int MidiMacroA(unsigned char* macro, int) override
    {
        // Copies six bytes whatever the second argument says, so the macro buffer must hold at
        // least six.
        macros.emplace_back(macro, macro + 6);
        return 7;
    }
    int MidiMacroWXYZ(unsigned char* macro, int, int, int, int) override
    {
        // Here eight bytes are copied, and the four int arguments are not kept.
        macros.emplace_back(macro, macro + 8);
        return 8;
    }
    VTDoc* GetEditDoc() override { return &document; }
    int GetVar40() override { return var40; }
    // Only variable 44 can be set by a test; the others read as 0.
    int GetVVar(int n) override { return n == 44 ? vvar44 : 0; }
    bool GetGridEnable() override { return grid; }
    VTControl* InBitmapControl(VTControl*) override { return nullptr; }
    int SendDataPort(unsigned char* bytes, int length) override
    {
        sends.emplace_back(bytes, bytes + length);
        return 0;
    }
    int GetNextId() override { return nextId++; }
    // Fixed character sizes keep layouts the same whatever fonts the machine has.
    int SysCharW() override { return 7; }
    int SysCharH() override { return 13; }
    int GetMasterLayerStateForLayer(int) override { return 1; }
    void InvalidateRect(VTControl*, CRect*, bool) override { ++invalidates; }
    VTControl* GetControl(int id) override
    {
        // Uses find rather than the index operator, so an unknown id gives null without adding an
        // entry.
        auto it = controls.find(id);
        return it == controls.end() ? nullptr : it->second;
    }
    VTControl* GetCurrentGadget() override { return current; }
    void SetCurrentGadget(VTControl* control) override { current = control; }
};

// Pictured controls without the editor's frame, whose test pictures are not freed.
struct FramelessCallback : RecordingCallback {
    using RecordingCallback::RecordingCallback;
    int GetFrameWidth(VTControl*) override { return 0; }
    void FreeBitmap(KLFileBitmap*) override {}
};

// A control with a number of blocks of its own.
class TestControl : public VTControl {
public:
    TestControl(VTCallback& callback, int blocks) : VTControl(callback)
    {
        // Blocks are held by pointer, so their addresses stay the same when the vector grows.
        for (int i = 0; i < blocks; ++i)
            m_blocks.push_back(std::make_unique<VTCommon>(this, &callback));
    }
    int GetNumCommon() override { return static_cast<int>(m_blocks.size()); }
    VTCommon* GetCommon(int n) override
    {
        // -1 asks for the first block. In a control made with 0 blocks it still gives null,
        // because 0 fails the range check below.
        if (n == -1)
            n = 0;
        return n >= 0 && n < GetNumCommon() ? m_blocks[static_cast<size_t>(n)].get() : nullptr;
    }
    // Does no range check, unlike GetCommon: n must be below the number of blocks.
    VTCommon& Block(int n = 0) { return *m_blocks[static_cast<size_t>(n)]; }

private:
    std::vector<std::unique_ptr<VTCommon>> m_blocks;
};

// The alerts shown while a test runs, answered with OK.
inline std::vector<std::string>& Alerts()
{
    // One list for the whole program, as the hook is a lambda without captures and cannot reach a
    // fixture's members.
    static std::vector<std::string> alerts;
    return alerts;
}

class ControlFixture : public ::testing::Test {
protected:
    ControlFixture()
    {
        Alerts().clear();
        HsSetAlertHook(
            [](const HsAlert& alert, void*) {
                // Caption and text are joined by a bar and a null counts as empty: no caption with
                // the text "Full" gives "|Full".
                Alerts().push_back(std::string(alert.caption ? alert.caption : "") + "|" +
                                   (alert.text ? alert.text : ""));
                return 0;
            },
            nullptr);
        synth.m_instrumentId = 0x0102;
        synth.m_paramCount = sizeof patch;
        synth.m_dataLength = sizeof patch;
        // The file only points at the fixture's own synth and patch; neither is allocated.
        file.m_pShdr = &synth;
        file.m_shdrLen = sizeof synth;
        file.m_pBody = patch;
        file.m_bodyLen = sizeof patch;
        callback = std::make_unique<RecordingCallback>(&file, &basics);
        control = std::make_unique<TestControl>(*callback, 1);
    }
    ~ControlFixture() override { HsSetAlertHook(nullptr, nullptr); }

    Synth synth = {};
    DataFile file = {};
    unsigned char patch[128] = {};
    VTBasics basics;
    // Declared after the file and basics it uses and before the control that refers to it, so
    // destruction runs control first, then callback, then the data.
    std::unique_ptr<RecordingCallback> callback;
    std::unique_ptr<TestControl> control;
};

}  // namespace tvtest
