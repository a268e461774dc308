// VTSetList: the narrow pane on the left of the single-instrument client listing the set files
// (".kls") of the instrument's data folder by name; choosing one opens it through the client.
// The folder is read again every 30 minutes and on request; nothing watches it in between.
#pragma once

#include "hostshim/Arrays.h"
#include "hostshim/Controls.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Gdi.h"
#include "hostshim/Wnd.h"

class KLFileBitmap;
class VTBasics;

class VTSetList : public CWnd {
public:
    static constexpr UINT kListId = 1;
    static constexpr UINT_PTR kRefreshTimer = 1;
    static constexpr UINT kRefreshMs = 1800000;
    static constexpr DWORD kListStyle = 0x110183;
    static constexpr int kBarWidth = 4;

    VTSetList();
    ~VTSetList() override;

    // The colour messages 237 to 244 answer the pane's brush.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;
    CRuntimeClass* GetRuntimeClass() override;

    int OnCreate(LPCREATESTRUCT cs);
    // Scans the folder for "*.kls" files into the scratch array, by file name.
    void BuildSetList();
    // Fills the list from the scratch array without the extensions, then tells the client.
    void FillSetList();
    // Scans again and refills only when the names differ from the list.
    void OnTimer();
    // Opens the selected set through the client (nothing without a selection).
    void TransmitOrEditSet(int mode);
    void OnPaint();
    // The list box's place: the client area less the bar and the header picture.
    void PlaceList();

    CWinThread* m_thread = nullptr;  // no thread is ever started
    char m_folder[256] = {};
    CListBox m_list;
    CStringArray m_names;
    WIN32_FIND_DATA m_find{};
    CWnd* m_frame = nullptr;
    DWORD m_spare = 0;
    CBrush m_brush;
    VTBasics* m_basics = nullptr;      // not owned
    KLFileBitmap* m_header = nullptr;  // owned
    int m_singleClick = 0;
};

// Makes the pane visible inside parent, 10 by 10, id 1; null when it cannot be made.
VTSetList* CreateSetFileList(CWnd* parent);
