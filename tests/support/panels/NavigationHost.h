// The navigation bar without a window: PanelNavigation loaded from its built file as control
// 1294 of a recording global editor (NautilusHost.h) in a recording set with a set window. The
// set's other editors are stubs made on first use; what the bar asks of any editor goes into one
// log in order: library calls "fn <editor>/<control> <selector> a,b,c,d", macro runs
// "macro <editor> <n>" (with " w,x,y,z" when given), variables "var <editor> <n>=<value>",
// window commands "select|show|front <editor>" and "command <c> <value> <editor>", redraws of
// the mode control "redraw 12". The set answers the identifiers of its components and, for the
// sequencer, the song bank; boxes are answered through the alert hook.
#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "hostshim/Dc.h"
#include "hostshim/Gdi.h"
#include "templates/VTSkin.h"
#include "tests/support/panels/NautilusHost.h"

namespace tvtest {

using NavigationLog = std::vector<std::string>;

// A library that writes each call of its dispatcher into the log.
struct LoggingLibrary : VTCustomInterface {
    LoggingLibrary(NavigationLog& log, int editor, int control) : m_log(log), m_editor(editor), m_control(control) {}
    long Fn(int selector, long a, long b, long c, long d) override
    {
        m_log.push_back("fn " + std::to_string(m_editor) + "/" + std::to_string(m_control) + " " +
                        std::to_string(selector) + " " + std::to_string(a) + "," + std::to_string(b) + "," +
                        std::to_string(c) + "," + std::to_string(d));
        return 0;
    }
    NavigationLog& m_log;
    int m_editor;
    int m_control;
};

// The bank document of the set's songs: answers which songs are undefined.
struct SongBankDoc : VTDoc {
    SongBankDoc() : VTDoc(nullptr, nullptr, nullptr) {}
    LRESULT SendMessage(int message, WPARAM wParam, LPARAM) override
    {
        if (message != 33193)
            return 0;
        ++asked;
        return undefined.count(static_cast<int>(wParam)) ? 1 : 0;
    }
    std::set<int> undefined;
    int asked = 0;
};

// The editor that hosts the bar: its own macros, variables and window commands go into the log.
class BarCallback : public NautilusCallback {
public:
    BarCallback(DataFile* file, VTBasics* basics, NavigationLog& log) : NautilusCallback(file, basics), m_log(log) {}
    int MidiMacroA(unsigned char* macro, int x) override
    {
        m_log.push_back("macro " + Own() + " " + std::to_string(macro[4]));
        return NautilusCallback::MidiMacroA(macro, x);
    }
    int MidiMacroWXYZ(unsigned char* macro, int w, int x, int y, int z) override
    {
        m_log.push_back("macro " + Own() + " " + std::to_string(macro[4]) + " " + std::to_string(w) + "," +
                        std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(z));
        return NautilusCallback::MidiMacroWXYZ(macro, w, x, y, z);
    }
    void SetVVar(int n, int value) override
    {
        m_log.push_back("var " + Own() + " " + std::to_string(n) + "=" + std::to_string(value));
        NautilusCallback::SetVVar(n, value);
    }
    // The skin's fonts when one is given.
    CFont* GetFont(int font) override
    {
        return skin != nullptr && font >= 0 && font < kSkinFonts ? skin->fonts[font].get() : NautilusCallback::GetFont(font);
    }
    int GrpSelect(int item) override { return Window("select", item); }
    int GrpShow(int item) override { return Window("show", item); }
    int GrpToFront(int item) override { return Window("front", item); }
    int GrpCommand(int command, int value, int item) override
    {
        m_log.push_back("command " + std::to_string(command) + " " + std::to_string(value) + " " +
                        std::to_string(item));
        return 1;
    }
    std::string Own() { return std::to_string(own ? own->m_pShdr->m_instrumentId : 0); }
    int Window(const char* what, int item)
    {
        m_log.push_back(std::string(what) + " " + std::to_string(item));
        return 1;
    }
    NavigationLog& m_log;
    const VTSkinData* skin = nullptr;
};

// A control whose redraws are logged.
class RedrawnControl : public TestControl {
public:
    RedrawnControl(VTCallback& callback, int id, NavigationLog& log) : TestControl(callback, 1), m_log(log)
    {
        m_id = static_cast<WORD>(id);
    }
    void Invalidate(bool erase) override
    {
        m_log.push_back("redraw " + std::to_string(m_id));
        TestControl::Invalidate(erase);
    }
    NavigationLog& m_log;
};

// The bar in editor `editor` (the global editor by default), its local integer 0 given, in a set
// with its window or outside any set.
class NavigationBar {
public:
    static constexpr int kGlobal = 9884;
    static constexpr int kProgram = 9902;
    // The set's components, in order.
    inline static const std::vector<int> kComponents = {9884, 9885, 9887, 9902, 9934, 9936, 9952, 10000, 9903};

