// The layer's simple controls: buttons, radio groups, combo boxes, edit fields, static texts,
// the status bar, the list box, scroll bars, sliders, spin buttons, progress bars and tool
// tips. Each is made in code with its Create or bound to a dialog's control (DDX_Control).
// What the program changes never notifies the parent; what the user does, does (except where
// a class says otherwise). Main thread only.
#pragma once

#include "hostshim/Arrays.h"
#include "hostshim/CString.h"
#include "hostshim/Wnd.h"

// Style bits of the controls (the layer's own values).
constexpr DWORD BS_CHECKBOX = 0x40000;        // a check box instead of a push button
constexpr DWORD CBS_DROPDOWNLIST = 0x10000;   // a drop-down list instead of an editable combo box
constexpr DWORD ES_BORDER = 0x8;              // a bordered edit field
constexpr DWORD ES_WANTRETURN = 0x100000;     // Return types a line break into the edit field
constexpr DWORD ES_EX_BEZEL = 0x1;            // extended style: a bezeled edit field
constexpr DWORD SS_CENTER = 0x10000;          // a centred static text
constexpr DWORD LBS_HASSTRINGS = 0x200000;    // the list box keeps the texts it is given
constexpr DWORD LBS_MULTIPLESEL = 0x400000;   // the list box selects several rows

// Notification codes, the high 16 bits of wParam of message 202.
constexpr UINT BN_CLICKED = 102;
constexpr UINT CBN_SELCHANGE = 116;
constexpr UINT EN_KILLFOCUS = 1;   // editing ended, or Return in a single-line field
constexpr UINT EN_SETFOCUS = 2;    // editing began
constexpr UINT EN_CHANGE = 4;
constexpr UINT EN_UPDATE = 5;
constexpr UINT LBN_SELCHANGE = 320;
constexpr UINT LBN_DBLCLK = 321;

// Scroll codes, the low 16 bits of wParam of messages 220 and 221.
constexpr UINT SB_LINEDOWN = 0;
constexpr UINT SB_PAGEDOWN = 1;
constexpr UINT SB_LINEUP = 2;
constexpr UINT SB_PAGEUP = 3;
constexpr UINT SB_THUMBPOSITION = 4;
constexpr UINT SB_THUMBTRACK = 5;
constexpr UINT SB_ENDSCROLL = 6;  // a slider's gesture ended: released, or a wheel step

// List-box results.
constexpr int LB_ERR = -1;

// The controls' own Create forms take the place of CWnd's, on purpose.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Woverloaded-virtual"

// What the controls made with Create share: the control's state goes with its view when the
// window is destroyed. Adds no field and no virtual operation to CWnd.
class HS_API HsControlWnd : public CWnd {
public:
    ~HsControlWnd() override;
    BOOL DestroyWindow() override;

protected:
    HsControlWnd() = default;
};

// ---- buttons, radio groups, combo boxes, bars -------------------------------------------

// A push button, or a check box with style BS_CHECKBOX. A click sends 202 with BN_CLICKED.
class HS_API CButton : public HsControlWnd {
public:
    CButton();
    CRuntimeClass* GetRuntimeClass() override;
    // 1; 0 when the object has a view already or the parent has none. A title that is not
    // ASCII shows as empty.
    virtual BOOL Create(const char* title, DWORD style, const RECT& rect, CWnd* parent,
                        UINT id);  // 17

    // 0 off, 1 on; nothing without a view.
    void SetCheck(int check);
    // 0 without a view.
    int GetCheck() const;
    UINT GetState() const { return 0; }
};

// Pictures are given to its widget by whoever makes it.
class HS_API CBitmapButton : public CButton {
public:
    CRuntimeClass* GetRuntimeClass() override;
};

// Bound to a dialog's radio group: a container whose id is the control number, holding radio
// buttons whose ids are "<number>.<choice>" (without one, a button's choice is its place in
// the group, from 0). Choosing sends 202 with BN_CLICKED and the group's number.
class HS_API CRadioBox : public CWnd {
public:
    CRuntimeClass* GetRuntimeClass() override;
    // Selects the button with that choice (none with it: the selection stays); 1, or 0
    // without a view.
    int SetCurSel(int choice);
    // The selected button's choice; 0 without a view or a selection.
    int GetCurSel() const;
};

