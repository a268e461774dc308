// The device's program editor without a window: a program-editor library (PanelEXi or PanelHD1)
// loaded from its built file as control 1999 of a recording editor service object inside a
// recording set document. Controls are made
// by the test; the libraries the panel calls (the navigation bar of the global editor, the
// template's other custom controls) record their calls; macro runs, the set's and the editor
// document's messages and layer changes are written to one trace in the order they happen.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/codec/NautilusLayout.h"
#include "tests/support/panels/NautilusHost.h"

namespace tvtest {

// A library of another custom control: each call goes to the trace as "fn <control> <selector>"
// with its arguments when any is non-zero; `answers` by selector.
struct TracingLibrary : VTCustomInterface {
    TracingLibrary(std::vector<std::string>& trace, int control) : m_trace(trace), m_control(control) {}
    long Fn(int selector, long a, long b, long c, long d) override
    {
        std::string line = "fn " + std::to_string(m_control) + " " + std::to_string(selector);
        if (a || b || c || d)
            line += " (" + std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c) + "," +
                    std::to_string(d) + ")";
        m_trace.push_back(line);
        auto it = answers.find(selector);
        return it == answers.end() ? 0 : it->second;
    }
    std::map<int, long> answers;

private:
    std::vector<std::string>& m_trace;
    int m_control;
};

class ExiCallback : public NautilusCallback {
public:
    ExiCallback(DataFile* file, VTBasics* basics, std::vector<std::string>& trace)
        : NautilusCallback(file, basics), m_trace(trace), editor(*this)
    {
    }
    struct EditorDocument : VTDoc {
        explicit EditorDocument(ExiCallback& owner) : VTDoc(nullptr, nullptr, nullptr), m_owner(owner) {}
        LRESULT SendMessage(int message, WPARAM wParam, LPARAM lParam) override
        {
            m_owner.m_trace.push_back("doc " + std::to_string(message) + Detail(message, lParam));
            auto it = answers.find(message);
            return it == answers.end() ? 0 : it->second;
        }
        static std::string Detail(int message, LPARAM lParam)
        {
            if (message == 33107) {
                const int* v = reinterpret_cast<const int*>(lParam);
                return " " + std::to_string(v[0]) + "." + std::to_string(v[1]);
            }
            if (message == 33173 || message == 33244)
                return std::string(" ") + reinterpret_cast<const char*>(lParam);
            return "";
        }
        std::map<int, LRESULT> answers;
        ExiCallback& m_owner;
    };
    VTDoc* GetEditDoc() override { return &editor; }
    int MidiMacroWXYZ(unsigned char* macro, int w, int x, int y, int z) override
    {
        m_trace.push_back("macro " + std::to_string(macro[4]) + " (" + std::to_string(w) + "," + std::to_string(x) +
                          "," + std::to_string(y) + "," + std::to_string(z) + ")");
        return NautilusCallback::MidiMacroWXYZ(macro, w, x, y, z) + macroAnswer;
    }
    int MidiMacroA(unsigned char* macro, int x) override
    {
        m_trace.push_back("macro " + std::to_string(macro[4]));
        return NautilusCallback::MidiMacroA(macro, x);
    }
    int MidiMacroABuf(VTCommon* block, int) override
    {
        m_trace.push_back("block " + std::to_string(block->m_pControl ? block->m_pControl->m_id : 0));
        return 0;
    }
    void TestLayer(int layer) override { m_trace.push_back("test layer " + std::to_string(layer)); }
    void TestCtl(int id) override { m_trace.push_back("test control " + std::to_string(id)); }
    void TestEnd() override { m_trace.push_back("test end"); }
    void OpenHelpFileAtPage(const char* name, int page) override
    {
        helpPages.push_back(std::string(name ? name : "") + "@" + std::to_string(page));
    }
    void SendDelayMsg(int milliseconds) override { m_trace.push_back("delay " + std::to_string(milliseconds)); }
    void DrvListBlockSysXProcessing(int flag) override { m_trace.push_back("release " + std::to_string(flag)); }
    int GetMappedValue(VTCommon* block, int value, bool*) override
    {
        const int count = block->GetMapCount();
        return value >= 0 && value < count ? block->m_pMap[value] : value;
    }

    std::vector<std::string>& m_trace;
    EditorDocument editor;
    int macroAnswer = 0;
};

// A control that keeps the text it is given.
struct TextControl : TestControl {
    using TestControl::TestControl;
    int SetText(const char* value) override
    {
        text = value ? value : "";
        return 1;
    }
    std::string text;
};

