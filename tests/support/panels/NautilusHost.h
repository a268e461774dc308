// The device's global editor without a window: a panel library loaded from its built file and
// hosted by a control of a recording editor service object inside a recording set document.
// Banks are data files in memory; sends, macro runs with W to Z, set-window commands, monitor
// lines and the documents' messages are recorded; boxes are answered through the alert hook.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "controls/VTCustomInterface.h"
#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/VTDoc.h"
#include "editor/EdDocMessages.h"
#include "editor/VTControlArray.h"
#include "hostshim/Arrays.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Wnd.h"
#include "tests/controls/helpers/ControlFixture.h"

namespace tvtest {

// A device message with the header on `channel`; `length` pads with zeros before F7.
inline std::vector<unsigned char> NautilusMessage(std::vector<unsigned char> payload, size_t length, int channel)
{
    // The channel goes into the low four bits of the third byte: channel 3 gives 0x33.
    std::vector<unsigned char> m = {0xF0, 0x42, static_cast<unsigned char>(0x30 | channel), 0x00, 0x01, 0x5D};
    m.insert(m.end(), payload.begin(), payload.end());
    // The length counts the whole message, F7 included: with 15 bytes so far and length 20, zeros
    // fill up to 19 and F7 is the 20th. A length of 0 pads nothing, and a longer payload is not
    // cut.
    if (length > m.size() + 1)
        m.resize(length - 1, 0);
    m.push_back(0xF7);
    return m;
}

// A bank of the set: patch count, slot size and a 4-byte head before the first slot.
struct MemoryBank {
    // Every patch starts undefined, because a set bit in bdef means "not defined"; 10 patches take
    // (10 + 7) / 8 = 2 bytes.
    MemoryBank(int id, int count, int slot, int second = 0)
        : body(static_cast<size_t>(4 + count * slot)), bdef(static_cast<size_t>((count + 7) / 8), 0xFF)
    {
        synth.m_instrumentId = static_cast<WORD>(id);
        synth.m_secondId = static_cast<WORD>(second);
        synth.m_patchCount = static_cast<DWORD>(count);
        synth.m_patchStride = static_cast<DWORD>(slot);
        synth.m_headerSize = 4;
        synth.m_dataLength = static_cast<DWORD>(body.size());
        xtra.m_notDefined = 1;
        // The data file points into this object's own members, so a copied bank would still refer
        // to the original's bytes. Keep a bank at one address, as RecordingSet does by holding it
        // through a pointer.
        file.m_pShdr = &synth;
        file.m_shdrLen = sizeof synth;
        file.m_pBody = body.data();
        file.m_bodyLen = static_cast<DWORD>(body.size());
        file.m_pBdef = bdef.data();
        file.m_bdefLen = static_cast<DWORD>(bdef.size());
        file.m_pXtra = &xtra;
    }
    // The index is not checked here; NautilusCallback asks InSlot first. With slots of 100 bytes,
    // slot 2 starts at 4 + 200 = 204.
    unsigned char* Slot(int index) { return body.data() + 4 + index * synth.m_patchStride; }
    // The device's layout: each slot one object dump, its `raw` bytes packed behind the 12-byte
    // head (core/codec/NautilusLayout.h).
    MemoryBank& DeviceLayout(size_t raw)
    {
        // Only the description changes, not the body, so the slot size given to the constructor
        // must already have room for the head and the packed bytes: 24 raw bytes pack into 28,
        // which with the head makes 40.
        synth.m_storageFormat = 17;
        synth.m_paramOffset = 12;
        synth.m_manufacturerId = 0x42;
        synth.m_paramCount = static_cast<DWORD>(raw);
        return *this;
    }
    // The object's first 24 bytes (its name) as the slot holds them packed.
    std::string Name(int index)
    {
        std::string name(24, '\0');
        const unsigned char* data = Slot(index) + synth.m_paramOffset;
        // Each group of eight holds the top bits of seven bytes and then their low seven bits.
        // Byte 8 of the name is in group 1: its low bits are at 8 + 1 + 1 = 10, its top bit is bit
        // 1 of the byte at 8.
        for (size_t i = 0; i < name.size(); ++i)
            name[i] = static_cast<char>((data[i / 7 * 8 + 1 + i % 7] & 0x7F) | ((data[i / 7 * 8] >> (i % 7)) & 1) << 7);
        return name;
    }
    // A clear bit means defined; patch 10 is bit 2 of byte 1.
    bool Defined(int index) const { return (bdef[static_cast<size_t>(index / 8)] & (1 << index % 8)) == 0; }
    void Define(int index) { bdef[static_cast<size_t>(index / 8)] &= static_cast<BYTE>(~(1 << index % 8)); }

