// The plug-in client window: inside a host it takes the main frame's place for the
// single-instrument editor. It holds the client (set window, collection and monitor panes) over
// one plug-in instance's set, answers the private messages those windows send their top window,
// and carries the callbacks through which editor changes reach the host.
#pragma once

#include "hostshim/CString.h"
#include "hostshim/Gdi.h"
#include "hostshim/Wnd.h"
#include "shell/AppVars.h"
#include "shell/VTClient.h"

class TonevaultPluginHostAddin;
class VTBasics;
struct Message;
struct MidiInRecord;

// The notice painted while the instrument's port still sends.
constexpr const char* kTransferNotice =
    "Editor will display when the Current SysEx transmission is finished...";

class TonevaultPluginClient : public CWnd {
public:
    // routine(context, code, argument): the host's side of an editor change.
    using Callback = void (*)(void* context, int code, void* argument);
    using WindowTest = bool (*)(CWnd* child, void* data);
    using WindowAction = void (*)(CWnd* child, void* data);

    TonevaultPluginClient();
    ~TonevaultPluginClient() override;

    // Binds the window to an instance; copies what the window needs of its services.
    void SetPluginHost(TonevaultPluginHostAddin* addin);
    TonevaultPluginHostAddin* PluginHost() const { return m_addin; }
    // A null routine switches the callback off.
    void SetAUCallback(Callback routine, void* context);
    void SetVstCallback(Callback routine, void* context);

    // The first child of the client window that passes test, in child order; null when none.
    CWnd* FirstThat(WindowTest test, void* data);
    void ForEach(WindowAction action, void* data);
    // 32774 with the record to window when it is shown.
    static void DistributeMIDIToAllWindows(CWnd* window, void* record);
    void doOnClose() { OnClose(); }

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    CRuntimeClass* GetRuntimeClass() override;

    VTClient& Client() { return m_client; }
    VTBasics* Basics() const { return m_basics; }
    // The longest the close waits for the set window, in steps of 500 ms.
    int m_closeSteps = 60;
    int m_closeStepMs = 500;

private:
    int OnCreate(LPCREATESTRUCT cs);
    void OnClose();
    void OnPaint();
    LRESULT OnRecord(Message* record, WPARAM wParam, LPARAM lParam);
    void OnMidiIn(MidiInRecord* record);
    // Sub-code 122: the instrument picture named by the module's INI, into the record.
    void InstrumentPicture(Message* record);
    CWnd* SetWindow() { return m_client.SetWindow(); }
    // The first child that is the instrument-list window.
    CWnd* ListWindow();
    // The instrument's first plug-in driver's data folder name, or null without a driver.
    const char* FirstDriverFolder(bool* hasFile);

    VTAppVars m_appVars;
    VTClient m_client;
    TonevaultPluginHostAddin* m_addin = nullptr;
    VTBasics* m_basics = nullptr;  // owned; made by OnCreate
    int m_programType = 4;
    int m_environment = 1;
    CString m_appName;
    CString m_registryInstrument;
    Callback m_auRoutine = nullptr;
    void* m_auContext = nullptr;
    Callback m_vstRoutine = nullptr;
    void* m_vstContext = nullptr;
    CFont m_boldFont;
    void* m_stored = nullptr;
    CRuntimeClass m_class{};
};
