// VTKnobControl: one parameter as a rotary knob (a film strip of frames, a skin knob with a
// drawn pointer, or a drawn disc), edited by circular or linear dragging, typing or the value
// menu. Its record is "KNOB".
#pragma once

#include "controls/VTControl.h"

class KLFileBitmap;

class VTKnobControl : public VTControl {
public:
    explicit VTKnobControl(VTCallback& callback);
    ~VTKnobControl() override;

    void LButtonDown(int flags, CPoint& point) override;
    void LButtonDblClk(int flags, CPoint& point) override;
    void RButtonDown(int flags, CPoint& point) override;
    void MouseMove(int flags, CPoint& point) override;
    void Paint(CDC& dc) override;
    int GetNumCommon() override { return 1; }
    VTCommon* GetCommon(int) override { return m_pCommon; }
    void Copy(VTControl& source, bool newId, bool unused) override;
    void CopyCommon(VTCommon& block, int n) override;
    unsigned SaveSize() override;
    void Save(unsigned char* buffer, unsigned size) override;
    void Load(unsigned char* buffer, unsigned size) override;
    void BuildParmEditList(CPtrArray& rows, bool all) override;
    bool canNumberEdit() override { return true; }
    int SetText(const char* text) override;
    int ShowPopup() override { return 1; }
    int GetPopupStyle() override { return m_popupStyle; }
    void SetPopupStyle(int style) override { m_popupStyle = static_cast<BYTE>(style); }
    unsigned GetPopupID() override { return m_popupId; }
    void SetPopupID(unsigned id) override { m_popupId = id; }
    int GetPopupOffset() override { return m_popupOffset; }
    void SetPopupOffset(int offset) override { m_popupOffset = offset; }
    void MainThreadDiskLoadInit() override;
    void PaintControl(CDC& dc, CDC& source, int w, int h) override;
    unsigned GetMemSize() override { return sizeof(VTKnobControl); }
    void CopyProperties() override;
    void PasteProperties() override;

    // Sets the value from a point in control coordinates by the knob edit preference.
    void NewKnob(int x, int y);
    // The value of a point by its angle around the centre.
    int Circular(int x, int y);
    void DrawEmbeddedNumber(CDC& dc);
    // Swaps the own fields that the record keeps big-endian (not the style-0 popup offset).
    void FlipThis();
    // The film-strip frame that value offset v shows of frames over n steps.
    static int FrameIndex(int v, int n, int frames);

    VTCommon* m_pCommon = nullptr;
    BYTE m_displayPattern = 0;
    BYTE m_border = 0;
    BYTE m_borderColor = 0;
    BYTE m_cap = 0;
    BYTE m_capColor = 0;
    BYTE m_transparencyStyle = 0;  // 0 Off, 1 RealTime, 2 Static
    BYTE m_popupStyle = 0;
    DWORD m_transparentColor = 0xC0C0C0;
    char m_customKnob[256] = {};
    BYTE m_embedNumber = 0;
    BYTE m_fontSelect = 1;
    DWORD m_popupId = 0;
    int m_popupOffset = 0;
    short m_minDegree = 0;
    short m_maxDegree = 0;
    KLFileBitmap* m_pKnobBitmap = nullptr;

private:
    // n of the value terms: the range less one, or 1 for a range of one value.
    int Steps();
    // The value offset from low, mirrored when reversed.
    int Offset();
    int KnobEditMode();
    void PaintDrawn(CDC& dc, int w, int h);
    void OnBitmapEdit();
};

VTControl* CreateKnobControl(VTCallback& callback);