    Synth synth = {};
    DFXtra xtra = {};
    DataFile file = {};
    std::vector<unsigned char> body;
    std::vector<unsigned char> bdef;
};

class NautilusBasics : public VTBasics {
public:
    void MonitorMsg(const char* text) override { monitor.emplace_back(text); }
    // A negative argument only asks for the value; any other is stored and returned.
    // MainProgramType works the same way.
    int MainEnvironment(int env) override { return env < 0 ? environment : (environment = env); }
    int MainProgramType(int type) override { return type < 0 ? programType : (programType = type); }
    std::vector<std::string> monitor;
    int environment = 0;
    int programType = 0;
};

// The set document: answers the data files of its banks and records every message.
struct RecordingSet : VTDoc {
    RecordingSet() : VTDoc(nullptr, nullptr, nullptr) {}
    LRESULT SendMessage(int message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == 0x8000) {
            // For this message lParam points to the caller's record, which is copied so that tests
            // can look at it after the call. It goes into records and not into sent, so Sent does
            // not find it.
            const Message record = *reinterpret_cast<const Message*>(lParam);
            records.push_back(record);
            if (answer)
                if (const std::optional<LRESULT> given = answer(message, wParam, lParam))
                    return *given;
            // Code 50 asks for a data file by the bank's id, passed as a number in the first
            // pointer argument; an unknown id gives null.
            if (record.m_code == 50)
                return reinterpret_cast<LRESULT>(File(static_cast<int>(reinterpret_cast<intptr_t>(record.m_args[0]))));
            return 0;
        }
        // Noted before the test's own answer is asked, so a message that the test answers itself
        // is in the list too.
        sent.emplace_back(static_cast<UINT>(message), wParam, lParam);
        if (answer)
            if (const std::optional<LRESULT> given = answer(message, wParam, lParam))
                return *given;
        switch (message) {
        case 33165:
            return reinterpret_cast<LRESULT>(File(static_cast<int>(wParam)));
        case 33167:
            // Every data file, in the order the banks were added.
            for (int id : order)
                reinterpret_cast<CPtrArray*>(lParam)->Add(File(id));
            return 0;
        case 33188:
            return autoSensed;
        case 33114:
            return macroFlag5;
        case 33098:
            return synchronised;
        case 33119:
            return sentCount;
        default:
            return 0;
        }
    }
    DataFile* File(int id)
    {
        auto it = banks.find(id);
        return it == banks.end() ? nullptr : &it->second->file;
    }
    MemoryBank& Add(int id, int count, int slot, int second = 0)
    {
        // Adding an id a second time replaces its bank but keeps its place in the order.
        // References and data file pointers to the earlier bank are invalid from then on.
        if (!banks.count(id))
            order.push_back(id);
        banks[id] = std::make_unique<MemoryBank>(id, count, slot, second);
        return *banks[id];
    }
    // The messages of one number, in order.
    std::vector<std::pair<WPARAM, LPARAM>> Sent(UINT message) const
    {
        std::vector<std::pair<WPARAM, LPARAM>> found;
        for (const auto& [m, w, l] : sent)
            if (m == message)
                found.emplace_back(w, l);
        return found;
    }
    std::map<int, std::unique_ptr<MemoryBank>> banks;
    std::vector<std::tuple<UINT, WPARAM, LPARAM>> sent;
    std::vector<Message> records;
    std::vector<int> order;
    // A test's own answers, asked before those above; no answer leaves the message to them.
    std::function<std::optional<LRESULT>(int message, WPARAM wParam, LPARAM lParam)> answer;
    // These four are the replies to messages 33188, 33114, 33098 and 33119, for a test to set
    // before it triggers them.
    int autoSensed = 0;
    int macroFlag5 = 0;
    int synchronised = 0;
    int sentCount = 0;
};

struct HubMacroRun {
    int macro, w, x, y, z;
    bool operator==(const HubMacroRun&) const = default;
};

