// VTGroupCustomCtl: the column on the set window's left that lists the set's components. It
// keeps them twice: as a flat list of the set's entries in the order added (the list index the
// set window and document use) and as Instrument objects that group them for drawing. Only the
// current instrument is shown; presses, drags, double-clicks and menus become selection changes
// and notices to the parent window.
#pragma once

#include <atomic>
#include <vector>

#include "hostshim/Arrays.h"
#include "hostshim/Geometry.h"
#include "hostshim/Wnd.h"

#include "core/KLAttr.h"
#include "sets/ComponentList.h"
#include "sets/SetInstrument.h"

class CCmdUI;
class CDC;
class VTBasics;
class VTDataList;

// Notices to the parent window (the second argument is 0).
constexpr UINT WM_SETCTL_DRAG = 32969;        // wParam 1: the whole instrument is dragged
constexpr UINT WM_SETCTL_SELCHANGE = 32970;
constexpr UINT WM_SETCTL_OPEN = 32971;        // open the selected component
constexpr UINT WM_SETCTL_SELCHANGING = 32973; // tree view: a non-zero answer refuses it
constexpr UINT WM_SETCTL_INSTRUMENT = 33077;  // wParam: the new instrument's autoLayout

// Commands of the control's pop-up menus.
constexpr UINT kSetCmdInstrument = 1000;  // + instrument index
constexpr UINT kSetCmdMember = 1100;      // + member of the clicked group
constexpr UINT kSetCmdComponent = 2000;   // + component of the current instrument

// Loads the five row and column pictures once (each stays null when its file is missing).
void LoadSetElementPictures(VTBasics* basics);
// Releases them.
void FreeSetElementPictures();

class VTGroupCustomCtl : public CWnd {
public:
    explicit VTGroupCustomCtl(VTBasics* basics);
    ~VTGroupCustomCtl() override;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;

    // ---- The set list interface: indexes are list indexes into entries ----
    int GetCount() const { return static_cast<int>(entries.size()); }
    // item is the component's entry; text and image are not used.
    int AddString(VTDataList* item, const char* text = nullptr, int image = 0);
    // Appends, like AddString.
    int InsertString(VTDataList* item, int index, const char* text = nullptr, int image = 0);
    // 1 when a component showed the entry, else 0.
    int DeleteString(int index);
    void ClearList();
    // -1 for an index outside the list or an entry no component shows.
    int GetSel(int index);
    int IsSelected(int index) { return GetSel(index); }
    int SetSel(int index, bool on);
    int GetSelCount() const;
    // The first selected component of the current instrument, -1 when none.
    int GetCurSel();
    // The single selection; -1 when there is no instrument or the index is outside the list.
    int SetCurSel(int index);
    VTDataList* GetItemData(int index) const;
    VTDataList* GetSelItemData();
    void SetSelItemRange(bool on, int first, int last);
    // The row text comes from the data file: this only redraws.
    void UpdateText(int index, const char* text);
    // Adds the chain (following m_pNext), then groups the instruments that are too crowded.
    void AddAllDataFiles(VTDataList* chain);
    // The studio instrument name, else the header's; icon gets the instrument icon number.
    const char* GetInstrumentName(VTDataList* entry, int* icon);

    // ---- The component control only ----
    using CWnd::Create;
    BOOL Create(CWnd* parent);
    int GetIndexOfItemData(VTDataList* item) const;
    void Refresh();
    Instrument* GetCurrentInstrument();
    // The current instrument, or the last when the list now holds fewer; -1 without any.
    int GetCurrentInstrumentNum() const { return CurrentIndex(); }
    void GetInstrumentList(CStringArray& names) const;
    void SetAutoLayoutForCurrentInstrument(int autoLayout);
    void SetShowHide(int show);
    bool SelectDataFileType(int typeId);
    int GetComponentUnderMouse();
    // A right-click's selection: the component under the cursor becomes the single selection,
    // with the selection notice, unless it is selected already (or there is none).
    void SelectComponentUnderMouse();
    void ChooseInstrument();
    void ChooseComponent(const CPoint& point);
    void MenuComponentSelect(CPoint point);
    void EnablePopupMenu(CCmdUI* ui);
    void RemoveAllInstruments();
    void DrawBitmap(CDC& dc, const CRect& rect);
    void OnPaint();

    // Mouse handlers, points in client coordinates.
    void OnLButtonDown(CPoint point);
    void OnMouseMove(CPoint point);
    void OnLButtonUp();
    void OnLButtonDblClk(CPoint point);
    void OnRButtonDown(CPoint point);
    void OnCaptureLost();

    KLAttr attr;
    VTBasics* basics;
    std::vector<Instrument*> instruments;
    std::vector<VTDataList*> entries;
    // Read by the plug-in's MIDI thread, which routes host MIDI by the set's selection.
    std::atomic<int> current{-1};
    BYTE captured = 0;
    CPoint pressPoint;
    BYTE dragArmed = 0;
    int dragHeader = 0;
    ComponentList* clickedList = nullptr;
    char nameBuffer[256] = {};
    // Where notices go: the parent given to Create.
    CWnd* notifyWnd = nullptr;

private:
    // current made valid for the instrument array (-1 without instruments, else 0 to n - 1);
    // the current instrument, or null.
    Instrument* Current();
    int CurrentIndex() const;
    VTComponent* FindComponent(VTDataList* item, int* instrument = nullptr);
    LRESULT Notify(UINT message, WPARAM wParam = 0);
    void SelectAndNotify(VTDataList* item);
    void Capture(CPoint point);
    void ReleaseMouse();
    // Shows a pop-up menu at the cursor with the control as owner.
    void TrackMenu(CMenu& menu);
};
