// Property sheets: a modal window with a row of tabs, one page (a dialog) per tab, and OK,
// Cancel and Apply; their pages; and the tab control the sheets use, also on its own.
#pragma once

#include <cstdint>

#include "hostshim/Arrays.h"
#include "hostshim/CString.h"
#include "hostshim/Dialog.h"
#include "hostshim/Wnd.h"

struct HsSheetController;

// The tab control's notification (message 213 to its parent): a tab was chosen.
constexpr UINT TCN_SELCHANGE = 1;

struct tagTCITEM {
    UINT mask;
    DWORD dwState;
    DWORD dwStateMask;
    char* pszText;
    int cchTextMax;
    int iImage;
    LPARAM lParam;
};
using TCITEM = tagTCITEM;

// The controls' own Create takes the place of CWnd's, on purpose.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Woverloaded-virtual"

// A row of tabs, one of them selected; the user's choice reaches the parent as message 213
// with code 1, the program's never. Main thread only.
class HS_API CTabCtrl : public CWnd {
public:
    CTabCtrl();
    ~CTabCtrl() override;

    // Appended after CWnd's slots. 0 when the object has a view already or the parent none.
    virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);  // 17

    // Tabs are always appended: the count becomes the larger of the count and index, plus one,
    // and the new last tab gets the label ("init" for a label that is not ASCII). 1, or 0
    // without a view.
    BOOL InsertItem(int index, const char* label);
    BOOL InsertItem(int index, tagTCITEM* item);  // does nothing; 0
    BOOL InsertItem(int index, const char* label, int image);
    BOOL InsertItem(UINT mask, int index, const char* label, int image, LPARAM data);
    BOOL DeleteAllItems();
    int GetItemCount() const;
    // -1 when no tab is selected or without a view.
    int GetCurSel() const;
    // Selects without notifying; -1 clears the selection. index, or -1 without a view.
    int SetCurSel(int index);
};

// A page of a property sheet: a dialog from the program's resources, shown inside the sheet.
class HS_API CPropertyPage : public CDialog {
public:
    CPropertyPage();
    explicit CPropertyPage(UINT templateNumber, UINT caption = 0);
    // The name is not used: such a page has no template.
    explicit CPropertyPage(const char* name, UINT caption = 0);

    // Appended after CDialog's slots. Pages store their settings here and then call it, which
    // disables the sheet's Apply button; 1.
    virtual BOOL OnApply();  // 21

    // Marks the page changed (enabling Apply) or unchanged (disabling Apply when no other page
    // of the sheet is changed).
    void SetModified(bool changed = true);
    // Retitles the sheet's Cancel button "Close".
    void CancelToClose();

    // Fields in their fixed order.
    int m_nCaption;
    BYTE m_bModified;
    DWORD m_dwHelpFlags;    // bit 0 of both words lets the sheet enable its Help button
    DWORD m_dwHelpContext;
};

class HS_API CPropertySheet : public CDialog {
public:
    explicit CPropertySheet(const char* caption, CWnd* parent = nullptr, UINT firstPage = 0);
    ~CPropertySheet() override;

    // A chosen tab shows its page.
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    // Commands 1 (OK) and 3 (Apply) apply the changed pages; OK then ends the sheet with 1.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Runs the sheet from the resource "KLCore_PropertySheet" with a tab per page: 1 after OK,
    // 2 after Cancel or when the sheet cannot be built.
    intptr_t DoModal() override;

    // A null page is ignored. The sheet does not own its pages.
    void AddPage(CPropertyPage* page);

    // Fields in their fixed order.
    CPtrArray m_pages;
    CString m_strCaption;
    UINT m_nFirstPage;   // not used
    HWND m_hApply;       // the sheet's controls while it runs, else null
    HWND m_hTab;
    HWND m_hHelp;
    HWND m_hCancel;
    DWORD m_dwHelpFlags;
    DWORD m_dwHelpContext;
    HsSheetController* m_pSheetController;  // the loaded window's widgets while it runs
};

#pragma GCC diagnostic pop
