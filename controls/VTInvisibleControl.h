// VTInvisibleControl: what the controls that show nothing to the user share (timer, MIDI filter,
// note counter): one binding whose activate macro they run, no host automation, a selection
// click only in the designer, and only the frame painted. It adds no virtual operation.
#pragma once

#include "controls/VTControl.h"

class VTInvisibleControl : public VTControl {
public:
    VTInvisibleControl(VTCallback& callback, int type);
    ~VTInvisibleControl() override;

    void LButtonDown(int flags, CPoint& point) override;
    void LButtonDblClk(int, CPoint&) override {}
    void LButtonUp(int, CPoint&) override {}
    void RButtonDown(int, CPoint&) override {}
    void RButtonDblClk(int, CPoint&) override {}
    void RButtonUp(int, CPoint&) override {}
    void MouseMove(int, CPoint&) override {}
    void Paint(CDC& dc) override;
    int GetNumCommon() override { return 1; }
    VTCommon* GetCommon(int) override { return m_pCommon; }
    void CopyCommon(VTCommon& block, int n) override;

    VTCommon* m_pCommon = nullptr;

protected:
    // The base fields and the source's binding; true when the source is of this type.
    bool CopyBase(VTControl& source, bool newId);
    // The base record size plus the binding's.
    unsigned HeadSize();
};