// A drop-down list (style CBS_DROPDOWNLIST) or an editable combo box. Keeps a copy of each
// item's text and a data value per item, indexed like the items. A choice from the list sends
// 202 with CBN_SELCHANGE; typing into the editable kind does not.
class HS_API CComboBox : public HsControlWnd {
public:
    CComboBox();
    CRuntimeClass* GetRuntimeClass() override;
    // A rectangle more than 32 pixels high makes a combo box 16 high.
    virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);  // 17

    HWND GetControlRef() const { return m_hWnd; }
    // The new item's index; -1 without a view.
    int AddString(const char* text);
    // index outside 0..count appends. The item's index; -1 without a view.
    int InsertString(int index, const char* text);
    // index, or -1 for an index outside the items; 0 without a view.
    int DeleteString(UINT index);
    void ResetContent();
    int GetCount() const;
    // Selects without notifying; -1 clears the selection, other indexes outside the items
    // leave it. Returns index, or -1 without a view.
    int SetCurSel(int index);
    // -1 when nothing is chosen or without a view.
    int GetCurSel() const;
    int SetTopIndex(int index);
    int GetTopIndex() const { return 0; }
    // Copies the item's text (the buffer must hold it and its end); its length, or -1 without
    // a view or for an index outside the items.
    int GetLBText(int index, char* buffer) const;
    void GetLBText(int index, CString& text) const;
    // 0 for an index outside the items.
    unsigned long GetItemData(int index) const;
    // 0, or -1 for an index outside the items.
    int SetItemData(int index, unsigned long value);

    CHsArray<unsigned long, unsigned long> m_itemData;
    CStringArray m_strings;

private:
    // Brings the kept lists to the items' count (the items of a dialog's list, or those added
    // through SendDlgItemMessage, are kept from their titles).
    void Keep();
};

// Never shown; the program keeps such objects as members.
class HS_API CControlBar : public CWnd {
public:
    CControlBar();
    ~CControlBar() override;
    CRuntimeClass* GetRuntimeClass() override;
    void SetBorders(int left = 0, int top = 0, int right = 0, int bottom = 0) {}
    void SetBorders(const RECT* rect) {}
    void SetBarStyle(DWORD style) {}
    void EnableDocking(DWORD style) {}
};

class HS_API CToolBar : public CControlBar {
public:
    CRuntimeClass* GetRuntimeClass() override;
};

// ---- edit fields, static texts, the status bar ------------------------------------------

// A text field: single-line, or with ES_WANTRETURN at creation a multi-line field in which
// Return types a line break. Notifies its parent with 202: EN_SETFOCUS when the user begins
// editing (after 224 to the field's object), EN_CHANGE per typed change, EN_KILLFOCUS when
// editing ends (after 225) or Return is pressed in a single-line field.
class HS_API CEdit : public HsControlWnd {
public:
    CEdit();
    CRuntimeClass* GetRuntimeClass() override;
    // 1 at once when the object has a view; else 1, or 0 when the parent has none. Sends no
    // 208, 228 or 245.
    virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);  // 17

    using CWnd::GetWindowText;
    // At most size bytes with the end; every line feed read as a carriage return. A text that
    // is not ASCII reads as empty.
    void GetWindowText(char* buffer, int size) const;
    // Line feeds are dropped (carriage returns stay); a text that is not ASCII leaves the old
    // one. The parent is then told as if the text had been typed: 202 with EN_UPDATE sent,
    // then with EN_CHANGE posted, also when the text did not change.
    void SetWindowText(const char* text);
    // The most characters the user may type (a negative limit: none); what the program sets
    // is not limited. Without a call the field takes any length, though m_nLimit is 255.
    void SetLimitText(int limit);
    void LimitText(int limit) { SetLimitText(limit); }
    // The selected characters while the user edits the field, else 0 and 0; left alone
    // without a view.
    void GetSel(int& start, int& end) const;
    void SetSel(int start, int end, int flag = 0);
    // Copies the whole text, not only the selection, to the clipboard.
    void Copy();
    BOOL Undo() { return 0; }
    BOOL CanUndo() const { return 0; }
    void Cut() {}
    void Paste() {}
    int OnCreate(LPCREATESTRUCT cs) { return CWnd::OnCreate(cs); }
    void OnSetFocus(CWnd* old) { CWnd::OnSetFocus(old); }
    void OnKillFocus(CWnd* next) { CWnd::OnKillFocus(next); }
    // Shows (5) or hides (0) the field; 1 with a view, else 0.
    BOOL ShowWindow(int command);

    int m_nLimit;
};

