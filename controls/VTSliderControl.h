// VTSliderControl: one parameter edited with a native slider window placed over the control's
// rectangle; the control keeps the window in step with the value and the designer's moves.
// The window's positions run 0..Max-Min: Value-Min, mirrored (Max-Value) when vertical.
// Its record is "SLDR".
#pragma once

#include "controls/VTControl.h"
#include "controls/VTVSliderCtrl.h"

class VTSliderControl : public VTControl {
public:
    explicit VTSliderControl(VTCallback& callback);
    ~VTSliderControl() override;

    bool Create(CWnd* parent) override;
    void Destroy() override;
    // The native window takes the mouse.
    void LButtonDown(int, CPoint&) override {}
    void LButtonDblClk(int, CPoint&) override {}
    void LButtonUp(int, CPoint&) override {}
    void RButtonDown(int, CPoint&) override {}
    void RButtonDblClk(int, CPoint&) override {}
    void RButtonUp(int, CPoint&) override {}
    void MouseMove(int, CPoint&) override {}
    void Paint(CDC& dc) override;
    int GetNumCommon() override { return 1; }
    VTCommon* GetCommon(int) override { return m_pCommon; }
    void Copy(VTControl& source, bool newId, bool unused) override;
    void CopyCommon(VTCommon& block, int n) override;
    unsigned SaveSize() override;
    void Save(unsigned char* buffer, unsigned size) override;
    void Load(unsigned char* buffer, unsigned size) override;
    void NewDispGadget() override;
    void BuildParmEditList(CPtrArray& rows, bool all) override;
    void ParentNotify(unsigned code, int a, int b) override;
    void SetSelected(int selected) override;
    void MoveWindow(int dx, int dy) override;
    void OnSize() override;
    void SetWindowPos(int x, int y) override;
    void ShowWindow(int show) override;
    bool canNumberEdit() override { return true; }
    int SetText(const char* text) override;
    void Invalidate(bool erase) override;
    int ShowPopup() override { return 1; }
    int GetPopupStyle() override { return m_popupStyle; }
    void SetPopupStyle(int style) override { m_popupStyle = static_cast<BYTE>(style); }
    unsigned GetPopupID() override { return m_popupId; }
    void SetPopupID(unsigned id) override { m_popupId = id; }
    int GetPopupOffset() override { return m_popupOffset; }
    void SetPopupOffset(int offset) override { m_popupOffset = offset; }
    unsigned GetMemSize() override { return sizeof(VTSliderControl); }
    // Popup ID and Popup Offset are kept in native order; records are converted on the way.
    void FlipThis() {}

    // The window's rectangle in the editor: the control's, 2 pixels in, less the scroll.
    CRect WindowRect();
    bool HasWindow() const;
    // The window's rectangle in its parent.
    CRect PlacedRect();

    VTCommon* m_pCommon = nullptr;
    // Scroll reports the editor forwards to the window become stored, sent values.
    VTVSliderCtrl m_window{*this};
    BYTE m_vertical = 0;
    BYTE m_volumeFill = 0;
    BYTE m_rounding = 0;
    BYTE m_popupStyle = 0;
    DWORD m_popupId = 0;
    int m_popupOffset = 0;
};

VTControl* CreateSliderControl(VTCallback& callback);