// A bank window of the set: answers which patches are undefined.
struct BankWindow : CWnd {
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == 33193)
            return undefined.count(static_cast<int>(wParam)) ? 1 : 0;
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::set<int> undefined;
};

// A bank document of the set: the messages it gets go to the trace.
struct TracingDocument : VTDoc {
    explicit TracingDocument(std::vector<std::string>& trace) : VTDoc(nullptr, nullptr, nullptr), m_trace(trace) {}
    LRESULT SendMessage(int message, WPARAM wParam, LPARAM lParam) override
    {
        m_trace.push_back("bank " + std::to_string(message) + " " + std::to_string(wParam) + " " + std::to_string(lParam));
        return 0;
    }
    std::vector<std::string>& m_trace;
};

// The program editor (9902) of a set, its instrument on input port 2, channel 3, with the library
// as control 1999; the hub's mode control 12 reads 2 (program mode).
class ProgramHost : public ::testing::Test {
protected:
    static constexpr int kPort = 2;
    static constexpr int kChannel = 3;
    static constexpr int kDump = 5672;

    explicit ProgramHost(const char* path) : library(path)
    {
        Alerts().clear();
        synth.m_instrumentId = 9902;
        synth.m_portIn = kPort;
        synth.m_channel = kChannel;
        synth.m_patchCount = 1;
        nautilus::layout::WriteEditHead(patch.data(), 0, 6);
        patch.back() = 0xF7;
        own.m_pShdr = &synth;
        own.m_pBody = patch.data();
        own.m_bodyLen = static_cast<DWORD>(patch.size());
        own.m_pXtra = &ownXtra;
        callback = std::make_unique<ExiCallback>(&own, &basics, trace);
        panel.reset(library.Make());
        host = std::make_unique<LibraryControl>(*callback, 1999, panel.get());
        callback->controls[1999] = host.get();
        access = std::make_unique<VTAccess>(host.get());
        // The hub's editor: its navigation bar and mode control.
        navigation = std::make_unique<TracingLibrary>(trace, 1294);
        navigationControl = std::make_unique<LibraryControl>(*callback, 1294, navigation.get());
        // The set hands out the hub's control, whose editor then finds it by number.
        callback->controls[1294] = navigationControl.get();
        mode = std::make_unique<TestControl>(*callback, 1);
        mode->m_id = 12;
        callback->set.answer = [this](int message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
            if (message == 33131 && wParam == 9884 && lParam == 1294)
                return reinterpret_cast<LRESULT>(navigationControl.get());
            if (message == 33131 && wParam == 9884 && lParam == 12)
                return reinterpret_cast<LRESULT>(mode.get());
            if (message == 33131 && otherEditors.count({static_cast<int>(wParam), static_cast<int>(lParam)}))
                return reinterpret_cast<LRESULT>(otherEditors[{static_cast<int>(wParam), static_cast<int>(lParam)}]);
            if (message != 33131 && message != 0x8000)
                trace.push_back("set " + std::to_string(message) + " " + std::to_string(static_cast<long>(wParam)) + " " +
                                std::to_string(static_cast<long>(lParam)));
            if (setAnswer)
                return setAnswer(message, wParam, lParam);
            return std::nullopt;
        };
        SetValue(*mode, 2);
        if (panel) {
            panel->m_pAccess = access.get();
            panel->Initialize();
        }
    }
    ~ProgramHost() override
    {
        panel.reset();
        HsSetAlertHook(nullptr, nullptr);
    }