// Makes wnd the editing delegate of a dialog's text field: its notifications become those of
// CEdit. Nothing for a view that is not a text field. DDX_Control calls it.
HS_API void AttachCWndTextFieldDelegate(CWnd* wnd, HWND field);

// A label, read and written with the window text operations.
class HS_API CStatic : public HsControlWnd {
public:
    CStatic();
    CRuntimeClass* GetRuntimeClass() override;
    // 1 at once when the object has a view; else 1, or 0 when the parent has none. A text that
    // is not ASCII leaves the label empty.
    virtual BOOL Create(const char* text, DWORD style, const RECT& rect, CWnd* parent,
                        UINT id);  // 17
};

// A one-pane strip along the bottom 16 pixels of its parent.
class HS_API CStatusBar : public CWnd {
public:
    CStatusBar();
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;
    CRuntimeClass* GetRuntimeClass() override;
    // 1 without making anything when the parent has no view; else CWnd::Create's result.
    virtual BOOL Create(CWnd* parent, DWORD style = WS_VISIBLE, UINT id = 0);  // 17

    int OnCreate(LPCREATESTRUCT cs);
    void OnSize(UINT type, int cx, int cy);
    // pane and update are not used; 1, or 0 when the bar or its pane has no view.
    BOOL SetPaneText(int pane, const char* text, BOOL update = TRUE);

    CStatic m_pane;
};

// ---- the list box -----------------------------------------------------------------------

// A one-column list of texts, each with a data value. Only the user's own selection changes
// (LBN_SELCHANGE) and double clicks (LBN_DBLCLK) notify the list's parent, while the list's
// user-edit switch is on.
class HS_API CListBox : public HsControlWnd {
public:
    CListBox();
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;
    CRuntimeClass* GetRuntimeClass() override;
    // 0 when the object has a view already or the parent is null or has no view.
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    void OnDestroy();
    void SetUserEdit(bool on);
    void SetMultiSelect(bool on);
    BOOL ShowWindow(int command);
    // With redraw off the list shows what it showed until redraw is turned on again.
    void SetRedraw(int on);
    CWnd* SetFocus();

    // Rows: -1 (LB_ERR) without a view.
    int AddString(const char* text);
    // index outside 0..count appends. The row's index.
    int InsertString(int index, const char* text);
    // index, or -1 when it is not below the count.
    int DeleteString(UINT index);
    void ResetContent();
    int GetCount() const;
    // Copies the row's text (the buffer must hold it and its end); its length, or -1 for a
    // row outside the list (an empty text in the buffer).
    int GetText(int index, char* buffer) const;
    void GetText(int index, CString& text) const;
    unsigned long GetItemData(int index) const;
    // 1, or 0 when index is not a row.
    int SetItemData(int index, unsigned long value);
    // Exact and case-sensitive: start -1 searches every row; otherwise the rows after start,
    // then from the first row up to start (start itself never). -1 when nothing matches.
    int FindStringExact(int start, const char* text) const;
    int Dir(UINT attributes, const char* pattern) { return -1; }
    int SetItemHeight(int index, UINT height);
    int SetColumnWidth(int width) { return 0; }
    void SetTabStops();
    BOOL SetTabStops(const int& each);
    BOOL SetTabStops(int count, int* values);

