// VTVSliderCtrl: the platform slider that carries a Slider control. It turns the slider's scroll
// reports into values of the owner's main binding, stores them in the patch and transmits them;
// the first report of a gesture runs the binding's Activate macro, and the end of the gesture
// (report 6, or EndGesture from the owner at the release) sends what release sending asks.
#pragma once

#include "hostshim/Controls.h"

class VTControl;
class VTCommon;

class VTVSliderCtrl : public CSliderCtrl {
public:
    // The owner is not owned; any control with a main binding may own the slider.
    explicit VTVSliderCtrl(VTControl& owner) : m_pOwner(&owner) {}

    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnHScroll(UINT code, UINT position, CScrollBar* bar);
    void OnVScroll(UINT code, UINT position, CScrollBar* bar);
    void OnSetFocus(CWnd* previous);
    // The end of a gesture: the release sending of the binding's mode, the audition, and the
    // next report runs the Activate macro again.
    void EndGesture();

    VTControl* m_pOwner;
    BYTE m_firstReport = 1;

private:
    VTCommon* Binding();
    void Apply(VTCommon* block, long long value);
    void Report(UINT code, UINT position, bool vertical);
};