    explicit NavigationBar(int editor = kGlobal, int localInt0 = 0, bool inSet = true)
        : library(TV_PANEL_NAVIGATION_LIBRARY)
    {
        Alerts().clear();
        HsSetAlertHook(
            [](const HsAlert& alert, void* self) {
                auto* host = static_cast<NavigationBar*>(self);
                Alerts().push_back(std::string(alert.caption ? alert.caption : "") + "|" + (alert.text ? alert.text : ""));
                if (host->whileBox)
                    host->whileBox();
                return 0;
            },
            this);
        synth.m_instrumentId = static_cast<WORD>(editor);
        synth.m_patchCount = 1;
        own.m_pShdr = &synth;
        own.m_pBody = data.data();
        own.m_bodyLen = static_cast<DWORD>(data.size());
        own.m_pXtra = &ownXtra;
        callback = std::make_unique<BarCallback>(&own, &basics, log);
        callback->inSet = inSet;
        callback->setWindowOpen = inSet;
        callback->set.answer = [this](int message, WPARAM w, LPARAM l) { return Answer(message, w, l); };
        host = std::make_unique<TestControl>(*callback, 1);
        host->m_id = 1294;
        access = std::make_unique<VTAccess>(host.get());
        localInts[0] = localInt0;
        access->m_pLocalInts = localInts;
        modeControl = std::make_unique<RedrawnControl>(*callback, 12, log);
        callback->controls[12] = modeControl.get();
        Library(editor, 11);
        Library(editor, 10);
        panel.reset(library.Make());
        if (panel) {
            panel->m_pAccess = access.get();
            panel->Initialize();
        }
    }
    ~NavigationBar()
    {
        panel.reset();
        HsSetAlertHook(nullptr, nullptr);
    }

    // A custom control of an editor whose library logs its calls; the bar's own editor's too.
    LibraryControl& Library(int editor, int control)
    {
        Stub& stub = StubOf(editor);
        auto& made = stub.controls[control];
        if (!made) {
            stub.libraries[control] = std::make_unique<LoggingLibrary>(log, editor, control);
            made = std::make_unique<LibraryControl>(*stub.callback, control, stub.libraries[control].get());
            stub.callback->controls[control] = made.get();
        }
        return *made;
    }
    // The value a control of an editor answers.
    void SetValue(int editor, int control, int value)
    {
        LibraryControl& made = Library(editor, control);
        static_cast<RecordingCallback*>(made.GetCallback())->values[&made.Block()] = value;
    }
    // The log's entries that start with `prefix`, in order.
    NavigationLog Entries(const std::string& prefix) const
    {
        NavigationLog found;
        std::copy_if(log.begin(), log.end(), std::back_inserter(found),
                     [&](const std::string& entry) { return entry.rfind(prefix, 0) == 0; });
        return found;
    }
    int Count(const std::string& entry) const { return static_cast<int>(std::count(log.begin(), log.end(), entry)); }

