// The segments behind a tab control's view: labels and the selected one, shown as a row of
// linked toggle buttons in a GtkBox (made by the tab control, or a dialog's box).
#pragma once

#include <string>
#include <vector>

#include "gtk/private/ControlBinding.h"

class CTabCtrl;

struct HsSegments : HsControlRecord {
    explicit HsSegments(CTabCtrl* owner);
    ~HsSegments() override;
    const CWnd* MadeBy() const;

    void SetEnabled(bool enabled) override;
    void* MakeNativeWidget() override;

    // Grows or shrinks to count segments; new ones have no label.
    void SetCount(int count);
    int Count() const { return static_cast<int>(m_labels.size()); }
    void SetLabel(int index, const std::string& label);
    // Selects without notifying; -1, or an index outside, selects none.
    void Select(int index);
    // The natural width of the row of tabs, in pixels; 0 without a widget.
    int NaturalWidth() const;

    void Bind(GtkWidget* box);
    void ShowSegments();
    void ForgetWidgets();

    CTabCtrl* m_owner;  // the tab control that made the segments, or null
    std::vector<std::string> m_labels;
    int m_selected = -1;
    bool m_quiet = false;  // set while the program changes the buttons
    GtkWidget* m_box = nullptr;
    std::vector<GtkWidget*> m_buttons;
};

// The segments behind a view: the tab control's own, or those of a dialog's box.
HsSegments* HsSegmentsOfView(HWND view);