// The editor's service object as the panel sees it. Bank and data calls work on real bytes in
// memory, layers and variables keep their state, and macro runs, window commands and sends are
// only noted down, for the test to compare afterwards.
class NautilusCallback : public FramelessCallback {
public:
    NautilusCallback(DataFile* file, VTBasics* basics) : FramelessCallback(file, basics), own(file), services(basics) {}

    bool inGroup() override { return inSet; }
    // Follows the same flag as inGroup, so an editor outside a set also gets no set document.
    VTDoc* GetGrpDoc() override { return inSet ? &set : nullptr; }
    Synth* GetInfo() override { return own ? own->m_pShdr : nullptr; }
    VTBasics* GetVTBasics() override { return services; }
    DataFile* GetDataFile() override { return own; }
    unsigned char* GetDataPtr() override { return own ? own->m_pBody : nullptr; }
    int GetBankValEx(int component, int patch, int parameter) override
    {
        MemoryBank* bank = Bank(component);
        // The parameter counts from the start of the slot, head included, and the byte comes back
        // as stored, without unpacking. An unknown bank or a place outside the slot reads as 0,
        // just like a stored zero.
        return bank && InSlot(*bank, patch, parameter) ? bank->Slot(patch)[parameter] : 0;
    }
    int SetBankValEx(int component, int patch, int parameter, int value) override
    {
        MemoryBank* bank = Bank(component);
        if (!bank || !InSlot(*bank, patch, parameter))
            return 0;
        // Only the low eight bits are kept, so 300 is stored as 44. The patch's defined bit is
        // left alone; a test that needs it calls Define.
        bank->Slot(patch)[parameter] = static_cast<unsigned char>(value);
        return 1;
    }
    int GetByteForCustom(int offset) override
    {
        // The offset counts from the start of the body, so it includes the head of an edit dump.
        return own && offset >= 0 && static_cast<DWORD>(offset) < own->m_bodyLen ? own->m_pBody[offset] : 0;
    }
    void SetByteForCustom(int offset, int value) override
    {
        if (own && offset >= 0 && static_cast<DWORD>(offset) < own->m_bodyLen)
            own->m_pBody[offset] = static_cast<unsigned char>(value);
    }
    int MidiMacroWXYZ(unsigned char* macro, int w, int x, int y, int z) override
    {
        // The byte at index 4 identifies the macro in the record, so the macro passed in needs at
        // least five bytes.
        runs.push_back({macro[4], w, x, y, z});
        return 0;
    }
    int MidiMacroA(unsigned char* macro, int) override
    {
        // The argument is not kept: the record equals that of a MidiMacroWXYZ run of the same
        // macro with four zeros.
        runs.push_back({macro[4], 0, 0, 0, 0});
        return 0;
    }
    // A variable that was not set reads as 0, and reading it adds it to the map.
    int GetVVar(int n) override { return vars[n]; }
    void SetVVar(int n, int value) override { vars[n] = value; }
    // Layers count as hidden until LayerShow is called, since the set starts empty.
    int isLayerVisible(int layer) override { return shownLayers.count(layer) ? 1 : 0; }
    void LayerShow(int layer) override { shownLayers.insert(layer); }
    void LayerHide(int layer) override { shownLayers.erase(layer); }
    VTControl* GetControlEx(int editor, int id) override
    {
        // Finds only what the test has put into others under the editor and control numbers.
        auto it = others.find({editor, id});
        return it == others.end() ? nullptr : it->second;
    }
    VTControlArray* GetControls() override { return &array; }
    int GrpOpen(int item) override { return Grp("open", item); }
    int GrpHide(int item) override { return Grp("hide", item); }
    int GrpShow(int item) override { return Grp("show", item); }
    int GrpToBack(int item) override { return Grp("back", item); }
    int GrpToFront(int item) override { return Grp("front", item); }
    int GrpSelect(int item) override { return Grp("select", item); }
    int GrpMove(int item, int x, int y) override { return Grp("move", item, x, y); }
    int GrpSize(int item, int w, int h) override { return Grp("size", item, w, h); }
    CWnd* GetSetWindow() override { return setWindowOpen ? &setWindow : nullptr; }
    void SetPDFHelpFile(const char* name) override { helpFile = name; }
    void OpenHelpFileAtPage(const char* name, int page) override
    {
        helpPages.push_back(std::string(name) + "@" + std::to_string(page));
    }
    void InvalidateVisible() override {}
    int SendDataPort(unsigned char* bytes, int length) override
    {
        // Copies the bytes, so the caller may reuse its buffer for the next send.
        sends.emplace_back(bytes, bytes + length);
        return 0;
    }