    // The position selector 5 answers: lower index and upper index.
    std::pair<long, long> Position()
    {
        const long position = panel->Fn(5, 0, 0, 0, 0);
        return {position & 0xFF, position >> 16 & 0xFF};
    }
    void Click(int x, int y)
    {
        _VTPoint point = {x, y};
        panel->LButtonDown(0, point);
        panel->LButtonUp(0, point);
    }
    // Paints the bar into a picture of its own, which the bar's tab width then follows.
    void Paint(int width, int height = 66)
    {
        picture = std::make_unique<CBitmap>();
        ASSERT_TRUE(picture->CreateCompatibleBitmap(nullptr, width, height));
        CDC dc;
        ASSERT_TRUE(dc.AttachSurface(picture->Record()->bmImage));
        panel->Paint(&dc, dc.GetCairoContext(), width, height);
    }

    PanelLibrary library;
    Synth synth = {};
    std::vector<unsigned char> data = std::vector<unsigned char>(64);
    DataFile own = {};
    DFXtra ownXtra = {};
    NautilusBasics basics;
    NavigationLog log;
    std::unique_ptr<BarCallback> callback;
    std::unique_ptr<TestControl> host;
    std::unique_ptr<VTAccess> access;
    int localInts[20] = {};
    std::unique_ptr<RedrawnControl> modeControl;
    std::unique_ptr<VTCustomInterface> panel;
    // The song bank the set answers for the sequencer; null answers none.
    std::unique_ptr<SongBankDoc> songs = std::make_unique<SongBankDoc>();
    // Run while a box shows, before it is answered.
    std::function<void()> whileBox;
    // What Paint drew last.
    std::unique_ptr<CBitmap> picture;

private:
    // An editor of the set: the bar's own answers through the bar's callback.
    struct Stub {
        Synth synth = {};
        DataFile file = {};
        std::unique_ptr<FramelessCallback> owned;
        RecordingCallback* callback = nullptr;
        std::map<int, std::unique_ptr<LoggingLibrary>> libraries;
        std::map<int, std::unique_ptr<LibraryControl>> controls;
        std::map<int, int> vars;
    };
    Stub& StubOf(int editor)
    {
        Stub& stub = stubs[editor];
        if (!stub.callback && editor == static_cast<int>(synth.m_instrumentId)) {
            stub.callback = callback.get();
        } else if (!stub.callback) {
            stub.synth.m_instrumentId = static_cast<WORD>(editor);
            stub.file.m_pShdr = &stub.synth;
            stub.owned = std::make_unique<FramelessCallback>(&stub.file, &basics);
            stub.callback = stub.owned.get();
        }
        return stub;
    }
    std::optional<LRESULT> Answer(int message, WPARAM w, LPARAM l)
    {
        switch (message) {
        case 0x8000: {
            const auto* record = reinterpret_cast<const Message*>(l);
            if (record->m_code != 129)
                return std::nullopt;
            for (int id : kComponents)
                static_cast<CDWordArray*>(record->m_args[0])->Add(static_cast<DWORD>(id));
            return 1;
        }
        case 33092: {
            const auto* request = reinterpret_cast<const int32_t*>(l);
            log.push_back("macro " + std::to_string(request[0]) + " " + std::to_string(request[1]));
            return 1;
        }
        case 33129:
            return stubs[static_cast<int>(w)].vars[static_cast<int>(l)];
        case 33130: {
            const auto* request = reinterpret_cast<const int64_t*>(l);
            log.push_back("var " + std::to_string(request[0]) + " " + std::to_string(request[1]) + "=" +
                          std::to_string(request[2]));
            stubs[static_cast<int>(request[0])].vars[static_cast<int>(request[1])] = static_cast<int>(request[2]);
            return 1;
        }
        case 33131:
            return reinterpret_cast<LRESULT>(static_cast<VTControl*>(&Library(static_cast<int>(w), static_cast<int>(l))));
        case 33197:
            return w == 9935 ? reinterpret_cast<LRESULT>(songs.get()) : 0;
        default:
            return std::nullopt;
        }
    }
    std::map<int, Stub> stubs;
};

}  // namespace tvtest
