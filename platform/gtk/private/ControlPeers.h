// The state behind the layer's simple controls and the GTK widgets that show it. A peer is the
// control record of a control's view: it keeps what the control shows, so that the controls
// work without a display, and mirrors it in a widget when there is one. The widget's signals
// stand for the user alone: a peer blocks its own handlers while it changes the widget.
#pragma once

#include <string>
#include <vector>

#include "core/private/ListModel.h"
#include "gtk/private/ControlBinding.h"
#include "hostshim/Controls.h"

struct HsControlPeer : HsControlRecord {
    explicit HsControlPeer(CWnd* owner) : m_owner(owner) {}
    ~HsControlPeer() override;
    HsControlPeer(const HsControlPeer&) = delete;
    HsControlPeer& operator=(const HsControlPeer&) = delete;

    void SetEnabled(bool enabled) override;
    bool AcceptsFocus() const override { return m_enabled; }
    // A new widget showing the state.
    void* MakeNativeWidget() override;

    // Takes a loaded dialog's widget as this control's: the state is read from it, the peer
    // holds the view (whose control it is) and the widget names the view.
    void Adopt(HWND view, GtkWidget* widget);
    GtkWidget* Widget() const { return m_widget; }

    // The program changes the widget: none of this peer's handlers runs meanwhile.
    template <typename Fn>
    void Quietly(Fn&& fn)
    {
        Block(true);
        fn();
        Block(false);
    }
    // Reports a signal of instance to handler, with this peer as its data.
    void ConnectTo(gpointer instance, const char* signal, GCallback handler);
    // 202 with the code and the view's number to the window object above the view.
    void Command(UINT code) const;

    CWnd* m_owner;  // the window object that made the control with Create, or null

protected:
    // A new widget showing the state, its signals connected.
    virtual GtkWidget* Build() = 0;
    // Reads the state of a dialog's widget and connects its signals.
    virtual void Take(GtkWidget* widget) = 0;
    // Gives a widget the layer's compact look, and the small font.
    static void Dress(GtkWidget* widget, bool smallFont);

private:
    void Keep(GtkWidget* widget);
    // Drops the widget and every handler this peer has on it.
    void LetGo();
    void Block(bool block);
    static void OnWidgetDestroyed(GtkWidget* widget, gpointer data);

    GtkWidget* m_widget = nullptr;  // one reference; null without a display
    std::vector<gpointer> m_sources;  // the instances whose signals reach this peer
    bool m_holdsView = false;       // a dialog's control: the peer holds its view
};

// The peer of the control a window object stands for, or null.
template <typename T>
T* HsPeerOf(const CWnd* wnd)
{
    if (wnd == nullptr || !HsViewIsLive(wnd->m_hWnd))
        return nullptr;
    return dynamic_cast<T*>(wnd->m_hWnd->m_control);
}

// What GetRuntimeClass of a control hands out.
inline CRuntimeClass* HsNamedClass(CRuntimeClass& record, const char* name)
{
    record.m_lpszClassName = name;
    return &record;
}

// Creates the control's view with the peer (which the view then holds for wnd, until
// DestroyWindow); the peer is deleted when the control cannot be made. 1 or 0.
BOOL HsCreatePeerControl(CWnd& wnd, HsControlPeer* peer, const HsControlCreation& how);

// The control record of a dialog's numbered widget: a peer of the widget's kind, else a
// record that answers from the widget itself. The dialog's controller owns it.
HsControl* HsAdoptDialogControl(HWND view, GtkWidget* widget);

// ---- buttons, radio groups, combo boxes -------------------------------------------------

struct HsButtonPeer : HsControlPeer {
    using HsControlPeer::HsControlPeer;
    bool IsButton() const override { return true; }
    CString GetText() const override { return m_title; }
    void SetText(const char* text) override;
    int GetIntValue() const override { return m_check; }
    void SetIntValue(int value) override;
    void FromStyle(DWORD style, DWORD) override { m_checkBox = (style & BS_CHECKBOX) != 0; }
    void UserClicked();

