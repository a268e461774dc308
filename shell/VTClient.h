// VTClient: the client area of the main frame in the single-instrument program. It lays out the
// set window in the middle, the set list on the left, the MIDI monitor along the bottom and the
// collection on the right, each in a host window of its own, opens set files and Line 6 files
// handed to the program, and offers to transmit a freshly opened set.
#pragma once

#include "hostshim/CString.h"
#include "hostshim/Wnd.h"
#include "shell/VTFileLocal.h"
#include "shell/ZDHostWindow.h"

class VTBasics;
class VTDataList;

class VTClient : public CWnd {
public:
    // Layout of the panes, in pixels.
    static constexpr int kSetListWidth = 120;
    static constexpr int kMonitorHeight = 155;
    static constexpr int kDBaseWidth = 200;
    static constexpr int kStatusBarHeight = 16;

    explicit VTClient(CWnd* frame);
    ~VTClient() override;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // Commands and command states go to the hosted windows in turn.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;
    CRuntimeClass* GetRuntimeClass() override;

    int OnCreate(LPCREATESTRUCT cs);
    void OnClose();
    // Sizes the frame around the visible panes (outside plug-in hosts) and places them.
    void ArrangeWindows();
    // The main frame's client area is now width by height (the status bar included), resized by
    // the user or the window system: the set area takes what the visible panes leave, and the
    // panes follow. Ignored until the panes were first arranged, and while arranging.
    void FollowFrame(int width, int height);
    // Inside a plug-in host: a set window over the plug-in's set document, which the parent
    // gives (message 32879).
    void OpenPluginSet();
    void OpenVTMon();
    void OpenDBase();
    void OpenSetFileList();
    // Show or hide a pane, creating it first when needed; the state is kept as a setting.
    void VTMon();
    void DBase();
    void SetFileList();
    // The data folder with the first instrument's data folder name appended; false (and only
    // the data folder) without a studio instrument. buffer holds size bytes.
    bool GetFirstInstrumentDataPath(char* buffer, int size);
    // Opens a set file (".kls"; ".L6T" goes to the set window); false when nothing was opened.
    bool OpenFile(const char* path);
    void SyncronizeEditing();
    void OnNew();
    // The open dialog in the data folder (and subfolder when given).
    void OnOpenFile(const char* subfolder);
    // Once start-up has shown the panes and the set has its first component's editor on screen:
    // draws the whole window now and says "ready" in the debug trace, the one time.
    void CheckReady();
    bool ReadyTold() const { return m_readyTold; }

    // The windows of the panes while they exist, else null.
    CWnd* SetWindow() const { return m_setHost.Hosted(); }
    CWnd* DBaseWindow() const { return m_dbaseHost.Hosted(); }
    CWnd* SetListWindow() const { return m_listHost.Hosted(); }
    CWnd* MonitorWindow() const { return m_monHost.Hosted(); }

    CWnd* m_frame;
    VTBasics* m_basics = nullptr;  // owned; made at creation
    ZDHostWindow m_setHost;
    ZDHostWindow m_monHost;
    ZDHostWindow m_dbaseHost;
    ZDHostWindow m_listHost;
    int m_contentWidth = 200;
    int m_contentHeight = 200;
    BYTE m_syncPending = 0;
    CString m_setName;
    int m_openedByUser = 0;
    // The file panels an instrument asks for (32877 inside the collection, 32878 inside the set
    // window), made at the first request and kept; each is built over its view object.
    VTLocalFileView m_localView;
    VTRemoteFileView m_remoteView;
    VTFileLocal* m_localPanel = nullptr;   // owned
    VTFileLocal* m_remotePanel = nullptr;  // owned
    // Makes the panel for message 32877 or 32878 when it has no window, then its view current.
    void OnFileView(UINT message, const FileViewParameters* parameters);

private:
    bool m_arranged = false;   // the panes were laid out once
    bool m_readyTold = false;  // start-up's end was traced
    bool m_arranging = false;  // ArrangeWindows is resizing the frame
    int m_laidOutWidth = -1;   // the client size ArrangeWindows last gave the frame
    int m_laidOutHeight = -1;

    // Whether a pane's host exists and is shown.
    static bool Shown(const ZDHostWindow& host);
    // Places the visible panes around a set area of the given size; the client's own size is
    // returned as the column's width and height.
    void PlacePanes(int setWidth, int setHeight, int* totalWidth, int* columnHeight);
    // The frame's status bar, when it has one.
    CWnd* StatusBar() const;
    // Toggles one pane and stores its state through the setter.
    void Toggle(ZDHostWindow& host, void (VTClient::*open)(), int (VTBasics::*setting)(int));
    // Answers 32881: 1 shown, 0 hidden or never made, -1 an unknown pane.
    int PaneVisible(int pane) const;
};