    MemoryBank* Bank(int id)
    {
        auto it = set.banks.find(id);
        return it == set.banks.end() ? nullptr : it->second.get();
    }
    static bool InSlot(MemoryBank& bank, int patch, int parameter)
    {
        // The limit is the slot and not the body: with slots of 100 bytes parameter 100 is
        // refused, though it would only reach the first byte of the next patch.
        return patch >= 0 && static_cast<DWORD>(patch) < bank.synth.m_patchCount && parameter >= 0 &&
               static_cast<DWORD>(parameter) < bank.synth.m_patchStride;
    }
    int Grp(const char* what, int item, int a = 0, int b = 0)
    {
        // The pair is left out when both numbers are 0: a move of item 7 to 10,0 reads "move 7
        // 10,0", but one to 0,0 reads "move 7".
        grp.push_back(std::string(what) + " " + std::to_string(item) +
                      (a || b ? " " + std::to_string(a) + "," + std::to_string(b) : ""));
        return 1;
    }

    DataFile* own;
    VTBasics* services;
    bool inSet = true;
    RecordingSet set;
    std::vector<HubMacroRun> runs;
    std::map<int, int> vars;
    std::set<int> shownLayers;
    std::map<std::pair<int, int>, VTControl*> others;
    VTControlArray array;
    std::vector<std::string> grp;
    std::string helpFile;
    std::vector<std::string> helpPages;
    // The set's window, never shown.
    CWnd setWindow;
    bool setWindowOpen = false;
};

// A custom control (type 26) whose library is the given object.
class LibraryControl : public TestControl, public VTCustomLibraryHost {
public:
    // The library is not owned; whoever made it must keep it alive as long as this control can be
    // asked for it.
    LibraryControl(VTCallback& callback, int id, VTCustomInterface* library) : TestControl(callback, 1), m_library(library)
    {
        m_id = static_cast<WORD>(id);
        m_type = 26;
    }
    VTCustomInterface* GetCustomInterface() override { return m_library; }

private:
    VTCustomInterface* m_library;
};

// A library that keeps every call of its dispatcher.
struct RecordingLibrary : VTCustomInterface {
    long Fn(int selector, long a, long, long, long) override
    {
        // Keeps the selector and the first argument; the other three are dropped.
        calls.emplace_back(selector, a);
        return answer;
    }
    std::vector<std::pair<int, long>> calls;
    long answer = 0;
};

// A built panel library, loaded for the test's life.
class PanelLibrary {
public:
    // RTLD_NOW makes a missing symbol fail here and not in the middle of a test. RTLD_LOCAL keeps
    // the library's names to itself, as the panel libraries share the factory name that Make looks
    // up.
    explicit PanelLibrary(const char* path) : m_handle(dlopen(path, RTLD_NOW | RTLD_LOCAL))
    {
        // An ASSERT cannot be used in a constructor, so the test goes on after a failed load;
        // Symbol and Make then return null.
        EXPECT_NE(m_handle, nullptr) << dlerror();
    }
    ~PanelLibrary()
    {
        // Unloading takes the panel's code away, so an object from Make has to be destroyed before
        // this.
        if (m_handle)
            dlclose(m_handle);
    }
    // A copy would close the same handle a second time.
    PanelLibrary(const PanelLibrary&) = delete;
    PanelLibrary& operator=(const PanelLibrary&) = delete;
    template <typename T>
    T Symbol(const char* name) const
    {
        return m_handle ? reinterpret_cast<T>(dlsym(m_handle, name)) : nullptr;
    }
    VTCustomInterface* Make() const
    {
        auto factory = Symbol<GetCustomInterfaceFn>("GetCustomInterface");
        // The caller owns the new object; null means that the library or its factory was not
        // found.
        return factory ? factory() : nullptr;
    }

private:
    void* m_handle;
};

// The global editor (9884) of a set, its instrument on input port 2, channel 3, with
// PanelGlobal as control 11.
class NautilusGlobalHost : public ::testing::Test {
protected:
    static constexpr int kPort = 2;
    static constexpr int kChannel = 3;