    CString m_title;
    int m_check = 0;
    bool m_checkBox = false;

protected:
    GtkWidget* Build() override;
    void Take(GtkWidget* widget) override;
};

struct HsRadioGroupPeer : HsControlPeer {
    using HsControlPeer::HsControlPeer;
    int GetIntValue() const override { return m_choice; }
    void SetIntValue(int value) override { Select(value); }
    // Selects the button with that choice; false when there is none.
    bool Select(int choice);
    void UserChose(GtkWidget* radio);

    struct Choice {
        GtkWidget* radio;  // inside the group's widget
        int tag;
    };
    std::vector<Choice> m_choices;
    int m_choice = 0;

protected:
    GtkWidget* Build() override { return nullptr; }
    void Take(GtkWidget* widget) override;
};

struct HsComboPeer : HsControlPeer {
    using HsControlPeer::HsControlPeer;
    // The editable kind's text, else the chosen item's.
    CString GetText() const override;
    void SetText(const char* text) override;
    // The chosen item's index + 1.
    int GetIntValue() const override { return m_selected + 1; }
    void SetIntValue(int value) override { Select(value - 1); }
    LRESULT ListAction(UINT code, WPARAM wParam, LPARAM lParam) override;
    void FromStyle(DWORD style, DWORD) override { m_editable = (style & CBS_DROPDOWNLIST) == 0; }

    int Count() const { return static_cast<int>(m_items.size()); }
    void Insert(int index, const char* text);
    void Remove(int index);
    void Clear();
    void Select(int index);
    void UserChanged();

    std::vector<CString> m_items;
    int m_selected = -1;
    bool m_editable = false;
    CString m_entryText;

protected:
    GtkWidget* Build() override;
    void Take(GtkWidget* widget) override;
};

// ---- edit fields and static texts -------------------------------------------------------

struct HsEditPeer : HsControlPeer {
    using HsControlPeer::HsControlPeer;
    CString GetText() const override { return CString(m_text.c_str()); }
    void SetText(const char* text) override;
    int GetIntValue() const override;
    void SetIntValue(int value) override;
    bool AcceptsFocus() const override { return m_enabled && m_editable; }
    void FromStyle(DWORD style, DWORD exStyle) override;

    // Whether the user may type text of that length (in characters).
    bool Accepts(long length) const { return m_maxLength < 0 || length <= m_maxLength; }
    bool HasFocus() const;
    void UserTyped();
    void UserPressedReturn();
    void UserLeft();

    std::string m_text;
    long m_maxLength = -1;        // the formatter's limit; -1: none
    CWnd* m_delegate = nullptr;   // the field's CWnd once it is the editing delegate
    bool m_multiLine = false;     // a text view rather than an entry
    bool m_verticalBar = false;   // a multi-line field's scroll bar always shown, never overlaid
    bool m_bordered = false;
    bool m_editable = true;
    bool m_editing = false;       // the user has begun editing and not ended

protected:
    GtkWidget* Build() override;
    void Take(GtkWidget* widget) override;

private:
    void Connect(GtkWidget* widget);
};

struct HsStaticPeer : HsControlPeer {
    using HsControlPeer::HsControlPeer;
    CString GetText() const override { return m_text; }
    void SetText(const char* text) override;
    bool AcceptsFocus() const override { return false; }
    void FromStyle(DWORD style, DWORD) override { m_centred = (style & SS_CENTER) != 0; }

    CString m_text;
    bool m_centred = false;

protected:
    GtkWidget* Build() override;
    void Take(GtkWidget* widget) override;
};

// ---- the list box -----------------------------------------------------------------------

struct HsListPeer : HsControlPeer {
    using HsControlPeer::HsControlPeer;
    LRESULT ListAction(UINT code, WPARAM wParam, LPARAM lParam) override;
    void FromStyle(DWORD style, DWORD) override { m_multiple = (style & LBS_MULTIPLESEL) != 0; }

