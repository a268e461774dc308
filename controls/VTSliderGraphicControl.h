// VTSliderGraphicControl: one parameter edited with a knob moving along a vertical or
// horizontal track drawn in two parts. Its record is "SLDG".
#pragma once

#include "controls/VTControl.h"

// Declares a control that edits one parameter through a single VTCommon block and describes its
// look as three parts: upper, lower and knob. Each part has a style byte, a transparency flag and
// a bitmap name, and one index, 0 to 2, selects among the parts. The popup settings sit in plain
// fields reached through short overrides, while painting, mouse handling and the record are only
// declared here.
class KLFileBitmap;

class VTSliderGraphicControl : public VTControl {
public:
    explicit VTSliderGraphicControl(VTCallback& callback);
    ~VTSliderGraphicControl() override;

    void LButtonDown(int flags, CPoint& point) override;
    void LButtonDblClk(int flags, CPoint& point) override;
    void LButtonUp(int flags, CPoint& point) override;
    void RButtonDown(int flags, CPoint& point) override;
    void MouseMove(int flags, CPoint& point) override;
    void Paint(CDC& dc) override;
    int GetNumCommon() override { return 1; }
    // The index is ignored, so any n yields the same block, and the result may be null.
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
    // Narrowed to a byte: 256 would be stored as 0.
    void SetPopupStyle(int style) override { m_popupStyle = static_cast<BYTE>(style); }
    unsigned GetPopupID() override { return m_popupId; }
    void SetPopupID(unsigned id) override { m_popupId = id; }
    int GetPopupOffset() override { return m_popupOffset; }
    void SetPopupOffset(int offset) override { m_popupOffset = offset; }
    void MainThreadDiskLoadInit() override;
    void PaintControl(CDC& dc, CDC& source, int w, int h) override;
    // Counts the object with its name arrays, but not the block or the bitmaps behind its
    // pointers.
    unsigned GetMemSize() override { return sizeof(VTSliderGraphicControl); }
    void CopyProperties() override;
    void PasteProperties() override;

    bool GetLockToMouse();
    // The knob picture in use, or null for the drawn knob.
    KLFileBitmap* KnobBitmap();
    // The knob's length along the track.
    int KnobSize(KLFileBitmap* knob);
    // The knob's offset from the track's start (k).
    int KnobOffset(int knobSize);
    void DrawEmbeddedNumber(CDC& dc, CRect& rect);
    // Releases and reloads bitmap n (0 upper, 1 lower, 2 knob) from its name.
    void ReloadBitmap(int n);

    VTCommon* m_pCommon = nullptr;
    BYTE m_direction = 0;
    BYTE m_upperStyle = 0;
    BYTE m_upperTransparent = 0;
    BYTE m_lowerStyle = 0;
    BYTE m_lowerTransparent = 0;
    BYTE m_knobStyle = 0;
    BYTE m_knobTransparent = 0;
    BYTE m_rounding = 0;
    BYTE m_tiling = 0;
    // Each name array holds at most 255 characters plus the terminating zero.
    char m_upperName[256] = {};
    char m_lowerName[256] = {};
    char m_knobName[256] = {};
    DWORD m_transparentColor = 0xC0C0C0;
    BYTE m_popupStyle = 1;
    BYTE m_embedNumber = 0;
    BYTE m_fontSelect = 0;
    BYTE m_lockToMouse = 0;
    DWORD m_popupId = 0;
    int m_popupOffset = 0;
    // ReloadBitmap uses the same numbers as this array, so the order of the entries must not
    // change on its own.
    KLFileBitmap* m_bitmaps[3] = {};  // upper, lower, knob
    BYTE m_dragging = 0;
    int m_dragMin = 0;
    int m_dragMax = 0;

private:
    BYTE* StyleOf(int n);
    char* NameOf(int n);
    // One transparent part is enough to make this true.
    bool AnyTransparent() const { return m_upperTransparent || m_lowerTransparent || m_knobTransparent; }
    void DrawPart(CDC& dc, CDC& source, const CRect& part, int style, bool transparent,
                  KLFileBitmap* own, int skinElement, DWORD fill, bool tiled);
};

VTControl* CreateSliderGraphicControl(VTCallback& callback);
