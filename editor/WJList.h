// The property inspector of template authoring: WJList, the window with the tabs "All",
// "Common" and "Custom", over WJListEdit, the scrolled column of the selected control's rows.
#pragma once

#include <vector>

#include "hostshim/Arrays.h"
#include "hostshim/PropertySheet.h"
#include "hostshim/Wnd.h"

class ParmEdit;
class TVTEdit;
class VTControl;

class WJListEdit : public CWnd {
public:
    explicit WJListEdit(TVTEdit& editor) : m_pEditor(&editor) {}
    ~WJListEdit() override;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* msg) override;

    // The rows of the first selected control, or none.
    void BuildList();
    void ClearList();
    void InitDisplay();
    void InitScroll();
    // A new top row, the windows scrolled to it.
    void ScrollTo(int top);
    void OnVScroll(UINT code, UINT position);
    // Focus to the next (or previous) tab-stop child when the focus is on one of the list's.
    void OnWJTab();
    void OnWJBackTab();
    // Passes an Edit command's message to the focused field when it is one of the list's.
    void PassToFocus(UINT message);
    // Runs the list's commands; false for others.
    bool RunCommand(UINT id);
    int Pitch() const { return m_rowHeight + m_gap; }

    CPtrArray m_rows;
    TVTEdit* m_pEditor;
    int m_visible = 0;
    // Row windows hidden while scrolled above the list: the toolkit would draw them over the
    // tabs. Shown again when scrolled back.
    void HideRowsAbove();
    std::vector<CWnd*> m_scrolledAway;
    int m_top = 0;
    int m_rowHeight = 18;
    int m_gap = 0;
    VTControl* m_pShown = nullptr;

private:
    void Step(bool forward);
};

class WJList : public CWnd {
public:
    static constexpr int kTabStrip = 10;
    explicit WJList(TVTEdit& editor) : m_pEditor(&editor), m_rows(editor) {}
    ~WJList() override;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;

    void BuildList() { m_rows.BuildList(); }
    void ClearList() { m_rows.ClearList(); }
    // A tab chosen on the strip: the rows rebuilt for it.
    void SelectTab(int tab);

    TVTEdit* m_pEditor;
    CTabCtrl m_tabs;
    WJListEdit m_rows;
    int m_tab = 0;

private:
    int OnCreate();
};