    // Selection: none of these notifies.
    // The selected row (of several, the one selected last); -1 when none.
    int GetCurSel() const;
    // index the only selected row; an index outside the rows clears the selection.
    int SetCurSel(int index);
    int GetSel(int index) const;
    // index -1 selects or clears every row and returns -1; -1 for another row outside the list.
    int SetSel(int index, bool select = true);
    int SelItemRange(bool select, int first, int last);
    // -1 for a multiple-selection list; otherwise the first row after start that matches
    // exactly (no wrap), which is selected.
    int SelectString(int start, const char* text);
    int GetSelCount() const;
    // The selected rows in ascending order, at most max; the number written.
    int GetSelItems(int max, int* rows) const;
    int SetTopIndex(int index);
    // The selected row, -1 when none (not the first row shown).
    int GetTopIndex() const;
};

// ---- scroll bars, sliders, spin buttons, progress bars, tool tips ------------------------

// A stand-alone scroller, vertical when taller than wide; its value is a fraction from 0 to 1
// (1 at the minimum of a vertical one). What the user does reaches the parent as 220 or 221.
class HS_API CScrollBar : public HsControlWnd {
public:
    CScrollBar();
    CRuntimeClass* GetRuntimeClass() override;
    virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);  // 17

    // 0 without a view or when minimum = maximum; the mask is not used.
    BOOL GetScrollInfo(SCROLLINFO* info, UINT mask = SIF_ALL);
    // position, or -1 without a view or when minimum = maximum.
    int SetScrollPos(int position, BOOL redraw = TRUE);

    int m_nLineStep;
    int m_nPageSize;
    int m_nMin;
    int m_nMax;
};

// A slider, vertical when taller than wide, where position 0 is at the top. The user's moves
// reach the parent as 220 (horizontal) or 221 (vertical) with position << 16 | SB_THUMBTRACK,
// and the end of each gesture (the release of a press on the slider or of a key that moved
// it, a wheel step) as SB_ENDSCROLL.
class HS_API CSliderCtrl : public HsControlWnd {
public:
    CSliderCtrl();
    CRuntimeClass* GetRuntimeClass() override;
    virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);  // 17

    void SetRange(int minimum, int maximum, BOOL redraw = FALSE);
    void SetPos(int position);
    // 0 without a view.
    int GetPos() const;
    // 1, or 0 without a view.
    BOOL SetTic(int count);
    // 0, or -1 without a view.
    int SetLineSize(int size);
    int SetPageSize(int size);
    void OnSetFocus(CWnd* old) {}

    int m_nLineSize;
    int m_nPageSize;
};

// Up and down arrows over a value from 0 to 127. A click reaches the parent as 221 with
// value << 16 | SB_THUMBPOSITION. The base and buddy are only kept.
class HS_API CSpinButtonCtrl : public HsControlWnd {
public:
    CSpinButtonCtrl();
    CRuntimeClass* GetRuntimeClass() override;
    virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);  // 17

    // The base becomes 16 for 16 and 10 for anything else; returns base.
    int SetBase(int base);
    CWnd* SetBuddy(CWnd* buddy);
    void SetRange(int low, int high);
    void SetRange32(int low, int high);
    // position, or -1 without a view.
    int SetPos(int position);

    int m_nBase;
    CWnd* m_pBuddy;
};

class HS_API CProgressCtrl : public HsControlWnd {
public:
    CProgressCtrl();
    CRuntimeClass* GetRuntimeClass() override;
    virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);  // 17

    // The 16-bit values are sign-extended.
    void SetRange(short low, short high);
    void SetRange32(int low, int high);
    // position, or -1 without a view.
    int SetPos(int position);
};

struct tagTOOLINFO;

// Takes the program's calls and shows nothing; never has a view.
class HS_API CToolTipCtrl : public CWnd {
public:
    CToolTipCtrl();
    CRuntimeClass* GetRuntimeClass() override;
    virtual BOOL Create(CWnd* parent, DWORD style = 0);  // 17

    BOOL AddTool(CWnd* wnd, const char* text = nullptr, const RECT* rect = nullptr, UINT id = 0)
    {
        return 1;
    }
    BOOL AddTool(CWnd* wnd, UINT textId, const RECT* rect = nullptr, UINT id = 0) { return 1; }
    void SetToolInfo(tagTOOLINFO* info) {}
    void RelayEvent(MSG* message) {}
    void Activate(BOOL active) {}
};

#pragma GCC diagnostic pop
