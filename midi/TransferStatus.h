// The transfer status windows: VTMidiInStatus over a receive of a whole data file on a worker
// thread, VTMidiOutStatus over a modal transmit on one output port. Each lies over the whole
// client area of the transfer's parent window and deletes itself when it is destroyed. The
// worker never touches them: it posts to the receive window and reads the services object's
// transfer fields, which the window writes before it signals the wait event. Main thread only.
#pragma once

#include <string>

#include "hostshim/Controls.h"
#include "hostshim/Gdi.h"
#include "hostshim/Wnd.h"
#include "midi/TransferStatusLayout.h"

class VTBasics;
class MidiInPort;
class TransferStatusWindows;
struct DataFile;

// Messages of the receive window besides those the transfer posts (DataFileTransfer.h).
constexpr UINT WM_VT_STATUSCANCELALL = 32977;  // from windows that close: force Cancel All

// Command numbers of the status windows' controls.
constexpr UINT kStatusOk = 1;
constexpr UINT kStatusCancel = 2;
constexpr UINT kStatusCancelAll = 3;
constexpr UINT kStatusFastTips = 4;
constexpr UINT kStatusBytesBar = 5;
constexpr UINT kStatusPatchBar = 6;
constexpr UINT kOutStatusBar = 4;

// Sent to the services object's owner with the address of the studio instrument name.
constexpr UINT WM_VT_FASTTIPS = 33086;

// The base of both windows: what the services object holds as its status windows.
class VTIOWin : public CWnd {
public:
    // The services object is going away before the window.
    void ForgetBasics() { m_basics = nullptr; }
    VTBasics* Basics() const { return m_basics; }

protected:
    explicit VTIOWin(VTBasics* basics) : m_basics(basics) {}
    // The window's own fonts and background picture.
    void MakeFonts(const StatusLooks& looks);

    VTBasics* m_basics;  // not owned
    bool m_pinning = false;  // while the window moves itself back to its parent's corner
    CFont m_largeFont;
    CFont m_smallFont;
};

class VTMidiInStatus : public VTIOWin {
public:
    VTMidiInStatus(CWnd* parent, DataFile* file, VTBasics* basics);
    ~VTMidiInStatus() override;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;
    CRuntimeClass* GetRuntimeClass() override;

    // Shows the next file of a series in this window.
    void SetDataFile(DataFile* file);
    // The data file is going away: the window shows none from now on.
    void ForgetFile(const DataFile* file);
    // Makes the message box once.
    void CreateMessageWnd();

    const CString& MessageText() const { return m_messageText; }
    const StatusLooks& Looks() const { return m_looks; }
    CButton m_ok;
    CButton m_cancel;
    CButton m_cancelAll;
    CButton m_fastTips;
    CProgressCtrl m_bytes;
    CProgressCtrl m_patches;
    CEdit m_messageBox;

private:
    void OnCreate();
    void Layout(bool firstTime);
    void OnPaint();
    void OnTimer();
    void OnButton(UINT command);
    void OnMessageText(CString* text);
    void OnClose();
    DWORD Received() const;
    bool SingleEditor() const;
    bool HasFastTips() const;

    DataFile* m_file;     // not owned
    MidiInPort* m_inPort;
    CWnd* m_focusBefore = nullptr;  // had the keyboard before the window took it; not owned
    CImage m_picture;     // empty without "MidiRecv.png"
    CString m_messageText;
    StatusLooks m_looks;
    bool m_messageBoxMade = false;
    bool m_closing = false;
};

class VTMidiOutStatus : public VTIOWin {
public:
    // A total of 0 counts as 1.
    VTMidiOutStatus(VTBasics* basics, int port, unsigned total);
    ~VTMidiOutStatus() override;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;
    CRuntimeClass* GetRuntimeClass() override;

    // The progress shown for bytes sent: sent * 100 / total.
    unsigned Percent(DWORD sent) const;

    CButton m_cancel;
    CProgressCtrl m_progress;

private:
    void Layout();
    void OnPaint();
    void OnTimer();

    int m_port;
    unsigned m_total;
};

// The window forgets the services object that is going away (the windows outlive it).
void VTIOWinForgetBasics(VTIOWin* window);
// Every receive window that shows the data file forgets it: it is being freed (a window may
// outlive the document that owned the file, as when the program ends during a receive).
void VTMidiInStatusForgetFile(DataFile* file);

// The status windows the program's transfers use; installed as the transfers' status windows
// when the program starts.
TransferStatusWindows* GetMidiStatusWindows();

// The process-wide looks of the transmit window, read once (OpenVTMidiOutStatusBitmap).
const StatusLooks& MidiOutStatusLooks();