    // A control of the editor with one block (values -1048576 to 1048575) on a layer.
    TestControl& AddControl(int id, int layer = 1)
    {
        auto control = std::make_unique<TestControl>(*callback, 1);
        control->m_id = static_cast<WORD>(id);
        control->m_layer = static_cast<WORD>(layer);
        control->Block().m_min = -1048576;
        control->Block().m_max = 1048575;
        callback->controls[id] = control.get();
        callback->array.Add(control.get());
        controls.push_back(std::move(control));
        return *controls.back();
    }
    TestControl& Ensure(int id)
    {
        auto it = callback->controls.find(id);
        return it != callback->controls.end() ? static_cast<TestControl&>(*it->second) : AddControl(id);
    }
    int Value(int id) { return callback->values[&static_cast<TestControl*>(callback->controls[id])->Block()]; }
    void SetValue(int id, int value) { SetValue(Ensure(id), value); }
    void SetValue(TestControl& control, int value) { callback->values[&control.Block()] = value; }
    bool Disabled(int id) { return callback->controls[id]->m_disabled != 0; }
    // Another custom control of the editor whose library records its calls.
    TracingLibrary& AddLibrary(int id)
    {
        libraries.push_back(std::make_unique<TracingLibrary>(trace, id));
        auto control = std::make_unique<LibraryControl>(*callback, id, libraries.back().get());
        callback->controls[id] = control.get();
        libraryControls.push_back(std::move(control));
        return *libraries.back();
    }
    // Parameter n of the program: the object's byte n, as the editor reads it.
    void SetParameter(int n, int value) { callback->SetByteForCustom(n, value); }
    // The trace's lines that start with `prefix`.
    std::vector<std::string> Lines(const std::string& prefix) const
    {
        std::vector<std::string> found;
        for (const std::string& line : trace)
            if (line.rfind(prefix, 0) == 0)
                found.push_back(line);
        return found;
    }
    std::vector<unsigned char> DeviceMessage(std::vector<unsigned char> payload, size_t length = 0,
                                             int channel = kChannel) const
    {
        return NautilusMessage(std::move(payload), length, channel);
    }
    void Feed(std::vector<unsigned char> message, int port = kPort)
    {
        panel->SysXFlow(message.data(), message.size(), port);
    }
    void Short(int status, int data1, int data2 = 0, int port = kPort)
    {
        panel->MIDIFlow(static_cast<unsigned long>(status | data1 << 8 | data2 << 16), port);
    }
    void ProgramChange(int msb, int lsb, int program, int channel = kChannel)
    {
        Short(0xB0 | channel, 0, msb);
        Short(0xB0 | channel, 32, lsb);
        Short(0xC0 | channel, program);
    }
    // A parameter change: address a to e and a 21-bit value.
    std::vector<unsigned char> Parameter(int a, int b, int c, int d, int e, int value)
    {
        const unsigned v = static_cast<unsigned>(value) & 0x1FFFFF;
        return DeviceMessage({0x43, static_cast<unsigned char>(a), static_cast<unsigned char>(b),
                              static_cast<unsigned char>(c), static_cast<unsigned char>(d),
                              static_cast<unsigned char>(e), static_cast<unsigned char>(v >> 14 & 0x7F),
                              static_cast<unsigned char>(v >> 7 & 0x7F), static_cast<unsigned char>(v & 0x7F)});
    }
    // A control bound to the device address a to e (its Default Y and Z) on a layer.
    TestControl& Addressed(int id, int a, int b, int c, int d, int e, int layer = 1)
    {
        auto& control = AddControl(id, layer);
        control.Block().m_defaultY = a | b << 8 | c << 16;
        control.Block().m_defaultZ = d | e << 8;
        return control;
    }

    PanelLibrary library;
    Synth synth = {};
    std::vector<unsigned char> patch = std::vector<unsigned char>(kDump);
    DataFile own = {};
    DFXtra ownXtra = {};
    NautilusBasics basics;
    std::vector<std::string> trace;
    std::unique_ptr<ExiCallback> callback;
    std::unique_ptr<VTCustomInterface> panel;
    std::unique_ptr<LibraryControl> host;
    std::unique_ptr<VTAccess> access;
    std::unique_ptr<TracingLibrary> navigation;
    std::unique_ptr<LibraryControl> navigationControl;
    std::unique_ptr<TestControl> mode;
    std::map<std::pair<int, int>, VTControl*> otherEditors;
    std::function<std::optional<LRESULT>(int, WPARAM, LPARAM)> setAnswer;
    std::vector<std::unique_ptr<TestControl>> controls;
    std::vector<std::unique_ptr<TracingLibrary>> libraries;
    std::vector<std::unique_ptr<LibraryControl>> libraryControls;
};

class ExiHost : public ProgramHost {
protected:
    ExiHost() : ProgramHost(TV_PANEL_EXI_LIBRARY) {}
};

class Hd1Host : public ProgramHost {
protected:
    Hd1Host() : ProgramHost(TV_PANEL_HD1_LIBRARY) {}
};

// A host whose set hands out `bank` as every bank document and answers the set's variable 5
// (the macro flag that holds dumps back) with `variable5`.
template <class Host>
class InputHost : public Host {
protected:
    InputHost()
    {
        this->setAnswer = [this](int message, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (message == 33197)
                return reinterpret_cast<LRESULT>(&bank);
            if (message == 33114)
                return variable5;
            return std::nullopt;
        };
    }
    TracingDocument bank{this->trace};
    long variable5 = 0;
};

}  // namespace tvtest