    NautilusGlobalHost() : library(TV_PANEL_GLOBAL_LIBRARY)
    {
        Alerts().clear();
        // The hook is a plain function with a context pointer, so the lambda captures nothing and
        // gets the host as self. Each box is kept as "caption|text".
        HsSetAlertHook(
            [](const HsAlert& alert, void* self) {
                Alerts().push_back(std::string(alert.caption ? alert.caption : "") + "|" +
                                   (alert.text ? alert.text : ""));
                // Read when the box comes up, so a test can change the button between two boxes.
                return static_cast<NautilusGlobalHost*>(self)->button;
            },
            this);
        synth.m_instrumentId = 9884;
        synth.m_portIn = kPort;
        synth.m_channel = kChannel;
        synth.m_patchCount = 1;
        // The global editor's data as the device's edit dump: the object packed behind a 9-byte
        // head.
        synth.m_storageFormat = 17;
        synth.m_headerSize = 9;
        synth.m_paramCount = 24706;
        synth.m_patchStride = synth.m_paramCount;
        own.m_pShdr = &synth;
        own.m_pBody = global.data();
        own.m_bodyLen = static_cast<DWORD>(global.size());
        own.m_pXtra = &ownXtra;
        callback = std::make_unique<NautilusCallback>(&own, &basics);
        host = std::make_unique<TestControl>(*callback, 1);
        host->m_id = 11;
        access = std::make_unique<VTAccess>(host.get());
        panel.reset(library.Make());
        if (panel) {
            // The access object is set before Initialize, so that a panel reaching for its host
            // during the call finds it.
            panel->m_pAccess = access.get();
            panel->Initialize();
        }
    }
    ~NautilusGlobalHost() override
    {
        // The panel goes first, while its access object, control, callback and the alert hook are
        // still there for its destructor. The hook goes next, because it holds a pointer to this
        // host.
        panel.reset();
        HsSetAlertHook(nullptr, nullptr);
    }

    // A control of the global editor with one block at a data offset; owned by the test.
    TestControl& AddControl(int id, int offset = 0, int layer = 1)
    {
        auto control = std::make_unique<TestControl>(*callback, 1);
        control->m_id = static_cast<WORD>(id);
        control->m_layer = static_cast<WORD>(layer);
        // Both offsets are the same, so a value is read from the place where it is stored.
        control->Block().m_retrieveOffset = control->Block().m_storeOffset = static_cast<DWORD>(offset);
        control->Block().m_min = -1048576;
        control->Block().m_max = 1048575;
        // Entered twice because the panel may look a control up by number or walk the array that
        // GetControls returns.
        callback->controls[id] = control.get();
        callback->array.Add(control.get());
        controls.push_back(std::move(control));
        return *controls.back();
    }
    // The id must belong to a control made by AddControl: the lookup does not check for an unknown
    // number, and the cast relies on a TestControl.
    int Value(int id) { return callback->values[&static_cast<TestControl*>(callback->controls[id])->Block()]; }
    void SetValue(int id, int value)
    {
        callback->values[&static_cast<TestControl*>(callback->controls[id])->Block()] = value;
    }
    std::vector<unsigned char> DeviceMessage(std::vector<unsigned char> payload, size_t length = 0,
                                       int channel = kChannel) const
    {
        return NautilusMessage(std::move(payload), length, channel);
    }
    // Taken by value because the panel gets a writable pointer; the caller's message stays
    // unchanged.
    void Feed(std::vector<unsigned char> message, int port = kPort)
    {
        panel->SysXFlow(message.data(), message.size(), port);
    }

    // Declared before the panel so that it is destroyed after it, as the panel's code lives in
    // this library.
    PanelLibrary library;
    Synth synth = {};
    // Room for the whole dump: 24706 bytes are 3529 full groups of seven and 3 left over, packed
    // into 28232 + 4 = 28236, which behind the 9-byte head end at 28245.
    std::vector<unsigned char> global = std::vector<unsigned char>(28300);
    DataFile own = {};
    DFXtra ownXtra = {};
    NautilusBasics basics;
    std::unique_ptr<NautilusCallback> callback;
    std::unique_ptr<TestControl> host;
    std::unique_ptr<VTAccess> access;
    std::unique_ptr<VTCustomInterface> panel;
    std::vector<std::unique_ptr<TestControl>> controls;
    int button = 0;  // the button pressed in every box: 0 the first (Yes, OK)
};

}  // namespace tvtest