    int Count() const { return m_rows.Count(); }
    // The tree view that shows the rows, or null.
    GtkWidget* Tree() const { return HsTreeViewIn(Widget()); }
    // Shows the rows and the selection again, unless redraw is off.
    void Reload();
    void SetRedraw(bool on);
    void SetMultiple(bool on);
    // The program's selection changes: the model first, then the widget.
    void SelectOnly(int row);
    void SelectAll(bool select);
    void SelectRow(int row, bool select);
    void ShowSelection();
    void UserSelected();
    void UserActivated();
    // Around the tree view's taking the keyboard (before, then after): a list with no row
    // chosen keeps none.
    void TakingFocus(bool before);

    // Each row's text, data value and selection move together when rows come and go.
    HsListRows m_rows;
    int m_lastSelected = -1;    // the row most recently added to the selection
    bool m_userEdit = true;     // the user's selection changes and double clicks notify
    bool m_multiple = false;
    bool m_redraw = true;
    bool m_stale = false;       // rows changed while redraw was off
    bool m_focusUnchosen = false;  // taking the keyboard with no row chosen

protected:
    GtkWidget* Build() override;
    void Take(GtkWidget* widget) override;

private:
    void Connect(GtkWidget* tree);
    void Notify(UINT code) const;
};

// The list box's record for a view: its own, or one kept on a dialog's tree view. Null
// without a list.
HsListPeer* HsListPeerOf(HWND view);

// ---- scroll bars, sliders, spin buttons, progress bars ----------------------------------

struct HsScrollerPeer : HsControlPeer {
    using HsControlPeer::HsControlPeer;
    bool Vertical() const;
    // The scroller's value, 0 to 1 (kept in its view).
    double Value() const;
    void SetValue(double value);
    void UserScrolled(int code, double value);

protected:
    GtkWidget* Build() override;
    void Take(GtkWidget* widget) override {}
};

struct HsSliderPeer : HsControlPeer {
    using HsControlPeer::HsControlPeer;
    int GetIntValue() const override { return static_cast<int>(m_value); }
    void SetIntValue(int value) override { SetValue(value); }

    bool Vertical() const;
    void SetRange(double minimum, double maximum);
    void SetValue(double value);
    void SetTicks(int count);
    // The position the program sees: from the top of a vertical slider.
    int Position() const;
    void UserMoved(double value);
    // The end of a gesture: the release of a press on the slider, of a key that moved it, or
    // a wheel step.
    void UserEnded();

    double m_min = 0;
    double m_max = 100;
    double m_value = 0;
    int m_ticks = 0;
    bool m_held = false;   // a button was pressed on the slider and not yet released
    bool m_moved = false;  // moved since the last end

protected:
    GtkWidget* Build() override;
    void Take(GtkWidget* widget) override;

private:
    void ShowTicks();
    void Report(WPARAM wParam) const;
    void ConnectGesture(GtkWidget* scale);
};

struct HsStepperPeer : HsControlPeer {
    using HsControlPeer::HsControlPeer;
    int GetIntValue() const override { return m_value; }
    void SetIntValue(int value) override { m_value = value; }
    void UserStepped(int step);

    int m_min = 0;
    int m_max = 127;
    int m_value = 0;

protected:
    GtkWidget* Build() override;
    void Take(GtkWidget* widget) override {}
};

struct HsProgressPeer : HsControlPeer {
    using HsControlPeer::HsControlPeer;
    int GetIntValue() const override { return static_cast<int>(m_value); }
    void SetIntValue(int value) override { SetValue(value); }
    bool AcceptsFocus() const override { return false; }

    void SetRange(double minimum, double maximum);
    void SetValue(double value);
    // How full the bar is, 0 to 1.
    double Fraction() const;

    double m_min = 0;
    double m_max = 100;
    double m_value = 0;

protected:
    GtkWidget* Build() override;
    void Take(GtkWidget* widget) override;

private:
    void Show();
};
